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
  // As OpenURL, giving up after timeoutMs at most (a fetcher without a clock of its own ignores
  // it), for a caller whose several requests share one time limit.
  virtual std::string OpenURLWithin(const std::string& url, int timeoutMs) {
    (void)timeoutMs;
    return OpenURL(url);
  }
};

}  // namespace gobbleroo
