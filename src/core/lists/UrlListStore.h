#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "../ports/ErrorReporter.h"
#include "../ports/ListViewSink.h"
#include "ListCategory.h"
#include "ListSorter.h"
#include "RowTicks.h"
#include "UrlTable.h"

namespace gobbleroo {

// The five URL lists with their lookups, their list files and their list views. Operations never
// fail towards their caller: a failure is reported with the operation's location and the
// operation ends (a lookup then answers false). The store compares exactly the text it is given,
// but for the domain entries ("http://*.example.com/") of ALLOWED, BLOCKED and NOTIFY, which match
// every host under their domain.
// Every change of a shown table refills its view, on failure paths too. The lookups are virtual
// so that tests can make one fail.
class UrlListStore {
 public:
  UrlListStore(ErrorReporter& reporter, std::string listsFolder);
  virtual ~UrlListStore() = default;

  // The view that shows a list (ALLOWED, BLOCKED, NOTIFY, NEW); null for none.
  void SetListView(ListCategory category, ListViewSink* view);

  void AddURL(const std::string& url, ListCategory category);
  // Removes every entry of exactly that text from the list's table, file and view.
  void RemoveURL(const std::string& url, ListCategory category);
  void LoadList(ListCategory category);
  void ShowList(ListCategory category);

  // The list pages' commands on the ticked rows, each as one batch: at most one write per list
  // file, one sort or merge and one view refill per list. The lists: ALLOWED, BLOCKED, NOTIFY,
  // NEW.
  //
  // MoveTicked ends as adding every ticked row's text to `to` in row order, then removing every
  // ticked row's text from `from` (all rows of that text) and reloading `from`; but an address
  // that `to` does not hold afterwards (it was full) stays in `from`, ticked. Returns how many
  // addresses stayed.
  std::size_t MoveTicked(ListCategory from, ListCategory to);
  // Removes every ticked row's text (all rows of that text), then reloads the list.
  void DeleteTicked(ListCategory category);

  // The last MoveTicked or DeleteTicked can be taken back, until the next one or until another
  // change of a saved list it touched (a question's answer, an import, AddURL, RemoveURL):
  // whether it was made on the page of list `from`.
  bool CanUndo(ListCategory from) const;
  // Puts the addresses the last move or delete took from `from` back into its table and file,
  // and takes the ones the move added out of its target (one append and one rewrite). An address
  // that a full list could not take back stays in the move's target. False when there was
  // nothing to take back from `from`.
  bool UndoPageChange(ListCategory from);
  // Called whenever CanUndo may have changed (null for none), per list page.
  void SetUndoListener(ListCategory category, std::function<void()> changed);

  struct BatchCounts {
    std::size_t added = 0;
    // Already on the list, or met earlier in the batch.
    std::size_t alreadyListed = 0;
    // New texts the full list could not take.
    std::size_t overCapacity = 0;
    // The batch failed (reported); nothing was added.
    bool failed = false;
  };
  // Ends as AddURL of each text in turn would (empty texts are ignored), as one batch: one file
  // append, one sort or merge, one view refill. A failure is reported (178) and adds nothing.
  BatchCounts AddBatch(ListCategory to, std::vector<std::string> texts);

  // A hint that the saved lists and NEW are about to be asked about key: their first memory reads
  // start now and overlap instead of waiting one after another. Changes nothing.
  void PrefetchLookups(std::string_view key) const;
  virtual bool IsAllowedURL(const std::string& key);
  virtual bool IsBlockedURL(const std::string& key);
  virtual bool IsNotifyURL(const std::string& key);
  virtual bool IsNewURL(const std::string& key);
  virtual bool IsOverrideURL(const std::string& key);

  const UrlTable& Table(ListCategory category) const {
    return tables_[ListCategories::Index(category)];
  }
  // The check marks of the list's view rows.
  RowTicks& Ticks(ListCategory category) { return ticks_[ListCategories::Index(category)]; }
  std::string FilePath(ListCategory category) const;
  // How many entries of the list's file the last load found beyond the list's capacity. They are
  // not used, and every rewrite of the file keeps them.
  std::size_t OverCapacity(ListCategory category) const {
    return overCapacity_[ListCategories::Index(category)];
  }

 private:
  UrlTable& TableOf(ListCategory category) { return tables_[ListCategories::Index(category)]; }
  using TextSet = std::unordered_set<std::string_view>;

  bool Lookup(ListCategory category, int location, const std::string& key);
  void SortAll(UrlTable& table);
  // Refills the view; the rows whose text is in keepTicked start ticked, the others not.
  void Show(ListCategory category, const TextSet& keepTicked);
  // Reads the list again (its file, or the table for NEW), sorts and shows it.
  void Reload(ListCategory category, const TextSet& keepTicked);
  // Rewrites the list's file from the table without the entries drop picks.
  template <typename Drop>
  void RewriteWithout(ListCategory category, Drop drop);
  // The texts of the ticked rows, each once, in row order.
  std::vector<std::string> TickedTexts(ListCategory category);
  static bool IsPageList(ListCategory category);
  void RemoveAndReload(ListCategory category, const TextSet& texts, const TextSet& keepTicked);

  // What the last page command changed.
  struct PageChange {
    ListCategory from;
    // The move's target; `from` for a delete.
    ListCategory to;
    // The addresses that left `from`, each once, in row order.
    std::vector<std::string> removed;
    // The addresses the move added to `to` (not there before).
    std::vector<std::string> added;
  };
  // The last page command can no longer be taken back once a list it touched changed otherwise.
  // Addresses recorded into NEW while browsing do not count: they never meet the saved lists.
  void ForgetChangeOf(ListCategory category);
  void SetPageChange(std::optional<PageChange> change);

  ErrorReporter& reporter_;
  std::string listsFolder_;
  ListSorter sorter_;
  std::array<UrlTable, ListCategories::kCount> tables_;
  std::array<RowTicks, ListCategories::kCount> ticks_;
  std::array<ListViewSink*, ListCategories::kCount> views_{};
  // Per list: the file's entries beyond the capacity, as list-file text; their number; their
  // number at the last load.
  std::array<std::string, ListCategories::kCount> overflow_;
  std::array<std::size_t, ListCategories::kCount> overCapacity_{};
  std::array<std::size_t, ListCategories::kCount> reportedOver_{};
  // The last load of the list's file failed part way.
  std::array<bool, ListCategories::kCount> readBroken_{};
  std::optional<PageChange> lastChange_;
  std::array<std::function<void()>, ListCategories::kCount> undoListeners_;
};

}  // namespace gobbleroo
