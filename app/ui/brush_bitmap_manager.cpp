/*
 * Owns a collection of brush bitmaps opened from a folder, admitting files whose stream is
 * recognised as a supported image. Initialise must succeed before anything can be imported;
 * messages are passed on for writing the collection's state.
 */
#include "app/ui/brush_bitmap_manager.h"

#include "app/document/resource_collection.h"
#include "app/ui/file_location_manager.h"
#include "app/ui/picture_collections.h"
#include "framework/imaging/image_format_dispatch.h"

int32_t IsBrushBitmapFile(vCStream* stream, CTN3ResourceCategory*) {
  return stream != nullptr && IsSupportedImage(stream) != 0 ? 1 : 0;
}

CTN5BrushBitmapManager::~CTN5BrushBitmapManager() { delete collection_; }

ResultCode CTN5BrushBitmapManager::Initialise() {
  // A repeated call replaces the old collection. Clearing the member at once means a failed open
  // leaves null, not a deleted pointer.
  delete collection_;
  collection_ = nullptr;
  auto* collection = new CTN3ResourceCollection();
  if (collection == nullptr) return kResultCreateFailed;
  // The state is not kept: no record id.
  const ResultCode opened = OpenFolderCollection(collection, this, brush_bitmaps::kFolderNamesText,
                                                 file_location::kBrushBitmaps, 0, 0xFFFFFFFFu, IsBrushBitmapFile);
  if (opened != kResultSuccess) {
    delete collection;
    return opened;
  }
  collection_ = collection;
  return kResultSuccess;
}

ResultCode CTN5BrushBitmapManager::HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t) {
  WriteStateWithSettings(collection_, message, low, high);
  return kResultSuccess;
}

ResultCode CTN5BrushBitmapManager::ImportBrushBitmap(int32_t category_key) {
  if (collection_ == nullptr) return kResultCreateFailed;
  // An unknown category counts as nothing to do, and the import's own outcome is dropped, so only
  // a missing collection is reported as a failure.
  if (collection_->FindCategoryByKey(category_key) == nullptr) return kResultSuccess;
  (void)ImportPictureIntoCategory(collection_, category_key, file_location::kBrushBitmaps, owner_, this,
                                  brush_bitmaps::kBitmapAdded);
  return kResultSuccess;
}
