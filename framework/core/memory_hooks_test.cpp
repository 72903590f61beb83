#include "framework/core/memory_hooks.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(MemoryHooks, TinyRequestsAreServedAndFreeingNullIsHarmless) {
  for (uint32_t size : {0u, 1u}) {
    void* block = MemAlloc(size);
    ASSERT_NE(block, nullptr);
    MemFree(block);
  }
  MemFree(nullptr);
}

TEST(MemoryHooks, ReallocateKeepsContentsAndNullAllocates) {
  char* block = static_cast<char*>(MemRealloc(nullptr, 4));
  ASSERT_NE(block, nullptr);
  std::memcpy(block, "abc", 4);
  block = static_cast<char*>(MemRealloc(block, 4096));
  ASSERT_NE(block, nullptr);
  EXPECT_STREQ(block, "abc");
  MemFree(block);
  EXPECT_GT(MemAvailable(), 0u);
}
