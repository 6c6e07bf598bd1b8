#pragma once

#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QWindow>
#include <functional>

#include "core/settings/Settings.h"
#include "ui/skin/ImageList.h"
#include "ui/skin/SkinnedWindow.h"

namespace gobbleroo {

// The picture-book tutorial: twenty pages stepped through with Next and Previous. It starts again
// at page 1 whenever it is shown or the user comes back to it from another of the program's
// windows, and each time notes that the tutorial has been seen.
class FrmTutorial : public SkinnedWindow {
  Q_OBJECT
 public:
  static constexpr int kPages = 20;
  // The picture of page (1 to 20), 421 x 288.
  using Pictures = std::function<QPixmap(int page)>;

  FrmTutorial(ErrorReporter& reporter, Settings& settings, Pictures pictures,
              QWidget* parent = nullptr);

  int CurrentPage() const { return currentPage_; }

 protected:
  void showEvent(QShowEvent* event) override;
  // Right, Page Down and Enter turn to the next page, Left and Page Up back; Escape closes.
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;

 private:
  void Activate();
  void Next();
  void Previous();
  void Cancel();
  void ShowPage();
  // Our window activated after another window of ours (not after another program's) counts as
  // coming back to the tutorial.
  void FocusMoved(QWindow* now);

  Settings& settings_;
  Pictures pictures_;
  ImageList faces_;
  QLabel* pctTutorial_;
  PictureButton* cmdCancel_;
  PictureButton* cmdPrevious_;
  PictureButton* cmdNext_;
  int currentPage_ = 1;
  QPointer<QWindow> lastFocus_;
};

}  // namespace gobbleroo
