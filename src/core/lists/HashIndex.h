#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "UrlEntry.h"

namespace gobbleroo {

// An open-addressing hash index over entries owned elsewhere. Each entry is indexed twice: under
// its whole text and under its text without the last character, so that the list lookup ("equal,
// or equal once the entry's last character is dropped") costs one probe sequence. Duplicates are
// kept as separate members. Each slot holds the entry's address, which form it stands for, and
// 16 bits of the hash, so a probe rarely has to read an entry it does not want.
class HashIndex {
 public:
  static std::size_t Hash(std::string_view key);

  void Insert(const UrlEntry* entry);
  // Inserts many at once, prefetching slots ahead so that the random writes overlap.
  void InsertMany(const std::vector<const UrlEntry*>& entries);
  // Removes this very entry (by address).
  void Erase(const UrlEntry* entry);
  // An entry equals key. hash = Hash(key).
  bool ContainsExact(std::string_view key, std::size_t hash) const;
  // Adds every entry that equals key to out. hash = Hash(key).
  void FindExact(std::string_view key, std::size_t hash, std::vector<const UrlEntry*>& out) const;
  // An entry equals key, or equals it without its last character. hash = Hash(key).
  bool ContainsEntryOrTrimmed(std::string_view key, std::size_t hash) const;
  // Starts reading the slot a probe for hash begins at, so that probes of several indexes overlap
  // their waits for memory.
  void Prefetch(std::size_t hash) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
  }
  void Clear();
  void Reserve(std::size_t entries);
  std::size_t Size() const { return size_ / 2; }

 private:
  using Slot = std::uintptr_t;
  static constexpr Slot kTrimmed = 1;
  static constexpr int kTagShift = 48;
  static constexpr Slot kPointerMask = ((Slot{1} << kTagShift) - 1) & ~kTrimmed;

  static Slot MakeSlot(const UrlEntry* entry, bool trimmed, std::size_t hash);
  static const UrlEntry* EntryOf(Slot slot) {
    return reinterpret_cast<const UrlEntry*>(slot & kPointerMask);
  }
  static std::string_view KeyOf(Slot slot);
  static Slot TagOf(std::size_t hash) { return static_cast<Slot>(hash >> kTagShift) << kTagShift; }
  template <typename Accept>
  bool Probe(std::string_view key, std::size_t hash, Accept accept) const;
  void Place(Slot slot, std::size_t hash);
  void EraseSlot(const UrlEntry* entry, bool trimmed);
  void Grow(std::size_t minSlots);

  std::vector<Slot> slots_;
  std::size_t size_ = 0;  // occupied slots: two per entry
};

}  // namespace gobbleroo
