/*
 * Explains a failed file operation by looking at the path itself. Both public methods test in the
 * same order: a non-folder on the way, a folder at the path, then a read-only or full file system.
 * InTheWay gives words, FromErrno a Failure that the caller must throw; the latter asks the file
 * system only when err is 0.
 */
#include "PathFailure.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <cerrno>

namespace gobbleroo {

namespace {

// The first folder on the way to path that is something else; empty when there is none.
std::string NotAFolderOnTheWay(const std::string& path) {
  // For /a/b/c this looks at /a, then /a/b; the path itself is left to the caller.
  for (std::size_t i = path.find('/', 1); i != std::string::npos; i = path.find('/', i + 1)) {
    const std::string part = path.substr(0, i);
    struct stat st;
    if (::stat(part.c_str(), &st) != 0) return {};
    if (!S_ISDIR(st.st_mode)) return part;
  }
  return {};
}

// The nearest folder on the way to path that exists (the file system a new file would go to).
std::string ExistingFolder(const std::string& path) {
  // A path that does not exist cannot be asked about its file system, so /a/b/c tries /a/b, then
  // /a, then settles for /.
  std::string folder = path;
  for (;;) {
    const std::size_t slash = folder.rfind('/');
    if (slash == std::string::npos || slash == 0) return "/";
    folder.resize(slash);
    struct stat st;
    if (::stat(folder.c_str(), &st) == 0) return folder;
  }
}

}  // namespace

std::string PathFailure::InTheWay(const std::string& path) {
  const std::string blocker = NotAFolderOnTheWay(path);
  if (!blocker.empty()) return blocker + " is a file, not a folder";
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    return path + " is a folder, not a file";
  struct statvfs fs;
  if (::statvfs(ExistingFolder(path).c_str(), &fs) == 0) {
    if ((fs.f_flag & ST_RDONLY) != 0) return "read-only file system";
    if (fs.f_bavail == 0 || fs.f_favail == 0) return "disk full";
  }
  return {};
}

Failure PathFailure::FromErrno(int err, const std::string& doing, const std::string& path) {
  const std::string detail = doing + " " + path;
  // The stat calls from here on may overwrite errno; err holds the original cause by value.
  const std::string blocker = NotAFolderOnTheWay(path);
  if (!blocker.empty() && (err == 0 || err == ENOTDIR || err == ENOENT)) {
    return Failure(Failure::kPathNotFound, Failure::DescriptionOf(Failure::kPathNotFound) + " (" +
                                               detail + ": " + blocker +
                                               " is a file, not a folder)");
  }
  struct stat st;
  // An error outside this list, such as EROFS, already tells the cause and goes through unchanged.
  if ((err == 0 || err == EISDIR || err == EACCES || err == EPERM) &&
      ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    return Failure(Failure::kPathFileAccessError,
                   Failure::DescriptionOf(Failure::kPathFileAccessError) + " (" + detail + ": " +
                       path + " is a folder, not a file)");
  }
  if (err == 0) {
    // Some layers say "access denied" for every failed write.
    struct statvfs fs;
    if (::statvfs(ExistingFolder(path).c_str(), &fs) == 0) {
      if ((fs.f_flag & ST_RDONLY) != 0) return Failure::FromErrno(EROFS, detail);
      if (fs.f_bavail == 0 || fs.f_favail == 0) return Failure::FromErrno(ENOSPC, detail);
    }
    // Nothing found on disk explains the failure, so it is reported as a refused access.
    err = EACCES;
  }
  return Failure::FromErrno(err, detail);
}

}  // namespace gobbleroo
