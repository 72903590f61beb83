/*
 * Holds a width and height in pixels, matching percentages and a resolution, and shows them on two
 * pages of text fields, one in pixels and one in a chosen unit. Typed text enters through
 * CommitField; buttons, menus and dialog answers enter through HandleNotification. Size changes
 * meet in SetValues, which stores the numbers, rewrites the fields and tells the owner, so
 * resolution_ and unit_ must be set before it is called. Saving a preset spans several messages,
 * with pending_preset_file_ holding the path while the overwrite question is open.
 */
#include "app/ui/controls/xy_measure.h"

#include <cmath>
#include <limits>

#include "app/core/kdw_app.h"
#include "app/core/user_folders.h"
#include "app/layers/project_info.h"
#include "app/ui/backbone_requests.h"
#include "app/ui/command_table.h"
#include "app/ui/controls/text_edit.h"
#include "app/ui/panes/pane.h"
#include "app/ui/size_preset.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_managers.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/error_report.h"
#include "framework/core/file_utils.h"
#include "framework/core/folder_ref.h"
#include "framework/core/path.h"
#include "framework/core/string_table.h"
#include "framework/core/text_list.h"
#include "framework/imaging/image.h"
#include "framework/text_widgets/text_edit_widget.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/widget.h"
#include "framework/ui/window_base.h"
#include "platform/c_locale.h"

using namespace xy_measure;
using ui_backbone::Ask;

namespace {

// These commands open the dialogs used for saving. Each is run with the address of a setup record,
// split into two 32-bit halves, and with this control, whose HandleNotification takes the answer.
constexpr CommandId kShowStringPrompt = 0xB2DFA1C6u;
constexpr CommandId kShowYesNoDialog = 0xB2DFA1CAu;
constexpr CommandId kShowAddItemToCategory = 0xB2DFA1D5u;
constexpr uint32_t kPresetPromptTitle = 0xB2D060D6u;
constexpr uint32_t kPresetPromptText = 0xB2D06019u;
constexpr uint32_t kOverwriteMessage = 0xB2D05FD9u;
constexpr int32_t kOverwriteYes = static_cast<int32_t>(0xB2D05FDAu);
constexpr int32_t kOverwriteNo = static_cast<int32_t>(0xB2D05E0Eu);
constexpr uint32_t kPresetReadFailed = 0xB2D05EF2u;
constexpr uint32_t kPresetNameFailed = 0xB2D05EEFu;
constexpr uint32_t kPresetSaveFailed = 0xB2D05EEAu;
constexpr uint32_t kPresetExtension = 214;
// Part 0 of this string is the shared preset folder. Part 1 is a folder name below the user's data
// folder, appended after part 1 of kResourceFolders.
constexpr uint32_t kPresetFolders = 226;
constexpr uint32_t kResourceFolders = 150175;

// The default resolution of a painting description, which the built-in
// presets take.
constexpr float kDefaultResolution = 72.0f;

float ClampResolution(float value) {
  return value < kLeastResolution ? kLeastResolution : value > kMostResolution ? kMostResolution : value;
}

int32_t Clamp(int32_t value, int32_t least, int32_t most) { return value < least ? least : value > most ? most : value; }

// A preset's numbers come from its file: one that is not a finite number
// passes every bound and gives a size of nothing (or of everything) at a
// resolution of none.
bool HasFiniteNumbers(const CTN3SizePreset& preset) {
  return std::isfinite(preset.width) && std::isfinite(preset.height) && std::isfinite(preset.resolution);
}

// The number a field's text begins with: 0 when it begins with none.
float LeadingNumber(const vCString& text) {
  // The C locale fixes the point as decimal sign whatever the user's language: "2.5" reads as 2.5,
  // while "2,5" stops at the comma and gives 2.
  const double value = plat::ParseDoubleCLocale(text.ToNarrow(), nullptr);
  return std::isfinite(value) ? static_cast<float>(value) : 0.0f;
}

}  // namespace

// ---- texts ----

vCString xy_measure::TextPart(uint32_t id, int32_t part) {
  vCString text;
  GetResourceString(text, id, part);
  // A missing string becomes an empty one, so callers test IsEmpty and no marker text slips into a
  // path or a message.
  return IsMissingString(text) ? vCString() : text;
}

// The format must take one double. The longest text SetValues can ask for, the largest float in
// "%.2f" with a sign, has 43 characters and fits the buffer.
vCString xy_measure::FormatNumber(const char16_t* format, double value) {
  char16_t buffer[48] = {};
  FormatWide(buffer, 48, format, value);
  return vCString(buffer);
}

vCString xy_measure::FormatInteger(int32_t value) {
  char16_t buffer[24] = {};
  FormatWide(buffer, 24, u"%d", value);
  return vCString(buffer);
}

// ---- units ----

int32_t RoundToInt32(float value) {
  // Converting a NaN or an out-of-range float to an integer is undefined in C++, so these cases
  // are settled before the cast.
  if (std::isnan(value)) return 0;
  // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
  const float rounded = std::nearbyint(value);
  // 2^31 is the first float beyond int32.
  if (rounded >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
  // -2^31 is itself an int32 and exact as a float, so the test is for values below it.
  if (rounded < -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(rounded);
}

// Resolution counts pixels per inch, hence the 2.54 for centimetres. At 72, 2 inches give 144
// pixels, and 25.4 mm become 2.54 cm and then 72 pixels. An unknown unit gives 0, which is why
// presets are checked with IsKnownUnit before they get here.
int32_t UnitToPixels(int32_t unit, float value, float resolution) {
  switch (unit) {
    case kPixels: return RoundToInt32(value);
    case kInches: return RoundToInt32(value * resolution);
    case kMillimetres: return RoundToInt32((value / 10.0f) * (resolution / 2.54f));
    case kCentimetres: return RoundToInt32(value * (resolution / 2.54f));
    default: return 0;
  }
}

// The inverse of UnitToPixels without its rounding: 144 pixels at 72 are 2 inches or 5.08 cm.
// Except for pixels it divides by the resolution, which must not be 0; SetResolution and
// ApplyPreset clamp theirs before storing it.
float PixelsToUnit(int32_t unit, int32_t pixels, float resolution) {
  const float p = static_cast<float>(pixels);
  switch (unit) {
    case kPixels: return p;
    case kInches: return p / resolution;
    case kMillimetres: return p / resolution * 25.4f;
    case kCentimetres: return p / resolution * 2.54f;
    default: return 0.0f;
  }
}

// ---- the control ----

CTN4XYMeasure::CTN4XYMeasure() { type_code_ = kControlXYMeasure; }

CTN4XYMeasure::~CTN4XYMeasure() {
  // Marks each watch on the chain, from the innermost outwards, so that code still holding one can
  // tell that this control is gone. The watches are not owned and not freed here.
  for (SlideWatch* watch = slide_watch_; watch != nullptr; watch = watch->outer) watch->gone = true;
  // The array holds bare pointers, so the controls are deleted one by one before Free releases the
  // array itself.
  for (int32_t i = 0; i < child_controls_.count; ++i) delete child_controls_.data[i];
  child_controls_.Free();
  label_texts_.Free();
  delete collection_preset_menu_;
  delete preset_menu_items_;
  DeleteFolderPresets();
  delete pending_preset_file_;
}

// Folder menu entries carry indexes into this array. After this call those indexes are stale until
// BuildPresetMenu refills both.
void CTN4XYMeasure::DeleteFolderPresets() {
  for (int32_t i = 0; i < folder_presets_.count; ++i) delete folder_presets_.data[i];
  folder_presets_.Free();
}

CTN2Control* CTN4XYMeasure::FindChildControl(int32_t id) const {
  for (int32_t i = 0; i < child_controls_.count; ++i) {
    if (child_controls_.data[i]->GetControlId() == id) return child_controls_.data[i];
  }
  return nullptr;
}

CTxEdWidget* CTN4XYMeasure::FieldEntry(int32_t field_id) const {
  // Field ids must run without gaps from kPixelWidthField, in the order of fields_, because the
  // offset is used as the index. The cast below is unchecked: fields_ may hold nothing but text
  // edits.
  const int32_t index = field_id - kPixelWidthField;
  if (index < 0 || index >= kFieldCount || fields_[index] == nullptr) return nullptr;
  return static_cast<CTN3TextEdit*>(fields_[index])->GetEntry();
}

int32_t CTN4XYMeasure::IsActive() { return WidgetActiveFlag(); }

// ---- the values ----

bool CTN4XYMeasure::AxisHasLimits(int32_t width_axis) const {
  // Equal bounds mean no limits at all, not a fixed size: a minimum and maximum of 500 leave the
  // axis free.
  return width_axis != 0 ? setup_.maximum_width != setup_.minimum_width
                         : setup_.maximum_height != setup_.minimum_height;
}

int32_t CTN4XYMeasure::ClampToAxis(int32_t value, int32_t width_axis) const {
  if (!AxisHasLimits(width_axis)) return value;
  return width_axis != 0 ? Clamp(value, setup_.minimum_width, setup_.maximum_width)
                         : Clamp(value, setup_.minimum_height, setup_.maximum_height);
}

// Scales the width by the reference's ratio: with a reference of 800 x 600, a width of 400 gives
// 300. Without a usable ratio the current height stays, which also avoids dividing by 0.
int32_t CTN4XYMeasure::LockedHeight(int32_t width) const {
  if (!ReferenceHasRatio()) return height_;
  return RoundToInt32(static_cast<float>(reference_height_) / static_cast<float>(reference_width_) *
                      static_cast<float>(width));
}

// Mirror of LockedHeight: with a reference of 800 x 600, a height of 300 gives a width of 400.
int32_t CTN4XYMeasure::LockedWidth(int32_t height) const {
  if (!ReferenceHasRatio()) return width_;
  return RoundToInt32(static_cast<float>(reference_width_) / static_cast<float>(reference_height_) *
                      static_cast<float>(height));
}

void CTN4XYMeasure::WriteField(int32_t field_id, const vCString& text) {
  if (CTxEdWidget* entry = FieldEntry(field_id)) entry->SetText(text, 1, 0);
}

// An absent field reads as 0, the same as an empty one.
float CTN4XYMeasure::FieldNumber(int32_t field_id) const {
  vCString text;
  if (CTxEdWidget* entry = FieldEntry(field_id)) entry->GetText(text);
  return LeadingNumber(text);
}

// Takes the new size either as pixels or as percentages, as in_pixels says, and works out the
// other pair. In full mode percentages are shares of the reference size; otherwise they are
// positions between the axis's minimum and maximum. Nothing is clamped here, so callers that need
// limits apply them first.
void CTN4XYMeasure::SetValues(int32_t in_pixels, int32_t redraw, int32_t first, int32_t second) {
  // With either resolution field absent the call ends before anything is stored.
  if (FieldEntry(kUnitResolutionField) == nullptr || FieldEntry(kPixelResolutionField) == nullptr) return;
  const vCString resolution_text = FormatInteger(RoundToInt32(resolution_));
  WriteField(kUnitResolutionField, resolution_text);
  WriteField(kPixelResolutionField, resolution_text);

  int32_t width = width_;
  int32_t height = height_;
  int32_t width_percent = width_percent_;
  int32_t height_percent = height_percent_;
  // A span of 0 has no percentage: 100 stands for all of it.
  const auto percent_of = [](int32_t part, int32_t whole) {
    return whole == 0 ? 100 : RoundToInt32(static_cast<float>(part) / static_cast<float>(whole) * 100.0f);
  };
  if (in_pixels != 0) {
    width = first;
    height = second;
    if (setup_.full_mode != 0) {
      width_percent = percent_of(width, reference_width_);
      height_percent = percent_of(height, reference_height_);
    } else {
      // A position in the range, not a share of the maximum: with limits of 100 and 300, a width
      // of 150 is 50 of 200, so 25 percent.
      width_percent = percent_of(width - setup_.minimum_width, setup_.maximum_width - setup_.minimum_width);
      height_percent = percent_of(height - setup_.minimum_height, setup_.maximum_height - setup_.minimum_height);
    }
  } else {
    width_percent = first;
    height_percent = second;
    const float wp = static_cast<float>(width_percent);
    const float hp = static_cast<float>(height_percent);
    if (setup_.full_mode != 0) {
      height = RoundToInt32(hp / 100.0f * static_cast<float>(reference_height_));
      width = RoundToInt32(wp / 100.0f * static_cast<float>(reference_width_));
    } else {
      const float width_span = std::fabs(static_cast<float>(setup_.maximum_width - setup_.minimum_width));
      const float height_span = std::fabs(static_cast<float>(setup_.maximum_height - setup_.minimum_height));
      // The same range backwards: 25 percent of a span of 200 is 50, added to the minimum of 100
      // gives 150.
      width = setup_.minimum_width + RoundToInt32(width_span * wp / 100.0f);
      height = setup_.minimum_height + RoundToInt32(height_span * hp / 100.0f);
    }
  }
  width_ = width;
  height_ = height;
  width_percent_ = width_percent;
  height_percent_ = height_percent;
  RewriteSummaries();

  for (int32_t id : {kPixelWidthField, kPixelHeightField, kPixelWidthPercentField, kPixelHeightPercentField,
                     kUnitWidthField, kUnitHeightField, kUnitWidthPercentField, kUnitHeightPercentField}) {
    // Here the new size and percentages are already kept. One absent field ends the call with no
    // size field rewritten and the owner not told.
    if (FieldEntry(id) == nullptr) return;
  }
  WriteField(kPixelWidthField, FormatInteger(width));
  WriteField(kPixelHeightField, FormatInteger(height));
  WriteField(kUnitWidthField, FormatNumber(u"%.2f", PixelsToUnit(unit_, width, resolution_)));
  WriteField(kUnitHeightField, FormatNumber(u"%.2f", PixelsToUnit(unit_, height, resolution_)));
  WriteField(kPixelWidthPercentField, FormatInteger(width_percent));
  WriteField(kUnitWidthPercentField, FormatInteger(width_percent));
  WriteField(kPixelHeightPercentField, FormatInteger(height_percent));
  WriteField(kUnitHeightPercentField, FormatInteger(height_percent));

  // The array lives on this stack, so the owner must copy the two numbers during the notification.
  int32_t size[2] = {width, height};
  Notify(kSizeChanged, ParamFromPointer(size));
  if (redraw != 0 && widget_ != nullptr) widget_->InvalidateExtent(1);
}

// Sets one axis and, under the aspect lock, derives the other from it. The value is in pixels if
// in_pixels is set or the pixel page is showing, otherwise in unit_.
void CTN4XYMeasure::SetAxisValue(float value, int32_t width_axis, int32_t in_pixels) {
  int32_t v = in_pixels != 0 ? RoundToInt32(value)
                             : UnitToPixels(page_ == kPixelPage ? kPixels : unit_, value, resolution_);
  // Clamped before the lock is applied, so that the other axis is derived from a width or height
  // that can really be used.
  v = ClampToAxis(v, width_axis);
  int32_t width = width_;
  int32_t height = height_;
  if (width_axis != 0) {
    width = v;
    if (aspect_lock_ != 0 && ReferenceHasRatio()) height = LockedHeight(width);
  } else {
    height = v;
    if (aspect_lock_ != 0 && ReferenceHasRatio()) width = LockedWidth(height);
  }
  // The derived side may break its own limits, and then limits win over the ratio. With a
  // reference of 800 x 600 and maxima of 1000 x 600, a typed width of 2000 becomes 1000, the
  // height 750 and then 600.
  width = ClampToAxis(width, 1);
  height = ClampToAxis(height, 0);
  SetValues(1, 1, width, height);
}

void CTN4XYMeasure::SetAxisPercent(float value, int32_t width_axis) {
  const int32_t current = width_axis != 0 ? width_percent_ : height_percent_;
  int32_t width_percent = width_percent_;
  int32_t height_percent = height_percent_;
  if (setup_.full_mode != 0) {
    // A percentage that is already shown must not be applied again, as it was rounded: 333 of 1000
    // shows as 33, and applying 33 would shrink the width to 330.
    if (value == static_cast<float>(current)) return;
    // Keeps a zero or negative percentage from giving an empty or negative size.
    float v = value <= 1.0f ? 1.0f : value;
    const int32_t reference = width_axis != 0 ? reference_width_ : reference_height_;
    const int32_t maximum = width_axis != 0 ? setup_.maximum_width : setup_.maximum_height;
    if (AxisHasLimits(width_axis) && reference != 0 &&
        RoundToInt32(v / 100.0f * static_cast<float>(reference)) > maximum) {
      // Lowers the percentage to the one that meets the maximum: with a reference of 500 and a
      // maximum of 1000, 300 percent would be 1500 pixels, so it becomes 200.
      v = static_cast<float>(maximum) / static_cast<float>(reference) * 100.0f;
    }
    const int32_t percent = RoundToInt32(v);
    if (width_axis != 0) {
      width_percent = percent;
      // Both percentages refer to the reference size, so making them equal is what keeps its
      // ratio.
      if (aspect_lock_ != 0) height_percent = percent;
    } else {
      height_percent = percent;
      if (aspect_lock_ != 0) width_percent = percent;
    }
  } else {
    // Outside full mode a percentage is a place between two bounds, so without bounds it has no
    // meaning and the input is dropped.
    if (!AxisHasLimits(width_axis)) return;
    const float v = value < 0.0f ? 0.0f : value > 100.0f ? 100.0f : value;
    (width_axis != 0 ? width_percent : height_percent) = RoundToInt32(v);
  }
  SetValues(0, 1, width_percent, height_percent);
}

// Changes the resolution and decides what stays fixed: on the unit page the physical size,
// elsewhere the pixels.
void CTN4XYMeasure::SetResolution(int32_t value) {
  const float asked = static_cast<float>(value);
  const float r = ClampResolution(asked);
  if (r != asked) WriteField(kUnitResolutionField, FormatInteger(RoundToInt32(r)));
  resolution_ = r;
  int32_t width = width_;
  int32_t height = height_;
  if (page_ == kUnitPage && unit_ != kPixels) {
    // Reads the sizes from the fields, before SetValues rewrites them, and converts them anew:
    // 2.00 inches were 144 pixels at 72 and become 300 at 150. The clamp bounds what a large field
    // value or resolution can produce.
    width = Clamp(UnitToPixels(unit_, FieldNumber(kUnitWidthField), r), kLeastKeptPixels, kMostKeptPixels);
    height = Clamp(UnitToPixels(unit_, FieldNumber(kUnitHeightField), r), kLeastKeptPixels, kMostKeptPixels);
  }
  SetValues(1, 1, width, height);
}

// Maps a field to its setter. The two pages have their own width and height fields because the
// numbers differ in unit, while percentages and resolution mean the same on both and share a case.
void CTN4XYMeasure::CommitField(int32_t field_id, const vCString& text) {
  switch (field_id) {
    case kPixelWidthField: SetAxisValue(LeadingNumber(text), 1, 1); break;
    case kPixelHeightField: SetAxisValue(LeadingNumber(text), 0, 1); break;
    case kUnitWidthField: SetAxisValue(LeadingNumber(text), 1, 0); break;
    case kUnitHeightField: SetAxisValue(LeadingNumber(text), 0, 0); break;
    case kPixelWidthPercentField:
    case kUnitWidthPercentField: SetAxisPercent(LeadingNumber(text), 1); break;
    case kPixelHeightPercentField:
    case kUnitHeightPercentField: SetAxisPercent(LeadingNumber(text), 0); break;
    case kUnitResolutionField:
    case kPixelResolutionField: SetResolution(text.ToInt()); break;
    default: break;
  }
}

// ---- messages ----

ResultCode CTN4XYMeasure::HandleNotification(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                             int32_t) {
  const int64_t param = JoinParam(low, high);
  CTN2Control* control = dynamic_cast<CTN2Control*>(sender);
  switch (message) {
    case kTracingImageArrived:
      // The button offers the tracing image's size, so it follows that image's arrival and
      // clearing, unless the owner supplies the size instead.
      if (setup_.size_from_owner == 0) EnableSourceButton(1, 1);
      return kResultSuccess;
    case kTracingImageCleared:
      if (setup_.size_from_owner == 0) EnableSourceButton(0, 1);
      return kResultSuccess;
    case control_msg::kClicked:
      if (control != nullptr) OnButton(control->GetControlId());
      return kResultSuccess;
    case control_msg::kValueChanged: {
      const float* value = PointerFromParam<const float>(low, high);
      if (control == nullptr || value == nullptr) return kResultSuccess;
      if (control->GetControlId() == kTabs) {
        ShowPage(*value != 0.0f ? kUnitPage : kPixelPage, 0, 1);
      } else if (control->GetControlId() == kLockToggle) {
        aspect_lock_ = *value == 1.0f ? 1 : 0;
      }
      return kResultSuccess;
    }
    case kPromptAnswer: {
      const vCString* text = PointerFromParam<const vCString>(low, high);
      CTN5Pane* prompt = dynamic_cast<CTN5Pane*>(sender);
      const CTN4DialogCustomData* purpose = prompt != nullptr ? prompt->FindCustomData(kCustomDataPurpose) : nullptr;
      // The answer counts only if the prompt carries the purpose attached by AskPresetName, the
      // save item joined with -1. Answers to other prompts are ignored.
      if (text != nullptr && purpose != nullptr && purpose->value == JoinParam(kSavePresetItem, -1)) {
        AnswerPresetName(*text);
      }
      return kResultSuccess;
    }
    case kCategoryAnswer: {
      const vCFRef* file = PointerFromParam<const vCFRef>(low, high);
      const CTN4AddToCategorySetup* dialog = dynamic_cast<const CTN4AddToCategorySetup*>(sender);
      // The dialog's setup record returns as sender, and its key shows that it was opened by
      // SavePreset.
      if (file != nullptr && dialog != nullptr && dialog->key == kSavePresetItem) SavePreset(file);
      return kResultSuccess;
    }
    case control_msg::kMenuChoice:
      return OnMenuCommand(static_cast<int32_t>(reinterpret_cast<intptr_t>(sender)), static_cast<int32_t>(param));
    case kYesNoAnswer:
      // Only the overwrite question leaves a pending file.
      AnswerOverwrite(param);
      return kResultSuccess;
    default:
      return kResultSuccess;
  }
}

void CTN4XYMeasure::OnButton(int32_t control_id) {
  switch (control_id) {
    case kViewSizeButton: {
      CTN3UIManager* ui = GetAppUIManager();
      if (ui == nullptr) return;
      const Rect view = ui->GetViewRect();
      SetValues(1, 1, view.right - view.left, view.bottom - view.top);
      return;
    }
    case kSourceButton: {
      // -1 marks a size not filled in. An owner that leaves the first number alone has declined,
      // and the current size stays.
      int32_t size[2] = {-1, -1};
      if (setup_.size_from_owner != 0) {
        if (OwnerOffersSize() == 0) return;
        Notify(kOwnerSize, ParamFromPointer(size));
        if (size[0] == -1) return;
      } else {
        CImage* tracing = nullptr;
        Ask(this, kTracingImage, &tracing);
        if (tracing == nullptr) return;
        size[0] = tracing->GetWidth();
        size[1] = tracing->GetHeight();
      }
      SetValues(1, 1, size[0], size[1]);
      return;
    }
    case kPresetButton: {
      CTN2Control* button = FindChildControl(kPresetButton);
      // The menu is rebuilt at each press, so presets added or removed since the last one are
      // taken into account.
      if (button == nullptr || BuildPresetMenu() != kResultSuccess) return;
      if (setup_.preset_collection != nullptr) {
        ShowMenuAtCorner(collection_preset_menu_, kCollectionPresetMenu, button->GetWidget(), nullptr, this);
      } else {
        ShowMenuAtCorner(preset_menu_, kFolderPresetMenu, button->GetWidget(), nullptr, this);
      }
      return;
    }
    case kUnitsButton: {
      CTN2Control* button = FindChildControl(kUnitsButton);
      if (button == nullptr) return;
      vCArray<int32_t> ticked;
      // Pixels have no entry here: while unit_ is kPixels the menu opens with nothing ticked.
      if (unit_ == kInches) ticked.Add(kInchesItem);
      if (unit_ == kMillimetres) ticked.Add(kMillimetresItem);
      if (unit_ == kCentimetres) ticked.Add(kCentimetresItem);
      ShowMenuAtCorner(LoadTextList(kUnitsMenu, nullptr, nullptr, nullptr), kUnitsMenu, button->GetWidget(), &ticked, this);
      ticked.Free();
      return;
    }
    default:
      return;
  }
}

// Starts from 0, so an owner that does not know the question counts as offering nothing.
int32_t CTN4XYMeasure::OwnerOffersSize() {
  int32_t offers = 0;
  Notify(kOwnerHasSize, ParamFromPointer(&offers));
  return offers;
}

// The menu id decides how the item is read: as a unit, a command, an index into folder_presets_,
// or an entry of the preset collection.
ResultCode CTN4XYMeasure::OnMenuCommand(int32_t menu_id, int32_t item) {
  if (menu_id == kUnitsMenu) {
    if (item == kInchesItem) unit_ = kInches;
    if (item == kCentimetresItem) unit_ = kCentimetres;
    if (item == kMillimetresItem) unit_ = kMillimetres;
    if (CTN3UIManager* ui = GetAppUIManager()) ui->SetRememberedUnit(unit_);
    // The pixels stay and just the texts change: 144 pixels at 72 go from "2.00" in inches to
    // "5.08" in centimetres.
    SetValues(1, 1, width_, height_);
    return kResultHandled;
  }
  const auto run_manage = [] {
    if (CTN3UIManager* ui = GetAppUIManager()) ui->ExecuteCommand(static_cast<CommandId>(kManagePresetsItem), 0, 0, nullptr, 0);
  };
  if (menu_id == kFolderPresetMenu) {
    // Relies on the built-in presets having consecutive ids from kWindowSizePreset to k1024Preset.
    if (item >= kWindowSizePreset && item <= k1024Preset) {
      ApplyBuiltInPreset(item);
    } else if (item == kSavePresetItem) {
      SavePreset(nullptr);
    } else if (item == kManagePresetsItem) {
      run_manage();
    } else {
      // Other values are indexes given out by BuildPresetMenu; ApplyUserPreset drops those outside
      // the array.
      ApplyUserPreset(item);
    }
    return kResultHandled;
  }
  if (menu_id == kCollectionPresetMenu) {
    if (item == kWindowSizePreset) {
      ApplyBuiltInPreset(item);
    } else if (item == kSavePresetItem) {
      SavePreset(nullptr);
    } else if (item == kManagePresetsItem) {
      run_manage();
    }
    return kResultSuccess;
  }
  if (setup_.preset_collection != nullptr) {
    // Collection submenus number categories and entries from 100: menu 102 with item 103 asks for
    // GetItem(2, 3).
    if (vCFRef* file = setup_.preset_collection->GetItem(menu_id - 100, item - 100)) ApplyPresetFile(*file);
  }
  return kResultSuccess;
}

// ---- presets ----

void CTN4XYMeasure::ApplyBuiltInPreset(int32_t item) {
  int32_t width = 0;
  int32_t height = 0;
  switch (item) {
    case kWindowSizePreset: {
      CWindowBase* main = GetMainWindow();
      CWidget* root = main != nullptr ? main->GetBackdrop() : nullptr;
      if (root == nullptr) return;
      width = root->GetWidth();
      height = root->GetHeight();
      break;
    }
    case k640Preset: width = 640; height = 480; break;
    case k800Preset: width = 800; height = 600; break;
    case k1024Preset: width = 1024; height = 768; break;
    default: return;
  }
  // Stored before SetValues, which uses it for the resolution fields and the unit texts.
  resolution_ = kDefaultResolution;
  if (aspect_lock_ != 0 && ReferenceHasRatio()) {
    const float k = static_cast<float>(reference_height_) / static_cast<float>(reference_width_);
    // The larger side is kept and the other follows the reference. With a reference of 800 x 400
    // the factor is 0.5, so 640 x 480 becomes 640 x 320.
    if (width >= height) {
      height = RoundToInt32(k * static_cast<float>(width));
    } else {
      width = RoundToInt32(static_cast<float>(height) / k);
    }
  }
  SetValues(1, 0, width, height);
  ShowPage(kPixelPage, 0, 1);
}

// Adjusts a preset's sides in the preset's own unit, before conversion to pixels. The derived side
// is rounded to a whole number of that unit: with a reference of 800 x 400, 10 x 8 inches become
// 10 x 5.
void CTN4XYMeasure::LockPresetAspect(float pair[2], int32_t width_is_larger) const {
  if (aspect_lock_ == 0 || !ReferenceHasRatio()) return;
  const float k = static_cast<float>(reference_height_) / static_cast<float>(reference_width_);
  if (width_is_larger != 0) {
    pair[1] = static_cast<float>(RoundToInt32(k * pair[0]));
  } else {
    pair[0] = static_cast<float>(RoundToInt32(pair[1] / k));
  }
}

bool CTN4XYMeasure::IsKnownUnit(int32_t unit) { return unit >= kPixels && unit <= kCentimetres; }

// Expects a preset already checked for a known unit and finite numbers, as both callers do. The
// resolution is stored first because the conversions below depend on it.
void CTN4XYMeasure::ApplyPreset(const CTN3SizePreset& preset) {
  resolution_ = ClampResolution(preset.resolution);
  // A preset in pixels leaves unit_ alone, so the unit page keeps the unit the user last had.
  if (preset.unit != kPixels) unit_ = preset.unit;
  float pair[2] = {preset.width, preset.height};
  LockPresetAspect(pair, pair[0] >= pair[1] ? 1 : 0);
  SetValues(1, 0, UnitToPixels(preset.unit, pair[0], resolution_), UnitToPixels(preset.unit, pair[1], resolution_));
  // A file's page word other than the pixel page's means the unit page.
  ShowPage(preset.page == kPixelPage ? kPixelPage : kUnitPage, 0, 1);
}

void CTN4XYMeasure::ApplyUserPreset(int32_t index) {
  if (index < 0 || index >= folder_presets_.count) return;
  const CTN3SizePreset& preset = *folder_presets_.data[index];
  // -1 in any of these marks a preset without usable values, and choosing it changes nothing.
  if (preset.width == -1.0f || preset.height == -1.0f || preset.resolution == -1.0f || preset.unit == -1) return;
  // A unit this control does not know would give a size of nothing.
  if (!IsKnownUnit(preset.unit) || !HasFiniteNumbers(preset)) return;
  ApplyPreset(preset);
}

// Loads the file anew instead of using folder_presets_. A file that is absent, unreadable or out
// of range yields an error before any value of the control is touched.
ResultCode CTN4XYMeasure::ApplyPresetFile(const vCFRef& file) {
  if (!file.Exists()) return kResultCreateFailed;
  CTN3SizePreset preset;
  if (preset.LoadFromFile(file) != kResultSuccess || !IsKnownUnit(preset.unit) || !HasFiniteNumbers(preset)) {
    return kResultCreateFailed;
  }
  ApplyPreset(preset);
  return kResultSuccess;
}

// Gives the user's preset folder, creating it if needed. *folder is written just on success, so
// after an error the caller's path is as it was.
ResultCode CTN4XYMeasure::UserPresetFolder(vCBasePath* folder) {
  vCFolderRef user;
  if (GetUserDataFolder(&user) != kResultSuccess) return kResultCreateFailed;
  vCFolderRef place(user);
  if (place.AppendSubPath(TextPart(kResourceFolders, 1)) != kResultSuccess ||
      place.AppendSubPath(TextPart(kPresetFolders, 1)) != kResultSuccess) {
    return kResultCreateFailed;
  }
  if (!place.Exists() && place.Create() != kResultSuccess) return kResultCreateFailed;
  folder->SetPathText(place.GetPath());
  return kResultSuccess;
}

// Appends file references to the array. The caller owns them: BuildPresetMenu deletes them after
// reading.
void CTN4XYMeasure::ReadPresetFolder(const vCBasePath& folder, vCArray<vCFRef*>* files) {
  EnumerateFolder(folder, files, nullptr);
}

// Prepares the menu for the preset button. With a collection, that object fills a fresh list;
// otherwise the list is the fixed head entries followed by the presets found in the shared and the
// user's folder.
ResultCode CTN4XYMeasure::BuildPresetMenu() {
  if (setup_.preset_collection != nullptr) {
    delete collection_preset_menu_;
    collection_preset_menu_ = new CTextList();
    if (collection_preset_menu_ == nullptr) return kResultCreateFailed;
    collection_preset_menu_->SetResourceId(kCollectionPresetMenu);
    setup_.preset_collection->BuildCategoryMenu(collection_preset_menu_);
    return kResultSuccess;
  }
  if (preset_menu_ == nullptr) preset_menu_ = LoadTextList(kFolderPresetMenu, nullptr, nullptr, nullptr);
  if (preset_menu_ == nullptr) return kResultCreateFailed;
  preset_menu_->Clear();
  if (preset_menu_items_ == nullptr) {
    // The head is loaded once and kept, so the manage entry is inserted a single time; later calls
    // just copy these entries.
    preset_menu_items_ = CTextList::New(kPresetMenuHead, nullptr, nullptr, nullptr);
    if (preset_menu_items_ == nullptr) return kResultCreateFailed;
    vCString manage;
    if (CTN3UIManager* ui = GetAppUIManager()) manage = ui->LoadStringById(static_cast<uint32_t>(kManagePresetsItem));
    if (manage.IsEmpty()) manage = GetCommandName(static_cast<CommandId>(kManagePresetsItem));
    preset_menu_items_->InsertEntry(2, manage, kManagePresetsItem);
  }
  // Must precede the reading below: the new entries use indexes counted from 0 in an empty array.
  DeleteFolderPresets();
  for (int32_t i = 0; i < preset_menu_items_->GetCount(); ++i) {
    vCString text;
    preset_menu_items_->GetTextCopy(text, i);
    preset_menu_->AddEntry(text, preset_menu_items_->GetValue(i));
  }

  vCArray<vCFRef*> files;
  const vCString shared = TextPart(kPresetFolders, 0);
  // An empty path or one beginning with '%' is passed over, and then just the user's folder
  // supplies presets.
  if (!shared.IsEmpty() && shared[0] != u'%') {
    vCFolderRef folder(shared);
    folder.SetPath(shared);
    if (!folder.Exists()) folder.Create();
    ReadPresetFolder(folder, &files);
  }
  vCFolderRef user;
  if (UserPresetFolder(&user) == kResultSuccess) ReadPresetFolder(user, &files);

  ResultCode result = kResultSuccess;
  for (int32_t i = 0; i < files.count; ++i) {
    // Leaves the loop without returning, so that the file references are still freed below.
    if (result != kResultSuccess) break;
    CTN3SizePreset* preset = new CTN3SizePreset();
    if (preset == nullptr) {
      ReportControlError(kResultOutOfMemory, kPresetReadFailed);
      result = kResultCreateFailed;
    } else if (preset->LoadFromFile(*files.data[i]) != kResultSuccess || folder_presets_.Add(preset) < 0) {
      delete preset;
    }
  }
  for (int32_t i = 0; i < files.count; ++i) delete files.data[i];
  files.Free();
  if (result != kResultSuccess) return result;

  if (folder_presets_.count > 0) {
    // The heading appears only if there is something to put under it.
    preset_menu_->AddEntry(TextPart(static_cast<uint32_t>(kMyPresetsItem), 0), kMyPresetsItem);
    for (int32_t i = 0; i < folder_presets_.count; ++i) preset_menu_->AddEntry(folder_presets_.data[i]->name, i);
  }
  return kResultSuccess;
}

// Works in two steps. Without a file it opens a dialog and returns; the answer comes back through
// HandleNotification and leads to a second call with the file, which writes the preset.
ResultCode CTN4XYMeasure::SavePreset(const vCFRef* file) {
  if (file != nullptr) {
    CTN3SizePreset preset;
    const bool in_pixels = page_ == kPixelPage || unit_ == kPixels;
    // On the unit page the field's own number is saved, because going through whole pixels could
    // shift it: 1.01 inches at 72 are 73 pixels, which read back as 1.0139.
    preset.width = in_pixels ? static_cast<float>(width_) : FieldNumber(kUnitWidthField);
    preset.height = in_pixels ? static_cast<float>(height_) : FieldNumber(kUnitHeightField);
    preset.resolution = resolution_;
    preset.unit = page_ == kPixelPage ? kPixels : unit_;
    preset.page = page_;
    const ResultCode saved = preset.SaveToFile(*file);
    // The prompt or the dialog that led here has closed: unreported, a preset
    // that could not be written would seem saved.
    if (saved != kResultSuccess) ReportControlError(saved, kPresetSaveFailed);
    // Rescans the collection's folders, so that the file just written can be found by the next
    // menu.
    if (setup_.preset_collection != nullptr) setup_.preset_collection->ScanFolders();
    return saved;
  }
  CTN3UIManager* ui = GetAppUIManager();
  if (ui == nullptr) return kResultSuccess;
  if (setup_.preset_collection == nullptr) {
    AskPresetName();
    return kResultSuccess;
  }
  // The key kSavePresetItem is what HandleNotification compares when the category answer arrives.
  CTN4AddToCategorySetup add(setup_.preset_collection, TextPart(static_cast<uint32_t>(kSavePresetItem), 0),
                             TextPart(kPresetExtension, 0), kSavePresetItem);
  const int64_t address = ParamFromPointer(&add);
  ui->ExecuteCommand(kShowAddItemToCategory, ParamLow(address), ParamHigh(address), this, 0);
  return kResultSuccess;
}

void CTN4XYMeasure::AskPresetName() {
  CTN3UIManager* ui = GetAppUIManager();
  if (ui == nullptr) return;
  CTN3StringPromptSetup prompt(static_cast<int32_t>(kPresetPromptTitle), Point{-1, -1}, vCString(), -1,
                               TextPart(kPresetPromptText, 0), -1);
  // Tags the prompt so that its answer can be told from those of other prompts. Must be added
  // before the command is run with the record's address.
  AddDialogData(prompt.custom_data, CTN4DialogCustomData(kCustomDataPurpose, kSavePresetItem, -1));
  const int64_t address = ParamFromPointer(&prompt);
  ui->ExecuteCommand(kShowStringPrompt, ParamLow(address), ParamHigh(address), this, 0);
}

// Builds the path of a preset in the user's folder from a typed name. An empty name is refused
// before the folder is looked up, so it does not create one.
ResultCode CTN4XYMeasure::MakeSizePresetPath(const vCString& name, vCFRef* file) {
  if (name.IsEmpty()) return kResultBadParameter;
  vCFolderRef folder;
  if (UserPresetFolder(&folder) != kResultSuccess) return kResultCreateFailed;
  const vCString extension = TextPart(kPresetExtension, 0);
  vCString file_name = name;
  // The extension string may come with or without its dot: "Small" with "abc" or with ".abc" gives
  // "Small.abc" either way.
  if (extension.IsEmpty() || extension[0] != u'.') file_name += vCString(u".");
  file_name += extension;
  vCFRef* made = folder.NewFileRef(file_name);
  if (made == nullptr) return kResultCreateFailed;
  // Only the path is taken over; the reference made by the folder is a separate object that has to
  // be deleted here.
  file->SetPathText(made->GetPath());
  delete made;
  return kResultSuccess;
}

// Saves at once under a free name. If the file exists, it keeps the path, asks whether to
// overwrite and leaves the rest to AnswerOverwrite.
void CTN4XYMeasure::AnswerPresetName(const vCString& name) {
  vCFRef file;
  const ResultCode made = MakeSizePresetPath(name, &file);
  if (made != kResultSuccess) {
    ReportControlError(made, kPresetNameFailed);
    return;
  }
  if (!file.Exists()) {
    SavePreset(&file);
    return;
  }
  if (pending_preset_file_ == nullptr) pending_preset_file_ = new vCFRef();
  if (pending_preset_file_ == nullptr) return;
  // Kept before the dialog is opened, since the answer finds its file here and the local reference
  // ends with this method.
  pending_preset_file_->SetPathText(file.GetPath());
  CTN3UIManager* ui = GetAppUIManager();
  if (ui == nullptr) return;
  CTN3YesNoDialogSetup dialog;
  dialog.title_string_id = static_cast<int32_t>(kOverwriteTitle);
  dialog.first_button_label = kOverwriteYes;
  dialog.second_button_label = kOverwriteNo;
  // The file name goes between the two parts of the message; '@' stands for a line break in the
  // string resource.
  vCString message = TextPart(kOverwriteMessage, 0) + file.GetFileName() + TextPart(kOverwriteMessage, 1);
  message.ReplaceChar(u'@', u'\r');
  dialog.message_text = message;
  const int64_t address = ParamFromPointer(&dialog);
  ui->ExecuteCommand(kShowYesNoDialog, ParamLow(address), ParamHigh(address), this, 0);
}

void CTN4XYMeasure::AnswerOverwrite(int64_t answer) {
  if (pending_preset_file_ == nullptr) return;
  // 1 means yes and writes over the file. Any other answer forgets the path and leaves the file on
  // disk as it was.
  if (answer == 1) {
    SavePreset(pending_preset_file_);
  } else {
    delete pending_preset_file_;
    pending_preset_file_ = nullptr;
  }
}
