/*
 * Builds the main window and joins its parts to the services handed in: a toolbar, a statistics
 * column, a strip of five tabs with one page each, and a tray icon. Mouse, arrow keys and
 * shortcuts all change tabs through lblTabs_Click, which keeps selectedTab_, the painted strip and
 * the visible page in step. Actions run inside Trap with a number for the place, so a failure is
 * reported there and does not escape into Qt's event loop. Construction leaves the pages hidden;
 * Load shows the window, fills the options and sets loaded_, after which pages may appear.
 */
#include "FrmMain.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QShortcut>
#include <algorithm>

#include "ListPage.h"
#include "core/ErrorLocation.h"
#include "core/ReportError.h"
#include "ui/skin/Artwork.h"

namespace gobbleroo {

namespace {

// Location numbers handed to Trap with each action. A toolbar picture and its caption have
// separate numbers even where they do the same thing.
constexpr int kTabClick = 110;
constexpr int kF1 = 100;
constexpr int kResize = 103;
constexpr int kHeaderDrag = 116;
constexpr int kHelpClick = 65;
constexpr int kTutorialClick = 99;
constexpr int kTutorialCaptionClick = 111;
constexpr int kExitClick = 64;
constexpr int kExitCaptionClick = 107;
constexpr int kHideClick = 67;
constexpr int kHideCaptionClick = 109;
constexpr int kRestore = 102;
constexpr int kUnload = 105;

const char kTrayTip[] = "Gobbleroo 2004 - Enabled - Double Click To Load";
const char kHelpTip[] =
    "Click here for help, or press F1 from any screen to go directly to help for that screen.";
const char kExitQuestion[] =
    "Bye Bye?  You have clicked the exit button and have told me that by default you don't just "
    "want me to hide myself and continue running in the tray (little icon next to the clock).  At "
    "this time do you want me to continue running and hide on the tray, or do you want me to "
    "close and stop working for you?";

}  // namespace

// Left, top, width and caption of each tab, in tab order. The same table serves the painting and
// the clickable labels, so a change here moves both together. Neighbours may share a pixel:
// Options ends at 4 + 61 = 65 while Allowed List starts at 64.
const std::vector<Artwork::TabZone>& FrmMain::TabZones() {
  static const std::vector<Artwork::TabZone> tabs{{4, 6, 61, QStringLiteral("Options")},
                                                  {64, 4, 79, QStringLiteral("Allowed List")},
                                                  {142, 4, 81, QStringLiteral("Blocked List")},
                                                  {222, 4, 69, QStringLiteral("Notify List")},
                                                  {292, 4, 41, QStringLiteral("New")}};
  return tabs;
}

namespace {

// Indexed by tab number, like kPageNames below: the order must match TabZones.
const char* const kTabTips[FrmMain::kTabCount] = {
    "Basic application options", "Click here to see a list of URLs you always allow to display.",
    "Click here to see a list of URLs you have blocked.",
    "Click here to see a list of the URL's I will notify you about before visiting.",
    "Click here to help me learn what to do with all the URL's you have visited today."};

const char* const kPageNames[FrmMain::kTabCount] = {"fraOptions", "fraAllowedList", "fraBlocked",
                                                    "fraNotify", "fraNew"};

// The line is 700 wide, more than the window's 559, so the window's edge cuts it off. index only
// makes the object name distinct.
QFrame* Line(QWidget* parent, int y, int index) {
  auto* line = new QFrame(parent);
  line->setObjectName(QStringLiteral("lnToolbarSep%1").arg(index));
  line->setGeometry(0, y, 700, 1);
  line->setFrameShape(QFrame::HLine);
  line->setStyleSheet(QStringLiteral("color: #1b5e20; background: #1b5e20;"));
  return line;
}

}  // namespace

FrmMain::FrmMain(Services services, QWidget* parent)
    : SkinnedWindow(
          {QStringLiteral("frmMain"), Artwork::ProductTitle(), 27, kHeaderDrag, QSize(559, 382)},
          services.reporter, parent),
      services_(std::move(services)) {
  // The base class was given services.reporter before services was moved into the member; from
  // here on only services_ may be used.
  Line(this, 27, 1);
  auto* toolbar = new QWidget(this);
  toolbar->setObjectName(QStringLiteral("fraTopToolbar"));
  toolbar->setGeometry(0, 28, 699, 46);
  AddToolbar(toolbar);
  Line(this, 74, 0);
  auto* body = new QWidget(this);
  body->setObjectName(QStringLiteral("fraStandardFiles"));
  body->setGeometry(0, 76, 697, 305);
  auto* heading = new QLabel(QStringLiteral("Gobbleroo Stats"), body);
  heading->setObjectName(QStringLiteral("lblSelectDirectory"));
  // As legible as the tab captions: the heading grows to its text rather than shrink into the
  // 79 pixels it was drawn at.
  const QFont captions = Artwork::TabCaptionFont(TabZones());
  heading->setFont(captions);
  heading->setGeometry(4, 2,
                       std::max(79, QFontMetrics(captions).horizontalAdvance(heading->text())),
                       std::max(13, QFontMetrics(captions).height()));
  stats_ = new StatsPanel(services_.state.counters, services_.saying, reporter_, body);
  stats_->setGeometry(4, 18, 213, 121);
  auto* creature = new QLabel(body);
  creature->setObjectName(QStringLiteral("Picture2"));
  creature->setPixmap(Artwork::Creature(171));
  creature->setGeometry(0, 138, 171, 171);
  creature->setToolTip(QStringLiteral("Oooo that tickles!"));
  AddTabs(body);
  tray_.setObjectName(QStringLiteral("nidTray"));
  tray_.setIcon(Artwork::WindowIcon());
  tray_.setToolTip(QLatin1String(kTrayTip));
  // Only a double-click acts; the single click that comes before it does nothing.
  connect(&tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
    if (why == QSystemTrayIcon::DoubleClick) Restore();
  });
  // The order matters: AddShortcuts picks these by position as help, tutorial, hide and exit.
  AddShortcuts({[this] { services_.showAbout(); }, [this] { services_.showTutorial(); },
                [this] { HideToTray(); }, [this] { Exit(); }});
  // QWidget::setStyle does not take ownership, so the window is made the style's parent. The loop
  // reaches the children that exist now, at any depth, and must therefore stay after the toolbar
  // and tabs are built; a widget added later has to be given the style separately.
  focusStyle_ = new FocusShownStyle();
  focusStyle_->setParent(this);
  for (QWidget* child : findChildren<QWidget*>()) {
    if (child->focusPolicy() != Qt::NoFocus) child->setStyle(focusStyle_);
  }
}

void FrmMain::AddShortcuts(const std::array<std::function<void()>, 4>& tools) {
  const auto add = [this](const QKeySequence& keys, int location, std::function<void()> action) {
    auto* shortcut = new QShortcut(keys, this);
    connect(shortcut, &QShortcut::activated, this,
            [this, location, action] { Trap(reporter_, location, [&] { action(); }); });
  };
  // Adding kTabCount keeps the left side of % from going negative. From tab 0 a step of -1 gives
  // (0 - 1 + 5) % 5 = 4, and from tab 4 a step of 1 gives 10 % 5 = 0, so the tabs go round in both
  // directions.
  const auto step = [this](int by) { lblTabs_Click((selectedTab_ + by + kTabCount) % kTabCount); };
  add(QKeySequence(Qt::CTRL | Qt::Key_Tab), kTabClick, [step] { step(1); });
  // Shift with Tab can arrive as Key_Backtab or as Key_Tab, depending on the platform, so both are
  // registered for the step back.
  add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), kTabClick, [step] { step(-1); });
  add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), kTabClick, [step] { step(-1); });
  add(QKeySequence(Qt::ALT | Qt::Key_H), kHelpClick, tools[0]);
  add(QKeySequence(Qt::ALT | Qt::Key_T), kTutorialClick, tools[1]);
  add(QKeySequence(Qt::ALT | Qt::Key_D), kHideClick, tools[2]);
  add(QKeySequence(Qt::ALT | Qt::Key_X), kExitClick, tools[3]);
}

FrmMain::~FrmMain() {
  // An exception leaving a destructor would end the program, so the clean-up is trapped too.
  Trap(reporter_, kUnload, [&] { RemoveTrayIcon(); });
}

void FrmMain::AddToolbar(QWidget* toolbar) {
  // One row per tool, in the order help, tutorial, hide, exit, which the connections below use as
  // indexes. key is a position in the caption and must agree with the letter in AddShortcuts: 2 in
  // "Hide" is the d of Alt+D, 1 in "Exit" the x of Alt+X.
  const struct {
    const char* picture;
    const char* caption;
    const char* text;
    Artwork::Tool tool;
    QPoint pictureAt, captionAt;
    const char* tooltip;
    int key;  // the letter of its Alt key in the caption
  } tools[] = {
      {"cmdHelp", "lblHelp", "Help - F1", Artwork::Tool::kHelp, {16, 2}, {4, 32}, kHelpTip, 0},
      {"cmdTutorial",
       "lblTutorial",
       "Tutorial",
       Artwork::Tool::kTutorial,
       {86, 2},
       {74, 32},
       kHelpTip,
       0},
      {"cmdHide",
       "lblHide",
       "Hide",
       Artwork::Tool::kHide,
       {152, 2},
       {150, 32},
       "Click here and I will go hide on your task bar until you need me again.  But I will keep "
       "working.",
       2},
      {"cmdExit",
       "lblExit",
       "Exit",
       Artwork::Tool::kExit,
       {214, 2},
       {216, 32},
       "Click here and I will close down, unless you have Minimize To Tray On Exit selected, in "
       "which case I will go hide on the task bar until you need me.",
       1},
  };
  std::array<ClickLabel*, 4> pictures{};
  std::array<ClickLabel*, 4> captions{};
  for (std::size_t i = 0; i < 4; ++i) {
    const auto& tool = tools[i];
    auto* picture = new ClickLabel(QLatin1String(tool.picture), QString(), toolbar);
    picture->setPixmap(Artwork::ToolbarIcon(tool.tool));
    picture->setGeometry(QRect(tool.pictureAt, QSize(27, 27)));
    picture->setToolTip(QLatin1String(tool.tooltip));
    // The picture has no text a screen reader could use, so it takes over the caption's.
    picture->setAccessibleName(QLatin1String(tool.text));
    picture->setCursor(Qt::PointingHandCursor);
    auto* caption = new ClickLabel(QLatin1String(tool.caption), QLatin1String(tool.text), toolbar);
    caption->setToolTip(QLatin1String(tool.tooltip));
    caption->UnderlineKey(tool.key);
    caption->adjustSize();
    caption->move(tool.captionAt);
    pictures[i] = picture;
    captions[i] = caption;
  }
  const auto on = [this](ClickLabel* label, int location, std::function<void()> action) {
    connect(label, &ClickLabel::clicked, this,
            [this, location, action] { Trap(reporter_, location, [&] { action(); }); });
  };
  // The caption "Help - F1" does nothing; its picture opens the about box.
  on(pictures[0], kHelpClick, [this] { services_.showAbout(); });
  on(pictures[1], kTutorialClick, [this] { services_.showTutorial(); });
  on(captions[1], kTutorialCaptionClick, [this] { services_.showTutorial(); });
  on(pictures[2], kHideClick, [this] { HideToTray(); });
  on(captions[2], kHideCaptionClick, [this] { HideToTray(); });
  on(pictures[3], kExitClick, [this] { Exit(); });
  on(captions[3], kExitCaptionClick, [this] { Exit(); });
}

void FrmMain::AddTabs(QWidget* body) {
  tabPanel_ = new QLabel(body);
  tabPanel_->setObjectName(QStringLiteral("pctTabs"));
  tabPanel_->setGeometry(220, -2, 340, 308);
  // Hidden empty frames fill the slots first, so that each holds a valid page. SetPage then
  // deletes the frame when the real page takes its place.
  for (int i = 0; i < kTabCount; ++i) {
    auto* page = new QFrame(tabPanel_);
    page->setObjectName(QLatin1String(kPageNames[i]));
    page->hide();
    pages_[static_cast<std::size_t>(i)] = page;
  }
  options_ = new OptionsPage(services_.state.options, services_.settings, services_.help,
                             services_.launch, reporter_, tabPanel_);
  SetPage(0, options_);
  for (const ListPage::Layout& layout : ListPage::Pages()) {
    // Turns the list's category into its tab number; a category other than the three named goes to
    // tab 4.
    const int tab = layout.category == ListCategory::kAllowed   ? 1
                    : layout.category == ListCategory::kBlocked ? 2
                    : layout.category == ListCategory::kNotify  ? 3
                                                                : 4;
    SetPage(tab, new ListPage(layout, services_.state.lists, services_.dialog, services_.help,
                              reporter_, tabPanel_));
  }
  for (int i = 0; i < kTabCount; ++i) {
    const Artwork::TabZone& zone = TabZones()[static_cast<std::size_t>(i)];
    // The captions are painted into the panel's picture. These labels have no text of their own
    // and lie over it to give each tab its click area, tooltip and accessible name.
    auto* tab = new ClickLabel(QStringLiteral("lblTabs%1").arg(i), QString(), tabPanel_);
    tab->setGeometry(zone.left, zone.top, zone.width, 29);
    tab->setToolTip(QLatin1String(kTabTips[i]));
    tab->setAccessibleName(zone.caption);
    tab->setCursor(Qt::PointingHandCursor);
    connect(tab, &ClickLabel::clicked, this, [this, i] { lblTabs_Click(i); });
  }
  // The tab strip holds the keyboard focus first: arrows switch tabs, and keys typed at the
  // window land on nothing that changes a setting.
  tabPanel_->setFocusPolicy(Qt::StrongFocus);
  tabPanel_->setAccessibleName(QStringLiteral("Tabs"));
  // The panel is a plain QLabel, so its focus changes and arrow keys are picked up in eventFilter.
  tabPanel_->installEventFilter(this);
  PaintTabs();
}

// Draws the whole strip anew from selectedTab_ and the panel's focus, so it has to be called after
// either of them changes.
void FrmMain::PaintTabs() {
  tabPanel_->setPixmap(
      Artwork::TabPanel(tabPanel_->size(), TabZones(), selectedTab_, tabPanel_->hasFocus()));
}

void FrmMain::SetPage(int index, QFrame* page) {
  QFrame*& slot = pages_[static_cast<std::size_t>(index)];
  // The second test keeps a page that is set again into its own slot from being deleted.
  if (slot != nullptr && slot != page) delete slot;
  slot = page;
  page->setParent(tabPanel_);
  page->setObjectName(QLatin1String(kPageNames[index]));
  page->setGeometry(6, 34, 323, 263);
  // Comes last because setParent hides a widget that changes its parent. Until Load has set
  // loaded_, even the selected page stays hidden.
  page->setVisible(index == selectedTab_ && loaded_);
}

void FrmMain::lblTabs_Click(int index) {
  Trap(reporter_, kTabClick, [&] {
    if (index < 0 || index >= kTabCount) return;
    selectedTab_ = index;
    PaintTabs();
    // The chosen page is shown and raised before the others are hidden, so the panel is not left
    // without a page in between.
    QFrame* page = pages_[static_cast<std::size_t>(index)];
    page->setGeometry(6, 34, 323, 263);
    page->show();
    page->raise();
    for (int i = 0; i < kTabCount; ++i) {
      if (i != index) pages_[static_cast<std::size_t>(i)]->hide();
    }
    // A list page shows every button released again.
    if (page->metaObject()->indexOfMethod("ResetFaces()") >= 0) {
      // Called by name, so no cast to a page type is needed and a page without the method is
      // passed over. It must stay a slot or invokable under exactly this name, or the buttons
      // silently keep their old faces.
      QMetaObject::invokeMethod(page, "ResetFaces");
    }
  });
}

// The window is shown and repainted before the options load, so it is already on screen during
// that work. Trap swallows the exception after reporting it, which is why the text is saved in
// problem first: the code after Trap needs it to tell the user on the page.
void FrmMain::Load() {
  QString problem;
  Trap(reporter_, loc::kMainWindowLoad, [&] {
    services_.monitoring(true);
    show();
    repaint();
    tray_.show();
    stats_->StartTimer();
    try {
      options_->Load();
    } catch (...) {
      problem = QString::fromStdString(CurrentFailure().Description());
      throw;
    }
    // Handles the events waiting so far. A click on a tab is possible here, but the selection goes
    // back to tab 0 right after.
    QCoreApplication::processEvents();
    loaded_ = true;
    lblTabs_Click(0);
    tabPanel_->setFocus(Qt::OtherFocusReason);
  });
  // Set only by a failure in the options; a failure in another step of the load ends with Trap's
  // report.
  if (problem.isEmpty()) return;
  // The load stopped in the options: the page says so rather than staying empty.
  loaded_ = true;
  // The exception skipped the same call above, so the first tab has to be opened here before its
  // page can show the problem.
  lblTabs_Click(0);
  options_->ShowProblem(problem);
}

void FrmMain::HideToTray() {
  // Without a tray the window could not come back: it is minimised instead.
  if (!QSystemTrayIcon::isSystemTrayAvailable()) {
    showMinimized();
    return;
  }
  hide();
}

void FrmMain::Restore() {
  Trap(reporter_, kRestore, [&] {
    // Clears only the minimised bit, so a maximised window comes back maximised. The window must
    // be visible before it can be raised and activated.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    options_->update();
  });
}

void FrmMain::RemoveTrayIcon() {
  tray_.hide();
  // Lets pending events run, so that the icon's removal can take effect before the program ends.
  QCoreApplication::processEvents();
}

// Decides between hiding and quitting. The setting and the lack of anyone to ask both lead to the
// tray without a question. Otherwise answer 1 quits, 3 hides, and any other answer leaves the
// window open as it was.
void FrmMain::Exit() {
  if (services_.state.options.MinimizeToTrayOnExit == 1) {
    HideToTray();
    return;
  }
  // With nobody to answer, the harmless choice: keep working in the tray.
  if (!services_.dialog.CanAsk()) {
    HideToTray();
    return;
  }
  const int answer =
      services_.dialog.Ask(MessageDialog::Display::kClose, kExitQuestion, std::string());
  if (answer == 3) {
    HideToTray();
  } else if (answer == 1) {
    // Goes before quit, while events can still be processed.
    RemoveTrayIcon();
    services_.quit();
  }
}

void FrmMain::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_F1) {
    SkinnedWindow::keyPressEvent(event);
    return;
  }
  Trap(reporter_, kF1, [&] { services_.help.OpenHelpPage(QStringLiteral("index.html")); });
}

// Repaints the strip when the panel gains or loses the focus, and turns Left and Right into tab
// steps. Returning true ends the key's handling here; other events go on to the base class.
bool FrmMain::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tabPanel_) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) PaintTabs();
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Left || key == Qt::Key_Right) {
        const int by = key == Qt::Key_Right ? 1 : -1;
        lblTabs_Click((selectedTab_ + by + kTabCount) % kTabCount);
        return true;
      }
    }
  }
  return SkinnedWindow::eventFilter(watched, event);
}

void FrmMain::changeEvent(QEvent* event) {
  // Back from another window (the tips, the tutorial): the keyboard is not left on a
  // blocking-mode selector, where the next key would switch the mode, nor on a list button,
  // where the next Space would press it.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() &&
      (qobject_cast<QComboBox*>(focusWidget()) != nullptr ||
       qobject_cast<PictureButton*>(focusWidget()) != nullptr)) {
    // ActivationChange is also sent when the window loses activation, which isActiveWindow rules
    // out. With no focus widget both casts give null and the focus stays as it is.
    tabPanel_->setFocus(Qt::ActiveWindowFocusReason);
  }
  SkinnedWindow::changeEvent(event);
}

void FrmMain::resizeEvent(QResizeEvent* event) {
  Trap(reporter_, kResize, [&] { options_->update(); });
  SkinnedWindow::resizeEvent(event);
}

}  // namespace gobbleroo
