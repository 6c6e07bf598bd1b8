/*
 * Shows a numbered series of pictures in one label and turns through them with buttons or keys.
 * currentPage_ is the shared state: Next and Previous move it by one, Activate and Cancel set it
 * to 1, and ShowPage draws the page it holds, so it must be set before ShowPage runs. Which of
 * Next and Previous is visible follows from the page, and the key handler relies on that
 * visibility instead of testing the page itself. Keys press the buttons, so both go the same way
 * through Trap.
 */
#include "FrmTutorial.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QShowEvent>

#include "core/ErrorLocation.h"
#include "core/ReportError.h"
#include "ui/skin/Artwork.h"

namespace gobbleroo {

FrmTutorial::FrmTutorial(ErrorReporter& reporter, Settings& settings, Pictures pictures,
                         QWidget* parent)
    : SkinnedWindow({QStringLiteral("frmTutorial"), Artwork::ProductTitle() + " Tutorial", 28,
                     loc::kTutorialHeaderDrag, QSize(429, 354)},
                    reporter, parent),
      settings_(settings),
      pictures_(std::move(pictures)),
      faces_({QStringLiteral("Next"), QStringLiteral("Cancel"), QStringLiteral("Previous")}) {
  pctTutorial_ = new QLabel(this);
  pctTutorial_->setObjectName(QStringLiteral("pctTutorial"));
  pctTutorial_->setGeometry(4, 32, 421, 288);
  cmdCancel_ = AddButton(QStringLiteral("cmdCancel"), QPoint(4, 326));
  cmdPrevious_ = AddButton(QStringLiteral("cmdPrevious"), QPoint(196, 326));
  cmdNext_ = AddButton(QStringLiteral("cmdNext"), QPoint(314, 326));
  cmdCancel_->setToolTip(QStringLiteral("Click here to close this message"));
  cmdPrevious_->setToolTip(QStringLiteral("Click here to go back one page"));
  cmdNext_->setToolTip(QStringLiteral("Click here to see the next page"));
  // Wraps a fixed index in a callable for SwapFacesOf. Each button has a pair of faces, odd when
  // released and even when pressed: Next changes between 1 and 2.
  const auto face = [](int index) { return [index] { return index; }; };
  SwapFacesOf(cmdNext_, faces_, face(2), face(1), loc::kTutorialNextDown, loc::kTutorialNextUp);
  SwapFacesOf(cmdCancel_, faces_, face(4), face(3), loc::kTutorialCancelDown,
              loc::kTutorialCancelUp);
  SwapFacesOf(cmdPrevious_, faces_, face(6), face(5), loc::kTutorialPreviousDown,
              loc::kTutorialPreviousUp);
  connect(cmdNext_, &QAbstractButton::clicked, this,
          [this] { Trap(reporter_, loc::kTutorialNextClick, [&] { Next(); }); });
  connect(cmdPrevious_, &QAbstractButton::clicked, this,
          [this] { Trap(reporter_, loc::kTutorialPreviousClick, [&] { Previous(); }); });
  connect(cmdCancel_, &QAbstractButton::clicked, this,
          [this] { Trap(reporter_, loc::kTutorialCancelClick, [&] { Cancel(); }); });
  connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &FrmTutorial::FocusMoved);
  cmdPrevious_->hide();
}

void FrmTutorial::Activate() {
  Trap(reporter_, loc::kTutorialActivate, [&] {
    currentPage_ = 1;
    cmdNext_->show();
    cmdCancel_->show();
    cmdPrevious_->hide();
    cmdNext_->SetFace(faces_, 1);
    cmdCancel_->SetFace(faces_, 3);
    cmdPrevious_->SetFace(faces_, 5);
    ShowPage();
    settings_.Write(SettingKey::kTutorial, 1);
  });
}

void FrmTutorial::Next() {
  if (currentPage_ < kPages) {
    ++currentPage_;
    ShowPage();
  }
  // Tested after the step: going from 19 to 20 hides Next at once, and a call on page 20 changes
  // nothing.
  if (currentPage_ == kPages) cmdNext_->hide();
  if (currentPage_ > 1) cmdPrevious_->show();
}

void FrmTutorial::Previous() {
  if (currentPage_ > 1) {
    --currentPage_;
    ShowPage();
  }
  if (currentPage_ == 1) cmdPrevious_->hide();
  if (currentPage_ < kPages) cmdNext_->show();
}

void FrmTutorial::Cancel() {
  currentPage_ = 1;
  cmdCancel_->show();
  cmdNext_->show();
  cmdPrevious_->hide();
  ShowPage();
  hide();
}

void FrmTutorial::ShowPage() {
  // Calling an empty std::function would throw, so without a picture source the label gets a null
  // pixmap and is blank.
  pctTutorial_->setPixmap(pictures_ ? pictures_(currentPage_) : QPixmap());
}

void FrmTutorial::showEvent(QShowEvent* event) {
  SkinnedWindow::showEvent(event);
  // Spontaneous show events come from the window system, for example when a minimised window is
  // restored; the reader's page is kept then.
  if (!event->spontaneous()) Activate();
}

void FrmTutorial::keyPressEvent(QKeyEvent* event) {
  // The keys do what the buttons shown do: no Next on the last page, no Previous on the first.
  if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
    SkinnedWindow::keyPressEvent(event);
    return;
  }
  switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_PageDown:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // click() works on a hidden button too, so visibility has to be tested here to stop at the
      // last page.
      if (cmdNext_->isVisible()) cmdNext_->click();
      return;
    case Qt::Key_Left:
    case Qt::Key_PageUp:
      if (cmdPrevious_->isVisible()) cmdPrevious_->click();
      return;
    default:
      SkinnedWindow::keyPressEvent(event);
  }
}

void FrmTutorial::reject() {
  Trap(reporter_, loc::kTutorialCancelClick, [&] { Cancel(); });
}

void FrmTutorial::FocusMoved(QWindow* now) {
  // Qt reports a null window when the focus leaves the program, so main window to tutorial
  // restarts at page 1, but null to tutorial does not. lastFocus_ must be read before it is
  // overwritten below.
  const QWindow* mine = windowHandle();
  const bool cameBack =
      mine != nullptr && now == mine && isVisible() && lastFocus_ != nullptr && lastFocus_ != mine;
  lastFocus_ = now;
  if (cameBack) Activate();
}

}  // namespace gobbleroo
