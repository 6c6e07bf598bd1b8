#pragma once

#include <QPixmap>
#include <QString>
#include <QStringList>
#include <vector>

namespace gobbleroo {

// A window's button faces, addressed from 1: caption k has its released face at 2k - 1 and its
// pressed face at 2k.
class ImageList {
 public:
  // Captions in warning are drawn in red. An "&" before a letter underlines it (the button's
  // key); the caption read back leaves it out.
  explicit ImageList(const QStringList& captions, const QStringList& warning = {});
  // Face index (1-based); an index outside the list gives an empty picture.
  QPixmap Face(int index) const;
  QString Caption(int index) const;
  int Count() const { return static_cast<int>(faces_.size()); }

 private:
  std::vector<QPixmap> faces_;
  QStringList captions_;
};

}  // namespace gobbleroo
