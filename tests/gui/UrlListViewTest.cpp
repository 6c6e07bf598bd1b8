/*
 * Checks UrlListView together with a real UrlListStore: the store loads and changes its tables and
 * refills the views' models, and ticks made in a view must arrive in the store. Fixture joins one
 * store to two views, BLOCKED and NEW, over a temporary folder. The tests act through list files,
 * store calls, clicks or keys, then read the result from the other side. The last test makes a
 * load and two refills fail, to show that a model left behind its table stays harmless and catches
 * up once events run.
 */
#include <sys/stat.h>
#include <unistd.h>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QtTest>
#include <memory>

#include "GuiSupport.h"
#include "core/Failure.h"
#include "core/lists/UrlListStore.h"
#include "support/TestSupport.h"
#include "ui/main/UrlListView.h"

namespace gobbleroo::test {

namespace {

// The check box's rectangle as the view draws it; the view's own option gives an empty one.
class OptionDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::initStyleOption;
};

// Builds the option the way a delegate does before painting. initStyleOption() has to come before
// the style is asked, since it notes from the index that the row has a check box. The rectangle is
// in viewport coordinates, so clicks must be sent to the viewport.
QRect CheckBox(QListView& view, const QModelIndex& index) {
  OptionDelegate delegate;
  QStyleOptionViewItem option;
  option.initFrom(view.viewport());
  option.rect = view.visualRect(index);
  delegate.initStyleOption(&option, index);
  return view.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &view);
}

// Passes refills on to the model, but fails the next one when asked to.
class FlakySink : public ListViewSink {
 public:
  explicit FlakySink(ListViewSink& real) : real_(real) {}
  void Refill(const UrlTable& rows, RowTicks& ticks) override {
    if (failNext) {
      // Cleared before the throw, so just one refill fails. The real sink is not called that time
      // and keeps its old rows.
      failNext = false;
      throw Failure(Failure::kInternalError, "list view unavailable");
    }
    real_.Refill(rows, ticks);
  }
  bool failNext = false;

 private:
  ListViewSink& real_;
};

QStringList Rows(QAbstractItemModel& model) {
  QStringList out;
  for (int i = 0; i < model.rowCount(); ++i) out.append(model.index(i, 0).data().toString());
  return out;
}

// A store over a fresh lists folder with the view on BLOCKED and NEW.
struct Fixture {
  Fixture() : lists(dir / "lists"), store(reporter, lists) {
    ::mkdir(lists.c_str(), 0755);
    blocked.resize(319, 159);
    store.SetListView(ListCategory::kBlocked, &blocked.Model());
    store.SetListView(ListCategory::kNew, &fresh.Model());
  }
  // The order counts: lists is made from dir, and the store receives pointers to the views'
  // models. Declared last, the store is destroyed first, while those models still exist.
  TempDir dir;
  std::string lists;
  RecordingReporter reporter;
  UrlListView blocked;
  UrlListView fresh;
  UrlListStore store;
};

}  // namespace

class UrlListViewTest : public QObject {
  Q_OBJECT

 private slots:
  void showsTheStoresRowsWithCheckBoxes() {
    Fixture f;
    WriteFile(f.lists + "/blockedurls.lst", "http://c/\r\nhttp://a/\r\nhttp://B/\r\n");
    f.store.LoadList(ListCategory::kBlocked);
    QVERIFY(f.blocked.uniformItemSizes());
    QCOMPARE(Rows(f.blocked.Model()), (QStringList{"http://a/", "http://B/", "http://c/"}));
    const QModelIndex first = f.blocked.Model().index(0);
    QCOMPARE(first.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QVERIFY(first.flags().testFlag(Qt::ItemIsUserCheckable));
    QVERIFY(first.flags().testFlag(Qt::ItemIsEnabled));
  }

  void aClickOnTheBoxTicksTheStoresRowAndAMoveRefillsBothViews() {
    Fixture f;
    WriteFile(f.lists + "/blockedurls.lst", "http://a/\r\nhttp://b/\r\nhttp://c/\r\n");
    f.store.LoadList(ListCategory::kBlocked);
    f.blocked.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.blocked));
    const QModelIndex second = f.blocked.Model().index(1);
    QTest::mouseClick(f.blocked.viewport(), Qt::LeftButton, {},
                      CheckBox(f.blocked, second).center());
    QVERIFY(f.store.Ticks(ListCategory::kBlocked).Ticked(1));
    QCOMPARE(second.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // Two pixels in from the row's bottom right corner, well away from the check box at its start.
    QTest::mouseClick(
        f.blocked.viewport(), Qt::LeftButton, {},
        f.blocked.visualRect(f.blocked.Model().index(2)).bottomRight() - QPoint(2, 2));
    QVERIFY2(!f.store.Ticks(ListCategory::kBlocked).Ticked(2), "a click on the text ticks nothing");

    // The spies are created after the load, so they count only the resets caused by the move.
    QSignalSpy resets(&f.blocked.Model(), &QAbstractItemModel::modelReset);
    QSignalSpy newResets(&f.fresh.Model(), &QAbstractItemModel::modelReset);
    // The move resets both models, so the index in second must not be used after this; the checks
    // below ask for new ones.
    f.store.MoveTicked(ListCategory::kBlocked, ListCategory::kNew);
    QCOMPARE(resets.count(), 1);
    QCOMPARE(newResets.count(), 1);
    QCOMPARE(Rows(f.blocked.Model()), (QStringList{"http://a/", "http://c/"}));
    QCOMPARE(Rows(f.fresh.Model()), QStringList{"http://b/"});
    QCOMPARE(f.blocked.Model().index(0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
  }

  void bothScrollBarsDrawTheirHandleDarkerThanTheTrack() {
    Fixture f;
    // Two hundred rows of long addresses overflow the view in both directions, so that both scroll
    // bars have something to scroll.
    std::string rows;
    for (int i = 0; i < 200; ++i)
      rows += "http://" + std::string(60, 'a') + std::to_string(i) + "/\r\n";
    WriteFile(f.lists + "/blockedurls.lst", rows);
    f.store.LoadList(ListCategory::kBlocked);
    f.blocked.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.blocked));
    for (QScrollBar* bar : {f.blocked.verticalScrollBar(), f.blocked.horizontalScrollBar()}) {
      QVERIFY(bar->isVisible() && bar->maximum() > 0);
      QVERIFY2(TrackOverHandle(*bar) > 60, qPrintable(QString::number(TrackOverHandle(*bar))));
    }
  }

  void longAddressesScrollSidewaysInsteadOfBeingCut() {
    Fixture f;
    // Fewer characters than the other address, but "w" is much wider than "i" in a proportional
    // font, so this one is the widest as drawn.
    const QString longest =
        QStringLiteral("http://") + QString(180, QLatin1Char('w')) + QStringLiteral(".example/");
    const QString shorter =
        QStringLiteral("http://") + QString(200, QLatin1Char('i')) + QStringLiteral(".example/");
    for (const QString& url : {QStringLiteral("http://a/"), longest, shorter}) {
      f.store.AddURL(url.toStdString(), ListCategory::kNew);
    }
    f.fresh.resize(319, 159);
    f.fresh.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.fresh));
    // Widest as drawn, not longest in characters.
    const int needed = f.fresh.fontMetrics().horizontalAdvance(longest);
    const QRect row = f.fresh.visualRect(f.fresh.Model().index(0));
    QVERIFY2(row.width() > needed, qPrintable(QString::number(row.width())));
    QVERIFY(f.fresh.horizontalScrollBar()->maximum() > 0);
    QCOMPARE(f.fresh.textElideMode(), Qt::ElideNone);
    f.fresh.horizontalScrollBar()->setValue(f.fresh.horizontalScrollBar()->maximum());
    // With the bar at its end, the row's right edge has to lie inside the viewport, with 4 pixels
    // to spare, or the end of an address could not be reached.
    QVERIFY(f.fresh.visualRect(f.fresh.Model().index(1)).right() <=
            f.fresh.viewport()->width() + 4);
  }

  void spaceTicksTheCurrentRow() {
    Fixture f;
    for (const char* url : {"http://a/", "http://b/", "http://c/"})
      f.store.AddURL(url, ListCategory::kNew);
    f.fresh.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.fresh));
    f.fresh.setFocus();
    // Space acts on the current row, so one is set first. Down then moves from row 1 to row 2,
    // where a second Space takes the tick off again.
    f.fresh.setCurrentIndex(f.fresh.Model().index(1));
    QTest::keyClick(&f.fresh, Qt::Key_Space);
    QVERIFY(f.store.Ticks(ListCategory::kNew).Ticked(1));
    QTest::keyClick(&f.fresh, Qt::Key_Down);
    QTest::keyClick(&f.fresh, Qt::Key_Space);
    QVERIFY(f.store.Ticks(ListCategory::kNew).Ticked(2));
    QTest::keyClick(&f.fresh, Qt::Key_Space);
    QVERIFY(!f.store.Ticks(ListCategory::kNew).Ticked(2));
    QVERIFY(!f.store.Ticks(ListCategory::kNew).Ticked(0));
  }

  void tickAllIsOneChangeForTheWholeList() {
    Fixture f;
    for (const char* url : {"http://a/", "http://b/", "http://c/"})
      f.store.AddURL(url, ListCategory::kNew);
    QSignalSpy changes(&f.fresh.Model(), &QAbstractItemModel::dataChanged);
    f.fresh.Model().SetAllTicked(true);
    // One signal has to cover all three rows; a signal per row would give a count of 3.
    QCOMPARE(changes.count(), 1);
    for (std::size_t i = 0; i < 3; ++i) QVERIFY(f.store.Ticks(ListCategory::kNew).Ticked(i));
    f.fresh.Model().SetAllTicked(false);
    QVERIFY(!f.store.Ticks(ListCategory::kNew).Ticked(0));
  }

  // Every change of a table reaches the model; a view painting after any of them reads no row
  // that is gone (the sanitizers would stop the test).
  void theViewNeverReadsAChangedTable() {
    Fixture f;
    f.fresh.show();
    for (const char* url : {"http://a/", "http://b/", "http://c/"})
      f.store.AddURL(url, ListCategory::kNew);
    f.store.RemoveURL("http://b/", ListCategory::kNew);
    QCOMPARE(Rows(f.fresh.Model()), (QStringList{"http://a/", "http://c/"}));
    // grab() paints at once, so a read of a removed row would happen here and not at some later
    // repaint.
    f.fresh.grab();

    // This load works. Then a folder takes the file's name, so that the next load finds nothing it
    // can read as a list.
    WriteFile(f.lists + "/blockedurls.lst", "http://a/\r\nhttp://b/\r\n");
    f.store.LoadList(ListCategory::kBlocked);
    ::unlink((f.lists + "/blockedurls.lst").c_str());
    ::mkdir((f.lists + "/blockedurls.lst").c_str(), 0755);
    f.store.LoadList(ListCategory::kBlocked);  // fails after emptying the table
    QCOMPARE(f.blocked.Model().rowCount(), 0);
    f.blocked.grab();

    // A refill that fails: the model notices the table's new version and fills itself again.
    FlakySink flaky(f.fresh.Model());
    f.store.SetListView(ListCategory::kNew, &flaky);
    // Set after the sink is attached, so that a refill made while attaching would not use up the
    // failure.
    flaky.failNext = true;
    f.store.RemoveURL("http://a/", ListCategory::kNew);
    // The reporter is not emptied during the test, so the list covers both failures so far: the
    // load and this refill.
    QCOMPARE(f.reporter.Locations(), (std::vector<int>{179, 180}));
    // The failed refill never reached the model, which still counts two rows while the table has
    // one. The grab that follows paints in exactly this state.
    QCOMPARE(f.fresh.Model().rowCount(), 2);
    f.fresh.grab();
    // The model fills itself again from the event loop, so the new rows appear only after some
    // waiting.
    QTRY_COMPARE(Rows(f.fresh.Model()), QStringList{"http://c/"});
    flaky.failNext = true;
    f.store.AddURL("http://d/", ListCategory::kNew);
    // Asked before events have run, the outdated model answers with an empty text and does not
    // touch the changed table.
    QCOMPARE(f.fresh.Model().index(0).data().toString(), QString());
    QTRY_COMPARE(Rows(f.fresh.Model()), (QStringList{"http://c/", "http://d/"}));
  }
};

}  // namespace gobbleroo::test

// QTEST_MAIN supplies main() with the application object that widgets need. The .moc file is
// included because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(gobbleroo::test::UrlListViewTest)
#include "UrlListViewTest.moc"
