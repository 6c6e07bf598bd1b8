/*
 * Puts the real question dialog in front of a running program and checks which pages load and on
 * which list file an address ends up. An address on the notify list raises a question and its
 * request waits; cmd1 files it as allowed and lets it load, cmd3 files it as blocked. Clicks come
 * from timers, either through the polling user, which must be told its button before a page is
 * opened, or through a script in the last test.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>

#include "support/E2eSupport.h"
#include "ui/dialogs/FrmMessages.h"
#include "ui/skin/HelpOpener.h"
#include "ui/skin/PageOpener.h"
#include "ui/skin/PictureButton.h"

namespace gobbleroo::test {
namespace {

// Refuses every page, so the help opener the dialog needs has nowhere to go.
class NoPages : public PageOpener {
 public:
  bool CanOpen() override { return false; }
  bool Open(const QUrl&) override { return false; }
};

// The real dialog, answered as a user would: when a question shows, the button is clicked.
class DialogUser {
 public:
  explicit DialogUser(FrmMessages& dialog) : dialog_(dialog) {
    // A timer, not a wait: the question runs its own event loop, and only timers get in there.
    QObject::connect(&poll_, &QTimer::timeout, [this] { Look(); });
    poll_.start(20);
  }
  // Clicks cmd<position> for every question from now on, each after holding it open for holdMs.
  void WillClick(int position, int holdMs = 0) {
    position_ = position;
    holdMs_ = holdMs;
  }
  QStringList questions;
  // The highest number of pending questions seen at any look, which tells joined requests from
  // queued ones.
  int mostPending = 0;

 private:
  void Look() {
    // Position 0 is the default and means hands off: a test that clicks by itself leaves it so,
    // and this timer does not interfere.
    if (!dialog_.isVisible() || position_ == 0) return;
    mostPending = std::max(mostPending, dialog_.Pending());
    // The clock is invalid between questions, so it starts at the first look that finds the dialog
    // open. With holdMs 1500 the click comes at the first look at least 1500 ms later; with 0 it
    // comes in the same look.
    if (!held_.isValid()) held_.start();
    if (held_.elapsed() < holdMs_) return;
    // The text is read and the clock reset before the click, because the click runs its handlers
    // at once and may bring up the next question.
    questions.append(dialog_.findChild<QLabel*>(QStringLiteral("lblMessage"))->text());
    held_.invalidate();
    dialog_.findChild<PictureButton*>(QStringLiteral("cmd%1").arg(position_))->click();
  }

  FrmMessages& dialog_;
  QTimer poll_;
  QElapsedTimer held_;
  int position_ = 0;
  int holdMs_ = 0;
};

class MessageDialogEndToEndTest : public ::testing::Test {
 protected:
  MessageDialogEndToEndTest()
      : help_({}, pages_, f.reporter, [](const QString&, const QString&) {}),
        dialog_(f.reporter, help_, true),
        user_(dialog_) {
    f.askWith = &dialog_;
  }
  // The order matters: help_ and dialog_ take the reporter of f, and user_ takes dialog_.
  // Destroyed in reverse, user_ stops polling before the dialog is gone.
  ProgramFixture f;
  NoPages pages_;
  HelpOpener help_;
  FrmMessages dialog_;
  DialogUser user_;
};

TEST_F(MessageDialogEndToEndTest, AllowDisplayMovesTheAddressToTheAllowedList) {
  f.Page("/", "<title>Notify</title>");
  f.WriteList("notifyurls.lst", {f.Url("notify.localhost")});
  f.Start();
  user_.WillClick(1);
  f.Open(f.Url("notify.localhost", "/"));
  ASSERT_TRUE(f.WaitForRequest(f.Url("notify.localhost", "/")));
  ASSERT_EQ(user_.questions.size(), 1) << user_.questions.join(QStringLiteral(" | ")).toStdString();
  EXPECT_TRUE(user_.questions[0].contains(QString::fromStdString(f.Key("notify.localhost"))));
  EXPECT_NE(f.ReadList("allowedurls.lst").find(f.Key("notify.localhost")), std::string::npos);
  EXPECT_EQ(f.ReadList("notifyurls.lst").find(f.Key("notify.localhost")), std::string::npos);
  EXPECT_TRUE(f.reporter.reports.empty());
}

TEST_F(MessageDialogEndToEndTest, ManyBannersOfOneHostAskOnceAndAreAllRefused) {
  QByteArray frames = "<title>Site</title>";
  for (int i = 0; i < 4; ++i) {
    // Each banner has its own path, so the browser has four separate requests to make.
    frames += "<iframe src=\"" +
              f.Url("ads.localhost", QStringLiteral("/banner%1").arg(i)).toUtf8() + "\"></iframe>";
  }
  f.Page("/", frames, QStringLiteral("site.localhost"));
  f.Page("/tail", "<p>tail</p>");
  f.WriteList("notifyurls.lst", {f.Url("ads.localhost")});
  f.Start();
  // Held open long enough for every banner's request to arrive while the question waits.
  user_.WillClick(3, 1500);
  f.Open(f.Url("site.localhost"));
  ASSERT_TRUE(WaitUntil([&] { return !user_.questions.isEmpty(); }));
  Settle(500);
  // Four requests for one host share a single question, and its one answer refuses them all.
  EXPECT_EQ(user_.questions.size(), 1);
  EXPECT_EQ(user_.mostPending, 1);
  EXPECT_EQ(f.server.CountFrom("ads.localhost"), 0) << f.server.Requests().join(' ').toStdString();
  const std::string blocked = f.ReadList("blockedurls.lst");
  EXPECT_EQ(blocked, f.Key("ads.localhost") + "\r\n") << "filed once, on one list";
  EXPECT_EQ(f.ReadList("notifyurls.lst"), "");
  EXPECT_EQ(f.ReadList("allowedurls.lst"), "");
}

TEST_F(MessageDialogEndToEndTest, TheFirstAnswerLoadsItsPageAndIsFiledWhileTheSecondQuestionWaits) {
  f.Page("/", "<title>Notify</title>");
  f.WriteList("notifyurls.lst", {f.Url("first.localhost"), f.Url("second.localhost")});
  f.Start();
  const QString first = f.Url("first.localhost");
  const QString second = f.Url("second.localhost");
  const std::string firstKey = f.Key("first.localhost");
  // Both halves are needed: the page was fetched, and its key is already in the allowed file.
  const auto firstDone = [&] {
    return f.server.WasAsked(first) &&
           f.ReadList("allowedurls.lst").find(firstKey) != std::string::npos;
  };
  // Played from a timer: should a question wait in an event loop of its own, a plain wait here
  // would wait inside it, unable to answer.
  enum class Step { kFirstQuestion, kSecondQuestion, kFirstAnswered, kDone } step{};
  bool loadedUnanswered = false;
  bool firstDoneWhileSecondWaits = false;
  QElapsedTimer sinceAnswer;
  QTimer script;
  QObject::connect(&script, &QTimer::timeout, [&] {
    PictureButton* allow = dialog_.findChild<PictureButton*>(QStringLiteral("cmd1"));
    switch (step) {
      case Step::kFirstQuestion:
        // The second page is opened only once the first question is pending, which fixes the order
        // in which they are answered.
        if (dialog_.Pending() != 1) return;
        f.Open(second);
        step = Step::kSecondQuestion;
        return;
      case Step::kSecondQuestion:
        if (dialog_.Pending() != 2) return;
        // Sampled before the click, since afterwards the first page is meant to load.
        loadedUnanswered = f.server.WasAsked(first) || f.server.WasAsked(second);
        allow->click();
        sinceAnswer.start();
        step = Step::kFirstAnswered;
        return;
      case Step::kFirstAnswered:
        // After five seconds the script goes on even if the first answer had no effect, so a
        // failure shows in the flag below instead of as a timeout.
        if (!firstDone() && sinceAnswer.elapsed() < 5000) return;
        // One question still pending and the second page not yet fetched prove that the first
        // answer took effect on its own.
        firstDoneWhileSecondWaits =
            firstDone() && dialog_.Pending() == 1 && !f.server.WasAsked(second);
        allow->click();
        step = Step::kDone;
        return;
      case Step::kDone:
        return;
    }
  });
  script.start(20);
  f.Open(first);
  ASSERT_TRUE(WaitUntil([&] { return step == Step::kDone; }, 40000));
  EXPECT_FALSE(loadedUnanswered) << "a page on the notify list waits for its answer";
  EXPECT_TRUE(firstDoneWhileSecondWaits)
      << "the first answer loaded its page and was filed before the second was answered";
  EXPECT_TRUE(f.WaitForRequest(second));
  EXPECT_NE(f.ReadList("allowedurls.lst").find(f.Key("second.localhost")), std::string::npos);
  EXPECT_EQ(f.ReadList("notifyurls.lst"), "");
  EXPECT_TRUE(f.reporter.reports.empty());
}

}  // namespace
}  // namespace gobbleroo::test
