#pragma once
// CTN5TransformPane (pane 156100, "CID_TransformSpecificLayer"): the small
// pane beside an on-canvas transform. While the transform overlay
// (app/core/transform_overlay.h) holds its handles round a layer, a group,
// every layer or a pasted picture, the pane offers the move tool's transform
// mode (the tabs: 0 with the numeric fields, 1 and 2 switched by the distort
// toggle), the overlay switch of the perspective guides, the scale in
// percent (one field, or width and height when the session scales them
// apart) and the rotation in degrees, a row of the overlay's actions (flip
// across, flip down, a quarter turn either way, a half turn) and the
// overlay's options menu. OK applies the transform and Cancel puts it back,
// each through the overlay's end of session; a session the overlay ends
// itself (its context menu, another tool, a layer change) closes the pane.
//
// The set-up record (CTN5TransformPaneSetup, layer_transform_services.h)
// says what is transformed: a layer (-1: every layer), an item in it, or a
// state of the pane's own; and which parts show.
//
// The fields take typed numbers: a press starts an edit with the text
// selected, Enter or a press elsewhere commits, Tab commits and goes on to
// the next field (Shift back), Escape puts the session's values back. A
// scale that does not read as a number keeps the scale there was; a
// rotation that does not reads as 0.
//
// Main thread only.
#include <cstdint>

#include "app/layers/layer_transform_services.h"
#include "app/ui/panes/pane.h"

class CToolBase;
class CTN3TextEdit;
class CTxEdWidget;
class CXFormOverlayManager;

class CTN5TransformPane : public CTN5Pane {
 public:
  static constexpr int32_t kPaneId = 156100;
  static constexpr int32_t kPanelStateKey = static_cast<int32_t>(0xFF003EAFu);
  static constexpr int32_t kTabsId = 156103;
  static constexpr int32_t kOverlaySwitchId = 156104;
  static constexpr int32_t kTabTexts = 156105;
  static constexpr int32_t kTabPictures = 156106;
  static constexpr int32_t kValuesGroupId = 156110;
  static constexpr int32_t kWidthLabelId = 156111;
  static constexpr int32_t kHeightLabelId = 156112;
  static constexpr int32_t kRotationLabelId = 156113;
  static constexpr int32_t kWidthFieldId = 156114;
  static constexpr int32_t kHeightFieldId = 156115;
  static constexpr int32_t kRotationFieldId = 156116;
  static constexpr int32_t kWidthUnitId = 156117;
  static constexpr int32_t kHeightUnitId = 156118;
  static constexpr int32_t kRotationUnitId = 156119;
  static constexpr int32_t kDistortGroupId = 156120;
  static constexpr int32_t kDistortSwitchId = 156121;
  static constexpr int32_t kActionRowId = 156129;
  static constexpr int32_t kFirstHalfId = 156130;
  static constexpr int32_t kSecondHalfId = 156131;
  static constexpr int32_t kFirstActionId = 156132;
  static constexpr int32_t kLastActionId = 156136;
  static constexpr int32_t kFirstMarkId = 156138;
  static constexpr int32_t kSecondMarkId = 156139;
  static constexpr int32_t kScaleLabelText = 126001;
  // A field's rows stand this far apart.
  static constexpr int32_t kFieldRowStep = 34;

  CTN5TransformPane();
  ~CTN5TransformPane() override;

  ResultCode Build(int32_t setup_value, int32_t setup_record) override;
  // The overlay's end of session closes the pane; its state changes refill
  // the fields.
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  // The session's keys go to the overlay (2); every other key is the base's.
  ResultCode OnKeyDown(CTN5Pane* pane, CWidget* widget, CWidget** handled_by, int32_t key) override;
  ResultCode Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) override;
  ResultCode OnDismiss(int32_t animate, int32_t refresh, int64_t result) override;
  // Applies (after OK) or cancels the session, then tells the UI manager.
  ResultCode OnClosed() override;
  // Starts or joins the session and fits the controls to it.
  ResultCode OnShown() override;
  ResultCode OnEndRequest(int64_t result) override;
  ResultCode OnButton(CTN3Control* control, Point point) override;
  ResultCode OnValueChanged(CTN3Control* control, float value, int32_t final) override;
  ResultCode OnOptionsButton(CTN3Control* control, int64_t parameter) override;

  // The fields refilled from the state, or without one from the session's.
  void ShowTransformValues(const TransformState* state, int32_t redraw);
  // The tabs' mode: the fields for 0, the distort switch otherwise; the
  // content's height follows.
  void ShowModeGroup(int32_t mode);
  // What a field shows for a scale (1.0: "100") or a rotation in turns (a
  // full turn shows 0).
  static vCString ScaleText(float scale);
  static vCString RotationText(float turns);
  // A typed number as the fields read it (blanks first, as far as a number
  // goes, in the C locale); false when the text holds none.
  static bool ReadTypedNumber(const vCString& text, float* value);

  const CTN5TransformPaneSetup& GetSetup() const { return setup_; }
  CTN3TextEdit* GetField(int32_t id) const;
  // The field whose edit runs, or 0.
  int32_t GetEditingField() const { return editing_; }
  int32_t GetPerspectiveLatch() const { return perspective_latch_; }
  CToolBase* GetTransformTool() const { return tool_; }

  // The fields' handlers.
  static int32_t OnFieldPress(void* pane, CWidget* widget, CWidget** out, Point point);
  static int32_t OnFieldKey(void* pane, CWidget* widget, CWidget** out, int32_t key);
  static int32_t OnFieldMessage(void* pane, CWidget* widget, uint32_t message, CWidget* source, int32_t low,
                                int32_t high);
  // The client callback of a session the pane starts itself: what it shows
  // comes through the overlay's state notices.
  static ResultCode OwnSessionCallback(void* pane, int32_t value, int32_t ignored, TransformState* state,
                                       int32_t phase);

 private:
  CXFormOverlayManager* Overlay();
  float ToolProperty(uint32_t id);
  void SetToolProperty(uint32_t id, float value);
  CWidget* Child(int32_t id) const;
  // The field of an entry widget, or 0.
  int32_t FieldOf(const CWidget* entry) const;
  CTxEdWidget* EntryOf(int32_t field) const;
  bool FieldVisible(int32_t field) const;
  void BeginEdit(int32_t field);
  // Leaves the edit; with commit the text goes to the session.
  void EndEdit(int32_t commit, int32_t redraw);
  void SetSwitch(int32_t id, float value);

  CTN5TransformPaneSetup setup_{-1};
  CToolBase* tool_ = nullptr;
  int32_t perspective_latch_ = 0;
  int64_t closing_result_ = 0;
  int32_t editing_ = 0;
};
