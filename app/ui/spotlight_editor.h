#pragma once
// The spotlight an author places while a script records: an overlay over the
// main window with a handle on the spotlight's centre, one on its ring that
// sets the radius, and buttons to keep it, drop it or switch its colour
// between black and white. The spotlight shows on the canvas as it is edited;
// kept while the script records, it is written as a CanvasHighlight
// statement. The UI manager holds at most one editor, made by the
// "CID_ShowScriptHighlightEditor" command with the record of the request.
//
// Main thread only.
#include <cstdint>

#include "app/ui/ui_base_object.h"
#include "framework/core/array.h"
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class CCanvas;
class CCanvasHighlightOverlayManager;
class CTN3Control;
class CWidget;

namespace spotlight_editor {
inline constexpr int32_t kOverlay = 140200;
inline constexpr int32_t kCentreHandle = 140128;
inline constexpr int32_t kRadiusHandle = 140201;
inline constexpr int32_t kButtonGroup = 140205;
inline constexpr int32_t kAccept = 140206;
inline constexpr int32_t kCancel = 140207;
inline constexpr int32_t kColourButton = 140208;
inline constexpr int32_t kColourMenu = 140209;
inline constexpr int64_t kWhiteEntry = 0xB2D0607C;
inline constexpr uint32_t kBlack = 0xFF000000u;
inline constexpr uint32_t kWhite = 0xFFFFFFFFu;
// A new spotlight's radius, and the smallest a drag takes.
inline constexpr float kStartRadius = 100.0f;
inline constexpr float kSmallestRadius = 50.0f;
}  // namespace spotlight_editor

// What the recording controls ask the editor to start from.
class CTN3SpotlightData : public vCBaseObject {
 public:
  CTN3SpotlightData() = default;
  CTN3SpotlightData(const CTN3SpotlightData&) = default;
  CTN3SpotlightData& operator=(const CTN3SpotlightData&) = default;
  virtual ~CTN3SpotlightData() = default;

  // In canvas coordinates.
  Vec2 centre;
  float radius = 0.0f;
  uint32_t colour = spotlight_editor::kBlack;
  // 1 when the recording controls made the record.
  int32_t fromRecordingControls = 0;
  // The script's state when the editor was asked for.
  int32_t stateAtRequest = -1;
  // 1: no spotlight was shown; a new one starts in the middle of the view.
  int32_t centreInView = 0;
};

// The CanvasHighlight statement of a spotlight: centre and radius as reals,
// the colour as "0x0" and eight hexadecimal digits.
vCString MakeCanvasHighlightStatement(Vec2 centre, float radius, uint32_t colour);
// Black becomes white, any other colour black.
uint32_t ToggledSpotlightColour(uint32_t colour);
// The radius in canvas units the two handles' centres give at the zoom;
// below kSmallestRadius a drag does not take it.
float SpotlightRadiusOfHandles(Point centre, Point ring, float zoom);
// Where the button group of that size stands for a ring of the view radius
// round the centre: above the ring, or below it when above would leave the
// area (both in the overlay's coordinates), centred on the centre's x and
// kept inside the area's width.
Point SpotlightButtonsPlace(Point centre, float view_radius, Point group_size, Point area_size);

class CTN3SpotlightAnnotationEditor : public CTN3UIBaseObject {
 public:
  // The overlay goes into root, the main window's root widget.
  explicit CTN3SpotlightAnnotationEditor(CWidget* root);
  ~CTN3SpotlightAnnotationEditor() override;

  // The overlay in the root and its controls: 6 without an open painting,
  // 24 when a widget is missing or cannot be made.
  ResultCode Create();
  // Takes the request and shows the spotlight and the handles, modal: 6
  // without an open painting, 24 without a record.
  ResultCode Start(const CTN3SpotlightData* request);
  // Ends the editing, keeping (commit 1) or dropping the spotlight; the UI
  // manager lets the editor go. 0.
  ResultCode Close(int32_t commit);
  // Takes the overlay out of the root and deletes it and the controls; the
  // UI manager calls it when the main window goes before the editor does.
  void DestroyWidgets();

  // Presses of the handles, clicks of the buttons, the colour menu's choice
  // and the main window's resizing.
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;

  // One step of a centre drag: the centre handle's centre to that overlay
  // point, unless it would leave the overlay. Whether it moved.
  bool MoveCentreHandle(Point centre);
  // One step of a radius drag: the ring handle's centre to that overlay
  // point, unless the radius would fall below the smallest. Whether it moved.
  bool MoveRadiusHandle(Point ring);
  // The colour menu's entry.
  void SwitchColour();

  Vec2 GetCentre() const { return centre_; }
  float GetRadius() const { return radius_; }
  uint32_t GetColour() const { return colour_; }
  CWidget* GetOverlay() const { return overlay_; }
  CWidget* GetCentreHandle() const { return centre_handle_; }
  CWidget* GetRadiusHandle() const { return radius_handle_; }
  CWidget* GetButtonGroup() const { return group_; }
  int32_t IsEditing() const { return editing_; }

 private:
  CCanvas* FrontCanvas();
  CCanvasHighlightOverlayManager* Highlight();
  static Point CentreOf(const CWidget* widget);
  static void CentreOn(CWidget* widget, Point centre);
  // Overlay points and canvas points through the canvas's view.
  bool OverlayToCanvas(Point overlay, Vec2* canvas);
  bool CanvasToOverlay(Vec2 canvas, Point* overlay);
  void PlaceHandles();
  void PlaceButtons(int32_t animate);
  void ShowSpotlight(int32_t refresh);
  void DragCentre();
  void DragRadius();
  void ShowColourMenu();
  void Resume();
  CTN3Control* AddButton(int32_t id, int32_t borderless);
  static int32_t OnOverlayKey(void* context, CWidget* widget, CWidget** out, int32_t key);

  CWidget* root_ = nullptr;
  CWidget* overlay_ = nullptr;
  CWidget* centre_handle_ = nullptr;
  CWidget* radius_handle_ = nullptr;
  CWidget* group_ = nullptr;
  vCArray<CTN3Control*> controls_;
  CTN3SpotlightData request_;
  Vec2 centre_;
  float radius_ = spotlight_editor::kStartRadius;
  uint32_t colour_ = spotlight_editor::kBlack;
  Point radius_offset_;
  int32_t editing_ = 0;
  int32_t closed_ = 0;
};
