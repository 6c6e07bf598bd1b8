#include "UrlEntry.h"

#include <cstring>
#include <limits>
#include <new>

#include "../Failure.h"

namespace gobbleroo {

UrlEntry::Owner UrlEntry::Make(std::string_view text) {
  if (text.size() > std::numeric_limits<std::uint32_t>::max()) {
    throw Failure(Failure::kInternalError, "List entry too long");
  }
  void* block = ::operator new(sizeof(UrlEntry) + text.size());
  auto* entry = new (block) UrlEntry(static_cast<std::uint32_t>(text.size()));
  if (!text.empty()) std::memcpy(entry + 1, text.data(), text.size());
  return Owner(entry);
}

void UrlEntry::Free::operator()(UrlEntry* entry) const noexcept {
  entry->~UrlEntry();
  ::operator delete(entry);
}

}  // namespace gobbleroo
