/*
 * Turns a press into a sticker menu and the menu's answer into a sheet index for the owner.
 * StickerPress fills the text list from the manager's collection and opens the menu; the choice
 * comes back through HandleNotification as kMenuChoice, and OnMenuCommand resolves it from file to
 * sheet to index. ShowSheet writes the caption for both that path and an owner's kSetValue. The
 * sticker manager is asked for anew each time and no pointer to it is kept.
 */
#include "app/ui/controls/sticker_sheet_list.h"

#include "app/document/sticker_manager.h"
#include "app/ui/backbone_requests.h"
#include "app/ui/controls/popup_list.h"
#include "app/ui/fit_widget_text.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_managers.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/error_report.h"
#include "framework/core/float_math.h"
#include "framework/core/string_table.h"
#include "framework/core/text_list.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/app_base.h"
#include "framework/ui/widget.h"

using namespace sticker_list;
using ui_backbone::Ask;

namespace {

constexpr float kCaptionSize = 14.0f;
constexpr float kFitMinimum = 11.0f;  // FitWidgetText ends 1 below it: 10 points

void ReportNoSheet() { ReportControlError(kResultBadParameter, kNoSuchSheet); }

}  // namespace

CTN3StickerSheetListControl::CTN3StickerSheetListControl() { type_code_ = kControlStickerSheetList; }

ResultCode CTN3StickerSheetListControl::Create(int64_t argument1, int64_t argument2) {
  CTN3PushButton::Create(argument1, argument2);
  if (widget_ == nullptr) return kResultSuccess;
  // Set after the base Create, so this is the left-press handler that stands. The this pointer
  // comes back as the control argument of OnStickerPress.
  widget_->SetLeftDownHandler(&CTN3StickerSheetListControl::OnStickerPress, this);
  if (CWidget* label = widget_->FindById(kLabelChildId)) label->SetVisible(0, 0);
  return kResultSuccess;
}

ResultCode CTN3StickerSheetListControl::HandleNotification(uint32_t message, vCCmdTarget* sender, int32_t low,
                                                           int32_t high, int32_t set) {
  if (message == control_msg::kSetValue) {
    const float* value = PointerFromParam<const float>(low, high);
    // The empty name makes ShowSheet go by the index. It does not redraw here, so the owner has to
    // repaint.
    if (set != 0 && value != nullptr) ShowSheet(static_cast<int32_t>(std::lround(*value)), 0, vCString());
    return kResultSuccess;
  }
  if (message == control_msg::kMenuChoice) {
    // For a menu choice the sender argument carries the menu's id and not an object, so it must
    // never be dereferenced; low and high join to the item id.
    OnMenuCommand(static_cast<int32_t>(reinterpret_cast<intptr_t>(sender)), static_cast<int32_t>(JoinParam(low, high)));
    return kResultHandled;
  }
  return kResultSuccess;
}

ResultCode CTN3StickerSheetListControl::ApplyShade(int32_t shade) {
  ApplyPopupListShade(widget_, shade);
  return kResultSuccess;
}

int32_t CTN3StickerSheetListControl::OnStickerPress(void* control, CWidget* widget, CWidget** out, Point point) {
  if (out != nullptr) *out = widget;
  return control != nullptr ? static_cast<CTN3StickerSheetListControl*>(control)->StickerPress(point) : 1;
}

// Opens the sheet menu when the button is released over the widget. The press counts as taken,
// result 1, on every path.
int32_t CTN3StickerSheetListControl::StickerPress(Point point) {
  if (widget_ == nullptr) return 1;
  CTN3UIManager* ui = GetAppUIManager();
  if (ui != nullptr) ui->HideToolTip(0);
  if (CAppBase* app = GetApp()) app->TickOnce();
  // The owner hears of the press first and can claim it by answering kResultHandled, in which case
  // no menu opens.
  if (NotifyPoint(control_msg::kPressed, &point) == kResultHandled) return 1;
  // Waits here until the button is up; a release off the widget cancels the press.
  if (!IsScreenPointOverWidget(widget_, TrackWhileButtonDown(widget_))) return 1;
  CStickerManager* stickers = nullptr;
  Ask(this, kStickerManager, &stickers);
  if (stickers == nullptr) return 1;
  CTextList* list = LoadTextList(kMenu, nullptr, nullptr, nullptr);
  if (list == nullptr) return 1;
  // Emptied before filling, so entries from an earlier opening are not listed twice.
  list->Clear();
  stickers->EnsureLibrary();
  if (CTN3ResourceCollection* collection = stickers->GetCollection()) collection->BuildCategoryMenu(list);
  CTN3MenuInfo menu;
  menu.menu_list = list;
  // No position: the menu opens at the pointer.
  ShowControlMenu(menu, this);
  return 1;
}

// Top-level entries, which carry kMenu, name no sheet and are ignored. Submenu and item ids start
// at 100: menu 102 with item 105 asks for entry 5 of category 2.
void CTN3StickerSheetListControl::OnMenuCommand(int32_t menu_id, int32_t item) {
  if (menu_id == kMenu) return;
  CStickerManager* stickers = nullptr;
  Ask(this, kStickerManager, &stickers);
  if (stickers != nullptr) stickers->EnsureLibrary();
  CTN3ResourceCollection* collection = stickers != nullptr ? stickers->GetCollection() : nullptr;
  if (collection == nullptr) return;
  vCFRef* file = collection->GetItem(menu_id - 100, item - 100);
  CStickerSheet* sheet = file != nullptr ? stickers->FindSheetByFile(*file) : nullptr;
  // A missing file, a file without a sheet and a sheet unknown to the manager all end as -1 and
  // share one error report.
  const int32_t index = sheet != nullptr ? stickers->IndexOfSheet(sheet) : -1;
  if (index == -1) {
    ReportNoSheet();
    return;
  }
  // The caption is updated before the owner is told; with a name given, the index 0 plays no part.
  ShowSheet(0, 1, sheet->GetShownName());
  float value = static_cast<float>(index);
  Notify(control_msg::kValueChanged, ParamFromPointer(&value));
}

void CTN3StickerSheetListControl::ShowSheet(int32_t index, int32_t redraw, const vCString& name) {
  CTxWidget* caption = widget_ != nullptr ? dynamic_cast<CTxWidget*>(widget_->FindById(kCaption)) : nullptr;
  if (caption == nullptr) return;
  CStickerManager* stickers = nullptr;
  Ask(this, kStickerManager, &stickers);
  if (stickers == nullptr) return;
  vCString text;
  GetResourceString(text, kCaptionText, 0);
  text += vCString(u": ");
  if (!name.IsEmpty()) {
    text += name;
  } else if (index == -1) {
    CStickerSheet* current = nullptr;
    Ask(this, kCurrentSheet, &current);
    if (current != nullptr) text += current->GetShownName();
  } else if (const CStickerSheet* sheet = stickers->GetLibrarySheet(index)) {
    text += sheet->GetShownName();
  }
  caption->SetText(text, 0, 0);
  // Fitted after the text is set, since the size depends on the new name's length.
  FitWidgetText(caption, 0, kCaptionSize, kFitMinimum);
  if (redraw != 0) widget_->InvalidateExtent(1);
}
