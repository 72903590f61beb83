#pragma once
// CSubCanvasReference: a reference pane that shows the painting itself, a
// second view of its document's canvas that the painter places, pans and
// zooms freely. Its picture is the canvas's display image (shared with the
// canvas): what the canvas renders shows in the view as well, at once when
// the canvas asks for it, else when the canvas's stroke ends. A press on the
// picture with a painting tool is a stroke into the canvas, with the
// document's undo history, symmetry and snapping, as a stroke on the main
// view; the strip's menu undoes and redoes the painting's own history.
//
// Main thread only.
#include <cstdint>

#include "app/ui/panes/scrap_reference.h"
#include "framework/core/geometry.h"

class CCanvas;
class CCanvasTool;
class CanvasOpContext;
class CToolBase;

namespace view_reference {
inline constexpr int32_t kMenu = 100915;
inline constexpr int32_t kMenuButton = 151040;
// The backbone's answers whether the painting can step back and forward.
inline constexpr uint32_t kCanUndo = 0xFF001084u;
inline constexpr uint32_t kCanRedo = 0xFF001085u;
}  // namespace view_reference

class CSubCanvasReference : public CScrapReference {
 public:
  CSubCanvasReference();
  ~CSubCanvasReference() override;

  // The set-up words are the canvas shown; the pane takes its display image
  // (a new view's area fitted into 320 by 320, a record's as it was kept).
  ResultCode Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) override;
  // The canvas's stroke ended (0xFF000011), the whole canvas changed
  // (0xFF001001) or a paint step was made (0xFF001087): what gathered shows.
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  ResultCode OnButton(CTN3Control* control, Point point) override;
  ResultCode OnMenuChoice(int32_t text_list_id, int64_t value) override;

  uint32_t GetRecordTag() const override;
  int32_t GetMenuId() const override;
  vCString GetReferenceName() const override;
  // A view's record holds only the placement.
  ResultCode WriteReferenceContent(vCStream* stream) override;
  ResultCode ReadReferenceContent(vCStream* stream, uint32_t tag, int64_t size) override;
  ResultCode ShowMenu(CWidget* at) override;

  // The grid of the painting shown, at the view's zoom and offset.
  ResultCode DrawOverlay(CImage* target, const Rect& area) override;
  ResultCode OnCanvasRegionChanged(CCanvas* canvas, const Rect& rect, int32_t flag) override;
  ResultCode OnCanvasReplaced(CCanvas* canvas) override;

  // ---- strokes into the canvas, points in canvas pixels ----
  // 0 also when the press is ignored (no canvas or tool, a stroke already
  // running, playback, a layer that takes no paint); the refusals of locked,
  // hidden and blocked layers are told to the interface as on the canvas.
  ResultCode PenDown(Vec2 point);
  ResultCode PenMove(Vec2 point);
  ResultCode PenUp(Vec2 point);
  int32_t IsStrokeRunning() const { return context_ != nullptr ? 1 : 0; }
  // A stroke from the card's point to where the pointer is when the button
  // goes up; with a recorded path (tests) through the points of the path.
  ResultCode PaintThrough(Point from, const Point* path, int32_t count);

  // The canvas shown; null once its document holds another.
  CCanvas* GetCanvas() const;
  // What the canvas rendered that the view has not shown yet.
  Rect GetDirtyRect() const { return dirty_; }

 protected:
  const char16_t* StripName() const override;
  int32_t OnCardPress(Point point) override;

 private:
  // The canvas's display image as the picture (shared); with fit_area the
  // picture area becomes its size fitted into 320 by 320.
  void TakeCanvasImage(int32_t fit_area);
  // Shows what gathered and empties it.
  ResultCode ShowDirty();
  // The end of a running stroke: the tool's pen-up, the undo step, the
  // canvas let go of.
  ResultCode EndStroke(Vec2 point);

  CCanvas* canvas_ = nullptr;
  Rect dirty_{};
  // While a stroke runs.
  CanvasOpContext* context_ = nullptr;  // owned
  CCanvasTool* tool_ = nullptr;
  int32_t tool_id_ = 0;
  // The symmetry's copies made of the eraser end's tool for this stroke.
  int32_t copies_rebuilt_ = 0;
};
