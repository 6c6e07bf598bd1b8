#pragma once

#include <string>
#include <vector>

namespace gobbleroo {

// Splits a text into words as a POSIX shell does, and does nothing else a shell does (no
// variables, no globbing, nothing is run). Blanks (space, tab, line end) part words; 'single
// quotes' keep everything up to the next single quote; "double quotes" keep everything but a
// backslash before $ ` " \ or a line end, which stands for that character (before a line end, for
// nothing); outside quotes a backslash keeps the next character. A word may join quoted and
// plain pieces ('a b'c is "a bc"); '' is an empty word.
class ShellWords {
 public:
  // False when a quote is not closed or the text ends in a lone backslash; words then holds the
  // words as far as they go, the unfinished one taken to the end.
  static bool Split(const std::string& text, std::vector<std::string>& words);
};

}  // namespace gobbleroo
