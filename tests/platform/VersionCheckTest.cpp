/*
 * Runs VersionCheck against a loopback server and looks at what it leaves behind: the order of the
 * requests, the question asked, the notes shown and the two keyword files. A map from path to page
 * feeds the server. The dialog and the notes window record their calls and can be told to fail.
 * The lists folder starts with old files, so a replaced file can be told from one that was kept.
 * Further tests cover failing steps, the shared time limit and the setting that decides whether
 * the check is wanted.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <algorithm>
#include <map>
#include <optional>
#include <thread>

#include "core/Failure.h"
#include "core/online/VersionCheck.h"
#include "platform/QtHttpFetcher.h"
#include "support/LoopbackServer.h"
#include "support/TestSupport.h"

namespace gobbleroo::test {
namespace {

using Display = MessageDialog::Display;

// The old contents differ from what the pages would produce, so finding them again proves that the
// file was left alone.
constexpr char kOldLearn[] = "old-learn\r\n";
constexpr char kOldNaughty[] = "old-naughty\r\n";
constexpr char kErrorPage[] = "<html><body><h1>404 Not Found</h1></body></html>";

// One page of the vendor's server: status 0 never answers.
struct Page {
  // A page without further details is a 404 with an HTML body. The fetcher returns such a body as
  // an answer, so the check itself has to see that it is neither a version nor a list.
  int status = 404;
  std::string body = kErrorPage;
};
Page Ok(std::string body) {
  return {200, std::move(body)};
}
const Page kMissing;
const Page kSilent{0, ""};

// Notes with each question how many requests the server had seen by then, which shows whether the
// user was told before or after a fetch.
class RecordingDialog : public MessageDialog {
 public:
  struct Question {
    Display display;
    std::string message;
    std::string subject;
    int requestsBefore;
  };
  explicit RecordingDialog(const LoopbackServer& server) : server_(server) {}
  bool CanAsk() override { return canAsk; }
  int Ask(Display display, const std::string& message, const std::string& subject) override {
    // Recorded before the wait and the throw, so a dialog that fails still leaves its question
    // behind.
    asked.push_back({display, message, subject, static_cast<int>(server_.Requests().size())});
    std::this_thread::sleep_for(std::chrono::milliseconds(readingMs));
    if (fail) throw Failure(Failure::kInternalError, "dialog gone");
    return 1;
  }
  bool canAsk = true;
  bool fail = false;
  // How long the user takes to answer.
  int readingMs = 0;
  std::vector<Question> asked;

 private:
  const LoopbackServer& server_;
};

class RecordingNotes : public ReleaseNotesWindow {
 public:
  void SetReleaseNotes(const std::string& text) override {
    // The same flag makes both calls throw, so a failing window never gets notes and is never
    // counted as shown.
    if (fail) throw Failure(Failure::kInternalError, "window gone");
    notes = text;
  }
  void Show() override {
    if (fail) throw Failure(Failure::kInternalError, "window gone");
    ++shown;
  }
  bool fail = false;
  // Without a value until notes are set, which keeps "never set" apart from an empty text.
  std::optional<std::string> notes;
  int shown = 0;
};

// The vendor's server on loopback with the keyword files of an earlier run in the lists folder.
class VersionCheckFixture {
 public:
  // The members are built in the order they are declared: the pages before the server that looks
  // them up, the server before the dialog that counts its requests, and the check last because its
  // constructor takes the others. The old list files are written here, before a test can call
  // Run().
  explicit VersionCheckFixture(std::map<std::string, Page> pages,
                               int timeLimitMs = VersionCheck::kTimeLimitMs)
      : pages_(std::move(pages)),
        server_([this](const QString&, const QString& path) {
          // A path that is not in the map gets the 404 page, so an unexpected request is answered
          // and shows up in Paths().
          const auto it = pages_.find(path.toStdString());
          const Page page = it == pages_.end() ? kMissing : it->second;
          return LoopbackServer::Response{page.status, QByteArray::fromStdString(page.body), {}};
        }),
        dialog_(server_),
        check_(fetcher_, dialog_, notes_, Base(), lists_.Path(), timeLimitMs) {
    WriteFile(lists_ / "learn.lst", kOldLearn);
    WriteFile(lists_ / "naughty.lst", kOldNaughty);
  }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(server_.Port()); }
  // The paths asked for, in order.
  std::vector<std::string> Paths() const {
    std::vector<std::string> paths;
    const std::string prefix = Base();
    for (const QString& request : server_.Requests()) {
      // The recorded requests are whole URLs. Cutting off the base leaves the path, ready to
      // compare with the path constants of VersionCheck.
      paths.push_back(request.toStdString().substr(prefix.size()));
    }
    return paths;
  }

  std::map<std::string, Page> pages_;
  LoopbackServer server_;
  // Short, so that a server that never answers costs little.
  QtHttpFetcher fetcher_{400};
  RecordingDialog dialog_;
  RecordingNotes notes_;
  TempDir lists_;
  VersionCheck check_;
};

constexpr const char* kV = VersionCheck::kVersionPath;
constexpr const char* kW = VersionCheck::kReleaseNotesPath;
constexpr const char* kL = VersionCheck::kLearnPath;
constexpr const char* kN = VersionCheck::kNaughtyPath;

// One set of answers and what must follow from it: whether the user is told, the exact order of
// requests, the contents of both files afterwards and the notes handed to the window.
struct Case {
  const char* name;
  Page version;
  Page learn;
  Page naughty;
  Page notes;
  bool notice;
  std::vector<std::string> paths;
  std::string learnFile;
  std::string naughtyFile;
  std::optional<std::string> notesShown;
};

// GoogleTest finds this by its name and the type's namespace, and so reports a failing case by
// name instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

// The marker and the two characters after it are dropped and a line end is added: 9 + 2 characters
// go, and "adserv\r\nbanner\r\n" is left for the file.
const Page kLearnPage = Ok("learnlist\r\nadserv\r\nbanner");
const Page kNaughtyPage = Ok("naughtylist\r\nxxx");

// A usable version has five characters with a dot among them; "1.10.2", "112", "11200" and
// "1.1.1\r\n" each end the run after the first request. Any other version than 1.1.1 is announced,
// even the older 1.0.9. A list page must begin with its marker, in upper or lower case, followed
// by at least two characters, whatever they are: "LearnList--adserv" gives "adserv", while
// "naughtylist\r" is one short and keeps the old file. Nothing after the two characters is fine
// and writes a lone line end.
const Case kCases[] = {
    {"SameVersion",
     Ok("1.1.1"),
     kLearnPage,
     kNaughtyPage,
     Ok("news"),
     false,
     {kV, kL, kN},
     "adserv\r\nbanner\r\n",
     "xxx\r\n",
     std::nullopt},
    {"NewerVersion",
     Ok("1.2.0"),
     kLearnPage,
     kNaughtyPage,
     Ok("news"),
     true,
     {kV, kW, kL, kN},
     "adserv\r\nbanner\r\n",
     "xxx\r\n",
     "news"},
    {"OlderVersion",
     Ok("1.0.9"),
     kLearnPage,
     kNaughtyPage,
     Ok("news"),
     true,
     {kV, kW, kL, kN},
     "adserv\r\nbanner\r\n",
     "xxx\r\n",
     "news"},
    {"SixCharacters",
     Ok("1.10.2"),
     kLearnPage,
     kNaughtyPage,
     Ok("news"),
     false,
     {kV},
     kOldLearn,
     kOldNaughty,
     std::nullopt},
    {"NoDot",
     Ok("112"),
     kLearnPage,
     kNaughtyPage,
     Ok("news"),
     false,
     {kV},
     kOldLearn,
     kOldNaughty,
     std::nullopt},
    {"FiveCharactersNoDot",
     Ok("11200"),
     kLearnPage,
     kNaughtyPage,
     Ok("news"),
     false,
     {kV},
     kOldLearn,
     kOldNaughty,
     std::nullopt},
    {"VersionWithLineEnd",
     Ok("1.1.1\r\n"),
     kLearnPage,
     kNaughtyPage,
     Ok("news"),
     false,
     {kV},
     kOldLearn,
     kOldNaughty,
     std::nullopt},
    {"VersionPageMissing",
     kMissing,
     kLearnPage,
     kNaughtyPage,
     Ok("news"),
     false,
     {kV},
     kOldLearn,
     kOldNaughty,
     std::nullopt},
    {"VersionNeverAnswers",
     kSilent,
     kLearnPage,
     kNaughtyPage,
     Ok("news"),
     false,
     {kV},
     kOldLearn,
     kOldNaughty,
     std::nullopt},
    {"MarkersInMixedCase",
     Ok("1.1.1"),
     Ok("LearnList--adserv"),
     Ok("NAUGHTYlist\r\nxxx"),
     Ok("news"),
     false,
     {kV, kL, kN},
     "adserv\r\n",
     "xxx\r\n",
     std::nullopt},
    {"PagesHoldOnlyTheMarkerLine",
     Ok("1.1.1"),
     Ok("learnlist\r\n"),
     Ok("naughtylist\r\n"),
     Ok("news"),
     false,
     {kV, kL, kN},
     "\r\n",
     "\r\n",
     std::nullopt},
    {"MarkerWithoutItsLineEnd",
     Ok("1.1.1"),
     Ok("learnlist"),
     Ok("naughtylist\r"),
     Ok("news"),
     false,
     {kV, kL, kN},
     kOldLearn,
     kOldNaughty,
     std::nullopt},
    {"ListEndingInALineEnd",
     Ok("1.1.1"),
     Ok("learnlist\r\nadserv\r\n"),
     kNaughtyPage,
     Ok("news"),
     false,
     {kV, kL, kN},
     "adserv\r\n\r\n",
     "xxx\r\n",
     std::nullopt},
    {"MarkerNotAtTheStart",
     Ok("1.1.1"),
     Ok(" learnlist\r\nadserv"),
     Ok("xxx\r\nnaughtylist"),
     Ok("news"),
     false,
     {kV, kL, kN},
     kOldLearn,
     kOldNaughty,
     std::nullopt},
    {"KeywordPagesMissing",
     Ok("1.1.1"),
     kMissing,
     kMissing,
     Ok("news"),
     false,
     {kV, kL, kN},
     kOldLearn,
     kOldNaughty,
     std::nullopt},
    {"NaughtyPageMissing",
     Ok("1.1.1"),
     kLearnPage,
     kMissing,
     Ok("news"),
     false,
     {kV, kL, kN},
     "adserv\r\nbanner\r\n",
     kOldNaughty,
     std::nullopt},
    {"ReleaseNotesNeverAnswer",
     Ok("1.2.0"),
     kLearnPage,
     kNaughtyPage,
     kSilent,
     true,
     {kV, kW, kL, kN},
     "adserv\r\nbanner\r\n",
     "xxx\r\n",
     std::nullopt},
};

class VersionCheckTest : public ::testing::TestWithParam<Case> {};

TEST_P(VersionCheckTest, AsksInOrderAndReplacesOnlyWhatItShould) {
  const Case& c = GetParam();
  VersionCheckFixture f({{kV, c.version}, {kW, c.notes}, {kL, c.learn}, {kN, c.naughty}});
  f.check_.Run();

  EXPECT_EQ(f.Paths(), c.paths);
  EXPECT_EQ(ReadFile(f.lists_ / "learn.lst"), c.learnFile);
  EXPECT_EQ(ReadFile(f.lists_ / "naughty.lst"), c.naughtyFile);
  // Stops the test on a wrong count, because the block below reads the first question.
  ASSERT_EQ(f.dialog_.asked.size(), c.notice ? 1u : 0u);
  // The window is opened even when the notes page never answers; then it is shown once and the
  // notes have no value.
  EXPECT_EQ(f.notes_.shown, c.notice ? 1 : 0);
  EXPECT_EQ(f.notes_.notes, c.notesShown);
  if (c.notice) {
    const RecordingDialog::Question& q = f.dialog_.asked[0];
    EXPECT_EQ(q.display, Display::kOk);
    EXPECT_EQ(q.message,
              "I would just like to let you know that there is a new version of this software "
              "available on our web site.  " +
                  f.Base() + "/products/gobbleroo/details.asp");
    EXPECT_EQ(q.subject, "");
    // Told before the release notes are fetched.
    EXPECT_EQ(q.requestsBefore, 1);
  }
}

// GoogleTest takes only letters, digits and underscores in these names, and each may occur once,
// so the case names have to keep to that.
INSTANTIATE_TEST_SUITE_P(Answers, VersionCheckTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VersionCheckWithoutAsking, NobodyToTellStillOpensTheNotesAndDownloads) {
  VersionCheckFixture f(
      {{kV, Ok("1.2.0")}, {kW, Ok("news")}, {kL, kLearnPage}, {kN, kNaughtyPage}});
  // Ask() must then not be called at all, but the notes window and the downloads do not depend on
  // it.
  f.dialog_.canAsk = false;
  f.check_.Run();
  EXPECT_TRUE(f.dialog_.asked.empty());
  EXPECT_EQ(f.notes_.shown, 1);
  EXPECT_EQ(ReadFile(f.lists_ / "naughty.lst"), "xxx\r\n");
}

// Counts the names that do not begin with a dot, which leaves out "." and "..". The folder must
// exist.
int Entries(const std::string& folder) {
  int n = 0;
  DIR* dir = ::opendir(folder.c_str());
  while (const dirent* entry = ::readdir(dir)) n += entry->d_name[0] != '.' ? 1 : 0;
  ::closedir(dir);
  return n;
}

// Three steps fail in one run: the question, the notes window and the replacing of learn.lst. The
// four requests are still made and naughty.lst is still replaced. The two entries counted at the
// end are the learn.lst folder and naughty.lst; a leftover temporary file would make a third.
TEST(VersionCheckFailures, AFailingStepIsSkippedAndTheNextOneRuns) {
  VersionCheckFixture f(
      {{kV, Ok("1.2.0")}, {kW, Ok("news")}, {kL, kLearnPage}, {kN, kNaughtyPage}});
  f.dialog_.fail = true;
  f.notes_.fail = true;
  // A folder where learn.lst should be: it cannot be replaced.
  ::unlink((f.lists_ / "learn.lst").c_str());
  ASSERT_EQ(::mkdir((f.lists_ / "learn.lst").c_str(), 0755), 0);
  f.check_.Run();
  EXPECT_EQ(f.Paths(), (std::vector<std::string>{kV, kW, kL, kN}));
  EXPECT_EQ(ReadFile(f.lists_ / "naughty.lst"), "xxx\r\n");
  // Nothing half-written is left behind.
  EXPECT_EQ(Entries(f.lists_.Path()), 2);
}

// Each request may take the fetcher's 400 ms; together they get 600 ms, so a server that stalls
// page after page holds the start-up up once, not four times.
TEST(VersionCheckTimeLimit, StalledPagesShareOneLimit) {
  // The version answers at once and the notes use up 400 of the 600 ms. At most about 200 ms are
  // left for the learn page, which stalls as well, so nothing remains for the naughty page
  // although it would answer.
  VersionCheckFixture f({{kV, Ok("1.2.0")}, {kW, kSilent}, {kL, kSilent}, {kN, kNaughtyPage}}, 600);
  f.check_.Run();
  // The learn page gets what is left, if anything on a busy machine; the naughty page nothing.
  const std::vector<std::string> paths = f.Paths();
  // Guards the range of two taken below.
  ASSERT_GE(paths.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(paths.begin(), paths.begin() + 2),
            (std::vector<std::string>{kV, kW}));
  EXPECT_EQ(std::count(paths.begin(), paths.end(), kN), 0) << "the time was up";
  EXPECT_EQ(ReadFile(f.lists_ / "naughty.lst"), kOldNaughty);
}

// Ample time for the four loopback requests on a busy machine, but less than the reading time.
TEST(VersionCheckTimeLimit, TheUsersReadingTimeDoesNotCount) {
  VersionCheckFixture f({{kV, Ok("1.2.0")}, {kW, Ok("news")}, {kL, kLearnPage}, {kN, kNaughtyPage}},
                        2000);
  // If these 3000 ms counted against the limit of 2000, the time would be up before the notes were
  // asked for and the path list would end after the version.
  f.dialog_.readingMs = 3000;
  f.check_.Run();
  EXPECT_EQ(f.Paths(), (std::vector<std::string>{kV, kW, kL, kN}));
  EXPECT_EQ(ReadFile(f.lists_ / "naughty.lst"), "xxx\r\n");
}

// An absent setting counts as 1, so the check is on by default. The value 1.5 shows that a number
// is not cut down to 1 first.
TEST(VersionCheckWanted, OnlyAnAutoUpdateOfExactlyOne) {
  const struct {
    std::optional<std::string> stored;
    bool wanted;
  } rows[] = {{std::nullopt, true}, {"1", true},   {"0", false},
              {"2", false},         {"-1", false}, {"1.5", false}};
  for (const auto& row : rows) {
    MemorySettingsStore store;
    if (row.stored) store.values["AutoUpdate"] = *row.stored;
    Settings settings(store);
    EXPECT_EQ(VersionCheck::Wanted(settings), row.wanted) << row.stored.value_or("(absent)");
  }
  MemorySettingsStore store;
  // Text that is no number is not taken as a "no"; it throws, and the caller has to deal with
  // that.
  store.values["AutoUpdate"] = "yes";
  Settings settings(store);
  EXPECT_THROW(VersionCheck::Wanted(settings), Failure);
}

}  // namespace
}  // namespace gobbleroo::test
