// Addresses as pages and users write them, any bytes: the keys made of them, one pass over the
// text for speed, must equal those of the plain derivation below (cut, lower-case, user-info
// dropped), and a key is its own key.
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

std::string PlainNavigationKey(const std::string& url) {
  const std::size_t cut = CutAfterHost(url);
  return Lower(cut == std::string::npos ? url : url.substr(0, cut));
}

std::string PlainPopUpKey(const std::string& url) {
  const std::size_t cut = CutAfterHost(url);
  return cut == std::string::npos ? std::string() : Lower(url.substr(0, cut));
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
