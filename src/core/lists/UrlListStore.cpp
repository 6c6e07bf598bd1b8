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
      tables_{UrlTable(ListCategories::Capacity(ListCategory::kAllowed),
                       ListCategories::HasFile(ListCategory::kAllowed)),
              UrlTable(ListCategories::Capacity(ListCategory::kBlocked),
                       ListCategories::HasFile(ListCategory::kBlocked)),
              UrlTable(ListCategories::Capacity(ListCategory::kNotify),
                       ListCategories::HasFile(ListCategory::kNotify)),
              UrlTable(ListCategories::Capacity(ListCategory::kNew),
                       ListCategories::HasFile(ListCategory::kNew)),
              UrlTable(ListCategories::Capacity(ListCategory::kOverride),
                       ListCategories::HasFile(ListCategory::kOverride))} {}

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

void UrlListStore::AddURL(const std::string& url, ListCategory category) {
  const auto before = Table(category).Version();
  Trap(reporter_, loc::kAddURL, [&] {
    UrlTable& table = TableOf(category);
    // The empty text equals the first empty slot, so it is never stored.
    if (url.empty() || table.ContainsExact(url) || table.Full()) return;
    if (ListCategories::HasFile(category)) ListFile(FilePath(category)).AppendLine(url);
    if (category == ListCategory::kOverride) {
      table.Append(url);
      return;
    }
    if (table.IsSorted()) {
      table.InsertSorted(url);
    } else {
      table.Append(url);
      SortAll(table);
    }
    Show(category, {});
  });
  if (category != ListCategory::kNew && Table(category).Version() != before) {
    ForgetChangeOf(category);
  }
}

void UrlListStore::RemoveURL(const std::string& url, ListCategory category) {
  if (Table(category).ContainsExact(url)) ForgetChangeOf(category);
  Trap(reporter_, loc::kRemoveURL, [&] {
    UrlTable& table = TableOf(category);
    if (ListCategories::HasFile(category)) {
      RewriteWithout(category, [&url](std::string_view entry) { return entry == url; });
      // The table follows the file as a load reads it: an entry beyond the capacity may move up.
      // A refused or failed rewrite left both as they were.
      Reload(category, {});
    } else {
      const auto before = table.Version();
      table.RemoveAny({url});
      if (table.Version() != before) Show(category, {});
    }
  });
}

template <typename Drop>
void UrlListStore::RewriteWithout(ListCategory category, Drop drop) {
  if (readBroken_[ListCategories::Index(category)]) {
    throw Failure(Failure::kPathFileAccessError,
                  "The list file " + FilePath(category) +
                      " could not be read whole at its last load, so it is not rewritten");
  }
  const UrlTable& table = TableOf(category);
  std::vector<std::string_view> keep;
  keep.reserve(table.Count());
  for (std::size_t i = 0; i < table.Count(); ++i) {
    if (!drop(table.At(i))) keep.emplace_back(table.At(i));
  }
  // The entries a full table could not take stay in the file, less those removed.
  std::string& overflow = overflow_[ListCategories::Index(category)];
  ListFile(FilePath(category)).Rewrite(keep, drop, overflow);
  if (!overflow.empty()) {
    std::string rest;
    ListFieldReader reader([&](std::string&& entry) {
      if (!drop(entry)) ListFile::AppendEntry(rest, entry);
      return true;
    });
    reader.Feed(overflow.data(), overflow.size());
    reader.Finish();
    overflow.swap(rest);
  }
}

void UrlListStore::LoadList(ListCategory category) {
  Reload(category, {});
}

void UrlListStore::Reload(ListCategory category, const TextSet& keepTicked) {
  Trap(reporter_, loc::kLoadList, [&] {
    if (category == ListCategory::kOverride) return;
    UrlTable& table = TableOf(category);
    if (ListCategories::HasFile(category)) {
      ListFile file(FilePath(category));
      file.CreateIfMissing();
      // Fields are collected and indexed in one go; after a failure the ones read so far stay,
      // unsorted, and the view shows them.
      const auto before = table.Version();
      const int i = ListCategories::Index(category);
      // The fields one after another in one text: a string each would leave hundreds of thousands
      // of small blocks to free, which the allocator then gathers up at some later large request.
      std::string fieldTexts;
      std::vector<std::size_t> fieldEnds;
      const auto fields = [&fieldTexts, &fieldEnds] {
        std::vector<std::string_view> views;
        views.reserve(fieldEnds.size());
        std::size_t start = 0;
        for (std::size_t end : fieldEnds) {
          views.emplace_back(fieldTexts.data() + start, end - start);
          start = end;
        }
        return views;
      };
      std::string overflow;
      std::size_t over = 0;
      try {
        file.ReadFields(
            [&](std::size_t size) {
              table.Clear();
              // Entries are rarely shorter than 16 bytes with their line end.
              fieldEnds.reserve(std::min(table.Capacity(), size / 16 + 1));
              fieldTexts.reserve(size);
            },
            [&](std::string&& field) {
              if (fieldEnds.size() < table.Capacity()) {
                fieldTexts += field;
                fieldEnds.push_back(fieldTexts.size());
              } else {
                ListFile::AppendEntry(overflow, field);
                ++over;
              }
              return true;
            });
      } catch (...) {
        table.AppendMany(fields());
        // A rewrite from a table read in part would drop the rest of the file.
        readBroken_[i] = true;
        if (table.Version() != before) Show(category, keepTicked);
        throw;
      }
      table.AppendMany(fields());
      readBroken_[i] = false;
      overflow_[i] = std::move(overflow);
      overCapacity_[i] = over;
      // Said once, and again only when more are left out: not after every removal's reload.
      const std::size_t reported = reportedOver_[i];
      reportedOver_[i] = over;
      if (over > reported) {
        ReportFailure(
            reporter_, loc::kLoadList,
            Failure(Failure::kSubscriptOutOfRange,
                    std::to_string(over) + " entries of " + file.Path() +
                        " are beyond the list's capacity of " + std::to_string(table.Capacity()) +
                        ": they are not used, and they stay in the file"));
      }
    }
    // A table read from its file needs the sort; NEW is kept in order by every change.
    if (!table.IsSorted()) SortAll(table);
    Show(category, keepTicked);
  });
}

std::vector<std::string> UrlListStore::TickedTexts(ListCategory category) {
  const UrlTable& table = TableOf(category);
  const RowTicks& ticks = Ticks(category);
  std::vector<std::string> texts;
  TextSet seen;
  const std::size_t rows = std::min(table.Count(), ticks.Size());
  for (std::size_t i = 0; i < rows; ++i) {
    if (ticks.Ticked(i) && seen.insert(table.At(i)).second) texts.emplace_back(table.At(i));
  }
  return texts;
}

bool UrlListStore::IsPageList(ListCategory category) {
  return category != ListCategory::kOverride;
}

UrlListStore::BatchCounts UrlListStore::AddBatch(ListCategory to, std::vector<std::string> texts) {
  BatchCounts counts;
  const auto add = [&] {
    UrlTable& table = TableOf(to);
    // What one addition after another would store: each text not there yet, until the list is
    // full.
    TextSet seen;
    seen.reserve(texts.size());
    std::vector<std::size_t> taken;
    std::size_t over = 0;
    std::size_t listed = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const std::string& text = texts[i];
      if (text.empty()) continue;
      if (table.ContainsExact(text) || !seen.insert(text).second) {
        ++listed;
      } else if (table.Count() + taken.size() >= table.Capacity()) {
        ++over;
      } else {
        taken.push_back(i);
      }
    }
    counts.alreadyListed = listed;
    counts.overCapacity = over;
    if (taken.empty()) return;
    seen.clear();
    std::vector<std::string_view> fresh;
    fresh.reserve(taken.size());
    for (std::size_t i : taken) fresh.emplace_back(texts[i]);
    if (ListCategories::HasFile(to)) ListFile(FilePath(to)).AppendLines(fresh);
    counts.added = fresh.size();
    if (!ListCategories::KeptSorted(to)) {
      table.AppendMany(fresh);
      return;
    }
    if (table.IsSorted()) {
      table.InsertManySorted(fresh);
    } else {
      table.AppendMany(fresh);
      SortAll(table);
    }
    Show(to, {});
  };
  counts.failed = true;
  Trap(reporter_, loc::kAddURL, [&] {
    add();
    counts.failed = false;
  });
  if (counts.added > 0 && to != ListCategory::kNew) ForgetChangeOf(to);
  return counts;
}

void UrlListStore::RemoveAndReload(ListCategory category, const TextSet& texts,
                                   const TextSet& keepTicked) {
  if (!texts.empty()) {
    Trap(reporter_, loc::kRemoveURL, [&] {
      if (ListCategories::HasFile(category)) {
        RewriteWithout(category,
                       [&texts](std::string_view entry) { return texts.count(entry) != 0; });
      } else {
        TableOf(category).RemoveAny(std::vector<std::string_view>(texts.begin(), texts.end()));
      }
    });
  }
  Reload(category, keepTicked);
}

std::size_t UrlListStore::MoveTicked(ListCategory from, ListCategory to) {
  if (from == to || !IsPageList(from) || !IsPageList(to)) return 0;
  const std::vector<std::string> ticked = TickedTexts(from);
  const UrlTable& target = TableOf(to);
  std::vector<bool> listedBefore(ticked.size());
  for (std::size_t i = 0; i < ticked.size(); ++i) {
    listedBefore[i] = target.ContainsExact(ticked[i]);
  }
  AddBatch(to, ticked);
  // An address leaves its list only when the target holds it; the rest stay, still ticked.
  TextSet moved;
  TextSet stayed;
  for (const std::string& text : ticked) {
    (target.ContainsExact(text) ? moved : stayed).insert(text);
  }
  RemoveAndReload(from, moved, stayed);
  // What really changed, whatever failed on the way: that is what an undo takes back.
  PageChange change{from, to, {}, {}};
  const UrlTable& source = TableOf(from);
  for (std::size_t i = 0; i < ticked.size(); ++i) {
    if (moved.count(ticked[i]) != 0 && !source.ContainsExact(ticked[i])) {
      change.removed.push_back(ticked[i]);
    }
    if (!listedBefore[i] && target.ContainsExact(ticked[i])) change.added.push_back(ticked[i]);
  }
  if (!change.removed.empty() || !change.added.empty()) SetPageChange(std::move(change));
  return stayed.size();
}

void UrlListStore::DeleteTicked(ListCategory category) {
  if (!IsPageList(category)) return;
  std::vector<std::string> ticked = TickedTexts(category);
  RemoveAndReload(category, TextSet(ticked.begin(), ticked.end()), {});
  const UrlTable& table = TableOf(category);
  ticked.erase(
      std::remove_if(ticked.begin(), ticked.end(),
                     [&table](const std::string& text) { return table.ContainsExact(text); }),
      ticked.end());
  if (!ticked.empty()) SetPageChange(PageChange{category, category, std::move(ticked), {}});
}

bool UrlListStore::CanUndo(ListCategory from) const {
  return lastChange_ && lastChange_->from == from;
}

bool UrlListStore::UndoPageChange(ListCategory from) {
  if (!CanUndo(from)) return false;
  PageChange change = std::move(*lastChange_);
  SetPageChange(std::nullopt);
  AddBatch(from, std::move(change.removed));
  if (change.to != change.from && !change.added.empty()) {
    // Out of the target goes only what is back where it came from: a full list keeps nothing
    // from being lost.
    const UrlTable& source = TableOf(from);
    TextSet back;
    for (const std::string& text : change.added) {
      if (source.ContainsExact(text)) back.insert(text);
    }
    RemoveAndReload(change.to, back, {});
  }
  return true;
}

void UrlListStore::SetUndoListener(ListCategory category, std::function<void()> changed) {
  undoListeners_[ListCategories::Index(category)] = std::move(changed);
}

void UrlListStore::ForgetChangeOf(ListCategory category) {
  if (lastChange_ && (lastChange_->from == category || lastChange_->to == category)) {
    SetPageChange(std::nullopt);
  }
}

void UrlListStore::SetPageChange(std::optional<PageChange> change) {
  const bool had = lastChange_.has_value();
  lastChange_ = std::move(change);
  if (!had && !lastChange_) return;
  for (const auto& changed : undoListeners_) {
    if (changed) changed();
  }
}

void UrlListStore::Show(ListCategory category, const TextSet& keepTicked) {
  Trap(reporter_, loc::kShowList, [&] {
    if (category == ListCategory::kOverride) return;
    const int i = ListCategories::Index(category);
    const UrlTable& table = tables_[i];
    RowTicks& ticks = ticks_[i];
    ticks.Reset(table.Count());
    if (!keepTicked.empty()) {
      for (std::size_t row = 0; row < table.Count(); ++row) {
        if (keepTicked.count(table.At(row)) != 0) ticks.Set(row, true);
      }
    }
    if (views_[i] != nullptr) views_[i]->Refill(table, ticks);
  });
}

void UrlListStore::ShowList(ListCategory category) {
  Show(category, {});
}

bool UrlListStore::Lookup(ListCategory category, int location, const std::string& key) {
  bool found = false;
  Trap(reporter_, location, [&] { found = TableOf(category).Matches(key); });
  return found;
}

void UrlListStore::PrefetchLookups(std::string_view key) const {
  // Entries equal to the key sit under its stem; the rest of a lookup follows.
  const std::size_t hash = HashIndex::Hash(HashIndex::Stem(key));
  for (ListCategory category : {ListCategory::kAllowed, ListCategory::kBlocked,
                                ListCategory::kNotify, ListCategory::kNew}) {
    Table(category).Prefetch(hash);
  }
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
