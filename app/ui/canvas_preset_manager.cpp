/*
 * Keeps the collections of canvas presets, paper grains and size presets, and connects them with
 * the front canvas, the preset menu and the settings file. Initialise opens the collections and
 * restores the current preset, and WriteSettings puts it back together with the collections'
 * state. The Apply methods decode a file and send the result through the backbone, using records
 * and pictures that live only for the call. A menu choice returns through HandleMessage and is
 * passed to the requester remembered by ShowPresetMenu, which must be forgotten before it goes
 * away. Several methods report a failure to the user themselves and then return success.
 */
#include "app/ui/canvas_preset_manager.h"

#include <climits>

#include "app/core/kdw_app.h"
#include "app/core/user_folders.h"
#include "app/ui/file_location_manager.h"
#include "app/ui/menu_manager.h"
#include "app/ui/persistency_manager.h"
#include "app/ui/size_preset.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_messages.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/error_report.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_types.h"
#include "framework/core/file_utils.h"
#include "framework/core/folder_ref.h"
#include "framework/core/mem_file.h"
#include "framework/core/relative_path.h"
#include "framework/core/string_table.h"
#include "framework/core/tagged_chunks.h"
#include "framework/core/text_list.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/image_format_dispatch.h"

namespace {

using namespace canvas_preset_manager;

// Carries a menu choice in both directions: from the menu to this manager, and on from it to the
// requester.
constexpr uint32_t kMenuChoice = 0xFF001135u;
constexpr uint32_t kPresetExtensionText = 213;
// Serves both as the id of the separator's text and as the value that marks a separator entry in
// the menu list.
constexpr uint32_t kSeparatorText = 0xB2DFA219u;

bool IsMissing(const vCString& text) { return text.IsEmpty() || text[0] == u'%'; }

// One string resource can hold several pieces; the part number picks one, such as the program or
// the user folder.
vCString TextPart(uint32_t id, int32_t part) {
  vCString text;
  GetResourceString(text, id, part);
  return text;
}

// Callers that report a failure here mostly return kResultSuccess afterwards, so their result does
// not reveal it.
void ReportFailure(ResultCode code, uint32_t text_id) { ReportError(code, LoadAppString(text_id)); }

// The painting's paper and pattern as the front canvas has them.
ResultCode ReadCanvasPaper(vCCmdTarget* sender, PaperSettings* paper, SurfaceSettings* surface) {
  *paper = PaperSettings{};
  // Linked after the reset, which would otherwise wipe the pointer. The link lets one message
  // cover both the paper and the pattern.
  paper->surface = surface;
  // The record's address travels in the parameter meant for a target, so it must not be used as a
  // vCCmdTarget. In this file SendToBackbone fetches the settings and SendToBackboneFlagged
  // applies them.
  return sender->SendToBackbone(kPaperSettings, reinterpret_cast<vCCmdTarget*>(paper), -1, -1);
}

// The file opens for reading and holds a picture the codecs know.
bool HoldsPicture(const vCFRef& file) {
  // Only asks whether the format is supported. The picture can still fail to decode, so callers
  // check that separately.
  vCFile stream;
  return stream.Open(&file, kFileAccessRead) == kResultSuccess && IsSupportedImage(&stream) != 0;
}

}  // namespace

int32_t IsGrainImageFile(vCStream* stream, CTN3ResourceCategory*) {
  return stream != nullptr && IsSupportedImage(stream) != 0 ? 1 : 0;
}

int32_t IsSizePresetFileCheck(vCStream* stream, CTN3ResourceCategory*) { return IsSizePresetFile(stream) ? 1 : 0; }

// menu_requester_ is left alone because it is only borrowed.
CTN3CanvasPresetManager::~CTN3CanvasPresetManager() {
  delete presets_;
  delete grains_;
  delete sizes_;
  delete menu_list_;
  delete current_;
}

// ---- set-up and the settings file ----

CTN3ResourceCollection* CTN3CanvasPresetManager::OpenCollection(uint32_t folders_text, int32_t root_as_category,
                                                                ResourceItemCheck check, int32_t persistency_id) {
  const vCString program_part = TextPart(folders_text, 0);
  const vCString user_part = TextPart(folders_text, 1);
  const vCString resources_part = TextPart(kResourceFoldersText, 1);
  // The program part may be missing and is made up below, but the other two are needed for both
  // folder paths.
  if (IsMissing(user_part) || IsMissing(resources_part)) return nullptr;
  // The size presets ship no folder of their own; theirs sits beside the
  // others in the program's resources.
  const vCString relative = IsMissing(program_part) ? TextPart(kResourceFoldersText, 1) + vCString(u":") + user_part
                                                    : program_part;
  const vCString program = GetAppFolderText(0);
  if (program.IsEmpty()) return nullptr;
  // The folder calls take the relative path with colons between its parts, while the full path
  // below needs backslashes: "A:B" becomes "A\B". The folder is created if it cannot be reached.
  if (!IsAppFolderAccessible(relative, 0) && CreateAppFolder(relative, 0) != kResultSuccess) return nullptr;
  vCString nested = relative;
  nested.ReplaceChar(u':', u'\\');
  vCFolderRef builtin;
  builtin.SetPath(program + nested);

  vCFolderRef user;
  // The user's folder is built from the user data folder, the common resources part and the
  // collection's own part, and is created when absent.
  if (GetUserDataFolder(&user) != kResultSuccess) return nullptr;
  (void)user.AppendSubPath(resources_part);
  (void)user.AppendSubPath(user_part);
  if (!user.Exists() && user.Create() != kResultSuccess) return nullptr;

  auto* collection = new CTN3ResourceCollection();
  if (collection == nullptr) return nullptr;
  // The category mode and the item check are set before Open, so they already hold for whatever
  // Open does with the folders.
  collection->SetRootAsCategory(root_as_category);
  collection->SetItemCheck(check);
  if (collection->Open(0, this, &builtin, &user, 0, persistency_id) != kResultSuccess) {
    delete collection;
    return nullptr;
  }
  return collection;
}

ResultCode CTN3CanvasPresetManager::Initialise() {
  // Initialise may run again: the old collections go first, and the pointers are cleared at once
  // so that an early return leaves none pointing at a deleted object.
  delete presets_;
  delete grains_;
  delete sizes_;
  presets_ = grains_ = sizes_ = nullptr;
  presets_ = OpenCollection(kPresetFoldersText, 0, IsCanvasPresetFile, static_cast<int32_t>(kPresetStateRecord));
  if (presets_ == nullptr) return kResultCreateFailed;
  grains_ = OpenCollection(kGrainFoldersText, 0, IsGrainImageFile, static_cast<int32_t>(kGrainStateRecord));
  // Collections opened before a failure are kept. They are freed by the next Initialise or by the
  // destructor.
  if (grains_ == nullptr) return kResultCreateFailed;
  // The size presets treat their root as a category and have no state record, hence -1.
  // WriteSettings accordingly writes no state for them.
  sizes_ = OpenCollection(kSizeFoldersText, 1, IsSizePresetFileCheck, -1);
  if (sizes_ == nullptr) return kResultCreateFailed;
  // A current preset that is missing or unreadable does not make Initialise fail.
  ReadCurrentPreset();
  return kResultSuccess;
}

void CTN3CanvasPresetManager::ReadCurrentPreset() {
  CTN3UIManager* ui = GetAppUIManager();
  CTN3PersistencyManager* store = ui != nullptr ? ui->GetPersistencyManager() : nullptr;
  if (store == nullptr) return;
  vCMemFile bytes;
  // Without a stored record the current preset stays as it is. A record that is there but has the
  // wrong header clears it, because current_ is then replaced by null.
  if (store->ReadRecord(kCurrentPresetRecord, &bytes) != kResultSuccess || bytes.GetLength() <= 0) return;
  bytes.Rewind();
  auto* preset = new CTN3CanvasPreset();
  if (preset == nullptr) return;
  // The empty name keeps the paper name stored in the record. A missing grain is no obstacle,
  // since LoadFromStream succeeds once the header has passed.
  if (preset->LoadFromStream(&bytes, vCString()) != kResultSuccess) {
    delete preset;
    preset = nullptr;
  }
  delete current_;
  current_ = preset;
}

void CTN3CanvasPresetManager::WriteSettings(vCStream* stream) {
  if (stream == nullptr) return;
  if (current_ != nullptr) {
    // The preset is written to memory first because the enclosing chunk needs the length of its
    // content. The bytes have the same form as a preset file, and ReadCurrentPreset finds them
    // under the same record id.
    vCMemFile bytes;
    if (WriteCanvasPresetFile(&bytes, current_->GetPaper(), current_->GetSurface()) == kResultSuccess &&
        bytes.GetLength() > 0 && bytes.GetLength() <= INT32_MAX) {
      (void)WriteChunkBytes(stream, kCurrentPresetRecord, bytes.OwnedBlockData(),
                            static_cast<int32_t>(bytes.GetLength()));
    }
  }
  if (presets_ != nullptr) (void)presets_->WriteState(stream);
  if (grains_ != nullptr) (void)grains_->WriteState(stream);
}

ResultCode CTN3CanvasPresetManager::HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                                  int32_t) {
  if (message == ui_msg::kSettingsBeingWritten) {
    // The stream's address arrives split over the two int32 parameters and is joined here.
    WriteSettings(PointerFromParam<vCStream>(low, high));
    return kResultSuccess;
  }
  if (message == kMenuChoice) {
    // For this message the sender is no object but the menu's id carried in a pointer, so it must
    // not be dereferenced.
    return OnMenuChosen(static_cast<int32_t>(reinterpret_cast<intptr_t>(sender)), JoinParam(low, high));
  }
  return kResultSuccess;
}

// Null forgets the current preset. Otherwise its records and pictures are copied, and the caller
// keeps its own object.
ResultCode CTN3CanvasPresetManager::SetCurrentPreset(const CTN3CanvasPreset* preset) {
  if (preset == nullptr) {
    delete current_;
    current_ = nullptr;
    return kResultSuccess;
  }
  if (current_ == nullptr) current_ = new CTN3CanvasPreset();
  if (current_ == nullptr) return kResultCreateFailed;
  return current_->CopyFrom(preset);
}

// ---- the preset menu ----

ResultCode CTN3CanvasPresetManager::ShowPresetMenu(int32_t menu_id, vCCmdTarget* requester, CWidget* anchor) {
  // The list stays a member after this call returns; the one from the previous menu is freed here.
  delete menu_list_;
  menu_list_ = CTextList::New(menu_id, nullptr, nullptr, nullptr);
  if (menu_list_ == nullptr) return kResultCreateFailed;
  CTN3UIManager* ui = GetAppUIManager();
  // The separators' text is the interface's own, which the menus know them by.
  const vCString separator = ui != nullptr ? ui->LoadStringById(kSeparatorText) : vCString(u"-");
  // Removing and inserting at the same index keeps the count and the positions of later entries,
  // so the loop can go on. The id lies above INT32_MAX and is negative as an int32, hence the cast
  // on both sides of the comparison.
  for (int32_t i = 0; i < menu_list_->GetCount(); ++i) {
    if (menu_list_->GetValue(i) != static_cast<int32_t>(kSeparatorText)) continue;
    (void)menu_list_->RemoveEntry(i);
    (void)menu_list_->InsertEntry(i, separator, static_cast<int32_t>(kSeparatorText));
  }
  if (presets_ != nullptr && presets_->BuildCategoryMenu(menu_list_) != kResultSuccess) {
    delete menu_list_;
    menu_list_ = nullptr;
    return kResultCreateFailed;
  }
  // Set only once the list is complete. The requester is borrowed and has to call ForgetRequester
  // before it is destroyed.
  menu_requester_ = requester;
  menu_id_ = menu_id;
  vCArray<int32_t> disabled;
  // Both entries work on the current preset, so they are greyed while there is none.
  if (current_ == nullptr) {
    (void)disabled.Add(kPasteItem);
    (void)disabled.Add(kForgetItem);
  }
  CTN3MenuManager* menus = ui != nullptr ? ui->GetMenuManager() : nullptr;
  // Without a menu manager nothing is shown, yet the list and the requester stay set.
  if (menus == nullptr) return kResultSuccess;
  CTN3MenuInfo info;
  info.menu_list = menu_list_;
  info.menu_resource_id = menu_id;
  info.disabled_ids = &disabled;
  if (anchor != nullptr) {
    info.anchor_widget = anchor;
    info.anchor_point = 0;
  }
  // Passing this manager as the target is what brings the choice back to HandleMessage.
  return menus->ShowPopupMenu(&info, this);
}

ResultCode CTN3CanvasPresetManager::OnMenuChosen(int32_t menu_id, int64_t value) {
  vCCmdTarget* requester = menu_requester_;
  // A choice from the menu itself is passed on unchanged. Another id belongs to a category's
  // submenu, where the menu id and the value are both offset by 100: menu 103 with value 105 is
  // item 5 of category 3.
  if (menu_id == menu_id_) {
    if (requester != nullptr) {
      (void)requester->HandleMessage(kMenuChoice, reinterpret_cast<vCCmdTarget*>(static_cast<intptr_t>(menu_id)),
                                     ParamLow(value), ParamHigh(value), 1);
    }
  } else if (requester != nullptr && presets_ != nullptr) {
    if (vCFRef* item = presets_->GetItem(menu_id - 100, static_cast<int32_t>(value) - 100)) {
      // The item is the collection's; the requester takes a copy of it.
      vCFRef chosen(*item);
      // The requester gets the address of a local copy, valid only while its HandleMessage runs.
      // It must copy the reference to keep it.
      const int64_t param = ParamFromPointer(&chosen);
      (void)requester->HandleMessage(kPresetChosen, this, ParamLow(param), ParamHigh(param), 1);
    }
  }
  // Done after the requester has been called, because the item above is looked up in the
  // collection first.
  if (presets_ != nullptr) (void)presets_->ReleasePoolEntries();
  return kResultHandled;
}

void CTN3CanvasPresetManager::ForgetRequester(const vCCmdTarget* requester) {
  // The comparison keeps one requester from cancelling a menu that has since been opened for
  // another.
  if (menu_requester_ == requester) menu_requester_ = nullptr;
}

// ---- applying ----

ResultCode CTN3CanvasPresetManager::ApplyPresetFile(const vCFRef* file) {
  bool applied = false;
  if (file != nullptr && !file->GetPath().IsEmpty()) {
    vCFile stream;
    CTN3CanvasPreset preset;
    // Read is used instead of LoadFromStream because its result also demands a grain. A preset
    // that yields none is reported as not loaded rather than applied.
    if (stream.Open(file, kFileAccessRead) == kResultSuccess && preset.Read(&stream) == kResultSuccess) {
      PaperSettings* paper = preset.GetPaper();
      // Read leaves the name stored in the file, so the path is put in its place here.
      paper->name = file->GetPath();
      // The surface is linked only for the length of the message, so that paper and pattern are
      // applied together, and is unlinked again afterwards.
      paper->surface = preset.GetSurface();
      applied = SendToBackboneFlagged(kPaperSettings, reinterpret_cast<vCCmdTarget*>(paper), -1, -1) ==
                kResultSuccess;
      paper->surface = nullptr;
    }
  }
  // One report covers a missing path, an unreadable file and a refused message; the caller gets
  // success in each case.
  if (!applied) ReportFailure(kResultBadParameter, kNotLoadedText);
  return kResultSuccess;
}

ResultCode CTN3CanvasPresetManager::ApplyGrainFile(const vCFRef* file) {
  if (file == nullptr || file->GetPath().IsEmpty()) return kResultBadParameter;
  if (!file->Exists() || !HoldsPicture(*file)) return kResultFileReadWriteError;
  PaperSettings paper;
  // The canvas's present paper is fetched first, so that colour, opacity and the other values
  // survive and only the grain changes. If no settings can be had, nothing is applied and the
  // result is still success.
  if (SendToBackbone(kPaperSettings, reinterpret_cast<vCCmdTarget*>(&paper), -1, -1) != kResultSuccess) {
    return kResultSuccess;
  }
  CImage8 grain;
  if (LoadImageFromFile(file, &grain, nullptr) != kResultSuccess || grain.HasPixels() == 0) {
    return kResultFileReadWriteError;
  }
  // The record borrows a local image, which exists only until this method returns.
  paper.grainImage = &grain;
  paper.surface = nullptr;
  (void)SendToBackboneFlagged(kPaperSettings, reinterpret_cast<vCCmdTarget*>(&paper), -1, -1);
  return kResultSuccess;
}

ResultCode CTN3CanvasPresetManager::ApplyTextureFile(const vCFRef* file) {
  if (file == nullptr || file->GetPath().IsEmpty()) return kResultBadParameter;
  if (!file->Exists() || !HoldsPicture(*file)) return kResultFileReadWriteError;
  CImage pattern;
  const ResultCode decoded = LoadImageFromFile(file, &pattern, nullptr);
  if (decoded != kResultSuccess) return decoded;
  if (pattern.HasPixels() == 0) return kResultFileReadWriteError;
  // Unlike a grain, the pattern is not merged into the present settings: scale and opacity go out
  // with their defaults.
  SurfaceSettings surface;
  surface.image = &pattern;
  // Here the record's address is split over the two number parameters and the manager is the
  // sender, whereas kPaperSettings carries its record in the sender's place.
  const int64_t param = ParamFromPointer(&surface);
  (void)SendToBackboneFlagged(kSurfaceSettings, this, ParamLow(param), ParamHigh(param));
  return kResultSuccess;
}

ResultCode CTN3CanvasPresetManager::LoadGrainFromStream(vCStream* stream) {
  if (stream == nullptr) return kResultSuccess;
  CImage8 grain;
  // Decoded before the canvas is asked for its paper, so an unreadable picture is reported even
  // when no canvas answers. ApplyGrainFile returns such a failure instead of reporting it.
  if (LoadImageFromStream(stream, &grain, nullptr) != kResultSuccess || grain.HasPixels() == 0) {
    ReportFailure(kResultFileReadWriteError, kPictureFailedText);
    return kResultSuccess;
  }
  PaperSettings paper;
  if (SendToBackbone(kPaperSettings, reinterpret_cast<vCCmdTarget*>(&paper), -1, -1) != kResultSuccess) {
    return kResultSuccess;
  }
  paper.grainImage = &grain;
  paper.surface = nullptr;
  (void)SendToBackboneFlagged(kPaperSettings, reinterpret_cast<vCCmdTarget*>(&paper), -1, -1);
  return kResultSuccess;
}

// ---- saving ----

ResultCode CTN3CanvasPresetManager::AddPreset(int32_t category_key, const vCFRef* target) {
  PaperSettings paper;
  SurfaceSettings surface;
  (void)ReadCanvasPaper(this, &paper, &surface);
  // The link was needed only for fetching. SetFrom below takes the surface as an argument of its
  // own.
  paper.surface = nullptr;
  if (presets_ == nullptr) return kResultCreateFailed;
  // A key of -1 stands for the user's root folder instead of a category. Any other key has to name
  // a known category.
  if (category_key == -1 && presets_->IsScanned() == 0) (void)presets_->ScanFolders();
  CTN3ResourceCategory* category = category_key != -1 ? presets_->FindCategoryByKey(category_key) : nullptr;
  if (category_key != -1 && category == nullptr) return kResultCreateFailed;
  // Both choices lead to a folder that is created here if it does not exist yet.
  const vCFolderRef* folder = category != nullptr ? category->GetFolder(1) : presets_->GetUserFolder();
  if (folder == nullptr || (!folder->Exists() && const_cast<vCFolderRef*>(folder)->Create() != kResultSuccess)) {
    return kResultCreateFailed;
  }

  vCString name = LoadAppString(kDefaultNameText);
  if (IsMissing(name)) name = vCString(u"Canvas");
  vCString extension = TextPart(kPresetExtensionText, 0);
  if (IsMissing(extension)) extension = vCString(u".cpr");
  vCFRef file;
  if (target != nullptr) {
    // A target given by the caller skips the dialog; otherwise the path built below is what the
    // dialog starts from.
    file.Assign(*target);
  } else {
    file.SetPathText(folder->GetPath() + name + extension);
    vCFTypeList list;
    CTN3UIManager* ui = GetAppUIManager();
    if (CTN3FileLocationManager* locations = ui != nullptr ? ui->GetFileLocationManager() : nullptr) {
      (void)locations->BuildTypeList(file_location::kCanvasPresets, &list, file_location::kSave);
    }
    const ResultCode chosen = BrowseForFileRef(file, &list);
    // kResultHandled means the dialog ended without a choice, which is neither an error nor
    // reported.
    if (chosen == kResultHandled) return kResultSuccess;
    if (chosen != kResultSuccess) {
      ReportFailure(kResultFileReadWriteError, kFileFailedText);
      return kResultSuccess;
    }
  }

  CTN3CanvasPreset preset;
  // SetFrom copies the pictures as well, so the preset being saved does not depend on those of the
  // canvas.
  ResultCode code = preset.SetFrom(&paper, &surface);
  if (code == kResultSuccess) code = preset.SaveToFile(file);
  if (code != kResultSuccess) {
    ReportFailure(kResultFileReadWriteError, kFileFailedText);
    return kResultSuccess;
  }
  // Rescanned before the notice goes out, so that a listener finds the new file in the collection.
  // The key is sent as a 64-bit value in two halves: 5 becomes 5 and 0, while -1 becomes -1 and
  // -1.
  if (category != nullptr) {
    (void)category->ScanFolder(1);
  } else {
    (void)presets_->ScanFolders();
  }
  (void)SendToUIManagerFlagged(kPresetCategoryChanged, this, category_key, category_key < 0 ? -1 : 0);
  return kResultSuccess;
}

// ---- importing ----

ResultCode CTN3CanvasPresetManager::ImportPresetFile(int32_t category_key) {
  return ImportIntoCategory(presets_, category_key, 1);
}

ResultCode CTN3CanvasPresetManager::ImportGrainFile(int32_t category_key) {
  return ImportIntoCategory(grains_, category_key, 0);
}

ResultCode CTN3CanvasPresetManager::ImportIntoCategory(CTN3ResourceCollection* collection, int32_t category_key,
                                                       int32_t presets) {
  // Unlike AddPreset, an import always needs an existing category; -1 gets no special treatment
  // here.
  CTN3ResourceCategory* category = collection != nullptr ? collection->FindCategoryByKey(category_key) : nullptr;
  if (category == nullptr) return kResultCreateFailed;
  CTN3UIManager* ui = GetAppUIManager();
  CTN3FileLocationManager* locations = ui != nullptr ? ui->GetFileLocationManager() : nullptr;
  vCFRef chosen;
  FileLocationRequest request;
  request.locationId = presets != 0 ? file_location::kCanvasPresets : file_location::kPaperGrains;
  request.mode = file_location::kOpen;
  // The file location manager puts its answer into this local reference through the pointer.
  request.path = &chosen;
  const ResultCode asked = locations != nullptr ? locations->ResolveFileLocation(request) : kResultCreateFailed;
  if (asked == kResultHandled) return kResultSuccess;
  if (asked != kResultSuccess) {
    ReportFailure(kResultFileReadWriteError, kFileFailedText);
    return kResultSuccess;
  }
  {
    // The inner scope closes the file before it is copied.
    vCFile file;
    if (file.Open(&chosen, kFileAccessRead) != kResultSuccess) {
      ReportFailure(kResultFileReadWriteError, kFileFailedText);
      return kResultSuccess;
    }
    // The content decides, not the extension: a preset must have the exact header, a grain must be
    // in a picture format the codecs support.
    const bool fits = presets != 0 ? IsCanvasPresetStream(&file) : IsGrainImageFile(&file, nullptr) != 0;
    if (!fits) {
      ReportFailure(kResultFileReadWriteError, kPictureFailedText);
      return kResultSuccess;
    }
  }
  // The folder has to exist already; an import does not create it.
  vCFolderRef* folder = category->GetFolder(1);
  if (folder == nullptr || !folder->Exists()) {
    ReportFailure(kResultFileReadWriteError, kFileFailedText);
    return kResultSuccess;
  }
  // Never over a file of the same name already there.
  const ResultCode copied = CopyFileToFolder(chosen, *folder, 1);
  // As in AddPreset, the scan comes before the notice, which tells the interface whether presets
  // or grains have changed.
  if (copied == kResultSuccess) {
    (void)category->ScanFolder(1);
    (void)SendToUIManagerFlagged(presets != 0 ? kPresetCategoryChanged : kGrainCategoryChanged, this, category_key,
                                 category_key < 0 ? -1 : 0);
  } else if (copied == kResultHandled) {
    return kResultSuccess;
  } else if (copied == kResultFileReadWriteError || copied == 18) {
    // These two results of the copy are taken to mean that the folder already has a file of that
    // name, and the user is told so. Other errors get the general message.
    ReportFailure(kResultFileReadWriteError, kAlreadyThereText);
  } else {
    ReportFailure(kResultFileReadWriteError, kFileFailedText);
  }
  return kResultSuccess;
}
