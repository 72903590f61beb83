#pragma once
// CTN3FrisketManager: the one owner of the stencils of every open document.
// It makes them (from a picture, a shape, a layer, a record or a script
// event), removes, shows, hides and transforms them in answer to its
// messages, and keeps the canvas's two stencil masks: the paint mask, the low
// byte of the canvas's 16-bit mask (the largest coverage of the visible
// stencils of modes 0 and 1 over each cell), which keeps paint out, and the
// edge mask of the view (modes 1 and 2), along whose edge the pen slides.
//
// The UI manager makes it at its start, hands it every message it receives
// and deletes it at its end; the tools reach it through GetStencilManager.
// The widgets are children of the stencil host widget, which destroys them;
// a widget's end takes it out of the list.
//
// The manager's view mapping (CanvasToView, ViewToCanvas) is the canvas's
// without the mirroring: the stencils lie on the view, whose mirror only
// turns the painting under them.
//
// Main thread only.
#include <cstdint>

#include "app/tools/stencils/stencil_widget.h"
#include "framework/core/array.h"
#include "framework/core/cmd_target.h"
#include "framework/core/geometry.h"
#include "framework/core/random_gen.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class CCanvas;
class CDocument;
struct GestureRecord;
class CImage8;
class CTextList;
class CWidget;
class vCStream;
struct TransformState;

namespace stencil_msg {
// Handled.
inline constexpr uint32_t kRestartIds = 0xFF000002u;
inline constexpr uint32_t kCurrentCanvas = 0xFF001007u;
inline constexpr uint32_t kRebuildMasks = 0xFF00105Fu;
inline constexpr uint32_t kCursorQuery = 0xFF001060u;
inline constexpr uint32_t kTextEntered = 0xFF001063u;
inline constexpr uint32_t kResolution = 0xFF001082u;
inline constexpr uint32_t kUnit = 0xFF001083u;
inline constexpr uint32_t kUndoStarts = 0xFF001088u;
inline constexpr uint32_t kBeforeChange = 0xFF0010B3u;
inline constexpr uint32_t kAddShape = 0xFF00109Fu;
inline constexpr uint32_t kHideForAWhile = 0xFF0010A0u;
inline constexpr uint32_t kMode = 0xFF0010A2u;
inline constexpr uint32_t kDelete = 0xFF0010A3u;
inline constexpr uint32_t kDeleteAll = 0xFF0010A4u;
inline constexpr uint32_t kCanvasResized = 0xFF0010A6u;
inline constexpr uint32_t kFromLayer = 0xFF0010A7u;
inline constexpr uint32_t kFlipHorizontal = 0xFF0010A8u;
inline constexpr uint32_t kFlipVertical = 0xFF0010A9u;
inline constexpr uint32_t kInvert = 0xFF0010AAu;
inline constexpr uint32_t kCount = 0xFF0010ACu;
inline constexpr uint32_t kAtListIndex = 0xFF0010ADu;
inline constexpr uint32_t kById = 0xFF0010AEu;
inline constexpr uint32_t kAtIndex = 0xFF0010AFu;
inline constexpr uint32_t kRefreshMasks = 0xFF0010B0u;
inline constexpr uint32_t kFromStream = 0xFF0010B2u;
inline constexpr uint32_t kResetPin = 0xFF0010B4u;
inline constexpr uint32_t kRotation = 0xFF0010B5u;
inline constexpr uint32_t kScale = 0xFF0010B6u;
inline constexpr uint32_t kAspect = 0xFF0010B7u;
inline constexpr uint32_t kResetScale = 0xFF0010B8u;
inline constexpr uint32_t kLibrarySettings = 0xFF001111u;
inline constexpr uint32_t kMenuChoice = 0xFF001135u;
inline constexpr uint32_t kCanvasTurned = 0xFF001199u;
inline constexpr uint32_t kCanvasHalfTurned = 0xFF00119Au;
inline constexpr uint32_t kDocumentActivated = 0xFF00120Au;
inline constexpr uint32_t kDocumentClosing = 0xFF001210u;
// Sent.
inline constexpr uint32_t kCanvasQuery = 0xFF001144u;
inline constexpr uint32_t kRecordState = 0xFF00108Au;
inline constexpr uint32_t kRecordRemoval = 0xFF00108Bu;
inline constexpr uint32_t kRecordAdded = 0xFF00108Cu;
inline constexpr uint32_t kRecordFromLayer = 0xFF00108Du;
inline constexpr uint32_t kAdded = 0xFF00109Eu;
inline constexpr uint32_t kChanged = 0xFF00000Du;
inline constexpr uint32_t kHidden = 0xFF0010A1u;
inline constexpr uint32_t kDeleted = 0xFF0010A5u;
inline constexpr uint32_t kMadeFromLayer = 0xFF0010BAu;
inline constexpr uint32_t kActivated = 0xFF0010BBu;
inline constexpr uint32_t kRendered = 0xFF0010ABu;
inline constexpr uint32_t kShownChanged = 0xFF0010B1u;
inline constexpr uint32_t kPopUndoStep = 0xFF001089u;
}  // namespace stencil_msg

// The transform pane's codes to a stencil's session (the overlay's phases).
namespace stencil_pane {
inline constexpr int32_t kBegin = 0;
inline constexpr int32_t kClose = 1;
inline constexpr int32_t kLift = 2;
inline constexpr int32_t kChanged = 3;
inline constexpr int32_t kDrop = 4;
inline constexpr int32_t kFlipped = 5;
inline constexpr int32_t kTurned = 6;
inline constexpr int32_t kNext = 8;
inline constexpr int32_t kPrevious = 9;
inline constexpr int32_t kApply = 10;
inline constexpr int32_t kDone = 11;
// What the overlay lets the user do to a stencil: move, turn, scale, scale
// the sides apart, flip, and stay in the move tool's mode.
inline constexpr int32_t kOptions = 0xAF;
}  // namespace stencil_pane

// The records of the messages that name a stencil and a value.
struct StencilIntRequest {
  CFrisketWidget* widget = nullptr;
  int32_t value = 0;
};
struct StencilFloatRequest {
  CFrisketWidget* widget = nullptr;
  float value = 0.0f;
};
// 0xFF0010AD, 0xFF0010AE and 0xFF0010AF: an index (or id) in, a stencil out.
struct StencilLookup {
  int32_t key = 0;
  CFrisketWidget* widget = nullptr;
};
// 0xFF0010A7: the layer, the coverage image and the stencil made (both
// answered), and whether the layer is to be hidden.
struct StencilFromLayerRequest {
  int32_t layerIndex = 0;
  CImage8* image = nullptr;
  CFrisketWidget* widget = nullptr;
  int32_t hideLayer = 0;
};
// 0xFF00120A's sender.
struct StencilDocumentRecord {
  CDocument* document = nullptr;
  CCanvas* canvas = nullptr;
};

// What the stencils ask of the documents and the user interface above them.
// With none registered no script records a stencil and no transform session
// is ended.
class CStencilServices {
 public:
  // While the canvas's document's script manager records: the
  // "FrisketXForm" event of the stencil, and "ShowFrisket".
  virtual ResultCode WriteStencilXFormEvent(CCanvas* /*canvas*/, CFrisketWidget* /*stencil*/) {
    return kResultSuccess;
  }
  virtual ResultCode WriteShowStencilEvent(CCanvas* /*canvas*/, int32_t /*id*/, int32_t /*visible*/) {
    return kResultSuccess;
  }
  // The transform overlay's session ends when the client (the stencil
  // manager) holds it.
  virtual void EndTransformSession(void* /*client*/) {}

 protected:
  ~CStencilServices() = default;
};

CStencilServices* GetStencilServices();
void SetStencilServices(CStencilServices* services);

// What the stencils' handling asks of the user interface above them: a
// command run as the user would run it, the text lists of its menus and
// the pop-up menu. The UI manager registers them while it lives; without
// them no command runs and no menu shows.
class CStencilUIServices {
 public:
  virtual ResultCode ExecuteCommand(uint32_t command, int64_t parameter, vCCmdTarget* target) = 0;
  // The program's shared text list of the resource id (its sub-menus'
  // lists are found by name among those), or null.
  virtual CTextList* LoadTextList(int32_t id) = 0;
  // The list as a pop-up menu at the pointer, the entries of those ids
  // ticked or disabled; the target hears the choice (0xFF001135 with the
  // menu's id) before it returns.
  virtual ResultCode ShowPopupMenu(CTextList* list, int32_t menuId, vCArray<int32_t>* checked,
                                   vCArray<int32_t>* disabled, vCCmdTarget* target) = 0;
  // The prompt of the stencil's turn in whole degrees at the screen point;
  // the typed text comes back to the stencil (while it lives) as 0xFF001063.
  virtual ResultCode ShowRotationPrompt(CFrisketWidget* stencil, int32_t degrees, Point at) = 0;
  // A toolbox item of the stencil.
  virtual ResultCode AddToToolbox(CFrisketWidget* stencil) = 0;
  // The add-to-category dialog for the stencil's bitmap in the stencil
  // library.
  virtual ResultCode ShowAddToLibrary(CFrisketWidget* stencil) = 0;

 protected:
  ~CStencilUIServices() = default;
};

CStencilUIServices* GetStencilUIServices();
void SetStencilUIServices(CStencilUIServices* services);

class CTN3FrisketManager : public vCCmdTarget {
 public:
  // Seeds the placement generator from the clock and becomes the program's
  // stencil manager.
  CTN3FrisketManager();
  ~CTN3FrisketManager() override;
  CTN3FrisketManager(const CTN3FrisketManager&) = delete;
  CTN3FrisketManager& operator=(const CTN3FrisketManager&) = delete;

  // Asks the backbone for the current canvas and takes the root widget's
  // stencil host (its child of id kStencilHostWidgetId; the root itself
  // without one). Without a root no stencil can be made. 0.
  ResultCode Initialise(CWidget* root);
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;

  // ---- making and removing ----
  // A stencil of the image (the stencil's in every case) or, without one, a shape of the kind, on the canvas's
  // document, at the view point (x, y): -1 a random place in the view, -2
  // the pointer. The stencil, or null.
  CFrisketWidget* AddStencil(CImage8* image, int32_t kind, int32_t mode, const vCString& name, CCanvas* canvas,
                             int32_t x, int32_t y);
  // A recorded stencil made again: kind 0 with the picture's stream, the
  // others without one (else 6).
  ResultCode AddStencilFromScript(int32_t id, int32_t kind, int32_t mode, Vec2 position, float scale, float rotation,
                                  Vec2 pin, vCStream* image);
  // A stencil read from its record (a painting file, an undo step).
  ResultCode AddStencilFromStream(vCStream* stream, int64_t size, CFrisketWidget** made = nullptr);
  // The unpainted part of a layer as a stencil.
  ResultCode AddStencilFromLayer(StencilFromLayerRequest* request);
  // Into the list and onto the host: scale, rotation, shadow, pin, masks.
  ResultCode AttachStencil(CFrisketWidget* widget, Vec2 position, float scale, float rotation);
  // From the widget's end only: out of the list, the masks under it rebuilt.
  ResultCode RemoveStencil(CFrisketWidget* widget);
  // One stencil (null: every one) deleted, with undo and notices.
  ResultCode DeleteStencils(CFrisketWidget* widget);
  ResultCode ShowAllStencils(int32_t visible);

  // ---- finding ----
  CFrisketWidget* FindStencilById(int32_t id) const;
  CFrisketWidget* FindStencilByToolboxId(int32_t key) const;
  int32_t IndexOfStencil(const CFrisketWidget* widget) const;
  // Of the current document: how many, and the index-th.
  int32_t CountCurrentStencils() const;
  CFrisketWidget* CurrentStencilAt(int32_t index) const;
  const vCArray<CFrisketWidget*>& GetStencils() const { return stencils_; }
  // 1 for a stencil of the current canvas's document.
  int32_t IsCurrent(const CFrisketWidget* widget) const;

  // ---- the masks (stencil_masks.cpp) ----
  // The masks over the rectangle and the parts of the old one outside it.
  ResultCode UpdatePaintMask(const Rect& oldRect, const Rect& newRect);
  ResultCode UpdateEdgeMask(const Rect& oldRect, const Rect& newRect);
  ResultCode RefreshStencilMasks(CFrisketWidget* widget);
  ResultCode RebuildAllMasks();
  // The painting held back under partly covered cells goes into the layer.
  ResultCode MergeBufferLayer();
  Vec2 CanvasToView(Vec2 point) const;
  Vec2 ViewToCanvas(Vec2 point) const;
  // The edge mask at the view's size (made or resized on demand); null
  // without a canvas or memory.
  CImage8* EdgeMask();

  // ---- edge snapping (stencil_masks.cpp) ----
  // At pen down: a point inside an edge stencil goes to the nearest pixel
  // outside it.
  void BeginEdgeSnap(Vec2* point, int32_t index);
  // At pen move: the points that lead along the edge toward the point.
  ResultCode SnapPointToStencilEdge(Vec2 point, vCArray<Vec2>* out, int32_t index);
  void RefineEdgePoint(Vec2* pixel, const CImNav8& mask) const;
  float RulerEdgeDistance(const CFrisketWidget* ruler, Vec2 viewPoint, int32_t bandTest) const;
  const vCArray<Vec2>& GetSnapPoints() const { return snapPoints_; }

  // ---- handling on the canvas (stencil_handling.cpp) ----
  // The press, right press and gesture handlers AttachStencil installs on
  // every stencil, with the manager as their context: nonzero when the
  // stencil took the event (the out widget is then the stencil).
  static int32_t OnStencilLeftDown(void* manager, CWidget* widget, CWidget** out, Point point);
  static int32_t OnStencilRightDown(void* manager, CWidget* widget, CWidget** out, Point point);
  static int32_t OnStencilGesture(void* manager, CWidget* widget, CWidget** out, Point point,
                                  const GestureRecord* gesture, int32_t phase);
  // The left-button drag: a ruler's end turns and lengthens it, the space
  // bar or the move tool moves, Alt or the rotate tool turns, Ctrl or the
  // zoom tool scales (with Shift: widens). *taken says whether it ran. 0
  // or the masks' failure. Points are the press's, in the stencil's
  // coordinates.
  ResultCode DragStencil(CFrisketWidget* widget, CWidget** out, Point point, int32_t* taken);
  // A stencil just made under the pointer (dragged out of the stencil pane)
  // follows it until the left button is released, the point `start` (the
  // stencil's coordinates) staying under the pointer. Its place is part of
  // its addition: no undo step of its own; the script's event and the masks
  // as after a drag. 0 or the masks' failure.
  ResultCode DragStencilContainer(CFrisketWidget* widget, Point start);
  // The right-button drag: moves, turns with Alt, scales with Ctrl, and
  // Ctrl+Shift deletes the stencil; a press that does not leave the dead
  // zone opens the stencil's context menu (24 when a ruler's unit menus
  // are missing).
  ResultCode RightDragStencil(CFrisketWidget* widget, CWidget** out, Point point);
  // Phase 0 begin, 1 update, 2 end.
  ResultCode GestureOnStencil(CFrisketWidget* widget, CWidget** out, const GestureRecord& gesture, int32_t phase);
  ResultCode ShowStencilMenu(CFrisketWidget* widget);
  // The transform pane for the index-th stencil of the current painting
  // (IndexOfStencil's index): the stencil fades in and the pane gets its
  // outline and transform. 6 for an index outside them. While a stencil's
  // session runs the pane stays, and the session goes on with this stencil.
  ResultCode OpenTransformPane(int32_t index);
  // The overlay's session of that stencil, which the transform pane starts
  // as it shows; 0 without an overlay, 6 for a bad index.
  ResultCode BeginPaneSession(int32_t index);
  // The session's client (the manager, the stencil's index as its value):
  // stencil_pane's codes. Begin remembers the start; lift and drop the
  // shadow; each other code but close puts the values on the stencil (the
  // first change is the undo step); next and previous go round the
  // stencils; apply with the start (a cancel) takes the step away; done
  // writes the script's event; close merges and mends the masks. 6 for a
  // bad index.
  static ResultCode OnTransformPaneChange(void* manager, int32_t index, int32_t ignored, TransformState* values,
                                          int32_t code);

  // ---- the manager's answers to the canvas's changes ----
  ResultCode OnCanvasResized(const int32_t* request);
  ResultCode OnDocumentActivated(const StencilDocumentRecord& record);
  void OnDocumentClosing(CDocument* document);

  CCanvas* GetCurrentCanvas() const { return currentCanvas_; }
  void SetCurrentCanvas(CCanvas* canvas) { currentCanvas_ = canvas; }
  CWidget* GetHostWidget() const { return hostWidget_; }

 private:
  ResultCode SetModeOf(StencilIntRequest* request, int32_t set);
  ResultCode SetFlagOf(uint32_t message, StencilIntRequest* request, int32_t set);
  ResultCode SetTransformOf(uint32_t message, void* record, int32_t set);
  ResultCode HideForAWhile(int32_t back);
  // The masks of one stencil after a change of transform, flip or mode, from
  // its bounds before.
  ResultCode RebuildSameArea(CFrisketWidget* widget, int32_t mode, const Rect& oldCanvas, const Rect& oldView);
  Vec2 RandomViewPoint();
  void AskRulerUnit(CFrisketWidget* widget);
  void RefreshView();

  CCanvas* currentCanvas_ = nullptr;
  vCArray<CFrisketWidget*> stencils_;
  vCArray<Vec2> snapPoints_;
  RandomGen random_;
  CWidget* hostWidget_ = nullptr;
  CImage8* edgeMask_ = nullptr;
};

// The program's stencil manager: the last one made that is still alive.
CTN3FrisketManager* GetStencilManager();

// The id of the stencil host widget among the root's children.
inline constexpr int32_t kStencilHostWidgetId = 100914;
// The pin's picture.
inline constexpr int32_t kStencilPinImageId = 100901;
