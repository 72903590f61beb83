#pragma once
// CSmudgeNew: the engine that moves paint already on the layer (tool 4907).
// It smears the paint along the stroke (type 2), blurs it under the dab
// (type 3) or scatters blobs of it about inside the dab (type 4). It is a
// direct tool: the pen events hand it one dab at a time and it paints each
// itself. The palette knife derives from it, chooses the type and, before
// every dab, fills `inputs` from its own settings and the pen; the engine
// alone fills them from its own fields at the mean pressure.
//
// Smear: a buffer of paint cells travels with the dab. At each cell-long
// sub-step along the segment it picks up the paint one step back and lays it
// down again through a soft disc, so paint is dragged along. A buffer cell
// that picked nothing up yet (the unset cell) is never laid down.
//
// Blur: the cells under the box go into four 32-bit (and 16-bit) images as
// premultiplied channel pairs, the images are blurred (only the halves that
// differ somewhere) and written back through a soft disc.
//
// Scatter: particles shaped by a stamp (disc, rounded triangle or star) take
// paint from a place inside the dab and lay it at another. Each particle's
// source cells are copied aside before any of its destination cells is
// written, and the particles are placed on the main thread from the tool's
// generator, so a dab paints the same cells inline and at any worker count.
//
// Threads: dabs run on the main thread; the passes over rows run there or,
// with multithreading on and enough workers, as items of one job group per
// pass, in bands of disjoint rows. The layer's tiles are made through the
// map's lock; the backup copies, dirty spans and the blur's uniformity marks
// go through the tool's lock.
#include <cstdint>

#include "app/cells/paint_cell.h"
#include "app/tools/base/tool_base.h"
#include "framework/core/array.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"

inline constexpr int32_t kToolSmudge = 4907;

// The engine's properties (the palette knife lists and sets them).
enum : uint32_t {
  kPropertySmudgeBlurStrength = 0xB2D05E37,
  kPropertySmudgeEdgeSoftness = 0xB2D05E5A,
  kPropertySmudgeParticleSize = 0xB2D05E5B,
  kPropertySmudgeParticleShape = 0xB2D05E5C,
  kPropertySmudgeParticleSoftness = 0xB2D05E5D,
  kPropertySmudgeMoveFraction = 0xB2D05E5E,
  kPropertySmudgeSmearStrength = 0xB2D05E61,
};

// The knife types that are the engine's work.
enum : int32_t {
  kSmudgeSmear = 2,
  kSmudgeBlur = 3,
  kSmudgeScatter = 4,
};

// The smear buffer's cell that has picked up nothing yet: colour and second
// word.
inline constexpr uint32_t kSmudgeUnsetColour = 0x003476EFu;
inline constexpr uint32_t kSmudgeUnsetSecond = 0x214FFFFFu;

// The scatter stamp's side.
inline constexpr int32_t kScatterStampSide = 50;

// What a dab reads besides the stroke, refreshed before every dab.
struct SmudgeInputs {
  float pressure = 1.0f;          // p
  float previousPressure = 1.0f;  // p', the previous dab's
  float smear = 0.2f;             // s
  float blur = 0.1f;              // b
  float edgeSoftness = 1.0f;      // f: how far in from the dab's rim scattered paint fades
  float particleSize = 0.5f;      // q
  float particleShape = 0.0f;     // g: 0 disc, 0.5 triangle, 1 star; also more particles
  float particleSoftness = 0.5f;  // h
  float moveFraction = 0.5f;      // m
  float MeanPressure() const { return (pressure + previousPressure) / 2.0f; }
};

// A box of paint cells: the smear buffer, a particle's copy.
class CSmudgeCells {
 public:
  CSmudgeCells() : image_(1, 1) {}
  // Fresh, cleared cells of the size (at least 1 x 1). 5 when memory runs out.
  ResultCode Resize(int32_t width, int32_t height);
  int32_t GetWidth() const { return image_.GetWidth(); }
  int32_t GetHeight() const { return image_.GetHeight(); }
  CPaintCell* Row(int32_t y) const {
    return reinterpret_cast<CPaintCell*>(image_.GetPixels()) + static_cast<intptr_t>(y) * image_.GetWidth();
  }
  int32_t HasCells() const { return image_.HasPixels() != 0 && image_.GetPixels() != nullptr ? 1 : 0; }
  // The top-left width x height cells become the unset cell.
  void FillUnset(int32_t width, int32_t height);

 private:
  CImage64 image_;
};

// One band of a smear sub-step. The cell (box.left + i, box.top + j) of the
// clipped box has the buffer cell (box.left + i - bufferLeft, box.top + j -
// bufferTop) and the canvas cell (sourceLeft + i, box.top + j + sourceDown).
struct SmearBandJob {
  CanvasOpRecord* target = nullptr;
  Rect box;
  int32_t bufferLeft = 0, bufferTop = 0;
  int32_t sourceLeft = 0;
  float sourceUp = 0.0f;  // the unit step's y, taken off each row before rounding
  Vec2 centre;
  float radius = 0.0f;
  int32_t firstRow = 0;
  int32_t rowCount = 0;
};

// What the gather found over the whole blur box: merged by its bands.
struct BlurUniformity {
  int32_t notOpaque = 0;
  int32_t somePaint = 0;
  int32_t valueVaries = 0;
  int32_t flagVaries = 0;
  int32_t lastVaries = 0;
  int32_t value = -1;
  int32_t flag = -1;
  int32_t last = -1;
};

// One band of a blur pass; the images cover the box from its top-left.
struct BlurBandJob {
  CanvasOpRecord* target = nullptr;
  Rect box;
  BlurUniformity* uniformity = nullptr;
  int32_t firstRow = 0;
  int32_t rowCount = 0;
};

// One particle of a scatter dab, placed before its cells move.
struct ScatterParticle {
  Vec2 source;
  Vec2 destination;
  float rotation = 0.0f;  // radians
  Rect from;              // the source box, clipped as the destination box
  Rect to;                // the destination box
};

// One band of one particle's pick-up or lay-down: rows of the boxes.
struct ScatterBandJob {
  CanvasOpRecord* target = nullptr;
  const ScatterParticle* particle = nullptr;
  int32_t firstRow = 0;
  int32_t rowCount = 0;
};

class CSmudgeNew : public CToolBase {
 public:
  CSmudgeNew();
  ~CSmudgeNew() override;

  // Blur strength 0.1, smear strength 0.2, then the tool base's.
  void ResetDefaults() override;
  // p from the mean pressure, p' the previous dab's, the strengths and the
  // scatter parameters as set: what the engine does without a knife.
  void ApplyPressureModulation() override;
  // 3..150 px, the size modulated by row 0 at the sample's pressure; kept as
  // the last dab size.
  float GetSizeInPixels(const StrokeSample* sample) override;
  void ResetBrushHead() override {}
  ResultCode RebuildBrush() override { return kResultSuccess; }
  float GetMinSize() override { return 3.0f; }
  float GetMaxSize() override { return 150.0f; }
  float GetDabSpacing(float sizeInPixels) override;
  int32_t IsBuildUp() override { return 1; }
  // A smear keeps the points of a resting pen from piling up.
  int32_t IsBuildUpOff() override { return knifeType == kSmudgeSmear ? 1 : 0; }
  // The first dab only places the stroke; every later one runs the type's dab.
  ResultCode StrokeBegin(CanvasOpRecord* target, Rect* rect) override;
  ResultCode StrokeContinue(CanvasOpRecord* target, Rect* rect) override;
  ResultCode StrokeEnd(CanvasOpRecord* target, Rect* rect) override;
  void PaintDab(CPaintCell* /*cell*/, int32_t /*grain*/, const Vec2* /*coordinates*/, float /*width*/,
                int32_t /*coverage*/) override {}
  // The pressure slider and the size.
  ResultCode ListProperties(ToolPropertyList* list) override;
  ResultCode SetProperty(uint32_t id, float value) override;
  float GetProperty(uint32_t id) override;
  // Gives back the buffers and images (not on a symmetry copy while copies
  // paint), then the tool base's.
  ResultCode NewStroke(CCanvas* canvas, CanvasOpRecord* target) override;

  // ---- the dabs (smudge_passes.cpp); each hands back its rectangle ----
  ResultCode SmearDab(CanvasOpRecord* target, Rect* rect);
  ResultCode BlurDab(CanvasOpRecord* target, Rect* rect);
  ResultCode ScatterDab(CanvasOpRecord* target, Rect* rect);
  ResultCode SmearPickUp(const SmearBandJob& job);
  ResultCode SmearLayDown(const SmearBandJob& job);
  ResultCode BlurGather(const BlurBandJob& job);
  ResultCode BlurWriteBack(const BlurBandJob& job);
  ResultCode ScatterPickUp(const ScatterBandJob& job);
  ResultCode ScatterLayDown(const ScatterBandJob& job);
  // The stamp for the current shape and softness (kept while they stay).
  ResultCode BuildScatterStamp();

  // ---- fields ----
  int32_t knifeType = kSmudgeSmear;
  float lastDabSize = 3.0f;
  int32_t freshBuffer = 1;
  CSmudgeCells smearBuffer;
  CSmudgeCells particleCells;
  float blurStrength = 0.1f;
  float smearStrength = 0.2f;
  // Edge softness, particle size, shape, softness and move fraction.
  float scatter[5] = {1.0f, 0.5f, 0.0f, 0.5f, 0.5f};
  SmudgeInputs inputs;
  vCArray<SmearBandJob> smearJobs;
  vCArray<BlurBandJob> blurJobs;
  vCArray<ScatterBandJob> scatterJobs;
  // The blur's images: A alpha and premultiplied red, B green and blue, C the
  // height and the gloss, D the metal.
  CImage blurA;
  CImage blurB;
  CImage blurC;
  CImage16 blurD{1, 1};
  CImage16 stamp{1, 1};
  float stampShape = -1.0f;
  float stampSoftness = -1.0f;
  // The state of the dab being painted, read by its bands.
  float dabSize_ = 0.0f;
  float meanPressure_ = 1.0f;
  float particleRadius_ = 2.0f;
};
