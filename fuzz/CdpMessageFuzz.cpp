// Protocol messages as the browser might send them, malformed ones included: decoding and
// dispatching must never crash, whatever the bytes and whatever came before. Skimming a message
// of sound JSON (as a huge one is read) leaves sound JSON.
#include <QByteArray>
#include <QJsonDocument>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "browser/cdp/CdpBrowser.h"
#include "browser/cdp/MessageSkimmer.h"

namespace {

class QuietReporter : public gobbleroo::ErrorReporter {
 public:
  void SetErrorNumber(int) override {}
  void SetErrorLocation(int) override {}
  void SetErrorDescription(const std::string&) override {}
  void Show() override {}
};

class NullTransport : public gobbleroo::CdpTransport {
 public:
  void Send(const QByteArray& message) override { sent += message.size(); }
  bool IsOpen() const override { return true; }
  qsizetype sent = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static QuietReporter reporter;
  static NullTransport transport;
  static gobbleroo::CdpBrowser* browser = [] {
    auto* b = new gobbleroo::CdpBrowser(reporter);
    b->Connect(transport);
    return b;
  }();
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  browser->HandleMessage(bytes);
  gobbleroo::MessageSkimmer skimmer;
  skimmer.Feed(bytes);
  const QByteArray skimmed = skimmer.Take();
  if (!QJsonDocument::fromJson(bytes).isNull() && QJsonDocument::fromJson(skimmed).isNull()) {
    std::abort();
  }
  browser->HandleMessage(skimmed);
  // Windows pile up over a long run; start again now and then.
  if (browser->Windows().size() > 256) {
    browser->Disconnected();
    browser->Connect(transport);
  }
  return 0;
}
