#pragma once
// CTN3PodManager: owns the pods around the canvas. It builds them into the
// main window's pod container (widget 109000), lays them out in the two
// bottom corners (and a top row the standard set leaves empty), docks the
// tool and colour pickers into those corners in place of their pods, hides
// the pods the user switched off (kept in the settings file as record
// 0xFF003F97), hides the pods under the pen while a stroke is painted, turns
// presses, long presses and drags on the pods into commands, menus and tool
// sizes, and keeps the pods' content in step with the program through
// messages. It also hosts the menu strip (the compact CTN5MenuBar across the
// container's top: the menu titles, the panel buttons, the painting's title,
// the zoom and the window buttons) and the strip of guide buttons below it; "Retract All Panels" takes the pickers and the
// menu strip away together and brings them back.
//
// The UI manager makes it, calls ShowPods when the pod layout is on and
// passes it every message like any UI object. Main thread only.
#include <cstdint>

#include "app/ui/pods/pod.h"
#include "app/ui/pods/pod_geometry.h"
#include "app/ui/ui_base_object.h"
#include "framework/core/array.h"
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"

class CTN5MenuBar;
class CTN5Pane;
class CWidget;
class vCMemFile;
class vCStream;

inline constexpr int32_t kToolPickerPaneId = 109200;
inline constexpr int32_t kColourPickerPaneId = 122300;
inline constexpr uint32_t kHiddenPodsRecord = 0xFF003F97u;

// The groups: 1 the top row, 2 the bottom-left corner, 4 the bottom-right.
inline constexpr int32_t kPodGroupTop = 1;
inline constexpr int32_t kPodGroupLeft = 2;
inline constexpr int32_t kPodGroupRight = 4;
inline constexpr int32_t kPodGroupsAll = 7;

namespace pod_manager_msg {
inline constexpr uint32_t kApplySettings = 0xFF000002u;
inline constexpr uint32_t kStrokeBegins = 0xFF000010u;
inline constexpr uint32_t kStrokeEnded = 0xFF000011u;
inline constexpr uint32_t kAutoClean = 0xFF000012u;
inline constexpr uint32_t kPaintPickedUp = 0xFF000013u;
inline constexpr uint32_t kTracingImageSet = 0xFF00002Du;
inline constexpr uint32_t kTracingImageGone = 0xFF000031u;
inline constexpr uint32_t kToolChanged = 0xFF000039u;
inline constexpr uint32_t kLayersChanged = 0xFF001001u;
inline constexpr uint32_t kToolReset = 0xFF001079u;
inline constexpr uint32_t kIsWetTool = 0xFF00107Bu;
inline constexpr uint32_t kSettingsBeingWritten = 0xFF001111u;
inline constexpr uint32_t kToolSettingChanging = 0xFF001120u;
inline constexpr uint32_t kPaneShownOrDismissed = 0xFF001155u;
inline constexpr uint32_t kColourChanged = 0xFF001186u;
inline constexpr uint32_t kCanvasInset = 0xFF0011E8u;
inline constexpr uint32_t kBackdropResized = 0xFF00105Fu;
inline constexpr uint32_t kPaneDocked = 0xFF001140u;    // sender: the pane; 0 accepts
inline constexpr uint32_t kPaneUndocked = 0xFF001141u;  // sender: the pane
}  // namespace pod_manager_msg

// Hides and shows that fade take this long.
inline constexpr uint32_t kPodFadeMilliseconds = 150;

// A widget hidden while a stroke passes over it, and where it stood.
class CTN3PodHideData : public vCBaseObject {
 public:
  CWidget* widget = nullptr;
  Rect rect;
};

class CTN3PodManager : public CTN3UIBaseObject {
 public:
  CTN3PodManager();
  ~CTN3PodManager() override;

  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;

  // Builds everything the first time it shows (24 without the container or
  // when the build fails); the container's visibility follows `show`.
  ResultCode ShowPods(int32_t show);
  // 6 without a container; 24 when a widget cannot be made.
  ResultCode Build();
  // One pod of the group (1, 2 or 4); 24 for another group, a missing
  // widget or a failed attach, and no pod.
  ResultCode AddPod(int32_t pod_id, int32_t group, int32_t icon_id, int64_t argument);
  ResultCode Layout(int32_t groups);
  // Once after the build: the pickers the saved panel states left open open
  // again in their corners (on a first run both are), and the pods of open
  // panels give way to them. 0.
  ResultCode ApplyPanelStates();
  CTN3Pod* FindPod(int32_t pod_id) const;
  int32_t GroupOfPod(const CTN3Pod* pod) const;
  pods::Extent PodExtent(int32_t pod_id);
  static int32_t PaneToPod(int32_t pane_id);
  static int32_t PodToPane(int32_t pod_id);
  int32_t IsPaneShown(int32_t pane_id) const;

  int32_t IsPodHidden(int32_t pod_id) const;
  ResultCode SetPodHidden(int32_t pod_id, int32_t hide);
  ResultCode TogglePodHidden(int32_t pod_id) { return SetPodHidden(pod_id, IsPodHidden(pod_id) != 0 ? 0 : 1); }
  ResultCode TogglePicker(int32_t pane_id);
  ResultCode RetractAll();

  // While a stroke is painted.
  ResultCode RecordHideAreas();
  ResultCode HideUnderPoint(int32_t x, int32_t y);
  ResultCode ShowHiddenPods();

  // The presses: 2 when the press was taken (a drag or a long press).
  ResultCode OnPodPressed(CTN3Pod* pod);
  ResultCode OnPodPressPhase(CTN3Pod* pod, int32_t x, int32_t y, int32_t phase);
  ResultCode OnPodClicked(CTN3Pod* pod);
  ResultCode ShowPodMenu(CTN3Pod* pod);

  // The hidden-pod record: the ids as tag-0 chunks, not written at all when
  // no pod is hidden.
  ResultCode WriteHiddenPods(vCStream* settings);
  ResultCode ReadHiddenPods(vCMemFile* record);

  // The docked pickers shown in the groups' corners, their places stored.
  ResultCode PlaceDockedPickers(int32_t groups);
  // What follows the container's size: the menu bar's sections and the
  // docked pickers, laid out for the size now.
  void FollowContainerSize();
  // A docked picker shown (1) or dismissed (0): it takes its corner pod's
  // place and the corner's other pods step aside by what it takes beyond
  // the pod, or give the corner back. A floating picker is left alone.
  ResultCode DockToolPicker(int32_t shown);
  ResultCode DockColourPicker(int32_t shown);
  ResultCode SetShade(int32_t shade, int32_t redraw, int32_t force);
  // Left 5, top 5 below the menu strip while it shows.
  ResultCode ReportCanvasInset();
  // Once: the guide strip in the container with its buttons; 24 when it
  // cannot be made.
  ResultCode BuildGuideButtons();
  // The guide strip under the menu strip while it shows, else in the corner.
  ResultCode PlaceGuideButtons();
  // The menu strip's height while it shows, else 0.
  int32_t MenuStripHeight() const;

  // Hides (0) or shows (1) the widget by fading it: a hide ends with the
  // widget hidden at its opacity again. Nothing when it already is so.
  void FadeVisible(CWidget* widget, int32_t visible);
  // The fades' step, on the container's heartbeat and, while a stroke keeps
  // the heartbeat to itself, at each of its pen moves.
  void StepFades();
  int32_t IsFading(const CWidget* widget) const;

  CWidget* GetContainer() const { return container_; }
  // Takes the container a test made in place of the main window's.
  void SetContainer(CWidget* container) { container_ = container; }
  const vCArray<CTN3Pod*>& GetGroup(int32_t group) const;
  const vCArray<int32_t>& GetHiddenPods() const { return hidden_pods_; }
  const vCArray<CTN3PodHideData*>& GetHideRecords() const { return hide_records_; }
  const vCArray<CWidget*>& GetPenHidden() const { return pen_hidden_; }
  CTN5MenuBar* GetMenuBar() const { return menu_bar_; }
  CWidget* GetMenuStrip() const { return menu_strip_; }
  CWidget* GetGuideStrip() const { return guide_strip_; }
  // The application UI manager's pod manager, null without one.
  static CTN3PodManager* Find();
  // The pane of a picker when it is open and docked in the container.
  CTN5Pane* DockedPicker(int32_t pane_id) const;

 private:
  // A widget fading out or in: from the opacity at the start towards 0 or
  // the opacity it rests at.
  struct Fade {
    CWidget* widget = nullptr;
    int32_t visible = 0;
    uint32_t rest = 255;
    uint32_t from = 255;
    uint32_t start = 0;
  };

  vCArray<CTN3Pod*>* GroupArray(int32_t group);
  // The widget and position the layout gives one corner.
  void LayoutCornerGroup(int32_t group);
  // Gets or makes the picker docked in the container; null when it cannot.
  CTN5Pane* GetOrCreatePicker(int32_t pane_id);
  // In its corner, and the place stored.
  void PlacePicker(CTN5Pane* picker, int32_t group);
  // The picker standing in the group's corner (shown) or gone from it: its
  // corner pod gives way or comes back and the corner's pods step aside.
  ResultCode DockPicker(CTN5Pane* picker, int32_t group, int32_t shown);
  void GlassCheck(int32_t refresh);
  ResultCode UpdateToolSizeLabel(float size);
  // The strip and its bar; a bar that refuses the strip takes both away.
  ResultCode BuildMenuStrip();
  void CancelFade(CWidget* widget);
  static int32_t OnContainerHeartbeat(void* manager, CWidget* widget);

  CWidget* container_ = nullptr;
  int32_t shade_ = 0;
  int32_t built_ = 0;
  vCArray<CTN3Pod*> left_;
  vCArray<CTN3Pod*> right_;
  vCArray<CTN3Pod*> top_;
  vCArray<int32_t> hidden_pods_;
  vCArray<CTN3PodHideData*> hide_records_;
  vCArray<CWidget*> pen_hidden_;
  CWidget* guide_strip_ = nullptr;  // the container's
  CTN5MenuBar* menu_bar_ = nullptr;
  CWidget* menu_strip_ = nullptr;   // the container's
  vCArray<Fade> fades_;
  // A picker is told shown before it shows and dismissed before it fades
  // out: its corner is laid out as it will stand.
  CTN5Pane* changing_picker_ = nullptr;
  int32_t changing_shown_ = 0;
  // The state of a press that arrives in phases.
  CTN3Pod* phase_pod_ = nullptr;
  pods::ToolPodPress phase_press_;
};
