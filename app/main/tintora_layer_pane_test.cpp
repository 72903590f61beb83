// The layer pane on the running program, used as a painter uses it: F7 opens
// it; a layer added with its button and one with the Layer menu's shortcut
// show as rows; a double click on a row renames its layer through the
// prompt; a drag on a row's opacity pie halves the layer's opacity; a click
// on the lowest row makes the next stroke paint there; a drag takes that row
// to the top, Ctrl+Z takes the move back and Ctrl+Y brings it again, the
// rows following each time. The session's end keeps the painting, which is
// read back with the program's own reader: its layers, their order, names,
// opacity and paint are what the pane did. The painted layer's menu then
// opens the layer effects pane: a click on a tab's name shows that effect;
// the drop shadow's switch and Enter lay a shadow beside the stroke, which Ctrl+Z takes away as one step and Ctrl+Y
// brings back. The panes' pictures are kept as "layer_pane.png",
// "layer_effects_pane.png" and "layer_effects_bevel.png" in the build's
// screenshots folder for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/document/document.h"
#include "app/document/painting_file.h"
#include "app/layers/paint_layer.h"
#include "app/main/layer_pane_test_support.h"
#include "app/main/program_test_support.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_types.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"
#include "platform/testing/fake_input.h"
#include "platform/testing/other_client_windows.h"
#include "platform/testing/temp_folder.h"

namespace {

using program_test::Clock;
using program_test::kPaneFill;
using program_test::LayerPaneLookShowing;
using program_test::LookAtLayerPane;
using program_test::WaitForLayerPane;
using Band = program_test::RowBand;
using PaneLook = program_test::LayerPaneLook;
using program_test::PressKey;
using program_test::ProgramOnDesktop;
using program_test::StartedProgram;
using program_test::WaitForMainWindow;

void PointAt(const plat::OtherClientWindow& window, int32_t x, int32_t y) {
  ASSERT_TRUE(plat::MovePointerForTesting(window.rect.left + x, window.rect.top + y));
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
}

void Click(const plat::OtherClientWindow& window, int32_t x, int32_t y) {
  PointAt(window, x, y);
  ASSERT_TRUE(plat::SetButtonForTesting(1, true));
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  ASSERT_TRUE(plat::SetButtonForTesting(1, false));
  // A row tells a click from a double click only after half a second.
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
}

// A press, a drag along y in steps of a few pixels, and the release.
void DragVertically(const plat::OtherClientWindow& window, int32_t x, int32_t from_y, int32_t to_y) {
  PointAt(window, x, from_y);
  ASSERT_TRUE(plat::SetButtonForTesting(1, true));
  // The pane measures a drag from where the pointer is when it takes the
  // press: a loaded machine takes it late, so the pointer waits for it.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const int32_t step = to_y > from_y ? 3 : -3;
  for (int32_t y = from_y + step; (step > 0 ? y <= to_y : y >= to_y); y += step) {
    ASSERT_TRUE(plat::MovePointerForTesting(window.rect.left + x, window.rect.top + y));
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
  }
  ASSERT_TRUE(plat::MovePointerForTesting(window.rect.left + x, window.rect.top + to_y));
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  ASSERT_TRUE(plat::SetButtonForTesting(1, false));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

void Chord(const std::vector<std::string>& held, const std::string& key) {
  for (const std::string& k : held) ASSERT_TRUE(plat::SetKeyForTesting(k, true));
  PressKey(key);
  for (auto k = held.rbegin(); k != held.rend(); ++k) ASSERT_TRUE(plat::SetKeyForTesting(*k, false));
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
}

size_t Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  if (a.size() != b.size()) return a.size() + b.size();
  size_t n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += (a[i] & 0xFFFFFFu) != (b[i] & 0xFFFFFFu) ? 1 : 0;
  return n;
}

// The pane's picture kept for a person to look at.
void KeepScreenshot(const PaneLook& look, const std::string& name) {
  if (look.pixels.empty()) return;
  std::filesystem::create_directories(TINTORA_SCREENSHOT_DIR);
  ASSERT_EQ(BuildCodecTypeLists(), kResultSuccess);
  CImage picture(look.width, look.height);
  for (int32_t y = 0; y < look.height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(picture.GetPixels() + static_cast<ptrdiff_t>(y) * picture.GetRowBytes());
    for (int32_t x = 0; x < look.width; ++x) row[x] = 0xFF000000u | look.At(x, y);
  }
  const std::filesystem::path path = std::filesystem::path(TINTORA_SCREENSHOT_DIR) / name;
  vCFRef ref(vCString(tintora_test::ProgramPath(path.string()).c_str()));
  EXPECT_EQ(SaveImageToFile(&ref, &picture, vCString(u"PNG"), nullptr), kResultSuccess);
  ClearCodecTypeLists();
}

// The layer effects pane: the program's window besides the main window and
// the layer pane.
plat::OtherClientWindow WaitForEffectsPane(const plat::OtherClientWindow& main_window,
                                           const plat::OtherClientWindow& layer_pane) {
  const auto end = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < end) {
    for (const plat::OtherClientWindow& w : plat::OtherClientWindowsForTesting()) {
      if (w.id != main_window.id && w.id != layer_pane.id && w.rect.right - w.rect.left > 400 &&
          w.rect.bottom - w.rect.top > 300) {
        return w;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return {};
}

// The top left of the effects pane's second tab: the first row with a run of
// the tabs' grey 100 pixels long (the first tab is lit as the one chosen).
constexpr uint32_t kEffectTabGrey = 0xE6E6E6u;
constexpr int32_t kEffectTabStep = 37;
Band SecondEffectTab(const PaneLook& look, int32_t* left) {
  for (int32_t y = 0; y < look.height && !look.pixels.empty(); ++y) {
    int32_t run = 0;
    for (int32_t x = 0; x < look.width; ++x) {
      run = look.At(x, y) == kEffectTabGrey ? run + 1 : 0;
      if (run == 100) {
        *left = x - 99;
        return {y, y + kEffectTabStep - 1};
      }
    }
  }
  return {};
}

// The stretch of the main window around the stroke the session paints.
std::vector<uint32_t> AroundTheStroke(const std::vector<uint32_t>& window) {
  return program_test::PartOf(window, 150, 250, 420, 110);
}

// Whether the layer holds paint.
bool HasPaint(CLayerBase* layer) { return layer != nullptr && layer->IsEmpty() == 0; }

TEST_F(ProgramOnDesktop, TheLayerPaneAddsRenamesFadesAndReordersLayers) {
  tintora_test::TempFolder folder("layer_pane");
  StartedProgram program(folder.root(), true);
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
  (void)program_test::BlankCanvasPixels(main_window);

  PressKey("F7", 500);
  const plat::OtherClientWindow pane = WaitForLayerPane(main_window);
  ASSERT_NE(pane.id, 0u) << "F7 opens the layer pane " << program.Errors();
  PaneLook look = LayerPaneLookShowing(pane, [](const PaneLook& l) { return l.rows.size() == 1; });
  ASSERT_GE(look.top, 0) << "the pane shows its list";
  ASSERT_EQ(look.rows.size(), 1u) << "a new painting has one layer";

  // The pane's own button, then the Layer menu's command by its shortcut.
  const int32_t add_x = look.left + 18;
  const int32_t add_y = look.bottom + 17;
  Click(pane, add_x, add_y);
  look = LayerPaneLookShowing(pane, [](const PaneLook& l) { return l.rows.size() == 2; });
  ASSERT_EQ(look.rows.size(), 2u) << "the add button adds a row";
  Chord({"Control_L", "Shift_L"}, "n");
  look = LayerPaneLookShowing(pane, [](const PaneLook& l) { return l.rows.size() == 3; });
  ASSERT_EQ(look.rows.size(), 3u) << "a layer added by the Layer menu's command shows at once";
  const std::vector<Band> rows = look.rows;  // top: layer 2, bottom: layer 0

  // A double click on the top row renames its layer. The pointer first
  // rests on the pane's title, so that no tool tip is up when the windows
  // are counted.
  PointAt(pane, look.width / 2, 12);
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  const size_t windows = program_test::OtherWindows(main_window);
  PointAt(pane, look.left + 100, rows[0].Middle());
  // Two clicks a quarter of a second apart, as a painter double-clicks.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(plat::SetButtonForTesting(1, true));
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    ASSERT_TRUE(plat::SetButtonForTesting(1, false));
    std::this_thread::sleep_for(std::chrono::milliseconds(i == 0 ? 200 : 60));
  }
  ASSERT_TRUE(program_test::WaitForOtherWindows(main_window, windows + 1)) << "the name prompt opens";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  for (const char* key : {"S", "k", "y"}) {
    if (key[0] == 'S') {
      Chord({"Shift_L"}, "s");
    } else {
      PressKey(key, 100);
    }
  }
  PressKey("Return", 500);
  ASSERT_TRUE(program_test::WaitForOtherWindows(main_window, windows)) << "Enter closes the prompt";
  const PaneLook before_rename = look;
  look = LayerPaneLookShowing(pane, [&](const PaneLook& l) { return Differing(l.pixels, before_rename.pixels) > 20; });
  EXPECT_GT(Differing(look.pixels, before_rename.pixels), 20u) << "the row shows the new name";

  // The middle row's opacity pie dragged 55 pixels down: 5 start the drag,
  // 50 take half the opacity.
  const int32_t pie_x = look.left + 120 + 44 + 8;
  const int32_t pie_y = rows[1].top + 20 + 2 + 8;
  DragVertically(pane, pie_x, pie_y, pie_y + 55);

  // The lowest row made current, a stroke painted: it goes to that layer.
  Click(pane, look.left + 100, rows[2].Middle());
  program_test::DragAlongRow(main_window, 300, 200, 30);

  // The lowest row dragged onto the upper half of the top one: to the top.
  look = LayerPaneLookShowing(pane, [](const PaneLook&) { return true; });
  const PaneLook before_move = look;
  DragVertically(pane, look.left + 100, rows[2].Middle(), rows[0].top + 6);
  const PaneLook moved =
      LayerPaneLookShowing(pane, [&](const PaneLook& l) { return Differing(l.pixels, before_move.pixels) > 200; });
  EXPECT_GT(Differing(moved.pixels, before_move.pixels), 200u) << "the rows show the new order";
  KeepScreenshot(moved, "layer_pane.png");

  // Undo takes the move back, and the rows follow; redo brings it again.
  Chord({"Control_L"}, "z");
  const PaneLook undone = LayerPaneLookShowing(pane, [&](const PaneLook& l) { return Differing(l.pixels, moved.pixels) > 200; });
  EXPECT_GT(Differing(undone.pixels, moved.pixels), 200u) << "Ctrl+Z moves the row back";
  Chord({"Control_L"}, "y");
  const PaneLook redone = LayerPaneLookShowing(pane, [&](const PaneLook& l) { return Differing(l.pixels, undone.pixels) > 200; });
  EXPECT_LT(Differing(redone.pixels, moved.pixels), Differing(undone.pixels, moved.pixels)) << "Ctrl+Y moves it again";

  // The painted layer, now on top: its menu's "Layer Effects..." (past the
  // separator, the eighth entry) opens the layer effects pane.
  program_test::ParkPointer(main_window);
  const std::vector<uint32_t> plain = AroundTheStroke(program_test::SettledMainWindowPixels(main_window));
  const size_t before_menu = program_test::OtherWindows(main_window);
  PointAt(pane, look.left + 100, redone.rows.empty() ? rows[0].Middle() : redone.rows[0].Middle());
  ASSERT_TRUE(plat::SetButtonForTesting(3, true));
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  ASSERT_TRUE(plat::SetButtonForTesting(3, false));
  ASSERT_TRUE(program_test::WaitForOtherWindows(main_window, before_menu + 1)) << "a right click opens the row's menu";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  for (int i = 0; i < 8; ++i) PressKey("Down", 80);
  PressKey("Return", 300);
  const plat::OtherClientWindow effects = WaitForEffectsPane(main_window, pane);
  ASSERT_NE(effects.id, 0u) << "\"Layer Effects...\" opens the layer effects pane " << program.Errors();
  // A loaded machine may show the pane's frame a while before its tabs.
  PaneLook effects_look = LayerPaneLookShowing(effects, [](const PaneLook& l) {
    int32_t left = -1;
    (void)SecondEffectTab(l, &left);
    return left >= 0;
  });
  int32_t tabs_left = -1;
  const Band second_tab = SecondEffectTab(effects_look, &tabs_left);
  ASSERT_GE(tabs_left, 0) << "the pane shows its tabs";
  // The drop shadow's switch, on the first tab's right.
  Click(effects, tabs_left + 115, second_tab.top - kEffectTabStep + 18);
  effects_look = LookAtLayerPane(effects);
  KeepScreenshot(effects_look, "layer_effects_pane.png");
  // A click on a tab's name shows its effect's settings: the bevel's, then
  // the drop shadow's again.
  Click(effects, tabs_left + 30, second_tab.top + 3 * kEffectTabStep + 18);
  {
    // The bevel's settings are more: the pane grows down.
    const plat::OtherClientWindow grown = WaitForEffectsPane(main_window, pane);
    program_test::WaitForWindowDrawn(grown);
    const PaneLook bevel = LookAtLayerPane(grown);
    ASSERT_FALSE(bevel.pixels.empty());
    EXPECT_GT(Differing(bevel.pixels, effects_look.pixels), 1000u) << "the bevel's tab shows its panel";
    KeepScreenshot(bevel, "layer_effects_bevel.png");
    ASSERT_EQ(grown.rect.top, effects.rect.top);
  }
  Click(effects, tabs_left + 30, second_tab.top - kEffectTabStep + 18);
  program_test::WaitForWindowDrawn(effects);
  PressKey("Return", 500);
  for (const auto end = Clock::now() + std::chrono::seconds(20);
       Clock::now() < end && program_test::OtherWindows(main_window) > before_menu;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(program_test::OtherWindows(main_window), before_menu) << "Enter closes the pane";
  program_test::ParkPointer(main_window);
  // A stretch the closed pane's window lay over reads back black until the
  // main window has drawn it again.
  auto shows = [&](const std::vector<uint32_t>& part, size_t apart) {
    return [&, apart](const std::vector<uint32_t>& window) {
      const std::vector<uint32_t> around = AroundTheStroke(window);
      const bool drawn = std::none_of(around.begin(), around.end(), [](uint32_t p) { return (p & 0xFFFFFFu) == 0; });
      return drawn && Differing(around, part) > apart;
    };
  };
  const std::vector<uint32_t> shadowed =
      AroundTheStroke(program_test::SettledMainWindowPixelsShowing(main_window, shows(plain, 200)));
  EXPECT_GT(Differing(shadowed, plain), 200u) << "the stroke casts a shadow";
  Chord({"Control_L"}, "z");
  const std::vector<uint32_t> unshadowed =
      AroundTheStroke(program_test::SettledMainWindowPixelsShowing(main_window, shows(shadowed, 200)));
  EXPECT_LT(Differing(unshadowed, plain), 20u) << "Ctrl+Z takes the shadow away";
  Chord({"Control_L"}, "y");
  const std::vector<uint32_t> again =
      AroundTheStroke(program_test::SettledMainWindowPixelsShowing(main_window, shows(unshadowed, 200)));
  EXPECT_LT(Differing(again, shadowed), 20u) << "Ctrl+Y brings it back";

  program_test::ParkPointer(main_window);
  EXPECT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
  EXPECT_EQ(program.Errors(), "");

  // The painting the session's end kept.
  const std::filesystem::path kept = folder.root() / "data" / "Vantrel Design" / "Tintora" / "TNRestart.ptg";
  ASSERT_TRUE(std::filesystem::exists(kept));
  CDocument document;
  ASSERT_EQ(document.CreateCanvas(), kResultSuccess);
  CProjectInfo description;
  vCFRef ref(vCString(tintora_test::ProgramPath(kept.string()).c_str()));
  vCFile file;
  ASSERT_EQ(file.Open(&ref, kFileAccessRead), kResultSuccess);
  ASSERT_EQ(ReadPaintingStream(&file, vCString(), file.GetLength(), &description, document.canvas), kResultSuccess);
  CLayerManager& layers = document.canvas->layerManager;
  ASSERT_EQ(layers.GetLayerCount(), 3);
  // Bottom to top: the faded layer, the renamed one, the painted one.
  EXPECT_NEAR(layers.GetLayer(0)->opacity, 0.5f, 0.03f) << "the pie's drag";
  EXPECT_EQ(std::u16string(layers.GetLayer(1)->name.c_str()), u"Sky") << "the rename";
  EXPECT_FLOAT_EQ(layers.GetLayer(1)->opacity, 1.0f);
  EXPECT_TRUE(HasPaint(layers.GetLayer(2))) << "the stroke went to the layer picked, moved to the top";
  auto* painted = dynamic_cast<CLayer*>(layers.GetLayer(2));
  ASSERT_NE(painted, nullptr);
  EXPECT_EQ(painted->effects.GetEntry(0).enabled, 1) << "the drop shadow is kept with the layer";
  EXPECT_EQ(painted->effects.GetEntry(1).enabled, 0);
  EXPECT_FALSE(HasPaint(layers.GetLayer(0)));
  EXPECT_FALSE(HasPaint(layers.GetLayer(1)));
}

}  // namespace
