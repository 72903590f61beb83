/*
 * Carries the editing mode between the tool's property calls and the current document's
 * perspective set, and sends the selected wall's stretch out as a property pair. Mode reads, mode
 * writes and notices reach the set through ToolPerspective, which looks up the canvas on demand
 * and may return null. Without a set, writes and notices do nothing and still succeed, and reads
 * give 0.
 */
#include "app/tools/perspective/perspective_tool.h"

#include <algorithm>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_stroke_loop.h"
#include "app/canvas/canvas_view_services.h"
#include "app/tools/perspective/perspective_guides.h"
#include "framework/text_widgets/mask_widget.h"

namespace {

constexpr uint32_t kMessageAskCurrentCanvas = 0xFF001144;  // to the backbone: into a CCanvas*

}  // namespace

CPerspectiveTool::CPerspectiveTool() {
  toolId = kToolIdPerspective;
  paintsOnCanvas = 0;
}

// The canvas found is kept in the tool, so the backbone is asked again only while it is null. The
// address of a local goes out split into two halves, so the answer has to be written before the
// send returns.
CPerspectiveManager* CPerspectiveTool::ToolPerspective() {
  if (canvas == nullptr) {
    CCanvas* current = nullptr;
    const int64_t param = ParamFromPointer(&current);
    (void)SendToBackbone(kMessageAskCurrentCanvas, this, ParamLow(param), ParamHigh(param));
    canvas = current;
  }
  if (canvas == nullptr) return nullptr;
  return dynamic_cast<CPerspectiveManager*>(GetCanvasViewHost()->GetPerspectiveManager(canvas->document));
}

ResultCode CPerspectiveTool::Deactivate() {
  if (CMaskWidget* widget = GetPerspectiveOverlayWidget()) widget->SetHitOpacity(256);
  return kResultSuccess;
}

ResultCode CPerspectiveTool::OnMessage(uint32_t message, vCCmdTarget*, int32_t, int32_t, int32_t set) {
  if (set == 0 || (message != kMessagePerspectiveSelection && message != kMessagePerspectiveWallStretch))
    return kResultSuccess;
  CPerspectiveManager* perspective = ToolPerspective();
  if (perspective == nullptr) return kResultSuccess;
  const float stretch = perspective->GetSelectedWallStretch();
  perspective->SetSelectedWallStretch(stretch, 1);
  // The pair lives on this stack frame, so a listener that wants to keep it must copy it during
  // the send.
  ToolPropertyPair pair{kPropertyPerspectiveStretch, stretch};
  const int64_t param = ParamFromPointer(&pair);
  (void)SendToUIManagerFlagged(kMessageToolProperty, this, ParamLow(param), ParamHigh(param));
  return kResultSuccess;
}

ResultCode CPerspectiveTool::StrokeContinue(CanvasOpRecord* target, Rect* rect) {
  (void)OnTick();
  return CToolBase::StrokeContinue(target, rect);
}

ResultCode CPerspectiveTool::ListProperties(ToolPropertyList* list) {
  if (list == nullptr) return kResultSuccess;
  return AddToolProperty(list, kPropertyPerspectiveMode, kToolPropertyListedChoice, kPerspectiveModeChoices,
                         kPerspectiveModeList, kPerspectiveModePictures);
}

ResultCode CPerspectiveTool::SetProperty(uint32_t id, float value) {
  if (id != kPropertyPerspectiveMode) return kResultSuccess;
  CPerspectiveManager* perspective = ToolPerspective();
  if (perspective == nullptr) return kResultSuccess;
  // NaN passes through clamp unchanged and has no defined integer conversion, so it is turned into
  // 0 first. Clamping before rounding keeps the cast in range: 7.6 gives 5 and -2 gives 0.
  const float rounded = std::isnan(value) ? 0.0f : std::nearbyint(std::clamp(value, 0.0f, 5.0f));
  perspective->mode = static_cast<int32_t>(rounded);
  GetCanvasViewHost()->InvalidateRoot(1);
  return kResultSuccess;
}

float CPerspectiveTool::GetProperty(uint32_t id) {
  // An unknown id, a missing set and mode 0 all read as 0, so a caller can't tell them apart.
  if (id != kPropertyPerspectiveMode) return 0.0f;
  const CPerspectiveManager* perspective = ToolPerspective();
  return perspective != nullptr ? static_cast<float>(perspective->mode) : 0.0f;
}
