#pragma once
// CTN3DropManager: the road of files that reach the program from outside,
// dropped on one of its windows or named on the command line at start-up.
// Each drop is first offered to the panes that registered as drop targets
// (the package creator and the script saver while they are open), in the
// order they registered, and goes to the UI manager's HandleDroppedFiles when
// none of them takes it. Main thread only.
#include <cstdint>

#include "app/ui/ui_base_object.h"
#include "framework/core/array.h"
#include "framework/core/geometry.h"
#include "framework/core/path.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class CTN5Pane;
class CWidget;
class CWindowBase;

// Sent to each drop-target pane with the event's address; a pane that takes
// the files sets the event's handled flag, and the offer stops there.
inline constexpr uint32_t kMessageFilesDropped = 0xFF001179u;

// One drop, on the stack of HandleDrop: the references it points to are
// destroyed when the drop has been routed, so a pane that keeps files copies
// them while it handles the message.
class CTN3DropManagerEvent : public vCBaseObject {
 public:
  virtual ~CTN3DropManagerEvent() = default;
  vCArray<vCFRef*>* files = nullptr;
  Point drop_point{0, 0};  // screen coordinates of the cursor
  int32_t handled = 0;
  CWidget* target = nullptr;  // the widget under the drop point, or null
};

class CTN3DropManager : public CTN3UIBaseObject {
 public:
  ~CTN3DropManager() override { drop_targets_.Free(); }
  // A pane is offered each drop once, however often it registered: 6 for no
  // pane, 5 when the list cannot grow.
  ResultCode AddDropTarget(CTN5Pane* pane);
  // Every entry of the pane goes; 6 for no pane.
  ResultCode RemoveDropTarget(CTN5Pane* pane);
  const vCArray<CTN5Pane*>& GetDropTargets() const { return drop_targets_; }
  // Routes the named files (startup 1 for the command line's documents, 0 for
  // a drop on a window); a name that makes no path is left out. 6 for no
  // list, else 0.
  ResultCode HandleDrop(const vCArray<vCString>* names, int32_t startup);

 protected:
  // The widget under the screen point: of the program's other windows the
  // one the system finds there first, else the main backdrop's widget under
  // the pointer; null without a main window and backdrop.
  virtual CWidget* FindTargetWidget(Point screen);
  // Where the UI manager takes the files no pane took.
  virtual ResultCode DeliverToUIManager(vCArray<vCFRef*>& files, int32_t startup);

 private:
  vCArray<CTN5Pane*> drop_targets_;
};

// The application's window list entry at the index, clamped into the list;
// null when the list is empty.
CWindowBase* GetWindowAt(int32_t index);
