// A recording started from the running program: "Record Script..." in the
// File menu opens the recorder, whose Record starts the front painting's
// recording with the record controls on screen; a stroke is recorded; the
// controls pause and resume it and open the note editor and the spotlight
// editor, which Escape closes again. The pictures of the panes are kept in
// the build's screenshots folder.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/main/program_test_support.h"
#include "platform/testing/fake_input.h"
#include "platform/testing/other_client_windows.h"
#include "platform/testing/temp_folder.h"

namespace {

using program_test::Clock;
using program_test::ProgramOnDesktop;
using program_test::StartedProgram;
using program_test::WaitForNewWindow;

void KeepShot(const plat::OtherClientWindow& window, const std::string& name) {
  (void)program_test::KeepWindowShot(window, std::filesystem::path(TINTORA_SCREENSHOT_DIR) / (name + ".png"));
}

// No window manager gives a new window the keyboard, as one does: the test
// does.
void FocusWindow(uint64_t id) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return;
  XSetInputFocus(display, static_cast<Window>(id), RevertToPointerRoot, CurrentTime);
  XSync(display, False);
  XCloseDisplay(display);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

bool IsShown(uint64_t id) {
  for (const plat::OtherClientWindow& w : plat::OtherClientWindowsForTesting()) {
    if (w.id == id) return true;
  }
  return false;
}

bool WaitForWindowGone(uint64_t id) {
  const auto end = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < end) {
    if (!IsShown(id)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// The pixels of the middle of the view that the black spotlight darkens.
int DarkPixels(const std::vector<uint32_t>& pixels) {
  int n = 0;
  for (int y = 250; y < 800; y += 2) {
    for (int x = 350; x < 900; x += 2) {
      const uint32_t p = program_test::At(pixels, x, y);
      n += ((p >> 16) & 0xFFu) < 90 && ((p >> 8) & 0xFFu) < 90 && (p & 0xFFu) < 90 ? 1 : 0;
    }
  }
  return n;
}

// The recording so far: the temporary file the program records into, its
// UTF-16 text narrowed.
std::string RecordingText(const std::filesystem::path& folder) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("TNmx_", 0) != 0) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) text.push_back(bytes[i + 1] == 0 ? bytes[i] : '?');
    return text;
  }
  return {};
}

TEST_F(ProgramOnDesktop, ARecordingStartsFromTheFileMenuAndItsControlsOpenTheEditors) {
  tintora_test::TempFolder folder("recording");
  StartedProgram program(folder.root(), true);
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = program_test::WaitForMainWindow(program);
  ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
  (void)program_test::BlankCanvasPixels(main_window);

  program_test::ClickAt(main_window, 24, 15);  // the strip's File title
  const plat::OtherClientWindow menu = WaitForNewWindow(main_window, {});
  ASSERT_NE(menu.id, 0u) << "the File menu";
  program_test::WaitForWindowDrawn(menu);
  KeepShot(menu, "recording_file_menu");
  // "Record Script..." opens the recorder.
  ASSERT_TRUE(plat::MovePointerForTesting(menu.rect.left + 70, menu.rect.top + 243));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_TRUE(plat::SetButtonForTesting(1, true));
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  ASSERT_TRUE(plat::SetButtonForTesting(1, false));
  const plat::OtherClientWindow recorder = WaitForNewWindow(main_window, {menu.id});
  ASSERT_NE(recorder.id, 0u) << "the recorder opens " << program.Errors();
  program_test::WaitForWindowDrawn(recorder);
  KeepShot(recorder, "recording_recorder");
  // Record, with the pointer where the controls are to open.
  ASSERT_TRUE(plat::MovePointerForTesting(main_window.rect.left + 900, main_window.rect.top + 700));
  program_test::PressKey("Return", 300);
  const plat::OtherClientWindow controls = WaitForNewWindow(main_window, {menu.id, recorder.id});
  ASSERT_NE(controls.id, 0u) << "the record controls open " << program.Errors();
  program_test::WaitForWindowDrawn(controls);
  KeepShot(controls, "recording_controls");
  program_test::DragAlongRow(main_window, 300, 400, 30);
  // Panels step aside while a stroke is painted; the controls come back.
  bool still = false;
  for (const auto end = Clock::now() + std::chrono::seconds(10); !still && Clock::now() < end;) {
    for (const plat::OtherClientWindow& w : plat::OtherClientWindowsForTesting()) still = still || w.id == controls.id;
    if (!still) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(still) << "the controls stay while recording";
  program_test::WaitForWindowDrawn(controls);
  KeepShot(controls, "recording_controls_recording");
  KeepShot(main_window, "recording_stroke");

  // The plain note's button opens the note editor; Escape drops the note.
  const auto click = [](const plat::OtherClientWindow& w, int32_t x, int32_t y) {
    ASSERT_TRUE(plat::MovePointerForTesting(w.rect.left + x, w.rect.top + y));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ASSERT_TRUE(plat::SetButtonForTesting(1, true));
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    ASSERT_TRUE(plat::SetButtonForTesting(1, false));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  };
  click(controls, 168, 108);
  const plat::OtherClientWindow editor = WaitForNewWindow(main_window, {menu.id, recorder.id, controls.id});
  ASSERT_NE(editor.id, 0u) << "the note editor opens " << program.Errors();
  program_test::WaitForWindowDrawn(editor);
  KeepShot(editor, "recording_note_editor");
  KeepShot(controls, "recording_controls_paused_for_note");
  FocusWindow(editor.id);
  program_test::PressKey("Escape", 300);
  ASSERT_TRUE(WaitForWindowGone(editor.id)) << "Escape drops the note";

  // The spotlight's button: the editor's overlay over the main window.
  click(controls, 262, 108);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  FocusWindow(main_window.id);
  (void)program_test::SettledMainWindowPixels(main_window);
  KeepShot(main_window, "recording_spotlight_editor");
  const int dark = DarkPixels(program_test::MainWindowPixels(main_window));
  EXPECT_GT(dark, 2000) << "the new spotlight shows round the middle of the view";
  program_test::PressKey("Escape", 300);
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  const std::vector<uint32_t> after = program_test::SettledMainWindowPixels(main_window);
  KeepShot(main_window, "recording_after_spotlight");
  EXPECT_LT(DarkPixels(after), dark / 10) << "Escape fades a new spotlight away";

  // The record button pauses the recording; what it holds so far is the
  // stroke, and neither the dropped note nor the dropped spotlight.
  click(controls, 46, 73);
  program_test::WaitForWindowDrawn(controls);
  KeepShot(controls, "recording_controls_paused");
  std::string recorded;
  for (const auto end = Clock::now() + std::chrono::seconds(10); Clock::now() < end;) {
    recorded = RecordingText(program_test::ProgramTemporaryFolder(folder.root()));
    if (recorded.find("<StrokeEvent>") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  EXPECT_NE(recorded.find("<Events>"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("<StrokeEvent>"), std::string::npos) << recorded;
  EXPECT_EQ(recorded.find("NoteBox("), std::string::npos) << recorded;
  EXPECT_EQ(recorded.find("CanvasHighlight("), std::string::npos) << recorded;

  ASSERT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
}

}  // namespace
