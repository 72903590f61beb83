#pragma once
// CTN3LayerPane: the pane (113001) that lists the layers of the current
// painting, a row per layer and per group marker, the highest index at the
// top. It keeps no layer data of its own: every row is built from the layer
// manager's answers, reached through the backbone, and every change the user
// makes goes back as a command or a flagged message; changes made elsewhere
// (the Layer menu, undo, a script) reach the pane as the broadcasts the
// layer side sends through the UI manager, and the rows follow them.
//
// A layer row shows its thumbnail (fitted to 50 x 30, or 100 x 60 with large
// thumbnails), its name and four buttons that show while the pointer is over
// the row or while they show something other than the default (a hidden
// layer, a lock, an opacity below 100 %, a text or sticker layer): the
// visibility, the layer menu, the opacity pie and the lock or type button.
// Badges mark a blend mode other than normal and layer effects. Group rows
// show an open or closed arrow, the name, a menu and a visibility button.
//
// The code is in two parts: the rows, their building, layout and refresh and
// the broadcasts they follow (layer_pane.cpp); the gestures (selecting,
// renaming, dragging rows and groups, the opacity dial, scrolling by hand)
// and the pop-up menus (layer_pane_gestures.cpp).
//
// Rows are deleted only where no press of theirs is running: a press on a
// row whose drag moves a layer rebuilds the list from inside the row
// button's own press, so the old rows are hidden and kept until the next
// rebuild outside a gesture.
//
// Main thread only.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/ui/panes/pane.h"
#include "framework/core/array.h"
#include "framework/core/geometry.h"
#include "framework/core/wide_string.h"

class CImage8;
class CImWidget;
class CTextList;
class CTxWidget;
class CMaskWidget;
class CTN3ScrollBar;
class CTN5BorderlessButton;
class CWidget;
struct LayerHierarchyInfo;

namespace layer_pane {

inline constexpr int32_t kPaneId = 113001;
inline constexpr int32_t kPanelStateKey = static_cast<int32_t>(0xFF003E92u);

// The content's parts.
inline constexpr int32_t kViewport = 113005;
inline constexpr int32_t kList = 113006;
inline constexpr int32_t kDropMarker = 113007;
inline constexpr int32_t kScrollBar = 113024;
inline constexpr int32_t kAddLayerButton = 113101;
inline constexpr int32_t kAddGroupButton = 113102;
inline constexpr int32_t kDeleteButton = 113103;

// A layer row and its children.
inline constexpr int32_t kLayerRow = 113030;
inline constexpr int32_t kThumbnail = 113032;
inline constexpr int32_t kThumbnailFrame = 113033;
inline constexpr int32_t kLayerName = 113035;
inline constexpr int32_t kButtonHolder = 113050;
inline constexpr int32_t kVisibilityButton = 113053;
inline constexpr int32_t kLayerMenuButton = 113054;
inline constexpr int32_t kOpacityButton = 113055;
inline constexpr int32_t kOpacityPie = 113057;
inline constexpr int32_t kLockButton = 113056;
inline constexpr int32_t kIndentStrip = 113058;
inline constexpr int32_t kEffectsBadge = 113070;
inline constexpr int32_t kBlendBadge = 113072;
inline constexpr int32_t kDecoration = 113110;

// A group row and its children.
inline constexpr int32_t kGroupRow = 113080;
inline constexpr int32_t kGroupButtonHolder = 113083;
inline constexpr int32_t kGroupName = 113084;
inline constexpr int32_t kGroupMenuButton = 113085;
inline constexpr int32_t kGroupVisibilityButton = 113087;
inline constexpr int32_t kGroupArrow = 113088;

// Images.
inline constexpr int32_t kIndentPattern = 113059;
inline constexpr int32_t kTextLayerImage = 113067;
inline constexpr int32_t kStickerLayerImage = 113068;
inline constexpr int32_t kFullPie = 130079;

// Menus: the text lists of the group, sticker and text layers, and the
// program's layer, lock, blend and main layer menus.
inline constexpr int32_t kGroupMenu = 113105;
inline constexpr int32_t kStickersMenu = 113106;
inline constexpr int32_t kTextMenu = 113107;
inline constexpr int32_t kStickerMenu = 113108;
inline constexpr int32_t kLayerMenu = 100030;
inline constexpr int32_t kLocksMenu = 10056;
inline constexpr int32_t kBlendMenu = 100014;
inline constexpr int32_t kPaneMenu = 100006;

// The row widgets' user words and objects.
inline constexpr int32_t kPinnedWord = 0;  // of a button's widget
inline constexpr int32_t kTypeWord = 1;
inline constexpr int32_t kIndexWord = 2;
inline constexpr int32_t kRetiredWord = 3;  // a row kept only until the next rebuild

// The box thumbnails are fitted into.
inline constexpr int32_t kThumbnailBoxWidth = 50;
inline constexpr int32_t kThumbnailBoxHeight = 30;
inline constexpr int32_t kLargeRowHeight = 80;
inline constexpr int32_t kDragThreshold = 4;
inline constexpr int32_t kOpacityDragThreshold = 5;

// The size a painting's thumbnails are rendered at: its own size when it is
// no larger than the box both ways, else fitted into the box (large: twice
// the box) keeping its proportions; never below 1 pixel a side.
Point FitThumbnail(int32_t painting_width, int32_t painting_height, int32_t large);

// The opacity an opacity drag gives: the pointer moved from previous_y to
// new_y (screen rows), 100 pixels up spanning the whole range.
float DraggedOpacity(float opacity, int32_t previous_y, int32_t new_y);

// The auto-scroll step of a row drag held beyond the list: the pixels moved
// by the step of that number (1 the first), 4 for the first four, 2 more
// every fifth step, never above 40.
int32_t AutoScrollStep(int32_t step);

// One shown row as the drop rules see it (list coordinates).
struct RowPlace {
  int32_t top = 0;
  int32_t height = 0;
  int32_t index = 0;  // the layer or group marker index
  int32_t group = 0;  // a group marker's row
};

// The drop target of a drag at y over the shown rows (in list order); the
// dragged row's own index over itself, 0 over no row.
int32_t DropIndexAt(const std::vector<RowPlace>& rows, int32_t y, int32_t list_height, int32_t dragged_index);
// Where the drop marker's middle goes for y; false when no row holds y.
bool DropMarkerLine(const std::vector<RowPlace>& rows, int32_t y, int32_t list_height, int32_t* line);

}  // namespace layer_pane

class CTN3LayerPane : public CTN5Pane {
 public:
  CTN3LayerPane();
  ~CTN3LayerPane() override;

  // ---- the pane base's operations ----
  ResultCode Build(int32_t setup_value, int32_t setup_record) override;
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  ResultCode OnUIState(const void* ui_state) override;
  ResultCode OnShadeChanged(int32_t shade) override;
  ResultCode Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) override;
  ResultCode OnClosed() override;
  void OnContentResized(int32_t width, int32_t height) override;
  ResultCode GetPlacement(CTN5PanePositioner* positioner) override;
  ResultCode OnControlPressed(CTN3Control* control, Point point) override;
  ResultCode OnButton(CTN3Control* control, Point point) override;
  ResultCode OnControlDoubleClicked(CTN3Control* control, Point point) override;
  ResultCode OnControlRightClicked(CTN3Control* control, Point point) override;
  ResultCode OnMenuChoice(int32_t text_list_id, int64_t value) override;
  ResultCode OnOptionsButton(CTN3Control* control, int64_t parameter) override;
  // The pane's own: Setup with four zeros; 0.
  virtual ResultCode Reload();

  // ---- the rows (layer_pane.cpp) ----
  ResultCode RebuildRows(int32_t refresh, int32_t force);
  ResultCode ClearRows();
  CWidget* CreateLayerRow(const LayerHierarchyInfo& info, int32_t is_current);
  CWidget* CreateGroupRow(const LayerHierarchyInfo& info);
  ResultCode LayoutRows(int32_t start, int32_t redraw);
  CWidget* FindRow(int32_t index) const;
  ResultCode SetRowName(int32_t index, const vCString& name, int32_t redraw, CWidget* row);
  ResultCode UpdateVisibilityMark(int32_t index, int32_t redraw, CWidget* row);
  ResultCode UpdateLockMark(int32_t index, int32_t redraw, CWidget* row);
  ResultCode UpdateOpacityDial(float opacity, int32_t index, int32_t redraw, CWidget* row);
  ResultCode UpdateBlendMark(int32_t index, int64_t blend_name, int32_t redraw, CWidget* row);
  ResultCode UpdateEffectsMark(int32_t index, int32_t redraw, CWidget* row);
  ResultCode HighlightCurrentRow(int32_t index);
  ResultCode RefreshRowThumbnail(int32_t index);
  ResultCode CopyLayerThumbnails(int32_t index);
  ResultCode ScrollToRow(int32_t index, int32_t refresh, int32_t reveal);
  ResultCode ApplyRowShade(CWidget* row, int32_t row_shade);

  // ---- the gestures (layer_pane_gestures.cpp) ----
  ResultCode DragLayerRow(CTN3Control* control, Point point);
  ResultCode DragGroupRow(CTN3Control* control, Point point);
  ResultCode DragOpacity(CTN3Control* control, Point point);
  ResultCode DragScrollList();
  ResultCode PlaceDropMarker(CWidget* marker);
  int32_t DropIndexAt(int32_t y, CWidget* dragged);

  // For the tests and the benchmark.
  CWidget* GetList() const { return list_; }
  CWidget* GetViewport() const { return viewport_; }
  const vCArray<CTN5BorderlessButton*>& GetRowButtons() const { return rowButtons_; }
  Point GetThumbnailSize() const { return {thumbWidth_, thumbHeight_}; }
  int32_t GetLargeThumbnails() const { return largeThumbnails_; }
  const vCString& GetLockHint() const { return lockHint_; }
  // The rows shown now, top to bottom, as the drop rules see them.
  std::vector<layer_pane::RowPlace> ShownRows(CWidget* except) const;

 private:
  friend struct LayerPaneHandlers;

  // The layer side's answers.
  ResultCode Query(uint32_t message, void* record);
  ResultCode Change(uint32_t message, void* record);
  ResultCode ChangeValue(uint32_t message, int64_t value);
  bool Describe(int32_t index, LayerHierarchyInfo* info);
  int32_t LayerCount();
  int32_t CurrentIndex();
  float LayerFloat(uint32_t message, int32_t index, float fallback);
  // A command through the UI manager, with the pane as target or without.
  ResultCode Run(uint32_t command, int64_t parameter, int32_t with_target);
  // The transform guard of every gesture: true while a transform session
  // is active.
  bool TransformActive();
  void EndTransformByCommand();
  // A gesture while a transform session runs only ends the session: true
  // when it did.
  bool EndsTransform();

  // A new thumbnail size from a painting's size; sent when asked.
  void TakeThumbnailSize(int32_t width, int32_t height, int32_t send);
  CTN5BorderlessButton* AttachRowButton(CWidget* widget, int32_t index, int32_t double_clicks);
  CTN5BorderlessButton* RowButton(CWidget* row, int32_t slot) const;
  void SetPinned(CWidget* widget, int32_t pinned);
  void SetButtonState(CWidget* widget, int32_t state);
  void SetHighlight(CTN5BorderlessButton* button, int32_t first, int32_t second);
  ResultCode UpdateBadge(int32_t badge_id, int32_t wanted, int32_t index, int32_t redraw, CWidget* row);
  CImage8* IndentPattern();
  void DrawPie(CMaskWidget* pie, float opacity);
  // A row's name at the largest size that fits it.
  void SetFittedText(CTxWidget* widget, const vCString& text);
  void Redraw(CWidget* widget);
  CWidget* ContentRoot() const { return contentWidget; }
  // The old rows' deletion, where no press of theirs runs.
  void PurgeRetiredRows();

  // The menus.
  ResultCode ShowLayerMenu(int32_t menu_id, CTextList* list, int32_t index, CWidget* anchor,
                           const vCArray<int32_t>* disabled);
  ResultCode ShowGroupMenu(int32_t index, CWidget* anchor);
  ResultCode NewLayerInGroup(int32_t group);
  // The drags' pictures: the translucent ghost of a row in the viewport,
  // the drop marker, and one step of following the pointer (scrolling the
  // list while the ghost is held beyond it, until the press is released).
  CImWidget* AddGhost(CWidget* row, int32_t pointer_y);
  CWidget* NewDropMarker();
  void FollowDrag(CImWidget* ghost, CWidget* marker, int32_t grab_y, const bool* released);
  int32_t ClosingMarkerOf(int32_t group);

  // The control messages of the row buttons, which are not among the
  // pane's own controls: handed to the hooks here.
  ResultCode RouteRowControl(uint32_t message, CTN3Control* control, int32_t low, int32_t high);

  CWidget* list_ = nullptr;
  CWidget* viewport_ = nullptr;
  CTN3ScrollBar* scrollBar_ = nullptr;
  vCArray<CTN5BorderlessButton*> rowButtons_;
  vCArray<CTN5BorderlessButton*> retiredButtons_;
  int32_t thumbWidth_ = -1;
  int32_t thumbHeight_ = -1;
  vCString lockHint_;
  vCString visibilityTip_;
  vCString groupTip_;
  vCString opacityTip_;
  CImage8* indentPattern_ = nullptr;
  int32_t largeThumbnails_ = 0;
  uint32_t accent_ = 0xFFD3FF4Cu;
  std::unordered_map<std::u16string, float> fittedSizes_;
  int32_t gestureDepth_ = 0;
  int32_t routing_ = 0;
};
