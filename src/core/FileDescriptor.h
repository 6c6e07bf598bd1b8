#pragma once

#include <cstddef>
#include <string>

namespace gobbleroo {

// An open file descriptor, closed when it goes out of scope.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor();
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return fd_; }
  // Closes now; its result tells of a delayed write error.
  int Close();
  // Writes every byte, going on after a short write or a signal; a failure names path.
  static void WriteAll(int fd, const char* data, std::size_t size, const std::string& path);

 private:
  int fd_;
};

}  // namespace gobbleroo
