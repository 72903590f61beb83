// Test programs run on the headless backend: memory surfaces, a manual clock,
// scripted dialog answers. Nothing here touches a display.
#include <gtest/gtest.h>

#include "platform/backend.h"

int main(int argc, char** argv) {
  plat::SelectBackend(plat::Backend::kHeadless);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
