#pragma once
// CTN4Slider: the horizontal value slider of the panes: a label, a track
// with a draggable thumb and a level, and an optional value box in which the
// user types a number. It keeps a position 0..1 and maps it to the range of
// its description (CTN4SliderCreator), shown in percent or in the value's
// own unit, as a whole number or with one decimal.
//
// What the target hears (the parameter points to the position):
// kValueChanged at each drag step of a live slider, once at the release of a
// drag that moved a slider that is not live (whose steps are kDragStep), and
// after a typed value is committed. kSetValue sets and reads the position
// (not the mapped value). IsDragging answers 1 while a drag runs, so the
// owner takes those values as not yet final.
//
// A press on the thumb drags it; a press elsewhere on the click area puts the
// thumb's centre under the pointer and then follows it. A press on the edit
// trigger opens the value box for typing: Enter or a press outside commits,
// Escape drops the typed text, Tab commits and moves to the next slider
// (Shift+Tab the previous). A track without travel leaves the value where it
// is. Main thread only.
#include <cstdint>

#include "app/ui/controls/control.h"
#include "framework/core/wide_string.h"

class CTN3TextEdit;
class CTN4SliderCreator;
class CTxEdWidget;

class CTN4Slider : public CTN3Control {
 public:
  static constexpr int32_t kLabelId = 150321;
  static constexpr int32_t kClickAreaId = 150322;
  static constexpr int32_t kTrackId = 150323;
  static constexpr int32_t kCentreMarkId = 150324;
  static constexpr int32_t kThumbId = 150326;
  static constexpr int32_t kValueBoxId = 150327;
  static constexpr int32_t kEditTriggerId = 150328;
  static constexpr uint32_t kPercentSuffixString = 0xB2D05F10u;

  CTN4Slider();
  ~CTN4Slider() override;

  // Argument 1 is the description (a CTN4SliderCreator pointer; none: the
  // defaults). 24 when the slider's own copy cannot be made; every missing
  // child is skipped.
  ResultCode Create(int64_t argument1, int64_t argument2) override;
  // Measures the track again, places the thumb and the level; redraws with
  // the flag.
  ResultCode OnLayout(int32_t flag) override;
  ResultCode Relayout(int32_t flag) override;
  ResultCode SetActive(int32_t active, int32_t apply, int32_t redraw) override;
  int32_t IsActive() override;
  int32_t IsDragging() const override { return tracking_; }
  // kSetValue and the typed value kTypedValue.
  ResultCode HandleNotification(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                int32_t set) override;
  // The level is tinted like a push button's highlight.
  ResultCode SetUIColour(uint32_t colour, int32_t flag) override;
  ResultCode ApplyShade(int32_t shade) override;

  // The mapped value of the position (in percent when the description says
  // so); the position itself without a description.
  float GetValue() const;
  // The position of a value (in percent when so), clamped to the range.
  float ValueToPosition(float value) const;
  // Stores the position and shows it: the value box's text, the level, the
  // thumb (the given one, else the slider's). Always 0.
  ResultCode SetPosition(float position, int32_t redraw, CWidget* thumb);
  // The value box takes the bare number for typing.
  void BeginValueEdit();
  // The value box shows the value with its suffix again.
  void EndValueEdit(int32_t redraw);

  float GetPosition() const { return position_; }
  int32_t IsLive() const { return live_; }
  const vCString& GetSuffix() const { return suffix_; }
  const CTN4SliderCreator* GetCreator() const { return creator_; }
  int32_t GetTrackStart() const { return track_start_; }
  int32_t GetTrackEnd() const { return track_end_; }
  CTN3TextEdit* GetValueBox() const { return value_box_; }
  // The sliders Tab and Shift+Tab move to; not owned.
  void SetNextSlider(CTN4Slider* next) { next_ = next; }
  void SetPreviousSlider(CTN4Slider* previous) { previous_ = previous; }
  CTN4Slider* GetNextSlider() const { return next_; }
  CTN4Slider* GetPreviousSlider() const { return previous_; }

  static int32_t OnThumbPress(void* slider, CWidget* widget, CWidget** out, Point point);
  static int32_t OnTrackPress(void* slider, CWidget* widget, CWidget** out, Point point);
  static int32_t OnEditTrigger(void* slider, CWidget* widget, CWidget** out, Point point);
  static int32_t OnEntryKey(void* slider, CWidget* widget, CWidget** out, int32_t key);
  static int32_t OnEntryMessage(void* slider, CWidget* widget, uint32_t message, CWidget* source, int32_t low,
                                int32_t high);

 private:
  CTxEdWidget* Entry() const;
  CWidget* Thumb() const;
  void MeasureTrack();
  // The number as the value box shows it: whole or with one decimal.
  vCString FormatValue(float value) const;
  // The position a typed text stands for; an empty text is the minimum.
  float TextToPosition(const vCString& text) const;
  void ShowValue();
  void ShowLevel();
  void NotifyStep();
  int32_t DragThumb(CWidget* thumb, Point press);
  int32_t FollowPointer(CWidget* area);
  int32_t EntryKey(CWidget** out, int32_t key);
  // Applies the typed text and tells the target; then the edit ends.
  void CommitTypedValue();

  int32_t live_ = 1;
  int32_t tracking_ = 0;
  float position_ = 0.0f;
  vCString suffix_;
  CTN4SliderCreator* creator_ = nullptr;
  int32_t track_start_ = 0;
  int32_t track_end_ = 0;
  CTN3TextEdit* value_box_ = nullptr;
  CTN4Slider* next_ = nullptr;
  CTN4Slider* previous_ = nullptr;
  CWidget* track_ = nullptr;
};
