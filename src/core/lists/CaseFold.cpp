#include "CaseFold.h"

#include <cstdint>
#include <cstring>

namespace gobbleroo {

void CaseFold::CopyFolded(const char* from, std::size_t n, char* to) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t x;
    std::memcpy(&x, from + i, 8);
    x = FoldWord(x);
    std::memcpy(to + i, &x, 8);
  }
  for (; i < n; ++i) to[i] = Fold(from[i]);
}

int CaseFold::Compare(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  std::size_t i = 0;
  // Most of a URL is a prefix shared with its neighbours; bytes equal as they are are equal
  // folded, so skip them eight at a time.
  for (; i + 8 <= n; i += 8) {
    std::uint64_t x;
    std::uint64_t y;
    std::memcpy(&x, a.data() + i, 8);
    std::memcpy(&y, b.data() + i, 8);
    if (x != y) break;
  }
  for (; i < n; ++i) {
    if (a[i] == b[i]) continue;  // most of a URL is a shared prefix
    const unsigned char x = kTable[static_cast<unsigned char>(a[i])];
    const unsigned char y = kTable[static_cast<unsigned char>(b[i])];
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace gobbleroo
