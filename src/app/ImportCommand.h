#pragma once

#include <QStringList>
#include <cstddef>
#include <string>

namespace gobbleroo {

// "gobbleroo --import-blocked FILE...": reads block lists (hosts files, host names, filter lists)
// and adds their keys to the blocked list. A running program takes them over the hand-over socket,
// so its tables and list page change at once; with none running the list file is appended to,
// under the data root's lock. The keys go on in batches while the files are read.
// Long imports show their progress on standard error; one summary line goes to standard output.
class ImportCommand {
 public:
  // Reading at least this much shows progress.
  static constexpr long long kProgressBytes = 1 << 20;
  // Keys read are handed on in batches of about this many.
  static constexpr std::size_t kBatchKeys = 1 << 16;

  // The whole command, before any other part of the program starts. The exit status: 0 when
  // every file was read and the keys are on the list, 1 after a failure, 2 without files.
  static int Main(int argc, char* argv[]);
  static int Run(const std::string& dataRoot, const QString& serverName, const QStringList& files);
};

}  // namespace gobbleroo
