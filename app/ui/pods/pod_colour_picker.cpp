#include "app/ui/pods/pod_colour_picker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/ui/controls/borderless_button.h"
#include "app/ui/pods/diamond_picker.h"
#include "app/ui/pods/pod.h"
#include "app/ui/pods/pod_manager.h"
#include "app/ui/pods/pod_picker_docking.h"
#include "app/ui/backbone_requests.h"
#include "app/ui/menu_manager.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_messages.h"
#include "framework/core/stream.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_scaling.h"
#include "framework/imaging/image_codec.h"
#include "framework/ui/co_widget.h"
#include "framework/core/string_table.h"
#include "framework/imaging/image_depths.h"
#include "framework/text_widgets/mask_widget.h"
#include "framework/text_widgets/text_renderer.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/rounded_rect_widget.h"

using ui_backbone::Ask;
using ui_backbone::Tell;

namespace {

// The metallic ring's grey (light and dark shade) and how far its fill darkens it.
constexpr uint32_t kMetallicLight = 0xFFu;
constexpr uint32_t kMetallicDark = 0x60u;
constexpr uint32_t kMetallicOpacity = 77;
constexpr uint32_t kSurfaceHitOpacity = 128;
constexpr uint32_t kLightBackground = 0xF0FFFFFFu;
constexpr uint32_t kDarkBackground = 0xFE303030u;
constexpr int32_t kSwatchMenu = 100009;
constexpr Rect kDiamondRect{15, 15, 205, 205};


// The widget's own picture at the widget's size, made (clear) when missing.
CImage* OwnImage(CWidget* widget) {
  CImWidget* picture = dynamic_cast<CImWidget*>(widget);
  if (picture == nullptr || widget->GetWidth() <= 0 || widget->GetHeight() <= 0) return nullptr;
  CImage* image = picture->GetImage();
  if (image != nullptr && image->GetWidth() == widget->GetWidth() && image->GetHeight() == widget->GetHeight() &&
      image->GetPixels() != nullptr) {
    return image;
  }
  CImage* made = new CImage();
  if (made == nullptr) return nullptr;
  if (made->Allocate(widget->GetWidth(), widget->GetHeight()) != kResultSuccess) {
    made->destroy(1);
    return nullptr;
  }
  made->ClearPixels();
  if (picture->SetImage(made, 0, 0) != kResultSuccess) {
    made->destroy(1);
    return nullptr;
  }
  return picture->GetImage();
}

uint32_t* Row(CImage* image, int32_t y) { return reinterpret_cast<uint32_t*>(image->GetPixels() + y * image->GetRowBytes()); }

void Changed(CWidget* widget) {
  if (CImWidget* picture = dynamic_cast<CImWidget*>(widget)) picture->UpdateAndInvalidate(0);
  widget->InvalidateExtent(0);
}

Point Clamped(CWidget* widget, Point point) {
  return {std::clamp(point.x, 0, std::max(widget->GetWidth() - 1, 0)),
          std::clamp(point.y, 0, std::max(widget->GetHeight() - 1, 0))};
}

void MoveCentreTo(CWidget* marker, float x, float y) {
  marker->SetPosition(static_cast<int32_t>(std::lround(x - marker->GetWidth() / 2.0f)),
                      static_cast<int32_t>(std::lround(y - marker->GetHeight() / 2.0f)), 0);
}

// The bent labels: the overlay's over the disc and the metallic ring's.
constexpr uint32_t kOverlayText = 0xB2D05F1Bu;
constexpr uint32_t kMetallicText = 0xB2D05F1Au;
constexpr int32_t kOverlayLabelOpacity = 220;
constexpr int32_t kMetallicLabelOpacity = 200;
constexpr int32_t kMetallicLabelId = static_cast<int32_t>(MakeTypeTag("text"));
constexpr uint32_t kMetallicFontName = 100200;
constexpr float kPi = 3.14159265f;

// A mask widget over the whole of the parent, made once, in black.
CMaskWidget* LabelOver(CWidget* parent, int32_t id, int32_t opacity) {
  for (int32_t i = 0; i < parent->GetChildCount(); ++i) {
    if (auto* found = dynamic_cast<CMaskWidget*>(parent->GetChild(i)); found != nullptr && found->GetResourceId() == id) {
      return found;
    }
  }
  auto* label = new CMaskWidget();
  if (label == nullptr) return nullptr;
  label->SetResourceId(id);
  label->SetColour(0xFF000000u, 0);
  label->SetSize(parent->GetWidth(), parent->GetHeight(), 0);
  label->SetOpacity(static_cast<uint32_t>(opacity), 0);
  label->SetActive(0);
  label->SetVisible(1, 0);
  if (parent->AddChild(label, 0) != kResultSuccess) {
    delete label;
    return nullptr;
  }
  // Sized in its parent, the mask follows the widget's size.
  label->SetSize(parent->GetWidth(), parent->GetHeight(), 0);
  return label;
}

vCString StringPart(uint32_t id, int32_t part) {
  vCString text;
  GetResourceString(text, id, part);
  if (text.GetLength() >= 2 && text.c_str()[0] == u'%' && text.c_str()[1] == u'%') return vCString();
  return text;
}

}  // namespace

namespace colour_picker {

void BendText(const CImage8& text, CImage8* target, float centre_x, float centre_y, float inner, float outer,
              float span) {
  if (target == nullptr || target->GetPixels() == nullptr) return;
  const int32_t tw = text.GetWidth();
  const int32_t th = text.GetHeight();
  const bool has_text = text.GetPixels() != nullptr && tw > 0 && th > 0 && span > 0.0f && outer > inner;
  auto sample = [&](int32_t x, int32_t y) -> uint32_t {
    if (x < 0 || y < 0 || x >= tw || y >= th) return 0;
    return text.GetPixels()[y * text.GetRowBytes() + x];
  };
  for (int32_t y = 0; y < target->GetHeight(); ++y) {
    uint8_t* row = target->GetPixels() + y * target->GetRowBytes();
    for (int32_t x = 0; x < target->GetWidth(); ++x) {
      row[x] = 0;
      if (!has_text) continue;
      const float dx = centre_x - x;
      const float dy = centre_y - y;
      const float d2 = dx * dx + dy * dy;
      if (d2 < inner * inner || d2 > outer * outer) continue;
      const float phi = std::atan2(dy, dx) - kPi / 4.0f;
      if (phi < -span || phi > span) continue;
      const float column = (phi / (2.0f * span) + 0.5f) * tw;
      const float line = th - (std::sqrt(d2) - inner) / (outer - inner) * th;
      // Bilinear in 16.16 fixed point.
      const auto fx = static_cast<int64_t>(column * 65536.0f);
      const auto fy = static_cast<int64_t>(line * 65536.0f);
      const auto ix = static_cast<int32_t>(fx >> 16);
      const auto iy = static_cast<int32_t>(fy >> 16);
      const auto wx = static_cast<uint32_t>(fx & 0xFFFF);
      const auto wy = static_cast<uint32_t>(fy & 0xFFFF);
      const uint64_t top = static_cast<uint64_t>(sample(ix, iy)) * (65536u - wx) + static_cast<uint64_t>(sample(ix + 1, iy)) * wx;
      const uint64_t bottom =
          static_cast<uint64_t>(sample(ix, iy + 1)) * (65536u - wx) + static_cast<uint64_t>(sample(ix + 1, iy + 1)) * wx;
      const uint64_t value = (top * (65536u - wy) + bottom * wy + (1ull << 31)) >> 32;
      row[x] = static_cast<uint8_t>(std::min<uint64_t>(value, 255u));
    }
  }
}

CImage8* RenderLines(const vCString& first, const vCString& second, const char16_t* font, float size) {
  CTextRenderer renderer;
  renderer.font_name = vCString(font);
  renderer.point_size = size;
  FT_Face* face = nullptr;
  if (renderer.SelectFace(&face) != kResultSuccess) {
    renderer.font_name = vCString(u"Helvetica");
    renderer.bold = 1;
    if (renderer.SelectFace(&face) != kResultSuccess) return nullptr;
  }
  CImage8 lines[2];
  const vCString* texts[2] = {&first, &second};
  int32_t width = 0;
  int32_t height = 0;
  for (int32_t i = 0; i < 2; ++i) {
    if (texts[i]->IsEmpty()) continue;
    if (renderer.RenderText(*texts[i], &lines[i], 1) != kResultSuccess || lines[i].GetPixels() == nullptr) return nullptr;
    width = std::max(width, lines[i].GetWidth());
    height += lines[i].GetHeight();
  }
  if (width <= 0 || height <= 0) return nullptr;
  auto* image = new CImage8(width, height);
  if (image == nullptr || image->GetPixels() == nullptr) {
    delete image;
    return nullptr;
  }
  image->ClearPixels();
  int32_t top = 0;
  for (const CImage8& line : lines) {
    if (line.GetPixels() == nullptr) continue;
    const int32_t left = (width - line.GetWidth()) / 2;
    for (int32_t y = 0; y < line.GetHeight(); ++y) {
      const uint8_t* from = line.GetPixels() + y * line.GetRowBytes();
      uint8_t* to = image->GetPixels() + (top + y) * image->GetRowBytes() + left;
      std::copy(from, from + line.GetWidth(), to);
    }
    top += line.GetHeight();
  }
  return image;
}

}  // namespace colour_picker

CTN3PodColourPicker::CTN3PodColourPicker() {
  paneId = kColourPickerPaneId;
  panelStateId = static_cast<int32_t>(0xFF003E85u);
  hasCloseButton = 0;
  // Its layout carries its own title, which drags, docks and floats it.
  hasTitleBar = 0;
  dropShadow = 0;
  animate = 0;
  deleteWhenClosed = 0;
}

// The diamond's widgets belong to the pane's tree.
CTN3PodColourPicker::~CTN3PodColourPicker() { delete diamond_; }

ResultCode CTN3PodColourPicker::CreateDiamond() {
  if (diamond_ != nullptr) return kResultSuccess;
  if (rootWidget == nullptr) return kResultCreateFailed;
  auto* made = new CDiamondPicker();
  const ResultCode created = made != nullptr ? made->Create(rootWidget, kDiamondRect, nullptr) : kResultOutOfMemory;
  if (created != kResultSuccess || made->GetContainer() == nullptr) {
    delete made;
    if (CTN3UIManager* ui = GetAppUIManager()) ui->ReportErrorText(kResultCreateFailed, ui_text::kPaneNotMade);
    return kResultCreateFailed;
  }
  diamond_ = made;
  // Under the title, the swatch and the overlay, over the background.
  if (background_ != nullptr) (void)rootWidget->MoveChildBefore(diamond_->GetContainer(), background_, 0);
  return kResultSuccess;
}

ResultCode CTN3PodColourPicker::DiamondToColour(int32_t markers) {
  if (diamond_ == nullptr) return kResultSuccess;
  float hls[3] = {0.0f, 0.5f, 1.0f};
  Ask(this, colour_picker_msg::kPrimaryHLS, hls);
  const ResultCode drawn = diamond_->DrawDiamond(hls[0]);
  if (markers != 0) (void)diamond_->PlaceMarkers(hls[0], hls[1], hls[2], 1);
  return drawn;
}

ColourRecord CTN3PodColourPicker::CurrentColour() {
  ColourState state;
  Ask(this, colour_picker_msg::kColourState, &state);
  return state.primary;
}

ResultCode CTN3PodColourPicker::Build(int32_t, int32_t) {
  if (rootWidget == nullptr) return kResultSuccess;
  using namespace colour_picker_id;
  auto attach = [this](CWidget* widget, uint32_t name = 0) {
    if (widget == nullptr) return;
    auto* button = new CTN5BorderlessButton();
    if (button == nullptr) return;
    if (name != 0) button->SetToolTipId(static_cast<int32_t>(name));
    // The pane's frame and content pass the widget's events down to it.
    widget->AddEventMask(widget->GetEventMask(), 1);
    if (button->Attach(widget, this, 0, 0, -1) != kResultSuccess || controls.Add(button) != kResultSuccess) {
      button->destroy(1);
    }
  };
  background_ = rootWidget->FindById(kBackground);
  swatch_ = rootWidget->FindById(kSwatch);
  metallic_ = rootWidget->FindById(kMetallic);
  disc_ = rootWidget->FindById(kDisc);
  ring_ = rootWidget->FindById(kRing);
  overlay_ = rootWidget->FindById(kOverlay);
  attach(rootWidget->FindById(kTitle), kTitleText);
  attach(swatch_, kSwatchText);
  attach(metallic_);
  attach(disc_);
  attach(ring_);
  attach(overlay_);
  // The surfaces are square widgets around quarter bands: only the band's
  // own pixels take a press, so the ring is reached where the disc's square
  // lies over it.
  for (CWidget* surface : {metallic_, disc_, ring_}) {
    if (surface != nullptr) surface->SetHitOpacity(kSurfaceHitOpacity);
  }
  if (overlay_ != nullptr) {
    const ResultCode labelled = MakeOverlayLabel();
    if (labelled != kResultSuccess) return labelled;
  }
  disc_marker_ = rootWidget->FindById(kDiscMarker);
  ring_marker_ = rootWidget->FindById(kRingMarker);
  if (disc_marker_ == nullptr || ring_marker_ == nullptr) return kResultOutOfMemory;
  CTN3UIManager* ui = GetAppUIManager();
  const int32_t mode = ui != nullptr ? ui->GetColourPickerMode() : pods::kDefaultPickerMode;
  SetMode(mode >= 0 && mode < pods::kPickerModes ? mode : pods::kDefaultPickerMode, 0);
  if (ui != nullptr) {
    const uint32_t tint = ui->GetInterfaceTint();
    SyncToUIState(&tint, 0);
  }
  return kResultSuccess;
}

ResultCode CTN3PodColourPicker::OnShadeChanged(int32_t new_shade) {
  shade_ = new_shade;
  if (rootWidget == nullptr) return kResultSuccess;
  const bool dark = new_shade != 0;
  if (auto* background = dynamic_cast<CRoRectWidget*>(background_)) {
    background->SetFillColour(dark ? kDarkBackground : kLightBackground, 1, 0);
  }
  if (auto* title = dynamic_cast<CCoWidget*>(rootWidget->FindById(colour_picker_id::kTitle))) {
    title->SetColour(dark ? 0xFFFFFFFFu : 0xFF303030u, 0);
  }
  // The overlay takes the pane's own shade, its texts the other.
  if (auto* overlay = dynamic_cast<CRoRectWidget*>(overlay_)) {
    uint32_t fill = 0;
    overlay->GetColour(&fill);
    overlay->SetFillColour((fill & 0xFF000000u) | (dark ? 0x303030u : 0xFFFFFFu), 1, 0);
  }
  const uint32_t text = dark ? 0xFFFFFFFFu : 0xFF000000u;
  if (overlay_ != nullptr) {
    if (auto* label = dynamic_cast<CCoWidget*>(overlay_->GetChild(0))) label->SetColour(text, 0);
  }
  if (auto* note = dynamic_cast<CCoWidget*>(rootWidget->FindById(colour_picker_id::kOverlayNote))) {
    note->SetColour(text, 0);
  }
  DrawMetallic(metallic_value_, 0);
  rootWidget->InvalidateExtent(0);
  return kResultSuccess;
}

ResultCode CTN3PodColourPicker::MakeOverlayLabel() {
  CMaskWidget* label = LabelOver(overlay_, 0, kOverlayLabelOpacity);
  if (label == nullptr) return kResultCreateFailed;
  CImage8* mask = label->GetImage();
  if (mask == nullptr || mask->GetPixels() == nullptr) return kResultSuccess;
  CImage8* text = colour_picker::RenderLines(StringPart(kOverlayText, 0), StringPart(kOverlayText, 1),
                                             u"TN3_BaseFont", 24.0f);
  if (text == nullptr) {
    mask->ClearPixels();
    return kResultSuccess;
  }
  const int32_t w = overlay_->GetWidth();
  const float outer = std::nearbyint(w * 5.0f / 5.75f);
  const float inner = outer - static_cast<float>((2 * text->GetHeight()) / 3);
  const float span = (text->GetWidth() / (2.0f * kPi * outer)) * 0.75f * kPi;
  colour_picker::BendText(*text, mask, static_cast<float>(w - 1 + 10), static_cast<float>(overlay_->GetHeight() - 1 + 10),
                          inner, outer, span);
  delete text;
  label->UpdateAndInvalidate(0);
  return kResultSuccess;
}

ResultCode CTN3PodColourPicker::Setup(int32_t, int32_t, int32_t, int32_t) {
  if (CTN3UIManager* ui = GetAppUIManager()) {
    const int32_t mode = ui->GetColourPickerMode();
    if (mode != mode_ && mode >= 0 && mode < pods::kPickerModes) SetMode(mode, 0);
  }
  if (mode_ != pods::kDiamondMode) RedrawRing(1);
  RedrawDisc();
  float metallic = 0.0f;
  Ask(this, colour_picker_msg::kMetallic, &metallic);
  DrawMetallic(metallic, 0);
  PlaceMarkers();
  SetSwatch(0, 0);
  int32_t auto_trace = 0;
  Ask(this, colour_picker_msg::kTracingColours, &auto_trace);
  SetAutoTraceOverlay(auto_trace, 0);
  return kResultSuccess;
}

// ---- modes and drawing ----

ResultCode CTN3PodColourPicker::SetMode(int32_t mode, int32_t redraw) {
  if (mode < 0 || mode >= pods::kPickerModes) return kResultBadParameter;
  mode_ = mode;
  picture_ = 0;
  const int32_t surfaces = mode == pods::kDiamondMode ? 0 : 1;
  for (CWidget* widget : {disc_, ring_, disc_marker_, ring_marker_}) {
    if (widget != nullptr) widget->SetVisible(surfaces, 0);
  }
  ResultCode result = kResultSuccess;
  if (mode == pods::kDiamondMode) {
    // Without a diamond the picker stays in its mode without a surface.
    result = CreateDiamond();
    if (diamond_ != nullptr) diamond_->GetContainer()->SetVisible(1, 0);
  } else if (diamond_ != nullptr) {
    diamond_->GetContainer()->SetVisible(0, 0);
  }
  const ResultCode disc = RedrawDisc();
  if (result == kResultSuccess) result = disc;
  const ResultCode ring = RedrawRing(1);
  if (result == kResultSuccess) result = ring;
  int32_t auto_trace = 0;
  Ask(this, colour_picker_msg::kTracingColours, &auto_trace);
  SetAutoTraceOverlay(auto_trace, 0);
  PlaceMarkers();
  if (redraw != 0 && rootWidget != nullptr) rootWidget->InvalidateExtent(1);
  return result;
}

ResultCode CTN3PodColourPicker::RedrawDisc() {
  if (mode_ == pods::kDiamondMode) return DiamondToColour(0);
  if (picture_ != 0 || disc_ == nullptr) return kResultSuccess;
  CImage* image = OwnImage(disc_);
  if (image == nullptr) return kResultOutOfMemory;
  pods::DrawDiscBand(Row(image, 0), image->GetRowBytes() / 4, image->GetWidth(), image->GetHeight(), mode_,
                     CurrentColour());
  Changed(disc_);
  return kResultSuccess;
}

ResultCode CTN3PodColourPicker::RedrawRing(int32_t) {
  if (mode_ == pods::kDiamondMode || ring_ == nullptr) return kResultSuccess;
  CImage* image = OwnImage(ring_);
  if (image == nullptr) return kResultOutOfMemory;
  pods::DrawRingBand(Row(image, 0), image->GetRowBytes() / 4, image->GetWidth(), image->GetHeight(), RingMode(),
                     CurrentColour());
  Changed(ring_);
  return kResultSuccess;
}

ResultCode CTN3PodColourPicker::PlaceMarkers() {
  if (mode_ == pods::kDiamondMode) {
    if (diamond_ == nullptr) return kResultSuccess;
    float hls[3] = {0.0f, 0.5f, 1.0f};
    Ask(this, colour_picker_msg::kPrimaryHLS, hls);
    return diamond_->PlaceMarkers(hls[0], hls[1], hls[2], 1);
  }
  const ColourRecord current = CurrentColour();
  const pods::MarkerValues values = pods::MarkerValuesOf(picture_ != 0 ? 1 : mode_, current);
  if (disc_ != nullptr && disc_marker_ != nullptr) {
    float x = 0.0f;
    float y = 0.0f;
    pods::DiscMarkerCentre(disc_->GetWidth(), values, &x, &y);
    MoveCentreTo(disc_marker_, x + disc_->GetFrame().left, y + disc_->GetFrame().top);
    disc_marker_->SetVisible(picture_ == 0 ? 1 : 0, 0);
  }
  if (ring_ != nullptr && ring_marker_ != nullptr) {
    float x = 0.0f;
    float y = 0.0f;
    pods::RingMarkerCentre(ring_->GetWidth(), values.ring, &x, &y);
    MoveCentreTo(ring_marker_, x + ring_->GetFrame().left, y + ring_->GetFrame().top);
  }
  if (rootWidget != nullptr) rootWidget->InvalidateExtent(0);
  return kResultSuccess;
}

ResultCode CTN3PodColourPicker::DrawMetallic(float value, int32_t animate) {
  metallic_value_ = value;
  if (metallic_ == nullptr) return kResultSuccess;
  const uint32_t base = shade_ != 0 ? kMetallicDark : kMetallicLight;
  CImage* image = OwnImage(metallic_);
  if (image == nullptr) return kResultOutOfMemory;
  const int32_t w = image->GetWidth();
  const int32_t h = image->GetHeight();
  const int64_t inner = static_cast<int64_t>(pods::kMetallicInner) * pods::kMetallicInner;
  const int64_t outer = static_cast<int64_t>(w) * w;
  for (int32_t y = 0; y < h; ++y) {
    uint32_t* row = Row(image, y);
    const int64_t dy = h - y - 1;
    for (int32_t x = 0; x < w; ++x) {
      const int64_t dx = w - x - 1;
      const int64_t d2 = dx * dx + dy * dy;
      if (d2 < inner || d2 > outer) {
        row[x] = 0;
        continue;
      }
      const float d = std::sqrt(static_cast<float>(d2));
      const uint32_t cover = pods::MetallicCover(pods::PickerAngle(w, h, x, y), d, w, value);
      // The fill darkens the ring by up to the effect's opacity.
      const uint32_t grey = base - base * cover * kMetallicOpacity / (255u * 255u);
      row[x] = 0xFF000000u | (grey << 16) | (grey << 8) | grey;
    }
  }
  Changed(metallic_);
  DrawMetallicLabel(value);
  if (animate != 0) metallic_->InvalidateExtent(1);
  return kResultSuccess;
}

void CTN3PodColourPicker::DrawMetallicLabel(float value) {
  CMaskWidget* label = LabelOver(metallic_, kMetallicLabelId, kMetallicLabelOpacity);
  CImage8* mask = label != nullptr ? label->GetImage() : nullptr;
  if (mask == nullptr || mask->GetPixels() == nullptr) return;
  vCString text = StringPart(kMetallicText, 0);
  char digits[16];
  std::snprintf(digits, sizeof digits, " %d%%", static_cast<int>(std::lround(std::clamp(value, 0.0f, 1.0f) * 100.0f)));
  text += vCString(digits);
  const vCString font = StringPart(kMetallicFontName, 0);
  CImage8* lines = colour_picker::RenderLines(text, vCString(), font.IsEmpty() ? u"Helvetica Bold" : font.c_str(), 18.0f);
  if (lines == nullptr) {
    mask->ClearPixels();
  } else {
    const float span = (lines->GetWidth() / 628.31854f) * 90.0f / 100.0f * kPi;
    colour_picker::BendText(*lines, mask, static_cast<float>(metallic_->GetWidth() - 1 + 9),
                            static_cast<float>(metallic_->GetHeight() - 1 + 9), 82.0f, 100.0f, span);
    delete lines;
  }
  label->UpdateAndInvalidate(0);
}

ResultCode CTN3PodColourPicker::SetAutoTraceOverlay(int32_t flag, int32_t redraw) {
  CImage* tracing = nullptr;
  Ask(this, colour_picker_msg::kTracingImage, &tracing);
  const bool covered = tracing != nullptr && flag != 0;
  if (mode_ != pods::kDiamondMode) {
    for (CWidget* widget : {disc_, ring_, disc_marker_, ring_marker_}) {
      if (widget != nullptr) widget->SetVisible(covered ? 0 : 1, 0);
    }
    if (!covered && picture_ != 0 && disc_marker_ != nullptr) disc_marker_->SetVisible(0, 0);
  } else if (diamond_ != nullptr) {
    // Covered, the diamond's pieces go and the overlay stands in their place.
    diamond_->GetContainer()->SetVisible(covered ? 0 : 1, 0);
  }
  if (overlay_ != nullptr) overlay_->SetVisible(covered ? 1 : 0, 0);
  if (rootWidget != nullptr) {
    if (CWidget* note = rootWidget->FindById(colour_picker_id::kOverlayNote)) note->SetVisible(covered ? 1 : 0, 0);
    if (redraw != 0) rootWidget->InvalidateExtent(1);
  }
  return kResultSuccess;
}

ResultCode CTN3PodColourPicker::SetSwatch(uint32_t colour, int32_t redraw) {
  if (swatch_ == nullptr) return kResultSuccess;
  if (colour == 0) Ask(this, colour_picker_msg::kPrimaryARGB, &colour);
  SetWidgetColour(swatch_, colour | 0xFF000000u);
  // Marked alone, the change would wait for some other part of the window
  // to be drawn.
  if (redraw != 0) swatch_->InvalidateExtent(1);
  return kResultSuccess;
}

ResultCode CTN3PodColourPicker::SetPicture(CImage* image) {
  if (image == nullptr || image->GetPixels() == nullptr) return kResultCreateFailed;
  if (disc_ == nullptr) return kResultSuccess;
  CImage* own = OwnImage(disc_);
  if (own == nullptr) return kResultCreateFailed;
  CImage* scaled = new CImage();
  if (scaled == nullptr || scaled->Allocate(own->GetWidth(), own->GetHeight()) != kResultSuccess ||
      CopyImageInto(scaled, image, 1) != kResultSuccess) {
    if (scaled != nullptr) scaled->destroy(1);
    if (CTN3UIManager* ui = GetAppUIManager()) ui->ShowErrorText(kResultCreateFailed, kPictureNotScaledText);
    return kResultCreateFailed;
  }
  SetMode(2, 0);
  const int32_t w = own->GetWidth();
  const int32_t h = own->GetHeight();
  const int64_t inner = static_cast<int64_t>(pods::kDiscInner) * pods::kDiscInner;
  const int64_t outer = static_cast<int64_t>(w) * w;
  for (int32_t y = 0; y < h; ++y) {
    uint32_t* row = Row(own, y);
    const uint32_t* from = Row(scaled, y);
    const int64_t dy = h - y - 1;
    for (int32_t x = 0; x < w; ++x) {
      const int64_t dx = w - x - 1;
      const int64_t d2 = dx * dx + dy * dy;
      if (d2 < inner || d2 > outer) continue;
      // Over white: a clear pixel shows white, a part-clear one leans to it.
      const uint32_t p = from[x];
      const uint32_t alpha = p >> 24;
      uint32_t rgb = 0;
      for (const int shift : {16, 8, 0}) {
        const uint32_t c = (p >> shift) & 0xFFu;
        const uint32_t over = (c * alpha + 255u * (255u - alpha) + 127u) / 255u;
        rgb |= std::min(over, 255u) << shift;
      }
      row[x] = 0xFF000000u | rgb;
    }
  }
  scaled->destroy(1);
  picture_ = 1;
  if (disc_marker_ != nullptr) disc_marker_->SetVisible(0, 0);
  RedrawRing(1);
  Changed(disc_);
  return kResultSuccess;
}

ResultCode CTN3PodColourPicker::LoadPicture(vCStream* stream) {
  if (stream == nullptr) return kResultBadParameter;
  stream->Rewind();
  CImage* image = new CImage();
  if (image == nullptr || DecodeWithGdiplus(stream, image, nullptr) != kResultSuccess) {
    if (image != nullptr) image->destroy(1);
    if (CTN3UIManager* ui = GetAppUIManager()) ui->ShowErrorText(kResultCreateFailed, kPictureFailedText);
    return kResultCreateFailed;
  }
  const ResultCode shown = SetPicture(image);
  image->destroy(1);
  if (shown != kResultSuccess) {
    if (CTN3UIManager* ui = GetAppUIManager()) ui->ShowErrorText(kResultCreateFailed, kPictureNotShownText);
  }
  return shown;
}

// ---- picking ----

CTN3PodColourPicker::Surface CTN3PodColourPicker::SurfaceOf(const CTN3Control* control) const {
  if (control == nullptr || control->GetWidget() == nullptr) return Surface::kNone;
  CWidget* widget = control->GetWidget();
  if (widget == disc_) return Surface::kDisc;
  if (widget == ring_) return Surface::kRing;
  if (widget == metallic_) return Surface::kMetallic;
  return Surface::kNone;
}

ResultCode CTN3PodColourPicker::PickAt(Surface surface, Point point) {
  switch (surface) {
    case Surface::kDisc: return PickDiscAt(point);
    case Surface::kRing: return PickRingAt(point);
    case Surface::kMetallic: return PickMetallicAt(point);
    default: return kResultSuccess;
  }
}

ResultCode CTN3PodColourPicker::PickDiscAt(Point point) {
  if (disc_ == nullptr) return kResultSuccess;
  const Point p = Clamped(disc_, point);
  if (p.x == last_point_.x && p.y == last_point_.y) return kResultSuccess;
  last_point_ = p;
  const int32_t w = disc_->GetWidth();
  const int32_t h = disc_->GetHeight();
  if (picture_ != 0) {
    CImage* image = OwnImage(disc_);
    if (image == nullptr) return kResultSuccess;
    const uint32_t pixel = Row(image, p.y)[p.x];
    if ((pixel >> 24) == 0) return kResultSuccess;
    float rgb[3] = {static_cast<float>((pixel >> 16) & 0xFFu) / 255.0f, static_cast<float>((pixel >> 8) & 0xFFu) / 255.0f,
                    static_cast<float>(pixel & 0xFFu) / 255.0f};
    return Tell(this, colour_picker_msg::kPrimaryRGB, rgb);
  }
  const float a = pods::PickerAngle(w, h, p.x, p.y);
  const float r = pods::DiscPickRadius(pods::PickerDistance(w, h, p.x, p.y), w);
  pods::PickOnDisc(mode_, a, r, &state_.primary);
  return Tell(this, colour_picker_msg::kPrimaryColour, &state_.primary);
}

ResultCode CTN3PodColourPicker::PickRingAt(Point point) {
  if (ring_ == nullptr) return kResultSuccess;
  const Point p = Clamped(ring_, point);
  if (p.x == last_point_.x && p.y == last_point_.y) return kResultSuccess;
  last_point_ = p;
  pods::PickOnRing(RingMode(), pods::PickerAngle(ring_->GetWidth(), ring_->GetHeight(), p.x, p.y), &state_.primary);
  return Tell(this, colour_picker_msg::kPrimaryColour, &state_.primary);
}

ResultCode CTN3PodColourPicker::PickMetallicAt(Point point) {
  if (metallic_ == nullptr) return kResultSuccess;
  const Point p = Clamped(metallic_, point);
  if (p.x == last_point_.x && p.y == last_point_.y) return kResultSuccess;
  last_point_ = p;
  float value = std::clamp(pods::PickerAngle(metallic_->GetWidth(), metallic_->GetHeight(), p.x, p.y), 0.0f, 1.0f);
  // The ring is redrawn when the value comes back from the backbone, as it
  // does for any other sender's.
  return Tell(this, colour_picker_msg::kMetallic, &value);
}

ResultCode CTN3PodColourPicker::OnControlPressed(CTN3Control* control, Point point) {
  const Surface surface = SurfaceOf(control);
  if (surface == Surface::kNone) return kResultSuccess;
  CWidget* widget = control->GetWidget();
  state_ = ColourState();
  Ask(this, colour_picker_msg::kColourState, &state_);
  last_point_ = {-1, -1};
  {
    WidgetCapture capture(widget);
    // The first pick is where the press was: an interface busy when the
    // user clicked takes the press late, with the pointer gone elsewhere.
    ResultCode picked = PickAt(surface, point);
    if (!IsSuccess(picked)) return picked;
    while (PumpWhileButtonDown()) {
      picked = PickAt(surface, PointerInWidget(widget));
      if (!IsSuccess(picked)) return picked;
    }
  }
  return kResultHandled;
}

ResultCode CTN3PodColourPicker::OnControlNotice(CTN3Control* control, int64_t parameter) {
  const Surface surface = SurfaceOf(control);
  const auto* record = reinterpret_cast<const int32_t*>(static_cast<intptr_t>(parameter));
  if (surface == Surface::kNone || record == nullptr) return kResultSuccess;
  const int32_t phase = record[2];
  if (phase == 0) {
    state_ = ColourState();
    Ask(this, colour_picker_msg::kColourState, &state_);
    last_point_ = {-1, -1};
    phase_surface_ = surface;
  } else if (phase != 1) {
    phase_surface_ = Surface::kNone;
    return kResultHandled;
  }
  if (phase_surface_ != surface) return kResultSuccess;
  const ResultCode picked = PickAt(surface, Point{record[0], record[1]});
  return IsSuccess(picked) ? kResultHandled : picked;
}

ResultCode CTN3PodColourPicker::OnButton(CTN3Control* control, Point) {
  if (control == nullptr || control->GetWidget() == nullptr) return kResultSuccess;
  const int32_t id = control->GetWidget()->GetResourceId();
  if (id == colour_picker_id::kTitle) {
    if (window == nullptr) Dismiss(1, 1, kPaneResultCancel);
    return kResultHandled;
  }
  if (id == colour_picker_id::kSwatch) {
    CTN3MenuInfo menu;
    menu.menu_resource_id = kSwatchMenu;
    menu.anchor_widget = swatch_;
    ShowControlMenu(menu, this);
    return kResultHandled;
  }
  if (id == colour_picker_id::kOverlay) {
    if (CTN3UIManager* ui = GetAppUIManager()) {
      // The command takes the address of the new value.
      int32_t off = 0;
      const int64_t value = ParamFromPointer(&off);
      const CommandId command = FindCommandIdByName(vCString(u"CID_SetAutoTrace"));
      if (command != kNoCommand) ui->ExecuteCommand(command, ParamLow(value), ParamHigh(value), this, 0);
    }
    return kResultHandled;
  }
  return kResultSuccess;
}

ResultCode CTN3PodColourPicker::OnClosed() {
  if (window == nullptr) {
    if (CTN3PodManager* pods = CTN3PodManager::Find()) pods->Layout(kPodGroupRight);
  }
  return kResultSuccess;
}

ResultCode CTN3PodColourPicker::OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                          int32_t set) {
  using namespace colour_picker_msg;
  if (ResultCode r = PickerDockingMessage(*this, colour_picker_id::kTitle, message, sender, low, high)) return r;
  switch (message) {
    case kTracingImageLoaded:
    case kTracingImageSet: {
      int32_t auto_trace = 0;
      Ask(this, kTracingColours, &auto_trace);
      return SetAutoTraceOverlay(auto_trace, 1);
    }
    case kTracingColours:
      // The switch comes as the address of its value.
      if (set == 0) return kResultSuccess;
      if (const int32_t* on = PointerFromParam<const int32_t>(low, high)) return SetAutoTraceOverlay(*on, 1);
      return kResultSuccess;
    case kTracingImageGone:
      return SetAutoTraceOverlay(0, 1);
    case kMetallic:
      if (set != 0 && (sender != nullptr || JoinParam(low, high) != 0)) {
        if (const float* value = PointerFromParam<float>(low, high)) return DrawMetallic(*value, 1);
      }
      return kResultSuccess;
    case ui_msg::kInterfaceClosing:
      DestroyWidgets();
      background_ = swatch_ = metallic_ = disc_ = ring_ = disc_marker_ = ring_marker_ = overlay_ = nullptr;
      return kResultHandled;
    case kLoadPicture:
      return LoadPicture(PointerFromParam<vCStream>(low, high));
    case kSetPicture:
      return SetPicture(PointerFromParam<CImage>(low, high));
    case kMode:
      // The UI manager announces a new mode as the address of its value.
      if (set != 0) {
        const int32_t* mode = PointerFromParam<const int32_t>(low, high);
        return mode != nullptr ? SetMode(*mode, 1) : kResultSuccess;
      }
      if (int32_t* mode = PointerFromParam<int32_t>(low, high)) *mode = mode_;
      return kResultSuccess;
    case kColourChanged: {
      if (picture_ != 0) {
        RedrawRing(1);
      } else if (mode_ == 0 || mode_ == 1) {
        RedrawRing(1);
      } else if (mode_ == 2 || mode_ == pods::kDiamondMode) {
        RedrawDisc();
      }
      PlaceMarkers();
      const ColourState* state = PointerFromParam<ColourState>(low, high);
      return SetSwatch(state != nullptr ? ColourToARGB(state->primary) | 0xFF000000u : 0, 1);
    }
    default:
      return kResultSuccess;
  }
}
