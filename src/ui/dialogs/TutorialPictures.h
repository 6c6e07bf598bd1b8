#pragma once

#include <QPixmap>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>

#include "core/ports/ErrorReporter.h"
#include "ui/skin/HelpOpener.h"

namespace gobbleroo {

class FrmMessages;

// The tutorial's twenty pages: each a picture of the program with an explanation box drawn into
// it. The message dialog pages render the real dialog; the main window pages use a picture source
// that can be replaced, so that they can show the real window.
class TutorialPictures {
 public:
  static constexpr int kWidth = 421;
  static constexpr int kHeight = 288;
  static constexpr int kPages = 20;
  // A picture of the main window's client area (559 x 382) with tab selected (0 Options,
  // 1 Allowed List, 2 Blocked List, 3 Notify List, 4 New).
  using MainWindowPicture = std::function<QPixmap(int tab)>;

  TutorialPictures(ErrorReporter& reporter, HelpOpener& help);
  ~TutorialPictures();

  // Replaces the drawing of the main window (the default is MainWindowSketch).
  void SetMainWindowPicture(MainWindowPicture source);
  // The picture of page (1 to 20), kWidth x kHeight.
  QPixmap Page(int page);

  // What the creature says on page.
  static QString Explanation(int page);

 private:
  // What a page shows behind its explanation.
  enum class Scene { kWelcome, kMainWindow, kTray, kNotifyQuestion, kLearnQuestion };
  struct Layout {
    Scene scene;
    int tab;
    // The part of the main window the page is about (client coordinates), or empty.
    QRect focus;
  };
  static Layout LayoutOf(int page);
  QPixmap Dialog(Scene scene);

  ErrorReporter& reporter_;
  HelpOpener& help_;
  MainWindowPicture mainWindow_;
  std::unique_ptr<FrmMessages> dialog_;
};

}  // namespace gobbleroo
