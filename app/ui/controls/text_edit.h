#pragma once
// Two small controls for typed values.
//
// CTN3TextEdit gives a widget holding a one-line text entry (child 130502)
// the standard look, clear behind its text and coloured for the shade; its
// owner reads and writes the entry's text. Sliders use one as their value box.
//
// CTN3FontSize is a text edit and a push button that opens the menu of the
// standard sizes (text list 130565): it edits a whole-number size and tells
// its target each committed size (kValueChanged, a float). A click on the
// entry starts an edit (everything selected, the entry on top of the widget
// stack); Enter, or a press outside the entry, commits the text read as a
// whole number ("12.7" is 12); Escape puts back the size shown before and
// tells nothing. Owners set and read the size with kSetValue.
//
// Main thread only.
#include <cstdint>

#include "app/ui/controls/control.h"

class CTN3PushButton;
class CTextList;
class CTxEdWidget;

class CTN3TextEdit : public CTN3Control {
 public:
  static constexpr uint32_t kLightText = 0xFF101010u;
  static constexpr uint32_t kDarkText = 0xFFF0F0F0u;

  CTN3TextEdit();

  // The entry's text colour and its clear background. Always 0.
  ResultCode Create(int64_t argument1, int64_t argument2) override;
  ResultCode OnLayout(int32_t redraw) override;
  ResultCode SetActive(int32_t active, int32_t apply, int32_t redraw) override;
  int32_t IsActive() override;
  ResultCode ApplyShade(int32_t shade) override;

  // The entry, or null.
  CTxEdWidget* GetEntry() const;
  // The entry's text; empty without an entry.
  void GetText(vCString& out) const;
};

class CTN3FontSize : public CTN3Control {
 public:
  static constexpr int32_t kLabelId = 130561;
  static constexpr int32_t kValueBoxId = 130562;
  static constexpr int32_t kMenuButtonId = 130563;
  static constexpr int32_t kAfterValueBoxId = 130564;
  static constexpr int32_t kSizeMenuList = 130565;
  static constexpr int32_t kMenuButtonPicture = 130050;
  // The value of the entry that stands in an unfilled size menu.
  static constexpr int32_t kPlaceholderValue = static_cast<int32_t>(0xB2D05F13u);
  static constexpr int32_t kGap = 5;

  CTN3FontSize();
  ~CTN3FontSize() override;

  // 22 without the value box or the menu button widget; 24 when either
  // inner control cannot be attached.
  ResultCode Create(int64_t argument1, int64_t argument2) override;
  ResultCode ResetLook() override;
  // The menu button's clicks, the menu's choice and kSetValue.
  ResultCode HandleNotification(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                int32_t set) override;
  ResultCode SetUIColour(uint32_t colour, int32_t flag) override;
  ResultCode ApplyShade(int32_t shade) override;

  // Shows the size as a whole number. Always 0.
  ResultCode SetSize(float size, int32_t redraw);
  // The entry's text read as a whole number.
  int32_t GetShownSize() const;
  CTN3TextEdit* GetValueBox() const { return value_box_; }
  CTN3PushButton* GetMenuButton() const { return menu_button_; }

  static int32_t OnEntryClick(void* control, CWidget* widget, CWidget** out, Point point);
  static int32_t OnEntryKey(void* control, CWidget* widget, CWidget** out, int32_t key);
  static int32_t OnEntryMessage(void* control, CWidget* widget, uint32_t message, CWidget* source, int32_t low,
                                int32_t high);

 private:
  int32_t EntryClick(CWidget** out, Point point);
  int32_t EntryKey(CWidget** out, int32_t key);
  // Takes the entry off the widget stack and out of the focus.
  void EndEdit();
  // EndEdit, then the text is told as the new size.
  void Commit();
  void OpenSizeMenu();

  CTN3TextEdit* value_box_ = nullptr;
  CTN3PushButton* menu_button_ = nullptr;
  float size_at_edit_start_ = 0.0f;
};

// An edit in place of an entry: it takes the keyboard with all of its text
// selected and stands on top of the widget stack until it ends; ending takes
// it off the stack and out of the focus. Nothing without an entry.
void BeginEntryEdit(CTxEdWidget* entry);
void FinishEntryEdit(CTxEdWidget* entry);

// Fills an unfilled size menu (one that starts with the placeholder) with the
// standard sizes 4 to 72; any other list stays as it is.
void FillSizeMenu(CTextList* list);
