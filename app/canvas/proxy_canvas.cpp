#include "app/canvas/proxy_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/canvas/canvas_helpers.h"
#include "app/canvas/paint_cell.h"
#include "app/canvas/paint_cell_nav.h"
#include "app/canvas/paint_layer.h"
#include "app/canvas/renderer.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

enum : uint32_t {
  kMessageSetUp = 0xFF000002,
  kMessageToolSelected = 0xFF000039,
  kMessageToolDropped = 0xFF00003A,
};

class NoProxyHost final : public CProxyCanvasHost {};
NoProxyHost g_noHost;
CProxyCanvasHost* g_host = nullptr;

// The eraser's preview paint: the preview colour darkened, so there is
// something to rub out.
uint32_t Darkened(uint32_t colour) {
  if ((colour & 0xFFFFFFu) == 0) return colour;
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t c = (colour >> shift) & 0xFFu;
    out |= (c == 0 ? 0u : c - ((c * 161u + 127u) >> 8)) << shift;
  }
  return out;
}

}  // namespace

CProxyCanvasHost* GetProxyCanvasHost() { return g_host != nullptr ? g_host : &g_noHost; }
void SetProxyCanvasHost(CProxyCanvasHost* host) { g_host = host; }

float PressureCurve(float pressure) {
  const float q = BiasCurve();
  if (q < 0.5f) return (q * 1.2f + 0.05f) * pressure;
  return std::min(((2.0f * q - 1.0f) * 0.35f + 0.65f) * pressure, 1.0f);
}

CProxyCanvas::CProxyCanvas() { skipProjectImage = 1; }

CProxyCanvas::~CProxyCanvas() = default;

CProxyViewWidget* CProxyCanvas::ProxyWidget() const { return dynamic_cast<CProxyViewWidget*>(viewWidget); }

ResultCode CProxyCanvas::RenderWhole() {
  CTN3Renderer* renderer = GetProgramRenderer();
  if (renderer == nullptr || displayImage == nullptr) return kResultSuccess;
  return renderer->RenderRegion(displayImage, this, 1, nullptr, kSelectionWithCheckerboard, nullptr, nullptr);
}

ResultCode CProxyCanvas::HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t) {
  switch (message) {
    case kMessageSetUp: {
      auto* project = PointerFromParam<CProjectInfo>(low, high);
      if (project == nullptr) return kResultBadParameter;
      const ResultCode code = SetUp(*project);
      if (code != kResultSuccess) {
        GetProxyCanvasHost()->ReportError(code, vCString(u"CProxyCanvas Failed to set up a new project."));
      }
      return code;
    }
    case kMessageToolSelected:
      if (skipProjectImage == 1) currentTool = GetCanvasViewHost()->GetCurrentTool();
      return kResultSuccess;
    case kMessageToolDropped:
      if (skipProjectImage == 1) currentTool = nullptr;
      return kResultSuccess;
    case kMessageCanvasRedraw: {
      CProxyViewWidget* widget = ProxyWidget();
      if (displayImage == nullptr || widget == nullptr || GetProgramRenderer() == nullptr) return kResultSuccess;
      const ResultCode code = RenderWhole();
      if (code != kResultSuccess) return code;
      widget->InvalidateAll(1);
      return kResultSuccess;
    }
    default:
      return kResultSuccess;
  }
}

ResultCode CProxyCanvas::InitView(CCanvasViewWidget* widget) {
  auto* proxy = dynamic_cast<CProxyViewWidget*>(widget);
  if (proxy == nullptr) return kResultBadParameter;
  const Point size = proxy->GetWidgetSize();
  CProjectInfo project;
  project.width = size.x;
  project.height = size.y;
  ResultCode code = SetUp(project);
  if (code != kResultSuccess && code != kResultHandled) return code;
  viewWidget = proxy;
  proxy->SetDrawHandler(DrawThroughWidget, this);
  if (displayImage != nullptr && GetProgramRenderer() != nullptr) RenderWhole();
  proxy->InvalidateAll(0);
  return kResultSuccess;
}

ResultCode CProxyCanvas::AttachStandalone() {
  document = nullptr;
  layerManager.SetCanvas(this);
  tracingManager.canvas = this;
  return neutralGrain.Resize(4, 4);
}

ResultCode CProxyCanvas::PrepareToolPreviewLayer() {
  CLayer* layer = AsPaintLayer(layerManager.GetLayer(0));
  if (layer == nullptr) return kResultSuccess;
  layer->cells.Clear();
  {
    CPaintCellNav cells(&layer->cells);
    if (cells.IsValid() != 0 && currentTool != nullptr) {
      const int32_t tool = GetCanvasViewHost()->GetToolId(currentTool);
      if (tool == kToolIdEraser) {
        CPaintCell paint{};
        paint.colour = 0x6E000000u | Darkened(previewColour & 0xFFFFFFu);
        cells.FillCells(&paint);
      } else if (tool == kToolIdPaletteKnife) {
        float width = 0.0f;
        GetProxyCanvasHost()->GetToolProperty(currentTool, kPropertyKnifeWidth, &width);
        const bool wide = std::lround(width) >= 2;
        const int32_t first = wide ? 20 : 0;
        const int32_t last = wide ? 39 : 29;
        const int32_t rows = std::min(last, cells.GetHeight() - 1);
        for (int32_t row = first; row <= rows; ++row) {
          CPaintCell paint{};
          if (wide) {
            const uint32_t alpha = row == 20 || row == 39 ? 128u : 255u;
            paint.colour = (alpha << 24) | (previewColour & 0xFFFFFFu);
          } else {
            // A ridge of paint across the layer for the knife to push.
            paint.colour = 0xFF000000u | (previewColour & 0xFFFFFFu);
            paint.gloss = 255;
            paint.height = static_cast<uint16_t>(std::lround(std::sin(row / 30.0 * 3.14159265358979) * 16.0));
          }
          cells.BeginRow(row);
          for (int32_t x = 0; x < cells.GetWidth(); ++x) {
            CPaintCell* cell = cells.NextWritable(true);
            if (cell != nullptr) *cell = paint;
          }
        }
      }
    }
  }
  CProxyViewWidget* widget = ProxyWidget();
  if (GetProgramRenderer() != nullptr && displayImage != nullptr && widget != nullptr) {
    RenderWhole();
    widget->InvalidateAll(0);
  }
  return kResultSuccess;
}

ResultCode CProxyCanvas::RefreshRect(const Rect& rect) {
  if (CTN3Renderer* renderer = GetProgramRenderer(); renderer != nullptr && displayImage != nullptr) {
    renderer->RenderRegion(displayImage, this, 0, nullptr, kSelectionWithCheckerboard, nullptr, nullptr);
  }
  if (viewWidget != nullptr) viewWidget->InvalidateRect(Rect{rect.left, rect.top, rect.right + 1, rect.bottom + 1}, 0);
  return kResultSuccess;
}

ResultCode CProxyCanvas::DrawThroughWidget(void* context, CProxyViewWidget* widget, const Rect& rect, CImage* target,
                                           int32_t flag) {
  auto* canvas = static_cast<CProxyCanvas*>(context);
  if (canvas == nullptr || widget == nullptr) return kResultSuccess;
  if (canvas->displayImage == nullptr) return widget->DrawOwn(rect, target, flag);
  CImNav out(target, &rect);
  CImNav shown(canvas->displayImage, &rect);
  CImNav shape(widget->GetOwnImage(), &rect);
  if (out.IsValid() == 0 || shown.IsValid() == 0 || shape.IsValid() == 0) return kResultOutOfMemory;
  const int32_t w = std::min({out.GetWidth(), shown.GetWidth(), shape.GetWidth()});
  const int32_t h = std::min({out.GetHeight(), shown.GetHeight(), shape.GetHeight()});
  for (int32_t y = 0; y < h; ++y) {
    CPixel* row = out.GetRow(y);
    const CPixel* display = shown.GetRow(y);
    const CPixel* mask = shape.GetRow(y);
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t m = mask[x] >> 24;
      const uint32_t d = display[x];
      if (m == 0) continue;
      if (m == 255) {
        row[x] = d | 0xFF000000u;
        continue;
      }
      const uint32_t t = row[x];
      if ((t & 0xFFFFFFu) == (d & 0xFFFFFFu)) continue;
      const auto weight = static_cast<int32_t>((m * 4227199u) >> 22);
      uint32_t blended = t & 0xFF000000u;
      for (int shift = 0; shift <= 16; shift += 8) {
        const auto from = static_cast<int32_t>((t >> shift) & 0xFFu);
        const auto to = static_cast<int32_t>((d >> shift) & 0xFFu);
        const int32_t step = (std::abs(to - from) * weight + 127) >> 8;
        blended |= static_cast<uint32_t>(to >= from ? from + step : from - step) << shift;
      }
      row[x] = blended;
    }
  }
  return kResultSuccess;
}
