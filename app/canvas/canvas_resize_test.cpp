/*
 * Runs the whole-canvas operations on a real CCanvas whose surroundings are replaced by fakes that
 * log what reaches them. The fixture registers the fakes in global slots before each test and
 * clears the slots afterwards. A test calls Make for a canvas with its first layer, runs one
 * operation, then compares sizes, message order and logged calls. The logs are plain strings, so
 * one comparison checks both which calls came and in what order. Failures come from a layer kind
 * that refuses to resize or turn, which drives the paths that restore the old size.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_operation_services.h"
#include "app/canvas/canvas_view_test_support.h"
#include "app/cells/paint_cell_nav.h"
#include "app/layers/paint_layer.h"
#include "framework/core/mem_file.h"

namespace {

using view_test::FakeHost;
using view_test::FakeViewWidget;
using view_test::RecordingTarget;

// The front document's undo manager: each record as "begin type first" and
// "commit".
class FakeUndo : public CLayerUndoRecorder {
 public:
  void RecordLayerInsert(int32_t, int32_t) override {}
  void RecordSprayLayerInsert(int32_t, int32_t) override {}
  // Must not return null: RecordPlainUndo takes null as nothing to record and reports success
  // without committing. With the payload's address, a "commit" after "begin" shows that both steps
  // ran.
  vCStream* BeginRecord(int32_t type, int32_t first, int32_t) override {
    calls.push_back("begin " + std::to_string(type) + " " + std::to_string(first));
    return &payload;
  }
  ResultCode CommitRecord() override {
    calls.push_back("commit");
    return kResultSuccess;
  }
  ResultCode WriteLayerToUndoRecord(CLayerBase*, vCStream*, vCProgress*) override { return kResultSuccess; }
  ResultCode RecordAllLayers(const vCArray<CLayerBase*>&, const TransformRecord&, vCProgress*) override {
    return kResultSuccess;
  }
  ResultCode RecordLayersData(int32_t, const vCArray<CLayerBase*>&) override { return kResultSuccess; }
  ResultCode RecordLayerWithTransform(int32_t, const TransformRecord&, vCProgress*) override { return kResultSuccess; }
  void PopRecord() override {}
  ResultCode RecordMergeDown(const LayerPairRecord&, CLayerBase*, CLayerBase*) override { return kResultSuccess; }
  ResultCode RecordFlatten(const vCArray<CLayerBase*>&) override { return kResultSuccess; }
  ResultCode RecordMergeGroup(const LayerPairRecord&, const vCArray<CLayerBase*>&) override { return kResultSuccess; }
  ResultCode RecordGroupDeletion(int32_t, int32_t, const vCArray<CLayerBase*>&) override { return kResultSuccess; }

  std::vector<std::string> calls;
  vCMemFile payload;
};

// Records what it is sent and hands the view's zoom and origin on to the
// canvas, as the application's backbone does.
class Backbone : public RecordingTarget, public CFrontDocumentLayerServices {
 public:
  // The forwarding has to happen before this returns. FitView packs the address of a local
  // variable into low and high, and that variable is gone once FitView ends. Without forwarding,
  // zoom and view origin would never reach the canvas and the view checks could not hold.
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override {
    RecordingTarget::HandleMessage(message, sender, low, high, set);
    if (canvas != nullptr && (message == kMessageCanvasZoom || message == kMessageCanvasOrigin)) {
      return canvas->HandleMessage(message, sender, low, high, 1);
    }
    return kResultSuccess;
  }
  CLayerManagerCanvas* GetActiveCanvas() override { return canvas; }
  CLayerUndoRecorder* GetFrontUndoManager() override { return undo; }
  int32_t FillPerspectivePlane(CLayer*, CImNav16*, PerspectiveBlock*) override { return 0; }
  void ReleaseTransformOverlayFor(CLayer*) override {}

  // Bracket ends and other messages, in order: "A0:0", "A0:1", "1001" ...
  std::vector<std::string> Order() const {
    std::vector<std::string> out;
    for (const auto& r : received) {
      if (r.message == kMessageViewChangeBracket) {
        // The low parameter tells the ends apart: 0 opens the bracket and 1 closes it.
        out.push_back("A0:" + std::to_string(r.low));
      } else if (r.message == kMessageCanvasRedraw) {
        out.push_back("redraw");
      }
    }
    return out;
  }

  CCanvas* canvas = nullptr;
  // Stays null unless a test sets it, so asking for an undo record then records nothing and the
  // operation still goes on.
  CLayerUndoRecorder* undo = nullptr;
};

// Logs what the canvas operations ask of the layer above and keeps a symmetry centre for them to
// read and move.
class OperationHost : public CCanvasOperationHost {
 public:
  ResultCode RecordResize(const vCArray<CLayerBase*>& layers, const CanvasResizeRecord& request,
                          vCProgress* progress) override {
    calls.push_back("record " + std::to_string(layers.count) + " " + std::to_string(request.newWidth));
    // Succeeds only when a progress object arrives. ResizeCanvas returns a failing code from here
    // before it changes anything, so a missing progress would show up as kResultBadParameter.
    return progress != nullptr ? kResultSuccess : kResultBadParameter;
  }
  int32_t GetSymmetryCentre(Vec2* fractions) override {
    *fractions = centre;
    // Reports symmetry as present, so a resize without stretch takes the branch that moves the
    // centre.
    return 1;
  }
  void SetSymmetryCentre(Vec2 fractions) override { centre = fractions; }
  void AdaptGuidesToResize(CDocument*, const CanvasResizeRecord&, Point old) override {
    calls.push_back("guides " + std::to_string(old.x));
  }
  void AdaptPerspectiveToResize(CDocument*, const CanvasResizeRecord&, Point old) override {
    calls.push_back("perspective " + std::to_string(old.x));
  }
  // ResizeCanvasImages calls this after every attempt to make images, and each operation calls it
  // once more on success. A success therefore logs two "references", while a failure logs one for
  // each time the images were made.
  void UpdateReferencesForCanvas(CCanvas*) override { calls.push_back("references"); }

  Vec2 centre{0.5f, 0.5f};
  std::vector<std::string> calls;
};

// A paint layer whose size and turn fail on request, as one without memory.
class FailingLayer : public CLayer {
 public:
  ResultCode SetSizeFromPair(const CanvasResizeRecord& record) override {
    // The base class is not called on failure, so this layer keeps its old size, as a layer that
    // could not get memory would.
    return failResize ? kResultOutOfMemory : CLayer::SetSizeFromPair(record);
  }
  ResultCode Rotate90(int32_t clockwise) override {
    return failTurn ? kResultOutOfMemory : CLayer::Rotate90(clockwise);
  }
  // True from the start because the factory creates the layer inside the layer manager, where a
  // test has no chance to set it first.
  bool failResize = true;
  bool failTurn = true;
};

// Makes kLayerTypeText the way for a test to get a failing layer through the ordinary CreateLayer
// call. The factory keeps no pointer, so the new layer belongs to whoever asked for it.
class Factory : public CLayerKindFactory {
 public:
  CLayer* NewTextLayer() override { return new FailingLayer(); }
  CLayer* NewStickerLayer() override { return new FailingLayer(); }
};

// Holds the fakes and the canvas for one test. The canvas starts without layers or images; a test
// that needs them calls Make.
class CanvasResizeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hosts have to be registered before Make, because setting up the canvas already reports
    // its new images to the operation host.
    SetCanvasViewHost(&host_);
    SetCanvasOperationHost(&operations_);
    SetGlobalBackbone(&backbone_);
    SetGlobalUIManager(&ui_);
    SetLayerKindFactory(&factory_);
    backbone_.canvas = &canvas_;
  }
  void TearDown() override {
    // The global slots would otherwise keep pointing into this fixture, which is destroyed after
    // the test. For the operation host, null brings back the built-in one that stands for an
    // absent host.
    SetLayerKindFactory(nullptr);
    SetGlobalUIManager(nullptr);
    SetGlobalBackbone(nullptr);
    SetCanvasOperationHost(nullptr);
    SetCanvasViewHost(nullptr);
  }
  // Gives the canvas its size and first layer, then empties the logs so that a test sees only its
  // own operation. A failed ASSERT here leaves this helper only, not the test that called it.
  void Make(int32_t w, int32_t h) {
    CProjectInfo project;
    project.width = w;
    project.height = h;
    ASSERT_EQ(kResultSuccess, canvas_.SetUp(project));
    EXPECT_EQ(std::vector<std::string>{"references"}, operations_.calls) << "new images, told at once";
    backbone_.received.clear();
    operations_.calls.clear();
  }
  // The offsets shift the old content within the new canvas. A nonzero stretch scales it instead,
  // and then ResizeCanvas leaves perspective and symmetry centre alone.
  static CanvasResizeRecord Request(int32_t w, int32_t h, int32_t x = 0, int32_t y = 0, int32_t stretch = 0) {
    CanvasResizeRecord r;
    r.newWidth = w;
    r.newHeight = h;
    r.offsetX = x;
    r.offsetY = y;
    r.stretch = stretch;
    return r;
  }
  void ExpectLayersSized(int32_t w, int32_t h) {
    for (int32_t i = 0; i < canvas_.layerManager.GetLayerCount(); ++i) {
      EXPECT_EQ(w, canvas_.layerManager.GetLayer(i)->GetWidth()) << i;
      EXPECT_EQ(h, canvas_.layerManager.GetLayer(i)->GetHeight()) << i;
    }
  }

  FakeHost host_;
  OperationHost operations_;
  Backbone backbone_;
  RecordingTarget ui_;
  Factory factory_;
  FakeUndo undo_;
  // Declared last and so destroyed first, while the fakes above still exist.
  CCanvas canvas_;
};

TEST(UnitsToPixels, ConvertsEachUnitToWholeCells) {
  struct Case {
    int32_t unit;
    double value;
    double resolution;
    int32_t cells;
  };
  // Unit 2 is worked as 25.4 / 10 * 300 / 2.54 = 300, and unit 3 as 72 / 2.54 * 2.54 = 72. Units 4
  // and -1 fall to the default and give 0. The last two values leave the 32-bit range and are
  // clamped to its ends.
  const Case cases[] = {
      {0, 12.6, 300, 13},  {1, 1.5, 96, 144},    {2, 25.4, 300, 300},       {3, 2.54, 72, 72},
      {4, 10.0, 300, 0},   {-1, 10.0, 300, 0},   {1, 1e12, 300, INT32_MAX}, {0, -1e12, 72, INT32_MIN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.cells, UnitsToPixels(c.unit, c.value, c.resolution)) << c.unit << " " << c.value;
  }
}

// Make is not called, so the layer count is 0 and each operation returns success before it opens
// the bracket or tells anyone.
TEST_F(CanvasResizeTest, ACanvasWithoutLayersIsLeftAlone) {
  EXPECT_EQ(kResultSuccess, canvas_.ResizeCanvas(Request(50, 50), 1));
  EXPECT_EQ(kResultSuccess, canvas_.RotateCanvas90(0, 1));
  EXPECT_EQ(kResultSuccess, canvas_.FlipCanvas(1));
  EXPECT_TRUE(backbone_.received.empty());
  EXPECT_TRUE(ui_.received.empty());
  EXPECT_EQ(0, canvas_.width);
}

TEST_F(CanvasResizeTest, ResizeGivesCanvasAndLayersTheNewSizeInsideTheBracket) {
  Make(100, 100);
  backbone_.undo = &undo_;
  ASSERT_EQ(kResultSuccess, canvas_.ResizeCanvas(Request(200, 100, 50, 0), 1));
  EXPECT_EQ(200, canvas_.width);
  EXPECT_EQ(100, canvas_.height);
  EXPECT_EQ(200, canvas_.displayImage->GetWidth());
  EXPECT_EQ(102, canvas_.glowImage->GetWidth());
  // The span arrays hold one entry per row, so they follow the height and not the width.
  EXPECT_EQ(100, canvas_.spanMin.size);
  ExpectLayersSized(200, 100);
  EXPECT_EQ((std::vector<std::string>{"A0:0", "A0:1", "redraw"}), backbone_.Order());
  ASSERT_EQ(1u, ui_.received.size());
  EXPECT_EQ(kMessageCanvasResized, ui_.received[0].message);
  // The first "references" comes from remaking the images, the last from the end of the resize.
  // Guides and perspective are given the old width, 100, although the canvas is already 200 wide.
  EXPECT_EQ((std::vector<std::string>{"record 1 200", "references", "guides 100", "perspective 100", "references"}),
            operations_.calls);
  EXPECT_EQ((std::vector<int32_t>{1, 0}), host_.holds);
  // (50 + 50) / 200: the centre stays over the same paint.
  EXPECT_FLOAT_EQ(0.5f, operations_.centre.x);
  EXPECT_FLOAT_EQ(0.5f, operations_.centre.y);

  ASSERT_EQ(kResultSuccess, canvas_.ResizeCanvas(Request(200, 100, 200, 0), 0));
  EXPECT_FLOAT_EQ(1.0f, operations_.centre.x);  // (100 + 200) / 200, clamped
}

TEST_F(CanvasResizeTest, ScaledResizeKeepsTheSymmetryCentreAndThePerspective) {
  Make(100, 100);
  operations_.centre = Vec2{0.25f, 0.75f};
  // The offsets of 10 are there to be ignored: had the centre been moved, x would become (25 + 10)
  // / 50 = 0.7. Fractions need no change when the content scales with the canvas.
  ASSERT_EQ(kResultSuccess, canvas_.ResizeCanvas(Request(50, 40, 10, 10, 1), 0));
  ExpectLayersSized(50, 40);
  EXPECT_FLOAT_EQ(0.25f, operations_.centre.x);
  EXPECT_FLOAT_EQ(0.75f, operations_.centre.y);
  EXPECT_EQ((std::vector<std::string>{"references", "guides 100", "references"}), operations_.calls);
}

// The size is refused after the bracket has opened but before width, height or images are touched.
// ResizeCanvas then has nothing to restore and only closes the bracket, without a redraw.
TEST_F(CanvasResizeTest, AnEmptySideIsRefusedAndTheBracketStillCloses) {
  Make(100, 80);
  for (const CanvasResizeRecord& r : {Request(0, 50), Request(50, 0), Request(-3, -3)}) {
    backbone_.received.clear();
    EXPECT_EQ(kResultBadParameter, canvas_.ResizeCanvas(r, 0));
    EXPECT_EQ(100, canvas_.width);
    EXPECT_EQ(80, canvas_.height);
    EXPECT_NE(nullptr, canvas_.displayImage);
    ExpectLayersSized(100, 80);
    EXPECT_EQ((std::vector<std::string>{"A0:0", "A0:1"}), backbone_.Order());
  }
  EXPECT_EQ(kResultBadParameter, canvas_.ResizeCanvasImages(5, 0));
}

TEST_F(CanvasResizeTest, ImagesTooLargeToHoldAreNotMadeAtAll) {
  Make(100, 80);
  // The peak never falls during a process, so the difference bounds what this call added. A 16-bit
  // mask for 1.2 billion cells would alone take about 2.4 GB, far above the 512 MB allowed.
  const int64_t peakBefore = view_test::PeakResidentKilobytes();
  EXPECT_EQ(kResultCreateFailed, canvas_.ResizeCanvasImages(40000, 30000));
  // The display image cannot be held; the others, had they been made, would
  // have taken gigabytes.
  EXPECT_LT(view_test::PeakResidentKilobytes() - peakBefore, 512 * 1024);
  EXPECT_EQ(nullptr, canvas_.displayImage);
  EXPECT_EQ(std::vector<std::string>{"references"}, operations_.calls) << "told that the display image is gone";
  EXPECT_EQ(nullptr, canvas_.selectionMask);
  EXPECT_EQ(nullptr, canvas_.glowImage);
  EXPECT_EQ(nullptr, canvas_.glowBlurImage);
}

// One layer refuses among two that can be resized. ResizeCanvas restores only the canvas itself,
// so ResizeAllLayers has to bring back the layers it had already changed, along with the grain
// offset.
TEST_F(CanvasResizeTest, AFailingLayerLeavesCanvasAndLayersAtTheOldSize) {
  Make(100, 80);
  ASSERT_EQ(kResultSuccess, canvas_.layerManager.CreateLayer(1, kLayerTypeText));
  ASSERT_EQ(kResultSuccess, canvas_.layerManager.CreateLayer(2, kLayerTypePaint));
  const Vec2 grain = canvas_.layerManager.grainOffset;
  backbone_.received.clear();
  EXPECT_EQ(kResultOutOfMemory, canvas_.ResizeCanvas(Request(60, 30, 5, 5), 0));
  EXPECT_EQ(100, canvas_.width);
  EXPECT_EQ(80, canvas_.height);
  ASSERT_NE(nullptr, canvas_.displayImage);
  EXPECT_EQ(100, canvas_.displayImage->GetWidth());
  EXPECT_EQ(80, canvas_.spanMin.size);
  ExpectLayersSized(100, 80);
  EXPECT_FLOAT_EQ(grain.x, canvas_.layerManager.grainOffset.x);
  EXPECT_EQ((std::vector<std::string>{"A0:0", "A0:1"}), backbone_.Order());
  EXPECT_EQ((std::vector<int32_t>{1, 0}), host_.holds);
  // The display image was made anew twice: the references heard of both, so
  // that none keeps a freed one.
  EXPECT_EQ((std::vector<std::string>{"references", "references"}), operations_.calls);
}

TEST_F(CanvasResizeTest, QuarterTurnSwapsTheSidesAndFitsTheView) {
  Make(300, 200);
  FakeViewWidget widget;
  widget.container = Point{100, 100};
  // FitView sends zoom and origin only when the canvas has a view widget with a container size.
  ASSERT_EQ(kResultSuccess, canvas_.InitView(&widget));
  canvas_.flipX = 1;
  canvas_.rotation = 0.25f;
  backbone_.undo = &undo_;
  backbone_.received.clear();
  ASSERT_EQ(kResultSuccess, canvas_.RotateCanvas90(1, 1));
  EXPECT_EQ(200, canvas_.width);
  EXPECT_EQ(300, canvas_.height);
  ExpectLayersSized(200, 300);
  EXPECT_EQ(0.0f, canvas_.rotation);
  EXPECT_EQ(0, canvas_.flipX);
  // The turned canvas is 200 by 300 in a 100 by 100 container, so the fit is the smaller of 100 /
  // 200 and 100 / 300.
  EXPECT_NEAR(1.0f / 3.0f, canvas_.zoom, 1e-6);
  // Centred in the container: 50 - round(200 / 3 / 2).
  EXPECT_EQ(17, canvas_.viewRect.left);
  // The second number is 1 - direction, here 1 - 1 = 0: the record names the opposite turn, which
  // undoing replays.
  EXPECT_EQ((std::vector<std::string>{"begin 35 0", "commit"}), undo_.calls);
  ASSERT_EQ(1u, ui_.received.size());
  EXPECT_EQ(kMessageCanvasTurned, ui_.received[0].message);
  EXPECT_EQ(0, ui_.received[0].low);
  EXPECT_EQ((std::vector<std::string>{"A0:0", "A0:1", "redraw"}), backbone_.Order());

  // A view larger than the canvas never magnifies it.
  widget.container = Point{2000, 2000};
  // Back at 300 by 200, the smaller ratio is 2000 / 300, about 6.7, which FitView cuts to 1.
  ASSERT_EQ(kResultSuccess, canvas_.RotateCanvas90(0, 0));
  EXPECT_EQ(1.0f, canvas_.zoom);
}

// The canvas is already 20 by 30 when the text layer refuses, so its images are made again at 30
// by 20. Unequal sides are needed here, since a square would hide a layer left turned.
TEST_F(CanvasResizeTest, AFailingTurnTurnsTheOtherLayersBack) {
  Make(30, 20);
  ASSERT_EQ(kResultSuccess, canvas_.layerManager.CreateLayer(1, kLayerTypeText));
  backbone_.received.clear();
  EXPECT_EQ(kResultOutOfMemory, canvas_.RotateCanvas90(0, 0));
  EXPECT_EQ(30, canvas_.width);
  EXPECT_EQ(20, canvas_.height);
  ExpectLayersSized(30, 20);
  EXPECT_EQ((std::vector<std::string>{"A0:0", "A0:1"}), backbone_.Order());
}

TEST_F(CanvasResizeTest, FlipKeepsTheSizeAndRecordsItsOwnUndo) {
  Make(40, 20);
  backbone_.undo = &undo_;
  // Setting the flag is enough, because remaking the images looks at the flag and not at the
  // mask's content.
  canvas_.hasSelection = 1;
  ASSERT_EQ(kResultSuccess, canvas_.FlipCanvas(1));
  EXPECT_EQ(40, canvas_.width);
  EXPECT_EQ(0, canvas_.hasSelection);  // fresh images carry no selection
  // The mirror is its own opposite, so its record needs no direction and passes 0.
  EXPECT_EQ((std::vector<std::string>{"begin 36 0", "commit"}), undo_.calls);
  ASSERT_EQ(1u, ui_.received.size());
  EXPECT_EQ(kMessageCanvasMirrored, ui_.received[0].message);
  EXPECT_EQ((std::vector<std::string>{"references", "references"}), operations_.calls);
}

}  // namespace
