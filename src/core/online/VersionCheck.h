#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "../ports/HttpFetcher.h"
#include "../ports/MessageDialog.h"
#include "../ports/ReleaseNotesWindow.h"
#include "../settings/Settings.h"

namespace gobbleroo {

// The start-up's one look at the vendor's server: is there another version (then tell the user
// and show the release notes), and fresh keyword lists. Runs on the caller's thread, one request
// after the other, and never stops the start-up: every failure is ignored. All its requests
// share one time limit, so a server that answers slowly or not at all holds the start-up up by
// that limit at most, however many pages it stalls.
class VersionCheck {
 public:
  static constexpr const char* kVersionPath = "/products/gobbleroo/version.asp";
  static constexpr const char* kReleaseNotesPath = "/products/gobbleroo/whatsnew.html";
  static constexpr const char* kLearnPath = "/products/gobbleroo/learn.html";
  static constexpr const char* kNaughtyPath = "/products/gobbleroo/naughty.html";
  static constexpr const char* kDetailsPath = "/products/gobbleroo/details.asp";

  // The time limit of one check: that of one request.
  static constexpr int kTimeLimitMs = 10000;

  // serverBase: the vendor's server without a trailing "/"; listsFolder: where learn.lst and
  // naughty.lst live.
  VersionCheck(HttpFetcher& fetcher, MessageDialog& dialog, ReleaseNotesWindow& notes,
               std::string serverBase, std::string listsFolder, int timeLimitMs = kTimeLimitMs);

  // Whether the start-up runs the check at all: "AutoUpdate" read as a number is exactly 1. A
  // value that is not a number is thrown for the start-up to report.
  static bool Wanted(Settings& settings);

  // Asks for the version; when the answer is well formed and differs from ours, tells the user
  // (when somebody can be asked) and opens the release notes once the user has answered; then,
  // for any well-formed answer, replaces each keyword file whose page carries its marker. It does
  // not wait for the user's answer.
  void Run() noexcept;

  // A version answer is taken only when it is five characters long and holds a ".".
  static bool Plausible(const std::string& answer);
  // What the user is told when another version exists.
  std::string NoticeText() const;

 private:
  // False when no answer came (the failure is dropped) or the check's time is up.
  bool Fetch(const char* path, std::string& answer) noexcept;
  void TellAboutNewVersion() noexcept;
  // Writes the page's list, the text after its marker line, as fileName.
  void DownloadKeywords(const char* path, std::string_view marker, const char* fileName) noexcept;

  HttpFetcher& fetcher_;
  MessageDialog& dialog_;
  ReleaseNotesWindow& notes_;
  std::string serverBase_;
  std::string listsFolder_;
  int timeLimitMs_;
  std::chrono::steady_clock::time_point deadline_;
};

}  // namespace gobbleroo
