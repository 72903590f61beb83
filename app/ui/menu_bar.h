#pragma once
// CTN5MenuBar: the strip the program draws across the top of the main window.
// Two owners make it: the pod manager in its compact form (the pods' menu
// strip) and the workbench in its full form (its top bar). It builds itself
// into the root widget its owner made from resource 155420, whose six
// sections it finds by id and keeps in the root's user words 0 to 5:
//
//   0 menu       the menu titles (text list 100013), or one compact title
//                below 1100 pixels (800 in the pods); in the workbench first
//                the button of the workbench menu, whose presses go to the
//                owner
//   1 colour     the colour readout and the swatch button (full form only)
//   2 tool       the current tool's picture, the settings button and the
//                tool's size (full form only)
//   3 panel      move, guides, undo, redo and, in the full form, the layer,
//                references, tracing and stencil buttons
//   4 document   the front painting's title with the count of open paintings
//   5 window     against the right edge: the canvas mover, the zoom and the
//                window buttons
//
// Every button is a borderless button with the bar as its target. A button
// that runs its command runs it itself; the others report their presses,
// clicks and right clicks here (menu_bar_actions.cpp: menus, the pane
// drop-downs, the size drag, the size and zoom prompts, the documents menu).
// What the bar shows it asks of the backbone and keeps current from the
// notices the UI manager hands every UI object.
//
// Main thread only. The actions pump messages while the button is held, so
// the display updates may run inside them; they never delete a control.
#include <cstdint>

#include "app/ui/command_table.h"
#include "app/ui/ui_base_object.h"
#include "framework/core/array.h"
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class CTN2Control;
class CTN3Control;
class CTN5BorderlessButton;
class CTN5Pane;
class CTextList;
class CWidget;

namespace menu_bar {
// Resources.
inline constexpr int32_t kRootResource = 155420;
inline constexpr int32_t kSeparatorResource = 155422;
inline constexpr int32_t kTitleResource = 155430;
inline constexpr int32_t kIconResource = 155442;
inline constexpr int32_t kZoomGroupResource = 155445;
inline constexpr int32_t kCountBadgeResource = 155452;
// The sections, by index.
inline constexpr int32_t kSectionCount = 6;
inline constexpr int32_t kMenuSection = 0;
inline constexpr int32_t kColourSection = 1;
inline constexpr int32_t kToolSection = 2;
inline constexpr int32_t kPanelSection = 3;
inline constexpr int32_t kDocumentSection = 4;
inline constexpr int32_t kWindowSection = 5;
inline constexpr int32_t kSectionIds[kSectionCount] = {155423, 155435, 155440, 155424, 155425, 155426};
// Controls, by control id.
inline constexpr int32_t kFirstTitle = static_cast<int32_t>(0xB2DFA230u);
inline constexpr int32_t kLastTitle = static_cast<int32_t>(0xB2DFA234u);
inline constexpr int32_t kCompactTitle = 109041;
inline constexpr int32_t kMenuButton = 150421;  // the workbench's
inline constexpr int32_t kColourReadout = 155436;
inline constexpr int32_t kSwatchButton = 150403;
inline constexpr int32_t kToolButton = 120145;
inline constexpr int32_t kToolSettingsButton = 150397;
inline constexpr int32_t kToolSizeField = 155441;
inline constexpr int32_t kMoveButton = 120162;
inline constexpr int32_t kGuidesButton = 130064;
inline constexpr int32_t kUndoButton = 130059;
inline constexpr int32_t kRedoButton = 130060;
inline constexpr int32_t kLayerButton = 150402;
inline constexpr int32_t kReferencesButton = 124230;
inline constexpr int32_t kTracingButton = 150396;
inline constexpr int32_t kStencilButton = 150395;
inline constexpr int32_t kDocumentsButton = 155451;
inline constexpr int32_t kCloseButton = 130074;
inline constexpr int32_t kWindowSizeButton = 130062;
inline constexpr int32_t kHideButton = 130061;
inline constexpr int32_t kZoomOutButton = 155446;
inline constexpr int32_t kZoomInButton = 155447;
inline constexpr int32_t kZoomField = 155448;
inline constexpr int32_t kCanvasMoverButton = 130086;
// Children the bar fills.
inline constexpr int32_t kColourFrame = 155437;
inline constexpr int32_t kColourSwatch = 155438;
inline constexpr int32_t kAutoTraceMark = 155439;
inline constexpr int32_t kIconMask = 155443;
inline constexpr int32_t kPaintingTitle = 155450;
// Text lists.
inline constexpr int32_t kTitleList = 100013;
inline constexpr int32_t kFirstTitleMenu = 100000;
inline constexpr int32_t kDocumentsMenu = 155453;
// Corner flags of the root: set while no side panel shows on that side.
inline constexpr uint32_t kNoLeftPanel = 4;
inline constexpr uint32_t kNoRightPanel = 8;
// Widths below which the bar shows only the compact title.
inline constexpr int32_t kNarrowInPods = 800;
inline constexpr int32_t kNarrow = 1100;
// The first value of a painting in the documents menu; ten are listed.
inline constexpr int32_t kFirstPaintingEntry = 100;
inline constexpr int32_t kListedPaintings = 10;
}  // namespace menu_bar

// Whether the current tool has a size (the answer starts as has_size), and
// its size in place of a size of -1.
int32_t AskToolSize(vCCmdTarget* asking, float* size, int32_t has_size);
// The field shows the size in hundredths followed by the unit text, active;
// without a size "---", inactive.
void ShowToolSizeText(CTN2Control* field, int32_t has_size, float size, int32_t refresh);
// A zoom typed into the workbench's zoom entry, in hundredths (5 to 800 once
// clamped), set through the backbone; nothing for text that is no integer.
ResultCode SendTypedZoom(vCCmdTarget* from, const vCString& text);

// Whether a bar as wide as the window shows only the compact title: below
// 800 pixels in the pods, below 1100 in any other layout.
int32_t IsNarrowMenuBar(int32_t width, uint32_t layout_mode);
// The image of the tool button for a tool's select command: 0 for a command
// the table does not know (the button then shows the oil brush's image).
int32_t ToolCommandToIcon(CommandId command);
// The select command of a tool picture of the tool bar's (the first of a
// picture two tools share), kNoCommand for none.
CommandId ToolIconCommand(int32_t image);
// The bar's button of a pane, -1 for a pane without one; and the pane a
// button opens, -1 for any other control.
int32_t PaneIdToMenuBarButton(int32_t pane_id);
int32_t MenuBarButtonToPane(int32_t control_id);
// The size a drag across the size field gives: a hundredth for every two
// pixels beyond the reference (rounding toward zero) added to the size at the
// press, kept within 0 and 1.
float DraggedToolSize(int32_t x, int32_t reference, float start);
// The size and zoom that the prompts' typed integers give: 0 to 500
// hundredths of the size, 1 to 800 percent of the zoom. False for a text that
// is no integer.
bool TypedToolSize(const vCString& text, float* size);
bool TypedZoom(const vCString& text, float* zoom);

class CTN5MenuBar : public CTN3UIBaseObject {
 public:
  // The owner is the pod manager or the workbench: the workbench menu
  // button's presses go to it.
  explicit CTN5MenuBar(vCCmdTarget* owner = nullptr);
  ~CTN5MenuBar() override;

  // Builds the bar into the root (full 1: the workbench's, 0: the compact
  // form). 6 without a root, 24 when a section is missing; a part that
  // cannot be made is left out.
  ResultCode Build(CWidget* root, int32_t full);
  // Every display brought up to date, the sections laid out and placed.
  void RefreshAll();
  // Lays out section 0, 1, 2 or 3 (all four for -1), then places the sections
  // from that one on.
  void LayoutSections(int32_t section);
  // The sections side by side from the left, the window section against the
  // right edge, and the painting's title fitted into what is left.
  void PositionSections(int32_t section);
  // The pane's button shows while the pane is closed and hides while it is
  // open in its own right (docked or shown normally).
  void SetPaneButtonVisible(CTN5Pane* pane, int32_t visible, int32_t refresh);
  // Sets (non-zero) or clears corner flag 4 by the first and 8 by the second.
  void SetRoundedCorners(int32_t first, int32_t second);

  // ---- what the bar shows ----
  // -1 asks the current tool's size; the control is the size field when
  // none is given. 22 without it.
  ResultCode UpdateToolSizeText(float size, CTN2Control* control, int32_t refresh);
  // -1 asks the zoom; 22 without the zoom field.
  ResultCode UpdateZoomText(float zoom);
  // An ARGB colour, or 0 with ask set to have the backbone's; 22 without the
  // readout.
  ResultCode UpdateColourReadout(uint32_t colour, int32_t ask, CTN2Control* control, int32_t refresh);
  // -1 asks the auto-trace state; 22 without the readout.
  ResultCode UpdateAutoTraceState(int32_t state, int32_t refresh);
  ResultCode UpdateToolButton();
  void UpdateUndoRedo(int32_t refresh);
  void UpdateDocumentCount();
  void UpdateDocumentTitle(int32_t refresh);
  void SetShade(int32_t shade, int32_t refresh);
  void ApplyInterfaceTint();
  // Holds the button of the id highlighted and lets the others follow the
  // pointer; -1 lets them all go.
  void HighlightButton(int32_t control_id);

  // ---- what the user does (menu_bar_actions.cpp) ----
  ResultCode OnControlPressed(CTN2Control* control);
  ResultCode DragToolSize(CTN2Control* control);
  ResultCode OnButton(CTN2Control* control);
  // A string prompt's typed text, the prompt as sender.
  ResultCode OnTypedValue(vCCmdTarget* prompt, const vCString& text);
  ResultCode OnContextClick(CTN2Control* control);
  ResultCode TogglePaneForButton(CTN2Control* control);
  // A drop-down of the bar closed with a press at the screen point.
  ResultCode OnDropDownClosed(const int32_t* record);
  ResultCode ShowDocumentsMenu(CTN2Control* control);
  ResultCode OnDocumentChosen(int64_t value);

  CTN2Control* FindControl(int32_t control_id) const;
  CWidget* GetRoot() const { return root_; }
  CWidget* GetSection(int32_t index) const;
  vCCmdTarget* GetBarOwner() const { return bar_owner_; }
  int32_t IsFull() const { return full_; }
  int32_t GetShade() const { return shade_; }
  CWidget* GetCountBadge() const;

  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;

 private:
  // A button on the widget, in the controls; null when it cannot be attached.
  CTN5BorderlessButton* AttachButton(CWidget* widget, int32_t control_id, int32_t icon_child_id);
  // An icon widget (155442) with the image, in the section at x; its button.
  CTN5BorderlessButton* AddIconButton(int32_t icon_id, CWidget* section, int32_t x, uint32_t name_id);
  // A separator in the section at x; null when it cannot be made.
  CWidget* AddSeparator(CWidget* section, int32_t x);
  void BuildMenuSection(CWidget* section);
  void BuildColourSection(CWidget* section);
  void BuildToolSection(CWidget* section);
  void BuildPanelSection(CWidget* section);
  void BuildDocumentSection(CWidget* section);
  void BuildWindowSection(CWidget* section);
  void LayoutSection(int32_t index);
  // The painting's title fitted between the document section's start and
  // the window section.
  void FitDocumentTitle();
  // The bar's width as the menu titles see it.
  int32_t ReferenceWidth() const;
  // The pop-up menu of the list at the control's widget, its button held
  // highlighted while it is open.
  void ShowControlMenuAt(CTN2Control* control, int32_t list_id, int32_t layer_entry);

  vCCmdTarget* bar_owner_ = nullptr;
  CWidget* root_ = nullptr;
  vCArray<CTN2Control*> controls_;  // owned
  int32_t full_ = 0;
  int32_t shade_ = 0;
  vCString red_label_;
  vCString green_label_;
  vCString blue_label_;
  CWidget* count_badge_ = nullptr;  // its parent's
};
