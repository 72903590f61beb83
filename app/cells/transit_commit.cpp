// The stroke-end commit of transit coverage into the cells. Committing once
// per stroke, rather than per dab, lets the dabs of one stroke build up
// coverage instead of paint, so a stroke lays one even layer.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/cells/paint_cell_map.h"
#include "framework/imaging/gamma_mix.h"
#include "framework/imaging/gamma_tables.h"

namespace {

// The curve's factor 0..1 for coverage f in 0..1 above the threshold.
float CurveFactor(const TransitCurve& curve, float f) {
  const float t = curve.threshold;
  const float e1 = t + (1.0f - t) * curve.riseFraction;
  const float e2 = e1 + (1.0f - e1) * curve.plateauFraction;
  const float e3 = e2 + (1.0f - e2) * curve.fallFraction;
  if (f < e1) return (f - t) / (e1 - t);
  if (f < e2) return 1.0f;
  if (f < e3) return 1.0f - ((f - e2) / (e3 - e2)) * (1.0f - curve.floorLevel);
  return curve.floorLevel;
}

uint32_t Rint(float value) {
  const float rounded = std::nearbyint(value);
  return rounded > 0.0f ? static_cast<uint32_t>(rounded) : 0u;
}

// One cell takes paint colour paint by the weight w (1..256).
void CommitCell(CPaintCell& cell, uint32_t paint, uint32_t w, uint32_t glossTarget, uint32_t metalTarget,
                int32_t keepTransparency, CellColourMixer mixer) {
  const uint32_t alpha = cell.colour >> 24;
  const uint32_t height = std::min<uint32_t>(cell.height, alpha * cell.height / w);
  cell.height = static_cast<uint16_t>(height);
  CPixel mixed = 0;
  mixer(&mixed, cell.colour, paint, &ProgramGammaTable);
  cell.colour = keepTransparency != 0 ? (cell.colour & 0xFF000000u) | (mixed & 0x00FFFFFFu) : mixed;
  cell.metal = static_cast<uint8_t>(CellStep(cell.metal, metalTarget & 0xFFu, w));
  cell.SetGlossValue(CellStep(cell.GetGlossValue(), glossTarget & 0xFEu, w));
  if (w > 128) cell.SetFlag(0);
}

}  // namespace

uint32_t TransitCoverageWeight(uint32_t coverage, float strength, int32_t curveOn, const TransitCurve& curve) {
  if (coverage == 0) return 0;
  if (curveOn != 0) {
    const float f = static_cast<float>(coverage) / 65535.0f;
    if (f <= curve.threshold) return 0;
    return Rint(CurveFactor(curve, f) * 256.0f * strength);
  }
  return Rint(static_cast<float>(coverage) * strength / 255.99609375f);
}

ResultCode CPaintCellMap::CommitTransitTiles(uint32_t paint, uint32_t glossTarget, uint32_t metalTarget,
                                             int32_t keepTransparency) {
  const float strength = transitStrength_;
  if (!(strength > 0.0f)) {
    FreeTransitTiles();
    return kResultSuccess;
  }
  if (IsPagedOut() != 0) {
    const ResultCode in = PageIn();
    if (in != kResultSuccess) return in;
  }
  const CellColourMixer mixer = colourMixer_ != nullptr ? colourMixer_ : &GammaMixPixel;
  const bool colourTransit = transitFormat_ != 0;
  const bool curveOn = transitCurveOn_ != 0;
  const TransitCurve curve = transitCurve_;
  // The colour form scales the transit alpha by the strength in 8.8 fixed point.
  // Strengths above 1 saturate rather than wrap round to a faint alpha.
  const uint64_t colourScale = Rint(strength * 256.0f);
  const uint32_t paintAlpha = paint >> 24;

  for (int32_t index = 0; index < transitTiles_.size; ++index) {
    CTransitTile* transit = GetTransitTileLocked(index, 1);
    if (transit == nullptr || transit->GetPixels() == nullptr) continue;
    CPaintCellTile* tile = GetTileLocked(index, 0);
    if (tile == nullptr) continue;
    CPaintCell* cells = tile->GetCells();
    const int32_t count = kTileSize * kTileSize;
    if (!colourTransit) {
      const uint16_t* coverage = reinterpret_cast<const uint16_t*>(transit->GetPixels());
      for (int32_t i = 0; i < count; ++i) {
        // Most of a tile lies off the stroke: four cells without coverage
        // are passed over with one test.
        if ((i & 3) == 0) {
          uint64_t four = 0;
          std::memcpy(&four, coverage + i, sizeof four);
          if (four == 0) {
            i += 3;
            continue;
          }
        }
        const uint32_t cov = coverage[i];
        if (cov == 0) continue;
        const uint32_t w = TransitCoverageWeight(cov, strength, curveOn ? 1 : 0, curve);
        if (w == 0) continue;
        const uint32_t alpha = ((paintAlpha * w) >> 8) & 0xFFu;
        CommitCell(cells[i], (paint & 0x00FFFFFFu) | (alpha << 24), w, glossTarget, metalTarget, keepTransparency,
                   mixer);
      }
    } else {
      const uint32_t* colours = reinterpret_cast<const uint32_t*>(transit->GetPixels());
      for (int32_t i = 0; i < count; ++i) {
        const uint32_t t = colours[i];
        if ((t >> 24) == 0) continue;
        const uint32_t w = static_cast<uint32_t>(std::min<uint64_t>(255, (colourScale * (t >> 8)) >> 24));
        if (w == 0) continue;
        CommitCell(cells[i], (t & 0x00FFFFFFu) | (w << 24), w, glossTarget, metalTarget, keepTransparency, mixer);
      }
    }
  }
  FreeTransitTiles();
  return kResultSuccess;
}
