#pragma once

#include <QDir>
#include <QScrollBar>
#include <QString>
#include <QStringList>
#include <QStyleOptionSlider>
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

// How much lighter the empty part of bar's track is drawn than the middle of its handle (0 to
// 255; negative when the handle is the lighter one). The bar must have somewhere to scroll.
inline int TrackOverHandle(QScrollBar& bar) {
  QStyleOptionSlider option;
  option.initFrom(&bar);
  option.subControls = QStyle::SC_All;
  option.orientation = bar.orientation();
  option.minimum = bar.minimum();
  option.maximum = bar.maximum();
  option.sliderPosition = bar.sliderPosition();
  option.sliderValue = bar.value();
  option.pageStep = bar.pageStep();
  option.singleStep = bar.singleStep();
  const QRect handle =
      bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
  const QRect track =
      bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddPage, &bar);
  const QImage picture = bar.grab().toImage();
  const auto light = [&](QPoint at) {
    return QColor(picture.pixel(at * picture.devicePixelRatio())).lightness();
  };
  return light(track.center()) - light(handle.center());
}

}  // namespace gobbleroo::test
