/*
 * Keeps a column of row widgets in step with the reference manager's list, limited to the
 * references owned by the front document. Setup, Reload and two of the messages go through
 * RebuildRefRows, which drops the rows and makes them again; the other notices touch one row. Each
 * row stores its reference's address in a user word, and that address is looked up in the manager
 * again through Listed before a click uses it. row_buttons_ defines which rows exist and their
 * order: RowOf searches it and LayoutRefRows stacks by it. Build has to find the list widget
 * first, since without it no row is added.
 */
#include "app/ui/panes/references_pane.h"

#include <algorithm>

#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/push_button.h"
#include "app/ui/controls/scroll_bar.h"
#include "app/ui/panes/pane_placement.h"
#include "app/ui/panes/reference_pane.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_managers.h"
#include "framework/core/text_list.h"
#include "framework/imaging/image.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/palette_window.h"
#include "framework/ui/rounded_rect_widget.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_resource.h"

namespace {

using namespace references_pane;

// The removed notice carries the reference's address in its two parameter words, while the
// changed, added and shown notices are matched by their sender. kFrontDocument goes the other way:
// the pane sends it and reads the answer from a pointer it passes along.
constexpr uint32_t kApplySettings = 0xFF000002u;
constexpr uint32_t kReferenceRemoved = 0xFF0010BDu;
constexpr uint32_t kReferenceChanged = 0xFF0010C1u;
constexpr uint32_t kReferenceAdded = 0xFF0010C3u;
constexpr uint32_t kReferenceShown = 0xFF0010C4u;
constexpr uint32_t kReferencesSwitched = 0xFF0010C9u;
constexpr uint32_t kFrontDocument = 0xFF00120Bu;

constexpr CommandId kLoadReferenceImage = 0xB2DFA04Eu;
constexpr CommandId kAddScrap = 0xB2DFA052u;
constexpr CommandId kAddView = 0xB2DFA053u;
// Base of three consecutive numbers used twice: as labels of the three buttons made in Build and,
// with the reference's kind added, as the picture of a row's kind button. Kind 2 gives 124232.
constexpr int32_t kFirstKindPicture = 124230;
constexpr int32_t kShownPicture = 130053;
constexpr uint32_t kShownTip = 0xB2D05F3Du;
constexpr uint32_t kPaneNotMadeText = 0xB2D05ED7u;

// Turns a stored word back into a pointer with no check of type or lifetime. The object may be
// gone by now, so a reference read this way is only compared, or passed through Listed, before it
// is used.
template <typename T>
T* FromUserData(int64_t data) {
  return reinterpret_cast<T*>(static_cast<intptr_t>(data));
}

// Splits the address into two 32-bit halves, the form SetUserData takes; FromUserData reads it
// back. Only the address is kept, so storing it does not keep the object alive.
void StorePointer(CWidget* widget, int32_t slot, const void* pointer) {
  const int64_t value = static_cast<int64_t>(reinterpret_cast<intptr_t>(pointer));
  (void)widget->SetUserData(slot, ParamLow(value), ParamHigh(value));
}

// A null widget is accepted, because dynamic_cast on null gives null and both branches are then
// skipped. OnShadeChanged relies on this for a row without a background.
void SetRowColour(CWidget* widget, int32_t shade) {
  const uint32_t colour = shade != 0 ? pane_colour::kRowDark : pane_colour::kRowLight;
  if (auto* rounded = dynamic_cast<CRoRectWidget*>(widget)) {
    (void)rounded->SetFillColour(colour, 1, 0);
  } else if (auto* coloured = dynamic_cast<CCoWidget*>(widget)) {
    coloured->SetColour(colour, 0);
  }
}

uint32_t AccentColour() {
  CTN3UIManager* ui = GetAppUIManager();
  return ui != nullptr ? ui->GetInterfaceTint() : CTN2Control::kDefaultUIColour;
}

}  // namespace

CTN3RefsPane::CTN3RefsPane() {
  paneId = kPaneId;
  titleStringId = kPaneId;
  panelStateId = static_cast<int32_t>(0xFF003E8Fu);
  resizable = 1;
  minContentHeight = 143;
  hasButtonBar = 0;
  hasOptionsButton = 1;
}

// Destroys the buttons before freeing the arrays, which hold plain pointers and are the pane's
// only record of them. The scroll bar is left alone because it belongs to the base's controls.
CTN3RefsPane::~CTN3RefsPane() {
  for (int32_t i = 0; i < row_buttons_.count; ++i) row_buttons_.data[i]->destroy(1);
  for (int32_t i = 0; i < row_push_buttons_.count; ++i) row_push_buttons_.data[i]->destroy(1);
  row_buttons_.Free();
  row_push_buttons_.Free();
}

// ---- the pane's operations ----

ResultCode CTN3RefsPane::Build(int32_t, int32_t) {
  // A missing maker button fails the build, but a missing viewport or list is only reported and
  // the build still succeeds: the pane then opens without rows.
  if (contentWidget == nullptr) return kResultCreateFailed;
  const struct {
    int32_t id;
    int32_t label;
    CommandId command;
  } makers[] = {{kLoadButton, kFirstKindPicture, kLoadReferenceImage},
                {kScrapButton, kFirstKindPicture + 1, kAddScrap},
                {kViewButton, kFirstKindPicture + 2, kAddView}};
  for (const auto& maker : makers) {
    CWidget* widget = contentWidget->FindById(maker.id);
    if (widget == nullptr) return kResultCreateFailed;
    (void)AddPushButton(widget, -1, maker.label, static_cast<int32_t>(maker.command));
  }
  viewport_ = contentWidget->FindById(kViewport);
  list_ = viewport_ != nullptr ? viewport_->FindById(kList) : nullptr;
  // Both pointers are cleared together, so a non-null list_ implies a viewport_, and the row
  // methods can test list_ alone.
  if (viewport_ == nullptr || list_ == nullptr) {
    viewport_ = nullptr;
    list_ = nullptr;
    ReportControlError(kResultCreateFailed, kPaneNotMadeText);
    return kResultSuccess;
  }
  // The scroll bar widget is optional in the layout. Without it scroll_bar_ stays null, which is
  // why its users test it; a widget that is there but cannot get its control fails the build.
  if (CWidget* bar = contentWidget->FindById(kScrollBar)) {
    scroll_bar_ = AddScrollBar(bar, viewport_, list_, 0);
    if (scroll_bar_ == nullptr) return kResultCreateFailed;
  }
  return kResultSuccess;
}

// Messages that do not concern the pane return success, the same value as those acted on; only a
// click on a row's control gives kResultHandled.
ResultCode CTN3RefsPane::OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t) {
  switch (message) {
    case pane_msg::kControlClicked:
      return OnRowClicked(sender);
    case kApplySettings:
    case kReferencesSwitched:
      RebuildRefRows();
      return kResultSuccess;
    case kReferenceRemoved:
      // The reference may be gone from the list already: only its address
      // is compared.
      if (IsShown()) {
        auto* reference = PointerFromParam<CTN2Reference>(low, high);
        // The null test matters: RemoveRefRows takes null to mean the rows of all references, so a
        // notice without an address would otherwise empty the pane.
        if (reference != nullptr && RowOf(reference) != nullptr) RemoveRefRows(reference, 1);
      }
      return kResultSuccess;
    case kReferenceChanged:
    case kReferenceAdded:
      if (IsShown()) {
        // Added and changed share one path because UpdateRefThumbnail makes the row when there is
        // none yet. A sender the manager does not list is dropped.
        if (CTN2Reference* reference = Listed(sender)) UpdateRefThumbnail(reference, 1);
      }
      return kResultSuccess;
    case kReferenceShown:
      // Needs no IsShown test: with no row for the reference, UpdateRefShownMark finds no button
      // and returns.
      if (CTN2Reference* reference = Listed(sender)) UpdateRefShownMark(reference, nullptr, 1);
      return kResultSuccess;
    default:
      return kResultSuccess;
  }
}

ResultCode CTN3RefsPane::OnUIState(const void* ui_state) {
  if (const auto* colour = static_cast<const uint32_t*>(ui_state)) {
    for (int32_t i = 0; i < row_push_buttons_.count; ++i) (void)row_push_buttons_.data[i]->SetUIColour(*colour, 0);
  }
  return kResultSuccess;
}

ResultCode CTN3RefsPane::OnShadeChanged(int32_t new_shade) {
  for (int32_t i = 0; i < row_push_buttons_.count; ++i) (void)row_push_buttons_.data[i]->SetShade(new_shade, 0);
  for (int32_t i = 0; i < row_buttons_.count; ++i) {
    CWidget* row = row_buttons_.data[i]->GetWidget();
    SetRowColour(row != nullptr ? row->FindById(kRowBackground) : nullptr, new_shade);
  }
  return kResultSuccess;
}

ResultCode CTN3RefsPane::Setup(int32_t, int32_t, int32_t, int32_t) {
  RebuildRefRows();
  return kResultSuccess;
}

void CTN3RefsPane::OnContentResized(int32_t, int32_t) {
  if (scroll_bar_ != nullptr) (void)scroll_bar_->Relayout(0);
}

ResultCode CTN3RefsPane::GetPlacement(CTN5PanePositioner* positioner) { return PlaceAtCursor(positioner); }

// The return value tells the cases apart: a click on the background gives success, the two push
// buttons give kResultHandled even when their reference is no longer listed.
ResultCode CTN3RefsPane::OnButton(CTN3Control* control, Point) {
  if (control == nullptr || control->GetWidget() == nullptr) return kResultSuccess;
  CWidget* widget = control->GetWidget();
  switch (control->GetControlId()) {
    case kRowBackground: {
      // The background has no reference word of its own, so the word is read from its parent. The
      // background must therefore stay a direct child of the row in the layout.
      CWidget* row = widget->GetParent();
      CTN2Reference* reference = row != nullptr ? Listed(FromUserData<void>(row->GetUserData(kRowReferenceWord)))
                                                : nullptr;
      if (reference != nullptr && reference->GetWindow() != nullptr) reference->GetWindow()->BringToTop();
      return kResultSuccess;
    }
    case kShownButton:
      if (CTN2Reference* reference = Listed(FromUserData<void>(widget->GetUserData(kRowReferenceWord))))
        ToggleReferenceShown(reference);
      return kResultHandled;
    case kKindButton:
      if (CTN2Reference* reference = Listed(FromUserData<void>(widget->GetUserData(kRowReferenceWord))))
        (void)reference->ShowMenu(widget);
      return kResultHandled;
    default:
      return kResultSuccess;
  }
}

ResultCode CTN3RefsPane::OnOptionsButton(CTN3Control* control, int64_t) {
  CTN3UIManager* ui = GetAppUIManager();
  CTextList* menu = ui != nullptr ? ui->LoadUITextList(kOptionsMenu) : nullptr;
  ShowMenuAtCorner(menu, kOptionsMenu, control != nullptr ? control->GetWidget() : nullptr, nullptr, this);
  return kResultSuccess;
}

ResultCode CTN3RefsPane::Reload() { return Setup(0, 0, 0, 0); }

// ---- the rows ----

CTN2Reference* CTN3RefsPane::Listed(const void* reference) const {
  CTN3UIManager* ui = GetAppUIManager();
  CTN3ReferenceManager* references = ui != nullptr ? ui->GetReferenceManager() : nullptr;
  if (references == nullptr || reference == nullptr) return nullptr;
  for (int32_t i = 0; i < references->CountReferences(); ++i) {
    CTN2Reference* listed = references->GetReferenceAt(i);
    if (static_cast<const void*>(listed) == reference) return listed;
  }
  return nullptr;
}

// Compares addresses only, so it also works for a reference already deleted. A row is found only
// once its button is in row_buttons_, which AddRefRow does last.
CWidget* CTN3RefsPane::RowOf(const CTN2Reference* reference) const {
  for (int32_t i = 0; i < row_buttons_.count; ++i) {
    CWidget* row = row_buttons_.data[i]->GetWidget();
    if (row != nullptr && FromUserData<CTN2Reference>(row->GetUserData(kRowReferenceWord)) == reference) return row;
  }
  return nullptr;
}

// Translates a sender into a call of OnButton. Push buttons are found in their array; a
// background's button is in neither array and is reached through the background's user object 0,
// where AddRefRow put it.
ResultCode CTN3RefsPane::OnRowClicked(vCCmdTarget* sender) {
  if (sender == nullptr) return kResultSuccess;
  // The rows' controls are the pane's own, kept apart from the base's.
  for (int32_t i = 0; i < row_push_buttons_.count; ++i) {
    if (static_cast<vCCmdTarget*>(row_push_buttons_.data[i]) == sender) {
      (void)OnButton(row_push_buttons_.data[i], Point{});
      return kResultHandled;
    }
  }
  for (int32_t i = 0; i < row_buttons_.count; ++i) {
    CWidget* row = row_buttons_.data[i]->GetWidget();
    CWidget* background = row != nullptr ? row->FindById(kRowBackground) : nullptr;
    vCCmdTarget* button = background != nullptr ? background->GetUserObject(0) : nullptr;
    if (button != nullptr && button == sender) {
      (void)OnButton(static_cast<CTN3Control*>(button), Point{});
      return kResultHandled;
    }
  }
  return kResultSuccess;
}

// Without a manager it returns before removing anything, so the old rows stay. Otherwise the rows
// are made afresh, in the manager's order.
void CTN3RefsPane::RebuildRefRows() {
  CTN3UIManager* ui = GetAppUIManager();
  CTN3ReferenceManager* references = ui != nullptr ? ui->GetReferenceManager() : nullptr;
  if (references == nullptr) return;
  RemoveRefRows(nullptr, 0);
  // Receives the answer to kFrontDocument, which is written through the address sent. If nobody
  // answers it stays null, the loop below does not run and the list ends up empty.
  CDocument* front = nullptr;
  const int64_t param = ParamFromPointer(&front);
  (void)SendToBackbone(kFrontDocument, this, ParamLow(param), ParamHigh(param));
  for (int32_t i = 0; front != nullptr && i < references->CountReferences(); ++i) {
    CTN2Reference* reference = references->GetReferenceAt(i);
    if (reference == nullptr || reference->owner != front) continue;
    // A reference whose row fails is skipped and the rest still get theirs. The updates below pass
    // refresh 0, so the content is invalidated once at the end and not for each row.
    if (AddRefRow(reference) != kResultSuccess) continue;
    UpdateRefThumbnail(reference, 0);
    UpdateRefShownMark(reference, nullptr, 0);
  }
  if (contentWidget != nullptr) contentWidget->InvalidateFrame(1);
}

// Success does not prove that a row was made: it is also returned when there is no list or the row
// exists already. UpdateRefThumbnail therefore asks RowOf again afterwards.
ResultCode CTN3RefsPane::AddRefRow(CTN2Reference* reference) {
  if (list_ == nullptr || reference == nullptr || RowOf(reference) != nullptr) return kResultSuccess;
  CWidget* row = NewWidget(kRowResource, nullptr, nullptr);
  if (row == nullptr) return kResultCreateFailed;
  StorePointer(row, kRowReferenceWord, reference);
  const ResultCode added = list_->AddChild(row, 0);
  // Until AddChild succeeds the row belongs to this method and is destroyed here; from then on it
  // is removed through the list's DeleteChild.
  if (added != kResultSuccess) {
    row->destroy(1);
    return added;
  }
  // The row keeps the order of the list: the newest at the bottom.
  (void)row->MakeLastChild(0);
  if (CWidget* background = row->FindById(kRowBackground)) {
    SetRowColour(background, shade);
    auto* button = new CTN5BorderlessButton();
    if (button != nullptr) {
      if (button->Attach(background, this, 0, 0, kRowBackground) == kResultSuccess) {
        // OnRowClicked finds the button again through this user object, as the pane keeps no other
        // pointer to it.
        background->SetUserObject(0, button);
      } else {
        button->destroy(1);
      }
    }
  }
  // Checked before any push button is made, so that deleting the row here leaves no entry in
  // row_push_buttons_ pointing at a deleted widget.
  if (row->FindById(kThumbnail) == nullptr) {
    (void)list_->DeleteChild(row, 0);
    return kResultResourceNotFound;
  }
  for (const int32_t id : {kShownButton, kKindButton}) {
    CWidget* widget = row->FindById(id);
    if (widget == nullptr) continue;
    StorePointer(widget, kRowReferenceWord, reference);
    auto* button = new CTN3PushButton();
    if (button == nullptr) return kResultCreateFailed;
    // The clamp keeps the picture within the three kinds: kind 1 gives 124231, while a kind of 7
    // is drawn as 124232 and one of -1 as 124230.
    const int32_t picture = id == kShownButton ? kShownPicture : kFirstKindPicture + std::clamp(reference->kind, 0, 2);
    if (id == kShownButton) button->SetToolTipText(LoadAppString(kShownTip));
    // The array takes the button only after Attach worked. If either step fails the button is in
    // no array, so destroying it here cannot be repeated by the destructor.
    if (button->Attach(widget, this, picture, 0, id) != kResultSuccess || row_push_buttons_.Add(button) != kResultSuccess) {
      button->destroy(1);
      return kResultCreateFailed;
    }
    // The button is handed over directly because RowOf cannot find this row yet: its row button is
    // added further down.
    if (id == kShownButton) {
      StorePointer(row, kRowShownButtonWord, button);
      UpdateRefShownMark(reference, button, 0);
    }
    (void)button->SetUIColour(AccentColour(), 0);
  }
  // Adding this button is what makes the row count for RowOf, layout and removal, hence its place
  // at the end.
  auto* row_button = new CTN5BorderlessButton();
  if (row_button == nullptr) return kResultCreateFailed;
  if (row_button->Attach(row, this, 0, 0, kRowResource) != kResultSuccess || row_buttons_.Add(row_button) != kResultSuccess) {
    row_button->destroy(1);
    return kResultCreateFailed;
  }
  LayoutRefRows(row_button, 0);
  return kResultSuccess;
}

// Push buttons go first, then the row buttons, and each row widget after its button, since the
// controls sit on widgets inside the row and matching reads the user words of those widgets.
void CTN3RefsPane::RemoveRefRows(CTN2Reference* reference, int32_t refresh) {
  const auto matches = [reference](CWidget* widget) {
    return widget != nullptr &&
           (reference == nullptr || FromUserData<CTN2Reference>(widget->GetUserData(kRowReferenceWord)) == reference);
  };
  // Runs backwards because RemoveAt closes the gap: going forwards, the entry after a removed one
  // would be skipped.
  for (int32_t i = row_push_buttons_.count - 1; i >= 0; --i) {
    if (!matches(row_push_buttons_.data[i]->GetWidget())) continue;
    row_push_buttons_.data[i]->destroy(1);
    row_push_buttons_.RemoveAt(i);
  }
  for (int32_t i = row_buttons_.count - 1; i >= 0; --i) {
    // Fetched before the button is destroyed, as the widget is still needed for DeleteChild
    // afterwards.
    CWidget* row = row_buttons_.data[i]->GetWidget();
    if (!matches(row)) continue;
    row_buttons_.data[i]->destroy(1);
    row_buttons_.RemoveAt(i);
    if (list_ != nullptr && row != nullptr) (void)list_->DeleteChild(row, 0);
  }
  LayoutRefRows(nullptr, refresh);
}

// Sets each row's top to the bottom of the one above. With rows 50 high and from being the third,
// y starts at 100 and the first two are not moved. A button that is not in the array leaves first
// at 0, so the whole list is laid out.
void CTN3RefsPane::LayoutRefRows(CTN5BorderlessButton* from, int32_t refresh) {
  if (list_ == nullptr) return;
  int32_t first = 0;
  for (int32_t i = 0; from != nullptr && i < row_buttons_.count; ++i) {
    if (row_buttons_.data[i] == from) first = i;
  }
  int32_t y = 0;
  if (first > 0 && row_buttons_.data[first - 1]->GetWidget() != nullptr)
    y = row_buttons_.data[first - 1]->GetWidget()->GetFrame().bottom;
  for (int32_t i = first; i < row_buttons_.count; ++i) {
    CWidget* row = row_buttons_.data[i]->GetWidget();
    if (row == nullptr) continue;
    (void)row->SetY(y, 0);
    y = row->GetFrame().bottom;
  }
  (void)list_->SetHeight(std::max(y - 1, 0), 0);
  // Pulls the list back after it got shorter. In a viewport 200 high, a list of 120 at top -30
  // returns to 0; a list of 300 at top -150 ends at 150, leaving a gap, and is moved to -100 so
  // that its bottom meets the viewport's.
  if (viewport_ != nullptr) {
    const int32_t top = list_->GetFrame().top;
    if (list_->GetHeight() <= viewport_->GetHeight()) {
      if (top < 0) (void)list_->SetY(0, 0);
    } else if (list_->GetFrame().bottom < viewport_->GetHeight()) {
      (void)list_->SetY(viewport_->GetHeight() - list_->GetHeight(), 0);
    }
  }
  // Comes after the list's height and position are settled.
  if (scroll_bar_ != nullptr) (void)scroll_bar_->Relayout(0);
  if (refresh != 0 && contentWidget != nullptr) contentWidget->InvalidateFrame(1);
}

void CTN3RefsPane::UpdateRefThumbnail(CTN2Reference* reference, int32_t refresh) {
  if (reference == nullptr) return;
  CWidget* row = RowOf(reference);
  if (row == nullptr) {
    if (AddRefRow(reference) != kResultSuccess || (row = RowOf(reference)) == nullptr) {
      ReportControlError(kResultCreateFailed, kPaneNotMadeText);
      return;
    }
  }
  auto* thumbnail = dynamic_cast<CImWidget*>(row->FindById(kThumbnail));
  if (thumbnail == nullptr || thumbnail->GetWidth() <= 0 || thumbnail->GetHeight() <= 0) return;
  CImage* picture = thumbnail->GetImage();
  // The image is reused while it has the widget's exact size; a thumbnail of another size gets a
  // new one.
  if (picture == nullptr || picture->GetWidth() != thumbnail->GetWidth() ||
      picture->GetHeight() != thumbnail->GetHeight()) {
    auto* fresh = new CImage(thumbnail->GetWidth(), thumbnail->GetHeight());
    if (fresh == nullptr || fresh->HasPixels() == 0 || thumbnail->SetImage(fresh, 0, 0) != kResultSuccess) {
      // Destroys the new image only if the widget did not keep it, so a failing SetImage that had
      // already stored it does not leave the widget with a dead pointer.
      if (fresh != nullptr && thumbnail->GetImage() != fresh) fresh->destroy(1);
      return;
    }
    picture = fresh;
  }
  (void)reference->DrawThumbnail(picture);
  thumbnail->InvalidateFrame(0);
  if (refresh != 0 && contentWidget != nullptr) contentWidget->InvalidateFrame(1);
}

// Pass the button while its row is still being made; with null it is read from the row's user
// word, and a reference without a row is ignored.
void CTN3RefsPane::UpdateRefShownMark(CTN2Reference* reference, CTN3PushButton* button, int32_t refresh) {
  if (reference == nullptr) return;
  if (button == nullptr) {
    CWidget* row = RowOf(reference);
    button = row != nullptr ? FromUserData<CTN3PushButton>(row->GetUserData(kRowShownButtonWord)) : nullptr;
  }
  CWidget* widget = button != nullptr ? button->GetWidget() : nullptr;
  if (widget == nullptr) return;
  // The same number serves as the index of the child picture and as the stored state: 0 for shown,
  // 1 for hidden. It is asked of the reference each time, not taken from the notice.
  const int32_t hidden = reference->IsReferenceShown() ? 0 : 1;
  if (hidden != 0) widget->SetOpacity(255, 0);
  (void)button->SelectChildItem(hidden, refresh);
  (void)widget->SetUserData(kShownStateWord, hidden, 0);
}

// Changes the reference only. The row's mark is set by UpdateRefShownMark when the shown notice
// arrives, so hiding from the row and hiding from elsewhere take the same path.
void CTN3RefsPane::ToggleReferenceShown(CTN2Reference* reference) {
  if (reference == nullptr) return;
  reference->SetShown(reference->IsReferenceShown() ? 0 : 1, 1);
}
