#pragma once
// CWindowBase: the platform-neutral window object of the framework. It holds
// the handle of its system window (null until the window exists) and its root
// widget, the backdrop, which it owns once the backdrop is attached. The main
// window's handle owns the program's message boxes.
//
// Every window object is on the program-wide window list from its construction
// to its destruction. This is the window's least form: a system window, its
// backdrop and the per-tick steps the idle handler runs; placement, input and
// drawing come with the window layer. Main thread only.
#include <cstdint>

#include "framework/core/cmd_target.h"
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"
#include "platform/events.h"
#include "platform/windows.h"

class CBackdrop;
class CWindowStylus;

// Placement flags.
inline constexpr int32_t kPlaceFill = 0x01;
inline constexpr int32_t kPlaceCentreX = 0x02;
inline constexpr int32_t kPlaceCentreY = 0x04;
inline constexpr int32_t kPlacePointFraction = 0x08;
inline constexpr int32_t kPlaceSizeFraction = 0x10;
inline constexpr int32_t kPlaceResizable = 0x20;

// A screen point, or fractions of an area.
struct PlacementPoint {
  float x = 0.0f;
  float y = 0.0f;
};

class CWindowBase : public vCBaseObject {
 public:
  CWindowBase();
  CWindowBase(const CWindowBase&) = delete;
  CWindowBase& operator=(const CWindowBase&) = delete;
  // Ends the system window, deletes the backdrop it holds and leaves the list.
  virtual ~CWindowBase();

  plat::WindowHandle GetWindowHandle() const { return window_handle_; }
  void SetWindowHandle(plat::WindowHandle handle) { window_handle_ = handle; }

  // Makes the system window (the title is the class name), centred in the
  // placement area at the size (clamped to the desktop), and sizes the
  // backdrop to it. 1 on success. On failure the object deletes itself and
  // answers 0; the backdrop it was handed is given back first, so it stays its
  // caller's, who must not use the window object any more. A window made
  // without a backdrop gets a bare one.
  virtual int32_t Create(int32_t width, int32_t height, vCString class_name, int32_t icon_id);
  // The same, placed by the placement flags, a, b and the point (x, y) (see
  // ComputePlacement); kPlaceResizable gives a framed window a frame the
  // user can resize by.
  virtual int32_t CreateEx(int32_t flags, int32_t a, int32_t b, int32_t x, int32_t y, vCString class_name,
                           int32_t icon_id);
  // Stores the backdrop. With keep_size set an old backdrop is deleted and the
  // new one takes its size; with 0 the old one is only forgotten (this is how a
  // caller takes back a backdrop it still owns).
  virtual void SetBackdrop(CBackdrop* backdrop, int32_t keep_size);
  CBackdrop* GetBackdrop() const { return backdrop_; }
  // Shows (flag set) or hides the system window; 0. A window is shown as the
  // run's show command says: minimised, without taking the keyboard, or (any
  // other command) shown and active.
  virtual ResultCode Show(int32_t flag);
  int32_t IsShown() const { return shown_; }
  // Ends the system window and deletes the object.
  virtual ResultCode Destroy();
  // Clears the created flag and deletes the backdrop; the main-window pointer
  // is cleared when this is the main window.
  virtual void DetachBackdrop();

  // The window is shown on the desktop.
  int32_t IsVisible() const;
  // The title the desktop shows (the class name until changed); 0.
  virtual ResultCode SetTitle(vCString title);
  virtual vCString GetTitle() const;
  // The desktop shows the icon image given for the id (SetIconImage); an id
  // without one leaves the icon as it is. 0.
  virtual ResultCode SetIcon(int32_t icon_id);
  // The program's icons by id, straight ARGB, as the application reads them
  // from its resources; windows made or set with the id afterwards show it.
  // An image without pixels forgets the id. 0.
  static ResultCode SetIconImage(int32_t icon_id, const uint32_t* pixels, int32_t width, int32_t height,
                                 int32_t stride);
  // The client area's top-left and the client area, in screen pixels.
  Point GetScreenOrigin() const;
  Rect GetClientScreenRect() const;
  // Up in the stacking order, without taking the focus.
  virtual void BringToTop();
  // Asks for the user's attention until the window is next activated; 1
  // when the system took the request.
  virtual int32_t Flash();
  // 1 when this window is the one of the program uppermost under the cursor.
  virtual int32_t IsUnderCursor() const;

  // The per-tick steps of the idle handler.
  // The backdrop's animation step.
  virtual ResultCode SendHeartbeat();
  // Which widget is under the cursor; 0.
  virtual ResultCode UpdateHover();
  // Copies the window image to the screen when a paint is pending.
  virtual ResultCode Paint();
  // The window's own stylus step: one record of its contact queue, while
  // the tablet manager uses contacts rather than a tablet.
  void TakeStylusRecord();
  // Its stylus side (touch contacts); null when it could not be made.
  CWindowStylus* GetStylus() const { return stylus_; }

  // A message of the queue for this window, after the pump took it; 0 when it
  // was handled or nothing needed doing.
  virtual ResultCode HandleWindowMessage(const plat::Message& message);

  // ---- entry points: input turned into dispatches on the backdrop ----
  // A virtual key turned into a framework key code for OnChar; keys that
  // type characters arrive as characters instead and are dropped here.
  virtual void OnKeyDown(uint32_t virtual_key);
  virtual void OnChar(int32_t key_code);
  virtual void OnKeyUp(uint32_t virtual_key);
  // A timer of the window (plat::SetTimer) fell due: its id goes to the tree.
  virtual void OnTimer(uint32_t id);
  virtual void OnMouseMove(Point point);
  virtual void OnLeftDown(Point point);
  virtual void OnLeftUp(Point point);
  virtual void OnMiddleDown(Point point);
  virtual void OnMiddleUp(Point point);
  virtual void OnRightDown(Point point);
  virtual void OnRightUp(Point point);
  // Sets handled when a widget took the wheel.
  virtual void OnWheel(Point delta, Point point, int32_t* handled);
  // The client size, scaled by the UI scale, becomes the backdrop's size.
  virtual void Resize(int32_t width, int32_t height);
  // When set, the next size query of the system clears it and asks the
  // backdrop's OnMinMaxQuery.
  void SetMinMaxOneShot(int32_t flag) { min_max_one_shot_ = flag; }
  int32_t GetMinMaxOneShot() const { return min_max_one_shot_; }
  // 1: Alt-key presses reach OnKeyDown as well.
  void SetSystemKeys(int32_t flag) { system_keys_ = flag; }
  int32_t GetSystemKeys() const { return system_keys_; }

  // The whole window seen through this (0.0 clear .. 1.0 solid); layered
  // windows only: for others nothing changes.
  float GetOpacity() const { return opacity_; }
  virtual void SetOpacity(float opacity);
  // ---- placement: the rectangle family, in the main window's area ----
  // 1 for a size not above 0, 6 when the system refuses the move. A size
  // that covers the area fills it, without a title bar.
  virtual ResultCode SetPlacement(int32_t x, int32_t y, int32_t width, int32_t height, int32_t repaint);
  virtual ResultCode CentreWithSize(int32_t width, int32_t height, int32_t repaint);
  virtual ResultCode CentreWithFraction(float fraction_x, float fraction_y, int32_t repaint);
  virtual ResultCode Centre(int32_t repaint);
  virtual ResultCode MoveTo(int32_t x, int32_t y, int32_t repaint);
  // 6 for a negative fraction or both above 1.
  virtual ResultCode MoveToFraction(float fraction_x, float fraction_y, int32_t repaint);

  // ---- placement: the flag family, on a monitor ----
  // The rectangle the flags give (see kPlace*); sets only the maximised flag.
  virtual Rect ComputePlacement(int32_t flags, float a, float b, const PlacementPoint* point);
  virtual ResultCode ApplyPlacement(int32_t flags, float a, float b, const PlacementPoint* point, int32_t repaint);
  // A change re-fills a maximised window on its monitor's whole rectangle or
  // its work area.
  virtual void SetWholeMonitor(int32_t flag, int32_t repaint);
  // What a derived window does when the whole-monitor flag changes.
  virtual void OnWholeMonitorChanged(int32_t flag, int32_t repaint);
  int32_t IsMaximised() const { return maximised_; }
  int32_t GetPlacedWidth() const { return width_; }
  int32_t GetPlacedHeight() const { return height_; }
  void SetPlacedSize(int32_t width, int32_t height) {
    width_ = width;
    height_ = height;
  }
  void SetResizableFrame(int32_t flag) { resizable_ = flag; }

  int32_t IsCreated() const { return created_; }
  // Before the window exists: the flag only.
  void SetWholeMonitor(int32_t flag) { whole_monitor_ = flag; }
  int32_t IsWholeMonitor() const { return whole_monitor_; }

 protected:
  plat::WindowHandle window_handle_ = nullptr;
  CBackdrop* backdrop_ = nullptr;
  int32_t created_ = 0;
  int32_t whole_monitor_ = 0;
  int32_t shown_ = 0;
  int32_t owns_handle_ = 0;  // the handle was made by Create, not handed in
  CWindowStylus* stylus_ = nullptr;
  int32_t bare_backdrop_ = 0;  // the backdrop was made by Create for want of one
  // The system window with its style and title, and a bare backdrop when none
  // was set; 0 after FailCreation.
  int32_t MakeSystemWindow(const plat::WindowStyle& style, const vCString& title);
  // Ends a creation that failed: the system window goes, the handed-in
  // backdrop goes back to its caller, and the object deletes itself.
  void FailCreation();
  // The window's touch and pen contacts, once it exists.
  void StartStylus();
  // The files of a drop, handed to the application's OpenFiles.
  void HandleDroppedFiles(uint64_t drop_id);
  // One wheel turn for the windows under the pointer, palettes first.
  void HandleWheel(const plat::Message& message);

  // The main window's area for the rectangle family.
  Rect PlacementArea() const;
  ResultCode MoveWindowTo(int32_t x, int32_t y, int32_t width, int32_t height, int32_t repaint);

  float opacity_ = 1.0f;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t maximised_ = 0;
  int32_t resizable_ = 0;
  int32_t system_keys_ = 0;
  int32_t min_max_one_shot_ = 0;
  int32_t minimised_ = 0;  // the last size message said minimised
};

// The class of the application's main window.
class CAppWindow : public CWindowBase {
 public:
  CAppWindow() = default;
  ~CAppWindow() override = default;
};
