/*
 * Builds failures from a number and a text. A bare number takes its text from the table in
 * DescriptionOf; a system error is first mapped to a number by FromErrno, which then adds the
 * detail in brackets to that number's text.
 */
#include "Failure.h"

#include <cerrno>

namespace gobbleroo {

// The description goes to the base class as well, so a handler that knows only std::exception
// reads the same text from what().
Failure::Failure(int number, const std::string& description)
    : std::runtime_error(description), number_(number), description_(description) {}

Failure::Failure(int number) : Failure(number, DescriptionOf(number)) {}

std::string Failure::DescriptionOf(int number) {
  switch (number) {
    case kOverflow:
      return "Overflow";
    case kOutOfMemory:
      return "Out of memory";
    case kSubscriptOutOfRange:
      return "Subscript out of range";
    case kTypeMismatch:
      return "Type mismatch";
    case kInternalError:
      return "Internal error";
    case kBadFileName:
      return "Bad file name or number";
    case kFileNotFound:
      return "File not found";
    case kDeviceIoError:
      return "Device I/O error";
    case kDiskFull:
      return "Disk full";
    case kPermissionDenied:
      return "Permission denied";
    case kPathFileAccessError:
      return "Path/File access error";
    case kPathNotFound:
      return "Path not found";
    case kNetworkError:
      return "Network request failed";
    default:
      // Numbers without a case, kInvalidPropertyValue (380) among them, get this general text.
      return "Application-defined or object-defined error";
  }
}

Failure Failure::FromErrno(int err, const std::string& detail) {
  // Stays the answer for an errno without a case below. ENOENT with the detail "opening a" gives
  // 53 and "File not found (opening a)".
  int number = kPathFileAccessError;
  switch (err) {
    case ENOENT:
      number = kFileNotFound;
      break;
    case ENOTDIR:
      number = kPathNotFound;
      break;
    case EROFS:
      // Said as what it is: no permission would help.
      return Failure(kPathFileAccessError,
                     "Read-only file system" + (detail.empty() ? "" : " (" + detail + ")"));
    case EACCES:
    case EPERM:
    case ETXTBSY:
      number = kPermissionDenied;
      break;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      number = kDiskFull;
      break;
    case EIO:
      number = kDeviceIoError;
      break;
    case ENOMEM:
      number = kOutOfMemory;
      break;
    case ENAMETOOLONG:
      number = kBadFileName;
      break;
    default:
      break;
  }
  std::string text = DescriptionOf(number);
  if (!detail.empty()) text += " (" + detail + ")";
  return Failure(number, text);
}

}  // namespace gobbleroo
