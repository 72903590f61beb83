// The layer pane's gestures and menus: selecting and renaming a layer, the
// visibility buttons, a row or a group dragged to another place in the list
// (the list scrolling while the row is held beyond it), the opacity dial,
// the list scrolled by hand, and the pop-up menus of rows, badges and the
// pane with the commands their entries run.
#include <algorithm>
#include <cstdlib>

#include "app/layers/layer_base.h"
#include "app/layers/layer_manager.h"
#include "app/layers/layer_transform_services.h"
#include "app/ui/command_table.h"
#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/scroll_bar.h"
#include "app/ui/menu_manager.h"
#include "app/ui/panes/layer_pane.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_messages.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/string_table.h"
#include "framework/core/text_list.h"
#include "framework/ui/app_base.h"
#include "framework/ui/app_win.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_resource.h"
#include "framework/ui/window_base.h"
#include "platform/clock.h"
#include "platform/events.h"

using namespace layer_pane;

namespace {

constexpr uint32_t kTransformSessionQuery = 0xFF001148u;  // out: non-zero while a session runs
constexpr uint32_t kEndTransform = 0xFF001147u;           // flagged, 1: end the session
constexpr uint32_t kCurrentToolQuery = 0xFF00003Bu;
constexpr uint32_t kSelectTool = 0xFF000039u;

namespace cmd {
constexpr CommandId kAddNewLayer = 0xB2DFA055u;
constexpr CommandId kAddLayerGroup = 0xB2DFA063u;
constexpr CommandId kSetLayerOpacity = 0xB2DFA065u;
constexpr CommandId kSetLayerName = 0xB2DFA066u;
constexpr CommandId kToggleLayerVisibility = 0xB2DFA069u;
constexpr CommandId kSelectLayerContents = 0xB2DFA130u;
constexpr CommandId kTransformSpecificLayer = 0xB2DFA19Eu;
constexpr CommandId kToggleSpecificLayerGroupOpen = 0xB2DFA1A0u;
constexpr CommandId kDeleteSpecificLayer = 0xB2DFA1A2u;
constexpr CommandId kMergeSpecificGroup = 0xB2DFA1A8u;
constexpr CommandId kDuplicateLayerWithLayerOp = 0xB2DFA1AAu;
constexpr CommandId kSelectSpecificLayer = 0xB2DFA1ACu;
constexpr CommandId kSetSpecificLayerOpacity = 0xB2DFA1ADu;
constexpr CommandId kSetSpecificLayerName = 0xB2DFA1AEu;
constexpr CommandId kToggleSpecificLayerVisible = 0xB2DFA1AFu;
constexpr CommandId kRasteriseSpecificLayer = 0xB2DFA1B1u;
constexpr CommandId kMoveSpecificLayer = 0xB2DFA1B4u;
constexpr CommandId kSpecificLayerEditEffects = 0xB2DFA1B9u;
constexpr CommandId kTextTool = 0xB2DFA07Du;
}  // namespace cmd

// The group menu's entries.
constexpr int32_t kGroupVisible = static_cast<int32_t>(0xB2D05F2Bu);
constexpr int32_t kGroupOpen = static_cast<int32_t>(0xB2D05F2Cu);
constexpr int32_t kGroupNameEntry = static_cast<int32_t>(0xB2D05F2Du);
constexpr int32_t kGroupOpacity = static_cast<int32_t>(0xB2D05F2Eu);
constexpr int32_t kGroupNewLayer = static_cast<int32_t>(0xB2D05F2Fu);
constexpr int32_t kGroupDelete = static_cast<int32_t>(0xB2D05F30u);
constexpr int32_t kGroupDuplicate = static_cast<int32_t>(0xB2D05F31u);
constexpr int32_t kGroupMerge = static_cast<int32_t>(0xB2D05F32u);
constexpr int32_t kGroupTransform = static_cast<int32_t>(0xB2D05F33u);
constexpr int32_t kGroupMenuTitle = static_cast<int32_t>(0xB2DFA244u);
constexpr int32_t kMenuSeparator = static_cast<int32_t>(0xB2DFA219u);
// The sticker and text menus' entries.
constexpr int32_t kStickerTransform = static_cast<int32_t>(0xB2D05F34u);
constexpr int32_t kStickerRasterise = static_cast<int32_t>(0xB2D05F35u);
constexpr int32_t kTextEdit = static_cast<int32_t>(0xB2D05F36u);
constexpr int32_t kTextRasterise = static_cast<int32_t>(0xB2D05F37u);
// ShowLayerMenu's caller in OnButton appends these three to the single-sticker menu, and
// OnMenuChoice walks the same array to recognise them, so a value added here must also be added to
// the braced list in OnButton.
constexpr int32_t kStickerChoices[] = {static_cast<int32_t>(0xB2D0602Cu), static_cast<int32_t>(0xB2D0602Du),
                                       static_cast<int32_t>(0xB2D0602Eu)};
constexpr int32_t kListSeparator = static_cast<int32_t>(0xB2D05E19u);
constexpr uint32_t kAddFailedText = 0xB2D05EF9u;  // "The layer could not be changed."
constexpr int32_t kStickerManagerMenu = 128750;

// The layer index is kept in the row widget's user data. A drag reads it once at its start, so the
// number stays that of the pressed row while the interface runs.
int32_t IndexOfRow(const CWidget* widget) { return static_cast<int32_t>(widget->GetUserData(kIndexWord)); }

vCString TextOf(uint32_t id) {
  vCString text;
  GetResourceString(text, id, 0);
  return text;
}

// The 16-bit generator the drag's decoration draws from.
class DragRandom {
 public:
  // The seed is made odd, so clock values 1000 and 1001 both start from 1001 and give the same
  // sequence.
  explicit DragRandom(uint32_t seed) : state_(seed | 1u) {}
  uint16_t Next() {
    state_ = state_ * 1103515245u + 12345u;
    // The upper half of the state is handed out because the low bits of such a generator repeat in
    // very short cycles; the lowest one merely alternates. DragLayerRow tests the low four bits of
    // this result, which are bits 16 to 19 of the state.
    return static_cast<uint16_t>(state_ >> 16);
  }

 private:
  uint32_t state_;
};

// One step of the interface while the press goes on. A press or release
// already waiting ends it, even while the button is down again: a press the
// program took late (a loaded machine) must not run on into the next click,
// which would then never reach its button (a double click lost).
bool PumpWhileHeld() {
  constexpr uint32_t kLastButtonMessage = 0x209u;
  plat::Message waiting;
  // The last argument leaves the message in the queue. That matters twice: the press or release
  // still reaches its widget later, and FollowDrag's scrolling loop and the drag loop around it
  // both see it and end one after the other.
  if (plat::PeekMessage(waiting, nullptr, plat::kLeftDownMessage, kLastButtonMessage, false)) return false;
  return PumpWhileButtonDown();
}

// The release of the press a gesture follows, seen by the widget that holds
// the pointer: the gesture ends there. A program that takes a press late (a
// loaded machine) may take the release and the next press in the same step
// of the interface: that press reaches the holding widget, not its button,
// and is told here.
class ReleaseWatch {
 public:
  // The widget's handlers, their contexts and its event mask are read here before the body
  // replaces them. Declare a watch after the WidgetCapture of the same widget: it is then
  // destroyed first, and the widget has its own handlers back before the capture goes.
  explicit ReleaseWatch(CWidget* widget)
      : widget_(widget),
        previous_up_(widget->GetHandlerFunction(kEventLeftUp)),
        previous_up_context_(widget->GetHandlerContext(kEventLeftUp)),
        previous_down_(widget->GetHandlerFunction(kEventLeftDown)),
        previous_down_context_(widget->GetHandlerContext(kEventLeftDown)),
        previous_message_(widget->GetHandlerFunction(kEventMessage)),
        previous_message_context_(widget->GetHandlerContext(kEventMessage)),
        previous_mask_(widget->GetEventMask()) {
    // The earlier handlers are put aside, not called in turn, so the widget's own answer to these
    // events rests until the watch is destroyed.
    widget_->SetLeftUpHandler(&ReleaseWatch::OnRelease, this);
    widget_->SetLeftDownHandler(&ReleaseWatch::OnPress, this);
    // A press outside the holding widget reaches it as a message.
    widget_->SetMessageHandler(&ReleaseWatch::OnMessage, this);
    // Without these mask bits a widget that did not listen for the left button or for messages
    // might not be told of the release at all.
    widget_->AddEventMask(kMaskLeft | kMaskMessage, 0);
  }
  ~ReleaseWatch() {
    widget_->SetLeftUpHandler(reinterpret_cast<PointHandler>(previous_up_), previous_up_context_);
    widget_->SetLeftDownHandler(reinterpret_cast<PointHandler>(previous_down_), previous_down_context_);
    widget_->SetMessageHandler(reinterpret_cast<MessageHandler>(previous_message_), previous_message_context_);
    // Clears just the bits the constructor really added. If the widget already had kMaskLeft, that
    // bit stays and kMaskMessage alone is taken away.
    widget_->ClearEventMask((kMaskLeft | kMaskMessage) & ~previous_mask_);
  }
  ReleaseWatch(const ReleaseWatch&) = delete;
  ReleaseWatch& operator=(const ReleaseWatch&) = delete;
  bool Released() const { return released_; }
  // Given to FollowDrag, whose scrolling loop runs the interface itself and must notice the
  // release without knowing the watch. The pointer is good for as long as the watch lives.
  const bool* Flag() const { return &released_; }
  bool PressedAgain() const { return pressed_again_; }

 private:
  static int32_t OnRelease(void* watch, CWidget*, CWidget**, Point) {
    // Only watched: a release told again before a new press (the backdrop
    // does so) must let that press go on.
    static_cast<ReleaseWatch*>(watch)->released_ = true;
    return 0;
  }
  static int32_t OnPress(void* watch, CWidget*, CWidget**, Point) {
    auto* self = static_cast<ReleaseWatch*>(watch);
    // The press counts as a new one if a release came before it; a repeat of the press that began
    // the gesture changes nothing.
    if (self->released_) self->pressed_again_ = true;
    return 1;
  }
  static int32_t OnMessage(void* watch, CWidget* widget, uint32_t message, CWidget*, int32_t low, int32_t high) {
    if (message == kPressedOutsideLeft) return OnPress(watch, widget, nullptr, Point{low, high});
    return 0;
  }

  CWidget* widget_;
  WidgetHandlerFunction previous_up_;
  void* previous_up_context_;
  WidgetHandlerFunction previous_down_;
  void* previous_down_context_;
  WidgetHandlerFunction previous_message_;
  void* previous_message_context_;
  uint32_t previous_mask_;
  bool released_ = false;
  bool pressed_again_ = false;
};

bool AltHeld() {
  // IsAltDown is reached through CAppWin, while GetApp returns the base type. An application
  // object of another kind, or none, counts as Alt not held.
  auto* app = dynamic_cast<CAppWin*>(GetApp());
  return app != nullptr && app->IsAltDown() != 0;
}

bool ControlHeld() {
  CAppBase* app = GetApp();
  return app != nullptr && app->IsControlDown() != 0;
}

CBackdrop* MainWindowBackdrop() {
  CWindowBase* window = GetMainWindow();
  return window != nullptr ? dynamic_cast<CBackdrop*>(window->GetBackdrop()) : nullptr;
}

void RefreshMainBackdrop() {
  if (CBackdrop* backdrop = MainWindowBackdrop()) backdrop->Refresh();
}

}  // namespace

// ---- routing the row buttons ----

ResultCode CTN3LayerPane::RouteRowControl(uint32_t message, CTN3Control* control, int32_t low, int32_t high) {
  // The point arrives as a pointer split over the two message words. Without one, (0, 0) is used,
  // and a drag then holds the ghost by its top edge, because point.y is the grab offset.
  const Point* given = PointerFromParam<const Point>(low, high);
  const Point point = given != nullptr ? *given : Point{};
  // The handlers below may run the interface in a loop for as long as the button is held, so
  // another row message can come in before this one is done. A counter, unlike a flag, stays above
  // zero until the outermost call has returned. A new path out of this function must lower it too.
  ++gestureDepth_;
  ResultCode answer = kResultSuccess;
  switch (message) {
    case pane_msg::kControlPressed:
      answer = OnControlPressed(control, point);
      break;
    case pane_msg::kControlClicked:
      answer = OnButton(control, point);
      break;
    case pane_msg::kControlRightClicked:
      answer = OnControlRightClicked(control, point);
      break;
    // Whatever is not one of the three messages above is taken as a double click, so a caller must
    // not route other messages here.
    default:
      answer = OnControlDoubleClicked(control, point);
      break;
  }
  --gestureDepth_;
  // 2 is answered as it is; the base's own step then meets no control and
  // answers 0 for the rest.
  return answer == kResultHandled ? kResultHandled : kResultSuccess;
}

bool CTN3LayerPane::TransformActive() {
  // Starts at zero, so a query that nobody answers reads as no session running.
  int32_t active = 0;
  Query(kTransformSessionQuery, &active);
  return active != 0;
}

// Ends the session by having the interface prepare for kNoCommand: the preparation is wanted, and
// no command is run after it.
void CTN3LayerPane::EndTransformByCommand() {
  if (CTN3UIManager* ui = GetAppUIManager()) (void)ui->PrepareCommand(kNoCommand);
}

bool CTN3LayerPane::EndsTransform() {
  // True tells the caller that this click was spent on ending the session. The callers then return
  // at once, so the first click during a transform does not also press the button under it.
  if (!TransformActive()) return false;
  EndTransformByCommand();
  return true;
}

// ---- presses ----

ResultCode CTN3LayerPane::OnControlPressed(CTN3Control* control, Point point) {
  if (control == nullptr || control->GetWidget() == nullptr) return 3;
  const int32_t id = control->GetWidget()->GetResourceId();
  // Just these three follow the pointer from the press on. The other buttons do their work in
  // OnButton, when the click is complete.
  if (id != kLayerRow && id != kOpacityButton && id != kGroupRow) return kResultSuccess;
  // The session's own press goes on; its click ends the session.
  if (TransformActive()) return 3;
  switch (id) {
    case kLayerRow:
      // The row is selected and redrawn before the drag loop starts, so the press shows at once,
      // whether or not it grows into a drag.
      Run(cmd::kSelectSpecificLayer, control->GetControlId(), 1);
      Redraw(contentWidget);
      return DragLayerRow(control, point);
    case kOpacityButton:
      return DragOpacity(control, point);
    default:
      return DragGroupRow(control, point);
  }
}

CImWidget* CTN3LayerPane::AddGhost(CWidget* row, int32_t pointer_y) {
  auto* ghost = new CImWidget();
  if (ghost == nullptr) return nullptr;
  Point place{0, 0};
  // The row's corner goes from its own coordinates to the root's and from there to the viewport's,
  // since the ghost is a child of the viewport and must not move when the list scrolls.
  row->LocalToRoot(&place);
  viewport_->RootToLocal(&place);
  ghost->SetSize(row->GetWidth(), row->GetHeight(), 0);
  // Centred on the pointer for a start: with a row 40 high and the pointer at 100 the top is 80.
  // FollowDrag, called in the same pass, then puts it where the row was grabbed.
  ghost->SetPosition(place.x, pointer_y - row->GetHeight() / 2, 0);
  ghost->SetColour(shade != 0 ? 0xFF606060u : 0xFFB0B0B0u, 0);
  ghost->SetOpacity(80, 0);
  ghost->SetVisible(1, 0);
  if (viewport_->AddChild(ghost, 0) != kResultSuccess) return nullptr;  // the viewport deleted it
  ghost->MakeFirstChild(0);
  return ghost;
}

CWidget* CTN3LayerPane::NewDropMarker() {
  // The marker comes back without a parent. The drag adds it to the list, because it marks a place
  // between rows and has to scroll with them.
  CWidget* marker = CreateWidgetByName(vCString(u"LayerDropMarker"), nullptr);
  if (marker == nullptr) return nullptr;
  if (shade != 0) {
    if (auto* coloured = dynamic_cast<CCoWidget*>(marker)) coloured->SetColour(0xFFFFFFFFu, 0);
  }
  marker->SetVisible(1, 0);
  return marker;
}

void CTN3LayerPane::FollowDrag(CImWidget* ghost, CWidget* marker, int32_t grab_y, const bool* released) {
  // grab_y is the pointer's offset inside the row at the press. Subtracting it keeps the same spot
  // of the ghost under the pointer: pointer at 130, grabbed at 12, top at 118.
  ghost->SetY(PointerInWidget(viewport_).y - grab_y, 0);
  auto beyond = [&]() -> int32_t {
    // The ghost's edges decide, not the pointer, so scrolling starts as soon as part of the ghost
    // leaves the viewport.
    if (ghost->GetFrame().top < 0) return -1;
    if (ghost->GetFrame().bottom > viewport_->GetHeight()) return 1;
    return 0;
  };
  const int32_t side = beyond();
  // A list that fits its viewport has nowhere to scroll to, so the ghost may hang outside and the
  // marker is simply placed as usual.
  if (side != 0 && list_->GetHeight() > viewport_->GetHeight()) {
    // Held beyond the list: it scrolls a step each 20 ms, faster and faster.
    const int32_t lowest = viewport_->GetHeight() - list_->GetHeight();
    int32_t steps = 0;
    uint32_t last = plat::MillisecondClock();
    // This loop runs the interface itself, so it must look at the release too; the caller's test
    // is not reached meanwhile. It also ends when the ghost comes back inside or crosses to the
    // other side, and the speed starts again from the first step next time.
    while (beyond() == side && !*released && PumpWhileHeld()) {
      const uint32_t now = plat::MillisecondClock();
      // The unsigned difference stays right when the clock wraps: from 0xFFFFFFF0 to 0x00000004 it
      // is 20.
      if (now - last >= 20) {
        last = now;
        const int32_t speed = AutoScrollStep(++steps);
        // The list's top runs from lowest to 0. With a viewport of 300 and a list of 500, lowest
        // is -200: held above, a step of 10 takes -150 to -140 and stops at 0; held below, it
        // takes -195 to -200, not to -205.
        const int32_t y = side < 0 ? std::min(0, list_->GetFrame().top + speed)
                                   : std::max(lowest, list_->GetFrame().top - speed);
        list_->SetY(y, 0);
        if (scrollBar_ != nullptr) scrollBar_->PlaceThumb(0);
        // The list has moved under a pointer that may be standing still, so the gap the pointer is
        // over has changed.
        if (marker != nullptr) PlaceDropMarker(marker);
        Redraw(contentWidget);
      }
      // Outside the 20 ms test, so that the loop condition judges the pointer's latest place even
      // between two scrolling steps.
      ghost->SetY(PointerInWidget(viewport_).y - grab_y, 0);
    }
  } else if (marker != nullptr) {
    PlaceDropMarker(marker);
  }
  Redraw(contentWidget);
}

ResultCode CTN3LayerPane::DragLayerRow(CTN3Control* control, Point point) {
  ChangeValue(kEndTransform, 1);
  CWidget* row = control->GetWidget();
  CWidget* thumbnail = row->FindById(kThumbnail);
  CWidget* holder = row->FindById(kButtonHolder);
  CWidget* decoration = row->FindById(kDecoration);
  const int32_t count = LayerCount();
  // The press has already selected the row, so a row without the parts a drag needs still answers
  // as a plain click.
  if (thumbnail == nullptr || viewport_ == nullptr || list_ == nullptr || decoration == nullptr) return kResultSuccess;
  const int32_t index = IndexOfRow(row);
  DragRandom random(plat::MillisecondClock());
  CImWidget* ghost = nullptr;
  CWidget* marker = nullptr;
  bool abandoned = false;
  bool pressed_again = false;
  {
    WidgetCapture capture(thumbnail);
    ReleaseWatch release(thumbnail);
    const int32_t press_y = PointerInWidget(viewport_).y;
    while (!release.Released() && PumpWhileHeld()) {
      const Point pointer = PointerInWidget(viewport_);
      // A lone layer has nowhere to go, yet the loop goes on so that the release, or a second
      // press, is still noticed.
      if (count < 2) continue;
      if (ghost == nullptr) {
        // Movement equal to the threshold is still a click here; it has to be exceeded.
        // DragOpacity differs: there reaching the threshold is enough.
        if (std::abs(pointer.y - press_y) <= kDragThreshold) continue;
        ghost = AddGhost(row, pointer.y);
        if (ghost == nullptr) {
          abandoned = true;
          break;
        }
        if (holder != nullptr) holder->SetOpacity(0, 0);
        marker = NewDropMarker();
        if (marker == nullptr) {
          viewport_->DeleteChild(ghost, 0);
          Redraw(contentWidget);
          return kResultSuccess;
        }
        // The low four bits take 16 values and one of them shows the decoration, so it appears in
        // about one drag of sixteen.
        decoration->SetVisible((random.Next() & 0xFu) == 10u ? 1 : 0, 0);
        thumbnail->SetVisible(0, 0);
        // If the list refuses the marker, the drag goes on without one; the later steps test the
        // pointer for null.
        if (list_->AddChild(marker, 0) != kResultSuccess) marker = nullptr;
      }
      FollowDrag(ghost, marker, point.y, release.Flag());
    }
    // Copied out because the watch ends with this block, while the double click below must be
    // handled after the capture and the watched handlers are gone.
    pressed_again = release.PressedAgain();
  }
  if (ghost == nullptr) {
    // The second press of a double click taken with the first one's release.
    if (!abandoned && pressed_again) {
      OnControlDoubleClicked(control, point);
      return kResultHandled;
    }
    // The command is given no index. It relies on OnControlPressed having made this row the
    // selected layer before the drag loop began.
    if (!abandoned && ControlHeld()) Run(cmd::kSelectLayerContents, 0, 0);
    return kResultSuccess;
  }
  // The drop is read from where the pointer is now, in the list's coordinates, so a list scrolled
  // during the drag is already taken into account.
  const int32_t target = DropIndexAt(PointerInWidget(list_).y, row);
  viewport_->DeleteChild(ghost, 0);
  if (marker != nullptr) list_->DeleteChild(marker, 0);
  decoration->SetVisible(0, 0);
  // Nothing is moved, so nothing rebuilds the row, and the parts hidden for the drag must be shown
  // again here.
  if (target == index) {
    if (holder != nullptr) holder->SetOpacity(255, 0);
    thumbnail->SetVisible(1, 0);
    Redraw(contentWidget);
    return kResultSuccess;
  }
  // The target is a gap counted while the layer is still in the list. Taking the layer out lowers
  // the places above it by one: layer 2 dropped at 5 ends at 4, while dropped at 1 it ends at 1.
  LayerPairRecord request{index, 0, index < target ? target - 1 : target};
  {
    // Both backdrops are held just for the move. The inner block lets them go before the rows are
    // rebuilt and redrawn below.
    HoldBackdrop main_hold(MainWindowBackdrop());
    HoldBackdrop row_hold(dynamic_cast<CBackdrop*>(row->GetRootBackdrop()));
    Run(cmd::kMoveSpecificLayer, ParamFromPointer(&request), 1);
  }
  // The move's broadcast may already have rebuilt the list; the row found
  // again is what the user sees.
  LayerHierarchyInfo moved;
  if (!Describe(request.second, &moved)) {
    thumbnail->SetVisible(1, 0);
    Redraw(contentWidget);
    return kResultHandled;
  }
  // The moved layer is known by its new index from here on. The rows are rebuilt before the
  // scrolling, since ScrollToRow needs a row that stands for that index.
  Run(cmd::kSelectSpecificLayer, request.second, 1);
  RebuildRows(0, 0);
  ScrollToRow(request.second, 0, 0);
  Redraw(contentWidget);
  RefreshMainBackdrop();
  return kResultHandled;
}

// A group's contents lie at lower indices than its header, and its closing marker below them. The
// walk goes down from the header and compares groupIndex, so the markers of nested groups are
// passed over: header 7 with marker 1, around a header 5 with marker 3, gives 1. The answer is -1
// for no marker, for a layer that cannot be described and for group 0, which has nothing beneath
// it.
int32_t CTN3LayerPane::ClosingMarkerOf(int32_t group) {
  for (int32_t i = group - 1; i >= 0; --i) {
    LayerHierarchyInfo info;
    if (!Describe(i, &info)) return -1;
    if (info.layerType == kLayerTypeGroupEnd && info.groupIndex == group) return i;
  }
  return -1;
}

ResultCode CTN3LayerPane::DragGroupRow(CTN3Control* control, Point point) {
  CWidget* row = control->GetWidget();
  if (viewport_ == nullptr || list_ == nullptr) return kResultSuccess;
  const int32_t group = IndexOfRow(row);
  const int32_t count = LayerCount();
  CImWidget* ghost = nullptr;
  CWidget* marker = nullptr;
  int32_t closing = -1;
  {
    WidgetCapture capture(row);
    ReleaseWatch release(row);
    const int32_t press_y = PointerInWidget(viewport_).y;
    while (!release.Released() && PumpWhileHeld()) {
      const Point pointer = PointerInWidget(viewport_);
      if (count < 2) continue;
      if (ghost == nullptr) {
        if (std::abs(pointer.y - press_y) <= kDragThreshold) continue;
        // Only a group with its closing marker moves as a whole.
        closing = group >= 1 ? ClosingMarkerOf(group) : -1;
        // Nothing has been drawn or hidden yet, so the drag can be given up here without putting
        // anything back; the capture and the watch end by themselves.
        if (closing < 0) return kResultSuccess;
        ghost = AddGhost(row, pointer.y);
        if (ghost == nullptr) return kResultSuccess;
        marker = NewDropMarker();
        if (marker == nullptr) {
          viewport_->DeleteChild(ghost, 0);
          return kResultSuccess;
        }
        if (list_->AddChild(marker, 0) != kResultSuccess) marker = nullptr;
      }
      FollowDrag(ghost, marker, point.y, release.Flag());
    }
  }
  // A press that never became a drag is answered as success, which leaves room for its click;
  // OnButton then opens or closes the group.
  if (ghost == nullptr) return kResultSuccess;
  int32_t target = DropIndexAt(PointerInWidget(list_).y, row);
  viewport_->DeleteChild(ghost, 0);
  if (marker != nullptr) list_->DeleteChild(marker, 0);
  // A drop inside the group's own span moves nothing.
  if (target <= group && target >= closing) target = group;
  if (target == group) {
    Redraw(contentWidget);
    return kResultHandled;
  }
  if (target < group) {
    // The interface ran during the drag and the layers may have changed, so the marker is looked
    // up again before the span is worked out.
    closing = ClosingMarkerOf(group);
    if (closing < 0) return kResultCreateFailed;
    // The drop gives the place of the span's lowest layer, but the request names the header's. For
    // header 7, marker 3 and a drop at 1, the header goes to 5 and the five layers fill 1 to 5.
    target += group - closing;
  }
  // Going up, the one-place correction is the same as for a single layer: header 7 dropped at 10
  // ends at 9. Going down, the target computed above is still below the old header and is used as
  // it is.
  LayerPairRecord request{group, 0, group < target ? target - 1 : target};
  {
    HoldBackdrop main_hold(MainWindowBackdrop());
    HoldBackdrop row_hold(dynamic_cast<CBackdrop*>(row->GetRootBackdrop()));
    Run(cmd::kMoveSpecificLayer, ParamFromPointer(&request), 1);
  }
  ScrollToRow(request.second, 0, 1);
  Redraw(contentWidget);
  RefreshMainBackdrop();
  return kResultHandled;
}

ResultCode CTN3LayerPane::DragOpacity(CTN3Control* control, Point) {
  CWidget* widget = control->GetWidget();
  const int32_t index = control->GetControlId();
  // Either lock forbids the change. The interface is told, for the user to learn of it, and the
  // press is reported as handled, so no drag starts. A layer that gives no answer counts as
  // unlocked.
  if (LayerFloat(kMessageLockAll, index, 0.0f) != 0.0f || LayerFloat(kMessagePreservePixels, index, 0.0f) != 0.0f) {
    SendToUIManagerFlagged(kMessageLayerLocked, this, 0, 0);
    return kResultHandled;
  }
  float opacity = LayerFloat(kMessageLayerOpacity, index, 1.0f);
  // If this widget is already the top modal one, no second loop is started inside the first.
  if (TopModalWidget() == widget) return kResultHandled;
  // The row is the button's grandparent; without a parent it stays null.
  CWidget* row = widget->GetParent() != nullptr ? widget->GetParent()->GetParent() : nullptr;
  bool started = false;
  {
    WidgetCapture capture(widget);
    ReleaseWatch release(widget);
    control->ForceHighlight(1, 1, 0);
    // Screen-wide or not, the origin does not matter here, as long as the press and the moves are
    // measured alike: just differences are used.
    const int32_t press_y = PointerInWidget(nullptr).y;
    int32_t previous = press_y;
    while (!release.Released() && PumpWhileHeld()) {
      const int32_t y = PointerInWidget(nullptr).y;
      if (!started) {
        if (std::abs(y - press_y) < kOpacityDragThreshold) continue;
        started = true;
        // The dial counts from the threshold itself, not from wherever the
        // pointer was first seen past it: a busy program sees the pointer
        // late, and the pixels beyond the threshold must still count.
        previous = y > press_y ? press_y + kOpacityDragThreshold : press_y - kOpacityDragThreshold;
      }
      if (y == previous) continue;
      // Each move builds on the value of the one before, from the last seen position to the new
      // one, so the pixels must be counted once each; that is why previous is set right after.
      opacity = DraggedOpacity(opacity, previous, y);
      previous = y;
      UpdateOpacityDial(opacity, index, 1, row);
    }
    // The final value is sent to the layer once, after the button is up. A press that stayed
    // within the threshold sends nothing.
    if (started) {
      LayerPropertyParam record;
      record.index = index;
      record.SetFloat(opacity);
      Change(kMessageLayerOpacity, &record);
    }
    RefreshMainBackdrop();
    // Pairs with ForceHighlight above; a new way out of this block must release the highlight as
    // well.
    control->ReleaseHighlight();
  }
  if (CTN3UIManager* ui = GetAppUIManager()) {
    if (ui->GetRecordingScriptManager() != nullptr) {
      ui->RecordLayerProp(cmd::kSetSpecificLayerOpacity, static_cast<uint32_t>(index), opacity);
    }
  }
  // A real drag is reported as handled. A press without one is a click, for which OnButton runs
  // the opacity command.
  return started ? kResultHandled : kResultSuccess;
}

ResultCode CTN3LayerPane::DragScrollList() {
  if (EndsTransform()) return kResultSuccess;
  if (list_ == nullptr || viewport_ == nullptr || list_->GetHeight() <= viewport_->GetHeight()) return kResultSuccess;
  const int32_t start_pointer = PointerInWidget(nullptr).y;
  const int32_t start_list = list_->GetFrame().top;
  const int32_t lowest = viewport_->GetHeight() - list_->GetHeight();
  WidgetCapture capture(list_);
  int32_t last = start_pointer;
  // There is no ReleaseWatch here: PumpWhileHeld alone ends the loop, which also means a second
  // press is not told apart.
  while (PumpWhileHeld()) {
    const int32_t y = PointerInWidget(nullptr).y;
    if (y == last) continue;
    last = y;
    // Reckoned from the start of the drag, not from the last step, so the pointer keeps its hold
    // on the list. With limits -200 and 0, a start at -180 and a pull of -50, the list stops at
    // -200 and moves again once the pointer has come back more than 30. The test for a taller list
    // above keeps lowest below 0, as std::clamp requires.
    const int32_t wanted = std::clamp(start_list + (y - start_pointer), lowest, 0);
    if (wanted == list_->GetFrame().top) continue;
    list_->SetY(wanted, 0);
    if (scrollBar_ != nullptr) scrollBar_->PlaceThumb(0);
    Redraw(contentWidget);
  }
  return kResultSuccess;
}

ResultCode CTN3LayerPane::PlaceDropMarker(CWidget* marker) {
  if (marker == nullptr || list_ == nullptr) return kResultSuccess;
  const std::vector<RowPlace> rows = ShownRows(marker);
  int32_t line = 0;
  // Where no gap can be marked, the marker is hidden but kept, since the next move of the pointer
  // may need it again.
  if (!DropMarkerLine(rows, PointerInWidget(list_).y, list_->GetHeight(), &line)) {
    marker->SetVisible(0, 0);
    return kResultSuccess;
  }
  marker->SetVisible(1, 0);
  // Centred on the gap: for a line at 120 and a marker 6 high the top is 117.
  marker->SetY(line - marker->GetHeight() / 2, 0);
  return kResultSuccess;
}

int32_t CTN3LayerPane::DropIndexAt(int32_t y, CWidget* dragged) {
  const int32_t own = dragged != nullptr ? IndexOfRow(dragged) : -1;
  // The namespace must be spelled out, because inside this method the plain name finds the member
  // itself. Without a dragged row, -1 stands for no index of its own.
  return layer_pane::DropIndexAt(ShownRows(nullptr), y, list_ != nullptr ? list_->GetHeight() : 0, own);
}

// ---- clicks ----

ResultCode CTN3LayerPane::OnButton(CTN3Control* control, Point) {
  if (control == nullptr || control->GetWidget() == nullptr) return 3;
  if (EndsTransform()) return kResultHandled;
  CWidget* widget = control->GetWidget();
  const int32_t index = control->GetControlId();
  switch (widget->GetResourceId()) {
    case kVisibilityButton:
    case kGroupVisibilityButton: {
      const float visible = LayerFloat(kMessageLayerVisibility, index, 1.0f);
      // Anything but exactly 1 counts as hidden and is switched to visible; a layer that gives no
      // answer is read as visible.
      float wanted = visible == 1.0f ? 0.0f : 1.0f;
      // Alt changes just a click that would hide, and just on a layer's own button: the request is
      // then -1 instead of 0. A group's button ignores Alt.
      if (wanted == 0.0f && widget->GetResourceId() == kVisibilityButton && AltHeld()) wanted = -1.0f;
      LayerPropertyParam request;
      request.index = index;
      request.SetFloat(wanted);
      // The parameter is the address of a local record, so the record has to live until Run
      // returns.
      Run(cmd::kToggleSpecificLayerVisible, ParamFromPointer(&request), 1);
      return kResultSuccess;
    }
    case kLayerMenuButton: {
      vCArray<int32_t> disabled;
      LayerPropertyParam record;
      record.index = index;
      // The entry is greyed out if the layer says it is empty; a query that fails leaves it
      // usable.
      if (IsSuccess(Query(kMessageLayerIsEmpty, &record)) && record.Integer() > 0) {
        disabled.Add(static_cast<int32_t>(cmd::kSelectLayerContents));
      }
      ShowLayerMenu(kLayerMenu, nullptr, index, widget, &disabled);
      // ShowLayerMenu works with its own copy of these ids, and it has returned by now.
      disabled.Free();
      return kResultSuccess;
    }
    case kOpacityButton:
      Run(cmd::kSetSpecificLayerOpacity, index, 1);
      return kResultSuccess;
    case kLockButton: {
      // One button serves several kinds of layer. The type stored on the widget picks the text
      // menu, one of two sticker menus, or the locks menu for the rest.
      const auto type = static_cast<int32_t>(widget->GetUserData(kTypeWord));
      CTN3UIManager* ui = GetAppUIManager();
      if (type == kLayerTypeText) {
        ShowLayerMenu(kTextMenu, ui != nullptr ? ui->LoadUITextList(kTextMenu) : nullptr, index, widget, nullptr);
      } else if (type == kLayerTypeSticker) {
        LayerPropertyParam record;
        record.index = index;
        Query(kMessageLayerById, &record);
        // The record carries an untyped pointer, which must become a CLayerBase pointer before
        // dynamic_cast can ask whether the layer offers the sticker operations. A layer without
        // them gets no menu.
        auto* stickers = dynamic_cast<CStickerLayerOperations*>(static_cast<CLayerBase*>(record.object));
        if (stickers == nullptr) return kResultSuccess;
        if (stickers->GetStickerCount() == 1) {
          CTextList* list = ui != nullptr ? ui->LoadUITextList(kStickerMenu) : nullptr;
          // The count guards against adding the entries twice should the same list be handed out
          // again: 3 entries become 7, and 7 no longer passes the test.
          if (list != nullptr && list->GetCount() <= 3) {
            for (int32_t value : {kListSeparator, kStickerChoices[0], kStickerChoices[1], kStickerChoices[2]}) {
              list->AddEntry(TextOf(static_cast<uint32_t>(value)), value);
            }
          }
          ShowLayerMenu(kStickerMenu, list, index, widget, nullptr);
        } else {
          ShowLayerMenu(kStickersMenu, ui != nullptr ? ui->LoadUITextList(kStickersMenu) : nullptr, index, widget,
                        nullptr);
        }
      } else {
        ShowLayerMenu(kLocksMenu, nullptr, index, widget, nullptr);
      }
      return kResultSuccess;
    }
    case kEffectsBadge:
      // The two badges carry their layer index in the widget's pinned word, unlike the buttons
      // above, which use the control id.
      Run(cmd::kSpecificLayerEditEffects, widget->GetUserData(kPinnedWord), 0);
      return kResultSuccess;
    case kBlendBadge:
      ShowLayerMenu(kBlendMenu, nullptr, static_cast<int32_t>(widget->GetUserData(kPinnedWord)), widget, nullptr);
      return kResultSuccess;
    case kGroupRow: {
      LayerPropertyParam state;
      state.index = index;
      state.SetInteger(kLayerTypeGroupExpanded);
      if (!IsSuccess(Query(kMessageGroupType, &state))) return kResultSuccess;
      // Collapsed becomes expanded, and any other answer becomes collapsed. The record is used
      // again for the change, so it still names the same group.
      state.SetInteger(state.Integer() == kLayerTypeGroupCollapsed ? kLayerTypeGroupExpanded : kLayerTypeGroupCollapsed);
      Change(kMessageGroupType, &state);
      return kResultSuccess;
    }
    case kGroupMenuButton:
      ShowGroupMenu(index, widget);
      return kResultSuccess;
    case kAddLayerButton:
      Run(cmd::kAddNewLayer, 0, 1);
      return kResultSuccess;
    case kAddGroupButton:
      Run(cmd::kAddLayerGroup, 0, 1);
      return kResultSuccess;
    case kDeleteButton:
      // This button belongs to the pane and not to a row, so it deletes the current layer.
      Run(cmd::kDeleteSpecificLayer, CurrentIndex(), 1);
      return kResultSuccess;
    default:
      return kResultSuccess;
  }
}

ResultCode CTN3LayerPane::OnControlDoubleClicked(CTN3Control* control, Point) {
  if (control == nullptr || control->GetWidget() == nullptr) return kResultSuccess;
  if (EndsTransform()) return kResultHandled;
  // Renaming starts from a layer's row alone; a double click on a group row or a button does
  // nothing here. DragLayerRow also calls this method for a second press its loop has taken.
  if (control->GetWidget()->GetResourceId() == kLayerRow) {
    Run(cmd::kSetSpecificLayerName, control->GetControlId(), 1);
  }
  return kResultSuccess;
}

ResultCode CTN3LayerPane::OnControlRightClicked(CTN3Control* control, Point) {
  if (control == nullptr || control->GetWidget() == nullptr) return kResultSuccess;
  if (EndsTransform()) return kResultHandled;
  CWidget* widget = control->GetWidget();
  switch (widget->GetResourceId()) {
    case kLayerRow:
      // The menu gets no anchor widget here, whereas the same menu opened from the row's button is
      // tied to that button.
      ShowLayerMenu(kLayerMenu, nullptr, control->GetControlId(), nullptr, nullptr);
      return kResultSuccess;
    case kGroupRow:
      ShowGroupMenu(IndexOfRow(widget), widget);
      return kResultHandled;
    case kGroupMenuButton:
      ShowGroupMenu(control->GetControlId(), widget);
      return kResultHandled;
    default:
      return kResultSuccess;
  }
}

ResultCode CTN3LayerPane::OnOptionsButton(CTN3Control* control, int64_t) {
  if (EndsTransform()) return kResultSuccess;
  CTN3UIManager* ui = GetAppUIManager();
  CTN3MenuManager* menus = ui != nullptr ? ui->GetMenuManager() : nullptr;
  if (menus == nullptr) return kResultSuccess;
  CTN3MenuInfo info;
  info.menu_resource_id = kPaneMenu;
  info.anchor_widget = control != nullptr ? control->GetWidget() : nullptr;
  info.anchor_point = 2;
  menus->ShowPopupMenu(&info, this);
  return kResultSuccess;
}

// ---- menus ----

ResultCode CTN3LayerPane::ShowLayerMenu(int32_t menu_id, CTextList* list, int32_t index, CWidget* anchor,
                                        const vCArray<int32_t>* disabled) {
  CTN3UIManager* ui = GetAppUIManager();
  CTN3MenuManager* menus = ui != nullptr ? ui->GetMenuManager() : nullptr;
  if (menus == nullptr) return kResultSuccess;
  CTN3MenuInfo info;
  vCArray<int32_t> off;
  // Copied because CTN3MenuInfo wants a list it can be pointed at while the caller's is const and
  // may be null; no ids then means an empty list.
  for (int32_t i = 0; disabled != nullptr && i < disabled->count; ++i) off.Add(disabled->data[i]);
  info.disabled_ids = &off;
  info.menu_list = list;
  info.menu_resource_id = menu_id;
  // The index travels with the menu. OnMenuChoice reads it back under the same key, so an entry
  // can act on the layer the menu was opened for even if another one is current.
  AddMenuCustomData(info.custom_data, CTN3MenuCustomData(kCustomDataSubject, index));
  if (anchor != nullptr) {
    info.anchor_widget = anchor;
    info.anchor_point = 2;
  }
  menus->ShowPopupMenu(&info, this);
  off.Free();
  return kResultSuccess;
}

ResultCode CTN3LayerPane::ShowGroupMenu(int32_t index, CWidget* anchor) {
  CTN3UIManager* ui = GetAppUIManager();
  CTextList* list = ui != nullptr ? ui->LoadUITextList(kGroupMenu) : nullptr;
  CTN3MenuManager* menus = ui != nullptr ? ui->GetMenuManager() : nullptr;
  if (list == nullptr || menus == nullptr) return kResultSuccess;
  // Entry 6 tells whether the title and its separator are already in the list, so opening the menu
  // again does not insert them twice. The count is tested first, so a shorter list is not asked
  // for an entry it lacks.
  if (list->GetCount() < 7 || list->GetValue(6) != kGroupMenuTitle) {
    list->InsertEntry(6, TextOf(static_cast<uint32_t>(kGroupMenuTitle)), kGroupMenuTitle);
    list->InsertEntry(7, TextOf(static_cast<uint32_t>(kMenuSeparator)), kMenuSeparator);
  }
  vCArray<int32_t> ticked;
  // Ticks show the group's present state. Without an answer the default of 0 leaves the entry
  // unticked.
  if (LayerFloat(kMessageLayerVisibility, index, 0.0f) == 1.0f) ticked.Add(kGroupVisible);
  LayerHierarchyInfo info;
  if (Describe(index, &info) && info.layerType == kLayerTypeGroupExpanded) ticked.Add(kGroupOpen);
  CTN3MenuInfo menu;
  menu.menu_list = list;
  menu.menu_resource_id = kGroupMenu;
  menu.checked_ids = &ticked;
  menu.anchor_widget = anchor;
  menu.anchor_point = 2;
  AddMenuCustomData(menu.custom_data, CTN3MenuCustomData(kCustomDataSubject, index));
  menus->ShowPopupMenu(&menu, this);
  ticked.Free();
  return kResultSuccess;
}

ResultCode CTN3LayerPane::NewLayerInGroup(int32_t group) {
  HoldBackdrop hold(rootWidget != nullptr ? dynamic_cast<CBackdrop*>(rootWidget->GetRootBackdrop()) : nullptr);
  const int32_t before = LayerCount();
  Run(cmd::kAddNewLayer, 0, 0);
  // Whether the layer was added is judged by the count, since nothing else reports it here. The
  // hold is released before the error is shown.
  if (LayerCount() <= before) {
    hold.ReleaseBackdropHold();
    if (CTN3UIManager* ui = GetAppUIManager()) ui->ShowErrorText(kResultCreateFailed, kAddFailedText);
    return kResultSuccess;
  }
  // Moved to the marker's old index, the new layer lands just below the
  // marker, whichever side of the group it was added on.
  LayerPairRecord request{CurrentIndex(), 0, group};
  // With the header at 5, a layer added at 6 moves to 5 and pushes the header up to 6; one added
  // at 3 has already pushed the header to 6 and then moves up to 5. In both cases the new layer
  // ends at the old header index, which is selected next. This counts on the added layer being the
  // current one.
  Run(cmd::kMoveSpecificLayer, ParamFromPointer(&request), 1);
  hold.ReleaseBackdropHold();
  Run(cmd::kSelectSpecificLayer, group, 1);
  RebuildRows(0, 0);
  ScrollToRow(group, 0, 0);
  Redraw(contentWidget);
  RefreshMainBackdrop();
  return kResultHandled;
}

ResultCode CTN3LayerPane::OnMenuChoice(int32_t text_list_id, int64_t value) {
  // The menu ids from kGroupMenu to kStickerMenu must stay one unbroken range, with the text and
  // sticker menus inside it; a choice from another menu is left to others.
  if (text_list_id < kGroupMenu || text_list_id > kStickerMenu) return kResultSuccess;
  CTN3UIManager* ui = GetAppUIManager();
  CTN3MenuManager* menus = ui != nullptr ? ui->GetMenuManager() : nullptr;
  const CTN3MenuCustomData* entry = menus != nullptr ? menus->FindMenuEntry(kCustomDataSubject) : nullptr;
  // Without the stored layer index there is nothing to act on, so the choice is dropped and not
  // applied to some other layer.
  if (entry == nullptr) return kResultSuccess;
  const auto index = static_cast<int32_t>(entry->value);
  const auto choice = static_cast<int32_t>(value);
  if (text_list_id == kGroupMenu) {
    switch (choice) {
      case kGroupVisible:
        Run(cmd::kToggleLayerVisibility, 0, 1);
        return kResultHandled;
      case kGroupOpen:
        Run(cmd::kToggleSpecificLayerGroupOpen, index, 1);
        return kResultHandled;
      case kGroupNameEntry:
        Run(cmd::kSetLayerName, 0, 1);
        return kResultHandled;
      case kGroupOpacity:
        Run(cmd::kSetLayerOpacity, 0, 1);
        return kResultHandled;
      case kGroupNewLayer:
        NewLayerInGroup(index);
        return kResultHandled;
      case kGroupDelete:
        Run(cmd::kDeleteSpecificLayer, index, 0);
        return kResultHandled;
      case kGroupDuplicate: {
        const int32_t closing = ClosingMarkerOf(index);
        // The copy's header is meant to land above the original by the size of the whole span. For
        // header 7 and marker 3 that is 7 + 1 + 4 = 12, with the five copied layers at 8 to 12.
        // Without a marker the group's own index is given.
        LayerPairRecord request{index, 0, closing >= 0 ? index + 1 + (index - closing) : index};
        Run(cmd::kDuplicateLayerWithLayerOp, ParamFromPointer(&request), 0);
        return kResultHandled;
      }
      case kGroupMerge:
        Run(cmd::kMergeSpecificGroup, index, 0);
        return kResultHandled;
      case kGroupTransform: {
        CTN5TransformPaneSetup setup(index);
        Run(cmd::kTransformSpecificLayer, ParamFromPointer(&setup), 1);
        return kResultHandled;
      }
      default:
        return kResultSuccess;
    }
  }
  if (text_list_id == kTextMenu) {
    if (choice == kTextEdit) {
      // The layer is made current first, because the tool change and the editing request below
      // name no layer.
      if (CurrentIndex() != index) ChangeValue(kMessageCurrentLayerIndex, ParamFromPointer(&index));
      int32_t tool = 0;
      Query(kCurrentToolQuery, &tool);
      const uint32_t text_tool = CommandToToolId(cmd::kTextTool);
      // The tool is changed if the text tool is not yet in use and has a tool id to select. The
      // query's number has to be shifted by 4900 before ToolIndexToCommand takes it.
      if (ToolIndexToCommand(tool - 4900) != cmd::kTextTool && text_tool != kNoCommand) {
        ChangeValue(kSelectTool, static_cast<int64_t>(text_tool));
      }
      int32_t editing = 1;
      Change(kMessageTextEditing, &editing);
      return kResultHandled;
    }
    if (choice == kTextRasterise) {
      Run(cmd::kRasteriseSpecificLayer, index, 0);
      return kResultHandled;
    }
    return kResultSuccess;
  }
  if (text_list_id == kStickersMenu || text_list_id == kStickerMenu) {
    if (choice == kStickerTransform) {
      CTN5TransformPaneSetup setup(index);
      LayerPropertyParam record;
      record.index = index;
      Query(kMessageLayerById, &record);
      auto* stickers = dynamic_cast<CStickerLayerOperations*>(static_cast<CLayerBase*>(record.object));
      // For exactly one sticker the setup keeps the item index its constructor gave it; with
      // several, none, or a layer that is no sticker layer it is set to 0.
      if (stickers == nullptr || stickers->GetStickerCount() != 1) setup.item_index = 0;
      Run(cmd::kTransformSpecificLayer, ParamFromPointer(&setup), 0);
      return kResultHandled;
    }
    if (choice == kStickerRasterise) {
      Run(cmd::kRasteriseSpecificLayer, index, 0);
      return kResultHandled;
    }
    for (int32_t sticker_choice : kStickerChoices) {
      if (choice != sticker_choice) continue;
      vCCmdTarget* manager = nullptr;
      Query(ui_msg::kStickerManagerQuery, &manager);
      if (manager != nullptr) {
        // The sticker manager receives the choice as if a menu of its own had been used, with the
        // layer index in the last word. The array is local, so this works because HandleMessage is
        // called directly and returns before it goes.
        int32_t words[4] = {kStickerManagerMenu, choice, 0, index};
        const int64_t param = ParamFromPointer(words);
        manager->HandleMessage(pane_msg::kMenuChoice, this, ParamLow(param), ParamHigh(param), 1);
      }
      return kResultHandled;
    }
  }
  return kResultSuccess;
}
