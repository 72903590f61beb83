/*
 * Chooses the pointer for the canvas and puts it up as the system arrow, a tool's system cursor, a
 * cursor picture, a brush outline or nothing. UpdateCursor drives this: it sends a cursor query,
 * AnswerCanvasQuery gathers the tool, key, pen and guide state, and DecideCanvasCursor turns that
 * into a cursor code. The code then goes to UpdateOutline or ShowProgramCursor. current_code_,
 * shown_picture_ and outline_ record what is up, so that a switch can take the old cursor down
 * first. LoadCursors has to run before a picture can appear, because it fills the backdrop's
 * cursor list and hot_spots_.
 */
#include "app/ui/cursor_manager.h"

#include <algorithm>
#include <cstring>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_guides.h"
#include "app/canvas/canvas_stroke_services.h"
#include "app/core/main_backdrop.h"
#include "app/document/document.h"
#include "app/tools/perspective/perspective_guides.h"
#include "app/tools/base/tool_base.h"
#include "app/ui/persistency_manager.h"
#include "app/ui/ui_manager.h"
#include "framework/core/app_services.h"
#include "framework/core/tagged_chunks.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/text_widgets/mask_widget.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/tablet_manager.h"
#include "framework/ui/window_base.h"
#include "platform/events.h"
#include "platform/cursors.h"
#include "platform/input_state.h"

namespace {

constexpr uint32_t kMessageCanvasChanged = 0xFF001007u;
constexpr uint32_t kMessageDocumentToFront = 0xFF00120Au;
constexpr uint32_t kMessageWriteSettings = 0xFF001111u;
constexpr uint32_t kMessageCursorQuery = 0xFF001060u;
// Sent from here to the global backbone rather than handled here; the receiver writes the system
// cursor kind through the pointer in the parameters.
constexpr uint32_t kMessageToolSystemCursor = 0xFF0010E9u;
constexpr uint32_t kPropertyKnifeMode = 0xB2D05E60u;

// Compared with GetToolId() in DecideCanvasCursor. The numbers have gaps (4903, 4907, 4915); such
// an id, or 0 when there is no tool, takes the default branch of the switches there.
constexpr int32_t kIdOil = 4900;
constexpr int32_t kIdPencil = 4901;
constexpr int32_t kIdCrayon = 4902;
constexpr int32_t kIdPen = 4904;
constexpr int32_t kIdKnife = 4905;
constexpr int32_t kIdEraser = 4906;
constexpr int32_t kIdTube = 4908;
constexpr int32_t kIdSampler = 4909;
constexpr int32_t kIdMove = 4910;
constexpr int32_t kIdRotate = 4911;
constexpr int32_t kIdZoom = 4912;
constexpr int32_t kIdGlitter = 4913;
constexpr int32_t kIdAirbrush = 4914;
constexpr int32_t kIdWatercolour = 4916;
constexpr int32_t kIdInkPen = 4917;
constexpr int32_t kIdGloop = 4918;
constexpr int32_t kIdText = 4919;
constexpr int32_t kIdStickerSpray = 4920;
constexpr int32_t kIdFill = 4921;
constexpr int32_t kIdSelection = 4922;
constexpr int32_t kIdClone = 4923;

// A nested call (a message pumped while the outline refreshes) must not
// change the cursor under the outer one.
int32_t g_updating = 0;

int32_t IdOf(CWidget* widget) { return widget != nullptr ? widget->GetResourceId() : 0; }

// The place of a program cursor among the 33; -1 for any other id.
int32_t CursorIndex(int32_t code) {
  // 30 to 43 fill places 0 to 13 and 125010 to 125028 fill 14 to 32, so 125012 gives 14 + 2 = 16.
  // The result indexes hot_spots_, and UpdateCursor also uses a negative result to tell that a
  // code has no picture.
  if (code >= 30 && code <= 43) return code - 30;
  if (code >= 125010 && code <= 125028) return 14 + code - 125010;
  return -1;
}

// Returns the first cursor with this id, or null; empty places in the list are skipped.
CWidget* FindCursor(CBackdrop* backdrop, int32_t code) {
  for (int32_t i = 0; i < backdrop->GetCursorCount(); ++i) {
    CWidget* cursor = backdrop->GetCursor(i);
    if (cursor != nullptr && cursor->GetResourceId() == code) return cursor;
  }
  return nullptr;
}

// The largest picture a cursor may have here; the desktop's cursors are far
// smaller.
constexpr int32_t kMaxCursorSide = 64;

// Null until the main window exists, so callers have to check the result.
CBackdrop* RootBackdrop() {
  CWindowBase* main = GetMainWindow();
  return main != nullptr ? main->GetBackdrop() : nullptr;
}

bool KeyDown(uint32_t key) { return plat::IsAsyncKeyDown(key); }

// For the move tool only. A guide's own cursor wins over everything, -1 meaning that no guide has
// one; otherwise the cursor is hidden while a button is down, and the move picture shows when none
// is.
int32_t GuideCursor(const CursorDecisionInput& in) {
  if (in.guideCursor != -1) return in.guideCursor;
  if (in.pressed != 0 || in.secondary != 0) return cursor_code::kNone;
  return in.magnify != 0 ? cursor_code::kMoveMagnified : cursor_code::kMove;
}

}  // namespace

bool SameOutline(const BrushOutline& a, const BrushOutline& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Works from its input alone, with no side effects. The order of tests is the priority: Alt first,
// then Shift, then the outline mode, then the tool. With Alt down the tool is not looked at.
int32_t DecideCanvasCursor(const CursorDecisionInput& in) {
  using namespace cursor_code;
  const int32_t precise = in.magnify != 0 ? kPreciseMagnified : kPrecise;
  const int32_t fallback = in.outlineMode == 0 ? precise : kBrushOutline;
  if (in.alt != 0) return in.secondary != 0 ? kRotateMagnified : precise;
  // Shift forces mode 1 whatever the setting, so a user in mode 0, who normally sees the precise
  // cursor, gets the outline for most tools while Shift is held.
  const int32_t mode = in.shift != 0 ? 1 : in.outlineMode;
  const int32_t rotate = in.magnify != 0 ? kRotateMagnified : kRotate;
  const int32_t zoom = in.magnify != 0 ? kZoomMagnified : kZoom;
  const bool pressed = in.pressed != 0;
  if (mode == 0) return precise;
  // Mode 2 shows a picture per tool. Several tools change it while the pen is down: tool 4900 goes
  // from 125010 to 125027, and tool 4914 from 125014 to the precise cursor.
  if (mode == 2) {
    switch (in.toolId) {
      case kIdOil: return pressed ? 125027 : 125010;
      case kIdPencil: return 125017;
      case kIdCrayon: return 125012;
      case kIdPen: return 125013;
      case kIdKnife: return pressed && in.knifeMode >= 2 ? precise : 125016;
      case kIdEraser: return 125021;
      case kIdTube: return 125018;
      case kIdSampler: return 125025;
      case kIdMove: return GuideCursor(in);
      case kIdRotate: return rotate;
      case kIdZoom: return zoom;
      case kIdGlitter: return pressed ? precise : 125020;
      case kIdAirbrush: return pressed ? precise : 125014;
      case kIdWatercolour: return pressed ? 125026 : 125019;
      case kIdInkPen: return 125015;
      case kIdGloop: return 125022;
      case kIdText: return kToolSystemCursor;
      case kIdStickerSpray: return pressed ? precise : 125023;
      case kIdFill: return 125024;
      case kIdSelection: return precise;
      case kIdClone: return pressed ? precise : 125028;
      default: return kBrushOutline;
    }
  }
  if (mode == 1) {
    // Unlike mode 2, a running stroke counts as pressed here even when no pen button is reported.
    const bool active = pressed || in.penLoop != 0;
    switch (in.toolId) {
      case kIdPencil:
      case kIdFill: return precise;
      // The outline gives way to the precise cursor only during a stroke without Shift. With knife
      // mode 2 and the pen down that is the precise cursor; adding Shift brings the outline back.
      case kIdKnife: return active && in.shift == 0 && in.knifeMode >= 2 ? precise : kBrushOutline;
      case kIdMove: return GuideCursor(in);
      case kIdRotate: return rotate;
      case kIdZoom: return zoom;
      case kIdGlitter:
      case kIdAirbrush:
      case kIdStickerSpray:
      case kIdClone: return active && in.shift == 0 ? precise : kBrushOutline;
      case kIdText: return kToolSystemCursor;
      default: return kBrushOutline;
    }
  }
  // Reached only when the mode is not 0, 1 or 2, for instance a stored value of 3. It cannot have
  // come from Shift, so outlineMode is nonzero and the result is the brush outline.
  return fallback;
}

CTN2CursorManager::CTN2CursorManager() { SetCanvasCursorServices(this); }

CTN2CursorManager::~CTN2CursorManager() {
  // Unregisters only itself, so that a manager registered later stays in place when this one goes.
  if (GetCanvasCursorServices() == this) SetCanvasCursorServices(nullptr);
  trail_.Free();
}

// ---- settings ----

ResultCode CTN2CursorManager::LoadCursors() {
  if (owner_ != nullptr && owner_->GetPersistencyManager() != nullptr) {
    CTN3PersistencyManager* store = owner_->GetPersistencyManager();
    // An absent record leaves the value as it is.
    (void)store->ReadRecord(kRecordMagnifyPreciseCursor, &magnify_flag_, 4);
    (void)store->ReadRecord(kRecordFadeToolCursor, &fade_flag_, 4);
    (void)store->ReadRecord(kRecordOutlineMode, &outline_mode_, 4);
    (void)store->ReadRecord(kRecordCursorOpacity, &cursor_opacity_, 4);
  }
  // At start-up the main window is not made yet: the UI manager's root
  // backdrop, which it will show, takes the cursors.
  CBackdrop* root = RootBackdrop();
  if (root == nullptr && owner_ != nullptr) root = dynamic_cast<CBackdrop*>(owner_->GetDelegate());
  if (CBackdrop* backdrop = root) {
    auto add = [this, backdrop](int32_t id) {
      CImWidget* widget = CImWidget::New(id, nullptr, nullptr);
      if (widget == nullptr) return;
      // The widget's frame position serves as the hot spot: a frame starting at (7, 9) puts the
      // active pixel 7 across and 9 down in the picture.
      const Rect frame = widget->GetFrame();
      const Point hot{frame.left, frame.top};
      // The widget is deleted here only when the backdrop refuses it; once added it must not be
      // freed by this code.
      if (backdrop->AddCursor(widget, hot) != kResultSuccess) {
        delete widget;
        return;
      }
      hot_spots_[CursorIndex(id)] = hot;
    };
    // These two ranges have to match CursorIndex. An id it doesn't know would give -1 and write in
    // front of hot_spots_.
    for (int32_t id = 30; id <= 43; ++id) add(id);
    for (int32_t id = 125010; id <= 125028; ++id) add(id);
  }
  (void)SetCursorOpacity(cursor_opacity_);
  return kResultSuccess;
}

ResultCode CTN2CursorManager::SetCursorOpacity(int32_t value) {
  // Kept even before the window exists: a value set then is still the one
  // the settings file gets.
  cursor_opacity_ = value < 0 ? 0 : value > 255 ? 255 : value;
  CBackdrop* backdrop = RootBackdrop();
  if (backdrop == nullptr) return kResultSuccess;
  for (int32_t i = 0; i < backdrop->GetCursorCount(); ++i) {
    CWidget* cursor = backdrop->GetCursor(i);
    if (cursor == nullptr) continue;
    const int32_t id = cursor->GetResourceId();
    // The opacity setting applies to the two precise cursors alone; the other pictures keep their
    // own.
    if (id != cursor_code::kPrecise && id != cursor_code::kPreciseMagnified) continue;
    cursor->SetOpacity(static_cast<uint32_t>(cursor_opacity_), backdrop->GetCursorWidget() == cursor ? 1 : 0);
  }
  // The picture up now shows the new opacity at once.
  if (shown_picture_ == cursor_code::kPrecise || shown_picture_ == cursor_code::kPreciseMagnified)
    (void)PutUpPicture(backdrop, shown_picture_);
  return kResultSuccess;
}

// Writes four tagged integers, the same tags LoadCursors reads back. The first failure stops the
// loop and is returned, with the chunks before it already in the stream. A null stream counts as
// success.
ResultCode CTN2CursorManager::WriteSettings(vCStream* stream) {
  if (stream == nullptr) return kResultSuccess;
  const uint32_t tags[] = {kRecordOutlineMode, kRecordFadeToolCursor, kRecordMagnifyPreciseCursor,
                           kRecordCursorOpacity};
  // Must stay in the same order as tags, since the two arrays are paired by index.
  const int32_t values[] = {outline_mode_, fade_flag_, magnify_flag_, cursor_opacity_};
  for (int32_t i = 0; i < 4; ++i) {
    const ResultCode written = WriteChunkInt32(stream, tags[i], values[i]);
    if (written != kResultSuccess) return written;
  }
  return kResultSuccess;
}

// Maps system_cursor_choice_, which UpdateCursor fills from the hovered widget's answer, to a
// desktop cursor. Values without a case, 0 among them, give the arrow.
void CTN2CursorManager::ApplySystemCursorChoice() {
  vCAppServices* app = GetAppServices();
  if (app == nullptr) return;
  switch (system_cursor_choice_) {
    case 3: plat::SetStandardCursor(plat::StandardCursor::kSizeNorthWestSouthEast); return;
    case 4: plat::SetStandardCursor(plat::StandardCursor::kSizeNorthEastSouthWest); return;
    case 7: plat::SetStandardCursor(plat::StandardCursor::kHand); return;
    // The program has no pictures of its own for these three: the theme's
    // hand and cross stand in.
    case 5:
    case 6: plat::SetStandardCursor(plat::StandardCursor::kHand); return;
    case -1: plat::SetStandardCursor(plat::StandardCursor::kCross); return;
    default: app->SetSystemCursorType(kCursorArrow); return;
  }
}

// ---- messages ----

ResultCode CTN2CursorManager::HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                            int32_t /*set*/) {
  switch (message) {
    case kMessageCanvasChanged:
      // canvas_ is borrowed: the destructor does not free it, and it may be null, so each use
      // checks it first.
      canvas_ = PointerFromParam<CCanvas>(low, high);
      return kResultSuccess;
    case kMessageDocumentToFront:
      // A sender that isn't a document leaves the current canvas as it was.
      if (auto* document = dynamic_cast<CDocument*>(sender)) canvas_ = document->canvas;
      return kResultSuccess;
    case kMessageWriteSettings:
      return WriteSettings(PointerFromParam<vCStream>(low, high));
    case kMessageCursorQuery:
      if (int32_t* answer = PointerFromParam<int32_t>(low, high)) AnswerCanvasQuery(dynamic_cast<CWidget*>(sender), answer);
      return kResultSuccess;
    default:
      return kResultSuccess;
  }
}

CWidget* CTN2CursorManager::CanvasViewWidget() const {
  CBackdrop* backdrop = RootBackdrop();
  return backdrop != nullptr ? backdrop->FindById(kPaintingAreaId) : nullptr;
}

int32_t CTN2CursorManager::IsCanvasView(CWidget* widget) const {
  // The null test matters: without a backdrop CanvasViewWidget is null too, and a null widget
  // would otherwise count as the canvas.
  return widget != nullptr && widget == CanvasViewWidget() ? 1 : 0;
}

int32_t CTN2CursorManager::PenPressed() const {
  CAppBase* app = GetApp();
  TabletManager* tablet = app != nullptr ? app->GetTabletManager() : nullptr;
  return tablet != nullptr && tablet->GetPenButtons() != 0 ? 1 : 0;
}

CToolBase* CTN2CursorManager::OutlineTool() const { return canvas_ != nullptr ? canvas_->currentTool : nullptr; }

// The answer is both input and output. What it holds on entry is the default, and the early
// returns leave it in place, so the caller must set it before the query.
void CTN2CursorManager::AnswerCanvasQuery(CWidget* widget, int32_t* answer) {
  // The symmetry control and the guide widget have no cursors of their own
  // yet: they show the canvas's.
  // Over the perspective overlay, while it takes the pointer, the item
  // under it chooses.
  if (widget != nullptr && widget == static_cast<CWidget*>(GetPerspectiveOverlayWidget()) && canvas_ != nullptr &&
      canvas_->document != nullptr) {
    if (const int32_t perspective = canvas_->document->perspective.GetCursor(); perspective != 0) {
      *answer = perspective;
      return;
    }
  }
  const bool canvas_like = IsCanvasView(widget) != 0 || IdOf(widget) == kSymmetryControlWidgetId;
  // For a widget that isn't the canvas or the symmetry control, a choice already made stands; only
  // kNoOpinion is replaced by the canvas's cursor.
  if (!canvas_like && *answer != cursor_code::kNoOpinion) return;
  CWidget* top = TopModalWidget();
  auto* backdrop = dynamic_cast<CKDWBackdrop*>(RootBackdrop());
  // With another modal widget on top, or during a backdrop animation, no canvas cursor is worked
  // out. A brush outline already in the answer is turned into the precise cursor, and other
  // answers stay.
  if ((top != nullptr && top != CanvasViewWidget()) || (backdrop != nullptr && backdrop->GetAnimationState() != 0)) {
    if (*answer == cursor_code::kBrushOutline) *answer = cursor_code::kPrecise;
    return;
  }
  CToolBase* tool = OutlineTool();
  CAppBase* app = GetApp();
  if (app != nullptr && app->IsBusy() != 0) return;
  CursorDecisionInput in;
  in.toolId = tool != nullptr ? tool->GetToolId() : 0;
  // The property is asked for only when the tool is the knife; the other tools get 0, which
  // DecideCanvasCursor doesn't read for them.
  in.knifeMode = tool != nullptr && in.toolId == kIdKnife ? static_cast<int32_t>(tool->GetProperty(kPropertyKnifeMode)) : 0;
  in.pressed = PenPressed();
  in.secondary = KeyDown(plat::kVirtualKeyRightButton) ? 1 : 0;
  in.penLoop = canvas_ != nullptr ? canvas_->strokeActive : 0;
  in.shift = KeyDown(plat::kVirtualKeyShift) ? 1 : 0;
  in.alt = KeyDown(plat::kVirtualKeyMenu) ? 1 : 0;
  in.magnify = magnify_flag_;
  in.outlineMode = outline_mode_;
  // Only the move tool's branch uses guideCursor, so the guides are not consulted for other tools.
  if (in.toolId == kIdMove && canvas_ != nullptr) {
    CCanvasDocumentServices* services = GetCanvasDocumentServices();
    if (const CGuideManager* guides = services != nullptr ? services->GetGuideManager(canvas_) : nullptr)
      in.guideCursor = guides->GetCursorAt();
  }
  *answer = DecideCanvasCursor(in);
}

// The address of a local goes out with the message, so a receiver must write its answer before
// HandleMessage returns and not keep the pointer. Without an owner the canvas rules answer
// directly.
int32_t CTN2CursorManager::SendCursorQuery(CWidget* widget, int32_t start) {
  int32_t answer = start;
  if (owner_ != nullptr) {
    const int64_t param = ParamFromPointer(&answer);
    owner_->HandleMessage(kMessageCursorQuery, widget, ParamLow(param), ParamHigh(param), 0);
  } else {
    AnswerCanvasQuery(widget, &answer);
  }
  return answer;
}

// ---- the cursor ----

// The hidden update erases the outline; the record then names nothing, so
// that the next render does not draw it again under another cursor.
void CTN2CursorManager::HideOutline(const StrokeSample* sample, int32_t refresh) {
  outline_.hidden = 1;
  if (UpdateOutline(sample, refresh) == 2) last_pressed_ = 0;
  outline_.kind = -1;
}

void CTN2CursorManager::UpdateCanvasCursor(const StrokeSample* sample, int32_t refresh) {
  UpdateCursor(CanvasViewWidget(), sample, refresh);
}

void CTN2CursorManager::UpdateCursor(CWidget* widget, const StrokeSample* sample, int32_t refresh) {
  using namespace cursor_code;
  // This test has to come before the guard is made; otherwise the end of a nested call would clear
  // the flag while the outer one still runs. The guard clears it on every return below.
  if (g_updating != 0) return;
  struct Guard {
    Guard() { g_updating = 1; }
    ~Guard() { g_updating = 0; }
  } guard;
  system_cursor_choice_ = 0;
  CWindowBase* main = GetMainWindow();
  CBackdrop* backdrop = main != nullptr ? main->GetBackdrop() : nullptr;
  CAppBase* app = GetApp();
  if (backdrop == nullptr || app == nullptr) return;
  // A modal pane or a file dialog shows the system cursor while it is open;
  // cursors hidden for a drag stay hidden until it ends.
  if (app->GetModalCount() > 0 || AreCursorsHiddenForScope()) return;

  // With no widget, everything the canvas put up is taken down and the system cursor comes back.
  // The hovered widget is then queried from a start of 0, so a nonzero result means that something
  // chose a cursor.
  if (widget == nullptr) {
    if (current_code_ == kBrushOutline) HideOutline(sample, 1);
    DropProgramPicture();
    current_code_ = kSystemArrow;
    if (app->IsCustomCursorShown() != 0) backdrop->HideCursor();
    if (app->IsSystemCursorVisible() == 0) app->ShowSystemCursor();
    if (CWidget* hover = backdrop->GetHoverWidget()) {
      system_cursor_choice_ = SendCursorQuery(hover, system_cursor_choice_);
      if (system_cursor_choice_ != 0) app->SetSystemCursorType(kCursorCustom);
    }
    return;
  }

  // During a stroke only calls that carry a sample may change the cursor; the rest leave it as it
  // is.
  if (sample == nullptr && canvas_ != nullptr && canvas_->strokeActive != 0) return;
  app->UpdateCursor();
  int32_t answer = SendCursorQuery(widget, kSystemArrow);
  if (answer == kNoOpinion) answer = kSystemArrow;
  // An answer without a picture must not leave the last picture on the system cursor, so it is
  // dropped before the switch shows anything else.
  if (CursorIndex(answer) < 0) DropProgramPicture();
  // Leaving the outline erases it while its record still describes it; only then is the kind
  // cleared.
  if (current_code_ == kBrushOutline && answer != kBrushOutline) {
    outline_.hidden = 1;
    (void)UpdateOutline(sample, refresh);
    outline_.kind = -1;
  }
  switch (answer) {
    case kSystemArrow:
      if (current_code_ != kSystemArrow) backdrop->SetCursorWidget(nullptr, Point{});
      if (app->IsSystemCursorVisible() == 0) app->ShowSystemCursor();
      // A stand-in for a program cursor goes too.
      if (app->GetSystemCursorType() != kCursorArrow) app->SetSystemCursorType(kCursorArrow);
      current_code_ = kSystemArrow;
      last_pressed_ = 0;
      return;
    case kBrushOutline:
      outline_.hidden = 0;
      // A result of 2 is treated as no outline to show. The precise cursor takes its place, so the
      // user is not left without a pointer.
      if (UpdateOutline(sample, refresh) == 2) {
        // The erase before the switch was skipped because the answer was still the outline, so one
        // left from an earlier call is removed here.
        if (current_code_ == kBrushOutline) {
          outline_.hidden = 1;
          (void)UpdateOutline(sample, 0);
        }
        last_pressed_ = 0;
        answer = magnify_flag_ != 0 ? kPreciseMagnified : kPrecise;
        ShowProgramCursor(backdrop, answer);
        break;
      }
      // The cursors are hidden in one go only on the change to the outline. The check after it
      // runs on each update and hides any that have come back since.
      if (current_code_ != kBrushOutline) app->HideAllCursors();
      if (app->IsSystemCursorVisible() != 0 || app->IsCustomCursorShown() != 0) {
        backdrop->HideCursor();
        if (app->IsSystemCursorVisible() != 0) app->HideSystemCursor();
      }
      current_code_ = kBrushOutline;
      return;
    case kToolSystemCursor: {
      if (current_code_ == kBrushOutline) HideOutline(sample, refresh);
      current_code_ = kToolSystemCursor;
      // Stays 0 when there is no backbone or nothing answers, and 0 is then the type that is set.
      int32_t kind = 0;
      if (vCCmdTarget* backbone = GetGlobalBackbone()) {
        const int64_t param = ParamFromPointer(&kind);
        backbone->HandleMessage(kMessageToolSystemCursor, widget, ParamLow(param), ParamHigh(param), 0);
      }
      if (app->IsCustomCursorShown() != 0) backdrop->HideCursor();
      if (app->IsSystemCursorVisible() == 0) app->ShowSystemCursor();
      if (app->GetSystemCursorType() != kind) app->SetSystemCursorType(kind);
      break;
    }
    case kNone:
      backdrop->HideCursor();
      current_code_ = kNone;
      break;
    default:
      // For an unchanged code the picture is only confirmed, because another system cursor may
      // have replaced it in the meantime. Returning here skips the outline cleanup.
      if (answer == current_code_) {
        ShowProgramCursor(backdrop, answer);
        return;
      }
      ShowProgramCursor(backdrop, answer);
      outline_.kind = -1;
      outline_.hidden = 1;
      break;
  }
  // Catches an outline that is still drawn after the change to another cursor, so that the two
  // don't show together.
  if (answer != kBrushOutline && outline_drawn_ != 0) {
    outline_.hidden = 1;
    (void)UpdateOutline(sample, refresh);
    outline_.kind = -1;
  }
  if (answer != current_code_) current_code_ = answer;
}

// On the desktop a program cursor is the system cursor in the cursor's
// picture: the server moves it with the pointer, with no repaint of what
// lies under it.
bool CTN2CursorManager::ShowProgramCursor(CBackdrop* backdrop, int32_t code) {
  CAppBase* app = GetApp();
  if (app == nullptr) return false;
  // A cursor widget on the backdrop would be painted in addition to the system cursor, so it is
  // detached first.
  if (backdrop->GetCursorWidget() != nullptr) backdrop->SetCursorWidget(nullptr, Point{});
  if (app->IsSystemCursorVisible() == 0) app->ShowSystemCursor();
  current_code_ = code;
  // Both tests are needed. shown_picture_ tells which picture was last put up, but the desktop may
  // have been given a standard cursor since, and then the picture has to go up again.
  if (shown_picture_ == code && plat::CurrentStandardCursor() == plat::StandardCursor::kOwnImage) return true;
  if (PutUpPicture(backdrop, code)) return true;
  // Without its picture the pointer must not vanish: the theme's cross
  // stands in for the precise cursor, the arrow for the others.
  shown_picture_ = 0;
  const bool precise = code == cursor_code::kPrecise || code == cursor_code::kPreciseMagnified;
  app->SetSystemCursorType(precise ? kCursorCross : kCursorArrow);
  return false;
}

// Copies the cursor widget's image, scaled by its opacity, to the desktop. Returns false with
// shown_picture_ untouched if the widget or image is missing, is not 32 bits per pixel or is
// larger than 64 on a side.
bool CTN2CursorManager::PutUpPicture(CBackdrop* backdrop, int32_t code) {
  const int32_t index = CursorIndex(code);
  auto* widget = dynamic_cast<CImWidget*>(backdrop != nullptr ? FindCursor(backdrop, code) : nullptr);
  CImage* picture = widget != nullptr ? widget->GetImage() : nullptr;
  if (index < 0 || picture == nullptr || picture->GetBitsPerPixel() != 32 || picture->GetWidth() > kMaxCursorSide ||
      picture->GetHeight() > kMaxCursorSide)
    return false;
  CImNav nav(picture);
  if (nav.IsValid() == 0) return false;
  const int32_t width = picture->GetWidth();
  const int32_t height = picture->GetHeight();
  // The widget's opacity (the precise cursors' setting) scales the picture's.
  const uint32_t opacity = std::min<uint32_t>(widget->GetOpacity(), 255u);
  // Sized for the largest picture allowed, 64 x 64 = 4096 pixels; the side check above keeps the
  // loops within it.
  uint32_t pixels[kMaxCursorSide * kMaxCursorSide];
  for (int32_t y = 0; y < height; ++y) {
    const CPixel* row = nav.GetRow(y);
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t p = row[x];
      // Adding 127 rounds to the nearest value: alpha 3 at opacity 128 gives (384 + 127) / 255 =
      // 2, where plain division would give 1. The colour bits are copied unscaled.
      const uint32_t alpha = ((p >> 24) * opacity + 127) / 255;
      // Rows are packed without padding, which is why width is also passed as the row length
      // below. In a picture 32 wide, pixel (5, 2) lands at 2 * 32 + 5 = 69.
      pixels[y * width + x] = (alpha << 24) | (p & 0x00FFFFFFu);
    }
  }
  const Point hot = hot_spots_[index];
  // The hot spot is kept inside the picture: 40 in a picture 32 wide becomes 31.
  if (!plat::SetImageCursor(pixels, width, height, width, std::clamp(hot.x, 0, width - 1),
                            std::clamp(hot.y, 0, height - 1))) {
    return false;
  }
  // Recorded only after the desktop took the picture, since ShowProgramCursor relies on it to skip
  // putting the same one up twice.
  shown_picture_ = code;
  return true;
}

// Forgets the picture and, if it is still the desktop's cursor, sets the current system cursor
// type again to replace it. Does nothing when no picture is recorded, so repeated calls cost
// little.
void CTN2CursorManager::DropProgramPicture() {
  if (shown_picture_ == 0) return;
  shown_picture_ = 0;
  CAppBase* app = GetApp();
  // If a standard cursor has already replaced the picture, it is left alone.
  if (app != nullptr && plat::CurrentStandardCursor() == plat::StandardCursor::kOwnImage)
    app->SetSystemCursorType(app->GetSystemCursorType());
}
