#pragma once
// CXFormOverlayManager: the on-canvas frame with handles through which the
// user moves, scales, rotates, flips and distorts whatever a client hands it
// (a layer, a selection, the transform pane's object). One exists for the
// program, a member of the backbone. A client opens a session with its
// TransformState and a callback; the overlay edits its own copy of the state
// through the backdrop's widget 100912, which lies over the canvas view, and
// reports every change through the callback with a phase code. The overlay
// never touches pixels: the client renders, and decides at the end whether
// to keep the state.
//
// The state's fields as the overlay reads them: `content` is the object's
// untransformed rectangle, `secondRect` its content's tight bounds,
// `uniformFactor` the perspective factor at the pivot, `mirrorX`/`mirrorY`
// the flips; the pivot offset (from the rectangle's centre, moved with the
// object) and the pixel offset (added after the translation is rounded to
// whole pixels) complete it.
//
// Main thread only; drags run nested pump steps.
#include <cstdint>

#include "app/canvas/highlight_overlays.h"
#include "app/layers/layer_transform_services.h"
#include "framework/core/array.h"
#include "framework/core/cmd_target.h"
#include "framework/core/geometry.h"

class CCanvas;
class CImage;
class CImageBase;
class CWidget;
struct GestureRecord;

// The phases besides those the layers name.
enum : int32_t {
  kTransformPhaseDragBegin = 2,
  kTransformPhaseChanged = 3,
  kTransformPhaseDragEnd = 4,
  kTransformPhaseNext = 8,
  kTransformPhasePrevious = 9,
};

// What the user may do.
enum : uint32_t {
  kTransformMove = 0x01,
  kTransformRotate = 0x02,
  kTransformScale = 0x04,
  kTransformIndependentScale = 0x08,
  kTransformFlip = 0x20,
  kTransformFreeCorners = 0x40,
  kTransformKeepMoveMode = 0x80,
};

// Hit codes: 0, 2, 4, 6 the corners, 1, 3, 5, 7 the edge middles, 9 inside,
// 10 the outline, -1 nothing.
inline constexpr int32_t kTransformHitInside = 9;
inline constexpr int32_t kTransformHitOutline = 10;
inline constexpr int32_t kTransformHitNone = -1;

// The context menu's entries.
enum : uint32_t {
  kTransformMenuSeparator = 0xB2D05E19u,
  kTransformMenuCommit = 0xB2D06022u,
  kTransformMenuCancel = 0xB2D06023u,
  kTransformMenuFlipH = 0xB2D06024u,
  kTransformMenuFlipV = 0xB2D06025u,
  kTransformMenuResetAll = 0xB2D06026u,
  kTransformMenuResetPosition = 0xB2D06027u,
  kTransformMenuResetScale = 0xB2D06028u,
  kTransformMenuResetRotation = 0xB2D06029u,
};
struct TransformMenu {
  vCArray<uint32_t> entries;
  vCArray<uint32_t> checked;
  vCArray<uint32_t> disabled;
  ~TransformMenu() {
    entries.Free();
    checked.Free();
    disabled.Free();
  }
};

class CXFormOverlayManager : public vCCmdTarget, public CXFormOverlayServices {
 public:
  CXFormOverlayManager();
  ~CXFormOverlayManager() override;
  CXFormOverlayManager(const CXFormOverlayManager&) = delete;
  CXFormOverlayManager& operator=(const CXFormOverlayManager&) = delete;

  // ---- the session ----
  // Installs the widget's handlers; outside sessions the widget lets every
  // press through. Null detaches.
  void AttachWidget(CWidget* widget);
  CWidget* GetWidget() const { return widget_; }
  // Takes both images (owned unless pooled).
  void SetHandleImages(CImage* corner, CImage* edge);
  void SetCanvas(CCanvas* canvas);
  CCanvas* GetCanvas() const { return canvas_; }
  // Completes the caller's corners, makes the move tool current and shows
  // the frame; a session of another client ends first (phase 1 only).
  void BeginSession(TransformState* state, TransformClientCallback callback, void* client, int32_t firstWord,
                    int32_t secondWord);
  void EndSession(void* client, int32_t refresh) override;
  // The layers' road in: a session on a copy of their state.
  ResultCode BeginSession(const TransformState& state, TransformClientCallback callback, void* client,
                          int32_t clientValue) override;
  // The overlay keeps no layer copy of its own, nor a renderer session.
  int32_t GetCopyIndex() override { return 0; }
  int32_t MadeFreshCopy() override { return 0; }
  void EndRendererSession() override {}
  void SetVisible(int32_t show, int32_t refresh);
  int32_t IsSessionActive() const override;
  // Rounds, snaps, reports phase 3 and redraws: 0, or 5 without memory.
  ResultCode ApplyChange(int32_t refresh);
  int32_t HitTest(Point viewPoint) const;
  int32_t NotifyTransformClient(void* client, int32_t firstWord, int32_t secondWord, TransformState* state,
                                int32_t phase);
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;

  // ---- drawing ----
  ResultCode UpdateTransformOverlay(int32_t refresh);
  void InvalidateOverlay(const Vec2* points);
  void InvalidateLastDrawn();
  static ResultCode OnDraw(void* overlay, CWidget* widget, const Rect& clip, CImage* image, int32_t alpha);
  ResultCode DrawEdge(const Rect& clip, CImageBase* image, Vec2 from, Vec2 to) const;
  static float CornerAngle(Vec2 previous, Vec2 corner, Vec2 next);
  static int32_t OnHeartbeat(void* overlay, CWidget* widget);
  int32_t GetCursorId(Point viewPoint) const;
  // The frame takes a light tint of the colour.
  void Recolour(uint32_t argb);
  uint32_t GetColour() const { return colour_; }

  // ---- editing ----
  static int32_t OnLeftDown(void* overlay, CWidget* widget, CWidget** out, Point point);
  // Stage 0 the press, 1 a move, 2 the release.
  int32_t Drag(CWidget** out, Point point, int32_t stage);
  void RotateBy(float turns, int32_t relative);
  void ScaleTo(const float* scale);
  // What the numeric transform pane asks of the session; each works as the
  // user's own edit would (clamped, snapped, reported). Virtual for the
  // pane's tests.
  virtual void SetScale(float scaleX, float scaleY);
  // A full turn is 1.0.
  virtual void SetRotation(float turns);
  // A key of the session's (Tab, H, V, Z, the arrows, page up and down): 1
  // when the session took it.
  virtual int32_t HandleKey(int32_t key);
  // The session's options, as its context menu offers them.
  virtual ResultCode FillOptions(TransformMenu* menu) const { return BuildContextMenu(menu); }
  virtual const TransformState& GetSessionState() const { return current_; }
  static int32_t OnKeyDown(void* overlay, CWidget* widget, CWidget** out, int32_t key);
  static int32_t OnWheel(void* overlay, CWidget* widget, CWidget** out, Point point, int32_t horizontal,
                         int32_t vertical);
  static int32_t OnGesture(void* overlay, CWidget* widget, CWidget** out, Point point, const GestureRecord* gesture,
                           int32_t stage);
  static int32_t OnRightDown(void* overlay, CWidget* widget, CWidget** out, Point point);
  // Null when a list cannot be had.
  ResultCode BuildContextMenu(TransformMenu* menu) const;
  ResultCode RunMenuCommand(uint32_t id, int32_t ignored);

  const TransformState& GetState() const { return current_; }
  TransformState& GetCurrentState() { return current_; }
  const TransformState& GetInitialState() const { return initial_; }
  int32_t GetShownLevel() const { return shown_; }
  int32_t IsDimmed() const { return dim_; }
  int32_t GetSavedToolId() const { return savedToolId_; }
  const Vec2* GetViewPoints() const { return view_; }
  CCanvasHighlightOverlayManager& GetHighlight() { return highlight_; }

 private:
  bool Ready() const;
  void SetPerspectiveFactor();
  void OrdinaryCorners(const TransformState& state, float factor, Vec2* out) const;
  int32_t KeyDown(CWidget* widget, CWidget** out, int32_t key);
  int32_t Wheel(CWidget* widget, CWidget** out, Point point, int32_t horizontal, int32_t vertical);
  int32_t Gesture(CWidget* widget, CWidget** out, const GestureRecord* gesture, int32_t stage);
  void DragMove(Point point);
  void CancelToInitial();

  CImage* cornerImage_ = nullptr;
  CImage* edgeImage_ = nullptr;
  CImage* thirdImage_ = nullptr;
  CCanvas* canvas_ = nullptr;
  CWidget* widget_ = nullptr;
  int32_t shown_ = 0;
  Vec2 view_[5];
  Vec2 drawn_[5];
  int32_t drawnMark_ = 0;
  uint32_t colour_ = 0xFF000000u;
  void* client_ = nullptr;
  int32_t firstWord_ = 0;
  int32_t secondWord_ = 0;
  TransformClientCallback callback_ = nullptr;
  TransformState initial_;
  TransformState current_;
  int32_t inCallback_ = 0;
  int32_t dim_ = 0;
  uint32_t lastChange_ = 0;
  int32_t wholePixel_ = 1;
  int32_t savedToolId_ = 0;
  // The end of the session was told already (by the context menu's choice).
  int32_t endTold_ = 0;
  CCanvasHighlightOverlayManager highlight_;
};
