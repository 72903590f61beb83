/*
 * Shows and changes the settings of a painting's grid, guides and perspective guides, one page at
 * a time under show, snap, opacity and colour controls that all three share. page_ picks the row
 * of kPages, and that row supplies the messages, commands and labels the shared controls use. The
 * pane keeps no copy of the settings: RefreshControls asks the backbone for them, while
 * OnValueChanged sends the user's changes out, mostly as commands. Notices then arrive under the
 * same numbers as the questions, and OnMessage answers them by asking again. A page's widgets are
 * made the first time it is shown and kept after that.
 */
#include "app/ui/panes/guides_pane.h"

#include <cmath>

#include "app/canvas/canvas_grid.h"
#include "app/canvas/canvas_guides.h"
#include "app/document/document.h"
#include "app/tools/perspective/perspective_guides.h"
#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/control.h"
#include "app/ui/controls/popup_list.h"
#include "app/ui/controls/push_button.h"
#include "app/ui/controls/slider.h"
#include "app/ui/controls/tab_control.h"
#include "app/ui/controls/toggle_control.h"
#include "app/ui/fit_widget_text.h"
#include "app/ui/panes/pane_helpers.h"
#include "app/ui/ui_manager.h"
#include "framework/core/colour_record.h"
#include "framework/core/colour_space.h"
#include "framework/core/string_table.h"
#include "framework/core/text_list.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_resource.h"

namespace {

constexpr uint32_t kDivider = 0xB2D05E19u;
constexpr uint32_t kColourChosen = 0xFF001167u;
constexpr uint32_t kColourFromPane = 0xFF00111Fu;
constexpr uint32_t kNewPainting = 0xFF000002u;
constexpr uint32_t kPaintingOpened = 0xFF000004u;
constexpr uint32_t kPerspectiveChoice = 0xFF0011D7u;
constexpr uint32_t kGridCentreQuery = 0xFF0011C8u;
constexpr uint32_t kGridSpacingQuery = 0xFF0011C4u;
constexpr uint32_t kGridTypeQuery = 0xFF0011C9u;
constexpr uint32_t kGridDivisionsQuery = 0xFF0011CAu;
constexpr uint32_t kSnapDistanceQuery = 0xFF0011CDu;
constexpr CommandId kShowPreciseColour = 0xB2DFA1CDu;
constexpr CommandId kTriggerFloatingColour = 0xB2DFA1DEu;
constexpr CommandId kGridSetSpacing = 0xB2DFA204u;
constexpr CommandId kGridSetCentre = 0xB2DFA205u;
constexpr CommandId kGridSetDivisions = 0xB2DFA206u;
constexpr CommandId kGuideSetSnapDistance = 0xB2DFA20Fu;
// Indexed by the grid type number, so the order is part of the meaning: type 1 is the entry
// 0xB2D0612F. Reading and setting the type both go through this table.
constexpr uint32_t kGridTypes[] = {0xB2D0612Eu, 0xB2D0612Fu, 0xB2D06130u};
// The perspective entries in the order the menu shows them, dividers included.
constexpr uint32_t kPerspectiveEntries[] = {kDivider, 0xB2D06169u, 0xB2D0616Bu, kDivider, 0xB2D0616Au, 0xB2D0616Cu};
// The same entries in the order of the number sent for them, which is not the menu's order:
// 0xB2D0616B is the second choice shown but is sent as 2, and 0xB2D0616A is shown third and sent
// as 1.
constexpr uint32_t kPerspectiveChoices[] = {0xB2D06169u, 0xB2D0616Au, 0xB2D0616Bu, 0xB2D0616Cu};
// Added to a set's id to make its menu value, so the set with id 7 is entry 107; OnMenuChoice
// subtracts it again.
constexpr int32_t kFirstSetEntry = 100;
constexpr uint32_t kHoldMs = 500;

// The vocabulary of one aid, by page.
struct AidPage {
  int32_t page;
  uint32_t tab;
  // Each number is both the question that reads the setting and the notice that it changed.
  // OnMessage lists them again as literals, so a change here has to be made there too.
  uint32_t show, snap, opacity, colour;
  // Commands that take a pointer to the new value: an int for show and snap, a float for opacity,
  // an ARGB word for colour.
  CommandId setShow, setSnap, setOpacity, setColour;
  CommandId showLabel, snapLabel;
  uint32_t setsLabel;
  // count and record are questions that BuildSetsMenu asks to list the sets; apply is sent with a
  // set's id when its entry is chosen.
  uint32_t count, record, apply;
  CommandId save, manage;
};
// The rows stand in tab order. OnValueChanged falls back on that order when the tabs carry no
// values, and PageRow returns an index into it.
constexpr AidPage kPages[] = {
    {CTN5GuidesPane::kGridPage, 0xB2D06161u, 0xFF0011C3u, 0xFF0011C7u, 0xFF0011C5u, 0xFF0011C6u, 0xB2DFA200u,
     0xB2DFA201u, 0xB2DFA202u, 0xB2DFA203u, 0xB2DFA180u, 0xB2DFA181u, 0xB2D0616Du, 0xFF0011EAu, 0xFF0011F0u,
     0xFF0011F3u, 0xB2DFA191u, 0xB2DFA194u},
    {CTN5GuidesPane::kGuidesPage, 0xB2D06162u, 0xFF0011DEu, 0xFF0011E1u, 0xFF0011DFu, 0xFF0011E0u, 0xB2DFA207u,
     0xB2DFA208u, 0xB2DFA20Du, 0xB2DFA209u, 0xB2DFA186u, 0xB2DFA187u, 0xB2D0616Eu, 0xFF0011EBu, 0xFF0011F1u,
     0xFF0011F4u, 0xB2DFA190u, 0xB2DFA193u},
    {CTN5GuidesPane::kPerspectivePage, 0xB2D06164u, 0xFF0011D0u, 0xFF0011D5u, 0xFF0011D2u, 0xFF0011D3u,
     0xB2DFA20Au, 0xB2DFA20Bu, 0xB2DFA20Eu, 0xB2DFA20Cu, 0xB2DFA18Du, 0xB2DFA18Eu, 0xB2D0616Fu, 0xFF0011ECu,
     0xFF0011F2u, 0xFF0011F5u, 0xB2DFA192u, 0xB2DFA195u},
};

// The guides page's buttons and the perspective page's, each running its
// command.
struct CommandButton {
  int32_t page;
  int32_t widget;
  CommandId command;
};
constexpr CommandButton kCommandButtons[] = {
    {CTN5GuidesPane::kGuidesPage, 155157, 0xB2DFA188u},      {CTN5GuidesPane::kGuidesPage, 155158, 0xB2DFA189u},
    {CTN5GuidesPane::kGuidesPage, 155159, 0xB2DFA18Au},      {CTN5GuidesPane::kGuidesPage, 155160, 0xB2DFA18Bu},
    {CTN5GuidesPane::kGuidesPage, 155161, 0xB2DFA18Cu},      {CTN5GuidesPane::kPerspectivePage, 155171, 0xB2DFA196u},
};

// A text that starts with a percent sign comes back empty. The length is tested first so that the
// first character is not read from an empty text.
vCString TableText(uint32_t id) {
  vCString text;
  GetResourceString(text, id, 0);
  return text.GetLength() > 0 && text[0] == u'%' ? vCString() : text;
}

// A command's label as the menus show it (the UI manager's strings first).



}  // namespace

CTN5GuidesPane::CTN5GuidesPane() {
  paneId = kPaneId;
  titleStringId = kPaneId;
  panelStateId = kPanelStateKey;
}

CTN5GuidesPane::~CTN5GuidesPane() {
  // The menu is made the first time the sets button is used, so it may still be null.
  if (setsMenu_ != nullptr) setsMenu_->destroy(1);
  pages_.Free();
}

// Falls back to row 0, the grid, while no page has been shown, so callers can index kPages with
// the result unchecked.
int32_t CTN5GuidesPane::PageRow() const {
  for (int32_t i = 0; i < 3; ++i) {
    if (kPages[i].page == page_) return i;
  }
  return 0;
}

// The receiver writes its answer through the address of the local, which travels as two 32-bit
// halves, so it has to answer before the send returns. Without an answer the result is 0, which
// callers can't tell from a real 0.
int32_t CTN5GuidesPane::AskInt(uint32_t message) {
  int32_t value = 0;
  const int64_t answer = ParamFromPointer(&value);
  (void)SendToBackbone(message, this, ParamLow(answer), ParamHigh(answer));
  return value;
}

// Kept apart from AskInt because the receiver writes raw bytes through the pointer: a float answer
// read as an int would be a meaningless number.
float CTN5GuidesPane::AskFloat(uint32_t message) {
  float value = 0.0f;
  const int64_t answer = ParamFromPointer(&value);
  (void)SendToBackbone(message, this, ParamLow(answer), ParamHigh(answer));
  return value;
}

// The pane's owner runs the command, or the application's UI manager if there is no owner; with
// neither, the change is dropped. Callers pass the address of a local, so the value can only be
// read during the call, and its type must be the one the command expects.
void CTN5GuidesPane::Run(uint32_t command, const void* value) {
  CTN3UIManager* ui = GetOwner();
  if (ui == nullptr) ui = GetAppUIManager();
  if (ui == nullptr) return;
  const int64_t address = ParamFromPointer(value);
  (void)ui->ExecuteCommand(command, ParamLow(address), ParamHigh(address), this, 0);
}

// Sends the address of the parameter, which lasts only for this call. What the value means depends
// on the control: a position from 0 to 1 for sliders, 0 or 1 for toggles.
void CTN5GuidesPane::SetControlValue(CTN3Control* control, float value) {
  if (control == nullptr) return;
  const int64_t address = ParamFromPointer(&value);
  (void)control->HandleMessage(pane_msg::kSetValue, this, ParamLow(address), ParamHigh(address), 1);
}

// The toggle takes its widget's resource id as control id, which is how FindControl and the
// switches below recognise it. If attaching or listing fails, the toggle is destroyed here and the
// caller gets null.
CTN3Control* CTN5GuidesPane::AttachToggle(CWidget* widget) {
  if (widget == nullptr) return nullptr;
  auto* toggle = new CTN4ToggleControl();
  if (toggle->Attach(widget, this, 0, 0, widget->GetResourceId()) != kResultSuccess || controls.Add(toggle) != kResultSuccess) {
    toggle->destroy(1);
    return nullptr;
  }
  return toggle;
}

// ---- building and the pages ----

ResultCode CTN5GuidesPane::Build(int32_t, int32_t) {
  if (contentWidget == nullptr) return kResultSuccess;
  (void)AddTabControl(contentWidget->FindById(kTabsId), kTabTexts, kTabPictures);
  (void)AttachToggle(contentWidget->FindById(kShowId));
  (void)AttachToggle(contentWidget->FindById(kSnapId));
  // With a range of 0 to 1 the slider's position is the opacity itself, so neither reading nor
  // sending it needs a conversion.
  CTN4SliderCreator opacity(-1, 1, 1, 0.0f, 1.0f);
  opacity.label = TableText(0xB2D05E65u);
  (void)AddSlider(contentWidget->FindById(kOpacityId), opacity);
  (void)AddBorderlessButton(contentWidget->FindById(kColourId), kColourId, 0, -1);
  if (CWidget* sets = contentWidget->FindById(kSetsButtonId)) {
    (void)AddBorderlessButton(sets, kSetsButtonId, 0, -1);
    for (int32_t i = 0; i < sets->GetChildCount(); ++i) (void)textWidgets.Add(sets->GetChild(i));
  }
  (void)ShowPage(kGridPage, 0);
  return kResultSuccess;
}

// Switches to a page, making it first if needed. Showing the page that is already up does nothing,
// and a failure to make one leaves page_ and the old page as they were. store is handed on to
// SetSize: Build passes 0, a tab change 1.
ResultCode CTN5GuidesPane::ShowPage(int32_t page, int32_t store) {
  if (page == page_ || contentWidget == nullptr) return kResultSuccess;
  CWidget* widget = nullptr;
  // Pages made earlier are found by resource id, so their controls are not attached a second time.
  for (int32_t i = 0; i < pages_.count && widget == nullptr; ++i) {
    if (pages_.data[i]->GetResourceId() == page) widget = pages_.data[i];
  }
  if (widget == nullptr) {
    const vCString name = page == kGridPage ? vCString(u"GuidesGridPage")
                          : page == kGuidesPage ? vCString(u"GuidesGuidesPage")
                                                : vCString(u"GuidesPerspectivePage");
    widget = CreateWidgetByName(name, nullptr);
    if (widget == nullptr) return kResultCreateFailed;
    // A widget that could not be added has no parent to own it, so it is deleted here.
    if (contentWidget->AddChild(widget, 0) != kResultSuccess) {
      delete widget;
      return kResultCreateFailed;
    }
    (void)pages_.Add(widget);
    if (page == kGridPage) {
      (void)AttachToggle(widget->FindById(kGridCentreId));
      const struct {
        int32_t id;
        uint32_t label;
      } sliders[] = {{kGridSpacingId, 0xB2D0612Du}, {kGridAcrossId, 0xB2D06131u}, {kGridDownId, 0xB2D06132u}};
      for (const auto& s : sliders) {
        // All three sliders run from 4 to 200. Only the spacing gets a text id as first argument;
        // the two division counts pass -1 and set a suffix instead.
        CTN4SliderCreator creator(s.id == kGridSpacingId ? static_cast<int32_t>(0xB2D05F0Fu) : -1, 0, 1, 4.0f, 200.0f);
        creator.label = TableText(s.label);
        creator.live = 0;
        if (s.id != kGridSpacingId) creator.suffix = vCString(u" ");
        (void)AddSlider(widget->FindById(s.id), creator);
      }
      if (CWidget* type = widget->FindById(kGridTypeId)) {
        auto* list = new CTN3PopupListControl();
        if (list->Attach(type, this, kGridTypeList, 0, kGridTypeId) != kResultSuccess || controls.Add(list) != kResultSuccess) {
          list->destroy(1);
        }
      }
    } else if (page == kGuidesPage) {
      // The range of 1 to 100 is repeated by hand in RefreshControls and OnValueChanged as 1 and
      // 99; all three have to change together.
      CTN4SliderCreator distance(static_cast<int32_t>(0xB2D05F0Fu), 0, 1, 1.0f, 100.0f);
      distance.label = TableText(0xB2D06163u);
      (void)AddSlider(widget->FindById(kSnapDistanceId), distance);
    }
    // Runs only when the page is made, so a button gets its command once however often the page is
    // shown.
    for (const CommandButton& button : kCommandButtons) {
      if (button.page != page) continue;
      if (CWidget* at = widget->FindById(button.widget)) {
        (void)AddPushButton(at, -1, static_cast<int64_t>(button.command), static_cast<int32_t>(button.command));
      }
    }
  }
  // Visibility has to be set before the refresh below, because EnableByVisibility passes over
  // controls whose parent is hidden.
  for (int32_t i = 0; i < pages_.count; ++i) pages_.data[i]->SetVisible(pages_.data[i] == widget ? 1 : 0, 0);
  // Set before the labels and values are refreshed, since both look up their aid through page_.
  page_ = page;
  RelabelToggles();
  if (auto* label = contentWidget != nullptr ? dynamic_cast<CTxWidget*>(contentWidget->FindById(kSetsLabelId)) : nullptr) {
    (void)label->SetText(TableText(kPages[PageRow()].setsLabel), 1, 0);
  }
  // Comes before the pane is sized: refreshing the grid type can change the page's height, which
  // the SetSize below reads.
  RefreshControls(-1, 0);
  (void)SetSize(-1, widget->GetPosition().y + widget->GetHeight(), store, 0);
  return kResultSuccess;
}

// The show and snap toggles are shared by the pages, so their labels follow the aid. The centre
// toggle's label is fixed, but its control exists only once the grid page has been made, so a
// control that isn't found is skipped.
void CTN5GuidesPane::RelabelToggles() {
  const AidPage& aid = kPages[PageRow()];
  const struct {
    int32_t id;
    CommandId label;
  } toggles[] = {{kShowId, aid.showLabel}, {kSnapId, aid.snapLabel}, {kGridCentreId, 0xB2DFA182u}};
  for (const auto& t : toggles) {
    CTN3Control* toggle = FindControl(t.id);
    CWidget* widget = toggle != nullptr ? toggle->GetWidget() : nullptr;
    auto* label = widget != nullptr ? dynamic_cast<CTxWidget*>(widget->FindById(CTN4ToggleControl::kLabelId)) : nullptr;
    if (label == nullptr) continue;
    (void)label->SetText(CommandLabelText(t.label), 1, 0);
    // Fitted again after each change of text, as the labels differ in length.
    FitWidgetText(label, 0, 14.0f, 10.0f);
  }
}

// ---- the values ----

void CTN5GuidesPane::RefreshControls(int32_t control_id, int32_t redraw) {
  // Asks for the current settings and puts them in the controls, either all of them (control_id
  // -1) or the one with the given id.
  if (contentWidget == nullptr) return;
  const AidPage& aid = kPages[PageRow()];
  for (int32_t i = 0; i < controls.count; ++i) {
    CTN3Control* control = controls.data[i];
    CWidget* widget = control != nullptr ? control->GetWidget() : nullptr;
    if (widget == nullptr) continue;
    const int32_t id = control->GetControlId();
    if (control_id != -1 && id != control_id) continue;
    CWidget* parent = widget->GetParent();
    // controls holds the controls of every page made so far. Those on a page not shown are
    // skipped, so a notice about the grid spacing does nothing while the guides page is up;
    // ShowPage refreshes everything when the grid page returns.
    if (parent != contentWidget && (parent == nullptr || parent->GetResourceId() != page_)) continue;
    switch (id) {
      case kShowId: {
        const int32_t shown = AskInt(aid.show) != 0 ? 1 : 0;
        SetControlValue(control, static_cast<float>(shown));
        // The show state also decides which of the other controls can be used, so each refresh of
        // this toggle updates them too.
        EnableByVisibility(shown);
        break;
      }
      case kSnapId:
        SetControlValue(control, AskInt(aid.snap) != 0 ? 1.0f : 0.0f);
        break;
      case kOpacityId:
        SetControlValue(control, AskFloat(aid.opacity));
        break;
      case kColourId:
        if (auto* swatch = dynamic_cast<CCoWidget*>(widget)) {
          // The top byte is forced to 255 so the swatch is drawn opaque; the aid's opacity has a
          // slider of its own.
          swatch->SetColour(static_cast<uint32_t>(AskInt(aid.colour)) | 0xFF000000u, redraw);
        }
        break;
      case kSnapDistanceId:
        // Turns a distance of 1 to 100 into a position of 0 to 1: 34 gives 33 / 99, a third of the
        // way. OnValueChanged does the reverse.
        SetControlValue(control, (static_cast<float>(AskInt(kSnapDistanceQuery)) - 1.0f) / 99.0f);
        break;
      case kGridCentreId:
        SetControlValue(control, AskInt(kGridCentreQuery) != 0 ? 1.0f : 0.0f);
        break;
      case kGridSpacingId:
        if (auto* slider = dynamic_cast<CTN4Slider*>(control)) {
          SetControlValue(control, slider->ValueToPosition(static_cast<float>(AskInt(kGridSpacingQuery))));
        }
        break;
      case kGridTypeId: {
        const int32_t type = AskInt(kGridTypeQuery);
        // The type indexes kGridTypes below, so a number outside 0 to 2 leaves the list and the
        // layout alone.
        if (type < 0 || type > 2) break;
        auto* list = dynamic_cast<CTN3PopupListControl*>(control);
        if (list != nullptr) (void)list->SelectByValue(static_cast<int32_t>(kGridTypes[type]));
        CWidget* page = parent;
        CWidget* spacing = page->FindById(kGridSpacingId);
        CWidget* across = page->FindById(kGridAcrossId);
        CWidget* down = page->FindById(kGridDownId);
        CWidget* shown = nullptr;
        // Type 0 is set by one spacing, type 1 by separate numbers across and down, so one group
        // of sliders replaces the other. shown becomes the lowest slider still visible.
        if (type == 0 && spacing != nullptr) {
          spacing->SetVisible(1, 0);
          if (across != nullptr) across->SetVisible(0, 0);
          if (down != nullptr) down->SetVisible(0, 0);
          shown = spacing;
        } else if (type == 1 && across != nullptr && down != nullptr) {
          if (spacing != nullptr) spacing->SetVisible(0, 0);
          across->SetVisible(1, 0);
          down->SetVisible(1, 0);
          shown = down;
        }
        // The page ends 10 below that slider, and the pane is sized to the page: a slider at y 120
        // that is 40 high makes the page 170 high.
        if (shown != nullptr) {
          (void)page->SetHeight(shown->GetPosition().y + shown->GetHeight() + 10, 0);
          (void)SetSize(-1, page->GetPosition().y + page->GetHeight(), redraw, 0);
        }
        break;
      }
      case kGridAcrossId:
      case kGridDownId:
        if (auto* slider = dynamic_cast<CTN4Slider*>(control)) {
          // The answer is two ints, across and then down, so the buffer must have room for both
          // even though each slider uses one.
          int32_t pair[2] = {0, 0};
          const int64_t answer = ParamFromPointer(pair);
          (void)SendToBackbone(kGridDivisionsQuery, this, ParamLow(answer), ParamHigh(answer));
          SetControlValue(control, slider->ValueToPosition(static_cast<float>(pair[id == kGridAcrossId ? 0 : 1])));
        }
        break;
      default:
        break;
    }
  }
  // One redraw after the loop covers all the controls. A caller that refreshes several in a row
  // passes 0 until the last.
  if (redraw != 0) (void)contentWidget->Refresh();
}

// Follows the aid's show setting. The show and snap toggles are left out of the list, so a hidden
// aid can still be shown again.
void CTN5GuidesPane::EnableByVisibility(int32_t shown) {
  constexpr int32_t kFollowing[] = {kOpacityId, kColourId, kSnapDistanceId, kGridCentreId,
                                    kGridSpacingId, kGridTypeId, kGridAcrossId, kGridDownId};
  for (int32_t id : kFollowing) {
    CTN3Control* control = FindControl(id);
    CWidget* widget = control != nullptr ? control->GetWidget() : nullptr;
    // Controls on a hidden page keep their old state here and catch up when ShowPage refreshes
    // them.
    if (widget == nullptr || widget->GetParent() == nullptr || widget->GetParent()->IsVisible() == 0) continue;
    (void)control->SetActive(shown, 1, 0);
    // The swatch is also dimmed, to an opacity of 100 out of 255, while the aid is hidden.
    if (id == kColourId) widget->SetOpacity(shown != 0 ? 255 : 100, 0);
  }
}

void CTN5GuidesPane::SendColour(uint32_t argb) { Run(kPages[PageRow()].setColour, &argb); }

// Notices only say what changed; apart from the two colour messages, the new value is asked for
// and not taken from the message. A notice about another aid than the one shown is harmless,
// because the refresh asks about the page on show.
ResultCode CTN5GuidesPane::OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t) {
  switch (message) {
    // A new or opened painting, or an applied set, can change any setting, so everything is read
    // again.
    case kNewPainting:
    case kPaintingOpened:
    case 0xFF0011F3u:
    case 0xFF0011F4u:
    case 0xFF0011F5u:
      RefreshControls(-1, 1);
      return kResultSuccess;
    case 0xFF0011C3u:
    case 0xFF0011D0u:
    case 0xFF0011DEu:
      RefreshControls(kShowId, 1);
      return kResultSuccess;
    case 0xFF0011C7u:
    case 0xFF0011D5u:
    case 0xFF0011E1u:
      RefreshControls(kSnapId, 1);
      return kResultSuccess;
    case 0xFF0011C5u:
    case 0xFF0011D2u:
    case 0xFF0011DFu:
      RefreshControls(kOpacityId, 1);
      return kResultSuccess;
    case 0xFF0011C6u:
    case 0xFF0011D3u:
    case 0xFF0011E0u:
      RefreshControls(kColourId, 1);
      return kResultSuccess;
    case kGridCentreQuery:
      RefreshControls(kGridCentreId, 1);
      return kResultSuccess;
    case kGridTypeQuery:
      RefreshControls(kGridTypeId, 1);
      return kResultSuccess;
    // One notice covers both numbers. Only the second refresh redraws, which shows both.
    case kGridDivisionsQuery:
      RefreshControls(kGridAcrossId, 0);
      RefreshControls(kGridDownId, 1);
      return kResultSuccess;
    case kSnapDistanceQuery:
      RefreshControls(kSnapDistanceId, 1);
      return kResultSuccess;
    // This message counts only when it names this pane as sender; then it is handled like a chosen
    // colour.
    case kColourFromPane:
      if (sender != this) return kResultSuccess;
      [[fallthrough]];
    case kColourChosen:
      // A null record is ignored. The colour goes to the aid of the page on show at this moment.
      if (const auto* record = PointerFromParam<const ColourRecord>(low, high)) SendColour(OpaqueArgbOf(*record));
      return kResultSuccess;
    default:
      return kResultSuccess;
  }
}

// What value means depends on the control: a tab's index, 1 or 0 for a toggle, a position for a
// slider, a row for the type list.
ResultCode CTN5GuidesPane::OnValueChanged(CTN3Control* control, float value, int32_t) {
  if (control == nullptr) return kResultSuccess;
  const AidPage& aid = kPages[PageRow()];
  const int32_t on = value == 1.0f ? 1 : 0;
  switch (control->GetControlId()) {
    case kTabsId: {
      auto* tabs = dynamic_cast<CTN4TabControl*>(control);
      const int32_t index = static_cast<int32_t>(value);
      const uint32_t tab = tabs != nullptr ? static_cast<uint32_t>(tabs->GetTabValue(index)) : 0;
      // Matches the tab's value against the pages. The order in kPages counts only when the value
      // is 0.
      for (int32_t i = 0; i < 3; ++i) {
        // A tab list without values names its pages by their order.
        if (tab == kPages[i].tab || (tab == 0 && index == i)) (void)ShowPage(kPages[i].page, 1);
      }
      break;
    }
    case kShowId:
      Run(aid.setShow, &on);
      break;
    case kSnapId:
      Run(aid.setSnap, &on);
      break;
    case kOpacityId:
      Run(aid.setOpacity, &value);
      break;
    case kSnapDistanceId: {
      // Position 0.5 gives 1 + 49.5 = 50.5; the distance is sent as a float and not rounded here.
      const float distance = 1.0f + value * 99.0f;
      Run(kGuideSetSnapDistance, &distance);
      break;
    }
    case kGridCentreId:
      Run(kGridSetCentre, &on);
      break;
    case kGridSpacingId:
      if (auto* slider = dynamic_cast<CTN4Slider*>(control)) {
        // Takes the slider's own value in its 4 to 200 range, not the position in value, and
        // rounds it to a whole number.
        const int32_t spacing = static_cast<int32_t>(std::lround(slider->GetValue()));
        Run(kGridSetSpacing, &spacing);
      }
      break;
    case kGridTypeId:
      if (auto* list = dynamic_cast<CTN3PopupListControl*>(control); list != nullptr && list->GetTextList() != nullptr) {
        // The chosen row leads to the entry's value, and its place in kGridTypes is the type
        // number. That is sent as a flagged message under the number of the question, where the
        // other settings run commands.
        const int32_t entry = list->GetTextList()->GetValue(static_cast<int32_t>(std::lround(value)));
        for (int32_t type = 0; type < 3; ++type) {
          if (static_cast<uint32_t>(entry) != kGridTypes[type]) continue;
          const int64_t address = ParamFromPointer(&type);
          (void)SendToBackboneFlagged(kGridTypeQuery, this, ParamLow(address), ParamHigh(address));
        }
      }
      break;
    case kGridAcrossId:
    case kGridDownId:
      if (auto* slider = dynamic_cast<CTN4Slider*>(control)) {
        // The command sets both numbers at once, so the current pair is asked for first to keep
        // the other one. With 8 across and 6 down, moving the down slider to 9 sends 8 and 9.
        int32_t pair[2] = {0, 0};
        const int64_t answer = ParamFromPointer(pair);
        (void)SendToBackbone(kGridDivisionsQuery, this, ParamLow(answer), ParamHigh(answer));
        pair[control->GetControlId() == kGridAcrossId ? 0 : 1] = static_cast<int32_t>(std::lround(slider->GetValue()));
        Run(kGridSetDivisions, pair);
      }
      break;
    default:
      break;
  }
  return kResultSuccess;
}

// ---- the colour swatch and the sets menu ----

ResultCode CTN5GuidesPane::OnControlPressed(CTN3Control* control, Point) {
  // Only the colour swatch reacts to being held. Until the press has lasted 500 ms nothing is run
  // from here; a plain click is dealt with in OnButton.
  if (control == nullptr || control->GetControlId() != kColourId) return kResultSuccess;
  CWidget* swatch = control->GetWidget();
  if (swatch != nullptr && TopModalWidget() == swatch) return 3;
  if (!PressHeldPast(kHoldMs)) return kResultSuccess;
  // The floating colour command starts from the colour the aid has now, asked for at this moment.
  ColourRecord record = ColourRecordOfArgb(static_cast<uint32_t>(AskInt(kPages[PageRow()].colour)));
  Run(kTriggerFloatingColour, &record);
  return 3;
}

ResultCode CTN5GuidesPane::OnButton(CTN3Control* control, Point) {
  if (control == nullptr) return kResultSuccess;
  if (control->GetControlId() == kColourId) {
    ColourRecord record = ColourRecordOfArgb(static_cast<uint32_t>(AskInt(kPages[PageRow()].colour)));
    Run(kShowPreciseColour, &record);
  } else if (control->GetControlId() == kSetsButtonId) {
    // Built anew for each opening, so the entries match the sets and the page of that moment.
    CTextList* list = BuildSetsMenu();
    if (list != nullptr) ShowMenuAtCorner(list, kSetsMenu, control->GetWidget(), nullptr, this);
  }
  return kResultSuccess;
}

CTextList* CTN5GuidesPane::BuildSetsMenu() {
  // One list object is made and then cleared and refilled each time; the destructor destroys it.
  if (setsMenu_ == nullptr) {
    setsMenu_ = new CTextList();
    setsMenu_->SetResourceId(kSetsMenu);
  }
  setsMenu_->Clear();
  const AidPage& aid = kPages[PageRow()];
  const int32_t count = AskInt(aid.count);
  (void)setsMenu_->AddEntry(CommandLabelText(aid.save), static_cast<int32_t>(aid.save));
  (void)setsMenu_->AddEntry(CommandLabelText(aid.manage), static_cast<int32_t>(aid.manage));
  if (page_ == kPerspectivePage) {
    for (uint32_t entry : kPerspectiveEntries) (void)setsMenu_->AddEntry(TableText(entry), static_cast<int32_t>(entry));
  }
  // The divider is added only when sets are counted, so the menu does not end in a bare line.
  if (count > 0) (void)setsMenu_->AddEntry(TableText(kDivider), static_cast<int32_t>(kDivider));
  for (int32_t i = 0; i < count; ++i) {
    // A fresh query for each index keeps one set's answer from being taken for the next; an
    // unanswered one leaves set null and is skipped.
    AidSetQuery query;
    query.key = i;
    const int64_t answer = ParamFromPointer(&query);
    (void)SendToBackbone(aid.record, this, ParamLow(answer), ParamHigh(answer));
    if (query.set == nullptr) continue;
    int32_t id = 0;
    // query.set carries no type, so the page decides the cast. It has to match the aid whose
    // record message was sent, or the id would be read from the wrong class.
    if (page_ == kGridPage) id = static_cast<int32_t>(static_cast<CCanvasGridManager*>(query.set)->id);
    if (page_ == kGuidesPage) id = static_cast<CGuideManager*>(query.set)->id;
    if (page_ == kPerspectivePage) id = static_cast<CPerspectiveManager*>(query.set)->id;
    if (query.name.IsEmpty()) continue;
    (void)setsMenu_->AddEntry(query.name, id + kFirstSetEntry);
  }
  return setsMenu_;
}

ResultCode CTN5GuidesPane::OnMenuChoice(int32_t text_list_id, int64_t value) {
  if (text_list_id != kSetsMenu) return kResultSuccess;
  for (int32_t i = 0; i < 4; ++i) {
    // The position in kPerspectiveChoices, 0 to 3, is what gets sent. The value is compared as 32
    // unsigned bits because these ids are negative when stored as int32.
    if (static_cast<uint32_t>(value) != kPerspectiveChoices[i]) continue;
    (void)SendToBackboneFlagged(kPerspectiveChoice, this, i, 0);
    return kResultSuccess;
  }
  // Set entries start at 100. The command ids in this menu have their top bit set, so they are
  // negative as int32 or above the upper bound if widened unsigned, and either way are not taken
  // for sets. Entry 107 applies set 7 of the aid on show.
  if (value >= kFirstSetEntry && value < 0x7FFFFFFF) {
    const int64_t id = value - kFirstSetEntry;
    (void)SendToBackboneFlagged(kPages[PageRow()].apply, this, ParamLow(id), ParamHigh(id));
  }
  return kResultSuccess;
}
