#include "GuardExtension.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "BuiltInFile.h"
#include "core/DataRoot.h"
#include "core/Failure.h"
#include "core/PathFailure.h"

namespace gobbleroo {

namespace {

// The rules the browser starts with come in the extension's own rulesets, which the browser
// indexes as it loads them: changing rules the browser keeps across runs would have it write and
// index them all again, seconds with full lists. A change is made on top: the rulesets holding
// rules that changed are turned off, and the current versions of their rules become the browser's
// session rules, which it keeps in memory. (Single rules of a ruleset cannot be turned off: the
// browser ignores that for rules with a regular expression.) version_name tells the guard which
// rules the rulesets hold.
constexpr char kManifest[] = ":/gobbleroo/chromium/manifest.json";

// Odd rule numbers refuse; what they refused is counted until the program takes the count, the
// documents (pages and frames) of it apart.
constexpr char kWorker[] = ":/gobbleroo/chromium/guard.js";
// The page documents wait on while the user is asked about them.
constexpr const char* kHoldFiles[] = {"hold.html", "hold.js", "creature.svg"};

QByteArray BuiltIn(const char* name) {
  QByteArray text;
  QString problem;
  if (!BuiltInFile::Read(QLatin1String(name), text, problem))
    throw Failure(Failure::kInternalError, problem.toStdString());
  return text;
}

void AppendString(QByteArray& json, std::string_view text) {
  json += '"';
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (u < 0x20) {
      json += "\\u00";
      json += "0123456789abcdef"[u >> 4];
      json += "0123456789abcdef"[u & 15];
    } else {
      json += c;
    }
  }
  json += '"';
}

}  // namespace

void GuardExtension::AppendRule(QByteArray& json, const RefusalRule& rule, int number, bool pages,
                                const QString& holdPage) {
  static const char* const kActions[] = {"block", "allow", "allowAllRequests"};
  // Without a list of types a rule leaves pages alone.
  static const char kEveryType[] =
      R"("resourceTypes":["main_frame","sub_frame","stylesheet","script","image","font",)"
      R"("object","xmlhttprequest","ping","csp_report","media","websocket","webtransport",)"
      R"("webbundle","other"],)";
  const bool asks =
      rule.action == RefusalRule::Action::kHold || rule.action == RefusalRule::Action::kRefusePost;
  const int action = static_cast<int>(rule.action);
  json += "{\"id\":" + QByteArray::number(number) + ",\"priority\":";
  if (asks) {
    // Over a window's allowance: a frame is asked about by its own address, as a page is.
    json += "4,\"action\":";
    if (rule.action == RefusalRule::Action::kRefusePost) {
      json += "{\"type\":\"block\"}";
    } else if (!rule.keyword.empty()) {
      // A plain filter cannot name the address in the redirect; the worker sees it.
      json += R"({"type":"redirect","redirect":{"extensionPath":"/hold.html"}})";
    } else {
      json += R"({"type":"redirect","redirect":{"regexSubstitution":)";
      AppendString(json, (holdPage + QStringLiteral("#\\0")).toStdString());
      json += "}}";
    }
    json += R"(,"condition":{"resourceTypes":["main_frame","sub_frame"],"requestMethods":[)";
    json += rule.action == RefusalRule::Action::kHold ? "\"get\"]," : "\"post\"],";
    // The holding page's own release of the address it held.
    const QString id = holdPage.section(QLatin1Char('/'), 2, 2);
    if (rule.action == RefusalRule::Action::kHold && !id.isEmpty()) {
      json += "\"excludedInitiatorDomains\":[";
      AppendString(json, id.toStdString());
      json += "],";
    }
  } else {
    // Frames too: one the rules let go (in a window whose address is allowed, whose allowance
    // covers its frames) is still decided by the program by its own address. A let-through rule
    // leaves pages out: the allowance every allowed address has as a window covers its page.
    const char* types = R"("excludedResourceTypes":["main_frame"],)";
    if (rule.action == RefusalRule::Action::kAllowPage) {
      types = R"("resourceTypes":["main_frame"],)";
    } else if (pages && rule.action == RefusalRule::Action::kRefuse) {
      types = kEveryType;
    }
    json += QByteArray::number(action + 1) + ",\"action\":{\"type\":\"" + kActions[action] +
            "\"},\"condition\":{" + types;
  }
  if (!rule.keyword.empty()) {
    json += "\"urlFilter\":";
    AppendString(json, rule.keyword);
    json += "}}";
    return;
  }
  // The redirect takes the whole address it matched.
  const bool whole = rule.action == RefusalRule::Action::kHold;
  if (rule.pattern.empty() && !whole) {
    json += "\"urlFilter\":";
    AppendString(json, "|" + rule.urlPrefix);
  } else {
    json += "\"regexFilter\":";
    AppendString(
        json, (rule.pattern.empty() ? "^" + rule.urlPrefix : rule.pattern) + (whole ? ".*" : ""));
  }
  json += ",\"requestDomains\":[";
  std::size_t start = 0;
  for (std::size_t end = rule.hosts.find('\n'); end != std::string::npos;
       start = end + 1, end = rule.hosts.find('\n', start)) {
    if (start > 0) json += ',';
    AppendString(json, std::string_view(rule.hosts).substr(start, end - start));
  }
  json += "]}}";
}

namespace {

// Writes text to path through a temporary file beside it, made 0600 whatever the umask, written,
// flushed and renamed over path: a failure (a full disk) leaves the old file whole and is thrown,
// named for what it is.
void WriteFile(const QString& path, const QByteArray& text) {
  const QByteArray target = QFile::encodeName(path);
  const std::string file = target.toStdString();
  const char* const what = "writing the browser's refusal rules";
  QByteArray temp = target + ".tmp-XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) throw PathFailure::FromErrno(errno, what, file);
  const auto fail = [&](int err) {
    ::close(fd);
    ::unlink(temp.constData());
    throw PathFailure::FromErrno(err, what, file);
  };
  if (::fchmod(fd, 0600) != 0) fail(errno);
  for (qsizetype done = 0; done < text.size();) {
    const ssize_t n =
        ::write(fd, text.constData() + done, static_cast<std::size_t>(text.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail(errno);
    done += n;
  }
  if (::fsync(fd) != 0) fail(errno);
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(temp.constData());
    throw PathFailure::FromErrno(err, what, file);
  }
  if (::rename(temp.constData(), target.constData()) != 0) {
    const int err = errno;
    ::unlink(temp.constData());
    throw PathFailure::FromErrno(err, what, file);
  }
}

}  // namespace

QString GuardExtension::FolderIn(const QString& profileDir) {
  return profileDir + QStringLiteral("/refusal-guard");
}

void GuardExtension::Write(const QString& folder, const std::vector<QByteArray>& rulesets,
                           const QString& tag) {
  // The user's alone, as everything under the data root.
  const std::string path = QFile::encodeName(folder).toStdString();
  DataRoot::MakeFolders(path);
  DataRoot::KeepToUser(path);
  QString resources;
  for (std::size_t i = 0; i < rulesets.size(); ++i) {
    const QString name = QStringLiteral("r%1").arg(i);
    WriteFile(folder + QLatin1Char('/') + name + QStringLiteral(".json"), rulesets[i]);
    if (i > 0) resources += QLatin1Char(',');
    resources += QStringLiteral(R"({"id": "%1", "enabled": true, "path": "%1.json"})").arg(name);
  }
  for (const char* name : kHoldFiles) {
    WriteFile(folder + QLatin1Char('/') + QLatin1String(name),
              BuiltIn((QByteArray(":/gobbleroo/chromium/") + name).constData()));
  }
  // The manifest last: it names the rules, so an older one never vouches for newer rules.
  WriteFile(folder + QStringLiteral("/guard.js"), BuiltIn(kWorker));
  WriteFile(folder + QStringLiteral("/manifest.json"),
            QString::fromUtf8(BuiltIn(kManifest)).arg(tag, resources).toUtf8());
}

QString GuardExtension::HoldPage(const QString& folder) {
  return QStringLiteral("chrome-extension://") + Id(folder) + QStringLiteral("/hold.html");
}

QString GuardExtension::Id(const QString& folder) {
  // The browser names an extension it loads from a folder by the folder's real full path.
  const QFileInfo info(folder);
  const QString path = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
  const QByteArray hash =
      QCryptographicHash::hash(QFile::encodeName(path), QCryptographicHash::Sha256).toHex();
  QString id;
  for (int i = 0; i < 32; ++i) {
    const char c = hash[i];
    id += QLatin1Char(static_cast<char>('a' + (c <= '9' ? c - '0' : c - 'a' + 10)));
  }
  return id;
}

}  // namespace gobbleroo
