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
inline constexpr int32_t kBody = 140101;
inline constexpr int32_t kWaitHolder = 140102;
inline constexpr int32_t kButtonGroup = 140103;
inline constexpr int32_t kWaitAccept = 140105;
inline constexpr int32_t kTextArea = 140140;
inline constexpr int32_t kAccept = 140110;
inline constexpr int32_t kCancel = 140111;
inline constexpr int32_t kLeftWidthHandle = 140120;
inline constexpr int32_t kRightWidthHandle = 140121;
inline constexpr int32_t kTailHandle = 140128;
inline constexpr int32_t kTailPicture = 140130;
inline constexpr uint32_t kStartText = 0xB2D0607Bu;
// The result of a dismissal that records the note.
inline constexpr int64_t kRecordNote = 140110;
// The tail's side and place of a note recorded without a tail handle.
inline constexpr int32_t kTailSide = 2;
inline constexpr float kTailPlace = 0.75f;
// The editor's width bounds, the text box's tallest, the room round the
// text of a plain and of a waiting note, and the tail handle's size.
inline constexpr int32_t kNarrowest = 210;
inline constexpr int32_t kWidest = 700;
inline constexpr int32_t kTallestText = 500;
inline constexpr int32_t kPlainRoom = 110;
inline constexpr int32_t kWaitingRoom = 132;
inline constexpr int32_t kHandleSize = 30;
// A pane lower than this takes no tail on its left or right side.
inline constexpr int32_t kLowestSideTail = 130;
}  // namespace bubble_editor

// The statement a note is recorded as, behind the wait prefix: text
// escaped, width and height whole, the point's coordinates, side and index
// whole, the place a real.
vCString MakeNoteBoxStatement(const vCString& text, int32_t width, int32_t height, float x, float y, int32_t side,
                              float place, int32_t index);

// Where the editor's parts stand: the content's size, the text box's
// height, whether the note waits, and the tail handle (its top left in the
// content and the side of the bubble it stands on).
struct NoteEditorLayout {
  int32_t width = 400;
  int32_t height = 130;
  int32_t textHeight = 20;
  int32_t wait = 0;
  Point tail{50, 90};
  int32_t tailSide = 2;
};
// The text box's height for its lines: one line at least, kTallestText at
// most.
int32_t NoteTextHeight(int32_t lines, int32_t line_height);
// The content's height for the text box's, held to the work area's height.
int32_t NoteEditorHeight(int32_t text_height, int32_t wait, int32_t work_area_height);
// The width a drag of a width handle by dx pixels gives: twice dx, added by
// the right handle and taken by the left, within the bounds.
int32_t NoteEditorWidthAfterDrag(int32_t width, int32_t dx, int32_t right_handle);
// After the size changed: a tail on the bottom stays 40 pixels above the
// bottom edge, one on the right at the right edge, every handle within its
// side's range; a side tail of a pane too low for one goes to the bottom.
void KeepNoteTailHandle(NoteEditorLayout* layout);
// A step of a tail drag with the pointer at that content point: the handle
// snaps to the side of the border the point lies near. A point inside, in
// a corner or on a side the pane is too low for leaves it. Whether it moved.
bool SnapNoteTailHandle(NoteEditorLayout* layout, Point pointer);
// The place along its side (0..1) the handle gives a recorded note.
float NoteTailPlace(const NoteEditorLayout& layout);
// The tail picture's variant and its top left, so that the tail's tip lies
// on the handle's centre.
Point NoteTailPicturePlace(const NoteEditorLayout& layout, Point picture_size, int32_t* variant);
// The corner of the button group: bottom right, else the first of top
// right, bottom left and top left that the tail leaves free.
Point NoteButtonsPlace(const NoteEditorLayout& layout, Point group_size);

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
  ResultCode OnUIState(const void* ui_state) override;
  ResultCode OnControlPressed(CTN3Control* control, Point point) override;
  ResultCode OnButton(CTN3Control* control, Point point) override;

  CMLTxEdWidget* GetTextBox() const { return text_; }
  const NoteEditorLayout& GetLayout() const { return layout_; }
  // Where the tail points on the painting.
  Vec2 TailOnCanvas() const;
  // A width drag's or a tail drag's step, as the drags take them.
  void DragWidthTo(int32_t width);
  bool DragTailTo(Point pointer);
  // The text box's height follows its lines again.
  void FitText();

 private:
  void RecordNote(CScriptManager* script);
  // Puts every part where the layout says and sizes the pane.
  void ApplyLayout(int32_t animate_buttons);
  void MoveButtonGroup(Point to, int32_t animate);
  void DragWidth(int32_t right_handle);
  void DragTail();

  CMLTxEdWidget* text_ = nullptr;
  NoteEditorLayout layout_;
  int32_t wait_ = 0;
  int32_t state_at_request_ = -1;
};
