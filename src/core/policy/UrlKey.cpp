#include "UrlKey.h"

#include <string_view>

#include "../lists/CaseFold.h"
#include "HostSpelling.h"

namespace gobbleroo {

namespace {

// The key of url: lower case, cut just after the first "/" that follows "://" and without the
// user-info of the address ("user:password@"), so that a password typed into an address never
// ends up in a list, and with the one spelling of its host. Without such a "/" the whole text, or
// nothing when uncut is false. One allocation and few passes over the text: every navigation pays
// for it.
std::string Key(std::string_view url, bool uncut) {
  std::size_t size = url.size();
  std::size_t dropFrom = 0;
  std::size_t dropTo = 0;
  const std::size_t scheme = url.find("://");
  if (scheme == std::string_view::npos && !uncut) return std::string();
  if (scheme != std::string_view::npos) {
    const std::size_t host = scheme + 3;
    const std::size_t slash = url.find('/', host);
    if (slash != std::string_view::npos) {
      size = slash + 1;
    } else if (!uncut) {
      return std::string();
    }
    // The host follows the last "@" of the authority, which runs to the first "/", "?", "#" or
    // "\\". Hardly any address has an "@" before its cut; one search rules that out.
    const bool at = url.substr(host, size - host).find('@') != std::string_view::npos;
    for (std::size_t i = host; at && i < size; ++i) {
      const char c = url[i];
      if (c == '/' || c == '?' || c == '#' || c == '\\') break;
      if (c == '@') {
        dropFrom = host;
        dropTo = i + 1;
      }
    }
  }
  std::string key(size - (dropTo - dropFrom), '\0');
  CaseFold::CopyFolded(url.data(), dropFrom, key.data());
  CaseFold::CopyFolded(url.data() + dropTo, size - dropTo, key.data() + dropFrom);
  if (scheme != std::string_view::npos) HostSpelling::Normalise(key, scheme + 3);
  return key;
}

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

}  // namespace

std::string UrlKey::ForNavigation(const std::string& url) {
  return Key(url, true);
}

std::string UrlKey::ForRequest(const std::string& url) {
  const std::string key = ForNavigation(url);
  if (StartsWith(key, "ws://")) return "http" + key.substr(2);
  if (StartsWith(key, "wss://")) return "https" + key.substr(3);
  return key;
}

std::string UrlKey::ForPopUp(const std::string& url) {
  return Key(url, false);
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
