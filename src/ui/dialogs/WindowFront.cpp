#include "WindowFront.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QExposeEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#ifdef GOBBLEROO_HAVE_XCB
#include <xcb/xcb.h>
#endif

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
    if (watched == window_ && event->type() == QEvent::Expose && window_->isExposed()) {
      const Qt::WindowFlags flags = window_->flags();
      if (flags & Qt::WindowStaysOnTopHint) {
        // Setting equal flags does nothing: leave the state and enter it again.
        window_->setFlags(flags & ~Qt::WindowStaysOnTopHint);
        window_->setFlags(flags);
      }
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

#ifdef GOBBLEROO_HAVE_XCB
xcb_connection_t* X11Connection() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

std::uint32_t Atom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection,
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  if (reply == nullptr) return 0;
  const std::uint32_t atom = reply->atom;
  std::free(reply);
  return atom;
}
#endif

// Gives the window the keyboard once the user asks for it: a mouse press on it, or the window
// manager's activation of it or of a window it blocks (a click, the window switcher), which an
// X11 manager sends as WM_TAKE_FOCUS to a window that does not take the focus by itself. The
// manager also sends some when it maps the window, stamped with the time of the last event it
// saw (the window's own property changes as it is shown): only a request stamped a while after
// the window was shown is the user's.
class FocusOnRequest : public QObject, public QAbstractNativeEventFilter {
 public:
  // How long after the show the manager's own requests may still come (server milliseconds).
  static constexpr std::int32_t kSettleMs = 500;

  FocusOnRequest(QWidget* widget, QWindow* window)
      : QObject(window), widget_(widget), window_(window) {
    setObjectName(QStringLiteral("FocusOnRequest"));
    window->installEventFilter(this);
#ifdef GOBBLEROO_HAVE_XCB
    connection_ = X11Connection();
    if (connection_ != nullptr) {
      takeFocus_ = Atom(connection_, "WM_TAKE_FOCUS");
      shownMark_ = Atom(connection_, "_GOBBLEROO_SHOWN");
      if (takeFocus_ != 0 && shownMark_ != 0) {
        QCoreApplication::instance()->installNativeEventFilter(this);
      }
    }
#endif
  }
  ~FocusOnRequest() override {
    if (QCoreApplication::instance() != nullptr) {
      QCoreApplication::instance()->removeNativeEventFilter(this);
    }
  }

  // The window was just shown: asks the server for the time of that moment (a property change
  // on the window, whose notice carries it).
  void Shown() {
#ifdef GOBBLEROO_HAVE_XCB
    if (connection_ == nullptr || takeFocus_ == 0 || shownMark_ == 0 || !window_) return;
    shownAt_ = 0;
    xcb_change_property(connection_, XCB_PROP_MODE_APPEND,
                        static_cast<xcb_window_t>(window_->winId()), shownMark_, XCB_ATOM_INTEGER,
                        32, 0, nullptr);
    xcb_flush(connection_);
#endif
  }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
#ifdef GOBBLEROO_HAVE_XCB
    if (eventType != "xcb_generic_event_t" || !window_ || !widget_) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const auto mine = static_cast<xcb_window_t>(window_->winId());
    const int type = event->response_type & 0x7f;
    if (type == XCB_PROPERTY_NOTIFY) {
      const auto* notice = static_cast<const xcb_property_notify_event_t*>(message);
      if (notice->window == mine && notice->atom == shownMark_) shownAt_ = notice->time;
      return false;
    }
    if (type != XCB_CLIENT_MESSAGE) return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    if (client->format != 32 || client->data.data32[0] != takeFocus_ || shownAt_ == 0) {
      return false;
    }
    // Server times wrap around: "later" is a positive difference.
    if (static_cast<std::int32_t>(client->data.data32[1] - shownAt_) < kSettleMs) return false;
    if (client->window != mine && !Blocks(client->window)) return false;
    // Before Qt handles the same message: it passes the focus on to this window when the request
    // was for a window it blocks.
    Give();
#else
    Q_UNUSED(eventType);
    Q_UNUSED(message);
#endif
    return false;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::MouseButtonPress) Give();
    return false;
  }

 private:
  // Whether window is another window of ours that this modal one blocks.
  bool Blocks(WId window) const {
    if (!widget_->isVisible() || !widget_->isModal()) return false;
    for (QWindow* other : QGuiApplication::topLevelWindows()) {
      if (other != window_ && other->handle() != nullptr && other->winId() == window) return true;
    }
    return false;
  }

  void Give() {
    if (!widget_ || !window_ || !widget_->isVisible() ||
        !(widget_->windowFlags() & Qt::WindowDoesNotAcceptFocus)) {
      return;
    }
    SetFlag(widget_, Qt::WindowDoesNotAcceptFocus, false);
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (window_ && window_->isVisible()) window_->requestActivate();
        },
        Qt::QueuedConnection);
  }

  QPointer<QWidget> widget_;
  QPointer<QWindow> window_;
#ifdef GOBBLEROO_HAVE_XCB
  xcb_connection_t* connection_ = nullptr;
  std::uint32_t takeFocus_ = 0;
  std::uint32_t shownMark_ = 0;
  // The server time the window was last shown at (0 until the server said).
  std::uint32_t shownAt_ = 0;
#endif
};

}  // namespace

void WindowFront::ShowWithoutFocus(QWidget* window) {
  if (window->isVisible()) return;
  window->setAttribute(Qt::WA_ShowWithoutActivating, true);
  SetFlag(window, Qt::WindowDoesNotAcceptFocus, true);
  window->show();
  QWindow* handle = window->windowHandle();
  if (handle == nullptr) return;
  // Made once per native window; the name finds it again (it has no meta-object of its own).
  QObject* found =
      handle->findChild<QObject*>(QStringLiteral("FocusOnRequest"), Qt::FindDirectChildrenOnly);
  auto* request =
      found != nullptr ? static_cast<FocusOnRequest*>(found) : new FocusOnRequest(window, handle);
  request->Shown();
}

void WindowFront::KeepAbove(QWidget* window) {
  QWindow* handle = window->windowHandle();
  if (handle == nullptr || !(window->windowFlags() & Qt::WindowStaysOnTopHint)) return;
  if (handle->findChild<QObject*>(QStringLiteral("AboveOnExpose"), Qt::FindDirectChildrenOnly) !=
      nullptr) {
    return;
  }
  new AboveOnExpose(handle);
}

}  // namespace gobbleroo
