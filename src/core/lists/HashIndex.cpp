#include "HashIndex.h"

#include <algorithm>
#include <cstring>

#include "../Failure.h"
#include "CaseFold.h"

namespace gobbleroo {

namespace {

// Words of the text with ASCII letters folded to lower case: texts equal but for letter case hash
// alike.
std::uint64_t Load8(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, 8);
  return CaseFold::FoldWord(word);
}

std::uint64_t Load4(const char* bytes) {
  std::uint32_t word;
  std::memcpy(&word, bytes, 4);
  return CaseFold::FoldWord(word);
}

// Both halves of the 128-bit product, folded.
std::uint64_t Mum(std::uint64_t a, std::uint64_t b) {
  const __uint128_t product = static_cast<__uint128_t>(a) * b;
  return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

}  // namespace

std::size_t HashIndex::Hash(std::string_view key) {
  // Sixteen bytes a step, the last step's words overlapping the ones before instead of a loop
  // over the tail: a navigation hashes its key for every list it is looked up in.
  constexpr std::uint64_t kSeeds[] = {0xa0761d6478bd642fULL, 0xe7037ed1a0b428dbULL,
                                      0x8ebc6af09c88c6e3ULL};
  const char* bytes = key.data();
  const std::size_t size = key.size();
  std::uint64_t h = kSeeds[0] ^ size;
  std::uint64_t a = 0;
  std::uint64_t b = 0;
  if (size > 16) {
    std::size_t n = size;
    for (; n > 16; bytes += 16, n -= 16) {
      h = Mum(Load8(bytes) ^ kSeeds[1], Load8(bytes + 8) ^ h);
    }
    a = Load8(bytes + n - 16);
    b = Load8(bytes + n - 8);
  } else if (size >= 8) {
    a = Load8(bytes);
    b = Load8(bytes + size - 8);
  } else if (size >= 4) {
    a = Load4(bytes);
    b = Load4(bytes + size - 4);
  } else if (size > 0) {
    const auto byte = [bytes](std::size_t i) {
      return static_cast<std::uint64_t>(CaseFold::Fold(static_cast<unsigned char>(bytes[i])));
    };
    a = byte(0) << 16 | byte(size / 2) << 8 | byte(size - 1);
  }
  // The high bits are the tag, the low ones pick the slot: both must depend on every byte.
  return static_cast<std::size_t>(Mum(kSeeds[2] ^ size, Mum(a ^ kSeeds[1], b ^ h)));
}

HashIndex::Slot HashIndex::MakeSlot(const UrlEntry* entry, std::size_t hash) {
  const Slot address = reinterpret_cast<Slot>(entry);
  // An address reaching into the tag bits would be corrupted by the tag, and null would read as an
  // empty slot.
  if ((address & ~kPointerMask) != 0 || address == 0) {
    throw Failure(Failure::kInternalError, "Entry address does not fit the index");
  }
  return address | TagOf(hash);
}

void HashIndex::Grow(std::size_t minSlots) {
  std::size_t n = 16;
  while (n < minSlots) n *= 2;
  if (n <= slots_.size()) return;
  std::vector<Slot> old;
  old.swap(slots_);
  slots_.assign(n, 0);
  for (Slot slot : old) {
    // The slot moves unchanged, since its tag does not depend on the table's size.
    if (slot != 0) Place(slot, HashOf(slot));
  }
}

// entries is the total to hold, not an addition to those present: 100 asks for 201 slots and gets
// 256.
void HashIndex::Reserve(std::size_t entries) {
  Grow(entries * 2 + 1);
}

// Needs a free slot to end the search, so callers grow the table first.
void HashIndex::Place(Slot slot, std::size_t hash) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = hash & mask;
  while (slots_[at] != 0) at = (at + 1) & mask;
  slots_[at] = slot;
}

void HashIndex::Insert(const UrlEntry* entry) {
  // Load factor at most one half.
  if ((size_ + 1) * 2 > slots_.size()) Grow((size_ + 1) * 2 + 1);
  const std::size_t hash = Hash(Stem(entry->Text()));
  Place(MakeSlot(entry, hash), hash);
  ++size_;
}

void HashIndex::InsertMany(const std::vector<const UrlEntry*>& entries) {
  // No growth happens after this, so the mask stays right for the prefetches below.
  Grow((size_ + entries.size()) * 2 + 1);
  const std::size_t mask = slots_.size() - 1;
  std::vector<std::size_t> hashes;
  std::vector<Slot> made;
  hashes.reserve(entries.size());
  made.reserve(entries.size());
  for (const UrlEntry* entry : entries) {
    hashes.push_back(Hash(Stem(entry->Text())));
    // All slots are made before any is placed, so a throw here leaves the indexed entries as they
    // were.
    made.push_back(MakeSlot(entry, hashes.back()));
  }
  constexpr std::size_t kAhead = 16;
  for (std::size_t i = 0; i < made.size(); ++i) {
    // Asks for the home slot of the entry 16 places ahead, for writing, so that it is likely in
    // the cache when its turn comes.
    if (i + kAhead < made.size()) __builtin_prefetch(&slots_[hashes[i + kAhead] & mask], 1);
    Place(made[i], hashes[i]);
  }
  size_ += entries.size();
}

// visit sees only entries with an equal tag; true ends the walk, false goes on to the next.
template <typename Visit>
bool HashIndex::Probe(std::size_t hash, Visit visit) const {
  if (size_ == 0) return false;
  const std::size_t mask = slots_.size() - 1;
  const Slot tag = TagOf(hash);
  for (std::size_t at = hash & mask; slots_[at] != 0; at = (at + 1) & mask) {
    const Slot slot = slots_[at];
    if ((slot & ~kPointerMask) == tag && visit(EntryOf(slot))) return true;
  }
  return false;
}

bool HashIndex::ContainsExact(std::string_view key) const {
  return Probe(Hash(Stem(key)), [key](const UrlEntry* entry) { return entry->Text() == key; });
}

void HashIndex::FindExact(std::string_view key, std::vector<const UrlEntry*>& out) const {
  Probe(Hash(Stem(key)), [&out, key](const UrlEntry* entry) {
    if (entry->Text() == key) out.push_back(entry);
    return false;  // on to the next, to find duplicates too
  });
}

bool HashIndex::ContainsEntryOrTrimmed(std::string_view key) const {
  const auto equal = [](std::string_view a, std::string_view b) {
    return a.size() == b.size() && CaseFold::Compare(a, b) == 0;
  };
  return Probe(Hash(Stem(key)), [&](const UrlEntry* entry) { return equal(entry->Text(), key); }) ||
         Probe(Hash(key), [&](const UrlEntry* entry) {
           const std::string_view text = entry->Text();
           return text.size() == key.size() + 1 && equal(text.substr(0, key.size()), key);
         });
}

void HashIndex::Erase(const UrlEntry* entry) {
  if (size_ == 0) return;
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = Hash(Stem(entry->Text())) & mask;
  // Compares addresses, not texts, so a duplicate entry stays; an empty slot means this one is not
  // indexed.
  while (slots_[i] == 0 || EntryOf(slots_[i]) != entry) {
    if (slots_[i] == 0) return;
    i = (i + 1) & mask;
  }
  // Backward-shift deletion keeps every probe chain unbroken without tombstones.
  std::size_t hole = i;
  for (std::size_t j = (i + 1) & mask; slots_[j] != 0; j = (j + 1) & mask) {
    const std::size_t home = HashOf(slots_[j]) & mask;
    // Movable unless its home lies after the hole and up to j, counting round the end: with hole 3
    // and j 5, home 4 must stay, or a lookup starting at 4 could meet an empty slot first.
    const bool movable = hole <= j ? (home <= hole || home > j) : (home <= hole && home > j);
    if (movable) {
      slots_[hole] = slots_[j];
      hole = j;
    }
  }
  slots_[hole] = 0;
  --size_;
}

void HashIndex::Clear() {
  // The slots are kept: a list that is reloaded needs about as many again.
  std::fill(slots_.begin(), slots_.end(), 0);
  size_ = 0;
}

}  // namespace gobbleroo
