/*
 * Checks that ShellWords::Split cuts a text into words by the shell's rules for blanks, quotes and
 * backslashes, without expanding variables or patterns. The result is false when the text ends
 * inside a quote or after a lone backslash; the words found so far are still given.
 */
#include <gtest/gtest.h>

#include "core/ShellWords.h"

namespace gobbleroo {
namespace {

// What sh -c 'for w in TEXT; do ...' would give for each word, quotes and all.
TEST(ShellWordsTest, SplitsAsAShellDoes) {
  // A backslash stays inside single quotes, stays inside double quotes unless it precedes a
  // character such as $ or another backslash, and goes away outside quotes. A quoted empty text
  // still counts as a word.
  const struct {
    std::string text;
    std::vector<std::string> words;
    bool complete;
  } rows[] = {
      {"", {}, true},
      {" \t\n ", {}, true},
      {"--a --b", {"--a", "--b"}, true},
      {"  --a\t\t--b\n", {"--a", "--b"}, true},
      {"'--host-resolver-rules=MAP * 127.0.0.1' --x",
       {"--host-resolver-rules=MAP * 127.0.0.1", "--x"},
       true},
      {"\"--rules=MAP * 127.0.0.1\"", {"--rules=MAP * 127.0.0.1"}, true},
      {"--a='b c'd", {"--a=b cd"}, true},
      {"'it'\\''s'", {"it's"}, true},
      {"'a\\b' \"a\\b\" a\\b", {"a\\b", "a\\b", "ab"}, true},
      {"\"\\$ \\` \\\" \\\\ \\x\"", {"$ ` \" \\ \\x"}, true},
      {"'\"' \"'\"", {"\"", "'"}, true},
      {"a\\ b", {"a b"}, true},
      {"a\\\nb", {"ab"}, true},
      {"'' \"\"", {"", ""}, true},
      {"$HOME *", {"$HOME", "*"}, true},
      {"'open", {"open"}, false},
      {"a \"open", {"a", "open"}, false},
      {"a\\", {"a"}, false},
  };
  for (const auto& row : rows) {
    // The old entry shows that Split replaces the content, even when it finds no words.
    std::vector<std::string> words{"left over"};
    EXPECT_EQ(ShellWords::Split(row.text, words), row.complete) << row.text;
    EXPECT_EQ(words, row.words) << row.text;
  }
}

}  // namespace
}  // namespace gobbleroo
