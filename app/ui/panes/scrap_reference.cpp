/*
 * Runs a reference pane whose picture can be painted on. A press on the picture asks the backbone
 * for the current tool; if that tool paints, the pane follows the held button and hands each
 * point, turned into picture coordinates, to the scrap canvas, while other presses fall to the
 * base reference. The canvas comes from a record or is made in Setup, and its display image is the
 * pane's picture, so a record's content has to be read before Setup. Undo, redo and clear go to
 * the canvas, after which the pane reports the change and refreshes its two buttons.
 */
#include "app/ui/panes/scrap_reference.h"

#include <algorithm>
#include <cmath>

#include "app/canvas/canvas_helpers.h"
#include "app/canvas/canvas_stroke_services.h"
#include "app/core/backbone.h"
#include "app/canvas/canvas_stroke_loop.h"
#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/control.h"
#include "app/ui/menu_manager.h"
#include "app/ui/ui_manager.h"
#include "framework/core/array.h"
#include "framework/imaging/image.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/tablet_manager.h"
#include "framework/ui/widget.h"
#include "platform/clock.h"
#include "platform/events.h"

using namespace scrap_reference;

namespace {

// Backbone questions whose answer is written through the pointer packed into the two parameters:
// this one fills an int32_t, the next a CToolBase pointer.
constexpr uint32_t kCurrentToolId = 0xFF00003Bu;
constexpr uint32_t kCurrentToolObject = 0xFF00110Cu;
}  // namespace

namespace {
// How long a pointer held still waits before its stroke goes on there.
constexpr uint32_t kHeldStrokeMs = 20;
// The sticker spray's switch that lays its stickers into a paint layer.
constexpr uint32_t kPropertyPaintsIntoLayer = 0xB2D05E90u;
}  // namespace

// The middle range is closed at both ends: 4910 and 4912 give false, 4913 gives true. An unknown
// id such as -1 counts as painting too, so a caller still has to check that it got a tool.
bool ReferencePaintsWithTool(int32_t tool) {
  return tool != 4909 && (tool < 4910 || tool > 4912) && tool != 4919 && tool != 4922;
}

CScrapReference::CScrapReference() { kind = reference_kind::kScrap; }

CScrapReference::~CScrapReference() {
  // The picture is the canvas's: the pane lets it go with the canvas.
  SetImageShared(1);
  ReleaseCloneSource();
  if (scrap_ != nullptr) scrap_->destroy(1);
  scrap_ = nullptr;
}

const char16_t* CScrapReference::StripName() const { return u"ScrapStrip"; }
uint32_t CScrapReference::GetRecordTag() const { return reference_tag::kScrap; }
int32_t CScrapReference::GetMenuId() const { return kMenu; }
vCString CScrapReference::GetReferenceName() const { return vCString(); }

// Prepares the new canvas completely before scrap_ is touched, so a failed Initialise leaves the
// pane with the canvas it had.
ResultCode CScrapReference::MakeScrap() {
  auto* scrap = new CScrapCanvas();
  if (scrap == nullptr) return kResultCreateFailed;
  // Through this link the canvas reaches OnScrapChanged.
  scrap->owner = this;
  const ResultCode code = scrap->Initialise(scrap_canvas::kNewSide, scrap_canvas::kNewSide);
  if (code != kResultSuccess) {
    scrap->destroy(1);
    return code;
  }
  if (scrap_ != nullptr) scrap_->destroy(1);
  scrap_ = scrap;
  return kResultSuccess;
}

ResultCode CScrapReference::Setup(int32_t zero, int32_t refresh, int32_t, int32_t) {
  // Only a canvas made here sets the starting size; one brought by a record leaves the values in
  // initial as they are.
  if (scrap_ == nullptr) {
    const ResultCode made = MakeScrap();
    if (made != kResultSuccess) return made;
    // The scrap at its size, a larger one fitted into 400 by 400.
    const int32_t w = scrap_->width;
    const int32_t h = scrap_->height;
    const double side = scrap_canvas::kNewSide;
    // One factor for both sides keeps the proportions: 800 by 600 gives min(0.5, 0.67) = 0.5 and
    // so 400 by 300, while a new 400 by 400 canvas stays at 1.0. The floor of 1 below matters for
    // very thin pictures, whose short side could round to 0.
    const double scale = w > side || h > side ? std::min(side / w, side / h) : 1.0;
    initial.areaWidth = std::max(1, static_cast<int32_t>(std::lround(w * scale)));
    initial.areaHeight = std::max(1, static_cast<int32_t>(std::lround(h * scale)));
    initial.positionX = -1.0f;
  }
  if (scrap_->displayImage == nullptr) return kResultBadParameter;
  SetImage(scrap_->displayImage);
  SetImageShared(1);
  const ResultCode code = CTN2Reference::Setup(zero, refresh, 0, 0);
  // Comes after the base Setup because it does nothing while strip_ is null.
  UpdateUndoButtons(0);
  return code;
}

void CScrapReference::OnScrapChanged(const Rect&) { (void)RenderView(1); }

int32_t CScrapReference::CursorForRegion(int32_t region, int32_t tool_id) const {
  return region == reference_region::kPicture ? reference_cursor::kPainting
                                              : CTN2Reference::CursorForRegion(region, tool_id);
}

ResultCode CScrapReference::DrawOverlay(CImage*, const Rect&) { return kResultSuccess; }

// Sets both the control's active state and its widget's opacity, 160 when the step is possible and
// 60 when not. Without a canvas neither step is possible. A button that is not found is passed
// over.
void CScrapReference::UpdateUndoButtons(int32_t redraw) {
  if (strip_ == nullptr) return;
  const struct {
    int32_t id;
    int32_t can;
  } buttons[] = {{kUndoButton, scrap_ != nullptr ? scrap_->CanUndo() : 0},
                 {kRedoButton, scrap_ != nullptr ? scrap_->CanRedo() : 0}};
  for (const auto& b : buttons) {
    CTN3Control* control = FindControl(b.id);
    if (control != nullptr) (void)control->SetActive(b.can != 0 ? 1 : 0, 1, 0);
    if (CWidget* widget = strip_->FindById(b.id)) widget->SetOpacity(b.can != 0 ? 160 : 60, 0);
  }
  if (redraw != 0) strip_->InvalidateFrame(1);
}

ResultCode CScrapReference::OnButton(CTN3Control* control, Point point) {
  if (control == nullptr || scrap_ == nullptr) return kResultSuccess;
  switch (control->GetControlId()) {
    case kMenuButton:
      return ShowMenu(nullptr);
    case kUndoButton:
    case kRedoButton: {
      // ApplyUndo takes 1 for a step back and 0 for a step forward. The change notice and the
      // button refresh follow even when the step fails, and its code is still returned.
      const ResultCode code = scrap_->ApplyUndo(control->GetControlId() == kUndoButton ? 1 : 0);
      NotifyChanged();
      UpdateUndoButtons(1);
      return code;
    }
    default:
      return CTN2Reference::OnButton(control, point);
  }
}

ResultCode CScrapReference::OnMenuChoice(int32_t text_list_id, int64_t value) {
  if (text_list_id != kMenu || scrap_ == nullptr) return kResultSuccess;
  ResultCode code = kResultSuccess;
  // The ids are above 0x7FFFFFFF and so negative as int32_t; kUndo is -1294966533. Cutting the
  // value to 32 bits makes it match whether it arrived sign-extended or not.
  switch (static_cast<int32_t>(value)) {
    case kUndo:
      code = scrap_->ApplyUndo(1);
      break;
    case kRedo:
      code = scrap_->ApplyUndo(0);
      break;
    case kClear:
      // Clearing is a step in the canvas's own history, so kUndo brings the painting back.
      code = scrap_->HandleMessage(scrap_canvas::kClear, this, 0, 0, 1);
      break;
    default:
      // Returns at once, so a choice left to the base skips the change notice and button refresh
      // below.
      return CTN2Reference::OnMenuChoice(text_list_id, value);
  }
  NotifyChanged();
  UpdateUndoButtons(1);
  return code;
}

ResultCode CScrapReference::ShowMenu(CWidget* at) {
  return ShowHistoryMenu(at, kMenu, scrap_ != nullptr ? scrap_->CanUndo() : 0,
                         scrap_ != nullptr ? scrap_->CanRedo() : 0);
}

ResultCode CScrapReference::ShowHistoryMenu(CWidget* at, int32_t menu_id, int32_t can_undo, int32_t can_redo) {
  CTN3UIManager* ui = GetAppUIManager();
  CTN3MenuManager* menus = ui != nullptr ? ui->GetMenuManager() : nullptr;
  if (menus == nullptr) return kResultSuccess;
  vCArray<int32_t> checked;
  vCArray<int32_t> disabled;
  // The hide item is ticked while the reference is hidden.
  if (!IsReferenceShown()) (void)checked.Add(reference_pane::kHide);
  if (can_undo == 0) (void)disabled.Add(kUndo);
  if (can_redo == 0) (void)disabled.Add(kRedo);
  CTN3MenuInfo info;
  info.menu_resource_id = menu_id;
  info.anchor_widget = at;
  info.checked_ids = &checked;
  info.disabled_ids = &disabled;
  const ResultCode shown = menus->ShowPopupMenu(&info, this);
  // The info only borrows the two local arrays, so its pointers are dropped before the arrays are
  // freed.
  info.checked_ids = nullptr;
  info.disabled_ids = nullptr;
  checked.Free();
  disabled.Free();
  return shown;
}

ResultCode CScrapReference::WriteReferenceContent(vCStream* stream) {
  return scrap_ != nullptr ? scrap_->WriteEmbedded(stream) : kResultSuccess;
}

// Content with another tag is passed over with success. A painting is read into a fresh canvas
// that replaces the old one only once it is read whole, so a broken record costs nothing already
// there. The pane's picture is not set here; Setup does that.
ResultCode CScrapReference::ReadReferenceContent(vCStream* stream, uint32_t tag, int64_t size) {
  if (tag != scrap_canvas::kEmbeddedPainting) return kResultSuccess;
  auto* scrap = new CScrapCanvas();
  if (scrap == nullptr) return kResultCreateFailed;
  scrap->owner = this;
  ResultCode code = scrap->Initialise(scrap_canvas::kNewSide, scrap_canvas::kNewSide);
  if (code == kResultSuccess) code = scrap->ReadEmbedded(stream, size);
  if (code != kResultSuccess) {
    scrap->destroy(1);
    return code;
  }
  if (scrap_ != nullptr) scrap_->destroy(1);
  scrap_ = scrap;
  return kResultSuccess;
}

ResultCode CScrapReference::FollowHeldButton(Point* last, const std::function<ResultCode(Point)>& move,
                                             const std::function<bool()>& running) {
  CAppBase* app = GetApp();
  if (app == nullptr || last == nullptr) return kResultSuccess;
  uint32_t moved_at = plat::MillisecondClock();
  while (app->IsPrimaryButtonDown() != 0 && running() && card_ != nullptr) {
    (void)app->YieldToMessages(1);
    // Yielding runs other messages, which may end the stroke or take the card away, so both are
    // looked at again before the card is used.
    if (!running() || card_ == nullptr) return kResultSuccess;
    Point now = app->GetCursorPosition();
    card_->ScreenToLocal(&now);
    // A pointer held still goes on painting where it is, as on the canvas.
    const uint32_t clock = plat::MillisecondClock();
    // The unsigned difference stays right when the clock wraps: from 0xFFFFFFF8 to 0x0000000C is
    // 20, so the resting point goes out again.
    if (now.x == last->x && now.y == last->y && clock - moved_at < kHeldStrokeMs) continue;
    moved_at = clock;
    *last = now;
    const ResultCode code = move(now);
    if (code != kResultSuccess) return code;
  }
  // The stroke ends where the button went up, wherever the last look saw
  // the pointer.
  if (!running() || card_ == nullptr) return kResultSuccess;
  Point now = app->GetCursorPosition();
  card_->ScreenToLocal(&now);
  // A release at the last point was already handed over, so it adds no second sample.
  if (now.x == last->x && now.y == last->y) return kResultSuccess;
  *last = now;
  return move(now);
}

// Runs one whole stroke: PenDown, the moves from the path or the held button, then PenUp and the
// button refresh.
ResultCode CScrapReference::PaintStroke(CToolBase* tool, Point from, const Point* path, int32_t count) {
  if (scrap_ == nullptr || tool == nullptr) return kResultSuccess;
  ResultCode code = scrap_->PenDown(ContainerToSource(from), tool, pressPressure);
  // A press that starts no stroke ends here, without a PenUp.
  if (code != kResultSuccess || scrap_->IsStrokeRunning() == 0) return code;
  Point last = from;
  if (path != nullptr) {
    for (int32_t i = 0; i < count && code == kResultSuccess; ++i) {
      last = path[i];
      code = scrap_->PenMove(ContainerToSource(last), movePressure);
    }
  } else {
    code = FollowHeldButton(
        &last, [this](Point at) { return scrap_->PenMove(ContainerToSource(at), movePressure); },
        [this] { return scrap_ != nullptr && scrap_->IsStrokeRunning() != 0; });
  }
  // Messages ran while the button was held, so the canvas is checked again before the stroke is
  // closed on it.
  if (scrap_ == nullptr) return code;
  // Closes the stroke even after a failed move; the move's failure is then the one returned.
  const ResultCode ended = scrap_->PenUp(ContainerToSource(last), movePressure);
  NotifyChanged();
  UpdateUndoButtons(1);
  return code != kResultSuccess ? code : ended;
}

int32_t CScrapReference::OnCardPress(Point point) {
  // The key state is negative while the key is down.
  const bool alt = plat::GetKeyState(plat::kVirtualKeyMenu) < 0;
  const bool space = plat::GetKeyState(0x20) < 0;  // Space
  CAppBase* app = GetApp();
  const bool modified = app != nullptr && (app->IsShiftDown() != 0 || app->IsControlDown() != 0);
  if (scrap_ == nullptr || alt || space || modified || HitRegion(point) != reference_region::kPicture)
    return CTN2Reference::OnCardPress(point);
  int32_t toolId = -1;
  // If nobody answers, the id stays -1, which passes the painting test below; the null check on
  // the tool then ends the press.
  const int64_t idParam = ParamFromPointer(&toolId);
  (void)SendToBackbone(kCurrentToolId, this, ParamLow(idParam), ParamHigh(idParam));
  if (!ReferencePaintsWithTool(toolId)) return CTN2Reference::OnCardPress(point);
  CToolBase* tool = nullptr;
  const int64_t toolParam = ParamFromPointer(&tool);
  (void)SendToBackbone(kCurrentToolObject, this, ParamLow(toolParam), ParamHigh(toolParam));
  if (tool == nullptr) return 1;
  // A press just after a click on a control is that click's tail.
  if (IsControlPressGuardActive() != 0) return 1;
  // The pen's eraser end paints with the eraser.
  if (PenInverted != 0 && toolId != kToolWarp) {
    FindToolRequest eraser;
    eraser.id = kToolEraser;
    const int64_t eraserParam = ParamFromPointer(&eraser);
    (void)SendToBackbone(backbone_msg::kFindTool, this, ParamLow(eraserParam), ParamHigh(eraserParam));
    // Without an eraser to be found, the stroke goes on with the current tool.
    if (eraser.tool != nullptr) {
      tool = eraser.tool;
      toolId = kToolEraser;
    }
  }
  // The stroke's gain follows the tool's own curve input.
  SetBiasCurveInput(tool->GetSecondParameter());
  // Mapped after the eraser swap and the curve input, so both pressures belong to the tool that
  // really paints.
  pressPressure = MapMousePressure(toolId, 1);
  movePressure = MapMousePressure(toolId, 0);
  // The sticker spray lays its stickers into the scrap's paint: a scrap has
  // no sticker layer, and the painting's must not be asked for one.
  const bool intoPaint = toolId == kToolStickerGun && tool->GetProperty(kPropertyPaintsIntoLayer) == 0.0f;
  // intoPaint remembers that the switch was off, so it is turned back off after the stroke; one
  // already on is left alone.
  if (intoPaint) (void)tool->SetProperty(kPropertyPaintsIntoLayer, 1.0f);
  auto* root = card_ != nullptr ? static_cast<CBackdrop*>(card_->GetRootBackdrop()) : nullptr;
  // The card is modal for the stroke because the loop that follows the button lets other messages
  // run.
  if (root != nullptr) root->PushModal(card_);
  (void)PaintStroke(tool, point, nullptr, 0);
  if (root != nullptr) (void)root->PopModal();
  if (intoPaint) (void)tool->SetProperty(kPropertyPaintsIntoLayer, 0.0f);
  return 1;
}
