#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "KeywordMatcher.h"

namespace gobbleroo {

// One keyword list: words in file order (duplicates kept), at most its capacity, with the matcher
// built when the list is loaded.
class KeywordTable {
 public:
  explicit KeywordTable(std::size_t capacity) : capacity_(capacity) {}

  std::size_t Capacity() const { return capacity_; }
  // Changes with every change of the words.
  std::uint64_t Version() const { return version_; }
  const std::vector<std::string>& Words() const { return words_; }
  bool Full() const { return words_.size() >= capacity_; }

  void Clear();
  void Add(std::string word) {
    words_.push_back(std::move(word));
    ++version_;
  }
  // Call after the words changed.
  void BuildMatcher() { matcher_.Build(words_); }
  // Does any word occur in text, ignoring letter case.
  bool FoundIn(std::string_view text) const { return matcher_.ContainsAny(text); }
  // FoundIn of both tables, in one pass over text.
  static void FoundInEach(const KeywordTable& first, const KeywordTable& second,
                          std::string_view text, bool& inFirst, bool& inSecond) {
    KeywordMatcher::ContainsAnyOfEach(first.matcher_, second.matcher_, text, inFirst, inSecond);
  }

 private:
  std::size_t capacity_;
  std::vector<std::string> words_;
  std::uint64_t version_ = 0;
  KeywordMatcher matcher_;
};

}  // namespace gobbleroo
