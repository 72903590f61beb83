/*
 * Answers what the gradient manager asks of the user interface, and gives the interface access to
 * the manager's collection in return. The object is reached through a global registration made in
 * the constructor. OpenGradientCollection passes IsGradientItem to OpenFolderCollection as the
 * item check, so the check reads a file's stream and ignores its category.
 */
#include "app/ui/gradient_services.h"

#include "app/core/backbone.h"
#include "app/core/kdw_app.h"
#include "app/document/resource_collection.h"
#include "app/ui/file_location_manager.h"
#include "app/ui/picture_collections.h"
#include "app/ui/ui_manager.h"
#include "framework/core/path.h"

CTN3GradientServices::CTN3GradientServices() { SetGradientManagerServices(this); }

CTN3GradientServices::~CTN3GradientServices() {
  // Clears the registration only while it is still this object's, so a later registrant stays in
  // place.
  if (GetGradientManagerServices() == this) SetGradientManagerServices(nullptr);
}

int32_t IsGradientItem(vCStream* file, CTN3ResourceCategory*) {
  return file != nullptr ? IsGradientFileCheck(file) : 0;
}

CTN3ResourceCollection* CTN3GradientServices::OpenGradientCollection(vCCmdTarget* owner, ResultCode* result) {
  auto* collection = new CTN3ResourceCollection();
  ResultCode code = collection != nullptr ? kResultSuccess : kResultCreateFailed;
  if (code == kResultSuccess) {
    code = OpenFolderCollection(collection, owner, kGradientFoldersText, file_location::kGradients, 0,
                                kGradientCollectionStateId, IsGradientItem);
  }
  // The caller gets an opened collection or null, never a half-opened one; the reason is in
  // result.
  if (code != kResultSuccess) {
    delete collection;
    collection = nullptr;
  }
  if (result != nullptr) *result = code;
  return collection;
}

ResultCode CTN3GradientServices::ChoosePhotoshopGradientFile(vCFRef* out) {
  CTN3UIManager* ui = GetAppUIManager();
  CTN3FileLocationManager* locations = ui != nullptr ? ui->GetFileLocationManager() : nullptr;
  // Without a location manager or a place for the answer, nothing is asked and out stays
  // unwritten.
  if (locations == nullptr || out == nullptr) return kResultHandled;
  FileLocationRequest request;
  request.locationId = file_location::kGradients;
  request.mode = file_location::kOpen;
  request.path = out;
  return locations->ResolveFileLocation(request);
}

CTN3ResourceCollection* GetGradientCollection() {
  CKDWApp* app = GetKDWApp();
  CKDWBackbone* backbone = app != nullptr ? app->GetBackbone() : nullptr;
  return backbone != nullptr ? backbone->GetGradientManager().GetCollection() : nullptr;
}
