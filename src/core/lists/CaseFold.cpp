#include "CaseFold.h"

namespace gobbleroo {

int CaseFold::Compare(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] == b[i]) continue;  // most of a URL is a shared prefix
    const unsigned char x = kTable[static_cast<unsigned char>(a[i])];
    const unsigned char y = kTable[static_cast<unsigned char>(b[i])];
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace gobbleroo
