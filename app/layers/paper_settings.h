#pragma once
// The record by which a painting's paper travels between the layer manager,
// the layers, the user interface, the canvas presets and the painting reader.
#include <cstdint>

#include "framework/core/geometry.h"
#include "framework/core/wide_string.h"
#include "framework/imaging/pixel.h"

class CImage8;
struct SurfaceSettings;

struct PaperSettings {
  CPixel colour = 0xFFFFFFFA;
  int32_t opacity = 255;  // 0..255
  float scale = 0.5f;
  float depth = 0.5f;
  float shine = 0.3f;
  float reflect = 0.0f;
  int32_t canvasFlag = 1;
  vCString name;                          // the grain's file path
  CImage8* grainImage = nullptr;          // borrowed; receivers copy it
  SurfaceSettings* surface = nullptr;     // borrowed, or null

  // The file name of the name taken as a path; empty for an empty name.
  vCString GetPaperName() const;
};

// The program-wide default paper: colour 0xFFFFFFFA, opacity 255, scale 0.5,
// depth 0.5, shine 0.3, reflect 0, canvas flag 1, no name, no grain, and the
// program-wide default surface settings.
PaperSettings& DefaultPaperSettings();
// Those default surface settings: no image, scale 0.5, offset 0, 0, opacity 1.
SurfaceSettings& DefaultSurfaceSettings();

// The size of the thumbnail every paint-bearing layer keeps; 0 x 0 (none)
// until the layer pane sets it.
Point GetLayerThumbnailSize();
void SetLayerThumbnailSize(Point size);
