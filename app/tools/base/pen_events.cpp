// The tool base's pen events: which samples become stroke points, the
// direction and normal that follow the pen, the render loop inside a pen move
// with its time budget and the pen re-polls while it lags, the finish of a
// stroke at pen up with the oil brush's taper, and the script's stroke block.
#include <algorithm>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_stroke_loop.h"
#include "app/canvas/clone_source.h"
#include "app/canvas/proxy_canvas.h"
#include "app/cells/paint_cell_nav.h"
#include "app/layers/paint_layer.h"
#include "app/tools/base/tool_base.h"
#include "app/tools/base/tool_services.h"
#include "framework/core/progress.h"
#include "framework/ui/app_base.h"
#include "framework/ui/tablet_manager.h"
#include "platform/clock.h"

namespace {

constexpr float kTwoPi = 6.2831853071795864769f;

// A polled sample is taken no sooner than this after the last taken one...
constexpr uint32_t kAcceptanceMs = 18;
// ...unless a tablet sample jumped farther than 5 canvas units.
constexpr float kTabletJumpSquared = 25.0f;
// No new stroke point while this many wait for the renderer.
constexpr int32_t kBacklogLimit = 40;
// More waiting points than this: the renderer lags behind the pen.
constexpr int32_t kLagMark = 5;
constexpr uint32_t kBudgetMs = 30;
constexpr uint32_t kLaggingBudgetMs = 60;
constexpr uint32_t kPollIntervalMs = 25;
// A resting pen builds paint up with a dwell dab once this has passed since
// the last dab (segment_rendering.cpp's walk).
constexpr uint32_t kDwellMs = 3;
constexpr uint32_t kFinishRedrawMs = 300;
constexpr uint32_t kFinishStrokeRedrawMs = 250;
constexpr int32_t kProgressSide = 1000;
constexpr float kDirectionStep = 0.901f;
constexpr float kClosePoints = 1.42f;
constexpr float kSampleInertia = 8.0f;
constexpr uint32_t kEscapeKey = 0x1B;
constexpr float kTaperStart = 0.95f;
// Tools whose stroke path outlives the stroke (they hover with it).
constexpr int32_t kToolGlitterGun = 4913;

float DistanceSquared(const StrokeSample& a, const StrokeSample& b) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  return dx * dx + dy * dy;
}

bool Succeeded(ResultCode code) { return code == kResultSuccess || code == kResultHandled; }

uint32_t Since(uint32_t start) { return plat::MillisecondClock() - start; }

int32_t ModeWordOf(CCanvas* canvas) { return canvas != nullptr ? canvas->GetModeWord() : 0; }

bool IsLockedOrHidden(const CanvasOpRecord* target) {
  const CLayer* layer = target != nullptr ? target->layer : nullptr;
  return layer != nullptr && (layer->lockAll != 0 || layer->preservePixels != 0 || layer->effectiveVisible == 0);
}

// Saves the in-stroke mark, sets it for the call and puts the saved value
// back on every way out: pen events nest, and the outermost decides.
class InStrokeScope {
 public:
  explicit InStrokeScope(int32_t* mark) : mark_(mark), saved_(*mark) { *mark = 1; }
  ~InStrokeScope() { *mark_ = saved_; }
  InStrokeScope(const InStrokeScope&) = delete;
  InStrokeScope& operator=(const InStrokeScope&) = delete;

 private:
  int32_t* mark_;
  int32_t saved_;
};

// A preview stroke that has run past its second, or Escape held.
bool StopTold(CCanvas* canvas) {
  if (ModeWordOf(canvas) == 1 && PreviewStrokeRunning != 0 && Since(PreviewStrokeStartTime) > kPreviewStrokeLimitMs)
    return true;
  return IsCanvasKeyDown(kEscapeKey) != 0;
}

}  // namespace

// ---- helpers of the pen events ----

float CToolBase::DivisibleTilt(float tilt) { return tilt > 0.0f ? tilt : 1.0f; }

int32_t CToolBase::RecordsStroke(CCanvas* c) {
  return ModeWordOf(c) == 0 && GetToolDocumentServices()->GetScriptState(c) == 1 && IsSymmetryCopy() == 0 ? 1 : 0;
}

void CToolBase::AcceptStrokePoint(CCanvas* c, const StrokeSample& sample, int32_t cornerTest, int32_t record) {
  const int32_t n = strokePath.count;
  // A point memory cannot hold is dropped; the stroke goes on without it.
  if (strokePath.Add(StrokePoint(sample)) == kResultSuccess) {
    StrokePoint& added = strokePath.data[n];
    if (cornerTest != 0 && n >= 2) {
      // The pen turned back sharper than a right angle at the last point.
      const float ab = DistanceSquared(lastPoint, pointBeforeLast);
      const float bc = DistanceSquared(sample, lastPoint);
      const float ac = DistanceSquared(sample, pointBeforeLast);
      if (ab + bc > ac && ac > 0.0f) added.corner = 1;
    }
    if (record != 0) GetToolDocumentServices()->RecordStrokeSample(c, added, this);
  }
  pointBeforeLast = lastPoint;
  lastPoint = StrokePoint(sample);
}

void CToolBase::SetStateNormals() {
  if (fixedAngleOn != 0) {
    previousState.normal = currentState.normal;
    const float a = (GetFixedAngle() + 1.75f - currentState.point.azimuth) * kTwoPi;
    currentState.normal = Vec2{std::sin(a), std::cos(a)};
  } else {
    previousState.normal = Vec2{-previousState.direction.y, previousState.direction.x};
    currentState.normal = Vec2{-currentState.direction.y, currentState.direction.x};
  }
}

void CToolBase::PickColourAtPoint(CCanvas* c) {
  if (c == nullptr) return;
  c->PickColourAt(Point{static_cast<int32_t>(std::lround(currentState.point.x)),
                        static_cast<int32_t>(std::lround(currentState.point.y))},
                  0.0f, 0.0f);
}

void CToolBase::TaperPressure(float factor) {
  if (toolId == kToolOilPaint && bluntEnds == 0) currentState.point.pressure *= factor;
}

ResultCode CToolBase::RedrawDirty(CanvasOpRecord* target, Rect* dirty, int32_t showProgress) {
  if (dirty->IsEmpty()) return kResultSuccess;
  if (target != nullptr && target->layer != nullptr) {
    const ResultCode effects = target->layer->UpdateEffects(*dirty, canvas);
    if (effects != kResultSuccess) return effects;
  }
  ResultCode rendered = kResultSuccess;
  if (canvas != nullptr) {
    vCProgress* progress = nullptr;
    if (showProgress != 0 && dirty->right - dirty->left > kProgressSide && dirty->bottom - dirty->top > kProgressSide)
      progress = new vCProgress(100, vCString(), 1);
    rendered = canvas->RenderRect(*dirty, 1);
    delete progress;
    if (rendered == kResultSuccess) canvas->ResetDirtySpans();
  }
  *dirty = Rect{};
  return rendered;
}

// ---- pen down ----

ResultCode CToolBase::PenDown(CCanvas* c, CanvasOpRecord* target, StrokeSample* sample) {
  if (IsLockedOrHidden(target)) return SendToUIManagerFlagged(kMessageLayerLocked, this, 0, 0);
  canvas = c;
  inStroke = 1;
  guided = 0;
  modulationApplied = 0;
  polledSamples.SetCount(0);
  CToolDocumentServices* services = GetToolDocumentServices();

  if (RecordsStroke(c) != 0) {
    // The state before this pen down, so that a replay starts where this
    // stroke started and draws the same numbers.
    StrokeStartRecord record;
    record.sample = *sample;
    for (const StrokePoint& point : lookAheadPoints)
      if (record.lookAhead.Add(point) != kResultSuccess) return kResultOutOfMemory;
    record.lastPoint = lastPoint;
    record.pointBeforeLast = pointBeforeLast;
    record.previousState = previousState;
    record.currentState = currentState;
    record.tool = this;
    record.randomSecond = random.w;
    record.randomFirst = random.z;
    services->RecordStrokeStart(c, record);
  }

  const ResultCode processed = ProcessSample(c, sample);
  if (processed != kResultSuccess) return processed;

  segmentCount = 0;
  moveCount = 0;
  maxPressure = -10000.0f;
  strokeLength = 0.0f;
  dabDistance = 0.0f;
  previousState.grainMinimum = -1;
  previousState.grainMaximum = -1;
  previousMidpoint = Vec2{-2000000000.0f, 0.0f};
  dabCount = 0.0f;
  strokeTimer.Reset();
  strokePath.Free();

  if (c != nullptr && c->penState.penData != 0 && c->viewWidget != nullptr)
    services->BeginEdgeSnap(c, sample, symmetryIndex);

  if (strokePath.Add(StrokePoint(*sample)) != kResultSuccess) return kResultOutOfMemory;
  lastPoint = StrokePoint(*sample);
  pointBeforeLast = lastPoint;
  for (StrokePoint& point : lookAheadPoints) point = StrokePoint(*sample);
  HandBlendToStrokeBuffer(target);

  if (c != nullptr) c->ResetDirtySpans();
  previousState.leftEdge = Vec2{-10000.0f, -10000.0f};
  previousState.rightEdge = Vec2{-10000.0f, -10000.0f};

  // A changed tool or the first stroke starts with a clean head; otherwise the
  // head keeps the paint of the last stroke.
  if (strokeCount == 0 || changed != 0)
    std::fill(std::begin(currentState.brushHead), std::end(currentState.brushHead), BrushHeadEntry{});
  ApplyPressureModulation();
  ResetBrushHead();
  changed = 0;
  rendering = 0;
  std::copy(std::begin(currentState.brushHead), std::end(currentState.brushHead), previousState.brushHead);
  return kResultSuccess;
}

// ---- pen moves ----

ResultCode CToolBase::PenMove(CCanvas* c, CanvasOpRecord* target, StrokeSample* sample, int32_t poll) {
  return MoveStroke(c, target, sample, poll, 0, 1);
}

ResultCode CToolBase::StrokeHelper(CCanvas* c, CanvasOpRecord* target, StrokeSample* sample, int32_t filter) {
  if (IsLockedOrHidden(target)) return SendToUIManagerFlagged(kMessageLayerLocked, this, 0, 0);
  return MoveStroke(c, target, sample, 0, 1, filter);
}

ResultCode CToolBase::MoveStroke(CCanvas* c, CanvasOpRecord* target, StrokeSample* sample, int32_t poll,
                                 int32_t helper, int32_t filter) {
  canvas = c;
  InStrokeScope scope(&inStroke);
  const float zoom = c != nullptr && c->zoom > 0.0f ? c->zoom : 1.0f;
  const float invZoom = 1.0f / zoom;

  // Until the first segment is drawn every point of the stroke has the
  // highest pressure seen so far, so a stroke does not start thin when the
  // pen's first samples come in light.
  maxPressure = std::max(maxPressure, sample->pressure);
  if (segmentCount == 0) {
    for (StrokePoint& point : lookAheadPoints) point.pressure = maxPressure;
    lastPoint.pressure = maxPressure;
    sample->pressure = maxPressure;
    for (int32_t i = 0; i < strokePath.count; ++i) strokePath.data[i].pressure = maxPressure;
  }
  StrokeSample cursorSample = *sample;

  if (c != nullptr && c->penState.penData != 0 && guided == 0) {
    // A stencil may lead the stroke along its edge: the points up to the
    // sample are replayed as moves of their own.
    guided = 1;
    vCArray<Vec2> points;
    ResultCode code = c->viewWidget != nullptr
                          ? GetToolDocumentServices()->SnapPointToStencilEdge(c, *sample, &points, symmetryIndex)
                          : points.Add(Vec2{sample->x, sample->y});
    const StrokeSample from = lastPoint;
    const int32_t count = points.count;
    for (int32_t k = 1; k <= count && code == kResultSuccess; ++k) {
      StrokeSample step = from + (*sample - from) * static_cast<float>(k) / static_cast<float>(count);
      step.x = points.data[k - 1].x;
      step.y = points.data[k - 1].y;
      // The sum takes its azimuth and rotation from the last point; the pen's
      // are the sample's, or a tablet stroke would keep its first ones.
      step.azimuth = sample->azimuth;
      step.rotation = sample->rotation;
      if (k < count) {
        code = helper != 0 ? StrokeHelper(c, target, &step, filter) : PenMove(c, target, &step, poll);
        // The helper's stop is only this move's.
        if (code == kResultCancelled) code = kResultSuccess;
      } else {
        *sample = step;
      }
    }
    points.Free();
    guided = 0;
    if (code != kResultSuccess) return code;
  }

  if (guided != 0 || (helper != 0 && filter == 0)) {
    // A replayed point of a guided move, or a replayed stroke: every sample
    // is a point, as it was recorded.
    AcceptStrokePoint(c, *sample, 0, 0);
  } else if (helper != 0) {
    const bool far = DistanceSquared(*sample, lastPoint) > 1.0f;
    const bool builds = IsBuildUp() != 0 && IsBuildUpOff() == 0;
    if ((far || builds) && strokePath.count < kBacklogLimit) AcceptStrokePoint(c, *sample, 1, 0);
  } else {
    // A mouse, or snapping to the grid, is smoothed halfway toward the last
    // point.
    if (sample->penData == 0 || GetToolDocumentServices()->HasPaintTarget(c) != 0)
      *sample = (*sample + lastPoint) / 2.0f;
    const float d2 = DistanceSquared(*sample, lastPoint);
    const uint32_t ms = Since(strokeTimer.GetStartMilliseconds());
    if (poll == 0 || ms >= kAcceptanceMs || (sample->penData != 0 && d2 > kTabletJumpSquared)) {
      strokeTimer.Reset();
      const bool builds = IsBuildUp() != 0 && IsBuildUpOff() == 0;
      if ((d2 > invZoom || builds) && strokePath.count < kBacklogLimit)
        AcceptStrokePoint(c, *sample, 1, RecordsStroke(c));
    }
  }

  Rect dirty;
  int32_t stopped = 0;
  const ResultCode rendered = RenderMove(c, target, poll, helper, &cursorSample, &dirty, &stopped);
  if (rendered != kResultSuccess) return rendered;
  if (helper == 0 && poll == 1) plat::Sleep(0);

  const bool showsCursor = helper == 0 && ModeWordOf(c) == 0 && guided == 0 && IsSymmetryCopy() == 0;
  if (showsCursor) GetToolDocumentServices()->UpdateCursor(c, cursorSample, dirty.IsEmpty() ? 1 : 0);
  const ResultCode redrawn = RedrawDirty(target, &dirty, 0);
  if (redrawn != kResultSuccess) return redrawn;
  ++moveCount;
  return helper != 0 && stopped != 0 ? kResultCancelled : kResultSuccess;
}

uint32_t CToolBase::StrokeRestMs() {
  if (renderLeftOver != 0) return 0;
  uint32_t rest = kPollIntervalMs;
  const uint32_t sinceAccepted = Since(strokeTimer.GetStartMilliseconds());
  if (sinceAccepted < kAcceptanceMs) rest = std::min(rest, kAcceptanceMs - sinceAccepted);
  if (IsBuildUp() != 0 && IsBuildUpOff() == 0) {
    const uint32_t sinceDab = Since(interpolationTimer.GetStartMilliseconds());
    if (sinceDab <= kDwellMs) rest = std::min(rest, kDwellMs + 1 - sinceDab);
  }
  return std::max(rest, 1u);
}

ResultCode CToolBase::RenderMove(CCanvas* c, CanvasOpRecord* target, int32_t poll, int32_t helper,
                                 StrokeSample* cursorSample, Rect* dirty, int32_t* stopped) {
  TabletManager* tablet = CanvasTabletManager();
  CToolDocumentServices* services = GetToolDocumentServices();
  const int32_t mode = ModeWordOf(c);
  const float zoom = c != nullptr && c->zoom > 0.0f ? c->zoom : 1.0f;
  const float invZoom = 1.0f / zoom;
  const uint32_t frameStart = plat::MillisecondClock();
  uint32_t pollStart = frameStart;
  int32_t lagging = 0;
  rendering = 0;
  renderLeftOver = 0;
  if (InterpolateStroke(c) == 0) return kResultSuccess;
  for (;;) {
    rendering = 1;
    Rect segment;
    previousState.point = currentState.point;
    currentState.point = lookAheadPoints[0];
    if (strokePath.count > kLagMark) lagging = 1;
    ApplyPressureModulation();
    const ResultCode code =
        segmentCount == 0 ? StrokeBegin(target, &segment) : StrokeContinue(target, &segment);
    if (!Succeeded(code)) return code;
    ++segmentCount;
    MergeRect(dirty, segment);
    if (helper != 0 && toolId == kToolColourSampler) PickColourAtPoint(c);

    if (helper == 0 && syntheticInput == 0 && mode == 0 && guided == 0 && poll == 1 &&
        Since(pollStart) > kPollIntervalMs && tablet != nullptr && tablet->GetPenButtons() != 0 && c != nullptr) {
      // The pen moved on while the segments were drawn: take where it is now,
      // so that a fast stroke keeps its shape.
      pollStart = plat::MillisecondClock();
      StrokeSample polled;
      if (c->TakeSample(&polled, 0, 0) != 0) polled.pressure = MapMousePressure(toolId, 0);
      const int64_t param = ParamFromPointer(&polled);
      c->SendToUIManagerFlagged(kMessageStrokeSample, c, ParamLow(param), ParamHigh(param));
      c->MapSampleToCanvas(&polled, 1);
      // Dropped past the limit only when nobody takes them.
      if (polledSamples.count < kPolledSampleLimit) (void)polledSamples.Add(polled);
      if (polled.penData == 0 || services->HasPaintTarget(c) != 0) polled = (polled + lastPoint) / 2.0f;
      const bool builds = IsBuildUp() != 0 && IsBuildUpOff() == 0;
      if ((DistanceSquared(polled, lastPoint) > invZoom || builds) && strokePath.count < kBacklogLimit) {
        strokeTimer.Reset();
        AcceptStrokePoint(c, polled, 1, RecordsStroke(c));
      }
      plat::Sleep(0);
    }

    if (helper == 0 && lagging != 0 && mode == 0 && tablet != nullptr && c != nullptr) {
      // While the renderer catches up the interface stays alive and the
      // cursor follows the pen; the stroke's own state is put back after.
      StrokeSample polled;
      c->TakeSample(&polled, 0, 0);
      c->MapSampleToCanvas(&polled, 1);
      const ToolStrokeState kept = currentState;
      currentState.point = StrokePoint(polled);
      *cursorSample = polled;
      if (CAppBase* app = GetApp()) {
        if (services->GetScriptState(c) == 3)
          app->DiscardMouseMessages();
        else
          app->YieldToMessages(1);
      }
      currentState = kept;
    }

    // A proxy or scrap canvas's stroke has no budget; a replay always has.
    const uint32_t elapsed = Since(frameStart);
    if ((mode == 0 || helper != 0) && elapsed > (lagging != 0 ? kLaggingBudgetMs : kBudgetMs)) {
      renderLeftOver = 1;
      break;
    }
    if (StopTold(c)) *stopped = 1;
    if (InterpolateStroke(c) == 0 || *stopped != 0) break;
  }
  return kResultSuccess;
}

// ---- pen up ----

ResultCode CToolBase::PenUp(CCanvas* c, CanvasOpRecord* target, StrokeSample* sample) {
  canvas = c;
  inStroke = 1;
  ResultCode code = ProcessStroke(c, target, sample);
  if (code == kResultSuccess) code = NewStroke(c, target);
  if (code == kResultSuccess && c != nullptr && c->document != nullptr) GetToolDocumentServices()->SetChangeMark(c);
  inStroke = 0;
  canvas = nullptr;
  return code;
}

ResultCode CToolBase::ProcessStroke(CCanvas* c, CanvasOpRecord* target, StrokeSample* sample) {
  canvas = c;
  maxPressure = std::max(maxPressure, sample->pressure);
  float taper = 1.0f;
  if (c != nullptr && c->penState.penData != 0 && strokePath.count > 0) {
    const ResultCode moved = PenMove(c, target, sample, 0);
    if (moved != kResultSuccess) return moved;
  }
  if (RecordsStroke(c) != 0 && toolId != kToolFill)
    GetToolDocumentServices()->RecordStrokeEnd(c, StrokePoint(*sample), this);

  Rect dirty;
  int32_t stopped = 0;
  if (segmentCount > 0) {
    taper = kTaperStart;
    const ResultCode code = RenderRemainingPoints(c, target, sample, 0, &taper, &dirty, &stopped);
    if (code != kResultSuccess) return code;
  }
  if (moveCount > 3 && segmentCount > 1 && guided == 0 && stopped == 0 && !StopTold(c)) {
    const ResultCode code = RenderTail(target, &taper, &dirty);
    if (code != kResultSuccess) return code;
  }

  if (toolId == kToolColourSampler && GetToolDocumentServices()->GetScriptState(c) == 3) PickColourAtPoint(c);
  if (toolId == kToolFill && RecordsStroke(c) != 0) lastPoint = StrokePoint(*sample);
  const ResultCode ended = RenderEndCap(target, taper, &dirty);
  if (ended != kResultSuccess) return ended;
  if (toolId != kToolAirbrush && toolId != kToolCloneBrush && toolId != kToolGlitterGun) strokePath.Free();
  return kResultSuccess;
}

ResultCode CToolBase::NewStroke(CCanvas* /*canvas*/, CanvasOpRecord* target) {
  const ResultCode closed = CloseStroke(target, 0);
  if (closed != kResultSuccess) return closed;
  // A wheel change during the stroke was held back until now.
  if (modulationApplied != 0) {
    modulationApplied = 0;
    SendToBackboneFlagged(kMessageToolSettingsChanged, this, 0, 0);
  }
  return kResultSuccess;
}

ResultCode CToolBase::CloseStroke(CanvasOpRecord* target, int32_t evenAsCopy) {
  CountFinishedStroke();
  strokeLength = 0.0f;
  CPaintCellMap* map = target != nullptr && target->cells != nullptr ? target->cells->GetMap() : nullptr;
  if (map == nullptr || map->IsTransitPresent() == 0 || (IsSymmetryCopy() != 0 && evenAsCopy == 0))
    return kResultSuccess;
  // The stroke's pending coverage goes into the cells in one colour (the
  // clone brush's, from its source).
  const int32_t keep = target->layer != nullptr ? target->layer->preserveTransparency : 0;
  if (toolId == kToolCloneBrush) {
    auto* source = dynamic_cast<CCloneBrushSource*>(this);
    if (source == nullptr) return kResultSuccess;
    // The stroke showed its coverage in the current colour; the cells now
    // hold the source's, so what the coverage covered is drawn again.
    Rect covered = map->GetTransitTileBounds();
    const ResultCode committed = map->CommitCloneTransit(source, keep);
    if (committed != kResultSuccess) return committed;
    // The renderer draws only what is marked dirty.
    if (canvas != nullptr) canvas->AddDirtyRect(covered);
    return RedrawDirty(target, &covered, 0);
  }
  uint32_t colour = 0;
  GetCurrentColourARGB(&colour);
  const auto d = static_cast<uint32_t>(std::clamp(RoundToEven(GetPaintParameter() * 254.0), 0, 254));
  return map->CommitTransitTiles(colour, ((d * 105) >> 8) + 150, d, keep);
}

// ---- hover ----

ResultCode CToolBase::ProcessSample(CCanvas* c, StrokeSample* sample) {
  canvas = c;
  const float zoom = c != nullptr && c->zoom > 0.0f ? c->zoom : 1.0f;
  if (toolId == kToolAirbrush || toolId == kToolCloneBrush || toolId == kToolGlitterGun)
    return ProcessSprayedSample(zoom, sample);

  if (historyPrimed == 0) {
    for (StrokePoint& point : lookAheadPoints) point = StrokePoint(*sample);
    historyPrimed = 1;
  }
  float dx = sample->x - currentState.point.x;
  float dy = sample->y - currentState.point.y;
  if (std::sqrt(dx * dx + dy * dy) * zoom > kDirectionStep) {
    previousState.point = currentState.point;
    previousState.direction = currentState.direction;
    lookAheadPoints[2] = lookAheadPoints[1];
    lookAheadPoints[1] = lookAheadPoints[0];
    lookAheadPoints[0].x = sample->x;
    lookAheadPoints[0].y = sample->y;
    lookAheadPoints[0].corner = 0;
    StrokePoint& first = lookAheadPoints[0];
    StrokePoint& second = lookAheadPoints[1];
    const StrokePoint& third = lookAheadPoints[2];
    if (std::sqrt(DistanceSquared(third, second)) < kClosePoints &&
        std::sqrt(DistanceSquared(second, first)) < kClosePoints) {
      second = MeanPoint(third, first);
      dx = first.x - third.x;
      dy = first.y - third.y;
    }
    const Vec2 v{dx + kSampleInertia * previousState.direction.x, dy + kSampleInertia * previousState.direction.y};
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    if (length > 0.0f) currentState.direction = Vec2{v.x / length, v.y / length};
  }
  SetStateNormals();
  currentState.point = StrokePoint(*sample);
  return kResultSuccess;
}

ResultCode CToolBase::ProcessSprayedSample(float zoom, StrokeSample* sample) {
  if (historyPrimed == 0) {
    for (StrokePoint& point : lookAheadPoints) point = StrokePoint(*sample);
    lastPoint = StrokePoint(*sample);
    pointBeforeLast = lastPoint;
    historyPrimed = 1;
    strokePath.Free();
    strokePath.Add(StrokePoint(*sample));
  }
  const float s = zoom > 1.0f ? 1.0f / zoom : 1.0f;
  const float d2 = DistanceSquared(*sample, lastPoint);
  if (d2 > s) {
    previousState.point = currentState.point;
    previousState.direction = currentState.direction;
    const float e1 = DistanceSquared(lastPoint, pointBeforeLast);
    const float e2 = DistanceSquared(*sample, pointBeforeLast);
    lookAheadPoints[2] = lookAheadPoints[1];
    lookAheadPoints[1] = lookAheadPoints[0];
    lookAheadPoints[0] = StrokePoint(*sample);
    if (e1 + d2 > e2 && e2 > 0.0f) lookAheadPoints[0].corner = 1;
    pointBeforeLast = lastPoint;
    lastPoint = StrokePoint(*sample);

    StrokePoint& first = lookAheadPoints[0];
    StrokePoint& second = lookAheadPoints[1];
    StrokePoint& third = lookAheadPoints[2];
    if (DistanceSquared(third, second) + DistanceSquared(second, first) > DistanceSquared(third, first) &&
        segmentCount > 0)
      third.corner = 1;
    Vec2 direction{first.x - currentState.point.x, first.y - currentState.point.y};
    if (first.corner == 0 && second.corner == 0 && third.corner == 0) {
      second = MeanPoint(third, first);
      direction.x += kSampleInertia * previousState.direction.x;
      direction.y += kSampleInertia * previousState.direction.y;
    }
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    if (length > 0.0f) direction = Vec2{direction.x / length, direction.y / length};
    currentState.direction = direction;
    if (previousState.direction.x == 0.0f && previousState.direction.y == 0.0f)
      previousState.direction = currentState.direction;
    previousState.normal = Vec2{-previousState.direction.y, previousState.direction.x};
    currentState.normal = Vec2{-currentState.direction.y, currentState.direction.x};
    currentState.point = first;
    if (first.corner != 0) bristleOrder = bristleOrder != 0 ? 0 : 1;

    if (strokePath.SetCount(3) == kResultSuccess) {
      strokePath.data[0] = strokePath.data[1];
      strokePath.data[1] = strokePath.data[2];
      strokePath.data[2] = StrokePoint(*sample);
    }
  }
  // The spray leans with the pen.
  if ((currentState.point.tilt + previousState.point.tilt) / 2.0f <= 0.98f) {
    const float a = (1.75f - currentState.point.azimuth) * kTwoPi;
    currentState.normal = Vec2{std::sin(a), std::cos(a)};
  }
  return kResultSuccess;
}

// ---- points without rendering, and a stroke finished at once ----

ResultCode CToolBase::AddPathPoint(CCanvas* c, CanvasOpRecord* target, StrokeSample* sample) {
  if (IsLockedOrHidden(target)) return SendToUIManagerFlagged(kMessageLayerLocked, this, 0, 0);
  canvas = c;
  InStrokeScope scope(&inStroke);
  maxPressure = std::max(maxPressure, sample->pressure);
  if (strokePath.count == 1) {
    strokePath.data[0].pressure = maxPressure;
    for (StrokePoint& point : lookAheadPoints) point.pressure = maxPressure;
    lastPoint.pressure = maxPressure;
    sample->pressure = maxPressure;
  }
  AcceptStrokePoint(c, *sample, 1, 0);
  ++moveCount;
  return kResultSuccess;
}

// The last sample twice more lets the walk reach it; then the rest of the
// path is rendered. ProcessStroke's points taper while four or fewer wait;
// FinishStroke's may begin the stroke.
ResultCode CToolBase::RenderRemainingPoints(CCanvas* c, CanvasOpRecord* target, const StrokeSample* sample,
                                            int32_t begins, float* taper, Rect* dirty, int32_t* stopped) {
  strokePath.Add(StrokePoint(*sample));
  strokePath.Add(StrokePoint(*sample));
  const uint32_t redrawMs = begins != 0 ? kFinishStrokeRedrawMs : kFinishRedrawMs;
  uint32_t frameStart = plat::MillisecondClock();
  while (InterpolateStroke(c) != 0 && *stopped == 0) {
    previousState.point = currentState.point;
    currentState.point = lookAheadPoints[0];
    if (taper != nullptr && strokePath.count <= 4) {
      // The oil brush lifts off: its last segments fade to a point.
      if (toolId == kToolOilPaint && bluntEnds == 0) {
        currentState.point.pressure *= *taper;
        if (currentState.point.pressure < 0.1f) *stopped = 1;
      }
      *taper = (*taper + 0.04995f) * *taper;
    }
    Rect segment;
    ResultCode code = kResultSuccess;
    if (begins != 0 && segmentCount == 0) {
      ApplyPressureModulation();
      code = StrokeBegin(target, &segment);
    } else if (currentState.direction.x != 0.0f || currentState.direction.y != 0.0f) {
      ApplyPressureModulation();
      code = StrokeContinue(target, &segment);
    }
    if (!Succeeded(code)) return code;
    ++segmentCount;
    MergeRect(dirty, segment);
    if (Since(frameStart) > redrawMs && !dirty->IsEmpty()) {
      const ResultCode redrawn = RedrawDirty(target, dirty, 0);
      if (redrawn != kResultSuccess) return redrawn;
      frameStart = plat::MillisecondClock();
    }
    if (StopTold(c)) *stopped = 1;
  }
  return RedrawDirty(target, dirty, 0);
}

// The position still waiting in the middle of the look-ahead.
ResultCode CToolBase::RenderTail(CanvasOpRecord* target, float* taper, Rect* dirty) {
  previousState.direction = currentState.direction;
  SetStateNormals();
  previousState.point = currentState.point;
  currentState.point = lookAheadPoints[1];
  TaperPressure(*taper);
  *taper = (*taper + 0.0499f) * *taper;
  ApplyPressureModulation();
  Rect segment;
  const ResultCode code = StrokeContinue(target, &segment);
  if (!Succeeded(code)) return code;
  ++segmentCount;
  MergeRect(dirty, segment);
  return kResultSuccess;
}

// The end cap at the newest look-ahead position (a tap's single dab at the
// stroke's highest pressure), then the redraw of what the finish changed.
ResultCode CToolBase::RenderEndCap(CanvasOpRecord* target, float taper, Rect* dirty) {
  previousState.direction = currentState.direction;
  SetStateNormals();
  previousState.point = currentState.point;
  currentState.point = lookAheadPoints[2];
  if (IsBuildUpOff() != 0 && segmentCount == 0) {
    currentState.point.pressure = maxPressure;
    previousState.point.pressure = maxPressure;
  } else {
    TaperPressure(taper);
  }
  ApplyPressureModulation();
  Rect segment;
  const ResultCode code = StrokeEnd(target, &segment);
  if (!Succeeded(code)) return code;
  ++segmentCount;
  MergeRect(dirty, segment);
  return RedrawDirty(target, dirty, 1);
}

ResultCode CToolBase::FinishStroke(CCanvas* c, CanvasOpRecord* target, StrokeSample* sample) {
  canvas = c;
  inStroke = 1;
  const auto finish = [&]() -> ResultCode {
    Rect dirty;
    int32_t stopped = 0;
    ResultCode code = RenderRemainingPoints(c, target, sample, 1, nullptr, &dirty, &stopped);
    if (code != kResultSuccess) return code;
    float taper = kTaperStart;
    if (moveCount > 3 && segmentCount > 1 && IsBuildUpOff() == 0) {
      code = RenderTail(target, &taper, &dirty);
      if (code != kResultSuccess) return code;
    }
    code = RenderEndCap(target, taper, &dirty);
    if (code != kResultSuccess) return code;
    strokePath.Free();
    return kResultSuccess;
  };
  ResultCode code = finish();
  if (code == kResultSuccess) code = CloseStroke(target, 1);
  inStroke = 0;
  canvas = nullptr;
  return code;
}
