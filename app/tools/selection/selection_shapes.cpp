// The selection shapes: the shape step that wraps a shape in one undo record,
// the gesture's shapes and their script playback, the four-point, ellipse and
// polygon rasterisers and the merge of a shape image into the mask.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/canvas/canvas.h"
#include "app/tools/base/tool_services.h"
#include "app/tools/selection/selection_services.h"
#include "app/tools/selection/selection_shapes_internal.h"
#include "app/tools/selection/selection_tool.h"
#include "framework/core/job_group.h"
#include "framework/imaging/blur.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/raster.h"

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kTwoPi = 6.28318530717958647692f;

// Rows of a polygon band, and of the image before bands are used.
constexpr int32_t kMinimumBandRows = 12;

int32_t IsRecording(CCanvas* canvas) { return GetToolDocumentServices()->GetScriptState(canvas) == 1 ? 1 : 0; }

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

uint32_t ToCoverage(double v) {
  const double r = std::nearbyint(v);
  if (!(r > 0.0)) return 0;
  return r >= 65535.0 ? 65535u : static_cast<uint32_t>(r);
}

}  // namespace

// ---- writing coverage ----

CellSnapshots::CellSnapshots(CCanvas* canvas, int32_t locked, vCArray<uint8_t>* flags, int32_t width)
    : canvas_(canvas), locked_(locked), flags_(flags) {
  if (flags_ != nullptr && flags_->SetCount((width >> 4) + 1) != kResultSuccess) flags_ = nullptr;
}

void CellSnapshots::BeforeChange(int32_t x, int32_t y) {
  // The undo manager keeps 16 x 16 blocks: one call per block and row band of
  // blocks is enough, and it comes before the block's first change.
  if (flags_ != nullptr) {
    if ((y >> 4) != blockRow_) {
      std::fill(flags_->data, flags_->data + flags_->count, uint8_t{0});
      blockRow_ = y >> 4;
    }
    uint8_t& taken = flags_->data[x >> 4];
    if (taken != 0) return;
    taken = 1;
  }
  const Rect cell{x, y, x + 1, y + 1};
  if (locked_ != 0)
    canvas_->SnapshotRegionLocked(cell);
  else
    canvas_->SnapshotRegion(cell);
}

// ---- the shape step ----

template <typename Rasterise>
ResultCode CSelectionTool::RunShapeStep(int32_t temporary, int32_t wantedCombine, Rasterise rasterise) {
  CSelectionBackdrop* backdrop = GetCanvasViewHost()->GetSelectionBackdrop();
  SendToUIManagerFlagged(kMessageSelectionChanging, this, 0, 0);
  CImage16* mask = canvas->selectionMask;
  CImage16* shapeImage = nullptr;
  if (temporary != 0 && mask != nullptr) {
    shapeImage = new CImage16(mask->GetWidth(), mask->GetHeight());
    // Without room for a separate image the shape goes straight into the mask.
    if (shapeImage != nullptr && shapeImage->HasPixels() == 0) {
      shapeImage->destroy(1);
      shapeImage = nullptr;
    }
  }
  auto discard = [&] {
    if (shapeImage != nullptr) shapeImage->destroy(1);
  };
  const int32_t direct = shapeImage == nullptr ? 1 : 0;
  CImNav16 shape(direct != 0 ? mask : shapeImage);
  if (mask == nullptr || shape.IsValid() == 0) {
    discard();
    return kResultOutOfMemory;
  }
  // Refused while a stroke's snapshot is open, the begin is not committed:
  // that would end the stroke's record early.
  const bool recorded = canvas->BeginLayerSnapshot(kUndoSelection) == kResultSuccess;
  const int32_t savedCombine = combine;
  combine = canvas->hasSelection != 0 ? wantedCombine : kCombineReplace;
  auto finish = [&](ResultCode code) {
    combine = savedCombine;
    if (recorded) canvas->CommitLayerSnapshot();
    discard();
    return code;
  };

  int32_t masked = 0;
  ResultCode code = rasterise(&shape, direct, &masked);
  // A failure, or a shape with nothing to apply, leaves the selection as it was.
  if (code != kResultSuccess || masked < 0) return finish(code);
  if (direct == 0) {
    shape.Detach();
    CImNav16 target(mask);
    code = MergeShapeIntoMask(shapeImage, &target, &masked);
    if (code != kResultSuccess) return finish(code);
  } else {
    shape.Detach();
  }
  canvas->SetSelectionFlag(masked != 0 ? 1 : 0);
  const ResultCode drawn = RenderSelectionMaskToView(canvas, backdrop);
  return finish(drawn);
}

ResultCode CSelectionTool::ApplyGestureShape(float x0, float y0, float x1, float y1) {
  if (canvas == nullptr) return kResultSuccess;
  const int32_t temporary = feather > 0.01f || mode == kSelectionMagicWand ? 1 : 0;
  auto toCanvas = [&](float x, float y) {
    Vec2 p{x, y};
    canvas->ViewToCanvas(&p);
    return p;
  };
  switch (mode) {
    case kSelectionRectangle:
      return RunShapeStep(temporary, combine, [&](CImNav16* shape, int32_t direct, int32_t* masked) -> ResultCode {
        const Vec2 corners[4] = {toCanvas(x0, y0), toCanvas(x1, y0), toCanvas(x0, y1), toCanvas(x1, y1)};
        return RasteriseQuad(corners, shape, direct, masked);
      });
    case kSelectionEllipse:
      return RunShapeStep(temporary, combine, [&](CImNav16* shape, int32_t direct, int32_t* masked) -> ResultCode {
        const Vec2 centre = toCanvas((x0 + x1) * 0.5f, (y0 + y1) * 0.5f);
        const float z = canvas->zoom;
        const float vertical = std::fabs(y0 - y1) / z * 0.5f;
        const float horizontal = std::fabs(x0 - x1) / z * 0.5f;
        float theta = canvas->rotation * kTwoPi - kPi / 2.0f;
        if (horizontal > vertical) theta += kPi / 2.0f;
        if (theta >= kTwoPi) theta -= kTwoPi;
        if (theta <= -kTwoPi) theta += kTwoPi;
        return RasteriseEllipse(centre, theta, std::max(vertical, horizontal), std::min(vertical, horizontal), shape,
                                direct, masked);
      });
    case kSelectionPolygon:
    case kSelectionFreehand:
      return RunShapeStep(temporary, combine, [&](CImNav16* shape, int32_t direct, int32_t* masked) -> ResultCode {
        CSelectionServices* services = GetSelectionServices();
        const int32_t count = services->GetTrailPointCount();
        if (count == 0) {
          *masked = -1;
          return kResultSuccess;
        }
        vCArray<Vec2> points;
        if (points.SetCount(count) != kResultSuccess) return kResultOutOfMemory;
        for (int32_t i = 0; i < count; ++i) {
          const Vec2 v = services->GetTrailPoint(i);
          points.data[i] = toCanvas(v.x, v.y);
        }
        // A point that repeats its successor adds nothing.
        for (int32_t i = points.count - 2; i >= 0; --i) {
          if (points.data[i].x == points.data[i + 1].x && points.data[i].y == points.data[i + 1].y) points.RemoveAt(i);
        }
        return RasterisePolygon(points, shape, direct, masked);
      });
    case kSelectionMagicWand:
      return RunShapeStep(temporary, combine, [&](CImNav16* shape, int32_t, int32_t* masked) -> ResultCode {
        return MagicWandSelect(toCanvas(x0, y0), shape, masked);
      });
    default:
      return kResultSuccess;
  }
}

// ---- script playback ----

namespace {

// The canvas of a replayed shape is the backbone's current one.
template <typename Step>
ResultCode ReplayOnCurrentCanvas(CSelectionTool* tool, Step step) {
  tool->canvas = nullptr;
  tool->canvas = tool->AskCurrentCanvas();
  if (tool->canvas == nullptr) return kResultBadParameter;
  return step();
}

}  // namespace

ResultCode CSelectionTool::ReplayQuad(const Vec2* fourPoints, int32_t recordedCombine) {
  return ReplayOnCurrentCanvas(this, [&] {
    return RunShapeStep(feather > 0.01f ? 1 : 0, recordedCombine,
                        [&](CImNav16* shape, int32_t direct, int32_t* masked) -> ResultCode {
                          return RasteriseQuad(fourPoints, shape, direct, masked);
                        });
  });
}

ResultCode CSelectionTool::ReplayEllipse(Vec2 centre, float rotation, float longRadius, float shortRadius,
                                         int32_t recordedCombine) {
  return ReplayOnCurrentCanvas(this, [&] {
    return RunShapeStep(feather > 0.01f ? 1 : 0, recordedCombine,
                        [&](CImNav16* shape, int32_t direct, int32_t* masked) -> ResultCode {
                          return RasteriseEllipse(centre, rotation, longRadius, shortRadius, shape, direct, masked);
                        });
  });
}

ResultCode CSelectionTool::ReplayPolygon(const Vec2* points, int32_t count, int32_t recordedCombine) {
  return ReplayOnCurrentCanvas(this, [&] {
    return RunShapeStep(feather > 0.01f ? 1 : 0, recordedCombine,
                        [&](CImNav16* shape, int32_t direct, int32_t* masked) -> ResultCode {
                          if (count <= 0 || points == nullptr) {
                            *masked = -1;
                            return kResultSuccess;
                          }
                          vCArray<Vec2> list;
                          if (list.SetCount(count) != kResultSuccess) return kResultOutOfMemory;
                          std::copy(points, points + count, list.data);
                          return RasterisePolygon(list, shape, direct, masked);
                        });
  });
}

ResultCode CSelectionTool::ReplayMagicWand(Vec2 seed, int32_t recordedCombine) {
  return ReplayOnCurrentCanvas(this, [&] {
    return RunShapeStep(1, recordedCombine, [&](CImNav16* shape, int32_t, int32_t* masked) -> ResultCode {
      return MagicWandSelect(seed, shape, masked);
    });
  });
}

// ---- the four-point shape ----

ResultCode CSelectionTool::RasteriseQuad(const Vec2* fourPoints, CImNav16* shape, int32_t direct, int32_t* masked) {
  Vec2 p[4] = {fourPoints[0], fourPoints[1], fourPoints[2], fourPoints[3]};
  float minX = 1e20f, maxX = -1e20f, minY = 1e20f, maxY = -1e20f;
  for (const Vec2& v : p) {
    minX = std::min(minX, v.x);
    maxX = std::max(maxX, v.x);
    minY = std::min(minY, v.y);
    maxY = std::max(maxY, v.y);
  }
  if (IsRecording(canvas) != 0) GetSelectionServices()->WriteSelectionQuad(canvas, p, combine);
  if (!(maxY >= minY) || !(maxX >= minX)) {
    *masked = -1;
    return kResultSuccess;
  }

  // The view's quarter turns keep the shape's edges on the cell grid.
  float f = 1.0f - std::fmod(canvas->rotation, 1.0f);
  if (f < 0.0f) f += 1.0f;
  if (f >= 0.99999f || f < 1e-5f) f = 0.0f;
  float g = std::fmod(f, 0.5f);
  if (g >= 0.49999f || g < 1e-5f) g = 0.0f;
  if (f >= 0.5f) {
    std::swap(p[0], p[3]);
    std::swap(p[1], p[2]);
  }
  const Vec2 e1{p[1].x - p[0].x, p[1].y - p[0].y};
  const Vec2 e2{p[2].x - p[0].x, p[2].y - p[0].y};
  const float kA = e2.y != 0.0f ? std::fabs(e2.x / e2.y) : 0.0f;
  const float kB = e1.y != 0.0f ? std::fabs(e1.x / e1.y) : 0.0f;
  const bool aligned = g == 0.0f || g == 0.25f;

  const int32_t width = shape->GetWidth();
  vCArray<uint32_t> coverage;
  vCArray<uint8_t> flags;
  if (coverage.SetCount(width) != kResultSuccess) return kResultOutOfMemory;
  CellSnapshots snapshots(canvas, 0, &flags, width);
  const float firstRow = std::trunc(minY);
  const float lastRow = std::trunc(maxY);
  const float firstColumn = std::trunc(minX);
  const float lastColumn = std::trunc(maxX);
  for (int32_t y = 0; y < shape->GetHeight(); ++y) {
    std::fill(coverage.data, coverage.data + width, 0u);
    const float fy = static_cast<float>(y);
    if (fy >= firstRow && fy <= lastRow) {
      if (aligned) {
        double cy = 65535.0;
        if (fy == firstRow)
          cy = (1.0 - (minY - fy)) * 65535.0;
        else if (fy == lastRow)
          cy = (maxY - fy) * 65535.0;
        const int32_t from = static_cast<int32_t>(std::max(firstColumn, 0.0f));
        const int32_t to = static_cast<int32_t>(std::min(lastColumn, static_cast<float>(width - 1)));
        for (int32_t x = from; x <= to; ++x) {
          const float fx = static_cast<float>(x);
          coverage.data[x] = ToCoverage((1.0 - Clamp01(minX - fx)) * cy * Clamp01(maxX - fx));
        }
      } else {
        const float xa = EdgeCrossingX(p[0], p[1], fy);
        const float xb = EdgeCrossingX(p[1], p[3], fy);
        const float xc = EdgeCrossingX(p[0], p[2], fy);
        const float xd = EdgeCrossingX(p[2], p[3], fy);
        const float upper = g >= 0.25f ? xb : xc;
        float left = upper;
        float leftSlope = kA;
        if (upper == kNoIntersection) {
          left = xd;
          leftSlope = kB;
        }
        float right = xa;
        float rightSlope = kB;
        if (xa == kNoIntersection) {
          right = g >= 0.25f ? xc : xb;
          rightSlope = kA;
        }
        const double wL = 1.0 / (leftSlope + 1.0);
        const double wR = 1.0 / (rightSlope + 1.0);
        const int32_t from = static_cast<int32_t>(std::max(std::trunc(left), 0.0f));
        const int32_t to = static_cast<int32_t>(std::min(std::trunc(right), static_cast<float>(width - 1)));
        for (int32_t x = from; x <= to; ++x) {
          const double fx = x;
          const double inL = std::clamp((fx - left) * wL, 0.0, 1.0);
          const double inR = std::clamp((right - fx) * wR, 0.0, 1.0);
          coverage.data[x] = ToCoverage(inL * inR * 65535.0);
        }
      }
    }
    WriteCoverageRow(*this, shape, direct, y, coverage.data, &snapshots, masked);
  }
  return kResultSuccess;
}

// ---- the ellipse ----

ResultCode CSelectionTool::RasteriseEllipse(Vec2 centre, float theta, float a, float b, CImNav16* shape, int32_t direct,
                                            int32_t* masked) {
  if (IsRecording(canvas) != 0) GetSelectionServices()->WriteSelectionEllipse(canvas, centre, theta, a, b, combine);
  // Too small to be seen: nothing to apply.
  if (!(a > 1.0f)) {
    *masked = -1;
    return kResultSuccess;
  }
  const int32_t width = shape->GetWidth();
  vCArray<uint32_t> coverage;
  vCArray<uint8_t> flags;
  if (coverage.SetCount(width) != kResultSuccess) return kResultOutOfMemory;
  CellSnapshots snapshots(canvas, 0, &flags, width);
  const float reach = (a + 1.0f) * (a + 1.0f);
  const float a2 = a * a;
  const float b2 = b * b;
  const float ao2 = (a + 5.0f) * (a + 5.0f);
  const float bo2 = (b + 5.0f) * (b + 5.0f);
  for (int32_t y = 0; y < shape->GetHeight(); ++y) {
    std::fill(coverage.data, coverage.data + width, 0u);
    const float dy = static_cast<float>(y) - centre.y;
    if (dy * dy < reach) {
      // Only the cells within a + 1 of the centre can be covered.
      const float half = std::sqrt(reach - dy * dy);
      const int32_t from =
          static_cast<int32_t>(std::clamp(std::floor(centre.x - half), 0.0f, static_cast<float>(width)));
      const int32_t to =
          static_cast<int32_t>(std::clamp(std::ceil(centre.x + half), -1.0f, static_cast<float>(width - 1)));
      for (int32_t x = from; x <= to; ++x) {
        const float dx = static_cast<float>(x) - centre.x;
        const float d2 = dx * dx + dy * dy;
        if (d2 >= reach) continue;
        float phi = std::atan2(-dx, dy) + theta;
        if (phi >= kTwoPi) phi -= kTwoPi;
        if (phi <= -kTwoPi) phi += kTwoPi;
        if (phi < 0.0f) phi += kTwoPi;
        const float t = phi * 63992.0f / 50.265484f;
        const int32_t i = std::clamp(static_cast<int32_t>(t), 0, kSinCosEntries - 2);
        const float u = t - static_cast<float>(i);
        const float sine = SinCosTable[i].sine + (SinCosTable[i + 1].sine - SinCosTable[i].sine) * u;
        const float cosine = SinCosTable[i].cosine + (SinCosTable[i + 1].cosine - SinCosTable[i].cosine) * u;
        const float P = (cosine * a) * (cosine * a);
        const float Q = (sine * b) * (sine * b);
        const float r2 = (Q * a2 + P * b2) / (P + Q);
        const float ro2 = (Q * ao2 + P * bo2) / (P + Q);
        if (r2 > d2) {
          coverage.data[x] = 65535;
        } else if (d2 < ro2) {
          // A ramp of one cell outside the edge.
          coverage.data[x] = ToCoverage(65535.0 - Clamp01(std::sqrt(d2) - std::sqrt(r2)) * 65535.0);
        }
      }
    }
    WriteCoverageRow(*this, shape, direct, y, coverage.data, &snapshots, masked);
  }
  return kResultSuccess;
}

// ---- the polygon ----

namespace {

ResultCode RunPolygonBand(void* tool, void* record) {
  auto* band = static_cast<PolygonBandJob*>(record);
  if (static_cast<CSelectionTool*>(tool)->RasterisePolygonRows(band) != 0) *band->result = 1;
  return kResultSuccess;
}

// The buffers of one band: a sub-scanline's crossings, the edges that reach
// it, the subsample counts of a row (with a spare slot for the run ends) and
// the snapshot flags.
ResultCode PrepareBand(PolygonBandJob* band, int32_t edgeCount, int32_t width) {
  if (band->crossings.SetCount(std::max(edgeCount, 1)) != kResultSuccess) return kResultOutOfMemory;
  if (band->active.SetCount(std::max(edgeCount, 1)) != kResultSuccess) return kResultOutOfMemory;
  if (band->counts.SetCount(2 * (width + 1)) != kResultSuccess) return kResultOutOfMemory;
  if (band->snapshotted.SetCount((width >> 4) + 1) != kResultSuccess) return kResultOutOfMemory;
  return kResultSuccess;
}

// The first subsample position k (at k / 16) at or right of a crossing, held
// to 0..subsamples: ceil(16 x) clamped, without the library's rounding where
// the crossing lies on the row (16 x is exact, and so is its integer part
// there); a crossing that is no number takes the library's form as before.
int64_t FirstSubsampleRight(float crossing, int64_t subsamples) {
  const double v = static_cast<double>(crossing) * 16.0;
  if (v >= 0.0 && v <= static_cast<double>(subsamples)) {
    const auto k = static_cast<int64_t>(v);
    return static_cast<double>(k) < v ? k + 1 : k;
  }
  if (v < 0.0) return 0;
  if (v > static_cast<double>(subsamples)) return subsamples;
  return static_cast<int64_t>(std::clamp(std::ceil(v), 0.0, static_cast<double>(subsamples)));
}

// The nearest point before (step -1) or after (step 1) index k, cyclically,
// whose y differs from the point's; -1 when there is none.
int32_t NeighbourWithOtherY(const vCArray<Vec2>& points, int32_t k, int32_t step) {
  const int32_t n = points.count;
  int32_t i = k;
  for (int32_t tries = 0; tries < n; ++tries) {
    i = (i + step + n) % n;
    if (points.data[i].y != points.data[k].y) return i;
  }
  return -1;
}

}  // namespace

int32_t CSelectionTool::RasterisePolygonRows(PolygonBandJob* band) {
  const vCArray<Vec2>& points = *band->points;
  const PolygonEdge* edges = band->edges->data;
  const int32_t edgeCount = band->edges->count;
  CImNav16* shape = band->shape;
  const int32_t width = shape->GetWidth();
  int32_t masked = 0;
  CellSnapshots snapshots(canvas, 1, &band->snapshotted, width);
  float* crossings = band->crossings.data;
  int32_t* active = band->active.data;
  int32_t activeCount = 0;
  int32_t nextEdge = 0;
  // counts[x]: subsamples of cell x inside; runs of whole cells are added as
  // differences at their ends and summed once per row.
  int32_t* counts = band->counts.data;
  int32_t* runs = band->counts.data + (width + 1);
  auto* coverage = reinterpret_cast<uint32_t*>(counts);
  const int64_t subsamples = static_cast<int64_t>(width) * 16;

  // Only the cells a row's spans reach are summed and cleared again.
  std::fill(counts, counts + 2 * (width + 1), 0);
  for (int32_t y = band->firstRow; y < band->endRow; ++y) {
    int32_t rowFirst = width;
    int32_t rowLast = -1;
    for (int32_t s = 0; s < 16; ++s) {
      const float ys = static_cast<float>(y) + static_cast<float>(s) * 0.0625f;
      // The edges that reach the sub-scanline, ends included.
      while (nextEdge < edgeCount && edges[nextEdge].top <= ys) active[activeCount++] = nextEdge++;
      int32_t kept = 0;
      for (int32_t i = 0; i < activeCount; ++i)
        if (edges[active[i]].bottom >= ys) active[kept++] = active[i];
      activeCount = kept;

      int32_t found = 0;
      for (int32_t i = 0; i < activeCount; ++i) {
        const int32_t k = edges[active[i]].index;
        const Vec2 a = points.data[k];
        const float x = EdgeCrossingX(a, points.data[k + 1], ys);
        if (x == kNoIntersection) continue;
        if (a.y == ys) {
          // Where the outline passes through a vertex the segment before it
          // already counted the crossing; a turning point counts twice.
          const int32_t before = NeighbourWithOtherY(points, k, -1);
          const int32_t after = NeighbourWithOtherY(points, k, 1);
          if (before >= 0 && after >= 0 && (a.y - points.data[before].y) * (points.data[after].y - a.y) > 0.0f)
            continue;
        }
        crossings[found++] = x;
      }
      if (found < 2) continue;
      std::sort(crossings, crossings + found);
      // Subsample positions (16 x + t) / 16 with an odd number of crossings
      // at or left of them: from each even-numbered crossing to the next.
      for (int32_t i = 0; i < found; i += 2) {
        const int64_t k0 = FirstSubsampleRight(crossings[i], subsamples);
        const int64_t k1 = i + 1 < found ? FirstSubsampleRight(crossings[i + 1], subsamples) : subsamples;
        if (k1 <= k0) continue;
        const int32_t c0 = static_cast<int32_t>(k0 >> 4);
        const int32_t c1 = static_cast<int32_t>((k1 - 1) >> 4);
        rowFirst = std::min(rowFirst, c0);
        rowLast = std::max(rowLast, c1);
        if (c0 == c1) {
          counts[c0] += static_cast<int32_t>(k1 - k0);
          continue;
        }
        counts[c0] += 16 - static_cast<int32_t>(k0 & 15);
        counts[c1] += static_cast<int32_t>(((k1 - 1) & 15) + 1);
        runs[c0 + 1] += 16;
        runs[c1] -= 16;
      }
    }
    // (inside x 65535 / 256) rounded; inside is 0..256. Between the edges
    // eight cells at a time hold neither a part count nor a run's end: they
    // all take the run's coverage.
    int32_t run = 0;
    for (int32_t x = rowFirst; x <= rowLast; x += 8) {
      const int32_t n = std::min(8, rowLast + 1 - x);
      bool any = true;
      if (n == 8) {
        uint64_t words[8];
        std::memcpy(words, counts + x, 32);
        std::memcpy(words + 4, runs + x, 32);
        uint64_t bits = 0;
        for (const uint64_t word : words) bits |= word;
        any = bits != 0;
      }
      if (!any) {
        const uint32_t whole = (static_cast<uint32_t>(std::min(run, 256)) * 65535u + 128u) >> 8;
        for (int32_t k = 0; k < 8; ++k) coverage[x + k] = whole;
        continue;
      }
      for (int32_t k = 0; k < n; ++k) {
        run += runs[x + k];
        const uint32_t inside = static_cast<uint32_t>(std::min(counts[x + k] + run, 256));
        coverage[x + k] = (inside * 65535u + 128u) >> 8;
      }
    }
    WriteCoverageRow(*this, shape, band->direct, y, coverage, &snapshots, &masked);
    if (rowLast >= rowFirst) {
      std::fill(counts + rowFirst, counts + rowLast + 1, 0);
      std::fill(runs + rowFirst, runs + rowLast + 2, 0);
    }
  }
  return masked;
}

ResultCode CSelectionTool::RasterisePolygon(const vCArray<Vec2>& points, CImNav16* shape, int32_t direct,
                                            int32_t* masked) {
  if (IsRecording(canvas) != 0)
    GetSelectionServices()->WriteSelectionPolygon(canvas, points.data, points.count, combine);
  // A polygon without area (all its points on one horizontal line, or fewer
  // than two of them) has nothing to apply.
  bool flat = true;
  for (int32_t i = 1; i < points.count && flat; ++i) flat = points.data[i].y == points.data[0].y;
  if (points.count < 2 || flat) {
    *masked = -1;
    return kResultSuccess;
  }
  // Horizontal segments never cross a sub-scanline; the others are walked in
  // the order of their tops.
  if (polygonEdges.SetCount(points.count) != kResultSuccess) return kResultOutOfMemory;
  int32_t edgeCount = 0;
  for (int32_t k = 0; k + 1 < points.count; ++k) {
    const float a = points.data[k].y;
    const float b = points.data[k + 1].y;
    if (a == b || std::isnan(a) || std::isnan(b)) continue;
    polygonEdges.data[edgeCount++] = PolygonEdge{std::min(a, b), std::max(a, b), k};
  }
  polygonEdges.SetCount(edgeCount);
  std::sort(polygonEdges.data, polygonEdges.data + polygonEdges.count,
            [](const PolygonEdge& l, const PolygonEdge& r) { return l.top < r.top; });

  const int32_t height = shape->GetHeight();
  const int32_t width = shape->GetWidth();
  const bool banded = MultithreadingEnabled != 0 && WorkerCount >= 2 && height >= kMinimumBandRows;
  const int32_t bandCount = !banded ? 1 : (2 * WorkerCount < 15 ? 2 * WorkerCount + 1 : 16);
  const int32_t rowsPerBand = !banded ? height : std::max(height / std::min(2 * WorkerCount, 15) + 1, kMinimumBandRows);
  // Every band's buffers are had before any cell changes.
  if (polygonBands.count < bandCount && polygonBands.SetCount(bandCount) != kResultSuccess) return kResultOutOfMemory;
  int32_t result = 0;
  int32_t used = 0;
  for (int32_t start = 0; start < height && used < polygonBands.count; start += rowsPerBand, ++used) {
    PolygonBandJob& band = polygonBands.data[used];
    band.result = &result;
    band.firstRow = start;
    band.endRow = std::min(start + rowsPerBand, height);
    band.points = &points;
    band.edges = &polygonEdges;
    band.shape = shape;
    band.direct = direct;
    if (PrepareBand(&band, polygonEdges.count, width) != kResultSuccess) return kResultOutOfMemory;
  }
  if (used == 0) {
    *masked = 0;
    return kResultSuccess;
  }
  if (!banded) {
    RunPolygonBand(this, &polygonBands.data[0]);
  } else {
    WorkJob job(0xFFFFFFFFu);
    for (int32_t i = 0; i < used; ++i) {
      // An item that cannot be queued runs here.
      if (job.Queue(&RunPolygonBand, this, &polygonBands.data[i]) != kResultSuccess)
        RunPolygonBand(this, &polygonBands.data[i]);
    }
    job.Wait();
    job.Close();
  }
  *masked = result;
  return kResultSuccess;
}

// ---- the merge ----

ResultCode CSelectionTool::MergeShapeIntoMask(CImage16* shapeImage, CImNav16* mask, int32_t* masked) {
  if (shapeImage == nullptr) return kResultSuccess;
  if (feather > 0.01f && BlurImage16(shapeImage, feather * 100.0f) == 0) return kResultOutOfMemory;
  CImNav16 shape(shapeImage);
  if (mask->IsValid() == 0 || shape.IsValid() == 0) return kResultOutOfMemory;
  const int32_t width = std::min(mask->GetWidth(), shape.GetWidth());
  const int32_t height = std::min(mask->GetHeight(), shape.GetHeight());
  vCArray<uint8_t> flags;
  CellSnapshots snapshots(canvas, 0, &flags, width);
  for (int32_t y = 0; y < height; ++y) WriteCoverageRow(*this, mask, 1, y, shape.GetRow(y), &snapshots, masked);
  return kResultSuccess;
}
