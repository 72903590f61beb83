/*
 * Runs the main window's root widget: it sets up the painting area and the overlays, takes keys
 * and presses, keeps the view in place on a resize, and steps two timed effects, a fading notice
 * and an idle animation. View values travel through the backbone as pointers packed into two
 * halves of a message, an unflagged send reading the value and a flagged one setting it. Setup in
 * OnWindowCreated must come first, since the resize and press code relies on the widgets it finds.
 * Repaints asked for during a hold are counted, and the heartbeat makes up for them once the hold
 * has ended.
 */
#include "app/core/main_backdrop.h"

#include <algorithm>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/core/backbone.h"
#include "app/core/kdw_app.h"
#include "app/core/transform_overlay.h"
#include "app/core/ui_manager_link.h"
#include "app/document/document.h"
#include "app/document/document_manager.h"
#include "app/document/script_manager.h"
#include "app/tools/perspective/perspective_guides.h"
#include "app/tools/stencils/ruler_rendering.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/image_resources.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/text_widgets/mask_widget.h"
#include "framework/ui/app_win.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/message_hub.h"
#include "framework/ui/tablet_manager.h"
#include "framework/ui/widget_resource.h"
#include "framework/ui/window_base.h"
#include "framework/ui/window_placement.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/input_state.h"
#include "platform/windows.h"

namespace {

// SetSize raises both sides to this, so a request for 10 by 500 becomes 30 by 500 and the images
// made from the size are not empty.
constexpr int32_t kMinimumSide = 30;
constexpr uint32_t kCursorInterval = 20;  // milliseconds
constexpr uint32_t kAnimationInterval = 200;
constexpr float kNoticeFadeMs = 1750.0f;
constexpr float kViewTurnStep = 1.0f / 72.0f;
constexpr float kViewZoomStep = 0.04f;
constexpr int32_t kViewScrollStep = 10;
// Widgets with these ids keep the canvas cursor off even while the pointer is captured or a modal
// widget is up, because IsCanvasCursorArea tests them first.
constexpr int32_t kCursorExemptIds[] = {109205, 122304, static_cast<int32_t>(MakeTypeTag("ksrf"))};
// The floor for the size ToggleWindowSize works out: a window 700 wide would shrink to 630 and
// gets 640 instead.
constexpr int32_t kToggleMinWidth = 640;
constexpr int32_t kToggleMinHeight = 480;

// Borrowed, not owned: the widget tree holds the mask once it is inserted. OnWindowCreated sets
// this, and the backdrop's destructor clears it so that no caller is left with a dead pointer.
CWidget* g_overlayMask = nullptr;

// The F-key view steps wait while further key messages are queued, so that
// a held key moves once by the sum.
int32_t g_turnSteps = 0;
// Negative steps zoom out, positive ones zoom in.
int32_t g_zoomSteps = 0;
Point g_scroll;

CKDWBackbone* Backbone() {
  CKDWApp* app = GetKDWApp();
  return app != nullptr ? app->GetBackbone() : nullptr;
}

// Null before the application or its backbone exists, so callers test the result before using it.
CCanvas* FrontCanvas() {
  CKDWBackbone* backbone = Backbone();
  return backbone != nullptr ? backbone->GetDocumentManager().GetActiveCanvas() : nullptr;
}

CKDWUIManagerLink* UILink(vCCmdTarget** ui) { return GetUIManagerLink(ui); }

// When the application object is not a CAppWin, the key's state is asked of the platform directly;
// ControlDown has no such fallback and answers 0 without an application.
int32_t AltDown() {
  auto* app = dynamic_cast<CAppWin*>(GetApp());
  return app != nullptr ? app->IsAltDown() : (plat::IsAsyncKeyDown(plat::kVirtualKeyMenu) ? 1 : 0);
}

int32_t ControlDown() {
  CAppBase* app = GetApp();
  return app != nullptr ? app->IsControlDown() : 0;
}

// The widget's id, the four-character code ids included.
int32_t IdOf(const CWidget* widget) { return widget != nullptr ? widget->GetResourceId() : 0; }

}  // namespace

CWidget* GetOverlayMaskWidget() { return g_overlayMask; }

CKDWBackdrop::CKDWBackdrop() : noticeFade_(0.0f, 0.0f, 20.0f, 1.0f, 0) {
  // Setting the lowest bit keeps both seed words from being zero, whatever the clocks return.
  animationRandom_.Seed(plat::MillisecondClock() | 1u, static_cast<uint32_t>(plat::CalendarSeconds()) | 1u);
}

CKDWBackdrop::~CKDWBackdrop() {
  // The transform overlay belongs to the backbone and outlives this window's widgets, so it has to
  // let go of its widget first.
  if (CXFormOverlayManager* overlay = Overlay()) overlay->AttachWidget(nullptr);
  if (captured_ != 0) ReleasePointer();
  // A mask under some other backdrop is left alone. The perspective code's pointer is cleared on
  // the same condition, and only if it still names this mask.
  if (g_overlayMask != nullptr && g_overlayMask->IsDescendantOf(this)) {
    if (GetPerspectiveOverlayWidget() == g_overlayMask) SetPerspectiveOverlayWidget(nullptr);
    g_overlayMask = nullptr;
  }
  delete selectionViewImage_;
  selectionViewImage_ = nullptr;
  sizeListeners_.Free();
  // The rulers' glyphs are the program's; they go with the main window.
  ClearRulerGlyphs();
}

CXFormOverlayManager* CKDWBackdrop::Overlay() const {
  CKDWBackbone* backbone = Backbone();
  return backbone != nullptr ? &backbone->GetTransformOverlay() : nullptr;
}

// ---- the window ----

ResultCode CKDWBackdrop::OnAttachedToWindow() { return OnWindowCreated(); }

// Order matters here: the three widgets are looked up before they are changed, so a layout lacking
// one of them fails with the area and overlays untouched. A failure further down returns at once
// and leaves the steps already done in place.
ResultCode CKDWBackdrop::OnWindowCreated() {
  // The 64-bit pointer goes out as two 32-bit halves, the form the backbone messages in this code
  // use for addresses.
  SendToBackboneFlagged(backdrop_msg::kMainWindowCreated, this, ParamLow(ParamFromPointer(this)),
                        ParamHigh(ParamFromPointer(this)));
  uiManager_ = GetGlobalUIManager();
  // The cursor and the controls' hover looks follow the widget under the pointer.
  SetHoverTracking(1);

  CWidget* area = FindById(kPaintingAreaId);
  CWidget* overlayWidget = FindById(kTransformOverlayWidgetId);
  CWidget* symmetryWidget = FindById(kSymmetryControlWidgetId);
  if (area == nullptr || overlayWidget == nullptr || symmetryWidget == nullptr) return kResultResourceNotFound;

  paintingArea_ = area;
  // Relative sizes of 1.0 make the area fill its parent, so a later Layout call from SetSize is
  // enough to fit it to a new window size.
  WidgetLayoutSpec& spec = area->GetLayoutSpec();
  spec.width_value = 1.0f;
  spec.height_value = 1.0f;
  spec.width_relative = 1;
  spec.height_relative = 1;
  spec.x_value = 0.0f;
  spec.y_value = 0.0f;
  (void)area->SetPosition(0, 0, 0);
  area->SetVisible(1, 0);
  area->AddEventMask(0xFFFFFFFFu, 1);
  // A plain widget takes presses only with a threshold above 0.
  if (area->GetHitOpacity() == 0) area->SetHitOpacity(255);
  // The listeners are laid out and told of a resize in the order they are added: painting area,
  // transform overlay, symmetry control.
  if (sizeListeners_.Add(area) != kResultSuccess) return kResultOutOfMemory;

  if (CXFormOverlayManager* overlay = Overlay()) overlay->AttachWidget(overlayWidget);

  symmetryWidget->SetHitOpacity(256);
  auto* mask = new CMaskWidget();
  if (mask == nullptr) return kResultOutOfMemory;
  mask->SetColour(0x00000000u, 0);
  WidgetLayoutSpec& maskSpec = mask->GetLayoutSpec();
  maskSpec.width_value = 1.0f;
  maskSpec.height_value = 1.0f;
  maskSpec.width_relative = 1;
  maskSpec.height_relative = 1;
  // The mask goes in at the symmetry control's own index under the same parent, which makes the
  // two neighbours in the child order. Without a parent the backdrop itself takes the mask.
  CWidget* symmetryParent = symmetryWidget->GetParent() != nullptr ? symmetryWidget->GetParent() : this;
  const ResultCode inserted = symmetryParent->InsertChild(mask, symmetryParent->IndexOfChild(symmetryWidget), 0);
  // The mask is destroyed here only while it has no parent. Once a parent holds it, deleting it
  // here would leave that parent with a dead child, so setup goes on even if the insert reported
  // an error.
  if (inserted != kResultSuccess && mask->GetParent() == nullptr) {
    mask->destroy(1);
    return inserted;
  }
  mask->SetVisible(1, 0);
  mask->SetHitOpacity(256);
  g_overlayMask = mask;
  SetPerspectiveOverlayWidget(mask);

  if (CXFormOverlayManager* overlay = Overlay()) {
    overlay->SetHandleImages(NewImageFromResource(kCornerHandleImageId, nullptr, nullptr),
                             NewImageFromResource(kEdgeHandleImageId, nullptr, nullptr));
  }

  if (sizeListeners_.Add(overlayWidget) != kResultSuccess) return kResultOutOfMemory;
  if (sizeListeners_.Add(symmetryWidget) != kResultSuccess) return kResultOutOfMemory;

  vCCmdTarget* ui = nullptr;
  if (CKDWUIManagerLink* link = UILink(&ui)) {
    int32_t colour = -1;
    // A failed read may have touched the variable, so it is put back to -1. That value stands for
    // no colour chosen, whether the read failed or the record itself holds -1, and selects the
    // default.
    if (link->ReadRecord(ui, kRecordWorkspaceColour, &colour, sizeof(colour)) != kResultSuccess) colour = -1;
    background_.colour = colour == -1 ? kDefaultWorkspaceColour : static_cast<uint32_t>(colour);
    ClearBackgroundImage();
  }
  UpdateTitle();
  return kResultSuccess;
}

// Messages not listed here return success, so a sender cannot tell an ignored message from one
// that was acted on.
ResultCode CKDWBackdrop::HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) {
  using namespace backdrop_msg;
  switch (message) {
    case kCursorQuery:
    case kOverlayVisible:
    case kOverlaySessionQuery:
      // The overlay's own result goes back to the sender; without an overlay the query counts as a
      // success with nothing filled in.
      if (CXFormOverlayManager* overlay = Overlay()) return overlay->HandleMessage(message, sender, low, high, set);
      return kResultSuccess;
    case kToggleAnimation:
      ToggleAnimation();
      return kResultSuccess;
    case kPaintingSaved:
      UpdateTitle();
      return kResultSuccess;
    case kRefreshBackdrop:
      // This calls the base class directly and so passes by the hold test and the pending count in
      // this class's Refresh.
      if (set == 1) (void)CBackdrop::Refresh();
      return kResultSuccess;
    case 0xFF0010D1u:
    case 0xFF0010D2u:
    case 0xFF0010D4u:
    case 0xFF0010D6u:
    case 0xFF0010D7u:
    case 0xFF0010D8u:
    case 0xFF0010D9u:
      (void)ShowWarningNotice(message);
      return kResultSuccess;
    case kDocumentToFront: {
      UpdateTitle();
      auto* document = dynamic_cast<CDocument*>(sender);
      // The outline is redrawn only if there is a bitmap to draw it in and the canvas that came
      // forward has an active selection. The cast gives null for a sender that is not a document,
      // which then just updates the title.
      if (document != nullptr && GetOutlineBitmap() != nullptr && document->canvas != nullptr &&
          document->canvas->GetActiveSelectionMask() != nullptr) {
        (void)GetCanvasSelectionServices()->DrawSelectionOutline(document->canvas, this, 0, 1);
      }
      return kResultSuccess;
    }
    default:
      return kResultSuccess;
  }
}

// ---- the title ----

vCString ComposeWindowTitle(const vCString& base, const vCString& product, const vCString* paintingName) {
  // A missing string shows its mark at the start.
  const vCString text = IsMissingString(base) || base.GetLength() < 2 ? vCString(u"Tintora 5") : base;
  // The title text ends in a two-character tail. Without a painting one character is cut and the
  // product name joins on; with a painting both go before the dash and the name. The length test
  // above keeps the cut from going below zero.
  if (paintingName == nullptr) return text.Left(text.GetLength() - 1) + product;
  return text.Left(text.GetLength() - 2) + vCString(u" - ") + *paintingName;
}

// The backbone writes the front document's address through the pointer it is sent; if it writes
// none, the pointer stays null and the title shows the product name instead of a painting's.
void CKDWBackdrop::UpdateTitle() {
  CWindowBase* window = GetMainWindow();
  if (window == nullptr) return;
  CDocument* front = nullptr;
  const int64_t param = ParamFromPointer(&front);
  SendToBackbone(backdrop_msg::kFrontDocument, this, ParamLow(param), ParamHigh(param));
  title_ = ComposeWindowTitle(AppString(kdw::kWindowTitleText), AppString(kdw::kProductNameText),
                              front != nullptr ? &front->projectInfo.name : nullptr);
  (void)window->SetTitle(title_);
}

// ---- keys ----

int32_t CKDWBackdrop::OnKeyDown(CWidget** out, int32_t key) {
  // While the animation is waiting or running, a key does nothing but end it: the press is
  // consumed and reaches neither the shortcuts nor the panes.
  if (animationState_ != 0) {
    StopAnimation();
    if (out != nullptr) *out = this;
    return 0;
  }
  // Keys are offered in turn to the backbone's shortcuts, the top pane and then the cases below.
  // The high half repeats the key's sign, so a negative key code stays negative when the halves
  // are joined.
  const ResultCode shortcut = SendToBackboneFlagged(backdrop_msg::kKeyToBackbone, this, key, key < 0 ? -1 : 0);
  if (shortcut == kResultHandled) {
    if (out != nullptr) *out = this;
    return 0;
  }
  // Anything but success or handled is an error and goes back to the caller, with no widget named
  // as the taker.
  if (shortcut != kResultSuccess) return shortcut;
  vCCmdTarget* ui = nullptr;
  if (CKDWUIManagerLink* link = UILink(&ui)) {
    if (link->PassKeyToTopPane(ui, key) != 0) {
      if (out != nullptr) *out = this;
      return 0;
    }
  }
  int32_t handled = 0;
  switch (key) {
    case 27: {
      SendToBackboneFlagged(backdrop_msg::kEscape, nullptr, 0, 0);
      CCanvas* canvas = FrontCanvas();
      if (canvas != nullptr && canvas->document != nullptr && canvas->document->scriptManager != nullptr) {
        CScriptManager* script = canvas->document->scriptManager;
        if (script->annotations != nullptr) script->annotations->StopAudio();
        // Escape is how a painter gets the program back from a script that
        // plays on and on.
        if (script->GetState() == kScriptPlaying) script->SetPaused(1);
      }
      handled = 1;
      break;
    }
    case kKeyCodePageUp:
    case kKeyCodePageDown: {
      CCanvas* canvas = FrontCanvas();
      // The key counts as taken only if a wall was selected, so without a canvas or a wall to move
      // to it stays free for others.
      if (canvas != nullptr && canvas->document != nullptr)
        handled = canvas->document->perspective.SelectNextWall(key == kKeyCodePageUp ? 1 : 0, nullptr) != 0 ? 1 : 0;
      break;
    }
    case kKeyCodeF1 + 3:  // F4
      // F4 alone is not taken; Alt is tested before Control, so with both held the program quits
      // rather than closing the document.
      if (AltDown() != 0) {
        if (CAppBase* app = GetApp()) app->Quit();
        handled = 1;
      } else if (ControlDown() != 0) {
        SendToBackboneFlagged(backdrop_msg::kCloseFrontDocument, nullptr, 0, 0);
        handled = 1;
      }
      break;
    case kKeyCodeF1 + 10:  // F11
    case kKeyCodeF1 + 11:  // F12
      // These two are marked as taken though nothing is done with them here.
      handled = 1;
      break;
    default:
      handled = ViewKey(key);
      break;
  }
  // The return value is 0 either way, so a caller learns that the key was used by finding this
  // widget in out.
  if (handled != 0 && out != nullptr) *out = this;
  return 0;
}

// Sends one new rotation or zoom to the backbone. The value's address is that of the parameter, so
// it is valid only until this call returns and a receiver must read it during the message.
void CKDWBackdrop::ApplyViewStep(uint32_t message, float value) {
  CCanvas* canvas = FrontCanvas();
  if (canvas == nullptr) return;
  HoldBackdrop hold(this);
  canvas->SuspendView();
  // The same message brackets the change: low 0 opens it and low 1 closes it after the canvas has
  // been notified. An early return between the two would leave the bracket open.
  SendToBackboneFlagged(backdrop_msg::kViewChangeBracket, this, 0, 0);
  {
    // The canvas is marked busy only around the change itself; the inner block ends that before
    // NotifyChanged runs.
    CanvasBusyGuard busy(canvas);
    SendToBackboneFlagged(message, this, ParamLow(ParamFromPointer(&value)), ParamHigh(ParamFromPointer(&value)));
  }
  (void)canvas->NotifyChanged();
  SendToBackboneFlagged(backdrop_msg::kViewChangeBracket, this, 1, 0);
  // The hold ends before the refresh, so the whole step reaches the screen as a single repaint.
  hold.ReleaseBackdropHold();
  (void)CBackdrop::Refresh();
  if (CDocument* document = canvas->document) {
    // A script being recorded gets the new transform, or playing it back would lack this change of
    // view.
    if (document->scriptManager != nullptr && document->scriptManager->GetState() == kScriptRecording)
      (void)document->scriptManager->WriteCanvasXForm(canvas);
  }
}

int32_t CKDWBackdrop::ViewKey(int32_t key) {
  const int32_t f = key - kKeyCodeF1 + 1;  // 13 for F13
  // F13 to F16 turn and zoom and need Alt; F17 to F20 scroll with or without it. Returning 0
  // leaves the key untaken.
  if (f < 13 || f > 20) return 0;
  CCanvas* canvas = FrontCanvas();
  if (canvas == nullptr) return 0;
  if (f <= 16) {
    if (AltDown() == 0) return 0;
    if (f <= 14) {
      float rotation = 0.0f;
      const int64_t param = ParamFromPointer(&rotation);
      SendToBackbone(backdrop_msg::kViewRotation, this, ParamLow(param), ParamHigh(param));
      // Turn and zoom steps are applied at once, so their counters are back at 0 before the key
      // returns; the scroll keys are the ones that gather.
      g_turnSteps += f == 13 ? 1 : -1;
      rotation += static_cast<float>(g_turnSteps) * kViewTurnStep;
      g_turnSteps = 0;
      ApplyViewStep(backdrop_msg::kViewRotation, rotation);
    } else {
      float zoom = canvas->zoom;
      const int64_t param = ParamFromPointer(&zoom);
      SendToBackbone(backdrop_msg::kViewZoom, this, ParamLow(param), ParamHigh(param));
      g_zoomSteps += f == 15 ? -1 : 1;
      // Zoom stays between 0.05 and 8: a step in from 7.98 would give 8.02 and ends at 8.
      zoom = std::clamp(zoom + static_cast<float>(g_zoomSteps) * kViewZoomStep, 0.05f, 8.0f);
      g_zoomSteps = 0;
      ApplyViewStep(backdrop_msg::kViewZoom, zoom);
    }
    return 1;
  }
  if (canvas->viewWidget == nullptr) return 0;
  switch (f) {
    case 17: g_scroll.x += kViewScrollStep; break;
    case 18: g_scroll.x -= kViewScrollStep; break;
    case 19: g_scroll.y -= kViewScrollStep; break;
    default: g_scroll.y += kViewScrollStep; break;
  }
  // The keys of a held key come faster than the view redraws: they add up
  // and move the view once the queue holds no more.
  CWindowBase* window = GetMainWindow();
  plat::Message waiting;
  // A waiting key-down message of whatever key puts the move off, and the key still counts as
  // taken. With three F17 presses queued, the first two add 10 each and the third moves the view
  // by 30.
  if (window != nullptr && window->GetWindowHandle() != nullptr &&
      plat::PeekMessage(waiting, window->GetWindowHandle(), plat::kKeyDownMessage, plat::kKeyDownMessage, false))
    return 1;
  Point origin;
  const int64_t param = ParamFromPointer(&origin);
  SendToBackbone(backdrop_msg::kViewOrigin, this, ParamLow(param), ParamHigh(param));
  // The origin is read afresh just before the move, so the gathered distance is added to where the
  // view is now, not to where it was at the first key.
  origin.x += g_scroll.x;
  origin.y += g_scroll.y;
  // Cleared before the move is sent, so the same distance cannot be applied twice.
  g_scroll = Point{};
  HoldBackdrop hold(this);
  SendToBackboneFlagged(backdrop_msg::kViewOrigin, this, ParamLow(param), ParamHigh(param));
  hold.ReleaseBackdropHold();
  (void)CBackdrop::Refresh();
  if (CDocument* document = canvas->document) {
    if (document->scriptManager != nullptr && document->scriptManager->GetState() == kScriptRecording)
      (void)document->scriptManager->WriteCanvasXForm(canvas);
  }
  return 1;
}

// ---- size ----

ResultCode CKDWBackdrop::SetSize(int32_t width, int32_t height, int32_t refresh) {
  const int32_t oldWidth = GetWidth();
  const int32_t oldHeight = GetHeight();
  Vec2 centre;
  bool keepCentre = false;
  // The first sizing has no old size and no painting area to measure from, so no centre is kept
  // then.
  if (oldWidth > 0 && oldHeight > 0 && paintingArea_ != nullptr) {
    Point origin;
    const int64_t param = ParamFromPointer(&origin);
    SendToBackbone(backdrop_msg::kViewOrigin, this, ParamLow(param), ParamHigh(param));
    // The point at the window's middle, measured from the view's origin, is kept across the
    // resize. With an old width of 800 and origin 100 it is 300; at a new width of 1000 the origin
    // becomes 500 - 300 = 200.
    centre = Vec2{static_cast<float>(oldWidth / 2 - origin.x), static_cast<float>(oldHeight / 2 - origin.y)};
    keepCentre = true;
  }
  width = std::max(width, kMinimumSide);
  height = std::max(height, kMinimumSide);
  // The base class is told not to refresh, since the images and the view do not match the new size
  // yet.
  const ResultCode sized = CBackdrop::SetSize(width, height, 0);
  if (sized != kResultSuccess) return sized;

  // The old selection image is dropped, not resized, so its contents are lost. If the new one
  // cannot be made the member stays null, and EnsureSelectionImageSize can create it later.
  delete selectionViewImage_;
  selectionViewImage_ = new CImage8(width, height);
  if (selectionViewImage_ == nullptr || selectionViewImage_->HasPixels() == 0) {
    delete selectionViewImage_;
    selectionViewImage_ = nullptr;
    return kResultOutOfMemory;
  }
  if (SizeOutlineBitmap(width, height) != kResultSuccess) return kResultOutOfMemory;
  selectionDirty_ = Rect{};

  {
    // The view, the panes and the listeners all change under one hold; the refresh comes after
    // this block has ended it.
    HoldBackdrop hold(this);
    if (keepCentre) {
      Point origin{width / 2 - static_cast<int32_t>(centre.x), height / 2 - static_cast<int32_t>(centre.y)};
      const int64_t param = ParamFromPointer(&origin);
      SendToBackboneFlagged(backdrop_msg::kViewOrigin, this, ParamLow(param), ParamHigh(param));
    }
    vCCmdTarget* ui = nullptr;
    if (CKDWUIManagerLink* link = UILink(&ui)) link->NotifyBackdropResized(ui, oldWidth, oldHeight);
    for (int32_t i = 0; i < sizeListeners_.count; ++i) {
      // Layout comes before the message, so a listener already has its new size when it is told
      // the old one.
      if (CWidget* listener = sizeListeners_.data[i]) {
        (void)listener->Layout(0);
        (void)listener->DispatchMessage(backdrop_msg::kBackdropResized, this, oldWidth, oldHeight);
      }
    }
  }
  if (refresh != 0) (void)CBackdrop::Refresh();

  vCCmdTarget* ui = nullptr;
  if (CKDWUIManagerLink* link = UILink(&ui)) {
    CWindowBase* window = GetMainWindow();
    const bool minimised = window != nullptr && window->GetWindowHandle() != nullptr &&
                           plat::IsNativeWindowMinimised(window->GetWindowHandle());
    // A minimised window's size is not passed on, or it would later be offered as the size to
    // restore.
    if (!minimised) link->SetRestoreSize(ui, width, height);
  }
  return kResultSuccess;
}

// A window that is not maximised is made to fill the screen. A maximised one shrinks to its saved
// size or to nine tenths of its present size, so 1920 by 1080 becomes 1728 by 972.
ResultCode CKDWBackdrop::ToggleWindowSize() {
  CWindowBase* window = GetMainWindow();
  if (window == nullptr) return kResultSuccess;
  if (window->IsMaximised() == 0) {
    (void)window->ApplyPlacement(kPlaceFill, 0.0f, 0.0f, nullptr, 1);
    return kResultSuccess;
  }
  int32_t w = std::max(static_cast<int32_t>(std::lround(GetWidth() * 0.9)), kToggleMinWidth);
  int32_t h = std::max(static_cast<int32_t>(std::lround(GetHeight() * 0.9)), kToggleMinHeight);
  vCCmdTarget* ui = nullptr;
  CKDWUIManagerLink* link = UILink(&ui);
  if (GetWidth() > 1024 && link != nullptr) {
    Point saved;
    link->GetRestoreSize(ui, &saved.x, &saved.y);
    Rect area;
    GetMonitorWorkArea(&area, nullptr);
    // The saved size is used if it is smaller than the work area in at least one direction: 1200
    // by 1040 will do for an area of 1920 by 1040. One that fills the area both ways would bring
    // no visible change, so the computed size replaces it.
    if (saved.x > 0 && saved.y > 0 && (saved.x < area.right - area.left || saved.y < area.bottom - area.top)) {
      w = saved.x;
      h = saved.y;
    } else {
      link->SetRestoreSize(ui, w, h);
    }
  }
  (void)window->CentreWithSize(w, h, 1);
  return kResultSuccess;
}

// Makes the selection image at least as large as both the request and the window. A Resize failure
// keeps the existing image object; a failed creation leaves the member null.
ResultCode CKDWBackdrop::EnsureSelectionImageSize(int32_t width, int32_t height, int32_t growOnly) {
  int32_t w = std::max(width, GetWidth());
  int32_t h = std::max(height, GetHeight());
  // With growOnly at 0 the present size is a lower limit too, so the image cannot shrink; with
  // another value it may come down to the larger of request and window.
  if (growOnly == 0 && selectionViewImage_ != nullptr) {
    w = std::max(w, selectionViewImage_->GetWidth());
    h = std::max(h, selectionViewImage_->GetHeight());
  }
  if (selectionViewImage_ != nullptr && selectionViewImage_->GetWidth() == w && selectionViewImage_->GetHeight() == h)
    return kResultSuccess;
  if (selectionViewImage_ != nullptr) {
    const ResultCode resized = selectionViewImage_->Resize(w, h);
    if (resized != kResultSuccess) return resized;
  } else {
    selectionViewImage_ = new CImage8(w, h);
    if (selectionViewImage_ == nullptr || selectionViewImage_->HasPixels() == 0) {
      delete selectionViewImage_;
      selectionViewImage_ = nullptr;
      return kResultCreateFailed;
    }
  }
  // Sent only after the image was really resized or created; an image that already fits returns
  // earlier without a message.
  SendToUIManagerFlagged(backdrop_msg::kSelectionImageResized, this, 0, 0);
  return kResultSuccess;
}

int32_t CKDWBackdrop::GetSelectionBackdropSize(Point* size) {
  if (GetWidth() <= 0 || GetHeight() <= 0) return 0;
  *size = Point{GetWidth(), GetHeight()};
  return 1;
}

// ---- input ----

int32_t CKDWBackdrop::DispatchLeftDown(CWidget** out, Point point) {
  // A press handed on inside another one's handling (a loop that pumps
  // messages) is the one being handled until it returns.
  struct PressHeld {
    CKDWBackdrop& backdrop;
    const int32_t pressing;
    // The outer press's state and place are copied here and put back by the destructor, so they
    // return on every way out, including the direct call to the handler.
    const Point at;
    PressHeld(CKDWBackdrop& b, Point point) : backdrop(b), pressing(b.pressing_), at(b.pressAt_) {
      backdrop.pressing_ = 1;
      backdrop.pressAt_ = point;
    }
    ~PressHeld() {
      backdrop.pressing_ = pressing;
      backdrop.pressAt_ = at;
    }
  } held(*this, point);
  CAppBase* app = GetApp();
  TabletManager* tablet = app != nullptr ? app->GetTabletManager() : nullptr;
  // The short way needs an open pen device, no modal widget, and the painting area itself on top
  // at that point. If one of these fails, or the area has no press handler, the base class
  // dispatches the press.
  if (tablet != nullptr && tablet->PenDeviceOpen() && TopModalWidget() == nullptr && paintingArea_ != nullptr &&
      ChildAtPoint(point) == paintingArea_) {
    // A pen press on the canvas must not wait for the hit tests of the
    // widgets over it.
    Point local = point;
    paintingArea_->RootToLocal(&local);
    if (auto handler = reinterpret_cast<PointHandler>(paintingArea_->GetHandlerFunction(kEventLeftDown)))
      return handler(paintingArea_->GetHandlerContext(kEventLeftDown), paintingArea_, out, local);
  }
  return CBackdrop::DispatchLeftDown(out, point);
}

bool CKDWBackdrop::GetPressBeingDispatched(Point* at) const {
  if (pressing_ == 0) return false;
  if (at != nullptr) *at = pressAt_;
  return true;
}

// The order of the tests is the rule: exempt widgets refuse first, then a capture or a modal
// widget claims the cursor whatever lies under the pointer, and only then does the hovered widget
// decide.
int32_t CKDWBackdrop::IsCanvasCursorArea() {
  CWidget* hover = GetHoverWidget();
  const int32_t id = IdOf(hover);
  for (const int32_t exempt : kCursorExemptIds)
    if (hover != nullptr && id == exempt) return 0;
  CAppBase* app = GetApp();
  if (captured_ != 0 || (app != nullptr && app->GetModalCount() > 0)) return 1;
  if (hover == nullptr) return 0;
  if (hover == paintingArea_ || id == kPaintingAreaId) return 1;
  // The tool cursor widget answers for itself through message 0; a result other than 0 means the
  // canvas cursor applies.
  if (id == kToolCursorWidgetId) return hover->DispatchMessage(0, this, 0, 0) != 0 ? 1 : 0;
  return 0;
}

// ---- repaints ----

void CKDWBackdrop::SetUpdating(int32_t on) {
  if (on != 0) {
    // A count and not a flag, so nested updates keep repaints back until the outermost ends. A
    // surplus call to end is ignored.
    ++updating_;
  } else if (updating_ > 0) {
    --updating_;
  }
}

// While held or updating, this paints nothing, counts the request and reports success, so success
// does not mean the screen is current.
ResultCode CKDWBackdrop::Refresh() {
  if (IsHeld() != 0 || updating_ > 0) {
    ++pendingRedraws_;
    return kResultSuccess;
  }
  const ResultCode code = CBackdrop::Refresh();
  // What was asked for while held lies in the dirty region just painted, so
  // the picture has caught up. A count left standing would make the next
  // press look aimed at an old picture and drop it: after an open, which
  // holds the backdrop while it loads, the painter's first stroke was lost.
  if (code == kResultSuccess && IsReady() != 0) pendingRedraws_ = 0;
  return code;
}

int32_t CKDWBackdrop::FlushPendingRedraw() {
  if (pendingRedraws_ <= 0) return 0;
  lastFlushTime_ = plat::MillisecondClock();
  // Cleared before refreshing: if the backdrop is still held, Refresh counts the request again and
  // it is not lost. The result is 1 in that case too.
  pendingRedraws_ = 0;
  InvalidateFrame(0);
  (void)Refresh();
  return 1;
}

void CKDWBackdrop::CapturePointer() {
  CWindowBase* window = GetWindow();
  if (window == nullptr || window->GetWindowHandle() == nullptr) return;
  // The flag is set only when the platform grants the capture, so it tells whether there is one to
  // give back.
  if (plat::SetCapture(window->GetWindowHandle())) captured_ = 1;
}

void CKDWBackdrop::ReleasePointer() {
  if (captured_ == 0) return;
  // The flag drops before the platform call, so code run from inside that call already sees the
  // capture as ended.
  captured_ = 0;
  plat::ReleaseCapture();
}

// ---- heartbeat ----

int32_t CKDWBackdrop::DispatchHeartbeat() {
  const int32_t handled = CBackdrop::DispatchHeartbeat();
  // The notice fades from here and not from OnHeartbeat, where the animation is stepped.
  StepWarningNotice();
  // A repaint asked for while held waits in the dirty region until something
  // refreshes again. Nothing may: the hold of a closing prompt's repaint, say,
  // ends with no refresh after it, and the painter's next press would then
  // only catch the picture up and lose its stroke.
  if (pendingRedraws_ > 0 && IsHeld() == 0 && updating_ == 0) (void)Refresh();
  return handled;
}

int32_t CKDWBackdrop::OnHeartbeat() {
  const uint32_t now = plat::MillisecondClock();
  vCCmdTarget* ui = nullptr;
  CKDWUIManagerLink* link = UILink(&ui);
  // Unsigned subtraction keeps this right when the clock wraps: a last time 10 below the wrap and
  // a present time of 5 give 15, which is not yet due.
  if (now - lastCursorUpdate_ > kCursorInterval) {
    // A pane lies over this window: the pointer over it is the pane's, not
    // the canvas's under it.
    CWidget* const foreign = GetForeignHoverWidget();
    if (link != nullptr) link->UpdateCursor(ui, foreign != nullptr ? foreign : GetHoverWidget());
    lastCursorUpdate_ = now;
  }
  if (link != nullptr) link->FlushClosedPanes(ui);
  if (animationState_ != 0) (void)StepAnimation();
  return 0;
}

// ---- the warning notice ----

ResultCode CKDWBackdrop::ShowWarningNotice(uint32_t message) {
  int32_t icon = 0;
  int32_t text = 0;
  // Picks an icon and a text entry for each code. Two codes share one pair, and a code not listed
  // keeps entry 0 for both.
  switch (message) {
    case 0xFF0010D2u: icon = 1; text = 1; break;
    case 0xFF0010D4u:
    case 0xFF0010D9u: icon = 2; text = 5; break;
    case 0xFF0010D6u: icon = 2; text = 2; break;
    case 0xFF0010D7u: icon = 3; text = 3; break;
    case 0xFF0010D8u: icon = 4; text = 4; break;
    default: break;
  }
  // The notice is created on the first warning and then reused; fading out hides it without
  // destroying it. If it cannot be added it is destroyed and the member cleared, so the next
  // warning tries again.
  if (notice_ == nullptr) {
    notice_ = NewWidget(kWarningNoticeId, nullptr, nullptr);
    if (notice_ == nullptr) return kResultCreateFailed;
    const ResultCode added = AddChild(notice_, 0);
    if (added != kResultSuccess) {
      notice_->destroy(1);
      notice_ = nullptr;
      return added;
    }
  }
  auto* iconWidget = dynamic_cast<CImWidget*>(notice_->FindById(kWarningNoticeIconId));
  auto* textWidget = dynamic_cast<CTxWidget*>(notice_->FindById(kWarningNoticeTextId));
  if (iconWidget != nullptr) (void)iconWidget->SetImageIndex(icon, 0, 0);
  if (textWidget != nullptr) (void)textWidget->SelectTextListEntry(text, 1, 0);
  int32_t width = 64;
  // Icon and text are set before measuring, so the width follows what is shown. An icon 48 wide
  // puts the text at 68; if the text then ends at 268 the notice is 278 wide. Without both parts
  // it stays at 64.
  if (iconWidget != nullptr && textWidget != nullptr) {
    (void)textWidget->SetPosition(iconWidget->GetWidth() + 20, textWidget->GetPosition().y, 0);
    width = textWidget->GetFrame().right + 10;
  }
  (void)notice_->SetSize(width, notice_->GetHeight(), 0);
  (void)notice_->SetPosition((GetWidth() - width) / 2, (GetHeight() - notice_->GetHeight()) / 2, 0);
  notice_->SetOpacity(255, 0);
  notice_->SetVisible(1, 0);
  (void)notice_->MakeFirstChild(0);
  // A warning that arrives during a fade starts it again from full opacity, now with the new icon
  // and text.
  noticeFade_.Start(255.0f, 0.0f, kNoticeFadeMs, 20.0f);
  noticeShowing_ = 1;
  notice_->InvalidateFrame(1);
  return kResultSuccess;
}

void CKDWBackdrop::StepWarningNotice() {
  if (notice_ == nullptr || noticeShowing_ == 0) return;
  // Rounding means that a value below 0.5 already counts as gone. The notice is then hidden and
  // its flag cleared, which makes later heartbeats return early.
  const int32_t level = static_cast<int32_t>(std::lround(noticeFade_.GetValue()));
  if (level <= 0) {
    noticeShowing_ = 0;
    notice_->SetVisible(0, 1);
    return;
  }
  // The opacity is set only when the rounded level has changed, which spares a redraw on
  // heartbeats that make no visible difference.
  if (level < 255 && static_cast<uint32_t>(level) != notice_->GetOpacity()) notice_->SetOpacity(level, 1);
}

// ---- the animation ----

void CKDWBackdrop::ToggleAnimation() {
  if (animationState_ != 0) {
    StopAnimation();
    return;
  }
  // State 1 is waiting, 2 is running and 0 is off. StepAnimation makes the change from 1 to 2.
  animationState_ = 1;
  animationRequestSecond_ = plat::CalendarSeconds();
  animationTimer_.Reset();
}

void CKDWBackdrop::StopAnimation() {
  animationState_ = 0;
  // The sprites were painted straight into the window's image, so the whole frame is invalidated
  // to wipe them off.
  InvalidateFrame(0);
  (void)CBackdrop::Refresh();
}

// Begins a new straight run where the last one ended and leads it to a random point on a different
// edge: 0 is left, 1 top, 2 right and 3 bottom.
void CKDWBackdrop::StartAnimationSegment() {
  const float w = static_cast<float>(GetWidth());
  const float h = static_cast<float>(GetHeight());
  segmentStart_ = segmentEnd_;
  int32_t edge = segmentEdge_;
  // A segment along the edge it starts from would not cross the window.
  while (edge == segmentEdge_) edge = static_cast<int32_t>(animationRandom_.Next16() % 4u);
  switch (edge) {
    case 0: segmentEnd_ = Vec2{0.0f, animationRandom_.NextFloat() * h}; break;
    case 1: segmentEnd_ = Vec2{animationRandom_.NextFloat() * w, 0.0f}; break;
    case 2: segmentEnd_ = Vec2{w, animationRandom_.NextFloat() * h}; break;
    default: segmentEnd_ = Vec2{animationRandom_.NextFloat() * w, h}; break;
  }
  segmentEdge_ = edge;
  const float dx = segmentEnd_.x - segmentStart_.x;
  const float dy = segmentEnd_.y - segmentStart_.y;
  const float length = std::sqrt(dx * dx + dy * dy);
  // Steps are about 50 pixels apart: a run of 500 pixels gives a step of 0.1. A run of 50 or less
  // gets a step of 1, which also avoids dividing by a length of zero.
  progressStep_ = length > 50.0f ? 1.0f / (length / 50.0f) : 1.0f;
  progress_ = animationRandom_.NextFloat() * progressStep_ * 0.5f;
}

ResultCode CKDWBackdrop::StepAnimation() {
  if (animationState_ == 1) {
    // Waiting ends when the calendar second differs from that of the request, so the delay is at
    // most about a second and can be much shorter.
    if (plat::CalendarSeconds() == animationRequestSecond_) return kResultSuccess;
    animationState_ = 2;
    segmentEdge_ = 0;
    segmentEnd_ = Vec2{0.0f, animationRandom_.NextFloat() * static_cast<float>(GetHeight())};
    // A value past 1 makes the test below start a segment at once, from the point just chosen on
    // the left edge.
    progress_ = 2.0f;
    spriteImageId_ = kFirstAnimationColourImageId + static_cast<int32_t>(animationRandom_.Next16() % 5u);
    // Set back by more than the interval, so the first sprite is drawn in this same call.
    lastAnimationStep_ = plat::MillisecondClock() - kAnimationInterval - 1;
  }
  if (animationState_ != 2) return kResultSuccess;
  const uint32_t now = plat::MillisecondClock();
  if (now - lastAnimationStep_ < kAnimationInterval) return kResultSuccess;
  lastAnimationStep_ = now;
  if (progress_ >= 1.0f) StartAnimationSegment();

  CImage* sprite = NewImageFromResource(kAnimationSpriteImageId, nullptr, nullptr);
  CImage* colours = NewImageFromResource(spriteImageId_, nullptr, nullptr);
  CImage* window = GetWindowImage();
  // Sprite and colour picture are loaded anew for each step and deleted on both ways out; deleting
  // a null one does nothing. The window image is borrowed and must not be deleted.
  if (sprite == nullptr || colours == nullptr || window == nullptr) {
    delete sprite;
    delete colours;
    StopAnimation();
    return kResultSuccess;
  }
  uint32_t primary = 0xFF000000u;
  const int64_t param = ParamFromPointer(&primary);
  SendToBackbone(backdrop_msg::kPrimaryColour, this, ParamLow(param), ParamHigh(param));
  const Vec2 at{segmentStart_.x + (segmentEnd_.x - segmentStart_.x) * progress_,
                segmentStart_.y + (segmentEnd_.y - segmentStart_.y) * progress_};
  const double angle = std::atan2(segmentEnd_.y - segmentStart_.y, segmentEnd_.x - segmentStart_.x);
  // The sprite turned along the segment, each of its pixels the primary
  // colour blended with the colour picture by the sprite's alpha.
  CImNav spriteNav(sprite);
  CImNav colourNav(colours);
  CImNav windowNav(window);
  Rect drawn{static_cast<int32_t>(at.x) - spriteNav.GetWidth(), static_cast<int32_t>(at.y) - spriteNav.GetHeight(),
             static_cast<int32_t>(at.x) + spriteNav.GetWidth(), static_cast<int32_t>(at.y) + spriteNav.GetHeight()};
  // Clipping to the window keeps the row and column indexes below within the image; a sprite
  // wholly outside gives an empty rectangle and is skipped.
  drawn = ClipRectToRect(drawn, Rect{0, 0, windowNav.GetWidth(), windowNav.GetHeight()});
  if (spriteNav.IsValid() && colourNav.IsValid() && windowNav.IsValid() && !drawn.IsEmpty()) {
    // The loop goes over window pixels and turns each back by the angle to find its sprite pixel,
    // which leaves no holes. On a run straight down, the pixel 10 below the centre reads the
    // sprite about 10 to the right of its middle, so the sprite's right side leads.
    const double c = std::cos(-angle);
    const double s = std::sin(-angle);
    const double hw = spriteNav.GetWidth() / 2.0;
    const double hh = spriteNav.GetHeight() / 2.0;
    for (int32_t y = drawn.top; y < drawn.bottom; ++y) {
      uint32_t* row = windowNav.GetRow(y);
      for (int32_t x = drawn.left; x < drawn.right; ++x) {
        const double dx = x - at.x;
        const double dy = y - at.y;
        const int32_t sx = static_cast<int32_t>(std::floor(dx * c - dy * s + hw));
        const int32_t sy = static_cast<int32_t>(std::floor(dx * s + dy * c + hh));
        if (sx < 0 || sy < 0 || sx >= spriteNav.GetWidth() || sy >= spriteNav.GetHeight()) continue;
        const uint32_t p = spriteNav.GetRow(sy)[sx];
        const uint32_t alpha = p >> 24;
        if (alpha == 0) continue;
        // Where the colour picture is smaller than the sprite, the tint is the primary colour
        // itself, and mixing that with itself changes nothing whatever its alpha.
        const uint32_t tint =
            sx < colourNav.GetWidth() && sy < colourNav.GetHeight() ? colourNav.GetRow(sy)[sx] : primary;
        uint32_t out = 0xFF000000u;
        for (int32_t shift = 0; shift < 24; shift += 8) {
          const uint32_t a = (primary >> shift) & 0xFFu;
          const uint32_t b = (tint >> shift) & 0xFFu;
          // The tint's alpha sets its share: primary 200 and tint 100 at alpha 51 give (200 * 204
          // + 100 * 51) / 255 = 180.
          const uint32_t mixed = (a * (255 - (tint >> 24)) + b * (tint >> 24)) / 255;
          const uint32_t under = (row[x] >> shift) & 0xFFu;
          // The sprite's alpha then lays that over the window: 60 underneath and 180 on top at
          // alpha 85 give 100. The result is kept opaque.
          out |= ((under * (255 - alpha) + mixed * alpha) / 255) << shift;
        }
        row[x] = out;
      }
    }
    vCArray<Rect> rects;
    // Just the drawn rectangle is presented, with no refresh, so sprites from earlier steps are
    // not erased here.
    if (rects.Add(drawn) == kResultSuccess) (void)PresentImage(rects);
  }
  delete sprite;
  delete colours;
  // Added after drawing; once it reaches 1, the next due step starts a new segment.
  progress_ += progressStep_;
  return kResultSuccess;
}
