/*
 * Answers questions about the URL lists from one constant table. Lookups by category index a row
 * directly, while lookups by name scan the rows and return nullopt when none fits. KeptSorted
 * alone decides without the table.
 */
#include "ListCategory.h"

#include "CaseFold.h"

namespace gobbleroo {

namespace {

struct Row {
  ListCategory category;
  const char* name;
  std::size_t capacity;
  const char* fileName;
};

// Rows must stand in the enum's order, because RowOf uses the enum value as the index: kNotify is
// 2, so it is the third row.
constexpr Row kRows[] = {
    {ListCategory::kAllowed, "ALLOWED", 100000, "allowedurls.lst"},
    {ListCategory::kBlocked, "BLOCKED", 300000, "blockedurls.lst"},
    {ListCategory::kNotify, "NOTIFY", 200000, "notifyurls.lst"},
    {ListCategory::kNew, "NEW", 50000, ""},
    {ListCategory::kOverride, "OVERRIDE", 5000, ""},
};

const Row& RowOf(ListCategory category) {
  return kRows[static_cast<int>(category)];
}

}  // namespace

std::optional<ListCategory> ListCategories::FromExact(const std::string& text) {
  for (const Row& row : kRows) {
    if (text == row.name) return row.category;
  }
  return std::nullopt;
}

std::optional<ListCategory> ListCategories::FromAnyCase(const std::string& text) {
  for (const Row& row : kRows) {
    if (CaseFold::Compare(text, row.name) == 0) return row.category;
  }
  return std::nullopt;
}

const char* ListCategories::Name(ListCategory category) {
  return RowOf(category).name;
}

std::size_t ListCategories::Capacity(ListCategory category) {
  return RowOf(category).capacity;
}

bool ListCategories::HasFile(ListCategory category) {
  // An empty file name begins with its terminator, so NEW and OVERRIDE give false.
  return RowOf(category).fileName[0] != '\0';
}

bool ListCategories::KeptSorted(ListCategory category) {
  return category != ListCategory::kOverride;
}

const char* ListCategories::FileName(ListCategory category) {
  return RowOf(category).fileName;
}

}  // namespace gobbleroo
