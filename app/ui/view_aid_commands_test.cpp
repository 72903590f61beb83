#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_view_services.h"
#include "app/layers/project_info.h"
#include "app/ui/command_test_support.h"
#include "app/ui/panes/pane.h"
#include "app/ui/panes/pane_factory.h"
#include "app/ui/panes/pane_test_support.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_managers.h"
#include "app/ui/ui_setup_records.h"
#include "platform/shell.h"
#include "platform/testing/scoped_environment.h"
#include "platform/testing/temp_folder.h"

namespace {

using ui_test::SentMessage;

constexpr int32_t kStringPromptPane = 101000;

// The string prompt's stand-in: it keeps the text and the asking command.
std::u16string g_prompt_text;
int64_t g_prompt_command = 0;
class PromptPane : public CTN5Pane {
 public:
  PromptPane() { paneId = kStringPromptPane; }
  ResultCode Setup(int32_t, int32_t, int32_t value, int32_t record) override {
    const auto* setup = SetupRecord<CTN3StringPromptSetup>(value, record);
    if (setup == nullptr) return kResultSuccess;
    g_prompt_text = std::u16string(setup->default_text.c_str());
    for (int32_t i = 0; i < setup->custom_data.count; ++i) {
      if (setup->custom_data.data[i].key == kCustomDataPurpose) g_prompt_command = setup->custom_data.data[i].value;
    }
    return kResultSuccess;
  }
};

class ViewHost : public CCanvasViewHost {
 public:
  int32_t GetRootSize(Point* size) override {
    *size = root;
    return 1;
  }
  Rect GetUIViewRect() override { return view; }
  Point root{1001, 801};
  Rect view{0, 0, 400, 300};
};

class ViewAidCommandsTest : public ui_test::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    prompt_class_.emplace(kStringPromptPane, [] { return static_cast<CTN5Pane*>(new PromptPane()); });
    SetCanvasViewHost(&host_);
    canvas_.width = 200;
    canvas_.height = 150;
    backbone_.answer = [this](uint32_t message, int64_t param, int32_t set) {
      return Answer(message, ParamLow(param), ParamHigh(param), set);
    };
  }
  void TearDown() override {
    SetCanvasViewHost(nullptr);
    prompt_class_.reset();
    CommandTest::TearDown();
  }

  // The painting the backbone stands for; every value a notification
  // carries by address is kept as it was sent.
  ResultCode Answer(uint32_t message, int32_t low, int32_t high, int32_t set) {
    void* record = PointerFromParam<void>(low, high);
    if (set == 0) {
      if (record == nullptr) return kResultSuccess;
      switch (message) {
        case 0xFF001144u:
          *static_cast<CCanvas**>(record) = has_canvas ? &canvas_ : nullptr;
          break;
        case 0xFF000005u:
          *static_cast<CProjectInfo**>(record) = &project_;
          return project_answer;
        case 0xFF00106Bu:
          *static_cast<float*>(record) = view_scale;
          break;
        case 0xFF00117Fu:
          *static_cast<int32_t*>(record) = symmetry_type;
          break;
        case 0xFF001180u:
          *static_cast<int32_t*>(record) = axes;
          break;
        case 0xFF001181u:
          *static_cast<float*>(record) = angle;
          break;
        case 0xFF00124Fu:
          *static_cast<int32_t*>(record) = move_gesture;
          break;
        default:
          break;
      }
      return kResultSuccess;
    }
    if (record == nullptr) return kResultSuccess;
    switch (message) {
      case 0xFF00106Bu:
        zooms.push_back(*static_cast<float*>(record));
        break;
      case 0xFF003023u:
        origins.push_back(*static_cast<Point*>(record));
        break;
      case 0xFF001180u:
        axes_sent.push_back(*static_cast<int32_t*>(record));
        break;
      case 0xFF00124Fu:
        move_gesture = *static_cast<int32_t*>(record);
        break;
      case 0xFF000034u:
        floats.push_back(*static_cast<float*>(record));
        break;
      case 0xFF000036u:
        points.push_back(*static_cast<Point*>(record));
        break;
      default:
        break;
    }
    return kResultSuccess;
  }
  ResultCode Run(CommandId id) { return manager_.RunMainCommand(id, &sender_); }

  ui_test::PaneResources layouts_{kStringPromptPane};
  std::optional<ui_test::ScopedPaneClass> prompt_class_;
  vCCmdTarget sender_;
  ViewHost host_;
  CCanvas canvas_;
  CProjectInfo project_;
  ResultCode project_answer = kResultSuccess;
  bool has_canvas = true;
  float view_scale = 1.0f;
  int32_t symmetry_type = 3;
  int32_t axes = 4;
  float angle = 0.0f;
  int32_t move_gesture = 0;
  std::vector<float> zooms;
  std::vector<Point> origins;
  std::vector<int32_t> axes_sent;
  std::vector<float> floats;
  std::vector<Point> points;
};

TEST_F(ViewAidCommandsTest, ResetScaleFitsButNeverEnlargesInsideTheViewChangeBracket) {
  struct Case {
    int32_t width, height;
    float scale;
  };
  for (const Case& c : {Case{200, 150, 1.0f}, Case{800, 300, 0.5f}, Case{400, 600, 0.5f}}) {
    canvas_.width = c.width;
    canvas_.height = c.height;
    zooms.clear();
    backbone_.sent.clear();
    script_.events.clear();
    EXPECT_EQ(Run(0xB2DFA098u), kResultSuccess);  // "Canvas reset Scale"
    ASSERT_EQ(zooms.size(), 1u) << c.width;
    EXPECT_EQ(zooms[0], c.scale) << c.width;
    const std::vector<SentMessage> bracket = backbone_.Notified(0xFF0010A0u);
    ASSERT_EQ(bracket.size(), 2u);
    EXPECT_EQ(bracket[0].param, 0);
    EXPECT_EQ(bracket[1].param, 1);
    EXPECT_EQ(script_.events.back(), "Canvas reset Scale");
  }
  // Without a canvas nothing changes, but the command is recorded.
  has_canvas = false;
  zooms.clear();
  script_.events.clear();
  EXPECT_EQ(Run(0xB2DFA098u), kResultSuccess);
  EXPECT_TRUE(zooms.empty());
  EXPECT_EQ(script_.events, std::vector<std::string>{"Canvas reset Scale"});
}

TEST_F(ViewAidCommandsTest, ResetPositionCentresTheDocumentInTheRootWidget) {
  project_.width = 500;
  project_.height = 400;
  EXPECT_EQ(Run(0xB2DFA09Au), kResultSuccess);  // "Canvas Reset Position"
  ASSERT_EQ(origins.size(), 1u);
  EXPECT_EQ(origins[0].x, 250);  // (1001 - 500) / 2, the remainder dropped
  EXPECT_EQ(origins[0].y, 200);
  view_scale = 2.0f;
  Run(0xB2DFA09Au);
  EXPECT_EQ(origins[1].x, 0);  // round(1001 - 1000) / 2
  EXPECT_EQ(origins[1].y, 0);
  // A failing document query keeps (0, 0) and is the result.
  project_answer = kResultInvalidObject;
  view_scale = 1.0f;
  EXPECT_EQ(manager_.RunMainCommand(0xB2DFA09Au, &sender_), kResultInvalidObject);
  EXPECT_EQ(origins[2].x, 0);
}

TEST_F(ViewAidCommandsTest, GestureSwitchRunTwiceComesBack) {
  EXPECT_EQ(Run(0xB2DFA0A6u), kResultSuccess);  // "Canvas Move Gesture"
  EXPECT_EQ(move_gesture, 1);
  EXPECT_EQ(Run(0xB2DFA0A6u), kResultSuccess);
  EXPECT_EQ(move_gesture, 0);
}

TEST_F(ViewAidCommandsTest, SymmetryAxisSteps) {
  struct Case {
    int32_t type, axes, add, next;
  };
  const Case cases[] = {
      {3, 12, 1, 12}, {3, 4, 1, 5}, {3, 3, 0, 2}, {3, 2, 0, 2},   {4, 11, 1, 12}, {4, 10, 1, 12},
      {4, 3, 0, 2},   {4, 2, 0, 2}, {4, 6, 0, 4}, {7, 5, 1, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NextSymmetryAxes(c.type, c.axes, c.add), c.next) << c.type << " " << c.axes << " " << c.add;
  }
  // Through the commands: an unchanged number sends nothing, and every run is recorded.
  symmetry_type = 3;
  axes = 12;
  EXPECT_EQ(Run(0xB2DFA16Bu), kResultSuccess);  // "Add Symmetry Axis"
  EXPECT_TRUE(axes_sent.empty());
  symmetry_type = 4;
  axes = 3;
  EXPECT_EQ(Run(0xB2DFA16Cu), kResultSuccess);  // "Remove Symmetry Axis"
  EXPECT_EQ(axes_sent, std::vector<int32_t>{2});
  EXPECT_EQ(script_.events, (std::vector<std::string>{"Add Symmetry Axis", "Remove Symmetry Axis"}));
}

TEST_F(ViewAidCommandsTest, SymmetryPromptsProposeTheCurrentValue) {
  angle = 0.125f;
  EXPECT_EQ(Run(0xB2DFA168u), kResultSuccess);  // "Set Symmetry Angle"
  EXPECT_EQ(g_prompt_text, u"45");
  EXPECT_EQ(g_prompt_command, static_cast<int32_t>(0xB2DFA168u));
  // The prompt answered, the next one opens afresh.
  ASSERT_NE(manager_.GetPane(kStringPromptPane), nullptr);
  manager_.ClosePane(manager_.GetPane(kStringPromptPane));
  manager_.FlushClosedPanes();
  axes = 7;
  EXPECT_EQ(Run(0xB2DFA169u), kResultSuccess);  // "Set Symmetry Axes"
  EXPECT_EQ(g_prompt_text, u"7");
  EXPECT_EQ(g_prompt_command, static_cast<int32_t>(0xB2DFA169u));
}

TEST_F(ViewAidCommandsTest, TracingCommands) {
  EXPECT_EQ(Run(0xB2DFA10Cu), kResultSuccess);  // "Reset Tracing Scale"
  EXPECT_EQ(floats, std::vector<float>{0.5f});
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].x, 0);
  EXPECT_EQ(points[0].y, 0);
  EXPECT_EQ(script_.events.back(), "Reset Tracing Scale");
  // The clear goes in the name of the command's sender.
  EXPECT_EQ(Run(0xB2DFA10Au), kResultSuccess);  // "Clear Tracing Image"
  ASSERT_EQ(backbone_.Notified(0xFF000031u).size(), 1u);
  EXPECT_EQ(backbone_.Notified(0xFF000031u)[0].sender, &sender_);
  // Each scale mode command sets its fit mode.
  backbone_.sent.clear();
  for (CommandId id : {0xB2DFA10Du, 0xB2DFA10Eu, 0xB2DFA10Fu, 0xB2DFA110u, 0xB2DFA111u}) Run(id);
  EXPECT_EQ(backbone_.Notified(0xFF000032u).size(), 5u);
}

// The Samples pod's "Clear Samples" empties the global set, and its local
// twin the painting's own.
TEST_F(ViewAidCommandsTest, ClearingSwatchesEmptiesTheirSetAlone) {
  CTN3SwatchManager* swatches = manager_.GetSwatchManager();
  ASSERT_NE(swatches, nullptr);
  int32_t id = -1;
  for (const int32_t set : {CTN3SwatchManager::kGlobalSet, CTN3SwatchManager::kGlobalSet, CTN3SwatchManager::kLocalSet})
    ASSERT_EQ(swatches->AddSwatch(set, 0xFF336699u, vCString(u"%%"), 0, &id), kResultSuccess);
  EXPECT_EQ(Run(0xB2DFA0EBu), kResultSuccess);  // "Clear Global Swatches"
  EXPECT_EQ(swatches->CountSwatches(CTN3SwatchManager::kGlobalSet), 0);
  EXPECT_EQ(swatches->CountSwatches(CTN3SwatchManager::kLocalSet), 1);
  EXPECT_EQ(Run(0xB2DFA0ECu), kResultSuccess);  // "Clear Local Swatches"
  EXPECT_EQ(swatches->CountSwatches(CTN3SwatchManager::kLocalSet), 0);
}

TEST_F(ViewAidCommandsTest, OneNotificationCommands) {
  struct Row {
    CommandId id;
    uint32_t message;
    int64_t param;
  };
  const Row rows[] = {
      {0xB2DFA095u, 0xFF000027u, 0},       // "Canvas Zoom In"
      {0xB2DFA096u, 0xFF000026u, 0},       // "Canvas Zoom Out"
      {0xB2DFA09Bu, 0xFF001073u, 0},       // "Canvas Reset All"
      {0xB2DFA0A3u, 0xFF001197u, 0},       // "Rotate 90 Clockwise"
      {0xB2DFA0A4u, 0xFF001197u, 1},       // "Rotate 90 Anticlockwise"
      {0xB2DFA0A5u, 0xFF001198u, 0},       // "Rotate 180"
      {0xB2DFA188u, 0xFF0011E6u, 0},       // "Clear Guides"
      {0xB2DFA18Au, 0xFF0011E2u, 155461},  // "Frame Selection"
      {0xB2DFA18Bu, 0xFF0011E2u, 155462},  // "Frame Selection X"
      {0xB2DFA18Cu, 0xFF0011E2u, 155463},  // "Frame Selection Y"
  };
  for (const Row& row : rows) {
    backbone_.sent.clear();
    EXPECT_EQ(Run(row.id), kResultSuccess) << std::hex << row.id;
    const std::vector<SentMessage> sent = backbone_.Notified(row.message);
    ASSERT_EQ(sent.size(), 1u) << std::hex << row.id;
    EXPECT_EQ(sent[0].param, row.param) << std::hex << row.id;
  }
  // "Toggle Menu Bar" does nothing.
  backbone_.sent.clear();
  EXPECT_EQ(Run(0xB2DFA0D1u), kResultSuccess);
  EXPECT_TRUE(backbone_.sent.empty());
}

// Each content folder command has the desktop's opener show its folder in
// the per-user resources (the scripts in the documents), made when missing;
// a folder that cannot be shown is reported.
TEST_F(ViewAidCommandsTest, TheFolderCommandsOpenTheirFolders) {
  tintora_test::TempFolder root("folder-commands");
  tintora_test::ScopedEnvironment environment;
  environment.Set("HOME", (root.root() / "home").c_str());
  environment.Set("XDG_DATA_HOME", (root.root() / "data").c_str());
  environment.Set("XDG_DOCUMENTS_DIR", nullptr);
  environment.Set("XDG_CONFIG_HOME", nullptr);
  std::filesystem::create_directories(root.root() / "home/Documents");
  ui_test::AppStrings strings({{150167, u"TintoraTest"},
                               {150175, u"Resources:Default Resources|Resources"},
                               {221, u"x|Canvas Presets"},
                               {223, u"x|Paper Grains"},
                               {233, u"x|Stickers"},
                               {227, u"x|Colour Samples"},
                               {220, u"x|Colour Pickers"},
                               {231, u"x|Stencils"},
                               {226, u"x|Presets:Sizes"},
                               {286, u"x|Plug-ins"},
                               {150156, u"x|Gradients"},
                               {150165, u"x|Patterns"},
                               {150174, u"x|Brush Bitmaps"},
                               {0xB2D05EE9u, u"Folder not opened"}});
  plat::HeadlessShell::Reset();
  const std::string resources = "data/Vantrel Design/TintoraTest/Resources/";
  const struct {
    CommandId id;
    std::string folder;
  } rows[] = {
      {0xB2DFA13Fu, resources},                       // "Show Custom Content Folder"
      {0xB2DFA140u, resources + "Canvas Presets/"},   // "Manage Canvas Presets"
      {0xB2DFA141u, resources + "Paper Grains/"},     // "Manage Paper Grains"
      {0xB2DFA142u, resources + "Colour Pickers/"},
      {0xB2DFA143u, resources + "Stencils/"},         // "Manage Stencils"
      {0xB2DFA144u, resources + "Stickers/"},         // "Manage Stickers"
      {0xB2DFA146u, resources + "Presets/Sizes/"},    // "Manage Size Presets"
      {0xB2DFA147u, resources + "Plug-ins/"},         // "Manage Filters"
      {0xB2DFA148u, resources + "Patterns/"},         // "Manage Patterns"
      {0xB2DFA149u, resources + "Gradients/"},        // "Manage Gradients"
      {0xB2DFA14Au, resources + "Colour Samples/"},   // "Manage Samples"
      {0xB2DFA14Bu, resources + "Brush Bitmaps/"},    // "Manage Brush Bitmaps"
      {0xB2DFA163u, "home/Documents/"},               // the scripts
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.folder);
    plat::HeadlessShell::Reset();
    EXPECT_EQ(Run(row.id), kResultSuccess);
    const std::vector<plat::ShellOpenRecord> opened = plat::HeadlessShell::Opened();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].target, tintora_test::PathBelow(root.root(), row.folder));
    EXPECT_TRUE(std::filesystem::is_directory(root.root() / row.folder));
  }
  EXPECT_TRUE(ui_test::BoxTexts().empty());
  plat::HeadlessShell::QueueResult(plat::ShellOpenResult::kNotFound);
  EXPECT_EQ(Run(0xB2DFA141u), kResultSuccess);
  const std::vector<std::u16string> boxes = ui_test::BoxTexts();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(ui_test::EndsWith(boxes[0], u"Folder not opened"));
  plat::HeadlessShell::Reset();
}

}  // namespace

namespace {

// The commands whose panes are not built yet say so, one box each, as the
// opening of any other such pane does.
TEST_F(ViewAidCommandsTest, CommandsOfUnbuiltPanesSayTheyCouldNotBeOpened) {
  ui_test::AppStrings strings({{0xB2D05ED7u, u"That panel could not be opened."}});
  const CommandId ids[] = {
      0xB2DFA0B3u,                                                        // "Show PaintingResize Panel"
      0xB2DFA16Au,                                                        // "Set Symmetry Center"
      0xB2DFA189u,                                                        // "Add Guides At Point"
      0xB2DFA193u, 0xB2DFA194u, 0xB2DFA195u,                              // "Manage Guide Set"
      0xB2DFA0EFu, 0xB2DFA0F2u,                                           // swatches from the collection
  };
  for (const CommandId id : ids) {
    plat::HeadlessDialogs::Reset();
    EXPECT_EQ(Run(id), kResultSuccess) << std::hex << id;
    const std::vector<std::u16string> boxes = ui_test::BoxTexts();
    ASSERT_EQ(boxes.size(), 1u) << std::hex << id;
    EXPECT_TRUE(ui_test::EndsWith(boxes[0], u"That panel could not be opened.")) << std::hex << id;
  }
  // The menus' titles, "Show Swatches Without Names" and adding an empty set
  // to the collection stay silent.
  plat::HeadlessDialogs::Reset();
  for (const CommandId id : {0xB2DFA0EEu, 0xB2DFA0F6u, 0xB2DFA0FEu, 0xB2DFA0F4u, 0xB2DFA0F5u})
    EXPECT_EQ(Run(id), kResultSuccess);
  EXPECT_TRUE(ui_test::BoxTexts().empty());
}

}  // namespace

namespace {

// The sort commands sort their set by their key; the same one again reverses.
TEST_F(ViewAidCommandsTest, SwatchSortCommandsSortTheirSet) {
  CTN3SwatchManager* swatches = manager_.GetSwatchManager();
  ASSERT_NE(swatches, nullptr);
  ASSERT_EQ(swatches->AddSwatch(1, 0x100000u, vCString(u"b"), 0, nullptr), kResultSuccess);
  ASSERT_EQ(swatches->AddSwatch(1, 0x300000u, vCString(u"a"), 0, nullptr), kResultSuccess);
  ASSERT_EQ(swatches->AddSwatch(0, 0x00FF00u, vCString(u"g"), 0, nullptr), kResultSuccess);
  auto first = [&](int32_t set) { return std::u16string(swatches->SwatchAt(set, 0)->name.c_str()); };
  EXPECT_EQ(Run(0xB2DFA0FFu), kResultSuccess);  // local, by name
  EXPECT_EQ(first(1), u"a");
  EXPECT_EQ(Run(0xB2DFA0FFu), kResultSuccess);
  EXPECT_EQ(first(1), u"b");
  EXPECT_EQ(Run(0xB2DFA100u), kResultSuccess);  // local, by red
  EXPECT_EQ(first(1), u"b");
  EXPECT_EQ(Run(0xB2DFA0F7u), kResultSuccess);  // global
  EXPECT_EQ(first(0), u"g");
}

}  // namespace

namespace {

// The Samples pod's "Export Samples..." and "Import Samples..." ask for their
// file: an empty set exports nothing and asks nothing; without a place to
// choose from the user hears that the file could not be chosen, and the set
// stays as it was.
TEST_F(ViewAidCommandsTest, SamplesExportNothingWhenEmptyAndAFailedChoiceIsShown) {
  ui_test::AppStrings strings({{281, u"Tintora Colour Samples"},
                               {0xB2D05EEFu, u"The file could not be chosen."},
                               {0xB2D05ED7u, u"That panel could not be opened."}});
  CTN3SwatchManager* swatches = manager_.GetSwatchManager();
  ASSERT_NE(swatches, nullptr);
  plat::HeadlessDialogs::Reset();
  EXPECT_EQ(Run(0xB2DFA0E7u), kResultSuccess);  // "Export Samples..."
  EXPECT_TRUE(ui_test::BoxTexts().empty());
  EXPECT_TRUE(plat::HeadlessDialogs::FileDialogs().empty());
  ASSERT_EQ(swatches->AddSwatch(0, 0xFF112233u, vCString(u"Dusk"), 0, nullptr), kResultSuccess);
  for (const CommandId id : {0xB2DFA0E5u, 0xB2DFA0E7u}) {  // "Import Samples...", "Export Samples..."
    plat::HeadlessDialogs::Reset();
    EXPECT_EQ(Run(id), kResultSuccess);
    const std::vector<std::u16string> boxes = ui_test::BoxTexts();
    ASSERT_EQ(boxes.size(), 1u) << std::hex << id;
    EXPECT_TRUE(ui_test::EndsWith(boxes[0], u"The file could not be chosen.")) << std::hex << id;
    EXPECT_EQ(swatches->CountSwatches(0), 1);
  }
}

}  // namespace
