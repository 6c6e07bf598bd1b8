/*
 * Drives the start-up windows (message notice, release notes, tips and tutorial) with simulated
 * clicks and keys, and compares their text, geometry, pages and stored settings with fixed values.
 * A test builds its own windows over an in-memory settings store, while scripted random numbers
 * and a loopback web server replace the outside world. The temporary help folder, the help opener
 * and the report recorder belong to the test object and are shared between tests, so init()
 * empties the recordings first. The longest test runs a whole StartUpSequence, with a timer
 * playing the user while the sequence is still under way.
 */
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <QtTest>
#include <deque>

#include "GuiSupport.h"
#include "core/StartUpSequence.h"
#include "core/online/VersionCheck.h"
#include "platform/QtHttpFetcher.h"
#include "support/LoopbackServer.h"
#include "support/TestSupport.h"
#include "ui/dialogs/FrmMessages.h"
#include "ui/dialogs/FrmNewRelease.h"
#include "ui/dialogs/FrmToolTips.h"
#include "ui/dialogs/FrmTutorial.h"
#include "ui/dialogs/TutorialPictures.h"
#include "ui/skin/PictureButton.h"

namespace gobbleroo::test {

namespace {

// Searches the window's descendants by object name and type. A name that matches no PictureButton
// gives null, so the names used here must stay in step with the object names the windows set.
PictureButton* Button(QWidget& window, const char* name) {
  return window.findChild<PictureButton*>(QLatin1String(name));
}

// toPlainText() separates lines with "\n" whatever line ends were put in, which matters when the
// result is compared with text read from a file.
QString Text(QWidget& window, const char* name) {
  return window.findChild<QPlainTextEdit*>(QLatin1String(name))->toPlainText();
}

// The path is appended as it stands, so it must begin with a slash. An unreadable file gives an
// empty array, and the caller has to check for that.
QByteArray SiteFile(const char* path) {
  QFile file(QStringLiteral(GOBBLEROO_SOURCE_DIR "/server/www") + QLatin1String(path));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Checks a picture button's place, caption and faces, pressing and then clicking it.
void ClickShowingFaces(PictureButton* button, QPoint at, int released, int pressed,
                       const char* caption) {
  // A failing QCOMPARE leaves only this helper. The test that called it is marked as failed but
  // carries on with its next statement.
  QCOMPARE(button->pos(), at);
  QCOMPARE(button->accessibleName(), QLatin1String(caption));
  QCOMPARE(button->FaceIndex(), released);
  QTest::mousePress(button, Qt::LeftButton);
  QCOMPARE(button->FaceIndex(), pressed);
  QTest::mouseRelease(button, Qt::LeftButton);
  // The face is read after the click has been handled, so the button must outlive its own click: a
  // Cancel button may hide its window but must not destroy it.
  QCOMPARE(button->FaceIndex(), released);
}

// Gives the values it was given, in order, and counts the reseeds.
class ScriptedRandom : public RandomSource {
 public:
  explicit ScriptedRandom(std::deque<float> values = {}) : values_(std::move(values)) {}
  float Next() override {
    ++draws;
    // An exhausted script goes on giving 0, the lowest value allowed, so tests that don't care
    // about the tip can pass no values at all.
    const float r = values_.empty() ? 0 : values_.front();
    if (!values_.empty()) values_.pop_front();
    return r;
  }
  void Reseed() override { ++reseeds; }
  int draws = 0;
  int reseeds = 0;

 private:
  std::deque<float> values_;
};

}  // namespace

// QtTest runs the private slots as tests. HelpFolders() and IndexPage() stay outside that section
// so that they are not run as tests themselves.
class StartupWindowsTest : public QObject {
  Q_OBJECT

 public:
  StartupWindowsTest() : help_(HelpFolders(), opener_, reporter_, warnings_.Recorder()) {}

 private:
  // Runs in the constructor's initialiser list while help_ is being built, so it may use only
  // members declared before help_. It also writes the index page that the F1 test expects to be
  // opened.
  QStringList HelpFolders() {
    QDir().mkpath(QString::fromStdString(root_ / "help"));
    WriteFile(root_ / "help/index.html", "<html></html>");
    return HelpOpener::HelpFolders(QString::fromStdString(root_.Path()));
  }
  // The canonical path has symbolic links resolved, so the comparison also holds where the
  // temporary folder is reached through a link. It is empty if the page doesn't exist.
  QString IndexPage() const {
    return QFileInfo(QString::fromStdString(root_ / "help/index.html")).canonicalFilePath();
  }

  // The order of these fields matters. Members are built from top to bottom, and help_ takes the
  // folder and the recorders in its constructor, so it has to come last; it is also destroyed
  // first.
  TempDir root_;
  RecordingOpener opener_;
  Warnings warnings_;
  RecordingReporter reporter_;
  HelpOpener help_;

 private slots:
  // QtTest calls this before each test. Without it, checks such as "two pages opened" or "no
  // reports" would depend on which tests ran earlier.
  void init() {
    opener_.opened.clear();
    reporter_.reports.clear();
  }

  void aNewVersionIsToldAndItsNotesShownAsPlainText() {
    const QByteArray notes = SiteFile("/products/gobbleroo/whatsnew.html");
    QVERIFY(!notes.isEmpty());
    LoopbackServer server([&](const QString&, const QString& path) {
      if (path == QLatin1String(VersionCheck::kVersionPath)) {
        // This has to count as new against the program's own version, or no notice appears and the
        // timer below never gets to click Ok.
        return LoopbackServer::Response{200, "1.2.0", {}};
      }
      if (path == QLatin1String(VersionCheck::kReleaseNotesPath)) {
        // The extra line has a Windows line end and a tag. Were the notes taken as HTML, the tag
        // would vanish from the text; it has to come through letter for letter.
        return LoopbackServer::Response{200, notes + "\r\n<b>not bold</b>", {}};
      }
      if (path == QLatin1String(VersionCheck::kLearnPath)) {
        return LoopbackServer::Response{200, "learnlist\r\nadserv", {}};
      }
      return LoopbackServer::Response{404, "missing", {}};
    });
    QtHttpFetcher fetcher(5000);
    FrmMessages dialog(reporter_, help_, true);
    FrmNewRelease release(reporter_);
    QCOMPARE(release.size(), QSize(509, 346));
    QCOMPARE(Text(release, "txtNewVersion"), QStringLiteral("The latest version news."));
    const std::string base = "http://127.0.0.1:" + std::to_string(server.Port());
    TempDir lists;
    VersionCheck check(fetcher, dialog, release, base, lists.Path());

    // The notice holds nothing up: the start-up goes on to the lists and protection, and to the
    // main window, while the notice waits for the user. The notes come after its Ok.
    std::vector<std::string> steps;
    StartUpSequence::Steps sequence;
    // The inner lambda copies the name pointer, because the parameter is gone by the time the step
    // runs. The literals it points to last for the whole program, and steps is held by reference
    // so that all the hooks fill one list.
    const auto step = [&](const char* name) { return [&steps, name] { steps.push_back(name); }; };
    // The values returned by these hooks choose the path: 1.0 lets the online check run, 0 for the
    // tray leads to "show" instead of "hide", 1 brings the tips, and 0.0 means the tutorial is
    // still to be shown. Hooks that don't use step() leave no trace in the list.
    sequence.autoUpdate = [] { return 1.0; };
    sequence.announceCheck = step("announce");
    sequence.onlineChecks = [&] { check.Run(); };
    sequence.loadKeywordLists = step("keywords");
    sequence.loadMainWindow = step("main window");
    sequence.loadLists = step("lists");
    sequence.minimizeToTrayOnStartup = [] { return 0; };
    sequence.hideMainWindow = step("hide");
    sequence.showMainWindow = step("show");
    sequence.showTips = [] { return 1; };
    sequence.showTipsWindow = step("tips");
    sequence.bringTipsToFront = [] {};
    sequence.tutorial = [] { return 0.0; };
    sequence.showTutorial = step("tutorial");
    sequence.bringNewReleaseToFront = [] {};
    sequence.closeSplash = step("splash closed");
    QString notice;
    std::vector<std::string> doneWhenAsked;
    // The user reads the notice while the start-up runs (its requests let events run too), and
    // clicks Ok once the start-up is through, or after two seconds of a start-up that waits.
    QElapsedTimer reading;
    // Polling is needed because the notice opens somewhere inside Run(), which returns to this
    // function only at its end. As a child of the dialog, the timer goes away with it.
    auto* user = new QTimer(&dialog);
    connect(user, &QTimer::timeout, &dialog, [&, user] {
      if (!dialog.isVisible()) return;
      // The clock starts when the notice is first seen, not when the timer starts, so slow
      // requests before it don't use up the two seconds.
      if (!reading.isValid()) reading.start();
      // If the start-up did wait for the notice, this limit would end the wait with a click on Ok.
      // doneWhenAsked would then lack the later steps and the comparison below would fail, where
      // otherwise the test would hang.
      if ((steps.empty() || steps.back() != "splash closed") && reading.elapsed() < 2000) return;
      // Stopped before anything else, so that a further tick can't enter this block again while
      // the click is handled.
      user->stop();
      notice = dialog.findChild<QLabel*>(QStringLiteral("lblMessage"))->text();
      doneWhenAsked = steps;
      QVERIFY(!release.isVisible());
      Screenshot(dialog, QStringLiteral("frmMessages-newversion"));
      QTest::mouseClick(Button(dialog, "cmd2"), Qt::LeftButton);
    });
    user->start(10);
    StartUpSequence::Run(sequence, reporter_);
    // The reply "learnlist\r\nadserv" ends up as "adserv\r\n": its first line is not stored and
    // the entry gains a line end.
    QCOMPARE(ReadFile(lists / "learn.lst"), std::string("adserv\r\n"));
    // Run() may return before the timer has clicked Ok, since the timer waits for the last step.
    // QTRY_VERIFY keeps events running until the click has brought up the notes.
    QTRY_VERIFY(release.isVisible());
    QCOMPARE(doneWhenAsked,
             (std::vector<std::string>{"announce", "keywords", "main window", "lists", "show",
                                       "tips", "tutorial", "splash closed"}));
    QCOMPARE(notice, QStringLiteral("I would just like to let you know that there is a new "
                                    "version of this software available on our web site.  ") +
                         QString::fromStdString(base) +
                         QStringLiteral("/products/gobbleroo/details.asp"));
    QVERIFY(release.isVisible());
    // replace() applies to the literal alone, not to the notes. The notes file must therefore use
    // plain "\n" line ends, as a "\r\n" in it would remain on the expected side only.
    QCOMPARE(
        Text(release, "txtNewVersion"),
        QString::fromUtf8(notes) + QStringLiteral("\r\n<b>not bold</b>").replace("\r\n", "\n"));
    auto* text = release.findChild<QPlainTextEdit*>(QStringLiteral("txtNewVersion"));
    QCOMPARE(text->geometry(), QRect(6, 34, 497, 273));
    QCOMPARE(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // The handle is the dark part of the scroll bar.
    QVERIFY(TrackOverHandle(*text->verticalScrollBar()) > 60);
    PictureButton* cancel = Button(release, "cmd1");
    QCOMPARE(cancel->pos(), QPoint(196, 316));
    QCOMPARE(cancel->accessibleName(), QStringLiteral("Cancel"));
    QCOMPARE(cancel->toolTip(), QStringLiteral("Click here to close this message"));
    // Takes the added test line out again, so that the picture shows just the site's notes.
    text->setPlainText(QString::fromUtf8(notes));
    Screenshot(release, QStringLiteral("frmNewRelease"));

    // Closing forgets the notes, as a window made afresh would.
    QTest::mouseClick(cancel, Qt::LeftButton);
    QVERIFY(!release.isVisible());
    QCOMPARE(Text(release, "txtNewVersion"), QStringLiteral("The latest version news."));
    QVERIFY(reporter_.reports.empty());
  }

  void tipsShowARandomTipAndNextDrawsAgain() {
    MemorySettingsStore store;
    Settings settings(store);
    std::int16_t showTips = 1;
    // The edges of each tip's share of [0, 1).
    ScriptedRandom random({0.2f, 0.99999994f, 0.0999999f});
    // The window draws its first tip while it is being built, which uses up 0.2. The expected tips
    // fit int(10 * r) + 1: 0.2 gives tip 3, 0.99999994 gives tip 10 and 0.0999999 gives tip 1.
    FrmToolTips tips(reporter_, help_, settings, showTips, random);
    QCOMPARE(tips.size(), QSize(312, 297));
    QCOMPARE(Text(tips, "txtToolTip"), FrmToolTips::Tip(3));
    QVERIFY(Text(tips, "txtToolTip").startsWith("Tired of getting naughty pop-ups"));
    QVERIFY(tips.findChild<QCheckBox*>(QStringLiteral("chkShowToolTips"))->isChecked());
    QVERIFY2(store.values.empty(), "loading the window stores nothing");
    tips.show();
    Screenshot(tips, QStringLiteral("frmToolTips"));

    ClickShowingFaces(Button(tips, "cmdNext"), {198, 270}, 3, 4, "Next");
    QCOMPARE(Text(tips, "txtToolTip"), FrmToolTips::Tip(10));
    QTest::mouseClick(Button(tips, "cmdNext"), Qt::LeftButton);
    QCOMPARE(Text(tips, "txtToolTip"), FrmToolTips::Tip(1));
    QCOMPARE(random.draws, 3);
    // One draw on loading and one for each of the two clicks on Next, with a reseed for every
    // draw.
    QCOMPARE(random.reseeds, 3);

    ClickShowingFaces(Button(tips, "cmdClose"), {4, 270}, 1, 2, "Cancel");
    QVERIFY(!tips.isVisible());
    QCOMPARE(Text(tips, "txtToolTip"), FrmToolTips::Tip(1));
    QVERIFY(reporter_.reports.empty());
  }

  void onlyTipsThreeSevenAndTenCarryAnAddress() {
    for (int n = 1; n <= FrmToolTips::kTipCount; ++n) {
      const QString tip = FrmToolTips::Tip(n);
      QVERIFY(!tip.isEmpty());
      // Compares both ways: a tip that gains an address fails just as one that loses it.
      QCOMPARE(tip.contains(QLatin1String(".example.")), n == 3 || n == 7 || n == 10);
    }
    QVERIFY(FrmToolTips::Tip(10).contains(QLatin1String("@")));
  }

  void theBoxStoresTheTipsSwitchAtOnce() {
    MemorySettingsStore store;
    Settings settings(store);
    std::int16_t showTips = 0;
    ScriptedRandom random;
    // The window writes to the caller's showTips, so the variable must outlive the window and the
    // checks below can read it directly.
    FrmToolTips tips(reporter_, help_, settings, showTips, random);
    tips.show();
    auto* box = tips.findChild<QCheckBox*>(QStringLiteral("chkShowToolTips"));
    QVERIFY(!box->isChecked());
    QCOMPARE(box->geometry().topLeft(), QPoint(4, 250));
    QCOMPARE(box->text(), QStringLiteral("Show Tips Of The Day At Startup"));
    QTest::mouseClick(box, Qt::LeftButton);
    QCOMPARE(showTips, std::int16_t{1});
    // Looking up a missing key with [] adds an empty entry, so a value that was not stored shows
    // up as a failed comparison.
    QCOMPARE(store.values["ShowTips"], std::string("1"));
    QTest::mouseClick(box, Qt::LeftButton);
    QCOMPARE(showTips, std::int16_t{0});
    QCOMPARE(store.values["ShowTips"], std::string("0"));
  }

  void f1InTheTipsOpensTheHelpIndex() {
    MemorySettingsStore store;
    Settings settings(store);
    std::int16_t showTips = 1;
    ScriptedRandom random;
    FrmToolTips tips(reporter_, help_, settings, showTips, random);
    tips.show();
    QTest::keyClick(&tips, Qt::Key_F1);
    // Here the key goes to the text field and not to the window, and with Shift held; it must open
    // the help all the same. F2 must not, hence exactly two pages.
    QTest::keyClick(tips.findChild<QWidget*>(QStringLiteral("txtToolTip")), Qt::Key_F1,
                    Qt::ShiftModifier);
    QTest::keyClick(&tips, Qt::Key_F2);
    QCOMPARE(opener_.opened.size(), 2);
    QCOMPARE(opener_.opened[0].toLocalFile(), IndexPage());
    QCOMPARE(opener_.opened[1].toLocalFile(), IndexPage());
  }

  void aDrawOutOfRangeIsReportedAndKeepsTheTip() {
    MemorySettingsStore store;
    Settings settings(store);
    std::int16_t showTips = 1;
    // A source that breaks its promise of r < 1.
    ScriptedRandom random({0.4f, 1.0f});
    FrmToolTips tips(reporter_, help_, settings, showTips, random);
    QTest::mouseClick(Button(tips, "cmdNext"), Qt::LeftButton);
    // The first draw, 0.4, gave tip 5. By int(10 * r) + 1 the second, 1.0, would ask for tip 11,
    // past the last one, so the click leaves the text alone and makes a report.
    QCOMPARE(Text(tips, "txtToolTip"), FrmToolTips::Tip(5));
    QCOMPARE(reporter_.Locations(), std::vector<int>{161});
  }

  void theTutorialStepsThroughTwentyPages() {
    MemorySettingsStore store;
    Settings settings(store);
    std::vector<int> drawn;
    // The picture source keeps a reference to drawn, which is declared before the window and so
    // outlives it.
    FrmTutorial tutorial(reporter_, settings, [&](int page) {
      drawn.push_back(page);
      return QPixmap(421, 288);
    });
    QCOMPARE(tutorial.size(), QSize(429, 354));
    PictureButton* next = Button(tutorial, "cmdNext");
    PictureButton* previous = Button(tutorial, "cmdPrevious");
    PictureButton* cancel = Button(tutorial, "cmdCancel");
    // Has to come before any values[...] lookup, because the lookup itself would add an entry.
    QVERIFY2(store.values.empty(), "nothing is stored before the tutorial is seen");
    tutorial.show();
    // Showing the window is what stores the setting; the user need not reach the last page.
    QCOMPARE(store.values["Tutorial"], std::string("1"));
    QCOMPARE(tutorial.CurrentPage(), 1);
    // Looks at the latest request only, so the window is free to ask for a page more than once.
    QCOMPARE(drawn.back(), 1);
    QVERIFY(next->isVisible() && cancel->isVisible() && !previous->isVisible());
    ClickShowingFaces(next, {314, 326}, 1, 2, "Next");
    QCOMPARE(tutorial.CurrentPage(), 2);
    ClickShowingFaces(previous, {196, 326}, 5, 6, "Previous");
    QCOMPARE(tutorial.CurrentPage(), 1);
    QCOMPARE(cancel->toolTip(), QStringLiteral("Click here to close this message"));

    // Starts on page 1, so the nineteen clicks reach page 20. Next is still visible for the last
    // of them and disappears as page 20 opens.
    for (int page = 2; page <= 20; ++page) {
      QTest::mouseClick(next, Qt::LeftButton);
      QCOMPARE(tutorial.CurrentPage(), page);
      QCOMPARE(drawn.back(), page);
      QVERIFY(previous->isVisible());
      QCOMPARE(next->isVisible(), page < 20);
    }
    QTest::mouseClick(previous, Qt::LeftButton);
    QCOMPARE(tutorial.CurrentPage(), 19);
    QVERIFY(next->isVisible() && previous->isVisible());
    for (int i = 0; i < 18; ++i) QTest::mouseClick(previous, Qt::LeftButton);
    QCOMPARE(tutorial.CurrentPage(), 1);
    QVERIFY(next->isVisible() && !previous->isVisible());

    // Cancel on any page, and the next opening starts at page 1 again.
    for (int i = 0; i < 6; ++i) QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(cancel->toolTip(), QStringLiteral("Click here to close this message"));
    // Six clicks from page 1 have led to page 7, so the return to page 1 checked below is the work
    // of Cancel.
    ClickShowingFaces(cancel, {4, 326}, 3, 4, "Cancel");
    QVERIFY(!tutorial.isVisible());
    QCOMPARE(tutorial.CurrentPage(), 1);
    // The window is hidden now, so isVisible() would be false for both buttons. isVisibleTo()
    // tells whether they would appear if the window were shown.
    QVERIFY(!previous->isVisibleTo(&tutorial) && next->isVisibleTo(&tutorial));
    store.values.clear();
    tutorial.show();
    QCOMPARE(tutorial.CurrentPage(), 1);
    QCOMPARE(store.values["Tutorial"], std::string("1"));
    QVERIFY(reporter_.reports.empty());
  }

  void theTutorialTurnsItsPagesByKeyboard() {
    MemorySettingsStore store;
    Settings settings(store);
    FrmTutorial tutorial(reporter_, settings, [](int) { return QPixmap(421, 288); });
    tutorial.show();
    // The rows form one sequence, each starting from the page the row above left, so inserting one
    // shifts those after it. Left and Page Up do nothing on page 1; four keys lead to page 5 and
    // two back to page 3, where the last four must not turn the page. Keypad Enter carries a
    // modifier of its own and still counts, unlike Alt and Ctrl.
    const struct {
      Qt::Key key;
      Qt::KeyboardModifiers modifiers;
      int page;  // after the key, from the page before
    } keys[] = {
        {Qt::Key_Left, Qt::NoModifier, 1},   {Qt::Key_PageUp, Qt::NoModifier, 1},
        {Qt::Key_Right, Qt::NoModifier, 2},  {Qt::Key_PageDown, Qt::NoModifier, 3},
        {Qt::Key_Return, Qt::NoModifier, 4}, {Qt::Key_Enter, Qt::KeypadModifier, 5},
        {Qt::Key_Left, Qt::NoModifier, 4},   {Qt::Key_PageUp, Qt::NoModifier, 3},
        {Qt::Key_Right, Qt::AltModifier, 3}, {Qt::Key_Space, Qt::NoModifier, 3},
        {Qt::Key_N, Qt::NoModifier, 3},      {Qt::Key_Right, Qt::ControlModifier, 3},
    };
    for (const auto& k : keys) {
      QTest::keyClick(&tutorial, k.key, k.modifiers);
      QCOMPARE(tutorial.CurrentPage(), k.page);
    }
    // From page 3, seventeen of the thirty presses reach page 20 and the other thirteen must have
    // no effect.
    for (int i = 0; i < 30; ++i) QTest::keyClick(&tutorial, Qt::Key_Right);
    QCOMPARE(tutorial.CurrentPage(), 20);
    QVERIFY(!Button(tutorial, "cmdNext")->isVisible());
    QTest::keyClick(&tutorial, Qt::Key_Left);
    QCOMPARE(tutorial.CurrentPage(), 19);
    QVERIFY(Button(tutorial, "cmdNext")->isVisible());
    QTest::keyClick(&tutorial, Qt::Key_Escape);
    QVERIFY(!tutorial.isVisible());
    QCOMPARE(tutorial.CurrentPage(), 1);
    QVERIFY(reporter_.reports.empty());
  }

  void comingBackFromAnotherWindowOfOursStartsAgain() {
    MemorySettingsStore store;
    Settings settings(store);
    FrmTutorial tutorial(reporter_, settings, [](int) { return QPixmap(421, 288); });
    std::int16_t showTips = 1;
    ScriptedRandom random;
    FrmToolTips other(reporter_, help_, settings, showTips, random);
    tutorial.show();
    other.show();
    tutorial.activateWindow();
    // The window system grants activation in its own time, so the test has to wait for it before
    // it clicks.
    QTRY_VERIFY(tutorial.isActiveWindow());
    QTest::mouseClick(Button(tutorial, "cmdNext"), Qt::LeftButton);
    QTest::mouseClick(Button(tutorial, "cmdNext"), Qt::LeftButton);
    QCOMPARE(tutorial.CurrentPage(), 3);
    other.activateWindow();
    QTRY_VERIFY(other.isActiveWindow());
    // Losing the activation leaves the page as it is; the restart happens on coming back.
    QCOMPARE(tutorial.CurrentPage(), 3);
    // Emptied so that the entry checked at the end can come only from the window being activated
    // again.
    store.values.clear();
    tutorial.activateWindow();
    QTRY_VERIFY(tutorial.isActiveWindow());
    QCOMPARE(tutorial.CurrentPage(), 1);
    QCOMPARE(store.values["Tutorial"], std::string("1"));
  }

  void tutorialPagesShowTheirPartOfTheProgram() {
    TutorialPictures pictures(reporter_, help_);
    std::vector<int> tabs;
    for (int page = 1; page <= TutorialPictures::kPages; ++page) {
      // No main window picture has been set yet, so this pass shows that every page has a picture
      // of the right size without one.
      const QPixmap picture = pictures.Page(page);
      QCOMPARE(picture.size(), QSize(421, 288));
      QVERIFY(!TutorialPictures::Explanation(page).isEmpty());
    }
    // The main window's pages ask the replaceable source for the tab they are about.
    pictures.SetMainWindowPicture([&](int tab) {
      tabs.push_back(tab);
      QPixmap window(559, 382);
      window.fill(Qt::gray);
      return window;
    });
    // All pages were already drawn above, so this pass also shows that a source set later is
    // really asked and not passed over for earlier pictures.
    for (int page = 1; page <= TutorialPictures::kPages; ++page) pictures.Page(page);
    // The tabs come in page order, but a page that doesn't picture the main window adds no entry,
    // so a position in this list is not a page number.
    QCOMPARE(tabs, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 3, 4, 0}));
    QVERIFY(reporter_.reports.empty());
  }

  void tutorialScreenshots() {
    TutorialPictures pictures(reporter_, help_);
    MemorySettingsStore store;
    Settings settings(store);
    FrmTutorial tutorial(reporter_, settings, [&](int page) { return pictures.Page(page); });
    tutorial.show();
    for (int page = 1; page <= 20; ++page) {
      // Taken before the click that turns the page, so the number in the file name is that of the
      // page on show.
      if (page == 1 || page == 3 || page == 5 || page == 14 || page == 18 || page == 19 ||
          page == 20) {
        Screenshot(tutorial, QStringLiteral("frmTutorial-page%1").arg(page));
      }
      QTest::mouseClick(Button(tutorial, "cmdNext"), Qt::LeftButton);
    }
  }
};

}  // namespace gobbleroo::test

QTEST_MAIN(gobbleroo::test::StartupWindowsTest)
#include "StartupWindowsTest.moc"
