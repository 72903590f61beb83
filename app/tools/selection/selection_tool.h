#pragma once
// CSelectionTool (tool id 4922): makes and changes the selection of the
// current canvas. Four drawn shapes (rectangle, ellipse, polygon, freehand)
// and the magic wand are pen gestures the tool runs itself
// (TrackSelectionGesture, from the canvas view's press); each finished shape
// is turned into coverage by the shape rasterisers and combined with the mask
// by the combine in force. The brush paints the mask through the tool base's
// direct-stroke pipeline: its dabs gather in the current layer's stroke
// buffer and reach the mask when the stroke ends. A press inside an active
// selection drags the selection instead of drawing.
//
// While the document's script manager records, every shape and every move is
// written as a script event; playback hands the recorded values back to the
// Replay entry points, which run the same shape step.
//
// The gesture's geometry is kept in view coordinates and turned into canvas
// coordinates only when a shape is applied. Main thread only, except the
// polygon's row bands, which run as work items and wait for each other before
// the shape step goes on.
#include <cstdint>
#include <optional>

#include "app/tools/base/tool_base.h"
#include "app/tools/selection/selection_mask.h"
#include "framework/core/array.h"
#include "framework/core/geometry.h"
#include "framework/core/timer.h"

class CImage16;
class CImNav16;
class CLayer;
class CPaintCellMap;
class CSelectionTool;

enum SelectionMode : int32_t {
  kSelectionRectangle = 0,
  kSelectionEllipse = 1,
  kSelectionPolygon = 2,
  kSelectionFreehand = 3,
  kSelectionMagicWand = 4,
  kSelectionBrush = 5,
};

enum SelectionCombine : int32_t {
  kCombineReplace = 0,
  kCombineAdd = 1,
  kCombineSubtract = 2,
  kCombineDifference = 3,
  kCombineIntersect = 4,
};

// The tool's property ids (each also the string id of its label).
enum : uint32_t {
  kPropertySelectionMode = 0xB2D05E6B,
  kPropertySelectionCombine = 0xB2D05E6C,
  kPropertySelectionFeather = 0xB2D05E6D,
  kPropertySelectionClear = 0xB2D05E6E,
  kPropertySelectionHardness = 0xB2D05E6F,
  kPropertySelectionTolerance = 0xB2D05E57,
  kPropertySelectionSoftEdge = 0xB2D05E58,
  kPropertySelectionCurrentLayer = 0xB2D05E44,
  kPropertySelectionStrength = 0xB2D05E65,
  kPropertySelectionBuildUp = 0xB2D05E3B,
  kPropertySelectionInvert = 0xB2D0607E,
};

// A property the pane shows as a button.
inline constexpr int32_t kToolPropertyButton = 3;

// Text lists naming the mode and combine choices.
enum : int32_t {
  kTextListSelectionModes = 105000,
  kTextListSelectionModesSecond = 105005,
  kTextListSelectionCombines = 105015,
  kTextListSelectionCombinesSecond = 105016,
};

// Messages the tool handles and sends.
enum : uint32_t {
  kMessageAbandonTrail = 0xF000000D,     // empty the polygon or freehand trail
  kMessageViewMoved = 0xFF00112E,        // the same (the view moved under the trail)
  kMessageSelectionOffset = 0xFF00112F,  // a float pair (dx, dy)
  kMessageAskCanvas = 0xFF001144,        // to the backbone: the current canvas into a CCanvas*
};

// The UI command the tool runs for a click that selects nothing.
inline constexpr uint32_t kCommandDeselectAll = 0xB2DFA12D;

// The magic wand's seed: what the click found and the settings at the click.
struct WandSeed {
  uint32_t colour = 0;  // 0xAARRGGBB of the seed cell, 0 in a missing tile
  uint32_t alpha = 0;
  float red = 1.0f;  // the channels in linear light, 0..1
  float green = 1.0f;
  float blue = 1.0f;
  float tolerance = 0.1f;
  int32_t softEdge = 1;
};

// A segment of the polygon (from point `index` to the next) with its
// vertical extent; the rasteriser keeps them ordered by their top.
struct PolygonEdge {
  float top = 0.0f;
  float bottom = 0.0f;
  int32_t index = 0;
};

// One row band of the polygon rasteriser, with the buffers it works in,
// allocated before any band starts.
struct PolygonBandJob {
  int32_t* result = nullptr;  // set to 1 by a band that leaves a masked cell
  int32_t firstRow = 0;
  int32_t endRow = 0;  // exclusive
  const vCArray<Vec2>* points = nullptr;
  const vCArray<PolygonEdge>* edges = nullptr;
  CImNav16* shape = nullptr;
  int32_t direct = 0;
  vCArray<float> crossings;
  vCArray<int32_t> active;  // the edges that reach the current sub-scanline
  vCArray<int32_t> counts;
  vCArray<uint8_t> snapshotted;
};

// While a brush stroke is drawn with the pen's eraser end, the tool's combine
// is subtract; the scope puts the old combine back when it ends. Made by the
// canvas view's press and by the playback of an inverted stroke.
class InvertedPenScope {
 public:
  explicit InvertedPenScope(CSelectionTool* tool);
  ~InvertedPenScope();
  InvertedPenScope(const InvertedPenScope&) = delete;
  InvertedPenScope& operator=(const InvertedPenScope&) = delete;

 private:
  // The symmetry copies take the changed combine.
  void RefreshSymmetry();
  CSelectionTool* tool_;
  int32_t savedCombine_;
};

class CSelectionTool : public CToolBase {
 public:
  CSelectionTool();
  ~CSelectionTool() override;

  // ---- the tool base's operations ----
  void ResetDefaults() override;
  // Leaving the tool while the brush overlay shows has the outline come back.
  ResultCode Deactivate() override;
  ResultCode InitModulationRows() override;
  void ApplyPressureModulation() override;
  // 0.1 in the shape modes; in brush mode the pressure-sized diameter, kept
  // as lastBrushDiameter and never below 3.
  float GetSizeInPixels(const StrokeSample* sample) override;
  void ResetBrushHead() override {}
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  ResultCode WriteToolSettings(vCStream* stream) override;
  ResultCode ReadToolSettings(vCStream* stream, int64_t length) override;
  ResultCode RebuildBrush() override { return kResultSuccess; }
  float GetMinSize() override { return 2.5f; }
  float GetMaxSize() override { return 75.0f; }
  float GetDabSpacing(float sizeInPixels) override { return sizeInPixels / 16.0f + 1.0f; }
  int32_t IsBuildUp() override { return 1; }
  int32_t IsBuildUpOff() override { return buildUpOff; }
  // The brush: StrokeBegin starts the stroke (with replace it first clears
  // the whole old selection), StrokeContinue lays one soft dab into the
  // stroke buffer (2 when it ran), StrokeEnd merges the buffer into the mask.
  ResultCode StrokeBegin(CanvasOpRecord* target, Rect* rect) override;
  ResultCode StrokeContinue(CanvasOpRecord* target, Rect* rect) override;
  ResultCode StrokeEnd(CanvasOpRecord* target, Rect* rect) override;
  void PaintDab(CPaintCell* /*cell*/, int32_t /*grain*/, const Vec2* /*coordinates*/, float /*width*/,
                int32_t /*coverage*/) override {}
  ResultCode ListProperties(ToolPropertyList* list) override;
  ResultCode SetProperty(uint32_t id, float value) override;
  float GetProperty(uint32_t id) override;

  // ---- what the canvas's pen loops ask ----
  int32_t GetModeWord() override { return mode; }
  // The gesture of modes 0 to 4.
  ResultCode OwnPress(CCanvas* canvas, Point point) override;
  // The polygon's rubber band follows the hovering pointer (2: consumed).
  ResultCode OwnPointerMove(CCanvas* canvas, Point /*point*/) override { return TrackPolygonHover(canvas); }
  void SetPenInverted(int32_t inverted) override;

  // ---- the gestures ----
  // The whole press-drag-release of modes 0 to 4: 0, 6 without a canvas, 5
  // when memory or the mask cannot be had, or the shape step's failure.
  // press: where the button went down (view coordinates), when the gesture
  // comes from a press; without it the gesture starts at the pointer.
  ResultCode TrackSelectionGesture(const Point* press = nullptr);
  // Moves the polygon's rubber band to the pointer while no button is held:
  // 2 when it did, else 0.
  ResultCode TrackPolygonHover(CCanvas* canvas);
  // The finished gesture as a shape in canvas coordinates, applied.
  ResultCode ApplyGestureShape(float x0, float y0, float x1, float y1);

  // ---- script playback: canvas coordinates and the recorded combine ----
  ResultCode ReplayQuad(const Vec2* fourPoints, int32_t recordedCombine);
  ResultCode ReplayEllipse(Vec2 centre, float rotation, float longRadius, float shortRadius, int32_t recordedCombine);
  ResultCode ReplayPolygon(const Vec2* points, int32_t count, int32_t recordedCombine);
  ResultCode ReplayMagicWand(Vec2 seed, int32_t recordedCombine);

  // ---- the rasterisers: each visits every cell of the shape image (in
  // direct mode the mask itself) and sets *masked to 1 when a cell is left
  // with a masked amount, to -1 when there is no shape to apply ----
  // P0-P1 and P2-P3 are opposite sides, P0-P2 and P1-P3 the other two.
  ResultCode RasteriseQuad(const Vec2* fourPoints, CImNav16* shape, int32_t direct, int32_t* masked);
  // a the long radius, b the short one, theta in radians.
  ResultCode RasteriseEllipse(Vec2 centre, float theta, float a, float b, CImNav16* shape, int32_t direct,
                              int32_t* masked);
  // The points close by repeating the first; even-odd coverage of 16 x 16
  // subsamples a cell, in row bands on the job group.
  ResultCode RasterisePolygon(const vCArray<Vec2>& points, CImNav16* shape, int32_t direct, int32_t* masked);
  // One band's rows; 1 when it left a masked cell.
  int32_t RasterisePolygonRows(PolygonBandJob* band);
  // Fills the shape image with the magic wand's match from the seed point.
  ResultCode MagicWandSelect(Vec2 seed, CImNav16* shape, int32_t* masked);
  void FloodFillWand(Point seedCell, CImNav16* shape, CPaintCellMap* cells);
  // Feathers and combines a separate shape image into the mask.
  ResultCode MergeShapeIntoMask(CImage16* shape, CImNav16* mask, int32_t* masked);
  // The combine in force on a new value v and a stored value e (0..255).
  int32_t CombineMaskValue(int32_t v, int32_t e) const;

  // The backbone's current canvas; null without one.
  CCanvas* AskCurrentCanvas();

  // ---- fields ----
  int32_t mode = kSelectionRectangle;
  int32_t combine = kCombineReplace;
  float feather = 0.0f;
  float tolerance = 0.1f;
  int32_t softEdge = 1;
  int32_t currentLayerOnly = 0;
  int32_t buildUpOff = 0;
  float brushHardness = 0.5f;
  float effectiveHardness = 0.5f;
  float lastBrushDiameter = 0.0f;
  // The view point of the last polygon click; far away when there is none.
  Vec2 lastClickPoint;
  CTimer clickTimer;
  WandSeed wandSeed;
  vCArray<PolygonBandJob> polygonBands;
  vCArray<PolygonEdge> polygonEdges;

 private:
  // The shape step of the gesture and of the Replay entry points: a shape
  // image when `temporary` asks for one, the combine in force, one undo
  // record, the rasteriser, the merge and the outline.
  template <typename Rasterise>
  ResultCode RunShapeStep(int32_t temporary, int32_t wantedCombine, Rasterise rasterise);
  // The dab of StrokeContinue; *changed receives whether it changed a cell.
  ResultCode LayBrushDab(int32_t* changed);
  // The eraser end's scope of a brush stroke started by the canvas view.
  std::optional<InvertedPenScope> penScope_;
};

// The combine rules on 8-bit values (truncating integer arithmetic); any
// other combine answers 0.
inline int32_t CombineSelectionValues(int32_t combine, int32_t v, int32_t e) {
  switch (combine) {
    case kCombineReplace:
      return v;
    case kCombineAdd:
      return e + (255 - e) * v / 255;
    case kCombineSubtract:
      return v < e ? e - v : 0;
    case kCombineDifference:
      return e < v ? v - e : e - v;
    case kCombineIntersect:
      return v * e / 255;
    default:
      return 0;
  }
}

// The current tool as the backbone answers it, when it is the selection tool;
// else null.
CSelectionTool* CurrentSelectionTool();
