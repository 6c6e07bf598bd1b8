// Addresses as pages and users write them, any bytes: the keys made of them, one pass over the
// text for speed, must equal those of the plain derivation below (cut, lower-case, user-info
// dropped, the host in its one spelling as the C library reads addresses), and a key is its own
// key.
#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/policy/UrlKey.h"

using gobbleroo::UrlKey;

namespace {

std::size_t CutAfterHost(const std::string& url) {
  const std::size_t scheme = url.find("://");
  if (scheme == std::string::npos) return std::string::npos;
  const std::size_t slash = url.find('/', scheme + 3);
  return slash == std::string::npos ? std::string::npos : slash + 1;
}

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  const std::size_t scheme = text.find("://");
  if (scheme == std::string::npos) return text;
  const std::size_t host = scheme + 3;
  const std::size_t end = std::min(text.find_first_of("/?#\\", host), text.size());
  const std::size_t at = text.rfind('@', end == 0 ? 0 : end - 1);
  if (at != std::string::npos && at >= host && at < end) text.erase(host, at + 1 - host);
  return text;
}

// No trailing dot on a name; an IPv4-mapped IPv6 address as the IPv4 address.
std::string OneSpelling(std::string text) {
  const std::size_t scheme = text.find("://");
  if (scheme == std::string::npos || scheme + 3 >= text.size()) return text;
  const std::size_t host = scheme + 3;
  const std::string ends(":/?#\\");
  if (text[host] != '[') {
    std::size_t end = std::min(text.find_first_of(ends, host), text.size());
    while (end > host + 1 && text[end - 1] == '.') text.erase(--end, 1);
    return text;
  }
  const std::size_t close = text.find(']', host);
  if (close == std::string::npos) return text;
  if (close + 1 < text.size() && ends.find(text[close + 1]) == std::string::npos) return text;
  const std::string inner = text.substr(host + 1, close - host - 1);
  in6_addr address{};
  if (inner.find('\0') != std::string::npos || inet_pton(AF_INET6, inner.c_str(), &address) != 1 ||
      !IN6_IS_ADDR_V4MAPPED(&address)) {
    return text;
  }
  char ipv4[INET_ADDRSTRLEN];
  if (inet_ntop(AF_INET, &address.s6_addr[12], ipv4, sizeof ipv4) == nullptr) std::abort();
  return text.replace(host, close + 1 - host, ipv4);
}

std::string PlainNavigationKey(const std::string& url) {
  const std::size_t cut = CutAfterHost(url);
  return OneSpelling(Lower(cut == std::string::npos ? url : url.substr(0, cut)));
}

std::string PlainPopUpKey(const std::string& url) {
  const std::size_t cut = CutAfterHost(url);
  return cut == std::string::npos ? std::string() : OneSpelling(Lower(url.substr(0, cut)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string url(reinterpret_cast<const char*>(bytes), size);
  const std::string navigation = UrlKey::ForNavigation(url);
  if (navigation != PlainNavigationKey(url)) std::abort();
  if (UrlKey::ForPopUp(url) != PlainPopUpKey(url)) std::abort();
  if (UrlKey::ForNavigation(navigation) != navigation) std::abort();
  const std::string request = UrlKey::ForRequest(url);
  if (request.size() != navigation.size() &&
      request.size() != navigation.size() + 2) {  // "ws" became "http"
    std::abort();
  }
  return 0;
}
