#include "BrowserAddress.h"

#include <QUrl>

namespace gobbleroo {

QString BrowserAddress::FromWord(const QString& word, const QString& workingFolder) {
  if (word.trimmed().isEmpty()) return {};
  // A relative name is a file only when there is one; otherwise it is a host (example.com).
  const QUrl url = QUrl::fromUserInput(word, workingFolder);
  if (!url.isValid()) return {};
  // Encoded, so the address is one line of plain text whatever the word held.
  return QString::fromLatin1(url.toEncoded());
}

}  // namespace gobbleroo
