#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gobbleroo {

// The check marks of a list view's rows, one byte per row. The store keeps them beside the table,
// so that its batch moves and deletes and the view's model read the same marks; they are cleared
// whenever the store refills the view.
class RowTicks {
 public:
  // rows marks, all clear.
  void Reset(std::size_t rows) { marks_.assign(rows, 0); }
  std::size_t Size() const { return marks_.size(); }
  bool Ticked(std::size_t row) const { return row < marks_.size() && marks_[row] != 0; }
  // Rows beyond the size are ignored.
  void Set(std::size_t row, bool ticked) {
    if (row < marks_.size()) marks_[row] = ticked ? 1 : 0;
  }
  void SetAll(bool ticked) { marks_.assign(marks_.size(), ticked ? 1 : 0); }

 private:
  std::vector<std::uint8_t> marks_;
};

}  // namespace gobbleroo
