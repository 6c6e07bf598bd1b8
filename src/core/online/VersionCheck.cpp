#include "VersionCheck.h"

#include <memory>

#include "../Version.h"
#include "../lists/CaseFold.h"
#include "../lists/KeywordLists.h"
#include "../lists/ListFile.h"

namespace gobbleroo {

namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr std::size_t kMarkerLineEndSize = 2;

bool StartsWithFolded(std::string_view text, std::string_view marker) {
  if (text.size() < marker.size()) return false;
  for (std::size_t i = 0; i < marker.size(); ++i) {
    if (CaseFold::Fold(text[i]) != marker[i]) return false;
  }
  return true;
}

}  // namespace

VersionCheck::VersionCheck(HttpFetcher& fetcher, MessageDialog& dialog, ReleaseNotesWindow& notes,
                           std::string serverBase, std::string listsFolder, int timeLimitMs)
    : fetcher_(fetcher),
      dialog_(dialog),
      notes_(notes),
      serverBase_(std::move(serverBase)),
      listsFolder_(std::move(listsFolder)),
      timeLimitMs_(timeLimitMs) {}

bool VersionCheck::Wanted(Settings& settings) {
  return settings.ReadNumber(SettingKey::kAutoUpdate) == 1;
}

bool VersionCheck::Plausible(const std::string& answer) {
  return answer.size() == 5 && answer.find('.') != std::string::npos;
}

std::string VersionCheck::NoticeText() const {
  return "I would just like to let you know that there is a new version of this software "
         "available on our web site.  " +
         serverBase_ + kDetailsPath;
}

void VersionCheck::Run() noexcept {
  deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeLimitMs_);
  std::string version;
  if (!Fetch(kVersionPath, version) || !Plausible(version)) return;
  // Any other version counts as new, an older one too: the server knows which one to run.
  if (version != VersionText()) TellAboutNewVersion();
  DownloadKeywords(kLearnPath, "learnlist", KeywordLists::kLearnFile);
  DownloadKeywords(kNaughtyPath, "naughtylist", KeywordLists::kNaughtyFile);
}

bool VersionCheck::Fetch(const char* path, std::string& answer) noexcept {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline_ - std::chrono::steady_clock::now())
                        .count();
  if (left <= 0) return false;
  try {
    answer = fetcher_.OpenURLWithin(serverBase_ + path, static_cast<int>(left));
    return true;
  } catch (...) {
    return false;
  }
}

void VersionCheck::TellAboutNewVersion() noexcept {
  // The notes open once the notice is answered and the notes are in, whichever comes last.
  struct Notice {
    bool answered = false;
    bool fetched = false;
    bool haveNotes = false;
    std::string notes;
  };
  auto notice = std::make_shared<Notice>();
  ReleaseNotesWindow& window = notes_;
  const auto showWhenReady = [&window](Notice& n) {
    if (!n.answered || !n.fetched) return;
    try {
      if (n.haveNotes) window.SetReleaseNotes(n.notes);
    } catch (...) {
    }
    try {
      window.Show();
    } catch (...) {
    }
  };
  try {
    // Nobody to tell without a display; the notes window still opens for a later look.
    if (dialog_.CanAsk()) {
      // The notice does not hold the start-up up: monitoring and the browser requests handed
      // over go on while it is on screen. A dialog that waits for the answer here gives the
      // user's reading time back to the server's time limit.
      const auto asked = std::chrono::steady_clock::now();
      dialog_.AskLater(MessageDialog::Display::kOk, NoticeText(), "", [notice, showWhenReady](int) {
        notice->answered = true;
        showWhenReady(*notice);
      });
      deadline_ += std::chrono::steady_clock::now() - asked;
    } else {
      notice->answered = true;
    }
  } catch (...) {
    notice->answered = true;
  }
  notice->haveNotes = Fetch(kReleaseNotesPath, notice->notes);
  notice->fetched = true;
  showWhenReady(*notice);
}

void VersionCheck::DownloadKeywords(const char* path, std::string_view marker,
                                    const char* fileName) noexcept {
  std::string page;
  if (!Fetch(path, page) || !StartsWithFolded(page, marker)) return;
  // The marker without its line end holds no list: the old file is worth more than nothing.
  const std::size_t listStart = marker.size() + kMarkerLineEndSize;
  if (page.size() < listStart) return;
  try {
    ListFile(listsFolder_ + "/" + fileName).Replace(page.substr(listStart) + kLineEnd);
  } catch (...) {
    // An unwritable file keeps the list of an earlier run.
  }
}

}  // namespace gobbleroo
