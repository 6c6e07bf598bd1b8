// A keyword file (any bytes) and a text to screen, cut where the first byte says: the keyword
// table's automaton answers exactly as the plain case-insensitive scan of its words.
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
  if (table.FoundIn(text) != KeywordMatcher::LiteralContainsAny(table.Words(), text)) {
    std::abort();
  }
  return 0;
}
