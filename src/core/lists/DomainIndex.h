#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "UrlEntry.h"

namespace gobbleroo {

// The domain entries of a list, over entries owned elsewhere. A domain entry is
// "http://*.example.com/" or "https://*.example.com/": it matches every key of that scheme whose
// host is example.com or ends with ".example.com", on any port (letters in any case). No real key
// contains "*", so such an entry never meant anything else.
//
// A lookup hashes the key's host once, label by label from its end, and tests each suffix
// ("a.b.example.com", "b.example.com", ...) that has as many labels as some entry has. A test asks
// a small filter first (two bits of one word, an eighth of the slots' size, so it stays in the
// cache): a suffix it does not know costs no trip to the big table.
class DomainIndex {
 public:
  enum class Scheme : std::uint8_t { kHttp, kHttps };

  // True for a domain entry; domain is then "example.com" of "http://*.example.com/".
  static bool Parse(std::string_view entry, Scheme& scheme, std::string_view& domain);
  // The host of a key ("http://user@Ads.Example.com:8080/x" gives "Ads.Example.com"), without a
  // trailing dot; false when the key is not an http or https address or has no host.
  static bool HostOf(std::string_view key, Scheme& scheme, std::string_view& host);

  // Entries that are not domain entries are ignored by every member.
  void Insert(const UrlEntry* entry);
  void InsertMany(const std::vector<const UrlEntry*>& entries);
  // Removes this very entry (by address).
  void Erase(const UrlEntry* entry);
  void Clear();
  bool Empty() const { return size_ == 0; }
  std::size_t Size() const { return size_; }
  // Some domain entry matches the key.
  bool Matches(std::string_view key) const;

 private:
  using Slot = std::uintptr_t;
  static constexpr int kTagShift = 48;
  static constexpr Slot kPointerMask = (Slot{1} << kTagShift) - 1;
  // Label counts from this one on share a bucket.
  static constexpr int kLabelBuckets = 64;

  static std::size_t Finish(std::uint64_t h);
  static std::size_t Hash(Scheme scheme, std::string_view domain);
  static int LabelBucket(std::string_view domain);
  static const UrlEntry* EntryOf(Slot slot) {
    return reinterpret_cast<const UrlEntry*>(slot & kPointerMask);
  }
  static Slot TagOf(std::size_t hash) { return static_cast<Slot>(hash >> kTagShift) << kTagShift; }
  static Slot MakeSlot(const UrlEntry* entry, std::size_t hash);

  bool Probe(Scheme scheme, std::string_view domain, std::size_t hash) const;
  void Place(Slot slot, std::size_t hash);
  // The filter's word and its two bits for a hash.
  std::size_t FilterWord(std::size_t hash) const { return (hash >> 32) & (filter_.size() - 1); }
  static std::uint64_t FilterBits(std::size_t hash) {
    return (std::uint64_t{1} << ((hash >> 20) & 63)) | (std::uint64_t{1} << ((hash >> 26) & 63));
  }
  bool MayHold(std::size_t hash) const {
    const std::uint64_t bits = FilterBits(hash);
    return (filter_[FilterWord(hash)] & bits) == bits;
  }
  void Mark(std::size_t hash) { filter_[FilterWord(hash)] |= FilterBits(hash); }
  // Fills the filter anew from the slots (an erased entry leaves its bits behind until then).
  void Refilter();
  void Grow(std::size_t minSlots);
  void Count(std::string_view domain, int change);

  std::vector<Slot> slots_;
  std::size_t size_ = 0;
  std::vector<std::uint64_t> filter_;
  std::size_t erasedSinceRefilter_ = 0;
  // How many entries have each label count, and a bit per count that has any: a lookup skips the
  // suffixes no entry can match.
  std::array<std::uint32_t, kLabelBuckets> labelCounts_{};
  std::uint64_t labelsPresent_ = 0;
};

}  // namespace gobbleroo
