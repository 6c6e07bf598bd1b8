/*
 * Holds the latest error in three public fields and shows it in a window that also serves as its
 * own error reporter. A reporter sets number, location and description and then calls Show, which
 * writes to standard error, copies the fields into the labels and puts the window in front.
 * Activation and focus copy the fields again. Send Report passes the same fields to ErrorReport
 * and hides the window. An event filter on the application follows the message dialog, so that
 * this window can step aside from it.
 */
#include "FrmErrors.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#include "WindowFront.h"

#include "core/ErrorLocation.h"
#include "core/ReportError.h"
#include "core/online/ErrorReport.h"

namespace gobbleroo {

namespace {

const char kApology[] =
    "We regret that an unexpected error has occured in our software.  This error has been "
    "captured and we would appreciate it if you could transfer this error to us so that we may "
    "investigate.  We respect your privacy and only the limited information you see below will "
    "be transfered to us.  Thank you for helping us make this a better product.";

}  // namespace

// SkinnedWindow receives *this as its reporter before stderr_ and the labels exist. Nothing may be
// reported through this window until the constructor body has created the labels, because Show
// writes to them.
FrmErrors::FrmErrors(HttpFetcher& fetcher, std::string serverBase, std::string home,
                     QWidget* parent)
    : SkinnedWindow({QStringLiteral("frmErrors"), QStringLiteral("An Error Has Occured"), 27, 0,
                     QSize(325, 281)},
                    *this, parent),
      fetcher_(fetcher),
      serverBase_(std::move(serverBase)),
      home_(std::move(home)),
      faces_({QStringLiteral("Send Report"), QStringLiteral("Cancel")}) {
  AddLabel(QStringLiteral("Label1"), QRect(4, 30, 317, 99), QString::fromLatin1(kApology), true);
  lblErrorLocation_ = AddLabel(QStringLiteral("lblErrorLocation"), QRect(4, 134, 317, 17),
                               QStringLiteral("Error Location:"), false);
  lblErrorNumber_ = AddLabel(QStringLiteral("lblErrorNumber"), QRect(4, 158, 317, 17),
                             QStringLiteral("Error Number:"), false);
  lblErrorDescription_ = AddLabel(QStringLiteral("lblErrorDescription"), QRect(4, 182, 317, 63),
                                  QStringLiteral("Error Description:"), true);
  PictureButton* send = AddButton(QStringLiteral("cmdSendError"), QPoint(6, 252));
  PictureButton* cancel = AddButton(QStringLiteral("cmdCancel"), QPoint(208, 252));
  // Each caption has two faces, released then pressed, counted from 1: Send Report has 1 and 2,
  // Cancel has 3 and 4.
  send->SetFace(faces_, 1);
  cancel->SetFace(faces_, 3);
  buttons_ = {send, cancel};
  // Errors come while the user works elsewhere: in front of every window, keyboard left alone.
  setAttribute(Qt::WA_ShowWithoutActivating, true);
  connect(send, &QAbstractButton::clicked, this, [this] { SendReport(); });
  connect(cancel, &QAbstractButton::clicked, this,
          [this] { Trap(*this, loc::kErrorsCancel, [&] { hide(); }); });
  // The message dialog is recognised by its object name, with no pointer to it here, so the filter
  // sits on the application and sees the events of every widget. Qt drops the filter when this
  // object is destroyed.
  qApp->installEventFilter(this);
}

// The three setters only store the value and pass it to stderr_. The labels keep the old text
// until Show, an activation or a focus change refreshes them, so Show has to come after the
// setters.
void FrmErrors::SetErrorNumber(int number) {
  ErrorNumber = number;
  stderr_.SetErrorNumber(number);
}

void FrmErrors::SetErrorLocation(int location) {
  ErrorLocation = location;
  stderr_.SetErrorLocation(location);
}

void FrmErrors::SetErrorDescription(const std::string& description) {
  ErrorDescription = description;
  stderr_.SetErrorDescription(description);
}

void FrmErrors::Show() {
  stderr_.Show();
  // A window already on screen is not activated again: show the latest report now.
  RefreshLabels();
  WindowFront::ShowWithoutFocus(this);
  WindowFront::BringToFront(this, -1, *this);
}

void FrmErrors::RefreshLabels() {
  lblErrorLocation_->setText(QStringLiteral("Error Location: %1").arg(ErrorLocation));
  lblErrorNumber_->setText(QStringLiteral("Error Number: %1").arg(ErrorNumber));
  lblErrorDescription_->setText(QStringLiteral("Error Description: ") +
                                QString::fromStdString(ErrorDescription));
}

void FrmErrors::SendReport() {
  // The request runs its own event loop: a second click meanwhile must not send it again.
  if (sending_) return;
  sending_ = true;
  // Cancel is disabled as well, so it cannot hide the window while the request runs.
  for (PictureButton* button : buttons_) button->setEnabled(false);
  // Qt keeps override cursors on a stack: this call needs exactly one restoreOverrideCursor, or
  // the busy cursor stays for the whole program.
  QApplication::setOverrideCursor(Qt::BusyCursor);
  // Sending ignores every failure, and the window hides whatever happened.
  ErrorReport::Send(fetcher_, serverBase_, ErrorLocation, ErrorNumber,
                    ErrorReport::WithoutHome(ErrorDescription, home_));
  QApplication::restoreOverrideCursor();
  for (PictureButton* button : buttons_) button->setEnabled(true);
  sending_ = false;
  hide();
}

void FrmErrors::showEvent(QShowEvent* event) {
  SkinnedWindow::showEvent(event);
  WindowFront::KeepAbove(this);
  // A zero timer runs once control is back in the event loop, after this show has been handled.
  // With this as its context, it is dropped if the window is destroyed first.
  QTimer::singleShot(0, this, [this] { KeepClearOfMessages(); });
}

bool FrmErrors::eventFilter(QObject* watched, QEvent* event) {
  const bool messages = watched != this && watched->isWidgetType() &&
                        watched->objectName() == QLatin1String("frmMessages");
  if (messages && isVisible() && event->type() == QEvent::Show) {
    // Once the dialog has taken its place.
    QTimer::singleShot(0, this, [this] { KeepClearOfMessages(); });
  }
  // A screen too small to hold both side by side: in front again once the dialog is answered.
  if (messages && isVisible() && event->type() == QEvent::Hide) raise();
  // The filter only watches: the base class decides whether the event is swallowed.
  return SkinnedWindow::eventFilter(watched, event);
}

void FrmErrors::KeepClearOfMessages() {
  // The timers that lead here may fire after the window was hidden again.
  if (!isVisible()) return;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window == this || !window->isVisible() ||
        window->objectName() != QLatin1String("frmMessages")) {
      continue;
    }
    const QRect dialog = window->frameGeometry();
    QRect mine = frameGeometry();
    if (!mine.intersects(dialog)) continue;
    const QScreen* screen = window->screen();
    // Without a screen the empty rectangle switches off both the clamping and the fit test below,
    // so the first place that does not touch the dialog is taken.
    const QRect room = screen != nullptr ? screen->availableGeometry() : QRect();
    constexpr int kGap = 8;
    // Beside the dialog where the screen has room: left, right, above, below.
    const QPoint places[] = {
        {dialog.left() - kGap - mine.width(), dialog.center().y() - mine.height() / 2},
        {dialog.right() + 1 + kGap, dialog.center().y() - mine.height() / 2},
        {dialog.center().x() - mine.width() / 2, dialog.top() - kGap - mine.height()},
        {dialog.center().x() - mine.width() / 2, dialog.bottom() + 1 + kGap},
    };
    // A dialog covering x 400 to 961 puts this 325 wide window at 400 - 8 - 325 = 67, so it ends
    // at 391 with 8 pixels free. If no place passes, the window stays where it is.
    for (QPoint place : places) {
      QRect there(place, mine.size());
      if (!room.isEmpty()) {
        there.moveTop(std::clamp(there.top(), room.top(), room.bottom() + 1 - there.height()));
        there.moveLeft(std::clamp(there.left(), room.left(), room.right() + 1 - there.width()));
      }
      // Clamping can push a place back over the dialog, so the overlap is tested again. With the
      // dialog at x 100 to 661 on a screen starting at 0, the left place of -233 becomes 0 and
      // overlaps, and the right place, 670, is tried next.
      if (there.intersects(dialog) || (!room.isEmpty() && !room.contains(there))) continue;
      move(pos() + (there.topLeft() - mine.topLeft()));
      mine = there;
      break;
    }
  }
}

void FrmErrors::changeEvent(QEvent* event) {
  // ActivationChange comes both when the window gains and when it loses activation; only the gain
  // refreshes the labels.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
    Trap(*this, loc::kErrorsActivate, [&] { RefreshLabels(); });
  }
  SkinnedWindow::changeEvent(event);
}

void FrmErrors::focusInEvent(QFocusEvent* event) {
  Trap(*this, loc::kErrorsGotFocus, [&] { RefreshLabels(); });
  SkinnedWindow::focusInEvent(event);
}

}  // namespace gobbleroo
