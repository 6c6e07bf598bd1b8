#pragma once

#include <memory>
#include <string>

#include "DataRoot.h"
#include "Sayings.h"
#include "lists/KeywordLists.h"
#include "lists/UrlListStore.h"
#include "policy/Counters.h"
#include "ports/ErrorReporter.h"
#include "settings/OptionValues.h"

namespace gobbleroo {

// The process-wide state: option values, counters, the five URL lists, the two keyword lists and
// the sayings.
// One object, handed to whoever needs it.
struct ProgramState {
  ProgramState(ErrorReporter& reporter, const std::string& root)
      : ProgramState(reporter, root,
                     std::make_unique<UrlListStore>(reporter, DataRoot::ListsFolder(root))) {}
  // With a store of the caller's making (tests use one whose lookups fail).
  ProgramState(ErrorReporter& reporter, const std::string& root,
               std::unique_ptr<UrlListStore> store)
      : dataRoot(root),
        ownedLists(std::move(store)),
        lists(*ownedLists),
        keywords(reporter, DataRoot::ListsFolder(root)) {}

  std::string dataRoot;
  OptionValues options;
  Counters counters;
  std::unique_ptr<UrlListStore> ownedLists;
  UrlListStore& lists;
  KeywordLists keywords;
  Sayings sayings;
};

}  // namespace gobbleroo
