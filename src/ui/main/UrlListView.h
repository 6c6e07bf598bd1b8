#pragma once

#include <QHeaderView>
#include <QListView>

#include "UrlListModel.h"

namespace gobbleroo {

// The list view of a list page over its own model: check boxes, and uniform row sizes, without
// which the layout measures every one of up to 300 000 rows.
class UrlListView : public QListView {
  Q_OBJECT

 public:
  explicit UrlListView(QWidget* parent = nullptr);

  // The sink to hand to the store for this view's list.
  UrlListModel& Model() { return *model_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // A tick changes one row's check box and nothing of the layout: it repaints that row only.
  // The list view's own handling lays out every row again (its cost grows with the list).
  void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                   const QList<int>& roles = QList<int>()) override;

 private:
  UrlListModel* model_;  // a child of the view
  QHeaderView* header_;  // a child of the view, above its rows
};

}  // namespace gobbleroo
