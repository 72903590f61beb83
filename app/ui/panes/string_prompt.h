#pragma once
// CStringPrompt (pane 101000, "CID_ShowStringPrompt"): the small modal pane
// that asks the user for one line of text, a label over a text field. The
// caller fills a CTN3StringPromptSetup (ui_setup_records.h): the label's
// text or string id, the starting text (all of it selected), whole or real
// numbers only, the longest text, the custom data that comes back with the
// answer, an optional check, and the screen point it was asked at, where it
// opens (else centred on the main window).
//
// Enter answers the owner 0xFF001063, Escape (or any other end) 0xFF001064,
// each with a StringPromptAnswer: the text, then the set-up's custom data.
// A check that refuses the text keeps the prompt open and shows why. Main
// thread only.
#include <cstdint>

#include "app/ui/panes/pane.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/wide_string.h"

class CTN3TextEdit;
class CTxEdWidget;

inline constexpr int32_t kStringPromptLabelId = 101005;
inline constexpr int32_t kStringPromptFieldId = 101006;

// What a string prompt answers its owner with (0xFF001063 confirmed,
// 0xFF001064 cancelled).
struct StringPromptAnswer {
  vCString text;
  const CTN4DialogCustomDataArray* custom_data = nullptr;
};

class CStringPrompt : public CTN5Pane {
 public:
  static constexpr uint32_t kConfirmed = 0xFF001063u;
  static constexpr uint32_t kCancelled = 0xFF001064u;
  // The alert of a refused text: its message when the check names none, and
  // its one button.
  static constexpr uint32_t kRefusedText = 0xB2D05EF9u;
  static constexpr int32_t kAlertButton = static_cast<int32_t>(0xB2D05E0Fu);

  CStringPrompt();
  ~CStringPrompt() override;

  // 22 without the field widget; 24 when its text edit cannot be made.
  ResultCode Build(int32_t setup_value, int32_t setup_record) override;
  // The set-up record: 2 while shown already, 22 without the label, 6
  // without a record.
  ResultCode Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) override;
  // The keyboard into the field, its text selected; the prompt at the point
  // it was asked for.
  ResultCode OnShown() override;
  // OK asks the check first: a refused text keeps the prompt open (2).
  ResultCode OnEndRequest(int64_t result) override;
  // The text as it stands when the prompt goes.
  ResultCode OnDismissed(int64_t result) override;
  // The answer to the owner.
  ResultCode OnClosed() override;

  CTN3TextEdit* GetField() const { return field_; }
  CTxEdWidget* GetEntry() const;

 private:
  static int32_t OnEntryKey(void* prompt, CWidget* widget, CWidget** out, int32_t key);

  CTN3TextEdit* field_ = nullptr;  // in the pane's controls
  StringPromptCheck check_ = nullptr;
  Point asked_at_{-1, -1};
  int64_t result_ = -1;
  vCString result_text_;
};
