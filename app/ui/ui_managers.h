#pragma once
// The UI-side managers the UI manager owns, in the least form their users rely
// on until each is built in full: every initialisation succeeds, nothing is
// persisted, no pane or preset exists. Each is a UI object and so registers
// with the application's UI manager while it is built.
#include <cstdint>

#include "app/ui/file_location_manager.h"
#include "app/ui/ui_base_object.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class CCanvas;
class CTN5Pane;
class vCMemFile;
struct StreamRecord;

// The settings file's persisted records.
class CTN3PersistencyManager : public CTN3UIBaseObject {
 public:
  // Locates the settings file whose records are read on request.
  ResultCode LoadSettings() { return kResultSuccess; }
  // Non-zero when the manager holds a reference to a settings file.
  int32_t HasSettingsFile() const { return 0; }
  // Copies the payload of the record into the destination (size bytes) and
  // answers 0; non-zero, the destination unchanged, when the record is absent.
  ResultCode ReadRecord(uint32_t record_id, void* destination, int32_t size) const;
  // The text a record holds, the same way.
  ResultCode ReadTextRecord(uint32_t record_id, vCString& out) const;
  // The payload of a nested record, written into the memory stream and the
  // stream put back at its start: 0; non-zero, the stream untouched, when the
  // record is absent.
  virtual ResultCode ReadRecord(uint32_t record_id, vCMemFile* payload) const;
};

class CTN4Toolbox : public CTN3UIBaseObject {
 public:
  static constexpr int32_t kDefaultPersistedValue = 183;
  int32_t persisted_value = kDefaultPersistedValue;
};

class CTN3PodManager : public CTN3UIBaseObject {};
class CTN4Workbench : public CTN3UIBaseObject {};
class CTN3MenuManager : public CTN3UIBaseObject {};
class CTN3DropManager : public CTN3UIBaseObject {};

class CTN3ShortcutManager : public CTN3UIBaseObject {
 public:
  ResultCode LoadShortcutFile() { return kResultSuccess; }
};

class CTN2CursorManager : public CTN3UIBaseObject {
 public:
  void SetCanvas(CCanvas* canvas) { canvas_ = canvas; }
  CCanvas* GetCanvas() const { return canvas_; }
  ResultCode Initialise() { return kResultSuccess; }
  // The system cursor of the choice the last cursor query made, for the
  // application's own cursor type; a choice without a cursor of its own sets
  // the arrow through the application. No cursor query makes a choice yet,
  // so every choice is the arrow's.
  void ApplySystemCursorChoice();

 private:
  CCanvas* canvas_ = nullptr;
};

class CTN3FrisketManager : public CTN3UIBaseObject {
 public:
  ResultCode Initialise(vCCmdTarget* backdrop) {
    backdrop_ = backdrop;
    return kResultSuccess;
  }

 private:
  vCCmdTarget* backdrop_ = nullptr;
};

class CTN3PanelStateManager : public CTN3UIBaseObject {
 public:
  ResultCode LoadPanelStates() { return kResultSuccess; }
};

class CTN3ReferenceManager : public CTN3UIBaseObject {
 public:
  // Deletes every reference pane and empties the list.
  void DeleteAllReferences() {}
};

// A collection of resources with its chosen item.
class CTN3ResourceCollection : public vCCmdTarget {
 public:
  void ClearCurrentItem(int32_t notify) { (void)notify; }
};

class CTN3PresetManager : public CTN3UIBaseObject {
 public:
  ResultCode Initialise() { return kResultSuccess; }
  // The preset collection of a tool (its select command, or -1 for the current
  // tool), made when asked to create it; none.
  CTN3ResourceCollection* GetToolPresetCollection(uint32_t select_command, int32_t create) {
    (void)select_command;
    (void)create;
    return nullptr;
  }
};

class CTN3CustomPickerManager : public CTN3UIBaseObject {
 public:
  ResultCode Initialise() { return kResultSuccess; }
};

class CTN3CanvasPresetManager : public CTN3UIBaseObject {
 public:
  ResultCode Initialise() { return kResultSuccess; }
  ResultCode LoadGrainFromStream(StreamRecord* record) {
    (void)record;
    return kResultSuccess;
  }
};

class CTN3SwatchManager : public CTN3UIBaseObject {
 public:
  ResultCode Initialise() { return kResultSuccess; }
};

class CTN4PatternManager : public CTN3UIBaseObject {
 public:
  ResultCode Initialise() { return kResultSuccess; }
};

class CTN5BrushBitmapManager : public CTN3UIBaseObject {
 public:
  ResultCode Initialise() { return kResultSuccess; }
};

// The sticker import dialog, made on its first message.
class CStickerImportDlg : public CTN3UIBaseObject {};

// The pane base in the part the UI manager uses: the factory makes a pane
// and has it build itself, and shutdown takes every pane's widgets down while
// the pane objects stay. Until the pane base builds frames and widgets, a
// pane's building succeeds with nothing to show.
class CTN5Pane : public CTN3UIBaseObject {
 public:
  // Builds the pane's frame and widgets for the target under the parent
  // widget; 0, or 24 when the widgets cannot be made.
  virtual ResultCode Create(vCCmdTarget* target, CWidget* parent, int64_t setup_value, void* setup_record) {
    (void)target;
    (void)parent;
    (void)setup_value;
    (void)setup_record;
    return kResultSuccess;
  }
  virtual void DestroyWidgets() {}
  int32_t GetPaneId() const { return pane_id_; }
  vCCmdTarget* GetHostTarget() const { return host_target_; }
  void SetHostTarget(vCCmdTarget* target) { host_target_ = target; }

 protected:
  int32_t pane_id_ = 0;
  vCCmdTarget* host_target_ = nullptr;
};

// An area that hides a pane while the pen works under it.
struct CTN3PanelHideData : public vCBaseObject {
  virtual ~CTN3PanelHideData() = default;
  int32_t area_id = 0;
  CTN5Pane* pane = nullptr;
};
