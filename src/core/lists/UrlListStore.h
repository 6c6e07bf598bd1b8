#pragma once

#include <array>
#include <string>

#include "../ports/ErrorReporter.h"
#include "../ports/ListViewSink.h"
#include "ListCategory.h"
#include "ListSorter.h"
#include "RowTicks.h"
#include "UrlTable.h"

namespace gobbleroo {

// The five URL lists with their lookups, their list files and their list views. Operations never
// fail towards their caller: a failure is reported with the operation's location and the
// operation ends (a lookup then answers false). The store compares exactly the text it is given.
// Every change of a shown table refills its view, on failure paths too. The lookups are virtual
// so that tests can make one fail.
class UrlListStore {
 public:
  UrlListStore(ErrorReporter& reporter, std::string listsFolder);
  virtual ~UrlListStore() = default;

  // The view that shows a list (ALLOWED, BLOCKED, NOTIFY, NEW); null for none.
  void SetListView(ListCategory category, ListViewSink* view);

  // category: the exact upper-case name.
  void AddURL(const std::string& url, const std::string& category);
  void RemoveURL(const std::string& url, const std::string& category);
  // category: the name in any letter case.
  void LoadList(const std::string& category);
  void ShowList(const std::string& category);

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
  ListSorter& Sorter() { return sorter_; }

 private:
  UrlTable& TableOf(ListCategory category) { return tables_[ListCategories::Index(category)]; }
  bool Lookup(ListCategory category, int location, const std::string& key);
  void SortAll(UrlTable& table);
  void Show(ListCategory category);

  ErrorReporter& reporter_;
  std::string listsFolder_;
  ListSorter sorter_;
  std::array<UrlTable, ListCategories::kCount> tables_;
  std::array<RowTicks, ListCategories::kCount> ticks_;
  std::array<ListViewSink*, ListCategories::kCount> views_{};
};

}  // namespace gobbleroo
