#pragma once

#include <string>

#include "../ports/ErrorReporter.h"
#include "KeywordTable.h"

namespace gobbleroo {

// The learn (advertisement) and naughty (adult material) keyword lists, loaded once per run from
// their files in the lists folder.
class KeywordLists {
 public:
  static constexpr std::size_t kLearnCapacity = 5000;
  static constexpr std::size_t kNaughtyCapacity = 10000;
  static constexpr const char* kLearnFile = "learn.lst";
  static constexpr const char* kNaughtyFile = "naughty.lst";

  KeywordLists(ErrorReporter& reporter, std::string listsFolder);

  void LoadLearnList();
  void LoadNaughtyList();

  const KeywordTable& Learn() const { return learn_; }
  const KeywordTable& Naughty() const { return naughty_; }

 private:
  void Load(KeywordTable& table, const char* fileName, int location);

  ErrorReporter& reporter_;
  std::string listsFolder_;
  KeywordTable learn_{kLearnCapacity};
  KeywordTable naughty_{kNaughtyCapacity};
};

}  // namespace gobbleroo
