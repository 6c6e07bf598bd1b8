#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace gobbleroo {

// An open-addressing hash set of entries owned elsewhere, keyed either by the entry's whole text
// or by the entry without its last character. Duplicates are kept as separate members.
class HashIndex {
 public:
  explicit HashIndex(bool dropLastChar) : dropLastChar_(dropLastChar) {}

  void Insert(const std::string* entry);
  // Removes this very entry (by address).
  void Erase(const std::string* entry);
  bool Contains(std::string_view key) const;
  void Clear();
  void Reserve(std::size_t count);
  std::size_t Size() const { return size_; }

 private:
  std::string_view KeyOf(const std::string* entry) const;
  static std::size_t Hash(std::string_view key);
  void Grow(std::size_t minSlots);

  bool dropLastChar_;
  std::vector<const std::string*> slots_;
  std::size_t size_ = 0;
};

}  // namespace gobbleroo
