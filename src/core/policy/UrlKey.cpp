#include "UrlKey.h"

#include <algorithm>

#include "../lists/CaseFold.h"

namespace gobbleroo {

namespace {

// Position just after the first "/" that follows "://", or npos.
std::size_t CutAfterHost(const std::string& url) {
  const std::size_t scheme = url.find("://");
  if (scheme == std::string::npos) return std::string::npos;
  const std::size_t slash = url.find('/', scheme + 3);
  return slash == std::string::npos ? std::string::npos : slash + 1;
}

// Lower case, without the user-info of the address ("user:password@"): a password typed into
// an address must not end up in a list.
std::string Lower(std::string text) {
  for (char& c : text) c = CaseFold::Fold(c);
  const std::size_t scheme = text.find("://");
  if (scheme == std::string::npos) return text;
  const std::size_t host = scheme + 3;
  const std::size_t end = std::min(text.find_first_of("/?#\\", host), text.size());
  const std::size_t at = text.rfind('@', end == 0 ? 0 : end - 1);
  if (at != std::string::npos && at >= host && at < end) text.erase(host, at + 1 - host);
  return text;
}

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

}  // namespace

std::string UrlKey::ForNavigation(const std::string& url) {
  const std::size_t cut = CutAfterHost(url);
  return Lower(cut == std::string::npos ? url : url.substr(0, cut));
}

std::string UrlKey::ForRequest(const std::string& url) {
  const std::string key = ForNavigation(url);
  if (StartsWith(key, "ws://")) return "http" + key.substr(2);
  if (StartsWith(key, "wss://")) return "https" + key.substr(3);
  return key;
}

std::string UrlKey::ForPopUp(const std::string& url) {
  const std::size_t cut = CutAfterHost(url);
  return cut == std::string::npos ? std::string() : Lower(url.substr(0, cut));
}

bool UrlKey::ForTitleChange(const std::string& location, std::string& key) {
  if (location.size() <= 8) return false;
  key = ForNavigation(location);
  return true;
}

bool UrlKey::IsScreened(const std::string& key) {
  return StartsWith(key, "http://") || StartsWith(key, "https://");
}

}  // namespace gobbleroo
