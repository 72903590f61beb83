#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/canvas/clone_source.h"
#include "app/canvas/region_rows.h"
#include "app/canvas/region_test_support.h"
#include "app/canvas/renderer.h"
#include "app/cells/over_pixels.h"
#include "app/cells/paint_cell_test_support.h"
#include "app/layers/layer_blend_modes.h"
#include "app/layers/paint_layer.h"
#include "app/layers/surface_settings.h"
#include "framework/core/job_group.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/row_targets.h"

namespace {

using cell_test::Cell;
using cell_test::Paint;

// Restores the program's worker settings after a test changes them.
struct WorkerSettings {
  WorkerSettings() : workers(WorkerCount), multithreading(MultithreadingEnabled) {}
  ~WorkerSettings() {
    WorkerCount = workers;
    MultithreadingEnabled = multithreading;
  }
  int32_t workers;
  int32_t multithreading;
};

class RegionRendering : public ::testing::Test {
 protected:
  void SetUpCanvas(int32_t w, int32_t h) {
    CProjectInfo project;
    project.width = w;
    project.height = h;
    ASSERT_EQ(kResultSuccess, canvas.SetUp(project));
    ASSERT_EQ(kResultSuccess, renderer.SetUpLights());
    renderer.SetEnvironmentMap(nullptr, 1);
  }

  CLayer* Layer(int32_t index) { return AsPaintLayer(canvas.layerManager.GetLayer(index)); }

  // Heights rising by a column and a row as the first light's highlight peak
  // asks: shiny metal painted at them sparkles.
  uint16_t FacingHeight(int32_t x, int32_t y) {
    const LightVector h = renderer.GetLight(0).halfway;
    const double perColumn = -h.x * 112680.0 / h.z / 2.0 / 255.0;
    const double perRow = h.y * 112680.0 / h.z / 2.0 / 255.0;
    return static_cast<uint16_t>(std::lround(3000.0 + perColumn * x + perRow * y));
  }

  // Appends a layer of the type on top.
  void AddLayer(LayerType type) {
    ASSERT_EQ(kResultSuccess, canvas.layerManager.CreateLayer(canvas.layerManager.GetLayerCount(), type));
  }

  // A pattern with varying colour, alpha, height, gloss and metal.
  void PaintPattern(CLayer* layer, uint32_t seed) {
    for (int32_t y = 0; y < canvas.height; ++y) {
      for (int32_t x = 0; x < canvas.width; ++x) {
        const uint32_t v = (static_cast<uint32_t>(x) * 73u + static_cast<uint32_t>(y) * 151u + seed) * 2654435761u;
        if ((v >> 28) == 0) continue;
        const uint32_t alpha = 64u + ((v >> 8) & 0xBFu);
        Paint(layer->cells, x, y,
              Cell((alpha << 24) | (v & 0x00FFFFFFu), static_cast<uint16_t>((v >> 12) & 0x3FF),
                   static_cast<uint8_t>(v >> 20), static_cast<uint8_t>(v >> 4)));
      }
    }
  }

  // A 13 x 9 grain of the paper, a ramp in both directions; with uneven set,
  // with a little noise so that neighbouring texels rarely step alike. The
  // layer manager owns it.
  void SetPaperGrain(int32_t uneven) {
    auto* grain = new CImage8(13, 9);
    for (int32_t y = 0; y < 9; ++y) {
      for (int32_t x = 0; x < 13; ++x) {
        CImNav8(grain).GetRow(y)[x] = static_cast<uint8_t>(x * 19 + y * 31 + (uneven != 0 ? (x * y) % 7 : 0));
      }
    }
    canvas.layerManager.paperGrain = grain;
  }

  std::vector<CPixel> Render(int32_t whole, LayerSelection selection) {
    EXPECT_EQ(kResultSuccess,
              renderer.RenderRegion(canvas.displayImage, &canvas, whole, nullptr, selection, nullptr, nullptr));
    return Pixels();
  }

  // The render in every row form the processor has, each over the same stale
  // display and, for a render of the dirty rectangles (whole 0), the same
  // ones, must give the pixel-by-pixel form's pixels.
  void ExpectEveryFormAsPixelByPixel(int32_t whole, LayerSelection selection, const std::vector<Rect>& dirty = {}) {
    std::vector<std::vector<CPixel>> results;
    for (const RowTarget target : {kRowReference, kRowPlain, kRowAvx2, kRowAvx512}) {
      if (!SetRowTarget(target)) continue;
      CImNav(canvas.displayImage).Fill(0x12345678u);
      if (whole == 0) {
        for (const Rect& r : dirty) canvas.AddDirtyRect(r);
      }
      results.push_back(Render(whole, selection));
      canvas.ResetDirtySpans();
    }
    ASSERT_GE(results.size(), 2u);
    for (size_t i = 1; i < results.size(); ++i) EXPECT_TRUE(results[i] == results[0]) << "form " << i - 1;
  }

  std::vector<CPixel> Pixels() {
    std::vector<CPixel> out;
    CImNav nav(canvas.displayImage);
    for (int32_t y = 0; y < nav.GetHeight(); ++y) out.insert(out.end(), nav.GetRow(y), nav.GetRow(y) + nav.GetWidth());
    return out;
  }

  CPixel At(int32_t x, int32_t y) { return CImNav(canvas.displayImage).GetRow(y)[x]; }

  CCanvas canvas;
  CTN3Renderer renderer;
  WorkerSettings settings;
};

TEST_F(RegionRendering, BandCountDoesNotChangeThePixels) {
  SetUpCanvas(256, 96);
  SetPaperGrain(0);
  canvas.layerManager.grainOffset = Vec2{-7.5f, 3.0f};
  auto* environment = new CImage8(16, 16);
  for (int32_t y = 0; y < 16; ++y) {
    for (int32_t x = 0; x < 16; ++x) CImNav8(environment).GetRow(y)[x] = static_cast<uint8_t>(x * 16 + y * 3);
  }
  renderer.SetEnvironmentMap(environment, 1);
  PaintPattern(Layer(0), 1);
  AddLayer(kLayerTypeGroupEnd);
  AddLayer(kLayerTypePaint);
  AddLayer(kLayerTypeGroupExpanded);
  AddLayer(kLayerTypePaint);
  canvas.layerManager.UpdateLayerGroups();
  PaintPattern(Layer(2), 7);
  Layer(2)->blendMode = kLayerBlendDissolve;
  Layer(2)->bumpBlendMode = 2;
  canvas.layerManager.GetLayer(3)->blendMode = 7;  // the group multiplies
  canvas.layerManager.GetLayer(3)->opacity = 0.6f;
  PaintPattern(Layer(4), 13);
  Layer(4)->opacity = 0.7f;
  Layer(4)->bumpBlendMode = 1;

  for (const int32_t whole : {1, 0}) {
    std::vector<std::vector<CPixel>> results;
    for (int32_t workers = 1; workers <= 8; ++workers) {
      WorkerCount = workers;
      MultithreadingEnabled = 1;
      CImNav(canvas.displayImage).Fill(0x12345678u);
      if (whole == 0) {
        canvas.AddDirtyRect(Rect{3, 5, 220, 86});
        canvas.AddDirtyRect(Rect{100, 1, 255, 20});
      }
      results.push_back(Render(whole, kSelectionWithCheckerboard));
      // Every band has its share of pixels: of 252 columns by 85 rows when dirty.
      const int64_t pixels = whole != 0 ? 256 * 96 : 252 * 85;
      if (workers == 1) {
        EXPECT_EQ(1, renderer.GetBandScratchCount());
      } else {
        EXPECT_GE(renderer.GetBandScratchCount(),
                  std::min<int64_t>(std::min(2 * workers + 1, 16), pixels / kMinBandPixels));
      }
    }
    for (size_t i = 1; i < results.size(); ++i) EXPECT_TRUE(results[i] == results[0]) << "workers " << i + 1;
    canvas.ResetDirtySpans();
  }
}


TEST_F(RegionRendering, CheckerboardShowsWhereNothingIsPainted) {
  SetUpCanvas(40, 24);
  canvas.reliefSwitch = 0;
  canvas.layerManager.paperOpacity = 0.0f;
  Paint(Layer(0)->cells, 5, 5, Cell(0xFF102030u));
  Paint(Layer(0)->cells, 6, 5, Cell(0x80FFFFFFu));
  Render(1, kSelectionWithCheckerboard);
  // Squares of 8 cells, counted from the middle of the canvas.
  for (const auto& [x, y] : std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {3, 0}, {4, 0}, {0, 4}, {12, 9}}) {
    const bool light = (((x + 20) ^ (y + 12)) & 8) != 0;
    EXPECT_EQ(light ? 0xFFF0F0F0u : 0xFFE0E0E0u, At(x, y)) << x << "," << y;
  }
  EXPECT_EQ(0xFF102030u, At(5, 5));
  // Half-transparent white over the square: between the square and white, opaque.
  const CPixel half = At(6, 5);
  EXPECT_EQ(0xFFu, half >> 24);
  EXPECT_GT(PixelRed(half), 0xE0u);
  EXPECT_LT(PixelRed(half), 0xFFu);

  // Without the checkerboard the transparency stays.
  Render(1, kSelectionAllLayers);
  EXPECT_EQ(0u, At(0, 0) >> 24);
  EXPECT_EQ(0x80u, At(6, 5) >> 24);
}

TEST_F(RegionRendering, HiddenLayersContributeNothingButASoloLayerShows) {
  SetUpCanvas(16, 16);
  canvas.reliefSwitch = 0;
  AddLayer(kLayerTypePaint);
  canvas.layerManager.UpdateLayerGroups();
  Paint(Layer(0)->cells, 2, 2, Cell(0xFF0000FFu));
  Paint(Layer(1)->cells, 2, 2, Cell(0xFFFF0000u));
  Layer(1)->visible = 0;
  canvas.layerManager.UpdateLayerGroups();
  Render(1, kSelectionAllLayers);
  EXPECT_EQ(0xFF0000FFu, At(2, 2));
  Layer(1)->visible = 1;
  Layer(1)->opacity = 0.0f;
  canvas.layerManager.UpdateLayerGroups();
  Render(1, kSelectionAllLayers);
  EXPECT_EQ(0xFF0000FFu, At(2, 2));
  Layer(1)->opacity = 1.0f;
  Layer(1)->visible = 0;
  canvas.layerManager.UpdateLayerGroups();
  // The solo layer alone, copied, without background.
  Render(1, 1);
  EXPECT_EQ(0xFFFF0000u, At(2, 2));
  EXPECT_EQ(0u, At(3, 3));
}

TEST_F(RegionRendering, PassThroughGroupMultipliesOpacityAndOtherGroupsBlendTheirComposite) {
  SetUpCanvas(8, 8);
  canvas.reliefSwitch = 0;
  AddLayer(kLayerTypeGroupEnd);
  AddLayer(kLayerTypePaint);
  AddLayer(kLayerTypePaint);
  AddLayer(kLayerTypeGroupExpanded);
  canvas.layerManager.UpdateLayerGroups();
  CLayerBase* group = canvas.layerManager.GetLayer(4);
  ASSERT_EQ(kLayerBlendPassThrough, group->blendMode);
  Paint(Layer(0)->cells, 1, 1, Cell(0xFF0000FFu));
  Paint(Layer(2)->cells, 1, 1, Cell(0xFFFF0000u));
  Paint(Layer(3)->cells, 1, 1, Cell(0xFF00FF00u));
  Layer(3)->blendMode = 7;  // multiply: green over red gives black
  group->opacity = 0.5f;
  canvas.layerManager.UpdateLayerGroups();

  // Passed through: the children reach the row at half opacity each, the
  // multiplying child against what lies below the group as well.
  Render(1, kSelectionAllLayers);
  const CPixel through = At(1, 1);

  // The same children with their opacity halved and no group give the same pixel.
  CCanvas flat;
  CProjectInfo project;
  project.width = 8;
  project.height = 8;
  ASSERT_EQ(kResultSuccess, flat.SetUp(project));
  ASSERT_EQ(kResultSuccess, flat.layerManager.CreateLayer(1, kLayerTypePaint));
  ASSERT_EQ(kResultSuccess, flat.layerManager.CreateLayer(2, kLayerTypePaint));
  flat.layerManager.UpdateLayerGroups();
  flat.reliefSwitch = 0;
  Paint(AsPaintLayer(flat.layerManager.GetLayer(0))->cells, 1, 1, Cell(0xFF0000FFu));
  Paint(AsPaintLayer(flat.layerManager.GetLayer(1))->cells, 1, 1, Cell(0xFFFF0000u));
  Paint(AsPaintLayer(flat.layerManager.GetLayer(2))->cells, 1, 1, Cell(0xFF00FF00u));
  flat.layerManager.GetLayer(1)->opacity = 0.5f;
  flat.layerManager.GetLayer(2)->opacity = 0.5f;
  flat.layerManager.GetLayer(2)->blendMode = 7;
  ASSERT_EQ(kResultSuccess,
            renderer.RenderRegion(flat.displayImage, &flat, 1, nullptr, kSelectionAllLayers, nullptr, nullptr));
  EXPECT_EQ(CImNav(flat.displayImage).GetRow(1)[1], through);

  // A normal group composites red and green apart (black), then lays the
  // result at half opacity over the blue.
  group->blendMode = kLayerBlendNormal;
  Render(1, kSelectionAllLayers);
  const CPixel expected =
      GetDefaultBlendFunction(2)(0xFF0000FFu, ScaleAlphaByLevel(0xFF000000u, 128), &ProgramGammaTable);
  EXPECT_EQ(expected, At(1, 1));
  EXPECT_NE(expected, through);
}

TEST_F(RegionRendering, TransitPreviewShowsWhatTheCommitLays) {
  SetUpCanvas(140, 12);
  canvas.reliefSwitch = 0;
  CPaintCellMap& map = Layer(0)->cells;
  for (int32_t x = 0; x < 140; ++x) Paint(map, x, 3, Cell(0xFF204080u, 100, 40, 10));
  struct Host : CRendererHost {
    CPixel GetCurrentColour() override { return 0xFFE0A010u; }
    float GetCurrentMetal() override { return 0.5f; }
  } host;
  renderer.SetHost(&host);
  for (const int32_t format : {0, 1}) {
    map.SetTransitFormat(format);
    for (int32_t x = 0; x < 140; ++x) {
      CTransitTile* tile = map.GetTransitTileLocked(TileIndexOf(x, 3, map.GetTileColumns()), 0);
      ASSERT_NE(nullptr, tile);
      const int32_t at = 3 * kTileSize + (x & kTileMask);
      if (format == 0) {
        reinterpret_cast<uint16_t*>(tile->GetPixels())[at] = static_cast<uint16_t>(x * 468);
      } else {
        reinterpret_cast<uint32_t*>(tile->GetPixels())[at] = (static_cast<uint32_t>(x) << 24) | 0x00C03060u;
      }
    }
    const std::vector<CPixel> preview = Render(1, kSelectionAllLayers);
    const uint32_t m = 127;  // rint(0.5 x 254)
    ASSERT_EQ(kResultSuccess, map.CommitTransitTiles(0xFFE0A010u, 150 + (m * 105) / 256, m, 0));
    EXPECT_EQ(0, map.IsTransitPresent());
    EXPECT_TRUE(Render(1, kSelectionAllLayers) == preview) << "format " << format;
  }
}

TEST_F(RegionRendering, NormalRowsCompositeWithTheVariantsFunction) {
  SetUpCanvas(64, 4);
  canvas.reliefSwitch = 0;
  canvas.layerManager.paperColour = 0xFF7A3C11u;
  PaintPattern(Layer(0), 11);
  Layer(0)->opacity = 0.8f;
  Render(1, kSelectionAllLayers);
  const LayerBlendFunction over = GetDefaultBlendFunction(2);
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 64; ++x) {
      const CPaintCell cell = cell_test::Read(Layer(0)->cells, x, y);
      const CPixel expected = over(0xFF7A3C11u, ScaleAlphaByLevel(cell.colour, 205), &ProgramGammaTable);
      ASSERT_EQ(expected, At(x, y)) << x << "," << y;
    }
  }
}

TEST_F(RegionRendering, SoftSelectionEdgeShowsTheCompositeCache) {
  SetUpCanvas(8, 8);
  canvas.reliefSwitch = 0;
  CLayer* cache = canvas.layerManager.GetCompositeCache();
  ASSERT_NE(nullptr, cache);
  for (int32_t x = 1; x <= 3; ++x) {
    Paint(Layer(0)->cells, x, 2, Cell(0xFFFF0000u));
    Paint(cache->cells, x, 2, Cell(0xFF0000FFu));
  }
  CImNav16 mask(canvas.selectionMask);
  mask.Fill(0);
  mask.GetRow(2)[2] = 0x8000;  // half selected
  mask.GetRow(2)[3] = 0xFF00;  // not selected: the layer's own paint
  canvas.hasSelection = 1;
  Render(1, kSelectionAllLayers);
  EXPECT_EQ(0xFFFF0000u, At(1, 2));
  EXPECT_EQ(0xFF80007Fu, At(2, 2));
  EXPECT_EQ(0xFFFF0000u, At(3, 2));
  canvas.hasSelection = 0;
  Render(1, kSelectionAllLayers);
  EXPECT_EQ(0xFFFF0000u, At(2, 2));
}

struct PreviewCloneBrush : CCloneBrushSource {
  int32_t GetToolId() override { return kToolIdCloneBrush; }
  CImage* GetSourceImage() override { return nullptr; }
  CCanvas* GetSourceCanvas() override { return canvas; }
  CCanvas* GetOwnCanvas() override { return canvas; }
  int32_t SamplesCurrentLayerOnly() override { return currentOnly; }
  int32_t IncludesCurrentLayer() override { return 1; }
  Point GetCloneOffset() override { return {3, 1}; }
  CCanvas* canvas = nullptr;
  int32_t currentOnly = 1;
};

TEST_F(RegionRendering, ClonePreviewShowsWhatTheCloneCommitLays) {
  for (const int32_t currentOnly : {1, 0}) {
    SetUpCanvas(40, 30);
    canvas.reliefSwitch = 0;
    CPaintCellMap& map = Layer(0)->cells;
    map.Clear();
    for (int32_t y = 0; y < 30; ++y) {
      for (int32_t x = 0; x < 20; ++x) {
        Paint(map, x, y, Cell(0xFF000000u | static_cast<uint32_t>(x * 0x0B0000 + y * 0x000703), 50, 20, 30));
      }
    }
    PreviewCloneBrush brush;
    brush.canvas = &canvas;
    brush.currentOnly = currentOnly;
    const std::vector<CPixel> before = Render(1, kSelectionAllLayers);
    canvas.cloneBrush = &brush;
    map.SetTransitFormat(0);
    for (int32_t y = 10; y < 20; ++y) {
      for (int32_t x = 15; x < 25; ++x) {
        CTransitTile* tile = map.GetTransitTileLocked(TileIndexOf(x, y, map.GetTileColumns()), 0);
        reinterpret_cast<uint16_t*>(tile->GetPixels())[y * kTileSize + x] = 65535;
      }
    }
    WorkerCount = 1;
    const std::vector<CPixel> preview = Render(1, kSelectionAllLayers);
    WorkerCount = 8;
    MultithreadingEnabled = 1;
    EXPECT_TRUE(Render(1, kSelectionAllLayers) == preview) << "banded preview " << currentOnly;
    WorkerCount = 1;
    ASSERT_EQ(kResultSuccess, map.CommitCloneTransit(&brush, 0));
    canvas.cloneBrush = nullptr;
    const std::vector<CPixel> committed = Render(1, kSelectionAllLayers);
    EXPECT_TRUE(committed == preview) << currentOnly;
    EXPECT_FALSE(committed == before) << currentOnly;
    // Targets whose source lies beyond the paint stay bare.
    EXPECT_EQ(canvas.layerManager.paperColour, At(24, 15));
    EXPECT_NE(canvas.layerManager.paperColour, At(21, 15));
  }
}

// A paint layer whose paint cannot be brought back into memory.
class UnreadableLayer : public CLayer {
 public:
  ResultCode PageIn() override { return kResultFileReadWriteError; }
};

TEST_F(RegionRendering, AFailedBandIsAnsweredWhateverTheBandCount) {
  SetUpCanvas(128, 80);
  auto* broken = new UnreadableLayer();
  ASSERT_EQ(kResultSuccess, broken->SetSize(128, 80));
  broken->layerType = kLayerTypePaint;
  auto& layers = const_cast<vCArray<CLayerBase*>&>(canvas.layerManager.GetLayers());
  ASSERT_EQ(kResultSuccess, layers.Add(broken));
  for (const int32_t workers : {1, 4}) {
    WorkerCount = workers;
    MultithreadingEnabled = 1;
    EXPECT_EQ(kResultFileReadWriteError, renderer.RenderRegion(canvas.displayImage, &canvas, 1, nullptr,
                                                               kSelectionAllLayers, nullptr, nullptr))
        << workers;
  }
}

TEST_F(RegionRendering, OnlyDirtySpansChangeAndTheWholeFlagResizesTheDisplay) {
  SetUpCanvas(20, 10);
  PaintPattern(Layer(0), 3);
  CImNav(canvas.displayImage).Fill(0x11111111u);
  canvas.AddDirtyRows(2, 3);
  canvas.AddDirtyColumns(4, 9);
  canvas.AddDirtySpan(2, 4, 6);
  canvas.AddDirtySpan(3, 8, 9);
  Render(0, kSelectionAllLayers);
  EXPECT_EQ(0x11111111u, At(3, 2));
  EXPECT_EQ(0x11111111u, At(7, 2));
  EXPECT_NE(0x11111111u, At(5, 2));
  EXPECT_NE(0x11111111u, At(9, 3));
  EXPECT_EQ(0x11111111u, At(5, 1));

  CImage small(3, 3);
  ASSERT_EQ(kResultSuccess,
            renderer.RenderRegion(&small, &canvas, 1, nullptr, kSelectionAllLayers, nullptr, nullptr));
  EXPECT_EQ(20, small.GetWidth());
  EXPECT_EQ(10, small.GetHeight());
}

TEST_F(RegionRendering, SamplingLeavesTheDisplayAsItWas) {
  SetUpCanvas(24, 24);
  PaintPattern(Layer(0), 5);
  Render(1, kSelectionAllLayers);
  CImNav(canvas.displayImage).GetRow(10)[10] = 0x01020304u;
  const std::vector<CPixel> before = Pixels();
  const CPaintCell lit = renderer.SampleDisplayedCell(canvas.displayImage, &canvas, 10.2f, 9.8f, 0, 1);
  EXPECT_NE(0u, lit.colour);
  EXPECT_TRUE(Pixels() == before);
  const CPaintCell flat = renderer.SampleDisplayedCell(canvas.displayImage, &canvas, 10.0f, 10.0f, 0, 0);
  EXPECT_TRUE(Pixels() == before);
  EXPECT_EQ(1, canvas.reliefSwitch);
  // Unlit, the composite over the paper.
  EXPECT_EQ(0xFFu, flat.colour >> 24);

  canvas.layerManager.paperOpacity = 0.0f;
  Layer(0)->cells.Clear();
  const CPaintCell none = renderer.SampleDisplayedArea(canvas.displayImage, &canvas, 10.0f, 10.0f, 0, 0, 3);
  EXPECT_TRUE(cell_test::Same(Cell(0), none));
}

// The colour row divides in doubles: every divisor the mix of two partly
// covered pixels can have, at every quotient an index of the gamma table can
// be, on both sides of the step to the next quotient.
TEST(RegionRows, TheMixDividesExactlyForEveryDivisorAndQuotient) {
  std::vector<bool> seen(65536, false);
  uint32_t largest = 0;
  for (uint32_t source = 1; source < 255; ++source) {
    for (uint32_t dest = 1; dest < 255; ++dest) {
      const uint32_t srcA = source * 257u;
      const uint32_t destA = dest * 257u;
      const uint32_t outA = 0xFFFFu - (((0xFFFFu - destA) * (0xFFFFu - srcA)) >> 16);
      const uint32_t destWeight = ((0x10000u - srcA) * destA) >> 16;
      seen[outA] = true;
      largest = std::max(largest, 4095u * srcA + 4095u * destWeight);
    }
  }
  EXPECT_LT(largest, 1u << 30);
  int32_t wrong = 0;
  for (uint32_t d = 1; d < 65536; ++d) {
    if (!seen[d]) continue;
    for (uint32_t k = 0; k < 4096 && k * d < (1u << 30); ++k) {
      wrong += region_rows::DivideMix(k * d, d) != k ? 1 : 0;
      wrong += region_rows::DivideMix(k * d + d - 1, d) != k ? 1 : 0;
    }
  }
  EXPECT_EQ(0, wrong);
}

using region_test::RowTargetSetting;

// The lighting rows, whose AVX2 and AVX-512 forms light in floats and prove each byte
// against bounds, against ShadePixel pixel by pixel over rows of every kind
// of relief: noise over the whole range of the height sums and over a
// painting's, smooth paint with ridges, flat paper with a few bumps, normals
// at and around each light's highlight peak, and pale glossy paint whose
// highlights spill; random colours (some transparent), gloss (0, 254 and 255
// among them) and metal (255, which sparkles, among them); each row flat and
// again bent across and down as a canvas with an environment map bends it,
// with that map reflected in the metallic pixels; and rows of metal of every
// value under normals of every slope, over maps of several sizes.
TEST(RegionRows, LightingRowsLightEveryPixelAsShadePixel) {
  RowTargetSetting restore;
  CTN3Renderer renderer;
  ASSERT_EQ(kResultSuccess, renderer.SetUpLights());
  renderer.SetEnvironmentMap(nullptr, 1);
  const region_rows::ReliefLights lights = region_rows::PrepareReliefLights(&renderer.GetLight(0), 2);
  ASSERT_NE(0, lights.rowsUsable);
  constexpr int32_t kWidth = 700;
  std::vector<int32_t> paint[3];
  std::vector<int32_t> paper[3];
  for (int32_t r = 0; r < 3; ++r) {
    paint[r].resize(kWidth);
    paper[r].resize(kWidth);
  }
  std::vector<ShineWord> shine(kWidth);
  std::vector<CPixel> colours(kWidth);
  uint32_t state = 12345;
  auto next = [&] {
    state = state * 1664525u + 1013904223u;
    return state;
  };
  // Maps of the program's size and of the smallest sizes the rows read,
  // a map narrower than four texels, and a wide one; their texels a
  // gradient or noise with black and white among it.
  const int32_t sizes[][2] = {{16, 16}, {64, 64}, {4, 2}, {5, 3}, {3, 7}, {301, 200}};
  std::vector<std::unique_ptr<CImage8>> maps;
  std::vector<std::unique_ptr<CImNav8>> environments;
  for (const auto& size : sizes) {
    maps.push_back(std::make_unique<CImage8>(size[0], size[1]));
    environments.push_back(std::make_unique<CImNav8>(maps.back().get()));
    CImNav8& texels = *environments.back();
    ASSERT_NE(0, texels.IsValid());
    for (int32_t y = 0; y < size[1]; ++y) {
      for (int32_t x = 0; x < size[0]; ++x) {
        const uint32_t noise = next() >> 24;
        const uint32_t texel = noise < 16 ? 0 : noise > 240 ? 255 : noise;
        texels.GetRow(y)[x] = static_cast<uint8_t>(size[0] == 16 ? x * 16 + y * 3 : texel);
      }
    }
  }
  // The bend of a canvas kWidth x kHeight; its middle row is bent across only.
  constexpr int32_t kHeight = 500;
  const double kx = -240000.0 / (kWidth / 2) / 87.0;
  const double ky = -240000.0 / (kHeight / 2) / 87.0;
  int32_t mismatches = 0;
  int32_t bentMismatches = 0;
  for (int32_t kind = 0; kind < 7; ++kind) {
    for (int32_t round = 0; round < 48; ++round) {
      const bool bent = round >= 24;
      const double rowKx = bent ? kx : 0.0;
      const double dyBend = bent ? ((round - 36) * 21) * ky : 0.0;
      const CImNav8* envNav = bent ? environments[round % environments.size()].get() : nullptr;
      const int32_t peak = round & 1;
      const LightVector h = renderer.GetLight(peak).halfway;
      const double peakX = h.x * 112680.0 / h.z;
      const double peakY = -h.y * 112680.0 / h.z;
      for (int32_t x = 0; x < kWidth; ++x) {
        for (int32_t r = 0; r < 3; ++r) {
          int32_t value = 0;
          switch (kind) {
            case 0: value = static_cast<int32_t>(next()); break;
            case 1: value = static_cast<int32_t>((next() >> 12) & 0x3FFFF); break;
            case 2:
              value = 255 * static_cast<int32_t>(300 + 60 * std::sin((x + r * 0.7 + round) * 0.3) +
                                                 40 * ((x / 17 + r) % 5 == 0));
              break;
            case 3: value = (next() & 63) == 0 ? static_cast<int32_t>(next() & 0xFFFF) : 4000; break;
            case 4: {
              // Across and down near the peak: the middle row falls by half the
              // difference a column, the rows above and below stand apart.
              const double spread = 1.0 + ((next() & 1023) - 512.0) / 8192.0;
              if (r == 1) value = static_cast<int32_t>(-x * peakX * spread / 2.0) + static_cast<int32_t>(next() & 7);
              if (r == 0) value = static_cast<int32_t>(peakY * spread / 2.0);
              if (r == 2) value = static_cast<int32_t>(-peakY * spread / 2.0) + static_cast<int32_t>(next() & 255);
              break;
            }
            case 5: value = static_cast<int32_t>((next() >> 16) & 0x3FFF) * 3; break;
            default: {
              // Differences of every size, so that the normals reach all over the map.
              const uint32_t magnitude = next() >> (8 + next() % 22);
              value = (next() & 1) != 0 ? -static_cast<int32_t>(magnitude) : static_cast<int32_t>(magnitude);
              break;
            }
          }
          paint[r][x] = value;
          paper[r][x] = kind == 3 || kind == 5 ? static_cast<int32_t>(next() & 511) : 0;
        }
        const uint32_t v = next();
        const uint32_t pick = next() & 15;
        uint32_t gloss = (v >> 16) & 0xFF;
        uint32_t metal = v & 0xFF;
        if (pick == 0) gloss = 0;
        if (pick == 1) gloss = 254;
        if (pick == 2) gloss = 255;
        if (pick == 3 || pick == 1) metal = 255;
        // Metal of every value, gloss and bright colours too.
        if (kind == 6) metal = static_cast<uint32_t>(x + round) & 0xFFu;
        shine[x] = (gloss << 16) | metal;
        CPixel c = next();
        if (kind == 5 || (kind == 6 && pick < 4)) c |= 0x00E0E0E0u;
        if ((next() & 31) == 0) c &= 0x00FFFFFFu;
        colours[x] = c;
      }
      // ShadePixel of each pixel, the end columns taking their own heights
      // for the missing neighbour.
      std::vector<CPixel> expected(kWidth);
      std::vector<CPixel> expectedGlow(kWidth / 2 + 1, 0xFF000000u);
      auto total = [&](int32_t r, int32_t x) {
        return static_cast<int32_t>(static_cast<uint32_t>(paint[r][x]) + static_cast<uint32_t>(paper[r][x]));
      };
      for (int32_t x = 0; x < kWidth; ++x) {
        const int32_t dx = static_cast<int32_t>(static_cast<uint32_t>(total(1, std::max(x - 1, 0))) -
                                                static_cast<uint32_t>(total(1, std::min(x + 1, kWidth - 1))));
        const int32_t dy =
            static_cast<int32_t>(static_cast<uint32_t>(total(0, x)) - static_cast<uint32_t>(total(2, x)));
        const LightVector normal = CTN3Renderer::ReliefNormal(dx - (x - kWidth / 2) * rowKx, dy - dyBend);
        expected[x] = renderer.ShadePixel(normal, colours[x], envNav, (shine[x] >> 16) & 0xFFu,
                                          (shine[x] & 0xFFu) + 1, &expectedGlow[x >> 1]);
      }
      for (const RowTarget target : {kRowPlain, kRowAvx2, kRowAvx512}) {
        if (!SetRowTarget(target)) continue;
        std::vector<CPixel> pixels = colours;
        std::vector<CPixel> glow(kWidth / 2 + 1, 0xFF000000u);
        region_rows::ReliefRow row = region_test::LightingRow(paint, paper[0], paper[1], paper[2],
                                                              kind == 3 || kind == 5 ? 0 : 1, shine, pixels, rowKx,
                                                              dyBend);
        // Every other bent row reads the bend across from a row of it.
        std::vector<double> columnBend(kWidth);
        for (int32_t x = 0; x < kWidth; ++x) columnBend[x] = (x - kWidth / 2) * rowKx;
        row.columnBend = bent && (round & 2) != 0 ? columnBend.data() : nullptr;
        row.environment = envNav;
        row.glowRow = glow.data();
        region_rows::ShadeReliefRow(row, lights);
        for (int32_t x = 0; x < kWidth; ++x) (bent ? bentMismatches : mismatches) += pixels[x] != expected[x] ? 1 : 0;
        EXPECT_TRUE(glow == expectedGlow) << "kind " << kind << " round " << round << " form " << target;
      }
    }
  }
  EXPECT_EQ(0, mismatches);
  EXPECT_EQ(0, bentMismatches);
}

TEST_F(RegionRendering, EveryRowFormRendersThePixelsOfThePixelByPixelForm) {
  RowTargetSetting restore;
  WorkerCount = 1;
  SetUpCanvas(300, 41);
  SetPaperGrain(0);
  canvas.layerManager.paperShine = 0.6f;
  canvas.layerManager.paperReflect = 0.3f;
  auto* environment = new CImage8(16, 16);
  for (int32_t y = 0; y < 16; ++y) {
    for (int32_t x = 0; x < 16; ++x) CImNav8(environment).GetRow(y)[x] = static_cast<uint8_t>(x * 16 + y * 3);
  }
  PaintPattern(Layer(0), 1);
  // Opaque shiny metal, which sparkles into the glow, and opaque white, whose
  // highlights spill.
  for (int32_t y = 0; y < canvas.height; ++y) {
    for (int32_t x = 0; x < canvas.width; x += 3 + (y % 5)) {
      Paint(Layer(0)->cells, x, y, Cell(0xFF000000u | (x * 0x010307u), static_cast<uint16_t>(x * 40 % 900), 0xFF, 0xFF));
    }
    Paint(Layer(0)->cells, (y * 7) % canvas.width, y, Cell(0xFFFFFFFFu, 0, 0xFE, 0));
  }
  AddLayer(kLayerTypePaint);
  AddLayer(kLayerTypePaint);
  canvas.layerManager.UpdateLayerGroups();
  // Layer 1 covers the first tile only: the others are missing tiles.
  for (int32_t y = 0; y < canvas.height; ++y) {
    for (int32_t x = 0; x < 128; ++x) {
      const uint32_t v = (static_cast<uint32_t>(x) * 97u + static_cast<uint32_t>(y) * 13u) * 2654435761u;
      Paint(Layer(1)->cells, x, y, Cell(v, static_cast<uint16_t>(v >> 20), static_cast<uint8_t>(v >> 8), 0));
    }
  }
  Layer(1)->opacity = 0.7f;
  Layer(1)->bumpBlendMode = 1;
  PaintPattern(Layer(2), 9);
  Layer(2)->opacity = 0.45f;
  Layer(2)->bumpBlendMode = 2;

  struct Case {
    int32_t relief;
    int32_t environment;
    float paperOpacity;
    LayerSelection selection;
    int32_t whole;
    int32_t strongLight;
  };
  const Case cases[] = {
      {1, 1, 1.0f, kSelectionAllLayers, 1, 0},        {1, 0, 1.0f, kSelectionAllLayers, 1, 0},
      {1, 1, 0.5f, kSelectionWithCheckerboard, 1, 0}, {1, 0, 0.0f, kSelectionWithCheckerboard, 0, 0},
      {1, 1, 1.0f, 2, 1, 0},                          {1, 1, 1.0f, kSelectionAllLayers, 0, 1},
      {0, 0, 0.3f, kSelectionAllLayers, 1, 0},        {0, 0, 1.0f, kSelectionWithCheckerboard, 0, 0},
  };
  for (const Case& c : cases) {
    canvas.reliefSwitch = c.relief;
    canvas.layerManager.paperOpacity = c.paperOpacity;
    renderer.SetEnvironmentMap(c.environment != 0 ? environment : nullptr, 0);
    if (c.strongLight != 0) renderer.AddLight(MakeLightRecord(10.0f, -20.0f, 60.0f, 3, 1000, 0xFFFFFFFFu));
    SCOPED_TRACE(testing::Message() << "relief " << c.relief << " paper " << c.paperOpacity << " selection "
                                    << c.selection);
    ExpectEveryFormAsPixelByPixel(c.whole, c.selection, {Rect{3, 5, 250, 36}, Rect{200, 0, 300, 12}});
  }
  renderer.SetEnvironmentMap(nullptr, 1);
  delete environment;
}

// Shiny metal whose relief faces the first light sparkles, and the glow of
// its sparkles brightens the display around it, in one band or several; a
// painting without sparkles shows no glow.
TEST_F(RegionRendering, SparklesGlowInTheDisplayInOneBandOrSeveral) {
  SetUpCanvas(200, 64);
  canvas.reliefSwitch = 1;
  for (int32_t y = 0; y < canvas.height; ++y) {
    for (int32_t x = 0; x < canvas.width; ++x) {
      const bool metal = x >= 90 && x < 110 && y >= 20 && y < 40;
      const auto height = metal ? FacingHeight(x, y) : static_cast<uint16_t>(100);
      Paint(Layer(0)->cells, x, y, Cell(0xFF4080C0u, height, metal ? 0xFF : 0x40, metal ? 0xFF : 0));
    }
  }
  auto withoutGlow = [&] {
    CImage* glow = canvas.glowImage;
    canvas.glowImage = nullptr;
    std::vector<CPixel> pixels = Render(1, kSelectionAllLayers);
    canvas.glowImage = glow;
    return pixels;
  };
  MultithreadingEnabled = 1;
  for (const int32_t workers : {1, 4}) {
    WorkerCount = workers;
    const std::vector<CPixel> glowing = Render(1, kSelectionAllLayers);
    const std::vector<CPixel> plain = withoutGlow();
    int32_t brighter = 0;
    for (size_t i = 0; i < glowing.size(); ++i) brighter += glowing[i] != plain[i] ? 1 : 0;
    EXPECT_GT(brighter, 0) << workers << " workers";
  }
  // Matte paint: nothing sparkles, nothing glows, and the last render's
  // sparkles (in bands) do not linger in the glow.
  for (int32_t y = 20; y < 40; ++y) {
    for (int32_t x = 90; x < 110; ++x) Paint(Layer(0)->cells, x, y, Cell(0xFF4080C0u, 100, 0x40, 0));
  }
  for (const int32_t workers : {4, 1}) {
    WorkerCount = workers;
    EXPECT_TRUE(Render(1, kSelectionAllLayers) == withoutGlow()) << workers << " workers";
  }
}

// The paper grain's heights, which the row forms take from a table of the
// texels (and at the paper's own scale from one row of it repeated), against
// the pixel-by-pixel form: at that scale, finer and coarser, over a paper of
// negative depth and a translucent one, with the grain moved by whole and
// part texels, over whole rows and dirty spans.
TEST_F(RegionRendering, PaperGrainAtEveryScaleRendersInEveryRowFormAsPixelByPixel) {
  RowTargetSetting restore;
  WorkerCount = 1;
  SetUpCanvas(333, 23);
  canvas.reliefSwitch = 1;
  SetPaperGrain(1);
  PaintPattern(Layer(0), 5);
  struct Case {
    float scale;
    float depth;
    float opacity;
    Vec2 offset;
  };
  const Case cases[] = {
      {0.5f, 0.5f, 1.0f, Vec2{0.0f, 0.0f}},   {0.5f, -0.7f, 0.6f, Vec2{-7.5f, 3.0f}},
      {0.3f, 0.4f, 1.0f, Vec2{2.25f, -1.0f}}, {0.9f, 1.0f, 0.8f, Vec2{0.0f, 5.5f}},
  };
  for (const Case& c : cases) {
    canvas.layerManager.paperScale = c.scale;
    canvas.layerManager.paperDepth = c.depth;
    canvas.layerManager.paperOpacity = c.opacity;
    canvas.layerManager.grainOffset = c.offset;
    for (const int32_t whole : {1, 0}) {
      SCOPED_TRACE(testing::Message() << "scale " << c.scale << " depth " << c.depth << " whole " << whole);
      ExpectEveryFormAsPixelByPixel(whole, kSelectionAllLayers, {Rect{7, 2, 120, 15}, Rect{150, 9, 333, 23}});
    }
  }
}

// The surface image, which the row forms lay a row at a time, against the
// pixel-by-pixel form: tiled at its own scale (over rows wider than the image
// and spans narrower), scaled up and down, moved either way, on paper of full
// and part opacity, under paint with gaps and fully covering cells (which
// hide it from a normal layer at full opacity, but not from one below full
// opacity or of another mode).
TEST_F(RegionRendering, SurfaceImageAtEveryScaleRendersInEveryRowFormAsPixelByPixel) {
  RowTargetSetting restore;
  WorkerCount = 1;
  SetUpCanvas(301, 19);
  CImage image(37, 11);
  CImNav texels(&image);
  ASSERT_NE(0, texels.IsValid());
  for (int32_t y = 0; y < 11; ++y) {
    for (int32_t x = 0; x < 37; ++x) {
      const uint32_t v = (static_cast<uint32_t>(x) * 131u + static_cast<uint32_t>(y) * 71u) * 2654435761u;
      // Opaque, clear and partly covering pixels.
      const uint32_t alpha = x % 5 == 0 ? 255u : (x % 7 == 0 ? 0u : (v >> 24));
      texels.GetRow(y)[x] = (alpha << 24) | (v & 0x00FFFFFFu);
    }
  }
  PaintPattern(Layer(0), 21);
  struct Case {
    float scale;
    float offsetX;
    float offsetY;
    float opacity;
    float paperOpacity;
    float layerOpacity;
    LayerBlendModeId mode;
  };
  const Case cases[] = {
      {0.5f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, kLayerBlendNormal},
      {0.5f, -40.0f, 17.0f, 0.7f, 0.6f, 1.0f, kLayerBlendNormal},
      {0.7f, 3.3f, -2.0f, 0.9f, 1.0f, 1.0f, kLayerBlendNormal},
      {0.2f, 90.0f, 5.5f, 1.0f, 0.8f, 1.0f, kLayerBlendNormal},
      {1.0f, -7.0f, -30.0f, 0.5f, 1.0f, 1.0f, kLayerBlendNormal},
      {0.7f, 3.3f, -2.0f, 0.9f, 1.0f, 0.99f, kLayerBlendNormal},
      {0.5f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 7},
  };
  for (const Case& c : cases) {
    Layer(0)->opacity = c.layerOpacity;
    Layer(0)->blendMode = c.mode;
    SurfaceSettings surface;
    surface.image = &image;
    surface.scale = c.scale;
    surface.offsetX = c.offsetX;
    surface.offsetY = c.offsetY;
    surface.opacity = c.opacity;
    ASSERT_EQ(kResultSuccess, canvas.layerManager.SurfaceSettingsIO(&surface, 1, 1));
    canvas.layerManager.paperOpacity = c.paperOpacity;
    for (const int32_t relief : {0, 1}) {
      canvas.reliefSwitch = relief;
      for (const int32_t whole : {1, 0}) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " relief " << relief << " whole " << whole);
        ExpectEveryFormAsPixelByPixel(whole, kSelectionAllLayers, {Rect{3, 1, 30, 12}, Rect{100, 6, 301, 19}});
      }
    }
  }
  SurfaceSettings none;
  EXPECT_EQ(kResultSuccess, canvas.layerManager.SurfaceSettingsIO(&none, 1, 1));
}

// A dirty region's glow rows are cleared and looked at for sparkles by the
// band that renders them, also where the region starts on an odd row (which
// shares its glow row with the row above) and ends on an even one: a sparkle
// on the last row glows, and a sparkle left in the glow row of the first row
// by an earlier pass does not linger.
TEST_F(RegionRendering, SparklesOnADirtyRegionsFirstAndLastRows) {
  SetUpCanvas(200, 64);
  canvas.reliefSwitch = 1;
  WorkerCount = 1;
  auto paint = [&](bool metalRow) {
    for (int32_t y = 0; y < canvas.height; ++y) {
      for (int32_t x = 0; x < canvas.width; ++x) {
        const bool metal = metalRow && y == 30 && x >= 90 && x < 110;
        const auto height = FacingHeight(x, y);
        Paint(Layer(0)->cells, x, y, Cell(0xFF4080C0u, height, metal ? 0xFF : 0x40, metal ? 0xFF : 0));
      }
    }
  };
  // The display of a dirty render with the glow and without it.
  auto renderRows = [&](int32_t top, int32_t bottom, bool glowing) {
    CImage* glow = canvas.glowImage;
    if (!glowing) canvas.glowImage = nullptr;
    canvas.AddDirtyRect(Rect{0, top, canvas.width, bottom});
    std::vector<CPixel> pixels = Render(0, kSelectionAllLayers);
    canvas.ResetDirtySpans();
    canvas.glowImage = glow;
    return pixels;
  };
  paint(true);
  Render(1, kSelectionAllLayers);
  EXPECT_FALSE(renderRows(21, 31, true) == renderRows(21, 31, false));
  paint(false);
  EXPECT_TRUE(renderRows(31, 40, true) == renderRows(31, 40, false));
}

// Whatever the glow image held before a pass, the pass shows the same pixels:
// bands that find no sparkle of their own leave their glow rows alone, and
// those rows are cleared once another band sparkles. The metal that sparkles
// lies at the rows' right end, past which the row forms light the rows they
// compose aside; each form renders the pixels of the pixel-by-pixel form.
TEST_F(RegionRendering, TheGlowImagesFormerPixelsNeverShowInOneBandOrSeveral) {
  RowTargetSetting restore;
  MultithreadingEnabled = 1;
  SetUpCanvas(301, 64);
  canvas.reliefSwitch = 1;
  for (int32_t y = 0; y < canvas.height; ++y) {
    for (int32_t x = 0; x < canvas.width; ++x) {
      const bool metal = x >= 270 && y >= 30 && y < 38;
      const auto height = metal ? FacingHeight(x, y) : static_cast<uint16_t>(100 + x % 7);
      const CPixel colour = metal ? 0xFF000000u | ((x * 0x0B0503u + y * 0x030107u) & 0x00FFFFFFu) : 0xFF4080C0u;
      Paint(Layer(0)->cells, x, y, Cell(colour, height, metal ? 0xFF : 0x40, metal ? 0xFF : 0));
    }
  }
  for (const int32_t workers : {1, 4}) {
    WorkerCount = workers;
    for (const int32_t whole : {1, 0}) {
      std::vector<CPixel> reference;
      for (const RowTarget target : {kRowReference, kRowPlain, kRowAvx2, kRowAvx512}) {
        if (!SetRowTarget(target)) continue;
        std::vector<std::vector<CPixel>> results;
        for (const CPixel former : {0xFF000000u, 0xFFFFFFFFu, 0xFF000000u}) {
          CImage* glow = canvas.glowImage;
          // The last render is without the glow: the others must show some.
          if (results.size() == 2) canvas.glowImage = nullptr;
          if (canvas.glowImage != nullptr) CImNav(canvas.glowImage).Fill(former);
          CImNav(canvas.displayImage).Fill(0x12345678u);
          if (whole == 0) {
            // Spans that end on metal under the row above's wider one, in
            // both rows of a glow row.
            canvas.AddDirtyRect(Rect{0, 3, 301, 31});
            for (int32_t y = 31; y < 39; ++y) {
              canvas.AddDirtyRect(Rect{0, y, y % 2 != 0 ? 271 + (y - 31) * 2 : 301, y + 1});
            }
            canvas.AddDirtyRect(Rect{0, 39, 301, 61});
            canvas.AddDirtyRect(Rect{2, 0, 299, 2});
          }
          results.push_back(Render(whole, kSelectionAllLayers));
          canvas.ResetDirtySpans();
          canvas.glowImage = glow;
        }
        EXPECT_TRUE(results[1] == results[0]) << "form " << target << " workers " << workers << " whole " << whole;
        EXPECT_FALSE(results[2] == results[0]) << "form " << target << " workers " << workers << " whole " << whole;
        if (target == kRowReference) {
          reference = results[0];
        } else {
          EXPECT_TRUE(results[0] == reference) << "form " << target << " workers " << workers << " whole " << whole;
        }
      }
    }
  }
}

// The glow is blurred and added only around the rows that sparkled: the
// display is the one the blur of the whole glow image and its adding to every
// row give, for sparkles near each other (whose blurs meet), far apart, at the
// canvas's top and bottom rows, in one band or several.
TEST_F(RegionRendering, GlowAroundSparklingRowsIsTheGlowOfTheWholeImage) {
  RowTargetSetting restore;
  MultithreadingEnabled = 1;
  SetUpCanvas(200, 160);
  canvas.reliefSwitch = 1;
  struct Case {
    int32_t top;
    int32_t bottom;
  };
  const std::vector<std::vector<Case>> layouts = {
      {{0, 3}, {40, 42}, {55, 57}, {157, 160}}, {{20, 23}, {34, 36}}, {{90, 91}}, {{1, 2}, {120, 150}}};
  for (const std::vector<Case>& metalRows : layouts) {
    for (int32_t y = 0; y < canvas.height; ++y) {
      bool metalRow = false;
      for (const Case& c : metalRows) metalRow = metalRow || (y >= c.top && y < c.bottom);
      for (int32_t x = 0; x < canvas.width; ++x) {
        const bool metal = metalRow && x >= 60 + y % 9 && x < 140;
        const auto height = FacingHeight(x, y);
        Paint(Layer(0)->cells, x, y, Cell(0xFF4080C0u + static_cast<uint32_t>(x), height, metal ? 0xFF : 0x40,
                                          metal ? 0xFF : 0));
      }
    }
    for (const RowTarget target : {kRowReference, kRowAvx2}) {
      if (!SetRowTarget(target)) continue;
      for (const int32_t workers : {1, 4}) {
        WorkerCount = workers;
        const std::vector<CPixel> shown = Render(1, kSelectionAllLayers);
        // The glow image as the pass left it, blurred whole and added to the
        // display of the pass without glow.
        CImage* glow = canvas.glowImage;
        canvas.glowImage = nullptr;
        Render(1, kSelectionAllLayers);
        canvas.glowImage = glow;
        CImNav source(canvas.glowImage);
        CImNav blurred(canvas.glowBlurImage);
        ASSERT_EQ(1, CTN3Renderer::BlurGlowImage(&blurred, &source, 1));
        ASSERT_EQ(1, CTN3Renderer::BlurGlowImage(&blurred, &blurred, 0));
        CImNav display(canvas.displayImage);
        ASSERT_EQ(kResultSuccess, CTN3Renderer::AddGlowRows(&canvas, &display, 0, canvas.height - 1, 1));
        EXPECT_TRUE(Pixels() == shown) << "form " << target << " workers " << workers << " sparkles from row "
                                       << metalRows[0].top;
      }
    }
  }
}

// Strokes of one paint with soft edges, whose chunks the rows light with the
// paint's linear values looked up once: over bare paper, over paint of
// every colour, and beside cells of other colours in the same chunk.
TEST_F(RegionRendering, OneColourStrokesRenderInEveryRowFormAsPixelByPixel) {
  RowTargetSetting restore;
  WorkerCount = 1;
  SetUpCanvas(300, 24);
  // Layer 0: paint of every colour on the right half, bare paper on the left
  // but for one soft stroke of one colour.
  for (int32_t y = 0; y < canvas.height; ++y) {
    for (int32_t x = 150; x < canvas.width; ++x) {
      const uint32_t v = (static_cast<uint32_t>(x) * 73u + static_cast<uint32_t>(y) * 151u) * 2654435761u;
      Paint(Layer(0)->cells, x, y, Cell(0xFF000000u | v, static_cast<uint16_t>(v >> 22), 0x40, 0));
    }
    for (int32_t x = 10; x < 140; ++x) {
      const uint32_t alpha = static_cast<uint32_t>(std::min(255, std::abs(x - 75) * 4 + y));
      Paint(Layer(0)->cells, x, y, Cell((alpha << 24) | 0x2080C0u, 200, 0x60, 0));
    }
    // A cell of another colour in the stroke's chunks now and then.
    if (y % 3 == 0) Paint(Layer(0)->cells, 20 + y, y, Cell(0x80FF0000u, 90, 0x20, 0));
  }
  // Layer 1: a soft stroke of one colour across both halves.
  AddLayer(kLayerTypePaint);
  canvas.layerManager.UpdateLayerGroups();
  for (int32_t y = 4; y < 20; ++y) {
    for (int32_t x = 0; x < canvas.width; ++x) {
      const uint32_t alpha = static_cast<uint32_t>((x * 7 + y * 13) % 256);
      Paint(Layer(1)->cells, x, y, Cell((alpha << 24) | 0xD0A030u, 300, 0x80, 0));
    }
  }
  Layer(1)->opacity = 0.8f;
  for (const int32_t relief : {0, 1}) {
    canvas.reliefSwitch = relief;
    SCOPED_TRACE(testing::Message() << "relief " << relief);
    ExpectEveryFormAsPixelByPixel(1, kSelectionAllLayers);
  }
}

// The first layer over plain paper lays its rows whole, its heights too: a
// tile it lacks lays the paper and no height, under a tile of tall paint (the
// ring of height rows holding that paint's from three rows before) and beside
// one.
TEST_F(RegionRendering, AFirstLayerLackingTilesRendersInEveryRowFormAsPixelByPixel) {
  RowTargetSetting restore;
  WorkerCount = 1;
  SetUpCanvas(300, 140);
  SetPaperGrain(0);
  canvas.layerManager.paperShine = 0.4f;
  for (int32_t y = 0; y < 128; ++y) {
    for (int32_t x = 0; x < 256; ++x) {
      const uint32_t v = (static_cast<uint32_t>(x) * 31u + static_cast<uint32_t>(y) * 7u) * 2654435761u;
      const auto height = static_cast<uint16_t>(600 + (v >> 24));
      Paint(Layer(0)->cells, x, y, Cell(0xFF000000u | (v & 0x00FFFFFFu), height, 0x80, 0));
    }
  }
  canvas.reliefSwitch = 1;
  for (const int32_t whole : {1, 0}) {
    SCOPED_TRACE(testing::Message() << "whole " << whole);
    ExpectEveryFormAsPixelByPixel(whole, kSelectionAllLayers, {Rect{0, 120, 300, 140}, Rect{250, 0, 300, 20}});
  }
}

// Rows that the row forms compose aside and stream to the display, and the
// narrow spans they compose in place, against the pixel-by-pixel form: whole
// rows of a width that puts the display's rows at every alignment, dirty spans
// on both sides of the streamed width, over a group that blends its
// composite, with and without relief, in one band and in several.
TEST_F(RegionRendering, WideAndNarrowSpansRenderInEveryRowFormAsPixelByPixel) {
  RowTargetSetting restore;
  MultithreadingEnabled = 1;
  SetUpCanvas(1031, 29);
  SetPaperGrain(0);
  canvas.layerManager.paperOpacity = 0.6f;
  PaintPattern(Layer(0), 3);
  AddLayer(kLayerTypeGroupEnd);
  AddLayer(kLayerTypePaint);
  AddLayer(kLayerTypeGroupExpanded);
  AddLayer(kLayerTypePaint);
  canvas.layerManager.UpdateLayerGroups();
  PaintPattern(Layer(2), 11);
  Layer(2)->blendMode = 7;
  canvas.layerManager.GetLayer(3)->blendMode = kLayerBlendNormal;
  canvas.layerManager.GetLayer(3)->opacity = 0.7f;
  PaintPattern(Layer(4), 17);
  Layer(4)->opacity = 0.8f;
  const Rect dirty[] = {{0, 2, 1031, 4}, {5, 7, 700, 20}, {301, 10, 340, 25}, {1, 22, 258, 29}, {900, 0, 1031, 9}};
  for (const int32_t relief : {0, 1}) {
    for (const int32_t whole : {1, 0}) {
      canvas.reliefSwitch = relief;
      for (const int32_t workers : {1, 3}) {
        WorkerCount = workers;
        SCOPED_TRACE(testing::Message() << "relief " << relief << " whole " << whole << " workers " << workers);
        ExpectEveryFormAsPixelByPixel(whole, kSelectionWithCheckerboard,
                                      std::vector<Rect>(std::begin(dirty), std::end(dirty)));
      }
    }
  }
}

}  // namespace
