#include "KeywordMatcher.h"

#include <algorithm>

#include "CaseFold.h"

namespace gobbleroo {

bool KeywordMatcher::LiteralContainsAny(const std::vector<std::string>& keywords,
                                        std::string_view text) {
  const auto equalFolded = [](char a, char b) { return CaseFold::Fold(a) == CaseFold::Fold(b); };
  for (const std::string& word : keywords) {
    if (std::search(text.begin(), text.end(), word.begin(), word.end(), equalFolded) !=
        text.end()) {
      return true;
    }
  }
  return false;
}

void KeywordMatcher::Build(const std::vector<std::string>& keywords) {
  fallback_.clear();
  delta_.clear();
  acceptsEmpty_ = false;
  std::fill(std::begin(classOf_), std::end(classOf_), 0);
  classes_ = 1;

  // Byte classes: every folded byte that occurs in a keyword gets its own class; all others share
  // class 0, which always leads back to the root.
  std::size_t totalBytes = 0;
  for (const std::string& word : keywords) {
    totalBytes += word.size();
    for (char c : word) {
      const unsigned char f = CaseFold::Fold(static_cast<unsigned char>(c));
      if (classOf_[f] == 0) classOf_[f] = static_cast<std::uint8_t>(classes_++);
    }
  }
  // Upper-case letters read as their lower-case class.
  for (int c = 'A'; c <= 'Z'; ++c) classOf_[c] = classOf_[c - 'A' + 'a'];
  // 256 classes would not fit the byte type; such sets use the plain scan.
  if (classes_ > 255 || (totalBytes + 1) * classes_ > kMaxCells) {
    fallback_ = keywords;
    return;
  }

  const std::size_t k = classes_;
  std::vector<std::int32_t> delta(k, -1);
  std::vector<std::uint8_t> accepting(1, 0);
  for (const std::string& word : keywords) {
    std::size_t state = 0;
    for (char c : word) {
      const std::size_t cls = classOf_[static_cast<unsigned char>(c)];
      std::int32_t next = delta[state * k + cls];
      if (next < 0) {
        next = static_cast<std::int32_t>(accepting.size());
        delta[state * k + cls] = next;
        accepting.push_back(0);
        delta.resize(delta.size() + k, -1);
      }
      state = static_cast<std::size_t>(next);
    }
    accepting[state] = 1;
  }

  // Breadth-first: fill the missing transitions from the failure links, which turns the trie
  // into a complete automaton.
  const std::size_t nodes = accepting.size();
  std::vector<std::int32_t> fail(nodes, 0);
  std::vector<std::int32_t> queue;
  queue.reserve(nodes);
  for (std::size_t c = 0; c < k; ++c) {
    std::int32_t& next = delta[c];
    if (next < 0) {
      next = 0;
    } else {
      fail[next] = 0;
      queue.push_back(next);
    }
  }
  for (std::size_t head = 0; head < queue.size(); ++head) {
    const std::size_t state = static_cast<std::size_t>(queue[head]);
    if (accepting[fail[state]]) accepting[state] = 1;
    for (std::size_t c = 0; c < k; ++c) {
      std::int32_t& next = delta[state * k + c];
      const std::int32_t viaFail = delta[static_cast<std::size_t>(fail[state]) * k + c];
      if (next < 0) {
        next = viaFail;
      } else {
        fail[next] = viaFail;
        queue.push_back(next);
      }
    }
  }
  // Class 0 never occurs in a keyword: back to the root from anywhere.
  for (std::size_t state = 0; state < nodes; ++state) delta[state * k] = 0;

  // Rows in breadth-first order: the shallow states, which nearly every walk passes through, lie
  // together in few cache lines and pages instead of spread over the whole table.
  std::vector<std::uint32_t> row(nodes, 0);
  for (std::size_t i = 0; i < queue.size(); ++i) {
    row[static_cast<std::size_t>(queue[i])] = static_cast<std::uint32_t>(i + 1);
  }
  delta_.resize(delta.size());
  for (std::size_t state = 0; state < nodes; ++state) {
    std::uint32_t* out = &delta_[row[state] * k];
    for (std::size_t c = 0; c < k; ++c) {
      const std::size_t next = static_cast<std::size_t>(delta[state * k + c]);
      out[c] = static_cast<std::uint32_t>(row[next] * k) | (accepting[next] ? kAccepting : 0);
    }
  }
  acceptsEmpty_ = accepting[0] != 0;
}

bool KeywordMatcher::WalkFinds(std::uint32_t row, std::string_view text) const {
  for (char c : text) {
    const std::uint32_t next = delta_[row + classOf_[static_cast<unsigned char>(c)]];
    if (next & kAccepting) return true;
    row = next;
  }
  return false;
}

bool KeywordMatcher::ContainsAny(std::string_view text) const {
  if (delta_.empty()) return LiteralContainsAny(fallback_, text);
  return acceptsEmpty_ || WalkFinds(0, text);
}

void KeywordMatcher::ContainsAnyOfEach(const KeywordMatcher& first, const KeywordMatcher& second,
                                       std::string_view text, bool& inFirst, bool& inSecond) {
  if (first.delta_.empty() || second.delta_.empty() || first.acceptsEmpty_ ||
      second.acceptsEmpty_) {
    inFirst = first.ContainsAny(text);
    inSecond = second.ContainsAny(text);
    return;
  }
  // Each step's two loads depend only on their own walk, so the processor overlaps them.
  std::uint32_t a = 0;
  std::uint32_t b = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::uint32_t nextA = first.delta_[a + first.classOf_[c]];
    const std::uint32_t nextB = second.delta_[b + second.classOf_[c]];
    if (((nextA | nextB) & kAccepting) != 0) {
      // One of them found a keyword here; the other goes on alone.
      const std::string_view rest = text.substr(i + 1);
      inFirst = (nextA & kAccepting) != 0 || first.WalkFinds(nextA, rest);
      inSecond = (nextB & kAccepting) != 0 || second.WalkFinds(nextB, rest);
      return;
    }
    a = nextA;
    b = nextB;
  }
  inFirst = false;
  inSecond = false;
}

}  // namespace gobbleroo
