#include "UrlTable.h"

#include <algorithm>

#include "CaseFold.h"

namespace gobbleroo {

UrlTable::UrlTable(std::size_t capacity) : capacity_(capacity) {}

void UrlTable::Index(const std::string* entry) {
  exact_.Insert(entry);
  trimmed_.Insert(entry);
}

void UrlTable::InsertSorted(std::string text) {
  auto entry = std::make_unique<std::string>(std::move(text));
  const std::string* raw = entry.get();
  const auto at = std::upper_bound(
      slots_.begin(), slots_.end(), *raw,
      [](const std::string& t, const std::unique_ptr<std::string>& e) {
        return CaseFold::Less(t, *e);
      });
  slots_.insert(at, std::move(entry));
  Index(raw);
}

void UrlTable::Append(std::string text) {
  slots_.push_back(std::make_unique<std::string>(std::move(text)));
  Index(slots_.back().get());
  if (slots_.size() > 1) sorted_ = false;
}

void UrlTable::RemoveAll(std::string_view text) {
  if (!exact_.Contains(text)) return;
  auto keep = slots_.begin();
  for (auto& slot : slots_) {
    if (*slot == text) {
      exact_.Erase(slot.get());
      trimmed_.Erase(slot.get());
      slot.reset();
    } else {
      if (&*keep != &slot) *keep = std::move(slot);
      ++keep;
    }
  }
  slots_.erase(keep, slots_.end());
}

void UrlTable::Clear() {
  exact_.Clear();
  trimmed_.Clear();
  slots_.clear();
  slots_.shrink_to_fit();
  sorted_ = true;
}

void UrlTable::Reserve(std::size_t count) {
  slots_.reserve(count);
  exact_.Reserve(count);
  trimmed_.Reserve(count);
}

}  // namespace gobbleroo
