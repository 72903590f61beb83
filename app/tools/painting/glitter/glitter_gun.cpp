// The glitter gun: its sizes and tilt, the particles of a step, the flakes'
// planes and domes laid into the cells, its properties and settings block.
#include "app/tools/painting/glitter/glitter_gun.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/canvas/soft_falloff_table.h"
#include "app/cells/paint_cell_map.h"
#include "app/cells/paint_cell_nav.h"
#include "app/layers/paint_layer.h"
#include "app/tools/base/dab_rendering.h"
#include "app/tools/base/tool_properties.h"
#include "app/tools/base/tool_property_rows.h"
#include "app/tools/painting/airbrush/spray_steps.h"
#include "framework/core/colour_space.h"
#include "framework/core/stream.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

constexpr float kTwoPi = 6.2831853071795864769f;

// a moved toward b by w/256, rounded.
int32_t Toward(int32_t a, int32_t b, int32_t w) {
  // Splitting on the sign keeps the shifted product non-negative for a w of 0 or more, so rising
  // and falling pairs round alike. A w of 256 reaches b exactly, while 255 falls short on long
  // spans: from 0 to 1000 it gives 996.
  return b >= a ? a + (((b - a) * w + 127) >> 8) : a - (((a - b) * w + 127) >> 8);
}

// Coverage along one flake axis: a one-cell ramp at either edge.
float EdgeCoverage(float u, float o) {
  // u is measured from the flake's centre and o is half its side. With o = 2.9, u = -2.4 lies half
  // a cell inside the edge and gives 0.5.
  if (u <= -o || u >= o) return 0.0f;
  if (u < 1.0f - o) return u + o;
  if (u > o - 1.0f) return o - u;
  return 1.0f;
}

// Wrapping arithmetic of the noise positions, so that far-off positions
// stay defined.
int32_t NoisePosition(int32_t a, uint32_t b) {
  return static_cast<int32_t>((static_cast<uint32_t>(a) + b) * 200000u);
}

// The cells of the layer, one tile kept at a time.
class CellAccess {
 public:
  // The bounds and column count are read once here, so the map must outlive this object and keep
  // its size meanwhile.
  explicit CellAccess(CPaintCellMap* map) : map_(map), columns_(map->GetTileColumns()), bounds_(map->GetBounds()) {}
  ~CellAccess() { Release(); }
  // A copy would hold the same pixel lock and unlock the tile a second time.
  CellAccess(const CellAccess&) = delete;
  CellAccess& operator=(const CellAccess&) = delete;

  // The cell, its tile made when missing and create is set; null when it
  // cannot be had, and off the map (past a narrow layer's right edge the
  // tile index would name a cell of the next tile row).
  CPaintCell* At(int32_t x, int32_t y, bool create) {
    if (x < 0 || y < 0 || x >= bounds_.right || y >= bounds_.bottom) return nullptr;
    const int32_t index = TileIndexOf(x, y, columns_);
    // A tile is fetched again when the index changes, or when an earlier look without create found
    // nothing and the caller now wants it made. created_ stops a failed creation from being tried
    // again for each further cell of that tile. A returned pointer holds only until the next call
    // that moves to another tile.
    if (index != index_ || (cells_ == nullptr && create && !created_)) {
      Release();
      index_ = index;
      created_ = create;
      tile_ = map_->GetTile(index, 1);
      if (tile_ == nullptr && create) tile_ = map_->GetTileLocked(index, 0);
      void* pixels = nullptr;
      // When the lock fails cells_ stays null, which also tells Release that there is nothing to
      // unlock.
      if (tile_ != nullptr && tile_->LockPixels(&pixels, nullptr) == kResultSuccess)
        cells_ = static_cast<CPaintCell*>(pixels);
    }
    return cells_ != nullptr ? cells_ + (y & kTileMask) * kTileSize + (x & kTileMask) : nullptr;
  }
  uint16_t DepthAt(int32_t x, int32_t y) {
    const CPaintCell* cell = At(x, y, false);
    // Cells off the map and cells whose tile does not exist count as bare, with depth 0.
    return cell != nullptr ? cell->height : 0;
  }

 private:
  void Release() {
    if (cells_ != nullptr) tile_->UnlockPixels(nullptr);
    cells_ = nullptr;
    tile_ = nullptr;
  }
  CPaintCellMap* map_;
  int32_t columns_;
  Rect bounds_;
  int32_t index_ = -1;
  bool created_ = false;
  CPaintCellMap::CPaintCellTile* tile_ = nullptr;
  CPaintCell* cells_ = nullptr;
};

// The grain image's byte at a canvas cell, wrapped to the image.
int32_t GrainByteAt(const CanvasOpRecord* target, int32_t x, int32_t y) {
  const CImNav8* grain = target->grain;
  if (grain == nullptr || grain->IsValid() == 0 || grain->GetWidth() <= 0 || grain->GetHeight() <= 0) return 0;
  // The second remainder brings negative positions into range: for a width of 64, x = -1 gives -1,
  // then 63, then 63.
  const int32_t gx = ((x % grain->GetWidth()) + grain->GetWidth()) % grain->GetWidth();
  const int32_t gy = ((y % grain->GetHeight()) + grain->GetHeight()) % grain->GetHeight();
  return grain->GetRow(gy)[gx];
}

}  // namespace

CGlitterGun::CGlitterGun() { toolId = kToolGlitterGunId; }

void CGlitterGun::ResetDefaults() {
  forcedTilt = 0.0f;
  flakeSizeSetting = 0.25f;
  colourVariationSetting = 0.0f;
  glitterType = kGlitterSquare;
  CToolBase::ResetDefaults();
}

ResultCode CGlitterGun::InitModulationRows() {
  // By default pressure drives only the density, which ApplyPressureModulation looks up under
  // kPropertyPressure, and the wheel drives only the size. The count passed to AssignModulationRow
  // must match the length of each array.
  const ModulationEntry pressure[] = {{kPropertyPressure, 1.0f},
                                      {kPropertyToolSize, 0.0f},
                                      {kPropertyGlitterFlakeSize, 0.0f},
                                      {kPropertyGlitterColourVariation, 0.0f}};
  const ModulationEntry wheel[] = {{kPropertyPressure, 0.0f},
                                   {kPropertyToolSize, 1.0f},
                                   {kPropertyGlitterFlakeSize, 0.0f},
                                   {kPropertyGlitterColourVariation, 0.0f}};
  const ModulationEntry tilt[] = {{0xB2D05E39, 1.0f}};
  ResultCode code = AssignModulationRow(kModulationPressure, pressure, 4);
  if (code == kResultSuccess) code = AssignModulationRow(kModulationWheel, wheel, 4);
  if (code == kResultSuccess) code = AssignModulationRow(kModulationTilt, tilt, 1);
  return code;
}

// Turns the stored settings into the working values StrokeContinue uses, from the mean pressure of
// the step's two ends. The settings themselves stay untouched, so modulation does not build up
// from step to step.
void CGlitterGun::ApplyPressureModulation() {
  const float p = std::clamp((currentState.point.pressure + previousState.point.pressure) / 2.0f, 0.0f, 1.0f);
  flakeSize = PressureModulated(kPropertyGlitterFlakeSize, flakeSizeSetting, p);
  density = PressureModulated(kPropertyPressure, secondParameter, p);
  colourVariation = PressureModulated(kPropertyGlitterColourVariation, colourVariationSetting, p);
}

// Gives a diameter; StrokeContinue halves it. Pressure swells it along a quarter circle: at full z
// it is 86 for p = 0, 96.8 for p = 0.6 and 140 for p = 1. The clamp on p keeps the square root's
// argument from going negative.
float CGlitterGun::GetSizeInPixels(const StrokeSample* sample) {
  const float p = std::clamp(sample->pressure, 0.0f, 1.0f);
  const float z = PressureModulated(kPropertyToolSize, size, sample->pressure);
  return 5.0f + 135.0f * z * (30.0f + 20.0f * (1.0f - std::sqrt(1.0f - p * p))) / 50.0f;
}

float CGlitterGun::GetStylusDirection(float /*unused*/) { return SprayStylusDirection(this); }

float CGlitterGun::GetSampleTilt(const StrokeSample* sample) {
  return ShapedSprayTilt(this, DivisibleTilt(sample->tilt), forcedTilt);
}

// ---- the stroke ----

ResultCode CGlitterGun::StrokeBegin(CanvasOpRecord* /*target*/, Rect* rect) { return BeginSprayStroke(this, rect); }

// Each step lays its flakes completely, so nothing is left to draw here and the rectangle comes
// back empty.
ResultCode CGlitterGun::StrokeEnd(CanvasOpRecord* /*target*/, Rect* rect) {
  if (rect != nullptr) *rect = Rect{};
  return kResultSuccess;
}

// Lays one step of spray. Candidate points are scattered evenly over the turned spray box and
// thinned by a falloff chance; each one kept becomes a turned flake, written cell by cell as a
// tilted plane or a dome. The rectangle returned is the area marked dirty, or empty when nothing
// was laid.
ResultCode CGlitterGun::StrokeContinue(CanvasOpRecord* target, Rect* rect) {
  if (rect != nullptr) *rect = Rect{};
  std::fill(std::begin(flakesLaid), std::end(flakesLaid), 0);
  // Paired with EndSprayStep at the bottom. There is no return in between, even without a map, and
  // an early one would leave the step open.
  BeginSprayStep(this);
  const float meanTilt = (DivisibleTilt(currentState.point.tilt) + DivisibleTilt(previousState.point.tilt)) / 2.0f;
  const float p = std::clamp((currentState.point.pressure + previousState.point.pressure) / 2.0f, 0.0f, 1.0f);
  // A copy carries the mean pressure into GetSizeInPixels, so the recorded sample keeps its own.
  StrokeSample sized = currentState.point;
  sized.pressure = p;
  const float r = GetSizeInPixels(&sized) / 2.0f;
  if (currentState.point.corner != 0) bristleOrder = bristleOrder != 0 ? 0 : 1;
  const float theta = SprayAngle(this, meanTilt);
  const float t = ShapedSprayTilt(this, meanTilt, forcedTilt);
  const float s = std::sin(theta);
  const float c = std::cos(theta);
  // Half the flake's side in cells, or its radius for the round kinds: 1.6 at flake size 0, 2.9 at
  // 0.25 and 6.8 at 1.
  const float o = 5.2f * flakeSize + 1.6f;
  // Candidates per cell of the box. The 0.02 keeps a thin scatter at zero density: a box of 100 by
  // 100 gets 4 candidates at density 0 and 204 at density 1.
  const float perPixel = (density * density + 0.02f) / 50.0f;

  // The spray box, and the step's rectangle around it with room for the
  // flakes at its rim.
  const float top = -r / std::sqrt(t);
  const float bottom = r * t;
  const Rect box = TurnedSprayBox(currentMidpoint, r, top, bottom, s, c);
  // A turned square reaches 1.42 times o from its centre, so 1.5 times o and a few cells hold it
  // whole. Flakes are clipped to this area, and a smaller margin would cut those at the rim.
  const int32_t margin = SprayRound(1.5f * o + 3.0f);
  // Clipping an unbounded rectangle yields the whole paintable area, which the flake corners are
  // tested against.
  const Rect canvasRect = ClipToCanvasBounds(canvas, target, Rect{0, 0, INT_MAX, INT_MAX});
  const Rect area = ClipToCanvasBounds(
      canvas, target, Rect{box.left - margin, box.top - margin, box.right + margin, box.bottom + margin});
  CPaintCellMap* map = target != nullptr && target->cells != nullptr ? target->cells->GetMap() : nullptr;
  Rect changed;
  if (map != nullptr && area.right > area.left && area.bottom > area.top) {
    const PaperGrainField grain(target, canvasRect.right, canvasRect.bottom);
    const int32_t grainDepth = target->grainDepth;
    const CImNav16* protection = SprayProtection(target);
    const int32_t paintLock = target->layer != nullptr && target->layer->preserveTransparency != 0 ? 1 : 0;
    uint32_t baseColour = 0;
    GetCurrentColourARGB(&baseColour);
    const auto metal = static_cast<uint8_t>(std::clamp(SprayRound(255.0f * GetPaintParameter()), 0, 255));
    // Lives to the end of this block, so the last tile is unlocked before the dirty rows are
    // marked.
    CellAccess cells(map);
    const float boxWidth = static_cast<float>(box.right - box.left);
    const float boxHeight = static_cast<float>(box.bottom - box.top);
    const int32_t count = SprayRound(boxWidth * perPixel * boxHeight);
    // Scales offsets so that the spray radius becomes 100 and its square 10000, the scale on which
    // the falloff table is indexed.
    const float k = 100.0f / r;

    for (int32_t n = 0; n < count; ++n) {
      const float px = static_cast<float>(random.Next16()) * (boxWidth - 1.0f) / 65535.0f;
      const float py = static_cast<float>(random.Next16()) * (boxHeight - 1.0f) / 65535.0f;
      // Fewer flakes toward the rim and on the side the pen leans from.
      const float dy = (currentMidpoint.y - static_cast<float>(box.top) - py) * k;
      const float dx = (currentMidpoint.x - static_cast<float>(box.left) - px) * k;
      const float along = dy * c + dx * s;
      const float across = dx * c - dy * s;
      const float d2 = along * along * t + across * across;
      // Written as a negated test so that a NaN is dropped as well. Anything that passes rounds to
      // 9999 at most.
      if (!(d2 < 9999.5f)) continue;
      // The table is indexed by squared distance, which saves a square root: halfway to the rim is
      // entry 2500.
      const int32_t i = RoundToEven(static_cast<double>(d2));
      if (i >= kSoftFalloffEntries) continue;
      // The bias for the lean. At t = 1 it is 0.5 everywhere, so an upright spray is even; at t =
      // 0.25 it rises to about 0.97 at the far end and reaches 0 just behind the midpoint.
      const float b = std::max(0.0f, (0.5f - along / 200.0f) * t * t + along / 200.0f);
      const int32_t chance = SprayRound(65535.0f * SprayBias(SoftFalloffTable[i], b));
      // The strict comparison means a chance of 0 never lays a flake.
      if (!(static_cast<int32_t>(random.Next16()) < std::max(chance, 0))) continue;

      // The flake's corners round the square, relative to the box.
      float sinPhi = 0.0f;
      float cosPhi = 0.0f;
      SinCosFromTable(static_cast<float>(random.Next16()) * kTwoPi / 65535.0f, &sinPhi, &cosPhi);
      // The corners run in order round the square, so for corner i the one across is (i + 2) & 3
      // and its neighbours are (i + 1) & 3 and (i + 3) & 3. The plane fit and the height blend
      // both depend on this order.
      const Vec2 square[4] = {{-o, -o}, {o, -o}, {o, o}, {-o, o}};
      Vec2 corner[4];
      int32_t h[4] = {};
      int32_t highest = -1;
      int32_t grainMax = 0;
      for (int32_t j = 0; j < 4; ++j) {
        corner[j] = Vec2{square[j].x * cosPhi - square[j].y * sinPhi + px, square[j].x * sinPhi + square[j].y * cosPhi + py};
        const int32_t cx = SprayRound(corner[j].x + static_cast<float>(box.left));
        const int32_t cy = SprayRound(corner[j].y + static_cast<float>(box.top));
        // A corner off the canvas keeps height 0 and cannot become the highest.
        if (cx < canvasRect.left || cy < canvasRect.top || cx >= canvasRect.right || cy >= canvasRect.bottom) continue;
        // Each corner rests on the paint below it plus a random lift, up to about 160 for o = 2.9,
        // which gives flakes their differing slopes.
        h[j] = SprayRound(random.NextFloat() * o * 55.0f + static_cast<float>(cells.DepthAt(cx, cy)));
        if (grain.IsOn() != 0) {
          const int32_t g = grain.Value(grain.Height(grain.RowsAt(grain.PositionY(cy)), grain.PositionX(cx)), 1);
          h[j] += g;
          grainMax = std::max(grainMax, g);
        }
        if (highest < 0 || h[j] > h[highest]) highest = j;
      }
      // A flake wholly off the canvas has nothing to lie on.
      if (highest < 0 || h[highest] - grainMax > 63535) continue;
      // Laid as a plane through its highest corner and the one across.
      {
        const int32_t before = (highest + 3) & 3;
        const int32_t after = (highest + 1) & 3;
        // The highest corner and the one across keep their heights. The other two are set equally
        // far above and below the middle of that diagonal, which makes all four coplanar. With o =
        // 2.9 and heights 100, 70, 60, 95, mid is 80 and the larger offset, 15, is held to 5,
        // giving 100, 75, 60, 85.
        const int32_t mid = (h[highest] + h[(highest + 2) & 3]) / 2;
        const int32_t da = h[before] - mid;
        const int32_t db = h[after] - mid;
        const int32_t most = SprayRound(1.4f * o) + 1;
        if (std::abs(db) < std::abs(da)) {
          const int32_t a = std::min(most, da);
          h[after] = mid - a;
          h[before] = mid + a;
        } else {
          const int32_t a = std::min(most, db);
          h[before] = mid - a;
          h[after] = mid + a;
        }
      }

      float lowX = 1e30f, lowY = 1e30f, highX = -1e30f, highY = -1e30f;
      for (const Vec2& q : corner) {
        lowX = std::min(lowX, q.x);
        lowY = std::min(lowY, q.y);
        highX = std::max(highX, q.x);
        highY = std::max(highY, q.y);
      }
      const Rect flake{std::max(SprayRound(lowX - 0.5f) + box.left, area.left),
                       std::max(SprayRound(lowY - 0.5f) + box.top, area.top),
                       std::min(SprayRound(highX + 0.5f) + box.left, area.right),
                       std::min(SprayRound(highY + 0.5f) + box.top, area.bottom)};
      if (flake.right <= flake.left || flake.bottom <= flake.top) continue;
      // The changed area reaches six cells beyond the flake on every side. The snapshot and the
      // tile backup must both come before the first cell is written, or they would take in the new
      // flake.
      const Rect grown{flake.left - 6, flake.top - 6, flake.right + 6, flake.bottom + 6};
      MergeRect(&changed, grown);
      if (canvas != nullptr) canvas->SnapshotRegion(ClipToCanvasBounds(canvas, target, grown));
      BackUpProtectedTiles(target, flake);

      // The flake's colour: the current one, varied in hue, saturation and
      // lightness; the generator's words go back crosswise afterwards, so
      // the variation does not change where later flakes fall.
      const RandomGen saved = random;
      uint32_t colour = baseColour;
      // The three draws are made even when the variation is zero, so turning it on does not alter
      // the type or roughness drawn after them. Saturation runs from -0.3 to 0.7 and so leans
      // toward stronger colour.
      const float dh = random.NextFloat() - 0.5f;
      const float ds = random.NextFloat() - 0.3f;
      const float dl = random.NextFloat() - 0.5f;
      if (colourVariation != 0.0f) {
        float hue = 0.0f, light = 0.0f, saturation = 0.0f;
        RGBToHLS(static_cast<float>((colour >> 16) & 255) / 255.0f, static_cast<float>((colour >> 8) & 255) / 255.0f,
                 static_cast<float>(colour & 255) / 255.0f, &hue, &light, &saturation);
        hue += dh * colourVariation;
        // Hue is a circle: 1.2 wraps to 0.2 and -0.1 to 0.9. A tiny negative hue can round up to
        // exactly 1, which the next line turns into 0.
        hue -= std::floor(hue);
        if (!(hue < 1.0f)) hue = 0.0f;
        saturation = std::clamp(saturation + ds * colourVariation * 1.4f, 0.0f, 1.0f);
        light = std::clamp(light + dl * colourVariation, 0.0f, 1.0f);
        uint32_t red = 0, green = 0, blue = 0;
        // Without saturation the hue has no meaning, so the grey is taken straight from the
        // lightness.
        if (saturation == 0.0f) {
          red = green = blue = static_cast<uint32_t>(std::clamp(SprayRound(255.0f * light), 0, 255));
        } else {
          float fr = 0.0f, fg = 0.0f, fb = 0.0f;
          HLSToRGB(hue, light, saturation, &fr, &fg, &fb);
          red = static_cast<uint32_t>(std::clamp(SprayRound(fr * 255.0f), 0, 255));
          green = static_cast<uint32_t>(std::clamp(SprayRound(fg * 255.0f), 0, 255));
          blue = static_cast<uint32_t>(std::clamp(SprayRound(fb * 255.0f), 0, 255));
        }
        colour = (colour & 0xFF000000u) | (red << 16) | (green << 8) | blue;
      }

      int32_t type = glitterType;
      // Picks one of the four kinds with equal chance: draws below 16384 give 0, the next 16384
      // give 1, and so on up to 3.
      if (type == kGlitterMixed) type = static_cast<int32_t>((random.Next16() * 4) >> 16);
      uint32_t q1 = 0;
      uint32_t q2 = 0;
      // Two offsets per bead, held for all its cells, so that each bead gets its own roughness.
      if (type == kGlitterRoughBead) {
        q1 = random.Next16();
        q2 = random.Next16();
      }
      if (type >= kGlitterSquare && type <= kGlitterRoughBead) {
        ++flakesLaid[type];
        const float particleX = static_cast<float>(box.left) + px;
        const float particleY = static_cast<float>(box.top) + py;
        const float o2 = o * o;
        const bool dome = type == kGlitterBead || type == kGlitterRoughBead;
        int32_t base = 0;
        if (dome) {
          const int32_t centre = cells.DepthAt((flake.left + flake.right) / 2, (flake.top + flake.bottom) / 2);
          // Sinks the dome's rim into the paint, but not below 0. With o = 2.9 on paint 200 deep
          // and no grain, base is 200 - 93 = 107; the dome adds 126 at its centre and peaks at
          // 233. The depth is read before the loop, since the bead's own cells change it.
          base = centre + grainMax - std::min(SprayRound(11.0f * o2), centre + grainMax);
        }
        for (int32_t y = flake.top; y < flake.bottom; ++y) {
          const uint16_t* protectionRow =
              protection != nullptr && y < protection->GetHeight() ? protection->GetRow(y) : nullptr;
          for (int32_t x = flake.left; x < flake.right; ++x) {
            // Only full protection stops a cell; partial weights are not applied in this loop.
            if (protectionRow != nullptr && x < protection->GetWidth() &&
                SprayProtectionWeight(protectionRow[x]) == 255u)
              continue;
            float ox = static_cast<float>(x) - particleX;
            float oy = static_cast<float>(y) - particleY;
            if (type == kGlitterRoughBead) {
              const int32_t row = y - area.top;
              const int32_t column = x - area.left;
              // The noise shifts the point at which the dome is sampled, which roughens both
              // outline and surface. A value 5000 below 32786 moves it by one cell. Swapping q1
              // and q2 gives each axis a different pattern.
              const auto n1 = static_cast<float>(random.FractalNoise(NoisePosition(row, q1), NoisePosition(column, q2)));
              const auto n2 = static_cast<float>(random.FractalNoise(NoisePosition(row, q2), NoisePosition(column, q1)));
              oy += (32786.0f - n1) * 0.0002f;
              ox += (32786.0f - n2) * 0.0002f;
            }
            // Turns the cell's offset back by the flake's angle, so u and v run along the flake's
            // own sides.
            const float u = ox * cosPhi + oy * sinPhi;
            const float v = oy * cosPhi - ox * sinPhi;
            const float r2 = u * u + v * v;
            float cover = 0.0f;
            if (type == kGlitterSquare) {
              if (v <= -o || v >= o) continue;
              cover = EdgeCoverage(u, o) * EdgeCoverage(v, o);
            } else {
              if (!(r2 < o2)) continue;
              // The square root is needed only in the outermost cell-wide ring, where the coverage
              // ramps down to 0.
              cover = r2 < (o - 1.0f) * (o - 1.0f) ? 1.0f : std::clamp(o - std::sqrt(r2), 0.0f, 1.0f);
            }
            int32_t grainByte = GrainByteAt(target, x, y);
            if (type != kGlitterSquare && grainDepth < 0) grainByte = 255 - grainByte;
            // The share of the grain taken off the flake's height: byte 128 at depth 64 lowers it
            // by 32.
            const int32_t grainDip = (grainByte * grainDepth) >> 8;
            CPaintCell* cell = cells.At(x, y, true);
            if (cell == nullptr) continue;
            const int32_t d = cell->height;
            int32_t height = 0;
            int32_t from = d;
            if (type == kGlitterSquare || type == kGlitterRound) {
              // e and f run from 0 to 255 across the flake. The height is blended along the edge
              // from corner 0 to 1 and the edge from 3 to 2, then between those two.
              const int32_t e = SprayRound((u / o + 1.0f) * 127.5f);
              const int32_t f = SprayRound((v / o + 1.0f) * 127.5f);
              const int32_t upper = Toward(h[0], h[1], e);
              const int32_t lower = Toward(h[3], h[2], e);
              height = std::max(Toward(upper, lower, f) - grainDip, 0);
            } else {
              height = std::clamp(base + SprayRound(15.0f * (o2 - r2)) - grainDip, 0, 65535);
              // A dome shows as far as 40 below the old surface and is hidden deeper down. Its
              // first 80 of rise fade in, except on paint no deeper than 40, where it stays solid.
              // On paint 200 deep, a dome height of 180 rises 20 above 160, so coverage is
              // quartered; the cell then settles at 165, leaving a shallow groove round the bead.
              const int32_t sink = std::min(d, 40);
              if (height < d - sink) continue;
              const int32_t rise = height - (d - sink);
              if (rise < 80 && d > 40) cover *= static_cast<float>(rise) / 80.0f;
              from = d - sink;
            }
            if (!(cover > 0.0f)) continue;
            int32_t alpha = std::clamp(SprayRound(255.0f * std::min(cover, 1.0f)), 0, 255);
            // Scales the colour's alpha by the coverage. Shifting the colour down by 8 first
            // leaves room for a factor of up to 256 in 32 bits.
            const uint32_t paintAlpha = (((colour >> 8) * static_cast<uint32_t>(alpha + 1)) >> 24) & 0xFFu;
            // Read before ApplyPaint overwrites it, because the transparency lock has to put the
            // old alpha back.
            const uint32_t oldColour = cell->colour;
            cell->ApplyPaint(CPixel{(paintAlpha << 24) | (colour & 0x00FFFFFFu)}, 255, metal);
            if (paintLock != 0) {
              cell->colour = (oldColour & 0xFF000000u) | (cell->colour & 0x00FFFFFFu);
              // Height follows the old opacity too, so a flat flake adds no height to a fully
              // transparent cell.
              alpha = ((alpha + 1) * static_cast<int32_t>(oldColour >> 24)) >> 8;
            }
            cell->SetFlag(0);
            // Stretches 0..255 to 0..256, so that full coverage reaches the flake's height exactly
            // in Toward; 128 becomes 129. The product stays within 32 bits.
            const auto w = static_cast<int32_t>((static_cast<uint32_t>(alpha) * 4227199u) >> 22);
            cell->height = static_cast<uint16_t>(std::clamp(Toward(from, height, w), 0, 65535));
          }
        }
      }
      // Each flake that saved the generator must get here, so no continue of the flake loop may be
      // added between the two.
      random.z = saved.w;
      random.w = saved.z;
    }
  }
  if (!changed.IsEmpty()) {
    const Rect marked = ClipToCanvasBounds(canvas, target, changed);
    if (marked.right > marked.left && marked.bottom > marked.top) {
      SprayDirtyRows dirty(this, marked.top, marked.bottom - marked.top);
      // The rectangle's right edge is exclusive, while Mark is given the last changed column.
      for (int32_t y = marked.top; y < marked.bottom; ++y) dirty.Mark(y, marked.left, marked.right - 1);
    }
    if (rect != nullptr) *rect = marked;
  }
  EndSprayStep(this);
  // Reported even when no flake was laid; the empty rectangle tells the caller so.
  return kResultHandled;
}

// ---- properties ----

namespace {

// SetProperty and GetProperty share this table, so a float setting added here works in both. The
// glitter type is an integer and is handled apart.
constexpr ToolFieldRow<CGlitterGun> kGlitterFields[] = {
    {kPropertyGlitterFlakeSize, &CGlitterGun::flakeSizeSetting},
    {kPropertyGlitterColourVariation, &CGlitterGun::colourVariationSetting},
};

}  // namespace

ResultCode CGlitterGun::ListProperties(ToolPropertyList* list) {
  ResultCode code = AddToolProperty(list, kPropertyGlitterType, kToolPropertyListedChoice, 5, 50100, 50105);
  if (code == kResultSuccess) code = AddToolProperty(list, kPropertyPressure, kToolPropertySlider);
  if (code == kResultSuccess) code = AddToolProperty(list, kPropertySeparator, kToolPropertySeparator);
  if (code == kResultSuccess) code = AddToolProperty(list, kPropertyGlitterFlakeSize, kToolPropertySlider);
  if (code == kResultSuccess) code = AddToolProperty(list, kPropertyGlitterColourVariation, kToolPropertySlider);
  if (code == kResultSuccess) code = AddToolProperty(list, kPropertyToolSize, kToolPropertySize);
  return code;
}

// The size goes through SetSize and returns its result. For other ids the outcome of the table
// lookup is dropped, so an unknown id still reports success.
ResultCode CGlitterGun::SetProperty(uint32_t id, float value) {
  if (id == kPropertyToolSize) return SetSize(value);
  if (id == kPropertyGlitterType) {
    // Not clamped: a type outside 0..4 lays no flakes.
    glitterType = SprayRound(value);
  } else {
    (void)SetToolField(this, kGlitterFields, id, value);
  }
  return kResultSuccess;
}

float CGlitterGun::GetProperty(uint32_t id) {
  if (id == kPropertyGlitterType) return static_cast<float>(glitterType);
  return GetToolField(this, kGlitterFields, id);
}

// ---- the settings block ----

ResultCode CGlitterGun::WriteToolSettings(vCStream* stream) {
  // The order of the fields is the format: ReadToolSettings reads them back in the same sequence,
  // so a change here needs the same change there.
  ResultCode code = stream->WriteFloat(forcedTilt);
  if (code == kResultSuccess) code = stream->WriteFloat(flakeSizeSetting);
  if (code == kResultSuccess) code = stream->WriteFloat(colourVariationSetting);
  if (code == kResultSuccess) code = stream->WriteUInt32(static_cast<uint32_t>(glitterType));
  return code;
}

ResultCode CGlitterGun::ReadToolSettings(vCStream* stream, int64_t length) {
  const int64_t start = stream->GetPosition();
  // Fields are stored as they are read, so a failure partway leaves the earlier ones already
  // changed.
  ResultCode code = ReadUnitFloat(stream, &forcedTilt);
  if (code == kResultSuccess) code = ReadUnitFloat(stream, &flakeSizeSetting);
  // Only the loaded flake size is scaled; WriteToolSettings stores it as it stands.
  if (code == kResultSuccess) flakeSizeSetting *= GetPaintingLoadScale();
  if (code == kResultSuccess) code = ReadUnitFloat(stream, &colourVariationSetting);
  // A block that ends after the three floats is accepted and leaves the current glitter type in
  // place.
  if (code == kResultSuccess && stream->GetPosition() - start < length) {
    uint32_t type = 0;
    code = stream->ReadUInt32(type);
    // The limit is applied to the unsigned value, so a type written as -1 comes back as 4, like
    // any other number above the range.
    if (code == kResultSuccess) glitterType = static_cast<int32_t>(std::min(type, 4u));
  }
  return code;
}
