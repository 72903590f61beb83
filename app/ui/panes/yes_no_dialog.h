#pragma once
// CTN3YesNoDialog (pane 124800, "CID_ShowYesNoDialog"): the small modal
// dialog that puts a question (or tells something) and takes one of up to
// three buttons as the answer. The caller fills a CTN3YesNoDialogSetup
// (ui_setup_records.h): the title (its text, else its string id), the
// message, the three buttons' label string ids (-1 keeps the dialog's own:
// "Yes", "No", "Cancel"), whether the second button is hidden, where the
// answer goes and the custom data that comes back with it. A third label of
// -1 also hides the third button, so a plain set-up shows two buttons and a
// set-up that hides the second as well shows one. The buttons stand in the
// frame's button bar, the first at the right edge.
//
// The title's string id stays the pane's title id: the UI manager tells the
// questions it asked apart by it.
//
// The answer is message 0xFF00113D to the set-up's target, else to the
// target the dialog was opened for (the sender of the command), with the
// dialog as the sender (its custom data copied from the set-up) and the
// answer as the parameter: 1 the first button, 0 the second, 2 the third.
// Enter answers as the first button; Escape as the last button shown (the
// cancel of three, the no of two, the only button of one). Other keys are
// taken and do nothing. Closed without an answer (by the program, not the
// user), the dialog sends nothing.
//
// Main thread only.
#include <cstdint>

#include "app/ui/panes/pane.h"

class CTN3YesNoDialog : public CTN5Pane {
 public:
  static constexpr int32_t kMessageTextId = 124801;
  // Also the string ids of the dialog's own labels.
  static constexpr int32_t kFirstButtonId = 124810;
  static constexpr int32_t kSecondButtonId = 124811;
  static constexpr int32_t kThirdButtonId = 124812;
  // The answers the buttons give.
  static constexpr int64_t kAnswerFirst = 1;
  static constexpr int64_t kAnswerSecond = 0;
  static constexpr int64_t kAnswerThird = 2;
  static constexpr uint32_t kAnswerMessage = 0xFF00113Du;

  CTN3YesNoDialog();
  ~CTN3YesNoDialog() override;

  // The three buttons in the button bar and the message widget; 0.
  ResultCode Build(int32_t setup_value, int32_t setup_record) override;
  // The set-up record: the title, the message (the dialog grows to hold it),
  // the labels and the buttons shown. 2 while shown already (the question
  // showing keeps its place), 6 without a record.
  ResultCode Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) override;
  // Taken as described above (3).
  ResultCode OnKeyDown(CTN5Pane* pane, CWidget* widget, CWidget** handled_by, int32_t key) override;
  // A button's answer (3); 0 without a control.
  ResultCode OnButton(CTN3Control* control, Point point) override;
  // A close with OK counts as the first button, one with cancel as Escape.
  ResultCode OnDismissed(int64_t result) override;
  // The answer, when there is one.
  ResultCode OnClosed() override;

  // The answer of the button with the control id; other ids and buttons not
  // shown do nothing (0). 3 once the dialog has gone.
  ResultCode ChooseAnswer(int32_t control_id);
  // The answer of the last button shown.
  int64_t EscapeAnswer() const;
  bool IsButtonShown(int32_t control_id) const;

  // ---- fields ----
  int64_t answer = -1;  // -1 until the user answers
  vCCmdTarget* answerTarget = nullptr;  // the set-up's target; null: the opening's

 private:
  // The frame, and the dialog's own window, to the content's height.
  void FitFrame();

  CWidget* sections_[3] = {};
  int32_t shown_[3] = {};
};
