#pragma once
// CKDWUndoManager: the undo and redo history of one document (or scrap
// canvas), kept as typed records in a chain of temporary files.
//
// Record (little-endian, no file header; records follow each other with no
// gap):
//   0   i32 type (0 to 40)
//   4   i32 first parameter, 8 i32 second parameter (meaning by type)
//   12  i32 size: payload bytes, or for element records the element count
//   16  payload
//   16 + payload: the 16-byte header again (the trailer), so that the history
//   can be walked backwards.
// Element records keep fixed-length elements: paint blocks (type 0, 2,056
// bytes), mask blocks (27 and 28, 264), stickers (29 to 31, 88: the index
// and the placement) and sticker moves (32, 92: with the index after it).
//
// Chain files roll over once a record ends past 20 MiB; a record is never
// split. Undo walks back over the trailers, redo forward over the headers;
// writing after an undo drops the redo tail. Applying a record swaps the
// state it holds with the painting's, so the same record serves undo and redo
// and redo writes no records.
//
// Strokes stage 16 x 16 blocks of cells (or of the selection mask, or sticker
// elements) into a scratch file as they run and turn them into one record at
// pen up; see undo_snapshots.cpp. Tool work items stage blocks too, under the
// program-wide naming lock (UndoNamingLock).
//
// Main thread only, except SnapshotRegionLocked.
#include <atomic>
#include <cstdint>

#include "app/canvas/canvas_stroke_services.h"
#include "app/layers/layer_services.h"
#include "app/layers/layer_transform_services.h"
#include "app/layers/placed_sticker.h"
#include "framework/core/array.h"
#include "framework/core/cmd_target.h"
#include "framework/core/file_stream.h"
#include "framework/core/geometry.h"
#include "framework/core/mem_block.h"
#include "framework/core/mem_file.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class CCanvas;
class CDocument;
class CGuideManager;
class CLayer;
class CLayerBase;
class CPaintCellMap;
class CPaintCellNav;
class CRegion;
class vCProgress;
struct CanvasResizeRecord;
struct SurfaceSettings;
struct TransformRecord;
struct WarpVectorRecord;

// The record types.
enum UndoRecordType : int32_t {
  kUndoPaintBlocks = 0,
  kUndoLayerCreated = 1,
  kUndoLayerInserted = 2,
  kUndoLayerCreatedGlued = 3,
  kUndoLayerDeleted = 4,
  kUndoLayerMoved = 5,
  kUndoLayersMerged = 6,
  kUndoLayerDuplicated = 7,
  kUndoLayerTransformed = 8,
  kUndoFreshLayerConverted = 9,
  kUndoLayerCleared = 10,
  kUndoAllLayersMerged = 11,
  kUndoCanvasResized = 12,
  kUndoLayerRangeMerged = 13,
  kUndoLayerGroupTransformed = 14,
  kUndoAllLayersTransformed = 15,
  kUndoLayersData = 16,
  kUndoLayerGroupCreated = 17,
  kUndoLayerGroupDeleted = 18,
  kUndoStencilsChanged = 19,
  kUndoStencilsRemoved = 20,
  kUndoStencilAdded = 21,
  kUndoStencilFromLayer = 22,
  kUndoLayerFiltered = 23,
  kUndoLayerWarped = 25,
  kUndoLayerRasterised = 26,
  kUndoMaskBlocks = 27,
  kUndoMaskBlocksAlt = 28,
  kUndoStickersAdded = 29,
  kUndoStickersErased = 30,
  kUndoStickersChanged = 31,
  kUndoStickerMoved = 32,
  kUndoSymmetryChanged = 34,
  kUndoCanvasRotated = 35,
  kUndoCanvasFlipped = 36,
  kUndoBackgroundImageChanged = 37,
  kUndoLayerEffectsChanged = 38,
  kUndoGuideSetChanged = 39,
  kUndoPerspectiveChanged = 40,
};

// Sizes of the record parts and elements.
inline constexpr int32_t kUndoHeaderBytes = 16;
inline constexpr int32_t kUndoBlockCells = 16;
inline constexpr int32_t kUndoPaintElementBytes = 8 + kUndoBlockCells * kUndoBlockCells * 8;  // 2,056
inline constexpr int32_t kUndoMaskElementBytes = 8 + kUndoBlockCells * kUndoBlockCells;       // 264
// A sticker's placement as its element keeps it: the sheet by its GUID, so
// that a rebuilt library or another painting's sheet is found again.
inline constexpr int32_t kUndoStickerPlacementBytes = kStickerPlacementBytes;
inline constexpr int32_t kUndoStickerElementBytes = 4 + kUndoStickerPlacementBytes;  // 76
inline constexpr int32_t kUndoStickerMoveElementBytes = kUndoStickerElementBytes + 4;  // 80
// The marker before every layer record in a payload.
inline constexpr int32_t kUndoLayerMarker = 33;
// A chain file takes no further record once one ends past this.
inline constexpr int64_t kUndoRollOverBytes = 0x1400000;

// What a record's size counts: bytes (1) or elements of this length.
int32_t UndoElementUnit(int32_t type);

// Messages the undo manager sends.
enum : uint32_t {
  kMessageUndoStateChanged = 0xFF001086,  // to the UI manager after every commit, drop and step
  kMessageUndoStepStarts = 0xFF001088,    // to the backbone before a step
  kMessageFrontProjectInfo = 0xFF000005,  // query to the backbone: the front document's description
  kMessageLayerPainted = 0xFF001087,      // to the backbone after a paint step: (layer index)
  kMessageApplyProjectInfo = 0xFF000002,  // to the UI manager after a canvas size change
  kMessageCanvasSizeShown = 0xFF0010B0,   // to the UI manager after a canvas size change
};

// The string of the sticker steps' progress title.
inline constexpr uint32_t kStringStickerUndoTitle = 0xB2D05ECA;

class CKDWUndoManager : public vCCmdTarget, public CLayerUndoRecorder {
 public:
  CKDWUndoManager();
  ~CKDWUndoManager() override;
  CKDWUndoManager(const CKDWUndoManager&) = delete;
  CKDWUndoManager& operator=(const CKDWUndoManager&) = delete;

  // ---- the store (undo_store.cpp) ----
  // Remembers the canvas, drops the whole history, tells the UI of a
  // document's canvas, and opens the history for the canvas size.
  ResultCode Reset(int32_t width, int32_t height, CCanvas* canvas);
  // The block map for a canvas of that size, and the scratch file when there
  // is none: 5 no block map, 24 no file object, the open error when opening
  // failed in the scratch folder and in the system's, 16 when the file is not
  // open afterwards, else the presizing's result.
  ResultCode Open(int32_t width, int32_t height);
  // Drops the whole history and deletes every file the manager made.
  void Close();
  // Starts a record and writes its header; the caller writes the payload into
  // the stream answered and calls CommitRecord in every case. Null (nothing
  // is recorded) without a chain file and while records are applied. A
  // record begun while a stroke's snapshot is open waits in memory and is
  // written after the stroke's record.
  vCStream* BeginRecord(int32_t type, int32_t first, int32_t second) override;
  // Ends the record begun last. A record whose payload could not be written
  // in full is dropped, and the next record takes its place.
  ResultCode CommitRecord() override;
  // Drops the last record without applying it.
  void PopRecord() override;
  int32_t CanUndo() const;
  int32_t CanRedo() const;
  // Steps to the record to undo (undo 1) or redo and reads its header into
  // the current one: 0 with the chain file at the payload (stream set), or 2
  // when there is none.
  ResultCode SeekRecord(vCStream** stream, int32_t undo);

  // ---- snapshots (undo_snapshots.cpp) ----
  // Starts staging blocks for a record of the type (0 paint, 27 and 28 the
  // selection mask, 29 to 32 stickers, 1 and 3 layer creations without
  // elements). Nothing without a scratch file, and nothing while another
  // record or snapshot is open.
  ResultCode BeginLayerSnapshot(int32_t type, int32_t first, int32_t second);
  // Stages every block under the rectangle (cells, right and bottom
  // exclusive) that the open snapshot has not saved yet. The layer is the one
  // the snapshot was begun for, or the context's first navigator when given;
  // with a second navigator and a coverage image each staged cell is the
  // layer's cell blended toward the second one's by the coverage.
  ResultCode SnapshotRegion(const Rect& rect, const CanvasOpRecord* context);
  // The same from tool work items: each block's byte is tested without the
  // lock and again under the naming lock before it is staged.
  ResultCode SnapshotRegionLocked(const Rect& rect, const CanvasOpRecord* context);
  // Ends the snapshot and writes its record; a paint snapshot without blocks
  // writes none.
  ResultCode CommitLayerSnapshot();
  // Puts the cells of every paint block staged so far back into the layer;
  // the snapshot stays open.
  ResultCode RestoreBlocks(const CanvasOpRecord* context);
  // Stages one sticker element: its index and 72-byte placement.
  ResultCode RecordSticker(int32_t index, const void* placement);
  // A whole sticker-move record (type 32) of one element.
  ResultCode RecordStickerMove(int32_t layer, int32_t from, int32_t to, const void* placement);
  int32_t IsSnapshotOpen() const override { return snapshotOpen_; }
  int32_t IsScratchOpen() const;

  // ---- applying (undo_apply.cpp) ----
  // One undo step (undo non-zero) or one redo step on the canvas.
  ResultCode ApplyRecords(int32_t undo);
  int32_t IsApplying() const { return applying_; }

  // ---- writers (undo_writers.cpp) ----
  // Layer creation: types 0, 4, 5 and -1 write type 1 (type 3 glued to the
  // next record), group markers 1 and 2 write type 17.
  ResultCode RecordLayerCreated(int32_t index, int32_t type);
  ResultCode RecordLayerCreatedGlued(int32_t index, int32_t type);
  // Type 2: a layer with content inserted at the index.
  ResultCode RecordLayerInserted(int32_t index, CLayerBase* layer);
  // Type 8: the layer before its transform.
  ResultCode RecordLayerTransform(int32_t index, const TransformRecord& transform, vCProgress* progress);
  // Type 12: the whole canvas before a resize.
  ResultCode RecordCanvasResize(const vCArray<CLayerBase*>& layers, const CanvasResizeRecord& request,
                                vCProgress* progress);
  // Type 14: the group opened at top, before a transform; nothing when its
  // closing marker cannot be found.
  ResultCode RecordLayerGroupTransform(int32_t top, const vCArray<CLayerBase*>& layers,
                                       const TransformRecord& transform, vCProgress* progress);
  // Type 23: the layer before a filter, with the filter's message and
  // parameters to run it again.
  ResultCode RecordLayerFilter(int32_t index, uint32_t message, const void* parameters, uint32_t length);
  // Type 25: the layer before a warp, with the warp's 40-byte record and its
  // vector map.
  ResultCode RecordWarp(int32_t index, const void* warpRecord, const void* vectorMap, uint32_t mapLength);
  // The same from the warp tool's record: its fields as 40 bytes (the
  // vector map's place in memory is not kept) and its vector map.
  ResultCode RecordWarp(int32_t index, const WarpVectorRecord& warp);
  // Type 26: the text or sticker layer before it is rasterised.
  ResultCode RecordLayerRasterise(int32_t index);
  // Type 37: the surface settings before a change, kept in a side file.
  ResultCode RecordBackgroundImage(const SurfaceSettings& settings, int32_t imageFlag);
  // Types 39 and 40: a guide set's or perspective set's earlier data.
  ResultCode RecordGuideSet(int32_t id, const vCMemFile& earlier);
  ResultCode RecordPerspectiveSet(int32_t id, const vCMemFile& earlier);
  // Type 34: the symmetry manager's earlier state.
  ResultCode RecordSymmetryChange(const vCMemFile& earlier);
  // The stencil records (types 19 to 22), of the stencils of the front
  // document, reached through the UI manager's stencil messages: the states
  // of one stencil or (null) of every one before a change (with their
  // bitmaps, fullData, before a removal); a stencil added; a stencil made
  // from a layer (the layer's index as the record, the stencil as the
  // sender). A stencil the manager does not list is not recorded (6).
  ResultCode RecordStencils(void* stencil, int32_t fullData);
  ResultCode RecordStencilAdded(void* stencil);
  ResultCode RecordStencilFromLayer(void* stencil, vCCmdTarget* sender);
  // The deferred layers-data record (type 16) of a visibility change, written
  // when the next record begins; layers toggled back to the captured state
  // leave no record.
  void CaptureLayersData(int32_t index, const vCArray<CLayerBase*>& layers);
  ResultCode FlushPendingCapture();
  // A layer record into an open record: u64 length and the layer's data (the
  // caller writes the marker).
  static ResultCode WriteLayerRecord(CLayerBase* layer, vCStream* stream, vCProgress* progress);

  // ---- the layer model's recorder ----
  void RecordLayerInsert(int32_t index, int32_t type) override;
  void RecordSprayLayerInsert(int32_t index, int32_t type) override;
  ResultCode WriteLayerToUndoRecord(CLayerBase* layer, vCStream* record, vCProgress* progress) override;
  ResultCode RecordAllLayers(const vCArray<CLayerBase*>& layers, const TransformRecord& transform,
                             vCProgress* progress) override;
  ResultCode RecordLayersData(int32_t index, const vCArray<CLayerBase*>& layers) override;
  ResultCode RecordLayerWithTransform(int32_t index, const TransformRecord& transform, vCProgress* progress) override;
  ResultCode RecordMergeDown(const LayerPairRecord& pair, CLayerBase* lower, CLayerBase* upper) override;
  ResultCode RecordFlatten(const vCArray<CLayerBase*>& layers) override;
  ResultCode RecordMergeGroup(const LayerPairRecord& pair, const vCArray<CLayerBase*>& layers) override;
  ResultCode RecordGroupDeletion(int32_t opening, int32_t closing, const vCArray<CLayerBase*>& layers) override;
  void RecordLayerVisibility(int32_t index, const vCArray<CLayerBase*>& layers) override;
  ResultCode RecordRasterise(int32_t index) override;
  ResultCode RecordPastedLayer(int32_t index, CLayerBase* layer) override { return RecordLayerInserted(index, layer); }
  ResultCode RecordLayerGroup(int32_t opening, const vCArray<CLayerBase*>& layers) override;
  ResultCode RecordSurfaceSettings(const SurfaceSettings& settings, int32_t withImage) override;

  // The canvas's undo slots write through this face of the manager.
  CCanvasUndoSnapshots* GetSnapshotSlots() { return &slots_; }

  CCanvas* GetCanvas() const { return canvas_; }
  int32_t GetOpenWidth() const { return width_; }
  int32_t GetOpenHeight() const { return height_; }
  int32_t GetLastRecordType() const { return lastType_; }
  int32_t IsKeptLayerSet() const { return keptLayer_; }

  // ---- for tests ----
  // The chain files' roll-over threshold (kUndoRollOverBytes by default).
  void SetRollOverBytesForTesting(int64_t bytes) { rollOverBytes_ = bytes; }
  int32_t GetFileIndex() const { return fileIndex_; }
  int64_t GetRecordPosition() const { return recordPos_; }
  int32_t GetChainFileCount() const { return chainNames_.count; }
  const vCString& GetChainFileName(int32_t index) const { return chainNames_.data[index]; }
  int64_t GetSegmentEnd(int32_t index) const { return segments_.data[index]; }
  const vCString& GetScratchFileName() const { return scratchName_; }
  int64_t GetStagedBytes() const { return staged_; }
  // The type of the record stepped to last.
  int32_t GetCurrentRecordType() const { return header_.type; }

 private:
  // The canvas's undo slots, forwarded to the manager.
  class CanvasSlots final : public CCanvasUndoSnapshots {
   public:
    explicit CanvasSlots(CKDWUndoManager* owner) : owner_(owner) {}
    int32_t IsRecordFileOpen() override;
    int32_t IsRecordOpen() override;
    ResultCode BeginLayerSnapshot(int32_t type, int32_t layerIndex, int32_t parameter) override;
    ResultCode SnapshotRegion(CCanvas* canvas, const Rect& rect) override;
    ResultCode SnapshotRegionLocked(CCanvas* canvas, const Rect& rect) override;
    ResultCode CommitLayerSnapshot() override;
    ResultCode RestoreBlocks(void* record) override;
    ResultCode RecordSticker(int32_t kind, const void* placement) override;
    ResultCode WriteInt32(int32_t value) override;
    ResultCode BeginRecord(int32_t type, int32_t first, int32_t second) override;
    ResultCode CommitRecord() override;
    void LockSnapshots() override;
    void UnlockSnapshots() override;
    int32_t GetLastRecordType() override;
    ResultCode RecordGuideSet(int32_t id, const vCMemFile& earlier) override;
    ResultCode RecordPerspectiveSet(int32_t id, const vCMemFile& earlier) override;

   private:
    CKDWUndoManager* owner_;
  };

  // The chain file (or a record's memory while it waits) as the writers see
  // it: every write goes through, and the first failure is remembered, so
  // that a record cut short is dropped.
  class RecordStream final : public vCStream {
   public:
    // The kind is that of the stream written to: writers lay out text
    // chunks differently in memory.
    RecordStream(vCStream* file, StreamKind kind) : vCStream(kind), file_(file) {}
    ResultCode ReadLine8(vCString& out) override { return file_->ReadLine8(out); }
    ResultCode ReadString(vCString& out) override { return file_->ReadString(out); }
    ResultCode ReadLine(vCString& out) override { return file_->ReadLine(out); }
    ResultCode ReadRaw(void* buffer, int32_t count) override { return Note(file_->ReadRaw(buffer, count)); }
    ResultCode WriteLine8(const vCString& text, int32_t end) override { return Note(file_->WriteLine8(text, end)); }
    ResultCode WriteTextLine(const vCString& text, int32_t end) override {
      return Note(file_->WriteTextLine(text, end));
    }
    ResultCode WriteRaw(const void* data, int32_t count) override { return Note(file_->WriteRaw(data, count)); }
    ResultCode CopyFrom(vCStream& source, int64_t start, int64_t count) override {
      return Note(file_->CopyFrom(source, start, count));
    }
    ResultCode Rewind() override { return Note(file_->Rewind()); }
    ResultCode SeekToEnd() override { return Note(file_->SeekToEnd()); }
    int64_t GetPosition() override { return file_->GetPosition(); }
    ResultCode GetPosition64(int64_t& out) override { return file_->GetPosition64(out); }
    ResultCode GetPosition32(uint32_t& out) override { return file_->GetPosition32(out); }
    ResultCode Seek(int64_t position) override { return Note(file_->Seek(position)); }
    ResultCode SetLength(int64_t length) override { return Note(file_->SetLength(length)); }
    int32_t IsAtEnd() override { return file_->IsAtEnd(); }
    int64_t GetLength() override { return file_->GetLength(); }
    ResultCode RemoveRange(int64_t position, int64_t count) override { return Note(file_->RemoveRange(position, count)); }
    ResultCode InsertAt(int64_t position, const void* data, int64_t count) override {
      return Note(file_->InsertAt(position, data, count));
    }
    ResultCode ReplaceRange(int64_t position, int64_t oldCount, const void* data, int64_t newCount) override {
      return Note(file_->ReplaceRange(position, oldCount, data, newCount));
    }
    void Reset() { failure_ = kResultSuccess; }
    void Reset(vCStream* file) {
      file_ = file;
      failure_ = kResultSuccess;
    }
    void MarkFailed(ResultCode code) { Note(code); }
    ResultCode GetFailure() const { return failure_; }

   private:
    ResultCode Note(ResultCode code) {
      if (code != kResultSuccess && failure_ == kResultSuccess) failure_ = code;
      return code;
    }
    vCStream* file_;
    ResultCode failure_ = kResultSuccess;
  };

  // The header fields of a record.
  struct Header {
    int32_t type = 0;
    int32_t first = 0;
    int32_t second = 0;
    int32_t size = 0;
  };

  // Where the map reads the cells a block stages.
  struct StageSource {
    CPaintCellMap* cells = nullptr;
    CPaintCellMap* second = nullptr;
    const CImNav16* coverage = nullptr;
  };

  // ---- the store ----
  static ResultCode WriteHeader(vCStream* stream, const Header& header);
  static ResultCode ReadHeader(vCStream* stream, Header* header);
  // The whole length of a record with this header; below 32 for a damaged one.
  static int64_t RecordLength(const Header& header);
  ResultCode PrepareWrite();
  ResultCode SwitchFile(int32_t index);
  ResultCode OpenChainFile(const vCString& name);
  // Steps back over files without a record before the record position; false
  // when the history is exhausted.
  bool StepBackOverExhaustedFiles();
  // The record begun is given up: the next record is written in its place.
  void DropOpenRecord();
  // The records that waited for the stroke's, into the chain in their order.
  ResultCode WriteQueuedRecords();
  void DropQueuedRecords();
  void SendStateChanged();
  bool HasHistory() const { return recordPos_ > 0 || fileIndex_ > 0 || pendingIndex_ != -2; }
  ResultCode PresizeScratch();

  // ---- snapshots ----
  ResultCode SnapshotBlocks(const Rect& rect, const CanvasOpRecord* context, bool locked);
  StageSource SourceFor(const CanvasOpRecord* context) const;
  ResultCode WriteBlock(int32_t column, int32_t row, const StageSource& source);
  ResultCode StagePaintBlock(int32_t column, int32_t row, const StageSource& source, uint8_t* element);
  ResultCode StageMaskBlock(int32_t column, int32_t row, uint8_t* element);
  ResultCode CopySnapshotData(vCStream* stream);
  void ClearBlockMap();
  uint8_t* BlockByte(int32_t column, int32_t row) { return blockMap_.data + row * blockColumns_ + column; }
  ResultCode RestorePaintBlocks(CRegion* region, CPaintCellNav* nav, int32_t undo);
  ResultCode SwapBlockCells(Rect* out, CPaintCellNav* nav, uint8_t* element);
  ResultCode RestoreMaskBlocks(int32_t undo);
  ResultCode ApplyStickerElements(int32_t undo);

  // ---- applying ----
  void ApplyRecordOfType(int32_t undo, int32_t* gluedRedo);
  ResultCode UndoGluedPredecessor();
  ResultCode ReplacePayload(const void* data, int64_t length, int32_t undo);
  // What the record families share.
  ResultCode ReplacePayloadWith(vCMemFile& captured, int32_t undo);
  template <typename Capture, typename Restore>
  ResultCode SwapStoredState(int32_t undo, Capture capture, Restore restore);
  ResultCode ReadStoredLayers(int32_t count, int32_t at, int32_t step, vCProgress* reading, vCProgress* perLayer);
  ResultCode RestoreStoredKind(int32_t index);
  ResultCode RestoreLayerPast(uint32_t redoBytes);
  ResultCode ApplyLayerPairRecord(int32_t undo, ResultCode (CKDWUndoManager::*apply)(int32_t, LayerPairRecord));
  ResultCode ApplyPaintSwap(int32_t undo);
  ResultCode ApplyLayerCreated(int32_t undo, vCProgress* progress, bool withContent);
  ResultCode ApplyLayerDeleted(int32_t undo);
  ResultCode ApplyLayerMoved(int32_t undo, LayerPairRecord pair);
  ResultCode ApplyLayersMerged(int32_t undo, LayerPairRecord pair);
  ResultCode ApplyLayerDuplicated(int32_t undo, LayerPairRecord pair);
  ResultCode ApplyLayerTransformed(int32_t undo);
  ResultCode ApplyFreshLayerConverted(int32_t undo);
  ResultCode ApplyAllLayersMerged(int32_t undo);
  ResultCode ApplyCanvasResized(int32_t undo);
  ResultCode RestoreCanvas();
  ResultCode ApplyLayerRangeMerged(int32_t undo, LayerPairRecord pair);
  ResultCode ApplyLayerGroupTransformed(int32_t undo);
  ResultCode ApplyAllLayersTransformed(int32_t undo);
  ResultCode ApplyLayersData(int32_t undo);
  ResultCode ApplyLayerGroupCreated(int32_t undo);
  ResultCode ApplyLayerGroupDeleted(int32_t undo, LayerPairRecord pair);
  ResultCode ApplyLayerFiltered(int32_t undo);
  ResultCode ApplyLayerWarped(int32_t undo);
  ResultCode ApplyLayerRasterised(int32_t undo);
  ResultCode ApplyCanvasTurned(int32_t undo, bool rotate);
  ResultCode ApplyBackgroundImage();
  ResultCode ApplyLayerEffects(int32_t undo);
  ResultCode ApplyGuideSet(int32_t undo);
  ResultCode ApplyPerspectiveSet(int32_t undo);
  ResultCode ApplySymmetryChange(int32_t undo);
  // ---- the stencils (undo_stencils.cpp) ----
  ResultCode ApplyStencilsChanged(int32_t undo);
  // Types 20 and 21: their undo and redo make stored stencils again or
  // delete them.
  ResultCode ApplyStencilsRemovedOrAdded(int32_t undo);
  ResultCode ApplyStencilFromLayer(int32_t undo);
  // The stored state at the chain's position (a record 0xFF003800 inside
  // the payload): read into the stencil of the id, what it held before
  // written to capture; a missing stencil keeps the stored bytes. False
  // when no stored state stands there; the chain is left past it.
  bool RestoreStencilState(int32_t id, vCStream* capture);
  // The stored state made a stencil again, with the id; false as above.
  bool RecreateStoredStencil(int32_t id);
  bool SkipStoredStencil();
  void DeleteStencilById(int32_t id);
  // The front document's stencils: u32 count, then each one's id and state.
  ResultCode WriteStencilStates(vCStream* stream);
  // Reads those states back into the stencils (the canvas restore).
  void RestoreStencilStates();
  // The payload's end while a record is applied.
  int64_t payloadEnd_ = 0;
  template <typename Set>
  ResultCode SwapSetState(Set* set, int32_t undo, bool refreshView);
  // Reads the stored layer record at the stream's position into the layer.
  ResultCode ReadLayerRecord(CLayerBase* layer, vCStream* stream, vCProgress* progress);
  void AnnounceListChange(int32_t toUIManager);
  void AfterCanvasSizeChange();
  CDocument* Document() const;

  // ---- writers ----
  // Begins, lets the payload be written while no write failed, and commits.
  template <typename Payload>
  ResultCode WriteRecord(int32_t type, int32_t first, int32_t second, Payload payload);
  ResultCode WriteLayerRun(vCStream* stream, const vCArray<CLayerBase*>& layers, int32_t from, int32_t to,
                           vCProgress* progress);
  ResultCode RecordRawPayload(int32_t type, int32_t first, const vCMemFile& data);
  void DropPendingCapture();
  // Whether the layers of the pending capture differ from it now.
  bool PendingCaptureDiffers() const;

  // ---- fields ----
  CMemBlockT<uint8_t> blockMap_;
  int32_t blockColumns_ = 0;
  int32_t blockRows_ = 0;
  Header header_;
  vCFile* scratch_ = nullptr;
  vCString scratchName_;
  int64_t staged_ = 0;
  int32_t fileIndex_ = -1;
  int64_t recordPos_ = 0;
  int32_t recordOpen_ = 0;
  int32_t snapshotOpen_ = 0;
  int32_t applying_ = 0;
  CMemBlockT<uint8_t> touchedTiles_;
  vCFile chain_;
  RecordStream record_{&chain_, kStreamDiskFile};
  vCArray<vCString> chainNames_;
  vCArray<int64_t> segments_;
  CCanvas* canvas_ = nullptr;
  vCMemFile pending_;
  int32_t pendingIndex_ = -2;
  int32_t lastType_ = -1;
  int32_t keptLayer_ = 0;
  vCArray<vCString> sideFiles_;
  // Records begun while a snapshot was open (a command handled while the
  // stroke pumps messages): the one being written, and those complete.
  struct QueuedRecord {
    Header header;
    vCMemFile* data;
  };
  vCMemFile* queueing_ = nullptr;
  Header queueHeader_;
  RecordStream queueStream_{nullptr, kStreamMemoryOwned};
  vCArray<QueuedRecord> queued_;
  CanvasSlots slots_{this};
  int64_t rollOverBytes_ = kUndoRollOverBytes;
  int32_t width_ = 0;
  int32_t height_ = 0;
  // The staging buffer of one element and the copy buffer of a commit.
  uint8_t element_[kUndoPaintElementBytes] = {};
};

template <typename Payload>
ResultCode CKDWUndoManager::WriteRecord(int32_t type, int32_t first, int32_t second, Payload payload) {
  vCStream* stream = BeginRecord(type, first, second);
  if (stream != nullptr) {
    const ResultCode code = payload(stream);
    if (code != kResultSuccess) static_cast<RecordStream*>(stream)->MarkFailed(code);
  }
  return CommitRecord();
}
