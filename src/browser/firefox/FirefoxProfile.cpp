#include "FirefoxProfile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace gobbleroo {

namespace {

// xpinstall.signatures.required and extensions.autoDisableScopes: without either, this ESR does
// not run our extension at all. extensions.dnr.feedback lets the extension ask which rule refused a
// request (this ESR has no event for it), to count it. Nothing is restored or shown at the start: a
// page restored before the extension runs would load unscreened, so the program opens every page
// itself.
constexpr char kPreferences[] =
    R"(// Written by Gobbleroo before each start of its protected Firefox.
user_pref("xpinstall.signatures.required", false);
user_pref("extensions.autoDisableScopes", 0);
user_pref("extensions.dnr.feedback", true);
user_pref("browser.startup.page", 0);
user_pref("browser.startup.homepage", "about:blank");
user_pref("browser.newtabpage.enabled", false);
user_pref("browser.sessionstore.resume_from_crash", false);
user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("browser.aboutwelcome.enabled", false);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("startup.homepage_welcome_url", "");
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);
user_pref("app.update.auto", false);
user_pref("network.prefetch-next", false);
user_pref("network.predictor.enabled", false);
)";

constexpr char kManifest[] = R"({
  "manifest_version": 2,
  "name": "Gobbleroo guard",
  "version": "1",
  "browser_specific_settings": {"gecko": {"id": "guard@gobbleroo.invalid"}},
  "permissions": ["webRequest", "webRequestBlocking", "declarativeNetRequest",
                  "declarativeNetRequestFeedback", "nativeMessaging", "<all_urls>"],
  "background": {"scripts": ["guard.js"]}
}
)";

// The lists' rules come from the program as session rules; documents (pages and frames) are asked
// of it, each held until its answer. Until the rules are in, documents wait and other requests are
// refused; without the program every document is refused. A request that ended aborted is counted
// when a refusing rule (odd number) matches it.
constexpr char kGuard[] = R"(// Written by Gobbleroo: its guard in the protected Firefox.
const rules = browser.declarativeNetRequest;
let port = null;
let inPlace = false;
let waitingForRules = [];
let incoming = [];
const asked = new Map();
let nextAsk = 1;

function rulesInPlace() {
  return inPlace ? Promise.resolve(true) : new Promise((go) => waitingForRules.push(go));
}

// The rules replace the session's whole set. Right after a change the browser may still read the
// set as it was before (the program saw "Duplicate rule ID"), so the rules this script put there
// are removed by their numbers too, and a refused write is tried again on a fresh read.
let ours = [];
async function replaceRules(add) {
  for (let attempt = 1; ; ++attempt) {
    const old = await rules.getSessionRules();
    const remove = [...new Set(ours.concat(old.map((r) => r.id)))];
    try {
      await rules.updateSessionRules({removeRuleIds: remove, addRules: add});
      ours = add.map((r) => r.id);
      return;
    } catch (e) {
      if (attempt === 3) throw e;
    }
  }
}

let replacing = Promise.resolve();
function takeRules(message) {
  incoming = incoming.concat(message.rules);
  if (!message.last) return;
  const add = incoming;
  incoming = [];
  const to = port;
  replacing = replacing.then(() => replaceRules(add)).then(() => {
    inPlace = true;
    waitingForRules.splice(0).forEach((go) => go(true));
    if (to === port && port !== null) port.postMessage({rulesTaken: message.version});
  }, (e) => {
    if (to === port && port !== null) port.postMessage({rulesRefused: message.version, problem: String(e)});
  });
}

function connect() {
  port = browser.runtime.connectNative('gobbleroo_guard');
  port.onMessage.addListener((message) => {
    if (message.rules !== undefined) {
      takeRules(message);
    } else if (message.answer !== undefined) {
      const give = asked.get(message.answer);
      asked.delete(message.answer);
      if (give) give(message.refuse === true);
    } else if (message.open !== undefined) {
      browser.tabs.create(message.open === '' ? {} : {url: message.open});
    }
  });
  port.onDisconnect.addListener(() => {
    port = null;
    inPlace = false;
    asked.forEach((give) => give(true));
    asked.clear();
    waitingForRules.splice(0).forEach((go) => go(false));
    setTimeout(connect, 1000);
  });
  port.postMessage({hello: 1});
}
connect();

browser.webRequest.onBeforeRequest.addListener((request) => {
  const document = request.type === 'main_frame' || request.type === 'sub_frame';
  if (!document) return inPlace ? {} : {cancel: true};
  return rulesInPlace().then((connected) => {
    if (!connected || port === null) return {cancel: true};
    return new Promise((answer) => {
      const id = nextAsk++;
      asked.set(id, (refuse) => answer(refuse ? {cancel: true} : {}));
      port.postMessage({ask: id, url: request.url});
    });
  });
}, {urls: ['<all_urls>']}, ['blocking']);

browser.webRequest.onErrorOccurred.addListener((request) => {
  if (port === null || request.error !== 'NS_ERROR_ABORT' || request.type === 'main_frame' ||
      request.type === 'sub_frame') {
    return;
  }
  rules.testMatchOutcome({url: request.url, type: request.type, tabId: request.tabId,
                          initiator: request.originUrl})
      .then((outcome) => {
        if (port !== null && outcome.matchedRules.some((r) => r.ruleId % 2 === 1)) {
          port.postMessage({refused: 1});
        }
      }, () => {});
}, {urls: ['<all_urls>']});
)";

bool WriteIfChanged(const QString& path, const QByteArray& text, QString& problem) {
  QFile current(path);
  if (current.open(QIODevice::ReadOnly) && current.readAll() == text) return true;
  current.close();
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(text) < 0 ||
      !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) || !file.commit()) {
    problem = path + QStringLiteral(": ") + file.errorString();
    return false;
  }
  return true;
}

bool MakeFolder(const QString& folder, QString& problem) {
  if (!QDir().mkpath(folder)) {
    problem = folder + QStringLiteral(": cannot be made");
    return false;
  }
  return true;
}

}  // namespace

QString FirefoxProfile::NativeHostsFolder() {
  return QDir::homePath() + QStringLiteral("/.mozilla/native-messaging-hosts");
}

QString FirefoxProfile::ExtensionFolder(const QString& profileDir) {
  return profileDir + QStringLiteral("/gobbleroo-guard");
}

bool FirefoxProfile::Write(const QString& profileDir, const QString& hostProgram,
                           const QString& nativeHostsFolder, QString& problem) {
  const QString extension = ExtensionFolder(profileDir);
  const QString proxies = profileDir + QStringLiteral("/extensions");
  if (!MakeFolder(profileDir, problem) || !MakeFolder(extension, problem) ||
      !MakeFolder(proxies, problem) || !MakeFolder(nativeHostsFolder, problem)) {
    return false;
  }
  for (const QString& folder : {profileDir, extension, proxies}) {
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  QJsonObject host;
  host[QStringLiteral("name")] = QLatin1String(kHostName);
  host[QStringLiteral("description")] = QStringLiteral("Gobbleroo's guard");
  host[QStringLiteral("path")] = hostProgram;
  host[QStringLiteral("type")] = QStringLiteral("stdio");
  host[QStringLiteral("allowed_extensions")] = QJsonArray{QLatin1String(kExtensionId)};
  // The manifest last: once it is there, the extension may start.
  return WriteIfChanged(profileDir + QStringLiteral("/user.js"), kPreferences, problem) &&
         WriteIfChanged(extension + QStringLiteral("/guard.js"), kGuard, problem) &&
         WriteIfChanged(extension + QStringLiteral("/manifest.json"), kManifest, problem) &&
         WriteIfChanged(proxies + QLatin1Char('/') + QLatin1String(kExtensionId),
                        extension.toUtf8() + '\n', problem) &&
         WriteIfChanged(nativeHostsFolder + QLatin1Char('/') + QLatin1String(kHostName) +
                            QStringLiteral(".json"),
                        QJsonDocument(host).toJson(), problem);
}

}  // namespace gobbleroo
