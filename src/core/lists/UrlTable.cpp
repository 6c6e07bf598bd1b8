#include "UrlTable.h"

#include <algorithm>
#include <iterator>

#include "CaseFold.h"

namespace gobbleroo {

UrlTable::UrlTable(std::size_t capacity, bool domainEntries)
    : capacity_(capacity), domainEntries_(domainEntries) {}

void UrlTable::InsertSorted(std::string_view text) {
  const UrlEntry* entry = arena_.Make(text);
  const auto at = std::upper_bound(
      slots_.begin(), slots_.end(), text,
      [](std::string_view t, const UrlEntry* e) { return CaseFold::Less(t, e->Text()); });
  slots_.insert(at, entry);
  index_.Insert(entry);
  if (domainEntries_) domains_.Insert(entry);
  ++version_;
}

void UrlTable::InsertManySorted(const std::vector<std::string_view>& texts) {
  if (texts.empty()) return;
  const auto less = [](const UrlEntry* a, const UrlEntry* b) {
    return CaseFold::Less(a->Text(), b->Text());
  };
  UrlSlots added;
  added.reserve(texts.size());
  for (std::string_view text : texts) added.push_back(arena_.Make(text));
  // Stable, and each behind the table's equal entries: the order one insertion after another
  // gives.
  std::stable_sort(added.begin(), added.end(), less);
  UrlSlots merged;
  merged.reserve(slots_.size() + added.size());
  auto from = slots_.begin();
  for (auto& entry : added) {
    // Behind every equal entry. New entries land close behind the previous one, so gallop to
    // the spot before the binary search: far fewer comparisons than a plain merge.
    auto lo = from;
    std::size_t step = 1;
    auto remaining = static_cast<std::size_t>(slots_.end() - lo);
    while (step <= remaining && !less(entry, *(lo + static_cast<long>(step) - 1))) {
      lo += static_cast<long>(step);
      remaining -= step;
      step *= 2;
    }
    const auto at =
        std::upper_bound(lo, lo + static_cast<long>(std::min(step, remaining)), entry, less);
    std::move(from, at, std::back_inserter(merged));
    merged.push_back(entry);
    from = at;
  }
  std::move(from, slots_.end(), std::back_inserter(merged));
  slots_.swap(merged);
  index_.InsertMany(added);
  if (domainEntries_) domains_.InsertMany(added);
  ++version_;
}

void UrlTable::Append(std::string_view text) {
  slots_.push_back(arena_.Make(text));
  index_.Insert(slots_.back());
  if (domainEntries_) domains_.Insert(slots_.back());
  if (slots_.size() > 1) sorted_ = false;
  ++version_;
}

void UrlTable::AppendMany(const std::vector<std::string_view>& texts) {
  if (texts.empty()) return;
  const std::size_t first = slots_.size();
  slots_.reserve(slots_.size() + texts.size());
  for (std::string_view text : texts) slots_.push_back(arena_.Make(text));
  const std::vector<const UrlEntry*> added(slots_.begin() + static_cast<long>(first), slots_.end());
  index_.InsertMany(added);
  if (domainEntries_) domains_.InsertMany(added);
  if (slots_.size() > 1) sorted_ = false;
  ++version_;
}

void UrlTable::RemoveAny(const std::vector<std::string_view>& texts) {
  // Found through the index, then recognised by address: no entry is read or hashed twice.
  std::vector<const UrlEntry*> doomed;
  for (std::string_view text : texts) index_.FindExact(text, doomed);
  if (doomed.empty()) return;
  std::sort(doomed.begin(), doomed.end());
  doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
  for (const UrlEntry* entry : doomed) arena_.Release(entry);
  // Once holes are most of the arena, what stays moves to a new one and is indexed anew; so it is
  // when most entries go, as indexing what stays costs less than erasing one by one.
  const bool compact = arena_.MostlyHoles();
  const bool reindex = compact || doomed.size() * 2 > slots_.size();
  if (!reindex) {
    for (const UrlEntry* entry : doomed) {
      index_.Erase(entry);
      domains_.Erase(entry);
    }
  }
  slots_.erase(std::remove_if(slots_.begin(), slots_.end(),
                              [&doomed](const UrlEntry* entry) {
                                return std::binary_search(doomed.begin(), doomed.end(), entry);
                              }),
               slots_.end());
  if (compact) {
    EntryArena moved;
    for (const UrlEntry*& entry : slots_) entry = moved.Make(entry->Text());
    arena_ = std::move(moved);
  }
  if (reindex) Reindex();
  ++version_;
}

void UrlTable::Reindex() {
  index_.Clear();
  index_.InsertMany(slots_);
  domains_.Clear();
  if (domainEntries_) domains_.InsertMany(slots_);
}

void UrlTable::Clear() {
  index_.Clear();
  domains_.Clear();
  slots_.clear();
  slots_.shrink_to_fit();
  arena_.Clear();
  sorted_ = true;
  ++version_;
}

void UrlTable::Reserve(std::size_t count) {
  slots_.reserve(count);
  index_.Reserve(count);
}

}  // namespace gobbleroo
