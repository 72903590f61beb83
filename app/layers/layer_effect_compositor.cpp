/*
 * Lays one layer cell and the layer's effects onto a pixel by blending them in a fixed stack.
 * Begin resolves the blend modes to operations and opens a walk into the map of each active
 * effect; CompositeCell takes one value from each open walk and combines it with the cell's
 * colour; End releases the walks. The walks carry the position, so after Begin the cells must be
 * handed over one by one from left to right, without skipping.
 */
#include "app/layers/layer_effect_compositor.h"

#include "app/cells/over_pixels.h"
#include "app/layers/layer_effect_manager.h"
#include "framework/imaging/gamma_tables.h"

void LayerEffectCompositor::Begin(const LayerEffectEntries* effects, const Rect& rect, int32_t dx, int32_t dy,
                                  LayerBlendModeId mode, BlendVariant variant) {
  // Walks left from an earlier Begin are released before their pointers are overwritten, so one
  // object can serve several runs.
  End();
  layerOperation_ = GetBlendOperation(mode);
  layerFunction_ = GetBlendFunction(mode, variant);
  defaultFunction_ = GetDefaultBlendFunction(variant);
  mode9_ = mode == kLayerBlendDissolve ? 1 : 0;
  anyEffect = 0;
  shadowOnly = 0;
  if (effects == nullptr) return;
  int32_t active = 0;
  for (int32_t i = 0; i < kEffectKindCount; ++i) {
    const LayerEffectEntry& entry = effects->entries[i];
    colours_[i] = entry.colour;
    effectOperations_[i] = GetBlendOperation(entry.blendMode);
    if (!IsEntryActive(entry)) continue;
    navigators_[i] = new CLayerEffectNav(entry.map);
    if (navigators_[i] == nullptr) continue;
    navigators_[i]->Place(rect.left + dx, rect.top + dy);
    ++active;
  }
  highlightColour_ = effects->highlightColour;
  highlightOperation_ = GetBlendOperation(effects->highlightMode);
  anyEffect = active > 0 ? 1 : 0;
  shadowOnly = active == 1 && navigators_[kEffectDropShadow] != nullptr ? 1 : 0;
}

void LayerEffectCompositor::End() {
  for (CLayerEffectNav*& nav : navigators_) {
    if (nav != nullptr) nav->destroy(1);
    nav = nullptr;
  }
}

void LayerEffectCompositor::CompositeCell(CPixel* destination, CPixel cell, uint32_t opacity, uint32_t seed,
                                          int32_t toBuffer, int32_t write) {
  uint32_t v[kEffectKindCount] = {};
  bool anyValue = false;
  for (int32_t i = 0; i < kEffectKindCount; ++i) {
    if (navigators_[i] == nullptr) continue;
    // Open walks step before the early return below, so a cell without effect values still keeps
    // them aligned with the run.
    v[i] = navigators_[i]->NextValue();
    anyValue = anyValue || v[i] != 0;
  }
  if (mode9_ != 0) MixSeed = seed;

  if (!anyValue) {
    const CPixel scaled = ScaleAlphaByLevel(cell, opacity);
    if (toBuffer == 0) {
      *destination = layerFunction_(*destination, scaled, &ProgramGammaTable);
    } else if (write == 1) {
      *destination = scaled;
    }
    return;
  }

  CPixel r;
  if (toBuffer == 0) {
    const CPixel d = *destination;
    const CPixel lc = layerOperation_(d, cell);
    // Adding 1 turns the top map value 255 into level 256, which keeps the colour's alpha whole;
    // 100 becomes 101.
    const CPixel s = v[0] > 0 ? effectOperations_[0](d, ScaleAlphaByLevel(colours_[0], v[0] + 1)) : 0;
    const CPixel g = v[2] > 0 ? effectOperations_[2](d, ScaleAlphaByLevel(colours_[2], v[2] + 1)) : 0;
    r = v[0] > 0 || v[2] > 0 ? OverLinear(lc, OverPlain(g, s)) : lc;
  } else {
    // Without a destination the outer effects stand on their own.
    const CPixel s = v[0] > 0 ? ScaleAlphaByLevel(colours_[0], v[0] + 1) : 0;
    const CPixel g = v[2] > 0 ? effectOperations_[2](s, ScaleAlphaByLevel(colours_[2], v[2] + 1)) : 0;
    r = v[0] > 0 || v[2] > 0 ? OverPlain(cell, OverPlain(g, s)) : cell;
  }
  if (v[4] > 0) {
    CPixel b;
    // The side flag shares the value with the strength, so it is masked off here; on the highlight
    // side the flag is clear and the value serves as it is.
    if ((v[4] & kBevelShadowSide) != 0) {
      b = effectOperations_[4](r, ScaleAlphaByLevel(colours_[4], (v[4] & 0xFFu) + 1));
    } else {
      b = highlightOperation_(r, ScaleAlphaByLevel(highlightColour_, v[4] + 1));
    }
    r = OverLinear(b, r);
  }
  if (v[1] > 0 || v[3] > 0) {
    // Both inner effects blend against the same r, before either is laid over it.
    const CPixel i1 = v[1] > 0 ? effectOperations_[1](r, ScaleAlphaByLevel(colours_[1], v[1] + 1)) : 0;
    const CPixel i3 = v[3] > 0 ? effectOperations_[3](r, ScaleAlphaByLevel(colours_[3], v[3] + 1)) : 0;
    r = OverLinear(i1, r);
    r = OverLinear(i3, r);
  }
  // The layer's own mode already went into lc, so the final laying uses the default function; the
  // layer function would apply that mode twice.
  const CPixel scaled = ScaleAlphaByLevel(r, opacity);
  if (toBuffer == 0) {
    *destination = defaultFunction_(*destination, scaled, &ProgramGammaTable);
  } else if (write == 1) {
    *destination = scaled;
  }
}
