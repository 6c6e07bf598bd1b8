/*
 * Asks Qt for the modifier keys held now, answering false when no QGuiApplication exists to ask.
 */
#include "GuiKeyboardState.h"

#include <QGuiApplication>

namespace gobbleroo {

bool GuiKeyboardState::ControlKeyDown() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return false;
  return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

}  // namespace gobbleroo
