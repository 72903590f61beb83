#pragma once
// CTN2CursorManager: what the pointer looks like. Over the canvas it is one of
// three things: a system cursor (arrow, hand, text beam...), a program cursor
// (an image widget of the resource file that the main window's root backdrop
// draws while the system cursor is hidden), or the brush outline, drawn into
// the canvas view's image by the view's render while both cursors are hidden.
// The choice follows the tool, the cursor mode the commands set, the pen's
// button and Shift, Alt and the magnify switch.
//
// The outline is kept as a record of sixteen words (BrushOutline); a pointer
// move marks dirty only the thin bands of view pixels that the old and the
// new outline cover, and an unchanged record marks nothing. The same record
// carries the selection tool's point trail (lasso, polygon, rubber band) and
// its ellipse marquee.
//
// One per UI manager, registered as the canvas's cursor services while it
// lives. Main thread only.
#include <cstdint>

#include "app/canvas/canvas_cursor_services.h"
#include "app/ui/ui_base_object.h"
#include "framework/core/array.h"
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"

class CBackdrop;
class CCanvas;
class CImage;
class CToolBase;
class CWidget;
class vCStream;

// The answer of the cursor query 0xFF001060.
namespace cursor_code {
inline constexpr int32_t kSystemArrow = -1;
inline constexpr int32_t kBrushOutline = -2;
inline constexpr int32_t kNone = 0;
inline constexpr int32_t kToolSystemCursor = 2;
inline constexpr int32_t kNoOpinion = 0x6E6F7065;  // 'nope'
inline constexpr int32_t kPrecise = 34;
inline constexpr int32_t kPreciseMagnified = 41;
inline constexpr int32_t kMove = 35;
inline constexpr int32_t kMoveMagnified = 36;
inline constexpr int32_t kRotateMagnified = 37;
inline constexpr int32_t kZoomMagnified = 38;
inline constexpr int32_t kRotate = 40;
inline constexpr int32_t kZoom = 42;
}  // namespace cursor_code

// The outline record's kinds besides tool ids.
inline constexpr int32_t kOutlineKindEllipseSelection = 0x656C7073;  // 'elps'
inline constexpr int32_t kOutlineKindPointTrail = 0x6C707879;        // 'lpxy'

// Records of the cursor settings.
inline constexpr uint32_t kRecordMagnifyPreciseCursor = 0xFF003202u;
inline constexpr uint32_t kRecordOutlineMode = 0xFF003F82u;
inline constexpr uint32_t kRecordFadeToolCursor = 0xFF003F83u;
inline constexpr uint32_t kRecordCursorOpacity = 0xFF003F99u;

struct BrushOutline {
  float x = 0.0f;  // centre, view coordinates
  float y = 0.0f;
  float pressure = 0.0f;
  float tilt = 0.0f;
  // The last four words of the sample: they only take part in the comparison.
  float azimuth = 0.0f;
  int32_t penData = 0;
  float rotation = 0.0f;
  float wheel = 0.0f;
  int32_t kind = -1;      // a tool id, 'elps', 'lpxy'; -1 nothing
  int32_t variant = -1;   // -1 round, 1 flat
  int32_t hidden = 0;     // not drawn; the next update runs even unchanged
  int32_t pressed = 0;
  float angle = 0.0f;     // radians
  float zoom = 1.0f;
  float radius = 0.0f;    // view pixels
  float radius2 = 0.0f;
};
// All sixteen words alike, bit for bit.
bool SameOutline(const BrushOutline& a, const BrushOutline& b);

// What the canvas cursor is decided from (the query's steps 5 to 8).
struct CursorDecisionInput {
  int32_t toolId = 0;
  int32_t knifeMode = 0;     // the palette knife's property 0xB2D05E60
  int32_t pressed = 0;       // the pen's primary button
  int32_t secondary = 0;     // the secondary mouse button
  int32_t penLoop = 0;       // the canvas view's pen loop runs
  int32_t shift = 0;
  int32_t alt = 0;
  int32_t magnify = 0;
  int32_t outlineMode = 1;   // 0 precise, 1 outline, 2 tool cursors
  int32_t guideCursor = -1;  // the guide manager's answer; -1 none
};
int32_t DecideCanvasCursor(const CursorDecisionInput& in);

// The bias curve of the pressure (the program-wide bias) and the outline's
// pressure factor of the tool.
float OutlinePressureFactor(int32_t toolId, float pressure);

class CTN2CursorManager : public CTN3UIBaseObject, public CCanvasCursorServices {
 public:
  CTN2CursorManager();
  ~CTN2CursorManager() override;

  void SetCanvas(CCanvas* canvas) { canvas_ = canvas; }
  CCanvas* GetCanvas() const { return canvas_; }

  // The persisted values, then the 33 program cursors handed to the root
  // backdrop, then the opacity applied. Always 0.
  ResultCode LoadCursors();
  // Clamped to 0..255; program cursors 34 and 41 take it.
  ResultCode SetCursorOpacity(int32_t value);
  int32_t GetCursorOpacity() const { return cursor_opacity_; }
  // 0 precise, 1 outline, 2 tool cursors.
  void SetOutlineMode(int32_t mode) { outline_mode_ = mode; }
  int32_t GetOutlineMode() const { return outline_mode_; }
  void SetFadeToolCursor(int32_t on) { fade_flag_ = on; }
  int32_t GetFadeToolCursor() const { return fade_flag_; }
  void SetMagnifyPreciseCursor(int32_t on) { magnify_flag_ = on; }
  int32_t GetMagnifyPreciseCursor() const { return magnify_flag_; }
  ResultCode WriteSettings(vCStream* stream);

  // The system cursor of the last hover query's choice (the application's
  // own cursor type).
  void ApplySystemCursorChoice();
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;

  // ---- the canvas's cursor services ----
  void UpdateCursor(CWidget* widget, const StrokeSample* sample, int32_t refresh) override;
  void UpdateCanvasCursor(const StrokeSample* sample, int32_t refresh) override;
  void DrawOutline(const Rect& clip, CImage* image) override;
  void DrawPointTrail(const Rect& clip, CImage* image) override;
  ResultCode BeginPointTrail(Vec2 point) override;
  ResultCode AppendTrailPoint(Vec2 point, int32_t refresh) override;
  void ExtendPointTrail(Vec2 point) override;
  void MoveTrailPoint(int32_t index, Vec2 point) override;
  void EndPointTrail(int32_t refresh) override;
  int32_t GetTrailPointCount() override { return trail_.count; }
  void UpdateEllipseSelection(Vec2 c1, Vec2 c2) override;
  void EndEllipseSelection(Vec2 c1, Vec2 c2) override;

  // 0 brought up to date, 2 no outline can be shown.
  ResultCode UpdateOutline(const StrokeSample* sample, int32_t refresh);

  // ---- dirty marking on the canvas view ----
  void InvalidateCircleOutline(const BrushOutline& record);
  void InvalidateRectOutline(const BrushOutline& record);
  void InvalidateBladeLine(float factor, const BrushOutline& record);
  void InvalidateSegment(float x0, float y0, float x1, float y1);
  void InvalidateSprayOutline(const BrushOutline& record);
  void InvalidateEllipseOutline(const BrushOutline& record, int32_t toolForm);

  // ---- drawing into the view image within the clip ----
  void DrawCircleOutline(const Rect& clip, CImage* image);
  void DrawRectOutline(const Rect& clip, CImage* image);
  void DrawSprayOutline(const Rect& clip, CImage* image);
  void DrawEllipseOutline(const Rect& clip, CImage* image, int32_t toolForm);
  void DrawOutlineSegment(const Rect& clip, CImage* image, Vec2 p0, Vec2 p1);

  int32_t GetCurrentCode() const { return current_code_; }
  const BrushOutline& GetOutline() const { return outline_; }
  BrushOutline& MutableOutline() { return outline_; }
  int32_t GetLastPressed() const { return last_pressed_; }
  int32_t GetOutlineDrawn() const { return outline_drawn_; }
  // The program cursor whose picture the system cursor shows; 0 none.
  int32_t GetShownPicture() const { return shown_picture_; }
  const Vec2* GetOutlinePoints() const { return points_; }
  Vec2 GetTrailPoint(int32_t index) const { return trail_.data[index]; }

 private:
  // The cursor query's answer for the canvas view (steps 3 to 8).
  void AnswerCanvasQuery(CWidget* widget, int32_t* answer);
  int32_t SendCursorQuery(CWidget* widget, int32_t start);
  CToolBase* OutlineTool() const;
  CWidget* CanvasViewWidget() const;
  int32_t IsCanvasView(CWidget* widget) const;
  int32_t PenPressed() const;
  void MarkOutline(const BrushOutline& record, int32_t pass, int32_t pressed);
  void MarkTrailSegments();
  void InvalidateViewRect(const Rect& rect);
  void RefreshView();
  // The program cursor's picture becomes the system cursor's shape, else a
  // system cursor stands in for it: true for the program's own.
  bool ShowProgramCursor(CBackdrop* backdrop, int32_t code);
  // The system cursor's shape goes back to the application's kind when a
  // program cursor's picture was up.
  void DropProgramPicture();
  bool PutUpPicture(CBackdrop* backdrop, int32_t code);
  void HideOutline(const StrokeSample* sample, int32_t refresh);
  void StampTrailRecord();

  CCanvas* canvas_ = nullptr;
  int32_t current_code_ = cursor_code::kSystemArrow;
  BrushOutline outline_;
  int32_t last_pressed_ = 0;
  int32_t outline_drawn_ = 0;
  int32_t system_cursor_choice_ = 0;
  int32_t outline_mode_ = 1;
  int32_t magnify_flag_ = 0;
  int32_t fade_flag_ = 0;
  int32_t cursor_opacity_ = 255;
  int32_t shown_picture_ = 0;
  // The hot spots of the 33 program cursors, by their place in the id ranges.
  Point hot_spots_[33];
  vCArray<Vec2> trail_;
  Vec2 points_[4];
};
