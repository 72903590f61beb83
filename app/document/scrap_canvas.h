#pragma once
// CScrapCanvas: a small canvas of its own (400 by 400 pixels when new) that a
// painter tries colours and strokes on beside the painting: one paint layer,
// strokes of the current tool, and an undo history of its own, so that
// nothing done on it reaches the painting's. Its owner (a scrap reference)
// shows its display image and hears of every change.
//
// It is kept in the painting file as an embedded painting (description,
// layer manager and layers, written with kSaveScrap) inside the chunk
// 0xFF003581 of its reference's record. Reading that painting takes only its
// own chunks: nothing in it reaches the front document's managers, and a
// reference or stencil record inside it is passed over, so that scraps never
// nest.
//
// Main thread only.
#include <cstdint>

#include "app/canvas/proxy_canvas.h"
#include "app/document/undo_manager.h"
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"

class CToolBase;
class vCStream;

namespace scrap_canvas {
inline constexpr int32_t kNewSide = 400;
inline constexpr uint32_t kEmbeddedPainting = 0xFF003581u;
// The scrap's own clear request (the layer manager's 0xFF00101F copies a
// layer): clears the layer with an undo record.
inline constexpr uint32_t kClear = 0xFF0035E1u;
}  // namespace scrap_canvas

// What a scrap canvas tells the one that shows it.
class CScrapCanvasOwner {
 public:
  // The rectangle of the canvas (right and bottom exclusive) shows anew.
  virtual void OnScrapChanged(const Rect& rect) = 0;

 protected:
  ~CScrapCanvasOwner() = default;
};

class CScrapCanvas : public CProxyCanvas {
 public:
  CScrapCanvas();
  ~CScrapCanvas() override;

  // Sets the canvas up at the size with one blank layer and an empty
  // history. 24 when the history cannot be opened.
  ResultCode Initialise(int32_t width, int32_t height);
  // kClear clears; the rest as the proxy canvas.
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;

  // ---- the undo slots: the scrap's own history ----
  ResultCode SnapshotRegion(const Rect& rect) override;
  ResultCode SnapshotRegionLocked(const Rect& rect) override;
  ResultCode BeginLayerSnapshot(int32_t type) override;
  ResultCode CommitLayerSnapshot() override;
  ResultCode RestoreBlocks(void* record) override;
  // Renders the rectangle into the display image and tells the owner.
  ResultCode RenderRect(const Rect& rect, int32_t flag) override;

  // ---- strokes of a tool on the scrap's layer, points in canvas pixels ----
  // 0 also when the press is ignored (no tool, a stroke already running).
  ResultCode PenDown(Vec2 point, CToolBase* tool, float pressure);
  ResultCode PenMove(Vec2 point, float pressure);
  ResultCode PenUp(Vec2 point, float pressure);
  int32_t IsStrokeRunning() const { return stroke_tool_ != nullptr ? 1 : 0; }

  // ---- its history ----
  int32_t CanUndo() const { return undo_.CanUndo(); }
  int32_t CanRedo() const { return undo_.CanRedo(); }
  // One step back (undo non-zero) or forward, shown at once.
  ResultCode ApplyUndo(int32_t undo);
  // The layer cleared, the old paint one undo step.
  ResultCode Clear();

  // ---- the embedded painting ----
  ResultCode WriteEmbedded(vCStream* stream);
  // The payload of the chunk (size bytes at the stream's position) read into
  // this canvas, which takes the painting's size; the history starts empty.
  ResultCode ReadEmbedded(vCStream* stream, int64_t size);

  // Renders the whole canvas and tells the owner.
  ResultCode RenderAll();

  CScrapCanvasOwner* owner = nullptr;

 private:
  ResultCode OpenHistory();

  CKDWUndoManager undo_;
  CToolBase* stroke_tool_ = nullptr;
  Vec2 last_;
};
