#pragma once
// CStickerImportDlg: the sticker importer, which the UI manager makes on the
// first 0xFF0010F8 and keeps. Up to eight pictures (one per plane, from
// files) are cut along a grid of 1 to 30 columns and rows into the
// stickers of a sheet saved as a sheet file; a sheet file can be loaded
// back into the pictures to change its grid or planes. Its panel (layout
// 'stkI') is built on the first show, lies over the main window as its
// modal widget while it shows and is dragged by its background.
//
// A sheet loaded and saved again over its own file keeps its identity, so
// paintings that use it still find it; any other file gets a new one. The
// sheet is cut before anything is written, a sheet without stickers is not
// written at all, and the file is written beside its place and moved in
// once whole: a failure leaves the old file as it was. A sheet without a
// grid keeps its stickers' places until the grid is changed.
//
// Main thread only.
#include <cstdint>

#include "app/layers/sticker_sheet_planes.h"
#include "app/ui/ui_base_object.h"
#include "framework/core/path.h"

class CImWidget;
class CStickerSheet;
class CTxEdWidget;
class CWidget;

namespace sticker_import {
constexpr int32_t Code(const char (&letters)[5]) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint8_t>(letters[0])) << 24 |
                              static_cast<uint32_t>(static_cast<uint8_t>(letters[1])) << 16 |
                              static_cast<uint32_t>(static_cast<uint8_t>(letters[2])) << 8 |
                              static_cast<uint32_t>(static_cast<uint8_t>(letters[3])));
}
inline constexpr int32_t kPanel = Code("stkI");
inline constexpr int32_t kTitle = Code("siTi");
inline constexpr int32_t kPreview = Code("sipp");
inline constexpr int32_t kGridOverlay = Code("sigw");
inline constexpr int32_t kFirstSet = Code("siH1");
inline constexpr int32_t kSecondSet = Code("siH2");
inline constexpr int32_t kFirstRow = Code("sixp");          // + the plane
inline constexpr int32_t kFirstRowText = Code("sipt");      // + the plane
inline constexpr int32_t kFirstPlaneButton = Code("sipb");  // + the plane
inline constexpr int32_t kColumns = Code("sigd");
inline constexpr int32_t kRows = Code("sige");
inline constexpr int32_t kColumnsLabel = Code("sicx");
inline constexpr int32_t kRowsLabel = Code("sicy");
inline constexpr int32_t kLoad = Code("siLS");
inline constexpr int32_t kOK = Code("siOK");
inline constexpr int32_t kCancel = Code("siNO");
inline constexpr int32_t kMostCells = 30;
inline constexpr uint32_t kShowMessage = 0xFF0010F8u;
// The alpha of the empty preview's pattern at a pixel, its centre given.
uint8_t EmptyPatternAlpha(int32_t x, int32_t y, int32_t centre_x, int32_t centre_y);
}  // namespace sticker_import

class CStickerImportDlg : public CTN3UIBaseObject {
 public:
  CStickerImportDlg();
  ~CStickerImportDlg() override;

  // 0xFF0010F8 shows the panel; the column and row edits' Enter and lost
  // focus hold their counts to 1..30.
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;

  // The file's picture into the plane (17 for one the codecs cannot read,
  // else the reading's result), its name on the plane's row.
  ResultCode LoadPlaneImage(const vCFPath& file, int32_t plane);
  void ClearPlane(int32_t plane);
  // The plane in the preview (the empty pattern without a picture) and the
  // grid over it; 22 without the preview.
  ResultCode ShowPlane(int32_t plane);
  // 2 when no picture is large enough for the grid.
  ResultCode BuildSheet(CStickerSheet* sheet) const;
  ResultCode LoadFromSheet(CStickerSheet* sheet);
  void SetGrid(int32_t columns, int32_t rows);

  // The panel's buttons.
  ResultCode Ok();
  void Cancel();
  // With the modifier held the plane is cleared, else a picture is asked for.
  ResultCode PlaneButton(int32_t plane, int32_t modifier);
  ResultCode LoadSheetFile();

  CWidget* GetPanel() const { return panel_; }
  bool IsShowing() const;
  const CStickerPlaneSet& GetPlanes() const { return planes_; }
  int32_t GetSelectedPlane() const { return selected_; }
  const Rect& GetShownRect() const { return shown_; }
  CTxEdWidget* GetGridEdit(int32_t which) const { return which == 0 ? columns_edit_ : rows_edit_; }
  const uint8_t* GetSheetGuid() const { return guid_; }

 protected:
  // The file the painter picks in the location (0xFF004105 sheets,
  // 0xFF00410C pictures), to open or (save set) to save: 0 with the file, 2
  // cancelled, else the failure.
  virtual ResultCode ChooseFile(int32_t location, int32_t save, vCFRef* file);

 private:
  static int32_t OnPress(void* context, CWidget* widget, CWidget** out, Point point);
  static int32_t OnRelease(void* context, CWidget* widget, CWidget** out, Point point);
  ResultCode BuildPanel();
  void Close();
  void Select(int32_t plane);
  void SetRowText(int32_t plane, const vCString& text);
  void DrawGridLines();
  void ShowGridCounts();
  void DragPanel();
  // The edit's count held to the bounds and shown again.
  int32_t ReadCount(CTxEdWidget* edit, int32_t fallback) const;

  CStickerPlaneSet planes_{sticker_import::kMostCells};
  CWidget* panel_ = nullptr;  // owned while it lies in no parent
  CImWidget* preview_ = nullptr;
  CImWidget* grid_ = nullptr;
  CTxEdWidget* columns_edit_ = nullptr;
  CTxEdWidget* rows_edit_ = nullptr;
  CWidget* pressed_ = nullptr;
  int32_t modal_ = 0;
  int32_t selected_ = -1;
  Rect shown_;
  vCFRef image_file_;
  vCFRef sheet_file_;
  vCFRef loaded_sheet_file_;
  uint8_t guid_[16] = {};
};
