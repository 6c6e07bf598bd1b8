#pragma once

#include <string>
#include <vector>

#include "../ports/ErrorReporter.h"
#include "KeywordTable.h"

namespace gobbleroo {

// The learn (advertisement) and naughty (adult material) keyword lists, loaded once per run from
// their files in the lists folder. A lists folder without a list (no file, or an empty one) gets
// the starting list the program ships, when it can be found; a download replaces it later.
class KeywordLists {
 public:
  static constexpr std::size_t kLearnCapacity = 5000;
  static constexpr std::size_t kNaughtyCapacity = 10000;
  static constexpr const char* kLearnFile = "learn.lst";
  static constexpr const char* kNaughtyFile = "naughty.lst";

  KeywordLists(ErrorReporter& reporter, std::string listsFolder);

  // Where the starting lists (files of the same names) are looked for, in order.
  void SetStartingFolders(std::vector<std::string> folders) {
    startingFolders_ = std::move(folders);
  }

  void LoadLearnList();
  void LoadNaughtyList();

  const KeywordTable& Learn() const { return learn_; }
  const KeywordTable& Naughty() const { return naughty_; }

 private:
  void Load(KeywordTable& table, const char* fileName, int location);
  // Copies the first starting list of that name found over an empty or missing file; false
  // when there is none.
  bool CopyStartingList(const char* fileName, const std::string& path) const;

  ErrorReporter& reporter_;
  std::string listsFolder_;
  std::vector<std::string> startingFolders_;
  KeywordTable learn_{kLearnCapacity};
  KeywordTable naughty_{kNaughtyCapacity};
};

}  // namespace gobbleroo
