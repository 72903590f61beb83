/*
 * Keeps the layer model's links to the rest of the program, and its program-wide state, in
 * file-local variables behind getters and setters. The canvas, undo recorder and pending transform
 * are looked up anew through the registered services on each call, so a change of document or
 * renderer shows at once. Where a service is absent these lookups answer null, which callers must
 * check.
 */
#include "app/layers/layer_services.h"

#include <atomic>
#include <cmath>

#include "app/cells/transform_records.h"
#include "app/layers/layer_render_services.h"
#include "app/layers/paper_settings.h"
#include "app/layers/surface_settings.h"
#include "framework/core/path.h"

namespace {

// Set and read on the main thread; workers read the load scale only while
// the reader runs them, after it was set.
std::atomic<float> loadScale{1.0f};
std::atomic<int32_t> loading{0};
PaintingReadPosition readPosition;
// These pointers are borrowed: nothing here deletes them, so whoever registers an object must
// clear it before the object dies.
CLayerKindFactory* kindFactory = nullptr;
CFrontDocumentLayerServices* registeredFrontServices = nullptr;
CLayerRenderServices* renderServices = nullptr;
Point thumbnailSize;

}  // namespace

CFrontDocumentLayerServices* GetFrontDocumentLayerServices() {
  if (registeredFrontServices != nullptr) return registeredFrontServices;
  // Null as well when the backbone does not implement this interface.
  return dynamic_cast<CFrontDocumentLayerServices*>(GetGlobalBackbone());
}

void SetFrontDocumentLayerServices(CFrontDocumentLayerServices* services) { registeredFrontServices = services; }

CLayerManagerCanvas* GetFrontCanvas() {
  CFrontDocumentLayerServices* services = GetFrontDocumentLayerServices();
  return services != nullptr ? services->GetActiveCanvas() : nullptr;
}

CLayerUndoRecorder* GetFrontUndoRecorder() {
  CFrontDocumentLayerServices* services = GetFrontDocumentLayerServices();
  return services != nullptr ? services->GetFrontUndoManager() : nullptr;
}

void SetLayerKindFactory(CLayerKindFactory* factory) { kindFactory = factory; }
CLayerKindFactory* GetLayerKindFactory() { return kindFactory; }

CLayerRenderServices* GetLayerRenderServices() { return renderServices; }
void SetLayerRenderServices(CLayerRenderServices* services) { renderServices = services; }
CPendingLayerTransform* GetPendingLayerTransform() {
  return renderServices != nullptr ? renderServices->GetPendingTransform() : nullptr;
}

float GetPaintingLoadScale() { return loadScale.load(std::memory_order_relaxed); }
void SetPaintingLoadScale(float scale) { loadScale.store(scale, std::memory_order_relaxed); }
int32_t IsPaintingLoading() { return loading.load(std::memory_order_relaxed); }
void SetPaintingLoading(int32_t on) { loading.store(on != 0 ? 1 : 0, std::memory_order_relaxed); }
PaintingReadPosition GetPaintingReadPosition() { return readPosition; }
void SetPaintingReadPosition(PaintingReadPosition position) { readPosition = position; }

// Both pieces meet at 0.5 for factor 1: 0.5 gives 0, 2 gives about 0.707 and 4 gives 1. Nothing
// caps the result, so larger factors exceed 1. The negated test also sends NaN to 0.
float InverseQuadraticScaleCurve(float factor) {
  if (!(factor > 0.5f)) return 0.0f;
  if (factor <= 1.0f) return std::sqrt((factor - 0.5f) * 0.5f);
  return std::sqrt((factor - 1.0f) * 0.25f + 0.25f);
}

// ---- paper settings ----

vCString PaperSettings::GetPaperName() const {
  // An unnamed paper answers an empty string without a file reference being built.
  if (name.IsEmpty()) return vCString();
  const vCFRef reference(name);
  return reference.GetFileName();
}

PaperSettings& DefaultPaperSettings() {
  static PaperSettings settings = [] {
    PaperSettings made;
    // This call completes the surface static before the paper static, so the surface is destroyed
    // after it and the pointer holds throughout. Both are shared, mutable objects: a change
    // through either reference reaches every user.
    made.surface = &DefaultSurfaceSettings();
    return made;
  }();
  return settings;
}

SurfaceSettings& DefaultSurfaceSettings() {
  static SurfaceSettings settings;
  return settings;
}

Point GetLayerThumbnailSize() { return thumbnailSize; }
void SetLayerThumbnailSize(Point size) { thumbnailSize = size; }
