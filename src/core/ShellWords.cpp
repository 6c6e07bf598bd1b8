/*
 * Walks the text once, gathering characters into a word that a blank or the end of the text
 * closes. Each quote or backslash branch leaves i on the last character it used, and the loop then
 * steps past it.
 */
#include "ShellWords.h"

namespace gobbleroo {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

bool ShellWords::Split(const std::string& text, std::vector<std::string>& words) {
  words.clear();
  std::string word;
  // Tells an empty quoted word from no word at all: '' sets it without adding a character, while a
  // run of blanks adds no words.
  bool inWord = false;
  bool complete = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (IsBlank(c)) {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
      continue;
    }
    inWord = true;
    if (c == '\\') {
      if (++i == text.size()) {
        complete = false;
      } else if (text[i] != '\n') {
        word += text[i];
      }
    } else if (c == '\'') {
      const std::size_t end = text.find('\'', i + 1);
      if (end == std::string::npos) complete = false;
      const std::size_t stop = end == std::string::npos ? text.size() : end;
      word.append(text, i + 1, stop - i - 1);
      // An unclosed quote puts i at the end of the text, which ends the loop with the rest kept in
      // word.
      i = stop;
    } else if (c == '"') {
      for (++i; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
          const char next = text[i + 1];
          if (next == '\n') {
            ++i;
            continue;
          }
          if (next == '$' || next == '`' || next == '"' || next == '\\') {
            word += next;
            ++i;
            continue;
          }
        }
        // A backslash before any other character stays: "a\b" keeps all three characters.
        word += text[i];
      }
      if (i >= text.size()) complete = false;
    } else {
      word += c;
    }
  }
  if (inWord) words.push_back(std::move(word));
  return complete;
}

}  // namespace gobbleroo
