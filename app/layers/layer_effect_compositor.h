#pragma once
// Lays one paint layer's cells, together with its layer effects, onto pixels
// below: a short-lived object for one layer and one run of cells along a row.
// It holds a walk into each active effect map, the effect colours and the
// blend operations, and stacks, bottom to top: drop shadow, outer glow, the
// layer's own colour, bevel, inner shadow, inner glow.
//
// Callers that find the any-effect flag 0 lay the cells down directly with
// the layer's blend function instead; a layer without effects never reaches
// CompositeCell.
#include <cstdint>

#include "app/layers/layer_blend_modes.h"
#include "app/layers/layer_effect_entries.h"
#include "framework/core/geometry.h"
#include "framework/imaging/pixel.h"

class LayerEffectCompositor {
 public:
  LayerEffectCompositor() = default;
  ~LayerEffectCompositor() { End(); }
  LayerEffectCompositor(const LayerEffectCompositor&) = delete;
  LayerEffectCompositor& operator=(const LayerEffectCompositor&) = delete;

  // Prepares the run that starts at map cell (rect.left + dx, rect.top + dy).
  // Null effects (a layer without effect entries) leave anyEffect 0.
  void Begin(const LayerEffectEntries* effects, const Rect& rect, int32_t dx, int32_t dy, LayerBlendModeId mode,
             BlendVariant variant);
  void Begin(const CLayerEffectManager* manager, const Rect& rect, int32_t dx, int32_t dy, LayerBlendModeId mode,
             BlendVariant variant) {
    Begin(GetEffectEntries(manager), rect, dx, dy, mode, variant);
  }
  // Composites one cell and steps every walk one cell to the right. opacity
  // is 0..256. toBuffer 0 lays the result onto *destination; 1 replaces it by
  // the plain composite, only when write is 1.
  void CompositeCell(CPixel* destination, CPixel cell, uint32_t opacity, uint32_t seed, int32_t toBuffer,
                     int32_t write);
  void End();

  int32_t anyEffect = 0;
  int32_t shadowOnly = 0;

 private:
  CLayerEffectNav* navigators_[kEffectKindCount] = {};
  CPixel colours_[kEffectKindCount] = {};
  LayerBlendOperation layerOperation_ = nullptr;
  LayerBlendOperation effectOperations_[kEffectKindCount] = {};
  LayerBlendFunction defaultFunction_ = nullptr;
  LayerBlendFunction layerFunction_ = nullptr;
  LayerBlendOperation highlightOperation_ = nullptr;
  CPixel highlightColour_ = 0;
  int32_t mode9_ = 0;
};
