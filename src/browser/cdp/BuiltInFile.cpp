#include "BuiltInFile.h"

#include <QFile>

namespace gobbleroo {

bool BuiltInFile::Read(const QString& name, QByteArray& text, QString& problem) {
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) {
    problem = name + QStringLiteral(": not built into the program (") + file.errorString() +
              QLatin1Char(')');
    return false;
  }
  text = file.readAll();
  return true;
}

}  // namespace gobbleroo
