// A keyword file (any bytes) and a text to screen, cut where the first byte says: the keyword
// table's automaton answers exactly as the plain case-insensitive scan of its words, alone and
// walked beside another table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/lists/KeywordTable.h"
#include "core/lists/ListFieldReader.h"

using gobbleroo::KeywordMatcher;
using gobbleroo::KeywordTable;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view data(reinterpret_cast<const char*>(bytes) + 1, size - 1);
  const std::size_t cut = data.size() * bytes[0] / 255;
  KeywordTable table(64);
  gobbleroo::ListFieldReader reader([&](std::string&& word) {
    table.Add(std::move(word));
    return !table.Full();
  });
  reader.Feed(data.data(), cut);
  reader.Finish();
  table.BuildMatcher();
  const std::string_view text = data.substr(cut);
  const bool found = KeywordMatcher::LiteralContainsAny(table.Words(), text);
  if (table.FoundIn(text) != found) std::abort();
  // Beside a second table (the words read backwards) in one pass: the same answers.
  KeywordTable reversed(64);
  for (const std::string& word : table.Words()) {
    reversed.Add(std::string(word.rbegin(), word.rend()));
  }
  reversed.BuildMatcher();
  bool inTable = !found;
  bool inReversed = false;
  KeywordTable::FoundInEach(table, reversed, text, inTable, inReversed);
  if (inTable != found || inReversed != KeywordMatcher::LiteralContainsAny(reversed.Words(), text))
    std::abort();
  return 0;
}
