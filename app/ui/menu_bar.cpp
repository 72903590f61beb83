#include "app/ui/menu_bar.h"

#include <algorithm>
#include <cmath>

#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/text_edit.h"
#include "app/ui/panes/pane_helpers.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_messages.h"
#include "framework/core/wide_string.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/text_widgets/text_edit_widget.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/rounded_rect_widget.h"
#include "framework/ui/widget.h"

namespace {

using namespace menu_bar;

constexpr uint32_t kToolSize = 0xFF00002Au;       // 0: into a float
constexpr uint32_t kToolHasSize = 0xFF00110Fu;    // 0: into an int32
constexpr uint32_t kViewZoom = 0xFF00106Bu;       // 0: into a float; 1: the new zoom
constexpr uint32_t kCanvasResized = 0xFF001081u;
constexpr uint32_t kFrontPaintingRenamed = 0xFF00109Cu;
constexpr uint32_t kFrontPaintingChanged = 0xFF00120Au;  // another painting in front
constexpr uint32_t kToolSettingChanged = 0xFF00105Au;
constexpr uint32_t kUnitText = 0xB2D05F10u;
constexpr float kButtonHoverOpacity = 180.0f;
constexpr uint32_t kDarkBar = 0xF0303030u;
constexpr uint32_t kLightBar = 0xF0FFFFFFu;

vCString HundredthsText(float value) {
  char16_t digits[16];
  FormatWide(digits, 16, u"%d", static_cast<int32_t>(std::lround(value * 100.0f)));
  vCString text(digits);
  text.Append(LoadAppString(kUnitText));
  return text;
}

// A text field shows the text in its entry, another control in its widget.
void ShowText(CTN2Control* field, const vCString& text, int32_t refresh) {
  const auto* edit = dynamic_cast<const CTN3TextEdit*>(field);
  if (CTxEdWidget* entry = edit != nullptr ? edit->GetEntry() : nullptr) {
    (void)entry->SetText(text, 1, refresh);
  } else if (auto* caption = dynamic_cast<CTxWidget*>(field->GetWidget())) {
    (void)caption->SetText(text, 1, refresh);
  }
}

bool IsEditing(const CTN2Control* field) {
  const auto* edit = dynamic_cast<const CTN3TextEdit*>(field);
  return edit != nullptr && edit->GetEntry() != nullptr && TopModalWidget() == edit->GetEntry();
}

}  // namespace

void ShowToolSizeText(CTN2Control* field, int32_t has_size, float size, int32_t refresh) {
  if (field == nullptr) return;
  ShowText(field, has_size != 0 ? HundredthsText(size) : vCString(u"---"), refresh);
  (void)field->SetActive(has_size != 0 ? 1 : 0, 1, refresh);
}

ResultCode SendTypedZoom(vCCmdTarget* from, const vCString& text) {
  if (from == nullptr || !text.IsInteger()) return kResultSuccess;
  float zoom = static_cast<float>(std::clamp(text.ToInt(), 5, 800)) / 100.0f;
  const int64_t sent = ParamFromPointer(&zoom);
  return from->SendToBackboneFlagged(kViewZoom, from, ParamLow(sent), ParamHigh(sent));
}

CTN5MenuBar::CTN5MenuBar(vCCmdTarget* owner) : bar_owner_(owner) {}

CTN5MenuBar::~CTN5MenuBar() {
  for (int32_t i = 0; i < controls_.count; ++i) controls_.data[i]->destroy(1);
  controls_.Free();
}

CTN2Control* CTN5MenuBar::FindControl(int32_t control_id) const {
  for (int32_t i = 0; i < controls_.count; ++i)
    if (controls_.data[i]->GetControlId() == control_id) return controls_.data[i];
  return nullptr;
}

ResultCode CTN5MenuBar::AttachField(int32_t id) {
  CWidget* widget = root_->FindById(id);
  if (widget == nullptr) return kResultResourceNotFound;
  auto* field = new CTN3TextEdit();
  if (field == nullptr) return kResultOutOfMemory;
  if (field->Attach(widget, this, 0, 0, id) != kResultSuccess || controls_.Add(field) != kResultSuccess) {
    field->destroy(1);
    return kResultCreateFailed;
  }
  if (CTxEdWidget* entry = field->GetEntry()) {
    entry->SetLeftDownHandler(&CTN5MenuBar::OnFieldClick, this);
    entry->SetKeyDownHandler(&CTN5MenuBar::OnFieldKey, this);
    entry->SetMessageHandler(&CTN5MenuBar::OnFieldMessage, this);
    entry->AddEventMask(kMaskLeft | kMaskKeys | kMaskMessage, 1);
  }
  return kResultSuccess;
}

ResultCode CTN5MenuBar::Build(CWidget* root, int32_t full) {
  if (root == nullptr) return kResultBadParameter;
  root_ = root;
  if (auto* strip = dynamic_cast<CRoRectWidget*>(root_))
    (void)strip->SetCorners(kNoLeftPanel | kNoRightPanel, 0, 0);
  if (CWidget* widget = root_->FindById(kMenuButton)) {
    auto* button = new CTN5BorderlessButton();
    if (button != nullptr) {
      button->SetHoverOpacity(kButtonHoverOpacity);
      if (button->Attach(widget, this, 0, 0, kMenuButton) != kResultSuccess || controls_.Add(button) != kResultSuccess)
        button->destroy(1);
    }
  }
  if (full != 0) {
    (void)AttachField(kToolSizeField);
  } else {
    LeaveOutToolSize();
  }
  (void)AttachField(kZoomField);
  LayoutSections(-1);
  return kResultSuccess;
}

void CTN5MenuBar::LeaveOutToolSize() {
  CWidget* size_label = root_->FindById(kToolSizeLabel);
  CWidget* size_field = root_->FindById(kToolSizeField);
  CWidget* zoom_label = root_->FindById(kZoomLabel);
  CWidget* zoom_field = root_->FindById(kZoomField);
  // The zoom moves up into the place the size leaves.
  if (size_label != nullptr && zoom_label != nullptr) {
    const float shift = zoom_label->GetLayoutSpec().x_value - size_label->GetLayoutSpec().x_value;
    for (CWidget* part : {zoom_label, zoom_field}) {
      if (part == nullptr) continue;
      part->GetLayoutSpec().x_value -= shift;
      (void)part->Layout(0);
    }
  }
  for (CWidget* part : {size_label, size_field}) {
    if (part != nullptr) part->SetVisible(0, 0);
  }
}

void CTN5MenuBar::RefreshAll() {
  if (root_ == nullptr) return;
  CTN3UIManager* ui = GetAppUIManager();
  SetShade(ui != nullptr ? ui->GetUILightingMode() : 0, 0);
  (void)UpdateToolSizeText(-1.0f, nullptr, 0);
  (void)UpdateZoomText(-1.0f);
  LayoutSections(0);
  PositionSections(-1);
  root_->InvalidateFrame(1);
}

void CTN5MenuBar::LayoutSections(int32_t section) {
  // The strip's layout places its parts by their anchors at its width.
  if (root_ != nullptr) (void)root_->Layout(0);
  PositionSections(section);
}

void CTN5MenuBar::PositionSections(int32_t) {}

void CTN5MenuBar::SetPaneButtonVisible(CTN5Pane*, int32_t, int32_t) {}

void CTN5MenuBar::SetRoundedCorners(int32_t first, int32_t second) {
  auto* strip = dynamic_cast<CRoRectWidget*>(root_);
  if (strip == nullptr) return;
  uint32_t corners = strip->GetCorners() & ~(kNoLeftPanel | kNoRightPanel);
  if (first != 0) corners |= kNoLeftPanel;
  if (second != 0) corners |= kNoRightPanel;
  (void)strip->SetCorners(corners, 0, 0);
  root_->InvalidateFrame(1);
}

int32_t AskToolSize(vCCmdTarget* asking, float* size, int32_t has_size) {
  const int64_t asked = ParamFromPointer(&has_size);
  (void)asking->SendToBackbone(kToolHasSize, asking, ParamLow(asked), ParamHigh(asked));
  if (*size == -1.0f) {
    const int64_t current = ParamFromPointer(size);
    (void)asking->SendToBackbone(kToolSize, asking, ParamLow(current), ParamHigh(current));
  }
  return has_size;
}

ResultCode CTN5MenuBar::UpdateToolSizeText(float size, CTN2Control* control, int32_t refresh) {
  const int32_t has_size = AskToolSize(this, &size, 1);
  CTN2Control* field = control != nullptr ? control : FindControl(kToolSizeField);
  if (field == nullptr) return kResultResourceNotFound;
  // What the user is typing stays until the edit ends.
  if (IsEditing(field)) return kResultSuccess;
  ShowToolSizeText(field, has_size, size, refresh);
  return kResultSuccess;
}

ResultCode CTN5MenuBar::UpdateZoomText(float zoom) {
  if (zoom == -1.0f) {
    const int64_t current = ParamFromPointer(&zoom);
    (void)SendToBackbone(kViewZoom, this, ParamLow(current), ParamHigh(current));
  }
  CTN2Control* field = FindControl(kZoomField);
  if (field == nullptr) return kResultResourceNotFound;
  if (!IsEditing(field)) ShowText(field, HundredthsText(zoom), 1);
  return kResultSuccess;
}

void CTN5MenuBar::SetShade(int32_t shade, int32_t refresh) {
  if (root_ == nullptr || shade == shade_) return;
  shade_ = shade;
  if (auto* strip = dynamic_cast<CRoRectWidget*>(root_)) (void)strip->SetFillColour(shade != 0 ? kDarkBar : kLightBar, 0, 0);
  // The strip's own labels and the menu button's text are black on the
  // light bar, white on the dark one.
  const int32_t black_white = shade != 0 ? 1 : 0;
  for (int32_t i = 0; i < root_->GetChildCount(); ++i) {
    CWidget* child = root_->GetChild(i);
    if (FindControl(child->GetResourceId()) != nullptr && child->GetResourceId() != kMenuButton) continue;
    if (child->GetTypeTag() == WidgetTypeTag::kTxWidget) SetWidgetColourBlackWhite(child, black_white);
    for (int32_t j = 0; j < child->GetChildCount(); ++j) {
      if (child->GetChild(j)->GetTypeTag() == WidgetTypeTag::kTxWidget)
        SetWidgetColourBlackWhite(child->GetChild(j), black_white);
    }
  }
  for (int32_t i = 0; i < controls_.count; ++i) (void)controls_.data[i]->SetShade(shade, 0);
  if (refresh != 0) root_->InvalidateFrame(1);
}

CTN3TextEdit* CTN5MenuBar::FieldOfEntry(const CWidget* entry) const {
  for (const int32_t id : {kToolSizeField, kZoomField}) {
    auto* field = dynamic_cast<CTN3TextEdit*>(FindControl(id));
    if (field != nullptr && field->GetEntry() == entry) return field;
  }
  return nullptr;
}

int32_t CTN5MenuBar::OnFieldClick(void* bar, CWidget* widget, CWidget** out, Point point) {
  auto* self = static_cast<CTN5MenuBar*>(bar);
  CTN3TextEdit* field = self != nullptr ? self->FieldOfEntry(widget) : nullptr;
  return field != nullptr ? self->FieldClick(field, out, point) : 0;
}

int32_t CTN5MenuBar::OnFieldKey(void* bar, CWidget* widget, CWidget** out, int32_t key) {
  auto* self = static_cast<CTN5MenuBar*>(bar);
  CTN3TextEdit* field = self != nullptr ? self->FieldOfEntry(widget) : nullptr;
  return field != nullptr ? self->FieldKey(field, out, key) : 0;
}

int32_t CTN5MenuBar::OnFieldMessage(void* bar, CWidget* widget, uint32_t message, CWidget*, int32_t, int32_t) {
  auto* self = static_cast<CTN5MenuBar*>(bar);
  CTN3TextEdit* field = self != nullptr ? self->FieldOfEntry(widget) : nullptr;
  const bool pressed_outside =
      message == kPressedOutsideLeft || message == kPressedOutsideMiddle || message == kPressedOutsideRight;
  if (field == nullptr || !pressed_outside || TopModalWidget() != widget) return 0;
  self->EndFieldEdit(field, true);
  return 1;
}

int32_t CTN5MenuBar::FieldClick(CTN3TextEdit* field, CWidget** out, Point point) {
  CTxEdWidget* entry = field->GetEntry();
  if (TopModalWidget() == entry) return entry->OnLeftDown(out, point);
  if (field->IsActive() == 0) return 0;
  if (out != nullptr) *out = entry;
  // The number alone is edited, and only digits may be typed.
  vCString shown;
  field->GetText(shown);
  (void)entry->SetText(vCString(shown.ToInt()), 1, 0);
  entry->SetNumeric(1, 0);
  BeginEntryEdit(entry);
  return 1;
}

int32_t CTN5MenuBar::FieldKey(CTN3TextEdit* field, CWidget** out, int32_t key) {
  CTxEdWidget* entry = field->GetEntry();
  if (TopModalWidget() != entry) return entry->OnKeyDown(out, key);
  if (key == 13 || key == 27) {
    if (out != nullptr) *out = entry;
    EndFieldEdit(field, key == 13);
    return 1;
  }
  return entry->OnKeyDown(out, key);
}

void CTN5MenuBar::EndFieldEdit(CTN3TextEdit* field, bool commit) {
  FinishEntryEdit(field->GetEntry());
  field->GetEntry()->SetNumeric(0, 0);
  if (commit && bar_owner_ != nullptr) {
    vCString typed;
    field->GetText(typed);
    const int64_t param = ParamFromPointer(&typed);
    (void)bar_owner_->HandleMessage(ui_msg::kStringAnswer, field, ParamLow(param), ParamHigh(param), 1);
  }
  // The field shows what holds now: the value the owner set, or the one
  // before the edit.
  if (field->GetControlId() == kToolSizeField) {
    (void)UpdateToolSizeText(-1.0f, field, 1);
  } else {
    (void)UpdateZoomText(-1.0f);
  }
}

ResultCode CTN5MenuBar::HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) {
  const bool shown = root_ != nullptr && root_->IsVisible() != 0;
  switch (message) {
    case control_msg::kPressed: {
      // Only the bar's own buttons; the fields take their presses themselves.
      const auto* control = dynamic_cast<const CTN2Control*>(sender);
      if (control == nullptr || FindControl(control->GetControlId()) != control) return kResultSuccess;
      return bar_owner_ != nullptr ? bar_owner_->HandleMessage(message, sender, low, high, set) : kResultSuccess;
    }
    case kToolSize:
      if (set != 0 && shown) {
        if (const float* size = PointerFromParam<const float>(low, high)) (void)UpdateToolSizeText(*size, nullptr, 1);
      }
      return kResultSuccess;
    case ui_msg::kCurrentToolChanged:
    case kToolSettingChanged:
      if (shown) (void)UpdateToolSizeText(-1.0f, nullptr, 1);
      return kResultSuccess;
    case kViewZoom:
      if (set != 0 && shown) {
        if (const float* zoom = PointerFromParam<const float>(low, high)) (void)UpdateZoomText(*zoom);
      }
      return kResultSuccess;
    case kCanvasResized:
      if (shown) (void)UpdateZoomText(-1.0f);
      return kResultSuccess;
    case kFrontPaintingRenamed:
    case kFrontPaintingChanged:
      (void)UpdateZoomText(-1.0f);
      return kResultSuccess;
    case ui_msg::kInterfaceTint:
      if (const uint32_t* colour = PointerFromParam<const uint32_t>(low, high)) {
        for (int32_t i = 0; i < controls_.count; ++i) (void)controls_.data[i]->SetUIColour(*colour, 1);
      }
      return kResultSuccess;
    case ui_msg::kUILightingMode:
      SetShade(low, 1);
      return kResultSuccess;
    default:
      return kResultSuccess;
  }
}
