/*
 * Draws small previews of tools, colours and papers on a canvas the size of its widget. A preview
 * first prepares layer 0, then feeds a tool pen samples along a straight path, renders the layers
 * into the display image and lets the widget show that image through its own shape. Tools are
 * reached through a replaceable host, and the current colour, tool state and bias curve are shared
 * with the rest of the program. The draw methods therefore set them before the stroke and put
 * colour and tool state back on success and on error alike.
 */
#include "app/canvas/proxy_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/canvas/canvas_helpers.h"
#include "app/canvas/renderer.h"
#include "app/cells/paint_cell.h"
#include "app/cells/paint_cell_nav.h"
#include "app/layers/paint_layer.h"
#include "app/layers/paper_settings.h"
#include "framework/imaging/image_scaling.h"
#include "framework/imaging/pixel_navigator.h"
#include "platform/clock.h"

namespace {

enum : uint32_t {
  kMessageToolColour = 0xFF000013,
  kMessagePreviewTimedOut = 0xFF0010D3,
  kMessageSetUp = 0xFF000002,
  kMessageToolSelected = 0xFF000039,
  kMessageToolDropped = 0xFF00003A,
};

class NoProxyHost final : public CProxyCanvasHost {};
// Stands in when no host is installed, so callers of GetProxyCanvasHost need no null test.
NoProxyHost g_noHost;
CProxyCanvasHost* g_host = nullptr;

// The eraser's preview paint: the preview colour darkened, so there is
// something to rub out.
uint32_t Darkened(uint32_t colour) {
  // Black has nothing to darken and comes back as it was, top byte included; for other colours the
  // top byte of the result is 0.
  if ((colour & 0xFFFFFFu) == 0) return colour;
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t c = (colour >> shift) & 0xFFu;
    // Takes off about 63 percent of each channel, rounded: for 200, (32200 + 127) >> 8 is 126,
    // which leaves 74.
    out |= (c == 0 ? 0u : c - ((c * 161u + 127u) >> 8)) << shift;
  }
  return out;
}

}  // namespace

CProxyCanvasHost* GetProxyCanvasHost() { return g_host != nullptr ? g_host : &g_noHost; }
// The host is borrowed and must outlive its use here. Passing null goes back to the empty host.
void SetProxyCanvasHost(CProxyCanvasHost* host) { g_host = host; }

// Set for the length of the stroke in DrawToolPreview; DrawColourSample leaves both globals alone.
int32_t PreviewStrokeRunning = 0;
uint32_t PreviewStrokeStartTime = 0;

// Scales pressure by a factor that grows with the bias curve: 0.25 gives 0.35 and 0.75 gives
// 0.825. Both branches meet at 0.65 for a curve of 0.5, so there is no jump. The upper branch is
// capped at 1, since a tool preview passes in up to 1.2.
float PressureCurve(float pressure) {
  const float q = BiasCurve();
  if (q < 0.5f) return (q * 1.2f + 0.05f) * pressure;
  return std::min(((2.0f * q - 1.0f) * 0.35f + 0.65f) * pressure, 1.0f);
}

// The flag also lets the tool messages below change currentTool.
CProxyCanvas::CProxyCanvas() { skipProjectImage = 1; }

CProxyCanvas::~CProxyCanvas() = default;

// Null when there is no widget or it is of another kind; callers test for that.
CProxyViewWidget* CProxyCanvas::ProxyWidget() const { return dynamic_cast<CProxyViewWidget*>(viewWidget); }

ResultCode CProxyCanvas::RenderWhole() {
  // Nothing to render with or into counts as success, so a preview can be prepared before the
  // display exists.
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
      // Choosing a tool just stores it; a preview appears when DrawToolPreview is called.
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
  // kResultHandled is accepted as a finished set-up. The widget is stored after this test, so a
  // failed set-up leaves the earlier one in place.
  if (code != kResultSuccess && code != kResultHandled) return code;
  viewWidget = proxy;
  // The handler gets this canvas as a bare pointer, so the canvas must live as long as the widget
  // may draw through it.
  proxy->SetDrawHandler(DrawThroughWidget, this);
  // The result is dropped: the widget is attached and invalidated even if the first render fails.
  if (displayImage != nullptr && GetProgramRenderer() != nullptr) RenderWhole();
  proxy->InvalidateAll(0);
  return kResultSuccess;
}

// Ties the managers to this canvas without a document, for use without a view. The returned code
// is that of sizing the grain.
ResultCode CProxyCanvas::AttachStandalone() {
  document = nullptr;
  layerManager.SetCanvas(this);
  tracingManager.canvas = this;
  return neutralGrain.Resize(4, 4);
}

// Empties layer 0 and, for the tools that work on existing paint, lays some down again. Other
// tools start from an empty layer.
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
        // An even coat at alpha 0x6E over the whole layer, so the eraser's track shows as a gap.
        paint.colour = 0x6E000000u | Darkened(previewColour & 0xFFFFFFu);
        cells.FillCells(&paint);
      } else if (tool == kToolIdPaletteKnife) {
        // Stays 0 if the host does not supply the property, which selects the narrow case.
        float width = 0.0f;
        GetProxyCanvasHost()->GetToolProperty(currentTool, kPropertyKnifeWidth, &width);
        // Rounded first, so a width of 1.5 already counts as wide.
        const bool wide = std::lround(width) >= 2;
        const int32_t first = wide ? 20 : 0;
        const int32_t last = wide ? 39 : 29;
        // The last row is held inside the layer. A layer of 30 rows ends the wide band at 29, and
        // one of 20 rows or fewer gets no wide band.
        const int32_t rows = std::min(last, cells.GetHeight() - 1);
        for (int32_t row = first; row <= rows; ++row) {
          CPaintCell paint{};
          if (wide) {
            // Half alpha on the first and last row softens the edges of the band.
            const uint32_t alpha = row == 20 || row == 39 ? 128u : 255u;
            paint.colour = (alpha << 24) | (previewColour & 0xFFFFFFu);
          } else {
            // A ridge of paint across the layer for the knife to push.
            paint.colour = 0xFF000000u | (previewColour & 0xFFFFFFu);
            paint.gloss = 255;
            // Half a sine wave over 30 rows: height 0 at row 0, 8 at row 5, 16 at row 15 and 2 at
            // row 29.
            paint.height = static_cast<uint16_t>(std::lround(std::sin(row / 30.0 * 3.14159265358979) * 16.0));
          }
          cells.BeginRow(row);
          for (int32_t x = 0; x < cells.GetWidth(); ++x) {
            CPaintCell* cell = cells.NextWritable(true);
            // A cell that cannot be had is skipped and the row goes on.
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

// The rectangle limits what the widget repaints; it is not handed to the renderer. Right and
// bottom grow by one, so {2, 3, 5, 6} invalidates {2, 3, 6, 7}.
ResultCode CProxyCanvas::RefreshRect(const Rect& rect) {
  if (CTN3Renderer* renderer = GetProgramRenderer(); renderer != nullptr && displayImage != nullptr) {
    renderer->RenderRegion(displayImage, this, 0, nullptr, kSelectionWithCheckerboard, nullptr, nullptr);
  }
  if (viewWidget != nullptr) viewWidget->InvalidateRect(Rect{rect.left, rect.top, rect.right + 1, rect.bottom + 1}, 0);
  return kResultSuccess;
}

// The widget's draw callback, with the canvas as its context. The alpha of the widget's own image
// serves as a mask: the display image shows where it is 255, the target stays where it is 0, and
// values between are blended.
ResultCode CProxyCanvas::DrawThroughWidget(void* context, CProxyViewWidget* widget, const Rect& rect, CImage* target,
                                           int32_t flag) {
  auto* canvas = static_cast<CProxyCanvas*>(context);
  if (canvas == nullptr || widget == nullptr) return kResultSuccess;
  // Before the canvas has an image, the widget draws itself.
  if (canvas->displayImage == nullptr) return widget->DrawOwn(rect, target, flag);
  CImNav out(target, &rect);
  CImNav shown(canvas->displayImage, &rect);
  CImNav shape(widget->GetOwnImage(), &rect);
  if (out.IsValid() == 0 || shown.IsValid() == 0 || shape.IsValid() == 0) return kResultOutOfMemory;
  // The three images may differ in size, so the loop keeps to the part they share.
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
      // Equal colours need no blend, and the target's alpha stays as it is here too.
      if ((t & 0xFFFFFFu) == (d & 0xFFFFFFu)) continue;
      // Spreads the mask over a scale of 256: values up to 127 stay as they are and larger ones
      // gain one, so 128 becomes 129 and 254 becomes 255.
      const auto weight = static_cast<int32_t>((m * 4227199u) >> 22);
      uint32_t blended = t & 0xFF000000u;
      for (int shift = 0; shift <= 16; shift += 8) {
        const auto from = static_cast<int32_t>((t >> shift) & 0xFFu);
        const auto to = static_cast<int32_t>((d >> shift) & 0xFFu);
        // The distance is taken without its sign so that both directions round alike. Between 100
        // and 200 at mask 128 the step is (100 x 129 + 127) >> 8, or 50, whichever end it starts
        // from.
        const int32_t step = (std::abs(to - from) * weight + 127) >> 8;
        blended |= static_cast<uint32_t>(to >= from ? from + step : from - step) << shift;
      }
      row[x] = blended;
    }
  }
  return kResultSuccess;
}

namespace {

// One preview stroke's samples along a straight path, pressed through the
// pressure curve; the tool's first error ends it.
class PreviewStroke {
 public:
  // Borrows host, tool and canvas, which must outlive the stroke. The step is a hundredth of the
  // path.
  PreviewStroke(CProxyCanvasHost* host, CToolBase* tool, CCanvas* canvas, Vec2 start, Vec2 step)
      : host_(host), tool_(tool), canvas_(canvas), start_(start), step_(step) {}

  // A t of 100 is the end of the path, and larger values run on past it in the same direction.
  Vec2 At(float t) const { return Vec2{start_.x + t * step_.x, start_.y + t * step_.y}; }
  void Down(float pressure) {
    Keep(host_->ToolPenDown(tool_, canvas_, At(0.0f), PressureCurve(pressure)));
    if (result == kResultSuccess) Keep(host_->ToolPenMove(tool_, canvas_, At(0.0f), PressureCurve(pressure)));
    // The clock starts after pen-down and the first move, so the time a tool needs to start is not
    // charged to the limit.
    started_ = plat::MillisecondClock();
  }
  // False once the stroke should stop: a tool error or, when timed, the limit.
  bool Move(float t, float pressure, bool timed) {
    if (result != kResultSuccess) return false;
    if (timed && plat::MillisecondClock() - started_ > kPreviewStrokeLimitMs) {
      // Running out of time is not an error: the result stays as it was, so Up can still close the
      // stroke.
      timedOut = 1;
      return false;
    }
    Keep(host_->ToolPenMove(tool_, canvas_, At(t), PressureCurve(pressure)));
    return result == kResultSuccess;
  }
  bool WithinLimit() const { return timedOut == 0 && plat::MillisecondClock() - started_ <= kPreviewStrokeLimitMs; }
  // After a tool error the stroke end is not sent; after a timeout it is.
  void Up(float t, float pressure) {
    if (result == kResultSuccess) Keep(host_->ToolStrokeEnd(tool_, canvas_, At(t), PressureCurve(pressure)));
  }

  ResultCode result = kResultSuccess;
  int32_t timedOut = 0;

 private:
  void Keep(ResultCode code) {
    // The first code other than success is kept, and later ones do not replace it.
    if (result == kResultSuccess) result = code;
  }
  CProxyCanvasHost* host_;
  CToolBase* tool_;
  CCanvas* canvas_;
  Vec2 start_;
  Vec2 step_;
  uint32_t started_ = 0;
};

struct Sample {
  float t;
  float weight;
};
// Full pressure up to 20, then easing off to a tenth at 100, with samples closer together near
// both ends.
constexpr Sample kStrokeSamples[] = {{3, 1.0f},   {7, 1.0f},   {15, 1.0f},  {20, 1.0f},   {50, 0.8f},
                                     {77, 0.6f},  {94, 0.4f},  {98, 0.25f}, {100, 0.1f}};

}  // namespace

ResultCode CProxyCanvas::DrawToolPreview(int32_t refresh) {
  pressure = 0.0f;
  if (layerManager.GetLayer(0) == nullptr) return kResultSuccess;
  PrepareToolPreviewLayer();
  CProxyCanvasHost* host = GetProxyCanvasHost();
  CToolBase* tool = currentTool;
  // The prepared layer is already on show by now, so a tool without a preview stroke still
  // replaces the last preview.
  if (tool == nullptr || host->ToolHasProperty(tool, kPropertyPreviewStroke) == 0) return kResultSuccess;
  const int32_t id = GetCanvasViewHost()->GetToolId(tool);
  const float second = host->GetToolSecondParameter(tool);
  // Lies between 0.2 and 1.2 for a parameter that is not negative: 0.5 gives 0.95.
  const float p = std::min(second * 1.5f, 1.0f) + 0.2f;

  CCanvasViewHost* view = GetCanvasViewHost();
  // From here to the restoring calls after the stroke there is no return, so a failure cannot
  // leave the backdrop held or the running flag set. Keep it that way when adding steps.
  view->HoldBackdrop(1);
  host->SetPreviewFlag(1);
  PreviewStrokeRunning = 1;
  PreviewStrokeStartTime = plat::MillisecondClock();
  // Must come before pen-down, because PressureCurve reads the curve for each sample.
  SetBiasCurveInput(second);
  host->SaveToolState(tool);
  const uint32_t savedColour = host->GetCurrentColour();
  const uint32_t colour = id == kToolIdPencil ? 0xFF000000u : previewColour;
  host->SetCurrentColour(colour | 0xFF000000u);
  ResultCode code = kResultSuccess;
  // A refusal skips the stroke but still goes through the restoring calls.
  if (id != kToolIdText) code = host->SendToolMessage(tool, kMessageToolColour, this, colour);

  const bool knife = id == kToolIdPaletteKnife;
  const Vec2 start{width * (knife ? 0.667f : 0.78f), knife ? 0.0f : 30.0f};
  const float length = id == kToolIdInkPen ? 120.0f : (knife ? 180.0f : 240.0f);
  // With a width of 200 most tools go from (156, 30) to (-84, 270), a step of -2.4 and 2.4. The
  // knife goes from (133.4, 0) to (13.4, 180).
  const Vec2 end{start.x - length + (knife ? 0.3f * width : 0.0f), start.y + length};
  PreviewStroke stroke(host, tool, this, start, Vec2{(end.x - start.x) / 100.0f, (end.y - start.y) / 100.0f});
  if (code == kResultSuccess) {
    stroke.Down(p);
    for (const Sample& sample : kStrokeSamples) {
      if (!stroke.Move(sample.t, p * sample.weight, true)) break;
    }
    const float size = host->GetToolSize(tool);
    float last = 102.0f;
    if (size > 1.0f) {
      // Sizes above 1 carry the stroke far beyond the path's end: a size of 1.5 adds samples at
      // 502 and 503 and lifts the pen at 504. Time is checked first, so a stroke that ran out goes
      // straight to the lift.
      const float base = (size - 1.0f) * 800.0f;
      if (stroke.WithinLimit() && stroke.Move(base + 102.0f, p * 0.1f, true)) stroke.Move(base + 103.0f, p * 0.1f, true);
      last = base + 104.0f;
    }
    stroke.Up(last, p * 0.1f);
    code = stroke.result;
  }

  host->RestoreToolState(tool);
  host->SetCurrentColour(savedColour);
  if (id != kToolIdText) host->SendToolMessage(tool, kMessageToolColour, this, 0);
  host->SetPreviewFlag(0);
  PreviewStrokeRunning = 0;
  view->HoldBackdrop(0);
  // Errors leave after the shared state is back but before rendering, so the display keeps the
  // prepared layer.
  if (code != kResultSuccess) return code;
  if (CTN3Renderer* renderer = GetProgramRenderer(); renderer != nullptr && displayImage != nullptr) {
    renderer->RenderRegion(displayImage, this, 0, nullptr, kSelectionWithCheckerboard, nullptr, nullptr);
  }
  if (CProxyViewWidget* widget = ProxyWidget()) widget->InvalidateAll(refresh);
  // Sent after each stroke without an error, with 0 when it finished in time and 1 when it was cut
  // short.
  SendToUIManagerFlagged(kMessagePreviewTimedOut, this, stroke.timedOut, 0);
  return kResultSuccess;
}

ResultCode CProxyCanvas::DrawColourSample(Vec2 start, uint32_t colour) {
  pressure = 0.0f;
  if (layerManager.GetLayer(0) == nullptr) return kResultSuccess;
  PrepareToolPreviewLayer();
  CProxyCanvasHost* host = GetProxyCanvasHost();
  // Owned by this method: each path after the null test reaches DeleteTool at the end.
  CToolBase* crayon = host->NewCrayon();
  if (crayon == nullptr) return kResultSuccess;
  host->SetToolSecondParameter(crayon, 0.5f);
  host->ResetTool(crayon);
  // Read back after the reset, so pressure and curve follow what the tool really holds. A value of
  // 0.5 gives a pressure of 0.75.
  const float second = host->GetToolSecondParameter(crayon);
  const float p = std::min(second * 1.5f, 1.0f);

  CCanvasViewHost* view = GetCanvasViewHost();
  view->HoldBackdrop(1);
  SetBiasCurveInput(second);
  const uint32_t savedColour = host->GetCurrentColour();
  host->SetCurrentColour(colour | 0xFF000000u);
  ResultCode code = host->SendToolMessage(crayon, kMessageToolColour, this, colour);
  if (code == kResultSuccess) {
    // Runs 58 to the left and ends 50 below the canvas. With a height of 100 and a start at y = 10
    // the step down is 1.4.
    PreviewStroke stroke(host, crayon, this, start, Vec2{-0.58f, (height + 50 - start.y) / 100.0f});
    stroke.Down(p);
    for (const Sample& sample : kStrokeSamples) {
      // No time limit here, so a slow tool still draws the whole sample unless it fails.
      if (!stroke.Move(sample.t, p * sample.weight, false)) break;
    }
    stroke.Up(102.0f, p * 0.1f);
    code = stroke.result;
  }
  if (code == kResultSuccess) code = RenderWhole();
  host->SetCurrentColour(savedColour);
  view->HoldBackdrop(0);
  host->DeleteTool(crayon);
  return code;
}

// A null image or a missing display leaves the plain sample and its result.
ResultCode CProxyCanvas::DrawColourSampleWithImage(Vec2 start, CImage* image, uint32_t colour) {
  const ResultCode code = DrawColourSample(start, colour);
  if (code != kResultSuccess || image == nullptr || displayImage == nullptr) return code;
  return CopyImageInto(displayImage, image, 0);
}

ResultCode CProxyCanvas::DrawImageIntoLayer(CImage* image, ImagePlacementMode mode) {
  // The base method may change the relief switch, so it is put back afterwards, also when the call
  // fails.
  const int32_t relief = reliefSwitch;
  const ResultCode code = CCanvas::DrawImageIntoLayer(image, mode);
  reliefSwitch = relief;
  return code;
}

ResultCode CProxyCanvas::ApplyPaperSettings(const PaperSettings& settings) {
  // The manager's call takes a pointer it may write through, and the layer is then given this same
  // copy.
  PaperSettings copy = settings;
  // The layer manager's own paths: the message would record the change in
  // the front painting's script and undo.
  ResultCode code = layerManager.PaperSettingsIO(&copy, 1);
  if (code != kResultSuccess) return code;
  if (CLayer* layer = AsPaintLayer(GetCurrentLayer())) {
    code = layer->ApplyPaperSettings(copy);
    if (code != kResultSuccess) return code;
  }
  // Called directly on this canvas, so the redraw stays here; without a widget it succeeds and
  // draws nothing.
  return HandleMessage(kMessageCanvasRedraw, this, 0, 0, 1);
}

// The sample is drawn on this canvas first and then copied out. With a null target it is still
// drawn, and the result is that of the stroke.
ResultCode CProxyCanvas::RenderPaperSample(Vec2 start, CImage* target, uint32_t colour) {
  const ResultCode code = DrawColourSample(start, colour);
  if (code != kResultSuccess || target == nullptr || displayImage == nullptr) return code;
  return CopyImageInto(target, displayImage, 0);
}
