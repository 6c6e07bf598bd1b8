#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace gobbleroo {

// One list entry: its length and text in a single allocation. A std::string of a typical key
// lives in two (the object and its text), twice the memory for the hundreds of thousands of
// entries of full lists. An entry's address never changes while it lives, so the indexes hold it.
class UrlEntry {
 public:
  struct Free {
    void operator()(UrlEntry* entry) const noexcept;
  };
  using Owner = std::unique_ptr<UrlEntry, Free>;

  static Owner Make(std::string_view text);

  UrlEntry(const UrlEntry&) = delete;
  UrlEntry& operator=(const UrlEntry&) = delete;

  std::string_view Text() const { return {reinterpret_cast<const char*>(this + 1), size_}; }
  std::size_t Size() const { return size_; }

 private:
  explicit UrlEntry(std::uint32_t size) : size_(size) {}
  ~UrlEntry() = default;

  std::uint32_t size_;
};

}  // namespace gobbleroo
