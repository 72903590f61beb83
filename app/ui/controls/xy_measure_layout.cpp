// The measure's widget tree: building it, its texts, the page slide, the
// text fields' keys and clicks, the inactive look and the shade.
#include <cmath>

#include "app/core/kdw_app.h"
#include "app/layers/project_info.h"
#include "app/ui/backbone_requests.h"
#include "app/ui/controls/push_button.h"
#include "app/ui/controls/tab_control.h"
#include "app/ui/controls/text_edit.h"
#include "app/ui/controls/toggle_control.h"
#include "app/ui/controls/xy_measure.h"
#include "app/ui/fit_widget_text.h"
#include "app/ui/ui_manager.h"
#include "framework/core/string_table.h"
#include "framework/imaging/image.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/text_widgets/text_edit_widget.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/time_track.h"
#include "framework/ui/widget.h"
#include "platform/clock.h"

using namespace xy_measure;
using ui_backbone::Ask;

namespace {

constexpr int32_t kButtonPicture = 130050;
constexpr int32_t kLockLabelString = static_cast<int32_t>(0xB2D05F40u);
constexpr int32_t kViewSizeLabel = static_cast<int32_t>(0xB2D05F41u);
constexpr int32_t kSourceLabel = static_cast<int32_t>(0xB2D05F42u);
constexpr uint32_t kUnitCaptionString = 0xB2D05F46u;
constexpr uint32_t kFullPixelSummary = 0xB2D05F47u;
constexpr uint32_t kSimplePixelSummary = 0xB2D060E5u;
constexpr uint32_t kFullPrintSummary = 0xB2D05F48u;
constexpr uint32_t kSimplePrintSummary = 0xB2D060E6u;
constexpr uint32_t kResolutionUnitString = 0xB2D05F4Au;
constexpr uint32_t kFirstAxisString = 0xB2D060E2u;
constexpr uint32_t kSecondAxisString = 0xB2D060E3u;
constexpr uint32_t kRangeJoinString = 0xB2D060E4u;
// The long and short names are parts 1 and 2; by unit number.
constexpr uint32_t kUnitStrings[] = {0xB2D05F0Fu, 0xB2D05F0Cu, 0xB2D05F0Eu, 0xB2D05F0Du};

constexpr int32_t kFirstRowWidth = 30;
constexpr int32_t kLabelGap = 5;
constexpr float kFitMinimum = 11.0f;  // FitWidgetText stops 1 below it: 10 points at the least
constexpr float kLabelSize = 14.0f;
constexpr int32_t kWidestUnitCaption = 150;
constexpr float kSlideMilliseconds = 1000.0f;
constexpr uint32_t kLongestSlide = 1500;
constexpr uint32_t kOverlayOpacity = 160;
constexpr uint32_t kLightOverlay = 0xFFFFFFFFu;
constexpr uint32_t kDarkOverlay = 0xFF303030u;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kDarkDivider = 0xFF101010u;
constexpr uint32_t kLightDivider = 0xFFE6E6E6u;

// A unit outside 0..kCentimetres gives an empty string instead of a read past kUnitStrings, so
// kCentimetres has to stay the highest unit number and the table needs an entry for each number up
// to it.
vCString UnitName(int32_t unit, int32_t part) {
  return unit >= 0 && unit <= kCentimetres ? TextPart(kUnitStrings[unit], part) : vCString();
}

int32_t Right(const CWidget* widget) { return widget->GetFrame().right; }
int32_t Bottom(const CWidget* widget) { return widget->GetFrame().bottom; }

// Gives null both for a null widget and for one of another type, so callers can wrap FindById
// directly and test once.
CTxWidget* TextOf(CWidget* widget) { return dynamic_cast<CTxWidget*>(widget); }

// A text's size in points; a resource gives it in pixels until it is set.
float SizeOf(const CTxWidget* text) {
  const float points = text->GetPointSize();
  return points > 0.0f ? points : static_cast<float>(text->GetPixelSize());
}

// The y of a shrunken summary, by its final size; other sizes keep fallback.
int32_t ShrunkenY(float size, int32_t at_nine, int32_t fallback) {
  const int32_t points = static_cast<int32_t>(size);
  // Whole sizes from 9 to 13 move the text up one pixel for each point above 9: 12.0 with at_nine
  // 17 gives 17 - 3 = 14, and 9.0 gives 17 itself. A size of 8.0, 14.0 or 10.5 takes the fallback.
  if (points >= 9 && points <= 13 && static_cast<float>(points) == size) return at_nine - (points - 9);
  return fallback;
}

// Without an app the key counts as not held, so Tab then moves forward.
bool IsShiftHeld() {
  CAppBase* app = GetApp();
  return app != nullptr && app->IsShiftDown() != 0;
}

// The slides of the page switch now running: a newer switch ends an older
// one's slide, whose pages the newer one then places.
int32_t g_slide_serial = 0;

}  // namespace

// ---- building ----

ResultCode CTN4XYMeasure::Create(int64_t argument1, int64_t) {
  // The set-up arrives as a pointer split over the two halves of argument1. It is taken into
  // setup_ before the tree is built, because BuildTree and its helpers read setup_ alone; with a
  // null pointer setup_ keeps what it holds.
  if (const CTN4XYMeasureSetup* setup = PointerFromParam<const CTN4XYMeasureSetup>(ParamLow(argument1),
                                                                                    ParamHigh(argument1))) {
    setup_ = *setup;
  }
  if (widget_ == nullptr) return kResultResourceNotFound;
  const ResultCode built = BuildTree();
  if (built != kResultSuccess) return built;

  // The starting size is also the reference for the percentages and the locked ratio, so it has to
  // be in place before SetValues runs.
  reference_width_ = setup_.width;
  reference_height_ = setup_.height;
  width_ = height_ = width_percent_ = height_percent_ = 0;
  // A resolution of -1 stands for none given. The front painting's is taken then, and if no
  // painting answers, painting stays null and resolution_ keeps its earlier value.
  if (setup_.resolution != -1.0f) {
    resolution_ = setup_.resolution;
  } else {
    CProjectInfo* painting = nullptr;
    Ask(this, kFrontProjectInfo, &painting);
    if (painting != nullptr) resolution_ = painting->resolution;
  }
  // -1 again means not given, and leaves the unit that unit_ already holds.
  if (setup_.unit != -1) unit_ = setup_.unit;
  SetValues(1, 0, reference_width_, reference_height_);
  // The page field holds the page to start on; ShowPage skips a page already
  // showing, so it is placed here.
  const int32_t page = page_;
  page_ = -1;
  // Shown immediately, since a slide would pump messages while Create is still running.
  ShowPage(page, 1, 0);
  return kResultSuccess;
}

// Stacks the rows from the top: a row that is found goes to y and moves y on to its bottom, and
// the last y becomes the widget's height, so a row left out leaves no gap. Missing tabs, rows or
// buttons are passed over; only a failure in BuildFields ends the build with an error.
ResultCode CTN4XYMeasure::BuildTree() {
  // The focus-lost messages of the text fields come to this one handler, which finds the field
  // from the entry that sent the message.
  widget_->SetMessageHandler(&CTN4XYMeasure::FieldCommitHandler, this);
  widget_->AddEventMask(kMaskMessage, 1);

  int32_t y = 0;
  if (CWidget* header = widget_->FindById(kHeaderRow)) {
    if (CWidget* tabs = header->FindById(kTabs)) {
      CTN4TabControlData data(setup_.full_mode != 0 ? kFullTabList : kSimpleTabList, -1);
      CTN4TabControl* control = new CTN4TabControl();
      if (control != nullptr && control->Attach(tabs, this, ParamFromPointer(&data), 0, -1) == kResultSuccess) {
        child_controls_.Add(control);
        // The tab row takes its choice as a float: 0 for the pixel page, 1 for the unit page.
        // ShowPage uses the same values.
        float value = page_ == kPixelPage ? 0.0f : 1.0f;
        control->HandleMessage(control_msg::kSetValue, this, ParamLow(ParamFromPointer(&value)),
                               ParamHigh(ParamFromPointer(&value)), 1);
      } else {
        // A control goes either into child_controls_ or back to the heap here. Deleting null does
        // nothing, so this branch serves a failed Attach as well as a missing control.
        delete control;
      }
    }
    y = Bottom(header);
  }
  BuildPresetRow(&y);
  for (int32_t id : {kThirdRow, kDivider}) {
    if (CWidget* row = widget_->FindById(id)) {
      row->SetY(y, 0);
      y = Bottom(row);
    }
  }
  widget_->SetHeight(y, 0);
  CollectLabelTexts();
  SetAxisLabels();

  if (CWidget* units = widget_->FindById(kUnitsButton)) {
    CTN3PushButton* button = new CTN3PushButton();
    // Attach gives it the UI colour and shade.
    if (button != nullptr && button->Attach(units, this, kButtonPicture, 0, -1) == kResultSuccess) {
      child_controls_.Add(button);
    } else {
      delete button;
    }
  }
  BuildButtons();
  // Needs the percent sign where the layout put it, as the ranges are centred on the room to its
  // right.
  if (setup_.full_mode == 0) PlaceRangeTexts();
  const ResultCode fields = BuildFields();
  if (fields != kResultSuccess) return fields;

  if (setup_.show_percentages == 0) {
    for (int32_t id : {kPixelWidthPercentField, kPixelHeightPercentField, kUnitWidthPercentField,
                       kUnitHeightPercentField}) {
      if (CWidget* field = widget_->FindById(id)) field->SetVisible(0, 0);
    }
    for (int32_t page_id : {kPixelPageId, kUnitPageId}) {
      CWidget* page = widget_->FindById(page_id);
      if (page == nullptr) continue;
      // Both pages use the same ids for their signs, so each sign is looked up inside its own
      // page; a search from widget_ would give only one of the two.
      for (int32_t id : {kFirstPercentSign, kSecondPercentSign}) {
        if (CWidget* sign = page->FindById(id)) sign->SetVisible(0, 0);
      }
    }
  }
  if (setup_.resolution_editable == 0) {
    if (CWidget* field = widget_->FindById(kUnitResolutionField)) {
      // On the unit page the field is made fully transparent and inactive rather than hidden; the
      // pixel page's field below is hidden outright.
      field->SetPropagateOpacity(0, 0);
      field->SetOpacity(0, 0);
      field->SetActive(0);
    }
    if (CWidget* field = widget_->FindById(kPixelResolutionField)) field->SetVisible(0, 0);
    // Tells WritePrintSummary to write the resolution into its sentence, as there is no longer a
    // field to show it.
    resolution_fixed_ = 1;
  }
  return kResultSuccess;
}

// Moves y on only in full mode, when the row is there. The lock widget is shown only if the mode,
// the row and show_aspect_lock all allow it; the other cases fall through to the last line, which
// hides it.
void CTN4XYMeasure::BuildPresetRow(int32_t* y) {
  CWidget* row = widget_->FindById(kPresetRow);
  // Set before the mode is looked at, so the ratio can be locked even where no toggle is shown for
  // it.
  aspect_lock_ = setup_.aspect_lock_on != 0 ? 1 : 0;
  CWidget* lock = widget_->FindById(kLockToggle);
  if (setup_.full_mode == 0) {
    if (row != nullptr) row->SetVisible(0, 0);
  } else if (row != nullptr) {
    row->SetY(*y, 0);
    *y = Bottom(row);
    // Adds up the width taken at the left of the row, and the lock gets the rest. With a row of
    // 400, a button of 100 and a label of 60, used becomes 130 and then 195, which leaves the lock
    // 205.
    int32_t used = kFirstRowWidth;
    if (CWidget* presets = row->FindById(kPresetButton)) {
      CTN3PushButton* button = new CTN3PushButton();
      if (button != nullptr && button->Attach(presets, this, kButtonPicture, 0, -1) == kResultSuccess) {
        child_controls_.Add(button);
        // Assigned, not added: the sum already includes the starting kFirstRowWidth.
        used = presets->GetWidth() + kFirstRowWidth;
      } else {
        delete button;
      }
    }
    if (CWidget* label = row->FindById(kPresetLabel)) {
      used += label->GetWidth() + kLabelGap;
      // This label lies outside the areas that CollectLabelTexts walks, so it is added here for
      // ApplyShade to recolour.
      label_texts_.Add(label);
    }
    if (setup_.show_aspect_lock != 0 && lock != nullptr) {
      lock->SetWidth(row->GetWidth() - used, 0);
      CTN4ToggleControl* toggle = new CTN4ToggleControl();
      if (toggle == nullptr) {
        lock->SetVisible(0, 0);
      } else if (toggle->Attach(lock, this, 0, 0, -1) != kResultSuccess) {
        delete toggle;
      } else {
        child_controls_.Add(toggle);
        if (CTxWidget* label = TextOf(lock->FindById(kToggleLabel))) {
          label->SetText(TextPart(static_cast<uint32_t>(kLockLabelString), 0), 0, 0);
          FitWidgetText(label, 0, kLabelSize, kFitMinimum);
          label->SetSizeToText(1);
        }
        toggle->SetLabelMode(1);
        toggle->SetState(aspect_lock_, 0);
      }
      return;
    }
  }
  if (lock != nullptr) lock->SetVisible(0, 0);
}

// Gathers the texts that ApplyShade recolours. Only direct children with exactly the kTxWidget tag
// are taken, so a text nested deeper in an area keeps its colour when the shade changes.
void CTN4XYMeasure::CollectLabelTexts() {
  for (int32_t id : {kPixelPageId, kUnitPageId, kPixelSummaryArea, kUnitSummaryArea}) {
    CWidget* area = widget_->FindById(id);
    if (area == nullptr) continue;
    for (int32_t i = 0; i < area->GetChildCount(); ++i) {
      CWidget* child = area->GetChild(i);
      if (child->GetTypeTag() == WidgetTypeTag::kTxWidget) label_texts_.Add(child);
    }
  }
}

// A label given in the set-up wins in either mode. Without one, simple mode writes its own axis
// string and full mode leaves the layout's text; whichever text results is then fitted to the
// widget.
void CTN4XYMeasure::SetAxisLabels() {
  for (int32_t page_id : {kPixelPageId, kUnitPageId}) {
    CWidget* page = widget_->FindById(page_id);
    if (page == nullptr) continue;
    const struct {
      int32_t id;
      const vCString& given;
      uint32_t simple;
    } axes[] = {{kFirstAxisLabel, setup_.first_label, kFirstAxisString},
                {kSecondAxisLabel, setup_.second_label, kSecondAxisString}};
    for (const auto& axis : axes) {
      CTxWidget* label = TextOf(page->FindById(axis.id));
      if (label == nullptr) continue;
      if (!axis.given.IsEmpty()) {
        label->SetText(axis.given, 0, 0);
      } else if (setup_.full_mode == 0) {
        label->SetText(TextPart(axis.simple, 0), 0, 0);
      }
      FitWidgetText(label, 0, -1.0f, kFitMinimum);
    }
  }
}

// Simple mode hides both buttons. In full mode a button that the layout itself hides gets no
// control, so FindChildControl has nothing to return for it.
void CTN4XYMeasure::BuildButtons() {
  for (int32_t id : {kViewSizeButton, kSourceButton}) {
    CWidget* widget = widget_->FindById(id);
    if (widget == nullptr) continue;
    if (setup_.full_mode == 0) {
      widget->SetVisible(0, 0);
      continue;
    }
    if (widget->IsVisible() == 0) continue;
    CTN3PushButton* button = new CTN3PushButton();
    if (button == nullptr) continue;
    if (button->Attach(widget, this, id == kViewSizeButton ? kViewSizeLabel : kSourceLabel, 0, -1) != kResultSuccess) {
      delete button;
      continue;
    }
    child_controls_.Add(button);
    if (id == kSourceButton) {
      // The source button starts active only if there is a size to fetch at this moment: from the
      // owner if the set-up says so, otherwise from the tracing image. A source that turns up
      // later is handled through EnableSourceButton.
      int32_t active = 0;
      if (setup_.size_from_owner != 0) {
        active = OwnerOffersSize();
      } else {
        CImage* tracing = nullptr;
        Ask(this, kTracingImage, &tracing);
        active = tracing != nullptr ? 1 : 0;
      }
      button->SetActive(active != 0 ? 1 : 0, 1, 0);
    }
  }
}

// Does nothing where BuildButtons made no source button, as in simple mode.
void CTN4XYMeasure::EnableSourceButton(int32_t active, int32_t redraw) {
  if (CTN2Control* button = FindChildControl(kSourceButton)) button->SetActive(active, 1, redraw);
}

// Writes the allowed range of each axis, such as "0 to 800", and centres it between the percent
// sign and the page's right edge. Both rows measure from the first sign, so they share one centre
// line.
void CTN4XYMeasure::PlaceRangeTexts() {
  CWidget* page = widget_->FindById(kPixelPageId);
  if (page == nullptr) return;
  CWidget* sign = page->FindById(kFirstPercentSign);
  const vCString join = TextPart(kRangeJoinString, 0);
  const struct {
    int32_t id;
    int32_t least;
    int32_t most;
  } ranges[] = {{kFirstRange, setup_.minimum_width, setup_.maximum_width},
                {kSecondRange, setup_.minimum_height, setup_.maximum_height}};
  for (const auto& range : ranges) {
    CTxWidget* text = TextOf(page->FindById(range.id));
    if (text == nullptr) continue;
    text->SetVisible(1, 0);
    // The text is set before the position is worked out, because the centring reads the width that
    // the new text gives.
    text->SetText(FormatInteger(range.least) + join + FormatInteger(range.most), 1, 0);
    if (sign == nullptr) continue;
    const int32_t r = Right(sign);
    const int32_t room = page->GetWidth();
    // With the sign ending at 200, a page of 300 and a text 60 wide, x is 200 + 50 - 30 = 220.
    text->SetX(r + (room - r) / 2 - text->GetWidth() / 2, 0);
  }
}

// The field ids run without a gap from kPixelWidthField, and a field's place in fields_ is its id
// less that first id; FieldOfEntry relies on the same run. Unlike the other parts of the tree, one
// missing or failing field makes the whole build fail.
ResultCode CTN4XYMeasure::BuildFields() {
  for (int32_t i = 0; i < kFieldCount; ++i) {
    const int32_t id = kPixelWidthField + i;
    CWidget* widget = widget_->FindById(id);
    if (widget == nullptr) return kResultResourceNotFound;
    CTN3TextEdit* field = new CTN3TextEdit();
    if (field == nullptr) return kResultCreateFailed;
    if (field->Attach(widget, this, 0, 0, id) != kResultSuccess) {
      delete field;
      return kResultCreateFailed;
    }
    child_controls_.Add(field);
    fields_[i] = field;
    CTxEdWidget* entry = field->GetEntry();
    // A field without an entry still counts as built; it only goes without handlers.
    if (entry == nullptr) continue;
    entry->SetKeyDownHandler(&CTN4XYMeasure::FieldKeyHandler, this);
    // FieldClick gives the focus itself. It tells a first click from a later one by whether the
    // entry already has the focus, so nothing else should give it on a click.
    entry->SetFocusOnClick(0);
    entry->SetLeftDownHandler(&CTN4XYMeasure::FieldClickHandler, this);
    entry->AddEventMask(kMaskKeys | kMaskLeft, 1);
    entry->only_while_focused = 1;
    entry->SetNumeric(1, id == kUnitWidthField || id == kUnitHeightField ? 1 : 0);
  }
  return kResultSuccess;
}

// ---- the summaries ----

void CTN4XYMeasure::RewriteSummaries() {
  const vCString short_name = UnitName(unit_, 2);
  for (int32_t id : {kFirstUnitName, kSecondUnitName}) {
    if (CTxWidget* text = TextOf(widget_ != nullptr ? widget_->FindById(id) : nullptr)) text->SetText(short_name, 1, 0);
  }
  if (CTxWidget* caption = TextOf(widget_ != nullptr ? widget_->FindById(kUnitCaption) : nullptr)) {
    const vCString head = TextPart(kUnitCaptionString, 0);
    caption->SetText(head + UnitName(unit_, 1), 1, 0);
    // The long unit name is tried first and measured in place; a caption wider than 150 is written
    // again with the short name.
    if (caption->GetWidth() > kWidestUnitCaption) caption->SetText(head + short_name, 1, 0);
  }
  WritePixelSummary();
  WritePrintSummary();
}

void CTN4XYMeasure::WritePixelSummary() {
  CTxWidget* summary = TextOf(widget_ != nullptr ? widget_->FindById(kPixelSummary) : nullptr);
  if (summary == nullptr) return;
  const uint32_t id = setup_.full_mode != 0 ? kFullPixelSummary : kSimplePixelSummary;
  summary->SetText(TextPart(id, 0) + FormatInteger(width_) + TextPart(id, 1) + FormatInteger(height_) + vCString(u" ") +
                       UnitName(kPixels, 2) + vCString(u"."),
                   1, 0);
  // Size and place go back to their full values at each call, so a summary shrunk for a long text
  // grows again for a short one.
  summary->SetPointSize(kLabelSize, 1, 0);
  summary->SetY(13, 0);
  CWidget* parent = summary->GetParent();
  // Keeps 20 pixels free in the parent. Without a parent the room equals the summary's own width,
  // so nothing shrinks.
  const int32_t room = parent != nullptr ? parent->GetWidth() - 20 : summary->GetWidth();
  if (summary->GetWidth() <= room) return;
  float size = SizeOf(summary);
  // Takes off a point at a time until the text fits. From 14, six steps end at 8, because a size
  // of exactly 9 still allows one more step. At 12 the summary moves to y 14; at 8 ShrunkenY has
  // no place for it and y stays 13.
  for (int32_t step = 0; step < 6 && summary->GetWidth() > room && size >= 9.0f; ++step) {
    size -= 1.0f;
    summary->SetPointSize(size, 1, 0);
  }
  summary->SetY(ShrunkenY(size, 17, 13), 0);
}

void CTN4XYMeasure::WritePrintSummary() {
  CTxWidget* summary = TextOf(widget_ != nullptr ? widget_->FindById(kPrintSummary) : nullptr);
  if (summary == nullptr) return;
  // A summary shrunk for a longer text grows back for a shorter one.
  if (print_points_ < 0.0f) {
    // A negative print_points_ means the layout's look has not been recorded yet. The first call
    // stores size and y before anything is shrunk, and later calls start from them.
    print_points_ = summary->GetPointSize();
    print_pixels_ = summary->GetPixelSize();
    print_y_ = summary->GetFrame().top;
  } else {
    // A size given in pixels reads as 0 points, so it has to be put back through the pixel size.
    if (print_points_ > 0.0f) {
      summary->SetPointSize(print_points_, 0, 0);
    } else {
      summary->SetPixelSize(print_pixels_, 0, 0);
    }
    summary->SetY(print_y_, 0);
  }
  const uint32_t id = setup_.full_mode != 0 ? kFullPrintSummary : kSimplePrintSummary;
  const vCString short_name = UnitName(unit_, 2);
  vCString text = TextPart(id, 0) + FormatNumber(u"%.2f", PixelsToUnit(unit_, width_, resolution_)) + short_name + TextPart(id, 1) +
                  FormatNumber(u"%.2f", PixelsToUnit(unit_, height_, resolution_)) + short_name + TextPart(id, 2);
  CWidget* field = widget_->FindById(kPixelResolutionField);
  CTxWidget* resolution_text = TextOf(widget_->FindById(kResolutionText));
  CWidget* parent = summary->GetParent();
  const int32_t parent_width = parent != nullptr ? parent->GetWidth() : 0;
  // Lines up the resolution field after the summary and its text after the field, 5 pixels apart.
  // It has to run again whenever the summary's width may have changed.
  const auto place_after = [&] {
    if (field == nullptr) return;
    field->SetX(Right(summary) + kLabelGap, 0);
    if (resolution_text != nullptr) resolution_text->SetX(Right(field) + kLabelGap, 0);
  };
  if (resolution_fixed_ == 0) {
    summary->SetText(text, 1, 0);
    place_after();
    if (resolution_text != nullptr) {
      resolution_text->SetText(TextPart(kResolutionUnitString, 0), 1, 0);
      // The long unit text is put in place first so its right edge can be tested; if that passes
      // the parent's edge, the short one from part 1 replaces it.
      if (parent_width < Right(resolution_text)) resolution_text->SetText(TextPart(kResolutionUnitString, 1), 1, 0);
    }
  } else {
    // %g drops trailing zeros, so a resolution of 72.0 reads "72".
    text += FormatNumber(u"%g", resolution_) + vCString(u" ") + TextPart(kResolutionUnitString, 0);
    summary->SetText(text, 1, 0);
  }
  // The summary shares its line with the field and its text. With a parent of 400, a field of 50
  // and a text of 80, the room is 400 - 30 - 50 - 80 = 240.
  const int32_t room = parent_width - 30 - (field != nullptr ? field->GetWidth() : 0) -
                       (resolution_text != nullptr ? resolution_text->GetWidth() : 0);
  if (summary->GetWidth() > room) {
    float size = SizeOf(summary);
    // Stops at 9, one point above the lowest pixel summary, because the test here is strictly
    // greater. From a size of 13 that takes at most four steps, and at 9 the text goes to y 16.
    for (int32_t step = 0; step < 6 && summary->GetWidth() > room && size > 9.0f; ++step) {
      size -= 1.0f;
      summary->SetPointSize(size, 1, 0);
    }
    summary->SetY(ShrunkenY(size, 16, summary->GetFrame().top), 0);
  }
  place_after();
}

// ---- the pages ----

ResultCode CTN4XYMeasure::ShowPage(int32_t page, int32_t immediately, int32_t redraw) {
  // Asking for the page already shown moves nothing and starts no slide; at most it redraws.
  if (page == page_) {
    if (redraw != 0 && widget_ != nullptr) widget_->InvalidateExtent(1);
    return kResultSuccess;
  }
  if (widget_ == nullptr) return kResultResourceNotFound;
  const bool pixels = page == kPixelPage;
  CWidget* in_page = widget_->FindById(pixels ? kPixelPageId : kUnitPageId);
  CWidget* out_page = widget_->FindById(pixels ? kUnitPageId : kPixelPageId);
  CWidget* in_summary = widget_->FindById(pixels ? kPixelSummaryArea : kUnitSummaryArea);
  CWidget* out_summary = widget_->FindById(pixels ? kUnitSummaryArea : kPixelSummaryArea);
  // The four widgets are checked before anything changes, so a failure leaves the tab row, the
  // pages and page_ as they were.
  if (in_page == nullptr || out_page == nullptr || in_summary == nullptr || out_summary == nullptr) {
    return kResultResourceNotFound;
  }
  // Brings the tab row into line for switches that did not start with a click on a tab, such as
  // the one in Create.
  if (CTN2Control* tabs = FindChildControl(kTabs)) {
    float value = pixels ? 0.0f : 1.0f;
    const int64_t address = ParamFromPointer(&value);
    tabs->HandleMessage(control_msg::kSetValue, this, ParamLow(address), ParamHigh(address), 1);
  }
  in_page->SetVisible(1, 0);
  // The page counts as shown from here: a switch that arrives during the
  // slide compares against it and takes the slide over.
  page_ = page;
  if (immediately != 0) {
    // The page coming in may still lie off to the side from an earlier slide, so it is put back at
    // the origin as well as shown.
    in_page->SetX(0, 0);
    in_summary->SetY(0, 0);
    out_page->SetVisible(0, 0);
    in_summary->SetVisible(1, 0);
    out_summary->SetVisible(0, 0);
    if (redraw != 0) widget_->InvalidateExtent(1);
    return kResultSuccess;
  }
  // The slide pumps messages, and the measure may be deleted meanwhile. Nothing after this call
  // may touch a member.
  SlidePages(in_page, out_page, in_summary, out_summary);
  return kResultSuccess;
}

// Moves the new page in from the right and the new summary up from below, with the old ones pushed
// ahead of them. With pages 400 wide, x runs from 400 to 0 while the old page sits at x - 400, so
// their edges stay together. It runs its own message loop and returns only when the slide has
// ended or been given up.
void CTN4XYMeasure::SlidePages(CWidget* in_page, CWidget* out_page, CWidget* in_summary, CWidget* out_summary) {
  const int32_t serial = ++g_slide_serial;
  out_page->SetVisible(1, 0);
  in_summary->SetVisible(1, 0);
  out_summary->SetVisible(1, 0);
  in_page->SetX(out_page->GetWidth(), 0);
  in_summary->SetY(out_summary->GetHeight(), 0);
  CTimeTrack across(static_cast<float>(in_page->GetFrame().left), 0.0f, kSlideMilliseconds, 0.0f,
                    CTimeTrack::kModeOnce, 1);
  CTimeTrack up(static_cast<float>(in_summary->GetFrame().top), 0.0f, kSlideMilliseconds, 0.0f,
                CTimeTrack::kModeOnce, 1);
  CTimer started;
  CAppBase* app = GetApp();
  SlideWatch watch;
  // The watch lives on this stack frame and is chained to that of an outer slide, as a message
  // handled in the loop can start another slide. Each way out except the one for a deleted measure
  // puts the outer watch back.
  watch.outer = slide_watch_;
  slide_watch_ = &watch;
  while (app != nullptr) {
    const ResultCode pumped = app->YieldToMessages(1);
    // Has to be the first test after the pump: with the measure gone, even slide_watch_ and the
    // page pointers are no longer there to touch.
    if (watch.gone) return;
    // A newer switch has taken the pages over.
    if (serial != g_slide_serial) {
      slide_watch_ = watch.outer;
      return;
    }
    // A failed pump or a quitting app cuts the slide short, and the pages go straight to their
    // final places below.
    if (pumped != kResultSuccess || app->IsQuitting() != 0) break;
    const int32_t x = RoundToInt32(across.GetValue());
    in_page->SetX(x, 0);
    out_page->SetX(x - out_page->GetWidth(), 0);
    const int32_t y = RoundToInt32(up.GetValue());
    in_summary->SetY(y, 0);
    out_summary->SetY(y - out_summary->GetHeight(), 0);
    widget_->InvalidateExtent(1);
    // The track normally ends the loop after 1000 milliseconds; the clock ends it after 1500
    // whatever the track says.
    if (plat::MillisecondClock() - started.GetStartMilliseconds() > kLongestSlide || across.IsRunning() == 0) break;
  }
  slide_watch_ = watch.outer;
  // The last step rarely falls exactly on the end, so the final places are set outright. The old
  // page and summary stay visible but lie just outside, at minus their own width and height.
  in_page->SetX(0, 0);
  in_summary->SetY(0, 0);
  out_page->SetX(-out_page->GetWidth(), 0);
  out_summary->SetY(-out_summary->GetHeight(), 0);
  widget_->InvalidateExtent(1);
}

// ---- the fields ----

int32_t CTN4XYMeasure::FieldOfEntry(const CWidget* entry) const {
  // Keeps a null source from matching a field whose FieldEntry is null.
  if (entry == nullptr) return -1;
  for (int32_t i = 0; i < kFieldCount; ++i) {
    if (FieldEntry(kPixelWidthField + i) == entry) return kPixelWidthField + i;
  }
  return -1;
}

// Each page has its own ring: width, height, width percent, height percent, resolution, and back
// to width. Fields not shown are skipped, so with no percentages but an editable resolution, Tab
// goes from height to resolution and Shift+Tab from width to resolution. An id of neither ring
// gives null.
CTxEdWidget* CTN4XYMeasure::NextField(int32_t field_id, int32_t forward) {
  const bool p = setup_.show_percentages != 0;
  const bool r = setup_.full_mode != 0 && setup_.resolution_editable != 0;
  int32_t next = -1;
  switch (field_id) {
    case kPixelWidthField:
      next = forward != 0 ? kPixelHeightField : r ? kPixelResolutionField : p ? kPixelHeightPercentField : kPixelHeightField;
      break;
    case kPixelHeightField:
      next = forward != 0 ? (p ? kPixelWidthPercentField : r ? kPixelResolutionField : kPixelWidthField) : kPixelWidthField;
      break;
    case kPixelWidthPercentField: next = forward != 0 ? kPixelHeightPercentField : kPixelHeightField; break;
    case kPixelHeightPercentField:
      next = forward != 0 ? (r ? kPixelResolutionField : kPixelWidthField) : kPixelWidthPercentField;
      break;
    case kPixelResolutionField:
      next = forward != 0 ? kPixelWidthField : p ? kPixelHeightPercentField : kPixelHeightField;
      break;
    case kUnitResolutionField:
      next = forward != 0 ? kUnitWidthField : p ? kUnitHeightPercentField : kUnitHeightField;
      break;
    case kUnitWidthField:
      next = forward != 0 ? kUnitHeightField : r ? kUnitResolutionField : p ? kUnitHeightPercentField : kUnitHeightField;
      break;
    case kUnitHeightField:
      next = forward != 0 ? (p ? kUnitWidthPercentField : r ? kUnitResolutionField : kUnitWidthField) : kUnitWidthField;
      break;
    case kUnitWidthPercentField: next = forward != 0 ? kUnitHeightPercentField : kUnitHeightField; break;
    case kUnitHeightPercentField:
      next = forward != 0 ? (r ? kUnitResolutionField : kUnitWidthField) : kUnitWidthPercentField;
      break;
    default: break;
  }
  return next != -1 ? FieldEntry(next) : nullptr;
}

void CTN4XYMeasure::FocusWidthField() {
  CTxEdWidget* entry = FieldEntry(kPixelWidthField);
  if (entry == nullptr) return;
  entry->SetFocus(1);
  entry->SelectAll(1);
}

int32_t CTN4XYMeasure::FieldKeyHandler(void* measure, CWidget* widget, CWidget** out, int32_t key) {
  return measure != nullptr ? static_cast<CTN4XYMeasure*>(measure)->FieldKey(widget, out, key) : 0;
}

int32_t CTN4XYMeasure::FieldKey(CWidget* entry, CWidget** out, int32_t key) {
  CTxEdWidget* edit = dynamic_cast<CTxEdWidget*>(entry);
  if (edit == nullptr) return 0;
  // A key taken is told by naming the entry and answered 0: a pane's own
  // window reports any other answer as a failure.
  switch (key) {
    case 9: {
      if (out != nullptr) *out = entry;
      // Moving the focus on also commits the field being left, through FieldCommitHandler.
      if (CTxEdWidget* next = NextField(FieldOfEntry(entry), IsShiftHeld() ? 0 : 1)) {
        next->SetFocus(1);
        next->SelectAll(1);
      }
      return 0;
    }
    // Escape does the same as Enter: what was typed is committed, not taken back.
    case 13:
    case 27:
      if (out != nullptr) *out = entry;
      // The focus leaving the field commits it.
      widget_->SetFocus(1);
      return 0;
    default:
      // This handler stands in front of the entry's own, so ordinary typing has to be passed on
      // here.
      return edit->OnKeyDown(out, key);
  }
}

int32_t CTN4XYMeasure::FieldClickHandler(void* measure, CWidget* widget, CWidget** out, Point point) {
  return measure != nullptr ? static_cast<CTN4XYMeasure*>(measure)->FieldClick(widget, out, point) : 0;
}

// A click into an entry without the focus gives it the focus and selects its text, so typing
// replaces the value. Once it has the focus, clicks go to the entry itself and place the caret.
int32_t CTN4XYMeasure::FieldClick(CWidget* entry, CWidget** out, Point point) {
  CTxEdWidget* edit = dynamic_cast<CTxEdWidget*>(entry);
  if (edit == nullptr) return 0;
  CBackdrop* root = RootBackdropOf(entry);
  if (root != nullptr && root->GetFocusWidget() == entry) return edit->OnLeftDown(out, point);
  if (out != nullptr) *out = entry;
  edit->SetFocus(1);
  edit->SelectAll(1);
  return 1;
}

int32_t CTN4XYMeasure::FieldCommitHandler(void* measure, CWidget*, uint32_t message, CWidget* source, int32_t,
                                          int32_t) {
  if (measure != nullptr && message == CTxEdWidget::kMessageFocusLost) {
    static_cast<CTN4XYMeasure*>(measure)->FieldCommit(source);
  }
  // The entries hear it too: they end their selection.
  return 0;
}

void CTN4XYMeasure::FieldCommit(CWidget* entry) {
  const int32_t field = FieldOfEntry(entry);
  if (field == -1) return;
  vCString text;
  // The cast holds because FieldOfEntry has just matched this widget to one of the measure's
  // entries.
  static_cast<CTxEdWidget*>(entry)->GetText(text);
  CommitField(field, text);
}

// ---- looks ----

ResultCode CTN4XYMeasure::SetActive(int32_t active, int32_t, int32_t redraw) {
  // The inactive look is a half-transparent cover laid over the widget. It is found by name among
  // the children at each call, so turning the measure off twice adds no second cover and turning
  // it on deletes the one there.
  if (widget_ == nullptr) return kResultSuccess;
  widget_->SetActive(active != 0 ? 1 : 0);
  const vCString name(kOverlayName);
  CWidget* overlay = nullptr;
  for (int32_t i = 0; i < widget_->GetChildCount() && overlay == nullptr; ++i) {
    if (widget_->GetChild(i)->GetName() == name) overlay = widget_->GetChild(i);
  }
  if (active != 0) {
    if (overlay != nullptr) widget_->DeleteChild(overlay, redraw);
    return kResultSuccess;
  }
  if (overlay == nullptr) {
    CCoWidget* made = new CCoWidget();
    if (made == nullptr) return kResultSuccess;
    made->SetName(name);
    made->SetColour(shade_ != 0 ? kDarkOverlay : kLightOverlay, 0);
    // The relative size ties the cover to its parent's width and height; SetSize gives it the
    // present size.
    WidgetLayoutSpec& spec = made->GetLayoutSpec();
    spec.width_relative = 1;
    spec.height_relative = 1;
    spec.width_value = 1.0f;
    spec.height_value = 1.0f;
    made->SetSize(widget_->GetWidth(), widget_->GetHeight(), 0);
    made->SetOpacity(kOverlayOpacity, 0);
    if (widget_->AddChild(made, 0) != kResultSuccess) {
      // The parent did not take the cover, so it is destroyed here. The measure stays inactive
      // without it.
      made->destroy(1);
      return kResultSuccess;
    }
    overlay = made;
  }
  overlay->SetVisible(1, redraw);
  return kResultSuccess;
}

ResultCode CTN4XYMeasure::SetUIColour(uint32_t colour, int32_t flag) {
  for (int32_t i = 0; i < child_controls_.count; ++i) child_controls_.data[i]->SetUIColour(colour, flag);
  return kResultSuccess;
}

ResultCode CTN4XYMeasure::ApplyShade(int32_t shade) {
  for (int32_t i = 0; i < child_controls_.count; ++i) child_controls_.data[i]->SetShade(shade, 0);
  // Labels change only for shades 0 and 1, black and white in turn. The divider below treats any
  // shade other than 0 as dark.
  if (shade == 0 || shade == 1) {
    const uint32_t colour = shade == 0 ? kBlack : kWhite;
    for (int32_t i = 0; i < label_texts_.count; ++i) {
      CCoWidget* text = dynamic_cast<CCoWidget*>(label_texts_.data[i]);
      if (text == nullptr) continue;
      uint32_t now = 0;
      text->GetColour(&now);
      if (now != colour) text->SetColour(colour, 0);
    }
  }
  if (CCoWidget* divider = dynamic_cast<CCoWidget*>(widget_ != nullptr ? widget_->FindById(kDivider) : nullptr)) {
    divider->SetColour(shade != 0 ? kDarkDivider : kLightDivider, 0);
  }
  return kResultSuccess;
}
