// The fill application: the colour fill of the coverage the region search
// found, gamma-correct and with its anti-aliased rims rebuilt, and the
// gradient and texture fills of the selection's box or the whole canvas.
// Both run in row bands on a job group when the area is tall enough.
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_selection.h"
#include "app/cells/paint_cell_nav.h"
#include "app/layers/layer_blend_modes.h"
#include "app/layers/paint_layer.h"
#include "app/tools/base/dab_rendering.h"
#include "app/tools/painting/fill/fill_cells.h"
#include "app/tools/painting/fill/fill_services.h"
#include "app/tools/painting/fill/fill_tool.h"
#include "framework/core/colour_record.h"
#include "framework/core/job_group.h"
#include "framework/core/progress.h"
#include "framework/imaging/bands.h"
#include "framework/imaging/gamma_tables.h"
#include "framework/imaging/gaussian_pyramid.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"


namespace {

constexpr float kTwoPi = 6.2831853071795864769f;
// Rectangles of fewer rows or cells are filled on the calling thread: below
// that many the workers' start costs more than they share. A colour fill's
// cell costs a few table look-ups, a gradient's or a texture's some more.
constexpr int32_t kLeastBandedRows = 16;
constexpr int64_t kLeastBandedColourCells = 8 * kLeastBandedCells;
constexpr int64_t kLeastBandedGradientCells = 4 * kLeastBandedCells;
constexpr int32_t kLeastBandRows = 8;
// The gradient is sampled at this many steps of t for the bands.
constexpr int32_t kGradientSamples = 4096;

uint32_t Linear(uint32_t colour, int32_t shift) { return Gamma8To12[(colour >> shift) & 0xFF]; }
uint32_t Channel(int64_t linear) { return Gamma12To8[std::clamp<int64_t>(linear, 0, 4095)]; }
uint32_t Pack(uint32_t alpha, uint32_t red, uint32_t green, uint32_t blue) {
  return (alpha << 24) | (red << 16) | (green << 8) | blue;
}

// A 16-bit step of a toward b by the weight w (0..65536), rounded.
uint32_t Step16(uint32_t a, uint32_t b, uint32_t w) {
  if (b >= a) return a + static_cast<uint32_t>((uint64_t{b - a} * w + 0x7FFF) >> 16);
  return a - static_cast<uint32_t>((uint64_t{a - b} * w + 0x7FFF) >> 16);
}

// Per channel in linear light: from moved toward to by w (0..65536).
uint32_t MoveLinear(uint32_t from, uint32_t to, uint32_t w, uint32_t alpha) {
  uint32_t out = alpha << 24;
  for (const int32_t shift : {16, 8, 0}) out |= Channel(Step16(Linear(from, shift), Linear(to, shift), w)) << shift;
  return out;
}

// top over bottom with the 16-bit alphas ta (top) and ba (bottom), in linear
// light; the colour only, the caller chooses the alpha.
uint32_t OverLinear(uint32_t top, uint32_t ta, uint32_t bottom, uint32_t ba, uint32_t* outAlpha) {
  const uint64_t a = 65535u - ((uint64_t{65535u - ba} * (65535u - ta)) >> 16);
  const uint64_t w = (uint64_t{65536u - ta} * ba) >> 16;
  uint32_t out = 0;
  for (const int32_t shift : {16, 8, 0}) {
    const uint64_t mixed = a != 0 ? (Linear(bottom, shift) * w + Linear(top, shift) * uint64_t{ta}) / a : 0;
    out |= Channel(static_cast<int64_t>(mixed)) << shift;
  }
  *outAlpha = static_cast<uint32_t>(a);
  return out;
}

// The alpha of F scaled by k (0..256): the top byte of (F >> 8) x k.
uint32_t ScaledAlpha(uint32_t f, uint32_t k) { return static_cast<uint32_t>((uint64_t{f >> 8} * k) >> 24) & 0xFFu; }

int32_t RoundCell(float v) {
  if (!(v > -1e9f)) return -1000000000;
  if (v > 1e9f) return 1000000000;
  return RoundToEven(static_cast<double>(v));
}

// A channel as the plain rows make it, clamp(RoundCell(v), 0, 255), without
// the call: the value held to 0..255 first (one that is no number to 0, as
// RoundCell gives it), then 1.5 x 2^23 added and taken away again, which
// leaves it rounded to the nearest integer, ties to even, as the rounding
// mode in force does.
uint32_t RoundChannel(float v) {
  const float held = v > 0.0f ? (v < 255.0f ? v : 255.0f) : 0.0f;
  constexpr float kRounder = 12582912.0f;
  const float shifted = held + kRounder;
  return static_cast<uint32_t>(shifted - kRounder);
}

// The band count of a pass over the rectangle, or 0 to run it on this thread.
int32_t FillBandCount(const Rect& rect, int64_t leastCells) {
  const int32_t rows = rect.bottom - rect.top;
  const int64_t cells = int64_t{rows} * (rect.right - rect.left);
  if (!BandingAvailable() || rows < kLeastBandedRows || cells < leastCells) return 0;
  return BandJobCount();
}

struct PaintTargets {
  uint32_t metal;  // X7
  uint32_t gloss;  // X6
};
PaintTargets TargetsOf(float paintParameter) {
  const auto metal = static_cast<uint32_t>(std::clamp(RoundCell(254.0f * paintParameter), 0, 254));
  return {metal, ((metal * 105u) >> 8) + 150u};
}

[[gnu::always_inline]] inline void MoveGlossAndMetal(CPaintCell& cell, const PaintTargets& targets, uint32_t w) {
  cell.metal = static_cast<uint8_t>(CellStep(cell.metal, targets.metal, w));
  cell.SetGlossValue(CellStep(cell.GetGlossValue(), targets.gloss, w));
  if (w > 128) cell.SetFlag(0);
}

// The cells a band of the gradient or texture fill changed, told to the
// canvas a row at a time and as a whole at the end.
class ChangedCells {
 public:
  ChangedCells(CCanvas* canvas, plat::SrwLock& lock) : canvas_(canvas), lock_(lock) {}
  void Row(int32_t y, int32_t first, int32_t last) {
    if (last < 0) return;
    top_ = std::min(top_, y);
    bottom_ = y;
    left_ = std::min(left_, first);
    right_ = std::max(right_, last);
    if (canvas_ != nullptr) {
      plat::SrwLockGuard guard(lock_);
      canvas_->AddDirtySpan(y, first, last);
    }
  }
  ~ChangedCells() {
    if (bottom_ < 0 || canvas_ == nullptr) return;
    plat::SrwLockGuard guard(lock_);
    canvas_->AddDirtyRows(top_, bottom_);
    canvas_->AddDirtyColumns(left_, right_);
  }

 private:
  CCanvas* canvas_;
  plat::SrwLock& lock_;
  int32_t top_ = INT32_MAX, bottom_ = -1, left_ = INT32_MAX, right_ = -1;
};

ResultCode ColourBandItem(void* tool, void* job) {
  auto* band = static_cast<FillBandJob*>(job);
  static_cast<CFillTool*>(tool)->ApplyFillColourRows(band->target, band->rect);
  return kResultSuccess;
}

ResultCode GradientBandItem(void* tool, void* job) {
  auto* band = static_cast<FillBandJob*>(job);
  static_cast<CFillTool*>(tool)->FillGradientRows(band->target, band->rect, Vec2{band->start[0], band->start[1]},
                                                   Vec2{band->end[0], band->end[1]});
  return kResultSuccess;
}

// Splits the rectangle's rows into the tool's band records and runs them on
// a job group; false when there are too few rows or cells (the item's least)
// or no records to be had.
bool RunInBands(vCArray<FillBandJob>& bands, CanvasOpRecord* target, const Rect& rect, Vec2 start, Vec2 end,
                WorkItemFunction item, int64_t leastCells, CFillTool* tool, bool* outOfMemory) {
  const int32_t rows = rect.bottom - rect.top;
  const int32_t n = FillBandCount(rect, leastCells);
  if (n == 0) return false;
  if (bands.SetCount(n) != kResultSuccess) {
    *outOfMemory = true;
    return false;
  }
  const int32_t h = std::max(rows / (n - 1) + 1, kLeastBandRows);
  WorkJob job(0xFFFFFFFFu);
  for (int32_t i = 0; i < n && rect.top + i * h < rect.bottom; ++i) {
    FillBandJob& band = bands.data[i];
    band = FillBandJob{};
    band.target = target;
    band.start[0] = start.x;
    band.start[1] = start.y;
    band.end[0] = end.x;
    band.end[1] = end.y;
    band.rect = Rect{rect.left, rect.top + i * h, rect.right, std::min(rect.top + (i + 1) * h, rect.bottom)};
    // A band the group cannot take is filled here, so nothing is lost.
    if (job.Queue(item, tool, &band) != kResultSuccess) item(tool, &band);
  }
  job.Wait();
  job.Close();
  return true;
}

}  // namespace

void CFillTool::BeginFillPass() {
  if (fillPass_.ready != 0) return;
  GetCurrentColourARGB(&fillPass_.colour);
  fillPass_.paintParameter = GetPaintParameter();
  fillPass_.ready = 1;
}

// ---- the colour application ----

void CFillTool::ApplyFillColour(CanvasOpRecord* target, const Rect& rect) {
  if (target == nullptr || target->cells == nullptr || rect.IsEmpty()) return;
  BeginFillPass();
  vCProgress progress(100, vCString(), vCProgress::kModeProgress);
  bool outOfMemory = false;
  if (!RunInBands(fillBands, target, rect, Vec2{}, Vec2{}, ColourBandItem, kLeastBandedColourCells, this,
                  &outOfMemory))
    ApplyFillColourRows(target, rect);
  fillPass_ = FillPass{};
}

void CFillTool::ApplyFillColourRows(CanvasOpRecord* target, const Rect& rect) {
  if (target == nullptr || target->cells == nullptr || target->layer == nullptr) return;
  CPaintCellMap* map = target->cells->GetMap();
  const Rect area = ClipRectToRect(rect, map->GetBounds());
  if (area.IsEmpty()) return;
  BaseCompositeFunction = GetDefaultBlendFunction(2);
  const LayerBlendFunction blend = GetBlendFunction(blendMode, 2);

  // Called alone (on the main thread) it takes the backbone's values itself.
  const bool alone = fillPass_.ready == 0;
  if (alone) BeginFillPass();
  uint32_t f = fillPass_.colour;
  const float opacity = blendOpacity;
  const auto k = static_cast<uint32_t>(std::clamp(RoundCell(256.0f * opacity), 0, 256));
  f = (f & 0x00FFFFFFu) | (ScaledAlpha(f, k) << 24);
  const uint32_t fa = f >> 24;
  const bool paintLock = target->layer->preserveTransparency != 0;
  const PaintTargets targets = TargetsOf(fillPass_.paintParameter);
  if (alone) fillPass_ = FillPass{};
  const float t0 = effectiveTolerance;
  const int32_t columns = map->GetTileColumns();
  TransitAccess transit(map, f);

  // Most cells of a fill share their colour and coverage with the cell
  // before: the last new colour and weight are kept.
  uint32_t lastQ = 0, lastG = 0, lastN = 0, lastD = 0;
  bool known = false;
  for (int32_t y = area.top; y < area.bottom; ++y) {
    int32_t tileIndex = -1;
    CPaintCell* cells = nullptr;
    for (int32_t x = area.left; x < area.right; ++x) {
      const uint32_t g = transit.CoverageAt(x, y);
      if (g == 0) continue;
      const int32_t index = TileIndexOf(x, y, columns);
      if (index != tileIndex) {
        tileIndex = index;
        CPaintCellMap::CPaintCellTile* tile = map->GetTileLocked(index, 0);
        cells = tile != nullptr ? tile->GetCells() : nullptr;
      }
      if (cells == nullptr) continue;
      const float m = static_cast<float>(g) / 65535.0f;
      if (m < 0.001f) continue;
      CPaintCell& cell = cells[(y & kTileMask) * kTileSize + (x & kTileMask)];
      const uint32_t q = cell.colour;
      if (known && q == lastQ && g == lastG) {
        cell.colour = paintLock ? (q & 0xFF000000u) | (lastN & 0xFFFFFFu) : lastN;
        MoveGlossAndMetal(cell, targets, lastD);
        continue;
      }
      const uint32_t a = q >> 24;

      uint32_t n = 0;
      if (seedAlpha == 0) {
        if (g == 0xFFFFu) {
          n = f;
        } else {
          const uint32_t e =
              t0 == 0.0f ? 255u
                         : static_cast<uint32_t>(std::min(RoundCell(static_cast<float>(a) / t0), 255));
          uint32_t colour = 0;
          if (e == 0) {
            colour = f & 0xFFFFFFu;
          } else if (e == 255) {
            colour = q & 0xFFFFFFu;
          } else {
            const uint32_t big = 257u * e;
            const uint32_t fBig = 257u * fa;
            uint32_t ignored = 0;
            if (fBig == 0)
              colour = q & 0xFFFFFFu;
            else if (fBig == 65535u)
              colour = MoveLinear(f, q, big, 0);
            else
              colour = OverLinear(q, big, f, fBig, &ignored);
          }
          const auto t = static_cast<uint32_t>(std::clamp(RoundCell(255.0f * t0), 0, 255));
          n = (Step16(t, fa, g) << 24) | (colour & 0xFFFFFFu);
        }
      } else if (m > 0.999f) {
        n = blend(q, f, &ProgramGammaTable);
      } else if (a == 0) {
        n = (f & 0xFFFFFFu) | (ScaledAlpha(f, static_cast<uint32_t>(RoundCell(256.0f * m))) << 24);
      } else {
        // A soft rim over paint: the colour the seed colour was mixed with is
        // rebuilt and laid back over the new paint.
        uint32_t other = 0;
        for (int32_t c = 0; c < 3; ++c) {
          const int32_t shift = 16 - 8 * c;
          const float x0 = (static_cast<float>(Linear(q, shift)) / 4095.0f - linearSeed[c]) / (1.0f - m) +
                           linearSeed[c];
          other |= Channel(RoundCell(4095.0f * std::clamp(x0, 0.0f, 1.0f))) << shift;
        }
        const auto otherAlpha = static_cast<uint32_t>(std::clamp(RoundCell(static_cast<float>(a) * (1.0f - m)), 0, 255));
        other |= otherAlpha << 24;
        const uint32_t u = blend(other, f, &ProgramGammaTable);
        const uint32_t j = 257u * otherAlpha;
        const uint32_t uBig = 257u * (u >> 24);
        if (j == 0) {
          n = u;
        } else if (j == 65535u || uBig == 0) {
          n = other;
        } else if (uBig == 65535u) {
          n = MoveLinear(u, other, j, 255);
        } else {
          uint32_t over = 0;
          const uint32_t colour = OverLinear(other, j, u, uBig, &over);
          n = ((over >> 8) << 24) | colour;
        }
      }

      cell.colour = paintLock ? (q & 0xFF000000u) | (n & 0xFFFFFFu) : n;
      const auto d = static_cast<uint32_t>(
          std::clamp(RoundCell(static_cast<float>(g) * opacity / 255.9961f), 0, 256));
      MoveGlossAndMetal(cell, targets, d);
      lastQ = q;
      lastG = g;
      lastN = n;
      lastD = d;
      known = true;
    }
  }
}

// ---- the gradient and texture fill ----

ResultCode CFillTool::FillGradientOrTexture(CanvasOpRecord* target, const StrokeSample& start,
                                            const StrokeSample& end, Rect* rect) {
  if (rect != nullptr) *rect = Rect{};
  if (fillMode != 1 && fillMode != 2) return kResultSuccess;
  CFillToolServices* services = GetFillToolServices();
  CImage* texture = nullptr;
  if (fillMode == 2) {
    texture = services->GetFillTexture();
    // Under 2 x 2 a texture has no step between its rows or columns.
    if (texture == nullptr || texture->GetWidth() < 2 || texture->GetHeight() < 2) return kResultSuccess;
  } else if (services->GetCurrentGradient() == nullptr) {
    return kResultSuccess;
  }
  if (target == nullptr || target->cells == nullptr || canvas == nullptr) return kResultSuccess;

  Rect r = GetSelectionMaskBounds(canvas, 0);
  if (r.right - r.left <= 0 || r.bottom - r.top <= 0) r = Rect{0, 0, canvas->width, canvas->height};
  Vec2 s{static_cast<float>(RoundCell(start.x)), static_cast<float>(RoundCell(start.y))};
  Vec2 e{static_cast<float>(RoundCell(end.x)), static_cast<float>(RoundCell(end.y))};
  const float k = 0.2f + 3.8f * textureScale;
  const float dx = e.x - s.x;
  const float dy = e.y - s.y;
  if (dx * dx + dy * dy < 4.0f) {
    // A click: the texture at its own size, the radial kinds round the
    // click, the linear kinds down the box through its middle.
    const auto w = static_cast<float>(r.right - r.left);
    const auto h = static_cast<float>(r.bottom - r.top);
    if (fillMode == 2) {
      e = Vec2{s.x, s.y + static_cast<float>(texture->GetHeight() - 1) * (textureScaleOn != 0 ? k : 1.0f)};
    } else if (gradientType == 1 || gradientType == 2 || gradientType == 4) {
      e = Vec2{s.x, s.y + (w + h) / 2.0f};
    } else {
      s = Vec2{static_cast<float>(r.left) + w / 2.0f, static_cast<float>(r.top)};
      e = Vec2{s.x, static_cast<float>(r.bottom)};
    }
  }
  r = ClipRectToRect(r, Rect{0, 0, canvas->width, canvas->height});

  if (!r.IsEmpty()) {
    canvas->SnapshotRegion(r);
    // Tiles of partly protected cells are copied before any band paints.
    if (target->composite != nullptr) BackUpProtectedTiles(target, r);

    std::vector<float> colours;
    CImNav* textureNav = nullptr;
    FillPass pass;
    if (fillMode == 2) {
      const float v2 = (e.x - s.x) * (e.x - s.x) + (e.y - s.y) * (e.y - s.y);
      const float scale =
          textureScaleOn != 0 ? k : std::sqrt(v2) / static_cast<float>(texture->GetHeight() - 1);
      CImageBase* image = texture;
      if (scale < 0.5f) image = services->GetFillTextureLevel(static_cast<double>(scale));
      if (image != nullptr) textureNav = new CImNav(image);
      if (textureNav != nullptr && textureNav->IsValid() == 0) {
        delete textureNav;
        textureNav = nullptr;
      }
      pass.texture = textureNav;
      pass.textureWidth = texture->GetWidth();
      pass.textureHeight = texture->GetHeight();
    } else {
      // The gradient belongs to the main thread: its colours are sampled here
      // for the bands.
      colours.resize(static_cast<size_t>(kGradientSamples + 1) * 4);
      for (int32_t i = 0; i <= kGradientSamples; ++i) {
        ColourRecord c;
        services->GradientColourAt(static_cast<float>(i) / kGradientSamples, gradientReverse, &c);
        float* at = &colours[static_cast<size_t>(i) * 4];
        at[0] = c.red * 255.0f;
        at[1] = c.green * 255.0f;
        at[2] = c.blue * 255.0f;
        at[3] = c.alpha * 255.0f;
      }
      pass.colours = colours.data();
    }
    const bool painting = pass.colours != nullptr || pass.texture != nullptr;
    ResultCode result = kResultSuccess;
    if (painting) {
      fillPass_ = pass;
      BeginFillPass();
      vCProgress progress(100, vCString(), vCProgress::kModeProgress);
      bool outOfMemory = false;
      if (!RunInBands(fillBands, target, r, s, e, GradientBandItem, kLeastBandedGradientCells, this, &outOfMemory)) {
        if (outOfMemory)
          result = kResultOutOfMemory;
        else
          FillGradientRows(target, r, s, e);
      }
      fillPass_ = FillPass{};
    }
    delete textureNav;
    if (result != kResultSuccess) return result;
  }
  if (rect != nullptr) *rect = r;
  EndFillStep();
  return kResultHandled;
}

void CFillTool::FillGradientRowsPlain(CanvasOpRecord* target, const Rect& rect, Vec2 s, Vec2 e) {
  const FillPass pass = fillPass_;
  if (target == nullptr || target->cells == nullptr || target->layer == nullptr) return;
  if (pass.colours == nullptr && pass.texture == nullptr) return;
  const Vec2 v{e.x - s.x, e.y - s.y};
  const float l2 = v.x * v.x + v.y * v.y;
  if (!(l2 > 0.0f)) return;
  const float l = std::sqrt(l2);
  const Vec2 d{v.x / l, v.y / l};
  const Vec2 q{-v.y, v.x};
  CPaintCellMap* map = target->cells->GetMap();
  const Rect area = ClipRectToRect(rect, map->GetBounds());
  if (area.IsEmpty()) return;

  BaseCompositeFunction = GetDefaultBlendFunction(2);
  const LayerBlendFunction blend = GetBlendFunction(blendMode, 2);
  const PaintTargets targets = TargetsOf(pass.paintParameter);
  const float o = std::atan2(v.x, v.y) / kTwoPi + 1.25f;
  const float opacity = blendOpacity;
  const bool paintLock = target->layer->preserveTransparency != 0;
  const CImNav16* protection = target->composite != nullptr ? target->selection : nullptr;

  float n = 0.0f;
  int32_t imageWidth = 0;
  int32_t imageHeight = 0;
  if (pass.texture != nullptr) {
    const float k = textureScaleOn != 0 ? 0.2f + 3.8f * textureScale
                                        : l / static_cast<float>(pass.textureHeight - 1);
    imageWidth = pass.texture->GetWidth();
    imageHeight = pass.texture->GetHeight();
    n = static_cast<float>(imageHeight - 1) / static_cast<float>(pass.textureHeight - 1) * (1.0f / k);
  }

  const int32_t columns = map->GetTileColumns();
  ChangedCells changed(canvas, lock);
  for (int32_t y = area.top; y < area.bottom; ++y) {
    int32_t tileIndex = -1;
    CPaintCell* cells = nullptr;
    int32_t rowFirst = INT32_MAX, rowLast = -1;
    for (int32_t x = area.left; x < area.right; ++x) {
      const int32_t index = TileIndexOf(x, y, columns);
      if (index != tileIndex) {
        tileIndex = index;
        CPaintCellMap::CPaintCellTile* tile = map->GetTileLocked(index, paintLock ? 1 : 0);
        cells = tile != nullptr ? tile->GetCells() : nullptr;
      }
      if (cells == nullptr) continue;
      CPaintCell& cell = cells[(y & kTileMask) * kTileSize + (x & kTileMask)];
      if (paintLock && (cell.colour >> 24) == 0) continue;
      if (protection != nullptr) {
        const uint32_t value = fill_cells::ProtectionAt(protection, x, y);
        const uint32_t p1 = value & 0xFF, p2 = value >> 8;
        if (255u - ((255u - p1) * (255u - p2)) / 255u == 255u) continue;
      }

      const Vec2 r{s.x - static_cast<float>(x), s.y - static_cast<float>(y)};
      uint32_t colour = 0;
      if (pass.texture != nullptr) {
        float i = -n * (r.x * d.y - r.y * d.x);
        float j = -n * (r.y * d.y + r.x * d.x);
        if (textureFlipHorizontal != 0) i = static_cast<float>(imageWidth - 1) - i;
        if (textureFlipVertical != 0) j = static_cast<float>(imageHeight - 1) - j;
        CPixel sampled = 0;
        pass.texture->SampleWrapped(&sampled, RoundCell(65536.0f * i), RoundCell(65536.0f * j));
        colour = sampled;
        if (opacity < 1.0f) {
          const auto alpha = static_cast<uint32_t>(
              std::clamp(RoundCell(static_cast<float>(colour >> 24) * opacity), 0, 255));
          colour = (colour & 0xFFFFFFu) | (alpha << 24);
        }
      } else {
        const float along = (r.y * q.x - r.x * q.y) / l2;
        float t = 0.0f;
        switch (gradientType) {
          case 1: t = std::sqrt(r.x * r.x + r.y * r.y) / l; break;
          case 2: t = std::fmod(std::atan2(r.y, r.x) / kTwoPi + o, 1.0f); break;
          case 3: t = std::fabs(along); break;
          case 4: t = std::fabs((r.y * v.x - r.x * v.y) / l2) + std::fabs(along); break;
          default: t = along; break;
        }
        const float position = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(kGradientSamples);
        const auto at = std::min(static_cast<int32_t>(position), kGradientSamples - 1);
        const float fraction = position - static_cast<float>(at);
        const float* lo = pass.colours + static_cast<size_t>(at) * 4;
        const float* hi = lo + 4;
        uint32_t channels[4];
        for (int32_t c = 0; c < 4; ++c) {
          const float value = lo[c] + (hi[c] - lo[c]) * fraction;
          channels[c] = static_cast<uint32_t>(std::clamp(RoundCell(c == 3 ? value * opacity : value), 0, 255));
        }
        colour = Pack(channels[3], channels[0], channels[1], channels[2]);
      }

      const uint32_t a = colour >> 24;
      if (a == 0) continue;
      const uint32_t before = cell.colour >> 24;
      const uint32_t w = ((256u - a) * cell.height) >> 8;
      cell.height = static_cast<uint16_t>(std::min(before * w / a, w));
      const uint32_t mixed = blend(cell.colour, colour, &ProgramGammaTable);
      cell.colour = paintLock ? (cell.colour & 0xFF000000u) | (mixed & 0xFFFFFFu) : mixed;
      MoveGlossAndMetal(cell, targets, a);
      rowFirst = std::min(rowFirst, x);
      rowLast = x;
    }
    changed.Row(y, rowFirst, rowLast);
  }
}

// The gradient rows' fast form: each row's colours first (a row made once
// when the line runs across the rows and the type measures along it alone:
// every row then has the same colours), then the cells a tile span at a time.
// It paints exactly what the plain form paints, cell for cell; textures keep
// the plain form.
void CFillTool::FillGradientRows(CanvasOpRecord* target, const Rect& rect, Vec2 s, Vec2 e) {
  const FillPass pass = fillPass_;
  if (referenceRows != 0 || pass.colours == nullptr) {
    FillGradientRowsPlain(target, rect, s, e);
    return;
  }
  if (target == nullptr || target->cells == nullptr || target->layer == nullptr) return;
  const Vec2 v{e.x - s.x, e.y - s.y};
  const float l2 = v.x * v.x + v.y * v.y;
  if (!(l2 > 0.0f)) return;
  const float l = std::sqrt(l2);
  const Vec2 q{-v.y, v.x};
  CPaintCellMap* map = target->cells->GetMap();
  const Rect area = ClipRectToRect(rect, map->GetBounds());
  if (area.IsEmpty()) return;

  BaseCompositeFunction = GetDefaultBlendFunction(2);
  const LayerBlendFunction blend = GetBlendFunction(blendMode, 2);
  // Source-over takes an opaque colour as it is.
  const bool over = blend == GetDefaultBlendFunction(2);
  const PaintTargets targets = TargetsOf(pass.paintParameter);
  const float o = std::atan2(v.x, v.y) / kTwoPi + 1.25f;
  const float opacity = blendOpacity;
  const bool paintLock = target->layer->preserveTransparency != 0;
  const CImNav16* protection = target->composite != nullptr ? target->selection : nullptr;

  const int32_t width = area.right - area.left;
  std::vector<uint32_t> row(static_cast<size_t>(width));
  std::vector<float> measures(static_cast<size_t>(width));
  // r.y x q.x is a zero then, whatever the row, and the measure the same.
  const bool sameRows = (gradientType == 0 || gradientType == 3) && q.x == 0.0f;
  bool made = false;
  bool opaque = true;  // every colour of the row
  // An opaque colour's steps of the metal and the gloss (with the flag
  // cleared) toward their targets, by the value they start from.
  uint8_t metalSteps[256];
  uint8_t glossSteps[256];
  for (uint32_t value = 0; value < 256; ++value) {
    metalSteps[value] = static_cast<uint8_t>(CellStep(value, targets.metal, 255u));
    glossSteps[value] = static_cast<uint8_t>(CellStep(value & 0xFEu, targets.gloss, 255u) & 0xFEu);
  }

  const int32_t columns = map->GetTileColumns();
  ChangedCells changed(canvas, lock);
  for (int32_t y = area.top; y < area.bottom; ++y) {
    if (!made || !sameRows) {
      opaque = true;
      // The measure of the row first, a loop of one type each, then the
      // colours it picks.
      float* t = measures.data();
      const float ry = s.y - static_cast<float>(y);
      switch (gradientType) {
        case 1:
          for (int32_t i = 0; i < width; ++i) {
            const float rx = s.x - static_cast<float>(area.left + i);
            t[i] = std::sqrt(rx * rx + ry * ry) / l;
          }
          break;
        case 2:
          for (int32_t i = 0; i < width; ++i) {
            const float rx = s.x - static_cast<float>(area.left + i);
            t[i] = std::fmod(std::atan2(ry, rx) / kTwoPi + o, 1.0f);
          }
          break;
        case 3:
          for (int32_t i = 0; i < width; ++i) {
            const float rx = s.x - static_cast<float>(area.left + i);
            t[i] = std::fabs((ry * q.x - rx * q.y) / l2);
          }
          break;
        case 4:
          for (int32_t i = 0; i < width; ++i) {
            const float rx = s.x - static_cast<float>(area.left + i);
            t[i] = std::fabs((ry * v.x - rx * v.y) / l2) + std::fabs((ry * q.x - rx * q.y) / l2);
          }
          break;
        default:
          for (int32_t i = 0; i < width; ++i) {
            const float rx = s.x - static_cast<float>(area.left + i);
            t[i] = (ry * q.x - rx * q.y) / l2;
          }
          break;
      }
      for (int32_t i = 0; i < width; ++i) {
        const float position = std::clamp(t[i], 0.0f, 1.0f) * static_cast<float>(kGradientSamples);
        const auto at = std::min(static_cast<int32_t>(position), kGradientSamples - 1);
        const float fraction = position - static_cast<float>(at);
        const float* lo = pass.colours + static_cast<size_t>(at) * 4;
        const float* hi = lo + 4;
        // x 1 leaves a colour channel as it is: all four go alike.
        const float scale[4] = {1.0f, 1.0f, 1.0f, opacity};
        uint32_t channels[4];
        for (int32_t c = 0; c < 4; ++c) channels[c] = RoundChannel((lo[c] + (hi[c] - lo[c]) * fraction) * scale[c]);
        row[static_cast<size_t>(i)] = Pack(channels[3], channels[0], channels[1], channels[2]);
        if (channels[3] != 255) opaque = false;
      }
      made = true;
    }

    int32_t rowFirst = INT32_MAX, rowLast = -1;
    // Opaque colours laid over with source-over, with nothing protected or
    // locked: every cell takes its colour, and the steps toward the targets
    // are the same for every cell.
    const bool plainOpaque = over && !paintLock && protection == nullptr && opaque;
    for (int32_t x = area.left; x < area.right;) {
      const int32_t spanEnd = std::min(area.right, (x | kTileMask) + 1);
      CPaintCellMap::CPaintCellTile* tile = map->GetTileLocked(TileIndexOf(x, y, columns), paintLock ? 1 : 0);
      CPaintCell* cells = tile != nullptr ? tile->GetCells() : nullptr;
      if (cells == nullptr) {
        x = spanEnd;
        continue;
      }
      CPaintCell* rowCells = cells + (y & kTileMask) * kTileSize;
      if (plainOpaque) {
        const uint32_t* colours = row.data() + (x - area.left);
        CPaintCell* span = rowCells + (x & kTileMask);
        const int32_t n = spanEnd - x;
        for (int32_t i = 0; i < n; ++i) {
          CPaintCell& cell = span[i];
          const uint32_t w = cell.height >> 8u;
          cell.height = static_cast<uint16_t>(std::min((cell.colour >> 24) * w / 255u, w));
          cell.colour = colours[i];
          cell.metal = metalSteps[cell.metal];
          cell.gloss = glossSteps[cell.gloss];
        }
        rowFirst = std::min(rowFirst, x);
        rowLast = spanEnd - 1;
        x = spanEnd;
        continue;
      }
      for (; x < spanEnd; ++x) {
        CPaintCell& cell = rowCells[x & kTileMask];
        if (paintLock && (cell.colour >> 24) == 0) continue;
        if (protection != nullptr) {
          const uint32_t value = fill_cells::ProtectionAt(protection, x, y);
          const uint32_t p1 = value & 0xFF, p2 = value >> 8;
          if (255u - ((255u - p1) * (255u - p2)) / 255u == 255u) continue;
        }
        const uint32_t colour = row[static_cast<size_t>(x - area.left)];
        const uint32_t a = colour >> 24;
        if (a == 0) continue;
        const uint32_t before = cell.colour >> 24;
        const uint32_t w = ((256u - a) * cell.height) >> 8;
        // Opaque colours divide by a constant, which needs no division.
        cell.height = static_cast<uint16_t>(std::min(a == 255 ? before * w / 255u : before * w / a, w));
        const uint32_t mixed = over && a == 255 ? colour : blend(cell.colour, colour, &ProgramGammaTable);
        cell.colour = paintLock ? (cell.colour & 0xFF000000u) | (mixed & 0xFFFFFFu) : mixed;
        MoveGlossAndMetal(cell, targets, a);
        rowFirst = std::min(rowFirst, x);
        rowLast = x;
      }
    }
    changed.Row(y, rowFirst, rowLast);
  }
}
