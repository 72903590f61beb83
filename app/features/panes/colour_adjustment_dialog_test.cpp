#include "app/features/panes/colour_adjustment_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/features/panes/adjustment_test_support.h"
#include "app/ui/panes/pane_test_support.h"
#include "app/ui/panes/yes_no_dialog.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/press_and_hold_guard.h"
#include "framework/ui/shadow_panel.h"

namespace {

using adjustment_test::AdjustmentTest;
using namespace colour_adjustment;

// A slider position for a parameter value.
float SliderAt(float parameter) { return (parameter + 1.0f) * 0.5f; }

uint64_t CellWord(const CPaintCell& cell) {
  uint64_t word = 0;
  std::memcpy(&word, &cell, sizeof word);
  return word;
}

class ColourAdjustmentDialogTest : public AdjustmentTest {
 protected:
  // Every cell of the layer.
  std::vector<uint64_t> Cells(int32_t index) {
    std::vector<uint64_t> out;
    CLayer* layer = Paint(index);
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) out.push_back(CellWord(undo_test::CellAt(layer, x, y)));
    }
    return out;
  }
};

TEST_F(ColourAdjustmentDialogTest, SetupRefusesLayersItCannotAdjust) {
  PaintPattern(0, Rect{10, 10, 60, 60});
  ASSERT_EQ(Layers().CreateLayer(1, 0), kResultSuccess);  // empty
  ASSERT_EQ(Layers().CreateLayer(2, 0), kResultSuccess);
  PaintPattern(2, Rect{0, 0, 20, 20});
  Layers().GetLayer(2)->visible = 0;
  ASSERT_EQ(Layers().CreateLayer(3, 0), kResultSuccess);
  PaintPattern(3, Rect{0, 0, 20, 20});
  Layers().GetLayer(3)->preservePixels = 1;
  struct Case {
    const char* what;
    int32_t layer;
    uint32_t notice;
  };
  const Case cases[] = {
      {"empty", 1, adjustment::kNothingToAdjust},
      {"hidden", 2, adjustment::kLayerHidden},
      {"paint locked", 3, adjustment::kLayerLocked},
      {"no such layer", 9, 0},
  };
  for (const Case& c : cases) {
    notices_->messages.clear();
    EXPECT_EQ(Open(c.layer), nullptr) << c.what;
    if (c.notice != 0) {
      EXPECT_EQ(notices_->Count(c.notice), 1) << c.what;
    }
  }
  // Paint outside the selection is nothing to adjust either.
  Select(Rect{200, 200, 250, 250});
  notices_->messages.clear();
  EXPECT_EQ(Open(0), nullptr);
  EXPECT_EQ(notices_->Count(adjustment::kNothingToAdjust), 1);
  canvas_->hasSelection = 0;
  EXPECT_NE(Open(0), nullptr) << "a painted, visible, unlocked paint layer";
}

// A text layer asks to be turned into paint; the yes reopens the dialog on
// the layer made paint.
TEST_F(ColourAdjustmentDialogTest, ATextLayerAsksToBeRasterised) {
  ASSERT_EQ(Layers().CreateLayer(1, 4), kResultSuccess);
  ASSERT_EQ(Layers().GetLayer(1)->layerType, 4);
  EXPECT_EQ(Open(1), nullptr);
  auto* question = dynamic_cast<CTN3YesNoDialog*>(ui_.GetPane(124800));
  ASSERT_NE(question, nullptr) << "the rasterise question";
  EXPECT_EQ(question->titleStringId, adjustment::kRasteriseQuestion);
  auto* dialog = dynamic_cast<CContrastDlg*>(ui_.GetPane(kPaneId));
  ASSERT_NE(dialog, nullptr);
  backbone_.log.clear();
  EXPECT_EQ(dialog->HandleMessage(adjustment::kYesNoAnswer, question, 1, 0, 1), kResultHandled);
  const auto asked = backbone_.Of(adjustment::kRasteriseLayer);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].param, 1);
  // No, and an answer to another question, do nothing.
  backbone_.log.clear();
  (void)dialog->HandleMessage(adjustment::kYesNoAnswer, question, 0, 0, 1);
  EXPECT_TRUE(backbone_.Of(adjustment::kRasteriseLayer).empty());
}

// OK changes the cells inside the selection only, mixes those the mask
// covers partly, and records one undo step: undo gives the layer back cell
// for cell, redo (the stored message again, with no dialog open) the
// application's cells.
TEST_F(ColourAdjustmentDialogTest, OkAppliesInsideTheSelectionWithUndoAndRedo) {
  PaintPattern(0, Rect{0, 0, kWidth, 200});
  const std::vector<uint64_t> before = Cells(0);
  const Point half{30, 20};
  const Point quarter{55, 21};
  Select(Rect{20, 10, 50, 40}, {{half, 0x8000}, {quarter, 0x4000}});
  CContrastDlg* dialog = Open(0);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetAffectedRect(), (Rect{20, 10, 56, 40}));
  ASSERT_EQ(dialog->SetParameter(kBrightness, SliderAt(0.4f)), kResultSuccess);
  ASSERT_EQ(dialog->SetParameter(kSaturation, SliderAt(-0.5f)), kResultSuccess);
  ASSERT_EQ(dialog->Dismiss(0, 1, kPaneResultOK), kResultSuccess);
  ui_.FlushClosedPanes();

  ColourAdjustment expected_params;
  expected_params.brightness = 0.4f;
  expected_params.saturation = -0.5f;
  CImNav16 mask(canvas_->selectionMask);
  const std::vector<uint64_t> after = Cells(0);
  int32_t changed = 0;
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      CPaintCell original{};
      std::memcpy(&original, &before[y * kWidth + x], sizeof original);
      CPaintCell expected = original;
      if (original.IsEmpty() == 0) expected.colour = AdjustColour(original.colour, expected_params);
      const uint32_t m = mask.GetRow(y)[x] >> 8;
      if (m > 0) expected.Blend(original, m);
      ASSERT_EQ(after[y * kWidth + x], CellWord(expected)) << x << "," << y;
      changed += after[y * kWidth + x] != before[y * kWidth + x] ? 1 : 0;
    }
  }
  EXPECT_GT(changed, 30 * 30) << "the selection changed";
  EXPECT_NE(after[half.y * kWidth + half.x], before[half.y * kWidth + half.x]);

  ASSERT_EQ(document_->undoManager.CanUndo(), 1);
  document_->undoManager.ApplyRecords(1);
  EXPECT_EQ(Cells(0), before) << "undo";
  ASSERT_EQ(ui_.GetPane(kPaneId), nullptr) << "no dialog open for the redo";
  document_->undoManager.ApplyRecords(0);
  EXPECT_EQ(Cells(0), after) << "redo";
}

// The heartbeat's pass: nothing for 200 ms after a change, then one 200 x
// 200 tile at a time (never two within 4 ms), rows from the top left, only
// tiles the view shows, each clipped to the affected area; a change during
// the pass starts it again.
TEST_F(ColourAdjustmentDialogTest, TheCanvasPreviewFillsTileByTile) {
  class TileDialog : public CContrastDlg {
   public:
    ResultCode RenderAdjustment(Rect rect, int32_t preview, int32_t alone) override {
      if (preview != 0 && !(rect == GetPreviewSource())) tiles.push_back(rect);
      return CContrastDlg::RenderAdjustment(rect, preview, alone);
    }
    std::vector<Rect> tiles;
  };
  adjustment_test::View view;
  view.size = Point{250, 1000};  // the second column of tiles only in part
  canvas_->viewWidget = &view;
  canvas_->viewRect = Rect{0, 0, kWidth, kHeight};
  canvas_->zoom = 1.0f;
  PaintPattern(0, Rect{0, 0, kWidth, kHeight});
  ui_test::ScopedPaneClass scoped(kPaneId, [] { return static_cast<CTN5Pane*>(new TileDialog()); });
  auto* dialog = dynamic_cast<TileDialog*>(Open(0));
  ASSERT_NE(dialog, nullptr);
  auto beat = [&](uint32_t ms) {
    plat::ManualClock::Advance(ms);
    return dialog->OnAdjustmentHeartbeat();
  };
  EXPECT_EQ(dialog->GetPreviewState(), 2) << "no preview before the first change";
  ASSERT_EQ(dialog->SetParameter(kContrast, SliderAt(-0.5f)), kResultSuccess);
  dialog->tiles.clear();
  EXPECT_EQ(beat(199), kResultSuccess);
  EXPECT_TRUE(dialog->tiles.empty()) << "still settling";
  EXPECT_EQ(beat(2), kResultSuccess);
  EXPECT_EQ(dialog->tiles.size(), 1u);
  EXPECT_EQ(beat(3), kResultSuccess);
  EXPECT_EQ(dialog->tiles.size(), 1u) << "4 ms between tiles";
  // A change meanwhile starts the pass again after it settles.
  ASSERT_EQ(dialog->SetParameter(kContrast, SliderAt(-0.6f)), kResultSuccess);
  EXPECT_EQ(beat(100), kResultSuccess);
  EXPECT_EQ(dialog->tiles.size(), 1u);
  dialog->tiles.clear();
  for (int i = 0; i < 20 && dialog->GetPreviewState() != 2; ++i) (void)beat(i == 0 ? 101 : 5);
  EXPECT_EQ(dialog->GetPreviewState(), 2);
  const std::vector<Rect> expected = {{0, 0, 200, 200}, {200, 0, 300, 200}, {0, 200, 200, 260}, {200, 200, 300, 260}};
  EXPECT_EQ(dialog->tiles, expected);
  // Out of the view's reach a tile is left out.
  view.size = Point{150, 150};
  ASSERT_EQ(dialog->SetParameter(kContrast, SliderAt(-0.7f)), kResultSuccess);
  dialog->tiles.clear();
  for (int i = 0; i < 20 && dialog->GetPreviewState() != 2; ++i) (void)beat(i == 0 ? 201 : 5);
  EXPECT_EQ(dialog->tiles, (std::vector<Rect>{{0, 0, 200, 200}}));
}

// Cancel leaves the layer as it was and renders the canvas as before.
TEST_F(ColourAdjustmentDialogTest, CancelRestoresTheDisplay) {
  adjustment_test::View view;
  view.size = Point{kWidth, kHeight};
  canvas_->viewWidget = &view;
  canvas_->viewRect = Rect{0, 0, kWidth, kHeight};
  PaintPattern(0, Rect{0, 0, kWidth, kHeight});
  canvas_->ResetDirtySpans();
  ASSERT_EQ(renderer_.RenderRegion(canvas_->displayImage, canvas_, 1, nullptr, kSelectionWithCheckerboard, nullptr,
                                   nullptr),
            kResultSuccess);
  const std::vector<uint32_t> shown = Display();
  const std::vector<uint64_t> cells = Cells(0);
  CContrastDlg* dialog = Open(0);
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(dialog->SetParameter(kBrightness, SliderAt(0.9f)), kResultSuccess);
  for (int i = 0; i < 10; ++i) {
    plat::ManualClock::Advance(250);
    ASSERT_EQ(dialog->OnAdjustmentHeartbeat(), kResultSuccess);
  }
  EXPECT_NE(Display(), shown) << "the preview shows on the canvas";
  EXPECT_EQ(Cells(0), cells) << "a preview leaves the layer alone";
  ASSERT_EQ(dialog->Dismiss(0, 1, kPaneResultCancel), kResultSuccess);
  EXPECT_EQ(Cells(0), cells);
  EXPECT_EQ(Display(), shown);
  EXPECT_EQ(document_->undoManager.CanUndo(), 0);
}

// While a script records, the application writes its line; played back on
// a copy of the layer it gives the same cells, the colourize hue included.
TEST_F(ColourAdjustmentDialogTest, TheScriptLineReplaysTheApplication) {
  PaintPattern(0, Rect{0, 0, 120, 100});
  // A grey band for the colourize hue to show on.
  undo_test::PaintRect(Paint(0), Rect{0, 100, 120, 130}, undo_test::Cell(0xFF808080u, 3));
  ASSERT_EQ(Layers().CreateLayer(1, 0), kResultSuccess);
  ASSERT_EQ(Paint(1)->cells.CopyFrom(&Paint(0)->cells), kResultSuccess);
  ASSERT_EQ(Cells(0), Cells(1));
  backbone_.current.hue = 0.25f;
  script_->recording = true;
  CContrastDlg* dialog = Open(0);
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(dialog->SetParameter(kContrast, SliderAt(0.3f)), kResultSuccess);
  ASSERT_EQ(dialog->SetParameter(kSaturation, SliderAt(0.5f)), kResultSuccess);
  ASSERT_EQ(dialog->SetParameter(kHueShift, SliderAt(-0.25f)), kResultSuccess);
  ASSERT_EQ(dialog->SetParameter(kColourize, 1.0f), kResultSuccess);
  ASSERT_EQ(dialog->Dismiss(0, 1, kPaneResultOK), kResultSuccess);
  ui_.FlushClosedPanes();
  ASSERT_EQ(script_->lines.size(), 1u);
  EXPECT_EQ(script_->lines[0],
            u"Wait: 0.000s\tEvType: Command\tCommandID: LayerAdjustment\tID: 0x00000000\tIdx: 0\tContrast: 0.3"
            u"\tBrightness: 0\tSaturation: 0.5\tHue Shift: -0.25\tFlatten: NO\tColourize: YES\tColourize Hue: 0.25");
  script_->recording = false;

  // Played from a script file onto layer 1 while the current colour has
  // another hue.
  backbone_.current.hue = 0.75f;
  std::u16string line = script_->lines[0];
  line.replace(line.find(u"Idx: 0"), 6, u"Idx: 1");
  const std::filesystem::path file = folder_.root() / "replay.tsc";
  {
    std::ofstream out(file, std::ios::binary);
    out.put(static_cast<char>(0xFF));
    out.put(static_cast<char>(0xFE));
    for (char16_t c : line + u"\r\n") {
      out.put(static_cast<char>(c & 0xFF));
      out.put(static_cast<char>(c >> 8));
    }
  }
  {
    CScriptManager player;
    const vCFRef path(vCString(tintora_test::ProgramPath(file.string()).c_str()));
    ASSERT_EQ(player.LoadScript(&path), kResultSuccess);
    ASSERT_EQ(player.Play(0), kResultSuccess);
    for (int i = 0; i < 20 && player.GetState() == kScriptPlaying; ++i) {
      (void)player.PlaybackStep();
      plat::ManualClock::Advance(50);
    }
  }
  EXPECT_EQ(Cells(1), Cells(0)) << "the played line gives the application's cells";
  EXPECT_NE(Cells(1)[110 * kWidth + 5], CellWord(undo_test::Cell(0xFF808080u, 3))) << "the grey took the hue";
  ASSERT_EQ(document_->undoManager.CanUndo(), 1);

  const vCString played(line.c_str());
  AdjustmentReplayRecord replay;
  replay.line = &played;
  const int64_t param = ParamFromPointer(&replay);
  // A line of another adjustment, or without its layer, does nothing.
  const std::vector<uint64_t> now = Cells(1);
  replay.layerIndex = 1;
  replay.adjustmentId = kAdjustmentBlur;
  (void)backbone_.HandleMessage(adjustment::kReplayMessage, nullptr, ParamLow(param), ParamHigh(param), 1);
  replay.adjustmentId = kAdjustmentColour;
  replay.layerIndex = -1;
  (void)backbone_.HandleMessage(adjustment::kReplayMessage, nullptr, ParamLow(param), ParamHigh(param), 1);
  EXPECT_EQ(Cells(1), now);
}

// A line of missing fields takes their defaults, the hue the dialog's.
TEST_F(ColourAdjustmentDialogTest, AReplayedLineWithoutFieldsTakesTheDefaults) {
  PaintPattern(0, Rect{0, 0, 50, 50});
  const std::vector<uint64_t> before = Cells(0);
  auto* dialog = dynamic_cast<CContrastDlg*>(ui_.GetPane(kPaneId, nullptr, 1, nullptr));
  ASSERT_NE(dialog, nullptr);
  const vCString line(u"Wait: 0.000s\tEvType: Command\tCommandID: LayerAdjustment\tID: 0x00000000\tIdx: 0"
                      u"\tBrightness: -1");
  ASSERT_EQ(dialog->ReplayScriptLine(0, line), kResultSuccess);
  ColourAdjustment darker;
  darker.brightness = -1.0f;
  EXPECT_EQ(dialog->GetAdjustment().contrast, 0.0f);
  EXPECT_EQ(dialog->GetFlatten(), 0);
  CPaintCell first{};
  std::memcpy(&first, &before[10 * kWidth + 10], sizeof first);
  EXPECT_EQ(undo_test::CellAt(Paint(0), 10, 10).colour, AdjustColour(first.colour, darker));
}

TEST_F(ColourAdjustmentDialogTest, TheApplyRecordIsWrittenByteForByte) {
  ColourAdjustmentRecord record;
  record.layerIndex = 3;
  record.parameters.contrast = -1.0f;
  record.parameters.brightness = 0.5f;
  record.parameters.saturation = 0.25f;
  record.parameters.hueShift = -0.125f;
  record.parameters.colourize = 1;
  record.parameters.hue = 0.75f;
  record.flatten = 1;
  uint8_t bytes[kRecordBytes] = {};
  WriteColourAdjustmentRecord(record, bytes);
  const uint8_t expected[kRecordBytes] = {3, 0, 0, 0,    0, 0, 0, 0,    0, 0, 0x80, 0xBF, 0, 0, 0, 0x3F,
                                          0, 0, 0x80, 0x3E, 0, 0, 0, 0xBE, 1, 0, 0, 0,    1, 0, 0, 0,
                                          0, 0, 0x40, 0x3F};
  EXPECT_EQ(std::memcmp(bytes, expected, kRecordBytes), 0);
  ColourAdjustmentRecord read;
  ASSERT_EQ(ReadColourAdjustmentRecord(bytes, &read), kResultSuccess);
  EXPECT_EQ(read.layerIndex, 3);
  EXPECT_EQ(read.parameters.hue, 0.75f);
  EXPECT_EQ(read.flatten, 1);
  bytes[4] = 2;  // a blur's record
  EXPECT_EQ(ReadColourAdjustmentRecord(bytes, &read), kResultBadParameter);
}

// A press on the preview panel shows the overview with the area framed; a
// drag past 5 units moves the area, kept inside the canvas; a press that
// does not move keeps it and renders the panel again.
TEST_F(ColourAdjustmentDialogTest, APressOnThePanelShowsTheOverviewAndADragMovesTheArea) {
  PaintPattern(0, Rect{0, 0, kWidth, kHeight});
  CContrastDlg* dialog = Open(0);
  ASSERT_NE(dialog, nullptr);
  ASSERT_NE(dialog->GetOverview(), nullptr);
  const Rect overview = dialog->GetOverviewRect();
  EXPECT_EQ(overview.right - overview.left, dialog->GetOverview()->GetWidth());
  const Rect first = dialog->GetPreviewSource();
  EXPECT_EQ(first, (Rect{20, 40, 280, 220})) << "the panel's size centred on the canvas";
  auto* panel = dialog->GetContentWidget()->FindById(adjustment::kPreviewPanelId);
  ASSERT_NE(panel, nullptr);
  // The pointer in screen coordinates for a point of the panel.
  auto screen = [&](Point local) {
    panel->LocalToScreen(&local);
    return local;
  };
  // A press held without moving.
  app_.cursor = screen(Point{130, 90});
  app_.button_down = true;
  app_.release_after = 3;
  bool framed = false;
  app_.hook = [&] { framed = framed || (dialog->GetFrameMarker(0) != nullptr && dialog->GetFrameMarker(0)->IsVisible()); };
  EXPECT_EQ(dialog->OnPreviewPress(Point{130, 90}), kResultSuccess);
  EXPECT_TRUE(framed) << "the frame shows while the button is held";
  EXPECT_FALSE(dialog->GetFrameMarker(0)->IsVisible());
  EXPECT_EQ(dialog->GetPreviewSource(), first);
  // Dragged to the overview's right edge: the area stops at the canvas's.
  std::vector<Point> path = {Point{133, 90}, Point{160, 90}, Point{overview.right + 30, overview.top}};
  size_t next = 0;
  app_.button_down = true;
  app_.release_after = 0;
  app_.hook = [&] {
    if (next < path.size()) {
      app_.cursor = screen(path[next++]);
    } else {
      app_.button_down = false;
    }
  };
  app_.cursor = screen(Point{130, 90});
  EXPECT_EQ(dialog->OnPreviewPress(Point{130, 90}), kResultSuccess);
  app_.hook = nullptr;
  EXPECT_EQ(dialog->GetPreviewSource(), (Rect{40, 0, 300, 180}));
  EXPECT_EQ(PressAndHoldGuard::GetCount(), 0) << "the guard goes with the drag";
}

// The preview menu's item shows the layer alone over a checkerboard of 8 x 8
// squares anchored to the canvas (half its size added), not to the panel.
TEST_F(ColourAdjustmentDialogTest, TheLayerAloneLiesOverACheckerboardAnchoredToTheCanvas) {
  PaintPattern(0, Rect{0, 0, 100, kHeight});
  CContrastDlg* dialog = Open(0);
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(dialog->OnMenuChoice(adjustment::kPreviewMenuId, adjustment::kLayerAloneItem), kResultHandled);
  EXPECT_EQ(dialog->GetLayerAlone(), 1);
  auto* panel = dynamic_cast<CImWidget*>(dialog->GetContentWidget()->FindById(adjustment::kPreviewPanelId));
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(panel->GetImage(), nullptr);
  CImNav picture(panel->GetImage());
  const Rect source = dialog->GetPreviewSource();
  const int32_t ox = (panel->GetWidth() - (source.right - source.left)) / 2;
  const int32_t oy = (panel->GetHeight() - (source.bottom - source.top)) / 2;
  for (const Point at : {Point{200, 50}, Point{203, 57}, Point{211, 50}, Point{240, 101}}) {
    const int32_t x = kWidth / 2 + at.x;
    const int32_t y = kHeight / 2 + at.y;
    const uint32_t checker = ((x >> 3) & 1) == ((y >> 3) & 1) ? adjustment::kCheckerDark : adjustment::kCheckerLight;
    EXPECT_EQ(picture.GetRow(oy + at.y - source.top)[ox + at.x - source.left], checker) << at.x << "," << at.y;
  }
  // The paint shows opaque over it, as the layer alone shows it.
  const uint32_t painted = picture.GetRow(oy + 60 - source.top)[ox + 50 - source.left];
  EXPECT_EQ(painted >> 24, 0xFFu);
  EXPECT_NE(painted, adjustment::kCheckerDark);
  EXPECT_NE(painted, adjustment::kCheckerLight);
  ASSERT_EQ(dialog->OnMenuChoice(adjustment::kPreviewMenuId, adjustment::kLayerAloneItem), kResultHandled);
  EXPECT_EQ(dialog->GetLayerAlone(), 0);
}

// "Flatten" takes the layer's colours as they show lit and drops the
// paint's relief and the rest of its second word.
TEST_F(ColourAdjustmentDialogTest, FlattenAppliesTheLitColoursWithoutRelief) {
  PaintPattern(0, Rect{30, 30, 150, 120});
  CImage lit;
  ASSERT_EQ(lit.Resize(kWidth, kHeight), kResultSuccess);
  canvas_->ResetDirtySpans();
  ASSERT_EQ(canvas_->RenderLayerAlone(0, &lit, Rect{0, 0, kWidth, kHeight}), kResultSuccess);
  CContrastDlg* dialog = Open(0);
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(dialog->SetParameter(kFlatten, 1.0f), kResultSuccess);
  ASSERT_EQ(dialog->SetParameter(kContrast, SliderAt(-0.25f)), kResultSuccess);
  ASSERT_EQ(dialog->Dismiss(0, 1, kPaneResultOK), kResultSuccess);
  ColourAdjustment params;
  params.contrast = -0.25f;
  CImNav pixels(&lit);
  for (const Point at : {Point{30, 30}, Point{90, 60}, Point{149, 119}}) {
    const CPaintCell cell = undo_test::CellAt(Paint(0), at.x, at.y);
    EXPECT_EQ(cell.colour, AdjustColour(pixels.GetRow(at.y)[at.x], params)) << at.x << "," << at.y;
    EXPECT_EQ(cell.GetSecondWord(), 0u) << "no relief left";
  }
  EXPECT_EQ(undo_test::CellAt(Paint(0), 200, 200).colour, 0u) << "clear stays clear";
}

// While shown, the dialog follows the current colour's hue for colourize.
TEST_F(ColourAdjustmentDialogTest, TheColourNoticeGivesColourizeItsHue) {
  PaintPattern(0, Rect{0, 0, 40, 40});
  backbone_.current.hue = 0.1f;
  CContrastDlg* dialog = Open(0);
  ASSERT_NE(dialog, nullptr);
  EXPECT_FLOAT_EQ(dialog->GetAdjustment().hue, 0.1f) << "the current colour's when shown";
  ColourRecord chosen;
  chosen.hue = 0.6f;
  const int64_t param = ParamFromPointer(&chosen);
  (void)dialog->HandleMessage(adjustment::kColourChanged, nullptr, ParamLow(param), ParamHigh(param), 1);
  EXPECT_FLOAT_EQ(dialog->GetAdjustment().hue, 0.6f);
}

}  // namespace
