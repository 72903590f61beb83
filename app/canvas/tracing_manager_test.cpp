/*
 * Checks the tracing manager from its placement arithmetic up to complete message exchanges. The
 * first tests call the free functions for placement, colour and mixing with worked values; the
 * next ones sample and draw through a manager that sits inside a real canvas on a fake widget. The
 * later tests cover the chunk format, the setting messages, image loading and a transform session.
 * Most tests replace the global backbone, either with a fixture whose backbone records what it
 * receives or with one that passes messages on to a manager, and an image handed to a manager is
 * from then on the manager's to free.
 */
#include "app/canvas/tracing_manager.h"

#include <gtest/gtest.h>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_view_test_support.h"
#include "app/layers/layer_services.h"
#include "app/layers/layer_transform_services.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_types.h"
#include "framework/core/mem_file.h"
#include "framework/core/mem_file_test_support.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/imaging/pixel_navigator.h"
#include "platform/testing/temp_folder.h"

namespace {

using view_test::FakeUpdater;
using view_test::FakeViewWidget;
using view_test::ViewFixture;

constexpr CPixel kWhite = 0xFFFFFFFFu;

// A backbone that hands the tracing messages to one manager, as the real
// one does for the front canvas.
class RoutingBackbone : public vCCmdTarget {
 public:
  // Records the message before forwarding it, so a test can see it even when no manager is set.
  // Without a manager the answer is still success, which is why a sender cannot tell from the
  // result alone whether an image was taken. 0xFF00000D, which the manager itself sends after a
  // setting changes, is recorded but not handed back to it.
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override {
    received.push_back(view_test::RecordingTarget::Received{message, low, high, set});
    if (manager != nullptr && message != 0xFF00000Du) return manager->HandleMessage(message, sender, low, high, set);
    return kResultSuccess;
  }
  // Borrowed; null stands for the case without a front canvas.
  CTracingManager* manager = nullptr;
  std::vector<view_test::RecordingTarget::Received> received;
};

// A canvas with its own tracing manager, ready to sample and draw without a real window. The view
// rectangle starts at the origin and has the canvas's size, so a view point such as (1, 2) is also
// canvas point (1, 2) while the view is neither mirrored nor rotated.
struct TracedCanvas {
  explicit TracedCanvas(int32_t w = 4, int32_t h = 4) {
    canvas.width = w;
    canvas.height = h;
    canvas.viewRect = Rect{0, 0, w, h};
    canvas.viewWidget = &widget;
    canvas.viewUpdater = &updater;
    tracing().canvas = &canvas;
  }
  // Runs before the members are destroyed, so the canvas no longer points to the fake widget when
  // its own destructor starts.
  ~TracedCanvas() { canvas.viewWidget = nullptr; }
  CTracingManager& tracing() { return canvas.tracingManager; }
  // A w x h picture whose pixel (x, y) is opaque with red x * 10 and green y * 10.
  void SetRamp(int32_t w, int32_t h) {
    // Allocated on the heap because SetImage below passes ownership to the manager; an image on
    // the stack would be freed twice.
    auto* image = new CImage(w, h);
    CImNav nav(image);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) nav.GetRow(y)[x] = 0xFF000000u | (x * 10u) << 16 | (y * 10u) << 8;
    tracing().SetImage(image);
  }
  // The widget and the updater are declared ahead of the canvas that points to them. Members are
  // destroyed in reverse order, so both outlive it.
  FakeViewWidget widget;
  FakeUpdater updater;
  CCanvas canvas;
};

TEST(TracingPlacement, ModesTable) {
  struct Case {
    int32_t mode;
    float scale;
    Point offset;
    int32_t W, H, w, h;
    int64_t fx, fy, ox, oy;
  };
  // Factors are image size over canvas size in 16.16, so 200 over 100 is 2 << 16. An origin is
  // half the difference between the image and the span the canvas covers: in the second row 100
  // canvas pixels cover 400 image pixels, and (200 - 400) << 15 is -100 image pixels. In the free
  // row the x origin is (20 - 50) / 2 - 0.5 * 10 = -20, so image column 0 falls on canvas column
  // 40. A scale of 20 is held to 10, and 65536 / 10 rounds to 6554.
  const Case cases[] = {
      // Stretch: each axis on its own.
      {0, 0.5f, {}, 100, 50, 200, 200, 2 << 16, 4 << 16, 0, 0},
      // Fit inside: the larger factor, the short axis centred.
      {1, 0.5f, {}, 100, 50, 200, 200, 4 << 16, 4 << 16, (200 - 400) << 15, 0},
      // Fill: the smaller factor, the long axis cropped and centred.
      {2, 0.5f, {}, 100, 50, 200, 200, 2 << 16, 2 << 16, 0, (200 - 100) << 15},
      // Free: one image pixel over two canvas pixels, the centre moved by the offset.
      {3, 2.0f, {10, -4}, 100, 50, 20, 20, 1 << 15, 1 << 15, ((20 << 16) - 100 * 32768) / 2 - 32768 * 10,
       ((20 << 16) - 50 * 32768) / 2 + 32768 * 4},
      // The scale is held to 0.1 .. 10.
      {3, 0.05f, {}, 10, 10, 10, 10, 10 << 16, 10 << 16, ((10 << 16) - 10 * (10 << 16)) / 2,
       ((10 << 16) - 10 * (10 << 16)) / 2},
      {4, 20.0f, {}, 10, 10, 10, 10, 6554, 6554, ((10 << 16) - 10 * 6554) / 2, ((10 << 16) - 10 * 6554) / 2},
  };
  for (const Case& c : cases) {
    CTracingImageDef def;
    def.fitMode = c.mode;
    def.scale = c.scale;
    def.offset = c.offset;
    const TracingPlacement p = ComputeTracingPlacement(def, c.W, c.H, c.w, c.h);
    EXPECT_EQ(p.fx, c.fx) << "mode " << c.mode << " scale " << c.scale;
    EXPECT_EQ(p.fy, c.fy) << "mode " << c.mode;
    EXPECT_EQ(p.ox, c.ox) << "mode " << c.mode;
    EXPECT_EQ(p.oy, c.oy) << "mode " << c.mode;
    EXPECT_EQ(p.tiled, c.mode == 4 ? 1 : 0);
  }
  // An image of the canvas's aspect ratio is placed alike by the first three modes.
  for (int32_t mode = 0; mode < 3; ++mode) {
    CTracingImageDef def;
    def.fitMode = mode;
    // 300 / 100 and 150 / 50 both give 3, so the larger and the smaller factor are the same and no
    // axis has a remainder to centre or crop.
    const TracingPlacement p = ComputeTracingPlacement(def, 100, 50, 300, 150);
    EXPECT_EQ(p.fx, 3 << 16);
    EXPECT_EQ(p.fy, 3 << 16);
    EXPECT_EQ(p.ox, 0);
    EXPECT_EQ(p.oy, 0);
  }
  CTracingImageDef def;
  // The canvas side is the divisor of the factor, so a width of 0 has to be caught before the
  // division.
  EXPECT_EQ(ComputeTracingPlacement(def, 0, 10, 10, 10).fx, 0);
}

TEST(TracingColours, ColourAndMixFormulas) {
  struct Colour {
    CPixel sample, tracing;
  };
  // Each channel moves from white towards the sample by P / 256. Black at P = 120 gives 255 -
  // 119.5, rounded down to 135 (0x87); at P = 1 it gives 254 (0xFE). A channel already at 255
  // stays there, as red does in the second row. The result is opaque whatever the sample's alpha.
  const Colour colours[] = {
      {0xFF000000u, 0xFF878787u},  // P = 120: black keeps 120 / 256 of its contrast
      {0xFFFF0000u, 0xFFFF8787u},
      {0x02000000u, kWhite},       // alpha 2: P = 0
      {0x03000000u, 0xFFFEFEFEu},  // alpha 3: P = 1
      {0x00123456u, kWhite},
  };
  for (const Colour& c : colours) EXPECT_EQ(TracingColour(c.sample), c.tracing) << std::hex << c.sample;

  struct Mix {
    CPixel view, tracing;
    int32_t weight;
    CPixel out;
  };
  // Weight 255 has to reach the tracing colour exactly, although 255 * 255 / 256 rounded to the
  // nearest would stop at 254. In the last row the way from 255 to 135 is -120, of which 88 / 256
  // is about -41, giving 214 (0xD6); the step must therefore work with negative differences.
  const Mix mixes[] = {
      {0x80000000u, 0xFFFFFFFFu, 255, 0x80FFFFFFu},  // replaced, the view's alpha kept
      {0xFF102030u, 0xFFFFFFFFu, 0, 0xFF102030u},
      {0xFF000000u, 0xFFFFFFFFu, 88, 0xFF585858u},   // 88 / 256 of the way
      {0xFFFFFFFFu, 0xFF878787u, 88, 0xFFD6D6D6u},   // downwards too
  };
  for (const Mix& m : mixes) EXPECT_EQ(MixTracingColour(m.view, m.tracing, m.weight), m.out) << m.weight;
  // 0.4 x 220 is 88. A strength of 1 gives 220 and so still lets some of the view through; 5 would
  // give 1100 and is clamped.
  EXPECT_EQ(TracingMixWeight(0.4f), 88);
  EXPECT_EQ(TracingMixWeight(1.0f), 220);
  EXPECT_EQ(TracingMixWeight(5.0f), 255);
}

// A 4 x 4 image stretched over a 4 x 4 canvas has factor 1, so pixel (1, 2) answers red 10 and
// green 20, or 0x0A and 0x14. At x = 1.5 the reds 10 and 20 average to 15 (0x0F). Column 3 and row
// 3 lie inside the image but lack a neighbour at 4, so they answer 0 like points outside.
TEST(TracingSampling, BilinearInsideNothingAtTheLastRowOrColumn) {
  ViewFixture fixture;
  TracedCanvas t;
  t.SetRamp(4, 4);
  t.tracing().definition.fitMode = CTracingImageDef::kFitStretch;
  EXPECT_EQ(t.tracing().SampleColour(Point{1, 2}, 0), 0xFF0A1400u);
  // Halfway between columns 1 and 2.
  EXPECT_EQ(t.tracing().SampleCanvasColour(Vec2{1.5f, 0.0f}, 0) & 0x00FF0000u, 0x000F0000u);
  EXPECT_EQ(t.tracing().SampleColour(Point{3, 1}, 0), 0u);
  EXPECT_EQ(t.tracing().SampleColour(Point{1, 3}, 0), 0u);
  EXPECT_EQ(t.tracing().SampleColour(Point{-1, 1}, 0), 0u);
  // Auto trace off: only a forced sample reads the image.
  t.tracing().definition.autoTrace = 0;
  EXPECT_EQ(t.tracing().SampleColour(Point{1, 2}, 0), 0u);
  EXPECT_EQ(t.tracing().SampleColour(Point{1, 2}, 1), 0xFF0A1400u);
}

TEST(TracingSampling, TiledModeWrapsNegativePositions) {
  ViewFixture fixture;
  TracedCanvas t(8, 8);
  t.SetRamp(4, 4);
  CTracingImageDef& def = t.tracing().definition;
  // At scale 1 the origin is (4 - 8) / 2 = -2 on both axes. The offset of 3 set further down makes
  // the x origin -5.
  def.fitMode = CTracingImageDef::kFitFreeTiled;
  def.scale = 1.0f;
  // The image centre at the canvas centre: canvas 4 is image 2, canvas 0 is image -2 = 2.
  EXPECT_EQ(t.tracing().SampleCanvasColour(Vec2{4.0f, 4.0f}, 0), 0xFF141400u);
  // Position -2 has to wrap to 2. A plain C++ remainder keeps the sign and would leave it at -2,
  // outside the image.
  EXPECT_EQ(t.tracing().SampleCanvasColour(Vec2{0.0f, 0.0f}, 0), 0xFF141400u);
  // Moved right by 3: canvas 1 is image -4 = 0.
  def.offset = Point{3, 0};
  EXPECT_EQ(t.tracing().SampleCanvasColour(Vec2{1.0f, 4.0f}, 0), 0xFF001400u);
  // Untiled, the same place lies outside the image.
  def.fitMode = CTracingImageDef::kFitFree;
  EXPECT_EQ(t.tracing().SampleCanvasColour(Vec2{1.0f, 4.0f}, 0), 0u);
}

// Point (3, 3) has no neighbours to the right or below, so its sample is 0; the call succeeds
// without sending anything. Point (2, 1) has all four neighbours and leads to exactly one message.
TEST(TracingSampling, PostedColourReachesTheBackboneOnlyWhereOpaque) {
  ViewFixture fixture;
  TracedCanvas t;
  t.SetRamp(4, 4);
  t.tracing().definition.fitMode = CTracingImageDef::kFitStretch;
  ASSERT_EQ(kResultSuccess, t.tracing().PostSampledColour(Point{3, 3}));
  EXPECT_TRUE(fixture.BackboneMessages().empty());
  ASSERT_EQ(kResultSuccess, t.tracing().PostSampledColour(Point{2, 1}));
  ASSERT_EQ(fixture.backbone.received.size(), 1u);
  EXPECT_EQ(fixture.backbone.received[0].message, kMessageTracingPickedColour);
}

TEST(TracingDrawing, UnrotatedAndMirroredViewsMixTheTracingColour) {
  ViewFixture fixture;
  TracedCanvas t(3, 3);
  // A 3 x 3 picture: black in the left column, white elsewhere, so the last
  // column and row are only neighbours.
  auto* image = new CImage(3, 3);
  CImNav(image).Fill(kWhite);
  for (int32_t y = 0; y < 3; ++y) CImNav(image).GetRow(y)[0] = 0xFF000000u;
  t.tracing().SetImage(image);
  CTracingImageDef& def = t.tracing().definition;
  def.fitMode = CTracingImageDef::kFitFree;
  def.scale = 1.0f;
  // Gives the full mixing weight, round(255 / 220 x 220) = 255, so a drawn pixel equals the
  // tracing colour itself: black shows as 0xFF878787 and white stays white.
  def.strength = 255.0f / 220.0f;
  CImage view(3, 3);
  CImNav(&view).Fill(kWhite);
  // Hidden: nothing drawn.
  ASSERT_EQ(kResultSuccess, t.tracing().DrawIntoView(Rect{0, 0, 3, 3}, &view));
  EXPECT_EQ(CImNav(&view).GetRow(0)[0], kWhite);
  def.shown = 1;
  ASSERT_EQ(kResultSuccess, t.tracing().DrawIntoView(Rect{0, 0, 3, 3}, &view));
  EXPECT_EQ(CImNav(&view).GetRow(0)[0], 0xFF878787u);
  EXPECT_EQ(CImNav(&view).GetRow(1)[1], kWhite);
  // Mirrored, the black column shows at the right.
  CImNav(&view).Fill(kWhite);
  t.canvas.flipX = 1;
  ASSERT_EQ(kResultSuccess, t.tracing().DrawIntoView(Rect{0, 0, 3, 3}, &view));
  EXPECT_EQ(CImNav(&view).GetRow(0)[0], kWhite);
  EXPECT_EQ(CImNav(&view).GetRow(0)[2], 0xFF878787u);
  // A half turn shows the same canvas under the rotated form.
  CImNav(&view).Fill(kWhite);
  t.canvas.flipX = 0;
  t.canvas.rotation = 0.5f;
  ASSERT_EQ(kResultSuccess, t.tracing().DrawIntoRotatedView(Rect{0, 0, 3, 3}, &view));
  EXPECT_EQ(CImNav(&view).GetRow(0)[2], 0xFF878787u);
  EXPECT_EQ(CImNav(&view).GetRow(0)[0], kWhite);
}

TEST(TracingDefinition, RoundTripBytesUnknownTagsAndShortStreams) {
  CTracingImageDef def;
  def.shown = 1;
  def.autoTrace = 0;
  def.fitMode = 4;
  def.strength = 0.75f;
  def.reserved = 0.25f;
  def.scale = 2.5f;
  def.offset = Point{-12, 40};
  def.path = u"C:\\Pictures\\model.png";
  vCMemFile stream;
  ASSERT_EQ(kResultSuccess, def.Write(&stream));
  // Tag 0 first, a 4-byte payload; tag 6 carries the pair.
  EXPECT_EQ(stream_test::WordAt(stream, 0), 0u);
  EXPECT_EQ(stream_test::SizeAt(stream, 4), 4u);
  // A chunk is a 4-byte tag, an 8-byte size and the payload. With a 4-byte payload it takes 16
  // bytes, so tag 1 starts at 16 and tag 6, after six such chunks, at 96, its size field 4 bytes
  // later.
  EXPECT_EQ(stream_test::WordAt(stream, 12 * 1 + 4 * 1), 1u);
  EXPECT_EQ(stream_test::WordAt(stream, 16 * 6), 6u);
  EXPECT_EQ(stream_test::SizeAt(stream, 16 * 6 + 4), 8u);

  // An unknown chunk between them is passed over.
  const int64_t end = stream.GetLength();
  ASSERT_EQ(kResultSuccess, stream.Seek(end));
  // Tag 99 with a size of 2 and two bytes of payload. The reader has to skip by the stored size to
  // arrive exactly at the stream's end and answer success.
  ASSERT_EQ(kResultSuccess, stream.WriteUInt32(99));
  ASSERT_EQ(kResultSuccess, stream.WriteInt64(2));
  ASSERT_EQ(kResultSuccess, stream.WriteUInt16(7));
  ASSERT_EQ(kResultSuccess, stream.Rewind());
  CTracingImageDef back;
  ASSERT_EQ(kResultSuccess, back.Read(&stream));
  EXPECT_EQ(back.shown, 1);
  EXPECT_EQ(back.autoTrace, 0);
  EXPECT_EQ(back.fitMode, 4);
  EXPECT_EQ(back.strength, 0.75f);
  EXPECT_EQ(back.reserved, 0.25f);
  EXPECT_EQ(back.scale, 2.5f);
  EXPECT_EQ(back.offset.x, -12);
  EXPECT_EQ(back.offset.y, 40);
  EXPECT_TRUE(back.path == def.path);

  // A header cut short answers 2 with the fields before it kept.
  ASSERT_EQ(kResultSuccess, stream.SetLength(end));
  // Leaves only 4 of a header's 12 bytes. The scale of 2.5 checked below differs from the default
  // 0.5, so it can only come from the chunks read before the cut.
  ASSERT_EQ(kResultSuccess, stream.WriteUInt32(5));
  ASSERT_EQ(kResultSuccess, stream.Rewind());
  CTracingImageDef cut;
  EXPECT_EQ(kResultHandled, cut.Read(&stream));
  EXPECT_EQ(cut.scale, 2.5f);
  EXPECT_EQ(kResultBadParameter, def.Write(nullptr));
}

// Blanks and tabs around the path are gone after a round trip.
TEST(TracingDefinition, PathIsStrippedAndAChunkPastTheEndIsRefused) {
  CTracingImageDef def;
  def.path = u" \tC:\\a.png \t";
  vCMemFile stream;
  ASSERT_EQ(kResultSuccess, def.Write(&stream));
  ASSERT_EQ(kResultSuccess, stream.Rewind());
  CTracingImageDef back;
  ASSERT_EQ(kResultSuccess, back.Read(&stream));
  EXPECT_TRUE(back.path == vCString(u"C:\\a.png"));

  vCMemFile bad;
  ASSERT_EQ(kResultSuccess, bad.WriteUInt32(3));
  // The chunk claims 1000 bytes where 4 follow. Unlike a header cut short, which answers 2 and
  // counts as the end of the data, a payload that runs past the end is a read error.
  ASSERT_EQ(kResultSuccess, bad.WriteInt64(1000));
  ASSERT_EQ(kResultSuccess, bad.WriteFloat(1.0f));
  ASSERT_EQ(kResultSuccess, bad.Rewind());
  EXPECT_EQ(kResultFileReadWriteError, back.Read(&bad));
}

// A toggle does not change the setting itself: the manager works out the opposite value, 1 here,
// and sends it through the backbone as an explicit show. The fixture's backbone does not bring
// that message back, so the test delivers it by hand.
TEST(TracingMessages, ToggleGoesThroughTheBackboneAndSettingsMarkTheDocument) {
  ViewFixture fixture;
  TracedCanvas t;
  CTracingManager& m = t.tracing();
  ASSERT_EQ(kResultSuccess, m.HandleMessage(kMessageTracingShow, nullptr, 2, 0, 1));
  ASSERT_EQ(fixture.backbone.received.size(), 1u);
  EXPECT_EQ(fixture.backbone.received[0].message, kMessageTracingShow);
  EXPECT_EQ(fixture.backbone.received[0].low, 1);
  EXPECT_EQ(m.definition.shown, 0);  // unchanged until the explicit value comes back
  ASSERT_EQ(kResultSuccess, m.HandleMessage(kMessageTracingShow, nullptr, 1, 0, 1));
  int32_t shown = -1;
  // A pointer travels as the low and high 32-bit halves of the two parameters. With set 0 the
  // manager writes through it, and the starting value of -1 shows that a write took place.
  const int64_t at = ParamFromPointer(&shown);
  ASSERT_EQ(kResultSuccess, m.HandleMessage(kMessageTracingShow, nullptr, ParamLow(at), ParamHigh(at), 0));
  EXPECT_EQ(shown, 1);

  int32_t mode = 3;
  const int64_t modeAt = ParamFromPointer(&mode);
  ASSERT_EQ(kResultSuccess, m.HandleMessage(kMessageTracingFit, nullptr, ParamLow(modeAt), ParamHigh(modeAt), 1));
  EXPECT_EQ(m.definition.fitMode, 3);
  // A changed setting is followed by this message to the backbone.
  EXPECT_EQ(fixture.backbone.received.back().message, 0xFF00000Du);

  CTracingImageDef copy;
  const int64_t copyAt = ParamFromPointer(&copy);
  ASSERT_EQ(kResultSuccess,
            m.HandleMessage(kMessageTracingDefinition, nullptr, ParamLow(copyAt), ParamHigh(copyAt), 0));
  EXPECT_EQ(copy.fitMode, 3);
  EXPECT_EQ(copy.shown, 1);
}

// The definition's fit mode and strength differ from the defaults 1 and 0.4, so taking the
// settings before the file is found would show at once.
TEST(TracingMessages, DefinitionWithAMissingFileFailsAndKeepsTheSettings) {
  ViewFixture fixture;
  TracedCanvas t;
  CTracingImageDef def;
  def.fitMode = 0;
  def.strength = 0.9f;
  def.path = u"C:\\nowhere\\missing_tracing_picture.png";
  const int64_t at = ParamFromPointer(&def);
  EXPECT_EQ(kResultFileNotFound,
            t.tracing().HandleMessage(kMessageTracingDefinition, nullptr, ParamLow(at), ParamHigh(at), 1));
  EXPECT_EQ(t.tracing().definition.fitMode, 1);
  EXPECT_EQ(t.tracing().definition.strength, 0.4f);
}

// The UI manager's command dispatch as far as a tracing definition reaches
// it: the stream command's own handler, answering as told.
class TraceLoadingUI : public vCCmdTarget, public CUICommandDispatch {
 public:
  ResultCode ExecuteCommand(uint32_t, int64_t, int64_t, vCCmdTarget*) override { return kResultSuccess; }
  // Notes the command first, so failed attempts are counted too. A failure set in answer is
  // returned without touching the stream; otherwise the tracing manager reads the picture from it
  // and passes the image on through the global backbone.
  ResultCode RunStreamCommand(uint32_t command, int32_t low, int32_t high) override {
    commands.push_back(command);
    auto* stream = PointerFromParam<vCStream>(low, high);
    if (stream == nullptr) return kResultBadParameter;
    return answer != kResultSuccess ? answer : tracing->LoadImageFromStream(stream);
  }
  CTracingManager* tracing = nullptr;
  ResultCode answer = kResultSuccess;
  std::vector<uint32_t> commands;
};

// A definition loads its picture through the command a user's load runs, so
// the load is shown and recorded as that one is; the handler's failure is the
// definition's, and the settings before it stay.
TEST(TracingMessages, ADefinitionLoadsThroughTheTraceImageCommandAndItsFailureKeepsTheSettings) {
  tintora_test::TempFolder folder("tracedef");
  ASSERT_EQ(kResultSuccess, BuildCodecTypeLists());
  CImage picture(3, 2);
  CImNav(&picture).Fill(0xFF336699u);
  vCFRef path(vCString(folder.Path("model.png").c_str()));
  ASSERT_EQ(kResultSuccess, SaveImageToFile(&path, &picture, vCString(u"PNG"), nullptr));

  TracedCanvas t;
  // The load needs both globals: the definition runs a stream command on the UI manager, the
  // handler there reads the picture, and the image comes back to the manager as a message through
  // this backbone.
  RoutingBackbone backbone;
  backbone.manager = &t.tracing();
  SetGlobalBackbone(&backbone);
  TraceLoadingUI ui;
  ui.tracing = &t.tracing();
  SetGlobalUIManager(&ui);
  CTracingImageDef def;
  def.fitMode = 0;
  def.strength = 0.9f;
  def.path = vCString(folder.Path("model.png").c_str());
  const int64_t at = ParamFromPointer(&def);

  // The command fails before any picture is read, so its code must come out unchanged, with the
  // default strength kept and no image set.
  ui.answer = kResultFileReadWriteError;
  EXPECT_EQ(kResultFileReadWriteError,
            t.tracing().HandleMessage(kMessageTracingDefinition, nullptr, ParamLow(at), ParamHigh(at), 1));
  EXPECT_EQ(t.tracing().definition.strength, 0.4f) << "the settings before it";
  EXPECT_EQ(t.tracing().GetImage(), nullptr);

  ui.answer = kResultSuccess;
  EXPECT_EQ(kResultSuccess,
            t.tracing().HandleMessage(kMessageTracingDefinition, nullptr, ParamLow(at), ParamHigh(at), 1));
  // One command for each attempt, the failed one included.
  EXPECT_EQ(ui.commands, (std::vector<uint32_t>{0xB2DFA214u, 0xB2DFA214u}));
  EXPECT_EQ(t.tracing().definition.strength, 0.9f);
  ASSERT_NE(t.tracing().GetImage(), nullptr);
  EXPECT_EQ(t.tracing().GetImage()->GetWidth(), 3);
  // Both globals point to locals of this test and have to be cleared before those go out of scope.
  SetGlobalUIManager(nullptr);
  SetGlobalBackbone(nullptr);
}

// An image that no tracing manager takes (no front canvas) is freed once.
TEST(TracingLoad, AnImageNobodyTakesIsFreedAndOneTakenIsKept) {
  RoutingBackbone backbone;
  SetGlobalBackbone(&backbone);
  EXPECT_EQ(kResultSuccess, HandOverTracingImage(&backbone, new CImage(2, 2), nullptr));
  EXPECT_EQ(kResultSuccess, HandOverTracingImage(nullptr, new CImage(2, 2), nullptr));
  TracedCanvas t;
  backbone.manager = &t.tracing();
  auto* kept = new CImage(2, 2);
  EXPECT_EQ(kResultSuccess, HandOverTracingImage(&backbone, kept, nullptr));
  EXPECT_EQ(t.tracing().GetImage(), kept);
  SetGlobalBackbone(nullptr);
}

// A null stream is refused, and four bytes that form no picture fail on reading. Neither may
// release the current image, which belongs to the manager since SetImage.
TEST(TracingLoad, StreamFailuresKeepTheOldImage) {
  TracedCanvas t;
  RoutingBackbone backbone;
  SetGlobalBackbone(&backbone);
  auto* old = new CImage(2, 2);
  t.tracing().SetImage(old);
  EXPECT_EQ(kResultBadParameter, t.tracing().LoadImageFromStream(nullptr));
  vCMemFile junk;
  ASSERT_EQ(kResultSuccess, junk.WriteUInt32(0x12345678u));
  ASSERT_EQ(kResultSuccess, junk.Rewind());
  EXPECT_EQ(kResultFileReadWriteError, t.tracing().LoadImageFromStream(&junk));
  EXPECT_EQ(t.tracing().GetImage(), old);
  SetGlobalBackbone(nullptr);
}

TEST(TracingPlacementSession, CancelRestoresOffsetAndScaleAfterSeveralDrags) {
  ViewFixture fixture;
  TracedCanvas t(100, 80);
  CTracingImageDef& def = t.tracing().definition;
  def.offset = Point{5, -3};
  def.scale = 0.75f;
  TransformState state;
  InitTransformState(&state);
  state.scaleX = 0.75f;
  // The translation is the image centre in canvas pixels: the canvas centre (50, 40) plus the
  // offset (5, -3). The start phase keeps the offset and scale for a later cancel.
  state.translation = Vec2{55.0f, 37.0f};
  ASSERT_EQ(kResultSuccess, CTracingManager::OnTransform(&t.tracing(), 0, &state, kTransformPhaseStart));
  state.translation = Vec2{70.4f, 20.6f};
  state.scaleX = 2.0f;
  ASSERT_EQ(kResultSuccess, CTracingManager::OnTransform(&t.tracing(), 0, &state, kTransformPhaseRefresh));
  // 70.4 - 50 gives 20 and 20.6 - 40 = -19.4 gives -19, so a negative displacement is not rounded
  // down to -20.
  EXPECT_EQ(def.offset.x, 20);
  EXPECT_EQ(def.offset.y, -19);
  EXPECT_EQ(def.scale, 2.0f);
  state.translation = Vec2{10.0f, 10.0f};
  ASSERT_EQ(kResultSuccess, CTracingManager::OnTransform(&t.tracing(), 0, &state, kTransformPhaseRefresh));
  // This closing call, with words 0, brings back the values from the start phase, not those of the
  // drag before it; the refreshes must not overwrite what was kept.
  ASSERT_EQ(kResultSuccess, CTracingManager::OnTransform(&t.tracing(), 0, &state, kTransformPhaseApply));
  EXPECT_EQ(def.offset.x, 5);
  EXPECT_EQ(def.offset.y, -3);
  EXPECT_EQ(def.scale, 0.75f);
  // Pairs with InitTransformState above; the state stays the caller's throughout the session.
  DestroyTransformState(&state);
}

}  // namespace
