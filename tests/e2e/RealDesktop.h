#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <string>

namespace gobbleroo::test {

// An X desktop of the test's own: Xvfb on a free display with the openbox window manager, and
// xdotool / xprop to act and look as a user would.
class RealDesktop {
 public:
  RealDesktop() = default;
  ~RealDesktop();
  RealDesktop(const RealDesktop&) = delete;
  RealDesktop& operator=(const RealDesktop&) = delete;

  // False (with the reason in Missing()) when a tool is not installed or the server won't start.
  bool Start();
  const QString& Missing() const { return missing_; }
  // ":N".
  const QString& Display() const { return display_; }

  // The environment the program runs in on this desktop: its data root, settings and runtime
  // folders, this display on xcb, and no browser started elsewhere.
  QProcessEnvironment ProgramEnvironment(const std::string& home, const std::string& config,
                                         const std::string& runtime) const;

  // Runs tool on this desktop and gives its standard output, trimmed ("" on failure).
  QString Run(const QString& tool, const QStringList& arguments, int timeoutMs = 15000) const;
  // The visible windows whose name matches pattern (a regular expression), as X ids.
  QStringList Windows(const QString& pattern) const;
  // Waits (30 s at most) for a visible window whose name starts with title and gives it the
  // keyboard; its X id, or "" when none came.
  QString Activate(const QString& title) const;
  // The top-level window that has the keyboard focus.
  QString Focused() const;
  // The window the window manager holds active (a top-level window, where Focused() may name a
  // window inside it).
  QString Active() const;
  // The window manager's states of window (_NET_WM_STATE), as xprop prints them.
  QString States(const QString& window) const;

  // Asks process to end, and kills it when it has not within graceMs.
  static void End(QProcess& process, int graceMs = 5000);
  // QT_SCALE_FACTOR (1 without it): the program's windows are drawn that much larger.
  static double Scale();
  // Moves the real pointer to x, y of window (in the program's unscaled pixels).
  void PointAt(const QString& window, int x, int y) const;
  // Presses and releases mouse button (1 left, 4 and 5 one wheel notch up and down) where the
  // pointer is.
  void Click(int button) const;
  // Presses the keys one after another (xdotool names: "Tab", "ctrl+a", "space").
  void Keys(const QStringList& keys) const;

 private:
  QProcess server_;
  QProcess manager_;
  QString display_;
  QString missing_;
};

}  // namespace gobbleroo::test
