#pragma once
// CBitmapBrush: the stamp brush (tool 4925). It presses a grey-scale shape
// mask onto the layer again and again along the stroke, each stamp sized by
// the pressure, turned, scattered and jittered, optionally modulated by a
// second texture mask and by the paper grain. Without the colour image a
// stamp's coverage goes into the layer's transit tiles, which the stroke
// buffer turns into paint with the tool's blend mode at pen up; with it, a
// 400 by 400 colour picture travels with the stamp, picks paint up from the
// layer and is mixed straight into the cells.
//
// A direct tool: StrokeBegin, StrokeContinue and StrokeEnd place stamps
// (PaintStamp), and the pen side has its own InterpolateStroke (one emitted
// point per stamp step along the arc), PenMove, ProcessStroke and NewStroke.
// Each stamp is recorded; with smoothing or taper the whole stroke is
// re-rendered from that history at pen up.
//
// Randoms: the scatter, the angle jitter and the random stroke angle are
// hashes of the stroke's seed and the stamp's number, the colour jitter a
// generator stepped once per stamp on the main thread; the band workers
// draw nothing, so a stroke paints the same cells at any worker count.
//
// Everything runs on the main thread except the band passes of
// bitmap_workers.cpp, which write disjoint rows.
#include <cstdint>

#include "app/tools/base/tool_base.h"
#include "framework/core/array.h"
#include "framework/core/tagged_chunks.h"
#include "framework/imaging/gaussian_pyramid.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "platform/locks.h"

class vCFPath;
class vCFRef;
class CPaintCellMap;

inline constexpr int32_t kToolBitmapBrush = 4925;

// The bitmap brush's own properties.
enum : uint32_t {
  kPropertyBitmapModeWord = 0xB2D05E6B,
  kPropertyBitmapSmoothing = 0xB2D05E4B,
  kPropertyBitmapTaper = 0xB2D05E3A,
  kPropertyBitmapTaperPeak = 150159,
  kPropertyBitmapSizeTaper = 0xB2D06080,
  kPropertyBitmapFlowTaper = 0xB2D06081,
  kPropertyBitmapColourImage = 0xB2D06082,
  kPropertyBitmapPickUp = 0xB2D06083,
  kPropertyBitmapColourAlpha = 0xB2D06084,
  kPropertyBitmapSecondJitter = 150182,
  kPropertyBitmapColourJitter = 0xB2D06160,
  kPropertyBitmapTint = 150180,
  kPropertyBitmapSizeIndependence = 0xB2D06085,
  kPropertyBitmapFlowIndependence = 0xB2D06087,
  kPropertyBitmapFade = 0xB2D06089,
  kPropertyBitmapPaper = 0xB2D0608A,
  kPropertyBitmapSpacing = 0xB2D0608B,
  kPropertyBitmapFlow = 0xB2D0608C,
  kPropertyBitmapScatter = 0xB2D0608D,
  kPropertyBitmapDirectionFollowing = 0xB2D0608E,
  kPropertyBitmapRandomAngle = 0xB2D0608F,
  kPropertyBitmapAngleJitter = 0xB2D06090,
  kPropertyBitmapLoadShape = 0xB2D06091,
  kPropertyBitmapLoadTexture = 0xB2D06092,
  kPropertyBitmapTextureLag = 0xB2D06093,
  kPropertyBitmapTextureScale = 0xB2D06094,
  kPropertyBitmapTextureFollowing = 0xB2D06095,
  kPropertyBitmapTextureRotation = 0xB2D06096,
  kPropertyBitmapDesigner = 0xB2D06097,  // listed only: the designer pane's button
};

// The chunks of the brush's own settings block.
enum : uint32_t {
  kBitmapChunkParameters = 0xFF004B00,
  kBitmapChunkShapeMask = 0xFF004B80,
  kBitmapChunkTextureMask = 0xFF004B90,
};
inline constexpr int64_t kBitmapParametersSize = 116;
// The size of the parameter chunk before the three colour parameters came.
inline constexpr int64_t kBitmapParametersOldSize = 104;
// The side of both masks and of the colour image.
inline constexpr int32_t kBitmapMaskSide = 400;
// The file location of mask pictures.
inline constexpr uint32_t kFileLocationBrushMask = 0xFF00410C;

// One stamp of the stroke, kept for the re-render at pen up.
struct StampRecord {
  StrokeSample sample;
  float sizeFactor = 1.0f;
  Vec2 textureOffset;
  Vec2 direction;
};

// One band of the main or pick-up pass.
struct StampBandJob {
  class CBitmapBrush* brush = nullptr;
  CanvasOpRecord* target = nullptr;
  Rect rect;
  int32_t firstRow = 0;  // from the rectangle's top
  int32_t endRow = 0;    // exclusive
  float maskScale = 0.0f;
  float stampSine = 0.0f;
  float stampCosine = 1.0f;
  float textureSine = 0.0f;
  float textureCosine = 1.0f;
  int32_t measureOnly = 0;
  uint32_t colour = 0;
  float hueValue = 0.0f;
  float hueOffset = 0.0f;
  float amount = 0.0f;
  float secondAmount = 0.0f;
};

// What the brush asks of the UI manager above it; until the application
// registers its own, no file is ever chosen (the choice answers 2, cancelled).
class CBitmapBrushServices {
 public:
  // The file of a location id, asking the user when ask is set: 0 with the
  // file, 2 when the user cancels, else a failure.
  virtual ResultCode ResolveFileLocation(uint32_t /*location*/, int32_t /*ask*/, vCFRef* /*out*/) {
    return kResultHandled;
  }

 protected:
  ~CBitmapBrushServices() = default;
};
// Never null.
CBitmapBrushServices* GetBitmapBrushServices();
void SetBitmapBrushServices(CBitmapBrushServices* services);

class CBitmapBrush : public CToolBase, public vCPersistencyUtils {
 public:
  CBitmapBrush();
  ~CBitmapBrush() override;

  // ---- the tool base's operations ----
  void ResetDefaults() override;
  ResultCode InitModulationRows() override;
  void ApplyPressureModulation() override;
  float GetSizeInPixels(const StrokeSample* sample) override;
  void ResetBrushHead() override {}
  ResultCode WriteToolSettings(vCStream* stream) override;
  ResultCode ReadToolSettings(vCStream* stream, int64_t length) override;
  float GetStylusDirection(float unused) override;
  ResultCode RebuildBrush() override { return kResultSuccess; }
  float GetMinSize() override { return 1.0f; }
  float GetMaxSize() override { return 150.0f; }
  float GetDabSpacing(float sizeInPixels) override;
  int32_t IsBuildUp() override { return 1; }
  int32_t IsBuildUpOff() override { return 1; }
  float GetDirectionInertia() override { return 3.0f; }
  ResultCode StrokeBegin(CanvasOpRecord* target, Rect* rect) override;
  ResultCode StrokeContinue(CanvasOpRecord* target, Rect* rect) override;
  ResultCode StrokeEnd(CanvasOpRecord* target, Rect* rect) override;
  void PaintDab(CPaintCell*, int32_t, const Vec2*, float, int32_t) override {}
  // The walk along the arc: one point per stamp step, the first as soon as
  // the stroke has a direction; corners where the path turns back.
  int32_t InterpolateStroke(CCanvas* canvas) override;
  // The rest of the stroke's stamps, or the one stamp of a tap.
  ResultCode ProcessStroke(CCanvas* canvas, CanvasOpRecord* target, StrokeSample* sample) override;
  // With smoothing or taper, the stroke drawn again from its stamps; then
  // the base's close of the stroke.
  ResultCode NewStroke(CCanvas* canvas, CanvasOpRecord* target) override;
  ResultCode ListProperties(ToolPropertyList* list) override;
  ResultCode SetProperty(uint32_t id, float value) override;
  float GetProperty(uint32_t id) override;

  // The handler of one chunk of the settings block.
  ResultCode ReadChunk(vCStream* stream, int32_t tag, int64_t payloadSize) override;

  // ---- the brush's own operations ----
  // Every parameter to its default, the default shape mask, no texture.
  void ResetBrushSettings();
  // A 400 by 400 soft round dot; keepTexture 0 also empties the texture mask.
  void MakeDefaultShapeMask(int32_t keepTexture);
  void ClearTextureMask();
  // 255 - g for every grey value; 5 for a mask without pixels.
  ResultCode InvertMask(int32_t shape);
  // A picture into the shape mask (shape 1) or the texture mask: fitted into
  // 400 by 400 keeping its proportions, centred, the rest the picture's
  // corner average. Without a path the user chooses the file; a cancelled
  // choice is no failure. 17 for a file the codecs cannot read and a picture
  // under 4 by 4, 5 for a picture without pixels. The old mask stays whole
  // unless the load succeeds.
  ResultCode LoadMaskImage(int32_t shape, const vCFPath* path);
  // One stamp at the current point: passes run unless measureOnly, which
  // only widens *rect over what the stamp would touch. Answers 2, or 5 when
  // the work records cannot grow, or the colour image's failure.
  ResultCode PaintStamp(CanvasOpRecord* target, Rect* rect, int32_t measureOnly, int32_t final);
  // The stroke's stamp path smoothed and resampled with the taper's size
  // factors (nothing for fewer than 3 records).
  void SmoothAndTaperStamps();

  // The keyed random value of a generator's first seed word and a key, 0 to
  // 65535; scatter 1 is the variant of the scatter direction.
  static uint32_t KeyedRandom(uint32_t seed, uint32_t key, int32_t scatter);
  // The band split of a pass over rows: 1 band of all rows inline, else the
  // band count and rows per band.
  static void SplitBands(int32_t rows, int32_t workers, int32_t threaded, int32_t minRows, int32_t* bands,
                         int32_t* rowsPerBand);

  // The stroke's start: no stamps yet, the positions at the current point.
  void BeginStamps(Rect* rect);
  // 1 while smoothing and taper are both off: no re-render follows.
  int32_t StampsAreFinal() const;
  // The shape pyramid's level for a mask scale (the mask itself above 0.5).
  CImageBase* MaskLevel(float scale);
  // Where a mask level sits in the colour image: centred.
  Rect ColourImageRect(const CImageBase* level) const;

  // ---- the band passes (bitmap_workers.cpp) ----
  void StampMainBand(CanvasOpRecord* target, const Rect& rect, int32_t firstRow, int32_t endRow, float maskScale,
                     float stampSine, float stampCosine, float textureSine, float textureCosine,
                     const StampBandJob& job, int32_t measureOnly);
  void StampPickUpBand(CanvasOpRecord* target, int32_t firstRow, int32_t endRow, float maskScale, float stampSine,
                       float stampCosine);
  void StampFadeBand(const Rect& rect);

  // ---- fields ----
  int32_t modeWord = 0;
  // The 28 parameters.
  float smoothing = 0.0f;
  float taper = 0.0f;
  float taperPeak = 0.5f;
  float sizeTaper = 1.0f;
  float flowTaper = 0.0f;
  float pickUpStored = 0.0f;  // 1 - the pick-up property
  float colourImageAlpha = 1.0f;
  int32_t colourImageOff = 1;
  float secondJitter = 0.0f;
  float colourJitter = 0.0f;
  float colourTint = 0.0f;
  float opacity = 1.0f;
  float sizeIndependence = 0.0f;
  float reservedA = 1.0f;
  float flowIndependence = 0.0f;
  float reservedB = 1.0f;
  float fade = 1.0f;
  float paper = 0.0f;
  float spacing = 0.22f;
  float flow = 0.25f;
  float scatter = 0.0f;
  float directionFollowing = 0.0f;
  int32_t randomAngle = 0;
  float angleJitter = 0.0f;
  float textureLag = 0.0f;
  float textureScale = 0.5f;
  float textureFollowing = 0.0f;
  float textureRotation = 0.0f;

  CImage8 shapeMask;
  CImage8 textureMask;
  CGaussianPyramid shapePyramid;
  CGaussianPyramid texturePyramid;
  float lastStampSize = 0.0f;
  int32_t replaying = 0;
  vCArray<StampRecord> stampHistory;
  vCArray<StampBandJob> stampJobs;
  float stampAngle = 0.0f;  // turns
  float stampFlow = 0.0f;
  float smoothedAngle = 0.0f;
  Vec2 stampPosition;
  Vec2 previousStampPosition;
  Vec2 textureOffset;
  Vec2 directionState;  // previous direction, accumulated turn
  Vec2 rotationState;   // previous angle, accumulated texture rotation
  RandomGen randoms[5];
  int32_t colourImageDirty = 1;
  CImage colourImage;
  // The part of the colour image the previous stamp used.
  Rect colourImageRect;
  plat::SrwLock stampLock;

 private:
  // The mask and its pyramid of the shape (1) or the texture.
  CImage8& Mask(int32_t shape) { return shape != 0 ? shapeMask : textureMask; }
  CGaussianPyramid& Pyramid(int32_t shape) { return shape != 0 ? shapePyramid : texturePyramid; }
  // The picture of a mask chunk, scaled over the whole 400 by 400 mask.
  ResultCode ReadMaskChunk(vCStream* stream, int64_t payloadSize, int32_t shape);
  void SetStampNormals();
  // One piece of the stroke path walked: 1 when it emitted a point.
  int32_t WalkStampPiece(float zoom);
  // A pass (0 main, 1 pick-up, 2 fade) over rows of the model's rectangle,
  // in bands on a job group or inline.
  ResultCode RunBands(CanvasOpRecord* target, const StampBandJob& model, int32_t rows, int32_t pass);
  // The picked-up colour moved along when the stamp's size changes.
  void RealignColourImage(const Rect& current, int32_t first);
  ResultCode ReRender(CCanvas* canvas, CanvasOpRecord* target, CPaintCellMap* map);
};
