// The floating tool picker on the program's own layouts: its grid of the
// tool bar's pictures, five to a row and the move tool's left out, the
// current tool's button lit, the pop-up that closes once a tool is chosen,
// and the preset area naming the preset in use.
#include "app/ui/panes/tool_picker.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/tools/painting/oil/oil_brush.h"
#include "app/tools/transform/transform_tools.h"
#include "app/ui/command_table.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/controls/push_button.h"
#include "app/ui/tool_preset.h"
#include "app/ui/ui_managers.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/path.h"
#include "framework/core/string_table.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/widget.h"

namespace tool_picker_test {
namespace {

namespace tp = tool_picker;

constexpr uint32_t kCurrentToolId = 0xFF00003Bu;
constexpr uint32_t kCurrentTool = 0xFF00110Cu;

class FloatingToolPickerTest : public control_test::ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    backbone_.answer = [this](uint32_t message, int64_t param, int32_t set) {
      if (set != 0) return kResultSuccess;
      if (message == kCurrentToolId) *reinterpret_cast<int32_t*>(param) = current_id_;
      if (message == kCurrentTool)
        *reinterpret_cast<CToolBase**>(param) = current_id_ == 4910 ? static_cast<CToolBase*>(&move_) : &oil_;
      return kResultSuccess;
    };
    ASSERT_EQ(ui_.CreateManagers(), kResultSuccess);
    ui_.SetPaneAnimation(0);
  }
  void TearDown() override {
    for (int32_t i = ui_.GetPaneList().count - 1; i >= 0; --i) ui_.ClosePane(ui_.GetPaneList().data[i]);
    ui_.FlushClosedPanes();
    ResourceControlTest::TearDown();
  }
  CTN5ToolPicker* Open() {
    EXPECT_EQ(ui_.OpenPane(tp::kPaneId, 0, 0, nullptr, 0, nullptr), kResultSuccess);
    auto* pane = dynamic_cast<CTN5ToolPicker*>(ui_.GetPane(tp::kPaneId));
    EXPECT_NE(pane, nullptr);
    return pane;
  }
  static std::vector<int32_t> Lit(CTN5ToolPicker* pane) {
    std::vector<int32_t> lit;
    for (int32_t i = 0; i < pane->CountToolButtons(); ++i) {
      if (pane->ToolButtonAt(i)->GetHighlightState() == kHighlightForcedOn) lit.push_back(i);
    }
    return lit;
  }
  static vCString LabelText(CTN5ToolPicker* pane) {
    vCString text;
    if (pane->GetPresetLabel() != nullptr) pane->GetPresetLabel()->GetText(text);
    return text;
  }

  ui_test::FakeBackbone backbone_;
  COilPaintNew oil_;
  CMoveTool move_;
  int32_t current_id_ = 4900;
};

TEST_F(FloatingToolPickerTest, TheGridHoldsTheToolsFiveToARowWithoutTheMoveTool) {
  CTN5ToolPicker* pane = Open();
  ASSERT_NE(pane, nullptr);
  ASSERT_EQ(pane->CountToolButtons(), 20) << "twenty-one pictures, one left out";
  const CWidget* first = pane->ToolButtonAt(0)->GetWidget();
  const int32_t w = first->GetWidth() + tp::kGap;
  const int32_t h = first->GetHeight() + tp::kGap;
  const int32_t top = first->GetPosition().y;
  EXPECT_EQ(first->GetPosition().x, tp::kMargin);
  for (int32_t i = 0; i < pane->CountToolButtons(); ++i) {
    const CWidget* cell = pane->ToolButtonAt(i)->GetWidget();
    EXPECT_EQ(cell->GetPosition().x, tp::kMargin + (i % tp::kColumns) * w) << i;
    EXPECT_EQ(cell->GetPosition().y, top + (i / tp::kColumns) * h) << i;
    EXPECT_NE(pane->ToolButtonAt(i)->GetCommand(), 0xB2DFA083u) << "the move tool has no cell";
  }
  // The pictures' order names the tools; those after the move tool's close up.
  struct Cell {
    int32_t index;
    CommandId command;
  };
  for (const Cell& cell : {Cell{0, 0xB2DFA072u}, Cell{1, 0xB2DFA081u}, Cell{16, 0xB2DFA087u}, Cell{17, 0xB2DFA088u},
                           Cell{19, 0xB2DFA089u}}) {
    EXPECT_EQ(pane->ToolButtonAt(cell.index)->GetCommand(), cell.command) << cell.index;
  }
  EXPECT_GE(pane->contentWidget->GetHeight(), top + 4 * h) << "four full rows";
}

TEST_F(FloatingToolPickerTest, TheCurrentToolIsLitAndAToolWithoutACommandKeepsTheLight) {
  CTN5ToolPicker* pane = Open();
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(Lit(pane), std::vector<int32_t>{0}) << "the oil brush";
  // The eighth cell's tool, chosen elsewhere.
  current_id_ = static_cast<int32_t>(CommandToToolId(pane->ToolButtonAt(7)->GetCommand()));
  (void)pane->HandleMessage(0xFF000039u, &ui_, current_id_, 0, 1);
  EXPECT_EQ(Lit(pane), std::vector<int32_t>{7});
  // An id beyond the tools: the current tool is asked, and one without a
  // command of its own leaves the light where it was.
  current_id_ = 4999;
  (void)pane->HandleMessage(0xFF000039u, &ui_, 5200, 0, 1);
  EXPECT_EQ(Lit(pane), std::vector<int32_t>{7});
}

TEST_F(FloatingToolPickerTest, ThePopUpClosesOnceAToolIsChosen) {
  CTN5ToolPicker* pane = Open();
  ASSERT_NE(pane, nullptr);
  pane->solo = 1;
  (void)pane->HandleMessage(0xFF000039u, &ui_, 4901, 0, 1);
  EXPECT_FALSE(pane->IsShown());
}

TEST_F(FloatingToolPickerTest, ThePresetAreaNamesThePresetAndDimsForAToolWithoutPresets) {
  CTN5ToolPicker* pane = Open();
  ASSERT_NE(pane, nullptr);
  ASSERT_NE(pane->GetPresetLabel(), nullptr);
  CWidget* area = pane->GetPresetLabel()->GetParent();
  vCString none;
  GetResourceString(none, tp::kNoPresetText, 0);
  EXPECT_EQ(LabelText(pane), none) << "no preset in use";
  EXPECT_EQ(area->GetOpacity(), 255u);

  // A preset applied names itself.
  CTN3ToolPreset applied;
  const vCFRef file(vCString(u"\\presets\\Oils\\Broad Impasto.prs"));
  ASSERT_EQ(applied.SetFileRef(&file), kResultSuccess);
  const int64_t tool = ParamFromPointer(static_cast<CToolBase*>(&oil_));
  (void)pane->HandleMessage(0xFF001120u, &applied, ParamLow(tool), ParamHigh(tool), 1);
  EXPECT_EQ(LabelText(pane), vCString(u"Broad Impasto"));

  // The move tool keeps none: the area dims and takes no clicks.
  current_id_ = 4910;
  (void)pane->HandleMessage(0xFF000039u, &ui_, 4910, 0, 1);
  EXPECT_EQ(area->GetOpacity(), tp::kDimmedOpacity);
  EXPECT_EQ(area->IsActive(), 0);
  EXPECT_EQ(LabelText(pane), none);
}

}  // namespace
}  // namespace tool_picker_test
