#pragma once
// CKDWBackdrop: the root widget of the main window, the framework's backdrop
// with the application's behaviour. It finds its painting area (child 5), the
// transform overlay's widget (100912) and the symmetry control (100913) when
// the window exists, keeps the window title, shows the short warning notices,
// takes the keys no pane wants (Escape, the document and view keys), keeps
// the selection display's images at its size, hands the heartbeat on, and runs
// a small sprite animation on request.
//
// It is also the backdrop the canvas's view draws on: the hold that keeps it
// from repainting, the update bracket, the count of repaints asked for while
// either was up (the next heartbeat after both are down, or FlushPendingRedraw,
// catches up on them), the pointer capture
// and the background pattern.
//
// Main thread only.
#include <cstdint>

#include "app/canvas/canvas_selection.h"
#include "framework/core/array.h"
#include "framework/core/geometry.h"
#include "framework/core/random_gen.h"
#include "framework/core/stepped_value.h"
#include "framework/core/timer.h"
#include "framework/core/wide_string.h"
#include "framework/ui/backdrop.h"

class CImage;
class CImage8;
class CWidget;
class CXFormOverlayManager;

// Widgets of the main backdrop's resource.
inline constexpr int32_t kPaintingAreaId = 5;
inline constexpr int32_t kTransformOverlayWidgetId = 100912;
inline constexpr int32_t kSymmetryControlWidgetId = 100913;
inline constexpr int32_t kToolCursorWidgetId = 100903;
inline constexpr int32_t kWarningNoticeId = 151300;
inline constexpr int32_t kWarningNoticeIconId = 151302;
inline constexpr int32_t kWarningNoticeTextId = 151303;
inline constexpr int32_t kCornerHandleImageId = 121000;
inline constexpr int32_t kEdgeHandleImageId = 121001;
inline constexpr int32_t kAnimationSpriteImageId = 54301;
inline constexpr int32_t kFirstAnimationColourImageId = 54302;

// Messages the backdrop answers or sends.
namespace backdrop_msg {
inline constexpr uint32_t kMainWindowCreated = 0xFF000001u;  // to the backbone
inline constexpr uint32_t kCursorQuery = 0xFF001060u;
inline constexpr uint32_t kOverlayVisible = 0xFF001146u;
inline constexpr uint32_t kOverlaySessionQuery = 0xFF001148u;
inline constexpr uint32_t kToggleAnimation = 0xFF00108Fu;
inline constexpr uint32_t kPaintingSaved = 0xFF00109Cu;
inline constexpr uint32_t kRefreshBackdrop = 0xFF0010CAu;
inline constexpr uint32_t kDocumentToFront = 0xFF00120Au;
inline constexpr uint32_t kKeyToBackbone = 0xFF0010E8u;
inline constexpr uint32_t kEscape = 0xF000000Du;
inline constexpr uint32_t kCloseFrontDocument = 0xFF00120Eu;
inline constexpr uint32_t kFrontDocument = 0xFF00120Bu;
inline constexpr uint32_t kViewRotation = 0xFF00106Cu;
inline constexpr uint32_t kViewZoom = 0xFF00106Bu;
inline constexpr uint32_t kViewChangeBracket = 0xFF0010A0u;
inline constexpr uint32_t kViewOrigin = 0xFF003023u;
inline constexpr uint32_t kBackdropResized = 0xFF00105Fu;  // the previous width and height
inline constexpr uint32_t kSelectionImageResized = 0xFF0010B0u;  // to the UI manager
inline constexpr uint32_t kPrimaryColour = 0xFF00118Cu;
}  // namespace backdrop_msg

// The persisted workspace colour, and the colour without one.
inline constexpr uint32_t kRecordWorkspaceColour = 0xFF0030A1u;
inline constexpr uint32_t kDefaultWorkspaceColour = 0xFF535353u;

// The window title: the base (string 200, "Tintora 5" when missing) less its
// last character and the product name (string 100) without a painting, else
// less its last two characters, " - " and the painting's name.
vCString ComposeWindowTitle(const vCString& base, const vCString& product, const vCString* paintingName);

// The backdrop's own widget that the perspective tool draws its overlay into.
CWidget* GetOverlayMaskWidget();

class CKDWBackdrop : public CBackdrop, public CSelectionBackdrop {
 public:
  CKDWBackdrop();
  ~CKDWBackdrop() override;
  CKDWBackdrop(const CKDWBackdrop&) = delete;
  CKDWBackdrop& operator=(const CKDWBackdrop&) = delete;

  // ---- the window ----
  // The main window's start: the painting area, the overlay and symmetry
  // widgets, the handle images, the workspace colour and the title. 22 when
  // widget 5, 100912 or 100913 is missing, 5 without memory.
  ResultCode OnAttachedToWindow() override;
  ResultCode OnWindowCreated();
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  // The keys the panes and the shortcuts leave (Escape, paging, F-keys).
  int32_t OnKeyDown(CWidget** out, int32_t key) override;
  // Every 20 ms at most the cursor follows the widget under the pointer;
  // the panes closed meanwhile go. 0.
  int32_t OnHeartbeat() override;
  int32_t DispatchHeartbeat() override;
  // At least 30 by 30; the view keeps its centre, the selection images
  // follow, the size listeners hear of it. 5 when a selection image cannot
  // be made (the size stays).
  ResultCode SetSize(int32_t width, int32_t height, int32_t refresh) override;
  // With an active tablet and no modal widget a press over the painting area
  // goes straight to it.
  int32_t DispatchLeftDown(CWidget** out, Point point) override;
  // While a left press is handed to the widgets: true, with where it was
  // pressed (in the backdrop's coordinates). What the press opens on the
  // way goes on from there, not from where the pointer has moved since.
  bool GetPressBeingDispatched(Point* at) const;
  // Whether the canvas's cursor belongs to the widget under the pointer.
  virtual int32_t IsCanvasCursorArea();
  ResultCode ToggleWindowSize();
  // Grows (grow only 1) or fits the selection view image to the backdrop's
  // size: 24 when it cannot be made.
  ResultCode EnsureSelectionImageSize(int32_t width, int32_t height, int32_t growOnly);

  // ---- the title ----
  // The title from string 200 and the front painting's name, set as the
  // main window's.
  void UpdateTitle();
  // The title as last set.
  const vCString& GetTitle() const { return title_; }

  // ---- what the canvas's view asks of its backdrop ----
  // 1 raises, 0 lowers the hold (never below 0).
  void SetHold(int32_t on) { Hold(on); }
  // 1 begins, 0 ends an update; a repaint asked for during one waits.
  void SetUpdating(int32_t on);
  int32_t IsUpdating() const { return updating_ > 0 ? 1 : 0; }
  // Nothing while held or updating: the repaint is counted instead.
  ResultCode Refresh() override;
  int32_t GetPendingRedrawCount() const { return pendingRedraws_; }
  // With repaints pending: the time is taken, the whole backdrop is
  // invalidated and repainted, the count cleared; 1. Else 0.
  int32_t FlushPendingRedraw();
  // The rest of a press reaches the window even off it.
  void CapturePointer();
  void ReleasePointer();
  int32_t IsPointerCaptured() const { return captured_; }
  CImage* GetBackgroundPattern() const { return background_.GetImage(); }
  uint32_t GetBackgroundColour() const { return background_.colour; }
  void SetBackgroundColour(uint32_t colour) { background_.colour = colour; }
  uint32_t GetLastFlushTime() const { return lastFlushTime_; }

  // ---- the selection display ----
  int32_t GetSelectionBackdropSize(Point* size) override;
  ResultCode RefreshSelectionBackdrop() override { return CBackdrop::Refresh(); }
  CImage8* GetSelectionViewImage() const { return selectionViewImage_; }
  const Rect& GetSelectionDirtyRect() const { return selectionDirty_; }

  // ---- the warning notice ----
  // Shows the notice of a warning message (0xFF0010D1 .. 0xFF0010D9).
  ResultCode ShowWarningNotice(uint32_t message);
  CWidget* GetWarningNotice() const { return notice_; }
  // The notice's fade, driven from the heartbeat.
  void StepWarningNotice();

  // ---- the animation ----
  int32_t GetAnimationState() const { return animationState_; }
  void ToggleAnimation();
  // One step of the running animation (the dialogs' animation timer calls it).
  ResultCode StepAnimation();

  CWidget* GetPaintingArea() const { return paintingArea_; }
  const vCArray<CWidget*>& GetSizeListeners() const { return sizeListeners_; }

 private:
  CXFormOverlayManager* Overlay() const;
  void StopAnimation();
  // The F13..F20 view keys; 1 when handled.
  int32_t ViewKey(int32_t key);
  void ApplyViewStep(uint32_t message, float value);
  void StartAnimationSegment();

  CWidget* paintingArea_ = nullptr;
  vCArray<CWidget*> sizeListeners_;
  CImage8* selectionViewImage_ = nullptr;
  Rect selectionDirty_;
  int32_t selectionDisplay_ = 1;
  vCCmdTarget* uiManager_ = nullptr;
  vCString title_;

  CWidget* notice_ = nullptr;
  CTimeStep noticeFade_;
  int32_t noticeShowing_ = 0;

  int32_t updating_ = 0;
  int32_t pendingRedraws_ = 0;
  int32_t captured_ = 0;
  int32_t pressing_ = 0;
  Point pressAt_;
  uint32_t lastFlushTime_ = 0;
  uint32_t lastCursorUpdate_ = 0;

  // 0 off, 1 requested, 2 running.
  int32_t animationState_ = 0;
  CTimer animationTimer_;
  RandomGen animationRandom_;
  int64_t animationRequestSecond_ = 0;
  uint32_t lastAnimationStep_ = 0;
  int32_t spriteImageId_ = kFirstAnimationColourImageId;
  Vec2 segmentStart_;
  Vec2 segmentEnd_;
  float progress_ = 0.0f;
  float progressStep_ = 0.0f;
  // 0 left, 1 top, 2 right, 3 bottom: where the segment in progress ends.
  int32_t segmentEdge_ = 0;
};
