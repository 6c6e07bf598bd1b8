#pragma once

#include <QUrl>
#include <string>

#include "core/ports/HttpFetcher.h"

namespace gobbleroo {

// Synchronous GET on QNetworkAccessManager: waits in a local event loop for the whole answer,
// at most kTimeoutMs, and refuses answers larger than kMaxBytes. Follows at most kMaxRedirects
// redirects, to http and https addresses only (never from https to http), all within the one
// time-out.
class QtHttpFetcher : public HttpFetcher {
 public:
  static constexpr int kTimeoutMs = 10000;
  static constexpr long long kMaxBytes = 1 << 20;
  static constexpr int kMaxRedirects = 3;

  explicit QtHttpFetcher(int timeoutMs = kTimeoutMs, long long maxBytes = kMaxBytes)
      : timeoutMs_(timeoutMs), maxBytes_(maxBytes) {}

  std::string OpenURL(const std::string& url) override { return OpenURLWithin(url, timeoutMs_); }
  // Waits for the shorter of timeoutMs and this fetcher's own time-out.
  std::string OpenURLWithin(const std::string& url, int timeoutMs) override;

 private:
  // One request, no redirect followed; redirect gets the Location of a redirect answer.
  std::string FetchOnce(const QUrl& address, qint64 timeoutMs, const std::string& url,
                        QUrl& redirect);

  int timeoutMs_;
  long long maxBytes_;
};

}  // namespace gobbleroo
