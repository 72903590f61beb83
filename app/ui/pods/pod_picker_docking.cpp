/*
 * Moves a picker's root widget between the pod container and a palette window of its own, and
 * turns events on the title into those moves. PickerDockingMessage is the entry: a right click
 * leads to ShowPickerTitleMenu, whose choice comes back as kMenuChoice and ends in FloatPicker,
 * DockPicker or a dismissal. No separate docking flag is kept; whether GetWindow() returns null
 * tells the two states apart. Both moves detach the root from its old parent first and tell the
 * pod manager once it is in its new place.
 */
#include "app/ui/pods/pod_picker_docking.h"

#include "app/ui/menu_manager.h"
#include "app/ui/panes/pane.h"
#include "app/ui/pods/pod_manager.h"
#include "app/ui/ui_manager.h"
#include "framework/core/text_list.h"
#include "framework/ui/palette_window.h"
#include "framework/ui/widget.h"

using namespace picker_docking;

namespace {

// The sender is matched by address against the picker's own controls and the widget is read from
// the matched entry, so no cast from vCCmdTarget is needed. Null for a foreign sender, or for a
// control whose widget is absent or has another id.
CTN3Control* TitleControl(CTN5Pane& picker, vCCmdTarget* sender, int32_t title_id) {
  for (int32_t i = 0; i < picker.controls.count; ++i) {
    CTN3Control* control = picker.controls.data[i];
    if (control == nullptr || control != sender) continue;
    CWidget* widget = control->GetWidget();
    return widget != nullptr && widget->GetResourceId() == title_id ? control : nullptr;
  }
  return nullptr;
}

// The pod manager's answer; 0 when it accepts a picker docking into it.
ResultCode TellPods(uint32_t message, CTN5Pane& picker) {
  // With no pod manager there is nobody to refuse, so the answer counts as acceptance.
  CTN3PodManager* pods = CTN3PodManager::Find();
  return pods != nullptr ? pods->HandleMessage(message, &picker, picker.GetPaneId(), 0, 1) : kResultSuccess;
}

}  // namespace

ResultCode ShowPickerTitleMenu(CTN5Pane& picker, int32_t title_id) {
  CTN3UIManager* ui = GetAppUIManager();
  CTN3MenuManager* menus = ui != nullptr ? ui->GetMenuManager() : nullptr;
  CTextList* entries = ui != nullptr ? ui->LoadUITextList(kTitleMenuList) : nullptr;
  CWidget* root = picker.GetRootWidget();
  CWidget* title = root != nullptr ? root->FindById(title_id) : nullptr;
  if (menus == nullptr || entries == nullptr || title == nullptr) return kResultSuccess;
  // Only what applies where the picker stands is offered.
  const bool floating = picker.GetWindow() != nullptr;
  const bool closes = picker.GetPaneId() == kToolPickerPaneId;
  CTextList offered;
  // The filtered copy carries the id of the full list, the id PickerDockingMessage compares a menu
  // choice with.
  offered.SetResourceId(kTitleMenuList);
  for (int32_t i = 0; i < entries->GetCount(); ++i) {
    const int32_t value = entries->GetValue(i);
    // With a window only the dock entry passes. Without one the float entry passes, and the close
    // entry too if the pane is the tool picker.
    const bool applies = floating ? value == kDockEntry : value == kFloatEntry || (value == kCloseEntry && closes);
    if (!applies) continue;
    vCString text;
    entries->GetTextCopy(text, i);
    if (offered.AddEntry(text, value) != kResultSuccess) return kResultOutOfMemory;
  }
  if (offered.GetCount() == 0) return kResultSuccess;
  CTN3MenuInfo info;
  info.menu_list = &offered;
  info.menu_resource_id = kTitleMenu;
  info.anchor_widget = title;
  menus->ShowPopupMenu(&info, &picker);
  return kResultSuccess;
}

ResultCode FloatPicker(CTN5Pane& picker) {
  CWidget* root = picker.GetRootWidget();
  if (root == nullptr || picker.GetWindow() != nullptr) return kResultSuccess;
  // Measured before the detach, while the root still has the parents that give it a place on the
  // screen.
  Rect on_screen{0, 0, root->GetWidth(), root->GetHeight()};
  root->LocalRectToScreen(&on_screen);
  const bool shown = picker.IsShown();
  CWidget* container = root->GetParent();
  if (root->DetachFromParent(0) != kResultSuccess) return kResultCreateFailed;
  // The corner's placement goes with the corner.
  WidgetLayoutSpec& spec = root->GetLayoutSpec();
  spec = WidgetLayoutSpec{};
  spec.width_value = static_cast<float>(on_screen.Width());
  spec.height_value = static_cast<float>(on_screen.Height());
  if (picker.CreateOwnWindow() != kResultSuccess || picker.GetWindow() == nullptr) {
    // Undoes the detach, so that the root is not left without a parent when no window could be
    // made.
    if (container != nullptr) (void)container->AddChild(root, 0);
    return kResultCreateFailed;
  }
  // Its new window passes the events of its widgets down to them.
  root->AddEventMask(root->GetEventMask(), 1);
  // The root may sit inset in its window, so the window goes that much further up and left. A root
  // last seen at (500, 300) with an inset of (4, 20) puts the window at (496, 280), and the root
  // stays where it was.
  const Point inset = root->GetPosition();
  spec.x_value = static_cast<float>(inset.x);
  spec.y_value = static_cast<float>(inset.y);
  CPaletteWindow* window = picker.GetWindow();
  (void)window->MoveTo(on_screen.left - inset.x, on_screen.top - inset.y, 0);
  root->SetVisible(1, 0);
  if (shown) (void)window->Show(1);
  (void)TellPods(pod_manager_msg::kPaneUndocked, picker);
  return kResultSuccess;
}

ResultCode DockPicker(CTN5Pane& picker) {
  CPaletteWindow* window = picker.GetWindow();
  CWidget* root = picker.GetRootWidget();
  if (window == nullptr || root == nullptr) return kResultSuccess;
  CTN3PodManager* pods = CTN3PodManager::Find();
  CWidget* container = pods != nullptr ? pods->GetContainer() : nullptr;
  // Tested before anything is moved, so a picker with nowhere to dock keeps its window.
  if (container == nullptr) return kResultBadParameter;
  const bool shown = picker.IsShown();
  if (root->DetachFromParent(0) != kResultSuccess) return kResultCreateFailed;
  // The root is already detached and so is not part of the window being destroyed; clearing the
  // pointer first means that nothing running during Destroy finds the old window through the
  // picker.
  picker.window = nullptr;
  window->Destroy();
  root->SetVisible(shown ? 1 : 0, 0);
  if (container->AddChild(root, 0) != kResultSuccess) return kResultCreateFailed;
  root->AddEventMask(root->GetEventMask(), 1);
  // A manager that refuses it leaves it floating where it was.
  if (TellPods(pod_manager_msg::kPaneDocked, picker) != kResultSuccess) return FloatPicker(picker);
  container->InvalidateExtent(0);
  return kResultSuccess;
}

ResultCode PickerDockingMessage(CTN5Pane& picker, int32_t title_id, uint32_t message, vCCmdTarget* sender,
                                int32_t low, int32_t high) {
  switch (message) {
    case pane_msg::kControlPressed: {
      // Docked, the title's click closes the picker; floating, its press
      // moves the window.
      CTN3Control* title = TitleControl(picker, sender, title_id);
      if (title == nullptr || picker.GetWindow() == nullptr) return kResultSuccess;
      const Point* point = PointerFromParam<const Point>(low, high);
      (void)picker.StartDrag(title, point != nullptr ? *point : Point{});
      return kResultHandled;
    }
    case pane_msg::kControlRightClicked:
      if (TitleControl(picker, sender, title_id) == nullptr) return kResultSuccess;
      (void)ShowPickerTitleMenu(picker, title_id);
      return kResultHandled;
    case pane_msg::kMenuChoice: {
      // For this message the sender argument holds a list id, not an object, so it is compared as
      // a number and not dereferenced.
      if (static_cast<int32_t>(reinterpret_cast<intptr_t>(sender)) != kTitleMenuList) return kResultSuccess;
      const int64_t value = JoinParam(low, high);
      if (value == kFloatEntry) {
        (void)FloatPicker(picker);
      } else if (value == kDockEntry) {
        (void)DockPicker(picker);
      } else if (value == kCloseEntry) {
        (void)picker.Dismiss(1, 1, kPaneResultCancel);
      }
      return kResultHandled;
    }
    default:
      return kResultSuccess;
  }
}
