#pragma once

#include <string>

namespace gobbleroo {

// What the browser adapter asks about a request that is no navigation of a known window (a script,
// an image, a beacon, a web socket, or a document of a frame it cannot place): refuse it or not.
// Implementations trap and report their own failures.
class RequestScreening {
 public:
  virtual ~RequestScreening() = default;
  // pageUrl: the address of the window the request belongs to; empty when not known.
  virtual bool Refuses(const std::string& URL, const std::string& pageUrl) = 0;
};

}  // namespace gobbleroo
