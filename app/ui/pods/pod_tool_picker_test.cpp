/*
 * Exercises the tool picker pane inside a real UI manager, pod manager and renderer, with a fake
 * backbone standing where the application's would be. The fixture sets up the globals and the
 * pods, and each test then opens the picker and feeds it presses, keys, pointer moves or messages.
 * Results are read from three places: the size the backbone was sent, the state of panes and
 * widgets, and pixels the widgets draw into an image. With no tool set, the backbone's own size
 * field answers for it; tests that need a painted stroke put in a factory tool.
 */
#include "app/ui/pods/pod_tool_picker.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/canvas/canvas_view_test_support.h"
#include "app/canvas/proxy_canvas.h"
#include "app/canvas/renderer.h"
#include "app/core/tool_factory.h"
#include "app/tools/base/tool_base.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/controls/text_edit.h"
#include "app/ui/panes/pane_factory.h"
#include "app/ui/panes/pane_test_support.h"
#include "app/ui/panes/string_prompt.h"
#include "app/ui/pods/pod_manager.h"
#include "app/ui/pods/pod_picker_docking.h"
#include "app/ui/ui_test_support.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_resources.h"
#include "framework/imaging/image_scaling.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/fill_effects.h"
#include "framework/ui/palette_window.h"
#include "framework/ui/rounded_rect_widget.h"

namespace {

// The platform window and the root widget both get this size, so docked positions can be checked
// as numbers: a part flush with the bottom ends at 600, one with a margin of 10 at 590.
constexpr int32_t kWindowWidth = 800;
constexpr int32_t kWindowHeight = 600;
constexpr uint32_t kToolSizeMessage = 0xFF00002Au;
constexpr uint32_t kToolPropertyMessage = 0xFF001076u;

// The backbone as the picker sees it: the canvas host's tool, its size and
// whether it has one, and the notices it passes on to the UI manager.
class FakeBackbone : public vCCmdTarget {
 public:
  // The two halves of a pointer come in low and high, and set tells a query (0) from a change. A
  // query that no case knows returns success with its record untouched; only changes go on to the
  // UI manager.
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override {
    void* record = PointerFromParam<void>(low, high);
    switch (message) {
      case kToolSizeMessage:
        if (record != nullptr && set == 0) *static_cast<float*>(record) = CurrentSize();
        return kResultSuccess;
      case kToolPropertyMessage:
        if (record != nullptr && set != 0) {
          const float value = static_cast<PodToolProperty*>(record)->value;
          sent_sizes.push_back(value);
          // The size field keeps the value as it was sent, also when a tool takes it, so tests can
          // compare it with what the picker worked out.
          if (tool != nullptr) tool->SetSize(value);
          size = value;
        }
        return kResultSuccess;
      case 0xFF00003Bu:
        if (record != nullptr) *static_cast<int32_t*>(record) = tool_id;
        return kResultSuccess;
      case 0xFF00110Cu:
        if (record != nullptr) *static_cast<vCCmdTarget**>(record) = tool;
        return kResultSuccess;
      case 0xFF00110Fu:
        if (record != nullptr) *static_cast<int32_t*>(record) = has_size;
        return kResultSuccess;
      default:
        if (set != 0 && GetAppUIManager() != nullptr) return GetAppUIManager()->HandleMessage(message, sender, low, high, set);
        return kResultSuccess;
    }
  }
  // A tool's own size wins over the field, so assigning backbone_.size in a test has an effect on
  // the picker only while no tool is set.
  float CurrentSize() const { return tool != nullptr ? tool->GetSize() : size; }

  CToolBase* tool = nullptr;  // not owned
  float size = 0.5f;
  // The picker lights cell 0 for this id, which the test of the lit cell relies on.
  int32_t tool_id = 4900;
  int32_t has_size = 1;
  // Every size sent, in order. It tells a drag that sent nothing from one that sent the size
  // already in force.
  std::vector<float> sent_sizes;
};

// Owns everything the picker reaches through globals, and puts those globals back or clears them
// in TearDown.
class ToolPickerTest : public control_test::ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    ui_test::LoadStrings(strings_, {{0xB2D05E80u, u"Tool size (%)"},
                                    {0xB2D05F91u, u"Close"},
                                    {0xB2D05F92u, u"Dock in Its Corner"},
                                    {0xB2D05F93u, u"Float"}});
    // The table found here is put back in TearDown, so the strings of this fixture do not reach
    // other tests.
    previous_strings_ = GetGlobalStringTable();
    SetGlobalStringTable(&strings_);
    // The backbone, the view host, the renderer and the prompt's class are all in place before the
    // managers are created, and stay until the panes have gone.
    SetGlobalBackbone(&backbone_);
    SetCanvasViewHost(&view_host_);
    ASSERT_EQ(renderer_.SetUpLights(), kResultSuccess);
    SetProgramRenderer(&renderer_);
    prompt_class_.emplace(kStringPromptPaneId, [] { return static_cast<CTN5Pane*>(new CStringPrompt()); });
    ASSERT_EQ(ui_.CreateManagers(), kResultSuccess);
    // Without pane animation a test can check that a pane is shown or gone right after the action.
    ui_.SetPaneAnimation(0);
    // A window the docked picker fits in.
    plat::SetClientRect(main_->GetWindowHandle(), {0, 0, kWindowWidth, kWindowHeight});
    root_->SetSize(kWindowWidth, kWindowHeight, 0);
    container_ = AddLayout(u"PodContainer", {0, 0});
    ASSERT_NE(container_, nullptr);
    container_->Layout(0);
    pods_ = CTN3PodManager::Find();
    ASSERT_NE(pods_, nullptr);
    // The pods are built into this container, so it is handed over before Build.
    pods_->SetContainer(container_);
    ASSERT_EQ(pods_->Build(), kResultSuccess);
  }
  void TearDown() override {
    // Runs from the last pane to the first, so a pane that leaves the list shifts none of those
    // still to be visited. The flush then finishes the closing while the globals are still set.
    for (int32_t i = ui_.GetPaneList().count - 1; i >= 0; --i) ui_.ClosePane(ui_.GetPaneList().data[i]);
    ui_.FlushClosedPanes();
    prompt_class_.reset();
    SetProgramRenderer(nullptr);
    SetCanvasViewHost(nullptr);
    SetGlobalBackbone(nullptr);
    SetGlobalStringTable(previous_strings_);
    ResourceControlTest::TearDown();
    // The tool goes last, once the panes that might still use it and the pointers to the backbone
    // and view host are gone.
    if (tool_ != nullptr) tool_->destroy(1);
  }
  // A real tool of the factory as the current tool.
  void UseTool(int32_t tool_id) {
    if (tool_ != nullptr) tool_->destroy(1);
    // The factory takes an index counted from kFirstToolId, not the tool id itself.
    tool_ = NewToolOfFactoryIndex(tool_id - kFirstToolId);
    ASSERT_NE(tool_, nullptr);
    tool_->ResetDefaults();
    tool_->Touch();
    // Set after ResetDefaults, so the defaults cannot replace it. The small size leaves room for
    // the preview test to widen the stroke.
    tool_->SetSize(0.1f);
    // The backbone and the view host must name the same tool and id, as the picker and its canvas
    // may ask either.
    backbone_.tool = tool_;
    backbone_.tool_id = tool_id;
    view_host_.tool = tool_;
    view_host_.toolId = tool_id;
  }
  // A first run opens it with the pods; else the tool pod's command does.
  CTN3PodToolPicker* OpenPicker() {
    CTN5Pane* open = ui_.GetPane(kToolPickerPaneId);
    // The command is a toggle, so it is sent only when the pane is missing or hidden; a picker
    // already open is used as it is.
    if (open == nullptr || !open->IsShown()) {
      EXPECT_EQ(pods_->TogglePicker(kToolPickerPaneId), kResultSuccess);
    }
    auto* picker = dynamic_cast<CTN3PodToolPicker*>(ui_.GetPane(kToolPickerPaneId));
    // A function with a return value cannot use ASSERT, so a failure is noted here and each caller
    // checks the pointer for null before using it.
    EXPECT_TRUE(picker != nullptr && picker->IsShown());
    return picker;
  }
  Point CentreOf(CWidget* widget) {
    // Starts from the widget's own rectangle at 0, 0 and maps it to root coordinates, the ones
    // PressAt and MovePointer are given here.
    Rect r{0, 0, widget->GetWidth(), widget->GetHeight()};
    widget->LocalRectToRoot(&r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  CStringPrompt* Prompt() { return dynamic_cast<CStringPrompt*>(ui_.GetPane(kStringPromptPaneId)); }
  // The preview as the window draws it: how many of its pixels are not the
  // paper of its top-left corner, where no sample stroke reaches.
  int32_t PaintedPixels(CTN3PodToolPicker* picker) {
    CWidget* preview = picker->GetPreview();
    CImage shown(preview->GetWidth(), preview->GetHeight());
    // The image is cleared first, so what is counted comes from this one drawing.
    CImNav(&shown).Fill(0);
    EXPECT_EQ(preview->DrawViaHandler({0, 0, shown.GetWidth(), shown.GetHeight()}, &shown, 255), kResultSuccess);
    CImNav pixels(&shown);
    const CPixel paper = pixels.GetRow(0)[0];
    int32_t painted = 0;
    for (int32_t y = 0; y < pixels.GetHeight(); ++y) {
      const CPixel* row = pixels.GetRow(y);
      // The paper under the lights shades by a few levels across the
      // preview; the stroke stands well apart from it.
      for (int32_t x = 0; x < pixels.GetWidth(); ++x) {
        // A pixel is paper while each of its three colour channels lies within 8 of the corner's.
        // With 0xF0 in the corner, 0xE8 is still paper and 0xE7 counts as painted. Alpha is not
        // compared.
        bool near = true;
        for (const int shift : {0, 8, 16}) {
          const int d = static_cast<int>((row[x] >> shift) & 0xFFu) - static_cast<int>((paper >> shift) & 0xFFu);
          near = near && d <= 8 && d >= -8;
        }
        painted += near ? 0 : 1;
      }
    }
    return painted;
  }

  vCStringTable strings_;
  vCStringTable* previous_strings_ = nullptr;
  FakeBackbone backbone_;
  view_test::FakeHost view_host_;
  CTN3Renderer renderer_;
  // Owned; freed with destroy(1) when another tool replaces it and at the end of TearDown.
  CToolBase* tool_ = nullptr;
  CWidget* container_ = nullptr;
  CTN3PodManager* pods_ = nullptr;
  // Optional, so that TearDown can end the registration at a chosen moment, after the panes are
  // closed, and not only when the fixture is destroyed.
  std::optional<ui_test::ScopedPaneClass> prompt_class_;
};

TEST_F(ToolPickerTest, APreviewPressIsAClickWithinThreePixelsAndASizeDragPastThem) {
  backbone_.size = 0.5f;
  CTN3PodToolPicker* picker = OpenPicker();
  ASSERT_NE(picker, nullptr);
  const Point at = CentreOf(picker->GetPreview());
  struct Case {
    int32_t dx;
    bool prompt;
    float size;
  };
  // Past the anchor 3 pixels off the press, every two pixels are 1 %.
  for (const Case c : {Case{3, true, 0.5f}, Case{-3, true, 0.5f}, Case{4, false, 0.5f}, Case{10, false, 0.53f},
                       Case{-10, false, 0.47f}}) {
    // Each case starts from 0.5 again, because the drag before it may have moved the size.
    backbone_.size = 0.5f;
    PressAt(at, 3, {at.x + c.dx, at.y});
    EXPECT_NEAR(backbone_.size, c.size, 1e-5f) << c.dx;
    CStringPrompt* prompt = Prompt();
    EXPECT_EQ(prompt != nullptr && prompt->IsShown(), c.prompt) << c.dx;
    if (prompt != nullptr) {
      vCString text;
      prompt->GetField()->GetText(text);
      EXPECT_TRUE(text == vCString(u"50")) << "the size in percent to start with";
      // The prompt is cancelled and flushed, otherwise the next case would find it still in the
      // pane list and take a drag for a click.
      prompt->Dismiss(0, 1, kPaneResultCancel);
      ui_.FlushClosedPanes();
    }
  }
  // The size drag stays within the first unit; the phases of touch and pen
  // input follow the same rules.
  backbone_.size = 0.99f;
  // 40 pixels less the anchor's 3 make 18 steps, so the sum would be 1.17; the drag holds it at
  // 1.0. Larger sizes can only be typed.
  PressAt(at, 3, {at.x + 40, at.y});
  EXPECT_FLOAT_EQ(backbone_.size, 1.0f);
  backbone_.size = 0.5f;
  // Phases carry only an x, so the distance counts from the 40 given at the begin: 50 is 10 pixels
  // on, the same 0.53 as the mouse drag.
  EXPECT_EQ(picker->DragSizePhase(40, 0), kResultSuccess);
  picker->DragSizePhase(50, 1);
  EXPECT_NEAR(backbone_.size, 0.53f, 1e-5f);
  picker->DragSizePhase(50, 2);
  // The end phase asks for a typed size only after a press that did not become a drag.
  EXPECT_EQ(Prompt(), nullptr);
  // A tool without a size shows none and takes no drag.
  backbone_.has_size = 0;
  // Drops the sizes sent by the drags above, so anything in the list afterwards comes from the
  // press below.
  backbone_.sent_sizes.clear();
  picker->HandleMessage(0xFF00105Au, nullptr, 0, 0, 1);
  EXPECT_FALSE(picker->GetSizeLabel()->IsVisible());
  PressAt(at, 3, {at.x + 20, at.y});
  EXPECT_TRUE(backbone_.sent_sizes.empty());
}

TEST_F(ToolPickerTest, TheSizeIsTypedIntoThePromptInPercent) {
  CTN3PodToolPicker* picker = OpenPicker();
  ASSERT_NE(picker, nullptr);
  const Point at = CentreOf(picker->GetPreview());
  struct Case {
    std::u16string typed;
    int32_t key;
    float size;  // the tools take 0.01 at least
  };
  // The cases run in order and build on each other. 750 is held at 500 percent, which is 5.0, and
  // -20 ends at 0.01. After 35 is accepted, the unreadable 3x5 and the 80 left with Escape (27)
  // must both leave 0.35 in force.
  for (const Case& c : {Case{u"750", 13, 5.0f}, Case{u"-20", 13, 0.01f}, Case{u"35", 13, 0.35f},
                        Case{u"3x5", 13, 0.35f}, Case{u"80", 27, 0.35f}}) {
    // Pressed and released in one place, so it counts as a click.
    PressAt(at, 2);
    CStringPrompt* prompt = Prompt();
    ASSERT_NE(prompt, nullptr) << "a click on the preview asks for the size";
    ASSERT_TRUE(prompt->IsShown());
    vCString label;
    dynamic_cast<CTxWidget*>(prompt->GetRootWidget()->FindById(kStringPromptLabelId))->GetText(label);
    EXPECT_TRUE(label == vCString(u"Tool size (%)"));
    Type(c.typed);
    Key(c.key);
    EXPECT_NEAR(backbone_.size, c.size, 1e-5f) << vCString(c.typed.c_str()).ToNarrow();
    // Enter and Escape both take the prompt out of the pane list, even when the text was refused.
    EXPECT_EQ(ui_.GetPane(kStringPromptPaneId), nullptr) << "the prompt has gone";
    ui_.FlushClosedPanes();
  }
  vCString label;
  // The label must show the last accepted size, 0.35 as 35%, not the text refused or cancelled
  // after it.
  dynamic_cast<CTxWidget*>(picker->GetSizeLabel())->GetText(label);
  EXPECT_TRUE(label == vCString(u"35%"));
}

TEST_F(ToolPickerTest, ThePreviewPaintsTheCurrentToolsStrokeAtItsSize) {
  // The shipped resources give metallic paint its surroundings to reflect.
  ASSERT_NE(renderer_.GetEnvironmentMap(), nullptr);
  EXPECT_EQ(renderer_.GetEnvironmentMap()->GetWidth(), 64);
  backbone_.tool_id = 4920;  // no tool: nothing painted
  CTN3PodToolPicker* picker = OpenPicker();
  ASSERT_NE(picker, nullptr);
  ASSERT_NE(picker->GetPreviewCanvas(), nullptr);
  // Bare paper must count as zero, which shows that the tolerance in PaintedPixels covers the
  // shading of the lights.
  EXPECT_EQ(PaintedPixels(picker), 0);

  UseTool(4901);  // the pencil
  const int64_t pencil = 4901;
  // The message carries the tool id as a 64-bit parameter split into halves, and the picker lights
  // the cell and paints the new stroke while handling it.
  picker->HandleMessage(0xFF000039u, nullptr, ParamLow(pencil), ParamHigh(pencil), 1);
  EXPECT_EQ(picker->LitCell(), 5);
  const int32_t thin = PaintedPixels(picker);
  EXPECT_GT(thin, 20) << "the pencil's sample stroke";
  // A wider size paints a wider stroke, at once.
  picker->TypedSize(vCString(u"60"));
  const int32_t wide = PaintedPixels(picker);
  EXPECT_GT(wide, thin * 2) << thin << " then " << wide;
  EXPECT_EQ(tool_->GetStrokeCount(), 0) << "sample strokes count as none";
}

TEST_F(ToolPickerTest, TheTitleMenuFloatsTheDockedPickerAndDocksTheFloatingOne) {
  CTN3PodToolPicker* picker = OpenPicker();
  ASSERT_NE(picker, nullptr);
  CWidget* tool_pod = pods_->FindPod(pod_id::kTool)->GetWidget();
  ASSERT_FALSE(tool_pod->IsVisible());
  CWidget* title = picker->GetRootWidget()->FindById(tool_picker_id::kTitle);
  ASSERT_NE(title, nullptr);
  // A press on the title wherever it stands: the pointer on the screen over
  // it, the press handed to its window's backdrop.
  auto press_title = [&](bool right) {
    // Looked up at each press, because the title changes its root when the picker moves between
    // the container and its own window.
    auto* backdrop = dynamic_cast<CBackdrop*>(title->GetRootBackdrop());
    Rect in_root{0, 0, title->GetWidth(), title->GetHeight()};
    title->LocalRectToRoot(&in_root);
    Rect on_screen{0, 0, title->GetWidth(), title->GetHeight()};
    title->LocalRectToScreen(&on_screen);
    // The cursor needs screen coordinates while the dispatch below takes those of the root; the
    // two differ once the picker floats.
    app_.cursor = {(on_screen.left + on_screen.right) / 2, (on_screen.top + on_screen.bottom) / 2};
    app_.button_down = true;
    app_.release_after = 2;
    CWidget* out = nullptr;
    const Point at{(in_root.left + in_root.right) / 2, (in_root.top + in_root.bottom) / 2};
    right ? backdrop->DispatchRightDown(&out, at) : backdrop->DispatchLeftDown(&out, at);
    app_.button_down = false;
  };
  auto choose = [&](int32_t item) {
    plat::HeadlessMenus::Reset();
    // The choice is queued before the press that opens the menu. It is an index counted from 0: in
    // the docked menu 0 is Float and 1 is Close.
    plat::HeadlessMenus::QueueChoice({item});
    press_title(true);
    DeliverMenuChoices();
    std::vector<plat::TrackedMenuRecord> menus = TrackedMenus();
    // With no menu tracked the result is an empty list, so the comparison fails with a readable
    // message instead of reading the back of an empty vector.
    return menus.empty() ? std::vector<std::u16string>{} : ItemTexts(menus.back());
  };
  EXPECT_EQ(choose(0), (std::vector<std::u16string>{u"Float", u"Close"}));
  ASSERT_NE(picker->GetWindow(), nullptr) << "floating in a window of its own";
  // The window takes its size, as the desktop has it.
  const plat::WindowRect placed = plat::ClientRect(picker->GetWindow()->GetWindowHandle());
  picker->GetWindow()->Resize(placed.right - placed.left, placed.bottom - placed.top);
  EXPECT_TRUE(picker->IsShown());
  EXPECT_EQ(picker->GetRootWidget()->GetParent(), picker->GetWindow()->GetBackdrop());
  EXPECT_TRUE(tool_pod->IsVisible()) << "the tool pod takes its corner again";
  // The pod keeps a margin of 10 from the left and bottom edges, so its bottom lies at 590.
  EXPECT_EQ(tool_pod->GetFrame().left, 10);
  EXPECT_EQ(tool_pod->GetFrame().bottom, kWindowHeight - 10);

  // Its title moves the window now instead of closing it.
  press_title(false);
  EXPECT_TRUE(picker->IsShown());

  // The floating picker's menu has this single item.
  EXPECT_EQ(choose(0), (std::vector<std::u16string>{u"Dock in Its Corner"}));
  EXPECT_EQ(picker->GetWindow(), nullptr);
  EXPECT_EQ(picker->GetRootWidget()->GetParent(), container_);
  EXPECT_TRUE(picker->IsShown());
  // Docked, the picker sits flush in the corner without the pod's margin: left 0, bottom 600.
  EXPECT_EQ(picker->GetRootWidget()->GetFrame().left, 0);
  EXPECT_EQ(picker->GetRootWidget()->GetFrame().bottom, kWindowHeight);
  EXPECT_FALSE(tool_pod->IsVisible());

  EXPECT_EQ(choose(1), (std::vector<std::u16string>{u"Float", u"Close"}));
  EXPECT_EQ(ui_.GetPane(kToolPickerPaneId), nullptr) << "Close closes it";
  EXPECT_TRUE(tool_pod->IsVisible());
}

TEST_F(ToolPickerTest, TheCellsTakeTheUIColourUnlessItIsNearlyGreyAndTheBackgroundTheShade) {
  CTN3PodToolPicker* picker = OpenPicker();
  ASSERT_NE(picker, nullptr);
  auto cell_colours = [&] {
    std::vector<uint32_t> out;
    for (int32_t i = 0; i < picker->controls.count; ++i) {
      CTN3Control* control = picker->controls.data[i];
      // The cells' controls share one control id, which sets them apart from the pane's other
      // controls; their widgets have ids of their own.
      if (control->GetControlId() != tool_picker_id::kCellControl) continue;
      // The glow of a lit cell.
      auto* glow = dynamic_cast<CWidgetEffectGradient*>(control->GetWidget()->GetEffect2(1));
      // A cell without a glow gives 0, which matches neither expected colour and so fails the
      // check.
      out.push_back(glow != nullptr ? glow->GetGradient().GetPoint(0).colour : 0u);
    }
    return out;
  };
  // The first colour has channels 0x20, 0xA0 and 0x40, far apart, and is used as it is. In the
  // second they differ by only 8, so the cells take the standard highlight.
  for (const uint32_t colour : {0xFF20A040u, 0xFF808888u}) {
    picker->SyncToUIState(&colour, 0);
    const uint32_t expected = colour == 0xFF808888u ? CTN3PodToolPicker::kGreyUIColourHighlight : colour;
    for (const uint32_t shown : cell_colours()) EXPECT_EQ(shown, expected);
  }
  // What the picker shows at a point of its background, away from its parts.
  auto background = [&] {
    CWidget* root = picker->GetRootWidget();
    CImage shown(root->GetWidth(), root->GetHeight());
    // Mid grey lies between the two limits checked below, 0x40 and 0xE0, so a background that
    // paints nothing fails both.
    CImNav(&shown).Fill(0xFF808080u);
    const Rect frame = root->GetFrame();
    // Render works in the parent's coordinates. The negative origin brings the picker's top-left
    // corner to pixel 0, 0, and it is reset before the pixels are read by row and column.
    shown.SetOrigin({-frame.left, -frame.top});
    EXPECT_EQ(root->Render(frame, &shown, 255), kResultSuccess);
    shown.SetOrigin({0, 0});
    return CImNav(&shown).GetRow(root->GetHeight() - 4)[root->GetWidth() / 2] & 0xFFu;
  };
  picker->SetShade(1, 0);
  EXPECT_LT(background(), 0x40u) << "dark";
  picker->SetShade(0, 0);
  EXPECT_GT(background(), 0xE0u) << "light";
}

}  // namespace

namespace {

// What the picker shows, as its window draws it.
CImage* RenderedPicker(CTN3PodToolPicker* picker) {
  // Drawn as in the background check above, but the whole image is returned and belongs to the
  // caller.
  CWidget* root = picker->GetRootWidget();
  auto* shown = new CImage(root->GetWidth(), root->GetHeight());
  CImNav(shown).Fill(0xFF808080u);
  const Rect frame = root->GetFrame();
  shown->SetOrigin({-frame.left, -frame.top});
  EXPECT_EQ(root->Render(frame, shown, 255), kResultSuccess);
  shown->SetOrigin({0, 0});
  return shown;
}

TEST_F(ToolPickerTest, TheCurrentToolsCellIsLitBehindItsPictureWhichKeepsItsColours) {
  CTN3PodToolPicker* picker = OpenPicker();
  ASSERT_NE(picker, nullptr);
  ASSERT_EQ(picker->LitCell(), 0) << "the oil brush of a first start";
  std::unique_ptr<CImage> lit(RenderedPicker(picker));
  const int64_t pencil = 4901;
  // The id is changed before the message, so the picker gets the same answer from the message and
  // from asking the backbone.
  backbone_.tool_id = 4901;
  picker->HandleMessage(0xFF000039u, nullptr, ParamLow(pencil), ParamHigh(pencil), 1);
  ASSERT_EQ(picker->LitCell(), 5);
  // The oil brush's cell unlit once it has faded back.
  for (int i = 0; i < 30; ++i) Tick(10);
  std::unique_ptr<CImage> unlit(RenderedPicker(picker));

  CWidget* cell = picker->GetRootWidget()->FindById(tool_picker_id::kFirstCell);
  ASSERT_NE(cell, nullptr);
  Rect at{0, 0, cell->GetWidth(), cell->GetHeight()};
  cell->LocalRectToRoot(&at);
  const Rect root = picker->GetRootWidget()->GetFrame();
  // The rendered images start at the picker's corner, so the cell's rectangle is moved from root
  // coordinates to the picker's.
  at = {at.left - root.left, at.top - root.top, at.right - root.left, at.bottom - root.top};
  CImage* icon = LoadImageResource(ToolPickerIconOf(ToolPickerCellCommand(0)), nullptr, nullptr);
  ASSERT_NE(icon, nullptr);
  CImage plain(icon->GetWidth(), icon->GetHeight());
  ASSERT_EQ(CopyImageInto(&plain, icon, 0), kResultSuccess);
  CImNav picture(&plain);
  CImNav a(lit.get());
  CImNav b(unlit.get());
  // The cell shows its picture centred. A picture of 30 pixels in a cell of 40 would start 5
  // pixels in; an offset wrong by one would compare the wrong pixels below.
  const int32_t left = at.left + (at.Width() - picture.GetWidth()) / 2;
  const int32_t top = at.top + (at.Height() - picture.GetHeight()) / 2;
  int32_t covered = 0, marked = 0;
  for (int32_t y = at.top; y < at.bottom; ++y) {
    for (int32_t x = at.left; x < at.right; ++x) {
      const int32_t px = x - left, py = y - top;
      const bool in_picture = px >= 0 && py >= 0 && px < picture.GetWidth() && py < picture.GetHeight();
      // Only fully opaque pixels must be the same lit and unlit. Where the picture is partly clear
      // the glow may show through, and a difference there counts as the mark.
      if (in_picture && (picture.GetRow(py)[px] >> 24) == 0xFFu) {
        ++covered;
        EXPECT_EQ(a.GetRow(y)[x], b.GetRow(y)[x]) << "the mark shows through the picture at " << px << "," << py;
      } else if (a.GetRow(y)[x] != b.GetRow(y)[x]) {
        ++marked;
      }
    }
  }
  // The two minimums make sure that enough pixels of both kinds were compared, so the test cannot
  // pass on an empty picture or a missing glow.
  EXPECT_GT(covered, 150) << "the picture lies over the mark";
  EXPECT_GT(marked, 400) << "the mark shows round the picture";
  // The mark is the highlight colour, laid plainly: the middle of a clear
  // part of the cell takes its green.
  const CPixel clear = a.GetRow(at.top + 8)[at.left + 20];
  // The limits fit kGreyUIColourHighlight, whose green is 0xFF and blue 0x4C.
  EXPECT_GT((clear >> 8) & 0xFFu, 0xA0u);
  EXPECT_LT(clear & 0xFFu, 0x60u);
}

}  // namespace

namespace {

TEST_F(ToolPickerTest, EachCellNamesItsToolOnceThePointerRests) {
  CTN3PodToolPicker* picker = OpenPicker();
  ASSERT_NE(picker, nullptr);
  for (const int32_t cell : {0, 1, 12, 19}) {
    // Tips recorded for the previous cell, and the memory of which controls have shown one, are
    // dropped so each cell starts afresh.
    ui_.command_tips.clear();
    CTN2Control::ForgetToolTipControls();
    // The cells' widget ids run on from kFirstCell, so cell 12 is 109273.
    MovePointer(CentreOf(picker->GetRootWidget()->FindById(tool_picker_id::kFirstCell + cell)));
    for (int i = 0; i < 8; ++i) Tick(100);
    // Compares the whole list: the tip must come exactly once, and for this cell's command.
    EXPECT_EQ(ui_.command_tips, std::vector<CommandId>{ToolPickerCellCommand(cell)}) << cell;
  }
}

}  // namespace
