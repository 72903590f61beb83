#pragma once
// CWarpTool (4926): pushes the paint of one layer around like a liquid. At
// activation it keeps a copy of the layer's paint (the pre-warp copy) and a
// displacement map of the layer's size whose every touched cell holds the
// offset, in fractions of the canvas size minus one, from which the cell
// takes its paint. Each dab changes the offsets inside its circle (move,
// swirl, expand, or shrink them back in restore mode) and resamples those
// cells from the pre-warp copy, so the layer always equals the copy seen
// through the map. A warp edit ends with Commit: OK hands a WarpVectorRecord
// to the undo manager and the script, Cancel puts the copy back.
//
// The edit belongs to the layer copied at activation: dabs, the undo and
// redo of the last stroke and Commit act on that layer only, and only while
// its copy exists with the layer's size; after a layer switch strokes on
// the other layer change nothing, and Cancel gives the copied layer its own
// paint back.
//
// A direct tool: StrokeBegin starts a stroke's backup of the displacement
// tiles, StrokeContinue is one dab, StrokeEnd one more; PaintDab does
// nothing. Dabs and re-renders run in row bands on a job group (bands at
// least 10 rows high) or inline.
#include <cstdint>

#include "app/cells/tile_map.h"
#include "app/tools/base/tool_base.h"
#include "framework/core/array.h"
#include "framework/core/geometry.h"
#include "framework/core/mem_block.h"
#include "platform/locks.h"

class CCanvas;
class CLayer;
class CPaintCellMap;

inline constexpr int32_t kToolWarpId = 4926;

// The warp tool's property ids (also the string ids of their labels).
enum : uint32_t {
  kPropertyWarpRestore = 150176,
  kPropertyWarpMove = 150177,
  kPropertyWarpExpand = 150178,
  kPropertyWarpSwirl = 150179,
  kPropertyWarpHardness = 0xB2D05E6F,
};

// Messages the warp tool answers and sends.
enum : uint32_t {
  kMessageWarpApplyRecord = 0xFF001118,  // a WarpVectorRecord, with the set flag
  kMessageWarpUndoRedo = 0xFF00124B,     // the command id: Undo or Redo of the last stroke
  kMessageWarpAskCanvas = 0xFF001144,    // to the backbone: the current canvas into a CCanvas*
  kMessageWarpLayersChanged = 0xFF001001,  // to the backbone, parameter 1
  kMessageWarpPaintingChanging = 0xFF00000D,  // to the backbone, before the committed warp is recorded
  kMessageWarpSelectTool = 0xFF000039,   // to the backbone, the tool id
};

inline constexpr uint32_t kCommandWarpUndo = 0xB2DFA0AA;
inline constexpr uint32_t kCommandWarpRedo = 0xB2DFA0AB;

// The record of a committed warp: the undo manager keeps it and hands it
// back, a script writes it as the command "WarpVector" and plays it. Only the
// layer index, the map size and the vector map carry the warp; the five
// parameters stay at their defaults.
struct WarpVectorRecord {
  int32_t layerIndex = -1;  // -1: the current layer
  int32_t kind = 7;
  float move = 0.5f;        // "Move"
  float swirl = 0.0f;       // "Swirl"
  float expand = 0.0f;      // "Expand"
  float hardness = 0.5f;    // "Hardness"
  float brushSize = 40.0f;  // "BrushSize"
  int32_t mapWidth = 0;     // "VectorMapSize"
  int32_t mapHeight = 0;
  CMemBlock vectorMap;      // the displacement map's stored form (tile_map.h)
  int32_t noUndo = 0;       // set: applying the record records no undo

  WarpVectorRecord() = default;
  WarpVectorRecord(const WarpVectorRecord&) = delete;
  WarpVectorRecord& operator=(const WarpVectorRecord&) = delete;

  // The parameters to their defaults; the vector map freed.
  void Reset();
};

// What the warp tool asks of the documents above it: the undo manager of the
// first open document records a committed or applied warp (the layer holds
// its pre-warp paint during the call), and a recording script writes a
// committed one. The application registers one when it starts; with none
// nothing is recorded.
class CWarpToolServices {
 public:
  virtual ResultCode RecordWarp(CCanvas* /*canvas*/, CLayer* /*layer*/, const WarpVectorRecord& /*record*/) {
    return kResultSuccess;
  }
  // Called only while the canvas's script records.
  virtual ResultCode WriteWarpVector(CCanvas* /*canvas*/, const WarpVectorRecord& /*record*/) {
    return kResultSuccess;
  }

 protected:
  ~CWarpToolServices() = default;
};

// Never null.
CWarpToolServices* GetWarpToolServices();
void SetWarpToolServices(CWarpToolServices* services);

// The displacement map: offsets {x, y} as fractions of (width - 1, height -
// 1), zero where untouched, with what the warp adds to the template.
class CWarpVectorMap : public CTileMapBase<Vec2> {
 public:
  CWarpVectorMap() : CTileMapBase<Vec2>(0, 0) {}

  // The value at a cell of the bounds; zero in a missing tile.
  Vec2 ValueAt(int32_t x, int32_t y) const;
  // Exchanges the tile entries at the index of two maps of one size.
  void SwapTile(CWarpVectorMap* other, int32_t index);
  // Whether a tile exists at the index.
  int32_t HasTile(int32_t index) const;
};

// One band of one dab.
struct WarpBandJob {
  CanvasOpRecord* target = nullptr;
  float centreX = 0.0f;
  float centreY = 0.0f;
  Rect band;
  float moveX = 0.0f;
  float moveY = 0.0f;
  float radius = 0.0f;
  float strength = 0.0f;
  int32_t restore = 0;
};

// One band of a re-render.
struct WarpApplyJob {
  CLayer* layer = nullptr;
  Rect band;
  const CWarpVectorMap* map = nullptr;
};

class CWarpTool : public CToolBase {
 public:
  CWarpTool();
  ~CWarpTool() override;
  CWarpTool(const CWarpTool&) = delete;
  CWarpTool& operator=(const CWarpTool&) = delete;

  // ---- the tool base's operations ----
  void ResetDefaults() override;
  // Takes the pre-warp copy of the current layer: 8 without a canvas, 6 for
  // a layer without paint cells, 24 when the copy cannot be made, or the
  // copy's or the map's failure (nothing kept then).
  ResultCode Activate() override;
  ResultCode Deactivate() override;
  ResultCode InitModulationRows() override;
  void ApplyPressureModulation() override;
  float GetSizeInPixels(const StrokeSample* sample) override;
  void ResetBrushHead() override;
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  ResultCode WriteToolSettings(vCStream* stream) override;
  ResultCode ReadToolSettings(vCStream* stream, int64_t length) override;
  ResultCode RebuildBrush() override;
  float GetMinSize() override;
  float GetMaxSize() override;
  float GetDabSpacing(float sizeInPixels) override;
  int32_t IsBuildUp() override;
  ResultCode StrokeBegin(CanvasOpRecord* target, Rect* rect) override;
  // One dab at the current point; 2, or 5 when the band records cannot grow.
  ResultCode StrokeContinue(CanvasOpRecord* target, Rect* rect) override;
  ResultCode StrokeEnd(CanvasOpRecord* target, Rect* rect) override;
  void PaintDab(CPaintCell* cell, int32_t grain, const Vec2* coordinates, float width, int32_t coverage) override;
  ResultCode SetProperty(uint32_t id, float value) override;
  float GetProperty(uint32_t id) override;

  // ---- the warp edit ----
  // Ends the edit: apply set records it (undo and script), else the layer
  // gets its pre-warp paint back. 8 without a canvas; 0 and nothing changed
  // without a usable copy or on a layer other than a paint layer; 5 when the
  // record's block cannot be had; a failing write's code.
  ResultCode Commit(int32_t apply);
  // Renders a record's warp into its layer from that layer's pre-warp
  // paint, then selects returnToolId and answers that. 8 without a canvas, 6
  // for a missing layer or one without paint cells and for a malformed map
  // (the layer as it was), 24 when a copy cannot be made.
  ResultCode ApplyWarpVectorRecord(const WarpVectorRecord* record);
  // Undo or redo of the last stroke: its displacement tiles exchanged with
  // their backups and the layer rendered again. 0 without a usable copy.
  ResultCode SwapLastStroke();

  // ---- internal steps ----
  void WarpRows(WarpBandJob* job);
  static ResultCode RunWarpBandJob(CWarpTool* tool, WarpBandJob* job);
  // The layer through the map over the rectangle, from the pre-warp copy;
  // nothing unless the layer is the copied one and the copy has its size.
  void ApplyWarpToLayer(CLayer* layer, const Rect& rect, const CWarpVectorMap* map);
  void ApplyWarpRows(WarpApplyJob* job);
  static ResultCode RunApplyJob(CWarpTool* tool, WarpApplyJob* job);
  void BackupTouchedTiles(const Rect& rect, int32_t restoreMode);
  // 1 while the pre-warp copy exists for that layer, which is still in the
  // canvas with the copy's size.
  int32_t HasCopyOf(const CLayer* layer) const;
  // The copied layer when it is still in the canvas, else null.
  CLayer* CopiedLayer() const;

  // ---- fields, after the tool base's ----
  float dabDiameter = 0.0f;
  float effectiveHardness = 0.5f;
  float move = 0.5f;
  float swirl = 0.0f;
  float expand = 0.0f;
  float hardness = 0.5f;
  int32_t restore = 0;
  CPaintCellMap* preWarpPaint = nullptr;  // owned
  CLayer* copiedLayer = nullptr;          // the layer preWarpPaint was taken from; not owned
  CWarpVectorMap displacement;
  CWarpVectorMap strokeBackup;
  plat::SrwLock warpLock;
  int32_t returnToolId = 0;
  vCArray<WarpApplyJob> applyJobs;
  vCArray<WarpBandJob> warpJobs;

 private:
  CCanvas* EnsureCanvas();
  void DropCopy();
  // Both maps to 1 x 1, emptied.
  void EmptyMaps();
};
