/*
 * Opens resource collections over a pair of folders, the program's built-in one and the user's,
 * and brings new pictures into the user's side. OpenPictureCollection is OpenFolderCollection with
 * id 0 and the picture check, so both follow the same path. An import runs in a fixed order: find
 * the category, let the user choose, prove that the file opens and is a picture, copy it, rescan,
 * then tell the UI manager. Once the category is known, failures are reported on the spot and the
 * caller still gets success.
 */
#include "app/ui/picture_collections.h"

#include "app/ui/ui_manager.h"
#include "app/ui/ui_messages.h"
#include "framework/core/error_report.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_utils.h"
#include "framework/core/folder_ref.h"
#include "framework/core/relative_path.h"
#include "framework/imaging/image_format_dispatch.h"

namespace {

// The detail lines of the import's failures.
constexpr uint32_t kImportFailedText = 0xB2D05EEAu;
constexpr uint32_t kAlreadyThereText = 0xB2D05EEBu;
constexpr uint32_t kNotAPictureText = 0xB2D05EEEu;

// Every import failure is shown as a read or write failure.
void ReportImportFailure(uint32_t text_id) { ReportError(kResultFileReadWriteError, LoadAppString(text_id)); }

}  // namespace

// The answer comes from the stream and not from a file name. The category is not used; it is there
// to fit the item check's signature, and the import passes null for it.
int32_t IsPictureItem(vCStream* file, CTN3ResourceCategory*) {
  return file != nullptr && IsSupportedImage(file) != 0 ? 1 : 0;
}

ResultCode OpenPictureCollection(CTN3ResourceCollection* collection, vCCmdTarget* owner, uint32_t folder_names_text,
                                 FileLocationId location, uint32_t state_record_id) {
  return OpenFolderCollection(collection, owner, folder_names_text, location, 0, state_record_id, IsPictureItem);
}

ResultCode OpenFolderCollection(CTN3ResourceCollection* collection, vCCmdTarget* owner, uint32_t folder_names_text,
                                FileLocationId location, uint32_t id, uint32_t state_record_id,
                                ResourceItemCheck check) {
  if (collection == nullptr) return kResultCreateFailed;
  const vCString relative = LoadAppString(folder_names_text, 0);
  const vCString program = GetAppFolderText(0);
  if (relative.IsEmpty() || program.IsEmpty()) return kResultCreateFailed;
  // Making the folder is tried only when it cannot be entered, and a failure of both ends the
  // opening.
  if (!IsAppFolderAccessible(relative, 0) && CreateAppFolder(relative, 0) != kResultSuccess) return kResultCreateFailed;
  vCString nested = relative;
  // The folder calls above take the ':' form, while the path needs backslashes:
  // "Resources:Patterns" becomes "Resources\Patterns". The join below adds no separator between
  // the two texts.
  nested.ReplaceChar(u':', u'\\');
  vCFolderRef builtin;
  builtin.SetPath(program + nested);

  // Without a user folder the collection lists nothing, but opens.
  vCFolderRef found;
  const bool has_user_folder = GetContentFolder(location, &found, 1) == kResultSuccess;
  const vCFolderRef user = has_user_folder ? vCFolderRef(found) : vCFolderRef();

  // The check is given before Open so that it is in place from the moment the collection is
  // opened.
  collection->SetItemCheck(check);
  return collection->Open(static_cast<int32_t>(id), owner, &builtin, &user, 0, static_cast<int32_t>(state_record_id));
}

void WriteStateWithSettings(CTN3ResourceCollection* collection, uint32_t message, int32_t low, int32_t high) {
  // The message is tested first because the two halves form a stream pointer only for this one;
  // for others they may be anything.
  if (message == ui_msg::kSettingsBeingWritten && collection != nullptr) {
    (void)collection->WriteState(PointerFromParam<vCStream>(low, high));
  }
}

ResultCode ImportPictureIntoCategory(CTN3ResourceCollection* collection, int32_t category_key, FileLocationId location,
                                     CTN3UIManager* ui, vCCmdTarget* sender, uint32_t changed_message) {
  CTN3ResourceCategory* category = collection != nullptr ? collection->FindCategoryByKey(category_key) : nullptr;
  if (category == nullptr) return kResultCreateFailed;

  // Without a UI manager there is no location manager, and the import ends as a reported failure,
  // not as a cancelled choice.
  CTN3FileLocationManager* locations = ui != nullptr ? ui->GetFileLocationManager() : nullptr;
  vCFRef chosen;
  FileLocationRequest request;
  request.locationId = location;
  request.mode = file_location::kOpen;
  request.path = &chosen;
  const ResultCode resolved = locations != nullptr ? locations->ResolveFileLocation(request) : kResultBadParameter;
  if (resolved == kResultHandled) return kResultSuccess;
  if (resolved != kResultSuccess) {
    ReportImportFailure(kImportFailedText);
    return kResultSuccess;
  }
  {
    // Opened once just to tell a file that cannot be read from one that is not a picture, as the
    // two give different texts. Both streams sit in their own blocks so that they are gone before
    // the copy starts.
    vCFile file;
    if (file.Open(&chosen, kFileAccessRead) != kResultSuccess) {
      ReportImportFailure(kImportFailedText);
      return kResultSuccess;
    }
  }
  bool picture = false;
  {
    vCFile file;
    picture = file.Open(&chosen, kFileAccessRead) == kResultSuccess && IsPictureItem(&file, nullptr) != 0;
  }
  if (!picture) {
    ReportImportFailure(kNotAPictureText);
    return kResultSuccess;
  }
  // Folder 1 is used for both the copy and the rescan; the two numbers must stay the same or the
  // new picture would not be listed.
  const vCFolderRef* folder = category->GetFolder(1);
  if (folder == nullptr) {
    ReportImportFailure(kImportFailedText);
    return kResultSuccess;
  }
  const ResultCode copied = CopyFileToFolder(chosen, *folder, 1);
  if (copied == kResultSuccess) {
    (void)category->ScanFolder(1);
    // The key travels as a 64-bit number in two halves, so the high half carries its sign: -5 is
    // sent as low -5 and high -1, while 5 is sent as 5 and 0. Without a sender the picture is
    // still imported and listed, but nobody is told.
    if (sender != nullptr) {
      (void)sender->SendToUIManagerFlagged(changed_message, sender, category_key, category_key < 0 ? -1 : 0);
    }
    return kResultSuccess;
  }
  if (copied == kResultHandled) return kResultSuccess;
  // Only a picture of the same name already there is told apart; a copy
  // that failed is a failed import.
  ReportImportFailure(copied == kResultTargetExists ? kAlreadyThereText : kImportFailedText);
  return kResultSuccess;
}
