/*
 * Shows release notes as read-only text in front of other windows, leaving the keyboard where it
 * is. The caller passes the notes to SetReleaseNotes and then calls Show, which does not touch the
 * text. Cancel and Escape both end in Close, so the notes must be set again before another
 * showing.
 */
#include "FrmNewRelease.h"

#include "WindowFront.h"

#include "core/ErrorLocation.h"
#include "core/ReportError.h"
#include "ui/skin/ScrollBarStyle.h"

namespace gobbleroo {

FrmNewRelease::FrmNewRelease(ErrorReporter& reporter, QWidget* parent)
    : SkinnedWindow({QStringLiteral("frmNewRelease"), QStringLiteral("New Version Available"), 27,
                     loc::kNewReleaseHeaderDrag, QSize(509, 346)},
                    reporter, parent),
      faces_({QStringLiteral("Cancel")}) {
  // It comes while the user may be typing elsewhere: in front, the keyboard left where it is.
  setAttribute(Qt::WA_ShowWithoutActivating, true);
  txtNewVersion_ = new QPlainTextEdit(QString::fromLatin1(kDesignText), this);
  txtNewVersion_->setObjectName(QStringLiteral("txtNewVersion"));
  ScrollBarStyle::Apply(txtNewVersion_);
  txtNewVersion_->setGeometry(6, 34, 497, 273);
  txtNewVersion_->setReadOnly(true);
  txtNewVersion_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  txtNewVersion_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  PictureButton* cancel = AddButton(QStringLiteral("cmd1"), QPoint(196, 316));
  cancel->setToolTip(QStringLiteral("Click here to close this message"));
  cancel->SetFace(faces_, 1);
  connect(cancel, &QAbstractButton::clicked, this,
          [this] { Trap(reporter_, loc::kNewReleaseCancel, [&] { Close(); }); });
}

void FrmNewRelease::SetReleaseNotes(const std::string& notes) {
  // The length is passed along, so a null byte does not cut the notes short. setPlainText shows
  // markup as ordinary characters.
  txtNewVersion_->setPlainText(
      QString::fromUtf8(notes.data(), static_cast<qsizetype>(notes.size())));
}

void FrmNewRelease::Show() {
  WindowFront::ShowWithoutFocus(this);
  raise();
}

void FrmNewRelease::reject() {
  Trap(reporter_, loc::kNewReleaseCancel, [&] { Close(); });
}

void FrmNewRelease::Close() {
  hide();
  // The text is replaced after hiding, so the user does not see it change.
  txtNewVersion_->setPlainText(QString::fromLatin1(kDesignText));
}

}  // namespace gobbleroo
