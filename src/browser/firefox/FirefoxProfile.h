#pragma once

#include <QString>

namespace gobbleroo {

// The protected Firefox profile as the program writes it before each start: the preferences that
// let the browser load our unsigned extension without asking and start on an empty page, the
// extension (a folder of ours, named to the browser by a proxy file in the profile), and the
// native-messaging manifest that lets the extension start our executable's host mode.
class FirefoxProfile {
 public:
  // The extension's id; the browser passes it to the host it starts.
  static constexpr char kExtensionId[] = "guard@gobbleroo.invalid";
  // The host's name, and the manifest's file name without ".json".
  static constexpr char kHostName[] = "gobbleroo_guard";

  // Where this browser looks for the user's native-messaging manifests: $HOME's, and only there.
  static QString NativeHostsFolder();
  static QString ExtensionFolder(const QString& profileDir);

  // hostProgram: the executable the browser starts as the host. Files whose text is already right
  // are left alone: a changed extension is installed again at the start, and requests of that
  // moment are not screened. False with problem set when something cannot be written.
  static bool Write(const QString& profileDir, const QString& hostProgram,
                    const QString& nativeHostsFolder, QString& problem);
};

}  // namespace gobbleroo
