/*
 * Hands out entries by moving a pointer through large blocks and opening a new block when the next
 * entry does not fit.
 */
#include "EntryArena.h"

#include <algorithm>

namespace gobbleroo {

const UrlEntry* EntryArena::Make(std::string_view text) {
  const std::size_t bytes = UrlEntry::Footprint(text.size());
  if (bytes > left_) {
    // Not zeroed: only the bytes entries take are ever touched.
    const std::size_t size = std::max(bytes, kBlockBytes);
    blocks_.emplace_back(new char[size]);
    // The unused tail of the previous block is given up, counted neither in used_ nor in holes_.
    next_ = blocks_.back().get();
    left_ = size;
  }
  const UrlEntry* entry = UrlEntry::Place(next_, text);
  next_ += bytes;
  left_ -= bytes;
  used_ += bytes;
  return entry;
}

void EntryArena::Clear() {
  blocks_.clear();
  blocks_.shrink_to_fit();
  next_ = nullptr;
  left_ = 0;
  used_ = 0;
  holes_ = 0;
}

}  // namespace gobbleroo
