#include "app/canvas/tracing_manager.h"

#include "framework/imaging/image.h"

CTracingManager::~CTracingManager() { ReleaseImage(); }

void CTracingManager::ReleaseImage() {
  if (definition.image != nullptr && definition.borrowed == 0) definition.image->destroy(1);
  definition.image = nullptr;
  definition.borrowed = 0;
}

// Placing the image over the painting is the tracing tools' work; without
// them no image is ever set and there is nothing to sample or draw.
ResultCode CTracingManager::PostSampledColour(Vec2) { return kResultSuccess; }

ResultCode CTracingManager::DrawUnrotated(const Rect&, CImNav*) { return kResultSuccess; }

ResultCode CTracingManager::DrawRotated(const Rect&, CImNav*) { return kResultSuccess; }
