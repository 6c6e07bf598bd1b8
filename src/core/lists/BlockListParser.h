#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace gobbleroo {

// Turns the block lists users bring along into list keys, in file order:
// - hosts-file lines that send names nowhere ("0.0.0.0 ads.example.com tracker.example.net",
//   also 127.0.0.1, :: and ::1), comments from "#" on: "http://NAME/" and "https://NAME/" for
//   each name;
// - plain host names, one a line: the same two keys;
// - the domain rules "||example.com^" of the ad-filter list format: the domain entries
//   "http://*.example.com/" and "https://*.example.com/".
// A file that starts with a filter-list header ("[Adblock Plus 2.0]") or comment ("! ...") is a
// filter list: only its domain rules are taken, since a bare word there is a piece of an address,
// not a host name. Every other line that is not blank or a comment is skipped and counted, and so
// is every unusable name of a hosts line (the "localhost" lines every hosts file has, addresses,
// malformed names). Host names are lower-cased; a trailing dot is dropped.
class BlockListParser {
 public:
  // Called with the bytes read so far of the file being read.
  using Progress = std::function<void(std::uint64_t bytesRead)>;

  explicit BlockListParser(std::vector<std::string>& keys) : keys_(keys) {}

  // A new file starts: its format is found again from its first line.
  void StartFile();
  // One line, without its line end (a CR before it is dropped here).
  void Line(std::string_view line);
  // StartFile, then every line of the file at path. Throws Failure when the file cannot be read,
  // has a line over 64 KiB, was cut while it was read, or is a pipe or device that ended inside a
  // line; the whole lines read before stay taken, a cut line is not.
  void ReadFile(const std::string& path, const Progress& progress = {});

  std::size_t Skipped() const { return skipped_; }
  // Names and rules that gave keys.
  std::size_t Taken() const { return taken_; }

  // A host name of letters, digits, "-" and "_" in dot-separated labels of 1 to 63 characters
  // that neither start nor end with "-", 253 at most in all; lower-cased, without a trailing dot,
  // into host. False for anything else.
  static bool HostName(std::string_view text, std::string& host);

 private:
  enum class Format { kUnknown, kHosts, kFilterList };

  void HostsLine(std::string_view line);
  bool DomainRule(std::string_view line);
  void AddHost(std::string_view name);
  void AddKeys(const char* middle, const std::string& host);

  std::vector<std::string>& keys_;
  Format format_ = Format::kUnknown;
  std::size_t skipped_ = 0;
  std::size_t taken_ = 0;
  std::string host_;
};

}  // namespace gobbleroo
