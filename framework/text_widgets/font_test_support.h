#pragma once
// For tests only: the surroundings fonts need (published resource pools,
// FreeType running, coverage tables built) and the committed Liberation Sans
// file as the one installed font, so that every width, break and caret table
// comes out the same on every machine.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "framework/core/mem_file.h"
#include "framework/core/resource_file.h"
#include "framework/core/resource_pool.h"
#include "framework/core/resource_test_support.h"
#include "framework/text_widgets/font_resource.h"
#include "framework/text_widgets/text_renderer.h"
#include "platform/fonts.h"
#include "platform/dialogs.h"
#include "platform/native_path.h"

namespace font_test {

// Test programs of other folders name the folder of the committed font.
#ifndef TINTORA_TEST_FONT_DIR
#define TINTORA_TEST_FONT_DIR TINTORA_TESTDATA_DIR
#endif
inline std::string TestFontNativePath() { return std::string(TINTORA_TEST_FONT_DIR) + "/liberation_sans_regular.ttf"; }

inline std::u16string TestFontPath() {
  const std::string native = TestFontNativePath();
  const int32_t needed = plat::FromNativePath(native.c_str(), -1, nullptr, 0);
  std::u16string path(static_cast<size_t>(needed), u'\0');
  plat::FromNativePath(native.c_str(), -1, path.data(), needed);
  path.resize(static_cast<size_t>(needed - 1));
  return path;
}

inline std::string TestFontBytes() {
  std::ifstream in(TestFontNativePath(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A font resource's data: the byte count, then the bytes.
inline std::string FontResourceData(const std::string& bytes) {
  return test_resources::U32(static_cast<uint32_t>(bytes.size())) + bytes;
}

class FontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetAppResourcePools(&pools_);
    SetAppResourceFiles({});
    ASSERT_EQ(StartFreeType(), kResultSuccess);
    BuildCoverageTables(1.0f);
    plat::HeadlessFonts::SetInstalled({{u"Liberation Sans", plat::kFontStyleRegular, TestFontPath(), 0}});
    plat::HeadlessDialogs::Reset();
  }
  void TearDown() override {
    pools_.Clear();
    StopFreeType();
    SetAppResourcePools(nullptr);
    SetAppResourceFiles({});
    plat::HeadlessFonts::Reset();
    plat::HeadlessDialogs::Reset();
  }

  CResourcePool& FontPool() { return *pools_.GetPool(kResourcePoolFonts); }

  // A renderer on the test font at a whole pixel size.
  static void UseTestFont(CTextRenderer& renderer, int32_t pixels = 16) {
    renderer.font_name = u"Liberation Sans";
    renderer.pixel_size = pixels;
  }

  CResourcePoolSet pools_;
};

}  // namespace font_test
