/*
 * Edits a bubble note over the canvas and, when it is accepted, writes it into the script being
 * recorded. The free functions work out sizes and places from a NoteEditorLayout alone, while the
 * class keeps one such layout and carries it over to the widgets. Typing and width drags go
 * through FitText, which measures the text, sets the height, puts the tail handle back on its side
 * and then applies the layout. A tail drag changes the handle first and applies the layout
 * directly. Accept and Enter dismiss the pane with kRecordNote, Cancel and Escape with 0, and
 * OnDismissed acts on that result.
 */
#include "app/ui/panes/bubble_annotation_editor.h"

#include <algorithm>
#include <cmath>

#include "app/document/script_manager.h"
#include "app/document/script_value_text.h"
#include "app/ui/controls/control.h"
#include "app/ui/panes/pane_placement.h"
#include "app/ui/script_annotations.h"
#include "app/ui/ui_manager.h"
#include "framework/imaging/image_list.h"
#include "framework/text_widgets/mask_widget.h"
#include "framework/text_widgets/multi_line_edit.h"
#include "framework/ui/app_base.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/widget.h"
#include "platform/clock.h"
#include "platform/monitors.h"

namespace {

using namespace bubble_editor;

// The margin round the bubble's body, where the tail handle runs; the text
// box's distance from the pane's sides and top.
constexpr int32_t kBodyInset = 40;
constexpr int32_t kTextSide = 60;
constexpr int32_t kTextTop = 50;
constexpr int32_t kWaitHolderHeight = 22;
constexpr int32_t kWidthHandleInset = 44;
// The button group's distance from the pane's edges.
constexpr int32_t kButtonsInset = 8;
constexpr uint32_t kButtonsTravelMilliseconds = 150;
constexpr int32_t kGripChild = 140122;
constexpr int32_t kTailPictures = 140131;

vCString Whole(int32_t value) { return vCString(static_cast<int>(value)); }

bool IsSide(int32_t side) { return side == kBubbleTailLeft || side == kBubbleTailRight; }

// Unlike std::clamp this is defined when high lies below low, which a small layout can cause. With
// low 50 and high 20, a value of 30 gives 50 and one of 60 gives 20.
int32_t Clamped(int32_t value, int32_t low, int32_t high) { return value < low ? low : (value > high ? high : value); }

// The text box's keys: Enter and Escape end the note, which the box would
// take as a new line and as its own; any other key is the box's, and the
// box then grows with its lines.
int32_t OnNoteTextKey(void* context, CWidget* widget, CWidget** out, int32_t key) {
  auto* editor = static_cast<CTN3BubbleAnnotationEditor*>(context);
  auto* text = dynamic_cast<CMLTxEdWidget*>(widget);
  if (editor == nullptr || text == nullptr) return 0;
  // Key 13 is Enter and 27 is Escape. The pane is set to be deleted when closed, so nothing here
  // touches the editor after Dismiss.
  if (key == 13 || key == 27) {
    if (out != nullptr) *out = widget;
    (void)editor->Dismiss(0, 1, key == 13 ? kRecordNote : 0);
    return 1;
  }
  // The box takes the key first, so its line count is up to date when FitText reads it.
  const int32_t handled = text->OnKeyDown(out, key);
  editor->FitText();
  return handled;
}

// Rectangles that only share an edge do not overlap: one from 0 to 10 and one starting at 10 are
// apart.
bool Overlaps(Point a, Point a_size, Point b, Point b_size) {
  return a.x < b.x + b_size.x && b.x < a.x + a_size.x && a.y < b.y + b_size.y && b.y < a.y + a_size.y;
}

}  // namespace

// An empty text still gets the height of one line, and three lines of 16 give 48. The product is
// taken in 64 bits, so a huge line count reaches the cap and does not overflow.
int32_t NoteTextHeight(int32_t lines, int32_t line_height) {
  if (line_height < 1) line_height = 1;
  if (lines < 1) lines = 1;
  const int64_t height = static_cast<int64_t>(lines) * line_height;
  return height > kTallestText ? kTallestText : static_cast<int32_t>(height);
}

// The room added round the text is larger or smaller depending on whether the note has a wait row.
// A work area of zero or less means its height is unknown, and then nothing caps the result.
int32_t NoteEditorHeight(int32_t text_height, int32_t wait, int32_t work_area_height) {
  const int32_t height = text_height + (wait != 0 ? kWaitingRoom : kPlainRoom);
  return work_area_height > 0 && height > work_area_height ? work_area_height : height;
}

// The change is twice the pointer's way because the pane is resized about its centre: each edge
// moves by dx, so the dragged edge stays under the pointer. From 300, the right handle moved by 10
// asks for 320 and the left one moved by 10 asks for 280, before the limits.
int32_t NoteEditorWidthAfterDrag(int32_t width, int32_t dx, int32_t right_handle) {
  const int64_t change = 2 * static_cast<int64_t>(dx);
  const int64_t wanted = right_handle != 0 ? width + change : width - change;
  return static_cast<int32_t>(std::clamp<int64_t>(wanted, kNarrowest, kWidest));
}

// The tail handle is stored by its top left corner. Its side fixes one coordinate and the other is
// kept within the side: in a 300 x 200 layout a bottom tail has y 160 and x from 50 to 220, and a
// right one has x 260 and y from 50 to 120.
void KeepNoteTailHandle(NoteEditorLayout* layout) {
  if (layout == nullptr) return;
  NoteEditorLayout& l = *layout;
  // A layout too low for a tail at its side moves the tail to the right end of the bottom. This
  // happens when lines are deleted while the tail is at the left or right.
  if (IsSide(l.tailSide) && l.height < kLowestSideTail) {
    l.tailSide = kBubbleTailBottom;
    l.tail = Point{l.width - 80, l.height - 40};
  }
  switch (l.tailSide) {
    case kBubbleTailTop:
      l.tail = Point{Clamped(l.tail.x, 50, l.width - 80), 10};
      break;
    case kBubbleTailLeft:
      l.tail = Point{10, Clamped(l.tail.y, 50, l.height - 80)};
      break;
    case kBubbleTailRight:
      l.tail = Point{l.width - 40, Clamped(l.tail.y, 50, l.height - 80)};
      break;
    // A side that is none of the four is written back as the bottom, so the code after this call
    // meets only known sides.
    default:
      l.tailSide = kBubbleTailBottom;
      l.tail = Point{Clamped(l.tail.x, 50, l.width - 80), l.height - 40};
      break;
  }
}

// Puts the handle on the side whose 50 unit border the pointer is in. In a 300 x 200 layout a
// pointer at (120, 190) is past 150 and so picks the bottom. The layout is written only after
// every refusal, so a false answer leaves it as it was.
bool SnapNoteTailHandle(NoteEditorLayout* layout, Point pointer) {
  if (layout == nullptr) return false;
  NoteEditorLayout& l = *layout;
  const bool left = pointer.x < 50;
  const bool right = pointer.x > l.width - 50;
  const bool top = pointer.y < 50;
  const bool bottom = pointer.y > l.height - 50;
  const bool across = left || right;
  const bool upDown = top || bottom;
  // Inside the border, or in a corner square: the handle stays.
  if (across == upDown) return false;
  int32_t side = kBubbleTailBottom;
  if (across) {
    if (l.height < kLowestSideTail) return false;
    side = left ? kBubbleTailLeft : kBubbleTailRight;
  } else {
    side = top ? kBubbleTailTop : kBubbleTailBottom;
  }
  // The pointer marks the handle's centre, hence the half size taken off. The place this gives may
  // lie off the side's line, and KeepNoteTailHandle then brings it back on.
  const int32_t half = kHandleSize / 2;
  l.tailSide = side;
  l.tail = Point{pointer.x - half, pointer.y - half};
  KeepNoteTailHandle(&l);
  return true;
}

// The tail's place as a fraction of its side, counted from 50. With a width of 300, x 150 gives
// 100 / 200 = 0.5, and the furthest x of 220 gives 0.85, so a handle kept by KeepNoteTailHandle
// does not reach 1 at this width. A side of 100 or less would divide by zero or a negative number
// and takes the default place.
float NoteTailPlace(const NoteEditorLayout& layout) {
  float place = kTailPlace;
  if (IsSide(layout.tailSide)) {
    if (layout.height > 100) place = static_cast<float>(layout.tail.y - 50) / static_cast<float>(layout.height - 100);
  } else if (layout.width > 100) {
    place = static_cast<float>(layout.tail.x - 50) / static_cast<float>(layout.width - 100);
  }
  return std::clamp(place, 0.0f, 1.0f);
}

Point NoteTailPicturePlace(const NoteEditorLayout& layout, Point picture_size, int32_t* variant) {
  const bool across = !IsSide(layout.tailSide);
  // The half of its side the handle lies in picks the picture that leans
  // that way.
  const int32_t middle = across ? layout.width / 2 : layout.height / 2;
  const int32_t at = (across ? layout.tail.x : layout.tail.y) + kHandleSize / 2;
  // A handle exactly in the middle leans to the start.
  const bool leansToEnd = at > middle;
  if (variant != nullptr) *variant = BubbleTailVariant(layout.tailSide, leansToEnd ? 1.0f : 0.0f);
  // Where the tip lies in each picture: on its outer edge, at its start or
  // (leaning to the end) at its end.
  const Point centre{layout.tail.x + kHandleSize / 2, layout.tail.y + kHandleSize / 2};
  // The picture is placed so that its tip falls on the handle's centre. For a bottom tail with a
  // 40 x 30 picture and the centre at (100, 170), leaning to the start puts the picture at (100,
  // 140) and leaning to the end puts it at (60, 140).
  Point tip{};
  switch (layout.tailSide) {
    case kBubbleTailTop:
      tip = Point{leansToEnd ? picture_size.x : 0, 0};
      break;
    case kBubbleTailLeft:
      tip = Point{0, leansToEnd ? picture_size.y : 0};
      break;
    case kBubbleTailRight:
      tip = Point{picture_size.x, leansToEnd ? picture_size.y : 0};
      break;
    default:
      tip = Point{leansToEnd ? picture_size.x : 0, picture_size.y};
      break;
  }
  return Point{centre.x - tip.x, centre.y - tip.y};
}

Point NoteButtonsPlace(const NoteEditorLayout& layout, Point group_size) {
  const int32_t leftX = kButtonsInset;
  const int32_t rightX = layout.width - group_size.x - kButtonsInset;
  const int32_t topY = kButtonsInset;
  const int32_t bottomY = layout.height - group_size.y - kButtonsInset;
  // The order is the order of preference: bottom right, top right, bottom left, top left. The
  // buttons therefore leave their usual corner only when the tail is in the way.
  const Point corners[4] = {{rightX, bottomY}, {rightX, topY}, {leftX, bottomY}, {leftX, topY}};
  // The handle and the tail picture beside it keep a little room.
  constexpr int32_t kRoom = 8;
  const Point tail{layout.tail.x - kRoom, layout.tail.y - kRoom};
  const Point tailSize{kHandleSize + 2 * kRoom, kHandleSize + 2 * kRoom};
  for (const Point corner : corners) {
    if (!Overlaps(corner, group_size, tail, tailSize)) return corner;
  }
  // If the group meets the tail in every corner, as it may in a small layout, it takes the
  // preferred one all the same.
  return corners[0];
}

// The arguments follow a fixed order: text, size, place on the canvas, side and place of the tail,
// then the note's number. The text is quoted as a script string and the floats go through
// ExactFloatText, while whole numbers are written plainly.
vCString MakeNoteBoxStatement(const vCString& text, int32_t width, int32_t height, float x, float y, int32_t side,
                              float place, int32_t index) {
  return vCString(u"\tNoteBox(") + QuoteScriptText(text) + vCString(u", ") + Whole(width) + vCString(u", ") +
         Whole(height) + vCString(u", ") + ExactFloatText(x) + vCString(u", ") + ExactFloatText(y) + vCString(u", ") +
         Whole(side) + vCString(u", ") + ExactFloatText(place) + vCString(u", ") + Whole(index) + vCString(u")");
}

CTN3BubbleAnnotationEditor::CTN3BubbleAnnotationEditor() {
  paneId = kPaneId;
  hasCloseButton = 0;
  animate = 0;
  modal = 1;
  panelStateId = 0;
  deleteWhenClosed = 1;
}

CTN3BubbleAnnotationEditor::~CTN3BubbleAnnotationEditor() = default;

// The text area, accept and cancel have to exist in the layout or the pane is not built. The tail
// picture and the wait row's accept are optional and are passed over when absent.
ResultCode CTN3BubbleAnnotationEditor::Build(int32_t setup_value, int32_t) {
  if (contentWidget == nullptr) return kResultCreateFailed;
  CWidget* area = contentWidget->FindById(kTextArea);
  CWidget* accept = contentWidget->FindById(kAccept);
  CWidget* cancel = contentWidget->FindById(kCancel);
  if (area == nullptr || accept == nullptr || cancel == nullptr) return kResultCreateFailed;
  auto* text = new CMLTxEdWidget();
  if (text == nullptr) return kResultCreateFailed;
  text->TextStyle().colour = 0xFF222222u;
  (void)text->SetPosition(0, 0, 0);
  (void)text->SetSize(area->GetWidth(), area->GetHeight(), 0);
  text->SetVisible(1, 0);
  // The area owns the text box once it has been added; until then a failure has to destroy the box
  // here. text_ is set only after that, so it never points to a box that was thrown away.
  if (area->AddChild(text, 0) != kResultSuccess) {
    text->destroy(1);
    return kResultCreateFailed;
  }
  text->AddEventMask(kMaskKeys | kMaskLeft | kMaskMouseMove | kMaskHeartbeat, 1);
  // The handler is a plain function, so the editor travels with it as the context pointer.
  text->SetKeyDownHandler(&OnNoteTextKey, this);
  text_ = text;
  if (AddPushButton(accept, -1, 0, -1) == nullptr || AddPushButton(cancel, -1, 0, -1) == nullptr)
    return kResultCreateFailed;
  // Each handle's button is given the widget's own id as its control id, which is what
  // OnControlPressed switches on.
  for (const int32_t id : {kLeftWidthHandle, kRightWidthHandle, kTailHandle}) {
    CWidget* handle = contentWidget->FindById(id);
    if (handle == nullptr || AddBorderlessButton(handle, id, 0, -1) == nullptr) return kResultCreateFailed;
    handle->AddEventMask(handle->GetEventMask(), 1);
  }
  if (auto* picture = dynamic_cast<CMaskWidget*>(contentWidget->FindById(kTailPicture))) {
    if (vCImageList8* pictures = LoadImageList8(kTailPictures, nullptr, nullptr)) (void)picture->SetImageList(pictures);
  }
  if (CWidget* waitAccept = contentWidget->FindById(kWaitAccept)) {
    if (AddPushButton(waitAccept, -1, 0, -1) == nullptr) return kResultCreateFailed;
  }
  layout_.wait = setup_value != 0 ? 1 : 0;
  layout_.width = std::clamp(contentWidget->GetWidth(), kNarrowest, kWidest);
  layout_.tailSide = kBubbleTailBottom;
  // The y of 0 is only a start: FitText sets it to the height less 40 for a tail at the bottom.
  layout_.tail = Point{50, 0};
  FitText();
  return kResultSuccess;
}

// The steps depend on each other: the text height feeds the pane's height, the tail handle is kept
// by that height, and the widgets are placed last. It has to run after anything that changes the
// text, its width or the wait row. Without a text box it reckons with one line of 16.
void CTN3BubbleAnnotationEditor::FitText() {
  const int32_t lines = text_ != nullptr ? text_->GetLineCount() : 1;
  const int32_t lineHeight = text_ != nullptr ? text_->GetRowHeight() : 16;
  layout_.textHeight = NoteTextHeight(lines, lineHeight);
  const plat::WindowRect work = plat::SystemWorkArea();
  layout_.height = NoteEditorHeight(layout_.textHeight, layout_.wait, work.bottom - work.top);
  KeepNoteTailHandle(&layout_);
  ApplyLayout(0);
}

// Carries layout_ over to the widgets and changes nothing in it. Parts that the layout resource
// lacks are passed over. The pane's own size is set with its top and horizontal centre kept, which
// is what the doubled width drag counts on.
void CTN3BubbleAnnotationEditor::ApplyLayout(int32_t animate_buttons) {
  if (contentWidget == nullptr) return;
  const NoteEditorLayout& l = layout_;
  if (CWidget* body = contentWidget->FindById(kBody)) {
    (void)body->SetPosition(kBodyInset, kBodyInset, 0);
    (void)body->SetSize(l.width - 2 * kBodyInset, l.height - 2 * kBodyInset, 0);
  }
  const int32_t textWidth = l.width - 2 * kTextSide;
  if (CWidget* area = contentWidget->FindById(kTextArea)) {
    (void)area->SetPosition(kTextSide, kTextTop, 0);
    (void)area->SetSize(textWidth, l.textHeight, 0);
  }
  if (text_ != nullptr) (void)text_->SetSize(textWidth, l.textHeight, 0);
  if (CWidget* holder = contentWidget->FindById(kWaitHolder)) {
    (void)holder->SetPosition(kTextSide, kTextTop + l.textHeight, 0);
    (void)holder->SetSize(textWidth, kWaitHolderHeight, 0);
  }
  if (CWidget* handle = contentWidget->FindById(kLeftWidthHandle))
    (void)handle->SetPosition(kWidthHandleInset, (l.height - handle->GetHeight()) / 2, 0);
  if (CWidget* handle = contentWidget->FindById(kRightWidthHandle))
    (void)handle->SetPosition(l.width - kWidthHandleInset - handle->GetWidth(), (l.height - handle->GetHeight()) / 2, 0);
  if (CWidget* handle = contentWidget->FindById(kTailHandle)) (void)handle->SetPosition(l.tail.x, l.tail.y, 0);
  if (auto* picture = dynamic_cast<CMaskWidget*>(contentWidget->FindById(kTailPicture))) {
    // The picture's variant and its place come from the same call, since the tip lies at a
    // different corner in each variant.
    int32_t variant = 0;
    const Point at = NoteTailPicturePlace(l, Point{picture->GetWidth(), picture->GetHeight()}, &variant);
    (void)picture->SetImageIndex(variant, 0, 0);
    (void)picture->SetPosition(at.x, at.y, 0);
  }
  if (CWidget* group = contentWidget->FindById(kButtonGroup))
    MoveButtonGroup(NoteButtonsPlace(l, Point{group->GetWidth(), group->GetHeight()}), animate_buttons);
  (void)SetSize(l.width, l.height, 0, pane_anchor::kKeepTop | pane_anchor::kCentreX);
  contentWidget->InvalidateFrame(0);
}

// Moves the group in a straight line by elapsed time and not by frames, so a slow machine takes
// fewer steps in the same time. From x 10 to x 110, half of the 150 ms puts it at 60. The last
// SetPosition lands it exactly on the target, which the loop itself need not reach.
void CTN3BubbleAnnotationEditor::MoveButtonGroup(Point to, int32_t animate) {
  CWidget* group = contentWidget != nullptr ? contentWidget->FindById(kButtonGroup) : nullptr;
  if (group == nullptr) return;
  const Point from = group->GetPosition();
  CAppBase* app = GetApp();
  if (animate != 0 && app != nullptr && (from.x != to.x || from.y != to.y)) {
    const uint32_t started = plat::MillisecondClock();
    for (;;) {
      // The unsigned difference stays right when the millisecond clock wraps round to zero.
      const uint32_t elapsed = plat::MillisecondClock() - started;
      if (elapsed >= kButtonsTravelMilliseconds) break;
      const float t = static_cast<float>(elapsed) / static_cast<float>(kButtonsTravelMilliseconds);
      (void)group->SetPosition(from.x + static_cast<int32_t>(std::lround((to.x - from.x) * t)),
                               from.y + static_cast<int32_t>(std::lround((to.y - from.y) * t)), 0);
      contentWidget->InvalidateFrame(1);
      // Yielding lets other messages run, and one of them may take the content away, so it is
      // checked before the group is touched again.
      if (app->YieldToMessages(1) != kResultSuccess || contentWidget == nullptr) return;
    }
  }
  (void)group->SetPosition(to.x, to.y, 0);
}

void CTN3BubbleAnnotationEditor::DragWidthTo(int32_t width) {
  layout_.width = std::clamp(width, kNarrowest, kWidest);
  // The text box rewraps at its new width and its height follows.
  if (text_ != nullptr) {
    (void)text_->SetSize(layout_.width - 2 * kTextSide, layout_.textHeight, 0);
    (void)text_->RewrapAll();
  }
  // These two steps bring the tail along with the right edge. With the width now 300, a bottom
  // tail at x 310 is beyond 250 and goes to 220.
  if (layout_.tailSide == kBubbleTailRight) layout_.tail.x = layout_.width - 40;
  if (!IsSide(layout_.tailSide) && layout_.tail.x > layout_.width - 50) layout_.tail.x = layout_.width - 80;
  FitText();
}

bool CTN3BubbleAnnotationEditor::DragTailTo(Point pointer) {
  if (!SnapNoteTailHandle(&layout_, pointer)) return false;
  CWidget* group = contentWidget != nullptr ? contentWidget->FindById(kButtonGroup) : nullptr;
  // The group glides only when its best corner differs from where it stands now, so most steps of
  // a tail drag place everything at once.
  const bool groupMoves =
      group != nullptr &&
      NoteButtonsPlace(layout_, Point{group->GetWidth(), group->GetHeight()}) != group->GetPosition();
  ApplyLayout(groupMoves ? 1 : 0);
  return true;
}

// Runs its own message loop until the button goes up. Each width is reckoned from where the drag
// began and not from the last step, so movement beyond the narrowest or widest size is not lost:
// the edge follows again when the pointer comes back.
void CTN3BubbleAnnotationEditor::DragWidth(int32_t right_handle) {
  CAppBase* app = GetApp();
  if (app == nullptr) return;
  const int32_t startX = app->GetCursorPosition().x;
  const int32_t startWidth = layout_.width;
  while (PumpWhileButtonDown() && contentWidget != nullptr) {
    const int32_t width = NoteEditorWidthAfterDrag(startWidth, app->GetCursorPosition().x - startX, right_handle);
    // A pointer that has not changed the width causes no rewrap and no new layout.
    if (width != layout_.width) DragWidthTo(width);
  }
  // The press took the user to a handle, so the keyboard goes back to the text.
  if (text_ != nullptr) text_->SetFocus(1);
}

void CTN3BubbleAnnotationEditor::DragTail() {
  // The tail's layout is in the content's coordinates, so the pointer is read relative to the
  // content and not to the screen.
  if (contentWidget == nullptr) return;
  while (PumpWhileButtonDown() && contentWidget != nullptr) (void)DragTailTo(PointerInWidget(contentWidget));
  if (text_ != nullptr) text_->SetFocus(1);
}

// A press on a handle is a whole drag: the call returns only after the button is up and says
// Handled. Presses on the accept and cancel buttons are let through and come back through
// OnButton.
ResultCode CTN3BubbleAnnotationEditor::OnControlPressed(CTN3Control* control, Point) {
  if (control == nullptr) return kResultSuccess;
  switch (control->GetControlId()) {
    case kLeftWidthHandle:
    case kRightWidthHandle:
      DragWidth(control->GetControlId() == kRightWidthHandle ? 1 : 0);
      return kResultHandled;
    case kTailHandle:
      DragTail();
      return kResultHandled;
    default:
      return kResultSuccess;
  }
}

ResultCode CTN3BubbleAnnotationEditor::OnUIState(const void* ui_state) {
  if (ui_state == nullptr || contentWidget == nullptr) return kResultSuccess;
  // The state is read as beginning with a 32 bit colour, which tints the grips of the two width
  // handles.
  const uint32_t colour = *static_cast<const uint32_t*>(ui_state);
  for (const int32_t id : {kLeftWidthHandle, kRightWidthHandle}) {
    CWidget* handle = contentWidget->FindById(id);
    if (auto* grip = dynamic_cast<CCoWidget*>(handle != nullptr ? handle->FindById(kGripChild) : nullptr))
      grip->SetColour(colour, 1);
  }
  return kResultSuccess;
}

// The setup value says whether the playback is to wait on the note, and the record carries the
// script's state when the note was asked for, which OnDismissed compares later.
ResultCode CTN3BubbleAnnotationEditor::Setup(int32_t, int32_t, int32_t setup_value, int32_t setup_record) {
  wait_ = setup_value != 0 ? 1 : 0;
  state_at_request_ = setup_record;
  // A note the playback is to wait on has its own accept, which says so.
  layout_.wait = wait_;
  if (CWidget* holder = contentWidget != nullptr ? contentWidget->FindById(kWaitHolder) : nullptr)
    holder->SetVisible(wait_, 0);
  if (text_ != nullptr) {
    (void)text_->SetText(LoadAppString(kStartText).c_str(), 0);
    // The starting text is selected whole, so the first key typed replaces it.
    text_->SelectAllText(0);
    text_->SetFocus(1);
  }
  // Both the new text and the wait row change the height, so the fit comes after them.
  FitText();
  return kResultSuccess;
}

ResultCode CTN3BubbleAnnotationEditor::OnShown() {
  if (text_ != nullptr) text_->SetFocus(1);
  return kResultSuccess;
}

// Gives keys that come to the pane the same meaning as in the text box: Enter records, Escape
// drops the note. Any other key only refits the pane and is passed on as not handled.
ResultCode CTN3BubbleAnnotationEditor::OnKeyDown(CTN5Pane*, CWidget* widget, CWidget** handled_by, int32_t key) {
  if (key != 13 && key != 27) {
    FitText();
    return kResultSuccess;
  }
  if (handled_by != nullptr) *handled_by = widget;
  (void)Dismiss(0, 1, key == 13 ? kRecordNote : 0);
  return kResultHandled;
}

ResultCode CTN3BubbleAnnotationEditor::OnButton(CTN3Control* control, Point) {
  if (control == nullptr) return kResultSuccess;
  // Either accept button records the note; whether the playback waits on it was settled in Setup
  // and not by the button.
  if (control->GetControlId() == kAccept || control->GetControlId() == kWaitAccept) (void)Dismiss(0, 1, kRecordNote);
  if (control->GetControlId() == kCancel) (void)Dismiss(0, 1, 0);
  return kResultSuccess;
}

// The handle's centre goes from the content to the screen and from there to the canvas. It needs
// the content still in place, and without it the answer is a default point.
Vec2 CTN3BubbleAnnotationEditor::TailOnCanvas() const {
  if (contentWidget == nullptr) return Vec2{};
  // The tail's tip: the handle's centre.
  Point tip{layout_.tail.x + kHandleSize / 2, layout_.tail.y + kHandleSize / 2};
  contentWidget->LocalToScreen(&tip);
  Vec2 at;
  (void)ScreenPointOnCanvas(const_cast<CTN3BubbleAnnotationEditor*>(this), tip, &at);
  return at;
}

void CTN3BubbleAnnotationEditor::RecordNote(CScriptManager* script) {
  const vCString typed = text_ != nullptr ? text_->GetTextString() : vCString();
  // An accepted note without text leaves no trace: no number is used and no line is written.
  if (typed.IsEmpty()) return;
  const int32_t width = text_ != nullptr ? text_->GetWidth() : 200;
  const int32_t height = text_ != nullptr ? text_->GetHeight() : 100;
  const Vec2 at = TailOnCanvas();
  const int32_t side = layout_.tailSide;
  const float place = NoteTailPlace(layout_);
  int32_t index = -1;
  // Only a note the playback does not wait on takes the next number and is shown at once. A
  // waiting note is written with the index -1 and leaves the counter alone.
  if (wait_ == 0) {
    index = script->noteCounter++;
    CTN3BubbleAnnotationData note(index, typed);
    note.recorded = 1;
    note.position = at;
    note.size = Vec2{static_cast<float>(width), static_cast<float>(height)};
    note.tailSide = side;
    note.tailPlace = place;
    CTN3UIManager* ui = GetOwner();
    // The line is written only for a note that could be shown, so the script does not get a note
    // that failed here.
    if (ui == nullptr || ui->ShowBubbleAnnotation(&note) != kResultSuccess) return;
  }
  vCString line;
  // The wait prefix goes before the statement in the same line.
  script->WriteWaitPrefix(line);
  (void)script->WriteEventLine(line + MakeNoteBoxStatement(typed, width, height, at.x, at.y, side, place, index));
}

// The note is written before the script is unpaused. Unpausing happens on cancel too, because the
// pause belongs to the editor being open and not to the note.
ResultCode CTN3BubbleAnnotationEditor::OnDismissed(int64_t result) {
  CTN3UIManager* ui = GetOwner();
  CScriptManager* script = ui != nullptr ? ui->GetFrontScriptManager() : nullptr;
  if (script == nullptr) return kResultSuccess;
  if (result == kRecordNote) RecordNote(script);
  // A recording the author had paused stays paused.
  if (state_at_request_ != kScriptRecordingPaused) script->SetPaused(0);
  return kResultSuccess;
}
