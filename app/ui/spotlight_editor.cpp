/*
 * Lets a user place a spotlight over the canvas with two draggable handles, then writes it into
 * the recording script or takes it back. Create builds the hidden overlay and its controls, Start
 * loads a request and goes modal, and Close ends the session; they must run in that order, and
 * Close acts only once. The centre and radius are kept in canvas units, while the handles live in
 * overlay pixels, so drags convert through the front canvas's view or zoom on each step. Presses,
 * clicks and menu choices arrive in HandleMessage, keys in OnOverlayKey.
 */
#include "app/ui/spotlight_editor.h"

#include <cmath>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_view_services.h"
#include "app/canvas/highlight_overlays.h"
#include "app/core/transform_overlay.h"
#include "app/document/script_manager.h"
#include "app/document/script_value_text.h"
#include "app/ui/backbone_requests.h"
#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/control.h"
#include "app/ui/controls/push_button.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_setup_records.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_resource.h"
#include "platform/clock.h"

namespace {

using namespace spotlight_editor;

constexpr uint32_t kCurrentCanvas = 0xFF001144u;
constexpr uint32_t kTransformOverlayQuery = 0xFF001152u;
constexpr uint32_t kBackdropResized = 0xFF00105Fu;
// The gap between the ring and the button group.
constexpr int32_t kButtonsGap = 12;
constexpr uint32_t kButtonsTravelMilliseconds = 150;

}  // namespace

vCString MakeCanvasHighlightStatement(Vec2 centre, float radius, uint32_t colour) {
  return vCString(u"\tCanvasHighlight(") + ExactFloatText(centre.x) + vCString(u", ") + ExactFloatText(centre.y) +
         vCString(u", ") + ExactFloatText(radius) + vCString(u", ") + vCString::FormatHex32(colour) + vCString(u")");
}

uint32_t ToggledSpotlightColour(uint32_t colour) { return colour == kBlack ? kWhite : kBlack; }

// Divides the pixel distance by the zoom: handles 72 across and 96 down from each other are 120
// pixels apart, a radius of 40 at zoom 3.
float SpotlightRadiusOfHandles(Point centre, Point ring, float zoom) {
  // Written as a negated test so that a NaN zoom is turned away along with zero and negative ones;
  // the result 0 lies below kSmallestRadius, so MoveRadiusHandle refuses it.
  if (!(zoom > 0.0f)) return 0.0f;
  const double dx = static_cast<double>(ring.x) - centre.x;
  const double dy = static_cast<double>(ring.y) - centre.y;
  return static_cast<float>(std::sqrt(dx * dx + dy * dy) / zoom);
}

// With the centre at (400, 100), a view radius of 100 and a 240 x 36 group, the reach is 112;
// above would be y = 100 - 112 - 36 = -48, so the group goes below at y = 212.
Point SpotlightButtonsPlace(Point centre, float view_radius, Point group_size, Point area_size) {
  const int32_t reach = static_cast<int32_t>(std::lround(view_radius)) + kButtonsGap;
  int32_t x = centre.x - group_size.x / 2;
  // The right edge is corrected first and the left edge last, so a group wider than the area
  // starts at 0 and overhangs on the right.
  if (x + group_size.x > area_size.x) x = area_size.x - group_size.x;
  if (x < 0) x = 0;
  int32_t y = centre.y - reach - group_size.y;
  if (y < 0) y = centre.y + reach;
  // Neither above nor below fits: the group stays inside at the bottom.
  if (y + group_size.y > area_size.y) y = area_size.y - group_size.y > 0 ? area_size.y - group_size.y : 0;
  return Point{x, y};
}

CTN3SpotlightAnnotationEditor::CTN3SpotlightAnnotationEditor(CWidget* root) : root_(root) {}

CTN3SpotlightAnnotationEditor::~CTN3SpotlightAnnotationEditor() { DestroyWidgets(); }

// Can run more than once, from the UI manager and again from the destructor: the pointers and the
// flag are cleared, so a second pass finds nothing to do. The modal entry is popped first, while
// the overlay still exists, and the controls go before the widgets they are attached to.
void CTN3SpotlightAnnotationEditor::DestroyWidgets() {
  if (editing_ != 0) {
    editing_ = 0;
    if (auto* backdrop = dynamic_cast<CBackdrop*>(root_)) (void)backdrop->PopModal();
  }
  for (int32_t i = 0; i < controls_.count; ++i) {
    if (controls_.data[i] != nullptr) controls_.data[i]->destroy(1);
  }
  controls_.Free();
  if (overlay_ != nullptr) {
    if (overlay_->GetParent() != nullptr) (void)overlay_->GetParent()->DetachChild(overlay_, 1);
    overlay_->destroy(1);
    overlay_ = nullptr;
  }
  centre_handle_ = nullptr;
  radius_handle_ = nullptr;
  group_ = nullptr;
}

// Sends the address of a local pointer, split into two 32-bit halves, for the receiver to fill in;
// without an answer it stays null. The canvas is asked for anew on each use and not stored, so
// callers must test the result.
CCanvas* CTN3SpotlightAnnotationEditor::FrontCanvas() {
  CCanvas* canvas = nullptr;
  const int64_t param = ParamFromPointer(&canvas);
  (void)SendToBackbone(kCurrentCanvas, this, ParamLow(param), ParamHigh(param));
  return canvas;
}

CCanvasHighlightOverlayManager* CTN3SpotlightAnnotationEditor::Highlight() {
  CXFormOverlayManager* overlay = nullptr;
  if (ui_backbone::Ask(this, kTransformOverlayQuery, &overlay) != kResultSuccess || overlay == nullptr) return nullptr;
  return &overlay->GetHighlight();
}

CTN3Control* CTN3SpotlightAnnotationEditor::AddButton(int32_t id, int32_t borderless) {
  CWidget* widget = overlay_ != nullptr ? overlay_->FindById(id) : nullptr;
  if (widget == nullptr) return nullptr;
  CTN3Control* control = nullptr;
  if (borderless != 0) {
    control = new CTN5BorderlessButton();
  } else {
    control = new CTN3PushButton();
  }
  if (control == nullptr) return nullptr;
  if (control->Attach(widget, this, 0, 0, -1) != kResultSuccess || controls_.Add(control) != kResultSuccess) {
    control->destroy(1);
    return nullptr;
  }
  widget->AddEventMask(widget->GetEventMask(), 1);
  return control;
}

ResultCode CTN3SpotlightAnnotationEditor::Create() {
  if (FrontCanvas() == nullptr) return kResultBadParameter;
  if (root_ == nullptr || overlay_ != nullptr) return kResultCreateFailed;
  CWidget* overlay = NewWidget(kOverlay, nullptr, nullptr);
  if (overlay == nullptr) return kResultCreateFailed;
  overlay->SetVisible(0, 0);
  if (root_->AddChild(overlay, 0) != kResultSuccess) {
    overlay->destroy(1);
    return kResultCreateFailed;
  }
  // From here on the overlay belongs to the editor: the failures below return without undoing
  // anything and leave the clean-up to DestroyWidgets.
  overlay_ = overlay;
  (void)overlay_->SetPosition(0, 0, 0);
  (void)overlay_->SetSize(root_->GetWidth(), root_->GetHeight(), 0);
  overlay_->SetKeyDownHandler(&CTN3SpotlightAnnotationEditor::OnOverlayKey, this);
  centre_handle_ = overlay_->FindById(kCentreHandle);
  radius_handle_ = overlay_->FindById(kRadiusHandle);
  group_ = overlay_->FindById(kButtonGroup);
  if (centre_handle_ == nullptr || radius_handle_ == nullptr || group_ == nullptr) return kResultCreateFailed;
  if (AddButton(kCentreHandle, 1) == nullptr || AddButton(kRadiusHandle, 1) == nullptr ||
      AddButton(kAccept, 0) == nullptr || AddButton(kCancel, 0) == nullptr || AddButton(kColourButton, 0) == nullptr)
    return kResultCreateFailed;
  overlay_->AddEventMask(overlay_->GetEventMask(), 1);
  return kResultSuccess;
}

ResultCode CTN3SpotlightAnnotationEditor::Start(const CTN3SpotlightData* request) {
  CCanvas* canvas = FrontCanvas();
  if (canvas == nullptr) return kResultBadParameter;
  if (request == nullptr || overlay_ == nullptr) return kResultCreateFailed;
  // Kept as a copy because Close needs the original centre, radius and colour to put an edited
  // spotlight back, and the script's state to decide whether to resume.
  request_ = *request;
  if (CTN3UIManager* ui = GetOwner()) {
    for (int32_t i = 0; i < controls_.count; ++i) {
      (void)controls_.data[i]->SetUIColour(ui->GetInterfaceTint(), 0);
      (void)controls_.data[i]->SetShade(ui->GetUILightingMode(), 0);
    }
  }
  (void)overlay_->SetSize(root_->GetWidth(), root_->GetHeight(), 0);
  centre_ = request_.centre;
  radius_ = request_.radius;
  colour_ = request_.colour;
  if (request_.centreInView != 0) {
    // A 400 x 300 overlay has its middle at (200, 150), which at zoom 2 in an unscrolled view is
    // canvas point (100, 75). The request's centre and radius are replaced, its colour is kept.
    if (!OverlayToCanvas(Point{overlay_->GetWidth() / 2, overlay_->GetHeight() / 2}, &centre_)) centre_ = Vec2{};
    radius_ = kStartRadius;
  }
  PlaceHandles();
  overlay_->SetVisible(1, 0);
  overlay_->SetFocus(1);
  if (editing_ == 0) {
    if (auto* backdrop = dynamic_cast<CBackdrop*>(root_)) backdrop->PushModal(overlay_);
    editing_ = 1;
  }
  overlay_->InvalidateFrame(1);
  return kResultSuccess;
}

Point CTN3SpotlightAnnotationEditor::CentreOf(const CWidget* widget) {
  const Point at = widget->GetPosition();
  return Point{at.x + widget->GetWidth() / 2, at.y + widget->GetHeight() / 2};
}

void CTN3SpotlightAnnotationEditor::CentreOn(CWidget* widget, Point centre) {
  (void)widget->SetPosition(centre.x - widget->GetWidth() / 2, centre.y - widget->GetHeight() / 2, 0);
}

// Goes from overlay to root, root to view and view to canvas, in that order, as each call expects
// the previous one's coordinates. The output is written only on success.
bool CTN3SpotlightAnnotationEditor::OverlayToCanvas(Point overlay, Vec2* canvas_point) {
  CCanvas* canvas = FrontCanvas();
  if (canvas == nullptr || canvas->viewWidget == nullptr || overlay_ == nullptr) return false;
  overlay_->LocalToRoot(&overlay);
  canvas->viewWidget->RootToView(&overlay);
  Vec2 at{static_cast<float>(overlay.x), static_cast<float>(overlay.y)};
  canvas->ViewToCanvas(&at);
  *canvas_point = at;
  return true;
}

bool CTN3SpotlightAnnotationEditor::CanvasToOverlay(Vec2 canvas_point, Point* overlay) {
  CCanvas* canvas = FrontCanvas();
  if (canvas == nullptr || canvas->viewWidget == nullptr || overlay_ == nullptr) return false;
  canvas->CanvasToView(&canvas_point);
  Point at{static_cast<int32_t>(std::lround(canvas_point.x)), static_cast<int32_t>(std::lround(canvas_point.y))};
  canvas->viewWidget->ViewToRoot(&at);
  overlay_->RootToLocal(&at);
  *overlay = at;
  return true;
}

void CTN3SpotlightAnnotationEditor::ShowSpotlight(int32_t refresh) {
  if (CCanvasHighlightOverlayManager* highlight = Highlight())
    (void)highlight->StartHighlight(radius_, colour_, refresh, centre_.x, centre_.y);
}

// Rebuilds the handles from centre_ and radius_, with the ring handle straight to the right
// whatever angle it was dragged to: centre (200, 150), radius 100 and zoom 2 put it at (400, 150).
// The buttons come after both handles because PlaceButtons measures from them.
void CTN3SpotlightAnnotationEditor::PlaceHandles() {
  if (centre_handle_ == nullptr || radius_handle_ == nullptr) return;
  CCanvas* canvas = FrontCanvas();
  Point centre{};
  if (!CanvasToOverlay(centre_, &centre)) return;
  const float zoom = canvas != nullptr ? canvas->zoom : 1.0f;
  CentreOn(centre_handle_, centre);
  const Point ring{centre.x + static_cast<int32_t>(std::lround(radius_ * zoom)), centre.y};
  CentreOn(radius_handle_, ring);
  radius_offset_ = Point{ring.x - centre.x, ring.y - centre.y};
  PlaceButtons(0);
  ShowSpotlight(0);
}

void CTN3SpotlightAnnotationEditor::PlaceButtons(int32_t animate) {
  if (group_ == nullptr || overlay_ == nullptr || centre_handle_ == nullptr) return;
  const Point ring = CentreOf(radius_handle_);
  const Point centre = CentreOf(centre_handle_);
  const float reach = static_cast<float>(std::hypot(ring.x - centre.x, ring.y - centre.y));
  const Point to = SpotlightButtonsPlace(centre, reach, Point{group_->GetWidth(), group_->GetHeight()},
                                         Point{overlay_->GetWidth(), overlay_->GetHeight()});
  const Point from = group_->GetPosition();
  CAppBase* app = GetApp();
  // A short glide when the group changes sides, so the eye follows it.
  if (animate != 0 && app != nullptr && std::abs(to.y - from.y) > group_->GetHeight()) {
    // The position follows elapsed time, not a step count: halfway, at 75 ms, a move from y = 152
    // to 212 stands at 182. The unsigned difference stays right when the clock wraps round.
    const uint32_t started = plat::MillisecondClock();
    for (;;) {
      const uint32_t elapsed = plat::MillisecondClock() - started;
      if (elapsed >= kButtonsTravelMilliseconds) break;
      const float t = static_cast<float>(elapsed) / static_cast<float>(kButtonsTravelMilliseconds);
      (void)group_->SetPosition(from.x + static_cast<int32_t>(std::lround((to.x - from.x) * t)),
                                from.y + static_cast<int32_t>(std::lround((to.y - from.y) * t)), 0);
      overlay_->InvalidateFrame(1);
      // Messages handled here can take the widgets away, so the members are looked at again before
      // the next step uses them.
      if (app->YieldToMessages(1) != kResultSuccess || overlay_ == nullptr || group_ == nullptr) return;
    }
  }
  (void)group_->SetPosition(to.x, to.y, 0);
  overlay_->InvalidateFrame(0);
}

bool CTN3SpotlightAnnotationEditor::MoveCentreHandle(Point centre) {
  if (overlay_ == nullptr || centre_handle_ == nullptr) return false;
  if (centre.x < 0 || centre.y < 0 || centre.x >= overlay_->GetWidth() || centre.y >= overlay_->GetHeight()) return false;
  Vec2 at;
  if (!OverlayToCanvas(centre, &at)) return false;
  CentreOn(centre_handle_, centre);
  centre_ = at;
  // The ring handle is carried along at its stored offset, which keeps the radius without
  // recomputing it; it may end up outside the overlay.
  CentreOn(radius_handle_, Point{centre.x + radius_offset_.x, centre.y + radius_offset_.y});
  ShowSpotlight(0);
  overlay_->InvalidateFrame(1);
  return true;
}

bool CTN3SpotlightAnnotationEditor::MoveRadiusHandle(Point ring) {
  if (overlay_ == nullptr || centre_handle_ == nullptr || radius_handle_ == nullptr) return false;
  CCanvas* canvas = FrontCanvas();
  if (canvas == nullptr) return false;
  const Point centre = CentreOf(centre_handle_);
  const float radius = SpotlightRadiusOfHandles(centre, ring, canvas->zoom);
  // The smallest radius is in canvas units, so the pixel distance needed grows with the zoom: 100
  // pixels at zoom 2, 150 at zoom 3.
  if (radius < kSmallestRadius) return false;
  CentreOn(radius_handle_, ring);
  radius_ = radius;
  radius_offset_ = Point{ring.x - centre.x, ring.y - centre.y};
  ShowSpotlight(0);
  overlay_->InvalidateFrame(1);
  return true;
}

void CTN3SpotlightAnnotationEditor::SwitchColour() {
  colour_ = ToggledSpotlightColour(colour_);
  ShowSpotlight(1);
}

void CTN3SpotlightAnnotationEditor::DragCentre() {
  CAppBase* app = GetApp();
  if (app == nullptr || centre_handle_ == nullptr) return;
  const Point pressed = app->GetCursorPosition();
  const Point start = CentreOf(centre_handle_);
  // Runs its own message loop until the button is released. Each step is measured from the press
  // and not from the last step, so after a refused move the handle still lines up with the cursor
  // once it comes back.
  while (PumpWhileButtonDown() && overlay_ != nullptr) {
    const Point now = app->GetCursorPosition();
    (void)MoveCentreHandle(Point{start.x + now.x - pressed.x, start.y + now.y - pressed.y});
  }
  PlaceButtons(1);
}

void CTN3SpotlightAnnotationEditor::DragRadius() {
  CAppBase* app = GetApp();
  if (app == nullptr || radius_handle_ == nullptr) return;
  const Point pressed = app->GetCursorPosition();
  const Point start = CentreOf(radius_handle_);
  while (PumpWhileButtonDown() && overlay_ != nullptr) {
    const Point now = app->GetCursorPosition();
    (void)MoveRadiusHandle(Point{start.x + now.x - pressed.x, start.y + now.y - pressed.y});
  }
  PlaceButtons(1);
}

void CTN3SpotlightAnnotationEditor::ShowColourMenu() {
  CWidget* button = overlay_ != nullptr ? overlay_->FindById(kColourButton) : nullptr;
  if (button == nullptr) return;
  vCArray<int32_t> ticked;
  if (colour_ != kBlack) (void)ticked.Add(static_cast<int32_t>(kWhiteEntry));
  CTN3MenuInfo menu;
  menu.menu_resource_id = kColourMenu;
  menu.anchor_widget = button;
  menu.checked_ids = &ticked;
  ShowControlMenu(menu, this);
}

void CTN3SpotlightAnnotationEditor::Resume() {
  CTN3UIManager* ui = GetOwner();
  if (CScriptManager* script = ui != nullptr ? ui->GetFrontScriptManager() : nullptr) script->SetPaused(0);
}

ResultCode CTN3SpotlightAnnotationEditor::Close(int32_t commit) {
  if (closed_ != 0) return kResultSuccess;
  // Set before anything else so that a call arriving while the modal entry is popped or the script
  // is written returns at once.
  closed_ = 1;
  if (editing_ != 0) {
    editing_ = 0;
    if (auto* backdrop = dynamic_cast<CBackdrop*>(root_)) (void)backdrop->PopModal();
  }
  if (overlay_ != nullptr) {
    overlay_->SetVisible(0, 0);
    overlay_->InvalidateFrame(1);
  }
  CTN3UIManager* ui = GetOwner();
  CScriptManager* script = ui != nullptr ? ui->GetFrontScriptManager() : nullptr;
  CCanvasHighlightOverlayManager* highlight = Highlight();
  if (commit != 0) {
    if (script != nullptr) {
      // The statement goes in on the running clock, then the script waits
      // again as it did for the editor.
      script->SetPaused(0);
      if (script->GetState() == kScriptRecording) {
        vCString line;
        script->WriteWaitPrefix(line);
        (void)script->WriteEventLine(line + MakeCanvasHighlightStatement(centre_, radius_, colour_));
      }
      script->SetPaused(1);
    }
  } else if (highlight != nullptr) {
    // A dropped edit goes back to the copied request. A new spotlight has nothing to go back to,
    // so it fades if it has been drawn.
    if (request_.centreInView == 0) {
      (void)highlight->StartHighlight(request_.radius, request_.colour, 1, request_.centre.x, request_.centre.y);
    } else if (highlight->strength > 0.0f) {
      (void)highlight->StartFade();
    } else {
      // Never drawn yet: nothing to fade.
      (void)highlight->StartHighlight(0.0f, colour_, 1, centre_.x, centre_.y);
    }
  }
  // A recording paused before the editor was asked for stays paused; any other state is resumed,
  // after both keeping and dropping.
  if (request_.stateAtRequest != kScriptRecordingPaused) Resume();
  // Comes last because the UI manager lets the editor go here; no member is used after it.
  if (ui != nullptr) ui->ReleaseSpotlightEditor(this);
  return kResultSuccess;
}

int32_t CTN3SpotlightAnnotationEditor::OnOverlayKey(void* context, CWidget*, CWidget** out, int32_t key) {
  auto* editor = static_cast<CTN3SpotlightAnnotationEditor*>(context);
  if (editor == nullptr || (key != 13 && key != 27)) return 0;
  // Filled in before Close, since the editor must not be read once it has been released. Other
  // keys have already returned 0.
  if (out != nullptr) *out = editor->overlay_;
  (void)editor->Close(key == 13 ? 1 : 0);
  return 1;
}

ResultCode CTN3SpotlightAnnotationEditor::HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low,
                                                        int32_t high, int32_t set) {
  // Only the control messages come from a control; a menu's choice carries
  // its list's id as the sender.
  const bool fromControl = message == control_msg::kPressed || message == control_msg::kClicked;
  // dynamic_cast reads the object behind the pointer, so running it on a menu id passed as the
  // sender would read a bad address. An id of 0 matches none of the cases below.
  auto* control = fromControl ? dynamic_cast<CTN3Control*>(sender) : nullptr;
  const int32_t id = control != nullptr ? control->GetControlId() : 0;
  switch (message) {
    case control_msg::kPressed:
      if (closed_ != 0) return kResultSuccess;
      if (id == kCentreHandle) {
        DragCentre();
        return kResultHandled;
      }
      if (id == kRadiusHandle) {
        DragRadius();
        return kResultHandled;
      }
      return kResultSuccess;
    case control_msg::kClicked:
      if (closed_ != 0) return kResultSuccess;
      if (id == kAccept) return Close(1);
      if (id == kCancel) return Close(0);
      if (id == kColourButton) ShowColourMenu();
      return kResultSuccess;
    case control_msg::kMenuChoice:
      // The single entry works as a switch: choosing it while ticked turns the spotlight back to
      // black. The sender is compared as a number and never followed.
      if (closed_ == 0 && static_cast<int32_t>(reinterpret_cast<intptr_t>(sender)) == kColourMenu &&
          JoinParam(low, high) == kWhiteEntry)
        SwitchColour();
      return kResultSuccess;
    case kBackdropResized:
      if (closed_ == 0 && overlay_ != nullptr && root_ != nullptr) {
        (void)overlay_->SetSize(root_->GetWidth(), root_->GetHeight(), 0);
        PlaceHandles();
      }
      return kResultSuccess;
    default:
      return CTN3UIBaseObject::HandleMessage(message, sender, low, high, set);
  }
}
