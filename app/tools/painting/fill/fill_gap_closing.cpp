// Gap closing: before a flood fill of gap level G above 1, the cells of the
// narrow parts of the fillable area get a gap level in the gap map (250 - n
// in parts narrower than n, n running down from G; 255 on the ridges midway
// in a gap), so that the region search, which never steps into a lower
// level, may run into a gap but not out through it.
//
// The painted part of the sampled layer is worked through in tiles of 256 x
// 256 cells, each with a margin of m = G / 2 + 2 cells, through the distance
// fields of the imaging framework, measured in sixteenths of a cell.
#include <algorithm>

#include "app/canvas/canvas_stroke_loop.h"
#include "app/cells/paint_cell_nav.h"
#include "app/layers/paint_layer.h"
#include "app/tools/painting/fill/fill_cells.h"
#include "app/tools/painting/fill/fill_tool.h"
#include "framework/core/job_group.h"
#include "framework/core/progress.h"
#include "framework/core/string_table.h"
#include "framework/imaging/bands.h"
#include "framework/imaging/distance_field.h"
#include "framework/imaging/flag_map.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/app_base.h"
#include "framework/ui/tablet_manager.h"

namespace {

constexpr int32_t kGapTile = 256;
// Passes of fewer rows run on the calling thread; bands are never thinner.
constexpr int32_t kLeastBandedRows = 16;
constexpr int32_t kLeastBandRows = 8;
// The contour of the fillable area and of the core in the distance passes.
constexpr int32_t kFillableLevel = 1;
constexpr int32_t kCoreLevel = 0x7FFF;
constexpr uint32_t kCoreField = 0xFFFF0000u;
constexpr uint8_t kRidgeLevel = 255;
// A neighbour this much farther from the core than a cell makes it no ridge.
constexpr uint32_t kRidgeRise = 10;

// The eight neighbours, clockwise from the top left.
constexpr int32_t kNeighbours[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};

uint32_t Nearer(uint32_t word) { return std::min(word & 0xFFFFu, word >> 16); }

// Empty when right <= left or bottom <= top.
void Widen(Rect* into, const Rect& add) {
  if (add.IsEmpty()) return;
  if (into->IsEmpty()) {
    *into = add;
    return;
  }
  into->left = std::min(into->left, add.left);
  into->top = std::min(into->top, add.top);
  into->right = std::max(into->right, add.right);
  into->bottom = std::max(into->bottom, add.bottom);
}

Rect Grown(const Rect& r, int32_t by) { return Rect{r.left - by, r.top - by, r.right + by, r.bottom + by}; }

void KeepInputAlive() {
  if (CAppBase* app = GetApp()) app->DiscardMouseMessages();
  if (TabletManager* tablet = CanvasTabletManager()) tablet->QueryStylusState();
}

ResultCode GapBandItem(void* pass, void* job) {
  auto* band = static_cast<GapBandJob*>(job);
  auto* run = reinterpret_cast<std::pair<void (*)(CFillTool*, GapBandJob*), CFillTool*>*>(pass);
  run->first(run->second, band);
  return kResultSuccess;
}

// B = the nearer of A's two distances: how far the cell lies from the edge
// of the fillable area.
void NearestOfHalves(CFillTool* /*tool*/, GapBandJob* job) {
  for (int32_t y = job->firstRow; y < job->endRow; ++y) {
    const uint32_t* field = job->field->GetRow(y);
    uint16_t* distance = job->distance->GetRow(y);
    for (int32_t x = job->rect.left; x < job->rect.right; ++x) distance[x] = static_cast<uint16_t>(Nearer(field[x]));
  }
}

// The four distance passes at a level over the navigator.
void DistancePasses(CImNav* field, int32_t level) {
  MarkColumnCrossingsMT(field, level);
  DistanceAlongRowsMT(field);
  MarkRowCrossingsMT(field, level);
  DistanceAlongColumnsMT(field);
}

}  // namespace

int32_t NextGapSize(int32_t n) {
  if (n >= 25) return n - 5;
  if (n >= 12) return n - 3;
  return (n & ~1) - 2;
}

GapBandJob CFillTool::RunGapPass(void (*pass)(CFillTool*, GapBandJob*), const GapBandJob& work,
                                 vCArray<GapBandJob>* bands) {
  GapBandJob merged = work;
  merged.firstRow = work.rect.top;
  merged.endRow = work.rect.bottom;
  merged.result = 1;
  merged.found = Rect{};
  const int32_t rows = work.rect.bottom - work.rect.top;
  const int32_t count = bands != nullptr ? bands->count : 0;
  if (count < 2 || rows < kLeastBandedRows) {
    pass(this, &merged);
    return merged;
  }
  const int32_t h = std::max(rows / (count - 1) + 1, kLeastBandRows);
  std::pair<void (*)(CFillTool*, GapBandJob*), CFillTool*> run{pass, this};
  int32_t used = 0;
  WorkJob job(0xFFFFFFFFu);
  for (int32_t i = 0; i < count && work.rect.top + i * h < work.rect.bottom; ++i, ++used) {
    GapBandJob& band = bands->data[i];
    band = merged;
    band.firstRow = work.rect.top + i * h;
    band.endRow = std::min(band.firstRow + h, work.rect.bottom);
    // A band the group cannot take is run here, so nothing is lost.
    if (job.Queue(GapBandItem, &run, &band) != kResultSuccess) GapBandItem(&run, &band);
  }
  job.Wait();
  job.Close();
  for (int32_t i = 0; i < used; ++i) {
    if (bands->data[i].result == 0) merged.result = 0;
    Widen(&merged.found, bands->data[i].found);
  }
  return merged;
}

void CFillTool::MatchRowsForGaps(GapBandJob* job) {
  fill_cells::CellReader cells(job->sampled);
  const Rect bounds = job->sampled->GetBounds();
  uint32_t lastColour = 0, lastCoverage = MatchColour(0);
  for (int32_t y = job->firstRow; y < job->endRow; ++y) {
    uint32_t* field = job->field->GetRow(y);
    uint16_t* match = job->match->GetRow(y);
    const int32_t ly = job->origin.y + y;
    for (int32_t x = job->rect.left; x < job->rect.right; ++x) {
      const int32_t lx = job->origin.x + x;
      uint32_t w = 0;
      if (ly >= bounds.top && ly < bounds.bottom && lx >= bounds.left && lx < bounds.right &&
          !fill_cells::IsFullyProtected(fill_cells::ProtectionAt(job->protection, lx, ly))) {
        const uint32_t colour = cells.ColourAt(lx, ly);
        if (colour != lastColour) {
          lastColour = colour;
          lastCoverage = MatchColour(colour);
        }
        w = lastCoverage;
      }
      field[x] = w << 16;
      match[x] = static_cast<uint16_t>(w);
      if (w != 0) job->result = 0;
    }
  }
}

void CFillTool::MarkCoreRows(GapBandJob* job) {
  const Rect bounds = job->sampled->GetBounds();
  const auto least = static_cast<uint32_t>(8 * job->gapSize + 6);
  CFlagMapNav flags(job->core);
  for (int32_t y = job->firstRow; y < job->endRow; ++y) {
    uint32_t* field = job->field->GetRow(y);
    const uint16_t* match = job->match->GetRow(y);
    const uint16_t* distance = job->distance->GetRow(y);
    const int32_t ly = job->origin.y + y;
    const bool inMap = ly >= bounds.top && ly < bounds.bottom;
    flags.MoveTo(job->rect.left, y);
    for (int32_t x = job->rect.left; x < job->rect.right; ++x, flags.Next()) {
      if (inMap && match[x] != 0 && distance[x] >= least) {
        field[x] = kCoreField;
        flags.SetFlag();
        job->result = 0;
      } else {
        field[x] = 0;
        flags.ClearFlag();
      }
    }
  }
}

void CFillTool::AssignGapLevelRows(GapBandJob* job) {
  const int32_t n = job->gapSize;
  const auto narrow = static_cast<uint32_t>(8 * n);
  const bool firstStep = n == gapLevel;
  const auto level = static_cast<uint8_t>(250 - n);
  CTileMapBase<uint8_t>* gaps = job->gapMap;
  const int32_t columns = gaps->GetTileColumns();
  CFlagMapNav flags(job->core);
  for (int32_t y = job->firstRow; y < job->endRow; ++y) {
    const uint32_t* field = job->field->GetRow(y);
    const uint16_t* match = job->match->GetRow(y);
    const int32_t ly = job->origin.y + y;
    flags.MoveTo(job->rect.left, y);
    for (int32_t x = job->rect.left; x < job->rect.right; ++x, flags.Next()) {
      if (match[x] == 0 || flags.GetFlag() != 0) continue;
      const uint32_t d = Nearer(field[x]);
      uint8_t value = 0;
      if (d > narrow) {
        value = level;
        const int32_t lx = job->origin.x + x;
        Widen(&job->found, Rect{lx, ly, lx + 1, ly + 1});
      } else if (firstStep) {
        // A ridge: along none of three neighbouring axes does the distance
        // to the core rise on either side.
        const auto distanceAt = [&](int32_t k) {
          return Nearer(job->field->GetRow(y + kNeighbours[k][1])[x + kNeighbours[k][0]]);
        };
        for (int32_t s = 0; s < 4 && value == 0; ++s) {
          bool ridge = true;
          for (int32_t k = s; k < s + 3 && ridge; ++k) {
            if (distanceAt(k % 8) >= d + kRidgeRise || distanceAt((k + 4) % 8) >= d + kRidgeRise) ridge = false;
          }
          if (ridge) value = kRidgeLevel;
        }
      }
      if (value == 0) continue;
      const int32_t lx = job->origin.x + x;
      CTileMapBase<uint8_t>::CMapTile* tile = gaps->GetTileLocked(TileIndexOf(lx, ly, columns), 0);
      if (tile != nullptr) tile->GetValues()[(ly & kTileMask) * kTileSize + (lx & kTileMask)] = value;
    }
  }
}

ResultCode CFillTool::BuildGapLevels(CanvasOpRecord* target, CLayer* sampledLayer, CTileMapBase<uint8_t>* gapMap) {
  if (sampledLayer == nullptr || gapMap == nullptr) return kResultBadParameter;
  const int32_t g = gapLevel;
  const int32_t m = g / 2 + 2;
  const int32_t d = 2 * m + kGapTile;
  CImage field(d, d);
  CImage16 distance(d, d);
  CImage16 match(d, d);
  CFlagMap core(d, d);
  if (field.HasPixels() == 0 || distance.HasPixels() == 0 || match.HasPixels() == 0 || core.IsSized() == 0)
    return kResultOutOfMemory;
  vCArray<GapBandJob> bands;
  if (BandingAvailable() && bands.SetCount(BandJobCount()) != kResultSuccess) return kResultOutOfMemory;

  CPaintCellMap* sampled = sampledLayer->GetCells();
  CPaintCellNav resident(sampled);
  if (resident.IsValid() == 0) return kResultOutOfMemory;
  CImNav16* protection = target != nullptr ? target->selection : nullptr;
  const Rect bounds = sampled->GetBounds();
  Rect painted;
  sampled->GetPaintedBounds(&painted, protection != nullptr ? protection->GetImage() : nullptr);
  const Rect area = ClipRectToRect(Grown(painted, m), bounds);
  if (area.IsEmpty()) return kResultSuccess;

  // The tiles actually walked: an area under 256 cells in one direction is
  // still one tile.
  const int32_t across = (area.right - area.left + kGapTile - 1) / kGapTile;
  const int32_t down = (area.bottom - area.top + kGapTile - 1) / kGapTile;
  vCString title;
  GetResourceString(title, kStringGapClosingTitle, 0);
  vCProgress progress(std::max(1, across * down), title, vCProgress::kModeProgress);

  for (int32_t top = area.top; top < area.bottom; top += kGapTile) {
    for (int32_t left = area.left; left < area.right; left += kGapTile) {
      const Rect tile{left, top, std::min(left + kGapTile, area.right), std::min(top + kGapTile, area.bottom)};
      const Rect widened{0, 0, tile.right - tile.left + 2 * m, tile.bottom - tile.top + 2 * m};
      CImNav fieldNav(&field, &widened);
      CImNav16 matchNav(&match, &widened);
      CImNav16 distanceNav(&distance, &widened);
      if (fieldNav.IsValid() == 0 || matchNav.IsValid() == 0 || distanceNav.IsValid() == 0) return kResultOutOfMemory;

      GapBandJob work;
      work.rect = widened;
      work.field = &fieldNav;
      work.match = &matchNav;
      work.protection = protection;
      work.distance = &distanceNav;
      work.sampled = sampled;
      work.core = &core;
      work.gapMap = gapMap;
      work.origin = Point{left - m, top - m};
      const GapBandJob matched =
          RunGapPass([](CFillTool* tool, GapBandJob* job) { tool->MatchRowsForGaps(job); }, work, &bands);
      if (matched.result == 0) {
        DistancePasses(&fieldNav, kFillableLevel);
        RunGapPass(NearestOfHalves, work, &bands);

        int32_t n = g;
        Rect found = tile;
        while (n >= 2) {
          const int32_t margin = n / 2 + 2;
          const Rect kept = ClipRectToRect(Grown(found, margin), tile);
          // In image cells: the cells that may get a level, and those around
          // them the passes look at.
          const Rect levelled{kept.left - work.origin.x, kept.top - work.origin.y, kept.right - work.origin.x,
                              kept.bottom - work.origin.y};
          const Rect around = Grown(levelled, margin);
          work.gapSize = n;
          work.rect = around;
          const GapBandJob cored =
              RunGapPass([](CFillTool* tool, GapBandJob* job) { tool->MarkCoreRows(job); }, work, &bands);
          if (cored.result == 0) {
            CImNav coreField(&field, &around);
            if (coreField.IsValid() == 0) return kResultOutOfMemory;
            DistancePasses(&coreField, kCoreLevel);
          }
          work.rect = levelled;
          const GapBandJob levels =
              RunGapPass([](CFillTool* tool, GapBandJob* job) { tool->AssignGapLevelRows(job); }, work, &bands);
          found = levels.found;
          if (found.IsEmpty() || gapShrink == 0) break;
          n = NextGapSize(n);
          KeepInputAlive();
          if (IsCanvasKeyDown(kKeyEscape) != 0) return kResultCancelled;
        }
      }
      (void)progress.Advance(1);
      KeepInputAlive();
    }
  }
  return kResultSuccess;
}
