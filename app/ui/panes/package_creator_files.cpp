// Which files a group of the package creator takes, where the painter picks
// them (the kind's file dialog, its library, a drop) and how the rows become
// a written package. A row holds only a path: each file is read whole when
// the package is written, so a file gone by then is left out.
#include <memory>

#include "app/document/gradient_manager.h"
#include "app/document/resource_collection.h"
#include "app/document/sticker_manager.h"
#include "app/layers/sticker_sheet.h"
#include "app/tools/gradient/gradient.h"
#include "app/tools/painting/sticker/sticker_gun.h"
#include "app/ui/brush_bitmap_manager.h"
#include "app/ui/canvas_preset.h"
#include "app/ui/canvas_preset_manager.h"
#include "app/ui/command_table.h"
#include "app/ui/controls/borderless_button.h"
#include "app/ui/custom_picker_manager.h"
#include "app/ui/drop_manager.h"
#include "app/ui/file_location_manager.h"
#include "app/ui/gradient_services.h"
#include "app/ui/menu_manager.h"
#include "app/ui/panes/package_creator.h"
#include "app/ui/panes/pane_helpers.h"
#include "app/ui/pattern_manager.h"
#include "app/ui/preset_manager.h"
#include "app/ui/resource_packages.h"
#include "app/ui/size_preset.h"
#include "app/ui/stencil_library.h"
#include "app/ui/swatch_manager.h"
#include "app/ui/tool_preset.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_messages.h"
#include "framework/core/file_stream.h"
#include "framework/core/string_table.h"
#include "framework/core/text_list.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/text_widgets/mask_widget.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_resource.h"

namespace {

using namespace package_creator;

// The ids from here to kNotWritten go to ReportFailure or ReportFileFailure. kWrittenText is
// loaded by BuildPackage itself, in two parts that stand around the path.
constexpr uint32_t kNoGroup = 0xB2D05EEDu;
constexpr uint32_t kNoItem = 0xB2D05EECu;
constexpr uint32_t kAlreadyInGroup = 0xB2D05EEBu;
constexpr uint32_t kNotTaken = 0xB2D05EF1u;
constexpr uint32_t kRowNotMade = 0xB2D05EF7u;
constexpr uint32_t kDropRefused = 0xB2D06054u;
constexpr uint32_t kIconNotRead = 0xB2D05EEEu;
constexpr uint32_t kPackageNotChosen = 0xB2D05EEFu;
constexpr uint32_t kNothingToWrite = 0xB2D06052u;
constexpr uint32_t kNotWritten = 0xB2D06053u;
constexpr uint32_t kWrittenText = 0xB2D06055u;
// These two ids lie above the int32_t range, so the casts keep the bits and the stored values are
// negative. kLibraryDivider serves twice: as the id of the divider's text and as the value of its
// menu entry.
constexpr int32_t kOkButton = static_cast<int32_t>(0xB2D05E0Fu);
constexpr int32_t kLibraryDivider = static_cast<int32_t>(0xB2D05E19u);
constexpr uint32_t kDocumentExtension = 292u;
constexpr CommandId kStickerSpray = 0xB2DFA07Eu;
constexpr CommandId kShowYesNoDialog = 0xB2DFA1CAu;
constexpr uint32_t kDarkFileRow = 0xFF303030u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// The file dialog of each kind (0: none).
constexpr uint32_t kKindLocations[kPackageKindCount] = {
    0,           0xFF004105u, 0xFF00410Fu, 0xFF004108u, 0xFF004106u, 0xFF00410Au, 0xFF004107u,
    0xFF004104u, 0xFF004103u, 0xFF004119u, 0xFF00411Au, 0xFF00411Cu, 0xFF00411Eu,
};

// Takes the low half of a user value. The row is dereferenced at once, so callers test it for null
// first.
int32_t Value(const CWidget* row, int32_t index) { return ParamLow(row->GetUserData(index)); }

bool IsImage(vCStream* stream) { return IsSupportedImage(stream) != 0; }

// Kind 9's test: a file whose extension is the documents' own.
bool IsDocumentFile(const vCString& path) {
  vCFRef file(path);
  vCString extension;
  GetResourceString(extension, kDocumentExtension, 0);
  // A resource text that is empty or starts with % matches no file. The test goes by existence and
  // extension, ignoring case; the contents are not read here.
  return file.Exists() && !extension.IsEmpty() && extension[0] != u'%' &&
         SameTextIgnoringCase(file.GetExtension(), extension);
}

// The manager is asked for by message: the address of the local pointer travels as two 32-bit
// halves, and whoever answers writes through it. With no owner or no answer the pointer stays
// null, so callers must test the result.
CStickerManager* FindStickerManager(CTN3UIManager* ui) {
  CStickerManager* stickers = nullptr;
  const int64_t answer = ParamFromPointer(&stickers);
  if (ui != nullptr) (void)ui->SendToBackbone(ui_msg::kStickerManagerQuery, ui, ParamLow(answer), ParamHigh(answer));
  return stickers;
}

// Walks up the parents from the widget, which counts as inside itself. A null widget or a null
// root gives false.
bool IsInside(const CWidget* widget, const CWidget* root) {
  for (const CWidget* w = widget; w != nullptr; w = w->GetParent()) {
    if (w == root) return true;
  }
  return false;
}

}  // namespace

// Null means that there is nothing to pick from: no owner, no manager for the kind, or a kind
// without a case here, such as size presets and documents. The tool command matters for tool
// presets alone, whose collections are kept per tool.
CTN3ResourceCollection* CTN3PackageCreator::LibraryOfKind(int32_t kind, int32_t tool_command) const {
  CTN3UIManager* ui = GetOwner();
  if (ui == nullptr) return nullptr;
  switch (kind) {
    case kPackageStickerSheets: {
      CStickerManager* stickers = FindStickerManager(ui);
      return stickers != nullptr ? stickers->GetCollection() : nullptr;
    }
    case kPackageToolPresets:
      return ui->GetPresetManager() != nullptr ? ui->GetPresetManager()->GetToolPresetCollection(tool_command, 1)
                                               : nullptr;
    case kPackageStencils:
      return ui->GetStencilLibrary() != nullptr ? ui->GetStencilLibrary()->GetCollection() : nullptr;
    case kPackageSwatches:
      return ui->GetSwatchManager() != nullptr ? ui->GetSwatchManager()->GetCollection() : nullptr;
    case kPackageCustomPickers:
      return ui->GetCustomPickerManager() != nullptr ? ui->GetCustomPickerManager()->GetCollection() : nullptr;
    case kPackagePaperGrains:
      return ui->GetCanvasPresetManager() != nullptr ? ui->GetCanvasPresetManager()->GetGrainCollection() : nullptr;
    case kPackageCanvasPresets:
      return ui->GetCanvasPresetManager() != nullptr ? ui->GetCanvasPresetManager()->GetPresetCollection() : nullptr;
    case kPackageGradients:
      return GetGradientCollection();
    case kPackagePatterns:
      return ui->GetPatternManager() != nullptr ? ui->GetPatternManager()->GetCollection() : nullptr;
    case kPackageBrushBitmaps:
      return ui->GetBrushBitmapManager() != nullptr ? ui->GetBrushBitmapManager()->GetCollection() : nullptr;
    default:
      return nullptr;
  }
}

// Compares the path with the row names, ignoring case. A serial limits the search to one group's
// rows; -1 searches the whole list, as AddPresetStickerSheet does so that a sheet listed in
// another group is not added again.
bool CTN3PackageCreator::ContainsFile(int32_t serial, const vCString& path) const {
  for (int32_t i = 0; i < rows_.count; ++i) {
    const CWidget* row = rows_.data[i];
    if (row == nullptr || (serial != -1 && Value(row, kSerialValue) != serial)) continue;
    if (SameTextIgnoringCase(row->GetName(), path)) return true;
  }
  return false;
}

// Tells whether the group's kind takes the file, mostly by looking into the opened stream. This is
// more than a test: for a sticker spray preset it may add a sheet row and even a group, so a
// caller must not trust its row indexes afterwards. *tool_command is written only when a readable
// preset belongs to a tool other than the group's; otherwise it keeps the caller's value.
bool CTN3PackageCreator::CheckFileForGroup(int32_t serial, const vCString& path, int32_t* tool_command) {
  vCFRef ref(path);
  vCFile file;
  if (file.Open(&ref, kFileAccessRead) != kResultSuccess) return false;
  const CWidget* group = FindGroupBySerial(serial);
  // An unknown serial gives kind -1, which falls to the default case, so the file is refused.
  const int32_t kind = group != nullptr ? Value(group, kKindValue) : -1;
  bool accepted = false;
  switch (kind) {
    case kPackageStickerSheets: accepted = IsStickerSheetStream(&file) == 1; break;
    case kPackageStencils:
    case kPackageCustomPickers:
    case kPackagePaperGrains:
    case kPackagePatterns:
    case kPackageBrushBitmaps: accepted = IsImage(&file); break;
    case kPackageSwatches: accepted = CTN3SwatchManager::IsSwatchFile(&file); break;
    case kPackageSizePresets: accepted = IsSizePresetFile(&file); break;
    case kPackageCanvasPresets: accepted = IsCanvasPresetStream(&file); break;
    case kPackageDocuments: accepted = IsDocumentFile(path); break;
    case kPackageGradients: accepted = IsGradientFile(&file); break;
    case kPackageToolPresets: {
      // The stream is closed before ReadToolPreset, which opens the preset through its reference
      // rather than through this stream.
      if (!IsToolPresetFile(&file)) break;
      (void)file.Close();
      CTN3ToolPreset preset;
      if (ReadToolPreset(&preset, &ref, 1) != kResultSuccess) break;
      // The sheet is added before the tools are compared, so it is listed even when the preset
      // itself then goes to another tool's group.
      if (static_cast<CommandId>(preset.GetTool()) == kStickerSpray) (void)AddPresetStickerSheet(serial, path);
      // The sheet may have made a group: the group is looked for again.
      const CWidget* again = FindGroupBySerial(serial);
      if (again == nullptr) break;
      // A group of tool presets holds presets of one tool. For a group of tool 5, a preset of tool
      // 5 is accepted; one of tool 7 is not, but 7 goes back to AddFile, which then redirects the
      // file.
      if (preset.GetTool() == Value(again, kToolValue)) {
        accepted = true;
      } else if (tool_command != nullptr) {
        *tool_command = preset.GetTool();
      }
      break;
    }
    default: break;
  }
  (void)file.Close();
  return accepted;
}

// Sends a preset to the group with the same kind and name but the preset's own tool, making that
// group if it is not there. In the nested AddFile the tools are equal, so the file is not
// redirected a second time.
ResultCode CTN3PackageCreator::AddFileForOtherTool(CWidget* group, const vCString& path, int32_t tool_command,
                                                   int32_t report) {
  if (group == nullptr) return kResultSuccess;
  const int32_t kind = Value(group, kKindValue);
  const vCString name = group->GetName();
  CWidget* target = FindGroup(kind, name, tool_command);
  if (target == nullptr) target = AddGroup(kind, name, 0, tool_command);
  if (target == nullptr) return kResultSuccess;
  return AddFile(target, path, report);
}

// Lists the sticker sheet that a sticker spray preset refers to, so that the sheet's file goes
// into the package along with the preset. Whatever stands in the way, it ends quietly with
// kResultSuccess: a missing sheet does not stop the preset from being added.
ResultCode CTN3PackageCreator::AddPresetStickerSheet(int32_t serial, const vCString& preset_path) {
  if (preset_path.IsEmpty()) return kResultSuccess;
  vCFRef ref(preset_path);
  CTN3ToolPreset preset;
  if (ReadToolPreset(&preset, &ref, 0) != kResultSuccess || static_cast<CommandId>(preset.GetTool()) != kStickerSpray ||
      preset.GetSettings() == nullptr) {
    return kResultSuccess;
  }
  // The preset holds its settings as a stream, so a temporary sticker gun reads them, from the
  // start of the stream, to find out which sheet is current.
  auto gun = std::make_unique<CStickerGun>();
  (void)preset.GetSettings()->Rewind();
  if (gun->ReadSettings(preset.GetSettings(), 1) != kResultSuccess) return kResultSuccess;
  // A sheet the settings carry themselves needs no file.
  const CStickerSheet* sheet = gun->currentSheet.Get();
  if (sheet == nullptr || gun->oneOffSheet != nullptr || sheet == gun->oneOffSheet) return kResultSuccess;
  const vCString sheet_path = sheet->GetFile().GetPath();
  if (sheet_path.IsEmpty() || ContainsFile(-1, sheet_path)) return kResultSuccess;
  const CWidget* group = FindGroupBySerial(serial);
  if (group == nullptr) return kResultSuccess;
  const vCString name = group->GetName();
  // The sheet goes to a sticker sheet group named like the preset's group. Such groups have no
  // tool, hence -1. If the preset is in "Inks", the sheet lands in a sheet group that is also
  // called "Inks".
  CWidget* target = FindGroup(kPackageStickerSheets, name, -1);
  if (target == nullptr) target = AddGroup(kPackageStickerSheets, name, 0, -1);
  if (target != nullptr) (void)AddFile(target, sheet_path, 0);
  return kResultSuccess;
}

// Adds one file row at the end of its group. With report 0 a duplicate or refused file gives
// kResultHandled and no message, so that a caller can count it; otherwise the failure is shown
// here and kResultSuccess returned. Success therefore does not prove that a row was added.
ResultCode CTN3PackageCreator::AddFile(CWidget* group, const vCString& path, int32_t report) {
  if (group == nullptr) {
    ReportFailure(kResultCreateFailed, kNoGroup);
    return kResultSuccess;
  }
  const int32_t serial = Value(group, kSerialValue);
  // Duplicates are looked for within this group only; the same path may stand in another group.
  if (ContainsFile(serial, path)) {
    if (report == 0) return kResultHandled;
    ReportFileFailure(kResultFileReadWriteError, kAlreadyInGroup, path);
    return kResultSuccess;
  }
  int32_t other_tool = -1;
  if (!CheckFileForGroup(serial, path, &other_tool)) {
    // A value other than -1 means that the file is a sound preset for another tool. Report is 1
    // here even for a drop, so whatever goes wrong in the other group is shown at once. The group
    // is looked up again because the check may have changed the rows.
    if (other_tool != -1) return AddFileForOtherTool(FindGroupBySerial(serial), path, other_tool, 1);
    if (report == 0) return kResultHandled;
    ReportFileFailure(kResultFileReadWriteError, kNotTaken, path);
    return kResultSuccess;
  }
  // The check may have added rows (a sticker spray's sheet): the group is
  // taken again by its serial.
  group = FindGroupBySerial(serial);
  if (group == nullptr) return kResultSuccess;
  CCoWidget* row = NewCoWidget(kFileRow, nullptr, nullptr);
  CWidget* remove = row != nullptr ? row->FindById(kRemoveButton) : nullptr;
  // Each step depends on the one before, so a null button covers a missing row, a missing remove
  // part and a failed button alike.
  auto* button = remove != nullptr ? new CTN5BorderlessButton() : nullptr;
  if (button == nullptr) {
    if (row != nullptr) row->destroy(1);
    ReportFailure(kResultCreateFailed, kRowNotMade);
    return kResultSuccess;
  }
  // The full path is the row's name, which ContainsFile compares and BuildPackage writes; the
  // label shows just the file name.
  row->SetName(path);
  (void)row->SetUserData(kSerialValue, serial, 0);
  (void)row->SetUserData(kKindValue, Value(group, kKindValue), 0);
  auto* label = dynamic_cast<CTxWidget*>(row->FindById(kFileLabel));
  if (label != nullptr) (void)label->SetText(vCFRef(path).GetFileName(), 1, 0);
  // Slot 0 of a file row is its remove button, the slot OnRowButton acts on. A button that failed
  // to attach is destroyed instead of stored.
  if (button->Attach(remove, this, 0, 0, kRemoveButton) == kResultSuccess) {
    row->SetUserObject(0, button);
  } else {
    button->destroy(1);
  }
  if (shade != 0) {
    row->SetColour(kDarkFileRow, 0);
    SetWidgetColourBlackWhite(label, 1);
    if (remove->GetChildCount() > 0) {
      if (auto* icon = dynamic_cast<CMaskWidget*>(remove->GetChild(0))) icon->SetColour(kWhite, 0);
    }
  }
  // Until AddChild succeeds nothing else holds the row, so it is destroyed here. Afterwards the
  // content holds it, and a later failure has to go through DeleteChild.
  const ResultCode added = list_content_ != nullptr ? list_content_->AddChild(row, 0) : kResultCreateFailed;
  if (added != kResultSuccess) {
    row->destroy(1);
    return added;
  }
  row->AddEventMask(row->GetEventMask(), 1);
  remove->AddEventMask(remove->GetEventMask(), 1);
  // Finds the place just before the next group's row, or the end of the list. With rows G1, a, b,
  // G2, c and a file for G1, the loop meets G1 at 0, then G2 at 3, so the new row goes in at 3,
  // after b.
  bool found = false;
  int32_t index = rows_.count;
  for (int32_t i = 0; i < rows_.count; ++i) {
    const CWidget* at = rows_.data[i];
    if (at == nullptr || at->GetResourceId() != kGroupRow) continue;
    if (found) {
      index = i;
      break;
    }
    found = Value(at, kSerialValue) == serial;
  }
  if (rows_.InsertAt(index, row) != kResultSuccess) {
    (void)list_content_->DeleteChild(row, 0);
    return kResultOutOfMemory;
  }
  MarkModified();
  (void)LayoutRows(index - 1 < 0 ? 0 : index - 1, 0);
  // A collapsed group is opened so that the new row can be seen. This comes before the scrolling,
  // which reads the row's final position.
  if (Value(group, kCollapsedValue) == 1) (void)SetGroupsExpanded(serial, 1, 0);
  (void)ScrollRowIntoView(row, 0);
  if (report != 0 && list_view_ != nullptr) list_view_->InvalidateFrame(1);
  return kResultSuccess;
}

// Returns an empty path when the kind has no dialog, when nothing was chosen or when the chosen
// file does not exist. The range test also keeps kind 0 and out-of-range kinds away from the
// table, which is indexed by kind.
vCString CTN3PackageCreator::AskFileForKind(int32_t kind) {
  CTN3UIManager* ui = GetOwner();
  if (kind < 1 || kind >= kPackageKindCount || ui == nullptr || ui->GetFileLocationManager() == nullptr)
    return vCString();
  vCFRef chosen;
  FileLocationRequest request;
  request.locationId = file_location::Id(kKindLocations[kind]);
  request.mode = file_location::kOpen;
  request.path = &chosen;
  if (ui->GetFileLocationManager()->ResolveFileLocation(request) != kResultSuccess || !FileExists(chosen))
    return vCString();
  return chosen.GetPath();
}

// Builds the group's add menu: the entry for a file from disk, then, if the kind's library has
// categories, a divider and those categories.
ResultCode CTN3PackageCreator::ShowGroupAddMenu(CWidget* group) {
  CTN3UIManager* ui = GetOwner();
  CTN3MenuManager* menus = ui != nullptr ? ui->GetMenuManager() : nullptr;
  if (group == nullptr || menus == nullptr) return kResultSuccess;
  CTextList* list = LoadTextList(kGroupAddMenu, nullptr, nullptr, nullptr);
  if (list == nullptr) {
    // Without a loaded list, one kept in the pane is used; being a member, it outlives this call
    // and is made once.
    if (group_add_menu_ == nullptr) group_add_menu_ = new CTextList();
    list = group_add_menu_;
    if (list == nullptr) return kResultSuccess;
    list->SetResourceId(kGroupAddMenu);
  }
  // The list may still hold the entries of an earlier call, perhaps for another kind, so it is
  // emptied before it is filled.
  list->Clear();
  (void)list->AddEntry(LoadAppString(static_cast<uint32_t>(kAddFileEntry)), kAddFileEntry);
  const int32_t kind = Value(group, kKindValue);
  CTN3ResourceCollection* library =
      kind == kPackageSizePresets || kind == kPackageDocuments ? nullptr : LibraryOfKind(kind, Value(group, kToolValue));
  // The categories are gathered apart first, so that the divider is added only when something
  // follows it.
  CTextList scratch;
  if (library != nullptr) (void)library->BuildCategoryMenu(&scratch);
  if (scratch.GetCount() > 0) {
    (void)list->AddEntry(LoadAppString(static_cast<uint32_t>(kLibraryDivider)), kLibraryDivider);
    for (int32_t i = 0; i < scratch.GetCount(); ++i) {
      vCString text;
      scratch.GetTextCopy(text, i);
      (void)list->AddEntry(text, scratch.GetValue(i));
    }
  }
  CTN3MenuInfo info;
  info.menu_list = list;
  info.menu_resource_id = kGroupAddMenu;
  // Without an add button the menu is still shown, just without an anchor. The custom data carries
  // the group's serial rather than its pointer, so a later handler can look the group up again.
  if (CWidget* add = group->FindById(kAddButton)) {
    info.anchor_widget = add;
    info.anchor_point = 6;
  }
  (void)AddMenuCustomData(info.custom_data, CTN3MenuCustomData(kKindKey, Value(group, kSerialValue)));
  (void)menus->ShowPopupMenu(&info, this);
  return kResultSuccess;
}

// Turns a choice from the library into a path and hands it to AddFile with report 1. The item goes
// through the same checks as a file picked from disk, including those for duplicates and for the
// tool.
ResultCode CTN3PackageCreator::AddLibraryItem(int32_t serial, int32_t category_key, int32_t item_index) {
  CWidget* group = FindGroupBySerial(serial);
  if (group == nullptr) {
    ReportFailure(kResultCreateFailed, kNoGroup);
    return kResultSuccess;
  }
  const int32_t kind = Value(group, kKindValue);
  if (kind < 1 || kind >= kPackageKindCount || kind == kPackageSizePresets || kind == kPackageDocuments)
    return kResultSuccess;
  CTN3ResourceCollection* library = LibraryOfKind(kind, Value(group, kToolValue));
  CTN3ResourceCategory* category = library != nullptr ? library->FindCategoryByKey(category_key) : nullptr;
  if (category == nullptr) {
    ReportFailure(kResultCreateFailed, kNoGroup);
    return kResultSuccess;
  }
  vCFRef* item = category->GetItemAt(item_index);
  if (item == nullptr) {
    ReportFailure(kResultCreateFailed, kNoItem);
    return kResultSuccess;
  }
  return AddFile(group, item->GetPath(), 1);
}

// Handles drops inside this pane. One that lands elsewhere or brings no files returns
// kResultSuccess with the event untouched, while inside the pane it is marked as handled even
// where no part takes files.
ResultCode CTN3PackageCreator::OnFilesDropped(CTN3DropManagerEvent* drop) {
  if (drop == nullptr || drop->files == nullptr || drop->files->count < 1 || drop->target == nullptr ||
      !IsInside(drop->target, rootWidget)) {
    return kResultSuccess;
  }
  drop->handled = 1;
  CWidget* at = drop->target;
  switch (at->GetResourceId()) {
    case kIconBox: {
      vCFile file;
      if (drop->files->data[0] == nullptr || file.Open(drop->files->data[0], kFileAccessRead) != kResultSuccess)
        return kResultHandled;
      // Of several files dropped on the icon box, the first is used. The image test reads from the
      // stream, so the stream is rewound before the image itself is read.
      if (!IsImage(&file)) return kResultHandled;
      (void)file.Rewind();
      CImage image;
      const ResultCode read = ReadImage(&file, &image, nullptr);
      (void)file.Close();
      if (read != kResultSuccess) {
        ReportFileFailure(read, kIconNotRead, drop->files->data[0]->GetPath());
        return kResultHandled;
      }
      (void)SetIcon(1, &image);
      return kResultHandled;
    }
    case kGroupRow:
      (void)AddDroppedFiles(at, drop);
      return kResultHandled;
    case kFileRow:
    case kGroupCaption:
    case kGroupArrow:
    case kFileLabel:
    case kRemoveButton:
    case kAddButton:
    case kRenameButton: {
      // The part stands for the row that holds it.
      CWidget* row = at;
      // Climbs to the nearest group or file row. Both kinds of row carry the group's serial, so a
      // file dropped on a file row joins that row's group.
      while (row != nullptr && row->GetResourceId() != kGroupRow && row->GetResourceId() != kFileRow)
        row = row->GetParent();
      if (row != nullptr) (void)AddDroppedFiles(FindGroupBySerial(Value(row, kSerialValue)), drop);
      return kResultHandled;
    }
    default:
      return kResultHandled;
  }
}

// Adds the dropped files one by one with report 0 and shows a single message if some were refused.
// Of five files with two duplicates, three are added and one message appears.
ResultCode CTN3PackageCreator::AddDroppedFiles(CWidget* group, CTN3DropManagerEvent* drop) {
  if (group == nullptr || drop == nullptr || drop->files == nullptr) return kResultSuccess;
  const int32_t serial = Value(group, kSerialValue);
  int32_t refused = 0;
  for (int32_t i = 0; i < drop->files->count; ++i) {
    const vCFRef* file = drop->files->data[i];
    // Each file may add groups: the group is taken again by its serial.
    CWidget* now = FindGroupBySerial(serial);
    if (file == nullptr || now == nullptr) continue;
    if (AddFile(now, file->GetPath(), 0) != kResultSuccess) ++refused;
  }
  if (refused > 0) ReportFailure(kResultFileReadWriteError, kDropRefused);
  if (list_view_ != nullptr) list_view_->InvalidateFrame(1);
  return kResultSuccess;
}

// Asks where to save, gathers the rows into groups, writes the package and shows where it went.
// Collapsed groups are written too, since the rows are read from the list whether or not they are
// visible.
ResultCode CTN3PackageCreator::BuildPackage() {
  CTN3UIManager* ui = GetOwner();
  if (ui == nullptr || ui->GetFileLocationManager() == nullptr || rows_.count == 0) return kResultSuccess;
  vCFRef chosen;
  FileLocationRequest request;
  request.locationId = file_location::kPackagesToInstall;
  request.mode = file_location::kSave;
  request.path = &chosen;
  const ResultCode picked = ui->GetFileLocationManager()->ResolveFileLocation(request);
  // kResultHandled ends the work without a message; other failures of the dialog are reported.
  if (picked == kResultHandled) return kResultSuccess;
  if (picked != kResultSuccess) {
    ReportFailure(kResultFileReadWriteError, kPackageNotChosen);
    return kResultSuccess;
  }
  CTN3PackageFile package;
  package.SetName(name_);
  package.SetAuthor(author_);
  package.SetDescription(description_);
  CWidget* content = Content();
  if (auto* icon = content != nullptr ? dynamic_cast<CImWidget*>(content->FindById(kIconBox)) : nullptr;
      icon != nullptr && icon->GetUserData(0) == 1) {
    (void)package.SetIcon(icon->GetImage());
  }
  CTN3PackageFileGroup* current = nullptr;
  // Closes the group being gathered. One with files is handed to the package; an empty one is
  // deleted, so it is not written. The pointer is cleared so that the next call cannot handle the
  // same group again.
  const auto finish = [&package, &current]() {
    if (current != nullptr && current->GetFileCount() > 0) {
      (void)package.AddGroup(current);
    } else {
      delete current;
    }
    current = nullptr;
  };
  // Relies on the order of the list: a group row starts a new group and the file rows after it
  // belong to that group. The last group has no row after it to close it, hence the extra finish()
  // below the loop.
  for (int32_t i = 0; i < rows_.count; ++i) {
    const CWidget* row = rows_.data[i];
    if (row == nullptr) continue;
    if (row->GetResourceId() == kGroupRow) {
      finish();
      current = new CTN3PackageFileGroup(Value(row, kKindValue), row->GetName(), Value(row, kToolValue));
    } else if (current != nullptr) {
      (void)current->AddFile(row->GetName());
    }
  }
  finish();
  if (package.GetGroupCount() == 0) {
    ReportFailure(kResultBadParameter, kNothingToWrite);
    return kResultSuccess;
  }
  const ResultCode written = package.WritePackageFile(chosen);
  if (written != kResultSuccess) {
    ReportFileFailure(kResultBadParameter, kNotWritten, chosen.GetPath());
    return kResultSuccess;
  }
  CTN3YesNoDialogSetup setup;
  setup.title_string_id = kWrittenMessage;
  setup.message_text = LoadAppString(kWrittenText, 0) + chosen.GetPath() + LoadAppString(kWrittenText, 1);
  setup.message_text.ReplaceChar(u'@', u'\n');
  setup.first_button_label = kOkButton;
  setup.hide_second_button = 1;
  setup.target = this;
  // The dialog gets the address of the local setup as two 32-bit halves, so the setup must stay
  // alive until ExecuteCommand returns.
  const int64_t address = ParamFromPointer(&setup);
  (void)ui->ExecuteCommand(kShowYesNoDialog, ParamLow(address), ParamHigh(address), this, 0);
  return kResultSuccess;
}
