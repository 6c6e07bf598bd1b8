/*
 * Turns a window shown without keyboard focus into one that accepts it, once a request counts as
 * the user's. Two filters feed Give(): eventFilter sees mouse presses on the window,
 * nativeEventFilter sees X11 focus messages. The latter needs Shown() to be called after each
 * show, because the property notice it provokes supplies the server time against which messages
 * are judged. Without an X11 connection only the mouse path works.
 */
#include "FocusOnRequest.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <cstdlib>
#include <cstring>

#ifdef GOBBLEROO_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace gobbleroo {

namespace {

#ifdef GOBBLEROO_HAVE_XCB
xcb_connection_t* X11Connection() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

std::uint32_t Atom(xcb_connection_t* connection, const char* name) {
  // Waits for the server's answer; the 0 lets it create an atom that does not exist yet. The reply
  // is ours to free.
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection,
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  if (reply == nullptr) return 0;
  const std::uint32_t atom = reply->atom;
  std::free(reply);
  return atom;
}
#endif

}  // namespace

FocusOnRequest& FocusOnRequest::For(QWidget* widget, QWindow* window) {
  if (auto* found = window->findChild<FocusOnRequest*>(QString(), Qt::FindDirectChildrenOnly)) {
    return *found;
  }
  // The window becomes the parent and deletes this object with itself, so callers must not delete
  // it.
  return *new FocusOnRequest(widget, window);
}

FocusOnRequest::FocusOnRequest(QWidget* widget, QWindow* window)
    : QObject(window), widget_(widget), window_(window) {
  window->installEventFilter(this);
#ifdef GOBBLEROO_HAVE_XCB
  xcb_connection_t* connection = X11Connection();
  if (connection == nullptr) return;
  takeFocus_ = Atom(connection, "WM_TAKE_FOCUS");
  shownMark_ = Atom(connection, "_GOBBLEROO_SHOWN");
  if (takeFocus_ == 0 || shownMark_ == 0) return;
  // Set only once both atoms are known: a non-null connection_ also tells the destructor that the
  // native filter was installed.
  connection_ = connection;
  QCoreApplication::instance()->installNativeEventFilter(this);
#endif
}

FocusOnRequest::~FocusOnRequest() {
  if (connection_ != nullptr && QCoreApplication::instance() != nullptr) {
    QCoreApplication::instance()->removeNativeEventFilter(this);
  }
}

void FocusOnRequest::Shown() {
#ifdef GOBBLEROO_HAVE_XCB
  if (connection_ == nullptr || !window_) return;
  auto* connection = static_cast<xcb_connection_t*>(connection_);
  // Until the new notice arrives, focus messages are ignored rather than measured against an
  // earlier show.
  shownAt_ = 0;
  // Appending zero elements leaves the property as it is, yet the server still sends a notice with
  // its time.
  xcb_change_property(connection, XCB_PROP_MODE_APPEND, static_cast<xcb_window_t>(window_->winId()),
                      shownMark_, XCB_ATOM_INTEGER, 32, 0, nullptr);
  xcb_flush(connection);
#endif
}

bool FocusOnRequest::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
#ifdef GOBBLEROO_HAVE_XCB
  if (eventType != "xcb_generic_event_t" || !window_ || !widget_) return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  const auto mine = static_cast<xcb_window_t>(window_->winId());
  // The top bit only marks events sent by another client, as a window manager's messages are.
  const int type = event->response_type & 0x7f;
  if (type == XCB_PROPERTY_NOTIFY) {
    const auto* notice = static_cast<const xcb_property_notify_event_t*>(message);
    if (notice->window == mine && notice->atom == shownMark_) shownAt_ = notice->time;
    return false;
  }
  if (type != XCB_CLIENT_MESSAGE) return false;
  const auto* client = static_cast<const xcb_client_message_event_t*>(message);
  // data32[0] is the protocol and data32[1] its time. With shownAt_ 0xFFFFFF00 and a time of
  // 0x100, the difference below is 512, so the request passes.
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

bool FocusOnRequest::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::MouseButtonPress) Give();
  return false;
}

bool FocusOnRequest::Blocks(WId window) const {
  if (!widget_->isVisible() || !widget_->isModal()) return false;
  for (QWindow* other : QGuiApplication::topLevelWindows()) {
    // handle() is tested first because winId() would create a native window where there is none.
    if (other != window_ && other->handle() != nullptr && other->winId() == window) return true;
  }
  return false;
}

void FocusOnRequest::Give() {
  // Once the flag is cleared, further calls do nothing until it is set again.
  if (!widget_ || !window_ || !widget_->isVisible() ||
      !(widget_->windowFlags() & Qt::WindowDoesNotAcceptFocus)) {
    return;
  }
  const Qt::WindowFlags flags = widget_->windowFlags() & ~Qt::WindowDoesNotAcceptFocus;
  // Only records the flags; setWindowFlags would hide the widget. The next line applies them to
  // the native window.
  widget_->overrideWindowFlags(flags);
  window_->setFlags(flags);
  // Queued so that activation follows the event now being handled; it is dropped if this object is
  // destroyed first.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (window_ && window_->isVisible()) window_->requestActivate();
      },
      Qt::QueuedConnection);
}

}  // namespace gobbleroo
