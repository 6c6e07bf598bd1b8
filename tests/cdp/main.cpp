#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstring>
#include <memory>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Test discovery only lists; it must not need the Qt environment.
  std::unique_ptr<QCoreApplication> app;
  if (!::testing::GTEST_FLAG(list_tests)) app = std::make_unique<QCoreApplication>(argc, argv);
  return RUN_ALL_TESTS();
}
