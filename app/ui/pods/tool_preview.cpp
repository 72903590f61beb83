/*
 * Joins the proxy canvas that paints a tool's sample stroke to the widget showing it and to the
 * real tools. The view forwards sizes, invalidation and drawing to an image widget, and routes the
 * widget's drawing back to the canvas's handler. The host turns the canvas's requests into calls
 * on a tool or on the backbone. It keeps state between calls: one open stroke, one saved pair of
 * tool counters and one saved colour, so begins and ends, saves and restores have to pair up.
 */
#include "app/ui/pods/tool_preview.h"

#include "app/core/backbone.h"
#include "app/core/tool_factory.h"
#include "app/layers/paint_layer.h"
#include "app/tools/base/tool_base.h"
#include "framework/core/error_report.h"
#include "framework/ui/image_widget.h"

namespace {

constexpr int32_t kCrayonToolId = 4902;

}  // namespace

// ---- the view ----

CToolPreviewView::CToolPreviewView(CImWidget* widget) : widget_(widget) {}

CToolPreviewView::~CToolPreviewView() {
  // The widget holds a pointer to this view while a handler is set, so it is unhooked here. The
  // widget must still exist at that point.
  if (widget_ != nullptr && handler_ != nullptr) widget_->SetDrawHandler(nullptr, nullptr);
}

void CToolPreviewView::SetVisible(int32_t visible, int32_t refresh) { widget_->SetVisible(visible, refresh); }
void CToolPreviewView::InvalidateFrame(int32_t refresh) { widget_->InvalidateFrame(refresh); }
void CToolPreviewView::InvalidateRect(const Rect& rect, int32_t refresh) { widget_->InvalidateRect(rect, refresh); }
ResultCode CToolPreviewView::Refresh() { return widget_->Refresh(); }

// Returns 0 and leaves the size untouched when the widget has no parent.
int32_t CToolPreviewView::GetContainerSize(Point* size) {
  CWidget* parent = widget_->GetParent();
  if (parent == nullptr || size == nullptr) return 0;
  *size = Point{parent->GetWidth(), parent->GetHeight()};
  return 1;
}

void CToolPreviewView::BindCanvasHandlers(CCanvas*, CCanvasViewUpdater*) {}

Point CToolPreviewView::GetWidgetSize() { return Point{widget_->GetWidth(), widget_->GetHeight()}; }

void CToolPreviewView::SetDrawHandler(ProxyDrawHandler handler, void* context) {
  handler_ = handler;
  context_ = context;
  // The widget gets DrawThrough with this view as its context, and the caller's handler and
  // context stay in the view. A null handler unhooks the widget too, which is why DrawThrough can
  // call handler_ without a check.
  widget_->SetDrawHandler(handler != nullptr ? &CToolPreviewView::DrawThrough : nullptr,
                          handler != nullptr ? this : nullptr);
}

ResultCode CToolPreviewView::DrawThrough(void* context, CWidget*, const Rect& rect, CImage* image, int32_t alpha) {
  auto* view = static_cast<CToolPreviewView*>(context);
  return view->handler_(view->context_, view, rect, image, alpha);
}

void CToolPreviewView::InvalidateAll(int32_t refresh) { widget_->InvalidateFrame(refresh); }

ResultCode CToolPreviewView::DrawOwn(const Rect& rect, CImage* target, int32_t flag) {
  return widget_->Draw(rect, target, flag);
}

CImage* CToolPreviewView::GetOwnImage() { return widget_->GetImage(); }

// ---- the host ----

int32_t CToolPreviewHost::GetToolProperty(CToolBase* tool, uint32_t property, float* value) {
  if (tool == nullptr || value == nullptr || tool->HasProperty(property) == 0) return 0;
  *value = tool->GetProperty(property);
  return 1;
}

void CToolPreviewHost::ReportError(ResultCode code, const vCString& detail) { ::ReportError(code, detail); }

int32_t CToolPreviewHost::ToolHasProperty(CToolBase* tool, uint32_t property) {
  return tool != nullptr ? tool->HasProperty(property) : 0;
}

float CToolPreviewHost::GetToolSecondParameter(CToolBase* tool) {
  return tool != nullptr ? tool->GetSecondParameter() : 0.5f;
}

void CToolPreviewHost::SetToolSecondParameter(CToolBase* tool, float value) {
  if (tool != nullptr) tool->SetSecondParameter(value);
}

float CToolPreviewHost::GetToolSize(CToolBase* tool) { return tool != nullptr ? tool->GetSize() : 1.0f; }

void CToolPreviewHost::SaveToolState(CToolBase* tool) {
  if (tool == nullptr) return;
  // There is room for one tool's state. A second save before the restore would replace the first,
  // and the sample strokes would then stay in that tool's count.
  saved_stroke_count_ = tool->GetStrokeCount();
  saved_noise_phase_ = tool->GetNoisePhase();
}

void CToolPreviewHost::RestoreToolState(CToolBase* tool) {
  if (tool == nullptr) return;
  tool->SetStrokeCount(saved_stroke_count_);
  tool->SetNoisePhase(saved_noise_phase_);
}

void CToolPreviewHost::ResetTool(CToolBase* tool) {
  if (tool != nullptr) tool->ResetDefaults();
}

ResultCode CToolPreviewHost::SendToolMessage(CToolBase* tool, uint32_t message, vCCmdTarget* sender, uint32_t value) {
  if (tool == nullptr) return kResultSuccess;
  // The value travels in the low half alone, with high 0 and set 1.
  return tool->HandleMessage(message, sender, static_cast<int32_t>(value), 0, 1);
}

ResultCode CToolPreviewHost::Pen(int32_t phase, CToolBase* tool, CCanvas* canvas, Vec2 point, float pressure) {
  if (tool == nullptr || canvas == nullptr) return kResultSuccess;
  if (phase == 0) {
    // A stroke whose end never came is dropped before a new one begins.
    delete stroke_;
    stroke_ = nullptr;
    CLayer* layer = AsPaintLayer(canvas->layerManager.GetLayer(0));
    // Without a paint layer at index 0 no stroke is open, so the moves and the end that follow
    // return success without reaching the tool.
    if (layer == nullptr) return kResultSuccess;
    stroke_ = new CanvasOpContext();
    if (stroke_ == nullptr) return kResultOutOfMemory;
    const ResultCode built = stroke_->Build(canvas, layer);
    if (built != kResultSuccess) {
      // A context that failed to build is not kept, so later phases are skipped as well.
      delete stroke_;
      stroke_ = nullptr;
      return built;
    }
  }
  if (stroke_ == nullptr) return kResultSuccess;
  StrokeSample sample;
  sample.x = point.x;
  sample.y = point.y;
  sample.pressure = pressure;
  if (phase == 0) return tool->PenDown(canvas, &stroke_->record, &sample);
  if (phase == 1) return tool->PenMove(canvas, &stroke_->record, &sample, 0);
  // The result is held until the context is freed, so a failing PenUp leaves no stroke open.
  const ResultCode ended = tool->PenUp(canvas, &stroke_->record, &sample);
  delete stroke_;
  stroke_ = nullptr;
  return ended;
}

ResultCode CToolPreviewHost::ToolPenDown(CToolBase* tool, CCanvas* canvas, Vec2 point, float pressure) {
  return Pen(0, tool, canvas, point, pressure);
}

ResultCode CToolPreviewHost::ToolPenMove(CToolBase* tool, CCanvas* canvas, Vec2 point, float pressure) {
  return Pen(1, tool, canvas, point, pressure);
}

ResultCode CToolPreviewHost::ToolStrokeEnd(CToolBase* tool, CCanvas* canvas, Vec2 point, float pressure) {
  return Pen(2, tool, canvas, point, pressure);
}

// The caller owns the crayon and gives it back through DeleteTool; null when the factory makes
// none.
CToolBase* CToolPreviewHost::NewCrayon() {
  CToolBase* crayon = NewToolOfFactoryIndex(kCrayonToolId - kFirstToolId);
  if (crayon != nullptr) crayon->ResetDefaults();
  return crayon;
}

void CToolPreviewHost::DeleteTool(CToolBase* tool) {
  if (tool != nullptr) tool->destroy(1);
}

uint32_t CToolPreviewHost::GetCurrentColour() {
  auto* backbone = dynamic_cast<CKDWBackbone*>(GetGlobalBackbone());
  // Opaque black stands in when there is no backbone.
  return backbone != nullptr ? ColourRecordToARGB(backbone->GetColourState().primary) : 0xFF000000u;
}

void CToolPreviewHost::SetCurrentColour(uint32_t colour) {
  auto* backbone = dynamic_cast<CKDWBackbone*>(GetGlobalBackbone());
  if (backbone == nullptr) return;
  ColourRecord& primary = backbone->GetColourState().primary;
  // The user's colour comes back whole, not as the packed colour it was
  // read as: a grey keeps its hue, and nothing is rounded.
  if (colour_saved_ && colour == ColourRecordToARGB(saved_colour_)) {
    primary = saved_colour_;
    colour_saved_ = false;
    return;
  }
  // Only the first change saves the user's colour. If that packs to 0xFF808080, setting 0xFF204060
  // saves it, further colours leave the saved one alone, and setting 0xFF808080 restores the full
  // record and ends the saving.
  if (!colour_saved_) {
    saved_colour_ = primary;
    colour_saved_ = true;
  }
  SetColourFromARGB(primary, colour);
}

CToolPreviewHost& ToolPreviewHost() {
  // One host serves every proxy canvas, so they share its stroke and its saved state. Being
  // static, it outlives the pointer's users while the program runs.
  static CToolPreviewHost host;
  return host;
}

void InstallToolPreviewHost() { SetProxyCanvasHost(&ToolPreviewHost()); }
