#pragma once
// The five layer effects of a paint layer as compositing reads them: each
// entry's computed map of 16-bit levels, its switches, colour and blend mode,
// and the bevel's highlight colour and mode. Entry order: drop shadow, inner
// shadow, outer glow, inner glow, bevel.
//
// Levels are 0..255 for the shadows and glows; a bevel value holds its level
// in bits 0-7 and, in bit 12, the side (set: shadow side, clear: highlight).
#include <cstdint>

#include "app/cells/tile_map.h"
#include "app/layers/layer_blend_modes.h"
#include "framework/imaging/pixel.h"

class CLayerEffectManager;

using LayerEffectKind = int32_t;
enum : LayerEffectKind {
  kEffectDropShadow = 0,
  kEffectInnerShadow = 1,
  kEffectOuterGlow = 2,
  kEffectInnerGlow = 3,
  kEffectBevel = 4,
  kEffectKindCount = 5,
};

// The bevel side bit of a bevel value.
inline constexpr uint16_t kBevelShadowSide = 0x1000;

// One effect's computed values over the layer: tiles of 128 x 128 levels made
// on first write.
using CLayerEffectMap = CTileMapBase<uint16_t>;

struct LayerEffectEntry {
  CLayerEffectMap* map = nullptr;  // owned by the effect manager
  int32_t enabled = 0;
  float opacity = 0.75f;
  int32_t size = 5;
  int32_t distance = 5;
  float angle = 0.375f;
  CPixel colour = 0xFF000000u;
  LayerBlendModeId blendMode = 7;
  int32_t useGlobalAngle = 1;
};

// An entry takes part when it has a map, is enabled and has some opacity.
inline bool IsEntryActive(const LayerEffectEntry& entry) {
  return entry.map != nullptr && entry.enabled != 0 && entry.opacity > 0.0f;
}

struct LayerEffectEntries {
  LayerEffectEntry entries[kEffectKindCount];
  CPixel highlightColour = 0xFFFFFFFFu;
  LayerBlendModeId highlightMode = 8;
};

// The entries of a layer's effect manager, or null while it keeps none.
const LayerEffectEntries* GetEffectEntries(const CLayerEffectManager* manager);

// A walk along a row of an effect map; values outside the map read as 0.
class CLayerEffectNav : public CTileMapNavBase<uint16_t> {
 public:
  explicit CLayerEffectNav(CLayerEffectMap* map) : CTileMapNavBase<uint16_t>(map, nullptr) {}

  // Puts the walk at map cell (x, y).
  void Place(int32_t x, int32_t y) {
    x_ = x;
    y_ = y;
    inside_ = y >= 0 && y < height_;
    if (inside_ && x >= 0 && x < width_) {
      StartRow(y, x);
      started_ = true;
    } else {
      started_ = false;
    }
  }
  // The value under the walk, then one cell to the right.
  uint16_t NextValue() {
    uint16_t value = 0;
    if (inside_ && x_ >= 0 && x_ < width_) {
      if (!started_) {
        StartRow(y_, x_);
        started_ = true;
      }
      const uint16_t* cell = Next();
      value = cell != nullptr ? *cell : 0;
    }
    ++x_;
    return value;
  }

 private:
  int32_t x_ = 0;
  int32_t y_ = 0;
  bool inside_ = false;
  bool started_ = false;
};
