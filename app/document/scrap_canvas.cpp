/*
 * Runs a self-contained canvas whose layer, display image and undo history are separate from any
 * other canvas. A stroke passes from PenDown through PenMove to PenUp: the proxy canvas host
 * drives the tool, the tool's calls for snapshots come back through the overrides here into undo_,
 * and RenderAll shows the outcome and tells the owner. stroke_tool_ marks a running stroke, and
 * while it is set, undo and clear do nothing. Initialise or ReadEmbedded has to succeed first,
 * since both end by opening the history at the canvas's size.
 */
#include "app/document/scrap_canvas.h"

#include <algorithm>
#include <cmath>

#include "app/canvas/renderer.h"
#include "app/document/painting_file.h"
#include "app/layers/layer_base.h"
#include "app/layers/paint_layer.h"
#include "app/layers/project_info.h"
#include "framework/core/stream.h"
#include "framework/core/tagged_chunks.h"

namespace {

constexpr uint32_t kSetUp = 0xFF000002u;
constexpr char16_t kScrapName[] = u"Scrap Canvas";

}  // namespace

CScrapCanvas::CScrapCanvas() = default;

// The history was given this canvas in OpenHistory, so it is closed here, while the canvas's own
// members and base still exist.
CScrapCanvas::~CScrapCanvas() { undo_.Close(); }

// Reset comes before Open, and both take the current width and height, so callers run this only
// once the canvas has its final size.
ResultCode CScrapCanvas::OpenHistory() {
  const ResultCode reset = undo_.Reset(width, height, this);
  if (reset != kResultSuccess) return reset;
  return undo_.Open(width, height);
}

ResultCode CScrapCanvas::Initialise(int32_t w, int32_t h) {
  ResultCode code = AttachStandalone();
  if (code != kResultSuccess) return code;
  CProjectInfo description;
  description.width = w;
  description.height = h;
  description.name = vCString(kScrapName);
  const int64_t param = ParamFromPointer(&description);
  // The description travels as a pointer split into two 32-bit halves. The set-up has to come
  // before OpenHistory, which reads the size it leaves on the canvas.
  code = CProxyCanvas::HandleMessage(kSetUp, nullptr, ParamLow(param), ParamHigh(param), 1);
  if (code != kResultSuccess) return code;
  code = OpenHistory();
  if (code != kResultSuccess) return code;
  return RenderAll();
}

ResultCode CScrapCanvas::HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                       int32_t set) {
  if (message == scrap_canvas::kClear) return Clear();
  return CProxyCanvas::HandleMessage(message, sender, low, high, set);
}

// The host's tools see only a canvas and call this before they paint. Overriding it sends their
// blocks to this history's slots.
ResultCode CScrapCanvas::SnapshotRegion(const Rect& rect) {
  return undo_.GetSnapshotSlots()->SnapshotRegion(this, rect);
}

ResultCode CScrapCanvas::SnapshotRegionLocked(const Rect& rect) {
  return undo_.GetSnapshotSlots()->SnapshotRegionLocked(this, rect);
}

ResultCode CScrapCanvas::BeginLayerSnapshot(int32_t type) {
  return undo_.GetSnapshotSlots()->BeginLayerSnapshot(type, GetCurrentLayerIndex(), 0);
}

ResultCode CScrapCanvas::CommitLayerSnapshot() { return undo_.GetSnapshotSlots()->CommitLayerSnapshot(); }

ResultCode CScrapCanvas::RestoreBlocks(void* record) { return undo_.GetSnapshotSlots()->RestoreBlocks(record); }

ResultCode CScrapCanvas::RenderRect(const Rect& rect, int32_t) {
  if (displayImage == nullptr) return kResultSuccess;
  if (CTN3Renderer* renderer = GetProgramRenderer()) {
    const ResultCode code = renderer->RenderRegion(displayImage, this, 0, nullptr, kSelectionWithCheckerboard,
                                                   nullptr, nullptr);
    if (code != kResultSuccess) return code;
  }
  // The rectangle comes in with its right and bottom edges included, while the owner expects them
  // excluded: {10, 10, 19, 19} is reported as {10, 10, 20, 20}. The owner is told even when there
  // is no renderer.
  if (owner != nullptr) owner->OnScrapChanged(Rect{rect.left, rect.top, rect.right + 1, rect.bottom + 1});
  return kResultSuccess;
}

ResultCode CScrapCanvas::RenderAll() {
  if (displayImage == nullptr) return kResultSuccess;
  if (CTN3Renderer* renderer = GetProgramRenderer()) {
    const ResultCode code = renderer->RenderRegion(displayImage, this, 1, nullptr, kSelectionWithCheckerboard,
                                                   nullptr, nullptr);
    if (code != kResultSuccess) return code;
  }
  if (owner != nullptr) owner->OnScrapChanged(Rect{0, 0, width, height});
  return kResultSuccess;
}

ResultCode CScrapCanvas::PenDown(Vec2 point, CToolBase* tool, float pressure) {
  if (tool == nullptr || stroke_tool_ != nullptr) return kResultSuccess;
  CLayer* layer = AsPaintLayer(GetCurrentLayer());
  // A layer that does not fit the canvas is no place to paint.
  if (layer == nullptr || layer->width != width || layer->height != height || displayImage == nullptr)
    return kResultSuccess;
  // The snapshot opens before the tool sees the press, so the blocks it stages have a record to go
  // into.
  ResultCode code = BeginLayerSnapshot(0);
  if (code != kResultSuccess) return code;
  stroke_tool_ = tool;
  last_ = point;
  CProxyCanvasHost* host = GetProxyCanvasHost();
  code = host->ToolPenDown(tool, this, point, pressure);
  // A move to the same point follows the press, so the tool gets a move sample even if the pointer
  // never travels.
  if (code == kResultSuccess) code = host->ToolPenMove(tool, this, point, pressure);
  // A failed press must not leave a stroke running or a snapshot open. The tool's error is
  // returned, not the commit's.
  if (code != kResultSuccess) {
    stroke_tool_ = nullptr;
    (void)CommitLayerSnapshot();
    return code;
  }
  return RenderAll();
}

ResultCode CScrapCanvas::PenMove(Vec2 point, float pressure) {
  if (stroke_tool_ == nullptr) return kResultSuccess;
  // The pointer may have gone far between two looks (a busy program looks
  // seldom): the tool is led along the way in steps of two pixels, and the
  // scrap shows once.
  const float dx = point.x - last_.x;
  const float dy = point.y - last_.y;
  // The longer axis sets the count: a move of (7, 3) gives ceil(3.5) = 4 steps. A pointer that
  // stood still gives one step, and beyond 8192 pixels the cap of 4096 makes the steps longer than
  // two pixels.
  const int32_t steps = std::clamp(static_cast<int32_t>(std::ceil(std::max(std::fabs(dx), std::fabs(dy)) / 2.0f)), 1, 4096);
  CProxyCanvasHost* host = GetProxyCanvasHost();
  for (int32_t i = 1; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    const ResultCode code = host->ToolPenMove(stroke_tool_, this, Vec2{last_.x + dx * t, last_.y + dy * t}, pressure);
    if (code != kResultSuccess) return code;
  }
  last_ = point;
  return RenderAll();
}

ResultCode CScrapCanvas::PenUp(Vec2 point, float pressure) {
  if (stroke_tool_ == nullptr) return kResultSuccess;
  CToolBase* tool = stroke_tool_;
  // Cleared first, so the stroke counts as over whatever fails below. Commit and render run even
  // after a tool error, and the earliest error is the one returned.
  stroke_tool_ = nullptr;
  const ResultCode ended = GetProxyCanvasHost()->ToolStrokeEnd(tool, this, point, pressure);
  // The stroke is one step of the scrap's own history.
  const ResultCode committed = CommitLayerSnapshot();
  const ResultCode rendered = RenderAll();
  if (ended != kResultSuccess) return ended;
  return committed != kResultSuccess ? committed : rendered;
}

ResultCode CScrapCanvas::ApplyUndo(int32_t undo) {
  if (stroke_tool_ != nullptr) return kResultSuccess;
  if (undo != 0 ? CanUndo() == 0 : CanRedo() == 0) return kResultSuccess;
  const ResultCode code = undo_.ApplyRecords(undo != 0 ? 1 : 0);
  // kResultHandled counts as success here, so the canvas is drawn anew after it too.
  if (code != kResultSuccess && code != kResultHandled) return code;
  return RenderAll();
}

ResultCode CScrapCanvas::Clear() {
  if (stroke_tool_ != nullptr) return kResultSuccess;
  CLayer* layer = AsPaintLayer(GetCurrentLayer());
  if (layer == nullptr) return kResultSuccess;
  ResultCode code = BeginLayerSnapshot(0);
  if (code == kResultSuccess) code = SnapshotRegion(Rect{0, 0, layer->width, layer->height});
  // Committed even when staging failed, so the snapshot begun above never stays open. The cells
  // are cleared only after both steps succeed, because paint removed without a record could not be
  // brought back.
  const ResultCode committed = CommitLayerSnapshot();
  if (code != kResultSuccess) return code;
  if (committed != kResultSuccess) return committed;
  layer->cells.Clear();
  return RenderAll();
}

ResultCode CScrapCanvas::WriteEmbedded(vCStream* stream) {
  if (stream == nullptr) return kResultBadParameter;
  int64_t start = 0;
  // BeginChunk hands back the chunk's start, which EndChunk needs once the painting's length is
  // known.
  ResultCode code = BeginChunk(stream, scrap_canvas::kEmbeddedPainting, &start);
  if (code != kResultSuccess) return code;
  CProjectInfo description;
  description.width = width;
  description.height = height;
  description.name = vCString(kScrapName);
  code = WritePainting(this, &description, stream, kSaveScrap);
  if (code != kResultSuccess) return code;
  return EndChunk(stream, start);
}

ResultCode CScrapCanvas::ReadEmbedded(vCStream* stream, int64_t size) {
  if (stream == nullptr || size <= 0) return kResultBadParameter;
  CProjectInfo description;
  description.width = scrap_canvas::kNewSide;
  description.height = scrap_canvas::kNewSide;
  description.name = vCString(kScrapName);
  const ResultCode code = ReadEmbeddedPainting(stream, size, &description, this);
  if (code != kResultSuccess) return code;
  if (layerManager.GetLayerCount() == 0 || AsPaintLayer(layerManager.GetLayer(0)) == nullptr)
    return kResultInvalidFile;
  // Opened only now because the painting read may have changed the width and height the history is
  // built for.
  const ResultCode opened = OpenHistory();
  if (opened != kResultSuccess) return opened;
  return RenderAll();
}
