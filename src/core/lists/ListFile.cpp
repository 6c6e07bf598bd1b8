#include "ListFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "../Failure.h"
#include "../FileDescriptor.h"
#include "../PathFailure.h"

namespace gobbleroo {

namespace {

constexpr char kLineEnd[] = "\r\n";

// The UTF-8 byte-order mark some editors put at the start of a file; the program writes none.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Temporary files of a rewrite are named after the list file with this and six characters.
constexpr char kTempMark[] = ".rewrite-";

// A rewrite goes to the file a symbolic link points at, so the link stays a link.
std::string RealTarget(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return path;
  std::string target(real);
  std::free(real);
  return target;
}

// Removes the temporary files that killed rewrites of this file left: regular files of ours
// named exactly as a rewrite names them, nothing else.
void RemoveLeftovers(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  const std::string prefix =
      (slash == std::string::npos ? path : path.substr(slash + 1)) + kTempMark;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    bool random = true;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
      random = random && std::isalnum(static_cast<unsigned char>(name[i])) != 0;
    }
    struct stat st;
    const std::string leftover = folder + "/" + name;
    if (random && ::lstat(leftover.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        st.st_uid == ::geteuid()) {
      ::unlink(leftover.c_str());
    }
  }
  ::closedir(dir);
}

// An append in progress is announced by a symbolic link beside the list file whose target reads
// "OLD-SIZE APPENDED-BYTES". A link is made whole in one step and, being short, takes no data
// block, so it also works on a full disk. A kill can end a write() part way (at a page
// boundary); the link then tells that torn tail from a last line a person left without its line
// end.
constexpr char kAppendMark[] = ".append";

struct PendingAppend {
  off_t oldSize = 0;
  off_t length = 0;
  // The file's size lies within the append: it stopped part way.
  bool TornAt(off_t size) const { return size >= oldSize && size < oldSize + length; }
};

std::optional<PendingAppend> ReadPendingAppend(const std::string& mark) {
  char text[64];
  const ssize_t n = ::readlink(mark.c_str(), text, sizeof text - 1);
  if (n <= 0) return std::nullopt;
  text[n] = '\0';
  long long oldSize = -1;
  long long length = -1;
  int used = 0;
  if (std::sscanf(text, "%lld %lld%n", &oldSize, &length, &used) != 2 || used != n || oldSize < 0 ||
      length <= 0) {
    return std::nullopt;
  }
  return PendingAppend{static_cast<off_t>(oldSize), static_cast<off_t>(length)};
}

}  // namespace

void ListFile::AppendEntry(std::string& out, std::string_view entry) {
  const bool quoted =
      entry.find(',') != std::string_view::npos ||
      (!entry.empty() && (entry.front() == ' ' || entry.front() == '"' || entry.back() == ' '));
  // Line ends always end a field, quoted or not; in an entry they stand for the %0D and %0A they
  // are in an address. A quoted field cannot hold a quote either: %22.
  if (quoted) out += '"';
  for (char c : entry) {
    if (c == '\r') {
      out += "%0D";
    } else if (c == '\n') {
      out += "%0A";
    } else if (c == '"' && quoted) {
      out += "%22";
    } else {
      out += c;
    }
  }
  if (quoted) out += '"';
  out += kLineEnd;
}

void ListFile::CreateIfMissing() const {
  struct stat st;
  if (::stat(path_.c_str(), &st) == 0) {
    // A list an earlier version left readable by others is the user's alone from now on.
    if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) != 0) {
      ::chmod(path_.c_str(), st.st_mode & 07700);
    }
    return;
  }
  if (errno != ENOENT) throw PathFailure::FromErrno(errno, "looking up", path_);
  FileDescriptor fd(::open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
  if (fd.Get() < 0) throw PathFailure::FromErrno(errno, "creating", path_);
  if (fd.Close() != 0) throw PathFailure::FromErrno(errno, "creating", path_);
}

void ListFile::ReadFields(const std::function<void(std::size_t size)>& opened,
                          const ListFieldReader::FieldSink& sink) const {
  FileDescriptor fd(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) throw PathFailure::FromErrno(errno, "opening", path_);
  struct stat st;
  std::size_t size =
      ::fstat(fd.Get(), &st) == 0 && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
  // The torn tail of a killed append is no entry: the file is read as it was before. The next
  // write cuts the tail off; reading changes nothing.
  const auto pending = ReadPendingAppend(path_ + kAppendMark);
  const bool torn = pending && pending->TornAt(static_cast<off_t>(size));
  if (torn) size = static_cast<std::size_t>(pending->oldSize);
  opened(size);
  // A byte-order mark is no part of the first entry.
  std::size_t left = size;
  char head[3];
  if (size >= kByteOrderMark.size() &&
      ::pread(fd.Get(), head, sizeof head, 0) == static_cast<ssize_t>(sizeof head) &&
      std::string_view(head, sizeof head) == kByteOrderMark) {
    if (::lseek(fd.Get(), sizeof head, SEEK_SET) < 0) {
      throw Failure::FromErrno(errno, "reading " + path_);
    }
    left -= sizeof head;
  }
  ListFieldReader reader(sink);
  std::vector<char> buffer(1 << 16);
  while (!torn || left > 0) {
    const ssize_t n =
        ::read(fd.Get(), buffer.data(), torn ? std::min(left, buffer.size()) : buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw PathFailure::FromErrno(errno, "reading", path_);
    }
    if (n == 0) break;
    left -= std::min(left, static_cast<std::size_t>(n));
    if (!reader.Feed(buffer.data(), static_cast<std::size_t>(n))) return;
  }
  reader.Finish();
}

void ListFile::SettleTornAppend() const {
  const std::string mark = path_ + kAppendMark;
  const auto pending = ReadPendingAppend(mark);
  if (!pending) return;
  struct stat st;
  if (::stat(path_.c_str(), &st) == 0) {
    if (pending->TornAt(st.st_size) && ::truncate(path_.c_str(), pending->oldSize) != 0) {
      throw PathFailure::FromErrno(errno, "cutting the torn end of an append off", path_);
    }
  } else if (errno != ENOENT) {
    throw PathFailure::FromErrno(errno, "looking up", path_);
  }
  // Left in place, the mark would later cut whatever happened to end within its range.
  if (::unlink(mark.c_str()) != 0 && errno != ENOENT) {
    throw Failure::FromErrno(errno, "removing " + mark);
  }
}

void ListFile::AppendLines(const std::vector<std::string_view>& entries) const {
  FileDescriptor fd(::open(path_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
  if (fd.Get() < 0) throw PathFailure::FromErrno(errno, "opening", path_);
  SettleTornAppend();
  struct stat st;
  if (::fstat(fd.Get(), &st) != 0) throw PathFailure::FromErrno(errno, "appending to", path_);
  const off_t oldSize = st.st_size;

  std::string line;
  if (oldSize > 0) {
    char last = '\n';
    if (::pread(fd.Get(), &last, 1, oldSize - 1) != 1) {
      throw PathFailure::FromErrno(errno, "appending to", path_);
    }
    if (last != '\n' && last != '\r') line = kLineEnd;
  }
  for (std::string_view entry : entries) AppendEntry(line, entry);

  const std::string mark = path_ + kAppendMark;
  const std::string announced =
      std::to_string(static_cast<long long>(oldSize)) + " " + std::to_string(line.size());
  const bool marked = ::symlink(announced.c_str(), mark.c_str()) == 0;
  // A folder that takes no new name may still hold a writable list: the append goes on unmarked,
  // as a person's own edit would.
  if (!marked && errno != EACCES && errno != EPERM) {
    throw PathFailure::FromErrno(errno, "appending to", path_);
  }
  try {
    FileDescriptor::WriteAll(fd.Get(), line.data(), line.size(), path_);
    if (fd.Close() != 0) throw PathFailure::FromErrno(errno, "appending to", path_);
  } catch (const Failure&) {
    // Leave no half line behind.
    if (::truncate(path_.c_str(), oldSize) != 0) {
      // Nothing more can be done; the failure below is the one that matters.
    } else if (marked) {
      ::unlink(mark.c_str());
    }
    throw;
  }
  // A mark that stays behind names a whole append: the next write removes it.
  if (marked) ::unlink(mark.c_str());
}

void ListFile::Rewrite(const std::vector<std::string_view>& entries,
                       const std::function<bool(std::string_view entry)>& dropped,
                       std::string_view tail) const {
  SettleTornAppend();
  const auto inPlace = [&](const Failure& failure) { BlankInPlace(dropped, failure); };
  ReplaceAtomically(
      [&](int fd) {
        std::string chunk;
        chunk.reserve(1 << 16);
        const auto add = [&](std::string_view entry) {
          AppendEntry(chunk, entry);
          if (chunk.size() >= (1 << 16)) {
            FileDescriptor::WriteAll(fd, chunk.data(), chunk.size(), path_);
            chunk.clear();
          }
        };
        for (std::string_view entry : entries) add(entry);
        ListFieldReader rest([&](std::string&& entry) {
          if (!dropped || !dropped(entry)) add(entry);
          return true;
        });
        rest.Feed(tail.data(), tail.size());
        rest.Finish();
        FileDescriptor::WriteAll(fd, chunk.data(), chunk.size(), path_);
      },
      dropped ? std::function<void(const Failure&)>(inPlace) : nullptr);
}

void ListFile::BlankInPlace(const std::function<bool(std::string_view entry)>& dropped,
                            const Failure& failure) const {
  const std::string target = RealTarget(path_);
  FileDescriptor fd(::open(target.c_str(), O_RDWR | O_CLOEXEC));
  if (fd.Get() < 0) throw failure;
  std::string content;
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t n = ::read(fd.Get(), buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw PathFailure::FromErrno(errno, "reading", path_);
    if (n == 0) break;
    content.append(buffer.data(), static_cast<std::size_t>(n));
  }
  // First find every line to blank; a line the blanking cannot handle alone (several fields,
  // quotes, bare CR line ends) stops the removal before anything changed.
  std::vector<std::pair<std::size_t, std::size_t>> blanks;
  const bool marked = content.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0;
  for (std::size_t start = marked ? kByteOrderMark.size() : 0; start < content.size();) {
    std::size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    std::size_t from = start;
    std::size_t to = end > start && content[end - 1] == '\r' ? end - 1 : end;
    while (from < to && content[from] == ' ') ++from;
    while (to > from && content[to - 1] == ' ') --to;
    const std::string_view line(content.data() + from, to - from);
    const bool simple = line.find_first_of(",\r") == std::string_view::npos &&
                        (line.empty() || line.front() != '"');
    if (!simple) {
      bool any = false;
      ListFieldReader reader([&](std::string&& field) {
        any = any || dropped(field);
        return true;
      });
      reader.Feed(line.data(), line.size());
      reader.Finish();
      if (any) throw failure;
    } else if (!line.empty() && dropped(line)) {
      blanks.emplace_back(from, to - from);
    }
    start = end + 1;
  }
  // One write per line: whenever this stops, every line is whole, blanked or as it was; the
  // reader skips a line of spaces.
  for (const auto& [at, size] : blanks) {
    const std::string spaces(size, ' ');
    if (::pwrite(fd.Get(), spaces.data(), size, static_cast<off_t>(at)) !=
        static_cast<ssize_t>(size)) {
      throw Failure::FromErrno(errno, "rewriting " + path_ + " in place");
    }
  }
  if (::fsync(fd.Get()) != 0) throw Failure::FromErrno(errno, "rewriting " + path_ + " in place");
  if (fd.Close() != 0) throw Failure::FromErrno(errno, "rewriting " + path_ + " in place");
}

void ListFile::Replace(std::string_view content) const {
  SettleTornAppend();
  ReplaceAtomically(
      [&](int fd) { FileDescriptor::WriteAll(fd, content.data(), content.size(), path_); });
}

void ListFile::ReplaceAtomically(const std::function<void(int fd)>& write,
                                 const std::function<void(const Failure&)>& inPlace) const {
  const std::string target = RealTarget(path_);
  RemoveLeftovers(target);
  std::string temp = target + kTempMark + "XXXXXX";
  FileDescriptor fd(::mkostemp(temp.data(), O_CLOEXEC));
  if (fd.Get() < 0) {
    const int err = errno;
    const Failure failure = PathFailure::FromErrno(err, "rewriting", path_);
    // A folder that takes no new file may still hold a writable list file.
    if (inPlace && (err == EACCES || err == EPERM || err == EROFS)) return inPlace(failure);
    throw failure;
  }
  try {
    struct stat st;
    // The lists are the user's browsing history: the owner's access stays, nobody else's.
    const mode_t mode = ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07700) : 0600;
    if (::fchmod(fd.Get(), mode) != 0) throw PathFailure::FromErrno(errno, "rewriting", path_);
    write(fd.Get());
    if (::fsync(fd.Get()) != 0) throw PathFailure::FromErrno(errno, "rewriting", path_);
    if (fd.Close() != 0) throw PathFailure::FromErrno(errno, "rewriting", path_);
    if (::rename(temp.c_str(), target.c_str()) != 0) {
      throw PathFailure::FromErrno(errno, "rewriting", path_);
    }
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
}

}  // namespace gobbleroo
