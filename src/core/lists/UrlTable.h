#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "DomainIndex.h"
#include "EntryArena.h"
#include "HashIndex.h"
#include "ListSorter.h"

namespace gobbleroo {

// One URL list: a packed table of entries in table order, with hash indexes that answer the
// lookups without a scan. Entries are never empty. Version() changes with every change, so a view
// can tell that what it shows is out of date. A table with domain entries also matches keys by its
// "http://*.example.com/" entries (see DomainIndex); in others such an entry is plain text.
class UrlTable {
 public:
  UrlTable(std::size_t capacity, bool domainEntries);

  std::size_t Capacity() const { return capacity_; }
  std::size_t Count() const { return slots_.size(); }
  bool Full() const { return slots_.size() >= capacity_; }
  std::uint64_t Version() const { return version_; }
  // 0-based position in table order.
  std::string_view At(std::size_t i) const { return slots_[i]->Text(); }

  bool ContainsExact(std::string_view text) const { return index_.ContainsExact(text); }
  // An entry equals key, or equals key once its last character is dropped (letters in any case),
  // or a domain entry covers the key's host.
  bool Matches(std::string_view key) const {
    return index_.ContainsEntryOrTrimmed(key) || (!domains_.Empty() && domains_.Matches(key));
  }
  // Starts the memory reads of a lookup: hash is HashIndex::Hash of the key or of its stem.
  void Prefetch(std::size_t hash) const { index_.Prefetch(hash); }
  // How many domain entries take part in the lookups.
  std::size_t DomainCount() const { return domains_.Size(); }
  // Domain entries ("http://*.example.com/") match what is under them, not only their own text.
  bool DomainEntries() const { return domainEntries_; }

  // Adds after every entry that sorts before or equal to it (case-insensitive order).
  void InsertSorted(std::string_view text);
  void Append(std::string_view text);
  // Appends many entries in their order (a list file being loaded).
  void AppendMany(const std::vector<std::string_view>& texts);
  // Adds many as InsertSorted would one after another, in one merge.
  void InsertManySorted(const std::vector<std::string_view>& texts);
  // Removes every entry equal to one of texts; the others keep their order.
  void RemoveAny(const std::vector<std::string_view>& texts);
  void Clear();
  void Reserve(std::size_t count);

  // For the sorter. Reordering keeps the indexes valid (they hold the entries' addresses).
  UrlSlots& Slots() {
    ++version_;
    return slots_;
  }
  bool IsSorted() const { return sorted_; }
  void SetSorted(bool sorted) { sorted_ = sorted; }

 private:
  // Indexes every entry anew (their addresses changed, or most of them went).
  void Reindex();

  std::size_t capacity_;
  EntryArena arena_;
  UrlSlots slots_;
  HashIndex index_;
  DomainIndex domains_;
  bool domainEntries_;
  bool sorted_ = true;
  std::uint64_t version_ = 0;
};

}  // namespace gobbleroo
