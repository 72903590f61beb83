/*
 * Gives controls their link to a widget and a target, and holds the helpers they share for
 * tracking presses, timing tool tips, tinting effects, placing menus and filling an image overlay.
 * Attach binds a control and then drives the kind's own virtual functions; Notify sends the
 * control's messages on to its target. Press tracking runs a nested message loop, so other
 * handlers run before the tracking call returns. The tool tip logic is stepped by heartbeats and
 * shares file-level records among the controls, which is why a dying control removes itself from
 * them.
 */
#include "app/ui/controls/control.h"

#include "app/canvas/canvas_stroke_services.h"
#include "app/ui/menu_manager.h"
#include "app/ui/ui_manager.h"
#include "framework/core/colour_space.h"
#include "framework/core/error_report.h"
#include "framework/core/string_table.h"
#include "framework/imaging/image_list.h"
#include "framework/imaging/image_resources.h"
#include "framework/imaging/image_scaling.h"
#include "framework/text_widgets/mask_widget.h"
#include "framework/text_widgets/text_edit_widget.h"
#include "framework/ui/app_win.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/fill_effects.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/tablet_manager.h"
#include "framework/ui/widget.h"
#include "framework/ui/window_base.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/input_state.h"
#include "platform/windows.h"

namespace {

// Serves twice: as the resource the overlay widget is built from, and as the id by which
// FillImageOverlay finds it again among the children.
constexpr int32_t kOverlayWidgetId = 130048;
constexpr int32_t kOverlayImageId = 130049;

// The tool tip's program-wide records. The controls are compared, never
// reached through them.
CTN2Control* g_shown_tool_tip = nullptr;
CTN2Control* g_last_hovered = nullptr;
// The control last seen pressed. It gets no tool tip until a heartbeat finds the pointer off it,
// so a click does not bring up the tip while the pointer stays.
CTN2Control* g_pressed = nullptr;
uint32_t g_hover_start = 0;
Point g_hover_point;

int32_t AnyMouseButtonDown(CAppBase* app) {
  if (CAppWin* win = dynamic_cast<CAppWin*>(app)) return win->IsAnyButtonDown();
  return app->IsPrimaryButtonDown();
}

Point CursorOnScreen() {
  CAppBase* app = GetApp();
  return app != nullptr ? app->GetCursorPosition() : Point{};
}

}  // namespace

// ---- the pointer ----

CBackdrop* RootBackdropOf(CWidget* widget) {
  // Null covers three cases alike: no widget, a widget without a root, and a root that is not a
  // CBackdrop.
  return widget != nullptr ? dynamic_cast<CBackdrop*>(widget->GetRootBackdrop()) : nullptr;
}

CBackdrop* RootOrMainBackdrop(CWidget* widget) {
  CBackdrop* root = RootBackdropOf(widget);
  if (root != nullptr) return root;
  CWindowBase* main = GetMainWindow();
  return main != nullptr ? main->GetBackdrop() : nullptr;
}

Point PointerInWidget(CWidget* widget) {
  Point point = CursorOnScreen();
  if (widget != nullptr) widget->ScreenToLocal(&point);
  return point;
}

bool IsHoverOf(CWidget* hover, CWidget* widget) {
  // A label or picture inside the widget is part of it for the user.
  return hover != nullptr && widget != nullptr && (hover == widget || hover->IsDescendantOf(widget) != 0);
}

Point ScreenPointInWidget(CWidget* widget, Point point) {
  if (widget != nullptr) widget->ScreenToLocal(&point);
  return point;
}

// Hit-tests from the root down instead of comparing rectangles, so a point where another widget is
// found on top does not count as over this one.
bool IsScreenPointOverWidget(CWidget* widget, Point point) {
  CBackdrop* root = RootBackdropOf(widget);
  if (root == nullptr) return false;
  root->ScreenToLocal(&point);
  CWidget* found = nullptr;
  root->FindDeepestAt(&found, point);
  return IsHoverOf(found, widget);
}

bool IsPointerOverWidget(CWidget* widget) { return IsScreenPointOverWidget(widget, CursorOnScreen()); }

namespace {

// Where the press came up, on the screen. A press the program takes late,
// being busy, finds the button already up and its up message still queued
// (nothing before it in the queue can be this press's, which was taken
// first): that message says where the user let go, while the pointer may
// by now be anywhere, and judged by the pointer a quick click on a button
// was lost. A press followed while held ends with its up message taken or
// not yet arrived; the pointer then stands where it came up.
Point ReleaseOnScreen() {
  plat::Message up;
  // The range of ids from left up to middle up takes in other mouse messages too, so the id is
  // tested again before its position is used.
  if (plat::PeekMessage(up, nullptr, plat::kLeftUpMessage, plat::kMiddleUpMessage, false) && up.window != nullptr &&
      (up.message == plat::kLeftUpMessage || up.message == plat::kRightUpMessage ||
       up.message == plat::kMiddleUpMessage)) {
    // The message's position is relative to its window's client area. With the client origin at
    // (200, 100) and a position of (15, 8), the release was at (215, 108) on the screen.
    const plat::WindowPoint origin = plat::ClientOrigin(up.window);
    const plat::WindowPoint at = plat::PointOfParam(up.lparam);
    return {origin.x + at.x, origin.y + at.y};
  }
  return CursorOnScreen();
}

}  // namespace

// Blocks until the press ends and returns the release point in screen coordinates. Every way out
// of the loop leads through PopModal, which must match the push; an early return added between
// them would leave the widget modal.
Point TrackWhileButtonDown(CWidget* widget) {
  CAppBase* app = GetApp();
  CBackdrop* root = RootBackdropOf(widget);
  if (app == nullptr) return CursorOnScreen();
  if (root != nullptr) root->PushModal(widget);
  // The button state alone is not enough: a second press may already hold the button down when the
  // press being tracked has ended. Quitting and a failed yield also end the loop, so the return
  // does not prove that the button came up.
  while (AnyMouseButtonDown(app) != 0 && !plat::IsTakenPressReleased() && app->IsQuitting() == 0) {
    if (app->YieldToMessages(1) != kResultSuccess) break;
  }
  if (root != nullptr) root->PopModal();
  return ReleaseOnScreen();
}

bool IsMouseOrPenButtonDown() {
  CAppBase* app = GetApp();
  if (app == nullptr) return false;
  if (AnyMouseButtonDown(app) != 0) return true;
  TabletManager* tablet = app->GetTabletManager();
  return tablet != nullptr && tablet->GetPenButtons() != 0;
}

// One step of a caller's own drag loop: true means messages were handled and the drag goes on,
// false means stop. Unlike TrackWhileButtonDown it makes nothing modal, and it follows pen buttons
// too.
bool PumpWhileButtonDown() {
  CAppBase* app = GetApp();
  // The server may hold a button down again already: the painter's next
  // press, which a busy program has not reached yet, is no part of this drag.
  if (app == nullptr || app->IsQuitting() != 0 || !IsMouseOrPenButtonDown() || plat::IsTakenPressReleased())
    return false;
  return app->YieldToMessages(1) == kResultSuccess;
}

uint32_t PressHeldMilliseconds(uint32_t start) {
  // The asynchronous key state knows physical buttons, so with swapped buttons the primary one is
  // the right button.
  const uint32_t primary = plat::AreMouseButtonsSwapped() ? plat::kVirtualKeyRightButton : plat::kVirtualKeyLeftButton;
  uint32_t held = 0;
  if (!plat::IsAsyncKeyDown(primary) && plat::LastButtonPressLength(primary, &held)) return held;
  // Used while the button is still down or no press length is recorded. Unsigned subtraction stays
  // right when the clock wraps: from 0xFFFFFFF0 to 0x10 gives 32.
  return plat::MillisecondClock() - start;
}

WidgetCapture::WidgetCapture(CWidget* widget) : root_(RootOrMainBackdrop(widget)) {
  if (root_ != nullptr && widget != nullptr) {
    root_->PushModal(widget);
  } else {
    // A null root_ records that nothing was pushed, so the destructor pops only what this object
    // pushed. PopModal names no widget, so nested captures must end in reverse order.
    root_ = nullptr;
  }
}

WidgetCapture::~WidgetCapture() {
  if (root_ != nullptr) root_->PopModal();
}

void StampControlCommand() { SetLastControlCommandTime(plat::MillisecondClock()); }

// ---- CTN2Control ----

CTN2Control::CTN2Control() = default;

CTN2Control::~CTN2Control() {
  // The records are compared by address. A new control allocated at the same address would
  // otherwise pass for this one and be denied its tool tip.
  if (g_shown_tool_tip == this) g_shown_tool_tip = nullptr;
  if (g_last_hovered == this) g_last_hovered = nullptr;
  if (g_pressed == this) g_pressed = nullptr;
  // The choice of a menu it opened comes later, posted; it must not reach a
  // control that is gone.
  CTN3UIManager* ui = GetAppUIManager();
  if (CTN3MenuManager* menus = ui != nullptr ? ui->GetMenuManager() : nullptr) menus->ForgetTarget(this);
}

ResultCode CTN2Control::HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                      int32_t set) {
  const ResultCode answer = HandleNotification(message, sender, low, high, set);
  // kResultHandled is an answer between a kind and its base class; senders get plain success
  // instead.
  return answer == kResultHandled ? kResultSuccess : answer;
}

ResultCode CTN2Control::Create(int64_t, int64_t) { return kResultSuccess; }
ResultCode CTN2Control::OnLayout(int32_t) { return kResultSuccess; }
ResultCode CTN2Control::ResetLook() { return kResultSuccess; }
ResultCode CTN2Control::Relayout(int32_t) { return kResultSuccess; }
ResultCode CTN2Control::ForceHighlight(int32_t, int32_t, int32_t) { return kResultSuccess; }
ResultCode CTN2Control::ReleaseHighlight() { return kResultSuccess; }
ResultCode CTN2Control::SetActive(int32_t, int32_t, int32_t) { return kResultSuccess; }
int32_t CTN2Control::IsActive() { return 1; }
ResultCode CTN2Control::HandleNotification(uint32_t, vCCmdTarget*, int32_t, int32_t, int32_t) {
  return kResultSuccess;
}
ResultCode CTN2Control::SetUIColour(uint32_t, int32_t) { return kResultSuccess; }
void CTN2Control::OnCommandSet(CommandId, int32_t) {}
ResultCode CTN2Control::ApplyShade(int32_t) { return kResultSuccess; }

int32_t CTN2Control::WidgetActiveFlag() const { return widget_ != nullptr && widget_->IsActive() != 0 ? 1 : 0; }

// True only when the state really changed, so callers can skip follow-up work. Any nonzero value
// counts as 1; inactive widgets are drawn at 128 of 255, about half opacity.
bool CTN2Control::SwitchWidgetActive(int32_t active) {
  const int32_t wanted = active != 0 ? 1 : 0;
  if (widget_ == nullptr || WidgetActiveFlag() == wanted) return false;
  widget_->SetActive(wanted);
  widget_->SetOpacity(wanted != 0 ? 255 : 128, 0);
  return true;
}

bool CTN2Control::SwitchActiveWithHighlight(int32_t active, int32_t apply) {
  if (!SwitchWidgetActive(active)) return false;
  if (active != 0) {
    ReleaseHighlight();
  } else {
    ForceHighlight(0, apply, 0);
  }
  return true;
}

ResultCode CTN2Control::SetShade(int32_t shade, int32_t) {
  const int32_t previous = shade_;
  // Stored before ApplyShade runs, so an override that reads shade_ sees the new value. An
  // unchanged shade does no work.
  shade_ = shade;
  return shade != previous ? ApplyShade(shade) : kResultSuccess;
}

// The fields are set before Create, because a kind's Create may already need its widget, target
// and id. Colour and shade come last, once the kind has built what they act on.
ResultCode CTN2Control::Attach(CWidget* widget, vCCmdTarget* target, int64_t argument1, int64_t argument2,
                               int32_t control_id) {
  if (widget == nullptr || target == nullptr) return kResultResourceNotFound;
  target_ = target;
  widget_ = widget;
  control_id_ = control_id == -1 ? widget->GetResourceId() : control_id;
  // Starting from 0 means the SetShade call below reaches ApplyShade only when the lighting mode
  // is not 0.
  shade_ = 0;
  const ResultCode created = Create(argument1, argument2);
  if (created != kResultSuccess) return created;
  // The kind's heartbeat (its highlight, its tool tip check) runs only where
  // every widget above passes the heartbeat down.
  if ((widget->GetEventMask() & kMaskHeartbeat) != 0) widget->AddEventMask(kMaskHeartbeat, 1);
  CTN3UIManager* ui = GetAppUIManager();
  SetUIColour(ui != nullptr ? ui->GetInterfaceTint() : kDefaultUIColour, 0);
  SetShade(ui != nullptr ? ui->GetUILightingMode() : 0, 0);
  return kResultSuccess;
}

void CTN2Control::SetCommand(CommandId command, int32_t redraw) {
  command_id_ = command;
  tool_tip_id_ = static_cast<int32_t>(command);
  // Drops any earlier tip text, so the tip comes from the command. UpdateToolTip also prefers the
  // id whenever it is not -1.
  tool_tip_text_ = vCString();
  OnCommandSet(command, redraw);
}

ResultCode CTN2Control::Notify(uint32_t message, int64_t param) {
  if (target_ == nullptr) return kResultSuccess;
  // The 64-bit parameter travels as two 32-bit halves, which the receiver must join again, as
  // CTN3Control::HandleMessage does for a pointer.
  return target_->HandleMessage(message, this, ParamLow(param), ParamHigh(param), 1);
}

// ---- the tool tip ----

CTN2Control* CTN2Control::GetShownToolTipControl() { return g_shown_tool_tip; }
CTN2Control* CTN2Control::GetLastHoveredControl() { return g_last_hovered; }

void CTN2Control::ForgetToolTipControls() {
  g_shown_tool_tip = nullptr;
  g_last_hovered = nullptr;
}

// One step per heartbeat, showing at most one tip. The first beat over the control starts the
// wait, later beats measure it, and a press cancels it. Each early return leaves the records ready
// for the next beat.
void CTN2Control::UpdateToolTip() {
  if (widget_ == nullptr) return;
  if (TopModalWidget() == widget_) {
    // Tracked: pressed.
    g_pressed = this;
    g_last_hovered = nullptr;
    return;
  }
  if (tool_tip_id_ == -1 && tool_tip_text_.IsEmpty()) return;
  // A tip already shown is not asked for again until another control's tip replaces this record or
  // ForgetToolTipControls clears it.
  if (g_shown_tool_tip == this) return;
  if (GetMainWindow() == nullptr) return;
  // The hover of the control's own window: a floating pane's controls name
  // themselves as the main window's do.
  CBackdrop* root = RootOrMainBackdrop(widget_);
  if (root == nullptr) return;
  CWidget* hover = root->GetForeignHoverWidget();
  if (hover == nullptr) hover = root->GetHoverWidget();
  if (!IsHoverOf(hover, widget_)) {
    // Leaving the control ends its pressed state, so coming back can bring up the tip again.
    if (g_pressed == this) g_pressed = nullptr;
    return;
  }
  CAppBase* app = GetApp();
  if (app != nullptr && AnyMouseButtonDown(app) != 0) {
    g_pressed = this;
    g_last_hovered = nullptr;
    return;
  }
  if (g_pressed == this) return;

  const Point pointer = CursorOnScreen();
  const uint32_t now = plat::MillisecondClock();
  if (g_last_hovered != this) {
    g_last_hovered = this;
    g_hover_start = now;
    g_hover_point = pointer;
    return;
  }
  const int32_t dx = pointer.x - g_hover_point.x;
  const int32_t dy = pointer.y - g_hover_point.y;
  // Movement beyond the rest distance restarts the wait from the new position; smaller jitter does
  // not. The distance is taken from the last restart, so slow drift adds up and restarts it as
  // well.
  if (dx > kToolTipRestPixels || dx < -kToolTipRestPixels || dy > kToolTipRestPixels || dy < -kToolTipRestPixels) {
    g_hover_start = now;
    g_hover_point = pointer;
  }
  CTN3UIManager* ui = GetAppUIManager();
  const int32_t delay = ui != nullptr ? ui->GetToolTipDelay() : kDefaultToolTipDelay;
  // The wait must exceed the delay: with a delay of 500 and a start at 1000, the beat at 1500
  // still returns and one at 1501 shows the tip. Widening to 64 bits keeps the comparison with the
  // signed delay correct.
  if (static_cast<int64_t>(now - g_hover_start) <= delay) return;
  g_shown_tool_tip = this;
  if (ui == nullptr) return;
  if (tool_tip_id_ != -1) {
    ui->ShowCommandToolTip(static_cast<CommandId>(tool_tip_id_));
  } else {
    ui->ShowToolTip(tool_tip_text_);
  }
}

// The pointer must have been registered as a CTN2Control*, since the cast from void* cannot adjust
// an address taken from another base or derived type.
int32_t CTN2Control::ToolTipHeartbeat(void* control, CWidget*) {
  if (control != nullptr) static_cast<CTN2Control*>(control)->UpdateToolTip();
  return 0;
}

// ---- the plain look ----

ResultCode CTN2Control::ResetWidget() {
  if (widget_ == nullptr) return kResultSuccess;
  for (int32_t i = 0; i < widget_->GetChildCount(); ++i) widget_->GetChild(i)->SetActive(0);
  widget_->SetOpacity(static_cast<uint32_t>(base_opacity_), 0);
  widget_->SetHitOpacity(0);
  widget_->SetLeftDownHandler(&CTN2Control::OnPlainClick, this);
  widget_->SetHeartbeatHandler(nullptr, nullptr);
  widget_->ClearEventMask(kMaskHeartbeat);
  ready_ = 0;
  return kResultSuccess;
}

int32_t CTN2Control::OnPlainClick(void* control, CWidget* widget, CWidget** out, Point) {
  if (out != nullptr) *out = widget;
  // A click counts only if the button comes up over the same widget. Letting go elsewhere cancels
  // it, yet the press is still answered with 1.
  if (!IsScreenPointOverWidget(widget, TrackWhileButtonDown(widget))) return 1;
  CWindowBase* main = GetMainWindow();
  CBackdrop* root = main != nullptr ? main->GetBackdrop() : nullptr;
  // Goes to the main window's backdrop rather than to target_, even when the widget lives in
  // another window.
  if (root != nullptr) root->HandleMessage(control_msg::kPlainClicked, static_cast<CTN2Control*>(control), 0, 0, 1);
  return 1;
}

// ---- CTN3Control ----

ResultCode CTN3Control::HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                      int32_t set) {
  // The kind sees the message first. kResultHandled from it keeps the colour step below from
  // running, and any other answer than success goes back to the sender unchanged.
  const ResultCode answer = HandleNotification(message, sender, low, high, set);
  if (answer == kResultHandled) return kResultSuccess;
  if (answer != kResultSuccess) return answer;
  if (message == control_msg::kUIColourChanged) {
    if (const uint32_t* colour = PointerFromParam<const uint32_t>(low, high)) SetUIColour(*colour, 0);
  }
  return kResultSuccess;
}

// Works for either sort of state picture. A missing picture, a missing list or an index outside 0
// to count - 1 leaves the picture as it is and still returns success.
ResultCode CTN3Control::SelectChildItem(int32_t index, int32_t redraw) {
  CWidget* picture = widget_ != nullptr ? widget_->FindById(kStatePictureChildId) : nullptr;
  if (CMaskWidget* mask = dynamic_cast<CMaskWidget*>(picture)) {
    vCImageList8* list = mask->GetImageList();
    if (list != nullptr && index >= 0 && index < list->GetCount()) mask->SetImageIndex(index, 0, redraw);
  } else if (CImWidget* image = dynamic_cast<CImWidget*>(picture)) {
    vCImageList* list = image->GetImageList();
    if (list != nullptr && index >= 0 && index < list->GetCount()) image->SetImageIndex(index, 0, redraw);
  }
  return kResultSuccess;
}

// ---- looks ----

void ColourLightnessSaturation(uint32_t colour, float* lightness, float* saturation) {
  float hue = 0.0f;
  RGBToHLS(static_cast<float>((colour >> 16) & 0xFF) / 255.0f, static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
           static_cast<float>(colour & 0xFF) / 255.0f, &hue, lightness, saturation);
}

void TintGradientEffect(CWidgetEffectBase* effect, uint32_t colour, int32_t blend_mode) {
  CWidgetEffectGradient* gradient = dynamic_cast<CWidgetEffectGradient*>(effect);
  if (gradient == nullptr) return;
  // Both points get the same colour, which makes the tint even. A blend mode of -1 keeps the
  // present one, and the owner is told last, when all changes are in place.
  gradient->GetGradient().SetPointColour(0, colour);
  gradient->GetGradient().SetPointColour(1, colour);
  if (blend_mode != -1) gradient->SetBlend(blend_mode, 0);
  if (CWidget* owner = gradient->GetWidget()) owner->EffectChanged(gradient, 0);
}

void TintHighlightEffect(CWidgetEffectBase* effect, uint32_t colour) {
  if (effect == nullptr) return;
  float lightness = 0.0f, saturation = 0.0f;
  ColourLightnessSaturation(colour, &lightness, &saturation);
  // Dark colours count as grey even when saturated: 0x200000 is fully saturated, but its lightness
  // is about 0.06. 0x808080 is grey by its saturation of 0.
  const bool grey = saturation < 0.2f || lightness < 0.2f;
  TintGradientEffect(effect, grey ? kGreyTint : colour, grey ? kGreyTintBlendMode : kColourTintBlendMode);
}

bool IsTextOrMaskWidget(const CWidget* widget) {
  if (widget == nullptr) return false;
  const uint32_t tag = widget->GetTypeTag();
  return tag == WidgetTypeTag::kTxWidget || tag == WidgetTypeTag::kMaskWidget;
}

void EndEntryEditing(CWidget* entry) {
  // Sends the entry the message for lost focus, so editing ends through the entry's own handling
  // of it.
  if (entry != nullptr) entry->DispatchMessage(CTxEdWidget::kMessageFocusLost, entry, 0, 0);
}

void ClearRootFocus(CWidget* widget) {
  CBackdrop* root = RootBackdropOf(widget);
  if (root != nullptr) root->SetFocusChain(nullptr, nullptr, 0);
}

// ---- menus ----

void ShowControlMenu(CTN3MenuInfo& menu, vCCmdTarget* target) {
  CTN3UIManager* ui = GetAppUIManager();
  CTN3MenuManager* menus = ui != nullptr ? ui->GetMenuManager() : nullptr;
  if (menus != nullptr) menus->ShowPopupMenu(&menu, target);
}

void PlaceMenuAtCorner(CTN3MenuInfo& menu, const CWidget* anchor) {
  if (anchor == nullptr) return;
  // The top right corner in the widget's own coordinates, turned into the screen position that the
  // menu takes.
  Point corner{anchor->GetWidth(), 0};
  anchor->LocalToScreen(&corner);
  menu.position = corner;
}

void ShowMenuAtCorner(CTextList* list, int32_t menu_id, CWidget* anchor, vCArray<int32_t>* ticked,
                      vCCmdTarget* target) {
  ShowMenuAtCorner(list, menu_id, anchor, ticked, nullptr, target);
}

void ShowMenuAtCorner(CTextList* list, int32_t menu_id, CWidget* anchor, vCArray<int32_t>* ticked,
                      vCArray<int32_t>* disabled, vCCmdTarget* target) {
  if (list == nullptr || anchor == nullptr) return;
  // The menu record lives on the stack and only borrows the list and the two id arrays, which stay
  // the caller's.
  CTN3MenuInfo menu;
  menu.menu_list = list;
  menu.menu_resource_id = menu_id;
  menu.checked_ids = ticked;
  menu.disabled_ids = disabled;
  PlaceMenuAtCorner(menu, anchor);
  ShowControlMenu(menu, target);
}

void ReportControlError(ResultCode code, uint32_t text_id) {
  vCString text;
  GetResourceString(text, text_id, 0);
  ReportError(code, text);
}

// ---- the image overlay ----

ResultCode AddImageOverlay(CWidget* widget) {
  CAppBase* app = GetApp();
  if (widget == nullptr || app == nullptr) return kResultSuccess;
  CImWidget* overlay = CImWidget::New(kOverlayWidgetId, &app->GetSystemResourceFile(), &app->GetSystemResourceIndex());
  if (overlay == nullptr) return kResultSuccess;
  if (widget->AddChild(overlay, 0) != kResultSuccess) {
    // The widget did not take the overlay, so it is still owned here and must be destroyed.
    overlay->destroy(1);
    return kResultSuccess;
  }
  return FillImageOverlay(widget);
}

// Finds the overlay by id, so it can be called again on its own to refill the picture. The overlay
// is made visible only after the stretch has succeeded.
ResultCode FillImageOverlay(CWidget* widget) {
  CImWidget* overlay = widget != nullptr ? dynamic_cast<CImWidget*>(widget->FindById(kOverlayWidgetId)) : nullptr;
  if (overlay == nullptr) return kResultSuccess;
  CImage* source = LoadImageResource(kOverlayImageId, nullptr, nullptr);
  CImage* target = overlay->GetImage();
  if (source == nullptr || target == nullptr || StretchImageInto(target, source, 0) != kResultSuccess) {
    return kResultSuccess;
  }
  overlay->SetVisible(1, 0);
  overlay->UpdateAndInvalidate(0);
  return kResultSuccess;
}
