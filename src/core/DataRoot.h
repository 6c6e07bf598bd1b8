#pragma once

#include <string>

namespace gobbleroo {

// The program folder every data path hangs from.
class DataRoot {
 public:
  // The file beside the executable that makes a copy portable: it keeps its data beside itself.
  // The build tree has one; an install never lays one out.
  static constexpr const char* kPortableMark = "gobbleroo.portable";

  // GOBBLEROO_HOME when set; else the executable's folder when it holds the portable mark, is
  // writable and is not a system folder (a build tree, a portable copy); else the installed
  // copy's folder, InstalledRoot. Null pointers stand for unset variables.
  static std::string Resolve(const char* gobblerooHome, const std::string& executableFolder,
                             const char* xdgDataHome, const char* home);
  // $XDG_DATA_HOME/gobbleroo2004 ($HOME/.local/share when XDG_DATA_HOME is unset or relative).
  static std::string InstalledRoot(const char* xdgDataHome, const char* home);
  // Where the logs of the program using root go: an installed copy's to
  // $XDG_STATE_HOME/gobbleroo2004 ($HOME/.local/state when unset or relative), any other's to
  // its root.
  static std::string LogFolder(const std::string& root, const char* xdgDataHome,
                               const char* xdgStateHome, const char* home);

  // Whether folder lies under /usr (so /usr/local too) or /opt, where installed programs live.
  static bool InSystemFolder(const std::string& folder);

  static std::string ListsFolder(const std::string& root) { return root + "/lists"; }

  // Creates the folders of path that are missing, each the user's alone whatever the umask.
  // Failures are thrown.
  static void MakeFolders(const std::string& path);
  // Takes group's and others' access away from a folder of the user's made wider (by an earlier
  // version, or under a wide umask). Anything else is left alone.
  static void KeepToUser(const std::string& folder);
  // Creates the root and the folders above it that are missing.
  static void CreateRoot(const std::string& root);
  // Creates the lists folder (and the root) when no file or folder of that name exists; an
  // existing file of that name counts as present. Failures are thrown.
  static void CreateListsFolder(const std::string& root);
};

}  // namespace gobbleroo
