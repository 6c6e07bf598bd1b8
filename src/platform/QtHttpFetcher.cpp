#include "QtHttpFetcher.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <algorithm>

#include "core/Failure.h"

namespace gobbleroo {

namespace {

bool IsWeb(const QUrl& url) {
  return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

}  // namespace

std::string QtHttpFetcher::OpenURLWithin(const std::string& url, int timeoutMs) {
  QUrl address(QString::fromStdString(url), QUrl::StrictMode);
  if (!address.isValid() || !IsWeb(address)) {
    throw Failure(Failure::kNetworkError, "Malformed address: " + url);
  }
  // Redirects are followed here, not by Qt (fifty of a loop): a few, to the web only, never from
  // https to http, and all within the one time limit.
  QElapsedTimer waited;
  waited.start();
  const qint64 limit = std::max(0, std::min(timeoutMs, timeoutMs_));
  for (int redirects = 0;; ++redirects) {
    QUrl next;
    std::string body = FetchOnce(address, std::max<qint64>(0, limit - waited.elapsed()), url, next);
    if (next.isEmpty()) return body;
    if (redirects == kMaxRedirects)
      throw Failure(Failure::kNetworkError, "Too many redirects: " + url);
    next = address.resolved(next);
    if (!next.isValid() || !IsWeb(next) ||
        (address.scheme() == QLatin1String("https") && next.scheme() == QLatin1String("http"))) {
      throw Failure(Failure::kNetworkError, "Redirect away from the web: " + url);
    }
    address = next;
  }
}

std::string QtHttpFetcher::FetchOnce(const QUrl& address, qint64 timeoutMs, const std::string& url,
                                     QUrl& redirect) {
  QNetworkAccessManager manager;
  QNetworkRequest request(address);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::ManualRedirectPolicy);
  QNetworkReply* reply = manager.get(request);

  QByteArray body;
  bool tooLarge = false;
  QEventLoop loop;
  QTimer timer;
  timer.setSingleShot(true);
  // Never early (a coarse timer may fire 5 % early): requests that share a time limit must not
  // leave a sliver of it to a next one.
  timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
  QObject::connect(reply, &QNetworkReply::readyRead, [&] {
    body += reply->readAll();
    if (body.size() > maxBytes_) {
      tooLarge = true;
      reply->abort();
    }
  });
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  timer.start(static_cast<int>(timeoutMs));
  if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);

  const bool finished = reply->isFinished();
  if (!finished) reply->abort();
  if (!tooLarge) body += reply->readAll();
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
  const QNetworkReply::NetworkError code = reply->error();
  const std::string error = reply->errorString().toStdString();
  const int httpStatus = status.toInt();
  if (httpStatus >= 300 && httpStatus < 400) {
    redirect = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
  }
  delete reply;

  if (!finished) throw Failure(Failure::kNetworkError, "Request timed out: " + url);
  if (tooLarge || body.size() > maxBytes_) {
    throw Failure(Failure::kNetworkError, "Answer too large: " + url);
  }
  // An error page is still an answer; only a request that got none fails.
  if (!status.isValid()) throw Failure(Failure::kNetworkError, error);
  // So is a transfer that broke off: a part of a page is not the page. Qt numbers the errors of
  // the connection and the protocol below 200 and from 300 to 399; those of the page's status
  // (not found, server error) elsewhere.
  const bool broken =
      (code > QNetworkReply::NoError && code < QNetworkReply::ContentAccessDenied) ||
      (code >= QNetworkReply::ProtocolUnknownError && code < QNetworkReply::InternalServerError);
  if (broken || (length.isValid() && body.size() < length.toLongLong())) {
    throw Failure(Failure::kNetworkError, "Answer cut short (" + error + "): " + url);
  }
  return body.toStdString();
}

}  // namespace gobbleroo
