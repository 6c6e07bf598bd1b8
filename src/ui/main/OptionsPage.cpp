#include "OptionsPage.h"

#include <QKeyEvent>
#include <QLabel>
#include <QWheelEvent>
#include <string>

#include "core/Failure.h"
#include "core/ReportError.h"

namespace gobbleroo {

namespace {

// Position carries the meaning: item i stands for the mode's lowest value plus i, so reordering
// the texts changes what is stored. ModeChosen compares them in lower case, so they must differ by
// more than case.
const QStringList kPopUpItems{QStringLiteral("Block All Except Allowed URLs"),
                              QStringLiteral("Block Only Block List URLs"),
                              QStringLiteral("Don't Block Any Pop-Ups")};
const QStringList kAdItems{QStringLiteral("Block All Except Allowed URLs"),
                           QStringLiteral("Don't Block Any Ads")};

// Change (Click) codes; the F1 code of each control is the next number.
constexpr int kMessengerChange = 16;
constexpr int kPopUpModeChange = 32;
constexpr int kAdModeChange = 30;

// The key is a pointer to the shared SettingKey object, not a copy, because BoxChanged recognises
// the messenger option by its address.
struct BoxLayout {
  const char* name;
  int top;
  int width;
  const char* caption;
  const char* tooltip;
  const SettingKey* key;
  int changeLocation;
};

// In the order the load sets them.
const BoxLayout kBoxes[] = {
    {"chkOptionRunAtStartup", 84, 211, "Run At Windows Start-Up",
     "Automatically run Gobbleroo when I log into Windows.", &SettingKey::kRunAtWindowsStartup, 28},
    {"chkOptionMinimizeOnStartup", 106, 211, "Minimize To Tray On Start-Up",
     "Automatically minimize Gobbleroo to the tray when loaded.",
     &SettingKey::kMinimizeToTrayOnStartup, 26},
    {"chkOptionMinimizeOnExit", 128, 211, "Minimize To Tray On Exit",
     "When clicking exit, minimize application to the tray, do not close.",
     &SettingKey::kMinimizeToTrayOnExit, 24},
    {"chkOptionAutomaticallyCheckForUpdates", 150, 211, "Automatically Check For Updates",
     "Automatically download the most recent list of blocked URLs compiled by hundreds of other "
     "Gobbleroo users.",
     &SettingKey::kAutoUpdate, 18},
    {"chkOptionDisableQuestionableNotify", 172, 317,
     "Disable Questionable Material Notification Messages",
     "If checked this will turn off messages alerting you to possible questionable material.",
     &SettingKey::kDisableQuestionable, 22},
    {"chkOptionDisableLearnMode", 194, 315, "Disable URL Learning Mode (Notice Message Boxes)",
     "If checked, Gobbleroo will not attempt to identify new ad sources and ask you for "
     "permission to block them.",
     &SettingKey::kDisableLearn, 20},
    {"chkDisableMessengerBlocking", 216, 315, "Disable Windows Messenger Blocking",
     "If not checked, Gobbleroo will block windows messenger messages.  These are the gray "
     "message boxes that pop-up any time you are online, even if your browser is closed.",
     &SettingKey::kDisableMSGBlocking, kMessengerChange},
};

// A check box's stored value.
constexpr std::int16_t kUnchecked = 0;
constexpr std::int16_t kChecked = 1;
constexpr std::int16_t kGrey = 2;

// Stored values and Qt's numbers differ: 1 is checked here but partly checked in Qt, and 2 is grey
// here but checked in Qt. A plain cast would swap them. Numbers other than 0 and 1 come out grey,
// so Load checks the range first.
Qt::CheckState StateOf(int value) {
  return value == kUnchecked ? Qt::Unchecked
         : value == kChecked ? Qt::Checked
                             : Qt::PartiallyChecked;
}

std::int16_t ValueOf(Qt::CheckState state) {
  return state == Qt::Unchecked ? kUnchecked : state == Qt::Checked ? kChecked : kGrey;
}

// A mode selector lists its option's values in order, from the lowest: the item that shows value
// (-1, none, for a number outside them), and the value of item.
int ItemOf(const SettingKey& mode, std::int16_t value) {
  return value >= mode.lowest && value <= mode.highest ? value - mode.lowest : -1;
}
// Undoes ItemOf: if the lowest value were 1, value 3 would be item 2, and item 2 would give 3
// again. The item is not range-checked, so it must be an index into the mode's list.
std::int16_t ModeAt(const SettingKey& mode, int item) {
  return static_cast<std::int16_t>(mode.lowest + item);
}

}  // namespace

OptionsPage::OptionsPage(OptionValues& options, Settings& settings, HelpOpener& help, Launch launch,
                         ErrorReporter& reporter, QWidget* parent)
    : QFrame(parent),
      options_(options),
      settings_(settings),
      help_(help),
      launch_(std::move(launch)),
      reporter_(reporter) {
  setObjectName(QStringLiteral("fraOptions"));
  auto* label1 = new QLabel(QStringLiteral("Pop-Up Blocking Mode:"), this);
  label1->setObjectName(QStringLiteral("Label1"));
  label1->setGeometry(4, 4, 135, 13);
  popUpMode_ = new QComboBox(this);
  popUpMode_->setObjectName(QStringLiteral("cmbOptionsPopUpMode"));
  popUpMode_->setGeometry(4, 18, 209, 21);
  popUpMode_->setToolTip(QStringLiteral(
      "I can block pop-ups in three different ways, first I can block all pop-ups unless you hold "
      "down CTRL when you click, or I can block only URL's that are in my blocked list, or I can "
      "not block any at all."));
  auto* label8 = new QLabel(QStringLiteral("Ad Blocking Mode:"), this);
  label8->setObjectName(QStringLiteral("Label8"));
  label8->setGeometry(4, 44, 108, 13);
  adMode_ = new QComboBox(this);
  adMode_->setObjectName(QStringLiteral("cmbOptionsAdBlockingMode"));
  adMode_->setGeometry(4, 58, 209, 21);
  adMode_->setToolTip(QStringLiteral(
      "I can block ads in two different ways, first I can block all ads on my blocked list, or I "
      "can not block any at all."));
  connect(popUpMode_, &QComboBox::activated, this, [this] {
    ModeChosen(popUpMode_, SettingKey::kPopUpMode, kPopUpItems, kPopUpModeChange);
  });
  connect(adMode_, &QComboBox::activated, this,
          [this] { ModeChosen(adMode_, SettingKey::kAdMode, kAdItems, kAdModeChange); });
  // The platform gives a selector the focus on a wheel turn over it, and the next stray key would
  // then switch a mode: only a click or Tab gives it the focus.
  for (QComboBox* selector : {popUpMode_, adMode_}) {
    selector->setFocusPolicy(Qt::StrongFocus);
    selector->installEventFilter(this);
  }
  for (const BoxLayout& layout : kBoxes) {
    auto* box = new QCheckBox(QLatin1String(layout.caption), this);
    box->setObjectName(QLatin1String(layout.name));
    box->setGeometry(4, layout.top, layout.width, 17);
    box->setToolTip(QLatin1String(layout.tooltip));
    box->installEventFilter(this);
    boxes_.push_back({box, layout.key, layout.changeLocation});
    const Box entry = boxes_.back();
    connect(box, &QCheckBox::stateChanged, this, [this, entry] { BoxChanged(entry); });
    connect(box, &QCheckBox::clicked, box, [box] { box->setTristate(false); });
  }
  problem_ = new QLabel(this);
  problem_->setObjectName(QStringLiteral("lblOptionsProblem"));
  problem_->setGeometry(4, 235, 315, 27);
  problem_->setWordWrap(true);
  problem_->setTextFormat(Qt::PlainText);
  problem_->setStyleSheet(QStringLiteral("color: #c62828;"));
  problem_->hide();
}

// An empty description clears and hides the label, so the same call reports a problem and takes it
// away.
void OptionsPage::ShowProblem(const QString& description) {
  problem_->setText(
      description.isEmpty()
          ? QString()
          : QStringLiteral("I could not read my options (%1): the ones shown may not be what is "
                           "in use. Set them again.")
                .arg(description));
  problem_->setVisible(!description.isEmpty());
}

// Runs "net start Messenger" or "net stop Messenger". The option is worded the other way round
// from blocking: DisableMSGBlocking checked means messages are allowed and the service is started.
void OptionsPage::Messenger(bool allowMessages) {
  launch_(QStringLiteral("net"), {allowMessages ? QStringLiteral("start") : QStringLiteral("stop"),
                                  QStringLiteral("Messenger")});
}

void OptionsPage::BoxChanged(const Box& entry) {
  Trap(reporter_, entry.changeLocation, [&] {
    std::int16_t value = ValueOf(entry.box->checkState());
    // The service is either on or off, so grey is stored as 0 for this option. The command goes
    // first: if launch_ throws, neither options_ nor the settings take the new value.
    if (entry.key == &SettingKey::kDisableMSGBlocking) {
      value = value == kChecked ? kChecked : kUnchecked;
      Messenger(value == kChecked);
    }
    // The key's value is a pointer to member that picks this setting's field. The field changes
    // before the write, so the choice is in use even if writing throws.
    options_.*entry.key->value = value;
    settings_.Write(*entry.key, value);
  });
}

void OptionsPage::ModeChosen(QComboBox* selector, const SettingKey& key, const QStringList& items,
                             int location) {
  Trap(reporter_, location, [&] {
    std::int16_t& value = options_.*key.value;
    // The match is by text, not by index. The third pop-up item has i = 2 and gives the lowest
    // value plus 2; a text that matches nothing leaves the value alone, and the old one is written
    // again.
    const QString chosen = selector->currentText().toLower();
    for (int i = 0; i < items.size(); ++i) {
      if (chosen == items[i].toLower()) value = ModeAt(key, i);
    }
    settings_.Write(key, value);
  });
}

void OptionsPage::Load() {
  // Each option is read on its own: a bad one takes its default, so one bad line cannot switch
  // blocking off. The bad ones are reported together once the page shows what is in use.
  int number = 0;
  // Problems are held back in number and bad, with 0 meaning none, so the controls still get
  // filled.
  std::string bad;
  try {
    settings_.ReadOptions(options_);
  } catch (const Failure& failure) {
    number = failure.Number();
    bad = failure.Description();
  }
  // Emptied first, so a second Load does not list the items twice.
  popUpMode_->clear();
  adMode_->clear();
  popUpMode_->addItems(kPopUpItems);
  popUpMode_->setCurrentIndex(ItemOf(SettingKey::kPopUpMode, options_.PopUpMode));
  adMode_->addItems(kAdItems);
  adMode_->setCurrentIndex(ItemOf(SettingKey::kAdMode, options_.AdMode));
  for (const Box& entry : boxes_) {
    std::int16_t& value = options_.*entry.key->value;
    // A stored 7, for example, is outside 0 to 2, so the default replaces it, in options_ too
    // because value is a reference. The first problem sets number; later ones only add their name
    // and value after "; ", also behind a text from ReadOptions.
    if (value < kUnchecked || value > kGrey) {
      if (number == 0) number = Failure::kInvalidPropertyValue;
      bad += std::string(bad.empty() ? "Invalid property value, its default taken: " : "; ") +
             entry.key->name + " \"" + std::to_string(value) + "\"";
      value = entry.key->defaultValue;
    }
    entry.box->setCheckState(StateOf(value));
    // A grey value is shown grey until the user clicks the box; clicks never make it grey.
    entry.box->setTristate(value == kGrey);
  }
  // Setting a box to the state it already has emits nothing, so the service is matched to the
  // option here whether or not BoxChanged ran.
  Messenger(options_.DisableMSGBlocking == kChecked);
  // Thrown last, when the page already shows the corrected values.
  if (number != 0) throw Failure(number, bad);
}

bool OptionsPage::eventFilter(QObject* watched, QEvent* event) {
  // The wheel turns a selector only when the user has given it the focus; otherwise scrolling
  // past it would switch a blocking mode.
  if (event->type() == QEvent::Wheel && (watched == popUpMode_ || watched == adMode_) &&
      !static_cast<QWidget*>(watched)->hasFocus()) {
    // Returning true keeps the event from the selector, while ignoring it lets Qt offer it to the
    // parent widget.
    event->ignore();
    return true;
  }
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
    // An F1 code is the change code plus one: 33 for the pop-up selector, 31 for the ad selector,
    // 29 for the box with change code 28. The filter is installed only on the selectors and boxes,
    // so the starting value fits the one control not tested below.
    int location = kPopUpModeChange + 1;
    if (watched == adMode_) location = kAdModeChange + 1;
    for (const Box& entry : boxes_) {
      if (watched == entry.box) location = entry.changeLocation + 1;
    }
    Trap(reporter_, location, [&] { help_.OpenHelpPage(QStringLiteral("page5.html")); });
    return true;
  }
  return QFrame::eventFilter(watched, event);
}

}  // namespace gobbleroo
