// The stencils of a painting file: written with the painting, each with its
// bitmap, and made again when the file is read.
#include <gtest/gtest.h>

#include <memory>

#include "app/document/painting_file_test_support.h"
#include "app/tools/stencils/stencil_manager.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/backdrop.h"

namespace {

using painting_test::Chunks;
using painting_test::HeadLength;
using painting_test::PaintingFileTest;
using painting_test::Tags;

// Fixture that runs a real CTN3FrisketManager under the painting file tests. What the writer and
// reader ask of the UI manager is answered by `stencils`, so a file read back fills the same
// manager the test looks into.
class StencilPaintingFileTest : public PaintingFileTest {
 protected:
  void SetUp() override {
    PaintingFileTest::SetUp();
    // The lambda looks `stencils` up at each call, and the 64-bit param reaches the manager as its
    // low and high halves.
    ui.answer = [this](uint32_t message, vCCmdTarget* sender, int64_t param, int32_t set) {
      return stencils->HandleMessage(message, sender, ParamLow(param), ParamHigh(param), set);
    };
    host_.SetSize(160, 120, 0);
    host_.SetVisible(1, 0);
    Canvas()->viewRect = Rect{0, 0, 160, 120};
    Canvas()->zoom = 1.0f;
    stencils = std::make_unique<CTN3FrisketManager>();
    ASSERT_EQ(stencils->Initialise(&host_), kResultSuccess);
  }
  void TearDown() override {
    (void)stencils->HandleMessage(stencil_msg::kDeleteAll, nullptr, 0, 0, 1);
    stencils.reset();
    // The answer captures this fixture and uses `stencils`, so it is dropped before the base class
    // tears down.
    ui.answer = nullptr;
    PaintingFileTest::TearDown();
  }
  // Writing leaves the position at the end of the memory file, hence the rewind before the reader
  // starts.
  ResultCode ReadBack(const std::vector<uint8_t>& bytes) {
    vCMemFile file;
    file.WriteRaw(bytes.data(), static_cast<int32_t>(bytes.size()));
    file.Rewind();
    return ReadPaintingStream(&file, vCString(u"back"), file.GetLength(), &Description(), Canvas());
  }

  CBackdrop host_;
  std::unique_ptr<CTN3FrisketManager> stencils;
};

TEST_F(StencilPaintingFileTest, TheStencilsGroupKeepsEachStencilWithItsBitmap) {
  auto* picture = new CImage8(24, 16);
  {
    CImNav8 nav(picture);
    // The largest value is 23 * 10 + 15 = 245, so the pattern fits a byte without wrapping.
    for (int32_t y = 0; y < 16; ++y)
      for (int32_t x = 0; x < 24; ++x) nav.GetRow(y)[x] = static_cast<uint8_t>(x * 10 + y);
  }
  CFrisketWidget* bitmap = stencils->AddStencil(picture, kStencilBitmap, kStencilMaskAndEdge, vCString(u"Leaf"),
                                                Canvas(), 50, 40);
  CFrisketWidget* ruler =
      stencils->AddStencil(nullptr, kStencilRuler, kStencilEdge, vCString(u"Rule"), Canvas(), 100, 80);
  ASSERT_NE(bitmap, nullptr);
  ASSERT_NE(ruler, nullptr);
  bitmap->Rot = 0.125f;
  bitmap->Loc = Vec2{-12.0f, 7.0f};
  ruler->Len = 240.0f;

  const std::vector<uint8_t> bytes = Written(kSaveLayers | kSaveStencils);
  const std::vector<uint32_t> tags = Tags(Chunks(bytes, HeadLength(true)));
  EXPECT_EQ(std::count(tags.begin(), tags.end(), stencil_tag::kRecord), 2);
  // Two stencils add exactly two chunks at this level, so a stencil's bitmap adds no chunk of its
  // own beside the record.
  EXPECT_EQ(Tags(Chunks(Written(kSaveLayers), HeadLength(true))).size() + 2, tags.size())
      << "without the flag no stencil is written";

  // The manager is emptied first, so the two stencils counted after the read can come only from
  // the file.
  ASSERT_EQ(stencils->HandleMessage(stencil_msg::kDeleteAll, nullptr, 0, 0, 1), kResultSuccess);
  ASSERT_EQ(stencils->CountCurrentStencils(), 0);
  ASSERT_EQ(ReadBack(bytes), kResultSuccess);
  ASSERT_EQ(stencils->CountCurrentStencils(), 2);
  // The reader must keep the order of adding: the bitmap stencil first, the ruler second.
  CFrisketWidget* a = stencils->CurrentStencilAt(0);
  CFrisketWidget* b = stencils->CurrentStencilAt(1);
  EXPECT_EQ(a->name, vCString(u"Leaf"));
  EXPECT_EQ(a->Mode, kStencilMaskAndEdge);
  EXPECT_FLOAT_EQ(a->Rot, 0.125f);
  EXPECT_FLOAT_EQ(a->Loc.x, -12.0f);
  EXPECT_FLOAT_EQ(a->Loc.y, 7.0f);
  ASSERT_NE(a->GetBitmap(), nullptr);
  CImNav8 back(a->GetBitmap());
  ASSERT_EQ(back.GetWidth(), 24);
  // The last pixel of the last row: a slip in width, row order or length would show here.
  EXPECT_EQ(back.GetRow(15)[23], 23 * 10 + 15);
  EXPECT_EQ(b->kind, kStencilRuler);
  // The ruler was added with a null picture and must come back without one.
  EXPECT_EQ(b->GetBitmap(), nullptr);
  EXPECT_FLOAT_EQ(b->Len, 240.0f);
  EXPECT_EQ(b->name, vCString(u"Rule"));
}

}  // namespace
