// The vendor's answers, any bytes: the version answer, the release notes and both keyword pages
// (some requests failing). The check never throws or crashes, and a keyword file ends either as
// it was or as the list its page carried after the marker line.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "core/Failure.h"
#include "core/lists/KeywordLists.h"
#include "core/online/VersionCheck.h"

namespace {

using gobbleroo::VersionCheck;

class PagesFetcher : public gobbleroo::HttpFetcher {
 public:
  std::string OpenURL(const std::string& url) override {
    const auto page = pages.find(url.substr(url.find("/products/")));
    if (page == pages.end()) throw gobbleroo::Failure(gobbleroo::Failure::kNetworkError, "none");
    return page->second;
  }
  std::map<std::string, std::string> pages;
};

class Nobody : public gobbleroo::MessageDialog {
 public:
  bool CanAsk() override { return true; }
  int Ask(Display, const std::string&, const std::string&) override { return 0; }
};

class Notes : public gobbleroo::ReleaseNotesWindow {
 public:
  void SetReleaseNotes(const std::string&) override {}
  void Show() override {}
};

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void Write(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// The file after the check: as it was, or the page's list.
void Check(const std::string& path, const std::string& before, const std::string& page,
           const char* marker) {
  const std::string after = Read(path);
  if (after == before) return;
  const std::size_t start = std::string(marker).size() + 2;
  if (page.size() < start || after != page.substr(start) + "\r\n") std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  // Files on a memory file system: every run writes them.
  static const std::string folder = [] {
    char name[] = "/dev/shm/version-check-fuzz-XXXXXX";
    return std::string(::mkdtemp(name) != nullptr ? name : "/tmp");
  }();
  const std::string learn = folder + "/" + gobbleroo::KeywordLists::kLearnFile;
  const std::string naughty = folder + "/" + gobbleroo::KeywordLists::kNaughtyFile;
  const std::string before = "old\r\n";
  Write(learn, before);
  Write(naughty, before);

  FuzzedDataProvider input(bytes, size);
  PagesFetcher fetcher;
  for (const char* path : {VersionCheck::kVersionPath, VersionCheck::kLearnPath,
                           VersionCheck::kNaughtyPath, VersionCheck::kReleaseNotesPath}) {
    const bool answers = input.ConsumeBool();
    std::string page = input.ConsumeRandomLengthString(1 << 16);
    if (answers) fetcher.pages[path] = std::move(page);
  }
  Nobody dialog;
  Notes notes;
  VersionCheck(fetcher, dialog, notes, "http://vendor.localhost", folder).Run();
  Check(learn, before, fetcher.pages[VersionCheck::kLearnPath], "learnlist");
  Check(naughty, before, fetcher.pages[VersionCheck::kNaughtyPath], "naughtylist");
  return 0;
}
