#include "UrlTable.h"

#include <algorithm>
#include <iterator>

#include "CaseFold.h"

namespace gobbleroo {

UrlTable::UrlTable(std::size_t capacity, bool domainEntries)
    : capacity_(capacity), domainEntries_(domainEntries) {}

void UrlTable::InsertSorted(std::string_view text) {
  UrlEntry::Owner entry = UrlEntry::Make(text);
  const UrlEntry* raw = entry.get();
  const auto at = std::upper_bound(
      slots_.begin(), slots_.end(), raw->Text(),
      [](std::string_view t, const UrlEntry::Owner& e) { return CaseFold::Less(t, e->Text()); });
  slots_.insert(at, std::move(entry));
  index_.Insert(raw);
  if (domainEntries_) domains_.Insert(raw);
  ++version_;
}

void UrlTable::InsertManySorted(std::vector<std::string>&& texts) {
  if (texts.empty()) return;
  const auto less = [](const UrlEntry::Owner& a, const UrlEntry::Owner& b) {
    return CaseFold::Less(a->Text(), b->Text());
  };
  UrlSlots added;
  added.reserve(texts.size());
  for (std::string& text : texts) added.push_back(UrlEntry::Make(text));
  texts.clear();
  // Stable, and each behind the table's equal entries: the order one insertion after another
  // gives.
  std::stable_sort(added.begin(), added.end(), less);
  std::vector<const UrlEntry*> raw;
  raw.reserve(added.size());
  for (const auto& entry : added) raw.push_back(entry.get());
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
    merged.push_back(std::move(entry));
    from = at;
  }
  std::move(from, slots_.end(), std::back_inserter(merged));
  slots_.swap(merged);
  index_.InsertMany(raw);
  if (domainEntries_) domains_.InsertMany(raw);
  ++version_;
}

void UrlTable::Append(std::string_view text) {
  slots_.push_back(UrlEntry::Make(text));
  index_.Insert(slots_.back().get());
  if (domainEntries_) domains_.Insert(slots_.back().get());
  if (slots_.size() > 1) sorted_ = false;
  ++version_;
}

void UrlTable::AppendMany(std::vector<std::string>&& texts) {
  if (texts.empty()) return;
  std::vector<const UrlEntry*> added;
  added.reserve(texts.size());
  slots_.reserve(slots_.size() + texts.size());
  for (std::string& text : texts) {
    slots_.push_back(UrlEntry::Make(text));
    added.push_back(slots_.back().get());
  }
  texts.clear();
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
  // Most entries going: indexing what stays costs less than erasing one by one.
  const bool rebuild = doomed.size() * 2 > slots_.size();
  if (!rebuild) {
    for (const UrlEntry* entry : doomed) index_.Erase(entry);
  }
  auto keep = slots_.begin();
  for (auto& slot : slots_) {
    if (std::binary_search(doomed.begin(), doomed.end(), slot.get())) {
      domains_.Erase(slot.get());
      slot.reset();
    } else {
      if (&*keep != &slot) *keep = std::move(slot);
      ++keep;
    }
  }
  slots_.erase(keep, slots_.end());
  if (rebuild) {
    std::vector<const UrlEntry*> all;
    all.reserve(slots_.size());
    for (const auto& slot : slots_) all.push_back(slot.get());
    index_.Clear();
    index_.InsertMany(all);
  }
  ++version_;
}

void UrlTable::Clear() {
  index_.Clear();
  domains_.Clear();
  slots_.clear();
  slots_.shrink_to_fit();
  sorted_ = true;
  ++version_;
}

void UrlTable::Reserve(std::size_t count) {
  slots_.reserve(count);
  index_.Reserve(count);
}

}  // namespace gobbleroo
