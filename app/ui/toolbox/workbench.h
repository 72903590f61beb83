#pragma once
// CTN4Workbench: the docked layout of the main window ('tray'). A top bar
// runs across the window, panes dock into two side panels (1 left, 2 right;
// -1 means none or both) that hold them top to bottom, a strip for the guide
// buttons sits in the canvas area's corner, and all of it slides out of the
// way and back. The workbench tells the canvas how much of the window the
// bars cover. Which panes are docked where is the panel states' business;
// the workbench keeps only the lists of what is docked now.
//
// The bars are children of the main window's root backdrop, which owns them.
// The top bar hosts the menu bar (`menu_bar.h`) in its full form, which
// hands the workbench the presses of the workbench menu's button.
//
// Main thread only.
#include <cstdint>

#include "app/ui/ui_base_object.h"
#include "framework/core/array.h"
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class CTN2Control;
class CTN3ScrollBar;
class CTN5MenuBar;
class CTN5Pane;
class CTN5PaneDragStateData;
class CWidget;

namespace workbench {
inline constexpr int32_t kRootResource = 150350;
inline constexpr int32_t kSidePanelResource = 155400;
inline constexpr int32_t kScrollAreaResource = 155401;
inline constexpr int32_t kTopBarResource = 155420;
inline constexpr int32_t kGuideStripResource = 155460;
// Shown while a pane is dragged, on each side that has no panel to drop on.
inline constexpr int32_t kLeftDropZone = 155405;
inline constexpr int32_t kRightDropZone = 155406;
inline constexpr int32_t kSizeFieldControl = 155441;
inline constexpr int32_t kMenuButton = 150421;
inline constexpr int32_t kWorkbenchMenu = 150359;
// The command parameter entries that carry the bar fields' texts.
inline constexpr int64_t kSizeFieldEntry = static_cast<int32_t>(0xB2D05E80u);
inline constexpr int64_t kZoomFieldEntry = 128040;
inline constexpr int32_t kLeft = 1;
inline constexpr int32_t kRight = 2;
// The canvas view's inset, asked for and handed back with this message.
inline constexpr uint32_t kCanvasInset = 0xFF0011E8u;
}  // namespace workbench

// What the canvas view keeps clear of the bars.
struct CanvasInsetRecord {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

// A pane to dock: at the point (in the root backdrop's coordinates) of the side.
struct DockRecord {
  CTN5Pane* pane = nullptr;
  int32_t side = 0;
  int32_t refresh = 0;
  int32_t x = 0;
  int32_t y = 0;
};

// One pane's saved place in its side.
struct SavedDockPlace {
  int32_t pane_id = -1;
  int32_t index = 0;
};

// The select-tool command of a tool picker button; 0 for any other widget.
uint32_t ToolButtonToCommand(int32_t widget_id);

class CTN4Workbench : public CTN3UIBaseObject {
 public:
  CTN4Workbench() = default;
  ~CTN4Workbench() override;

  // The root, the top bar and the guide strip under the backdrop; 24 when one
  // cannot be made or added (the workbench goes on without it).
  ResultCode CreateBars(CWidget* backdrop);
  // On: the bars (built when missing) show, and the open panes that the
  // panel states keep as docked go back to their sides in their saved order;
  // off: the bars hide and the docked panes float where they were (the lists
  // stay). 24 when the bars cannot be built.
  virtual ResultCode SetActive(int32_t on);
  ResultCode ShowBars(int32_t show);
  virtual int32_t IsTopBarShown() const;
  virtual int32_t IsDockedInMainWindow() const { return 1; }
  virtual int32_t GetTopBarHeight() const;
  virtual int32_t IsSideShown(int32_t side) const;
  virtual int32_t HasSide(int32_t side) const;
  virtual int32_t GetSideWidth(int32_t side) const;
  // Slides the bars out (hidden 1) or back, at once or animated.
  void SlideBars(int32_t hidden, int32_t animate);
  int32_t AreBarsHidden() const { return bars_hidden_; }

  // 6 for a bad side or a pane that refuses to dock (it stays listed), 24
  // when the side panel cannot be made; a null pane does nothing. A pane
  // docks once: docked again it moves, and a side it leaves empty closes.
  ResultCode DockPane(const DockRecord& record);
  void UndockPane(int32_t pane_id);
  void CloseSide(int32_t side);
  // Panes 1 unit from the top and 1 apart; from_pane_id -1 places every pane,
  // another id only those after it.
  void LayoutSide(int32_t side, int32_t refresh, int32_t from_pane_id);
  // The saved places first, the panes the list does not place after them in
  // their order.
  void RestoreSideOrder(int32_t side, const vCArray<SavedDockPlace>& saved);
  // A pane dragged while the workbench is on: its start shows the drop zones,
  // its end docks the pane into the side under the pointer.
  void HandlePaneDrag(vCCmdTarget* sender, const CTN5PaneDragStateData* drag);
  // The drop zones of the sides without a panel: shown (made when missing) or
  // taken away.
  void ShowDropZones(int32_t show, int32_t redraw);
  int32_t SideOfPane(const CTN5Pane* pane) const;
  int32_t SideOfPaneId(int32_t pane_id) const;
  int32_t IndexOfPane(int32_t side, const CTN5Pane* pane) const;
  const vCArray<CTN5Pane*>& GetPanes(int32_t side) const { return side == workbench::kLeft ? left_ : right_; }

  void Refresh();
  void ReportCanvasInset(int32_t redraw);
  Point GuideStripOffset() const;
  void PlaceGuideStrip();
  void SetShade(int32_t shade);

  // The workbench menu at the menu button pressed (any other widget: none):
  // the arrangement choice ticked, the pods' own toggles disabled. 2 when
  // the menu was shown.
  ResultCode ShowWorkbenchMenu(CWidget* pressed);

  // The size field among the bar controls (the menu bar's among them) shows
  // the size in hundredths, or "---" disabled while the current tool has
  // none; 22 without the field.
  ResultCode UpdateSizeField(float size);
  // A typed size (0 to 500 hundredths) or zoom (5 to 800 percent), clamped;
  // other texts than integers change nothing. The field is named by the
  // prompt's asking entry.
  void TakeFieldText(vCCmdTarget* sender, const vCString& text);
  // The workbench menu's arrangement choices are kept (2); other items 0.
  ResultCode TakeMenuChoice(int32_t list_id, int64_t value);
  // The bar's own controls, owned from now on; the size field is looked up
  // among them.
  ResultCode AddBarControl(CTN2Control* control);

  // The side panel, made when asked to; null without one.
  CWidget* GetSidePanel(int32_t side, int32_t create);
  CWidget* GetTopBar() const { return top_bar_; }
  CWidget* GetGuideStrip() const { return strip_; }
  CWidget* GetRoot() const { return root_; }
  CTN5MenuBar* GetMenuBar() const { return menu_bar_; }
  CTN3ScrollBar* SideScrollBar(int32_t side) const;

  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;

 private:
  vCArray<CTN5Pane*>& Panes(int32_t side) { return side == workbench::kLeft ? left_ : right_; }
  CWidget*& Panel(int32_t side) { return side == workbench::kLeft ? left_panel_ : right_panel_; }
  CWidget* PanelOf(int32_t side) const { return side == workbench::kLeft ? left_panel_ : right_panel_; }
  CWidget* ScrollArea(int32_t side) const;
  CWidget* Backdrop() const;
  void PutBars(float top_y, float left_x, float right_x, Point strip);
  CTN2Control* FindBarControl(int32_t control_id) const;
  // The pane's root out of the side's scroll area when it is still there.
  void LetGoOfRoot(int32_t side, CTN5Pane* pane);
  // The menu bar's lower corners follow which sides show a panel.
  void TellMenuBarCorners();
  // The bars that show, handed to the UI manager to move out of the pen's way.
  void HandToStroke();
  static int32_t OnPanelPress(void* workbench, CWidget* widget, CWidget** out, Point point);

  CWidget* root_ = nullptr;
  CTN5MenuBar* menu_bar_ = nullptr;
  CWidget* top_bar_ = nullptr;
  CWidget* strip_ = nullptr;
  CWidget* left_panel_ = nullptr;
  CWidget* right_panel_ = nullptr;
  vCArray<CTN5Pane*> left_;
  vCArray<CTN5Pane*> right_;
  vCArray<CTN2Control*> bar_controls_;
  int32_t bars_hidden_ = 0;
  int32_t shade_ = 0;
};
