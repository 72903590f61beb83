#include "framework/ui/window_base.h"

#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/window_list.h"

CWindowBase::CWindowBase() {
  // A window that cannot go on the list (no memory) is only missed by the
  // per-window steps; it still works.
  (void)RegisterWindow(this);
}

CWindowBase::~CWindowBase() {
  UnregisterWindow(this);
  DetachBackdrop();
  if (window_handle_ != nullptr && owns_handle_ != 0) plat::DestroyNativeWindow(window_handle_);
  window_handle_ = nullptr;
  if (GetMainWindow() == this) SetMainWindow(nullptr);
}

int32_t CWindowBase::Create(int32_t, int32_t, vCString, int32_t) {
  // Per-tick work waits until whoever makes the window switches ticks on again.
  if (CAppBase* app = GetApp()) app->SetTicksOff();
  window_handle_ = plat::CreateNativeWindow();
  if (window_handle_ == nullptr) {
    // The backdrop goes back to whoever handed it over, before the object goes.
    SetBackdrop(nullptr, 0);
    if (GetMainWindow() == this) SetMainWindow(nullptr);
    delete this;
    return 0;
  }
  owns_handle_ = 1;
  if (backdrop_ == nullptr) {
    CBackdrop* bare = new CBackdrop();
    if (bare == nullptr) {
      plat::DestroyNativeWindow(window_handle_);
      window_handle_ = nullptr;
      if (GetMainWindow() == this) SetMainWindow(nullptr);
      delete this;
      return 0;
    }
    SetBackdrop(bare, 0);
  }
  created_ = 1;
  return 1;
}

int32_t CWindowBase::CreateEx(int32_t, int32_t, int32_t, int32_t, int32_t, vCString class_name, int32_t icon_id) {
  // Placement comes with the window layer; until then the window is made at
  // the backdrop's own size.
  return Create(0, 0, class_name, icon_id);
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

ResultCode CWindowBase::Show(int32_t flag) {
  if (window_handle_ == nullptr) return kResultSuccess;
  shown_ = flag != 0 ? 1 : 0;
  plat::ShowNativeWindow(window_handle_, shown_ != 0);
  return kResultSuccess;
}

void CWindowBase::SetOpacity(float opacity) { opacity_ = opacity < 0.0f ? 0.0f : opacity > 1.0f ? 1.0f : opacity; }

ResultCode CWindowBase::SetPlacement(int32_t x, int32_t y, int32_t width, int32_t height, int32_t repaint) {
  if (window_handle_ == nullptr) return kResultSuccess;
  plat::SetClientRect(window_handle_, {x, y, x + width, y + height});
  if (repaint != 0) plat::InvalidateNativeWindow(window_handle_);
  return kResultSuccess;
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

ResultCode CWindowBase::UpdateHover() {
  if (backdrop_ != nullptr) backdrop_->UpdateHover();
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

ResultCode CWindowBase::HandleWindowMessage(const plat::Message&) { return kResultSuccess; }
