#pragma once
// CTN3PopupListControl: a one-line choice field. It shows its label and the
// current entry of a text list; a click opens the list's entries as a pop-up
// menu through the menu manager, the current entry marked, at the field's
// top-right corner. The chosen entry becomes current and the target hears
// its index (kValueChanged, a float). It lights up under the pointer as a
// push button does. Owners set and read the index with kSetValue (a float,
// rounded: 2.6 selects 3), or select by text or value.
//
// The shown text, the text list and the current index live in the list
// child (130426). Indexes, texts and values of no entry are ignored. Main
// thread only.
#include <cstdint>

#include "app/ui/controls/control.h"
#include "framework/core/wide_string.h"

class CTextList;
class CTimeStep;
class CTxWidget;
class CWidgetEffectBase;

class CTN3PopupListControl : public CTN3Control {
 public:
  static constexpr float kRestValue = 0.0f;
  static constexpr float kHoverValue = 180.0f;
  static constexpr float kForcedValue = 255.0f;

  CTN3PopupListControl();
  ~CTN3PopupListControl() override;

  // Argument 1 is the text list's id; 24 when it cannot be loaded.
  ResultCode Create(int64_t argument1, int64_t argument2) override;
  ResultCode ResetLook() override;
  ResultCode ForceHighlight(int32_t on, int32_t apply, int32_t redraw) override;
  ResultCode ReleaseHighlight() override;
  ResultCode SetActive(int32_t active, int32_t apply, int32_t redraw) override;
  int32_t IsActive() override;
  // kSetValue and the menu's choice.
  ResultCode HandleNotification(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                int32_t set) override;
  // The highlight takes the colour as it is.
  ResultCode SetUIColour(uint32_t colour, int32_t flag) override;
  ResultCode ApplyShade(int32_t shade) override;

  // Shows the entry; neither redraws nor tells. Always 0.
  ResultCode SelectIndex(int32_t index, int32_t ignored);
  // The first entry of the text (without regard to case); with notify the
  // target is told and the field redrawn. Always 0.
  ResultCode SelectByText(const vCString& text, int32_t notify);
  // 6 when the list child holds no list.
  ResultCode SelectByValue(int32_t value);
  CTextList* GetTextList() const;
  // The current index, -1 without a list child.
  int32_t GetCurrentIndex() const;

  // Shown in place of the entry while the control is inactive.
  void SetInactiveText(const vCString& text) { inactive_text_ = text; }
  const vCString& GetLabel() const { return label_; }
  int32_t GetTextListId() const { return text_list_id_; }
  CWidgetEffectBase* GetHighlightEffect() const { return highlight_effect_; }
  CTimeStep* GetHighlightAnimation() const;

  static int32_t OnClick(void* control, CWidget* widget, CWidget** out, Point point);
  static int32_t OnHeartbeat(void* control, CWidget* widget);

 private:
  CTxWidget* ListChild() const;
  void ShowText(const vCString& text);
  void ShowCurrentEntry();
  int32_t Click();
  void Heartbeat();
  int32_t IndexOfValue(int32_t value) const;

  int32_t text_list_id_ = 0;
  vCString label_;
  vCString inactive_text_;
  CWidgetEffectBase* highlight_effect_ = nullptr;
};

// The list's look for the shade: the widget's fill and border, and every
// text or mask child's colour. The sticker-sheet list shares it.
void ApplyPopupListShade(CWidget* widget, int32_t shade);
