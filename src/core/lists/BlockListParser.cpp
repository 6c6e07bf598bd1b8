/*
 * Reads a block list line by line and turns each usable host name into two URL keys, one per
 * scheme, appended to a vector the caller owns. ReadFile cuts the file into lines for Line, which
 * settles the format on the first line with content and from then on takes either the filter-list
 * or the hosts path. Both paths check and lower-case a name through HostName into the shared host_
 * buffer and write it with AddKeys. The format stays set until StartFile, so a caller feeding
 * several lists to Line must call that between them.
 */
#include "BlockListParser.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "../Failure.h"
#include "CaseFold.h"

namespace gobbleroo {

namespace {

// No rule or hosts line we take comes near this; a longer line stops the file.
constexpr std::size_t kMaxLine = 64 * 1024;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\f' || c == '\v';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

// The next word of rest, which loses it; false at the end.
bool NextWord(std::string_view& rest, std::string_view& word) {
  rest = Trim(rest);
  if (rest.empty()) return false;
  std::size_t end = 0;
  while (end < rest.size() && !IsSpace(rest[end])) ++end;
  word = rest.substr(0, end);
  rest.remove_prefix(end);
  return true;
}

// substr clamps the length, so a text shorter than the prefix compares unequal instead of
// throwing.
bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The addresses hosts files use to send a name nowhere.
bool SendsNowhere(std::string_view address) {
  return address == "0.0.0.0" || address == "127.0.0.1" || address == "::" || address == "::1";
}

// The names every hosts file lists for the machine itself.
bool IsOwnName(std::string_view host) {
  return host == "localhost" || host == "localhost.localdomain" || host == "local" ||
         host == "broadcasthost" || host == "0.0.0.0" || StartsWith(host, "ip6-");
}

// line must not be empty, since front() is read unchecked; Line drops blank lines before calling
// this.
bool IsFilterListStart(std::string_view line) {
  return line.front() == '!' ||
         (line.size() >= 8 && CaseFold::Compare(line.substr(0, 8), "[adblock") == 0);
}

}  // namespace

// On false, host may already hold a partly folded name, so callers use it only after true.
bool BlockListParser::HostName(std::string_view text, std::string& host) {
  // Only one dot is dropped: "example.com.." still ends in a dot, leaves an empty last label and
  // is refused by the final return.
  if (!text.empty() && text.back() == '.') text.remove_suffix(1);
  if (text.empty() || text.size() > 253) return false;
  host.assign(text.data(), text.size());
  std::size_t label = 0;
  char last = '.';
  for (char& c : host) {
    if (c == '.') {
      // Refuses an empty label ("a..b") and one that ends in "-" ("a-.b").
      if (label == 0 || last == '-') return false;
      label = 0;
      last = c;
      continue;
    }
    if (c == '-' && label == 0) return false;
    last = c;
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !digit && c != '-' && c != '_') return false;
    if (++label > 63) return false;
    c = CaseFold::Fold(c);
  }
  // No dot follows the last label, so the checks made at each dot are repeated for it here.
  return label != 0 && last != '-';
}

void BlockListParser::StartFile() {
  format_ = Format::kUnknown;
}

void BlockListParser::Line(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // A mark left in place would hide the "!" or "[" that makes the file a filter list.
  if (format_ == Format::kUnknown && StartsWith(line, kByteOrderMark)) {
    line.remove_prefix(kByteOrderMark.size());
  }
  line = Trim(line);
  if (line.empty()) return;
  // Blank lines have returned above and leave the format open; any other first line settles it, a
  // "#" comment as kHosts.
  if (format_ == Format::kUnknown) {
    format_ = IsFilterListStart(line) ? Format::kFilterList : Format::kHosts;
  }
  if (format_ == Format::kFilterList) {
    // Headers and "!" comments are passed over without being counted as skipped.
    if (IsFilterListStart(line)) return;
    if (!DomainRule(line)) ++skipped_;
    return;
  }
  HostsLine(line);
}

void BlockListParser::HostsLine(std::string_view line) {
  // Without a "#", find gives npos and the whole line is kept; a line that is all comment has no
  // word and returns uncounted.
  line = Trim(line.substr(0, line.find('#')));
  std::string_view first;
  if (!NextWord(line, first)) return;
  std::string_view name;
  if (!NextWord(line, name)) {
    // A lone word is tried as a "||example.com^" rule first, so such rules work in a hosts list
    // too.
    if (!DomainRule(first)) AddHost(first);
    return;
  }
  // An address that leads somewhere is a real host entry, not a block.
  if (!SendsNowhere(first)) {
    // Counts once for the line, however many names follow the address.
    ++skipped_;
    return;
  }
  do {
    AddHost(name);
  } while (NextWord(line, name));
}

bool BlockListParser::DomainRule(std::string_view line) {
  if (line.size() < 4 || !StartsWith(line, "||") || line.back() != '^') return false;
  // Cuts two characters in front and one behind: "||example.com^" has 14, so 11 are taken from
  // position 2, "example.com". The length test above guarantees at least one.
  if (!HostName(line.substr(2, line.size() - 3), host_)) return false;
  AddKeys("*.", host_);
  return true;
}

void BlockListParser::AddHost(std::string_view name) {
  // The own-name test runs on the folded host_, not on name, so "LOCALHOST." is recognised as
  // well.
  if (HostName(name, host_) && !IsOwnName(host_)) {
    AddKeys("", host_);
  } else {
    ++skipped_;
  }
}

void BlockListParser::AddKeys(const char* middle, const std::string& host) {
  for (const char* scheme : {"http://", "https://"}) {
    std::string key;
    key.reserve(std::strlen(scheme) + std::strlen(middle) + host.size() + 1);
    key.append(scheme).append(middle).append(host).push_back('/');
    keys_.push_back(std::move(key));
  }
  // Rises once per name although two keys were added.
  ++taken_;
}

void BlockListParser::ReadFile(const std::string& path, const Progress& progress) {
  StartFile();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw Failure::FromErrno(errno, "opening " + path);
  struct stat st;
  // If fstat fails, the file is treated like a pipe: no size is known, and only an unfinished last
  // line shows a cut.
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  const std::uint64_t size = regular ? static_cast<std::uint64_t>(st.st_size) : 0;
  std::vector<char> buffer(1 << 18);
  // The start of a line whose end was not in the chunk just read; the length check below keeps it
  // within kMaxLine.
  std::string carry;
  std::uint64_t read = 0;
  std::uint64_t lines = 0;
  try {
    for (;;) {
      const ssize_t n = ::read(fd, buffer.data(), buffer.size());
      if (n < 0) {
        // A signal came before any data did; the read is simply repeated.
        if (errno == EINTR) continue;
        throw Failure::FromErrno(errno, "reading " + path);
      }
      if (n == 0) break;
      read += static_cast<std::uint64_t>(n);
      std::string_view chunk(buffer.data(), static_cast<std::size_t>(n));
      while (!chunk.empty()) {
        const std::size_t end = chunk.find('\n');
        const std::string_view piece = chunk.substr(0, end);
        chunk.remove_prefix(end == std::string_view::npos ? chunk.size() : end + 1);
        // No list has such lines: this is not a list (a device that never ends, a binary file).
        if (carry.size() + piece.size() > kMaxLine) {
          throw Failure(Failure::kPathFileAccessError,
                        "line " + std::to_string(lines + 1) + " of " + path +
                            " is longer than 64 KiB: not a block list");
        }
        if (end == std::string_view::npos) {
          carry.append(piece);
          continue;
        }
        ++lines;
        // A line lying whole in the buffer is passed on without a copy; only one that crosses a
        // read is joined in carry.
        if (carry.empty()) {
          Line(piece);
        } else {
          carry.append(piece);
          Line(carry);
          carry.clear();
        }
      }
      if (progress) progress(read);
    }
    // A file cut while it was read ends early, maybe inside a line; so does a pipe whose writer
    // died. What was cut is not taken.
    if (regular && read < size) {
      throw Failure(Failure::kPathFileAccessError, path + " was cut short while it was read (" +
                                                       std::to_string(read) + " of " +
                                                       std::to_string(size) + " bytes)");
    }
    // With no size to compare against, an unfinished last line is the only sign that a pipe's
    // writer stopped early.
    if (!regular && !carry.empty()) {
      throw Failure(Failure::kPathFileAccessError,
                    path + " ended inside line " + std::to_string(lines + 1) +
                        ": its writer may have stopped; that line is not taken");
    }
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
  // A file's last line may lack its line end.
  if (!carry.empty()) Line(carry);
}

}  // namespace gobbleroo
