#pragma once

#include <QStyledItemDelegate>

namespace gobbleroo {

class UrlListModel;

// Draws the rows of a list view as the platform does, but sizes every row to the widest address
// of the list, so that the view scrolls sideways to it instead of cutting addresses short. With
// uniform row sizes the view asks for one size only, so the width costs nothing per row.
class UrlListDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  UrlListDelegate(const UrlListModel& model, QObject* parent);

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

 private:
  const UrlListModel& model_;
  // While sizing: the text to size the row for.
  mutable QString sizing_;
  mutable bool sizingRow_ = false;
};

}  // namespace gobbleroo
