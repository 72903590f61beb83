/*
 * Owns the pattern collection and hands the real work to shared picture helpers, giving them the
 * patterns' own folder names, location and state record. Initialise has to succeed before an
 * import has a collection to work on; until then, and after a failed open, the pointer is null.
 */
#include "app/ui/pattern_manager.h"

#include "app/ui/picture_collections.h"
#include "app/ui/ui_manager.h"

CTN4PatternManager::~CTN4PatternManager() {
  delete collection_;
  collection_ = nullptr;
}

ResultCode CTN4PatternManager::Initialise() {
  // A second call starts over, so pointers taken from GetCollection before it are no longer valid.
  delete collection_;
  collection_ = new CTN3ResourceCollection();
  if (collection_ == nullptr) return kResultCreateFailed;
  const auto fail = [this](ResultCode code) {
    delete collection_;
    collection_ = nullptr;
    return code;
  };

  const ResultCode opened = OpenPictureCollection(collection_, this, pattern_manager::kFolderNamesText,
                                                  file_location::kPatterns, pattern_manager::kStateRecordId);
  if (opened != kResultSuccess) return fail(opened);
  return kResultSuccess;
}

ResultCode CTN4PatternManager::ImportIntoCategory(int32_t category_key) {
  return ImportPictureIntoCategory(collection_, category_key, file_location::kPatterns, owner_, this);
}

ResultCode CTN4PatternManager::HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                             int32_t set) {
  (void)sender;
  (void)set;
  WriteStateWithSettings(collection_, message, low, high);
  return kResultSuccess;
}
