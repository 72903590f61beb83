// The three presses on the canvas that do not paint a free stroke: the
// straight line (Ctrl, or the fill tool in modes 1 and 2), the tool-size drag
// (Shift) and the colour-sampling loop (Alt, or the colour sampler). Each runs
// a loop of its own with one pump step per pass, like the stroke.
#include <algorithm>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_stroke_loop.h"
#include "app/canvas/renderer.h"
#include "app/cells/paint_cell_nav.h"
#include "app/cells/transform_records.h"
#include "app/layers/paint_layer.h"
#include "framework/core/colour_space.h"
#include "framework/core/progress.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/tablet_manager.h"
#include "platform/events.h"
#include "platform/input_state.h"

namespace {

constexpr uint32_t kKeyEscape = 0x1B;
constexpr double kPi = 3.14159265358979323846;

int32_t StickerModeTool(CCanvasTool* tool) { return tool->GetToolId() == kToolStickerGun && tool->GetModeWord() == 0; }

ResultCode SendFloats(CCanvas* canvas, uint32_t message, const float* values) {
  const int64_t param = ParamFromPointer(values);
  return canvas->SendToBackboneFlagged(message, canvas, ParamLow(param), ParamHigh(param));
}

// Every way out of a line releases the hold and clears the stroke state.
class LineScope {
 public:
  explicit LineScope(CCanvas* canvas) : canvas_(canvas) { AcquirePenServiceHold(); }
  ~LineScope() {
    ReleasePenServiceHold();
    canvas_->strokeActive = 0;
  }
  LineScope(const LineScope&) = delete;
  LineScope& operator=(const LineScope&) = delete;

 private:
  CCanvas* canvas_;
};

}  // namespace

ResultCode CCanvas::DrawStraightLine(CCanvasTool* tool, Point point) {
  CLayer* layer = AsPaintLayer(GetCurrentLayer());
  if (tool == nullptr || layer == nullptr) return kResultSuccess;
  const int32_t toolId = tool->GetToolId();
  CCanvasDocumentServices* services = GetCanvasDocumentServices();

  CanvasOpContext context;
  ResultCode result = context.Build(this, layer);
  if (result != kResultSuccess) return result;
  CanvasOpRecord& record = context.record;
  if (services != nullptr) {
    Vec2 at{static_cast<float>(point.x), static_cast<float>(point.y)};
    ViewToCanvas(&at);
    const ResultCode posted = services->PostTracingColour(this, at);
    if (posted != kResultSuccess) return posted;
  }
  strokeActive = 1;
  TabletManager* tablet = CanvasTabletManager();
  if (tablet != nullptr) tablet->BeginStroke();
  StrokeSample start;
  TakePressSample(&start, point, toolId);
  MapSampleToCanvas(&start, 1);

  result = SendToUIManagerFlagged(kMessageStrokeBegin, this, 0, 0);
  if (result != kResultSuccess) {
    strokeActive = 0;
    return result;
  }
  BeginLayerSnapshot(toolId == kToolSelection ? 27 : StickerModeTool(tool) != 0 ? 29 : 0);
  LineScope scope(this);

  Vec2 startView{start.x, start.y};
  CanvasToView(&startView);
  if (services != nullptr) services->BeginPointTrail(startView);

  StrokeSample end = start;
  while (tablet != nullptr && tablet->GetPenButtons() != 0) {
    StrokeSample taken;
    if (TakeSample(&taken, 0, 0) != 0) taken.pressure = MapMousePressure(toolId, 0);
    MapSampleToCanvas(&taken, 0);
    if (IsCanvasKeyDown(plat::kVirtualKeyShift) != 0) {
      // The same distance, turned to the nearest multiple of 15 degrees.
      const double dx = taken.x - start.x;
      const double dy = taken.y - start.y;
      const double length = std::sqrt(dx * dx + dy * dy);
      const double step = 2.0 * kPi / 24.0;
      const double angle = std::round(std::atan2(dy, dx) / step) * step;
      taken.x = static_cast<float>(start.x + length * std::cos(angle));
      taken.y = static_cast<float>(start.y + length * std::sin(angle));
    }
    if (services != nullptr) {
      Vec2 p{taken.x, taken.y};
      services->SnapPoint(this, &p);
      taken.x = p.x;
      taken.y = p.y;
      Vec2 view{taken.x, taken.y};
      CanvasToView(&view);
      services->ExtendPointTrail(view);
    }
    const int64_t param = ParamFromPointer(&taken);
    SendToUIManagerFlagged(kMessageStrokeSample, this, ParamLow(param), ParamHigh(param));
    pressure = taken.pressure;
    end.x = taken.x;
    end.y = taken.y;
    CanvasPumpStep();
  }
  if (services != nullptr) services->EndPointTrail();

  // A failing tool still ends its stroke and the stroke block closes. A fill
  // of a large canvas shows its progress from the pen up to the commit.
  auto finish = [&](ResultCode failure) -> ResultCode {
    vCProgress* progress = nullptr;
    if (toolId == kToolFill && width > 3000 && height > 3000)
      progress = new vCProgress(100, vCString(), vCProgress::kModeProgress);
    StrokeSample last = end;
    const ResultCode ended =
        services != nullptr ? services->StrokeStep(this, tool, &record, &last) : tool->PenUp(this, &record, &last);
    CanvasPumpStep();
    CommitLayerSnapshot();
    if (progress != nullptr) progress->destroy(1);
    SendToBackboneFlagged(kMessageStrokeEnd, this, -1, -1);
    return failure != kResultSuccess ? failure : ended;
  };

  StrokeSample down = start;
  if (services != nullptr) services->StrokeBegin(this, tool, &record, &down);
  result = tool->PenDown(this, &record, &down);
  if (result != kResultSuccess) return finish(result);

  bool stopped = false;
  auto send = [&](float x, float y) -> ResultCode {
    if (stopped || IsCanvasKeyDown(kKeyEscape) != 0) {
      stopped = true;
      return kResultSuccess;
    }
    StrokeSample s = start;
    s.x = x;
    s.y = y;
    if (services != nullptr) services->StrokeMove(this, tool, &record, &s);
    return tool->PenMove(this, &record, &s, 0);
  };
  for (int32_t i = 1; i <= 19 && result == kResultSuccess; ++i)
    result = send(start.x + (end.x - start.x) * i / 20.0f, start.y + (end.y - start.y) * i / 20.0f);
  if (result != kResultSuccess) return finish(result);
  const float s19x = start.x + (end.x - start.x) * 19 / 20.0f;
  const float s19y = start.y + (end.y - start.y) * 19 / 20.0f;
  const double rest = std::sqrt(static_cast<double>(end.x - s19x) * (end.x - s19x) +
                                static_cast<double>(end.y - s19y) * (end.y - s19y));
  const int32_t n = static_cast<int32_t>(rest) / 5 + 2;
  for (int32_t j = 1; j < n && result == kResultSuccess; ++j)
    result = send(s19x + (end.x - s19x) * j / n, s19y + (end.y - s19y) * j / n);
  if (result != kResultSuccess) return finish(result);

  result = finish(kResultSuccess);
  if (services != nullptr) services->ResetSnapState(this);
  return result;
}

ResultCode CCanvas::DragToolSize(Point /*point*/) {
  CCanvasDocumentServices* services = GetCanvasDocumentServices();
  CCanvasTool* tool = services != nullptr ? services->GetCanvasTool(currentTool) : nullptr;
  if (tool == nullptr) return kResultSuccess;
  const int32_t startId = tool->GetToolId();
  const bool swapped = PenInverted != 0 && startId != kToolEraser && startId != kToolWarp;
  if (swapped) SendToBackboneFlagged(kMessageSelectToolById, this, kToolEraser, 0);

  float s0 = 0.0f;
  const int64_t sizeParam = ParamFromPointer(&s0);
  SendToBackbone(kMessageToolSize, this, ParamLow(sizeParam), ParamHigh(sizeParam));
  TabletManager* tablet = CanvasTabletManager();
  ResultCode result = kResultSuccess;
  if (tablet != nullptr) {
    const int32_t x = tablet->GetPenScreenPosition().x;
    int32_t last = x;
    int32_t x0 = 0;
    bool dragging = false;
    while (tablet->GetPenButtons() != 0) {
      CanvasPumpStep();
      const int32_t now = tablet->GetPenScreenPosition().x;
      if (!dragging) {
        if (now < x - 2 || now > x + 2) {
          dragging = true;
          x0 = now;
          last = now;
        }
        continue;
      }
      if (now == last) continue;
      last = now;
      float s = static_cast<float>((now - x0) / 2) * 0.01f + s0;
      if (!(s > 0.0f)) s = 0.0f;
      if (s > 5.0f) s = 5.0f;
      ToolPropertyPair pair{kPropertyToolSize, s};
      const int64_t param = ParamFromPointer(&pair);
      result = SendToBackboneFlagged(kMessageToolProperty, this, ParamLow(param), ParamHigh(param));
      if (result == kResultSuccess) result = SendToBackboneFlagged(kMessageToolSettingsChanged, this, 0, 0);
      if (result != kResultSuccess) break;
    }
  }
  if (swapped) SendToBackboneFlagged(kMessageSelectToolById, this, startId, 0);
  return result;
}

ResultCode CCanvas::SampleColourLoop(Point point) {
  CCanvasDocumentServices* services = GetCanvasDocumentServices();
  CCanvasTool* current = services != nullptr ? services->GetCanvasTool(currentTool) : nullptr;
  const int32_t currentId = current != nullptr ? current->GetToolId() : 0;
  if (currentId == kToolColourSampler && IsCanvasKeyDown(plat::kVirtualKeyShift) != 0) return DragToolSize(point);
  Vec2 at{static_cast<float>(point.x), static_cast<float>(point.y)};
  ViewToCanvas(&at);
  if (at.x < 0.0f || at.y < 0.0f || at.x >= width - 1 || at.y >= height - 1) return kResultSuccess;
  TabletManager* tablet = CanvasTabletManager();
  if (tablet == nullptr) return kResultSuccess;
  tablet->BeginStroke();

  // Alt samples with the colour sampler's settings whatever tool is current.
  CCanvasTool* sampler = FindCanvasTool(this, kToolColourSampler);
  if (sampler == nullptr && currentId == kToolColourSampler) sampler = current;
  int32_t currentLayerOnly = 0;
  int32_t reliefProperty = 1;
  int32_t area = 1;
  int32_t hue = 1, lightness = 1, saturation = 1, paintParameter = 1;
  if (sampler != nullptr) {
    currentLayerOnly = sampler->GetProperty(kPropertySampleCurrentLayerOnly) != 0.0f ? 1 : 0;
    reliefProperty = sampler->GetProperty(kPropertySampleRelief) != 0.0f ? 1 : 0;
    area = static_cast<int32_t>(sampler->GetSize() * 49.0f) | 1;
    hue = sampler->TakesHue();
    lightness = sampler->TakesLightness();
    saturation = sampler->TakesSaturation();
    paintParameter = sampler->TakesPaintParameter();
  }
  const int32_t relief = reliefProperty != 0 && reliefSwitch != 0 ? 1 : 0;
  CTN3Renderer* renderer = GetProgramRenderer();
  if (renderer == nullptr) return kResultSuccess;
  CCanvasViewHost* host = GetCanvasViewHost();

  // Pointer events go to the view while the button is held.
  if (viewWidget != nullptr) viewWidget->PushModal();
  SendToUIManagerFlagged(kMessageStrokeBegin, this, 0, 0);
  Point lastPixel{INT32_MIN, INT32_MIN};
  while (tablet->GetPenButtons() != 0) {
    StrokeSample sample;
    TakeSample(&sample, 1, 0);
    if (sampler != nullptr) sampler->ProcessSample(this, &sample);
    if (skipProjectImage == 0 && services != nullptr) services->UpdateCursor();
    Vec2 view{sample.x, sample.y};
    CanvasToView(&view);
    const Point pixel{static_cast<int32_t>(std::lround(view.x)), static_cast<int32_t>(std::lround(view.y))};
    if (pixel.x != lastPixel.x || pixel.y != lastPixel.y) {
      StrokeSample record;
      record.x = static_cast<float>(pixel.x);
      record.y = static_cast<float>(pixel.y);
      record.pressure = 1.0f;
      record.tilt = 1.0f;
      record.azimuth = 0.0f;
      record.wheel = 1.0f;
      const int64_t param = ParamFromPointer(&record);
      SendToUIManagerFlagged(kMessageStrokeSample, this, ParamLow(param), ParamHigh(param));
      Vec2 c{static_cast<float>(pixel.x), static_cast<float>(pixel.y)};
      ViewToCanvas(&c);
      Point rootPoint = pixel;
      if (viewWidget != nullptr) viewWidget->ViewToRoot(&rootPoint);
      const bool overView = viewWidget != nullptr && host->IsViewWidgetAt(viewWidget, rootPoint) != 0;
      const bool inside = c.x >= 0.0f && c.y >= 0.0f && c.x < width - 1 && c.y < height - 1;
      if (IsCanvasKeyDown(plat::kVirtualKeyShift) != 0 && currentId == kToolFill) {
        if (inside && overView) {
          // The fill tool takes the colour shown, without the paper.
          const float opacity = layerManager.paperOpacity;
          layerManager.paperOpacity = 0.0f;
          const CPaintCell shown = renderer->SampleDisplayedCell(displayImage, this, c.x, c.y, 0, relief);
          layerManager.paperOpacity = opacity;
          if ((shown.colour >> 24) != 0) {
            const ToolColourPair pair{kPropertyFillSampledColour, shown.colour};
            const int64_t param = ParamFromPointer(&pair);
            SendToBackboneFlagged(kMessageFillToolProperty, this, ParamLow(param), ParamHigh(param));
          }
        }
      } else if (!inside || !overView) {
        const uint32_t rgb = host->GetScreenColourAt(rootPoint);
        const float values[3] = {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f};
        SendFloats(this, kMessageSampledColour, values);
      } else {
        const CPaintCell cell =
            renderer->SampleDisplayedArea(displayImage, this, c.x, c.y, currentLayerOnly, relief, area);
        if ((cell.colour >> 24) != 0) {
          const float r = ((cell.colour >> 16) & 0xFF) / 255.0f;
          const float g = ((cell.colour >> 8) & 0xFF) / 255.0f;
          const float b = (cell.colour & 0xFF) / 255.0f;
          if (hue != 0 && lightness != 0 && saturation != 0) {
            const float values[3] = {r, g, b};
            SendFloats(this, kMessageSampledColour, values);
          } else {
            float h, l, s;
            RGBToHLS(r, g, b, &h, &l, &s);
            // The current colour as hue, lightness and saturation.
            float current[3] = {0.0f, 0.0f, 0.0f};
            const int64_t ask = ParamFromPointer(current);
            SendToBackbone(kMessageSampledHsv, this, ParamLow(ask), ParamHigh(ask));
            if (lightness != 0) {
              // Black and white carry no hue: a colour leaving them starts from grey.
              if (l > 0.0f && l < 1.0f && (current[1] == 0.0f || current[1] == 1.0f)) current[0] = current[2] = 0.0f;
              current[1] = l;
            }
            const bool blackOrWhite = l == 0.0f || l == 1.0f;
            if (hue != 0 && !blackOrWhite && s != 0.0f) current[0] = h;
            if (saturation != 0 && !blackOrWhite) current[2] = s;
            SendFloats(this, kMessageSampledHsv, current);
          }
          if (relief == 0 && paintParameter != 0) {
            const float metal[1] = {cell.metal / 255.0f};
            SendFloats(this, kMessageSampledMetal, metal);
          }
        }
      }
    }
    lastPixel = pixel;
    CanvasPumpStep();
  }
  if (viewWidget != nullptr) viewWidget->PopModal();
  SendToBackboneFlagged(kMessageStrokeEnd, this, -1, -1);
  return kResultSuccess;
}
