#include <gtest/gtest.h>

#include <algorithm>
#include <bit>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_view_test_support.h"
#include "app/canvas/renderer.h"
#include "app/cells/paint_cell_nav.h"
#include "app/layers/layer_services.h"
#include "app/layers/paint_layer.h"
#include "app/layers/project_info.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

using view_test::FakeUpdater;
using view_test::FakeViewWidget;
using view_test::PeakResidentKilobytes;
using view_test::RecordingSelection;
using view_test::RecordingTarget;
using view_test::ViewFixture;

// Carries a CProjectInfo and rebuilds the canvas at that size. ForwardingBackbone also counts it,
// which is how a second attempt at a smaller size is detected.
constexpr uint32_t kNewPainting = 0xFF000002;

// Sets the size alone; the other fields keep the defaults that CProjectInfo gives them.
CProjectInfo Project(int32_t w, int32_t h) {
  CProjectInfo project;
  project.width = w;
  project.height = h;
  return project;
}

// Splits the address of the value into the low and high words a message carries. With set 1 the
// canvas reads the value, and with set 0 it usually writes its answer back through the same
// pointer, so the value must outlive the call. The pointer may be null for messages that take no
// value.
template <typename T>
ResultCode Send(CCanvas& canvas, uint32_t message, T* value, int32_t set, vCCmdTarget* sender = nullptr) {
  const int64_t param = ParamFromPointer(value);
  return canvas.HandleMessage(message, sender, ParamLow(param), ParamHigh(param), set);
}

// The members are declared so that the canvas is destroyed first, while the widget and updater it
// points to are still alive.
struct MessageCanvas : ViewFixture {
  // The default 300 by 200 size is what the expected rectangles in the tests below are worked out
  // from. The checks here are EXPECT because the fatal ASSERT forms return from the function,
  // which a constructor does not allow.
  explicit MessageCanvas(int32_t w = 300, int32_t h = 200) {
    // The updater and main view are hooked up before SetUp and InitView, so both run against the
    // fakes and not against unset pointers.
    canvas.viewUpdater = &updater;
    host.mainView = &widget;
    EXPECT_EQ(kResultSuccess, canvas.SetUp(Project(w, h)));
    EXPECT_EQ(kResultSuccess, canvas.InitView(&widget));
    // Setting up leaves traffic of its own in the recorders. Clearing it lets a test compare whole
    // lists and see only what its own messages caused.
    backbone.received.clear();
    updater.messages.clear();
    widget.frames.clear();
  }
  FakeViewWidget widget;
  FakeUpdater updater;
  CCanvas canvas;
};

TEST(CanvasMessages, ValuesAreSetAndReadBack) {
  struct Case {
    uint32_t message;
    float value;  // sent as a float or as an int32 by the flag below
    // Picks the type the pointer refers to. The handler gets a bare address, so a float sent where
    // an integer is read would be taken as its bit pattern.
    int32_t asFloat;
  };
  // The integer values pass through a float without loss, because a float holds whole numbers
  // exactly up to 2^24 and the largest here, 0x203040, is 2109504.
  const Case cases[] = {
      {kMessageCanvasZoom, 2.0f, 1},  {0xFF00106C, 0.25f, 1}, {0xFF001070, 1, 0}, {0xFF001071, 1, 0},
      {0xFF0010CA, 0, 0},             {0xFF00116E, 3, 0},     {0xFF001129, 0x00FF00, 0},
      {0xFF00112A, 0.75f, 1},         {0xFF001133, 0x203040, 0},
  };
  for (const Case& c : cases) {
    // A new canvas for each case keeps one setting, such as the zoom, from affecting the next.
    MessageCanvas shown;
    if (c.asFloat != 0) {
      float in = c.value;
      // Starts at a value no case uses, so a read that succeeds without writing anything still
      // fails the comparison.
      float out = -1.0f;
      ASSERT_EQ(kResultSuccess, Send(shown.canvas, c.message, &in, 1));
      ASSERT_EQ(kResultSuccess, Send(shown.canvas, c.message, &out, 0));
      EXPECT_FLOAT_EQ(c.value, out) << std::hex << c.message;
    } else {
      int32_t in = static_cast<int32_t>(c.value);
      int32_t out = -1;
      ASSERT_EQ(kResultSuccess, Send(shown.canvas, c.message, &in, 1));
      ASSERT_EQ(kResultSuccess, Send(shown.canvas, c.message, &out, 0));
      EXPECT_EQ(in, out) << std::hex << c.message;
    }
  }
  // These view settings are shared by the whole program and outlive the canvas, so they go back to
  // their defaults for the tests that follow.
  GetCanvasViewSettings() = CanvasViewSettings{};
}

// The 300-wide canvas at zoom 2 must give a view 600 wide. The widget refresh and the backbone
// notice are each expected exactly once, while overlay updates may be more than one.
TEST(CanvasMessages, AZoomResizesTheViewAndRefreshesIt) {
  MessageCanvas shown;
  float zoom = 2.0f;
  ASSERT_EQ(kResultSuccess, Send(shown.canvas, kMessageCanvasZoom, &zoom, 1));
  EXPECT_EQ(600, shown.canvas.viewRect.Width());
  EXPECT_EQ(1, shown.widget.refreshes);
  EXPECT_GE(shown.host.overlayUpdates, 1);
  EXPECT_EQ(std::vector<uint32_t>{kMessageViewChanged}, shown.BackboneMessages());
}

// Rotation is counted in whole turns and wraps at 1: 0.75 + 0.5 = 1.25 becomes 0.25, and another
// half turn gives 0.75 again.
TEST(CanvasMessages, TwoHalfTurnsFromThreeQuarters) {
  MessageCanvas shown;
  shown.canvas.SetRotation(0.75f);
  ASSERT_EQ(kResultSuccess, shown.canvas.HandleMessage(0xFF001072, nullptr, 0, 0, 1));
  EXPECT_FLOAT_EQ(0.25f, shown.canvas.rotation);
  ASSERT_EQ(kResultSuccess, shown.canvas.HandleMessage(0xFF001072, nullptr, 0, 0, 1));
  EXPECT_FLOAT_EQ(0.75f, shown.canvas.rotation);
  // Each turn is bracketed, the notice inside the bracket.
  const std::vector<uint32_t> one{kMessageViewChangeBracket, kMessageViewChanged, kMessageViewChangeBracket};
  std::vector<uint32_t> two = one;
  two.insert(two.end(), one.begin(), one.end());
  EXPECT_EQ(two, shown.BackboneMessages());
  // Each turn sends three messages, so entries 0 and 2 are the first turn's two brackets. The low
  // word tells them apart: 0 opens the change and 1 closes it.
  EXPECT_EQ(0, shown.backbone.received[0].low);
  EXPECT_EQ(1, shown.backbone.received[2].low);
}

// With set 0 the message does nothing at all, neither a move nor a notice. With set 1 the updater
// receives the new corner and not the distance: (10 + 5, 20 - 7) = (15, 13).
TEST(CanvasMessages, AnOffsetMovesTheCanvasOnlyWhenSet) {
  MessageCanvas shown;
  shown.canvas.viewRect = Rect{10, 20, 310, 220};
  Point offset{5, -7};
  ASSERT_EQ(kResultSuccess, Send(shown.canvas, 0xFF00106D, &offset, 0));
  EXPECT_TRUE(shown.updater.moves.empty());
  EXPECT_TRUE(shown.backbone.received.empty());
  ASSERT_EQ(kResultSuccess, Send(shown.canvas, 0xFF00106D, &offset, 1));
  ASSERT_EQ(1u, shown.updater.moves.size());
  EXPECT_EQ((Point{15, 13}), shown.updater.moves[0]);
}

// One message maps canvas to view and the other maps back, both overwriting the point they are
// given even though set is 0. At zoom 1 without rotation the mapping is a plain shift by the
// view's corner: (10 + 100, 20 + 50) = (110, 70).
TEST(CanvasMessages, PointsAreMappedInPlace) {
  MessageCanvas shown;
  shown.canvas.viewRect = Rect{100, 50, 400, 250};
  Vec2 p{10.0f, 20.0f};
  ASSERT_EQ(kResultSuccess, Send(shown.canvas, 0xFF00106F, &p, 0));
  EXPECT_EQ((Vec2{110.0f, 70.0f}), p);
  ASSERT_EQ(kResultSuccess, Send(shown.canvas, 0xFF00106E, &p, 0));
  EXPECT_EQ((Vec2{10.0f, 20.0f}), p);
}

TEST(CanvasMessages, TheOriginMovesTheViewAndIsClamped) {
  MessageCanvas shown;
  Point origin{40, 60};
  ASSERT_EQ(kResultSuccess, Send(shown.canvas, kMessageCanvasOrigin, &origin, 1));
  EXPECT_EQ((Rect{40, 60, 340, 260}), shown.canvas.viewRect);
  // Only the coordinate out of range is changed: 5000 is cut to 500 while 60 stays. Reading the
  // origin afterwards returns the clamped point, not the one asked for.
  origin = Point{5000, 60};
  ASSERT_EQ(kResultSuccess, Send(shown.canvas, kMessageCanvasOrigin, &origin, 1));
  EXPECT_EQ(500, shown.canvas.viewRect.left);
  Point out;
  ASSERT_EQ(kResultSuccess, Send(shown.canvas, kMessageCanvasOrigin, &out, 0));
  EXPECT_EQ((Point{500, 60}), out);
}

// A backbone that hands canvas messages to the canvas, as the real one does
// through the front document.
class ForwardingBackbone : public vCCmdTarget {
 public:
  // Records and counts a message before passing it on, so anything the canvas sends while handling
  // it is listed after it.
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override {
    seen.push_back(message);
    if (message == kNewPainting) ++newPaintings;
    // Just these four messages reach the canvas. The rest, including notices the canvas itself
    // sends such as kMessageViewChanged, are answered with success and do not come back to it.
    if (canvas != nullptr && (message == kMessageCanvasZoom || message == kMessageCanvasOrigin ||
                              message == kNewPainting || message == kMessageCanvasRedraw)) {
      return canvas->HandleMessage(message, sender, low, high, set);
    }
    return kResultSuccess;
  }
  CCanvas* canvas = nullptr;
  std::vector<uint32_t> seen;
  int32_t newPaintings = 0;
};

// The smaller of the two ratios wins: 800/1600 = 0.5 against 600/600 = 1. The canvas then measures
// 800 by 300, and the spare height is halved, (600 - 300) / 2 = 150, which gives the top edge of
// 150 and the bottom of 450. Rotation and flip are reset as well, so the test starts with both
// set.
TEST(CanvasMessages, FitInWindowScalesAndCentresTheCanvas) {
  MessageCanvas shown(1600, 600);
  ForwardingBackbone backbone;
  backbone.canvas = &shown.canvas;
  SetGlobalBackbone(&backbone);
  shown.canvas.flipY = 1;
  shown.canvas.rotation = 0.5f;
  shown.host.uiViewRect = Rect{0, 0, 800, 600};
  ASSERT_EQ(kResultSuccess, shown.canvas.HandleMessage(0xFF001073, nullptr, 0, 0, 1));
  // The fixture's backbone goes back before the local one is destroyed, which happens ahead of the
  // canvas because the local was declared later.
  SetGlobalBackbone(&shown.backbone);
  EXPECT_FLOAT_EQ(0.5f, shown.canvas.zoom);
  EXPECT_EQ(0.0f, shown.canvas.rotation);
  EXPECT_EQ(0, shown.canvas.flipY);
  EXPECT_EQ((Rect{0, 150, 800, 450}), shown.canvas.viewRect);
  EXPECT_EQ((std::vector<int32_t>{1, 0}), shown.host.holds);
  // Repainted once the hold is off: a refresh while held is only counted.
  EXPECT_EQ(1, shown.host.rootRefreshes);
  // An area not laid out yet leaves the view as it is.
  shown.canvas.rotation = 0.25f;
  shown.host.uiViewRect = Rect{0, 0, 0, 0};
  SetGlobalBackbone(&backbone);
  ASSERT_EQ(kResultSuccess, shown.canvas.HandleMessage(0xFF001073, nullptr, 0, 0, 1));
  SetGlobalBackbone(&shown.backbone);
  EXPECT_FLOAT_EQ(0.5f, shown.canvas.zoom);
  EXPECT_EQ(0.25f, shown.canvas.rotation);
  // The list has not grown, so an empty area is turned down before the hold is taken, not after.
  EXPECT_EQ((std::vector<int32_t>{1, 0}), shown.host.holds);
  EXPECT_EQ(1, shown.host.rootRefreshes);
}

// The size asked for is 1.2 billion pixels, about 4.8 GB for a single image at four bytes a pixel.
// The canvas reports the failure once and then asks for 800 by 600 through the backbone, so a
// forwarding backbone is needed for the second attempt to reach it.
TEST(CanvasMessages, ANewPaintingTooLargeForMemoryIsOfferedOnceAtEightHundredBySixHundred) {
  MessageCanvas shown;
  ForwardingBackbone backbone;
  backbone.canvas = &shown.canvas;
  SetGlobalBackbone(&backbone);
  CProjectInfo project = Project(40000, 30000);  // more than one image can hold
  // The peak is a high-water mark that does not fall when memory is freed, so even a large buffer
  // that was allocated, touched and released again would show in the difference.
  const int64_t peakBefore = PeakResidentKilobytes();
  ASSERT_EQ(kResultSuccess, Send(shown.canvas, kNewPainting, &project, 1));
  // Nothing was made of the size that failed: its other images alone would
  // take gigabytes.
  EXPECT_LT(PeakResidentKilobytes() - peakBefore, 512 * 1024);
  SetGlobalBackbone(&shown.backbone);
  // The first request went straight to the canvas and is not counted here. The one that is counted
  // is the retry.
  EXPECT_EQ(1, backbone.newPaintings);
  EXPECT_EQ(std::vector<ResultCode>{kResultCreateFailed}, shown.host.errors);
  EXPECT_EQ(0xB2D05EF7u, shown.host.errorString);
  EXPECT_EQ(800, shown.canvas.width);
  EXPECT_EQ(600, shown.canvas.height);
}

// A width of 0 is a bad parameter and not a lack of memory, so the error is shown once and
// returned to the sender. The backbone sees only the view notice, with no kNewPainting message
// among its traffic.
TEST(CanvasMessages, ANewPaintingThatFailsForAnotherReasonIsNotRetried) {
  MessageCanvas shown;
  CProjectInfo project = Project(0, 900);
  EXPECT_EQ(kResultBadParameter, Send(shown.canvas, kNewPainting, &project, 1));
  EXPECT_EQ(std::vector<ResultCode>{kResultBadParameter}, shown.host.errors);
  EXPECT_EQ(std::vector<uint32_t>{kMessageViewChanged}, shown.BackboneMessages());
}

TEST(CanvasMessages, TheFirstCanvasAskedAnswersAndTheChainIsNotRun) {
  MessageCanvas shown;
  CCanvas* answer = nullptr;
  // What is sent is the address of a pointer, which the canvas fills with itself. The updater,
  // next in the chain, must not see the message.
  ASSERT_EQ(kResultSuccess, Send(shown.canvas, 0xFF001144, &answer, 0));
  EXPECT_EQ(&shown.canvas, answer);
  EXPECT_TRUE(shown.updater.messages.empty());
}

TEST(CanvasMessages, OtherMessagesGoOnToTheUpdaterWhoseAnswerCounts) {
  MessageCanvas shown;
  // An answer other than plain success shows that the updater's result is returned as it is and
  // not replaced by the canvas.
  shown.updater.answer = kResultHandled;
  EXPECT_EQ(kResultHandled, shown.canvas.HandleMessage(0xFF00BEEF, nullptr, 0, 0, 1));
  EXPECT_EQ(std::vector<uint32_t>{0xFF00BEEF}, shown.updater.messages);
}

// Right and bottom edges are exclusive. On a 20 by 10 canvas the rectangle {-5, 2, 8, 40} is
// clipped to {0, 2, 8, 10}, which marks columns 0 to 7 and rows 2 to 9.
TEST(CanvasMessages, ARectangleRedrawMarksTheClippedRectangle) {
  MessageCanvas shown(20, 10);
  CLayer* layer = AsPaintLayer(shown.canvas.layerManager.GetLayer(0));
  // Marks rows from 0 beforehand. The minimum ends at 2 all the same, so the message replaces
  // earlier marks and does not widen them.
  shown.canvas.AddDirtyRows(0, 9);
  Rect rect{-5, 2, 8, 40};
  ASSERT_EQ(kResultSuccess, Send(shown.canvas, 0xFF00100C, &rect, 1, layer));
  EXPECT_EQ(2, shown.canvas.dirtyRowMin);
  EXPECT_EQ(9, shown.canvas.dirtyRowMax);
  EXPECT_EQ(0, shown.canvas.dirtyColMin);
  EXPECT_EQ(7, shown.canvas.dirtyColMax);
  EXPECT_EQ(7, shown.canvas.spanMax.data[5]);
  // Row 1 lies above the rectangle, and -1 as its last column means the row has nothing to redraw.
  EXPECT_EQ(-1, shown.canvas.spanMax.data[1]);
  // The layer that changed is announced with its index.
  ASSERT_EQ(1u, shown.backbone.received.size());
  EXPECT_EQ(kMessageLayerCellsChanged, shown.backbone.received[0].message);
  EXPECT_EQ(0, shown.backbone.received[0].low);
}

TEST(CanvasMessages, SelectionCommandsGoToTheSelectionCode) {
  MessageCanvas shown;
  // The recorder is not handed to the canvas; declaring it is enough for the selection calls to
  // reach it.
  RecordingSelection selection;
  for (const uint32_t message : {0xFF001125u, 0xFF001126u, 0xFF001127u, 0xFF001128u}) {
    ASSERT_EQ(kResultSuccess, shown.canvas.HandleMessage(message, nullptr, 0, 0, 1));
  }
  EXPECT_EQ((std::vector<std::string>{"select all", "deselect", "invert", "select layer"}), selection.calls);
}

TEST(CanvasMessages, AToolChangeTakesTheBackbonesCurrentTool) {
  MessageCanvas shown;
  RecordingTarget uiManager;
  SetGlobalUIManager(&uiManager);
  // The tools are only addresses, taken from three bytes so that they differ. The canvas may store
  // and compare them but must not look inside, since no tool object is there.
  char tools[3] = {};
  auto* selection = reinterpret_cast<CToolBase*>(&tools[0]);
  auto* perspective = reinterpret_cast<CToolBase*>(&tools[1]);
  auto* clone = reinterpret_cast<CToolBase*>(&tools[2]);
  shown.host.selectionTool = selection;

  // The selection tool in its tinted mode announces itself and repaints.
  shown.host.tool = selection;
  shown.host.selectionMode = kSelectionModeTinted;
  ASSERT_EQ(kResultSuccess, shown.canvas.HandleMessage(0xFF000039, nullptr, 0, 0, 1));
  EXPECT_EQ(selection, shown.canvas.currentTool);
  ASSERT_EQ(1u, uiManager.received.size());
  EXPECT_EQ(0xFF0010B3u, uiManager.received[0].message);
  EXPECT_EQ(std::vector<int32_t>{0}, shown.widget.frames);

  // Leaving the selection tool in a drawing mode clears its trail; the
  // perspective tool hooks the document's perspective into the view.
  shown.host.selectionMode = 2;
  shown.host.tool = perspective;
  shown.host.toolId = kToolIdPerspective;
  ASSERT_EQ(kResultSuccess, shown.canvas.HandleMessage(0xFF000039, nullptr, 0, 0, 1));
  EXPECT_EQ(1, shown.host.trailsCleared);
  EXPECT_EQ(1, shown.host.perspectiveHooks);
  EXPECT_EQ(nullptr, shown.canvas.cloneBrush);

  // The clone brush is the renderer's clone source until the tool goes.
  shown.host.tool = clone;
  shown.host.toolId = 4923;
  shown.host.cloneSource = reinterpret_cast<CCloneBrushSource*>(&tools[2]);
  ASSERT_EQ(kResultSuccess, shown.canvas.HandleMessage(0xFF000039, nullptr, 0, 0, 1));
  EXPECT_EQ(shown.host.cloneSource, shown.canvas.cloneBrush);
  // This message drops the tool without asking for a new one, and the clone source has to go with
  // it or the renderer would keep reading from a tool no longer in use.
  ASSERT_EQ(kResultSuccess, shown.canvas.HandleMessage(0xFF00003A, nullptr, 0, 0, 1));
  EXPECT_EQ(nullptr, shown.canvas.currentTool);
  EXPECT_EQ(nullptr, shown.canvas.cloneBrush);
  SetGlobalUIManager(nullptr);
}

// Answers the front painting's description and keeps the resize record it
// is sent.
class TransformBackbone : public vCCmdTarget {
 public:
  // The description is answered by writing a pointer to the member, so it is valid only as long as
  // this backbone lives. The resize record is copied field by field during the call, in the order
  // the test's expected list uses.
  ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t) override {
    if (message == 0xFF000005) *PointerFromParam<const CProjectInfo*>(low, high) = &painting;
    if (message == 0xFF001081) {
      const CanvasResizeRecord& sent = *PointerFromParam<CanvasResizeRecord>(low, high);
      record = {sent.newWidth, sent.newHeight, sent.reserved[0], sent.reserved[1],
                sent.stretch,  sent.offsetX,   sent.offsetY,     sent.smoothing};
    }
    return kResultSuccess;
  }
  CProjectInfo painting;
  std::vector<int32_t> record;
};

// A crop to the selection: the painting cut, not scaled, to the selection's
// bounds, the old top-left cell landing at minus their corner, the resolution
// and unit kept. The record was once seven words, read as a resize record of
// eight: the resolution, unit and offset came out as the corner and the
// pointer's halves, and the last word was read past its end.
TEST(CanvasMessages, TransformingTheSelectionSendsItsBounds) {
  MessageCanvas shown(20, 20);
  {
    // A mask value of 0xFF00 is unselected and lower values are selected, so 0x8000 is a partly
    // selected cell. The selection covers columns 2 to 7 and rows 3 to 8. The navigator's scope
    // ends before the canvas reads the mask.
    CImNav16 mask(shown.canvas.selectionMask, nullptr);
    for (int32_t y = 0; y < 20; ++y) std::fill(mask.GetRow(y), mask.GetRow(y) + 20, 0xFF00);
    for (int32_t y = 3; y < 9; ++y) std::fill(mask.GetRow(y) + 2, mask.GetRow(y) + 8, 0x8000);
  }
  shown.canvas.hasSelection = 1;
  TransformBackbone backbone;
  backbone.painting.resolution = 300.0f;
  backbone.painting.unit = 2;
  SetGlobalBackbone(&backbone);
  ASSERT_EQ(kResultSuccess, shown.canvas.HandleMessage(0xFF00112B, nullptr, 0, 0, 1));
  // Width 8 - 2 = 6 and height 9 - 3 = 6. The resolution is a float carried in an integer field,
  // so its bits are compared, not its rounded value. The offsets are the negated corner, -2 and
  // -3, and a stretch of 0 means cut and not scale.
  EXPECT_EQ((std::vector<int32_t>{6, 6, std::bit_cast<int32_t>(300.0f), 2, 0, -2, -3, 0}), backbone.record);

  // Four cells across are too few to transform.
  backbone.record.clear();
  {
    // Columns 6 and 7 become unselected, leaving columns 2 to 5. The height is still 6, so the
    // width alone makes the canvas decline, and it does so with success and no record sent.
    CImNav16 mask(shown.canvas.selectionMask, nullptr);
    for (int32_t y = 3; y < 9; ++y) std::fill(mask.GetRow(y) + 6, mask.GetRow(y) + 8, 0xFF00);
  }
  ASSERT_EQ(kResultSuccess, shown.canvas.HandleMessage(0xFF00112B, nullptr, 0, 0, 1));
  EXPECT_TRUE(backbone.record.empty());
  SetGlobalBackbone(&shown.backbone);
}

// The canvas does not repaint directly. It announces the coming change first and then asks for a
// redraw, and the order of the two is part of what is checked.
TEST(CanvasMessages, TheReliefSwitchRedrawsThroughTheBackbone) {
  MessageCanvas shown;
  int32_t off = 0;
  ASSERT_EQ(kResultSuccess, Send(shown.canvas, 0xFF0010CA, &off, 1));
  EXPECT_EQ(0, shown.canvas.reliefSwitch);
  EXPECT_EQ((std::vector<uint32_t>{kMessageBeforeLayerChange, kMessageCanvasRedraw}), shown.BackboneMessages());
}

TEST(CanvasMessages, AFullRedrawRefreshesTheWholeView) {
  MessageCanvas shown;
  CTN3Renderer renderer;
  SetProgramRenderer(&renderer);
  shown.canvas.viewRect = Rect{5, 5, 305, 205};
  ASSERT_EQ(kResultSuccess, shown.canvas.HandleMessage(kMessageCanvasRedraw, nullptr, 0, 0, 1));
  // Unhooked straight after the message, as the renderer is a local of this test and the checks
  // below do not need it.
  SetProgramRenderer(nullptr);
  EXPECT_EQ(1, shown.updater.falloffs);
  EXPECT_EQ(std::vector<Rect>{shown.canvas.viewRect}, shown.updater.regions);
  EXPECT_EQ(1, shown.host.rootRefreshes);
}

// The low word selects the half of the bracket. With 0 the old outline's rectangle is repainted
// and its flag cleared, without building an outline; with 1 the outline is built and the flag set
// again.
TEST(CanvasMessages, AViewChangeHidesTheSelectionOutlineAndDrawsItAgain) {
  MessageCanvas shown;
  RecordingSelection selection;
  CSelectionBackdrop& backdrop = shown.host.backdrop;
  shown.canvas.hasSelection = 1;
  backdrop.outlineRect = Rect{10, 10, 50, 40};
  backdrop.outlineValid = 1;
  ASSERT_EQ(kResultSuccess, shown.canvas.HandleMessage(kMessageViewChangeBracket, nullptr, 0, 0, 1));
  EXPECT_EQ(std::vector<Rect>{backdrop.outlineRect}, shown.widget.rects);
  EXPECT_EQ(0, backdrop.outlineValid);
  EXPECT_TRUE(selection.calls.empty());
  ASSERT_EQ(kResultSuccess, shown.canvas.HandleMessage(kMessageViewChangeBracket, nullptr, 1, 0, 1));
  EXPECT_EQ(1, backdrop.outlineValid);
  EXPECT_EQ(std::vector<std::string>{"outline build"}, selection.calls);

  // Without a selection the flag is cleared and nothing is drawn.
  shown.canvas.hasSelection = 0;
  ASSERT_EQ(kResultSuccess, shown.canvas.HandleMessage(kMessageViewChangeBracket, nullptr, 1, 0, 1));
  EXPECT_EQ(0, backdrop.outlineValid);
  EXPECT_EQ(1u, selection.calls.size());
}

// Returns the pixel by value, so the result stays usable after the navigator is gone and the image
// has been destroyed.
CPixel PixelOf(CImage* image, int32_t x, int32_t y) {
  CImNav nav(image, nullptr);
  return nav.GetRow(y)[x];
}

// The program's renderer for one test.
struct RendererScope {
  RendererScope() { SetProgramRenderer(&renderer); }
  ~RendererScope() { SetProgramRenderer(nullptr); }
  CTN3Renderer renderer;
};

TEST(CanvasMessages, ALayerPictureIsTheCanvasOrTheSelectedCellsWithTheirAlphaScaled) {
  MessageCanvas shown(20, 10);
  RendererScope scope;
  {
    // Right and bottom are exclusive, so this rectangle is the single cell at column 3, row 4.
    const Rect one{3, 4, 4, 5};
    CPaintCellNav nav(AsPaintLayer(shown.canvas.layerManager.GetLayer(0))->GetCells(), &one);
    CPaintCell cell{};
    cell.colour = 0xFF336699;
    nav.FillCells(&cell);
  }
  // Another layer is current: the current layer's paint is mixed toward the
  // composite cache under a selection, which is not what is asked here.
  ASSERT_EQ(kResultSuccess, shown.canvas.layerManager.AddLayer(1, 0, kLayerTypePaint, 1, 0));
  // The first field is the index of the layer wanted, and the canvas fills in the image pointer.
  // The image then belongs to the caller, which is why the test destroys each one it gets.
  LayerRenderRequest request{0, nullptr, 1};
  ASSERT_EQ(kResultSuccess, Send(shown.canvas, 0xFF001019, &request, 0));
  ASSERT_NE(nullptr, request.image);
  EXPECT_EQ(20, request.image->GetWidth());
  EXPECT_EQ(10, request.image->GetHeight());
  const CPixel whole = PixelOf(request.image, 3, 4);
  EXPECT_NE(0u, whole >> 24);
  request.image->destroy(1);

  {
    CImNav16 mask(shown.canvas.selectionMask, nullptr);
    for (int32_t y = 0; y < 10; ++y) std::fill(mask.GetRow(y), mask.GetRow(y) + 20, 0xFF00);
    // The one selected cell. The picture shrinks to the selection's bounds, so this cell comes
    // back as pixel (0, 0) of a 1 by 1 image.
    mask.GetRow(4)[3] = 0x8000;
  }
  shown.canvas.hasSelection = 1;
  request = LayerRenderRequest{0, nullptr, 1};
  ASSERT_EQ(kResultSuccess, Send(shown.canvas, 0xFF001019, &request, 0));
  ASSERT_NE(nullptr, request.image);
  EXPECT_EQ(1, request.image->GetWidth());
  EXPECT_EQ(1, request.image->GetHeight());
  // Only the alpha is scaled, by 128/256, and the colour bits stay as they were. Shifting right by
  // 8 first leaves room for the product in 32 bits: an alpha of 255 gives 255 * 128 / 256 = 127
  // after the fraction is dropped.
  const CPixel half = (whole & 0x00FFFFFFu) | ((((whole >> 8) * 128u) >> 24) << 24);
  EXPECT_EQ(half, PixelOf(request.image, 0, 0));
  request.image->destroy(1);
}

// The front document as the layers see it: the canvas, nothing else.
class FrontCanvasOnly : public CFrontDocumentLayerServices {
 public:
  // Puts itself in place on construction and withdraws on destruction. Declare it after the
  // canvas, so that it is gone before the canvas it returns is torn down.
  explicit FrontCanvasOnly(CCanvas* c) : canvas(c) { SetFrontDocumentLayerServices(this); }
  ~FrontCanvasOnly() { SetFrontDocumentLayerServices(nullptr); }
  CLayerManagerCanvas* GetActiveCanvas() override { return canvas; }
  // With no undo manager to hand out, the layer code runs here without a recorder.
  CLayerUndoRecorder* GetFrontUndoManager() override { return nullptr; }
  int32_t FillPerspectivePlane(CLayer*, CImNav16*, PerspectiveBlock*) override { return 0; }
  void ReleaseTransformOverlayFor(CLayer*) override {}
  CCanvas* canvas;
};

TEST(CanvasMessages, APastedPictureBecomesTheCurrentLayerAndANewOneTakesTheImage) {
  MessageCanvas shown(20, 10);
  RendererScope scope;
  FrontCanvasOnly front(&shown.canvas);
  // The canvas takes ownership when the picture is sent, so the test does not destroy it.
  auto* image = new CImage(5, 4);
  {
    CImNav nav(image, nullptr);
    for (int32_t y = 0; y < 4; ++y) std::fill(nav.GetRow(y), nav.GetRow(y) + 5, 0xFF00FF00u);
  }
  ASSERT_EQ(kResultSuccess, Send(shown.canvas, 0xFF00101B, image, 1));
  EXPECT_EQ(2, shown.canvas.layerManager.GetLayerCount());
  EXPECT_EQ(1, shown.canvas.GetCurrentLayerIndex());
  ASSERT_FALSE(shown.backbone.received.empty());
  EXPECT_EQ(0xFF00000Du, shown.backbone.received[0].message);
  // No transform session took the preview over (here, as in a program
  // without the transform pane): the paste lands where it was placed, a
  // layer of the canvas's size, and the preview lets the view go.
  EXPECT_EQ(-2, scope.renderer.dynamicRenderer.layerIndex);
  const CLayer* pasted = AsPaintLayer(shown.canvas.layerManager.GetLayer(1));
  ASSERT_NE(nullptr, pasted);
  EXPECT_EQ(20, pasted->GetWidth());
  EXPECT_EQ(10, pasted->GetHeight());
  // Finds the tile that holds the cell, then the cell inside it, row by row, from the low bits of
  // x and y. A tile that was not allocated reads as 0, which is a clear cell.
  const auto colour_at = [&](int32_t x, int32_t y) {
    CPaintCellMap& map = const_cast<CPaintCellMap&>(pasted->cells);
    CPaintCellMap::CPaintCellTile* tile = map.GetTileLocked(TileIndexOf(x, y, map.GetTileColumns()), 1);
    return tile != nullptr ? tile->GetCells()[(y & kTileMask) * kTileSize + (x & kTileMask)].colour : 0u;
  };
  // Centring 5 by 4 on 20 by 10 leaves 15 spare columns and 6 spare rows, so the picture starts at
  // column 7 or 8 and at row 3. The cell (10, 5) is inside it whichever way the odd column is
  // rounded.
  EXPECT_EQ(0xFF00FF00u, colour_at(10, 5)) << "the picture in the middle of the canvas";
  EXPECT_EQ(0u, colour_at(1, 1) >> 24) << "and nothing by the corner";
  ASSERT_NE(nullptr, shown.canvas.displayImage);
  EXPECT_EQ(20, shown.canvas.displayImage->GetWidth()) << "the display is the canvas's again";

  // A clear picture adds nothing and is still released.
  ASSERT_EQ(kResultSuccess, Send(shown.canvas, 0xFF00101B, new CImage(5, 4), 1));
  EXPECT_EQ(2, shown.canvas.layerManager.GetLayerCount());
  scope.renderer.dynamicRenderer.Reset();
}

TEST(CanvasMessages, AToolChangeAppliesAPendingLayerTransformUnlessATransformToolTakesOver) {
  MessageCanvas shown(20, 10);
  RendererScope scope;
  char tools[1] = {};
  shown.host.tool = reinterpret_cast<CToolBase*>(&tools[0]);
  // Used only as an address: the canvas compares it with the sender of the message.
  vCCmdTarget overlay;
  shown.host.overlayManager = &overlay;
  struct Case {
    int32_t toolId;
    vCCmdTarget* sender;
    int32_t pending;
  };
  // The first three tool ids keep the transform pending whoever sends the message. Id 4902 keeps
  // it only when the overlay manager is the sender; from anyone else the transform is applied and
  // the index falls to -2, the value for no layer.
  for (const Case& c : {Case{4910, nullptr, 1}, Case{4911, nullptr, 1}, Case{4912, nullptr, 1},
                        Case{4902, &overlay, 1}, Case{4902, nullptr, 0}}) {
    // Set again for every case, so that each one starts with a transform pending on layer 0.
    scope.renderer.dynamicRenderer.layerIndex = 0;
    shown.host.toolId = c.toolId;
    ASSERT_EQ(kResultSuccess, shown.canvas.HandleMessage(0xFF000039, c.sender, 0, 0, 1));
    EXPECT_EQ(c.pending != 0 ? 0 : -2, scope.renderer.dynamicRenderer.layerIndex) << c.toolId;
  }
}

TEST(CanvasMessages, ViewChangesDrawAPendingTransformsPreviewAgain) {
  float zoom = 2.0f;
  float turn = 0.25f;
  int32_t flip = 1;
  Point point{4, 6};
  struct Case {
    uint32_t message;
    void* value;
  };
  for (const Case& c : {Case{kMessageCanvasZoom, &zoom}, Case{0xFF00106C, &turn}, Case{0xFF001070, &flip},
                        Case{0xFF001071, &flip}, Case{0xFF001072, nullptr}, Case{0xFF00106D, &point},
                        Case{kMessageCanvasOrigin, &point}}) {
    // Each message runs with and without a pending transform. The expected number of preview
    // builds equals the flag itself: one build when a transform is pending and none when it is
    // not, even for the half turn, which sends several notices.
    for (const int32_t pending : {0, 1}) {
      // The canvas and renderer are new in each round, so the build count starts from zero.
      MessageCanvas shown(20, 10);
      RendererScope scope;
      scope.renderer.dynamicRenderer.layerIndex = pending != 0 ? 0 : -2;
      ASSERT_EQ(kResultSuccess, Send(shown.canvas, c.message, c.value, 1)) << std::hex << c.message;
      EXPECT_EQ(pending, scope.renderer.dynamicRenderer.GetCacheBuilds()) << std::hex << c.message;
    }
  }
}

}  // namespace
