// Words typed with the text tool faster than the program takes them, with
// the tool settings pane open beside the canvas, then Ctrl+Enter with Ctrl
// held a moment before the Enter, as a painter ends the typing: the program
// is still taking the letters while Ctrl is down. Every letter, the tools'
// shortcut letters (t, j, w, f) among them, and every line break typed
// before Ctrl went down stay in the text. The painting the session keeps
// holds the words as typed.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/layers/text_layer.h"
#include "app/main/program_test_support.h"
#include "app/main/saved_painting_test_support.h"
#include "platform/testing/fake_input.h"
#include "platform/testing/temp_folder.h"

namespace {

using namespace program_test;

// The texts of the kept painting's text layers.
std::vector<std::u16string> KeptTexts(const std::filesystem::path& root) {
  plat::SelectBackend(plat::Backend::kHeadless);
  CDocument document;
  ReadKeptPainting(root, &document);
  std::vector<std::u16string> texts;
  if (document.canvas == nullptr) return texts;
  for (int32_t i = 0; i < document.canvas->layerManager.GetLayerCount(); ++i) {
    if (auto* text = dynamic_cast<CTextLayer*>(document.canvas->layerManager.GetLayer(i)))
      texts.push_back(text->widget.GetRichText().text.c_str());
  }
  return texts;
}

TEST_F(ProgramOnDesktop, LettersTypedBeforeCtrlEnterStayInTheText) {
  tintora_test::TempFolder folder("typing");
  WriteUserShortcuts(folder.root(), u"Watercolor:\tKey=W, Ctrl=Off, Shift=Off, Alt=Off, \r\n"
                                    u"Fill:\tKey=F, Ctrl=Off, Shift=Off, Alt=Off, \r\n"
                                    u"Text:\tKey=T, Ctrl=Off, Shift=Off, Alt=Off, \r\n"
                                    u"Sticker Spray:\tKey=J, Ctrl=Off, Shift=Off, Alt=Off, \r\n");
  const std::string typed = "Tintora\rtattoo jaw\rwaffle tuft\rjetty fjord\rtwitter";
  StartedProgram program(folder.root(), true);
  ASSERT_TRUE(program.Started());
  const plat::OtherClientWindow main_window = WaitForMainWindow(program);
  ASSERT_NE(main_window.id, 0u) << program.Output() << program.Errors();
  (void)BlankCanvasPixels(main_window);
  // The Settings pod opens the tool settings; T over the canvas picks the
  // text tool, and a click on the canvas starts new text there.
  ClickAt(main_window, 38, 694);
  const plat::OtherClientWindow settings = WaitForNewWindow(main_window, {});
  ASSERT_NE(settings.id, 0u) << "the Settings pod opens the tool settings";
  WaitForWindowDrawn(settings);
  ASSERT_TRUE(plat::MovePointerForTesting(main_window.rect.left + 640, main_window.rect.top + 300));
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  PressKey("t", 300);
  ParkPointer(main_window);
  ClickAt(main_window, 500, 450);
  TypeKeys(typed, 0);
  ASSERT_TRUE(plat::SetKeyForTesting("Control_L", true));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  PressKey("Return");
  ASSERT_TRUE(plat::SetKeyForTesting("Control_L", false));
  ParkPointer(main_window);
  (void)SettledMainWindowPixels(main_window);

  ASSERT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 0) << program.Errors();
  EXPECT_EQ(KeptTexts(folder.root()), std::vector<std::u16string>{std::u16string(typed.begin(), typed.end())});
}

}  // namespace
