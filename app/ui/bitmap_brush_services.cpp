/*
 * Answers the bitmap brush's request for a file by turning a location id into an open request to
 * the UI manager's file location manager. The constructor registers the object as the current
 * services, and the destructor withdraws it.
 */
#include "app/ui/bitmap_brush_services.h"

#include "app/ui/file_location_manager.h"
#include "app/ui/ui_manager.h"

CTN3BitmapBrushServices::CTN3BitmapBrushServices() { SetBitmapBrushServices(this); }

CTN3BitmapBrushServices::~CTN3BitmapBrushServices() {
  // Another instance may have registered since, and its registration must outlast this one.
  if (GetBitmapBrushServices() == this) SetBitmapBrushServices(nullptr);
}

ResultCode CTN3BitmapBrushServices::ResolveFileLocation(uint32_t location, int32_t ask, vCFRef* out) {
  CTN3UIManager* ui = GetAppUIManager();
  CTN3FileLocationManager* locations = ui != nullptr ? ui->GetFileLocationManager() : nullptr;
  if (locations == nullptr || out == nullptr) return kResultCreateFailed;
  // Without asking no file is known: as a choice not made.
  if (ask == 0) return kResultHandled;
  FileLocationRequest request;
  request.locationId = static_cast<FileLocationId>(location);
  request.mode = file_location::kOpen;
  request.path = out;
  return locations->ResolveFileLocation(request);
}
