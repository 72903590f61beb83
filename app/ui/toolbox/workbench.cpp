/*
 * Runs a docking layout around the canvas: a top bar, a side panel on the left and right that
 * stacks panes, and a guide strip, placed as children of the backdrop. Messages reach
 * HandleMessage, which passes drags, undocks, menu choices and shade changes to the methods that
 * do the work. Each side has an ordered pane list, and LayoutSide turns that order into positions,
 * so a method that changes a list ends by laying out the side or closing it. CreateBars must have
 * had a backdrop to build on first; until then much of the rest returns early on a null root_ or
 * top_bar_.
 */
#include "app/ui/toolbox/workbench.h"

#include <algorithm>
#include <cmath>

#include "app/canvas/canvas_stroke_loop.h"
#include "app/ui/controls/control.h"
#include "app/ui/controls/scroll_bar.h"
#include "app/ui/guide_buttons.h"
#include "app/ui/menu_bar.h"
#include "app/ui/menu_manager.h"
#include "app/ui/panel_state_manager.h"
#include "app/ui/panes/pane.h"
#include "app/ui/panes/pane_placement.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_messages.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/stepped_value.h"
#include "framework/core/text_list.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/rounded_rect_widget.h"
#include "framework/ui/widget.h"
#include "framework/ui/window_base.h"

namespace {

using namespace workbench;

constexpr uint32_t kPaneLaidOut = 0xFF00001Cu;   // from a docked pane: lay out after it
constexpr uint32_t kPaneUndocked = 0xFF00001Du;  // the pane id
constexpr uint32_t kWhereDocked = 0xFF00001Eu;   // 0: into two int32, side and index
// The new shade arrives in the low half of the parameter.
constexpr uint32_t kShadeChanged = 0xFF001134u;
constexpr uint32_t kPaintingOpened = 0xFF001203u;
constexpr uint32_t kFieldText = 0xFF001063u;     // a typed text, from a prompt or a bar field
constexpr uint32_t kMenuChoice = 0xFF001135u;    // sender: the menu's list id; the entry's value
constexpr uint32_t kBackdropResized = 0xFF00105Fu;
constexpr uint32_t kToolProperty = 0xFF001076u;  // {property, value}
constexpr uint32_t kToolSizeProperty = 0xB2D05E64u;
// The sender is the pressed control; its widget tells whether it was the menu button.
constexpr uint32_t kControlPressed = 0xFF00103Du;

// The workbench menu: the view menu's items, then the arrangement choices.
constexpr int32_t kViewMenuList = 100013;
// Each id serves twice, as the string to load and as the value of its menu entry, so a choice
// comes back as one of these numbers.
constexpr uint32_t kArrangementTexts[] = {0xB2D05E19u, 0xB2D060D1u, 0xB2D060D2u, 0xB2D060D3u, 0xB2D060D4u};
// The item ticked for arrangement choices 1 to 4.
constexpr uint32_t kArrangementTicks[] = {0xB2D060D3u, 0xB2D060D4u, 0xB2D060D1u, 0xB2D060D2u};
// The pickers and pods belong to the other layout.
constexpr uint32_t kPodToggles[] = {0xB2DFA0CFu, 0xB2DFA0D0u, 0xB2DFA249u, 0xB2DFA151u, 0xB2DFA152u, 0xB2DFA153u,
                                    0xB2DFA154u, 0xB2DFA158u, 0xB2DFA157u, 0xB2DFA156u, 0xB2DFA155u};

// Sent by address with kToolProperty, so the id must stay first and the value second, as that
// message expects.
struct ToolSizeProperty {
  uint32_t id = kToolSizeProperty;
  float value = 0.0f;
};

constexpr int32_t kSideScrollBar = 155402;
constexpr int32_t kSideFarPart = 155403;
// The side panel keeps its scroll area in user value 0 and its scroll bar,
// which it owns, in user object 0.
constexpr int32_t kPanelScrollBarSlot = 0;

// Panes that stay out of the side panels.
constexpr int32_t kNeverDocked[] = {109100, 109200, 122300, 129850, 155200, 156000, 156100};
// Asked only when saved places are restored in SetActive. A dragged pane is judged by the dockable
// flag of its drag record instead.
bool NeverDocks(int32_t pane_id) {
  for (const int32_t id : kNeverDocked)
    if (id == pane_id) return true;
  return false;
}

constexpr uint32_t kDarkPanel = 0xF0303030u;
constexpr uint32_t kLightPanel = 0xF0FFFFFFu;
// The bars slide one unit every 3 ms.
constexpr float kSlideInterval = 3.0f;
// With one unit per 3 ms, a top bar that has 45 units to go needs about 135 ms.
constexpr float kSlideStep = 1.0f;

// Pairs a tool button's widget id with the command it stands for; ToolButtonToCommand searches the
// table from the start.
struct ToolButton {
  int32_t widget;
  uint32_t command;
};

constexpr ToolButton kToolButtons[] = {
    {120145, 0xB2DFA072u}, {120146, 0xB2DFA081u}, {120147, 0xB2DFA073u}, {120148, 0xB2DFA078u},
    {120149, 0xB2DFA079u}, {120150, 0xB2DFA074u}, {120151, 0xB2DFA077u}, {120152, 0xB2DFA082u},
    {120153, 0xB2DFA07Du}, {120154, 0xB2DFA086u}, {120155, 0xB2DFA080u}, {120156, 0xB2DFA076u},
    {120157, 0xB2DFA075u}, {120158, 0xB2DFA07Fu}, {120159, 0xB2DFA07Au}, {120160, 0xB2DFA07Cu},
    {120161, 0xB2DFA087u}, {120162, 0xB2DFA083u}, {120163, 0xB2DFA088u}, {120164, 0xB2DFA07Eu},
    {120165, 0xB2DFA089u},
};

// A bar of the resource under the parent; null when it cannot be had.
CWidget* MakeBar(int32_t id, CWidget* parent) {
  CWidget* bar = CRoRectWidget::New(id, nullptr, nullptr);
  if (bar == nullptr) return nullptr;
  // The bar still belongs to this function if the parent refuses it, so it is destroyed here. With
  // no parent given, the caller gets a loose bar and must destroy it or attach it.
  if (parent != nullptr && parent->AddChild(bar, 0) != kResultSuccess) {
    bar->destroy(1);
    return nullptr;
  }
  return bar;
}

// Destroys the widget through its parent when it has one, so the parent's child list keeps no
// stale entry, and directly when it has none. The caller's pointer is taken by reference and
// cleared, which makes a second call do nothing.
void Detach(CWidget*& widget) {
  if (widget == nullptr) return;
  if (CWidget* parent = widget->GetParent()) {
    (void)parent->DeleteChild(widget, 0);
  } else {
    widget->destroy(1);
  }
  widget = nullptr;
}

// A null widget counts as not shown, so callers may pass a panel that does not exist.
int32_t Shown(const CWidget* widget) { return widget != nullptr && widget->IsVisible() != 0 ? 1 : 0; }

// Edges included.
bool Holds(const CWidget* widget, Point point) {
  if (widget == nullptr) return false;
  const Rect frame = widget->GetFrame();
  return point.x >= frame.left && point.x <= frame.right && point.y >= frame.top && point.y <= frame.bottom;
}

int32_t DropZoneOf(int32_t side) { return side == kLeft ? kLeftDropZone : kRightDropZone; }

}  // namespace

// Gives 0 for a widget that is not in the table, so callers must take 0 as no command.
uint32_t ToolButtonToCommand(int32_t widget_id) {
  for (const ToolButton& button : kToolButtons)
    if (button.widget == widget_id) return button.command;
  return 0;
}

// The pane lists are freed without touching the panes, which are not owned here. The bar controls
// are owned and are destroyed one by one before their list goes.
CTN4Workbench::~CTN4Workbench() {
  left_.Free();
  right_.Free();
  for (int32_t i = 0; i < bar_controls_.count; ++i) bar_controls_.data[i]->destroy(1);
  bar_controls_.Free();
  delete menu_bar_;
  menu_bar_ = nullptr;
}

// Controls added through AddBarControl are searched first, so one of them wins over a menu bar
// field with the same id.
CTN2Control* CTN4Workbench::FindBarControl(int32_t control_id) const {
  for (int32_t i = 0; i < bar_controls_.count; ++i)
    if (bar_controls_.data[i]->GetControlId() == control_id) return bar_controls_.data[i];
  // The menu bar's own fields are the top bar's too.
  return menu_bar_ != nullptr ? menu_bar_->FindControl(control_id) : nullptr;
}

// Null when the side is closed and also when its panel was made without a scroll bar, so callers
// test the result each time.
CTN3ScrollBar* CTN4Workbench::SideScrollBar(int32_t side) const {
  const CWidget* panel = PanelOf(side);
  return panel != nullptr ? dynamic_cast<CTN3ScrollBar*>(panel->GetUserObject(kPanelScrollBarSlot)) : nullptr;
}

// Must run while the side's panel still exists, because the area is found through it. A root that
// already sits under another parent is left alone, which makes a repeated call harmless.
void CTN4Workbench::LetGoOfRoot(int32_t side, CTN5Pane* pane) {
  // The pane owns its widgets: a side that closes must not take them along.
  CWidget* area = ScrollArea(side);
  CWidget* root = pane != nullptr ? pane->GetRootWidget() : nullptr;
  if (area != nullptr && root != nullptr && root->GetParent() == area) (void)root->DetachFromParent(0);
}

// A top corner is rounded only where no side panel is shown next to it, so this has to run again
// whenever a panel opens, closes or changes visibility.
void CTN4Workbench::TellMenuBarCorners() {
  if (menu_bar_ != nullptr) menu_bar_->SetRoundedCorners(IsSideShown(kLeft) == 0, IsSideShown(kRight) == 0);
}

// On success the workbench owns the control and destroys it in its destructor. When the list
// cannot grow, the error goes back and the control is not held here.
ResultCode CTN4Workbench::AddBarControl(CTN2Control* control) {
  if (control == nullptr) return kResultBadParameter;
  return bar_controls_.Add(control);
}

ResultCode CTN4Workbench::UpdateSizeField(float size) {
  if (top_bar_ == nullptr || root_ == nullptr) return kResultSuccess;
  // The size goes in by address, so the field shows whatever value the call leaves there, not
  // necessarily the one passed in.
  const int32_t has_size = AskToolSize(this, &size, 0);
  CTN2Control* field = FindBarControl(kSizeFieldControl);
  if (field == nullptr) return kResultResourceNotFound;
  ShowToolSizeText(field, has_size, size, 1);
  return kResultSuccess;
}

// Each press of a bar control gets here, so a widget other than the menu button is answered with
// plain success. The menu lists the view menu's items first and the arrangement choices after
// them.
ResultCode CTN4Workbench::ShowWorkbenchMenu(CWidget* pressed) {
  if (pressed == nullptr || pressed->GetResourceId() != kMenuButton) return kResultSuccess;
  CTN3UIManager* ui = GetAppUIManager();
  CTN3MenuManager* menus = ui != nullptr ? ui->GetMenuManager() : nullptr;
  CTextList* list = ui != nullptr ? ui->LoadUITextList(kWorkbenchMenu) : nullptr;
  if (menus == nullptr || list == nullptr) return kResultSuccess;
  // The shipped list holds one placeholder; it is filled once.
  if (list->GetCount() == 1) {
    list->Clear();
    if (CTextList* view = ui->LoadUITextList(kViewMenuList)) {
      for (int32_t i = 0; i < view->GetCount(); ++i) {
        vCString text;
        view->GetTextCopy(text, i);
        (void)list->AddEntry(text, view->GetValue(i));
      }
    }
    for (const uint32_t id : kArrangementTexts) (void)list->AddEntry(LoadAppString(id), static_cast<int32_t>(id));
  }
  vCArray<int32_t> ticked;
  vCArray<int32_t> disabled;
  // User value 0 of root_ holds the arrangement choice written by TakeMenuChoice. Anything outside
  // 1 to 4, such as the 0 used when there is no root, ticks nothing.
  const int64_t arrangement = root_ != nullptr ? root_->GetUserData(0) : 0;
  if (arrangement >= 1 && arrangement <= 4)
    (void)ticked.Add(static_cast<int32_t>(kArrangementTicks[arrangement - 1]));
  for (const uint32_t id : kPodToggles) (void)disabled.Add(static_cast<int32_t>(id));
  CTN3MenuInfo info;
  info.menu_list = list;
  info.menu_resource_id = kWorkbenchMenu;
  info.checked_ids = &ticked;
  info.disabled_ids = &disabled;
  info.anchor_widget = pressed;
  info.anchor_point = 2;
  (void)menus->ShowPopupMenu(&info, this);
  // The menu info points at both lists, so they can be released only after the popup call has
  // returned.
  ticked.Free();
  disabled.Free();
  return kResultHandled;
}

// The tick table also decodes the choice: the entry with value 0xB2D060D1 matches index 2, so
// choice 3 is stored and the same entry is ticked the next time the menu opens.
ResultCode CTN4Workbench::TakeMenuChoice(int32_t list_id, int64_t value) {
  if (list_id != kWorkbenchMenu || root_ == nullptr) return kResultSuccess;
  // The arrangement choices are kept here (and ticked when the menu shows
  // again); every other item is a command the menu manager runs.
  for (int32_t choice = 1; choice <= 4; ++choice) {
    // These ids do not fit a positive int32 and turn negative when cast. Both sides are cut to
    // int32 so that the 64-bit value compares equal whether or not its sign was extended.
    if (static_cast<int32_t>(value) == static_cast<int32_t>(kArrangementTicks[choice - 1])) {
      (void)root_->SetUserData(0, choice, 0);
      return kResultHandled;
    }
  }
  return kResultSuccess;
}

void CTN4Workbench::TakeFieldText(vCCmdTarget* sender, const vCString& text) {
  // A prompt names the field in the entry its asker gave it.
  const auto* prompt = dynamic_cast<const CTN5Pane*>(sender);
  const CTN4DialogCustomData* entry = prompt != nullptr ? FindCommandParameter(&prompt->customData, kCustomDataPurpose)
                                                        : nullptr;
  // Text that is not an integer is dropped for both fields, as is text from a sender that carries
  // no purpose entry.
  if (entry == nullptr || !text.IsInteger()) return;
  const int64_t field = entry->value;
  const int32_t typed = text.ToInt();
  if (field == kSizeFieldEntry) {
    ToolSizeProperty property;
    // The typed number is a percentage held to 0 to 500: 250 becomes 2.5, while 900 is cut to 500
    // and becomes 5.0.
    property.value = static_cast<float>(std::clamp(typed, 0, 500)) / 100.0f;
    // The message carries the address of a local, which is valid only until this block ends, so a
    // receiver has to copy what it needs during the send.
    const int64_t sent = ParamFromPointer(&property);
    (void)SendToBackboneFlagged(kToolProperty, this, ParamLow(sent), ParamHigh(sent));
    (void)UpdateSizeField(property.value);
  } else if (field == kZoomFieldEntry) {
    (void)SendTypedZoom(this, text);
  }
}

// The parent of root_ comes first, so that later bars join the ones already built. The main
// window's backdrop serves only before root_ exists or has a parent, and the result is null when
// there is no main window either.
CWidget* CTN4Workbench::Backdrop() const {
  if (root_ != nullptr && root_->GetParent() != nullptr) return root_->GetParent();
  CWindowBase* main = GetMainWindow();
  return main != nullptr ? main->GetBackdrop() : nullptr;
}

// A standing root_ marks the bars as built, and a further call returns success without making
// anything. Success does not promise a top bar, since a menu bar that fails to build takes the top
// bar with it; users of either pointer must test for null.
ResultCode CTN4Workbench::CreateBars(CWidget* backdrop) {
  if (root_ != nullptr) return kResultSuccess;
  // Bars outside a window would show nowhere (the layout mode is set at start
  // before the main window exists).
  if (backdrop == nullptr) return kResultCreateFailed;
  root_ = MakeBar(kRootResource, backdrop);
  if (root_ == nullptr) return kResultCreateFailed;
  menu_bar_ = new CTN5MenuBar(this);
  if (menu_bar_ != nullptr) {
    top_bar_ = MakeBar(kTopBarResource, backdrop);
    if (top_bar_ == nullptr) return kResultCreateFailed;
    if (menu_bar_->Build(top_bar_, 1) != kResultSuccess) {
      // The workbench goes on without either.
      Detach(top_bar_);
      delete menu_bar_;
      menu_bar_ = nullptr;
    }
  }
  strip_ = MakeBar(kGuideStripResource, backdrop);
  if (strip_ == nullptr) return kResultCreateFailed;
  AttachGuideButtons(strip_, this);
  PlaceGuideStrip();
  return kResultSuccess;
}

// Switching on builds the bars if needed, hides old side panels, docks the panes saved as docked
// and then puts them in their saved order. Switching off hides the bars and floats what was
// docked. Side panels start hidden in both cases, and only a side that ends up with panes is shown
// again.
ResultCode CTN4Workbench::SetActive(int32_t on) {
  if (on != 0 && top_bar_ == nullptr) {
    const ResultCode built = CreateBars(Backdrop());
    if (built != kResultSuccess) return built;
  }
  if (top_bar_ != nullptr) top_bar_->SetVisible(on, 0);
  if (strip_ != nullptr) strip_->SetVisible(on, 0);
  for (const int32_t side : {kLeft, kRight}) {
    if (CWidget* panel = PanelOf(side)) panel->SetVisible(0, 0);
  }
  if (on != 0) {
    // The open panes saved as docked go back to their sides in their order.
    vCArray<SavedDockPlace> places[2];
    CTN3UIManager* ui = GetAppUIManager();
    CTN3PanelStateManager* states = ui != nullptr ? ui->GetPanelStateManager() : nullptr;
    for (int32_t i = 0; states != nullptr && i < states->GetStates().count; ++i) {
      const CTN3PanelState* state = states->GetStates().data[i];
      if (state == nullptr || state->shown == 0 || state->docked == 0) continue;
      // A key below the first panel key wraps round to a large unsigned slot, so the range test
      // that follows has to come before the slot is used.
      const uint32_t slot = state->panelKey - panel_state::kFirstPanelKey;
      if (state->panelKey < panel_state::kFirstPanelKey || slot >= static_cast<uint32_t>(panel_state::kPanelKeyCount))
        continue;
      // The first dock slot is the side and the second the place within it. The side minus one
      // indexes the places array, so only the two side values may pass the test below.
      const int32_t side = state->dockSlot[0];
      const int32_t pane_id = PanelSlotToPaneId(static_cast<int32_t>(slot));
      if ((side != kLeft && side != kRight) || pane_id == -1 || NeverDocks(pane_id)) continue;
      CTN5Pane* pane = ui->GetPane(pane_id, nullptr, 0, nullptr);
      if (pane == nullptr) continue;
      (void)places[side - 1].Add(SavedDockPlace{pane_id, state->dockSlot[1]});
      (void)DockPane(DockRecord{pane, side, 0, 0, 0});
    }
    for (const int32_t side : {kLeft, kRight}) {
      // A side that received no pane is closed, which also removes an empty panel left from
      // earlier.
      if (Panes(side).count == 0) {
        CloseSide(side);
      } else if (CWidget* panel = PanelOf(side)) {
        panel->SetVisible(1, 0);
        RestoreSideOrder(side, places[side - 1]);
      }
      places[side - 1].Free();
    }
    TellMenuBarCorners();
    Refresh();
  } else {
    // Each docked pane floats where it was before it docked.
    for (const int32_t side : {kLeft, kRight}) {
      vCArray<CTN5Pane*>& panes = Panes(side);
      // Counting down keeps the remaining indices valid when floating a pane takes it out of this
      // same list through UndockPane.
      for (int32_t i = panes.count - 1; i >= 0; --i) (void)panes.data[i]->Float(0, 0);
    }
  }
  if (strip_ != nullptr) PlaceGuideStrip();
  return kResultSuccess;
}

// Changes visibility only: docked panes stay docked and the pane lists are not touched, unlike in
// SetActive.
ResultCode CTN4Workbench::ShowBars(int32_t show) {
  if (show != 0 && top_bar_ == nullptr) {
    const ResultCode built = CreateBars(Backdrop());
    if (built != kResultSuccess) return built;
  }
  for (CWidget* bar : {top_bar_, left_panel_, right_panel_, strip_}) {
    if (bar != nullptr) bar->SetVisible(show, 0);
  }
  if (show != 0 && menu_bar_ != nullptr) menu_bar_->RefreshAll();
  return kResultSuccess;
}

int32_t CTN4Workbench::IsTopBarShown() const { return Shown(top_bar_); }
// Height and side width are given for hidden bars too; callers who want only visible space must
// ask IsTopBarShown or IsSideShown as well.
int32_t CTN4Workbench::GetTopBarHeight() const { return top_bar_ != nullptr ? top_bar_->GetHeight() : 0; }
int32_t CTN4Workbench::IsSideShown(int32_t side) const { return Shown(PanelOf(side)); }
int32_t CTN4Workbench::HasSide(int32_t side) const { return PanelOf(side) != nullptr ? 1 : 0; }
int32_t CTN4Workbench::GetSideWidth(int32_t side) const {
  const CWidget* panel = PanelOf(side);
  return panel != nullptr ? panel->GetWidth() : 0;
}

CWidget* CTN4Workbench::ScrollArea(int32_t side) const {
  CWidget* panel = PanelOf(side);
  return panel != nullptr ? panel->FindById(kScrollAreaResource) : nullptr;
}

// With create set to 0 this is a plain lookup that may give null. Otherwise a missing panel is
// built, anchored to its side, coloured with the current shade and given a scroll bar. A panel
// whose scroll bar cannot be attached is still returned.
CWidget* CTN4Workbench::GetSidePanel(int32_t side, int32_t create) {
  if (side != kLeft && side != kRight) return nullptr;
  CWidget*& panel = Panel(side);
  if (panel != nullptr || create == 0) return panel;
  panel = MakeBar(kSidePanelResource, Backdrop());
  if (panel == nullptr) return nullptr;
  WidgetLayoutSpec& spec = panel->GetLayoutSpec();
  // The right panel measures x from the right edge of the backdrop, so 0 puts it flush there, and
  // SlideBars can move either panel out with a negative x.
  if (side == kRight) {
    spec.x_from_right = 1;
    spec.x_anchors_right = 1;
    spec.x_value = 0.0f;
  } else {
    spec.x_from_right = 0;
    spec.x_anchors_right = 0;
    spec.x_value = 0.0f;
  }
  (void)panel->Layout(0);
  if (side == kLeft) {
    // The layout stands as the right panel: the left one is its mirror, the
    // scroll area and the far part against its right edge, the scroll bar at
    // its left.
    const auto anchor = [panel](int32_t id, int32_t to_right, const float* x) {
      CWidget* child = panel->FindById(id);
      if (child == nullptr) return;
      WidgetLayoutSpec& place = child->GetLayoutSpec();
      place.x_from_right = to_right;
      place.x_anchors_right = to_right;
      if (x != nullptr) place.x_value = *x;
      (void)child->Layout(0);
    };
    const float one = 1.0f;
    const float edge = 0.0f;
    anchor(kScrollAreaResource, 1, &one);
    anchor(kSideScrollBar, 0, &edge);
    anchor(kSideFarPart, 1, nullptr);
  }
  // Only the left panel counts towards the canvas inset, so a new right panel needs no report.
  if (side == kLeft) ReportCanvasInset(0);
  if (auto* filled = dynamic_cast<CRoRectWidget*>(panel))
    (void)filled->SetFillColour(shade_ != 0 ? kDarkPanel : kLightPanel, 0, 0);
  // Presses on the panel's free parts stop there, short of the canvas.
  panel->SetLeftDownHandler(&CTN4Workbench::OnPanelPress, this);
  panel->SetRightDownHandler(&CTN4Workbench::OnPanelPress, this);
  CWidget* area = panel->FindById(kScrollAreaResource);
  (void)panel->SetUserData(0, static_cast<int32_t>(reinterpret_cast<intptr_t>(area)),
                           static_cast<int32_t>(static_cast<int64_t>(reinterpret_cast<intptr_t>(area)) >> 32));
  CWidget* bar_widget = panel->FindById(kSideScrollBar);
  if (area != nullptr && bar_widget != nullptr) {
    auto* bar = new CTN3ScrollBar();
    CTN3ScrollBarConstruction construction(panel, area);
    if (bar != nullptr) {
      if (bar->Attach(bar_widget, this, ParamFromPointer(&construction), 0, -1) == kResultSuccess) {
        // The panel owns the bar from here on. A bar that failed to attach has no owner and is
        // destroyed at once.
        panel->SetUserObject(kPanelScrollBarSlot, bar);
      } else {
        bar->destroy(1);
      }
    }
  }
  return panel;
}

int32_t CTN4Workbench::OnPanelPress(void*, CWidget* widget, CWidget** out, Point) {
  if (out != nullptr) *out = widget;
  return 1;
}

// Adds the pane at the place given by the drop height, or moves it if it is already docked. The
// panel is created when needed, and the layout comes before the scrolling, because ScrollToShow
// needs the root at its final position.
ResultCode CTN4Workbench::DockPane(const DockRecord& record) {
  if (record.pane == nullptr) return kResultSuccess;
  if (record.side != kLeft && record.side != kRight) return kResultBadParameter;
  CWidget* panel = GetSidePanel(record.side, 1);
  CWidget* area = ScrollArea(record.side);
  if (panel == nullptr || area == nullptr) return kResultCreateFailed;
  // Before the first pane whose middle lies below the drop point.
  Point point{record.x, record.y};
  // The drop point comes in backdrop coordinates. Taking off the offset of each widget between the
  // area and the backdrop leaves it in the area's own coordinates, in which the pane frames are
  // measured.
  for (CWidget* up = area; up != nullptr && up != Backdrop(); up = up->GetParent()) up->PointFromParent(&point);
  // A pane docks once: dropped again, it moves, and a side it leaves empty
  // closes as when it is undocked.
  for (const int32_t side : {kLeft, kRight}) {
    const int32_t at = IndexOfPane(side, record.pane);
    if (at == -1) continue;
    Panes(side).RemoveAt(at);
    // The pane is already off the old side's list, so CloseSide would not release its root;
    // without this call the root would be destroyed along with the old panel. On the same side the
    // root may stay in the area.
    if (side != record.side) LetGoOfRoot(side, record.pane);
    if (side != record.side && Panes(side).count == 0) CloseSide(side);
  }
  vCArray<CTN5Pane*>& panes = Panes(record.side);
  int32_t index = panes.count;
  for (int32_t i = 0; i < panes.count; ++i) {
    const CWidget* root = panes.data[i]->GetRootWidget();
    if (root == nullptr) continue;
    // With roots at top 1 and 102, each 100 high, the middles are 51 and 152. A drop at 120 passes
    // the first and goes in before the second; a drop at 200 finds none and goes to the end.
    if (root->GetFrame().top + root->GetHeight() / 2 > point.y) {
      index = i;
      break;
    }
  }
  TellMenuBarCorners();
  if (panes.InsertAt(index, record.pane) != kResultSuccess) return kResultOutOfMemory;
  if (record.pane->DockInto(this, area, record.refresh) != kResultSuccess) return kResultBadParameter;
  if (menu_bar_ != nullptr) menu_bar_->SetPaneButtonVisible(record.pane, 0, 0);
  PlaceGuideStrip();
  LayoutSide(record.side, record.refresh, -1);
  if (CTN3ScrollBar* bar = SideScrollBar(record.side)) bar->ScrollToShow(record.pane->GetRootWidget(), record.refresh);
  return kResultSuccess;
}

// An id that is on neither list is ignored, which also covers an undock message sent while
// CloseSide dismisses panes it has already taken off the list.
void CTN4Workbench::UndockPane(int32_t pane_id) {
  const int32_t side = SideOfPaneId(pane_id);
  if (side == -1) return;
  vCArray<CTN5Pane*>& panes = Panes(side);
  for (int32_t i = 0; i < panes.count; ++i) {
    if (panes.data[i]->GetPaneId() == pane_id) {
      // Done before the removal because CloseSide frees only the roots of panes still on its list,
      // and this pane may be the last one.
      LetGoOfRoot(side, panes.data[i]);
      panes.RemoveAt(i);
      break;
    }
  }
  if (panes.count == 0) {
    CloseSide(side);
  } else {
    LayoutSide(side, 0, -1);
  }
}

// Closes one side, or both when side is -1, and dismisses the panes still docked there. The panel
// goes last, after the roots have been taken out of it.
void CTN4Workbench::CloseSide(int32_t side) {
  CBackdrop* held = dynamic_cast<CBackdrop*>(Backdrop());
  // The backdrop is held from here until the end of the function; an early return added in between
  // would leave it held.
  if (held != nullptr) held->Hold(1);
  for (const int32_t each : {kLeft, kRight}) {
    if (side != -1 && side != each) continue;
    vCArray<CTN5Pane*>& panes = Panes(each);
    // Dismissing a pane may undock it: take the list first.
    vCArray<CTN5Pane*> closing;
    for (int32_t i = 0; i < panes.count; ++i) (void)closing.Add(panes.data[i]);
    // With the list empty, an undock message for one of these panes finds no side and returns, so
    // UndockPane cannot start closing this side a second time.
    panes.Free();
    for (int32_t i = 0; i < closing.count; ++i) (void)closing.data[i]->Dismiss(0, 0, 1001);
    for (int32_t i = 0; i < closing.count; ++i) LetGoOfRoot(each, closing.data[i]);
    closing.Free();
    Detach(Panel(each));
  }
  TellMenuBarCorners();
  if (strip_ != nullptr) PlaceGuideStrip();
  if (held != nullptr) held->Hold(0);
}

// Stacks the pane roots from the top with a gap of one unit and sizes the scroll area to fit.
// Heights of 100, 50 and 80 give y values of 1, 102 and 153 and an area height of 234. An empty
// side gets height 0.
void CTN4Workbench::LayoutSide(int32_t side, int32_t refresh, int32_t from_pane_id) {
  if (side != kLeft && side != kRight) return;
  vCArray<CTN5Pane*>& panes = Panes(side);
  int32_t offset = panes.count > 0 ? 1 : 0;
  // With -1 every root is placed. With a pane id, that pane and those above it keep their y and
  // only the ones below move, though the earlier heights still count towards the offset.
  bool placing = from_pane_id == -1;
  for (int32_t i = 0; i < panes.count; ++i) {
    CTN5Pane* pane = panes.data[i];
    CWidget* root = pane->GetRootWidget();
    if (root == nullptr) continue;
    if (placing) (void)root->SetY(offset, 0);
    if (pane->GetPaneId() == from_pane_id) placing = true;
    (void)pane->StoreDockState(nullptr);
    offset += root->GetHeight() + 1;
  }
  if (CWidget* area = ScrollArea(side)) (void)area->SetHeight(offset, 0);
  // The bar is updated after the area has its new height, since its range depends on it.
  if (CTN3ScrollBar* bar = SideScrollBar(side)) bar->UpdateLayout();
  if (refresh != 0) {
    if (CWidget* panel = PanelOf(side)) panel->InvalidateFrame(1);
  }
}

// Reorders the docked panes by their saved indices and then stores the resulting order. Panes
// without a usable saved index keep their relative order and follow the others, so no docked pane
// is lost.
void CTN4Workbench::RestoreSideOrder(int32_t side, const vCArray<SavedDockPlace>& saved) {
  if (side != kLeft && side != kRight) return;
  if (top_bar_ == nullptr || root_ == nullptr) return;
  vCArray<CTN5Pane*>& panes = Panes(side);
  vCArray<CTN5Pane*> work;
  for (int32_t i = 0; i < panes.count; ++i) (void)work.Add(panes.data[i]);
  vCArray<CTN5Pane*> places;
  for (int32_t i = 0; i < saved.count; ++i) (void)places.Add(nullptr);
  for (int32_t i = 0; i < saved.count; ++i) {
    const int32_t index = saved.data[i].index;
    // An index is usable only below the number of saved entries and only once. With two entries
    // saved at 2 and 0, the 2 is out of range, so that pane goes to the leftovers and ends up
    // after the one at 0.
    if (index < 0 || index >= places.count || places.data[index] != nullptr) continue;
    for (int32_t j = work.count - 1; j >= 0; --j) {
      if (work.data[j]->GetPaneId() == saved.data[i].pane_id) {
        places.data[index] = work.data[j];
        work.RemoveAt(j);
        break;
      }
    }
  }
  panes.Free();
  for (int32_t i = 0; i < places.count; ++i)
    if (places.data[i] != nullptr) (void)panes.Add(places.data[i]);
  for (int32_t i = 0; i < work.count; ++i) (void)panes.Add(work.data[i]);
  places.Free();
  work.Free();
  // Stored again because gaps and clashes in the saved indices have now been closed up.
  for (int32_t i = 0; i < panes.count; ++i) (void)panes.data[i]->StorePanelState();
  LayoutSide(side, 0, -1);
}

// A zone stands only for a side without a panel, since an open panel takes drops itself. Zones are
// not kept in members: they are found by id under the backdrop, made when missing and destroyed
// when show is 0.
void CTN4Workbench::ShowDropZones(int32_t show, int32_t redraw) {
  CWidget* backdrop = Backdrop();
  if (backdrop == nullptr) return;
  for (const int32_t side : {kLeft, kRight}) {
    if (PanelOf(side) != nullptr) continue;
    CWidget* zone = backdrop->FindById(DropZoneOf(side));
    if (show == 0) {
      Detach(zone);
      continue;
    }
    if (zone == nullptr) zone = MakeBar(DropZoneOf(side), backdrop);
    if (zone != nullptr) zone->SetVisible(1, 0);
  }
  if (redraw != 0) backdrop->InvalidateFrame(1);
}

// Phase 0 puts up the drop zones and phase 2 is the drop; other phases are ignored. A drop outside
// the panels and zones docks nothing but still clears the zones.
void CTN4Workbench::HandlePaneDrag(vCCmdTarget* sender, const CTN5PaneDragStateData* drag) {
  if (IsTopBarShown() == 0 || drag == nullptr || drag->dockable == 0) return;
  if (drag->phase == 0) {
    ShowDropZones(1, 1);
    return;
  }
  CWidget* backdrop = Backdrop();
  if (drag->phase != 2 || backdrop == nullptr) return;
  Point point{drag->x, drag->y};
  backdrop->ScreenToLocal(&point);
  int32_t side = -1;
  // Where frames touch, both hold the shared edge, so the order of the tests decides and the left
  // panel wins.
  if (Holds(left_panel_, point)) {
    side = kLeft;
  } else if (Holds(right_panel_, point)) {
    side = kRight;
  } else {
    for (const int32_t each : {kLeft, kRight}) {
      const CWidget* zone = PanelOf(each) == nullptr ? backdrop->FindById(DropZoneOf(each)) : nullptr;
      if (zone != nullptr && zone->IsVisible() != 0 && Holds(zone, point)) {
        side = each;
        // A side without panes yet: the pane goes to the end of its list.
        point.y = backdrop->GetHeight();
        break;
      }
    }
  }
  // The zones must go after the hit test, which needs them, and before DockPane. Docking creates
  // the panel, and ShowDropZones skips a side that has one, so its zone would be left standing.
  ShowDropZones(0, 0);
  CTN5Pane* pane = dynamic_cast<CTN5Pane*>(sender);
  if (pane == nullptr) pane = drag->pane;
  if (side != -1 && pane != nullptr) {
    // A pane dropped on bars slid out of the way brings them back first.
    if (bars_hidden_ != 0) SlideBars(0, 0);
    (void)DockPane(DockRecord{pane, side, 0, point.x, point.y});
    PlaceGuideStrip();
  }
  backdrop->InvalidateFrame(1);
}

// Searches one side, or both when side is -1. The index counts within the side where the pane was
// found. A null pane gives -1, because the lists hold no null entries.
int32_t CTN4Workbench::IndexOfPane(int32_t side, const CTN5Pane* pane) const {
  for (const int32_t each : {kLeft, kRight}) {
    if (side != -1 && side != each) continue;
    const vCArray<CTN5Pane*>& panes = GetPanes(each);
    for (int32_t i = 0; i < panes.count; ++i)
      if (panes.data[i] == pane) return i;
  }
  return -1;
}

int32_t CTN4Workbench::SideOfPane(const CTN5Pane* pane) const {
  if (IndexOfPane(kLeft, pane) != -1) return kLeft;
  return IndexOfPane(kRight, pane) != -1 ? kRight : -1;
}

int32_t CTN4Workbench::SideOfPaneId(int32_t pane_id) const {
  for (const int32_t side : {kLeft, kRight}) {
    const vCArray<CTN5Pane*>& panes = GetPanes(side);
    for (int32_t i = 0; i < panes.count; ++i)
      if (panes.data[i]->GetPaneId() == pane_id) return side;
  }
  return -1;
}

void CTN4Workbench::Refresh() {
  if (menu_bar_ != nullptr) menu_bar_->RefreshAll();
  for (const int32_t side : {kLeft, kRight}) {
    const vCArray<CTN5Pane*>& panes = GetPanes(side);
    for (int32_t i = 0; i < panes.count; ++i) (void)panes.data[i]->UpdateControls();
  }
  ReportCanvasInset(1);
}

// Tells the canvas how much room the left panel and the top bar take, plus a margin of 5. A left
// panel whose right edge is at 300 gives 305, and a top bar 40 high gives 45.
void CTN4Workbench::ReportCanvasInset(int32_t redraw) {
  if (top_bar_ == nullptr || root_ == nullptr || top_bar_->IsVisible() == 0) return;
  CanvasInsetRecord inset;
  // The same record is sent twice: the first send lets a receiver fill it in, the second, flagged
  // one hands it back with left and top changed. Fields not set here keep what the first send left
  // in them.
  const int64_t param = ParamFromPointer(&inset);
  (void)SendToBackbone(kCanvasInset, this, ParamLow(param), ParamHigh(param));
  if (Shown(left_panel_) != 0) inset.left = 5 + left_panel_->GetFrame().right;
  // A top bar slid out of view is still visible by its flag but has a negative top, so its height
  // is then not counted.
  if (top_bar_->GetFrame().top >= 0) inset.top = 5 + top_bar_->GetHeight();
  (void)SendToBackboneFlagged(kCanvasInset, this, ParamLow(param), ParamHigh(param));
  if (redraw != 0) {
    if (CWidget* backdrop = Backdrop()) backdrop->InvalidateFrame(1);
  }
}

Point CTN4Workbench::GuideStripOffset() const {
  return {Shown(left_panel_) != 0 ? left_panel_->GetWidth() : 0, Shown(top_bar_) != 0 ? top_bar_->GetHeight() : 0};
}

void CTN4Workbench::PlaceGuideStrip() {
  if (strip_ != nullptr) (void)strip_->SetPositionPoint(GuideStripOffset(), 0);
}

// Called for each step of the slide and once more for the end position. Fractions are cut off, and
// hidden side panels are not moved.
void CTN4Workbench::PutBars(float top_y, float left_x, float right_x, Point strip) {
  if (top_bar_ != nullptr) (void)top_bar_->SetY(static_cast<int32_t>(top_y), 0);
  if (Shown(left_panel_) != 0) (void)left_panel_->SetX(static_cast<int32_t>(left_x), 0);
  if (Shown(right_panel_) != 0) (void)right_panel_->SetX(static_cast<int32_t>(right_x), 0);
  if (strip_ != nullptr) (void)strip_->SetPositionPoint(strip, 0);
  if (top_bar_ != nullptr) (void)top_bar_->Layout(0);
}

// Moves the bars out of view or back without changing their visibility flags, so IsTopBarShown
// still answers 1 while they are out.
void CTN4Workbench::SlideBars(int32_t hidden, int32_t animate) {
  if (top_bar_ == nullptr || root_ == nullptr) return;
  const int32_t wanted = hidden != 0 ? 1 : 0;
  // bars_hidden_ takes the new state before the loop starts, so a repeated request that arrives
  // while the loop yields to messages ends here.
  if (wanted == bars_hidden_) return;
  // The extra 5 puts the bar fully beyond the edge: a height of 40 gives a y of -45.
  const float top_y = wanted != 0 ? static_cast<float>(-top_bar_->GetHeight() - 5) : 0.0f;
  const float left_x = wanted != 0 && left_panel_ != nullptr ? static_cast<float>(-left_panel_->GetWidth()) : 0.0f;
  const float right_x = wanted != 0 && right_panel_ != nullptr ? static_cast<float>(-right_panel_->GetWidth()) : 0.0f;
  // The strip goes to the corner while the bars are out, else beside them.
  bars_hidden_ = wanted;
  const Point strip = wanted != 0 ? Point{0, 0} : GuideStripOffset();
  if (animate != 0) {
    // The start comes from the layout value and not from the frame, since the right panel's x
    // counts from the right edge while its frame counts from the left.
    const auto from_x = [](CWidget* w) { return w != nullptr ? w->GetLayoutSpec().x_value : 0.0f; };
    CTimeStep top(static_cast<float>(top_bar_->GetFrame().top), top_y, kSlideInterval, kSlideStep, 1);
    CTimeStep left(from_x(left_panel_), left_x, kSlideInterval, kSlideStep, 1);
    CTimeStep right(from_x(right_panel_), right_x, kSlideInterval, kSlideStep, 1);
    CTimeStep strip_x(static_cast<float>(strip_ != nullptr ? strip_->GetFrame().left : 0), static_cast<float>(strip.x),
                      kSlideInterval, kSlideStep, 1);
    CTimeStep strip_y(static_cast<float>(strip_ != nullptr ? strip_->GetFrame().top : 0), static_cast<float>(strip.y),
                      kSlideInterval, kSlideStep, 1);
    CAppBase* app = GetApp();
    // The top bar's stepper alone decides how long the slide lasts. The PutBars call after the
    // loop sets the exact end positions for whatever has further to go.
    while (top.IsRunning() != 0) {
      if (app != nullptr) (void)app->YieldToMessages(1);
      const float y = top.GetValue();
      const Point at{static_cast<int32_t>(strip_x.GetValue()), static_cast<int32_t>(strip_y.GetValue())};
      PutBars(y, left.GetValue(), right.GetValue(), at);
    }
  }
  PutBars(top_y, left_x, right_x, strip);
  ReportCanvasInset(1);
}

void CTN4Workbench::SetShade(int32_t shade) {
  if (shade == shade_) return;
  // Stored even when there are no bars yet, because GetSidePanel reads it to colour a panel made
  // later.
  shade_ = shade;
  if (top_bar_ == nullptr || root_ == nullptr) return;
  for (const int32_t side : {kLeft, kRight}) {
    if (auto* filled = dynamic_cast<CRoRectWidget*>(PanelOf(side)))
      (void)filled->SetFillColour(shade != 0 ? kDarkPanel : kLightPanel, 0, 0);
    if (CTN3ScrollBar* bar = SideScrollBar(side)) (void)bar->SetShade(shade, 0);
  }
  for (int32_t i = 0; i < guide_buttons::kButtonCount; ++i) {
    if (CTN2Control* button = GuideButtonControl(strip_, i)) (void)button->SetShade(shade, 0);
  }
  root_->InvalidateFrame(1);
}

// Registers the frame of each visible bar with the UI manager for the stroke; hidden or missing
// bars are left out.
void CTN4Workbench::HandToStroke() {
  CTN3UIManager* ui = GetAppUIManager();
  if (ui == nullptr) return;
  for (CWidget* bar : {top_bar_, left_panel_, right_panel_, strip_}) {
    if (Shown(bar) != 0) (void)ui->AddStrokeWidget(bar, bar->GetFrame());
  }
}

// Most cases answer plain success even when they acted; only the menu paths can return
// kResultHandled. The low and high halves carry either a number or the two parts of a pointer,
// depending on the message.
ResultCode CTN4Workbench::HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                        int32_t set) {
  switch (message) {
    case kPaneLaidOut:
      // A floating pane has side -1, which LayoutSide turns away, so only docked panes cause a
      // layout.
      if (auto* pane = dynamic_cast<CTN5Pane*>(sender)) LayoutSide(SideOfPane(pane), 0, pane->GetPaneId());
      return kResultSuccess;
    case kControlPressed: {
      const auto* control = dynamic_cast<const CTN2Control*>(sender);
      return control != nullptr ? ShowWorkbenchMenu(control->GetWidget()) : kResultSuccess;
    }
    case kFieldText:
      if (const vCString* text = PointerFromParam<const vCString>(low, high)) TakeFieldText(sender, *text);
      return kResultSuccess;
    case kMenuChoice:
      // Here the sender is not an object but the list id carried in the pointer, so it must not be
      // dereferenced or cast to a class.
      return TakeMenuChoice(static_cast<int32_t>(reinterpret_cast<intptr_t>(sender)), JoinParam(low, high));
    case kBackdropResized:
      if (IsTopBarShown() != 0) {
        if (menu_bar_ != nullptr) {
          menu_bar_->LayoutSections(0);
          menu_bar_->PositionSections(0);
        }
        for (const int32_t side : {kLeft, kRight}) {
          if (CTN3ScrollBar* bar = SideScrollBar(side)) (void)bar->Relayout(0);
        }
      }
      return kResultSuccess;
    case ui_msg::kInterfaceTint: {
      CTN3UIManager* ui = GetAppUIManager();
      if (ui == nullptr) return kResultSuccess;
      for (const int32_t side : {kLeft, kRight}) {
        if (CTN3ScrollBar* bar = SideScrollBar(side)) (void)bar->SetUIColour(ui->GetInterfaceTint(), 1);
      }
      for (int32_t i = 0; i < guide_buttons::kButtonCount; ++i) {
        if (CTN2Control* button = GuideButtonControl(strip_, i)) (void)button->SetUIColour(ui->GetInterfaceTint(), 1);
      }
      return kResultSuccess;
    }
    case kMessageStrokeBegin:
      if (IsTopBarShown() != 0) HandToStroke();
      return kResultSuccess;
    case ui_msg::kHidePanesDrag: {
      const int32_t* record = PointerFromParam<const int32_t>(low, high);
      if (record != nullptr && record[2] == 0) HandToStroke();
      return kResultSuccess;
    }
    case kPaneDragMessage:
      HandlePaneDrag(sender, PointerFromParam<const CTN5PaneDragStateData>(low, high));
      return kResultSuccess;
    case kPaneUndocked:
      UndockPane(low);
      return kResultSuccess;
    case kWhereDocked:
      // Only a question is answered; a send with the set flag leaves the caller's memory alone. A
      // pane that is not docked gets -1 for both side and index.
      if (set == 0) {
        if (int32_t* answer = PointerFromParam<int32_t>(low, high)) {
          const auto* pane = dynamic_cast<CTN5Pane*>(sender);
          answer[0] = SideOfPane(pane);
          answer[1] = IndexOfPane(-1, pane);
        }
      }
      return kResultSuccess;
    case kShadeChanged:
      SetShade(low);
      return kResultSuccess;
    case kPaintingOpened:
      ReportCanvasInset(0);
      return kResultSuccess;
    default:
      return kResultSuccess;
  }
}
