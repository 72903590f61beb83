/*
 * Runs the corner pods: builds them, the menu strip and the guide buttons inside one container
 * widget, lays the pods out from the bottom corners and answers the messages that change them.
 * ShowPods finds the container, calls Build once, and later just shows or hides what was built.
 * The left, right and top arrays own the pods, while the container holds their widgets. Layout
 * takes the widgets' current visibility as its input, so code that opens or closes a gap sets the
 * visibility first and lays out after. Presses, clicks, pane changes and tool changes come in
 * through HandleMessage; fades advance on the container's heartbeat and on pen moves.
 */
#include "app/ui/pods/pod_manager.h"

#include <cstdlib>

#include "app/ui/backbone_requests.h"
#include "app/ui/controls/control.h"
#include "app/ui/guide_buttons.h"
#include "app/ui/menu_bar.h"
#include "app/ui/panel_state_manager.h"
#include "app/ui/panes/pane.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_messages.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/mem_file.h"
#include "framework/core/stream.h"
#include "framework/core/tagged_chunks.h"
#include "framework/ui/app_win.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/rounded_rect_widget.h"
#include "framework/ui/widget_resource.h"
#include "framework/ui/window_base.h"
#include "platform/clock.h"

using ui_backbone::Ask;
using ui_backbone::Tell;

namespace {

// Text shown by ReadHiddenPods when a chunk's tag can't be read.
constexpr uint32_t kHiddenPodsDamagedText = 0xB2D05EE2u;
constexpr int32_t kToolMenu = 100005;
constexpr uint32_t kCurrentLayerIndex = 0xFF001004u;
// Key under which ShowPodMenu stores the layer index in the layer menu's custom data.
constexpr int32_t kMenuLayerKey = static_cast<int32_t>(0xB2DFA220u);

// One row serves several readers: Build makes the pods from it, PaneToPod and PodToPane translate
// ids through it, and OnPodClicked and PodTipCommand take the command from it. Changing a row
// therefore changes the pod's place, its tip and its click together.
struct PodRow {
  int32_t pod;
  int32_t group;
  // 0 for the live kinds, for which AddPod passes 0 whatever stands here. The refs pod has a class
  // of its own but still uses this icon.
  int32_t icon;
  // 0 when no pane belongs to the pod, as for the glass pod; both id lookups skip such rows and
  // answer -1.
  int32_t pane;
  // Null for the two pickers' pods: OnPodClicked opens those panes directly instead of running a
  // command.
  const char16_t* command;
};
// The standard set in its order; a pod of id 0 is the group's separator.
constexpr PodRow kPodRows[] = {
    {pod_id::kTool, kPodGroupLeft, 0, kToolPickerPaneId, nullptr},
    {pod_id::kSettings, kPodGroupLeft, 109050, 150200, u"Toggle Settings Panel"},
    {pod_id::kStencils, kPodGroupLeft, 109052, 124000, u"Toggle Stencil Panel"},
    {pod_id::kStickers, kPodGroupLeft, 109051, 124100, u"Toggle Sticker Panel"},
    {0, kPodGroupLeft, 0, 0, nullptr},
    {pod_id::kPresets, kPodGroupLeft, 109060, 155800, u"Toggle Presets Panel"},
    {pod_id::kColour, kPodGroupRight, 0, kColourPickerPaneId, nullptr},
    {pod_id::kRefs, kPodGroupRight, 109054, 124200, u"Toggle Refs Panel"},
    {pod_id::kTrace, kPodGroupRight, 0, 118601, u"Toggle Trace Panel"},
    {pod_id::kLayer, kPodGroupRight, 0, 113001, u"Toggle Layer Panel"},
    {0, kPodGroupRight, 0, 0, nullptr},
    {pod_id::kGlass, kPodGroupRight, 0, 0, u"Clean Brush"},
    {pod_id::kSamples, kPodGroupRight, 109053, 119001, u"Toggle Swatch Panel"},
};

// The command a click on the pod runs (the pickers' pods open them), whose
// text is the pod's tip; kNoCommand for none.
CommandId PodTipCommand(int32_t pod) {
  // The pickers' rows carry no command, so their names are given here, ahead of the table search.
  if (pod == pod_id::kTool) return FindCommandIdByName(vCString(u"Toggle Tool Picker"));
  if (pod == pod_id::kColour) return FindCommandIdByName(vCString(u"Toggle Colour Picker"));
  for (const PodRow& row : kPodRows) {
    if (row.pod == pod && row.command != nullptr) return FindCommandIdByName(vCString(row.command));
  }
  return kNoCommand;
}

// The pods whose long press opens a menu; the tool pod has its own press.
bool HasLongPress(int32_t id) {
  // The glass pod is left out too, so OnPodPressed returns for it at once instead of waiting for
  // the button to come up.
  switch (id) {
    case pod_id::kStencils:
    case pod_id::kStickers:
    case pod_id::kSettings:
    case pod_id::kPresets:
    case pod_id::kLayer:
    case pod_id::kTrace:
    case pod_id::kRefs:
    case pod_id::kSamples:
    case pod_id::kColour:
    case pod_id::kSpare:
      return true;
    default:
      return false;
  }
}

// 0 means there is no menu resource for the pod and ShowPodMenu opens none. The presets pod gets 0
// because ShowPodMenu asks the preset manager before it looks at this number; the stencil number
// serves when there is no stencil library.
int32_t MenuOfPod(int32_t id) {
  switch (id) {
    case pod_id::kSettings: return 100029;
    case pod_id::kTool: return kToolMenu;
    case pod_id::kTrace: return 100008;
    case pod_id::kRefs: return 100036;
    case pod_id::kSamples: return 100022;
    case pod_id::kSpare: return 100013;
    case pod_id::kLayer: return 100030;
    case pod_id::kStencils: return 100025;
    case pod_id::kColour: return 100033;
    default: return 0;
  }
}

// The caller owns the new pod until a group array has taken it. Ids without a class of their own
// get the plain pod, whose icon comes in through Attach.
CTN3Pod* MakePod(int32_t id) {
  switch (id) {
    case pod_id::kTool: return new CTN3ToolPod();
    case pod_id::kLayer: return new CTN3LayerPod();
    case pod_id::kTrace: return new CTN3TracePod();
    case pod_id::kRefs: return new CTN3RefsPod();
    case pod_id::kColour: return new CTN3ColourPod();
    case pod_id::kGlass: return new CTN3GlassPod();
    default: return new CTN3Pod();
  }
}

// Pods that start without a fixed icon: AddPod attaches them with 0 instead of the row's icon.
bool IsLiveKind(int32_t id) {
  return id == pod_id::kTool || id == pod_id::kLayer || id == pod_id::kTrace || id == pod_id::kColour ||
         id == pod_id::kGlass;
}

// Counts a null widget as hidden, so callers can pass what GetWidget or a member holds without
// testing it first.
bool Visible(const CWidget* widget) { return widget != nullptr && widget->IsVisible() != 0; }

// A widget's layout from the container's bottom edge (and right edge).
void PlaceFromCorner(CWidget* widget, int32_t x, int32_t y, bool from_right) {
  WidgetLayoutSpec& spec = widget->GetLayoutSpec();
  spec.x_value = static_cast<float>(x);
  spec.y_value = static_cast<float>(y);
  // The values are plain distances here, not shares of the container.
  spec.x_relative = 0;
  spec.y_relative = 0;
  // Measured and anchored from the bottom, and for the right group from the right as well.
  // FollowContainerSize moves the menu sections and the pickers but not the pods, so the pods
  // depend on these anchors when the container changes size.
  spec.y_from_bottom = 1;
  spec.y_anchors_bottom = 1;
  spec.x_from_right = from_right ? 1 : 0;
  spec.x_anchors_right = from_right ? 1 : 0;
  spec.x_centred = 0;
  spec.y_centred = 0;
  widget->Layout(0);
}

vCString CommandText(const char16_t* text) { return vCString(text); }

}  // namespace

CTN3PodManager::CTN3PodManager() = default;

// Walks the UI manager's register and returns the first entry of this type. Null when there is no
// UI manager or no such entry, so callers must test the result; the cast of an empty entry gives
// null and is passed over.
CTN3PodManager* CTN3PodManager::Find() {
  CTN3UIManager* ui = GetAppUIManager();
  if (ui == nullptr) return nullptr;
  for (int32_t i = 0; i < ui->GetRegister().count; ++i) {
    if (auto* pods = dynamic_cast<CTN3PodManager*>(ui->GetRegister().data[i])) return pods;
  }
  return nullptr;
}

// Pods go through destroy, and the null separators are skipped. The widgets are not destroyed
// here, since they were added to the container as its children.
CTN3PodManager::~CTN3PodManager() {
  for (vCArray<CTN3Pod*>* group : {&left_, &right_, &top_}) {
    for (int32_t i = 0; i < group->count; ++i) {
      if (group->data[i] != nullptr) group->data[i]->destroy(1);
    }
    group->Free();
  }
  // The records are owned and deleted one by one. The pen-hidden and fade arrays just borrow
  // widget pointers, so freeing the arrays is enough for them.
  for (int32_t i = 0; i < hide_records_.count; ++i) delete hide_records_.data[i];
  hide_records_.Free();
  hidden_pods_.Free();
  pen_hidden_.Free();
  fades_.Free();
  delete menu_bar_;
  menu_bar_ = nullptr;
}

// ---- building ----

ResultCode CTN3PodManager::ShowPods(int32_t show) {
  if (show != 0) {
    // Looked up once below the main window's backdrop and then kept. A failed search leaves the
    // member null, so a later call searches again.
    if (container_ == nullptr) {
      CWindowBase* main = GetMainWindow();
      CWidget* root = main != nullptr ? main->GetBackdrop() : nullptr;
      container_ = root != nullptr ? root->FindById(pod_id::kContainer) : nullptr;
      if (container_ == nullptr) return kResultCreateFailed;
    }
    if (built_ == 0) {
      const ResultCode built = Build();
      if (built != kResultSuccess) return kResultCreateFailed;
    }
    // Shown first: the canvas inset is only told while the pods show.
    container_->SetVisible(1, 0);
    for (const int32_t pane_id : {kToolPickerPaneId, kColourPickerPaneId}) {
      // DockedPicker gives null for a picker floating in its own window, so a floating one is not
      // updated here.
      CTN5Pane* picker = DockedPicker(pane_id);
      if (picker != nullptr && picker->IsShown()) (void)picker->UpdateControls();
    }
    // The window may have changed size while they were hidden (the
    // workbench showed).
    FollowContainerSize();
    if (menu_bar_ != nullptr) menu_bar_->RefreshAll();
    ReportCanvasInset();
    CTN3UIManager* ui = GetAppUIManager();
    // Forced, because shade_ may already equal the UI's mode while freshly built pods have not
    // been told of it, and because SetShade passes nothing on to hidden pods unless forced.
    SetShade(ui != nullptr ? ui->GetUILightingMode() : 0, 0, 1);
  }
  // Hiding before the container was ever found is no error: there is nothing to hide.
  if (container_ != nullptr) {
    container_->SetVisible(show != 0 ? 1 : 0, 0);
    container_->InvalidateExtent(0);
  }
  return kResultSuccess;
}

// The order of the steps matters. The hidden ids are read before the first Layout, which is what
// hides those pods; the guide buttons come after the menu strip because they stand below it; the
// saved panel states come last because they look up pods that must exist by then.
ResultCode CTN3PodManager::Build() {
  if (container_ == nullptr) return kResultBadParameter;
  container_->SetVisible(1, 0);
  container_->SetActive(1);
  // Gives StepFades its regular calls. The handler keeps a plain pointer to this manager, so the
  // manager has to be there as long as the container beats.
  container_->SetHeartbeatHandler(&CTN3PodManager::OnContainerHeartbeat, this);
  built_ = 1;

  if (CTN3UIManager* ui = GetAppUIManager()) {
    if (const CTN3PersistencyManager* persisted = ui->GetPersistencyManager()) {
      vCMemFile record;
      // With no persistency manager or no stored record the list stays empty and no pod starts
      // hidden.
      if (persisted->ReadRecord(kHiddenPodsRecord, &record) == kResultSuccess) ReadHiddenPods(&record);
    }
  }
  const ResultCode strip = BuildMenuStrip();
  if (strip != kResultSuccess) return strip;
  for (const PodRow& row : kPodRows) {
    if (row.pod == 0) {
      // A null entry marks the gap between pods; LayoutCornerGroup turns it into a separator.
      const ResultCode added = GroupArray(row.group)->Add(nullptr);
      if (added != kResultSuccess) return kResultCreateFailed;
      continue;
    }
    const ResultCode added = AddPod(row.pod, row.group, row.icon, 0);
    if (added != kResultSuccess) return added;
  }
  Layout(kPodGroupsAll);
  // AddPod left the glass pod hidden; this shows it if the current tool calls for it. No redraw is
  // asked for, since ShowPods invalidates the container at its end.
  GlassCheck(0);
  // The pods serve without the guide buttons.
  (void)BuildGuideButtons();
  PlaceGuideButtons();
  ApplyPanelStates();
  return kResultSuccess;
}

// Fails just when the strip widget can't be made. Any later failure takes the strip and the menu
// bar away again and still reports success, leaving both members null, which is why the rest of
// the class tests them before use.
ResultCode CTN3PodManager::BuildMenuStrip() {
  if (menu_strip_ != nullptr) return kResultSuccess;
  menu_bar_ = new CTN5MenuBar(this);
  menu_strip_ = CRoRectWidget::New(menu_bar::kRootResource, nullptr, nullptr);
  if (menu_strip_ == nullptr) {
    delete menu_bar_;
    menu_bar_ = nullptr;
    return kResultCreateFailed;
  }
  const bool added = container_->AddChild(menu_strip_, 0) == kResultSuccess;
  if (!added || menu_bar_ == nullptr || menu_bar_->Build(menu_strip_, 0) != kResultSuccess) {
    // The pods go on without the strip.
    if (added) {
      // A strip the container has taken is removed through the container; one it refused is
      // destroyed directly.
      container_->DeleteChild(menu_strip_, 0);
    } else {
      menu_strip_->destroy(1);
    }
    menu_strip_ = nullptr;
    delete menu_bar_;
    menu_bar_ = nullptr;
  }
  return kResultSuccess;
}

// The member is set after the container has accepted the strip, so a failed attempt leaves it null
// and the work can be tried again.
ResultCode CTN3PodManager::BuildGuideButtons() {
  if (guide_strip_ != nullptr || container_ == nullptr) return kResultSuccess;
  CWidget* strip = CRoRectWidget::New(guide_buttons::kStripResource, nullptr, nullptr);
  if (strip == nullptr) return kResultCreateFailed;
  if (container_->AddChild(strip, 0) != kResultSuccess) {
    strip->destroy(1);
    return kResultCreateFailed;
  }
  guide_strip_ = strip;
  AttachGuideButtons(guide_strip_, this);
  return kResultSuccess;
}

ResultCode CTN3PodManager::PlaceGuideButtons() {
  // Directly below the menu strip: a visible strip 40 high puts the buttons at (0, 40), a hidden
  // or absent one at (0, 0). Call it again whenever the strip is shown or hidden.
  if (guide_strip_ != nullptr) (void)guide_strip_->SetPositionPoint({0, MenuStripHeight()}, 0);
  return kResultSuccess;
}

// Both the guide buttons' place and the canvas inset are derived from this height, so a change of
// the strip's visibility has to be followed by both updates, as in RetractAll.
int32_t CTN3PodManager::MenuStripHeight() const { return Visible(menu_strip_) ? menu_strip_->GetHeight() : 0; }

// Brings freshly built pods in line with the saved panels: the two pickers are opened, and the pod
// of another panel is hidden if that panel is open.
ResultCode CTN3PodManager::ApplyPanelStates() {
  CTN3UIManager* ui = GetAppUIManager();
  CTN3PanelStateManager* panels = ui != nullptr ? ui->GetPanelStateManager() : nullptr;
  if (panels == nullptr) return kResultSuccess;
  const vCArray<CTN3PanelState*>& states = panels->GetStates();
  for (int32_t i = 0; i < states.count; ++i) {
    const CTN3PanelState* state = states.data[i];
    // Keys below the first panel key are dropped before the subtraction: the difference is
    // unsigned and would wrap to a huge slot. The next test bounds the slot from above.
    if (state == nullptr || state->shown == 0 || state->panelKey < panel_state::kFirstPanelKey) continue;
    const uint32_t slot = state->panelKey - panel_state::kFirstPanelKey;
    if (slot >= static_cast<uint32_t>(panel_state::kPanelKeyCount)) continue;
    const int32_t pane_id = PanelSlotToPaneId(static_cast<int32_t>(slot));
    if (pane_id == kToolPickerPaneId || pane_id == kColourPickerPaneId) {
      // Nothing else reopens the pickers at start, so they open here in their
      // corners; a picker saved floating opens there too while panes have no
      // windows of their own. Showing it docks it and steps its pods aside.
      CTN5Pane* picker = GetOrCreatePicker(pane_id);
      if (picker == nullptr) continue;
      if (!picker->IsShown()) (void)picker->Show(0, 1, 0, 0, nullptr);
      const int32_t group = pane_id == kToolPickerPaneId ? kPodGroupLeft : kPodGroupRight;
      // Done here as well as on the pane's own messages, so that a picker that was already shown,
      // and so skipped Show, still gets its corner.
      Layout(group);
      PlaceDockedPickers(group);
      continue;
    }
    // A panel's pod gives way only to a panel that is really open: hiding the
    // pod of one that nothing reopened would leave no way to open it.
    CTN3Pod* pod = FindPod(PaneToPod(pane_id));
    // PaneToPod answers -1 for a pane without a pod, FindPod then finds nothing, and the panel is
    // skipped here.
    if (pod == nullptr || pod->GetWidget() == nullptr || IsPaneShown(pane_id) == 0) continue;
    pod->GetWidget()->SetVisible(0, 0);
    pod->Refresh(1);
    Layout(GroupOfPod(pod));
  }
  if (container_ != nullptr) container_->InvalidateExtent(0);
  return kResultSuccess;
}

// Makes the widget from the resource that has the pod's own id, puts it in the container, then
// makes the pod, attaches it and appends it to the group. Each failure undoes the steps before it,
// so nothing half made stays behind in the group array.
ResultCode CTN3PodManager::AddPod(int32_t pod_id, int32_t group, int32_t icon_id, int64_t argument) {
  vCArray<CTN3Pod*>* array = GroupArray(group);
  if (array == nullptr || container_ == nullptr) return kResultCreateFailed;
  CRoRectWidget* widget = new CRoRectWidget();
  if (widget == nullptr) return kResultCreateFailed;
  if (CreateFromResource(*widget, pod_id, nullptr, nullptr) != kResultSuccess ||
      container_->AddChild(widget, 0) != kResultSuccess) {
    // The container has not taken the widget at this point, so it is deleted directly; the
    // failures further down go through DeleteChild instead.
    delete widget;
    return kResultCreateFailed;
  }
  CTN3Pod* pod = MakePod(pod_id);
  if (pod == nullptr) {
    container_->DeleteChild(widget, 0);
    return kResultCreateFailed;
  }
  const int64_t first = IsLiveKind(pod_id) ? 0 : icon_id;
  // Attached before it is added, so the group array holds just pods that are tied to their widget.
  // On failure the pod is destroyed first, then the widget it was to use.
  if (pod->Attach(widget, this, first, argument, -1) != kResultSuccess || array->Add(pod) != kResultSuccess) {
    pod->destroy(1);
    container_->DeleteChild(widget, 0);
    return kResultCreateFailed;
  }
  // Starts hidden; GlassCheck decides when it shows.
  if (pod_id == pod_id::kGlass) widget->SetVisible(0, 0);
  // The tip names what a click does.
  const CommandId tip = PodTipCommand(pod_id);
  // The command's id doubles as the tip's id.
  if (tip != kNoCommand) pod->SetToolTipId(static_cast<int32_t>(tip));
  return kResultSuccess;
}

// Takes a single group, not a mask: kPodGroupsAll gives null, as does any unknown value.
vCArray<CTN3Pod*>* CTN3PodManager::GroupArray(int32_t group) {
  switch (group) {
    case kPodGroupTop: return &top_;
    case kPodGroupLeft: return &left_;
    case kPodGroupRight: return &right_;
    default: return nullptr;
  }
}

// Returns a reference, so it can't report a bad group the way GroupArray does; whatever is neither
// left nor right gets the top array.
const vCArray<CTN3Pod*>& CTN3PodManager::GetGroup(int32_t group) const {
  if (group == kPodGroupLeft) return left_;
  if (group == kPodGroupRight) return right_;
  return top_;
}

// ---- layout ----

ResultCode CTN3PodManager::Layout(int32_t groups) {
  // The argument is a mask, so one call can lay out several groups.
  if ((groups & kPodGroupLeft) != 0) LayoutCornerGroup(kPodGroupLeft);
  if ((groups & kPodGroupRight) != 0) LayoutCornerGroup(kPodGroupRight);
  if ((groups & kPodGroupTop) != 0) {
    // The top group runs from the left with 10 between pods: two visible pods 40 wide stand at x
    // 10 and x 60. Hidden pods are passed over and leave no gap.
    int32_t pos = 10;
    for (int32_t i = 0; i < top_.count; ++i) {
      CTN3Pod* pod = top_.data[i];
      CWidget* widget = pod != nullptr ? pod->GetWidget() : nullptr;
      if (!Visible(widget)) continue;
      WidgetLayoutSpec& spec = widget->GetLayoutSpec();
      // Resetting the spec clears older anchors and also the size, so the widget's present size is
      // written back right after.
      spec = WidgetLayoutSpec{};
      spec.width_value = static_cast<float>(widget->GetWidth());
      spec.height_value = static_cast<float>(widget->GetHeight());
      spec.x_value = static_cast<float>(pos);
      spec.y_value = 10.0f;
      widget->Layout(0);
      pos += widget->GetWidth() + 10;
    }
  }
  if (container_ != nullptr) container_->InvalidateExtent(0);
  return kResultSuccess;
}

// Makes one entry per array slot, lets pods::LayoutCorner work out the places, then applies them
// by the same index. Separators need their entry too: leaving one out would shift the places of
// the pods behind it.
void CTN3PodManager::LayoutCornerGroup(int32_t group) {
  const vCArray<CTN3Pod*>& array = GetGroup(group);
  const bool right = group == kPodGroupRight;
  std::vector<pods::CornerEntry> entries(static_cast<size_t>(array.count));
  for (int32_t i = 0; i < array.count; ++i) {
    CTN3Pod* pod = array.data[i];
    pods::CornerEntry& e = entries[static_cast<size_t>(i)];
    if (pod == nullptr) {
      e.separator = true;
      continue;
    }
    CWidget* widget = pod->GetWidget();
    const int32_t id = pod->GetControlId();
    e.user_hidden = IsPodHidden(id) != 0;
    // Here the user's choice takes effect: a hidden pod that something else made visible is hidden
    // again at the next layout. It comes before the visibility is read into the entry. Showing a
    // pod again is not done here but in SetPodHidden.
    if (e.user_hidden && Visible(widget)) widget->SetVisible(0, 0);
    e.visible = Visible(widget);
    if (widget != nullptr) e.size = {widget->GetWidth(), widget->GetHeight()};
    e.extent = PodExtent(id);
    // A corner pod the user hid still leaves its docked picker the room:
    // the pods above would stand on the picker otherwise.
    if (e.user_hidden && (id == pod_id::kTool || id == pod_id::kColour) && e.extent.height > 0) e.user_hidden = false;
  }
  // The room taken in the corner itself, whether by the corner pod or by the picker docked in its
  // place.
  const pods::Extent corner = PodExtent(right ? pod_id::kColour : pod_id::kTool);
  const std::vector<pods::CornerPlace> places = pods::LayoutCorner(entries, corner);
  for (int32_t i = 0; i < array.count; ++i) {
    const pods::CornerPlace& place = places[static_cast<size_t>(i)];
    // The widget is fetched without a null test below, so a separator's slot must come back from
    // LayoutCorner as not placed.
    if (!place.placed) continue;
    PlaceFromCorner(array.data[i]->GetWidget(), place.x, place.y, right);
  }
}

// The room a pod takes: its widget's size while visible; for the two corner pods otherwise the
// size of the docked picker that stands in for them; else zero. A docked picker 300 by 320 counts
// as 280 by 300.
pods::Extent CTN3PodManager::PodExtent(int32_t pod_id) {
  CTN3Pod* pod = FindPod(pod_id);
  CWidget* widget = pod != nullptr ? pod->GetWidget() : nullptr;
  if (Visible(widget)) return {widget->GetWidth(), widget->GetHeight()};
  if (pod_id == pod_id::kTool || pod_id == pod_id::kColour) {
    CTN5Pane* picker = DockedPicker(pod_id == pod_id::kTool ? kToolPickerPaneId : kColourPickerPaneId);
    // While DockPicker runs, the state it was told counts for that picker, not what the pane says
    // of itself. With no picker both pointers may be null and compare equal; the null test on the
    // next line settles that case.
    const bool shown = picker == changing_picker_ ? changing_shown_ != 0 : picker != nullptr && picker->IsShown();
    if (picker != nullptr && shown) {
      CWidget* root = picker->GetRootWidget();
      return {root->GetWidth() - 20, root->GetHeight() - 20};
    }
  }
  return {};
}

// Searches the left and right groups, not the top one. Null when nothing matches, and callers pass
// PaneToPod's -1 straight in relying on that.
CTN3Pod* CTN3PodManager::FindPod(int32_t pod_id) const {
  for (const vCArray<CTN3Pod*>* group : {&left_, &right_}) {
    for (int32_t i = 0; i < group->count; ++i) {
      if (group->data[i] != nullptr && group->data[i]->GetControlId() == pod_id) return group->data[i];
    }
  }
  return nullptr;
}

// Compares pointers and gives -1 for a pod in neither corner group. Layout reads its argument as a
// mask, and -1 has all bits set, so test the pod before passing this result on.
int32_t CTN3PodManager::GroupOfPod(const CTN3Pod* pod) const {
  if (pod == nullptr) return -1;
  for (int32_t i = 0; i < left_.count; ++i) {
    if (left_.data[i] == pod) return kPodGroupLeft;
  }
  for (int32_t i = 0; i < right_.count; ++i) {
    if (right_.data[i] == pod) return kPodGroupRight;
  }
  return -1;
}

// Rows with pod 0 or pane 0 are left out of the match, so neither a separator nor the glass row
// can answer. Pane 124000 gives the stencil pod; a pane without a pod gives -1.
int32_t CTN3PodManager::PaneToPod(int32_t pane_id) {
  for (const PodRow& row : kPodRows) {
    if (row.pod != 0 && row.pane != 0 && row.pane == pane_id) return row.pod;
  }
  return -1;
}

// The reverse lookup. SetPodHidden reads the -1 as there being no panel that could stand in the
// pod's place.
int32_t CTN3PodManager::PodToPane(int32_t pod_id) {
  for (const PodRow& row : kPodRows) {
    if (row.pod != 0 && row.pod == pod_id && row.pane != 0) return row.pane;
  }
  return -1;
}

// Looks the pane up without asking for it to be made; a pane that doesn't exist counts as not
// shown.
int32_t CTN3PodManager::IsPaneShown(int32_t pane_id) const {
  CTN3UIManager* ui = GetAppUIManager();
  CTN5Pane* pane = ui != nullptr ? ui->GetPane(pane_id) : nullptr;
  return pane != nullptr && pane->IsShown() ? 1 : 0;
}

// Docked means that the pane has a root widget but no window of its own. It says nothing about
// being shown, so callers test IsShown as well.
CTN5Pane* CTN3PodManager::DockedPicker(int32_t pane_id) const {
  CTN3UIManager* ui = GetAppUIManager();
  CTN5Pane* pane = ui != nullptr ? ui->GetPane(pane_id) : nullptr;
  if (pane == nullptr || pane->GetWindow() != nullptr || pane->GetRootWidget() == nullptr) return nullptr;
  return pane;
}

// Hands the container over with the request, so it gives null until ShowPods has found the
// container.
CTN5Pane* CTN3PodManager::GetOrCreatePicker(int32_t pane_id) {
  CTN3UIManager* ui = GetAppUIManager();
  if (ui == nullptr || container_ == nullptr) return nullptr;
  return ui->GetPane(pane_id, this, 1, container_);
}

// Puts the picker flush into its bottom corner. In a container of 1200 by 800, a picker of 300 by
// 320 goes to x 900, y 480 on the right and x 0, y 480 on the left. The picker must already have
// its root widget.
void CTN3PodManager::PlacePicker(CTN5Pane* picker, int32_t group) {
  if (picker == nullptr || container_ == nullptr) return;
  CWidget* root = picker->GetRootWidget();
  WidgetLayoutSpec& spec = root->GetLayoutSpec();
  spec = WidgetLayoutSpec{};
  spec.width_value = static_cast<float>(root->GetWidth());
  spec.height_value = static_cast<float>(root->GetHeight());
  // Unlike the pods, the picker is placed from the top left in fixed numbers, so it has to be
  // placed anew after each change of the container's size.
  spec.x_value = static_cast<float>(group == kPodGroupLeft ? 0 : container_->GetWidth() - root->GetWidth());
  spec.y_value = static_cast<float>(container_->GetHeight() - root->GetHeight());
  root->Layout(0);
  (void)picker->StorePanelState();
}

// Takes a mask of groups. Floating pickers and docked ones that are not shown keep their place.
ResultCode CTN3PodManager::PlaceDockedPickers(int32_t groups) {
  for (const int32_t group : {kPodGroupLeft, kPodGroupRight}) {
    if ((groups & group) == 0) continue;
    CTN5Pane* picker = DockedPicker(group == kPodGroupLeft ? kToolPickerPaneId : kColourPickerPaneId);
    if (picker != nullptr && picker->IsShown()) PlacePicker(picker, group);
  }
  return kResultSuccess;
}

// Re-places what is worked out from the container's present size. Called on a resize while the
// pods show, and by ShowPods for resizes that came while they were hidden.
void CTN3PodManager::FollowContainerSize() {
  if (menu_bar_ != nullptr) {
    menu_bar_->LayoutSections(0);
    menu_bar_->PositionSections(4);
  }
  PlaceDockedPickers(kPodGroupsAll);
}

// Looks the picker up as docked; a floating one gives null, DockPicker then does nothing, and the
// corner pod stays as it is.
ResultCode CTN3PodManager::DockToolPicker(int32_t shown) {
  return DockPicker(DockedPicker(kToolPickerPaneId), kPodGroupLeft, shown);
}

ResultCode CTN3PodManager::DockColourPicker(int32_t shown) {
  return DockPicker(DockedPicker(kColourPickerPaneId), kPodGroupRight, shown);
}

// Swaps a corner pod and its picker. Shown, the picker is placed and the pod hidden; otherwise the
// pod comes back unless the user has hidden it. The group is then laid out around whichever of the
// two holds the corner.
ResultCode CTN3PodManager::DockPicker(CTN5Pane* picker, int32_t group, int32_t shown) {
  if (picker == nullptr) return kResultSuccess;
  const int32_t corner_id = group == kPodGroupLeft ? pod_id::kTool : pod_id::kColour;
  CTN3Pod* corner = FindPod(corner_id);
  CWidget* pod = corner != nullptr ? corner->GetWidget() : nullptr;
  if (shown != 0) {
    PlacePicker(picker, group);
    if (pod != nullptr) pod->SetVisible(0, 0);
  } else if (pod != nullptr && IsPodHidden(corner_id) == 0) {
    pod->SetVisible(1, 0);
  }
  // The corner's pods step aside by what the picker takes beyond its corner
  // pod and come back by as much.
  changing_picker_ = picker;
  // PodExtent reads this pair during the Layout call below. It is cleared straight afterwards, so
  // that later layouts go by the pane's own state again.
  changing_shown_ = shown;
  Layout(group);
  changing_picker_ = nullptr;
  return kResultSuccess;
}

// ---- pods the user hides ----

int32_t CTN3PodManager::IsPodHidden(int32_t pod_id) const {
  for (int32_t i = 0; i < hidden_pods_.count; ++i) {
    if (hidden_pods_.data[i] == pod_id) return 1;
  }
  return 0;
}

// Hiding just records the id and leaves the widget to the layout. A pod that is already out of
// sight, say because its panel is open, needs no new layout.
ResultCode CTN3PodManager::SetPodHidden(int32_t pod_id, int32_t hide) {
  CTN3Pod* pod = FindPod(pod_id);
  if (hide != 0) {
    if (IsPodHidden(pod_id) == 0) {
      const ResultCode added = hidden_pods_.Add(pod_id);
      if (added != kResultSuccess) return added;
    }
    if (pod != nullptr && Visible(pod->GetWidget())) Layout(GroupOfPod(pod));
  } else {
    bool removed = false;
    // Runs backwards so that RemoveAt doesn't shift entries still to be looked at; it goes on
    // after a match, which clears duplicates as well.
    for (int32_t i = hidden_pods_.count - 1; i >= 0; --i) {
      if (hidden_pods_.data[i] != pod_id) continue;
      hidden_pods_.RemoveAt(i);
      removed = true;
      const int32_t pane = PodToPane(pod_id);
      // The pod returns at once only if its panel is not open. Otherwise it stays away, and the
      // message for the panel's dismissal brings it back, since the id is no longer in the list.
      if (pod != nullptr && pod->GetWidget() != nullptr && !Visible(pod->GetWidget()) &&
          (pane == -1 || IsPaneShown(pane) == 0)) {
        pod->GetWidget()->SetVisible(1, 0);
      }
    }
    if (removed && pod != nullptr) Layout(GroupOfPod(pod));
  }
  if (container_ != nullptr) container_->InvalidateExtent(1);
  return kResultSuccess;
}

ResultCode CTN3PodManager::WriteHiddenPods(vCStream* settings) {
  // With nothing hidden no record is written at all.
  if (settings == nullptr || hidden_pods_.count == 0) return kResultSuccess;
  vCMemFile record;
  for (int32_t i = 0; i < hidden_pods_.count; ++i) {
    // Each id is a small chunk of its own with tag 0, and the whole run is wrapped in one chunk
    // tagged kHiddenPodsRecord. ReadHiddenPods expects this inner form.
    const ResultCode written = WriteChunkInt32(&record, 0, hidden_pods_.data[i]);
    if (written != kResultSuccess) return written;
  }
  return WriteChunkBytes(settings, kHiddenPodsRecord, record.OwnedBlockData(), static_cast<int32_t>(record.GetLength()));
}

// Adds the ids found to the list without clearing it first; an id already there is not added
// twice. Ids read before a damaged spot are kept.
ResultCode CTN3PodManager::ReadHiddenPods(vCMemFile* record) {
  if (record == nullptr) return kResultBadParameter;
  record->Rewind();
  const int64_t end = record->GetLength();
  for (;;) {
    const int64_t start = record->GetPosition();
    // Too few bytes for another header is the normal end of the record.
    if (end - start < kChunkHeaderSize) return kResultSuccess;
    uint32_t tag = 0;
    int64_t size = 0;
    const ResultCode read_tag = record->ReadUInt32(tag);
    if (read_tag != kResultSuccess) {
      if (CTN3UIManager* ui = GetAppUIManager()) ui->ShowErrorText(read_tag, kHiddenPodsDamagedText);
      return kResultHandled;
    }
    // The size is checked against what is left after the header, so the seek below can neither
    // overflow nor pass the end. With 4 bytes left, a size of 5 ends the reading.
    if (record->ReadInt64(size) != kResultSuccess || size < 0 || size > end - start - kChunkHeaderSize) {
      return kResultSuccess;
    }
    // Chunks with another tag, or too short for an id, are stepped over rather than refused.
    if (tag == 0 && size >= 4) {
      int32_t id = 0;
      if (record->ReadInt32(id) != kResultSuccess) return kResultCreateFailed;
      if (IsPodHidden(id) == 0) hidden_pods_.Add(id);
    }
    // Counted from the chunk's start, not from where the reading stopped, so a chunk longer than
    // its id is passed over whole. The size is not negative, so each round moves forward by at
    // least a header.
    if (record->Seek(start + kChunkHeaderSize + size) != kResultSuccess) return kResultSuccess;
  }
}

// ---- pickers ----

ResultCode CTN3PodManager::TogglePicker(int32_t pane_id) {
  // While the container is hidden the command has no effect. Otherwise an existing picker is
  // dismissed or shown, and one that doesn't exist yet is made and shown.
  if (!Visible(container_)) return kResultSuccess;
  CTN3UIManager* ui = GetAppUIManager();
  if (ui == nullptr) return kResultSuccess;
  if (CTN5Pane* open = ui->GetPane(pane_id)) {
    if (open->IsShown()) return open->Dismiss(1, 1, kPaneResultCancel);
    return open->Show(1, 1, 0, 0, nullptr);
  }
  CTN5Pane* made = GetOrCreatePicker(pane_id);
  if (made == nullptr) return kResultCreateFailed;
  return made->Show(1, 1, 0, 0, nullptr);
}

// Retracts or brings back both docked pickers and the menu strip together. A picker that doesn't
// exist yet is made first, so it can be counted and shown.
ResultCode CTN3PodManager::RetractAll() {
  int32_t shown = 0;
  int32_t hidden = 0;
  CTN5Pane* pickers[2] = {GetOrCreatePicker(kToolPickerPaneId), GetOrCreatePicker(kColourPickerPaneId)};
  for (CTN5Pane*& picker : pickers) {
    // A floating picker is left out of both the count and the change.
    if (picker != nullptr && picker->GetWindow() != nullptr) picker = nullptr;
    if (picker == nullptr) continue;
    (picker->IsShown() ? shown : hidden) += 1;
  }
  {
    HoldBackdrop hold(RootBackdropOf(container_));
    // Brought back just when more are hidden than shown. Both hidden gives 0 < 2 and opens them;
    // one of each gives 1 < 1, which is false, so the open one is retracted too. With both
    // floating it is 0 < 0 and the strip is hidden.
    const bool bring_back = shown < hidden;
    for (CTN5Pane* picker : pickers) {
      if (picker == nullptr) continue;
      if (bring_back) {
        if (!picker->IsShown()) picker->Show(0, 1, 0, 0, nullptr);
      } else if (picker->IsShown()) {
        picker->Dismiss(1, 1, kPaneResultCancel);
      }
    }
    if (menu_strip_ != nullptr) menu_strip_->SetVisible(bring_back ? 1 : 0, 0);
  }
  // After the strip's change and outside the hold: the inset and the guide buttons' place both
  // depend on whether the strip shows.
  ReportCanvasInset();
  PlaceGuideButtons();
  // Drawn at once: nothing was drawn while held, and the pickers' fades go
  // on only while the window draws.
  if (container_ != nullptr) container_->InvalidateExtent(1);
  return kResultSuccess;
}

// ---- under the pen ----

ResultCode CTN3PodManager::RecordHideAreas() {
  // A null or hidden widget counts as success and gets no record. Once added, a record belongs to
  // hide_records_.
  const auto record_area = [this](CWidget* widget) {
    if (!Visible(widget)) return kResultSuccess;
    CTN3PodHideData* record = new CTN3PodHideData();
    if (record == nullptr) return kResultCreateFailed;
    record->widget = widget;
    // The frame is kept as it is at the start of the stroke, and HideUnderPoint tests the pen
    // against this copy.
    record->rect = widget->GetFrame();
    if (hide_records_.Add(record) != kResultSuccess) {
      delete record;
      return kResultCreateFailed;
    }
    return kResultSuccess;
  };
  for (const vCArray<CTN3Pod*>* group : {&left_, &right_}) {
    for (int32_t i = 0; i < group->count; ++i) {
      CTN3Pod* pod = group->data[i];
      const ResultCode recorded = record_area(pod != nullptr ? pod->GetWidget() : nullptr);
      if (recorded != kResultSuccess) return recorded;
    }
  }
  for (CWidget* strip : {menu_strip_, guide_strip_}) {
    const ResultCode recorded = record_area(strip);
    if (recorded != kResultSuccess) return recorded;
  }
  return kResultSuccess;
}

ResultCode CTN3PodManager::HideUnderPoint(int32_t x, int32_t y) {
  // The stroke holds the heartbeat to itself: its pen moves step the fades.
  StepFades();
  // A record is used up by its first hit: the widget moves to pen_hidden_ and further points over
  // the same place don't touch it. Running backwards keeps the removal from skipping a record.
  for (int32_t i = hide_records_.count - 1; i >= 0; --i) {
    CTN3PodHideData* record = hide_records_.data[i];
    if (record->widget == nullptr || !pods::ContainsInclusive(record->rect, x, y)) continue;
    FadeVisible(record->widget, 0);
    pen_hidden_.Add(record->widget);
    delete record;
    hide_records_.RemoveAt(i);
  }
  return kResultSuccess;
}

ResultCode CTN3PodManager::ShowHiddenPods() {
  for (int32_t i = 0; i < pen_hidden_.count; ++i) {
    // The fade is cancelled before the widget is shown: a fade-out left running would hide it
    // again at its end. A fade that has already finished put the opacity back itself, and then
    // this finds nothing to do.
    CancelFade(pen_hidden_.data[i]);
    pen_hidden_.data[i]->SetVisible(1, 0);
  }
  // The records go first, then the array that points at them is emptied. Widgets the pen never
  // reached have records here but were not changed.
  for (int32_t i = 0; i < hide_records_.count; ++i) delete hide_records_.data[i];
  hide_records_.RemoveAt(0, hide_records_.count);
  pen_hidden_.RemoveAt(0, pen_hidden_.count);
  if (container_ != nullptr) container_->InvalidateExtent(1);
  return kResultSuccess;
}

// ---- presses ----

ResultCode CTN3PodManager::UpdateToolSizeLabel(float size) {
  // HandleMessage passes -1 when it knows that the size changed but has no value to give. Before
  // the tool pod exists this does nothing.
  CTN3ToolPod* tool = dynamic_cast<CTN3ToolPod*>(FindPod(pod_id::kTool));
  return tool != nullptr ? tool->UpdateSizeLabel(size, 1) : kResultSuccess;
}

ResultCode CTN3PodManager::OnPodPressed(CTN3Pod* pod) {
  // Follows a press in a loop of its own until the button comes up or the press has become long.
  // kResultHandled tells the caller that the press opened a menu or changed the size; a short
  // press gives kResultSuccess.
  if (pod == nullptr || pod->GetWidget() == nullptr) return kResultSuccess;
  CWidget* widget = pod->GetWidget();
  const int32_t id = pod->GetControlId();
  const uint32_t start = plat::MillisecondClock();
  if (HasLongPress(id)) {
    bool long_press = false;
    {
      // The inner scope ends the capture before the menu opens.
      WidgetCapture capture(widget);
      while (PumpWhileButtonDown()) {
        // Long once the time has passed with the button still held: a busy
        // program may look at its clock long after a quick click came up.
        if (pods::IsLongPress(plat::MillisecondClock() - start) && IsMouseOrPenButtonDown()) {
          long_press = true;
          break;
        }
      }
    }
    // Catches a press that was held long enough but whose button came up before the loop looked at
    // the clock.
    if (!long_press && pods::IsLongPress(PressHeldMilliseconds(start))) long_press = true;
    if (!long_press) return kResultSuccess;
    ShowPodMenu(pod);
    return kResultHandled;
  }
  if (id != pod_id::kTool) return kResultSuccess;

  float size = 0.0f;
  // The size stays 0 if nobody answers, and the drag then starts from there.
  Ask(this, pod_msg::kToolSize, &size);
  pods::ToolPodPress press;
  press.Begin(size, PointerInWidget(widget).x, start);
  {
    WidgetCapture capture(widget);
    while (PumpWhileButtonDown()) {
      if (press.TimedOut(plat::MillisecondClock()) && IsMouseOrPenButtonDown()) break;
      // False means that this move gives no new size, so nothing is sent.
      if (!press.Move(PointerInWidget(widget).x)) continue;
      PodToolProperty property{pod_msg::kToolSizeProperty, press.Size()};
      const ResultCode set = Tell(this, pod_msg::kToolProperty, &property);
      if (!IsSuccess(set)) return set;
      float shown = press.Size();
      const int64_t p = ParamFromPointer(&shown);
      // The new size also goes to the manager's own handler, so the pod's label follows the drag.
      // The message carries the address of a local variable, good for the length of this call.
      HandleMessage(pod_msg::kToolSize, this, ParamLow(p), ParamHigh(p), 1);
    }
  }
  // Tested before the time: a slow drag has lasted long enough for a long press too, but must not
  // open the menu.
  if (press.IsDragging()) return kResultHandled;
  if (!pods::IsLongPress(PressHeldMilliseconds(start))) return kResultSuccess;
  ShowPodMenu(pod);
  return kResultHandled;
}

// Makes the same choices as OnPodPressed for presses that arrive in phases: 0 begins, 1 moves, and
// 2 ends. What the loop there keeps in local variables is kept between calls in phase_pod_ and
// phase_press_.
ResultCode CTN3PodManager::OnPodPressPhase(CTN3Pod* pod, int32_t x, int32_t, int32_t phase) {
  if (pod == nullptr) return kResultSuccess;
  const int32_t id = pod->GetControlId();
  const uint32_t now = plat::MillisecondClock();
  if (HasLongPress(id)) {
    if (phase == 0) {
      phase_pod_ = pod;
      // These pods have no size to drag, so 0 will do; just the start time is used later.
      phase_press_.Begin(0.0f, x, now);
      return kResultSuccess;
    }
    if (phase == 2 && phase_pod_ == pod) {
      phase_pod_ = nullptr;
      if (pods::IsLongPress(now - phase_press_.Start())) {
        ShowPodMenu(pod);
        return kResultHandled;
      }
    }
    return kResultSuccess;
  }
  if (id != pod_id::kTool) return kResultSuccess;
  if (phase == 0) {
    float size = 0.0f;
    Ask(this, pod_msg::kToolSize, &size);
    phase_pod_ = pod;
    phase_press_.Begin(size, x, now);
    return kResultSuccess;
  }
  // Moves and ends count for the pod the press began on; others are ignored.
  if (phase_pod_ != pod) return kResultSuccess;
  if (phase == 1) {
    // Once dragging, a move that gives no new size is still reported as handled.
    if (!phase_press_.Move(x)) return phase_press_.IsDragging() ? kResultHandled : kResultSuccess;
    PodToolProperty property{pod_msg::kToolSizeProperty, phase_press_.Size()};
    const ResultCode set = Tell(this, pod_msg::kToolProperty, &property);
    if (!IsSuccess(set)) return set;
    float shown = phase_press_.Size();
    const int64_t p = ParamFromPointer(&shown);
    HandleMessage(pod_msg::kToolSize, this, ParamLow(p), ParamHigh(p), 1);
    return kResultHandled;
  }
  // Cleared before the outcome is decided, so no way out of the end phase leaves the press open.
  phase_pod_ = nullptr;
  if (phase_press_.IsDragging()) return kResultHandled;
  if (pods::IsLongPress(now - phase_press_.Start())) {
    ShowPodMenu(pod);
    return kResultHandled;
  }
  return kResultSuccess;
}

// Serves both long presses and right clicks. The colour, presets and stencil pods may be answered
// in their own way first; the rest get the resource menu from MenuOfPod.
ResultCode CTN3PodManager::ShowPodMenu(CTN3Pod* pod) {
  if (pod == nullptr) return kResultSuccess;
  const int32_t id = pod->GetControlId();
  int32_t menu = MenuOfPod(id);
  if (id == pod_id::kColour) {
    int32_t tracing_colours = 0;
    CImage* tracing = nullptr;
    Ask(this, pod_msg::kTracingColours, &tracing_colours);
    Ask(this, pod_msg::kTracingImage, &tracing);
    // The colour pod's own menu needs both tracing colours switched on and a tracing image
    // present. If either is missing, the floating picker is opened instead and the method ends
    // here.
    if (tracing_colours == 0 || tracing == nullptr) {
      // The floating colour picker, with the colour as it stands.
      ColourState state;
      Ask(this, 0xFF001187u, &state);
      // The colour is handed on fully opaque, whatever alpha it had.
      state.primary.alpha = 1.0f;
      CTN3UIManager* ui = GetAppUIManager();
      const CommandId floating = FindCommandIdByName(vCString(u"CID_TriggerFloatingColour"));
      if (ui != nullptr && floating != kNoCommand) {
        const int64_t p = ParamFromPointer(&state);
        // Opened for nobody, the picker hands its colour to the UI manager,
        // which makes it the tools' colour.
        ui->ExecuteCommand(floating, ParamLow(p), ParamHigh(p), nullptr, 0);
      }
      return kResultSuccess;
    }
  }
  if (id == pod_id::kPresets) {
    // The current tool's presets, at no particular point.
    CTN3UIManager* ui = GetAppUIManager();
    CTN3PresetManager* presets = ui != nullptr ? ui->GetPresetManager() : nullptr;
    // Ends here with or without a preset manager; the resource menu below is not tried.
    return presets != nullptr ? presets->ShowPresetMenu(nullptr) : kResultSuccess;
  }
  if (id == pod_id::kStencils) {
    // The stencil library's menu: the pod's entries, then its categories.
    CTN3UIManager* ui = GetAppUIManager();
    // Without a library the code falls through to the pod's resource menu.
    if (CTN3StencilLibrary* library = ui != nullptr ? ui->GetStencilLibrary() : nullptr)
      return library->ShowLibraryMenu(pod->GetWidget());
  }
  if (menu == 0) return kResultSuccess;
  CTN3MenuInfo info;
  info.menu_resource_id = menu;
  info.anchor_widget = pod->GetWidget();
  info.anchor_point = 6;
  if (id == pod_id::kLayer) {
    // The layer menu's commands act on the layer it was opened for.
    int32_t layer = 0;
    Ask(this, kCurrentLayerIndex, &layer);
    // Stored when the menu opens, so the commands keep to that layer even if the current one
    // changes while the menu is up. The index is 0 if nobody answers.
    const ResultCode added = AddMenuCustomData(info.custom_data, CTN3MenuCustomData(kMenuLayerKey, layer));
    if (added != kResultSuccess) return added;
  }
  ShowControlMenu(info, this);
  return kResultSuccess;
}

// The picker pods open their pane, the trace pod chooses between two commands, and the others run
// the command of their table row.
ResultCode CTN3PodManager::OnPodClicked(CTN3Pod* pod) {
  if (pod == nullptr) return kResultSuccess;
  const int32_t id = pod->GetControlId();
  CTN3UIManager* ui = GetAppUIManager();
  if (id == pod_id::kTool || id == pod_id::kColour) {
    CTN5Pane* picker = GetOrCreatePicker(id == pod_id::kTool ? kToolPickerPaneId : kColourPickerPaneId);
    if (picker == nullptr) {
      if (ui != nullptr) ui->ReportErrorText(kResultCreateFailed, ui_text::kPaneNotMade);
      return kResultSuccess;
    }
    // Shows and doesn't toggle: while the picker is docked and shown, its pod is hidden, so there
    // is no second click to close it.
    return picker->Show(0, 1, 0, 0, nullptr);
  }
  if (ui == nullptr) return kResultSuccess;
  if (id == pod_id::kTrace) {
    CImage* tracing = nullptr;
    Ask(this, pod_msg::kTracingImage, &tracing);
    // With an image, or with the panel already open, the click toggles the panel; with neither it
    // loads an image first.
    const bool panel = tracing != nullptr || IsPaneShown(118601) != 0;
    const CommandId command = FindCommandIdByName(panel ? vCString(u"Toggle Trace Panel") : vCString(u"Load Tracing Image"));
    if (command != kNoCommand) ui->ExecuteCommand(command, 0, 0, panel ? this : nullptr, 0);
    return kResultSuccess;
  }
  for (const PodRow& row : kPodRows) {
    if (row.pod != id || row.command == nullptr) continue;
    // A name that gives no command is passed over, and a pod without a row or command, such as the
    // spare one, does nothing.
    const CommandId command = FindCommandIdByName(CommandText(row.command));
    if (command != kNoCommand) ui->ExecuteCommand(command, 0, 0, this, 0);
  }
  return kResultSuccess;
}

// ---- looks ----

ResultCode CTN3PodManager::SetShade(int32_t shade, int32_t redraw, int32_t force) {
  // The new shade is stored even if the pods are hidden and can't take it now; ShowPods later
  // applies the UI's mode with force.
  if (shade == shade_ && force == 0) return kResultSuccess;
  shade_ = shade;
  if (container_ == nullptr || (!Visible(container_) && force == 0)) return kResultSuccess;
  for (const vCArray<CTN3Pod*>* group : {&left_, &right_}) {
    for (int32_t i = 0; i < group->count; ++i) {
      if (group->data[i] != nullptr) group->data[i]->SetShade(shade, 0);
    }
  }
  for (int32_t i = 0; i < guide_buttons::kButtonCount; ++i) {
    if (CTN2Control* button = GuideButtonControl(guide_strip_, i)) (void)button->SetShade(shade, 0);
  }
  if (redraw != 0) container_->InvalidateExtent(1);
  return kResultSuccess;
}

ResultCode CTN3PodManager::ReportCanvasInset() {
  if (!Visible(container_)) return kResultSuccess;
  // All four values are asked for first and sent back after the first two are replaced, so the
  // other two keep what they had. A strip 40 high makes the second value 45; without a visible
  // strip it is 5.
  int32_t inset[4] = {0, 0, 0, 0};
  Ask(this, pod_manager_msg::kCanvasInset, inset);
  inset[0] = 5;
  inset[1] = 5 + MenuStripHeight();
  Tell(this, pod_manager_msg::kCanvasInset, inset);
  return kResultSuccess;
}

// ---- fades ----

void CTN3PodManager::FadeVisible(CWidget* widget, int32_t visible) {
  // Begins a fade that StepFades carries on and ends. A widget has at most one fade in the list.
  if (widget == nullptr) return;
  // Brought to 0 or 1 because it is compared with stored values and with the widget's state below.
  visible = visible != 0 ? 1 : 0;
  const uint32_t now = plat::MillisecondClock();
  for (int32_t i = 0; i < fades_.count; ++i) {
    Fade& fade = fades_.data[i];
    if (fade.widget != widget) continue;
    if (fade.visible != visible) {
      // Turned back where it stands.
      fade.visible = visible;
      // The fade sets out from the present, half-faded opacity, but rest is left alone: reading it
      // anew here would make that half-faded value the widget's normal one.
      fade.from = widget->GetOpacity();
      fade.start = now;
    }
    // A second request in the same direction lets the running fade go on and doesn't restart its
    // clock.
    return;
  }
  if ((widget->IsVisible() != 0 ? 1 : 0) == visible) return;
  Fade fade;
  fade.widget = widget;
  fade.visible = visible;
  // No fade is running for this widget, so its present opacity is its normal one.
  fade.rest = widget->GetOpacity();
  fade.from = visible != 0 ? 0 : fade.rest;
  fade.start = now;
  if (fades_.Add(fade) != kResultSuccess) {
    // If the fade can't be stored, the change is made at once instead of being lost.
    widget->SetVisible(visible, 0);
    return;
  }
  if (visible != 0) {
    // Made transparent before it becomes visible, so it can't appear at full opacity for a moment.
    widget->SetOpacity(0, 0);
    widget->SetVisible(1, 0);
  }
}

// Moves each fade on by the clock, not by the number of calls, so heartbeat and pen moves may both
// call it without speeding the fades up.
void CTN3PodManager::StepFades() {
  const uint32_t now = plat::MillisecondClock();
  for (int32_t i = fades_.count - 1; i >= 0; --i) {
    // A copy, since the entry is removed below while its values are still needed.
    const Fade fade = fades_.data[i];
    const uint32_t to = fade.visible != 0 ? fade.rest : 0;
    // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 gives 32.
    const uint32_t elapsed = now - fade.start;
    if (elapsed < kPodFadeMilliseconds) {
      // Signed and wide, because the span is negative when fading out: from 200 to 0 it is -200,
      // and halfway through the opacity is 100.
      const int64_t span = static_cast<int64_t>(to) - static_cast<int64_t>(fade.from);
      const int64_t at = static_cast<int64_t>(fade.from) + span * elapsed / kPodFadeMilliseconds;
      fade.widget->SetOpacity(static_cast<uint32_t>(at), 1);
      continue;
    }
    fades_.RemoveAt(i);
    // The normal opacity is put back after a fade-out too, so the widget has it when it is next
    // made visible.
    fade.widget->SetOpacity(fade.rest, fade.visible);
    if (fade.visible == 0) fade.widget->SetVisible(0, 1);
  }
}

// Drops the fade and restores the normal opacity, but leaves the visibility to the caller.
void CTN3PodManager::CancelFade(CWidget* widget) {
  for (int32_t i = fades_.count - 1; i >= 0; --i) {
    if (fades_.data[i].widget != widget) continue;
    widget->SetOpacity(fades_.data[i].rest, 0);
    fades_.RemoveAt(i);
  }
}

int32_t CTN3PodManager::IsFading(const CWidget* widget) const {
  for (int32_t i = 0; i < fades_.count; ++i) {
    if (fades_.data[i].widget == widget) return 1;
  }
  return 0;
}

int32_t CTN3PodManager::OnContainerHeartbeat(void* manager, CWidget*) {
  // The pointer is the manager that Build registered with the container.
  if (manager != nullptr) static_cast<CTN3PodManager*>(manager)->StepFades();
  return 0;
}

// Shows the glass pod just while a wet tool is current and auto clean is off. If the tool is not
// wet, the second question is not asked.
void CTN3PodManager::GlassCheck(int32_t refresh) {
  CTN3GlassPod* glass = dynamic_cast<CTN3GlassPod*>(FindPod(pod_id::kGlass));
  if (glass == nullptr || glass->GetWidget() == nullptr) return;
  int32_t wet = 0;
  Ask(this, pod_manager_msg::kIsWetTool, &wet);
  int32_t auto_clean = 0;
  if (wet != 0) Ask(this, pod_manager_msg::kAutoClean, &auto_clean);
  const bool wanted = wet != 0 && auto_clean == 0;
  // Nothing to change, so no new layout; this keeps the many messages that lead here cheap.
  if (wanted == Visible(glass->GetWidget())) return;
  glass->GetWidget()->SetVisible(wanted ? 1 : 0, 0);
  glass->SetTint(0xFFFFFFFFu, 0, 1);
  // The right group closes or opens the gap. If the user has hidden the glass pod, this layout
  // also hides it again.
  Layout(kPodGroupRight);
  if (refresh != 0 && container_ != nullptr) container_->InvalidateExtent(1);
}

// ---- messages ----

ResultCode CTN3PodManager::HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                         int32_t set) {
  using namespace pod_manager_msg;
  // The two halves are joined for messages that carry one wide value or a pointer. The pods looked
  // up below are null until they are built, so the cases test the one they use.
  const int64_t param = JoinParam(low, high);
  auto* layer = dynamic_cast<CTN3LayerPod*>(FindPod(pod_id::kLayer));
  auto* colour = dynamic_cast<CTN3ColourPod*>(FindPod(pod_id::kColour));
  auto* trace = dynamic_cast<CTN3TracePod*>(FindPod(pod_id::kTrace));
  auto* refs = dynamic_cast<CTN3RefsPod*>(FindPod(pod_id::kRefs));
  auto* glass = dynamic_cast<CTN3GlassPod*>(FindPod(pod_id::kGlass));
  auto* tool = dynamic_cast<CTN3ToolPod*>(FindPod(pod_id::kTool));
  switch (message) {
    case kApplySettings:
    case 0xFF00120Au:
      if (refs != nullptr) refs->UpdateCount(1);
      // Just kApplySettings carries a project; for the other message the pointer must not be read,
      // so null is passed.
      if (layer != nullptr) layer->FitToPainting(message == kApplySettings ? PointerFromParam<CProjectInfo>(low, high) : nullptr);
      // The pods stand over another painting now: drawn again on it.
      if (message == kApplySettings && Visible(container_)) container_->InvalidateExtent(1);
      return kResultSuccess;
    case kStrokeBegins:
      return RecordHideAreas();
    case kStrokeEnded:
    case 0xFF00003Du:
    case 0xFF001005u:
    case 0xFF001011u:
    case 0xFF001013u:
    case 0xFF001035u:
    case 0xFF001087u:
      // For this run of messages the low half is itself the argument, unlike the next case, where
      // the parameter is the address of an index and a null address becomes -1.
      if (layer != nullptr) layer->UpdateThumbnail(low, 1);
      return kResultSuccess;
    case 0xFF00100Eu:
      if (layer != nullptr) {
        const int32_t* index = PointerFromParam<int32_t>(low, high);
        layer->UpdateThumbnail(index != nullptr ? *index : -1, 1);
      }
      return kResultSuccess;
    case kLayersChanged:
      if (layer != nullptr && low == 1 && high == 0) layer->UpdateThumbnail(-1, 1);
      return kResultSuccess;
    case kAutoClean:
      if (glass != nullptr && glass->GetWidget() != nullptr && set != 0) {
        const bool wanted = low == 0;
        if (wanted != Visible(glass->GetWidget())) {
          glass->GetWidget()->SetVisible(wanted ? 1 : 0, 0);
          glass->SetTint(0xFFFFFFFFu, 0, 1);
          Layout(kPodGroupRight);
        }
      }
      return kResultSuccess;
    case kPaintPickedUp:
      if (glass != nullptr) glass->SetTint(0x00FFFFFFu, 1, 0);
      return kResultSuccess;
    case pod_msg::kToolSize:
      if (set != 0) {
        const float* size = PointerFromParam<float>(low, high);
        if (size != nullptr) UpdateToolSizeLabel(*size);
      }
      return kResultSuccess;
    case pod_msg::kToolSizeChanged:
      if (set != 0) UpdateToolSizeLabel(-1.0f);
      return kResultSuccess;
    case kToolSettingChanging:
      if (set != 0 && param != 0 && tool != nullptr) {
        vCCmdTarget* current = nullptr;
        Ask(this, pod_msg::kCurrentTool, &current);
        // A setting may change on a tool that is not in use; the label follows just the current
        // one, recognised by its address.
        if (current != nullptr && ParamFromPointer(current) == param) tool->UpdateSizeLabel(-1.0f, 1);
      }
      GlassCheck(1);
      return kResultSuccess;
    case kToolChanged:
      if (tool != nullptr) {
        // A tool without a command is passed on as -1.
        tool->SetToolIcon(static_cast<int64_t>(PodToolCommand(static_cast<int32_t>(param))) == kNoCommand
                              ? -1
                              : static_cast<int64_t>(PodToolCommand(static_cast<int32_t>(param))));
        tool->UpdateSizeLabel(-1.0f, 1);
      }
      GlassCheck(0);
      return kResultSuccess;
    case kToolReset:
      GlassCheck(1);
      return kResultSuccess;
    case kTracingImageSet:
      if (trace != nullptr) trace->UpdateThumbnail(PointerFromParam<CImage>(low, high));
      if (colour != nullptr) {
        int32_t tracing_colours = 0;
        // The message brings the image but not the switch, so the switch is asked for.
        Ask(this, pod_msg::kTracingColours, &tracing_colours);
        colour->ShowTraceMark(tracing_colours);
      }
      return kResultSuccess;
    case pod_msg::kTracingColours:
      // The switch comes as the address of its value.
      if (set != 0 && colour != nullptr) {
        if (const int32_t* on = PointerFromParam<const int32_t>(low, high)) colour->ShowTraceMark(*on);
      }
      return kResultSuccess;
    case kTracingImageGone:
      if (trace != nullptr) trace->UpdateThumbnail(nullptr);
      if (colour != nullptr) colour->ShowTraceMark(0);
      return kResultSuccess;
    case kColourChanged:
      if (set != 0 && colour != nullptr) {
        if (const ColourState* state = PointerFromParam<ColourState>(low, high)) {
          // The alpha is forced to full, so 0x80FF0000 is shown as 0xFFFF0000.
          colour->SetColour(static_cast<int64_t>(ColourToARGB(state->primary) | 0xFF000000u), 1);
        }
      }
      return kResultSuccess;
    case pod_msg::kToolSizeProperty:
      return kResultSuccess;
    case control_msg::kPressed:
      // A sender that is not a pod becomes null in the cast, and the pod handlers return at once
      // for null.
      return OnPodPressed(dynamic_cast<CTN3Pod*>(sender));
    case control_msg::kClicked:
      if (sender != nullptr) return OnPodClicked(dynamic_cast<CTN3Pod*>(sender));
      return kResultSuccess;
    case control_msg::kRightClicked:
      return ShowPodMenu(dynamic_cast<CTN3Pod*>(sender));
    case control_msg::kPhasedDrag: {
      const int32_t* record = PointerFromParam<int32_t>(low, high);
      if (record == nullptr) return kResultSuccess;
      // The record holds x, y and the phase, in that order.
      return OnPodPressPhase(dynamic_cast<CTN3Pod*>(sender), record[0], record[1], record[2]);
    }
    case kBackdropResized:
      // A resize while hidden is not followed here; ShowPods makes up for it.
      if (Visible(container_)) FollowContainerSize();
      return kResultSuccess;
    case kPaneDocked:
    case kPaneUndocked: {
      // Docked, the picker stands in its corner pod's place as when it
      // shows there; floated out, it leaves the corner to the pod.
      auto* pane = dynamic_cast<CTN5Pane*>(sender);
      const int32_t pane_id = pane != nullptr ? pane->GetPaneId() : -1;
      if (pane_id != kToolPickerPaneId && pane_id != kColourPickerPaneId) return kResultSuccess;
      // The pane is passed on directly and not looked up through DockedPicker, which gives null
      // for a pane with its own window; the corner pod would then not come back on undocking.
      return DockPicker(pane, pane_id == kToolPickerPaneId ? kPodGroupLeft : kPodGroupRight,
                        message == kPaneDocked ? 1 : 0);
    }
    case kSettingsBeingWritten:
      return WriteHiddenPods(PointerFromParam<vCStream>(low, high));
    case control_msg::kUIColourChanged: {
      const uint32_t* colour = PointerFromParam<const uint32_t>(low, high);
      if (set == 0 || colour == nullptr) return kResultSuccess;
      for (vCArray<CTN3Pod*>* group : {&left_, &right_, &top_}) {
        for (int32_t i = 0; i < group->count; ++i) {
          if (group->data[i] != nullptr) group->data[i]->SetUIColour(*colour, 0);
        }
      }
      for (int32_t i = 0; i < guide_buttons::kButtonCount; ++i) {
        if (CTN2Control* button = GuideButtonControl(guide_strip_, i)) (void)button->SetUIColour(*colour, 0);
      }
      if (container_ != nullptr) container_->InvalidateExtent(1);
      return kResultSuccess;
    }
    case control_msg::kShadeChanged:
      // Not forced, so the same shade sent again costs nothing.
      return SetShade(low, 1, 0);
    case kPaneShownOrDismissed: {
      CTN5Pane* pane = dynamic_cast<CTN5Pane*>(sender);
      if (pane == nullptr) return kResultSuccess;
      const int32_t pane_id = pane->GetPaneId();
      // In this message a low half of 0 means shown and anything else dismissed, the reverse of
      // what DockToolPicker takes.
      if (pane_id == kToolPickerPaneId) return DockToolPicker(low == 0 ? 1 : 0);
      if (pane_id == kColourPickerPaneId) return DockColourPicker(low == 0 ? 1 : 0);
      const int32_t id = PaneToPod(pane_id);
      CTN3Pod* pod = FindPod(id);
      // A pod the user has hidden stays hidden when its panel closes.
      if (pod == nullptr || pod->GetWidget() == nullptr || IsPodHidden(id) != 0) return kResultSuccess;
      // The pod stands in for its closed panel: out of sight while the panel is open, back when it
      // is dismissed.
      pod->GetWidget()->SetVisible(low != 0 ? 1 : 0, 0);
      pod->Refresh(low != 0 ? 1 : 0);
      Layout(GroupOfPod(pod));
      if (container_ != nullptr) container_->InvalidateExtent(1);
      return kResultHandled;
    }
    case 0xFF001203u:
      return ReportCanvasInset();
    case 0xFF0010BDu:
    case 0xFF0010C3u:
      if (refs != nullptr) refs->UpdateCount(1);
      return kResultSuccess;
    default:
      return kResultSuccess;
  }
}
