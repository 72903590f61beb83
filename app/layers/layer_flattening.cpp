// Turning a range of layers into the plain paint of one layer: row by row,
// every layer of the range is composited with its blend mode, opacity,
// groups and effects into reused row buffers, and the result written into
// the destination's cells.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/cells/over_pixels.h"
#include "app/cells/paint_cell_nav.h"
#include "app/layers/layer_effect_compositor.h"
#include "app/layers/layer_manager.h"
#include "framework/core/mem_block.h"
#include "framework/core/progress.h"
#include "framework/imaging/gamma_tables.h"
#include "framework/imaging/image_depths.h"

namespace {

constexpr uint32_t kMessageBeforeListChange = 0xFF0010B3;
// Multiplied by a layer's list index and subtracted from the pixel number, so layers get different
// dissolve seeds at the same pixel. The unsigned arithmetic is meant to wrap.
constexpr uint32_t kLayerSeedStep = 1640531527u;

uint32_t OpacityWeight(float opacity, float factor) {
  const long o = std::lround(static_cast<double>(opacity) * 256.0 * static_cast<double>(factor));
  if (o <= 0) return 0;
  return o > 256 ? 256u : static_cast<uint32_t>(o);
}

// The cell colour with its alpha scaled by the weight w = o x (colour >> 8).
CPixel WithScaledAlpha(CPixel colour, uint32_t w) { return (colour & 0x00FFFFFFu) | (w & 0xFF000000u); }

// Moves d toward s by t/256, rounded. A t of 0 returns d and 256 returns s; from 100 to 200 with t
// 128 the result is 150. There are two branches because the unsigned difference must not go below
// zero.
uint8_t MoveByteToward(uint32_t d, uint32_t s, uint32_t t) {
  if (s < d) return static_cast<uint8_t>(d - (((d - s) * t + 127) >> 8));
  return static_cast<uint8_t>(d + (((s - d) * t + 127) >> 8));
}

// The cell data (height, gloss, flag, metal) of a source cell laid onto d.
void MergeCellData(CPaintCell* d, const CPaintCell& s, uint32_t o, BumpBlendFunction bump) {
  // The source's alpha after layer opacity, 0..255.
  const uint32_t k = ((s.colour >> 24) * o) >> 8;
  // Widens k to 0..256, so that an opaque cell at full opacity (k 255, t 256) replaces the
  // target's gloss and metal completely.
  const uint32_t t = (k * 257 + (k >> 1)) >> 8;
  // The flag cannot be mixed, so one side wins. Opacity counts twice here: at o 256 the source
  // wins from t 128 on, while at o 128 an opaque cell reaches only t 127 and the target keeps its
  // flag.
  const uint32_t flag = ((o * t) & ~0xFFu) >= 0x8000 ? s.GetFlag() : d->GetFlag();
  // The bump function may leave the 16-bit range, so its result is clamped before it is stored.
  const int32_t height = bump(d->height, static_cast<int32_t>((t * s.height) >> 8), k);
  d->height = static_cast<uint16_t>(std::clamp(height, 0, 65535));
  // The lowest bit of gloss holds the flag. It is masked off before mixing and put back
  // afterwards, as a carry from the mixing would otherwise change it.
  const uint8_t gloss = MoveByteToward(d->gloss & 0xFEu, s.gloss & 0xFEu, t);
  d->gloss = static_cast<uint8_t>((gloss & 0xFE) | flag);
  d->metal = MoveByteToward(d->metal, s.metal, t);
}

// Stores a row of cells into the map: into present tiles as it is, into a
// missing tile only a cell that is not empty.
void WriteCellRow(CPaintCellNav& nav, int32_t y, const CPaintCell* row, int32_t width) {
  CPaintCellMap* map = nav.GetMap();
  nav.BeginRow(y);
  for (int32_t x = 0; x < width; ++x) {
    CPaintCell* cell = nav.Next();
    if (cell == nullptr) {
      if (row[x].IsEmpty() != 0) continue;
      // If the tile cannot be obtained, this cell is dropped and the row goes on.
      CPaintCellMap::CPaintCellTile* tile = map->GetTileLocked(TileIndexOf(x, y, map->GetTileColumns()), 0);
      if (tile == nullptr) continue;
      // The walk picks up the new tile from this cell on.
      nav.BeginRow(y, x);
      cell = nav.Next();
      if (cell == nullptr) continue;
    }
    *cell = row[x];
  }
}

}  // namespace

// Blends one row of this layer into pixels in place, colour only, without height, gloss or metal.
// FlattenRange uses it for layers below its range. The buffer must hold at least the smaller of
// rowWidth and the layer's width. The factor carries the opacity of enclosing pass-through groups;
// effectiveOpacity is merely tested, not multiplied in.
void CLayer::CompositeRowInto(int32_t layerIndex, int32_t rowWidth, int32_t row, CPixel* pixels, float factor) {
  if (!IsPaintBearing(layerType)) return;
  const uint32_t o = OpacityWeight(opacity, factor);
  if (o == 0 || visible == 0 || effectiveVisible == 0 || effectiveOpacity <= 0.0f) return;
  if (row < 0 || row >= GetHeight()) return;
  BaseCompositeFunction = GetDefaultBlendFunction(2);
  const LayerBlendFunction function = GetBlendFunction(blendMode, 2);
  const int32_t w = std::min(rowWidth, GetWidth());
  const Rect line{0, row, w, row + 1};
  CPaintCellNav nav(&cells, &line);
  if (nav.IsValid() == 0 || nav.GetWidth() <= 0) return;
  nav.BeginRow(0);
  // Numbers the pixels through the whole layer: in a layer 100 wide, row 2 starts at 200 before
  // the layer's share is taken off.
  const uint32_t base = static_cast<uint32_t>(row) * static_cast<uint32_t>(GetWidth()) -
                        static_cast<uint32_t>(layerIndex) * kLayerSeedStep;
  LayerEffectCompositor compositor;
  if (effects.HasActiveEffects() != 0) compositor.Begin(&effects, cells.GetBounds(), 0, row, blendMode, 2);
  for (int32_t x = 0; x < w; ++x) {
    const CPaintCell* cell = nav.Next();
    // With effects, missing cells are composited as colour 0 instead of being skipped, because an
    // effect can show where there is no paint.
    if (compositor.anyEffect != 0) {
      compositor.CompositeCell(&pixels[x], cell != nullptr ? cell->colour : 0, o, base + static_cast<uint32_t>(x), 0,
                               1);
      continue;
    }
    if (cell == nullptr) continue;
    // The top byte of the product is the scaled alpha: alpha 0x80 with o 128 gives 0x40. Below
    // 0x1000000 that byte is 0 and the pixel would add nothing.
    const uint32_t weight = o * (cell->colour >> 8);
    if (weight < 0x1000000u) continue;
    // The seed is set anew at each dissolved pixel, so the pattern depends on position and not on
    // how many pixels were skipped before.
    if (blendMode == kLayerBlendDissolve) MixSeed = base + static_cast<uint32_t>(x);
    pixels[x] = function(pixels[x], WithScaledAlpha(cell->colour, weight), &ProgramGammaTable);
  }
}

// Composites entries a to b, both included and given in either order, into this layer's cells;
// this layer may itself be in the range. The list is left unchanged. Fewer than two entries, or a
// range that clamps to one, returns success without doing anything. Failures are returned before
// the first row is written.
ResultCode CLayer::FlattenRange(const vCArray<CLayerBase*>& layers, int32_t a, int32_t b, vCProgress* progress) {
  const int32_t count = layers.count;
  if (count < 2) return kResultSuccess;
  if (a > b) std::swap(a, b);
  // With 5 entries, a range given as 7 and 1 becomes 1 to 4.
  a = a < 0 ? 0 : (a >= count ? count - 1 : a);
  b = b < 0 ? 0 : (b >= count ? count - 1 : b);
  if (a == b) return kResultSuccess;
  if (IsPaintLocked()) return SendLockedNotice();
  SendToUIManagerFlagged(kMessageBeforeListChange, this, 0, 0);

  // The groups around the top of the range must lead upwards to opening
  // markers; the first pass-through group on the way takes its backdrop.
  int32_t passThrough = -1;
  for (int32_t g = layers.data[b] != nullptr ? layers.data[b]->groupIndex : -1, steps = 0; g != -1; ++steps) {
    // Enclosing groups must lie above the range. That alone does not rule out a loop among them,
    // so the step count ends a walk longer than the list.
    if (g < 0 || g >= count || g <= b || steps > count) return kResultGenericFailure;
    const CLayerBase* group = layers.data[g];
    if (group == nullptr || !IsGroupOpening(group->layerType)) return kResultGenericFailure;
    if (group->blendMode == kLayerBlendPassThrough) {
      passThrough = g;
      break;
    }
    g = group->groupIndex;
  }
  // Entries from start up to a only supply the backdrop that blend modes see. By default that is
  // everything below; inside a pass-through group it begins at the group's closing marker.
  int32_t start = 0;
  if (passThrough != -1) {
    for (int32_t i = 0; i <= a; ++i) {
      const CLayerBase* entry = layers.data[i];
      if (entry != nullptr && entry->layerType == kLayerTypeGroupEnd && entry->groupIndex == passThrough) {
        start = i;
        break;
      }
    }
  }

  const CLayerBase* bottom = layers.data[a];
  const CLayerBase* top = layers.data[b];
  LayerBlendModeId mode = kLayerBlendNormal;
  // Two neighbours with the same blend mode merge into a layer that keeps this mode. It will still
  // be blended with what lies below, so the backdrop is left out by starting at a.
  if (b == a + 1 && bottom != nullptr && top != nullptr && bottom->layerType == kLayerTypePaint &&
      IsPaintBearing(top->layerType) && bottom->blendMode == top->blendMode) {
    mode = bottom->blendMode;
    start = a;
  } else if (top != nullptr && IsGroupOpening(top->layerType) && bottom != nullptr &&
             bottom->layerType == kLayerTypeGroupEnd && bottom->groupIndex == b) {
    // The range is exactly one group, from its closing to its opening marker, so the result takes
    // over the group's mode. Pass-through applies to groups, and becomes normal for the resulting
    // paint.
    mode = top->blendMode == kLayerBlendPassThrough ? kLayerBlendNormal : top->blendMode;
    start = a;
  }

  const int32_t w = GetWidth();
  const int32_t h = GetHeight();
  CMemBlockT<CPixel> backdropRow;
  CMemBlockT<CPixel> resultRow;
  CMemBlockT<CPaintCell> cellRow;
  // At least one slot is requested, so a layer of width 0 does not ask for an empty block.
  const int32_t slots = w > 0 ? w : 1;
  if (!backdropRow.SetSize(slots, 1) || !resultRow.SetSize(slots, 1) || !cellRow.SetSize(slots, 1)) {
    return kResultOutOfMemory;
  }
  // Every group in the range needs its work row before the first row.
  for (int32_t i = start; i <= b; ++i) {
    CLayerBase* entry = layers.data[i];
    if (entry == nullptr || !IsGroupOpening(entry->layerType)) continue;
    // Its work row must hold a whole row of the destination.
    if (entry->GetRowBufferPixels() < w) return kResultInvalidObject;
    // Allocating here means that running out of memory is noticed while the destination's cells
    // are still untouched.
    if (entry->EnsureGroupRowBuffers(0) != kResultSuccess) return kResultOutOfMemory;
    // Clears any row left from earlier use; the opening marker takes a non-null saved row as proof
    // that its closing marker was met.
    entry->SetSavedRow(nullptr, 0);
  }
  CPaintCellNav destination(&cells);
  if (destination.IsValid() == 0) return kResultOutOfMemory;
  // No return lies between this and ResumeEffects; an early exit added in between would have to
  // resume them too.
  effects.SuspendEffects();

  for (int32_t y = 0; y < h; ++y) {
    if (progress != nullptr) progress->Advance(1);
    // The backdrop collects what lies below the range, result what the range itself lays down.
    // Only result ends up in the cells.
    CPixel* const backdrop = backdropRow.data;
    std::memset(static_cast<void*>(backdrop), 0, sizeof(CPixel) * static_cast<size_t>(slots));
    std::memset(static_cast<void*>(resultRow.data), 0, sizeof(CPixel) * static_cast<size_t>(slots));
    std::memset(static_cast<void*>(cellRow.data), 0, sizeof(CPaintCell) * static_cast<size_t>(slots));
    CPixel* result = resultRow.data;
    CPixel* backdropTarget = backdrop;
    float factor = 1.0f;
    for (int32_t i = start; i <= b; ++i) {
      CLayerBase* layer = layers.data[i];
      if (layer == nullptr) continue;
      const uint32_t seed = static_cast<uint32_t>(w) * static_cast<uint32_t>(y) - static_cast<uint32_t>(i) * kLayerSeedStep;
      if (i < a) {
        if (CLayer* paint = AsPaintLayer(layer)) {
          paint->CompositeRowInto(i, w, y, backdropTarget, factor);
        } else if (IsGroupMarker(layer->layerType)) {
          // A group marker may redirect the target row and change the factor, so both are passed
          // by address.
          layer->CompositeGroupRow(layers, i, w, y, &backdropTarget, &factor);
        }
        continue;
      }
      if (IsPaintBearing(layer->layerType)) {
        CLayer* paint = AsPaintLayer(layer);
        const uint32_t o = OpacityWeight(layer->opacity, factor);
        if (paint == nullptr || layer->visible == 0 || o == 0 || y >= paint->GetHeight()) continue;
        BaseCompositeFunction = GetDefaultBlendFunction(2);
        const LayerBlendFunction function = GetBlendFunction(layer->blendMode, 0);
        BumpBlendFunction bump = BumpMax;
        SelectBumpBlend(&bump, layer->bumpBlendMode);
        const int32_t lw = std::min(w, paint->GetWidth());
        const Rect line{0, y, lw, y + 1};
        CPaintCellNav nav(&paint->cells, &line);
        if (nav.IsValid() == 0 || nav.GetWidth() <= 0) continue;
        nav.BeginRow(0);
        // A layer with effects is laid down through the effect compositor,
        // which also shows its outer effects where it has no paint.
        LayerEffectCompositor compositor;
        if (paint->effects.HasActiveEffects() != 0) {
          compositor.Begin(&paint->effects, paint->cells.GetBounds(), 0, y, layer->blendMode, 0);
        }
        for (int32_t x = 0; x < lw; ++x) {
          const CPaintCell* cell = nav.Next();
          if (compositor.anyEffect != 0) {
            // A missing cell still goes through the compositor, but its height, gloss and metal
            // are not merged.
            CPixel seen = OverLinear(result[x], backdrop[x]);
            compositor.CompositeCell(&seen, cell != nullptr ? cell->colour : 0, o, seed + static_cast<uint32_t>(x), 0,
                                     1);
            if ((seen >> 24) != 0) result[x] = OverLinear(seen, result[x]);
            if (cell != nullptr) MergeCellData(&cellRow.data[x], *cell, o, bump);
            continue;
          }
          if (cell == nullptr) continue;
          const uint32_t weight = o * (cell->colour >> 8);
          if (weight >= 0x1000000u) {
            if (layer->blendMode == kLayerBlendDissolve) MixSeed = static_cast<uint32_t>(x) + seed;
            // A blend mode needs the colour actually underneath, so result is first laid over the
            // backdrop. What the function returns is then laid over result alone.
            const CPixel seen = OverLinear(result[x], backdrop[x]);
            const CPixel blended = function(seen, WithScaledAlpha(cell->colour, weight), &ProgramGammaTable);
            if ((blended >> 24) != 0) result[x] = OverLinear(blended, result[x]);
          }
          // There is one row of cell data for the whole range: members of a group merge straight
          // into it, without a buffer of their own.
          MergeCellData(&cellRow.data[x], *cell, o, bump);
        }
      } else if (layer->layerType == kLayerTypeGroupEnd) {
        // The list is walked from bottom to top, so a group's closing marker is met first and
        // opens its scope here; the opening marker above ends it.
        const int32_t g = layer->groupIndex;
        CLayerBase* group = g >= 0 && g < count ? layers.data[g] : nullptr;
        if (group == nullptr || !IsGroupOpening(group->layerType)) continue;
        if (group->blendMode == kLayerBlendPassThrough) {
          // Members of a pass-through group draw into the current row with a reduced factor: 0.5
          // outside and a group opacity of 0.5 give 0.25. The outer factor is kept in the group
          // for its opening marker, and a hidden group sets 0.
          group->savedOpacityFactor.store(factor, std::memory_order_relaxed);
          factor = group->visible != 0 ? factor * group->opacity : 0.0f;
        } else {
          CPixel* buffer = group->GetRowBuffer(0);
          // The outer row is remembered in the group before result is switched to the group's own
          // buffer, which allows groups to nest. The buffer is then cleared, as it still holds the
          // previous row.
          if (buffer == nullptr || group->SetSavedRow(result, 0) != kResultSuccess) continue;
          result = buffer;
          std::memset(static_cast<void*>(result), 0, sizeof(CPixel) * static_cast<size_t>(slots));
        }
      } else if (IsGroupOpening(layer->layerType)) {
        if (layer->blendMode == kLayerBlendPassThrough) {
          factor = layer->savedOpacityFactor.load(std::memory_order_relaxed);
          continue;
        }
        CPixel* saved = layer->GetSavedRow(0);
        CPixel* source = layer->GetRowBuffer(0);
        // A group whose closing marker lies outside the range has no row.
        if (saved == nullptr || source == nullptr || source != result) continue;
        // The outer row is restored before the visibility test, so a hidden group simply discards
        // its buffer and later layers continue in the right row.
        result = saved;
        layer->SetSavedRow(nullptr, 0);
        const LayerBlendFunction function = GetBlendFunction(layer->blendMode, 2);
        const uint32_t q = layer->visible != 0 ? OpacityWeight(layer->opacity, factor) : 0;
        if (q == 0) continue;
        for (int32_t x = 0; x < w; ++x) {
          const CPixel v = source[x];
          const uint32_t weight = q * (v >> 8);
          if (weight < 0x1000000u) continue;
          if (layer->blendMode == kLayerBlendDissolve) MixSeed = static_cast<uint32_t>(x) + seed;
          const CPixel seen = OverLinear(result[x], backdrop[x]);
          const CPixel blended = function(seen, WithScaledAlpha(v, weight), &ProgramGammaTable);
          result[x] = OverLinear(blended, result[x]);
        }
      }
    }
    CPaintCell* cellsOut = cellRow.data;
    const CPixel* finalRow = resultRow.data;
    // Colours come last: MergeCellData leaves the colour field alone, and the finished pixels
    // exist only after the whole range has been walked.
    for (int32_t x = 0; x < w; ++x) cellsOut[x].colour = finalRow[x];
    // The cell walks above have finished with row y by now, so writing it is possible even when
    // this layer is one of the sources.
    WriteCellRow(destination, y, cellsOut, w);
  }

  if (CLayer* first = AsPaintLayer(layers.data[a])) {
    // When this layer is itself the lowest of the range it already has the right grain, and
    // replacing its image with itself is avoided.
    if (first != this) {
      grainDepth = first->grainDepth;
      grainScale = first->grainScale;
      if (first->grainImage != nullptr) {
        SetGrainImage(first->grainImage);
      } else {
        // The pointer is cleared after the delete so that no freed image stays reachable.
        delete grainImage;
        grainImage = nullptr;
      }
    }
  }
  // A flattened group passes on its name, otherwise the lowest paint layer does; in other cases
  // this layer keeps its own.
  if (top != nullptr && IsGroupOpening(top->layerType)) {
    name = top->name;
  } else if (bottom != nullptr && bottom->layerType == kLayerTypePaint) {
    name = bottom->name;
  }
  blendMode = mode;
  visible = 1;
  PageIn();
  // The opacities of the sources are already in the pixels; anything below 1 here would apply to
  // them a second time.
  opacity = 1.0f;
  previewDirty = cells.GetBounds();
  destination.ReleaseLocks();
  // Blank cells are written into tiles that already existed, which can leave whole tiles empty.
  // They are released after the walker has given up its locks.
  cells.ReleaseEmptyTiles();
  // Effects are switched on again before the preview is rendered, so that the preview is drawn
  // with them active.
  effects.ResumeEffects();
  Point extent;
  RenderPreview(*GetExtent(&extent));
  return kResultSuccess;
}
