/*
 * Serves a table and its check marks to views without copying the rows, keeping pointers plus the
 * row count and version seen at the last refill. Each access compares that version with the
 * table's. On a mismatch reads return nothing and queue one Resync, and ticks are refused, so an
 * old row number never reaches a changed table.
 */
#include "UrlListModel.h"

#include <QMetaObject>
#include <algorithm>
#include <vector>

#include "core/lists/RowTicks.h"
#include "core/lists/UrlTable.h"

namespace gobbleroo {

UrlListModel::UrlListModel(QObject* parent) : QAbstractListModel(parent) {}

// Only the addresses are kept, so both objects must stay alive as long as the model may be asked
// for rows.
void UrlListModel::Refill(const UrlTable& rows, RowTicks& ticks) {
  beginResetModel();
  rows_ = &rows;
  ticks_ = &ticks;
  count_ = static_cast<int>(rows.Count());
  version_ = rows.Version();
  // One pass over the lengths only; the few longest are measured by the view's delegate.
  constexpr std::size_t kCandidates = 8;
  std::vector<std::size_t> longest;
  // One spare place, because a new row is inserted before the shortest is dropped.
  longest.reserve(kCandidates + 1);
  const auto longer = [&rows](std::size_t a, std::size_t b) {
    return rows.At(a).size() > rows.At(b).size();
  };
  for (std::size_t row = 0; row < rows.Count(); ++row) {
    // Once eight are held, a row must be longer than the shortest of them. If that is 20 long,
    // another of 20 is skipped, while one of 21 goes in and pushes the last one out.
    if (longest.size() == kCandidates && rows.At(row).size() <= rows.At(longest.back()).size()) {
      continue;
    }
    // Keeps the list sorted longest first, with rows of equal length in table order.
    longest.insert(std::upper_bound(longest.begin(), longest.end(), row, longer), row);
    if (longest.size() > kCandidates) longest.pop_back();
  }
  longest_.clear();
  for (std::size_t row : longest) {
    const std::string_view text = rows.At(row);
    longest_.append(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  }
  endResetModel();
}

// The flag is cleared first so that a later change can queue again. A refill may have run since
// the call was queued, and then there is nothing left to do.
void UrlListModel::Resync() {
  resyncQueued_ = false;
  if (rows_ != nullptr && !Current()) Refill(*rows_, *ticks_);
}

bool UrlListModel::Current() const {
  return rows_ != nullptr && rows_->Version() == version_;
}

int UrlListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : count_;
}

QVariant UrlListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= count_) return {};
  if (!Current()) {
    // Views ask from paint events; the reset has to wait until the view is done.
    if (!resyncQueued_) {
      resyncQueued_ = true;
      QMetaObject::invokeMethod(const_cast<UrlListModel*>(this), &UrlListModel::Resync,
                                Qt::QueuedConnection);
    }
    return {};
  }
  const auto row = static_cast<std::size_t>(index.row());
  switch (role) {
    case Qt::DisplayRole: {
      const std::string_view text = rows_->At(row);
      return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    case Qt::CheckStateRole:
      return ticks_->Ticked(row) ? Qt::Checked : Qt::Unchecked;
    default:
      return {};
  }
}

bool UrlListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  // A changed table is refused here too: the row number might now belong to another address.
  if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= count_ || !Current()) {
    return false;
  }
  ticks_->Set(static_cast<std::size_t>(index.row()), value.toInt() == Qt::Checked);
  emit dataChanged(index, index, {Qt::CheckStateRole});
  return true;
}

Qt::ItemFlags UrlListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // Both flags, or the view draws no check box a click can toggle.
  return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable;
}

QVariant UrlListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole) {
    return QStringLiteral("Allowed URLs");
  }
  return {};
}

void UrlListModel::SetAllTicked(bool ticked) {
  // With no rows, the range below would end at row -1.
  if (!Current() || count_ == 0) return;
  ticks_->SetAll(ticked);
  emit dataChanged(index(0), index(count_ - 1), {Qt::CheckStateRole});
}

}  // namespace gobbleroo
