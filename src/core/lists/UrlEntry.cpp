/*
 * Sizes and builds entries whose text lies directly behind the length in one block.
 */
#include "UrlEntry.h"

#include <cstring>
#include <limits>
#include <new>

#include "../Failure.h"

namespace gobbleroo {

std::size_t UrlEntry::Footprint(std::size_t size) {
  if (size > std::numeric_limits<std::uint32_t>::max()) {
    throw Failure(Failure::kInternalError, "List entry too long");
  }
  constexpr std::size_t kAlign = alignof(UrlEntry);
  // With a 4-byte header and alignment, a 5-byte text takes (4 + 5 + 3) / 4 * 4 = 12 bytes.
  return (sizeof(UrlEntry) + size + kAlign - 1) / kAlign * kAlign;
}

const UrlEntry* UrlEntry::Place(void* memory, std::string_view text) {
  // The cast keeps the full length only for sizes Footprint accepts.
  auto* entry = new (memory) UrlEntry(static_cast<std::uint32_t>(text.size()));
  // The text follows the length, in the same block.
  if (!text.empty())
    std::memcpy(static_cast<char*>(memory) + sizeof(UrlEntry), text.data(), text.size());
  return entry;
}

}  // namespace gobbleroo
