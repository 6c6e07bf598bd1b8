#pragma once

namespace gobbleroo {

class UrlTable;

// A list view on the main window that shows one URL list.
class ListViewSink {
 public:
  virtual ~ListViewSink() = default;
  // Removes every item, adds one unchecked item per entry of rows in table order, and repaints.
  // The view may keep reading rows until the next refill. Failures are thrown as Failure.
  virtual void Refill(const UrlTable& rows) = 0;
};

}  // namespace gobbleroo
