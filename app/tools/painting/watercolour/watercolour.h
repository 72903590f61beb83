#pragma once
// CWaterColour: the watercolour (tool 4916). A direct tool: the pen events
// hand it one dab at a time (StrokeBegin for the first, StrokeContinue for the
// others, StrokeEnd for the last, all three the same dab) and it paints each
// itself, through none of the brush head's operations.
//
// It carries its paint in a wet buffer, a square of 80 x 80 paint cells,
// filled with the brush colour at pen down (while the settings changed or the
// tool is enabled), diffused a little before every dab, fed by the wet paint
// it picks up from the layer, and laid down through a dab mask of the same
// geometry: a disc that grows through the wet cells under it, blurred and
// normalised. Local cell (40, 40) is the dab's centre; a dab of box size M
// above 78 is held in the images at the scale 78 / M. The layer cells it
// paints get the paint cell's flag (the wet mark), and only cells that carry
// it count as wet; with transit deposit on the dab lays coverage into the
// map's transit tiles instead, which the end of the stroke commits in the
// current colour, and a cell with coverage there counts as wet.
//
// The paint runs out along a stroke: the paint-left factor falls with the
// dabs painted so far (segmentCount, 0 for the first dab) unless the paint
// load is 1 or uniform coverage is on.
//
// Threads: every dab runs on the main thread inside the pen events; its
// passes run there or, with multithreading on and more than one worker, as
// work items in bands of rows (the diffusion in bands of rows, then of
// columns). Bands write disjoint rows of the layer and of the wet buffer:
// the pick-up's bands are cut where the wet-buffer row changes, so that a
// wet-buffer cell that several canvas rows share is written by one band,
// and the cells come out the same inline and at any worker count.
#include <cstdint>

#include "app/cells/paint_cell_map.h"
#include "app/tools/base/tool_base.h"
#include "framework/core/array.h"
#include "framework/imaging/bands.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"

inline constexpr int32_t kToolWaterColour = 4916;

// The watercolour's own properties.
enum : uint32_t {
  kPropertyWaterDilution = 0xB2D05E35,
  kPropertyWaterPaintLoad = 0xB2D05E36,
  kPropertyWaterEnabled = 0xB2D05E3F,
  kPropertyWaterTransitDeposit = 0xB2D05E40,
  kPropertyWaterPickup = 0xB2D05E46,
  kPropertyWaterUniformCoverage = 0xB2D05E59,
};

// The side of the wet buffer and the dab mask, and the largest box held at
// the scale 1.
inline constexpr int32_t kWetBufferSide = 80;
inline constexpr int32_t kWetBufferCentre = 40;
inline constexpr int32_t kLargestUnscaledBox = 78;

// One band of rows of one dab (rows relative to the dab rectangle's top).
struct DabBandJob {
  CanvasOpRecord* target = nullptr;
  Rect rect;
  float size = 0.0f;
  int32_t firstRow = 0;
  int32_t rowCount = 0;
};

// One band of the wet buffer's diffusion: rows (rows 1) or columns of the
// mask rectangle (the active area).
struct DiffuseBandJobRecord {
  Rect rect;
  int32_t first = 0;
  int32_t count = 0;
  int32_t rows = 1;
};

// The undo snapshot of the dab rectangle, queued beside the mask's
// normalisation.
struct WetSnapshotJob {
  CanvasOpRecord* target = nullptr;
  Rect rect;
};

// Everything the passes of one dab read, worked out on the main thread
// before they start and left alone while they run.
struct WetDab {
  float x = 0.0f, y = 0.0f;  // the centre
  float size = 0.0f;          // S, in pixels
  float radius = 0.0f;        // S / 2
  int32_t cx = 0, cy = 0;     // the centre rounded
  int32_t box = 10;           // M
  int32_t held = 10;          // L = min(M, 78)
  float scale = 1.0f;         // L / M
  Rect rect;                  // the dab rectangle, clipped to the canvas
  Rect area;                  // the active area of the wet buffer and the mask
  int32_t paintLeft = 0x10000;  // K, 16.16
  float pressure = 1.0f;        // the mean pressure, not clamped
  uint32_t colour = 0;          // the current colour, 0xAARRGGBB
  int32_t paintParameter = 0;   // round(255 x the paint parameter)
  int32_t grainMinimum = 0;
  int32_t grainMaximum = 0;
  // The active areas of the mask and the wet buffer while the pick-up and
  // the deposit run: opened on the main thread, used by the bands.
  const CImNav16* mask = nullptr;
  CPaintCellMap::CPaintCellTileNav* wet = nullptr;
  // The cells of the dab rectangle: what its passes are split by.
  int64_t Cells() const { return int64_t{rect.right - rect.left} * (rect.bottom - rect.top); }
  // Whether the dab's passes go to the workers: a dab queues up to six groups
  // of bands (normalising and snapshot, grain, diffusion's rows and columns,
  // pick-up, deposit), so it pays for them from twice the cells a single
  // pass needs.
  static bool PaysForBands(int64_t cells) { return BandsPayFor(cells / 2); }
};

class CWaterColour : public CToolBase {
 public:
  CWaterColour();
  ~CWaterColour() override;

  void ResetDefaults() override;
  ResultCode InitModulationRows() override;
  // The modulated dilution, paint load and pickup from row 0 at the mean
  // pressure of the current and the previous point.
  void ApplyPressureModulation() override;
  // 3 + 117 x the size, modulated by row 0 at the sample's pressure.
  float GetSizeInPixels(const StrokeSample* sample) override;
  // Refills the whole wet buffer with the current colour thinned by the
  // dilution, while the settings changed or the tool is enabled; otherwise
  // the buffer keeps the last stroke's paint.
  void ResetBrushHead() override;
  int32_t IsWetTool() override { return 1; }
  // Dilution, paint load, transit deposit, uniform coverage, pickup.
  ResultCode WriteToolSettings(vCStream* stream) override;
  // The same order; floats clamped to 0..1, flags made 0 or 1, the pickup
  // only while the block still holds it; then opacity 1 and RebuildBrush.
  ResultCode ReadToolSettings(vCStream* stream, int64_t length) override;
  ResultCode RebuildBrush() override { return kResultSuccess; }
  float GetMinSize() override { return 3.0f; }
  float GetMaxSize() override { return 120.0f; }
  float GetDabSpacing(float sizeInPixels) override { return sizeInPixels / 20.0f + 0.1f; }
  // All three paint the one watercolour dab at the current point; *rect the
  // dab rectangle clipped to the canvas. 2 (handled), or a pass's error.
  ResultCode StrokeBegin(CanvasOpRecord* target, Rect* rect) override;
  ResultCode StrokeContinue(CanvasOpRecord* target, Rect* rect) override;
  ResultCode StrokeEnd(CanvasOpRecord* target, Rect* rect) override;
  void PaintDab(CPaintCell* /*cell*/, int32_t /*grain*/, const Vec2* /*coordinates*/, float /*width*/,
                int32_t /*coverage*/) override {}
  ResultCode ListProperties(ToolPropertyList* list) override;
  ResultCode SetProperty(uint32_t id, float value) override;
  float GetProperty(uint32_t id) override;

  // ---- the passes of one dab (wet_paint_passes.cpp); dab_ holds the dab ----

  // The geometry of a dab of size S centred at (x, y) on a canvas of the
  // size, with the paint-left factor of the dabs painted so far.
  WetDab MeasureDab(float x, float y, float size, int32_t canvasWidth, int32_t canvasHeight) const;
  // The 1-2-1 filter over the active area, along the rows then the columns.
  ResultCode DiffuseWetBuffer();
  ResultCode DiffuseWetBufferRows(int32_t first, int32_t count);
  ResultCode DiffuseWetBufferColumns(int32_t first, int32_t count);
  // The disc, its growth through the wet cells and its blur (the mask's
  // active area must be open).
  void BuildDabMask(CanvasOpRecord* target, CImNav16* mask);
  // Values scaled so that the largest is 0xFFFF.
  ResultCode NormaliseDabMask();
  ResultCode PickUpWetPaint(const DabBandJob& job);
  ResultCode DepositWetPaint(const DabBandJob& job);

  // The factor K (16.16) of the paint left after `painted` dabs.
  int32_t PaintLeftFactor(int32_t painted) const;

  // ---- fields ----
  float paintLoad = 1.0f;
  float dilution = 0.5f;
  float pickupComplement = 0.5f;  // 1 - the pickup property
  int32_t uniformCoverage = 0;
  int32_t transitDeposit = 0;
  // A tile's store of 128 x 128 cells; the wet buffer is its top-left
  // 80 x 80.
  CPaintCellMap::CPaintCellTile wetBuffer;
  CImage16 dabMask{kWetBufferSide, kWetBufferSide};
  vCArray<DabBandJob> dabJobs;
  vCArray<DiffuseBandJobRecord> diffusionJobs;
  WetSnapshotJob snapshotJob;
  float modulatedDilution = 0.5f;
  float modulatedPaintLoad = 1.0f;
  float modulatedPickupComplement = 0.5f;
  WetDab dab_;

 private:
  // The dab at the current point.
  ResultCode PaintWetDab(CanvasOpRecord* target, Rect* rect);
  ResultCode SampleDabGrain(CanvasOpRecord* target);
  ResultCode RunDabPass(CanvasOpRecord* target, int32_t pickUp);
};
