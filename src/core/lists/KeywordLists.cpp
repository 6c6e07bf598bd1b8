/*
 * Both lists load through one routine that differs only in table, file name and error location. A
 * missing or empty file is first filled from the starting folders, then words are added until the
 * table is full. Failures go to the reporter, and the matcher is built last because lookups
 * consult it, not the words.
 */
#include "KeywordLists.h"

#include <sys/stat.h>
#include <fstream>
#include <sstream>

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
    const std::string path = listsFolder_ + "/" + fileName;
    ListFile file(path);
    struct stat info {};
    // Pipes and devices can report size 0 too, so only a regular file counts as empty.
    if (::stat(path.c_str(), &info) != 0 || (S_ISREG(info.st_mode) && info.st_size == 0)) {
      CopyStartingList(fileName, path);
    }
    file.CreateIfMissing();
    file.ReadFields([&](std::size_t) { table.Clear(); },
                    [&](std::string&& word) {
                      table.Add(std::move(word));
                      return !table.Full();
                    });
  } catch (...) {
    ReportError(reporter_, location);
  }
  // Whatever was read before a failure is still used.
  Trap(reporter_, location, [&] { table.BuildMatcher(); });
}

bool KeywordLists::CopyStartingList(const char* fileName, const std::string& path) const {
  for (const std::string& folder : startingFolders_) {
    std::ifstream in(folder + "/" + fileName, std::ios::binary);
    if (!in) continue;
    std::ostringstream text;
    text << in.rdbuf();
    // Streaming an empty file sets failbit on text, so an empty starting list is passed over for
    // the next folder.
    if (in.bad() || !text) continue;
    // The user's own copy from now on, which the next download replaces.
    ListFile(path).Replace(text.str());
    return true;
  }
  return false;
}

}  // namespace gobbleroo
