#pragma once
// CTN2Control and CTN3Control: the base of every control. A control decorates
// one widget of its owner's resource-built widget tree (it never builds or owns
// the widget), installs that widget's event handlers, keeps its own state and
// reports every user action to one target, normally the pane that owns it.
//
// Notifications are the target's HandleMessage with the control as the sender,
// a 64-bit parameter in two halves (a pointer or a small integer) and set flag
// 1. A target that answers 2 to a pre-press notification has taken the press:
// the control then does nothing more.
//
// One tool tip shows at a time: once the pointer has rested on a control with a
// tool tip longer than the UI manager's delay without moving more than 4
// pixels, the UI manager shows it; the same control's tip does not show again
// until the tool tip closes (ForgetToolTipControls). No tip shows while a
// mouse button is held, and a control pressed names itself again only once
// the pointer has left it and come back: a tip never stands in the way of a
// click or a drag, nor pops up over what a click has just done. The records
// of the shown, the last hovered and the pressed control are program-wide.
//
// Main thread only: handlers, heartbeat ticks, notifications and the nested
// message pump of a press.
#include <cstdint>

#include "app/ui/command_table.h"
#include "framework/core/array.h"
#include "framework/core/cmd_target.h"
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class CBackdrop;
class CTN3MenuInfo;
class CTextList;
class CWidget;
class CWidgetEffectBase;

// The kind of a control, set by its constructor.
enum ControlTypeCode : int32_t {
  kControlBorderlessButton = 1,
  kControlToggle = 4,
  kControlPushButton = 6,  // and the pods
  kControlPopupList = 8,
  kControlScrollBar = 9,
  kControlTextEdit = 10,
  kControlSlider = 11,
  kControlFontSize = 12,
  kControlStickerSheetList = 13,
  kControlGradient = 14,
  kControlXYMeasure = 15,
  kControlTabControl = 16,
  kControlPatternPicker = 17,
  kControlFontButton = 18,
  kControlGrid = 19,
  kControlSample = 21,
  kControlFillBorderSample = 22,
};

namespace control_msg {

// Sent to the target.
inline constexpr uint32_t kPressed = 0xFF00103Du;        // param: the press point; 2 cancels the press
inline constexpr uint32_t kClicked = 0xFF00103Eu;        // param: the release point
inline constexpr uint32_t kRightPressed = 0xFF00103Fu;   // param: the press point; 2 cancels
inline constexpr uint32_t kRightClicked = 0xFF001040u;   // param: the release point
inline constexpr uint32_t kPointerEntered = 0xFF001041u;
inline constexpr uint32_t kPointerLeft = 0xFF001042u;
inline constexpr uint32_t kDoubleClicked = 0xFF001043u;  // param: the second press point
inline constexpr uint32_t kValueChanged = 0xFF001044u;   // param: the new value, a float
inline constexpr uint32_t kDragStep = 0xFF00104Cu;       // param: the position, a float
inline constexpr uint32_t kScrolled = 0xFF001145u;       // param: the new content offset itself
// Sent to the main window's root widget by a plain control that was clicked.
inline constexpr uint32_t kPlainClicked = 0xFF001099u;
// Received.
inline constexpr uint32_t kSetValue = 0xFF001046u;       // flag 1 sets, 0 reads into the float
inline constexpr uint32_t kPhasedDrag = 0xFF001047u;     // param: x, y and a phase (0 start, 1 move, 2 end)
// A pop-up menu's choice: the sender argument carries the menu's text list
// id, the parameter the chosen entry's value.
inline constexpr uint32_t kMenuChoice = 0xFF001135u;
inline constexpr uint32_t kUIColourChanged = 0xFF001130u;  // param: the new colour
inline constexpr uint32_t kShadeChanged = 0xFF001134u;

}  // namespace control_msg

// The child widgets a control kind looks for inside its widget.
inline constexpr int32_t kLabelChildId = 130305;
inline constexpr int32_t kStatePictureChildId = 130306;
inline constexpr int32_t kPictureChildId = 150822;
inline constexpr int32_t kCaptionChildId = 150823;
inline constexpr int32_t kPopupListChildId = 130426;
inline constexpr int32_t kTextEntryChildId = 130502;

// Highlight states of the kinds that light up under the pointer.
inline constexpr int32_t kHighlightFollowsHover = 0;
inline constexpr int32_t kHighlightForcedOn = 1;
inline constexpr int32_t kHighlightForcedOff = 2;

class CTN2Control : public vCResourceObject {
 public:
  static constexpr int32_t kDefaultBaseOpacity = 80;
  static constexpr uint32_t kDefaultUIColour = 0xFFD3FF4Cu;
  static constexpr int32_t kDefaultToolTipDelay = 500;
  static constexpr int32_t kToolTipRestPixels = 4;

  CTN2Control();
  ~CTN2Control() override;
  CTN2Control(const CTN2Control&) = delete;
  CTN2Control& operator=(const CTN2Control&) = delete;

  // Hands the message to HandleNotification; its 2 becomes 0.
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                           int32_t set) override;

  // ---- the operations a kind replaces ----
  // Sets the widget up for the kind; the arguments are Attach's. 0 here.
  virtual ResultCode Create(int64_t argument1, int64_t argument2);
  virtual ResultCode OnLayout(int32_t flag);
  // Brings the hover look back to rest.
  virtual ResultCode ResetLook();
  virtual ResultCode Relayout(int32_t flag);
  virtual ResultCode ForceHighlight(int32_t on, int32_t apply, int32_t redraw);
  virtual ResultCode ReleaseHighlight();
  virtual ResultCode SetActive(int32_t active, int32_t apply, int32_t redraw);
  // 1 here; kinds backed by one widget answer its active flag.
  virtual int32_t IsActive();
  // A slider answers 1 while its thumb is dragged, so that its owner takes
  // its values as not yet final.
  virtual int32_t IsDragging() const { return 0; }
  // A plain, inert look: the children inactive, the base opacity, a press
  // that only tells the main window's root widget (kPlainClicked).
  virtual ResultCode ResetWidget();
  // The kind's own messages; 0 here.
  virtual ResultCode HandleNotification(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                        int32_t set);
  // Stores the shade and, when it changed, answers ApplyShade's result.
  virtual ResultCode SetShade(int32_t shade, int32_t unused);
  virtual ResultCode SetUIColour(uint32_t colour, int32_t flag);
  virtual void OnCommandSet(CommandId command, int32_t redraw);
  virtual ResultCode ApplyShade(int32_t shade);

  // Decorates the widget for the target: 22 when either is null (nothing
  // stored); else Create's failure, or 0 once the UI colour and shade are
  // applied. A control id of -1 takes the widget's resource id.
  ResultCode Attach(CWidget* widget, vCCmdTarget* target, int64_t argument1, int64_t argument2, int32_t control_id);
  // The command a click runs; it also becomes the tool tip (the string of
  // the command id), any tool tip text dropped.
  void SetCommand(CommandId command, int32_t redraw);
  void SetToolTipId(int32_t id) { tool_tip_id_ = id; }
  void SetToolTipText(const vCString& text) { tool_tip_text_ = text; }

  // The per-tick tool tip check.
  void UpdateToolTip();
  // A heartbeat handler that only runs the tool tip check.
  static int32_t ToolTipHeartbeat(void* control, CWidget* widget);
  // The press handler of a reset widget.
  static int32_t OnPlainClick(void* control, CWidget* widget, CWidget** out, Point point);
  // The control whose tip shows now, and the one hovered last; both are
  // forgotten when the tool tip closes.
  static CTN2Control* GetShownToolTipControl();
  static CTN2Control* GetLastHoveredControl();
  static void ForgetToolTipControls();

  int32_t GetTypeCode() const { return type_code_; }
  int32_t GetControlId() const { return control_id_; }
  vCCmdTarget* GetTarget() const { return target_; }
  CWidget* GetWidget() const { return widget_; }
  int32_t GetBaseOpacity() const { return base_opacity_; }
  int32_t IsReady() const { return ready_; }
  int32_t GetHighlightState() const { return highlight_state_; }
  int32_t GetToolTipId() const { return tool_tip_id_; }
  const vCString& GetToolTipText() const { return tool_tip_text_; }
  CommandId GetCommand() const { return command_id_; }
  int32_t GetShade() const { return shade_; }

 protected:
  // The widget's active flag: what the kinds backed by one widget answer
  // for IsActive (0 without a widget).
  int32_t WidgetActiveFlag() const;
  // The widget's active flag and its opacity (255 active, 128 inactive),
  // without a redraw: false, and nothing changed, without a widget or when
  // the flag already is so.
  bool SwitchWidgetActive(int32_t active);
  // SwitchWidgetActive, then the hover drives the highlight again (active) or
  // it is held off (inactive; applied when asked).
  bool SwitchActiveWithHighlight(int32_t active, int32_t apply);

  // Sends a notification to the target: its answer, 0 without a target.
  ResultCode Notify(uint32_t message, int64_t param);
  ResultCode NotifyPoint(uint32_t message, const Point* point) { return Notify(message, ParamFromPointer(point)); }

  int32_t type_code_ = 0;
  int32_t control_id_ = -1;
  vCCmdTarget* target_ = nullptr;
  CWidget* widget_ = nullptr;
  int32_t base_opacity_ = kDefaultBaseOpacity;
  int32_t ready_ = 1;
  int32_t highlight_state_ = kHighlightFollowsHover;
  int32_t tool_tip_id_ = -1;
  vCString tool_tip_text_;
  CommandId command_id_ = kNoCommand;
  int32_t shade_ = 0;
};

class CTN3Control : public CTN2Control {
 public:
  // As CTN2Control's, and a UI colour message the kind leaves alone (0) is
  // applied with SetUIColour.
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                           int32_t set) override;
  // Shows the frame of the state picture (its image list), nothing for an
  // index outside the list. Always 0.
  ResultCode SelectChildItem(int32_t index, int32_t redraw);
};

// ---- what the controls share about the pointer ----

// The widget's root backdrop, null when it is not in a window's tree.
CBackdrop* RootBackdropOf(CWidget* widget);
// The same, else the main window's root: the stack and the focus the
// controls use for a widget.
CBackdrop* RootOrMainBackdrop(CWidget* widget);
// The pointer in the widget's coordinates.
Point PointerInWidget(CWidget* widget);
// The screen point in the widget's coordinates.
Point ScreenPointInWidget(CWidget* widget, Point point);
// The pointer is over the widget (or one of its children) in its window.
bool IsPointerOverWidget(CWidget* widget);
// The screen point is over the widget (or one of its children) in its window.
bool IsScreenPointOverWidget(CWidget* widget, Point point);
// The widget or one of its children is the widget that the backdrop has
// under the pointer.
bool IsHoverOf(CWidget* hover, CWidget* widget);
// Keeps the widget captured and the interface alive while a mouse button
// is held; answers where the press came up, on the screen (where the window
// system saw the button come up when the program took the press too late to
// follow it, else the pointer), which decides whether it was a click.
Point TrackWhileButtonDown(CWidget* widget);
// A mouse button or the pen's button is held.
bool IsMouseOrPenButtonDown();
// One step of the interface while a mouse or pen button is held: false, and
// no step, once none is held, the program quits or the pump fails. The
// controls' drag loops run `while (PumpWhileButtonDown()) ...`.
bool PumpWhileButtonDown();
// How long the primary button's press that the program saw at start (the
// millisecond clock) has been or was held: the window system's own times once
// it is released, so that a click the program was too busy to follow at once
// is not taken for a long press; the clock since start otherwise.
uint32_t PressHeldMilliseconds(uint32_t start);

// The widget on its root's capture for the scope's life (on the main
// window's root when it is in no window's tree).
class WidgetCapture {
 public:
  explicit WidgetCapture(CWidget* widget);
  ~WidgetCapture();
  WidgetCapture(const WidgetCapture&) = delete;
  WidgetCapture& operator=(const WidgetCapture&) = delete;

 private:
  CBackdrop* root_;
};
// The application's stamp of a command a control ran, by which pen-input
// surfaces ignore a press right after it.
void StampControlCommand();

// ---- what the controls share about their looks ----

// The lightness and saturation (0..1) of an ARGB colour's red, green and blue.
void ColourLightnessSaturation(uint32_t colour, float* lightness, float* saturation);
// Both points of a gradient effect become the colour and, unless the mode is
// -1, its blend mode the mode; then the effect's widget is told. Nothing for
// an effect of another kind.
void TintGradientEffect(CWidgetEffectBase* effect, uint32_t colour, int32_t blend_mode);
// The highlight's tint: a colour of saturation or lightness below 0.2 lights
// the grey kGreyTint in blend mode 5 (a dull colour would not show), any
// other the colour itself in blend mode 27.
inline constexpr uint32_t kGreyTint = 0xFFD0D0D0u;
inline constexpr int32_t kGreyTintBlendMode = 5;
inline constexpr int32_t kColourTintBlendMode = 27;
void TintHighlightEffect(CWidgetEffectBase* effect, uint32_t colour);
// A text or mask widget: the children a shade recolours.
bool IsTextOrMaskWidget(const CWidget* widget);
// Ends the editing of a one-line text entry: its selection and caret go, as
// when it loses the focus.
void EndEntryEditing(CWidget* entry);
// The keyboard focus of the widget's root goes nowhere.
void ClearRootFocus(CWidget* widget);

// Opens the pop-up menu of the description through the UI manager's menu
// manager; the choice comes back to the target as kMenuChoice, posted, once
// the menu has closed. Nothing without a UI manager or its menu manager.
void ShowControlMenu(CTN3MenuInfo& menu, vCCmdTarget* target);
// The menu placed at the anchor's top-right corner on the screen; without
// an anchor its place stays as it was (the pointer's, unless set).
void PlaceMenuAtCorner(CTN3MenuInfo& menu, const CWidget* anchor);
// The list as a menu of that id at the anchor's top-right corner, the ticked
// values marked and the disabled ones greyed (either may be null). Nothing
// without a list or an anchor.
void ShowMenuAtCorner(CTextList* list, int32_t menu_id, CWidget* anchor, vCArray<int32_t>* ticked,
                      vCCmdTarget* target);
void ShowMenuAtCorner(CTextList* list, int32_t menu_id, CWidget* anchor, vCArray<int32_t>* ticked,
                      vCArray<int32_t>* disabled, vCCmdTarget* target);
// The framework's error report of the code with the text of the string id.
void ReportControlError(ResultCode code, uint32_t text_id);

// Adds an image child made from resource 130048 to the widget and stretches
// image 130049 into it; a failure only leaves the overlay out. Both 0.
ResultCode AddImageOverlay(CWidget* widget);
ResultCode FillImageOverlay(CWidget* widget);
