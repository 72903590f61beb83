#include "app/ui/panes/reference_pane.h"

#include <algorithm>

#include "app/ui/controls/control.h"
#include "app/ui/menu_manager.h"
#include "app/ui/ui_manager.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_scaling.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/palette_window.h"
#include "framework/ui/widget.h"

namespace {

// The context menus of the three kinds.
constexpr int32_t kKindMenus[] = {100905, 100914, 100915};

}  // namespace

Point FitReferenceThumbnail(int32_t area_width, int32_t area_height, int32_t image_width, int32_t image_height) {
  if (area_width <= 0 || area_height <= 0 || image_width <= 0 || image_height <= 0) return {0, 0};
  // Across fills when the image is the wider of the two shapes.
  if (static_cast<int64_t>(image_width) * area_height >= static_cast<int64_t>(image_height) * area_width) {
    const int64_t height = static_cast<int64_t>(area_width) * image_height / image_width;
    return {area_width, static_cast<int32_t>(std::max<int64_t>(height, 1))};
  }
  const int64_t width = static_cast<int64_t>(area_height) * image_width / image_height;
  return {static_cast<int32_t>(std::max<int64_t>(width, 1)), area_height};
}

CTN2Reference::CTN2Reference() = default;

CTN2Reference::~CTN2Reference() {
  if (image_ != nullptr) image_->destroy(1);
  image_ = nullptr;
}

void CTN2Reference::SetImage(CImage* picture) {
  if (picture == image_) return;
  if (image_ != nullptr) image_->destroy(1);
  image_ = picture;
}

bool CTN2Reference::IsReferenceShown() const {
  if (window != nullptr) return window->IsVisible() != 0;
  return rootWidget != nullptr && rootWidget->IsVisible() != 0;
}

ResultCode CTN2Reference::DrawThumbnail(CImageBase* target) const {
  if (target == nullptr || target->HasPixels() == 0) return kResultBadParameter;
  target->ClearPixels();
  if (image_ == nullptr || image_->HasPixels() == 0) return kResultSuccess;
  const Point size = FitReferenceThumbnail(target->GetWidth(), target->GetHeight(), image_->GetWidth(),
                                           image_->GetHeight());
  const int32_t left = (target->GetWidth() - size.x) / 2;
  const int32_t top = (target->GetHeight() - size.y) / 2;
  const Rect area{left, top, left + size.x, top + size.y};
  CImNavBase into(target, &area);
  CImNavBase from(image_);
  return ResampleNavigator(&into, &from);
}

ResultCode CTN2Reference::ShowMenu(CWidget* at) {
  CTN3UIManager* ui = GetAppUIManager();
  CTN3MenuManager* menus = ui != nullptr ? ui->GetMenuManager() : nullptr;
  if (menus == nullptr || at == nullptr || kind < 0 || kind > 2) return kResultSuccess;
  CTN3MenuInfo info;
  info.menu_resource_id = kKindMenus[kind];
  info.anchor_widget = at;
  return menus->ShowPopupMenu(&info, this);
}
