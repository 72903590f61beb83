/*
 * Runs a pop-up colour picker for as long as the mouse button is held: a ring gives the hue, a
 * diamond inside gives lightness and saturation. Build finds the widgets, paints the ring and the
 * diamond's shape and makes the two marks; Setup then loads the starting colour into original_ and
 * current_. OnShown follows the pointer through TrackPoint, which changes current_ and redraws
 * what depends on it, and dismisses the pane at the end. OnDismissed sends current_ to the target.
 * Painting and picking share the same geometry, so a change to one has to be made in the other.
 */
#include "app/ui/panes/floating_colour_picker.h"

#include <algorithm>
#include <cmath>

#include "app/ui/controls/control.h"
#include "app/ui/panes/pane_placement.h"
#include "app/ui/pods/diamond_picker.h"
#include "app/ui/pods/pod.h"
#include "app/ui/pods/pod_geometry.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/app_base.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/widget.h"

namespace floating_picker {

namespace {
constexpr float kTurn = 6.2831855f;
// Hues fill the turn from 0.1 to 0.9. DrawPointer and PlaceMarks write the same mapping as 0.8 and
// 0.1, so they must change with this value.
constexpr float kGap = 0.1f;  // of a turn, either side of the bottom

// fmod keeps the sign of its input, so negatives are lifted by a whole turn: -0.25 becomes 0.75.
float Wrapped(float value) {
  float v = std::fmod(value, 1.0f);
  return v < 0.0f ? v + 1.0f : v;
}

uint32_t Byte(float value) { return static_cast<uint32_t>(std::clamp(std::nearbyint(value * 255.0f), 0.0f, 255.0f)); }
}  // namespace

// With dx as the first argument the angle starts straight down, as y grows downwards, and runs by
// the right: bottom 0, right 0.25, top 0.5, left 0.75.
float AngleOf(float dx, float dy) { return Wrapped(std::atan2(dx, dy) / kTurn); }

// Gives -1 inside the gap at the bottom. Elsewhere the remaining 0.8 of a turn is stretched to the
// full range: the top, 0.5, gives (0.5 - 0.1) / 0.8 = 0.5.
float HueOfAngle(float a) {
  if (a < kGap || a > 1.0f - kGap) return -1.0f;
  return Wrapped((a - kGap) / (1.0f - 2.0f * kGap));
}

void DiamondValuesAt(int32_t column, int32_t row, int32_t w, int32_t h, float e, float* lightness,
                     float* saturation) {
  // m runs from -1 at the left corner to 1 at the right and sets the lightness alone.
  const float m = std::clamp((column - (w - 1) / 2.0f) / e, -1.0f, 1.0f);
  *lightness = m * 0.5f + 0.5f;
  // Half the diamond's height in this column. With e = 50 and m = 0.5 it is 25, so a row 25 above
  // the middle has saturation 1 and one 25 below has 0.
  const float t = (1.0f - std::fabs(m)) * e;
  const float dy = row - (h - 1) / 2.0f;
  // The side corners' columns have no height: the sign of the row decides
  // (the middle row counts as the lower half), as the colour diamond does.
  const float u = t < 0.00001f ? (dy >= 0.0f ? 1.0f : -1.0f) : std::clamp(dy / t, -1.0f, 1.0f);
  *saturation = 1.0f - (u * 0.5f + 0.5f);
}

// Picks the values under a point given from the diamond's centre. When it returns false, neither
// output has been written.
bool PickOnDiamond(float dx, float dy, float e, float* lightness, float* saturation) {
  const float m = std::clamp(dx / e, -1.0f, 1.0f);
  const float t = (1.0f - std::fabs(m)) * e;
  // Not clamped here, unlike in DiamondValuesAt, because a size of 1 or more is how a point
  // outside is recognised.
  const float a = t < 0.00001f ? (dy >= 0.0f ? 1.0f : -1.0f) : dy / t;
  if (std::fabs(a) < 1.0f) {
    *saturation = 1.0f - (a * 0.5f + 0.5f);
    *lightness = m * 0.5f + 0.5f;
    return true;
  }
  // Beyond the upper or lower edges, only close to them: the nearest point
  // of the nearer edge.
  if (std::fabs(dy) - t >= 3.0f) return false;
  diamond::PickOnDiamond(dx, dy, e, lightness, saturation);
  return true;
}

// Recolours in place and keeps each pixel's alpha, so the rim drawn once in Build survives any
// number of hue changes. row_pixels is the row stride in pixels, not bytes.
void DrawDiamondColours(uint32_t* pixels, int32_t w, int32_t h, int32_t row_pixels, float hue) {
  // Half the diagonal, less two pixels that leave room for the soft rim. Build, PlaceMarks and
  // TrackPoint use the same sum; if one differed, the marker and the picked colour would drift
  // from the painted one.
  const float e = w / 2 - 2.0f;
  // Widths below 6 leave no diamond, and DiamondValuesAt would divide by zero or less.
  if (e <= 0.0f) return;
  for (int32_t y = 0; y < h; ++y) {
    uint32_t* row = pixels + static_cast<intptr_t>(y) * row_pixels;
    for (int32_t x = 0; x < w; ++x) {
      if ((row[x] >> 24) == 0) continue;
      float l = 0.0f;
      float s = 0.0f;
      DiamondValuesAt(x, y, w, h, e, &l, &s);
      // Without saturation the hue has no effect, so the lightness byte is copied to all three
      // channels: 0.5 gives 0x808080.
      const uint32_t rgb = s != 0.0f ? pods::HLSToRGB(hue, l, s) : Byte(l) * 0x010101u;
      row[x] = (row[x] & 0xFF000000u) | rgb;
    }
  }
}

}  // namespace floating_picker

using namespace floating_picker;

namespace {

constexpr int32_t kPointerTall = 27;
constexpr int32_t kPointerWide = 31;
constexpr float kPointerRound = 65.0f;

uint32_t* Row(CImage* image, int32_t y) {
  return reinterpret_cast<uint32_t*>(image->GetPixels() + static_cast<intptr_t>(y) * image->GetRowBytes());
}

Point Centre(const CWidget* widget) {
  const Rect f = widget->GetFrame();
  return {(f.left + f.right) / 2, (f.top + f.bottom) / 2};
}

CImWidget* NewPicture(int32_t width, int32_t height) {
  CImWidget* widget = CImWidget::NewBlank(width, height);
  if (widget != nullptr) widget->SetActive(0);
  return widget;
}

// Alpha of the unturned pointer at row i and column j: a triangle pointing
// down, its wide top edge rounded along a circle.
float PointerAlpha(float i, float j) {
  const float d = (kPointerWide - 1) / 2.0f;
  if (i < 0.0f || i > kPointerTall - 1.0f) return 0.0f;
  const float p = std::fabs(d - j);
  // Half the triangle's width at this row: 15 at the top, 7.5 at row 13, nothing at the point in
  // row 26.
  const float q = (1.0f - i / (kPointerTall - 1.0f)) * d;
  // The slanted sides fade out over one pixel: p = 8 against q = 7.5 gives an alpha of 0.5.
  float alpha = p >= q + 1.0f ? 0.0f : p > q ? std::nearbyint(256.0f - (p - q) * 256.0f) / 256.0f : 1.0f;
  // The rounding circle has its centre at row 66 of the middle column. There row 0 is 66 away and
  // vanishes while row 1 is 65 away and stays whole; towards the sides the cut reaches lower,
  // which bows the edge.
  const float far = (kPointerRound + 1.0f) - i;
  if (p * p + far * far > kPointerRound * kPointerRound) {
    const float dist = std::sqrt(p * p + far * far);
    alpha = dist < kPointerRound + 1.0f ? alpha * std::nearbyint(256.0f - (dist - kPointerRound) * 256.0f) / 256.0f
                                        : 0.0f;
  }
  return std::clamp(alpha, 0.0f, 1.0f);
}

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

// Takes a point in the ring's own coordinates and gives -1 off the band, in the gap or without a
// ring. Build paints with it and TrackPoint picks with it, so just the painted pixels answer.
float CTN3FloatingColourPicker::HueAt(Point point) const {
  if (ring_ == nullptr) return -1.0f;
  const float dx = point.x - ring_->GetWidth() / 2.0f;
  const float dy = point.y - ring_->GetHeight() / 2.0f;
  const float r = std::sqrt(dx * dx + dy * dy);
  if (r < kRingInner || r > kRingOuter) return -1.0f;
  return HueOfAngle(AngleOf(dx, dy));
}

ResultCode CTN3FloatingColourPicker::Build(int32_t, int32_t) {
  if (contentWidget == nullptr) return kResultSuccess;
  ring_ = dynamic_cast<CImWidget*>(contentWidget->FindById(kRingId));
  diamond_ = dynamic_cast<CImWidget*>(contentWidget->FindById(kDiamondId));
  original_swatch_ = contentWidget->FindById(kOriginalSwatchId);
  current_swatch_ = contentWidget->FindById(kCurrentSwatchId);
  if (ring_ != nullptr && ring_->GetImage() != nullptr && ring_->GetImage()->GetPixels() != nullptr) {
    CImage* image = ring_->GetImage();
    for (int32_t y = 0; y < image->GetHeight(); ++y) {
      uint32_t* row = Row(image, y);
      for (int32_t x = 0; x < image->GetWidth(); ++x) {
        const float hue = HueAt({x, y});
        // Full saturation at half lightness shows the pure hue; everything HueAt refuses becomes
        // transparent.
        row[x] = hue < 0.0f ? 0u : 0xFF000000u | pods::HLSToRGB(hue, 0.5f, 1.0f);
      }
    }
    ring_->UpdateAndInvalidate(0);
  }
  if (diamond_ != nullptr && diamond_->GetImage() != nullptr && diamond_->GetImage()->GetPixels() != nullptr) {
    // A square on its corner with an antialiased rim, grey until coloured.
    CImage* image = diamond_->GetImage();
    const int32_t w = image->GetWidth();
    const int32_t h = image->GetHeight();
    const float e = diamond_->GetWidth() / 2 - 2.0f;
    // e is half the diagonal, so this is half the side: 48 gives about 33.9.
    const float m = e / std::sqrt(2.0f);
    const float c = std::cos(0.7853982f);
    const float s = std::sin(0.7853982f);
    for (int32_t y = 0; y < h; ++y) {
      uint32_t* row = Row(image, y);
      for (int32_t x = 0; x < w; ++x) {
        const float dy = y - (h - 1) / 2.0f;
        const float dx = x - (w - 1) / 2.0f;
        // Turns the pixel by an eighth of a turn, which sets the diamond upright as a square; the
        // larger coordinate then tells how far out the pixel lies.
        const float r = std::max(std::fabs(dy * c + dx * s), std::fabs(dx * c - dy * s));
        if (r > m + 1.0f) {
          row[x] = 0;
        } else if (r < m) {
          row[x] = 0xFF808080u;
        } else {
          // The rim fades over one pixel outside the side: a quarter pixel beyond it gives 255 -
          // 64 = 191.
          const float alpha = std::clamp(255.0f - std::nearbyint((r - m) * 255.0f), 0.0f, 255.0f);
          row[x] = (static_cast<uint32_t>(alpha) << 24) | 0x808080u;
        }
      }
    }
    diamond_->UpdateAndInvalidate(0);
  }
  // Made just once, so a second Build does not add another marker to the content.
  if (marker_ == nullptr) {
    marker_ = NewPicture(8, 8);
    if (marker_ == nullptr) return kResultOutOfMemory;
    CImage* image = marker_->GetImage();
    for (int32_t y = 0; y < 8; ++y) {
      uint32_t* row = Row(image, y);
      for (int32_t x = 0; x < 8; ++x) {
        // A thin ring: dark outside, light inside, so it shows on any colour.
        const float d = std::hypot(x - 3.5f, y - 3.5f);
        row[x] = d > 3.9f ? 0u : d > 2.9f ? 0xFF202020u : d > 2.0f ? 0xFFFFFFFFu : 0u;
      }
    }
    marker_->SetPosition(contentWidget->GetWidth() / 2 - 4, contentWidget->GetHeight() / 2 - 4, 0);
    if (!AdoptChild(contentWidget, marker_)) {
      // Cleared so that PlaceMarks, which tests for null, does not use a marker the content never
      // took.
      marker_ = nullptr;
      return kResultOutOfMemory;
    }
  }
  if (pointer_ == nullptr) {
    // Room for the triangle turned any way round its centre.
    const int32_t side = static_cast<int32_t>(std::ceil(std::hypot(kPointerWide, kPointerTall)));
    pointer_ = NewPicture(side, side);
    if (pointer_ == nullptr) return kResultOutOfMemory;
    pointer_->SetOpacity(204, 0);
    if (!AdoptChild(contentWidget, pointer_)) {
      pointer_ = nullptr;
      return kResultOutOfMemory;
    }
    DrawPointer();
  }
  return kResultSuccess;
}

// Redraws the pointer from its formula for the present hue. Turning the previous picture instead
// would blur it a little more with each move.
void CTN3FloatingColourPicker::DrawPointer() {
  CImage* image = pointer_ != nullptr ? pointer_->GetImage() : nullptr;
  if (image == nullptr || image->GetPixels() == nullptr) return;
  // The hue as an angle round the ring, the reverse of HueOfAngle: 0 gives 0.1, 0.5 the top, 1
  // gives 0.9.
  const float a = current_.hue * 0.8f + 0.1f;
  // Unturned, the point faces down: towards the centre at the ring's top.
  const float turn = (1.5f - a) * kTurn;
  const float c = std::cos(turn);
  const float s = std::sin(turn);
  const int32_t side = image->GetWidth();
  const float centre = (side - 1) / 2.0f;
  for (int32_t y = 0; y < side; ++y) {
    uint32_t* row = Row(image, y);
    for (int32_t x = 0; x < side; ++x) {
      const float px = x - centre;
      const float py = y - centre;
      // Works backwards: each target pixel is turned back into the upright triangle and its alpha
      // read there, which leaves no holes in the turned shape.
      const float ux = px * c + py * s;
      const float uy = -px * s + py * c;
      const float alpha = PointerAlpha(uy + (kPointerTall - 1) / 2.0f, ux + (kPointerWide - 1) / 2.0f);
      row[x] = (static_cast<uint32_t>(std::nearbyint(alpha * 255.0f)) << 24) | 0x202020u;
    }
  }
  pointer_->UpdateAndInvalidate(0);
}

// Needed whenever the hue changes, and only then: the diamond's colours do not depend on the
// chosen lightness or saturation.
void CTN3FloatingColourPicker::DrawDiamond(int32_t refresh) {
  CImage* image = diamond_ != nullptr ? diamond_->GetImage() : nullptr;
  if (image == nullptr || image->GetPixels() == nullptr) return;
  DrawDiamondColours(Row(image, 0), image->GetWidth(), image->GetHeight(), image->GetRowBytes() / 4, current_.hue);
  diamond_->UpdateAndInvalidate(0);
  diamond_->InvalidateExtent(refresh);
}

void CTN3FloatingColourPicker::PlaceMarks() {
  if (diamond_ != nullptr && marker_ != nullptr) {
    const float e = diamond_->GetWidth() / 2 - 2.0f;
    const Point at = diamond::MarkerCentre(current_.lightness, current_.saturation, diamond_->GetWidth(),
                                           diamond_->GetHeight(), e);
    const Rect frame = diamond_->GetFrame();
    // MarkerCentre counts from the diamond's corner while the marker is a child of the content,
    // hence the frame's offset.
    marker_->SetPosition(frame.left + at.x - marker_->GetWidth() / 2, frame.top + at.y - marker_->GetHeight() / 2, 0);
  }
  if (pointer_ != nullptr && ring_ != nullptr) {
    DrawPointer();
    const float a = current_.hue * 0.8f + 0.1f;
    const Point centre = Centre(ring_);
    // Sine for x and cosine for y match AngleOf, where zero is straight down: at a = 0.5 the
    // pointer sits directly above the centre.
    const float x = std::sin(kTurn * a) * kPointerRadius + centre.x;
    const float y = std::cos(kTurn * a) * kPointerRadius + centre.y;
    pointer_->SetPosition(static_cast<int32_t>(std::nearbyint(x - pointer_->GetWidth() / 2.0f)),
                          static_cast<int32_t>(std::nearbyint(y - pointer_->GetHeight() / 2.0f)), 0);
  }
  if (rootWidget != nullptr) rootWidget->InvalidateFrame(0);
}

void CTN3FloatingColourPicker::ShowColours() {
  // Alpha is forced to full so that the swatches show opaque whatever the colour carries.
  SetWidgetColour(original_swatch_, ColourToARGB(original_) | 0xFF000000u);
  SetWidgetColour(current_swatch_, ColourToARGB(current_) | 0xFF000000u);
  if (contentWidget != nullptr) contentWidget->InvalidateFrame(0);
}

ResultCode CTN3FloatingColourPicker::Setup(int32_t, int32_t, int32_t setup_value, int32_t setup_record) {
  // Without a record the earlier original_ stays. current_ has to be set from it before the
  // drawing below, which reads current_ throughout.
  if (const auto* given = SetupRecord<const ColourRecord>(setup_value, setup_record)) original_ = *given;
  original_.alpha = 1.0f;
  current_ = original_;
  if (contentWidget != nullptr) {
    // The backdrop in the interface's shade: dark under white texts.
    SetWidgetColour(contentWidget->FindById(kBackgroundId), shade != 0 ? 0xFE505050u : 0xF0FFFFFFu);
  }
  ShowColours();
  DrawDiamond(0);
  PlaceMarks();
  return kResultSuccess;
}

// Offsets the pane from the cursor so that the original swatch's centre lies under it: a centre at
// 120, 90 gives -120, -90. A press without a move thus keeps the original colour. Without the
// swatch the root's centre is used.
ResultCode CTN3FloatingColourPicker::GetPlacement(CTN5PanePositioner* positioner) {
  if (positioner == nullptr || rootWidget == nullptr) return kResultSuccess;
  Point centre = {rootWidget->GetWidth() / 2, rootWidget->GetHeight() / 2};
  if (original_swatch_ != nullptr) {
    // The swatch's centre in the root's own coordinates.
    centre = {original_swatch_->GetWidth() / 2, original_swatch_->GetHeight() / 2};
    // Each frame is relative to its parent, so the corners are added up on the way to the root.
    for (const CWidget* w = original_swatch_; w != nullptr && w != rootWidget; w = w->GetParent()) {
      centre.x += w->GetFrame().left;
      centre.y += w->GetFrame().top;
    }
  }
  positioner->x = -centre.x;
  positioner->y = -centre.y;
  positioner->frameKind = pane_frame::kCursor;
  return kResultHandled;
}

// Takes a point in the content's coordinates and tries the ring, the original swatch and the
// diamond in that order. Off all of them it returns false, and the last colour and its marks stay.
bool CTN3FloatingColourPicker::TrackPoint(Point point) {
  if (ring_ == nullptr || contentWidget == nullptr) return false;
  const Rect ring = ring_->GetFrame();
  const float hue = HueAt({point.x - ring.left, point.y - ring.top});
  if (hue >= 0.0f) {
    SetColourHLS(current_, hue, current_.lightness, current_.saturation);
    DrawDiamond(1);
  } else if (original_swatch_ != nullptr && original_swatch_->IsVisible() &&
             point.x >= original_swatch_->GetFrame().left && point.x < original_swatch_->GetFrame().right &&
             point.y >= original_swatch_->GetFrame().top && point.y < original_swatch_->GetFrame().bottom) {
    // The hue may change back here too, so the diamond is recoloured as it is for the ring.
    current_ = original_;
    DrawDiamond(1);
  } else if (diamond_ != nullptr && point.x >= diamond_->GetFrame().left && point.x <= diamond_->GetFrame().right &&
             point.y >= diamond_->GetFrame().top && point.y <= diamond_->GetFrame().bottom) {
    const Rect d = diamond_->GetFrame();
    const float e = diamond_->GetWidth() / 2 - 2.0f;
    float l = current_.lightness;
    float s = current_.saturation;
    // Measured from the middle pixel, as the painting does: in a diamond 101 wide, column 50 gives
    // dx = 0.
    const float dx = point.x - d.left - (d.Width() - 1) / 2.0f;
    const float dy = point.y - d.top - (d.Height() - 1) / 2.0f;
    if (!PickOnDiamond(dx, dy, e, &l, &s)) return false;
    SetColourHLS(current_, current_.hue, l, s);
  } else {
    return false;
  }
  ShowColours();
  PlaceMarks();
  return true;
}

// Holds control until the button is released, then dismisses the pane. If a widget or the
// application is missing, the tracking is skipped and the pane is dismissed at once.
ResultCode CTN3FloatingColourPicker::OnShown() {
  CAppBase* app = GetApp();
  if (ring_ != nullptr && diamond_ != nullptr && original_swatch_ != nullptr && current_swatch_ != nullptr &&
      app != nullptr) {
    // Lasts to the end of this block, so the capture is given up before Dismiss runs.
    WidgetCapture capture(rootWidget);
    DrawDiamond(0);
    PlaceMarks();
    // A position the pointer cannot have, so the first real one is always tracked.
    Point last{-100000, -100000};
    while (PumpWhileButtonDown()) {
      if (app->IsShiftDown() != 0) {
        // Frozen: once Shift is let go the position there counts again.
        last = {-100000, -100000};
        continue;
      }
      const Point at = PointerInWidget(contentWidget);
      // A resting pointer causes no redrawing.
      if (at.x == last.x && at.y == last.y) continue;
      last = at;
      (void)TrackPoint(at);
    }
  }
  (void)Dismiss(0, 1, 0);
  return kResultSuccess;
}

// Sends the colour only for a result of 0 and when there is a target; otherwise the pane closes
// without an answer.
ResultCode CTN3FloatingColourPicker::OnDismissed(int64_t result) {
  if (result != 0 || target == nullptr) return kResultSuccess;
  // A local copy whose address travels in two halves. It is gone once this method returns, so the
  // receiver must copy the colour while handling the message.
  ColourRecord chosen = current_;
  const int64_t param = ParamFromPointer(&chosen);
  vCCmdTarget* to = target;
  (void)to->HandleMessage(kAnswer, to, ParamLow(param), ParamHigh(param), 1);
  return kResultSuccess;
}
