#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "UrlEntry.h"

namespace gobbleroo {

// The memory of a table's entries: large blocks filled one entry after another, so that an entry
// costs its length and text and nothing for the allocator. A released entry leaves a hole that is
// only counted; the table moves its entries to a new arena once holes are most of it.
class EntryArena {
 public:
  EntryArena() = default;
  EntryArena(EntryArena&&) noexcept = default;
  EntryArena& operator=(EntryArena&&) noexcept = default;

  // A new entry holding text, alive until Clear() or the arena's end.
  const UrlEntry* Make(std::string_view text);
  // The entry is no longer used.
  void Release(const UrlEntry* entry) { holes_ += UrlEntry::Footprint(entry->Size()); }
  // More than half of the bytes handed out are released.
  bool MostlyHoles() const { return holes_ * 2 > used_; }
  // Every entry goes.
  void Clear();

 private:
  static constexpr std::size_t kBlockBytes = 256 * 1024;

  std::vector<std::unique_ptr<char[]>> blocks_;
  char* next_ = nullptr;
  std::size_t left_ = 0;  // bytes after next_ in the last block
  std::size_t used_ = 0;
  std::size_t holes_ = 0;
};

}  // namespace gobbleroo
