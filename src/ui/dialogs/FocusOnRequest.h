#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <cstdint>

namespace gobbleroo {

// Gives a window shown without the keyboard (Qt::WindowDoesNotAcceptFocus) the keyboard once the
// user asks for it: a mouse press on it, or the window manager's activation of it or of a window
// it blocks (a click, the window switcher), which an X11 manager sends as WM_TAKE_FOCUS to a
// window that does not take the focus by itself. The manager also sends some when it maps the
// window, stamped with the time of the last event it saw (the window's own property changes as
// it is shown): only a request stamped a while after the window was shown is the user's. Where
// the X11 connection is missing (Wayland, a build without the xcb headers), only the click does.
class FocusOnRequest : public QObject, public QAbstractNativeEventFilter {
  Q_OBJECT
 public:
  // How long after the show the manager's own requests may still come (server milliseconds).
  static constexpr std::int32_t kSettleMs = 500;

  // The one of widget's native window, made on first use.
  static FocusOnRequest& For(QWidget* widget, QWindow* window);
  ~FocusOnRequest() override;

  // The window was just shown: asks the server for the time of that moment (a property change
  // on the window, whose notice carries it).
  void Shown();

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  FocusOnRequest(QWidget* widget, QWindow* window);
  // Whether window is another window of ours that this modal one blocks.
  bool Blocks(WId window) const;
  void Give();

  QPointer<QWidget> widget_;
  QPointer<QWindow> window_;
  // The X11 connection (xcb_connection_t), null elsewhere.
  void* connection_ = nullptr;
  std::uint32_t takeFocus_ = 0;
  std::uint32_t shownMark_ = 0;
  // The server time the window was last shown at (0 until the server said).
  std::uint32_t shownAt_ = 0;
};

}  // namespace gobbleroo
