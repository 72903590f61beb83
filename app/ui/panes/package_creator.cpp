#include "app/ui/panes/package_creator.h"

#include "app/ui/command_table.h"
#include "app/ui/controls/push_button.h"
#include "app/ui/controls/scroll_bar.h"
#include "app/ui/drop_manager.h"
#include "app/ui/file_location_manager.h"
#include "app/ui/menu_manager.h"
#include "app/ui/panes/pane_factory.h"
#include "app/ui/panes/pane_helpers.h"
#include "app/ui/panes/string_prompt.h"
#include "app/ui/panes/yes_no_dialog.h"
#include "app/ui/resource_packages.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/error_report.h"
#include "framework/core/file_messages.h"
#include "framework/core/text_list.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/imaging/image_scaling.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/widget.h"
#include "platform/cursors.h"

namespace {

using namespace package_creator;

constexpr CommandId kShowStringPrompt = 0xB2DFA1C6u;
constexpr CommandId kShowLinesPrompt = 0xB2DFA1C7u;
constexpr CommandId kShowYesNoDialog = 0xB2DFA1CAu;
constexpr int32_t kLinesPromptPaneId = 129500;
constexpr int32_t kMinimumHeight = 300;
constexpr uint32_t kTextOpacity = 160;
constexpr uint32_t kEmptyIconColour = 0xFFDCDCDCu;
constexpr int32_t kEmptyDescriptionHeight = 30;
constexpr int32_t kDescriptionLimit = 250;
// The first entry of the tool list as the layout delivers it, before the
// tools are filled in.
constexpr int32_t kToolMenuPlaceholder = 109023;
constexpr int32_t kSeparator = static_cast<int32_t>(0xB2DFA219u);

constexpr uint32_t kCreateLabel = 0xB2D06050u;
constexpr uint32_t kCloseLabel = 0xB2D06051u;
constexpr uint32_t kAddGroupLabel = 0xB2D05F16u;
constexpr uint32_t kMenuLabel = 130050u;
constexpr uint32_t kNameHint = 0xB2D06046u;
constexpr uint32_t kAuthorHint = 0xB2D06047u;
constexpr uint32_t kAuthorLine = 0xB2D0603Cu;
constexpr uint32_t kUntitled = 0xB2D06019u;
constexpr uint32_t kNameTitle = 0xB2D06049u;
constexpr uint32_t kAuthorTitle = 0xB2D06048u;
constexpr uint32_t kDescriptionTitle = 0xB2D0604Au;
constexpr uint32_t kDescriptionStart = 0xB2D0604Bu;
constexpr uint32_t kSaveChangesText = 0xB2D06059u;
constexpr int32_t kSaveButton = static_cast<int32_t>(0xB2D06078u);
constexpr int32_t kDiscardButton = static_cast<int32_t>(0xB2D0607Au);
constexpr int32_t kStayButton = static_cast<int32_t>(0xB2D05E0Eu);
constexpr uint32_t kIconNotTaken = 0xB2D05EF7u;
constexpr uint32_t kIconNotChosen = 0xB2D05EEFu;
constexpr uint32_t kIconNotRead = 0xB2D05EEEu;

// The tools of the add-group menu's tool list, in their order; 0 a
// separator.
constexpr CommandId kToolEntries[] = {
    0xB2DFA072u, 0xB2DFA081u, 0xB2DFA074u, 0xB2DFA075u, 0xB2DFA082u, 0,           0xB2DFA073u, 0xB2DFA076u,
    0xB2DFA079u, 0xB2DFA080u, 0xB2DFA07Eu, 0,           0xB2DFA078u, 0xB2DFA088u, 0xB2DFA07Cu, 0xB2DFA07Au,
    0xB2DFA077u, 0,           0xB2DFA07Fu, 0xB2DFA07Du, 0,           0xB2DFA089u,
};

struct MenuKind {
  uint32_t value;
  int32_t kind;
};
constexpr MenuKind kMenuKinds[] = {
    {0xB2D0605Fu, kPackageLanguageFiles}, {109021u, kPackageStickerSheets}, {109020u, kPackageStencils},
    {109036u, kPackageSwatches},          {0xB2D06060u, kPackageSizePresets}, {124300u, kPackageCustomPickers},
    {124500u, kPackagePaperGrains},       {0xB2D06061u, kPackageCanvasPresets}, {0xB2D06062u, kPackageDocuments},
    {0xB2D060B4u, kPackageGradients},     {0xB2D060B5u, kPackagePatterns},   {155750u, kPackageBrushBitmaps},
};

CTxWidget* TextIn(CWidget* parent, int32_t id) {
  return parent != nullptr ? dynamic_cast<CTxWidget*>(parent->FindById(id)) : nullptr;
}

int32_t Bottom(const CWidget* widget) { return widget->GetPosition().y + widget->GetHeight(); }

void FillPicture(CImageBase* picture, uint32_t colour) {
  if (picture == nullptr || picture->HasPixels() == 0 || picture->GetBitsPerPixel() != 32) return;
  for (int32_t y = 0; y < picture->GetHeight(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(picture->GetPixels() + static_cast<int64_t>(y) * picture->GetRowStride());
    for (int32_t x = 0; x < picture->GetWidth(); ++x) row[x] = colour;
  }
}

}  // namespace

int32_t GroupKindOfMenuValue(int32_t value) {
  for (const MenuKind& entry : kMenuKinds) {
    if (static_cast<int32_t>(entry.value) == value) return entry.kind;
  }
  return kPackageToolPresets;
}

CTN3PackageCreator::CTN3PackageCreator() {
  paneId = kPaneId;
  titleStringId = kPaneId;
  hasButtonBar = 1;
  hasCloseButton = 1;
  resizable = 1;
  minContentHeight = kMinimumHeight;
  deleteWhenClosed = 1;
}

CTN3PackageCreator::~CTN3PackageCreator() {
  CTN3UIManager* ui = GetOwner();
  if (ui != nullptr && ui->GetDropManager() != nullptr) (void)ui->GetDropManager()->RemoveDropTarget(this);
  delete definition_file_;
  rows_.Free();
  missing_files_.Free();
  delete pane_menu_;
  delete group_add_menu_;
}

ResultCode CTN3PackageCreator::Build(int32_t, int32_t) {
  CWidget* content = Content();
  if (content == nullptr) return kResultCreateFailed;
  if (auto* create = dynamic_cast<CTN3PushButton*>(FindControl(kPaneOkButtonId))) {
    (void)create->SetLabel(LoadAppString(kCreateLabel), 0);
    (void)create->SetActive(0, 1, 0);
  }
  if (auto* close = dynamic_cast<CTN3PushButton*>(FindControl(kPaneCancelButtonId)))
    (void)close->SetLabel(LoadAppString(kCloseLabel), 0);

  CWidget* frame = content->FindById(kListFrame);
  list_view_ = frame != nullptr ? frame->FindById(kListView) : nullptr;
  list_content_ = list_view_ != nullptr ? list_view_->FindById(kListContent) : nullptr;
  if (list_content_ == nullptr) return kResultCreateFailed;
  if (CWidget* bar = frame->FindById(kScrollBar)) {
    scroll_bar_ = AddScrollBar(bar, list_view_, list_content_, 0);
    if (scroll_bar_ == nullptr) return kResultCreateFailed;
  }

  int32_t y = 0;
  if (CWidget* icon = content->FindById(kIconBox)) {
    if (CWidget* placeholder = icon->FindById(kIconPlaceholder)) (void)textWidgets.Add(placeholder);
    y = Bottom(icon);
    (void)AddBorderlessButton(icon, kIconBox, 0, -1);
    icon->SetOpacity(0, 0);
  }
  if (CWidget* texts = content->FindById(kTexts)) {
    (void)texts->SetY(y, 0);
    for (const auto& [id, hint] : {std::pair{kName, kNameHint}, std::pair{kAuthor, kAuthorHint}}) {
      CTxWidget* text = TextIn(texts, id);
      if (text == nullptr) continue;
      (void)textWidgets.Add(text);
      (void)text->SetText(LoadAppString(hint), 1, 0);
      text->SetOpacity(kTextOpacity, 0);
      (void)AddBorderlessButton(text, id, 0, -1);
    }
    y = Bottom(texts);
  }
  if (CWidget* area = content->FindById(kDescriptionArea)) {
    if (CWidget* placeholder = area->FindById(kDescriptionPlaceholder)) (void)textWidgets.Add(placeholder);
    if (CWidget* text = area->FindById(kDescription)) {
      (void)textWidgets.Add(text);
      text->SetVisible(0, 0);
    }
    (void)area->SetY(y, 0);
    y = Bottom(area);
    (void)AddBorderlessButton(area, kDescriptionArea, 0, -1);
  }
  if (CWidget* footer = content->FindById(kFooter); footer != nullptr && footer->IsVisible() != 0) {
    (void)footer->SetY(y, 0);
    y = Bottom(footer);
    if (CWidget* add = footer->FindById(kAddGroupButton)) (void)AddPushButton(add, kAddGroupButton, kAddGroupLabel, -1);
    if (CWidget* menu = footer->FindById(kMenuButton)) (void)AddPushButton(menu, kMenuButton, kMenuLabel, -1);
  }
  (void)frame->SetY(y, 0);
  (void)list_content_->SetHeight(0, 0);
  if (scroll_bar_ != nullptr) scroll_bar_->UpdateLayout();
  return kResultSuccess;
}

ResultCode CTN3PackageCreator::Setup(int32_t, int32_t, int32_t, int32_t) {
  CTN3UIManager* ui = GetOwner();
  if (ui != nullptr && ui->GetDropManager() != nullptr) (void)ui->GetDropManager()->AddDropTarget(this);
  EnableCreateButton();
  return kResultSuccess;
}

ResultCode CTN3PackageCreator::OnDismiss(int32_t, int32_t, int64_t) {
  CTN3UIManager* ui = GetOwner();
  if (ui != nullptr && ui->GetDropManager() != nullptr) (void)ui->GetDropManager()->RemoveDropTarget(this);
  return kResultSuccess;
}

void CTN3PackageCreator::OnContentResized(int32_t, int32_t) {
  if (scroll_bar_ != nullptr) scroll_bar_->UpdateLayout();
}

void CTN3PackageCreator::EnableCreateButton() {
  if (CTN3Control* create = FindControl(kPaneOkButtonId)) (void)create->SetActive(rows_.count > 0 ? 1 : 0, 1, 1);
}

ResultCode CTN3PackageCreator::OnEndRequest(int64_t result) {
  if (result == kPaneResultOK) {
    (void)BuildPackage();
    return kResultHandled;
  }
  if (modified_ != 0) {
    (void)AskSaveChanges(result);
    return kResultCompleted;
  }
  return kResultSuccess;
}

ResultCode CTN3PackageCreator::AskSaveChanges(int64_t result) {
  CTN3UIManager* ui = GetOwner();
  if (modified_ == 0 || ui == nullptr) return Dismiss(animate, 1, result);
  CTN3YesNoDialogSetup setup;
  setup.title_string_id = kSaveChangesQuestion;
  setup.message_text = LoadAppString(kSaveChangesText);
  setup.message_text.ReplaceChar(u'@', u'\n');
  setup.first_button_label = kSaveButton;
  setup.second_button_label = kDiscardButton;
  setup.third_button_label = kStayButton;
  setup.target = this;
  const int64_t address = ParamFromPointer(&setup);
  return ui->ExecuteCommand(kShowYesNoDialog, ParamLow(address), ParamHigh(address), this, 0);
}

void CTN3PackageCreator::ReportFailure(ResultCode code, uint32_t text_id) const {
  if (CTN3UIManager* ui = GetOwner()) ui->ReportErrorText(code, text_id);
}

void CTN3PackageCreator::ReportFileFailure(ResultCode code, uint32_t text_id, const vCString& path) const {
  vCString text = LoadAppString(text_id);
  ReportError(code, FileMessageText(text, path));
}

// ---- the texts and the icon ----

void CTN3PackageCreator::AskForText(int32_t purpose, const vCString& start, uint32_t title, int32_t limit,
                                    int32_t lines, int32_t kind, int32_t tool_command, const CWidget* row) {
  CTN3UIManager* ui = GetOwner();
  if (ui == nullptr) return;
  CTN3StringPromptSetup setup;
  const plat::CursorPoint at = plat::GetCursorPos();
  setup.position = Point{at.x, at.y};
  setup.default_text = start;
  setup.title_string_id = static_cast<int32_t>(title);
  setup.maximum_length = limit;
  (void)AddDialogData(setup.custom_data, CTN4DialogCustomData(kPurposeKey, purpose, 0));
  if (kind != -1) (void)AddDialogData(setup.custom_data, CTN4DialogCustomData(kKindKey, kind, 0));
  if (purpose == kAddGroupButton)
    (void)AddDialogData(setup.custom_data, CTN4DialogCustomData(kToolKey, tool_command, 0));
  if (row != nullptr) {
    const int64_t address = ParamFromPointer(row);
    (void)AddDialogData(setup.custom_data, CTN4DialogCustomData(kKindKey, ParamLow(address), ParamHigh(address)));
  }
  const CommandId command =
      lines != 0 && GetPaneClass(kLinesPromptPaneId) != nullptr ? kShowLinesPrompt : kShowStringPrompt;
  const int64_t address = ParamFromPointer(&setup);
  (void)ui->ExecuteCommand(command, ParamLow(address), ParamHigh(address), this, 0);
}

ResultCode CTN3PackageCreator::SetPackageName(const vCString& text, int32_t apply, int32_t refresh) {
  if (apply == 0) {
    AskForText(kName, name_.IsEmpty() ? LoadAppString(kUntitled) : name_, kNameTitle, -1, 0, -1, -1, nullptr);
    return kResultSuccess;
  }
  name_ = text;
  MarkModified();
  if (CTxWidget* shown = TextIn(Content(), kName))
    (void)shown->SetText(text.IsEmpty() ? LoadAppString(kNameHint) : text, 1, refresh);
  return kResultSuccess;
}

ResultCode CTN3PackageCreator::SetPackageAuthor(const vCString& text, int32_t apply, int32_t refresh) {
  if (apply == 0) {
    AskForText(kAuthor, author_.IsEmpty() ? LoadAppString(kAuthorLine, 1) : author_, kAuthorTitle, -1, 0, -1, -1,
               nullptr);
    return kResultSuccess;
  }
  author_ = text;
  MarkModified();
  if (CTxWidget* shown = TextIn(Content(), kAuthor))
    (void)shown->SetText(text.IsEmpty() ? LoadAppString(kAuthorHint) : LoadAppString(kAuthorLine, 0) + text, 1,
                         refresh);
  return kResultSuccess;
}

ResultCode CTN3PackageCreator::SetPackageDescription(const vCString& text, int32_t apply, int32_t refresh) {
  if (apply == 0) {
    AskForText(kDescription, description_.IsEmpty() ? LoadAppString(kDescriptionStart) : description_,
               kDescriptionTitle, kDescriptionLimit, 1, -1, -1, nullptr);
    return kResultSuccess;
  }
  description_ = text;
  MarkModified();
  CWidget* content = Content();
  CTxWidget* shown = TextIn(content, kDescription);
  CWidget* placeholder = content != nullptr ? content->FindById(kDescriptionPlaceholder) : nullptr;
  if (shown != nullptr) {
    (void)shown->SetText(text, 1, 0);
    shown->SetVisible(text.IsEmpty() ? 0 : 1, 0);
  }
  if (placeholder != nullptr) placeholder->SetVisible(text.IsEmpty() ? 1 : 0, 0);
  return LayoutPanel(refresh);
}

ResultCode CTN3PackageCreator::SetIcon(int32_t refresh, const CImage* image) {
  CTN3UIManager* ui = GetOwner();
  CWidget* content = Content();
  auto* icon = content != nullptr ? dynamic_cast<CImWidget*>(content->FindById(kIconBox)) : nullptr;
  if (icon == nullptr || ui == nullptr || ui->GetFileLocationManager() == nullptr) return kResultSuccess;
  CImage loaded;
  if (image == nullptr) {
    vCFRef chosen;
    FileLocationRequest request;
    request.locationId = file_location::kPackageIcons;
    request.mode = file_location::kOpen;
    request.path = &chosen;
    const ResultCode picked = ui->GetFileLocationManager()->ResolveFileLocation(request);
    if (picked == kResultHandled) return kResultSuccess;
    if (picked != kResultSuccess) {
      ReportFailure(picked, kIconNotChosen);
      return kResultSuccess;
    }
    const ResultCode read = LoadImageFromFile(&chosen, &loaded, nullptr);
    if (read != kResultSuccess) {
      ReportFileFailure(read, kIconNotRead, chosen.GetPath());
      return kResultSuccess;
    }
    image = &loaded;
  }
  if (icon->GetImage() == nullptr) (void)icon->OnSized();
  const ResultCode fitted = icon->GetImage() != nullptr ? ResampleImage(icon->GetImage(), const_cast<CImage*>(image)) : kResultOutOfMemory;
  if (fitted != kResultSuccess) {
    ReportFailure(fitted, kIconNotTaken);
    return kResultSuccess;
  }
  (void)icon->SetUserData(0, 1, 0);
  icon->SetOpacity(255, 0);
  if (CWidget* placeholder = icon->FindById(kIconPlaceholder)) placeholder->SetVisible(0, 0);
  if (refresh != 0) (void)icon->Refresh();
  MarkModified();
  return kResultSuccess;
}

void CTN3PackageCreator::ClearIcon() {
  CWidget* content = Content();
  auto* icon = content != nullptr ? dynamic_cast<CImWidget*>(content->FindById(kIconBox)) : nullptr;
  if (icon == nullptr) return;
  if (icon->GetImage() == nullptr) (void)icon->OnSized();
  FillPicture(icon->GetImage(), kEmptyIconColour);
  (void)icon->SetUserData(0, 0, 0);
  if (CWidget* placeholder = icon->FindById(kIconPlaceholder)) placeholder->SetVisible(1, 0);
  (void)icon->Refresh();
}

ResultCode CTN3PackageCreator::LayoutPanel(int32_t refresh) {
  CWidget* content = Content();
  CWidget* frame = content != nullptr ? content->FindById(kListFrame) : nullptr;
  if (frame == nullptr) return kResultCreateFailed;
  int32_t y = 0;
  CWidget* icon = content->FindById(kIconBox);
  if (icon != nullptr && icon->IsVisible() != 0) y = Bottom(icon);
  if (CWidget* texts = content->FindById(kTexts); texts != nullptr && texts->IsVisible() != 0) {
    (void)texts->SetY(y, 0);
    y = Bottom(texts);
  }
  if (CWidget* area = content->FindById(kDescriptionArea); area != nullptr && area->IsVisible() != 0) {
    (void)area->SetY(y, 0);
    CTxWidget* shown = TextIn(area, kDescription);
    int32_t height = kEmptyDescriptionHeight;
    if (!description_.IsEmpty() && shown != nullptr) {
      const int32_t lines = shown->GetTextRenderer().MeasureHeight(description_, shown->GetWidth());
      (void)shown->SetHeight(lines, 0);
      height = Bottom(shown) + 7;
    }
    (void)area->SetHeight(height, 0);
    y = Bottom(area);
  }
  if (CWidget* footer = content->FindById(kFooter); footer != nullptr && footer->IsVisible() != 0) {
    (void)footer->SetY(y, 0);
    y = Bottom(footer);
  }
  // The list keeps its bottom edge: it gives up or takes the room above.
  const int32_t bottom = Bottom(frame);
  (void)frame->SetY(y, 0);
  (void)frame->SetHeight(bottom - y > 0 ? bottom - y : 0, 0);
  if (list_view_ != nullptr) (void)list_view_->SetHeight(frame->GetHeight(), 0);
  if (CWidget* bar = frame->FindById(kScrollBar)) (void)bar->SetHeight(frame->GetHeight(), 0);
  if (scroll_bar_ != nullptr) scroll_bar_->UpdateLayout();
  if (refresh != 0) content->InvalidateFrame(1);
  return kResultSuccess;
}

ResultCode CTN3PackageCreator::Clear() {
  delete definition_file_;
  definition_file_ = nullptr;
  ClearIcon();
  (void)SetPackageName(vCString(), 1, 0);
  (void)SetPackageAuthor(vCString(), 1, 0);
  (void)SetPackageDescription(vCString(), 1, 0);
  DeleteAllRows();
  return LayoutRows(0, 1);
}

// ---- menus ----

CTextList* CTN3PackageCreator::BuildToolMenu() {
  // The application's strings name the entries (the UI manager's own table
  // does not hold them); the menus find the lists in the pool.
  CTextList* list = LoadTextList(kToolMenu, nullptr, nullptr, nullptr);
  if (list == nullptr || list->GetCount() < 1 || list->GetValue(0) != kToolMenuPlaceholder) return list;
  list->Clear();
  for (CommandId command : kToolEntries) {
    if (command == 0) {
      (void)list->AddEntry(LoadAppString(static_cast<uint32_t>(kSeparator)), kSeparator);
      continue;
    }
    vCString label = CommandLabelText(command);
    if (label.IsEmpty()) label = GetCommandName(command);
    (void)list->AddEntry(label, static_cast<int32_t>(CommandToToolId(command)));
  }
  return list;
}

CTextList* CTN3PackageCreator::BuildPaneMenu(vCArray<int32_t>* disabled) {
  CTextList* list = LoadTextList(kPaneMenu, nullptr, nullptr, nullptr);
  if (disabled == nullptr) return list;
  if (rows_.count == 0) {
    (void)disabled->Add(kExpandAll);
    (void)disabled->Add(kCollapseAll);
  }
  CWidget* content = Content();
  CWidget* icon = content != nullptr ? content->FindById(kIconBox) : nullptr;
  if (icon != nullptr && icon->GetUserData(0) == 0 && name_.IsEmpty() && author_.IsEmpty() &&
      description_.IsEmpty() && rows_.count == 0) {
    (void)disabled->Add(kSaveEntry);
    (void)disabled->Add(kSaveAsEntry);
    (void)disabled->Add(kClearEntry);
  } else if (modified_ == 0) {
    (void)disabled->Add(kSaveEntry);
  }
  return list;
}

ResultCode CTN3PackageCreator::OnButton(CTN3Control* control, Point) {
  if (control == nullptr) return kResultSuccess;
  CTN3UIManager* ui = GetOwner();
  CTN3MenuManager* menus = ui != nullptr ? ui->GetMenuManager() : nullptr;
  switch (control->GetControlId()) {
    case kName: return SetPackageName(vCString(), 0, 1);
    case kAuthor: return SetPackageAuthor(vCString(), 0, 1);
    case kDescriptionArea: return SetPackageDescription(vCString(), 0, 1);
    case kIconBox: return SetIcon(1, nullptr);
    case kAddGroupButton:
    case kMenuButton: {
      if (menus == nullptr) return kResultSuccess;
      vCArray<int32_t> disabled;
      CTN3MenuInfo info;
      if (control->GetControlId() == kAddGroupButton) {
        (void)BuildToolMenu();
        info.menu_list = LoadTextList(kAddGroupMenu, nullptr, nullptr, nullptr);
        if (info.menu_list == nullptr) return kResultSuccess;
        info.menu_resource_id = kAddGroupMenu;
      } else {
        info.menu_list = BuildPaneMenu(&disabled);
        if (info.menu_list == nullptr) return kResultSuccess;
        info.menu_resource_id = kPaneMenu;
        info.disabled_ids = &disabled;
      }
      info.anchor_widget = control->GetWidget();
      info.anchor_point = 6;
      (void)menus->ShowPopupMenu(&info, this);
      return kResultSuccess;
    }
    default:
      return kResultSuccess;
  }
}

ResultCode CTN3PackageCreator::OnMenuChoice(int32_t text_list_id, int64_t value) {
  const int32_t entry = static_cast<int32_t>(value);
  switch (text_list_id) {
    case kToolMenu:
      if (entry >= 4900 && entry <= 4926) {
        (void)AddGroup(kPackageToolPresets, vCString(), 1, static_cast<int32_t>(ToolIndexToCommand(entry - 4900)));
        return kResultHandled;
      }
      (void)AddGroup(GroupKindOfMenuValue(entry), vCString(), 1, -1);
      return kResultHandled;
    case kAddGroupMenu:
      (void)AddGroup(GroupKindOfMenuValue(entry), vCString(), 1, -1);
      return kResultHandled;
    case kPaneMenu:
      if (entry == kExpandAll) (void)SetGroupsExpanded(-1, 1, 1);
      if (entry == kCollapseAll) (void)SetGroupsExpanded(-1, 0, 1);
      if (entry == kClearEntry) (void)Clear();
      if (entry == kSaveEntry) (void)SaveDefinition(0);
      if (entry == kSaveAsEntry) (void)SaveDefinition(1);
      if (entry == kOpenEntry) (void)OpenDefinition();
      return kResultHandled;
    default:
      break;
  }
  CTN3UIManager* ui = GetOwner();
  CTN3MenuManager* menus = ui != nullptr ? ui->GetMenuManager() : nullptr;
  const CTN3MenuCustomData* data = menus != nullptr ? menus->FindMenuEntry(kKindKey) : nullptr;
  if (data == nullptr) return kResultSuccess;
  const int32_t serial = static_cast<int32_t>(data->value);
  if (text_list_id == kGroupAddMenu) {
    CWidget* group = FindGroupBySerial(serial);
    if (entry != kAddFileEntry || group == nullptr) return kResultHandled;
    const vCString path = AskFileForKind(ParamLow(group->GetUserData(kKindValue)));
    // The dialog may have taken long: the group is looked for again.
    group = FindGroupBySerial(serial);
    if (!path.IsEmpty() && group != nullptr) (void)AddFile(group, path, 1);
    return kResultHandled;
  }
  (void)AddLibraryItem(serial, text_list_id - 100, entry - 100);
  return kResultHandled;
}

// ---- answers ----

ResultCode CTN3PackageCreator::OnPromptAnswer(const vCString& text, const CTN4DialogCustomDataArray* data) {
  const CTN4DialogCustomData* purpose = FindCommandParameter(data, kPurposeKey);
  if (purpose == nullptr) return kResultSuccess;
  const CTN4DialogCustomData* kind = FindCommandParameter(data, kKindKey);
  const CTN4DialogCustomData* tool = FindCommandParameter(data, kToolKey);
  switch (ParamLow(purpose->value)) {
    case kName: return SetPackageName(text, 1, 1);
    case kAuthor: return SetPackageAuthor(text, 1, 1);
    case kDescription: return SetPackageDescription(text, 1, 1);
    case kAddGroupButton:
      if (kind != nullptr && tool != nullptr) (void)AddGroup(ParamLow(kind->value), text, 1, ParamLow(tool->value));
      return kResultSuccess;
    case kRenameButton: {
      // The row is taken at its word only while the list still holds it.
      auto* row = kind != nullptr ? PointerFromParam<CWidget>(ParamLow(kind->value), ParamHigh(kind->value)) : nullptr;
      if (row != nullptr && HoldsRow(row)) (void)RenameGroup(row, text, 1, 1);
      return kResultSuccess;
    }
    default:
      return kResultSuccess;
  }
}

ResultCode CTN3PackageCreator::OnYesNoAnswer(const CTN5Pane* dialog, int64_t answer) {
  if (dialog == nullptr) return kResultSuccess;
  if (dialog->titleStringId == kSaveChangesQuestion) {
    if (answer == CTN3YesNoDialog::kAnswerSecond) return Dismiss(animate, 1, kPaneResultCancel);
    if (answer == CTN3YesNoDialog::kAnswerFirst) {
      if (SaveDefinition(0) == kResultHandled) return kResultSuccess;
      return Dismiss(animate, 1, kPaneResultCancel);
    }
    return kResultSuccess;
  }
  if (dialog->titleStringId == kMissingFilesReport && answer == CTN3YesNoDialog::kAnswerSecond)
    return SaveMissingFileList();
  return kResultSuccess;
}

ResultCode CTN3PackageCreator::OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                         int32_t set) {
  switch (message) {
    case pane_msg::kControlClicked: {
      int32_t slot = -1;
      if (CWidget* row = RowOfButton(sender, &slot)) {
        (void)OnRowButton(row, slot);
        return kResultHandled;
      }
      break;
    }
    case CStringPrompt::kConfirmed: {
      const auto* answer = PointerFromParam<const StringPromptAnswer>(low, high);
      if (answer == nullptr || FindCommandParameter(answer->custom_data, kPurposeKey) == nullptr) break;
      (void)OnPromptAnswer(answer->text, answer->custom_data);
      return kResultHandled;
    }
    case CTN3YesNoDialog::kAnswerMessage:
      (void)OnYesNoAnswer(dynamic_cast<const CTN5Pane*>(sender), JoinParam(low, high));
      return kResultSuccess;
    case kMessageFilesDropped:
      return OnFilesDropped(PointerFromParam<CTN3DropManagerEvent>(low, high));
    default:
      break;
  }
  return CTN5Pane::OnMessage(message, sender, low, high, set);
}
