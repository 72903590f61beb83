#include "framework/ui/window_base.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/error_report.h"
#include "framework/ui/app_win.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/message_hub.h"
#include "framework/ui/tablet_manager.h"
#include "framework/ui/window_stylus.h"
#include "framework/ui/window_list.h"
#include "platform/clock.h"
#include "platform/cursors.h"
#include "platform/drops.h"
#include "platform/menus.h"
#include "platform/monitors.h"
#include "platform/tool_windows.h"

CWindowBase::CWindowBase() {
  // A window that cannot go on the list (no memory) is only missed by the
  // per-window steps; it still works.
  (void)RegisterWindow(this);
}

CWindowBase::~CWindowBase() {
  UnregisterWindow(this);
  // The tablet manager only borrows the adapter; it must not outlive it.
  if (CAppBase* app = GetApp()) {
    if (stylus_ != nullptr && app->GetTabletManager() != nullptr) app->GetTabletManager()->ForgetStylus(&stylus_->Adapter());
  }
  delete stylus_;
  stylus_ = nullptr;
  DetachBackdrop();
  if (window_handle_ != nullptr && owns_handle_ != 0) plat::DestroyNativeWindow(window_handle_);
  window_handle_ = nullptr;
  if (GetMainWindow() == this) SetMainWindow(nullptr);
}

namespace {

// The scan code a key message carries in bits 16 to 23 of its parameter.
uint32_t KeyScanCode(int64_t lparam) { return static_cast<uint32_t>((lparam >> 16) & 0xFF); }

// The desktop's size bounds a window's size (the primary screen).
void ClampToDesktop(int32_t* width, int32_t* height) {
  const plat::WindowRect screen = plat::PrimaryScreenRect();
  *width = std::min(*width, screen.right - screen.left);
  *height = std::min(*height, screen.bottom - screen.top);
}

}  // namespace

int32_t CWindowBase::MakeSystemWindow(const plat::WindowStyle& style, const vCString& title) {
  // Per-tick work waits until whoever makes the window switches ticks on again.
  if (CAppBase* app = GetApp()) app->SetTicksOff();
  // A layered backdrop's window shows its alpha where the desktop can.
  window_handle_ = backdrop_ != nullptr && backdrop_->IsLayered() != 0 ? plat::CreateLayeredNativeWindow()
                                                                       : plat::CreateNativeWindow();
  if (window_handle_ == nullptr) {
    FailCreation();
    return 0;
  }
  owns_handle_ = 1;
  plat::SetWindowStyle(window_handle_, style);
  plat::SetNativeWindowTitle(window_handle_, std::u16string(title.c_str()));
  if (backdrop_ == nullptr) {
    CBackdrop* bare = new CBackdrop();
    if (bare == nullptr) {
      FailCreation();
      return 0;
    }
    SetBackdrop(bare, 0);
    bare_backdrop_ = 1;
  }
  return 1;
}

void CWindowBase::FailCreation() {
  if (window_handle_ != nullptr) plat::DestroyNativeWindow(window_handle_);
  window_handle_ = nullptr;
  // The backdrop goes back to whoever handed it over, before the object goes;
  // a bare one made here goes with the window.
  if (bare_backdrop_ == 0) SetBackdrop(nullptr, 0);
  if (GetMainWindow() == this) SetMainWindow(nullptr);
  delete this;
}

int32_t CWindowBase::Create(int32_t width, int32_t height, vCString class_name, int32_t icon_id) {
  ClampToDesktop(&width, &height);
  const bool framed = backdrop_ != nullptr && backdrop_->GetStandardFrame() != 0;
  if (MakeSystemWindow({framed, false, false}, class_name) == 0) return 0;
  (void)SetIcon(icon_id);
  if (CentreWithSize(width, height, 1) != kResultSuccess) {
    FailCreation();
    return 0;
  }
  Resize(width_, height_);
  created_ = 1;
  StartStylus();
  return 1;
}

void CWindowBase::StartStylus() {
  // Touch and pen contacts; without memory for them the window simply takes
  // none. Windows made before the main window have none.
  if (stylus_ == nullptr && (GestureSwitch != 0 || UseStylusInput != 0) && GetMainWindow() != nullptr)
    stylus_ = CWindowStylus::Start(this, true);
}

void CWindowBase::TakeStylusRecord() {
  if (stylus_ == nullptr || stylus_->Adapter().Plugin() == nullptr) return;
  CAppBase* const app = GetApp();
  // Only while the tablet manager uses contacts rather than a tablet.
  if (app == nullptr || app->GetTabletManager() == nullptr || app->GetTabletManager()->Stylus() == nullptr) return;
  stylus_->Adapter().Plugin()->TakeRecord();
}

int32_t CWindowBase::CreateEx(int32_t flags, int32_t a, int32_t b, int32_t x, int32_t y, vCString class_name,
                              int32_t icon_id) {
  resizable_ = (flags & kPlaceResizable) != 0 ? 1 : 0;
  const PlacementPoint point{static_cast<float>(x), static_cast<float>(y)};
  const bool framed = backdrop_ != nullptr && backdrop_->GetStandardFrame() != 0;
  if (MakeSystemWindow({framed, framed && resizable_ != 0, false}, class_name) == 0) return 0;
  (void)SetIcon(icon_id);
  // A placement the system refuses leaves the window where it was made.
  (void)ApplyPlacement(flags, static_cast<float>(a), static_cast<float>(b), &point, 0);
  Resize(width_, height_);
  created_ = 1;
  StartStylus();
  return 1;
}

void CWindowBase::SetBackdrop(CBackdrop* backdrop, int32_t keep_size) {
  if (backdrop_ != nullptr && backdrop_ != backdrop) backdrop_->SetWindow(nullptr);
  if (backdrop != nullptr) backdrop->SetWindow(this);
  if (backdrop_ != nullptr && keep_size != 0 && backdrop_ != backdrop) {
    const int32_t width = backdrop_->GetWidth();
    const int32_t height = backdrop_->GetHeight();
    backdrop_->destroy(1);
    backdrop_ = backdrop;
    // A size the new backdrop cannot take (no memory for its image) leaves
    // it as it was; the window still shows it.
    if (backdrop_ != nullptr) (void)backdrop_->SetSize(width, height, 1);
  } else {
    backdrop_ = backdrop;
  }
}

namespace {

// The show commands of the run (CAppWin's show state) that do more or less
// than show and activate.
constexpr int32_t kShowMinimized = 2;
constexpr int32_t kShowNoActivate = 4;
constexpr int32_t kShowMinimize = 6;
constexpr int32_t kShowMinNoActive = 7;
constexpr int32_t kShowNA = 8;
constexpr int32_t kShowForceMinimize = 11;

}  // namespace

// Shown as the run's show command says; a command of 0 (hide), which no run
// that shows a window means, shows it as the normal command does.
ResultCode CWindowBase::Show(int32_t flag) {
  if (window_handle_ == nullptr) return kResultSuccess;
  shown_ = flag != 0 ? 1 : 0;
  plat::ShowNativeWindow(window_handle_, shown_ != 0);
  if (shown_ == 0) return kResultSuccess;
  const CAppWin* const win = dynamic_cast<const CAppWin*>(GetApp());
  switch (win != nullptr ? win->GetShowState() : 0) {
    case kShowMinimized:
    case kShowMinimize:
    case kShowMinNoActive:
    case kShowForceMinimize:
      (void)plat::MinimiseNativeWindow(window_handle_);
      break;
    case kShowNoActivate:
    case kShowNA:
      break;
    default:
      (void)plat::ActivateNativeWindow(window_handle_);
      break;
  }
  return kResultSuccess;
}

// Only a layered window is seen through its opacity; its next refresh
// shows the new one.
void CWindowBase::SetOpacity(float opacity) {
  if (backdrop_ == nullptr || backdrop_->IsLayered() == 0) return;
  opacity_ = opacity < 0.0f ? 0.0f : opacity > 1.0f ? 1.0f : opacity;
  backdrop_->InvalidateFrame(0);
  (void)backdrop_->Refresh();
}

namespace {

struct IconImage {
  int32_t id = 0;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
};

std::vector<IconImage>& IconImages() {
  static std::vector<IconImage> images;
  return images;
}

}  // namespace

ResultCode CWindowBase::SetIconImage(int32_t icon_id, const uint32_t* pixels, int32_t width, int32_t height,
                                     int32_t stride) {
  std::vector<IconImage>& images = IconImages();
  images.erase(std::remove_if(images.begin(), images.end(), [icon_id](const IconImage& i) { return i.id == icon_id; }),
               images.end());
  if (pixels == nullptr || width <= 0 || height <= 0 || stride < width) return kResultSuccess;
  IconImage image;
  image.id = icon_id;
  image.width = width;
  image.height = height;
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  image.pixels.reserve(count);
  for (int32_t y = 0; y < height; ++y) {
    const uint32_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(stride);
    image.pixels.insert(image.pixels.end(), row, row + width);
  }
  images.push_back(std::move(image));
  return kResultSuccess;
}

ResultCode CWindowBase::SetIcon(int32_t icon_id) {
  if (window_handle_ == nullptr) return kResultSuccess;
  for (const IconImage& image : IconImages()) {
    if (image.id != icon_id) continue;
    plat::WindowImage picture;
    picture.pixels = image.pixels.data();
    picture.width = image.width;
    picture.height = image.height;
    picture.stride = image.width;
    // An icon the desktop refuses (too large) leaves the one it had.
    (void)plat::SetNativeWindowIcon(window_handle_, picture);
    break;
  }
  return kResultSuccess;
}

int32_t CWindowBase::IsVisible() const { return plat::IsNativeWindowShown(window_handle_) ? 1 : 0; }

ResultCode CWindowBase::SetTitle(vCString title) {
  plat::SetNativeWindowTitle(window_handle_, std::u16string(title.c_str()));
  return kResultSuccess;
}

vCString CWindowBase::GetTitle() const {
  const std::u16string title = plat::NativeWindowTitle(window_handle_);
  return vCString(title.c_str());
}

Point CWindowBase::GetScreenOrigin() const {
  const plat::WindowPoint origin = plat::ClientOrigin(window_handle_);
  return {origin.x, origin.y};
}

Rect CWindowBase::GetClientScreenRect() const {
  const plat::WindowRect r = plat::ClientRect(window_handle_);
  return {r.left, r.top, r.right, r.bottom};
}

void CWindowBase::BringToTop() { plat::RaiseNativeWindow(window_handle_); }

int32_t CWindowBase::Flash() { return plat::FlashNativeWindow(window_handle_) ? 1 : 0; }

int32_t CWindowBase::IsUnderCursor() const {
  if (window_handle_ == nullptr) return 0;
  const plat::CursorPoint cursor = plat::GetCursorPos();
  return plat::NativeWindowAtPoint(cursor.x, cursor.y) == window_handle_ ? 1 : 0;
}



ResultCode CWindowBase::Destroy() {
  delete this;
  return kResultSuccess;
}

void CWindowBase::DetachBackdrop() {
  created_ = 0;
  if (backdrop_ != nullptr) {
    CBackdrop* backdrop = backdrop_;
    backdrop_ = nullptr;
    if (GetGlobalUIManager() == backdrop) SetGlobalUIManager(nullptr);
    backdrop->OnWindowDestroyed();
    backdrop->SetWindow(nullptr);
    backdrop->destroy(1);
  }
  if (GetMainWindow() == this) SetMainWindow(nullptr);
}

ResultCode CWindowBase::SendHeartbeat() {
  if (backdrop_ != nullptr) backdrop_->SendHeartbeat();
  return kResultSuccess;
}

// A window of an inactive program still shows what is under the pointer
// while the pointer is over it; a hidden one shows nothing.
ResultCode CWindowBase::UpdateHover() {
  if (backdrop_ == nullptr) return kResultSuccess;
  CAppWin* const win = dynamic_cast<CAppWin*>(GetApp());
  const bool visible = IsVisible() != 0;
  if (visible && ((win != nullptr && win->IsAppActive() != 0) || IsUnderCursor() != 0)) {
    backdrop_->UpdateHover();
  } else {
    backdrop_->ClearHover();
  }
  return kResultSuccess;
}

// The whole window image goes to the screen again: what the system lost of
// the window comes back from the image, not from a redraw of the tree.
ResultCode CWindowBase::Paint() {
  if (window_handle_ == nullptr) return kResultSuccess;
  plat::ValidateNativeWindow(window_handle_);
  if (backdrop_ == nullptr || backdrop_->GetWindowImage() == nullptr) return kResultSuccess;
  vCArray<Rect> whole;
  if (whole.Add({0, 0, backdrop_->GetWidth(), backdrop_->GetHeight()}) != kResultSuccess) return kResultOutOfMemory;
  if (backdrop_->IsLayered()) {
    backdrop_->InvalidateFrame(0);
    return backdrop_->Refresh();
  }
  return backdrop_->PresentImage(whole);
}

// ---- entry points ----

namespace {

constexpr uint32_t kKeyPageUp = 0x21;
constexpr uint32_t kKeyPageDown = 0x22;
constexpr uint32_t kKeyEnd = 0x23;
constexpr uint32_t kKeyHome = 0x24;
constexpr uint32_t kKeyLeft = 0x25;
constexpr uint32_t kKeyUp = 0x26;
constexpr uint32_t kKeyRight = 0x27;
constexpr uint32_t kKeyDown = 0x28;
constexpr uint32_t kKeyDelete = 0x2E;
constexpr uint32_t kKeyTab = 0x09;
constexpr uint32_t kKeyF1 = 0x70;
constexpr uint32_t kKeyF4 = 0x73;
constexpr uint32_t kKeyF20 = 0x83;
constexpr uint32_t kKeyNumpadFirst = 0x60;
constexpr uint32_t kKeyNumpadLast = 0x6B;
constexpr uint32_t kKeyAdd = 0x6B;
constexpr uint32_t kKeyOemPlus = 0xBB;
constexpr uint32_t kKeyOemMinus = 0xBD;
constexpr uint32_t kKeyOem3 = 0xC0;
constexpr uint32_t kSysKeyF4 = kKeyF4;

constexpr uint32_t kActivateMessage = 0x86;
constexpr uint32_t kHScrollMessage = 0x114;
constexpr uint32_t kVScrollMessage = 0x115;

CAppWin* App() { return dynamic_cast<CAppWin*>(GetApp()); }

int32_t Down(int32_t (CAppWin::*query)()) {
  CAppWin* const app = App();
  return app != nullptr ? (app->*query)() : 0;
}

Point PointOf(int64_t lparam) {
  const plat::WindowPoint point = plat::PointOfParam(lparam);
  return {point.x, point.y};
}

// Halves go to the even neighbour.
int32_t RoundScaled(int32_t value, float scale) {
  return static_cast<int32_t>(std::nearbyint(static_cast<float>(value) * scale));
}

}  // namespace

void CWindowBase::OnKeyDown(uint32_t key) {
  int32_t code = 0;
  switch (key) {
    case kKeyPageUp: code = -250; break;
    case kKeyPageDown: code = -249; break;
    case kKeyEnd: code = -251; break;
    case kKeyHome: code = -252; break;
    case kKeyLeft: code = -256; break;
    case kKeyUp: code = -254; break;
    case kKeyRight: code = -255; break;
    case kKeyDown: code = -253; break;
    case kKeyDelete: code = 127; break;
    default: break;
  }
  if (key >= kKeyF1 && key <= kKeyF20) {
    code = -248 + static_cast<int32_t>(key - kKeyF1);
    // Alt+F4 closes the modal pop-up rather than the window.
    if (key == kKeyF4 && backdrop_ != nullptr && TopModalWidget() != nullptr && Down(&CAppWin::IsAltDownForInput))
      code = 27;
  }
  if (code != 0) {
    OnChar(code);
    return;
  }
  // The modifiers as the key found them: a busy program takes a key typed
  // just before Ctrl went down while Ctrl is held.
  if (key != plat::kVirtualKeyControl && Down(&CAppWin::IsControlDownForInput)) {
    if (key == kKeyAdd) {
      code = '+';
    } else if (key == kKeyOemPlus) {
      code = Down(&CAppWin::IsShiftDownForInput) ? '+' : '=';
    } else if (key == kKeyOemMinus) {
      code = '-';
    } else if (key == kKeyOem3) {
      code = '`';
    } else if ((key >= '0' && key <= '9') || key == kKeyTab) {
      code = static_cast<int32_t>(key);
    }
  } else if (key != plat::kVirtualKeyMenu && Down(&CAppWin::IsAltDownForInput) &&
             !(key >= kKeyNumpadFirst && key <= kKeyNumpadLast)) {
    code = static_cast<int32_t>(key);
  }
  if (code != 0) OnChar(code);
}

void CWindowBase::OnChar(int32_t key_code) {
  if (backdrop_ == nullptr) return;
  CWidget* out = nullptr;
  backdrop_->DispatchKeyDown(&out, key_code);
}

void CWindowBase::OnKeyUp(uint32_t key) {
  if (backdrop_ == nullptr) return;
  CWidget* out = nullptr;
  backdrop_->DispatchKeyUp(&out, static_cast<int32_t>(key));
}

void CWindowBase::OnTimer(uint32_t id) {
  if (backdrop_ == nullptr) return;
  CWidget* out = nullptr;
  backdrop_->DispatchTimer(&out, static_cast<int32_t>(id));
}

void CWindowBase::OnMouseMove(Point point) {
  if (backdrop_ == nullptr) return;
  CWidget* out = nullptr;
  backdrop_->DispatchMouseMove(&out, point);
}

void CWindowBase::OnLeftDown(Point point) {
  if (backdrop_ == nullptr) return;
  backdrop_->UpdateHover();
  // A click that activates the program, or closes a pop-up menu, is not
  // meant for the content under it.
  CWidget* const hover = backdrop_->GetHoverWidget();
  const vCArray<CWidget*>& content = backdrop_->GetContentWidgets();
  bool on_content = false;
  for (int32_t i = 0; i < content.count && !on_content; ++i) on_content = content.data[i] == hover;
  if (hover != nullptr && on_content) {
    if (CAppBase* app = GetApp()) {
      const uint32_t since = plat::MillisecondClock() - app->GetAppTimer().GetStartMilliseconds();
      if (since < 100) return;
    }
  }
  CWidget* out = nullptr;
  backdrop_->DispatchLeftDown(&out, point);
}

void CWindowBase::OnLeftUp(Point point) {
  if (backdrop_ == nullptr) return;
  CWidget* out = nullptr;
  backdrop_->DispatchLeftUp(&out, point);
}

void CWindowBase::OnMiddleDown(Point point) {
  if (backdrop_ == nullptr) return;
  backdrop_->UpdateHover();
  CWidget* out = nullptr;
  backdrop_->DispatchMiddleDown(&out, point);
  if (CAppBase* app = GetApp()) app->FlushTabletInput();
}

void CWindowBase::OnMiddleUp(Point point) {
  if (backdrop_ == nullptr) return;
  CWidget* out = nullptr;
  backdrop_->DispatchMiddleUp(&out, point);
  if (CAppBase* app = GetApp()) app->FlushTabletInput();
}

void CWindowBase::OnRightDown(Point point) {
  if (backdrop_ == nullptr) return;
  backdrop_->UpdateHover();
  CWidget* out = nullptr;
  backdrop_->DispatchRightDown(&out, point);
  if (CAppBase* app = GetApp()) app->FlushTabletInput();
}

void CWindowBase::OnRightUp(Point point) {
  if (backdrop_ == nullptr) return;
  CWidget* out = nullptr;
  backdrop_->DispatchRightUp(&out, point);
  if (CAppBase* app = GetApp()) app->FlushTabletInput();
}

void CWindowBase::OnWheel(Point delta, Point point, int32_t* handled) {
  if (backdrop_ == nullptr) return;
  CWidget* out = nullptr;
  backdrop_->DispatchWheel(&out, delta.x, delta.y, point);
  if (out != nullptr) *handled = 1;
}

void CWindowBase::Resize(int32_t width, int32_t height) {
  if (backdrop_ == nullptr) return;
  CAppBase* const app = GetApp();
  const float scale = app != nullptr ? app->GetUIScale() : 1.0f;
  const int32_t w = RoundScaled(width, scale);
  const int32_t h = RoundScaled(height, scale);
  if (w <= 7) return;
  if (w == backdrop_->GetWidth() && h == backdrop_->GetHeight() && backdrop_->GetWindowImage() != nullptr) return;
  if (backdrop_->SetSize(w, h, 1) != kResultSuccess) {
    ReportError(kResultOutOfMemory, vCString(u"Window SetSize failed. Offscreen buffer error."));
    if (app != nullptr) app->Quit();
  }
}

// ---- the messages of the window ----

ResultCode CWindowBase::HandleWindowMessage(const plat::Message& message) {
  CAppBase* const app = GetApp();
  CShortcutManagerBase* const shortcuts = app != nullptr ? app->GetShortcutManager() : nullptr;
  switch (message.message) {
    case plat::kDestroyMessage:
      if (GetMainWindow() == this) {
        if (CAppWin* win = App()) win->ClearRunning();
        plat::PostQuitMessage(0);
      }
      return kResultSuccess;
    case plat::kSizeMessage:
      minimised_ = message.wparam == plat::kSizeMinimised ? 1 : 0;
      if (message.wparam == plat::kSizeMinimised) {
        if (CAppWin* win = App()) win->SetAppActive(0);
      }
      Resize(static_cast<int32_t>(message.lparam & 0xFFFF), static_cast<int32_t>((message.lparam >> 16) & 0xFFFF));
      return kResultSuccess;
    case plat::kPaintMessage:
      return Paint();
    case plat::kCloseMessage:
      // The window goes only when the application agrees; the main window
      // takes the run with it.
      if (app != nullptr && app->OnCloseRequest() == kResultHandled) {
        if (GetMainWindow() == this) {
          if (CAppWin* win = App()) win->ClearRunning();
          plat::PostQuitMessage(0);
        }
        Destroy();
      }
      return kResultSuccess;
    case plat::kGetMinMaxInfoMessage:
      if (min_max_one_shot_ != 0) {
        min_max_one_shot_ = 0;
        if (backdrop_ != nullptr) backdrop_->OnMinMaxQuery();
      }
      return kResultSuccess;
    case plat::kDisplayChangeMessage:
      // The monitors changed: the window is placed again on what is there now.
      if (minimised_ == 0) (void)ApplyPlacement(maximised_ != 0 ? kPlaceFill : 0, -1.0f, -1.0f, nullptr, 1);
      return kResultSuccess;
    case kActivateMessage:
      if (CAppWin* win = App()) win->SetAppActive(message.wparam != 0 ? 1 : 0);
      return kResultSuccess;
    case plat::kActivateAppMessage:
      // A press that comes with the program's activation is measured from here.
      if (app != nullptr) app->GetAppTimer().Reset();
      return kResultSuccess;
    case plat::kUninitMenuPopupMessage:
      // So is one that comes as a pop-up menu closes.
      if (app != nullptr) {
        app->OnMenuClosed();
        app->GetAppTimer().Reset();
      }
      return kResultSuccess;
    case plat::kKeyDownMessage:
      if (shortcuts != nullptr && shortcuts->HandleKeyDown(static_cast<uint32_t>(message.wparam), KeyScanCode(message.lparam)) == 2) {
        return kResultSuccess;
      }
      OnKeyDown(static_cast<uint32_t>(message.wparam));
      return kResultSuccess;
    case plat::kSysKeyDownMessage:
      if (shortcuts != nullptr && shortcuts->HandleKeyDown(static_cast<uint32_t>(message.wparam), KeyScanCode(message.lparam)) == 2) {
        return kResultSuccess;
      }
      if (system_keys_ != 0) {
        OnKeyDown(static_cast<uint32_t>(message.wparam));
      } else if (backdrop_ != nullptr && TopModalWidget() != nullptr && message.wparam == kSysKeyF4) {
        OnChar(27);
      }
      return kResultSuccess;
    case plat::kCharMessage:
      if (shortcuts != nullptr && shortcuts->WasConsumed()) {
        shortcuts->ClearConsumed();
        return kResultSuccess;
      }
      OnChar(static_cast<int32_t>(message.wparam & 0xFFFF));
      return kResultSuccess;
    case plat::kKeyUpMessage:
      if (shortcuts != nullptr && shortcuts->WasConsumed()) {
        shortcuts->ClearConsumed();
        return kResultSuccess;
      }
      OnKeyUp(static_cast<uint32_t>(message.wparam));
      return kResultSuccess;
    case plat::kTimerMessage:
      OnTimer(static_cast<uint32_t>(message.wparam));
      return kResultSuccess;
    case kHScrollMessage:
      OnChar(message.wparam == 0 ? -231 : -232);
      return kResultSuccess;
    case kVScrollMessage:
      OnChar(message.wparam == 0 ? -229 : -230);
      return kResultSuccess;
    case plat::kMouseMoveMessage:
      OnMouseMove(PointOf(message.lparam));
      return kResultSuccess;
    case plat::kLeftDownMessage: {
      if (stylus_ != nullptr && stylus_->ContactInProgress()) return kResultSuccess;
      OnLeftDown(PointOf(message.lparam));
      plat::Message pen;
      plat::PeekMessage(pen, nullptr, kPenDownMessage, kPenDownMessage, true);
      return kResultSuccess;
    }
    case plat::kLeftUpMessage: {
      const plat::WindowHandle handle = window_handle_;
      if (stylus_ == nullptr || !stylus_->ContactInProgress()) {
        OnLeftUp(PointOf(message.lparam));
        plat::Message pen;
        plat::PeekMessage(pen, nullptr, kPenDownMessage, kPenDownMessage, true);
      }
      // A release handler may have closed this window (a close or dock
      // button): then nothing of it is read again.
      const bool alive = IsListedWindow(this);
      if (alive && stylus_ != nullptr) stylus_->AfterLeftUp();
      // A click on a palette leaves the keyboard with the main window.
      if (CWindowBase* main = GetMainWindow();
          main != nullptr && main->GetWindowHandle() != nullptr && main->GetWindowHandle() != handle) {
        plat::ActivateNativeWindow(main->GetWindowHandle());
      }
      return kResultSuccess;
    }
    case plat::kRightDownMessage: OnRightDown(PointOf(message.lparam)); return kResultSuccess;
    case plat::kRightUpMessage: OnRightUp(PointOf(message.lparam)); return kResultSuccess;
    case plat::kMiddleDownMessage: OnMiddleDown(PointOf(message.lparam)); return kResultSuccess;
    case plat::kMiddleUpMessage: OnMiddleUp(PointOf(message.lparam)); return kResultSuccess;
    case plat::kMouseWheelMessage: HandleWheel(message); return kResultSuccess;
    case plat::kDropFilesMessage: HandleDroppedFiles(message.wparam); return kResultSuccess;
    default: return kResultSuccess;
  }
}

// The dropped paths go to the application, which opens them; a path that
// finds no memory is left out.
void CWindowBase::HandleDroppedFiles(uint64_t drop_id) {
  const std::vector<std::u16string> dropped = plat::TakeDroppedFiles(drop_id);
  vCArray<vCString> paths;
  for (const std::u16string& path : dropped) (void)paths.Add(vCString(path.c_str()));
  if (paths.count == 0) return;
  if (CAppBase* app = GetApp()) (void)app->OpenFiles(std::move(paths));
}

void CWindowBase::HandleWheel(const plat::Message& message) {
  CWindowBase* const main = GetMainWindow();
  if (main == nullptr) return;
  const int32_t delta = static_cast<int16_t>((message.wparam >> 16) & 0xFFFF);
  // Notches that piled up while the program was busy are dropped, not added:
  // one turn moves the view once.
  plat::Message later;
  while (plat::PeekMessage(later, window_handle_, plat::kMouseWheelMessage, plat::kMouseWheelMessage, true)) {
  }
  const Point screen = PointOf(message.lparam);
  int32_t handled = 0;
  const vCArray<CWindowBase*>& windows = GetWindowList();
  for (int32_t i = 0; i < windows.count && handled == 0; ++i) {
    CWindowBase* const window = windows.data[i];
    if (window == main) continue;
    const plat::WindowRect rect = plat::ClientRect(window->GetWindowHandle());
    window->OnWheel({0, -delta}, {screen.x - rect.left, screen.y - rect.top}, &handled);
  }
  if (handled != 0) return;
  const plat::WindowPoint origin = plat::ClientOrigin(main->GetWindowHandle());
  main->OnWheel({0, -delta}, {screen.x - origin.x, screen.y - origin.y}, &handled);
}
