#include "FrmMessages.h"

#include <QKeyEvent>
#include <algorithm>

#include "WindowFront.h"
#include "core/ErrorLocation.h"
#include "core/Failure.h"
#include "core/ReportError.h"
#include "ui/skin/Artwork.h"

namespace gobbleroo {

namespace {

// Faces (1-based, 0 = button hidden) of cmd1..cmd3 for each mode 1..5, released then pressed.
// In the notify mode the right button keeps its released face while pressed.
constexpr int kReleased[5][3] = {{5, 1, 3}, {0, 1, 0}, {5, 3, 7}, {9, 0, 11}, {0, 1, 0}};
constexpr int kPressed[5][3] = {{6, 2, 3}, {0, 2, 0}, {6, 4, 8}, {10, 0, 12}, {0, 2, 0}};

}  // namespace

FrmMessages::FrmMessages(ErrorReporter& reporter, HelpOpener& help, bool answerable,
                         QWidget* parent)
    : SkinnedWindow({QStringLiteral("frmMessages"), Artwork::ProductTitle() + " Message", 28,
                     loc::kMessagesHeaderDrag, QSize(562, 198)},
                    reporter, parent),
      help_(help),
      answerable_(answerable),
      faces_({QStringLiteral("Ok"), QStringLiteral("Block URL"), QStringLiteral("Allow Display"),
              QStringLiteral("Notify On URL"), QStringLiteral("Exit Program"),
              QStringLiteral("Close To Tray")}) {
  setModal(true);
  // A question comes while the user works in another window: it shows in front of it without
  // taking the keyboard from it. Once the user brings it forward (a click on it, the window
  // manager's switcher), the keyboard answers too: Tab to a button, then Space or Enter. The
  // window itself holds the focus first, so no key answers before a Tab.
  setAttribute(Qt::WA_ShowWithoutActivating, true);
  setFocusPolicy(Qt::StrongFocus);
  auto* creature = new QLabel(this);
  creature->setObjectName(QStringLiteral("Picture2"));
  creature->setPixmap(Artwork::Creature(171));
  creature->setGeometry(0, 27, 171, 171);
  creature->setToolTip(QStringLiteral("Oooo that tickles!"));
  message_ = AddLabel(QStringLiteral("lblMessage"), QRect(176, 32, 383, 133), QString(), true);
  const int left[3] = {176, 310, 446};
  for (int i = 0; i < 3; ++i) {
    PictureButton* button = AddButton(QStringLiteral("cmd%1").arg(i + 1), QPoint(left[i], 170));
    button->setToolTip(QStringLiteral("Click here to close this message"));
    button->ReachByTab();
    button->setFocusPolicy(Qt::NoFocus);
    button->hide();
    buttons_[static_cast<std::size_t>(i)] = button;
    const int position = i + 1;
    const int clickLocation = loc::kMessagesCmd1Click + 3 * i;
    SwapFacesOf(
        button, faces_, [this, position] { return FaceFor(position, true); },
        [this, position] { return FaceFor(position, false); }, clickLocation + 1,
        clickLocation + 2);
    connect(button, &QAbstractButton::clicked, this, [this, position, clickLocation] {
      Trap(reporter_, clickLocation, [&] { Click(position, clickLocation); });
    });
  }
}

FrmMessages::~FrmMessages() {
  // Askers still waiting get no answer: their loops end and they see the question unanswered.
  for (const auto& question : pending_) {
    for (QEventLoop* loop : question->waiting) loop->exit();
  }
}

int FrmMessages::FaceFor(int position, bool pressed) const {
  if (mode_ == Mode::kNone) return 0;
  const auto& table = pressed ? kPressed : kReleased;
  return table[static_cast<int>(mode_) - 1][position - 1];
}

void FrmMessages::Prepare(Mode mode, const QString& message, int location) {
  Trap(reporter_, location, [&] {
    mode_ = mode;
    for (int position = 1; position <= 3; ++position) {
      PictureButton* button = buttons_[static_cast<std::size_t>(position - 1)];
      const int face = FaceFor(position, false);
      if (face == 0) {
        button->setVisible(false);
        continue;
      }
      button->SetFace(faces_, face);
      button->setVisible(true);
    }
    message_->setText(message);
  });
}

void FrmMessages::DisplayNotify(const QString& message) {
  Prepare(Mode::kNotify, message, loc::kDisplayNotify);
}
void FrmMessages::DisplayError(const QString& message) {
  Prepare(Mode::kError, message, loc::kDisplayError);
}
void FrmMessages::DisplayLearn(const QString& message) {
  Prepare(Mode::kLearn, message, loc::kDisplayLearn);
}
void FrmMessages::DisplayClose(const QString& message) {
  Prepare(Mode::kClose, message, loc::kDisplayClose);
}
void FrmMessages::DisplayOk(const QString& message) {
  Prepare(Mode::kOk, message, loc::kDisplayOk);
}

void FrmMessages::Click(int position, int location) {
  intMessageResponse = static_cast<std::int16_t>(position);
  if (pending_.empty()) {
    hide();
    return;
  }
  std::shared_ptr<Question> answered = pending_.front();
  pending_.pop_front();
  answered->answered = true;
  answered->answer = position;
  if (!answered->waiting.empty()) answered_.push_back(answered);
  // The answer takes effect now, while later questions still wait: its askers are called back
  // here, not once the questions behind it are answered.
  const std::vector<Answered> callbacks = std::move(answered->callbacks);
  answered->callbacks.clear();
  for (const Answered& callback : callbacks) {
    Trap(reporter_, location, [&] { callback(position); });
  }
  for (QEventLoop* loop : answered->waiting) loop->exit();
  if (pending_.empty()) {
    shown_.reset();
    hide();
    return;
  }
  // The next question in line takes the place of the answered one: the window stays on screen
  // (a quick hide and show could lose its place above the other windows).
  if (pending_.front() != shown_) Present(pending_.front());
}

void FrmMessages::Present(const std::shared_ptr<Question>& question) {
  shown_ = question;
  switch (question->display) {
    case Display::kNotify:
      DisplayNotify(question->message);
      break;
    case Display::kError:
      DisplayError(question->message);
      break;
    case Display::kLearn:
      DisplayLearn(question->message);
      break;
    case Display::kClose:
      DisplayClose(question->message);
      break;
    case Display::kOk:
      DisplayOk(question->message);
      break;
  }
  // Each question starts with no button focused, also one that takes the place of an answered
  // one: a key pressed twice never answers two questions.
  setFocus(Qt::OtherFocusReason);
  // Shown without taking the keyboard, so "above" is set here rather than on activation.
  WindowFront::ShowWithoutFocus(this);
  ReachByKeyboard(!(windowFlags() & Qt::WindowDoesNotAcceptFocus));
  WindowFront::BringToFront(this, -1, reporter_);
}

std::shared_ptr<FrmMessages::Question> FrmMessages::Enqueue(Display display,
                                                            const std::string& message,
                                                            const std::string& subject) {
  if (!subject.empty()) {
    for (const auto& question : pending_) {
      if (question->subject == subject) return question;
    }
  }
  auto question = std::make_shared<Question>();
  question->display = display;
  question->message = QString::fromStdString(message);
  question->subject = subject;
  pending_.push_back(question);
  if (pending_.size() == 1) Present(question);
  return question;
}

int FrmMessages::Ask(Display display, const std::string& message, const std::string& subject) {
  if (!answerable_) throw Failure(Failure::kInternalError, "nobody can answer a question");
  if (!subject.empty()) {
    for (const auto& question : answered_) {
      if (question->subject == subject) return question->answer;
    }
  }
  return WaitFor(Enqueue(display, message, subject));
}

void FrmMessages::AskLater(Display display, const std::string& message, const std::string& subject,
                           Answered answered) {
  if (!answerable_) throw Failure(Failure::kInternalError, "nobody can answer a question");
  if (!subject.empty()) {
    for (const auto& question : answered_) {
      if (question->subject == subject) {
        answered(question->answer);
        return;
      }
    }
  }
  Enqueue(display, message, subject)->callbacks.push_back(std::move(answered));
}

int FrmMessages::WaitFor(const std::shared_ptr<Question>& question) {
  if (!question->answered) {
    QEventLoop loop;
    question->waiting.push_back(&loop);
    loop.exec(QEventLoop::DialogExec);
    auto& waiting = question->waiting;
    waiting.erase(std::remove(waiting.begin(), waiting.end(), &loop), waiting.end());
  }
  if (!question->answered) {
    // The program is ending: nobody answered, so nothing may be decided for the user. A
    // question that others still wait for stays in line.
    if (question->waiting.empty() && question->callbacks.empty()) {
      const auto it = std::find(pending_.begin(), pending_.end(), question);
      if (it != pending_.end()) pending_.erase(it);
      if (shown_ == question) {
        shown_.reset();
        hide();
        if (!pending_.empty()) Present(pending_.front());
      }
    }
    throw Failure(Failure::kInternalError, "the question was not answered");
  }
  // The last waiting asker is back and files the answer: the next question may be asked anew.
  if (question->waiting.empty()) {
    answered_.erase(std::remove(answered_.begin(), answered_.end(), question), answered_.end());
  }
  return question->answer;
}

void FrmMessages::keyPressEvent(QKeyEvent* event) {
  Trap(reporter_, loc::kMessagesKeyDown, [&] {
    if (event->key() == Qt::Key_F1) help_.OpenHelpPage(QStringLiteral("index.html"));
  });
}

void FrmMessages::showEvent(QShowEvent* event) {
  SkinnedWindow::showEvent(event);
  // The window manager forgets "above" when a window is withdrawn; say it again on every show.
  Trap(reporter_, loc::kMessagesActivate, [&] { WindowFront::KeepAbove(this); });
}

void FrmMessages::ReachByKeyboard(bool reach) {
  for (PictureButton* button : buttons_) button->setFocusPolicy(reach ? Qt::TabFocus : Qt::NoFocus);
}

bool FrmMessages::focusNextPrevChild(bool next) {
  // Tab reaches the buttons only once the user brought the question forward: until then the
  // window refuses the keyboard, but keys typed at a window it blocks still come to it.
  const bool reach = !(windowFlags() & Qt::WindowDoesNotAcceptFocus);
  ReachByKeyboard(reach);
  return reach ? SkinnedWindow::focusNextPrevChild(next) : true;
}

void FrmMessages::changeEvent(QEvent* event) {
  // An activation that arrives after the answer hid the dialog must not show it again.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && isVisible()) {
    Trap(reporter_, loc::kMessagesActivate,
         [&] { WindowFront::BringToFront(this, -1, reporter_); });
  }
  SkinnedWindow::changeEvent(event);
}

}  // namespace gobbleroo
