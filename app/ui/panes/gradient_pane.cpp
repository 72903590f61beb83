/*
 * Edits a private copy of a gradient through markers on two strips, a panel of controls for the
 * selected marker and a rendered preview. LoadGradient replaces the copy, fills it up to two stops
 * of each kind and rebuilds the markers; clicks, drags, sliders, menu choices and picked colours
 * then change the copy and redraw. Markers refer to stops by id and the gradient holds the order,
 * so positions and neighbours are looked up again after each change. Work that needs another pane
 * is started by a command and finished when its answer arrives in OnMessage. The edited gradient
 * is sent to the backbone just when the pane closes with OK.
 */
#include "app/ui/panes/gradient_pane.h"

#include <algorithm>
#include <cmath>

#include "app/document/resource_collection.h"
#include "app/ui/backbone_requests.h"
#include "app/ui/command_table.h"
#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/push_button.h"
#include "app/ui/controls/slider.h"
#include "app/ui/gradient_services.h"
#include "app/ui/pods/pod.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/error_report.h"
#include "framework/core/file_messages.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_utils.h"
#include "framework/core/folder_ref.h"
#include "framework/core/mem_file.h"
#include "framework/core/path.h"
#include "framework/core/string_table.h"
#include "framework/core/text_list.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/app_base.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/rounded_rect_widget.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_resource.h"
#include "platform/clock.h"

using namespace gradient_pane;

namespace gradient_pane {

// The marker's centre runs from 10 to strip_width - 11. A strip 221 wide with a marker 11 wide at
// location 0.5 gives 200 * 0.5 + 10 - 5 = 105, which puts the centre at 110.
int32_t MarkerLeft(float location, int32_t strip_width, int32_t marker_width) {
  return static_cast<int32_t>(
      std::nearbyint((strip_width - 21) * location + 10.0f - static_cast<float>((marker_width - 1) / 2)));
}

// Positions outside the ramp are held at its ends, so a drag can leave the strip without losing
// the stop. With a width of 220 the span is 200: x 60 gives 0.25, x -5 gives 0 and x 400 gives 1.
// A strip too narrow to have a span gives 0.
float DraggedLocation(int32_t x, int32_t holder_width) {
  const int32_t span = holder_width - 20;
  if (span <= 0) return 0.0f;
  return static_cast<float>(std::min(std::max(x - 10, 0), span)) / static_cast<float>(span);
}

// Unlike a drag, a click beside the ramp is refused with -1, which AddStopAt tests for. With a
// width of 220, x 60 gives 0.25 and x 9 gives -1.
float ClickedLocation(int32_t x, int32_t strip_width) {
  const int32_t span = strip_width - 20;
  if (span <= 0) return -1.0f;
  const float t = static_cast<float>(x - 10) / static_cast<float>(span);
  return t < 0.0f || t > 1.0f ? -1.0f : t;
}

// The midpoint is a fraction of the gap between the two stop markers' facing edges. With edges at
// 40 and 100, midpoint 0.5 and a marker 9 wide the left is 60 * 0.5 + 40 - 4 = 66, so the centre
// lies at 70.
int32_t MidpointLeft(int32_t previous_right, int32_t left, float midpoint, int32_t marker_width) {
  return static_cast<int32_t>(
      std::nearbyint(static_cast<float>(left - previous_right) * midpoint + previous_right - marker_width / 2));
}

}  // namespace gradient_pane

namespace {

constexpr int32_t kDeleteKey = 127;
constexpr int32_t kTabKey = 9;
constexpr uint32_t kTitleString = 0xB2D060C4u;
constexpr uint32_t kLoadFailed = 0xB2D05EF2u;
constexpr uint32_t kSaveFailed = 0xB2D05EEAu;
constexpr uint32_t kGradientExtension = 150154;
constexpr CommandId kShowAddItemToCategory = 0xB2DFA1D5u;
constexpr CommandId kShowGradientCollection = 0xB2DFA1F4u;
constexpr uint32_t kSelectedBorder = 0xFF000000u;
constexpr uint32_t kNormalBorder = 0xFF606060u;
// The label strings of the sliders.
constexpr uint32_t kColourLocationLabel = 0xB2D060CCu;
constexpr uint32_t kOpacityLocationLabel = 0xB2D060CDu;
constexpr uint32_t kMidpointLabel = 0xB2D060CEu;
constexpr uint32_t kOpacityLabel = 0xB2D05E65u;
constexpr uint32_t kDeleteLabel = 0xB2D05FFDu;

// A NaN is unequal to itself and becomes 0; std::clamp would let it through.
float Unit(float value) { return value == value ? std::clamp(value, 0.0f, 1.0f) : 0.0f; }

uint32_t Byte(float value) { return static_cast<uint32_t>(std::nearbyint(Unit(value) * 255.0f)); }

// Packs the colour as ARGB with full alpha: red 1, green 0.5 and blue 0 give bytes 255, 128 and 0,
// so 0xFFFF8000.
uint32_t Opaque(const GradientRGB& c) { return 0xFF000000u | (Byte(c.red) << 16) | (Byte(c.green) << 8) | Byte(c.blue); }

vCString StringText(uint32_t id) {
  vCString text;
  GetResourceString(text, id, 0);
  return text;
}

int32_t StopType(const void* stop) {
  // Both stop records keep their type word at the same place after the
  // location, midpoint and id.
  return static_cast<const CTNGradientPoint*>(stop)->stopType;
}

template <typename T>
void RemoveFrom(vCArray<T*>& list, const T* item) {
  // Runs backwards so that a removal does not move an unchecked entry past the index. The item
  // itself is not deleted here.
  for (int32_t i = list.count - 1; i >= 0; --i) {
    if (list.data[i] == item) list.RemoveAt(i);
  }
}

void BringToFront(CWidget* widget) {
  if (widget != nullptr && widget->GetParent() != nullptr) (void)widget->MakeFirstChild(0);
}

}  // namespace

// ---- the markers ----

CTN4GradientPoint::CTN4GradientPoint(CWidget* widget_in, CTN4GradientPane* pane_in) : pane(pane_in), widget(widget_in) {}

// Binds the marker to a stop by id, not by pointer, so later changes to the gradient's list do not
// matter. A midpoint marker takes the id of the stop that ends its interval, the same id as its
// partner. The pane's gradient has to exist already, and for a midpoint the partner too, because
// the last step places the marker.
ResultCode CTN4GradientPoint::Attach(const void* stop, int32_t midpoint) {
  if (stop == nullptr || pane == nullptr || widget == nullptr) return kResultBadParameter;
  stopId = static_cast<const CTNGradientPoint*>(stop)->id;
  // The midpoint flag goes before the stop's own type: a midpoint marker is kMidpoint for colour
  // and opacity stops alike, and its partner tells which it is.
  type = midpoint != 0 ? kMidpoint : StopType(stop) == 1 ? kOpacityStop : kColourStop;
  widget->SetLeftDownHandler(&CTN4GradientPoint::OnPress, this);
  indicator = widget->FindById(type == kMidpoint ? kMidpointIndicator : kStopIndicator);
  if (indicator != nullptr && type != kMidpoint) {
    const int32_t offset = 8;
    // The indicator sits 8 from the top on a colour marker and 8 from the bottom on an opacity
    // marker. With a widget 30 high and an indicator 10 high that is y 8 and y 12.
    const int32_t y = type == kColourStop ? offset : widget->GetHeight() - offset - indicator->GetHeight();
    indicator->SetPosition(indicator->GetPosition().x, y, 0);
  }
  (void)UpdateIndicator(stop);
  // Midpoints start hidden; SelectMarker shows those beside the selected stop.
  if (type == kMidpoint) widget->SetVisible(0, 0);
  return Place(stop);
}

// A null stop is looked up by the marker's id. A midpoint has no colour to show and returns at
// once.
ResultCode CTN4GradientPoint::UpdateIndicator(const void* stop) {
  if (type == kMidpoint) return kResultSuccess;
  CTNGradient* gradient = pane != nullptr ? pane->GetGradient() : nullptr;
  if (stop == nullptr && gradient != nullptr) stop = gradient->FindPoint(stopId);
  if (stop == nullptr) return kResultBadParameter;
  uint32_t colour = 0xFF000000u;
  if (type == kOpacityStop) {
    // Multiplying by 0x010101 copies the byte into red, green and blue: opacity 0.5 is 128, so the
    // indicator becomes the grey 0xFF808080.
    colour = 0xFF000000u | Byte(static_cast<const CTNAlphaPoint*>(stop)->opacity) * 0x010101u;
  } else {
    colour = Opaque(GetStopColour(*static_cast<const CTNGradientPoint*>(stop)));
  }
  SetWidgetColour(indicator, colour);
  if (widget != nullptr) widget->InvalidateExtent(0);
  return kResultSuccess;
}

// Sets the marker's x from its stop's location and leaves y alone. A null stop is looked up by id;
// a midpoint marker is passed on to PlaceMidpoint.
ResultCode CTN4GradientPoint::Place(const void* stop) {
  CTNGradient* gradient = pane != nullptr ? pane->GetGradient() : nullptr;
  if (gradient == nullptr || widget == nullptr) return kResultBadParameter;
  if (type == kMidpoint) return PlaceMidpoint();
  if (stop == nullptr) stop = gradient->FindPoint(stopId);
  CWidget* strip = pane->StripOf(this);
  if (stop == nullptr || strip == nullptr) return kResultBadParameter;
  const float location = static_cast<const CTNGradientPoint*>(stop)->location;
  widget->SetPosition(MarkerLeft(location, strip->GetWidth(), widget->GetWidth()), widget->GetPosition().y, 0);
  // Two midpoints depend on this marker's edges: its own, in the interval before it, and the next
  // stop's, in the interval after it. Both have to follow or they would stay at the old gap.
  if (partner != nullptr) (void)partner->PlaceMidpoint();
  if (CTN4GradientPoint* next = NextStopMarker(); next != nullptr && next->partner != nullptr) {
    (void)next->partner->PlaceMidpoint();
  }
  strip->InvalidateExtent(0);
  return kResultSuccess;
}

// Works on either marker of a pair, since the partner link leads from one to the other. The
// midpoint value belongs to the stop that ends the interval, so the position needs that stop's
// marker and the one before it, both already placed.
ResultCode CTN4GradientPoint::PlaceMidpoint() {
  CTNGradient* gradient = pane != nullptr ? pane->GetGradient() : nullptr;
  CTN4GradientPoint* stop_marker = type == kMidpoint ? partner : this;
  CTN4GradientPoint* mid = type == kMidpoint ? this : partner;
  if (gradient == nullptr || stop_marker == nullptr || mid == nullptr || mid->widget == nullptr) {
    return kResultBadParameter;
  }
  const bool colour = stop_marker->type == kColourStop;
  const int32_t index =
      colour ? gradient->IndexOfColourPoint(stop_marker->stopId) : gradient->IndexOfAlphaPoint(stop_marker->stopId);
  // The first stop of a kind has no interval before it, so its midpoint marker stays where it is.
  // That is no error.
  if (index < 1) return kResultSuccess;
  const int32_t previous_id =
      colour ? gradient->GetColourStopAt(index - 1)->id : gradient->GetOpacityStopAt(index - 1)->id;
  const float midpoint =
      colour ? gradient->GetColourStopAt(index)->midpoint : gradient->GetOpacityStopAt(index)->midpoint;
  CTN4GradientPoint* previous = pane->FindMarker(previous_id);
  // While CreateMarkers is still running a neighbour may have no marker yet; its second pass
  // places the midpoints again.
  if (previous == nullptr || previous->widget == nullptr || stop_marker->widget == nullptr) return kResultSuccess;
  const int32_t right = previous->widget->GetFrame().right;
  const int32_t left = stop_marker->widget->GetFrame().left;
  mid->widget->SetPosition(MidpointLeft(right, left, midpoint, mid->widget->GetWidth()), mid->widget->GetPosition().y, 0);
  return kResultSuccess;
}

// Follows the gradient's order, not the order of the marker lists, which stay in creation order
// when a stop is dragged past another. Returns null for the last stop and for a stop that is no
// longer in the gradient.
CTN4GradientPoint* CTN4GradientPoint::NextStopMarker() const {
  CTNGradient* gradient = pane != nullptr ? pane->GetGradient() : nullptr;
  if (gradient == nullptr) return nullptr;
  const CTN4GradientPoint* stop_marker = type == kMidpoint ? partner : this;
  if (stop_marker == nullptr) return nullptr;
  if (stop_marker->type == kColourStop) {
    const int32_t index = gradient->IndexOfColourPoint(stop_marker->stopId);
    if (index < 0 || index + 1 >= gradient->GetColourStopCount()) return nullptr;
    return pane->FindMarker(gradient->GetColourStopAt(index + 1)->id);
  }
  const int32_t index = gradient->IndexOfAlphaPoint(stop_marker->stopId);
  if (index < 0 || index + 1 >= gradient->GetOpacityStopCount()) return nullptr;
  return pane->FindMarker(gradient->GetOpacityStopAt(index + 1)->id);
}

void CTN4GradientPoint::SetSelectedLook(int32_t selected) {
  if (auto* rounded = dynamic_cast<CRoRectWidget*>(widget)) {
    (void)rounded->SetBorderWidth(selected != 0 ? 2.0f : 1.0f, 1, 0);
    (void)rounded->SetBorderColour(selected != 0 ? kSelectedBorder : kNormalBorder, 1, 0);
    widget->InvalidateExtent(0);
  }
}

// The context is the marker that Attach registered. The drag runs its own loop inside this call,
// so the handler returns after the button has been let go.
int32_t CTN4GradientPoint::OnPress(void* context, CWidget* widget, CWidget** out, Point) {
  if (out != nullptr) *out = widget;
  auto* marker = static_cast<CTN4GradientPoint*>(context);
  if (marker == nullptr || marker->pane == nullptr) return 1;
  if (marker->type == kMidpoint) {
    marker->pane->MidpointMarkerDrag(marker);
  } else {
    marker->pane->StopMarkerDrag(marker);
  }
  return 1;
}

// ---- the pane ----

CTN4GradientPane::CTN4GradientPane() {
  paneId = kPaneId;
  modal = 1;
  hasButtonBar = 1;
  hasOptionsButton = 1;
}

// The markers go first, while the lists that hold them are still filled; Free then releases the
// lists alone.
CTN4GradientPane::~CTN4GradientPane() {
  DestroyMarkers();
  delete gradient_;
  gradient_ = nullptr;
  colourMarkers_.Free();
  opacityMarkers_.Free();
  colourMidpoints_.Free();
  opacityMidpoints_.Free();
  panels_.Free();
}

// A midpoint is on the strip of the stop it belongs to, so its type is read from its partner. A
// midpoint without a partner has no strip.
CWidget* CTN4GradientPane::StripOf(const CTN4GradientPoint* marker) const {
  if (marker == nullptr) return nullptr;
  const CTN4GradientPoint* stop_marker = marker->type == CTN4GradientPoint::kMidpoint ? marker->partner : marker;
  if (stop_marker == nullptr) return nullptr;
  return stop_marker->type == CTN4GradientPoint::kOpacityStop ? opacityStrip_ : colourStrip_;
}

// Falls back to the colour list when there is no stop marker, so the reference is valid even for
// null. OnKeyDown relies on this, as it asks for the list before it tests the marker.
const vCArray<CTN4GradientPoint*>& CTN4GradientPane::StopMarkersOf(const CTN4GradientPoint* marker) const {
  const CTN4GradientPoint* stop_marker =
      marker != nullptr && marker->type == CTN4GradientPoint::kMidpoint ? marker->partner : marker;
  return stop_marker != nullptr && stop_marker->type == CTN4GradientPoint::kOpacityStop ? opacityMarkers_
                                                                                       : colourMarkers_;
}

// The preview and the two strips are required; a swatch or label that is not in the layout is
// skipped and the rest move up.
ResultCode CTN4GradientPane::Build(int32_t, int32_t) {
  if (contentWidget == nullptr) return kResultResourceNotFound;
  preview_ = contentWidget->FindById(kPreview);
  colourStrip_ = contentWidget->FindById(kColourStrip);
  opacityStrip_ = contentWidget->FindById(kOpacityStrip);
  if (preview_ == nullptr || colourStrip_ == nullptr || opacityStrip_ == nullptr) return kResultResourceNotFound;
  (void)AddBorderlessButton(colourStrip_, -1, 0, -1);
  (void)AddBorderlessButton(opacityStrip_, -1, 0, -1);
  // The swatch row from the left: each label 5 before its swatch, each
  // swatch 10 before the next label.
  int32_t x = 10;
  for (const int32_t id : {kForegroundLabel, kForeground, kBackgroundLabel, kBackground}) {
    CWidget* widget = contentWidget->FindById(id);
    if (widget == nullptr) continue;
    widget->SetPosition(x, widget->GetPosition().y, 0);
    // The next widget starts from the right edge just set: a label ending at 50 puts its swatch at
    // 55, and a swatch ending at 75 puts the next label at 85.
    x = widget->GetFrame().right + (id == kForegroundLabel || id == kBackgroundLabel ? 5 : 10);
    if (id == kForeground || id == kBackground) {
      (void)AddBorderlessButton(widget, -1, 0, -1);
    } else {
      (void)textWidgets.Add(widget);
    }
  }
  vCString title = StringText(kTitleString);
  // Trailing dots are cut from the title, so "Edit..." becomes "Edit". An empty result leaves the
  // present title.
  if (title.GetLength() >= 3 && title.Right(3) == vCString(u"...")) title = title.Left(title.GetLength() - 3);
  if (!title.IsEmpty()) (void)SetTitle(title);
  return kResultSuccess;
}

// Makes a panel the first time it is asked for and finds it in panels_ after that. The content
// widget holds the panel as a child; panels_ is just a list for looking it up. Null means that it
// could not be made.
CWidget* CTN4GradientPane::Panel(int32_t panel_id) {
  for (int32_t i = 0; i < panels_.count; ++i) {
    if (panels_.data[i] != nullptr && panels_.data[i]->GetResourceId() == panel_id) return panels_.data[i];
  }
  if (contentWidget == nullptr) return nullptr;
  CWidget* panel = CreateWidgetByName(vCString(panel_id == kOpacityPanel   ? u"GradientOpacityPanel"
                                               : panel_id == kColourPanel ? u"GradientColourPanel"
                                                                          : u"GradientMidpointPanel"),
                                      nullptr);
  if (panel == nullptr) return nullptr;
  // A panel that was not taken as a child is deleted directly. Once it is a child, as in the next
  // failure, it has to go through the parent instead.
  if (contentWidget->AddChild(panel, 0) != kResultSuccess) {
    delete panel;
    return nullptr;
  }
  if (panels_.Add(panel) != kResultSuccess) {
    (void)contentWidget->DeleteChild(panel, 0);
    return nullptr;
  }
  const struct {
    int32_t id;
    uint32_t label;
  } kSliders[] = {{kOpacityLocation, kOpacityLocationLabel},
                  {kColourLocation, kColourLocationLabel},
                  {kOpacity, kOpacityLabel},
                  {kMidpoint, kMidpointLabel}};
  // One table serves the three panels: an id that the panel does not contain is skipped, so each
  // panel gets just the sliders its layout has.
  for (const auto& s : kSliders) {
    CWidget* widget = panel->FindById(s.id);
    if (widget == nullptr) continue;
    CTN4SliderCreator creator;
    creator.label = StringText(s.label);
    (void)AddSlider(widget, creator);
  }
  for (const int32_t id : {kDeleteOpacity, kDeleteColour}) {
    if (CWidget* widget = panel->FindById(id)) (void)AddPushButton(widget, -1, kDeleteLabel, -1);
  }
  if (CWidget* widget = panel->FindById(kKindButton)) (void)AddPushButton(widget, -1, 0, -1);
  if (CWidget* widget = panel->FindById(kStopColour)) (void)AddBorderlessButton(widget, -1, 0, -1);
  panel->AddEventMask(panel->GetEventMask(), 1);
  return panel;
}

// Shows one panel and hides the others. When the panel cannot be made, none matches and all of
// them are hidden.
void CTN4GradientPane::ShowPanel(int32_t panel_id) {
  CWidget* shown = Panel(panel_id);
  for (int32_t i = 0; i < panels_.count; ++i) {
    if (panels_.data[i] != nullptr) panels_.data[i]->SetVisible(panels_.data[i] == shown ? 1 : 0, 0);
  }
}

// Sends the address of the parameter, which lives until this call returns. Nothing happens when
// the control has not been built yet, so the panel must be made before its sliders are set.
void CTN4GradientPane::SetSlider(int32_t id, float value) {
  CTN3Control* control = FindControl(id);
  if (control == nullptr) return;
  const int64_t param = ParamFromPointer(&value);
  (void)control->HandleMessage(pane_msg::kSetValue, this, ParamLow(param), ParamHigh(param), 1);
}

ResultCode CTN4GradientPane::OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t) {
  switch (message) {
    case kColoursChanged:
      SetForegroundSwatch(-1);
      SetBackgroundSwatch(-1);
      UpdateColourIndicators();
      return kResultSuccess;
    case kPreciseColourChosen:
    case kFloatingColourChosen: {
      // A floating picker's colour counts just when this pane is the sender; other ones are left
      // unhandled. The precise picker's message has no such test.
      if (message == kFloatingColourChosen && sender != this) return kResultSuccess;
      if (const auto* colour = PointerFromParam<const ColourRecord>(low, high)) TakePickedColour(*colour);
      return kResultHandled;
    }
    case kEditGradients: {
      const auto* list = PointerFromParam<const vCArray<CTNGradient*>>(low, high);
      // Just the first gradient of the list is taken, and LoadGradient makes a copy of it.
      if (list != nullptr && list->count > 0 && list->data[0] != nullptr) (void)LoadGradient(list->data[0], 1);
      return kResultHandled;
    }
    case kFileChosen: {
      const auto* pane = dynamic_cast<const CTN5Pane*>(sender);
      const auto* file = PointerFromParam<const vCFRef>(low, high);
      // A file chosen in some other pane is not meant as a gradient to load, so the sender has to
      // be the gradient collection pane.
      if (pane == nullptr || pane->GetPaneId() != kGradientCollectionPane || file == nullptr) return kResultSuccess;
      LoadFile(*file);
      return kResultHandled;
    }
    case kCategoryFileChosen: {
      const auto* file = PointerFromParam<const vCFRef>(low, high);
      // The answer counts just while a save is waiting. The flag is cleared before writing, so one
      // request leads to one file.
      if (awaitingSave_ == 0 || file == nullptr) return kResultSuccess;
      awaitingSave_ = 0;
      SaveFile(*file);
      return kResultHandled;
    }
    default:
      return kResultSuccess;
  }
}

// Delete removes the selected stop and Tab moves the selection, backwards with Shift. Other keys,
// and any key without a selected marker, are left to the caller.
ResultCode CTN4GradientPane::OnKeyDown(CTN5Pane*, CWidget* widget, CWidget** handled_by, int32_t key) {
  if (selected_ == nullptr || (key != kDeleteKey && key != kTabKey)) return kResultSuccess;
  if (handled_by != nullptr) *handled_by = widget;
  if (key == kDeleteKey) {
    // Deleting with a midpoint selected removes the stop that the midpoint belongs to.
    DeleteStop(selected_->type == CTN4GradientPoint::kMidpoint ? selected_->partner : selected_);
    return kResultHandled;
  }
  CAppBase* app = GetApp();
  const bool back = app != nullptr && app->IsShiftDown() != 0;
  CTN4GradientPoint* from = selected_;
  if (from->type == CTN4GradientPoint::kMidpoint) {
    // A midpoint lies before its own stop, so Tab goes to that stop. Shift+Tab counts back from it
    // and reaches the stop on the midpoint's other side.
    if (!back) {
      SelectMarker(from->partner, 1);
      return kResultHandled;
    }
    from = from->partner;
  }
  const vCArray<CTN4GradientPoint*>& markers = StopMarkersOf(from);
  if (from == nullptr || gradient_ == nullptr || markers.count == 0) return kResultHandled;
  const bool colour = from->type == CTN4GradientPoint::kColourStop;
  const int32_t count = colour ? gradient_->GetColourStopCount() : gradient_->GetOpacityStopCount();
  const int32_t index = colour ? gradient_->IndexOfColourPoint(from->stopId) : gradient_->IndexOfAlphaPoint(from->stopId);
  if (index < 0 || count == 0) return kResultHandled;
  // Wraps at both ends, with count - 1 standing for a step back so that the remainder is not
  // negative. With 3 stops, back from 0 is (0 + 2) % 3 = 2 and forward from 2 is 3 % 3 = 0.
  const int32_t next = (index + (back ? count - 1 : 1)) % count;
  const int32_t id = colour ? gradient_->GetColourStopAt(next)->id : gradient_->GetOpacityStopAt(next)->id;
  SelectMarker(FindMarker(id), 1);
  return kResultHandled;
}

// A null setup record is allowed: LoadGradient then asks the backbone for the current gradient.
ResultCode CTN4GradientPane::Setup(int32_t, int32_t, int32_t setup_value, int32_t setup_record) {
  const auto* given = SetupRecord<const CTNGradient>(setup_value, setup_record);
  (void)LoadGradient(given, 0);
  SetForegroundSwatch(-1);
  SetBackgroundSwatch(-1);
  return kResultSuccess;
}

// Edits live in the pane's own copy, so closing with another result than OK discards them by
// sending nothing.
ResultCode CTN4GradientPane::OnDismissed(int64_t result) {
  if (result != kPaneResultOK || gradient_ == nullptr) return kResultSuccess;
  CTNGradient* edited = gradient_;
  (void)ui_backbone::Tell(this, kCurrentGradient, &edited);
  return kResultSuccess;
}

// Tells a held press from a click by waiting while the button is down. A release in time returns
// kResultSuccess, so that the press can go on to become the click that OnButton handles; a long
// hold starts the floating picker and returns 3.
ResultCode CTN4GradientPane::OnControlPressed(CTN3Control* control, Point) {
  if (control == nullptr) return kResultSuccess;
  const int32_t id = control->GetControlId();
  if (id != kForeground && id != kBackground && id != kStopColour) return kResultSuccess;
  CAppBase* app = GetApp();
  if (app == nullptr) return kResultSuccess;
  // Held long enough, the press floats a colour picker instead of clicking.
  const uint32_t pressed = plat::MillisecondClock();
  while (app->IsPrimaryButtonDown() != 0) {
    if (plat::MillisecondClock() - pressed > kHoldMilliseconds) {
      RunColourCommand(u"CID_TriggerFloatingColour", id);
      return 3;
    }
    // Messages are still handled during the wait. When that fails, the wait ends as it does on a
    // release.
    if (app->YieldToMessages(1) != kResultSuccess) break;
  }
  return kResultSuccess;
}

// Starts a picker with the colour that the swatch has now. The picked colour comes back in a later
// message that does not name the swatch, so colourTarget_ keeps it for TakePickedColour.
void CTN4GradientPane::RunColourCommand(const char16_t* command, int32_t swatch) {
  colourTarget_ = swatch;
  ColourRecord colour;
  if (swatch == kStopColour) {
    const CTNGradientPoint* stop =
        selected_ != nullptr && gradient_ != nullptr ? gradient_->FindColourPoint(selected_->stopId) : nullptr;
    const GradientRGB rgb = stop != nullptr ? GetStopColour(*stop) : GradientRGB{};
    SetColourRGB(colour, rgb.red, rgb.green, rgb.blue);
  } else {
    const ColourState pair = GetGradientColourPair();
    colour = swatch == kForeground ? pair.primary : pair.secondary;
  }
  // The picker gets an opaque colour whatever the source's alpha was. The record is on the stack
  // and its address goes with the command, so it is valid during the call alone.
  colour.alpha = 1.0f;
  CTN3UIManager* ui = GetAppUIManager();
  const CommandId id = FindCommandIdByName(vCString(command));
  if (ui == nullptr || id == kNoCommand) return;
  const int64_t param = ParamFromPointer(&colour);
  ui->ExecuteCommand(id, ParamLow(param), ParamHigh(param), this, 0);
}

ResultCode CTN4GradientPane::OnButton(CTN3Control* control, Point point) {
  if (control == nullptr) return kResultSuccess;
  switch (control->GetControlId()) {
    case kForeground:
    case kBackground:
    case kStopColour:
      RunColourCommand(u"CID_ShowPreciseColourPickerForItem", control->GetControlId());
      return kResultHandled;
    case kColourStrip:
      // A click on the bare strip adds a stop at that x; the markers on it have press handlers of
      // their own.
      AddStopAt(colourStrip_, point.x);
      return kResultHandled;
    case kOpacityStrip:
      AddStopAt(opacityStrip_, point.x);
      return kResultHandled;
    case kDeleteColour:
    case kDeleteOpacity:
      if (selected_ != nullptr) DeleteStop(selected_->type == CTN4GradientPoint::kMidpoint ? selected_->partner : selected_);
      return kResultHandled;
    case kKindButton: {
      const CTNGradientPoint* stop =
          selected_ != nullptr && gradient_ != nullptr ? gradient_->FindColourPoint(selected_->stopId) : nullptr;
      vCArray<int32_t> ticked;
      // The menu ticks the stop's present kind. Without a selected colour stop the list stays
      // empty and nothing is ticked.
      if (stop != nullptr) {
        const int64_t item = stop->kind == kStopForeground ? kKindForeground
                             : stop->kind == kStopBackground ? kKindBackground
                                                             : kKindOwn;
        (void)ticked.Add(static_cast<int32_t>(item));
      }
      ShowMenuAtCorner(LoadTextList(kKindMenu, nullptr, nullptr, nullptr), kKindMenu, control->GetWidget(), &ticked,
                       this);
      return kResultHandled;
    }
    default:
      return kResultSuccess;
  }
}

// Writes a slider's value into the stop of the selected marker, held to 0..1 first. A slider that
// does not fit the selected marker's type returns early, without a redraw.
ResultCode CTN4GradientPane::OnValueChanged(CTN3Control* control, float value, int32_t) {
  if (control == nullptr || gradient_ == nullptr || selected_ == nullptr) return kResultSuccess;
  const float v = Unit(value);
  switch (control->GetControlId()) {
    case kColourLocation:
      if (selected_->type != CTN4GradientPoint::kColourStop) return kResultSuccess;
      (void)gradient_->MoveColourStop(selected_->stopId, v);
      (void)selected_->Place(nullptr);
      break;
    case kOpacityLocation:
      if (selected_->type != CTN4GradientPoint::kOpacityStop) return kResultSuccess;
      (void)gradient_->MoveOpacityStop(selected_->stopId, v);
      (void)selected_->Place(nullptr);
      break;
    case kOpacity:
      // The lookup by id in the opacity stops takes the place of a type test here: it gives null
      // for a colour stop.
      if (CTNAlphaPoint* stop = gradient_->FindAlphaPoint(selected_->stopId)) {
        stop->opacity = v;
        (void)selected_->UpdateIndicator(stop);
      }
      break;
    case kMidpoint:
      if (selected_->type != CTN4GradientPoint::kMidpoint || selected_->partner == nullptr) return kResultSuccess;
      if (void* stop = gradient_->FindPoint(selected_->partner->stopId)) {
        // The value goes into the stop that ends the interval. The cast serves both kinds of stop
        // because their records begin alike.
        static_cast<CTNGradientPoint*>(stop)->midpoint = v;
        (void)selected_->PlaceMidpoint();
      }
      break;
    default:
      return kResultSuccess;
  }
  BringToFront(selected_->widget);
  (void)RedrawPreview(1);
  return kResultSuccess;
}

ResultCode CTN4GradientPane::OnMenuChoice(int32_t text_list_id, int64_t value) {
  CTN3UIManager* ui = GetAppUIManager();
  if (text_list_id == kKindMenu) {
    SetSelectedKind(value);
    return kResultHandled;
  }
  if (text_list_id != kContextMenu) return kResultSuccess;
  switch (value) {
    case kImportItem:
      if (ui != nullptr) (void)ui->ImportPhotoshopGradients(this, 1);
      return kResultHandled;
    // Null makes LoadGradient fetch the backbone's current gradient, which discards the edits made
    // here.
    case kReloadItem:
      (void)LoadGradient(nullptr, 1);
      return kResultHandled;
    case kCollectionItem:
      if (ui != nullptr) ui->ExecuteCommand(kShowGradientCollection, 0, 0, this, 0);
      return kResultHandled;
    case kSaveItem:
      SaveToCategory();
      return kResultHandled;
    default:
      return kResultHandled;
  }
}

ResultCode CTN4GradientPane::OnOptionsButton(CTN3Control* control, int64_t) {
  ShowContextMenu(control != nullptr ? control->GetWidget() : nullptr);
  return kResultHandled;
}

void CTN4GradientPane::ShowContextMenu(CWidget* at) {
  CTN3MenuInfo menu;
  menu.menu_resource_id = kContextMenu;
  menu.anchor_widget = at;
  menu.anchor_point = 6;
  ShowControlMenu(menu, this);
}

void CTN4GradientPane::SaveToCategory() {
  CTN3UIManager* ui = GetAppUIManager();
  if (ui == nullptr) return;
  CTN4AddToCategorySetup add(GetGradientCollection(), StringText(static_cast<uint32_t>(kSaveItem)),
                             StringText(kGradientExtension), static_cast<int32_t>(kSaveItem));
  // Set before the command runs, so that an answer sent while it is still running is accepted as
  // well.
  awaitingSave_ = 1;
  const int64_t address = ParamFromPointer(&add);
  ui->ExecuteCommand(kShowAddItemToCategory, ParamLow(address), ParamHigh(address), this, 0);
}

// ---- the gradient and its markers ----

ResultCode CTN4GradientPane::LoadGradient(const CTNGradient* gradient, int32_t refresh) {
  // The old copy is deleted before the new one is filled, so the argument must not be the pane's
  // own gradient_. The markers are destroyed with it, since their ids belong to the old stops.
  delete gradient_;
  gradient_ = new CTNGradient();
  DestroyMarkers();
  if (gradient_ == nullptr) return kResultCreateFailed;
  if (gradient == nullptr) {
    CTNGradient* current = nullptr;
    (void)ui_backbone::Ask(this, kCurrentGradient, &current);
    // With no current gradient the pane is left with an empty gradient and no markers.
    if (current == nullptr) return kResultCreateFailed;
    gradient = current;
  }
  if (gradient_->Assign(*gradient) != kResultSuccess) return kResultOutOfMemory;
  const ColourState pair = GetGradientColourPair();
  // Two stops of each kind at least: the missing ones where the gradient
  // shows what they would show.
  if (gradient_->GetColourStopCount() == 0) {
    CTNGradientPoint first;
    InitColourStop(first);
    first.location = 0.0f;
    first.kind = kStopForeground;
    // Copied from the first stop so that just the location and the kind differ; the ids are made
    // new by the renumbering below.
    CTNGradientPoint last = first;
    last.location = 1.0f;
    last.kind = kStopBackground;
    (void)gradient_->InsertColourStop(first);
    (void)gradient_->InsertColourStop(last);
  } else if (gradient_->GetColourStopCount() == 1) {
    // The missing stop goes to the end farther from the one there is: a stop at 0.7 gets a partner
    // at 0, one at 0.2 gets a partner at 1, and 0.5 counts as the right half.
    const float at = gradient_->GetColourStopAt(0)->location >= 0.5f ? 0.0f : 1.0f;
    const GradientColour there = gradient_->Evaluate(at, 0, pair);
    CTNGradientPoint added;
    InitColourStop(added);
    added.location = at;
    added.kind = kStopOwnColour;
    SetStopColour(added, there.red, there.green, there.blue);
    (void)gradient_->InsertColourStop(added);
  }
  if (gradient_->GetOpacityStopCount() == 0) {
    CTNAlphaPoint first;
    InitOpacityStop(first);
    first.location = 0.0f;
    first.opacity = 1.0f;
    CTNAlphaPoint last = first;
    last.location = 1.0f;
    (void)gradient_->InsertOpacityStop(first);
    (void)gradient_->InsertOpacityStop(last);
  } else if (gradient_->GetOpacityStopCount() == 1) {
    const float at = gradient_->GetOpacityStopAt(0)->location >= 0.5f ? 0.0f : 1.0f;
    CTNAlphaPoint added;
    InitOpacityStop(added);
    added.location = at;
    // Evaluated before the stop is inserted, so it takes the opacity that the single stop already
    // gives at that end.
    added.opacity = Unit(gradient_->Evaluate(at, 0, pair).opacity);
    (void)gradient_->InsertOpacityStop(added);
  }
  // Has to come before the markers are made, because they copy the ids. FindMarker searches both
  // kinds by id alone, so one number must not stand for two stops.
  gradient_->RenumberStops();
  (void)RedrawPreview(0);
  return CreateMarkers(refresh);
}

// Builds the markers from the gradient in two passes, first creating and then placing them. The
// marker lists start in the gradient's order but are not sorted again later.
ResultCode CTN4GradientPane::CreateMarkers(int32_t refresh) {
  DestroyMarkers();
  if (gradient_ == nullptr) return kResultBadParameter;
  for (int32_t i = 0; i < gradient_->GetColourStopCount(); ++i) (void)CreateMarker(gradient_->GetColourStopAt(i));
  if (colourMarkers_.count > 0) SelectMarker(colourMarkers_.data[0], 0);
  for (int32_t i = 0; i < gradient_->GetOpacityStopCount(); ++i) (void)CreateMarker(gradient_->GetOpacityStopAt(i));
  // Placed again once every marker is there: a midpoint sits between two.
  for (int32_t i = 0; i < colourMarkers_.count; ++i) (void)colourMarkers_.data[i]->Place(nullptr);
  for (int32_t i = 0; i < opacityMarkers_.count; ++i) (void)opacityMarkers_.data[i]->Place(nullptr);
  // Selected a second time because the opacity markers were made after the first call. This gives
  // them their unselected look and puts the visible midpoints at their final places.
  if (colourMarkers_.count > 0) SelectMarker(colourMarkers_.data[0], 0);
  if (refresh != 0 && colourStrip_ != nullptr) colourStrip_->InvalidateExtent(1);
  return kResultSuccess;
}

// Makes two markers for a stop, one for the stop and one for the midpoint before it. The strip
// owns the widgets and the lists hold the markers. If just the midpoint fails, the stop's marker
// is still returned, with a null partner; this is why the partner is tested wherever it is used.
CTN4GradientPoint* CTN4GradientPane::CreateMarker(const void* stop) {
  if (stop == nullptr) return nullptr;
  const bool opacity = StopType(stop) == 1;
  CWidget* strip = opacity ? opacityStrip_ : colourStrip_;
  if (strip == nullptr) return nullptr;
  const auto make = [this, strip](const char16_t* name) -> CTN4GradientPoint* {
    CWidget* widget = CreateWidgetByName(vCString(name), nullptr);
    if (widget == nullptr) return nullptr;
    auto* marker = new CTN4GradientPoint(widget, this);
    // Until the strip has taken the widget nobody else will delete it, so both objects are freed
    // here.
    if (marker == nullptr || strip->AddChild(widget, 0) != kResultSuccess) {
      delete marker;
      delete widget;
      return nullptr;
    }
    if (opacityStrip_ == strip) {
      // The opacity markers point down at the ramp below them.
      widget->SetPosition(widget->GetPosition().x, strip->GetHeight() - widget->GetHeight() - widget->GetPosition().y, 0);
    }
    // The opacity strip mirrors the marker's y: a strip 40 high with a widget 20 high at y 2 gives
    // 40 - 20 - 2 = 18. The event mask is added on both strips.
    widget->AddEventMask(widget->GetEventMask(), 1);
    return marker;
  };
  CTN4GradientPoint* marker = make(u"GradientStopMarker");
  if (marker == nullptr) return nullptr;
  vCArray<CTN4GradientPoint*>& markers = opacity ? opacityMarkers_ : colourMarkers_;
  // The marker has to be in its list before Attach, so that FindMarker can find it by its id. When
  // it cannot be added, its widget is taken from the strip again.
  if (markers.Add(marker) != kResultSuccess) {
    (void)strip->DeleteChild(marker->widget, 0);
    delete marker;
    return nullptr;
  }
  (void)marker->Attach(stop, 0);
  CTN4GradientPoint* mid = make(u"GradientMidpointMarker");
  if (mid != nullptr) {
    vCArray<CTN4GradientPoint*>& mids = opacity ? opacityMidpoints_ : colourMidpoints_;
    if (mids.Add(mid) != kResultSuccess) {
      (void)strip->DeleteChild(mid->widget, 0);
      delete mid;
    } else {
      // The two are linked before Attach, which places the midpoint through its partner. Without
      // the link PlaceMidpoint would return kResultBadParameter and leave it unplaced.
      marker->partner = mid;
      mid->partner = marker;
      (void)mid->Attach(stop, 1);
    }
  }
  return marker;
}

// Deletes the widget and the marker and clears the selection if it was this one. The partner's
// pointer back to it is not cleared, so a caller has to remove both markers of a pair, as
// DeleteStop and DestroyMarkers do.
void CTN4GradientPane::RemoveMarker(CTN4GradientPoint* marker) {
  if (marker == nullptr) return;
  if (marker->widget != nullptr) {
    // A widget in the tree is deleted through its parent, so the parent does not keep a pointer to
    // it; one without a parent is deleted directly.
    CWidget* parent = marker->widget->GetParent();
    if (parent != nullptr) {
      (void)parent->DeleteChild(marker->widget, 0);
    } else {
      delete marker->widget;
    }
  }
  // The caller need not know the marker's kind: removing it from a list that does not hold it
  // changes nothing.
  RemoveFrom(colourMarkers_, marker);
  RemoveFrom(opacityMarkers_, marker);
  RemoveFrom(colourMidpoints_, marker);
  RemoveFrom(opacityMidpoints_, marker);
  if (selected_ == marker) selected_ = nullptr;
  delete marker;
}

void CTN4GradientPane::DestroyMarkers() {
  for (vCArray<CTN4GradientPoint*>* list : {&colourMarkers_, &opacityMarkers_, &colourMidpoints_, &opacityMidpoints_}) {
    // RemoveMarker shortens the list, which is what ends this loop.
    while (list->count > 0) {
      CTN4GradientPoint* marker = list->data[list->count - 1];
      // The widgets went with the tree when the pane's widgets did.
      if (rootWidget == nullptr) marker->widget = nullptr;
      RemoveMarker(marker);
    }
  }
  selected_ = nullptr;
}

// Just the stop markers are searched, because a midpoint marker carries the same id as its stop
// and would be an ambiguous match.
CTN4GradientPoint* CTN4GradientPane::FindMarker(int32_t stop_id) const {
  for (const vCArray<CTN4GradientPoint*>* list : {&colourMarkers_, &opacityMarkers_}) {
    for (int32_t i = 0; i < list->count; ++i) {
      if (list->data[i]->stopId == stop_id) return list->data[i];
    }
  }
  return nullptr;
}

// Makes a marker the selection: it gives the selected border to this one alone, shows the
// midpoints beside its stop and fills the matching panel. Null is ignored and keeps the present
// selection.
void CTN4GradientPane::SelectMarker(CTN4GradientPoint* marker, int32_t refresh) {
  if (marker == nullptr) return;
  for (const vCArray<CTN4GradientPoint*>* list : {&colourMarkers_, &opacityMarkers_, &colourMidpoints_, &opacityMidpoints_}) {
    for (int32_t i = 0; i < list->count; ++i) list->data[i]->SetSelectedLook(list->data[i] == marker ? 1 : 0);
  }
  // Selecting a stop first hides the midpoints left from the stop before. Selecting a midpoint
  // hides none, so the marker under the pointer stays visible.
  if (marker->type != CTN4GradientPoint::kMidpoint) {
    for (const vCArray<CTN4GradientPoint*>* list : {&colourMidpoints_, &opacityMidpoints_}) {
      for (int32_t i = 0; i < list->count; ++i) {
        if (list->data[i]->widget != nullptr) list->data[i]->widget->SetVisible(0, 0);
      }
    }
  }
  // The midpoints beside the stop: its own (unless it is the first of its
  // kind) and the next stop's.
  CTN4GradientPoint* stop_marker = marker->type == CTN4GradientPoint::kMidpoint ? marker->partner : marker;
  if (stop_marker != nullptr && gradient_ != nullptr) {
    const bool colour = stop_marker->type == CTN4GradientPoint::kColourStop;
    const int32_t index =
        colour ? gradient_->IndexOfColourPoint(stop_marker->stopId) : gradient_->IndexOfAlphaPoint(stop_marker->stopId);
    // Placed as it is shown, since the stops may have moved while it was hidden.
    if (index >= 1 && stop_marker->partner != nullptr && stop_marker->partner->widget != nullptr) {
      stop_marker->partner->widget->SetVisible(1, 0);
      (void)stop_marker->partner->PlaceMidpoint();
    }
    CTN4GradientPoint* next = stop_marker->NextStopMarker();
    if (next != nullptr && next->partner != nullptr && next->partner->widget != nullptr) {
      next->partner->widget->SetVisible(1, 0);
      (void)next->partner->PlaceMidpoint();
    }
  }
  selected_ = marker;
  UpdateSelectionControls(marker);
  // The frame is drawn again just when the pane is on screen; while it is being built the caller
  // passes 0.
  if (refresh != 0 && rootWidget != nullptr && IsShown()) rootWidget->InvalidateFrame(1);
}

// Copies the stop's values into the panel for its type. The panel is shown before the sliders are
// set, because the first showing is what creates them.
void CTN4GradientPane::UpdateSelectionControls(CTN4GradientPoint* marker) {
  if (marker == nullptr || gradient_ == nullptr) return;
  switch (marker->type) {
    case CTN4GradientPoint::kMidpoint: {
      ShowPanel(kMidpointPanel);
      const void* stop = marker->partner != nullptr ? gradient_->FindPoint(marker->partner->stopId) : nullptr;
      if (stop != nullptr) SetSlider(kMidpoint, static_cast<const CTNGradientPoint*>(stop)->midpoint);
      return;
    }
    case CTN4GradientPoint::kOpacityStop: {
      ShowPanel(kOpacityPanel);
      if (const CTNAlphaPoint* stop = gradient_->FindAlphaPoint(marker->stopId)) {
        SetSlider(kOpacityLocation, stop->location);
        SetSlider(kOpacity, stop->opacity);
      }
      // Active from three stops on, the same limit that DeleteStop keeps.
      if (CTN3Control* button = FindControl(kDeleteOpacity)) {
        (void)button->SetActive(gradient_->GetOpacityStopCount() >= 3 ? 1 : 0, 1, 0);
      }
      return;
    }
    default: {
      ShowPanel(kColourPanel);
      if (const CTNGradientPoint* stop = gradient_->FindColourPoint(marker->stopId)) {
        SetSlider(kColourLocation, stop->location);
        if (contentWidget != nullptr) SetWidgetColour(contentWidget->FindById(kStopColour), Opaque(GetStopColour(*stop)));
      }
      if (CTN3Control* button = FindControl(kDeleteColour)) {
        (void)button->SetActive(gradient_->GetColourStopCount() >= 3 ? 1 : 0, 1, 0);
      }
      return;
    }
  }
}

// Removes the stop and both its markers, then selects a neighbour. A midpoint marker is refused
// here, so callers pass its partner.
void CTN4GradientPane::DeleteStop(CTN4GradientPoint* marker) {
  if (marker == nullptr || gradient_ == nullptr || marker->type == CTN4GradientPoint::kMidpoint) return;
  // Every gradient keeps two stops of each kind: the stops are counted, not
  // the widgets of the strip (each stop has two).
  const bool colour = marker->type == CTN4GradientPoint::kColourStop;
  const int32_t count = colour ? gradient_->GetColourStopCount() : gradient_->GetOpacityStopCount();
  if (count < 3) return;
  // Read before the removal, since it decides afterwards which stop gets selected.
  const int32_t index = colour ? gradient_->IndexOfColourPoint(marker->stopId) : gradient_->IndexOfAlphaPoint(marker->stopId);
  if (index < 0) return;
  (void)(colour ? gradient_->RemoveColourStop(marker->stopId) : gradient_->RemoveOpacityStop(marker->stopId));
  // The partner goes first because its pointer is read from the marker, which the next line
  // deletes.
  RemoveMarker(marker->partner);
  RemoveMarker(marker);
  const int32_t left = colour ? gradient_->GetColourStopCount() : gradient_->GetOpacityStopCount();
  // The stop that moved into the gap is chosen, or the new last one. Of 4 stops, deleting index 1
  // selects the new index 1, and deleting index 3 gives min(3, 2) = 2.
  const int32_t neighbour = std::min(index, left - 1);
  const int32_t id = colour ? gradient_->GetColourStopAt(neighbour)->id : gradient_->GetOpacityStopAt(neighbour)->id;
  if (CTN4GradientPoint* next = FindMarker(id)) {
    (void)next->Place(nullptr);
    SelectMarker(next, 1);
  }
  (void)RedrawPreview(1);
}

// Renders the gradient straight into the preview widget's image, so it fails when that widget is
// not an image widget or has no pixels.
ResultCode CTN4GradientPane::RedrawPreview(int32_t refresh) {
  auto* preview = dynamic_cast<CImWidget*>(preview_);
  if (gradient_ == nullptr || preview == nullptr) return kResultBadParameter;
  CImage* image = preview->GetImage();
  if (image == nullptr) return kResultCreateFailed;
  // The ramp is written into plain pixels, so a compressed image is unpacked first.
  if (image->IsCompressed() != 0) image->Decompress();
  if (image->GetPixels() == nullptr) return kResultCreateFailed;
  {
    // The navigator's block ends before the widget is updated, so the image is no longer being
    // accessed through it by then.
    CImNav nav(image);
    if (nav.IsValid() == 0) return kResultCreateFailed;
    (void)gradient_->RenderRamp(&nav, 0, 1);
  }
  preview->UpdateAndInvalidate(0);
  if (refresh != 0) preview->InvalidateExtent(1);
  return kResultSuccess;
}

// The argument -1 means the current foreground colour. It is 64 bits wide so that opaque white,
// 0xFFFFFFFF, stays 4294967295 and is not taken for -1.
void CTN4GradientPane::SetForegroundSwatch(int64_t colour) {
  if (colour == -1) {
    const ColourState pair = GetGradientColourPair();
    colour = ColourToARGB(pair.primary);
  }
  if (contentWidget != nullptr) SetWidgetColour(contentWidget->FindById(kForeground), static_cast<uint32_t>(colour) | 0xFF000000u);
}

void CTN4GradientPane::SetBackgroundSwatch(int64_t colour) {
  if (colour == -1) colour = GetBackgroundColourARGB(GetGradientColourPair());
  if (contentWidget != nullptr) SetWidgetColour(contentWidget->FindById(kBackground), static_cast<uint32_t>(colour) | 0xFF000000u);
}

// Passing null makes each marker look its stop up again. The selected colour stop's panel is
// filled anew as well, because its swatch may show a colour that has just changed.
void CTN4GradientPane::UpdateColourIndicators() {
  if (gradient_ == nullptr) return;
  for (int32_t i = 0; i < colourMarkers_.count; ++i) (void)colourMarkers_.data[i]->UpdateIndicator(nullptr);
  if (selected_ != nullptr && selected_->type == CTN4GradientPoint::kColourStop) UpdateSelectionControls(selected_);
  (void)RedrawPreview(1);
}

// Adds a stop that takes the colour or the opacity which the gradient already shows at the click.
// A click beside the ramp adds nothing.
void CTN4GradientPane::AddStopAt(CWidget* strip, int32_t x) {
  if (strip == nullptr || gradient_ == nullptr) return;
  const float t = ClickedLocation(x, strip->GetWidth());
  if (t < 0.0f) return;
  // Evaluated before the insertion, while the gradient is still the one on screen.
  const GradientColour there = gradient_->Evaluate(t, 0, GetGradientColourPair());
  CTN4GradientPoint* marker = nullptr;
  if (strip == colourStrip_) {
    CTNGradientPoint stop;
    InitColourStop(stop);
    stop.location = t;
    stop.kind = kStopOwnColour;
    SetStopColour(stop, there.red, there.green, there.blue);
    if (gradient_->InsertColourStop(stop) != kResultSuccess) return;
    // The marker is made from the gradient's own record, found again by id, and not from the local
    // one used for inserting.
    marker = CreateMarker(gradient_->FindColourPoint(stop.id));
  } else {
    CTNAlphaPoint stop;
    InitOpacityStop(stop);
    stop.location = t;
    stop.opacity = Unit(there.opacity);
    if (gradient_->InsertOpacityStop(stop) != kResultSuccess) return;
    marker = CreateMarker(gradient_->FindAlphaPoint(stop.id));
  }
  if (marker != nullptr) {
    (void)marker->Place(nullptr);
    SelectMarker(marker, 1);
  }
  (void)RedrawPreview(1);
}

// Gives a picked colour to the swatch that RunColourCommand noted. The foreground and background
// go to the backbone, and a stop's colour goes into the gradient.
void CTN4GradientPane::TakePickedColour(const ColourRecord& colour) {
  switch (colourTarget_) {
    case kForeground:
    case kBackground: {
      float rgb[3] = {Unit(colour.red), Unit(colour.green), Unit(colour.blue)};
      const int64_t param = ParamFromPointer(rgb);
      (void)SendToBackboneFlagged(colourTarget_ == kForeground ? kSetForeground : kSetBackground, this, ParamLow(param),
                                  ParamHigh(param));
      // The backbone's notice redraws the swatches; without one they show it.
      if (colourTarget_ == kForeground) {
        SetForegroundSwatch(-1);
      } else {
        SetBackgroundSwatch(-1);
      }
      UpdateColourIndicators();
      return;
    }
    case kStopColour: {
      CTNGradientPoint* stop =
          selected_ != nullptr && gradient_ != nullptr ? gradient_->FindColourPoint(selected_->stopId) : nullptr;
      if (stop == nullptr) return;
      // A picked colour makes the stop one with its own colour, so a foreground or background stop
      // no longer follows the pair.
      stop->kind = kStopOwnColour;
      SetStopColour(*stop, colour.red, colour.green, colour.blue);
      UpdateSelectionControls(selected_);
      (void)selected_->UpdateIndicator(stop);
      (void)RedrawPreview(1);
      return;
    }
    default:
      return;  // no swatch asked for a colour
  }
}

// Changes where the selected colour stop gets its colour. An unknown item returns before anything
// is redrawn.
void CTN4GradientPane::SetSelectedKind(int64_t item) {
  CTNGradientPoint* stop =
      selected_ != nullptr && gradient_ != nullptr ? gradient_->FindColourPoint(selected_->stopId) : nullptr;
  if (stop == nullptr) return;
  if (item == kKindForeground) {
    stop->kind = kStopForeground;
  } else if (item == kKindBackground) {
    stop->kind = kStopBackground;
  } else if (item == kKindOwn) {
    // The stop keeps the colour it shows.
    SetStopColour(*stop, GetStopColour(*stop));
    // Set after the copy above, which has to read the colour while the stop still has its old
    // kind.
    stop->kind = kStopOwnColour;
  } else {
    return;
  }
  (void)selected_->UpdateIndicator(stop);
  UpdateSelectionControls(selected_);
  (void)RedrawPreview(1);
}

// ---- drags ----

void CTN4GradientPane::DragStopTo(CTN4GradientPoint* marker, int32_t x) {
  // Moves the stop to the location under x and lets the marker, the slider and the preview follow.
  // The id stays the same while the stop's index may change, so everything is looked up by id.
  if (marker == nullptr || gradient_ == nullptr) return;
  CWidget* strip = StripOf(marker);
  if (strip == nullptr) return;
  const bool colour = marker->type == CTN4GradientPoint::kColourStop;
  // Compared with the index after the move to notice that the stop has passed another one.
  const int32_t before = colour ? gradient_->IndexOfColourPoint(marker->stopId) : gradient_->IndexOfAlphaPoint(marker->stopId);
  const float location = DraggedLocation(x, strip->GetWidth());
  (void)(colour ? gradient_->MoveColourStop(marker->stopId, location)
                : gradient_->MoveOpacityStop(marker->stopId, location));
  (void)marker->Place(nullptr);
  SetSlider(colour ? kColourLocation : kOpacityLocation, location);
  const int32_t after = colour ? gradient_->IndexOfColourPoint(marker->stopId) : gradient_->IndexOfAlphaPoint(marker->stopId);
  if (after != before) {
    // Its neighbours changed: the midpoints shown are the new ones'.
    vCArray<CTN4GradientPoint*>& mids = colour ? colourMidpoints_ : opacityMidpoints_;
    for (int32_t i = 0; i < mids.count; ++i) {
      if (mids.data[i]->widget != nullptr) mids.data[i]->widget->SetVisible(0, 0);
    }
    // The same two midpoints as in SelectMarker are shown: the stop's own, unless it is now the
    // first, and the next stop's.
    if (after >= 1 && marker->partner != nullptr && marker->partner->widget != nullptr) {
      marker->partner->widget->SetVisible(1, 0);
      (void)marker->partner->PlaceMidpoint();
    }
    CTN4GradientPoint* next = marker->NextStopMarker();
    if (next != nullptr && next->partner != nullptr && next->partner->widget != nullptr) {
      next->partner->widget->SetVisible(1, 0);
      (void)next->partner->PlaceMidpoint();
    }
    // Passing a neighbour changes more than one interval. When A moves past B in A, B, C the order
    // is B, A, C, so A and C have new stops before them and both midpoints have to move.
    for (int32_t i = 0; i < mids.count; ++i) (void)mids.data[i]->PlaceMidpoint();
  }
  (void)RedrawPreview(1);
}

// Takes the wanted left edge of the midpoint marker, holds it between the two stops and stores the
// resulting fraction. A midpoint before the first stop has no interval and is left alone.
void CTN4GradientPane::DragMidpointTo(CTN4GradientPoint* marker, int32_t left) {
  if (marker == nullptr || marker->partner == nullptr || gradient_ == nullptr || marker->widget == nullptr) return;
  CTN4GradientPoint* stop_marker = marker->partner;
  const bool colour = stop_marker->type == CTN4GradientPoint::kColourStop;
  const int32_t index =
      colour ? gradient_->IndexOfColourPoint(stop_marker->stopId) : gradient_->IndexOfAlphaPoint(stop_marker->stopId);
  if (index < 1) return;
  CTN4GradientPoint* previous =
      FindMarker(colour ? gradient_->GetColourStopAt(index - 1)->id : gradient_->GetOpacityStopAt(index - 1)->id);
  if (previous == nullptr || previous->widget == nullptr || stop_marker->widget == nullptr) return;
  const int32_t w = marker->widget->GetWidth();
  const Rect p = previous->widget->GetFrame();
  const Rect s = stop_marker->widget->GetFrame();
  // The limits are the left edges at which the marker would be centred on each stop: stops centred
  // at 50 and 150 and a marker 10 wide give 45 and 145.
  const int32_t lower = (p.left + p.right) / 2 - w / 2;
  const int32_t upper = (s.left + s.right) / 2 - w / 2;
  const int32_t range = upper - lower;
  // Keeps 5 percent free at each end. With limits 45 and 145 the margin is 5, so the edge stays
  // within 50 and 140: 95 gives a midpoint of 0.5, and 20 is held at 50 and gives 0.05.
  const auto margin = static_cast<int32_t>(std::nearbyint(0.05f * static_cast<float>(range)));
  // Two stops at one place leave no room: the midpoint stays in the middle.
  const int32_t x = range <= 0 ? lower : std::clamp(left, lower + margin, std::max(lower + margin, upper - margin));
  // Moving the pointer on beyond a limit gives the same x again and needs no redraw.
  if (x == marker->widget->GetPosition().x) return;
  marker->widget->SetPosition(x, marker->widget->GetPosition().y, 0);
  const float midpoint = range <= 0 ? 0.5f : Unit(static_cast<float>(x - lower) / static_cast<float>(range));
  // Written to the stop that ends the interval, the same record that PlaceMidpoint reads.
  if (void* stop = gradient_->FindPoint(stop_marker->stopId)) static_cast<CTNGradientPoint*>(stop)->midpoint = midpoint;
  SetSlider(kMidpoint, midpoint);
  if (CWidget* strip = StripOf(marker)) strip->InvalidateExtent(0);
  (void)RedrawPreview(1);
}

// Selects the marker and then follows the pointer until the button is let go, all within this
// call. The capture lasts as long as the local object.
void CTN4GradientPane::StopMarkerDrag(CTN4GradientPoint* marker) {
  if (marker == nullptr || marker->widget == nullptr) return;
  BringToFront(marker->widget);
  SelectMarker(marker, 1);
  CWidget* strip = StripOf(marker);
  if (strip == nullptr) return;
  WidgetCapture capture(marker->widget);
  // The starting position is noted first, so a plain click selects the stop without moving it.
  int32_t last = PointerInWidget(strip).x;
  while (PumpWhileButtonDown()) {
    const int32_t x = PointerInWidget(strip).x;
    if (x == last) continue;
    last = x;
    DragStopTo(marker, x);
  }
}

void CTN4GradientPane::MidpointMarkerDrag(CTN4GradientPoint* marker) {
  if (marker == nullptr || marker->widget == nullptr || marker->partner == nullptr || gradient_ == nullptr) return;
  const bool colour = marker->partner->type == CTN4GradientPoint::kColourStop;
  const int32_t index = colour ? gradient_->IndexOfColourPoint(marker->partner->stopId)
                               : gradient_->IndexOfAlphaPoint(marker->partner->stopId);
  // Refused before the marker is selected, since a first stop has no interval for its midpoint to
  // move in.
  if (index < 1) return;
  BringToFront(marker->widget);
  SelectMarker(marker, 1);
  CWidget* strip = StripOf(marker);
  if (strip == nullptr) return;
  WidgetCapture capture(marker->widget);
  // The distance from the marker's left edge to the pointer is kept during the drag, so the marker
  // does not jump. Grabbed at 103 with its edge at 95 that is 8, and a pointer at 120 then asks
  // for 112.
  const int32_t grab = PointerInWidget(strip).x - marker->widget->GetPosition().x;
  int32_t last = PointerInWidget(strip).x;
  while (PumpWhileButtonDown()) {
    const int32_t x = PointerInWidget(strip).x;
    if (x == last) continue;
    last = x;
    DragMidpointTo(marker, x - grab);
  }
}

// ---- files ----

void CTN4GradientPane::LoadFile(const vCFRef& file) {
  const auto report = [&file](ResultCode failed) {
    ReportError(failed, FileMessageText(kLoadFailed, u"The file could not be opened.", file.GetPath()));
  };
  vCFile stream;
  ResultCode code = stream.Open(&file, kFileAccessRead);
  if (code != kResultSuccess) {
    report(code);
    return;
  }
  // Read into a local gradient first, so a file that fails leaves the edited gradient as it was.
  // LoadGradient copies from it before it goes out of scope.
  CTNGradient read;
  if (!IsGradientFile(&stream)) {
    report(kResultSuccess);
    return;
  }
  if ((code = read.ReadFile(&stream)) != kResultSuccess) {
    report(code);
    return;
  }
  (void)LoadGradient(&read, 1);
}

void CTN4GradientPane::SaveFile(const vCFRef& file) {
  // Stores the gradient under the chosen file's name and then lets the collection see it. A
  // failure is reported and ends the method before the scan.
  if (gradient_ == nullptr) return;
  // Set before the gradient is written, so that the content carries the new name.
  gradient_->SetName(file.GetFileName());
  // Written whole beside the file, then put in its place: a failed write
  // leaves the file that was there as it was.
  vCMemFile content;
  ResultCode code = gradient_->WriteFile(&content);
  if (code == kResultSuccess) code = WriteFileReplacing(file, content);
  if (code != kResultSuccess) {
    ReportError(code, FileMessageText(kSaveFailed, u"The file could not be chosen, read or written.", file.GetPath()));
    return;
  }
  // The category is found by the name of the file's folder and scanned again, so that it lists the
  // new file. A folder that is not a category of the collection needs no scan.
  if (CTN3ResourceCollection* collection = GetGradientCollection()) {
    vCFolderRef folder;
    file.GetFolderRef(folder);
    if (CTN3ResourceCategory* category = collection->FindCategoryByName(folder.GetLastComponent())) {
      (void)category->ScanFolder(1);
    }
  }
}
