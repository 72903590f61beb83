#pragma once
// CTN2ResizePane (pane 102000): the modal dialog that changes the front
// painting's size, resolution or unit. Mode 0 ("Show PaintingResize Panel")
// scales the paint to the new size; mode 1 ("Show Canvas Crop/Expand Panel")
// keeps its scale and cuts it off or adds canvas: a preview shows the old
// painting as a thumbnail inside a frame of the new size, and the user drags
// the thumbnail, or picks one of nine places from the anchor menu, to say
// where the old painting goes.
//
// The anchor is the thumbnail's place as a fraction of the room it can move
// in (0 left or top, 1 right or bottom); OK turns it into the old painting's
// offset in the new one, round(anchor x (new size - old size)), halves to
// even. A size that did not change sends only a changed resolution
// (0xFF001082) or unit (0xFF001083); otherwise the canvas resize record
// (0xFF001081) goes to the backbone, which records it for undo.
//
// Main thread only; the drags and the thumbnail's travel pump messages.
#include <cstdint>

#include "app/ui/panes/pane.h"

class CImage;
class CProjectInfo;
class CTN4XYMeasure;
struct CanvasResizeRecord;

namespace resize_pane {
inline constexpr int32_t kPaneId = 102000;
inline constexpr int32_t kMeasure = 102009;
inline constexpr int32_t kAnchorButton = 102034;
inline constexpr int32_t kPreviewArea = 102050;
inline constexpr int32_t kLabel = 102052;
inline constexpr int32_t kFrame = 102053;
inline constexpr int32_t kThumbnail = 102054;
inline constexpr int32_t kAnchorMenu = 102055;
inline constexpr int32_t kTooWideText = 102058;
// The anchor menu's entries, in row order: left, centre, right of the top
// row, then the middle and bottom rows.
inline constexpr int64_t kFirstAnchorItem = 0xB2D05F4B;
inline constexpr int64_t kLastAnchorItem = 0xB2D05F53;
inline constexpr uint32_t kResizeTitle = 0xB2DFA0B3u;
inline constexpr uint32_t kCropTitle = 0xB2DFA0B4u;
inline constexpr uint32_t kCanvasResize = 0xFF001081u;
inline constexpr uint32_t kResolution = 0xFF001082u;
inline constexpr uint32_t kUnit = 0xFF001083u;
inline constexpr uint32_t kCopyPicture = 0xFF001059u;
inline constexpr int32_t kPreviewWidth = 400;
inline constexpr int32_t kMinimumSide = 50;
inline constexpr int32_t kMaximumSide = 32000;
inline constexpr uint32_t kTravelMilliseconds = 500;
inline constexpr uint32_t kTravelLimitMilliseconds = 1000;
}  // namespace resize_pane

class CTN2ResizePane : public CTN5Pane {
 public:
  CTN2ResizePane();
  ~CTN2ResizePane() override;

  // The size entry at the front painting's size, the anchor button and the
  // preview: 24 without a front painting, 22 without the frame or the
  // thumbnail.
  ResultCode Build(int32_t setup_value, int32_t setup_record) override;
  // The size entry's changes lay the preview out again (mode 1).
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  // The preview picture of the painting, then SetMode (the set-up value is
  // the mode). 24 when the picture cannot be made.
  ResultCode Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) override;
  // The typed size committed before the dialog hides.
  ResultCode OnDismiss(int32_t animate, int32_t refresh, int64_t result) override;
  ResultCode OnDismissed(int64_t result) override;
  ResultCode OnShown() override;
  ResultCode OnButton(CTN3Control* control, Point point) override;
  ResultCode OnMenuChoice(int32_t text_list_id, int64_t value) override;
  // The mode (0 resize, 1 crop or expand) with its title and height.
  virtual ResultCode SetMode(int32_t mode, int32_t flag);

  ResultCode LayoutPreview();
  // The record OK sends for the measure's values; false when the size is
  // the painting's, so that only the resolution or unit (or nothing) changed.
  bool FillResizeRecord(const CProjectInfo& painting, CanvasResizeRecord* record) const;
  // What OK sends: the resize record, else a changed resolution and unit.
  void SendChanges(const CProjectInfo& painting);
  // The thumbnail to the place of the anchor entry, travelling there.
  void MoveToAnchorItem(int64_t item);
  // The thumbnail's drag from the press in thumbnail coordinates.
  void DragThumbnail(Point press);
  void AnchorMenuAtPointer();
  // The allowed range of the thumbnail's x (or y): its two ends in order.
  void DragRange(int32_t horizontal, int32_t* low, int32_t* high) const;
  void AnchorFromThumbnail();

  int32_t GetMode() const { return mode_; }
  float GetAnchorX() const { return anchor_x_; }
  float GetAnchorY() const { return anchor_y_; }
  void SetAnchor(float x, float y) {
    anchor_x_ = x;
    anchor_y_ = y;
  }
  CTN4XYMeasure* GetMeasure() const { return measure_; }
  CWidget* GetFrame() const { return frame_; }
  CWidget* GetThumbnail() const { return thumbnail_; }
  CImage* GetPreviewImage() const { return preview_; }

  static int32_t OnThumbnailPress(void* pane, CWidget* widget, CWidget** out, Point point);
  static int32_t OnFrameRightPress(void* pane, CWidget* widget, CWidget** out, Point point);

 private:
  // The anchor item's place of the thumbnail in the frame.
  Point AnchorPlace(int64_t item) const;
  int64_t AnchorItemOfAnchor() const;
  void ShowAnchorMenu(Point screen, int32_t mark);

  int32_t offer_proportions_ = 1;
  int32_t mode_ = 0;
  CWidget* frame_ = nullptr;      // in the tree
  CWidget* thumbnail_ = nullptr;  // in the tree
  CImage* preview_ = nullptr;     // owned
  int32_t page_switch_ = 1;
  // The unit the entry showed at the start: a painting that never chose
  // one (0) takes a unit only when the user picks another.
  int32_t shown_unit_ = -1;
  float anchor_x_ = 0.5f;
  float anchor_y_ = 0.5f;
  CTN4XYMeasure* measure_ = nullptr;  // one of the controls
};
