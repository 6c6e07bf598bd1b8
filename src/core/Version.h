#pragma once

namespace gobbleroo {

constexpr int kVersionMajor = 1;
constexpr int kVersionMinor = 1;
constexpr int kVersionRevision = 1;

}  // namespace gobbleroo
