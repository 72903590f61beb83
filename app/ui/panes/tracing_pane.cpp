/*
 * Shows the tracing image's state and passes the user's changes on, keeping no copy of that state
 * in the pane. Values are fetched over the backbone with Ask, and notices reaching OnMessage run
 * the Update methods again. Setup runs the same methods with null or -1, which makes them ask for
 * the current values. Button and slider actions leave as commands or a backbone message. The
 * Update methods look their widgets and controls up afresh and return when one is absent, because
 * Build can succeed without having made them.
 */
#include "app/ui/panes/tracing_pane.h"

#include <algorithm>

#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/push_button.h"
#include "app/ui/controls/slider.h"
#include "app/ui/panes/pane_placement.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/text_list.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_resources.h"
#include "framework/imaging/image_scaling.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/rounded_rect_widget.h"
#include "framework/ui/widget.h"

namespace {

using namespace tracing_pane;

constexpr uint32_t kTracingImageSet = 0xFF00002Du;
constexpr uint32_t kTracingShown = 0xFF00002Eu;     // 0: into an int32; 1: the value itself
constexpr uint32_t kTracingImage = 0xFF000030u;     // 0: into a CImage*
constexpr uint32_t kTracingImageGone = 0xFF000031u;
constexpr uint32_t kTracingMode = 0xFF000032u;      // 0: into an int32; 1: the new mode's address
constexpr uint32_t kTracingOpacity = 0xFF000033u;   // 0: into a float; 1: the new opacity's address
constexpr uint32_t kTracingTransform = 0xFF001149u;
constexpr uint32_t kFrontPaintingChanged = 0xFF00120Au;

constexpr CommandId kToggleTraceVisibility = 0xB2DFA108u;
constexpr CommandId kLoadTracingImage = 0xB2DFA109u;
constexpr CommandId kSetTraceOpacity = 0xB2DFA1E4u;

constexpr int32_t kPlaceholderImage = 112116;
constexpr int32_t kShownPicture = 130053;
constexpr int32_t kTransformPicture = 120162;
constexpr uint32_t kShownTip = 0xB2D05F3Eu;
constexpr uint32_t kTransformTip = 0xB2D05F3Fu;
constexpr uint32_t kOpacityLabel = 0xB2D05E65u;
constexpr uint32_t kPaneNotMadeText = 0xB2D05ED7u;

// Sends the answer's address split into two halves, and the receiver writes through it. If nobody
// answers, the variable keeps what it held, so callers set a sensible default first.
template <typename T>
ResultCode Ask(vCCmdTarget* asking, uint32_t message, T* answer) {
  const int64_t param = ParamFromPointer(answer);
  return asking->SendToBackbone(message, asking, ParamLow(param), ParamHigh(param));
}

void SetAreaColour(CWidget* widget, int32_t shade, int32_t refresh) {
  const uint32_t colour = shade != 0 ? pane_colour::kRowDark : pane_colour::kRowLight;
  // The rounded type is tried first, so a widget that is both types takes its colour through
  // SetFillColour. A null widget fails both casts and is left alone.
  if (auto* rounded = dynamic_cast<CRoRectWidget*>(widget)) {
    (void)rounded->SetFillColour(colour, 1, 0);
  } else if (auto* coloured = dynamic_cast<CCoWidget*>(widget)) {
    coloured->SetColour(colour, 0);
  }
  if (widget != nullptr && refresh != 0) widget->InvalidateFrame(1);
}

}  // namespace

TracePreviewSize FitTracePreview(int32_t area_width, int32_t area_height, int32_t image_width,
                                 int32_t image_height) {
  TracePreviewSize size{image_width, image_height};
  // An image without a size gets one pixel a side, which also keeps zero out of the divisions
  // below.
  if (image_width <= 0 || image_height <= 0) return {1, 1};
  area_width = std::max(area_width, 1);
  area_height = std::max(area_height, 1);
  if (image_width > area_width || image_height > area_height) {
    const float across = static_cast<float>(area_width) / static_cast<float>(image_width);
    const float down = static_cast<float>(area_height) / static_cast<float>(image_height);
    // The smaller factor decides. An image of 400 by 100 in an area of 100 by 50 gives 0.25 across
    // and 0.5 down, so the width becomes 100 and the height 100 * 100 / 400 = 25. The floats only
    // choose the side; the sizes come from integers, widened to 64 bits so that the product cannot
    // overflow.
    if (down > across) {
      size.width = area_width;
      size.height = static_cast<int32_t>(static_cast<int64_t>(area_width) * image_height / image_width);
    } else {
      size.height = area_height;
      size.width = static_cast<int32_t>(static_cast<int64_t>(area_height) * image_width / image_height);
    }
  }
  // A very long image would round a side away to nothing.
  size.width = std::max(size.width, 1);
  // For example, 10000 by 10 in an area of 100 by 100 gives a height of 100 * 10 / 10000 = 0,
  // raised here to 1.
  size.height = std::max(size.height, 1);
  return size;
}

CTN3TracingPane::CTN3TracingPane() {
  paneId = kPaneId;
  titleStringId = kPaneId;
  panelStateId = static_cast<int32_t>(0xFF003E8Eu);
  resizable = 0;
  modal = 0;
  hasButtonBar = 0;
  hasOptionsButton = 1;
}

// Only a missing placeholder image makes this fail. Without the preview area or its load button
// the error is reported and success returned, with the two buttons and the slider not made.
ResultCode CTN3TracingPane::Build(int32_t, int32_t) {
  if (LoadImageResource(kPlaceholderImage, nullptr, nullptr) == nullptr) return kResultCreateFailed;
  CWidget* area = contentWidget != nullptr ? contentWidget->FindById(kPreviewArea) : nullptr;
  if (area == nullptr) {
    ReportControlError(kResultResourceNotFound, kPaneNotMadeText);
    return kResultSuccess;
  }
  CTN5BorderlessButton* load = AddBorderlessButton(area, -1, 0, -1);
  if (load == nullptr) {
    ReportControlError(kResultResourceNotFound, kPaneNotMadeText);
    return kResultSuccess;
  }
  load->SetCommand(kLoadTracingImage, 0);
  if (CWidget* placeholder = area->FindById(kPlaceholder)) (void)textWidgets.Add(placeholder);
  SetAreaColour(area, shade, 0);

  const struct {
    int32_t id;
    int32_t picture;
    uint32_t tip;
  } buttons[] = {{kShownButton, kShownPicture, kShownTip}, {kTransformButton, kTransformPicture, kTransformTip}};
  for (const auto& entry : buttons) {
    CWidget* widget = contentWidget->FindById(entry.id);
    // A missing widget costs only its own button; the loop goes on to the next.
    if (widget == nullptr) continue;
    auto* button = new CTN3PushButton();
    if (button == nullptr) continue;
    button->SetToolTipText(LoadAppString(entry.tip));
    // The id passed last is the one OnButton compares and FindControl looks up. A button that
    // cannot be attached or added is destroyed here, and the pane goes on without it.
    if (button->Attach(widget, this, entry.picture, 0, entry.id) != kResultSuccess || controls.Add(button) != kResultSuccess) {
      button->destroy(1);
      continue;
    }
  }
  if (CWidget* slider = contentWidget->FindById(kOpacitySlider)) {
    CTN4SliderCreator creator(-1, 1, 1, 0.0f, 1.0f);
    creator.label = LoadAppString(kOpacityLabel);
    (void)AddSlider(slider, creator);
  }
  return kResultSuccess;
}

// A set of 0 marks a question, whose parameters hold the address for an answer; read as a notice,
// that address would be taken for a new value.
ResultCode CTN3TracingPane::OnMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t set) {
  // The same ids ask for the values; only the notices are followed.
  if (set == 0) return kResultSuccess;
  switch (message) {
    case kTracingImageSet:
    case kTracingImageGone:
      UpdateTraceOpacity(-1.0f, 0);
      // Only the image-set notice carries an image, so the parameters of the other are not read as
      // a pointer. Null makes the preview ask for whatever image there is now.
      UpdateTracePreview(message == kTracingImageSet ? PointerFromParam<CImage>(low, high) : nullptr, 1);
      return kResultSuccess;
    case kFrontPaintingChanged:
      UpdateTraceOpacity(-1.0f, 0);
      UpdateTracePreview(nullptr, 1);
      return kResultSuccess;
    case kTracingShown:
      // The value in the notice is not used; the mark is asked for again.
      UpdateTraceShownMark(1);
      return kResultSuccess;
    case kTracingMode:
      if (const int32_t* mode = PointerFromParam<const int32_t>(low, high)) UpdateTraceTransformButton(*mode, 1);
      return kResultSuccess;
    case kTracingOpacity:
      if (const float* opacity = PointerFromParam<const float>(low, high)) UpdateTraceOpacity(*opacity, 1);
      return kResultSuccess;
    default:
      return kResultSuccess;
  }
}

ResultCode CTN3TracingPane::OnShadeChanged(int32_t new_shade) {
  // Paints with the shade passed in, where Build uses the member.
  SetAreaColour(contentWidget != nullptr ? contentWidget->FindById(kPreviewArea) : nullptr, new_shade, 1);
  return kResultSuccess;
}

ResultCode CTN3TracingPane::Setup(int32_t, int32_t, int32_t, int32_t) {
  // Null and -1 stand for "ask", so each opening starts from the current values and not from those
  // of the last one.
  UpdateTracePreview(nullptr, 0);
  UpdateTraceOpacity(-1.0f, 0);
  UpdateTraceShownMark(0);
  UpdateTraceTransformButton(-1, 0);
  return kResultSuccess;
}

ResultCode CTN3TracingPane::GetPlacement(CTN5PanePositioner* positioner) { return PlaceAtCursor(positioner); }

ResultCode CTN3TracingPane::OnButton(CTN3Control* control, Point) {
  if (control == nullptr) return kResultSuccess;
  // No mark is changed here: UpdateTraceShownMark sets it when the kTracingShown notice arrives.
  if (control->GetControlId() == kShownButton) {
    if (CTN3UIManager* ui = GetAppUIManager()) (void)ui->ExecuteCommand(kToggleTraceVisibility, 0, 0, this, 0);
  } else if (control->GetControlId() == kTransformButton) {
    (void)SendToBackboneFlagged(kTracingTransform, this, 0, 0);
  }
  return kResultSuccess;
}

ResultCode CTN3TracingPane::OnValueChanged(CTN3Control* control, float value, int32_t) {
  if (control == nullptr || control->GetControlId() != kOpacitySlider) return kResultSuccess;
  if (CTN3UIManager* ui = GetAppUIManager()) {
    // The address is that of this call's own parameter, so it is good only until the method
    // returns and must not be kept by the command.
    const int64_t param = ParamFromPointer(&value);
    (void)ui->ExecuteCommand(kSetTraceOpacity, ParamLow(param), ParamHigh(param), nullptr, 0);
  }
  return kResultSuccess;
}

ResultCode CTN3TracingPane::OnOptionsButton(CTN3Control* control, int64_t) {
  CTN3UIManager* ui = GetAppUIManager();
  CTextList* menu = ui != nullptr ? ui->LoadUITextList(kOptionsMenu) : nullptr;
  ShowMenuAtCorner(menu, kOptionsMenu, control != nullptr ? control->GetWidget() : nullptr, nullptr, this);
  return kResultSuccess;
}

void CTN3TracingPane::UpdateTracePreview(CImage* image, int32_t refresh) {
  CWidget* preview = contentWidget != nullptr ? contentWidget->FindById(kPreview) : nullptr;
  CWidget* placeholder = contentWidget != nullptr ? contentWidget->FindById(kPlaceholder) : nullptr;
  if (preview == nullptr || placeholder == nullptr) return;
  if (image == nullptr) (void)Ask(this, kTracingImage, &image);
  // An image with no width or height counts as no image.
  if (image == nullptr || image->GetWidth() <= 0 || image->GetHeight() <= 0) {
    preview->SetVisible(0, 0);
    placeholder->SetVisible(1, 0);
    if (refresh != 0) placeholder->GetParent()->InvalidateFrame(1);
    return;
  }
  CWidget* area = preview->GetParent();
  // The fit leaves two pixels of the area free each way: an area of 202 by 102 offers 200 by 100,
  // where an image of 800 by 200 becomes 200 by 50.
  const TracePreviewSize size = FitTracePreview(area->GetWidth() - 2, area->GetHeight() - 2, image->GetWidth(),
                                                image->GetHeight());
  (void)preview->SetSize(size.width, size.height, 0);
  if (auto* picture = dynamic_cast<CImWidget*>(preview)) {
    CImage* shown = picture->GetImage();
    // The pixels are scaled into the preview widget's own image, so the widget is not handed the
    // tracing image itself. Both must hold pixels, or the step is skipped.
    if (shown != nullptr && shown->HasPixels() != 0 && image->HasPixels() != 0) (void)ResampleImage(shown, image);
  }
  preview->InvalidateFrame(0);
  placeholder->SetVisible(0, 0);
  preview->SetVisible(1, 0);
  if (refresh != 0) area->InvalidateFrame(1);
}

void CTN3TracingPane::UpdateTraceOpacity(float opacity, int32_t refresh) {
  CTN3Control* slider = FindControl(kOpacitySlider);
  if (slider == nullptr) return;
  CImage* image = nullptr;
  (void)Ask(this, kTracingImage, &image);
  (void)slider->SetActive(image != nullptr ? 1 : 0, 1, 0);
  // Only -1 asks; a given opacity is used as it is. If the question fails, the slider keeps its
  // old value, but it has already been switched on or off to match the image.
  if (opacity == -1.0f && Ask(this, kTracingOpacity, &opacity) != kResultSuccess) return;
  const int64_t param = ParamFromPointer(&opacity);
  (void)slider->HandleMessage(pane_msg::kSetValue, this, ParamLow(param), ParamHigh(param), 1);
  if (refresh != 0 && IsShown() && contentWidget != nullptr) contentWidget->InvalidateFrame(1);
}

void CTN3TracingPane::UpdateTraceShownMark(int32_t refresh) {
  CTN3Control* button = FindControl(kShownButton);
  if (button == nullptr) return;
  // Without an answer the image counts as shown.
  int32_t shown = 1;
  (void)Ask(this, kTracingShown, &shown);
  (void)button->SelectChildItem(shown != 0 ? 0 : 1, refresh);
}

void CTN3TracingPane::UpdateTraceTransformButton(int32_t mode, int32_t refresh) {
  // If nobody answers, the mode stays -1, which is neither 3 nor 4, and the button is switched
  // off.
  if (mode == -1) (void)Ask(this, kTracingMode, &mode);
  CTN3Control* button = FindControl(kTransformButton);
  if (button == nullptr) return;
  // Only an image laid freely (alone or tiled) has a place to transform.
  (void)button->SetActive(mode == 3 || mode == 4 ? 1 : 0, 1, refresh);
}
