#include "app/layers/paint_layer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/cells/paint_cell_nav.h"
#include "app/cells/paint_cell_test_support.h"
#include "app/cells/transform_records.h"
#include "app/layers/layer_test_support.h"
#include "framework/imaging/image_depths.h"

namespace {

using cell_test::Cell;
using cell_test::Paint;
using cell_test::Read;
using layer_test::FakeBackbone;
using layer_test::FakeCanvas;
using layer_test::RecordingUIManager;

class PaintLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backbone_.canvas = &canvas_;
    SetGlobalBackbone(&backbone_);
    SetGlobalUIManager(&ui_);
    ASSERT_EQ(kResultSuccess, layer_.SetSize(200, 150));
  }
  void TearDown() override {
    SetGlobalBackbone(nullptr);
    SetGlobalUIManager(nullptr);
  }
  bool NoticeSent() const {
    for (const auto& message : ui_.messages) {
      if (message.first == kMessageLayerLocked) return true;
    }
    return false;
  }

  FakeCanvas canvas_{200, 150};
  FakeBackbone backbone_;
  RecordingUIManager ui_;
  CLayer layer_;
};

TEST_F(PaintLayerTest, HitTestAnswersWhetherTheCellHoldsPaint) {
  Paint(layer_.cells, 0, 0, Cell(0xFF102030));
  Paint(layer_.cells, 199, 149, Cell(0x00000000, 5));
  EXPECT_EQ(kResultSuccess, layer_.HitTest(Vec2{0.0f, 0.0f}));
  EXPECT_EQ(kResultSuccess, layer_.HitTest(Vec2{199.0f, 149.0f}));
  EXPECT_EQ(kResultHandled, layer_.HitTest(Vec2{5.0f, 5.0f}));
  EXPECT_EQ(kResultHandled, layer_.HitTest(Vec2{200.0f, 0.0f}));
  EXPECT_EQ(kResultHandled, layer_.HitTest(Vec2{0.0f, 150.0f}));
  EXPECT_EQ(kResultHandled, layer_.HitTest(Vec2{-0.5f, 3.0f}));
}

TEST_F(PaintLayerTest, AlphaMaskCoversThePaintedCellsWithItsMargin) {
  Point origin;
  EXPECT_EQ(nullptr, layer_.GetAlphaMask(0, &origin));
  Paint(layer_.cells, 130, 40, Cell(0x7F000000));
  CImage8* one = layer_.GetAlphaMask(0, &origin);
  ASSERT_NE(nullptr, one);
  EXPECT_EQ(1, one->GetWidth());
  EXPECT_EQ(1, one->GetHeight());
  EXPECT_EQ(0x7F, one->GetPixels()[0]);
  EXPECT_EQ((Point{130, 40}), origin);
  one->destroy(1);

  Paint(layer_.cells, 132, 41, Cell(0xFF000000));
  CImage8* wide = layer_.GetAlphaMask(2, &origin);
  ASSERT_NE(nullptr, wide);
  EXPECT_EQ(7, wide->GetWidth());
  EXPECT_EQ(6, wide->GetHeight());
  EXPECT_EQ((Point{128, 38}), origin);
  EXPECT_EQ(0x7F, wide->GetPixels()[2 * wide->GetRowBytes() + 2]);
  EXPECT_EQ(0xFF, wide->GetPixels()[3 * wide->GetRowBytes() + 4]);
  EXPECT_EQ(0, wide->GetPixels()[0]);
  wide->destroy(1);
}

TEST_F(PaintLayerTest, CopyFromIsForPlainPaintLayersOnly) {
  Paint(layer_.cells, 10, 12, Cell(0xFFABCDEF, 7));
  CImage8 grain(4, 4);
  grain.ClearPixels();
  ASSERT_EQ(kResultSuccess, layer_.SetGrainImage(&grain));
  layer_.grainDepth = -0.2f;
  layer_.preservePosition = 1;
  CLayer copy;
  ASSERT_EQ(kResultSuccess, copy.CopyFrom(&layer_));
  EXPECT_EQ(0xFFABCDEFu, Read(copy.cells, 10, 12).colour);
  EXPECT_EQ(-0.2f, copy.grainDepth);
  EXPECT_EQ(1, copy.preservePosition);
  ASSERT_NE(nullptr, copy.grainImage);
  EXPECT_NE(layer_.grainImage, copy.grainImage);

  CLayer text;
  text.layerType = kLayerTypeText;
  EXPECT_EQ(kResultBadParameter, text.CopyFrom(&layer_));
  EXPECT_EQ(0, text.GetWidth());
  EXPECT_EQ(kResultBadParameter, copy.CopyFrom(&text));
  EXPECT_EQ(0xFFABCDEFu, Read(copy.cells, 10, 12).colour);
}

TEST_F(PaintLayerTest, LockedLayersRefuseWithTheNotice) {
  Paint(layer_.cells, 1, 1, Cell(0xFF000001));
  layer_.preservePixels = 1;
  layer_.Clear();
  EXPECT_TRUE(NoticeSent());
  EXPECT_EQ(0xFF000001u, Read(layer_.cells, 1, 1).colour);
  PaperSettings settings;
  settings.scale = 0.9f;
  layer_.PaperSettingsForLayer(&settings, 1);
  EXPECT_EQ(0.5f, layer_.grainScale);

  ui_.messages.clear();
  layer_.preservePixels = 0;
  layer_.lockAll = 1;
  CImage8 grain(2, 2);
  layer_.SetGrainImage(&grain);
  EXPECT_TRUE(NoticeSent());
  EXPECT_EQ(nullptr, layer_.grainImage);
}

TEST_F(PaintLayerTest, PaperSettingsAreReadAndApplied) {
  PaperSettings read;
  read.colour = 0x12345678;
  ASSERT_EQ(kResultSuccess, layer_.PaperSettingsForLayer(&read, 0));
  EXPECT_EQ(nullptr, read.grainImage);
  EXPECT_EQ(0.5f, read.scale);
  EXPECT_EQ(0.5f, read.depth);
  EXPECT_EQ(0u, read.colour);

  CImage8 grain(3, 5);
  grain.ClearPixels();
  PaperSettings apply;
  apply.scale = 0.8f;
  apply.depth = 0.1f;
  apply.grainImage = &grain;
  backbone_.messages.clear();
  // Through the layer's message, as the panes send it.
  ASSERT_EQ(kResultSuccess,
            layer_.HandleMessage(kMessagePaperSettings, reinterpret_cast<vCCmdTarget*>(&apply), -1, -1, 1));
  EXPECT_EQ(0.8f, layer_.grainScale);
  EXPECT_EQ(0.1f, layer_.grainDepth);
  ASSERT_NE(nullptr, layer_.grainImage);
  EXPECT_EQ(5, layer_.grainImage->GetHeight());
  ASSERT_EQ(1u, backbone_.messages.size());
  EXPECT_EQ(kMessageLayersChanged, backbone_.messages[0]);
}

TEST_F(PaintLayerTest, CanvasResizeKeepsTheGrainUnderThePaint) {
  CanvasResizeRecord same;
  same.newWidth = 200;
  same.newHeight = 150;
  same.stretch = 1;
  layer_.grainScale = 0.3f;
  layer_.AdjustForCanvasResize(same, Point{200, 150});
  EXPECT_NEAR(0.3f, layer_.grainScale, 1e-6);

  CanvasResizeRecord doubled = same;
  doubled.newWidth = 400;
  doubled.newHeight = 300;
  layer_.grainScale = 0.5f;
  layer_.AdjustForCanvasResize(doubled, Point{200, 150});
  EXPECT_NEAR(std::sqrt(0.5f), layer_.grainScale, 1e-6);
  EXPECT_EQ((Vec2{-100.0f, -75.0f}), layer_.grainOffset);

  CanvasResizeRecord moved;
  moved.newWidth = 100;
  moved.newHeight = 150;
  moved.offsetX = 7;
  layer_.grainOffset = Vec2{};
  layer_.AdjustForCanvasResize(moved, Point{200, 150});
  EXPECT_EQ((Vec2{57.0f, 0.0f}), layer_.grainOffset);
}

TEST_F(PaintLayerTest, ConvertIntoHandsTheContentOver) {
  Paint(layer_.cells, 50, 60, Cell(0xFF00AA00));
  CImage8 grain(4, 2);
  grain.ClearPixels();
  ASSERT_EQ(kResultSuccess, layer_.SetGrainImage(&grain));
  layer_.name = u"Moved";
  CLayer target;
  ASSERT_EQ(kResultSuccess, layer_.ConvertInto(&target));
  EXPECT_EQ(0xFF00AA00u, Read(target.cells, 50, 60).colour);
  EXPECT_EQ(1, layer_.IsEmpty());
  EXPECT_EQ(nullptr, layer_.grainImage);
  ASSERT_NE(nullptr, target.grainImage);
  EXPECT_EQ(u"Moved", target.name);
  EXPECT_EQ(200, target.GetWidth());
}

TEST_F(PaintLayerTest, CellFlagsAreSetOnPaintedCellsOnly) {
  Paint(layer_.cells, 3, 3, Cell(0xFF000000));
  Paint(layer_.cells, 4, 3, Cell(0x00000000, 0, 0, 9));
  Paint(layer_.cells, 5, 3, Cell(0x00FFFFFF));
  layer_.FlagPaintedCells();
  EXPECT_EQ(1, Read(layer_.cells, 3, 3).GetFlag());
  EXPECT_EQ(1, Read(layer_.cells, 4, 3).GetFlag());
  EXPECT_EQ(0, Read(layer_.cells, 5, 3).GetFlag());
  layer_.ClearCellFlags();
  EXPECT_EQ(0, Read(layer_.cells, 3, 3).GetFlag());
}

TEST_F(PaintLayerTest, QuarterTurnSwapsTheSize) {
  Paint(layer_.cells, 0, 0, Cell(0xFF000000));
  ASSERT_EQ(kResultSuccess, layer_.Rotate90(1));
  EXPECT_EQ(150, layer_.GetWidth());
  EXPECT_EQ(200, layer_.GetHeight());
  EXPECT_EQ(0xFF000000u, Read(layer_.cells, 149, 0).colour);
  EXPECT_EQ((Rect{0, 0, 150, 200}), layer_.previewDirty);
}

TEST_F(PaintLayerTest, SurfaceHeightRaisesTheReliefOfOpaqueLayersOnly) {
  CLayer layer;
  ASSERT_EQ(kResultSuccess, layer.SetSize(130, 3));
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 130; ++x) Paint(layer.cells, x, y, Cell(0xFD101010, x == 5 ? 900 : 10, 0x40, 7));
  }
  Paint(layer.cells, 0, 0, Cell(0x80101010, 10));
  ASSERT_EQ(kResultSuccess, layer.ApplySurfaceHeight(60));
  EXPECT_EQ(10, Read(layer.cells, 1, 1).height);
  EXPECT_EQ(0x40, Read(layer.cells, 1, 1).gloss);

  Paint(layer.cells, 0, 0, Cell(0xFF101010, 10));
  ASSERT_EQ(kResultSuccess, layer.ApplySurfaceHeight(60));
  EXPECT_EQ(60, Read(layer.cells, 1, 1).height);
  EXPECT_EQ(900, Read(layer.cells, 5, 2).height);
  EXPECT_EQ(251, Read(layer.cells, 1, 1).gloss);
  EXPECT_EQ(0, Read(layer.cells, 1, 1).metal);
}

TEST_F(PaintLayerTest, TransformContentMovesThePaintUnlessThePositionIsLocked) {
  Paint(layer_.cells, 20, 30, Cell(0xFF445566));
  TransformRecord record;
  InitTransformRecord(&record);
  record.offsetX = 4.0f;
  layer_.preservePosition = 1;
  layer_.TransformContent(record, Point{200, 150}, 1);
  EXPECT_TRUE(NoticeSent());
  EXPECT_EQ(0xFF445566u, Read(layer_.cells, 20, 30).colour);

  layer_.preservePosition = 0;
  ASSERT_EQ(kResultSuccess, layer_.TransformContent(record, Point{200, 150}, 1));
  EXPECT_EQ(0xFF445566u, Read(layer_.cells, 24, 30).colour);
  EXPECT_EQ(0u, Read(layer_.cells, 20, 30).colour);

  // Without a front canvas nothing is moved.
  backbone_.canvas = nullptr;
  ASSERT_EQ(kResultSuccess, layer_.TransformContent(record, Point{200, 150}, 1));
  EXPECT_EQ(0xFF445566u, Read(layer_.cells, 24, 30).colour);
}

}  // namespace
