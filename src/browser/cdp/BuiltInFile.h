#pragma once

#include <QByteArray>
#include <QString>

namespace gobbleroo {

// A file built into the program as a resource (the extensions' scripts and manifests), read whole
// as it was written in the source tree.
class BuiltInFile {
 public:
  // Reads the resource name (":/..."); false, with problem saying so, when the program lacks it.
  static bool Read(const QString& name, QByteArray& text, QString& problem);
};

}  // namespace gobbleroo
