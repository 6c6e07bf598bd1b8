#pragma once

#include <stdexcept>
#include <string>

namespace gobbleroo {

// A failure of a statement: a number from one fixed table and an English description. Operations
// and the platform layers throw it; every procedure catches it at its own boundary and reports it.
class Failure : public std::runtime_error {
 public:
  enum Number : int {
    kOverflow = 6,
    kOutOfMemory = 7,
    kSubscriptOutOfRange = 9,
    kTypeMismatch = 13,
    kInternalError = 51,
    kBadFileName = 52,
    kFileNotFound = 53,
    kDeviceIoError = 57,
    kDiskFull = 61,
    kPermissionDenied = 70,
    kPathFileAccessError = 75,
    kPathNotFound = 76,
    kInvalidPropertyValue = 380,
    kNetworkError = 35761,
  };

  Failure(int number, const std::string& description);
  explicit Failure(int number);

  int Number() const { return number_; }
  const std::string& Description() const { return description_; }

  // The table's text for a number ("Type mismatch" for 13).
  static std::string DescriptionOf(int number);
  // Maps a system error (errno) to the table; detail names what was being done.
  static Failure FromErrno(int err, const std::string& detail);

 private:
  int number_;
  std::string description_;
};

}  // namespace gobbleroo
