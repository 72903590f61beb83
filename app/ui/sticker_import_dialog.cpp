/*
 * Runs the panel in which pictures are loaded as planes, divided by a grid of columns and rows and
 * saved as a sticker sheet. The planes and the grid live in planes_; the edits, row texts, preview
 * and overlay only show them and are refreshed after a change. The show message builds the panel
 * once and puts it on the main window's backdrop as a modal child, and Close takes it off again.
 * OnPress and OnRelease turn the pointer into actions: plane buttons load or clear, rows show a
 * plane, Load reads a sheet back, and OK cuts and writes one.
 */
#include "app/ui/sticker_import_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/document/sticker_manager.h"
#include "app/layers/sticker_sheet.h"
#include "app/ui/file_location_manager.h"
#include "app/ui/panes/sticker_creator_dialog.h"
#include "app/ui/ui_manager.h"
#include "framework/core/error_report.h"
#include "framework/core/file_messages.h"
#include "framework/core/file_stream.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/text_widgets/text_edit_widget.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/shadow_effects.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_effect.h"
#include "framework/ui/widget_resource.h"
#include "framework/ui/window_base.h"

namespace sticker_import {

namespace {
constexpr uint32_t kTitleText = 0xB2D05FF1u;
constexpr uint32_t kFirstSetText = 0xB2D05FFBu;
constexpr uint32_t kSecondSetText = 0xB2D05FFCu;
constexpr uint32_t kLoadText = 0xB2D06001u;
constexpr uint32_t kOKText = 0xB2D05E0Fu;
constexpr uint32_t kCancelText = 0xB2D05E0Eu;
constexpr uint32_t kColumnsText = 0xB2D06002u;
constexpr uint32_t kRowsText = 0xB2D06003u;
constexpr uint32_t kImportedText = 0xB2D06005u;
constexpr uint32_t kNothingCutText = 0xB2D06004u;
constexpr uint32_t kNotSavedText = 0xB2D05EF3u;
constexpr uint32_t kNotOpenedText = 0xB2D05EF2u;
constexpr uint32_t kNotAPictureText = 0xB2D05EEEu;
constexpr uint32_t kSheetExtensionText = 212;
constexpr uint32_t kSheetTypeCode = 0x4C56534Bu;  // 'LVSK'
constexpr int32_t kSelectedGlow = 180;
// The top byte is zero because ShowPlane puts the pattern's opacity there.
constexpr CPixel kEmptyColour = 0x464650u;
constexpr CPixel kGridColour = 0xD2C0C0C8u;  // opacity 210

// Eases 0 to 255 onto the same range by 3t² - 2t³, flat at both ends: 0 and 255 stay as they are,
// 51 becomes 27. Values outside the range are held at its ends.
uint8_t Smooth(int32_t x) {
  const double t = std::clamp(x, 0, 255) / 255.0;
  return static_cast<uint8_t>(std::lround(t * t * (3.0 - 2.0 * t) * 255.0));
}

// The typed count as a number, far ones held at the int32 ends.
int64_t ParseCount(const vCString& text) {
  // Reads blanks, one sign and then digits up to the first other character: "12x" gives 12. A text
  // without digits gives 0, which ReadCount raises to 1.
  int32_t i = 0;
  while (i < text.GetLength() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.GetLength() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  int64_t value = 0;
  for (; i < text.GetLength() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    // Held after each digit, so the next step multiplies at most 2^31 by ten and 64 bits cannot
    // overflow, however long the text is.
    value = std::min<int64_t>(value * 10 + (text[i] - u'0'), 1LL << 31);
  }
  return negative ? -value : value;
}

// The widget, or its first child, of the kind.
template <typename T>
T* OwnOrChild(CWidget* widget) {
  // Goes one level deep only: a match inside a child's own children is not found. Null in gives
  // null out, so a failed FindById can be passed straight in.
  if (widget == nullptr) return nullptr;
  if (auto* own = dynamic_cast<T*>(widget)) return own;
  for (int32_t i = 0; i < widget->GetChildCount(); ++i) {
    if (auto* child = dynamic_cast<T*>(widget->GetChild(i))) return child;
  }
  return nullptr;
}
CTxWidget* TextOf(CWidget* widget) { return OwnOrChild<CTxWidget>(widget); }
}  // namespace

// Opacity of the cross shown for an empty plane. The offset from the centre is turned by 45
// degrees, so u and v are the distances from the two diagonals; each diagonal is opaque on its
// line and fades to nothing by 26 pixels. The two are added and held at 255. At the centre both
// give 255; 20 pixels to the right u and v are 14, each gives 109, and the result is 218.
uint8_t EmptyPatternAlpha(int32_t x, int32_t y, int32_t centre_x, int32_t centre_y) {
  const double dx = x - centre_x;
  const double dy = y - centre_y;
  const double half = std::sqrt(0.5);
  const int32_t u = static_cast<int32_t>(std::lround((dx - dy) * half));
  const int32_t v = static_cast<int32_t>(std::lround((dx + dy) * half));
  int32_t a = 10 * u;
  // Takes the absolute value of a. For offsets of a picture's size bit 30 of 5u is set just when u
  // is negative: u = -3 gives -15, the bit is set, and -30 becomes 30.
  if ((static_cast<uint32_t>(5 * u) & (1u << 30)) != 0) a = -a;
  const int32_t b = std::abs(10 * v);
  const int32_t sum = Smooth(255 - std::min(a, 255)) + Smooth(255 - std::min(b, 255));
  return static_cast<uint8_t>(std::min(255, sum));
}

}  // namespace sticker_import

using namespace sticker_import;

CStickerImportDlg::CStickerImportDlg() = default;

// A panel that was never shown, or was taken off the backdrop by Close, has no parent to destroy
// it, so it goes here.
CStickerImportDlg::~CStickerImportDlg() {
  // A panel lying over the main window is its parent's.
  if (panel_ != nullptr && panel_->GetParent() == nullptr) panel_->destroy(1);
}

bool CStickerImportDlg::IsShowing() const { return panel_ != nullptr && modal_ != 0 && panel_->IsVisible() != 0; }

// kResultHandled means that no file was chosen, and callers take it as a cancel; it is also the
// answer when there is no UI manager or location manager. The reference goes in as the starting
// file and comes back as the chosen one.
ResultCode CStickerImportDlg::ChooseFile(int32_t location, int32_t save, vCFRef* file) {
  CTN3UIManager* ui = GetOwner();
  CTN3FileLocationManager* locations = ui != nullptr ? ui->GetFileLocationManager() : nullptr;
  if (locations == nullptr) return kResultHandled;
  FileLocationRequest request;
  request.locationId = location;
  request.mode = save != 0 ? file_location::kSave : file_location::kOpen;
  request.path = file;
  return locations->ResolveFileLocation(request);
}

ResultCode CStickerImportDlg::BuildPanel() {
  // Built at the first show and kept for later ones. Parts that the resource lacks stay null,
  // which is why the other methods test each before use.
  if (panel_ != nullptr) return kResultSuccess;
  CWidget* panel = CreateWidgetByName(vCString(u"StickerImporter"), nullptr);
  if (panel == nullptr) return kResultResourceNotFound;
  panel_ = panel;
  preview_ = dynamic_cast<CImWidget*>(panel->FindById(kPreview));
  grid_ = dynamic_cast<CImWidget*>(panel->FindById(kGridOverlay));
  if (CWidget* columns = panel->FindById(kColumns)) columns_edit_ = OwnOrChild<CTxEdWidget>(columns);
  if (CWidget* rows = panel->FindById(kRows)) rows_edit_ = OwnOrChild<CTxEdWidget>(rows);
  for (CTxEdWidget* edit : {columns_edit_, rows_edit_}) {
    // Enter and loss of focus in either edit then reach HandleMessage.
    if (edit != nullptr) edit->listener = this;
  }
  const struct {
    int32_t id;
    vCString text;
  } texts[] = {
      {kTitle, LoadAppString(kTitleText)},
      {kFirstSet, LoadAppString(kFirstSetText)},
      {kSecondSet, LoadAppString(kSecondSetText)},
      {kColumnsLabel, vCString(u"X: ") + LoadAppString(kColumnsText)},
      {kRowsLabel, vCString(u"Y: ") + LoadAppString(kRowsText)},
      {kLoad, LoadAppString(kLoadText)},
      {kOK, LoadAppString(kOKText)},
      {kCancel, LoadAppString(kCancelText)},
  };
  for (const auto& entry : texts) {
    CWidget* widget = panel->FindById(entry.id);
    // A button's caption may be the button itself or a child of it, so its text widget is looked
    // up; the labels have to be text widgets themselves.
    if (entry.id == kLoad || entry.id == kOK || entry.id == kCancel) widget = TextOf(widget);
    if (auto* text = dynamic_cast<CTxWidget*>(widget)) (void)text->SetText(entry.text, 1, 0);
  }
  // Presses on the background drag the panel; the buttons and rows act on
  // their release over them.
  panel->SetLeftDownHandler(&CStickerImportDlg::OnPress, this);
  panel->SetLeftUpHandler(&CStickerImportDlg::OnRelease, this);
  for (int32_t plane = 0; plane < kStickerPlaneCount; ++plane) {
    // Row and button ids run on from their first one in plane order; OnRelease subtracts the same
    // first id to get the plane back.
    for (const int32_t id : {kFirstRow + plane, kFirstPlaneButton + plane}) {
      if (CWidget* widget = panel->FindById(id)) {
        widget->SetLeftDownHandler(&CStickerImportDlg::OnPress, this);
        widget->SetLeftUpHandler(&CStickerImportDlg::OnRelease, this);
      }
    }
  }
  for (const int32_t id : {kLoad, kOK, kCancel}) {
    if (CWidget* widget = panel->FindById(id)) {
      widget->SetLeftDownHandler(&CStickerImportDlg::OnPress, this);
      widget->SetLeftUpHandler(&CStickerImportDlg::OnRelease, this);
    }
  }
  // Until a picture has been drawn the grid covers the whole preview.
  if (preview_ != nullptr) shown_ = {0, 0, preview_->GetWidth(), preview_->GetHeight()};
  ShowGridCounts();
  return kResultSuccess;
}

ResultCode CStickerImportDlg::HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t, int32_t, int32_t) {
  if (message == kShowMessage) {
    const ResultCode built = BuildPanel();
    if (built != kResultSuccess) return built;
    // Each show starts without a sheet file or GUID, so OK makes a new sheet unless one is loaded
    // first. The planes and the grid stay as they were last time.
    sheet_file_.Clear();
    std::memset(guid_, 0, sizeof(guid_));
    CWindowBase* main = GetMainWindow();
    CBackdrop* backdrop = main != nullptr ? main->GetBackdrop() : nullptr;
    if (backdrop == nullptr) return kResultBadParameter;
    // Only a panel that is off the backdrop is centred and added; one already shown stays where
    // the user dragged it. A 600 wide panel on a 1000 wide backdrop lands at 200, and one larger
    // than the backdrop starts at 0 so that its top left corner can be seen.
    if (panel_->GetParent() == nullptr) {
      (void)panel_->SetPosition(std::max(0, (backdrop->GetWidth() - panel_->GetWidth()) / 2),
                                std::max(0, (backdrop->GetHeight() - panel_->GetHeight()) / 2), 0);
      if (backdrop->AddChild(panel_, 0) != kResultSuccess) return kResultOutOfMemory;
      panel_->AddEventMask(panel_->GetEventMask(), 1);
    }
    panel_->SetVisible(1, 0);
    // Pushed once however often the show message comes, since Close pops only once.
    if (modal_ == 0) {
      backdrop->PushModal(panel_);
      modal_ = 1;
    }
    (void)ShowPlane(selected_);
    panel_->InvalidateExtent(1);
    return kResultSuccess;
  }
  if (message == CTxEdWidget::kMessageFocusLost || message == CTxEdWidget::kMessageEnter) {
    // The same messages from any other edit, or without a sender, are left alone.
    if (sender == nullptr || (sender != columns_edit_ && sender != rows_edit_)) return kResultSuccess;
    // Both edits are held to the bounds, whichever was changed.
    SetGrid(ReadCount(columns_edit_, planes_.GetGrid().x), ReadCount(rows_edit_, planes_.GetGrid().y));
    return kResultSuccess;
  }
  return kResultSuccess;
}

int32_t CStickerImportDlg::ReadCount(CTxEdWidget* edit, int32_t fallback) const {
  if (edit == nullptr) return fallback;
  vCString text;
  edit->GetText(text);
  // Clamped while still 64 bits wide, so a far too large number ends at kMostCells and an empty,
  // zero or negative one at 1, before the value is narrowed.
  return static_cast<int32_t>(std::clamp<int64_t>(ParseCount(text), 1, kMostCells));
}

void CStickerImportDlg::ShowGridCounts() {
  const Point grid = planes_.GetGrid();
  if (columns_edit_ != nullptr) (void)columns_edit_->SetText(vCString(static_cast<int>(grid.x)), 1, 1);
  if (rows_edit_ != nullptr) (void)rows_edit_->SetText(vCString(static_cast<int>(grid.y)), 1, 1);
}

void CStickerImportDlg::SetGrid(int32_t columns, int32_t rows) {
  // planes_ takes the counts first and the edits are then written from it, so they show the grid
  // in force even where the typed text was something else.
  planes_.SetGrid(columns, rows);
  ShowGridCounts();
  DrawGridLines();
}

void CStickerImportDlg::Close() {
  if (panel_ == nullptr) return;
  // The backdrop is found through the panel's parent, so the modal state has to be popped before
  // the panel is detached.
  CBackdrop* backdrop = dynamic_cast<CBackdrop*>(panel_->GetParent());
  if (modal_ != 0 && backdrop != nullptr) (void)backdrop->PopModal();
  modal_ = 0;
  panel_->SetVisible(0, 1);
  // Hidden, the panel is the importer's again until it shows.
  (void)panel_->DetachFromParent(1);
}

void CStickerImportDlg::SetRowText(int32_t plane, const vCString& text) {
  if (panel_ == nullptr) return;
  if (auto* row = dynamic_cast<CTxWidget*>(panel_->FindById(kFirstRowText + plane))) (void)row->SetText(text, 1, 1);
}

void CStickerImportDlg::Select(int32_t plane) {
  selected_ = plane;
  if (panel_ == nullptr) return;
  // All rows are visited, so the glow of the row selected before goes out; a negative plane
  // matches none and leaves them all dark.
  for (int32_t i = 0; i < kStickerPlaneCount; ++i) {
    CWidget* row = panel_->FindById(kFirstRow + i);
    CWidgetEffectBase* glow = row != nullptr ? row->GetEffect1(0) : nullptr;
    if (glow != nullptr) (void)glow->SetOpacity(i == plane ? kSelectedGlow : 0, 0);
    if (row != nullptr) row->InvalidateExtent(0);
  }
}

ResultCode CStickerImportDlg::LoadPlaneImage(const vCFPath& file, int32_t plane) {
  const ResultCode code = planes_.LoadPlaneFile(plane, file);
  // A failed load returns before the row text, the selection or the remembered file changes, so
  // the panel goes on showing what it did.
  if (code != kResultSuccess) return code;
  image_file_.Assign(file);
  SetRowText(plane, file.GetFileName());
  Select(plane);
  return ShowPlane(plane);
}

void CStickerImportDlg::ClearPlane(int32_t plane) {
  planes_.ClearPlane(plane);
  SetRowText(plane, vCString());
  Select(plane);
  (void)ShowPlane(plane);
}

ResultCode CStickerImportDlg::ShowPlane(int32_t plane) {
  if (preview_ == nullptr) return kResultResourceNotFound;
  if (plane >= 0) Select(plane);
  const int32_t width = preview_->GetWidth();
  const int32_t height = preview_->GetHeight();
  // A new picture is made for each showing. It belongs to this method until the preview is given
  // it, so each early return has to destroy it.
  auto* picture = new CImage(width, height);
  if (picture == nullptr || picture->HasPixels() == 0) {
    if (picture != nullptr) picture->destroy(1);
    return kResultOutOfMemory;
  }
  CImageBase* image = planes_.GetPlane(plane);
  if (image != nullptr && image->HasPixels() != 0) {
    picture->ClearPixels();
    // Kept for DrawGridLines, which has to lay the lines over the picture as fitted here, not over
    // the whole preview.
    shown_ = sticker_creator::ShownRect({image->GetWidth(), image->GetHeight()}, {width, height});
    const ResultCode drawn = sticker_creator::DrawPlaneInto(picture, shown_, image);
    if (drawn != kResultSuccess) {
      picture->destroy(1);
      return drawn;
    }
  } else {
    CImNav nav(picture);
    if (nav.IsValid() == 0) {
      picture->destroy(1);
      return kResultOutOfMemory;
    }
    for (int32_t y = 0; y < height; ++y) {
      CPixel* row = nav.GetRow(y);
      for (int32_t x = 0; x < width; ++x) {
        // The colour's empty top byte takes the opacity: at the centre 255 makes the pixel
        // 0xFF464650.
        row[x] = kEmptyColour | static_cast<CPixel>(EmptyPatternAlpha(x, y, width / 2, height / 2)) << 24;
      }
    }
  }
  (void)preview_->SetImage(picture, 0, 0);
  (void)preview_->UpdateAndInvalidate(1);
  // Redrawn last, because the area the picture covers may have changed with it.
  DrawGridLines();
  return kResultSuccess;
}

void CStickerImportDlg::DrawGridLines() {
  if (grid_ == nullptr || preview_ == nullptr) return;
  // The shown picture in the overlay's own pixels.
  const Point offset{preview_->GetPosition().x - grid_->GetPosition().x,
                     preview_->GetPosition().y - grid_->GetPosition().y};
  // Both widgets' positions count from the same parent: with the preview at 40 and the overlay at
  // 30, a picture starting at 0 in the preview starts at 10 in the overlay.
  const Rect r{shown_.left + offset.x, shown_.top + offset.y, shown_.right + offset.x, shown_.bottom + offset.y};
  sticker_creator::ShowGridLines(grid_, r, planes_.GetGrid(), kGridColour, false, 1);
}

ResultCode CStickerImportDlg::BuildSheet(CStickerSheet* sheet) const { return planes_.SliceIntoSheet(sheet); }

ResultCode CStickerImportDlg::LoadFromSheet(CStickerSheet* sheet) {
  if (sheet == nullptr) return kResultBadParameter;
  const ResultCode code = planes_.LoadSheet(sheet);
  if (code != kResultSuccess) return code;
  // Remembered so that saving over the loaded file can keep the sheet's identity; see Ok.
  std::memcpy(guid_, sheet->GetGuid(), sizeof(guid_));
  int32_t highest = -1;
  for (int32_t plane = 0; plane < kStickerPlaneCount; ++plane) {
    const bool filled = planes_.GetPlane(plane) != nullptr;
    SetRowText(plane, filled ? LoadAppString(kImportedText) : vCString());
    // The loop runs upwards, so the last filled plane wins: with planes 0 and 1 filled, plane 1 is
    // shown. If none is filled the preview is left and only the grid is redrawn.
    if (filled) highest = plane;
  }
  ShowGridCounts();
  if (highest >= 0) return ShowPlane(highest);
  DrawGridLines();
  return kResultSuccess;
}

ResultCode CStickerImportDlg::Ok() {
  auto* sheet = new CStickerSheet();
  if (sheet == nullptr) return kResultOutOfMemory;
  // Cut first: no file is touched for a sheet that cannot be made.
  ResultCode code = BuildSheet(sheet);
  // Here kResultHandled means that the cut gave nothing, unlike the same code from ChooseFile
  // below. The user is told and the panel stays open.
  if (code == kResultHandled) {
    ReportError(kResultBadParameter, LoadAppString(kNothingCutText));
    sheet->Release();
    return kResultHandled;
  }
  if (code != kResultSuccess) {
    sheet->Release();
    return code;
  }
  // A copy, so a cancelled choice leaves the remembered sheet file as it was.
  vCFRef file(sheet_file_);
  code = ChooseFile(file_location::kStickers, 1, &file);
  if (code == kResultHandled) {
    sheet->Release();
    return kResultSuccess;
  }
  if (code == kResultSuccess) {
    (void)file.SetExtension(LoadAppString(kSheetExtensionText), 1, kSheetTypeCode);
    // The old GUID is kept only when there is one and the target is the very file it was loaded
    // from, compared without case and after the extension is set. Loading A and saving to A keeps
    // it; saving to B makes a sheet with a GUID of its own.
    bool keep = false;
    for (const uint8_t byte : guid_) keep = keep || byte != 0;
    keep = keep && loaded_sheet_file_.HasPath() && SameTextIgnoringCase(loaded_sheet_file_.GetPath(), file.GetPath());
    const uint8_t zero[16] = {};
    // A zero GUID gets a new one as the sheet is written.
    sheet->SetGuid(keep ? guid_ : zero);
    sheet->SetName(file.ExtractName());
    code = WriteStickerSheetFile(sheet, file);
  }
  // Also reached when the chooser itself failed. The panel stays open with its planes, so the user
  // can try another file.
  if (code != kResultSuccess) {
    ReportError(code, FileMessageText(LoadAppString(kNotSavedText), file.GetPath()));
    sheet->Release();
    return code;
  }
  sheet_file_.Assign(file);
  // Read after the write, which is when a zero GUID is replaced, and before Release, after which
  // the sheet may be gone.
  std::memcpy(guid_, sheet->GetGuid(), sizeof(guid_));
  sheet->Release();
  // Closed before the library is told to rebuild, so the panel is no longer modal while that
  // message is handled.
  Close();
  (void)SendToBackboneFlagged(sticker_msg::kRebuildLibrary, this, 0, 0);
  return kResultSuccess;
}

// Only hides the panel; planes, grid and the last picture's path stay for the next show.
void CStickerImportDlg::Cancel() { Close(); }

ResultCode CStickerImportDlg::PlaneButton(int32_t plane, int32_t modifier) {
  // With Control held, as OnRelease passes it, the button empties its plane instead of asking for
  // a picture.
  if (modifier != 0) {
    ClearPlane(plane);
    return kResultSuccess;
  }
  vCFRef file(image_file_);
  const ResultCode chosen = ChooseFile(file_location::kLayerImages, 0, &file);
  if (chosen == kResultHandled) return kResultSuccess;
  if (chosen != kResultSuccess) return chosen;
  const ResultCode loaded = LoadPlaneImage(file, plane);
  // A file that was read but is no picture gets its own message; other failures are told as a file
  // that could not be opened.
  if (loaded == kResultInvalidFile) {
    ReportError(loaded, FileMessageText(LoadAppString(kNotAPictureText), file.GetPath()));
  } else if (loaded != kResultSuccess) {
    ReportError(loaded, FileMessageText(LoadAppString(kNotOpenedText), file.GetPath()));
  }
  return loaded;
}

ResultCode CStickerImportDlg::LoadSheetFile() {
  vCFRef file(sheet_file_);
  ResultCode code = ChooseFile(file_location::kStickers, 0, &file);
  if (code == kResultHandled) return kResultSuccess;
  if (code != kResultSuccess) return code;
  (void)file.SetExtension(LoadAppString(kSheetExtensionText), 1, kSheetTypeCode);
  auto* sheet = new CStickerSheet();
  if (sheet == nullptr) return kResultOutOfMemory;
  vCFile stream;
  // Each step runs only if the one before succeeded, and the sheet is released once on the common
  // path, so the single report below covers opening, reading and taking over the planes.
  code = stream.Open(&file, 0);
  if (code == kResultSuccess) {
    code = sheet->Read(&stream);
    (void)stream.Close();
  }
  if (code == kResultSuccess) code = LoadFromSheet(sheet);
  sheet->Release();
  if (code != kResultSuccess) {
    ReportError(code, FileMessageText(LoadAppString(kNotOpenedText), file.GetPath()));
    return code;
  }
  // Set only after a full success, so this path and guid_ always come from the same sheet when Ok
  // compares them.
  loaded_sheet_file_.Assign(file);
  sheet_file_.Assign(file);
  return kResultSuccess;
}

// ---- the panel's pointer ----

int32_t CStickerImportDlg::OnPress(void* context, CWidget* widget, CWidget** out, Point) {
  auto* self = static_cast<CStickerImportDlg*>(context);
  if (out != nullptr) *out = widget;
  self->pressed_ = widget;
  // DragPanel returns only when the drag is over, so the press is used up here and the release
  // that follows starts no action.
  if (widget == self->panel_) {
    self->DragPanel();
    self->pressed_ = nullptr;
  } else if (auto* shadow = dynamic_cast<CWidgetEffectShadow*>(widget->GetEffect0(0))) {
    (void)shadow->SetOffset(1, 1, 0);
    widget->InvalidateExtent(1);
  }
  return 1;
}

int32_t CStickerImportDlg::OnRelease(void* context, CWidget* widget, CWidget** out, Point point) {
  auto* self = static_cast<CStickerImportDlg*>(context);
  CWidget* pressed = self->pressed_;
  // Cleared before the action, which may open a file dialog or close the panel; a further release
  // then finds no press left.
  self->pressed_ = nullptr;
  // A release without a press of the panel's is someone else's.
  if (pressed == nullptr) return 0;
  if (out != nullptr) *out = widget;
  if (auto* shadow = dynamic_cast<CWidgetEffectShadow*>(pressed->GetEffect0(0))) {
    // The pressed widget gets its resting shadow back even if the release came elsewhere: 4 pixels
    // for the three large buttons, 2 for the rest.
    const int32_t offset = pressed->GetResourceId() == kLoad || pressed->GetResourceId() == kOK || pressed->GetResourceId() == kCancel ? 4 : 2;
    (void)shadow->SetOffset(offset, offset, 0);
    pressed->InvalidateExtent(1);
  }
  // The action runs only for a release over the pressed widget.
  if (pressed != widget || point.x < 0 || point.y < 0 || point.x >= widget->GetWidth() || point.y >= widget->GetHeight()) {
    return 1;
  }
  // The ids are those BuildPanel gave handlers to: the id kFirstRow + 1 shows plane 1. The
  // background's id matches no branch.
  const int32_t id = widget->GetResourceId();
  if (id == kOK) {
    (void)self->Ok();
  } else if (id == kCancel) {
    self->Cancel();
  } else if (id == kLoad) {
    (void)self->LoadSheetFile();
  } else if (id >= kFirstPlaneButton && id < kFirstPlaneButton + kStickerPlaneCount) {
    CAppBase* app = GetApp();
    (void)self->PlaneButton(id - kFirstPlaneButton, app != nullptr ? app->IsControlDown() : 0);
  } else if (id >= kFirstRow && id < kFirstRow + kStickerPlaneCount) {
    (void)self->ShowPlane(id - kFirstRow);
  }
  return 1;
}

void CStickerImportDlg::DragPanel() {
  CAppBase* app = GetApp();
  CWidget* parent = panel_ != nullptr ? panel_->GetParent() : nullptr;
  if (app == nullptr || parent == nullptr) return;
  auto* shadow = dynamic_cast<CWidgetEffectShadow*>(panel_->GetEffect0(0));
  if (shadow != nullptr) {
    (void)shadow->SetRadius(8.0f, 0);
    (void)shadow->SetOffset(5, 5, 0);
  }
  panel_->InvalidateExtent(1);
  // Keeps the pointer's messages with the panel while the loop below handles the drag and lets
  // other messages run.
  SetDragCaptureWidget(panel_);
  Point last = app->GetCursorPosition();
  while (app->IsPrimaryButtonDown() != 0) {
    // A result other than success ends the drag early; the capture and the shadow are still put
    // back after the loop.
    if (app->YieldToMessages(1) != kResultSuccess) break;
    const Point now = app->GetCursorPosition();
    if (now.x == last.x && now.y == last.y) continue;
    const Point at = panel_->GetPosition();
    // Moves by the pointer's step and keeps the panel inside its parent: from 100 a step of 40
    // gives 140, and in an 800 wide parent a 300 wide panel stops at 500. A panel wider than its
    // parent stays at 0.
    const int32_t x = std::clamp(at.x + now.x - last.x, 0, std::max(0, parent->GetWidth() - panel_->GetWidth()));
    const int32_t y = std::clamp(at.y + now.y - last.y, 0, std::max(0, parent->GetHeight() - panel_->GetHeight()));
    // Advanced even when the panel was held at an edge, so it moves again as soon as the pointer
    // turns back.
    last = now;
    // The old place is marked for redrawing before the move; afterwards its position would be
    // lost.
    panel_->InvalidateExtent(0);
    (void)panel_->SetPosition(x, y, 1);
  }
  // A capture that something else took during the loop is left alone.
  if (GetDragCaptureWidget() == panel_) SetDragCaptureWidget(nullptr);
  if (shadow != nullptr) {
    (void)shadow->SetRadius(5.0f, 0);
    (void)shadow->SetOffset(3, 3, 0);
  }
  panel_->InvalidateExtent(1);
}
