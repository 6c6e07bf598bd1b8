#include "HeapTrim.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace gobbleroo {

namespace {

std::size_t FreeBytesHeld() {
#if defined(__GLIBC__)
  return mallinfo2().fordblks;
#else
  return 0;
#endif
}

}  // namespace

HeapTrim::HeapTrim(int periodMs, std::size_t slackBytes, QObject* parent)
    : QObject(parent), slack_(slackBytes) {
  kept_ = FreeBytesHeld();
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { Check(); });
  timer_.start(periodMs);
}

bool HeapTrim::Check() {
  const std::size_t held = FreeBytesHeld();
  // Free memory taken up again lowers the mark: what is freed next counts from there.
  if (held < kept_) kept_ = held;
  if (held < kept_ + slack_) return false;
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
  // Released pages still count as free, so the mark is what is left now, not zero.
  kept_ = FreeBytesHeld();
  return true;
}

}  // namespace gobbleroo
