/*
 * Drives a canvas's view through fake widgets, updater, host and backbone, and checks the
 * resulting view rectangle, messages and colours. Most tests start from a canvas already set up
 * and given its view, because a first InitView takes and binds the widget while later ones fit the
 * canvas to it. The expected rectangles assume an 800 x 600 container. The backbone and the
 * renderer are program-wide pointers, so tests that install their own put the former one back or
 * clear it. Several message values are reachable only during the send, which is why some backbones
 * here read or forward them on the spot.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_view_test_support.h"
#include "app/canvas/renderer.h"
#include "app/cells/paint_cell_test_support.h"
#include "app/layers/paint_layer.h"
#include "framework/imaging/pixel_navigator.h"
#include "platform/testing/temp_folder.h"

namespace {

using view_test::FakeGuides;
using view_test::FakeUpdater;
using view_test::FakeViewWidget;
using view_test::ViewFixture;

CProjectInfo Project(int32_t w, int32_t h) {
  CProjectInfo project;
  project.width = w;
  project.height = h;
  return project;
}

// A canvas of the size shown in a fake view widget, with a fake updater.
struct ShownCanvas : ViewFixture {
  // The updater is attached first so that both SetUp and InitView find it. This uses up the first
  // InitView, so a test that calls InitView again gets the later behaviour, the fit.
  explicit ShownCanvas(int32_t w = 300, int32_t h = 200) {
    canvas.viewUpdater = &updater;
    EXPECT_EQ(kResultSuccess, canvas.SetUp(Project(w, h)));
    EXPECT_EQ(kResultSuccess, canvas.InitView(&widget));
  }
  // The widget and updater are declared before the canvas and so destroyed after it, which keeps
  // the canvas's pointers to them valid through its destructor.
  FakeViewWidget widget;
  FakeUpdater updater;
  CCanvas canvas;
};

TEST(CanvasInitView, FirstCallTakesTheMainViewAreaAndShowsIt) {
  ViewFixture fixture;
  CCanvas canvas;
  EXPECT_EQ(kResultBadParameter, canvas.InitView(nullptr));  // no view area to take

  FakeViewWidget widget;
  FakeUpdater updater;
  fixture.host.mainView = &widget;
  canvas.viewUpdater = &updater;
  // Held past the checks below, so the zero busy counts there come from InitView and not from the
  // guard's end.
  CanvasBusyGuard guard(&canvas);
  ASSERT_EQ(kResultSuccess, canvas.InitView(nullptr));
  EXPECT_EQ(&widget, canvas.viewWidget);
  EXPECT_EQ(&canvas, widget.boundCanvas);
  EXPECT_EQ(&updater, widget.boundUpdater);
  EXPECT_EQ(1, widget.visible);
  EXPECT_EQ(std::vector<int32_t>{0}, widget.frames);
  EXPECT_EQ(&canvas, updater.canvas);
  EXPECT_EQ(0, canvas.busy);
  EXPECT_EQ(0, GetCanvasBusyCount());
}

TEST(CanvasInitView, TheLayerModelsRefreshReachesTheViewWidget) {
  ViewFixture fixture;
  CCanvas canvas;
  canvas.RefreshView();  // no view yet: nothing to repaint
  FakeViewWidget widget;
  ASSERT_EQ(kResultSuccess, canvas.InitView(&widget));
  // The call goes through the base class, so a function in CCanvas that merely hid the base's
  // RefreshView without overriding it would not be reached.
  static_cast<CLayerManagerCanvas&>(canvas).RefreshView();
  EXPECT_EQ(1, widget.refreshes);
}

TEST(CanvasInitView, FirstCallRendersTheWholeCanvas) {
  ViewFixture fixture;
  CTN3Renderer renderer;
  SetProgramRenderer(&renderer);
  CCanvas canvas;
  ASSERT_EQ(kResultSuccess, canvas.SetUp(Project(16, 12)));
  // SetUp may already have filled the display. Clearing it means that any alpha found later was
  // drawn by InitView.
  canvas.displayImage->ClearPixels();
  FakeViewWidget widget;
  ASSERT_EQ(kResultSuccess, canvas.InitView(&widget));
  SetProgramRenderer(nullptr);
  // The paper is opaque, so every pixel of the display now has alpha.
  CImNav nav(canvas.displayImage, nullptr);
  ASSERT_TRUE(nav.IsValid());
  // Row 11, column 15 is the last pixel of a 16 x 12 canvas, which a rendering that stopped short
  // would leave clear.
  EXPECT_EQ(0xFFu, nav.GetRow(11)[15] >> 24);
}

TEST(CanvasInitView, LaterCallsFitTheCanvasIntoTheContainer) {
  ShownCanvas shown(1600, 600);
  shown.canvas.flipX = 1;
  shown.canvas.rotation = 0.3f;
  // Drops what SetUp and the first InitView sent, so the count of two below belongs to the second
  // InitView alone.
  shown.backbone.received.clear();
  // Null is accepted here because the canvas already has its widget. Rotation and flip are reset
  // directly, but origin and zoom leave as messages, in that order.
  ASSERT_EQ(kResultSuccess, shown.canvas.InitView(nullptr));
  EXPECT_EQ(0.0f, shown.canvas.rotation);
  EXPECT_EQ(0, shown.canvas.flipX);
  ASSERT_EQ(2u, shown.backbone.received.size());
  const auto& origin = shown.backbone.received[0];
  EXPECT_EQ(kMessageCanvasOrigin, origin.message);
  const auto& zoom = shown.backbone.received[1];
  EXPECT_EQ(kMessageCanvasZoom, zoom.message);
  // The values travel through pointers valid only during the send, so the
  // fit is checked through a forwarding backbone below.
}

// A backbone that hands the zoom and origin messages to the canvas, as the
// real one does through the front document.
class ForwardingBackbone : public vCCmdTarget {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override {
    // Recorded before the filter, so messages that are not passed on are listed too. Passing the
    // others on inside the call keeps the pointer carried in low and high valid while the canvas
    // reads it.
    seen.push_back(message);
    if (canvas != nullptr && (message == kMessageCanvasZoom || message == kMessageCanvasOrigin ||
                              message == 0xFF000002 || message == kMessageCanvasRedraw)) {
      return canvas->HandleMessage(message, sender, low, high, set);
    }
    return kResultSuccess;
  }
  CCanvas* canvas = nullptr;
  std::vector<uint32_t> seen;
};

TEST(CanvasInitView, TheFitReachesTheCanvasThroughTheBackbone) {
  ShownCanvas shown(1600, 600);
  ForwardingBackbone backbone;
  backbone.canvas = &shown.canvas;
  SetGlobalBackbone(&backbone);
  ASSERT_EQ(kResultSuccess, shown.canvas.InitView(nullptr));
  // The local backbone is destroyed before the shown canvas, so the fixture's own must be back by
  // then.
  SetGlobalBackbone(&shown.backbone);
  // The width decides the fit: 800 / 1600 is 0.5 while 600 / 600 is 1, and the smaller ratio shows
  // the whole canvas, 800 x 300.
  EXPECT_FLOAT_EQ(0.5f, shown.canvas.zoom);
  EXPECT_EQ(800, shown.canvas.viewRect.Width());
  EXPECT_EQ(300, shown.canvas.viewRect.Height());
}

TEST(CanvasZoom, KeepsTheCanvasPointUnderTheContainersCentre) {
  ShownCanvas shown(300, 200);
  shown.canvas.viewRect = Rect{300, 250, 600, 450};  // holds the centre (400, 300)
  // The container's centre lies 100 right of and 50 below the view's corner, so it shows canvas
  // point (100, 50). At zoom 2 that point is 200 and 100 from the corner, which therefore has to
  // move to (200, 200). The half-pixel tolerance below allows for the rectangle's whole
  // coordinates.
  Vec2 before{400.0f, 300.0f};
  shown.canvas.ViewToCanvas(&before);
  shown.canvas.SetZoom(2.0f);
  EXPECT_EQ(600, shown.canvas.viewRect.Width());
  EXPECT_EQ(400, shown.canvas.viewRect.Height());
  Vec2 after{400.0f, 300.0f};
  shown.canvas.ViewToCanvas(&after);
  EXPECT_NEAR(before.x, after.x, 0.5f);
  EXPECT_NEAR(before.y, after.y, 0.5f);
  EXPECT_GT(shown.updater.tablesMarked, 0);
}

TEST(CanvasZoom, RecentresWhenTheContainersCentreIsOutside) {
  ShownCanvas shown(300, 200);
  shown.canvas.viewRect = Rect{450, 320, 750, 520};  // centre (600, 420); (400, 300) outside
  shown.canvas.SetZoom(0.5f);
  // The view keeps its own centre (600, 420) instead, and the halved size of 150 x 100 is laid out
  // evenly around it.
  EXPECT_EQ((Rect{600 - 75, 420 - 50, 600 + 75, 420 + 50}), shown.canvas.viewRect);
}

TEST(CanvasZoom, WithoutAViewOnlyTheScaleChanges) {
  CCanvas canvas;
  ASSERT_EQ(kResultSuccess, canvas.SetUp(Project(30, 20)));
  canvas.SetZoom(3.0f);
  EXPECT_FLOAT_EQ(3.0f, canvas.zoom);
  // SetZoom would make the rectangle 90 x 60 if it scaled it, but with no view attached it keeps
  // the size SetUp gave it.
  EXPECT_EQ((Rect{0, 0, 30, 20}), canvas.viewRect);
}

TEST(CanvasClamp, PullsAViewRectangleDraggedAwayBack) {
  struct Case {
    Rect dragged;
    float turns;
    Rect expected;
  };
  // Container 800 x 600, canvas 300 x 200 at zoom 1.
  const Case cases[] = {
      {{2000, 100, 2300, 300}, 0.0f, {500, 100, 800, 300}},     // far right: left at most 800 - 300
      {{-2000, 100, -1700, 300}, 0.0f, {0, 100, 300, 300}},     // far left: right at least 300
      {{100, 900, 400, 1100}, 0.0f, {100, 400, 400, 600}},      // far down: top at most 600 - 200
      {{100, -900, 400, -700}, 0.0f, {100, 0, 400, 200}},       // far up: bottom at least 200
      {{100, 100, 400, 300}, 0.0f, {100, 100, 400, 300}},       // in reach: stays
      {{2000, 100, 2300, 300}, 0.25f, {550, 100, 850, 300}},    // a quarter turn stands 200 wide
  };
  for (const Case& c : cases) {
    ShownCanvas shown(300, 200);
    // The view rectangle is stored unturned, and the turn is about its centre. In the quarter-turn
    // case the expected left of 550 puts the centre at 700, and the turned canvas reaches 100 to
    // each side, so it spans 600 to 800 and ends flush with the container's right edge.
    shown.canvas.rotation = c.turns;
    shown.canvas.viewRect = c.dragged;
    shown.canvas.ClampViewRect();
    EXPECT_EQ(c.expected, shown.canvas.viewRect) << c.dragged.left << "," << c.dragged.top << " " << c.turns;
  }
}

TEST(CanvasClamp, ALargeCanvasKeepsHalfTheContainerCovered) {
  ShownCanvas shown(3000, 2000);
  shown.canvas.viewRect = Rect{900, 0, 3900, 2000};
  shown.canvas.ClampViewRect();
  // With a left edge of at most 400, the canvas still covers the right half of the 800-wide
  // container.
  EXPECT_EQ(400, shown.canvas.viewRect.left);  // max(800 - 3000, 400)
}

TEST(CanvasRotation, WhileBusyAViewLargerThanTheWindowTurnsAboutTheWindowCentre) {
  ShownCanvas shown(1000, 1000);
  // A 400 x 400 window is smaller than the view and has its centre at (200, 200), the point the
  // busy turn goes about.
  shown.host.root = Point{400, 400};
  shown.canvas.viewRect = Rect{0, 0, 1000, 1000};
  shown.canvas.SetRotation(0.25f);
  EXPECT_EQ((Rect{0, 0, 1000, 1000}), shown.canvas.viewRect);  // not busy: stays

  // Back to zero while not busy, which leaves the rectangle alone, so the busy call below turns by
  // a full quarter from a known place.
  shown.canvas.SetRotation(0.0f);
  {
    CanvasBusyGuard guard(&shown.canvas);
    shown.canvas.SetRotation(0.25f);
  }
  // The centre (500, 500) turned a quarter about (200, 200) is (-100, 500).
  EXPECT_EQ((Rect{-600, 0, 400, 1000}), shown.canvas.viewRect);
  EXPECT_FLOAT_EQ(0.25f, shown.canvas.rotation);

  shown.host.root = Point{2000, 2000};  // the window holds the view: no turn of the place
  CanvasBusyGuard guard(&shown.canvas);
  shown.canvas.SetRotation(0.5f);
  EXPECT_EQ((Rect{-600, 0, 400, 1000}), shown.canvas.viewRect);
}

// ---- colours ----

struct PaintedCanvas : ShownCanvas {
  // The cell is written straight into the layer, so the display must be rendered afterwards for
  // the picks to find it. Relief is switched off first, because a pick without relief also posts
  // the metal value, here 51. Clearing the messages last leaves each test with its own.
  PaintedCanvas() : ShownCanvas(8, 6) {
    SetProgramRenderer(&renderer);
    host.mainView = &widget;
    CLayer* layer = AsPaintLayer(canvas.layerManager.GetLayer(0));
    cell_test::Paint(layer->cells, 2, 3, cell_test::Cell(0xFF336699u, 0, 0, 51));
    canvas.reliefSwitch = 0;
    EXPECT_EQ(kResultSuccess,
              renderer.RenderRegion(canvas.displayImage, &canvas, 1, nullptr, kSelectionWithCheckerboard, nullptr,
                                    nullptr));
    backbone.received.clear();
  }
  // The body runs while the renderer member is still alive, and the canvas in the base is
  // destroyed after that member, so the canvas's destructor finds no renderer instead of a dead
  // one.
  ~PaintedCanvas() { SetProgramRenderer(nullptr); }
  CTN3Renderer renderer;
};

TEST(CanvasColourPick, PostsTheColourAndWithoutReliefTheMetal) {
  PaintedCanvas painted;
  ASSERT_EQ(kResultSuccess, painted.canvas.PickColourAt(Point{2, 3}, 0.0f, 0.0f));
  ASSERT_EQ(2u, painted.backbone.received.size());
  EXPECT_EQ(kMessageSampledColour, painted.backbone.received[0].message);
  EXPECT_EQ(kMessageSampledMetal, painted.backbone.received[1].message);

  painted.backbone.received.clear();
  // Each point breaks one bound of the 8 x 6 canvas: column -1, row -1, last column 7 and last row
  // 5. A refused pick must post nothing at all.
  for (const Point p : {Point{-1, 2}, Point{2, -1}, Point{7, 2}, Point{2, 5}}) {
    painted.canvas.PickColourAt(p, 0.0f, 0.0f);  // the last row and column are never picked
  }
  EXPECT_TRUE(painted.backbone.received.empty());
}

// The colour values are read while they are sent.
class ColourCatcher : public vCCmdTarget {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t) override {
    if (message == kMessageSampledColour) {
      // The two halves are joined into a pointer to three floats, which are copied here because
      // they may be gone once the send returns.
      const float* rgb = PointerFromParam<float>(low, high);
      colour.assign(rgb, rgb + 3);
    }
    if (message == kMessageSampledMetal) metal = *PointerFromParam<float>(low, high);
    return kResultSuccess;
  }
  std::vector<float> colour;
  // Below the 0..1 range of a sent value, so a message that never came shows up in the check.
  float metal = -1.0f;
};

TEST(CanvasColourPick, TheValuesAreFractionsOfFullScale) {
  PaintedCanvas painted;
  ColourCatcher catcher;
  SetGlobalBackbone(&catcher);
  painted.canvas.PickColourAt(Point{2, 3}, 0.0f, 0.0f);
  SetGlobalBackbone(&painted.backbone);
  ASSERT_EQ(3u, catcher.colour.size());
  EXPECT_FLOAT_EQ(0x33 / 255.0f, catcher.colour[0]);
  EXPECT_FLOAT_EQ(0x66 / 255.0f, catcher.colour[1]);
  EXPECT_FLOAT_EQ(0x99 / 255.0f, catcher.colour[2]);
  EXPECT_FLOAT_EQ(51 / 255.0f, catcher.metal);
}

TEST(CanvasColourPick, TheColourAtACanvasPoint) {
  PaintedCanvas painted;
  EXPECT_EQ(0xFF336699u, painted.canvas.GetColourAtCanvasPoint(Point{2, 3}, 0, 0));
  // Where the view does not show the canvas, the screen's colour.
  EXPECT_EQ(0xFF123456u, painted.canvas.GetColourAtCanvasPoint(Point{7, 3}, 0, 0));
  painted.host.viewUnderPoint = 0;
  EXPECT_EQ(0xFF123456u, painted.canvas.GetColourAtCanvasPoint(Point{2, 3}, 0, 0));
  SetProgramRenderer(nullptr);
  // The host still says another widget is at the point, yet the answer is opaque black and not the
  // screen's colour: the missing renderer decides first.
  EXPECT_EQ(0xFF000000u, painted.canvas.GetColourAtCanvasPoint(Point{2, 3}, 0, 0));
}

TEST(CanvasColourPick, AWindowPointOffThePaintAnswersNoColour) {
  PaintedCanvas painted;
  painted.host.mainView = &painted.widget;
  // With the view at the origin and at the canvas's own size, window points and canvas points are
  // the same numbers.
  painted.canvas.viewRect = Rect{0, 0, 8, 6};
  EXPECT_EQ(0xFF336699u, painted.canvas.SampleColourAtWindowPoint(Point{2, 3}, 1));
  // Sampling changes the paper's opacity while it works, which is how bare paper at (4, 4) can
  // answer no colour. The old value must come back, since the layer manager goes on using it.
  EXPECT_EQ(1.0f, painted.canvas.layerManager.paperOpacity);  // restored
  EXPECT_EQ(0u, painted.canvas.SampleColourAtWindowPoint(Point{4, 4}, 1));   // paper only
  EXPECT_EQ(0u, painted.canvas.SampleColourAtWindowPoint(Point{9, 3}, 1));   // off the canvas
  painted.host.viewUnderPoint = 0;
  EXPECT_EQ(0u, painted.canvas.SampleColourAtWindowPoint(Point{2, 3}, 1));   // another widget
}

// ---- guides and perspective ----

TEST(CanvasViewMotion, SuspendHidesTheGuidesAndNotifyBringsThemBack) {
  ShownCanvas shown;
  FakeGuides guides;
  guides.owner = &shown.canvas;
  guides.shown = 1;
  view_test::RecordingTarget perspective;
  shown.host.guides = &guides;
  shown.host.perspective = &perspective;

  // Suspending parks the guides' shown flag and hides them; the next NotifyChanged takes the
  // parked flag back. The flag is shared by the whole program, so the two calls have to be paired.
  shown.canvas.SuspendView();
  EXPECT_EQ(0, guides.shown);
  EXPECT_EQ(1, shown.host.perspectiveHidden);
  EXPECT_EQ("redraw0 ", guides.calls);

  guides.calls.clear();
  EXPECT_EQ(kResultSuccess, shown.canvas.NotifyChanged());
  EXPECT_EQ(1, guides.shown);
  // The order matters: the guides are redrawn with flag 0, placed for the moved view, and redrawn
  // with flag 1 once they are shown again.
  EXPECT_EQ("redraw0 replace redraw1 ", guides.calls);
  ASSERT_EQ(1u, perspective.received.size());
  EXPECT_EQ(kMessagePerspectiveViewChanged, perspective.received[0].message);
  EXPECT_EQ(1, perspective.received[0].set);

  // Nothing parked any more: the guides stay as they are.
  guides.calls.clear();
  // Hidden by hand, so a parked flag used a second time would show the guides again and fail the
  // check. The final redraw with flag 1 is missing as well, because they stay hidden.
  guides.shown = 0;
  shown.canvas.NotifyChanged();
  EXPECT_EQ(0, guides.shown);
  EXPECT_EQ("redraw0 replace ", guides.calls);

  // Guides of another canvas are left alone.
  guides.owner = nullptr;
  guides.calls.clear();
  shown.canvas.NotifyChanged();
  EXPECT_EQ("", guides.calls);
}

// ---- set-up ----

TEST(CanvasSetUpView, CentresTheViewOnTheViewAreaAndResetsTheView) {
  ViewFixture fixture;
  fixture.host.hasViewArea = 1;
  FakeUpdater updater;
  CCanvas canvas;
  canvas.viewUpdater = &updater;
  // Set away from 1 beforehand, so the check below proves that SetUp resets the zoom.
  canvas.zoom = 2.0f;
  ASSERT_EQ(kResultSuccess, canvas.SetUp(Project(301, 200)));
  // Half of the odd width 301 is taken as 150, so the view runs from 250 to 551 and the spare
  // pixel falls on the right of the centre (400, 300).
  EXPECT_EQ((Rect{400 - 150, 300 - 100, 400 - 150 + 301, 300 + 100}), canvas.viewRect);
  EXPECT_EQ(1.0f, canvas.zoom);
  EXPECT_EQ(1, fixture.host.sessionsEnded);
  EXPECT_EQ(1, updater.tablesMarked);
  EXPECT_EQ(2, updater.invalidations);
}

class CanvasProjectImage : public tintora_test::TempFolderTest {
 protected:
  CanvasProjectImage() : TempFolderTest("canvas_image") {}

  std::vector<uint32_t> SetUpWith(const vCString& path, int32_t skip) {
    CProjectInfo project = Project(10, 10);
    project.imagePath = path;
    canvas.SetSkipProjectImage(skip);
    // Cleared first, so a 1 afterwards was set by this SetUp.
    canvas.tracingManager.fresh = 0;
    EXPECT_EQ(kResultSuccess, canvas.SetUp(project));
    // Read back after the call, because SetUp empties the path in this project when the file is
    // there but does not open.
    kept = project.imagePath;
    return fixture.BackboneMessages();
  }

  ViewFixture fixture;
  CCanvas canvas;
  vCString kept;
};

TEST_F(CanvasProjectImage, AnOpenImageIsHandedToTheBackbone) {
  // The contents are no picture on purpose: SetUp needs the file to open, and still hands it to
  // the backbone.
  Make("picture.png", "not really a picture");
  const vCString path(Path("picture.png").c_str());
  EXPECT_EQ((std::vector<uint32_t>{kMessageProjectImageFile, kMessageProjectImageLoaded}), SetUpWith(path, 0));
  EXPECT_EQ(1, canvas.tracingManager.fresh);
  EXPECT_TRUE(kept == path);
}

TEST_F(CanvasProjectImage, NoImageAndSkippedImages) {
  EXPECT_EQ(std::vector<uint32_t>{kMessageNoProjectImage}, SetUpWith(vCString(), 0));
  // SetUpWith returns everything the backbone has received so far, so the earlier message must go
  // before an empty answer means anything.
  fixture.backbone.received.clear();
  EXPECT_TRUE(SetUpWith(vCString(Path("missing.png").c_str()), 0).empty());
  // A missing file sends no message, not even the one for having no image, and the project keeps
  // its path.
  EXPECT_FALSE(kept.IsEmpty());
  Make("picture.png", "x");
  // This file would open, so the silence and the unchanged tracing flag come from the skip setting
  // alone.
  EXPECT_TRUE(SetUpWith(vCString(Path("picture.png").c_str()), 1).empty());
  EXPECT_EQ(0, canvas.tracingManager.fresh);
}

TEST_F(CanvasProjectImage, AnImageThatCannotBeOpenedIsForgotten) {
  // A folder exists but does not open as a file.
  std::filesystem::create_directory(root_ / "folder.png");
  EXPECT_TRUE(SetUpWith(vCString(Path("folder.png").c_str()), 0).empty());
  // Unlike the missing file above, a path that exists but cannot be opened is emptied.
  EXPECT_TRUE(kept.IsEmpty());
}

}  // namespace
