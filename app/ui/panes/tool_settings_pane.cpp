/*
 * Fills a pane with controls for the properties the current tool lists, and carries values both
 * ways between those controls and the tool. RebuildControls asks the backbone for the list and
 * turns it into rows, each row holding a layout widget with a control attached. A user's change
 * comes back through OnMessage, which writes it with WriteValue or WriteColour, while changes made
 * elsewhere are pushed into the control of the same id. The propertyControls array owns the
 * controls and contentWidget holds the rows, so a control has to be deleted before its row.
 */
#include "app/ui/panes/tool_settings_pane.h"

#include <cmath>

#include "app/canvas/canvas_stroke_loop.h"
#include "app/core/kdw_app.h"
#include "app/core/texture_fill.h"
#include "app/document/gradient_manager.h"
#include "app/tools/base/tool_base.h"
#include "app/tools/base/tool_properties.h"
#include "app/tools/painting/sticker/sticker_gun.h"
#include "app/ui/command_table.h"
#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/font_button.h"
#include "app/ui/controls/gradient_control.h"
#include "app/ui/controls/grid_control.h"
#include "app/ui/controls/pattern_picker.h"
#include "app/ui/controls/popup_list.h"
#include "app/ui/controls/push_button.h"
#include "app/ui/controls/sample_controls.h"
#include "app/ui/controls/slider.h"
#include "app/ui/controls/sticker_sheet_list.h"
#include "app/ui/controls/tab_control.h"
#include "app/ui/controls/text_edit.h"
#include "app/ui/controls/toggle_control.h"
#include "app/ui/fit_widget_text.h"
#include "app/ui/panes/pane_helpers.h"
#include "app/ui/panes/pane_placement.h"
#include "app/ui/preset_manager.h"
#include "app/ui/tool_preset.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/resource_file.h"
#include "framework/core/string_table.h"
#include "framework/core/text_list.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_resources.h"
#include "framework/imaging/image_scaling.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/widget_resource.h"

namespace {

// What the pane sends the backbone.
namespace msg {
// Apart from kToolShown, which carries nothing, these messages carry the address of a record in
// two 32-bit halves. SendToBackbone asks and finds the answer in the record, SendToBackboneFlagged
// writes, so kProperty and kColourProperty serve for both.
constexpr uint32_t kCurrentToolId = 0xFF00003Bu;      // into an int32
constexpr uint32_t kListProperties = 0xFF001075u;     // into a ToolPropertyList
constexpr uint32_t kProperty = 0xFF001076u;           // a ToolPropertyPair
constexpr uint32_t kColourProperty = 0xFF001077u;     // a ToolColourPair
constexpr uint32_t kToolShown = 0xFF00105Au;          // the tool's display elsewhere follows
constexpr uint32_t kCurrentTool = 0xFF00110Cu;        // into a CToolBase*
constexpr uint32_t kCurrentGradient = 0xFF001193u;    // into a CTNGradient*
constexpr uint32_t kCurrentPattern = 0xFF001196u;     // into a TextureFillTexture*
constexpr uint32_t kShadowSettings = 0xFF001164u;     // to the sticker spray
// What it hears.
constexpr uint32_t kToolSelected = 0xFF000039u;
constexpr uint32_t kDocumentChanged = 0xFF00120Au;
constexpr uint32_t kToolReset = 0xFF001079u;
constexpr uint32_t kSettingsReplaced = 0xFF00110Du;
constexpr uint32_t kStickerSheets = 0xFF001105u;
constexpr uint32_t kListChanged = 0xFF00107Au;
// This one goes both ways: a sample control sends it with a newly chosen colour, and the pane
// sends it to a sample control to have a colour shown.
constexpr uint32_t kSampleColour = 0xFF001045u;
// Together with kPatternLastItem this bounds a closed range that OnMessage tests by comparison, so
// every value from 0xFF001048 to 0xFF00104B counts as a pattern message.
constexpr uint32_t kPatternClicked = 0xFF001048u;
constexpr uint32_t kPatternLastItem = 0xFF00104Bu;
constexpr uint32_t kSettingsChanged = 0xFF001120u;
constexpr uint32_t kPaintingOpened = 0xFF001203u;
constexpr uint32_t kColourChanged = 0xFF001186u;
constexpr uint32_t kGradientChanged = 0xFF001192u;
constexpr uint32_t kTextureChanged = 0xFF001195u;
constexpr uint32_t kShadowEdited = 0xFF001165u;
}  // namespace msg

// Button ids with a meaning of their own, and the commands they run.
constexpr int32_t kQuietButtonA = 123010;
constexpr int32_t kQuietButtonB = 123014;
constexpr uint32_t kResetButton = 0xB2D05E41u;
constexpr uint32_t kFontButton = 0xB2D05E54u;
constexpr uint32_t kSprayVariantButton = 0xB2D05E62u;
constexpr uint32_t kShadowButton = 0xB2D05E63u;
constexpr uint32_t kDesignerButton = 0xB2D06097u;
constexpr CommandId kResetCurrentTool = 0xB2DFA071u;
constexpr CommandId kShowFontPicker = 0xB2DFA1D6u;
constexpr CommandId kToggleSprayVariantPane = 0xB2DFA0BBu;
constexpr CommandId kShowShadowEditor = 0xB2DFA1CCu;  // "CID_ShowShadowEditDialog"
constexpr CommandId kShowBitmapBrushDesigner = 0xB2DFA093u;

// Tools with something of their own in the pane.
constexpr int32_t kFillToolId = 4921;
constexpr int32_t kStickerSprayId = 4920;
constexpr int32_t kFirstToolId = 4900;

// The fill tool's properties the extras follow.
constexpr uint32_t kFillModeProperty = 150150u;
constexpr uint32_t kGradientStripProperty = 150153u;
constexpr uint32_t kGradientReverseProperty = 150157u;
constexpr uint32_t kPatternPickerProperty = 150166u;
constexpr uint32_t kBorderColourProperty = 150188u;
constexpr uint32_t kNoPatternText = 150950u;

// The sliders that are no plain 0..1 in percent.
constexpr uint32_t kTextureScaleProperty = 0xB2D05E93u;
constexpr uint32_t kGapLevelProperty = 150192u;
constexpr uint32_t kGapLevelUnitText = 0xB2D05F0Fu;

// The layouts of the controls.
enum : int32_t {
  // NewLayoutWidget looks these ids up in the main resource file. A layout that isn't found costs
  // only its own row, since CreatePropertyControl drops that row and the rebuild goes on.
  kSliderLayout = 150320,
  kToggleLayout = 150300,
  kButtonLayout = 130300,
  kGridLayout = 150840,
  kPopupLayout = 130425,
  kFontSizeLayout = 130560,
  kStickerListLayout = 130570,
  kGradientLayout = 150240,
  kPatternLayout = 150821,
  kTabLayout = 150810,
  kSeparatorLayout = 155003,
  kSampleLayout = 156500,
};

// How wide a control's widget is in its row.
enum class Width { kNarrow, kFull, kLessOne, kAsLaidOut };

// Packs a record's address into the 64-bit form that ParamLow and ParamHigh split. The callers
// mostly pass locals, so a receiver may use the address only until the send returns.
template <typename T>
int64_t Address(T* record) {
  return ParamFromPointer(record);
}

// A new widget of the layout of that id, of the class its entry names;
// null when the main resource file has none.
CWidget* NewLayoutWidget(int32_t id) {
  const ResourceFileIndex* index = GetAppResourceFiles().main_index;
  if (index == nullptr) return nullptr;
  for (int32_t i = 0; i < index->GetCount(); ++i) {
    const ResourceIndexEntry& entry = index->GetEntry(i);
    // An entry with the right id but no name can't be created by class, so the search goes on past
    // it to a later entry.
    if (entry.id != id || entry.name.IsEmpty()) continue;
    return CreateWidgetByName(entry.name, nullptr);
  }
  return nullptr;
}

// A list that can't be loaded counts as empty, the same as one without entries.
int32_t TextListCount(int32_t id) {
  CTextList* list = LoadTextList(id, nullptr, nullptr, nullptr);
  return list != nullptr ? list->GetCount() : 0;
}

// Rows are told from other widgets by name alone. A row whose name is changed would no longer be
// removed with its control, and RebuildKeeping would move the control's widget instead of the row.
bool IsRow(const CWidget* widget) {
  return widget != nullptr && SameTextIgnoringCase(widget->GetName(), vCString(CTN3ToolSettingsPane::kRowName));
}

// These are the kinds whose control is given a float right after it is made. Kinds 15 and 16 get a
// colour instead, 10 and 11 are filled by UpdateFillExtras, and 3 and 14 have nothing to show.
bool TakesValue(int32_t kind) {
  switch (kind) {
    case 0: case 2: case 4: case 5: case 7: case 8: case 9: case 12: case 13:
      return true;
    default:
      return false;
  }
}

// The events a control's widgets take pass down through the row and the
// content to them.
void PassEventsDown(CWidget* widget) {
  // The walk covers the whole subtree, so it has to run after Attach to include child widgets and
  // event masks that a control sets up there.
  if (widget == nullptr) return;
  widget->AddEventMask(widget->GetEventMask(), 1);
  for (int32_t i = 0; i < widget->GetChildCount(); ++i) PassEventsDown(widget->GetChild(i));
}

CBackdrop* BackdropOf(CWidget* widget) {
  return widget != nullptr ? dynamic_cast<CBackdrop*>(widget->GetRootBackdrop()) : nullptr;
}

}  // namespace

CTN3ToolSettingsPane::CTN3ToolSettingsPane() {
  paneId = kPaneId;
  titleStringId = kPaneId;
  panelStateId = kPanelStateKey;
  hasOptionsButton = 1;
}

// This body runs before the base destructor, so contentWidget can still be read to tell whether
// there are widgets to remove as well.
CTN3ToolSettingsPane::~CTN3ToolSettingsPane() { DestroyPropertyControls(); }

CTN2Control* CTN3ToolSettingsPane::GetPropertyControl(int32_t index) const {
  return index >= 0 && index < propertyControls.count ? propertyControls.data[index] : nullptr;
}

// The first control with the id wins. Slots can be null while DestroyPropertyControls runs, hence
// the test before each use.
CTN2Control* CTN3ToolSettingsPane::FindPropertyControl(uint32_t property_id) const {
  for (int32_t i = 0; i < propertyControls.count; ++i) {
    CTN2Control* control = propertyControls.data[i];
    if (control != nullptr && static_cast<uint32_t>(control->GetControlId()) == property_id) return control;
  }
  return nullptr;
}

// Gives 0 when nothing answers. That matches none of the tool ids tested here, so the parts for
// special tools are simply skipped.
int32_t CTN3ToolSettingsPane::CurrentToolId() {
  int32_t id = 0;
  const int64_t asked = Address(&id);
  (void)SendToBackbone(msg::kCurrentToolId, this, ParamLow(asked), ParamHigh(asked));
  return id;
}

// ---- building ----

ResultCode CTN3ToolSettingsPane::Build(int32_t, int32_t) {
  // The text from the layout stays in place when the string table has none for this id.
  if (auto* notice = contentWidget != nullptr ? dynamic_cast<CTxWidget*>(contentWidget->FindById(kNoSettingsId)) : nullptr) {
    vCString text;
    GetResourceString(text, kNoSettingsId, 0);
    if (!IsMissingString(text)) (void)notice->SetText(text, 1, 0);
  }
  header = contentWidget != nullptr ? contentWidget->FindById(kHeaderId) : nullptr;
  // A layout without a header is no error. The pane then works without one, which is why every
  // later use of header tests for null.
  if (header == nullptr) return kResultSuccess;
  (void)AddBorderlessButton(header, -1, 0, kHeaderTitleId);
  return kResultSuccess;
}

ResultCode CTN3ToolSettingsPane::Setup(int32_t, int32_t, int32_t, int32_t) {
  UpdateHeader(nullptr, 0, 1, nullptr);
  return RebuildControls(0);
}

ResultCode CTN3ToolSettingsPane::Rebuild() { return RebuildControls(0); }

void CTN3ToolSettingsPane::DestroyPropertyControls() {
  // Once the base has taken the widgets down (contentWidget is gone with
  // them) only the controls are left to go.
  const bool widgets = contentWidget != nullptr;
  // The header was one of the widgets taken down, so the pointer would dangle if it were kept.
  if (!widgets) header = nullptr;
  for (int32_t i = propertyControls.count - 1; i >= 0; --i) {
    CTN2Control* control = propertyControls.data[i];
    // The slot is emptied before the control is deleted, so a lookup made during the deletion
    // finds null and not a half-destroyed control.
    propertyControls.data[i] = nullptr;
    if (control == nullptr) continue;
    // The widget has to be fetched now, because the control can't be asked for it once it is
    // deleted.
    CWidget* widget = widgets ? control->GetWidget() : nullptr;
    // The control goes before the widgets it decorates.
    delete control;
    if (widget == nullptr || widget->GetParent() == nullptr) continue;
    CWidget* parent = widget->GetParent();
    // Deleting the row takes the control's widget along with it. Only a widget that sits directly
    // in its parent is deleted by itself.
    if (IsRow(parent) && parent->GetParent() != nullptr) {
      (void)parent->GetParent()->DeleteChild(parent, 0);
    } else {
      (void)parent->DeleteChild(widget, 0);
    }
  }
  propertyControls.Free();
}

// Makes the row, the control and the layout widget for one property, joins them, and then asks the
// tool for the value to show. It returns the widget, whose parent is the row, or null when any
// step fails, with the row removed again. The caller sets the row's vertical position.
CWidget* CTN3ToolSettingsPane::CreatePropertyControl(CToolProperty* property) {
  if (property == nullptr || contentWidget == nullptr) return nullptr;
  // A choice of many entries is shown as a pop-up list, in a row of its own.
  if ((property->kind == 4 || property->kind == 12) && TextListCount(property->listResource) > kMostShownChoices) {
    // The change is made in the caller's record, so RebuildControls sees kind 7 afterwards and
    // spaces the row as a pop-up. Kind 7 doesn't meet the test above, so the call nests only once.
    property->kind = 7;
    return CreatePropertyControl(property);
  }

  CWidget* row = new CWidget();
  if (row == nullptr) return nullptr;
  row->SetName(vCString(kRowName));
  WidgetLayoutSpec& row_spec = row->GetLayoutSpec();
  row_spec.width_relative = 1;
  row_spec.width_value = 1.0f;
  row_spec.x_centred = 1;
  row->SetVisible(1, 0);
  if (!AdoptChild(contentWidget, row)) return nullptr;
  const int32_t kind = property->kind;
  row->SetUserData(0, kind, 0);
  HoldBackdrop hold(BackdropOf(contentWidget));
  // For failures after the row was adopted. A control made by then must be deleted first, since
  // deleting the row also deletes the widget the control may be attached to.
  const auto drop_row = [&]() -> CWidget* {
    (void)contentWidget->DeleteChild(row, 0);
    return nullptr;
  };

  const int32_t id = static_cast<int32_t>(property->id);
  int32_t layout = 0;
  Width width = Width::kNarrow;
  bool takes_id = false;
  CTN2Control* control = nullptr;
  int64_t data = 0;
  // These records live until this function returns, and Attach gets the address of one of them as
  // its data. A control must therefore take what it needs during Attach and keep no pointer to
  // them.
  CTN4SliderCreator slider;
  CTN5GridControlData grid(property->listResource, property->secondResource, TextListCount(property->listResource));
  CTN4TabControlData tabs(property->listResource, property->secondResource);
  CTN4PatternPickerData pattern;
  switch (kind) {
    case 0:
    case 5:
      layout = kSliderLayout;
      control = new CTN4Slider();
      // Two properties have a range of their own. The texture scale runs from 0.2 to 4, and the
      // gap level goes up to 50 and is shown with a unit text and not as a percentage.
      if (property->id == kTextureScaleProperty) {
        slider.minimum = 0.2f;
        slider.maximum = 4.0f;
      } else if (property->id == kGapLevelProperty) {
        slider.maximum = 50.0f;
        slider.percent = 0;
        slider.suffix_string_id = static_cast<int32_t>(kGapLevelUnitText);
      }
      GetResourceString(slider.label, property->id, 0);
      data = Address(&slider);
      break;
    case 2:
      layout = kToggleLayout;
      control = new CTN4ToggleControl();
      // What data means depends on the kind: the property id here, a list resource for the pop-up,
      // the address of a record for sliders, grids, tabs and the pattern picker, and 0 for the
      // rest.
      data = static_cast<int64_t>(property->id);
      break;
    case 3:
      layout = kButtonLayout;
      takes_id = true;
      control = new CTN3PushButton();
      break;
    case 4:
      layout = kGridLayout;
      width = Width::kLessOne;
      control = new CTN5GridControl();
      data = Address(&grid);
      break;
    case 7:
      layout = kPopupLayout;
      control = new CTN3PopupListControl();
      data = property->listResource;
      break;
    case 8:
      layout = kFontSizeLayout;
      width = Width::kFull;
      control = new CTN3FontSize();
      break;
    case 9:
      layout = kStickerListLayout;
      takes_id = true;
      control = new CTN3StickerSheetListControl();
      break;
    case 10:
      layout = kGradientLayout;
      width = Width::kFull;
      control = new CTN4GradientControl();
      break;
    case 11:
      layout = kPatternLayout;
      width = Width::kFull;
      takes_id = true;
      control = new CTN4PatternPicker();
      data = Address(&pattern);
      break;
    case 12:
      layout = kTabLayout;
      width = Width::kFull;
      control = new CTN4TabControl();
      data = Address(&tabs);
      break;
    case 13:
      layout = kButtonLayout;
      takes_id = true;
      control = new CTN4FontButton();
      break;
    case 14:
      layout = kSeparatorLayout;
      width = Width::kAsLaidOut;
      // The separator is a plain base control. It gives the line a place in propertyControls, so
      // it is removed along with the others.
      control = new CTN2Control();
      break;
    case 15:
      layout = kSampleLayout;
      takes_id = true;
      control = new CTN5SampleControl();
      break;
    case 16:
      layout = kSampleLayout;
      takes_id = true;
      control = new CTN5FillBorderSampleControl();
      break;
    default:
      // Kinds without a control, kToolPropertySize among them if it got this far, leave no empty
      // row behind.
      return drop_row();
  }
  if (control == nullptr) return drop_row();

  CWidget* widget = NewLayoutWidget(layout);
  if (widget == nullptr) {
    delete control;
    return drop_row();
  }
  // Only some kinds give the widget the property's id. The others keep the id from their layout,
  // and the control learns the property from the last argument of Attach.
  if (takes_id) widget->SetResourceId(id);
  WidgetLayoutSpec& spec = widget->GetLayoutSpec();
  switch (width) {
    case Width::kNarrow:
      // The width is the row's less an inset. A margin of 8 gives an inset of 16, which leaves 8
      // on each side once the widget is centred.
      spec.width_relative = 0;
      spec.width_inset = 1;
      spec.width_value = static_cast<float>(2 * margin);
      break;
    case Width::kFull:
      spec.width_inset = 0;
      spec.width_relative = 1;
      spec.width_value = 1.0f;
      break;
    case Width::kLessOne:
      spec.width_relative = 0;
      spec.width_inset = 1;
      spec.width_value = 1.0f;
      break;
    case Width::kAsLaidOut:
      break;
  }
  if (kind != 14) spec.x_centred = 1;
  // Toggles, pattern pickers and separators keep the vertical placement of their layout; the other
  // kinds are centred in the row.
  if (kind != 2 && kind != 11 && kind != 14) spec.y_centred = 1;
  widget->SetUserData(0, kind, 0);
  if (!AdoptChild(row, widget)) {
    delete control;
    return drop_row();
  }
  (void)row->SetHeight(widget->GetHeight(), 0);
  // Until Add succeeds nothing else owns the control, so a failure of either call has to delete it
  // here. Add comes second, so the array never holds a control that failed to attach.
  if (control->Attach(widget, this, data, 0, id) != kResultSuccess || propertyControls.Add(control) != kResultSuccess) {
    delete control;
    return drop_row();
  }
  PassEventsDown(widget);
  // A control may have grown its widget (a grid of several rows).
  (void)row->SetHeight(widget->GetHeight(), 0);
  (void)widget->Layout(0);

  // A new control knows nothing of the tool's state. If the tool doesn't answer, no message is
  // sent and the control keeps the value it started with.
  if (TakesValue(kind)) {
    ToolPropertyPair value{property->id, 0.0f};
    const int64_t asked = Address(&value);
    if (SendToBackbone(msg::kProperty, this, ParamLow(asked), ParamHigh(asked)) == kResultSuccess) {
      const int64_t shown = Address(&value.value);
      (void)control->HandleMessage(control_msg::kSetValue, this, ParamLow(shown), ParamHigh(shown), 1);
    }
  } else if (kind == 15 || kind == 16) {
    // Colours travel as whole 32-bit values in a pair of their own, because a float can't hold
    // every 32-bit value exactly.
    ToolColourPair value{property->id, 0};
    const int64_t asked = Address(&value);
    if (SendToBackbone(msg::kColourProperty, this, ParamLow(asked), ParamHigh(asked)) == kResultSuccess) {
      const int64_t shown = Address(&value.colour);
      (void)control->HandleMessage(msg::kSampleColour, this, ParamLow(shown), ParamHigh(shown), 1);
    }
  }
  return widget;
}

// Replaces all rows with those for the current tool's list, then sets the heights of the content
// and the pane. The store argument is only handed on to SetSize: 0 when the pane is set up, 1 when
// a message brings the change.
ResultCode CTN3ToolSettingsPane::RebuildControls(int32_t store) {
  if (contentWidget == nullptr) return kResultSuccess;
  const int32_t tool_id = CurrentToolId();
  ToolPropertyList list;
  const int64_t asked = Address(&list);
  (void)SendToBackbone(msg::kListProperties, this, ParamLow(asked), ParamHigh(asked));
  DestroyPropertyControls();
  // Null entries and size entries get no row. Removing them first makes list.count the number of
  // usable entries, and going backwards keeps RemoveAt from shifting entries not yet looked at.
  for (int32_t i = list.count - 1; i >= 0; --i) {
    if (list.data[i] != nullptr && list.data[i]->kind != kToolPropertySize) continue;
    delete list.data[i];
    list.RemoveAt(i);
  }
  CTN3UIManager* ui = GetOwner();
  const uint32_t tint = ui != nullptr ? ui->GetInterfaceTint() : CTN2Control::kDefaultUIColour;

  CWidget* notice = contentWidget->FindById(kNoSettingsId);
  // With nothing to show, the pane shrinks to the notice, or to height 0 if the layout has no
  // notice. The old controls are already gone by now.
  if (list.count == 0) {
    int32_t height = 0;
    if (notice != nullptr) {
      notice->SetVisible(1, 0);
      height = notice->GetFrame().bottom + kRowGap;
    }
    (void)contentWidget->SetHeight(height, 0);
    (void)SyncToUIState(&tint, 0);
    list.Free();
    return SetSize(-1, height, store, 0);
  }
  if (notice != nullptr) notice->SetVisible(0, 0);

  // The first row starts 11 below the header's height, so a header 40 high puts it at 51. Without
  // a header the rows start at 0.
  int32_t y = header != nullptr ? header->GetHeight() + 11 : 0;
  for (int32_t j = 0; j < list.count; ++j) {
    CToolProperty* property = list.data[j];
    if (property == nullptr) continue;
    // Tabs at the very top and pattern pickers sit closer to what is above them. With the 40 high
    // header, leading tabs start at 41 and not at 51.
    if ((j == 0 && property->kind == 12) || property->kind == 11) y -= 10;
    // Of several separators in succession only the first is shown. The test looks at the list and
    // not at the rows made, so a third one is skipped too.
    if (property->kind == kToolPropertySeparator && j > 0 && list.data[j - 1] != nullptr &&
        list.data[j - 1]->kind == kToolPropertySeparator) {
      continue;
    }
    CWidget* widget = CreatePropertyControl(property);
    if (widget == nullptr) continue;
    // Read only now, because CreatePropertyControl may have turned a long choice into kind 7.
    const int32_t kind = property->kind;
    CWidget* row = widget->GetParent();
    if (IsRow(row)) {
      (void)row->SetY(kind == 4 ? y - 5 : y, 0);
      y = row->GetPosition().y + row->GetHeight() + kRowGap;
    } else {
      (void)widget->SetY(y, 0);
      y += widget->GetHeight() + kRowGap;
      if (kind == 4) y -= 15;
    }
    // These corrections apply to the row after this one. A separator followed by tabs gives up 10
    // of its gap.
    if (kind == 8) {
      y -= 5;
    } else if (kind == 11) {
      y -= 10;
    } else if (kind == kToolPropertySeparator && j + 1 < list.count && list.data[j + 1] != nullptr &&
               list.data[j + 1]->kind == 12) {
      y -= 10;
    }
  }
  (void)contentWidget->SetHeight(y, 0);

  // Tab and Shift+Tab go round the sliders.
  vCArray<CTN4Slider*> sliders;
  for (int32_t i = 0; i < propertyControls.count; ++i) {
    CTN2Control* control = propertyControls.data[i];
    if (control != nullptr && control->GetTypeCode() == kControlSlider) {
      if (auto* slider = dynamic_cast<CTN4Slider*>(control)) (void)sliders.Add(slider);
    }
  }
  // One slider alone has nowhere to go, so it gets no neighbours.
  if (sliders.count >= 2) {
    for (int32_t i = 0; i < sliders.count; ++i) {
      // The remainder closes the ring. With three sliders, the last one's next is (2 + 1) % 3 = 0,
      // and the first one's previous is (0 + 3 - 1) % 3 = 2.
      sliders.data[i]->SetNextSlider(sliders.data[(i + 1) % sliders.count]);
      sliders.data[i]->SetPreviousSlider(sliders.data[(i + sliders.count - 1) % sliders.count]);
    }
  }
  sliders.Free();

  // The loop above reads the records, even the neighbours of the current one, so they can't be
  // freed earlier. From here on a control knows its property only by id.
  FreeToolProperties(&list);
  (void)SyncToUIState(&tint, 0);
  // Does nothing while the pane is hidden; OnShown and OnFadeFinished fill the extras in later.
  if (tool_id == kFillToolId) UpdateFillExtras(0);
  const ResultCode sized = SetSize(-1, y, store, 0);
  // A pane grown by a longer list stays on the screen.
  if (IsShown()) (void)ClampToWorkArea();
  return sized;
}

// Rebuilds the list but lets the control of one property live on, with its widget and whatever
// state it holds. The fresh control for that property serves only to show where the row belongs
// and is then replaced. An id of 0, or one without a control, means a plain rebuild.
ResultCode CTN3ToolSettingsPane::RebuildKeeping(uint32_t property_id) {
  if (property_id == 0) return RebuildControls(1);
  CTN2Control* kept = nullptr;
  for (int32_t i = 0; i < propertyControls.count; ++i) {
    CTN2Control* control = propertyControls.data[i];
    if (control != nullptr && static_cast<uint32_t>(control->GetControlId()) == property_id) {
      kept = control;
      // Out of the array, the control is passed over by DestroyPropertyControls, and its row stays
      // in contentWidget through the rebuild.
      propertyControls.RemoveAt(i);
      break;
    }
  }
  if (kept == nullptr) return RebuildControls(1);

  CWidget* kept_widget = kept->GetWidget();
  CWidget* kept_row = kept_widget != nullptr && IsRow(kept_widget->GetParent()) ? kept_widget->GetParent() : kept_widget;
  // For the ways out on which the control isn't put back. While it is out of the array, nothing
  // else would delete it or its row.
  const auto drop_kept = [&]() {
    delete kept;
    if (kept_row != nullptr && kept_row->GetParent() != nullptr) (void)kept_row->GetParent()->DeleteChild(kept_row, 0);
  };

  HoldBackdrop hold(BackdropOf(contentWidget));
  (void)RebuildControls(0);
  // A negative value means that the new list holds no such property.
  int32_t at = -1;
  for (int32_t i = 0; i < propertyControls.count; ++i) {
    CTN2Control* fresh = propertyControls.data[i];
    if (fresh == nullptr || static_cast<uint32_t>(fresh->GetControlId()) != property_id) continue;
    CWidget* widget = fresh->GetWidget();
    CWidget* row = widget != nullptr && IsRow(widget->GetParent()) ? widget->GetParent() : widget;
    at = row != nullptr ? row->GetPosition().y : 0;
    // The entry leaves the array before the control is deleted, so the array never points at a
    // deleted control.
    propertyControls.RemoveAt(i);
    delete fresh;
    if (row != nullptr && row->GetParent() != nullptr) (void)row->GetParent()->DeleteChild(row, 0);
    break;
  }
  if (at < 0) {
    // The property is gone from the list: so is its control.
    drop_kept();
    hold.ReleaseBackdropHold();
    return SetSize(-1, -1, 1, 0);
  }
  // The control goes to the end of the array, so the array's order may differ from the order on
  // the screen from now on.
  const ResultCode added = propertyControls.Add(kept);
  if (added != kResultSuccess) {
    drop_kept();
    return added;
  }
  if (kept_row != nullptr) (void)kept_row->SetY(at, 0);
  // The hold ends before the pane takes its new size. The inner rebuild was told not to store a
  // size; this last call passes 1.
  hold.ReleaseBackdropHold();
  return SetSize(-1, -1, 1, 0);
}

// ---- the header ----

void CTN3ToolSettingsPane::UpdateHeader(vCCmdTarget* given, int32_t redraw, int32_t reopen, vCCmdTarget* tool) {
  if (header == nullptr) return;
  CToolBase* current = nullptr;
  const int64_t asked = Address(&current);
  (void)SendToBackbone(msg::kCurrentTool, this, ParamLow(asked), ParamHigh(asked));
  // News about another tool's preset doesn't concern the header. A null tool means that the caller
  // names none, and the update goes ahead.
  if (tool != nullptr && tool != current) return;

  // Tool ids count from 4900, so the fill tool, 4921, has index 21. An index outside 0 to 26, or
  // no tool at all, is passed on as -1.
  const int32_t index = current != nullptr ? current->GetToolId() - kFirstToolId : -1;
  const CommandId tool_command = ToolIndexToCommand(index >= 0 && index <= 26 ? index : -1);
  CTN3ToolPreset* preset = dynamic_cast<CTN3ToolPreset*>(given);
  CTN3ToolPreset* owned = nullptr;
  // Only a caller that asks for it has the preset looked up again. When an applied preset is
  // passed in, the header's opacity and active state stay as they are.
  if (preset == nullptr && reopen != 0) {
    if (current != nullptr && current->SupportsPresets() != 0) {
      header->SetOpacity(255, 0);
      header->SetActive(1);
      // The preset the collection has as its current item, if any: the
      // collection is not made here for a tool whose presets were never asked for.
      CTN3UIManager* ui = GetOwner();
      CTN3PresetManager* presets = ui != nullptr ? ui->GetPresetManager() : nullptr;
      CTN3ResourceCollection* collection =
          presets != nullptr ? presets->GetToolPresetCollection(tool_command == kNoCommand ? -1 : static_cast<int32_t>(tool_command), 0)
                             : nullptr;
      vCString path;
      if (collection != nullptr) collection->GetLabel(path);
      // An empty path means that no preset is in use. Then owned stays null and the header shows
      // the kNoPresetTitle text.
      if (!path.IsEmpty()) {
        const vCFRef file(path);
        owned = OpenToolPresetFile(&file);
      }
      preset = owned;
    } else {
      // A tool without presets, or no tool, gets a dimmed header that doesn't react. The branch
      // above undoes this when a tool with presets comes back.
      header->SetOpacity(80, 0);
      header->SetActive(0);
    }
  }

  // Only a preset opened here is read from its file; one handed in is used as it comes.
  if (owned != nullptr && owned->GetFileRef() != nullptr) (void)ReadToolPreset(owned, owned->GetFileRef(), 0);
  // The point size goes back to kTitleSize before each new text, since fitting a long name earlier
  // may have left it smaller.
  if (auto* title = dynamic_cast<CTxWidget*>(header->FindById(kHeaderTitleId))) {
    (void)title->SetPointSize(kTitleSize, 0, 0);
    vCString text;
    if (preset != nullptr) {
      preset->GetName(text);
    } else {
      GetResourceString(text, kNoPresetTitle, 0);
    }
    (void)title->SetText(text, 1, 0);
    FitWidgetText(title, 0, kTitleSize, kSmallestTitleSize);
  }

  // The preset's picture, else its tool's icon; without a preset the
  // current tool's icon.
  ShowPresetPicture(header->FindById(kHeaderPictureId), preset, tool_command);
  if (redraw != 0) header->InvalidateExtent(1);
  // The preset opened here belongs to this call, and the title and picture above still read from
  // it, so it goes last. A given preset is the caller's and is left alone.
  if (owned != nullptr) owned->destroy(1);
}

void CTN3ToolSettingsPane::ShowPresetMenu() {
  CTN3UIManager* ui = GetOwner();
  CTN3PresetManager* presets = ui != nullptr ? ui->GetPresetManager() : nullptr;
  if (presets == nullptr || header == nullptr) return;
  // The corner is the header's top right, raised by one pixel once it is in screen coordinates. A
  // header 200 wide at (500, 300) on the screen gives (700, 299).
  Point corner{header->GetWidth(), 0};
  header->LocalToScreen(&corner);
  corner.y -= 1;
  (void)presets->ShowPresetMenu(&corner);
}

// ---- the fill tool's extras ----

void CTN3ToolSettingsPane::UpdateFillExtras(int32_t redraw) {
  // While hidden the pane asks for nothing. The extras are read afresh at each call, so a missed
  // update is made good by the next one after the pane shows.
  if (!IsShown()) return;
  const bool fill = CurrentToolId() == kFillToolId;
  // An unanswered question reads as 0, which counts below as not the gradient mode and not
  // reversed.
  const auto ask_value = [&](uint32_t id) {
    ToolPropertyPair value{id, 0.0f};
    const int64_t asked = Address(&value);
    (void)SendToBackbone(msg::kProperty, this, ParamLow(asked), ParamHigh(asked));
    return value.value;
  };
  for (int32_t i = 0; i < propertyControls.count; ++i) {
    CTN2Control* control = propertyControls.data[i];
    if (control == nullptr || !fill) continue;
    const uint32_t id = static_cast<uint32_t>(control->GetControlId());
    if (id == kGradientStripProperty) {
      auto* strip = dynamic_cast<CTN4GradientControl*>(control);
      // The strip is filled only while the fill mode reads 1. Comparing floats for equality works
      // here because small whole numbers are exact in a float.
      if (strip == nullptr || ask_value(kFillModeProperty) != 1.0f) continue;
      CTNGradient* gradient = nullptr;
      const int64_t asked = Address(&gradient);
      (void)SendToBackbone(msg::kCurrentGradient, this, ParamLow(asked), ParamHigh(asked));
      if (gradient != nullptr) (void)strip->ShowGradient(gradient, ask_value(kGradientReverseProperty) != 0.0f ? 1 : 0);
    } else if (id == kPatternPickerProperty) {
      auto* picker = dynamic_cast<CTN4PatternPicker*>(control);
      if (picker == nullptr) continue;
      TextureFillTexture* pattern = nullptr;
      const int64_t asked = Address(&pattern);
      (void)SendToBackbone(msg::kCurrentPattern, this, ParamLow(asked), ParamHigh(asked));
      if (pattern != nullptr && pattern->image != nullptr) {
        (void)picker->SetCaption(pattern->name, 0);
        (void)picker->SetImage(pattern->image, 0);
      } else {
        vCString caption;
        GetResourceString(caption, kNoPatternText, 0);
        caption.Append(vCString(u"..."));
        (void)picker->SetCaption(caption, 0);
      }
    } else if (id == kBorderColourProperty) {
      ToolColourPair value{kBorderColourProperty, 0};
      const int64_t asked = Address(&value);
      (void)SendToBackbone(msg::kColourProperty, this, ParamLow(asked), ParamHigh(asked));
      const int64_t shown = Address(&value.colour);
      (void)control->HandleMessage(msg::kSampleColour, this, ParamLow(shown), ParamHigh(shown), 1);
    }
  }
  if (redraw != 0 && contentWidget != nullptr) contentWidget->InvalidateExtent(1);
}

// ---- writing to the tool ----

ResultCode CTN3ToolSettingsPane::WriteValue(uint32_t property_id, float value) {
  // The value goes first and the notice that makes other displays follow goes second, so they find
  // the new value. A failed write is reported to the caller and sends no notice.
  ToolPropertyPair pair{property_id, value};
  const int64_t param = Address(&pair);
  const ResultCode written = SendToBackboneFlagged(msg::kProperty, this, ParamLow(param), ParamHigh(param));
  if (written != kResultSuccess) return written;
  return SendToBackboneFlagged(msg::kToolShown, this, 0, 0);
}

ResultCode CTN3ToolSettingsPane::WriteColour(uint32_t property_id, uint32_t colour) {
  ToolColourPair pair{property_id, colour};
  const int64_t param = Address(&pair);
  const ResultCode written = SendToBackboneFlagged(msg::kColourProperty, this, ParamLow(param), ParamHigh(param));
  if (written != kResultSuccess) return written;
  return SendToBackboneFlagged(msg::kToolShown, this, 0, 0);
}

// ---- messages ----

ResultCode CTN3ToolSettingsPane::OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                           int32_t set) {
  // This first switch takes messages about the tool as a whole, which need no sending control.
  // What it doesn't know goes on to the second switch below.
  switch (message) {
    case msg::kToolSelected:
    case msg::kDocumentChanged:
      // A different tool or document can mean a different preset, so the header looks its preset
      // up again. The reset messages below leave the header alone.
      UpdateHeader(nullptr, 0, 1, nullptr);
      (void)RebuildControls(1);
      return kResultSuccess;
    case msg::kToolReset:
    case msg::kSettingsReplaced:
      (void)RebuildControls(1);
      return kResultSuccess;
    case msg::kStickerSheets:
      if (CurrentToolId() == kStickerSprayId) (void)RebuildControls(1);
      return kResultSuccess;
    // The low half holds the id of the property whose control must survive the rebuild, or 0 for
    // none.
    case msg::kListChanged:
      (void)RebuildKeeping(static_cast<uint32_t>(low));
      return kResultSuccess;
    case msg::kSettingsChanged:
      // The sender is the applied preset itself, and the two halves hold the tool it was applied
      // to.
      if (IsShown()) UpdateHeader(sender, 1, 0, PointerFromParam<vCCmdTarget>(low, high));
      return kResultSuccess;
    case msg::kPaintingOpened:
      if (IsShown()) UpdateHeader(nullptr, 1, 1, nullptr);
      return kResultSuccess;
    case msg::kColourChanged:
    case msg::kGradientChanged:
    case msg::kTextureChanged:
      UpdateFillExtras(1);
      return kResultSuccess;
    case msg::kShadowEdited:
      // The edited record is passed on by its address, untouched, so it must stay valid until this
      // send returns.
      return SendToBackboneFlagged(msg::kShadowSettings, this, low, high);
    default:
      break;
  }

  // The rest is about the property controls, or values changed elsewhere.
  CTN2Control* control = nullptr;
  // The sender is looked for among the pane's own controls by address. It is used as a control
  // only when found there, so other senders leave control null.
  for (int32_t i = 0; i < propertyControls.count && sender != nullptr; ++i) {
    if (propertyControls.data[i] == sender) control = propertyControls.data[i];
  }
  switch (message) {
    case control_msg::kValueChanged: {
      // The message carries the address of the value and not the value itself. A message from
      // anything but a property control is left for others by answering kResultSuccess.
      const float* value = PointerFromParam<const float>(low, high);
      if (control == nullptr || value == nullptr) return kResultSuccess;
      const ResultCode written = WriteValue(static_cast<uint32_t>(control->GetControlId()), *value);
      if (written != kResultSuccess) return written;
      contentWidget->InvalidateExtent(1);
      return kResultHandled;
    }
    case msg::kSampleColour: {
      const uint32_t* colour = PointerFromParam<const uint32_t>(low, high);
      if (control == nullptr || colour == nullptr) return kResultSuccess;
      const ResultCode written = WriteColour(static_cast<uint32_t>(control->GetControlId()), *colour);
      if (written != kResultSuccess) return written;
      contentWidget->InvalidateExtent(1);
      return kResultHandled;
    }
    case control_msg::kClicked: {
      auto* button = dynamic_cast<CTN3Control*>(control);
      if (button == nullptr) return kResultSuccess;
      const Point* at = PointerFromParam<const Point>(low, high);
      const ResultCode answer = OnButton(button, at != nullptr ? *at : Point{});
      // OnButton's plain success becomes handled here, so for a property control both of its good
      // answers have the same effect.
      return answer == kResultSuccess ? kResultHandled : answer;
    }
    case msg::kProperty: {
      const auto* value = PointerFromParam<const ToolPropertyPair>(low, high);
      // The pane's own writes are ignored, because the control that caused them already shows the
      // value. With set at 0 the message is a question and brings no new value.
      if (sender == this || set == 0 || value == nullptr) return kResultSuccess;
      bool shown = false;
      for (int32_t i = 0; i < propertyControls.count; ++i) {
        CTN2Control* each = propertyControls.data[i];
        if (each == nullptr || static_cast<uint32_t>(each->GetControlId()) != value->id) continue;
        // Each control gets the address of a copy, so nothing it does can alter the sender's
        // record.
        float copy = value->value;
        const int64_t param = Address(&copy);
        (void)each->HandleMessage(control_msg::kSetValue, this, ParamLow(param), ParamHigh(param), 1);
        shown = true;
      }
      if (shown && contentWidget != nullptr) contentWidget->InvalidateExtent(1);
      return kResultSuccess;
    }
    case msg::kColourProperty: {
      const auto* value = PointerFromParam<const ToolColourPair>(low, high);
      if (sender == this || set == 0 || value == nullptr) return kResultSuccess;
      bool shown = false;
      for (int32_t i = 0; i < propertyControls.count; ++i) {
        CTN2Control* each = propertyControls.data[i];
        if (each == nullptr || static_cast<uint32_t>(each->GetControlId()) != value->id) continue;
        // Only the two kinds of sample control take a colour; another control with the same id is
        // passed over.
        if (each->GetTypeCode() != kControlSample && each->GetTypeCode() != kControlFillBorderSample) continue;
        uint32_t copy = value->colour;
        const int64_t param = Address(&copy);
        (void)each->HandleMessage(msg::kSampleColour, this, ParamLow(param), ParamHigh(param), 1);
        shown = true;
      }
      if (shown && contentWidget != nullptr) contentWidget->InvalidateExtent(1);
      return kResultSuccess;
    }
    default:
      break;
  }
  if (message >= msg::kPatternClicked && message <= msg::kPatternLastItem && control != nullptr) {
    // The message number itself is the value written. As a signed integer 0xFF001048 is -16773048,
    // and a float holds whole numbers exactly up to 16777216 either side of zero, so neighbouring
    // items stay distinct.
    const float value = static_cast<float>(static_cast<int32_t>(message));
    ToolPropertyPair pair{static_cast<uint32_t>(control->GetControlId()), value};
    const int64_t param = Address(&pair);
    const ResultCode written = SendToBackboneFlagged(msg::kProperty, this, ParamLow(param), ParamHigh(param));
    return written != kResultSuccess ? written : kResultHandled;
  }
  return kResultSuccess;
}

// The controls get the same address the pane was given, so it has to stay valid only while this
// loop runs.
ResultCode CTN3ToolSettingsPane::OnUIState(const void* ui_state) {
  const int64_t param = ParamFromPointer(ui_state);
  for (int32_t i = 0; i < propertyControls.count; ++i) {
    if (CTN2Control* control = propertyControls.data[i]) {
      (void)control->HandleMessage(control_msg::kUIColourChanged, this, ParamLow(param), ParamHigh(param), 1);
    }
  }
  return kResultSuccess;
}

// The header's line turns white for a nonzero shade and black for zero. The same value goes to
// each control.
ResultCode CTN3ToolSettingsPane::OnShadeChanged(int32_t shade_in) {
  if (header != nullptr) {
    if (auto* line = dynamic_cast<CCoWidget*>(header->FindById(kHeaderShadeId))) {
      line->SetColour(shade_in != 0 ? 0xFFFFFFFFu : 0xFF000000u, 0);
    }
  }
  for (int32_t i = 0; i < propertyControls.count; ++i) {
    if (CTN2Control* control = propertyControls.data[i]) (void)control->SetShade(shade_in, 0);
  }
  return kResultSuccess;
}

ResultCode CTN3ToolSettingsPane::OnShown() {
  // The extras wait for the pane to show; a show without a fade has no fade's end.
  if (CurrentToolId() == kFillToolId) UpdateFillExtras(1);
  return kResultSuccess;
}

// Repeats the work of OnShown when a fade ends. That changes nothing if the extras are up to date,
// since they are asked for again each time.
ResultCode CTN3ToolSettingsPane::OnFadeFinished() {
  if (CurrentToolId() == kFillToolId) UpdateFillExtras(1);
  return kResultSuccess;
}

// Puts the pane at the cursor in screen coordinates, or at (0, 0) when there is no app.
// kResultHandled tells the caller that the positioner was filled in.
ResultCode CTN3ToolSettingsPane::GetPlacement(CTN5PanePositioner* positioner) {
  if (positioner == nullptr) return kResultSuccess;
  CAppBase* app = GetApp();
  const Point cursor = app != nullptr ? app->GetCursorPosition() : Point{};
  positioner->x = cursor.x;
  positioner->y = cursor.y;
  positioner->frameKind = pane_frame::kScreen;
  return kResultHandled;
}

ResultCode CTN3ToolSettingsPane::OnControlPressed(CTN3Control* control, Point) {
  // Only the header opens the preset menu. Presses on other controls are answered with
  // kResultSuccess and left to the caller.
  if (control == nullptr || control->GetControlId() != kHeaderId) return kResultSuccess;
  ShowPresetMenu();
  return kResultHandled;
}

ResultCode CTN3ToolSettingsPane::OnControlRightClicked(CTN3Control* control, Point) {
  if (control == nullptr || control->GetControlId() != kHeaderId) return kResultSuccess;
  ShowPresetMenu();
  return kResultHandled;
}

ResultCode CTN3ToolSettingsPane::OnOptionsButton(CTN3Control* control, int64_t) {
  CWidget* anchor = control != nullptr ? control->GetWidget() : nullptr;
  ShowMenuAtCorner(LoadTextList(kOptionsMenu, nullptr, nullptr, nullptr), kOptionsMenu, anchor, nullptr, this);
  return kResultSuccess;
}

// Handles buttons in three groups: ids that do nothing, ids that run a command, and the rest,
// which write 1 to the property of the same id.
ResultCode CTN3ToolSettingsPane::OnButton(CTN3Control* control, Point) {
  if (control == nullptr) return kResultSuccess;
  const int32_t id = control->GetControlId();
  CTN3UIManager* ui = GetOwner();
  const auto run = [&](CommandId command) {
    if (ui != nullptr) (void)ui->ExecuteCommand(command, 0, 0, this, 0);
  };
  // The comparison is unsigned because many ids lie above 0x7FFFFFFF. As an int32, 0xB2D05E41
  // would be -1294967231 and would not match its constant as a case label.
  switch (static_cast<uint32_t>(id)) {
    case kQuietButtonA:
    case kQuietButtonB:
      return kResultSuccess;
    case kResetButton:
      run(kResetCurrentTool);
      return kResultHandled;
    case kFontButton:
      run(kShowFontPicker);
      return kResultSuccess;
    case kSprayVariantButton:
      run(kToggleSprayVariantPane);
      return kResultHandled;
    case kShadowButton: {
      // The editor starts from the defaults and what the current tool keeps.
      ShadowSettings settings;
      // The defaults come first so that a tool which writes nothing into the record still leaves
      // the editor with usable values.
      settings.SetDefaults();
      CToolBase* tool = nullptr;
      const int64_t asked = Address(&tool);
      (void)SendToBackbone(msg::kCurrentTool, this, ParamLow(asked), ParamHigh(asked));
      const int64_t record = Address(&settings);
      if (tool != nullptr) (void)tool->HandleMessage(msg::kShadowSettings, this, ParamLow(record), ParamHigh(record), 0);
      CTN3ShadowEditSetup setup;
      // The setup only points at the settings, and both live in this block. The command must have
      // read them by the time ExecuteCommand returns.
      setup.settings = &settings;
      const int64_t param = Address(&setup);
      if (ui != nullptr) (void)ui->ExecuteCommand(kShowShadowEditor, ParamLow(param), ParamHigh(param), this, 0);
      return kResultHandled;
    }
    case kDesignerButton:
      run(kShowBitmapBrushDesigner);
      return kResultSuccess;
    default:
      break;
  }
  // The button must be the very control this pane holds for that id; one from elsewhere that
  // happens to share the id writes nothing.
  if (FindPropertyControl(static_cast<uint32_t>(id)) != control) return kResultSuccess;
  const ResultCode written = WriteValue(static_cast<uint32_t>(id), 1.0f);
  return written != kResultSuccess ? written : kResultHandled;
}
