#pragma once

#include <QObject>
#include <QTimer>
#include <cstddef>

namespace gobbleroo {

// Gives the memory freed after a large piece of work (the lists loaded, a browser's rules built
// and sent) back to the system. The allocator keeps freed memory for later use, and a resident
// program would otherwise hold its highest mark for good.
class HeapTrim : public QObject {
 public:
  // Checks every periodMs; trims once the allocator holds slackBytes more free memory than it
  // kept after the last trim.
  explicit HeapTrim(int periodMs = 2000, std::size_t slackBytes = std::size_t{8} << 20,
                    QObject* parent = nullptr);

  // One check: true when it trimmed.
  bool Check();

 private:
  QTimer timer_;
  std::size_t slack_;
  std::size_t kept_ = 0;  // free bytes the allocator still held after the last trim
};

}  // namespace gobbleroo
