#pragma once

#include <string>

namespace gobbleroo {

constexpr int kVersionMajor = 1;
constexpr int kVersionMinor = 1;
constexpr int kVersionRevision = 1;

// "1.1.1": the three numbers in plain decimal, joined with ".".
inline std::string VersionText() {
  return std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) + "." +
         std::to_string(kVersionRevision);
}

}  // namespace gobbleroo
