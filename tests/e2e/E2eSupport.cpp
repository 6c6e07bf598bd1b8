/*
 * Runs one program inside the test process against a loopback server. Tests first fill lists and
 * options, then Start joins the program to the fixture's scripted keyboard, dialogs and observer,
 * and opens its windows. Pages are looked up at each request, so they can be added or replaced
 * after Start too.
 */
#include "E2eSupport.h"

#include <QDir>

namespace gobbleroo::test {

std::vector<std::string> RecordingObserver::Matching(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const std::string& e : events) {
    if (e.rfind(prefix, 0) == 0) out.push_back(e);
  }
  return out;
}

ProgramFixture::ProgramFixture()
    : server([this](const QString& host, const QString& path) {
        // A page for this host beats one for every host: with "/" and "own.localhost/" both
        // stored, own.localhost gets the second. Only a path found in neither form reaches
        // dynamicPages, and 404 comes last.
        auto it = pages.find(host + path);
        if (it == pages.end()) it = pages.find(path);
        if (it == pages.end() && dynamicPages) return dynamicPages(host, path);
        if (it == pages.end()) return LoopbackServer::Response{404, "<title>missing</title>", {}};
        return it->second;
      }) {
  QDir().mkpath(QString::fromStdString(root / "lists"));
}

ProgramFixture::~ProgramFixture() {
  // The windows show the program's state: they go first.
  windows.reset();
  program.reset();
}

void ProgramFixture::Page(const QString& path, const QByteArray& body, const QString& host) {
  pages[host + path] = {200, body, {}};
}

void ProgramFixture::Redirect(const QString& path, const QString& to) {
  pages[path] = {302, {}, to.toUtf8()};
}

void ProgramFixture::WriteList(const char* file, const std::vector<QString>& entries) {
  std::string text;
  // Each entry ends in CRLF, the last one too; no entries give an empty file.
  for (const QString& e : entries) text += e.toStdString() + "\r\n";
  WriteFile(root / (std::string("lists/") + file), text);
}

std::string ProgramFixture::ReadList(const char* file) const {
  const std::string path = root / (std::string("lists/") + file);
  // A missing list reads like an empty one.
  return FileExists(path) ? ReadFile(path) : std::string();
}

void ProgramFixture::Start(const QString& devToolsUrl) {
  Program::Environment environment;
  environment.dataRoot = root.Path();
  environment.browserFlags = TestBrowserFlags();
  environment.devToolsUrl = devToolsUrl;
  // The choice is made once here, so askWith must be set before Start.
  MessageDialog& asking = askWith != nullptr ? *askWith : dialog;
  program = std::make_unique<Program>(environment, reporter, settings, keyboard, asking, &observer);
  windows = std::make_unique<FixtureWindows>(*program, settings, asking, reporter, root.Path());
  program->StartUp(*windows);
}

bool ProgramFixture::WaitForRequest(const QString& url, int timeoutMs) {
  return WaitUntil([&] { return server.WasAsked(url); }, timeoutMs);
}

}  // namespace gobbleroo::test
