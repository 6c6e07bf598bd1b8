#include "UrlListView.h"

namespace gobbleroo {

UrlListView::UrlListView(QWidget* parent) : QListView(parent), model_(new UrlListModel(this)) {
  setUniformItemSizes(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setModel(model_);
}

}  // namespace gobbleroo
