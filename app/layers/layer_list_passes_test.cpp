/*
 * Runs a real layer manager against a fake canvas, backbone and UI dispatcher, and checks its
 * passes over the layer list. The tests paint single cells into layers, call a pass, and read the
 * outcome from layer sizes, hit tests, the current index or the recorded commands. The fixture
 * registers its fakes as global services before each test and takes them away afterwards. A test
 * that needs another canvas size sets it before Build, which copies that size into the new
 * project.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/cells/paint_cell_nav.h"
#include "app/cells/paint_cell_test_support.h"
#include "app/layers/layer_manager.h"
#include "app/layers/layer_test_support.h"
#include "app/layers/layer_transform_services.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"

namespace {

using cell_test::Cell;
using cell_test::Paint;
using layer_test::FakeBackbone;
using layer_test::FakeCanvas;
using layer_test::LayerStrings;

// Runs the UI commands it is given by recording their ids.
class Dispatch : public vCCmdTarget, public CUICommandDispatch {
 public:
  ResultCode ExecuteCommand(uint32_t id, int64_t parameter, int64_t, vCCmdTarget*) override {
    commands.emplace_back(id, parameter);
    return kResultSuccess;
  }
  std::vector<std::pair<uint32_t, int64_t>> commands;
};

// A sticker layer that moves single stickers.
class StickerLayer : public CLayer, public CStickerLayerOperations {
 public:
  // The type set here leads TransformLayerAt into its sticker branch.
  StickerLayer() { layerType = kLayerTypeSticker; }
  int32_t GetStickerCount() override { return 1; }
  // Returning kResultCompleted lets the test tell the sticker's result from the plain success that
  // TransformLayerAt gives on its other paths.
  ResultCode BeginStickerTransform(int32_t flag) override {
    begun.push_back(flag);
    return kResultCompleted;
  }
  ResultCode RenderStickersAgain(vCProgress*) override { return kResultSuccess; }
  int32_t GetStickerMode() override { return mode; }
  int32_t mode = 1;
  std::vector<int32_t> begun;
};

// The manager creates its sticker layers through this factory, which is why the sticker test can
// cast the new layer to StickerLayer and read what it recorded.
class Factory : public CLayerKindFactory {
 public:
  CLayer* NewTextLayer() override { return new CLayer(); }
  CLayer* NewStickerLayer() override { return new StickerLayer(); }
};

class LayerPassesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    canvas_.manager = &manager_;
    manager_.SetCanvas(&canvas_);
    backbone_.canvas = &canvas_;
    SetGlobalBackbone(&backbone_);
    SetGlobalUIManager(&dispatch_);
    SetLayerKindFactory(&factory_);
  }
  // The globals point at members of the fixture, so they are cleared while those members still
  // exist.
  void TearDown() override {
    SetLayerKindFactory(nullptr);
    SetGlobalUIManager(nullptr);
    SetGlobalBackbone(nullptr);
  }
  // The reset already leaves one paint layer, so the loop starts at 1: Build(3) creates two more,
  // at indexes 1 and 2. The group update at the end refreshes the effective values that picking
  // reads.
  void Build(int32_t paintLayers) {
    CProjectInfo project;
    project.width = canvas_.width;
    project.height = canvas_.height;
    ASSERT_EQ(kResultSuccess, manager_.ResetForNewPainting(project));
    for (int32_t i = 1; i < paintLayers; ++i) ASSERT_EQ(kResultSuccess, manager_.CreateLayer(i, kLayerTypePaint));
    manager_.UpdateLayerGroups();
  }
  CLayer* Layer(int32_t i) { return AsPaintLayer(manager_.GetLayer(i)); }
  static CanvasResizeRecord Request(int32_t w, int32_t h, int32_t x, int32_t y, int32_t stretch) {
    CanvasResizeRecord r;
    r.newWidth = w;
    r.newHeight = h;
    r.offsetX = x;
    r.offsetY = y;
    r.stretch = stretch;
    return r;
  }

  LayerStrings strings_;
  // Canvas and manager point at each other. Members are destroyed in reverse order, so the manager
  // goes first and its canvas is still there.
  FakeCanvas canvas_{100, 100};
  CLayerManager manager_;
  FakeBackbone backbone_;
  Dispatch dispatch_;
  Factory factory_;
};

TEST_F(LayerPassesTest, ResizeMovesGrainAndSurfaceWithThePlacedContent) {
  Build(2);
  manager_.grainOffset = Vec2{1.0f, 2.0f};
  ASSERT_EQ(kResultSuccess, manager_.ResizeAllLayers(Request(200, 100, 3, 4, 0), Point{100, 100}));
  // Width 100 to 200 moves the centre by -50 and the placement adds 3, so x ends at -46. The
  // height stays the same, so y gets only the offset of 4.
  EXPECT_FLOAT_EQ(1.0f - 50.0f + 3.0f, manager_.grainOffset.x);
  EXPECT_FLOAT_EQ(2.0f + 4.0f, manager_.grainOffset.y);
  EXPECT_FLOAT_EQ(-47.0f, manager_.GetSurfaceSettings().offsetX);
  EXPECT_FLOAT_EQ(4.0f, manager_.GetSurfaceSettings().offsetY);
  EXPECT_EQ(0.5f, manager_.paperScale);  // placed content keeps its scale
  for (int32_t i = 0; i < 2; ++i) EXPECT_EQ(200, Layer(i)->GetWidth());
  ASSERT_NE(nullptr, manager_.GetCompositeCache());
  EXPECT_EQ(200, manager_.GetCompositeCache()->GetWidth());
}

TEST_F(LayerPassesTest, ScalingToHalfSizeHalvesThePaperScaleFactor) {
  Build(1);
  // Reads the settings first and changes only the scale, so the other values go back as they were.
  // The last argument of 0 leaves the surface image alone.
  SurfaceSettings surface = manager_.GetSurfaceSettings();
  surface.scale = 0.5f;
  ASSERT_EQ(kResultSuccess, manager_.SurfaceSettingsIO(&surface, 1, 0));
  manager_.paperScale = 0.5f;  // factor 1.0
  // The extra offset plays no part when the content is scaled.
  ASSERT_EQ(kResultSuccess, manager_.ResizeAllLayers(Request(50, 50, 7, 7, 1), Point{100, 100}));
  // Both ratios are 0.5, so factor 1.0 becomes 0.5, the lowest one allowed, and that is setting 0.
  // The curve works in floats, hence the tolerance.
  EXPECT_NEAR(0.0f, manager_.paperScale, 1e-6);
  EXPECT_NEAR(0.0f, manager_.GetSurfaceSettings().scale, 1e-6);
  // Half of 100 - 50 is 25; the 7 from the request must not show up here.
  EXPECT_FLOAT_EQ(25.0f, manager_.GetSurfaceSettings().offsetX);
  EXPECT_EQ(50, Layer(0)->GetHeight());
}

TEST_F(LayerPassesTest, TurnAndMirrorReachEveryLayerAndTheCache) {
  canvas_.width = 30;
  canvas_.height = 20;
  Build(2);
  Paint(Layer(1)->cells, 0, 0, Cell(0xFF112233));
  canvas_.width = 20;  // the canvas turns first
  canvas_.height = 30;
  ASSERT_EQ(kResultSuccess, manager_.RotateAllLayers(1));
  for (int32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(20, Layer(i)->GetWidth());
    EXPECT_EQ(30, Layer(i)->GetHeight());
  }
  EXPECT_EQ(30, manager_.GetCompositeCache()->GetHeight());
  EXPECT_EQ(kResultSuccess, Layer(1)->HitTest(Vec2{19.0f, 0.0f}));  // clockwise: top-left goes top-right
  ASSERT_EQ(kResultSuccess, manager_.FlipAllLayers());
  // The painted cell goes from (19, 0) to (0, 29) on the 20x30 layer, the opposite corner, so a
  // flip reverses both axes.
  EXPECT_EQ(kResultSuccess, Layer(1)->HitTest(Vec2{0.0f, 29.0f}));
}

TEST_F(LayerPassesTest, FindLayerAtSkipsLayersThatMayNotBePicked) {
  Build(5);
  for (int32_t i = 0; i < 5; ++i) Paint(Layer(i)->cells, 10, 10, Cell(0xFF0000FF));
  // Each of the three upper layers is ruled out for a different reason, which leaves index 1 as
  // the topmost candidate.
  Layer(4)->visible = 0;
  Layer(3)->opacity = 0.0f;
  Layer(2)->preservePosition = 1;
  // Visibility and opacity count only through their effective values, so they need this update.
  // The lockAll flag set further down is read directly and needs none.
  manager_.UpdateLayerGroups();
  int32_t index = 99;
  EXPECT_EQ(kResultSuccess, manager_.FindLayerAt(Vec2{10.0f, 10.0f}, &index));
  EXPECT_EQ(1, index);
  Layer(1)->lockAll = 1;
  EXPECT_EQ(kResultSuccess, manager_.FindLayerAt(Vec2{10.0f, 10.0f}, &index));
  EXPECT_EQ(0, index);
  EXPECT_EQ(kResultHandled, manager_.FindLayerAt(Vec2{50.0f, 50.0f}, &index));
  // The miss has to overwrite the 0 left by the search before it.
  EXPECT_EQ(-1, index);
}

TEST_F(LayerPassesTest, TransformLayerAtTheCurrentLayer) {
  Build(2);
  manager_.SetCurrentLayer(1);
  // An empty current paint layer: nothing to transform.
  EXPECT_EQ(kResultSuccess, manager_.TransformLayerAt(Vec2{5.5f, 5.5f}, 0));
  EXPECT_TRUE(dispatch_.commands.empty());
  // Painted, but not under the point: the transform opens on the layer.
  Paint(Layer(1)->cells, 40, 40, Cell(0xFF00FF00));
  EXPECT_EQ(kResultSuccess, manager_.TransformLayerAt(Vec2{5.5f, 5.5f}, 0));
  ASSERT_EQ(1u, dispatch_.commands.size());
  EXPECT_EQ(0xB2DFA05Bu, dispatch_.commands[0].first);
  // A selection transforms the current layer even for all layers.
  CImage16 mask(100, 100);
  canvas_.mask = &mask;
  // This call asks for all layers, yet the mask keeps it on the current layer and a second command
  // is recorded.
  EXPECT_EQ(kResultSuccess, manager_.TransformLayerAt(Vec2{5.5f, 5.5f}, 1));
  EXPECT_EQ(2u, dispatch_.commands.size());
  // The mask is a local variable and the canvas outlives it, so the pointer is cleared before the
  // test ends.
  canvas_.mask = nullptr;
}

TEST_F(LayerPassesTest, TransformLayerAtAStickerLayerMovesItsSticker) {
  Build(1);
  ASSERT_EQ(kResultSuccess, manager_.CreateLayer(1, kLayerTypeSticker));
  manager_.SetCurrentLayer(1);
  auto* sticker = dynamic_cast<StickerLayer*>(manager_.GetLayer(1));
  ASSERT_NE(nullptr, sticker);
  // The new sticker layer has nothing painted at the point, so the call goes past BeginTransformAt
  // to the sticker's own transform.
  EXPECT_EQ(kResultCompleted, manager_.TransformLayerAt(Vec2{5.5f, 5.5f}, 0));
  EXPECT_EQ(std::vector<int32_t>{0}, sticker->begun);
}

TEST_F(LayerPassesTest, TransformLayerAtWithAllLayersPicksTheTopPaintedLayer) {
  Build(3);
  Paint(Layer(0)->cells, 20, 20, Cell(0xFF0000FF));
  Paint(Layer(1)->cells, 20, 20, Cell(0xFF0000FF));
  manager_.SetCurrentLayer(2);
  EXPECT_EQ(kResultSuccess, manager_.TransformLayerAt(Vec2{20.0f, 20.0f}, 1));
  // Layers 0 and 1 are both painted here, and the empty layer 2 is current. The search passes
  // layer 2, stops at 1 and makes it current before the call returns.
  EXPECT_EQ(1, manager_.GetCurrentIndex());
  EXPECT_EQ(kResultHandled, manager_.TransformLayerAt(Vec2{70.0f, 70.0f}, 1));
  EXPECT_EQ(1, manager_.GetCurrentIndex());

  SetGlobalBackbone(nullptr);  // nothing to transform with
  // The same point gave kResultHandled above, so success here shows that the missing backbone ends
  // the call before any search.
  EXPECT_EQ(kResultSuccess, manager_.TransformLayerAt(Vec2{70.0f, 70.0f}, 1));
}

TEST_F(LayerPassesTest, AlphaMaskOfAPaintedLayerWithItsMargin) {
  Build(1);
  Point origin{0, 0};
  EXPECT_EQ(nullptr, manager_.GetLayerAlphaMask(-1, &origin));
  EXPECT_EQ(nullptr, manager_.GetLayerAlphaMask(1, &origin));
  EXPECT_EQ(nullptr, manager_.GetLayerAlphaMask(0, &origin));  // nothing painted
  Paint(Layer(0)->cells, 40, 50, Cell(0x80FFFFFF));
  CImage8* mask = manager_.GetLayerAlphaMask(0, &origin);
  ASSERT_NE(nullptr, mask);
  // The 30 pixel margin on both sides of one painted column gives 30 + 1 + 30 = 61, and the origin
  // is (40 - 30, 50 - 30).
  EXPECT_EQ(61, mask->GetWidth());
  EXPECT_EQ(10, origin.x);
  EXPECT_EQ(20, origin.y);
  // The mask belongs to the caller, who must destroy it.
  mask->destroy(1);
  ASSERT_EQ(kResultSuccess, manager_.CreateLayer(1, kLayerTypeGroupEnd));
  EXPECT_EQ(nullptr, manager_.GetLayerAlphaMask(1, &origin));  // a marker has no paint
}

}  // namespace
