/*
 * Keeps pixel memory and the link between a surface and the context it is selected into. The link
 * is stored on both sides, and selecting, destroying a surface and destroying a context each
 * update both, so neither side keeps a pointer to a freed partner.
 */
#include "platform/surfaces.h"

#include <cstdlib>
#include <new>

// The surfaces stand in for memory the window system owns, so they are taken
// from the C heap and not through the program's allocation hooks, which live
// above this layer.

namespace plat {

struct Surface {
  SurfaceFormat format;
  int32_t rowBytes = 0;
  uint8_t* bits = nullptr;
  // The context whose selected field points back here, or null; the two fields change together.
  DrawContext* selectedInto = nullptr;
};

struct DrawContext {
  Surface* selected = nullptr;
};

int64_t SurfaceRowBytes(int32_t width, int32_t bitsPerPixel) {
  if (width < 0) return -1;
  if (bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32) return -1;
  const int64_t bytes = static_cast<int64_t>(width) * (bitsPerPixel / 8);
  // Adding 3 and clearing the two low bits rounds up: 5 pixels of 24 bits take 15 bytes, 18 with
  // the 3 added, 16 after the mask.
  return (bytes + 3) & ~int64_t{3};
}

Surface* CreateSurface(const SurfaceFormat& format) {
  const int64_t rowBytes = SurfaceRowBytes(format.width, format.bitsPerPixel);
  if (rowBytes < 0 || rowBytes > INT32_MAX || format.height < 0) return nullptr;
  // Both factors are at most INT32_MAX, so the 64-bit product cannot overflow before it is
  // checked.
  const int64_t total = rowBytes * format.height;
  if (total > INT32_MAX) return nullptr;
  auto* surface = new (std::nothrow) Surface;
  if (surface == nullptr) return nullptr;
  // At least one byte, so that an empty surface still has an address.
  surface->bits = static_cast<uint8_t*>(std::calloc(total > 0 ? static_cast<size_t>(total) : 1, 1));
  if (surface->bits == nullptr) {
    delete surface;
    return nullptr;
  }
  surface->format = format;
  surface->rowBytes = static_cast<int32_t>(rowBytes);
  return surface;
}

void DestroySurface(Surface* surface) {
  if (surface == nullptr) return;
  if (surface->selectedInto != nullptr) surface->selectedInto->selected = nullptr;
  std::free(surface->bits);
  delete surface;
}

void* SurfaceBits(const Surface* surface) { return surface->bits; }
int32_t SurfaceRowBytes(const Surface* surface) { return surface->rowBytes; }
const SurfaceFormat& GetSurfaceFormat(const Surface* surface) { return surface->format; }

DrawContext* CreateMemoryContext() { return new (std::nothrow) DrawContext; }

Surface* SelectSurface(DrawContext* context, Surface* surface) {
  Surface* previous = context->selected;
  if (previous == surface) return previous;
  if (previous != nullptr) previous->selectedInto = nullptr;
  if (surface != nullptr) {
    // Only another context can hold the surface here, as this one returned above; it is emptied
    // before the link moves.
    if (surface->selectedInto != nullptr) surface->selectedInto->selected = nullptr;
    surface->selectedInto = context;
  }
  context->selected = surface;
  return previous;
}

Surface* SelectedSurface(const DrawContext* context) { return context->selected; }

void DestroyContext(DrawContext* context) {
  if (context == nullptr) return;
  if (context->selected != nullptr) context->selected->selectedInto = nullptr;
  delete context;
}

}  // namespace plat
