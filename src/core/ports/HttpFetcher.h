#pragma once

#include <string>

namespace gobbleroo {

// A synchronous web fetch: the whole answer body as text. An answer with an HTTP status (an error
// page too) is returned; no answer at all (refused, unreachable, timed out, too large) is thrown
// as Failure.
class HttpFetcher {
 public:
  virtual ~HttpFetcher() = default;
  virtual std::string OpenURL(const std::string& url) = 0;
};

}  // namespace gobbleroo
