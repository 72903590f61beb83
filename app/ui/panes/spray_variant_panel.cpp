/*
 * Shows the spray tool's weights as a grid of pies, one per variant row and input column, and lets
 * the user edit them by dragging, by menu or by typing a percentage. The panel stores no weights:
 * it asks for them through backbone messages and sends changes back the same way, then redraws.
 * Build has to run first, since it loads the lists, creates the pips and overlay, and ends by
 * binding to the current tool. After that, the grid's heartbeat drives the info overlay, which
 * follows the hovered pip and fades out.
 */
#include "app/ui/panes/spray_variant_panel.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/tools/painting/sticker/sticker_gun.h"
#include "app/ui/controls/control.h"
#include "app/ui/menu_manager.h"
#include "app/ui/panes/string_prompt.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/stepped_value.h"
#include "framework/core/string_table.h"
#include "framework/core/text_list.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/image_resources.h"
#include "framework/imaging/round_areas.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/text_widgets/mask_widget.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/rounded_rect_widget.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_resource.h"
#include "platform/events.h"

using namespace spray_variant;

namespace {

constexpr CommandId kShowStringPrompt = 0xB2DFA1C6u;
// Each sign has a pair of colours: the light one fills the weight's share of the pie, the dark one
// the rest. Greenish stands for positive, reddish for negative.
constexpr uint32_t kPositiveLight = 0xFFD3FF4Eu;
constexpr uint32_t kPositiveDark = 0xFF7F992Fu;
constexpr uint32_t kNegativeLight = 0xFFFF8888u;
constexpr uint32_t kNegativeDark = 0xFF9C4848u;
// Ring colour until ApplyTextShade replaces it with black or white.
constexpr uint32_t kOverlayInk = 0xFF343434u;
// The grid admits moves, presses and the heartbeat (event flags 380).
constexpr uint32_t kGridEvents = 380u;
// Added to the frame and the grid host alike, so that the grid keeps its fit inside the frame.
constexpr int32_t kGridWidening = 62;
constexpr uint32_t kPipRestOpacity = 128;
// Names under which MakeEntry creates widgets; each has to match an existing widget resource, or
// the create call has nothing to build from.
const char16_t* const kPipEntry = u"SprayVariantPip";
const char16_t* const kRowCellEntry = u"SprayVariantRowHeader";
const char16_t* const kColumnCellEntry = u"SprayVariantColumnHeader";
const char16_t* const kRingEntry = u"SprayVariantInfoRing";
const char16_t* const kLabelEntry = u"SprayVariantInfoLabel";

// The program's pip mask, loaded by every build (held by the image pool).
CImage8* g_pip_mask = nullptr;

// Every weight that is drawn, typed or queried passes through here. NaN and infinities become 0,
// because std::clamp would let a NaN through; anything else is held to -1..1.
float ClampWeight(float weight) {
  if (!std::isfinite(weight)) return 0.0f;
  return std::clamp(weight, -1.0f, 1.0f);
}

uint32_t Channel(uint32_t colour, int32_t shift) { return (colour >> shift) & 0xFFu; }

CWidget* MakeEntry(const char16_t* name) { return CreateWidgetByName(vCString(name), nullptr); }

// A percentage as the prompt and the info label write it.
vCString PercentText(float weight) {
  // The result has no percent sign, so the prompt can offer it as a plain number; ShowPipInfo
  // appends the sign itself. Rounding is to the nearest whole percent: 0.256 gives "26", -0.5
  // gives "-50".
  char16_t digits[16] = {};
  FormatWide(digits, 16, u"%d", static_cast<int32_t>(std::lround(weight * 100.0f)));
  return vCString(digits);
}

CTxWidget* LabelText(CWidget* label) {
  // Label entries keep their caption as the first child. The result is null for a null label, a
  // childless one or a first child of another type, so callers need just one check.
  return label != nullptr && label->GetChildCount() > 0 ? dynamic_cast<CTxWidget*>(label->GetChild(0)) : nullptr;
}

}  // namespace

namespace spray_variant {

// Paints the pie in place, pixel by pixel, and returns false with the picture untouched unless
// picture and mask have equal sizes and the picture has 32 bits per pixel. Colour is computed
// afresh from the weight and the mask, and old pixels contribute just their alpha, so redrawing
// the same picture does not build up errors.
bool DrawPie(CImage* value, const CImage8* mask, float weight) {
  if (value == nullptr || mask == nullptr || value->HasPixels() == 0 || mask->HasPixels() == 0) return false;
  const int32_t w = value->GetWidth();
  const int32_t h = value->GetHeight();
  if (mask->GetWidth() != w || mask->GetHeight() != h || value->GetBitsPerPixel() != 32) return false;
  weight = ClampWeight(weight);
  const uint32_t light = weight > 0.0f ? kPositiveLight : kNegativeLight;
  const uint32_t dark = weight > 0.0f ? kPositiveDark : kNegativeDark;
  const float size = std::fabs(weight);
  const float radius = static_cast<float>(std::min(w, h)) / 2.0f - 2.0f;
  constexpr float kTwoPi = 6.28318530717958647692f;
  for (int32_t y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(value->GetPixels() + static_cast<intptr_t>(y) * value->GetStoredRowBytes());
    const uint8_t* mask_row = mask->GetPixels() + static_cast<intptr_t>(y) * mask->GetStoredRowBytes();
    for (int32_t x = 0; x < w; ++x) {
      uint32_t colour = light;
      // A full pie skips the angle test. Otherwise the pixels straight above the centre, where t
      // reaches 1, would show up as a seam in the solid colour.
      if (size < 1.0f) {
        const float a = static_cast<float>(w / 2 - x);
        const float b = static_cast<float>(h / 2 - y);
        const float r = std::sqrt(a * a + b * b);
        // t is the pixel's angle as a fraction of a turn, clockwise from the top: 0.25 to the
        // right, 0.5 straight down, 0.75 to the left. With weight 0.25 the upper right quarter is
        // therefore light, and the pixel straight below the centre, at 0.5, is dark.
        const float t = std::atan2(a, -b) / kTwoPi + 0.5f;
        // Half the width of the soft edge, in turns. It shrinks outwards, from about 0.008 near
        // the centre to about 0.003 at the radius, because the same angle spans more pixels
        // further out. At the centre pixel it is 0, and the two comparisons below then leave no
        // case that would divide by it.
        const float half = r > 0.0f && radius > 0.0f ? 0.008f * std::exp(-r / radius) : 0.0f;
        if (t >= size + half) {
          colour = dark;
        } else if (t > size - half) {
          // k runs from 0 at the dark end of the edge to 255 at the light end; a pixel exactly at
          // t == size gets 128, an even mix.
          const int32_t k = static_cast<int32_t>(std::lround((size + half - t) * 255.0f / (2.0f * half)));
          colour = 0;
          for (int32_t shift : {16, 8, 0}) {
            // Signed values are needed here, since l - d can be negative and would wrap in
            // unsigned arithmetic.
            const int32_t d = static_cast<int32_t>(Channel(dark, shift));
            const int32_t l = static_cast<int32_t>(Channel(light, shift));
            colour |= static_cast<uint32_t>(d + (l - d) * k / 255) << shift;
          }
        }
      }
      const uint32_t m = mask_row[x];
      // Alpha is carried over from the picture; the mask darkens the colour channels instead.
      // Dividing by 256 means that even a mask value of 255 loses a little: a channel of 255
      // becomes 254.
      uint32_t shaded = row[x] & 0xFF000000u;
      for (int32_t shift : {16, 8, 0}) shaded |= (Channel(colour, shift) * m / 256u) << shift;
      row[x] = shaded;
    }
  }
  return true;
}

// Takes both diameters as fractions of the longer side less one, and turns them into pixel radii,
// each reduced by one pixel. The mask is cleared first, so anything drawn into it earlier is lost;
// MakeOverlay adds its ticks afterwards for that reason.
void RenderRingMask(float outer, float inner, CImage8* image) {
  if (image == nullptr || image->HasPixels() == 0) return;
  image->ClearPixels();
  const float side = static_cast<float>(std::max(image->GetWidth(), image->GetHeight()));
  (void)RenderRoundAreaAtCentre(image, (side - 1.0f) * outer / 2.0f - 1.0f, (side - 1.0f) * inner / 2.0f - 1.0f);
}

float DraggedWeight(float weight, int32_t dy) { return ClampWeight(weight - static_cast<float>(dy) / 100.0f); }

// Reads the text as whole percent: "45" gives 0.45, while "250" is held at 1.
float PromptWeight(const vCString& text) { return ClampWeight(static_cast<float>(text.ToInt()) / 100.0f); }

}  // namespace spray_variant

// ---- the pip ----

CTN3SprayVariantPanel::CPipControl::CPipControl() = default;

CTN3SprayVariantPanel::CPipControl::~CPipControl() = default;

void CTN3SprayVariantPanel::CPipControl::HideValue() {
  CWidget* value = GetWidget() != nullptr ? GetWidget()->FindById(kPipValue) : nullptr;
  if (value != nullptr) value->SetVisible(0, 1);
}

// Relies on Build having given this pip its own picture, because DrawPie writes straight into it.
void CTN3SprayVariantPanel::CPipControl::DrawValue(float weight) {
  auto* value = GetWidget() != nullptr ? dynamic_cast<CImWidget*>(GetWidget()->FindById(kPipValue)) : nullptr;
  if (value == nullptr) return;
  // Less than half a percent would be written as 0, so the pip shows no pie at all rather than an
  // empty one in the negative colours.
  if (!std::isfinite(weight) || std::fabs(weight) < 0.005f) {
    value->SetVisible(0, 1);
    return;
  }
  value->SetVisible(1, 0);
  if (DrawPie(value->GetImage(), g_pip_mask, weight)) value->InvalidateExtent(0);
  value->InvalidateExtent(1);
}

// Runs the whole drag in a loop of its own and returns once the button is up. The weight is not
// kept here: each step asks for the current value, shifts it by the movement since the previous
// step and sends it back. Because of that, movement beyond the limit is dropped: at 1.0, 30 more
// pixels upwards change nothing, and the first pixel back down already gives 0.99.
ResultCode CTN3SprayVariantPanel::CPipControl::DragValue(Point press) {
  CWidget* widget = GetWidget();
  CAppBase* app = GetApp();
  if (widget == nullptr || app == nullptr) return kResultSuccess;
  CBackdrop* root = RootBackdropOf(widget);
  // The pip becomes modal for the length of the drag. The loop is left by its condition or by
  // break, so the matching PopModal below is reached on each way out.
  if (root != nullptr) root->PushModal(widget);
  Point last = press;
  // Stays at the press until the drag has started, so the first step also includes the distance
  // spent on passing the threshold. A press at y 50 that starts dragging at y 44 raises the weight
  // by 0.06 at once.
  int32_t previous_y = press.y;
  bool started = false;
  // Ends at the release the window system queued, also one the step just
  // took in, so that a busy program does not take where the pointer went
  // after it for part of the drag.
  while (PumpWhileButtonDown()) {
    if (plat::IsTakenPressReleased() || !IsMouseOrPenButtonDown()) break;
    Point now = app->GetCursorPosition();
    // The press arrives in the pip's own coordinates, so the cursor has to be converted before the
    // two are compared.
    widget->ScreenToLocal(&now);
    if (now.x == last.x && now.y == last.y) continue;
    last = now;
    if (!started) {
      const float dx = static_cast<float>(now.x - press.x);
      const float dy = static_cast<float>(now.y - press.y);
      // Small movements count as a click that was not quite steady and leave the weight alone.
      // Once started, the drag no longer checks the distance, so returning to the press point
      // still works.
      if (std::sqrt(dx * dx + dy * dy) <= kDragStart) continue;
      started = true;
    }
    // Row and column go out as list indices. The weight starts at 0 and keeps that value if nobody
    // answers the query.
    SprayWeightRecord record{row, column, 0.0f, 1};
    const int64_t param = ParamFromPointer(&record);
    (void)SendToBackbone(kWeight, this, ParamLow(param), ParamHigh(param));
    record.weight = DraggedWeight(record.weight, now.y - previous_y);
    // Each drag step is a complete change, so each one carries the notify flag. The sender is the
    // pip and not the panel, which is why the panel's check for its own messages lets this one
    // through and the pip and its info are redrawn.
    record.notify = 1;
    (void)SendToBackboneFlagged(kWeight, this, ParamLow(param), ParamHigh(param));
    previous_y = now.y;
  }
  if (root != nullptr) root->PopModal();
  return kResultSuccess;
}

// ---- the panel ----

CTN3SprayVariantPanel::CTN3SprayVariantPanel() {
  paneId = kPaneId;
  panelStateId = kPaneId;
  fade_ = new CTimeStep(0.0f, 1.0f, 40.0f, 0.1f, 1);
  if (fade_ != nullptr) fade_->SetMode(CTimeStep::kModeSmoothstep);
}

CTN3SprayVariantPanel::~CTN3SprayVariantPanel() {
  // An overlay that never reached the tree is the panel's own; the tree
  // takes the other down (perhaps already).
  if (overlay_owned_ != 0 && overlay_ != nullptr) overlay_->destroy(1);
  // The fade is created in the constructor and not handed to the widget tree, so it is freed here
  // whichever way the overlay went.
  delete fade_;
}

// Searches the controls linearly. The cast skips controls that are not pips, and a position
// outside the grid simply yields null.
CTN3SprayVariantPanel::CPipControl* CTN3SprayVariantPanel::PipAt(int32_t row, int32_t column) const {
  for (int32_t i = 0; i < controls.count; ++i) {
    auto* pip = dynamic_cast<CPipControl*>(controls.data[i]);
    if (pip != nullptr && pip->row == row && pip->column == column) return pip;
  }
  return nullptr;
}

// Translates a list entry's value, as menus and user data carry it, into the row or column index
// that weight messages use. The first match wins; an unknown list, a list not loaded or a value
// not found gives -1.
int32_t CTN3SprayVariantPanel::IndexOfListValue(int32_t list_id, int32_t value) const {
  const CTextList* list = list_id == kVariantList ? variants_ : list_id == kInputList ? inputs_ : nullptr;
  if (list == nullptr) return -1;
  for (int32_t i = 0; i < list->GetCount(); ++i) {
    if (list->GetValue(i) == value) return i;
  }
  return -1;
}

// Creates the panel's contents in dependent steps: the lists give the grid its size, the first
// pip's size shapes the overlay, and the header strips decide where everything is finally placed.
// Missing hosts or a missing frame end it with an error, while missing header strips are
// tolerated.
ResultCode CTN3SprayVariantPanel::Build(int32_t, int32_t) {
  CWidget* root = contentWidget != nullptr ? contentWidget : rootWidget;
  if (root == nullptr) return kResultSuccess;
  CWidget* grid_host = root->FindById(kGridHost);
  CWidget* overlay_host = root->FindById(kOverlayHost);
  if (grid_host == nullptr || overlay_host == nullptr) return kResultCreateFailed;
  frame_ = root->FindById(kFrame);
  if (frame_ == nullptr) return kResultBadParameter;
  (void)frame_->SetWidth(frame_->GetWidth() + kGridWidening, 0);
  (void)grid_host->SetWidth(grid_host->GetWidth() + kGridWidening, 0);
  variants_ = LoadTextList(kVariantList, nullptr, nullptr, nullptr);
  inputs_ = LoadTextList(kInputList, nullptr, nullptr, nullptr);
  if (variants_ == nullptr || inputs_ == nullptr) return kResultOutOfMemory;
  rows_ = variants_->GetCount();
  columns_ = inputs_->GetCount();
  if (CWidget* no_tool = root->FindById(kNoTool)) {
    (void)textWidgets.Add(no_tool);
    vCString note;
    if (auto* text = dynamic_cast<CTxWidget*>(no_tool)) (void)text->SetText(GetResourceString(note, kNoTool, 0), 1, 0);
  }

  pip_grid_ = new CWidget();
  if (pip_grid_ == nullptr) return kResultCreateFailed;
  // Until AddChild succeeds the grid belongs to nobody else, so a failure destroys it here and
  // resets the pointer that the other methods test.
  if (grid_host->AddChild(pip_grid_, 0) != kResultSuccess) {
    pip_grid_->destroy(1);
    pip_grid_ = nullptr;
    return kResultCreateFailed;
  }
  pip_grid_->SetVisible(1, 0);
  (void)pip_grid_->SetSize(grid_host->GetWidth(), grid_host->GetHeight(), 0);
  (void)pip_grid_->SetPosition(0, 0, 0);
  pip_grid_->AddEventMask(kGridEvents, 1);
  // Passes the panel along as the handler's context; OnHeartbeat casts it back to call Heartbeat.
  pip_grid_->SetHeartbeatHandler(&CTN3SprayVariantPanel::OnHeartbeat, this);
  // Has to be loaded before the binding at the end of Build, since DrawPie draws nothing without a
  // mask.
  g_pip_mask = LoadImage8Resource(kPipMask, nullptr, nullptr);

  int32_t y = 0;
  for (int32_t r = 0; r < rows_; ++r) {
    int32_t x = 0;
    int32_t bottom = y;
    for (int32_t c = 0; c < columns_; ++c) {
      CWidget* pip = MakeEntry(kPipEntry);
      if (pip == nullptr) return kResultCreateFailed;
      // Each pip draws its pie into a picture of its own.
      if (auto* value = dynamic_cast<CImWidget*>(pip->FindById(kPipValue))) {
        if (CImage* shared = value->GetImage()) {
          auto* own = new CImage(*shared);
          // The copy is deleted here just when the widget refused it; once accepted, it is the
          // widget's picture and must not be freed.
          if (own != nullptr && value->SetImage(own, 0, 0) != kResultSuccess) delete own;
        }
        value->SetVisible(0, 0);
      }
      // A pip rests at half opacity and comes up under the pointer.
      pip->SetOpacity(kPipRestOpacity, 0);
      auto* control = new CPipControl();
      const ResultCode attached =
          control != nullptr ? control->Attach(pip, this, pip->GetResourceId(), 0, -1) : kResultCreateFailed;
      // A control that failed to attach or to be listed is destroyed before its widget, and the
      // attach error takes precedence over the out of memory result.
      if (attached != kResultSuccess || controls.Add(control) != kResultSuccess) {
        if (control != nullptr) control->destroy(1);
        pip->destroy(1);
        return attached != kResultSuccess ? attached : kResultOutOfMemory;
      }
      control->row = r;
      control->column = c;
      // Two numberings meet here. The control keeps indices, which weight messages and GetWeight
      // take; the widget keeps list values, which the menus pass on and IndexOfListValue turns
      // back into indices. Slot 0 is the variant, slot 1 the input.
      pip->SetUserData(0, variants_->GetValue(r), 0);
      pip->SetUserData(1, inputs_->GetValue(c), 0);
      if (pip_grid_->AddChild(pip, 0) != kResultSuccess) return kResultCreateFailed;
      (void)pip->SetPosition(x, y, 0);
      pip->AddEventMask(pip->GetEventMask(), 1);
      // The first pip's size stands for all of them: ShowPipInfo computes pip centres from it, and
      // so expects pips of equal size.
      if (pip_width_ == 0) {
        pip_width_ = pip->GetWidth();
        pip_height_ = pip->GetHeight();
      }
      // Pips are laid out with a one pixel gap: 20 pixel wide pips stand at x 0, 21 and 42.
      // ShowPipInfo uses the same step, so the two have to change together.
      x += pip->GetWidth() + 1;
      bottom = y + pip->GetHeight() + 1;
    }
    y = bottom;
  }

  // Comes after the pip loop because the ring is sized from the pip height recorded there.
  const ResultCode overlay = MakeOverlay();
  if (overlay != kResultSuccess) return overlay;
  if (overlay_host->AddChild(overlay_, 0) != kResultSuccess) return kResultCreateFailed;
  // From here on the widget tree owns the overlay, and the destructor must leave it alone.
  overlay_owned_ = 0;
  (void)BuildHeaders();

  // The headers stand left of and above the frame; the grid and the overlay
  // follow the frame.
  const int32_t row_width = row_strip_ != nullptr ? row_strip_->GetWidth() : 0;
  const int32_t column_height = column_strip_ != nullptr ? column_strip_->GetHeight() : 0;
  // The grid's offset inside the frame has to be taken before either is moved. With the frame at
  // (10, 10), the grid at (12, 12) and strips 60 wide and 40 high, the inset is (2, 2), the frame
  // goes to (60, 40) and the grid to (62, 42).
  const Point inset{grid_host->GetPosition().x - frame_->GetPosition().x,
                    grid_host->GetPosition().y - frame_->GetPosition().y};
  (void)frame_->SetPosition(row_width, column_height, 0);
  (void)grid_host->SetPosition(row_width + inset.x, column_height + inset.y, 0);
  (void)overlay_host->SetPosition(0, 0, 0);
  (void)overlay_host->SetSize(row_width + frame_->GetWidth(), column_height + frame_->GetHeight(), 0);
  if (row_strip_ != nullptr) (void)row_strip_->SetPosition(0, column_height + inset.y, 0);
  if (column_strip_ != nullptr) (void)column_strip_->SetPosition(row_width + inset.x, 0, 0);
  (void)SetSize(frame_->GetWidth() + row_width, frame_->GetHeight() + column_height + 9, 0, 0);

  if (CWidget* menu = root->FindById(kMenuButton)) {
    // The menu button sits in the corner left of the column strip and above the row strip, 10
    // pixels clear of both. Without strips, the header sizes computed above take their place.
    const int32_t strip_x = column_strip_ != nullptr ? column_strip_->GetPosition().x : row_width;
    const int32_t strip_y = row_strip_ != nullptr ? row_strip_->GetPosition().y : column_height;
    (void)menu->SetPosition(strip_x - menu->GetWidth() - 10, strip_y - menu->GetHeight() - 10, 0);
    // A button that could not be given a control would not react to a press, so it is hidden.
    if (AddBorderlessButton(menu, -1, 0, -1) == nullptr && menu->GetParent() != nullptr) menu->SetVisible(0, 0);
  }
  return BindToCurrentTool(0);
}

// Builds the info overlay hidden and detached: a ring to go round a pip and three labels beside
// it. Build attaches it to its host afterwards. Positions and texts set here are provisional,
// since ShowPipInfo replaces them each time it runs.
ResultCode CTN3SprayVariantPanel::MakeOverlay() {
  overlay_ = new CWidget();
  if (overlay_ == nullptr || pip_grid_ == nullptr) return kResultOutOfMemory;
  // Set as soon as the overlay exists, so that a failure further down still leaves it to the
  // destructor.
  overlay_owned_ = 1;
  overlay_->SetActive(0);
  overlay_->SetVisible(0, 0);
  (void)overlay_->SetSize(pip_grid_->GetWidth(), pip_grid_->GetHeight() / 2, 0);
  overlay_->SetOpacity(0, 0);

  // The ring: 4P a side round the pip, two ticks above and below it.
  const int32_t p = std::max(1, pip_height_);
  auto* ring = dynamic_cast<CMaskWidget*>(MakeEntry(kRingEntry));
  auto* mask = new CImage8(4 * p, 4 * p);
  if (ring == nullptr || mask == nullptr || mask->HasPixels() == 0) {
    if (ring != nullptr) ring->destroy(1);
    delete mask;
    return kResultOutOfMemory;
  }
  ring->SetResourceId(static_cast<int32_t>(kRingId));
  ring->SetColour(kOverlayInk, 0);
  // SetInfoSide reads this pip height back to find the rows where the ticks end.
  ring->SetUserData(0, p, 0);
  const float side = static_cast<float>(std::max(mask->GetWidth(), mask->GetHeight()));
  const float fp = static_cast<float>(p);
  // RenderRingMask undoes the division by side - 1, which leaves radii of p - 0.25 and p - 1.75, a
  // ring 1.5 pixels thick. For a pip height of 20 the mask is 80 a side and the radii are 19.75
  // and 18.25.
  RenderRingMask((2.0f * fp + 1.5f) / (side - 1.0f), (2.0f * fp - 1.5f) / (side - 1.0f), mask);
  const int32_t w = mask->GetWidth();
  const int32_t h = mask->GetHeight();
  const auto set = [&](int32_t x, int32_t y, uint8_t v) {
    // Pixels outside the mask are ignored, which matters for very small pips.
    if (x >= 0 && x < w && y >= 0 && y < h) mask->GetPixels()[static_cast<intptr_t>(y) * mask->GetStoredRowBytes() + x] = v;
  };
  for (int32_t column : {w / 2 - 1, w / 2}) {
    // The ticks are two pixels wide and half a pip long, starting just outside the ring. For p =
    // 20 they fill rows 10 to 19 above and 60 to 69 below.
    for (int32_t y = h / 2 - p - p / 2; y <= h / 2 - p - 1; ++y) set(column, y, 255);
    for (int32_t y = h / 2 + p; y <= h / 2 + p + p / 2 - 1; ++y) set(column, y, 255);
  }
  // The mask is still this method's to delete if the ring refuses it; after success, destroying
  // the ring is enough.
  if (ring->SetImage(mask, 1, 0) != kResultSuccess) {
    delete mask;
    ring->destroy(1);
    return kResultOutOfMemory;
  }
  ring->SetVisible(1, 0);
  (void)ring->SetPosition((overlay_->GetWidth() - ring->GetWidth()) / 2, (overlay_->GetHeight() - ring->GetHeight()) / 2, 0);
  // The ring has to be in the overlay before SetInfoSide is called, because that looks it up there
  // by id.
  if (overlay_->AddChild(ring, 0) != kResultSuccess) return kResultOutOfMemory;
  (void)SetInfoSide(1, pip_width_ / 2);

  const uint32_t ids[] = {kVariantName, kInputName, kWeightText};
  for (int32_t i = 0; i < 3; ++i) {
    CWidget* label = MakeEntry(kLabelEntry);
    CTxWidget* text = LabelText(label);
    if (label == nullptr || text == nullptr) {
      if (label != nullptr) label->destroy(1);
      return kResultOutOfMemory;
    }
    // SetInfoLabel finds the labels again by these ids.
    label->SetResourceId(static_cast<int32_t>(ids[i]));
    label->SetActive(0);
    (void)label->SetPosition(20, 32 * i, 0);
    const ResultCode written = text->SetText(vCString(u"Wibble"), 1, 0);
    // The label joins the overlay before the text result is checked, so that an early return
    // leaves it with an owner.
    if (overlay_->AddChild(label, 0) != kResultSuccess) return kResultOutOfMemory;
    if (written != kResultSuccess) return written;
  }
  return kResultSuccess;
}

// Fills the row and column strips with one labelled cell per list entry and sizes the strips to
// their longest text. Build needs those sizes to place the frame, so this runs before the final
// layout.
ResultCode CTN3SprayVariantPanel::BuildHeaders() {
  CWidget* root = contentWidget != nullptr ? contentWidget : rootWidget;
  if (root == nullptr || frame_ == nullptr || variants_ == nullptr || inputs_ == nullptr) return kResultSuccess;
  row_strip_ = root->FindById(kRowStrip);
  column_strip_ = root->FindById(kColumnStrip);
  // The strips are used as a pair. If one is missing, both pointers are reset and the panel
  // carries on without headers; other methods test for null.
  if (row_strip_ == nullptr || column_strip_ == nullptr) {
    row_strip_ = nullptr;
    column_strip_ = nullptr;
    return kResultSuccess;
  }
  (void)row_strip_->SetHeight(frame_->GetHeight(), 0);
  (void)column_strip_->SetWidth(frame_->GetWidth(), 0);
  struct Side {
    CWidget* strip;
    CTextList* list;
    int32_t list_id;
    const char16_t* entry;
    int32_t label_id;
    vCArray<CTN5BorderlessButton*>* buttons;
    bool across;
  };
  // One loop serves both strips. The across flag picks the direction: column headers advance in x
  // and are turned upright, row headers advance in y.
  const Side sides[] = {{row_strip_, variants_, kVariantList, kRowCellEntry, kRowLabel, &row_headers_, false},
                        {column_strip_, inputs_, kInputList, kColumnCellEntry, kColumnLabel, &column_headers_, true}};
  for (const Side& side : sides) {
    int32_t offset = 1;
    int32_t widest = 0;
    for (int32_t i = 0; i < side.list->GetCount(); ++i) {
      CWidget* cell = MakeEntry(side.entry);
      CWidget* label = cell != nullptr && cell->GetChildCount() > 0 ? cell->GetChild(0) : nullptr;
      CTN5BorderlessButton* button = nullptr;
      if (label != nullptr && side.strip->AddChild(cell, 0) == kResultSuccess) {
        (void)(side.across ? cell->SetPosition(offset, 0, 0) : cell->SetPosition(0, offset, 0));
        offset += (side.across ? cell->GetWidth() : cell->GetHeight()) + 1;
        // ShowHeaderMenu takes the entry's value from slot 1 to tell which row or column the menu
        // is for.
        label->SetUserData(0, side.list_id, 0);
        label->SetUserData(1, side.list->GetValue(i), 0);
        if (auto* text = dynamic_cast<CTxWidget*>(label)) {
          vCString name;
          side.list->GetTextCopy(name, i);
          (void)text->SetText(name, 1, 0);
          // Measured before the turn, while the width is still the text's reading length; the
          // strip's extent depends on it.
          widest = std::max(widest, text->GetWidth());
          if (side.across) (void)text->SetRotation(CTxWidget::kRotationUp, 1, 0);
        }
        button = AddBorderlessButton(label, side.label_id, 0, -1);
        label->AddEventMask(label->GetEventMask(), 1);
      } else if (cell != nullptr) {
        // A cell without a label, or one the strip refused, is not in the tree and has to be
        // destroyed here. Its button stays null but is still added, so positions in the header
        // array match the list's; ApplyTextShade skips the nulls.
        cell->destroy(1);
      }
      (void)side.buttons->Add(button);
    }
    // Leaves 10 pixels beyond the longest text, and an empty list still gives a strip 10 pixels
    // deep.
    const int32_t extent = side.list->GetCount() > 0 ? widest + 10 : 10;
    (void)(side.across ? side.strip->SetHeight(extent, 0) : side.strip->SetWidth(extent, 0));
    // Turned labels read upwards along their cells' full height.
    if (side.across) {
      for (int32_t i = 0; i < side.strip->GetChildCount(); ++i) {
        CWidget* cell = side.strip->GetChild(i);
        (void)cell->SetHeight(extent, 0);
        // Centres the turned label across its cell and stands it 4 pixels above the lower edge,
        // next to the grid. With an extent of 90 and a label 60 high, it starts at y 26.
        if (CWidget* label = cell->GetChildCount() > 0 ? cell->GetChild(0) : nullptr) {
          (void)label->SetPosition((cell->GetWidth() - label->GetWidth()) / 2, extent - label->GetHeight() - 4, 0);
        }
      }
    }
  }
  return kResultSuccess;
}

// ---- the tool ----

int32_t CTN3SprayVariantPanel::CurrentToolId() {
  // The message carries the address of this local split into two halves, and the answer is written
  // through it. The value is read right after the send, so the answer must come within that call;
  // with no answer it stays 0.
  int32_t id = 0;
  const int64_t asked = ParamFromPointer(&id);
  (void)SendToBackbone(kCurrentToolId, this, ParamLow(asked), ParamHigh(asked));
  return id;
}

CToolBase* CTN3SprayVariantPanel::CurrentTool() {
  CToolBase* tool = nullptr;
  const int64_t asked = ParamFromPointer(&tool);
  (void)SendToBackbone(kCurrentTool, this, ParamLow(asked), ParamHigh(asked));
  return tool;
}

ResultCode CTN3SprayVariantPanel::BindToCurrentTool(int32_t refresh) {
  // The tool itself is asked for just when the sticker spray is selected; with any other tool the
  // panel is bound to nothing and shows its note.
  return BindToTool(CurrentToolId() == kStickerSprayId ? CurrentTool() : nullptr, refresh);
}

// Switches the panel between its grid and the note that there is no suitable tool, then reads each
// pip's weight from the tool. A null tool leaves the pips as they were, as they are hidden with
// the grid and redrawn at the next binding.
ResultCode CTN3SprayVariantPanel::BindToTool(CToolBase* tool, int32_t refresh) {
  if (pip_grid_ == nullptr) return kResultBadParameter;
  const int32_t bound = tool != nullptr ? 1 : 0;
  // The strips are null when the panel has no headers.
  for (CWidget* widget : {pip_grid_, frame_, row_strip_, column_strip_}) {
    if (widget != nullptr) widget->SetVisible(bound, 0);
  }
  CWidget* root = contentWidget != nullptr ? contentWidget : rootWidget;
  if (CWidget* menu = root != nullptr ? root->FindById(kMenuButton) : nullptr) menu->SetVisible(bound, 0);
  if (CWidget* no_tool = root != nullptr ? root->FindById(kNoTool) : nullptr) no_tool->SetVisible(bound ? 0 : 1, 0);
  if (bound != 0) {
    // The id is checked as well as the type. A tool that fails either test leaves the pips empty
    // and inactive.
    auto* spray = tool->GetToolId() == kStickerSprayId ? dynamic_cast<CStickerGun*>(tool) : nullptr;
    for (int32_t i = 0; i < controls.count; ++i) {
      auto* pip = dynamic_cast<CPipControl*>(controls.data[i]);
      if (pip == nullptr) continue;
      if (spray != nullptr) {
        pip->DrawValue(spray->GetWeight(pip->row, pip->column));
        (void)pip->SetActive(1, 1, 0);
      } else {
        pip->HideValue();
        (void)pip->SetActive(0, 1, 0);
      }
    }
  }
  if (refresh != 0 && rootWidget != nullptr) rootWidget->InvalidateExtent(1);
  return kResultSuccess;
}

// Takes list indices, not list values. An unanswered query reads as 0, and the answer is clamped,
// so callers can rely on -1..1.
float CTN3SprayVariantPanel::QueryWeight(int32_t variant, int32_t input) {
  SprayWeightRecord record{variant, input, 0.0f, 1};
  const int64_t param = ParamFromPointer(&record);
  (void)SendToBackbone(kWeight, this, ParamLow(param), ParamHigh(param));
  return ClampWeight(record.weight);
}

// Applies a rule, which maps the current weight to the new one, to a single pip, a row, a column
// or the whole grid. The arguments are list values, with -1 meaning all: input 5 with variant -1
// covers every row of that input's column.
template <typename Rule>
ResultCode CTN3SprayVariantPanel::ChangeWeights(int32_t input_value, int32_t variant_value, Rule rule) {
  if (variants_ == nullptr || inputs_ == nullptr) return kResultSuccess;
  const int32_t input = input_value == -1 ? -1 : IndexOfListValue(kInputList, input_value);
  const int32_t variant = variant_value == -1 ? -1 : IndexOfListValue(kVariantList, variant_value);
  // Changes are gathered before anything is sent, because the notify flag belongs on the last one
  // and it is not known which that is until all pips have been visited.
  std::vector<SprayWeightRecord> changes;
  const auto visit = [&](int32_t v, int32_t i) {
    const float now = QueryWeight(v, i);
    const float next = rule(now);
    // An exact comparison is enough: a pip whose rule returns its own value is left out and costs
    // no message.
    if (next != now) changes.push_back(SprayWeightRecord{v, i, next, 0});
  };
  if (input >= 0 && variant >= 0) {
    visit(variant, input);
  } else if (input >= 0) {
    for (int32_t v = 0; v < rows_; ++v) visit(v, input);
  } else if (variant >= 0) {
    for (int32_t i = 0; i < columns_; ++i) visit(variant, i);
  } else {
    for (int32_t i = 0; i < columns_; ++i)
      for (int32_t v = 0; v < rows_; ++v) visit(v, i);
  }
  // The tool hears of the change once, with the last weight sent: a last
  // pip that keeps its weight sends nothing to carry the flag.
  for (size_t n = 0; n < changes.size(); ++n) {
    SprayWeightRecord record = changes[n];
    // Clearing weights 0.5, 0 and -0.2 leaves two records, the first sent with notify 0 and the
    // second with 1.
    record.notify = n + 1 == changes.size() ? 1 : 0;
    const int64_t param = ParamFromPointer(&record);
    (void)SendToBackboneFlagged(kWeight, this, ParamLow(param), ParamHigh(param));
  }
  // OnMessage ignores messages the panel sent itself, so the pips are redrawn here from the tool's
  // new weights.
  return BindToCurrentTool(1);
}

ResultCode CTN3SprayVariantPanel::SetWeights(float weight, int32_t input_value, int32_t variant_value) {
  // Clamped once in advance, so that the comparison with the queried weights, which are clamped
  // too, is between like values.
  const float target = ClampWeight(weight);
  return ChangeWeights(input_value, variant_value, [target](float) { return target; });
}

ResultCode CTN3SprayVariantPanel::InvertWeights(int32_t input_value, int32_t variant_value) {
  // Zero is returned unchanged instead of as a negative zero. The range is symmetrical, so a
  // negated weight needs no further clamping.
  return ChangeWeights(input_value, variant_value, [](float now) { return now != 0.0f ? -now : now; });
}

// ---- messages ----

ResultCode CTN3SprayVariantPanel::OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                            int32_t set) {
  // Tool and preset changes can alter any weight, so they rebind the whole panel; a single weight
  // message updates just its own pip.
  switch (message) {
    case kToolSelected:
    case kToolReset:
    case kPresetApplied:
      return BindToCurrentTool(1);
    case kPromptAnswer: {
      const auto* answer = PointerFromParam<const StringPromptAnswer>(low, high);
      if (answer == nullptr) return kResultSuccess;
      // The answer brings text alone. Which pips it applies to was remembered by OnMenuChoice when
      // it opened the prompt.
      return SetWeights(PromptWeight(answer->text), remembered_input_, remembered_variant_);
    }
    case kWeight: {
      const auto* record = PointerFromParam<const SprayWeightRecord>(low, high);
      // The same message serves for asking and for setting. Queries, with set == 0, change
      // nothing, and the panel's own changes are followed by a full rebind in ChangeWeights.
      if (record == nullptr || set == 0 || sender == this) return kResultSuccess;
      return OnWeightChanged(record->weight, record->variant, record->input);
    }
    default:
      return kResultSuccess;
  }
}

ResultCode CTN3SprayVariantPanel::OnControlPressed(CTN3Control* control, Point point) {
  auto* pip = dynamic_cast<CPipControl*>(control);
  if (pip == nullptr) return kResultSuccess;
  (void)pip->DragValue(point);
  return kResultHandled;
}

ResultCode CTN3SprayVariantPanel::OnButton(CTN3Control* control, Point) {
  CWidget* widget = control != nullptr ? control->GetWidget() : nullptr;
  if (widget == nullptr) return kResultSuccess;
  if (widget->GetResourceId() == kMenuButton) {
    CTN3MenuInfo menu;
    menu.menu_list = LoadTextList(kPanelMenu, nullptr, nullptr, nullptr);
    if (menu.menu_list == nullptr) return kResultHandled;
    menu.menu_resource_id = kPanelMenu;
    // The menu opens at the button's upper right corner, converted to screen coordinates.
    Point corner{widget->GetWidth(), 0};
    widget->LocalToScreen(&corner);
    menu.position = corner;
    ShowControlMenu(menu, this);
    return kResultHandled;
  }
  if (widget->GetResourceId() == kRowLabel || widget->GetResourceId() == kColumnLabel) return ShowHeaderMenu(control);
  return kResultSuccess;
}

// Opens the menu for a whole row or column. The caller has already made sure that the control has
// a widget.
ResultCode CTN3SprayVariantPanel::ShowHeaderMenu(CTN3Control* control) {
  CWidget* label = control->GetWidget();
  const bool column = label->GetResourceId() == kColumnLabel;
  const int64_t value = label->GetUserData(1);
  CTN3MenuInfo menu;
  menu.menu_list = LoadTextList(kHeaderMenu, nullptr, nullptr, nullptr);
  if (menu.menu_list == nullptr) return kResultHandled;
  menu.menu_resource_id = kHeaderMenu;
  (void)AddMenuCustomData(menu.custom_data, CTN3MenuCustomData(kInputKey, column ? value : -1));
  (void)AddMenuCustomData(menu.custom_data, CTN3MenuCustomData(kVariantKey, column ? -1 : value));
  ShowControlMenu(menu, this);
  return kResultHandled;
}

ResultCode CTN3SprayVariantPanel::OnControlRightClicked(CTN3Control* control, Point) {
  auto* pip = dynamic_cast<CPipControl*>(control);
  if (pip == nullptr || pip->GetWidget() == nullptr) return kResultSuccess;
  CWidget* widget = pip->GetWidget();
  vCArray<int32_t> disabled;
  // Clearing or inverting 0 has no effect, so both entries are disabled. The test is for exactly
  // 0: a weight of 0.004 shows no pie, yet can still be cleared.
  if (QueryWeight(pip->row, pip->column) == 0.0f) {
    (void)disabled.Add(kClearPipEntry);
    (void)disabled.Add(kInvertPipEntry);
  }
  CTN3MenuInfo menu;
  menu.menu_list = LoadTextList(kPipMenu, nullptr, nullptr, nullptr);
  if (menu.menu_list == nullptr) return kResultHandled;
  menu.menu_resource_id = kPipMenu;
  menu.disabled_ids = &disabled;
  (void)AddMenuCustomData(menu.custom_data, CTN3MenuCustomData(kInputKey, widget->GetUserData(1)));
  (void)AddMenuCustomData(menu.custom_data, CTN3MenuCustomData(kVariantKey, widget->GetUserData(0)));
  ShowControlMenu(menu, this);
  return kResultHandled;
}

// Acts on choices from the panel's three menus and passes over any other list. The panel menu
// addresses the whole grid; the header and pip menus say through their custom data which part they
// mean.
ResultCode CTN3SprayVariantPanel::OnMenuChoice(int32_t text_list_id, int64_t value) {
  if (text_list_id != kPanelMenu && text_list_id != kHeaderMenu && text_list_id != kPipMenu) return kResultSuccess;
  CTN3UIManager* ui = GetAppUIManager();
  CTN3MenuManager* menus = ui != nullptr ? ui->GetMenuManager() : nullptr;
  // Reads a value that the menu was opened with; without a menu manager or an entry for the key it
  // gives -1.
  const auto data = [&](int32_t key) -> int32_t {
    const CTN3MenuCustomData* entry = menus != nullptr ? menus->FindMenuEntry(key) : nullptr;
    return entry != nullptr ? static_cast<int32_t>(entry->value) : -1;
  };
  const int32_t entry = static_cast<int32_t>(value);
  if (text_list_id == kPanelMenu) {
    switch (entry) {
      case kSetEntry:
        // Remembered before the prompt opens, because its answer arrives later as a separate
        // message without these values.
        remembered_input_ = -1;
        remembered_variant_ = -1;
        OpenPrompt(vCString(u"0"));
        break;
      case kClearEntry: (void)SetWeights(0.0f, -1, -1); break;
      case kInvertEntry: (void)InvertWeights(-1, -1); break;
      case kDefaultsEntry:
      case kStampingEntry:
        (void)SendToBackboneFlagged(kApplyPreset, this, entry == kDefaultsEntry ? 0 : 1, 0);
        break;
      default: break;
    }
    return kResultHandled;
  }
  const int32_t input = data(kInputKey);
  const int32_t variant = data(kVariantKey);
  switch (entry) {
    case kSetEntry:
      remembered_input_ = input;
      remembered_variant_ = variant;
      OpenPrompt(vCString(u"0"));
      break;
    // A single pip has one current weight, so the prompt can start from it. The row and column
    // entry above starts from 0, since its pips may differ.
    case kSetPipEntry: {
      remembered_input_ = input;
      remembered_variant_ = variant;
      const float weight =
          QueryWeight(IndexOfListValue(kVariantList, variant), IndexOfListValue(kInputList, input));
      OpenPrompt(PercentText(weight));
      break;
    }
    case kClearEntry:
    case kClearPipEntry: (void)SetWeights(0.0f, input, variant); break;
    case kInvertEntry:
    case kInvertPipEntry: (void)InvertWeights(input, variant); break;
    default: break;
  }
  return kResultHandled;
}

// Opens the prompt at the cursor, or at (-1, -1) without an application object. The typed text
// comes back through OnMessage as kPromptAnswer.
void CTN3SprayVariantPanel::OpenPrompt(const vCString& initial) {
  CTN3UIManager* ui = GetAppUIManager();
  CAppBase* app = GetApp();
  if (ui == nullptr) return;
  CTN3StringPromptSetup setup(static_cast<int32_t>(kPromptText), app != nullptr ? app->GetCursorPosition() : Point{-1, -1},
                              initial, 0, vCString(), -1);
  // The setup is a local, so this address is valid for the length of the command call and no
  // longer.
  const int64_t address = ParamFromPointer(&setup);
  (void)ui->ExecuteCommand(kShowStringPrompt, ParamLow(address), ParamHigh(address), this, 0);
}

// ---- the pips' info ----

ResultCode CTN3SprayVariantPanel::OnWeightChanged(float weight, int32_t variant, int32_t input) {
  if (pip_grid_ == nullptr) return kResultBadParameter;
  if (CPipControl* pip = PipAt(variant, input)) {
    pip->DrawValue(ClampWeight(weight));
    (void)pip->SetActive(1, 1, 0);
  }
  (void)ShowPipInfo(variant, input);
  pip_grid_->InvalidateExtent(1);
  return kResultSuccess;
}

// A static function, as the grid's handler takes a plain pointer; the panel comes in as the
// context given in Build.
int32_t CTN3SprayVariantPanel::OnHeartbeat(void* panel, CWidget*) {
  if (panel != nullptr) static_cast<CTN3SprayVariantPanel*>(panel)->Heartbeat();
  return 0;
}

// Runs on each beat of the grid. While the pointer is on a pip, the fade is restarted every time
// and the info stays up; once it leaves, the beats merely carry the running fade over to the
// overlay's opacity.
void CTN3SprayVariantPanel::Heartbeat() {
  CBackdrop* root = pip_grid_ != nullptr ? RootBackdropOf(pip_grid_) : nullptr;
  // The pointer over a pip (or its value picture) keeps its info up.
  for (CWidget* hovered = root != nullptr ? root->GetHoverWidget() : nullptr; hovered != nullptr;
       hovered = hovered->GetParent()) {
    // Reaching the grid means the pointer was not over a pip, so the climb through the parents
    // stops.
    if (hovered == pip_grid_) break;
    if (hovered->GetResourceId() != kPip) continue;
    for (int32_t i = 0; i < controls.count; ++i) {
      auto* pip = dynamic_cast<CPipControl*>(controls.data[i]);
      if (pip != nullptr && pip->GetWidget() == hovered) (void)ShowPipInfo(pip->row, pip->column);
    }
    break;
  }
  if (overlay_ == nullptr || fade_ == nullptr) return;
  const float value = fade_->IsRunning() != 0 ? fade_->GetValue() : fade_->GetCurrent();
  // Rounded and held to 0..255 before the conversion, since a negative value would become a huge
  // unsigned opacity.
  const uint32_t opacity = static_cast<uint32_t>(std::clamp<long>(std::lround(value), 0, 255));
  if (opacity > 0 && overlay_->IsVisible() == 0) overlay_->SetVisible(1, 0);
  // A fully faded overlay is hidden as well, not just transparent.
  if (opacity == 0 && overlay_->IsVisible() != 0) overlay_->SetVisible(0, 1);
  if (overlay_->GetOpacity() != opacity) overlay_->SetOpacity(opacity, 1);
}

// Centres the overlay on a pip, picks the side for the labels, fills them in and restarts the
// fade. The side has to be settled before the labels are placed, because SetInfoLabel positions
// them by labels_left_.
ResultCode CTN3SprayVariantPanel::ShowPipInfo(int32_t variant, int32_t input) {
  if (overlay_ == nullptr || pip_grid_ == nullptr) return kResultSuccess;
  if (variants_ == nullptr || inputs_ == nullptr) return kResultOutOfMemory;
  const int32_t inner_width = frame_ != nullptr ? frame_->GetWidth() - 4 : 0;
  const int32_t inner_height = frame_ != nullptr ? frame_->GetHeight() - 4 : 0;
  // The added one keeps the divisor above zero even when a list is empty.
  const int32_t column_step = inner_width / (columns_ + 1);
  const int32_t row_step = inner_height / (rows_ + 1);
  // The pip's centre in the grid, from the same step that Build used: with 20 pixel pips, input 3
  // gives 3 * 21 + 10 = 73.
  const int32_t x = input * (pip_width_ + 1) + pip_width_ / 2;
  const int32_t y = variant * (pip_height_ + 1) + pip_height_ / 2;
  const Point frame_at = frame_ != nullptr ? frame_->GetPosition() : Point{};
  (void)overlay_->SetPosition(x + frame_at.x - overlay_->GetWidth() / 2 + 1, y + frame_at.y - overlay_->GetHeight() / 2 + 1,
                              0);
  // The labels change sides near an edge to stay in view, and between the two zones they keep the
  // side they had. With an inner width of 400, x 73 puts them on the right, x 200 leaves them
  // there and x 310 moves them left. Testing labels_left_ avoids redrawing the ring on each
  // heartbeat.
  if (x < 100 && labels_left_ != 0) {
    (void)SetInfoSide(0, column_step / 2);
  } else if (x > inner_width - 100 && labels_left_ == 0) {
    (void)SetInfoSide(1, column_step / 2);
  }
  const float weight = QueryWeight(variant, input);
  vCString variant_name;
  vCString input_name;
  variants_->GetTextCopy(variant_name, variant);
  inputs_->GetTextCopy(input_name, input);
  vCString percent = PercentText(weight);
  percent += vCString(u"%");
  (void)SetInfoLabel(kVariantName, variant_name, column_step / 2, 0);
  (void)SetInfoLabel(kInputName, input_name, column_step / 2, -(3 * row_step) / 2);
  (void)SetInfoLabel(kWeightText, percent, column_step / 2, (3 * row_step) / 2);
  if (fade_ != nullptr) fade_->Start(255.0f, 0.0f, static_cast<float>(kFadeMilliseconds), 40.0f);
  // Shown at full opacity straight away instead of at the next heartbeat.
  if (overlay_->IsVisible() == 0) overlay_->SetVisible(1, 0);
  if (overlay_->GetOpacity() != 255u) overlay_->SetOpacity(255, 0);
  overlay_->InvalidateExtent(1);
  return kResultSuccess;
}

// Sets one label's text, fits its box to it and places it beside the overlay's centre. Offsets are
// measured from that centre; y_offset separates the three labels vertically.
ResultCode CTN3SprayVariantPanel::SetInfoLabel(uint32_t id, const vCString& text, int32_t x_offset, int32_t y_offset) {
  CWidget* label = overlay_ != nullptr ? overlay_->FindById(static_cast<int32_t>(id)) : nullptr;
  auto* rounded = dynamic_cast<CRoRectWidget*>(label);
  CTxWidget* caption = LabelText(rounded);
  if (rounded == nullptr || caption == nullptr) return kResultBadParameter;
  const ResultCode written = caption->SetText(text, 1, 0);
  if (written != kResultSuccess) return written;
  (void)rounded->SetWidth(caption->GetWidth() + 14, 0);
  const int32_t ow = overlay_->GetWidth();
  const int32_t oh = overlay_->GetHeight();
  const int32_t y = oh / 2 - rounded->GetHeight() / 2 + y_offset;
  // The box width must be set by now, as labels on the left are placed by their right edge. In an
  // overlay 300 wide, with offset 10 and a box of 60, the label starts at 80 on the left side or
  // at 160 on the right.
  const int32_t x = labels_left_ != 0 ? ow / 2 - x_offset - rounded->GetWidth() : ow / 2 + x_offset;
  (void)rounded->SetPosition(x, y, 0);
  return kResultSuccess;
}

// Records the side for the labels and redraws the horizontal lines that lead from the ring's ticks
// towards them. The side is stored first, so it holds even if the ring or its mask is missing.
ResultCode CTN3SprayVariantPanel::SetInfoSide(int32_t side, int32_t hook) {
  labels_left_ = side != 0 ? 1 : 0;
  auto* ring = overlay_ != nullptr ? dynamic_cast<CMaskWidget*>(overlay_->FindById(static_cast<int32_t>(kRingId))) : nullptr;
  CImage8* mask = ring != nullptr ? ring->GetImage() : nullptr;
  if (ring == nullptr) return kResultBadParameter;
  if (mask == nullptr || mask->HasPixels() == 0) return kResultSuccess;
  const int32_t p = static_cast<int32_t>(ring->GetUserData(0));
  const int32_t w = mask->GetWidth();
  const int32_t h = mask->GetHeight();
  // Both ranges include the two tick columns, so the line joins the tick. For a mask 80 wide and a
  // hook of 10, the left line covers columns 29 to 40 and the right one 39 to 50.
  const int32_t from = labels_left_ != 0 ? w / 2 - hook - 1 : w / 2 - 1;
  const int32_t to = labels_left_ != 0 ? w / 2 : w / 2 + hook;
  // Two rows at the outer end of each tick: 9 and 10 above, 69 and 70 below, for p = 20 and a
  // height of 80.
  for (int32_t y : {h / 2 - p - p / 2 - 1, h / 2 - p - p / 2, h / 2 + p + p / 2 - 1, h / 2 + p + p / 2}) {
    if (y < 0 || y >= h) continue;
    uint8_t* row = mask->GetPixels() + static_cast<intptr_t>(y) * mask->GetStoredRowBytes();
    // The whole row is rewritten, which erases the line of the previous side. The ring lies
    // between these rows and is not touched.
    for (int32_t x = 0; x < w; ++x) row[x] = x >= from && x <= to ? 255 : 0;
  }
  (void)ring->UpdateAndInvalidate(0);
  return kResultSuccess;
}

// ---- shade ----

ResultCode CTN3SprayVariantPanel::OnShadeChanged(int32_t shade) {
  (void)ApplyTextShade(shade);
  return kResultSuccess;
}

// Recolours the pips, headers and overlay for a shade, where 0 is the light one and any other
// value counts as dark. Widgets not yet built are skipped, so it can be called before Build.
ResultCode CTN3SprayVariantPanel::ApplyTextShade(int32_t shade) {
  const bool light = shade == 0;
  const uint32_t back = light ? 0xFFFFFFFFu : 0xFF303030u;
  if (pip_grid_ != nullptr) {
    for (int32_t i = 0; i < pip_grid_->GetChildCount(); ++i) {
      if (auto* pip = dynamic_cast<CCoWidget*>(pip_grid_->GetChild(i))) pip->SetColour(back, 0);
    }
  }
  for (const vCArray<CTN5BorderlessButton*>* headers : {&row_headers_, &column_headers_}) {
    for (int32_t i = 0; i < headers->count; ++i) {
      // Entries are null where BuildHeaders could not make a button.
      CWidget* label = headers->data[i] != nullptr ? headers->data[i]->GetWidget() : nullptr;
      if (label == nullptr) continue;
      if (auto* cell = dynamic_cast<CCoWidget*>(label->GetParent())) cell->SetColour(back, 0);
      if (auto* text = dynamic_cast<CCoWidget*>(label)) text->SetColour(light ? 0xFF000000u : 0xFFFFFFFFu, 0);
    }
  }
  if (overlay_ != nullptr) {
    for (int32_t i = 0; i < overlay_->GetChildCount(); ++i) {
      CWidget* child = overlay_->GetChild(i);
      if (auto* label = dynamic_cast<CRoRectWidget*>(child)) {
        (void)label->SetFillColour(light ? 0xFF000000u : 0xFFFFFFFFu, 0, 1);
        if (CTxWidget* text = LabelText(label)) text->SetColour(light ? 0xFFFFFFFFu : 0xFF000000u, 0);
      } else if (auto* ring = dynamic_cast<CMaskWidget*>(child)) {
        ring->SetColour(light ? 0xFF000000u : 0xFFFFFFFFu, 0);
      }
    }
  }
  return kResultSuccess;
}
