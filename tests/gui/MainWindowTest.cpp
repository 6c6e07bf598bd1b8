/*
 * Drives the main window with clicks, keys and wheel events and checks the outcome on its widgets,
 * in the shared ProgramState, in the settings store and in the list files on disk. MainWindowRig
 * joins the window to fakes that record what it asks of the outside, such as commands, dialogs,
 * help pages and reports. A test usually fills the store or the list files first, then calls
 * Window().Load(), loads the lists it needs into the state, acts and compares. Screenshots are
 * saved along the way only when a folder is named for them.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QStyleOptionButton>
#include <QWheelEvent>
#include <QtTest>
#include <memory>

#include "GuiSupport.h"
#include "core/ProgramState.h"
#include "core/settings/Settings.h"
#include "support/TestSupport.h"
#include "ui/main/FrmMain.h"
#include "ui/main/UrlListView.h"
#include "ui/skin/Artwork.h"
#include "ui/skin/ClickLabel.h"
#include "ui/skin/PictureButton.h"
#include "unit/PolicyFakes.h"

namespace gobbleroo::test {

// One main window over a fresh data root and settings in memory.
struct MainWindowRig {
  // The initialisers pass references to other members and a recorder that points into warnings, so
  // a rig has to stay where it was built.
  MainWindowRig()
      : state(reporter, root.Path()),
        settings(store),
        help({QString::fromStdString(root / "help")}, opener, reporter, warnings.Recorder()) {
    // Tests write their list files under lists/ before the window exists, so the folder is made
    // here.
    DataRoot::CreateListsFolder(root.Path());
    QDir().mkpath(QString::fromStdString(root / "help"));
    // Empty files are enough, since the tests compare only the name of the page that was opened.
    for (const char* page : {"index.html", "page5.html", "page6.html"}) {
      QFile file(QString::fromStdString(root / "help/" + page));
      file.open(QIODevice::WriteOnly);
    }
  }
  // Builds the window at the first call and returns the same one afterwards. A test can therefore
  // fill the store and the files first, and Find can be called without any set-up.
  FrmMain& Window() {
    if (!window) {
      // The callbacks only record or count. A command is kept as one string, so the program "net"
      // with the words "stop" and "Messenger" becomes "net stop Messenger". The sayings are
      // numbered, so the text on the label tells how often one was asked for.
      window = std::make_unique<FrmMain>(FrmMain::Services{
          state, settings, dialog, help, reporter, [this](bool on) { monitoring.append(on); },
          [this](const QString& program, const QStringList& words) {
            commands.append(program + QLatin1Char(' ') + words.join(QLatin1Char(' ')));
          },
          [this] { return QStringLiteral("saying %1").arg(++sayings); }, [this] { ++abouts; },
          [this] { ++tutorials; }, [this] { ++quits; }});
    }
    return *window;
  }
  // Looks a widget up by type and object name, building the window if need be. It returns null
  // when either does not match, so renaming an object in the window breaks the tests that use the
  // result directly.
  template <typename T>
  T* Find(const QString& name) {
    return Window().findChild<T*>(name);
  }
  // The file name of the last page opened, or an empty string when none was. Earlier pages are
  // still in opener.opened.
  QString Page() const {
    return opener.opened.isEmpty() ? QString() : opener.opened.last().fileName();
  }

  // The order of these members matters. They are built from top to bottom, so root, reporter and
  // store exist before state and settings use them, and opener and warnings before help. The
  // window comes last and is destroyed first, while everything it refers to is still alive.
  TempDir root;
  RecordingReporter reporter;
  MemorySettingsStore store;
  ProgramState state;
  Settings settings;
  ScriptedDialog dialog;
  RecordingOpener opener;
  Warnings warnings;
  HelpOpener help;
  // The values passed to the monitoring callback, in order, so a test sees both the last state and
  // how often it was set.
  QList<bool> monitoring;
  QStringList commands;
  int sayings = 0, abouts = 0, tutorials = 0, quits = 0;
  std::unique_ptr<FrmMain> window;
};

// Qt Test runs each private slot as a test of its own. The tests share no state, because each
// builds its own rig, and those that loop over cases build a new one for each case.
class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void aFirstLoadShowsTheDefaultsAndWritesTheCheckedOnes() {
    MainWindowRig rig;
    rig.Window().Load();
    // Comparing the whole list also shows that monitoring is switched on once, not repeatedly.
    QCOMPARE(rig.monitoring, QList<bool>{true});
    QVERIFY(rig.Window().isVisible());
    QCOMPARE(rig.Find<QComboBox>("cmbOptionsPopUpMode")->currentText(),
             QStringLiteral("Block All Except Allowed URLs"));
    QCOMPARE(rig.Find<QComboBox>("cmbOptionsPopUpMode")->count(), 3);
    QCOMPARE(rig.Find<QComboBox>("cmbOptionsAdBlockingMode")->currentText(),
             QStringLiteral("Block All Except Allowed URLs"));
    // The store began empty, and only the four boxes that are ticked by default get an entry. The
    // two modes and the boxes left clear take their defaults without being written.
    const std::map<std::string, std::string> written{{"RunAtWindowsStartup", "1"},
                                                     {"MinimizeToTrayOnStartup", "1"},
                                                     {"MinimizeToTrayOnExit", "1"},
                                                     {"AutoUpdate", "1"}};
    QVERIFY(rig.store.values == written);
    for (const char* box : {"chkOptionRunAtStartup", "chkOptionMinimizeOnStartup",
                            "chkOptionMinimizeOnExit", "chkOptionAutomaticallyCheckForUpdates"}) {
      QVERIFY2(rig.Find<QCheckBox>(box)->isChecked(), box);
    }
    for (const char* box : {"chkOptionDisableQuestionableNotify", "chkOptionDisableLearnMode",
                            "chkDisableMessengerBlocking"}) {
      QVERIFY2(!rig.Find<QCheckBox>(box)->isChecked(), box);
    }
    // The box that disables Messenger blocking is clear, so blocking is on and the service is told
    // to stop. Ticking the box sends "net start Messenger" instead.
    QCOMPARE(rig.commands, QStringList{QStringLiteral("net stop Messenger")});
    // Modes count from 1 and the selector's rows from 0, so row 0 is mode 1 and row 2 is mode 3.
    QCOMPARE(rig.state.options.PopUpMode, std::int16_t(1));
    QCOMPARE(rig.state.options.MinimizeToTrayOnExit, std::int16_t(1));
    QCOMPARE(rig.Window().SelectedTab(), 0);
    QVERIFY(rig.Find<QFrame>("fraOptions")->isVisible());
    QVERIFY(rig.reporter.reports.empty());
    Screenshot(rig.Window(), QStringLiteral("frmMain-options"));
  }

  // Each option is read on its own: a bad one is reported once, takes its default and leaves the
  // others as stored, so one bad line cannot switch blocking off; the page says what was wrong.
  void badStoredValuesTakeTheirDefaultsAndTheRestStillLoads() {
    MainWindowRig good;
    good.store.values = {{"DisableMSGBlocking", "1"}};
    good.Window().Load();
    QVERIFY(good.Find<QCheckBox>("chkDisableMessengerBlocking")->isChecked());
    // A stored tick sends the command twice during the load, where the default sends its command
    // once. The full list is compared, so a change in that number fails here.
    QCOMPARE(good.commands, (QStringList{QStringLiteral("net start Messenger"),
                                         QStringLiteral("net start Messenger")}));
    QVERIFY(good.reporter.reports.empty());
    QVERIFY(!good.Find<QLabel>("lblOptionsProblem")->isVisible());

    MainWindowRig bad;
    // Three kinds of bad value: 7 lies outside the modes 1 to 3, abc is no number, and 5 is none
    // of the box values 0, 1 and 2. The last two entries are good and must survive.
    bad.store.values = {{"PopUpMode", "7"},
                        {"AdMode", "abc"},
                        {"MinimizeToTrayOnExit", "5"},
                        {"DisableLearn", "1"},
                        {"DisableMSGBlocking", "1"}};
    bad.Window().Load();
    // Three values are bad but there is one report, at location 101. It is the label on the page
    // that names all three keys.
    QCOMPARE(bad.reporter.Locations(), std::vector<int>{101});
    QCOMPARE(bad.monitoring, QList<bool>{true});
    QCOMPARE(bad.state.options.PopUpMode, std::int16_t(1));
    QCOMPARE(bad.state.options.AdMode, std::int16_t(1));
    QCOMPARE(bad.Find<QComboBox>("cmbOptionsPopUpMode")->currentIndex(), 0);
    QCOMPARE(bad.Find<QComboBox>("cmbOptionsAdBlockingMode")->currentIndex(), 0);
    QCOMPARE(bad.state.options.MinimizeToTrayOnExit, std::int16_t(1));
    QVERIFY(bad.Find<QCheckBox>("chkOptionMinimizeOnExit")->isChecked());
    // What follows a bad value is read as stored.
    QCOMPARE(bad.state.options.DisableLearn, std::int16_t(1));
    QCOMPARE(bad.state.options.DisableMSGBlocking, std::int16_t(1));
    QVERIFY(bad.commands.contains(QStringLiteral("net start Messenger")));
    QVERIFY(bad.Find<QFrame>("fraOptions")->isVisible());
    auto* problem = bad.Find<QLabel>("lblOptionsProblem");
    QVERIFY(problem->isVisible());
    for (const char* key : {"PopUpMode", "AdMode", "MinimizeToTrayOnExit"}) {
      QVERIFY2(problem->text().contains(QLatin1String(key)), qPrintable(problem->text()));
    }
  }

  // A stored grey value (2) is drawn grey on the window: neither as a tick nor as an empty box.
  void aGreyStoredValueIsDrawnNeitherTickedNorClear() {
    MainWindowRig rig;
    // One box each for 0, 1 and 2, so that an empty, a ticked and a grey box can be compared
    // within the same window.
    rig.store.values = {{"RunAtWindowsStartup", "0"},
                        {"MinimizeToTrayOnStartup", "1"},
                        {"MinimizeToTrayOnExit", "2"}};
    rig.Window().Load();
    rig.Window().lblTabs_Click(0);
    // Cuts out only the square that the style draws for the tick. The captions differ from box to
    // box and would make any two full pictures unequal.
    const auto indicator = [&](const char* name) {
      auto* box = rig.Find<QCheckBox>(QLatin1String(name));
      QStyleOptionButton option;
      option.initFrom(box);
      const QRect area = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
      return box->grab().toImage().copy(area);
    };
    QCOMPARE(rig.Find<QCheckBox>("chkOptionMinimizeOnExit")->checkState(), Qt::PartiallyChecked);
    const QImage grey = indicator("chkOptionMinimizeOnExit");
    // A null image would differ from both of the others and let the next two checks pass without
    // comparing anything.
    QVERIFY(!grey.isNull());
    QVERIFY2(grey != indicator("chkOptionMinimizeOnStartup"), "grey is drawn as ticked");
    QVERIFY2(grey != indicator("chkOptionRunAtStartup"), "grey is drawn as empty");
    // The user's clicks end the grey and never bring it back.
    auto* box = rig.Find<QCheckBox>("chkOptionMinimizeOnExit");
    for (const Qt::CheckState expected : {Qt::Checked, Qt::Unchecked, Qt::Checked}) {
      // The click is aimed at the indicator on the left. A check box answers only over its
      // indicator and caption, and the middle of a wide one may lie beyond both.
      QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, 8));
      QCOMPARE(box->checkState(), expected);
      // Qt's numbers differ from the stored ones: Qt::Checked is 2 and Qt::PartiallyChecked is 1,
      // while the option keeps 1 for a tick and 2 for grey. The expected value is therefore worked
      // out by comparison, not by a cast.
      QCOMPARE(rig.state.options.MinimizeToTrayOnExit, std::int16_t(expected == Qt::Checked));
    }
  }

  void optionChangesTakeEffectAndAreWrittenAtOnce() {
    MainWindowRig rig;
    rig.Window().Load();
    // Drops the command sent by the load, so that the list below holds only what the clicks
    // caused.
    rig.commands.clear();
    auto* messenger = rig.Find<QCheckBox>("chkDisableMessengerBlocking");
    // The box starts clear, so three clicks leave it ticked, clear and ticked again. That sends
    // start, stop, start and leaves "1" in the store.
    for (int i = 0; i < 3; ++i) messenger->click();
    QCOMPARE(rig.commands, (QStringList{QStringLiteral("net start Messenger"),
                                        QStringLiteral("net stop Messenger"),
                                        QStringLiteral("net start Messenger")}));
    QCOMPARE(rig.store.values["DisableMSGBlocking"], std::string("1"));
    rig.Find<QCheckBox>("chkOptionDisableLearnMode")->click();
    QCOMPARE(rig.state.options.DisableLearn, std::int16_t(1));
    QCOMPARE(rig.store.values["DisableLearn"], std::string("1"));
    auto* popUps = rig.Find<QComboBox>("cmbOptionsPopUpMode");
    popUps->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the test emits it. Row 2 must arrive as mode 3.
    emit popUps->activated(2);
    QCOMPARE(rig.state.options.PopUpMode, std::int16_t(3));
    QCOMPARE(rig.store.values["PopUpMode"], std::string("3"));
    auto* ads = rig.Find<QComboBox>("cmbOptionsAdBlockingMode");
    ads->setCurrentIndex(1);
    emit ads->activated(1);
    QCOMPARE(rig.state.options.AdMode, std::int16_t(2));
    QCOMPARE(rig.store.values["AdMode"], std::string("2"));
  }

  void tabsShowExactlyOnePage() {
    MainWindowRig rig;
    rig.Window().Load();
    const char* pages[] = {"fraOptions", "fraAllowedList", "fraBlocked", "fraNotify", "fraNew"};
    // Tab 4 comes twice to show that choosing the shown tab again keeps its page. 7 is past the
    // last tab and has no label to click, so it is passed straight to the handler and must lead to
    // tab 0.
    for (int tab : {3, 1, 2, 4, 4, 0, 7}) {
      if (tab < 5) {
        QTest::mouseClick(rig.Find<ClickLabel>(QStringLiteral("lblTabs%1").arg(tab)),
                          Qt::LeftButton);
      } else {
        rig.Window().lblTabs_Click(tab);
      }
      const int shown = tab < 5 ? tab : 0;
      QCOMPARE(rig.Window().SelectedTab(), shown);
      for (int i = 0; i < 5; ++i) {
        QFrame* page = rig.Find<QFrame>(QLatin1String(pages[i]));
        QCOMPARE(page->isVisible(), i == shown);
        // The pages all take the same rectangle, so changing tabs only swaps what is shown inside
        // it.
        if (i == shown) QCOMPARE(page->geometry(), QRect(6, 34, 323, 263));
      }
    }
    QVERIFY(rig.reporter.reports.empty());
  }

  void toolbarAndKeys() {
    MainWindowRig rig;
    rig.Window().Load();
    // The caption under Help does nothing when clicked; only the picture opens the about box. For
    // Tutorial both the picture and the caption work, hence the count of 2 below.
    QTest::mouseClick(rig.Find<ClickLabel>("lblHelp"), Qt::LeftButton);
    QCOMPARE(rig.abouts, 0);
    QTest::mouseClick(rig.Find<ClickLabel>("cmdHelp"), Qt::LeftButton);
    QCOMPARE(rig.abouts, 1);
    QTest::mouseClick(rig.Find<ClickLabel>("cmdTutorial"), Qt::LeftButton);
    QTest::mouseClick(rig.Find<ClickLabel>("lblTutorial"), Qt::LeftButton);
    QCOMPARE(rig.tutorials, 2);
    QTest::keyClick(&rig.Window(), Qt::Key_F1, Qt::ControlModifier);
    QCOMPARE(rig.Page(), QStringLiteral("index.html"));
    // Plain F1 depends on the control that has the focus. A box on the options page leads to
    // page5.html, which differs from the index just opened, so the check cannot pass on the
    // earlier page.
    QTest::keyClick(rig.Find<QCheckBox>("chkOptionRunAtStartup"), Qt::Key_F1);
    QCOMPARE(rig.Page(), QStringLiteral("page5.html"));
    QCOMPARE(rig.Find<QWidget>("cmdExit")->accessibleName(), QStringLiteral("Exit"));
  }

  void exitHidesOrAsksAndFollowsTheAnswer() {
    // With the option at 1 the window goes away and nothing is asked. At 0 the dialog's answer
    // decides: 3 hides the window, 1 quits, and 0 leaves all as it was. The window is still
    // visible after quitting because the rig's quit callback only counts.
    const struct {
      const char* name;
      int minimizeOnExit;
      std::vector<int> answers;
      bool visible;
      int quits;
    } cases[] = {
        {"minimize on exit", 1, {}, false, 0},
        {"close to tray", 0, {3}, false, 0},
        {"exit program", 0, {1}, true, 1},
        {"any other answer", 0, {0}, true, 0},
    };
    for (const auto& c : cases) {
      MainWindowRig rig;
      rig.store.values["MinimizeToTrayOnExit"] = std::to_string(c.minimizeOnExit);
      rig.Window().Load();
      for (int answer : c.answers) rig.dialog.Answer(answer);
      QTest::mouseClick(rig.Find<ClickLabel>("lblExit"), Qt::LeftButton);
      // Without a tray the window is minimised instead of hidden.
      const bool shown = rig.Window().isVisible() && !rig.Window().isMinimized();
      QVERIFY2(shown == c.visible, c.name);
      QVERIFY2(rig.quits == c.quits, c.name);
      // The dialog must come up once for each scripted answer, so in the first case it must not
      // come up at all.
      QVERIFY2(rig.dialog.asked.size() == c.answers.size(), c.name);
      if (!c.answers.empty()) {
        QVERIFY(rig.dialog.asked[0].display == MessageDialog::Display::kClose);
        // rfind with position 0 can match only at the start, so this tests how the message begins.
        QVERIFY(rig.dialog.asked[0].message.rfind("Bye Bye?  You have clicked", 0) == 0);
      }
    }
  }

  void theTrayActsOnADoubleClickOnly() {
    MainWindowRig rig;
    rig.Window().Load();
    QCOMPARE(rig.Window().Tray().toolTip(),
             QStringLiteral("Gobbleroo 2004 - Enabled - Double Click To Load"));
    // Hidden first, so that a window brought back by the wrong kind of click is noticed.
    rig.Window().hide();
    for (auto why :
         {QSystemTrayIcon::Trigger, QSystemTrayIcon::Context, QSystemTrayIcon::MiddleClick}) {
      emit rig.Window().Tray().activated(why);
      QVERIFY(!rig.Window().isVisible());
    }
    emit rig.Window().Tray().activated(QSystemTrayIcon::DoubleClick);
    QVERIFY(rig.Window().isVisible());
  }

  void theStatsPanelShowsTheCountersAtEachTick() {
    MainWindowRig rig;
    rig.Window().Load();
    // The load shows a fixed sentence. The callback is first asked at a tick, which is why the
    // next text is "saying 1".
    QCOMPARE(rig.Find<QLabel>("lblSaying")->text(),
             QStringLiteral("I love to eat pop-ups and banner ads for dinner"));
    QCOMPARE(rig.Find<QLabel>("lblAdsBlocked")->text(), QStringLiteral("Ads Blocked: 0"));
    QCOMPARE(rig.Window().Stats().Timer().interval(), 5000);
    QVERIFY(rig.Window().Stats().Timer().isActive());
    // The counters change without the window being told, and the labels follow at the next tick. A
    // negative count is shown as it is.
    rig.state.counters.intAdsBlocked = 1234567;
    rig.state.counters.intPopUpsEaten = -2;
    rig.state.counters.intNewURLs = 3;
    // QTimer::timeout is a private signal that cannot be emitted from outside, so it is invoked by
    // name. That also saves waiting out the five seconds.
    QMetaObject::invokeMethod(&rig.Window().Stats().Timer(), "timeout");
    QCOMPARE(rig.Find<QLabel>("lblAdsBlocked")->text(), QStringLiteral("Ads Blocked: 1234567"));
    QCOMPARE(rig.Find<QLabel>("lblPopUpsEatin")->text(), QStringLiteral("Pop-Ups Eaten: -2"));
    QCOMPARE(rig.Find<QLabel>("lblNewUrls")->text(), QStringLiteral("New URLs: 3"));
    QCOMPARE(rig.Find<QLabel>("lblSaying")->text(), QStringLiteral("saying 1"));
    rig.Window().hide();
    // The panel goes on updating while the window is hidden, so it is current when the window
    // comes back.
    QMetaObject::invokeMethod(&rig.Window().Stats().Timer(), "timeout");
    QCOMPARE(rig.Find<QLabel>("lblSaying")->text(), QStringLiteral("saying 2"));
  }

  void listPagesMoveAndDeleteTheTickedRows() {
    MainWindowRig rig;
    WriteFile(rig.root / "lists/blockedurls.lst", "http://ads.example/\r\n");
    WriteFile(rig.root / "lists/allowedurls.lst", "http://good.example/\r\n");
    rig.Window().Load();
    for (ListCategory list : ListCategories::kAll) {
      rig.state.lists.LoadList(list);
    }
    // The last of these is already on the blocked list and still becomes a row among the new URLs.
    for (const char* key : {"http://b.example/", "http://a.example/", "http://ads.example/"}) {
      rig.state.lists.AddURL(key, ListCategory::kNew);
    }
    auto* fresh = rig.Find<UrlListView>("lstNewURLs");
    QCOMPARE(fresh->model()->rowCount(), 3);
    // The rows are sorted: added as b, a, ads, they are shown as a, ads, b. Ticking rows 0 and 1
    // therefore picks a.example and ads.example.
    QCOMPARE(fresh->model()->index(0, 0).data().toString(), QStringLiteral("http://a.example/"));
    // Tick two rows by their check boxes, then move them to the blocked list.
    QVERIFY(fresh->model()->setData(fresh->model()->index(0, 0), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(fresh->model()->setData(fresh->model()->index(1, 0), Qt::Checked, Qt::CheckStateRole));
    rig.Window().lblTabs_Click(4);
    QTest::mouseClick(rig.Find<PictureButton>("cmdNewBlock"), Qt::LeftButton);
    QCOMPARE(fresh->model()->rowCount(), 1);
    QCOMPARE(fresh->model()->index(0, 0).data().toString(), QStringLiteral("http://b.example/"));
    // Both ticked rows leave the new list, but ads.example was blocked already and gets no second
    // line. Only a.example is appended, which makes two rows in all.
    QCOMPARE(ReadFile(rig.root / "lists/blockedurls.lst"),
             std::string("http://ads.example/\r\nhttp://a.example/\r\n"));
    auto* blocked = rig.Find<UrlListView>("lstBlockedURLS");
    QCOMPARE(blocked->model()->rowCount(), 2);
    // Moved rows arrive without a tick, so the next command on that page does not act on them by
    // accident.
    QCOMPARE(blocked->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // Select All and Delete Selected on the blocked page empty it, file included.
    rig.Window().lblTabs_Click(2);
    QTest::mouseClick(rig.Find<PictureButton>("cmdBlockedSelect"), Qt::LeftButton);
    QCOMPARE(blocked->model()->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QTest::mouseClick(rig.Find<PictureButton>("cmdBlockedDelete"), Qt::LeftButton);
    QCOMPARE(blocked->model()->rowCount(), 0);
    QCOMPARE(ReadFile(rig.root / "lists/blockedurls.lst"), std::string());
    QVERIFY(rig.dialog.asked.empty());
    QVERIFY(rig.reporter.reports.empty());
  }

  void theKeyboardWorksTheWindowAndLeavesTheSelectorsAlone() {
    MainWindowRig rig;
    rig.Window().Load();
    FrmMain& window = rig.Window();
    // The window system activates a window in its own time, and until then no widget of it has the
    // focus that the keys below are sent to.
    QTRY_VERIFY(window.isActiveWindow());
    // The tab strip holds the focus first, never a blocking-mode selector.
    QWidget* tabs = rig.Find<QWidget>("pctTabs");
    QCOMPARE(QApplication::focusWidget(), tabs);
    // Keys that would switch a selector's mode land on the tab strip.
    for (Qt::Key key : {Qt::Key_PageDown, Qt::Key_D, Qt::Key_Down, Qt::Key_Space}) {
      QTest::keyClick(QApplication::focusWidget(), key);
    }
    QCOMPARE(rig.state.options.PopUpMode, std::int16_t(1));
    // Load leaves an unset mode out of the store, so a missing entry shows that no key changed it.
    // count is used because the map's operator[] would create the entry.
    QVERIFY(rig.store.values.count("PopUpMode") == 0);

    // Looks up the focused widget at each press, so a key goes where a user's key would go even
    // after an earlier one has moved the focus.
    const auto press = [&](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    };
    press(Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(window.SelectedTab(), 1);
    // Two steps back from tab 1 go to 0 and then round to 4. The strip wraps at the other end too,
    // as Right from 4 leads to 0.
    press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(window.SelectedTab(), 4);
    press(Qt::Key_Right);
    QCOMPARE(window.SelectedTab(), 0);
    press(Qt::Key_Left);
    QCOMPARE(window.SelectedTab(), 4);

    // The list page commands: only the page shown takes them.
    for (const char* key : {"http://a.example/", "http://b.example/", "http://c.example/"}) {
      rig.state.lists.AddURL(key, ListCategory::kNew);
    }
    WriteFile(rig.root / "lists/blockedurls.lst", "http://x.example/\r\n");
    rig.state.lists.LoadList(ListCategory::kBlocked);
    auto* fresh = rig.Find<UrlListView>("lstNewURLs");
    // Tab 4 is still shown, so Ctrl+A ticks the new URLs. Row 2 is the last of the three and
    // stands for them all.
    press(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(fresh->model()->index(2, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    press(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(fresh->model()->index(2, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    fresh->setFocus();
    fresh->setCurrentIndex(fresh->model()->index(0, 0));
    // Space ticks the current row, a.example, and Alt+B moves it to the blocked list. Rows b and c
    // remain.
    press(Qt::Key_Space);
    press(Qt::Key_B, Qt::AltModifier);
    QCOMPARE(ReadFile(rig.root / "lists/blockedurls.lst"),
             std::string("http://x.example/\r\nhttp://a.example/\r\n"));
    QCOMPARE(fresh->model()->rowCount(), 2);
    // Row 0 is now b.example. Deleting it leaves one new URL and the blocked file unchanged, so
    // Delete acted on the shown page alone.
    fresh->setCurrentIndex(fresh->model()->index(0, 0));
    press(Qt::Key_Space);
    press(Qt::Key_Delete);
    QCOMPARE(fresh->model()->rowCount(), 1);
    QCOMPARE(ReadFile(rig.root / "lists/blockedurls.lst"),
             std::string("http://x.example/\r\nhttp://a.example/\r\n"));

    // The toolbar; F1 keeps its meaning.
    press(Qt::Key_H, Qt::AltModifier);
    QCOMPARE(rig.abouts, 1);
    press(Qt::Key_T, Qt::AltModifier);
    QCOMPARE(rig.tutorials, 1);
    // F1 opens help for the focused control, so the focus goes back to the strip, which leads to
    // the index.
    tabs->setFocus();
    press(Qt::Key_F1);
    QCOMPARE(rig.Page(), QStringLiteral("index.html"));
    QVERIFY(rig.reporter.reports.empty());
    QVERIFY(rig.dialog.asked.empty());
    // The tooltips keep their words, and name the key.
    QCOMPARE(rig.Find<QWidget>("cmdNewBlock")->toolTip(),
             QStringLiteral("Click here to block the selected URLs  (Alt+B)"));
  }

  void tabReachesTheListButtonsAndEveryKeyIsShown() {
    MainWindowRig rig;
    WriteFile(rig.root / "lists/blockedurls.lst", "http://x.example/\r\nhttp://y.example/\r\n");
    FrmMain& window = rig.Window();
    window.Load();
    rig.state.lists.LoadList(ListCategory::kBlocked);
    QTRY_VERIFY(window.isActiveWindow());
    window.lblTabs_Click(2);
    QWidget* tabs = rig.Find<QWidget>("pctTabs");
    QCOMPARE(QApplication::focusWidget(), tabs);
    // A click presses a button without taking the keyboard from the tab strip.
    auto* select = rig.Find<PictureButton>("cmdBlockedSelect");
    // Taken before the button has ever had the focus, to be compared below with its picture when
    // it does.
    const QImage unfocused = select->grab().toImage();
    QTest::mouseClick(select, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), tabs);
    auto* blocked = rig.Find<UrlListView>("lstBlockedURLS");
    const auto ticked = [&](int row) {
      return blocked->model()->index(row, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
    };
    QVERIFY(ticked(0) && ticked(1));

    QStringList reached;
    // Six stops and then the strip again: the seventh Tab closes the circle. Controls of the
    // hidden pages must not turn up in it.
    for (int i = 0; i < 7; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      reached << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(reached,
             (QStringList{"lstBlockedURLS", "cmdBlockedSelect", "cmdBlockedDeselect",
                          "cmdBlockedDelete", "cmdBlockedAllow", "cmdBlockedNotify", "pctTabs"}));
    // Tabbed to, a button shows the focus; Space or Enter presses it.
    for (int i = 0; i < 2; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), select);
    QVERIFY(select->grab().toImage() != unfocused);
    Screenshot(window, QStringLiteral("frmMain-blocked-keyboard"));
    // One more Tab goes from Select to Deselect, where Space clears both ticks. Shift+Tab goes
    // back to Select, where Return sets them again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(!ticked(0) && !ticked(1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(ticked(0) && ticked(1));
    // A letter on a focused button does nothing.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // The focus is on Deselect and both rows are ticked. A letter that pressed the button would
    // clear the ticks, and one taken as a delete would change the row count.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_D);
    QVERIFY(ticked(0) && ticked(1));
    QCOMPARE(blocked->model()->rowCount(), 2);

    // Every button's tooltip names its key; the moves' letters and the toolbar's are underlined.
    const struct {
      const char* button;
      const char* key;
    } keys[] = {{"cmdNewSelect", "(Ctrl+A)"},   {"cmdNotifyDeselect", "(Ctrl+Shift+A)"},
                {"cmdAllowDelete", "(Delete)"}, {"cmdBlockedAllow", "(Alt+A)"},
                {"cmdNewBlock", "(Alt+B)"},     {"cmdAllowNotify", "(Alt+N)"}};
    for (const auto& k : keys) {
      QVERIFY2(rig.Find<QWidget>(QLatin1String(k.button))->toolTip().endsWith(QLatin1String(k.key)),
               k.button);
    }
    QCOMPARE(rig.Find<PictureButton>("cmdNewBlock")->accessibleName(), QStringLiteral("Block URL"));
    // The ampersand marks the letter to underline, so the two faces must differ, while the
    // accessible name above carries no such mark.
    QVERIFY(Artwork::ButtonFace(QStringLiteral("&Block URL"), false).toImage() !=
            Artwork::ButtonFace(QStringLiteral("Block URL"), false).toImage());
    for (const char* caption : {"lblHelp", "lblTutorial", "lblHide", "lblExit"}) {
      auto* label = rig.Find<ClickLabel>(QLatin1String(caption));
      const QImage marked = label->grab().toImage();
      // -1 takes the underline away. A caption that had none would look the same afterwards and
      // fail the check.
      label->UnderlineKey(-1);
      QVERIFY2(label->grab().toImage() != marked, caption);
    }
    QVERIFY(rig.reporter.reports.empty());
  }

  void comingBackFromAnotherWindowLeavesNoFocusOnASelector() {
    MainWindowRig rig;
    rig.Window().Load();
    QTRY_VERIFY(rig.Window().isActiveWindow());
    // A selector, or a list button tabbed to: the next stray key would change a mode or a list.
    const struct {
      const char* name;
      int tab;
    } controls[] = {{"cmbOptionsPopUpMode", 0}, {"cmdBlockedDelete", 2}};
    for (const auto& c : controls) {
      rig.Window().lblTabs_Click(c.tab);
      QWidget* control = rig.Find<QWidget>(QLatin1String(c.name));
      // Gives the control the focus as if tabbed to, so that it is the one the window would
      // remember when it loses activation.
      control->setFocus(Qt::TabFocusReason);
      QCOMPARE(QApplication::focusWidget(), control);
      QWidget tips;  // the tip of the day, closed with Esc
      tips.show();
      tips.activateWindow();
      QTRY_VERIFY(tips.isActiveWindow());
      tips.close();
      rig.Window().activateWindow();
      QTRY_VERIFY(rig.Window().isActiveWindow());
      // Left to itself, Qt hands the focus back to the widget that had it before. The window has
      // to move it to the strip, where a stray key changes no mode and no list.
      QCOMPARE(QApplication::focusWidget(), rig.Find<QWidget>("pctTabs"));
    }
  }

  void theWheelTurnsASelectorOnlyWithTheFocus() {
    MainWindowRig rig;
    rig.Window().Load();
    auto* popUps = rig.Find<QComboBox>("cmbOptionsPopUpMode");
    // One notch of the wheel towards the user: Qt counts 120 units to a notch, and a negative
    // value steps to the next row. The event is sent straight to the selector, so it arrives
    // whether or not the selector has the focus.
    const auto wheel = [&] {
      const QPointF at(20, 10);
      QWheelEvent event(at, popUps->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(popUps, &event);
    };
    QVERIFY(!popUps->hasFocus());
    wheel();
    QCOMPARE(popUps->currentIndex(), 0);
    QCOMPARE(rig.state.options.PopUpMode, std::int16_t(1));
    popUps->setFocus();
    QTRY_VERIFY(popUps->hasFocus());
    wheel();
    QCOMPARE(popUps->currentIndex(), 1);
  }

  void aMoveOrDeleteSaysWhyAddressesStayed() {
    // fileLimit is the largest file size in bytes allowed during the click, and 0 means no limit.
    // said is a part of the message that must appear.
    const struct {
      const char* name;
      bool delete_;
      bool fillAllowed;
      long fileLimit;
      const char* said;
    } cases[] = {
        {"full target", false, true, 0, "My allowed list is full, so 1 URL stayed"},
        {"target not written", false, false, 10, "could not save my allowed list, so 1 URL"},
        {"delete not written", true, false, 10, "could not save my blocked list, so 1 URL"},
    };
    for (const auto& c : cases) {
      MainWindowRig rig;
      std::string blocked;
      for (int i = 0; i < 20; ++i) blocked += "http://b" + std::to_string(i) + ".example/\r\n";
      WriteFile(rig.root / "lists/blockedurls.lst", blocked);
      if (c.fillAllowed) {
        std::string allowed;
        // 100000 addresses bring the allowed list to the point where it takes no more.
        for (int i = 0; i < 100000; ++i)
          allowed += "http://a" + std::to_string(i) + ".example/\r\n";
        WriteFile(rig.root / "lists/allowedurls.lst", allowed);
      }
      rig.Window().Load();
      rig.state.lists.LoadList(ListCategory::kAllowed);
      rig.state.lists.LoadList(ListCategory::kBlocked);
      rig.Window().lblTabs_Click(2);
      // A single row is ticked, which is why the messages speak of 1 URL.
      rig.state.lists.Ticks(ListCategory::kBlocked).Set(3, true);
      // Set before the click, because the message comes up while the click is being handled.
      rig.dialog.Answer(2);
      const char* button = c.delete_ ? "cmdBlockedDelete" : "cmdBlockedAllow";
      const auto click = [&] {
        QTest::mouseClick(rig.Find<PictureButton>(button), Qt::LeftButton);
      };
      if (c.fileLimit > 0) {
        WithFileSizeLimit(c.fileLimit, click);
      } else {
        click();
      }
      QVERIFY2(rig.dialog.asked.size() == 1, c.name);
      QVERIFY2(rig.dialog.asked[0].message.find(c.said) != std::string::npos,
               (std::string(c.name) + ": " + rig.dialog.asked[0].message).c_str());
      // Whatever went wrong, the address is still in the blocked list, so a failed move or delete
      // loses nothing.
      QVERIFY2(rig.state.lists.Table(ListCategory::kBlocked).Count() == 20, c.name);
    }
  }

  void listPageButtonsSwapFacesAndF1OpensThePagesHelp() {
    MainWindowRig rig;
    rig.Window().Load();
    rig.Window().lblTabs_Click(4);
    auto* select = rig.Find<PictureButton>("cmdNewSelect");
    // Press and release are sent separately because the pressed face shows only in between.
    QTest::mousePress(select, Qt::LeftButton);
    QCOMPARE(select->FaceIndex(), 9);
    QTest::mouseRelease(select, Qt::LeftButton);
    auto* block = rig.Find<PictureButton>("cmdNewBlock");
    QCOMPARE(block->accessibleName(), QStringLiteral("Block URL"));
    QTest::mousePress(block, Qt::LeftButton);
    QCOMPARE(block->FaceIndex(), 4);
    // The mouse button is still held here, so it is the choice of the tab that puts the face back
    // from 4 to 3, not a release.
    rig.Window().lblTabs_Click(4);
    QCOMPARE(block->FaceIndex(), 3);
    QTest::mouseRelease(block, Qt::LeftButton);
    // A list view leads to page6.html, where a box on the options page leads to page5.html.
    QTest::keyClick(rig.Find<UrlListView>("lstAllowedURLS"), Qt::Key_F1);
    QCOMPARE(rig.Page(), QStringLiteral("page6.html"));
    const struct {
      const char* name;
      QPoint at;
    } buttons[] = {{"cmdNewSelect", {2, 180}},     {"cmdNewDelete", {2, 236}},
                   {"cmdNewNotify", {210, 236}},   {"cmdBlockedNotify", {210, 208}},
                   {"cmdAllowDeselect", {2, 208}}, {"lstNotifyURLs", {2, 16}}};
    // Positions are relative to the parent widget, so these hold wherever the page itself is
    // placed.
    for (const auto& b : buttons) {
      QCOMPARE(rig.Find<QWidget>(QLatin1String(b.name))->pos(), b.at);
    }
  }

  void screenshotsOfEveryTab() {
    // This only makes pictures and checks nothing, and a list of 300000 addresses takes time to
    // build, so it is skipped unless a folder is named.
    if (qEnvironmentVariable("GOBBLEROO_SCREENSHOTS").isEmpty()) QSKIP("no screenshot folder");
    MainWindowRig rig;
    std::string blocked;
    for (int i = 0; i < 300000; ++i) blocked += "http://ads" + std::to_string(i) + ".example/\r\n";
    WriteFile(rig.root / "lists/blockedurls.lst", blocked);
    WriteFile(rig.root / "lists/allowedurls.lst",
              "http://www.example.org/\r\nhttps://news.example.net/\r\n");
    WriteFile(rig.root / "lists/notifyurls.lst", "http://popups.example.com/\r\n");
    rig.Window().Load();
    for (ListCategory list : ListCategories::kAll) {
      rig.state.lists.LoadList(list);
    }
    for (const char* key : {"http://banners.example.net/", "https://cdn.example.com/",
                            "http://tracker.example.org/"}) {
      rig.state.lists.AddURL(key, ListCategory::kNew);
    }
    const char* names[] = {"options", "allowed", "blocked", "notify", "new"};
    // Starts at 1 because the picture of the options page is saved by the test of the first load.
    for (int tab = 1; tab < 5; ++tab) {
      rig.Window().lblTabs_Click(tab);
      Screenshot(rig.Window(), QStringLiteral("frmMain-%1").arg(QLatin1String(names[tab])));
    }
    // A delete that can be taken back.
    rig.Window().lblTabs_Click(2);
    rig.state.lists.Ticks(ListCategory::kBlocked).Set(0, true);
    QTest::mouseClick(rig.Find<PictureButton>("cmdBlockedDelete"), Qt::LeftButton);
    Screenshot(rig.Window(), QStringLiteral("frmMain-blocked-undo"));
  }

  void theLastDeleteOrMoveOfAPageIsTakenBackByCtrlZOrItsControl() {
    MainWindowRig rig;
    WriteFile(rig.root / "lists/blockedurls.lst", "http://a/\r\nhttp://b/\r\nhttp://c/\r\n");
    rig.Window().Load();
    rig.state.lists.LoadList(ListCategory::kBlocked);
    rig.Window().lblTabs_Click(2);
    UrlListStore& lists = rig.state.lists;
    auto* undo = rig.Find<ClickLabel>("lblBlockedUndo");
    // With nothing to take back the control stays in view but is disabled, so its tooltip can
    // still teach the key.
    QVERIFY(undo->isVisibleTo(&rig.Window()));
    QVERIFY(!undo->isEnabled());
    QVERIFY(undo->toolTip().contains(QStringLiteral("Ctrl+Z")));
    const auto tickAndPress = [&](const char* button) {
      lists.Ticks(ListCategory::kBlocked).Set(1, true);
      QTest::mouseClick(rig.Find<PictureButton>(button), Qt::LeftButton);
    };
    tickAndPress("cmdBlockedDelete");
    QCOMPARE(lists.Table(ListCategory::kBlocked).Count(), std::size_t{2});
    QVERIFY(undo->isEnabled());
    QTest::keyClick(rig.Find<QWidget>("pctTabs"), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(lists.Table(ListCategory::kBlocked).Count(), std::size_t{3});
    // The undo reaches back one step, so once it is used there is nothing left to take back.
    QVERIFY(!undo->isEnabled());
    tickAndPress("cmdBlockedAllow");
    QVERIFY(lists.Table(ListCategory::kAllowed).ContainsExact("http://b/"));
    // Undoing a move has to change both lists: the address returns to the blocked one and leaves
    // the allowed one, in memory and in its file.
    QTest::mouseClick(undo, Qt::LeftButton);
    QCOMPARE(lists.Table(ListCategory::kBlocked).Count(), std::size_t{3});
    QCOMPARE(lists.Table(ListCategory::kAllowed).Count(), std::size_t{0});
    QCOMPARE(QString::fromStdString(ReadFile(rig.root / "lists/allowedurls.lst")), QString());
    QVERIFY(rig.reporter.reports.empty());
  }

  // The stats heading is as legible as the tab captions, whatever width it was drawn at: one size
  // for both, and the whole text in view.
  void theStatsHeadingIsAsLegibleAsTheTabCaptions() {
    MainWindowRig rig;
    auto* heading = rig.Find<QLabel>(QStringLiteral("lblSelectDirectory"));
    QVERIFY(heading != nullptr);
    // The caption font is worked out from the tab zones, so the heading must follow whatever size
    // that yields instead of a fixed number.
    const QFont captions = Artwork::TabCaptionFont(FrmMain::TabZones());
    QCOMPARE(heading->font().pixelSize(), captions.pixelSize());
    QVERIFY(heading->font().bold());
    QVERIFY(QFontMetrics(heading->font()).horizontalAdvance(heading->text()) <= heading->width());
    QCOMPARE(heading->pos(), QPoint(4, 2));
  }

  void theWindowIsLaidOutAsDrawn() {
    MainWindowRig rig;
    // Load is not called, so these sizes and positions must already be in place once the window is
    // constructed.
    QCOMPARE(rig.Window().size(), QSize(559, 382));
    // Each rectangle is relative to the control's own parent. Some are wider than the window, such
    // as the header bar at 700 against 559, and Qt cuts off what lies beyond the edge.
    const struct {
      const char* name;
      QRect geometry;
    } controls[] = {
        {"pictHeaderBar", {0, 0, 700, 27}},
        {"fraTopToolbar", {0, 28, 699, 46}},
        {"fraStandardFiles", {0, 76, 697, 305}},
        {"Picture3", {4, 18, 213, 121}},
        {"Picture2", {0, 138, 171, 171}},
        {"pctTabs", {220, -2, 340, 308}},
        {"cmdHelp", {16, 2, 27, 27}},
        {"cmdTutorial", {86, 2, 27, 27}},
        {"cmdHide", {152, 2, 27, 27}},
        {"cmdExit", {214, 2, 27, 27}},
        {"lblTabs0", {4, 6, 61, 29}},
        {"lblTabs4", {292, 4, 41, 29}},
        {"cmbOptionsPopUpMode", {4, 18, 209, 21}},
        {"chkDisableMessengerBlocking", {4, 216, 315, 17}},
        {"lblSaying", {4, 86, 203, 33}},
    };
    for (const auto& control : controls) {
      QWidget* widget = rig.Find<QWidget>(QLatin1String(control.name));
      // Checked before the geometry is read, so a missing control fails by name and does not crash
      // the run.
      QVERIFY2(widget != nullptr, control.name);
      QCOMPARE(widget->geometry(), control.geometry);
    }
    // Every list view is a one-column report under the same header, which ignores clicks.
    for (const char* name : {"lstAllowedURLS", "lstBlockedURLS", "lstNotifyURLs", "lstNewURLs"}) {
      auto* header = rig.Find<UrlListView>(QLatin1String(name))->findChild<QHeaderView*>();
      QVERIFY2(header != nullptr, name);
      QCOMPARE(header->model()->headerData(0, Qt::Horizontal).toString(),
               QStringLiteral("Allowed URLs"));
      QVERIFY(!header->sectionsClickable());
      // A header above the top edge of its view would have a negative top and be cut off.
      QVERIFY(header->geometry().top() >= 0);
    }
  }
};

}  // namespace gobbleroo::test

// Supplies main with a QApplication and runs the slots. The class with Q_OBJECT stands in a source
// file and not in a header, so its moc output has to be included after it.
QTEST_MAIN(gobbleroo::test::MainWindowTest)
#include "MainWindowTest.moc"
