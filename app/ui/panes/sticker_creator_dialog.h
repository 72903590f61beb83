#pragma once
// CTN3StickerCreatorDialog (pane 128600, "CID_CreateStickerSheetForGroup"):
// the modal dialog in which a painter makes a sticker sheet from pictures.
// Up to eight planes take a picture each (loaded from a file, or dragged
// from one row onto another); the grid of columns and rows cuts every plane
// into the stickers, one per cell; the sheet is named, put in a category of
// the sticker library and written there as a sheet file. The frame menu
// makes a category or opens a sheet file back into the planes to change it.
//
// The name loses blanks and line ends at both ends and every \ / : * ? < >
// " | and control character wherever it stands, so it is always one plain
// file name in the category's folder. A name the category lists already
// asks before the file is replaced (the file keeps its sheet's identity,
// so paintings that use the sheet still find it); a name only the built-in
// folder has asks before a file of the user's own is made beside it.
//
// Saving cuts the sheet first: a sheet with no sticker is not written (the
// painter is told), and the file is written beside its place and moved
// into it once whole, so a failure leaves an old sheet as it was.
//
// Main thread only.
#include <cstdint>

#include "app/layers/sticker_sheet_planes.h"
#include "app/ui/panes/pane.h"
#include "framework/core/path.h"
#include "framework/core/wide_string.h"

class CImage;
class CImageBase;
class CImWidget;
class CStickerManager;
class CStickerSheet;
class CTN3PopupListControl;
class CTN3ResourceCategory;
class CTN3ResourceCollection;
class CTN3TextEdit;
class CTN4Slider;
class CTN4ToggleControl;
class CTN5BorderlessButton;
class CTxEdWidget;

namespace sticker_creator {
inline constexpr int32_t kPaneId = 128600;
inline constexpr int32_t kShadowToggle = 128601;
inline constexpr int32_t kDragGhost = 128612;
inline constexpr int32_t kCategoryPopup = 128614;
inline constexpr int32_t kCategoryList = 128616;
inline constexpr int32_t kNameLabel = 128617;
inline constexpr int32_t kNameField = 128618;
inline constexpr int32_t kPreview = 128620;
inline constexpr int32_t kGridOverlay = 128621;
inline constexpr int32_t kColumnsSlider = 128630;
inline constexpr int32_t kRowsSlider = 128631;
inline constexpr int32_t kCategoryLabel = 128635;
inline constexpr int32_t kPlanesLabel = 128636;
inline constexpr int32_t kRowLabel = 128641;
inline constexpr int32_t kSlot = 128642;
inline constexpr int32_t kThumbnail = 128643;
inline constexpr int32_t kMark = 128644;
inline constexpr int32_t kLoadButton = 128645;
inline constexpr int32_t kClearButton = 128646;
inline constexpr int32_t kFirstRow = 128660;
inline constexpr int32_t kMenuList = 100038;
inline constexpr int32_t kShadowProperty = static_cast<int32_t>(0xB2D05E8Fu);
inline constexpr int32_t kAddCategoryEntry = static_cast<int32_t>(0xB2DFA11Cu);
inline constexpr int32_t kOpenSheetEntry = static_cast<int32_t>(0xB2D06001u);
inline constexpr int32_t kSeparatorEntry = static_cast<int32_t>(0xB2D05E19u);
// The questions, told apart by their titles.
inline constexpr int32_t kReplaceTitle = static_cast<int32_t>(0xB2D0613Cu);
inline constexpr int32_t kBuiltInTitle = static_cast<int32_t>(0xB2D05FEFu);
inline constexpr int32_t kCategoryPromptTitle = static_cast<int32_t>(0xB2D05F6Du);
inline constexpr int32_t kMostCells = 50;
// Drags start past this many pixels in x or y.
inline constexpr int32_t kDragThreshold = 6;

// The typed name as a file name (see above); empty when nothing is left.
vCString CleanSheetName(const vCString& typed);
// A slider's position 0..1 as a count 1..50 and back.
int32_t CountAtPosition(float position);
float PositionOfCount(int32_t count);
// The part of the picture's rectangle (0, 0, w, h) shown in a preview of
// the size: the picture never enlarged, its aspect kept, centred.
Rect ShownRect(Point picture, Point preview);
// The plane drawn into the rectangle of the picture: a colour plane
// resampled, a map by its averaging scaled copy.
ResultCode DrawPlaneInto(CImage* picture, const Rect& within, CImageBase* plane);
// The overlay's picture anew: the grid's lines over the rectangle (in the
// overlay's pixels), a pixel wide from a pixel before it to its end, across
// the whole overlay with across set, else over the rectangle alone.
void ShowGridLines(CImWidget* overlay, const Rect& r, Point grid, uint32_t colour, bool across, int32_t refresh);
}  // namespace sticker_creator

class CTN3StickerCreatorDialog : public CTN5Pane {
 public:
  CTN3StickerCreatorDialog();
  ~CTN3StickerCreatorDialog() override;

  // 24 without the preview, its grid overlay or a name field that can be
  // made.
  ResultCode Build(int32_t setup_value, int32_t setup_record) override;
  // The answers of the questions and of the category's prompt.
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  // The setup value is the category to choose first (0 none): empty
  // planes, a 1 x 1 grid, the default name, the shadow on.
  ResultCode Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) override;
  // OK (and Enter) commits: it closes the dialog (saving or not) or keeps
  // it open for a question.
  ResultCode OnEndRequest(int64_t result) override;
  ResultCode OnDismissed(int64_t result) override;
  ResultCode OnShown() override;
  ResultCode OnControlPressed(CTN3Control* control, Point point) override;
  ResultCode OnButton(CTN3Control* control, Point point) override;
  ResultCode OnValueChanged(CTN3Control* control, float value, int32_t final) override;
  ResultCode OnMenuChoice(int32_t text_list_id, int64_t value) override;
  ResultCode OnOptionsButton(CTN3Control* control, int64_t parameter) override;

  // ---- the planes ----
  CImageBase* GetPlaneImage(int32_t plane) const { return planes_.GetPlane(plane); }
  const CStickerPlaneSet& GetPlanes() const { return planes_; }
  // The file's picture into the plane: 16 for a file the codecs do not
  // know (reported), else the decoding's result.
  ResultCode PutImageInPlane(const vCFPath& file, int32_t plane);
  // The painter picks a picture for the plane.
  ResultCode LoadImageIntoPlane(int32_t plane);
  void ClearPlane(int32_t plane, int32_t refresh);
  // A copy of the source's picture in the target plane.
  void CopyPlane(int32_t source, int32_t target);
  void SelectPlaneRow(int32_t plane, int32_t redraw);
  int32_t GetSelectedPlaneRow() const;
  void ShowPlaneInPreview(int32_t plane);
  void ClearPreview();
  void UpdateThumbnails(int32_t plane);
  void UpdateClearButtons(int32_t plane);
  void DrawGrid(int32_t redraw);
  // The planes from a sheet, the sheet's identity kept; the sliders follow.
  ResultCode LoadSheetIntoPlanes(CStickerSheet* sheet);
  void SetGrid(int32_t columns, int32_t rows);

  // ---- the sheet ----
  // 3 as OK's answer: the decision is the dialog's (see OnEndRequest).
  ResultCode Commit();
  // Cuts and writes the sheet to the target and tells the library; reports
  // what fails.
  ResultCode SaveSheet();
  ResultCode RefreshCategoryList(int32_t wanted_id, int32_t redraw);
  // The sheet file the painter picks back into the planes.
  ResultCode OpenSheetFile();

  const vCFRef& GetTargetFile() const { return target_; }
  const uint8_t* GetIdentity() const { return identity_; }
  CTN3PopupListControl* GetCategoryPopup() const { return popup_; }
  CTxEdWidget* GetNameEntry() const;
  CTN4ToggleControl* GetShadowToggle() const { return shadow_; }
  CImWidget* GetPreview() const { return preview_; }
  CImWidget* GetGridOverlay() const { return grid_; }
  const Rect& GetShownRect() const { return shown_; }
  CTN5BorderlessButton* GetSlotButton(int32_t plane) const;
  CTN5BorderlessButton* GetClearButton(int32_t plane) const;
  CWidget* GetRowWidget(int32_t plane) const;
  CTN4Slider* GetSlider(int32_t which) const { return which == 0 ? columns_slider_ : rows_slider_; }

 protected:
  // The sticker manager the backbone answers, or null (a test's own).
  virtual CStickerManager* AskStickerManager();
  // The picture file the painter picks in location 0xFF004112, or the sheet
  // file in 0xFF004105: 0 with the file, 2 cancelled, else the failure.
  virtual ResultCode ChooseFile(int32_t location, vCFRef* file);

 private:
  struct PlaneRow {
    CWidget* row = nullptr;
    CTN5BorderlessButton* slot = nullptr;  // in the pane's controls
    CTN5BorderlessButton* load = nullptr;
    CTN5BorderlessButton* clear = nullptr;
    CImWidget* thumbnail = nullptr;
    CWidget* mark = nullptr;
  };
  static int32_t OnNameKey(void* dialog, CWidget* widget, CWidget** out, int32_t key);
  int32_t PlaneOfControl(const CTN3Control* control, int32_t which) const;
  ResultCode DragPlane(int32_t plane);
  void Ask(int32_t title, vCString message, int32_t yes_label, int32_t no_label);
  CTN3ResourceCollection* Collection();
  void SetSliderPosition(CTN4Slider* slider, int32_t count);
  void RefreshPane();

  CStickerPlaneSet planes_{sticker_creator::kMostCells};
  PlaneRow rows_[8];
  CImWidget* preview_ = nullptr;
  CImWidget* grid_ = nullptr;
  CImWidget* ghost_ = nullptr;
  CTN3PopupListControl* popup_ = nullptr;
  CTN3TextEdit* name_ = nullptr;
  CTN4Slider* columns_slider_ = nullptr;
  CTN4Slider* rows_slider_ = nullptr;
  CTN4ToggleControl* shadow_ = nullptr;
  Rect shown_;
  vCFRef target_;
  vCFRef* source_ = nullptr;  // owned
  uint8_t identity_[16] = {};
  int32_t confirmed_ = 0;  // a yes to a question: OK commits without asking again
  int32_t save_ = 0;       // the dismissal with 1000 saves
};
