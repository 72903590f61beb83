#pragma once
// CToolBase: the base of every tool. It keeps the stroke's points and
// cross-sections, answers the messages and property calls about the tool's
// settings, ties pen inputs to properties through five modulation rows, and
// writes and reads the tool's settings record. The canvas's pen loops drive it
// through CCanvasTool, which it fills.
//
// Deriving a tool
// - Derive from CToolBase (the move, rotate and zoom tools from
//   CTransToolBase, the clone brush from the airbrush...). The constructor
//   runs the base's, then sets toolId and the tool's own fields (and
//   paintsOnCanvas 0 for a tool that paints nothing).
// - Every tool supplies RebuildBrush, GetMinSize, GetMaxSize, GetDabSpacing
//   and PaintDab.
// - A tool with settings overrides ResetDefaults (resets its own fields, then
//   calls CToolBase::ResetDefaults), ListProperties, SetProperty and
//   GetProperty, InitModulationRows (its default rows, with
//   AssignModulationRow) and ApplyPressureModulation (rows 0, 2, 3 and 4 on
//   its own parameters before each segment), and WriteToolSettings and
//   ReadToolSettings for its own block of the settings record (read field
//   group by field group while the stream is still inside the block, so an
//   older, shorter block leaves the later fields as they are; the
//   SettingsBlockReader of settings_block.h reads it so).
// - A path tool (oil brush, roller, tube, pen, crayon, palette knife) keeps
//   the base's segment walk (StrokeBegin, StrokeContinue, StrokeEnd) and
//   supplies PathHook (answering 1 to run the brush-head step), PathDab and
//   PaintDab, with the cap and medium factors it needs.
// - A direct tool (airbrush, eraser, fill and others) overrides StrokeBegin,
//   StrokeContinue and StrokeEnd and paints each dab or band itself; it keeps
//   InterpolateStroke and ClipToCanvas.
// - Messages of the tool's own go to OnMessage; HandleMessage is the base's.
//
// The render side (segment_rendering.cpp, dab_rendering.h, brush_head.h)
// turns the stroke's points into paint, all on the main thread inside one pen
// call:
// - InterpolateStroke walks a Catmull-Rom spline through strokePath and emits
//   the next position into lookAheadPoints each time the travelled distance
//   reaches GetDabSpacing (chord mode), or along the arc in steps of 1/40 of
//   a screen pixel with dwell dabs while the pen rests (IsBuildUp).
// - StrokeBegin, StrokeContinue and StrokeEnd turn each position into a
//   cross-section (currentState's left and right edge, half the dab size on
//   either side across the normal); the quad from the previous cross-section
//   is one segment. Sharp turns become fans of pieces, a reversal (the
//   point's corner flag) a corner break with caps and a flip of
//   bristleOrder; a tap becomes one square dab. SegmentKind tells PaintDab
//   which piece it paints.
// - RenderSegment measures the grain under the dab, has the canvas snapshot
//   the touched blocks for undo and rasterises the quad (RenderSegmentLocked)
//   in row bands, one job-group item per band when MultithreadingEnabled is
//   on, WorkerCount is at least 2, the quad spans more than 11 rows and
//   covers at least kLeastBandedCells (bands.h; the grain pass likewise with
//   the dab's rectangle); otherwise inline. Every covered cell goes through PaintDab
//   (dab_rendering.h says what it is handed), and the changed rows and spans
//   are marked on the canvas. The result does not depend on the band count.
// - Path tools: RunPipelineStep runs StrokeStep (each of the 120 bristles
//   picks paint up through PathDab) and DiffuseBrushHead before each piece;
//   PaintDab reads the head through the samplers of brush_head.h.
// The render target of every stroke operation is the canvas's
// CanvasOpRecord, filled at pen down: the layer, its cells' navigator, with a
// selection the backup cells and the protection mask, the grain image with
// its depth, step and offset.
//
// The pen events (pen_events.cpp) are the input side, and no tool replaces
// them: the canvas's stroke loop calls PenDown, then PenMove (poll 1) once a
// pump step while the button is held, then PenUp; the symmetry manager drives
// its copies the same way (poll 0) and ends a stroke with ProcessStroke and
// NewStroke on each; a script replays PenDown, StrokeHelper per recorded
// sample and the pen up; hover samples go to ProcessSample.
// - PenMove decides which samples become stroke points: mouse samples (and
//   any sample while the document snaps to its grid) move halfway toward the
//   last point; a polled sample is taken 18 ms after the last or at once when
//   a tablet jumps more than 5 units; it becomes a point when it moved more
//   than 1/zoom (squared), or always while IsBuildUp and not IsBuildUpOff;
//   at most 40 points wait; a turn sharper than a right angle marks a corner.
//   Until the first segment every point has the stroke's highest pressure.
// - Then it renders what the walk emits, segment by segment, for about 30 ms
//   (60 ms while more than 5 points wait; no budget on a proxy or scrap
//   canvas), polling the pen every 25 ms and, while lagging, letting the
//   application pump; Escape stops the move after its current segment.
// - PenUp (ProcessStroke, NewStroke) renders the rest: the oil brush fades
//   its last segments to a point (TaperPressure) unless its ends are blunt,
//   the tail and the end cap follow, a tap is one dab at the stroke's highest
//   pressure; NewStroke counts the stroke, reseeds the generator and commits
//   the layer's transit tiles when a tool left coverage there.
// - A recording script gets the stroke once, from here: RecordStrokeStart at
//   pen down, RecordStrokeSample for each point, RecordStrokeEnd at pen up
//   (not for symmetry copies, not on a canvas of another mode).
// What a tool changes of the input side: IsBuildUp and IsBuildUpOff (points
// and dwell dabs while the pen rests), GetSizeInPixels, GetDabSpacing and the
// cap factors (the walk and the caps), ApplyPressureModulation (run before
// every segment, with currentState.point the position being painted),
// ResetBrushHead (at pen down), GetSampleTilt. A tool that divides a
// footprint by the tilt takes it through DivisibleTilt.
//
// Everything runs on the main thread except the render side's work items,
// which read the stroke fields and merge their results under `lock`.
#include <cstdint>

#include "app/canvas/canvas_stroke_services.h"
#include "app/cells/paint_cell.h"
#include "app/tools/base/stroke_records.h"
#include "app/tools/base/tool_properties.h"
#include "framework/core/array.h"
#include "framework/core/cmd_target.h"
#include "framework/core/geometry.h"
#include "framework/core/random_gen.h"
#include "framework/core/result_codes.h"
#include "framework/core/timer.h"
#include "platform/locks.h"

class CCanvas;
class vCStream;

// Which piece of the stroke PaintDab paints (SegmentKind).
enum : int32_t {
  kSegmentMiddle = -1,
  kSegmentFirst = 0,        // from behind the first point (the start cap) to it
  kSegmentEndCap = 1,       // beyond the last point
  kSegmentCornerClose = 2,  // the cap that ends the part before a corner break
  kSegmentCornerOpen = 3,   // the cap that starts the part after it
  kSegmentSingleDab = 4,    // the square dab of a tap
};

// One band of the paper-grain range pass of a segment.
struct GrainRangeJob {
  CanvasOpRecord* target = nullptr;
  Rect rect;
  float diameter = 0.0f;
  int32_t firstRow = 0;  // from the rectangle's top
  int32_t rowCount = 0;
  int32_t shift = 1;
};

// One band of rows of a segment's quad.
struct SegmentBandJob {
  CanvasOpRecord* target = nullptr;
  int32_t kind = -1;  // -1 plain, 5 or 6 folded at foldPoint
  Vec2 foldPoint;
  int32_t firstRow = 0;
  int32_t endRow = 0;  // exclusive
};

// Grows *into over add (right and bottom exclusive): an empty add changes
// nothing, an empty *into becomes add.
void MergeRect(Rect* into, const Rect& add);

// The tool's settings record: the chunk of the modulation rows that may follow
// the tool's own block.
inline constexpr uint32_t kModulationChunkTag = 0xFF004500;

class CToolBase : public vCCmdTarget, public CCanvasTool {
 public:
  CToolBase();
  ~CToolBase() override;
  CToolBase(const CToolBase&) = delete;
  CToolBase& operator=(const CToolBase&) = delete;

  // ---- the virtual operations, in slot order after those of vCCmdTarget ----

  // The property, size, reset, paint-mixing, script-state and modulation
  // messages; any other id goes to OnMessage.
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                           int32_t set) override;
  // secondParameter 0.5, the blend mode 0 at opacity 1 without parameters, the
  // default modulation rows and RebuildBrush; the size is kept. Every
  // override resets its own fields and calls this.
  virtual void ResetDefaults();
  virtual void ClearStrokeCount();
  // InitModulationRows, then MarkChanged.
  virtual ResultCode Touch();
  // Marks the settings changed and answers RebuildBrush.
  virtual ResultCode MarkChanged();
  // The backbone calls Deactivate on the tool it leaves, then Activate on the
  // new one.
  virtual ResultCode Activate();
  virtual ResultCode Deactivate();
  // The last input point's sample, which a change of tool carries on to the
  // next one; the next takes it as its own last point, without a corner.
  StrokeSample GetLastStrokeSample() const { return lastPoint; }
  void TakeStrokeSample(const StrokeSample& sample) { lastPoint = StrokePoint(sample); }
  virtual ResultCode InitModulationRows();
  virtual void ApplyPressureModulation();
  // fixedAngle in turns; a mirrored symmetry copy (odd symmetryIndex) answers
  // 1 - fixedAngle unless the symmetry is a rotation.
  virtual float GetFixedAngle();
  int32_t GetToolId() override;
  // Clamped to 0.01..10, then MarkChanged.
  virtual ResultCode SetSize(float size);
  // clamp(a, 0.01, 10) x clamp(b, 0.01, 20), without MarkChanged.
  virtual void SetSizeFromFactors(float a, float b);
  float GetSize() override;
  // GetMinSize + size x (GetMaxSize - GetMinSize); the base ignores the
  // sample, tools may size by its pressure.
  virtual float GetSizeInPixels(const StrokeSample* sample);
  virtual float GetSizeInPixelsA(const StrokeSample* sample);
  // Every bristle of the current head to the current colour, value 5.
  virtual void ResetBrushHead();
  float GetSecondParameter() override;
  virtual void SetSecondParameter(float value);
  virtual int32_t IsWetTool();
  virtual int32_t IsEnabled();
  // A non-zero value also marks the settings changed; the tool itself tells
  // the UI manager, a symmetry copy answers the value it was given.
  virtual ResultCode SetEnabled(int32_t value);
  virtual float GetMediumFactor();
  virtual int32_t HasProperty(uint32_t id);
  virtual int32_t PaintsOnCanvas();
  // 1: the tool keeps presets (every tool but the move, rotate and zoom tools).
  virtual int32_t SupportsPresets();
  virtual int32_t MeasuresInRender();
  ResultCode SetStrokeCount(int32_t count) override;
  virtual int32_t GetStrokeCount();
  virtual int32_t GetSegmentCount();
  virtual int32_t GetBristleOrder();
  virtual void SetBristleOrder(int32_t order);
  // The tool's own messages; the base answers 0.
  virtual ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set);
  // The whole settings record at the stream's position.
  virtual ResultCode WriteSettings(vCStream* stream);
  // The tool's own block; the base writes nothing.
  virtual ResultCode WriteToolSettings(vCStream* stream);
  // A record at the stream's position: 16 for another tool's record (nothing
  // changed, the stream just past the id) and for a bad modulation chunk.
  // applySize 0 reads the stored size and drops it.
  virtual ResultCode ReadSettings(vCStream* stream, int32_t applySize);
  // The tool's own block of length bytes; the base reads nothing.
  virtual ResultCode ReadToolSettings(vCStream* stream, int64_t length);
  virtual int32_t AuxQuery(int32_t first, int32_t second, int32_t third);
  // A pen move for a given sample without polling (a replayed or computed
  // stroke); filter 0 takes every sample as a point. 4 when Escape or the
  // preview's time stopped it.
  virtual ResultCode StrokeHelper(CCanvas* canvas, CanvasOpRecord* target, StrokeSample* sample, int32_t filter);
  virtual float GetSizeInPixelsB(const StrokeSample* sample);
  // The direction of the current normal in radians, corrected by the view
  // rotation, in [0, 2 pi).
  virtual float GetStylusDirection(float unused);
  // The sample's tilt as DivisibleTilt gives it.
  virtual float GetSampleTilt(const StrokeSample* sample);
  // The backbone's tick on the current tool.
  virtual ResultCode OnTick();
  virtual ResultCode RebuildBrush() = 0;
  // The size range in pixels.
  virtual float GetMinSize() = 0;
  virtual float GetMaxSize() = 0;
  // The dab spacing in cells for a dab of that size.
  virtual float GetDabSpacing(float sizeInPixels) = 0;
  virtual int32_t IsBuildUp();
  virtual int32_t IsBuildUpOff();
  virtual float GetCornerCapFactor();
  virtual float GetEndCapFactor();
  virtual float GetStartCapFactor();
  virtual float GetDotSizeInPixels(const StrokeSample* sample);
  // The orientation of a single dab in radians: (1.5 - a) x 2 pi with a the
  // sample's azimuth, or, for an upright pen (tilt above 0.95), a taken from
  // the current direction.
  virtual float GetBrushAngle(const StrokeSample* sample);
  // The backbone's current colour as 0xAARRGGBB into *out; answers out.
  virtual uint32_t* GetCurrentColourARGB(uint32_t* out);
  virtual float GetPaintParameter();
  virtual int32_t PathHook();
  // Copies the current head into the previous head, then offers each bristle
  // along the current cross-section to PathDab (nothing for a cross-section
  // shorter than 1.001 cells).
  virtual ResultCode StrokeStep(CanvasOpRecord* target);
  // Updates a bristle of the current head in place from the canvas cell
  // under it (interpolated; null off the canvas or under full protection);
  // index is the entry's, 119 - k for position k while bristleOrder is set.
  // StrokeStep calls it on the main thread for all 120 bristles.
  virtual void PathDab(const CPaintCell* sampled, BrushHeadEntry* entry, int32_t index);
  // Turn the current position (currentState.point, its direction and
  // normal) into segments; rect receives the union of what they changed.
  // StrokeBegin: the first segment, from a start cap behind the point.
  // StrokeContinue: the segment from the last cross-section, as a fan at a
  // turn above 20 degrees and as a corner break (caps both sides, flips
  // bristleOrder) at a point with its corner flag. StrokeEnd: the end cap,
  // or the single square dab of a stroke without segments. The first failing
  // RenderSegment's code is answered.
  virtual ResultCode StrokeBegin(CanvasOpRecord* target, Rect* rect);
  virtual ResultCode StrokeContinue(CanvasOpRecord* target, Rect* rect);
  virtual ResultCode StrokeEnd(CanvasOpRecord* target, Rect* rect);
  // One covered cell: grain value, {along, across} in 0..1, the width of the
  // cross-section there and the coverage 0..256 (dab_rendering.h). Runs on
  // the band workers: it changes the cell and nothing else of the tool.
  virtual void PaintDab(CPaintCell* cell, int32_t grain, const Vec2* coordinates, float width, int32_t coverage) = 0;
  // Clamps the rectangle into the canvas and widens the canvas's dirty spans
  // over it.
  virtual void ClipToCanvas(Rect* rect);
  virtual void PrepareStep(CanvasOpRecord* target);
  // PrepareStep; then, when PathHook answers non-zero, StrokeStep and
  // DiffuseBrushHead. Answers PathHook's 0, else DiffuseBrushHead's answer.
  virtual ResultCode RunPipelineStep(CanvasOpRecord* target);
  // Spreads paint between neighbouring bristles of the current head, keeping
  // its total alpha.
  virtual ResultCode DiffuseBrushHead();
  // The grain range under the dab, the undo snapshot and the quad between
  // the previous and the current cross-section; *rect the segment's
  // rectangle (also when it lies off the canvas). Afterwards the current
  // edges are also the previous ones. 5 without paint or grain navigator.
  virtual ResultCode RenderSegment(CanvasOpRecord* target, Rect* rect);
  // The quad's rows (kind and foldPoint as dab_rendering.h says), in bands
  // on a job group or inline.
  virtual ResultCode RenderSegmentLocked(CanvasOpRecord* target, int32_t kind, Vec2 foldPoint);
  // 1 when a new position was emitted into lookAheadPoints, 0 when the walk
  // needs more points.
  virtual int32_t InterpolateStroke(CCanvas* canvas);
  virtual float GetDirectionInertia();
  // Appends a new descriptor per property to the caller's list; the base
  // lists none.
  virtual ResultCode ListProperties(ToolPropertyList* list);
  // Ids the tool does not have are ignored.
  virtual ResultCode SetProperty(uint32_t id, float value);
  float GetProperty(uint32_t id) override;
  // Starts a stroke at the sample: 0, the refusal notice's answer for a
  // locked or hidden layer (nothing else happens), ProcessSample's error, or
  // 5 when memory runs out.
  ResultCode PenDown(CCanvas* canvas, CanvasOpRecord* target, StrokeSample* sample) override;
  // Adds the sample and renders (poll 1 from the canvas's own loop, 0 from
  // anyone else). The sample may be rewritten with the position used. The
  // first failure of a segment, of the layer's effects or of the redraw is
  // answered; a stop by Escape answers 0 and the next move goes on.
  ResultCode PenMove(CCanvas* canvas, CanvasOpRecord* target, StrokeSample* sample, int32_t poll) override;
  // 0 while the last move stopped on its time budget with segments left;
  // else until a sample held back by the acceptance time would be taken, or
  // (paint building up) the next dwell dab is due, at most the pen re-poll
  // interval.
  uint32_t StrokeRestMs() override;
  // ProcessStroke, then NewStroke, then the document's change mark; canvas
  // and inStroke are cleared whatever failed.
  ResultCode PenUp(CCanvas* canvas, CanvasOpRecord* target, StrokeSample* sample) override;
  // Renders the rest of the stroke, its tail and its end cap, and redraws.
  virtual ResultCode ProcessStroke(CCanvas* canvas, CanvasOpRecord* target, StrokeSample* sample);
  // Closes the stroke: counts it, reseeds the generator, commits transit
  // coverage and sends the held-back settings notice.
  virtual ResultCode NewStroke(CCanvas* canvas, CanvasOpRecord* target);
  // Turns currentState's direction and normal after a hover or pen-down
  // sample; answers 0.
  ResultCode ProcessSample(CCanvas* canvas, StrokeSample* sample) override;
  // Records the sample as a stroke point without rendering.
  virtual ResultCode AddPathPoint(CCanvas* canvas, CanvasOpRecord* target, StrokeSample* sample);
  // Renders every recorded point at once and closes the stroke.
  virtual ResultCode FinishStroke(CCanvas* canvas, CanvasOpRecord* target, StrokeSample* sample);
  virtual void SetNoisePhase(uint32_t phase);
  virtual uint32_t GetNoisePhase();

  // ---- helpers of the segment operations, for tools that build their own ----
  // RunPipelineStep, then RenderSegment; the piece's rectangle is merged into
  // *rect (right and bottom exclusive). Answers RenderSegment's code.
  ResultCode RenderPiece(CanvasOpRecord* target, Rect* rect);
  // currentState's edges at at -/+ halfSize x normal.
  void SetCurrentEdges(Vec2 at, float halfSize, Vec2 normal);
  // The walk of InterpolateStroke over the piece at the cursor: 1 when it
  // emitted a position, 0 when it went past the piece, -1 when the dwell dab
  // is another symmetry copy's turn.
  int32_t WalkStrokePiece(float zoom);
  // Shifts the position into lookAheadPoints (chord: chord mode; dwell: a
  // dwell dab) and sets the directions and normals from it.
  void EmitStrokePosition(const StrokePoint& point, int32_t chord, int32_t dwell);

  // ---- helpers of the tools' own settings blocks ----
  // A float read into *into clamped to [0, 1] (a stored NaN reads as 0), and
  // a 4-byte word read as a switch (0 or 1); *into is left as it was on a
  // read failure, which is answered.
  static ResultCode ReadUnitFloat(vCStream* stream, float* into);
  static ResultCode ReadSwitchWord(vCStream* stream, int32_t* into);

  // ---- modulation rows ----
  // Row `row` holds exactly the count entries; 0 frees it. 5 when memory runs
  // out (the row keeps its entries), 6 for a row outside 0..4.
  ResultCode AssignModulationRow(int32_t row, const ModulationEntry* entries, int32_t count);
  // The amount of the row's first entry for the property, else kNoModulation
  // (also for a row outside 0..4).
  float LookupModulation(int32_t row, uint32_t propertyId);
  // The value driven by the pressure through the pressure row's amount a for
  // the property: x p x a for a > 0, x (1 + p x a) otherwise; unchanged
  // without an entry.
  float PressureModulated(uint32_t propertyId, float value, float pressure);
  // Changes the amount of the row's first entry for the property; a recording
  // script notes the change (not for a symmetry copy). No entry, or the same
  // amount, changes nothing.
  void EditModulationEntry(int32_t row, uint32_t propertyId, float amount);
  // Row 1 applied to the wheel position value (0..1): through the backbone for
  // the tool itself, directly on a symmetry copy. Answers 0.
  ResultCode ApplyWheelModulation(float value);
  // v x a for a > 0, 1 + v x a for a < 0.
  static float ModulatedValue(float input, float amount);

  // Counts a finished stroke and reseeds the generator from the count, so that
  // a replayed stroke draws the same numbers.
  void CountFinishedStroke();

  // ---- the pen events' steps ----
  // A tilt of 0 or below (a device or a script that reports none) counts as
  // an upright pen, so no footprint is divided by it.
  static float DivisibleTilt(float tilt);
  // 1 when this stroke goes into a recording script.
  int32_t RecordsStroke(CCanvas* canvas);
  // Appends the sample to strokePath (with the corner test, and to the script
  // when record is set) and makes it the last point; a point memory cannot
  // hold is dropped.
  void AcceptStrokePoint(CCanvas* canvas, const StrokeSample& sample, int32_t cornerTest, int32_t record);
  // Both states' normals from their directions, or from fixedAngle.
  void SetStateNormals();
  // The oil brush's pressure taper at pen up, unless its ends are blunt.
  void TaperPressure(float factor);
  // The colour sampler's pick at the current point.
  void PickColourAtPoint(CCanvas* canvas);
  // The finish of a stroke: the path's last points (begins 1: the first
  // segment may be the stroke's first; taper: the oil brush's while four or
  // fewer points wait, null for none; *stopped 1 when told to stop), the
  // position left in the look-ahead (the tail) and the end cap with the
  // redraw. Each answers the first failure.
  ResultCode RenderRemainingPoints(CCanvas* canvas, CanvasOpRecord* target, const StrokeSample* sample,
                                   int32_t begins, float* taper, Rect* dirty, int32_t* stopped);
  ResultCode RenderTail(CanvasOpRecord* target, float* taper, Rect* dirty);
  ResultCode RenderEndCap(CanvasOpRecord* target, float taper, Rect* dirty);
  // The layer's effects and the canvas's redraw over a non-empty rectangle
  // (with a progress report for a large one when asked); empties it.
  ResultCode RedrawDirty(CanvasOpRecord* target, Rect* dirty, int32_t showProgress);
  // PenMove (helper 0) and StrokeHelper (helper 1, with its filter).
  ResultCode MoveStroke(CCanvas* canvas, CanvasOpRecord* target, StrokeSample* sample, int32_t poll, int32_t helper,
                        int32_t filter);
  // A pen move's render loop; *dirty receives what changed, *stopped 1 when
  // Escape or the preview's time told it to stop.
  ResultCode RenderMove(CCanvas* canvas, CanvasOpRecord* target, int32_t poll, int32_t helper,
                        StrokeSample* cursorSample, Rect* dirty, int32_t* stopped);
  // ProcessSample of the airbrush, the clone brush and the glitter gun.
  ResultCode ProcessSprayedSample(float zoom, StrokeSample* sample);
  // Counts the stroke and commits the transit coverage (also on a symmetry
  // copy with evenAsCopy).
  ResultCode CloseStroke(CanvasOpRecord* target, int32_t evenAsCopy);
  // The blend mode by its entry in the blend-mode text list (the value
  // rounded to an index; an index outside the list, or an entry that names no
  // mode, changes nothing), and the index of the current mode's entry (0 when
  // the list has none). Answers 0.
  ResultCode SetBlendModeFromList(float value);
  float GetBlendModeListIndex();
  // Pen down's hand-over to the layer's stroke buffer: the blend mode's colour
  // mixer (the commit's own for the normal mode), blendOpacity as the transit
  // strength and the six blendParameters as the transit curve's switch and
  // its five floats. Nothing without a paint map.
  void HandBlendToStrokeBuffer(CanvasOpRecord* target);
  // 1 while symmetry copies exist and this tool is one of them: copies leave
  // the notices to the tool itself.
  int32_t IsSymmetryCopy() const;
  // The notice that a setting is about to change, unless this is a copy.
  void SendSettingChangingNotice();

  // ---- fields ----
  int32_t toolId = 0;
  float size = 0.5f;  // 0.01..10
  int32_t bristleOrder = 0;  // the head is walked in reverse while 1
  float secondParameter = 0.5f;
  int32_t enabled = 1;
  int32_t fixedAngleOn = 0;
  float fixedAngle = 0.0f;  // turns
  Vec2 bristleOffsets[kBrushHeadBristles];  // the tools fill them
  int32_t blendMode = 0;
  float blendOpacity = 1.0f;
  // Word 0 switches the transit curve on; words 1 to 5 hold its floats.
  int32_t blendParameters[6] = {};
  int32_t segmentCount = 0;
  int32_t strokeCount = 0;
  int32_t historyPrimed = 0;
  int32_t changed = 0;
  float maxPressure = -10000.0f;
  int32_t guided = 0;
  CCanvas* canvas = nullptr;  // of the current pen event; not owned
  int32_t syntheticInput = 0;
  int32_t inStroke = 0;
  int32_t modulationApplied = 0;
  ToolStrokeState previousState;
  ToolStrokeState currentState;
  StrokePoint lastPoint;
  StrokePoint pointBeforeLast;
  int32_t moveCount = 0;
  float dabCount = 0.0f;
  float dabDistance = 0.0f;
  float strokeLength = 0.0f;
  CTimer strokeTimer;
  CTimer interpolationTimer;
  int32_t SegmentKind = 0;
  StrokePath strokePath;
  StrokePoint lookAheadPoints[3];
  int32_t rendering = 0;
  // The last render loop ran out of its time budget before the segments.
  int32_t renderLeftOver = 0;
  RandomGen random;
  // Only grows, and wraps: everything computed from it is unsigned 32-bit.
  uint32_t noisePhase = 0;
  float segmentLength = 0.0f;
  Vec2 previousMidpoint;
  Vec2 currentMidpoint;
  int32_t paintsOnCanvas = 1;
  plat::SrwLock lock;
  vCArray<GrainRangeJob> grainJobs;
  vCArray<SegmentBandJob> bandJobs;
  int32_t symmetryIndex = 0;  // 0 the tool itself, k its k-th symmetry copy
  // Where the pen was found while this tool drew (a move that polls it), in
  // canvas coordinates, kept until the symmetry copies have followed them:
  // the copies never poll, and without them a stroke's copies fall short of
  // its last stretch. At most kPolledSampleLimit; emptied at each pen down.
  static constexpr int32_t kPolledSampleLimit = 256;
  vCArray<StrokeSample> polledSamples;
  // The oil brush's blunt-ends option, which its settings set; while it is 0
  // the oil brush's stroke ends in a point.
  int32_t bluntEnds = 0;
  ModulationRow modulationRows[kModulationRowCount];
};
