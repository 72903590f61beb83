/*
 * Keeps one row per open document, sorted by name when inserted, and turns presses on a row into
 * requests to activate or close that document. The pane holds no document pointers between calls:
 * a row carries the document's serial, and documents, names and serials are asked from the
 * backbone when needed. Build must find the widgets before Setup fills the rows; afterwards
 * messages from the backbone rebuild the list or rename a row. Each rebuild ends in
 * LayoutDocumentRows, which places the rows and marks the front document. The options menu is
 * filled afresh at each opening, and its painting entries go back to the backbone as an index.
 */
#include "app/ui/panes/documents_pane.h"

#include "app/document/document.h"
#include "app/document/document_manager.h"
#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/control.h"
#include "app/ui/controls/scroll_bar.h"
#include "app/ui/fit_widget_text.h"
#include "app/ui/menu_manager.h"
#include "app/ui/panes/pane_helpers.h"
#include "app/ui/ui_manager.h"
#include "framework/core/string_table.h"
#include "framework/core/text_list.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_effect.h"
#include "framework/ui/widget_resource.h"
#include "framework/ui/window_base.h"

namespace {

constexpr CommandId kFileNew = 0xB2DFA042u;
constexpr CommandId kFileSave = 0xB2DFA044u;
constexpr CommandId kFileSaveAs = 0xB2DFA045u;
constexpr CommandId kFileClose = 0xB2DFA04Cu;
constexpr CommandId kNextDocument = 0xB2DFA199u;
constexpr CommandId kPreviousDocument = 0xB2DFA19Au;
constexpr uint32_t kDivider = 0xB2D05E19u;
// "@ more paintings" (part 1; part 0 for a single one).
constexpr uint32_t kMorePaintings = 0xB2D0617Cu;
constexpr int32_t kDocumentWord = 0;
constexpr int32_t kNameObject = 0;
constexpr int32_t kCloseObject = 1;

// A text that begins with '%' counts as a missing string and becomes empty, so that it is not
// shown to the user.
vCString TableText(uint32_t id, int32_t part = 0) {
  vCString text;
  GetResourceString(text, id, part);
  return text.GetLength() > 0 && text[0] == u'%' ? vCString() : text;
}

// The command's label as the menus show it.
vCString CommandText(CommandId id) {
  CTN3UIManager* ui = GetAppUIManager();
  vCStringTable* table = ui != nullptr ? ui->GetStringTable() : nullptr;
  vCString text;
  if (table != nullptr) table->GetString(text, id, 0);
  // Falls back to the plain resource string when there is no UI string table, or when that table
  // gives an empty text or one that begins with '%'.
  return text.GetLength() == 0 || text[0] == u'%' ? TableText(id) : text;
}

// Folds A to Z only: 'Q' becomes 'q', while accented and non-Latin letters are compared as they
// are.
char16_t Folded(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// Letter case aside, character by character; the shorter of two equal
// beginnings first.
int32_t CompareNames(const vCString& a, const vCString& b) {
  const int32_t n = a.GetLength() < b.GetLength() ? a.GetLength() : b.GetLength();
  for (int32_t i = 0; i < n; ++i) {
    const char16_t x = Folded(a[i]);
    const char16_t y = Folded(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // With equal beginnings the lengths decide: "Sky" against "skyline" gives 3 - 7 = -4, so "Sky"
  // comes first. Only the sign matters to callers.
  return a.GetLength() - b.GetLength();
}

int64_t SerialOf(const CDocument* document) { return static_cast<int64_t>(document->serial); }

}  // namespace

CTN5DocumentsPane::CTN5DocumentsPane() {
  paneId = kPaneId;
  titleStringId = kPaneId;
  panelStateId = kPanelStateKey;
  resizable = 1;
  hasOptionsButton = 1;
  hasButtonBar = 0;
  modal = 0;
  deleteWhenClosed = 1;
}

// Frees the array, not the widgets in it: the rows are children of rowList_.
CTN5DocumentsPane::~CTN5DocumentsPane() { rows_.Free(); }

// The address of the local pointer travels in two halves and the receiver writes the answer
// through it, so the answer must be there when the call returns. Null when nothing was written.
CDocument* CTN5DocumentsPane::FrontDocument() {
  CDocument* document = nullptr;
  const int64_t answer = ParamFromPointer(&document);
  (void)SendToBackbone(kMessageFrontDocument, this, ParamLow(answer), ParamHigh(answer));
  return document;
}

// Works like FrontDocument, but with a request that carries the serial in and the document out.
CDocument* CTN5DocumentsPane::DocumentById(int64_t id) {
  DocumentRequest request;
  request.key = id;
  const int64_t answer = ParamFromPointer(&request);
  (void)SendToBackbone(kMessageDocumentBySerial, this, ParamLow(answer), ParamHigh(answer));
  return request.document;
}

int64_t CTN5DocumentsPane::RowDocument(const CWidget* row) {
  return row != nullptr ? row->GetUserData(kDocumentWord) : 0;
}

ResultCode CTN5DocumentsPane::Build(int32_t, int32_t) {
  CWidget* bar = contentWidget != nullptr ? contentWidget->FindById(kScrollBarId) : nullptr;
  view_ = contentWidget != nullptr ? contentWidget->FindById(kViewId) : nullptr;
  rowList_ = view_ != nullptr ? view_->FindById(kRowListId) : nullptr;
  if (bar == nullptr || view_ == nullptr || rowList_ == nullptr) {
    // The three widgets are needed together. Clearing both members makes RebuildDocumentRows
    // return at once, so the pane still opens, with no rows.
    view_ = rowList_ = nullptr;
    return kResultSuccess;
  }
  (void)AddScrollBar(bar, view_, rowList_, 0);
  return kResultSuccess;
}

ResultCode CTN5DocumentsPane::Setup(int32_t, int32_t, int32_t, int32_t) {
  RebuildDocumentRows(0);
  return kResultSuccess;
}

ResultCode CTN5DocumentsPane::OnMessage(uint32_t message, vCCmdTarget*, int32_t, int32_t, int32_t) {
  // The list is read again here, so documents opened or closed meanwhile are picked up along with
  // the new front one.
  if (message == kMessageDocumentToFront) RebuildDocumentRows(1);
  if (message == 0xFF00109Cu) (void)UpdateDocumentRowName(FrontDocument());
  return kResultSuccess;
}

// Brings the rows in line with the open documents while keeping the widgets of those still open.
// With rows for 3, 5 and 8 and the serials 5, 8 and 9, row 3 is deleted, 5 and 8 are struck from
// the added list, and 9 gets a new row.
void CTN5DocumentsPane::RebuildDocumentRows(int32_t redraw) {
  if (view_ == nullptr || rowList_ == nullptr) return;
  vCArray<int64_t> fresh;
  const int64_t answer = ParamFromPointer(&fresh);
  (void)SendToBackbone(kMessageDocumentSerials, this, ParamLow(answer), ParamHigh(answer));
  vCArray<int64_t> added;
  for (int32_t i = 0; i < fresh.count; ++i) (void)added.Add(fresh.data[i]);
  // Runs backwards because RemoveAt moves the later rows down; going forwards would skip the row
  // after each one removed.
  for (int32_t i = rows_.count - 1; i >= 0; --i) {
    const int64_t id = RowDocument(rows_.data[i]);
    int32_t at = -1;
    for (int32_t j = 0; j < added.count && at < 0; ++j) at = added.data[j] == id ? j : -1;
    bool listed = false;
    // Whether a row stays is decided by the full list, since the added list shrinks as rows are
    // matched.
    for (int32_t j = 0; j < fresh.count; ++j) listed = listed || fresh.data[j] == id;
    if (!listed) {
      CWidget* row = rows_.data[i];
      // The row leaves the array before its widget is deleted, so rows_ holds no dangling pointer.
      rows_.RemoveAt(i);
      if (CWidget* parent = row->GetParent()) {
        (void)parent->DeleteChild(row, 0);
      } else {
        delete row;
      }
    } else if (at >= 0) {
      added.RemoveAt(at);
    }
  }
  for (int32_t i = 0; i < added.count; ++i) {
    if (CDocument* document = DocumentById(added.data[i])) AddDocumentRow(document);
  }
  fresh.Free();
  added.Free();
  // Needed even when no row came or went, because the front document may have changed.
  LayoutDocumentRows(redraw);
}

void CTN5DocumentsPane::AddDocumentRow(CDocument* document) {
  if (rowList_ == nullptr || document == nullptr) return;
  CWidget* row = CreateWidgetByName(vCString(u"DocumentRow"), nullptr);
  if (row == nullptr) return;
  // Until AddChild succeeds the row is owned here and deleted directly; after that it has to be
  // deleted through rowList_.
  if (rowList_->AddChild(row, 0) != kResultSuccess) {
    delete row;
    return;
  }
  const vCString& name = document->projectInfo.name;
  if (auto* text = dynamic_cast<CTxWidget*>(row->FindById(kRowNameId))) {
    (void)text->SetText(name, 1, 0);
    FitWidgetText(text, 0, -1.0f, 10.0f);
  }
  // The second text keeps the full name as the sort key, apart from the label shown.
  row->SetSecondText(name);
  const int64_t id = SerialOf(document);
  row->SetUserData(kDocumentWord, ParamLow(id), ParamHigh(id));
  // Both buttons, or no row: a row that cannot be pressed would stand for
  // nothing.
  CTN5BorderlessButton* buttons[2] = {};
  // The order must match kNameObject and kCloseObject, under which the two buttons are stored on
  // the row below. The ids also become the control ids that OnButton tells apart.
  const int32_t ids[2] = {kRowNameId, kRowCloseId};
  bool made = true;
  for (int32_t k = 0; k < 2 && made; ++k) {
    CWidget* widget = row->FindById(ids[k]);
    buttons[k] = widget != nullptr ? new CTN5BorderlessButton() : nullptr;
    made = buttons[k] != nullptr && buttons[k]->Attach(widget, this, 0, 0, ids[k]) == kResultSuccess;
    if (made) widget->AddEventMask(widget->GetEventMask(), 1);
  }
  if (!made) {
    // The loop above stops at the first failure, so the second entry may still be null. The
    // buttons go before the row whose widgets they were to be attached to.
    for (CTN5BorderlessButton* button : buttons) {
      if (button != nullptr) button->destroy(1);
    }
    (void)rowList_->DeleteChild(row, 0);
    return;
  }
  row->SetUserObject(kNameObject, buttons[0]);
  row->SetUserObject(kCloseObject, buttons[1]);
  // The new row goes before the first one whose name is not smaller: with "Apple" and "Moon"
  // listed, "moon" gets index 1, above its equal. If no such row is found it goes to the end.
  int32_t at = rows_.count;
  for (int32_t i = 0; i < rows_.count; ++i) {
    if (CompareNames(rows_.data[i]->GetSecondText(), name) >= 0) {
      at = i;
      break;
    }
  }
  if (rows_.InsertAt(at, row) != kResultSuccess) {
    (void)rowList_->DeleteChild(row, 0);
    return;
  }
  CTN3UIManager* ui = GetAppUIManager();
  // A row made now has missed earlier shade and tint notices, so it takes the current lighting
  // mode here, and the tint if one has arrived.
  ApplyDocumentRowShade(row, ui != nullptr ? ui->GetUILightingMode() : 0);
  if (tinted_ != 0) TintHighlightEffect(row->GetEffect2(0), tint_);
}

// Stacks the rows with a gap of one: three rows of height 30 lie at 0, 31 and 62, and the list
// becomes 93 high.
void CTN5DocumentsPane::LayoutDocumentRows(int32_t redraw) {
  if (rowList_ == nullptr) return;
  CDocument* front = FrontDocument();
  // -1 stands for no front document.
  const int64_t front_id = front != nullptr ? SerialOf(front) : -1;
  int32_t y = 0;
  for (int32_t i = 0; i < rows_.count; ++i) {
    CWidget* row = rows_.data[i];
    (void)row->SetPosition(0, y, 0);
    y += row->GetHeight() + 1;
    // The highlight is present on each row, and only its opacity changes: 255 for the front
    // document, 0 for the others.
    if (CWidgetEffectBase* tint = row->GetEffect2(0)) tint->SetOpacity(RowDocument(row) == front_id ? 255 : 0, 0);
    // A lone document offers no close button, in keeping with the options menu, which disables
    // closing in that case.
    if (CWidget* close = row->FindById(kRowCloseId)) close->SetVisible(rows_.count > 1 ? 1 : 0, 0);
  }
  (void)rowList_->SetHeight(y, 0);
  // The bar is updated after the list has its new height, which it has to scroll over.
  if (auto* bar = dynamic_cast<CTN3ScrollBar*>(FindControl(kScrollBarId))) (void)bar->UpdateLayout();
  if (redraw != 0 && contentWidget != nullptr) (void)contentWidget->Refresh();
}

// Renames the row in both places, the sort key and the label. A document without a row changes
// nothing and still gives kResultSuccess; only null is refused.
ResultCode CTN5DocumentsPane::UpdateDocumentRowName(CDocument* document) {
  if (document == nullptr) return kResultBadParameter;
  const int64_t id = SerialOf(document);
  for (int32_t i = 0; i < rows_.count; ++i) {
    CWidget* row = rows_.data[i];
    if (RowDocument(row) != id) continue;
    row->SetSecondText(document->projectInfo.name);
    if (auto* text = dynamic_cast<CTxWidget*>(row->FindById(kRowNameId))) {
      (void)text->SetText(document->projectInfo.name, 1, 0);
      FitWidgetText(text, 1, -1.0f, 14.0f);
    }
  }
  return kResultSuccess;
}

void CTN5DocumentsPane::ApplyDocumentRowShade(CWidget* row, int32_t dark) {
  // Widgets other than document rows are left alone.
  if (row == nullptr || row->GetResourceId() != kRowResource) return;
  if (auto* coloured = dynamic_cast<CCoWidget*>(row)) coloured->SetColour(dark != 0 ? pane_colour::kRowDark : pane_colour::kRowLight, 0);
  if (CWidget* name = row->FindById(kRowNameId)) SetWidgetColourBlackWhite(name, dark);
  if (CWidget* close = row->FindById(kRowCloseId)) {
    CWidget* mark = close->GetChildCount() > 0 ? close->GetChild(0) : nullptr;
    // Only a mask widget is recoloured; any other kind of first child keeps its look.
    if (mark != nullptr && mark->GetTypeTag() == WidgetTypeTag::kMaskWidget) SetWidgetColourBlackWhite(mark, dark);
  }
  if (CWidgetEffectBase* shadow = row->GetEffect0(0)) shadow->SetOpacity(dark != 0 ? 40 : 128, 0);
}

ResultCode CTN5DocumentsPane::OnUIState(const void* ui_state) {
  if (ui_state == nullptr) return kResultSuccess;
  // The state must point to at least 32 bits, which are read as the tint colour.
  tint_ = *static_cast<const uint32_t*>(ui_state);
  // Remembers that a tint has arrived, so that AddDocumentRow applies it to later rows; until then
  // new rows keep the highlight they were made with.
  tinted_ = 1;
  for (int32_t i = 0; i < rows_.count; ++i) TintHighlightEffect(rows_.data[i]->GetEffect2(0), tint_);
  LayoutDocumentRows(0);
  return kResultSuccess;
}

ResultCode CTN5DocumentsPane::OnShadeChanged(int32_t new_shade) {
  for (int32_t i = 0; i < rows_.count; ++i) ApplyDocumentRowShade(rows_.data[i], new_shade);
  return kResultSuccess;
}

void CTN5DocumentsPane::OnContentResized(int32_t, int32_t) {
  if (auto* bar = dynamic_cast<CTN3ScrollBar*>(FindControl(kScrollBarId))) (void)bar->UpdateLayout();
}

ResultCode CTN5DocumentsPane::OnButton(CTN3Control* control, Point) {
  if (control == nullptr || control->GetWidget() == nullptr) return kResultSuccess;
  const int32_t id = control->GetControlId();
  if (id != kRowNameId && id != kRowCloseId) return kResultSuccess;
  // The serial sits on the row, so the pressed widget has to be a direct child of it. It is copied
  // before anything is sent, because activating or closing may delete the row.
  const int64_t document = RowDocument(control->GetWidget()->GetParent());
  if (id == kRowNameId) {
    (void)SendToBackboneFlagged(kMessageActivateBySerial, this, ParamLow(document), ParamHigh(document));
    return kResultSuccess;
  }
  CWindowBase* main = GetMainWindow();
  CBackdrop* backdrop = main != nullptr ? main->GetBackdrop() : nullptr;
  {
    // The close command names no document, so the wanted one is activated first. The backdrop is
    // held over both steps, and the inner block ends the hold before the refresh below.
    HoldBackdrop hold(backdrop);
    (void)SendToBackboneFlagged(kMessageActivateBySerial, this, ParamLow(document), ParamHigh(document));
    if (CTN3UIManager* ui = GetOwner()) (void)ui->ExecuteCommand(kFileClose, 0, 0, this, 0);
  }
  if (backdrop != nullptr) (void)backdrop->Refresh();
  return kResultSuccess;
}

ResultCode CTN5DocumentsPane::BuildOptionsMenu(vCArray<int32_t>* checked, vCArray<int32_t>* disabled) {
  CTextList* list = LoadTextList(kMenuList, nullptr, nullptr, nullptr);
  if (list == nullptr) return kResultResourceNotFound;
  // The list still has the entries of an earlier opening and is emptied before it is filled again.
  list->Clear();
  vCArray<vCString> names;
  // The names are asked for even when the pane is not collapsed, as their number decides further
  // down which commands are disabled.
  const int64_t answer = ParamFromPointer(&names);
  (void)SendToBackbone(kMessageDocumentNames, this, ParamLow(answer), ParamHigh(answer));
  const int32_t divider = static_cast<int32_t>(kDivider);
  // The paintings are listed only while the pane is collapsed and its rows are out of sight. The
  // first name gets the check mark and, if others follow, a divider after it.
  if (collapsed != 0 && names.count > 0) {
    for (int32_t i = 0; i < names.count && i < kMostPaintingEntries; ++i) {
      (void)list->AddEntry(names.data[i], kFirstPaintingEntry + i);
      if (i == 0 && names.count > 1) (void)list->AddEntry(TableText(kDivider), divider);
    }
    if (names.count > kMostPaintingEntries) {
      // The number replaces "@": three names over the limit give 3 with the plural text, exactly
      // one over gives the singular. The entry stands for no single painting and is therefore
      // disabled.
      vCString more = TableText(kMorePaintings, names.count > kMostPaintingEntries + 1 ? 1 : 0);
      more.Replace(vCString(u"@"), vCString(names.count - kMostPaintingEntries));
      (void)list->AddEntry(more, static_cast<int32_t>(kMorePaintings));
      if (disabled != nullptr) (void)disabled->Add(static_cast<int32_t>(kMorePaintings));
    }
    if (checked != nullptr) (void)checked->Add(kFirstPaintingEntry);
    (void)list->AddEntry(TableText(kDivider), divider);
  }
  const CommandId entries[] = {kFileNew, kDivider, kFileSave, kFileSaveAs, kDivider, kFileClose, kDivider,
                               kNextDocument, kPreviousDocument};
  for (CommandId id : entries) {
    (void)list->AddEntry(id == kDivider ? TableText(kDivider) : CommandText(id), static_cast<int32_t>(id));
  }
  // With fewer than two paintings there is none to move to, and closing is disabled as well.
  if (names.count < 2 && disabled != nullptr) {
    for (CommandId id : {kNextDocument, kPreviousDocument, kFileClose}) (void)disabled->Add(static_cast<int32_t>(id));
  }
  names.Free();
  return kResultSuccess;
}

ResultCode CTN5DocumentsPane::OnOptionsButton(CTN3Control* control, int64_t) {
  vCArray<int32_t> checked;
  vCArray<int32_t> disabled;
  CTN3UIManager* ui = GetAppUIManager();
  CTN3MenuManager* menus = ui != nullptr ? ui->GetMenuManager() : nullptr;
  if (menus != nullptr && BuildOptionsMenu(&checked, &disabled) == kResultSuccess) {
    CTN3MenuInfo info;
    // BuildOptionsMenu filled the list loaded under this same id, so this load has to give that
    // filled list.
    info.menu_list = LoadTextList(kMenuList, nullptr, nullptr, nullptr);
    info.menu_resource_id = kMenuList;
    info.checked_ids = &checked;
    info.disabled_ids = &disabled;
    info.anchor_widget = control != nullptr ? control->GetWidget() : nullptr;
    info.anchor_point = 2;
    (void)menus->ShowPopupMenu(&info, this);
  }
  // The menu info points at these two arrays, so they may be freed only after ShowPopupMenu has
  // returned.
  checked.Free();
  disabled.Free();
  return kResultSuccess;
}

// Answers the painting entries only; the file and document commands give kResultSuccess and are
// left to the caller. The entry kFirstPaintingEntry + 2 becomes index 2, the third name the
// backbone listed.
ResultCode CTN5DocumentsPane::OnMenuChoice(int32_t text_list_id, int64_t value) {
  if (text_list_id != kMenuList || value < kFirstPaintingEntry || value > kFirstPaintingEntry + kMostPaintingEntries) {
    return kResultSuccess;
  }
  const int64_t index = value - kFirstPaintingEntry;
  (void)SendToBackboneFlagged(kMessageActivateByIndex, this, ParamLow(index), ParamHigh(index));
  return kResultHandled;
}
