/*
 * Makes a temporary directory under /tmp with a lists folder inside, writes list files there on
 * request and deletes the whole tree in the destructor.
 */
#include "BenchFolder.h"

#include <sys/stat.h>
#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "core/lists/CaseFold.h"

namespace gobbleroo::bench {

BenchFolder::BenchFolder() {
  char pattern[] = "/tmp/gobbleroo-bench-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) std::abort();
  root_ = pattern;
  lists_ = root_ + "/lists";
  ::mkdir(lists_.c_str(), 0755);
}

BenchFolder::~BenchFolder() {
  const std::string command = "rm -rf '" + root_ + "'";
  if (std::system(command.c_str()) != 0) std::abort();
}

void BenchFolder::WriteListFile(const char* name, std::vector<std::string> entries) const {
  const std::size_t appended = std::min<std::size_t>(entries.size(), 1000);
  // Of 300 000 entries the first 299 000 are sorted and the last 1000 keep the caller's order;
  // with 1000 or fewer nothing is sorted.
  std::sort(entries.begin(), entries.end() - static_cast<long>(appended), CaseFold::Less);
  std::ofstream out(lists_ + "/" + name, std::ios::binary);
  for (const auto& e : entries) out << e << "\r\n";
}

}  // namespace gobbleroo::bench
