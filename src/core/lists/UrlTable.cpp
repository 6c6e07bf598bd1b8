#include "UrlTable.h"

#include <algorithm>
#include <iterator>

#include "CaseFold.h"

namespace gobbleroo {

UrlTable::UrlTable(std::size_t capacity) : capacity_(capacity) {}

void UrlTable::InsertSorted(std::string text) {
  auto entry = std::make_unique<std::string>(std::move(text));
  const std::string* raw = entry.get();
  const auto at = std::upper_bound(slots_.begin(), slots_.end(), *raw,
                                   [](const std::string& t, const std::unique_ptr<std::string>& e) {
                                     return CaseFold::Less(t, *e);
                                   });
  slots_.insert(at, std::move(entry));
  index_.Insert(raw);
  ++version_;
}

void UrlTable::InsertManySorted(std::vector<std::string>&& texts) {
  if (texts.empty()) return;
  const auto less = [](const std::unique_ptr<std::string>& a,
                       const std::unique_ptr<std::string>& b) { return CaseFold::Less(*a, *b); };
  UrlSlots added;
  added.reserve(texts.size());
  for (std::string& text : texts) added.push_back(std::make_unique<std::string>(std::move(text)));
  texts.clear();
  // Stable, and the table's entries first among equals: the order one insertion after another
  // behind every equal entry gives.
  std::stable_sort(added.begin(), added.end(), less);
  std::vector<const std::string*> raw;
  raw.reserve(added.size());
  for (const auto& entry : added) raw.push_back(entry.get());
  UrlSlots merged;
  merged.reserve(slots_.size() + added.size());
  std::merge(std::make_move_iterator(slots_.begin()), std::make_move_iterator(slots_.end()),
             std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()),
             std::back_inserter(merged), less);
  slots_.swap(merged);
  index_.InsertMany(raw);
  ++version_;
}

void UrlTable::Append(std::string text) {
  slots_.push_back(std::make_unique<std::string>(std::move(text)));
  index_.Insert(slots_.back().get());
  if (slots_.size() > 1) sorted_ = false;
  ++version_;
}

void UrlTable::AppendMany(std::vector<std::string>&& texts) {
  if (texts.empty()) return;
  std::vector<const std::string*> added;
  added.reserve(texts.size());
  slots_.reserve(slots_.size() + texts.size());
  for (std::string& text : texts) {
    slots_.push_back(std::make_unique<std::string>(std::move(text)));
    added.push_back(slots_.back().get());
  }
  texts.clear();
  index_.InsertMany(added);
  if (slots_.size() > 1) sorted_ = false;
  ++version_;
}

void UrlTable::RemoveAll(std::string_view text) {
  if (!ContainsExact(text)) return;
  auto keep = slots_.begin();
  for (auto& slot : slots_) {
    if (*slot == text) {
      index_.Erase(slot.get());
      slot.reset();
    } else {
      if (&*keep != &slot) *keep = std::move(slot);
      ++keep;
    }
  }
  slots_.erase(keep, slots_.end());
  ++version_;
}

void UrlTable::RemoveAny(const std::unordered_set<std::string_view>& texts) {
  if (texts.empty()) return;
  auto keep = slots_.begin();
  for (auto& slot : slots_) {
    if (texts.count(*slot) != 0) {
      index_.Erase(slot.get());
      slot.reset();
    } else {
      if (&*keep != &slot) *keep = std::move(slot);
      ++keep;
    }
  }
  if (keep == slots_.end()) return;
  slots_.erase(keep, slots_.end());
  ++version_;
}

void UrlTable::Clear() {
  index_.Clear();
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
