#pragma once
// What the interactive layer transforms, the layer thumbnails and the layer
// messages ask of the subsystems above the canvas: the backbone's on-canvas
// transform overlay, the front document's script recorder, the widgets that
// show thumbnails, and the sticker layers. Each answers the small interface
// declared here; without one the layer model does what the program does
// without it (no overlay: no session starts; no recorder: nothing is written).
#include <cstdint>

#include "framework/core/cmd_target.h"
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class vCProgress;
class CRegion;
class CImage;
class CImage16;
class CLayer;
struct PaperSettings;
struct TransformRecord;

// The record the transform overlay edits while the user drags its handles.
struct TransformState {
  int32_t flags = 7;
  RRect content;  // the content rectangle, canvas coordinates
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  float rotation = 0.0f;  // in turns
  Vec2 translation;
  float uniformFactor = 1.0f;
  Vec2 corners[4];  // top-left, top-right, bottom-right, bottom-left
  int32_t mirrorX = 0;
  int32_t mirrorY = 0;
  RRect secondRect;
  // The pivot relative to the centre of `content`, moved with the object.
  Vec2 pivotOffset;
  // Added to the translation once the overlay has rounded it to whole pixels.
  Vec2 pixelOffset;
};
// Flags 7 and the identity.
void InitTransformState(TransformState* state);
// Pairs with InitTransformState; the corners live in the record.
void DestroyTransformState(TransformState* state);

// Flags of a TransformState.
enum : int32_t {
  kTransformStateUniform = 0x08,      // the uniform factor applies
  kTransformStateAllLayers = 0x80,
  kTransformStateCornerMode = 0x40,   // the overlay edits the four corners
};

// The phases of a session the overlay reports to its client.
enum : int32_t {
  kTransformPhaseStart = 0,
  kTransformPhaseEndQuietly = 1,  // ended without a redraw
  kTransformPhaseRefresh = 7,
  kTransformPhaseApply = 10,
  kTransformPhaseEnd = 11,
};

// Called by the overlay at every change: (client, client's value, a word the
// clients ignore, state, phase).
using TransformClientCallback = ResultCode (*)(void* client, int32_t clientValue, int32_t ignored,
                                              TransformState* state, int32_t phase);

// The set-up of the numeric transform pane (CID_TransformSpecificLayer's
// parameter): what is transformed and which parts of the pane show. The
// layers make one when the move tool is pressed on a layer's paint.
class CTN5TransformPaneSetup : public vCBaseObject {
 public:
  // -1: the current layer.
  explicit CTN5TransformPaneSetup(int32_t layer_index_in);
  CTN5TransformPaneSetup(const CTN5TransformPaneSetup&) = delete;
  CTN5TransformPaneSetup& operator=(const CTN5TransformPaneSetup&) = delete;
  virtual ~CTN5TransformPaneSetup();

  int32_t layer_index;
  int32_t item_index = -1;  // an item inside the layer; -1 the layer itself
  int32_t show_mode_tabs = 1;
  int32_t show_first_buttons = 1;
  int32_t show_second_buttons = 1;
  int32_t start_own_session = 0;  // the pane starts an overlay session with the state
  // A stencil of the painting (its index among the painting's stencils),
  // whose manager starts the session when the pane shows; -1 none.
  int32_t stencil_index = -1;
  TransformState state;
  int32_t session_values[2] = {0, 0};
};

// The backbone's on-canvas transform overlay.
class CXFormOverlayServices {
 public:
  // Starts the overlay on the current canvas for the client; the state is
  // copied. 0 or an error.
  virtual ResultCode BeginSession(const TransformState& state, TransformClientCallback callback, void* client,
                                  int32_t clientValue) = 0;
  virtual void EndSession(void* client, int32_t flag) = 0;
  // The index of the layer copy the session works on (0: none), and whether
  // the session made that copy fresh.
  virtual int32_t GetCopyIndex() = 0;
  virtual int32_t MadeFreshCopy() = 0;
  // Ends the session of the overlay's dynamic renderer.
  virtual void EndRendererSession() = 0;
  // 1 while a client's session runs.
  virtual int32_t IsSessionActive() const = 0;

 protected:
  ~CXFormOverlayServices() = default;
};

// The placement of one sticker that message 0xFF001101 carries: 22 32-bit
// words (floats or integers by word; see InitPlacementRecord).
struct StickerPlacementRecord {
  uint32_t words[22] = {};
};
// The defaults the sticker's own values are filled over: layer and sticker
// index -1, the scale words 1.0, the angle -0.0, the spread 4.0 and the two
// counts 2; the sixteenth word keeps what it held.
void InitPlacementRecord(StickerPlacementRecord* record);

// The front document's script recorder; each write does nothing unless a
// script is being recorded.
class CLayerScriptRecorder {
 public:
  virtual int32_t IsRecording() = 0;
  virtual int32_t IsPlaying() = 0;
  virtual ResultCode ScriptLayerName(int32_t index, const vCString& text) = 0;
  // index -1: the paper of the whole painting.
  virtual ResultCode ScriptPaperChange(int32_t index, const PaperSettings& settings, int32_t withImage) = 0;
  virtual ResultCode RecordLayerTransform(int32_t index, const TransformRecord& record) = 0;
  // Drops the entry of a transform that was abandoned.
  virtual void DropPendingEntry() = 0;
  // The tracing image's placement as the transform overlay left it.
  virtual ResultCode RecordTracingTransform(float /*scale*/, Point /*offset*/) { return kResultSuccess; }
  // A text layer's event: its rotation, index, anchor and text as RTF bytes.
  virtual ResultCode RecordTextLayer(int32_t /*index*/, float /*rotation*/, Vec2 /*anchor*/, const uint8_t* /*rtf*/,
                                     int32_t /*length*/) {
    return kResultSuccess;
  }
  // 1 while a playback is ending (around its end notice).
  virtual int32_t IsPlaybackEnding() { return 0; }
  // The text tool's click turned the automatically added layer at the index
  // into a text layer.
  virtual ResultCode RecordTextLayerAutoAdded(int32_t /*index*/) { return kResultSuccess; }
  // Forgets the text-layer event waiting for the next event line.
  virtual void ClearPendingTextLayerEvent() {}
  // A text layer's text was laid out again: its event waits for the next line.
  virtual void MarkPendingTextLayerEvent(int32_t /*index*/) {}
  // The placed stickers' events: a sticker placed from a sheet
  // ("StickerAdded": the sheet's GUID, the sticker's index in it, its
  // position, scale, angle and shadow flag), an edit record applied
  // ("StickerParam"), the transform pane's values done ("StickerXForm": the
  // sticker's index in its layer) and a sticker deleted ("StickerDelete").
  // The event lines come with the script events' writers.
  virtual ResultCode RecordStickerAdded(const uint8_t* /*guid*/, int32_t /*sticker*/, Vec2 /*position*/,
                                        float /*scale*/, float /*angle*/, int32_t /*shadow*/) {
    return kResultSuccess;
  }
  virtual ResultCode RecordStickerParam(const StickerPlacementRecord& /*record*/) { return kResultSuccess; }
  virtual ResultCode RecordStickerXForm(int32_t /*sticker*/, const TransformState& /*values*/) {
    return kResultSuccess;
  }
  virtual ResultCode RecordStickerDelete(int32_t /*layer*/, int32_t /*sticker*/) { return kResultSuccess; }

 protected:
  ~CLayerScriptRecorder() = default;
};

// A widget that shows a layer thumbnail.
class CPreviewWidget {
 public:
  // The widget's own image; null when it has none.
  virtual CImage* GetOwnImage() = 0;
  virtual void InvalidateArea(const Rect& rect, int32_t flag) = 0;

 protected:
  ~CPreviewWidget() = default;
};

// What DrawPreview is asked; layerIndex is the layer message's (-1: the
// current layer) and not read by the layer.
struct PreviewDrawRequest {
  CPreviewWidget* widget = nullptr;
  int32_t layerIndex = -1;
  int32_t force = 0;
  int32_t repaintWhenClean = 0;
  CLayer* other = nullptr;
  CImage16* mask16 = nullptr;
};

// What a sticker layer adds to the paint layer for the layer list.
class CStickerLayerOperations {
 public:
  virtual int32_t GetStickerCount() = 0;
  // Starts the transform of a single sticker (called with 0).
  virtual ResultCode BeginStickerTransform(int32_t flag) = 0;
  virtual ResultCode RenderStickersAgain(vCProgress* progress) = 0;
  // 1 while the layer moves single stickers rather than the whole layer.
  virtual int32_t GetStickerMode() { return 0; }
  // The sticker under a canvas point; -1 for none.
  virtual int32_t FindStickerAt(Vec2 /*point*/) { return -1; }
  // Writes the sticker's own placement values into the record.
  virtual void FillStickerPlacement(int32_t /*sticker*/, StickerPlacementRecord* /*record*/) {}
  // The move, rotate or zoom tool pressed on the layer: 2 when a sticker
  // under the pen took the press, 0 when none did, or an error.
  virtual ResultCode DragWithTool(int32_t /*toolId*/) { return kResultSuccess; }
  // The sticker's placement as undo keeps it (EncodeStickerPlacement); null
  // outside the list.
  virtual const void* GetStickerPlacement(int32_t /*sticker*/) { return nullptr; }
  // The eraser at a canvas point with its pressure and radius: removes the
  // stickers it hits and answers the union of their boxes in *changed. A
  // layer without stickers removes none.
  virtual ResultCode EraseAt(Vec2 /*position*/, float /*pressure*/, float /*radius*/, Rect* changed) {
    if (changed != nullptr) *changed = Rect{};
    return kResultSuccess;
  }

 protected:
  ~CStickerLayerOperations() = default;
};

// The sticker layers' operations that the sticker records undo and redo.
// Sticker layers answer it; a layer without it takes no sticker step. The
// placements are the bytes of EncodeStickerPlacement (placed_sticker.h).
class CStickerUndoOperations {
 public:
  // Removes the sticker at the index; its rectangle in *covered.
  virtual ResultCode RemoveStickerAt(int32_t index, Rect* covered) = 0;
  // Inserts a sticker at the index from its placement.
  virtual ResultCode InsertStickerAt(int32_t index, const uint8_t* placement, Rect* covered) = 0;
  // Gives the sticker at the index the placement and answers the one it had
  // in the same bytes.
  virtual ResultCode ExchangeStickerPlacement(int32_t index, uint8_t* placement, Rect* covered) = 0;
  // Moves the sticker at one index of the list to the other.
  virtual ResultCode StickerListMove(int32_t from, int32_t to) = 0;
  virtual int32_t GetUndoStickerCount() = 0;
  // Renders the region of the layer again.
  virtual ResultCode RenderStickerRegion(const CRegion& region, vCProgress* progress) = 0;

 protected:
  ~CStickerUndoOperations() = default;
};

// On while perspective transforms are active: layer transforms then take the
// overlay's uniform factor into their scale. Set by the canvas aids.
// Main thread only.
extern int32_t PerspectiveModeFlag;

// The dynamic renderer's record of the state: rotation, the effective scales
// sx and sy, mirrors, and the translation that turns and scales the content
// about its own centre before the overlay's translation moves it.
void SetRecordFromTransformState(TransformRecord* record, const TransformState& state, float sx, float sy,
                                 Vec2 canvasSize);
