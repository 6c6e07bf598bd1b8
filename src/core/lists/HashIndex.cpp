#include "HashIndex.h"

namespace gobbleroo {

std::string_view HashIndex::KeyOf(const std::string* entry) const {
  std::string_view key(*entry);
  if (dropLastChar_) key.remove_suffix(1);
  return key;
}

std::size_t HashIndex::Hash(std::string_view key) {
  // FNV-1a, then a final mix so that the low bits used for the slot are well spread.
  std::size_t h = 1469598103934665603ULL;
  for (unsigned char c : key) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  h ^= h >> 29;
  h *= 0xbf58476d1ce4e5b9ULL;
  h ^= h >> 32;
  return h;
}

void HashIndex::Grow(std::size_t minSlots) {
  std::size_t n = 16;
  while (n < minSlots) n *= 2;
  if (n <= slots_.size()) return;
  std::vector<const std::string*> old;
  old.swap(slots_);
  slots_.assign(n, nullptr);
  size_ = 0;
  for (const std::string* entry : old) {
    if (entry != nullptr) Insert(entry);
  }
}

void HashIndex::Reserve(std::size_t count) { Grow(count * 2 + 1); }

void HashIndex::Insert(const std::string* entry) {
  if ((size_ + 1) * 2 > slots_.size()) Grow((size_ + 1) * 2 + 1);
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = Hash(KeyOf(entry)) & mask;
  while (slots_[i] != nullptr) i = (i + 1) & mask;
  slots_[i] = entry;
  ++size_;
}

bool HashIndex::Contains(std::string_view key) const {
  if (size_ == 0) return false;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = Hash(key) & mask; slots_[i] != nullptr; i = (i + 1) & mask) {
    if (KeyOf(slots_[i]) == key) return true;
  }
  return false;
}

void HashIndex::Erase(const std::string* entry) {
  if (size_ == 0) return;
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = Hash(KeyOf(entry)) & mask;
  while (slots_[i] != entry) {
    if (slots_[i] == nullptr) return;
    i = (i + 1) & mask;
  }
  // Backward-shift deletion keeps every probe chain unbroken without tombstones.
  std::size_t hole = i;
  for (std::size_t j = (i + 1) & mask; slots_[j] != nullptr; j = (j + 1) & mask) {
    const std::size_t home = Hash(KeyOf(slots_[j])) & mask;
    const bool movable = hole <= j ? (home <= hole || home > j) : (home <= hole && home > j);
    if (movable) {
      slots_[hole] = slots_[j];
      hole = j;
    }
  }
  slots_[hole] = nullptr;
  --size_;
}

void HashIndex::Clear() {
  slots_.clear();
  slots_.shrink_to_fit();
  size_ = 0;
}

}  // namespace gobbleroo
