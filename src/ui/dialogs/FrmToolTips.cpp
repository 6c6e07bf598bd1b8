/*
 * Shows a randomly chosen tip and a check box that decides whether tips appear at startup. The
 * constructor builds the controls and ends with Load, which sets the button faces, ticks the box
 * from showTips_ and picks the first tip. Next picks another through ChooseTip, which turns a
 * random number into a tip number and fetches the text from Tip. A click on the check box updates
 * showTips_ and the stored setting together, while the close button just hides the window.
 */
#include "FrmToolTips.h"

#include <QKeyEvent>

#include "core/ErrorLocation.h"
#include "core/Failure.h"
#include "core/ReportError.h"
#include "ui/skin/Artwork.h"
#include "ui/skin/ScrollBarStyle.h"

namespace gobbleroo {

namespace {

// Our own addresses; the names are reserved for examples and never reach anybody.
const char kAdultSite[] = "www.naughty.example.com";
const char kWebSite[] = "https://www.gobbleroo.example.org";
const char kSupportAddress[] = "support@gobbleroo.example.org";

}  // namespace

FrmToolTips::FrmToolTips(ErrorReporter& reporter, HelpOpener& help, Settings& settings,
                         std::int16_t& showTips, RandomSource& random, QWidget* parent)
    : SkinnedWindow({QStringLiteral("frmToolTips"), QStringLiteral("Today's Tip Of The Day"), 28, 0,
                     QSize(312, 297)},
                    reporter, parent),
      help_(help),
      settings_(settings),
      showTips_(showTips),
      random_(random),
      faces_({QStringLiteral("Cancel"), QStringLiteral("Next")}) {
  txtToolTip_ = new QPlainTextEdit(this);
  txtToolTip_->setObjectName(QStringLiteral("txtToolTip"));
  ScrollBarStyle::Apply(txtToolTip_);
  txtToolTip_->setGeometry(4, 32, 303, 215);
  txtToolTip_->setReadOnly(true);
  txtToolTip_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  txtToolTip_->setFont(Artwork::TextFont(15));
  // The palette is copied, changed and set back, so the colours not named here stay as they were.
  // Base is the background behind the text.
  QPalette pale = txtToolTip_->palette();
  pale.setColor(QPalette::Base, Artwork::Pale());
  pale.setColor(QPalette::Text, Artwork::Ink());
  txtToolTip_->setPalette(pale);
  chkShowToolTips_ = new QCheckBox(QStringLiteral("Show Tips Of The Day At Startup"), this);
  chkShowToolTips_->setObjectName(QStringLiteral("chkShowToolTips"));
  // Wider than the caption needs in the old system font, so that no font cuts it.
  chkShowToolTips_->setGeometry(4, 250, 303, 17);
  cmdClose_ = AddButton(QStringLiteral("cmdClose"), QPoint(4, 270));
  cmdNext_ = AddButton(QStringLiteral("cmdNext"), QPoint(198, 270));
  // SwapFacesOf takes functions that return a face number, since other windows choose the face at
  // the time of the press. Here the numbers are fixed, so this wraps each one in a function. The
  // pressed face is passed before the released one: 2 then 1 for Cancel, 4 then 3 for Next.
  const auto face = [](int index) { return [index] { return index; }; };
  SwapFacesOf(cmdClose_, faces_, face(2), face(1), loc::kTipsCloseDown, loc::kTipsCloseUp);
  SwapFacesOf(cmdNext_, faces_, face(4), face(3), loc::kTipsNextDown, loc::kTipsNextUp);
  connect(cmdClose_, &QAbstractButton::clicked, this,
          [this] { Trap(reporter_, loc::kTipsCloseClick, [&] { hide(); }); });
  connect(cmdNext_, &QAbstractButton::clicked, this,
          [this] { Trap(reporter_, loc::kTipsNextClick, [&] { ChooseTip(); }); });
  // clicked, not toggled: only the user's own change is stored.
  connect(chkShowToolTips_, &QCheckBox::clicked, this, [this](bool ticked) {
    Trap(reporter_, loc::kTipsShowTipsClick, [&] {
      // The value in memory changes first and is then written out, always as 1 or 0, the form Load
      // compares with.
      showTips_ = ticked ? 1 : 0;
      settings_.Write(SettingKey::kShowTips, showTips_);
    });
  });
  // Load has to come last: it uses the buttons, the check box and the text field created above.
  Load();
}

// Numbers start at 1, and a number without a case gives an empty string. kTipCount must match the
// highest case: a larger count could show an empty tip, a smaller one would keep the last tips
// from ever being chosen.
QString FrmToolTips::Tip(int number) {
  switch (number) {
    case 1:
      return QStringLiteral(
          "Gobbleroo learns by you teaching it what to block and what not to block.  Be sure to "
          "visit the NEW URLS tab often and select URLS you wish to block.");
    case 2:
      return QStringLiteral(
          "If you haven't disabled learning mode, Gobbleroo will attempt to detect advertisements "
          "loading on your page based on the URL they are coming from, then ask if you want to "
          "block those ads.");
    case 3:
      return QStringLiteral(
                 "Tired of getting naughty pop-ups and such at work?  Or clicking a link not "
                 "realizing it's taking you straight to ") +
             QLatin1String(kAdultSite) +
             QStringLiteral(
                 "?  With Learning Mode and Questionable Notify turn on, Gobbleroo will warn you "
                 "before taking you to a bad site if it can detect the contents from the URL.");
    case 4:
      return QStringLiteral(
          "Have a site that you open in a new window often?  Add it to your ALLOWED list and I "
          "will never block it again.");
    case 5:
      return QStringLiteral(
          "Blocking banner ads using the ad blocking feature will make your pages load faster by "
          "requiring less bandwidth for graphics.");
    case 6:
      return QStringLiteral(
          "You can CTRL click any link to allow it to open in a new window without having to add "
          "it to your new URLs list.");
    case 7:
      return QStringLiteral("Visit us online at ") + QLatin1String(kWebSite) +
             QStringLiteral(" for the latest Gobbleroo 2004 updates.");
    case 8:
      return QStringLiteral(
          "Still getting a banner ad when you open Internet Explorer?  You should run a spyware "
          "checker, this is almost always the case.");
    case 9:
      return QStringLiteral(
          "Gobbleroo 2004 will display absolutely NO advertisements on your computer.  We will not "
          "Pop-Up any ads or display any banners, no if's, and's, or but's!");
    case 10:
      return QStringLiteral("Need help with Gobbleroo 2004?  Feel free to contact us at ") +
             QLatin1String(kSupportAddress) + QStringLiteral(" for free technical support.");
    default:
      return {};
  }
}

void FrmToolTips::Load() {
  Trap(reporter_, loc::kTipsLoad, [&] {
    cmdClose_->SetFace(faces_, 1);
    cmdNext_->SetFace(faces_, 3);
    // Only exactly 1 ticks the box. setChecked does not emit clicked, so loading the state does
    // not write the setting back.
    chkShowToolTips_->setChecked(showTips_ == 1);
    ChooseTip();
  });
}

void FrmToolTips::ChooseTip() {
  Trap(reporter_, loc::kTipsChoose, [&] {
    random_.Reseed();
    // The cast drops the fraction and the 1 moves the range from zero-based to the numbers Tip
    // expects. If Next gives 0.37 and kTipCount is 10, 3.7 becomes 3 and tip 4 is shown.
    const int number = static_cast<int>(random_.Next() * kTipCount) + 1;
    // A result of exactly 1.0 from Next would give kTipCount + 1. The throw comes before the text
    // is set, so the previous tip stays on screen.
    if (number < 1 || number > kTipCount) throw Failure(Failure::kOverflow, "no such tip");
    txtToolTip_->setPlainText(Tip(number));
  });
}

// F1 opens the help index. Each key, F1 included, then goes on to the base class, so its own key
// handling still works.
void FrmToolTips::keyPressEvent(QKeyEvent* event) {
  Trap(reporter_, loc::kTipsKeyDown, [&] {
    if (event->key() == Qt::Key_F1) help_.OpenHelpPage(QStringLiteral("index.html"));
  });
  SkinnedWindow::keyPressEvent(event);
}

}  // namespace gobbleroo
