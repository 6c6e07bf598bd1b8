#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <cstdint>

#include "core/ports/ListViewSink.h"

namespace gobbleroo {

// The rows of one URL list for a list page: the store's table and check marks, read in place, so
// a refill of 300 000 rows is a model reset and copies nothing. The check boxes are the store's
// marks, which its batch moves and deletes act on. A table that changed without a refill (the
// refill failed) is never read: the model shows empty rows and fills itself again at once.
class UrlListModel : public QAbstractListModel, public ListViewSink {
  Q_OBJECT

 public:
  explicit UrlListModel(QObject* parent = nullptr);

  void Refill(const UrlTable& rows, RowTicks& ticks) override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // Ticks or unticks every row, with one change signal for the whole range.
  void SetAllTicked(bool ticked);
  // A few of the longest rows (by characters) as of the last refill, longest first: the row
  // width of the view is the widest of them.
  const QStringList& LongestTexts() const { return longest_; }

 private:
  bool Current() const;
  // Fills from the table as it is now.
  void Resync();

  const UrlTable* rows_ = nullptr;
  RowTicks* ticks_ = nullptr;
  int count_ = 0;
  std::uint64_t version_ = 0;
  mutable bool resyncQueued_ = false;
  QStringList longest_;
};

}  // namespace gobbleroo
