#pragma once
// For the control tests only: an application whose pointer, buttons and
// message pump the test drives on the manual clock, a main window with a
// hover-tracking backdrop, a UI manager that records the tool tips and
// commands it is asked for, and a target that records every notification.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/canvas/canvas_stroke_services.h"
#include "app/ui/controls/control.h"
#include "app/ui/menu_manager.h"
#include "app/ui/ui_manager.h"
#include "framework/core/cmd_target.h"
#include "framework/core/file_types.h"
#include "framework/core/geometry.h"
#include "framework/core/mem_file.h"
#include "framework/core/resource_file.h"
#include "framework/text_widgets/font_resource.h"
#include "framework/text_widgets/text_widget_classes.h"
#include "framework/text_widgets/text_edit_widget.h"
#include "framework/text_widgets/text_renderer.h"
#include "framework/ui/app_win.h"
#include "framework/ui/panel_widget_classes.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/widget_resource.h"
#include "framework/ui/window_base.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/menus.h"
#include "platform/windows.h"

namespace control_test {

// The pointer stands where the test puts it (screen = main window
// coordinates); a mouse button is down until `release_after` more pump
// steps have run. Each pump step moves the manual clock on 10 ms and runs
// the hook.
class PointerApp : public CAppWin {
 public:
  Point GetCursorPosition() override { return cursor; }
  int32_t IsShiftDown() override { return shift ? 1 : 0; }
  int32_t IsAnyButtonDown() override { return button_down ? 1 : 0; }
  int32_t IsPrimaryButtonDown() override { return button_down ? 1 : 0; }
  ResultCode YieldToMessages(int32_t) override {
    ++pumps;
    plat::ManualClock::Advance(10);
    if (hook) hook();
    if (release_after > 0 && --release_after == 0) button_down = false;
    return kResultSuccess;
  }
  ResultCode TickOnce() override {
    ++ticks;
    return kResultSuccess;
  }
  // A tablet manager of the test's own (null before the test ends).
  void UseTabletManager(TabletManager* manager) { tablet_manager_ = manager; }

  Point cursor;
  bool shift = false;
  bool button_down = false;
  int32_t release_after = 0;
  int32_t pumps = 0;
  int32_t ticks = 0;
  std::function<void()> hook;
};

struct Note {
  uint32_t message;
  vCCmdTarget* sender;
  int64_t param;
  Point point;  // what a point parameter pointed to
  float value;  // what a value parameter pointed to
};

// Records every notification; answers `answer_to` with 2.
class RecordingTarget : public vCCmdTarget {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t) override {
    Note note{message, sender, JoinParam(low, high), {}, 0.0f};
    const bool has_point = message == control_msg::kPressed || message == control_msg::kClicked ||
                           message == control_msg::kRightPressed || message == control_msg::kRightClicked ||
                           message == control_msg::kDoubleClicked;
    if (has_point) {
      if (const Point* point = PointerFromParam<const Point>(low, high)) note.point = *point;
    }
    if (message == control_msg::kValueChanged || message == control_msg::kDragStep) {
      if (const float* value = PointerFromParam<const float>(low, high)) note.value = *value;
    }
    notes.push_back(note);
    if (on_message) on_message(message);
    return message == answer_to ? kResultHandled : kResultSuccess;
  }
  std::vector<uint32_t> Messages() const {
    std::vector<uint32_t> out;
    for (const Note& note : notes) out.push_back(note.message);
    return out;
  }
  // The values of the notifications of the message, in order.
  std::vector<float> Values(uint32_t message) const {
    std::vector<float> out;
    for (const Note& note : notes) {
      if (note.message == message) out.push_back(note.value);
    }
    return out;
  }
  int32_t Count(uint32_t message) const {
    int32_t n = 0;
    for (const Note& note : notes) n += note.message == message ? 1 : 0;
    return n;
  }

  std::vector<Note> notes;
  uint32_t answer_to = 0;
  std::function<void(uint32_t)> on_message;
};

// Records the tool tips and main commands asked for.
class RecordingUIManager : public CTN3UIManager {
 public:
  ResultCode ShowToolTip(const vCString& text) override {
    tips.push_back(std::u16string(text.c_str()));
    return kResultSuccess;
  }
  ResultCode ShowCommandToolTip(CommandId command) override {
    command_tips.push_back(command);
    return kResultSuccess;
  }
  ResultCode RunMainCommand(CommandId id, vCCmdTarget*) override {
    commands.push_back(id);
    return kResultSuccess;
  }
  void DismissPopupPane() override { ++popups_dismissed; }
  CScriptManager* GetFrontScriptManager() override { return front_script; }

  std::vector<std::u16string> tips;
  std::vector<CommandId> command_tips;
  std::vector<CommandId> commands;
  int32_t popups_dismissed = 0;
  CScriptManager* front_script = nullptr;
};

// The root backdrop of the main window, which records what it is sent.
class RecordingBackdrop : public CBackdrop {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t, int32_t, int32_t set) override {
    sent.push_back({message, sender, 0, {}, 0.0f});
    (void)set;
    return kResultSuccess;
  }
  std::vector<Note> sent;
};

// The manual clock at 1000 ms, a main window of 400 x 300 at the screen's
// origin, the UI manager published, no control command stamped.
class ControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ManualClock::Reset();
    plat::ManualClock::Advance(1000);
    SetLastControlCommandTime(0);
    main_ = new CAppWindow();
    main_->SetWindowHandle(plat::CreateNativeWindow());
    plat::SetClientRect(main_->GetWindowHandle(), {0, 0, 400, 300});
    root_ = new RecordingBackdrop();
    main_->SetBackdrop(root_, 0);
    root_->SetSize(400, 300, 0);
    root_->SetReady();
    root_->SetHoverTracking(1);
    SetMainWindow(main_);
    SetAppUIManager(&ui_);
    CTN2Control::ForgetToolTipControls();
  }
  void TearDown() override {
    CTN2Control::ForgetToolTipControls();
    while (root_ != nullptr && root_->PopModal() > 0) {
    }
    plat::HeadlessMenus::Reset();
    SetAppUIManager(nullptr);
    plat::DestroyNativeWindow(main_->GetWindowHandle());
    delete main_;
    SetMainWindow(nullptr);
  }

  // A coloured widget in the root at the frame.
  template <typename W = CCoWidget>
  W* AddWidget(const Rect& frame, int32_t id, CWidget* parent = nullptr) {
    W* widget = new W();
    widget->SetResourceId(id);
    widget->SetPosition(frame.left, frame.top, 0);
    widget->SetSize(frame.right - frame.left, frame.bottom - frame.top, 0);
    widget->SetVisible(1, 0);
    (parent != nullptr ? parent : root_)->AddChild(widget, 0);
    return widget;
  }
  // Puts the pointer at the point and lets the backdrop find what is under it.
  void MovePointer(Point point) {
    app_.cursor = point;
    root_->UpdateHover();
  }
  // A left press at the point (root coordinates) that is released after the
  // given number of pump steps, the pointer moved to `release_at` while held.
  int32_t PressAt(Point point, int32_t held_steps = 2, Point release_at = {-1, -1}) {
    MovePointer(point);
    app_.button_down = true;
    app_.release_after = held_steps;
    if (release_at.x >= 0) app_.hook = [this, release_at] { app_.cursor = release_at; };
    CWidget* out = nullptr;
    const int32_t handled = root_->DispatchLeftDown(&out, point);
    app_.button_down = false;
    app_.release_after = 0;
    app_.hook = nullptr;
    return handled;
  }
  int32_t RightPressAt(Point point, int32_t held_steps = 2, Point release_at = {-1, -1}) {
    MovePointer(point);
    app_.button_down = true;
    app_.release_after = held_steps;
    if (release_at.x >= 0) app_.hook = [this, release_at] { app_.cursor = release_at; };
    CWidget* out = nullptr;
    const int32_t handled = root_->DispatchRightDown(&out, point);
    app_.button_down = false;
    app_.release_after = 0;
    app_.hook = nullptr;
    return handled;
  }
  // A left press at a point of the widget (its own coordinates) in the
  // window of the backdrop, as the user makes it: the pointer then goes
  // along the path (screen points), a point a pump step, and the button is
  // released.
  void PressAlong(CBackdrop* backdrop, CWidget* widget, Point local, const std::vector<Point>& path) {
    Point at = local;
    widget->LocalToRoot(&at);
    widget->LocalToScreen(&local);
    app_.cursor = local;
    app_.button_down = true;
    size_t next = 0;
    app_.hook = [&] {
      if (next < path.size()) {
        app_.cursor = path[next++];
      } else {
        app_.button_down = false;
      }
    };
    backdrop->UpdateHover();
    CWidget* out = nullptr;
    backdrop->DispatchLeftDown(&out, at);
    app_.button_down = false;
    app_.hook = nullptr;
  }
  // A press the program takes only once the user has let go, as a busy
  // program does: the button is already up, the pointer has moved on to
  // `pointer_now`, and the button's up message still waits in the queue at
  // `up_at` (root coordinates: the window's client area starts at the
  // screen's origin). The message is taken off the queue after.
  int32_t LatePressAt(Point point, Point pointer_now, Point up_at, bool right = false) {
    MovePointer(point);
    app_.cursor = pointer_now;
    app_.button_down = false;
    const uint32_t up = right ? plat::kRightUpMessage : plat::kLeftUpMessage;
    EXPECT_TRUE(plat::PostMessage(main_->GetWindowHandle(), up, 0, plat::PointParam(up_at.x, up_at.y)));
    CWidget* out = nullptr;
    const int32_t handled = right ? root_->DispatchRightDown(&out, point) : root_->DispatchLeftDown(&out, point);
    plat::Message taken;
    while (plat::PeekMessage(taken, nullptr, up, up, true)) {
    }
    return handled;
  }
  void Tick(uint32_t milliseconds = 0) {
    if (milliseconds != 0) plat::ManualClock::Advance(milliseconds);
    root_->DispatchHeartbeat();
  }
  // A key as the window hands it to the tree (characters, 13 Enter, 27
  // Escape, 9 Tab).
  int32_t Key(int32_t key) {
    CWidget* out = nullptr;
    return root_->DispatchKeyDown(&out, key);
  }
  void Type(const std::u16string& text) {
    for (char16_t c : text) Key(c);
  }
  // The UI manager's managers, so that the controls' menus open (on the
  // headless platform, which keeps what it tracked).
  void UseMenus() {
    plat::HeadlessMenus::Reset();
    plat::ResetMessageQueue();
    ASSERT_EQ(ui_.CreateManagers(), kResultSuccess);
  }
  static std::vector<plat::TrackedMenuRecord> TrackedMenus() { return plat::HeadlessMenus::TrackedMenus(); }
  // The texts of the menu's items and the positions of those ticked.
  static std::vector<std::u16string> ItemTexts(const plat::TrackedMenuRecord& menu) {
    std::vector<std::u16string> out;
    for (const auto& item : menu.tree.items) out.push_back(item.item.text);
    return out;
  }
  static std::vector<int32_t> TickedItems(const plat::TrackedMenuRecord& menu) {
    std::vector<int32_t> out;
    for (size_t i = 0; i < menu.tree.items.size(); ++i) {
      if ((menu.tree.items[i].item.state & plat::kMenuStateChecked) != 0) out.push_back(static_cast<int32_t>(i));
    }
    return out;
  }
  // Hands the choices the closed menus posted to the menu manager, as the
  // message loop does.
  void DeliverMenuChoices() {
    plat::Message message;
    while (plat::PeekMessage(message, nullptr, plat::kMenuCommandMessage, plat::kMenuCommandMessage, true)) {
      ui_.GetMenuManager()->OnMenuCommand(message);
    }
  }

  PointerApp app_;
  RecordingUIManager ui_;
  RecordingTarget target_;
  CAppWindow* main_ = nullptr;
  RecordingBackdrop* root_ = nullptr;
};

// The program's own resource files as the build made them, and FreeType
// with the faces they ship, so that the controls are built from their real
// layouts and measure their texts as the program does.
class ResourceControlTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    ASSERT_EQ(StartFreeType(), kResultSuccess);
    BuildCoverageTables(1.0f);
    ASSERT_EQ(RegisterTextWidgetClasses(), kResultSuccess);
    ASSERT_EQ(RegisterPanelWidgetClasses(), kResultSuccess);
    ASSERT_EQ(BuildCodecTypeLists(), kResultSuccess);
    ASSERT_TRUE(Open("system.vrf", main_file_, main_index_));
    ASSERT_TRUE(Open("images_x1.vimf", image_file_, image_index_));
    SetAppResourceFiles({&main_file_, &main_index_, &image_file_, &image_index_});
  }
  void TearDown() override {
    ControlTest::TearDown();
    // The lists, images and fonts go before their files and FreeType.
    app_.GetResourcePools().Clear();
    SetAppResourceFiles({});
    ClearCodecTypeLists();
    StopFreeType();
  }
  // The layout of the name, added to the parent (the root) at the point.
  CWidget* AddLayout(const char16_t* name, Point at, CWidget* parent = nullptr) {
    plat::HeadlessDialogs::Reset();
    CWidget* widget = CreateWidgetByName(vCString(name), nullptr);
    // The build reports what it could not make.
    for (const plat::MessageBoxRecord& box : plat::HeadlessDialogs::MessageBoxes()) {
      ADD_FAILURE() << "building " << vCString(name).ToNarrow() << ": " << vCString(box.text.c_str()).ToNarrow();
    }
    if (widget == nullptr) return nullptr;
    widget->SetPosition(at.x, at.y, 0);
    (parent != nullptr ? parent : root_)->AddChild(widget, 0);
    return widget;
  }

 private:
  // The files are read once for all the tests of the program.
  static const std::string& FileBytes(const std::string& name) {
    static std::deque<std::pair<std::string, std::string>> read;
    for (const auto& [known, bytes] : read) {
      if (known == name) return bytes;
    }
    std::ifstream in(std::string(TINTORA_RESOURCES_DIR) + "/" + name, std::ios::binary);
    read.push_back({name, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())});
    return read.back().second;
  }
  static bool Open(const char* name, vCMemFile& file, ResourceFileIndex& index) {
    const std::string& bytes = FileBytes(name);
    if (bytes.empty()) return false;
    file.WriteRaw(bytes.data(), static_cast<int32_t>(bytes.size()));
    file.Rewind();
    return index.Read(&file) == kResultSuccess;
  }

  vCMemFile main_file_;
  ResourceFileIndex main_index_;
  vCMemFile image_file_;
  ResourceFileIndex image_index_;
};

// What an entry field holds.
inline std::u16string TextOf(CTxEdWidget* entry) {
  vCString text;
  entry->GetText(text);
  return text.c_str();
}

}  // namespace control_test
