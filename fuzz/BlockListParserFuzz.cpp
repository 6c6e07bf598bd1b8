// Block lists as users bring them (hosts files, host-name lists, filter lists), any bytes: every
// key made is a well-formed exact or domain key of a valid, lower-case host name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/lists/BlockListParser.h"

using gobbleroo::BlockListParser;

namespace {

bool WellFormed(std::string_view key) {
  for (std::string_view scheme : {"http://", "https://"}) {
    if (key.substr(0, scheme.size()) != scheme) continue;
    if (key.size() < scheme.size() + 2 || key.back() != '/') return false;
    std::string_view host = key.substr(scheme.size(), key.size() - scheme.size() - 1);
    if (host.substr(0, 2) == "*.") host.remove_prefix(2);
    std::string folded;
    return BlockListParser::HostName(host, folded) && folded == host;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  std::string_view data(reinterpret_cast<const char*>(bytes), size);
  std::vector<std::string> keys;
  BlockListParser parser(keys);
  parser.StartFile();
  std::size_t lines = 0;
  while (!data.empty()) {
    const std::size_t end = data.find('\n');
    parser.Line(data.substr(0, end));
    ++lines;
    data.remove_prefix(end == std::string_view::npos ? data.size() : end + 1);
  }
  // Each line gives at most two keys a name, and a hosts line holds fewer names than bytes.
  if (keys.size() != 2 * parser.Taken() || keys.size() > 2 * size) std::abort();
  for (const std::string& key : keys) {
    if (!WellFormed(key)) std::abort();
  }
  (void)lines;
  return 0;
}
