/*
 * Closes an owned descriptor by scope or by call, and writes whole buffers to a descriptor.
 */
#include "FileDescriptor.h"

#include <unistd.h>
#include <cerrno>

#include "PathFailure.h"

namespace gobbleroo {

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

int FileDescriptor::Close() {
  const int rc = ::close(fd_);
  // Cleared even when close fails, so the destructor cannot close a number since reused elsewhere.
  fd_ = -1;
  return rc;
}

void FileDescriptor::WriteAll(int fd, const char* data, std::size_t size, const std::string& path) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw PathFailure::FromErrno(errno, "writing", path);
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

}  // namespace gobbleroo
