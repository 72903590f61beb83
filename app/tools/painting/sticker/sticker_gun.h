#pragma once
// CStickerGun: the sticker spray (tool 4920). A direct tool that sprays the
// stickers of one sheet along the pen's path. At every placement it chooses
// the sticker, a spot near the pen, a scale, a turn, a colour shift, an
// opacity and a drop shadow, each the output of one of its ten mixes of
// sixteen inputs (spray_mixes.h). A placement is added as a live sticker to
// the current sticker layer (with its undo element), or, in paint-layer
// mode, rendered once and laid into the current paint layer's cells in row
// bands on the job group.
//
// The stroke walk hands the tool a step every dab spacing of the path; the
// tool places a sticker when the spacing since the last one has passed, or,
// with timed flow (the no-flow flag off), when the pen has rested long
// enough: a pen held still keeps spraying.
//
// sticker_gun.cpp holds the stroke and the placing; sticker_gun_settings.cpp
// the presets, the sheet choice, the properties, the messages and the
// settings record.
//
// The settings record (the tool's own block of its settings, a list of
// chunks: a 32-bit tag, a 64-bit size, the payload), in this order:
//   0xFF003D01  16 bytes: the sheet's GUID
//   0xFF003C00  the one-off sheet's record, only while the tool has one
//   0xFF003D02  int32 variant count (10)    0xFF003D03  int32 weights per variant (16)
//   0xFF003D40  1320 bytes: per variant the tag 0xFF003D41 + v, then per input
//               the tag 0xFF003D81 + i and the float weight
//   0xFF003DC1  float density       0xFF003DC2  int32 no-flow flag
//   0xFF003DC4  int32 paint-layer mode           0xFF003DC9  int32 symmetric copies
//   0xFF003DC3  int32 shadow on     0xFF003DC5  int32 x, y shadow offset
//   0xFF003DC6  uint32 shadow colour             0xFF003DC7  float shadow opacity
//   0xFF003DC8  float shadow radius
// Presets and painting files come from strangers: every value read is kept
// to its range, the stored counts never take the weight loops past ten by
// sixteen nor past the payload, and a chunk that runs past the record ends
// the read.
//
// Threads: the tool runs on the main thread; the band items of paint-layer
// mode read the shared rendered picture, write disjoint rows of cells,
// create tiles under the cell map's lock and mark what changed under the
// tool's lock.
#include <cstdint>

#include "app/layers/placed_sticker.h"
#include "app/tools/base/tool_base.h"
#include "app/tools/painting/sticker/spray_mixes.h"
#include "framework/core/array.h"
#include "framework/core/timer.h"

class CImageBase;
class CStickerSheet;

inline constexpr int32_t kToolStickerGunId = 4920;

enum : uint32_t {
  kPropertyStickerSheet = 0xB2D05E89,
  kPropertySprayVariant = 0xB2D05E8A,
  kPropertySprayInput = 0xB2D05E8B,
  kPropertySprayWeight = 0xB2D05E8C,
  kPropertyStickerDensity = 0xB2D05E8D,
  kPropertyStickerFlow = 0xB2D05E8E,
  kPropertyStickerShadow = 0xB2D05E8F,
  kPropertyStickerPaintLayer = 0xB2D05E90,
  kPropertySprayVariantFirst = 0xB2D05E91,  // + variant: the variant's announcement
  kPropertyStickerSymmetry = 0xB2D06128,
  kPropertySprayVariantButton = 0xB2D05E62,
  kPropertyStickerShadowButton = 0xB2D05E63,
};

// The kinds of the tool-settings pane the spray lists besides the base's.
enum : int32_t {
  kToolPropertyPushButton = 3,
  kToolPropertyStickerSheet = 9,
};

namespace sticker_gun_msg {
enum : uint32_t {
  kSheetCount = 0xFF0010F9u,      // StickerSheetQuery: the count into sheetIndex
  kSheetInfo = 0xFF0010FAu,       // StickerSheetQuery
  kGetSheet = 0xFF0010FDu,        // StickerSheetQuery
  kUseSheet = 0xFF0010FEu,        // flagged: a CStickerSheet* the painting uses
  kRebuildSheets = 0xFF0010FFu,
  kApplyPreset = 0xFF001107u,     // the preset number
  kOneOffSheet = 0xFF00110Bu,     // into a CStickerSheet*
  kSprayWeight = 0xFF00110Eu,     // SprayWeightRecord
  kShadowSettings = 0xFF001164u,  // ShadowSettings
};
}  // namespace sticker_gun_msg

// The text list the tool-settings pane shows the sheets from.
inline constexpr int32_t kStickerSheetTextList = 50170;

// The spray's drop shadow as 0xFF001164 carries it: six 32-bit fields.
struct ShadowSettings {
  int32_t on = 1;
  uint32_t colour = 0xFF000000u;
  float opacity = 0.625f;
  float radius = 4.0f;  // 0..30
  int32_t offsetX = 2;  // -100..100 each
  int32_t offsetY = 2;

  void SetDefaults() { *this = ShadowSettings{}; }
  // Every field brought into its range (a shadow's colour is opaque).
  void Clamp();
};
// The shadow editor's set-up record ("CID_ShowShadowEditDialog"): the item
// (0 from both callers, kept by the editor) and the caller's record, read
// only while the editor is set up.
class CTN3ShadowEditSetup : public vCBaseObject {
 public:
  CTN3ShadowEditSetup() = default;
  virtual ~CTN3ShadowEditSetup() = default;
  int32_t item = 0;
  const ShadowSettings* settings = nullptr;
};
inline constexpr float kStickerShadowMaxRadius = 30.0f;
inline constexpr int32_t kStickerShadowMaxOffset = 100;

// One weight as the variant panel and the tool exchange it (0xFF00110E).
struct SprayWeightRecord {
  int32_t variant = 0;
  int32_t input = 0;
  float weight = 0.0f;
  int32_t notify = 0;
};

// One band of a paint-layer placement: rows first..end of the picture.
struct StickerPaintBand {
  const void* pass = nullptr;
  int32_t first = 0;
  int32_t end = 0;  // exclusive
};

// The row bands of a paint-layer placement of rows rows: with more than 15
// rows, multithreading on and two or more workers, n = min(2 workers + 1,
// 16) bands of max(4, rows / (n - 1) + 1) rows, each ended at the last row;
// false when the rows are painted at once.
bool PlanStickerPaintBands(int32_t rows, int32_t workers, vCArray<StickerPaintBand>* bands);

class CStickerGun : public CToolBase {
 public:
  CStickerGun();
  ~CStickerGun() override;

  // ---- the base's operations ----
  // Preset 0, then the base's reset.
  void ResetDefaults() override;
  ResultCode Activate() override;
  // With a sheet: 4 + size x half the sheet's widest sticker; else the
  // base's 4 + size x 196.
  float GetSizeInPixels(const StrokeSample* sample) override;
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  ResultCode WriteToolSettings(vCStream* stream) override;
  ResultCode ReadToolSettings(vCStream* stream, int64_t length) override;
  ResultCode RebuildBrush() override { return RebuildSheetList(); }
  float GetMinSize() override { return 4.0f; }
  float GetMaxSize() override { return 200.0f; }
  // 0.5 without timed flow, else (1 - density) x size + 1.
  float GetDabSpacing(float sizeInPixels) override;
  int32_t IsBuildUp() override { return 1; }
  int32_t IsBuildUpOff() override { return noFlow; }
  void ResetBrushHead() override {}
  // The canvas asks for a sticker layer while it is 0, a paint layer while 1.
  int32_t GetModeWord() override { return paintLayerMode; }
  ResultCode StrokeBegin(CanvasOpRecord* target, Rect* rect) override { return StrokeContinue(target, rect); }
  // One possible placement: 2 when handled (placed or not), 0 without a
  // sheet, 6 when no sheet could be had at the stroke's start, or the
  // placement's error.
  ResultCode StrokeContinue(CanvasOpRecord* target, Rect* rect) override;
  ResultCode StrokeEnd(CanvasOpRecord* target, Rect* rect) override { return StrokeContinue(target, rect); }
  void PaintDab(CPaintCell*, int32_t, const Vec2*, float, int32_t) override {}
  ResultCode ListProperties(ToolPropertyList* list) override;
  ResultCode SetProperty(uint32_t id, float value) override;
  float GetProperty(uint32_t id) override;

  // ---- settings (sticker_gun_settings.cpp) ----
  // Preset 0 the constructor's values, 1 close stamping into paint layers;
  // any other number only clears the weights, the selections and sets the
  // symmetric copies. Then the base's reset.
  void ApplyPreset(int32_t number);
  // The variant clamped to 0..9 and the input to 0..15.
  float GetWeight(int32_t variant, int32_t input) const;
  // The value kept to [-1, 1]; answers the input index used.
  int32_t SetWeight(int32_t variant, int32_t input, float value);
  // The weight of the variant at the selected input shown to the panes
  // (through 0xB2D05E8C), for a variant property id 0xB2D05E91 + v.
  void AnnounceWeight(uint32_t variantPropertyId);
  // The pane's list of sheets (50170) filled from the sticker manager, and
  // the sheet resolved again: 5 without the list.
  ResultCode RebuildSheetList();
  // A private sheet of the one picture (an 8-bit picture is taken as red
  // coverage and deleted unless shared): 0, also for no picture; 5 when the
  // sheet cannot be made, or the sheet's error.
  ResultCode MakeOneOffSheet(CImageBase* image, const vCString& name);
  // The density and the shadow kept to their ranges, as a read keeps them.
  void SetDensity(float value);
  void SetShadow(const ShadowSettings& settings);
  // One chunk of the settings record; the stream at its payload.
  virtual ResultCode ReadSettingsChunk(vCStream* stream, uint32_t tag, int64_t size);

  // ---- placing (sticker_gun.cpp) ----
  // The chosen placement onto the target's layer: a sticker layer takes it
  // as a sticker (with its undo element), a paint layer has it painted into
  // its cells; *rect takes what changed.
  ResultCode PlaceOne(CanvasOpRecord* target, const StickerPlacement& placement, Rect* rect);
  // The placement rendered and laid into the paint layer's cells.
  ResultCode PaintIntoCells(CanvasOpRecord* target, const StickerPlacement& placement, Rect* rect);

  // ---- fields ----
  uint8_t sheetGuid[kStickerGuidBytes] = {};
  // A use of the sheet being sprayed, so that a library rebuild between
  // strokes cannot free it under the size and cursor queries.
  StickerSheetRef currentSheet;
  SprayMix variants[kSprayVariantCount];
  float density = 0.5f;
  int32_t noFlow = 0;
  int32_t paintLayerMode = 0;
  int32_t symmetricCopies = 1;
  ShadowSettings shadow;
  int32_t selectedVariant = 0;
  int32_t selectedInput = 0;
  float distanceSinceLast = 0.0f;
  CTimer placementTimer;
  float spacing = 0.0f;
  int32_t storedVariantCount = 0;
  int32_t storedWeightCount = 0;
  CStickerSheet* oneOffSheet = nullptr;  // owned (one use)
  vCArray<StickerPaintBand> bandItems;
  // What the last placement step chose (a test's view): the sticker index and
  // how many placements it made.
  int32_t lastStickerIndex = -1;
  int32_t lastPlacements = 0;

 private:
  // The stroke's first call: the sheet found again from the GUID; 6 when
  // there is none.
  ResultCode ResolveStrokeSheet();
  // The sheet of the GUID among the one-off sheet and the manager's (null
  // when neither has it).
  void ResolveSheetFromGuid();
  void DropOneOffSheet();
  // The values of the preset, without the base's reset.
  void SetPresetValues(int32_t number);
  // The sheet of the index among the manager's (zero GUID look-up).
  CStickerSheet* LookUpSheet(int32_t index, const uint8_t* guid, uint8_t* guidOut);
  // The ten mixes' outputs into a fresh placement at the pen.
  void ChoosePlacement(const SprayInputs& inputs, float sizeInPixels, int32_t first, StickerPlacement* placement);
};
