#pragma once

#include <QLabel>
#include <array>
#include <string>

#include "core/ports/ErrorReporter.h"
#include "core/ports/HttpFetcher.h"
#include "platform/StderrErrorReporter.h"
#include "ui/skin/ImageList.h"
#include "ui/skin/SkinnedWindow.h"

namespace gobbleroo {

// The error window every reported failure goes to (a line on standard error too). It shows the
// latest report without waiting; Send Report sends it to the vendor's server, Cancel hides it.
// Its own failures are reported through itself.
class FrmErrors : public SkinnedWindow, public ErrorReporter {
  Q_OBJECT
 public:
  // serverBase: the vendor's server; home: the user's home folder, never sent.
  FrmErrors(HttpFetcher& fetcher, std::string serverBase, std::string home,
            QWidget* parent = nullptr);

  void SetErrorNumber(int number) override;
  void SetErrorLocation(int location) override;
  void SetErrorDescription(const std::string& description) override;
  void Show() override;

  int ErrorNumber = 0;
  int ErrorLocation = 0;
  std::string ErrorDescription;

 protected:
  void changeEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // Watches the message dialog come up.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The message dialog, which stays above everything, often tells the user to look at this
  // window: it moves beside the dialog rather than stay hidden under it.
  void KeepClearOfMessages();
  void RefreshLabels();
  void SendReport();

  HttpFetcher& fetcher_;
  std::string serverBase_;
  std::string home_;
  StderrErrorReporter stderr_;
  ImageList faces_;
  QLabel* lblErrorLocation_;
  QLabel* lblErrorNumber_;
  QLabel* lblErrorDescription_;
  std::array<PictureButton*, 2> buttons_{};
  bool sending_ = false;
};

}  // namespace gobbleroo
