/*
 * Checks the compositor by setting single values in small effect maps and comparing the pixel it
 * returns with the same blend worked out by hand from the library operations. Effects owns the
 * maps and the entries, and Composite runs a whole Begin, CompositeCell, End cycle for one cell.
 * Expected values repeat the compositor's step from map value to level, so a value of 100 appears
 * as level 101.
 */
#include "app/layers/layer_effect_compositor.h"

#include <gtest/gtest.h>

#include "app/cells/over_pixels.h"
#include "framework/imaging/gamma_tables.h"

namespace {

// Effect entries over a small map whose values the test sets.
struct Effects {
  Effects() {
    for (int32_t i = 0; i < kEffectKindCount; ++i) {
      maps[i] = new CLayerEffectMap(16, 4);
      set.entries[i].map = maps[i];
      set.entries[i].blendMode = kLayerBlendNormal;
    }
    set.entries[kEffectDropShadow].colour = 0xFF000000u;
    set.entries[kEffectInnerShadow].colour = 0xFF0000FFu;
    set.entries[kEffectOuterGlow].colour = 0xFFFFFF00u;
    set.entries[kEffectInnerGlow].colour = 0xFF00FF00u;
    set.entries[kEffectBevel].colour = 0xFF101010u;
    set.highlightColour = 0xFFF0F0F0u;
  }
  // The entries merely borrow these maps; this destructor releases them, so a compositor must be
  // done with them before the Effects object goes.
  ~Effects() {
    for (CLayerEffectMap* map : maps) map->destroy(1);
  }
  void Enable(LayerEffectKind kind) { set.entries[kind].enabled = 1; }
  void SetValue(LayerEffectKind kind, int32_t x, int32_t y, uint16_t value) {
    // The 0 asks for a tile to be made where there is none. A failed assertion leaves this helper
    // alone, and the test that called it runs on.
    auto* tile = maps[kind]->GetTileLocked(TileIndexOf(x, y, maps[kind]->GetTileColumns()), 0);
    ASSERT_NE(nullptr, tile);
    tile->GetValues()[(y & kTileMask) * kTileSize + (x & kTileMask)] = value;
  }
  CLayerEffectMap* maps[kEffectKindCount];
  LayerEffectEntries set;
};

CPixel Composite(const LayerEffectEntries* effects, int32_t x, CPixel destination, CPixel cell, uint32_t opacity,
                 int32_t toBuffer = 0, int32_t write = 1, LayerBlendModeId mode = kLayerBlendNormal) {
  LayerEffectCompositor compositor;
  // The rectangle is one cell wide on row 1, so x picks the map cell that is read, and values have
  // to be set at y 1 to be seen.
  compositor.Begin(effects, Rect{x, 1, x + 1, 2}, 0, 0, mode, 2);
  compositor.CompositeCell(&destination, cell, opacity, 0, toBuffer, write);
  compositor.End();
  return destination;
}

TEST(LayerEffectCompositor, ActiveEntriesNeedAMapTheSwitchAndOpacity) {
  Effects effects;
  LayerEffectCompositor compositor;
  compositor.Begin(&effects.set, Rect{0, 0, 4, 1}, 0, 0, kLayerBlendNormal, 2);
  EXPECT_EQ(0, compositor.anyEffect);
  effects.Enable(kEffectDropShadow);
  compositor.Begin(&effects.set, Rect{0, 0, 4, 1}, 0, 0, kLayerBlendNormal, 2);
  EXPECT_EQ(1, compositor.anyEffect);
  EXPECT_EQ(1, compositor.shadowOnly);
  effects.Enable(kEffectBevel);
  effects.set.entries[kEffectBevel].opacity = 0.0f;
  // The bevel is switched on but has opacity 0, so it opens no walk and the shadow still counts as
  // the single active effect.
  compositor.Begin(&effects.set, Rect{0, 0, 4, 1}, 0, 0, kLayerBlendNormal, 2);
  EXPECT_EQ(1, compositor.shadowOnly);
  compositor.Begin(static_cast<const LayerEffectEntries*>(nullptr), Rect{0, 0, 4, 1}, 0, 0, kLayerBlendNormal, 2);
  EXPECT_EQ(0, compositor.anyEffect);
}

TEST(LayerEffectCompositor, ZeroValuesCompositeLikeALayerWithoutEffects) {
  Effects effects;
  // All effects are on but no value is set, so the walks are open and CompositeCell takes its
  // early path, where the layer's own blend function must be used.
  for (LayerEffectKind k = 0; k < kEffectKindCount; ++k) effects.Enable(k);
  for (const LayerBlendModeId mode : {0, 7, 13}) {
    const CPixel d = 0xFF336699u;
    const CPixel c = 0xA0C08040u;
    const CPixel plain = GetBlendFunction(mode, 2)(d, ScaleAlphaByLevel(c, 200), &ProgramGammaTable);
    EXPECT_EQ(plain, Composite(&effects.set, 3, d, c, 200, 0, 1, mode)) << mode;
  }
}

TEST(LayerEffectCompositor, ATransparentCellShowsOnlyItsShadow) {
  Effects effects;
  effects.Enable(kEffectDropShadow);
  effects.SetValue(kEffectDropShadow, 5, 1, 100);
  const CPixel d = 0xFFFFFFFFu;
  const CPixel shadow = ScaleAlphaByLevel(0xFF000000u, 101);
  EXPECT_EQ(GetDefaultBlendFunction(2)(d, shadow, &ProgramGammaTable), Composite(&effects.set, 5, d, 0u, 256));
  // The walk starts at the rectangle's left: the cell beside it has no shadow.
  EXPECT_EQ(d, Composite(&effects.set, 4, d, 0u, 256));
}

TEST(LayerEffectCompositor, BevelSideBitChoosesColourAndMode) {
  Effects effects;
  effects.Enable(kEffectBevel);
  effects.set.entries[kEffectBevel].blendMode = 7;
  effects.set.highlightMode = 8;
  effects.SetValue(kEffectBevel, 2, 1, kBevelShadowSide | 200);
  effects.SetValue(kEffectBevel, 3, 1, 200);
  const CPixel d = 0xFF000000u;
  const CPixel cell = 0xFF808080u;
  // The side flag is masked off before the level is formed, so both cells use 200 + 1 = 201 and
  // differ in colour and mode alone.
  const CPixel shadowSide = OverLinear(GetBlendOperation(7)(cell, ScaleAlphaByLevel(0xFF101010u, 201)), cell);
  const CPixel lightSide = OverLinear(GetBlendOperation(8)(cell, ScaleAlphaByLevel(0xFFF0F0F0u, 201)), cell);
  EXPECT_EQ(GetDefaultBlendFunction(2)(d, shadowSide, &ProgramGammaTable), Composite(&effects.set, 2, d, cell, 256));
  EXPECT_EQ(GetDefaultBlendFunction(2)(d, lightSide, &ProgramGammaTable), Composite(&effects.set, 3, d, cell, 256));
  EXPECT_NE(Composite(&effects.set, 2, d, cell, 256), Composite(&effects.set, 3, d, cell, 256));
}

TEST(LayerEffectCompositor, BufferOutputAndOpacity) {
  Effects effects;
  effects.Enable(kEffectInnerGlow);
  effects.SetValue(kEffectInnerGlow, 6, 1, 255);
  const CPixel d = 0x12345678u;
  EXPECT_EQ(d, Composite(&effects.set, 6, d, 0xFF808080u, 256, 1, 0));
  // Opacity 0 leaves nothing; 256 keeps the stacked alpha.
  EXPECT_EQ(0u, Composite(&effects.set, 6, d, 0xFF808080u, 0, 1, 1) >> 24);
  // The glow value 255 becomes level 256, so opaque green covers the grey cell completely.
  const CPixel full = Composite(&effects.set, 6, d, 0xFF808080u, 256, 1, 1);
  EXPECT_EQ(0xFFu, full >> 24);
  EXPECT_EQ(0xFF00FF00u, full);
}

}  // namespace
