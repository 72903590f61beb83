#pragma once
// What the layer model asks of the objects around it: the canvas that embeds
// the layer manager, the front document (its canvas, undo manager and
// perspective manager) reached through the backbone, the painting reader's
// program-wide state, the user-interface command dispatch, and the text
// layers' editing. Those objects answer the small interfaces declared here;
// where one is missing the layer model does what the program does without it
// (no document: nothing is recorded; no canvas: nothing is placed against it).
#include <cstdint>

#include "app/layers/layer_base.h"
#include "framework/core/array.h"
#include "framework/core/cmd_target.h"
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"

class vCStream;
class vCProgress;
class CImage;
class CImage16;
class CImNav16;
class CLayer;
class CLayerEffectManager;
class CLayerManager;
struct TransformRecord;
struct SurfaceSettings;
struct PaperSettings;
class CXFormOverlayServices;
class CLayerScriptRecorder;
class CImageBase;
class DocumentSheetList;

// The 12-byte record of the layer list's commands and of their undo records:
// {from, -, to} for moves and copies, {upper, -, lower} for merges,
// {opening marker, -, closing marker} for groups. Written field by field.
struct LayerPairRecord {
  int32_t first = 0;
  int32_t reserved = 0;
  int32_t second = 0;
};

// The canvas as its layers and their manager see it.
class CLayerManagerCanvas {
 public:
  virtual int32_t GetCanvasWidth() = 0;
  virtual int32_t GetCanvasHeight() = 0;
  // The canvas's flag word that travels with the paper settings.
  virtual int32_t GetCanvasFlag() = 0;
  virtual void SetCanvasFlag(int32_t flag) = 0;
  // The 16-bit selection mask while a selection is active, else null.
  virtual CImage16* GetActiveSelectionMask() = 0;
  virtual CLayerManager* GetLayerManager() = 0;
  // A snapshot of the current layer's cells for undo (record type 0, or 30
  // for a sticker layer), filled over rectangles and committed. A canvas
  // without undo slots keeps nothing.
  virtual ResultCode BeginLayerSnapshot(int32_t /*type*/) { return kResultSuccess; }
  virtual ResultCode SnapshotRegion(const Rect& /*rect*/) { return kResultSuccess; }
  virtual ResultCode CommitLayerSnapshot() { return kResultSuccess; }
  // The record that a layer of the type took the place of the automatically
  // added layer at the index.
  virtual ResultCode RecordLayerAddedUndo(int32_t /*layerIndex*/, int32_t /*layerType*/) { return kResultSuccess; }
  // One sticker of the layer (its index and placement) for undo: into the
  // open snapshot, else as a record of its own of the type (29, 30 or 31).
  virtual void RecordStickerElement(int32_t /*recordType*/, CLayerBase* /*layer*/, int32_t /*kind*/,
                                    const void* /*placement*/) {}
  // A sticker moved in its layer's stacking order from one index to the
  // other, with its placement before the move: a record of its own (32).
  virtual void RecordStickerReorder(CLayerBase* /*layer*/, int32_t /*from*/, int32_t /*to*/,
                                    const void* /*placement*/) {}
  // The sheets the canvas's painting uses, which a sticker read adds its
  // sheet to; null for a canvas of no document.
  virtual DocumentSheetList* GetStickerSheetList() { return nullptr; }

  // ---- what the layer effects ask of their canvas ----
  // The angle, in turns, shared by every effect that uses the global angle.
  virtual float GetGlobalAngle() { return 0.375f; }
  virtual void SetGlobalAngle(float /*turns*/) {}
  // 1 while effect computation is held off (the canvas's effects word).
  virtual int32_t AreEffectsSuspended() { return 0; }
  // The canvas's effect scratch image grown for a work area (see
  // GrowEffectScratchImage); null when it cannot be had.
  virtual CImage* EnsureEffectScratchImage(int32_t /*width*/, int32_t /*height*/) { return nullptr; }
  // Dirty rows, row spans and columns, ends included.
  virtual void AddDirtyRows(int32_t /*r0*/, int32_t /*r1*/) {}
  virtual void AddDirtySpan(int32_t /*row*/, int32_t /*c0*/, int32_t /*c1*/) {}
  virtual void AddDirtyColumns(int32_t /*c0*/, int32_t /*c1*/) {}
  // Repaints the canvas's view widget.
  virtual void RefreshView() {}
  // Renders a canvas rectangle into the display.
  virtual ResultCode RenderRect(const Rect& /*rect*/, int32_t /*flag*/) { return kResultSuccess; }

  // ---- the view that shows the canvas; a canvas without one shows nothing ----
  virtual float GetViewZoom() { return 1.0f; }
  // The view's rectangle, in the coordinates ViewToCanvasPoint takes.
  virtual Rect GetViewArea() { return Rect{}; }
  virtual void ViewToCanvasPoint(Vec2* /*point*/) {}
  virtual void CanvasToViewPoint(Vec2* /*point*/) {}
  // The pointer in the coordinates ViewToCanvasPoint takes: 1, or 0 without a view.
  virtual int32_t GetCursorViewPoint(Vec2* /*out*/) { return 0; }
  // The view's rotation in turns.
  virtual float GetViewRotation() { return 0.0f; }
  // Forgets the dirty rows, spans and columns collected so far.
  virtual void ResetDirtySpans() {}
  // A rectangle of the zoomed canvas (relative to its top-left) as the view
  // pixels that show it; empty when none do.
  virtual Rect ZoomedCanvasRectToView(const RRect& /*rect*/) { return Rect{}; }

  // ---- what the layer messages and transforms ask of the canvas ----
  // Redraws the tiles of a paint-bearing layer in the display.
  virtual void RedrawLayerTiles(CLayerBase* /*layer*/) {}
  // Invalidates a rectangle of the view widget (view coordinates).
  virtual void InvalidateViewRect(const Rect& /*rect*/) {}
  // The canvas's paintBlocked word: painting is refused while it is set.
  virtual int32_t IsPaintBlocked() { return 0; }
  // Renders one layer (index 0 or above) or the whole stack into the display;
  // with (-2, no rectangle, 1) the canvas holds its live rendering while a
  // filter plug-in runs.
  virtual ResultCode RenderLayerRect(int32_t /*index*/, const Rect* /*rect*/, int32_t /*opaquePaper*/) {
    return kResultSuccess;
  }

  // ---- what the filter plug-in exchange reads of the canvas ----
  // The image the canvas shows its rendering from; null for a canvas without one.
  virtual CImage* GetDisplayImage() { return nullptr; }
  // The canvas's selection mask image, whether a selection is active or not;
  // null for a canvas without one.
  virtual CImage16* GetSelectionMaskImage() { return nullptr; }
  // 1 while a selection is being made or is active.
  virtual int32_t IsSelectionInUse() { return 0; }

 protected:
  ~CLayerManagerCanvas() = default;
};

// The undo manager of the front document, as the layer model records into it.
class CLayerUndoRecorder {
 public:
  // Insertion of a layer (types 0, 4, 5, -1) or a group marker (1, 2).
  virtual void RecordLayerInsert(int32_t index, int32_t type) = 0;
  virtual void RecordSprayLayerInsert(int32_t index, int32_t type) = 0;
  // The payload stream of a new record, or null.
  virtual vCStream* BeginRecord(int32_t type, int32_t first, int32_t second) = 0;
  virtual ResultCode CommitRecord() = 0;
  // The layer's in-memory record into an open record.
  virtual ResultCode WriteLayerToUndoRecord(CLayerBase* layer, vCStream* record, vCProgress* progress) = 0;
  virtual ResultCode RecordAllLayers(const vCArray<CLayerBase*>& layers, const TransformRecord& transform,
                                     vCProgress* progress) = 0;
  virtual ResultCode RecordLayersData(int32_t index, const vCArray<CLayerBase*>& layers) = 0;
  virtual ResultCode RecordLayerWithTransform(int32_t index, const TransformRecord& transform,
                                              vCProgress* progress) = 0;
  // Drops the last record.
  virtual void PopRecord() = 0;
  // Type 6: the pair, then the lower and the upper layer.
  virtual ResultCode RecordMergeDown(const LayerPairRecord& pair, CLayerBase* lower, CLayerBase* upper) = 0;
  // Type 11: every layer of the list, bottom up.
  virtual ResultCode RecordFlatten(const vCArray<CLayerBase*>& layers) = 0;
  // Type 13: the group's entries from its closing marker up.
  virtual ResultCode RecordMergeGroup(const LayerPairRecord& pair, const vCArray<CLayerBase*>& layers) = 0;
  // Type 18: the entries from the opening marker down to the closing one.
  virtual ResultCode RecordGroupDeletion(int32_t opening, int32_t closing, const vCArray<CLayerBase*>& layers) = 0;
  // A pending record of one layer's (or, with -1, every layer's) properties
  // before a visibility change; a repeat for the same index cancels it.
  virtual void RecordLayerVisibility(int32_t /*index*/, const vCArray<CLayerBase*>& /*layers*/) {}
  // The layer before it is rasterised.
  virtual ResultCode RecordRasterise(int32_t /*index*/) { return kResultSuccess; }
  // A pasted layer as it landed, content and all: its undo takes it away
  // again, its redo puts it back.
  virtual ResultCode RecordPastedLayer(int32_t /*index*/, CLayerBase* /*layer*/) { return kResultSuccess; }
  // Type 14: the group opened at the index before a transform.
  virtual ResultCode RecordLayerGroup(int32_t /*opening*/, const vCArray<CLayerBase*>& /*layers*/) {
    return kResultSuccess;
  }
  // Type 37: the surface settings, with their image when withImage is 1.
  virtual ResultCode RecordSurfaceSettings(const SurfaceSettings& /*settings*/, int32_t /*withImage*/) {
    return kResultSuccess;
  }
  // 1 while a layer snapshot is open (a stroke's, as the stroke loop handles
  // commands): another snapshot can't begin until it is committed.
  virtual int32_t IsSnapshotOpen() const { return 0; }

 protected:
  ~CLayerUndoRecorder() = default;
};

// What the backbone answers about its front document for the layer model.
class CFrontDocumentLayerServices {
 public:
  // The front document's canvas; null without a document.
  virtual CLayerManagerCanvas* GetActiveCanvas() = 0;
  // The front document's undo manager; null without a document.
  virtual CLayerUndoRecorder* GetFrontUndoManager() = 0;
  // Fills the block when the layer lies on a perspective plane of the front
  // document (1), else 0.
  virtual int32_t FillPerspectivePlane(CLayer* layer, CImNav16* mask, PerspectiveBlock* block) = 0;
  // A layer is going: the transform overlay lets go of it when it is its client.
  virtual void ReleaseTransformOverlayFor(CLayer* layer) = 0;
  // A committed edit of a layer's effects, for the front document's script
  // recorder: while it records, one event of the entries whose changed flag
  // is set (nothing when none is). Without a recorder nothing happens.
  virtual ResultCode RecordLayerEffectsScript(CLayerEffectManager* /*effects*/, int32_t /*layerIndex*/,
                                              int32_t /*globalAngleChanged*/) {
    return kResultSuccess;
  }
  // The backbone's transform overlay; null without one (no session can start).
  virtual CXFormOverlayServices* GetTransformOverlay() { return nullptr; }
  // The front document's script recorder; null without a document.
  virtual CLayerScriptRecorder* GetFrontScriptRecorder() { return nullptr; }
  // Whether the application's list of shared images holds the image.
  virtual int32_t IsSharedImage(const CImageBase* /*image*/) { return 0; }
  // A text property message (0xFF0010E8 to 0xFF0010F2) for the text tool's
  // defaults, while no text layer is current. Without a text tool: 0.
  virtual ResultCode SetTextToolDefault(uint32_t /*message*/, int32_t /*low*/, int32_t /*high*/) {
    return kResultSuccess;
  }
  // The current paint colour as 0xAARRGGBB; opaque black without a backbone.
  virtual uint32_t GetForegroundColour() { return 0xFF000000u; }

 protected:
  ~CFrontDocumentLayerServices() = default;
};

// The registered answer, else the program-wide backbone's when it gives one;
// null otherwise.
CFrontDocumentLayerServices* GetFrontDocumentLayerServices();
void SetFrontDocumentLayerServices(CFrontDocumentLayerServices* services);
// Shorthands over it; null (or 0) without a backbone or a document.
CLayerManagerCanvas* GetFrontCanvas();
CLayerUndoRecorder* GetFrontUndoRecorder();

// The UI manager's command dispatch as the layer model uses it: runs a
// command by its id exactly as if the user had chosen it.
class CUICommandDispatch {
 public:
  // For "CID_TransformSpecificLayer" the parameter is the index of the layer
  // in the front canvas's list; the dispatch builds the transform pane's
  // set-up record from it.
  virtual ResultCode ExecuteCommand(uint32_t commandId, int64_t parameter, int64_t parameter2,
                                    vCCmdTarget* target) = 0;
  // The handler of a stream command (0xB2DFA211 to 0xB2DFA217) run on its
  // stream or record, answering the handler's own result, which the dispatch
  // reports to the user instead of answering. 10 where no handler runs.
  virtual ResultCode RunStreamCommand(uint32_t /*commandId*/, int32_t /*low*/, int32_t /*high*/) {
    return kResultNotImplemented;
  }

 protected:
  ~CUICommandDispatch() = default;
};
inline constexpr uint32_t kCommandTransformSpecificLayer = 0xB2DFA19E;

// The text layer's editing, as the layer list's selection handles it. A text
// layer answers it; every other layer does not.
class CTextLayerEditing {
 public:
  // Invalidates the text frame in the front canvas's view; refreshNow
  // repaints at once.
  virtual void RedrawTextFrame(int32_t refreshNow) = 0;
  // Collapses the editing widget's selection to its caret.
  virtual ResultCode CollapseSelection(int32_t refreshNow) = 0;
  // Enters (1) or leaves (0) text editing; answers the new state.
  virtual int32_t SetEditing(int32_t on) = 0;
  // 1 while the text is being edited.
  virtual int32_t IsEditing() { return 0; }
  // The undo of an edit in progress: the text before the edit comes back.
  virtual ResultCode SwapWithSavedText() { return kResultSuccess; }

 protected:
  ~CTextLayerEditing() = default;
};

// Makes the text and sticker layers of their own subsystem; without one the
// layer model cannot make them (CreateLayer answers 5).
class CLayerKindFactory {
 public:
  virtual CLayer* NewTextLayer() = 0;
  virtual CLayer* NewStickerLayer() = 0;

 protected:
  ~CLayerKindFactory() = default;
};
void SetLayerKindFactory(CLayerKindFactory* factory);
CLayerKindFactory* GetLayerKindFactory();

// ---- the painting reader's program-wide state ----

// 1.0 except while a painting is read into a canvas of another size: then the
// ratio of the sizes. Scales and offsets read from the file are scaled by it.
float GetPaintingLoadScale();
void SetPaintingLoadScale(float scale);
// Set while a painting is read: creating layers then leaves the group pass
// to the reader's end.
int32_t IsPaintingLoading();
void SetPaintingLoading(int32_t loading);
// The layer being read (-1 when none) and the version of the painting file
// (0 outside painting files; 0x30000 for current files).
struct PaintingReadPosition {
  int32_t layerIndex = -1;
  int32_t fileVersion = 0;
};
PaintingReadPosition GetPaintingReadPosition();
void SetPaintingReadPosition(PaintingReadPosition position);
inline constexpr int32_t kPaintingVersionCurrent = 0x30000;

// Turns a scale factor back into its 0..1 setting: the inverse of
// QuadraticScaleCurve for factors of at least 0.5.
float InverseQuadraticScaleCurve(float factor);
