#pragma once
// CTN3ScrollBar: scrolls a tall content widget vertically inside a shorter
// view widget. The content moves to offsets from 0 (its top at the view's
// top) down to view height - content height; a thumb in a track shows and
// sets the offset. The user pages on the track (held: again after 250, 200,
// 150, 100 ms, then every 50 ms, until the thumb reaches the pointer), steps
// with the two arrows (1, 2, 3 ... up to 10 pixels a step while held), drags
// the thumb and turns the wheel (a fifth of the wheel's delta); owners scroll
// an item into view and search a sorted index of labelled items by typing
// (keys within 750 ms of each other add to the search).
//
// The thumb, the arrows and the track are borderless buttons whose presses
// and clicks come back here; their control ids are their resource ids. The
// target hears kScrolled with the new offset itself (not a pointer) after
// every scroll step, also one that a limit stopped. Only vertical scroll bars
// exist. Main thread only.
#include <cstdint>

#include "app/ui/controls/control.h"
#include "framework/core/array.h"
#include "framework/core/timer.h"
#include "framework/core/wide_string.h"

// The set-up of a scroll bar: its view and content (not owned).
class CTN3ScrollBarConstruction : public vCBaseObject {
 public:
  CTN3ScrollBarConstruction() = default;
  CTN3ScrollBarConstruction(CWidget* view_in, CWidget* content_in) : view(view_in), content(content_in) {}
  virtual ~CTN3ScrollBarConstruction() = default;

  int32_t horizontal = 0;  // must be 0
  CWidget* view = nullptr;
  CWidget* content = nullptr;
  int32_t bottom_aligned = 0;  // 1: content shorter than the view sits at its bottom
};

class CTN3ScrollBar : public CTN3Control {
 public:
  static constexpr int32_t kTrackId = 130470;
  static constexpr int32_t kThumbId = 130471;
  static constexpr int32_t kDownHolderId = 130457;
  static constexpr int32_t kDownHolderOtherId = 130458;
  static constexpr int32_t kUpHolderId = 130455;
  static constexpr int32_t kUpHolderOtherId = 130456;
  static constexpr int32_t kDownArrowResource = 130489;
  static constexpr int32_t kUpArrowResource = 130487;
  static constexpr int32_t kSmallestThumb = 20;
  static constexpr uint32_t kFirstRepeatMilliseconds = 250;
  static constexpr uint32_t kFastestRepeatMilliseconds = 50;
  static constexpr int32_t kLargestArrowStep = 10;
  static constexpr uint32_t kTypeAheadMilliseconds = 750;

  CTN3ScrollBar();
  ~CTN3ScrollBar() override;

  // The parts' presses, clicks and phased drags; the rest as every control.
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  // Argument 1 is the set-up. 6 without a set-up, view or content; 22
  // without track or thumb; 24 without an arrow holder and for a horizontal
  // request.
  ResultCode Create(int64_t argument1, int64_t argument2) override;
  ResultCode OnLayout(int32_t redraw) override;
  // After the content or the view changed size.
  ResultCode Relayout(int32_t redraw) override;
  // A grey thumb for a colour that would not show on it.
  ResultCode SetUIColour(uint32_t colour, int32_t flag) override;
  ResultCode ApplyShade(int32_t shade) override;

  void SizeThumb();
  void PlaceThumb(int32_t redraw);
  // Brings the offset back into its range (or to 0, or the bottom, when the
  // content fits), then the thumb.
  void UpdateLayout();
  void ScrollPage(bool towards_top);
  void ScrollBy(bool towards_top, int32_t pixels);
  void ScrollToShow(CWidget* item, int32_t redraw);

  // The type-ahead index, kept sorted without regard to case; an empty text
  // or no item is ignored.
  void AddIndexEntry(const vCString& text, CWidget* item);
  void ClearIndex();
  int32_t GetIndexCount() const { return index_.count; }
  // The item of the entry the typed characters reach, scrolled into view
  // when asked; null when none is reached or it was reached already.
  CWidget* TypeAhead(const vCString& characters, int32_t scroll, int32_t redraw);

  CWidget* GetView() const { return view_; }
  CWidget* GetContent() const { return content_; }
  CWidget* GetTrack() const { return track_; }
  CWidget* GetThumb() const { return thumb_; }
  const vCArray<CTN3Control*>& GetParts() const { return parts_; }

  static int32_t OnWheel(void* bar, CWidget* widget, CWidget** out, Point point, int32_t horizontal,
                         int32_t vertical);

 private:
  struct IndexEntry {
    vCString text;
    CWidget* item;
  };

  bool Fits() const;
  // The offset clamped into its range.
  int32_t ClampOffset(int32_t y) const;
  void MoveContentTo(int32_t y);
  // Adds an arrow of the resource to the first holder found; 24 without one.
  ResultCode AddArrow(int32_t holder_id, int32_t other_holder_id, int32_t resource);
  CTN3Control* AttachPart(CWidget* widget);
  int32_t PressPart(int32_t part, CWidget* widget, Point press);
  int32_t ClickPart(int32_t part, Point release);
  int32_t DragPhase(int32_t part, CWidget* widget, const int32_t* report);
  void PlaceThumbAt(int32_t offset, int32_t travel);

  CWidget* view_ = nullptr;
  CWidget* content_ = nullptr;
  CWidget* track_ = nullptr;
  CWidget* thumb_ = nullptr;
  int32_t horizontal_ = 0;
  int32_t bottom_aligned_ = 0;
  vCArray<CTN3Control*> parts_;
  vCString typed_text_;
  int32_t last_match_ = -1;
  uint32_t last_key_time_ = 0;
  int32_t has_key_time_ = 0;
  CTimer repeat_timer_;
  vCArray<IndexEntry*> index_;
};
