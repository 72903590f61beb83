/*
 * Lets the user fill the eight planes of a sticker sheet with pictures, lay a grid of columns and
 * rows over them, and save the cut result into a category of the sticker library. The planes
 * object holds the pictures and the grid; thumbnails, clear buttons, preview and grid lines are
 * drawn from it and must be brought up to date after each change. OK runs Commit, which settles
 * the target file and either allows the save or asks a question first. The answer ends the dialog
 * a second time, now past Commit. The file is written in OnDismissed, once the dialog closes, and
 * the identity and source file remembered until then decide whether the sheet keeps its identity.
 */
#include "app/ui/panes/sticker_creator_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "app/document/resource_collection.h"
#include "app/document/sticker_manager.h"
#include "app/layers/sticker_sheet.h"
#include "app/ui/backbone_requests.h"
#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/control.h"
#include "app/ui/controls/popup_list.h"
#include "app/ui/controls/slider.h"
#include "app/ui/controls/text_edit.h"
#include "app/ui/controls/toggle_control.h"
#include "app/ui/file_location_manager.h"
#include "app/ui/panes/string_prompt.h"
#include "app/ui/panes/yes_no_dialog.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/error_report.h"
#include "framework/core/file_messages.h"
#include "framework/core/file_stream.h"
#include "framework/core/text_list.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_copy.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/imaging/image_scaling.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/raster.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/text_widgets/text_edit_widget.h"
#include "framework/ui/app_base.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/widget.h"

namespace sticker_creator {

namespace {
constexpr CommandId kShowStringPrompt = 0xB2DFA1C6u;
constexpr CommandId kShowYesNoDialog = 0xB2DFA1CAu;
constexpr uint32_t kSheetChanged = 0xFF00110Au;
constexpr uint32_t kTitleText = 0xB2D05FF1u;
constexpr uint32_t kDefaultNameText = 0xB2D05FF6u;
constexpr uint32_t kNoCategoriesText = 0xB2D05F15u;
constexpr uint32_t kNoPlaceText = 0xB2D05EF7u;
constexpr uint32_t kNoFileNameText = 0xB2D05EFBu;
constexpr uint32_t kNotSavedText = 0xB2D05EF3u;
constexpr uint32_t kNotOpenedText = 0xB2D05EF2u;
constexpr uint32_t kNotAPictureText = 0xB2D05EEEu;
constexpr uint32_t kNotCopiedText = 0xB2D05EF9u;
constexpr uint32_t kCategoryNotAddedText = 0xB2D05EE8u;
constexpr uint32_t kCategoryPromptName = 0xB2D05F6Eu;
constexpr uint32_t kExistsText = 0xB2D05FF9u;
constexpr uint32_t kBuiltInText = 0xB2D05FF0u;
constexpr uint32_t kNothingCutText = 0xB2D06004u;
constexpr uint32_t kColumnsText = 0xB2D06002u;
constexpr uint32_t kRowsText = 0xB2D06003u;
constexpr uint32_t kSheetExtensionText = 212;
constexpr int32_t kReplaceLabel = static_cast<int32_t>(0xB2D05FDAu);
constexpr int32_t kContinueLabel = static_cast<int32_t>(0xB2D05E10u);
constexpr int32_t kNotNowLabel = static_cast<int32_t>(0xB2D05E0Eu);
constexpr uint32_t kGridColour = 0xFFA8A8A8u;
constexpr int32_t kRowOrder[8] = {0, 4, 1, 5, 2, 6, 3, 7};

bool IsRemovedCharacter(char16_t c) {
  if (c < 0x20 || c == 0x7F) return true;
  // The loop runs over the whole literal including its closing zero, which the test for 0 leaves
  // out.
  for (const char16_t removed : u"\\/:*?<>\"|")
    if (removed != 0 && c == removed) return true;
  return false;
}
bool IsBlank(char16_t c) { return c == u'\t' || c == u' ' || c == u'\n' || c == u'\r'; }

// The folder's last component: the category's name as the collection shows it.
vCString LastComponent(const vCString& folder) {
  // Backslashes at the end are skipped first, so "Lib\Cats\" gives "Cats". A text without any
  // backslash comes back whole, and one made of nothing else gives an empty name.
  int32_t end = folder.GetLength();
  while (end > 0 && folder[end - 1] == u'\\') --end;
  int32_t start = end;
  while (start > 0 && folder[start - 1] != u'\\') --start;
  return folder.Mid(start, end - start);
}
}  // namespace

// Blanks are trimmed from both ends first, then the characters a file name may not hold are
// dropped from what is left: " Cats: 1/2? " becomes "Cats 12". The result can be empty, which the
// caller has to check.
vCString CleanSheetName(const vCString& typed) {
  int32_t start = 0;
  int32_t end = typed.GetLength();
  while (start < end && IsBlank(typed[start])) ++start;
  while (end > start && IsBlank(typed[end - 1])) --end;
  std::u16string kept;
  for (int32_t i = start; i < end; ++i) {
    if (!IsRemovedCharacter(typed[i])) kept.push_back(typed[i]);
  }
  vCString out;
  out.AssignRange(kept.data(), static_cast<int32_t>(kept.size()));
  return out;
}

// Turns a slider position of 0 to 1 into a count of 1 to 50. Rounding to the nearest step undoes
// PositionOfCount: 25 becomes 24/49, about 0.49, and that comes back as 24 + 1.
int32_t CountAtPosition(float position) {
  // Written as a negated comparison so that a value that is not a number also ends up at 0; it
  // would slip through "position < 0".
  if (!(position >= 0.0f)) position = 0.0f;
  if (position > 1.0f) position = 1.0f;
  return static_cast<int32_t>(std::lround(position * 49.0f)) + 1;
}

float PositionOfCount(int32_t count) {
  return static_cast<float>(std::clamp(count, 1, kMostCells) - 1) / 49.0f;
}

// The longer side decides the scale and a picture smaller than the preview is not enlarged. 400 x
// 200 in a preview of 200 x 200 gives w = 200 and h = 200 * 200 / 400 = 100, centred as {0, 50,
// 200, 150}. The products are made in 64 bits so that large pictures do not overflow.
Rect ShownRect(Point picture, Point preview) {
  // Also keeps the divisions below from dividing by zero. A very thin picture can still round down
  // to an empty rectangle (1000 x 1 shown 200 wide has a height of 0), so callers test for that.
  if (picture.x <= 0 || picture.y <= 0) return {};
  int64_t w = 0;
  int64_t h = 0;
  if (picture.x > picture.y) {
    w = std::min(preview.x, picture.x);
    h = static_cast<int64_t>(picture.y) * w / picture.x;
  } else {
    h = std::min(preview.y, picture.y);
    w = static_cast<int64_t>(picture.x) * h / picture.y;
  }
  const int32_t left = static_cast<int32_t>((preview.x - w) / 2);
  const int32_t top = static_cast<int32_t>((preview.y - h) / 2);
  return {left, top, left + static_cast<int32_t>(w), top + static_cast<int32_t>(h)};
}

ResultCode DrawPlaneInto(CImage* picture, const Rect& within, CImageBase* plane) {
  // Having nothing to draw counts as success; only a navigator that could not be set up is an
  // error.
  if (picture == nullptr || plane == nullptr || within.IsEmpty()) return kResultSuccess;
  CImNav into(picture, &within);
  CImNavBase source(plane);
  if (into.IsValid() == 0 || source.IsValid() == 0) return kResultOutOfMemory;
  // Planes of 32 bits are resampled, those of other depths go through the scaled copy. Both fill
  // just the rectangle that the target navigator was limited to.
  if (plane->GetBitsPerPixel() == 32) return ResampleNavigator(&into, &source);
  return ScaledCopy(&into, &source, 1);
}

// Draws the lines into a new picture that replaces the overlay's former one, so the old grid
// disappears without being erased. On the early ways out the new picture is destroyed here and the
// overlay keeps what it had.
void ShowGridLines(CImWidget* overlay, const Rect& r, Point grid, uint32_t colour, bool across, int32_t refresh) {
  if (overlay == nullptr || grid.x <= 0 || grid.y <= 0) return;
  const int32_t width = overlay->GetWidth();
  const int32_t height = overlay->GetHeight();
  auto* lines = new CImage(width, height);
  if (lines == nullptr || lines->HasPixels() == 0) {
    if (lines != nullptr) lines->destroy(1);
    return;
  }
  lines->ClearPixels();
  CImNav nav(lines);
  if (nav.IsValid() == 0) {
    lines->destroy(1);
    return;
  }
  // With across set the lines run over the whole overlay; otherwise they end one pixel outside the
  // rectangle, where the outermost lines lie.
  const int32_t top = across ? 0 : std::max(r.top - 1, 0);
  const int32_t bottom = across ? height : std::min(r.bottom + 1, height);
  const int32_t left = across ? 0 : std::max(r.left - 1, 0);
  const int32_t right = across ? width : std::min(r.right + 1, width);
  for (int32_t i = 0; i <= grid.x; ++i) {
    // The grid starts one pixel before the rectangle and ends one pixel after it. For left 0,
    // width 100 and 4 columns the lines fall at -1, 24, 49, 74 and 100. Four columns need five
    // lines, hence the <= in the loop, and those outside the overlay are skipped.
    const int32_t x = r.left - 1 + i * (r.Width() + 1) / grid.x;
    if (x < 0 || x >= width) continue;
    for (int32_t y = top; y < bottom; ++y) nav.GetRow(y)[x] = colour;
  }
  for (int32_t j = 0; j <= grid.y; ++j) {
    const int32_t y = r.top - 1 + j * (r.Height() + 1) / grid.y;
    if (y < 0 || y >= height) continue;
    CPixel* row = nav.GetRow(y);
    for (int32_t x = left; x < right; ++x) row[x] = colour;
  }
  (void)nav.Detach();
  (void)overlay->SetImage(lines, 0, 0);
  (void)overlay->UpdateAndInvalidate(refresh);
}

}  // namespace sticker_creator

using namespace sticker_creator;

// Sets the pane's flags only. The widgets are looked up in Build and the starting values are given
// in Setup.
CTN3StickerCreatorDialog::CTN3StickerCreatorDialog() {
  paneId = kPaneId;
  titleStringId = static_cast<int32_t>(kTitleText);
  modal = 1;
  deleteWhenClosed = 1;
  hasButtonBar = 1;
  hasOptionsButton = 1;
  animate = 0;
}

// The source file reference is owned here; wherever it is replaced, the old one is deleted first.
CTN3StickerCreatorDialog::~CTN3StickerCreatorDialog() { delete source_; }

CTxEdWidget* CTN3StickerCreatorDialog::GetNameEntry() const { return name_ != nullptr ? name_->GetEntry() : nullptr; }

CTN5BorderlessButton* CTN3StickerCreatorDialog::GetSlotButton(int32_t plane) const {
  return plane >= 0 && plane < 8 ? rows_[plane].slot : nullptr;
}
CTN5BorderlessButton* CTN3StickerCreatorDialog::GetClearButton(int32_t plane) const {
  return plane >= 0 && plane < 8 ? rows_[plane].clear : nullptr;
}
CWidget* CTN3StickerCreatorDialog::GetRowWidget(int32_t plane) const {
  return plane >= 0 && plane < 8 ? rows_[plane].row : nullptr;
}

// Asked for anew each time instead of being kept. Callers have to cope with null.
CStickerManager* CTN3StickerCreatorDialog::AskStickerManager() {
  CStickerManager* manager = nullptr;
  if (ui_backbone::Ask(this, sticker_msg::kStickerManager, &manager) != kResultSuccess) return nullptr;
  return manager;
}

// Returns kResultHandled when there is no location manager. Both callers take that result as "no
// file" and stop without reporting an error, so a real failure must come back as another code.
ResultCode CTN3StickerCreatorDialog::ChooseFile(int32_t location, vCFRef* file) {
  CTN3UIManager* ui = GetOwner();
  CTN3FileLocationManager* locations = ui != nullptr ? ui->GetFileLocationManager() : nullptr;
  if (locations == nullptr) return kResultHandled;
  FileLocationRequest request;
  request.locationId = location;
  request.mode = file_location::kOpen;
  request.path = file;
  return locations->ResolveFileLocation(request);
}

CTN3ResourceCollection* CTN3StickerCreatorDialog::Collection() {
  CStickerManager* manager = AskStickerManager();
  return manager != nullptr ? manager->GetCollection() : nullptr;
}

void CTN3StickerCreatorDialog::RefreshPane() {
  if (rootWidget != nullptr) (void)rootWidget->Refresh();
}

ResultCode CTN3StickerCreatorDialog::Build(int32_t, int32_t) {
  CWidget* root = contentWidget != nullptr ? contentWidget : rootWidget;
  if (root == nullptr) return kResultCreateFailed;

  // The menu entry that opens a sheet joins the shared list once a run.
  if (CTextList* menu = LoadTextList(kMenuList, nullptr, nullptr, nullptr)) {
    if (menu->FindValue(kOpenSheetEntry) < 0) {
      (void)menu->AddEntry(LoadAppString(static_cast<uint32_t>(kSeparatorEntry)), kSeparatorEntry);
      (void)menu->AddEntry(LoadAppString(static_cast<uint32_t>(kOpenSheetEntry)), kOpenSheetEntry);
    }
  }

  popup_ = AddPopupList(root->FindById(kCategoryPopup), kCategoryList, kCategoryPopup);

  preview_ = dynamic_cast<CImWidget*>(root->FindById(kPreview));
  if (preview_ == nullptr) return kResultCreateFailed;
  // The area covered by the picture, in the coordinates of the preview's parent. It starts as the
  // whole preview, so the grid has something to cover before a picture is shown.
  shown_ = {preview_->GetPosition().x, preview_->GetPosition().y, preview_->GetPosition().x + preview_->GetWidth(),
            preview_->GetPosition().y + preview_->GetHeight()};
  grid_ = dynamic_cast<CImWidget*>(preview_->FindById(kGridOverlay));
  if (grid_ == nullptr) return kResultCreateFailed;
  // The ghost is looked for from the pane's root widget, as it has to move outside the row it
  // comes from. It may be missing; dragging then does nothing.
  CWidget* frame = rootWidget != nullptr ? rootWidget : root;
  ghost_ = dynamic_cast<CImWidget*>(frame->FindById(kDragGhost));

  for (int32_t plane = 0; plane < 8; ++plane) {
    PlaneRow& row = rows_[plane];
    row.row = root->FindById(kFirstRow + plane);
    // A missing row or button is passed over and not treated as a failure, which is why later code
    // tests these pointers before using them.
    if (row.row == nullptr) continue;
    if (CWidget* slot = row.row->FindById(kSlot)) row.slot = AddBorderlessButton(slot, kSlot, 0, -1);
    if (CWidget* load = row.row->FindById(kLoadButton)) row.load = AddBorderlessButton(load, kLoadButton, 0, -1);
    if (CWidget* clear = row.row->FindById(kClearButton)) row.clear = AddBorderlessButton(clear, kClearButton, 0, -1);
    row.thumbnail = dynamic_cast<CImWidget*>(row.row->FindById(kThumbnail));
    row.mark = row.row->FindById(kMark);
    if (auto* label = dynamic_cast<CTxWidget*>(row.row->FindById(kRowLabel))) (void)textWidgets.Add(label);
  }

  const struct {
    int32_t id;
    uint32_t label;
    // Points at the member to fill, so that one loop can make both sliders.
    CTN4Slider** slot;
  } sliders[] = {{kColumnsSlider, kColumnsText, &columns_slider_}, {kRowsSlider, kRowsText, &rows_slider_}};
  for (const auto& entry : sliders) {
    CWidget* widget = root->FindById(entry.id);
    if (widget == nullptr) continue;
    CTN4SliderCreator creator(-1, 0, 1, 1.0f, 50.0f);
    creator.label = LoadAppString(entry.label);
    creator.suffix = vCString(u" ");
    *entry.slot = AddSlider(widget, creator);
  }
  // Each slider is both the next and the previous of the other, so stepping in either direction
  // goes back and forth between the two.
  if (columns_slider_ != nullptr && rows_slider_ != nullptr) {
    columns_slider_->SetNextSlider(rows_slider_);
    columns_slider_->SetPreviousSlider(rows_slider_);
    rows_slider_->SetNextSlider(columns_slider_);
    rows_slider_->SetPreviousSlider(columns_slider_);
  }

  if (CWidget* widget = root->FindById(kNameField)) {
    name_ = AddTextEntry(widget, kNameField, &CTN3StickerCreatorDialog::OnNameKey);
    if (name_ == nullptr) return kResultCreateFailed;
    if (CWidget* label = root->FindById(kNameLabel)) {
      (void)widget->SetPosition(label->GetPosition().x + label->GetWidth() + 4, widget->GetPosition().y, 0);
    }
  }

  if (CWidget* widget = root->FindById(kShadowToggle)) {
    // The toggle is kept only if it was both attached and taken into the control list. Otherwise
    // it is destroyed here, and SaveSheet treats a missing toggle as shadow on.
    auto* toggle = new CTN4ToggleControl();
    if (toggle != nullptr && toggle->Attach(widget, this, kShadowProperty, 0, kShadowProperty) == kResultSuccess &&
        controls.Add(toggle) == kResultSuccess) {
      shadow_ = toggle;
    } else if (toggle != nullptr) {
      toggle->destroy(1);
    }
  }
  for (const int32_t id : {kCategoryLabel, kPlanesLabel, kNameLabel}) {
    if (auto* label = dynamic_cast<CTxWidget*>(root->FindById(id))) (void)textWidgets.Add(label);
  }
  return kResultSuccess;
}

// Brings everything back to an empty sheet with a grid of 1 x 1. The setup value is the key of the
// category to choose first; 0 means no wish and becomes -1, which leads to the first category in
// the list.
ResultCode CTN3StickerCreatorDialog::Setup(int32_t, int32_t, int32_t setup_value, int32_t) {
  UpdateControls();
  planes_.FreePlanes();
  planes_.SetGrid(1, 1);
  // All zero means "no identity yet"; such a sheet gets a new one when it is saved.
  std::memset(identity_, 0, sizeof(identity_));
  delete source_;
  source_ = nullptr;
  confirmed_ = 0;
  save_ = 0;
  DrawGrid(0);
  SetSliderPosition(columns_slider_, 1);
  SetSliderPosition(rows_slider_, 1);
  if (CTxEdWidget* entry = GetNameEntry()) (void)entry->SetText(LoadAppString(kDefaultNameText), 1, 0);
  UpdateClearButtons(-1);
  UpdateThumbnails(-1);
  // Choosing row -1 takes away the marks but does not touch the preview, so that is cleared
  // separately.
  SelectPlaneRow(-1, 0);
  ClearPreview();
  (void)RefreshCategoryList(setup_value != 0 ? setup_value : -1, 0);
  if (shadow_ != nullptr) (void)shadow_->SetState(1, 0);
  return kResultSuccess;
}

ResultCode CTN3StickerCreatorDialog::OnShown() {
  if (CTxEdWidget* entry = GetNameEntry()) {
    // The default name is selected as a whole, so the first key typed replaces it.
    entry->SetFocus(1);
    entry->SelectAll(1);
  }
  return kResultSuccess;
}

void CTN3StickerCreatorDialog::SetSliderPosition(CTN4Slider* slider, int32_t count) {
  if (slider == nullptr) return;
  // The slider works with positions, not counts. The value travels as the address of this local,
  // which is valid only for the duration of the call.
  float position = PositionOfCount(count);
  const int64_t param = ParamFromPointer(&position);
  (void)slider->HandleMessage(pane_msg::kSetValue, this, ParamLow(param), ParamHigh(param), 1);
}

ResultCode CTN3StickerCreatorDialog::RefreshCategoryList(int32_t wanted_id, int32_t redraw) {
  CTN3ResourceCollection* collection = Collection();
  if (collection == nullptr) return kResultBadParameter;
  CTextList* list = popup_ != nullptr ? popup_->GetTextList() : nullptr;
  if (list == nullptr) return kResultSuccess;
  list->Clear();
  int32_t chosen = 0;
  const int32_t count = collection->GetCategoryCount();
  for (int32_t i = 0; i < count; ++i) {
    CTN3ResourceCategory* category = collection->GetCategoryAt(i);
    if (category == nullptr) continue;
    // The position is taken from the list and not from the loop, because missing categories are
    // skipped: if category 0 is missing, the one at i = 2 stands at position 1. A key that is not
    // found leaves the first entry chosen.
    if (category->GetKey() == wanted_id) chosen = list->GetCount();
    (void)list->AddEntry(category->GetPathText(), category->GetKey());
  }
  // A list without categories shows a single line of text and cannot be opened. The value of that
  // line is a text number and not a category key.
  if (list->GetCount() == 0) {
    (void)list->AddEntry(LoadAppString(kNoCategoriesText), static_cast<int32_t>(kNoCategoriesText));
    (void)popup_->SelectIndex(0, 0);
    (void)popup_->SetActive(0, 1, 0);
  } else {
    (void)popup_->SetActive(1, 1, 0);
    (void)popup_->SelectIndex(chosen, 0);
  }
  if (redraw != 0) RefreshPane();
  return kResultSuccess;
}

// ---- the planes ----

int32_t CTN3StickerCreatorDialog::PlaneOfControl(const CTN3Control* control, int32_t which) const {
  // Needed because rows without a button hold null: a null control would otherwise match the first
  // of them.
  if (control == nullptr) return -1;
  for (int32_t plane = 0; plane < 8; ++plane) {
    // The second argument picks the kind of button: 0 the slot, 1 the load button, anything else
    // the clear button.
    const CTN3Control* mine = which == 0 ? rows_[plane].slot : which == 1 ? rows_[plane].load : rows_[plane].clear;
    if (mine == control) return plane;
  }
  return -1;
}

ResultCode CTN3StickerCreatorDialog::PutImageInPlane(const vCFPath& file, int32_t plane) {
  const ResultCode code = planes_.LoadPlaneFile(plane, file);
  // A file that opened but holds no usable picture gets its own text and is passed on as a read
  // error. Every failure is reported here, so callers need not report it again.
  if (code == kResultInvalidFile) {
    ReportError(kResultFileReadWriteError, FileMessageText(LoadAppString(kNotAPictureText), file.GetPath()));
    return kResultFileReadWriteError;
  }
  if (code != kResultSuccess) {
    ReportError(code, FileMessageText(LoadAppString(kNotOpenedText), file.GetPath()));
    return code;
  }
  UpdateThumbnails(plane);
  UpdateClearButtons(plane);
  // Has to come before DrawGrid: showing the plane works out the area its picture covers, and the
  // grid is drawn over that area.
  SelectPlaneRow(plane, 0);
  DrawGrid(1);
  return kResultSuccess;
}

ResultCode CTN3StickerCreatorDialog::LoadImageIntoPlane(int32_t plane) {
  vCFRef file;
  const ResultCode chosen = ChooseFile(file_location::kStickerImages, &file);
  if (chosen == kResultHandled) return kResultSuccess;
  if (chosen != kResultSuccess) {
    ReportError(chosen, LoadAppString(kNotOpenedText));
    return chosen;
  }
  return PutImageInPlane(file, plane);
}

void CTN3StickerCreatorDialog::ClearPlane(int32_t plane, int32_t refresh) {
  // Read before the plane is emptied, to know afterwards whether the picture in the preview was
  // the one that went.
  const int32_t selected = GetSelectedPlaneRow();
  planes_.ClearPlane(plane);
  // Without refresh only the plane's data goes; the thumbnail, the clear button and the selection
  // are then the caller's concern.
  if (refresh == 0) return;
  UpdateThumbnails(plane);
  UpdateClearButtons(plane);
  if (selected == plane) {
    // When the plane on show is cleared, the first one still filled takes its place. With none
    // left, both the mark and the preview are cleared.
    const int32_t first = planes_.FirstFilledPlane();
    if (first >= 0) {
      SelectPlaneRow(first, 0);
    } else {
      SelectPlaneRow(-1, 0);
      ClearPreview();
    }
  }
  RefreshPane();
}

void CTN3StickerCreatorDialog::CopyPlane(int32_t source, int32_t target) {
  CImageBase* from = planes_.GetPlane(source);
  // An empty source changes nothing. Copying a plane onto itself is ruled out because the target
  // is made anew before the source is read.
  if (from == nullptr || source == target) return;
  CImageBase* into = planes_.NewPlane(target);
  if (into == nullptr) {
    ReportError(kResultCreateFailed, LoadAppString(kNotCopiedText));
    return;
  }
  ResultCode code = into->Resize(from->GetWidth(), from->GetHeight());
  if (code == kResultSuccess) code = CopyImageOverlap(into, from);
  if (code != kResultSuccess) {
    ReportError(code, LoadAppString(kNotCopiedText));
    // A copy that fails partway leaves the target empty instead of half filled. What the target
    // held before is gone by then.
    ClearPlane(target, 1);
    return;
  }
  UpdateThumbnails(target);
  UpdateClearButtons(target);
  SelectPlaneRow(target, 1);
}

// The marks are the only record of which row is selected: GetSelectedPlaneRow reads it back from
// their visibility. Any number outside 0 to 7 hides them all and leaves the preview as it is.
void CTN3StickerCreatorDialog::SelectPlaneRow(int32_t plane, int32_t redraw) {
  for (int32_t i = 0; i < 8; ++i) {
    if (rows_[i].mark != nullptr) rows_[i].mark->SetVisible(i == plane ? 1 : 0, 0);
  }
  if (plane >= 0 && plane < 8) ShowPlaneInPreview(plane);
  if (redraw != 0) RefreshPane();
}

int32_t CTN3StickerCreatorDialog::GetSelectedPlaneRow() const {
  for (int32_t plane = 0; plane < 8; ++plane) {
    // A row without a mark widget cannot be found here, even right after it was selected.
    if (rows_[plane].mark != nullptr && rows_[plane].mark->IsVisible() != 0) return plane;
  }
  return -1;
}

void CTN3StickerCreatorDialog::ClearPreview() {
  if (preview_ == nullptr) return;
  CImage* picture = preview_->GetImage();
  // The picture is reused as long as it has the preview's size and replaced otherwise. If a new
  // one cannot be made, the preview keeps what it shows.
  if (picture == nullptr || picture->GetWidth() != preview_->GetWidth() ||
      picture->GetHeight() != preview_->GetHeight()) {
    auto* fresh = new CImage(preview_->GetWidth(), preview_->GetHeight());
    if (fresh == nullptr || fresh->HasPixels() == 0) {
      if (fresh != nullptr) fresh->destroy(1);
      return;
    }
    (void)preview_->SetImage(fresh, 0, 0);
    picture = preview_->GetImage();
  }
  if (picture != nullptr) picture->ClearPixels();
  (void)preview_->UpdateAndInvalidate(1);
}

void CTN3StickerCreatorDialog::ShowPlaneInPreview(int32_t plane) {
  if (preview_ == nullptr) return;
  CImageBase* image = planes_.GetPlane(plane);
  if (image == nullptr || image->HasPixels() == 0) {
    ClearPreview();
    return;
  }
  const Rect within = ShownRect({image->GetWidth(), image->GetHeight()}, {preview_->GetWidth(), preview_->GetHeight()});
  const Point at = preview_->GetPosition();
  // Moves the area from the preview's own coordinates to those of its parent, which is how the
  // member is kept. DrawGrid takes the position off again.
  shown_ = {at.x + within.left, at.y + within.top, at.x + within.right, at.y + within.bottom};
  // Does two things the drawing relies on: it gives the preview a picture of its own size, in
  // which the rectangle was measured, and it wipes the margins that a narrower picture does not
  // cover.
  ClearPreview();
  CImage* picture = preview_->GetImage();
  if (picture == nullptr || within.IsEmpty()) return;
  (void)DrawPlaneInto(picture, within, image);
  (void)preview_->UpdateAndInvalidate(1);
}

// With -1 all eight thumbnails are made anew, otherwise just the one. A plane without pixels hides
// its thumbnail.
void CTN3StickerCreatorDialog::UpdateThumbnails(int32_t plane) {
  for (int32_t i = 0; i < 8; ++i) {
    if (plane != -1 && i != plane) continue;
    PlaneRow& row = rows_[i];
    if (row.thumbnail == nullptr) continue;
    CImageBase* image = planes_.GetPlane(i);
    CWidget* slot = row.slot != nullptr ? row.slot->GetWidget() : nullptr;
    if (image == nullptr || image->HasPixels() == 0 || slot == nullptr) {
      row.thumbnail->SetVisible(0, 0);
      continue;
    }
    Rect fitted;
    FitRectInRect(&fitted, Rect{0, 0, image->GetWidth(), image->GetHeight()},
                  Rect{0, 0, slot->GetWidth(), slot->GetHeight()});
    // Small pictures are not enlarged: 16 x 16 in a slot of 48 x 48 stays 16 x 16 and sits at (48
    // - 16) / 2 = 16. The lower limit of 1 keeps a very thin picture from losing a side
    // altogether.
    const int32_t w = std::max(1, std::min(fitted.Width(), image->GetWidth()));
    const int32_t h = std::max(1, std::min(fitted.Height(), image->GetHeight()));
    auto* picture = new CImage(w, h);
    bool drawn = false;
    // The navigators live only inside this block, so both are gone before the picture is handed to
    // the widget or destroyed below.
    if (picture != nullptr && picture->HasPixels() != 0) {
      CImNav into(picture);
      CImNavBase source(image);
      drawn = into.IsValid() != 0 && source.IsValid() != 0 && ScaledCopy(&into, &source, 1) == kResultSuccess;
    }
    if (drawn) {
      (void)row.thumbnail->SetSize(w, h, 0);
      (void)row.thumbnail->SetPosition((slot->GetWidth() - w) / 2, (slot->GetHeight() - h) / 2, 0);
      (void)row.thumbnail->SetImage(picture, 0, 0);
      row.thumbnail->SetVisible(1, 0);
    } else {
      if (picture != nullptr) picture->destroy(1);
      row.thumbnail->SetVisible(0, 0);
    }
    row.thumbnail->InvalidateExtent(0);
  }
}

void CTN3StickerCreatorDialog::UpdateClearButtons(int32_t plane) {
  for (int32_t i = 0; i < 8; ++i) {
    if (plane != -1 && i != plane) continue;
    CWidget* clear = rows_[i].clear != nullptr ? rows_[i].clear->GetWidget() : nullptr;
    // Goes by whether the plane exists, not by whether it has pixels, so a plane without a
    // thumbnail can still be cleared.
    if (clear != nullptr) clear->SetVisible(planes_.GetPlane(i) != nullptr ? 1 : 0, 0);
  }
}

void CTN3StickerCreatorDialog::DrawGrid(int32_t redraw) {
  if (grid_ == nullptr || preview_ == nullptr) return;
  const Point at = preview_->GetPosition();
  // From the parent's coordinates to the overlay's: with the preview at (20, 30), an area of {20,
  // 80, 220, 180} becomes {0, 50, 200, 150}.
  const Rect r{shown_.left - at.x, shown_.top - at.y, shown_.right - at.x, shown_.bottom - at.y};
  ShowGridLines(grid_, r, planes_.GetGrid(), kGridColour, true, redraw);
}

void CTN3StickerCreatorDialog::SetGrid(int32_t columns, int32_t rows) {
  // The grid is drawn from what the planes object holds after this call, not from the two
  // arguments.
  planes_.SetGrid(columns, rows);
  DrawGrid(1);
}

ResultCode CTN3StickerCreatorDialog::LoadSheetIntoPlanes(CStickerSheet* sheet) {
  if (sheet == nullptr) return kResultBadParameter;
  const ResultCode code = planes_.LoadSheet(sheet);
  if (code != kResultSuccess) return code;
  // The sheet's identity is remembered so that saving over the same file keeps it. The caller may
  // release the sheet afterwards, as this is a copy.
  std::memcpy(identity_, sheet->GetGuid(), sizeof(identity_));
  SetSliderPosition(columns_slider_, planes_.GetGrid().x);
  SetSliderPosition(rows_slider_, planes_.GetGrid().y);
  UpdateThumbnails(-1);
  UpdateClearButtons(-1);
  const int32_t first = planes_.FirstFilledPlane();
  if (first >= 0) {
    SelectPlaneRow(first, 0);
  } else {
    SelectPlaneRow(-1, 0);
    ClearPreview();
  }
  // Drawn last, when the area of the shown plane is known, and without a refresh; the caller
  // refreshes the whole pane.
  DrawGrid(0);
  return kResultSuccess;
}

// Runs its own message loop in two stages: first it waits until the press turns into a drag or
// ends, then it carries the ghost until the button goes up. It returns kResultSuccess when no drag
// came about and kResultHandled after one.
ResultCode CTN3StickerCreatorDialog::DragPlane(int32_t plane) {
  CAppBase* app = GetApp();
  PlaneRow& from = rows_[plane];
  if (app == nullptr || ghost_ == nullptr || from.slot == nullptr || planes_.GetPlane(plane) == nullptr) {
    return kResultSuccess;
  }
  const Point press = app->GetCursorPosition();
  Point now = press;
  bool dragging = false;
  while (app->IsPrimaryButtonDown() != 0) {
    if (app->YieldToMessages(1) != kResultSuccess) return kResultSuccess;
    now = app->GetCursorPosition();
    // Either direction alone is enough, and the distance has to exceed the threshold, not just
    // reach it.
    if (std::abs(now.x - press.x) > kDragThreshold || std::abs(now.y - press.y) > kDragThreshold) {
      dragging = true;
      break;
    }
  }
  if (!dragging) return kResultSuccess;

  CImWidget* thumbnail = from.thumbnail;
  CImage* shown = thumbnail != nullptr ? thumbnail->GetImage() : nullptr;
  if (shown == nullptr) return kResultSuccess;
  // The ghost gets a copy, so that the thumbnail keeps its own picture while the ghost is moved
  // about.
  auto* copy = new CImage(shown);
  if (copy == nullptr || copy->HasPixels() == 0) {
    if (copy != nullptr) copy->destroy(1);
    return kResultSuccess;
  }
  (void)ghost_->SetSize(thumbnail->GetWidth(), thumbnail->GetHeight(), 0);
  (void)ghost_->SetImage(copy, 0, 0);
  Point corner{0, 0};
  thumbnail->LocalToScreen(&corner);
  // The distance from the pointer to the thumbnail's corner at the press, kept throughout the
  // drag. With the corner at (100, 100) and the press at (110, 105) it is (-10, -5), so a pointer
  // at (300, 200) puts the ghost at (290, 195) and it does not jump.
  const Point grab{corner.x - press.x, corner.y - press.y};
  const auto place_ghost = [&](Point cursor) {
    Point at{cursor.x + grab.x, cursor.y + grab.y};
    if (CWidget* parent = ghost_->GetParent()) parent->ScreenToLocal(&at);
    (void)ghost_->SetPosition(at.x, at.y, 0);
    ghost_->InvalidateExtent(1);
  };
  place_ghost(now);
  ghost_->SetVisible(1, 1);
  CWidget* held = from.slot->GetWidget();
  SetDragCaptureWidget(held);
  Point last = now;
  while (app->IsPrimaryButtonDown() != 0) {
    // A failing pump leaves the loop but not the function: the capture and the ghost still have to
    // be put back, and the last known position is used for the drop.
    if (app->YieldToMessages(1) != kResultSuccess) break;
    now = app->GetCursorPosition();
    // Pump steps without movement are passed over, to avoid redrawing the ghost in place.
    if (now.x == last.x && now.y == last.y) continue;
    last = now;
    place_ghost(now);
  }
  // Given up only if this drag still holds it, since something else may have taken the capture
  // while messages were being handled.
  if (GetDragCaptureWidget() == held) SetDragCaptureWidget(nullptr);
  ghost_->SetVisible(0, 1);

  for (int32_t target = 0; target < 8; ++target) {
    CWidget* slot = rows_[target].slot != nullptr ? rows_[target].slot->GetWidget() : nullptr;
    if (slot == nullptr) continue;
    // The drop point is a screen position, while a slot's position is relative to its parent, so
    // it is converted for every slot.
    Point at = last;
    if (CWidget* parent = slot->GetParent()) parent->ScreenToLocal(&at);
    const Point corner_at = slot->GetPosition();
    if (at.x >= corner_at.x && at.x <= corner_at.x + slot->GetWidth() && at.y >= corner_at.y &&
        at.y <= corner_at.y + slot->GetHeight()) {
      // Dropped on its own slot, the plane stays as it is. The search ends at the first slot under
      // the pointer either way.
      if (target != plane) CopyPlane(plane, target);
      break;
    }
  }
  return kResultHandled;
}

// ---- controls ----

ResultCode CTN3StickerCreatorDialog::OnControlPressed(CTN3Control* control, Point) {
  // Only the slots can be dragged; a press on any other control passes through with
  // kResultSuccess.
  const int32_t plane = PlaneOfControl(control, 0);
  if (plane < 0) return kResultSuccess;
  return DragPlane(plane);
}

ResultCode CTN3StickerCreatorDialog::OnButton(CTN3Control* control, Point) {
  if (const int32_t plane = PlaneOfControl(control, 0); plane >= 0) {
    // A slot has two uses: with a picture in it a click shows that plane, while an empty one asks
    // for a file.
    if (planes_.GetPlane(plane) != nullptr) {
      SelectPlaneRow(plane, 1);
      DrawGrid(1);
    } else {
      (void)LoadImageIntoPlane(plane);
    }
    return kResultHandled;
  }
  if (const int32_t plane = PlaneOfControl(control, 1); plane >= 0) {
    (void)LoadImageIntoPlane(plane);
    return kResultHandled;
  }
  if (const int32_t plane = PlaneOfControl(control, 2); plane >= 0) {
    ClearPlane(plane, 1);
    return kResultHandled;
  }
  return kResultSuccess;
}

ResultCode CTN3StickerCreatorDialog::OnValueChanged(CTN3Control* control, float value, int32_t) {
  if (control == nullptr) return kResultSuccess;
  // Read first because each slider changes one of the two numbers and the other has to be kept.
  const Point grid = planes_.GetGrid();
  if (control == columns_slider_) {
    SetGrid(CountAtPosition(value), grid.y);
  } else if (control == rows_slider_) {
    SetGrid(grid.x, CountAtPosition(value));
  } else {
    return kResultSuccess;
  }
  return kResultHandled;
}

int32_t CTN3StickerCreatorDialog::OnNameKey(void* context, CWidget* widget, CWidget** out, int32_t key) {
  auto* dialog = static_cast<CTN3StickerCreatorDialog*>(context);
  // Enter (13) and Escape (27) belong to the dialog; every other key goes to the text field's own
  // handling. Enter takes the same way as the OK button, so the name is checked and questions are
  // asked there too.
  if (key != 13 && key != 27) return widget->OnKeyDown(out, key);
  if (out != nullptr) *out = widget;
  if (key == 13) {
    (void)dialog->EndWithResult(kPaneResultOK);
  } else {
    (void)dialog->Dismiss(dialog->animate, 1, 0);
  }
  return 0;
}

ResultCode CTN3StickerCreatorDialog::OnOptionsButton(CTN3Control* control, int64_t) {
  CTextList* list = LoadTextList(kMenuList, nullptr, nullptr, nullptr);
  if (list == nullptr) return kResultCreateFailed;
  ShowMenuAtCorner(list, kMenuList, control != nullptr ? control->GetWidget() : nullptr, nullptr, this);
  return kResultSuccess;
}

ResultCode CTN3StickerCreatorDialog::OnMenuChoice(int32_t text_list_id, int64_t value) {
  if (text_list_id != kMenuList) return kResultSuccess;
  if (static_cast<int32_t>(value) == kAddCategoryEntry) {
    CTN3UIManager* ui = GetOwner();
    if (ui == nullptr) return kResultHandled;
    CAppBase* app = GetApp();
    const Point pointer = app != nullptr ? app->GetCursorPosition() : Point{-1, -1};
    CTN3StringPromptSetup prompt(kCategoryPromptTitle, pointer, LoadAppString(kCategoryPromptName), -1, vCString(),
                                 -1);
    (void)AddDialogData(prompt.custom_data, CTN4DialogCustomData(kCustomDataPurpose, kCategoryPromptTitle, -1));
    const int64_t address = ParamFromPointer(&prompt);
    (void)ui->ExecuteCommand(kShowStringPrompt, ParamLow(address), ParamHigh(address), this, 0);
  } else if (static_cast<int32_t>(value) == kOpenSheetEntry) {
    (void)OpenSheetFile();
  }
  return kResultHandled;
}

ResultCode CTN3StickerCreatorDialog::OpenSheetFile() {
  vCFRef file;
  const ResultCode chosen = ChooseFile(file_location::kStickers, &file);
  // No file was chosen, which is not an error. Nothing in the dialog has been changed at this
  // point.
  if (chosen == kResultHandled) return kResultSuccess;
  if (chosen != kResultSuccess) return chosen;
  auto* sheet = new CStickerSheet();
  if (sheet == nullptr) return kResultOutOfMemory;
  vCFile stream;
  ResultCode code = stream.Open(&file, 0);
  if (code == kResultSuccess) {
    code = sheet->Read(&stream);
    (void)stream.Close();
  }
  if (code != kResultSuccess) {
    // The sheet was made here and is released on every way out: here after a failed read, and
    // further down as soon as its content has been taken over by the planes.
    sheet->Release();
    ReportError(code, FileMessageText(LoadAppString(kNotOpenedText), file.GetPath()));
    return kResultHandled;
  }
  code = LoadSheetIntoPlanes(sheet);
  sheet->Release();
  if (code != kResultSuccess) {
    ReportError(code, FileMessageText(LoadAppString(kNoPlaceText), file.GetPath()));
    return kResultHandled;
  }
  target_.Assign(file);
  delete source_;
  // Remembers which file the held identity came from. SaveSheet compares the path with the
  // target's to decide whether the identity may be kept.
  source_ = new vCFRef(file);
  if (CTxEdWidget* entry = GetNameEntry()) (void)entry->SetText(file.ExtractName(), 1, 0);
  if (CTN3ResourceCollection* collection = Collection(); collection != nullptr && popup_ != nullptr) {
    // A file in a category's folder, of the user's or the built-in side.
    const vCString folder = file.GetFolder();
    const vCString name = LastComponent(folder);
    // Takes off the name and the backslash before it: "C:\Lib\Cats" has 11 characters, so 11 - 4 -
    // 1 = 6 are left, "C:\Lib". The lower limit of 0 covers a folder that has nothing in front of
    // its name.
    const vCString parent = folder.Left(std::max(0, folder.GetLength() - name.GetLength() - 1));
    const vCFolderRef* roots[] = {collection->GetUserFolder(), collection->GetBuiltInFolder()};
    bool in_root = false;
    for (const vCFolderRef* root : roots) in_root = in_root || (root != nullptr && SameTextIgnoringCase(root->GetPath(), parent));
    // The category is changed only if the file lies directly below one of the two roots. For a
    // file from anywhere else the earlier choice stays.
    if (in_root && !name.IsEmpty() && collection->FindCategoryByName(name) != nullptr) {
      (void)popup_->SelectByText(name, 0);
    }
  }
  RefreshPane();
  return kResultHandled;
}

// ---- committing and saving ----

void CTN3StickerCreatorDialog::Ask(int32_t title, vCString message, int32_t yes_label, int32_t no_label) {
  CTN3UIManager* ui = GetOwner();
  if (ui == nullptr) return;
  CTN3YesNoDialogSetup question;
  question.title_string_id = title;
  // The "@" in a message text marks a line break.
  message.Replace(vCString(u"@"), vCString(u"\r"));
  question.message_text = message;
  question.first_button_label = yes_label;
  question.second_button_label = no_label;
  // The answer comes back to this dialog as a message; this function returns nothing about it.
  question.target = this;
  const int64_t address = ParamFromPointer(&question);
  (void)ui->ExecuteCommand(kShowYesNoDialog, ParamLow(address), ParamHigh(address), this, 0);
}

ResultCode CTN3StickerCreatorDialog::OnEndRequest(int64_t result) {
  if (result != kPaneResultOK) return kResultSuccess;
  // The second pass after a question was answered with yes. Commit has already settled the target,
  // and running it again would ask the same question again. The flag is used up here, so a later
  // OK is checked in full.
  if (confirmed_ != 0) {
    confirmed_ = 0;
    save_ = 1;
    return kResultSuccess;
  }
  return Commit();
}

// Ends in one of three ways: with success and save_ set, so that the file is written on closing;
// with kResultHandled, mostly while a question is open; or through dismiss, which closes the
// dialog without saving.
ResultCode CTN3StickerCreatorDialog::Commit() {
  // Cleared before anything else, so that every early way out leaves nothing to be saved.
  save_ = 0;
  const auto dismiss = [this]() {
    (void)Dismiss(animate, 1, 0);
    return static_cast<ResultCode>(3);
  };
  // Without a picture in any plane OK simply closes the dialog, with no message.
  if (planes_.FirstFilledPlane() < 0) return dismiss();
  CTN3ResourceCollection* collection = Collection();
  CTextList* list = popup_ != nullptr ? popup_->GetTextList() : nullptr;
  CTN3ResourceCategory* category = nullptr;
  if (list != nullptr && collection != nullptr) {
    const int32_t index = popup_->GetCurrentIndex();
    // The list holds category keys as values, so the category is looked up by key and not by the
    // text shown.
    if (index >= 0 && index < list->GetCount()) category = collection->FindCategoryByKey(list->GetValue(index));
  }
  if (name_ == nullptr || category == nullptr) {
    ReportError(kResultResourceNotFound, LoadAppString(kNoPlaceText));
    return dismiss();
  }
  vCString typed;
  name_->GetText(typed);
  const vCString name = CleanSheetName(typed);
  if (name.IsEmpty()) {
    // The message text comes in two parts that enclose the name as it was typed, so the user sees
    // what was turned down.
    vCString detail = LoadAppString(kNoFileNameText, 0);
    detail += typed;
    detail += LoadAppString(kNoFileNameText, 1);
    ReportError(kResultBadParameter, detail);
    return dismiss();
  }

  vCFRef* listed = category->FindItem(name);
  // A built-in sheet is not written over. Its name is treated like a new one, and the file goes
  // into the folder the category gives out.
  const bool built_in = listed != nullptr && collection->IsBuiltInItem(listed) != 0;
  vCFRef target;
  if (listed != nullptr && !built_in) {
    // The user's own sheet is replaced where it lies, whatever its file is called.
    target.Assign(*listed);
  } else {
    vCFolderRef* folder = category->GetFolder(1);
    if (folder == nullptr) return kResultHandled;
    vCString file_name(name);
    file_name += LoadAppString(kSheetExtensionText);
    folder->MakeChildRef(file_name, target);
    // The file to be written is not the one opened before, so the link to it is dropped; a sheet
    // saved under a new name then gets an identity of its own.
    delete source_;
    source_ = nullptr;
  }
  if (!target.HasPath() || target.GetFileName().IsEmpty()) {
    ReportError(kResultResourceNotFound, LoadAppString(kNoPlaceText));
    return dismiss();
  }
  // Asks the disk and not the collection, so a file that lies in the folder but is not listed is
  // not overwritten unasked either.
  if (target.Exists()) {
    target_.Assign(target);
    delete source_;
    source_ = new vCFRef(target);
    vCFile stream;
    if (stream.Open(&target, 0) == kResultSuccess) {
      StickerSheetSummary summary;
      // Takes over the identity of the sheet about to be replaced, so that the new one keeps it.
      if (ReadStickerSheetSummary(&stream, &summary) == kResultSuccess) std::memcpy(identity_, summary.guid, 16);
      // The summary may carry a preview picture, which is not needed here and has to be destroyed
      // by the reader, even if the reading failed.
      if (summary.preview != nullptr) summary.preview->destroy(1);
      (void)stream.Close();
    }
    vCString message = LoadAppString(kExistsText, 0);
    message += target.ExtractName();
    message += LoadAppString(kExistsText, 1);
    Ask(kReplaceTitle, message, kReplaceLabel, kNotNowLabel);
    return kResultHandled;
  }
  target_.Assign(target);
  // The name is listed but nothing lies at the target yet, as with a built-in sheet about to get a
  // user's version under the same name. The zeroed identity keeps the two apart.
  if (listed != nullptr) {
    std::memset(identity_, 0, sizeof(identity_));
    Ask(kBuiltInTitle, LoadAppString(kBuiltInText), kContinueLabel, kNotNowLabel);
    return kResultHandled;
  }
  save_ = 1;
  return kResultSuccess;
}

ResultCode CTN3StickerCreatorDialog::OnDismissed(int64_t result) {
  // Both conditions are needed: the flag shows that Commit or a confirmed question allowed the
  // save, the result that the dialog was closed with OK.
  if (result == kPaneResultOK && save_ != 0) (void)SaveSheet();
  save_ = 0;
  return kResultSuccess;
}

ResultCode CTN3StickerCreatorDialog::SaveSheet() {
  if (!target_.HasPath()) {
    ReportError(kResultBadParameter, LoadAppString(kNoPlaceText));
    return kResultBadParameter;
  }
  auto* sheet = new CStickerSheet();
  if (sheet == nullptr) return kResultOutOfMemory;
  // Cut first: nothing is written over an old sheet before the new one is whole.
  ResultCode code = planes_.SliceIntoSheet(sheet);
  if (code == kResultSuccess || code == kResultHandled) {
    // Shadow is on unless the toggle exists and is switched off.
    sheet->SetShadowDefault(shadow_ == nullptr || shadow_->GetState() != 0 ? 1 : 0);
    sheet->SetName(target_.ExtractName());
    // The held identity is used only when the file being written is the one it was read from.
    // Under any other path the sheet would share its identity with the file it came from.
    bool same_file = source_ != nullptr && source_->GetPath() == target_.GetPath();
    bool zero = true;
    for (const uint8_t byte : identity_) zero = zero && byte == 0;
    // A zero identity gets a new one as the sheet is written.
    if (!same_file || zero) std::memset(identity_, 0, sizeof(identity_));
    sheet->SetGuid(identity_);
    code = WriteStickerSheetFile(sheet, target_);
  }
  if (code == kResultHandled) {
    ReportError(kResultBadParameter, FileMessageText(LoadAppString(kNothingCutText), target_.GetPath()));
    sheet->Release();
    return kResultBadParameter;
  }
  if (code != kResultSuccess) {
    ReportError(code, FileMessageText(LoadAppString(kNotSavedText), target_.GetPath()));
    sheet->Release();
    return code;
  }
  // Read back before the sheet is released: an identity created during the writing is known only
  // to the sheet, and the notice below has to carry it.
  std::memcpy(identity_, sheet->GetGuid(), sizeof(identity_));
  sheet->Release();

  (void)SendToBackboneFlagged(sticker_msg::kRebuildLibrary, this, 0, 0);
  // Passed on as the address of the member, so receivers get the identity as it was written to the
  // file.
  const int64_t identity = ParamFromPointer(identity_);
  (void)SendToBackboneFlagged(kSheetChanged, this, ParamLow(identity), ParamHigh(identity));
  int32_t category_id = -1;
  if (CTN3ResourceCollection* collection = Collection()) {
    if (CTN3ResourceCategory* category = collection->FindCategoryByName(LastComponent(target_.GetFolder()))) {
      (void)category->ScanFolder(0);
      category_id = category->GetKey();
    }
  }
  if (CTN3UIManager* ui = GetOwner()) (void)ui->HandleMessage(sticker_msg::kCategoryAdded, this, category_id, 0, 1);
  return kResultSuccess;
}

ResultCode CTN3StickerCreatorDialog::OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                               int32_t set) {
  if (message == CStringPrompt::kConfirmed) {
    const auto* answer = PointerFromParam<const StringPromptAnswer>(low, high);
    const CTN4DialogCustomData* purpose =
        answer != nullptr ? FindCommandParameter(answer->custom_data, kCustomDataPurpose) : nullptr;
    // Confirmations of prompts that this dialog did not open lack the mark or carry another value
    // and are passed over.
    if (purpose == nullptr || purpose->value != JoinParam(kCategoryPromptTitle, -1)) return kResultSuccess;
    CTN3ResourceCollection* collection = Collection();
    if (collection == nullptr) {
      ReportError(kResultBadParameter, LoadAppString(kCategoryNotAddedText));
      return kResultSuccess;
    }
    const ResultCode made = collection->GetOrAddCategory(answer->text, 0);
    if (made != kResultSuccess) {
      ReportError(made, LoadAppString(kCategoryNotAddedText));
      return kResultSuccess;
    }
    // The new category is found by the last part of the typed text, so "Animals\Cats" looks for
    // "Cats". If it is not found, the list is rebuilt with its first entry chosen.
    CTN3ResourceCategory* added = collection->FindCategoryByName(LastComponent(answer->text));
    (void)RefreshCategoryList(added != nullptr ? added->GetKey() : -1, 1);
    return kResultSuccess;
  }
  if (message == CTN3YesNoDialog::kAnswerMessage) {
    const auto* question = dynamic_cast<const CTN5Pane*>(sender);
    if (question == nullptr) return kResultSuccess;
    // A question is recognised by its title, as both of this dialog's questions and those of
    // others answer with the same message.
    const int32_t title = question->titleStringId;
    if (title != kReplaceTitle && title != kBuiltInTitle) return kResultSuccess;
    if (JoinParam(low, high) == CTN3YesNoDialog::kAnswerFirst) {
      // Has to be set before the dialog is ended, since OnEndRequest reads it to skip Commit. Any
      // other answer changes nothing, and the dialog stays open for another name or category.
      confirmed_ = 1;
      (void)EndWithResult(kPaneResultOK);
    }
    return kResultSuccess;
  }
  return CTN5Pane::OnMessage(message, sender, low, high, set);
}
