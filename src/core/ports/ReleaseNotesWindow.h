#pragma once

#include <string>

namespace gobbleroo {

// The window that tells about a newer version with its release notes. Failures are thrown as
// Failure.
class ReleaseNotesWindow {
 public:
  virtual ~ReleaseNotesWindow() = default;
  // Replaces the text shown with notes, taken as plain text (markup is not interpreted).
  virtual void SetReleaseNotes(const std::string& notes) = 0;
  // Shows the window without waiting for the user.
  virtual void Show() = 0;
};

}  // namespace gobbleroo
