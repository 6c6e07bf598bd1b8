#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gobbleroo {

// Answers "does any keyword occur in this text, ignoring letter case" in one pass over the text:
// an Aho-Corasick automaton over case-folded bytes. Keyword sets too large for the automaton fall
// back to the plain scan, which gives the same answers.
class KeywordMatcher {
 public:
  // The automaton is not built beyond this many transition cells (4 bytes each).
  static constexpr std::size_t kMaxCells = std::size_t{1} << 24;

  void Build(const std::vector<std::string>& keywords);
  bool ContainsAny(std::string_view text) const;
  // ContainsAny of both matchers in one pass over text: the two walks interleave, so together
  // they cost about as much as one.
  static void ContainsAnyOfEach(const KeywordMatcher& first, const KeywordMatcher& second,
                                std::string_view text, bool& inFirst, bool& inSecond);
  bool UsesAutomaton() const { return !delta_.empty(); }

  // The plain scan: each keyword in turn, as a case-insensitive substring.
  static bool LiteralContainsAny(const std::vector<std::string>& keywords, std::string_view text);

 private:
  // The automaton's walk on from row over text: true at the first keyword's end.
  bool WalkFinds(std::uint32_t row, std::string_view text) const;

  std::vector<std::string> fallback_;
  std::uint8_t classOf_[256] = {};
  std::size_t classes_ = 1;
  // Per state a row of classes_ entries; each entry is the next state's row offset, with
  // kAccepting set when a keyword ends there. One load per byte of text.
  static constexpr std::uint32_t kAccepting = 0x80000000u;
  std::vector<std::uint32_t> delta_;
  bool acceptsEmpty_ = false;
};

}  // namespace gobbleroo
