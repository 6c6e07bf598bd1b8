#include "WindowFront.h"

#include <QWindow>

#include "core/ErrorLocation.h"
#include "core/Failure.h"
#include "core/ReportError.h"

namespace gobbleroo {

void WindowFront::BringToFront(QWidget* window, std::int16_t topMost, ErrorReporter& reporter) {
  Trap(reporter, loc::kBringToFront, [&] {
    if (window == nullptr) throw Failure(Failure::kInternalError, "no window to bring to front");
    Qt::WindowFlags flags = window->windowFlags();
    if (topMost == -1) flags |= Qt::WindowStaysOnTopHint;
    if (topMost == 0) flags &= ~Qt::WindowStaysOnTopHint;
    if (flags != window->windowFlags()) {
      // setWindowFlags would hide the window (and end a modal dialog's loop): change the flags
      // on the live native window instead.
      window->overrideWindowFlags(flags);
      if (QWindow* handle = window->windowHandle()) handle->setFlags(flags);
    }
    if (!window->isVisible()) {
      const bool quiet = window->testAttribute(Qt::WA_ShowWithoutActivating);
      window->setAttribute(Qt::WA_ShowWithoutActivating, true);
      window->show();
      window->setAttribute(Qt::WA_ShowWithoutActivating, quiet);
    }
    window->raise();
  });
}

}  // namespace gobbleroo
