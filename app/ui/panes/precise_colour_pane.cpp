/*
 * Edits one colour through a field, a strip, a diamond and six sliders that all show the same
 * record, current_. The free functions turn positions into pixels and picks into colours; the
 * pane's handlers build a changed copy of the record and pass it to ApplyColour, which stores it,
 * redraws what depends on it and moves marks and sliders. Build has to find the widgets before
 * anything can be drawn, and Setup then restores the mode and the starting colour. Drags and
 * screen picks run their own message loops until the button is released. The result leaves the
 * pane only in OnDismissed.
 */
#include "app/ui/panes/precise_colour_pane.h"

#include <algorithm>
#include <cmath>

#include "app/ui/controls/slider.h"
#include "app/ui/pods/pod.h"
#include "app/ui/pods/pod_geometry.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/string_table.h"
#include "framework/core/text_list.h"
#include "framework/imaging/image.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/palette_window.h"
#include "framework/ui/widget.h"
#include "framework/ui/window_base.h"
#include "platform/input_state.h"

namespace precise_colour {

namespace {

// NaN fails the comparison with itself and becomes 0; std::clamp alone would let it through to the
// byte conversion.
float Unit(float value) { return value == value ? std::clamp(value, 0.0f, 1.0f) : 0.0f; }

// Rounds to the nearest byte instead of cutting off: 0.5 gives 127.5 and, with the default
// rounding to even, 128.
uint32_t Byte(float value) { return static_cast<uint32_t>(std::nearbyint(Unit(value) * 255.0f)); }

// The multiplication copies the byte into all three channels: 0x80 becomes 0x808080.
uint32_t Grey(float value) { return Byte(value) * 0x010101u; }

uint32_t RGB(float red, float green, float blue) { return (Byte(red) << 16) | (Byte(green) << 8) | Byte(blue); }

}  // namespace

// Only kModeLSH reads the current colour here, for its hue. ApplyColour relies on this when it
// decides whether the field needs drawing again, so a new dependency must be added there too.
uint32_t FieldPixel(int32_t mode, float fx, float fy, const ColourRecord& current) {
  switch (mode) {
    case kModeHLS: return pods::HLSToRGB(fx, fy, 1.0f);
    // Without saturation the hue has no meaning, so the bottom row is the plain grey of lightness
    // 0.5.
    case kModeHSL: return fy == 0.0f ? 0x808080u : pods::HLSToRGB(fx, 0.5f, fy);
    case kModeLSH: return fy == 0.0f ? Grey(fx) : pods::HLSToRGB(current.hue, fx, fy);
    case kModeRGB: return RGB(fx, fy, 0.0f);
    case kModeRBG: return RGB(fx, 0.0f, fy);
    case kModeBGR: return RGB(0.0f, fy, fx);
    default: return 0;
  }
}

// Only kModeHLS and kModeHSL read the current colour; in the other modes the strip looks the same
// for every colour, and ApplyColour leaves it as drawn.
uint32_t StripPixel(int32_t mode, float v, const ColourRecord& current) {
  switch (mode) {
    case kModeHLS: return v == 0.0f ? Grey(current.lightness) : pods::HLSToRGB(current.hue, current.lightness, v);
    case kModeHSL: return current.saturation == 0.0f ? Grey(v) : pods::HLSToRGB(current.hue, v, current.saturation);
    case kModeLSH: return pods::HLSToRGB(v, 0.5f, 1.0f);
    case kModeRGB: return RGB(0.0f, 0.0f, v);
    case kModeRBG: return RGB(0.0f, v, 0.0f);
    case kModeBGR: return RGB(v, 0.0f, 0.0f);
    default: return 0;
  }
}

// row_pixels is the distance between rows in pixels and may exceed w. The offset is computed in
// intptr_t so that a large image does not overflow 32 bits.
void DrawFieldPixels(uint32_t* pixels, int32_t w, int32_t h, int32_t row_pixels, int32_t mode,
                     const ColourRecord& current) {
  for (int32_t y = 0; y < h; ++y) {
    uint32_t* row = pixels + static_cast<intptr_t>(y) * row_pixels;
    // The top row is 1 and the bottom row 0: with h = 101, row 25 gives 0.75. A single row has no
    // range to divide by and counts as 0.
    const float fy = h > 1 ? 1.0f - static_cast<float>(y) / static_cast<float>(h - 1) : 0.0f;
    for (int32_t x = 0; x < w; ++x) {
      const float fx = w > 1 ? static_cast<float>(x) / static_cast<float>(w - 1) : 0.0f;
      row[x] = (row[x] & 0xFF000000u) | (FieldPixel(mode, fx, fy, current) & 0xFFFFFFu);
    }
  }
}

void DrawStripPixels(uint32_t* pixels, int32_t w, int32_t h, int32_t row_pixels, int32_t mode,
                     const ColourRecord& current) {
  // A square strip counts as standing. Horizontal() makes the same choice for marks and picks, and
  // the two must agree or a pick would not match the picture.
  const bool across = h < w;
  const int32_t length = across ? w : h;
  for (int32_t y = 0; y < h; ++y) {
    uint32_t* row = pixels + static_cast<intptr_t>(y) * row_pixels;
    for (int32_t x = 0; x < w; ++x) {
      // A standing strip counts from the bottom: with five rows, row 1 is i = 3 and v = 0.75.
      const int32_t i = across ? x : length - 1 - y;
      const float v = length > 1 ? static_cast<float>(i) / static_cast<float>(length - 1) : 0.0f;
      row[x] = (row[x] & 0xFF000000u) | (StripPixel(mode, v, current) & 0xFFFFFFu);
    }
  }
}

// The inverse of PickInField and PickInStrip: the axes must be assigned in the same order in all
// three, or a mark would stand away from the point just picked.
void ModeChannels(int32_t mode, const ColourRecord& c, float* x, float* y, float* v) {
  float values[3] = {0.0f, 0.0f, 0.0f};
  switch (mode) {
    case kModeHLS: values[0] = c.hue, values[1] = c.lightness, values[2] = c.saturation; break;
    case kModeHSL: values[0] = c.hue, values[1] = c.saturation, values[2] = c.lightness; break;
    case kModeLSH: values[0] = c.lightness, values[1] = c.saturation, values[2] = c.hue; break;
    case kModeRGB: values[0] = c.red, values[1] = c.green, values[2] = c.blue; break;
    case kModeRBG: values[0] = c.red, values[1] = c.blue, values[2] = c.green; break;
    case kModeBGR: values[0] = c.blue, values[1] = c.green, values[2] = c.red; break;
    default: break;
  }
  *x = values[0];
  *y = values[1];
  *v = values[2];
}

// Replaces the two channels the field shows and keeps the third from the current colour. In
// kModeHLS the picture is drawn at full saturation, yet the pick keeps the colour's own
// saturation. A mode without a field picture returns the colour unchanged.
ColourRecord PickInField(int32_t mode, float fx, float fy, const ColourRecord& current) {
  ColourRecord c = current;
  fx = Unit(fx);
  fy = Unit(fy);
  switch (mode) {
    case kModeHLS: SetColourHLS(c, fx, fy, c.saturation); break;
    case kModeHSL: SetColourHLS(c, fx, c.lightness, fy); break;
    case kModeLSH: SetColourHLS(c, c.hue, fx, fy); break;
    case kModeRGB: SetColourRGB(c, fx, fy, c.blue); break;
    case kModeRBG: SetColourRGB(c, fx, c.green, fy); break;
    case kModeBGR: SetColourRGB(c, c.red, fy, fx); break;
    default: break;
  }
  return c;
}

// Changes just the strip's channel. kModeLSH draws its hues at full saturation and middle
// lightness, but the pick keeps the colour's own lightness and saturation.
ColourRecord PickInStrip(int32_t mode, float v, const ColourRecord& current) {
  ColourRecord c = current;
  v = Unit(v);
  switch (mode) {
    case kModeHLS: SetColourHLS(c, c.hue, c.lightness, v); break;
    case kModeHSL: SetColourHLS(c, c.hue, v, c.saturation); break;
    case kModeLSH: SetColourHLS(c, v, c.lightness, c.saturation); break;
    case kModeRGB: SetColourRGB(c, c.red, c.green, v); break;
    case kModeRBG: SetColourRGB(c, c.red, v, c.blue); break;
    case kModeBGR: SetColourRGB(c, v, c.green, c.blue); break;
    default: break;
  }
  return c;
}

// A grey such as 0x808080 has saturation 0, so it takes lightness and saturation from the screen
// and the hue from the current colour. White has lightness 1, so lightness is the only value taken
// from it.
ColourRecord FromScreenPixel(uint32_t argb, const ColourRecord& current) {
  ColourRecord sampled;
  SetColourFromARGB(sampled, argb | 0xFF000000u);
  const float l = sampled.lightness;
  const float s = sampled.saturation;
  // Exact comparison is meant: a nearly black pixel still carries a hue and a saturation of its
  // own.
  const bool extreme = l == 0.0f || l == 1.0f;
  const float saturation = extreme ? current.saturation : s;
  const float hue = s == 0.0f || extreme ? current.hue : sampled.hue;
  ColourRecord c = current;
  SetColourHLS(c, hue, l, saturation);
  return c;
}

}  // namespace precise_colour

using namespace precise_colour;

namespace {

constexpr uint32_t kDiamondColour = diamond::kOwnerColourMessage;

bool Horizontal(const CWidget* strip) { return strip->GetHeight() < strip->GetWidth(); }

// The widget's picture drawn by the function (pixels, width, height, row
// pixels), its alpha kept.
template <typename Draw>
ResultCode Paint(CImWidget* widget, Draw draw) {
  CImage* image = widget->GetImage();
  if (image == nullptr) return kResultOutOfMemory;
  // Decompression has to come before the pixel pointer is fetched, since the drawing below writes
  // plain 32-bit pixels.
  if (image->IsCompressed() != 0) image->Decompress();
  if (image->GetPixels() == nullptr) return kResultOutOfMemory;
  // The row length is in bytes, while the drawing functions step in 32-bit pixels, hence the
  // division by 4.
  draw(reinterpret_cast<uint32_t*>(image->GetPixels()), image->GetWidth(), image->GetHeight(),
       image->GetRowBytes() / 4);
  widget->UpdateAndInvalidate(0);
  widget->InvalidateExtent(0);
  return kResultSuccess;
}

// A mark's picture: a dark ring round a light one (the field's), or a light
// bar edged in dark (the strip's), so that it shows on every colour.
void DrawMark(CWidget* mark, bool ring) {
  // A missing mark or one that is not an image widget ends here quietly: dynamic_cast of null
  // gives null, so callers need not check.
  auto* picture = dynamic_cast<CImWidget*>(mark);
  CImage* image = picture != nullptr ? picture->GetImage() : nullptr;
  if (image == nullptr || image->GetPixels() == nullptr) return;
  const int32_t w = image->GetWidth();
  const int32_t h = image->GetHeight();
  const float cx = (w - 1) / 2.0f;
  const float cy = (h - 1) / 2.0f;
  // The radius comes from the shorter side, so the ring stays round in an oblong image.
  const float outer = std::min(w, h) / 2.0f;
  for (int32_t y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(image->GetPixels() + static_cast<intptr_t>(y) * image->GetRowBytes());
    for (int32_t x = 0; x < w; ++x) {
      // From the rim inwards: 1.5 pixels black, 1.5 pixels white, then clear, so the picked colour
      // shows through. In an 11 x 11 image the centre is 5 and the radius 5.5; along the middle
      // row, x = 0 is black, x = 1 and 2 are white and x = 3 is clear.
      if (ring) {
        const float d = std::hypot(x - cx, y - cy);
        if (d > outer) {
          row[x] = 0;
        } else if (d > outer - 1.5f) {
          row[x] = 0xFF000000u;
        } else if (d > outer - 3.0f) {
          row[x] = 0xFFFFFFFFu;
        } else {
          row[x] = 0;
        }
      } else {
        const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
        row[x] = edge ? 0xFF000000u : 0xFFFFFFFFu;
      }
    }
  }
  picture->UpdateAndInvalidate(0);
}

// The mark of the field or the strip is its first child. Null goes in and comes out, so a missing
// field simply has no mark.
CWidget* FirstChild(CWidget* widget) { return widget != nullptr && widget->GetChildCount() > 0 ? widget->GetChild(0) : nullptr; }

int32_t Round(float value) { return static_cast<int32_t>(std::nearbyint(value)); }

}  // namespace

CTN3PreciseColourPane::CTN3PreciseColourPane() {
  paneId = kPaneId;
  modal = 1;
  hasButtonBar = 1;
  hasOptionsButton = 1;
  // The address of current_ travels as two 32-bit halves, which the receiver joins again.
  const int64_t asked = ParamFromPointer(&current_);
  (void)SendToBackbone(kCurrentColour, this, ParamLow(asked), ParamHigh(asked));
}

CTN3PreciseColourPane::~CTN3PreciseColourPane() = default;

// Looks for the current ids first and for the older ones only when those are absent. A widget of
// another type ends up as null, just like one that was not found.
void CTN3PreciseColourPane::FindFieldAndStrip(CWidget* parent) {
  if (parent == nullptr) return;
  CWidget* field = parent->FindById(kFieldId);
  if (field == nullptr) field = parent->FindById(kOldFieldId);
  CWidget* strip = parent->FindById(kStripId);
  if (strip == nullptr) strip = parent->FindById(kOldStripId);
  field_ = dynamic_cast<CImWidget*>(field);
  strip_ = dynamic_cast<CImWidget*>(strip);
  // Presses reach the pane through this button. Without it the field is treated as absent: drawing
  // reports a bad parameter and presses are not matched to it.
  if (field_ != nullptr && AddBorderlessButton(field_, -1, 0, -1) == nullptr) field_ = nullptr;
  if (strip_ != nullptr && AddBorderlessButton(strip_, -1, 0, -1) == nullptr) strip_ = nullptr;
  if (field_ != nullptr) DrawMark(FirstChild(field_), true);
  if (strip_ != nullptr) {
    CWidget* mark = FirstChild(strip_);
    DrawMark(mark, false);
    // A strip that lies across has its mark standing in its middle.
    if (mark != nullptr && Horizontal(strip_)) {
      mark->SetPosition(mark->GetPosition().x, (strip_->GetHeight() - mark->GetHeight()) / 2, 0);
    }
  }
}

// Links the sliders that exist into a ring, at most eight of them, leaving out null entries so
// that a missing slider does not break the chain.
void CTN3PreciseColourPane::ChainSliders(CTN4Slider* const* sliders, int32_t count) {
  CTN4Slider* chain[8];
  int32_t n = 0;
  for (int32_t i = 0; i < count && n < 8; ++i) {
    if (sliders[i] != nullptr) chain[n++] = sliders[i];
  }
  // A lone slider is not linked to itself. Adding n keeps the index of the previous one from going
  // negative: with three sliders, the first has the second as next and (0 + 3 - 1) % 3 = 2 as
  // previous.
  for (int32_t i = 0; i < n && n > 1; ++i) {
    chain[i]->SetNextSlider(chain[(i + 1) % n]);
    chain[i]->SetPreviousSlider(chain[(i + n - 1) % n]);
  }
}

void CTN3PreciseColourPane::MakeColourSliders(CWidget* parent) {
  if (parent == nullptr) return;
  for (int32_t i = 0; i < kSliderCount; ++i) {
    CWidget* widget = parent->FindById(kFirstSliderId + i);
    // The entry stays null for a slider the layout lacks; ChainSliders and UpdateFields skip such
    // entries.
    if (widget == nullptr) continue;
    // Hue, lightness and saturation in percent; red, green and blue as bytes.
    CTN4SliderCreator creator;
    creator.percent = i < 3 ? 1 : 0;
    // The maximum does not change the values exchanged with the slider: OnValueChanged and
    // UpdateFields use 0 to 1 for bytes as well.
    creator.maximum = i < 3 ? 1.0f : 255.0f;
    if (i >= 3) creator.suffix = vCString(u"_");
    GetResourceString(creator.label, kFirstSliderLabel + static_cast<uint32_t>(i), 0);
    sliders_[i] = AddSlider(widget, creator);
  }
}

ResultCode CTN3PreciseColourPane::Build(int32_t, int32_t) {
  if (contentWidget == nullptr) return kResultSuccess;
  // The heartbeat is what lets a modal pane notice a press outside itself; a pane that is not
  // modal goes without it.
  if (modal != 0) {
    contentWidget->SetHeartbeatHandler(&CTN3PreciseColourPane::OnContentHeartbeat, this);
    contentWidget->AddEventMask(kMaskHeartbeat, 1);
  }
  swatch_ = contentWidget->FindById(kSwatchId);
  if (CWidget* original = contentWidget->FindById(kOriginalId)) (void)AddBorderlessButton(original, -1, 0, -1);
  // The order matters from here on: the sliders must exist before they are chained, and the
  // diamond takes its place from the field's frame.
  FindFieldAndStrip(contentWidget);
  MakeColourSliders(contentWidget);
  ChainSliders(sliders_, kSliderCount);
  if (field_ != nullptr && field_->GetParent() != nullptr) {
    const Rect f = field_->GetFrame();
    // The diamond is a sibling of the field, 6 larger on each side: a field from 10 to 110 gets a
    // diamond from 4 to 116.
    const Rect around{f.left - kDiamondMargin, f.top - kDiamondMargin, f.right + kDiamondMargin,
                      f.bottom + kDiamondMargin};
    if (diamond_.Create(field_->GetParent(), around, this) == kResultSuccess && diamond_.GetContainer() != nullptr) {
      diamond_.GetContainer()->SetVisible(mode_ == kModeDiamond ? 1 : 0, 0);
    }
  }
  UpdateFields(0);
  (void)DrawField();
  (void)DrawStrip();
  (void)PlaceFieldMarkers(0);
  return kResultSuccess;
}

ResultCode CTN3PreciseColourPane::OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                            int32_t) {
  // The sender is checked as well as the message, so the same message from another picker is left
  // alone.
  if (message != kDiamondColour || sender != &diamond_) return kResultSuccess;
  const auto* record = PointerFromParam<const ColourRecord>(low, high);
  if (record == nullptr) return kResultSuccess;
  // Copied before use, so nothing ApplyColour does to the diamond can alter the colour that
  // OnColourEdited receives.
  ColourRecord colour = *record;
  ApplyColour(colour, 1);
  (void)OnColourEdited(colour);
  return kResultHandled;
}

ResultCode CTN3PreciseColourPane::OnRootEvent(CTN5Pane*, CWidget*, uint32_t event, CWidget*, int32_t, int32_t) {
  if (event != kPressedOutsideLeft || solo != 0) return kResultSuccess;
  // Returns only after the button is released, because the pick runs its own message loop.
  PickFromScreen();
  return 3;
}

ResultCode CTN3PreciseColourPane::Setup(int32_t, int32_t, int32_t setup_value, int32_t setup_record) {
  CTN3UIManager* ui = GetAppUIManager();
  // The mode comes before the colour: SetMode draws both field and strip, after which ApplyColour
  // needs to redraw only the part that depends on the new colour.
  SetMode(ui != nullptr ? ui->GetPreciseColourMode() : kModeLSH);
  if (const auto* given = SetupRecord<const ColourRecord>(setup_value, setup_record)) {
    original_ = *given;
  } else {
    const int64_t asked = ParamFromPointer(&original_);
    (void)SendToBackbone(kCurrentColour, this, ParamLow(asked), ParamHigh(asked));
  }
  if (contentWidget != nullptr) SetWidgetColour(contentWidget->FindById(kOriginalId), ColourToARGB(original_) | 0xFF000000u);
  // current_ and original_ start out equal; from then on edits change only current_, which lets
  // the original swatch bring the first colour back.
  ApplyColour(original_, 0);
  return kResultSuccess;
}

ResultCode CTN3PreciseColourPane::OnDismissed(int64_t result) {
  if (result != kPaneResultOK) return kResultSuccess;
  CTN3UIManager* owner = GetOwner();
  // A pane that asked for the colour gets it with its alpha as it is; the tools' colour further
  // down is made opaque.
  if (target != nullptr && target != owner) {
    // The message carries the address of this local copy, which is valid only during the call; a
    // receiver that changes it does not touch current_.
    ColourRecord chosen = current_;
    const int64_t param = ParamFromPointer(&chosen);
    (void)target->HandleMessage(kColourChosen, this, ParamLow(param), ParamHigh(param), 1);
    return kResultSuccess;
  }
  // Opened for no pane: the colour of the tools. A target that went before
  // the answer (nulled) hears nothing.
  if (target == nullptr) return kResultSuccess;
  ColourRecord chosen = current_;
  chosen.alpha = 1.0f;
  const int64_t param = ParamFromPointer(&chosen);
  return SendToBackboneFlagged(kCurrentColour, this, ParamLow(param), ParamHigh(param));
}

ResultCode CTN3PreciseColourPane::OnControlPressed(CTN3Control* control, Point) {
  if (control == nullptr) return kResultSuccess;
  CWidget* widget = control->GetWidget();
  // The null test comes first because field_ and strip_ may be null themselves, and a control
  // without a widget would then match them.
  if (widget == nullptr || (widget != field_ && widget != strip_)) return kResultSuccess;
  DragPick(widget);
  return kResultHandled;
}

ResultCode CTN3PreciseColourPane::OnButton(CTN3Control* control, Point) {
  if (control == nullptr) return kResultSuccess;
  // Counts as an edit like any other: the colour is shown, OnColourEdited hears of it and the pane
  // stays open.
  if (control->GetControlId() == kOriginalId) {
    ApplyColour(original_, 1);
    (void)OnColourEdited(original_);
    return kResultHandled;
  }
  return OnPaneButton(control);
}

ResultCode CTN3PreciseColourPane::OnControlRightPressed(CTN3Control* control, int64_t) {
  if (control == nullptr) return kResultSuccess;
  CWidget* widget = control->GetWidget();
  if (widget == nullptr || (widget != field_ && widget != strip_)) return kResultSuccess;
  (void)ShowModeMenu(widget);
  return kResultHandled;
}

ResultCode CTN3PreciseColourPane::OnOptionsButton(CTN3Control* control, int64_t) {
  (void)ShowModeMenu(control != nullptr ? control->GetWidget() : nullptr);
  return kResultHandled;
}

ResultCode CTN3PreciseColourPane::OnValueChanged(CTN3Control* control, float value, int32_t final) {
  if (control == nullptr) return kResultSuccess;
  const float v = Unit(value);
  ColourRecord colour = current_;
  // The ids follow each other in channel order, so 140264 gives 3, red. The change is made on a
  // copy, which ApplyColour then makes current.
  switch (control->GetControlId() - kFirstSliderId) {
    case 0: SetColourHLS(colour, v, colour.lightness, colour.saturation); break;
    case 1: SetColourHLS(colour, colour.hue, v, colour.saturation); break;
    case 2: SetColourHLS(colour, colour.hue, colour.lightness, v); break;
    case 3: SetColourRGB(colour, v, colour.green, colour.blue); break;
    case 4: SetColourRGB(colour, colour.red, v, colour.blue); break;
    case 5: SetColourRGB(colour, colour.red, colour.green, v); break;
    // Gets the value as it came, not limited to 0 to 1, since another slider may have a different
    // range.
    default: return OnOtherSliderChanged(control->GetControlId(), value, final);
  }
  ApplyColour(colour, 1);
  (void)OnColourEdited(colour);
  return kResultSuccess;
}

ResultCode CTN3PreciseColourPane::OnMenuChoice(int32_t text_list_id, int64_t value) {
  if (text_list_id != kModeMenu) return kResultSuccess;
  // Counted in 64 bits so that values below the first command give a negative index instead of
  // wrapping: 0xB2DFA0D9 gives 2, kModeLSH.
  const int64_t index = value - static_cast<int64_t>(kFirstModeCommand);
  SetMode(index >= 0 && index < kModeCount ? static_cast<int32_t>(index) : -1);
  // Handled here: the command of the item is the colour pod's, not run.
  return kResultHandled;
}

// These defaults do nothing, so the pane works by itself and a derived pane overrides only what it
// needs.
ResultCode CTN3PreciseColourPane::OnPaneButton(CTN3Control*) { return kResultSuccess; }
ResultCode CTN3PreciseColourPane::OnColourEdited(const ColourRecord&) { return kResultSuccess; }
ResultCode CTN3PreciseColourPane::OnOtherSliderChanged(int32_t, float, int32_t) { return kResultSuccess; }
void CTN3PreciseColourPane::OnColourShown(const ColourRecord&) {}

void CTN3PreciseColourPane::ApplyColour(const ColourRecord& colour, int32_t refresh) {
  // Stored first, because the drawing and the marks below read current_ and not the argument.
  current_ = colour;
  // The red, green and blue modes redraw nothing: their pictures do not depend on the colour, and
  // only the marks move.
  if (mode_ == kModeHLS || mode_ == kModeHSL) (void)DrawStrip();
  if (mode_ == kModeLSH || mode_ == kModeDiamond) (void)DrawField();
  OnColourShown(colour);
  (void)PlaceFieldMarkers(0);
  // Comes last so that the single repaint it may request shows pictures, marks and sliders
  // together.
  UpdateFields(refresh);
}

ResultCode CTN3PreciseColourPane::DrawField() {
  // The diamond has a picture of its own that depends only on the hue, so field_ may be null in
  // this mode.
  if (mode_ == kModeDiamond) return diamond_.DrawDiamond(current_.hue);
  if (field_ == nullptr) return kResultBadParameter;
  const int32_t mode = mode_;
  const ColourRecord current = current_;
  // Capturing the local by reference is fine because Paint calls the function before it returns.
  return Paint(field_, [mode, &current](uint32_t* pixels, int32_t w, int32_t h, int32_t row_pixels) {
    DrawFieldPixels(pixels, w, h, row_pixels, mode, current);
  });
}

ResultCode CTN3PreciseColourPane::DrawStrip() {
  if (strip_ == nullptr) return kResultBadParameter;
  const int32_t mode = mode_;
  const ColourRecord current = current_;
  return Paint(strip_, [mode, &current](uint32_t* pixels, int32_t w, int32_t h, int32_t row_pixels) {
    DrawStripPixels(pixels, w, h, row_pixels, mode, current);
  });
}

ResultCode CTN3PreciseColourPane::PlaceFieldMarkers(int32_t refresh) {
  if (mode_ == kModeDiamond) {
    return diamond_.PlaceMarkers(current_.hue, current_.lightness, current_.saturation, refresh);
  }
  CWidget* field_mark = FirstChild(field_);
  CWidget* strip_mark = FirstChild(strip_);
  if (field_ == nullptr || strip_ == nullptr || field_mark == nullptr || strip_mark == nullptr) {
    return kResultBadParameter;
  }
  float x = 0.0f;
  float y = 0.0f;
  float v = 0.0f;
  ModeChannels(mode_, current_, &x, &y, &v);
  const int32_t w = field_->GetWidth();
  const int32_t h = field_->GetHeight();
  // Centres the mark on its point by taking off half its size: in a field 101 wide, x = 0.25 and a
  // mark 11 wide give 25 - 5.5 = 19.5, rounded to 20. Rows count downwards, hence 1 - y.
  field_mark->SetPosition(Round((w - 1) * x - field_mark->GetWidth() / 2.0f),
                          Round((h - 1) * (1.0f - y) - field_mark->GetHeight() / 2.0f), 0);
  // Only the position along the strip changes; the one across it stays where the layout or
  // FindFieldAndStrip put it.
  if (Horizontal(strip_)) {
    const float length = static_cast<float>(strip_->GetWidth());
    strip_mark->SetPosition(Round(length * v - strip_mark->GetWidth() / 2.0f), strip_mark->GetPosition().y, 0);
  } else {
    const float length = static_cast<float>(strip_->GetHeight());
    strip_mark->SetPosition(strip_mark->GetPosition().x, Round(length * (1.0f - v) - strip_mark->GetHeight() / 2.0f),
                            0);
  }
  if (refresh != 0) {
    field_->InvalidateExtent(0);
    strip_->InvalidateExtent(0);
  }
  return kResultSuccess;
}

void CTN3PreciseColourPane::UpdateFields(int32_t refresh) {
  // Shown opaque whatever the colour's alpha, which stays unchanged in current_.
  SetWidgetColour(swatch_, ColourToARGB(current_) | 0xFF000000u);
  const float values[kSliderCount] = {current_.hue, current_.lightness, current_.saturation,
                                      current_.red, current_.green,     current_.blue};
  for (int32_t i = 0; i < kSliderCount; ++i) {
    if (sliders_[i] == nullptr) continue;
    // Each message carries the address of this local value, so the slider has to read it during
    // the call.
    float value = values[i];
    const int64_t param = ParamFromPointer(&value);
    (void)sliders_[i]->HandleMessage(pane_msg::kSetValue, this, ParamLow(param), ParamHigh(param), 1);
  }
  if (refresh != 0 && IsShown() && rootWidget != nullptr) rootWidget->InvalidateFrame(1);
}

void CTN3PreciseColourPane::SetMode(int32_t mode) {
  // Set before the drawing below, which reads it. When a drawing fails, the pane still stays in
  // this mode; only the stored setting keeps the old one.
  mode_ = mode;
  const int32_t diamond = mode == kModeDiamond ? 1 : 0;
  // The diamond takes the place of field and strip, so exactly one of the two sets is visible.
  if (CWidget* container = diamond_.GetContainer()) container->SetVisible(diamond, 0);
  if (field_ != nullptr) field_->SetVisible(1 - diamond, 0);
  if (strip_ != nullptr) strip_->SetVisible(1 - diamond, 0);
  if (CWidget* mark = FirstChild(field_)) mark->SetVisible(1 - diamond, 0);
  const ResultCode field = DrawField();
  // The strip is hidden in the diamond mode, so leaving it undrawn counts as success and the mode
  // can still be stored.
  const ResultCode strip = diamond != 0 ? kResultSuccess : DrawStrip();
  if (field != kResultSuccess || strip != kResultSuccess) return;
  if (CTN3UIManager* ui = GetAppUIManager()) ui->SetPreciseColourMode(mode);
  (void)PlaceFieldMarkers(1);
  if (IsShown() && rootWidget != nullptr) rootWidget->InvalidateFrame(1);
}

ResultCode CTN3PreciseColourPane::ShowModeMenu(CWidget* at) {
  CTN3UIManager* ui = GetAppUIManager();
  CTextList* list = ui != nullptr ? ui->LoadUITextList(kModeMenu) : nullptr;
  if (list == nullptr) return kResultCreateFailed;
  vCArray<int32_t> ticked;
  // Outside the seven modes, as with -1, no item is ticked.
  if (mode_ >= 0 && mode_ < kModeCount) (void)ticked.Add(static_cast<int32_t>(kFirstModeCommand + mode_));
  CTN3MenuInfo menu;
  menu.menu_resource_id = kModeMenu;
  menu.anchor_widget = at;
  menu.anchor_point = 0;
  menu.checked_ids = &ticked;
  ShowControlMenu(menu, this);
  return kResultSuccess;
}

void CTN3PreciseColourPane::PickAt(CWidget* widget, Point point) {
  if (widget == nullptr || (widget != field_ && widget != strip_)) return;
  const int32_t w = widget->GetWidth();
  const int32_t h = widget->GetHeight();
  // Points outside the widget are held at its edge, so a drag may leave it: in a field 101 wide, x
  // = 150 gives 1.5 and is limited to 1.
  const float fx = Unit(w > 1 ? static_cast<float>(point.x) / static_cast<float>(w - 1) : 0.0f);
  const float fy = Unit(h > 1 ? 1.0f - static_cast<float>(point.y) / static_cast<float>(h - 1) : 0.0f);
  ColourRecord colour;
  if (widget == field_) {
    colour = PickInField(mode_, fx, fy, current_);
  } else {
    // Only the coordinate along the strip counts; movement across it changes nothing.
    colour = PickInStrip(mode_, Horizontal(widget) ? fx : fy, current_);
  }
  ApplyColour(colour, 1);
  (void)OnColourEdited(colour);
}

void CTN3PreciseColourPane::DragPick(CWidget* widget) {
  // Held for the whole drag and released when the function returns, however the loop ends.
  WidgetCapture capture(widget);
  Point last = PointerInWidget(widget);
  // Picks once before the loop, so a click without movement sets the colour too.
  PickAt(widget, last);
  while (PumpWhileButtonDown()) {
    const Point now = PointerInWidget(widget);
    // Messages arrive while the pointer rests as well; skipping an unchanged position spares a
    // full redraw each time.
    if (now.x == last.x && now.y == last.y) continue;
    last = now;
    PickAt(widget, now);
  }
}

void CTN3PreciseColourPane::PickScreenPoint(Point screen) {
  const uint32_t sampled = 0xFF000000u | plat::ScreenColourAt(screen.x, screen.y);
  if ((sampled >> 24) == 0) return;
  // Both sides are made opaque first, so a difference in alpha alone does not count as a new
  // colour. This also spares the redraw when the pointer crosses an even area.
  if (sampled == (ColourToARGB(current_) | 0xFF000000u)) return;
  // Screen picks go through ApplyColour alone; a derived pane hears of them through OnColourShown,
  // not OnColourEdited.
  ApplyColour(FromScreenPixel(sampled, current_), 1);
}

void CTN3PreciseColourPane::PickFromScreen() {
  CAppBase* app = GetApp();
  if (app == nullptr || !IsMouseOrPenButtonDown()) return;
  // A starting position far off any screen, so that the first real one is taken as new.
  Point last{-100000, -100000};
  do {
    const Point now = app->GetCursorPosition();
    if (now.x == last.x && now.y == last.y) continue;
    last = now;
    PickScreenPoint(now);
  } while (PumpWhileButtonDown());
}

// Runs at each heartbeat and takes one sample if a button is down at that moment, so a press held
// outside keeps picking without a message loop of its own.
void CTN3PreciseColourPane::PickOutside() {
  CAppBase* app = GetApp();
  if (app == nullptr || !IsShown() || !IsMouseOrPenButtonDown()) return;
  const Point at = app->GetCursorPosition();
  // Presses on the pane itself belong to its controls. With a window its client area decides,
  // edges included; without one the root widget's area does.
  if (window != nullptr) {
    const Rect frame = window->GetClientScreenRect();
    if (at.x >= frame.left && at.x <= frame.right && at.y >= frame.top && at.y <= frame.bottom) return;
  } else if (rootWidget != nullptr && IsScreenPointOverWidget(rootWidget, at)) {
    return;
  }
  PickScreenPoint(at);
}

int32_t CTN3PreciseColourPane::OnContentHeartbeat(void* pane, CWidget*) {
  // The pointer is the pane that Build registered with the handler.
  if (pane != nullptr) static_cast<CTN3PreciseColourPane*>(pane)->PickOutside();
  return 0;
}
