#pragma once

#include <QEventLoop>
#include <QString>
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/ports/MessageDialog.h"
#include "ui/skin/HelpOpener.h"
#include "ui/skin/ImageList.h"
#include "ui/skin/PictureButton.h"
#include "ui/skin/SkinnedWindow.h"

namespace gobbleroo {

// The creature's question box: a text and up to three picture buttons whose captions depend on
// the mode a Display operation sets. The answer is the position of the button clicked.
//
// Questions come one at a time: a question asked while another is on screen (a browser event
// arriving meanwhile) waits in line and is shown when the earlier ones are answered. AskLater
// returns at once and calls its asker back when the user answers, so each answer takes effect
// when it is given; Ask waits in a local event loop. A question about a subject that is already
// waiting or shown is not asked again: its asker gets that answer.
class FrmMessages : public SkinnedWindow, public MessageDialog {
  Q_OBJECT
 public:
  // answerable: whether anybody can answer (false on the off-screen platform).
  FrmMessages(ErrorReporter& reporter, HelpOpener& help, bool answerable,
              QWidget* parent = nullptr);
  ~FrmMessages() override;

  // Prepare one question (mode, faces, visible buttons, text); they do not show the dialog.
  void DisplayNotify(const QString& message);
  void DisplayError(const QString& message);
  void DisplayLearn(const QString& message);
  void DisplayClose(const QString& message);
  void DisplayOk(const QString& message);

  // The position (1 to 3) of the button that closed the dialog last; 0 before the first click.
  std::int16_t intMessageResponse = 0;

  bool CanAsk() override { return answerable_; }
  int Ask(Display display, const std::string& message, const std::string& subject) override;
  void AskLater(Display display, const std::string& message, const std::string& subject,
                Answered answered) override;
  // Questions waiting or on screen.
  int Pending() const { return static_cast<int>(pending_.size()); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  void showEvent(QShowEvent* event) override;
  // Escape and closing the window do not answer a question.
  void reject() override {}

 private:
  // Which buttons show, with which faces; the numbers index the face tables.
  enum class Mode : std::int16_t {
    kNone = 0,
    kNotify = 1,
    kError = 2,
    kLearn = 3,
    kClose = 4,
    kOk = 5
  };

  struct Question {
    Display display;
    QString message;
    std::string subject;
    bool answered = false;
    int answer = 0;
    // Askers that wait in a loop, and askers called back.
    std::vector<QEventLoop*> waiting;
    std::vector<Answered> callbacks;
  };

  void Prepare(Mode mode, const QString& message, int location);
  // location: where a failing asker's callback is reported.
  void Click(int position, int location);
  // The question about subject already in line, or a new one put at its end.
  std::shared_ptr<Question> Enqueue(Display display, const std::string& message,
                                    const std::string& subject);
  void Present(const std::shared_ptr<Question>& question);
  int WaitFor(const std::shared_ptr<Question>& question);
  int FaceFor(int position, bool pressed) const;
  // Whether Tab reaches the buttons (and Space or Enter then answers).
  void ReachByKeyboard(bool reach);

  HelpOpener& help_;
  bool answerable_;
  ImageList faces_;
  std::array<PictureButton*, 3> buttons_{};
  QLabel* message_;
  Mode mode_ = Mode::kNone;
  std::deque<std::shared_ptr<Question>> pending_;
  // The question on screen (null when hidden).
  std::shared_ptr<Question> shown_;
  // Answered, but their waiting askers have not returned yet, so the answer is not filed yet: an
  // event about the same subject that runs meanwhile gets this answer instead of a new question.
  std::vector<std::shared_ptr<Question>> answered_;
};

}  // namespace gobbleroo
