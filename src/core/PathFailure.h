#pragma once

#include <string>

#include "Failure.h"

namespace gobbleroo {

// A failed file operation, said by what is in the way: a folder where a file should be, a file
// where a folder should be, a read-only file system, a full disk. The bare error number often
// names another cause ("Permission denied" for a folder, "Path not found" for a file).
class PathFailure {
 public:
  // err: the operation's errno, or 0 when the layer below gave none (then what is at path says
  // it); doing: what was done, "writing"; path: the file it was done to.
  static Failure FromErrno(int err, const std::string& doing, const std::string& path);
  // What keeps a file from being written at path, as words ("/a/lists is a file, not a folder",
  // "read-only file system", "disk full"); empty when nothing there tells.
  static std::string InTheWay(const std::string& path);
};

}  // namespace gobbleroo
