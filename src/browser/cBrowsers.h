#pragma once

#include <vector>

#include "WebBrowser.h"

namespace gobbleroo {

// The watched browser windows, in the order they were added.
class cBrowsers {
 public:
  void Add(const WebBrowserPtr& Browser) { items_.push_back(Browser); }
  void Clear() { items_.clear(); }
  // Index is 1-based; out of range throws Failure ("Subscript out of range").
  WebBrowserPtr Item(int Index) const;
  int Count() const { return static_cast<int>(items_.size()); }

 private:
  std::vector<WebBrowserPtr> items_;
};

}  // namespace gobbleroo
