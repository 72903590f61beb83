// The sticker spray: the stroke's steps, the choices of each placement, the
// symmetric copies and the placing onto sticker and paint layers.
#include "app/tools/painting/sticker/sticker_gun.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/canvas/canvas.h"
#include "app/cells/paint_cell_map.h"
#include "app/cells/paint_cell_nav.h"
#include "app/layers/paint_layer.h"
#include "app/layers/sticker_layer.h"
#include "app/layers/sticker_sheet.h"
#include "app/tools/base/dab_rendering.h"
#include "app/tools/base/tool_services.h"
#include "app/tools/painting/airbrush/spray_steps.h"
#include "framework/core/colour_space.h"
#include "framework/core/job_group.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "platform/clock.h"

namespace {

constexpr float kTwoPi = 6.2831853071795864769f;
// StrokeContinue compares previousMidpoint.x with this by ==. The value is 1953125 x 1024, which a
// float holds exactly, so the comparison does not suffer from rounding.
constexpr float kNoDabYet = -2000000000.0f;
// Reached from eight workers on, where 2 x 8 + 1 = 17 is cut to 16.
constexpr int32_t kMostBands = 16;
constexpr int32_t kBandedRows = 15;  // more rows than this are painted in bands

// Rectangles that only touch count as apart: 0..10 and 10..20 meet at left = right = 10 and give
// the default Rect, so a caller never sees a rectangle with its edges the wrong way round.
Rect Intersect(const Rect& a, const Rect& b) {
  const Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  return r.right > r.left && r.bottom > r.top ? r : Rect{};
}

// Handled is a good outcome as well: PaintIntoCells answers it when the render yields no image,
// and PlaceOne when the layer is locked or hidden. Testing for kResultSuccess alone would end a
// symmetric step early.
bool Succeeded(ResultCode code) { return code == kResultSuccess || code == kResultHandled; }

// Used before a look-up by GUID, so that an unset GUID is refused here and not sent to the manager
// as a question.
bool IsZeroGuid(const uint8_t* guid) {
  for (int32_t i = 0; i < kStickerGuidBytes; ++i)
    if (guid[i] != 0) return false;
  return true;
}

// The shared picture of one paint-layer placement and what its bands share.
struct PaintPass {
  CStickerGun* tool = nullptr;
  CanvasOpRecord* target = nullptr;
  CPaintCellMap* map = nullptr;
  // Shared by all bands and only read by them. It comes from the PlacedSticker local to
  // PaintIntoCells, so no band may still run when that function returns.
  const CImage* image = nullptr;
  Rect bounds;  // the picture's canvas rectangle
  Rect area;    // the part of it painted
  int32_t keepAlpha = 0;
  // Null when the target has no protection; every pixel may then be painted.
  const CImNav16* protection = nullptr;
  Rect changed;  // under the tool's lock
  // Written under the tool's lock like the changed rectangle, and only by a band that failed.
  ResultCode result = kResultSuccess;
};

// The work of one band, run on a worker or directly by PaintIntoCells. It gathers its changed
// rectangle in a local and merges it into the pass once at the end, so the lock is not needed for
// each pixel. The direct callers drop the returned code; the error reaches them through
// pass.result.
ResultCode PaintBandRows(void* first, void*) {
  auto* band = static_cast<StickerPaintBand*>(first);
  auto& pass = *static_cast<PaintPass*>(const_cast<void*>(band->pass));
  CImNav nav(const_cast<CImage*>(pass.image));
  if (nav.IsValid() == 0) return kResultSuccess;
  CPaintCellMap* map = pass.map;
  const int32_t columns = map->GetTileColumns();
  const Rect mapBounds = map->GetBounds();
  CCanvas* canvas = pass.tool->canvas;
  Rect changed;
  ResultCode result = kResultSuccess;
  // Band rows count from the top of the area: with area.top 100, a band of 4..8 paints canvas rows
  // 104 to 107. A failure stops the loop after its own row has been recorded below.
  for (int32_t y = pass.area.top + band->first; y < pass.area.top + band->end && result == kResultSuccess; ++y) {
    if (y < 0 || y >= mapBounds.bottom) continue;
    // Picture rows and columns count from the uncut bounds, not from the area. With bounds.left -5
    // and area.left 0 the row starts five pixels in.
    const CPixel* row = nav.GetRow(y - pass.bounds.top) + (pass.area.left - pass.bounds.left);
    // The protection image may be smaller than the canvas. Rows below it, and columns right of it
    // further down, count as unprotected.
    const uint16_t* protectionRow = pass.protection != nullptr && y < pass.protection->GetHeight()
                                        ? pass.protection->GetRow(y)
                                        : nullptr;
    // Columns below 0 are skipped before they could be recorded, so -1 can only mean that nothing
    // changed in this row.
    int32_t firstChanged = -1;
    int32_t lastChanged = -1;
    for (int32_t x = pass.area.left; x < pass.area.right; ++x) {
      // Stepped before any of the skips below, so that the picture column stays in line with x.
      const CPixel pixel = *row++;
      // A fully transparent pixel leaves before the tile look-up, so the empty corners of a
      // sticker neither ask for tiles nor widen the changed span.
      if ((pixel >> 24) == 0 || x < 0 || x >= mapBounds.right) continue;
      // Only the full weight of 255 keeps a pixel out. At any lower weight the sticker is
      // composited here at full strength.
      if (protectionRow != nullptr && x < pass.protection->GetWidth() &&
          SprayProtectionWeight(protectionRow[x]) == 255u)
        continue;
      // Bands are cut by row count and not at tile edges, so two of them can ask for the same tile
      // at the same moment; the locked look-up is needed for that.
      CPaintCellMap::CPaintCellTile* tile = map->GetTileLocked(TileIndexOf(x, y, columns), 0);
      if (tile == nullptr || tile->GetCells() == nullptr) {
        result = kResultOutOfMemory;
        break;
      }
      // The masks give the position inside the tile, row first. They rely on x and y being zero or
      // more, which the checks above ensure.
      CPaintCell& cell = tile->GetCells()[(y & kTileMask) * kTileSize + (x & kTileMask)];
      if (pass.keepAlpha != 0) {
        // Locked transparency: only paint that is there takes the colour.
        if ((cell.colour >> 24) == 0) continue;
        // The cell keeps its own alpha byte and takes only the colour of the blend: a cell
        // 0x80112233 with a blend of 0xC0445566 becomes 0x80445566.
        cell.colour = (cell.colour & 0xFF000000u) | (CompositeStickerPixel(cell.colour, pixel) & 0x00FFFFFFu);
      } else {
        cell.colour = CompositeStickerPixel(cell.colour, pixel);
      }
      if (firstChanged < 0) firstChanged = x;
      lastChanged = x;
    }
    // Also reached after a tile failure, so pixels painted before it are still marked. The span
    // runs from the first to the last changed column, with any gaps between. For columns 10 to 14
    // the rectangle ends at 15, exclusive, while the canvas takes 14, inclusive.
    if (firstChanged >= 0) {
      MergeRect(&changed, Rect{firstChanged, y, lastChanged + 1, y + 1});
      if (canvas != nullptr) {
        // The canvas's dirty spans are shared by the bands. This guard ends with its block, before
        // the lock is taken again below; an SRW lock cannot be taken twice by the same thread.
        const plat::SrwLockGuard held(pass.tool->lock);
        canvas->AddDirtySpan(y, firstChanged, lastChanged);
      }
    }
  }
  const plat::SrwLockGuard held(pass.tool->lock);
  MergeRect(&pass.changed, changed);
  // A band that went well must not write its code here, or it could wipe out the error of an
  // earlier one.
  if (result != kResultSuccess) pass.result = result;
  return result;
}

}  // namespace

// For 100 rows and 4 workers there are min(9, 16) = 9 bands of max(4, 100 / 8 + 1) = 13 rows:
// seven full ones, one from 91 to 100 and an empty one. Callers have to skip the empty bands.
bool PlanStickerPaintBands(int32_t rows, int32_t workers, vCArray<StickerPaintBand>* bands) {
  bands->SetCount(0);
  // With two workers or more n is at least 5, so the division by n - 1 below cannot be by zero.
  if (rows <= kBandedRows || workers < 2) return false;
  const int32_t n = std::min(2 * workers + 1, kMostBands);
  // Rounding up this way lets n - 1 bands cover all the rows, so the last band is left empty. The
  // floor of 4 keeps bands from getting tiny: 16 rows with 8 workers fill four bands and leave
  // twelve empty.
  const int32_t each = std::max(4, rows / (n - 1) + 1);
  if (bands->SetCount(n) != kResultSuccess) return false;
  for (int32_t i = 0; i < n; ++i) {
    // Ended at the last row: the bands past it are empty.
    const int32_t first = std::min(i * each, rows);
    // The pass pointer stays null here; PaintIntoCells sets it before a band is run.
    bands->data[i] = StickerPaintBand{nullptr, first, std::min(first + each, rows)};
  }
  return true;
}

// Takes the preset's values without the base's reset, which ApplyPreset would add.
CStickerGun::CStickerGun() {
  toolId = kToolStickerGunId;
  SetPresetValues(0);
}

// The reference to the current sheet goes first, then the tool's own use of the one-off sheet,
// which may be the same object.
CStickerGun::~CStickerGun() {
  currentSheet.Reset(nullptr);
  DropOneOffSheet();
  bandItems.Free();
}

float CStickerGun::GetSizeInPixels(const StrokeSample* sample) {
  if (currentSheet) return 4.0f + 0.5f * size * static_cast<float>(currentSheet->GetMaxStickerSize().x);
  return CToolBase::GetSizeInPixels(sample);
}

// Without timed flow the steps come every half pixel and the spacing test in StrokeContinue
// decides which of them place. Otherwise density 0.5 at size 100 gives 51, and the added 1 keeps
// the step above zero at density 1.
float CStickerGun::GetDabSpacing(float sizeInPixels) {
  if (noFlow != 0) return 0.5f;
  return (1.0f - density) * sizeInPixels + 1.0f;
}

// ---- the stroke ----

ResultCode CStickerGun::ResolveStrokeSheet() {
  // The one-off sheet is tried first, so it wins over a library sheet with the same GUID.
  if (oneOffSheet != nullptr && oneOffSheet->SameGuid(sheetGuid)) {
    currentSheet.Reset(oneOffSheet);
  } else {
    // Cleared before the look-up, so that a failure cannot leave the last stroke's sheet in use.
    currentSheet.Reset(nullptr);
    if (IsZeroGuid(sheetGuid)) return kResultBadParameter;
    CStickerSheet* found = LookUpSheet(0, sheetGuid, nullptr);
    if (found == nullptr) return kResultBadParameter;
    currentSheet.Reset(found);
  }
  // The painting keeps the sheets its stickers come from.
  if (paintLayerMode == 0 && canvas != nullptr && canvas->document != nullptr && canvas->GetModeWord() == 0) {
    CStickerSheet* used = currentSheet.Get();
    if (used == oneOffSheet) {
      if (IsZeroGuid(oneOffSheet->GetGuid())) return kResultBadParameter;
      // The copy is sent only while the manager does not know this GUID yet; otherwise each stroke
      // would send another one. A clone goes out, so the tool's own sheet stays private to it.
      if (LookUpSheet(0, oneOffSheet->GetGuid(), nullptr) == nullptr) {
        CStickerSheet* copy = oneOffSheet->Clone();
        if (copy != nullptr) {
          (void)SendToBackboneFlagged(sticker_gun_msg::kUseSheet, this, ParamLow(ParamFromPointer(copy)),
                                      ParamHigh(ParamFromPointer(copy)));
          // The painting's list holds its own use.
          copy->Release();
        }
      }
    } else {
      (void)SendToBackboneFlagged(sticker_gun_msg::kUseSheet, this, ParamLow(ParamFromPointer(used)),
                                  ParamHigh(ParamFromPointer(used)));
    }
  }
  // A spacing of zero never holds a step back, whatever the previous stroke left here.
  spacing = 0.0f;
  // Without the reference StrokeContinue leaves quietly, and ChoosePlacement is never run on a
  // sheet without stickers.
  if (currentSheet->GetStickerCount() == 0) currentSheet.Reset(nullptr);
  return kResultSuccess;
}

// All choices draw on the tool's one random generator in the order written, so moving a line can
// change the stickers that the same seed gives. StrokeContinue calls this on steps that end up
// placing nothing too.
void CStickerGun::ChoosePlacement(const SprayInputs& inputs, float sizeInPixels, int32_t first,
                                  StickerPlacement* placement) {
  CStickerSheet* sheet = currentSheet.Get();
  const int32_t count = sheet->GetStickerCount();
  int32_t index = 0;
  if (sheet->HasGrid()) {
    const Point grid = sheet->GetGrid();
    const int32_t row = EvaluateIntChoice(variants[kSprayRowChoice], inputs, grid.y - 1, 1, &random);
    const int32_t column = EvaluateIntChoice(variants[kSprayColumnChoice], inputs, grid.x - 1, 1, &random);
    // On a grid five wide, row 2 and column 3 give sticker 13.
    index = row * grid.x + column;
  } else {
    const Point area = sheet->GetSize();
    const int32_t y = EvaluateIntChoice(variants[kSprayRowChoice], inputs, area.y - 1, 0, &random);
    const int32_t x = EvaluateIntChoice(variants[kSprayColumnChoice], inputs, area.x - 1, 0, &random);
    // Without a grid the two mixes choose a pixel of the sheet, and the sticker found there is
    // taken.
    index = sheet->FindStickerAtPixel(Vec2{static_cast<float>(x), static_cast<float>(y)});
  }
  if (count > 0) {
    const int32_t offset = EvaluateIntChoice(variants[kSprayIndexOffset], inputs, count - 1, 1, &random);
    // Added in 64 bits so that the sum cannot overflow, then wrapped round the sheet. With 12
    // stickers, index 10 and offset 5 give 3; index -1 and offset 0 leave -1, which the next line
    // turns into 11.
    index = static_cast<int32_t>((static_cast<int64_t>(index) + offset) % count);
    if (index < 0) index += count;
  }

  const Vec2 pen{currentState.point.x, currentState.point.y};
  // Drawn before the test below, so the first placement uses up this random number as well.
  const float theta = kTwoPi * random.NextFloat();
  Vec2 at = pen;
  // The stroke's first sticker sits exactly under the pen; only later ones scatter.
  if (first == 0) {
    // The mix sets the furthest distance as a share of the size, and the random factor picks a
    // point within it: 0.5 x 0.4 x 100 puts the sticker 20 pixels away. The distance is spread
    // evenly, so stickers gather more densely near the pen.
    const float radius =
        EvaluateUnitValue(variants[kSprayScatter], inputs, 0, 0, &random) * random.NextFloat() * sizeInPixels;
    float sine = 0.0f;
    float cosine = 0.0f;
    SinCosFromTable(theta, &sine, &cosine);
    at = Vec2{pen.x + radius * sine, pen.y + radius * cosine};
  }

  placement->Init();
  placement->sheet.Reset(sheet);
  placement->positionX = at.x;
  placement->positionY = at.y;
  placement->stickerIndex = index;
  // A placement keeps its scale above 0.001; a scale of nothing draws nothing.
  placement->scale = std::max(EvaluateUnitValue(variants[kSprayScale], inputs, 0, 1, &random), 0.001f);
  placement->angle = EvaluateUnitValue(variants[kSprayRotation], inputs, 1, 0, &random);
  placement->hueShift = EvaluateUnitValue(variants[kSprayHueShift], inputs, 1, 0, &random);
  placement->lightnessShift = EvaluateSignedValue(variants[kSprayLightnessShift], inputs, &random);
  placement->saturationShift = EvaluateSignedValue(variants[kSpraySaturationShift], inputs, &random);
  placement->opacity = EvaluateUnitValue(variants[kSprayOpacity], inputs, 0, 0, &random);
  placement->baseSize = std::clamp(sizeInPixels, 0.1f, 2000.0f);
  if (shadow.on != 0) {
    // The opacity takes the place of the colour's own alpha byte. The default 0.625 gives
    // lround(159.375) = 159, so a black shadow becomes 0x9F000000.
    const auto alpha = static_cast<uint32_t>(std::clamp(std::lround(shadow.opacity * 255.0f), 0L, 255L));
    placement->shadowColour = (alpha << 24) | (shadow.colour & 0x00FFFFFFu);
  } else {
    placement->shadowColour = 0;
  }
  placement->shadowRadius = shadow.radius;
  placement->shadowOffsetX = shadow.offsetX;
  placement->shadowOffsetY = shadow.offsetY;
}

// Each step measures the path, fills the mix inputs and chooses a placement before it tests
// whether one is due. Begin and end of the stroke come through here too. The distance keeps adding
// up over steps that do not place and starts again only when one does.
ResultCode CStickerGun::StrokeContinue(CanvasOpRecord* target, Rect* rect) {
  if (rect != nullptr) *rect = Rect{};
  lastPlacements = 0;
  if (segmentCount == 0) {
    const ResultCode resolved = ResolveStrokeSheet();
      if (resolved != kResultSuccess) return resolved;
  }
  if (!currentSheet) return kResultSuccess;

  // The distance the pen went since the last step.
  const Vec2 here{currentState.point.x, currentState.point.y};
  int32_t first = 0;
  // On the first step the midpoint is moved to the pen, so the distance below comes out as 0 and
  // no stretch from an earlier stroke is counted.
  if (previousMidpoint.x == kNoDabYet) {
    previousMidpoint = here;
    distanceSinceLast = 0.0f;
    first = 1;
  }
  const float d = std::hypot(here.x - previousMidpoint.x, here.y - previousMidpoint.y);
  segmentLength = d;
  strokeLength += d;
  distanceSinceLast += d;
  previousMidpoint = here;

  // Later steps use the mean of both ends of the segment; the first has no earlier sample of its
  // own stroke to average with.
  const float p = std::max(
      first != 0 ? currentState.point.pressure : (currentState.point.pressure + previousState.point.pressure) / 2.0f,
      0.0f);
  const float t = (currentState.point.tilt + previousState.point.tilt) / 2.0f;
  StrokeSample sized = currentState.point;
  sized.pressure = std::min(p, 1.0f);
  const float s = GetSizeInPixels(&sized);
  // In turns, from -0.5 to 0.5.
  const float a = std::atan2(currentState.direction.y, currentState.direction.x) / kTwoPi;

  // The colour the mixes lean towards: the tracing image's under the pen
  // when it shows one, else the current colour.
  uint32_t colour = 0;
  if (canvas != nullptr) colour = canvas->tracingManager.SampleCanvasColour(here, 0);
  if ((colour >> 24) == 0) GetCurrentColourARGB(&colour);

  SprayInputs inputs;
  inputs.sequence = segmentCount;
  // With an alpha of 0 there is no colour to convert, and the three inputs keep their initial
  // values.
  if ((colour >> 24) != 0) {
    float hue = 0.0f, lightness = 0.0f, saturation = 0.0f;
    RGBToHLS(static_cast<float>((colour >> 16) & 255u) / 255.0f, static_cast<float>((colour >> 8) & 255u) / 255.0f,
             static_cast<float>(colour & 255u) / 255.0f, &hue, &lightness, &saturation);
    // Wraps the hue into one turn: 1.0 becomes 0 and -0.25 becomes 0.75.
    inputs.values[kSprayColourHue] = hue - std::floor(hue);
    inputs.values[kSprayColourLightness] = lightness;
    inputs.values[kSprayColourSaturation] = saturation;
  }
  inputs.values[kSprayColourAlpha] = static_cast<float>(colour >> 24) / 255.0f;
  inputs.values[kSprayPressure] = p;
  inputs.values[kSprayTilt] = t;
  // Above a tilt of 0.95 the direction of travel stands in for the pen's azimuth.
  const float r = t > 0.95f ? a : currentState.point.azimuth;
  inputs.values[kSprayPenRotation] = 0.5f - r;
  // Turns the signed angle round and brings it between 0 and 1: 0.25 becomes 0.75 and -0.25
  // becomes 0.25.
  inputs.values[kSprayDirection] = a > 0.0f ? 1.0f - a : -a;
  const CPaintCellMap* map = target != nullptr && target->cells != nullptr ? target->cells->GetMap() : nullptr;
  const Rect bounds = map != nullptr ? map->GetBounds() : Rect{};
  const auto width = static_cast<float>(bounds.right);
  const auto height = static_cast<float>(bounds.bottom);
  // Without a cell map both are 0; the test avoids dividing by them and leaves the position inputs
  // as they were initialised.
  if (width > 0.0f && height > 0.0f) {
    inputs.values[kSprayCanvasX] = std::clamp(here.x / width, 0.0f, 1.0f);
    inputs.values[kSprayCanvasY] = std::clamp(here.y / height, 0.0f, 1.0f);
    const float dx = here.x - static_cast<float>(bounds.right / 2);
    const float dy = here.y - static_cast<float>(bounds.bottom / 2);
    // Scales the distance so that a corner gives 1. On 800 x 600 the half diagonal is 500, so a
    // pen at (400, 0) is 300 away and gives 0.6. The clamp catches a pen beyond the canvas.
    const float halfDiagonal = std::sqrt(width * width + height * height) / 2.0f;
    inputs.values[kSprayCentreDistance] = std::clamp(std::sqrt(dx * dx + dy * dy) / halfDiagonal, 0.0f, 1.0f);
  }
  inputs.values[kSprayFingerWheel] = currentState.point.wheel;
  inputs.values[kSprayBarrelTwist] = currentState.point.rotation;

  StickerPlacement placement;
  ChoosePlacement(inputs, s, first, &placement);
  lastStickerIndex = placement.stickerIndex;

  // Too near to the last sticker, so only a long enough rest can still place one. The wait shrinks
  // as density grows: 200 ms at density 0, 100 / 2.5 = 40 ms at 0.5 and none at 1.
  if (first == 0 && spacing > distanceSinceLast) {
    const double e = 1.0 - static_cast<double>(density);
    const auto wait = static_cast<uint32_t>(std::lround(200.0 * e / (3.0 * (1.0 - e) + 1.0)));
    // Unsigned subtraction, so the result stays right when the millisecond count wraps past its
    // end.
    const uint32_t since = plat::MillisecondClock() - placementTimer.GetStartMilliseconds();
    if (noFlow != 0 || since < wait) {
      // Not a placement: the walk counts only steps that placed.
      --segmentCount;
      return kResultHandled;
    }
  }
  // Sets the gap to the next sticker from the scale of this one: density 0.5, size 104 and scale
  // 0.5 ask for 26 pixels. At least one pixel is kept.
  spacing = std::max(1.0f, (1.0f - density) * s * placement.scale);
  distanceSinceLast = 0.0f;

  CToolDocumentServices* services = GetToolDocumentServices();
  int32_t symmetryType = 0;
  const int32_t strokes =
      canvas != nullptr && canvas->GetModeWord() == 0 && symmetricCopies != 0
          ? services->GetSymmetryStrokes(canvas, &symmetryType)
          : 1;
  if (strokes > 1) {
    // This tool places every copy itself from one set of choices; the
    // symmetry manager's copies of it place nothing.
    if (symmetryIndex != 0) return kResultSuccess;
    Rect dirty;
    for (int32_t i = 0; i < strokes; ++i) {
      StickerPlacement copy = placement;
      // Goes through the copies as strokes - 1, 0, 1 and so on: with four strokes the order is 3,
      // 0, 1, 2.
      const int32_t j = i == 0 ? strokes - 1 : i - 1;
      Vec2 point{copy.positionX, copy.positionY};
      float angle = copy.angle;
      services->TransformSymmetryCopy(canvas, j, &angle, &point);
      copy.positionX = point.x;
      copy.positionY = point.y;
      copy.angle = angle;
      // Odd copies are mirrored, except for symmetry type 3. The flag is toggled and not set, so a
      // placement that was already flipped turns back.
      if ((j & 1) != 0 && symmetryType != 3) copy.flipHorizontal = copy.flipHorizontal != 0 ? 0 : 1;
      Rect one;
      const ResultCode placed = PlaceOne(target, copy, &one);
      if (!Succeeded(placed)) return placed;
      MergeRect(&dirty, one);
    }
    if (rect != nullptr) *rect = dirty;
    return kResultHandled;
  }
  const ResultCode placed = PlaceOne(target, placement, rect);
  return Succeeded(placed) ? kResultHandled : placed;
}

// ---- placing ----

ResultCode CStickerGun::PlaceOne(CanvasOpRecord* target, const StickerPlacement& placement, Rect* rect) {
  if (rect != nullptr) *rect = Rect{};
  CLayer* layer = target != nullptr ? target->layer : nullptr;
  if (layer == nullptr) return kResultSuccess;
  ResultCode code = kResultSuccess;
  if (layer->layerType == kLayerTypeSticker) {
    // The type word alone is not trusted for the cast; a layer of another class takes nothing.
    auto* stickers = dynamic_cast<CStickerLayer*>(layer);
    if (stickers == nullptr) return kResultSuccess;
    // The user is told through the UI manager, and Handled lets the stroke go on.
    if (layer->lockAll != 0 || layer->preservePixels != 0 || layer->effectiveVisible == 0 || layer->visible == 0) {
      const ResultCode told = SendToUIManagerFlagged(kMessageLayerLocked, this, 0, 0);
      return told != kResultSuccess ? told : kResultHandled;
    }
    Rect changed;
    code = stickers->AddSticker(placement, &changed);
    if (code != kResultSuccess) return code;
    ++lastPlacements;
    // The layer marks the spans of the rows it drew; the rows are the
    // caller's, so that the canvas renders them.
    if (canvas != nullptr && !changed.IsEmpty()) canvas->AddDirtyRect(changed);
    if (rect != nullptr) *rect = changed;
  } else if (layer->layerType == kLayerTypePaint) {
    // An index without a sticker must stop here, since PaintIntoCells uses the sticker without
    // testing it.
    if (placement.stickerIndex < 0 || !placement.sheet || placement.sheet->GetStickerAt(placement.stickerIndex) == nullptr)
      return kResultSuccess;
    code = PaintIntoCells(target, placement, rect);
    if (!Succeeded(code)) return code;
    ++lastPlacements;
  } else {
    return kResultSuccess;
  }
  // Timed flow counts its wait from here. The early returns above leave the timer running.
  placementTimer.Reset();
  return code;
}

// The order matters: the sticker is rendered and cut to the canvas first, then the old content is
// saved, and only then are cells written.
ResultCode CStickerGun::PaintIntoCells(CanvasOpRecord* target, const StickerPlacement& placement, Rect* rect) {
  if (rect != nullptr) *rect = Rect{};
  CPaintCellMap* map = target->cells != nullptr ? target->cells->GetMap() : nullptr;
  if (map == nullptr) return kResultSuccess;
  CSticker* sticker = placement.sheet->GetStickerAt(placement.stickerIndex);
  ResultCode code = sticker->PreparePyramids();
  if (code != kResultSuccess) return code;
  const Rect mapBounds = map->GetBounds();
  const int32_t canvasWidth = canvas != nullptr && canvas->width > 0 ? canvas->width : mapBounds.right;
  const int32_t canvasHeight = canvas != nullptr && canvas->height > 0 ? canvas->height : mapBounds.bottom;
  PlacedSticker rendered;
  rendered.placement = placement;
  code = rendered.Render(0, Point{canvasWidth, canvasHeight});
  if (code != kResultSuccess) return code;
  if (rendered.image == nullptr) return kResultHandled;
  // A picture from -20 to 80 on a canvas 1000 wide is painted from 0 to 80; its bounds stay uncut
  // for the row arithmetic in PaintBandRows.
  const Rect area = Intersect(Intersect(rendered.bounds, Rect{0, 0, canvasWidth, canvasHeight}), mapBounds);
  // PaintBandRows finds its pixels by the bounds alone, so an image smaller than them would be
  // read past its end.
  if (area.IsEmpty() || rendered.image->GetWidth() < rendered.bounds.Width() ||
      rendered.image->GetHeight() < rendered.bounds.Height())
    return kResultSuccess;
  if (canvas != nullptr) {
    // Has to come before the first cell is written, or the snapshot would hold the new paint. The
    // same goes for the tile backup below.
    code = canvas->SnapshotRegion(area);
    if (code != kResultSuccess) return code;
  }
  BackUpProtectedTiles(target, area);

  PaintPass pass;
  pass.tool = this;
  pass.target = target;
  pass.map = map;
  pass.image = rendered.image;
  pass.bounds = rendered.bounds;
  pass.area = area;
  pass.keepAlpha = target->layer != nullptr && target->layer->preserveTransparency != 0 ? 1 : 0;
  pass.protection = SprayProtection(target);
  if (MultithreadingEnabled != 0 && PlanStickerPaintBands(area.Height(), WorkerCount, &bandItems)) {
    WorkJob job(0xFFFFFFFFu);
    for (int32_t i = 0; i < bandItems.count; ++i) {
      StickerPaintBand& band = bandItems.data[i];
      band.pass = &pass;
      // The plan may hold empty bands at its end; queueing them would only cost a job.
      if (band.first >= band.end) continue;
      // A band that cannot be queued runs here.
      if (job.Queue(PaintBandRows, &band, nullptr) != kResultSuccess) (void)PaintBandRows(&band, nullptr);
    }
    // The bands point to the pass, the rendered picture and the band list. All must be finished
    // before the pass is read below and before the locals go out of scope.
    job.Wait();
    job.Close();
  } else {
    // Small pictures take the same routine as one band, on the calling thread.
    StickerPaintBand band{&pass, 0, area.Height()};
    (void)PaintBandRows(&band, nullptr);
  }
  if (canvas != nullptr && !pass.changed.IsEmpty()) canvas->AddDirtyRect(pass.changed);
  // Set after a failure as well, so the caller learns of the pixels painted before it.
  if (rect != nullptr) *rect = pass.changed;
  return pass.result;
}
