// The built-in functions that ask the program, on the started program: the
// painting's size, its layers and the current tool, as a played script reads
// them.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_stroke_services.h"
#include "app/core/app_core_test_support.h"
#include "app/core/backbone.h"
#include "app/document/document.h"
#include "app/document/script_manager.h"
#include "app/document/script_test_support.h"
#include "app/layers/layer_manager.h"
#include "app/script/script_interpreter.h"
#include "app/script/script_language_test_support.h"
#include "app/tools/base/tool_base.h"
#include "platform/clock.h"
#include "platform/dialogs.h"

namespace {

namespace fs = std::filesystem;

// The clock in these tests moves only when told to. Advancing it by 20 on each yield keeps code
// that waits for time to pass from waiting forever.
class QueryApp final : public core_test::TestApp {
 public:
  ResultCode YieldToMessages(int32_t) override {
    plat::ManualClock::Advance(20);
    return kResultSuccess;
  }
};

// Starts the whole program without real dialogs and with one known painting in front, so that a
// script played from a file goes through the same manager, interpreter and backbone messages as in
// use.
class ScriptQueriesTest : public core_test::StartUpTest {
 protected:
  // The clock, the dialog record and the script language are set up before the application starts,
  // so start-up already runs with them. ASSERT is used throughout because each step needs the one
  // before it.
  void SetUp() override {
    StartUpTest::SetUp();
    plat::ManualClock::Reset();
    plat::ManualClock::Advance(1000);
    plat::HeadlessDialogs::Reset();
    InstallScriptLanguage();
    app = std::make_unique<QueryApp>();
    app->SetUIManagerLink(&link);
    ASSERT_EQ(app->Initialise(), kResultSuccess);
    ASSERT_EQ(app->StartUp(vCString(u"")), kResultSuccess);
    backbone = app->GetBackbone();
    ASSERT_NE(backbone, nullptr);
    // Width and height differ, so a script function that mixed them up would be noticed, and the
    // resolution has a fraction, so the conversion to int is exercised as well.
    CProjectInfo info(320, 200, vCString(u"Queried"), vCString(), nullptr);
    info.resolution = 150.5f;
    const int64_t param = ParamFromPointer(&info);
    ASSERT_EQ(backbone->HandleMessage(backbone_msg::kNewPainting, nullptr, ParamLow(param), ParamHigh(param), 1),
              kResultSuccess);
    ASSERT_NE(Front(), nullptr);
  }
  // Undone in the reverse sense of SetUp: the main window goes while the application still exists,
  // and the script language is removed only after the application that used it is gone.
  void TearDown() override {
    core_test::DestroyMainWindow();
    app.reset();
    SetScriptLanguage(nullptr);
    StartUpTest::TearDown();
  }

  CDocument* Front() { return backbone->GetDocumentManager().GetFrontDocument(); }

  // Plays the lines on the front painting up to the closing wait.
  void Play(const std::vector<std::u16string>& lines) {
    std::vector<std::u16string> all = lines;
    // The one-minute wait keeps the script in its playing state after the last line, so its
    // interpreter and variables can still be examined.
    all.push_back(u"Wait: 1:0.000s");
    const fs::path file = root_ / "queries.tsc";
    script_test::WriteScriptFile(file, all);
    CScriptManager* script = Front()->scriptManager;
    const vCFRef ref(vCString(tintora_test::PathBelow(root_, "queries.tsc").c_str()));
    ASSERT_EQ(script->LoadScript(&ref), kResultSuccess);
    ASSERT_EQ(script->Play(1), kResultSuccess);
    // The loop ends when the script stops, or when it has reached the closing wait, whose length
    // is 1:0.000 or 60000 milliseconds. The 200 ticks of 20 cover 4000 milliseconds, so a script
    // that hangs ends the loop and the minute itself never runs out.
    for (int32_t tick = 0; tick < 200 && script->GetState() == kScriptPlaying && script->wait.length != 60000; ++tick) {
      plat::ManualClock::Advance(20);
      (void)script->PlaybackTick();
    }
  }
  // Describes a variable as its kind and value, for example "int 320", so one string comparison
  // checks both. It looks the name up in the interpreter of the front painting's script, so it
  // belongs after Play.
  std::string Value(const char16_t* name) {
    CScriptInterpreter* interpreter = CTintoraScriptLanguage::InterpreterOf(Front()->scriptManager);
    return script_language_test::Describe(interpreter->FindVariable(vCString(name)));
  }

  // Declared before the application, which is given its address, and therefore destroyed after it.
  core_test::FakeLink link;
  std::unique_ptr<QueryApp> app;
  CKDWBackbone* backbone = nullptr;
};

TEST_F(ScriptQueriesTest, APlayedScriptReadsThePaintingItsLayersAndTheCurrentTool) {
  CLayerManager& layers = Front()->canvas->layerManager;
  ASSERT_GE(layers.GetLayerCount(), 1);
  CLayerBase* first = layers.GetLayer(0);
  // The name, opacity and lock are set directly on the layer, so the script's answers can be
  // compared with known values.
  first->name = vCString(u"Sky");
  first->opacity = 0.5f;
  first->lockAll = 1;
  (void)backbone->HandleMessage(backbone_msg::kSelectTool, nullptr, 4900, 0, 1);
  CToolBase* tool = backbone->GetCurrentTool();
  ASSERT_NE(tool, nullptr);
  // Read straight from the tool beforehand; the script asks for the same property by its number
  // and must get the same float.
  const float size = tool->GetProperty(kPropertyToolSize);

  Play({u"int w = PaintingWidth(); int h = PaintingHeight(); int dpi = PaintingDPI();",
        u"int count = LayerCount(); int current = CurrentLayerIndex();",
        u"string name = LayerName(0); real opacity = LayerOpacity(0); flag shown = LayerVisible(0);",
        u"flag locked = LayerPropLockAll(0); flag keeps = LayerPreserveTrans(0); int type = LayerType(0);",
        u"int tool = CurrentToolID(); real size = CurrentToolSetting(0xB2D05E64);",
        u"real unknown = CurrentToolSetting(12345);"});
  // Script errors show up as message boxes, so an empty record means the lines ran without a
  // report, and a wrong value below is not merely the result of a line that failed.
  EXPECT_TRUE(plat::HeadlessDialogs::MessageBoxes().empty());
  const std::vector<std::pair<const char16_t*, std::string>> values = {
      {u"w", "int 320"},
      {u"h", "int 200"},
      {u"dpi", "int 150"},
      {u"count", "int " + std::to_string(layers.GetLayerCount())},
      {u"current", "int " + std::to_string(layers.GetCurrentIndex())},
      {u"name", "string Sky"},
      {u"opacity", "real 0.5"},
      {u"shown", "flag 1"},
      {u"locked", "flag 1"},
      {u"keeps", "flag 0"},
      {u"type", "int " + std::to_string(first->layerType)},
      {u"tool", "int " + std::to_string(tool->GetToolId())},
      {u"size", script_language_test::Describe(std::make_unique<CScriptVarDef::CRealVariable>(size).get())},
      {u"unknown", "real 0"},
  };
  for (const auto& [name, value] : values)
    EXPECT_EQ(Value(name), value) << script_language_test::Scopes::Narrow(name);
}

TEST_F(ScriptQueriesTest, ALayerIndexOutsideTheListIsReportedWithTheIndex) {
  // The two nearest indexes outside the list, one on each side.
  for (const int32_t index : {-1, Front()->canvas->layerManager.GetLayerCount()}) {
    const std::string digits = std::to_string(index);
    const std::u16string number(digits.begin(), digits.end());
    // The record is cleared for each index, so the report of the first cannot satisfy the check
    // for the second.
    plat::HeadlessDialogs::Reset();
    Play({u"string name = LayerName(" + number + u");"});
    // The failed call must also end the playing, not only show the message.
    EXPECT_NE(Front()->scriptManager->GetState(), kScriptPlaying);
    bool reported = false;
    for (const plat::MessageBoxRecord& box : plat::HeadlessDialogs::MessageBoxes())
      reported = reported || box.text.find(u"Layer index out of range:  " + number) != std::u16string::npos;
    EXPECT_TRUE(reported) << index;
    (void)Front()->scriptManager->Stop();
  }
}

}  // namespace
