/*
 * Turns an error into a request address and fetches it. Send cuts trailing slashes from the base,
 * shortens paths in the description with WithoutPaths, and lets PathAndQuery percent-encode the
 * values before the fetcher gets the whole address. Paths must be shortened before encoding,
 * because an encoded "/" is "%2F" and would no longer be recognised. Send does not call
 * WithoutHome, so a caller that wants "~" in the text applies it first.
 */
#include "ErrorReport.h"

#include "../Version.h"

namespace gobbleroo {

namespace {

// ASCII only: isalnum would pass a byte such as 0xE9 that a single-byte locale calls a letter.
bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

}  // namespace

std::string ErrorReport::PercentEncode(std::string_view value) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  // Unsigned, so that a byte above 0x7F still gives indexes from 0 to 15 below: 0xE9 becomes
  // "%E9".
  for (unsigned char c : value) {
    if (IsUnreserved(c)) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

std::string ErrorReport::WithoutHome(const std::string& description, const std::string& home) {
  std::string base = home;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  // An empty home or a bare "/" names no folder; replacing "/" would put "~" in place of slashes
  // all over the text.
  if (base.size() < 2) return description;
  const auto namePart = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
  };
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = description.find(base); at != std::string::npos;
       at = description.find(base, at + 1)) {
    const std::size_t end = at + base.size();
    // The search moves on by one character, so a hit may overlap the one just replaced; it is
    // skipped. With home "/home/al", "/home/al/x" becomes "~/x" while "/home/alice" stays.
    if (at < from || (end < description.size() && namePart(description[end]))) continue;
    out.append(description, from, at - from).append("~");
    from = end;
  }
  return out.append(description, from, std::string::npos);
}

std::string ErrorReport::WithoutPaths(const std::string& description) {
  const auto startsPath = [&](std::size_t at) {
    if (description[at] != '/') return false;
    if (at == 0) return true;
    const char before = description[at - 1];
    if (before == ' ' || before == '\t' || before == '\n' || before == '\r' || before == '(' ||
        before == '[' || before == '\'' || before == '"' || before == '=' || before == ',') {
      return true;
    }
    // "file:///home/..." but not "http://host/...".
    return at >= 7 && description.compare(at - 7, 7, "file://") == 0;
  };
  const auto endsPath = [&](std::size_t at) {
    const char c = description[at];
    // A colon inside a name stays part of the path, but in "/tmp/a.lst: denied" it ends it.
    if (c == ':') return at + 1 == description.size() || description[at + 1] == ' ';
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\'' || c == '"' || c == ')' ||
           c == ']' || c == ',' || c == ';';
  };
  std::string out;
  out.reserve(description.size());
  for (std::size_t i = 0; i < description.size();) {
    if (!startsPath(i)) {
      out.push_back(description[i++]);
      continue;
    }
    std::size_t end = i;
    while (end < description.size() && !endsPath(end)) ++end;
    // Without its trailing slashes a folder still has a last part: "/home/alice/" gives
    // ".../alice". A path of slashes alone gives just ".../".
    std::size_t last = end;
    while (last > i && description[last - 1] == '/') --last;
    out.append(".../");
    if (last > i) {
      // Always finds a slash, at i at the latest. In "/home/alice/my.lst" it is at 11, so the six
      // characters "my.lst" are copied.
      const std::size_t slash = description.rfind('/', last - 1);
      out.append(description, slash + 1, last - slash - 1);
    }
    // The character that ended the path is copied by the next round as ordinary text.
    i = end;
  }
  return out;
}

std::string ErrorReport::PathAndQuery(int location, int number, const std::string& description) {
  const std::string application = "Gobbleroo" + std::to_string(kVersionMajor) +
                                  std::to_string(kVersionMinor) + std::to_string(kVersionRevision);
  return "/products/errorreport.asp?application=" + PercentEncode(application) +
         "&errorlocation=" + PercentEncode(std::to_string(location)) +
         "&errornumber=" + PercentEncode(std::to_string(number)) +
         "&errordescription=" + PercentEncode(description);
}

void ErrorReport::Send(HttpFetcher& fetcher, const std::string& serverBase, int location,
                       int number, const std::string& description) noexcept {
  // Joining the strings can throw as well as the fetch, and an exception leaving a noexcept
  // function would end the program.
  try {
    std::string base = serverBase;
    while (!base.empty() && base.back() == '/') base.pop_back();
    fetcher.OpenURL(base + PathAndQuery(location, number, WithoutPaths(description)));
  } catch (...) {
    // Sending a report never fails towards the user.
  }
}

}  // namespace gobbleroo
