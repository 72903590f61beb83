// A painter's second session on the program as it is built, driven with real
// X input: a new painting of a typed size, recorded from its start; layers
// added, named and picked in the layer pane, the tool settings changing the
// oil brush's loading, strokes of the oil brush and the watercolour, a
// gradient fill, a text layer, stickers sprayed from the sheet, a stencil a
// stroke keeps off, a colour sampled from a reference picture, the colour
// adjustment taken back and brought again; the script saved, the painting
// saved and exported as a layered PSD file; the script played into a new
// painting, which holds the same cells layer for layer, and the saved
// painting opened again. psd-tools reads the export's layers back. Each
// step names itself when it fails and keeps the pictures it compared in the
// build's screenshots folder (second_session/).
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/main/layer_pane_test_support.h"
#include "app/main/program_test_support.h"
#include "app/main/saved_painting_test_support.h"
#include "app/main/sticker_sheet_test_support.h"
#include "framework/core/file_types.h"
#include "platform/testing/fake_input.h"
#include "platform/testing/other_client_windows.h"
#include "platform/testing/temp_folder.h"

namespace {

using namespace program_test;

constexpr int32_t kPaintingWidth = 1600;
constexpr int32_t kPaintingHeight = 1200;

// The strokes' rows in the main window: clear of the record controls above
// them, of the layer pane on the right and of the tool settings below.
constexpr int32_t kGlazeRow = 340;
constexpr int32_t kWashRow = 420;
// Where the text tool is clicked: its baseline starts there, over the dark
// end of the gradient (the letters are in the current yellow-green).
constexpr int32_t kTextX = 800;
constexpr int32_t kTextY = 520;

// Where the stencil lands (the pointer when the picture comes), and the row
// of the stroke across it, below its pin.
constexpr int32_t kStencilX = 640;
constexpr int32_t kStencilY = 760;
constexpr int32_t kStencilRow = 820;
// The row and span of the sticker spray's drag.
constexpr int32_t kSprayRow = 650;
constexpr int32_t kSprayLeft = 900;
constexpr int32_t kSprayRight = 1180;
// The oil brush's layer among the pane's rows, top first: "Glaze", then
// the sticker layer and the text layer (each added over the layer current
// then), the gradient's layer and the first.
constexpr size_t kGlazeRowInPane = 0;

// The reference picture's colour, and the row of the stroke painted in it
// (over the watercolour's, which the gradient hides).
constexpr uint32_t kReferenceGreen = 0x20B040u;
constexpr int32_t kGreenRow = 420;

const std::filesystem::path kShots = std::filesystem::path(TINTORA_SCREENSHOT_DIR) / "second_session";

// The keys of the session, in the user's shortcut file.
void WriteSessionShortcuts(const std::filesystem::path& root) {
  WriteUserShortcuts(root,
                     u"File New:\tKey=N, Ctrl=On, Shift=Off, Alt=Off, \r\n"
                     u"File Open:\tKey=O, Ctrl=On, Shift=Off, Alt=Off, \r\n"
                     u"File Save:\tKey=S, Ctrl=On, Shift=Off, Alt=Off, \r\n"
                     u"File Save As:\tKey=S, Ctrl=On, Shift=On, Alt=Off, \r\n"
                     u"File Close:\tKey=W, Ctrl=On, Shift=Off, Alt=Off, \r\n"
                     u"File Export:\tKey=E, Ctrl=On, Shift=On, Alt=Off, \r\n"
                     u"Undo:\tKey=Z, Ctrl=On, Shift=Off, Alt=Off, \r\n"
                     u"Redo:\tKey=Y, Ctrl=On, Shift=Off, Alt=Off, \r\n"
                     u"Record Script:\tKey=R, Ctrl=Off, Shift=Off, Alt=Off, \r\n"
                     u"Load Script:\tKey=L, Ctrl=Off, Shift=Off, Alt=Off, \r\n"
                     u"Oil Brush:\tKey=B, Ctrl=Off, Shift=Off, Alt=Off, \r\n"
                     u"Watercolor:\tKey=W, Ctrl=Off, Shift=Off, Alt=Off, \r\n"
                     u"Fill:\tKey=F, Ctrl=Off, Shift=Off, Alt=Off, \r\n"
                     u"Text:\tKey=T, Ctrl=Off, Shift=Off, Alt=Off, \r\n"
                     u"Sticker Spray:\tKey=J, Ctrl=Off, Shift=Off, Alt=Off, \r\n"
                     u"Load Reference Image:\tKey=G, Ctrl=Off, Shift=Off, Alt=Off, \r\n"
                     u"Sampler:\tKey=O, Ctrl=Off, Shift=Off, Alt=Off, \r\n"
                     u"Show Colour Adjustment Panel:\tKey=J, Ctrl=On, Shift=Off, Alt=Off, \r\n");
}

// The file dialogs' stand-in: for a picture (a stencil's or a reference's)
// the one the test wrote last into "<root>/picture.txt", for a script the
// script's name, for a save the painting's, the export's or, once the
// painting is there, the played painting's, and once "<root>/save.txt" is
// there the file it names; a second after each was asked.
void WriteSessionDialogStandIn(const std::filesystem::path& root, const std::filesystem::path& script,
                               const std::filesystem::path& painting, const std::filesystem::path& exported,
                               const std::filesystem::path& played) {
  const std::string r = root.string();
  const std::filesystem::path stand_in = root / "bin" / "zenity";
  std::filesystem::create_directories(stand_in.parent_path());
  std::ofstream out(stand_in);
  out << "#!/bin/sh\n"
      << "echo \"$*\" >> '" << r << "/dialogs.txt'\n"
      << "/bin/sleep 1\n"
      << "case \"$*\" in *--save*) if [ -e '" << r << "/save.txt' ]; then /bin/cat '" << r << "/save.txt'; exit 0; fi ;; esac\n"
      << "case \"$*\" in\n"
      << "  *Script*) echo '" << script.string() << "' ;;\n"
      << "  *--save*psd*|*--save*PSD*|*--save*Export*) echo '" << exported.string() << "' ;;\n"
      << "  *--save*) if [ -e '" << painting.string() << "' ]; then echo '" << played.string() << "';"
      << " else echo '" << painting.string() << "'; fi ;;\n"
      << "  *--file-selection*) /bin/cat '" << r << "/picture.txt' ;;\n"
      << "esac\n"
      << "exit 0\n";
  out.close();
  std::filesystem::permissions(stand_in, std::filesystem::perms::owner_all);
}

// The part of a window on the screen: one that reaches past the screen's
// bottom edge reads back only down to it.
plat::OtherClientWindow OnScreen(const plat::OtherClientWindow& window) {
  plat::OtherClientWindow shown = window;
  shown.rect.bottom = std::min<int32_t>(window.rect.bottom, 1200);
  return shown;
}

// What a window shows of itself on the screen.
WindowLook LookOnScreen(const plat::OtherClientWindow& window) { return LookAt(OnScreen(window)); }

// A picture of one colour, as a PNG file.
void WritePlainPicture(const std::filesystem::path& path, int32_t width, int32_t height, uint32_t colour) {
  const std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), colour);
  ASSERT_TRUE(WriteScreenshotPng(path, pixels, width, height)) << path;
}

// The picture the file dialog's stand-in answers with next.
void WritePicturePath(const std::filesystem::path& root, const std::filesystem::path& picture) {
  std::ofstream out(root / "picture.txt");
  out << picture.string() << "\n";
}

bool IsShown(uint64_t id) {
  for (const plat::OtherClientWindow& w : plat::OtherClientWindowsForTesting()) {
    if (w.id == id) return true;
  }
  return false;
}

// Whether two cells' colours lie within that many levels in every channel.
bool WithinLevels(uint32_t a, uint32_t b, int32_t levels) {
  for (const int shift : {0, 8, 16, 24}) {
    const int32_t d = static_cast<int32_t>((a >> shift) & 0xFFu) - static_cast<int32_t>((b >> shift) & 0xFFu);
    if (d > levels || d < -levels) return false;
  }
  return true;
}

// How two saved paintings differ, layer for layer: their sizes, their
// layers' names, opacities, blend modes and cells (the colours of layer i
// within levels[i] of each other, when given); empty when they are the same.
std::string LayerDifferences(const SavedPainting& a, const SavedPainting& b, const std::vector<int32_t>& levels = {}) {
  if (a.width != b.width || a.height != b.height)
    return " sizes " + std::to_string(a.width) + " x " + std::to_string(a.height) + " and " +
           std::to_string(b.width) + " x " + std::to_string(b.height);
  if (a.layers.size() != b.layers.size())
    return " " + std::to_string(a.layers.size()) + " and " + std::to_string(b.layers.size()) + " layers";
  std::string differences;
  for (size_t i = 0; i < a.layers.size(); ++i) {
    const SavedLayer& one = a.layers[i];
    const SavedLayer& other = b.layers[i];
    const std::string layer = " layer " + std::to_string(i);
    if (one.name != other.name) differences += layer + ": its name";
    if (one.opacity != other.opacity || one.blendMode != other.blendMode) differences += layer + ": how it mixes";
    if (one.paint != other.paint || one.colour.size() != other.colour.size()) {
      differences += layer + ": its kind or size";
      continue;
    }
    // The script keeps a sticker's position in six digits.
    const auto near = [](float u, float v) { return std::fabs(u - v) <= 1e-5f * std::max(1.0f, std::fabs(u)); };
    size_t same = 0;
    while (same < one.stickers.size() && same < other.stickers.size() &&
           one.stickers[same].placement == other.stickers[same].placement &&
           near(one.stickers[same].x, other.stickers[same].x) && near(one.stickers[same].y, other.stickers[same].y))
      ++same;
    if (same != one.stickers.size() || same != other.stickers.size())
      differences += layer + ": its stickers (" + std::to_string(one.stickers.size()) + " and " +
                     std::to_string(other.stickers.size()) + "), from sticker " + std::to_string(same);
    int64_t cells = 0;
    size_t first = 0;
    for (size_t c = 0; c < one.colour.size(); ++c) {
      const int32_t allowed = i < levels.size() ? levels[i] : 0;
      if (WithinLevels(one.colour[c], other.colour[c], allowed) && one.surface[c] == other.surface[c]) continue;
      if (cells++ == 0) first = c;
    }
    if (cells != 0) {
      char where[96];
      std::snprintf(where, sizeof where, ", the first at (%d, %d): %08X %08X and %08X %08X",
                    static_cast<int>(first % static_cast<size_t>(one.width)),
                    static_cast<int>(first / static_cast<size_t>(one.width)), one.colour[first], one.surface[first],
                    other.colour[first], other.surface[first]);
      differences += layer + ": " + std::to_string(cells) + " cells" + where;
    }
  }
  return differences;
}

// Green of the reference picture's kind: green well above red and blue.
bool LooksGreen(uint32_t pixel) {
  const int32_t r = static_cast<int32_t>((pixel >> 16) & 0xFFu);
  const int32_t g = static_cast<int32_t>((pixel >> 8) & 0xFFu);
  const int32_t b = static_cast<int32_t>(pixel & 0xFFu);
  return g > r + 60 && g > b + 50;
}

// The program's window, none of the known ones, that shows the reference
// picture, and what it shows; id 0 when none came within the time.
plat::OtherClientWindow WaitForReferenceWindow(const std::vector<uint64_t>& known, std::vector<uint32_t>* shown) {
  const auto end = Clock::now() + std::chrono::seconds(40);
  while (Clock::now() < end) {
    for (const plat::OtherClientWindow& w : plat::OtherClientWindowsForTesting()) {
      if (std::find(known.begin(), known.end(), w.id) != known.end()) continue;
      const int32_t width = w.rect.right - w.rect.left;
      const int32_t height = w.rect.bottom - w.rect.top;
      if (width < 100 || height < 100 || width > 800) continue;
      std::vector<uint32_t> pixels = plat::ReadBackOtherClientWindowForTesting(w.id, width, height);
      if (std::count_if(pixels.begin(), pixels.end(), LooksGreen) > 200 * 140) {
        *shown = std::move(pixels);
        return w;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return {};
}

// The session's state: the program's main window, the step under way, and
// what the step has found wrong.
class Session {
 public:
  Session(StartedProgram& program, const plat::OtherClientWindow& main_window)
      : program_(program), main_(main_window) {}
  const plat::OtherClientWindow& Main() const { return main_; }

  // A step begins: its name heads every failure until the next.
  void Begin(const std::string& name) {
    step_ = name;
    std::fprintf(stderr, "[second session] %s\n", name.c_str());
  }
  // A check of the step: when it fails the step names itself, and the
  // pictures it compared are kept under the step's name.
  bool Check(bool ok, const std::string& what, const std::vector<std::vector<uint32_t>>& pictures = {}) {
    if (ok) return true;
    ADD_FAILURE() << "step \"" << step_ << "\": " << what << "\n" << program_.Errors();
    ++failures_;
    for (size_t i = 0; i < pictures.size(); ++i) {
      const std::filesystem::path shot =
          kShots / (FileName(step_) + "_" + std::to_string(failures_) + "_" + std::to_string(i) + ".png");
      if (pictures[i].size() == 1280u * 1024u) (void)WriteScreenshotPng(shot, pictures[i], 1280, 1024);
    }
    return false;
  }
  // The step's window kept, whether it passes or not, for a person to look at.
  // A window reaching past the screen's bottom edge is kept to it.
  void Keep(const plat::OtherClientWindow& window, const std::string& name) {
    const WindowLook look = LookOnScreen(window);
    (void)WriteScreenshotPng(kShots / (name + ".png"), look.pixels, look.width, look.height);
  }
  std::vector<uint32_t> Look() { return SettledMainWindowPixels(main_); }

 private:
  static std::string FileName(const std::string& step) {
    std::string name;
    for (const char c : step) name.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
    return name;
  }
  StartedProgram& program_;
  plat::OtherClientWindow main_;
  std::string step_;
  int failures_ = 0;
};

// The pointer over the canvas, where the keys go.
void PointAtCanvas(const plat::OtherClientWindow& main_window) {
  ASSERT_TRUE(plat::MovePointerForTesting(main_window.rect.left + 640, main_window.rect.top + 300));
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

// How many pixels of the rectangle differ between two looks.
int32_t Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int32_t left, int32_t top,
                  int32_t right, int32_t bottom) {
  int32_t n = 0;
  for (int32_t y = top; y < bottom; ++y)
    for (int32_t x = left; x < right; ++x) n += (At(a, x, y) & 0xFFFFFFu) != (At(b, x, y) & 0xFFFFFFu) ? 1 : 0;
  return n;
}

// Waits for a file the program saves to appear and to stop growing.
bool WaitForWrittenFile(const std::filesystem::path& path) {
  if (!WaitForFile(path, std::chrono::seconds(40))) return false;
  std::error_code error;
  uintmax_t size = 0;
  for (const auto end = Clock::now() + std::chrono::seconds(20); Clock::now() < end;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const uintmax_t now = std::filesystem::file_size(path, error);
    if (!error && now == size && now > 0) return true;
    size = now;
  }
  return false;
}

// Two clicks a quarter of a second apart at a point of the window, as a
// painter double-clicks.
void DoubleClickIn(const plat::OtherClientWindow& window, int32_t x, int32_t y) {
  ASSERT_TRUE(plat::MovePointerForTesting(window.rect.left + x, window.rect.top + y));
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(plat::SetButtonForTesting(1, true));
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    ASSERT_TRUE(plat::SetButtonForTesting(1, false));
    std::this_thread::sleep_for(std::chrono::milliseconds(i == 0 ? 200 : 60));
  }
}

// A slider's thumb dragged along its row of the window to x.
void DragSlider(const plat::OtherClientWindow& window, int32_t row, int32_t from_x, int32_t to_x) {
  ASSERT_TRUE(plat::MovePointerForTesting(window.rect.left + from_x, window.rect.top + row));
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  ASSERT_TRUE(plat::SetButtonForTesting(1, true));
  const int32_t step = to_x > from_x ? 8 : -8;
  for (int32_t x = from_x; (step > 0 ? x <= to_x : x >= to_x); x += step) {
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    ASSERT_TRUE(plat::MovePointerForTesting(window.rect.left + x, window.rect.top + row));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(plat::SetButtonForTesting(1, false));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

// Whether a slider's level, lit in the interface's yellow-green, reaches x
// on its row of a window's look.
bool SliderLitAt(const WindowLook& look, int32_t row, int32_t x) {
  if (look.pixels.empty()) return false;
  const uint32_t p = look.At(x, row);
  return ((p >> 16) & 0xFFu) > 0xB0u && ((p >> 8) & 0xFFu) > 0xF0u && (p & 0xFFu) < 0x90u;
}

// A slider of a pane (its track from x 114 to 234 on the row) dragged from
// its thumb in the middle past its right end, again when a busy machine lost
// the drag; true once its level is lit up to the thumb there.
bool RaiseSliderToItsEnd(const plat::OtherClientWindow& window, int32_t row) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    DragSlider(window, row, 174, 280);
    for (int tries = 0; tries < 10; ++tries) {
      if (SliderLitAt(LookOnScreen(window), row, 220)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  }
  return false;
}

TEST_F(ProgramOnDesktop, APaintersSecondSessionIsRecordedPlayedBackSavedAndOpenedAgain) {
  tintora_test::TempFolder folder("second-session");
  const std::filesystem::path script = folder.root() / "second session.tsc";
  const std::filesystem::path painting = folder.root() / "second.ptg";
  const std::filesystem::path exported = folder.root() / "second.psd";
  const std::filesystem::path played = folder.root() / "played.ptg";
  const std::filesystem::path reopened = folder.root() / "reopened.ptg";
  const std::filesystem::path square = folder.root() / "square.png";
  const std::filesystem::path green = folder.root() / "green.png";
  WritePlainPicture(square, 200, 200, 0xFFFFFFu);
  WritePlainPicture(green, 240, 160, kReferenceGreen);
  WriteSessionShortcuts(folder.root());
  WriteSessionDialogStandIn(folder.root(), script, painting, exported, played);
  std::error_code no_shots;
  std::filesystem::remove_all(kShots, no_shots);
  std::filesystem::create_directories(kShots);

  StartedProgram program(folder.root(), true);
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  std::vector<uint64_t> known = {main_window.id};
  ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
  (void)BlankCanvasPixels(main_window);
  Session session(program, main_window);
  // A first start opens the colour picker in its corner; its title closes it.
  ClickAt(main_window, 1060, 790);

  session.Begin("1 a new painting of 1600 x 1200");
  PointAtCanvas(main_window);
  PressWithControl("n");
  {
    const plat::OtherClientWindow dialog = WaitForNewWindow(main_window, {});
    ASSERT_TRUE(session.Check(dialog.id != 0, "Ctrl+N opens the new-painting dialog"));
    WaitForWindowDrawn(dialog);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // The width field has the keyboard with its text selected; Tab goes on
    // to the height; Enter ends the typing and a second Enter is OK.
    TypeKeys("1600", 40);
    PressKey("Tab", 150);
    TypeKeys("1200", 40);
    PressKey("Return", 150);
    PressKey("Return", 150);
    ASSERT_TRUE(session.Check(WaitForWindowGone(dialog.id), "OK closes the dialog"));
    FocusWindow(main_window.id);
  }
  session.Keep(main_window, "1_new_painting");

  session.Begin("2 the recording started");
  PointAtCanvas(main_window);
  PressKey("r", 300);
  {
    const plat::OtherClientWindow recorder = WaitForNewWindow(main_window, {});
    ASSERT_TRUE(session.Check(recorder.id != 0, "the recorder opens"));
    WaitForWindowDrawn(recorder);
    // Record, with the pointer where the controls are to open: away from
    // the strokes and the panes.
    ASSERT_TRUE(plat::MovePointerForTesting(main_window.rect.left + 330, main_window.rect.top + 110));
    PressKey("Return", 300);
    ASSERT_TRUE(session.Check(WaitForWindowGone(recorder.id), "Record closes the recorder"));
  }
  const plat::OtherClientWindow controls = WaitForNewWindow(main_window, {});
  ASSERT_TRUE(session.Check(controls.id != 0, "the record controls open"));
  WaitForWindowDrawn(controls);
  known.push_back(controls.id);
  session.Keep(controls, "2_record_controls");

  session.Begin("3 the layer pane and the tool settings");
  ParkPointer(main_window);
  const std::vector<uint32_t> before_layers = session.Look();
  session.Keep(main_window, "3_before");
  ClickAt(main_window, 1240, 770);
  const plat::OtherClientWindow layers = WaitForLayerPane(main_window, known);
  ASSERT_TRUE(session.Check(layers.id != 0, "the Layers pod opens the layer pane", {before_layers}));
  known.push_back(layers.id);
  LayerPaneLook look = LayerPaneLookShowing(layers, [](const LayerPaneLook& l) { return l.rows.size() == 1; });
  session.Keep(layers, "3_layer_pane");
  ASSERT_TRUE(session.Check(look.rows.size() == 1, "the pane shows the new painting's one layer"));
  // Its add button, under the list.
  ClickInWindow(layers, look.left + 18, look.bottom + 17);
  look = LayerPaneLookShowing(layers, [](const LayerPaneLook& l) { return l.rows.size() == 2; });
  session.Keep(layers, "3_layer_added");
  ASSERT_TRUE(session.Check(look.rows.size() == 2, "the add button adds a row"));
  // A double click on the new layer's row (the top one) names it: the
  // prompt takes the name typed.
  {
    DoubleClickIn(layers, look.left + 100, look.rows[0].Middle());
    const plat::OtherClientWindow prompt = WaitForNewWindow(main_window, known);
    ASSERT_TRUE(session.Check(prompt.id != 0, "a double click on the row opens the name's prompt"));
    WaitForWindowDrawn(prompt);
    session.Keep(prompt, "3_name_prompt");
    TypeKeys("Glaze", 40);
    PressKey("Return", 300);
    ASSERT_TRUE(session.Check(WaitForWindowGone(prompt.id), "Enter closes the prompt"));
  }
  // The Settings pod opens the tool settings of the oil brush.
  ClickAt(main_window, 38, 694);
  const plat::OtherClientWindow settings = WaitForNewWindow(main_window, known);
  ASSERT_TRUE(session.Check(settings.id != 0, "the Settings pod opens the tool settings"));
  WaitForWindowDrawn(settings);
  known.push_back(settings.id);
  session.Keep(settings, "3_tool_settings");
  // Its loading slider (the third, under the thinners) dragged from the
  // middle past its right end: the brush takes all the paint it can.
  session.Check(RaiseSliderToItsEnd(settings, 194), "the loading slider stands at its end");
  session.Keep(settings, "3_loading_raised");
  // A stroke of the oil brush on the new layer.
  ParkPointer(main_window);
  const std::vector<uint32_t> before_glaze = session.Look();
  DragAlongRow(main_window, kGlazeRow, 330, 55);
  const std::vector<uint32_t> glazed = session.Look();
  session.Check(Differing(before_glaze, glazed, 330, kGlazeRow - 20, 880, kGlazeRow + 20) > 2000, "the oil brush paints on the new layer",
                {before_glaze, glazed});
  session.Keep(main_window, "3_glazed");
  // The first layer picked in the pane (the lowest row), the watercolour
  // (W) washed across below the first stroke.
  look = LayerPaneLookShowing(layers, [](const LayerPaneLook& l) { return l.rows.size() == 2; });
  ASSERT_TRUE(session.Check(look.rows.size() == 2, "the pane still shows two rows"));
  ClickInWindow(layers, look.left + 100, look.rows[1].Middle());
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  session.Keep(layers, "3_first_layer_picked");
  PointAtCanvas(main_window);
  PressKey("w", 300);
  ParkPointer(main_window);
  const std::vector<uint32_t> before_wash = session.Look();
  DragAlongRow(main_window, kWashRow, 330, 55);
  const std::vector<uint32_t> washed = SettledMainWindowPixelsShowing(main_window, [&](const std::vector<uint32_t>& p) {
    return Differing(before_wash, p, 330, kWashRow - 20, 880, kWashRow + 20) > 2000;
  });
  session.Check(Differing(before_wash, washed, 330, kWashRow - 20, 880, kWashRow + 20) > 2000,
                "the watercolour washes along its drag", {before_wash, washed});
  session.Keep(main_window, "3_washed");

  session.Begin("4 a gradient fill on a third layer");
  ClickInWindow(layers, look.left + 18, look.bottom + 17);
  look = LayerPaneLookShowing(layers, [](const LayerPaneLook& l) { return l.rows.size() == 3; });
  session.Keep(layers, "4_third_layer");
  ASSERT_TRUE(session.Check(look.rows.size() == 3, "the add button adds a third row"));
  // The fill tool (F) in the gradient page of its settings: a click on the
  // gradient strip opens the gradient editor. A click a quarter along its
  // stops' strip adds a stop, whose swatch opens the precise colour pane;
  // its field's top-right corner is white. OK in both.
  PointAtCanvas(main_window);
  PressKey("f", 500);
  session.Keep(settings, "4_fill_settings");
  ClickAt(main_window, 195, 798);
  session.Keep(settings, "4_gradient_page");
  ClickAt(main_window, 160, 918);
  {
    const plat::OtherClientWindow editor = WaitForNewWindow(main_window, known);
    ASSERT_TRUE(session.Check(editor.id != 0, "the gradient strip opens the gradient editor"));
    WaitForWindowDrawn(editor);
    session.Keep(editor, "4_gradient_editor");
    ClickAt(main_window, 555, 534);
    ClickAt(main_window, 548, 601);
    std::vector<uint64_t> with_editor = known;
    with_editor.push_back(editor.id);
    const plat::OtherClientWindow precise = WaitForNewWindow(main_window, with_editor);
    ASSERT_TRUE(session.Check(precise.id != 0, "the new stop's swatch opens the precise colour pane"));
    WaitForWindowDrawn(precise);
    session.Keep(precise, "4_precise_colour");
    ClickAt(main_window, 597, 428);
    ClickAt(main_window, 881, 662);
    ASSERT_TRUE(session.Check(WaitForWindowGone(precise.id), "OK closes the precise colour pane"));
    session.Keep(editor, "4_gradient_edited");
    ClickAt(main_window, 821, 653);
    ASSERT_TRUE(session.Check(WaitForWindowGone(editor.id), "OK closes the gradient editor"));
  }
  ParkPointer(main_window);
  const std::vector<uint32_t> before_fill = session.Look();
  DragAlongRow(main_window, 600, 300, 60);
  const std::vector<uint32_t> filled = SettledMainWindowPixelsShowing(
      main_window, [&](const std::vector<uint32_t>& p) { return Differing(before_fill, p, 300, 560, 900, 640) > 20000; });
  session.Keep(main_window, "4_filled");
  {
    // White a quarter along the drag, black (the background colour) past
    // its end.
    const uint32_t quarter = At(filled, 300 + 600 / 4, 600);
    const uint32_t end = At(filled, 905, 600);
    bool white = true;
    bool black = true;
    for (const int shift : {0, 8, 16}) {
      white = white && ((quarter >> shift) & 0xFFu) > 225;
      black = black && ((end >> shift) & 0xFFu) < 40;
    }
    char colours[64];
    std::snprintf(colours, sizeof colours, "%06X and %06X", quarter & 0xFFFFFFu, end & 0xFFFFFFu);
    session.Check(white && black, std::string("the fill lays the edited gradient along the drag: ") + colours,
                  {before_fill, filled});
  }

  session.Begin("5 a text layer");
  PointAtCanvas(main_window);
  PressKey("t", 300);
  ParkPointer(main_window);
  const std::vector<uint32_t> before_text = session.Look();
  // Ctrl+Enter ends the typing and keeps "Tintora"; Escape then takes back
  // an edit begun after it (it returns to the text as editing began, so an
  // Escape straight after the first typing would take it all away).
  ClickAt(main_window, kTextX, kTextY);
  TypeKeys("Tintora", 40);
  PressWithControl("Return");
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  ParkPointer(main_window);
  const std::vector<uint32_t> written = SettledMainWindowPixelsShowing(main_window, [&](const std::vector<uint32_t>& p) {
    return Differing(before_text, p, kTextX - 5, kTextY - 60, kTextX + 260, kTextY + 20) > 100;
  });
  session.Check(Differing(before_text, written, kTextX - 5, kTextY - 60, kTextX + 260, kTextY + 20) > 100,
                "the letters show where the text tool was clicked", {before_text, written});
  ClickAt(main_window, kTextX + 20, kTextY - 8);
  TypeKeys("xyz", 40);
  PressKey("Escape", 500);
  ParkPointer(main_window);
  const std::vector<uint32_t> escaped = session.Look();
  session.Check(Differing(written, escaped, kTextX - 5, kTextY - 60, kTextX + 260, kTextY + 20) == 0,
                "Escape takes back the edit made after the text was ended", {written, escaped});

  session.Begin("6 stickers sprayed from the sheet and a stencil");
  // The sticker spray (J) in the tool settings, its "Flow" toggled off: a
  // sticker only every spacing along the drag, none for the time the pen
  // spends (a script keeps where the pen went, not how fast, so a timed
  // flow plays back another number of stickers). The toggle then looks as
  // "Paint Into Layer" below it, which is off.
  PointAtCanvas(main_window);
  PressKey("j", 500);
  session.Keep(settings, "6_spray_settings");
  {
    // The pane reaches past the screen's bottom edge: read down to it.
    const plat::OtherClientWindow shown = OnScreen(settings);
    const auto toggle_looks_off = [](const WindowLook& l) {
      if (l.pixels.empty()) return false;
      for (int y = -10; y <= 10; ++y)
        for (int x = -10; x <= 10; ++x)
          if (l.At(40 + x, 193 + y) != l.At(40 + x, 313 + y)) return false;
      return true;
    };
    ASSERT_TRUE(session.Check(!toggle_looks_off(WindowLookShowing(shown, [](const WindowLook&) { return true; })),
                              "the spray's settings show \"Flow\" on"));
    ClickInWindow(settings, 40, 193);
    ParkPointer(main_window);
    const WindowLook flow_off = WindowLookShowing(shown, toggle_looks_off);
    session.Keep(settings, "6_flow_off");
    session.Check(toggle_looks_off(flow_off), "a click on \"Flow\" turns it off");
  }
  // The tool settings and the layer pane closed by their titles' close
  // buttons: the pods they stood over show again, and the painting's right,
  // where the stickers are sprayed.
  for (const plat::OtherClientWindow& pane : {settings, layers}) {
    ClickInWindow(pane, pane.rect.right - pane.rect.left - 32, 35);
    ASSERT_TRUE(session.Check(WaitForWindowGone(pane.id), "a pane closes by its close button"));
    known.erase(std::remove(known.begin(), known.end(), pane.id), known.end());
  }
  ParkPointer(main_window);
  const std::vector<uint32_t> before_sticker = session.Look();
  session.Keep(main_window, "6_before");
  // The Stickers pod's library holds one sheet, "Shapes" of "Basics": the
  // sheet the sticker spray takes when none was chosen.
  {
    const Point pod = LeftPodMiddle(before_sticker, 2);
    ASSERT_TRUE(session.Check(pod.y > 0, "the Stickers pod shows", {before_sticker}));
    const FloatedSheet floated = FloatTheShapesSheet(main_window, pod, known);
    ASSERT_TRUE(session.Check(floated.sheet.id != 0, "the Stickers pod's library floats the Shapes sheet"));
    const plat::OtherClientWindow sheet = floated.sheet;
    const int32_t sheet_width = sheet.rect.right - sheet.rect.left;
    const int32_t sheet_height = sheet.rect.bottom - sheet.rect.top;
    session.Keep(sheet, "6_sheet");
    const Rect heart = BoxOf(PixelsOf(sheet), sheet_width, Rect{0, 30, sheet_width, sheet_height}, HeartRed);
    ASSERT_TRUE(session.Check(heart.right - heart.left > 20, "the sheet shows its heart"));
    // Both panes closed by their close buttons.
    for (const plat::OtherClientWindow& pane : {sheet, floated.library}) {
      ClickInWindow(pane, pane.rect.right - pane.rect.left - 32, 35);
      ASSERT_TRUE(session.Check(WaitForWindowGone(pane.id), "a sticker pane closes by its close button"));
    }
  }
  // The spray dragged along a row right of the text and above where the
  // stencil comes, once its press shows the first sticker: the stroke's
  // start makes the sticker layer, which a busy program may take longer
  // over than the drag lasts, and a mouse stroke it first looks at after
  // the release keeps only its press.
  {
    const int32_t left = main_window.rect.left;
    const int32_t top = main_window.rect.top;
    ASSERT_TRUE(plat::MovePointerForTesting(left + kSprayLeft, top + kSprayRow));
    const std::vector<uint32_t> hovering = SettledMainWindowPixels(main_window);
    ASSERT_TRUE(plat::SetButtonForTesting(1, true));
    (void)SettledMainWindowPixelsShowing(main_window, [&](const std::vector<uint32_t>& p) {
      return Differing(hovering, p, kSprayLeft - 40, kSprayRow - 40, kSprayLeft + 40, kSprayRow + 40) > 20;
    });
    for (int32_t x = kSprayLeft + 10; x <= kSprayRight; x += 10) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ASSERT_TRUE(plat::MovePointerForTesting(left + x, top + kSprayRow));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(plat::SetButtonForTesting(1, false));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ParkPointer(main_window);
  }
  const auto sprayed_in = [&](const std::vector<uint32_t>& p, int32_t left, int32_t right) {
    return Differing(before_sticker, p, left, kSprayRow - 60, right, kSprayRow + 60);
  };
  const int32_t quarter = (kSprayRight - kSprayLeft) / 4;
  const auto along_the_drag = [&](const std::vector<uint32_t>& p) {
    return sprayed_in(p, kSprayLeft - 30, kSprayLeft + quarter) > 100 &&
           sprayed_in(p, kSprayRight - quarter, kSprayRight + 30) > 100;
  };
  const std::vector<uint32_t> with_sticker = SettledMainWindowPixelsShowing(main_window, along_the_drag);
  session.Keep(main_window, "6_sticker");
  session.Check(along_the_drag(with_sticker),
                "stickers show at the drag's start and end: " +
                    std::to_string(sprayed_in(with_sticker, kSprayLeft - 30, kSprayLeft + quarter)) + " and " +
                    std::to_string(sprayed_in(with_sticker, kSprayRight - quarter, kSprayRight + 30)) +
                    " pixels changed",
                {before_sticker, with_sticker});
  session.Check(Differing(before_sticker, with_sticker, 0, 40, kSprayLeft - 120, kSprayRow - 150) == 0,
                "the spray leaves the painting away from the drag as it was", {before_sticker, with_sticker});
  // A long press on the Stencils pod opens its menu; its first entry,
  // "Load Stencil...", asks for a picture (a white square), which lands as
  // a stencil where the pointer then is.
  {
    const Point pod = LeftPodMiddle(with_sticker, 1);
    ASSERT_TRUE(session.Check(pod.y > 0, "the Stencils pod shows", {with_sticker}));
    WritePicturePath(folder.root(), square);
    const size_t windows = OtherWindows(main_window);
    ASSERT_TRUE(plat::MovePointerForTesting(main_window.rect.left + pod.x, main_window.rect.top + pod.y));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(plat::SetButtonForTesting(1, true));
    const plat::OtherClientWindow menu = WaitForNewWindow(main_window, known);
    ASSERT_TRUE(plat::SetButtonForTesting(1, false));
    ASSERT_TRUE(session.Check(menu.id != 0, "the Stencils pod's menu opens while the pod is held"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(plat::MovePointerForTesting(menu.rect.left + 50, menu.rect.top + 13));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(plat::ClickForTesting(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(plat::MovePointerForTesting(main_window.rect.left + kStencilX, main_window.rect.top + kStencilY));
    ASSERT_TRUE(session.Check(WaitForOtherWindows(main_window, windows), "the choice closes the menu"));
  }
  // The stencil's tint shows round the pointer; its pin fades within four
  // seconds of its landing.
  const std::vector<uint32_t> laid_now = SettledMainWindowPixelsShowing(main_window, [&](const std::vector<uint32_t>& p) {
    return Differing(with_sticker, p, kStencilX - 10, kStencilRow, kStencilX + 10, kStencilRow + 1) > 15;
  });
  ParkPointer(main_window);
  std::this_thread::sleep_for(std::chrono::seconds(5));
  const std::vector<uint32_t> laid = session.Look();
  session.Keep(main_window, "6_stencil");
  int32_t stencil_left = kStencilX;
  int32_t stencil_right = kStencilX;
  while (stencil_left > 0 && At(laid, stencil_left - 1, kStencilRow) != At(with_sticker, stencil_left - 1, kStencilRow))
    --stencil_left;
  while (stencil_right < 1279 &&
         At(laid, stencil_right + 1, kStencilRow) != At(with_sticker, stencil_right + 1, kStencilRow))
    ++stencil_right;
  ASSERT_TRUE(session.Check(stencil_right - stencil_left > 150 && stencil_left > 400 && stencil_right < 1100,
                            "the stencil lies across the stroke's row: " + std::to_string(stencil_left) + " to " +
                                std::to_string(stencil_right),
                            {with_sticker, laid_now, laid}));
  // The Layers pod opens the layer pane again; the oil brush's layer
  // ("Glaze") picked there takes a stroke of the oil brush (B) across the
  // stencil, which keeps the paint off what it covers.
  ClickAt(main_window, 1240, 770);
  const plat::OtherClientWindow layers_again = WaitForLayerPane(main_window, known);
  ASSERT_TRUE(session.Check(layers_again.id != 0, "the Layers pod opens the layer pane again"));
  known.push_back(layers_again.id);
  look = LayerPaneLookShowing(layers_again, [](const LayerPaneLook& l) { return l.rows.size() == 5; });
  session.Keep(layers_again, "6_layers");
  ASSERT_TRUE(session.Check(look.rows.size() == 5, "the pane shows five layers: " + std::to_string(look.rows.size())));
  ClickInWindow(layers_again, look.left + 100, look.rows[kGlazeRowInPane].Middle());
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  session.Keep(layers_again, "6_glaze_picked");
  PointAtCanvas(main_window);
  PressKey("b", 300);
  ParkPointer(main_window);
  const std::vector<uint32_t> before_across = session.Look();
  DragAlongRow(main_window, kStencilRow, stencil_left - 150, (stencil_right - stencil_left + 300) / 10);
  const auto both_sides = [&](const std::vector<uint32_t>& p) {
    return Differing(before_across, p, stencil_left - 140, kStencilRow, stencil_left - 10, kStencilRow + 1) > 100 &&
           Differing(before_across, p, stencil_right + 10, kStencilRow, stencil_right + 130, kStencilRow + 1) > 100;
  };
  const std::vector<uint32_t> across = SettledMainWindowPixelsShowing(main_window, both_sides);
  session.Keep(main_window, "6_across");
  session.Check(both_sides(across), "the stroke paints on both sides of the stencil", {before_across, across});
  session.Check(Differing(before_across, across, stencil_left + 12, kStencilRow - 10, stencil_right - 12,
                          kStencilRow + 11) == 0,
                "nothing changes under the stencil", {before_across, across});

  session.Begin("7 a colour sampled from a reference picture");
  WritePicturePath(folder.root(), green);
  PointAtCanvas(main_window);
  PressKey("g", 300);
  std::vector<uint32_t> reference_look;
  const plat::OtherClientWindow reference = WaitForReferenceWindow(known, &reference_look);
  ASSERT_TRUE(session.Check(reference.id != 0, "the picture shows in a pane of its own"));
  known.push_back(reference.id);
  session.Keep(reference, "7_reference");
  {
    const int32_t width = reference.rect.right - reference.rect.left;
    const int32_t height = reference.rect.bottom - reference.rect.top;
    const Rect picture = BoxOf(reference_look, width, Rect{0, 0, width, height}, LooksGreen);
    // The colour sampler (O), then a click on the picture's middle.
    PointAtCanvas(main_window);
    PressKey("o", 300);
    ClickInWindow(reference, Middle(picture).x, Middle(picture).y);
  }
  ParkPointer(main_window);
  const std::vector<uint32_t> sampled = SettledMainWindowPixelsShowing(
      main_window, [](const std::vector<uint32_t>& p) { return LooksGreen(At(p, 1234, 977)); });
  session.Check(LooksGreen(At(sampled, 1234, 977)), "the colour pod shows the picture's colour", {sampled});
  PointAtCanvas(main_window);
  PressKey("b", 300);
  ParkPointer(main_window);
  const std::vector<uint32_t> before_green = session.Look();
  DragAlongRow(main_window, kGreenRow, 330, 55);
  const auto green_stroke = [](const std::vector<uint32_t>& p) {
    int32_t n = 0;
    for (int32_t x = 340; x < 870; ++x) n += LooksGreen(At(p, x, kGreenRow)) ? 1 : 0;
    return n;
  };
  const std::vector<uint32_t> greened = SettledMainWindowPixelsShowing(
      main_window, [&](const std::vector<uint32_t>& p) { return green_stroke(p) > 300; });
  session.Keep(main_window, "7_green_stroke");
  session.Check(green_stroke(greened) > 300, "the next stroke paints the sampled green", {before_green, greened});

  session.Begin("8 the colour adjustment, undone and redone");
  // The stroke's end as it shows once the stroke is wholly done.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const std::vector<uint32_t> adjusted_from = session.Look();
  PointAtCanvas(main_window);
  PressWithControl("j");
  {
    const plat::OtherClientWindow dialog = WaitForNewWindow(main_window, known);
    ASSERT_TRUE(session.Check(dialog.id != 0, "Ctrl+J opens the colour adjustment"));
    WaitForWindowDrawn(dialog);
    session.Keep(dialog, "8_adjustment");
    // The brightness slider's thumb, in the middle of its track (the first
    // row under the preview), dragged past its end; OK (Enter) applies it.
    session.Check(RaiseSliderToItsEnd(dialog, 260), "the brightness slider stands at its end");
    ParkPointer(main_window);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    session.Keep(dialog, "8_brightness_raised");
    PressKey("Return", 300);
    ASSERT_TRUE(session.Check(WaitForWindowGone(dialog.id), "OK closes the colour adjustment"));
  }
  ParkPointer(main_window);
  const auto lightness = [](const std::vector<uint32_t>& p) {
    int64_t sum = 0;
    for (int32_t x = 340; x < 870; ++x)
      for (const int shift : {0, 8, 16}) sum += (At(p, x, kGreenRow) >> shift) & 0xFFu;
    return sum;
  };
  const auto band = [](const std::vector<uint32_t>& p) { return PartOf(p, 300, kGreenRow - 30, 600, 60); };
  // The same band within a level of rounding: the view drawn anew after an
  // undo may round the stroke's tip one level apart from the view drawn
  // dab by dab as it was painted.
  const auto same_band = [&](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    const std::vector<uint32_t> one = band(a);
    const std::vector<uint32_t> other = band(b);
    for (size_t i = 0; i < one.size(); ++i) {
      for (const int shift : {0, 8, 16}) {
        const int d = static_cast<int>((one[i] >> shift) & 0xFFu) - static_cast<int>((other[i] >> shift) & 0xFFu);
        if (d > 1 || d < -1) return false;
      }
    }
    return true;
  };
  const std::vector<uint32_t> lightened = SettledMainWindowPixelsShowing(
      main_window, [&](const std::vector<uint32_t>& p) { return band(p) != band(adjusted_from); });
  session.Keep(main_window, "8_lightened");
  session.Check(lightness(lightened) > lightness(adjusted_from) + lightness(adjusted_from) / 20,
                "the adjustment lightens the layer", {adjusted_from, lightened});
  PointAtCanvas(main_window);
  PressWithControl("z");
  ParkPointer(main_window);
  const std::vector<uint32_t> undone = SettledMainWindowPixelsShowing(
      main_window, [&](const std::vector<uint32_t>& p) { return same_band(p, adjusted_from); });
  session.Check(same_band(undone, adjusted_from), "Ctrl+Z gives the layer back as it was", {adjusted_from, undone});
  PointAtCanvas(main_window);
  PressWithControl("y");
  ParkPointer(main_window);
  const std::vector<uint32_t> redone = SettledMainWindowPixelsShowing(
      main_window, [&](const std::vector<uint32_t>& p) { return same_band(p, lightened); });
  session.Check(same_band(redone, lightened), "Ctrl+Y lightens it again", {lightened, redone});

  session.Begin("9 the script saved, the painting saved and exported");
  ASSERT_TRUE(session.Check(IsShown(controls.id), "the record controls are still open"));
  WaitForWindowDrawn(controls);
  // The controls' Save opens the script saver; the script is named in its
  // prompt, and Enter saves it where the file dialog says.
  ClickInWindow(controls, 116, 73);
  {
    const plat::OtherClientWindow saver = WaitForNewWindow(main_window, known);
    ASSERT_TRUE(session.Check(saver.id != 0, "the controls' Save opens the script saver"));
    WaitForWindowDrawn(saver);
    std::vector<uint64_t> with_saver = known;
    with_saver.push_back(saver.id);
    ClickInWindow(saver, 180, 232);
    const plat::OtherClientWindow prompt = WaitForNewWindow(main_window, with_saver);
    ASSERT_TRUE(session.Check(prompt.id != 0, "the saver's name field opens its prompt"));
    WaitForWindowDrawn(prompt);
    FocusWindow(prompt.id);
    TypeKeys("second session", 40);
    PressKey("Return", 300);
    ASSERT_TRUE(session.Check(WaitForWindowGone(prompt.id), "Enter ends the prompt"));
    WaitForWindowDrawn(saver);
    session.Keep(saver, "9_saver");
    FocusWindow(saver.id);
    PressKey("Return", 300);
    ASSERT_TRUE(session.Check(WaitForWrittenFile(script), "the script is saved where the dialog said"));
    ASSERT_TRUE(session.Check(WaitForWindowGone(saver.id), "the saver closes"));
  }
  FocusWindow(main_window.id);
  PointAtCanvas(main_window);
  PressWithControl("s");
  ASSERT_TRUE(session.Check(WaitForWrittenFile(painting), "Ctrl+S saves the painting where the dialog said"));
  ParkPointer(main_window);
  const std::vector<uint32_t> saved_look = session.Look();
  const std::vector<plat::OtherClientWindow> saved_windows = plat::OtherClientWindowsForTesting();
  session.Keep(main_window, "9_saved");
  FocusWindow(main_window.id);
  PointAtCanvas(main_window);
  ASSERT_TRUE(plat::SetKeyForTesting("Shift_L", true));
  PressWithControl("e");
  ASSERT_TRUE(plat::SetKeyForTesting("Shift_L", false));
  ASSERT_TRUE(session.Check(WaitForWrittenFile(exported), "Ctrl+Shift+E exports the layered PSD file"));

  session.Begin("10 the painting closed, the script played into a new painting");
  // The title bar's painting name.
  const auto title = [](const std::vector<uint32_t>& p) { return PartOf(p, 360, 4, 200, 22); };
  // Ctrl+W closes it: the painting the program started with is in front.
  FocusWindow(main_window.id);
  PointAtCanvas(main_window);
  PressWithControl("w");
  ParkPointer(main_window);
  const std::vector<uint32_t> closed = SettledMainWindowPixelsShowing(
      main_window, [&](const std::vector<uint32_t>& p) { return title(p) != title(saved_look); });
  session.Keep(main_window, "10_closed");
  ASSERT_TRUE(session.Check(title(closed) != title(saved_look), "Ctrl+W closes the painting", {saved_look, closed}));
  PointAtCanvas(main_window);
  PressKey("l", 300);
  const plat::OtherClientWindow player = WaitForNewWindow(main_window, known);
  ASSERT_TRUE(session.Check(player.id != 0, "\"Load Script\" opens the script player", {session.Look()}));
  WaitForWindowDrawn(player);
  session.Keep(player, "10_player");
  known.push_back(player.id);
  // Its "Skip the recorded pauses", then Play (Enter) at the recorded size.
  ClickInWindow(player, 40, 114);
  session.Keep(player, "10_no_pauses");
  FocusWindow(player.id);
  PressKey("Return", 300);
  ASSERT_TRUE(session.Check(WaitForWindowGone(player.id), "Play closes the player"));
  {
    const plat::OtherClientWindow playing = WaitForNewWindow(main_window, known);
    ASSERT_TRUE(session.Check(playing.id != 0, "the playback controls open"));
    bool ended = false;
    for (int i = 0; i < 6 && !ended; ++i) ended = WaitForWindowGone(playing.id);
    ASSERT_TRUE(session.Check(ended, "the playback ends", {session.Look()}));
  }
  ParkPointer(main_window);
  session.Keep(main_window, "10_played");
  FocusWindow(main_window.id);
  PointAtCanvas(main_window);
  PressWithControl("s");
  ASSERT_TRUE(session.Check(WaitForWrittenFile(played), "Ctrl+S saves the played painting"));

  session.Begin("11 the saved painting opened again");
  // Ctrl+O: the open dialog's stand-in answers with the saved painting; its
  // name replaces the played one's in the title bar.
  ParkPointer(main_window);
  const std::vector<uint32_t> before_open = session.Look();
  WritePicturePath(folder.root(), painting);
  FocusWindow(main_window.id);
  PointAtCanvas(main_window);
  PressWithControl("o");
  const std::vector<uint32_t> opened = SettledMainWindowPixelsShowing(
      main_window, [&](const std::vector<uint32_t>& p) { return title(p) != title(before_open); });
  session.Keep(main_window, "11_opened");
  ASSERT_TRUE(session.Check(title(opened) != title(before_open), "Ctrl+O opens the saved painting",
                            {before_open, opened}));
  // Saved again under another name (Ctrl+Shift+S), for its cells to be
  // compared with those first saved.
  {
    std::ofstream out(folder.root() / "save.txt");
    out << reopened.string() << "\n";
  }
  ASSERT_TRUE(plat::SetKeyForTesting("Shift_L", true));
  PressWithControl("s");
  ASSERT_TRUE(plat::SetKeyForTesting("Shift_L", false));
  ASSERT_TRUE(session.Check(WaitForWrittenFile(reopened), "Ctrl+Shift+S saves the opened painting where the dialog said"));

  ParkPointer(main_window);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_FALSE(program.HasEnded());
  ASSERT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();

  session.Begin("10 the played painting read back");
  ASSERT_EQ(BuildCodecTypeLists(), kResultSuccess);
  const SavedPainting saved = ReadSavedPainting(painting);
  const SavedPainting played_back = ReadSavedPainting(played);
  const SavedPainting opened_again = ReadSavedPainting(reopened);
  ClearCodecTypeLists();
  // The script keeps the gradient's stop colours in six digits: where its
  // blend falls on a level's edge, a column of the played gradient may come
  // one level apart. Every other cell is the same.
  const std::string played_differences = LayerDifferences(saved, played_back, {0, 1});
  session.Check(played_differences.empty(), "the played painting is the saved one, layer for layer; they differ in" +
                                                played_differences);

  session.Begin("11 the saved painting, the one opened again and the export read back");
  const std::string opened_differences = LayerDifferences(saved, opened_again);
  session.Check(opened_differences.empty(), "the painting opened again is the saved one, layer for layer; they differ in" +
                                                opened_differences);
  ASSERT_TRUE(session.Check(saved.width == kPaintingWidth && saved.height == kPaintingHeight,
                            "the saved painting is 1600 x 1200: " + std::to_string(saved.width) + " x " +
                                std::to_string(saved.height)));
  // Bottom first: the watercolour's, the gradient's, the text's, the
  // sticker's and the oil brush's ("Glaze") layers.
  ASSERT_TRUE(session.Check(saved.layers.size() == 5, "the saved painting holds five layers: " +
                                                          std::to_string(saved.layers.size())));
  session.Check(saved.layers[4].name == u"Glaze", "the top layer keeps the name typed");
  const auto painted = [](const SavedLayer& layer) {
    return std::count_if(layer.colour.begin(), layer.colour.end(), [](uint32_t c) { return (c >> 24) != 0; });
  };
  session.Check(painted(saved.layers[0]) > 5000, "the first layer holds the watercolour's wash");
  session.Check(painted(saved.layers[1]) == int64_t{kPaintingWidth} * kPaintingHeight,
                "the gradient fills its layer whole");
  session.Check(saved.layers[3].stickers.size() > 10, "the sticker layer holds the sprayed stickers: " +
                                                         std::to_string(saved.layers[3].stickers.size()));
  session.Check(painted(saved.layers[4]) > 10000, "\"Glaze\" holds the oil brush's strokes");

  // psd-tools: one line a layer, bottom first, after the size.
  const std::filesystem::path dump = folder.root() / "psd.txt";
  const std::string command =
      std::string("/usr/bin/python3 ") + TINTORA_PSD_READER + " '" + exported.string() + "' '" + dump.string() + "'";
  ASSERT_TRUE(session.Check(std::system(command.c_str()) == 0, "psd-tools reads the export: " + command));
  std::ifstream in(dump);
  int32_t width = 0;
  int32_t height = 0;
  in >> width >> height;
  session.Check(width == kPaintingWidth && height == kPaintingHeight, "the export is 1600 x 1200");
  std::string line;
  std::getline(in, line);
  std::vector<std::vector<std::string>> psd_layers;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    size_t at = 0;
    for (size_t tab = line.find('\t'); tab != std::string::npos; at = tab + 1, tab = line.find('\t', at))
      fields.push_back(line.substr(at, tab - at));
    fields.push_back(line.substr(at));
    if (fields.size() == 5) psd_layers.push_back(fields);
  }
  std::string all;
  for (const auto& fields : psd_layers) all += "\n  " + fields[0] + " " + fields[1] + " " + fields[2] + " " + fields[3];
  // The paper below the painting's five layers.
  ASSERT_TRUE(session.Check(psd_layers.size() == 6, "psd-tools reads the paper and five layers:" + all));
  const char* const names[] = {"Paper", "Layer 1", "Layer 2", "Layer 3", "Layer 4", "Glaze"};
  for (size_t i = 0; i < psd_layers.size(); ++i) {
    session.Check(psd_layers[i][3] == names[i], "PSD layer " + std::to_string(i) + " is named " + names[i] + ":" + all);
    session.Check(psd_layers[i][1] == "NORMAL" && psd_layers[i][2] == "255",
                  "PSD layer " + std::to_string(i) + " mixes normally at full opacity:" + all);
  }
  session.Check(psd_layers[3][0] == "type" && psd_layers[3][4] == "Tintora",
                "the text layer is a type layer holding \"Tintora\": " + psd_layers[3][0] + " \"" + psd_layers[3][4] +
                    "\"");
  session.Keep(main_window, "5_text");
  session.Check(Differing(before_text, written, kTextX - 5, kTextY - 60, kTextX + 260, kTextY + 20) > 100,
                "the letters show where the text tool was clicked", {before_text, written});
}

}  // namespace
