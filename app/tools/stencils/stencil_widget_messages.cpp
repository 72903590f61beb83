// A stencil's answers to the program's messages: the cursor over it, the
// turn typed into its prompt, the ruler's units and resolution, and the
// entries of its context menu. Most entries ask the backbone for the change
// (so that it takes its undo step), which the manager carries out.
#include <algorithm>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/tools/stencils/stencil_manager.h"
#include "framework/ui/app_base.h"
#include "platform/events.h"
#include "platform/input_state.h"

using namespace stencil_msg;

namespace {

constexpr uint32_t kKeySpace = 0x20;
constexpr uint32_t kCurrentToolQuery = 0xFF00003Bu;
constexpr int32_t kMoveTool = 4910;
constexpr int32_t kRotateTool = 4911;
constexpr int32_t kZoomTool = 4912;
// The cursors it asks for: the arrow, move, rotate and zoom; 'nope' leaves
// the choice to the tool.
constexpr int32_t kArrowCursor = -1;
constexpr int32_t kMoveCursor = 35;
constexpr int32_t kRotateCursor = 40;
constexpr int32_t kZoomCursor = 42;
constexpr int32_t kNoOpinion = 0x6E6F7065;  // 'nope'
constexpr uint32_t kRemoveSpecificStencil = 0xB2DFA1E6u;

bool KeyDown(uint32_t key) { return plat::IsAsyncKeyDown(key); }

// Gives the 64-bit number whose two halves travel as the low and high parameters of a message;
// PointerFromParam joins them again on the other side.
int64_t Address(const void* p) { return ParamFromPointer(p); }

}  // namespace

// The backbone writes the current tool through the pointer sent to it; without a manager `tool`
// stays 0, which matches no tool here, so the keys alone decide. A ruler's end is tested first and
// outranks keys and tools.
int32_t CFrisketWidget::CursorAnswer() {
  int32_t tool = 0;
  if (manager != nullptr)
    (void)manager->SendToBackbone(kCurrentToolQuery, manager, ParamLow(Address(&tool)), ParamHigh(Address(&tool)));
  if (kind == kStencilRuler) {
    Point at{};
    if (CAppBase* app = GetApp()) at = app->GetCursorPosition();
    // HitRulerEnd takes widget coordinates, while the cursor position is in screen coordinates.
    ScreenToLocal(&at);
    if (HitRulerEnd(at) >= 0) {
      ShowPin();
      return kArrowCursor;
    }
  }
  int32_t answer = kNoOpinion;
  // The order is the priority, and each step pairs a key with its tool: Space with the rotate tool
  // gives move, and Alt with the move tool also gives move, because the first step already
  // matches.
  if (KeyDown(kKeySpace) || tool == kMoveTool)
    answer = kMoveCursor;
  else if (KeyDown(plat::kVirtualKeyMenu) || tool == kRotateTool)
    answer = kRotateCursor;
  else if (KeyDown(plat::kVirtualKeyControl) || tool == kZoomTool)
    answer = kZoomCursor;
  if (answer != kNoOpinion) ShowPin();
  return answer;
}

ResultCode CFrisketWidget::TypeRotation(const vCString& text) {
  // Whole degrees, 0 to 360: 360 is a whole turn, sent as 1.
  const int32_t degrees = std::clamp(text.ToInt(), 0, 360);
  // The request lives on this stack frame, so its address is good only while the send runs; a
  // receiver has to copy what it wants to keep. A text of 90 is sent as 0.25, and 400 is held to
  // 360 and sent as 1.
  StencilFloatRequest request{this, static_cast<float>(degrees) / 360.0f};
  return SendToBackboneFlagged(kRotation, this, ParamLow(Address(&request)), ParamHigh(Address(&request)));
}

ResultCode CFrisketWidget::HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                         int32_t set) {
  switch (message) {
    case kCursorQuery:
      // Here `sender` is the widget the query is about; for another widget the asker's variable is
      // left as it was.
      if (sender == this)
        if (int32_t* answer = PointerFromParam<int32_t>(low, high)) *answer = CursorAnswer();
      return kResultSuccess;
    case kTextEntered:
      if (const vCString* text = PointerFromParam<const vCString>(low, high)) return TypeRotation(*text);
      return kResultSuccess;
    case kResolution:
    case kUnit:
      // Only a change (`set` not 0) matters, and only to a ruler, whose face shows the units.
      // `dirty` goes up first so that the layout renders the overlay again.
      if (set != 0 && kind == kStencilRuler) {
        dirty = 1;
        return UpdateOutline(0);
      }
      return kResultSuccess;
    case kMenuChoice:
      // For this message `sender` is no object but the menu's id cast to a pointer, so it must
      // never be dereferenced; `low` is the entry's id. The entry's own result is dropped.
      if (manager == nullptr) return kResultSuccess;
      (void)OnMenuCommand(static_cast<int32_t>(reinterpret_cast<intptr_t>(sender)), low);
      return kResultHandled;
    default:
      return kResultSuccess;
  }
}

ResultCode CFrisketWidget::OnMenuCommand(int32_t menu, int32_t item) {
  if (manager == nullptr) return kResultSuccess;
  const int64_t self = Address(this);
  // The position in the table is the unit, and the ids are not in unit order, hence the search:
  // 0xB2D060F5 in the first edge's table is unit 2. The field is written directly, with no request
  // to the backbone.
  const auto unit = [&](const uint32_t (&items)[4], int32_t* value) -> ResultCode {
    for (int32_t u = 0; u < 4; ++u) {
      if (static_cast<uint32_t>(item) != items[u]) continue;
      if (kind != kStencilRuler || *value == u) return kResultSuccess;
      *value = u;
      dirty = 1;
      return UpdateOutline(1);
    }
    return kResultSuccess;
  };
  if (menu == kRulerUnitsAMenu) return unit(kStencilUnitAItems, &UnitA);
  if (menu == kRulerUnitsBMenu) return unit(kStencilUnitBItems, &UnitB);
  if (menu != kStencilMenu && menu != kRulerMenu) return kResultSuccess;
  // Asks for the opposite of the present value: with MirH at 1 the request carries 0. The field
  // itself is not written here.
  const auto flag = [&](uint32_t change, int32_t now) -> ResultCode {
    StencilIntRequest request{this, now != 0 ? 0 : 1};
    const ResultCode sent =
        SendToBackboneFlagged(change, this, ParamLow(Address(&request)), ParamHigh(Address(&request)));
    InvalidateExtent(0);
    return sent;
  };
  switch (static_cast<uint32_t>(item)) {
    case kStencilDeleteItem:
      if (CStencilUIServices* services = GetStencilUIServices())
        return services->ExecuteCommand(kRemoveSpecificStencil, self, this);
      return kResultSuccess;
    case kStencilModeItems[0]:
    case kStencilModeItems[1]:
    // The position in the table is the mode. The search has no bound of its own and ends because
    // the case labels are exactly the table's entries; a label added here must be in the table
    // too.
    case kStencilModeItems[2]: {
      int32_t mode = 0;
      while (kStencilModeItems[mode] != static_cast<uint32_t>(item)) ++mode;
      if (mode == Mode) return kResultSuccess;
      // The old mode and area are read before the send, because carrying out the request can
      // change both.
      const int32_t was = Mode;
      const Rect before = GetCanvasBounds();
      StencilIntRequest request{this, mode};
      (void)SendToBackboneFlagged(kMode, this, ParamLow(Address(&request)), ParamHigh(Address(&request)));
      // 1 or 2 to 0 rebuilds the edge mask, 0 or 1 to 2 the paint mask; 0 to 1 and 2 to 1 take the
      // stencil out of neither and rebuild nothing here.
      ResultCode code = kResultSuccess;
      // The mask the stencil no longer keeps loses it.
      if ((was == kStencilMaskAndEdge || was == kStencilEdge) && mode == kStencilMask)
        code = manager->UpdateEdgeMask(GetFrame(), GetFrame());
      if (code == kResultSuccess && (was == kStencilMask || was == kStencilMaskAndEdge) && mode == kStencilEdge)
        code = manager->UpdatePaintMask(before, before);
      if (code != kResultSuccess) return code;
      InvalidateExtent(0);
      return kResultSuccess;
    }
    case kStencilFlipHItem:
      return flag(kFlipHorizontal, MirH);
    case kStencilFlipVItem:
      return flag(kFlipVertical, MirV);
    case kStencilInvertItem:
      return flag(kInvert, Invert);
    case kStencilAddToLibraryItem:
      if (GetBitmap() == nullptr) return kResultSuccess;
      if (CStencilUIServices* services = GetStencilUIServices()) return services->ShowAddToLibrary(this);
      return kResultSuccess;
    // The state is sent for recording before the visibility changes, so that a receiver reading
    // the widget still finds the old one. The entry works both ways: a hidden stencil is shown.
    case kStencilHideItem: {
      (void)SendToBackboneFlagged(kRecordState, this, ParamLow(self), ParamHigh(self));
      const int32_t visible = IsVisible() != 0 ? 0 : 1;
      const ResultCode code = ShowStencil(visible, 1, 1);
      if (CStencilServices* services = GetStencilServices()) (void)services->WriteShowStencilEvent(canvas, Idx, visible);
      return code;
    }
    case kStencilResetScaleItem: {
      StencilFloatRequest request{this, 1.0f};
      return SendToBackboneFlagged(kResetScale, this, ParamLow(Address(&request)), ParamHigh(Address(&request)));
    }
    case kStencilResetPinItem:
      // Unlike the entries with a value, this one sends the widget's own address instead of a
      // request.
      return SendToBackboneFlagged(kResetPin, this, ParamLow(self), ParamHigh(self));
    case kStencilTypeRotationItem: {
      CStencilUIServices* services = GetStencilUIServices();
      if (services == nullptr) return kResultSuccess;
      Point at{0, 0};
      LocalToScreen(&at);
      // The prompt opens at the widget's top-left corner with the turn rounded to the nearest
      // degree: 0.3 is offered as 108, and 0.999 (359.64) as 360.
      return services->ShowRotationPrompt(this, static_cast<int32_t>(std::lround(Rot * 360.0f)), at);
    }
    case kStencilToolboxItem:
      if (CStencilUIServices* services = GetStencilUIServices()) return services->AddToToolbox(this);
      return kResultSuccess;
    default:
      return kResultSuccess;
  }
}
