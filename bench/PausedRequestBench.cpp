// One paused document request of the protected browser, from the protocol message to the bytes of
// its answer: decoding, the window's connection and tracker, the screening with every list full,
// and the answer's encoding.
#include <benchmark/benchmark.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <cstdlib>

#include "BenchFolder.h"
#include "HostNameGenerator.h"
#include "NullReporter.h"
#include "app/PolicyScreening.h"
#include "browser/IEEvents.h"
#include "browser/cdp/CdpBrowser.h"
#include "core/ProgramState.h"
#include "core/lists/KeywordMatcher.h"
#include "core/policy/NavigationScreening.h"

namespace gobbleroo::bench {
namespace {

class NoControlKey : public KeyboardState {
 public:
  bool ControlKeyDown() override { return false; }
};

class NoQuestions : public MessageDialog {
 public:
  int Ask(Display, const std::string&) override { std::abort(); }
};

class NoPump : public EventPump {
 public:
  void DoEvents() override {}
};

// Keeps the last answer, as the pipe would take it.
class LastAnswer : public CdpTransport {
 public:
  void Send(const QByteArray& message) override { last = message; }
  bool IsOpen() const override { return true; }
  QByteArray last;
};

QByteArray Message(const QJsonObject& object) {
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A request as Chromium 156 sends it for a top-level document (about 750 bytes).
QByteArray RecordedPause(const std::string& url) {
  const QJsonObject headers{
      {"Upgrade-Insecure-Requests", "1"},
      {"User-Agent",
       "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
       "HeadlessChrome/156.0.0.0 Safari/537.36"},
      {"Accept",
       "text/html,application/xhtml+xml,application/xml;q=0.9,image/avif,image/webp,image/apng,*/"
       "*;q=0.8,application/signed-exchange;v=b3;q=0.7"},
      {"sec-ch-ua", "\"Chromium\";v=\"156\", \"Not-A.Brand\";v=\"24\""},
      {"sec-ch-ua-mobile", "?0"},
      {"sec-ch-ua-platform", "\"Linux\""}};
  const QJsonObject request{{"url", QString::fromStdString(url)},
                            {"method", "GET"},
                            {"headers", headers},
                            {"initialPriority", "VeryHigh"},
                            {"referrerPolicy", "strict-origin-when-cross-origin"}};
  return Message({{"method", "Fetch.requestPaused"},
                  {"params", QJsonObject{{"requestId", "interception-job-42.0"},
                                         {"request", request},
                                         {"frameId", "0F3C57A1B2D94E6E8A5D1C2B3A4F5E6D"},
                                         {"resourceType", "Document"},
                                         {"networkId", "42.1"}}}});
}

void BM_PausedRequestToAnswer(benchmark::State& run) {
  BenchFolder folder;
  NullReporter reporter;
  ProgramState state(reporter, folder.Root());
  HostNameGenerator gen(23);
  std::vector<std::string> keys = gen.DistinctKeys(100000 + 300000 + 200000 + 50000);
  const auto take = [&keys](std::size_t from, std::size_t count) {
    return std::vector<std::string>(keys.begin() + static_cast<long>(from),
                                    keys.begin() + static_cast<long>(from + count));
  };
  folder.WriteListFile("allowedurls.lst", take(0, 100000));
  folder.WriteListFile("blockedurls.lst", take(100000, 300000));
  folder.WriteListFile("notifyurls.lst", take(400000, 200000));
  std::vector<std::string> learn;
  std::vector<std::string> naughty;
  for (int i = 0; i < 15000; ++i) {
    std::string word;
    for (int n = 0; n < 7; ++n) word += "bcdfghjklmnpqrstvwxz"[gen.Random()() % 20];
    (i < 5000 ? learn : naughty).push_back(word);
  }
  folder.WriteListFile("learn.lst", learn);
  folder.WriteListFile("naughty.lst", naughty);
  state.keywords.LoadLearnList();
  state.keywords.LoadNaughtyList();
  for (const char* c : {"ALLOWED", "BLOCKED", "NOTIFY"}) state.lists.LoadList(c);
  std::string probe;
  for (const std::string& key : take(600000, 50000)) {
    state.lists.AddURL(key, "NEW");
    if (probe.empty() && !KeywordMatcher::LiteralContainsAny(learn, key) &&
        !KeywordMatcher::LiteralContainsAny(naughty, key)) {
      probe = key;
    }
  }
  if (probe.empty()) std::abort();

  NoControlKey keyboard;
  NoQuestions dialog;
  NoPump pump;
  NavigationScreening screening(state, keyboard, dialog, reporter);
  PolicyScreening policy(screening);
  LastAnswer transport;
  CdpBrowser browser(reporter);
  browser.Connect(transport);
  IEEvents events(browser, reporter, pump, &policy, nullptr);
  events.SetEnabled(true);
  const QString page = QStringLiteral("0F3C57A1B2D94E6E8A5D1C2B3A4F5E6D");
  browser.HandleMessage(
      Message({{"method", "Target.targetCreated"},
               {"params",
                QJsonObject{{"targetInfo", QJsonObject{{"targetId", page}, {"type", "page"}}}}}}));
  if (browser.Windows().size() != 1 || events.Browsers().Count() != 1) std::abort();

  // A banner on a known host: screened through every list, let through, already recorded.
  const QByteArray pause = RecordedPause(probe + "images/banner.gif?slot=top&size=728x90");
  for (auto _ : run) {
    browser.HandleMessage(pause);
    benchmark::DoNotOptimize(transport.last.data());
  }
  if (!transport.last.contains("Fetch.continueRequest")) std::abort();
  run.SetLabel(std::to_string(pause.size()) + "-byte message");
}
BENCHMARK(BM_PausedRequestToAnswer)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace gobbleroo::bench
