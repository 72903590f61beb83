/*
 * Edits the bitmap brush while its pane is open: changes reach the tool at once, and a stroke in
 * the test area shows their effect. Build has to come first, because it fetches tool_ from the
 * backbone, and Setup then writes the tool's settings to snapshot_ before the first section
 * appears. From there SyncControls carries values from the tool to the controls, while
 * OnValueChanged and SetToolProperty carry them back. Bitmaps, presets, the size and the colour
 * arrive through menus, prompts and messages, after which the affected controls are read again.
 * Closing with OK announces the settings; every other result reads the snapshot back.
 */
#include "app/ui/panes/bitmap_brush_designer_pane.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "app/core/backbone.h"
#include "app/document/resource_collection.h"
#include "app/document/script_manager.h"
#include "app/tools/base/tool_base.h"
#include "app/tools/painting/bitmap/bitmap_brush.h"
#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/control.h"
#include "app/ui/controls/popup_list.h"
#include "app/ui/controls/push_button.h"
#include "app/ui/controls/slider.h"
#include "app/ui/controls/tab_control.h"
#include "app/ui/controls/toggle_control.h"
#include "app/ui/command_table.h"
#include "app/ui/fit_widget_text.h"
#include "app/ui/menu_manager.h"
#include "app/ui/panes/pane_factory.h"
#include "app/ui/panes/pane_helpers.h"
#include "app/ui/panes/resource_cells.h"
#include "app/ui/panes/string_prompt.h"
#include "app/ui/preset_manager.h"
#include "app/ui/tool_preset.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/colour_record.h"
#include "framework/core/mem_file.h"
#include "framework/core/path.h"
#include "framework/core/string_table.h"
#include "framework/core/text_list.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_copy.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/image_scaling.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/text_widgets/mask_widget.h"
#include "framework/ui/app_base.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_resource.h"
#include "platform/clock.h"

namespace bitmap_brush_designer {

namespace {
enum ControlKind { kNone, kSlider, kToggle, kPopup };
struct PropertyControl {
  int32_t id;
  ControlKind kind;
  uint32_t property;
};
// Each row ties a control's layout id to the tool property it shows and sets. The ids have gaps,
// for instance between 155530 and 155551, so a row is found by its id and not by its position. The
// last row, 155587, is the 67th id counted from 155521.
constexpr PropertyControl kControls[] = {
    {155521, kSlider, 0xB2D0608Bu}, {155522, kSlider, 0xB2D0608Cu}, {155523, kSlider, 0xB2D0608Du},
    {155524, kSlider, 0xB2D0608Eu}, {155525, kToggle, 0xB2D0608Fu}, {155526, kSlider, 0xB2D06090u},
    {155527, kSlider, 0xB2D06093u}, {155528, kSlider, 0xB2D06094u}, {155529, kSlider, 0xB2D06095u},
    {155530, kSlider, 0xB2D06096u}, {155551, kSlider, 0xB2D05E65u}, {155552, kSlider, 0xB2D05E3Au},
    {155553, kSlider, 150159u},     {155554, kSlider, 0xB2D06080u}, {155555, kSlider, 0xB2D06081u},
    {155556, kSlider, 0xB2D05E4Bu}, {155557, kSlider, 0xB2D06085u}, {155559, kSlider, 0xB2D06087u},
    {155561, kSlider, 0xB2D06089u}, {155562, kSlider, 0xB2D0608Au}, {155581, kPopup, 0xB2D05E47u},
    {155582, kToggle, 0xB2D06082u}, {155583, kSlider, 0xB2D06083u}, {155584, kSlider, 0xB2D06084u},
    {155585, kSlider, 150180u},     {155586, kSlider, 0xB2D06160u}, {155587, kSlider, 150182u},
};
// The table's rows run over the 67 ids from the first control.
constexpr int32_t kTableSize = 67;

// The range test turns away ids far from the table before the search. An id inside the range but
// without a row, such as 155531, still gives null.
const PropertyControl* RowOf(int32_t control_id) {
  if (control_id < kFirstPropertyControl || control_id >= kFirstPropertyControl + kTableSize) return nullptr;
  for (const PropertyControl& row : kControls) {
    if (row.id == control_id) return &row;
  }
  return nullptr;
}
}  // namespace

// The -1 for an unlisted control is also the test by which BuildSectionControls, SyncControls and
// OnValueChanged tell property controls from others, so no row may use 0xFFFFFFFF as its property.
int32_t PropertyForControl(int32_t control_id) {
  const PropertyControl* row = RowOf(control_id);
  return row != nullptr ? static_cast<int32_t>(row->property) : -1;
}

// The value is that of the colour image property. At 0 the pop-up 155581 is active and the four
// sliders are not; at 1 it is the other way round. The comparisons are exact, so a value such as
// 0.5 leaves just 155585 and 155586 active. Controls not named here are active at every value.
bool ActiveForColourImage(int32_t control_id, float value) {
  switch (control_id) {
    case 155583:
    case 155584: return value == 1.0f;
    case 155581: return value == 0.0f;
    case 155585:
    case 155586: return value != 0.0f;
    default: return true;
  }
}

// Reads whole percent and gives a fraction: "150" becomes 1.5, "-5" is raised to 0 and "900" is
// lowered to 5.0. A decimal point or a percent sign makes the text invalid. On false the caller's
// size is left untouched, and a null size just checks the text.
bool SizeFromText(const vCString& text, float* size) {
  const vCString trimmed = text.Trimmed(vCString(u" \t"));
  // The limit of nine characters, sign included, keeps the sum below far inside 64 bits, so no
  // overflow test is needed in the loop.
  if (trimmed.IsEmpty() || trimmed.GetLength() > 9) return false;
  int64_t number = 0;
  int32_t i = 0;
  const bool negative = trimmed[0] == u'-';
  if (negative || trimmed[0] == u'+') i = 1;
  // A sign with no digit after it is not a number.
  if (i >= trimmed.GetLength()) return false;
  for (; i < trimmed.GetLength(); ++i) {
    if (trimmed[i] < u'0' || trimmed[i] > u'9') return false;
    number = number * 10 + (trimmed[i] - u'0');
  }
  if (negative) number = -number;
  if (size != nullptr) *size = static_cast<float>(std::clamp<int64_t>(number, 0, 500)) / 100.0f;
  return true;
}

// Turns the pointer's x into a size, one hundredth for every two pixels, and returns true when
// there is a new size to apply. With a start at x 100 and size 0.5, x 102 is still within the dead
// zone and gives false; x 110 is measured from 103, so (110 - 103) / 2 = 3 and the size is 0.53; x
// 95 is measured from 97 and gives 0.49.
bool CSizeDrag::Move(int32_t x, float* size) {
  if (!dragging_) {
    if (x < start_x_ - 3) {
      // Measuring from the edge of the dead zone, and not from the start, keeps the size from
      // jumping when the drag begins.
      reference_ = start_x_ - 3;
    } else if (x > start_x_ + 3) {
      reference_ = start_x_ + 3;
    } else {
      return false;
    }
    // The drag stays on until the object goes, even when the pointer returns to its start.
    // DragSize relies on this to tell a drag from a click.
    dragging_ = true;
  } else if (x == last_x_) {
    // A resting pointer reports nothing new, so the caller's loop does not set and redraw the same
    // size over and over.
    return false;
  }
  last_x_ = x;
  // The halving rounds toward zero, as integer division does.
  const float moved = static_cast<float>((x - reference_) / 2) * 0.01f;
  if (size != nullptr) *size = std::clamp(start_size_ + moved, 0.0f, 1.0f);
  return true;
}

}  // namespace bitmap_brush_designer

namespace {

using namespace bitmap_brush_designer;

constexpr uint32_t kFindTool = 0xFF001110u;
// Sent with a ToolPropertyPair: a last argument of 0 asks the tool to fill in the value, 1 hands
// it the value to take.
constexpr uint32_t kToolProperty = 0xFF001076u;
constexpr uint32_t kToolSettingsChanged = 0xFF00110Du;
constexpr uint32_t kPresetApplied = 0xFF001120u;
constexpr uint32_t kPicked = 0xFF001159u;
constexpr uint32_t kColourChosen = 0xFF001167u;
constexpr uint32_t kCurrentColour = 0xFF001188u;
constexpr uint32_t kCurrentARGB = 0xFF00118Cu;
constexpr uint32_t kColourChanged = 0xFF001186u;
constexpr uint32_t kSetControlValue = 0xFF001046u;
constexpr CommandId kShowStringPrompt = 0xB2DFA1C6u;
constexpr CommandId kShowPrecisePicker = 0xB2DFA1CDu;
constexpr CommandId kTriggerFloatingColour = 0xB2DFA1DEu;
constexpr CommandId kShowBrushBitmapPicker = 0xB2DFA1F7u;
// These two menu entries are property ids as well: OnMenuChoice passes the chosen one straight to
// SetToolProperty, and the tool's message with the same id refreshes the button.
constexpr int32_t kLoadFirst = static_cast<int32_t>(0xB2D06091u);
constexpr int32_t kLoadSecond = static_cast<int32_t>(0xB2D06092u);
constexpr int32_t kInvertEntry = static_cast<int32_t>(0xB2D06156u);
constexpr int32_t kResetEntry = static_cast<int32_t>(0xB2D0615Bu);
constexpr int32_t kPickEntry = static_cast<int32_t>(0xB2D0615Cu);
constexpr uint32_t kSizeWord = 0xB2D05E64u;
constexpr uint32_t kPercentWord = 0xB2D05F10u;
constexpr uint32_t kNoPresetText = 0xB2D060C1u;
constexpr uint32_t kFirstBitmapText = 0xB2D06159u;
constexpr uint32_t kSecondBitmapText = 0xB2D0615Au;
constexpr int32_t kPopupList = 50144;

// The sections the tabs show, in the tabs' order.
struct SectionTab {
  int32_t id;
  const char16_t* entry;
};
// OnValueChanged uses the tab control's rounded value as an index here, so the order of the rows
// must stay that of the tabs in the layout.
constexpr SectionTab kSectionTabs[] = {
    {kFirstSection, u"DesignerShapeSection"}, {155540, u"DesignerColourSection"}, {155541, u"DesignerStrokeSection"}};

using resource_cells::TextOf;

CBitmapBrush* BrushOf(CToolBase* tool) { return dynamic_cast<CBitmapBrush*>(tool); }

// The layout entry of a section.
const char16_t* SectionEntry(int32_t section_id) {
  for (const SectionTab& tab : kSectionTabs) {
    if (tab.id == section_id) return tab.entry;
  }
  return u"";
}

// Climbs from the widget through its parents. A widget counts as lying within itself, and a null
// widget lies in nothing.
bool Contains(const CWidget* outer, const CWidget* widget) {
  for (const CWidget* at = widget; at != nullptr; at = at->GetParent()) {
    if (at == outer) return true;
  }
  return false;
}

// Gives the value in whole percent, rounded to the nearest: 0.256 becomes "26" and -0.05 becomes
// "-5". The sign is put in front by hand because StringFromNumber is given an unsigned number.
// SizeFromText reads this form back.
vCString Decimal(float value) {
  const int64_t number = std::lround(value * 100.0f);
  return number < 0 ? vCString(u"-") + StringFromNumber(static_cast<uint32_t>(-number))
                     : StringFromNumber(static_cast<uint32_t>(number));
}

}  // namespace

CTN5BitmapBrushDesignerPane::CTN5BitmapBrushDesignerPane() {
  paneId = kPaneId;
  titleStringId = kPaneId;
  modal = 1;
  hasButtonBar = 1;
  hasCloseButton = 0;
}

// The canvas, the snapshot and the preset menu's list belong to the pane. The tool was handed out
// by the backbone and is not deleted here.
CTN5BitmapBrushDesignerPane::~CTN5BitmapBrushDesignerPane() {
  delete test_canvas_;
  delete snapshot_;
  delete preset_menu_;
  sections_.Free();
}

// ---- building ----

ResultCode CTN5BitmapBrushDesignerPane::Build(int32_t, int32_t) {
  CWidget* root = contentWidget != nullptr ? contentWidget : rootWidget;
  test_area_ = root != nullptr ? root->FindById(kTestArea) : nullptr;
  // The test area is the one widget Build insists on; others are skipped when absent. As it is
  // found through root, root is known to be non-null from here on.
  if (test_area_ == nullptr) return kResultCreateFailed;
  test_hint_ = test_area_->FindById(kHint);
  // The borderless button makes the area a control of the pane, so that a press on it reaches
  // OnControlPressed, which starts the test stroke.
  if (AddBorderlessButton(test_area_, -1, 0, -1) != nullptr) test_area_->AddEventMask(test_area_->GetEventMask(), 1);
  FindToolRequest request;
  request.id = kToolId;
  request.create = 1;
  const int64_t param = ParamFromPointer(&request);
  (void)SendToBackbone(kFindTool, this, ParamLow(param), ParamHigh(param));
  // The answer comes back in the request itself. It may be null, which is why the methods that use
  // tool_ test it first.
  tool_ = request.tool;
  preset_section_ = root->FindById(kPresetSection);
  if (preset_section_ != nullptr) {
    if (CWidget* bar = preset_section_->FindById(kPresetBar)) (void)AddBorderlessButton(bar, -1, 0, -1);
    if (CWidget* tabs = preset_section_->FindById(kTabs)) (void)AddTabControl(tabs, kTabTexts, kTabImages);
  }
  if (CWidget* clear = root->FindById(kClearButton)) (void)AddPushButton(clear, -1, 0, -1);
  if (CWidget* swatch = root->FindById(kSwatch)) (void)AddBorderlessButton(swatch, -1, 0, -1);
  if (CWidget* readout = root->FindById(kSizeReadout)) (void)AddBorderlessButton(readout, -1, 0, -1);
  return kResultSuccess;
}

// Gives the section's children their controls and stacks them from top to bottom. Each child is
// placed at y, and y then moves on by its height and a gap of 10: a first child 20 high stands at
// 10 and the next one at 40. Children without a known id are stacked as well, just without a
// control.
ResultCode CTN5BitmapBrushDesignerPane::BuildSectionControls(CWidget* section) {
  int32_t y = 10;
  // The children as laid out, taken first: attaching a control may add to them.
  vCArray<CWidget*> children;
  // The list is filled from the last child to the first, so the last child of the layout ends up
  // at the top of the stack.
  for (int32_t i = section->GetChildCount() - 1; i >= 0; --i) {
    if (CWidget* child = section->GetChild(i)) (void)children.Add(child);
  }
  for (int32_t c = 0; c < children.count; ++c) {
    CWidget* child = children.data[c];
    // A child whose id already has a control in the pane is neither bound again nor moved, and it
    // takes up no room in the stack.
    if (FindControl(child->GetResourceId()) != nullptr) continue;
    const int32_t id = child->GetResourceId();
    if (PropertyForControl(id) != -1) {
      CTN3Control* control = nullptr;
      int64_t data = 0;
      // Declared outside the switch because the slider case stores its address in data, and Attach
      // receives that address after the switch has ended.
      CTN4SliderCreator slider;
      // The control class is chosen by id here, so a new toggle or pop-up needs its id added in
      // this line as well as a row in kControls; otherwise it becomes a slider. The meaning of
      // data follows the class: a property id for a toggle, a text list id for the pop-up, the
      // address of the creator record for a slider.
      switch (id == kColourImageToggle || id == 155525 ? 1 : id == 155581 ? 2 : 0) {
        case 1:
          control = new CTN4ToggleControl();
          data = PropertyForControl(id);
          break;
        case 2:
          control = new CTN3PopupListControl();
          data = kPopupList;
          break;
        default:
          control = new CTN4Slider();
          slider.live = 0;
          GetResourceString(slider.label, static_cast<uint32_t>(PropertyForControl(id)), 0);
          data = ParamFromPointer(&slider);
          break;
      }
      // A control that cannot be attached or listed is destroyed at once. Its child widget stays
      // in the section and is still placed, so one failure does not upset the rest of the layout.
      if (control == nullptr || control->Attach(child, this, data, 0, id) != kResultSuccess ||
          controls.Add(control) != kResultSuccess) {
        if (control != nullptr) control->destroy(1);
      } else {
        child->AddEventMask(child->GetEventMask(), 1);
      }
    } else if (id == kBitmapGroup) {
      for (int32_t button_id : {kFirstBitmapButton, kSecondBitmapButton}) {
        CWidget* button = child->FindById(button_id);
        if (button == nullptr) continue;
        if (AddBorderlessButton(button, -1, 0, -1) != nullptr) button->AddEventMask(button->GetEventMask(), 1);
        if (auto* label = dynamic_cast<CTxWidget*>(button->FindById(kBitmapLabel)))
          (void)label->SetText(TextOf(button_id == kFirstBitmapButton ? kFirstBitmapText : kSecondBitmapText), 1, 0);
      }
      child->AddEventMask(child->GetEventMask(), 1);
    } else if (id == kExplanation) {
      if (auto* text = dynamic_cast<CTxWidget*>(child)) FitWidgetText(text, 0, -1.0f, 10.0f);
      // Taking back the gap puts an explanation directly under the child before it, and the 5
      // taken off below brings the next child closer. With y at 50 and a height of 30, the text
      // stands at 40 and the next child at 75.
      y -= 10;
    }
    (void)child->SetY(y, 0);
    y += child->GetHeight() + 10;
    if (id == kExplanation) y -= 5;
  }
  // The section is made taller when the stack needs it, but a layout that is higher already keeps
  // its height. ShowSection uses this height to size the pane.
  if (section->GetHeight() < y) (void)section->SetHeight(y, 0);
  return kResultSuccess;
}

// Makes a section when its tab is chosen for the first time and keeps it afterwards, so going back
// to a tab merely changes which section is visible. The values are read from the tool on every
// call, since they may have changed while the section was hidden.
ResultCode CTN5BitmapBrushDesignerPane::ShowSection(int32_t section_id, int32_t redraw) {
  CWidget* host = preset_section_ != nullptr ? preset_section_->FindById(kSectionHost) : nullptr;
  if (host == nullptr) return kResultBadParameter;
  CWidget* shown = nullptr;
  for (int32_t i = 0; i < sections_.count; ++i) {
    if (sections_.data[i]->GetResourceId() == section_id) shown = sections_.data[i];
  }
  if (shown == nullptr) {
    shown = CreateWidgetByName(vCString(SectionEntry(section_id)), nullptr);
    if (shown == nullptr) return kResultCreateFailed;
    // Until the host has accepted the section nobody else holds it, so a failure here has to
    // destroy it.
    if (host->AddChild(shown, 0) != kResultSuccess) {
      shown->destroy(1);
      return kResultCreateFailed;
    }
    shown->AddEventMask(shown->GetEventMask(), 1);
    if (sections_.Add(shown) != kResultSuccess) return kResultCreateFailed;
    const ResultCode built = BuildSectionControls(shown);
    if (built != kResultSuccess) return built;
  }
  (void)SyncControls(-1, 0, section_id);
  // By now the controls hold the tool's values, so the section does not appear with old ones. The
  // loop hides every other section in the same pass.
  for (int32_t i = 0; i < sections_.count; ++i) sections_.data[i]->SetVisible(sections_.data[i] == shown ? 1 : 0, 0);
  const int32_t bottom = host->GetPosition().y + shown->GetHeight();
  // The pane grows to fit a taller section but does not shrink for a lower one. With the host at
  // 200 and a section 450 high, a pane of 600 is resized to 650; a pane of 700 is left alone and
  // just the preset section is redrawn, if asked for.
  if (rootWidget != nullptr && bottom > rootWidget->GetHeight()) {
    (void)SetSize(-1, bottom, 0, 0);
  } else if (redraw != 0) {
    (void)preset_section_->Refresh();
  }
  return kResultSuccess;
}

// ---- the tool's values ----

void CTN5BitmapBrushDesignerPane::SetControlActive(int32_t control_id, bool active) {
  // Controls of a section that has not been made yet are not found, and the call then does
  // nothing.
  if (CTN3Control* control = FindControl(control_id)) (void)control->SetActive(active ? 1 : 0, 1, 0);
}

void CTN5BitmapBrushDesignerPane::ApplyColourImageState(float value) {
  for (int32_t id : {155581, 155583, 155584, 155585, 155586}) SetControlActive(id, ActiveForColourImage(id, value));
}

void CTN5BitmapBrushDesignerPane::RefreshBitmapButton(int32_t button_id) { (void)SyncControls(button_id, 1, -1); }

// Reads the tool's values into the controls. A control_id of -1 means all of them, otherwise just
// the one; a section_id limits a full pass to that section, and an id that matches no section,
// such as -1, sets no limit. Values are sent to the controls directly, without passing through
// SetToolProperty, so this method itself writes nothing back to the tool.
ResultCode CTN5BitmapBrushDesignerPane::SyncControls(int32_t control_id, int32_t redraw, int32_t section_id) {
  if (tool_ == nullptr) return kResultBadParameter;
  CWidget* section = nullptr;
  for (int32_t i = 0; i < sections_.count; ++i) {
    if (sections_.data[i]->GetResourceId() == section_id) section = sections_.data[i];
  }
  for (int32_t i = 0; i < controls.count; ++i) {
    CTN3Control* control = controls.data[i];
    CWidget* widget = control != nullptr ? control->GetWidget() : nullptr;
    if (widget == nullptr) continue;
    // Controls attached with -1, as the bitmap buttons are, have no id of their own and are known
    // by their widget's resource id.
    const int32_t id = control->GetControlId() > 0 ? control->GetControlId() : widget->GetResourceId();
    if (control_id != -1 && id != control_id) continue;
    // The bitmap buttons are dealt with before the section test below, so a full pass refreshes
    // both pictures even when it was asked for another section. They have no row in kControls and
    // show a mask of the brush instead of a number.
    if (id == kFirstBitmapButton || id == kSecondBitmapButton) {
      CBitmapBrush* brush = BrushOf(tool_);
      CWidget* holder = widget->FindById(kBitmapImageChild);
      auto* picture = dynamic_cast<CMaskWidget*>(holder != nullptr ? holder->FindById(kBitmapPicture) : nullptr);
      if (brush == nullptr || picture == nullptr) continue;
      CImage8& mask = id == kFirstBitmapButton ? brush->shapeMask : brush->textureMask;
      const bool has = mask.GetWidth() > 0 && mask.HasPixels() != 0;
      if (has) {
        (void)picture->SetSize(std::min(holder->GetWidth(), mask.GetWidth()), std::min(holder->GetHeight(), mask.GetHeight()), 0);
        (void)picture->OnSized();
        if (picture->GetImage() != nullptr) {
          // The picture was asked to take the mask's size, capped by its holder. A mask of 300 by
          // 40 in a holder of 64 by 64 asks for 64 by 40, which is narrower than the mask, so
          // CopyImageInto is used; a mask that fits is copied by CopyImageOverlap.
          if (mask.GetWidth() > picture->GetWidth() || mask.GetHeight() > picture->GetHeight()) {
            (void)CopyImageInto(picture->GetImage(), &mask, 1);
          } else {
            (void)CopyImageOverlap(picture->GetImage(), &mask);
          }
        }
      } else if (CImage8* image = picture->GetImage(); image != nullptr && image->GetPixels() != nullptr) {
        // Without a mask the old picture has to be wiped, or a cleared bitmap would still be
        // shown. Row bytes times height covers any padding at the ends of the rows too.
        std::memset(image->GetPixels(), 0, static_cast<size_t>(image->GetRowBytes()) * static_cast<size_t>(image->GetHeight()));
      }
      (void)picture->UpdateAndInvalidate(0);
      if (id == kSecondBitmapButton) {
        // The texture sliders work on the second bitmap, so they are active just while the brush
        // has one.
        for (int32_t slider = kFirstTextureSlider; slider <= kLastTextureSlider; ++slider) SetControlActive(slider, has);
      }
      continue;
    }
    // The section limit applies to full passes; a control asked for by its id is updated wherever
    // it lies.
    if (control_id == -1 && section != nullptr && !Contains(section, widget)) continue;
    const int32_t property = PropertyForControl(id);
    if (property == -1) continue;
    ToolPropertyPair pair{static_cast<uint32_t>(property), 0.0f};
    const int64_t asked = ParamFromPointer(&pair);
    // When the tool does not answer for a property, the control keeps what it shows; the pair's 0
    // is not taken for a value.
    if (tool_->HandleMessage(kToolProperty, this, ParamLow(asked), ParamHigh(asked), 0) != kResultSuccess) continue;
    // The dependent controls follow the value just read, so they are right after a preset or a
    // reset as well as after a click on the toggle.
    if (static_cast<uint32_t>(property) == kColourImageProperty) ApplyColourImageState(pair.value);
    const int64_t shown = ParamFromPointer(&pair.value);
    (void)control->HandleMessage(kSetControlValue, this, ParamLow(shown), ParamHigh(shown), 1);
  }
  if (redraw != 0 && rootWidget != nullptr) (void)rootWidget->Refresh();
  return kResultSuccess;
}

// The one way by which controls and the load entries change a property: the tool takes the value
// first and the announcement follows, so whoever reacts to it finds the new value in the tool.
void CTN5BitmapBrushDesignerPane::SetToolProperty(uint32_t property, float value) {
  if (tool_ == nullptr) return;
  ToolPropertyPair pair{property, value};
  const int64_t param = ParamFromPointer(&pair);
  (void)tool_->HandleMessage(kToolProperty, this, ParamLow(param), ParamHigh(param), 1);
  // The painting's documents hear that the tool's settings changed.
  (void)SendToBackboneFlagged(kToolSettingsChanged, this, 0, 0);
}

ResultCode CTN5BitmapBrushDesignerPane::UpdateSizeText(float size, int32_t redraw) {
  CWidget* root = contentWidget != nullptr ? contentWidget : rootWidget;
  auto* readout = dynamic_cast<CTxWidget*>(root != nullptr ? root->FindById(kSizeReadout) : nullptr);
  if (readout == nullptr) return kResultResourceNotFound;
  // A negative size stands for the tool's present one, which is how Setup calls this; without a
  // tool 0 is shown.
  if (size < 0.0f) size = tool_ != nullptr ? tool_->GetSize() : 0.0f;
  vCString text = TextOf(kSizeWord) + vCString(u": ");
  text += Decimal(size);
  text += TextOf(kPercentWord);
  (void)readout->SetText(text, 1, 0);
  FitWidgetText(readout, 0, 14.0f, 10.0f);
  if (redraw != 0) (void)readout->Refresh();
  return kResultSuccess;
}

// A null colour means the current one, for which the backbone is asked. If nobody answers, argb
// keeps its 0.
ResultCode CTN5BitmapBrushDesignerPane::SetColourSwatch(const uint32_t* colour, int32_t redraw) {
  CWidget* root = contentWidget != nullptr ? contentWidget : rootWidget;
  auto* swatch = dynamic_cast<CCoWidget*>(root != nullptr ? root->FindById(kSwatchColour) : nullptr);
  if (swatch == nullptr) return kResultResourceNotFound;
  uint32_t argb = 0;
  if (colour != nullptr) {
    argb = *colour;
  } else {
    const int64_t param = ParamFromPointer(&argb);
    (void)SendToBackbone(kCurrentARGB, this, ParamLow(param), ParamHigh(param));
  }
  swatch->SetColour(argb, 0);
  if (redraw != 0) (void)swatch->Refresh();
  return kResultSuccess;
}

// The bitmap pictures are masks drawn in one colour, so a change of shade has to recolour them:
// white for a non-zero shade, black for 0. Buttons of a section not made yet are skipped, and the
// base pane is told in either case.
ResultCode CTN5BitmapBrushDesignerPane::OnShadeChanged(int32_t new_shade) {
  for (int32_t id : {kFirstBitmapButton, kSecondBitmapButton}) {
    CTN3Control* button = FindControl(id);
    CWidget* widget = button != nullptr ? button->GetWidget() : nullptr;
    CWidget* holder = widget != nullptr ? widget->FindById(kBitmapImageChild) : nullptr;
    if (auto* picture = dynamic_cast<CCoWidget*>(holder != nullptr ? holder->FindById(kBitmapPicture) : nullptr))
      picture->SetColour(new_shade != 0 ? 0xFFFFFFFFu : 0xFF000000u, 0);
  }
  return CTN5Pane::OnShadeChanged(new_shade);
}

// ---- the presets ----

ResultCode CTN5BitmapBrushDesignerPane::ShowPresetInfo(const CTN3ToolPreset* given) {
  auto* label = dynamic_cast<CTxWidget*>(preset_section_ != nullptr ? preset_section_->FindById(kPresetName) : nullptr);
  if (label == nullptr) return kResultSuccess;
  // The preset given, else the one the brush's collection has as its current
  // item.
  const CTN3ToolPreset* preset = given;
  // Set just when the preset had to be opened here, and destroyed at the end, after the name and
  // the picture have been taken from it. A preset passed in stays the caller's.
  CTN3ToolPreset* opened = nullptr;
  CTN3UIManager* ui = GetAppUIManager();
  CTN3PresetManager* presets = ui != nullptr ? ui->GetPresetManager() : nullptr;
  const CommandId tool_command = ToolIndexToCommand(kToolIndex);
  if (preset == nullptr) {
    if (CTN3ResourceCollection* collection =
            presets != nullptr ? presets->GetToolPresetCollection(static_cast<int32_t>(tool_command), 0) : nullptr) {
      vCString path;
      // The collection's label is used as the path of its current item's file; an empty one means
      // that no preset is current.
      collection->GetLabel(path);
      if (!path.IsEmpty()) {
        const vCFRef file(path);
        opened = OpenToolPresetFile(&file);
        if (opened != nullptr && opened->GetFileRef() != nullptr) (void)ReadToolPreset(opened, opened->GetFileRef(), 0);
      }
    }
    preset = opened;
  }
  vCString text;
  if (preset != nullptr) preset->GetName(text);
  // A missing preset and one without a name are shown alike, with the text for no preset.
  if (text.IsEmpty()) text = TextOf(kNoPresetText);
  (void)label->SetText(text, 1, 0);
  FitWidgetText(label, 0, 16.0f, 10.0f);
  ShowPresetPicture(preset_section_->FindById(kPresetPicture), preset, tool_command);
  if (opened != nullptr) opened->destroy(1);
  return kResultSuccess;
}

void CTN5BitmapBrushDesignerPane::ShowPresetMenu(CWidget* bar) {
  CTN3UIManager* ui = GetAppUIManager();
  CTN3PresetManager* presets = ui != nullptr ? ui->GetPresetManager() : nullptr;
  if (presets == nullptr || bar == nullptr) return;
  // The list of the previous opening is kept until now, or until the pane is destroyed, and is
  // replaced by a fresh one so that the menu shows the presets as they are at this moment.
  delete preset_menu_;
  preset_menu_ = new CTextList();
  if (preset_menu_ == nullptr) return;
  preset_menu_->SetResourceId(kPresetMenu);
  vCArray<int32_t> disabled;
  vCArray<int32_t> left_out;
  for (uint32_t command : {0xB2DFA175u, 0xB2DFA17Cu, 0xB2DFA17Du, 0xB2DFA0C3u}) (void)left_out.Add(static_cast<int32_t>(command));
  if (presets->BuildPresetMenu(static_cast<int32_t>(ToolIndexToCommand(kToolIndex)), preset_menu_, &disabled, &left_out) !=
      kResultSuccess) {
    return;
  }
  CTN3MenuInfo menu;
  menu.menu_list = preset_menu_;
  menu.menu_resource_id = kPresetMenu;
  menu.disabled_ids = &disabled;
  // The menu opens at the bar's right edge, one pixel above its top, converted to screen
  // coordinates.
  Point corner{bar->GetWidth(), -1};
  bar->LocalToScreen(&corner);
  menu.position = corner;
  // A choice from one of the menu's categories arrives with another list id than kPresetMenu. This
  // flag tells OnMenuChoice that it belongs to the presets and not to the base pane.
  preset_menu_open_ = 1;
  ShowControlMenu(menu, this);
}

// ---- set-up and the end ----

void CTN5BitmapBrushDesignerPane::MakeTestCanvas() {
  delete test_canvas_;
  test_canvas_ = nullptr;
  if (test_area_ == nullptr) return;
  auto* canvas = new CScrapCanvas();
  if (canvas == nullptr) return;
  // The canvas takes the height of the whole pane when there is a root widget. Setup shows the
  // first section beforehand, so the pane has already grown for it.
  const int32_t height = rootWidget != nullptr ? rootWidget->GetHeight() : test_area_->GetHeight();
  // At least one pixel each way is asked for, even when the area has no size yet.
  if (canvas->Initialise(std::max(1, test_area_->GetWidth()), std::max(1, height)) != kResultSuccess) {
    delete canvas;
    return;
  }
  canvas->owner = this;
  // The canvas is stored before it is rendered because OnScrapChanged reads test_canvas_ and shows
  // nothing while that is null.
  test_canvas_ = canvas;
  (void)test_canvas_->RenderAll();
}

void CTN5BitmapBrushDesignerPane::OnScrapChanged(const Rect&) {
  auto* area = dynamic_cast<CImWidget*>(test_area_);
  CImage* shown = test_canvas_ != nullptr ? test_canvas_->GetDisplayImage() : nullptr;
  if (area == nullptr || shown == nullptr) return;
  // The area's image is made at the first change and reused afterwards. The changed rectangle is
  // ignored: the overlapping part of the canvas is copied as a whole.
  if (area->GetImage() == nullptr) {
    auto* image = new CImage(area->GetWidth(), area->GetHeight());
    if (image == nullptr || image->HasPixels() == 0 || area->SetImage(image, 0, 0) != kResultSuccess) {
      // An image that has no pixels or was not accepted by the area has no other holder and is
      // destroyed here.
      if (image != nullptr) image->destroy(1);
      return;
    }
  }
  (void)CopyImageOverlap(area->GetImage(), shown);
  (void)area->UpdateAndInvalidate(0);
}

// Runs the whole stroke inside the press, from pen down to pen up, and returns when the button is
// released or a pen move fails. Points are in the test area's coordinates. Without a canvas, a
// tool or the application there is nothing to paint, which is not an error.
ResultCode CTN5BitmapBrushDesignerPane::PaintTestStroke(Point from) {
  CAppBase* app = GetApp();
  if (test_canvas_ == nullptr || tool_ == nullptr || app == nullptr) return kResultSuccess;
  if (test_hint_ != nullptr && test_hint_->IsVisible() != 0) test_hint_->SetVisible(0, 0);
  const Vec2 start{static_cast<float>(from.x), static_cast<float>(from.y)};
  ResultCode code = test_canvas_->PenDown(start, tool_, 1.0f);
  // When no stroke has started there is none to end, so PenUp is left out.
  if (code != kResultSuccess || test_canvas_->IsStrokeRunning() == 0) return code;
  // Starts as the press point, so a press without any movement ends its stroke where it began.
  Point last = from;
  {
    // The block ends the capture before the pen is lifted.
    WidgetCapture capture(test_area_);
    // A resting pen goes on painting where it is.
    while (code == kResultSuccess && PumpWhileButtonDown()) {
      Point now = app->GetCursorPosition();
      test_area_->ScreenToLocal(&now);
      last = now;
      code = test_canvas_->PenMove(Vec2{static_cast<float>(now.x), static_cast<float>(now.y)}, 1.0f);
    }
  }
  // The pen is lifted even after a failed move, so that the canvas is not left with a running
  // stroke. The error of the move is reported in preference to that of the lift.
  const ResultCode ended = test_canvas_->PenUp(Vec2{static_cast<float>(last.x), static_cast<float>(last.y)}, 1.0f);
  return code != kResultSuccess ? code : ended;
}

// Runs after Build, which supplies the tool. The snapshot is written before any control can change
// the brush, so it holds the settings the user began with.
ResultCode CTN5BitmapBrushDesignerPane::Setup(int32_t, int32_t, int32_t, int32_t) {
  if (tool_ != nullptr) {
    delete snapshot_;
    snapshot_ = new vCMemFile();
    // A snapshot that was not written completely is thrown away, since reading it back could leave
    // the brush with partial settings. OnDismissed then restores nothing.
    if (snapshot_ != nullptr && tool_->WriteSettings(snapshot_) != kResultSuccess) {
      delete snapshot_;
      snapshot_ = nullptr;
    }
    if (snapshot_ != nullptr) (void)snapshot_->Seek(0);
  }
  (void)ShowSection(kFirstSection, 0);
  MakeTestCanvas();
  if (test_hint_ != nullptr) test_hint_->SetVisible(1, 0);
  (void)ShowPresetInfo();
  (void)SetColourSwatch(nullptr, 0);
  (void)UpdateSizeText(-1.0f, 0);
  return kResultSuccess;
}

// The brush has been changing all along, so OK has nothing to apply: it announces the settings
// and, while a script is being recorded, adds them to it as one change. The steps in between are
// not recorded here.
ResultCode CTN5BitmapBrushDesignerPane::OnDismissed(int64_t result) {
  if (result == kPaneResultOK) {
    if (CTN3UIManager* ui = GetAppUIManager()) {
      (void)ui->HandleMessage(kToolSettingsChanged, nullptr, 0, 0, 1);
      if (CScriptManager* script = ui->GetRecordingScriptManager(); script != nullptr && tool_ != nullptr)
        script->RecordToolSettingsChange(tool_);
    }
    return kResultSuccess;
  }
  // Every other close gives the brush back what it had.
  if (tool_ != nullptr && snapshot_ != nullptr && snapshot_->Seek(0) == kResultSuccess)
    (void)tool_->ReadSettings(snapshot_, 1);
  return kResultSuccess;
}

// ---- the controls ----

ResultCode CTN5BitmapBrushDesignerPane::OnValueChanged(CTN3Control* control, float value, int32_t final) {
  CWidget* widget = control != nullptr ? control->GetWidget() : nullptr;
  if (widget == nullptr || tool_ == nullptr) return CTN5Pane::OnValueChanged(control, value, final);
  // The control's id, which is its layout's (the tabs have none of their own).
  const int32_t id = control->GetControlId() > 0 ? control->GetControlId() : widget->GetResourceId();
  if (id == kTabs) {
    // The tab's value is its index as a float: 1.0 chooses 155540. A negative value counts as the
    // first tab, and one past the last row is ignored.
    const auto tab = static_cast<size_t>(std::max(0L, std::lround(value)));
    if (tab < std::size(kSectionTabs)) (void)ShowSection(kSectionTabs[tab].id, 1);
    return kResultSuccess;
  }
  const int32_t property = PropertyForControl(id);
  if (property == -1) return kResultSuccess;
  if (static_cast<uint32_t>(property) == kColourImageProperty) ApplyColourImageState(value);
  // The value goes to the tool whether or not it is the final one of the movement.
  SetToolProperty(static_cast<uint32_t>(property), value);
  return kResultSuccess;
}

void CTN5BitmapBrushDesignerPane::AskForSize() {
  CTN3UIManager* ui = GetAppUIManager();
  if (ui == nullptr || tool_ == nullptr) return;
  CTN3StringPromptSetup setup;
  setup.title_text = TextOf(static_cast<uint32_t>(kSizePromptTitle));
  setup.default_text = Decimal(tool_->GetSize());
  (void)AddDialogData(setup.custom_data, CTN4DialogCustomData(kPurposeKey, kSizePromptTitle, -1));
  const int64_t address = ParamFromPointer(&setup);
  (void)ui->ExecuteCommand(kShowStringPrompt, ParamLow(address), ParamHigh(address), this, 0);
}

void CTN5BitmapBrushDesignerPane::PopUpList(int32_t list_id, CWidget* anchor, int32_t x, int32_t y) {
  CTN3MenuInfo menu;
  menu.menu_list = LoadTextList(list_id, nullptr, nullptr, nullptr);
  if (menu.menu_list == nullptr || anchor == nullptr) return;
  // The list's id comes back with the choice, and by it OnMenuChoice tells the first bitmap's menu
  // from the second's. The x and y are relative to the anchor.
  menu.menu_resource_id = list_id;
  Point corner{x, y};
  anchor->LocalToScreen(&corner);
  menu.position = corner;
  ShowControlMenu(menu, this);
}

ResultCode CTN5BitmapBrushDesignerPane::OnButton(CTN3Control* control, Point point) {
  CWidget* widget = control != nullptr ? control->GetWidget() : nullptr;
  if (widget == nullptr) return CTN5Pane::OnButton(control, point);
  CTN3UIManager* ui = GetAppUIManager();
  switch (widget->GetResourceId()) {
    case kPresetBar:
      ShowPresetMenu(widget);
      return kResultSuccess;
    case kClearButton:
      if (test_canvas_ != nullptr) {
        // The hint returns with the empty canvas; PaintTestStroke hides it again at the next
        // stroke.
        if (test_hint_ != nullptr) test_hint_->SetVisible(1, 0);
        (void)test_canvas_->Clear();
      }
      return kResultSuccess;
    // Reached when HoldSwatch found a short press. The current colour is fetched first, so the
    // picker opens on it.
    case kSwatch: {
      ColourRecord colour;
      const int64_t param = ParamFromPointer(&colour);
      (void)SendToBackbone(kCurrentColour, this, ParamLow(param), ParamHigh(param));
      if (ui != nullptr) (void)ui->ExecuteCommand(kShowPrecisePicker, ParamLow(param), ParamHigh(param), this, 0);
      return kResultSuccess;
    }
    case kSizeReadout:
      AskForSize();
      return kResultSuccess;
    case kFirstBitmapButton:
    case kSecondBitmapButton:
      PopUpList(widget->GetResourceId() == kFirstBitmapButton ? kFirstBitmapMenu : kSecondBitmapMenu, widget,
                widget->GetWidth(), widget->GetHeight() - 24);
      return kResultSuccess;
    default:
      return CTN5Pane::OnButton(control, point);
  }
}

// Sees a press before it becomes a click. kResultHandled means that the press is used up;
// kResultSuccess from the swatch or the readout lets the click go on to OnButton.
ResultCode CTN5BitmapBrushDesignerPane::OnControlPressed(CTN3Control* control, Point point) {
  CWidget* widget = control != nullptr ? control->GetWidget() : nullptr;
  if (widget == nullptr) return CTN5Pane::OnControlPressed(control, point);
  if (widget == test_area_) {
    (void)PaintTestStroke(point);
    return kResultHandled;
  }
  if (widget->GetResourceId() == kSwatch) return HoldSwatch(control);
  if (widget->GetResourceId() == kSizeReadout) return DragSize(control);
  return CTN5Pane::OnControlPressed(control, point);
}

// Tells a click from a hold by waiting until the button is released or kHoldMilliseconds have
// passed. A short press returns kResultSuccess and leads to the colour picker; a hold starts the
// floating colour instead.
ResultCode CTN5BitmapBrushDesignerPane::HoldSwatch(CTN3Control* control) {
  CWidget* swatch = control->GetWidget();
  const uint32_t start = plat::MillisecondClock();
  {
    WidgetCapture capture(swatch);
    while (PumpWhileButtonDown() && plat::MillisecondClock() - start <= kHoldMilliseconds) {
    }
  }
  if (!IsSwatchHold(plat::MillisecondClock() - start)) return kResultSuccess;
  ColourRecord colour;
  const int64_t param = ParamFromPointer(&colour);
  (void)SendToBackbone(kCurrentColour, this, ParamLow(param), ParamHigh(param));
  // The floating colour starts opaque, whatever alpha the current colour has.
  colour.alpha = 1.0f;
  if (CTN3UIManager* ui = GetAppUIManager())
    (void)ui->ExecuteCommand(kTriggerFloatingColour, ParamLow(param), ParamHigh(param), this, 0);
  // The press was the hold: no click follows.
  return kResultHandled;
}

// Follows the pointer until the button is released, setting the tool's size and the readout as it
// goes. The pointer is read in the readout's own coordinates, the same for the start and for every
// step.
ResultCode CTN5BitmapBrushDesignerPane::DragSize(CTN3Control* control) {
  CWidget* readout = control->GetWidget();
  CAppBase* app = GetApp();
  if (tool_ == nullptr || readout == nullptr || app == nullptr) return kResultHandled;
  auto local_x = [&] {
    Point at = app->GetCursorPosition();
    readout->ScreenToLocal(&at);
    return at.x;
  };
  const int32_t x0 = local_x();
  CSizeDrag drag(tool_->GetSize(), x0);
  {
    WidgetCapture capture(readout);
    while (PumpWhileButtonDown()) {
      float size = 0.0f;
      if (drag.Move(local_x(), &size)) {
        (void)tool_->SetSize(size);
        (void)UpdateSizeText(size, 1);
      }
    }
  }
  // Read once more after the release: if the pointer left the three pixels since the last step of
  // the loop, the press does not count as a click even though no drag had begun.
  const int32_t x = local_x();
  // A press that went nowhere is a click: the size prompt follows.
  return !drag.Dragging() && x >= x0 - 3 && x <= x0 + 3 ? kResultSuccess : kResultHandled;
}

// Serves three kinds of menus, told apart by the list id: the preset menu itself, the menus of its
// categories and the menus of the two bitmaps. The preset paths finish by showing the preset and
// reading all controls again, as a preset or a reset may change any property.
ResultCode CTN5BitmapBrushDesignerPane::OnMenuChoice(int32_t text_list_id, int64_t value) {
  // The entry constants are stored as int32_t, many of them negative, so the choice is narrowed in
  // the same way before it is compared.
  const int32_t entry = static_cast<int32_t>(value);
  if (text_list_id == kPresetMenu) {
    preset_menu_open_ = 0;
    // When no class is registered for the dialog, the entry is not taken here and goes on to the
    // test below.
    if (entry == kCreatePresetEntry && GetPaneClass(kAddPresetDialog) != nullptr) {
      // The dialog saves the brush's settings, whichever tool is current.
      if (CTN3UIManager* ui = GetAppUIManager()) (void)ui->OpenPane(kAddPresetDialog, kToolId, 0, this, 0, nullptr);
      return kResultHandled;
    }
    if (entry != kResetToolEntry || tool_ == nullptr) return kResultSuccess;  // the menu runs the entry's command
    tool_->ResetDefaults();
    CTN3UIManager* ui = GetAppUIManager();
    CTN3PresetManager* presets = ui != nullptr ? ui->GetPresetManager() : nullptr;
    // The collection's current item is cleared before ShowPresetInfo runs, which would otherwise
    // find it and show the old preset's name for a brush that has been reset.
    if (CTN3ResourceCollection* collection =
            presets != nullptr ? presets->GetToolPresetCollection(static_cast<int32_t>(ToolIndexToCommand(kToolIndex)), 0)
                               : nullptr) {
      (void)collection->ClearCurrentItem(0);
    }
    (void)ShowPresetInfo();
    (void)SyncControls(-1, 1, -1);
    return kResultHandled;
  }
  if (text_list_id != kFirstBitmapMenu && text_list_id != kSecondBitmapMenu) {
    if (preset_menu_open_ == 0) return CTN5Pane::OnMenuChoice(text_list_id, value);
    // A preset of one of the menu's categories: the preset manager applies it.
    preset_menu_open_ = 0;
    CTN3UIManager* ui = GetAppUIManager();
    if (CTN3PresetManager* presets = ui != nullptr ? ui->GetPresetManager() : nullptr)
      (void)presets->OnMenuChoice(text_list_id, value);
    (void)ShowPresetInfo();
    (void)SyncControls(-1, 1, -1);
    return kResultHandled;
  }
  const bool first = text_list_id == kFirstBitmapMenu;
  CBitmapBrush* brush = BrushOf(tool_);
  if (brush == nullptr) return kResultHandled;
  if (entry == kPickEntry) {
    // The picker answers later with nothing but a file, so the bitmap it was opened for is
    // remembered here and used when its message arrives.
    picker_slot_ = text_list_id;
    if (CTN3UIManager* ui = GetAppUIManager()) (void)ui->ExecuteCommand(kShowBrushBitmapPicker, -1, -1, this, 0);
    return kResultHandled;
  }
  // A load entry counts just in the menu of its own bitmap. The value 1.0 is sent with it as the
  // property's value.
  if (entry == (first ? kLoadFirst : kLoadSecond)) {
    SetToolProperty(static_cast<uint32_t>(entry), 1.0f);
  } else if (entry == kInvertEntry) {
    (void)brush->InvertMask(first ? 1 : 0);
  } else if (entry == kResetEntry) {
    if (first) {
      brush->MakeDefaultShapeMask(1);
    } else {
      brush->ClearTextureMask();
    }
  } else {
    return kResultHandled;
  }
  // Shows the new mask and, for the second bitmap, also switches the texture sliders on or off to
  // match.
  RefreshBitmapButton(first ? kFirstBitmapButton : kSecondBitmapButton);
  return kResultHandled;
}

// The slot is the id of the menu from which the picker was opened; with any other value nothing is
// loaded. The button is drawn again whatever the load returned, so it shows the mask the brush
// really has.
ResultCode CTN5BitmapBrushDesignerPane::SetBitmapFromPicker(const vCFRef* file, int32_t slot) {
  CBitmapBrush* brush = BrushOf(tool_);
  if (brush == nullptr || file == nullptr || (slot != kFirstBitmapMenu && slot != kSecondBitmapMenu)) return kResultSuccess;
  (void)brush->LoadMaskImage(slot == kFirstBitmapMenu ? 1 : 0, file);
  RefreshBitmapButton(slot == kFirstBitmapMenu ? kFirstBitmapButton : kSecondBitmapButton);
  return kResultSuccess;
}

// ---- messages ----

ResultCode CTN5BitmapBrushDesignerPane::OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                                  int32_t set) {
  switch (message) {
    case 0xFF001063u: {
      const auto* answer = PointerFromParam<const StringPromptAnswer>(low, high);
      const CTN4DialogCustomData* purpose = answer != nullptr ? FindCommandParameter(answer->custom_data, kPurposeKey) : nullptr;
      // Answers to other prompts lack this mark and go to the base pane.
      if (tool_ == nullptr || purpose == nullptr || purpose->value != JoinParam(kSizePromptTitle, -1))
        return CTN5Pane::OnMessage(message, sender, low, high, set);
      float size = 0.0f;
      // Text that is not a whole number leaves both the size and the readout as they were.
      if (SizeFromText(answer->text, &size)) {
        (void)tool_->SetSize(size);
        (void)UpdateSizeText(size, 1);
      }
      return kResultSuccess;
    }
    case kToolProperty: {
      const auto* pair = PointerFromParam<const ToolPropertyPair>(low, high);
      // The tool's own message about a load entry redraws the matching button, so a bitmap loaded
      // outside this pane's menus appears as well.
      if (pair != nullptr && pair->id == static_cast<uint32_t>(kLoadFirst)) RefreshBitmapButton(kFirstBitmapButton);
      if (pair != nullptr && pair->id == static_cast<uint32_t>(kLoadSecond)) RefreshBitmapButton(kSecondBitmapButton);
      return kResultSuccess;
    }
    case kPresetApplied:
      // A preset applied to the brush (the brush itself sends the same
      // message before one of its own settings changes: nothing to read yet).
      if (IsShown() && PointerFromParam<CToolBase>(low, high) == tool_ && sender != tool_) {
        (void)ShowPresetInfo(dynamic_cast<CTN3ToolPreset*>(sender));
        if (sender != nullptr) (void)SyncControls(-1, 1, -1);
      }
      return kResultSuccess;
    case kPicked: {
      auto* picker = dynamic_cast<CTN5Pane*>(sender);
      // The file is accepted from the bitmap picker alone; the same message from another pane is
      // dropped.
      if (picker != nullptr && picker->GetPaneId() == kBrushBitmapPicker)
        (void)SetBitmapFromPicker(PointerFromParam<const vCFRef>(low, high), picker_slot_);
      return kResultSuccess;
    }
    case kColourChosen: {
      const auto* chosen = PointerFromParam<const ColourRecord>(low, high);
      if (chosen == nullptr) return kResultSuccess;
      // The sender's record is const, so the full alpha is set on a copy, which then becomes the
      // current colour.
      ColourRecord colour = *chosen;
      colour.alpha = 1.0f;
      const int64_t param = ParamFromPointer(&colour);
      (void)SendToBackboneFlagged(kCurrentColour, this, ParamLow(param), ParamHigh(param));
      return kResultSuccess;
    }
    case kColourChanged: {
      const auto* colour = PointerFromParam<const ColourRecord>(low, high);
      // While the pane is not shown the swatch is left alone; Setup fetches the current colour
      // when it opens.
      if (colour != nullptr && IsShown()) {
        const uint32_t argb = ColourToARGB(*colour);
        (void)SetColourSwatch(&argb, 1);
      }
      return kResultSuccess;
    }
    default:
      return CTN5Pane::OnMessage(message, sender, low, high, set);
  }
}
