/*
 * Drives the program's pictured dialogs with simulated mouse input and checks what a user would
 * see: label texts, button faces, positions, window flags and visibility. Widgets are looked up by
 * object name, so renaming one in a dialog breaks the lookups here. Opened pages, warnings and
 * error reports go to recording objects that a test creates for itself and reads at the end, so
 * the tests share no state and can run in any order. Error reports travel over real HTTP to small
 * servers on the loopback address. Those servers live on the test's own thread and can answer only
 * while an event loop is running.
 */
#include <QLabel>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include "GuiSupport.h"
#include "core/online/VendorServer.h"
#include "core/online/VersionCheck.h"
#include "platform/QtHttpFetcher.h"
#include "support/TestSupport.h"
#include "ui/dialogs/FrmErrors.h"
#include "ui/dialogs/FrmHelp.h"
#include "ui/dialogs/FrmMessages.h"
#include "ui/dialogs/FrmSplash.h"
#include "ui/dialogs/WindowFront.h"
#include "ui/skin/PictureButton.h"

namespace gobbleroo::test {

namespace {

// The label must exist under this object name, since the search result is dereferenced without a
// check. The search covers nested children too.
QString LabelText(QWidget& window, const char* name) {
  return window.findChild<QLabel*>(QLatin1String(name))->text();
}

// Gives null when no picture button has this object name.
PictureButton* Button(QWidget& window, const char* name) {
  return window.findChild<PictureButton*>(QLatin1String(name));
}

// Answers every request with "thanks" and keeps each request line.
class RecordingServer {
 public:
  // Listening without a port number lets the system pick a free one, which Base() then reads back.
  // The handlers capture this object, so it has to stay in place while connections are open.
  RecordingServer() {
    server.listen(QHostAddress::LocalHost);
    QObject::connect(&server, &QTcpServer::newConnection, [this] {
      QTcpSocket* socket = server.nextPendingConnection();
      // Naming the socket as context ends this connection together with the socket.
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
        // One buffer serves all connections, so requests must come one after another; two
        // overlapping ones would be mixed.
        buffer += socket->readAll();
        // A request may arrive in pieces. The blank line that ends the headers shows that the
        // request line is complete, so nothing is recorded or answered before it.
        if (!buffer.contains("\r\n\r\n")) return;
        lines.append(QString::fromLatin1(buffer.left(buffer.indexOf("\r\n"))));
        buffer.clear();
        // Content-Length has to match the body: "thanks" is 6 bytes.
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\nthanks");
        // Qt sends the bytes still waiting to be written before it closes the connection.
        socket->disconnectFromHost();
      });
    });
  }
  // There is no slash at the end, because the request paths appended to it begin with one.
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(server.serverPort()); }
  QTcpServer server;
  QByteArray buffer;
  QStringList lines;
};

}  // namespace

// Qt Test runs each private slot as a test of its own, so a new slot needs no registration.
class SkinnedWindowsTest : public QObject {
  Q_OBJECT

 private slots:
  void aboutBoxShowsTheVersionAndItsButtonsOpenPages() {
    TempDir root;
    QDir().mkpath(QString::fromStdString(root / "help"));
    // An empty file is enough, since the opener only records the page and nothing reads its
    // content.
    QFile index(QString::fromStdString(root / "help/index.html"));
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.close();
    RecordingOpener opener;
    Warnings warnings;
    RecordingReporter reporter;
    HelpOpener help(HelpOpener::HelpFolders(QString::fromStdString(root.Path())), opener, reporter,
                    warnings.Recorder());
    FrmHelp about(reporter, help,
                  QStringLiteral("http://127.0.0.1:9/products/gobbleroo/details.asp"));
    QCOMPARE(about.size(), QSize(368, 213));
    QCOMPARE(LabelText(about, "lblVersion"),
             QStringLiteral("You are currently using version: 1.1.1"));
    QVERIFY(LabelText(about, "Label1")
                .startsWith(QStringLiteral(
                    "Thank you for using the Quorvane Software Gobbleroo 2004: Zestral.  ")));
    // The text sends the user to the "contact us" link at the top right of the help index: the
    // shipped index has it, first in its header, pointing at the vendor's details page.
    QFile shipped(QStringLiteral(GOBBLEROO_SOURCE_DIR "/help/index.html"));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(shipped.readAll());
    // The expected link is built from the program's own constants, so changing the vendor's
    // address or details path fails here until the shipped help page is changed as well. The
    // search text below also pins the link directly after the opening header tag.
    const QString contact = QStringLiteral("<a class=\"contact\" href=\"%1%2\">contact us</a>")
                                .arg(QLatin1String(VendorServer::kDefaultBase),
                                     QLatin1String(VersionCheck::kDetailsPath));
    QVERIFY2(page.indexOf(QStringLiteral("<header>\n") + contact) >= 0, qPrintable(contact));
    // Each button has two faces, the pressed one numbered one above the released one: 5 and 6 for
    // help, 3 and 4 for version, 1 and 2 for cancel.
    const struct {
      const char* name;
      QPoint at;
      int released, pressed;
      const char* caption;
    } buttons[] = {{"cmdHelp", {4, 186}, 5, 6, "Show Help"},
                   {"cmdVersion", {128, 186}, 3, 4, "Check Version"},
                   {"cmdCancel", {252, 186}, 1, 2, "Cancel"}};
    about.show();
    Screenshot(about, QStringLiteral("frmHelp"));
    // The table order matters: Cancel hides the window, so it has to come last.
    for (const auto& b : buttons) {
      PictureButton* button = Button(about, b.name);
      QCOMPARE(button->pos(), b.at);
      QCOMPARE(button->FaceIndex(), b.released);
      QCOMPARE(button->accessibleName(), QLatin1String(b.caption));
      // Press and release are sent separately so that the pressed face can be checked between
      // them.
      QTest::mousePress(button, Qt::LeftButton);
      QCOMPARE(button->FaceIndex(), b.pressed);
      QTest::mouseRelease(button, Qt::LeftButton);
      QCOMPARE(button->FaceIndex(), b.released);
    }
    // Three clicks give two opened pages, help first and then the details page; Cancel adds none.
    QCOMPARE(opener.opened.size(), 2);
    // The canonical path resolves symbolic links, which the temporary folder's path may contain.
    QCOMPARE(opener.opened[0].toLocalFile(), QFileInfo(index).canonicalFilePath());
    QCOMPARE(opener.opened[1].toString(),
             QStringLiteral("http://127.0.0.1:9/products/gobbleroo/details.asp"));
    QVERIFY2(!about.isVisible(), "Cancel hides it");
    QVERIFY(warnings.shown.isEmpty());
    QVERIFY(reporter.reports.empty());
  }

  void theHelpOpenerTellsWhatWentWrong() {
    TempDir root;
    QDir().mkpath(QString::fromStdString(root / "help"));
    QFile page(QString::fromStdString(root / "help/page7.html"));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.close();
    // The last column counts pages handed to the opener, not pages that opened. A browser that
    // fails to start therefore counts 1, while a missing program or a missing page stops earlier
    // and counts 0. Only page7.html was created above, which makes page9.html the missing one.
    const struct {
      const char* name;
      bool present, starts;
      const char* page;
      QString warning;
      int opened;
    } cases[] = {
        {"opens", true, true, "page7.html", QString(), 1},
        {"no program to open pages", false, true, "page7.html",
         QStringLiteral("Browser Not Found: Could not find associated Browser"), 0},
        {"the page is missing", true, true, "page9.html",
         QStringLiteral("URL Failed: Web Page not Opened"), 0},
        {"the browser does not start", true, false, "page7.html",
         QStringLiteral("URL Failed: Web Page not Opened"), 1},
    };
    for (const auto& c : cases) {
      // A new opener and warning list for each row keep the counts from adding up across rows.
      RecordingOpener opener;
      opener.present = c.present;
      opener.starts = c.starts;
      Warnings warnings;
      RecordingReporter reporter;
      HelpOpener help({QString::fromStdString(root / "help")}, opener, reporter,
                      warnings.Recorder());
      help.OpenHelpPage(QLatin1String(c.page));
      QVERIFY2(opener.opened.size() == c.opened, c.name);
      // An empty warning in the table means that no warning at all may appear, not one with empty
      // text.
      QCOMPARE(warnings.shown, c.warning.isEmpty() ? QStringList() : QStringList{c.warning});
    }
  }

  void errorWindowShowsTheLatestReportAndSendsIt() {
    RecordingServer server;
    QtHttpFetcher fetcher(5000);
    FrmErrors errors(fetcher, server.Base(), "/home/alice");
    QVERIFY2(!errors.isVisible(), "no window before the first report");
    errors.SetErrorNumber(53);
    errors.SetErrorLocation(179);
    errors.SetErrorDescription("File not found: /home/alice/lists/a b&c.lst");
    errors.Show();
    // The second report replaces all three values of the first while the window is already open.
    // Only these later values may appear in the labels and in the request.
    errors.SetErrorNumber(-13);
    errors.SetErrorLocation(176);
    errors.SetErrorDescription("Type mismatch in /home/alice/x");
    errors.Show();
    QVERIFY(errors.isVisible());
    QCOMPARE(errors.size(), QSize(325, 281));
    QCOMPARE(LabelText(errors, "lblErrorLocation"), QStringLiteral("Error Location: 176"));
    QCOMPARE(LabelText(errors, "lblErrorNumber"), QStringLiteral("Error Number: -13"));
    QCOMPARE(LabelText(errors, "lblErrorDescription"),
             QStringLiteral("Error Description: Type mismatch in /home/alice/x"));
    Screenshot(errors, QStringLiteral("frmErrors"));
    // The checks that follow do not wait, so the click must return only after the request has been
    // served. That requires sending to run an event loop, as the server shares this thread.
    QTest::mouseClick(Button(errors, "cmdSendError"), Qt::LeftButton);
    QVERIFY(!errors.isVisible());
    // The home folder is shortened before the text is percent-encoded: "/home/alice/x" becomes
    // "~/x" and then "~%2Fx", while spaces become "%20". The single entry also shows that showing
    // a report sends nothing by itself.
    QCOMPARE(server.lines,
             QStringList{QStringLiteral(
                 "GET /products/errorreport.asp?application=Gobbleroo111&errorlocation=176"
                 "&errornumber=-13&errordescription=Type%20mismatch%20in%20~%2Fx HTTP/1.1")});

    // No server: the window still hides, and nothing more is reported.
    FrmErrors offline(fetcher, "http://127.0.0.1:1", "/home/alice");
    offline.Show();
    QTest::mouseClick(Button(offline, "cmdSendError"), Qt::LeftButton);
    QVERIFY(!offline.isVisible());
    // No setter was called on this window, so a location other than 0 would mean that the failed
    // send had been reported as a new error.
    QCOMPARE(offline.ErrorLocation, 0);

    errors.Show();
    QTest::mouseClick(Button(errors, "cmdCancel"), Qt::LeftButton);
    QVERIFY(!errors.isVisible());
    QCOMPARE(errors.ErrorLocation, 176);  // Cancel keeps the values
    // Still the one request from the earlier click, so Cancel sent nothing.
    QCOMPARE(server.lines.size(), 1);
  }

  // "Oops! ... The error window says what went wrong": the message must not cover that window,
  // whichever of the two comes first.
  void theErrorWindowStaysInSightBesideAMessage() {
    QtHttpFetcher fetcher(500);
    RecordingOpener opener;
    Warnings warnings;
    RecordingReporter reporter;
    HelpOpener help({}, opener, reporter, warnings.Recorder());
    // Both windows are built anew for each order, so positions from the first round cannot help
    // the second.
    for (const bool errorFirst : {true, false}) {
      FrmErrors errors(fetcher, "http://127.0.0.1:1", "/home/alice");
      FrmMessages dialog(reporter, help, true);
      const auto report = [&] {
        errors.SetErrorLocation(181);
        errors.Show();
      };
      if (errorFirst) report();
      dialog.AskLater(MessageDialog::Display::kOk, "Oops!  I could not save my blocked list.", "",
                      [](int) {});
      if (!errorFirst) report();
      // Waiting here runs the event loop, so a message that is shown only after AskLater returns
      // still counts.
      QTRY_VERIFY(dialog.isVisible() && errors.isVisible());
      const QRect screen = errors.screen()->availableGeometry();
      // Side by side where the screen holds both (not at QT_SCALE_FACTOR=2 off-screen).
      if (screen.width() >= dialog.frameGeometry().width() + errors.frameGeometry().width() + 16) {
        // This is polled as well, because a window may be moved aside after it has become visible.
        QTRY_VERIFY2(!errors.frameGeometry().intersects(dialog.frameGeometry()),
                     errorFirst ? "error window first" : "message first");
      }
      QVERIFY(screen.contains(errors.frameGeometry()));
      // Answering the message must close the message alone and leave the error window open.
      QTest::mouseClick(dialog.findChild<PictureButton*>(QStringLiteral("cmd2")), Qt::LeftButton);
      QTRY_VERIFY(!dialog.isVisible());
      QVERIFY(errors.isVisible());
    }
    QVERIFY(reporter.reports.empty());
  }

  void sendReportSendsOncePerClickAndShowsItIsBusy() {
    // A server that takes its time, so a second click lands while the first report is sent.
    QTcpServer slow;
    slow.listen(QHostAddress::LocalHost);
    int requests = 0;
    connect(&slow, &QTcpServer::newConnection, [&] {
      QTcpSocket* socket = slow.nextPendingConnection();
      ++requests;
      // The reply comes 600 ms after the connection, well after the probe at 200 ms. The socket as
      // context cancels the timer if the socket goes away first.
      QTimer::singleShot(600, socket, [socket] {
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
        socket->disconnectFromHost();
      });
    });
    QtHttpFetcher fetcher(5000);
    FrmErrors errors(fetcher, "http://127.0.0.1:" + std::to_string(slow.serverPort()), "/h");
    errors.SetErrorLocation(101);
    errors.Show();
    bool busy = false;
    bool disabled = false;
    // The probe is armed before the click because the click does not return until sending is over;
    // it fires inside that wait. It only stores what it sees, since a failing QVERIFY in a lambda
    // would leave just the lambda and not the test.
    QTimer::singleShot(200, [&] {
      busy = QApplication::overrideCursor() != nullptr &&
             QApplication::overrideCursor()->shape() == Qt::BusyCursor;
      disabled =
          !Button(errors, "cmdSendError")->isEnabled() && !Button(errors, "cmdCancel")->isEnabled();
      // Both buttons should be disabled by now, so these clicks must neither send a second report
      // nor cancel the first.
      QTest::mouseClick(Button(errors, "cmdSendError"), Qt::LeftButton);
      QTest::mouseClick(Button(errors, "cmdCancel"), Qt::LeftButton);
    });
    QTest::mouseClick(Button(errors, "cmdSendError"), Qt::LeftButton);
    // Leaves time for a wrongly started second request to reach the server before the count is
    // checked.
    QTest::qWait(300);
    QCOMPARE(requests, 1);
    QVERIFY(busy);
    QVERIFY(disabled);
    QVERIFY(!errors.isVisible());
    // It comes up in front of every window without taking the keyboard.
    QVERIFY(errors.testAttribute(Qt::WA_ShowWithoutActivating));
    QVERIFY(errors.windowFlags() & Qt::WindowStaysOnTopHint);
    // Null means that no override cursor is left, so the busy cursor was taken back after sending.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QVERIFY(Button(errors, "cmdSendError")->isEnabled());
  }

  void theHeaderDragsTheWindowWithTheLeftButtonAlone() {
    RecordingReporter reporter;
    RecordingOpener opener;
    Warnings warnings;
    HelpOpener help({}, opener, reporter, warnings.Recorder());
    FrmHelp window(reporter, help, QString());
    window.show();
    // A known starting position lets the checks below use exact coordinates.
    window.move(100, 100);
    QWidget* header = window.findChild<QWidget*>(QStringLiteral("pictHeaderBar"));
    QCOMPARE(header->toolTip(), QStringLiteral("Click here and drag to move this window"));
    QCOMPARE(header->geometry(), QRect(0, 0, 700, 28));
    const QPoint grip(50, 10);
    // Performs one whole press, move and release. The move event is built by hand so that the
    // caller can choose which buttons count as held during it; a move names no button of its own,
    // hence Qt::NoButton.
    const auto drag = [&](Qt::MouseButtons held, const QPoint& by) {
      QTest::mousePress(header, Qt::LeftButton, {}, grip);
      QMouseEvent move(QEvent::MouseMove, QPointF(grip + by),
                       header->mapToGlobal(QPointF(grip + by)), Qt::NoButton, held, Qt::NoModifier);
      QCoreApplication::sendEvent(header, &move);
      QTest::mouseRelease(header, Qt::LeftButton, {}, grip + by);
    };
    // With both buttons held the window must stay put. The same movement with the left button
    // alone then shifts it from (100, 100) by (30, 20) to (130, 120).
    drag(Qt::LeftButton | Qt::RightButton, QPoint(30, 20));
    QCOMPARE(window.pos(), QPoint(100, 100));
    drag(Qt::LeftButton, QPoint(30, 20));
    QCOMPARE(window.pos(), QPoint(130, 120));
    QVERIFY(reporter.reports.empty());
  }

  void theSplashFiresItsStartUpOnceASecondAfterOpening() {
    FrmSplash splash;
    QCOMPARE(splash.size(), QSize(450, 250));
    auto* status = splash.findChild<QLabel*>(QStringLiteral("lblStatus"));
    QCOMPARE(status->text(), QStringLiteral("Loading..."));
    // Inside the one-pixel frame, tall enough for its text, centred under the product's name.
    QCOMPARE(status->geometry().topLeft(), QPoint(152, 234));
    // Starting at x 152, a width of 295 ends at pixel 446, inside the frame's inner area, which
    // runs from 1 to 448.
    QCOMPARE(status->width(), 295);
    QVERIFY(QRect(1, 1, 448, 248).contains(status->geometry()));
    QVERIFY(QFontMetrics(status->font()).height() <= status->height());
    QCOMPARE(status->alignment(), Qt::AlignCenter);
    int fired = 0;
    connect(&splash.InitializeTimer(), &QTimer::timeout, [&] { ++fired; });
    // The timer must be idle until the window is shown, so building the splash early does not
    // start the countdown.
    QVERIFY(!splash.InitializeTimer().isActive());
    splash.show();
    QCOMPARE(splash.InitializeTimer().interval(), 1000);
    QTRY_COMPARE_WITH_TIMEOUT(fired, 1, 3000);
    // Showing the window again must not restart the timer. The wait of 1300 ms is longer than the
    // 1000 ms interval, so a second firing would be counted.
    splash.hide();
    splash.show();
    QTest::qWait(1300);
    QCOMPARE(fired, 1);
    splash.SetStatus(QStringLiteral("Checking for newer version"));
    Screenshot(splash, QStringLiteral("frmSplash"));
  }

  // The calls build on each other: -1 sets the topmost flag, 5 must leave it set, and 0 clears it.
  void bringToFrontSetsAndReleasesTopmostWithoutMoving() {
    RecordingReporter reporter;
    QWidget window;
    window.setGeometry(40, 50, 200, 100);
    WindowFront::BringToFront(&window, -1, reporter);
    QVERIFY2(window.isVisible(), "a hidden window is shown");
    QVERIFY(window.windowFlags() & Qt::WindowStaysOnTopHint);
    WindowFront::BringToFront(&window, 5, reporter);
    QVERIFY2(window.windowFlags() & Qt::WindowStaysOnTopHint, "other values only raise");
    WindowFront::BringToFront(&window, 0, reporter);
    QVERIFY(!(window.windowFlags() & Qt::WindowStaysOnTopHint));
    // Changing a visible widget's window flags hides it in Qt, so it has to be shown again
    // afterwards, and at its old place.
    QVERIFY(window.isVisible());
    QCOMPARE(window.geometry(), QRect(40, 50, 200, 100));
    WindowFront::BringToFront(nullptr, -1, reporter);
    // A null window is reported as location 174 instead of being used. As this is the only entry,
    // the three calls before it reported nothing.
    QCOMPARE(reporter.Locations(), std::vector<int>{174});
  }
};

}  // namespace gobbleroo::test

// Supplies main() and the application object that widgets need before they can be created. The moc
// include after it is required because the Q_OBJECT class is defined in a source file rather than
// a header.
QTEST_MAIN(gobbleroo::test::SkinnedWindowsTest)
#include "SkinnedWindowsTest.moc"
