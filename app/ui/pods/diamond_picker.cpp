/*
 * Draws and runs a colour picker made of a hue ring around a diamond, in which lightness runs
 * across and saturation runs upwards. The free functions hold the geometry in matching pairs: one
 * turns a pixel into colour values, the other turns values into the place of a mark, so a change
 * to one side needs the same change to the other. Create builds the shapes' alpha once, and the
 * drawing methods later replace just the colour beneath it. A press goes from OnLeftDown through
 * OnPress and PickAt to Report, which sends the colour out; the marks move when PlaceMarkers is
 * called with the new values.
 */
#include "app/ui/pods/diamond_picker.h"

#include <algorithm>
#include <cmath>

#include "app/ui/command_table.h"
#include "app/ui/controls/control.h"
#include "app/ui/pods/pod_geometry.h"
#include "app/ui/ui_manager.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/text_widgets/mask_widget.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/widget_resource.h"

namespace diamond {

namespace {
constexpr float kTwoPi = 6.2831855f;
constexpr float kQuarterTurn = 0.7853982f;
}  // namespace

// The distance from the diamond's centre to a corner, taken from the smaller side. The 2 pixels
// taken off leave room for the soft rim, which reaches about 1.41 pixels past a corner because it
// is one pixel wide measured across the edge.
float HalfDiagonal(int32_t width, int32_t height) {
  return std::min(height * kDiamondFraction / 2.0f, width * kDiamondFraction / 2.0f) - 2.0f;
}

// The arguments of atan2 are swapped on purpose: the angle starts straight down and grows towards
// the right. Below the centre gives 0.5, right of it 0.75, left of it 0.25, and straight above is
// the seam where 1 meets 0.
float RingHueAt(int32_t x, int32_t y, int32_t w, int32_t h) {
  const float dx = x - (w - 1) / 2.0f;
  const float dy = y - (h - 1) / 2.0f;
  return std::atan2(dx, dy) / kTwoPi + 0.5f;
}

// The same angle as RingHueAt but measured from w / 2 and h / 2, the centre that PointerCentre
// also uses, so the pointer lands in the direction that was pressed.
float PressedHueAt(int32_t x, int32_t y, int32_t w, int32_t h) {
  return std::atan2(x - w * 0.5f, y - h * 0.5f) / kTwoPi + 0.5f;
}

// Lightness is the place across the whole diagonal; saturation is the place within the column's
// own height, which shrinks towards the side corners. With e = 50, a pixel 25 right of the centre
// has m = 0.5, so lightness 0.75 and t = 25. There 25 up gives saturation 1, the middle 0.5 and 25
// down 0.
void DiamondValuesAt(int32_t column, int32_t row, int32_t w, int32_t h, float e, float* lightness,
                     float* saturation) {
  const float m = std::clamp((column - (w - 1) / 2.0f) / e, -1.0f, 1.0f);
  *lightness = m * 0.5f + 0.5f;
  const float t = (1.0f - std::fabs(m)) * e;
  const float dy = row - (h - 1) / 2.0f;
  // At the side corners the column has no height, so dividing by t would fail; the half the pixel
  // lies in decides between full and no saturation.
  const float u = t < 0.00001f ? (dy >= 0.0f ? 1.0f : -1.0f) : std::clamp(dy / t, -1.0f, 1.0f);
  *saturation = 1.0f - (u * 0.5f + 0.5f);
}

// The mapping of DiamondValuesAt for an offset from the centre, extended to points outside. The
// ratio a is kept unclamped because its size tells whether the point is beyond the edge, while the
// saturation uses the clamped value.
void PickOnDiamond(float dx, float dy, float e, float* lightness, float* saturation) {
  const float m = std::clamp(dx / e, -1.0f, 1.0f);
  const float t = (1.0f - std::fabs(m)) * e;
  const float a = t < 0.00001f ? (dy >= 0.0f ? 1.0f : -1.0f) : dy / t;
  *saturation = 1.0f - (std::clamp(a, -1.0f, 1.0f) * 0.5f + 0.5f);
  *lightness = m * 0.5f + 0.5f;
  if (std::fabs(a) < 1.0f) return;
  // Beyond the diamond: the nearest point of the nearer edge.
  const float vx = 0.0f;
  // The edge runs from the top or bottom corner to the left or right one, chosen by the signs of
  // the offset. With e = 50 and the offset (40, -40), a is -4 and saturation 1; the projection
  // onto the edge gives b = 2500 / 5000 = 0.5, so lightness becomes 0.75 instead of the 0.9 found
  // above.
  const float vy = dy > 0.0f ? e : -e;
  const float sx = dx > 0.0f ? e : -e;
  const float sy = 0.0f;
  const float ex = sx - vx;
  const float ey = sy - vy;
  const float length2 = ex * ex + ey * ey;
  // The clamp holds points past an end of the edge at its corner: (100, 0) gives 1.5 before it and
  // 1 after it, which is full lightness.
  const float b = length2 == 0.0f ? 0.0f : std::clamp(((dx - vx) * ex + (dy - vy) * ey) / length2, 0.0f, 1.0f);
  *lightness = (dx > 0.0f ? b : -b) * 0.5f + 0.5f;
}

ColourRecord ReportedColour(float hue, float lightness, float saturation) {
  ColourRecord colour;
  colour.hue = std::clamp(hue, 0.0f, 1.0f);
  colour.lightness = std::clamp(lightness, 0.0f, 1.0f);
  colour.saturation = std::clamp(saturation, 0.0f, 1.0f);
  colour.alpha = 1.0f;
  // Greys, black and white take their channels straight from the lightness, which avoids the
  // rounding to 8 bits that the conversion below brings: a grey of 0.3 stays 0.3 and does not
  // become a multiple of 1/255.
  if (colour.saturation == 0.0f || colour.lightness == 0.0f || colour.lightness == 1.0f) {
    colour.red = colour.green = colour.blue = colour.lightness;
  } else {
    const uint32_t rgb = pods::HLSToRGB(colour.hue, colour.lightness, colour.saturation);
    colour.red = ((rgb >> 16) & 0xFFu) / 255.0f;
    colour.green = ((rgb >> 8) & 0xFFu) / 255.0f;
    colour.blue = (rgb & 0xFFu) / 255.0f;
  }
  return colour;
}

// The inverse of DiamondValuesAt, in the diamond image's own coordinates. With e = 50, lightness
// 0.75 and saturation 1 give 25 to the right and 25 up, on the upper edge. Halves round to the
// even number, so in an image 100 wide x is 49.5 + 25 = 74.5, which becomes 74.
Point MarkerCentre(float lightness, float saturation, int32_t w, int32_t h, float e) {
  const float across = (lightness - 0.5f) * e * 2.0f;
  const float x = (w - 1) / 2.0f + across;
  const float y = (h - 1) / 2.0f + (e - std::fabs(across)) * (0.5f - saturation) * 2.0f;
  return {static_cast<int32_t>(std::nearbyint(x)), static_cast<int32_t>(std::nearbyint(y))};
}

// The radius lies halfway between the middle of the ring's band and the control's edge, less one
// pixel. For a height of 200 and a mid diameter of 160 it is 10 + 79 = 89. It comes from the
// height alone, while the hue is turned back into an angle as PressedHueAt measures it.
Vec2 PointerCentre(float hue, int32_t width, int32_t height) {
  const float mid = (kOuterFraction + kInnerFraction) / 2.0f * height;
  const float radius = (height - mid) / 4.0f + (mid / 2.0f - 1.0f);
  const float g = (hue + 0.5f) * kTwoPi;
  return {std::sin(g) * radius + width / 2.0f, std::cos(g) * radius + height / 2.0f};
}

}  // namespace diamond

using namespace diamond;

namespace {

uint32_t* Row(CImage* image, int32_t y) { return reinterpret_cast<uint32_t*>(image->GetPixels() + y * image->GetRowBytes()); }

// Rounding comes before the clamp, and the clamp before the cast, so a value outside 0 to 1 cannot
// wrap into another byte.
uint32_t Byte(float value) { return static_cast<uint32_t>(std::clamp(std::nearbyint(value * 255.0f), 0.0f, 255.0f)); }

// Coverage of a ring between the radii (fractions of the larger side) of a
// square centred on the image, falling to 0 over one pixel past each edge.
uint8_t RoundArea(int32_t x, int32_t y, int32_t w, int32_t h, float outer, float inner) {
  // Both radii are drawn in by one pixel so that the soft edge stays within the image. An 8 x 8
  // image with outer 1 and inner 0.98 has m = 7 and radii 2.5 and 2.43, which leaves a thin
  // circle.
  const float m = static_cast<float>(std::max(w, h) - 1);
  const float ro = m * outer / 2.0f - 1.0f;
  // A negative radius stands for "no hole", and the test below then skips the inner edge.
  const float ri = inner > 0.0f ? m * inner / 2.0f - 1.0f : -1.0f;
  const float d = std::hypot(x - (w - 1) / 2.0f, y - (h - 1) / 2.0f);
  float cover = 1.0f;
  if (d > ro) cover = std::max(0.0f, 1.0f - (d - ro));
  if (ri >= 0.0f && d < ri) cover = std::min(cover, std::max(0.0f, 1.0f - (ri - d)));
  return static_cast<uint8_t>(std::nearbyint(cover * 255.0f));
}

void Centre(CWidget* widget, int32_t width, int32_t height) {
  widget->SetPosition(width / 2 - widget->GetWidth() / 2, height / 2 - widget->GetHeight() / 2, 0);
}

}  // namespace

// Makes whatever part is still missing, so a second call keeps the existing parts and their sizes,
// and a null owner keeps the former one. Each member is set only after its part has joined the
// container, which means that a member that is not null points to a part the container holds.
ResultCode CDiamondPicker::Create(CWidget* parent, const Rect& rect, vCCmdTarget* owner) {
  if (owner != nullptr) owner_ = owner;
  if (parent == nullptr) return kResultBadParameter;
  parent_ = parent;
  const int32_t width = rect.right - rect.left;
  const int32_t height = rect.bottom - rect.top;
  bool made_container = false;
  if (container_ == nullptr) {
    container_ = new CWidget();
    if (container_ == nullptr) return kResultOutOfMemory;
    container_->SetPosition(rect.left, rect.top, 0);
    container_->SetSize(width, height, 0);
    container_->SetVisible(1, 0);
    container_->AddEventMask(kMaskDrag, 0);
    made_container = true;
  }
  // A part that the container refuses is deleted here, so the callers can return the code at once
  // without cleaning up.
  auto add = [this](CWidget* part) {
    const ResultCode added = container_->AddChild(part, 0);
    if (added != kResultSuccess) delete part;
    return added;
  };
  if (disc_ == nullptr) {
    auto* disc = new CMaskWidget();
    if (disc == nullptr) return kResultOutOfMemory;
    disc->SetColour(0xFFC8C8C8u, 0);
    disc->SetSize(width, height, 0);
    disc->SetVisible(1, 0);
    if (ResultCode r = add(disc); r != kResultSuccess) return r;
    disc_ = disc;
    if (CImage8* mask = disc_->GetImage(); mask != nullptr && mask->GetPixels() != nullptr) {
      for (int32_t y = 0; y < mask->GetHeight(); ++y) {
        uint8_t* row = mask->GetPixels() + y * mask->GetRowBytes();
        for (int32_t x = 0; x < mask->GetWidth(); ++x) row[x] = RoundArea(x, y, width, height, 1.0f, 0.0f);
      }
      disc_->UpdateAndInvalidate(0);
    }
    disc_->SetLeftDownHandler(&CDiamondPicker::OnLeftDown, this);
    disc_->SetHitOpacity(128);
  }
  if (ring_ == nullptr) {
    const auto side_w = static_cast<int32_t>(std::nearbyint(width * kOuterFraction));
    const auto side_h = static_cast<int32_t>(std::nearbyint(height * kOuterFraction));
    CImWidget* ring = CImWidget::NewBlank(side_w, side_h);
    if (ring == nullptr) return kResultOutOfMemory;
    Centre(ring, width, height);
    CImage* image = ring->GetImage();
    // The ring's image covers just the outer fraction of the control, so the inner fraction has to
    // be restated against that: outer 0.9 and inner 0.72 would give 0.8.
    const float inner = kInnerFraction / kOuterFraction;
    for (int32_t y = 0; y < side_h; ++y) {
      uint32_t* row = Row(image, y);
      // Only the coverage is stored, in the alpha byte. DrawRing fills in the colour afterwards
      // and works on ring_, so the member has to be set before that call.
      for (int32_t x = 0; x < side_w; ++x) row[x] = static_cast<uint32_t>(RoundArea(x, y, side_w, side_h, 1.0f, inner)) << 24;
    }
    if (ResultCode r = add(ring); r != kResultSuccess) return r;
    ring_ = ring;
    ring_->SetLeftDownHandler(&CDiamondPicker::OnLeftDown, this);
    ring_->SetHitOpacity(128);
    (void)DrawRing();
  }
  if (diamond_ == nullptr) {
    const auto side_w = static_cast<int32_t>(std::nearbyint(width * kDiamondFraction));
    const auto side_h = static_cast<int32_t>(std::nearbyint(height * kDiamondFraction));
    CImWidget* shape = CImWidget::NewBlank(side_w, side_h);
    if (shape == nullptr) return kResultOutOfMemory;
    Centre(shape, width, height);
    // A square on its corner with an antialiased rim, grey until coloured.
    const float e = HalfDiagonal(width, height);
    // Half the side of a square whose half diagonal is e; for e = 50 it is about 35.4. DrawDiamond
    // takes e from HalfDiagonal as well, which keeps the colours lined up with this shape.
    const float m = e / std::sqrt(2.0f);
    const float c = std::cos(0.7853982f);
    const float s = std::sin(0.7853982f);
    CImage* image = shape->GetImage();
    for (int32_t y = 0; y < side_h; ++y) {
      uint32_t* row = Row(image, y);
      for (int32_t x = 0; x < side_w; ++x) {
        const float dy = y - (side_h - 1) / 2.0f;
        const float dx = x - (side_w - 1) / 2.0f;
        // The pixel is turned by 45 degrees, after which the larger of the two distances tells how
        // far out it lies in an upright square. Up to m it is solid, and over the next pixel it
        // fades to nothing.
        const float r = std::max(std::fabs(dy * c + dx * s), std::fabs(dx * c - dy * s));
        if (r > m + 1.0f) {
          row[x] = 0;
        } else if (r < m) {
          row[x] = 0xFF808080u;
        } else {
          const float alpha = std::clamp(255.0f - std::nearbyint((r - m) * 255.0f), 0.0f, 255.0f);
          row[x] = (static_cast<uint32_t>(alpha) << 24) | 0x808080u;
        }
      }
    }
    if (ResultCode r = add(shape); r != kResultSuccess) return r;
    diamond_ = shape;
    diamond_->SetLeftDownHandler(&CDiamondPicker::OnLeftDown, this);
    diamond_->SetHitOpacity(128);
  }
  if (marker_ == nullptr) {
    CImWidget* marker = CImWidget::NewBlank(8, 8);
    if (marker == nullptr) return kResultOutOfMemory;
    CImage* image = marker->GetImage();
    for (int32_t y = 0; y < 8; ++y) {
      uint32_t* row = Row(image, y);
      for (int32_t x = 0; x < 8; ++x) row[x] = static_cast<uint32_t>(RoundArea(x, y, 8, 8, 1.0f, 0.98f)) << 24;
    }
    marker->SetActive(0);
    Centre(marker, width, height);
    if (ResultCode r = add(marker); r != kResultSuccess) return r;
    marker_ = marker;
  }
  if (pointer_ == nullptr) {
    // Room for the triangle turned any way.
    const float mid = (kOuterFraction + kInnerFraction) / 2.0f * height;
    // The triangle reaches from the middle of the band to the control's edge; DrawPointer works
    // out the same height again, so the two formulas must change together.
    const float tall = std::nearbyint((height - mid) / 2.0f + 1.0f);
    // The triangle is about 1.155 times as wide as it is tall, so its far corners lie some 0.764
    // of the height from the centre. A full turn therefore needs about 1.53 times the height, and
    // 1.6 leaves a little over.
    const auto side = static_cast<int32_t>(std::ceil(tall * 1.6f));
    CImWidget* pointer = CImWidget::NewBlank(side, side);
    if (pointer == nullptr) return kResultOutOfMemory;
    pointer->SetActive(0);
    pointer->SetOpacity(204, 0);
    if (ResultCode r = add(pointer); r != kResultSuccess) return r;
    pointer_ = pointer;
    DrawPointer();
  }
  // The note is optional: when it cannot be made or added, the picker is still complete. It lives
  // inside the diamond and stays hidden until SetDisabled shows it.
  if (note_ == nullptr && diamond_ != nullptr) {
    if (CWidget* note = CreateWidgetByName(vCString(u"DiamondPickerNote"), nullptr)) {
      note->SetVisible(0, 0);
      if (diamond_->AddChild(note, 0) == kResultSuccess) {
        note_ = note;
      } else {
        delete note;
      }
    }
  }
  // The container joins the parent last, when its parts are already in it. If the parent refuses
  // it, the members are cleared along with it, since the parts belong to the container and their
  // pointers would be left dangling.
  if (made_container) {
    const ResultCode added = parent->AddChild(container_, 0);
    if (added != kResultSuccess) {
      delete container_;
      container_ = nullptr;
      disc_ = nullptr;
      ring_ = diamond_ = marker_ = pointer_ = nullptr;
      note_ = nullptr;
      return added;
    }
    // The parent and those above it pass presses down to the parts.
    container_->AddEventMask(kMaskDrag, 1);
  }
  return kResultSuccess;
}

ResultCode CDiamondPicker::DrawRing() {
  if (ring_ == nullptr) return kResultSuccess;
  CImage* image = ring_->GetImage();
  if (image == nullptr) return kResultCreateFailed;
  const int32_t compressed = image->IsCompressed();
  // The pixels can be written only while the image is unpacked; it is packed again at the end if
  // it was packed before.
  if (compressed != 0) image->Decompress();
  if (image->GetPixels() == nullptr) return kResultCreateFailed;
  const int32_t w = image->GetWidth();
  const int32_t h = image->GetHeight();
  for (int32_t y = 0; y < h; ++y) {
    uint32_t* row = Row(image, y);
    for (int32_t x = 0; x < w; ++x) {
      // Pixels without coverage are left as they are, and for the others the alpha byte is kept,
      // so redrawing any number of times does not wear down the soft edge.
      if ((row[x] >> 24) == 0) continue;
      const uint32_t rgb = disabled_ != 0 ? kDisabledGrey : pods::HLSToRGB(RingHueAt(x, y, w, h), 0.5f, 1.0f);
      row[x] = (row[x] & 0xFF000000u) | rgb;
    }
  }
  if (compressed != 0) image->Compress();
  ring_->UpdateAndInvalidate(0);
  ring_->InvalidateExtent(0);
  return kResultSuccess;
}

// Paints the diamond for the hue it is given without storing it; hue_ changes in PlaceMarkers or
// by a press on the ring.
ResultCode CDiamondPicker::DrawDiamond(float hue) {
  if (diamond_ == nullptr || container_ == nullptr) return kResultSuccess;
  CImage* image = diamond_->GetImage();
  if (image == nullptr || image->GetPixels() == nullptr) return kResultSuccess;
  const float e = HalfDiagonal(container_->GetWidth(), container_->GetHeight());
  const int32_t w = image->GetWidth();
  const int32_t h = image->GetHeight();
  for (int32_t y = 0; y < h; ++y) {
    uint32_t* row = Row(image, y);
    for (int32_t x = 0; x < w; ++x) {
      if ((row[x] >> 24) == 0) continue;
      uint32_t rgb = kDisabledGrey;
      if (disabled_ == 0) {
        float l = 0.0f;
        float s = 0.0f;
        DiamondValuesAt(x, y, w, h, e, &l, &s);
        // Without saturation the hue has no effect, so the byte is simply repeated in the three
        // channels: a lightness of 0.5 gives 128 and so 0x808080.
        rgb = s != 0.0f ? pods::HLSToRGB(hue, l, s) : Byte(l) * 0x010101u;
      }
      row[x] = (row[x] & 0xFF000000u) | rgb;
    }
  }
  diamond_->UpdateAndInvalidate(0);
  diamond_->InvalidateExtent(0);
  return kResultSuccess;
}

// Draws the triangle anew for hue_, going from each target pixel back into the unturned shape,
// which leaves no holes whatever the angle. It overwrites the alpha as well, unlike the drawing of
// the ring and the diamond.
void CDiamondPicker::DrawPointer() {
  if (pointer_ == nullptr || container_ == nullptr) return;
  CImage* image = pointer_->GetImage();
  if (image == nullptr || image->GetPixels() == nullptr) return;
  const int32_t height = container_->GetHeight();
  const float mid = (kOuterFraction + kInnerFraction) / 2.0f * height;
  const float tall = std::nearbyint((height - mid) / 2.0f + 1.0f);
  // The width of an equilateral triangle of this height: 21 tall gives 24 wide, and d is then
  // 11.5.
  const float wide = std::nearbyint(tall / std::sqrt(3.0f) * 2.0f);
  const float d = (wide - 1.0f) / 2.0f;
  // Turned with the hue so that the point faces the ring's centre.
  const float turn = (1.0f - hue_) * 6.2831855f;
  const float c = std::cos(turn);
  const float s = std::sin(turn);
  const int32_t side = image->GetWidth();
  const float centre = (side - 1) / 2.0f;
  for (int32_t y = 0; y < side; ++y) {
    uint32_t* row = Row(image, y);
    for (int32_t x = 0; x < side; ++x) {
      // Into the unturned triangle's frame: its top row is row 0.
      const float px = x - centre;
      const float py = y - centre;
      const float ux = px * c + py * s;
      const float uy = -px * s + py * c;
      const float i = uy + (tall - 1.0f) / 2.0f;
      const float j = ux + d;
      float alpha = 0.0f;
      if (i >= -0.5f && i <= tall - 0.5f) {
        const float p = std::fabs(d - j);
        // Half the width at this row, from d at the broad side to 0 at the point. The slanted
        // sides fade over one pixel, while the row test above cuts the two ends off hard.
        const float q = (1.0f - std::clamp(i, 0.0f, tall - 1.0f) / std::max(tall - 1.0f, 1.0f)) * d;
        alpha = p <= q ? 1.0f : (p < q + 1.0f ? 1.0f - (p - q) : 0.0f);
      }
      row[x] = (static_cast<uint32_t>(std::nearbyint(alpha * 255.0f)) << 24) | 0x202020u;
    }
  }
  pointer_->UpdateAndInvalidate(0);
}

// Moves both marks and takes over the three values, but does not recolour the diamond; a new hue
// needs DrawDiamond as well. While the container is hidden nothing is stored either, so values
// passed then are lost and must be given again once it is shown.
ResultCode CDiamondPicker::PlaceMarkers(float hue, float lightness, float saturation, int32_t refresh) {
  if (container_ == nullptr || !container_->IsVisible()) return kResultSuccess;
  const int32_t width = container_->GetWidth();
  const int32_t height = container_->GetHeight();
  if (marker_ != nullptr && diamond_ != nullptr) {
    const Point at = MarkerCentre(lightness, saturation, diamond_->GetWidth(), diamond_->GetHeight(),
                                  HalfDiagonal(width, height));
    // MarkerCentre answers in the diamond's coordinates, but the marker is a child of the
    // container, so the diamond's own offset is added.
    const Rect frame = diamond_->GetFrame();
    marker_->SetPosition(frame.left + at.x - marker_->GetWidth() / 2, frame.top + at.y - marker_->GetHeight() / 2, 0);
  }
  // Set before DrawPointer, which takes the triangle's angle from this member.
  hue_ = hue;
  if (pointer_ != nullptr) {
    DrawPointer();
    const Vec2 centre = PointerCentre(hue, width, height);
    pointer_->SetPosition(static_cast<int32_t>(std::nearbyint(centre.x - pointer_->GetWidth() / 2.0f)),
                          static_cast<int32_t>(std::nearbyint(centre.y - pointer_->GetHeight() / 2.0f)), 0);
  }
  if (refresh != 0) container_->InvalidateExtent(0);
  lightness_ = lightness;
  saturation_ = saturation;
  return kResultSuccess;
}

void CDiamondPicker::SetDisabled(int32_t disabled, int32_t marks_visible, int32_t note_visible) {
  // Stored first because both drawing methods below choose between grey and colour by it.
  disabled_ = disabled;
  if (pointer_ != nullptr) pointer_->SetVisible(marks_visible, 0);
  if (marker_ != nullptr) marker_->SetVisible(marks_visible, 0);
  if (note_ != nullptr) note_->SetVisible(note_visible, 0);
  (void)DrawRing();
  (void)DrawDiamond(hue_);
}

ResultCode CDiamondPicker::Report() {
  // The record lives on the stack and only its address is sent, so a receiver has to copy what it
  // needs before it returns. With an owner the colour goes to it alone; otherwise it goes out
  // under the other message.
  ColourRecord colour = ReportedColour(hue_, lightness_, saturation_);
  const int64_t p = ParamFromPointer(&colour);
  if (owner_ != nullptr) return owner_->HandleMessage(kOwnerColourMessage, this, ParamLow(p), ParamHigh(p), 1);
  return SendToBackboneFlagged(kPrimaryColourMessage, this, ParamLow(p), ParamHigh(p));
}

// A press on the diamond changes lightness and saturation and keeps the hue; one on the ring or
// the disc changes just the hue. The disc counts as part of the ring because the two share a
// centre, so the angle means the same in both. Nothing is reported while the picker is disabled.
ResultCode CDiamondPicker::PickAt(CWidget* widget, Point point) {
  if (widget == nullptr) return kResultSuccess;
  const int32_t w = widget->GetWidth();
  const int32_t h = widget->GetHeight();
  if (widget == diamond_) {
    if (disabled_ != 0) {
      // The press is only noted here; OnPress acts on it after the button is released.
      end_auto_trace_ = true;
      return kResultSuccess;
    }
    const float e = container_ != nullptr ? HalfDiagonal(container_->GetWidth(), container_->GetHeight()) : 1.0f;
    PickOnDiamond(point.x - (w - 1) / 2.0f, point.y - (h - 1) / 2.0f, e, &lightness_, &saturation_);
  } else if (widget == ring_ || widget == disc_) {
    if (disabled_ != 0) return kResultSuccess;
    hue_ = PressedHueAt(point.x, point.y, w, h);
  } else {
    return kResultSuccess;
  }
  return Report();
}

// Follows the mouse until the button is let go and returns only then, picking at each new place.
ResultCode CDiamondPicker::OnPress(CWidget* widget) {
  end_auto_trace_ = false;
  {
    // The capture lasts as long as this block, so it has ended by the time the command below is
    // run.
    WidgetCapture capture(widget);
    Point last = PointerInWidget(widget);
    // A first point of exactly 0, 0 is not picked, though it still counts as the last place for
    // the loop.
    if (last.x != 0 || last.y != 0) (void)PickAt(widget, last);
    while (PumpWhileButtonDown()) {
      const Point now = PointerInWidget(widget);
      // Holding the mouse still sends nothing, which keeps the receiver from getting the same
      // colour over and over.
      if (now.x == last.x && now.y == last.y) continue;
      last = now;
      (void)PickAt(widget, now);
    }
  }
  if (end_auto_trace_) {
    end_auto_trace_ = false;
    if (CTN3UIManager* ui = GetAppUIManager()) {
      // The command takes the address of the new value.
      int32_t off = 0;
      const int64_t value = ParamFromPointer(&off);
      // The command is looked up by name, and when there is none the press simply has no effect.
      // The value it is given is a local, so its address is good only during the call.
      const CommandId command = FindCommandIdByName(vCString(u"CID_SetAutoTrace"));
      if (command != kNoCommand) ui->ExecuteCommand(command, ParamLow(value), ParamHigh(value), nullptr, 0);
    }
  }
  return kResultSuccess;
}

// The widgets call this with the picker that was handed over along with the handler, which is how
// a static function gets back to the object. Its answer is 1 whatever came of the press, and 0
// just when there is no picker.
int32_t CDiamondPicker::OnLeftDown(void* picker, CWidget* widget, CWidget**, Point) {
  if (picker == nullptr) return 0;
  (void)static_cast<CDiamondPicker*>(picker)->OnPress(widget);
  return 1;
}
