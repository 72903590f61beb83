/*
 * Drives a proxy canvas against fakes and checks what reaches them. The fixture registers a canvas
 * view host, a proxy host, a lit renderer and a message recorder as program-wide objects, attaches
 * the proxy to itself and removes the globals afterwards. A test that needs a layer first calls
 * Show, which gives the proxy a widget and a size; UseTool then puts a tool in the host and tells
 * the proxy to take it. Strokes reach the proxy host as recorded pen calls and paint no cells, so
 * stroke tests read points, pressures and colours, while layer tests read the cells or the display
 * image.
 */
#include "app/canvas/proxy_canvas.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/canvas/canvas_helpers.h"
#include "app/canvas/canvas_view_test_support.h"
#include "app/cells/paint_cell_test_support.h"
#include "app/canvas/renderer.h"
#include "app/canvas/layer_transform_test_support.h"
#include "framework/imaging/pixel_navigator.h"
#include "platform/clock.h"

namespace {

using cell_test::Read;

// Stands in for the preview widget: it keeps the handler and context InitView gives it and records
// every invalidation. Whole-widget calls go to invalidations by their refresh value, rectangles to
// invalidated, so a test can tell the two apart.
class FakeProxyWidget final : public CProxyViewWidget {
 public:
  FakeProxyWidget(int32_t w, int32_t h) : size{w, h}, own(w, h) {}
  void SetVisible(int32_t, int32_t) override {}
  void InvalidateFrame(int32_t) override {}
  void InvalidateRect(const Rect& rect, int32_t) override { invalidated.push_back(rect); }
  ResultCode Refresh() override { return kResultSuccess; }
  int32_t GetContainerSize(Point*) override { return 0; }
  void BindCanvasHandlers(CCanvas*, CCanvasViewUpdater*) override { ++bound; }
  Point GetWidgetSize() override { return size; }
  void SetDrawHandler(ProxyDrawHandler h, void* c) override {
    handler = h;
    context = c;
  }
  void InvalidateAll(int32_t refresh) override { invalidations.push_back(refresh); }
  ResultCode DrawOwn(const Rect&, CImage*, int32_t) override {
    ++ownDraws;
    return kResultSuccess;
  }
  CImage* GetOwnImage() override { return &own; }
  // Repaints as a toolkit would, through the stored handler. It needs a successful InitView first,
  // since the handler is null until then.
  ResultCode Draw(const Rect& rect, CImage* target) { return handler(context, this, rect, target, 0); }

  Point size;
  CImage own;
  ProxyDrawHandler handler = nullptr;
  void* context = nullptr;
  std::vector<int32_t> invalidations;
  std::vector<Rect> invalidated;
  int32_t ownDraws = 0;
  int32_t bound = 0;
};

class RecordingProxyHost final : public CProxyCanvasHost {
 public:
  int32_t GetToolProperty(CToolBase* tool, uint32_t property, float* value) override {
    // Only the blade width is answered, and only for a real tool; with 0 returned, value is left
    // unwritten.
    if (tool == nullptr || property != kPropertyKnifeWidth) return 0;
    *value = knifeWidth;
    return 1;
  }
  void ReportError(ResultCode code, const vCString& detail) override {
    codes.push_back(code);
    details.push_back(detail);
  }
  int32_t ToolHasProperty(CToolBase*, uint32_t property) override {
    return property == kPropertyPreviewStroke ? previews : 0;
  }
  float GetToolSecondParameter(CToolBase*) override { return second; }
  void SetToolSecondParameter(CToolBase*, float value) override { second = value; }
  float GetToolSize(CToolBase*) override { return size; }
  void SaveToolState(CToolBase*) override { log.push_back("save"); }
  void RestoreToolState(CToolBase*) override { log.push_back("restore"); }
  ResultCode SendToolMessage(CToolBase*, uint32_t message, vCCmdTarget*, uint32_t value) override {
    if (message == 0xFF000013) toolColours.push_back(value);
    return kResultSuccess;
  }
  ResultCode ToolPenDown(CToolBase*, CCanvas*, Vec2 point, float pressure) override {
    return Pen('d', point, pressure);
  }
  ResultCode ToolPenMove(CToolBase*, CCanvas*, Vec2 point, float pressure) override {
    return Pen('m', point, pressure);
  }
  ResultCode ToolStrokeEnd(CToolBase*, CCanvas*, Vec2 point, float pressure) override {
    return Pen('u', point, pressure);
  }
  CToolBase* NewCrayon() override {
    ++crayons;
    // The address of an int serves as the crayon's identity. It may be compared and passed back
    // but never dereferenced, so no method here looks inside a tool.
    return reinterpret_cast<CToolBase*>(&crayonStandIn);
  }
  void DeleteTool(CToolBase*) override { --crayons; }
  uint32_t GetCurrentColour() override { return colour; }
  void SetCurrentColour(uint32_t c) override { colour = c; }
  void SetPreviewFlag(int32_t on) override { previewFlag = on; }

  struct PenCall {
    char kind;
    Vec2 point;
    float pressure;
    uint32_t colour;
  };
  // Every pen call ends here. The colour is stored with the call because the proxy puts the old
  // one back after the stroke, when it could no longer be read. The clock advances after
  // recording, so a call's cost shows only to the next time check. failAt counts from 1 since pen
  // was last cleared: 4 fails the fourth call, and 0 never matches because the size is at least 1
  // by then.
  ResultCode Pen(char kind, Vec2 point, float pressure) {
    pen.push_back(PenCall{kind, point, pressure, colour});
    plat::ManualClock::Advance(msPerCall);
    return pen.size() == failAt ? kResultBadParameter : kResultSuccess;
  }

  float knifeWidth = 1.0f;
  std::vector<ResultCode> codes;
  std::vector<vCString> details;
  int32_t previews = 1;
  float second = 0.4f;
  float size = 1.0f;
  std::vector<std::string> log;
  std::vector<uint32_t> toolColours;
  std::vector<PenCall> pen;
  uint32_t msPerCall = 0;
  size_t failAt = 0;
  int32_t crayons = 0;
  int crayonStandIn = 0;
  // The colour in force before a preview; tests expect exactly this value back after each stroke.
  uint32_t colour = 0xFF123456u;
  int32_t previewFlag = 0;
};

class ProxyCanvasTest : public ::testing::Test {
 protected:
  // The hosts and the renderer are in place before the proxy is attached. The message recorder is
  // set after that, so ui holds only what is sent once the proxy stands. The manual clock is reset
  // so that each test's timing starts afresh.
  void SetUp() override {
    SetCanvasViewHost(&host);
    SetProxyCanvasHost(&proxyHost);
    ASSERT_EQ(kResultSuccess, renderer.SetUpLights());
    SetProgramRenderer(&renderer);
    ASSERT_EQ(kResultSuccess, proxy.AttachStandalone());
    SetGlobalUIManager(&ui);
    plat::ManualClock::Reset();
  }
  // Runs before the fixture's members are destroyed, so no global is left pointing at a dead fake
  // when the next test starts.
  void TearDown() override {
    SetGlobalUIManager(nullptr);
    SetProgramRenderer(nullptr);
    SetProxyCanvasHost(nullptr);
    SetCanvasViewHost(nullptr);
  }
  // Gives the proxy its size and its layer. A failed ASSERT here leaves only this helper, not the
  // calling test, which would then go on without a layer.
  void Show(int32_t w, int32_t h) {
    widget = std::make_unique<FakeProxyWidget>(w, h);
    ASSERT_EQ(kResultSuccess, proxy.InitView(widget.get()));
  }
  // The host must hold the tool before the message is sent, because the proxy reads it from there.
  // The id alone decides the layer's preparation and the pencil's black; the tool itself is just
  // an address.
  void UseTool(int32_t id) {
    host.tool = reinterpret_cast<CToolBase*>(&toolStandIn);
    host.toolId = id;
    ASSERT_EQ(kResultSuccess, proxy.HandleMessage(0xFF000039, nullptr, 0, 0, 1));
  }
  // Valid only after a set-up: a proxy that is merely attached has no layer 0.
  CLayer* Layer() { return AsPaintLayer(proxy.layerManager.GetLayer(0)); }

  view_test::FakeHost host;
  RecordingProxyHost proxyHost;
  CTN3Renderer renderer;
  CProxyCanvas proxy;
  std::unique_ptr<FakeProxyWidget> widget;
  transform_test::RecordingUI ui;
  int toolStandIn = 0;
};

// Attaching alone makes no layer, and preparing a preview without one is a success that does
// nothing, not an error.
TEST_F(ProxyCanvasTest, AFreshProxyHasNoLayerAndPreparesNothing) {
  EXPECT_EQ(1, proxy.skipProjectImage);
  EXPECT_EQ(0xFF6070A0u, proxy.previewColour);
  EXPECT_EQ(&proxy, proxy.layerManager.GetCanvas());
  EXPECT_EQ(4, proxy.neutralGrain.GetWidth());
  EXPECT_EQ(nullptr, proxy.document);
  EXPECT_EQ(kResultSuccess, proxy.PrepareToolPreviewLayer());
  EXPECT_EQ(0, proxy.layerManager.GetLayerCount());
}

TEST_F(ProxyCanvasTest, InitViewSetsTheCanvasUpAtTheWidgetsSizeAndDrawsThroughIt) {
  EXPECT_EQ(kResultBadParameter, proxy.InitView(nullptr));
  view_test::FakeViewWidget plain;
  EXPECT_EQ(kResultBadParameter, proxy.InitView(&plain));
  Show(40, 30);
  EXPECT_EQ(40, proxy.width);
  EXPECT_EQ(30, proxy.height);
  EXPECT_EQ(widget.get(), proxy.viewWidget);
  EXPECT_EQ(&proxy, widget->context);
  ASSERT_FALSE(widget->invalidations.empty());
  EXPECT_EQ(0, widget->invalidations.back());
  EXPECT_EQ(0, widget->bound);  // no pen handlers: a preview is not painted on
}

// The second message drops the tool although the host still holds one. With skipProjectImage at 2
// the same message is still answered with success, which UseTool asserts, but the tool stays null.
TEST_F(ProxyCanvasTest, ToolMessagesFollowTheBackboneOnlyWithoutAProjectImage) {
  UseTool(4902);
  EXPECT_EQ(host.tool, proxy.currentTool);
  ASSERT_EQ(kResultSuccess, proxy.HandleMessage(0xFF00003A, nullptr, 0, 0, 1));
  EXPECT_EQ(nullptr, proxy.currentTool);
  proxy.skipProjectImage = 2;  // the canvas controls pane keeps its own
  UseTool(4902);
  EXPECT_EQ(nullptr, proxy.currentTool);
}

// A project of 0 by 0 makes the set-up fail. The pointer travels as two 32-bit halves, as message
// parameters do. Once the same project measures 8 by 8 the set-up succeeds, and the count of
// reports staying at 1 shows that success reports nothing.
TEST_F(ProxyCanvasTest, AFailedSetUpIsReportedOnceAndAnswered) {
  CProjectInfo project(0, 0, vCString(), vCString(), nullptr);
  const int64_t p = ParamFromPointer(&project);
  EXPECT_EQ(kResultBadParameter, proxy.HandleMessage(0xFF000002, nullptr, ParamLow(p), ParamHigh(p), 1));
  ASSERT_EQ(1u, proxyHost.codes.size());
  EXPECT_EQ(kResultBadParameter, proxyHost.codes[0]);
  EXPECT_TRUE(proxyHost.details[0] == vCString(u"CProxyCanvas Failed to set up a new project."));
  project.width = 8;
  project.height = 8;
  EXPECT_EQ(kResultSuccess, proxy.HandleMessage(0xFF000002, nullptr, ParamLow(p), ParamHigh(p), 1));
  EXPECT_EQ(1u, proxyHost.codes.size());
  EXPECT_EQ(1, proxy.layerManager.GetLayerCount());
}

TEST_F(ProxyCanvasTest, ThePreviewLayerHoldsWhatTheToolNeeds) {
  Show(8, 50);
  Layer()->cells.Clear();
  // Some other tool: the layer is cleared and stays empty.
  cell_test::Paint(Layer()->cells, 1, 1, cell_test::Cell(0xFF112233u));
  UseTool(4902);
  ASSERT_EQ(kResultSuccess, proxy.PrepareToolPreviewLayer());
  EXPECT_EQ(0u, Read(Layer()->cells, 1, 1).colour);

  UseTool(kToolIdEraser);
  ASSERT_EQ(kResultSuccess, proxy.PrepareToolPreviewLayer());
  // 0x60 - ((0x60 x 161 + 127) >> 8) and so on, at alpha 0x6E.
  EXPECT_EQ(0x6E242A3Bu, Read(Layer()->cells, 7, 49).colour);

  UseTool(kToolIdPaletteKnife);
  proxyHost.knifeWidth = 2.0f;
  ASSERT_EQ(kResultSuccess, proxy.PrepareToolPreviewLayer());
  // At width 2 the strip covers rows 20 to 39: its first and last rows are half covered, alpha
  // 0x80, its inside is opaque, and rows 19 and 40 stay empty.
  EXPECT_EQ(0u, Read(Layer()->cells, 0, 19).colour);
  EXPECT_EQ(0x806070A0u, Read(Layer()->cells, 0, 20).colour);
  EXPECT_EQ(0xFF6070A0u, Read(Layer()->cells, 3, 30).colour);
  EXPECT_EQ(0x806070A0u, Read(Layer()->cells, 7, 39).colour);
  EXPECT_EQ(0u, Read(Layer()->cells, 0, 40).colour);

  // At width 1 a ridge is laid instead, rising from height 0 in row 0 to 16 in row 15. Row 30 was
  // opaque in the strip above, so finding it empty also proves that each preparation clears the
  // previous one.
  proxyHost.knifeWidth = 1.0f;
  ASSERT_EQ(kResultSuccess, proxy.PrepareToolPreviewLayer());
  const CPaintCell top = Read(Layer()->cells, 2, 0);
  const CPaintCell middle = Read(Layer()->cells, 2, 15);
  EXPECT_EQ(0xFF6070A0u, top.colour);
  EXPECT_EQ(0, top.height);
  EXPECT_EQ(16, middle.height);
  EXPECT_EQ(255, middle.gloss);
  EXPECT_EQ(0u, Read(Layer()->cells, 2, 30).colour);
}

TEST_F(ProxyCanvasTest, APaintedProxyIsReadBackThroughTheWidgetsShape) {
  Show(4, 2);
  UseTool(kToolIdEraser);
  ASSERT_EQ(kResultSuccess, proxy.PrepareToolPreviewLayer());
  const CPixel painted = CImNav(proxy.displayImage).GetRow(1)[3];
  CImage target(4, 2);
  CImNav(&target).Fill(0xFF000000u);
  {
    CImNav shape(&widget->own);
    shape.Fill(0);
    shape.GetRow(0)[0] = 0xFF000000u;  // shows the canvas
    shape.GetRow(1)[3] = 0xFF000000u;
    shape.GetRow(0)[1] = 0x80000000u;  // half
  }
  // A widget image without alpha leaves the target untouched.
  ASSERT_EQ(kResultSuccess, widget->Draw(Rect{2, 0, 3, 2}, &target));
  EXPECT_EQ(0xFF000000u, CImNav(&target).GetRow(0)[2]);

  ASSERT_EQ(kResultSuccess, widget->Draw(Rect{0, 0, 4, 2}, &target));
  CImNav out(&target);
  EXPECT_EQ(painted | 0xFF000000u, out.GetRow(1)[3]);
  EXPECT_EQ(0xFF000000u, out.GetRow(1)[0]);
  const CPixel half = out.GetRow(0)[1];
  const CPixel full = CImNav(proxy.displayImage).GetRow(0)[1];
  EXPECT_EQ(0xFFu, half >> 24);
  // Alpha 0x80 weighs the canvas by 129 / 256 and the black target adds nothing, so a red of 200
  // would come out near 100. One step of rounding is allowed.
  EXPECT_NEAR(static_cast<int>((full >> 16) & 0xFF) * 129 / 256, static_cast<int>((half >> 16) & 0xFF), 1);

  // Repainting after a change shows the new paint and invalidates the area.
  Layer()->cells.Clear();
  // Clearing the cells directly tells the canvas nothing, so the area has to be marked dirty by
  // hand or the refresh would have nothing to render.
  proxy.AddDirtyRect(Rect{0, 0, 4, 2});
  // The rendering follows the dirty area, not the argument: pixel (3, 1) lies outside the
  // rectangle passed, yet changes. The widget is sent that rectangle grown by one, from {0, 0, 3,
  // 1} to {0, 0, 4, 2}.
  ASSERT_EQ(kResultSuccess, proxy.RefreshRect(Rect{0, 0, 3, 1}));
  EXPECT_NE(painted, CImNav(proxy.displayImage).GetRow(1)[3]);
  ASSERT_FALSE(widget->invalidated.empty());
  EXPECT_EQ((Rect{0, 0, 4, 2}), widget->invalidated.back());

  // Without a display image the widget draws itself.
  CProxyCanvas bare;
  FakeProxyWidget other(2, 2);
  EXPECT_EQ(kResultSuccess, CProxyCanvas::DrawThroughWidget(&bare, &other, Rect{0, 0, 2, 2}, &target, 0));
  EXPECT_EQ(1, other.ownDraws);
}

TEST_F(ProxyCanvasTest, WithoutALayerNoPreviewIsPainted) {
  UseTool(4902);
  EXPECT_EQ(kResultSuccess, proxy.DrawToolPreview(0));
  EXPECT_EQ(kResultSuccess, proxy.DrawColourSample(Vec2{5, 5}, 0xFF00FF00u));
  EXPECT_TRUE(proxyHost.pen.empty());
  EXPECT_EQ(0, proxyHost.crayons);
}

// The stroke starts at x = 234, y = 30 and ends at y = 274.8, below the 200-high canvas. The
// records are not cleared after the first, strokeless call, so the exact lists further down also
// show that it saved no tool state, sent no colour, took no hold and posted no message.
TEST_F(ProxyCanvasTest, AToolPreviewStrokesAcrossTheCanvasAndPutsTheToolBack) {
  Show(300, 200);
  UseTool(4902);
  proxyHost.previews = 0;
  ASSERT_EQ(kResultSuccess, proxy.DrawToolPreview(0));
  EXPECT_TRUE(proxyHost.pen.empty());  // a tool without a preview stroke

  proxyHost.previews = 1;
  ASSERT_EQ(kResultSuccess, proxy.DrawToolPreview(1));
  // Down and a first move at the start, nine moves, the end at t = 102.
  ASSERT_EQ(12u, proxyHost.pen.size());
  EXPECT_EQ('d', proxyHost.pen[0].kind);
  EXPECT_EQ('u', proxyHost.pen.back().kind);
  EXPECT_FLOAT_EQ(300 * 0.78f, proxyHost.pen[0].point.x);
  EXPECT_FLOAT_EQ(30.0f, proxyHost.pen[0].point.y);
  EXPECT_FLOAT_EQ(30.0f + 240.0f * 1.02f, proxyHost.pen.back().point.y);
  EXPECT_GT(proxyHost.pen[0].pressure, proxyHost.pen.back().pressure);
  EXPECT_EQ(0xFF6070A0u, proxyHost.pen[0].colour);
  EXPECT_EQ((std::vector<uint32_t>{0xFF6070A0u, 0u}), proxyHost.toolColours);
  EXPECT_EQ((std::vector<std::string>{"save", "restore"}), proxyHost.log);
  EXPECT_EQ(0xFF123456u, proxyHost.colour);
  EXPECT_EQ((std::vector<int32_t>{1, 0}), host.holds);
  EXPECT_EQ(0, proxyHost.previewFlag);
  EXPECT_EQ(1, widget->invalidations.back());
  ASSERT_EQ(1, ui.Count(0xFF0010D3));
  // The message carries 0 for a stroke that ran to its end and 1 for one cut short by the time
  // limit, as the slow preview shows.
  EXPECT_EQ(0, ui.messages.back().second);

  // The pencil paints black whatever the preview colour.
  proxyHost.pen.clear();
  UseTool(kToolIdPencil);
  ASSERT_EQ(kResultSuccess, proxy.DrawToolPreview(0));
  EXPECT_EQ(0xFF000000u, proxyHost.pen[0].colour);
}

TEST_F(ProxyCanvasTest, ASlowPreviewStopsAfterASecondAndSaysSo) {
  Show(300, 200);
  UseTool(4902);
  proxyHost.size = 3.0f;
  proxyHost.msPerCall = 300;
  ASSERT_EQ(kResultSuccess, proxy.DrawToolPreview(0));
  // The timer starts after the first move: moves at 0, 300, 600 and 900 ms
  // go, the one at 1200 does not; the stroke still ends.
  ASSERT_EQ(7u, proxyHost.pen.size());
  EXPECT_EQ('u', proxyHost.pen.back().kind);
  EXPECT_FLOAT_EQ(30.0f + 2.4f * (2 * 800 + 104), proxyHost.pen.back().point.y);
  EXPECT_EQ(1, ui.messages.back().second);

  // A tool error ends the stroke and is answered after the clean-up.
  proxyHost.pen.clear();
  proxyHost.msPerCall = 0;
  // Down, the first move and one more succeed, and the fourth call fails. The count stays at 4, so
  // no stroke end follows an error, yet the colour is put back and the hold released.
  proxyHost.failAt = 4;
  EXPECT_EQ(kResultBadParameter, proxy.DrawToolPreview(0));
  EXPECT_EQ(4u, proxyHost.pen.size());
  EXPECT_EQ(0xFF123456u, proxyHost.colour);
  EXPECT_EQ(0, host.holds.back());
}

// The sample's colour comes with alpha 0 and is painted opaque. The stroke runs off the canvas,
// ending at about (-19.2, 101.8) on 60 by 50. No crayon may be left over, and the centre pixel
// must be the picture's green, since the 2 by 2 image is scaled over the whole display.
TEST_F(ProxyCanvasTest, AColourSampleIsACrayonStrokeDownTheCanvas) {
  Show(60, 50);
  CImage picture(2, 2);
  CImNav(&picture).Fill(0xFF00FF00u);
  ASSERT_EQ(kResultSuccess, proxy.DrawColourSampleWithImage(Vec2{40, 10}, &picture, 0x00AA0000u));
  ASSERT_EQ(12u, proxyHost.pen.size());
  EXPECT_EQ(0xFFAA0000u, proxyHost.pen[0].colour);
  EXPECT_FLOAT_EQ(40.0f - 0.58f * 102.0f, proxyHost.pen.back().point.x);
  EXPECT_FLOAT_EQ(10.0f + 90.0f * 1.02f, proxyHost.pen.back().point.y);
  // Pressure: the crayon's 0.5 x 1.5 through the curve at input 0.5.
  EXPECT_FLOAT_EQ(PressureCurve(0.75f), proxyHost.pen[0].pressure);
  EXPECT_EQ(0, proxyHost.crayons);
  EXPECT_EQ(0xFF123456u, proxyHost.colour);
  EXPECT_EQ(0xFF00FF00u, CImNav(proxy.displayImage).GetRow(25)[30]);
}

// Turns the relief off while a layer operation runs, as the program's
// relief switch may be moved by whatever answers that message.
class ReliefTogglingUI final : public vCCmdTarget {
 public:
  // Moves the switch in the middle of the operation, so the test can tell a value that is put back
  // from one that was never touched.
  ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t, int32_t, int32_t) override {
    if (message == 0xFF0010B3 && canvas != nullptr) canvas->reliefSwitch = 0;
    return kResultSuccess;
  }
  CCanvas* canvas = nullptr;
};

TEST_F(ProxyCanvasTest, AnImageDrawnIntoTheLayerLeavesTheReliefSwitchAsItWas) {
  Show(4, 4);
  CImage image(2, 2);
  {
    CImNav nav(&image, nullptr);
    nav.Fill(0xFF2040C0u);
  }
  ReliefTogglingUI toggling;
  toggling.canvas = &proxy;
  SetGlobalUIManager(&toggling);
  proxy.reliefSwitch = 1;
  ASSERT_EQ(kResultSuccess, proxy.DrawImageIntoLayer(&image, kPlacementStretch));
  SetGlobalUIManager(&ui);
  EXPECT_EQ(1, proxy.reliefSwitch);
  EXPECT_EQ(0xFF2040C0u, Read(Layer()->cells, 3, 3).colour) << "stretched over the layer";

  // A plain canvas passes the switch's change on.
  CCanvas& plain = proxy;
  toggling.canvas = &proxy;
  SetGlobalUIManager(&toggling);
  // The qualified call bypasses the proxy's override and runs the base method on the same object,
  // whose switch is still 1. That it ends at 0 proves the toggling really happened, and so that
  // the override is what kept it at 1 before.
  EXPECT_EQ(kResultSuccess, plain.CCanvas::DrawImageIntoLayer(&image, kPlacementStretch));
  SetGlobalUIManager(&ui);
  EXPECT_EQ(0, proxy.reliefSwitch);
}

// With the bias at 0.5, input 0.25 gives 0.35 x 0.8 = 0.28 and input 0.75 gives 0.825 x 0.5 =
// 0.4125; a pressure of 1.2 at input 1 is held to 1. Input and bias are program-wide, so both are
// saved and put back for the tests that follow.
TEST(PressureCurve, LightPressureIsRaisedAndHeavyPressureCappedAtOne) {
  const float savedInput = GetBiasCurveInput();
  const float savedBias = GetPressureBias();
  SetPressureBias(0.5f);
  SetBiasCurveInput(0.25f);
  EXPECT_FLOAT_EQ((0.25f * 1.2f + 0.05f) * 0.8f, PressureCurve(0.8f));
  SetBiasCurveInput(0.75f);
  EXPECT_FLOAT_EQ((0.5f * 0.35f + 0.65f) * 0.5f, PressureCurve(0.5f));
  SetBiasCurveInput(1.0f);
  EXPECT_FLOAT_EQ(1.0f, PressureCurve(1.2f));
  SetBiasCurveInput(savedInput);
  SetPressureBias(savedBias);
}

}  // namespace
