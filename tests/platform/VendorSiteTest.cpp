/*
 * Runs the real server script as a child process and checks that the program's own online code
 * understands its answers. VendorSite starts the script and learns its address from the first line
 * it prints; later lines carry the error reports it received. One test lets VersionCheck download
 * the keyword lists and then loads them with KeywordLists, the other sends an error report and
 * reads it back as JSON.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include "core/lists/KeywordLists.h"
#include "core/online/ErrorReport.h"
#include "core/online/VersionCheck.h"
#include "platform/QtHttpFetcher.h"
#include "support/TestSupport.h"

namespace gobbleroo::test {
namespace {

// server/serve.py on a free loopback port, ended when the test ends.
class VendorSite {
 public:
  // With port 0 the script picks the port and names it in its first output line. If that line does
  // not come or does not match, the base address stays empty, which the tests check before they go
  // on.
  VendorSite() {
    process_.setProgram(QStringLiteral("python3"));
    process_.setArguments({QStringLiteral(GOBBLEROO_SOURCE_DIR "/server/serve.py"),
                           QStringLiteral("--port"), QStringLiteral("0"),
                           QStringLiteral("--quiet")});
    // Keeps error output apart, so that NextLine() sees nothing but standard output.
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start();
    const QString first = NextLine();
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^Serving (http://127\\.0\\.0\\.1:\\d+)$")).match(first);
    if (match.hasMatch()) base_ = match.captured(1).toStdString();
  }
  ~VendorSite() {
    // The script serves until it is ended; waiting for its exit lets the QProcess be destroyed
    // with no child still running.
    process_.kill();
    process_.waitForFinished(5000);
  }
  const std::string& Base() const { return base_; }
  // The next line the site wrote on standard output.
  QString NextLine() {
    // Output can arrive in part of a line, so it waits again after each piece. After 10 seconds
    // without new output, or once the process has ended, it gives up and the line may be empty.
    while (!process_.canReadLine() && process_.waitForReadyRead(10000)) {
    }
    return QString::fromUtf8(process_.readLine()).trimmed();
  }

 private:
  QProcess process_;
  std::string base_;
};

class SilentDialog : public MessageDialog {
 public:
  bool CanAsk() override { return true; }
  int Ask(Display, const std::string&, const std::string&) override {
    ++asked;
    return 1;
  }
  int asked = 0;
};

class NoNotes : public ReleaseNotesWindow {
 public:
  void SetReleaseNotes(const std::string&) override {}
  void Show() override { ++shown; }
  int shown = 0;
};

TEST(VendorSiteTest, TheShippedSiteAnswersTheCheckWithListsThatWork) {
  VendorSite site;
  ASSERT_FALSE(site.Base().empty()) << "serve.py did not start";
  TempDir lists;
  QtHttpFetcher fetcher;
  SilentDialog dialog;
  NoNotes notes;
  // Run() writes the lists into the temporary folder, which is where KeywordLists reads them
  // below.
  VersionCheck(fetcher, dialog, notes, site.Base(), lists.Path()).Run();
  // The site carries this program's own version: nothing to announce.
  EXPECT_EQ(dialog.asked, 0);
  EXPECT_EQ(notes.shown, 0);

  RecordingReporter reporter;
  KeywordLists keywords(reporter, lists.Path());
  keywords.LoadLearnList();
  keywords.LoadNaughtyList();
  EXPECT_TRUE(reporter.reports.empty());
  EXPECT_GE(keywords.Learn().Words().size(), 20u);
  EXPECT_GE(keywords.Naughty().Words().size(), 10u);
  // Some rows guard against matches that are too broad: "download" contains "ad" and "sussex"
  // contains "sex", yet neither address may be found.
  const struct {
    const char* key;
    bool ad;
    bool adult;
  } rows[] = {{"http://ads.example.com/", true, false},
              {"http://adserver.example.net/", true, false},
              {"http://www.example.com/", false, false},
              {"http://download.example.org/", false, false},
              {"http://www.naughty.example.com/", false, true},
              {"http://www.sussex.example.org/", false, false}};
  for (const auto& row : rows) {
    EXPECT_EQ(keywords.Learn().FoundIn(row.key), row.ad) << row.key;
    EXPECT_EQ(keywords.Naughty().FoundIn(row.key), row.adult) << row.key;
  }

  const std::string details = fetcher.OpenURL(site.Base() + VersionCheck::kDetailsPath);
  EXPECT_NE(details.find("1.1.1"), std::string::npos);
}

TEST(VendorSiteTest, ReportsAreWrittenDownOneLineEach) {
  VendorSite site;
  ASSERT_FALSE(site.Base().empty()) << "serve.py did not start";
  QtHttpFetcher fetcher;
  // The ampersand, the equals sign and the line break would split or cut the report if they were
  // not encoded. In the JSON the line break is escaped, so the report still fits on the one line
  // that NextLine() reads.
  ErrorReport::Send(fetcher, site.Base(), 176, 13, "Type mismatch & x=1\nsecond line");
  const QJsonObject report = QJsonDocument::fromJson(site.NextLine().toUtf8()).object();
  EXPECT_EQ(report.value(QStringLiteral("application")).toString(), QStringLiteral("Gobbleroo111"));
  EXPECT_EQ(report.value(QStringLiteral("errorlocation")).toString(), QStringLiteral("176"));
  EXPECT_EQ(report.value(QStringLiteral("errornumber")).toString(), QStringLiteral("13"));
  EXPECT_EQ(report.value(QStringLiteral("errordescription")).toString(),
            QStringLiteral("Type mismatch & x=1\nsecond line"));
  EXPECT_EQ(report.value(QStringLiteral("from")).toString(), QStringLiteral("127.0.0.1"));
}

}  // namespace
}  // namespace gobbleroo::test
