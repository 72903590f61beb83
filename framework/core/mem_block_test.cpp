#include "framework/core/mem_block.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

TEST(MemBlock, SetSizeKeepsTheLeadingElementsAndZeroFillClearsEverything) {
  CMemBlockT<int32_t> block;
  EXPECT_EQ(block.size, 0);
  EXPECT_EQ(block.data, nullptr);
  ASSERT_TRUE(block.SetSize(4, 0));
  for (int32_t i = 0; i < 4; ++i) block.data[i] = i + 1;
  ASSERT_TRUE(block.SetSize(1000, 0));
  EXPECT_EQ(block.size, 1000);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(block.data[i], i + 1);
  block.data[999] = 5;
  ASSERT_TRUE(block.SetSize(2, 0));
  EXPECT_EQ(block.data[1], 2);

  int32_t* const data = block.data;
  ASSERT_TRUE(block.SetSize(2, 1));  // same size: same storage, all of it cleared
  EXPECT_EQ(block.data, data);
  EXPECT_EQ(block.data[0], 0);
  EXPECT_EQ(block.data[1], 0);

  ASSERT_TRUE(block.SetSize(6, 1));
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(block.data[i], 0);
}

TEST(MemBlock, SizeZeroReleasesAndFailuresKeepTheOldBlock) {
  CMemBlock bytes;
  EXPECT_TRUE(bytes.SetSize(0, 1));  // nothing to release yet
  ASSERT_TRUE(bytes.SetSize(3, 0));
  std::memcpy(bytes.data, "abc", 3);
  uint8_t* const data = bytes.data;

  CMemBlockT<double> wide;
  EXPECT_FALSE(wide.SetSize(INT32_MAX, 0));  // more bytes than the hooks can be asked for
  EXPECT_EQ(wide.data, nullptr);
  EXPECT_FALSE(bytes.SetSize(-1, 1));
  EXPECT_EQ(bytes.data, data);
  EXPECT_EQ(bytes.size, 3);
  EXPECT_EQ(std::memcmp(bytes.data, "abc", 3), 0);

  EXPECT_TRUE(bytes.SetSize(0, 0));
  EXPECT_EQ(bytes.data, nullptr);
  EXPECT_EQ(bytes.size, 0);
}

// The memory of a foreign block is read in place and never resized or released
// (releasing a stack buffer would be caught by the sanitizer).
TEST(MemBlock, ForeignMemoryIsNeverResizedOrReleased) {
  uint8_t buffer[4] = {1, 2, 3, 4};
  CMemBlock* block = new vCOSMemBlock(buffer, 4);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->data, buffer);
  EXPECT_EQ(block->size, 4);
  EXPECT_FALSE(block->SetSize(8, 1));
  EXPECT_FALSE(block->SetSize(0, 0));
  EXPECT_EQ(block->data, buffer);
  EXPECT_EQ(block->size, 4);
  EXPECT_EQ(buffer[3], 4);
  block->destroy(1);
}

TEST(MemBlock, DestroyReleasesTheDataAndTheBlock) {
  CMemBlockT<float>* block = new CMemBlockT<float>;
  ASSERT_NE(block, nullptr);
  ASSERT_TRUE(block->SetSize(100, 1));
  block->destroy(1);
}

}  // namespace
