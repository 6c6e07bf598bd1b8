#pragma once

#include <string>

namespace gobbleroo {

// The lock every writer of a data root's lists holds: the running program for its life, an import
// with no program running while it writes. It lives in the data root itself, so whatever the
// environment says (the socket's folder, XDG_RUNTIME_DIR), one data root has one writer. The lock
// ends with its holder, however that ends.
class DataRootLock {
 public:
  explicit DataRootLock(std::string root) : root_(std::move(root)) {}
  ~DataRootLock();
  DataRootLock(const DataRootLock&) = delete;
  DataRootLock& operator=(const DataRootLock&) = delete;

  static std::string FilePath(const std::string& root) { return root + "/gobbleroo.lock"; }

  // True when this holder has the lock now, false while another holds it. The holder's kind
  // ("program", "import") is written into the lock file for the others to read. A data root that
  // takes no lock file (read-only) counts as taken: nobody can write its lists anyway. Creates the
  // root when missing; other failures are thrown.
  bool TryTake(const std::string& holder);
  bool Held() const { return held_; }
  // The kind the current holder wrote; empty when it has not yet.
  std::string Holder() const;

 private:
  std::string root_;
  int fd_ = -1;
  bool held_ = false;
};

}  // namespace gobbleroo
