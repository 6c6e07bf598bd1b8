#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace gobbleroo {

// One list entry: its length and then its text, in memory its EntryArena owns. A std::string of a
// typical key would live in two allocations (the object and its text), more than twice the memory
// for the hundreds of thousands of entries of full lists. An entry never moves while it lives, so
// the indexes hold its address.
class UrlEntry {
 public:
  // Bytes an entry of a text of size bytes takes, rounded up so that the next one is aligned.
  static std::size_t Footprint(std::size_t size);
  // Makes the entry in memory of Footprint(text.size()) bytes, aligned as a UrlEntry.
  static const UrlEntry* Place(void* memory, std::string_view text);

  UrlEntry(const UrlEntry&) = delete;
  UrlEntry& operator=(const UrlEntry&) = delete;

  std::string_view Text() const { return {reinterpret_cast<const char*>(this + 1), size_}; }
  std::size_t Size() const { return size_; }

 private:
  explicit UrlEntry(std::uint32_t size) : size_(size) {}

  std::uint32_t size_;
};

}  // namespace gobbleroo
