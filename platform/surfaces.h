#pragma once
// Drawable surfaces: pixel memory that the drawing code of the platform (text,
// printing, the window system) can draw into, together with the drawing
// contexts through which it does so.
//
// A surface holds width x height pixels of one depth, rows stored top row
// first, each row padded to a multiple of 4 bytes, all bytes zero when it is
// made. The colour masks say where red, green and blue lie in a pixel of 16 or
// 32 bits (5-6-5 for 16 bits). A drawing context draws into the one surface
// selected into it; a new context has none.
//
// Both backends keep surfaces in plain process memory for now, so the program
// may read and write the bits directly at any time.
#include <cstdint>

namespace plat {

struct Surface;      // opaque
struct DrawContext;  // opaque

struct SurfaceFormat {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitsPerPixel = 32;  // 8, 16, 24 or 32
  uint32_t redMask = 0xFF0000;
  uint32_t greenMask = 0x00FF00;
  uint32_t blueMask = 0x0000FF;
};

// Bytes of one row of a surface of this format: the pixels' bytes rounded up
// to a multiple of 4; -1 for a depth the surfaces do not have or a negative
// width.
int64_t SurfaceRowBytes(int32_t width, int32_t bitsPerPixel);

// Null when the depth is not one of the four, a side is negative, or memory
// runs out. A surface of no pixels (a side of 0) is valid and has bits.
Surface* CreateSurface(const SurfaceFormat& format);
// Takes the surface out of the context it is selected into, then frees it;
// null does nothing.
void DestroySurface(Surface* surface);

void* SurfaceBits(const Surface* surface);
int32_t SurfaceRowBytes(const Surface* surface);
const SurfaceFormat& GetSurfaceFormat(const Surface* surface);

// A context compatible with the screen; null when it cannot be made.
DrawContext* CreateMemoryContext();
// Selects the surface (or none, with null) into the context and answers the
// surface that was selected before (null when none was). A surface is selected
// into one context at a time: selecting it elsewhere takes it out of the first.
Surface* SelectSurface(DrawContext* context, Surface* surface);
Surface* SelectedSurface(const DrawContext* context);
// The selected surface stays alive; null does nothing.
void DestroyContext(DrawContext* context);

}  // namespace plat
