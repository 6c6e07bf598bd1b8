#include "DataRootLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>

#include "DataRoot.h"
#include "Failure.h"
#include "PathFailure.h"

namespace gobbleroo {

DataRootLock::~DataRootLock() {
  if (fd_ >= 0) ::close(fd_);
}

bool DataRootLock::TryTake(const std::string& holder) {
  if (held_) return true;
  if (fd_ < 0) {
    DataRoot::CreateRoot(root_);
    const std::string path = FilePath(root_);
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // A lock file that exists locks from a descriptor opened for reading too.
    if (fd_ < 0 && (errno == EACCES || errno == EROFS)) {
      fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
      if (fd_ < 0 && (errno == EACCES || errno == EROFS || errno == ENOENT)) {
        held_ = true;
        return true;
      }
    }
    if (fd_ < 0) throw PathFailure::FromErrno(errno, "opening", path);
  }
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
    held_ = true;
    // Only a word for the others: a lock file that takes none still locks.
    if (::ftruncate(fd_, 0) == 0 && ::pwrite(fd_, holder.data(), holder.size(), 0) < 0) {
      held_ = true;
    }
    return true;
  }
  if (errno == EWOULDBLOCK || errno == EINTR) return false;
  throw PathFailure::FromErrno(errno, "locking", FilePath(root_));
}

std::string DataRootLock::Holder() const {
  if (fd_ < 0) return {};
  char text[32];
  const ssize_t n = ::pread(fd_, text, sizeof text, 0);
  return n > 0 ? std::string(text, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace gobbleroo
