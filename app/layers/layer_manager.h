#pragma once
// The list of layers of one canvas and the canvas-wide surface the layers are
// painted on: the paper (colour, grain image and its look), the surface
// settings, and the composite cache layer. Each canvas embeds one manager for
// its whole life.
//
// The list owns its layers, index 0 at the bottom. Groups are runs of the
// list bracketed by marker layers (see layer_base.h); UpdateLayerGroups
// derives every entry's place in them after each structural change, and pages
// hidden layers out of memory and visible ones back in.
//
// Main thread only: workers read layers and the paper while they render, but
// the list, the paper and the surface change only between renders.
#include <bit>
#include <cstdint>

#include "app/cells/transform_records.h"
#include "app/layers/layer_base.h"
#include "app/layers/layer_services.h"
#include "app/layers/paint_layer.h"
#include "app/layers/paper_settings.h"
#include "app/layers/project_info.h"
#include "app/layers/surface_settings.h"
#include "framework/core/array.h"
#include "framework/core/cmd_target.h"
#include "framework/core/resource_pool.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class vCStream;
class vCProgress;
class CImage;
class CImage8;
class CImageBase;
class CMemBlock;
class CLayerManagerCanvas;
class CRegion;
class CLayerRenderServices;
struct TransformState;
struct PlaneBufferRequest;
struct LayerExportRequest;

// The record most layer property messages point at: the layer's index
// (clamped on use), a second word (a layer id or a second value, by message)
// and the value, a 32-bit word read as a float (flags: 0.0 off, anything else
// on; read back as exactly 0.0 or 1.0) or as an integer, by message. Values
// that are objects (a name, a layer, a transform record) travel in object.
struct LayerPropertyParam {
  int32_t index = 0;
  int32_t second = 0;
  uint32_t value = 0;
  void* object = nullptr;
  float Float() const { return std::bit_cast<float>(value); }
  void SetFloat(float f) { value = std::bit_cast<uint32_t>(f); }
  int32_t Integer() const { return static_cast<int32_t>(value); }
  void SetInteger(int32_t i) { value = static_cast<uint32_t>(i); }
};

// What message 0xFF0010E7 fills: the name and the type of the layer.
struct LayerNameTypeParam {
  int32_t index = 0;
  vCString name;
  int32_t type = 0;
};

// The filter plug-in host's exchange record of message 0xFF0010E3: the host
// gives the first four words, the manager fills in the rest.
struct PlugInExchangeRecord {
  int32_t layerIndex = 0;
  int32_t use24Bit = 0;
  int32_t matteMode = 0;
  int32_t copyFlag = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitsPerPixel = 0;
  int32_t bitsPerChannel = 0;
  int32_t hasSelection = 0;
  uint32_t foreground = 0;   // 0xAARRGGBB
  uint32_t background = 0;
  uint32_t paperColour = 0;
  CMemBlock* block = nullptr;     // the working image's pixels
  CImageBase* image = nullptr;    // the working image
  // Given by the host for the end of the run (0xFF0010E5).
  int32_t endMatteMode = 0;
  int32_t useSelection = 0;  // blend the result through the selection mask
  int32_t planar = 0;        // the block holds the result plane after plane
};

// The layer messages the manager answers.
enum : uint32_t {
  kMessageLayerCount = 0xFF001002,
  kMessageLayerCountAlias = 0xFF0010E6,
  kMessageCountLayers = 0xFF001003,
  kMessageCurrentLayerIndex = 0xFF001004,
  kMessageClearCellFlags = 0xFF001008,
  kMessageFlagPaintedCells = 0xFF001009,
  kMessageLayerGrainImage = 0xFF00100A,
  kMessageHierarchyInfo = 0xFF00100B,
  kMessageLayerOpacity = 0xFF00100E,
  kMessageLayerVisibility = 0xFF00100F,
  kMessageEffectiveVisibility = 0xFF001010,
  kMessageAddLayer = 0xFF001011,
  kMessageDeleteLayer = 0xFF001012,
  kMessageClearLayer = 0xFF001013,
  kMessageMergeDown = 0xFF001014,
  kMessageMoveLayer = 0xFF001015,
  kMessageDuplicateLayer = 0xFF001016,
  kMessageFlattenAll = 0xFF001017,
  kMessageMergeGroup = 0xFF001018,
  kMessageBlendMode = 0xFF00101C,
  kMessageBumpBlendMode = 0xFF00101D,
  kMessageLayerName = 0xFF00101E,
  kMessageBeginTransform = 0xFF001021,
  kMessageFinishTransform = 0xFF001022,
  kMessageGroupType = 0xFF001023,
  kMessageCanDeleteLayer = 0xFF001025,
  kMessageRevealLayer = 0xFF001026,
  kMessageAddToResourcePool = 0xFF001027,
  kMessagePreserveTransparency = 0xFF001029,
  kMessagePreservePosition = 0xFF00102B,
  kMessagePreservePixels = 0xFF00102C,
  kMessageLockAll = 0xFF00102D,
  kMessageAnyLock = 0xFF00102E,
  kMessageDeleteSelectionContent = 0xFF001030,
  kMessageRasteriseLayer = 0xFF001031,
  kMessageTextEditing = 0xFF001032,
  kMessageLayerIsEmpty = 0xFF001033,
  kMessageLayerHasContent = 0xFF001034,
  kMessageAddSprayLayer = 0xFF001035,
  kMessageLayerById = 0xFF001036,
  kMessageIndexOfLayerById = 0xFF001037,
  kMessageLayerUniqueId = 0xFF001038,
  kMessageSelectLayer = 0xFF001039,
  kMessageApplyTransformRecord = 0xFF00103A,
  kMessageThumbnailSize = 0xFF001055,
  kMessageDrawThumbnail = 0xFF001056,
  kMessageThumbnailImage = 0xFF001057,
  kMessageTextEditingStarts = 0xFF00108E,
  kMessageLayerNameAndType = 0xFF0010E7,
  kMessageRenderStickers = 0xFF001108,
  kMessageTransformQuestion = 0xFF00114A,
  kMessageTransformAnswer = 0xFF00114B,
  kMessageCanvasColour = 0xFF00115D,
  kMessageClearPaperName = 0xFF00115E,
  kMessageSurfaceSettings = 0xFF00119B,
  kMessageSurfaceImage = 0xFF00119C,
  kMessageSurfaceScale = 0xFF00119D,
  kMessageSurfaceOffset = 0xFF00119E,
  kMessageSurfaceOpacity = 0xFF00119F,
  kMessageApplySurfaceSettings = 0xFF0011A0,
  kMessageMoveToolTransformMode = 0xFF0011A1,
  kMessageCurrentLayerChanged = 0xFF001005,
  kMessageBeforeLayerOperation = 0xFF0010B3,
  kMessageBeginPlugIn = 0xFF0010E3,
  kMessagePlugInPlanes = 0xFF0010E4,
  kMessageEndPlugIn = 0xFF0010E5,
  kMessageLayerNotVisible = 0xFF0010D1,
  kMessagePaintingBlocked = 0xFF0010D2,
  kMessageBackgroundColour = 0xFF00118C,
  // Pictures and the clipboard.
  kMessagePlaceImage = 0xFF00003C,
  kMessageCopyLayer = 0xFF00101F,
  kMessagePasteLayer = 0xFF001020,
  kMessageCanPaste = 0xFF001024,
  kMessageCutLayer = 0xFF00102F,
  kMessageRenderLayerImage = 0xFF001019,  // to the backbone: a LayerRenderRequest
  kMessageAddImageLayer = 0xFF00101B,     // to the backbone: a new layer from the image
  kMessageNothingToCopy = 0xFF0010D4,     // notice to the UI manager
};

// "Transform Layer", run on a pasted layer.
inline constexpr uint32_t kCommandTransformLayer = 0xB2DFA05B;

// The name the layer record is registered under on the clipboard.
inline constexpr char16_t kLayerClipboardFormatName[] = u"TN25LayerClipboardFormat";
// Its number; the same for the whole run, 0 when it cannot be registered.
uint32_t LayerClipboardFormat();
// Where a pasted layer is put: its stored offset, with half a cell where its
// centre falls between cells, and pulled to the middle (halves kept) when its
// centre would leave the canvas.
Vec2 PastedLayerOffset(Vec2 stored, Point canvas, Point layer);

// The picture of one layer the canvas renders for message 0xFF001019; the
// requester owns the image afterwards. Flag 1 for the bitmap, 0 for the TIFF.
struct LayerRenderRequest {
  int32_t layerIndex = 0;
  CImage* image = nullptr;
  int32_t renderFlag = 0;
};

// Tags of the manager's chunk in the painting file.
enum : uint32_t {
  kTagLayerManager = 0xFF003E00,
  kTagPaperGrain = 0xFF003E01,
  kTagPaperColour = 0xFF003E02,
  kTagPaperShine = 0xFF003E03,
  kTagPaperReflect = 0xFF003E04,
  kTagPaperOpacity = 0xFF003E05,
  kTagPaperDepth = 0xFF003E06,
  kTagPaperScale = 0xFF003E07,
  kTagPaperFlag = 0xFF003E08,
  kTagGrainOffset = 0xFF003E0A,
  kTagPaperName = 0xFF003E0B,
};

// Application strings of the automatic names.
enum : uint32_t {
  kStringNewLayerName = 0xB2D05F25,
  kStringNewGroupName = 0xB2D05F23,
  kStringCopyWord = 0xB2D05F26,
};

// The 8-bit grain resource a new painting gets when its paper names none.
inline constexpr int32_t kDefaultGrainResource = 80;

// What CountLayers is asked and answers.
struct LayerCountRequest {
  int32_t index = -1;        // an opening marker, or -1 for the top level
  int32_t paintOnly = 0;     // count only types 0, 4 and 5
  int32_t directOnly = 0;    // leave out entries of nested groups
  int32_t count = 0;         // out
};

// How a picture is fitted to a layer.
enum ImagePlacementMode : int32_t {
  kPlacementStretch = 0,  // scaled to the layer's width and height independently
  kPlacementFit = 1,      // whole picture visible, centred
  kPlacementCover = 2,    // the layer filled, the overflow cut off, centred
  kPlacementCentre = 3,   // at 100 % (or the zoom), centred
  kPlacementTile = 4,     // repeated over the layer
};

class CLayerManager : public vCCmdTarget {
 public:
  CLayerManager();
  ~CLayerManager() override;
  CLayerManager(const CLayerManager&) = delete;
  CLayerManager& operator=(const CLayerManager&) = delete;

  void SetCanvas(CLayerManagerCanvas* canvas) { canvas_ = canvas; }
  CLayerManagerCanvas* GetCanvas() const { return canvas_; }

  // ---- paper and surface ----
  // Set (flag 1) copies the record in (the grain as an 8-bit copy); get
  // fills it (the grain as the manager's pointer). A record's surface
  // settings follow it. Answers 0.
  ResultCode PaperSettingsIO(PaperSettings* record, int32_t set);
  // Get copies the five values out. Set stores scale, offsets and the opacity
  // (clamped to 0..1); with takeImage the manager's surface image becomes a
  // copy of the record's (or none) and the reduced copy is rebuilt.
  ResultCode SurfaceSettingsIO(SurfaceSettings* record, int32_t set, int32_t takeImage);
  // Replaces the paper grain by an 8-bit copy of the image; 0, or 5 when the
  // copy cannot be made (the grain is then none).
  ResultCode SetDefaultPaperImage(CImageBase* image);
  // Writes a paint-bearing layer as its colours and its relief, shine and
  // reflect channels into the request's images (see layer_export.h).
  ResultCode ExportLayerToImages(LayerExportRequest* request);
  const SurfaceSettings& GetSurfaceSettings() const { return surface_; }
  CImage* GetReducedSurfaceImage() const { return reducedSurface_; }
  // Whether the address is one of the images the manager's resource pool
  // holds. The address is only compared, never followed: it may come from a
  // record of an image long gone.
  int32_t IsLiveGrainImage(int64_t address) const;
  // Images held for this canvas; the pool owns them.
  CResourcePool& GetResourcePool() { return pool_; }

  // ---- the painting-file chunk ----
  ResultCode WriteChunks(vCStream* stream, int32_t ignored);
  ResultCode ReadChunks(vCStream* stream);
  ResultCode ReadChunk(vCStream* stream, uint32_t tag, int64_t size);
  // Centres the paper grain on the canvas.
  void CentreGrainOffset();

  // ---- creation, naming and selection ----
  // Makes a layer of the type (5 for an unknown type or no memory), sized to
  // the canvas, and inserts it at the index (past the end appends).
  ResultCode CreateLayer(int32_t index, LayerType type);
  ResultCode AddLayer(int32_t makeCurrent, int32_t recordUndo, LayerType type, int32_t index, int32_t sprayForm);
  // Whether a layer of the type can be made at all: text and sticker layers
  // need the factory of their own kind (GetLayerKindFactory).
  static bool CanMakeLayerOfType(LayerType type);
  // A name no layer of the list bears (compared ignoring case), from the base
  // and, with copyForm 1, the copy word.
  vCString MakeUniqueLayerName(const vCString& base, int32_t copyForm) const;
  void SetCurrentLayer(int32_t index);
  CLayerBase* EnsurePaintLayerCurrent(int32_t index);
  ResultCode ReplaceLayerWithType(int32_t index, LayerType type);
  ResultCode ResetForNewPainting(const CProjectInfo& description);
  ResultCode EnsureCompositeCache(int32_t width, int32_t height);

  CLayerBase* GetLayer(int32_t index) const;
  CLayerBase* GetCurrentLayer() const;
  int32_t GetCurrentIndex() const;
  int32_t IndexOfLayer(const CLayerBase* layer) const;
  int32_t GetLayerCount() const { return layers_.count; }

  // Adds to the region the view rectangles that the renderer's pending
  // transform of the layer (a group opening marker: its group; -1: every
  // layer) touches, cut along a 256-pixel grid of the view. 8 for a group
  // without its closing marker.
  ResultCode AddLayerViewRegion(CRegion* region, int32_t index, CLayerRenderServices* renderer);
  const vCArray<CLayerBase*>& GetLayers() const { return layers_; }
  CLayer* GetCompositeCache() const { return compositeCache_; }

  // ---- whole-list passes and picking ----
  // Every layer to the record's size (bottom to top), the paper grain and
  // the surface following the content; oldSize is the canvas's size before.
  // When a layer fails, those already changed go back to the old size and
  // the failure is answered.
  ResultCode ResizeAllLayers(const CanvasResizeRecord& record, Point oldSize);
  // On a failure the layers already turned or mirrored are turned back.
  ResultCode RotateAllLayers(int32_t direction);
  ResultCode FlipAllLayers();
  // The topmost layer that may move and shows paint under the canvas point:
  // 0 with its index, 2 (index -1) when none does.
  ResultCode FindLayerAt(Vec2 point, int32_t* index);
  // Starts the move tool's transform of the layer under the point (or of the
  // current layer, with allLayers 0 or a selection).
  ResultCode TransformLayerAt(Vec2 point, int32_t allLayers);
  // The alpha of a paint-bearing layer over its painted bounds grown by 30
  // cells, with its origin; the caller owns it. Null for anything else.
  CImage8* GetLayerAlphaMask(int32_t index, Point* origin);

  // ---- reordering, merging and deletion ----
  // The primitives (no checks, no undo): an opening marker takes its group
  // with it; a group without its closing marker loses only the marker.
  void DeleteLayer(int32_t index);
  void DeleteGroup(int32_t opening);
  // 1 when the entry may go: it is not locked and a paint layer stays.
  int32_t CanDeleteLayer(int32_t index) const;
  // The command: 6 when the entry may not go; records what it deletes.
  ResultCode DeleteLayerCommand(int32_t index);
  // The pair's indices are clamped and written back before undo records
  // them; the current index is not changed by a move.
  void MoveLayer(LayerPairRecord* pair, int32_t recordUndo);
  void DuplicateLayer(LayerPairRecord* pair, int32_t recordUndo);
  // Merges the upper of the two layers into the lower. Nothing is recorded
  // for undo unless the merge happens.
  void MergeDown(LayerPairRecord* pair, int32_t recordUndo);
  void FlattenAll(int32_t recordUndo);
  void MergeGroup(int32_t opening, int32_t recordUndo);
  ResultCode ClearLayer(int32_t index);
  // Turns a text or sticker layer into a plain paint layer in its entry.
  ResultCode RasteriseLayer(int32_t index);
  ResultCode RasteriseFrom(int32_t index);

  // ---- layer effects ----
  // The effect messages: to the effect manager of the layer the parameter
  // names, and the canvas's global angle, which recomputes every layer's
  // effects that use it. 6 for a null parameter.
  ResultCode HandleLayerEffectMessage(uint32_t message, int32_t low, int32_t high, int32_t set);

  // ---- groups ----
  void UpdateLayerGroups();
  void CountLayers(LayerCountRequest* request) const;
  // out 1: every layer pages out; 0: every visible layer with some opacity
  // pages in. Every layer is visited; the last failure is answered.
  ResultCode PageLayers(int32_t out);

  // ---- messages ----
  // The layer messages of panes, pods, commands, scripts and tools; unlisted
  // ids answer 0. See layer_manager_messages.cpp.
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;

  // ---- transforms ----
  // The overlay session of a group (its opening marker's index) or of every
  // layer (-1); a single layer is handed to the layer itself.
  ResultCode BeginLayerTransform(int32_t index);
  // The overlay's client callback of BeginLayerTransform.
  static ResultCode LayerTransformCallback(void* manager, int32_t index, int32_t ignored, TransformState* state,
                                           int32_t phase);
  // Writes the renderer's pending transform into the layers' paint.
  ResultCode ApplyPendingTransform();
  // A pasted layer at the index waits for a transform session to place it;
  // when none runs (the transform pane, which opens it, is not there), it
  // lands where it was placed, as a transform ended at once, and the canvas
  // is drawn again whole. Nothing when a session runs.
  ResultCode LandPasteWithoutSession(int32_t index);
  // Writes the record into a layer (-1: every layer), with undo. 6 for a
  // null record, an index past the end or a type that cannot move.
  ResultCode ApplyTransformRecord(int32_t index, const TransformRecord* record);
  // Non-zero when finishing a non-uniform transform reaches a text or
  // sticker layer, so that the user must be asked first.
  int32_t CheckTransformTargets(int32_t index);
  // The user's answer: 0 keep the layers, 1 rasterise them, 2 finish as is.
  ResultCode AnswerTransformQuestion(int32_t answer);
  CLayerBase* FindLayerById(int32_t id) const;
  int32_t IndexOfLayerById(int32_t id) const;

  // ---- the filter plug-in exchange ----
  // Makes the two images a filter works on from a plain paint layer: the
  // unfiltered colours and the working image (colour bytes in the order red,
  // green, blue, alpha), with the matte mode applied to the working image
  // and, with use24Bit, its pixels packed to 3 bytes. A locked layer or
  // another type takes no part (0); 5 when the block cannot be made.
  ResultCode BeginPlugInExchange(int32_t index, int32_t matteMode, int32_t copyFlag, int32_t use24Bit);
  // One plane request of the running plug-in: its own layer is served from
  // the plug-in images, another paint layer from its cells (done becomes 1),
  // an index outside the list from the composite, the mask flag from the
  // selection mask. 6 for a write outside the list, a null entry or a group
  // marker; a request that finds nothing to read leaves the buffer as it was.
  ResultCode ExchangePlugInPlanes(PlaneBufferRequest* request, int32_t write);
  // The image side: source 0 the selection mask, 1 the composite, 2 the
  // plug-in images (read from the unfiltered one, written into the working
  // one). Only source 2 is written; answers 0.
  ResultCode ExchangeImagePlanes(PlaneBufferRequest* request, int32_t source, int32_t write);
  // Writes the working image into the layer with undo, through the matte
  // and, with the flag, the selection mask. 5 when a 24-bit result cannot
  // be widened (the images then stay), else the first failed PageIn.
  ResultCode EndPlugInExchange(int32_t index, int32_t matteMode, int32_t selectionFlag, int32_t planarFlag);
  CImage* GetPlugInUnfiltered() const { return plugInObject_; }
  CImageBase* GetPlugInImage() const { return plugInImage_; }
  CMemBlock* GetPlugInBlock() const { return plugInBlock_; }
  int32_t plugInLayerIndex = -1;

  // ---- pictures into the current plain paint layer (image_placement.cpp) ----
  // Both answer 0 with nothing done past the list's end, without an image or
  // on an unsized layer; 6 for another type; the locked notice's result for
  // a locked layer; 5 for an image without pixels.
  // Replaces the content by the image fitted by the mode (sizes equal: one
  // to one), then with applySurfaceHeight the surface-height step. Nothing
  // is recorded for undo: the callers record.
  ResultCode PlaceImageInCurrentLayer(CImage* image, ImagePlacementMode mode, int32_t applySurfaceHeight);
  // Lays the image over the paint with bilinear sampling and a fading
  // one-pixel fringe, at the zoom (0.1 to 10) and offset (layer cells) for
  // modes 3 and 4; the whole layer is recorded for undo first.
  ResultCode DrawImageIntoCurrentLayer(float zoom, CImage* image, ImagePlacementMode mode, Point offset);

  // ---- the clipboard (layer_clipboard.cpp) ----
  // 1 when the clipboard holds text, the layer record, a TIFF or a bitmap.
  int32_t CanPaste();
  // The layer (clamped index; paint, text and sticker layers) as a bitmap, a
  // TIFF and its own record, limited to the selection when there is one.
  // Nothing painted: the notice 0xFF0010D4 and 0. 24 when the clipboard
  // cannot be taken.
  ResultCode CopyLayerToClipboard(int32_t index);
  // The layer record when offered, else a picture, as a new layer above the
  // current one.
  ResultCode PasteFromClipboard();
  // A new layer from the record's bytes (read in place): 0, 2 when it held
  // no paint (no layer stays), else the read's error with the list as it was.
  ResultCode PasteLayerRecord(const uint8_t* data, int64_t size, int32_t flags);
  // Empties the selected cells of a paint layer (the whole layer without a
  // selection).
  ResultCode ClearLayerContent(int32_t index);
  // A new paint layer above the current one holding the image, which the
  // call takes (pooled images stay their pool's). 6 for no image, 2 when
  // the picture left the layer empty.
  ResultCode AddImageAsLayer(CImage* image);
  // The index a paste or a new picture layer was made above.
  int32_t pendingIndex = -1;
  // The layer a paste or a new picture made, until its transform lands it
  // (never read through: it is only compared with the layers in the list).
  const CLayerBase* pastedLayer = nullptr;
  // When the layer at the index is the pasted one, its landing is recorded
  // as one undo step; the paste is then no longer pending.
  void RecordPasteLanded(int32_t index);

  // ---- fields kept for the canvas and the messages ----
  int32_t autoNames = 1;
  uint32_t canvasColour = 0xFFFFFFFA;
  uint32_t paperColour = 0xFFFFFFFA;
  float paperShine = 0.2f;
  float paperDepth = 0.5f;
  float paperReflect = 0.0f;
  float paperScale = 0.5f;
  float paperOpacity = 1.0f;
  int32_t paperFlag = 1;
  vCString paperName;
  CImage8* paperGrain = nullptr;
  vCString secondName;
  Vec2 grainOffset;
  int32_t grainOffsetRead = 0;
  float fraction = 0.375f;
  int32_t transformIndex = -1;

 private:
  // Destroys the surface image unless a resource pool owns it, and the
  // reduced copy.
  void DropSurfaceImage();
  // Destroys the paper grain unless the resource pool holds it; none after.
  void DropPaperGrain();
  void DropReducedSurface();
  void BuildReducedSurface();
  // Destroys every layer, removing each entry as it goes.
  void DestroyAllLayers();
  CLayerBase* NewLayerOfType(LayerType type);
  // The closing marker of the group opened at the index, searched from the
  // bottom up; -1 when there is none.
  int32_t FindClosingMarker(int32_t opening) const;
  // A new empty layer of the source's class (sticker layers sized to the
  // canvas), attached to the canvas; null when it cannot be made.
  CLayerBase* NewLayerLike(CLayerBase* source);
  // CreateLayer, also answering the layer made (null on failure).
  ResultCode CreateLayerAt(int32_t index, LayerType type, CLayerBase** made);

  vCArray<CLayerBase*> layers_;
  CLayer* compositeCache_ = nullptr;
  int32_t currentIndex_ = 0;
  CLayerManagerCanvas* canvas_ = nullptr;
  SurfaceSettings surface_;
  CImage* reducedSurface_ = nullptr;
  CResourcePool pool_;
  CImage* plugInObject_ = nullptr;
  CMemBlock* plugInBlock_ = nullptr;
  CImageBase* plugInImage_ = nullptr;
  void DropPlugInImages();
  ResultCode BeginPlugInMessage(PlugInExchangeRecord* record);
  ResultCode EndPlugInMessage(PlugInExchangeRecord* record);

  // ---- message rows with more than a line or two ----
  ResultCode VisibilityMessage(LayerPropertyParam* param, int32_t set);
  ResultCode AddLayerMessage(int32_t low, int32_t high, int32_t spray);
  ResultCode PaperSettingsMessage(PaperSettings* record, int32_t low, int32_t high, int32_t set);
  ResultCode FinishTransformMessage(int32_t low, int32_t high);
  ResultCode BeginTransformMessage(int32_t index, bool all);
  ResultCode SurfaceMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set);
  ResultCode ThumbnailMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set);
  ResultCode ClipboardMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set);
  // The clipboard's text as a new text layer, made current and edited, in
  // place of an automatically added current layer, else above the current
  // one; the text tool is chosen.
  ResultCode PasteTextAsLayer(vCCmdTarget* sender, int32_t low, int32_t high, int32_t set);
  // The clamped index, or -1 without layers.
  int32_t Clamped(int32_t index) const;

  // The shared checks of the two placements: *layer is set only when the
  // placement goes ahead; otherwise the answer is the result.
  ResultCode PreparePlacement(CImage* image, CLayer** layer);
  ResultCode FinishPlacement(CLayer* layer);
};

// Sets the visible flag; a shown layer is paged in, a hidden one out.
void SetLayerVisible(CLayerBase* layer, int32_t on);

// Copies every field of a transform record.
void CopyTransformRecord(TransformRecord* target, const TransformRecord& source);

// ---- undo records of the layer list, on the front document's undo manager;
// nothing is recorded without a document ----
ResultCode RecordLayerCreation(int32_t index, CLayerBase* layer, vCProgress* progress);
ResultCode RecordAllLayersUndo(const vCArray<CLayerBase*>& layers, const TransformRecord& transform,
                               vCProgress* progress);
ResultCode RecordLayersDataUndo(int32_t index, const vCArray<CLayerBase*>& layers);
ResultCode RecordLayerRangeUndo(int32_t index, const TransformRecord& transform, vCProgress* progress);
