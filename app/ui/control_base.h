#pragma once
// CTN2Control and CTN3Control: the base of every interactive element of a
// pane (buttons, toggles, sliders, lists, pickers). A control wraps one widget
// of the pane's widget tree and reports what the user did to its target,
// normally the pane that owns it; the pane keeps its controls and finds them
// again by control id.
//
// This is the least form the pane base relies on: the type code, the control
// id and the look and state hooks, which do nothing. The control kinds and
// their widget handling come with the controls.
#include <cstdint>

#include "framework/core/cmd_target.h"
#include "framework/core/result_codes.h"

class CWidget;

// The type code of a slider: its value notices are final only once it is
// no longer dragged.
inline constexpr int32_t kControlTypeSlider = 11;

class CTN2Control : public vCResourceObject {
 public:
  CTN2Control() = default;
  ~CTN2Control() override = default;
  CTN2Control(const CTN2Control&) = delete;
  CTN2Control& operator=(const CTN2Control&) = delete;

  // Restores the control's look from its state.
  virtual ResultCode ResetLook() { return kResultSuccess; }
  // Takes the interface's state (the UI colour the pane passes on).
  virtual ResultCode SyncToUIState(const void* ui_state) {
    (void)ui_state;
    return kResultSuccess;
  }
  // 1 while the user drags the control's value.
  virtual int32_t IsDragging() const { return 0; }

  int32_t GetTypeCode() const { return type_code_; }
  int32_t GetControlId() const { return control_id_; }
  void SetControlId(int32_t id) { control_id_ = id; }
  CWidget* GetWidget() const { return widget_; }

 protected:
  int32_t type_code_ = 0;
  int32_t control_id_ = -1;
  vCCmdTarget* target_ = nullptr;
  CWidget* widget_ = nullptr;
};

class CTN3Control : public CTN2Control {};
