// The two windows of start-up: the splash with its status line, and the main
// window, placed from the saved geometry and fitted to its monitor, which
// also decides the size of the empty painting the program opens with.
#include <algorithm>
#include <cmath>

#include "app/core/kdw_app.h"
#include "app/core/main_backdrop.h"
#include "app/layers/project_info.h"
#include "framework/core/file_stream.h"
#include "framework/core/folder_ref.h"
#include "framework/core/relative_path.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/palette_window.h"
#include "framework/ui/widget_resource.h"
#include "framework/ui/window_base.h"
#include "framework/ui/window_placement.h"
#include "platform/windows.h"

namespace {

constexpr int32_t kMinimumSavedSide = 100;
constexpr int32_t kMaximumSide = 10000;
constexpr int32_t kMinimumWidth = 400;
constexpr int32_t kMinimumHeight = 300;
constexpr int32_t kDockedPanelWidth = 235;
constexpr int32_t kCaptionAllowance = 30;
// The main window is shown and activated (the other desktop system's SW_SHOW).
constexpr int32_t kShowNormal = 5;
constexpr ResultCode kWindowCancelled = 4;
// How long the splash waits for the desktop to show it, in milliseconds.
constexpr int32_t kSplashShowWait = 2000;

// The desktop's monitors as the window layer reports them. The primary work
// area is the main window's monitor's, which before the main window exists
// is the primary one.
struct DesktopMonitors : MonitorLayout {
  Rect WorkAreaAt(Point point) const override {
    Rect area;
    GetMonitorWorkAreaAt(&area, point.x, point.y, 0);
    return area;
  }
  Rect PrimaryWorkArea() const override {
    Rect area;
    GetMonitorWorkArea(&area, nullptr);
    return area;
  }
  // The system reports no caption metrics; this is a common title-bar
  // button's height.
  int32_t CaptionButtonHeight() const override { return 22; }
};

const DesktopMonitors kDesktopMonitors;

Point CentreOf(const Rect& rect) {
  return Point{static_cast<int32_t>(std::floor((static_cast<int64_t>(rect.left) + rect.right) / 2.0)),
               static_cast<int32_t>(std::floor((static_cast<int64_t>(rect.top) + rect.bottom) / 2.0))};
}

}  // namespace

MainWindowPlacement ComputeMainWindowPlacement(const MonitorLayout& monitors, int32_t width, int32_t height,
                                               int32_t left, int32_t top, int32_t position_read, int32_t maximised) {
  MainWindowPlacement out;
  out.maximised = maximised != 0 ? 1 : 0;
  if (width < kMinimumSavedSide || height < kMinimumSavedSide) {
    const Rect area = monitors.PrimaryWorkArea();
    const int32_t area_width = area.right - area.left;
    const int32_t area_height = area.bottom - area.top;
    if (area_width > 1280 && area_height > 1024) {
      width = 1280;
      height = 1024;
    } else {
      width = static_cast<int32_t>(std::nearbyint(static_cast<float>(area_width) * 0.9f));
      height = static_cast<int32_t>(std::nearbyint(static_cast<float>(area_height) * 0.9f));
    }
  }
  out.restore_width = width;
  out.restore_height = height;
  width = std::max(std::min(width, kMaximumSide), kMinimumWidth);
  height = std::max(std::min(height, kMaximumSide), kMinimumHeight);
  int32_t usable = position_read != 0 ? 1 : 0;
  if (usable == 0) {
    left = -1;
    top = -1;
  }
  Rect rect{left, top, left + width, top + height};

  const Rect area = monitors.WorkAreaAt(CentreOf(rect));
  if (rect.right - rect.left > area.right - area.left) rect.right = rect.left + (area.right - area.left);
  if (rect.bottom - rect.top > area.bottom - area.top) rect.bottom = rect.top + (area.bottom - area.top);
  if (rect.right > area.right) {
    const int32_t shift = rect.right - area.right;
    rect.left -= shift;
    rect.right -= shift;
  }
  if (rect.left < area.left) {
    const int32_t shift = area.left - rect.left;
    rect.left += shift;
    rect.right += shift;
  }
  if (rect.bottom > area.bottom) {
    const int32_t shift = rect.bottom - area.bottom;
    rect.top -= shift;
    rect.bottom -= shift;
  }
  if (rect.top < area.top) {
    const int32_t shift = area.top + monitors.CaptionButtonHeight() - rect.top;
    rect.top += shift;
    rect.bottom += shift;
  }
  if (rect.left >= rect.right || rect.top >= rect.bottom) {
    rect = Rect{0, 0, 1024, 768};
    usable = 0;
  } else if (rect.right <= area.left || rect.left >= area.right || rect.bottom <= area.top ||
             rect.top >= area.bottom) {
    usable = 0;
  }
  out.rect = rect;
  out.position_usable = usable;
  out.option_word = (usable != 0 ? 0x20u : 0x26u) + (out.maximised != 0 ? 1u : 0u);
  return out;
}

// ---- splash ----

ResultCode CKDWApp::ShowSplash() {
  CWidget* splash = NewWidget(kdw::kSplashLayout, &GetSystemResourceFile(), &GetSystemResourceIndex());
  if (splash == nullptr) return kResultSuccess;
  const vCString product = AppString(kdw::kProductNameText);
  splash_title_ = vCString();
  if (product.GetLength() >= 2 && !IsMissingString(product)) {
    splash_title_ = vCString(u" ") + product;
    const vCString subtitle = AppString(kdw::kSplashSubtitleText);
    if (!subtitle.IsEmpty() && !IsMissingString(subtitle)) splash_title_ += vCString(u" - ") + subtitle;
  }
  // A palette window the splash's own size, in the middle of the work area.
  if (splash->Layout(0) != kResultSuccess || splash->GetWidth() <= 0 || splash->GetHeight() <= 0) {
    splash->destroy(1);
    return kResultSuccess;
  }
  auto* window = new CPaletteWindow();
  if (window == nullptr) {
    splash->destroy(1);
    return kResultSuccess;
  }
  Rect area;
  GetMonitorWorkArea(&area, nullptr);
  const int32_t width = splash->GetWidth();
  const int32_t height = splash->GetHeight();
  Rect rect{area.left + (area.Width() - width) / 2, area.top + (area.Height() - height) / 2, 0, 0};
  rect.right = rect.left + width;
  rect.bottom = rect.top + height;
  if (window->CreateToolWindow(rect, 1) == 0) {
    splash->destroy(1);  // the window object has gone with its failure
    return kResultSuccess;
  }
  CBackdrop* root = window->GetBackdrop();
  if (root == nullptr || root->AddChild(splash, 0) != kResultSuccess) {
    splash->destroy(1);
    window->Destroy();
    return kResultSuccess;
  }
  splash_window_ = window;
  if (auto* title = dynamic_cast<CTxWidget*>(splash->FindById(kdw::kSplashTitleLine))) {
    (void)title->SetText(splash_title_, 1, 0);
  }
  splash_status_widget_ = splash->FindById(kdw::kSplashStatusLine);
  // The provider's logo, when the provider ships one.
  const vCFRelative provider(vCString(u"Resources:provider.vrf"), 0);
  vCFile provider_file;
  if (provider.Exists() && provider_file.OpenPath(&provider, kFileAccessRead) == kResultSuccess) {
    ResourceFileIndex index;
    if (index.Read(&provider_file) == kResultSuccess) {
      if (CWidget* logo = NewWidgetByName(vCString(u"OEM_SplashLogo"), &provider_file, &index)) {
        if (splash->AddChild(logo, 0) != kResultSuccess) logo->destroy(1);
      }
    }
  }
  // The backdrop draws nothing until it is ready. Start-up goes on without
  // pumping, so the splash must have its picture once the desktop shows it:
  // what is presented before is lost.
  root->SetReady();
  (void)window->Show(1);
  (void)plat::WaitForNativeWindowShown(window->GetWindowHandle(), kSplashShowWait);
  root->InvalidateFrame(0);
  (void)root->Refresh();
  (void)YieldToMessages(1);
  return kResultSuccess;
}

ResultCode CKDWApp::ShowStringIdMessage(int32_t id) {
  if (splash_window_ == nullptr) return kResultSuccess;
  vCString text;
  if (id != -1) text = AppString(static_cast<uint32_t>(id));
  if (IsMissingString(text)) text = vCString();
  splash_status_ = text;
  if (auto* status = dynamic_cast<CTxWidget*>(splash_status_widget_)) {
    (void)status->SetText(text, 1, 1);
    if (CBackdrop* root = splash_window_->GetBackdrop()) (void)root->Refresh();
  }
  return kResultSuccess;
}

ResultCode CKDWApp::CloseSplash() {
  if (splash_window_ != nullptr) {
    CWindowBase* splash = splash_window_;
    splash_window_ = nullptr;
    (void)splash->Show(0);
    splash->Destroy();
  }
  splash_status_widget_ = nullptr;
  return kResultSuccess;
}

// ---- main window ----

ResultCode CKDWApp::CreateMainWindow(CKDWBackdrop* backdrop) {
  (void)ShowStringIdMessage(static_cast<int32_t>(kdw::kMainWindowStatusText));
  if (backdrop == nullptr) return kResultCreateFailed;

  int32_t size[2] = {-1, -1};
  int32_t maximised = 0;
  int32_t position[2] = {-1, -1};
  int32_t position_read = 0;
  if (ui_link_ != nullptr && ui_manager_ != nullptr) {
    (void)ui_link_->ReadRecord(ui_manager_, kdw::kRecordWindowSize, size, sizeof(size));
    (void)ui_link_->ReadRecord(ui_manager_, kdw::kRecordWindowMaximised, &maximised, sizeof(maximised));
    position_read =
        ui_link_->ReadRecord(ui_manager_, kdw::kRecordWindowPosition, position, sizeof(position)) == kResultSuccess
            ? 1
            : 0;
    // The folder the backbone keeps (the working folder of its temporary
    // files), as the last run left it.
    vCString folder_text;
    if (ui_link_->ReadTextRecord(ui_manager_, kdw::kRecordWorkingFolder, folder_text) == kResultSuccess &&
        !folder_text.IsEmpty()) {
      vCFolderRef folder(folder_text);
      const int64_t param = ParamFromPointer(&folder);
      SendToBackboneFlagged(kdw::kSetWorkingFolder, this, ParamLow(param), ParamHigh(param));
    }
    int32_t generation = -1;
    if (ui_link_->ReadRecord(ui_manager_, kdw::kRecordGenerationCount, &generation, sizeof(generation)) ==
            kResultSuccess &&
        generation >= 0) {
      // By address: the backbone reads the limit through its parameter.
      const int32_t count = std::min(generation, 26);
      const int64_t count_param = ParamFromPointer(&count);
      SendToBackboneFlagged(kdw::kSetGenerationCount, this, ParamLow(count_param), ParamHigh(count_param));
    }
  }
  const MonitorLayout& monitors = monitors_ != nullptr ? *monitors_ : kDesktopMonitors;
  placement_ =
      ComputeMainWindowPlacement(monitors, size[0], size[1], position[0], position[1], position_read, maximised);
  if (ui_link_ != nullptr && ui_manager_ != nullptr) {
    ui_link_->SetRestoreSize(ui_manager_, placement_.restore_width, placement_.restore_height);
  }

  const Rect& rect = placement_.rect;
  CProjectInfo first;
  if (placement_.maximised == 0) {
    first.width = std::max(rect.right - rect.left, 100);
    first.height = std::max(rect.bottom - rect.top, 100) - 30;
  } else {
    const Rect area = monitors.WorkAreaAt(CentreOf(rect));
    first.width = std::max(area.right - area.left, 100);
    first.height = std::max(area.bottom - area.top, 100) - 30;
  }
  (void)kCaptionAllowance;
  if (ui_link_ != nullptr && ui_manager_ != nullptr && ui_link_->GetLayoutMode(ui_manager_) == 0x74726179u) {
    int32_t left_panels = 0;
    int32_t right_panels = 0;
    ui_link_->CountDockedPanels(ui_manager_, &left_panels, &right_panels);
    if (left_panels > 0) first.width -= kDockedPanelWidth;
    if (right_panels > 0) first.width -= kDockedPanelWidth;
  }
  first.name = AppString(kdw::kFirstPaintingNameText);
  const int64_t info = ParamFromPointer(&first);
  SendToBackboneFlagged(kdw::kCreateFirstDocument, this, ParamLow(info), ParamHigh(info));

  SetShowState(kShowNormal);
  const ResultCode r =
      CreateMainWindowPlaced(backdrop, 0, static_cast<int32_t>(placement_.option_word), rect.right - rect.left,
                             rect.bottom - rect.top, rect.left, rect.top, nullptr, 1);
  if (r != kResultSuccess) {
    if (r != kWindowCancelled) ShowErrorMessage(r, vCString(u"Error creating a new Tintora window."));
    // The member goes with the object, so that the destruction at exit does
    // not delete it a second time.
    if (ui_manager_ != nullptr) {
      vCCmdTarget* ui = ui_manager_;
      ui_manager_ = nullptr;
      if (ui_link_ != nullptr) ui_link_->DestroyUIManager(ui);
    }
    SetGlobalUIManager(nullptr);
    return r;
  }
  if (ui_link_ != nullptr && ui_manager_ != nullptr) {
    (void)ui_link_->RunCommand(ui_manager_, kdw::kCommandCanvasResetAll, 0, this);
  }
  // Alt with a key reaches the window's key handling too, where the
  // shortcuts and the backdrop's own keys (Alt+F4 among them) take it.
  if (CWindowBase* window = GetMainWindow()) window->SetSystemKeys(1);
  if (ui_link_ != nullptr && ui_manager_ != nullptr && placement_.maximised == 0) {
    ui_link_->SetRestoreSize(ui_manager_, rect.right - rect.left, rect.bottom - rect.top);
  }
  (void)ShowStringIdMessage(-1);
  return kResultSuccess;
}
