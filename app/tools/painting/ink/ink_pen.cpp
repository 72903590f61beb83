// The ink pen: the nib's angle and size, its dab into the transit coverage in
// row bands, and the smoothed, tapered re-render at the end of a stroke.
#include "app/tools/painting/ink/ink_pen.h"

#include <algorithm>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/canvas/proxy_canvas.h"
#include "app/cells/paint_cell_nav.h"
#include "app/tools/base/settings_block.h"
#include "app/tools/base/tool_properties.h"
#include "app/tools/base/tool_property_rows.h"
#include "app/tools/base/tool_services.h"
#include "app/tools/painting/ink/ink_nib.h"
#include "app/tools/painting/pencil/pencil_new.h"
#include "app/tools/painting/pencil/transit_coverage.h"
#include "framework/core/job_group.h"
#include "framework/core/progress.h"
#include "framework/core/stream.h"
#include "framework/imaging/bands.h"
#include "framework/imaging/raster.h"

// Draws the ink pen's stroke twice over: live, one nib for each sample, and again in its final
// form at the end. ApplyPressureModulation leaves the filtered angle and width of the current
// sample in fields, and RenderInkDab turns them into a clipped rectangle whose rows RenderInkRows
// fills, on the job group when the dab is large. NewStroke shapes the recorded samples and replays
// them through the same RenderInkDab. previousNibAngle carries the angle filter from one sample to
// the next, so the order of the samples decides the result.
int32_t InkPenTransitPresent = 0;
float InkPenLastWheel = 1.0f;

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kMinSize = 0.5f;
constexpr float kMaxSize = 150.0f;
constexpr float kLeastNib = 2.0f;
constexpr uint32_t kReplayRefreshMs = 300;
constexpr int32_t kMostBands = 16;
constexpr int32_t kMinimumBandRows = 4;
constexpr int32_t kLargestUnsplitDab = 11;

float Clamp01(float v) {
  // Written as a negated comparison so that a value that is not a number gives 0 as well.
  if (!(v >= 0.0f)) return 0.0f;
  return v > 1.0f ? 1.0f : v;
}

// Turns into [0, 1).
float Wrapped(float turns) {
  // fmod keeps the sign, so -0.25 stays -0.25 and becomes 0.75 by the added turn. A tiny negative
  // such as -1e-9 rounds to exactly 1 when the turn is added, which the last line folds back to 0
  // to keep the range half open.
  float t = std::fmod(turns, 1.0f);
  if (t < 0.0f) t += 1.0f;
  return t >= 1.0f ? 0.0f : t;
}

// Without antialiasing a coverage is all or nothing.
float Snapped(float v, int32_t antialias) {
  if (antialias != 0) return v;
  return v >= 0.5f ? 1.0f : 0.0f;
}

ResultCode InkBandItem(void* tool, void* job) {
  auto* band = static_cast<InkBandJob*>(job);
  static_cast<CInkPen*>(tool)->RenderInkRows(band->target, band->rect, band->firstRow, band->endRow,
                                             band->halfLength, band->sine, band->cosine, band->intensity,
                                             band->angle, band->measureOnly);
  return kResultSuccess;
}

}  // namespace

CInkPen::CInkPen() {
  toolId = kToolIdInkPen;
  fixedAngle = 0.0f;
  recordedSamples.growBy = -1;
  inkBandJobs.growBy = -1;
}

CInkPen::~CInkPen() {
  inkBandJobs.Free();
  recordedSamples.Free();
}

void CInkPen::ResetDefaults() {
  nibWidth = 1.0f;
  fixedAngle = 0.0f;
  flatNib = 0;
  smoothing = 0.1f;
  antialias = 1;
  taper = 0.0f;
  taperBalance = 0.5f;
  previousNibAngle = 0.0f;
  effectiveNibWidth = nibWidth;
  CToolBase::ResetDefaults();
}

ResultCode CInkPen::InitModulationRows() {
  // The zero amounts keep the nib width and the angle on the wheel's row without moving them:
  // ApplyPressureModulation skips an amount of 0, so by default the wheel drives the size alone.
  const ModulationEntry wheel[] = {
      {kPropertyToolSize, 1.0f}, {kPropertyInkNibWidth, 0.0f}, {kPropertyBrushAngle, 0.0f}};
  const ModulationEntry rotation[] = {{kPropertyBrushAngle, 1.0f}};
  const ModulationEntry azimuth[] = {{kPropertyBrushAngle, 1.0f}};
  ResultCode code = AssignModulationRow(kModulationPressure, nullptr, 0);
  if (code == kResultSuccess) code = AssignModulationRow(kModulationWheel, wheel, 3);
  if (code == kResultSuccess) code = AssignModulationRow(kModulationRotation, rotation, 1);
  if (code == kResultSuccess) code = AssignModulationRow(kModulationTilt, nullptr, 0);
  if (code == kResultSuccess) code = AssignModulationRow(kModulationAzimuth, azimuth, 1);
  return code;
}

// The angle is in turns and is not wrapped here; both callers add their offset first and wrap the
// sum. A row without the angle property leaves it alone. With a fixed angle of 0.1, a rotation of
// 0.25 and an azimuth of 0.5, both at amount 1, the result is 0.1 - 0.25 + 0.5 = 0.35.
float CInkPen::RowAngle(const StrokeSample& sample) {
  float a = GetFixedAngle();
  const float r = LookupModulation(kModulationRotation, kPropertyBrushAngle);
  if (r > kNoModulation) a -= sample.rotation * r;
  const float z = LookupModulation(kModulationAzimuth, kPropertyBrushAngle);
  if (z > kNoModulation) a += sample.azimuth * z;
  return a;
}

void CInkPen::ApplyPressureModulation() {
  const StrokeSample& sample = currentState.point;
  // The wheel acts only when it has moved, so a size or width set in another way holds until the
  // next turn of the wheel instead of being overwritten at each sample.
  if (sample.wheel != InkPenLastWheel) {
    const ModulationRow& row = modulationRows[kModulationWheel];
    for (int32_t i = 0; i < row.count; ++i) {
      const ModulationEntry entry = row.data[i];
      if (!(entry.amount > kNoModulation) || entry.amount == 0.0f) continue;
      float v = Clamp01(ModulatedValue(sample.wheel, entry.amount));
      // Values within a hundredth of either end snap to it, so 0.995 becomes 1 and 0.004 becomes
      // 0, and the full range can be reached from a wheel that stops just short.
      if (v > 0.0f && v < 0.01f) v = 0.0f;
      if (v > 0.99f && v < 1.0f) v = 1.0f;
      (void)SetProperty(entry.propertyId, v);
    }
    InkPenLastWheel = sample.wheel;
  }

  effectiveNibWidth = nibWidth;
  float a = Wrapped(RowAngle(sample) + 0.25f);
  // The first sample takes its angle unfiltered, so nothing carries over from the stroke before.
  // Later ones move a tenth of the way to the new angle, across the wrap if that is shorter: from
  // 0.95 towards 0.05 the target becomes 1.05 and the result 0.96.
  if (segmentCount > 0) {
    const float p = previousNibAngle;
    // The short way round: a nib a half turn on is the same nib.
    if (std::fabs(a - p) > 0.5f) a += p > a ? 1.0f : -1.0f;
    const float o = 0.9f * p + 0.1f * a;
    // The step actually taken sets the widening. From 0 towards 0.25 the filter moves 0.025, so d
    // is 0.05 and k 0.2, and a nib width of 0.5 is drawn at 0.6. A steady angle gives k 0 and the
    // plain width.
    float d = 2.0f * std::fabs(p - o);
    if (d > 1.0f) d = 2.0f - d;
    const float k = std::min(4.0f * d, 1.0f);
    effectiveNibWidth = nibWidth + (1.0f - nibWidth) * k;
    a = Wrapped(o);
  }
  nibAngle = a;
  // This is the filter's memory. Past the first sample, running the method again for the same
  // sample moves the angle a further step, so a replay has to set this field before it and restore
  // it afterwards, as NewStroke does.
  previousNibAngle = a;
}

float CInkPen::GetSizeInPixels(const StrokeSample* sample) {
  const float pressure = sample->pressure;
  float s = size;
  const float c = LookupModulation(kModulationPressure, kPropertyToolSize);
  if (c > kNoModulation) s *= ModulatedValue(pressure, c);
  // Up to 0.75 the second parameter leaves the pressure as it is; from there to 1 it lifts it
  // towards full, where pressure no longer counts. At 0.875 a pressure of 0.4 becomes 0.4 + 0.125
  // * 4 * 0.6 = 0.7.
  const float q = secondParameter <= 0.75f ? pressure : pressure + (secondParameter - 0.75f) * 4.0f * (1.0f - pressure);
  const float length = kMinSize + (kMaxSize - kMinSize) * q * s;
  // The length before the lower limit is kept as a side effect, because RenderInkDab needs it to
  // fade nibs thinner than the limit. Each call overwrites it, so it has to be read right after
  // the call for the sample in question.
  rawDiameter = length;
  return std::max(length, kLeastNib);
}

float CInkPen::GetDabSpacing(float sizeInPixels) {
  if (flatNib != 0) return 1.0f;
  // A sixteenth of the size, scaled by the nib's width: size 32 at width 0.5 gives 1.2. The added
  // 0.2 keeps the spacing above zero for a nib of no width.
  return sizeInPixels * 0.0625f * effectiveNibWidth + 0.2f;
}

float CInkPen::GetStylusDirection(float /*unused*/) {
  const float view = canvas != nullptr ? canvas->rotation : 0.0f;
  // Uses the unfiltered angle, so it can run ahead of the nib being drawn during a fast turn. The
  // result lies in (0, 2 pi]: with no view rotation and a row angle of 0, g is 0.25 and the answer
  // three quarters of a turn.
  const float g = Wrapped(view + 0.25f + RowAngle(currentState.point));
  return (1.0f - g) * kTwoPi;
}

// ---- strokes ----

ResultCode CInkPen::StrokeBegin(CanvasOpRecord* /*target*/, Rect* rect) {
  if (rect != nullptr) *rect = Rect{};
  previousMidpoint = Vec2{currentState.point.x, currentState.point.y};
  currentMidpoint = previousMidpoint;
  replaying = 0;
  recordedSamples.Free();
  return kResultSuccess;
}

ResultCode CInkPen::StrokeContinue(CanvasOpRecord* target, Rect* rect) {
  // A stroke drawn again at its end takes its undo snapshots then.
  const int32_t final = smoothing < kLeastReplaySetting && taper < kLeastReplaySetting ? 1 : 0;
  // The condition above is the opposite of the redraw test in NewStroke, and the two must change
  // together: otherwise a stroke drawn once would get no snapshot, or a redrawn one would take it
  // at the live dabs too.
  return RenderInkDab(target, rect, 0, final);
}

ResultCode CInkPen::StrokeEnd(CanvasOpRecord* target, Rect* rect) {
  if (recordedSamples.count > 1) return StrokeContinue(target, rect);
  // The snapshot is asked for whatever the smoothing and taper, since this dab is the final one.
  // Freeing the recording afterwards leaves no sample to replay.
  const ResultCode code = RenderInkDab(target, rect, 0, 1);
  recordedSamples.Free();
  return code;
}

ResultCode CInkPen::RenderInkDab(CanvasOpRecord* target, Rect* rect, int32_t measureOnly, int32_t snapshot) {
  if (rect != nullptr) *rect = Rect{};
  const Vec2 at{currentState.point.x, currentState.point.y};
  BeginRecordedDab(this, target, measureOnly);
  StrokeSample sample = currentState.point;
  // The mean with the previous sample's pressure evens out jumps in size. Only the local copy is
  // changed; currentState keeps the pen's own pressure.
  sample.pressure = Clamp01((currentState.point.pressure + previousState.point.pressure) / 2.0f);
  const float length = GetSizeInPixels(&sample);
  const float b = length / 2.0f;
  // nibAngle lies in [0, 1), so theta lies in (pi, 3 pi]. RimCoverage relies on this: it takes off
  // one turn and adds at most one back to bring the cell's angle into a single turn for the sine
  // table. At nibAngle 0.25, phi is a full turn and the nib stands upright, its long half b along
  // y.
  const float theta = (1.5f - nibAngle) * kTwoPi;
  const float phi = theta - kPi / 2.0f;
  float intensity = 65535.0f;
  // A nib below the least size is drawn at that size with less coverage instead: a raw diameter of
  // 1 gives a nib of 2 at half intensity, 32767.5. Without antialiasing it keeps full intensity.
  if (rawDiameter < kLeastNib && antialias != 0) intensity = rawDiameter * 0.5f * 65535.0f;

  // The nib's rectangle turned by phi, with a cell of margin.
  const float w = effectiveNibWidth * b;
  const float sine = std::sin(phi);
  const float cosine = std::cos(phi);
  float minX = 1e30f;
  float maxX = -1e30f;
  float minY = 1e30f;
  float maxY = -1e30f;
  for (const Vec2 corner : {Vec2{-w, -b}, Vec2{w, -b}, Vec2{-w, b}, Vec2{w, b}}) {
    const float x = corner.x * cosine + corner.y * sine;
    const float y = -corner.x * sine + corner.y * cosine;
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  Rect dab;
  CPaintCellMap* map = target != nullptr && target->cells != nullptr ? target->cells->GetMap() : nullptr;
  if (map != nullptr) {
    const Rect bounds = map->GetBounds();
    dab.left = std::max(0, RoundToEven(at.x + minX - 1.0f));
    dab.top = std::max(0, RoundToEven(at.y + minY - 1.0f));
    dab.right = std::min(bounds.right, RoundToEven(at.x + maxX + 1.0f));
    dab.bottom = std::min(bounds.bottom, RoundToEven(at.y + maxY + 1.0f));
  }
  if (rect != nullptr) *rect = dab;

  if (!dab.IsEmpty()) {
    if (snapshot != 0 && canvas != nullptr) canvas->SnapshotRegion(dab);
    const int32_t rows = dab.bottom - dab.top;
    const int64_t cells = int64_t{rows} * (dab.right - dab.left);
    if (rows > kLargestUnsplitDab && BandsPayFor(cells)) {
      const int32_t n = std::min(2 * WorkerCount + 1, kMostBands);
      // The array is sized before anything is queued, because the jobs hold pointers into it; it
      // must not be resized until Wait has returned.
      if (inkBandJobs.SetCount(std::max(inkBandJobs.count, n)) != kResultSuccess) return kResultOutOfMemory;
      // Dividing by n - 1 and adding a row makes n bands of h rows always reach the last row; it
      // needs at least one worker, so that n is above 1. With 4 workers n is 9, and 100 rows give
      // h = 13: seven bands of 13 and one of 9, the ninth left unused.
      const int32_t h = std::max(rows / (n - 1) + 1, kMinimumBandRows);
      WorkJob job(0xFFFFFFFFu);
      for (int32_t j = 0; j < n && j * h < rows; ++j) {
        InkBandJob& band = inkBandJobs.data[j];
        band = InkBandJob{this, target, dab, j * h, std::min((j + 1) * h, rows), b, sine, cosine, intensity, theta,
                          measureOnly};
        // A band the group cannot take is rendered here, so nothing is lost.
        if (job.Queue(InkBandItem, this, &band) != kResultSuccess) InkBandItem(this, &band);
      }
      // The bands read currentState and effectiveNibWidth from the tool while they run, so the dab
      // has to finish before the next sample replaces them.
      job.Wait();
      job.Close();
    } else {
      RenderInkRows(target, dab, 0, rows, b, sine, cosine, intensity, theta, measureOnly);
    }
  }

  EndRecordedDab(this, measureOnly);
  return kResultHandled;
}

void CInkPen::RenderInkRows(CanvasOpRecord* target, const Rect& rect, int32_t firstRow, int32_t endRow,
                            float halfLength, float sine, float cosine, float intensity, float angle,
                            int32_t measureOnly) {
  const float b = halfLength;
  // The short half has a floor so that a narrow nib does not fall between cells: 1 for the round
  // nib, 2 for the flat one, or b where the nib itself is smaller. A flat nib of b = 10 and width
  // 0.1 is drawn with t = 2.
  const float t = flatNib != 0 ? std::max(effectiveNibWidth * b, std::min(b, 2.0f))
                               : std::max(effectiveNibWidth * b, 1.0f);
  const float cx = currentState.point.x;
  const float cy = currentState.point.y;
  const float b2 = b * b;
  // Cells more than two inside the shorter radius lie well past the one-cell edge and take full
  // intensity without the rim's arithmetic. For t = 5 the limit is 9, a distance of 3. The -1
  // switches the shortcut off, as a squared distance is never negative.
  const float core = t > 2.0f ? (t - 2.0f) * (t - 2.0f) : -1.0f;
  const RoundNib nib = MakeRoundNib(b, t, angle, intensity, antialias);
  TransitDabRows rows(this, target, measureOnly);
  for (int32_t y = rect.top + firstRow; y < rect.top + endRow; ++y) {
    rows.BeginRow(y);
    const float dy = static_cast<float>(y) - cy;
    for (int32_t x = rect.left; x < rect.right; ++x) {
      const float dx = static_cast<float>(x) - cx;
      float c = 0.0f;
      if (flatNib != 0) {
        // u and v are the cell's distances from the centre along the nib's own short and long
        // axes. Each side fades over its last cell: with t = 3, a cell at u = 2.4 gets 0.6, or 1
        // without antialiasing. The product of both fades the corners.
        const float u = std::fabs(dx * cosine - dy * sine);
        const float v = std::fabs(dx * sine + dy * cosine);
        const float across = Snapped(std::clamp(t - u, 0.0f, 1.0f), antialias);
        const float along = Snapped(std::clamp(b - v, 0.0f, 1.0f), antialias);
        c = across * intensity * along;
      } else {
        const float d2 = dx * dx + dy * dy;
        if (d2 > b2) continue;
        if (d2 < core) {
          c = intensity;
        } else {
          c = RimCoverageBounded(nib, dx, dy, d2);
        }
      }
      const int32_t coverage = RoundToEven(c);
      if (coverage > 0) rows.Cover(x, static_cast<uint32_t>(coverage));
    }
    rows.EndRow();
  }
  rows.Finish();
}

// ---- the end of a stroke ----

float CInkPen::TaperFactor(float f) const {
  // e is the factor left at a fully tapered end; the factor rises from it to 1 at the balance
  // point along a smooth step. With taper 0.6, balance 0.5 and f = 0.25, distance and x are 0.5,
  // the step is 0.5 and the result 0.4 + 0.6 * 0.5 = 0.7.
  const float e = std::max(1.0f - taper, 0.0f);
  const float balance = taperBalance;
  float distance = 0.0f;
  // Near either end of the balance only one side tapers, which also keeps the divisions below away
  // from zero.
  if (balance < 0.01f) {
    distance = f;
  } else if (balance > 0.99f) {
    distance = 1.0f - f;
  } else if (f <= balance) {
    distance = std::fabs(f / balance - 1.0f);
  } else {
    distance = std::fabs((1.0f - f) / (1.0f - balance) - 1.0f);
  }
  const float x = 1.0f - distance;
  return e + (1.0f - e) * x * x * (3.0f - 2.0f * x);
}

void CInkPen::SmoothAndTaperStroke() {
  RecordedSampleArray& samples = recordedSamples;
  const int32_t n = samples.count;
  if (n < 3) return;
  if (smoothing >= kLeastReplaySetting) {
    // Narrower round nibs are smoothed more: width 1 gives a factor of 1 and width 0.5 gives 1.5,
    // so a smoothing of 0.1 asks for 7.5. The width is the one the last applied sample left
    // behind.
    const float z = flatNib != 0 ? 1.0f : 2.0f - effectiveNibWidth;
    SmoothRecordedStroke(&samples, smoothing * 50.0f * z);
  }
  if (taper < kLeastReplaySetting) return;
  for (int32_t i = 0; i < n; ++i)
    samples.data[i].pressure *= TaperFactor(static_cast<float>(i) / static_cast<float>(n - 1));

  // Dabs as far apart as the spacing of the nib between them, from the last
  // pair back so the indexes ahead stay put.
  vCArray<StrokeSample> run;
  for (int32_t i = n - 2; i >= 0; --i) {
    // Copies, not references, since the insertion below can move the array's storage.
    const StrokeSample a = samples.data[i];
    const StrokeSample b = samples.data[i + 1];
    const double d = std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y);
    if (!std::isfinite(d)) continue;
    StrokeSample at = b;
    // The lower pressure gives the smaller nib of the pair and so the closer spacing, which leaves
    // no gaps at the thin end.
    at.pressure = std::min(a.pressure, b.pressure);
    const double spacing = GetDabSpacing(GetSizeInPixels(&at));
    if (!(spacing > 0.0)) continue;
    // Never more dabs than cells covered: a long jump of a thin nib would
    // otherwise ask for samples without end.
    const double wanted = std::min(std::nearbyint(d / spacing - 0.5), std::floor(d));
    // Fewer than two steps need no sample between. A distance of 10 at spacing 3 gives 3 steps, so
    // two samples go in, at one and two thirds; j stops before m so that b is not doubled.
    if (!(wanted >= 2.0)) continue;
    const auto m = static_cast<int32_t>(std::min(wanted, 1.0e6));
    if (run.SetCount(m - 1) != kResultSuccess) continue;  // that pair gets none
    const StrokeSample step = b - a;
    for (int32_t j = 1; j < m; ++j)
      run.data[j - 1] = a + step * (static_cast<float>(j) / static_cast<float>(m));
    (void)InsertRecordedSamples(&samples, i + 1, run.data, m - 1);
  }
}

ResultCode CInkPen::NewStroke(CCanvas* c, CanvasOpRecord* target) {
  const bool redraw = smoothing >= kLeastReplaySetting || taper >= kLeastReplaySetting;
  return FinishRecordedStroke(
      this, c, target, &InkPenTransitPresent, redraw, [&] { SmoothAndTaperStroke(); },
      [&](const RecordedSampleArray& live) {
        // Each pass measures the live dab at index i without drawing it and draws the final one,
        // then refreshes both rectangles, so the place the live stroke leaves is repainted too.
        // Inserted samples can make the final recording longer, hence the larger count.
        const int32_t larger = std::max(live.count, recordedSamples.count);
        ReplayRefresh refresh(this, target, kReplayRefreshMs);
        vCProgress* progress = nullptr;
        ResultCode shown = kResultSuccess;
        float chain = 0.0f;
        for (int32_t i = 0; i < larger; ++i) {
          segmentCount = i;
          const float kept = previousNibAngle;
          // Both dabs of a pass start from the chain, which only the live sample advances. What
          // the final dab does to the filter is dropped, so inserted samples do not speed up the
          // nib's turning.
          previousNibAngle = chain;
          Rect measured;
          Rect drawn;
          if (i < live.count) {
            InstallRecordedSample(this, live, i);
            (void)RenderInkDab(target, &measured, 1, 0);
          }
          // The chain follows the pen's own samples.
          chain = previousNibAngle;
          if (i < recordedSamples.count) {
            InstallRecordedSample(this, recordedSamples, i);
            const ResultCode code = RenderInkDab(target, &drawn, 0, 1);
            // The first real failure is kept and the loop goes on, so one failed dab does not cut
            // off the rest of the stroke. kResultHandled is RenderInkDab's normal answer.
            if (code != kResultSuccess && code != kResultHandled && shown == kResultSuccess) shown = code;
          }
          refresh.Add(measured);
          refresh.Add(drawn);
          if (refresh.RefreshIfDue(i + 1 == larger ? 1 : 0, &shown) != 0) {
            // A long re-render shows its progress; without a display it goes
            // on all the same.
            if (progress == nullptr && i < larger / 3) progress = new vCProgress(larger, vCString(), 0);
            if (progress != nullptr) (void)progress->SetProgress(i, -1);
          }
          previousNibAngle = kept;
        }
        delete progress;
        return shown;
      });
}

// ---- properties ----

namespace {

// SetProperty and GetProperty share this table, so one row makes a field both readable and
// writable. Switches leave the float member null and give the integer one.
constexpr ToolFieldRow<CInkPen> kInkFields[] = {
    {kPropertyInkOpacity, &CInkPen::blendOpacity},
    {kPropertyInkFlatNib, nullptr, &CInkPen::flatNib},
    {kPropertyInkNibWidth, &CInkPen::nibWidth},
    {kPropertyBrushAngle, &CInkPen::fixedAngle},
    {kPropertyInkSmoothing, &CInkPen::smoothing},
    {kPropertyInkTaper, &CInkPen::taper},
    {kPropertyInkTaperBalance, &CInkPen::taperBalance},
    {kPropertyInkAntialias, nullptr, &CInkPen::antialias},
};

using InkField = SettingsFieldRow<CInkPen>;
// Reading and writing share this table, which keeps them in step. The rows carry no property id,
// so their order matters to settings already saved.
constexpr InkField kInkSettings[] = {
    InkField::Fraction(&CInkPen::nibWidth),
    InkField::Fraction(&CInkPen::fixedAngle),
    InkField::Switch(&CInkPen::flatNib),
    InkField::Fraction(&CInkPen::smoothing),
    InkField::BlendMode(&CInkPen::blendMode, kNewGroup),
    InkField::Fraction(&CInkPen::blendOpacity),
    InkField::Switch(&CInkPen::antialias, kNewGroup),
    InkField::Fraction(&CInkPen::taper, kNewGroup),
    InkField::Fraction(&CInkPen::taperBalance, kNewGroup),
};

}  // namespace

ResultCode CInkPen::ListProperties(ToolPropertyList* list) {
  static constexpr ToolPropertyRow kEntries[] = {
      {kPropertyInkOpacity, kToolPropertySlider},     {kPropertySeparator, kToolPropertySeparator},
      {kPropertyPressure, kToolPropertySlider},       {kPropertySeparator, kToolPropertySeparator},
      {kPropertyInkFlatNib, kToolPropertyToggle},     {kPropertyInkNibWidth, kToolPropertySlider},
      {kPropertyBrushAngle, kToolPropertySlider},     {kPropertySeparator, kToolPropertySeparator},
      {kPropertyInkSmoothing, kToolPropertySlider},   {kPropertyInkTaper, kToolPropertySlider},
      {kPropertyInkTaperBalance, kToolPropertySlider}, {kPropertySeparator, kToolPropertySeparator},
      {kPropertyInkAntialias, kToolPropertyToggle},   {kPropertyToolSize, kToolPropertySize},
  };
  return AddBlendModeAndProperties(list, kEntries);
}

ResultCode CInkPen::SetProperty(uint32_t id, float value) {
  if (id == kPropertyToolSize) return SetSize(value);
  if (id == kPropertyBlendMode) {
    (void)SetBlendModeFromList(value);
  } else {
    (void)SetToolField(this, kInkFields, id, value);
  }
  return RebuildBrush();
}

float CInkPen::GetProperty(uint32_t id) {
  if (id == kPropertyBlendMode) return GetBlendModeListIndex();
  return GetToolField(this, kInkFields, id);
}

// ---- the settings block ----

ResultCode CInkPen::WriteToolSettings(vCStream* stream) {
  return WriteSettingsFields(stream, this, kInkSettings);
}

ResultCode CInkPen::ReadToolSettings(vCStream* stream, int64_t length) {
  const ResultCode code = ReadSettingsFields(stream, length, this, kInkSettings);
  return code != kResultSuccess ? code : RebuildBrush();
}
