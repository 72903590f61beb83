#pragma once
// CStickerLayer (layer type 5): a paint layer whose cells are not painted but
// drawn from a list of placed stickers (placed_sticker.h), bottom first. Each
// placed sticker is rendered once into a picture of its own, kept compressed,
// and composited into the cells; so the canvas, merging, effects and
// rasterising see an ordinary paint layer. When a sticker changes, the layer
// clears the cells it covered and draws again every sticker over that area.
//
// The layer record (0xFF003C80) holds the records every paint layer writes
// except its planes, and, where a paint layer writes its planes:
//   0xFF003C81  the placed stickers, bottom first: one chunk 0xFF003C82 per
//               sticker holding its records (placed_sticker.h)
// A layer without stickers writes no 0xFF003C81. Reading rebuilds the cells
// from the stickers. Painting files come from strangers: every size is
// checked against what holds it, a record of another tag inside the list
// ends the read (16) with the stickers read so far, and the payload is
// copied only when the stream holds it.
//
// sticker_layer.cpp holds the list, the records, the drawing into cells and
// the layer operations (resize, turns, transforms); sticker_layer_edits.cpp
// the edits of placed stickers: adding and removing, the eraser, drags with
// the move, rotate and zoom tools, the transform pane, the edit record of the
// sticker's menu, the undo elements and the layer's messages.
//
// Locks: adding, removing, erasing and replacing stickers are refused on a
// paint-locked layer, moving, turning and scaling them on a position-locked
// one, with the locked-layer notice.
//
// Threads: everything runs on the main thread except the band work items of
// DrawStickerIntoCells, which write disjoint rows of cells, create missing
// tiles under the cell map's lock, and take the layer's own lock around the
// canvas's dirty spans and the shared changed rectangle. No other lock is
// held while the layer's lock is.
#include <cstdint>

#include "app/layers/layer_transform_services.h"
#include "app/layers/paint_layer.h"
#include "app/layers/placed_sticker.h"
#include "framework/core/array.h"
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"
#include "platform/locks.h"

class CRegion;
class vCProgress;
struct TransformRecord;

namespace sticker_layer_tag {
enum : uint32_t {
  kStickerList = 0xFF003C81,
  kPlacedSticker = 0xFF003C82,
};
}  // namespace sticker_layer_tag

// The messages a sticker layer answers and sends.
enum : uint32_t {
  kMessageStickerEdit = 0xFF001102,     // a sticker edit record: queried (0) or applied (flagged)
  kMessageStickerDelete = 0xFF001103,   // flagged: the edit record's sticker goes
  kMessageStickerSheetSwap = 0xFF001109,  // flagged: a StickerSheetReplacement
  kMessageStickerCursorToCanvas = 0xFF00106E,
};

// The tools whose drags move, turn and scale a sticker under the pen.
inline constexpr int32_t kStickerMoveTool = 4910;
inline constexpr int32_t kStickerRotateTool = 4911;
inline constexpr int32_t kStickerZoomTool = 4912;
// The changes the transform pane and the overlay report.
enum : int32_t {
  kStickerPaneBegin = 0,
  kStickerPaneNone = 1,
  kStickerPaneNext = 8,
  kStickerPanePrevious = 9,
  kStickerPaneApply = 10,
  kStickerPaneDone = 11,
};

// The sticker edit record as its 22 words (StickerPlacementRecord) carry it:
// the canvas's right press, the sticker's menu and the messages 0xFF001101
// to 0xFF001103 exchange it. The sheet word is the sheet's place in the
// painting's list (a pointer does not fit a 32-bit word), -1 for none.
struct StickerEditRecord {
  int32_t layerIndex = -1;
  int32_t stickerIndex = -1;
  float positionX = 0.0f;
  float positionY = 0.0f;
  float scale = 1.0f;
  float angle = 0.0f;
  float sizeFactor = 1.0f;
  float hueShift = 0.0f;
  float lightnessShift = 0.0f;
  float saturationShift = 0.0f;
  float opacity = 1.0f;
  uint32_t shadowColour = 0x80000000u;
  float shadowRadius = 4.0f;
  int32_t shadowOffsetX = 2;
  int32_t shadowOffsetY = 2;
  int32_t newIndex = 0;
  Rect bounds;
  int32_t sheet = -1;
  int32_t sheetStickerIndex = 0;

  static StickerEditRecord FromWords(const StickerPlacementRecord& record);
  void ToWords(StickerPlacementRecord* record) const;
};

// A sticker's picture pixel laid over a cell's colour in linear light (the
// program's gamma tables), with 16-bit alphas; only the colour changes.
uint32_t CompositeStickerPixel(uint32_t cell, uint32_t pixel);

// The row bands of a drawing into cells: 2 x workers + 1 bands of
// max(rows / (2 x workers) + 1, 4) rows, each ended at the last row (a band
// past it is empty). False when the rows are drawn at once (fewer than 12
// rows, or fewer than 2 workers).
struct StickerRowBand {
  int32_t first = 0;
  int32_t end = 0;  // exclusive
};
bool PlanStickerBands(int32_t rows, int32_t workers, vCArray<StickerRowBand>* bands);

class CStickerLayer : public CLayer, public CStickerLayerOperations, public CStickerUndoOperations {
 public:
  CStickerLayer();
  ~CStickerLayer() override;
  CStickerLayer(const CStickerLayer&) = delete;
  CStickerLayer& operator=(const CStickerLayer&) = delete;

  // ---- the layer's slots ----
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  // Follows the canvas: stretched, the stickers scale with it; moved, they
  // move with the offset and those left wholly outside go.
  ResultCode SetSizeFromPair(const CanvasResizeRecord& record) override;
  ResultCode Rotate90(int32_t clockwise) override;
  // The half turn of the canvas.
  ResultCode Flip() override;
  // 6 unless the other is a sticker layer; else a copy through its record.
  ResultCode CopyFrom(CLayerBase* other) override;
  // The move tool's press: the transform pane of the topmost sticker under
  // the point, else 2.
  ResultCode BeginTransformAt(Vec2 point) override;
  // 0 when a sticker is hit at the canvas point, else 2.
  ResultCode HitTest(Vec2 point) override;
  ResultCode ReadProperties(vCStream* stream, int64_t payloadSize, vCProgress* progress) override;
  ResultCode ReadChunk(vCStream* stream, uint32_t tag, int64_t* size, vCProgress* progress) override;
  uint32_t GetRecordTag() const override { return kTagStickerLayerRecord; }
  // Every sticker goes, then the cells (refused on a paint-locked layer).
  ResultCode Clear() override;
  ResultCode TransformContent(const TransformRecord& transform, Point newSize, int32_t ignoreSelection) override;
  // The placed stickers (0xFF003C81), those centred on selected cells when a
  // mask is given.
  ResultCode WriteExtraChunks(vCStream* stream, CImNav16* maskNav) override;

  // ---- the list ----
  int32_t GetPlacedCount() const { return stickers_.count; }
  // Null outside the list.
  PlacedSticker* GetPlacedSticker(int32_t index) const {
    return index >= 0 && index < stickers_.count ? stickers_.data[index] : nullptr;
  }
  // A copy of the element at the index (appended past the end); 5 without memory.
  ResultCode InsertPlacedSticker(int32_t index, const PlacedSticker& element);
  // Nothing outside the list.
  void RemovePlacedStickerAt(int32_t index);
  void RemoveAllPlacedStickers();
  // Both clamped to the list; the ones between shift by one.
  void MovePlacedSticker(int32_t from, int32_t to);

  // ---- drawing into cells ----
  // The sticker's picture composited into the cells inside the clip; the
  // changed area in *changed. 6 outside the list.
  ResultCode DrawStickerIntoCells(int32_t index, const Rect& clip, Rect* changed);
  // The cells under the sticker's bounds cleared (all of them, also those
  // other stickers cover) and marked changed; the element goes when remove
  // is set. 6 outside the list.
  ResultCode EraseStickerCells(int32_t index, int32_t remove);
  // The cells of every rectangle cleared and every sticker touching them
  // drawn again; the canvas renders the area and hears of the change.
  ResultCode RedrawRegion(const CRegion& region, vCProgress* progress);
  // Every sticker drawn into the whole layer; the thumbnail refreshed.
  ResultCode RedrawAllStickers(vCProgress* progress);
  // The transform of every sticker (the layer's extent is the layer's own):
  // affine, or the bilinear or perspective mapping of the source
  // quadrilateral to the target rectangle (24 when it cannot be made).
  ResultCode ApplyTransform(const TransformRecord& transform);

  // ---- editing (sticker_layer_edits.cpp) ----
  // A placement at the top of the list (refused on a paint-locked layer).
  ResultCode AddSticker(const StickerPlacement& placement, Rect* changed);
  // A placement at the index, drawn into the cells; recordUndo records the
  // addition. 0 without effect for an index outside 0..count, no sheet, a
  // negative sticker index or an empty slot.
  ResultCode InsertStickerAt(const StickerPlacement& placement, int32_t index, Rect* changed, int32_t recordUndo);
  // The sticker at the index goes (its bounds in *covered; the caller draws
  // them again); recordUndo records the removal.
  ResultCode RemoveSticker(int32_t index, Rect* covered, int32_t recordUndo);
  // The sticker's placement replaced; the old and new bounds join the region.
  ResultCode ReplacePlacement(const StickerPlacement& placement, int32_t index, CRegion* region);
  // The topmost sticker hit at the canvas point, or -1.
  int32_t IndexOfStickerAt(Vec2 point) const;
  // Opens the transform pane on the sticker at the index; the pane starts
  // the overlay's session on it (BeginStickerTransform). While the pane's
  // session runs on this layer the pane stays and the session goes on with
  // that sticker.
  ResultCode OpenTransformPane(int32_t index);
  // The pane's values of the sticker: its box at scale 1 centred on 0, its
  // scale, rotation (-angle), mirrors and position.
  void FillPaneState(int32_t index, TransformState* state) const;
  // A change of the pane or the overlay: begin (0) starts the session, next
  // and previous (8, 9) open the pane on the neighbour, the others apply the
  // values; the first change of a session is recorded for undo, and a
  // session that ends where it began leaves no step.
  ResultCode ApplyPaneChange(int32_t index, const TransformState& values, int32_t kind);
  static ResultCode PaneSessionCallback(void* client, int32_t index, int32_t ignored, TransformState* state,
                                        int32_t phase);
  // A replayed transform of the sticker with the pane's values: nothing, and
  // nothing recorded, when they are the sticker's.
  ResultCode ApplyScriptTransform(int32_t index, const TransformState& values);
  // The sticker given the placement: its old cells cleared, every sticker
  // drawn again over the old and new bounds, which the canvas renders.
  ResultCode RedrawAfterChange(int32_t index, const StickerPlacement& placement);
  // The eraser at the pen point: the topmost sticker hit there goes, and
  // with the strength (0..1) up to rint(strength x 50) more under it.
  ResultCode EraseStickersAt(Vec2 point, float radius, float strength, Rect* changed);
  // The edit record filled (apply 0) or applied (apply 1).
  ResultCode ApplyStickerEdit(StickerEditRecord* record, int32_t apply);

  // ---- CStickerLayerOperations ----
  int32_t GetStickerCount() override { return stickers_.count; }
  // The overlay's session on the sticker the pane was opened for.
  ResultCode BeginStickerTransform(int32_t flag) override;
  ResultCode RenderStickersAgain(vCProgress* progress) override { return RedrawAllStickers(progress); }
  int32_t FindStickerAt(Vec2 point) override { return IndexOfStickerAt(point); }
  void FillStickerPlacement(int32_t sticker, StickerPlacementRecord* record) override;
  ResultCode DragWithTool(int32_t toolId) override;
  const void* GetStickerPlacement(int32_t sticker) override;
  ResultCode EraseAt(Vec2 position, float pressure, float radius, Rect* changed) override;

  // ---- CStickerUndoOperations ----
  ResultCode RemoveStickerAt(int32_t index, Rect* covered) override;
  ResultCode InsertStickerAt(int32_t index, const uint8_t* placement, Rect* covered) override;
  ResultCode ExchangeStickerPlacement(int32_t index, uint8_t* placement, Rect* covered) override;
  ResultCode StickerListMove(int32_t from, int32_t to) override;
  int32_t GetUndoStickerCount() override { return stickers_.count; }
  ResultCode RenderStickerRegion(const CRegion& region, vCProgress* progress) override {
    return RedrawRegion(region, progress);
  }

  // The layer's index in its canvas's list, -1 without one.
  int32_t IndexInCanvas() const;
  // The sheets the layer's painting uses; null without a document.
  DocumentSheetList* SheetList() const;

 private:
  // The placement of the sticker at the index as undo keeps it.
  void EncodeForUndo(int32_t index, uint8_t* out) const;
  // A placement decoded from undo bytes, its sheet found by its GUID.
  void DecodeFromUndo(const uint8_t* bytes, StickerPlacement* placement, uint8_t* guid) const;
  // Renders the element (compressed) at the layer's size.
  ResultCode RenderElement(PlacedSticker* element);
  void RecordElement(int32_t type, int32_t index);
  // Redraws every sticker into the whole layer, then the content bounds and
  // the thumbnail.
  ResultCode DrawAllIntoCells();

  vCArray<PlacedSticker*> stickers_;  // owned, bottom first
  int32_t paneIndex_ = -1;            // the sticker the transform pane was opened for
  int32_t inPaneSession_ = 0;         // 1 from the overlay's session start to its end
  vCArray<StickerRowBand> bands_;
  plat::SrwLock stickerLock_;
  uint8_t undoScratch_[kStickerPlacementBytes] = {};
};
