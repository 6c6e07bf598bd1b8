#pragma once

#include <QJsonObject>
#include <QString>
#include <string>

namespace gobbleroo {

// The text at key of a protocol message's object; "" when it is missing or not text.
inline QString Text(const QJsonObject& object, const char* key) {
  return object.value(QLatin1String(key)).toString();
}

inline std::string Std(const QString& text) {
  return text.toStdString();
}

}  // namespace gobbleroo
