#include "UrlListView.h"

#include <QHeaderView>

#include "UrlListDelegate.h"
#include "ui/skin/ScrollBarStyle.h"

namespace gobbleroo {

UrlListView::UrlListView(QWidget* parent)
    : QListView(parent),
      model_(new UrlListModel(this)),
      header_(new QHeaderView(Qt::Horizontal, this)) {
  setUniformItemSizes(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setModel(model_);
  // Rows as wide as the longest address, reached with the horizontal scroll bar.
  setItemDelegate(new UrlListDelegate(*model_, this));
  setTextElideMode(Qt::ElideNone);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  ScrollBarStyle::Apply(this);
  // One column with its header, as in a report view; clicking it does nothing.
  header_->setObjectName(QStringLiteral("ColumnHeader"));
  header_->setModel(model_);
  header_->setSectionsClickable(false);
  header_->setSectionResizeMode(QHeaderView::Stretch);
  header_->setFocusPolicy(Qt::NoFocus);
  setViewportMargins(0, header_->sizeHint().height(), 0, 0);
}

void UrlListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                              const QList<int>& roles) {
  if (roles == QList<int>{Qt::CheckStateRole}) {
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    return;
  }
  QListView::dataChanged(topLeft, bottomRight, roles);
}

void UrlListView::resizeEvent(QResizeEvent* event) {
  QListView::resizeEvent(event);
  const QRect area = viewport()->geometry();
  header_->setGeometry(area.left(), area.top() - header_->sizeHint().height(), area.width(),
                       header_->sizeHint().height());
}

}  // namespace gobbleroo
