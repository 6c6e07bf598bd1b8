/*
 * Lays out five counter labels and one line of text at fixed positions, then rewrites all six on a
 * timer. Construction only wires the timer. Until StartTimer has been called and five seconds have
 * passed, the labels keep their starting texts unless Refresh is called directly. The counters are
 * read through a reference at each refresh, so they must outlive the panel.
 */
#include "StatsPanel.h"

#include "core/ReportError.h"

namespace gobbleroo {

namespace {

constexpr int kRefreshLocation = 117;

QString Count(const char* caption, std::int64_t value) {
  // Plain decimal whatever the locale: no digit separators.
  return QLatin1String(caption) + QString::number(value);
}

}  // namespace

// The counters and the reporter are kept as references, while the saying function is moved in and
// owned by the panel.
StatsPanel::StatsPanel(const Counters& counters, std::function<QString()> saying,
                       ErrorReporter& reporter, QWidget* parent)
    : QWidget(parent), counters_(counters), saying_(std::move(saying)), reporter_(reporter) {
  setObjectName(QStringLiteral("Picture3"));
  // A plain child widget does not paint its own background, so without this the palette colour
  // below would not show.
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, QColor(255, 255, 192));
  setPalette(colours);
  eaten_ = AddCounter("lblPopUpsEatin", 4,
                      "This is how many pop-ups I have blocked since I started working today.");
  allowed_ = AddCounter("lblPopUpsAllowed", 20,
                        "This is how many pop-ups were allowed to get by me, either because you "
                        "CTRL clicked, or they were on the allowed list.");
  accessed_ = AddCounter("lblURLSAccessed", 36,
                         "This is how many URLs have been accessed by your browser.");
  ads_ = AddCounter("lblAdsBlocked", 52,
                    "This is how many advertisements I have blocked since I started working "
                    "today.");
  fresh_ = AddCounter("lblNewUrls", 68, "This is how many new URLs you have visited today.");
  eaten_->setText(QStringLiteral("Pop-Ups Eaten: 0"));
  allowed_->setText(QStringLiteral("Pop-Ups Allowed: 0"));
  accessed_->setText(QStringLiteral("URLs Accessed: 0"));
  ads_->setText(QStringLiteral("Ads Blocked: 0"));
  fresh_->setText(QStringLiteral("New URLs: 0"));
  sayingLabel_ =
      new QLabel(QStringLiteral("I love to eat pop-ups and banner ads for dinner"), this);
  sayingLabel_->setObjectName(QStringLiteral("lblSaying"));
  sayingLabel_->setGeometry(4, 86, 203, 33);
  sayingLabel_->setWordWrap(true);
  sayingLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QFont italic = sayingLabel_->font();
  italic.setItalic(true);
  sayingLabel_->setFont(italic);
  timer_.setObjectName(QStringLiteral("tmrGobblerooStats"));
  timer_.setInterval(5000);
  connect(&timer_, &QTimer::timeout, this, &StatsPanel::Refresh);
}

// The label is a child of the panel, which deletes it. Each is 13 pixels high, and the callers
// space the tops 16 apart, from 4 to 68.
QLabel* StatsPanel::AddCounter(const char* name, int top, const QString& tooltip) {
  auto* label = new QLabel(this);
  label->setObjectName(QLatin1String(name));
  label->setGeometry(4, top, 205, 13);
  label->setToolTip(tooltip);
  return label;
}

void StatsPanel::Refresh() {
  Trap(reporter_, kRefreshLocation, [&] {
    // Fetched before any label is touched: if the call throws, all six labels keep their previous
    // texts together.
    const QString saying = saying_();
    ads_->setText(Count("Ads Blocked: ", counters_.intAdsBlocked));
    fresh_->setText(Count("New URLs: ", counters_.intNewURLs));
    allowed_->setText(Count("Pop-Ups Allowed: ", counters_.intPopUpsAllowed));
    eaten_->setText(Count("Pop-Ups Eaten: ", counters_.intPopUpsEaten));
    accessed_->setText(Count("URLs Accessed: ", counters_.intURLsAccessed));
    sayingLabel_->setText(saying);
  });
}

}  // namespace gobbleroo
