#include "framework/core/scope_holders.h"

#include <gtest/gtest.h>

#include "framework/core/mem_block.h"

namespace {

// Released blocks are given back to the hooks; the sanitizer's leak check shows
// one that is not.
TEST(ScopeHolders, ReleaseOwnedDestroysTheObjectOnlyWhenArmed) {
  CMemBlock* block = new CMemBlock;
  ASSERT_NE(block, nullptr);
  ASSERT_TRUE(block->SetSize(64, 1));
  {
    ReleaseOwned<CMemBlock> owned(&block);
    EXPECT_EQ(owned.armed, 1);
  }
  EXPECT_EQ(block, nullptr);

  block = new CMemBlock;
  {
    ReleaseOwned<CMemBlock> handed_on(&block);
    handed_on.armed = 0;
  }
  ASSERT_NE(block, nullptr);
  {
    ReleaseOwned<CMemBlock> owned(&block);
    owned.Release();
    EXPECT_EQ(block, nullptr);
    block = new CMemBlock;  // a new object in the slot after the release goes too
  }
  EXPECT_EQ(block, nullptr);
  { ReleaseOwned<CMemBlock> empty_slot(&block); }
  { ReleaseOwned<CMemBlock> no_slot; }
}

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
