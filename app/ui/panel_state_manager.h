#pragma once
// The saved states of the panels and the behaviour that concerns all panes at
// once.
//
// Every pane the user can open, move, dock, scale or hide has a panel key
// (0xFF003E84 + n, n from 0 to 43) and one CTN3PanelState under it: whether it
// was open, where it stood, whether it floated or sat in the main window or a
// dock, its height, scale, rotation and the values the pane itself keeps
// under keys above 99. The pane base reads a state when the pane is built and
// shown and writes it back when the pane is stored or dismissed; the states
// live across runs as record 0xFF003E99 of the settings file, followed by the
// three single values 0xFF003E9F, 0xFF003EA0 and 0xFF003EA5.
//
// Besides the states the manager runs the dimming of the other panes while
// dialogs are open (nested dialogs: the older ones at 0.4, the rest at 0.3),
// the solo mode (one pane shown alone, every other pane and the pods or the
// workbench hidden; requests nest) and the global panel scale and rotation.
//
// Main thread only.
#include <cstdint>

#include "app/ui/ui_base_object.h"
#include "framework/core/app_services.h"
#include "framework/core/array.h"
#include "framework/core/result_codes.h"

class CTN5Pane;
class vCStream;

namespace panel_state {
inline constexpr uint32_t kFirstPanelKey = 0xFF003E84u;
inline constexpr int32_t kPanelKeyCount = 44;
inline constexpr uint32_t kColourPickerKey = 0xFF003E85u;
inline constexpr uint32_t kToolPickerKey = 0xFF003E87u;
inline constexpr uint32_t kPodPaneKey = 0xFF003E8Bu;

inline constexpr uint32_t kRecord = 0xFF003E99u;
inline constexpr uint32_t kStateChunk = 0xFF003E81u;
inline constexpr uint32_t kValueARecord = 0xFF003E9Fu;
inline constexpr uint32_t kValueBRecord = 0xFF003EA0u;
inline constexpr uint32_t kValueCRecord = 0xFF003EA5u;

// Extra values live under keys above this one.
inline constexpr int32_t kLastFixedTag = 99;

// The opacities of the panes under open dialogs.
inline constexpr float kDimmedOpacity = 0.3f;
inline constexpr float kOlderDialogOpacity = 0.4f;
}  // namespace panel_state

// A value the pane keeps under its own key (above 99).
struct PanelExtraValue {
  int32_t key = 0;
  int32_t value = 0;
};

class CTN3PanelState : public vCBaseObject {
 public:
  CTN3PanelState() = default;
  virtual ~CTN3PanelState() { extraValues.Free(); }
  CTN3PanelState(const CTN3PanelState&) = delete;
  CTN3PanelState& operator=(const CTN3PanelState&) = delete;

  // Appends the state's 0xFF003E81 chunk (the scale is not written): 0, 6 for
  // no stream, else the first failing write; the payload is built in memory
  // first, so a state that cannot be built leaves the stream as it was.
  ResultCode Write(vCStream* stream) const;
  // Reads one 0xFF003E81 payload (the stream from its start to its end): 0,
  // 6 for no stream, 16 when a chunk header cannot be read.
  ResultCode Read(vCStream* stream);

  uint32_t panelKey = 0;
  float scale = 1.0f;
  float appliedScale = 1.0f;  // the pane base copies the scale here when it stores the state
  float rotation = 0.0f;
  int32_t shown = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t needsPlacement = 0;  // the pane base places the panel by its default rule while set
  int32_t embedded = 1;        // in the main window; 0 in its own floating window
  int32_t dockSlot[2] = {-1, -1};
  int32_t docked = 0;
  int32_t height = -1;         // -1: none stored
  vCArray<PanelExtraValue> extraValues;  // in the order they were added
};

// One solo request: the pane shown alone and the panes hidden for it.
class CTN5PanelSoloRecord : public vCBaseObject {
 public:
  CTN5PanelSoloRecord() = default;
  virtual ~CTN5PanelSoloRecord() { hiddenPanes.Free(); }
  CTN5PanelSoloRecord(const CTN5PanelSoloRecord&) = delete;
  CTN5PanelSoloRecord& operator=(const CTN5PanelSoloRecord&) = delete;

  CTN5Pane* pane = nullptr;
  vCArray<CTN5Pane*> hiddenPanes;
  // A modal solo pane keeps the system cursor shown until its request ends.
  ShowCursorRecord cursor;
};

// The pane that a panel key reopens (n = key - 0xFF003E84, 0 to 43); -1 when
// the key reopens none.
int32_t PanelSlotToPaneId(int32_t n);

class CTN3PanelStateManager : public CTN3UIBaseObject {
 public:
  CTN3PanelStateManager() = default;
  ~CTN3PanelStateManager() override;

  // Loads the record (a damaged one is no reason to stop), then makes sure
  // the two pod pickers and the pod pane of key 0xFF003E8B have states, open
  // and embedded on a first run. 0.
  ResultCode Initialise();

  // The first state of the key; made when missing and create is set; else null.
  CTN3PanelState* FindPanelState(uint32_t panel_key, int32_t create);
  // Appends a new state that needs placement; null for key 0 or without memory.
  CTN3PanelState* CreatePanelState(uint32_t panel_key);
  // Destroys every state. 0.
  ResultCode ClearStates();
  const vCArray<CTN3PanelState*>& GetStates() const { return states_; }

  // Writes the record on 0xFF001111 (the parameter is the settings stream).
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  // The record and the three values: 0 (also with no stream or no state, when
  // nothing is written), else the failure of the record's own chunk.
  ResultCode WriteRecord(vCStream* stream);
  // 0, or 16 when the record's chunks cannot be walked (values A to C then
  // keep their defaults).
  ResultCode LoadRecord();

  ResultCode SetGlobalPanelScale(float scale);
  ResultCode SetGlobalPanelRotation(float angle);

  // Called by the pane base for panes with either dialog flag. 0.
  ResultCode PushDialog(CTN5Pane* pane);
  ResultCode PopDialog(CTN5Pane* pane);
  int32_t GetOpenDialogCount() const { return dialogs_.count; }
  const vCArray<CTN5Pane*>& GetDialogStack() const { return dialogs_; }
  const vCArray<CTN5Pane*>& GetDimmedPanes() const { return dimmed_; }

  // Solo requests nest; ending one that is not the newest does nothing. 0.
  ResultCode BeginSolo(CTN5Pane* pane);
  ResultCode EndSolo(CTN5Pane* pane, int32_t refresh);
  // The pane of the newest solo request, or null.
  CTN5Pane* GetSoloPane() const;
  int32_t GetSoloDepth() const { return solo_.count; }

  // Set while the clear-canvas mode hides the panels: ending the last solo
  // then leaves the pods or the workbench hidden.
  void SetClearCanvas(int32_t on) { clear_canvas_ = on != 0 ? 1 : 0; }
  int32_t GetClearCanvas() const { return clear_canvas_; }

  void RemovePaneToShow(CTN5Pane* pane);
  void RemoveStickerSheetPane(CTN5Pane* pane);
  CTN5Pane* GetPopupPane() const { return popup_pane_; }
  void SetPopupPane(CTN5Pane* pane) { popup_pane_ = pane; }
  // A pane that goes away leaves every list, so no later fade or show reaches it.
  void ForgetPane(CTN5Pane* pane);

  int32_t GetValueA() const { return value_a_; }
  int32_t GetValueB() const { return value_b_; }
  int32_t GetValueC() const { return value_c_; }

 private:
  vCArray<CTN3PanelState*> states_;
  int32_t clear_canvas_ = 0;
  vCArray<CTN5Pane*> panes_to_show_;
  vCArray<CTN5Pane*> sticker_sheet_panes_;
  vCArray<CTN5Pane*> dialogs_;
  vCArray<CTN5Pane*> dimmed_;
  vCArray<CTN5PanelSoloRecord*> solo_;
  int32_t value_a_ = 1;
  int32_t value_b_ = 0;
  int32_t value_c_ = 182;
  CTN5Pane* popup_pane_ = nullptr;
};
