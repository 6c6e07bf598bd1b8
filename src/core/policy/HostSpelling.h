#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace gobbleroo {

// Spellings of one host that the browser keeps apart in its addresses but connects to alike: a
// name with a trailing dot ("ads.example." is "ads.example") and an IPv4 address written as an
// IPv4-mapped IPv6 address ("[::ffff:7f00:1]" and "[::ffff:127.0.0.1]" are "127.0.0.1"). Every
// other spelling (numeric forms of IPv4, percent escapes, letter case of names, default ports) the
// browser writes in one form itself.
class HostSpelling {
 public:
  // Rewrites the host that starts at text[host] (lower case; it ends at ':', '/', '?', '#', '\\'
  // or the end) to its one spelling. Anything that is no such host is left as it is.
  static void Normalise(std::string& text, std::size_t host);
  // An IPv6 address in text form (no brackets, no zone), with the rules of inet_pton: groups of
  // one to four hex digits, at most one "::" that stands for at least one zero group, and an
  // optional dotted IPv4 address (no leading zeros) in the last 32 bits.
  static bool ParseIpv6(std::string_view text, std::array<std::uint16_t, 8>& groups);
  // An IPv4 address (no leading zeros) as the browser writes it as an IPv4-mapped IPv6 host:
  // "127.0.0.1" is "[::ffff:7f00:1]". Empty for anything else.
  static std::string MappedSpelling(std::string_view ipv4);

 private:
  static bool ParseIpv4(std::string_view text, std::uint16_t& high, std::uint16_t& low);
};

}  // namespace gobbleroo
