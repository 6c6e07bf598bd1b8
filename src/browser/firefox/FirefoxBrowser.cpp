/*
 * Runs a Firefox with a profile of its own and steers it through an extension, whose host connects
 * to the local socket server here. After the extension's hello the refusal rules are sent, and
 * only once it says they are taken do waiting addresses open. Read cuts the stream into messages
 * and Take hands them on: document questions to Ask, tab news to TakeTab. Each new connection
 * starts from nothing, with the rules sent again and unconfirmed openings queued again. Ended and
 * BringBack decide whether a browser that ended is started again.
 */
#include "FirefoxBrowser.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <cstring>
#include <utility>

#include "FirefoxProfile.h"
#include "browser/BrowserLocation.h"
#include "browser/cdp/BrowserLog.h"
#include "browser/cdp/GuardExtension.h"
#include "core/Failure.h"
#include "core/ReportError.h"
#include "core/ports/LaterAnswer.h"

namespace gobbleroo {

namespace {

// A frame is the byte count as four bytes in the machine's own order, then the JSON: {"a":1} goes
// as the number 7 and seven bytes. Read expects the same form from the other side.
void WriteFrame(QLocalSocket& socket, const QByteArray& json) {
  const auto size = static_cast<quint32>(json.size());
  char length[sizeof size];
  std::memcpy(length, &size, sizeof size);
  socket.write(length, sizeof size);
  socket.write(json);
}

}  // namespace

FirefoxBrowser::FirefoxBrowser(Options options, BrowserScreening& documents,
                               RequestScreening& requests, ErrorReporter& reporter, int startMs)
    : options_(std::move(options)),
      documents_(documents),
      requests_(requests),
      reporter_(reporter),
      answerTo_(std::make_shared<QLocalSocket*>(nullptr)) {
  // The socket is limited to this user by its access rights, and Accept checks each peer besides.
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, [this] { Accept(); });
  startTimer_.setSingleShot(true);
  startTimer_.setInterval(startMs);
  connect(&startTimer_, &QTimer::timeout, this, [this] {
    // The rules may have come in just as the timer ran out. The timer only reports: the browser
    // runs on and may still take the rules later.
    if (RulesInPlace()) return;
    Report(loc::kFirefoxGuard,
           lost_ ? QStringLiteral("The protected Firefox's extension lost the program and did not "
                                  "take the rules again within %1 s: its pages are refused until "
                                  "it does")
                       .arg(startTimer_.interval() / 1000)
                 : QStringLiteral("The protected Firefox's extension did not take the rules "
                                  "within %1 s: nothing is opened in it until it does")
                       .arg(startTimer_.interval() / 1000));
  });
  connect(&process_, &QProcess::finished, this,
          [this](int code, QProcess::ExitStatus status) { Ended(code, status); });
  currentTimer_.setSingleShot(true);
  currentTimer_.setInterval(kCurrentMs);
  // Limits how long a permitted document waits for new rules: when the time is up it goes on with
  // those the browser has.
  connect(&currentTimer_, &QTimer::timeout, this, [this] { RunWaitingForCurrent(); });
  check_.setInterval(kCheckMs);
  connect(&check_, &QTimer::timeout, this, [this] {
    // Nothing is sent while an earlier sending is unanswered, because rulesTaken is matched
    // against one sendingVersion_. A list that changes meanwhile is noticed at a later check.
    if (host_ != nullptr && !sending_ && requests_.RefusalRulesVersion() != sentVersion_) {
      SendRules();
    }
  });
}

// Clearing the shared socket pointer first makes every answer still held by a LaterAnswer write
// nothing, since such an answer can outlive this object.
FirefoxBrowser::~FirefoxBrowser() {
  *answerTo_ = nullptr;
  // The server deletes the sockets it made after our members are gone: they must not call back.
  for (QLocalSocket* socket : server_.findChildren<QLocalSocket*>()) socket->disconnect(this);
  // With no host, Send does nothing while Stop waits for the process to end.
  host_ = nullptr;
  Stop();
}

// Each failure is reported here before false is returned, so callers need not report it; they only
// decide what becomes of the waiting addresses.
bool FirefoxBrowser::Launch() {
  // A new browser starts a new host: whatever the old one still says goes nowhere.
  if (host_ != nullptr) host_->abort();
  QString problem;
  if (!FirefoxProfile::Write(options_.profileDir, options_.hostProgram, options_.nativeHostsFolder,
                             problem)) {
    Report(loc::kFirefoxProfile,
           QStringLiteral("The protected Firefox profile cannot be written: ") + problem);
    return false;
  }
  if (options_.socketName.isEmpty()) {
    Report(loc::kFirefoxStart,
           QStringLiteral("The guard's socket has no folder of this user's alone to live in"));
    return false;
  }
  // The server goes on listening when the browser ends, so a second launch in the same run finds
  // it open and leaves the name alone.
  if (!server_.isListening()) {
    // One program per data root: a socket left at the name is a dead program's.
    QLocalServer::removeServer(options_.socketName);
    if (!server_.listen(options_.socketName)) {
      Report(loc::kFirefoxStart, QStringLiteral("The guard's socket cannot listen at ") +
                                     options_.socketName + QStringLiteral(": ") +
                                     server_.errorString());
      return false;
    }
  }
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Processes that Firefox starts inherit its environment, and so can learn the socket's name from
  // it.
  environment.insert(QLatin1String(kSocketVariable), options_.socketName);
  process_.setProcessEnvironment(environment);
  // Output left on QProcess's pipes would pile up in this program's memory, as nothing reads it.
  // The error output goes to a file only if that file could be made private.
  process_.setStandardOutputFile(QProcess::nullDevice());
  process_.setStandardErrorFile(QProcess::nullDevice());
  if (!options_.stderrFile.isEmpty() && BrowserLog::MakePrivate(options_.stderrFile)) {
    process_.setStandardErrorFile(options_.stderrFile, QIODevice::Append);
  }
  // No address on the command line: the extension would not be screening it yet.
  process_.start(options_.program,
                 options_.extraFlags + QStringList{QStringLiteral("--profile"), options_.profileDir,
                                                   QStringLiteral("--no-remote")});
  if (!process_.waitForStarted(5000)) {
    Report(loc::kFirefoxStart,
           options_.program + QStringLiteral(" cannot be started: ") + process_.errorString());
    return false;
  }
  stopping_ = false;
  lost_ = false;
  // This flag belongs to one run of the browser: Ended asks it whether this run ever took the
  // rules, even if the connection was lost since.
  heldRules_ = false;
  check_.start();
  startTimer_.start();
  return true;
}

void FirefoxBrowser::Ended(int code, QProcess::ExitStatus status) {
  check_.stop();
  startTimer_.stop();
  // Openings sent but not confirmed go back to the queue before the checks below, so the test for
  // an empty toOpen_ counts them too.
  KeepUnopened();
  if (stopping_) return;
  // A clean end is the user's (the last window closed), as with Chromium: the next address starts
  // it again; one handed over while it was ending does so now.
  if (status == QProcess::NormalExit && code == 0) {
    if (toOpen_.isEmpty()) return;
    // Without this check, a browser that keeps ending cleanly before it takes the rules would be
    // started over and over for the same addresses. They are named in the report and dropped
    // instead.
    if (!heldRules_) {
      Report(loc::kFirefoxStart,
             QStringLiteral("The protected Firefox ended before its extension took the rules: "
                            "not opened: ") +
                 toOpen_.join(QStringLiteral(", ")));
      toOpen_.clear();
      return;
    }
    if (!Launch()) toOpen_.clear();
    return;
  }
  const QString how = status == QProcess::CrashExit
                          ? QStringLiteral("ended by signal %1").arg(code)
                          : QStringLiteral("ended with exit code %1").arg(code);
  // The restart waits a moment, and an address opened meanwhile may start the browser first;
  // BringBack handles both cases.
  QTimer::singleShot(kBringBackMs, this, [this, how] { BringBack(how); });
}

void FirefoxBrowser::BringBack(const QString& how) {
  if (stopping_) return;
  // Started again by an address meanwhile: said all the same.
  if (process_.state() != QProcess::NotRunning) {
    Report(loc::kFirefoxStart, QStringLiteral("The protected Firefox ") + how +
                                   QStringLiteral(": it is started again"));
    return;
  }
  // A second bad end within kAgainMs of the last restart stops the automatic restarts.
  // broughtBack_ is not valid before the first restart, so the first bad end passes this test.
  if (broughtBack_.isValid() && broughtBack_.elapsed() < kAgainMs) {
    Report(loc::kFirefoxStart, QStringLiteral("The protected Firefox ") + how +
                                   QStringLiteral(" again soon after it was started again: it is "
                                                  "started when an address is opened"));
    // Forgets the last restart, so after an address has started the browser again, its next bad
    // end is met with a restart once more.
    broughtBack_.invalidate();
    return;
  }
  Report(loc::kFirefoxStart,
         QStringLiteral("The protected Firefox ") + how + QStringLiteral(": it is started again"));
  // Started before Launch, so the time is counted from the attempt, whether or not it succeeds.
  broughtBack_.start();
  Launch();
}

void FirefoxBrowser::Open(const QString& address) {
  // The address is queued even when the browser is ready, so there is one path for all:
  // OpenWaiting sends it now, or Take does once the rules are taken.
  toOpen_.append(address);
  if (process_.state() == QProcess::NotRunning && !Launch()) {
    // A failed launch drops everything that waited, not just this address; Launch has reported
    // why.
    toOpen_.clear();
    return;
  }
  OpenWaiting();
}

void FirefoxBrowser::OpenWaiting() {
  if (!RulesInPlace()) return;
  for (const QString& address : std::exchange(toOpen_, {})) {
    const int id = nextOpening_++;
    // Noted under its id before it is sent, and kept until openDone or notOpened names that id. If
    // the connection ends first, KeepUnopened still has the address.
    opening_.emplace(id, address);
    Send(QJsonDocument(QJsonObject{{QStringLiteral("open"), address}, {QStringLiteral("id"), id}})
             .toJson(QJsonDocument::Compact));
  }
}

void FirefoxBrowser::KeepUnopened() {
  QStringList unopened;
  for (const auto& [id, address] : std::exchange(opening_, {})) unopened.append(address);
  // The ones already sent go in front, as they were asked for before those still waiting.
  toOpen_ = unopened + toOpen_;
}

void FirefoxBrowser::Stop() {
  // Must be set before the wait below: waitForFinished can emit finished, and Ended would
  // otherwise take the end for one that calls for a restart.
  stopping_ = true;
  check_.stop();
  startTimer_.stop();
  if (process_.state() != QProcess::NotRunning) {
    // Asks the browser to end by itself first, and kills it only after five seconds. In the worst
    // case this call blocks for about eight seconds.
    process_.terminate();
    if (!process_.waitForFinished(5000)) {
      process_.kill();
      process_.waitForFinished(3000);
    }
  }
  server_.close();
}

void FirefoxBrowser::Accept() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    // Without a peer check in the options every connection is turned away, so a missing check does
    // not let strangers in.
    if (!options_.peerIsThisUser || !options_.peerIsThisUser(socket->socketDescriptor())) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    // The extension connects again after losing its host: the newest connection is the one, and
    // it lists the tabs again.
    if (host_ != nullptr) host_->disconnectFromServer();
    // Whatever the former connection left unconfirmed is queued again, and goes out once the new
    // one has taken the rules.
    KeepUnopened();
    tabs_.Disconnected();
    *answerTo_ = nullptr;
    // Every connection gets a pointer of its own. Questions asked over the old one keep the old
    // pointer, now null, so a late answer with an old id cannot reach the new connection, where
    // the same number may stand for another document.
    answerTo_ = std::make_shared<QLocalSocket*>(socket);
    host_ = socket;
    // Half a frame from the old connection would be read as the start of the new one's first
    // message and shift all that follow.
    received_.clear();
    inPlace_ = false;
    sending_ = false;
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      // A replaced socket may still signal after host_ has moved on; its data is ignored.
      if (socket == host_) Read();
    });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
      // For a replaced socket this is false, so its late end does not undo the state of the newer
      // connection; it is only deleted.
      if (socket == host_) {
        host_ = nullptr;
        *answerTo_ = nullptr;
        inPlace_ = false;
        KeepUnopened();
        tabs_.Disconnected();
        // The extension connects again at once; a browser whose extension does not is said.
        if (!stopping_ && process_.state() != QProcess::NotRunning) {
          // Selects the other wording in the timer's report and gives the extension the same time
          // as at the start to take the rules again.
          lost_ = true;
          startTimer_.start();
        }
      }
      socket->deleteLater();
    });
  }
}

// One readyRead may bring part of a frame or several, so bytes gather in received_ and the loop
// takes out whole frames. With 20 bytes there and a length of 10, the first 14 are used and 6 stay
// for the next round. host_ is tested each time because handling a message may end the connection.
void FirefoxBrowser::Read() {
  received_ += host_->readAll();
  while (host_ != nullptr && received_.size() >= 4) {
    quint32 size = 0;
    std::memcpy(&size, received_.constData(), sizeof size);
    // Tested before the body is waited for, so a huge length cannot make the buffer grow to match.
    // The connection is dropped because the next frame's start could be found only by reading past
    // this one.
    if (size > static_cast<quint32>(kMaxFromBrowser)) {
      Report(loc::kFirefoxGuard,
             QStringLiteral("The extension sent a message of %1 bytes").arg(size));
      received_.clear();
      host_->abort();
      return;
    }
    if (received_.size() < 4 + static_cast<qsizetype>(size)) return;
    QJsonParseError error;
    const QJsonDocument message =
        QJsonDocument::fromJson(received_.mid(4, static_cast<qsizetype>(size)), &error);
    // Taken out before the message is judged, so one that is no JSON object is skipped and the
    // next frame is still read.
    received_.remove(0, 4 + static_cast<qsizetype>(size));
    if (!message.isObject()) {
      Report(loc::kFirefoxGuard,
             QStringLiteral("The extension sent no JSON object: ") + error.errorString());
      continue;
    }
    Take(message.object());
  }
}

// The first key that matches decides what a message is, so the order counts: a document question
// also carries a tab number, and AboutTab would claim it if it were tested before ask.
void FirefoxBrowser::Take(const QJsonObject& message) {
  if (message.contains(QLatin1String("hello"))) {
    SendRules();
  } else if (message.contains(QLatin1String("rulesTaken"))) {
    const QString version = message.value(QLatin1String("rulesTaken")).toString();
    // A confirmation counts only for the sending under way. The version is compared as text, the
    // form in which SendRules sent it.
    if (!sending_ || version != QString::number(sendingVersion_)) return;
    sending_ = false;
    sentVersion_ = sendingVersion_;
    inPlace_ = true;
    heldRules_ = true;
    startTimer_.stop();
    OpenWaiting();
    // The lists may have changed while the rules were on their way. Then the permitted documents
    // wait on, for the next sending or for currentTimer_.
    if (RulesCurrent()) RunWaitingForCurrent();
  } else if (message.contains(QLatin1String("rulesRefused"))) {
    sending_ = false;
    // Not sent again until the lists change: the same rules would be refused again.
    sentVersion_ = sendingVersion_;
    Report(loc::kFirefoxGuard,
           QStringLiteral("Firefox did not take the rules that refuse requests of blocked "
                          "addresses: ") +
               message.value(QLatin1String("problem")).toString());
  } else if (message.value(QLatin1String("openDone")).isDouble()) {
    opening_.erase(message.value(QLatin1String("openDone")).toInt());
  } else if (message.value(QLatin1String("notOpened")).isString()) {
    // A failed opening is settled too; left in opening_, it would be tried again at the next
    // connection.
    opening_.erase(message.value(QLatin1String("id")).toInt());
    const QString address = message.value(QLatin1String("notOpened")).toString();
    Report(loc::kFirefoxOpen,
           QStringLiteral("Firefox did not open ") + address + QStringLiteral(": ") +
               message.value(QLatin1String("problem")).toString() +
               (address.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)
                    ? QStringLiteral(". Firefox lets no extension open a file; open it with "
                                     "File > Open File (Ctrl+O) in the protected Firefox")
                    : QString()));
  } else if (message.value(QLatin1String("refused")).isDouble()) {
    const int refused = message.value(QLatin1String("refused")).toInt();
    if (refused > 0) requests_.RefusedByBrowser(refused, 0);
  } else if (message.value(QLatin1String("ask")).isDouble() &&
             message.value(QLatin1String("url")).isString()) {
    // Screened once this read is over: a question the screening opens runs an event loop of its
    // own, and the socket tells of nothing it receives meanwhile until its handler has returned;
    // other tabs' documents would wait for the answer.
    QMetaObject::invokeMethod(
        this,
        [this, id = message.value(QLatin1String("ask")).toInt(),
         url = message.value(QLatin1String("url")).toString().toStdString(),
         tab = message.value(QLatin1String("tab")).toInt(-1),
         frame = message.value(QLatin1String("frame")).toInt(0)] { Ask(id, url, tab, frame); },
        Qt::QueuedConnection);
  } else if (AboutTab(message)) {
    // In the order the extension told it, with the documents asked for.
    QMetaObject::invokeMethod(
        this, [this, message] { TakeTab(message); }, Qt::QueuedConnection);
  } else {
    Report(loc::kFirefoxGuard,
           QStringLiteral("The extension sent a message the program does "
                          "not know: ") +
               QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
  }
}

bool FirefoxBrowser::AboutTab(const QJsonObject& message) {
  for (const char* key :
       {"tab", "opened", "tabUrl", "title", "tabGone", "controlClick", "decide"}) {
    // A key counts only with a number as its value, the tab's id; the same key with a text does
    // not make a message one about a tab.
    if (message.value(QLatin1String(key)).isDouble()) return true;
  }
  return false;
}

void FirefoxBrowser::TakeTab(const QJsonObject& message) {
  // A missing number becomes -1, which is how an absent opener is recognized below.
  const auto number = [&](const char* key) { return message.value(QLatin1String(key)).toInt(-1); };
  const auto text = [&](const char* key) {
    return message.value(QLatin1String(key)).toString().toStdString();
  };
  const auto has = [&](const char* key) { return message.value(QLatin1String(key)).isDouble(); };
  // A message may hold several of these keys, so the order decides here as well: one with tab is a
  // new tab even if it names an opener.
  if (has("tab")) {
    tabs_.Created(number("tab"), text("url"));
    if (number("opener") >= 0) tabs_.OpenedBy(number("tab"), number("opener"), text("url"), false);
  } else if (has("opened") && has("opener")) {
    // A pop-up going to no web address makes no request to decide it by: it is decided now.
    const QString url = message.value(QLatin1String("url")).toString();
    const bool web =
        url.startsWith(QLatin1String("http:")) || url.startsWith(QLatin1String("https:"));
    tabs_.OpenedBy(number("opened"), number("opener"), text("url"), !web);
  } else if (has("tabUrl")) {
    tabs_.Moved(number("tabUrl"), text("url"));
  } else if (has("title")) {
    tabs_.Titled(number("title"), text("url"), text("text"));
  } else if (has("tabGone")) {
    tabs_.Removed(number("tabGone"));
  } else if (has("controlClick")) {
    tabs_.ControlClicked(number("controlClick"));
  } else if (has("decide")) {
    tabs_.DecideNow(number("decide"));
  }
}

void FirefoxBrowser::Ask(int id, const std::string& url, int tab, int frame) {
  // Exactly one answer reaches the browser, whoever gives it first.
  auto answered = std::make_shared<bool>(false);
  // Counts the question as open until send runs, which may be much later when a user is asked or
  // the rules must catch up.
  ++held_;
  // The answer may be given after this object is gone or the connection was replaced, so it holds
  // a QPointer and the pointer of the connection that asked, not this and host_.
  const LaterAnswer::Give give = [self = QPointer<FirefoxBrowser>(this), to = answerTo_, id,
                                  answered](bool refuse) {
    // Later calls end here, so a second answer changes neither the count nor what the browser was
    // told.
    if (std::exchange(*answered, true)) return;
    const auto send = [self, to, id, refuse] {
      if (!self.isNull()) --self->held_;
      if (*to == nullptr) return;
      WriteFrame(**to, QJsonDocument(QJsonObject{{QStringLiteral("answer"), id},
                                                 {QStringLiteral("refuse"), refuse}})
                           .toJson(QJsonDocument::Compact));
    };
    // A refusal needs no rules and goes at once. A permission waits until the browser has the
    // current rules, as the page's own requests would otherwise be judged by old ones.
    if (refuse || self.isNull()) {
      send();
    } else {
      self->WhenCurrent(send);
    }
  };
  LaterAnswer later(give);
  bool cancel = false;
  // A question without a tab number arrives as -1 and is screened without tab bookkeeping. Frame 0
  // is the tab's top document: tab 3 with frame 0 passes true and "0", with frame 12 false and
  // "12".
  if (tab >= 0) {
    tabs_.Document(tab, frame == 0, std::to_string(frame), url, cancel, &later);
  } else {
    documents_.BeforeNavigate2(url, cancel, &later);
  }
  // Answers now if the screening refused, or if nobody took later to answer through it; otherwise
  // whoever took it calls give. After a refusal here, an answer through later has no effect.
  if (cancel || !later.Taken()) give(cancel);
}

void FirefoxBrowser::WhenCurrent(std::function<void()> go) {
  if (RulesCurrent()) {
    go();
    return;
  }
  // Sent right away rather than at the next check, since a document is waiting for it.
  if (host_ != nullptr && !sending_) SendRules();
  waitingForCurrent_.push_back(std::move(go));
  // A timer already running is not started again, so a steady stream of documents cannot put off
  // the first one beyond kCurrentMs.
  if (!currentTimer_.isActive()) currentTimer_.start();
}

void FirefoxBrowser::RunWaitingForCurrent() {
  currentTimer_.stop();
  // The list is emptied first, so anything that joins it during the loop waits for the next run.
  for (const auto& go : std::exchange(waitingForCurrent_, {})) go();
}

// Sends all the rules, split into messages of about kRulesPiece bytes; the last one is marked and
// carries the version, which rulesTaken must repeat.
void FirefoxBrowser::SendRules() {
  sending_ = true;
  // Read before the rules: if they changed in between, the noted version would be the older one
  // and check_ would send them again.
  sendingVersion_ = requests_.RefusalRulesVersion();
  QByteArray piece = "[";
  // Refusing rules have odd numbers: the extension counts what they refuse.
  int pair = 0;
  for (const RefusalRule& rule : requests_.RefusalRules()) {
    QByteArray one;
    // Each rule has a pair of numbers to itself and uses one of them, so no number comes twice:
    // the first rule gets 1 if it refuses and 2 if not, the second 3 or 4.
    GuardExtension::AppendRule(one, rule,
                               2 * pair++ + (rule.action == RefusalRule::Action::kRefuse ? 1 : 2));
    // A size above 1 means the piece holds a rule beyond its bracket. So no empty piece is sent,
    // and a single rule longer than the limit goes in a piece of its own.
    if (piece.size() > 1 && piece.size() + one.size() > kRulesPiece) {
      Send("{\"rules\":" + piece + "],\"last\":false}");
      piece = "[";
    }
    if (piece.size() > 1) piece += ',';
    piece += one;
  }
  // Sent even when there are no rules, as {"rules":[],"last":true,"version":"7"}, so that an
  // emptied list replaces the old one and is confirmed. The version is text because a JSON number
  // read as a double loses exactness above 2^53.
  Send("{\"rules\":" + piece + "],\"last\":true,\"version\":\"" +
       QByteArray::number(static_cast<qulonglong>(sendingVersion_)) + "\"}");
}

void FirefoxBrowser::Send(const QByteArray& json) {
  // With no connection the message is dropped; addresses are not lost by it, because opening_
  // holds them until they are confirmed.
  if (host_ != nullptr) WriteFrame(*host_, json);
}

void FirefoxBrowser::Report(int location, const QString& problem) {
  ReportFailure(reporter_, location, Failure(Failure::kInternalError, problem.toStdString()));
}

}  // namespace gobbleroo
