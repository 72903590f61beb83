#pragma once
// CTN4TabControl: a row of up to 10 tabs built at run time from a text list
// (one tab per entry), each showing the entry's text or a frame of an image
// list. One tab is selected; a click on a tab selects it and tells the
// target its index (kValueChanged, a float); a right click offers the same
// entries in a pop-up menu. Each tab is a widget made from a resource (150815
// an image tab, 150817 a text tab) inside the control's widget, wrapped in a
// borderless button whose clicks come back here. The tabs share the width,
// one pixel apart, the first tabs taking the pixels that do not divide.
//
// Owners select with kSetValue (the index); a list of more than 10 entries
// builds no tabs. Main thread only.
#include <cstdint>

#include "app/ui/controls/control.h"
#include "framework/core/array.h"

class CTextList;
class vCImageList8;

// The set-up of a tab control.
class CTN4TabControlData : public vCBaseObject {
 public:
  CTN4TabControlData() = default;
  CTN4TabControlData(int32_t text_list_id_in, int32_t image_list_id_in)
      : text_list_id(text_list_id_in), image_list_id(image_list_id_in) {}
  virtual ~CTN4TabControlData() = default;

  int32_t text_list_id = 0;
  int32_t image_list_id = -1;  // -1: text tabs
};

class CTN4TabControl : public CTN3Control {
 public:
  static constexpr int32_t kImageTabResource = 150815;
  static constexpr int32_t kImageTabPictureId = 150816;
  static constexpr int32_t kTextTabResource = 150817;
  static constexpr int32_t kTextTabTextId = 150818;
  static constexpr int32_t kMostTabs = 10;
  // User data of each tab widget.
  static constexpr int32_t kTabValueSlot = 0;
  static constexpr int32_t kTabIndexSlot = 1;
  static constexpr int32_t kTabStateSlot = 2;
  static constexpr int32_t kTabSelected = 1;
  static constexpr int32_t kTabNotSelected = 2;

  CTN4TabControl();
  ~CTN4TabControl() override;

  // Argument 1 is the set-up. 6 without one, 24 without its text list (an
  // image list that is missing gives text tabs).
  ResultCode Create(int64_t argument1, int64_t argument2) override;
  // The tabs' clicks, kSetValue and the menu's choice.
  ResultCode HandleNotification(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                int32_t set) override;
  ResultCode SetUIColour(uint32_t colour, int32_t flag) override;
  ResultCode ApplyShade(int32_t shade) override;

  // Builds the tabs anew from the lists (null: loaded by their ids). 24 for
  // a missing list or a tab button that fails; more than 10 entries build
  // nothing and keep the old tabs.
  ResultCode BuildTabs(CTextList* texts, vCImageList8* images);
  // Nothing for an index without a tab. Always 0.
  ResultCode SelectTab(int32_t index, int32_t redraw);
  // The tab button of the index, or null.
  CTN3Control* FindTab(int32_t index) const;
  // Selects the first tab of the value; its index, or -1.
  int32_t SelectByValue(int32_t value);
  // 0 for an index without a tab.
  int32_t GetTabValue(int32_t index) const;

  int32_t GetSelectedIndex() const { return selected_index_; }
  int32_t GetTextListId() const { return text_list_id_; }
  int32_t GetTabCount() const { return tabs_.count; }
  int32_t HasImageTabs() const { return images_; }

  static int32_t OnRightPress(void* control, CWidget* widget, CWidget** out, Point point);

 private:
  void RemoveTabs();
  // The face of a tab for its state.
  void PaintTab(CWidget* tab, int32_t state) const;
  int32_t RightPress();
  int32_t IndexOfValue(int32_t value) const;

  int32_t selected_index_ = -1;
  int32_t text_list_id_ = 0;
  int32_t image_list_id_ = 0;
  vCArray<CTN3Control*> tabs_;
  int32_t images_ = 1;
};
