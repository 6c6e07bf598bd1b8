#include "ImageList.h"

#include "Artwork.h"

namespace gobbleroo {

ImageList::ImageList(const QStringList& captions, const QStringList& warning)
    : captions_(captions) {
  for (const QString& caption : captions) {
    const bool red = warning.contains(caption);
    faces_.push_back(Artwork::ButtonFace(caption, false, red));
    faces_.push_back(Artwork::ButtonFace(caption, true, red));
  }
}

QPixmap ImageList::Face(int index) const {
  if (index < 1 || index > Count()) return {};
  return faces_[static_cast<std::size_t>(index - 1)];
}

QString ImageList::Caption(int index) const {
  if (index < 1 || index > Count()) return {};
  // An "&" marks the letter of the button's key, underlined on the face.
  return QString(captions_.at((index - 1) / 2)).remove(QLatin1Char('&'));
}

}  // namespace gobbleroo
