#pragma once
// A placed sticker: one sticker of a sheet stamped onto a sticker layer and
// kept as a live object, so that it can be moved, turned, rescaled,
// recoloured and restacked long after it was placed. StickerPlacement holds
// its parameters (what undo, the spray and the edits copy as a unit);
// PlacedSticker adds the picture rendered from them, with the canvas pixels
// it covers.
//
// The painting file keeps a placed sticker as these records, in this order
// (each a tagged chunk: a 32-bit tag, a 64-bit size, the payload):
//   0xFF003C83  the sheet's GUID, 16 bytes
//   0xFF003C90  int32 sticker index
//   0xFF003C84  float x, float y: the centre in canvas pixels
//   0xFF003C87  float scale          0xFF003C88  float angle in turns
//   0xFF003C8D  float base size      0xFF003C91  float size factor
//   0xFF003C89  float hue shift      0xFF003C8A  float lightness shift
//   0xFF003C8B  float saturation shift          0xFF003C8C  float opacity
//   0xFF003C8E  int32 mirrored left to right    0xFF003C8F  int32 top to bottom
//   0xFF003CC1  uint32 shadow colour (ARGB; alpha 0: no shadow)
//   0xFF003CC2  float shadow radius  0xFF003CC3  int32 x, int32 y shadow offset
// and, read only, 0xFF003C85 and 0xFF003C86 (uint32 row and column of the
// sheet's grid) of stickers addressed by their cell. Every value read is
// brought into its range; a sticker whose sheet is not found keeps the GUID
// it was read with and is written with it again, so a save loses nothing.
//
// The render (placed_sticker_render.cpp) resamples the sticker's planes to
// the placement's size, turn and mirroring, recolours them, lights their
// relief with the renderer's lighting, adds the glow of its highlights and a
// soft drop shadow, in row bands on the job group, and keeps the picture run-
// length compressed. Renders run one at a time on the main thread, which
// starts every pass and waits for it; the work items write disjoint rows or
// images of their own.
#include <cstdint>

#include "app/layers/sticker_sheet.h"
#include "framework/core/array.h"
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"
#include "framework/imaging/pixel.h"

class CImage;
class CImage8;
class CImageBase;
class CImNav;
class CImNav8;
class vCStream;

namespace placed_sticker_tag {
enum : uint32_t {
  kSheetGuid = 0xFF003C83,
  kPosition = 0xFF003C84,
  kLegacyRow = 0xFF003C85,
  kLegacyColumn = 0xFF003C86,
  kScale = 0xFF003C87,
  kAngle = 0xFF003C88,
  kHueShift = 0xFF003C89,
  kLightnessShift = 0xFF003C8A,
  kSaturationShift = 0xFF003C8B,
  kOpacity = 0xFF003C8C,
  kBaseSize = 0xFF003C8D,
  kFlipHorizontal = 0xFF003C8E,
  kFlipVertical = 0xFF003C8F,
  kStickerIndex = 0xFF003C90,
  kSizeFactor = 0xFF003C91,
  kShadowColour = 0xFF003CC1,
  kShadowRadius = 0xFF003CC2,
  kShadowOffset = 0xFF003CC3,
};
}  // namespace placed_sticker_tag

// The parameters of one placed sticker; the defaults are Init's.
struct StickerPlacement {
  StickerSheetRef sheet;  // a use of the sheet; null when it was not found
  float positionX = 0.0f;
  float positionY = 0.0f;
  int32_t stickerIndex = 0;
  float scale = 1.0f;        // 0.001..1000
  float angle = 0.0f;        // turns, 0..1
  float sizeFactor = 1.0f;   // 0.001..1000, also of the shadow's radius and offset
  float hueShift = 0.0f;     // -1..1 turns of the hue circle
  float lightnessShift = 0.0f;
  float saturationShift = 0.0f;
  float opacity = 1.0f;      // 0..1
  float baseSize = 100.0f;   // canvas pixels of the sheet's largest sticker side; 0.1..2000
  int32_t flipVertical = 0;
  int32_t flipHorizontal = 0;
  uint32_t shadowColour = 0xA0000000u;
  float shadowRadius = 3.0f;  // sticker pixels before the size factor; 0.5..50
  int32_t shadowOffsetX = 2;  // -20..20 each
  int32_t shadowOffsetY = 2;

  void Init();
  // The factor kept to 0.001..1000 (not a number as 0.001). 0.
  ResultCode SetSizeFactor(float value);
};

// A placement as bytes, for what keeps it in memory files (the undo's
// sticker elements), little-endian, in this order: the sheet's GUID (16
// bytes; zero without a sheet), then positionX, positionY, stickerIndex,
// scale, angle, sizeFactor, hueShift, lightnessShift, saturationShift,
// opacity, baseSize, flipVertical, flipHorizontal, shadowColour,
// shadowRadius, shadowOffsetX, shadowOffsetY, 4 bytes each. A sheet is kept
// by its GUID, never by its address, so the bytes outlive a library rebuild.
inline constexpr int32_t kStickerPlacementBytes =
    kStickerGuidBytes +
    static_cast<int32_t>(sizeof(StickerPlacement::positionX) + sizeof(StickerPlacement::positionY) +
                         sizeof(StickerPlacement::stickerIndex) + sizeof(StickerPlacement::scale) +
                         sizeof(StickerPlacement::angle) + sizeof(StickerPlacement::sizeFactor) +
                         sizeof(StickerPlacement::hueShift) + sizeof(StickerPlacement::lightnessShift) +
                         sizeof(StickerPlacement::saturationShift) + sizeof(StickerPlacement::opacity) +
                         sizeof(StickerPlacement::baseSize) + sizeof(StickerPlacement::flipVertical) +
                         sizeof(StickerPlacement::flipHorizontal) + sizeof(StickerPlacement::shadowColour) +
                         sizeof(StickerPlacement::shadowRadius) + sizeof(StickerPlacement::shadowOffsetX) +
                         sizeof(StickerPlacement::shadowOffsetY));
static_assert(kStickerPlacementBytes == 84);
// The GUID given is written when the placement has no sheet (null: zero).
void EncodeStickerPlacement(const StickerPlacement& placement, const uint8_t* guid, uint8_t* out);
// Every field but the sheet, whose GUID goes to *guid for the caller to
// resolve; the placement's sheet is left as it was.
void DecodeStickerPlacement(const uint8_t* bytes, StickerPlacement* placement, uint8_t* guid);

// One work item of a render: the planes' resampling (one image each) or a
// band of rows of one pass. Their contents mean nothing between renders.
struct StickerPlaneItem {
  const void* pass = nullptr;
  CImageBase* target = nullptr;
  int32_t plane = 0;
  ResultCode result = kResultSuccess;
};
struct StickerBandItem {
  const void* pass = nullptr;
  int32_t firstRow = 0;
  int32_t lastRow = 0;
  ResultCode (*run)(const void* pass, int32_t firstRow, int32_t lastRow) = nullptr;
};

class PlacedSticker {
 public:
  PlacedSticker() { Init(); }
  ~PlacedSticker() { Release(); }
  // Elements are copied into a layer's list by CopyFrom only.
  PlacedSticker(const PlacedSticker&) = delete;
  PlacedSticker& operator=(const PlacedSticker&) = delete;

  // No picture, empty bounds, the default placement, empty work arrays.
  void Init();
  // The picture and the work arrays go.
  void Release();
  // Takes the other's picture reference, bounds, placement, grid address and
  // work records; only ever into a freshly initialised element, so no picture
  // is shared. 5 when a work array cannot grow.
  ResultCode CopyFrom(const PlacedSticker& other);

  // The records of the sticker (see above); the first stream error.
  ResultCode Write(vCStream* stream) const;
  // The records of one placed sticker, size bytes from the stream's position,
  // into a freshly initialised element; the sheet found by its GUID joins the
  // reading painting's list. 16 for a size or record running past the
  // stream (what was read stays); the stream is left past the records.
  ResultCode Read(vCStream* stream, int64_t size, DocumentSheetList* document);
  // One record; a bad one leaves its field as it was.
  ResultCode ReadField(vCStream* stream, uint32_t tag, int64_t size, DocumentSheetList* document);

  // Renders the sticker into a new picture and sets the bounds (see
  // placed_sticker_render.cpp); a size that would outgrow the painting is
  // brought down to it. compress keeps the picture run-length compressed.
  // 0 (also with nothing to draw: picture and bounds then stay), 5 when an
  // image or a work array cannot be made, 25 for a missing pyramid level,
  // or the sticker's preparation's error. A failure after the old picture
  // went leaves none.
  ResultCode Render(int32_t compress, Point paintingSize);
  // One plane of the sticker resampled into the target (the output's size):
  // the centre at the offset, turned by the angle (radians), drawn at the
  // size; a plane drawn at half its size or less is read from its pyramid
  // (25 without the level). Nothing for a missing plane.
  ResultCode TransformPlane(CImageBase* target, const CSticker* sticker, int32_t plane, Vec2 centre, float angle,
                            Vec2 size);
  // One resampled set (colour, height, gloss, second gloss; any may be null)
  // over the output: lit when it has a map, else laid over as it is; the
  // highlights go into the half-size map when one is given.
  ResultCode ComposePlanes(const CSticker* sticker, CImNav* output, CImageBase* const* planes,
                           const StickerPlacement& parameters, double reliefScale, CImNav* highlight);
  // Blooms the highlight map and adds it to the picture.
  ResultCode AddGlow(CImage* highlight);
  // 1 when the picture's pixel at the canvas point has an alpha of 0x11 or more.
  int32_t HitTest(Point point) const;

  CImage* image = nullptr;  // owned; the sticker with its shadow
  Rect bounds;              // the canvas pixels the picture covers
  StickerPlacement placement;
  int32_t legacyRow = -1;
  int32_t legacyColumn = -1;
  // The GUID the sticker was read with, kept while its sheet is missing.
  uint8_t sheetGuid[kStickerGuidBytes] = {};
  vCArray<StickerPlaneItem> planeItems;
  vCArray<StickerBandItem> colourItems;
  vCArray<StickerBandItem> litItems;
  vCArray<StickerBandItem> glowItems;
  vCArray<StickerBandItem> shadowItems;
};

// The GUID of the placement's sheet, else the one the sticker was read with.
const uint8_t* PlacedStickerGuid(const PlacedSticker& sticker);
