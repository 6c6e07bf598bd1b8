#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace gobbleroo {

namespace detail {
constexpr std::array<unsigned char, 256> MakeFoldTable() {
  std::array<unsigned char, 256> t{};
  for (int i = 0; i < 256; ++i) {
    t[i] = static_cast<unsigned char>(i >= 'A' && i <= 'Z' ? i + ('a' - 'A') : i);
  }
  return t;
}
inline constexpr std::array<unsigned char, 256> kFoldTable = MakeFoldTable();
}  // namespace detail

// The one case-insensitive order used for sorting, merging and binary search: bytes compared
// after folding ASCII letters to lower case; other bytes compare by value.
class CaseFold {
 public:
  static unsigned char Fold(unsigned char c) { return kTable[c]; }
  static char Fold(char c) { return static_cast<char>(kTable[static_cast<unsigned char>(c)]); }
  // Eight bytes at once (one byte per 8 bits, any order): ASCII letters folded to lower case.
  static std::uint64_t FoldWord(std::uint64_t x) {
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    const std::uint64_t low = x & ~kHigh;
    // The high bit of each byte: at least 'A', beyond 'Z', and neither nor above 0x7f.
    const std::uint64_t atLeastA = low + 0x3f3f3f3f3f3f3f3fULL;
    const std::uint64_t beyondZ = low + 0x2525252525252525ULL;
    const std::uint64_t upper = atLeastA & ~beyondZ & ~x & kHigh;
    return x | (upper >> 2);
  }
  // Copies n bytes from `from` to `to`, folded; to may not overlap from.
  static void CopyFolded(const char* from, std::size_t n, char* to);
  // -1, 0 or 1.
  static int Compare(std::string_view a, std::string_view b);
  static bool Less(std::string_view a, std::string_view b) { return Compare(a, b) < 0; }

 private:
  static constexpr const std::array<unsigned char, 256>& kTable = detail::kFoldTable;
};

}  // namespace gobbleroo
