#pragma once
// CTN5Pane: the base of every pane, panel, prompt and dialog the program draws
// itself. It owns the pane's widget tree (a root widget, either the standard
// rounded frame 155000 or one the derived pane makes, with the content layout
// of resource `paneId` inside it), the controls bound to that tree and, for a
// floating pane, the pane's own tool window. It gives every pane the same
// life: creation from its layout, show with a fade or transition, dismiss
// with a result (1000 OK, 1001 cancel), release to the UI manager for
// deletion at its next flush, and one message handler that turns control
// messages into calls of the pane's virtual operations.
//
// The code is in three parts: the life and the messages (pane.cpp); the
// frame around the content, its title bar, button bar and resize grip, the
// sections, sizes, shades and the controls a pane binds (pane_frame.cpp);
// where a pane stands, how it is dragged, resized, docked into a host,
// folded and opened as a pop-up, and what it keeps in its panel-state record
// (pane_placement.cpp, with its records in pane_placement.h).
//
// The UI manager's pane factory makes a pane and keeps it in its open panes
// (pane_factory.h says how a pane class is registered); the pane registers
// with the UI manager while it lives. DEVELOPERS.md says how a new pane is
// written.
//
// Set-up words: Create, Show and Setup take the two 32-bit words a command's
// parameter carries, the set-up value (low) and the set-up record (high). A
// pane that expects a record joins them back into its address
// (SetupRecord<T>).
//
// Results of the hooks a derived pane answers: 0 lets the base go on; 2 or 3
// tell it the pane handled the matter and the base skips its own work (each
// operation below says which answer it takes).
//
// Main thread only. Show and Dismiss may run nested inside the message pump
// (the drag and resize loops pump messages).
#include <cstdint>

#include "app/ui/controls/control.h"
#include "app/ui/ui_base_object.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/array.h"
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class CCoWidget;
class CPaletteWindow;
class CTN3PopupListControl;
class CTN3PushButton;
class CTN3ScrollBar;
class CTN3TextEdit;
class CTN4Slider;
class CTN4SliderCreator;
class CTN4TabControl;
class CTN5BorderlessButton;
class CTimeStep;
class CTransitionWidget;
class CTN3PanelState;
class CTN5MenuBar;
class CWidget;
using KeyHandler = int32_t (*)(void* context, CWidget* widget, CWidget** out, int32_t key);
struct CTN5PanePositioner;

// Results a pane ends with.
inline constexpr int64_t kPaneResultOK = 1000;
inline constexpr int64_t kPaneResultCancel = 1001;

// The resource of the standard frame and of its parts; each part's id is
// also the control id of the control bound to it.
inline constexpr int32_t kPaneFrameResource = 155000;
inline constexpr int32_t kPaneTitleBarId = 155010;
inline constexpr int32_t kPaneDragHandleId = 155011;
inline constexpr int32_t kPaneSeparatorId = 155012;
inline constexpr int32_t kPaneSectionFrameId = 155013;
inline constexpr int32_t kPaneTitleTextId = 155015;
inline constexpr int32_t kPaneCloseButtonId = 155016;
inline constexpr int32_t kPaneOptionsButtonId = 155017;
inline constexpr int32_t kPaneCollapseButtonId = 155018;
inline constexpr int32_t kPanePinButtonId = 155022;
inline constexpr int32_t kPaneButtonBarId = 155025;
inline constexpr int32_t kPaneOkButtonId = 155026;
inline constexpr int32_t kPaneCancelButtonId = 155027;
inline constexpr int32_t kPaneAltOkButtonId = 155028;
inline constexpr int32_t kPaneAltCancelButtonId = 155029;
inline constexpr int32_t kPaneResizeGripId = 155030;

// The frame's band along the top, behind the title bar.
inline constexpr float kPaneTopBand = 30.0f;
// A floating pane's window is its root with this margin all round, which
// the drop shadow takes.
inline constexpr int32_t kPaneWindowMargin = 20;

// The frame's colours by shade (0 light, else dark).
namespace pane_colour {
inline constexpr uint32_t kFillLight = 0xFFF2F2F2u;
inline constexpr uint32_t kFillDark = 0xFF404040u;
inline constexpr uint32_t kWindowOutlineLight = 0xF0FFFFFFu;
inline constexpr uint32_t kWindowOutlineDark = 0xFE303030u;
inline constexpr uint32_t kOutlineLight = 0xFFFFFFFFu;
inline constexpr uint32_t kOutlineDark = 0xFF303030u;
inline constexpr uint32_t kSoloFillLight = 0xF0FFFFFFu;
inline constexpr uint32_t kSoloFillDark = 0xFE303030u;
// Icons and texts of the title and the labels.
inline constexpr uint32_t kInkLight = 0xFF000000u;
inline constexpr uint32_t kInkDark = 0xFFFFFFFFu;
// The background of a row in the panes that list rows.
inline constexpr uint32_t kRowLight = 0xFFFFFFFFu;
inline constexpr uint32_t kRowDark = 0xFF303030u;
}  // namespace pane_colour

// Messages of the pane protocol.
namespace pane_msg {
inline constexpr uint32_t kHeightChanged = 0xFF00001Cu;      // to the dock host: sender, the frame's height
inline constexpr uint32_t kHostClosed = 0xFF00001Du;         // to the dock host: sender, pane id
inline constexpr uint32_t kWhereDocked = 0xFF00001Eu;        // to the dock host: two words, preset -2 and 0
inline constexpr uint32_t kMenuBarClosed = 0xFF00001Fu;      // to the menu bar: {pane id, x, y}
inline constexpr uint32_t kControlPressed = 0xFF00103Du;
inline constexpr uint32_t kControlClicked = 0xFF00103Eu;
inline constexpr uint32_t kControlRightPressed = 0xFF00103Fu;
inline constexpr uint32_t kControlRightClicked = 0xFF001040u;
inline constexpr uint32_t kControlDoubleClicked = 0xFF001043u;
inline constexpr uint32_t kValueChanged = 0xFF001044u;
inline constexpr uint32_t kSetValue = 0xFF001046u;
inline constexpr uint32_t kControlNotice = 0xFF001047u;
inline constexpr uint32_t kValueChangedFinal = 0xFF00104Cu;
inline constexpr uint32_t kRecapture = 0xFF001054u;
inline constexpr uint32_t kPaneReleased = 0xFF0010F7u;       // to the target: sender, pane id
inline constexpr uint32_t kMenuChoice = 0xFF001135u;
inline constexpr uint32_t kAskToDock = 0xFF001140u;          // to the host: 0 accepts
inline constexpr uint32_t kFloated = 0xFF001141u;            // to the host
inline constexpr uint32_t kSoloOpened = 0xFF001147u;         // to the backbone: 1
inline constexpr uint32_t kShownOrDismissed = 0xFF001155u;   // to the backbone: 0 shown, 1 dismissed
}  // namespace pane_msg

class CTN5Pane : public CTN3UIBaseObject {
 public:
  // The set-up record a pane was given, from its two set-up words.
  template <typename T>
  static T* SetupRecord(int32_t setup_value, int32_t setup_record) {
    return PointerFromParam<T>(setup_value, setup_record);
  }

  // Registers the pane with the UI manager; the derived constructor sets
  // `paneId` and the configuration fields afterwards.
  CTN5Pane();
  // DestroyWidgets, then the custom data and the arrays; the base part then
  // unregisters the pane.
  ~CTN5Pane() override;
  CTN5Pane(const CTN5Pane&) = delete;
  CTN5Pane& operator=(const CTN5Pane&) = delete;

  // ---- virtual operations, in their fixed order (the first seven are the
  // command target's: destroy, the query, the four sends, HandleMessage) ----

  // 2. The query (HandleAppMessage) answers 0; the busy and progress panes
  // take progress reports (0xF10003xx) there.
  // 7. OnMessage first; then the pane protocol's messages (pane.cpp). A pane
  // without root answers 0 to everything.
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  // 8.
  CWidget* GetContentWidget() override;
  // 9. Called by Create once the content is in the tree: derived panes find
  // their widgets and bind their controls here. Non-zero fails Create.
  virtual ResultCode Build(int32_t setup_value, int32_t setup_record);
  // 10. Setup, then placement and the fade or transition in. 2 without root;
  // 0 at once while showing; Setup's 2 cancels silently.
  virtual ResultCode Show(int32_t animate, int32_t refresh, int32_t setup_value, int32_t setup_record,
                          vCCmdTarget* target);
  // 11. Hides the pane (fading or not) and closes it; 2 without root.
  virtual ResultCode Dismiss(int32_t animate, int32_t refresh, int64_t result);
  // 12. The window when the pane has one, else the root; 0.
  virtual ResultCode SetVisible(int32_t visible, int32_t refresh);
  // 13. 0.
  virtual ResultCode SetTitle(vCString title);
  // 14. Hands the pane's area to the UI manager so panels move out of its way; 0.
  virtual ResultCode QueueHideArea(CWidget* backdrop);
  // 15, 16. When the pane opens as a pop-up, and when that ends.
  virtual ResultCode OnSoloBegin();
  virtual ResultCode OnSoloEnd();
  // 17. Before the frame is restyled for pop-up mode; 2 or 3 skip it.
  virtual ResultCode OnSoloLook(int32_t solo);
  // 18. Asked first for every message: 2 and 3 make HandleMessage answer 2,
  // other non-zero results are answered as they are, 0 lets the base go on.
  virtual ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set);
  // 19. Writes the pane's placement into its panel-state record.
  virtual ResultCode StorePanelState();
  // 20. Writes the docked flag and the host's slot.
  virtual ResultCode StoreDockState(CTN3PanelState* record);
  // 21, 22. Into a host, and out into its own window again.
  virtual ResultCode DockInto(vCCmdTarget* host, CWidget* host_widget, int32_t refresh);
  virtual ResultCode Float(int32_t ignored, int32_t forget_docking);
  // 23, 24.
  virtual ResultCode OnDocked(vCCmdTarget* host, CWidget* host_widget);
  virtual ResultCode OnFloated();
  // 25. Before the frame is restyled for docked or floating; 2 or 3 skip it.
  virtual ResultCode OnDockLook(int32_t docked);
  // 26. The root Create uses instead of the frame when `customRoot` is set.
  virtual CWidget* CreateRootWidget();
  // 27. The last step of a successful Create.
  virtual void OnCreated();
  // 28. Asked first by UpdateControls; 3 leaves the controls alone.
  virtual ResultCode OnRefresh();
  // 29. Asked first by SyncToUIState; 3 leaves the controls alone.
  virtual ResultCode OnUIState(const void* ui_state);
  // 30. Asked first by SetShade; 3 leaves the rest of the pane alone.
  virtual ResultCode OnShadeChanged(int32_t shade);
  // 31. Asked first by the root's key handler; 2 or 3 mark the key handled
  // by the root. Otherwise Enter ends a modal, dialog or solo pane with 1000
  // and Escape with 1001.
  virtual ResultCode OnKeyDown(CTN5Pane* pane, CWidget* widget, CWidget** handled_by, int32_t key);
  // 32. Asked first by the root's captured-mouse handler; 3 stops the base.
  // Otherwise a press outside a solo pop-up closes it at once, keeping where
  // the click was.
  virtual ResultCode OnRootEvent(CTN5Pane* pane, CWidget* widget, uint32_t event, CWidget* source, int32_t low,
                                 int32_t high);
  // 33, 34. Reserved: nothing calls them.
  virtual void ReservedA();
  virtual int32_t ReservedB();
  // 35. Called by Show before anything shows (and by DockInto with zeros):
  // derived panes load their state here. 2 cancels the show without an
  // error; other non-zero results are Show's.
  virtual ResultCode Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record);
  // 36. Before the pane hides: 2 keeps it open (Dismiss answers 0), other
  // non-zero results keep it open and are answered.
  virtual ResultCode OnDismiss(int32_t animate, int32_t refresh, int64_t result);
  // 37. Once the pane is hidden or its fade-out began; prompts pass their
  // result on from here. Non-zero other than 3 is answered by Dismiss.
  virtual ResultCode OnDismissed(int64_t result);
  // 38. After the pane was hidden, by the closing steps.
  virtual ResultCode OnClosed();
  // 39. The last step of Show and of the appearing transition; Show's answer.
  virtual ResultCode OnShown();
  // 40. Reserved.
  virtual ResultCode ReservedC();
  // 41. Derived panes rebuild their content.
  virtual ResultCode Rebuild();
  // 42. Asked by EndWithResult; 2 or 3 keep the pane open.
  virtual ResultCode OnEndRequest(int64_t result);
  // 43. After a fade ended; non-zero is answered at once.
  virtual ResultCode OnFadeFinished();
  // 44. Reserved.
  virtual void ReservedD(int32_t a, int32_t b);
  // 45. Before the content is resized; 2 or 3 leave its size alone.
  virtual ResultCode OnContentResizing(int32_t width, int32_t height);
  // 46. After a content resize.
  virtual void OnContentResized(int32_t width, int32_t height);
  // 47. A pane that fills in the positioner itself answers 2.
  virtual ResultCode GetPlacement(CTN5PanePositioner* positioner);
  // 48-54. The control messages: pressed, clicked, double click, right
  // press, right click, notice, value changed.
  virtual ResultCode OnControlPressed(CTN3Control* control, Point point);
  virtual ResultCode OnButton(CTN3Control* control, Point point);
  virtual ResultCode OnControlDoubleClicked(CTN3Control* control, Point point);
  virtual ResultCode OnControlRightPressed(CTN3Control* control, int64_t parameter);
  virtual ResultCode OnControlRightClicked(CTN3Control* control, Point point);
  virtual ResultCode OnControlNotice(CTN3Control* control, int64_t parameter);
  virtual ResultCode OnValueChanged(CTN3Control* control, float value, int32_t final);
  // 55. Reserved.
  virtual ResultCode ReservedE(int32_t a, int32_t b);
  // 56. The item chosen in a pop-up menu: the id of the text list it belongs
  // to and the entry's value.
  virtual ResultCode OnMenuChoice(int32_t text_list_id, int64_t value);
  // 57. Asked by StartDrag; 3 refuses the drag.
  virtual ResultCode CanStartDrag(CTN3Control* control, Point point);
  // 58. Asked by the resize grip; 3 refuses.
  virtual ResultCode CanResize(CTN3Control* control, Point point);
  // 59. The title bar's options button.
  virtual ResultCode OnOptionsButton(CTN3Control* control, int64_t parameter);
  // 60. The last step of StorePanelState.
  virtual ResultCode StoreExtraState(CTN3PanelState* record);
  // 61. When the collapse button folds or unfolds the pane.
  virtual ResultCode OnCollapse(int32_t collapsed);
  // 62. 2 lets the flags decide whether the pane may dock; 0 allows it; any
  // other value forbids it.
  virtual int32_t GetDockPolicy();

  // ---- life (pane.cpp) ----
  // Builds the widget tree and, without a parent widget, the pane's own
  // window (hidden). 24 when the root, a bar, the grip or the window cannot
  // be made; 0xB2D05ED7 (a message id) when the content cannot be made from
  // resource `paneId`; Build's and the parent's failures as they are.
  ResultCode Create(vCCmdTarget* target, CWidget* parent, int32_t setup_value, int32_t setup_record);
  // OnEndRequest, then Dismiss with `animate` as configured and refresh 1.
  ResultCode EndWithResult(int64_t result);
  // Fades the own window towards the opacity; a fade mode 0 (in) or 1 (out)
  // is finished when the opacity is reached. With jump the opacity is set at
  // once (and such a fade is never finished by the fade step).
  ResultCode FadeTo(float opacity, int32_t fade_mode, int32_t jump);
  ResultCode UpdateControls();
  ResultCode SyncToUIState(const void* ui_state, int32_t refresh);
  // The window's visibility, else the root's, else false.
  bool IsShown() const;
  CTN3Control* FindControl(int32_t control_id) const;
  CTN4DialogCustomData* FindCustomData(int32_t key);
  // Takes the root and content widgets, the controls and the window down;
  // the pane object stays.
  void DestroyWidgets();
  // DestroyWidgets for a pane about to be released; inside a nested pump (a
  // button held on one of its controls) the widgets are only hidden and made
  // inert, and the pane's deletion at the flush takes them down.
  void DestroyWidgetsForRelease();
  // No input, heartbeat, transition or top-stack entry is left to the widgets.
  void MakeWidgetsInert();
  // Tells the target (0xFF0010F7) and hands the pane to the UI manager, which
  // deletes it at its next flush. 0.
  ResultCode Release();
  // The pane's own tool window around its root (the root's size plus the
  // margin, or the size given), placed where its panel-state record says.
  // 0 also when there is nothing to do (a window already, no root, a root
  // with a parent); 24 when the window cannot be made.
  ResultCode CreateOwnWindow(int32_t width = -1, int32_t height = -1);

  // ---- the frame, sections and controls (pane_frame.cpp) ----
  // A section: kind 0 a title-bar button (an icon made from the resource id
  // in a section frame 155013, bound to a borderless button), kind 1 a
  // button-bar button (a rounded section made from the resource id, bound to
  // a push button labelled with the string id, 0: the string of the
  // resource id). Inserted into its section list at the index, appended for
  // -1; in the UI manager's shade; with relayout the sections of the kind
  // are laid out again. Null without the bar of the kind, and when a widget
  // cannot be made or added or no control results (the new widgets go).
  CTN3Control* AddSection(int32_t kind, int32_t resource_id, int64_t label_id, int32_t relayout, int32_t index);
  // A push button on the widget, appended to `controls`: the control id -1
  // takes the widget's id, the label is the string id's (0: the string of the
  // widget's id); with a command id other than -1 a click runs that command
  // instead of telling the pane. Null without a widget; null, with the widget
  // deleted from its parent, when the button cannot be made or attached.
  CTN3PushButton* AddPushButton(CWidget* widget, int32_t control_id, int64_t label_id, int32_t command_id);
  // A borderless button on the widget, tinting its icon child (-1: none; the
  // widget itself when its id matches) for the shade. On a failure the widget
  // leaves its parent when asked.
  CTN5BorderlessButton* AddBorderlessButton(CWidget* widget, int32_t control_id, int32_t remove_on_failure,
                                            int32_t icon_child_id);
  // A slider described by the record; the widget leaves its parent on a failure.
  CTN4Slider* AddSlider(CWidget* widget, const CTN4SliderCreator& creator);
  // A scroll bar on the bar widget moving the content inside the view (all
  // three needed); with remove_on_failure the view leaves its parent when
  // the bar cannot be made.
  CTN3ScrollBar* AddScrollBar(CWidget* bar, CWidget* view, CWidget* content, int32_t remove_on_failure);
  // A tab per entry of the text list (-1: none made), with the pictures of
  // the image list (-1: text tabs); the first tab is chosen. The widget
  // leaves its parent on a failure.
  CTN4TabControl* AddTabControl(CWidget* widget, int32_t text_list_id, int32_t image_list_id);
  // A pop-up list of the text list's entries on the widget, which then takes
  // presses. Null without a widget or when the list cannot be made (the
  // widget stays).
  CTN3PopupListControl* AddPopupList(CWidget* widget, int32_t text_list_id, int32_t control_id);
  // A one-line text entry on the widget whose keys go first to the handler,
  // with the pane as its context. Null without a widget or when the entry
  // cannot be made (the widget stays).
  CTN3TextEdit* AddTextEntry(CWidget* widget, int32_t control_id, KeyHandler on_key);
  // Kind 0: the visible title sections from the bar's right edge, a
  // separator between two, and the title text's room; kind 1: the button
  // sections 10 apart from the edge `sectionAlignment` names. 0.
  ResultCode LayoutSections(int32_t kind);
  // Stacks the title bar, the content, the button bar and the grip and
  // sizes the root (not while folded); a docked pane tells its host the
  // height. With fit_window the window follows the root.
  ResultCode LayoutFrame(int32_t fit_window);
  // The content's new size (-1 keeps a side); the anchor flags of
  // pane_placement.h say which edges stay: 1 the top, 2 the bottom, 0x20
  // the middle down (one of them), 4 the left, 8 the right, 0x10 the middle
  // across. With store a resizable pane keeps its height. Nothing when the
  // size given is the size there is.
  ResultCode SetSize(int32_t width, int32_t height, int32_t store, int32_t anchor_flags);
  // OnContentResizing, the content's size, OnContentResized. 0.
  ResultCode ResizeContent(int32_t width, int32_t height);
  // The shade (0 light, non-zero dark) for the controls, the frame, the
  // title's icons and the texts; nothing when it is the shade there is.
  ResultCode SetShade(int32_t shade, int32_t refresh);
  ResultCode ApplyDropShadow();
  // The window keeps its place and takes the root's size plus the margin.
  void FitWindowToRoot();

  // ---- placement, dragging, docking and solo mode (pane_placement.cpp) ----
  // GetPlacement, else centred on the main window (on the pointer with
  // `openAtCursor`).
  void GetDefaultPlacement(CTN5PanePositioner* positioner);
  ResultCode Place(const CTN5PanePositioner& positioner, int32_t refresh);
  ResultCode PlaceAt(int32_t x, int32_t y, int32_t refresh, int32_t anchor_flags, int32_t frame_kind);
  ResultCode CentreIn(int32_t frame_kind, int32_t refresh);
  // Moves the window into its monitor's work area, as little as it takes.
  ResultCode ClampToWorkArea();
  // The title's drag: the window follows the pointer (reported to the UI
  // manager), or an embedded pane that is not fixed moves in its parent. 2
  // when a drag ran.
  ResultCode StartDrag(CTN3Control* control, Point point);
  // The grip's drag: the content's height follows the pointer, never below
  // `minContentHeight`, the top edge staying. 0.
  ResultCode ResizeByGrip(CTN3Control* control, Point point);
  bool CanDock();
  // The frame's corners, outline and shadow for docked or floating.
  void ApplyDockLook(int32_t docked);
  // Folds the pane to its title bar or unfolds it (only with a title bar). 0.
  ResultCode ToggleCollapsed(CTN3Control* control);
  // Opens the pane as a pop-up of the menu bar with its top edge at y,
  // centred on x, holding the pointer; Show's answer. 0 when shown already,
  // solo already or without a window.
  ResultCode BeginSolo(int32_t animate_in, int32_t setup_value, int32_t setup_record, CTN5MenuBar* bar, int32_t x,
                       int32_t y);
  ResultCode EndSolo();
  void ApplySoloLook(int32_t on);
  // The pop-up stays as an ordinary pane, 15 above the pointer. 0.
  ResultCode PinSolo();

  // The UI manager's view: the pane shows, docked in its container or in its
  // own frame; opening is under way while `showing` is set.
  bool IsShowingForOpen() const;
  CWidget* GetRootWidget() const { return rootWidget; }
  CPaletteWindow* GetWindow() const { return window; }
  int32_t GetPaneId() const { return paneId; }
  vCCmdTarget* GetTarget() const { return target; }
  // The record of `panelStateId` (none for 0, and for -1 unless store is
  // set); made when missing and create is set.
  CTN3PanelState* PanelState(int32_t create, int32_t store = 0) const;

  // ---- fields; derived panes set the configuration fields in their
  // constructors, before Create ----
  int32_t paneId = -1;
  int32_t titleStringId = -1;  // -1: the pane id is the title's string id
  int32_t panelStateId = -1;   // -1 and 0: no placement record
  vCCmdTarget* target = nullptr;
  int32_t shade = 0;
  CWidget* rootWidget = nullptr;
  CWidget* contentWidget = nullptr;
  CCoWidget* titleBar = nullptr;
  CCoWidget* buttonBar = nullptr;
  CCoWidget* resizeGrip = nullptr;
  CPaletteWindow* window = nullptr;
  vCArray<CWidget*> titleSections;
  vCArray<CWidget*> buttonSections;
  vCArray<int32_t> extraList;
  int32_t customRoot = 0;
  int32_t framed = 1;
  int32_t resizable = 0;
  int32_t hasTitleBar = 1;
  int32_t hasOptionsButton = 0;
  int32_t hasCloseButton = 1;
  int32_t titleDraggable = 1;
  int32_t hasButtonBar = 0;
  int32_t dropShadow = 1;
  int32_t animate = 1;
  int32_t minContentHeight = 100;
  uint32_t buttonBarButtons = 3;  // bit 0 OK, bit 1 cancel
  int32_t altButtonLabels = 0;
  int32_t sectionAlignment = 8;   // 8 from the right edge, 4 from the left
  int32_t placeFreshly = 0;
  int32_t openAtCursor = 0;
  int32_t deleteWhenClosed = 1;
  int32_t modal = 0;
  int32_t dialog = 0;
  int32_t solo = 0;
  int32_t setsSoloMode = 0;
  vCBaseObject* showCursorGuard = nullptr;   // owned
  vCBaseObject* hideCursorsGuard = nullptr;  // owned
  int32_t showing = 0;
  int32_t fadeMode = -1;  // -1 none, 0 fading in, 1 fading out
  int32_t dockable = 1;
  int32_t fixedWhenEmbedded = 1;
  vCCmdTarget* dockHost = nullptr;
  int32_t collapsed = 0;
  vCArray<CTN3Control*> controls;  // owned
  vCArray<CWidget*> textWidgets;
  CTN4DialogCustomDataArray customData;
  int32_t closeClickX = -1;
  int32_t closeClickY = -1;
  CTN5MenuBar* menuBar = nullptr;

 protected:
  // Adds the child, which the parent then owns. On a failure the child goes,
  // whether or not the parent had taken it in first.
  static bool AdoptChild(CWidget* parent, CWidget* child);
  // The frame's parts; none until the frame is built.
  ResultCode BuildTitleBar();
  ResultCode BuildButtonBar();
  ResultCode BuildResizeGrip();
  // The title bar's section of the resource id, or null.
  CWidget* FindTitleSection(int32_t resource_id) const;
  // Shows or hides a title section, adding it when shown and missing.
  void ShowTitleSection(int32_t resource_id, int32_t show);
  // The frame's fill and outline, when it is the standard one.
  void SetFrameColours(uint32_t fill, uint32_t outline);

 private:
  friend struct PaneHandlers;

  // The root's handlers.
  int32_t OnFadeStep();
  int32_t HandleRootKey(CWidget* widget, CWidget** handled_by, int32_t key);
  int32_t HandleRootEvent(CWidget* widget, uint32_t event, CWidget* source, int32_t low, int32_t high);
  int32_t OnTransitionStep();
  ResultCode FinishFade();
  // released: the pane is released right after (its widgets may wait for
  // the flush).
  void FinishClose(int32_t released = 0);
  // Whether the pane counts as animating now.
  bool AnimationAllowed() const;
  void PushOnTopStack(int32_t popup_mark);
  void PopFromTopStack();
  void BeginModalGuards();
  void EndModalGuards();
  CTimeStep* GetFadeStep() const;
  ResultCode StartTransition(int32_t opening);
  void EndTransition();
  ResultCode ShowAtOnce(int32_t refresh);
  // Show's placement: fresh, from the record or by the default rule.
  void PlaceForShow();
  // The control among the pane's own that sent a message, or null.
  CTN3Control* ControlOf(vCCmdTarget* sender) const;
  // The drag of an embedded pane inside its parent.
  ResultCode DragInParent(Point point);

  CTransitionWidget* transition_ = nullptr;
  int32_t transitionOpening_ = 0;
  // The pane counts once among the application's open modal panes.
  int32_t countedModal_ = 0;
};
