#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace gobbleroo::bench {

// Realistic, repeatable host names ("cdn3.blue-market.co.uk") and URL keys built from them.
class HostNameGenerator {
 public:
  explicit HostNameGenerator(std::uint32_t seed) : rng_(seed) {}

  std::string Host();
  std::string Key() { return "http://" + Host() + "/"; }
  // count distinct keys.
  std::vector<std::string> DistinctKeys(std::size_t count);
  std::mt19937& Random() { return rng_; }

 private:
  std::string Word();
  std::mt19937 rng_;
};

}  // namespace gobbleroo::bench
