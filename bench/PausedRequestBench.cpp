// One paused document request of the protected browser, from the protocol message to the bytes of
// its answer: decoding, the window's connection and tracker, the screening with every list full,
// and the answer's encoding.
#include <benchmark/benchmark.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <cstdlib>

#include "FullTables.h"
#include "NoControlKey.h"
#include "NoQuestions.h"
#include "app/PolicyScreening.h"
#include "browser/IEEvents.h"
#include "browser/cdp/CdpBrowser.h"
#include "core/ProgramState.h"
#include "core/policy/NavigationScreening.h"
#include "core/policy/RequestVeto.h"

namespace gobbleroo::bench {
namespace {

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
  FullTables& t = FullTables::Shared();
  ProgramState& state = t.state;
  NullReporter& reporter = t.reporter;
  // A banner on a known host: screened through every list, let through, already recorded.
  const std::string probe = t.probes.front();

  NoControlKey keyboard;
  NoQuestions dialog;
  NoPump pump;
  NavigationScreening screening(state, keyboard, dialog, reporter);
  PopUpDecision popUps(state, keyboard, reporter);
  RequestVeto veto(state, reporter);
  PolicyScreening policy(screening, popUps, veto);
  LastAnswer transport;
  CdpBrowser browser(reporter);
  browser.Connect(transport);
  IEEvents events(browser, reporter, pump, &policy);
  events.SetEnabled(true);
  const QString page = QStringLiteral("0F3C57A1B2D94E6E8A5D1C2B3A4F5E6D");
  browser.HandleMessage(
      Message({{"method", "Target.targetCreated"},
               {"params",
                QJsonObject{{"targetInfo", QJsonObject{{"targetId", page}, {"type", "page"}}}}}}));
  if (browser.Windows().size() != 1 || events.Browsers().Count() != 1) std::abort();

  const QByteArray pause = RecordedPause(probe + "?slot=top&size=728x90");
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
