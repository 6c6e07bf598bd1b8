#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "UrlEntry.h"

namespace gobbleroo {

// An open-addressing hash index over entries owned elsewhere. Each entry is indexed once, under
// its stem (its text without the last character): the list lookup ("equal, or equal once the
// entry's last character is dropped", in any letter case) then probes the key's stem for entries
// equal to the key and the key itself for entries one character longer. The hash folds ASCII
// letters, so texts equal but for letter case share their probe. Duplicates are kept as separate
// members. Each slot holds the entry's address and 16 bits of the hash, so a probe rarely has to
// read an entry it does not want.
class HashIndex {
 public:
  static std::size_t Hash(std::string_view key);
  // The text without its last character (the empty text stays empty).
  static std::string_view Stem(std::string_view text) {
    return text.empty() ? text : text.substr(0, text.size() - 1);
  }

  void Insert(const UrlEntry* entry);
  // Inserts many at once, prefetching slots ahead so that the random writes overlap.
  void InsertMany(const std::vector<const UrlEntry*>& entries);
  // Removes this very entry (by address).
  void Erase(const UrlEntry* entry);
  // An entry equals key.
  bool ContainsExact(std::string_view key) const;
  // Adds every entry that equals key to out.
  void FindExact(std::string_view key, std::vector<const UrlEntry*>& out) const;
  // An entry equals key, or equals it without its last character, ASCII letters in any case (keys
  // are lower case; a person may write an entry in capitals).
  bool ContainsEntryOrTrimmed(std::string_view key) const;
  // Starts reading the slot a probe for hash begins at, so that probes of several indexes overlap
  // their waits for memory. A lookup of a key probes Hash(Stem(key)) and Hash(key).
  void Prefetch(std::size_t hash) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
  }
  void Clear();
  void Reserve(std::size_t entries);
  std::size_t Size() const { return size_; }

 private:
  using Slot = std::uintptr_t;
  static constexpr int kTagShift = 48;
  static constexpr Slot kPointerMask = (Slot{1} << kTagShift) - 1;

  static Slot MakeSlot(const UrlEntry* entry, std::size_t hash);
  static const UrlEntry* EntryOf(Slot slot) {
    return reinterpret_cast<const UrlEntry*>(slot & kPointerMask);
  }
  static std::size_t HashOf(Slot slot) { return Hash(Stem(EntryOf(slot)->Text())); }
  static Slot TagOf(std::size_t hash) { return static_cast<Slot>(hash >> kTagShift) << kTagShift; }
  // Calls visit for each entry whose slot carries the tag of hash, in probe order, until it
  // returns true.
  template <typename Visit>
  bool Probe(std::size_t hash, Visit visit) const;
  void Place(Slot slot, std::size_t hash);
  void Grow(std::size_t minSlots);

  std::vector<Slot> slots_;
  std::size_t size_ = 0;
};

}  // namespace gobbleroo
