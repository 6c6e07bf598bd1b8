#include "HashIndex.h"

#include <algorithm>
#include <cstring>

#include "../Failure.h"

namespace gobbleroo {

std::size_t HashIndex::Hash(std::string_view key) {
  // Eight bytes a step, inline: a navigation hashes its key for every list it is looked up in.
  constexpr std::uint64_t kMultiplier = 0xc6a4a7935bd1e995ULL;
  std::uint64_t h = 0x9e3779b97f4a7c15ULL ^ (key.size() * kMultiplier);
  const char* bytes = key.data();
  std::size_t n = key.size();
  for (; n >= 8; bytes += 8, n -= 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    word *= kMultiplier;
    word ^= word >> 47;
    word *= kMultiplier;
    h = (h ^ word) * kMultiplier;
  }
  if (n > 0) {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < n; ++i) {
      word |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    }
    h = (h ^ word) * kMultiplier;
  }
  // Spread the bits: the low ones pick the slot, the high ones are the tag.
  h ^= h >> 31;
  h *= 0x9e3779b97f4a7c15ULL;
  h ^= h >> 29;
  return static_cast<std::size_t>(h);
}

std::string_view HashIndex::KeyOf(Slot slot) {
  std::string_view key(*EntryOf(slot));
  if (slot & kTrimmed) key.remove_suffix(1);
  return key;
}

HashIndex::Slot HashIndex::MakeSlot(const std::string* entry, bool trimmed, std::size_t hash) {
  const Slot address = reinterpret_cast<Slot>(entry);
  if ((address & ~kPointerMask) != 0) {
    throw Failure(Failure::kInternalError, "Entry address does not fit the index");
  }
  return address | (trimmed ? kTrimmed : 0) | TagOf(hash);
}

void HashIndex::Grow(std::size_t minSlots) {
  std::size_t n = 16;
  while (n < minSlots) n *= 2;
  if (n <= slots_.size()) return;
  std::vector<Slot> old;
  old.swap(slots_);
  slots_.assign(n, 0);
  for (Slot slot : old) {
    if (slot != 0) Place(slot, Hash(KeyOf(slot)));
  }
}

void HashIndex::Reserve(std::size_t entries) {
  Grow(entries * 4 + 1);
}

void HashIndex::Place(Slot slot, std::size_t hash) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = hash & mask;
  while (slots_[at] != 0) at = (at + 1) & mask;
  slots_[at] = slot;
}

void HashIndex::Insert(const std::string* entry) {
  // Load factor at most one half.
  if ((size_ + 2) * 2 > slots_.size()) Grow((size_ + 2) * 2 + 1);
  const std::size_t whole = Hash(*entry);
  Place(MakeSlot(entry, false, whole), whole);
  if (!entry->empty()) {
    const std::size_t trimmed = Hash(std::string_view(*entry).substr(0, entry->size() - 1));
    Place(MakeSlot(entry, true, trimmed), trimmed);
  }
  size_ += 2;
}

void HashIndex::InsertMany(const std::vector<const std::string*>& entries) {
  Grow((size_ + 2 * entries.size()) * 2 + 1);
  const std::size_t mask = slots_.size() - 1;
  std::vector<std::size_t> hashes;
  std::vector<Slot> made;
  hashes.reserve(2 * entries.size());
  made.reserve(2 * entries.size());
  for (const std::string* entry : entries) {
    const std::size_t whole = Hash(*entry);
    hashes.push_back(whole);
    made.push_back(MakeSlot(entry, false, whole));
    if (!entry->empty()) {
      const std::size_t trimmed = Hash(std::string_view(*entry).substr(0, entry->size() - 1));
      hashes.push_back(trimmed);
      made.push_back(MakeSlot(entry, true, trimmed));
    }
  }
  constexpr std::size_t kAhead = 16;
  for (std::size_t i = 0; i < made.size(); ++i) {
    if (i + kAhead < made.size()) __builtin_prefetch(&slots_[hashes[i + kAhead] & mask], 1);
    Place(made[i], hashes[i]);
  }
  size_ += 2 * entries.size();
}

template <typename Accept>
bool HashIndex::Probe(std::string_view key, std::size_t hash, Accept accept) const {
  if (size_ == 0) return false;
  const std::size_t mask = slots_.size() - 1;
  const Slot tag = TagOf(hash);
  for (std::size_t at = hash & mask; slots_[at] != 0; at = (at + 1) & mask) {
    const Slot slot = slots_[at];
    if ((slot & ~(kPointerMask | kTrimmed)) == tag && accept(slot) && KeyOf(slot) == key) {
      return true;
    }
  }
  return false;
}

bool HashIndex::ContainsExact(std::string_view key, std::size_t hash) const {
  return Probe(key, hash, [](Slot slot) { return (slot & kTrimmed) == 0; });
}

void HashIndex::FindExact(std::string_view key, std::size_t hash,
                          std::vector<const std::string*>& out) const {
  Probe(key, hash, [&out, key](Slot slot) {
    if ((slot & kTrimmed) == 0 && *EntryOf(slot) == key) out.push_back(EntryOf(slot));
    return false;  // on to the next, to find duplicates too
  });
}

bool HashIndex::ContainsEntryOrTrimmed(std::string_view key, std::size_t hash) const {
  return Probe(key, hash, [](Slot) { return true; });
}

void HashIndex::EraseSlot(const std::string* entry, bool trimmed) {
  const std::size_t mask = slots_.size() - 1;
  std::string_view key(*entry);
  if (trimmed) key.remove_suffix(1);
  std::size_t i = Hash(key) & mask;
  while (slots_[i] == 0 || EntryOf(slots_[i]) != entry ||
         ((slots_[i] & kTrimmed) != 0) != trimmed) {
    if (slots_[i] == 0) return;
    i = (i + 1) & mask;
  }
  // Backward-shift deletion keeps every probe chain unbroken without tombstones.
  std::size_t hole = i;
  for (std::size_t j = (i + 1) & mask; slots_[j] != 0; j = (j + 1) & mask) {
    const std::size_t home = Hash(KeyOf(slots_[j])) & mask;
    const bool movable = hole <= j ? (home <= hole || home > j) : (home <= hole && home > j);
    if (movable) {
      slots_[hole] = slots_[j];
      hole = j;
    }
  }
  slots_[hole] = 0;
}

void HashIndex::Erase(const std::string* entry) {
  if (size_ == 0) return;
  EraseSlot(entry, false);
  if (!entry->empty()) EraseSlot(entry, true);
  size_ -= 2;
}

void HashIndex::Clear() {
  // The slots are kept: a list that is reloaded needs about as many again.
  std::fill(slots_.begin(), slots_.end(), 0);
  size_ = 0;
}

}  // namespace gobbleroo
