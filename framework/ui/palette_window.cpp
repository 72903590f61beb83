#include "framework/ui/palette_window.h"

#include <algorithm>
#include <new>

#include "framework/core/error_report.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/app_win.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/tablet_manager.h"
#include "framework/ui/window_placement.h"
#include "framework/ui/window_stylus.h"
#include "platform/tool_windows.h"
#include "platform/window_enable.h"

namespace {

CAppWin* AppWin() { return dynamic_cast<CAppWin*>(GetApp()); }

}  // namespace

CPaletteWindow::~CPaletteWindow() {
  ReleaseTouch();
  if (window_handle_ != nullptr) plat::ForgetToolWindow(window_handle_);
}

int32_t CPaletteWindow::CreateToolWindow(Rect& rect, int32_t bring_to_front) {
  if (CAppBase* app = GetApp()) app->SetTicksOff();
  bring_to_front_ = bring_to_front;
  // A frameless window's rectangle is its client rectangle: nothing to adjust.
  // It shows its picture's alpha where the desktop composites.
  window_handle_ = plat::CreateLayeredNativeWindow();
  if (window_handle_ == nullptr) {
    delete this;
    return 0;
  }
  owns_handle_ = 1;
  // A new system window holds no shape yet.
  sent_kind_ = -2;
  sent_shape_.clear();
  plat::WindowStyle style;
  style.caption = false;
  plat::SetWindowStyle(window_handle_, style);
  plat::SetClientRect(window_handle_, {rect.left, rect.top, rect.right, rect.bottom});
  CWindowBase* main = GetMainWindow();
  plat::SetWindowOwner(window_handle_, main != nullptr ? main->GetWindowHandle() : nullptr);
  SetPenFlicksProperty(window_handle_, 0);
  // Its contacts go to the manipulation processor alone: a palette has no
  // recogniser of its own.
  if (GestureSwitch != 0) {
    if (stylus_ == nullptr) stylus_ = CWindowStylus::Start(this, false);
    SetUpTouch();
  }

  CBackdrop* backdrop = new CBackdrop();  // the allocation hooks answer null
  if (backdrop == nullptr) {
    delete this;
    return 0;
  }
  SetBackdrop(backdrop, 1);
  (void)backdrop->SetWindowFrame(0, 0);
  backdrop->SetLayered(1);
  SetPlacedSize(rect.Width(), rect.Height());
  Resize(rect.Width(), rect.Height());
  // The first picture goes up at once, before anything draws into it.
  if (CImage* image = backdrop->GetWindowImage()) {
    CImNav nav(image);
    if (nav.IsValid()) {
      plat::PresentLayeredImage(window_handle_, {nav.GetPixels(), nav.GetWidth(), nav.GetHeight(), nav.GetStride()},
                                255);
    }
  }
  created_ = 1;
  if (CAppBase* app = GetApp()) app->SetTicksOn();
  return 1;
}

// Touch comes from the window's own contacts on this system; every step may
// fail, and the window then simply has no gestures.
void CPaletteWindow::SetUpTouch() {
  if (stylus_ == nullptr || processor_ != nullptr) return;
  processor_ = new (std::nothrow) ManipulationProcessor();
  if (processor_ == nullptr) return;
  sink_ = new (std::nothrow) CManipulationEventSink(stylus_);
  if (sink_ == nullptr || !sink_->ConnectManipulationEvents(processor_)) {
    ReleaseTouch();
    return;
  }
  stylus_->SetManipulation(processor_, sink_);
}

void CPaletteWindow::ReleaseTouch() {
  if (stylus_ != nullptr) stylus_->SetManipulation(nullptr, nullptr);
  if (sink_ != nullptr) {
    (void)sink_->DisconnectManipulationEvents();
    delete sink_;
    sink_ = nullptr;
  }
  delete processor_;
  processor_ = nullptr;
}

ResultCode CPaletteWindow::Show(int32_t flag) {
  const ResultCode r = CAppWindow::Show(flag);
  if (flag != 0 && r == kResultSuccess) plat::RaiseNativeWindow(window_handle_);
  return r;
}

void CPaletteWindow::OnChar(int32_t key_code) {
  if (backdrop_ != nullptr) {
    CWidget* out = nullptr;
    const int32_t r = backdrop_->DispatchKeyDown(&out, key_code);
    if (r != 0) ReportErrorCode(r);
    if (out != nullptr) return;
  }
  CWindowBase* main = GetMainWindow();
  if (main != nullptr && main != this) main->OnChar(key_code);
}

void CPaletteWindow::OnKeyUp(uint32_t virtual_key) {
  if (backdrop_ != nullptr) {
    CWidget* out = nullptr;
    const int32_t r = backdrop_->DispatchKeyUp(&out, static_cast<int32_t>(virtual_key));
    if (r != 0) ReportErrorCode(r);
    if (out != nullptr) return;
  }
  CWindowBase* main = GetMainWindow();
  if (main != nullptr && main != this) main->OnKeyUp(virtual_key);
}

bool CPaletteWindow::ModalIsHere() const {
  CWidget* top = TopModalWidget();
  return top != nullptr && backdrop_ != nullptr && top->GetRootBackdrop() == backdrop_;
}

bool CPaletteWindow::ModalIsElsewhere() const {
  CWidget* top = TopModalWidget();
  return top != nullptr && top->GetRootBackdrop() != backdrop_;
}

bool CPaletteWindow::ProgramActive() const {
  CAppWin* app = AppWin();
  return app != nullptr && app->IsAppActive() != 0;
}

ResultCode CPaletteWindow::HandleWindowMessage(const plat::Message& message) {
  switch (message.message) {
    case kActivateAppMessage:
      // The program came back: the palette that holds the open modal widget
      // must not hide behind the main window.
      if (message.wparam != 0 && bring_to_front_ != 0 && shown_ != 0 && backdrop_ != nullptr && ModalIsHere() &&
          plat::IsNativeWindowEnabled(window_handle_)) {
        plat::RaiseNativeWindow(window_handle_);
      }
      break;
    case kDisplayChangeMessage:
      KeepOnMonitor();
      return kResultSuccess;
    default:
      break;
  }
  return CAppWindow::HandleWindowMessage(message);
}

int32_t CPaletteWindow::HitTestPoint(Point client) {
  if (hit_transparent_ != 0) return kHitTransparent;
  if (backdrop_ != nullptr && backdrop_->HitTest(client) == 0) return kHitTransparent;
  if (ProgramActive() && shown_ != 0 && ModalIsElsewhere()) return kHitTransparent;
  return kHitClient;
}

void CPaletteWindow::UpdateInputShape() {
  if (window_handle_ == nullptr) return;
  if (hit_transparent_ != 0 || (ProgramActive() && shown_ != 0 && ModalIsElsewhere())) {
    shape_.clear();
    SendInputShape(0);
    return;
  }
  const int32_t width = backdrop_ != nullptr ? backdrop_->GetWidth() : 0;
  const int32_t height = backdrop_ != nullptr ? backdrop_->GetHeight() : 0;
  // Runs of hit pixels a row at a time; a row with the same runs as the one
  // above widens that band instead of adding rectangles.
  shape_.clear();
  size_t band_start = 0;  // the rectangles of the band above
  bool all = width > 0 && height > 0;
  std::vector<uint8_t> hits(static_cast<size_t>(std::max(width, 0)));
  for (int32_t y = 0; y < height; ++y) {
    backdrop_->HitTestRow(y, width, hits.data());
    const size_t row_start = shape_.size();
    int32_t x = 0;
    while (x < width) {
      while (x < width && hits[static_cast<size_t>(x)] == 0) ++x;
      if (x >= width) break;
      const int32_t left = x;
      while (x < width && hits[static_cast<size_t>(x)] != 0) ++x;
      shape_.push_back({left, y, x, y + 1});
    }
    const size_t row_count = shape_.size() - row_start;
    if (row_count != 1 || shape_[row_start].left != 0 || shape_[row_start].right != width) all = false;
    const size_t band_count = row_start - band_start;
    bool same = y > 0 && band_count == row_count && row_count > 0;
    for (size_t i = 0; same && i < row_count; ++i) {
      same = shape_[band_start + i].left == shape_[row_start + i].left &&
             shape_[band_start + i].right == shape_[row_start + i].right &&
             shape_[band_start + i].bottom == y;
    }
    if (same) {
      for (size_t i = 0; i < row_count; ++i) shape_[band_start + i].bottom = y + 1;
      shape_.resize(row_start);
    } else {
      band_start = row_start;
    }
  }
  if (all) shape_.clear();
  SendInputShape(all ? -1 : 1);
}

void CPaletteWindow::SendInputShape(int32_t kind) {
  // A redraw that leaves the shape as it was (an animation inside the
  // picture) asks the window system for nothing.
  const auto same_rect = [](const plat::WindowRect& a, const plat::WindowRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  };
  if (kind == sent_kind_ && std::equal(shape_.begin(), shape_.end(), sent_shape_.begin(), sent_shape_.end(), same_rect))
    return;
  sent_kind_ = kind;
  sent_shape_ = shape_;
  // The whole window and no part of it hold no rectangles (shape_ is empty).
  plat::SetInputShape(window_handle_, shape_.data(), kind == 1 ? static_cast<int32_t>(shape_.size()) : kind);
}

ResultCode CPaletteWindow::SendHeartbeat() {
  const ResultCode r = CAppWindow::SendHeartbeat();
  if (window_handle_ == nullptr || backdrop_ == nullptr) return r;
  // The shape follows the picture and the rules' inputs; recomputed only
  // when one of them changed.
  const int32_t state = (hit_transparent_ != 0 ? 1 : 0) | (ProgramActive() ? 2 : 0) | (shown_ != 0 ? 4 : 0) |
                        (ModalIsElsewhere() ? 8 : 0);
  const int32_t refreshes = backdrop_->GetRefreshCount();
  if (state != shaped_state_ || refreshes != shaped_refresh_) {
    shaped_state_ = state;
    shaped_refresh_ = refreshes;
    UpdateInputShape();
  }
  return r;
}

void CPaletteWindow::KeepOnMonitor() {
  Rect area;
  GetMonitorWorkArea(&area, this);
  const plat::WindowRect r = plat::ClientRect(window_handle_);
  if (r.left >= area.left && r.right <= area.right && r.top >= area.top && r.bottom <= area.bottom) return;
  int32_t top = r.top;
  if (r.bottom > area.bottom) top -= r.bottom - area.bottom;
  if (top < area.top) top = area.top;
  int32_t left = r.left;
  if (r.right > area.right) left -= r.right - area.right;
  if (left < area.left) left = area.left;
  (void)MoveTo(left, top, 1);
}
