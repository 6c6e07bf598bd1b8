#pragma once

namespace gobbleroo {

class RowTicks;
class UrlTable;

// A list view on the main window that shows one URL list.
class ListViewSink {
 public:
  virtual ~ListViewSink() = default;
  // Shows the entries of rows in table order with the check marks of ticks, and repaints. The
  // store refills after every change of the table, so the view may keep reading rows and ticks
  // until the next refill; if a refill failed, rows.Version() no longer matches the one the view
  // was filled at, and the view must fill itself again before it reads a row. Failures are thrown
  // as Failure.
  virtual void Refill(const UrlTable& rows, RowTicks& ticks) = 0;
};

}  // namespace gobbleroo
