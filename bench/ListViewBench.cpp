// The list pages at full size: a list view refilled, and a batch move, with their models, views
// and files.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QStyle>

#include "BenchFolder.h"
#include "HostNameGenerator.h"
#include "NullReporter.h"
#include "core/lists/UrlListStore.h"
#include "ui/main/UrlListView.h"

namespace gobbleroo::bench {
namespace {

// A list page's view at its size on the page, shown.
class PageView : public UrlListView {
 public:
  PageView() {
    resize(319, 159);
    show();
    QApplication::processEvents();
  }
  // The layout and first paint that follow a refill.
  void Paint() {
    doItemsLayout();
    viewport()->repaint();
  }
  // A click on the check box of row, as the user makes it, and the paint that follows.
  void ClickCheckBox(int row) {
    const QModelIndex index = model()->index(row, 0);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    option.index = index;
    const QPointF at =
        QRectF(style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this))
            .center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent event(type, at, viewport()->mapToGlobal(at), Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                        Qt::NoModifier);
      QApplication::sendEvent(viewport(), &event);
    }
    // The row's repaint that the click asked for.
    QApplication::processEvents();
  }
};

// A full blocked list loaded, shown in its page and painted once.
struct FullBlockedPage {
  explicit FullBlockedPage(unsigned seed) : store(reporter, Write(folder, seed)) {
    store.SetListView(ListCategory::kBlocked, &view.Model());
    store.LoadList(ListCategory::kBlocked);
    view.Paint();
  }
  static std::string Write(BenchFolder& folder, unsigned seed) {
    HostNameGenerator gen(seed);
    folder.WriteListFile("blockedurls.lst", gen.DistinctKeys(300000));
    return folder.Lists();
  }

  BenchFolder folder;
  NullReporter reporter;
  UrlListStore store;
  PageView view;
};

void BM_ShowList300k(benchmark::State& state) {
  FullBlockedPage page(21);
  UrlListStore& store = page.store;
  PageView& view = page.view;
  for (auto _ : state) {
    store.ShowList(ListCategory::kBlocked);
    view.Paint();
  }
  state.counters["rows"] = view.model()->rowCount();
}
BENCHMARK(BM_ShowList300k)->Unit(benchmark::kMillisecond);

// One check box ticked and unticked in a full list: the cost must not grow with the list.
void BM_TickOneRow300k(benchmark::State& state) {
  FullBlockedPage page(23);
  UrlListStore& store = page.store;
  PageView& view = page.view;
  const int row = 150000;
  view.scrollTo(view.model()->index(row, 0), QAbstractItemView::PositionAtTop);
  view.Paint();
  std::size_t ticks = 0;
  for (auto _ : state) {
    view.ClickCheckBox(row);
    ticks += store.Ticks(ListCategory::kBlocked).Ticked(row) ? 1 : 0;
  }
  if (ticks == 0) state.SkipWithError("the click ticked nothing");
}
BENCHMARK(BM_TickOneRow300k)->Unit(benchmark::kMillisecond);

void BM_MoveTicked10k(benchmark::State& state) {
  BenchFolder folder;
  HostNameGenerator gen(22);
  std::vector<std::string> keys = gen.DistinctKeys(250000 + 50000);
  const std::vector<std::string> blocked(keys.begin(), keys.begin() + 250000);
  const std::vector<std::string> fresh(keys.begin() + 250000, keys.end());
  NullReporter reporter;
  UrlListStore store(reporter, folder.Lists());
  for (const std::string& key : fresh) store.AddURL(key, ListCategory::kNew);
  PageView newView;
  PageView blockedView;
  for (auto _ : state) {
    state.PauseTiming();
    // Back to NEW 50 000 and BLOCKED 250 000, every fifth row of NEW ticked.
    store.SetListView(ListCategory::kNew, nullptr);
    store.SetListView(ListCategory::kBlocked, nullptr);
    folder.WriteListFile("blockedurls.lst", blocked);
    store.LoadList(ListCategory::kBlocked);
    for (const std::string& key : fresh) {
      if (!store.Table(ListCategory::kNew).ContainsExact(key))
        store.AddURL(key, ListCategory::kNew);
    }
    store.SetListView(ListCategory::kNew, &newView.Model());
    store.SetListView(ListCategory::kBlocked, &blockedView.Model());
    store.ShowList(ListCategory::kNew);
    store.ShowList(ListCategory::kBlocked);
    newView.Paint();
    blockedView.Paint();
    RowTicks& ticks = store.Ticks(ListCategory::kNew);
    for (std::size_t row = 0; row < ticks.Size(); row += 5) ticks.Set(row, true);
    state.ResumeTiming();

    store.MoveTicked(ListCategory::kNew, ListCategory::kBlocked);
    newView.Paint();
    blockedView.Paint();
  }
  if (store.Table(ListCategory::kNew).Count() != 40000 ||
      store.Table(ListCategory::kBlocked).Count() != 260000) {
    state.SkipWithError("the move did not move 10 000 rows");
  }
}
BENCHMARK(BM_MoveTicked10k)->Unit(benchmark::kMillisecond)->Iterations(10);

// Ctrl+A and Delete on a full Blocked page, then Ctrl+Z: the delete (which keeps what it removed
// for the undo) and the undo (one append of 300 000 lines, one merge, one refill).
void DeleteAllAndUndo(benchmark::State& state, bool timeUndo) {
  BenchFolder folder;
  HostNameGenerator gen(23);
  const std::vector<std::string> blocked = gen.DistinctKeys(300000);
  NullReporter reporter;
  UrlListStore store(reporter, folder.Lists());
  PageView view;
  store.SetListView(ListCategory::kBlocked, &view.Model());
  for (auto _ : state) {
    state.PauseTiming();
    folder.WriteListFile("blockedurls.lst", blocked);
    store.LoadList(ListCategory::kBlocked);
    view.Paint();
    store.Ticks(ListCategory::kBlocked).SetAll(true);
    if (timeUndo) {
      store.DeleteTicked(ListCategory::kBlocked);
      view.Paint();
    }
    state.ResumeTiming();

    if (timeUndo) {
      store.UndoPageChange(ListCategory::kBlocked);
    } else {
      store.DeleteTicked(ListCategory::kBlocked);
    }
    view.Paint();
  }
  const std::size_t expected = timeUndo ? blocked.size() : 0;
  if (store.Table(ListCategory::kBlocked).Count() != expected) {
    state.SkipWithError("the list did not end as expected");
  }
}
void BM_DeleteAll300k(benchmark::State& state) {
  DeleteAllAndUndo(state, false);
}
BENCHMARK(BM_DeleteAll300k)->Unit(benchmark::kMillisecond)->Iterations(5);
void BM_UndoDeleteAll300k(benchmark::State& state) {
  DeleteAllAndUndo(state, true);
}
BENCHMARK(BM_UndoDeleteAll300k)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace gobbleroo::bench
