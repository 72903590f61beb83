// Filling one effect's map from the layer's paint over a rectangle: the
// shadows and glows from the blurred coverage, the bevel from a height field
// (the blurred coverage, or the distance to the paint's edge). Large layers
// are worked in blocks, each with a margin read from the layer, so blocks
// join without seams.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/cells/paint_cell_nav.h"
#include "app/layers/image_wrappers.h"
#include "app/layers/layer_effect_manager.h"
#include "app/layers/layer_services.h"
#include "app/layers/paint_layer.h"
#include "framework/core/mem_block.h"
#include "framework/imaging/blur.h"
#include "framework/imaging/distance_field.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

constexpr int32_t kMinBlock = 256;
// Compared with coverage times 257: level 127 gives 32639 and lies outside the edge, level 128
// gives 32896 and lies inside.
constexpr int32_t kEdgeThreshold = 0x7FFF;
// Sides of a work area with memory of its own: the 32-bit one stays within
// what the distance passes work on.
constexpr int32_t kOwnSide = 6144;
constexpr int32_t kOwnSideWide = kDistanceFieldMaxSide;

struct EffectSizes {
  float g = 0.0f;      // blur radius
  int32_t m = 0;       // margin
  int32_t wide = 0;    // 1: 32-bit work area (bevel from the distance)
};

// The margin is a multiple of the radius, so both follow from the size. A glow of size 18 gets
// radius 10 and margin 70; an emboss bevel from the blur halves the size first and gets 5 and 35;
// an inner bevel from the distance keeps radius 18 and gets margin 36.
EffectSizes SizesFor(int32_t index, int32_t size, BevelStyle style, BevelTechnique technique) {
  EffectSizes s;
  const float f = index == kEffectBevel && (style == kBevelEmboss || style == kBevelPillow) ? 0.5f : 1.0f;
  s.wide = index == kEffectBevel && technique == kBevelFromDistance ? 1 : 0;
  s.g = static_cast<float>(size) * f;
  if (s.wide == 0) s.g /= 1.8f;
  s.m = static_cast<int32_t>(std::lround((s.wide != 0 ? 2.0f : 7.0f) * s.g));
  return s;
}

// An empty rectangle drops out instead of stretching the union, which lets callers start from {-1,
// -1, -1, -1} without pulling the result towards the origin.
Rect Join(const Rect& a, const Rect& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

// The coverage levels of a run of one row of the layer, 0 outside it: the
// cells' alpha, and a pending stroke's colour transit on top unless the
// layer keeps its transparency.
void CoverageRow(CLayer* layer, int32_t y, int32_t x0, int32_t x1, uint8_t* out) {
  // The whole run is zeroed first, so the early returns below leave valid coverage for cells
  // outside the layer. x1 must not be less than x0, since the difference is converted to an
  // unsigned size.
  std::memset(out, 0, static_cast<size_t>(x1 - x0));
  const int32_t w = layer->GetWidth();
  const int32_t h = layer->GetHeight();
  if (y < 0 || y >= h) return;
  const int32_t from = std::max(x0, 0);
  const int32_t to = std::min(x1, w);
  if (from >= to) return;
  const Rect line{from, y, to, y + 1};
  CPaintCellNav nav(&layer->cells, &line);
  if (nav.IsValid() == 0 || nav.GetWidth() <= 0) return;
  nav.BeginRow(0);
  for (int32_t x = from; x < to; ++x) {
    const CPaintCell* cell = nav.Next();
    out[x - x0] = cell != nullptr ? static_cast<uint8_t>(cell->colour >> 24) : 0;
  }
  if (layer->cells.IsTransitPresent() == 0 || layer->preserveTransparency != 0) return;
  nav.BeginTransitRow(0);
  if (nav.GetTransitFormat() == 0) {
    // 16-bit coverage: the level the commit will lay, up to full.
    const CPaintCellMap& map = layer->cells;
    const float strength = map.GetTransitStrength();
    for (int32_t x = from; x < to; ++x) {
      const void* value = nav.NextTransit();
      if (value == nullptr) continue;
      uint16_t coverage;
      std::memcpy(&coverage, value, sizeof coverage);
      // The level, capped at 256, fills that share of what the alpha lacks. Alpha 100 with level
      // 128 gains (155 * 128 + 127) >> 8 = 77 and becomes 177; alpha 0 with level 256 reaches 255.
      const uint32_t level =
          std::min<uint32_t>(TransitCoverageWeight(coverage, strength, map.IsTransitCurveOn(), map.GetTransitCurve()), 256);
      const uint32_t alpha = out[x - x0];
      out[x - x0] = static_cast<uint8_t>(std::min<uint32_t>(alpha + (((255 - alpha) * level + 127) >> 8), 255));
    }
    return;
  }
  for (int32_t x = from; x < to; ++x) {
    const void* value = nav.NextTransit();
    if (value == nullptr) continue;
    uint32_t transit;
    std::memcpy(&transit, value, sizeof transit);
    const uint32_t e = transit >> 24;
    const uint32_t alpha = out[x - x0];
    // The multiplication and shift stretch 0..255 to 0..256 without a division: 127 stays 127, 128
    // becomes 129 and 255 becomes 256. The product needs the unsigned type, as 255 * 8454401
    // exceeds the signed range. Alpha 55 under a full transit gains 200 and ends at 255.
    const uint32_t added = ((((e * 8454401u) >> 23) * (255 - alpha)) + 127) >> 8;
    out[x - x0] = static_cast<uint8_t>(std::min<uint32_t>(alpha + added, 255));
  }
}

// Zeroes the rectangle's values in the tiles that exist; none is made.
void ClearMapRect(CLayerEffectMap* map, const Rect& r) {
  if (r.IsEmpty()) return;
  const int32_t columns = map->GetTileColumns();
  // The right and bottom edges are exclusive, hence the - 1: a rectangle that ends exactly on a
  // tile boundary does not reach into the next tile. The rectangle must already lie within the
  // map, as the tile indices are not checked here.
  for (int32_t ty = r.top >> kTileShift; ty <= (r.bottom - 1) >> kTileShift; ++ty) {
    for (int32_t tx = r.left >> kTileShift; tx <= (r.right - 1) >> kTileShift; ++tx) {
      CLayerEffectMap::CMapTile* tile = map->GetTileLocked(TileIndexOf(tx * kTileSize, ty * kTileSize, columns), 1);
      if (tile == nullptr) continue;
      const int32_t x0 = std::max(r.left, tx * kTileSize) & kTileMask;
      // The end is found by subtraction, not by masking: a rectangle reaching the tile's right
      // edge must give kTileSize, which the mask would turn into 0 and so clear nothing.
      const int32_t x1 = std::min(r.right, (tx + 1) * kTileSize) - tx * kTileSize;
      const int32_t y0 = std::max(r.top, ty * kTileSize) & kTileMask;
      const int32_t y1 = std::min(r.bottom, (ty + 1) * kTileSize) - ty * kTileSize;
      for (int32_t y = y0; y < y1; ++y) {
        std::memset(tile->GetValues() + y * kTileSize + x0, 0, sizeof(uint16_t) * static_cast<size_t>(x1 - x0));
      }
    }
  }
}

}  // namespace

// Writes one map value and widens minX..maxX only when the value really changes. Both writers
// start a row with INT32_MAX and -1, so a maxX still at -1 means that nothing in the row changed.
// A zero does not create a tile, because a missing tile already counts as zero.
void CLayerEffectManager::StoreValue(CLayerEffectMap* map, int32_t x, int32_t y, uint16_t value, int32_t* minX,
                                     int32_t* maxX) {
  const int32_t index = TileIndexOf(x, y, map->GetTileColumns());
  CLayerEffectMap::CMapTile* tile = map->GetTileLocked(index, value == 0 ? 1 : 0);
  if (tile == nullptr) return;
  uint16_t* slot = tile->GetValues() + (y & kTileMask) * kTileSize + (x & kTileMask);
  if (*slot == value) return;
  *slot = value;
  *minX = std::min(*minX, x);
  *maxX = std::max(*maxX, x);
}

// Fills the part of the work area that source covers. pixels points at the area's top left cell
// and stride counts pixels, not bytes. source must lie inside area, or the offset leaves the
// memory; cells of the area outside source are not touched, so the caller zeroes them beforehand.
ResultCode CLayerEffectManager::ReadLayerAlpha(const Rect& source, const Rect& area, void* pixels, int32_t stride,
                                               int32_t wide) {
  CMemBlockT<uint8_t> row;
  if (!row.SetSize(std::max(source.Width(), 1), 0)) return kResultOutOfMemory;
  for (int32_t y = source.top; y < source.bottom; ++y) {
    CoverageRow(layer_, y, source.left, source.right, row.data);
    const intptr_t offset = static_cast<intptr_t>(y - area.top) * stride + (source.left - area.left);
    if (wide != 0) {
      uint32_t* out = static_cast<uint32_t*>(pixels) + offset;
      // The 16-bit level goes into the upper half and the lower half starts at 0: coverage 255
      // becomes 0xFFFF0000. The narrow form below stores the same level, 255 * 257 = 65535, by
      // itself.
      for (int32_t x = 0; x < source.Width(); ++x) out[x] = row.data[x] * 0x01010000u;
    } else {
      uint16_t* out = static_cast<uint16_t*>(pixels) + offset;
      for (int32_t x = 0; x < source.Width(); ++x) out[x] = static_cast<uint16_t>(row.data[x] * 257u);
    }
  }
  return kResultSuccess;
}

Point CLayerEffectManager::WriterOffset(int32_t index) {
  return index <= kEffectInnerShadow ? GetEffectOffset(index, GlobalAngle()) : Point{0, 0};
}

// Gives the cells whose effect value can change when the paint inside block changes: the block
// moved by the effect's offset and grown by half the margin of SizesFor. With size 18 the growth
// is 35, so a block starting at 300 with an offset of 4 gives a target starting at 269, before
// clipping to the layer. The writers and BlurredLevelsRead both call this, so the levels read
// match the cells written.
Rect CLayerEffectManager::WriterTarget(int32_t index, const Rect& block) {
  const LayerEffectEntry& entry = effects_.entries[index];
  int32_t r = 0;
  Point o{0, 0};
  if (index == kEffectBevel) {
    const EffectSizes s = SizesFor(kEffectBevel, entry.size, bevelStyle, bevelTechnique);
    r = static_cast<int32_t>(std::lround((s.wide != 0 ? 1.0f : 3.5f) * s.g));
  } else {
    r = static_cast<int32_t>(std::lround(3.5f * (static_cast<float>(entry.size) / 1.8f)));
    o = WriterOffset(index);
  }
  const Rect grown{block.left + o.x - r, block.top + o.y - r, block.right + o.x + r, block.bottom + o.y + r};
  return ClipRectToRect(grown, Rect{0, 0, layer_->GetWidth(), layer_->GetHeight()});
}

Rect CLayerEffectManager::BlurredLevelsRead(int32_t index, const Rect& block, const Rect& area) {
  const Rect target = WriterTarget(index, block);
  if (target.IsEmpty()) return Rect{};
  // The bevel's slopes take each cell's neighbours; a shadow's level comes
  // from the cell its offset moved it from.
  if (index == kEffectBevel) {
    return ClipRectToRect(Rect{target.left - 1, target.top - 1, target.right + 1, target.bottom + 1}, area);
  }
  const Point o = WriterOffset(index);
  return ClipRectToRect(Rect{target.left - o.x, target.top - o.y, target.right - o.x, target.bottom - o.y}, area);
}

// Turns blurred coverage into map values for the target of block. On return block also takes in
// the cells that changed, which may lie outside it because of the offset and the blur.
ResultCode CLayerEffectManager::WriteShadowOrGlowMap(int32_t index, const uint16_t* blurred, int32_t stride,
                                                     const Rect& area, Rect* block) {
  const LayerEffectEntry& entry = effects_.entries[index];
  CLayerEffectMap* map = entry.map;
  // Opacity 1 gives 256, so the product below scales a 16-bit level to a byte: 256 * 65535 >> 16 =
  // 255, and opacity 0.5 gives 127.
  const uint32_t p = static_cast<uint32_t>(std::lround(entry.opacity * 256.0f));
  const Point o = WriterOffset(index);
  const bool outer = index == kEffectDropShadow || index == kEffectOuterGlow;
  const Rect target = WriterTarget(index, *block);
  if (target.IsEmpty()) return kResultSuccess;
  CMemBlockT<uint8_t> coverage;
  if (!coverage.SetSize(target.Width(), 0)) return kResultOutOfMemory;
  Rect written{-1, -1, -1, -1};
  for (int32_t y = target.top; y < target.bottom; ++y) {
    CoverageRow(layer_, y, target.left, target.right, coverage.data);
    // The blurred level under the cell comes from the cell the offset moved it from.
    const int32_t by = y - o.y - area.top;
    const uint16_t* row = blurred + static_cast<intptr_t>(by) * stride;
    int32_t minX = INT32_MAX;
    int32_t maxX = -1;
    for (int32_t x = target.left; x < target.right; ++x) {
      const uint32_t c = coverage.data[x - target.left];
      const uint32_t b = row[x - o.x - area.left];
      uint32_t q;
      // Outer effects are dropped only under fully opaque cells; a half covered edge cell keeps
      // the whole level, so no gap opens along a soft edge. Inner effects invert the blur and
      // scale it by the cell's own coverage: b = 16383 with c = 127 gives (49152 * 128) >> 8 =
      // 24576.
      if (outer) {
        q = c < 255 ? b : 0;
      } else {
        q = c > 0 ? ((0xFFFFu - b) * (c + 1)) >> 8 : 0;
      }
      const uint16_t value = static_cast<uint16_t>((p * q) >> 16);
      StoreValue(map, x, y, value, &minX, &maxX);
    }
    // Only rows with a changed value are reported to the canvas, with the span from the first to
    // the last changed cell.
    if (maxX >= 0) {
      canvas_->AddDirtySpan(y, minX, maxX);
      canvas_->AddDirtyRows(y, y);
      canvas_->AddDirtyColumns(minX, maxX);
      written = Join(written, Rect{minX, y, maxX + 1, y + 1});
    }
  }
  *block = Join(*block, written);
  return kResultSuccess;
}

// Derives light and shade from the slopes of a height field. heights begins at the top left of
// area, stride counts entries, and wide says whether an entry is 32 bits with the height in its
// low half or a plain 16-bit height. As with the shadows, block comes back grown by the cells that
// changed.
ResultCode CLayerEffectManager::WriteBevelMap(const void* heights, int32_t stride, int32_t wide, const Rect& area,
                                              Rect* block) {
  if (bevelTechnique == kBevelFromDistance && wide == 0) return kResultBadParameter;
  const LayerEffectEntry& entry = effects_.entries[kEffectBevel];
  CLayerEffectMap* map = entry.map;
  const EffectSizes s = SizesFor(kEffectBevel, entry.size, bevelStyle, bevelTechnique);
  const int32_t p = static_cast<int32_t>(std::lround(entry.opacity * 256.0f));
  // Angles are fractions of a full turn: 0.25 gives a sine of 1 and a cosine of about 0, so only
  // the horizontal slope counts.
  const double a = (entry.useGlobalAngle != 0 ? GlobalAngle() : entry.angle) * 6.283185307179586;
  const double sa = std::sin(a);
  const double ca = std::cos(a);
  // A blurred edge gets flatter as the radius grows, so the radius is multiplied back in to keep
  // the bevel's strength; the distance field does not flatten that way and takes a constant
  // factor.
  const double gain = bevelDepth * (s.wide != 0 ? 1024.0 : s.g);
  const int32_t t = static_cast<int32_t>(std::lround(textureDepth * 256.0f));
  const Rect target = WriterTarget(kEffectBevel, *block);
  if (target.IsEmpty()) return kResultSuccess;

  // The texture level and its step in 16.16.
  CImageBase* level = nullptr;
  int64_t step = 0;
  if (texture != nullptr && texture->HasPixels() != 0 && texture->GetHeight() > 1) {
    // The setting has two ranges that meet at scale 1: 0.25 gives 0.5, 0.5 gives 1, 0.75 gives 5.5
    // and 1 gives 10. The lower limit that follows keeps 1 / scale finite when the setting is 0.
    float scale = textureScale <= 0.5f ? 2.0f * textureScale : (textureScale - 0.5f) * 18.0f + 1.0f;
    scale = std::max(scale, 0.01f);
    level = texture;
    if (scale < 0.5f) {
      if (CImageBase* smaller = pyramid_.GetLevelForScale(scale)) level = smaller;
    }
    // The ratio of the heights converts steps on the full texture to steps on the chosen level. At
    // scale 0.25, a texture 257 high and a level 65 high give 64 / 256 * 4 = 1 level pixel per
    // cell, or 65536. A step of 0 also serves as the sign that there is no texture to apply.
    step = std::llround(static_cast<double>(level->GetHeight() - 1) / (texture->GetHeight() - 1) * (1.0 / scale) *
                        65536.0);
  }
  CImNav8 textureNav(level != nullptr ? level : texture);
  auto sampleTexture = [&](int64_t u, int64_t w) -> int32_t {
    return textureNav.SampleWrapped(static_cast<int32_t>(u), static_cast<int32_t>(w));
  };

  const int32_t areaW = area.Width();
  const int32_t areaH = area.Height();
  auto h = [&](int32_t x, int32_t y) -> int32_t {
    // Neighbours beyond the area repeat its edge cell, so the slope there is taken over one cell
    // and no memory outside the buffer is read.
    int32_t ax = std::clamp(x - area.left, 0, areaW - 1);
    int32_t ay = std::clamp(y - area.top, 0, areaH - 1);
    const intptr_t at = static_cast<intptr_t>(ay) * stride + ax;
    if (wide != 0) return static_cast<int32_t>(static_cast<const uint32_t*>(heights)[at] & 0xFFFFu);
    return static_cast<const uint16_t*>(heights)[at];
  };

  CMemBlockT<uint8_t> coverage;
  if (!coverage.SetSize(target.Width(), 0)) return kResultOutOfMemory;
  Rect written{-1, -1, -1, -1};
  for (int32_t y = target.top; y < target.bottom; ++y) {
    CoverageRow(layer_, y, target.left, target.right, coverage.data);
    int32_t minX = INT32_MAX;
    int32_t maxX = -1;
    for (int32_t x = target.left; x < target.right; ++x) {
      const int32_t b = coverage.data[x - target.left];
      // Slopes are differences across the two neighbours. Rows count downwards, so the vertical
      // one is taken as upper minus lower, to point the same way as the angle's cosine.
      const int32_t gx = h(x + 1, y) - h(x - 1, y);
      const int32_t gy = h(x, y - 1) - h(x, y + 1);
      int32_t v = 0;
      if (gx != 0 || gy != 0) {
        v = static_cast<int32_t>(std::lround((gy * ca + gx * sa) * gain)) >> 7;
        // The style decides where the bevel shows. Inner scales by coverage, outer by what the
        // coverage leaves free, and emboss takes both sides unchanged. The default case fades
        // towards coverage 127 and flips the sign below it, so light and shade swap across the
        // paint's edge.
        switch (bevelStyle) {
          case kBevelInner: v = (v * (b + 1)) >> 8; break;
          case kBevelOuter: v = (v * (256 - b)) >> 8; break;
          case kBevelEmboss: break;
          default:
            v = (v * (std::abs(b - 127) + 1)) >> 7;
            if (b < 127) v = -v;
            break;
        }
      }
      if (step != 0 && textureNav.IsValid() != 0) {
        const int64_t u = static_cast<int64_t>(textureOffsetX + x) * step;
        const int64_t w = static_cast<int64_t>(textureOffsetY + y) * step;
        const int32_t tx = (sampleTexture(u + step, w) - sampleTexture(u - step, w)) * t;
        const int32_t ty = (sampleTexture(u, w - step) - sampleTexture(u, w + step)) * t;
        const int32_t k = static_cast<int32_t>(std::lround(ty * ca + tx * sa)) >> 6;
        // Texture on an inner bevel stays within the paint. The other styles add a quarter of the
        // height, so it reaches out over the slope: coverage 0 at height 400 still gives a weight
        // of 101 out of 256.
        const int32_t q = bevelStyle == kBevelInner ? b + 1 : std::min(b + h(x, y) / 4 + 1, 256);
        v += (k * q) >> 8;
      }
      uint16_t value = 0;
      if (v != 0) {
        // The sign moves into kBevelShadowSide and the magnitude into the low byte, the form
        // CompositeCell reads. With v = -300 and p = 128 the result is -150, stored as 150 with
        // the flag set; with p = 256 it is limited to 255.
        const int32_t rr = std::clamp((v * p) >> 8, -255, 255);
        value = rr >= 0 ? static_cast<uint16_t>(rr) : static_cast<uint16_t>((-rr) | kBevelShadowSide);
      }
      StoreValue(map, x, y, value, &minX, &maxX);
    }
    if (maxX >= 0) {
      canvas_->AddDirtySpan(y, minX, maxX);
      canvas_->AddDirtyRows(y, y);
      canvas_->AddDirtyColumns(minX, maxX);
      written = Join(written, Rect{minX, y, maxX + 1, y + 1});
    }
  }
  *block = Join(*block, written);
  return kResultSuccess;
}

// Recomputes one effect for the paint in rect, block by block: coverage is read into a work area,
// blurred or turned into distances, and handed to the writer for the effect. When the blocks have
// run, rect holds the union of the finished blocks and the cells they changed, which can be larger
// than what was asked for.
ResultCode CLayerEffectManager::ComputeEffect(int32_t index, Rect* rect, int32_t toolId) {
  if (canvas_ == nullptr || layer_ == nullptr || rect == nullptr) return kResultBadParameter;
  if (index < 0 || index >= kEffectKindCount) return kResultBadParameter;
  if (canvas_->AreEffectsSuspended() != 0) return kResultSuccess;
  LayerEffectEntry& entry = effects_.entries[index];
  // The negated comparison also turns away an opacity that is not a number.
  if (entry.enabled == 0 || !(entry.opacity > 0.0f)) return kResultSuccess;
  if (rect->IsEmpty()) {
    // Among empty rectangles only kEffectWholeLayer asks for work; it is replaced by the content
    // bounds. If those are empty too, the layer has no paint and its map is released.
    if (!(*rect == kEffectWholeLayer)) return kResultSuccess;
    layer_->GetContentBounds(rect, nullptr);
    if (rect->IsEmpty()) {
      if (entry.map != nullptr) entry.map->destroy(1);
      entry.map = nullptr;
      return kResultSuccess;
    }
  }
  const int32_t w = layer_->GetWidth();
  const int32_t h = layer_->GetHeight();
  // A map of the right size is kept. Tool id 0 zeroes the rectangle first; with another id the old
  // values stay until the writers replace them, so changes are judged against what was there.
  if (entry.map != nullptr && entry.map->GetSize() == Point{w, h}) {
    if (toolId == 0) ClearMapRect(entry.map, ClipRectToRect(*rect, entry.map->GetBounds()));
  } else if (entry.map != nullptr) {
    const ResultCode sized = entry.map->SetSize(w, h);
    if (sized != kResultSuccess) return sized;
  } else {
    entry.map = new CLayerEffectMap(w, h);
    if (entry.map == nullptr || entry.map->IsSized() == 0) {
      if (entry.map != nullptr) entry.map->destroy(1);
      entry.map = nullptr;
      return kResultCreateFailed;
    }
  }

  const EffectSizes s = SizesFor(index, entry.size, bevelStyle, bevelTechnique);
  const int32_t m = s.m;
  CImage* scratch = canvas_->EnsureEffectScratchImage(w + 2 * m, h + 2 * m);
  if (scratch == nullptr || scratch->HasPixels() == 0) return kResultOutOfMemory;
  const int32_t imageW = scratch->GetWidth();
  const int32_t imageH = scratch->GetHeight();
  int32_t viewW;
  int32_t viewH;
  if (s.wide != 0) {
    viewW = std::min(imageW, w + 2 * m);
    viewH = std::min(imageH, h + 2 * m);
  } else {
    // The 16-bit work area needs half the bytes of a scratch pixel, so each side may grow by about
    // the root of 2: a 1000 by 1000 scratch image holds 1414 by 1414 levels, 3998792 of its
    // 4000000 bytes.
    viewW = std::min(static_cast<int32_t>(1.414 * imageW), w + 2 * m);
    viewH = std::min(static_cast<int32_t>(1.414 * imageH), h + 2 * m);
  }
  int32_t blockW = std::max(viewW - 2 * m, kMinBlock);
  int32_t blockH = std::max(viewH - 2 * m, kMinBlock);
  // Margins too wide for the scratch image: the blocks get memory of their
  // own, and then as few of them as that memory allows, since each one
  // reads and blurs its whole margin again.
  const int32_t ownSide = s.wide != 0 ? kOwnSideWide : kOwnSide;
  // With a view of 1414 and a margin of 600 the block is raised from 214 to 256, and 256 + 1200 no
  // longer fits. The width then becomes the rectangle's, up to 6144 - 1200 = 4944.
  if (blockW + 2 * m > viewW) blockW = std::max(kMinBlock, std::min(rect->Width(), ownSide - 2 * m));
  if (blockH + 2 * m > viewH) blockH = std::max(kMinBlock, std::min(rect->Height(), ownSide - 2 * m));
  const int32_t bytesPerPixel = s.wide != 0 ? 4 : 2;
  const int64_t scratchBytes = static_cast<int64_t>(imageW) * imageH * 4;
  // A block with its margins that does not fit the scratch image gets a
  // buffer of its own: the work area is never addressed past its memory.
  CMemBlockT<uint8_t> own;

  Rect result{-1, -1, -1, -1};
  const Rect layerBounds{0, 0, w, h};
  for (int32_t y = rect->top; y < rect->bottom; y += blockH) {
    for (int32_t x = rect->left; x < rect->right; x += blockW) {
      Rect block{x, y, std::min(x + blockW, rect->right), std::min(y + blockH, rect->bottom)};
      const Rect area{block.left - m, block.top - m, block.right + m, block.bottom + m};
      if (ClipRectToRect(area, layerBounds).IsEmpty()) continue;
      // A blurred level depends on the coverage within the blur's reach of
      // it, and on the area's edge only within that reach, so the blur runs
      // over what the writer reads grown by the reach; the levels it reads
      // are those of the whole area. The distance passes see the whole area.
      Rect work = area;
      Rect read;
      if (s.wide == 0) {
        // Without a radius nothing is blurred and nothing written.
        if (!(s.g >= 1e-6f)) continue;
        read = BlurredLevelsRead(index, block, area);
        if (read.IsEmpty()) {
          // The effect falls wholly outside what can be written, yet the block still counts as
          // done in the returned rectangle.
          result = Join(result, block);
          continue;
        }
        const int32_t reach = BlurReach(s.g);
        work = ClipRectToRect(Rect{read.left - reach, read.top - reach, read.right + reach, read.bottom + reach}, area);
      }
      const Rect source = ClipRectToRect(work, layerBounds);
      const int32_t areaW = work.Width();
      const int32_t areaH = work.Height();
      const int64_t bytes = static_cast<int64_t>(areaW) * areaH * bytesPerPixel;
      void* memory = nullptr;
      if (bytes <= scratchBytes) {
        memory = scratch->GetPixels();
      } else {
        // The size is worked out in 64 bits and checked before the cast, since SetSize takes 32.
        // The buffer only grows and is reused by later blocks.
        if (bytes > INT32_MAX || (own.size < bytes && !own.SetSize(static_cast<int32_t>(bytes), 0))) {
          return kResultOutOfMemory;
        }
        memory = own.data;
      }
      // The memory may hold the previous block's levels, and ReadLayerAlpha fills nothing outside
      // the layer, so it has to be cleared for each block.
      std::memset(memory, 0, static_cast<size_t>(bytes));
      ResultCode code = source.IsEmpty() ? kResultSuccess : ReadLayerAlpha(source, work, memory, areaW, s.wide);
      if (code != kResultSuccess) return code;
      if (s.wide == 0) {
        CIm16Wrapper view(areaW, areaH, memory);
        // Rows outside the layer hold nothing and keep nothing; the columns
        // the writer does not read need no second pass.
        if (!source.IsEmpty()) {
          const Rect painted{0, source.top - work.top, areaW, source.bottom - work.top};
          CImNav16 rows(&view, &painted);
          if (BlurNav16Rows(&rows, s.g) != 1) continue;
        }
        // BlurNav16Columns works in the view's own coordinates, so the columns are shifted by the
        // work area's left edge.
        const Rect columns{read.left - work.left, 0, read.right - work.left, areaH};
        CImNav16 across(&view, &columns);
        if (BlurNav16Columns(&across, s.g) != 1) continue;
        if (index == kEffectBevel) {
          code = WriteBevelMap(memory, areaW, 0, work, &block);
        } else {
          code = WriteShadowOrGlowMap(index, static_cast<const uint16_t*>(memory), areaW, work, &block);
        }
      } else {
        CImWrapper view(areaW, areaH, memory);
        CImNav nav(&view);
        // The passes run in place on one view and in this order, each marking pass before the
        // distance pass that uses its marks. Afterwards both halves of a pixel hold a distance,
        // and the smaller one is used below.
        MarkColumnCrossingsMT(&nav, kEdgeThreshold);
        DistanceAlongRowsMT(&nav);
        MarkRowCrossingsMT(&nav, kEdgeThreshold);
        DistanceAlongColumnsMT(&nav);
        const uint32_t top = 8u * static_cast<uint32_t>(m);
        CMemBlockT<uint8_t> row;
        if (!row.SetSize(areaW, 0)) return kResultOutOfMemory;
        auto* pixels = static_cast<uint32_t*>(memory);
        for (int32_t ry = 0; ry < areaH; ++ry) {
          // Coverage is read again because the pixels now hold distances. It tells on which side
          // of the edge a cell lies, which the distance alone does not. Work and area are the same
          // rectangle in this branch, so the rows line up.
          CoverageRow(layer_, area.top + ry, area.left, area.right, row.data);
          uint32_t* line = pixels + static_cast<intptr_t>(ry) * areaW;
          for (int32_t rx = 0; rx < areaW; ++rx) {
            const uint32_t d = std::min(line[rx] & 0xFFFFu, line[rx] >> 16);
            const uint32_t reach = std::min(d, top);
            // The edge sits at height top, with paint above it and the outside below. For a margin
            // of 36 top is 288, so distance 40 gives 328 inside and 248 outside; limiting the
            // distance to top keeps the subtraction from wrapping below 0.
            line[rx] = row.data[rx] * 257u < static_cast<uint32_t>(kEdgeThreshold) ? top - reach : top + reach;
          }
        }
        if (BlurNav32(&nav, 1.0f, 0) != 1) continue;
        code = WriteBevelMap(memory, areaW, 1, area, &block);
      }
      // A writer's failure still hands back the blocks finished so far, so the caller knows which
      // part of the map is new.
      if (code != kResultSuccess) {
        *rect = result;
        return code;
      }
      result = Join(result, block);
    }
  }
  *rect = result;
  return kResultSuccess;
}
