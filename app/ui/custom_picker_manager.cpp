/*
 * Opens the collection of picker pictures, passes imports to the shared picture code and turns an
 * image file into a command for the UI manager. The manager owns one collection at a time:
 * SetCollection replaces it and the destructor deletes it. ActivateFromFile loads the image before
 * it sends the command, so a file that cannot be read ends in a message to the user.
 */
#include "app/ui/custom_picker_manager.h"

#include "app/ui/file_location_manager.h"
#include "app/ui/picture_collections.h"
#include "app/ui/ui_manager.h"
#include "framework/core/error_report.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_codec.h"
#include "framework/imaging/image_format_dispatch.h"

namespace {

constexpr uint32_t kPickerNotMadeText = 0xB2D05EECu;
constexpr CommandId kActivateFromImage = 0xB2DFA1DCu;  // "CID_ActivateCustomPickerFromImage"

}  // namespace

CTN3CustomPickerManager::~CTN3CustomPickerManager() { SetCollection(nullptr); }

void CTN3CustomPickerManager::SetCollection(CTN3ResourceCollection* collection) {
  // Setting the collection already held must do nothing, or the delete below would leave the
  // member pointing at freed memory.
  if (collection_ == collection) return;
  delete collection_;
  collection_ = collection;
}

ResultCode CTN3CustomPickerManager::Initialise() {
  auto* collection = new CTN3ResourceCollection();
  if (collection == nullptr) return kResultCreateFailed;
  const ResultCode opened = OpenPictureCollection(collection, this, custom_pickers::kFolderNamesText,
                                                  file_location::kCustomPickers, custom_pickers::kStateRecordId);
  if (opened != kResultSuccess) {
    // The new collection does not belong to the manager yet, so it is deleted by hand;
    // SetCollection(nullptr) then drops one kept from an earlier call.
    delete collection;
    SetCollection(nullptr);
    return opened;
  }
  SetCollection(collection);
  return kResultSuccess;
}

ResultCode CTN3CustomPickerManager::ImportIntoCategory(int32_t category_key) {
  return ImportPictureIntoCategory(collection_, category_key, file_location::kCustomPickers, owner_, this);
}

ResultCode CTN3CustomPickerManager::ActivateFromFile(vCFRef* file) {
  if (file == nullptr) {
    ReportError(kResultBadParameter, LoadAppString(kPickerNotMadeText));
    return kResultSuccess;
  }
  if (!file->Exists()) {
    // The list the user chose from is out of date.
    if (collection_ != nullptr) (void)collection_->ScanFolders();
    return kResultSuccess;
  }
  CImage image;
  ImageResolution resolution{0, 0};
  const ResultCode loaded = LoadImageFromFile(file, &image, &resolution);
  // A load may succeed and still give no pixels; with no error code of its own, that case is
  // reported as kResultInvalidFile.
  if (loaded != kResultSuccess || image.HasPixels() == 0) {
    ReportError(loaded != kResultSuccess ? loaded : kResultInvalidFile, LoadAppString(kPickerNotMadeText));
    return kResultSuccess;
  }
  if (owner_ != nullptr) {
    // The address travels as two halves and points at a local image, so it is valid only until
    // ExecuteCommand returns.
    const int64_t param = ParamFromPointer(&image);
    (void)owner_->ExecuteCommand(kActivateFromImage, ParamLow(param), ParamHigh(param), this, 0);
  }
  return kResultSuccess;
}

ResultCode CTN3CustomPickerManager::HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                                  int32_t set) {
  (void)sender;
  (void)set;
  WriteStateWithSettings(collection_, message, low, high);
  return kResultSuccess;
}
