#include "DataRoot.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "Failure.h"
#include "PathFailure.h"

namespace gobbleroo {

namespace {

// The lists are the user's browsing history: folders we make are the user's alone.
void MakeFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    throw PathFailure::FromErrno(errno, "creating", path);
  }
}

// An XDG base folder: the variable when it holds an absolute path, else the default under home.
std::string BaseFolder(const char* variable, const char* home, const char* underHome) {
  if (variable != nullptr && variable[0] == '/') return variable;
  return std::string(home != nullptr ? home : "") + underHome;
}

}  // namespace

bool DataRoot::InSystemFolder(const std::string& folder) {
  for (const std::string prefix : {"/usr", "/opt"}) {
    if (folder.compare(0, prefix.size(), prefix) == 0 &&
        (folder.size() == prefix.size() || folder[prefix.size()] == '/')) {
      return true;
    }
  }
  return false;
}

std::string DataRoot::Resolve(const char* gobblerooHome, const std::string& executableFolder,
                              const char* xdgDataHome, const char* home) {
  if (gobblerooHome != nullptr && gobblerooHome[0] != '\0') return gobblerooHome;
  // A copy a user installed under a folder of their own (~/.local/bin) is writable too: only the
  // mark tells a portable copy. An installed program never writes beside itself, even when it
  // could (run as root).
  if (!executableFolder.empty() && !InSystemFolder(executableFolder) &&
      ::access((executableFolder + "/" + kPortableMark).c_str(), F_OK) == 0 &&
      ::access(executableFolder.c_str(), W_OK) == 0) {
    return executableFolder;
  }
  return InstalledRoot(xdgDataHome, home);
}

std::string DataRoot::InstalledRoot(const char* xdgDataHome, const char* home) {
  return BaseFolder(xdgDataHome, home, "/.local/share") + "/gobbleroo2004";
}

std::string DataRoot::LogFolder(const std::string& root, const char* xdgDataHome,
                                const char* xdgStateHome, const char* home) {
  if (root != InstalledRoot(xdgDataHome, home)) return root;
  return BaseFolder(xdgStateHome, home, "/.local/state") + "/gobbleroo2004";
}

void DataRoot::MakeFolders(const std::string& path) {
  for (std::size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') MakeFolder(path.substr(0, i));
  }
}

void DataRoot::KeepToUser(const std::string& folder) {
  struct stat st;
  if (::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
      (st.st_mode & 077) != 0) {
    ::chmod(folder.c_str(), st.st_mode & 07700);
  }
}

void DataRoot::CreateRoot(const std::string& root) {
  // An installed copy's data folder may not exist yet.
  MakeFolders(root);
}

void DataRoot::CreateListsFolder(const std::string& root) {
  const std::string lists = ListsFolder(root);
  struct stat st;
  if (::lstat(lists.c_str(), &st) == 0) {
    KeepToUser(lists);
    return;
  }
  if (errno != ENOENT) throw PathFailure::FromErrno(errno, "looking up", lists);
  CreateRoot(root);
  MakeFolder(lists);
}

}  // namespace gobbleroo
