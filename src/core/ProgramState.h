#pragma once

#include <string>

#include "DataRoot.h"
#include "lists/KeywordLists.h"
#include "lists/UrlListStore.h"
#include "policy/Counters.h"
#include "ports/ErrorReporter.h"
#include "settings/OptionValues.h"

namespace gobbleroo {

// The process-wide state: option values, counters, the five URL lists and the two keyword lists.
// One object, handed to whoever needs it.
struct ProgramState {
  ProgramState(ErrorReporter& reporter, const std::string& root)
      : dataRoot(root),
        lists(reporter, DataRoot::ListsFolder(root)),
        keywords(reporter, DataRoot::ListsFolder(root)) {}

  std::string dataRoot;
  OptionValues options;
  Counters counters;
  UrlListStore lists;
  KeywordLists keywords;
};

}  // namespace gobbleroo
