#include "app/ui/panes/floating_colour_picker.h"

#include <cmath>

#include "app/ui/controls/control.h"
#include "app/ui/panes/pane_placement.h"
#include "app/ui/pods/pod.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/app_base.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/widget.h"

namespace {

constexpr float kTurn = 6.2831855f;
constexpr float kGap = 0.1f;  // of a turn, either side of the bottom

float Wrapped(float value) {
  float v = std::fmod(value, 1.0f);
  return v < 0.0f ? v + 1.0f : v;
}

Point Centre(const CWidget* widget) { return {widget->GetWidth() / 2, widget->GetHeight() / 2}; }

}  // namespace

CTN3FloatingColourPicker::CTN3FloatingColourPicker() {
  paneId = kPaneId;
  hasTitleBar = 0;
  hasButtonBar = 0;
  placeFreshly = 1;
  animate = 0;
  dockable = 0;
}

CTN3FloatingColourPicker::~CTN3FloatingColourPicker() = default;

float CTN3FloatingColourPicker::HueAt(Point point) const {
  CWidget* ring = contentWidget != nullptr ? contentWidget->FindById(kRingId) : nullptr;
  if (ring == nullptr) return -1.0f;
  const Point c = Centre(ring);
  const float dx = static_cast<float>(point.x - c.x);
  const float dy = static_cast<float>(point.y - c.y);
  const float r = std::sqrt(dx * dx + dy * dy);
  if (r < kRingInner || r > kRingOuter) return -1.0f;
  const float a = Wrapped(std::atan2(dx, dy) / kTurn);
  if (a < kGap || a > 1.0f - kGap) return -1.0f;
  return Wrapped((a - kGap) / (1.0f - 2.0f * kGap));
}

ResultCode CTN3FloatingColourPicker::Build(int32_t, int32_t) {
  auto* ring = contentWidget != nullptr ? dynamic_cast<CImWidget*>(contentWidget->FindById(kRingId)) : nullptr;
  if (ring == nullptr) return kResultSuccess;
  CImNav nav(ring->GetImage());
  if (nav.IsValid() == 0) return kResultSuccess;
  for (int32_t y = 0; y < nav.GetHeight(); ++y) {
    CPixel* row = nav.GetRow(y);
    for (int32_t x = 0; x < nav.GetWidth(); ++x) {
      const float hue = HueAt({x, y});
      if (hue < 0.0f) {
        row[x] = 0;
        continue;
      }
      ColourRecord colour;
      SetColourHLS(colour, hue, 0.5f, 1.0f);
      row[x] = ColourToARGB(colour) | 0xFF000000u;
    }
  }
  ring->InvalidateFrame(0);
  return kResultSuccess;
}

void CTN3FloatingColourPicker::ShowColours() {
  if (contentWidget == nullptr) return;
  SetWidgetColour(contentWidget->FindById(kOriginalSwatchId), ColourToARGB(original_) | 0xFF000000u);
  SetWidgetColour(contentWidget->FindById(kCurrentSwatchId), ColourToARGB(current_) | 0xFF000000u);
  contentWidget->InvalidateFrame(0);
}

ResultCode CTN3FloatingColourPicker::Setup(int32_t, int32_t, int32_t setup_value, int32_t setup_record) {
  if (const auto* given = SetupRecord<const ColourRecord>(setup_value, setup_record)) original_ = *given;
  original_.alpha = 1.0f;
  current_ = original_;
  ShowColours();
  return kResultSuccess;
}

ResultCode CTN3FloatingColourPicker::GetPlacement(CTN5PanePositioner* positioner) {
  if (positioner == nullptr || rootWidget == nullptr) return kResultSuccess;
  CWidget* swatch = contentWidget != nullptr ? contentWidget->FindById(kOriginalSwatchId) : nullptr;
  Point centre = Centre(rootWidget);
  if (swatch != nullptr) {
    centre = Centre(swatch);
    swatch->LocalToRoot(&centre);
    rootWidget->RootToLocal(&centre);
  }
  positioner->x = -centre.x;
  positioner->y = -centre.y;
  positioner->frameKind = pane_frame::kCursor;
  return kResultHandled;
}

void CTN3FloatingColourPicker::TrackPoint(Point point) {
  CWidget* ring = contentWidget != nullptr ? contentWidget->FindById(kRingId) : nullptr;
  CWidget* swatch = contentWidget != nullptr ? contentWidget->FindById(kOriginalSwatchId) : nullptr;
  if (ring == nullptr) return;
  const float hue = HueAt(point);
  if (hue >= 0.0f) {
    SetColourHLS(current_, hue, current_.lightness, current_.saturation);
  } else if (swatch != nullptr) {
    Point at = point;
    ring->LocalToRoot(&at);
    swatch->RootToLocal(&at);
    if (at.x < 0 || at.y < 0 || at.x >= swatch->GetWidth() || at.y >= swatch->GetHeight()) return;
    current_ = original_;
  } else {
    return;
  }
  ShowColours();
  if (rootWidget != nullptr) rootWidget->InvalidateFrame(1);
}

ResultCode CTN3FloatingColourPicker::OnShown() {
  CWidget* ring = contentWidget != nullptr ? contentWidget->FindById(kRingId) : nullptr;
  CAppBase* app = GetApp();
  if (ring != nullptr && app != nullptr) {
    WidgetCapture capture(rootWidget);
    Point last{-100000, -100000};
    while (PumpWhileButtonDown()) {
      if (app->IsShiftDown() != 0) {
        last = {-100000, -100000};
        continue;
      }
      const Point at = PointerInWidget(ring);
      if (at.x == last.x && at.y == last.y) continue;
      last = at;
      TrackPoint(at);
    }
  }
  (void)Dismiss(0, 1, 0);
  return kResultSuccess;
}

ResultCode CTN3FloatingColourPicker::OnDismissed(int64_t result) {
  if (result != 0 || target == nullptr) return kResultSuccess;
  ColourRecord chosen = current_;
  const int64_t param = ParamFromPointer(&chosen);
  vCCmdTarget* to = target;
  (void)to->HandleMessage(kAnswer, to, ParamLow(param), ParamHigh(param), 1);
  return kResultSuccess;
}
