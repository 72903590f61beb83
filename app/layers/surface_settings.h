#pragma once
// The surface (paper texture) settings of a canvas and their record in the
// painting file and the undo records (surface_settings_record.cpp). The stored
// scale setting becomes a factor through QuadraticScaleCurve.
#include <cstdint>

#include "app/cells/transform_records.h"
#include "framework/core/result_codes.h"

class CImage;
class vCStream;

// The surface settings that the layer manager keeps for the canvas.
struct SurfaceSettings {
  CImage* image = nullptr;  // owned; none at first
  float scale = 0.5f;       // the stored 0..1 setting; see SurfaceScaleFactor
  float offsetX = 0.0f;
  float offsetY = 0.0f;
  float opacity = 1.0f;  // 0..1

  // The record as one chunk 0xFF004400 of the painting file and the undo
  // records, with the image as PNG when there is one and withImage is set.
  ResultCode Write(vCStream* stream, int32_t withImage) const;
  // Reads the container's children; the stream stands at its payload. The
  // image held before is dropped first (unless a resource pool owns it). 16
  // for a container below 20 bytes or past the stream's end, and for a child
  // that overruns it (the stream then stands at the container's end). Scale
  // and offsets are scaled by the painting load scale; out-of-range values
  // are clamped.
  ResultCode Read(vCStream* stream, int64_t size);
  // One child; an undecodable image leaves none and is no error.
  ResultCode ReadChunk(vCStream* stream, uint32_t tag, int64_t size);
};

// Tags of the surface settings record.
enum : uint32_t {
  kTagSurfaceSettings = 0xFF004400,
  kTagSurfaceImage = 0xFF004401,
  kTagSurfaceScale = 0xFF004402,
  kTagSurfaceOffset = 0xFF004403,
  kTagSurfaceOpacity = 0xFF004404,
};

// The initial values above. The image pointer is only cleared: whatever image
// the record held is its owner's to release first.
void InitSurfaceSettings(SurfaceSettings* record);

// QuadraticScaleCurve of the record's scale setting.
float SurfaceScaleFactor(const SurfaceSettings& record);
