#pragma once

#include <array>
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
  // -1, 0 or 1.
  static int Compare(std::string_view a, std::string_view b);
  static bool Less(std::string_view a, std::string_view b) { return Compare(a, b) < 0; }

 private:
  static constexpr const std::array<unsigned char, 256>& kTable = detail::kFoldTable;
};

}  // namespace gobbleroo
