#pragma once
// CTN3BubbleAnnotationEditor (pane 140100): the note an author adds while a
// script records. The note's text is typed into its box; Enter or the
// accept button records it as a NoteBox statement with its tail on the
// painting under the editor's tail corner, Escape or cancel drops it. A note
// the playback is to wait on is only written; any other is shown at once as
// a bubble the viewer's click closes, and written with its number. The
// recording paused for the editor goes on afterwards, unless the author had
// paused it before.
//
// Main thread only.
#include <cstdint>

#include "app/ui/panes/pane.h"
#include "framework/core/geometry.h"
#include "framework/core/wide_string.h"

class CMLTxEdWidget;
class CScriptManager;

namespace bubble_editor {
inline constexpr int32_t kPaneId = 140100;
inline constexpr int32_t kTextArea = 140140;
inline constexpr int32_t kAccept = 140110;
inline constexpr int32_t kCancel = 140111;
inline constexpr uint32_t kStartText = 0xB2D0607Bu;
// The result of a dismissal that records the note.
inline constexpr int64_t kRecordNote = 140110;
// The tail's corner in the editor: the bottom edge, three quarters along.
inline constexpr int32_t kTailSide = 2;
inline constexpr float kTailPlace = 0.75f;
}  // namespace bubble_editor

// The statement a note is recorded as, behind the wait prefix: text
// escaped, width and height whole, the point's coordinates, side and index
// whole, the place a real.
vCString MakeNoteBoxStatement(const vCString& text, int32_t width, int32_t height, float x, float y, int32_t side,
                              float place, int32_t index);

class CTN3BubbleAnnotationEditor : public CTN5Pane {
 public:
  CTN3BubbleAnnotationEditor();
  ~CTN3BubbleAnnotationEditor() override;

  // The text box in its area and the two buttons; 24 without them.
  ResultCode Build(int32_t setup_value, int32_t setup_record) override;
  ResultCode OnKeyDown(CTN5Pane* pane, CWidget* widget, CWidget** handled_by, int32_t key) override;
  // The wait mode and the script's state at the request; the starting text,
  // wholly selected, with the keyboard.
  ResultCode Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) override;
  ResultCode OnDismissed(int64_t result) override;
  ResultCode OnShown() override;
  ResultCode OnButton(CTN3Control* control, Point point) override;

  CMLTxEdWidget* GetTextBox() const { return text_; }
  // Where the tail's corner stands on the painting.
  Vec2 TailOnCanvas() const;

 private:
  void RecordNote(CScriptManager* script);

  CMLTxEdWidget* text_ = nullptr;
  int32_t wait_ = 0;
  int32_t state_at_request_ = -1;
};
