#include "platform/HeapTrim.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define GOBBLEROO_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GOBBLEROO_OWN_ALLOCATOR 1
#endif
#endif

namespace gobbleroo {
namespace {

std::size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t size = 0;
  std::size_t resident = 0;
  statm >> size >> resident;
  return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

TEST(HeapTrimTest, MemoryFreedAfterALargePieceOfWorkGoesBackToTheSystem) {
#if defined(GOBBLEROO_OWN_ALLOCATOR) || !defined(__GLIBC__)
  GTEST_SKIP() << "only the C library's allocator keeps freed memory this way";
#endif
  HeapTrim trim(3600000);
  trim.Check();  // what was freed before this test

  // Many small blocks, as a list's entries are; a few of them stay, as some entries do, so what
  // is freed between them stays in the heap.
  constexpr std::size_t kBlocks = 64 * 1024;
  constexpr std::size_t kBlockSize = 1000;
  std::vector<std::unique_ptr<char[]>> blocks(kBlocks);
  for (auto& block : blocks) {
    block.reset(new char[kBlockSize]);
    std::memset(block.get(), 1, kBlockSize);
  }
  for (std::size_t i = 0; i < kBlocks; ++i) {
    if (i % 64 != 63) blocks[i].reset();
  }
  const std::size_t before = ResidentBytes();

  EXPECT_TRUE(trim.Check());
  EXPECT_LT(ResidentBytes() + (std::size_t{40} << 20), before)
      << "resident before " << before << ", after " << ResidentBytes();
  // Nothing freed since: nothing to give back.
  EXPECT_FALSE(trim.Check());
}

}  // namespace
}  // namespace gobbleroo
