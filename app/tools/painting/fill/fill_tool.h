#pragma once
// CFillTool (4921): paints a whole area at once where the pen touches the
// canvas. Three fill modes:
// - 0 flood colour fill: the region search (fill_region_search.cpp) walks the
//   connected cells that resemble the one under the pen, span by span, and
//   leaves its coverage in the transit tiles of the layer's cells; the colour
//   application (fill_application.cpp) then paints it with the current
//   colour, rebuilding the other colour of anti-aliased rims. With gap
//   closing (fill_gap_closing.cpp) a gap map first keeps the search from
//   leaking through small gaps in outlines.
// - 1 gradient fill and 2 texture fill: the selection's bounding box, or the
//   whole canvas, painted with the backbone's current gradient (five types)
//   or fill texture, placed by the line from the pen-down sample to the last
//   processed one.
//
// A direct tool: StrokeBegin forwards to StrokeContinue, which fills once at
// the stroke's current point; StrokeEnd fills once more and closes the
// stroke's script block. Without soft edge the found area waits in 16-bit
// transit coverage for the base's stroke-end commit. Its PaintDab does
// nothing. Symmetry copies do nothing: fills, the kept samples, the texture
// menu and texture loading belong to the tool itself.
//
// Transit entries are 16-bit coverage, or in a map of 32-bit transit the
// current colour with the coverage as its alpha; the fill reads and writes
// whichever the target map keeps.
//
// The fill runs on the main thread; the colour and gradient passes and the
// gap closing queue row bands on job groups and wait for them. The search
// may pause between spans (animated fill) and keeps the application's input
// alive meanwhile; Escape stops it.
#include <cstdint>

#include "app/canvas/canvas_stroke_services.h"
#include "app/cells/tile_map.h"
#include "app/tools/base/tool_base.h"
#include "framework/core/array.h"
#include "framework/core/geometry.h"
#include "framework/core/timer.h"

class CFlagMap;
class CImage;
class CImage16;
class CImNav;
class CImNav16;
class CLayer;
class CPaintCellMap;
class vCFPath;

inline constexpr int32_t kToolFillId = 4921;

// The fill tool's property ids (also the string ids of their labels).
enum : uint32_t {
  kPropertyFillMode = 150150,
  kPropertyGradientType = 150151,
  kPropertyGradientPicker = 150153,
  kPropertyGradientReverse = 150157,
  kPropertyTextureButton = 150166,
  kPropertyBoundaryColour = 150188,
  kPropertyBoundaryMode = 150189,
  kPropertyFillAnimationRate = 150191,
  kPropertyGapLevel = 150192,
  kPropertyFillCurrentLayerOnly = 0xB2D05E44,
  kPropertyGradientParameter = 0xB2D05E4B,
  kPropertyFillTolerance = 0xB2D05E57,
  kPropertySoftEdge = 0xB2D05E58,
  kPropertyFillOpacity = 0xB2D05E65,
  kPropertyTextureScale = 0xB2D05E93,
  kPropertyTextureFlipHorizontal = 0xB2D06024,
  kPropertyTextureFlipVertical = 0xB2D06025,
  kPropertyTextureScaleOn = 0xB2D060BE,
};

// The controls the settings pane builds for the fill's own kinds.
enum : int32_t {
  kToolPropertyGradientPicker = 10,
  kToolPropertyTextureButton = 11,
  kToolPropertyColour = 16,
};

// Messages the fill tool answers or sends.
enum : uint32_t {
  kMessageFillColourProperty = 0xFF001077,   // {property id, colour}: the boundary colour
  kMessageMenuChoice = 0xFF001135,           // (menu id, item)
  kMessageFillTextureFromPath = 0xFF001159,  // a vCFPath
  kMessageGradientChanged = 0xFF001192,      // to the backbone, with the current gradient
};

// The texture menu, its items and what they run.
enum : int32_t {
  kTextureMenuList = 150210,
  kTextureMenuLoadFile = static_cast<int32_t>(0xB2D060E8),
  kTextureMenuPatterns = static_cast<int32_t>(0xB2D060E9),
  kTextureMenuCanvasGrain = 124500,
};
inline constexpr uint32_t kCommandShowPatternPane = 0xB2DFA1F5;
inline constexpr uint32_t kCommandShowCanvasGrainPicker = 0xB2DFA1C2;
// What SetProperty of the texture button is sent to show the menu.
inline constexpr int32_t kTextureButtonPressed = static_cast<int32_t>(0xFF001048);
inline constexpr uint32_t kFileLocationFillTexture = 0xFF00411C;
// Detail texts of the texture loading's error reports.
inline constexpr uint32_t kStringTextureNotFound = 0xB2D05EF2;
inline constexpr uint32_t kStringTextureUnreadable = 0xB2D05EEE;
// The title of the gap closing's progress.
inline constexpr uint32_t kStringGapClosingTitle = 150190;

// Chunks of the fill's own settings block after its values.
enum : uint32_t {
  kTagFillGradient = 0xFF004383,
  kTagFillTexture = 0xFF004480,
  kTagFillGapLevel = 0xFF004490,
  kTagFillBoundaryColour = 0xFF004491,
  kTagFillBoundaryMode = 0xFF004492,
};

// The key that stops a fill.
inline constexpr uint32_t kKeyEscape = 0x1B;

// One band of a threaded pass of the colour, gradient or texture fill.
struct FillBandJob {
  CanvasOpRecord* target = nullptr;
  float start[2] = {0.0f, 0.0f};  // the pen line; 0 in the colour application
  float end[2] = {0.0f, 0.0f};
  Rect rect;  // right and bottom exclusive
};

// One pending seed of the region search.
struct FillSeed {
  FillSeed* next = nullptr;
  int32_t x = 0;
  int32_t y = 0;
  uint32_t level = 0;  // the gap level of its run
};

// One band of a row pass of the gap closing: rows [firstRow, endRow) of the
// pass's rectangle. The working images hold one tile with its margin; image
// cell (i, j) stands for layer cell origin + (i, j).
struct GapBandJob {
  Rect rect;  // the cells of the pass, in image cells
  int32_t firstRow = 0;
  int32_t endRow = 0;
  CImNav* field = nullptr;       // A
  CImNav16* match = nullptr;     // W
  CImNav16* protection = nullptr;  // the render target's, or null
  CImNav16* distance = nullptr;  // B
  CPaintCellMap* sampled = nullptr;
  CFlagMap* core = nullptr;
  CTileMapBase<uint8_t>* gapMap = nullptr;
  int32_t gapSize = 0;  // n
  int32_t result = 1;   // the match pass clears it when it found a fillable cell
  Rect found;           // the level pass's cells of level 250 - n
  Point origin;         // the layer cell of the navigators' (0, 0)
};

// The gap closing's next gap size after n: the steps shrink by 5 from 25
// up, by 3 from 12 up, and below 12 to the even number under n less 2.
int32_t NextGapSize(int32_t n);

class CFillTool : public CToolBase {
 public:
  CFillTool();
  ~CFillTool() override;
  CFillTool(const CFillTool&) = delete;
  CFillTool& operator=(const CFillTool&) = delete;

  // ---- the tool base's operations ----
  void ResetDefaults() override;
  float GetSizeInPixels(const StrokeSample* sample) override;
  void ResetBrushHead() override;
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  ResultCode WriteToolSettings(vCStream* stream) override;
  ResultCode ReadToolSettings(vCStream* stream, int64_t length) override;
  ResultCode RebuildBrush() override;
  float GetMinSize() override;
  float GetMaxSize() override;
  float GetDabSpacing(float sizeInPixels) override;
  int32_t IsBuildUpOff() override;
  ResultCode StrokeBegin(CanvasOpRecord* target, Rect* rect) override;
  // One fill at the current stroke point: 0 nothing done, 2 filled (*rect its
  // bounds, right and bottom exclusive), 5 out of memory, or a step's code.
  ResultCode StrokeContinue(CanvasOpRecord* target, Rect* rect) override;
  ResultCode StrokeEnd(CanvasOpRecord* target, Rect* rect) override;
  void PaintDab(CPaintCell* cell, int32_t grain, const Vec2* coordinates, float width, int32_t coverage) override;
  ResultCode ListProperties(ToolPropertyList* list) override;
  ResultCode SetProperty(uint32_t id, float value) override;
  float GetProperty(uint32_t id) override;
  ResultCode PenDown(CCanvas* canvas, CanvasOpRecord* target, StrokeSample* sample) override;
  ResultCode ProcessStroke(CCanvas* canvas, CanvasOpRecord* target, StrokeSample* sample) override;

  // ---- the texture menu ----
  void ShowTextureMenu();
  // The file chosen through the file location (path null) or the one given:
  // it becomes the backbone's fill texture. Answers 2 after the menu, 0 after
  // a path, 0 when the user cancels or a report was shown, or the failing
  // step's code.
  ResultCode LoadTextureFile(const vCFPath* path);

  // ---- the region search (fill_region_search.cpp) ----
  // The seed colour and the search's values from it: the effective soft
  // edge and tolerance (after the boundary-colour rule), the seed's alpha and
  // its linear colour.
  void PrepareSearch(uint32_t seed);
  // The coverage 0..65535 with which the search takes cell (x, y) of the
  // sampled map; 0 for a cell that does not match or is fully protected.
  uint16_t MatchCell(int32_t x, int32_t y, CPaintCellMap* sampled, CImNav16* protection);
  // The coverage of a cell colour (MatchCell without the protection).
  uint16_t MatchColour(uint32_t colour) const;
  // 0 when a one-cell corridor at (x, y), looked along in the direction
  // (forward set: +1, else -1) along the row (vertical set) or the column,
  // opens into an area at least two cells across; else 1.
  int32_t PassageStaysNarrow(int32_t x, int32_t y, int32_t forward, int32_t vertical, CPaintCellMap* sampled,
                             CImNav16* protection);
  // The search from the seed: fill bounds, the transit coverage of the
  // target's map and the canvas's dirty spans are its results.
  void SearchRegion(Point seed, CanvasOpRecord* target, CPaintCellMap* sampled, CTileMapBase<uint8_t>* gapMap);
  // Shows one found span at once (animated fill).
  void RenderFilledSpan(int32_t row, int32_t first, int32_t last, int32_t showNow);

  // ---- the fill application (fill_application.cpp) ----
  // Paints the transit coverage over the rectangle with the current colour.
  void ApplyFillColour(CanvasOpRecord* target, const Rect& rect);
  void ApplyFillColourRows(CanvasOpRecord* target, const Rect& rect);
  // 0 nothing to do, 2 painted (*rect the area), 5 out of memory.
  ResultCode FillGradientOrTexture(CanvasOpRecord* target, const StrokeSample& start, const StrokeSample& end,
                                   Rect* rect);
  void FillGradientRows(CanvasOpRecord* target, const Rect& rect, Vec2 start, Vec2 end);
  // The rows' plain form, which the fast one is compared with.
  void FillGradientRowsPlain(CanvasOpRecord* target, const Rect& rect, Vec2 start, Vec2 end);

  // ---- gap closing (fill_gap_closing.cpp) ----
  // The gap levels of the sampled layer's narrow parts into the gap map: 0
  // done, 4 cancelled with Escape, 5 out of memory.
  ResultCode BuildGapLevels(CanvasOpRecord* target, CLayer* sampled, CTileMapBase<uint8_t>* gapMap);
  void MatchRowsForGaps(GapBandJob* job);
  void MarkCoreRows(GapBandJob* job);
  void AssignGapLevelRows(GapBandJob* job);

  // ---- fields, after the tool base's ----
  int32_t fillMode = 0;
  float tolerance = 0.99f;
  int32_t softEdge = 1;
  int32_t currentLayerOnly = 0;
  int32_t gapLevel = 1;
  uint32_t boundaryColour = 0xFF000000u;
  float animationRate = 0.0f;
  int32_t boundaryMode = 0;
  int32_t gradientType = 0;
  int32_t gradientReverse = 0;
  int32_t textureFlipHorizontal = 0;
  int32_t textureFlipVertical = 0;
  int32_t textureScaleOn = 1;
  float textureScale = 4.0f / 19.0f;
  int32_t gradientChosen = 0;
  int32_t textureChosen = 0;
  Rect fillBounds;  // inclusive: left, top, right, bottom of the last search's spans
  uint32_t seedColour = 0;
  vCArray<FillBandJob> fillBands;
  StrokeSample startSample;
  StrokeSample endSample;
  float effectiveTolerance = 1.0f;
  int32_t effectiveSoftEdge = 1;
  int32_t seedAlpha = 255;
  float linearSeed[3] = {1.0f, 1.0f, 1.0f};
  CTimer fillTimer;
  uint32_t animationSeconds = 0;
  uint32_t animationMilliseconds = 0;
  int64_t animationMicroseconds = 0;
  int32_t gapShrink = 1;
  // 1: the gradient and texture fill paints its rows in the plain form.
  int32_t referenceRows = 0;

 private:
  // What the bands of one colour, gradient or texture pass share, taken on
  // the main thread before the bands run (the backbone and the gradient are
  // the main thread's): the current colour and paint parameter, and the
  // gradient's colours sampled along t or the texture's navigator.
  struct FillPass {
    int32_t ready = 0;
    uint32_t colour = 0;             // the backbone's current colour
    float paintParameter = 0.0f;
    const float* colours = nullptr;  // kGradientSamples + 1 entries of red, green, blue, alpha (0..255)
    CImNav* texture = nullptr;       // the image sampled: the texture or its pyramid level
    int32_t textureWidth = 0;        // of the texture itself
    int32_t textureHeight = 0;
  };
  FillPass fillPass_;
  // The backbone's values of the pass; what is already taken stays.
  void BeginFillPass();

  // The search's and the gap closing's match rules with the effective values.
  uint16_t MatchLinear(uint32_t colour) const;
  // Stroke bookkeeping of a step: midline point, segment length, kind.
  void BeginFillStep();
  // The stroke length grows to the current midline point.
  void EndFillStep();
  // The flood colour fill at (x, y).
  ResultCode FloodFill(CanvasOpRecord* target, int32_t x, int32_t y, Rect* rect);
  ResultCode ReadSettingsChunk(vCStream* stream, uint32_t tag, int64_t size);
  // Runs one of the gap closing's row passes over the rows of work's
  // rectangle, in bands when it can; answers the bands' merged record.
  GapBandJob RunGapPass(void (*pass)(CFillTool*, GapBandJob*), const GapBandJob& work, vCArray<GapBandJob>* bands);
};
