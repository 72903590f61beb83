// The passes of one watercolour dab over the layer and the tool's two 80 x 80
// images: the diffusion of the wet buffer, the dab mask (a disc that grows
// through wet paint), the pick-up of wet paint into the wet buffer and the
// deposit of the wet buffer onto the layer (or into its transit tiles).
#include <algorithm>
#include <cmath>
#include <optional>

#include "app/canvas/canvas.h"
#include "app/cells/paint_mixing.h"
#include "app/tools/base/cell_pass.h"
#include "app/tools/base/dab_rendering.h"
#include "app/tools/painting/watercolour/watercolour.h"
#include "framework/core/job_group.h"
#include "framework/imaging/bands.h"
#include "framework/imaging/blur.h"

namespace {

constexpr int32_t kLeastDiffusionBand = 4;

// Nearest, ties to even; far-off positions stay far off.
int32_t RoundCell(double v) {
  if (!(v > -1e9)) return -1000000000;
  if (v > 1e9) return 1000000000;
  return RoundToEven(v);
}

uint32_t WithAlpha(uint32_t colour, uint32_t alpha) { return (colour & 0x00FFFFFFu) | ((alpha & 0xFFu) << 24); }

// A colour channel (or the last byte) of four cells' worth of filter.
uint32_t ChannelOf(uint32_t word, int32_t shift) { return (word >> shift) & 0xFFu; }

// The 1-2-1 filter over a line of cells held apart from the buffer: the ends
// take the mean with their one neighbour, the others (l + 2q + r + 2) / 4 per
// channel and (l + 2q + r + lastRound) / 4 for the last byte.
void FilterLine(const CPaintCell* in, int32_t count, uint32_t lastRound, CPaintCell* const* out) {
  for (int32_t i = 0; i < count; ++i) {
    const CPaintCell& q = in[i];
    CPaintCell& cell = *out[i];
    uint32_t colour = 0;
    uint32_t last = 0;
    if (i == 0 || i == count - 1) {
      const CPaintCell& n = in[i == 0 ? 1 : count - 2];
      for (int32_t shift = 0; shift < 32; shift += 8)
        colour |= ((ChannelOf(q.colour, shift) + ChannelOf(n.colour, shift) + 1) / 2) << shift;
      last = (uint32_t{q.metal} + n.metal + 1) / 2;
    } else {
      const CPaintCell& l = in[i - 1];
      const CPaintCell& r = in[i + 1];
      for (int32_t shift = 0; shift < 32; shift += 8)
        colour |= ((ChannelOf(l.colour, shift) + 2 * ChannelOf(q.colour, shift) + ChannelOf(r.colour, shift) + 2) / 4)
                  << shift;
      last = (uint32_t{l.metal} + 2u * q.metal + r.metal + lastRound) / 4;
    }
    cell.colour = colour;
    cell.metal = static_cast<uint8_t>(last);
  }
}

ResultCode DiffuseItem(void* tool, void* job) {
  auto* self = static_cast<CWaterColour*>(tool);
  const auto* band = static_cast<const DiffuseBandJobRecord*>(job);
  return band->rows != 0 ? self->DiffuseWetBufferRows(band->first, band->count)
                         : self->DiffuseWetBufferColumns(band->first, band->count);
}

// The watercolour's idea of wet paint under the dab: the cell's flag, or with
// transit deposit its coverage in the transit tiles.
class Wetness {
 public:
  Wetness(CLayerCellPass& cells, int32_t transit) : cells_(cells) {
    if (transit != 0 && cells.GetMap() != nullptr) transit_.emplace(cells.GetMap(), 0u);
  }
  int32_t At(int32_t x, int32_t y) {
    if (cells_.Contains(x, y) == 0) return 0;
    if (transit_) return transit_->CoverageAt(x, y) != 0 ? 1 : 0;
    const CPaintCell* cell = cells_.Find(x, y);
    return cell != nullptr && cell->GetFlag() != 0 ? 1 : 0;
  }

 private:
  CLayerCellPass& cells_;
  std::optional<TransitAccess> transit_;
};

// The mask value at a mask position (absolute in the 80 x 80 image), 0
// outside the active area.
uint16_t MaskAt(const CImNav16& mask, const Rect& area, int32_t x, int32_t y) {
  if (x < area.left || y < area.top || x >= area.right || y >= area.bottom) return 0;
  return mask.GetRow(y - area.top)[x - area.left];
}
void SetMask(const CImNav16& mask, const Rect& area, int32_t x, int32_t y, uint16_t value) {
  mask.GetRow(y - area.top)[x - area.left] = value;
}

// Where a canvas column or row lies in the images, in floats.
struct LocalPosition {
  float x = 0.0f;
  float y = 0.0f;
};

// How the pick-up and the deposit read the images at a layer cell: the
// nearest cell inside the active area, or bilinearly at a box held at a
// scale.
class ImageReader {
 public:
  ImageReader(const WetDab& dab, const CImNav16& mask, const CPaintCellMap::CPaintCellTileNav& wet)
      : dab_(dab), mask_(mask), wet_(wet) {}

  LocalPosition At(int32_t c, int32_t r) const {
    return {kWetBufferCentre + static_cast<float>(c - dab_.cx) * dab_.scale,
            kWetBufferCentre + static_cast<float>(r - dab_.cy) * dab_.scale};
  }
  // The nearest image cell, relative to the active area.
  int32_t NearestX(const LocalPosition& p) const {
    return std::clamp(RoundToEven(static_cast<double>(p.x)), dab_.area.left, dab_.area.right - 1) - dab_.area.left;
  }
  int32_t NearestY(const LocalPosition& p) const {
    return std::clamp(RoundToEven(static_cast<double>(p.y)), dab_.area.top, dab_.area.bottom - 1) - dab_.area.top;
  }
  int32_t Fixed(float v, int32_t origin) const {
    return RoundToEven((static_cast<double>(v) - origin) * 65536.0);
  }
  uint32_t Mask(const LocalPosition& p) const {
    if (dab_.held == dab_.box) return mask_.GetRow(NearestY(p))[NearestX(p)];
    return mask_.Sample16(Fixed(p.x, dab_.area.left), Fixed(p.y, dab_.area.top));
  }
  CPaintCell& Nearest(const LocalPosition& p) const { return wet_.GetRow(NearestY(p))[NearestX(p)]; }
  CPixel Colour(const LocalPosition& p) const {
    if (dab_.held == dab_.box) return Nearest(p).colour;
    CPixel out = 0;
    wet_.SampleColour(&out, Fixed(p.x, dab_.area.left), Fixed(p.y, dab_.area.top));
    return out;
  }

 private:
  const WetDab& dab_;
  const CImNav16& mask_;
  const CPaintCellMap::CPaintCellTileNav& wet_;
};

bool InsideDab(const WetDab& dab, int32_t c, int32_t r) {
  const float dx = static_cast<float>(c) - dab.x;
  const float dy = static_cast<float>(r) - dab.y;
  return dx * dx + dy * dy < dab.radius * dab.radius;
}

// One side of one ring of the mask's growth; the row walk of the top and
// bottom sides, and the column walk (rows and columns exchanged) of the left
// and right sides. `columns` marks the column walk, `far` the bottom or right
// side.
void GrowMaskSide(const WetDab& dab, Wetness& wet, const CImNav16& mask, int32_t ring, int32_t columns, int32_t far,
                  int32_t* growing) {
  if (*growing == 0) return;
  const Rect& rect = dab.rect;
  const Rect& area = dab.area;
  const int32_t j = std::max(ring, 0);
  // "Across" is the fixed row (or column) of the side, "along" the walk.
  const int32_t centreAcross = columns != 0 ? dab.cx : dab.cy;
  const int32_t centreAlong = columns != 0 ? dab.cy : dab.cx;
  const int32_t across = far != 0 ? centreAcross + j : centreAcross - j;
  const int32_t acrossLow = columns != 0 ? rect.left : rect.top;
  const int32_t acrossHigh = columns != 0 ? rect.right : rect.bottom;
  const int32_t alongLow = columns != 0 ? rect.top : rect.left;
  const int32_t alongHigh = columns != 0 ? rect.bottom : rect.right;
  const int32_t areaAcrossLow = columns != 0 ? area.left : area.top;
  const int32_t areaAcrossHigh = columns != 0 ? area.right : area.bottom;
  const int32_t areaAlongLow = columns != 0 ? area.top : area.left;
  const int32_t areaAlongHigh = columns != 0 ? area.bottom : area.right;
  const int32_t local = kWetBufferCentre + (across - centreAcross) * dab.held / dab.box;
  const int32_t inner = far != 0 ? local - 1 : local + 1;
  if (across < acrossLow || across >= acrossHigh || local < areaAcrossLow || local >= areaAcrossHigh ||
      inner < areaAcrossLow || inner >= areaAcrossHigh || centreAlong - j >= alongHigh)
    return;

  const auto maskAt = [&](int32_t alongLocal, int32_t acrossLocal) -> uint16_t {
    return columns != 0 ? MaskAt(mask, area, acrossLocal, alongLocal) : MaskAt(mask, area, alongLocal, acrossLocal);
  };
  int32_t metWet = 0;
  for (int32_t along = centreAlong - j; along <= centreAlong + j; ++along) {
    const int32_t alongLocal = kWetBufferCentre + (along - centreAlong) * dab.held / dab.box;
    if (along < alongLow || alongLocal < areaAlongLow) continue;
    if (along >= alongHigh || alongLocal >= areaAlongHigh) break;
    const int32_t c = columns != 0 ? across : along;
    const int32_t r = columns != 0 ? along : across;
    if (!InsideDab(dab, c, r)) continue;
    if (maskAt(alongLocal, local) != 0) {
      // A cell already in the mask keeps its side growing, in rows as in
      // columns: a side that stopped there would leave a wet trail running
      // along the walk ungrown, and the brush would paint a wash across the
      // canvas but a tube down it.
      metWet = 1;
      continue;
    }
    if (wet.At(c, r) == 0) continue;
    metWet = 1;
    const int32_t neighbours = (maskAt(alongLocal - 1, inner) != 0 ? 1 : 0) + (maskAt(alongLocal, inner) != 0 ? 1 : 0) +
                               (maskAt(alongLocal + 1, inner) != 0 ? 1 : 0);
    if (neighbours >= 2) {
      if (columns != 0)
        SetMask(mask, area, local, alongLocal, 0xFFFF);
      else
        SetMask(mask, area, alongLocal, local, 0xFFFF);
    }
  }
  if (metWet == 0) *growing = 0;
}

// The transit value moved as the deposit moves it: x toward y by a, then y
// toward that by b (8-bit weights).
uint32_t StepTransit(uint32_t x, uint32_t y, uint32_t a, uint32_t b) {
  x = CellStep(x, y, a);
  return CellStep(y, x, b);
}

}  // namespace

int32_t CWaterColour::PaintLeftFactor(int32_t painted) const {
  if (uniformCoverage != 0) return 0x10000;
  const float l = modulatedPaintLoad;
  const double used = (1.0 - l / (1.0 - (1.0 - l) * 0.75)) * painted * 1000.0;
  return 0x10000 - std::min(RoundCell(used), 0x10000);
}

WetDab CWaterColour::MeasureDab(float x, float y, float size, int32_t canvasWidth, int32_t canvasHeight) const {
  WetDab dab;
  dab.x = x;
  dab.y = y;
  dab.size = size;
  dab.radius = size / 2.0f;
  dab.cx = RoundCell(x);
  dab.cy = RoundCell(y);
  dab.box = std::max(RoundCell(size) + 2, 10);
  dab.held = std::min(dab.box, kLargestUnscaledBox);
  dab.scale = static_cast<float>(dab.held) / static_cast<float>(dab.box);
  const int32_t left = dab.cx - dab.box / 2;
  const int32_t top = dab.cy - dab.box / 2;
  dab.rect = Rect{std::max(left, 0), std::max(top, 0), std::min(left + dab.box, canvasWidth),
                  std::min(top + dab.box, canvasHeight)};
  if (dab.rect.right < dab.rect.left) dab.rect.right = dab.rect.left;
  if (dab.rect.bottom < dab.rect.top) dab.rect.bottom = dab.rect.top;
  const int32_t corner = kWetBufferCentre - (dab.held + 2) / 2;
  dab.area = Rect{corner, corner, corner + dab.held + 2, corner + dab.held + 2};
  dab.paintLeft = PaintLeftFactor(segmentCount);
  return dab;
}

// ---- the diffusion of the wet buffer ----

ResultCode CWaterColour::DiffuseWetBuffer() {
  const Rect area = dab_.area;
  const int32_t width = area.right - area.left;
  const int32_t height = area.bottom - area.top;
  if (!WetDab::PaysForBands(int64_t{width} * height)) {
    const ResultCode rows = DiffuseWetBufferRows(0, height);
    if (rows != kResultSuccess) return rows;
    return DiffuseWetBufferColumns(0, width);
  }
  const int32_t bands = BandJobCount();
  if (diffusionJobs.SetCount(bands) != kResultSuccess) return kResultOutOfMemory;
  for (int32_t rows = 1; rows >= 0; --rows) {
    const int32_t lines = rows != 0 ? height : width;
    const int32_t perBand = BandLines(lines, bands, kLeastDiffusionBand);
    WorkJob job(0xFFFFFFFFu);
    for (int32_t k = 0; k < bands && k * perBand < lines; ++k) {
      DiffuseBandJobRecord& band = diffusionJobs.data[k];
      band = DiffuseBandJobRecord{area, k * perBand, std::min(perBand, lines - k * perBand), rows};
      if (job.Queue(DiffuseItem, this, &band) != kResultSuccess) DiffuseItem(this, &band);
    }
    job.Wait();
    job.Close();
  }
  return kResultSuccess;
}

ResultCode CWaterColour::DiffuseWetBufferRows(int32_t first, int32_t count) {
  CPaintCellMap::CPaintCellTileNav nav(&wetBuffer, &dab_.area);
  if (nav.IsValid() == 0 || nav.GetCells() == nullptr) return kResultOutOfMemory;
  const int32_t width = nav.GetWidth();
  if (width < 3) return kResultSuccess;
  CPaintCell line[kWetBufferSide];
  CPaintCell* out[kWetBufferSide];
  for (int32_t y = first; y < first + count && y < nav.GetHeight(); ++y) {
    CPaintCell* row = nav.GetRow(y);
    for (int32_t i = 0; i < width; ++i) {
      line[i] = row[i];
      out[i] = row + i;
    }
    FilterLine(line, width, 1, out);
  }
  return kResultSuccess;
}

ResultCode CWaterColour::DiffuseWetBufferColumns(int32_t first, int32_t count) {
  CPaintCellMap::CPaintCellTileNav nav(&wetBuffer, &dab_.area);
  if (nav.IsValid() == 0 || nav.GetCells() == nullptr) return kResultOutOfMemory;
  const int32_t height = nav.GetHeight();
  if (height < 3) return kResultSuccess;
  CPaintCell line[kWetBufferSide];
  CPaintCell* out[kWetBufferSide];
  for (int32_t x = first; x < first + count && x < nav.GetWidth(); ++x) {
    for (int32_t i = 0; i < height; ++i) {
      out[i] = nav.GetRow(i) + x;
      line[i] = *out[i];
    }
    FilterLine(line, height, 2, out);
    // Every cell may take part in one pick-up again.
    for (int32_t i = 0; i < height; ++i) out[i]->gloss = 0;
  }
  return kResultSuccess;
}

// ---- the dab mask ----

void CWaterColour::BuildDabMask(CanvasOpRecord* target, CImNav16* mask) {
  const WetDab& dab = dab_;
  const Rect& area = dab.area;
  // The disc, in local cells around the dab's true centre.
  const float f = std::min(dab.size / 4.0f, 20.0f);
  const float ox = static_cast<float>(dab.cx) - dab.x - kWetBufferCentre;
  const float oy = static_cast<float>(dab.cy) - dab.y - kWetBufferCentre;
  for (int32_t y = area.top; y < area.bottom; ++y) {
    uint16_t* row = mask->GetRow(y - area.top);
    const float dy = static_cast<float>(y) + oy;
    for (int32_t x = area.left; x < area.right; ++x) {
      const float dx = static_cast<float>(x) + ox;
      row[x - area.left] = dx * dx + dy * dy < f * f ? 0xFFFF : 0;
    }
  }

  // The growth through the wet cells, ring by ring from just inside the
  // disc, while some side still meets wet paint.
  CLayerCellPass cells(this, target);
  Wetness wet(cells, transitDeposit);
  int32_t growing[4] = {1, 1, 1, 1};  // top, bottom, left, right
  const auto start = static_cast<int32_t>(-(dab.size / 2.0f) * 0.5f / std::sqrt(2.0f));
  for (int32_t ring = -1 - start; ring < dab.box / 2; ++ring) {
    GrowMaskSide(dab, wet, *mask, ring, 0, 0, &growing[0]);
    GrowMaskSide(dab, wet, *mask, ring, 0, 1, &growing[1]);
    GrowMaskSide(dab, wet, *mask, ring, 1, 0, &growing[2]);
    GrowMaskSide(dab, wet, *mask, ring, 1, 1, &growing[3]);
    if (growing[0] == 0 && growing[1] == 0 && growing[2] == 0 && growing[3] == 0) break;
  }

  const float radius = (dab.size / 18.0f + std::min(size * dab.pressure * 20.0f, 6.0f)) * dab.scale;
  BlurNav16(mask, radius);
}

ResultCode CWaterColour::NormaliseDabMask() {
  CImNav16 mask(&dabMask, &dab_.area);
  if (mask.IsValid() == 0) return kResultOutOfMemory;
  uint32_t largest = 0;
  for (int32_t y = 0; y < mask.GetHeight(); ++y) {
    const uint16_t* row = mask.GetRow(y);
    for (int32_t x = 0; x < mask.GetWidth(); ++x) largest = std::max<uint32_t>(largest, row[x]);
  }
  if (largest == 0 || largest >= 0xFFFF) return kResultSuccess;
  for (int32_t y = 0; y < mask.GetHeight(); ++y) {
    uint16_t* row = mask.GetRow(y);
    for (int32_t x = 0; x < mask.GetWidth(); ++x) row[x] = static_cast<uint16_t>(row[x] * 0xFFFFu / largest);
  }
  return kResultSuccess;
}

// ---- the pick-up ----

ResultCode CWaterColour::PickUpWetPaint(const DabBandJob& job) {
  const WetDab& dab = dab_;
  if (dab.mask == nullptr || dab.wet == nullptr) return kResultOutOfMemory;
  CLayerCellPass cells(this, job.target);
  if (cells.IsValid() == 0) return kResultSuccess;  // the tiles are not in memory
  const ImageReader images(dab, *dab.mask, *dab.wet);

  const float o = modulatedPickupComplement;
  float tint = (1.0f - o) * 10.0f / 255.0f;
  float strength = (o * o * 160.0f + 20.0f) / 65535.0f;
  if (uniformCoverage != 0) {
    const float u = std::min((1.0f - modulatedPaintLoad) * static_cast<float>(segmentCount) / 10.0f, 1.0f);
    tint *= u;
    strength *= u;
  }
  const uint32_t own = dab.colour | 0xFF000000u;
  const int32_t paint = dab.paintParameter;

  const int32_t top = job.rect.top + job.firstRow;
  for (int32_t r = top; r < top + job.rowCount; ++r) {
    for (int32_t c = job.rect.left; c < job.rect.right; ++c) {
      if (!InsideDab(dab, c, r)) continue;
      const CPaintCell* cell = cells.Find(c, r);
      if (cell == nullptr) continue;  // the pick-up makes no tiles
      const LocalPosition at = images.At(c, r);
      int64_t n = 0x10000;
      if (uniformCoverage == 0) {
        n = (int64_t{images.Mask(at)} * dab.paintLeft) >> 16;
        if (n == 0) continue;
      }
      const uint32_t a = PixelAlpha(cell->colour);
      if (a == 0 || cell->GetFlag() == 0) continue;
      CPaintCell& w = images.Nearest(at);
      if (w.gloss != 0) continue;  // picked up since the last diffusion

      CPixel mixed = 0;
      DepositAndLerp(&mixed, w.colour | 0xFF000000u, WithAlpha(cell->colour, 2 * a / 3), own, tint);
      const uint32_t aw = PixelAlpha(w.colour);
      const auto v = static_cast<uint32_t>(RoundCell(static_cast<double>(n) * strength));
      const uint32_t moved = aw > a ? aw - ((aw - a) * v + 127) / 256 : aw + ((a - aw) * v + 127) / 256;
      w.colour = (mixed & 0x00FFFFFFu) | (std::min(moved, 255u) << 24);
      w.gloss = 1;
      const auto last = static_cast<int32_t>((uint32_t{w.metal} * aw + uint32_t{cell->metal} * a) / (aw + a));
      w.metal = static_cast<uint8_t>((last + ((paint - last) >> 5)) & 0xFF);
    }
  }
  return kResultSuccess;
}

// ---- the deposit ----

ResultCode CWaterColour::DepositWetPaint(const DabBandJob& job) {
  const WetDab& dab = dab_;
  const float d = modulatedDilution;
  const float edgeStrength = d < 0.5f ? 0.5f : 1.0f - d;
  const float edgeBand = d < 0.5f ? 0.35f + 0.15f * (1.0f - 2.0f * d) : 0.35f;
  // 0.39999998 is 1 - 0.6 in single precision.
  const float floorLevel = d < 0.5f ? 0.6f + 0.39999998f * (1.0f - 2.0f * d) : 0.6f * (1.0f - (2.0f * d - 1.0f));

  if (dab.mask == nullptr || dab.wet == nullptr) return kResultOutOfMemory;
  CLayerCellPass cells(this, job.target);
  if (cells.IsValid() == 0) return kResultSuccess;
  const ImageReader images(dab, *dab.mask, *dab.wet);
  std::optional<TransitAccess> transit;
  if (transitDeposit != 0) transit.emplace(cells.GetMap(), dab.colour);

  const int32_t canvasWidth = canvas != nullptr ? canvas->width : cells.GetWidth();
  const int32_t canvasHeight = canvas != nullptr ? canvas->height : cells.GetHeight();
  const PaperGrainField grain(job.target, canvasWidth, canvasHeight);
  const int32_t grainRange = dab.grainMaximum - dab.grainMinimum;
  const bool grainOn = grain.IsOn() != 0 && grainRange != 0;
  const float quarter = dab.radius / 2.0f;

  const int32_t top = job.rect.top + job.firstRow;
  for (int32_t r = top; r < top + job.rowCount; ++r) {
    PaperGrainField::Rows grainRows{};
    int64_t grainColumn = 0;
    if (grainOn) {
      grainRows = grain.RowsAt(grain.PositionY(r));
      grainColumn = grain.PositionX(job.rect.left);
    }
    for (int32_t c = job.rect.left; c < job.rect.right; ++c) {
      const int64_t grainHere = grainColumn;
      if (grainOn) grainColumn = grain.StepX(grainColumn);
      const float dx = static_cast<float>(c) - dab.x;
      const float dy = static_cast<float>(r) - dab.y;
      const float d2 = dx * dx + dy * dy;
      if (!(d2 < dab.radius * dab.radius)) continue;
      CPaintCell* cell = transit ? nullptr : cells.Make(c, r);
      if (!transit && cell == nullptr) continue;
      if (cells.KeepsOut(c, r) != 0) continue;

      const LocalPosition at = images.At(c, r);
      float a = 1.0f;
      if (uniformCoverage == 0) {
        int32_t grainValue = 0;
        if (grainOn) {
          const int32_t g = grain.Value(grain.Height(grainRows, grainHere), 0) - dab.grainMinimum;
          grainValue = std::clamp(g, 0, grainRange);
        }
        const int64_t q = (int64_t{images.Mask(at)} * dab.paintLeft) >> 16;
        if (q == 0 || q <= grainValue) continue;
        a = static_cast<float>(q - grainValue) / 65535.0f;
        if (a <= 0.5f) continue;
      }

      // The falloff: whole out to half the radius, then down to 0 at the rim.
      const float distance = std::sqrt(d2);
      const float h = d2 <= quarter * quarter ? 1.0f : 1.0f - std::min(2.0f * (distance - quarter) / dab.radius, 1.0f);
      // The edge: coverage just above a half darkens the rim.
      const float s = (0.5f - 0.38f * h) * 0.5f;
      const float t0 = 0.5f + s;
      float f = 1.0f;
      float e = 0.0f;
      if (a < t0) {
        f = (a - 0.5f) / s;
        e = f * edgeStrength;
      } else if (a < t0 + (1.0f - t0) * edgeBand) {
        e = edgeStrength * (1.0f - (a - t0) / ((1.0f - t0) * edgeBand));
      }
      const float g = f * h;
      const float h2 = h * h;
      const float h4 = h2 * h2;

      if (transit) {
        const float level = std::max(std::min(h4 * e + f * floorLevel * h2, 1.0f), floorLevel);
        const auto x = static_cast<uint32_t>(RoundCell(65535.0 * level));
        const uint32_t old = transit->CoverageAt(c, r);
        const auto toward = static_cast<uint32_t>(RoundCell((1.0 - g) * 256.0));
        const auto back = static_cast<uint32_t>(RoundCell(static_cast<double>(g) * 256.0));
        const uint32_t y = StepTransit(x, old, toward, back);
        transit->Write(c, r, y);
        if (y != old) cells.MarkChanged(c, r);
        continue;
      }

      const CPixel colour = images.Colour(at);
      const uint32_t aw = PixelAlpha(colour);
      const auto alpha = static_cast<uint32_t>(
          std::max(std::min(RoundCell(aw * f * h2 + e * h4 * 255.0f), 255), static_cast<int32_t>(aw)));
      const uint8_t last = images.Nearest(at).metal;
      CPaintCell paint{};
      paint.colour = WithAlpha(colour, alpha);
      paint.height = 0;
      paint.gloss = last;
      paint.metal = last;
      if (paint.colour == cell->colour && paint.GetSecondWord() == cell->GetSecondWord()) continue;
      const CPaintCell old = *cell;
      LerpColourRecord(cell, paint, g * g);
      cell->SetFlag(1);
      cells.Wrote(cell, old, c, r);
    }
  }
  return kResultSuccess;
}
