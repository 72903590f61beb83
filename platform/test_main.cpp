// Test programs run on the headless backend: memory surfaces, a manual clock,
// scripted dialog answers. Nothing here touches a display. Each runs in a
// temporary folder of its own (platform/testing/private_temporary_folder.h).
#include <gtest/gtest.h>

#include "platform/backend.h"
#include "platform/testing/private_temporary_folder.h"

int main(int argc, char** argv) {
  plat::SelectBackend(plat::Backend::kHeadless);
  ::testing::InitGoogleTest(&argc, argv);
  const tintora_test::PrivateTemporaryFolder temporary;
  if (!temporary.Made()) return 1;
  return RUN_ALL_TESTS();
}
