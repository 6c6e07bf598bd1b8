/*
 * Drives a message dialog with simulated clicks, keys and timers, and checks the buttons it shows,
 * the answers it gives and the order in which waiting questions are served. Questions come in two
 * forms: Ask blocks in an event loop and returns the clicked position, while AskLater returns at
 * once and hands the position to a callback. Since Ask blocks, a test must queue its clicks on
 * zero-delay timers before calling it. The Display functions only set up the window, so the tests
 * that use them call show themselves. One dialog serves most of the tests, so its last answer
 * carries over from one to the next.
 */
#include <QLabel>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "GuiSupport.h"
#include "support/TestSupport.h"
#include "ui/dialogs/FrmMessages.h"
#include "ui/skin/PictureButton.h"

namespace gobbleroo::test {

using Display = MessageDialog::Display;

class MessageDialogTest : public QObject {
  Q_OBJECT

 public:
  // The final true tells the dialog that somebody is there to answer;
  // withNobodyToAnswerNothingIsShown passes false and gets exceptions instead of questions.
  MessageDialogTest()
      : help_({QDir::currentPath()}, opener_, reporter_, warnings_.Recorder()),
        dialog_(reporter_, help_, true) {}

 private:
  // Positions run from 1 to 3, so Button(2) looks up the child named "cmd2". The object names are
  // therefore part of what these tests rely on.
  PictureButton* Button(int position) {
    return dialog_.findChild<PictureButton*>(QStringLiteral("cmd%1").arg(position));
  }
  QString Message() { return dialog_.findChild<QLabel*>(QStringLiteral("lblMessage"))->text(); }
  // Runs action as soon as the event loop of an open question runs.
  static void WhileOpen(std::function<void()> action) { QTimer::singleShot(0, action); }
  // Call this before Ask, because Ask does not return until something has answered. The position
  // is captured by value since this function has long returned when the timer fires.
  void ClickWhenShown(int position) {
    WhileOpen([this, position] { QTest::mouseClick(Button(position), Qt::LeftButton); });
  }

  // Declaration order matters: members are built from top to bottom, help_ is given opener_,
  // reporter_ and the recorder of warnings_, and dialog_ is given reporter_ and help_. Destruction
  // runs the other way, so the dialog goes first.
  RecordingOpener opener_;
  Warnings warnings_;
  RecordingReporter reporter_;
  HelpOpener help_;
  FrmMessages dialog_;

 private slots:
  // The lists are indexed by position minus 1, and a released face of 0 marks a button that must
  // be hidden. In the "close" row {9, 0, 11} means cmd1 shows face 9, cmd2 is hidden and cmd3
  // shows face 11.
  void modesShowTheirButtonsAndFaces_data() {
    // A 1-based index into the display array of the test below, so a new mode needs a row here and
    // an entry there in the same place.
    QTest::addColumn<int>("mode");
    // Per button: released face, pressed face, caption ("" = hidden).
    QTest::addColumn<QList<int>>("released");
    QTest::addColumn<QList<int>>("pressed");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QString>("text");
    QTest::newRow("notify")
        << 1 << QList<int>{5, 1, 3} << QList<int>{6, 2, 3}
        << QStringList{"Allow Display", "Ok", "Block URL"}
        << QStringLiteral(
               "Hello!  I have detected that you are trying to access a URL currently on your "
               "notification list, http://ads.example.com/\r\n\r\nHow do you want me to treat "
               "this URL?  I can allow you to access it from now on without this notice (Click "
               "Allow URL), I can allow you to view it this one time (Click OK), or I can block "
               "it completely (Click Block URL).  How do you want me to proceed?");
    // The text holds a line break to check that it reaches the label unchanged.
    QTest::newRow("error") << 2 << QList<int>{0, 1, 0} << QList<int>{0, 2, 0}
                           << QStringList{"", "Ok", ""}
                           << QStringLiteral("Something went wrong.\r\nsecond line");
    QTest::newRow("learn")
        << 3 << QList<int>{5, 3, 7} << QList<int>{6, 4, 8}
        << QStringList{"Allow Display", "Block URL", "Notify On URL"}
        << QStringLiteral(
               "Hello!  I have detected that you are trying to access a URL which might be "
               "displaying advertisements:  http://banners.example.net/\r\n\r\n  How do you "
               "want me to treat this URL?  I can allow you to access it from now on without this "
               "notice (Click Allow URL), I can allow you to view it this one time (Click Notify "
               "URL) and warn you each time you go to access it, or I can block it completely "
               "(Click Block URL).  How do you want me to proceed?");
    QTest::newRow("close") << 4 << QList<int>{9, 0, 11} << QList<int>{10, 0, 12}
                           << QStringList{"Exit Program", "", "Close To Tray"}
                           << QStringLiteral(
                                  "Do you want me to stop gobbling, or keep watching "
                                  "from the tray?");
    QTest::newRow("ok") << 5 << QList<int>{0, 1, 0} << QList<int>{0, 2, 0}
                        << QStringList{"", "Ok", ""}
                        << QStringLiteral("A new version of Gobbleroo is available.");
  }
  void modesShowTheirButtonsAndFaces() {
    QFETCH(int, mode);
    QFETCH(QList<int>, released);
    QFETCH(QList<int>, pressed);
    QFETCH(QStringList, captions);
    QFETCH(QString, text);
    // The order must match the mode numbers of the data rows: mode 4 picks display[3], which is
    // DisplayClose.
    const std::function<void(const QString&)> display[] = {
        [&](const QString& m) { dialog_.DisplayNotify(m); },
        [&](const QString& m) { dialog_.DisplayError(m); },
        [&](const QString& m) { dialog_.DisplayLearn(m); },
        [&](const QString& m) { dialog_.DisplayClose(m); },
        [&](const QString& m) { dialog_.DisplayOk(m); }};
    // Start from the mode with every button shown, so hiding is seen.
    dialog_.DisplayLearn(QStringLiteral("before"));
    // Preparing another message must leave the last answer alone. The value is read here instead
    // of assumed to be 0 because earlier rows have already clicked buttons on this same dialog.
    const std::int16_t before = dialog_.intMessageResponse;
    display[mode - 1](text);
    QCOMPARE(dialog_.intMessageResponse, before);
    QCOMPARE(Message(), text);
    // A child widget counts as visible only while its window is shown, so the checks of isVisible
    // below need this.
    dialog_.show();
    for (int position = 1; position <= 3; ++position) {
      PictureButton* button = Button(position);
      const int i = position - 1;
      QCOMPARE(button->isVisible(), released[i] != 0);
      if (released[i] == 0) continue;
      QCOMPARE(button->FaceIndex(), released[i]);
      QCOMPARE(button->accessibleName(), captions[i]);
      QTest::mousePress(button, Qt::LeftButton);
      QCOMPARE(button->FaceIndex(), pressed[i]);
      QTest::mouseRelease(button, Qt::LeftButton);
      QCOMPARE(button->FaceIndex(), released[i]);
      // Press and release make a click, which answers and hides.
      dialog_.show();
    }
    // The row's tag keeps the pictures apart, for example frmMessages-notify and
    // frmMessages-error.
    Screenshot(dialog_, QStringLiteral("frmMessages-%1").arg(QTest::currentDataTag()));
    dialog_.hide();
    QVERIFY(reporter_.reports.empty());
  }

  void aClickAnswersWithItsPositionAndHides() {
    // Uses a fresh dialog, because the shared one may still hold an answer from an earlier test.
    QCOMPARE(FrmMessages(reporter_, help_, true).intMessageResponse, std::int16_t(0));
    dialog_.DisplayNotify(QStringLiteral("first"));
    dialog_.show();
    QTest::mouseClick(Button(1), Qt::LeftButton);
    QCOMPARE(dialog_.intMessageResponse, std::int16_t(1));
    QVERIFY(!dialog_.isVisible());
    dialog_.DisplayOk(QStringLiteral("then"));
    QCOMPARE(dialog_.intMessageResponse, std::int16_t(1));
    dialog_.show();
    QTest::mouseClick(Button(1), Qt::LeftButton);  // hidden: no answer
    QCOMPARE(dialog_.intMessageResponse, std::int16_t(1));
    QTest::mouseClick(Button(2), Qt::LeftButton);
    QCOMPARE(dialog_.intMessageResponse, std::int16_t(2));
  }

  // The answer is the button's position, not its meaning. "Block URL" sits third in the notify
  // mode and second in the learn mode, so the same caption comes back as 3 from the first question
  // and as 2 from the second.
  void askReturnsThePositionWhateverTheCaption() {
    ClickWhenShown(3);
    QCOMPARE(dialog_.Ask(Display::kNotify, "block me?", "http://a.example/"), 3);
    ClickWhenShown(2);
    QCOMPARE(dialog_.Ask(Display::kLearn, "block me too?", "http://b.example/"), 2);
    QCOMPARE(dialog_.Pending(), 0);
  }

  void noKeyAnswersAQuestion() {
    // Keys a user meant for another window, sent to the dialog and straight to each button.
    const Qt::Key keys[] = {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape,
                            Qt::Key_Tab,   Qt::Key_A,      Qt::Key_Select};
    int answer = -1;
    // Capturing locals by reference is fine here, since Ask keeps this function on the stack until
    // the question has been answered.
    WhileOpen([&] {
      for (int position = 1; position <= 3; ++position) {
        for (Qt::Key key : keys) {
          QTest::keyClick(Button(position), key);
          QTest::keyClick(&dialog_, key);
        }
      }
      // The results are stored first and verified only after the click below. A failing QVERIFY
      // returns from the lambda at once, which would leave the question open and Ask waiting for
      // ever.
      const bool waiting = dialog_.isVisible() && dialog_.Pending() == 1;
      // Alt+F4 asks the window to close: the question stays.
      const bool closed = dialog_.close();
      // close returns false when the window refuses the close event; the question must also still
      // be counted as pending afterwards.
      const bool stillWaiting = dialog_.isVisible() && dialog_.Pending() == 1;
      if (dialog_.Pending() == 1) QTest::mouseClick(Button(1), Qt::LeftButton);
      QVERIFY(waiting);
      QVERIFY(!closed);
      QVERIFY(stillWaiting);
    });
    answer = dialog_.Ask(Display::kNotify, "typed at?", "http://typed.example/");
    QCOMPARE(answer, 1);
    // Nothing to put the keyboard on, and the window comes up without taking it.
    for (int position = 1; position <= 3; ++position) {
      // Without a focus policy a button cannot be reached by Tab or by a click, so Space has no
      // focused button to press.
      QCOMPARE(Button(position)->focusPolicy(), Qt::NoFocus);
    }
    QVERIFY(dialog_.testAttribute(Qt::WA_ShowWithoutActivating));
  }

  void anyMouseButtonShowsThePressedFaceAndOnlyTheLeftOneAnswers() {
    dialog_.DisplayLearn(QStringLiteral("pressed?"));
    dialog_.show();
    const std::int16_t before = dialog_.intMessageResponse;
    for (Qt::MouseButton mouse : {Qt::RightButton, Qt::MiddleButton}) {
      QTest::mousePress(Button(3), mouse);
      // Faces 8 and 7 are the pressed and released faces of the third button in the learn mode, as
      // in the "learn" row above.
      QCOMPARE(Button(3)->FaceIndex(), 8);
      QTest::mouseRelease(Button(3), mouse);
      QCOMPARE(Button(3)->FaceIndex(), 7);
      QVERIFY(dialog_.isVisible());
      QCOMPARE(dialog_.intMessageResponse, before);
    }
    dialog_.hide();
    QVERIFY(reporter_.reports.empty());
  }

  // The calls are stacked: the loop of the first Ask runs the outer lambda, which calls the second
  // Ask, whose own loop runs the clicks. The click on 2 answers the first question, but its Ask
  // can return only after the second one has, so both answers must be kept apart until then.
  void aSecondQuestionWaitsForTheFirstAndEachGetsItsOwnAnswer() {
    int second = -1;
    QString shownWhileSecondWaits;
    WhileOpen([&] {
      // A browser event arrives while the first question is open.
      WhileOpen([&] {
        // Taken while both questions are pending, to show that the newcomer did not replace the
        // text on screen.
        shownWhileSecondWaits = Message();
        QCOMPARE(dialog_.Pending(), 2);
        QTest::mouseClick(Button(2), Qt::LeftButton);  // "Ok" to the first question
        // Queued for a later turn of the loop, when the first question has been answered and the
        // second has taken over the window.
        WhileOpen([&] {
          QCOMPARE(Message(), QStringLiteral("second"));
          QTest::mouseClick(Button(3), Qt::LeftButton);  // "Notify On URL" to the second
        });
      });
      second = dialog_.Ask(Display::kLearn, "second", "http://second.example/");
    });
    const int first = dialog_.Ask(Display::kNotify, "first", "http://first.example/");
    QCOMPARE(shownWhileSecondWaits, QStringLiteral("first"));
    QCOMPARE(first, 2);
    QCOMPARE(second, 3);
    QCOMPARE(dialog_.Pending(), 0);
    QVERIFY(!dialog_.isVisible());
  }

  void askLaterCallsEachAskerBackAsItsQuestionIsAnswered() {
    QStringList calls;
    // The returned callback copies the asker pointer, as record's parameter is gone by the time it
    // runs. The string literals passed in live as long as the program.
    const auto record = [&calls](const char* asker) {
      return
          [&calls, asker](int answer) { calls << QStringLiteral("%1 %2").arg(asker).arg(answer); };
    };
    // Should asking wait in a loop of its own, this answers everything so the test ends.
    bool loopRanWhileAsking = false;
    // This timer can fire only if an event loop runs between start and stop. It staying silent
    // proves that the three AskLater calls returned without waiting.
    QTimer nested;
    nested.setSingleShot(true);
    QObject::connect(&nested, &QTimer::timeout, [&] {
      loopRanWhileAsking = true;
      while (dialog_.isVisible()) QTest::mouseClick(Button(2), Qt::LeftButton);
    });
    nested.start(0);
    dialog_.AskLater(Display::kNotify, "first", "http://first.example/", record("first"));
    dialog_.AskLater(Display::kLearn, "second", "http://second.example/", record("second"));
    dialog_.AskLater(Display::kNotify, "first again", "http://first.example/", record("again"));
    nested.stop();
    QVERIFY(!loopRanWhileAsking);
    QCOMPARE(dialog_.Pending(), 2);
    QCOMPARE(Message(), QStringLiteral("first"));

    // The callbacks run within the click itself, so the list can be compared straight afterwards
    // with no event loop in between.
    QTest::mouseClick(Button(1), Qt::LeftButton);
    // Both askers of the first question have their answer before the second is answered.
    QCOMPARE(calls, (QStringList{"first 1", "again 1"}));
    // The next question takes its place without the window leaving the screen or its place.
    QVERIFY(dialog_.isVisible());
    QVERIFY(dialog_.windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(Message(), QStringLiteral("second"));
    QCOMPARE(dialog_.Pending(), 1);

    QTest::mouseClick(Button(3), Qt::LeftButton);
    QCOMPARE(calls, (QStringList{"first 1", "again 1", "second 3"}));
    QVERIFY(!dialog_.isVisible());
    QCOMPARE(dialog_.Pending(), 0);
    QVERIFY(reporter_.reports.empty());
  }

  void anAskerCalledBackMayAskTheNextQuestion() {
    // A learn question follows the answer to the questionable one, while another waits.
    QStringList calls;
    // The callback asks about the very subject just answered. It must get a new question instead
    // of the old answer 1, and that question goes behind "other": the clicks 1, 2 and 3 answer
    // "adult?", "other" and "ads?" in turn.
    dialog_.AskLater(Display::kLearn, "adult?", "http://k.example/", [&](int answer) {
      calls << QStringLiteral("adult %1").arg(answer);
      dialog_.AskLater(Display::kLearn, "ads?", "http://k.example/",
                       [&](int next) { calls << QStringLiteral("ads %1").arg(next); });
    });
    dialog_.AskLater(Display::kNotify, "other", "http://other.example/",
                     [&](int answer) { calls << QStringLiteral("other %1").arg(answer); });
    QTest::mouseClick(Button(1), Qt::LeftButton);
    QCOMPARE(Message(), QStringLiteral("other"));
    QTest::mouseClick(Button(2), Qt::LeftButton);
    QCOMPARE(Message(), QStringLiteral("ads?"));
    QVERIFY(dialog_.isVisible());
    QTest::mouseClick(Button(3), Qt::LeftButton);
    QCOMPARE(calls, (QStringList{"adult 1", "other 2", "ads 3"}));
    QVERIFY(!dialog_.isVisible());
  }

  // Questions are matched by the address, not by the text: "again" joins "once", the count stays
  // at 1, and the single click on 3 answers both callers.
  void theSameSubjectIsAskedOnceAndBothGetThatAnswer() {
    int second = -1;
    WhileOpen([&] {
      WhileOpen([&] {
        QCOMPARE(dialog_.Pending(), 1);
        QTest::mouseClick(Button(3), Qt::LeftButton);
      });
      second = dialog_.Ask(Display::kNotify, "again", "http://ads.example/");
    });
    QCOMPARE(dialog_.Ask(Display::kNotify, "once", "http://ads.example/"), 3);
    QCOMPARE(second, 3);
    // The label keeps the text of the first request, even after the window is hidden.
    QCOMPARE(Message(), QStringLiteral("once"));
  }

  // An answer stays available for its subject until the Ask that raised the question has returned.
  // The nested Ask therefore gets 1 straight away, while the later one, made after that return,
  // opens a new question and gets 3.
  void anAnswerNotYetFiledIsGivenToTheSameSubjectWithoutAsking() {
    int again = -1;
    WhileOpen([&] {
      QTest::mouseClick(Button(1), Qt::LeftButton);
      // Should a second question show after all, answer it so the test ends.
      WhileOpen([&] {
        // The text is checked because this timer may still be queued when the "later" question
        // opens, and it must not answer that one.
        if (Message() == QStringLiteral("again")) QTest::mouseClick(Button(2), Qt::LeftButton);
      });
      // The first asker has its answer but has not returned to file it yet.
      again = dialog_.Ask(Display::kNotify, "again", "http://same.example/");
      QVERIFY(!dialog_.isVisible());
    });
    QCOMPARE(dialog_.Ask(Display::kNotify, "first", "http://same.example/"), 1);
    QCOMPARE(again, 1);
    // Once filed, a new question about it may be asked again.
    ClickWhenShown(3);
    QCOMPARE(dialog_.Ask(Display::kNotify, "later", "http://same.example/"), 3);
  }

  // Both ways of asking must throw when nobody can answer, and AskLater must not call back as
  // well, or the asker would take some number for a decision. No click is queued because neither
  // call may wait.
  void withNobodyToAnswerNothingIsShown() {
    FrmMessages headless(reporter_, help_, false);
    QVERIFY(!headless.CanAsk());
    bool threw = false;
    try {
      headless.Ask(Display::kNotify, "anyone?", "http://x.example/");
    } catch (...) {
      threw = true;
    }
    QVERIFY(threw);
    bool laterThrew = false;
    bool calledBack = false;
    try {
      headless.AskLater(Display::kNotify, "anyone?", "http://x.example/",
                        [&](int) { calledBack = true; });
    } catch (...) {
      laterThrew = true;
    }
    QVERIFY(laterThrew);
    QVERIFY(!calledBack);
    QVERIFY(!headless.isVisible());
  }

  // QTEST_MAIN runs the tests without an application-wide event loop, so exit ends just the loop
  // inside Ask. Ask must then throw instead of returning a position, and drop the question so that
  // the shared dialog is left with nothing pending.
  void aQuestionEndedWithoutAnAnswerDecidesNothing() {
    // The program ends while a question is open: the asker must not read an answer into it.
    WhileOpen([] { QCoreApplication::exit(0); });
    bool threw = false;
    try {
      dialog_.Ask(Display::kNotify, "closing", "http://gone.example/");
    } catch (...) {
      threw = true;
    }
    QVERIFY(threw);
    QCOMPARE(dialog_.Pending(), 0);
    QVERIFY(!dialog_.isVisible());
  }

  void f1OpensTheHelpIndexAndOtherKeysDoNothing() {
    // A folder of its own: the one it runs in may hold the real help pages.
    TempDir root;
    QDir().mkpath(QString::fromStdString(root / "help"));
    // An empty page is enough, but it must exist on disk: canonicalFilePath returns an empty
    // string for a missing file.
    QFile page(QString::fromStdString(root / "help/index.html"));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.close();
    HelpOpener help({QString::fromStdString(root / "help")}, opener_, reporter_,
                    warnings_.Recorder());
    FrmMessages dialog(reporter_, help, true);
    dialog.DisplayNotify(QStringLiteral("?"));
    dialog.show();
    // The recorder is shared with the help opener of the fixture, so it is emptied before
    // counting.
    opener_.opened.clear();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QTest::keyClick(&dialog, Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    QVERIFY(opener_.opened.isEmpty());
    // Shift is held to show that a modifier does not keep F1 from opening the help.
    QTest::keyClick(&dialog, Qt::Key_F1, Qt::ShiftModifier);
    QCOMPARE(opener_.opened.size(), 1);
    // The canonical path is compared because the temporary folder may be reached through a
    // symbolic link.
    QCOMPARE(opener_.opened[0].toLocalFile(), QFileInfo(page).canonicalFilePath());
    dialog.hide();
  }

  void theWindowIsLaidOutAsDrawn() {
    QCOMPARE(dialog_.size(), QSize(562, 198));
    QVERIFY(dialog_.windowFlags() & Qt::FramelessWindowHint);
    // Each rectangle is x, y, width and height within the parent: cmd2 starts at 310 and is 111
    // wide, so it ends before cmd3 at 446. The header bar is 700 wide in a window of 562; geometry
    // reports the full size, not the visible part.
    const struct {
      const char* name;
      QRect geometry;
    } controls[] = {{"lblMessage", {176, 32, 383, 133}}, {"cmd1", {176, 170, 111, 23}},
                    {"cmd2", {310, 170, 111, 23}},       {"cmd3", {446, 170, 111, 23}},
                    {"Picture2", {0, 27, 171, 171}},     {"pictHeaderBar", {0, 0, 700, 28}}};
    for (const auto& control : controls) {
      QWidget* widget = dialog_.findChild<QWidget*>(QLatin1String(control.name));
      QVERIFY2(widget != nullptr, control.name);
      QCOMPARE(widget->geometry(), control.geometry);
    }
    QCOMPARE(Button(1)->toolTip(), QStringLiteral("Click here to close this message"));
    QCOMPARE(dialog_.findChild<QWidget*>(QStringLiteral("Picture2"))->toolTip(),
             QStringLiteral("Oooo that tickles!"));
  }

  void everyActivationMakesItTopmost() {
    dialog_.DisplayOk(QStringLiteral("on top"));
    dialog_.show();
    dialog_.activateWindow();
    // The window system reports activation some time after the request, so this keeps processing
    // events until it arrives or the wait times out.
    QTRY_VERIFY(dialog_.isActiveWindow());
    QVERIFY(dialog_.windowFlags() & Qt::WindowStaysOnTopHint);
    // Changing flags with setWindowFlags hides a widget in Qt, so being topmost is not enough: the
    // window must also still be on screen.
    QVERIFY(dialog_.isVisible());
    dialog_.hide();
  }
};

}  // namespace gobbleroo::test

// Creates the application object and runs the private slots in the order they are declared, on one
// instance of the class. The moc file is included below because the Q_OBJECT class is defined in
// this source file and not in a header.
QTEST_MAIN(gobbleroo::test::MessageDialogTest)
#include "MessageDialogTest.moc"
