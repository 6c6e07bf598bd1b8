#pragma once

#include <QFrame>
#include <QKeySequence>
#include <vector>

#include "core/lists/ListCategory.h"
#include "core/lists/UrlListStore.h"
#include "core/ports/ErrorReporter.h"
#include "core/ports/MessageDialog.h"
#include "ui/skin/ClickLabel.h"
#include "ui/skin/HelpOpener.h"
#include "ui/skin/ImageList.h"
#include "ui/skin/PictureButton.h"

namespace gobbleroo {

class UrlListView;

// One list tab: a title, the list with a check box per row, and picture buttons that act on the
// ticked rows (select all, deselect all, delete, and moves to the other lists).
class ListPage : public QFrame {
  Q_OBJECT
 public:
  enum class Action { kSelect, kDeselect, kDelete, kMove };
  struct Button {
    const char* name;
    Action action;
    ListCategory target;  // for a move
    int released;         // face index; the pressed face is the next one (0: none)
    bool pressedFace;
    const char* tooltip;
    int clickLocation;  // press and release: the next two codes
  };
  struct Layout {
    const char* frame;
    const char* titleName;
    const char* title;
    const char* listName;
    const char* listTooltip;
    const char* frameTooltip;
    ListCategory category;
    const char* helpPage;
    int f1Location;
    std::vector<Button> left;   // Select All, Deselect All, Delete Selected
    std::vector<Button> right;  // the moves
  };
  // The four pages: New, Notify, Blocked, Allowed.
  static const std::vector<Layout>& Pages();

  ListPage(const Layout& layout, UrlListStore& store, MessageDialog& dialog, HelpOpener& help,
           ErrorReporter& reporter, QWidget* parent);
  ~ListPage() override;
  UrlListView& View() { return *view_; }

 public slots:
  // Every button shows its released face again (the tab was selected).
  void ResetFaces();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void AddButton(const Button& button, int x, int y);
  // The shortcut key of a button's command.
  static QKeySequence KeysFor(const Button& button);
  void Run(const Button& button);
  // Puts back what the last delete or move of this page took away.
  void Undo();
  void ShowUndo();
  // The texts of the ticked rows, in row order.
  std::vector<std::string> TickedTexts() const;

  const Layout& layout_;
  UrlListStore& store_;
  MessageDialog& dialog_;
  HelpOpener& help_;
  ErrorReporter& reporter_;
  ImageList faces_;
  UrlListView* view_;
  ClickLabel* undo_;
  std::vector<std::pair<PictureButton*, int>> released_;
};

}  // namespace gobbleroo
