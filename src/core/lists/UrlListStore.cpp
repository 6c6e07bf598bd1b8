#include "UrlListStore.h"

#include <algorithm>
#include <vector>

#include "../ErrorLocation.h"
#include "../ReportError.h"
#include "ListFile.h"

namespace gobbleroo {

UrlListStore::UrlListStore(ErrorReporter& reporter, std::string listsFolder)
    : reporter_(reporter),
      listsFolder_(std::move(listsFolder)),
      sorter_(reporter),
      tables_{UrlTable(ListCategories::Capacity(ListCategory::kAllowed)),
              UrlTable(ListCategories::Capacity(ListCategory::kBlocked)),
              UrlTable(ListCategories::Capacity(ListCategory::kNotify)),
              UrlTable(ListCategories::Capacity(ListCategory::kNew)),
              UrlTable(ListCategories::Capacity(ListCategory::kOverride))} {}

void UrlListStore::SetListView(ListCategory category, ListViewSink* view) {
  views_[ListCategories::Index(category)] = view;
}

std::string UrlListStore::FilePath(ListCategory category) const {
  return listsFolder_ + "/" + ListCategories::FileName(category);
}

void UrlListStore::SortAll(UrlTable& table) {
  UrlSlots& slots = table.Slots();
  // A failed sort was reported by the sorter; the table then stays marked unsorted.
  table.SetSorted(sorter_.SortList(slots, 1, static_cast<long>(slots.size()),
                                   ListSorter::kCaseInsensitive, false));
}

void UrlListStore::AddURL(const std::string& url, const std::string& category) {
  Trap(reporter_, loc::kAddURL, [&] {
    const auto which = ListCategories::FromExact(category);
    if (!which) return;
    UrlTable& table = TableOf(*which);
    // The empty text equals the first empty slot, so it is never stored.
    if (url.empty() || table.ContainsExact(url) || table.Full()) return;
    if (ListCategories::HasFile(*which)) ListFile(FilePath(*which)).AppendLine(url);
    if (*which == ListCategory::kOverride) {
      table.Append(url);
      return;
    }
    if (table.IsSorted()) {
      table.InsertSorted(url);
    } else {
      table.Append(url);
      SortAll(table);
    }
    Show(*which);
  });
}

void UrlListStore::RemoveURL(const std::string& url, const std::string& category) {
  Trap(reporter_, loc::kRemoveURL, [&] {
    const auto which = ListCategories::FromExact(category);
    if (!which) return;
    UrlTable& table = TableOf(*which);
    if (ListCategories::HasFile(*which)) {
      // Only the file changes; the caller reloads the list from it.
      std::vector<std::string_view> keep;
      keep.reserve(table.Count());
      for (std::size_t i = 0; i < table.Count(); ++i) {
        if (table.At(i) != url) keep.emplace_back(table.At(i));
      }
      ListFile(FilePath(*which)).Rewrite(keep);
    } else {
      const auto before = table.Version();
      table.RemoveAll(url);
      if (table.Version() != before) Show(*which);
    }
  });
}

void UrlListStore::LoadList(const std::string& category) {
  Trap(reporter_, loc::kLoadList, [&] {
    const auto which = ListCategories::FromAnyCase(category);
    if (!which || *which == ListCategory::kOverride) return;
    UrlTable& table = TableOf(*which);
    if (ListCategories::HasFile(*which)) {
      ListFile file(FilePath(*which));
      file.CreateIfMissing();
      // Fields are collected and indexed in one go; after a failure the ones read so far stay,
      // unsorted, and the view shows them.
      const auto before = table.Version();
      std::vector<std::string> fields;
      try {
        file.ReadFields(
            [&](std::size_t size) {
              table.Clear();
              // Entries are rarely shorter than 16 bytes with their line end.
              fields.reserve(std::min(table.Capacity(), size / 16 + 1));
            },
            [&](std::string&& field) {
              fields.push_back(std::move(field));
              return fields.size() < table.Capacity();
            });
      } catch (...) {
        table.AppendMany(std::move(fields));
        if (table.Version() != before) Show(*which);
        throw;
      }
      table.AppendMany(std::move(fields));
    }
    SortAll(table);
    Show(*which);
  });
}

void UrlListStore::Show(ListCategory category) {
  Trap(reporter_, loc::kShowList, [&] {
    if (category == ListCategory::kOverride) return;
    const int i = ListCategories::Index(category);
    ticks_[i].Reset(tables_[i].Count());
    if (views_[i] != nullptr) views_[i]->Refill(tables_[i], ticks_[i]);
  });
}

void UrlListStore::ShowList(const std::string& category) {
  Trap(reporter_, loc::kShowList, [&] {
    const auto which = ListCategories::FromAnyCase(category);
    if (which) Show(*which);
  });
}

bool UrlListStore::Lookup(ListCategory category, int location, const std::string& key) {
  bool found = false;
  Trap(reporter_, location, [&] { found = TableOf(category).Matches(key); });
  return found;
}

bool UrlListStore::IsAllowedURL(const std::string& key) {
  return Lookup(ListCategory::kAllowed, loc::kIsAllowedURL, key);
}

bool UrlListStore::IsBlockedURL(const std::string& key) {
  return Lookup(ListCategory::kBlocked, loc::kIsBlockedURL, key);
}

bool UrlListStore::IsNotifyURL(const std::string& key) {
  return Lookup(ListCategory::kNotify, loc::kIsNotifyURL, key);
}

bool UrlListStore::IsNewURL(const std::string& key) {
  return Lookup(ListCategory::kNew, loc::kIsNewURL, key);
}

bool UrlListStore::IsOverrideURL(const std::string& key) {
  bool found = false;
  Trap(reporter_, loc::kIsOverrideURL, [&] {
    const UrlTable& table = TableOf(ListCategory::kOverride);
    // The empty key equals the first empty slot.
    found = table.ContainsExact(key) || (key.empty() && !table.Full());
  });
  return found;
}

}  // namespace gobbleroo
