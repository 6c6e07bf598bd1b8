/*
 * Holds the start-up steps that take more than one call on a window.
 */
#include "ProgramWindows.h"

#include <QCoreApplication>

namespace gobbleroo {

void ProgramWindows::AnnounceCheck() {
  splash_.SetStatus(QStringLiteral("Checking for newer version"));
  // Painted before the network access holds the thread.
  QCoreApplication::processEvents();
}

void ProgramWindows::ShowMainWindow() {
  mainWindow_.show();
  mainWindow_.raise();
}

void ProgramWindows::BringTipsToFront() {
  // Raised only if still visible: tips never shown, or closed meanwhile, stay out of sight.
  if (tips_.isVisible()) tips_.raise();
}

void ProgramWindows::ShowTutorial() {
  tutorial_.show();
  tutorial_.raise();
}

void ProgramWindows::BringNewReleaseToFront() {
  if (newRelease_.isVisible()) newRelease_.raise();
}

}  // namespace gobbleroo
