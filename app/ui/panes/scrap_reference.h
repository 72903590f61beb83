#pragma once
// CScrapReference: a reference pane that shows a scrap canvas
// (app/document/scrap_canvas.h) and paints on it: a press on its picture
// with a painting tool is a stroke on the scrap, undone and redone by the
// strip's buttons and the menu in the scrap alone. The colour sampler, Alt,
// Shift and Ctrl act on the picture as on any reference. The scrap's picture
// is its canvas's display image; the record keeps the canvas as an embedded
// painting.
//
// Main thread only.
#include <cstdint>
#include <functional>

#include "app/document/scrap_canvas.h"
#include "app/ui/panes/reference_pane.h"

namespace scrap_reference {
inline constexpr int32_t kMenu = 100914;
inline constexpr int32_t kMenuButton = 151039;
inline constexpr int32_t kUndoButton = 151041;
inline constexpr int32_t kRedoButton = 151042;
inline constexpr int32_t kUndo = static_cast<int32_t>(0xB2D060FBu);
inline constexpr int32_t kRedo = static_cast<int32_t>(0xB2D060FCu);
inline constexpr int32_t kClear = static_cast<int32_t>(0xB2D060FDu);
}  // namespace scrap_reference

// Whether a press of the tool on a scrap's or a view's picture paints: not
// the colour sampler, the move, rotate and zoom tools, the text tool or the
// selection, which act on the reference as on any.
bool ReferencePaintsWithTool(int32_t tool_id);

class CScrapReference : public CTN2Reference, public CScrapCanvasOwner {
 public:
  CScrapReference();
  ~CScrapReference() override;

  // A new scrap canvas of 400 by 400 when the record brought none.
  ResultCode Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) override;
  ResultCode OnButton(CTN3Control* control, Point point) override;
  ResultCode OnMenuChoice(int32_t text_list_id, int64_t value) override;

  uint32_t GetRecordTag() const override;
  int32_t GetMenuId() const override;
  vCString GetReferenceName() const override;
  ResultCode WriteReferenceContent(vCStream* stream) override;
  ResultCode ReadReferenceContent(vCStream* stream, uint32_t tag, int64_t size) override;
  ResultCode ShowMenu(CWidget* at) override;

  void OnScrapChanged(const Rect& rect) override;
  // Over the picture the painting tool's cursor; elsewhere as any reference.
  int32_t CursorForRegion(int32_t region, int32_t tool_id) const override;
  // A scrap shows no grid.
  ResultCode DrawOverlay(CImage* target, const Rect& area) override;

  // The undo and redo buttons lit only while the scrap can step.
  void UpdateUndoButtons(int32_t redraw);
  CScrapCanvas* GetScrapCanvas() const { return scrap_; }
  // A stroke of the tool from the card's point to where the pointer is when
  // the button goes up (the card's points as the pointer moves); with a
  // recorded path (tests) the points of the path instead.
  ResultCode PaintStroke(CToolBase* tool, Point from, const Point* path, int32_t count);
  // The menu of the id at the widget (null: at the pointer), its undo and
  // redo items unavailable unless possible.
  ResultCode ShowHistoryMenu(CWidget* at, int32_t menu_id, int32_t can_undo, int32_t can_redo);
  // Leads a stroke while the button is held: each new point of the pointer on
  // the card, and the same point again when it rests 20 ms, goes to move
  // (its failure ends it); once the button is up the point where it went up.
  // *last is where the stroke is; running says whether it still runs.
  ResultCode FollowHeldButton(Point* last, const std::function<ResultCode(Point)>& move,
                              const std::function<bool()>& running);
  // The pressures a mouse stroke on the scrap gives, from the tool's stroke
  // gain: the press's and the moves'.
  float pressPressure = 1.0f;
  float movePressure = 1.0f;

 protected:
  const char16_t* StripName() const override;
  int32_t OnCardPress(Point point) override;

 private:
  ResultCode MakeScrap();

  CScrapCanvas* scrap_ = nullptr;  // owned
};
