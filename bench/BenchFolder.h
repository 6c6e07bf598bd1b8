#pragma once

#include <string>
#include <vector>

namespace gobbleroo::bench {

// A temporary data root with a lists folder, removed at the end.
class BenchFolder {
 public:
  BenchFolder();
  ~BenchFolder();
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;

  const std::string& Root() const { return root_; }
  const std::string& Lists() const { return lists_; }
  // A list file as it looks after a while: a sorted run (the last rewrite), then up to 1000
  // appended lines.
  void WriteListFile(const char* name, std::vector<std::string> entries) const;

 private:
  std::string root_;
  std::string lists_;
};

}  // namespace gobbleroo::bench
