#pragma once
// CPaintSymmetryManager: the symmetry of one document's strokes. While it is
// on, every stroke is painted several times at once, mirrored about one or
// more axes or turned about a centre: the manager keeps one copy of the
// current tool per extra stroke and hands each a transformed copy of every pen
// sample before the tool itself gets the sample untransformed. It also draws
// its axes on the canvas (the backdrop's widget 100913), lets them be dragged,
// answers the symmetry messages and records and replays its script line.
//
// Its settings record, which painting files and undo carry:
//
//   0xFF004301 int32 active, 0xFF004302 int32 type (0..4), 0xFF004303 int32
//   segments, 0xFF004304 float rotation (turns), 0xFF004305 two floats centre
//   (fractions of the canvas), 0xFF004306 int32 axis dragging, 0xFF004307
//   int32 controls shown
//
// seven chunks of 116 bytes in all, in the painting file inside a chunk
// 0xFF004300.
//
// Main thread only.
#include <cstdint>

#include "app/canvas/canvas_stroke_services.h"
#include "framework/core/array.h"
#include "framework/core/cmd_target.h"
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class CCanvas;
class CImage;
class CToolBase;
class CWidget;
class vCStream;

inline constexpr uint32_t kTagSymmetryRecord = 0xFF004300;
inline constexpr int32_t kSymmetryControlId = 100913;
// Runs with the address of an int32: 1 shows, 0 hides the symmetry controls pane.
inline constexpr uint32_t kCommandSymmetryUIVisibility = 0xB2DFA1FDu;

enum SymmetryType : int32_t {
  kSymmetryMirrorH = 0,
  kSymmetryMirrorV = 1,
  kSymmetryMirrorHV = 2,
  kSymmetryRotate = 3,
  kSymmetryMirror = 4,  // segments / 2 mirror axes
};
// The names scripts write, by type.
extern const char16_t* const kSymmetryTypeNames[5];

// The hit test's cursor kinds.
inline constexpr int32_t kSymmetryHitNone = 0;
inline constexpr int32_t kSymmetryHitCentre = 35;
inline constexpr int32_t kSymmetryHitAxis = 40;

// What the manager needs of the application above the documents: new tools
// from the tool factory, the backbone's current tool and the command dispatch.
// With none registered there are no copies and no command runs.
class CSymmetryHost {
 public:
  // A new tool of the factory index (0..26), null for none.
  virtual CToolBase* NewTool(int32_t /*factoryIndex*/) { return nullptr; }
  virtual CToolBase* GetCurrentTool() { return nullptr; }
  virtual ResultCode RunCommand(uint32_t /*command*/, int64_t /*param*/, vCCmdTarget* /*sender*/) {
    return kResultSuccess;
  }
  // The pointer in screen coordinates, the keys and buttons, one pump step.
  virtual Point GetScreenCursor() { return Point{}; }
  virtual int32_t IsShiftDown() { return 0; }
  virtual int32_t IsPrimaryButtonDown() { return 0; }
  virtual ResultCode PumpStep() { return kResultSuccess; }

 protected:
  ~CSymmetryHost() = default;
};
CSymmetryHost* GetSymmetryHost();
void SetSymmetryHost(CSymmetryHost* host);

// The strokes painted (n, the untransformed one included), the angle offset
// of the axes (turns) and the centre in canvas units.
struct SymmetryGeometry {
  int32_t strokes = 1;
  float angle = 0.0f;
  Vec2 centre;
};

class CPaintSymmetryManager : public vCCmdTarget {
 public:
  CPaintSymmetryManager();
  ~CPaintSymmetryManager() override;
  CPaintSymmetryManager(const CPaintSymmetryManager&) = delete;
  CPaintSymmetryManager& operator=(const CPaintSymmetryManager&) = delete;

  void SetCanvas(CCanvas* canvas) { canvas_ = canvas; }
  CCanvas* GetCanvas() const { return canvas_; }
  int32_t IsActive() const { return active_; }
  // The on-canvas control is forgotten without being touched: the widget may
  // already be gone when the document goes.
  void ForgetControl() { control_ = nullptr; }
  CWidget* GetControl() const { return control_; }

  // ---- settings ----
  // The defaults; the copies go and the controls pane is hidden.
  void Reset();
  void SetActive(int32_t on, int32_t refresh);
  // Kept within 0..4; the copies follow while symmetry is on.
  void SetType(int32_t value);
  // Kept within 2..100; the copies follow while symmetry is on.
  void SetSegments(int32_t count);
  // Each coordinate kept within 0..1.
  void SetCentre(Vec2 fractions, int32_t refresh);
  void SetAxisDragging(int32_t on);
  void SetControlsShown(int32_t on);
  // The canvas view hides the axes while its right button is held.
  void SuspendControl(int32_t visible, int32_t refresh);
  // Invalidates the drawn axes and tells the controls pane where the centre
  // is; refresh repaints the control at once.
  void UpdateControl(int32_t refresh);

  SymmetryGeometry GetGeometry() const;
  // Remakes the copies of the canvas's tool (fromCanvasTool) or the
  // backbone's: 6 for fewer than two strokes, 5 without memory, the tool's
  // settings errors as they come.
  ResultCode RebuildCopies(int32_t fromCanvasTool);
  int32_t GetCopyCount() const { return copies_.count; }
  CToolBase* GetCopy(int32_t index) const { return index >= 0 && index < copies_.count ? copies_.data[index] : nullptr; }

  // ---- strokes: nothing while off or for another canvas ----
  void StrokeBegin(CCanvas* canvas, CanvasOpRecord* target, const StrokeSample& sample);
  void StrokeMove(CCanvas* canvas, CanvasOpRecord* target, const StrokeSample& sample);
  // The shortest of rest and the copies' StrokeRestMs.
  uint32_t StrokeRestMs(const CCanvas* canvas, uint32_t rest) const;
  // The places the tool found the pen at while it drew, as moves of every
  // copy (in their order, before the stroke's next sample or its end); the
  // tool's list is emptied either way.
  void FollowPolledSamples(CToolBase* tool, CCanvas* canvas, CanvasOpRecord* target);
  // Off or another canvas: the tool's own PenUp. Else every copy's stroke
  // ends before the tool's; 0.
  ResultCode StrokeEnd(CToolBase* tool, CCanvas* canvas, CanvasOpRecord* target, StrokeSample* sample);
  void ProcessSample(CCanvas* canvas, const StrokeSample& sample);
  void StrokeHelper(CCanvas* canvas, CanvasOpRecord* target, const StrokeSample& sample, int32_t value);
  // The airbrush wheel value for every tool copy.
  ResultCode ApplyWheelModulation(float value);
  // The sample as copy index (0-based) paints it.
  void TransformSample(int32_t index, const SymmetryGeometry& geometry, StrokeSample* sample) const;
  // Where the sticker gun places copy k (1..n-1) of an element.
  void TransformForCopy(int32_t copyIndex, float* angle, Vec2* point) const;

  // ---- the record ----
  // With bare 0 inside its chunk 0xFF004300. The first stream error is
  // answered.
  ResultCode Write(vCStream* stream, int32_t bare) const;
  // The record's chunks over size bytes from the stream's position; unknown
  // tags are passed over. 16 for a record or chunk that does not fit (the
  // stream is then at the range's end, as it is after every read).
  ResultCode Read(vCStream* stream, int64_t size);

  // ---- messages, the control and the script line ----
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  // The cursor kind under the pointer: 35 the centre, 40 an axis, 0 none.
  int32_t HitTest();
  // While the document's script manager records.
  void WriteScriptLine();
  // 6 without a script manager; a field reader's error ends the playback.
  ResultCode PlayScriptLine(const vCString& line);

  // The control's handlers, with the manager as context.
  static ResultCode DrawAxes(void* context, CWidget* widget, const Rect& clip, CImage* image, int32_t alpha);
  static int32_t PressAxes(void* context, CWidget* widget, CWidget** out, Point point);

  int32_t type = kSymmetryMirror;
  int32_t segments = 4;
  float rotation = 0.0f;
  float centreX = 0.5f;
  float centreY = 0.5f;
  int32_t axisDragging = 0;
  int32_t controlsShown = 1;
  float lineOpacity = 0.5f;
  uint32_t lineColour = 0xFFB0B070u;

 private:
  CWidget* FindControl();
  void DropCopies();
  void PassToCopies(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set);
  // On, and on this canvas: only then do the copies paint.
  bool PaintsOn(const CCanvas* canvas) const;
  template <typename Call>
  void ForEachCopy(Call call) const;
  template <typename Call>
  void ForEachCopySample(const StrokeSample& sample, Call call) const;
  template <typename T, typename Apply>
  void SetOrAnswer(void* record, int32_t set, bool recorded, T now, Apply apply);
  void RunVisibilityCommand(int32_t shown);
  // The control's pen handling for the setting given.
  void ApplyAxisDragging(int32_t on);
  // The axes (and the tick of a single one) in view coordinates; the count.
  int32_t AxisLines(Vec2* from, Vec2* to) const;
  Vec2 CentreInView() const;
  void RecordUndoStep();
  // The press on the control: the drag loop to the release.
  int32_t Drag(CWidget* widget, Point point);
  void DragMove(Vec2 rootPoint);

  int32_t active_ = 0;
  CCanvas* canvas_ = nullptr;
  CWidget* control_ = nullptr;
  vCArray<CToolBase*> copies_;
};
