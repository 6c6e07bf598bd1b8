#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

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

  // Runs tool on this desktop and gives its standard output, trimmed ("" on failure).
  QString Run(const QString& tool, const QStringList& arguments, int timeoutMs = 15000) const;
  // The visible windows whose name matches pattern (a regular expression), as X ids.
  QStringList Windows(const QString& pattern) const;
  // The window that has the keyboard focus.
  QString Focused() const;
  // The window manager's states of window (_NET_WM_STATE), as xprop prints them.
  QString States(const QString& window) const;

 private:
  QProcess server_;
  QProcess manager_;
  QString display_;
  QString missing_;
};

}  // namespace gobbleroo::test
