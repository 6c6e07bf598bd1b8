/*
 * Rewrites a host in place inside a longer text, so that different spellings of it become the same
 * string. Normalise sends a bracketed host through ParseIpv6 and replaces it only when it is an
 * IPv4-mapped address; from other hosts it cuts trailing dots. MappedSpelling goes the other way,
 * from dotted IPv4 to the bracketed form. ParseIpv4 serves both directions, as ParseIpv6 uses it
 * for a dotted tail.
 */
#include "HostSpelling.h"

#include <cstdio>

namespace gobbleroo {

namespace {

bool EndsAuthority(char c) {
  return c == ':' || c == '/' || c == '?' || c == '#' || c == '\\';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void HostSpelling::Normalise(std::string& text, std::size_t host) {
  if (host >= text.size()) return;
  if (text[host] == '[') {
    const std::size_t close = text.find(']', host);
    if (close == std::string::npos) return;
    if (close + 1 < text.size() && !EndsAuthority(text[close + 1])) return;
    std::array<std::uint16_t, 8> g{};
    if (!ParseIpv6(std::string_view(text).substr(host + 1, close - host - 1), g)) return;
    // Five zero groups and ffff mark a mapped address; others, such as "[::1]", keep their
    // brackets.
    if (g[0] != 0 || g[1] != 0 || g[2] != 0 || g[3] != 0 || g[4] != 0 || g[5] != 0xffff) return;
    // Each group holds two octets, the high byte first: 7f00 and 1 give "127.0" and "0.1".
    const std::string ipv4 = std::to_string(g[6] >> 8) + '.' + std::to_string(g[6] & 0xff) + '.' +
                             std::to_string(g[7] >> 8) + '.' + std::to_string(g[7] & 0xff);
    text.replace(host, close + 1 - host, ipv4);
    return;
  }
  std::size_t end = host;
  while (end < text.size() && !EndsAuthority(text[end])) ++end;
  // At least one character is kept, so a host made only of dots becomes "." and not empty.
  std::size_t kept = end;
  while (kept > host + 1 && text[kept - 1] == '.') --kept;
  if (kept != end) text.erase(kept, end - kept);
}

std::string HostSpelling::MappedSpelling(std::string_view ipv4) {
  std::uint16_t high = 0;
  std::uint16_t low = 0;
  if (!ParseIpv4(ipv4, high, low)) return {};
  char text[32];
  std::snprintf(text, sizeof text, "[::ffff:%x:%x]", static_cast<unsigned>(high),
                static_cast<unsigned>(low));
  return text;
}

bool HostSpelling::ParseIpv4(std::string_view text, std::uint16_t& high, std::uint16_t& low) {
  unsigned octets[4] = {0, 0, 0, 0};
  int count = 0;
  bool digit = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      if (!digit) {
        if (++count > 4) return false;
        digit = true;
      } else if (octets[count - 1] == 0) {
        return false;  // a leading zero
      }
      octets[count - 1] = octets[count - 1] * 10 + static_cast<unsigned>(c - '0');
      // Tested after each digit, so the value stays below 2560 and a long run of digits cannot
      // overflow.
      if (octets[count - 1] > 255) return false;
    } else if (c == '.' && digit && count < 4) {
      digit = false;
    } else {
      return false;
    }
  }
  if (count != 4 || !digit) return false;
  high = static_cast<std::uint16_t>(octets[0] << 8 | octets[1]);
  low = static_cast<std::uint16_t>(octets[2] << 8 | octets[3]);
  return true;
}

bool HostSpelling::ParseIpv6(std::string_view text, std::array<std::uint16_t, 8>& groups) {
  std::size_t i = 0;
  if (!text.empty() && text[0] == ':') {
    if (text.size() < 2 || text[1] != ':') return false;
    // Skips only the first colon; the loop then meets the second with no digits read and records
    // the gap.
    i = 1;
  }
  std::array<std::uint16_t, 8> parsed{};
  int count = 0;
  int gap = -1;  // where "::" stands
  // Start of the current group. The first octet of a dotted tail has already been read as hex, so
  // ParseIpv4 reads it again from here.
  std::size_t token = i;
  unsigned value = 0;
  int digits = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    const int hex = HexValue(c);
    if (hex >= 0) {
      if (++digits > 4) return false;
      value = value << 4 | static_cast<unsigned>(hex);
      continue;
    }
    if (c == ':') {
      token = i + 1;
      if (digits == 0) {
        if (gap >= 0) return false;
        gap = count;
        continue;
      }
      // A single colon may not end the address, and a ninth group has no room.
      if (i + 1 == text.size() || count == 8) return false;
      parsed[count++] = static_cast<std::uint16_t>(value);
      value = 0;
      digits = 0;
      continue;
    }
    if (c == '.' && count <= 6 && ParseIpv4(text.substr(token), parsed[count], parsed[count + 1])) {
      count += 2;
      digits = 0;
      i = text.size();
      break;
    }
    return false;
  }
  if (digits > 0) {
    if (count == 8) return false;
    parsed[count++] = static_cast<std::uint16_t>(value);
  }
  if (gap >= 0) {
    // Eight written groups leave nothing for "::" to stand for.
    if (count == 8) return false;
    const int moved = count - gap;
    groups.fill(0);
    for (int k = 0; k < gap; ++k) groups[k] = parsed[k];
    // Groups behind the gap move to the end: "::ffff:7f00:1" has gap 0 and count 3, so they land
    // in 5, 6 and 7.
    for (int k = 0; k < moved; ++k) groups[8 - moved + k] = parsed[gap + k];
    return true;
  }
  if (count != 8) return false;
  groups = parsed;
  return true;
}

}  // namespace gobbleroo
