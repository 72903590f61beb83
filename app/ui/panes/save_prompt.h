#pragma once
// CTN5SavePrompt (pane 1000, "CID_ShowSavePrompt"): the modal prompt that
// asks, painting by painting, whether unsaved changes are to be saved before
// the paintings close. It names the painting it asks about; Save (Enter, Y)
// saves and closes it, Don't Save (N) closes it as it is, and the prompt
// goes on to the next changed painting, brought to the front so that the
// user sees what the question is about. Cancel (Escape) ends it at once and
// leaves the paintings not yet answered open.
//
// Set-up word A is the request kind: 0 asks about every changed painting,
// in the document list's order, the front one first; any other value about
// the front painting only. The kind goes back unchanged to the UI manager
// with the outcome, which carries on with (or drops) what asked for the
// prompt: 0xFF000021 every painting answered, the last one saved;
// 0xFF000022 every painting answered, the last one not saved; 0xFF000023
// cancelled.
//
// The prompt keeps no document between calls: it names paintings by their
// serial and asks the document manager for them each time. Main thread
// only.
#include <cstdint>

#include "app/ui/panes/pane.h"
#include "framework/core/array.h"

class CDocument;

class CTN5SavePrompt : public CTN5Pane {
 public:
  static constexpr int32_t kMessageTextId = 1001;
  static constexpr int32_t kNameTextId = 1003;
  static constexpr int32_t kSaveButtonId = 1010;
  static constexpr int32_t kDontSaveButtonId = 1011;
  static constexpr int32_t kCancelButtonId = 1012;
  // The prompt's own result beside OK (saved) and cancel (not saved).
  static constexpr int64_t kResultCancelled = 1002;

  CTN5SavePrompt();
  ~CTN5SavePrompt() override;

  // The three buttons in the button bar and the question; 0.
  ResultCode Build(int32_t setup_value, int32_t setup_record) override;
  // Collects the paintings to ask about and shows the first. With none to
  // ask about the prompt does not show (2).
  ResultCode Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) override;
  // The system cursor over the prompt; the main window asks for the user's
  // attention.
  ResultCode OnShown() override;
  ResultCode OnDismissed(int64_t result) override;
  // The outcome to the UI manager: its answer (0 when nothing is sent).
  ResultCode OnClosed() override;
  // Enter, Y and y save; N and n do not; Escape cancels (3); other keys 0.
  ResultCode OnKeyDown(CTN5Pane* pane, CWidget* widget, CWidget** handled_by, int32_t key) override;
  // A button's answer (3); 0 without a control.
  ResultCode OnButton(CTN3Control* control, Point point) override;

  // The answer of button 1010 (save), 1011 (don't save) or 1012 (cancel) for
  // the painting asked about; other ids do nothing (0). 3 once the last
  // painting has been answered and the prompt has gone; 0 otherwise,
  // including after a save that was cancelled or failed, which leaves the
  // prompt, the painting and the list as they were.
  ResultCode ChooseAnswer(int32_t control_id);
  // Makes the changed front painting, else the first one left in the list
  // (brought to the front), the one asked about, and shows its name. 6 when
  // the document manager gives no front painting.
  ResultCode ShowCurrentDocument(int32_t refresh);

  // ---- fields ----
  int32_t requestKind = -1;
  int64_t result = -1;
  vCArray<int64_t> pendingDocuments;  // serials, in the order found
  int64_t currentDocumentId = 0;

 private:
  CDocument* FrontDocument();
  void BringToFront(int64_t serial);
  void UseSystemCursor();
};
