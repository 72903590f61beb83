// Changes of the painting recorded on the running program as command events
// (the size, the turns, a layer's name, the paper) and played into a new
// painting through the script language: the played painting is the one the
// painter made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/cells/paint_cell_nav.h"
#include "app/core/app_core_test_support.h"
#include "app/core/backbone.h"
#include "app/document/document.h"
#include "app/document/gradient_manager.h"
#include "app/document/script_file.h"
#include "app/document/script_manager.h"
#include "app/document/script_test_support.h"
#include "app/layers/layer_manager.h"
#include "app/layers/paint_layer.h"
#include "app/layers/text_layer.h"
#include "app/tools/gradient/gradient.h"
#include "framework/core/mem_file.h"
#include "framework/imaging/image_format_dispatch.h"
#include "app/script/script_interpreter.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"
#include "platform/clock.h"
#include "platform/dialogs.h"

namespace {

namespace fs = std::filesystem;

// An application whose idle time is simulated. Code that waits by yielding to messages sees the
// manual clock move 20 units per call, so a wait can end without real time passing.
class EventReplayApp final : public core_test::TestApp {
 public:
  ResultCode YieldToMessages(int32_t) override {
    plat::ManualClock::Advance(20);
    return kResultSuccess;
  }
};

// The cells of a layer, every word of each, row by row.
std::vector<uint8_t> EventReplayCells(CLayer* layer) {
  // The result holds width * height * sizeof(CPaintCell) bytes, row after row, so cell (x, y)
  // starts at byte (y * width + x) * sizeof(CPaintCell). The transform test below relies on that
  // layout for its offsets.
  std::vector<uint8_t> bytes;
  CPaintCellNav nav(layer->GetCells());
  for (int32_t y = 0; y < nav.GetHeight(); ++y) {
    nav.BeginRow(y);
    for (int32_t x = 0; x < nav.GetWidth(); ++x) {
      const CPaintCell* cell = nav.Next();
      // Next can give null for a cell. A zeroed cell stands in for it, so the later cells keep
      // their offsets and a null cell compares equal to one stored as zeros.
      CPaintCell value{};
      if (cell != nullptr) value = *cell;
      const auto* raw = reinterpret_cast<const uint8_t*>(&value);
      bytes.insert(bytes.end(), raw, raw + sizeof value);
    }
  }
  return bytes;
}

// Starts a whole application per test, so that messages sent to the backbone take the same way as
// those of the running program. The tests make a painting, change or record it, and play a script
// file onto the front document.
class CommandEventReplayTest : public core_test::StartUpTest {
 protected:
  void SetUp() override {
    StartUpTest::SetUp();
    // The clock is put back to its start before the application exists, so that times left by an
    // earlier test do not reach this one.
    plat::ManualClock::Reset();
    plat::ManualClock::Advance(1000);
    InstallScriptLanguage();
    app = std::make_unique<EventReplayApp>();
    app->SetUIManagerLink(&link);
    ASSERT_EQ(app->Initialise(), kResultSuccess);
    ASSERT_EQ(app->StartUp(vCString(u"")), kResultSuccess);
    backbone = app->GetBackbone();
    ASSERT_NE(backbone, nullptr);
    fs::create_directories(root_ / "scripts");
  }
  void TearDown() override {
    // The window goes before the application, and the script language is taken away after it, the
    // reverse of the order in SetUp. The backbone pointer was borrowed from app and must not be
    // used once app is reset.
    core_test::DestroyMainWindow();
    app.reset();
    SetScriptLanguage(nullptr);
    StartUpTest::TearDown();
  }

  // Looked up on each call, because NewPainting puts another document in front. A pointer kept
  // from before that call still means the older painting.
  CDocument* Front() { return backbone->GetDocumentManager().GetFrontDocument(); }
  CLayer* FrontLayer() { return AsPaintLayer(Front()->canvas->GetCurrentLayer()); }

  // A new painting with a band of paint off its centre, so that a turn
  // shows.
  void NewPainting() {
    // The info record lives on the stack and its address travels as two 32-bit halves, so the
    // message has to be handled before this function returns.
    CProjectInfo info(320, 200, vCString(u"Replay"), vCString(), nullptr);
    const int64_t param = ParamFromPointer(&info);
    ASSERT_EQ(backbone->HandleMessage(backbone_msg::kNewPainting, nullptr, ParamLow(param), ParamHigh(param), 1),
              kResultSuccess);
    ASSERT_NE(Front(), nullptr);
    // The band covers x 10 to 150 and y 20 to 40 of a 320 by 200 painting. It lies in the upper
    // left, so a turn, a mirroring or a wrong offset puts it elsewhere and the cell comparison
    // notices.
    const Rect band{10, 20, 150, 40};
    CPaintCellNav nav(FrontLayer()->GetCells(), &band);
    CPaintCell cell{0xFFC03020u, 300, 0x20, 0};
    nav.FillCells(&cell);
  }

  // Sends the address of a caller's record split into low and high halves. The record must outlive
  // the call. A failed assertion in here leaves this helper alone, and the test that called it
  // goes on.
  template <typename T>
  void Tell(uint32_t message, T* record) {
    const int64_t param = ParamFromPointer(record);
    ASSERT_EQ(backbone->HandleMessage(message, nullptr, ParamLow(param), ParamHigh(param), 1), kResultSuccess);
  }

  // Loads the file into the script manager of the front document, so the painting to be played on
  // must be in front already.
  void Play(const fs::path& file) {
    CScriptManager* script = Front()->scriptManager;
    const vCFRef ref(vCString(file.u16string().c_str()));
    ASSERT_EQ(script->LoadScript(&ref), kResultSuccess);
    ASSERT_EQ(script->Play(0), kResultSuccess);
    // The clock is moved by hand before each tick, since waits in the script would otherwise not
    // run out. The limit of 10000 ticks, 200000 clock units, turns a script that does not end into
    // a failed check on the state instead of a hang.
    for (int32_t tick = 0; tick < 10000 && script->GetState() == kScriptPlaying; ++tick) {
      plat::ManualClock::Advance(20);
      ASSERT_EQ(script->PlaybackTick(), kResultSuccess);
    }
    EXPECT_EQ(script->GetState(), kScriptStopped) << "played to the end";
    // A message box shown without a user would go unseen, so the text of each recorded box becomes
    // a test failure. Characters outside ASCII are printed as question marks.
    for (const auto& box : plat::HeadlessDialogs::MessageBoxes()) {
      std::string narrow;
      for (char16_t u : box.text) narrow.push_back(u < 0x80 ? static_cast<char>(u) : '?');
      ADD_FAILURE() << narrow;
    }
  }

  // Declared before app, and so destroyed after it, because the application is given a pointer to
  // this link.
  core_test::FakeLink link;
  std::unique_ptr<EventReplayApp> app;
  CKDWBackbone* backbone = nullptr;
  // Holds the path under which a recording is saved; a test sets it before it calls Stop.
  script_test::ChosenScriptFile chosen;
};

// Records changes on one painting, saves them, then plays them onto a second painting that starts
// with the same band of paint. Equal starting points are what make the final comparison of cells
// meaningful.
TEST_F(CommandEventReplayTest, APlayedRecordingOfTheSizeTheTurnsAndTheNamesMakesTheSamePainting) {
  NewPainting();
  CScriptManager* script = Front()->scriptManager;
  ASSERT_EQ(script->StartRecording(0), kResultSuccess);
  // What the resize pane, the Canvas menu's turns and the layer pane send.
  PaintingResizeRecord resize;
  resize.newWidth = 360;
  resize.newHeight = 260;
  const float dpi = 150.0f;
  // The record has no float field for the resolution, so the bits of 150.0f are copied into a
  // reserved slot. Assigning the number would convert it instead. The check on the played
  // resolution shows that it arrives.
  std::memcpy(&resize.reserved[0], &dpi, sizeof dpi);
  resize.offsetX = 30;
  resize.offsetY = 10;
  Tell(backbone_msg::kCanvasResize, &resize);
  // Time passes between the resize and the turn, so the recorded events do not all fall on the
  // same moment.
  plat::ManualClock::Advance(250);
  ASSERT_EQ(backbone->HandleMessage(backbone_msg::kRotateCanvas, nullptr, 0, 0, 1), kResultSuccess);
  ASSERT_EQ(backbone->HandleMessage(backbone_msg::kMirrorCanvas, nullptr, 0, 0, 1), kResultSuccess);
  // Quotes, a tab, a percent sign and a backslash are characters that a text format can trip over.
  // Script events separate their fields with tabs, so an unescaped tab in the name would split it.
  vCString name(u"Sky \"blue\"\t50% \\ done");
  LayerPropertyParam rename;
  rename.index = 0;
  rename.object = &name;
  Tell(kMessageLayerName, &rename);
  PaperSettings paper;
  // A last argument of 0 reads the current settings into the record and 1 applies them. Reading
  // first keeps the fields that are not changed below at their present values. This message takes
  // the record through the target argument, with -1 in both halves of the parameter.
  ASSERT_EQ(backbone->HandleMessage(kMessagePaperSettings, reinterpret_cast<vCCmdTarget*>(&paper), -1, -1, 0),
            kResultSuccess);
  paper.opacity = 128;
  paper.depth = -0.5f;
  ASSERT_EQ(backbone->HandleMessage(kMessagePaperSettings, reinterpret_cast<vCCmdTarget*>(&paper), -1, -1, 1),
            kResultSuccess);
  const fs::path file = root_ / "scripts" / "changes.tsc";
  // The path must be set before Stop, which ends the recording and saves it there.
  chosen.path = file.u16string();
  ASSERT_EQ(script->Stop(), kResultSuccess);
  ASSERT_TRUE(fs::exists(file));

  // Copied by value, since the next NewPainting puts another document in front. The resize gives
  // 360 by 260, the quarter turn swaps that to 260 by 360, and the mirroring leaves the size
  // alone.
  const CProjectInfo made = Front()->projectInfo;
  EXPECT_EQ(made.width, 260);
  EXPECT_EQ(made.height, 360);
  const std::vector<uint8_t> cells = EventReplayCells(FrontLayer());
  const std::u16string madeName(FrontLayer()->name.c_str());
  EXPECT_EQ(madeName, u"Sky \"blue\"\t50% \\ done");

  // The second painting is again 320 by 200 with the default layer name, so the size and name
  // checked below have to come from the playback.
  NewPainting();
  Play(file);
  EXPECT_EQ(Front()->projectInfo.width, made.width);
  EXPECT_EQ(Front()->projectInfo.height, made.height);
  EXPECT_EQ(Front()->projectInfo.resolution, 150.0f);
  EXPECT_EQ(std::u16string(FrontLayer()->name.c_str()), madeName);
  EXPECT_TRUE(EventReplayCells(FrontLayer()) == cells) << "the same paint in the same place";
  PaperSettings played;
  ASSERT_EQ(backbone->HandleMessage(kMessagePaperSettings, reinterpret_cast<vCCmdTarget*>(&played), -1, -1, 0),
            kResultSuccess);
  EXPECT_EQ(played.opacity, 128);
  EXPECT_EQ(played.depth, -0.5f);
}

// A hand-written transform of the first layer (a script may hold one the
// painter never made) moves its paint, with an undo step.
TEST_F(CommandEventReplayTest, ALayerTransformEventMovesThePaintOfItsLayer) {
  NewPainting();
  const fs::path file = root_ / "scripts" / "move.tsc";
  // The event keeps scale 1 and rotation 0 and moves by (10, 0), so each painted cell should turn
  // up unchanged ten columns to the right, with no resampling to allow for.
  script_test::WriteScriptFile(file, {u"<Version>", u"</Version>", u"<Header>", u"</Header>", u"<Events>",
                                      u"Wait: 0.000s\tEvType: Command\tCommandID: LayerXForm\tMode: 0 (Normal)\tIdx: 0"
                                      u"\tScale: (1, 1)\tRot: 0\tOff: (10, 0)\tMirH: NO\tMirV: NO\tRas: NO"});
  const std::vector<uint8_t> before = EventReplayCells(FrontLayer());
  Play(file);
  const std::vector<uint8_t> after = EventReplayCells(FrontLayer());
  ASSERT_EQ(before.size(), after.size());
  // The band from x 10 to 150 of row 30 now starts at x 20.
  const size_t cell = sizeof(CPaintCell);
  // Row 30 lies within the band's rows 20 to 40. With 320 cells to a row it starts at cell 9600,
  // so x 10 is cell 9610 and its moved copy is cell 9620.
  const size_t row = 30 * 320;
  EXPECT_TRUE(std::equal(before.begin() + (row + 10) * cell, before.begin() + (row + 150) * cell,
                         after.begin() + (row + 20) * cell));
  // The old left edge at x 10 must no longer hold the paint. Without this check, a transform that
  // copied the band instead of moving it would pass.
  EXPECT_FALSE(std::equal(before.begin() + (row + 10) * cell, before.begin() + (row + 11) * cell,
                          after.begin() + (row + 10) * cell));
  // One undo record has to bring back the whole layer, which shows that the move was stored as a
  // single step.
  EXPECT_EQ(Front()->undoManager.ApplyRecords(1), kResultSuccess);
  EXPECT_TRUE(EventReplayCells(FrontLayer()) == before) << "undone";
}

// Selections the painter made with the selection tool, played: a rectangle,
// then a triangle added to it.
TEST_F(CommandEventReplayTest, PlayedSelectionEventsSelectOnThePaintingPlayedOn) {
  NewPainting();
  const fs::path file = root_ / "scripts" / "select.tsc";
  // The rectangle spans x 20 to 100 and y 10 to 50. The polygon event runs over three lines: its
  // header, the point list and a closing line.
  script_test::WriteScriptFile(
      file, {u"<Version>", u"</Version>", u"<Header>", u"</Header>", u"<Events>",
             u"Wait: 0.000s\tEvType: Command\tCommandID: SelectionQuad\tMode: 0 (Replace)\tPtA: (20, 10)"
             u"\tPtB: (100, 10)\tPtC: (100, 50)\tPtD: (20, 50)",
             u"Wait: 0.000s\tEvType: Command\tCommandID: SelectionPolygon\tMode: 1 (Add)\tPointCount: 3\tPoints: {",
             u"\t\t(200, 100),\t(300, 100),\t(250, 190)",
             u"    }    // End of Polygon selection point list."});
  Play(file);
  CCanvas* canvas = Front()->canvas;
  ASSERT_NE(canvas->GetActiveSelectionMask(), nullptr);
  CImNav16 mask(canvas->selectionMask);
  // The mask holds how much of each cell is kept out of the selection.
  auto selected = [&](int32_t x, int32_t y) { return (mask.GetRow(y)[x] >> 8) == 0; };
  // The rectangle came first, so this point also proves that mode 1 added the triangle and did not
  // replace the selection.
  EXPECT_TRUE(selected(60, 30)) << "inside the rectangle";
  // At y 130 the triangle reaches from about x 217 to x 283, so x 250 is well clear of its edges.
  EXPECT_TRUE(selected(250, 130)) << "inside the triangle";
  // This point lies right of the rectangle and above the triangle, and the next one lies outside
  // both. They fail if the whole painting was selected.
  EXPECT_FALSE(selected(150, 30));
  EXPECT_FALSE(selected(10, 150));
}

// A hand-written script's effects list, with the bevel's texture inside it,
// and a text layer's RTF block, played by the script language onto the
// running program's painting.
TEST_F(CommandEventReplayTest, PlayedEffectsAndTextReachThePaintingsLayers) {
  NewPainting();
  // A small image is encoded as PNG in memory and turned into the text form that scripts use for
  // binary data. The uneven size of 6 by 5 lets the width check below recognise this very texture.
  auto* texture = new CImage8(6, 5);
  vCMemFile png;
  ASSERT_EQ(SaveImageToStream(&png, texture, vCString(u"PNG"), nullptr), kResultSuccess);
  // The image is not needed once its PNG bytes are in the stream, and this test created it, so it
  // is destroyed here.
  texture->destroy(1);
  const vCString data = MakeBinaryDataLine(png.GetBlock()->data, static_cast<int32_t>(png.GetLength()));
  const std::u16string event = u"Wait: 0.000s\tEvType: Command\tCommandID: ";
  const fs::path file = root_ / "scripts" / "effects.tsc";
  // The blocks are nested: the texture data sits inside the bevel entry, which sits inside the
  // effects list, and each has its own closing line. The lone brace near the end belongs to the
  // RTF text, so the reader must not take it for the end of the text block.
  script_test::WriteScriptFile(
      file, {u"<Version>", u"</Version>", u"<Header>", u"</Header>", u"<Events>",
             event + u"LayerEffect\tLayerIdx: 0\tEffects: {",
             u"\t\tType: 0 (Drop Shadow)\tVisible: YES\tOpac: 0.5\tRadius: 7\tDist: 3",
             u"\t\tType: 4 (Bevel)\tVisible: YES",
             u"\t\t\t\tTexScale: 5.5\tTexOff: (2, 1)\tTexDepth: 0.25\tTex Image: {",
             std::u16string(data.c_str()),
             u"\t\t\t    }    // End of emboss texture image binary data.",
             u"    }    // End of changed layer effects list.",
             event + u"TextLayer\tIdx: 9\tLoc: (5, 6)\tRot: 0\tText: {",
             u"{\\rtf1\\ansi\\ansicpg1252 Sky \\{blue\\}\\par",
             u"}",
             u"    }    // End of text layer text."});
  Play(file);
  CLayerManager* layers = Front()->canvas->GetLayerManager();
  CLayer* paint = AsPaintLayer(layers->GetLayer(0));
  ASSERT_NE(paint, nullptr);
  const CLayerEffectManager& effects = paint->effects;
  // The type number in the script picks the entry: type 0 fills entry 0 and type 4 fills entry 4.
  // Radius 7 arrives as size and Dist 3 as distance.
  EXPECT_EQ(effects.GetEntry(0).enabled, 1);
  EXPECT_EQ(effects.GetEntry(0).size, 7);
  EXPECT_EQ(effects.GetEntry(0).distance, 3);
  EXPECT_EQ(effects.GetEntry(4).enabled, 1);
  ASSERT_NE(effects.texture, nullptr);
  EXPECT_EQ(effects.texture->GetWidth(), 6);
  // The script's scale and the stored one are different measures, so the 5.5 in the file is
  // expected as 0.75 in the layer.
  EXPECT_NEAR(effects.textureScale, 0.75f, 1e-5f);
  // The script names index 9, yet the new layer is looked for at the highest index in use, the
  // count less one.
  auto* text = dynamic_cast<CTextLayer*>(layers->GetLayer(layers->GetLayerCount() - 1));
  ASSERT_NE(text, nullptr) << "a text layer added at the top";
  const std::u16string written(text->widget.GetRichText().text.c_str());
  // In RTF, a brace after a backslash is a literal character, so the text begins with the ten
  // characters of Sky {blue}. Comparing just those leaves out whatever the paragraph mark adds.
  EXPECT_EQ(written.substr(0, 10), u"Sky {blue}");
}

// The gradient the painter made current while recording, its name with a
// blank, a quote and a percent sign, made current again by the played
// recording on another painting.
TEST_F(CommandEventReplayTest, APlayedGradientIsTheOneThePainterMadeCurrent) {
  // Takes a gradient through recording, file and playback. The values differ from stop to stop, so
  // that a swapped or dropped field shows.
  NewPainting();
  CScriptManager* script = Front()->scriptManager;
  ASSERT_EQ(script->StartRecording(0), kResultSuccess);
  CTNGradient made;
  made.SetName(vCString(u"Dusk \"red\" 50%"));
  made.SetSmoothness(0.25f);
  CTNGradientPoint colour;
  colour.kind = 0;
  colour.red = 0.75f;
  colour.location = 0.2f;
  ASSERT_EQ(made.AddColourStop(colour), kResultSuccess);
  // The same variable is used for the second stop, which therefore keeps the red of 0.75 and
  // differs in kind, location and midpoint.
  colour.kind = 2;
  colour.location = 0.9f;
  colour.midpoint = 0.3f;
  ASSERT_EQ(made.AddColourStop(colour), kResultSuccess);
  for (const float at : {0.0f, 0.4f, 1.0f}) {
    CTNAlphaPoint opacity;
    opacity.location = at;
    // Opacity falls as location rises: the stops at 0, 0.4 and 1 get 1, 0.6 and 0. The middle one
    // is checked after playback.
    opacity.opacity = 1.0f - at;
    ASSERT_EQ(made.AddOpacityStop(opacity), kResultSuccess);
  }
  CTNGradient* current = &made;
  // This message expects the address of a pointer to the gradient, not of the gradient itself,
  // hence the extra variable.
  Tell(gradient_msg::kCurrentGradient, &current);
  const fs::path file = root_ / "scripts" / "gradient.tsc";
  chosen.path = file.u16string();
  ASSERT_EQ(script->Stop(), kResultSuccess);
  ASSERT_TRUE(fs::exists(file));

  // The current gradient belongs to the backbone and outlasts a change of painting. An empty one
  // replaces it so that the checks below cannot pass on what was left from recording. The
  // recording has stopped by now, so this change is not part of it.
  CTNGradient empty;
  current = &empty;
  Tell(gradient_msg::kCurrentGradient, &current);
  ASSERT_EQ(backbone->GetGradientManager().GetCurrentGradient().GetColourStopCount(), 0);
  NewPainting();
  Play(file);
  const CTNGradient& played = backbone->GetGradientManager().GetCurrentGradient();
  EXPECT_EQ(std::u16string(played.GetName().c_str()), u"Dusk \"red\" 50%");
  EXPECT_FLOAT_EQ(played.GetSmoothness(), 0.25f);
  ASSERT_EQ(played.GetColourStopCount(), 2);
  ASSERT_EQ(played.GetOpacityStopCount(), 3);
  EXPECT_EQ(played.GetColourStopAt(1)->kind, 2);
  EXPECT_FLOAT_EQ(played.GetColourStopAt(1)->location, 0.9f);
  EXPECT_FLOAT_EQ(played.GetColourStopAt(1)->midpoint, 0.3f);
  EXPECT_FLOAT_EQ(played.GetColourStopAt(0)->red, 0.75f);
  EXPECT_FLOAT_EQ(played.GetOpacityStopAt(1)->opacity, 0.6f);
}

}  // namespace
