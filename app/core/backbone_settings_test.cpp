// The backbone's tool, colour and settings messages.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/canvas/canvas_grid.h"
#include "app/core/app_core_test_support.h"
#include "app/core/backbone.h"
#include "app/document/document_test_support.h"
#include "app/tools/base/tool_properties.h"
#include "app/tools/base/tool_test_support.h"
#include "framework/core/mem_file.h"
#include "framework/core/string_table.h"
#include "framework/ui/tablet_manager.h"

namespace {

using document_test::Send;

// A tool that counts its selections.
constexpr uint32_t kEffectSettingsProperty = 0xB2D05E3Cu;

class CountingTool : public tool_test::TestTool {
 public:
  explicit CountingTool(int32_t id) { toolId = id; }
  ResultCode Activate() override {
    ++activated;
    return activateAnswer;
  }
  ResultCode Deactivate() override {
    ++deactivated;
    return kResultSuccess;
  }
  int32_t activated = 0;
  int32_t deactivated = 0;
  ResultCode activateAnswer = kResultSuccess;
};

class BackboneSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetGlobalUIManager(&ui);
    SetGlobalBackbone(&backbone);
  }
  void TearDown() override {
    SetGlobalBackbone(nullptr);
    SetGlobalUIManager(nullptr);
  }
  CountingTool* AddTool(int32_t id) {
    auto* tool = new CountingTool(id);
    EXPECT_EQ(kResultSuccess, backbone.AddTool(tool));
    return tool;
  }
  ResultCode Select(int32_t id) { return backbone.HandleMessage(backbone_msg::kSelectTool, nullptr, id, 0, 1); }
  int32_t CurrentId() {
    int32_t id = -1;
    EXPECT_EQ(kResultSuccess, Send(backbone, backbone_msg::kCurrentToolId, &id, 0));
    return id;
  }
  document_test::Receiver ui;
  CKDWBackbone backbone;
};

TEST_F(BackboneSettingsTest, SelectingAToolFallsBackToThePlainOneAndSelectsOnlyOnChange) {
  EXPECT_EQ(kResultSuccess, Select(4901));
  EXPECT_EQ(CurrentId(), 0);  // no tools at all: none is current
  CountingTool* plain = AddTool(4900);
  CountingTool* pencil = AddTool(4902);
  ASSERT_EQ(kResultSuccess, Select(4903));  // 4903 is the same tool as 4902
  EXPECT_EQ(CurrentId(), 4902);
  EXPECT_EQ(pencil->activated, 1);
  ASSERT_EQ(kResultSuccess, Select(4902));
  EXPECT_EQ(pencil->activated, 1);
  EXPECT_EQ(pencil->deactivated, 0);
  ASSERT_EQ(kResultSuccess, Select(4917));  // not in the list
  EXPECT_EQ(CurrentId(), 4900);
  EXPECT_EQ(pencil->deactivated, 1);
  EXPECT_EQ(plain->activated, 1);
  // A tool that refuses its selection is current all the same; the refusal is the answer.
  pencil->activateAnswer = kResultBusy;
  EXPECT_EQ(kResultBusy, Select(4902));
  EXPECT_EQ(CurrentId(), 4902);
  EXPECT_TRUE(ui.Of(backbone_msg::kSelectTool).size() >= 3u);  // the panes hear of every other change

  // The list, the current tool and a tool by id.
  vCArray<CToolBase*>* list = nullptr;
  ASSERT_EQ(kResultSuccess, Send(backbone, backbone_msg::kToolList, &list, 0));
  EXPECT_EQ(list->count, 2);
  FindToolRequest find;
  find.id = 4900;
  ASSERT_EQ(kResultSuccess, Send(backbone, backbone_msg::kFindTool, &find, 0));
  EXPECT_EQ(find.tool, plain);
  ASSERT_EQ(kResultSuccess, backbone.HandleMessage(backbone_msg::kNoTool, nullptr, 0, 0, 1));
  EXPECT_EQ(CurrentId(), 0);
  // Without a move tool its mode cannot be set.
  EXPECT_EQ(kResultBadParameter, backbone.HandleMessage(backbone_msg::kMoveToolMode, nullptr, 1, 0, 1));
}

// A pen input's effect on a setting reaches the tool of its id, current or
// not.
TEST_F(BackboneSettingsTest, AnEffectReachesTheToolOfItsId) {
  CountingTool* plain = AddTool(4900);
  CountingTool* pencil = AddTool(4902);
  const ModulationEntry entry{kEffectSettingsProperty, 0.25f};
  ASSERT_EQ(kResultSuccess, plain->AssignModulationRow(2, &entry, 1));
  ASSERT_EQ(kResultSuccess, pencil->AssignModulationRow(2, &entry, 1));
  ASSERT_EQ(kResultSuccess, Select(4902));
  for (CountingTool* tool : {plain, pencil}) {
    ToolModulationQuery effect;
    effect.toolId = tool->GetToolId();
    effect.row = 2;
    effect.propertyId = kEffectSettingsProperty;
    effect.amount = tool == plain ? 0.75f : -0.5f;
    ASSERT_EQ(kResultSuccess, Send(backbone, kMessageToolModulation, &effect, 1));
  }
  EXPECT_EQ(plain->LookupModulation(2, kEffectSettingsProperty), 0.75f);
  EXPECT_EQ(pencil->LookupModulation(2, kEffectSettingsProperty), -0.5f);
}

// The pen's last sample goes from the tool left to the tool chosen, as its
// last point and never a corner; the first tool of all starts from the plain
// sample.
TEST_F(BackboneSettingsTest, ChangingToolsCarriesTheLastStrokeSample) {
  CountingTool* oil = AddTool(4900);
  CountingTool* pencil = AddTool(4902);
  oil->lastPoint.x = 99.0f;
  oil->lastPoint.corner = 1;
  ASSERT_EQ(kResultSuccess, Select(4900));
  EXPECT_EQ(oil->lastPoint.x, 0.0f) << "nothing to carry: the plain sample";
  EXPECT_EQ(oil->lastPoint.pressure, 1.0f);
  EXPECT_EQ(oil->lastPoint.corner, 0);

  StrokeSample pen;
  pen.x = 120.5f;
  pen.y = 64.25f;
  pen.pressure = 0.4f;
  pen.tilt = 0.7f;
  pen.azimuth = 0.125f;
  pen.penData = 1;
  pen.rotation = 0.3f;
  pen.wheel = 0.6f;
  oil->lastPoint = StrokePoint(pen);
  oil->lastPoint.corner = 1;
  pencil->lastPoint.corner = 1;
  ASSERT_EQ(kResultSuccess, Select(4902));
  const StrokePoint& got = pencil->lastPoint;
  EXPECT_EQ(std::vector<float>({got.x, got.y, got.pressure, got.tilt, got.azimuth, got.rotation, got.wheel}),
            std::vector<float>({120.5f, 64.25f, 0.4f, 0.7f, 0.125f, 0.3f, 0.6f}));
  EXPECT_EQ(got.penData, 1);
  EXPECT_EQ(got.corner, 0);

  // The same tool again is neither left nor chosen, but its point is taken
  // anew.
  pencil->lastPoint.corner = 1;
  ASSERT_EQ(kResultSuccess, Select(4902));
  EXPECT_EQ(pencil->activated, 1);
  EXPECT_EQ(pencil->lastPoint.x, 120.5f);
  EXPECT_EQ(pencil->lastPoint.corner, 0);
}

// Whether the current tool has a size: its size property's word, which a
// size below 1 does not make 0.
TEST_F(BackboneSettingsTest, TheSizeWordIsNonZeroForEverySize) {
  struct Sized : CountingTool {
    explicit Sized(int32_t id, float size_in) : CountingTool(id), size(size_in) {}
    float GetProperty(uint32_t id) override { return id == 0xB2D05E64u ? size : 0.0f; }
    float size;
  };
  int32_t word = -1;
  ASSERT_EQ(kResultSuccess, Send(backbone, backbone_msg::kToolPropertyWord, &word, 0));
  EXPECT_EQ(word, 0) << "no tool";
  auto* small = new Sized(4900, 0.38f);
  ASSERT_EQ(kResultSuccess, backbone.AddTool(small));
  ASSERT_EQ(kResultSuccess, Select(4900));
  ASSERT_EQ(kResultSuccess, Send(backbone, backbone_msg::kToolPropertyWord, &word, 0));
  EXPECT_NE(word, 0) << "a size of 0.38";
  small->size = 0.0f;
  ASSERT_EQ(kResultSuccess, Send(backbone, backbone_msg::kToolPropertyWord, &word, 0));
  EXPECT_EQ(word, 0) << "a tool without a size";
}

// The metallic ring, the painting reader and the settings file set the
// metal; the tool (the text tool restyles selected text with it) and the
// panes (the ring and its label, the sliders of the precise picker) learn it
// from the same message going on, not from a colour announcement.
TEST_F(BackboneSettingsTest, AMetallicValueIsKeptAndGoesOnToTheToolAndThePanes) {
  struct NotingTool : CountingTool {
    using CountingTool::CountingTool;
    ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override {
      if (message == backbone_msg::kMetallic) heard.push_back({set, *PointerFromParam<float>(low, high)});
      return CountingTool::HandleMessage(message, sender, low, high, set);
    }
    std::vector<std::pair<int32_t, float>> heard;
  };
  auto* tool = new NotingTool(4900);
  ASSERT_EQ(kResultSuccess, backbone.AddTool(tool));
  ASSERT_EQ(kResultSuccess, Select(4900));
  ui.log.clear();
  float value = 0.7f;
  ASSERT_EQ(kResultSuccess, Send(backbone, backbone_msg::kMetallic, &value, 1));
  EXPECT_FLOAT_EQ(backbone.GetColourState().metallic, 0.7f);
  ASSERT_EQ(tool->heard.size(), 1u);
  EXPECT_EQ(tool->heard[0], std::make_pair(1, 0.7f));
  ASSERT_EQ(ui.Of(backbone_msg::kMetallic).size(), 1u);
  EXPECT_EQ(ui.Of(backbone_msg::kMetallic)[0].param, ParamFromPointer(&value));
  EXPECT_EQ(ui.Of(backbone_msg::kMetallic)[0].set, 1);
  EXPECT_TRUE(ui.Of(backbone_msg::kColourAnnouncement).empty()) << "the colour did not change";

  // A value out of range is kept clamped; a question is answered and goes no further.
  value = -2.0f;
  ASSERT_EQ(kResultSuccess, Send(backbone, backbone_msg::kMetallic, &value, 1));
  EXPECT_EQ(backbone.GetColourState().metallic, 0.0f);
  ui.log.clear();
  float asked = -1.0f;
  ASSERT_EQ(kResultSuccess, Send(backbone, backbone_msg::kMetallic, &asked, 0));
  EXPECT_EQ(asked, 0.0f);
  EXPECT_TRUE(ui.log.empty());
}

TEST_F(BackboneSettingsTest, ColoursAreStoredAnnouncedAndAskedInEveryForm) {
  const float half[3] = {0.5f, 0.5f, 0.5f};
  float rgb[3] = {1.0f, 0.0f, 0.0f};
  ASSERT_EQ(kResultSuccess, Send(backbone, backbone_msg::kPrimaryRGB, rgb, 1));
  const float hue = backbone.GetColourState().primary.hue;
  ASSERT_EQ(kResultSuccess, Send(backbone, backbone_msg::kPrimaryRGB, const_cast<float*>(half), 1));
  EXPECT_EQ(backbone.GetColourState().primary.hue, hue);
  EXPECT_FLOAT_EQ(backbone.GetColourState().primary.lightness, 0.5f);
  EXPECT_EQ(backbone.GetColourState().primary.saturation, 0.0f);
  // Each store is announced with the whole colour state, and goes no further.
  ASSERT_EQ(ui.Of(backbone_msg::kColourAnnouncement).size(), 2u);
  EXPECT_EQ(ui.Of(backbone_msg::kColourAnnouncement)[0].param, ParamFromPointer(&backbone.GetColourState()));
  EXPECT_TRUE(ui.Of(backbone_msg::kPrimaryRGB).empty());

  float hls[3] = {0.3f, 1.0f, 0.8f};
  ASSERT_EQ(kResultSuccess, Send(backbone, backbone_msg::kSecondaryHLS, hls, 1));
  uint32_t argb = 0;
  ASSERT_EQ(kResultSuccess, Send(backbone, backbone_msg::kSecondaryARGB, &argb, 0));
  EXPECT_EQ(argb, 0xFFFFFFFFu);
  float alpha = 0.2f;
  ASSERT_EQ(kResultSuccess, Send(backbone, backbone_msg::kPrimaryAlpha, &alpha, 1));
  ASSERT_EQ(kResultSuccess, Send(backbone, backbone_msg::kPrimaryARGB, &argb, 0));
  EXPECT_EQ(argb >> 24, 0xFFu);
  EXPECT_FLOAT_EQ(backbone.GetColourState().primary.alpha, 0.2f);
  float metallic = 3.0f;
  ASSERT_EQ(kResultSuccess, Send(backbone, backbone_msg::kMetallic, &metallic, 1));
  EXPECT_EQ(backbone.GetColourState().metallic, 1.0f);
  ColourState state;
  ASSERT_EQ(kResultSuccess, Send(backbone, backbone_msg::kColourState, &state, 0));
  EXPECT_EQ(state.metallic, 1.0f);
  // A whole state with another metal value also tells the panes of that.
  state.metallic = 0.25f;
  ui.log.clear();
  ASSERT_EQ(kResultSuccess, Send(backbone, backbone_msg::kColourState, &state, 1));
  EXPECT_EQ(ui.Of(backbone_msg::kMetallic).size(), 1u);
  // The announcement's refusal is the store's answer; the colour is kept.
  ui.answer = [](uint32_t message, vCCmdTarget*, int64_t, int32_t) {
    return message == backbone_msg::kColourAnnouncement ? kResultBusy : kResultSuccess;
  };
  rgb[1] = 1.0f;
  EXPECT_EQ(kResultBusy, Send(backbone, backbone_msg::kPrimaryRGB, rgb, 1));
  EXPECT_EQ(backbone.GetColourState().primary.green, 1.0f);
  ui.answer = nullptr;
}

TEST_F(BackboneSettingsTest, SwitchesAndValuesAreKeptInTheirRanges) {
  struct Case {
    int32_t asked;
    int32_t kept;
  };
  for (const Case c : {Case{0, 1}, Case{-5, 1}, Case{250, 100}, Case{12, 12}}) {
    int32_t value = c.asked;
    ASSERT_EQ(kResultSuccess, Send(backbone, backbone_msg::kSnapDistance, &value, 1));
    EXPECT_EQ(SnapDistance, c.kept) << c.asked;
  }
  for (const auto& [asked, kept] : {std::pair{0.0f, 0.01f}, std::pair{-1.0f, 0.01f}, std::pair{2.0f, 1.0f},
                                    std::pair{0.4f, 0.4f}}) {
    float bias = asked;
    ASSERT_EQ(kResultSuccess, Send(backbone, backbone_msg::kPressureBias, &bias, 1));
    bias = -1.0f;
    ASSERT_EQ(kResultSuccess, Send(backbone, backbone_msg::kPressureBias, &bias, 0));
    EXPECT_FLOAT_EQ(bias, kept) << asked;
  }
  SetPressureCurveBias(0.5f);
  for (const uint32_t message : {backbone_msg::kAutoUpdate, backbone_msg::kScaleGesture, backbone_msg::kRotateGesture,
                                 backbone_msg::kMoveGesture, backbone_msg::kTabletPositionMode}) {
    int32_t value = 7;
    ASSERT_EQ(kResultSuccess, Send(backbone, message, &value, 1));
    value = 0;
    ASSERT_EQ(kResultSuccess, Send(backbone, message, &value, 0));
    EXPECT_EQ(value, 7) << std::hex << message;
  }
  WintabUsesCursorPos = 0;
  vCFolderRef folder(vCString(u"\\home\\ann\\Scratch\\"));
  ASSERT_EQ(kResultSuccess, Send(backbone, backbone_msg::kWorkingFolder, &folder, 1));
  EXPECT_TRUE(backbone.GetWorkingFolder().GetPath() == folder.GetPath());
  vCFolderRef one(vCString(u"x"));
  ASSERT_EQ(kResultSuccess, Send(backbone, backbone_msg::kWorkingFolder, &one, 1));
  EXPECT_TRUE(backbone.GetWorkingFolder().GetPath().IsEmpty());
}

TEST_F(BackboneSettingsTest, TheUpdateQueryNamesTheLanguageVersionAndBuild) {
  // The version strings as the version file holds them.
  const std::string strings = core_test::StringFile(
      {{100, "Version", u"release|2.1.4"}, {101, "Update", u"updates.tintora.example|/check?"}});
  vCMemFile file;
  file.WriteRaw(strings.data(), static_cast<int32_t>(strings.size()));
  vCStringTable table;
  ASSERT_EQ(kResultSuccess, table.LoadFromStream(&file, 0));
  vCStringTable* before = GetGlobalStringTable();
  SetGlobalStringTable(&table);
  EXPECT_EQ(kResultSuccess, backbone.HandleMessage(backbone_msg::kUpdateQuery, nullptr, 0, 0, 1));
  SetGlobalStringTable(before);
  EXPECT_EQ(backbone.IsTransferUpdatePending(), 1);
  EXPECT_TRUE(backbone.GetTransferManager().GetQuery() ==
              u"updates.tintora.example|/check?lang=&version=2.1.4&buildtype=release&buildstring=2.1.4&platform=WIN32");
  EXPECT_EQ(ui.Of(backbone_msg::kUpdateQuery).size(), 1u);
}

}  // namespace
