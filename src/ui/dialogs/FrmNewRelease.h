#pragma once

#include <QPlainTextEdit>
#include <string>

#include "core/ports/ReleaseNotesWindow.h"
#include "ui/skin/ImageList.h"
#include "ui/skin/SkinnedWindow.h"

namespace gobbleroo {

// The news of a newer version: the release notes from the vendor's server as plain text, and a
// Cancel button. Closing it forgets the notes; the next showing starts from the design text.
class FrmNewRelease : public SkinnedWindow, public ReleaseNotesWindow {
  Q_OBJECT
 public:
  static constexpr const char* kDesignText = "The latest version news.";

  explicit FrmNewRelease(ErrorReporter& reporter, QWidget* parent = nullptr);

  void SetReleaseNotes(const std::string& notes) override;
  void Show() override;

 protected:
  // Escape closes it the way Cancel does.
  void reject() override;

 private:
  void Close();

  ImageList faces_;
  QPlainTextEdit* txtNewVersion_;
};

}  // namespace gobbleroo
