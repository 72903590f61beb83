// What the menu bar does when the user acts on it: the menus of its titles,
// the press-and-hold colour, the size drag, the size and zoom prompts, the
// panes its buttons drop down (and the hand-over from one drop-down to the
// next), the context menus and the documents menu.
#include <algorithm>
#include <cmath>

#include "app/ui/controls/control.h"
#include "app/ui/menu_bar.h"
#include "app/ui/menu_manager.h"
#include "app/ui/panes/pane.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_messages.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/colour_record.h"
#include "framework/core/text_list.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/widget.h"
#include "platform/clock.h"
#include "platform/events.h"

namespace {

using namespace menu_bar;

// These three ids ask or set the tool's size. The two queries carry the address of a variable to
// be written; kToolProperty carries the address of a ToolSizeRecord.
constexpr uint32_t kToolSize = 0xFF00002Au;
constexpr uint32_t kToolHasSize = 0xFF00110Fu;
constexpr uint32_t kToolProperty = 0xFF001076u;  // {property, value}
constexpr uint32_t kToolSizeProperty = 0xB2D05E64u;
constexpr uint32_t kViewZoom = 0xFF00106Bu;
constexpr uint32_t kPrimaryColour = 0xFF001188u;
constexpr uint32_t kAutoTrace = 0xFF00002Fu;
constexpr uint32_t kTracingImage = 0xFF000030u;
constexpr uint32_t kCurrentLayer = 0xFF001004u;
constexpr uint32_t kDocumentNames = 0xFF001206u;
constexpr uint32_t kActivateDocument = 0xFF001208u;

constexpr CommandId kShowStringPrompt = 0xB2DFA1C6u;
constexpr CommandId kTriggerFloatingColour = 0xB2DFA1DEu;
constexpr CommandId kToggleAutoTrace = 0xB2DFA107u;
constexpr CommandId kZoomIn = 0xB2DFA095u;
constexpr CommandId kZoomOut = 0xB2DFA096u;
constexpr CommandId kDocumentsPanel = 0xB2DFA198u;
constexpr CommandId kFileNew = 0xB2DFA042u;
constexpr CommandId kFileSave = 0xB2DFA044u;
constexpr CommandId kFileSaveAs = 0xB2DFA045u;
constexpr CommandId kFileClose = 0xB2DFA04Cu;
constexpr CommandId kNextDocument = 0xB2DFA199u;
constexpr CommandId kPreviousDocument = 0xB2DFA19Au;

// Each of these two ids serves twice: as the prompt's title and as the low half of its purpose
// entry, by which OnTypedValue tells a typed size from a typed zoom.
constexpr uint32_t kToolSizeName = 0xB2D05E80u;
constexpr uint32_t kZoomName = 128040;
constexpr uint32_t kDividerText = 0xB2D05E19u;
constexpr uint32_t kMorePaintingsText = 0xB2D0617Cu;
constexpr uint32_t kPaneNotMadeText = 0xB2D05ED7u;
constexpr uint32_t kPaneNotShownText = 0xB2D05ED8u;
constexpr int32_t kMenuLayerKey = static_cast<int32_t>(0xB2DFA220u);
constexpr int32_t kDocumentsPaneId = 155600;
// A press held this long on the colour readout brings up the floating colour.
constexpr uint32_t kHoldMilliseconds = 200;
// A size drag begins beyond this many pixels either side of the press.
constexpr int32_t kDragSlack = 3;

// The payload of kToolProperty, sent by address, so the order and types of the fields are part of
// the message. The property is preset; a sender fills in only the value.
struct ToolSizeRecord {
  uint32_t property = kToolSizeProperty;
  float value = 0.0f;
};

// Sends a query whose answer is written through the pointer, split into the message's two 32-bit
// halves. The result code is dropped, so the caller must start the answer at the value it wants
// when nobody replies. Nothing checks that T is the type the message writes.
template <typename T>
void Ask(vCCmdTarget* asking, uint32_t message, T* answer) {
  const int64_t param = ParamFromPointer(answer);
  (void)asking->SendToBackbone(message, asking, ParamLow(param), ParamHigh(param));
}

// Sets the size as a fraction, 0.25 for 25 hundredths. The result code goes back so that a drag
// can stop as soon as a size is refused.
ResultCode SendToolSize(vCCmdTarget* from, float size) {
  ToolSizeRecord record;
  record.value = size;
  const int64_t param = ParamFromPointer(&record);
  return from->SendToBackboneFlagged(kToolProperty, from, ParamLow(param), ParamHigh(param));
}

// The titles' ids run consecutively, which both this range test and the arithmetic that picks a
// title's menu rely on. The compact title has an id of its own outside the run.
bool IsTitle(int32_t id) { return (id >= kFirstTitle && id <= kLastTitle) || id == kCompactTitle; }

// The buttons whose click does nothing but drop down a pane. The colour readout is left out on
// purpose: its click may switch auto-trace instead, so OnButton and OnDropDownClosed name it
// separately.
bool IsPaneButton(int32_t id) {
  switch (id) {
    case kToolButton:
    case kReferencesButton:
    case kGuidesButton:
    case kStencilButton:
    case kTracingButton:
    case kToolSettingsButton:
    case kLayerButton:
    case kSwatchButton:
      return true;
    default:
      return false;
  }
}

// The state's sign bit is set while the key is down, hence the test for a negative value.
bool AltDown() { return plat::GetKeyState(plat::kVirtualKeyMenu) < 0; }

// The widget and every widget it stands in show, up to the bar's root.
bool ShowsUpTo(const CWidget* widget, const CWidget* root) {
  for (const CWidget* w = widget; w != nullptr; w = w->GetParent()) {
    if (w->IsVisible() == 0) return false;
    if (w == root) return true;
  }
  // The chain ended without meeting the root, so the widget is not in this bar and counts as not
  // showing.
  return false;
}

// The string prompt for a whole number, asked at the pointer, whose answer
// comes back to the bar with the entry naming what it asked for.
void AskForNumber(CTN5MenuBar* bar, uint32_t title_id, int32_t value, int32_t purpose_high) {
  CTN3UIManager* ui = GetAppUIManager();
  if (ui == nullptr) return;
  // Sixteen units hold any 32-bit number: the longest, -2147483648, takes eleven and the
  // terminator one.
  char16_t digits[16];
  FormatWide(digits, 16, u"%d", value);
  CAppBase* app = GetApp();
  const Point pointer = app != nullptr ? app->GetCursorPosition() : Point{-1, -1};
  CTN3StringPromptSetup setup(static_cast<int32_t>(title_id), pointer, vCString(digits), 0, vCString(), -1);
  // The purpose entry is the only thing that tells OnTypedValue what the number is for. If it
  // cannot be added the prompt is not shown at all, since its answer would be ignored.
  if (AddDialogData(setup.custom_data, CTN4DialogCustomData(kCustomDataPurpose, static_cast<int32_t>(title_id),
                                                            purpose_high)) != kResultSuccess)
    return;
  const int64_t address = ParamFromPointer(&setup);
  (void)ui->ExecuteCommand(kShowStringPrompt, ParamLow(address), ParamHigh(address), bar, 0);
}

}  // namespace

// ---- presses ----

ResultCode CTN5MenuBar::OnControlPressed(CTN2Control* control) {
  // For a press, kResultHandled means it is used up here, while kResultSuccess lets the click
  // follow and reach OnButton.
  if (control == nullptr) return kResultSuccess;
  const int32_t id = control->GetControlId();
  if (IsTitle(id)) {
    // The title's distance from the first one picks its list: the third title, kFirstTitle + 2,
    // opens list 100002. The compact title opens the list of the titles themselves.
    ShowControlMenuAt(control, id == kCompactTitle ? kTitleList : kFirstTitleMenu + (id - kFirstTitle), 0);
    return kResultHandled;
  }
  if (id == kMenuButton) {
    // The workbench's own menu.
    return bar_owner_ != nullptr ? bar_owner_->HandleMessage(control_msg::kPressed, control, 0, 0, 1)
                                 : kResultSuccess;
  }
  if (id == kColourReadout) {
    CWidget* widget = control->GetWidget();
    if (widget == nullptr) return kResultSuccess;
    const uint32_t start = plat::MillisecondClock();
    {
      // The inner block ends the capture before the floating colour is brought up, so the bar no
      // longer holds the pointer by then.
      WidgetCapture capture(widget);
      while (PumpWhileButtonDown()) {
        if (plat::MillisecondClock() - start > kHoldMilliseconds) break;
      }
    }
    // The loop also ends when the button is released, so the time is tested again. A press of 120
    // milliseconds returns here as a plain click, which OnButton answers.
    if (PressHeldMilliseconds(start) < kHoldMilliseconds) return kResultSuccess;
    ColourRecord colour;
    // Set before the query, so the colour is opaque unless the answer itself writes another alpha.
    colour.alpha = 1.0f;
    Ask(this, kPrimaryColour, &colour);
    if (CTN3UIManager* ui = GetAppUIManager()) {
      // No target: the picker then hands its colour to the UI manager, which
      // makes it the tools' colour.
      const int64_t param = ParamFromPointer(&colour);
      (void)ui->ExecuteCommand(kTriggerFloatingColour, ParamLow(param), ParamHigh(param), nullptr, 0);
    }
    return kResultHandled;
  }
  if (id == kToolSizeField) return DragToolSize(control);
  return kResultSuccess;
}

// Follows the pointer from the press to the release and sends a new size at each move. With a
// press at x 100 and a size of 0.30, moving to 123 is 20 pixels beyond the reference of 103, which
// adds 0.10 and gives 0.40.
ResultCode CTN5MenuBar::DragToolSize(CTN2Control* control) {
  CWidget* widget = control != nullptr ? control->GetWidget() : nullptr;
  if (widget == nullptr) return kResultSuccess;
  // Starts at 0, so an unanswered query counts as a tool without a size and no drag begins.
  int32_t has_size = 0;
  Ask(this, kToolHasSize, &has_size);
  if (has_size == 0) return kResultSuccess;
  // While a modal widget is up the press is swallowed: neither a drag nor the size prompt comes of
  // it.
  if (TopModalWidget() != nullptr) return kResultHandled;
  float start = 0.0f;
  {
    const int64_t param = ParamFromPointer(&start);
    // Sent directly and not through Ask because the result matters here: after a failed query the
    // drag would start from 0 and overwrite the real size.
    const ResultCode asked = SendToBackbone(kToolSize, this, ParamLow(param), ParamHigh(param));
    if (asked != kResultSuccess) return asked;
  }
  const int32_t x0 = PointerInWidget(widget).x;
  bool dragging = false;
  int32_t reference = 0;
  int32_t last = x0;
  {
    WidgetCapture capture(widget);
    while (PumpWhileButtonDown()) {
      const int32_t x = PointerInWidget(widget).x;
      // Once begun, a drag stays one even if the pointer returns to where it was pressed. The
      // reference is the edge of the slack, not the press itself, so the size does not jump by the
      // slack when the drag starts.
      if (!dragging) {
        if (x < x0 - kDragSlack) {
          dragging = true;
          reference = x0 - kDragSlack;
        } else if (x > x0 + kDragSlack) {
          dragging = true;
          reference = x0 + kDragSlack;
        }
      }
      // Messages are pumped without the pointer moving too; comparing with the last position sent
      // keeps the same size from being sent over and over.
      if (!dragging || x == last) continue;
      const float size = DraggedToolSize(x, reference, start);
      const ResultCode sent = SendToolSize(this, size);
      if (sent != kResultSuccess) return sent;
      (void)UpdateToolSizeText(size, control, 1);
      last = x;
    }
  }
  if (CAppBase* app = GetApp()) (void)app->TickOnce();
  // Read afresh, because last changes only during a drag. A move the loop did not see still rules
  // out the click.
  const int32_t x = PointerInWidget(widget).x;
  // A press that stayed where it was is a click: the prompt follows.
  return !dragging && x >= x0 - kDragSlack && x <= x0 + kDragSlack ? kResultSuccess : kResultHandled;
}

// ---- clicks ----

ResultCode CTN5MenuBar::OnButton(CTN2Control* control) {
  if (control == nullptr) return kResultSuccess;
  const int32_t id = control->GetControlId();
  if (id == kColourReadout) {
    CImage* image = nullptr;
    int32_t auto_trace = 0;
    Ask(this, kTracingImage, &image);
    Ask(this, kAutoTrace, &auto_trace);
    // Both are needed: with a tracing image and auto-trace on, the click goes to the auto-trace
    // command. In any other case it drops down the readout's pane.
    if (image != nullptr && auto_trace != 0) {
      if (CTN3UIManager* ui = GetAppUIManager()) (void)ui->ExecuteCommand(kToggleAutoTrace, 0, 0, this, 0);
      return kResultSuccess;
    }
    (void)TogglePaneForButton(control);
    return kResultSuccess;
  }
  if (IsPaneButton(id)) {
    (void)TogglePaneForButton(control);
  } else if (id == kToolSizeField) {
    float size = 0.0f;
    Ask(this, kToolSize, &size);
    // Rounded, not cut off, so 0.256 is offered as 26. The -1 marks the answer as a size, and
    // OnTypedValue looks for exactly that value; the zoom uses 0.
    AskForNumber(this, kToolSizeName, static_cast<int32_t>(std::lround(size * 100.0f)), -1);
  } else if (id == kZoomField) {
    CAppBase* app = GetApp();
    CTN3UIManager* ui = GetAppUIManager();
    // Shift is tested before Alt, so with both held the view zooms in. The prompt comes only when
    // neither is down.
    if (app != nullptr && app->IsShiftDown() != 0) {
      if (ui != nullptr) (void)ui->ExecuteCommand(kZoomIn, 0, 0, this, 0);
    } else if (AltDown()) {
      if (ui != nullptr) (void)ui->ExecuteCommand(kZoomOut, 0, 0, this, 0);
    } else {
      float zoom = 0.0f;
      Ask(this, kViewZoom, &zoom);
      AskForNumber(this, kZoomName, static_cast<int32_t>(std::lround(zoom * 100.0f)), 0);
    }
  } else if (id == kDocumentsButton) {
    (void)ShowDocumentsMenu(control);
  }
  return kResultSuccess;
}

ResultCode CTN5MenuBar::OnTypedValue(vCCmdTarget* prompt, const vCString& text) {
  auto* pane = dynamic_cast<CTN5Pane*>(prompt);
  // The answer is recognised by the entry AskForNumber put into the prompt. A sender that is no
  // pane, or a pane without the entry, is ignored.
  const CTN4DialogCustomData* entry = pane != nullptr ? pane->FindCustomData(kCustomDataPurpose) : nullptr;
  if (entry == nullptr) return kResultSuccess;
  // Made unsigned again to compare with the name ids, whose top bit may be set. The high half
  // stays signed because the size's mark is -1.
  const uint32_t asked = static_cast<uint32_t>(ParamLow(entry->value));
  const int32_t kind = ParamHigh(entry->value);
  if (asked == kToolSizeName && kind == -1) {
    float size = 0.0f;
    if (!TypedToolSize(text, &size)) return kResultSuccess;
    (void)SendToolSize(this, size);
    (void)UpdateToolSizeText(size, nullptr, 1);
  } else if (asked == kZoomName && kind == 0) {
    float zoom = 0.0f;
    if (!TypedZoom(text, &zoom)) return kResultSuccess;
    const int64_t param = ParamFromPointer(&zoom);
    (void)SendToBackboneFlagged(kViewZoom, this, ParamLow(param), ParamHigh(param));
  }
  return kResultSuccess;
}

ResultCode CTN5MenuBar::OnContextClick(CTN2Control* control) {
  if (control == nullptr) return kResultSuccess;
  switch (control->GetControlId()) {
    case kReferencesButton:
      ShowControlMenuAt(control, 100036, 0);
      break;
    case kTracingButton:
      ShowControlMenuAt(control, 100008, 0);
      break;
    case kSwatchButton:
      ShowControlMenuAt(control, 100039, 0);
      break;
    case kLayerButton:
      // The 1 makes the menu carry the current layer with it; the other context menus need no such
      // data.
      ShowControlMenuAt(control, 100030, 1);
      break;
    default:
      break;
  }
  return kResultSuccess;
}

void CTN5MenuBar::ShowControlMenuAt(CTN2Control* control, int32_t list_id, int32_t layer_entry) {
  CTN3UIManager* ui = GetAppUIManager();
  CTN3MenuManager* menus = ui != nullptr ? ui->GetMenuManager() : nullptr;
  if (menus == nullptr || control == nullptr) return;
  CTN3MenuInfo info;
  info.menu_resource_id = list_id;
  info.anchor_widget = control->GetWidget();
  info.anchor_point = 6;
  if (layer_entry != 0) {
    // The layer menu's commands act on the layer it was opened for.
    int32_t layer = 0;
    Ask(this, kCurrentLayer, &layer);
    // This return must stay ahead of the highlighting, or the button would be left highlighted
    // with no menu open.
    if (AddMenuCustomData(info.custom_data, CTN3MenuCustomData(kMenuLayerKey, layer)) != kResultSuccess) return;
  }
  HighlightButton(control->GetControlId());
  (void)menus->ShowPopupMenu(&info, this);
  HighlightButton(-1);
}

// ---- the panes of the buttons ----

ResultCode CTN5MenuBar::TogglePaneForButton(CTN2Control* control) {
  const int32_t pane_id = control != nullptr ? MenuBarButtonToPane(control->GetControlId()) : -1;
  if (pane_id == -1) return kResultSuccess;
  CTN3UIManager* ui = GetAppUIManager();
  if (ui == nullptr) return kResultSuccess;
  (void)ui->HideToolTip(0);
  CTN5Pane* pane = ui->GetPane(pane_id, nullptr, 1, nullptr);
  if (pane == nullptr) {
    ReportControlError(kResultCreateFailed, kPaneNotMadeText);
    return kResultSuccess;
  }
  CAppBase* app = GetApp();
  if (app != nullptr && app->IsShiftDown() != 0) {
    // Shift opens the pane as a pane of its own, out of its drop-down.
    if (pane->IsShown() && pane->solo != 0) (void)pane->Dismiss(0, 1, 0);
    if (!pane->IsShown()) (void)pane->Show(1, 1, 0, 0, nullptr);
    return kResultSuccess;
  }
  CWidget* widget = control->GetWidget();
  if (widget == nullptr || root_ == nullptr) return kResultSuccess;
  // The pane is centred under its button but hangs from the bar's lower edge, so buttons of
  // different heights drop their panes at one level. A button from 200 to 240 on a bar ending at
  // 40 gives the point 220, 41.
  Rect button{0, 0, widget->GetWidth(), widget->GetHeight()};
  widget->LocalRectToScreen(&button);
  Rect bar{0, 0, root_->GetWidth(), root_->GetHeight()};
  root_->LocalRectToScreen(&bar);
  if (pane->BeginSolo(1, 0, 0, this, (button.left + button.right) / 2, bar.bottom + 1) != kResultSuccess)
    ReportControlError(kResultCreateFailed, kPaneNotShownText);
  return kResultSuccess;
}

// The record holds three integers: the closed pane's id, then the x and y of the press on the
// screen.
ResultCode CTN5MenuBar::OnDropDownClosed(const int32_t* record) {
  if (record == nullptr || root_ == nullptr) return kResultSuccess;
  const int32_t closed_pane = record[0];
  Point at{record[1], record[2]};
  // A copy is converted, since the loop below needs the screen point again for each control's own
  // widget.
  Point in_root = at;
  root_->ScreenToLocal(&in_root);
  if (in_root.x < 0 || in_root.y < 0 || in_root.x >= root_->GetWidth() || in_root.y >= root_->GetHeight())
    return kResultSuccess;
  for (int32_t i = 0; i < controls_.count; ++i) {
    CTN2Control* control = controls_.data[i];
    CWidget* widget = control != nullptr ? control->GetWidget() : nullptr;
    // Hidden controls stay in the array, such as the button of a pane that is open. Without this
    // test one of them could take a press meant for what shows in its place.
    if (widget == nullptr || !ShowsUpTo(widget, root_)) continue;
    Point local = at;
    widget->ScreenToLocal(&local);
    if (local.x < 0 || local.y < 0 || local.x >= widget->GetWidth() || local.y >= widget->GetHeight()) continue;
    const int32_t id = control->GetControlId();
    // The click that closed one drop-down opens the next; on the closed
    // pane's own button it only closed it.
    if ((IsPaneButton(id) || id == kColourReadout || id == kDocumentsButton) &&
        id != PaneIdToMenuBarButton(closed_pane)) {
      (void)OnButton(control);
    } else if (id >= kFirstTitle && id <= kLastTitle) {
      (void)OnControlPressed(control);
    }
    // The first showing control under the point settles the matter, even if it does nothing.
    // Leaving here also means the array is not walked further after a handler that may have pumped
    // messages.
    return kResultSuccess;
  }
  return kResultSuccess;
}

// ---- the documents menu ----

ResultCode CTN5MenuBar::ShowDocumentsMenu(CTN2Control* control) {
  CTN3UIManager* ui = GetAppUIManager();
  CTN3MenuManager* menus = ui != nullptr ? ui->GetMenuManager() : nullptr;
  if (menus == nullptr || control == nullptr) return kResultSuccess;
  vCArray<vCString> names;
  Ask(this, kDocumentNames, &names);
  // Kept apart because the names are freed before the menu opens, while the count still decides
  // what is disabled.
  const int32_t count = names.count;
  CTextList list;
  list.SetResourceId(kDocumentsMenu);
  const vCString divider = LoadAppString(kDividerText);
  // The entry's value is 100 plus the name's index, which OnDocumentChosen turns back. The first
  // name, ticked below, is set apart from the others by a divider.
  for (int32_t i = 0; i < std::min(count, kListedPaintings); ++i) {
    (void)list.AddEntry(names.data[i], kFirstPaintingEntry + i);
    if (i == 0 && count > 1) (void)list.AddEntry(divider, static_cast<int32_t>(kDividerText));
  }
  if (count > kListedPaintings) {
    // With 13 paintings ten are listed and the @ in the text becomes 3. The second argument is 0
    // when exactly one is left over, and 1 for more.
    vCString more = LoadAppString(kMorePaintingsText, count > kListedPaintings + 1 ? 1 : 0);
    char16_t digits[16];
    FormatWide(digits, 16, u"%d", count - kListedPaintings);
    (void)more.Replace(vCString(u"@"), vCString(digits));
    (void)list.AddEntry(more, static_cast<int32_t>(kMorePaintingsText));
  }
  // A command's entry has the command id as its value. These ids have the top bit set, so as
  // signed numbers they are negative and cannot be mistaken for a painting's value.
  const auto command = [&](CommandId id) { (void)list.AddEntry(ui->LoadStringById(id), static_cast<int32_t>(id)); };
  const auto split = [&] { (void)list.AddEntry(divider, static_cast<int32_t>(kDividerText)); };
  split();
  command(kDocumentsPanel);
  split();
  command(kFileNew);
  split();
  command(kFileSave);
  command(kFileSaveAs);
  split();
  command(kFileClose);
  split();
  command(kNextDocument);
  command(kPreviousDocument);
  names.Free();

  vCArray<int32_t> ticked;
  vCArray<int32_t> disabled;
  (void)ticked.Add(kFirstPaintingEntry);
  CTN5Pane* documents = ui->GetPane(kDocumentsPaneId);
  if (documents != nullptr && documents->IsShown()) (void)ticked.Add(static_cast<int32_t>(kDocumentsPanel));
  if (count > kListedPaintings) (void)disabled.Add(static_cast<int32_t>(kMorePaintingsText));
  // With fewer than two paintings there is none to switch to, and closing is disabled as well.
  if (count < 2) {
    for (const CommandId id : {kNextDocument, kPreviousDocument, kFileClose}) (void)disabled.Add(static_cast<int32_t>(id));
  }
  CTN3MenuInfo info;
  // The list, the ticks and the disabled ids are handed over by address, so they must live until
  // ShowPopupMenu returns; the arrays are freed only after that.
  info.menu_list = &list;
  info.menu_resource_id = kDocumentsMenu;
  info.checked_ids = &ticked;
  info.disabled_ids = &disabled;
  info.anchor_widget = control->GetWidget();
  info.anchor_point = 6;
  HighlightButton(control->GetControlId());
  (void)menus->ShowPopupMenu(&info, this);
  HighlightButton(-1);
  ticked.Free();
  disabled.Free();
  return kResultSuccess;
}

ResultCode CTN5MenuBar::OnDocumentChosen(int64_t value) {
  if (value < kFirstPaintingEntry || value > kFirstPaintingEntry + kListedPaintings) return kResultSuccess;
  // Value 103 gives index 3, the fourth name the menu listed. The index itself travels in the
  // message's two halves, not an address as in the queries.
  const int64_t index = value - kFirstPaintingEntry;
  (void)SendToBackboneFlagged(kActivateDocument, this, ParamLow(index), ParamHigh(index));
  return kResultHandled;
}
