#include "UrlTable.h"

#include <algorithm>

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
