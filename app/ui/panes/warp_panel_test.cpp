// The warp dialog on the program's own layouts over a small painting of the
// test's own: its controls' mappings onto the warp tool's properties, the
// warp tool current while it is open and the tool of before again after it,
// Cancel giving the layer its paint back exactly, and the layers it refuses.
#include "app/ui/panes/warp_panel.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_stroke_loop.h"
#include "app/cells/paint_cell_nav.h"
#include "app/layers/paint_layer.h"
#include "app/layers/project_info.h"
#include "app/tools/painting/oil/oil_brush.h"
#include "app/tools/warp/warp_tool.h"
#include "app/ui/controls/control.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/ui_managers.h"
#include "app/ui/ui_test_support.h"

namespace warp_panel_test {
namespace {

namespace wp = warp_panel;

// The messages that Answer tells apart. With set at 0 the sender asks, and the parameter is the
// address the reply is written to; kSelectTool with set on carries the tool's id itself.
constexpr uint32_t kCurrentToolId = 0xFF00003Bu;
constexpr uint32_t kCurrentTool = 0xFF00110Cu;
constexpr uint32_t kSelectTool = 0xFF000039u;
constexpr uint32_t kProperty = 0xFF001076u;
constexpr uint32_t kAskCanvas = 0xFF001144u;
constexpr uint32_t kCurrentLayer = 0xFF001004u;

// Slider positions run from 0 to 1. A centred control sends twice the position less 1, so swirl at
// 0.25 sends 2 * 0.25 - 1 = -0.5, while a plain one such as hardness sends 0.25 as it is.
TEST(WarpControlsTest, EachControlSetsItsPropertyWithTheCentredOnesFromMinusOneToOne) {
  struct Row {
    int32_t control;
    float position;
    uint32_t property;
    float value;
  };
  for (const Row& row : {Row{wp::kSizeSlider, 0.3f, 0xB2D05E64u, 0.3f}, Row{wp::kPressureSlider, 0.8f, 0xB2D05E34u, 0.8f},
                         Row{wp::kHardnessSlider, 0.25f, 0xB2D05E6Fu, 0.25f}, Row{wp::kMoveSlider, 1.0f, 150177u, 1.0f},
                         Row{wp::kExpandSlider, 0.0f, 150178u, -1.0f}, Row{wp::kExpandSlider, 0.5f, 150178u, 0.0f},
                         Row{wp::kExpandSlider, 1.0f, 150178u, 1.0f}, Row{wp::kSwirlSlider, 0.25f, 150179u, -0.5f},
                         Row{wp::kRestoreToggle, 1.0f, 150176u, 1.0f}}) {
    const wp::WarpControl* control = wp::FindWarpControl(row.control);
    ASSERT_NE(control, nullptr) << row.control;
    EXPECT_EQ(control->property, row.property) << row.control;
    EXPECT_FLOAT_EQ(wp::WarpValueOf(*control, row.position), row.value) << row.control << " at " << row.position;
  }
  ASSERT_NE(wp::FindWarpControl(wp::kSpareSlider), nullptr);
  EXPECT_EQ(wp::FindWarpControl(wp::kSpareSlider)->property, 0u) << "the spare slider sets nothing";
  // 150203 is the preset area, which takes clicks for a menu but has no row in the table, so the
  // lookup has to give null for it.
  EXPECT_EQ(wp::FindWarpControl(150203), nullptr);
}

// Stands in for the program round the dialog: current_id_ plays the current tool, and Answer
// replies to what the panel and the UI manager ask of the backbone about the tool, the canvas and
// the layer.
class WarpPanelTest : public control_test::ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    CProjectInfo project(64, 48, vCString(u"Warp"), vCString(), nullptr);
    ASSERT_EQ(canvas_.SetUp(project), kResultSuccess);
    // Two colours side by side, so that a warp shows.
    CPaintCellNav nav(Layer()->GetCells());
    for (int32_t y = 0; y < nav.GetHeight(); ++y) {
      nav.BeginRow(y, 0);
      for (int32_t x = 0; x < nav.GetWidth(); ++x) {
        // NextWritable moves one column on at each call, so a null cell is skipped without
        // shifting the ones after it. Columns 0 to 31 get one colour and those from 32 the other.
        if (CPaintCell* cell = nav.NextWritable(true)) cell->colour = x < 32 ? 0xFFD02020u : 0xFF2020D0u;
      }
    }
    // Set before the managers are made, so that whatever they ask while starting up already gets
    // its reply.
    backbone_.answer = [this](uint32_t message, int64_t param, int32_t set) { return Answer(message, param, set); };
    ASSERT_EQ(ui_.CreateManagers(), kResultSuccess);
    ui_.SetPaneAnimation(0);
  }
  void TearDown() override {
    // From the last to the first, since closing a pane may take it out of the list and move the
    // later ones down. The panes have to go here, while the tools and the canvas of this fixture
    // still exist.
    for (int32_t i = ui_.GetPaneList().count - 1; i >= 0; --i) ui_.ClosePane(ui_.GetPaneList().data[i]);
    ui_.FlushClosedPanes();
    (void)warp_.Deactivate();
    ResourceControlTest::TearDown();
  }
  ResultCode Answer(uint32_t message, int64_t param, int32_t set) {
    // Picked before the switch, so a select message changes the tool only for the messages after
    // it. Every id but the warp tool's stands for the oil brush, 4900 among them.
    CToolBase* current = current_id_ == kToolWarpId ? static_cast<CToolBase*>(&warp_) : &oil_;
    switch (message) {
      case kCurrentToolId:
        if (set == 0) *reinterpret_cast<int32_t*>(param) = current_id_;
        return kResultSuccess;
      case kCurrentTool:
        if (set == 0) *reinterpret_cast<CToolBase**>(param) = current;
        return kResultSuccess;
      case kSelectTool:
        if (set != 0) {
          current_id_ = static_cast<int32_t>(param);
          // Leaving the warp tool changes only the id here; Answer never deactivates it, so
          // TearDown does.
          if (current_id_ == kToolWarpId) (void)warp_.Activate();
        }
        return kResultSuccess;
      case kProperty:
        return current->HandleMessage(kProperty, &ui_, ParamLow(param), ParamHigh(param), set);
      case kAskCanvas:
        if (set == 0) *reinterpret_cast<CCanvas**>(param) = &canvas_;
        return kResultSuccess;
      case kCurrentLayer:
        if (set == 0) *reinterpret_cast<int32_t*>(param) = 0;
        return kResultSuccess;
      default:
        return kResultSuccess;
    }
  }
  CLayer* Layer() { return AsPaintLayer(canvas_.layerManager.GetLayer(0)); }
  // The colours row by row, as one list that two moments can be compared by. A cell that is not
  // there counts as 0.
  std::vector<uint32_t> Cells() {
    std::vector<uint32_t> out;
    CPaintCellNav nav(Layer()->GetCells());
    for (int32_t y = 0; y < nav.GetHeight(); ++y) {
      nav.BeginRow(y, 0);
      for (int32_t x = 0; x < nav.GetWidth(); ++x) {
        const CPaintCell* cell = nav.Next();
        out.push_back(cell != nullptr ? cell->colour : 0u);
      }
    }
    return out;
  }
  // The open is expected to succeed even where the panel refuses to show: the pane then exists but
  // is hidden, so callers check IsShown and not the pointer.
  CTN5WarpToolPanel* Open() {
    EXPECT_EQ(ui_.OpenPane(wp::kPaneId, 0, 0, nullptr, 0, nullptr), kResultSuccess);
    return dynamic_cast<CTN5WarpToolPanel*>(ui_.GetPane(wp::kPaneId));
  }
  // Asks the control for its position by handing it the address of value in two halves, with set
  // at 0. A result of -1 lies outside a slider's range and means that there was no control or no
  // reply.
  static float ValueOf(CTN5WarpToolPanel* panel, int32_t id) {
    CTN3Control* control = panel->FindControl(id);
    float value = -1.0f;
    if (control == nullptr) return value;
    const int64_t param = ParamFromPointer(&value);
    (void)control->HandleMessage(control_msg::kSetValue, panel, ParamLow(param), ParamHigh(param), 0);
    return value;
  }
  int32_t Selections(int32_t tool_id) const {
    int32_t n = 0;
    for (const auto& sent : backbone_.Notified(kSelectTool)) n += sent.param == tool_id ? 1 : 0;
    return n;
  }

  ui_test::FakeBackbone backbone_;
  CCanvas canvas_;
  CWarpTool warp_;
  COilPaintNew oil_;
  int32_t current_id_ = 4900;
};

TEST_F(WarpPanelTest, TheSlidersShowTheToolsValuesAndSetThem) {
  // Given to the tool before the panel opens, since the sliders take their positions from it then:
  // expand -1 becomes (-1 + 1) / 2 = 0 and swirl 1 becomes (1 + 1) / 2 = 1.
  warp_.expand = -1.0f;
  warp_.swirl = 1.0f;
  warp_.restore = 0;
  CTN5WarpToolPanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(current_id_, kToolWarpId) << "the warp tool is current while the dialog is open";
  EXPECT_EQ(panel->GetWarpTool(), &warp_);
  EXPECT_EQ(ui_.GetRememberedToolId(), 4900);
  EXPECT_FLOAT_EQ(ValueOf(panel, wp::kExpandSlider), 0.0f) << "-1 at the left end";
  EXPECT_FLOAT_EQ(ValueOf(panel, wp::kSwirlSlider), 1.0f) << "1 at the right end";
  (void)panel->OnValueChanged(panel->FindControl(wp::kExpandSlider), 0.5f, 1);
  EXPECT_FLOAT_EQ(warp_.expand, 0.0f) << "the middle sends 0";

  // The detail sliders work only while the restore switch is on.
  for (int32_t id : {wp::kMoveSlider, wp::kExpandSlider, wp::kSwirlSlider}) EXPECT_EQ(panel->FindControl(id)->IsActive(), 0) << id;
  (void)panel->OnValueChanged(panel->FindControl(wp::kRestoreToggle), 1.0f, 1);
  EXPECT_EQ(warp_.restore, 1);
  for (int32_t id : {wp::kMoveSlider, wp::kExpandSlider, wp::kSwirlSlider}) EXPECT_EQ(panel->FindControl(id)->IsActive(), 1) << id;
}

TEST_F(WarpPanelTest, CancelGivesTheLayerItsPaintBackAndTheToolOfBeforeReturns) {
  const std::vector<uint32_t> before = Cells();
  CTN5WarpToolPanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  // Cancel can only give back what was copied, so the copy has to exist before the cells are
  // changed below.
  ASSERT_EQ(warp_.HasCopyOf(Layer()), 1);
  // The warp's strokes changed the layer's paint.
  {
    CPaintCellNav nav(Layer()->GetCells());
    // Columns 30 to 39 cross the border at 32, so two cells of the one colour and eight of the
    // other are painted over.
    nav.BeginRow(10, 30);
    for (int32_t x = 30; x < 40; ++x) {
      if (CPaintCell* cell = nav.NextWritable(true)) cell->colour = 0xFF20D020u;
    }
  }
  // Without a real change here, the comparison after Cancel would hold even if nothing were
  // restored.
  ASSERT_NE(Cells(), before);
  ASSERT_EQ(panel->EndWithResult(kPaneResultCancel), kResultSuccess);
  ui_.FlushClosedPanes();
  EXPECT_EQ(Cells(), before) << "Cancel leaves the cells as they were";
  EXPECT_EQ(current_id_, 4900) << "the tool of before is current again";
  EXPECT_EQ(ui_.GetRememberedToolId(), -1);
}

TEST_F(WarpPanelTest, AHiddenALockedAndATextLayerAreRefused) {
  struct Case {
    const char* what;
    int32_t visible;
    int32_t locked;
    LayerType type;
  };
  // Each case breaks one condition and leaves the others good, so a refusal can come from that one
  // alone.
  for (const Case& c : {Case{"hidden", 0, 0, kLayerTypePaint}, Case{"locked", 1, 1, kLayerTypePaint},
                        Case{"text", 1, 0, kLayerTypeText}}) {
    SCOPED_TRACE(c.what);
    Layer()->visible = c.visible;
    Layer()->lockAll = c.locked;
    Layer()->layerType = c.type;
    CTN5WarpToolPanel* panel = Open();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->IsShown());
    EXPECT_EQ(current_id_, 4900) << "the tool stays";
    EXPECT_EQ(panel->GetWarpTool(), nullptr);
    // The one layer serves all the cases, so it is put back each time; a lock left on would have
    // the text case refused for the wrong reason.
    Layer()->visible = 1;
    Layer()->lockAll = 0;
    Layer()->layerType = kLayerTypePaint;
    ui_.ClosePane(panel);
    ui_.FlushClosedPanes();
  }
}

}  // namespace
}  // namespace warp_panel_test
