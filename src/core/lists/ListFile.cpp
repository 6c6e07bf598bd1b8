#include "ListFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "../Failure.h"

namespace gobbleroo {

namespace {

constexpr char kLineEnd[] = "\r\n";

// Closes the descriptor when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return fd_; }
  // Closes now and reports a failed close (a delayed write error).
  int Close() {
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

void WriteAll(int fd, const char* data, std::size_t size, const std::string& path) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Failure::FromErrno(errno, "writing " + path);
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

}  // namespace

void ListFile::CreateIfMissing() const {
  struct stat st;
  if (::stat(path_.c_str(), &st) == 0) return;
  if (errno != ENOENT) throw Failure::FromErrno(errno, "looking up " + path_);
  Fd fd(::open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
  if (fd.Get() < 0) throw Failure::FromErrno(errno, "creating " + path_);
  if (fd.Close() != 0) throw Failure::FromErrno(errno, "creating " + path_);
}

void ListFile::ReadFields(const std::function<void(std::size_t size)>& opened,
                          const ListFieldReader::FieldSink& sink) const {
  Fd fd(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) throw Failure::FromErrno(errno, "opening " + path_);
  struct stat st;
  opened(::fstat(fd.Get(), &st) == 0 && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0);
  ListFieldReader reader(sink);
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t n = ::read(fd.Get(), buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Failure::FromErrno(errno, "reading " + path_);
    }
    if (n == 0) break;
    if (!reader.Feed(buffer.data(), static_cast<std::size_t>(n))) return;
  }
  reader.Finish();
}

void ListFile::AppendLines(const std::vector<std::string_view>& entries) const {
  Fd fd(::open(path_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
  if (fd.Get() < 0) throw Failure::FromErrno(errno, "opening " + path_);
  struct stat st;
  if (::fstat(fd.Get(), &st) != 0) throw Failure::FromErrno(errno, "appending to " + path_);
  const off_t oldSize = st.st_size;

  std::string line;
  if (oldSize > 0) {
    char last = '\n';
    if (::pread(fd.Get(), &last, 1, oldSize - 1) != 1) {
      throw Failure::FromErrno(errno, "appending to " + path_);
    }
    if (last != '\n' && last != '\r') line = kLineEnd;
  }
  for (std::string_view entry : entries) {
    line.append(entry.data(), entry.size());
    line += kLineEnd;
  }
  try {
    WriteAll(fd.Get(), line.data(), line.size(), path_);
    if (fd.Close() != 0) throw Failure::FromErrno(errno, "appending to " + path_);
  } catch (const Failure&) {
    // Leave no half line behind.
    if (::truncate(path_.c_str(), oldSize) != 0) {
      // Nothing more can be done; the failure below is the one that matters.
    }
    throw;
  }
}

void ListFile::Rewrite(const std::vector<std::string_view>& entries) const {
  ReplaceAtomically([&](int fd) {
    std::string chunk;
    chunk.reserve(1 << 16);
    for (std::string_view entry : entries) {
      chunk.append(entry.data(), entry.size());
      chunk += kLineEnd;
      if (chunk.size() >= (1 << 16)) {
        WriteAll(fd, chunk.data(), chunk.size(), path_);
        chunk.clear();
      }
    }
    WriteAll(fd, chunk.data(), chunk.size(), path_);
  });
}

void ListFile::Replace(std::string_view content) const {
  ReplaceAtomically([&](int fd) { WriteAll(fd, content.data(), content.size(), path_); });
}

void ListFile::ReplaceAtomically(const std::function<void(int fd)>& write) const {
  std::string temp = path_ + ".XXXXXX";
  Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
  if (fd.Get() < 0) throw Failure::FromErrno(errno, "rewriting " + path_);
  try {
    struct stat st;
    const mode_t mode = ::stat(path_.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    if (::fchmod(fd.Get(), mode) != 0) throw Failure::FromErrno(errno, "rewriting " + path_);
    write(fd.Get());
    if (::fsync(fd.Get()) != 0) throw Failure::FromErrno(errno, "rewriting " + path_);
    if (fd.Close() != 0) throw Failure::FromErrno(errno, "rewriting " + path_);
    if (::rename(temp.c_str(), path_.c_str()) != 0) {
      throw Failure::FromErrno(errno, "rewriting " + path_);
    }
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
}

}  // namespace gobbleroo
