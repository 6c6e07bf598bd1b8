#pragma once

#include <QDir>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <utility>
#include <vector>

#include "ui/skin/HelpOpener.h"
#include "ui/skin/PageOpener.h"

namespace gobbleroo::test {

// Records what would have been opened in the user's browser.
class RecordingOpener : public PageOpener {
 public:
  bool CanOpen() override { return present; }
  bool Open(const QUrl& url) override {
    opened.append(url);
    return starts;
  }
  QList<QUrl> opened;
  bool present = true;
  bool starts = true;
};

// The warnings a HelpOpener showed, as "title: text".
struct Warnings {
  HelpOpener::Warn Recorder() {
    return [this](const QString& title, const QString& text) { shown.append(title + ": " + text); };
  }
  QStringList shown;
};

// Saves a picture of widget as <name>.png when GOBBLEROO_SCREENSHOTS names a folder.
inline void Screenshot(QWidget& widget, const QString& name) {
  const QString folder = qEnvironmentVariable("GOBBLEROO_SCREENSHOTS");
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  widget.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

}  // namespace gobbleroo::test
