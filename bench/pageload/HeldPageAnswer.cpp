#include "HeldPageAnswer.h"

#include <QFile>
#include <csignal>
#include <cstdio>

#include "core/lists/ListCategory.h"
#include "support/E2eSupport.h"

namespace gobbleroo::bench {

namespace {

// How long the user looks at the question and the holding page before clicking.
constexpr int kReadingMs = 300;
constexpr int kServedMs = 20000;

const char* const kListFiles[] = {"allowedurls.lst", "blockedurls.lst", "notifyurls.lst"};

QString HeldHost(int i) {
  return QStringLiteral("held%1.localhost").arg(i);
}

double Ms(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

std::vector<double> HeldPageAnswer::Run(int pages) {
  // The browser's pipe may close under a write while it ends.
  const auto oldPipe = std::signal(SIGPIPE, SIG_IGN);
  std::vector<double> times;
  {
    test::ProgramFixture f;
    fixture_ = &f;
    for (const char* name : kListFiles) {
      const QString from = QString::fromStdString(lists_ + "/" + name);
      if (QFile::exists(from) &&
          !QFile::copy(from, QString::fromStdString(f.root / (std::string("lists/") + name)))) {
        std::fprintf(stderr, "held pages: %s could not be copied\n", name);
      }
    }
    {
      // Each page's host is a notify entry of its own, so that none is let through before its
      // question; in place of the last entries of a full list, which would leave them unread.
      QFile notify(QString::fromStdString(f.root / "lists/notifyurls.lst"));
      notify.open(QIODevice::ReadOnly);
      QList<QByteArray> lines = notify.readAll().split('\n');
      notify.close();
      if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
      const auto room =
          static_cast<qsizetype>(ListCategories::Capacity(ListCategory::kNotify)) - pages;
      if (lines.size() > room) lines.resize(room);
      for (int i = 0; i < pages; ++i) lines.append(f.Url(HeldHost(i)).toUtf8() + "\r");
      if (!notify.open(QIODevice::WriteOnly) || notify.write(lines.join('\n') + "\n") < 0) {
        std::fprintf(stderr, "held pages: the notify list could not be written\n");
      }
    }
    f.dynamicPages = [this](const QString& host, const QString& path) {
      // The server writes this answer as soon as it is returned.
      if (path == QLatin1String("/page") && host.startsWith(QLatin1String("held")) &&
          served_ == Clock::time_point{}) {
        served_ = Clock::now();
      }
      return test::LoopbackServer::Response{200, "<title>page</title>", {}};
    };
    for (int i = 0; i < pages; ++i) {
      f.Page(QStringLiteral("/start%1").arg(i),
             "<title>start</title><script>setTimeout(() => location.href = '" +
                 f.Url(HeldHost(i), QStringLiteral("/page")).toUtf8() + "', 100);</script>");
    }
    f.askWith = this;
    f.Start();
    for (int i = 0; i < pages; ++i) {
      held_ = f.Url(HeldHost(i), QStringLiteral("/page")).toStdString();
      heldHost_ = f.Key(HeldHost(i));
      answered_ = served_ = Clock::time_point{};
      asked_ = 0;
      wrongQuestion_ = false;
      holdingShown_ = false;
      f.Open(f.Url(QStringLiteral("site.localhost"), QStringLiteral("/start%1").arg(i)));
      const bool served =
          test::WaitUntil([&] { return served_ != Clock::time_point{}; }, kServedMs);
      if (!served || asked_ != 1 || wrongQuestion_ || !holdingShown_ ||
          answered_ == Clock::time_point{} || served_ < answered_) {
        std::fprintf(stderr,
                     "held page %s: %s (questions %d%s%s; host asked %.0f ms after the answer)\n",
                     held_.c_str(), served ? "served" : "never served", asked_,
                     wrongQuestion_ ? ", one about something else" : "",
                     holdingShown_ ? "" : ", no holding page",
                     answered_ == Clock::time_point{} ? 0.0 : Ms(served_ - answered_));
        continue;
      }
      times.push_back(Ms(served_ - answered_));
    }
    for (const auto& report : f.reporter.reports) {
      std::fprintf(stderr, "held pages: reported at %d: %s\n", report.location,
                   report.description.c_str());
    }
    fixture_ = nullptr;
  }
  std::signal(SIGPIPE, oldPipe);
  return times;
}

int HeldPageAnswer::Ask(Display, const std::string& message, const std::string&) {
  ++asked_;
  if (fixture_ == nullptr || message.find(heldHost_) == std::string::npos) {
    wrongQuestion_ = true;
    return 1;
  }
  // The holding page shows first; then a moment to read, as the question sits on top of it.
  holdingShown_ = test::WaitUntil([&] { return Holding(held_); }, kServedMs);
  test::Settle(kReadingMs);
  answered_ = Clock::now();
  return 2;  // OK: this time
}

bool HeldPageAnswer::Holding(const std::string& address) const {
  for (const auto& window : fixture_->program->Browser().Windows()) {
    if (window->LocationURL().find("/hold.html#" + address) != std::string::npos) return true;
  }
  return false;
}

}  // namespace gobbleroo::bench
