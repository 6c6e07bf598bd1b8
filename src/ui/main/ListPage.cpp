#include "ListPage.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QShortcut>

#include "UrlListView.h"
#include "core/ErrorLocation.h"
#include "core/ReportError.h"
#include "core/lists/RowTicks.h"
#include "core/lists/UrlTable.h"

namespace gobbleroo {

namespace {

using Action = ListPage::Action;

// The New and Notify pages share these tips; the Blocked and Allowed entries spell out their own
// in the table.
const char kSelectTip[] = "Click here to select all the URLS";
const char kDeselectTip[] = "Click here to deselect all the URLs";
const char kDeleteTip[] = "Click here to delete the selected URLs";
const char kAllowTip[] = "Click here to allow the selected URLs to display";
const char kBlockTip[] = "Click here to block the selected URLs";
const char kNotifyTip[] = "Click here to notify you before displaying the selected URLs";
const char kNotifyListTip[] = "All the URLs you wished to be notified of before displaying.";

// Gives the word for a list in the messages of Run; a category that is not one of the three cases
// reads as "new".
std::string ListWord(ListCategory category) {
  switch (category) {
    case ListCategory::kAllowed:
      return "allowed";
    case ListCategory::kBlocked:
      return "blocked";
    case ListCategory::kNotify:
      return "notify";
    default:
      return "new";
  }
}

}  // namespace

// The table is a function-local static, built on the first call and kept until the program ends,
// so the reference a page keeps to its layout stays valid. Each button takes three codes in a row,
// for click, press and release: cmdNewDelete has 74, so 75 and 76 are taken too. A new entry must
// respect that gap, or two actions share a code.
const std::vector<ListPage::Layout>& ListPage::Pages() {
  static const std::vector<Layout> pages{
      {"fraNew",
       "Label5",
       "New URLs For You To Inspect",
       "lstNewURLs",
       kNotifyListTip,
       "This is a list of the new URL's you have browsed to today, don't recognize some?  They "
       "were probably loaded in the background.",
       ListCategory::kNew,
       "page9.html",
       114,
       {{"cmdNewSelect", Action::kSelect, ListCategory::kNew, 9, false, kSelectTip, 83},
        {"cmdNewDeselect", Action::kDeselect, ListCategory::kNew, 11, true, kDeselectTip, 77},
        {"cmdNewDelete", Action::kDelete, ListCategory::kNew, 7, true, kDeleteTip, 74}},
       {{"cmdNewAllow", Action::kMove, ListCategory::kAllowed, 1, true, kAllowTip, 68},
        {"cmdNewBlock", Action::kMove, ListCategory::kBlocked, 3, true, kBlockTip, 71},
        {"cmdNewNotify", Action::kMove, ListCategory::kNotify, 5, true, kNotifyTip, 80}}},
      {"fraNotify",
       "Label4",
       "URLs To Notify Before Displaying For Pop-Ups & Ads",
       "lstNotifyURLs",
       kNotifyListTip,
       nullptr,
       ListCategory::kNotify,
       "page8.html",
       115,
       {{"cmdNotifySelect", Action::kSelect, ListCategory::kNotify, 9, true, kSelectTip, 96},
        {"cmdNotifyDeselect", Action::kDeselect, ListCategory::kNotify, 11, true, kDeselectTip, 93},
        {"cmdNotifyDelete", Action::kDelete, ListCategory::kNotify, 7, true, kDeleteTip, 90}},
       {{"cmdNotifyAllow", Action::kMove, ListCategory::kAllowed, 1, true, kAllowTip, 84},
        {"cmdNotifyBlock", Action::kMove, ListCategory::kBlocked, 3, true, kBlockTip, 87}}},
      {"fraBlocked",
       "Label3",
       "URLs Specifically Blocked For Pop-Ups & Ads",
       "lstBlockedURLS",
       "This is a list of all the blocked URLs I will not allow to display.",
       nullptr,
       ListCategory::kBlocked,
       "page7.html",
       113,
       {{"cmdBlockedSelect", Action::kSelect, ListCategory::kBlocked, 9, true,
         "Click here to select all of the URLs above.", 61},
        {"cmdBlockedDeselect", Action::kDeselect, ListCategory::kBlocked, 11, true,
         "Click here to deselect all of the URLs above.", 55},
        {"cmdBlockedDelete", Action::kDelete, ListCategory::kBlocked, 7, true,
         "Click here to delete all of the selected URLs.", 52}},
       {{"cmdBlockedAllow", Action::kMove, ListCategory::kAllowed, 1, true,
         "Click here to allow all of the selected URLs.", 49},
        {"cmdBlockedNotify", Action::kMove, ListCategory::kNotify, 5, true,
         "Click here to notify you before displaying any of the selected URLs.", 58}}},
      {"fraAllowedList",
       "Label2",
       "URLs Specifically Allowed For Pop-Ups & Ads",
       "lstAllowedURLS",
       "This is a list of all the URLs you have asked me to allow to display regardless.",
       nullptr,
       ListCategory::kAllowed,
       "page6.html",
       112,
       {{"cmdAllowSelect", Action::kSelect, ListCategory::kAllowed, 9, true,
         "Click here to select all the URLs above.", 46},
        {"cmdAllowDeselect", Action::kDeselect, ListCategory::kAllowed, 11, true,
         "Click here to deselect all the URLs above.", 40},
        {"cmdAllowDelete", Action::kDelete, ListCategory::kAllowed, 7, true,
         "Click here to delete all the URLs selected above.", 37}},
       {{"cmdAllowBlock", Action::kMove, ListCategory::kBlocked, 3, true,
         "Click here to block all the urls selected above.", 34},
        {"cmdAllowNotify", Action::kMove, ListCategory::kNotify, 5, true,
         "Click here to notify you when visiting any of the URLs listed above.", 43}}},
  };
  return pages;
}

ListPage::ListPage(const Layout& layout, UrlListStore& store, MessageDialog& dialog,
                   HelpOpener& help, ErrorReporter& reporter, QWidget* parent)
    : QFrame(parent),
      layout_(layout),
      store_(store),
      dialog_(dialog),
      help_(help),
      reporter_(reporter),
      // The moves' keys, Alt and the underlined letter.
      faces_({QStringLiteral("&Allow URL"), QStringLiteral("&Block URL"),
              QStringLiteral("&Notify On URL"), QStringLiteral("Delete Selected"),
              QStringLiteral("Select All"), QStringLiteral("Deselect All")},
             {QStringLiteral("Delete Selected")}) {
  setObjectName(QLatin1String(layout.frame));
  if (layout.frameTooltip != nullptr) setToolTip(QLatin1String(layout.frameTooltip));
  auto* title = new QLabel(QString::fromUtf8(layout.title), this);
  title->setObjectName(QLatin1String(layout.titleName));
  title->move(2, 2);
  title->adjustSize();
  view_ = new UrlListView(this);
  view_->setObjectName(QLatin1String(layout.listName));
  view_->setGeometry(2, 16, 319, 159);
  view_->setToolTip(QLatin1String(layout.listTooltip));
  view_->installEventFilter(this);
  int y = 180;
  for (const Button& button : layout.left) {
    AddButton(button, 2, y);
    y += 28;
  }
  y = 180;
  for (const Button& button : layout.right) {
    AddButton(button, 210, y);
    y += 28;
  }
  // A delete or a move can be taken back: two keys can empty a whole list.
  // Named after the page's Delete: lblBlockedUndo, lblAllowUndo...
  QString undoName = QLatin1String(layout.left.back().name);
  undoName.replace(QLatin1String("cmd"), QLatin1String("lbl"))
      .replace(QLatin1String("Delete"), QLatin1String("Undo"));
  undo_ = new ClickLabel(undoName, QStringLiteral("Undo"), this);
  undo_->setGeometry(116, 236, 91, 23);
  undo_->setAlignment(Qt::AlignCenter);
  undo_->setCursor(Qt::PointingHandCursor);
  undo_->setToolTip(
      QStringLiteral("Click here to put back the URLs of your last delete or move  (Ctrl+Z)"));
  undo_->setStyleSheet(QStringLiteral(
      "QLabel { color: #1b5e20; text-decoration: underline; } QLabel:disabled { color: #9e9e9e; "
      "text-decoration: none; }"));
  connect(undo_, &ClickLabel::clicked, this, [this] { Undo(); });
  auto* undoKeys = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), this);
  connect(undoKeys, &QShortcut::activated, this, [this] { Undo(); });
  store_.SetUndoListener(layout.category, [this] { ShowUndo(); });
  ShowUndo();
  store_.SetListView(layout.category, &view_->Model());
}

ListPage::~ListPage() {
  store_.SetUndoListener(layout_.category, nullptr);
  store_.SetListView(layout_.category, nullptr);
}

void ListPage::ShowUndo() {
  undo_->setEnabled(store_.CanUndo(layout_.category));
}

void ListPage::Undo() {
  if (!store_.CanUndo(layout_.category)) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Trap(reporter_, loc::kListPageUndo, [&] { store_.UndoPageChange(layout_.category); });
  QApplication::restoreOverrideCursor();
}

void ListPage::AddButton(const Button& button, int x, int y) {
  auto* picture = new PictureButton(QLatin1String(button.name), this);
  picture->move(x, y);
  // The tooltip names the key of the command too.
  const QKeySequence keys = KeysFor(button);
  const QString key = keys == QKeySequence(Qt::Key_Delete)
                          ? QStringLiteral("Delete")
                          : keys.toString(QKeySequence::NativeText);
  picture->setToolTip(QLatin1String(button.tooltip) + QStringLiteral("  (") + key +
                      QLatin1Char(')'));
  picture->SetFace(faces_, button.released);
  picture->ReachByTab();
  released_.push_back({picture, button.released});
  if (button.pressedFace) {
    connect(picture, &QAbstractButton::pressed, this, [this, picture, button] {
      Trap(reporter_, button.clickLocation + 1,
           [&] { picture->SetFace(faces_, button.released + 1); });
    });
    connect(picture, &QAbstractButton::released, this, [this, picture, button] {
      Trap(reporter_, button.clickLocation + 2, [&] { picture->SetFace(faces_, button.released); });
    });
  }
  connect(picture, &QAbstractButton::clicked, this, [this, button] { Run(button); });
  // The same command from the keyboard, while this page is the one shown.
  auto* shortcut = new QShortcut(keys, this);
  connect(shortcut, &QShortcut::activated, this, [this, button] { Run(button); });
}

// Select, deselect and delete are settled by the action alone; a move leaves the first switch and
// is told apart by its target, with Notify falling to the default. The pages use the same keys,
// which works because Qt ignores a shortcut whose parent widget is hidden; two pages shown at once
// would make the keys ambiguous.
QKeySequence ListPage::KeysFor(const Button& button) {
  switch (button.action) {
    case Action::kSelect:
      return QKeySequence(Qt::CTRL | Qt::Key_A);
    case Action::kDeselect:
      return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A);
    case Action::kDelete:
      return QKeySequence(Qt::Key_Delete);
    case Action::kMove:
      break;
  }
  switch (button.target) {
    case ListCategory::kAllowed:
      return QKeySequence(Qt::ALT | Qt::Key_A);
    case ListCategory::kBlocked:
      return QKeySequence(Qt::ALT | Qt::Key_B);
    default:
      return QKeySequence(Qt::ALT | Qt::Key_N);
  }
}

void ListPage::ResetFaces() {
  for (const auto& [button, face] : released_) button->SetFace(faces_, face);
}

// A table row and its tick share one index. The texts are copied out, so the result still holds
// after the store has removed the rows.
std::vector<std::string> ListPage::TickedTexts() const {
  const UrlTable& table = store_.Table(layout_.category);
  const RowTicks& ticks = store_.Ticks(layout_.category);
  std::vector<std::string> texts;
  for (std::size_t row = 0; row < table.Count(); ++row) {
    if (ticks.Ticked(row)) texts.emplace_back(table.At(row));
  }
  return texts;
}

// Select and deselect only set ticks and return. Delete and move change the store, then judge the
// outcome by looking up the ticked texts again, and show at most one message.
void ListPage::Run(const Button& button) {
  const ListCategory category = layout_.category;
  switch (button.action) {
    case Action::kSelect:
    case Action::kDeselect:
      Trap(reporter_, button.clickLocation,
           [&] { view_->Model().SetAllTicked(button.action == Action::kSelect); });
      return;
    case Action::kDelete:
    case Action::kMove:
      break;
  }
  std::vector<std::string> ticked;
  std::size_t stayed = 0;
  // Set as the last step of the work, so it stays false when a step throws, and Run then ends
  // without a message of its own.
  bool done = false;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Trap(reporter_, button.clickLocation, [&] {
    ticked = TickedTexts();
    if (button.action == Action::kDelete) {
      store_.DeleteTicked(category);
    } else {
      stayed = store_.MoveTicked(category, button.target);
    }
    done = true;
  });
  // Qt stacks override cursors, so each one set needs its restore. It stands outside the trapped
  // work and ahead of the dialog, which would otherwise open under the wait cursor.
  QApplication::restoreOverrideCursor();
  if (!done || ticked.empty() || !dialog_.CanAsk()) return;
  Trap(reporter_, button.clickLocation, [&] {
    // Said once per command. A list that could not be written keeps what it had (the error
    // window says why); only a full target is told as full.
    const UrlTable& source = store_.Table(category);
    // Counts the ticked texts that the source list still has. After a delete, one such text is
    // enough to mean an unsaved list; after a move, the target must hold the text as well.
    std::size_t kept = 0;
    bool unwritten = false;
    for (const std::string& text : ticked) {
      if (!source.ContainsExact(text)) continue;
      ++kept;
      if (button.action == Action::kDelete || store_.Table(button.target).ContainsExact(text)) {
        unwritten = true;
      }
    }
    const UrlTable& target =
        store_.Table(button.action == Action::kMove ? button.target : category);
    // Rows that stayed although the target has room were not held back by a full list. With 2 left
    // behind and a target at 40 of 100, the cause is taken to be a failed save; at 100 of 100 it
    // is the full list.
    if (button.action == Action::kMove && stayed > 0 && target.Count() < target.Capacity()) {
      unwritten = true;
    }
    if (kept == 0 || (!unwritten && stayed == 0)) return;
    const std::string count = std::to_string(kept) + (kept == 1 ? " URL" : " URLs");
    const std::string where = kept == 1 ? "it was" : "they were";
    std::string message;
    if (unwritten) {
      // A move that left rows behind is put down to the target, and a delete or a move whose texts
      // are in both lists to the source. Going from New to Blocked, the message names "blocked" in
      // the first case and "new" in the second.
      const ListCategory unsaved =
          button.action == Action::kMove && stayed > 0 ? button.target : category;
      message = "Oops!  I could not save my " + ListWord(unsaved) + " list, so " + count +
                " stayed where " + where +
                ".  The error window says what went wrong; try again once it is mended.";
    } else {
      message = "Oops!  My " + ListWord(button.target) + " list is full, so " + count +
                " stayed where " + where +
                ", still ticked.  Delete some URLs from that list, then try again.";
    }
    dialog_.Ask(MessageDialog::Display::kOk, message, std::string());
  });
}

// Returning true for F1 ends the key press here, so neither the list nor its parents handle it as
// well.
bool ListPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
    Trap(reporter_, layout_.f1Location,
         [&] { help_.OpenHelpPage(QLatin1String(layout_.helpPage)); });
    return true;
  }
  return QFrame::eventFilter(watched, event);
}

}  // namespace gobbleroo
