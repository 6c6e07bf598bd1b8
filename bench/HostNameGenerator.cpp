/*
 * Puts host names together from fixed tables of prefixes, syllables and suffixes, with each choice
 * drawn from one seeded generator. The same seed and the same order of calls repeat the same
 * names; an extra draw in between shifts those that follow.
 */
#include "HostNameGenerator.h"

#include <unordered_set>

namespace gobbleroo::bench {

namespace {
const char* const kSyllables[] = {
    "ad",    "ban",  "ner",   "blue", "cdn",  "click", "data",  "east", "fast", "go",  "hub",
    "img",   "info", "jet",   "kit",  "lab",  "max",   "media", "net",  "one",  "pix", "pro",
    "quick", "red",  "serve", "shop", "star", "track", "up",    "view", "web",  "zone"};
// Repeated entries weight the draw: no prefix comes up in 2 of 9 cases, and .com in 3 of 12.
const char* const kPrefixes[] = {"", "", "www.", "www.", "cdn.", "static.", "m.", "img2.", "api."};
const char* const kSuffixes[] = {".com",   ".com", ".com",  ".net", ".org", ".de",
                                 ".co.uk", ".io",  ".info", ".fr",  ".nl",  ".com.au"};
}  // namespace

std::string HostNameGenerator::Word() {
  std::string word;
  // Two to four syllables.
  const int parts = 2 + static_cast<int>(rng_() % 3);
  for (int i = 0; i < parts; ++i) {
    word += kSyllables[rng_() % (sizeof kSyllables / sizeof *kSyllables)];
  }
  if (rng_() % 4 == 0) word += std::to_string(rng_() % 100);
  return word;
}

std::string HostNameGenerator::Host() {
  std::string host = kPrefixes[rng_() % (sizeof kPrefixes / sizeof *kPrefixes)];
  host += Word();
  if (rng_() % 5 == 0) host += "-" + Word();
  host += kSuffixes[rng_() % (sizeof kSuffixes / sizeof *kSuffixes)];
  return host;
}

std::vector<std::string> HostNameGenerator::DistinctKeys(std::size_t count) {
  std::unordered_set<std::string> seen;
  std::vector<std::string> keys;
  keys.reserve(count);
  while (keys.size() < count) {
    std::string key = Key();
    // A repeated key is dropped and drawn again, so the result has exactly count keys, in draw
    // order.
    if (seen.insert(key).second) keys.push_back(std::move(key));
  }
  return keys;
}

}  // namespace gobbleroo::bench
