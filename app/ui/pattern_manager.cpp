#include "app/ui/pattern_manager.h"

#include "app/ui/file_location_manager.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_messages.h"
#include "framework/core/error_report.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_utils.h"
#include "framework/core/relative_path.h"

namespace {

// The detail lines of the import's failures.
constexpr uint32_t kImportFailedText = 0xB2D05EEAu;
constexpr uint32_t kAlreadyThereText = 0xB2D05EEBu;
constexpr uint32_t kNotAPictureText = 0xB2D05EEEu;

// Every import failure is shown as a read or write failure.
void ReportImportFailure(uint32_t text_id) {
  ReportError(kResultFileReadWriteError, LoadAppString(text_id));
}

}  // namespace

CTN4PatternManager::~CTN4PatternManager() {
  delete collection_;
  collection_ = nullptr;
}

ResultCode CTN4PatternManager::Initialise() {
  delete collection_;
  collection_ = new CTN3ResourceCollection();
  if (collection_ == nullptr) return kResultCreateFailed;
  const auto fail = [this](ResultCode code) {
    delete collection_;
    collection_ = nullptr;
    return code;
  };

  // The built-in folder, ':' between nested names, inside the program's folder.
  const vCString relative = LoadAppString(pattern_manager::kFolderNamesText, 0);
  const vCString program = GetAppFolderText(0);
  if (relative.IsEmpty() || program.IsEmpty()) return fail(kResultCreateFailed);
  if (!IsAppFolderAccessible(relative, 0) && CreateAppFolder(relative, 0) != kResultSuccess)
    return fail(kResultCreateFailed);
  vCString nested = relative;
  nested.ReplaceChar(u':', u'\\');
  vCFolderRef builtin;
  builtin.SetPath(program + nested);

  // Without a user folder the built-in patterns still show.
  vCFolderRef found;
  const bool has_user_folder = GetContentFolder(file_location::kPatterns, &found, 1) == kResultSuccess;
  const vCFolderRef user = has_user_folder ? vCFolderRef(found) : vCFolderRef();

  collection_->SetItemFilter(IsReadableImageItem);
  const ResultCode opened =
      collection_->Open(pattern_manager::kStateRecordId, this, builtin, user, 0, pattern_manager::kStateRecordId);
  if (opened != kResultSuccess) return fail(opened);
  return kResultSuccess;
}

ResultCode CTN4PatternManager::ImportIntoCategory(int32_t category_key) {
  CTN3ResourceCategory* category = collection_ != nullptr ? collection_->FindCategoryByKey(category_key) : nullptr;
  if (category == nullptr) return kResultCreateFailed;

  CTN3FileLocationManager* locations = owner_ != nullptr ? owner_->GetFileLocationManager() : nullptr;
  vCFRef chosen;
  FileLocationRequest request;
  request.locationId = file_location::kPatterns;
  request.mode = file_location::kOpen;
  request.path = &chosen;
  const ResultCode resolved = locations != nullptr ? locations->ResolveFileLocation(request) : kResultBadParameter;
  if (resolved == kResultHandled) return kResultSuccess;
  if (resolved != kResultSuccess) {
    ReportImportFailure(kImportFailedText);
    return kResultSuccess;
  }
  {
    vCFile file;
    if (file.Open(&chosen, kFileAccessRead) != kResultSuccess) {
      ReportImportFailure(kImportFailedText);
      return kResultSuccess;
    }
  }
  if (!IsReadableImageItem(chosen.GetPath())) {
    ReportImportFailure(kNotAPictureText);
    return kResultSuccess;
  }
  vCFolderRef folder;
  if (category->GetFolder(1, &folder) != kResultSuccess) {
    ReportImportFailure(kImportFailedText);
    return kResultSuccess;
  }
  const ResultCode copied = CopyFileToFolder(chosen, folder, 1);
  if (copied == kResultSuccess) {
    (void)category->ScanFolder(1);
    SendToUIManagerFlagged(pattern_manager::kCategoryChanged, this, category_key, category_key < 0 ? -1 : 0);
    return kResultSuccess;
  }
  if (copied == kResultHandled) return kResultSuccess;
  // Only a pattern of the same name already there is told apart; a copy
  // that failed is a failed import.
  ReportImportFailure(copied == kResultTargetExists ? kAlreadyThereText : kImportFailedText);
  return kResultSuccess;
}

ResultCode CTN4PatternManager::HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                             int32_t set) {
  (void)sender;
  (void)set;
  if (message == ui_msg::kSettingsBeingWritten && collection_ != nullptr) {
    (void)collection_->WriteState(PointerFromParam<vCStream>(low, high));
  }
  return kResultSuccess;
}
