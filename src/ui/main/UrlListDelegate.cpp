/*
 * Gives every row the width of the widest candidate text by letting the base class size a row
 * whose text has been swapped. sizeHint picks the text and raises a flag, and initStyleOption,
 * called by the base sizeHint, does the swap.
 */
#include "UrlListDelegate.h"

#include "UrlListModel.h"

namespace gobbleroo {

UrlListDelegate::UrlListDelegate(const UrlListModel& model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model) {}

QSize UrlListDelegate::sizeHint(const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  // The longest texts by length; the widest of them as drawn sets the width.
  sizing_.clear();
  // Below any real width, so the first candidate is taken even if it measures 0.
  int widest = -1;
  for (const QString& text : model_.LongestTexts()) {
    const int width = option.fontMetrics.horizontalAdvance(text);
    if (width > widest) {
      widest = width;
      sizing_ = text;
    }
  }
  sizingRow_ = true;
  const QSize size = QStyledItemDelegate::sizeHint(option, index);
  sizingRow_ = false;
  return size;
}

void UrlListDelegate::initStyleOption(QStyleOptionViewItem* option,
                                      const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  if (sizingRow_) option->text = sizing_;
}

}  // namespace gobbleroo
