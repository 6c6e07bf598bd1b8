/*
 * Changes how a window is stacked and whether it takes the focus, while leaving a visible window
 * on screen. Flags are written twice, to the widget and to its native window, because
 * overrideWindowFlags only updates the widget's record. KeepAbove adds a one-time event filter for
 * the moment the window is really exposed, so it is of use only after the native window exists.
 */
#include "WindowFront.h"

#include <QExposeEvent>
#include <QPointer>
#include <QWindow>

#include "FocusOnRequest.h"

#include "core/ErrorLocation.h"
#include "core/Failure.h"
#include "core/ReportError.h"

namespace gobbleroo {

void WindowFront::BringToFront(QWidget* window, std::int16_t topMost, ErrorReporter& reporter) {
  Trap(reporter, loc::kBringToFront, [&] {
    if (window == nullptr) throw Failure(Failure::kInternalError, "no window to bring to front");
    Qt::WindowFlags flags = window->windowFlags();
    if (topMost == -1) flags |= Qt::WindowStaysOnTopHint;
    if (topMost == 0) flags &= ~Qt::WindowStaysOnTopHint;
    if (flags != window->windowFlags()) {
      // setWindowFlags would hide the window (and end a modal dialog's loop): change the flags
      // on the live native window instead.
      window->overrideWindowFlags(flags);
      if (QWindow* handle = window->windowHandle()) handle->setFlags(flags);
    }
    if (!window->isVisible()) {
      const bool quiet = window->testAttribute(Qt::WA_ShowWithoutActivating);
      // Showing must not activate the window; the caller's own value of the attribute is put back
      // afterwards.
      window->setAttribute(Qt::WA_ShowWithoutActivating, true);
      window->show();
      window->setAttribute(Qt::WA_ShowWithoutActivating, quiet);
    }
    window->raise();
  });
}

namespace {

// Waits for the window's first exposure after a show, then sets its flags again.
class AboveOnExpose : public QObject {
 public:
  explicit AboveOnExpose(QWindow* window) : QObject(window), window_(window) {
    setObjectName(QStringLiteral("AboveOnExpose"));
    window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // An expose event also arrives when a window stops being visible, hence the isExposed test.
    if (watched == window_ && event->type() == QEvent::Expose && window_->isExposed()) {
      const Qt::WindowFlags flags = window_->flags();
      if (flags & Qt::WindowStaysOnTopHint) {
        // Setting equal flags does nothing: leave the state and enter it again.
        window_->setFlags(flags & ~Qt::WindowStaysOnTopHint);
        window_->setFlags(flags);
      }
      // The filter works once. It is still running here, so it may only be deleted later, from the
      // event loop.
      window_->removeEventFilter(this);
      deleteLater();
    }
    return false;
  }

 private:
  QPointer<QWindow> window_;
};

}  // namespace

namespace {

void SetFlag(QWidget* window, Qt::WindowType flag, bool on) {
  Qt::WindowFlags flags = window->windowFlags();
  flags.setFlag(flag, on);
  if (flags == window->windowFlags()) return;
  window->overrideWindowFlags(flags);
  if (QWindow* handle = window->windowHandle()) handle->setFlags(flags);
}

}  // namespace

void WindowFront::ShowWithoutFocus(QWidget* window) {
  if (window->isVisible()) return;
  window->setAttribute(Qt::WA_ShowWithoutActivating, true);
  // Set before show, so that a native window created by it has the flag from the start.
  SetFlag(window, Qt::WindowDoesNotAcceptFocus, true);
  window->show();
  QWindow* handle = window->windowHandle();
  if (handle == nullptr) return;
  FocusOnRequest::For(window, handle).Shown();
}

void WindowFront::KeepAbove(QWidget* window) {
  QWindow* handle = window->windowHandle();
  if (handle == nullptr || !(window->windowFlags() & Qt::WindowStaysOnTopHint)) return;
  // A filter still waiting from an earlier call is found by its object name; a second one would
  // repeat the work.
  if (handle->findChild<QObject*>(QStringLiteral("AboveOnExpose"), Qt::FindDirectChildrenOnly) !=
      nullptr) {
    return;
  }
  new AboveOnExpose(handle);
}

}  // namespace gobbleroo
