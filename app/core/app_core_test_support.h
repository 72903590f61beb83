#pragma once
// For the application-core tests only: string files written in memory, a
// program folder with its Resources tree and a per-user data home in a
// temporary folder, a recording UI-manager link and backbone.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/core/kdw_app.h"
#include "app/core/main_backdrop.h"
#include "framework/core/cmd_target.h"
#include "framework/core/text_list.h"
#include "framework/text_widgets/font_resource.h"
#include "framework/text_widgets/text_widget_classes.h"
#include "framework/ui/panel_widget_classes.h"
#include "framework/ui/widget_resource.h"
#include "framework/ui/window_base.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/program_folder.h"
#include "platform/testing/temp_folder.h"
#include "platform/windows.h"

namespace core_test {

using StringEntry = std::tuple<uint32_t, std::string, std::u16string>;

// The bytes of a string file holding the entries.
inline std::string StringFile(const std::vector<StringEntry>& entries) {
  std::string out;
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  auto put_line = [&](const std::u16string& text) {
    for (char16_t c : text + u"\r\n") {
      out.push_back(static_cast<char>(c & 0xFF));
      out.push_back(static_cast<char>(c >> 8));
    }
  };
  for (const auto& [id, name, text] : entries) {
    put32(id);
    put32(0);
    put_line(std::u16string(name.begin(), name.end()));
    put_line(text);
  }
  return out;
}

// UTF-16 little-endian bytes of a text, without terminator.
inline std::string Utf16Bytes(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

// The application's shared strings as the tests use them.
inline std::vector<StringEntry> ImmutableStrings() {
  return {{100, "ProductName", u"Tintora"},   {200, "WindowTitle", u"Tintora"},
          {201, "ChoiceFile", u"language.lng"}, {203, "LanguageFile", u"system.vsf"},
          {206, "Snapshot", u".prs"},          {150167, "UserFolder", u"TintoraTest"}};
}

// A program folder and data home in a temporary folder, set while it lives.
class CoreFolderTest : public tintora_test::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    plat::HeadlessDialogs::Reset();
    plat::SetProgramFolderForTesting(Path("program/").c_str());
    const char* old = getenv("XDG_DATA_HOME");
    had_data_home_ = old != nullptr;
    if (old != nullptr) old_data_home_ = old;
    setenv("XDG_DATA_HOME", (root_ / "data").string().c_str(), 1);
    std::filesystem::create_directories(root_ / "data");
    std::filesystem::create_directories(root_ / "program");
  }
  void TearDown() override {
    if (had_data_home_) {
      setenv("XDG_DATA_HOME", old_data_home_.c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
    plat::SetProgramFolderForTesting(nullptr);
    plat::SetWindowCreationFailsForTesting(false);
    plat::HeadlessDialogs::Reset();
    TempFolderTest::TearDown();
  }
  void MakeStrings(const std::string& relative, const std::vector<StringEntry>& entries) const {
    Make("program/Resources/" + relative, StringFile(entries));
  }
  // The shared strings, the version strings and a language folder per code.
  void MakeLanguages(const std::vector<std::string>& codes) const {
    MakeStrings("Languages/ImmutableStrings.vsf", ImmutableStrings());
    MakeStrings("version.vsf", {{150172, "Version", u"v2"}});
    // The framework reads the language file only beside a main resource file.
    Make("program/Resources/system.vrf", "");
    Make("program/Resources/images_x1.vimf", "");
    for (const std::string& code : codes) {
      MakeStrings("Languages/" + code + "/system.vsf",
                  {{1010024, "Caption24", u"Creation failed"}, {1010006, "Caption6", u"Missing"}, {0xB2D0FF00, "TN3_StringFileLanguage",
                                                                 std::u16string(code.begin(), code.end())}});
    }
  }
  std::string UserFile(const std::string& name) const { return Content("data/Vantrel Design/TintoraTest/" + name); }

 private:
  bool had_data_home_ = false;
  std::string old_data_home_;
};

// The main backdrop as start-up makes it from the application's resource
// file (which the application's Initialise opens); null when it cannot.
inline CKDWBackdrop* MainBackdropFromResources(CAppBase& app) {
  // The program registers these classes before it reads any widget.
  if (RegisterTextWidgetClasses() != kResultSuccess || RegisterPanelWidgetClasses() != kResultSuccess) return nullptr;
  auto* backdrop = new CKDWBackdrop();
  if (CreateFromResourceName(*backdrop, vCString(u"Tintora"), &app.GetSystemResourceFile(),
                             &app.GetSystemResourceIndex()) != kResultSuccess) {
    backdrop->destroy(1);
    return nullptr;
  }
  return backdrop;
}

// The application with the system language of the test's choice.
class TestApp : public CKDWApp {
 public:
  int32_t GetLanguageIndex() override { return language_index; }
  int32_t IsCanvasPressHeld() override { return press_held; }
  // Takes a UI manager from the link as start-up would.
  void UseLink(CKDWUIManagerLink& link) {
    SetUIManagerLink(&link);
    ui_manager_ = link.CreateUIManager();
  }
  int32_t language_index = -1;
  int32_t press_held = 0;
};

// Records the calls that reach the UI manager and answers as told.
class FakeLink : public CKDWUIManagerLink {
 public:
  class FakeUI : public vCCmdTarget {};

  vCCmdTarget* CreateUIManager() override {
    calls.push_back("create");
    if (fail_create) return nullptr;
    ui = new FakeUI();
    SetGlobalUIManager(ui);
    return ui;
  }
  void DestroyUIManager(vCCmdTarget* target) override {
    calls.push_back("destroy");
    ++destroyed;
    if (GetGlobalUIManager() == target) SetGlobalUIManager(nullptr);
    delete static_cast<FakeUI*>(target);
    if (target == ui) ui = nullptr;
  }
  void SetDelegate(vCCmdTarget*, vCCmdTarget* backdrop) override {
    calls.push_back(backdrop != nullptr ? "delegate" : "delegate none");
  }
  ResultCode Initialise(vCCmdTarget*) override {
    calls.push_back("initialise");
    return initialise_result;
  }
  ResultCode CreateStartupPanes(vCCmdTarget*) override {
    calls.push_back("panes");
    return kResultSuccess;
  }
  ResultCode Shutdown(vCCmdTarget*) override {
    calls.push_back("shutdown");
    return kResultSuccess;
  }
  ResultCode ReadRecord(vCCmdTarget*, uint32_t id, void* destination, int32_t size) override {
    for (const auto& [record, bytes] : records) {
      if (record == id && static_cast<int32_t>(bytes.size()) == size) {
        std::memcpy(destination, bytes.data(), bytes.size());
        return kResultSuccess;
      }
    }
    return kResultGenericFailure;
  }
  ResultCode ReadTextRecord(vCCmdTarget*, uint32_t id, vCString& out) override {
    for (const auto& [record, text] : text_records) {
      if (record == id) {
        out = vCString(text.c_str());
        return kResultSuccess;
      }
    }
    return kResultGenericFailure;
  }
  ResultCode WriteSettings(vCCmdTarget*, int32_t) override {
    calls.push_back("settings");
    return write_settings_result;
  }
  ResultCode ShowSavePrompt(vCCmdTarget*, vCCmdTarget*) override {
    calls.push_back("save prompt");
    return save_prompt_result;
  }
  ResultCode RunCommand(vCCmdTarget*, uint32_t id, int64_t, vCCmdTarget*) override {
    commands.push_back(id);
    return kResultSuccess;
  }
  ResultCode AskYesNo(vCCmdTarget*, int32_t title_string_id, const vCString& text, int32_t first_button_label) override {
    questions.push_back({title_string_id, text.c_str(), first_button_label});
    return kResultSuccess;
  }
  ResultCode HandleDroppedFiles(vCCmdTarget*, vCArray<vCString>& paths, int32_t startup) override {
    for (int32_t i = 0; i < paths.count; ++i) dropped.emplace_back(paths.data[i].c_str());
    dropped_at_startup = startup;
    return kResultSuccess;
  }
  void HandleMenuCommand(vCCmdTarget*, int64_t, int64_t) override { calls.push_back("menu"); }
  vCString LoadUIString(vCCmdTarget*, uint32_t id) override {
    for (const auto& [key, text] : ui_strings) {
      if (key == id) return vCString(text.c_str());
    }
    return vCString(u"%%String Table Error");
  }
  void ApplyCursor(vCCmdTarget*) override { calls.push_back("cursor"); }
  uint32_t GetLastUpdateCheck(vCCmdTarget*) override { return last_check; }
  void SetLastUpdateCheck(vCCmdTarget*, uint32_t seconds) override { last_check = seconds; }
  void SetRestoreSize(vCCmdTarget*, int32_t width, int32_t height) override {
    restore_width = width;
    restore_height = height;
  }
  uint32_t GetLayoutMode(vCCmdTarget*) override { return layout_mode; }
  uint32_t GetCurrentToolId(vCCmdTarget*) override { return 4901; }
  void CountDockedPanels(vCCmdTarget*, int32_t* left, int32_t* right) override {
    *left = docked_left;
    *right = docked_right;
  }
  // The menu as it would open: each entry's text and value, the ticked and
  // disabled values, and its list's id and target.
  void ShowPopupMenu(vCCmdTarget*, CTextList* list, vCArray<int32_t>* checked, vCArray<int32_t>* disabled,
                     vCCmdTarget* target) override {
    menu = ShownMenu{};
    menu.list_id = list->GetResourceId();
    menu.target = target;
    for (int32_t i = 0; i < list->GetCount(); ++i) {
      vCString text;
      list->GetTextCopy(text, i);
      menu.entries.emplace_back(text.c_str(), list->GetValue(i));
    }
    menu.checked.assign(checked->data, checked->data + checked->count);
    menu.disabled.assign(disabled->data, disabled->data + disabled->count);
    ++menus_shown;
  }
  struct ShownMenu {
    int32_t list_id = 0;
    vCCmdTarget* target = nullptr;
    std::vector<std::pair<std::u16string, int32_t>> entries;
    std::vector<int32_t> checked;
    std::vector<int32_t> disabled;
  };
  ShownMenu menu;
  int32_t menus_shown = 0;

  template <typename T>
  void SetRecord(uint32_t id, const T& value) {
    std::string bytes(sizeof(T), '\0');
    std::memcpy(bytes.data(), &value, sizeof(T));
    records.emplace_back(id, bytes);
  }

  vCCmdTarget* ui = nullptr;
  bool fail_create = false;
  int32_t destroyed = 0;
  ResultCode initialise_result = kResultSuccess;
  ResultCode write_settings_result = kResultSuccess;
  ResultCode save_prompt_result = kResultSuccess;
  std::vector<std::string> calls;
  std::vector<uint32_t> commands;
  struct Question {
    int32_t title;
    std::u16string text;
    int32_t first_button;
  };
  std::vector<Question> questions;
  std::vector<std::u16string> dropped;
  int32_t dropped_at_startup = -1;
  uint32_t last_check = 0;
  int32_t restore_width = 0;
  int32_t restore_height = 0;
  uint32_t layout_mode = 0x706F6473u;
  int32_t docked_left = 0;
  int32_t docked_right = 0;
  std::vector<std::pair<uint32_t, std::string>> records;
  std::vector<std::pair<uint32_t, std::u16string>> text_records;
  std::vector<std::pair<uint32_t, std::u16string>> ui_strings;
};

struct Sent {
  uint32_t message;
  int64_t param;
  int32_t set;
};

// Published as the program-wide backbone while it lives; queries are answered
// by the function when one is set (it may write through the parameter).
class RecordingBackbone : public vCCmdTarget {
 public:
  RecordingBackbone() { SetGlobalBackbone(this); }
  ~RecordingBackbone() override {
    if (GetGlobalBackbone() == this) SetGlobalBackbone(nullptr);
  }
  ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t set) override {
    const int64_t param = JoinParam(low, high);
    sent.push_back({message, param, set});
    return answer ? answer(message, param, set) : kResultSuccess;
  }
  int32_t Count(uint32_t message) const {
    int32_t n = 0;
    for (const Sent& s : sent) n += s.message == message ? 1 : 0;
    return n;
  }
  std::vector<Sent> sent;
  std::function<ResultCode(uint32_t, int64_t, int32_t)> answer;
};

// The program's widget classes and fonts, as its main() provides them, over
// the resource tree the build makes. The splash runs one pump step to paint
// at once; nothing ticks here, so a message waits for that step.
class StartUpTest : public CoreFolderTest {
 protected:
  static constexpr uint32_t kPrivateMessage = 0x8400;
  void SetUp() override {
    CoreFolderTest::SetUp();
    plat::SetProgramFolderForTesting(tintora_test::ProgramPath(std::string(TINTORA_PROGRAM_DIR) + "/").c_str());
    ASSERT_EQ(RegisterTextWidgetClasses(), kResultSuccess);
    ASSERT_EQ(StartFreeType(), kResultSuccess);
    plat::ResetMessageQueue();
    plat::PostThreadMessage(kPrivateMessage, 0, 0);
  }
  void TearDown() override {
    plat::ResetMessageQueue();
    StopFreeType();
    CoreFolderTest::TearDown();
  }
};

// The main window goes before the application, which it needs to be found.
inline void DestroyMainWindow() {
  if (CWindowBase* window = GetMainWindow()) window->Destroy();
}

// The application started with its main window, the UI manager's calls
// recorded by the link.
class StartedAppTest : public StartUpTest {
 protected:
  void SetUp() override {
    StartUpTest::SetUp();
    app = std::make_unique<TestApp>();
    app->SetUIManagerLink(&link);
    ASSERT_EQ(app->Initialise(), kResultSuccess);
    ASSERT_EQ(app->StartUp(vCString(u"")), kResultSuccess);
  }
  void TearDown() override {
    DestroyMainWindow();
    app.reset();
    StartUpTest::TearDown();
  }
  FakeLink link;
  std::unique_ptr<TestApp> app;
};

// Writes a 32-bit answer through a query's parameter.
inline void Answer32(int64_t param, int32_t value) { *reinterpret_cast<int32_t*>(static_cast<intptr_t>(param)) = value; }

}  // namespace core_test
