#include "app/core/transform_overlay.h"

#include "framework/imaging/image.h"

namespace {

void DropImage(CImage*& image) {
  if (image != nullptr && image->IsPooled() == 0) image->destroy(1);
  image = nullptr;
}

}  // namespace

CXFormOverlayManager::~CXFormOverlayManager() {
  DropImage(cornerImage_);
  DropImage(edgeImage_);
}

void CXFormOverlayManager::SetHandleImages(CImage* corner, CImage* edge) {
  DropImage(cornerImage_);
  DropImage(edgeImage_);
  cornerImage_ = corner;
  edgeImage_ = edge;
}
