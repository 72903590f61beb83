#include "framework/core/scope_holders.h"

#include <gtest/gtest.h>

namespace {

TEST(ScopeHolders, FlushOutPointerStoresOnceWhenArmed) {
  int32_t out = -1;
  {
    FlushOutPointer flush(&out, 3);
    flush.value = 9;
    EXPECT_EQ(out, -1);
    flush.Release();
    EXPECT_EQ(out, 9);
    EXPECT_EQ(flush.target, nullptr);
    out = 4;  // a second release (the scope's end) must not store again
  }
  EXPECT_EQ(out, 4);
  {
    FlushOutPointer disarmed(&out, 7);
    disarmed.armed = 0;
  }
  EXPECT_EQ(out, 4);
  { FlushOutPointer untargeted; }
}

}  // namespace
