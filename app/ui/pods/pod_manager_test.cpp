/*
 * Drives a pod manager in a test interface and checks the frames, visibility, commands, messages
 * and settings bytes that result. The fixture puts a 400 by 300 container in place of the main
 * window's, and a fake backbone answers the queries of the pods and pickers, keeps what they send
 * and passes other set messages on to the UI manager. Where a test needs a tool size, layers or
 * panel states of its own, it puts them in place before the build, which reads such state. It then
 * presses, sends messages or moves the clock, and compares places worked out from the container's
 * edges and the pods' sizes.
 */
#include "app/ui/pods/pod_manager.h"

#include <gtest/gtest.h>

#include <functional>

#include <vector>

#include "app/layers/layer_manager.h"
#include "app/layers/layer_transform_services.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/guide_buttons.h"
#include "app/ui/menu_bar.h"
#include "app/ui/panel_state_manager.h"
#include "app/ui/panes/pane.h"
#include "app/ui/pods/pod_colour_picker.h"
#include "app/ui/pods/pod_tool_picker.h"
#include "app/ui/ui_messages.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/mem_file.h"
#include "framework/core/tagged_chunks.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/fill_effects.h"
#include "framework/ui/image_widget.h"

namespace {

// Building a std::string from a null pointer is undefined, so a text without a narrow form comes
// back as an empty string here.
std::string Text(const vCString& text) {
  const char* narrow = text.ToNarrow();
  return narrow != nullptr ? narrow : "";
}

constexpr uint32_t kToolSizeMessage = 0xFF00002Au;
constexpr uint32_t kToolPropertyMessage = 0xFF001076u;
constexpr uint32_t kCanvasInsetMessage = 0xFF0011E8u;
constexpr uint32_t kZoomMessage = 0xFF00106Bu;
constexpr CommandId kOilBrush = 0xB2DFA072u;

// The backbone as the pods see it: one tool with a size, the colours, and
// the notices it passes on to the UI manager as the program's does.
class FakeBackbone : public vCCmdTarget {
 public:
  // The saturation of 0.6 gives the colour a real hue. The colour picker test needs one: it picks
  // in a mode that keeps the hue and compares the result with this colour's.
  FakeBackbone() { SetColourHLS(colour.primary, 0.3f, 0.4f, 0.6f); }
  // The parameter arrives as an address split over low and high. For the cases that look at it,
  // set tells a query (0, the record is filled in) from a change (not 0, the record is read), and
  // a null record is answered with success and nothing copied.
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override {
    void* record = PointerFromParam<void>(low, high);
    switch (message) {
      // Answers queries only. The fake's own size changes through the property message below,
      // which is how a drag on the pod or a typed size arrives.
      case kToolSizeMessage:
        if (record != nullptr && set == 0) *static_cast<float*>(record) = size;
        return kResultSuccess;
      case kToolPropertyMessage:
        if (record != nullptr && set != 0) {
          sent_sizes.push_back(static_cast<PodToolProperty*>(record)->value);
          size = static_cast<PodToolProperty*>(record)->value;
        }
        return kResultSuccess;
      case 0xFF00003Bu:
        if (record != nullptr) *static_cast<int32_t*>(record) = tool_id;
        return kResultSuccess;
      // The fake gives itself as the object asked for, so messages sent on to that object come
      // back to this same switch.
      case 0xFF00110Cu:
        if (record != nullptr) *static_cast<vCCmdTarget**>(record) = this;
        return kResultSuccess;
      case 0xFF00110Fu:  // the tool has a size
        if (record != nullptr) *static_cast<int32_t*>(record) = 1;
        return kResultSuccess;
      case 0xFF001187u:
        if (record != nullptr && set == 0) *static_cast<ColourState*>(record) = colour;
        return kResultSuccess;
      // The record becomes the current colour and is also added to a list, so a test can tell one
      // pick from several, and a press that sent no record from one that sent the same colour
      // again.
      case 0xFF001188u:
        if (record != nullptr && set != 0) {
          colour.primary = *static_cast<ColourRecord*>(record);
          picked.push_back(colour.primary);
        }
        return kResultSuccess;
      case 0xFF00118Cu:
        if (record != nullptr) *static_cast<uint32_t*>(record) = ColourToARGB(colour.primary) | 0xFF000000u;
        return kResultSuccess;
      case kCanvasInsetMessage:
        if (record != nullptr && set != 0) inset = {static_cast<int32_t*>(record)[0], static_cast<int32_t*>(record)[1]};
        return kResultSuccess;
      case kZoomMessage:
        if (record != nullptr && set != 0) zoom = *static_cast<float*>(record);
        return kResultSuccess;
      // The value is kept and then forwarded, where a size or a colour record stops at the fake:
      // an open colour picker can hear the metallic value back through the UI manager.
      case 0xFF00107Fu:  // the metallic value, kept and passed on to the panes
        if (record != nullptr && set != 0) metallic_sent.push_back(*static_cast<float*>(record));
        if (set != 0 && GetAppUIManager() != nullptr) return GetAppUIManager()->HandleMessage(message, sender, low, high, set);
        return kResultSuccess;
      case 0xFF000030u:  // the tracing image
        if (record != nullptr) *static_cast<CImage**>(record) = tracing;
        return kResultSuccess;
      case 0xFF001004u:  // the current layer
        if (record != nullptr && set == 0) *static_cast<int32_t*>(record) = current_layer;
        return kResultSuccess;
      // An index outside the list gives the id 0 instead of a read past the end. With the default
      // empty list each layer has the id 0, so a test that leaves layer_ids alone sees no change
      // of layer.
      case 0xFF001038u:  // a layer's id
        if (auto* param = static_cast<LayerPropertyParam*>(record)) {
          param->second = param->index >= 0 && param->index < static_cast<int32_t>(layer_ids.size())
                              ? layer_ids[static_cast<size_t>(param->index)]
                              : 0;
        }
        return kResultSuccess;
      case 0xFF001056u:  // a layer's thumbnail drawn into the pod's picture
        if (auto* request = static_cast<PreviewDrawRequest*>(record)) thumbnails.push_back(*request);
        return kResultSuccess;
      // A set message without a case goes to the UI manager, so what one pod or panel announces
      // can reach the others. A query without a case succeeds with its record untouched, and the
      // asker is left with the value it put there.
      default:
        if (set != 0 && GetAppUIManager() != nullptr) return GetAppUIManager()->HandleMessage(message, sender, low, high, set);
        return kResultSuccess;
    }
  }

  float size = 0.5f;
  int32_t tool_id = 4900;
  ColourState colour;
  std::vector<float> sent_sizes;
  std::vector<ColourRecord> picked;
  // Starts at a value that none of the expected insets equals, so a check cannot pass before an
  // inset has been sent.
  Point inset{-1, -1};
  float zoom = 1.0f;
  CImage* tracing = nullptr;
  std::vector<float> metallic_sent;
  int32_t current_layer = 0;
  std::vector<int32_t> layer_ids;
  std::vector<PreviewDrawRequest> thumbnails;
};

class PodManagerTest : public control_test::ResourceControlTest {
 protected:
  // The backbone is made global before the manager exists, because the build asks it for the size,
  // the tool and the colour. The container is laid out first too, as the pods stand at distances
  // from its edges. A failed ASSERT returns early with pods_ still null, which the delete in
  // TearDown accepts.
  void SetUp() override {
    ResourceControlTest::SetUp();
    SetGlobalBackbone(&backbone_);
    container_ = AddLayout(u"PodContainer", {0, 0});
    ASSERT_NE(container_, nullptr);
    container_->Layout(0);
    ASSERT_EQ(container_->GetWidth(), 400);
    pods_ = new CTN3PodManager();
    pods_->SetContainer(container_);
  }
  // The manager goes before the panes and the backbone it works with, and the backbone before the
  // base class takes the interface down. The panes are closed from the last to the first, so an
  // entry that leaves the list does not shift those still to be closed.
  void TearDown() override {
    delete pods_;
    for (int32_t i = ui_.GetPaneList().count - 1; i >= 0; --i) ui_.ClosePane(ui_.GetPaneList().data[i]);
    ui_.FlushClosedPanes();
    SetGlobalBackbone(nullptr);
    ResourceControlTest::TearDown();
  }
  // A failed ASSERT leaves this helper but not the test that called it, so a test runs on after a
  // failed build.
  void BuildPods() { ASSERT_EQ(pods_->Build(), kResultSuccess); }
  // Null when the manager has no such pod. Callers use the result straight away, so they must name
  // pods that the standard build makes.
  CWidget* PodWidget(int32_t id) {
    CTN3Pod* pod = pods_->FindPod(id);
    return pod != nullptr ? pod->GetWidget() : nullptr;
  }
  // Presses are given in root coordinates. The widget's own rectangle, starting at 0, 0, is
  // therefore mapped to the root before it is halved; the frame would be relative to the parent
  // and wrong for a cell or a title inside a picker.
  Point CentreOf(CWidget* widget) {
    Rect r{0, 0, widget->GetWidth(), widget->GetHeight()};
    widget->LocalRectToRoot(&r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }

  FakeBackbone backbone_;
  CWidget* container_ = nullptr;
  CTN3PodManager* pods_ = nullptr;
};

// The places follow from a margin of 10 at the edges and a gap of 10 between pods. With a tool pod
// 72 high, the settings pod above it ends at 300 - (10 + 72 + 10) = 208, and the pod beside it
// starts at the tool pod's width plus 20. The right corner mirrors this from the edge at 400.
TEST_F(PodManagerTest, TheStandardSetIsLaidOutInTheTwoBottomCorners) {
  BuildPods();
  EXPECT_EQ(pods_->GetGroup(kPodGroupLeft).count, 6);
  EXPECT_EQ(pods_->GetGroup(kPodGroupRight).count, 7);
  const Rect tool = PodWidget(pod_id::kTool)->GetFrame();
  EXPECT_EQ(tool.left, 10);
  EXPECT_EQ(tool.bottom, 300 - 10);
  const Rect settings = PodWidget(pod_id::kSettings)->GetFrame();
  EXPECT_EQ(settings.left, 10);
  EXPECT_EQ(settings.bottom, 300 - (10 + tool.Height() + 10));
  const Rect presets = PodWidget(pod_id::kPresets)->GetFrame();
  EXPECT_EQ(presets.left, tool.Width() + 20);
  EXPECT_EQ(presets.bottom, 290);
  const Rect colour = PodWidget(pod_id::kColour)->GetFrame();
  EXPECT_EQ(colour.right, 400 - 10);
  EXPECT_EQ(colour.bottom, 290);
  EXPECT_EQ(PodWidget(pod_id::kSamples)->GetFrame().right, 400 - (colour.Width() + 20))
      << "the glass pod is hidden while the tool is not wet, so the samples pod runs first";
  EXPECT_FALSE(PodWidget(pod_id::kGlass)->IsVisible());

  // A count of zero gives the bare plural without a number; one gives the singular and three the
  // plural, both with the number in front.
  EXPECT_EQ(Text(CTN3RefsPod::CountLabel(0, u"Reference", u"References")), "References");
  EXPECT_EQ(Text(CTN3RefsPod::CountLabel(1, u"Reference", u"References")), "1 Reference");
  EXPECT_EQ(Text(CTN3RefsPod::CountLabel(3, u"Reference", u"References")), "3 References");
  EXPECT_EQ(pods_->FindPod(109040), nullptr);
  EXPECT_EQ(CTN3PodManager::PaneToPod(113001), pod_id::kLayer);
  EXPECT_EQ(CTN3PodManager::PaneToPod(109200), pod_id::kTool);
  // The answer -1 stands for no partner: 4 belongs to no pod, and the glass pod has no pane to
  // open.
  EXPECT_EQ(CTN3PodManager::PaneToPod(4), -1);
  EXPECT_EQ(CTN3PodManager::PodToPane(pod_id::kGlass), -1);
}

TEST_F(PodManagerTest, TheFirstRunOpensBothPickersDockedAndPanelPodsStayWhileTheirPanelIsClosed) {
  UseMenus();  // the UI manager's managers, among them the panel states of a first run
  CTN3PanelStateManager* panels = ui_.GetPanelStateManager();
  ASSERT_NE(panels, nullptr);
  // A saved open layer panel that nothing opened keeps its pod.
  CTN3PanelState* layers = panels->FindPanelState(panel_state::kFirstPanelKey + 14, 1);
  ASSERT_NE(layers, nullptr);
  // Set before the build, which applies the saved states. The flag opens no layer panel here, so
  // the layer pod must still be visible below: a pod gives way to a panel that really shows, not
  // to a saved flag.
  layers->shown = 1;
  BuildPods();

  CTN5Pane* tools = ui_.GetPane(kToolPickerPaneId);
  CTN5Pane* colours = ui_.GetPane(kColourPickerPaneId);
  ASSERT_NE(tools, nullptr);
  ASSERT_NE(colours, nullptr);
  EXPECT_TRUE(tools->IsShown());
  EXPECT_TRUE(colours->IsShown());
  const Rect tool_picker = tools->GetRootWidget()->GetFrame();
  EXPECT_EQ(tool_picker.left, 0);
  EXPECT_EQ(tool_picker.bottom, 300);
  const Rect colour_picker = colours->GetRootWidget()->GetFrame();
  EXPECT_EQ(colour_picker.right, 400);
  EXPECT_EQ(colour_picker.bottom, 300);
  EXPECT_FALSE(PodWidget(pod_id::kTool)->IsVisible());
  EXPECT_FALSE(PodWidget(pod_id::kColour)->IsVisible());
  // The corner runs start beside and above the pickers.
  EXPECT_EQ(PodWidget(pod_id::kPresets)->GetFrame().left, tool_picker.Width());
  // A docked picker stands flush in its corner and the pods start exactly where it ends, with no
  // gap of 10 added: a picker of height h puts the settings pod's bottom at 300 - h.
  EXPECT_EQ(PodWidget(pod_id::kSettings)->GetFrame().bottom, 300 - tool_picker.Height());
  EXPECT_EQ(PodWidget(pod_id::kRefs)->GetFrame().bottom, 300 - colour_picker.Height());
  EXPECT_TRUE(PodWidget(pod_id::kLayer)->IsVisible());

  // Closing the tool picker brings its pod back where it stood.
  PressAt(CentreOf(tools->GetRootWidget()->FindById(tool_picker_id::kTitle)), 2);
  EXPECT_FALSE(tools->IsShown());
  EXPECT_TRUE(PodWidget(pod_id::kTool)->IsVisible());
  EXPECT_EQ(PodWidget(pod_id::kTool)->GetFrame().left, 10);
  EXPECT_EQ(PodWidget(pod_id::kSettings)->GetFrame().bottom, 300 - (10 + PodWidget(pod_id::kTool)->GetHeight() + 10));
}

TEST_F(PodManagerTest, WithoutAContainerNothingIsBuilt) {
  pods_->SetContainer(nullptr);
  EXPECT_EQ(pods_->Build(), kResultBadParameter);
  // ShowPods turns to the main window for a container when it has none, so the one in the tree has
  // to go as well. The results differ on purpose of the caller: Build answers a missing container
  // as a bad parameter, ShowPods as a failed creation.
  root_->DeleteChild(container_, 0);
  EXPECT_EQ(pods_->ShowPods(1), kResultCreateFailed) << "the main window has no pod container";
  // The groups are the single bits 1, 2 and 4. Layout takes them combined, but a pod belongs to
  // one group, so 3 names none.
  EXPECT_EQ(pods_->AddPod(pod_id::kTool, 3, 0, 0), kResultCreateFailed);
}

// The auto-trace switch comes as the address of its value: the colour pod's
// trace mark follows the value, not the address.
TEST_F(PodManagerTest, TheTraceMarkFollowsTheAutoTraceSwitch) {
  CImage tracing(8, 8);
  backbone_.tracing = &tracing;
  BuildPods();
  CWidget* mark = PodWidget(pod_id::kColour)->FindById(pod_id::kTraceMark);
  ASSERT_NE(mark, nullptr);
  // The mark is hidden after the build although a tracing image is already set: the image alone
  // does not bring it up, the switch does.
  ASSERT_FALSE(mark->IsVisible());
  for (const int32_t on : {1, 0}) {
    int32_t value = on;
    const int64_t p = ParamFromPointer(&value);
    pods_->HandleMessage(pod_msg::kTracingColours, nullptr, ParamLow(p), ParamHigh(p), 1);
    // A widget that fades out stays visible until the fade is over, so the clock is moved 160 ms,
    // past the 150 ms of a fade, before the mark is looked at.
    Tick(kPodFadeMilliseconds + 10);
    EXPECT_EQ(mark->IsVisible() != 0, on != 0) << "auto trace " << on;
  }
}

TEST_F(PodManagerTest, LivePodsShowTheToolSizeAndColour) {
  // Set before the build, so the label shows that the pod asks for the size when it is made: 0.35
  // reads as 35%.
  backbone_.size = 0.35f;
  BuildPods();
  auto* tool = dynamic_cast<CTN3ToolPod*>(pods_->FindPod(pod_id::kTool));
  ASSERT_NE(tool, nullptr);
  vCString text;
  dynamic_cast<CTxWidget*>(tool->GetSizeLabel())->GetText(text);
  EXPECT_EQ(Text(text), "35%");
  EXPECT_EQ(tool->GetShownIcon(), 150500) << "the oil brush's icon";
  EXPECT_EQ(tool->SetToolIcon(0xB2DFA08Au), kResultBadParameter) << "the warp brush has no icon";
  EXPECT_EQ(tool->GetShownIcon(), 150500) << "and leaves the icon shown";

  auto* colour = dynamic_cast<CTN3ColourPod*>(pods_->FindPod(pod_id::kColour));
  uint32_t swatch = 0;
  dynamic_cast<CCoWidget*>(colour->GetSwatch())->GetColour(&swatch);
  EXPECT_EQ(swatch, ColourToARGB(backbone_.colour.primary) | 0xFF000000u);
  // The new colour travels in the message while the backbone keeps the old one. The swatch must
  // therefore take the colour it is handed; a pod that asked the backbone again would stay as it
  // was.
  ColourState changed;
  SetColourRGB(changed.primary, 1.0f, 0.0f, 0.0f);
  const int64_t p = ParamFromPointer(&changed);
  pods_->HandleMessage(0xFF001186u, nullptr, ParamLow(p), ParamHigh(p), 1);
  dynamic_cast<CCoWidget*>(colour->GetSwatch())->GetColour(&swatch);
  EXPECT_EQ(swatch, 0xFFFF0000u);
  // The swatch's own picture, which the screen shows, is red too.
  auto* picture = dynamic_cast<CImWidget*>(colour->GetSwatch());
  ASSERT_NE(picture, nullptr);
  ASSERT_NE(picture->GetImage(), nullptr);
  CImage shown(static_cast<const CImageBase*>(picture->GetImage()));
  CImNav nav(&shown);
  EXPECT_EQ(nav.GetRow(shown.GetHeight() / 2)[shown.GetWidth() / 2], 0xFFFF0000u);
}

// A change made away from the pods (a new layer by its key, a colour sampled
// on the canvas, a size typed in) is on the screen as soon as the pods hear
// of it: their animated updates redraw, where an invalidation alone waited
// in the window's dirty region for some other redraw.
TEST_F(PodManagerTest, ChangesTheyHearOfAreDrawnAtOnce) {
  BuildPods();
  ColourState red;
  SetColourRGB(red.primary, 1.0f, 0.0f, 0.0f);
  float size = 0.6f;
  struct Case {
    const char* what;
    uint32_t message;
    int64_t param;
  };
  // The first two cases carry a plain number, the last two an address. The cases hold no copy of
  // the colour or the size, so both records must live until the messages have been sent.
  const Case cases[] = {
      {"the layer list changed", 0xFF001001u, 1},
      {"a layer's pixels changed", 0xFF001087u, 0},
      {"the colour changed", 0xFF001186u, ParamFromPointer(&red)},
      {"the size changed", kToolSizeMessage, ParamFromPointer(&size)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Refreshed before each case, so that a dirty region found afterwards comes from this message
    // and not from the build or the case before.
    root_->Refresh();
    ASSERT_EQ(root_->GetDirtyRegion().GetCount(), 0);
    pods_->HandleMessage(c.message, nullptr, ParamLow(c.param), ParamHigh(c.param), 1);
    EXPECT_EQ(root_->GetDirtyRegion().GetCount(), 0) << "left waiting for another redraw";
  }
}

// The layers draw into the picture only what changed in a layer since its
// thumbnail was last drawn. The pod asks for all of it when the layer it
// shows is another one than before (a redone deletion, another layer
// picked), and draws no change to a layer it does not show: an undo on the
// layer above would otherwise paint that layer's pixels over the current one.
TEST_F(PodManagerTest, TheLayerPodDrawsTheWholeThumbnailOfEachNewCurrentLayerAndNoOther) {
  // Index 1 is current at first, and its id is 11. The indices and the ids are set apart so that
  // the test can change one without the other.
  backbone_.layer_ids = {10, 11};
  backbone_.current_layer = 1;
  BuildPods();
  // Sends one message and returns the force flag of each thumbnail request it caused. The list is
  // emptied first, so requests from the build or from an earlier message do not count.
  auto drawn = [&](uint32_t message, int32_t low) {
    backbone_.thumbnails.clear();
    pods_->HandleMessage(message, nullptr, low, 0, 1);
    std::vector<int32_t> forced;
    for (const PreviewDrawRequest& request : backbone_.thumbnails) {
      EXPECT_EQ(request.layerIndex, -1) << "the current layer's";
      forced.push_back(request.force);
    }
    return forced;
  };
  const std::vector<int32_t> once{0};
  // A whole thumbnail comes as two requests, an ordinary one followed by a forced one. A layer
  // already shown gets the ordinary request alone.
  const std::vector<int32_t> whole{0, 1};
  const std::vector<int32_t> none;
  // For this message a low half of -1 means the current layer, and another number is the index of
  // the layer whose pixels changed. With index 1 current, -1 and 1 draw while 0 draws nothing.
  EXPECT_EQ(drawn(0xFF001087u, -1), whole) << "the first layer shown";
  EXPECT_EQ(drawn(0xFF001087u, -1), once) << "the layer the pod already shows";
  EXPECT_EQ(drawn(0xFF001087u, 1), once) << "the current layer by its index";
  EXPECT_EQ(drawn(0xFF001087u, 0), none) << "the layer below";
  backbone_.current_layer = 0;
  EXPECT_EQ(drawn(0xFF001001u, 1), whole) << "another layer made current";
  EXPECT_EQ(drawn(0xFF001001u, 1), once);
  // The index stays 0 while the id goes from 10 to 12. A pod that compared indices would take this
  // for the same layer, ask for the changed part alone and leave the old layer's pixels in the
  // picture.
  backbone_.layer_ids = {12};
  EXPECT_EQ(drawn(0xFF001001u, 1), whole) << "a new layer in the same place";
}

TEST_F(PodManagerTest, AShortPressClicksALongOneIsTakenForTheMenu) {
  BuildPods();
  const Point settings = CentreOf(PodWidget(pod_id::kSettings));
  // The second number counts steps of 10 ms: 2 is well inside the 250 ms a click may last, while
  // the 40 below holds the button for 400 ms.
  PressAt(settings, 2);
  ASSERT_EQ(ui_.commands.size(), 1u);
  EXPECT_EQ(ui_.commands[0], FindCommandIdByName(vCString(u"Toggle Settings Panel")));
  ui_.commands.clear();
  PressAt(settings, 40);
  EXPECT_TRUE(ui_.commands.empty()) << "held 400 ms: the long press takes the click";
}

// The panel states are cleared before the build because a first run opens the tool picker, which
// would hide the tool pod, the first one pressed here.
TEST_F(PodManagerTest, ALongPressOpensThePodsMenuAtThePod) {
  UseMenus();
  ui_.GetPanelStateManager()->ClearStates();  // the pickers stay closed
  BuildPods();
  // Each pod's menu, by the command of its first entry.
  struct Row {
    int32_t pod;
    const char16_t* first;
  };
  const Row rows[] = {
      {pod_id::kTool, u"Toggle Tool Picker"},
      {pod_id::kSettings, u"Toggle Settings Panel"},
      {pod_id::kTrace, u"Load Tracing Image"},
      {pod_id::kRefs, u"Load Reference Image"},
      {pod_id::kSamples, u"Add Current Colour As Global Swatch"},
      {pod_id::kLayer, u"Add New Layer"},
  };
  for (const Row& row : rows) {
    // The tracked menus are emptied for each pod, so the count of 1 below shows that this long
    // press opened one menu, and the first entry checked is that pod's own.
    plat::HeadlessMenus::Reset();
    PressAt(CentreOf(PodWidget(row.pod)), 40);
    const std::vector<plat::TrackedMenuRecord> menus = TrackedMenus();
    ASSERT_EQ(menus.size(), 1u) << row.pod;
    ASSERT_FALSE(menus[0].tree.items.empty()) << row.pod;
    EXPECT_EQ(static_cast<CommandId>(menus[0].tree.items[0].item.data), FindCommandIdByName(vCString(row.first))) << row.pod;
    EXPECT_TRUE(ui_.commands.empty()) << "the long press takes the click";
  }

  // A choice runs its command.
  plat::HeadlessMenus::Reset();
  // Queued before the press, so that the answer is waiting when the menu opens; 0 picks the first
  // entry. The command is counted after DeliverMenuChoices, which passes the choice on.
  plat::HeadlessMenus::QueueChoice({0});
  PressAt(CentreOf(PodWidget(pod_id::kTrace)), 40);
  DeliverMenuChoices();
  ASSERT_EQ(ui_.commands.size(), 1u);
  EXPECT_EQ(ui_.commands[0], FindCommandIdByName(vCString(u"Load Tracing Image")));
}

TEST_F(PodManagerTest, DraggingTheToolPodChangesTheSizeByAPercentAPixel) {
  BuildPods();
  CWidget* tool = PodWidget(pod_id::kTool);
  const Point start = CentreOf(tool);
  // Two pixels a step: the drag starts past 5 pixels, then every pixel counts.
  int32_t step = 0;
  // The hook moves the pointer by two pixels each time it runs. The offsets +2 and +4 are still a
  // press, +6 starts the drag, and the remaining 14 pixels up to +20 add 0.14 to the size of 0.5.
  app_.hook = [&] { app_.cursor = {start.x + 2 * ++step, start.y}; };
  MovePointer(start);
  app_.button_down = true;
  app_.release_after = 10;
  CWidget* out = nullptr;
  // The whole drag runs inside this one call: no move events follow, and the press handling reads
  // the cursor until the button is up. That is why the button is set down and the release planned
  // before the dispatch.
  root_->DispatchLeftDown(&out, start);
  app_.button_down = false;
  // The hook holds references to locals of this test, so it must be gone before the test returns.
  app_.hook = nullptr;
  ASSERT_FALSE(backbone_.sent_sizes.empty());
  // The drag began at +6 and ended at +20.
  EXPECT_NEAR(backbone_.size, 0.5f + 0.14f, 1e-4f);
  EXPECT_TRUE(ui_.commands.empty()) << "a drag opens no picker";
  EXPECT_EQ(ui_.GetPane(kToolPickerPaneId), nullptr);
  vCString text;
  dynamic_cast<CTxWidget*>(dynamic_cast<CTN3ToolPod*>(pods_->FindPod(pod_id::kTool))->GetSizeLabel())->GetText(text);
  EXPECT_EQ(Text(text), "64%");
}

TEST_F(PodManagerTest, PressPhasesFollowTheSameRules) {
  BuildPods();
  CTN3Pod* tool = pods_->FindPod(pod_id::kTool);
  // Phase 0 is the press, 1 a move and 2 the release. The move that passes 5 pixels starts the
  // drag and becomes its origin: 106 changes no size, 116 adds 10 hundredths to 0.5. From then on
  // the answer is handled, through to the release, so a drag does not end as a click.
  EXPECT_EQ(pods_->OnPodPressPhase(tool, 100, 0, 0), kResultSuccess);
  EXPECT_EQ(pods_->OnPodPressPhase(tool, 105, 0, 1), kResultSuccess) << "5 pixels do not drag";
  EXPECT_EQ(pods_->OnPodPressPhase(tool, 106, 0, 1), kResultHandled);
  EXPECT_EQ(pods_->OnPodPressPhase(tool, 116, 0, 1), kResultHandled);
  EXPECT_NEAR(backbone_.size, 0.6f, 1e-5f);
  EXPECT_EQ(pods_->OnPodPressPhase(tool, 116, 0, 2), kResultHandled);

  CTN3Pod* layer = pods_->FindPod(pod_id::kLayer);
  pods_->OnPodPressPhase(layer, 0, 0, 0);
  // The clock is moved by hand, so the limit can be checked to the millisecond: exactly 250 is
  // still a click, and it takes more to make a long press. Phase 0 starts the time afresh, or the
  // second press would count the first one's 250 ms too.
  plat::ManualClock::Advance(250);
  EXPECT_EQ(pods_->OnPodPressPhase(layer, 0, 0, 2), kResultSuccess) << "250 ms is a click";
  pods_->OnPodPressPhase(layer, 0, 0, 0);
  plat::ManualClock::Advance(251);
  EXPECT_EQ(pods_->OnPodPressPhase(layer, 0, 0, 2), kResultHandled) << "251 ms a long press";
}

TEST_F(PodManagerTest, HiddenPodsAreListedOnceTakeNoRoomAndAreKeptInTheSettings) {
  BuildPods();
  vCMemFile none;
  // With an empty list no bytes are written at all, rather than a record without chunks, so the
  // absence of the record has to be read as no pod hidden.
  EXPECT_EQ(pods_->WriteHiddenPods(&none), kResultSuccess);
  EXPECT_EQ(none.GetLength(), 0) << "no record without hidden pods";

  pods_->SetPodHidden(pod_id::kSettings, 1);
  // Hiding a pod twice must not list it twice. The layer pod, toggled next, makes the list two
  // long, and the record length below rests on that count.
  pods_->SetPodHidden(pod_id::kSettings, 1);
  pods_->TogglePodHidden(pod_id::kLayer);
  EXPECT_EQ(pods_->GetHiddenPods().count, 2);
  EXPECT_FALSE(PodWidget(pod_id::kSettings)->IsVisible());
  EXPECT_EQ(PodWidget(pod_id::kStencils)->GetFrame().bottom, 300 - (10 + 72 + 10)) << "it moved down";

  vCMemFile settings;
  ASSERT_EQ(pods_->WriteHiddenPods(&settings), kResultSuccess);
  // The record has a header of 12 bytes and a chunk of 16 for each pod: 4 bytes of tag, 4 of
  // length, 4 more, then the id. The length at byte 4 leaves the record's own header out, so it is
  // 32. The chunks start at 12 and 28, which puts the ids at 24 and 40.
  ASSERT_EQ(settings.GetLength(), 12 + 2 * 16);
  const uint8_t* bytes = settings.OwnedBlockData();
  // Builds the number from single bytes, the lowest first, so the check holds to the byte order in
  // the file whatever order the machine uses.
  auto u32 = [&](int32_t at) {
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
  };
  EXPECT_EQ(u32(0), kHiddenPodsRecord);
  EXPECT_EQ(u32(4), 32u);
  EXPECT_EQ(u32(12), 0u);
  EXPECT_EQ(u32(16), 4u);
  EXPECT_EQ(u32(24), static_cast<uint32_t>(pod_id::kSettings));
  EXPECT_EQ(u32(40), static_cast<uint32_t>(pod_id::kLayer));

  // Showing removes every copy; the record read back, skipping other tags
  // and stopping at a cut chunk, gives the list again.
  pods_->SetPodHidden(pod_id::kSettings, 0);
  EXPECT_TRUE(PodWidget(pod_id::kSettings)->IsVisible());
  EXPECT_EQ(pods_->IsPodHidden(pod_id::kSettings), 0);
  vCMemFile record;
  // Of these three whole chunks one id is left: the chunk with tag 7 is passed over, and the
  // second copy of the same id is dropped while reading.
  WriteChunkInt32(&record, 7, 12345);
  WriteChunkInt32(&record, 0, pod_id::kRefs);
  WriteChunkInt32(&record, 0, pod_id::kRefs);
  // The chunk's length says 4 bytes but only 2 follow its 12 bytes of header. Reading ends there
  // with success, keeps the id found before and makes none from the half value.
  const uint8_t cut[14] = {0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0x35, 0xA9};
  record.WriteRaw(cut, 14);
  CTN3PodManager other;
  EXPECT_EQ(other.ReadHiddenPods(&record), kResultSuccess);
  ASSERT_EQ(other.GetHiddenPods().count, 1);
  EXPECT_EQ(other.GetHiddenPods().data[0], pod_id::kRefs);
}

TEST_F(PodManagerTest, PodsUnderThePenFadeOutUntilTheStrokeEnds) {
  BuildPods();
  // The frames that the pen is tested against are recorded when the stroke begins. Without this
  // message HideUnderPoint would have no records to search.
  pods_->HandleMessage(pod_manager_msg::kStrokeBegins, nullptr, 0, 0, 1);
  const int32_t records = pods_->GetHideRecords().count;
  EXPECT_EQ(records, 12) << "every visible pod of the corners (the glass pod is hidden) and the two strips";
  CWidget* tool_pod = PodWidget(pod_id::kTool);
  const Rect tool = tool_pod->GetFrame();
  // One pixel past the right edge misses, while a point on the right and bottom edges hits: the
  // recorded rectangle counts those edges as inside.
  pods_->HideUnderPoint(tool.right + 1, tool.top);
  EXPECT_FALSE(pods_->IsFading(tool_pod));
  pods_->HideUnderPoint(tool.right, tool.bottom);
  EXPECT_TRUE(pods_->IsFading(tool_pod)) << "the edge counts";
  // Half of the 150 ms fade, so the pod is still visible with an opacity between the two ends. The
  // next tick goes past the end, where the pod is hidden and its opacity is put back to 255;
  // otherwise a plain show later would bring back a pod that cannot be seen.
  Tick(75);
  EXPECT_TRUE(tool_pod->IsVisible());
  EXPECT_LT(tool_pod->GetOpacity(), 255u);
  EXPECT_GT(tool_pod->GetOpacity(), 0u);
  Tick(kPodFadeMilliseconds);
  EXPECT_FALSE(tool_pod->IsVisible());
  EXPECT_EQ(tool_pod->GetOpacity(), 255u) << "hidden at its own opacity";
  // The pen passes the same place again. The pod has moved from the hide records to the list of
  // hidden widgets, so the second pass finds no record and does not list it twice.
  pods_->HideUnderPoint(tool.left, tool.top);
  EXPECT_EQ(pods_->GetHideRecords().count, records - 1);
  EXPECT_EQ(pods_->GetPenHidden().count, 1);

  // The menu strip too; the stroke ends in the middle of its fade.
  CWidget* strip = pods_->GetMenuStrip();
  ASSERT_NE(strip, nullptr);
  pods_->HideUnderPoint(200, 5);
  Tick(50);
  EXPECT_TRUE(pods_->IsFading(strip));
  // Ending the stroke has to drop the running fade as well as show the widget. A fade left in the
  // list would hide the strip when it ran out, so the clock then goes on for another 150 ms, past
  // the point where this one, 50 ms old, would have ended.
  pods_->ShowHiddenPods();
  EXPECT_TRUE(tool_pod->IsVisible());
  EXPECT_TRUE(strip->IsVisible());
  EXPECT_FALSE(pods_->IsFading(strip));
  EXPECT_EQ(strip->GetOpacity(), 255u);
  Tick(kPodFadeMilliseconds);
  EXPECT_TRUE(strip->IsVisible()) << "the fade ended with the stroke";
  EXPECT_EQ(pods_->GetHideRecords().count, 0);
  EXPECT_EQ(pods_->GetPenHidden().count, 0);
}

TEST_F(PodManagerTest, ADockedPickerTakesItsCornerAndThePodsStepAsideAndBack) {
  // Per picker, with its corner pod shown or hidden by the user: the pod
  // that runs along the bottom edge first and the one stacked first.
  struct Case {
    int32_t pane;
    int32_t corner;
    int32_t along;
    int32_t stacked;
    bool corner_hidden;
  };
  const Case cases[] = {
      {kToolPickerPaneId, pod_id::kTool, pod_id::kPresets, pod_id::kSettings, false},
      {kToolPickerPaneId, pod_id::kTool, pod_id::kPresets, pod_id::kSettings, true},
      {kColourPickerPaneId, pod_id::kColour, pod_id::kSamples, pod_id::kRefs, false},
      {kColourPickerPaneId, pod_id::kColour, pod_id::kSamples, pod_id::kRefs, true},
  };
  BuildPods();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pane << (c.corner_hidden ? ", its pod hidden" : ""));
    const bool right = c.pane == kColourPickerPaneId;
    // Set before the distances are measured, since a hidden corner pod takes no room and changes
    // the places from which the pods step aside. Each round sets it afresh, so the last round's
    // choice does not carry over.
    pods_->SetPodHidden(c.corner, c.corner_hidden ? 1 : 0);
    // From the corner's side edge, and up from the bottom edge.
    const auto along_x = [&] {
      const Rect r = PodWidget(c.along)->GetFrame();
      return right ? 400 - r.right : r.left;
    };
    // Both distances are measured from the picker's own corner, which lets the left and the right
    // picker share the formulas below.
    const auto stacked_y = [&] { return 300 - PodWidget(c.stacked)->GetFrame().bottom; };
    // With the corner pod hidden, the first stacked pod drops into the corner. Its width is then
    // what the pods along the bottom edge must clear, and it stands 10 above the bottom.
    const int32_t corner_width = c.corner_hidden ? PodWidget(c.stacked)->GetWidth() : PodWidget(c.corner)->GetWidth();
    EXPECT_EQ(along_x(), corner_width + 20);
    EXPECT_EQ(stacked_y(), c.corner_hidden ? 10 : 10 + PodWidget(c.corner)->GetHeight() + 10);
    const int32_t x_before = along_x();
    const int32_t y_before = stacked_y();

    ASSERT_EQ(pods_->TogglePicker(c.pane), kResultSuccess);
    CTN5Pane* picker = ui_.GetPane(c.pane);
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(picker->IsShown());
    const Rect placed = picker->GetRootWidget()->GetFrame();
    const int32_t w = placed.Width();
    const int32_t h = placed.Height();
    EXPECT_EQ(right ? placed.right : placed.left, right ? 400 : 0);
    EXPECT_EQ(placed.bottom, 300);
    EXPECT_FALSE(PodWidget(c.corner)->IsVisible());
    // Along the edge by what the picker (less 20) takes beyond the corner;
    // up by that too, or by its height less 10 when the pod took no room.
    EXPECT_EQ(along_x() - x_before, w - 20 - corner_width);
    EXPECT_EQ(stacked_y() - y_before, c.corner_hidden ? h - 10 : h - 20 - PodWidget(c.corner)->GetHeight());
    EXPECT_EQ(along_x(), w);
    EXPECT_EQ(stacked_y(), h);
    // A layout works the places out anew from the container's edges. It must arrive where docking
    // left the pods, or the next resize or hidden pod would slide them under the picker.
    pods_->Layout(kPodGroupsAll);
    EXPECT_EQ(stacked_y(), h) << "a later layout keeps the pods off the picker";

    ASSERT_EQ(pods_->TogglePicker(c.pane), kResultSuccess);
    EXPECT_FALSE(picker->IsShown());
    EXPECT_EQ(PodWidget(c.corner)->IsVisible(), !c.corner_hidden);
    EXPECT_EQ(along_x(), x_before);
    EXPECT_EQ(stacked_y(), y_before);
  }
}

TEST_F(PodManagerTest, ASidePanelsPodGivesWayWhileItsPanelShowsAndComesBackWhenItIsDismissed) {
  BuildPods();
  struct Row {
    int32_t pane;
    int32_t pod;
  };
  const Row rows[] = {{150200, pod_id::kSettings}, {124000, pod_id::kStencils}, {124100, pod_id::kStickers},
                      {155800, pod_id::kPresets},  {124200, pod_id::kRefs},     {118601, pod_id::kTrace},
                      {113001, pod_id::kLayer},    {119001, pod_id::kSamples}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.pane);
    CTN5Pane panel;
    // The manager knows the panel by the paneId of the sender, so a bare pane with its id set is
    // enough and no real panel has to open.
    panel.paneId = row.pane;
    const Rect before = PodWidget(row.pod)->GetFrame();
    // In this message a low half of 0 means shown and 1 means dismissed, the reverse of the
    // visible flags used elsewhere.
    EXPECT_EQ(pods_->HandleMessage(pod_manager_msg::kPaneShownOrDismissed, &panel, 0, 0, 1), kResultHandled);
    EXPECT_FALSE(PodWidget(row.pod)->IsVisible());
    EXPECT_EQ(pods_->HandleMessage(pod_manager_msg::kPaneShownOrDismissed, &panel, 1, 0, 1), kResultHandled);
    EXPECT_TRUE(PodWidget(row.pod)->IsVisible());
    EXPECT_EQ(PodWidget(row.pod)->GetFrame().bottom, before.bottom);
    EXPECT_EQ(PodWidget(row.pod)->GetFrame().left, before.left);
  }

  // The pods stacked above one that gives way close up.
  CTN5Pane settings;
  settings.paneId = 150200;
  // Taken while the settings pod still stands in its place. After it gives way, the stencils pod
  // above must have exactly this bottom, and on its return lie higher, which is a smaller number.
  const int32_t settings_bottom = PodWidget(pod_id::kSettings)->GetFrame().bottom;
  pods_->HandleMessage(pod_manager_msg::kPaneShownOrDismissed, &settings, 0, 0, 1);
  EXPECT_EQ(PodWidget(pod_id::kStencils)->GetFrame().bottom, settings_bottom);
  pods_->HandleMessage(pod_manager_msg::kPaneShownOrDismissed, &settings, 1, 0, 1);
  EXPECT_LT(PodWidget(pod_id::kStencils)->GetFrame().bottom, settings_bottom);

  // A pod the user hid stays hidden when its panel is dismissed.
  pods_->SetPodHidden(pod_id::kLayer, 1);
  CTN5Pane layers;
  layers.paneId = 113001;
  pods_->HandleMessage(pod_manager_msg::kPaneShownOrDismissed, &layers, 1, 0, 1);
  EXPECT_FALSE(PodWidget(pod_id::kLayer)->IsVisible());
}

TEST_F(PodManagerTest, APickerDockedIntoTheManagerStandsForItsPodAndFloatedOutGivesItBack) {
  BuildPods();
  ASSERT_EQ(pods_->TogglePicker(kToolPickerPaneId), kResultSuccess);
  CTN5Pane* picker = ui_.GetPane(kToolPickerPaneId);
  ASSERT_NE(picker, nullptr);
  CWidget* tool = PodWidget(pod_id::kTool);
  // The manager goes by the message: the pod comes back and the corner's run closes up to the
  // pod's size although the picker's widget has not moved yet.
  pods_->HandleMessage(pod_manager_msg::kPaneUndocked, picker, 0, 0, 1);
  EXPECT_TRUE(tool->IsVisible());
  EXPECT_EQ(PodWidget(pod_id::kSettings)->GetFrame().bottom, 300 - (10 + tool->GetHeight() + 10));
  // Puts the picker away from the corner as if it floated, so the checks for left 0 and bottom 300
  // show that docking places it again and not that it never moved.
  picker->GetRootWidget()->SetPosition(40, 20, 0);
  EXPECT_EQ(pods_->HandleMessage(pod_manager_msg::kPaneDocked, picker, 0, 0, 1), kResultSuccess) << "accepted";
  EXPECT_FALSE(tool->IsVisible());
  EXPECT_EQ(picker->GetRootWidget()->GetFrame().left, 0);
  EXPECT_EQ(picker->GetRootWidget()->GetFrame().bottom, 300);
  EXPECT_EQ(PodWidget(pod_id::kSettings)->GetFrame().bottom, 300 - picker->GetRootWidget()->GetHeight());
}

// A widget with a press handler takes the press only through ancestors that
// let it pass; one that does not falls to the canvas under the pods and
// paints there (the guide buttons did). On a guide button the press is the
// guides', which drag a guide out of it.
TEST_F(PodManagerTest, EveryPressHandlerOverTheCanvasCanBeReached) {
  BuildPods();
  // A std::function, because the lambda calls itself for the children. For each widget with a
  // left-press handler the inner loop checks the widget itself and its ancestors up to, but not
  // including, the root; one of them without the left-button bits in its mask is enough to fail.
  std::function<void(CWidget*)> walk = [&](CWidget* w) {
    if (w->GetHandlerFunction(kEventLeftDown) != nullptr) {
      for (CWidget* a = w; a != nullptr && a != root_; a = a->GetParent())
        EXPECT_NE(a->GetEventMask() & kMaskLeft, 0u) << w->GetResourceId() << ": a press reaches it through "
                                                     << a->GetResourceId();
    }
    for (int32_t i = 0; i < w->GetChildCount(); ++i) walk(w->GetChild(i));
  };
  walk(container_);
  CWidget* strip = pods_->GetGuideStrip();
  ASSERT_NE(strip, nullptr);
  for (const int32_t id : {155461, 155462, 155463}) {
    CWidget* button = strip->FindById(id);
    ASSERT_NE(button, nullptr) << id;
    CWidget* out = nullptr;
    root_->DispatchLeftDown(&out, CentreOf(button));
    EXPECT_EQ(out, button) << id;
  }
}

// The window may change size while the workbench shows in place of the
// pods: back in the pods, the docked pickers stand in the corners of the
// new size, not where the old one put them.
TEST_F(PodManagerTest, PodsShownAgainPlaceTheDockedPickersInTheCornersOfTheNewSize) {
  BuildPods();
  ASSERT_EQ(pods_->TogglePicker(kToolPickerPaneId), kResultSuccess);
  ASSERT_EQ(pods_->TogglePicker(kColourPickerPaneId), kResultSuccess);
  CTN5Pane* tools = ui_.GetPane(kToolPickerPaneId);
  CTN5Pane* colours = ui_.GetPane(kColourPickerPaneId);
  ASSERT_NE(tools, nullptr);
  ASSERT_NE(colours, nullptr);
  ASSERT_EQ(tools->GetRootWidget()->GetFrame().bottom, 300);
  ASSERT_EQ(colours->GetRootWidget()->GetFrame().right, 400);
  ASSERT_EQ(pods_->ShowPods(0), kResultSuccess);
  // The size changes while the pods are off, and the places are checked once they show again. The
  // right edge goes from 400 to 480 and the bottom from 300 to 360, so a picker left at its stored
  // place would fail both checks.
  ASSERT_EQ(container_->SetSize(480, 360, 0), kResultSuccess);
  ASSERT_EQ(pods_->ShowPods(1), kResultSuccess);
  EXPECT_EQ(tools->GetRootWidget()->GetFrame().left, 0);
  EXPECT_EQ(tools->GetRootWidget()->GetFrame().bottom, 360);
  EXPECT_EQ(colours->GetRootWidget()->GetFrame().right, 480);
  EXPECT_EQ(colours->GetRootWidget()->GetFrame().bottom, 360);
}

// Showing the pods reloads the docked pickers, which resets their controls'
// looks: the tool picker's cell of the tool in hand stays lit through it.
TEST_F(PodManagerTest, PodsShownAgainKeepTheToolInHandLitInTheDockedPicker) {
  BuildPods();
  ASSERT_EQ(pods_->TogglePicker(kToolPickerPaneId), kResultSuccess);
  auto* picker = dynamic_cast<CTN3PodToolPicker*>(ui_.GetPane(kToolPickerPaneId));
  ASSERT_NE(picker, nullptr);
  // Cell 0 follows from the fake's tool id, 4900. It is checked before the pods go away too, so
  // the last check speaks of a light that was kept.
  ASSERT_EQ(picker->LitCell(), 0) << "the oil brush";
  ASSERT_EQ(pods_->ShowPods(0), kResultSuccess);
  ASSERT_EQ(pods_->ShowPods(1), kResultSuccess);
  EXPECT_EQ(picker->LitCell(), 0);
}

// RetractAll brings the pickers back when fewer are shown than hidden, and takes them away
// otherwise. With none shown both open, with both shown both go, and one of two is a tie, so both
// go. The menu strip takes the same turn, and the canvas inset and the guide strip follow the
// strip.
TEST_F(PodManagerTest, RetractAllTakesThePickersAndTheMenuStripAwayAndBringsThemBack) {
  BuildPods();
  CWidget* strip = pods_->GetMenuStrip();
  ASSERT_NE(strip, nullptr);
  ASSERT_NE(pods_->GetGuideStrip(), nullptr);
  const int32_t strip_height = strip->GetHeight();
  ASSERT_GT(strip_height, 0);
  pods_->ReportCanvasInset();
  EXPECT_EQ(backbone_.inset.x, 5);
  EXPECT_EQ(backbone_.inset.y, 5 + strip_height) << "the canvas keeps below the strip";
  EXPECT_EQ(pods_->GetGuideStrip()->GetFrame().top, strip_height);
  EXPECT_EQ(pods_->GetGuideStrip()->GetFrame().left, 0);

  // Both pickers closed: they come back with the strip, which was showing.
  ASSERT_EQ(pods_->RetractAll(), kResultSuccess);
  CTN5Pane* tools = ui_.GetPane(kToolPickerPaneId);
  CTN5Pane* colours = ui_.GetPane(kColourPickerPaneId);
  ASSERT_NE(tools, nullptr);
  ASSERT_NE(colours, nullptr);
  EXPECT_TRUE(tools->IsShown());
  EXPECT_TRUE(colours->IsShown());
  EXPECT_TRUE(strip->IsVisible());

  // Shown, they go with the strip; the canvas and the guide strip take the top.
  ASSERT_EQ(pods_->RetractAll(), kResultSuccess);
  EXPECT_FALSE(tools->IsShown());
  EXPECT_FALSE(colours->IsShown());
  EXPECT_FALSE(strip->IsVisible());
  EXPECT_EQ(backbone_.inset.y, 5);
  EXPECT_EQ(pods_->GetGuideStrip()->GetFrame().top, 0);
  EXPECT_TRUE(PodWidget(pod_id::kTool)->IsVisible());

  // One shown and one not is not fewer shown than hidden: both go.
  ASSERT_EQ(pods_->RetractAll(), kResultSuccess);
  EXPECT_TRUE(strip->IsVisible());
  EXPECT_EQ(backbone_.inset.y, 5 + strip_height);
  // The call before brought back both pickers with the strip, so this toggle closes the colour
  // picker and leaves one shown and one hidden.
  ASSERT_EQ(pods_->TogglePicker(kColourPickerPaneId), kResultSuccess);
  ASSERT_EQ(pods_->RetractAll(), kResultSuccess);
  EXPECT_FALSE(tools->IsShown());
  EXPECT_FALSE(strip->IsVisible());
}

TEST_F(PodManagerTest, TheMenuStripIsTheCompactBarWhoseOneTitleOpensTheMainMenuInANarrowWindow) {
  UseMenus();
  // Set before the menus are built from it. The part of the first text before the ">" is what the
  // opened menu shows as its title, so the check near the end expects "File".
  ui_.SetStringTable(ui_test::NewStringTable({{0xB2DFA230u, u"File>MainFileMenu"}, {0xB2DFA042u, u"New"}}));
  // Keeps the pickers closed, so that the strip is tested alone in the container.
  ui_.GetPanelStateManager()->ClearStates();
  BuildPods();
  CWidget* strip = pods_->GetMenuStrip();
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->GetParent(), container_);
  EXPECT_EQ(strip->GetFrame().top, 0);
  EXPECT_EQ(strip->GetWidth(), 400);
  // The pods show the tool and the colour: the strip has neither, nor the
  // workbench's menu button.
  CTN5MenuBar* bar = pods_->GetMenuBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->IsFull(), 0);
  EXPECT_FALSE(bar->GetSection(menu_bar::kColourSection)->IsVisible());
  EXPECT_FALSE(bar->GetSection(menu_bar::kToolSection)->IsVisible());
  EXPECT_EQ(bar->FindControl(menu_bar::kToolSizeField), nullptr);
  EXPECT_EQ(bar->FindControl(menu_bar::kMenuButton), nullptr);
  EXPECT_EQ(bar->FindControl(menu_bar::kLayerButton), nullptr) << "the pods open the panels";
  ASSERT_NE(bar->FindControl(menu_bar::kZoomField), nullptr);

  // A window of 400 pixels is narrow: one title stands for the five.
  CTN2Control* compact = bar->FindControl(menu_bar::kCompactTitle);
  ASSERT_NE(compact, nullptr);
  EXPECT_TRUE(compact->GetWidget()->IsVisible());
  EXPECT_FALSE(bar->FindControl(menu_bar::kFirstTitle)->GetWidget()->IsVisible());
  PressAt(CentreOf(compact->GetWidget()), 2);
  const std::vector<plat::TrackedMenuRecord> menus = TrackedMenus();
  ASSERT_EQ(menus.size(), 1u);
  ASSERT_FALSE(menus[0].tree.items.empty());
  EXPECT_EQ(Text(vCString(menus[0].tree.items[0].item.text.c_str())), "File");
  EXPECT_EQ(menus[0].tree.items[0].submenu.size(), 1u) << "each title opens its menu";
}

TEST_F(PodManagerTest, PodsGlowInTheUIColourWhileThePointerRestsOnThem) {
  BuildPods();
  CWidget* settings = PodWidget(pod_id::kSettings);
  auto* glow = dynamic_cast<CWidgetEffectGradient*>(settings->GetEffect2(CTN3Pod::kGlowIndex));
  ASSERT_NE(glow, nullptr) << "the pod makes its own glow";
  EXPECT_EQ(glow->GetBlend(), CTN3Pod::kGlowBlendMode);
  EXPECT_EQ(glow->GetOpacity(), 0);
  MovePointer(CentreOf(settings));
  Tick();
  // The glow rises with the ticks, not at once: 12 steps of 20 ms, 240 ms in all, bring it to 180,
  // where it stops.
  for (int32_t i = 0; i < 12; ++i) Tick(20);
  EXPECT_EQ(glow->GetOpacity(), 180);
  // The middle of the container lies clear of the pods in both corners, so the settings pod loses
  // the pointer and its glow runs back to 0.
  MovePointer({200, 150});
  Tick();
  Tick(300);
  EXPECT_EQ(glow->GetOpacity(), 0);

  // The UI colour reaches the glows (and the guide buttons' highlights).
  uint32_t colour = 0xFF2080F0u;
  const int64_t p = ParamFromPointer(&colour);
  // The colour reaches glows that already exist, without a new build, and goes into both points of
  // the gradient. It does so while the glow is at opacity 0, so the next hover already has the new
  // colour.
  pods_->HandleMessage(control_msg::kUIColourChanged, nullptr, ParamLow(p), ParamHigh(p), 1);
  EXPECT_EQ(glow->GetGradient().GetPoint(0).colour, colour);
  EXPECT_EQ(glow->GetGradient().GetPoint(1).colour, colour);
  ASSERT_NE(GuideButtonControl(pods_->GetGuideStrip(), 0), nullptr);
  ASSERT_NE(GuideButtonControl(pods_->GetGuideStrip(), 2), nullptr);
}

TEST_F(PodManagerTest, TheToolPodOpensTheToolPickerInItsCornerWhoseCellsSelectTools) {
  BuildPods();
  // A click on this pod opens the picker without an entry in ui_.commands, which is why the
  // pencil's command below is the first one counted.
  PressAt(CentreOf(PodWidget(pod_id::kTool)), 2);
  auto* picker = dynamic_cast<CTN3PodToolPicker*>(ui_.GetPane(kToolPickerPaneId));
  ASSERT_NE(picker, nullptr);
  ASSERT_TRUE(picker->IsShown());
  const Rect placed = picker->GetRootWidget()->GetFrame();
  EXPECT_EQ(placed.left, 0);
  EXPECT_EQ(placed.bottom, 300);
  EXPECT_FALSE(PodWidget(pod_id::kTool)->IsVisible()) << "the picker stands in for the tool pod";
  EXPECT_EQ(picker->LitCell(), 0) << "the oil brush";

  CWidget* pencil = picker->GetRootWidget()->FindById(tool_picker_id::kFirstCell + 5);
  ASSERT_NE(pencil, nullptr);
  PressAt(CentreOf(pencil), 2);
  ASSERT_EQ(ui_.commands.size(), 1u);
  EXPECT_EQ(ui_.commands[0], ToolPickerCellCommand(5));
  EXPECT_EQ(Text(GetCommandName(ui_.commands[0])), "Pencil");

  // Here the id itself is the parameter, split over low and high, where the size and colour
  // notices carry an address. 4901 lights cell 5; 4903 has no cell, so the light goes out instead
  // of staying on the pencil.
  const int64_t pencil_id = 4901;
  picker->HandleMessage(0xFF000039u, nullptr, ParamLow(pencil_id), ParamHigh(pencil_id), 1);
  EXPECT_EQ(picker->LitCell(), 5);
  const int64_t chalk = 4903;
  picker->HandleMessage(0xFF000039u, nullptr, ParamLow(chalk), ParamHigh(chalk), 1);
  EXPECT_EQ(picker->LitCell(), -1) << "chalk has no cell";

  // Typed sizes, and the title of the docked picker dismisses it.
  vCString typed(u"750");
  // A typed number is a percentage, and the size sent is held between 1% and 500%: 750 would be
  // 7.5 and becomes 5.0, and -20 becomes 0.01.
  picker->TypedSize(typed);
  EXPECT_FLOAT_EQ(backbone_.size, 5.0f);
  picker->TypedSize(vCString(u"-20"));
  EXPECT_FLOAT_EQ(backbone_.size, 0.01f);
  PressAt(CentreOf(picker->GetRootWidget()->FindById(tool_picker_id::kTitle)), 2);
  EXPECT_FALSE(picker->IsShown());
  EXPECT_TRUE(PodWidget(pod_id::kTool)->IsVisible());
}

TEST_F(PodManagerTest, DraggingOnThePreviewChangesTheSize) {
  BuildPods();
  // A hidden container means the pods are off. The toggle still answers success but makes no
  // picker, so its result does not tell whether a picker is open.
  container_->SetVisible(0, 0);
  ASSERT_EQ(pods_->TogglePicker(kToolPickerPaneId), kResultSuccess);
  EXPECT_EQ(ui_.GetPane(kToolPickerPaneId), nullptr) << "nothing while the pods are off";
  container_->SetVisible(1, 0);
  ASSERT_EQ(pods_->TogglePicker(kToolPickerPaneId), kResultSuccess);
  auto* picker = dynamic_cast<CTN3PodToolPicker*>(ui_.GetPane(kToolPickerPaneId));
  ASSERT_NE(picker, nullptr);
  CWidget* preview = picker->GetPreview();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(picker->DragSizePhase(40, 0), kResultSuccess);
  // One move from 40 to 50 takes the size from 0.5 to 0.53, so not every pixel since the press
  // counts. The size is sent during the move and is checked before the release.
  picker->DragSizePhase(43 + 7, 1);
  EXPECT_NEAR(backbone_.size, 0.53f, 1e-5f);
  picker->DragSizePhase(50, 2);
}

TEST_F(PodManagerTest, TheColourPodOpensTheColourPickerWhosePressesPickColours) {
  BuildPods();
  PressAt(CentreOf(PodWidget(pod_id::kColour)), 2);
  auto* picker = dynamic_cast<CTN3PodColourPicker*>(ui_.GetPane(kColourPickerPaneId));
  ASSERT_NE(picker, nullptr);
  ASSERT_TRUE(picker->IsShown());
  EXPECT_EQ(picker->GetRootWidget()->GetFrame().right, 400);
  EXPECT_EQ(picker->GetRootWidget()->GetFrame().bottom, 300);
  // The mode decides which parts of the colour the angle and the radius stand for, so it is fixed
  // here; the expected values below hold for mode 2 alone.
  ASSERT_EQ(picker->SetMode(2, 1), kResultSuccess);

  // Mode 2: the angle is the lightness, the radius the saturation, the hue kept.
  CWidget* disc = picker->GetDisc();
  ASSERT_NE(disc, nullptr);
  const float hue = backbone_.colour.primary.hue;
  Rect r{0, 0, disc->GetWidth(), disc->GetHeight()};
  disc->LocalRectToRoot(&r);
  // On a disc of 200 by 200 this is the point 60, 189. The expected lightness and saturation are
  // worked out from that point, in the disc's own coordinates, so the root offset is taken off
  // again below.
  const Point at{r.left + 60, r.bottom - 1 - 10};
  PressAt(at, 2);
  ASSERT_FALSE(backbone_.picked.empty());
  const ColourRecord picked = backbone_.picked.back();
  const int32_t x = at.x - r.left;
  const int32_t y = at.y - r.top;
  EXPECT_NEAR(picked.hue, hue, 1e-5f);
  EXPECT_NEAR(picked.lightness, pods::PickerAngle(200, 200, x, y), 1e-4f);
  EXPECT_NEAR(picked.saturation, pods::DiscPickRadius(pods::PickerDistance(200, 200, x, y), 200), 1e-4f);

  // A click the interface takes only once the button is up again and the
  // pointer has moved on still picks where it was pressed.
  const Point late{r.left + 50, r.bottom - 1 - 25};
  MovePointer(late);
  app_.cursor = {r.left + 5, r.top + 5};
  // Emptied so that the count of 1 belongs to this press: the point of the press is picked once,
  // and the cursor, which is already at 5, 5 with the button up, adds no second pick.
  backbone_.picked.clear();
  CWidget* out = nullptr;
  root_->DispatchLeftDown(&out, late);
  ASSERT_EQ(backbone_.picked.size(), 1u);
  EXPECT_NEAR(backbone_.picked.back().lightness, pods::PickerAngle(200, 200, late.x - r.left, late.y - r.top), 1e-4f);

  // The disc shows the mode's colours; the marker stands on the colour.
  CImage* image = dynamic_cast<CImWidget*>(disc)->GetImage();
  ASSERT_NE(image, nullptr);
  // Row 199 is the last of the picture. The row offset is in bytes, so it is added before the
  // cast; added after it, it would count in pixels of 4 bytes and land outside the row.
  const uint32_t corner = reinterpret_cast<const uint32_t*>(image->GetPixels() + 199 * image->GetRowBytes())[0];
  EXPECT_EQ(corner >> 24, 0xFFu) << "the band's far end is drawn";
  EXPECT_EQ(reinterpret_cast<const uint32_t*>(image->GetPixels() + 199 * image->GetRowBytes())[199], 0u)
      << "inside the band's inner edge nothing is drawn";
}

TEST_F(PodManagerTest, APictureOnTheDiscIsSampledAndItsClearPixelsPickNothing) {
  BuildPods();
  container_->SetVisible(1, 0);
  pods_->TogglePicker(kColourPickerPaneId);
  auto* picker = dynamic_cast<CTN3PodColourPicker*>(ui_.GetPane(kColourPickerPaneId));
  ASSERT_NE(picker, nullptr);
  CImage* picture = new CImage();
  ASSERT_EQ(picture->Allocate(20, 20), kResultSuccess);
  auto* pixels = reinterpret_cast<uint32_t*>(picture->GetPixels());
  for (int32_t i = 0; i < 400; ++i) pixels[i] = 0xFF00FF00u;
  ASSERT_EQ(picker->SetPicture(picture), kResultSuccess);
  // The test gives up its own hold on the picture as soon as the picker has it, so the picker must
  // be able to sample it without the caller keeping it alive.
  picture->destroy(1);
  EXPECT_EQ(picker->HasPicture(), 1);
  // The picture is opaque green all over, so wherever the point falls on it there is a colour to
  // take. That colour does not go out as a colour record, so the fake's list stays empty.
  EXPECT_EQ(picker->PickDiscAt({60, 189}), kResultSuccess);
  ASSERT_EQ(backbone_.picked.size(), 0u) << "an RGB pick, not a record";
  // A null picture is refused with an error; passing null is not the way to take a picture off the
  // disc.
  EXPECT_EQ(picker->SetPicture(nullptr), kResultCreateFailed);
}

TEST_F(PodManagerTest, TheMetallicRingFollowsTheValue) {
  BuildPods();
  container_->SetVisible(1, 0);
  pods_->TogglePicker(kColourPickerPaneId);
  auto* picker = dynamic_cast<CTN3PodColourPicker*>(ui_.GetPane(kColourPickerPaneId));
  ASSERT_NE(picker, nullptr);
  ASSERT_EQ(picker->DrawMetallic(0.5f, 0), kResultSuccess);
  CImage* image = dynamic_cast<CImWidget*>(picker->GetMetallicRing())->GetImage();
  ASSERT_NE(image, nullptr);
  // In a grey the three colour channels are equal, so the lowest byte is enough to compare
  // brightness.
  auto grey = [&](int32_t x, int32_t y) {
    return reinterpret_cast<const uint32_t*>(image->GetPixels() + y * image->GetRowBytes())[x] & 0xFFu;
  };
  const int32_t w = image->GetWidth();
  // Below the diagonal (small angles) the fill darkens; above it the ring is plain.
  EXPECT_LT(grey(w - 60, w - 10), grey(w - 10, w - 60));

  // A press on the ring's plain part sends the value of its angle.
  Rect r{0, 0, w, image->GetHeight()};
  picker->GetMetallicRing()->LocalRectToRoot(&r);
  // Presses the second point of the comparison above, so the expected value is the angle of w -
  // 10, w - 60 in the ring's own coordinates.
  PressAt({r.left + w - 10, r.top + w - 60}, 2);
  ASSERT_FALSE(backbone_.metallic_sent.empty()) << "the metallic value is sent";
  EXPECT_NEAR(backbone_.metallic_sent.back(), pods::PickerAngle(w, image->GetHeight(), w - 10, w - 60), 1e-4f);
  EXPECT_NEAR(picker->GetMetallicValue(), backbone_.metallic_sent.back(), 1e-6f) << "and the ring shows it";
}

}  // namespace

namespace {

// This unnamed namespace is the same one as above within this source file, so the fixture is in
// reach. Each pod has to announce the command that a click on it would run, although no click is
// made and no command sent.
TEST_F(PodManagerTest, APodNamesWhatAClickOnItDoesOnceThePointerRests) {
  BuildPods();
  const struct {
    int32_t pod;
    const char16_t* command;
  } kCases[] = {{pod_id::kTool, u"Toggle Tool Picker"},   {pod_id::kColour, u"Toggle Colour Picker"},
                {pod_id::kLayer, u"Toggle Layer Panel"},   {pod_id::kSettings, u"Toggle Settings Panel"},
                {pod_id::kTrace, u"Toggle Trace Panel"},   {pod_id::kSamples, u"Toggle Swatch Panel"}};
  for (const auto& c : kCases) {
    ui_.command_tips.clear();
    // The record of controls that have given a tip is kept for the whole class, not for one pod,
    // so it is cleared before the pointer moves on to the next pod.
    CTN2Control::ForgetToolTipControls();
    MovePointer(CentreOf(PodWidget(c.pod)));
    // Eight steps of 100 ms let the pointer rest for 800 ms. The list must then hold exactly one
    // command, so a tip that came again on later ticks would fail as well as one that never came.
    for (int i = 0; i < 8; ++i) Tick(100);
    EXPECT_EQ(ui_.command_tips, std::vector<CommandId>{FindCommandIdByName(vCString(c.command))})
        << vCString(c.command).ToNarrow();
  }
}

}  // namespace
