// A pane dragged onto the workbench on a real X server (the private Xvfb of
// tools/with_xvfb.sh), as a user drags it: pressed on its drag handle, its
// window follows the pointer to the main window's right edge, where the
// drop zone shows while the drag lasts, and the drop docks it into the right
// side panel. The workbench is built from the program's own layouts.
// Without a display every test skips.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/ui/controls/borderless_button.h"
#include "app/ui/panes/pane.h"
#include "app/ui/panes/pane_placement.h"
#include "app/ui/toolbox/workbench.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/file_types.h"
#include "framework/core/mem_file.h"
#include "framework/core/resource_file.h"
#include "framework/text_widgets/font_resource.h"
#include "framework/text_widgets/text_renderer.h"
#include "framework/text_widgets/text_widget_classes.h"
#include "framework/ui/app_win.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/palette_window.h"
#include "framework/ui/panel_widget_classes.h"
#include "framework/ui/window_base.h"
#include "platform/backend.h"
#include "platform/events.h"
#include "platform/testing/fake_input.h"
#include "platform/windows.h"

namespace {

using namespace workbench;

using Clock = std::chrono::steady_clock;

// The toolbox panel's layout stands for a pane's content.
constexpr int32_t kPaneId = 150550;

// The user's hand: once the drag has begun the pointer goes to the point,
// once the pane has followed it the button comes up. Every step of the
// interface hands on what the server sent, without waiting for more.
class HandApp : public CApp {
 public:
  ResultCode YieldToMessages(int32_t) override {
    if (drag_began && !moved) {
      moved = plat::MovePointerForTesting(target.x, target.y);
    } else if (drag_moved && !released) {
      released = plat::SetButtonForTesting(1, false);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    plat::Message message;
    while (plat::PeekMessage(message, nullptr, 0, 0, true)) (void)DispatchQueuedMessage(message);
    return kResultSuccess;
  }
  Point target;
  bool drag_began = false;
  bool drag_moved = false;
  bool moved = false;
  bool released = false;
};

// What the workbench hears of the drag, and what it shows meanwhile.
class DragWatcher : public CTN3UIBaseObject {
 public:
  DragWatcher(HandApp* app, CWidget* root) : app_(app), root_(root) {}
  ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t) override {
    if (message != kPaneDragMessage) return kResultSuccess;
    const auto* drag = PointerFromParam<const CTN5PaneDragStateData>(low, high);
    if (drag == nullptr) return kResultSuccess;
    phases.push_back(drag->phase);
    if (drag->phase == 1) {
      const CWidget* zone = root_->FindById(kRightDropZone);
      zone_seen = zone_seen || (zone != nullptr && zone->IsVisible() != 0);
    }
    if (drag->phase == 0) app_->drag_began = true;
    if (drag->phase == 1 && app_->moved) app_->drag_moved = true;
    return kResultSuccess;
  }
  std::vector<int32_t> phases;
  bool zone_seen = false;

 private:
  HandApp* app_;
  CWidget* root_;
};

class DraggedPane : public CTN5Pane {
 public:
  DraggedPane() { paneId = kPaneId; }
};

class WorkbenchOnX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::StartRealBackend()) {
      plat::SelectBackend(plat::Backend::kHeadless);
      GTEST_SKIP() << "no X display could be opened (is Xvfb installed?)";
    }
    started_ = true;
    ASSERT_EQ(StartFreeType(), kResultSuccess);
    BuildCoverageTables(1.0f);
    ASSERT_EQ(RegisterTextWidgetClasses(), kResultSuccess);
    ASSERT_EQ(RegisterPanelWidgetClasses(), kResultSuccess);
    ASSERT_EQ(BuildCodecTypeLists(), kResultSuccess);
    ASSERT_TRUE(Open("system.vrf", main_file_, main_index_));
    ASSERT_TRUE(Open("images_x1.vimf", image_file_, image_index_));
    SetAppResourceFiles({&main_file_, &main_index_, &image_file_, &image_index_});

    main_ = new CAppWindow();
    main_->SetWindowHandle(plat::CreateNativeWindow());
    ASSERT_TRUE(plat::SetClientRect(main_->GetWindowHandle(), {100, 100, 900, 700}));
    root_ = new CBackdrop();
    main_->SetBackdrop(root_, 0);
    root_->SetSize(800, 600, 0);
    root_->SetReady();
    SetMainWindow(main_);
    SetAppUIManager(&ui_);
    plat::ShowNativeWindow(main_->GetWindowHandle(), true);
    ASSERT_TRUE(plat::WaitForNativeWindowShown(main_->GetWindowHandle(), 2000));
  }
  void TearDown() override {
    if (!started_) return;
    SetAppUIManager(nullptr);
    plat::DestroyNativeWindow(main_->GetWindowHandle());
    delete main_;
    SetMainWindow(nullptr);
    app_.GetResourcePools().Clear();
    SetAppResourceFiles({});
    ClearCodecTypeLists();
    StopFreeType();
    plat::StopRealBackend();
    plat::SelectBackend(plat::Backend::kHeadless);
  }

  static bool Open(const char* name, vCMemFile& file, ResourceFileIndex& index) {
    std::ifstream in(std::string(TINTORA_PROGRAM_DIR) + "/Resources/" + name, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) return false;
    file.WriteRaw(bytes.data(), static_cast<int32_t>(bytes.size()));
    file.Rewind();
    return index.Read(&file) == kResultSuccess;
  }

  HandApp app_;
  ui_test::FakeBackbone backbone_;
  CTN3UIManager ui_;
  CAppWindow* main_ = nullptr;
  CBackdrop* root_ = nullptr;
  vCMemFile main_file_;
  ResourceFileIndex main_index_;
  vCMemFile image_file_;
  ResourceFileIndex image_index_;
  bool started_ = false;
};

TEST_F(WorkbenchOnX11, APaneDraggedToTheRightEdgeDocksIntoTheRightPanel) {
  auto* bench = new CTN4Workbench();
  ASSERT_EQ(bench->CreateBars(root_), kResultSuccess);
  ASSERT_EQ(bench->SetActive(1), kResultSuccess);
  DragWatcher watcher(&app_, root_);

  auto* pane = new DraggedPane();
  ASSERT_EQ(pane->Create(nullptr, nullptr, 0, 0), kResultSuccess);
  ASSERT_NE(pane->GetWindow(), nullptr);
  // The pane is dragged by its title bar's handle.
  CTN3Control* handle = pane->FindControl(kPaneDragHandleId);
  ASSERT_NE(handle, nullptr);
  CWidget* handle_widget = handle->GetWidget();
  pane->animate = 0;
  ASSERT_EQ(pane->Show(0, 1, 0, 0, nullptr), kResultSuccess);
  ASSERT_EQ(pane->GetWindow()->MoveTo(300, 200, 1), kResultSuccess);
  ASSERT_TRUE(plat::WaitForNativeWindowShown(pane->GetWindow()->GetWindowHandle(), 2000));
  // Presses land where the window's picture is not clear: it is drawn first,
  // once the window has its size.
  CBackdrop* pane_backdrop = pane->GetWindow()->GetBackdrop();
  const auto sized = Clock::now() + std::chrono::seconds(5);
  while (Clock::now() < sized && pane_backdrop->GetWidth() != pane->GetRootWidget()->GetWidth() + 40)
    (void)app_.YieldToMessages(1);
  pane_backdrop->InvalidateFrame(0);
  ASSERT_EQ(pane_backdrop->RenderDirtyRegion(), kResultSuccess);
  pane->GetWindow()->UpdateInputShape();
  pane->GetWindow()->BringToTop();

  // The drop zone of the right side stands against the main window's right
  // edge (client x 760 to 800).
  const Rect main_client = main_->GetClientScreenRect();
  app_.target = {main_client.right - 10, main_client.top + 300};
  Rect handle_rect{0, 0, handle_widget->GetWidth(), handle_widget->GetHeight()};
  handle_widget->LocalRectToScreen(&handle_rect);
  ASSERT_TRUE(plat::MovePointerForTesting(handle_rect.left + 5, handle_rect.top + 5));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(plat::SetButtonForTesting(1, true));

  const auto end = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < end && (watcher.phases.empty() || watcher.phases.back() != 2)) {
    (void)app_.YieldToMessages(1);
  }
  if (!app_.released) (void)plat::SetButtonForTesting(1, false);
  ASSERT_FALSE(watcher.phases.empty()) << "the pane reported its drag";
  EXPECT_EQ(watcher.phases.front(), 0);
  EXPECT_EQ(watcher.phases.back(), 2);
  EXPECT_TRUE(watcher.zone_seen) << "the right drop zone showed while the pane was dragged";
  EXPECT_EQ(bench->SideOfPane(pane), kRight) << "dropped on the right zone";
  EXPECT_EQ(bench->HasSide(kRight), 1);
  EXPECT_EQ(root_->FindById(kRightDropZone), nullptr) << "the zones go with the drop";
  EXPECT_EQ(pane->GetWindow(), nullptr) << "docked, the pane's window is gone";
  ASSERT_NE(pane->GetRootWidget(), nullptr);
  EXPECT_EQ(pane->GetRootWidget()->GetRootBackdrop(), root_) << "the pane stands in the main window";
  EXPECT_TRUE(pane->IsShown());

  bench->UndockPane(kPaneId);
  delete bench;
  delete pane;
}

}  // namespace
