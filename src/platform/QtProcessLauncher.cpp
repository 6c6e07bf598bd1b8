/*
 * Converts the program name and its arguments to Qt strings, then starts the program detached.
 */
#include "QtProcessLauncher.h"

#include <QProcess>
#include <QStringList>

namespace gobbleroo {

void QtProcessLauncher::Start(const std::string& program,
                              const std::vector<std::string>& arguments) {
  QStringList words;
  // A word with spaces stays one argument, because no shell splits it.
  for (const std::string& word : arguments) words.append(QString::fromStdString(word));
  QProcess::startDetached(QString::fromStdString(program), words);
}

}  // namespace gobbleroo
