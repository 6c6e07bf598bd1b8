/*
 * Reads each keyword file into its table through one shared routine, which catches a failed read,
 * hands it to ReportError and then builds the matcher.
 */
#include "KeywordLists.h"

#include "../ErrorLocation.h"
#include "../ReportError.h"
#include "ListFile.h"

namespace gobbleroo {

KeywordLists::KeywordLists(ErrorReporter& reporter, std::string listsFolder)
    : reporter_(reporter), listsFolder_(std::move(listsFolder)) {}

void KeywordLists::LoadLearnList() {
  Load(learn_, kLearnFile, loc::kLoadLearnList);
}

void KeywordLists::LoadNaughtyList() {
  Load(naughty_, kNaughtyFile, loc::kLoadNaughtyList);
}

void KeywordLists::Load(KeywordTable& table, const char* fileName, int location) {
  try {
    ListFile file(listsFolder_ + "/" + fileName);
    file.CreateIfMissing();
    // The table is cleared only once the file is open, so a failed open leaves the earlier words
    // in place.
    file.ReadFields([&](std::size_t) { table.Clear(); },
                    [&](std::string&& word) {
                      // The word that fills the table is still kept; reading stops after it.
                      table.Add(std::move(word));
                      return !table.Full();
                    });
  } catch (...) {
    ReportError(reporter_, location);
  }
  // Whatever was read before a failure is still used.
  Trap(reporter_, location, [&] { table.BuildMatcher(); });
}

}  // namespace gobbleroo
