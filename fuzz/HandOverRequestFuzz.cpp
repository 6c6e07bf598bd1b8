// Requests to the hand-over socket as any local client might send them, in pieces cut where the
// input says: the same request whatever the cut, and no line over the limit is ever taken.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/HandOverRequest.h"

using gobbleroo::HandOverRequest;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0) return 0;
  const bool importsTaken = (bytes[0] & 1) != 0;
  const std::string_view data(reinterpret_cast<const char*>(bytes) + 1, size - 1);
  const std::size_t cut = data.empty() ? 0 : bytes[0] % (data.size() + 1);

  HandOverRequest whole(importsTaken);
  whole.Feed(data);
  HandOverRequest split(importsTaken);
  split.Feed(data.substr(0, cut));
  split.Feed(data.substr(cut));
  if (whole.Current() != split.Current() || whole.Address() != split.Address() ||
      whole.Keys() != split.Keys()) {
    std::abort();
  }
  if (whole.Address().size() > HandOverRequest::kMaxLineBytes) std::abort();
  for (const auto& key : whole.Keys()) {
    if (key.size() > HandOverRequest::kMaxLineBytes || key.find('\n') != std::string::npos) {
      std::abort();
    }
  }
  if (!importsTaken && whole.Current() == HandOverRequest::Kind::kImport) std::abort();
  return 0;
}
