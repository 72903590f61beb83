#include "app/ui/ui_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/ui/panes/pane_test_support.h"
#include "app/ui/panes/progress_panes.h"
#include "app/ui/sound_manager.h"
#include "app/ui/ui_messages.h"
#include "app/ui/ui_test_support.h"
#include "platform/dialogs.h"

namespace {

using ui_test::FakeBackbone;

constexpr uint32_t kMessageA = 0xFF00A001u;
constexpr uint32_t kMessageB = 0xFF00A002u;

struct Call {
  std::string who;
  uint32_t message;
  int64_t param;
  int32_t set;
  bool operator==(const Call&) const = default;
};

// A UI object that logs every message it gets and may act on it.
class Recorder : public CTN3UIBaseObject {
 public:
  Recorder(std::string name, std::vector<Call>* log) : name_(std::move(name)), log_(log) {}
  ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t set) override {
    log_->push_back({name_, message, JoinParam(low, high), set});
    if (on_message) return on_message(message, low, high);
    return answer;
  }

  std::function<ResultCode(uint32_t, int32_t, int32_t)> on_message;
  ResultCode answer = 0;

 private:
  std::string name_;
  std::vector<Call>* log_;
};

// The delegate: a command target that logs as well.
class Delegate : public vCCmdTarget {
 public:
  explicit Delegate(std::vector<Call>* log) : log_(log) {}
  ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t set) override {
    log_->push_back({"delegate", message, JoinParam(low, high), set});
    return kResultHandled;  // not used by the UI manager
  }

 private:
  std::vector<Call>* log_;
};

std::vector<std::string> Names(const std::vector<Call>& log, uint32_t message) {
  std::vector<std::string> out;
  for (const Call& c : log) {
    if (c.message == message) out.push_back(c.who);
  }
  return out;
}

class UIManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::HeadlessDialogs::Reset();
    SetAppUIManager(&manager_);
  }
  void TearDown() override {
    SetAppUIManager(nullptr);
    plat::HeadlessDialogs::Reset();
  }
  ResultCode Send(uint32_t message, int64_t param = 0, int32_t set = 1) {
    return manager_.HandleMessage(message, nullptr, ParamLow(param), ParamHigh(param), set);
  }

  FakeBackbone backbone_;
  CTN3UIManager manager_;
  std::vector<Call> log_;
};

TEST_F(UIManagerTest, UIObjectsRegisterWhileTheyLive) {
  {
    Recorder a("a", &log_);
    EXPECT_EQ(a.GetOwner(), &manager_);
    ASSERT_EQ(manager_.GetRegister().count, 1);
    EXPECT_EQ(manager_.RegisterUIObject(&a), kResultSuccess);  // once only
    EXPECT_EQ(manager_.GetRegister().count, 1);
    Recorder b("b", &log_);
    EXPECT_EQ(manager_.GetRegister().count, 2);
    EXPECT_EQ(manager_.UnregisterUIObject(&b), kResultSuccess);
    EXPECT_EQ(manager_.UnregisterUIObject(&b), kResultSuccess);  // no longer there: nothing changes
    ASSERT_EQ(manager_.GetRegister().count, 1);
    EXPECT_EQ(manager_.GetRegister().data[0], &a);
  }
  EXPECT_EQ(manager_.GetRegister().count, 0);
  EXPECT_EQ(manager_.RegisterUIObject(nullptr), kResultBadParameter);
  EXPECT_EQ(manager_.UnregisterUIObject(nullptr), kResultBadParameter);
  // Made while there is no application UI manager: neither registered nor owned.
  SetAppUIManager(nullptr);
  Recorder orphan("orphan", &log_);
  EXPECT_EQ(orphan.GetOwner(), nullptr);
  EXPECT_EQ(manager_.GetRegister().count, 0);
}

TEST_F(UIManagerTest, AMessageReachesTheDelegateThenTheObjectsLastRegisteredFirstUntilOneAnswers2) {
  Delegate delegate(&log_);
  manager_.SetDelegate(&delegate);
  Recorder a("a", &log_), b("b", &log_), c("c", &log_), d("d", &log_);
  EXPECT_EQ(Send(kMessageA, 42), kResultSuccess);
  EXPECT_EQ(Names(log_, kMessageA), (std::vector<std::string>{"delegate", "d", "c", "b", "a"}));
  EXPECT_EQ(log_[1], (Call{"d", kMessageA, 42, 1}));
  log_.clear();
  c.answer = kResultHandled;
  EXPECT_EQ(Send(kMessageA, 0, 0), kResultSuccess);
  EXPECT_EQ(Names(log_, kMessageA), (std::vector<std::string>{"delegate", "d", "c"}));
}

TEST_F(UIManagerTest, ObjectsLeavingAndJoiningDuringABroadcast) {
  Recorder a("a", &log_), b("b", &log_), c("c", &log_), d("d", &log_);
  Recorder* late = nullptr;
  // d unregisters itself, then c (below it) unregisters b (below it too) and
  // registers a newcomer.
  d.on_message = [&](uint32_t, int32_t, int32_t) { return manager_.UnregisterUIObject(&d); };
  c.on_message = [&](uint32_t m, int32_t, int32_t) {
    if (m != kMessageA) return kResultSuccess;
    manager_.UnregisterUIObject(&b);
    if (late == nullptr) late = new Recorder("late", &log_);
    return kResultSuccess;
  };
  Send(kMessageA);
  EXPECT_EQ(Names(log_, kMessageA), (std::vector<std::string>{"d", "c", "a"}));
  // b's entry was reached and dropped; d's lies above the walk and waits.
  ASSERT_EQ(manager_.GetRegister().count, 4);
  EXPECT_EQ(manager_.GetRegister().data[0], &a);
  EXPECT_EQ(manager_.GetRegister().data[1], &c);
  EXPECT_EQ(manager_.GetRegister().data[2], nullptr);
  EXPECT_EQ(manager_.GetRegister().data[3], late);
  Send(kMessageB);
  EXPECT_EQ(Names(log_, kMessageB), (std::vector<std::string>{"late", "c", "a"}));
  ASSERT_EQ(manager_.GetRegister().count, 3);
  delete late;
  EXPECT_EQ(manager_.GetRegister().count, 2);
}

TEST_F(UIManagerTest, NestedBroadcastsKeepTheOuterWalkInPlace) {
  Recorder a("a", &log_), b("b", &log_), c("c", &log_), d("d", &log_);
  // d leaves an empty entry below the walk and starts a nested broadcast that
  // walks over it; then, with the nested one over, c removes a.
  d.on_message = [&](uint32_t m, int32_t, int32_t) {
    if (m == kMessageA) {
      manager_.UnregisterUIObject(&b);
      EXPECT_EQ(Send(kMessageB), kResultSuccess);
      EXPECT_EQ(manager_.GetBroadcastDepth(), 1);
    }
    return kResultSuccess;
  };
  c.on_message = [&](uint32_t m, int32_t, int32_t) {
    if (m == kMessageA) manager_.UnregisterUIObject(&a);
    return kResultSuccess;
  };
  Send(kMessageA);
  EXPECT_EQ(Names(log_, kMessageA), (std::vector<std::string>{"d", "c"}));
  EXPECT_EQ(Names(log_, kMessageB), (std::vector<std::string>{"d", "c", "a"}));
  EXPECT_EQ(manager_.GetBroadcastDepth(), 0);
  ASSERT_EQ(manager_.GetRegister().count, 2);
  EXPECT_EQ(manager_.GetRegister().data[0], &c);
  EXPECT_EQ(manager_.GetRegister().data[1], &d);
}

TEST_F(UIManagerTest, CurrentToolChangeTellsEveryObjectItsSelectCommandFirst) {
  Delegate delegate(&log_);
  manager_.SetDelegate(&delegate);
  Recorder a("a", &log_), b("b", &log_);
  std::vector<uint32_t> chosen;
  a.on_message = [&](uint32_t m, int32_t low, int32_t high) {
    if (m == ui_msg::kToolGroupChoice) {
      const uint32_t* record = PointerFromParam<const uint32_t>(low, high);
      EXPECT_EQ(record[0], 0xB2DFA072u);
      chosen.push_back(record[1]);
    }
    return kResultSuccess;
  };
  Send(ui_msg::kCurrentToolChanged, 4922);
  std::vector<std::string> order;
  for (const Call& c : log_) order.push_back(c.who + (c.message == ui_msg::kToolGroupChoice ? ":choice" : ":tool"));
  EXPECT_EQ(order, (std::vector<std::string>{"a:choice", "b:choice", "delegate:tool", "b:tool", "a:tool"}));
  // Outside the tools, and asked of the backbone when the message names none.
  Send(ui_msg::kCurrentToolChanged, 5000);
  Send(ui_msg::kCurrentToolChanged, 4899);
  backbone_.answer = [](uint32_t message, int64_t param, int32_t set) -> ResultCode {
    if (message == ui_msg::kGetCurrentToolId && set == 0) *reinterpret_cast<int32_t*>(param) = 4901;
    return 0;
  };
  Send(ui_msg::kCurrentToolChanged, 0);
  backbone_.answer = nullptr;
  Send(ui_msg::kCurrentToolChanged, 0);  // unanswered: -1
  EXPECT_EQ(chosen, (std::vector<uint32_t>{0xB2DFA086u, kNoCommand, kNoCommand, 0xB2DFA073u, kNoCommand}));
}

TEST_F(UIManagerTest, InterfaceTintIsStoredOpaqueAndBroadcastFromTheStore) {
  Recorder a("a", &log_);
  uint32_t seen = 0;
  const uint32_t* seen_at = nullptr;
  a.on_message = [&](uint32_t m, int32_t low, int32_t high) {
    if (m == ui_msg::kInterfaceTint) {
      seen_at = PointerFromParam<const uint32_t>(low, high);
      seen = *seen_at;
    }
    return kResultSuccess;
  };
  EXPECT_EQ(manager_.GetInterfaceTint(), 0xFFD3FF4Cu);
  uint32_t colour = 0x00123456u;
  Send(ui_msg::kInterfaceTint, ParamFromPointer(&colour), 1);
  EXPECT_EQ(manager_.GetInterfaceTint(), 0xFF123456u);
  EXPECT_EQ(seen, 0xFF123456u);
  EXPECT_NE(seen_at, &colour);
  EXPECT_EQ(Names(log_, ui_msg::kInterfaceTint).size(), 1u);
  // A query is answered here and goes no further.
  uint32_t asked = 0;
  Send(ui_msg::kInterfaceTint, ParamFromPointer(&asked), 0);
  EXPECT_EQ(asked, 0xFF123456u);
  EXPECT_EQ(Names(log_, ui_msg::kInterfaceTint).size(), 1u);
}

TEST_F(UIManagerTest, ValuesKeptByMessages) {
  struct Case {
    uint32_t message;
    int32_t initial;
  };
  for (const Case& c : {Case{ui_msg::kRealTimeStylusInUse, 0}, Case{ui_msg::kWintabInUse, 0},
                        Case{ui_msg::kSwatchDisplayMode, 0}, Case{ui_msg::kKeptValue1, 0},
                        Case{ui_msg::kKeptValue2, 1}}) {
    SCOPED_TRACE(testing::Message() << std::hex << c.message);
    int32_t value = -5;
    Send(c.message, ParamFromPointer(&value), 0);
    EXPECT_EQ(value, c.initial);
    int32_t stored = 9;
    Send(c.message, ParamFromPointer(&stored), 1);
    Send(c.message, 0, 1);  // no record: ignored
    Send(c.message, 0, 0);
    Send(c.message, ParamFromPointer(&value), 0);
    EXPECT_EQ(value, 9);
  }
  EXPECT_EQ(manager_.GetTabletFlag(0), 9);
  EXPECT_EQ(manager_.GetTabletFlag(1), 9);
  EXPECT_EQ(manager_.GetSwatchDisplayMode(), 9);
}

class CommandRecordingManager : public CTN3UIManager {
 public:
  ResultCode RunMainCommand(CommandId id, vCCmdTarget* sender) override {
    commands.push_back(id);
    EXPECT_EQ(sender, nullptr);
    return kResultSuccess;
  }
  std::vector<CommandId> commands;
};

TEST(UIManagerMessages, SettingsChangesResetTheCanvasViewAndTheMessageGoesOn) {
  FakeBackbone backbone;
  CommandRecordingManager manager;
  SetAppUIManager(&manager);
  std::vector<Call> log;
  {
    Recorder a("a", &log);
    manager.HandleMessage(ui_msg::kApplySettings, nullptr, 0, 0, 1);
    manager.HandleMessage(ui_msg::kNewPaintingSettings, nullptr, 0, 0, 1);
    EXPECT_EQ(manager.commands, (std::vector<CommandId>{0xB2DFA09Bu, 0xB2DFA09Bu}));
    EXPECT_EQ(log.size(), 2u);
    // "Canvas Reset All" is a view command: no notice.
    EXPECT_TRUE(backbone.Of(ui_msg::kPreCommand).empty());
  }
  SetAppUIManager(nullptr);
}

TEST_F(UIManagerTest, OwnCasesThatEndTheMessage) {
  Recorder a("a", &log_);
  // Only a message the UI manager sent itself goes on to the backbone.
  manager_.HandleMessage(ui_msg::kToBackboneFromUI, &a, 7, 0, 1);
  EXPECT_TRUE(backbone_.Of(ui_msg::kForwardedToBackbone).empty());
  manager_.HandleMessage(ui_msg::kToBackboneFromUI, &manager_, 7, 0, 1);
  ASSERT_EQ(backbone_.Of(ui_msg::kForwardedToBackbone).size(), 1u);
  EXPECT_EQ(backbone_.Of(ui_msg::kForwardedToBackbone)[0].param, 7);
  EXPECT_EQ(Names(log_, ui_msg::kToBackboneFromUI).size(), 2u);
  // The sticker import dialog is made on its first message, which it alone
  // hears; without the program's layouts it has no panel to show.
  EXPECT_EQ(Send(ui_msg::kStickerImport), kResultResourceNotFound);
  EXPECT_EQ(manager_.GetRegister().count, 2);
  EXPECT_EQ(Send(ui_msg::kStickerImport), kResultResourceNotFound);
  EXPECT_EQ(manager_.GetRegister().count, 2);
  // The sound request and the save prompt's answers stop at the UI manager.
  for (uint32_t message : {ui_msg::kStickerImport, ui_msg::kPlaySound, ui_msg::kSavePromptSaved,
                           ui_msg::kSavePromptNotSaved, ui_msg::kSavePromptCancelled, ui_msg::kAskYesNo}) {
    Send(message, 1);
    EXPECT_TRUE(Names(log_, message).empty()) << std::hex << message;
  }
  // Records the senders leave out are not read.
  for (uint32_t message : {ui_msg::kPenMoved, ui_msg::kStringAnswer, ui_msg::kPointAnswer, ui_msg::kHidePanesDrag}) {
    Send(message, 0);
    EXPECT_EQ(Names(log_, message).size(), 1u);
  }
}

TEST_F(UIManagerTest, LightingAndLayoutModes) {
  Recorder a("a", &log_);
  manager_.SetUILightingMode(2);
  manager_.SetUILightingMode(2);
  EXPECT_EQ(manager_.GetUILightingMode(), 2);
  ASSERT_EQ(Names(log_, ui_msg::kUILightingMode).size(), 1u);
  EXPECT_EQ(log_.back().param, 2);
  EXPECT_EQ(manager_.GetLayoutMode(), 0u);
  manager_.SetLayoutMode(kLayoutTray, 0);
  EXPECT_EQ(manager_.GetLayoutMode(), kLayoutTray);
  manager_.SetLayoutMode(0x12345678u, 0);
  EXPECT_EQ(manager_.GetLayoutMode(), kLayoutPods);
}

TEST_F(UIManagerTest, LoadStringById) {
  EXPECT_EQ(manager_.LoadStringById(0xB2DFA044u), vCString());
  vCMemFile file;
  auto put = [&file](uint32_t id, const std::u16string& text) {
    file.WriteUInt32(id);
    file.WriteUInt32(0);
    const std::u16string name = u"n\r\n", line = text + u"\r\n";
    file.WriteRaw(name.data(), static_cast<int32_t>(2 * name.size()));
    file.WriteRaw(line.data(), static_cast<int32_t>(2 * line.size()));
  };
  put(0xB2DFA044u, u"Save|Saves the painting");
  put(0xB2DFA045u, u"%%String Table Error");
  put(0xB2DFA046u, u"%%Alias");
  put(0xB2DFA047u, u"%");
  file.Rewind();
  manager_.SetStringTable(vCStringTable::Create(&file, 0));
  ASSERT_NE(manager_.GetStringTable(), nullptr);
  EXPECT_EQ(manager_.LoadStringById(0xB2DFA044u), vCString(u"Save"));
  EXPECT_EQ(manager_.LoadStringById(0xB2DFA045u), vCString());
  EXPECT_EQ(manager_.LoadStringById(0xB2DFA046u), vCString());
  EXPECT_EQ(manager_.LoadStringById(0xB2DFA047u), vCString(u"%"));
  EXPECT_EQ(manager_.LoadStringById(0xB2DFA048u), vCString());
}

template <typename T>
bool Is(CTN3UIBaseObject* object) {
  return dynamic_cast<T*>(object) != nullptr;
}

TEST_F(UIManagerTest, InitialiseMakesItsManagersInOrderAndStopsAtTheFirstFailure) {
  // Without the application's strings the UI string file has no name.
  EXPECT_EQ(manager_.Initialise(), kResultBadParameter);
  ASSERT_EQ(ui_test::BoxTexts().size(), 1u);
  ASSERT_EQ(manager_.GetRegister().count, 2);
  EXPECT_TRUE(Is<CTN3PersistencyManager>(manager_.GetRegister().data[0]));
  EXPECT_TRUE(Is<CTN4Toolbox>(manager_.GetRegister().data[1]));
  EXPECT_EQ(manager_.GetToolbox()->persisted_value, 183);
  EXPECT_NE(manager_.GetSound(), nullptr);
  EXPECT_EQ(manager_.GetLayoutMode(), 0u);  // not reached

  // With the file named, the language folder is missing.
  {
    plat::HeadlessDialogs::Reset();
    ui_test::AppStrings strings({{207, u"UIStrings.vsf"}, {0xB2D05ED3u, u"The interface texts are missing."}});
    EXPECT_EQ(manager_.Initialise(), kResultCreateFailed);
    ASSERT_EQ(ui_test::BoxTexts().size(), 1u);
    EXPECT_TRUE(ui_test::EndsWith(ui_test::BoxTexts()[0], u"The interface texts are missing."));
    EXPECT_EQ(manager_.GetRegister().count, 2);  // nothing made twice
  }

  ASSERT_EQ(manager_.CreateManagers(), kResultSuccess);
  const vCArray<CTN3UIBaseObject*>& made = manager_.GetRegister();
  ASSERT_EQ(made.count, 18);
  const std::vector<bool> order = {
      Is<CTN3PersistencyManager>(made.data[0]),  Is<CTN4Toolbox>(made.data[1]),
      Is<CTN3PodManager>(made.data[2]),          Is<CTN4Workbench>(made.data[3]),
      Is<CTN3ShortcutManager>(made.data[4]),     Is<CTN3MenuManager>(made.data[5]),
      Is<CTN2CursorManager>(made.data[6]),       Is<CTN3PanelStateManager>(made.data[7]),
      Is<CTN3DropManager>(made.data[8]),         Is<CTN3FileLocationManager>(made.data[9]),
      Is<CTN3ReferenceManager>(made.data[10]),   Is<CTN3PresetManager>(made.data[11]),
      Is<CTN3CustomPickerManager>(made.data[12]), Is<CTN3CanvasPresetManager>(made.data[13]),
      Is<CTN3SwatchManager>(made.data[14]),      Is<CTN3StencilLibrary>(made.data[15]),
      Is<CTN4PatternManager>(made.data[16]),     Is<CTN5BrushBitmapManager>(made.data[17]),
  };
  EXPECT_EQ(order, std::vector<bool>(18, true));
  // The stencil manager is made between the cursor and panel-state managers;
  // it lives below the interface and hears every message the UI manager does
  // without being one of its objects.
  ASSERT_NE(manager_.GetFrisketManager(), nullptr);
  EXPECT_EQ(GetStencilManager(), manager_.GetFrisketManager());
  // The cursor manager and the stencil manager asked the backbone for the
  // current canvas.
  ASSERT_EQ(backbone_.Of(ui_msg::kCanvasQuery).size(), 2u);
  EXPECT_EQ(backbone_.Of(ui_msg::kCanvasQuery)[0].set, 0);
  EXPECT_EQ(backbone_.Of(ui_msg::kCanvasQuery)[1].set, 0);
  // Members that exist are kept.
  EXPECT_EQ(manager_.CreateManagers(), kResultSuccess);
  EXPECT_EQ(manager_.GetRegister().count, 18);
}

// UI resources that load, for the steps after them.
class LoadedResourcesManager : public CTN3UIManager {
 public:
  ResultCode LoadUIResources() override { return kResultSuccess; }
};

TEST(UIManagerInitialise, AFullStartUpEndsWithTheLayoutAndLightingFromTheSettings) {
  FakeBackbone backbone;
  LoadedResourcesManager manager;
  SetAppUIManager(&manager);
  EXPECT_EQ(manager.Initialise(), kResultSuccess);
  EXPECT_EQ(manager.GetRegister().count, 18);
  ASSERT_NE(manager.GetSound(), nullptr);
  // No settings: the pods layout, lighting mode 0, and the toolbox's default.
  EXPECT_EQ(manager.GetLayoutMode(), kLayoutPods);
  EXPECT_EQ(manager.GetUILightingMode(), 0);
  EXPECT_EQ(manager.GetToolbox()->persisted_value, 183);
  EXPECT_TRUE(backbone.Of(ui_msg::kStylusStatesFlag).empty());
  SetAppUIManager(nullptr);
}

TEST_F(UIManagerTest, ShutdownTellsEveryObjectOnceAndDestructionTakesTheManagersAlong) {
  auto* manager = new CTN3UIManager();
  SetAppUIManager(manager);
  manager->CreateManagers();
  std::vector<Call> log;
  Recorder a("a", &log);
  EXPECT_EQ(manager->Shutdown(), kResultSuccess);
  EXPECT_EQ(manager->Shutdown(), kResultSuccess);
  EXPECT_EQ(manager->IsShutDown(), 1);
  EXPECT_EQ(Names(log, ui_msg::kInterfaceClosing), std::vector<std::string>{"a"});
  manager->UnregisterUIObject(&a);
  EXPECT_EQ(manager->GetRegister().count, 16);
  delete manager;
  EXPECT_EQ(GetAppUIManager(), nullptr);
  EXPECT_EQ(GetGlobalUIManager(), nullptr);
  SetAppUIManager(&manager_);
}

TEST_F(UIManagerTest, StartupPanesAnnounceTheToolAndMakeTheProgressPanesHidden) {
  ui_test::AppStrings strings({{0xB2D05ED9u, u"A panel could not be made."}});
  ui_test::PaneResources layouts({kBusyPaneId, kProgressPaneId});
  EXPECT_EQ(manager_.CreateStartupPanes(), kResultSuccess);
  const std::vector<ui_test::SentMessage> tool = backbone_.Of(ui_msg::kCurrentToolChanged);
  ASSERT_EQ(tool.size(), 1u);
  EXPECT_EQ(tool[0].param, 4900);
  EXPECT_EQ(tool[0].set, 1);
  EXPECT_TRUE(ui_test::BoxTexts().empty()) << "a normal start reports nothing";
  // Progress first, then busy; both are UI objects on the register.
  const vCArray<CTN5Pane*>& panes = manager_.GetPaneList();
  ASSERT_EQ(panes.count, 2);
  EXPECT_NE(dynamic_cast<CTN2Progress*>(panes.data[0]), nullptr);
  EXPECT_NE(dynamic_cast<CTN2Busy*>(panes.data[1]), nullptr);
  EXPECT_EQ(panes.data[0]->GetPaneId(), kProgressPaneId);
  EXPECT_EQ(static_cast<CTN2Progress*>(panes.data[0])->GetShownFraction(), -1.0f);
  // Built in windows of their own, not shown.
  ASSERT_NE(panes.data[0]->GetWindow(), nullptr);
  EXPECT_FALSE(panes.data[0]->IsShown());
  EXPECT_NE(panes.data[0]->GetContentWidget(), nullptr);
  EXPECT_EQ(manager_.GetRegister().count, 2);
  EXPECT_EQ(manager_.GetPane(kBusyPaneId), panes.data[1]);
  // The factory hands out the open pane rather than a second one, and makes
  // nothing for an id it does not know.
  EXPECT_EQ(manager_.CreatePane(kProgressPaneId, nullptr, nullptr), panes.data[0]);
  EXPECT_EQ(manager_.CreatePane(999999, nullptr, nullptr), nullptr);
  EXPECT_EQ(manager_.GetPane(999999, nullptr, 1), nullptr);
  EXPECT_EQ(panes.count, 2);
  // A backbone that refuses the tool ends it there.
  backbone_.result = 17;
  EXPECT_EQ(manager_.CreateStartupPanes(), 17);
  EXPECT_TRUE(ui_test::BoxTexts().empty());
}

// A factory that cannot make the progress pane.
class NoProgressPaneManager : public CTN3UIManager {
 public:
  CTN5Pane* CreatePane(int32_t pane_id, vCCmdTarget* target, CWidget* parent) override {
    return pane_id == kProgressPaneId ? nullptr : CTN3UIManager::CreatePane(pane_id, target, parent);
  }
};

TEST(StartupPanes, APaneThatCannotBeMadeIsReportedAndStartUpGoesOn) {
  plat::HeadlessDialogs::Reset();
  FakeBackbone backbone;
  NoProgressPaneManager manager;
  SetAppUIManager(&manager);
  ui_test::AppStrings strings({{0xB2D05ED9u, u"A panel could not be made."}});
  ui_test::PaneResources layouts({kBusyPaneId, kProgressPaneId});
  EXPECT_EQ(manager.CreateStartupPanes(), kResultSuccess);
  const std::vector<std::u16string> boxes = ui_test::BoxTexts();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(ui_test::EndsWith(boxes[0], u"A panel could not be made."));
  ASSERT_EQ(manager.GetPaneList().count, 1);
  EXPECT_EQ(manager.GetPaneList().data[0]->GetPaneId(), kBusyPaneId);
  SetAppUIManager(nullptr);
  plat::HeadlessDialogs::Reset();
}

}  // namespace
