#pragma once
// For the menu manager's tests only: an application with a main window, a UI
// manager with its managers and a recording backbone, text lists put in the
// application's pool, and a target that records the choices it is handed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/core/app_core_test_support.h"
#include "app/ui/menu_manager.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/resource_pool.h"
#include "framework/core/text_list.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/window_base.h"
#include "platform/events.h"
#include "platform/menus.h"
#include "platform/windows.h"

namespace menu_test {

// Keeps every choice; answers `answer`.
class ChoiceTarget : public vCCmdTarget {
 public:
  struct Choice {
    int32_t list_id;
    int64_t value;
  };
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override {
    if (message == 0xFF001135u && set == 1) {
      choices.push_back({static_cast<int32_t>(reinterpret_cast<intptr_t>(sender)), JoinParam(low, high)});
      return answer;
    }
    return kResultSuccess;
  }
  std::vector<Choice> choices;
  ResultCode answer = kResultSuccess;
};

// A UI manager that keeps the main commands it runs.
class KeepingUIManager : public CTN3UIManager {
 public:
  ResultCode RunMainCommand(CommandId id, vCCmdTarget* sender) override {
    main_commands.push_back(id);
    return CTN3UIManager::RunMainCommand(id, sender);
  }
  std::vector<CommandId> main_commands;
};

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ResetMessageQueue();
    plat::HeadlessMenus::Reset();
    plat::HeadlessDialogs::Reset();
    main_ = new CAppWindow();
    main_->SetWindowHandle(plat::CreateNativeWindow());
    plat::SetClientRect(main_->GetWindowHandle(), {0, 0, 400, 300});
    root_ = new CBackdrop();
    main_->SetBackdrop(root_, 0);
    root_->SetSize(400, 300, 0);
    SetMainWindow(main_);
    SetAppUIManager(&ui_);
    ui_.SetStringTable(ui_test::NewStringTable({{0xB2DFA219u, u"-"}}));
    // No shortcut files here: a manager that reads none.
    ui_.SetShortcutManager(new CTN3ShortcutManager());
    ASSERT_EQ(ui_.CreateManagers(), kResultSuccess);
    menus_ = ui_.GetMenuManager();
    ASSERT_NE(menus_, nullptr);
    backbone_.sent.clear();
  }
  void TearDown() override {
    SetAppUIManager(nullptr);
    plat::DestroyNativeWindow(main_->GetWindowHandle());
    delete main_;
    SetMainWindow(nullptr);
    plat::HeadlessMenus::Reset();
    plat::HeadlessDialogs::Reset();
    plat::ResetMessageQueue();
  }

  // A text list of the entries in the application's pool, which owns it.
  CTextList* AddList(int32_t id, const std::vector<std::pair<std::u16string, int32_t>>& entries,
                     const std::u16string& name = u"") {
    auto* list = new CTextList();
    list->SetResourceId(id);
    if (!name.empty()) list->SetName(vCString(name.c_str()));
    for (const auto& [text, value] : entries) list->AddEntry(vCString(text.c_str()), value);
    EXPECT_EQ(AddToResourcePool(kResourcePoolLists, list), kResultSuccess);
    return list;
  }
  // Opens the list's menu for the target with the choice queued (empty:
  // dismissed), then hands the posted choice to the menu manager.
  void Choose(int32_t list_id, vCCmdTarget* target, const std::vector<int32_t>& path,
              const CTN3MenuInfo* info = nullptr) {
    CTN3MenuInfo own;
    own.menu_resource_id = list_id;
    if (!path.empty()) plat::HeadlessMenus::QueueChoice(path);
    ASSERT_EQ(menus_->ShowPopupMenu(info != nullptr ? info : &own, target), kResultSuccess);
    plat::Message message;
    while (plat::PeekMessage(message, nullptr, plat::kMenuCommandMessage, plat::kMenuCommandMessage, true)) {
      menus_->OnMenuCommand(message);
    }
  }
  // The items of the last menu opened: text, and for a separator "-".
  std::vector<std::u16string> ItemTexts(const plat::MenuRecord& menu) const {
    std::vector<std::u16string> out;
    for (const auto& item : menu.items) out.push_back(item.item.type == plat::kMenuItemSeparator ? u"-" : item.item.text);
    return out;
  }
  plat::MenuRecord LastTree() const {
    const std::vector<plat::TrackedMenuRecord> tracked = plat::HeadlessMenus::TrackedMenus();
    return tracked.empty() ? plat::MenuRecord{} : tracked.back().tree;
  }

  core_test::TestApp app_;
  CAppWindow* main_ = nullptr;
  CBackdrop* root_ = nullptr;
  ui_test::FakeBackbone backbone_;
  KeepingUIManager ui_;
  CTN3MenuManager* menus_ = nullptr;
};

}  // namespace menu_test
