#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace gobbleroo {

enum class ListCategory { kAllowed, kBlocked, kNotify, kNew, kOverride };

// Names, capacities and files of the five URL lists. The names are the lists' texts (questions,
// error texts, the command line); code passes the lists as ListCategory.
class ListCategories {
 public:
  static constexpr int kCount = 5;
  static constexpr ListCategory kAll[kCount] = {ListCategory::kAllowed, ListCategory::kBlocked,
                                                ListCategory::kNotify, ListCategory::kNew,
                                                ListCategory::kOverride};
  // Exact comparison with the upper-case names; anything else is no category.
  static std::optional<ListCategory> FromExact(const std::string& text);
  // The name in any letter case.
  static std::optional<ListCategory> FromAnyCase(const std::string& text);
  static const char* Name(ListCategory category);
  static std::size_t Capacity(ListCategory category);
  static bool HasFile(ListCategory category);
  static bool KeptSorted(ListCategory category);
  // File name inside the lists folder; empty for NEW and OVERRIDE.
  static const char* FileName(ListCategory category);
  static int Index(ListCategory category) { return static_cast<int>(category); }
};

}  // namespace gobbleroo
