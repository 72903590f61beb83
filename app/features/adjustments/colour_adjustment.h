#pragma once
// The colour adjustment's arithmetic: brightness, contrast, hue shift and
// saturation of one 0xAARRGGBB colour, with grey paint optionally coloured
// by a hue of its own, and its loops over a rectangle of a layer's cells
// (or over a rendered picture of the layer, for "Flatten").
//
// AdjustColour is the definition, one colour at a time. The prepared form
// (ColourAdjuster) gives the same colours bit for bit: the brightness and
// contrast steps touch each channel alone, so it looks them up in two
// tables of 256 bytes built once per parameter set, and only the hue and
// saturation step is worked out per colour, remembered for the colours met
// last. The loops use the prepared form.
//
// Every parameter runs from -1 to 1; 0 leaves the colour as it is.
#include <cstdint>

#include "app/cells/paint_cell.h"
#include "app/cells/paint_cell_map.h"
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"

class CImage;

struct ColourAdjustment {
  float contrast = 0.0f;
  float brightness = 0.0f;
  float saturation = 0.0f;
  float hueShift = 0.0f;
  // Grey paint takes `hue` when the saturation is raised.
  int32_t colourize = 0;
  float hue = 0.0f;  // 0 to 1
};

// One colour through the adjustment, as defined; alpha 0 gives 0.
uint32_t AdjustColour(uint32_t argb, const ColourAdjustment& adjustment);

class ColourAdjuster {
 public:
  // The last colours the hue and saturation step turned, by a hash of their
  // red, green and blue: paint repeats its colours, and the step is the
  // dear part. One walker (a thread) keeps one while it goes over its rows.
  struct Memo {
    static constexpr int32_t kSize = 4096;
    uint32_t keys[kSize];
    uint32_t values[kSize];
    Memo();
  };

  explicit ColourAdjuster(const ColourAdjustment& adjustment);
  uint32_t Adjust(uint32_t argb) const;
  // The same through the memo.
  uint32_t Adjust(uint32_t argb, Memo& memo) const;
  // count colours from source into target (which may be the source).
  void AdjustRow(uint32_t* target, const uint32_t* source, int32_t count) const;
  // The cells of a row: an empty source cell leaves the target cell as it
  // is, any other gives {its colour adjusted, its second word}.
  void AdjustCells(CPaintCell* target, const CPaintCell* source, int32_t count, Memo& memo) const;

 private:
  ColourAdjustment adjustment_;
  int32_t hlsStep_ = 0;    // brightness, saturation or hue shift set
  int32_t hlsChange_ = 0;  // saturation or hue shift set
  uint8_t brightness_[256];
  uint8_t contrast_[256];
};

// The adjustment of the source map's cells inside the rectangle written into
// the target map (the same map for an adjustment in place). A target tile is
// made only where a new cell holds something. 5 when a map cannot be made
// resident, or a tile made.
ResultCode AdjustCellRect(CPaintCellMap* target, CPaintCellMap* source, Rect rect,
                          const ColourAdjustment& adjustment);
// The same from a rendered picture of the layer (its size the map's): a
// pixel with alpha 0 leaves the cell as it is, any other gives {the pixel
// adjusted, 0}, so the lit colour stays and the relief goes. 6 when the
// picture's size differs from the map's, 5 when it cannot be addressed.
ResultCode AdjustCellRectFromImage(CPaintCellMap* target, CImage* rendered, Rect rect,
                                   const ColourAdjustment& adjustment);
