#include "app/ui/panel_state_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/core/app_core_test_support.h"
#include "app/ui/panes/pane.h"
#include "app/ui/panes/pane_factory.h"
#include "app/ui/panes/pane_test_support.h"
#include "app/ui/persistency_manager.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_messages.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/mem_file.h"
#include "framework/ui/app_base.h"
#include "framework/ui/palette_window.h"
#include "framework/ui/widget.h"
#include "platform/clock.h"
#include "platform/dialogs.h"

namespace {

namespace ps = panel_state;

constexpr char kSettings[] = "data/Vantrel Design/TintoraTest/TintoraBuild.prs";

// Shifts the value out low byte first, so the result does not depend on the byte order of the
// host: 0xFF003E92 becomes 92 3E 00 FF.
std::string U32(uint32_t v) {
  std::string out;
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return out;
}
std::string I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
// The bits are copied with memcpy because reading a float through an integer pointer would break
// the aliasing rules. 0.25f has the bits 0x3E800000 and so gives 00 00 80 3E.
std::string F32(float v) {
  uint32_t bits = 0;
  std::memcpy(&bits, &v, 4);
  return U32(bits);
}
// A chunk is a 4-byte tag, an 8-byte size and the payload, with both numbers low byte first, so a
// chunk around one 32-bit value takes 16 bytes. A claimed size of 0 or more goes into the header
// in place of the real one, to build a chunk that lies about its length.
std::string Chunk(uint32_t tag, const std::string& payload, int64_t claimed = -1) {
  std::string out = U32(tag);
  const uint64_t size = claimed >= 0 ? static_cast<uint64_t>(claimed) : payload.size();
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((size >> (8 * i)) & 0xFF));
  return out + payload;
}
std::string Bytes(vCMemFile& file) {
  // A stream without a block has to become an empty string here, since std::string must not be
  // built from a null pointer.
  const uint8_t* data = file.OwnedBlockData();
  return data == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(data), file.GetLength());
}

// ---- the record ----

class PanelRecordTest : public core_test::CoreFolderTest {
 protected:
  void SetUp() override {
    CoreFolderTest::SetUp();
    strings_ = std::make_unique<ui_test::AppStrings>(
        std::vector<std::pair<uint32_t, std::u16string>>{{100, u"Build|2.0"}, {150167, u"TintoraTest"}});
    SetAppUIManager(&ui_);
    // The raw pointer stays only for Start to use; the store is handed to ui_ and TearDown does
    // not delete it.
    store_ = new CTN3PersistencyManager();
    ui_.SetPersistencyManager(store_);
  }
  void TearDown() override {
    // ui_ is a member and outlives TearDown, so the global pointer to it is cleared here, before
    // the fixture is taken apart.
    SetAppUIManager(nullptr);
    strings_.reset();
    CoreFolderTest::TearDown();
  }
  // A settings file of these bytes, read by a new manager.
  std::unique_ptr<CTN3PanelStateManager> Start(const std::string& settings) {
    // Empty settings write no file, which makes a first run. A test that calls Start a second time
    // passes the bytes it wants loaded, and these replace the earlier file.
    if (!settings.empty()) Make(kSettings, settings);
    EXPECT_EQ(store_->Initialise(), kResultSuccess);
    store_->ForgetLoadedFile();
    auto manager = std::make_unique<CTN3PanelStateManager>();
    EXPECT_EQ(manager->Initialise(), kResultSuccess);
    return manager;
  }
  // What the manager writes when the settings file is written.
  static std::string Written(CTN3PanelStateManager& manager) {
    // The record is fetched by the message sent when settings are saved, not by a direct call of
    // WriteRecord, so the handling of the message is covered too.
    vCMemFile stream;
    // The cast to vCStream* comes before the pointer is turned into a number: the receiver can
    // only turn it back into the type it expects, and the base part of an object need not start at
    // the object's own address. The number then travels as two 32-bit halves.
    const int64_t address = ParamFromPointer(static_cast<vCStream*>(&stream));
    EXPECT_EQ(manager.HandleMessage(ui_msg::kSettingsBeingWritten, nullptr, ParamLow(address), ParamHigh(address), 1),
              kResultSuccess);
    return Bytes(stream);
  }

  std::unique_ptr<ui_test::AppStrings> strings_;
  CTN3UIManager ui_;
  CTN3PersistencyManager* store_ = nullptr;  // the UI manager's
};

TEST_F(PanelRecordTest, AFirstRunOpensThePodPanesOnlyAndWritesNothingWithoutStates) {
  std::unique_ptr<CTN3PanelStateManager> manager = Start("");
  ASSERT_EQ(manager->GetStates().count, 3);
  for (uint32_t key : {ps::kColourPickerKey, ps::kToolPickerKey, ps::kPodPaneKey}) {
    const CTN3PanelState* state = manager->FindPanelState(key, 0);
    ASSERT_NE(state, nullptr) << std::hex << key;
    EXPECT_EQ(state->shown, 1);
    EXPECT_EQ(state->embedded, 1);
    EXPECT_EQ(state->needsPlacement, 1);
  }
  // With create at 0 a missing key stays missing. With 1 it is made once, and the repeated call
  // below has to return the same state and not a second one for the key.
  EXPECT_EQ(manager->FindPanelState(0xFF003E92u, 0), nullptr);
  const CTN3PanelState* layers = manager->FindPanelState(0xFF003E92u, 1);
  ASSERT_NE(layers, nullptr);
  EXPECT_EQ(layers->shown, 0);
  EXPECT_EQ(layers->needsPlacement, 1) << "placed by the default rule";
  EXPECT_EQ(manager->FindPanelState(0xFF003E92u, 1), layers);
  EXPECT_EQ(manager->CreatePanelState(0), nullptr);

  // No state at all: neither the record nor the three values.
  ASSERT_EQ(manager->ClearStates(), kResultSuccess);
  EXPECT_EQ(Written(*manager), "");
  EXPECT_EQ(manager->GetValueC(), 182);
}

TEST_F(PanelRecordTest, AStateIsWrittenTagByTagWithoutItsScaleAndTheExtraValuesLast) {
  std::unique_ptr<CTN3PanelStateManager> manager = Start("");
  ASSERT_EQ(manager->ClearStates(), kResultSuccess);
  CTN3PanelState* state = manager->CreatePanelState(0xFF003E92u);
  ASSERT_NE(state, nullptr);
  // Nearly every field gets a value other than the one a new state starts with, so a field that
  // the writer or reader forgets shows up as a difference.
  state->scale = state->appliedScale = 1.5f;
  state->rotation = 0.25f;
  state->shown = 1;
  state->x = 40;
  state->y = -12;
  // Any non-zero flag counts as set: the 7 has to come out as 1 in chunk 6.
  state->embedded = 7;
  state->height = 300;
  state->needsPlacement = 0;
  state->dockSlot[0] = -2;
  state->dockSlot[1] = 3;
  state->docked = 1;
  // Key 150 goes in before key 120 to show that extra values keep the order in which they were
  // added and are not sorted.
  state->extraValues.Add(PanelExtraValue{150, 5});
  state->extraValues.Add(PanelExtraValue{120, -9});

  // Tag 1, which the reader takes as the scale, is left out. The 13 chunks of 16 bytes make a
  // payload of 208 bytes; the state header brings it to 220 and the record header to 232.
  const std::string payload = Chunk(0, U32(0xFF003E92u)) + Chunk(2, F32(0.25f)) + Chunk(3, I32(1)) +
                              Chunk(4, I32(40)) + Chunk(5, I32(-12)) + Chunk(6, I32(1)) + Chunk(7, I32(300)) +
                              Chunk(8, I32(0)) + Chunk(9, I32(-2)) + Chunk(10, I32(3)) + Chunk(11, I32(1)) +
                              Chunk(150, I32(5)) + Chunk(120, I32(-9));
  // The three values are chunks beside the record, not inside it. They add 48 bytes to its 232, so
  // the whole output is 280 bytes long.
  const std::string record = Chunk(ps::kRecord, Chunk(ps::kStateChunk, payload)) + Chunk(ps::kValueARecord, I32(1)) +
                             Chunk(ps::kValueBRecord, I32(0)) + Chunk(ps::kValueCRecord, I32(182));
  EXPECT_EQ(Written(*manager), record);

  // Read back at the next start: everything but the scale, which was not kept.
  std::unique_ptr<CTN3PanelStateManager> next = Start(record);
  const CTN3PanelState* read = next->FindPanelState(0xFF003E92u, 0);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->scale, 1.0f);
  EXPECT_EQ(read->rotation, 0.25f);
  EXPECT_EQ(read->shown, 1);
  EXPECT_EQ(read->x, 40);
  EXPECT_EQ(read->y, -12);
  EXPECT_EQ(read->embedded, 1);
  EXPECT_EQ(read->height, 300);
  EXPECT_EQ(read->needsPlacement, 0);
  EXPECT_EQ(read->dockSlot[0], -2);
  EXPECT_EQ(read->dockSlot[1], 3);
  EXPECT_EQ(read->docked, 1);
  ASSERT_EQ(read->extraValues.count, 2);
  EXPECT_EQ(read->extraValues.data[0].key, 150);
  EXPECT_EQ(read->extraValues.data[1].value, -9);
  EXPECT_EQ(next->GetStates().count, 4) << "the three first-run states are added after it";
}

TEST_F(PanelRecordTest, TheReaderTakesWhatFitsAndSkipsTheRest) {
  // Mixes good and bad fields in one state. Tag 1 still sets the scale although the writer leaves
  // it out, 0xFFFFFFFC is -4 as a signed key, and the 2-byte chunk 4 must be passed over by its
  // own size, or the y value in the chunk after it would be misread.
  const std::string first = Chunk(0, U32(0xFF003E8Fu)) + Chunk(1, F32(1.5f)) + Chunk(6, I32(5)) + Chunk(8, I32(7)) +
                            Chunk(50, I32(3)) + Chunk(0xFFFFFFFCu, I32(4)) + Chunk(130, I32(8)) +
                            Chunk(4, std::string("\x01\x02", 2)) + Chunk(5, I32(66));
  const std::string second = Chunk(0, U32(0xFF003E93u)) + Chunk(6, I32(0));
  // The unknown tag between the two states must not end the walk. The last state claims 4000 bytes
  // but has 16, so it is dropped, while the values after the record still load because the
  // record's own size is right.
  const std::string list = Chunk(ps::kStateChunk, first) + Chunk(0x1234u, I32(9)) + Chunk(ps::kStateChunk, second) +
                           Chunk(ps::kStateChunk, Chunk(0, U32(0xFF003E94u)), 4000);  // runs past the end
  const std::string settings = Chunk(ps::kRecord, list) + Chunk(ps::kValueARecord, I32(4)) +
                               Chunk(ps::kValueBRecord, I32(1)) + Chunk(ps::kValueCRecord, I32(200));
  std::unique_ptr<CTN3PanelStateManager> manager = Start(settings);

  const CTN3PanelState* refs = manager->FindPanelState(0xFF003E8Fu, 0);
  ASSERT_NE(refs, nullptr);
  EXPECT_EQ(refs->scale, 1.5f);
  EXPECT_EQ(refs->appliedScale, 1.5f);
  EXPECT_EQ(refs->embedded, 1) << "a flag: any non-zero is 1";
  EXPECT_EQ(refs->needsPlacement, 1);
  EXPECT_EQ(refs->x, 0) << "a value shorter than 4 bytes is not read";
  EXPECT_EQ(refs->y, 66);
  ASSERT_EQ(refs->extraValues.count, 1) << "key 50 and negative keys are dropped";
  EXPECT_EQ(refs->extraValues.data[0].key, 130);
  EXPECT_EQ(refs->extraValues.data[0].value, 8);
  const CTN3PanelState* swatches = manager->FindPanelState(0xFF003E93u, 0);
  ASSERT_NE(swatches, nullptr);
  EXPECT_EQ(swatches->embedded, 0);
  EXPECT_EQ(manager->FindPanelState(0xFF003E94u, 0), nullptr);
  EXPECT_EQ(manager->GetValueA(), 4);
  EXPECT_EQ(manager->GetValueB(), 1);
  EXPECT_EQ(manager->GetValueC(), 200);

  // Written back, the scale is gone: the next start reads 1.0.
  std::unique_ptr<CTN3PanelStateManager> next = Start(Written(*manager));
  EXPECT_EQ(next->FindPanelState(0xFF003E8Fu, 0)->scale, 1.0f);
  EXPECT_EQ(next->GetValueC(), 200);
}

// The table index is the distance from the first panel key: 1 is the colour picker, 3 the tool
// picker and 7 the pod pane. 0 and 43 are the ends of the range, and -1 and 44 lie just outside it
// and must give -1 as well.
TEST(PanelSlotToPaneId, KeysReopenTheirPanesAndTheManagersOwnRecordsNone) {
  const std::pair<int32_t, int32_t> cases[] = {
      {0, 155800}, {1, 122300}, {3, 109200}, {4, -1},     {7, 109100}, {14, 113001}, {21, -1},
      {27, -1},    {29, 150550}, {33, -1},   {37, 155100}, {43, 156100}, {44, -1},    {-1, -1},
  };
  for (const auto& [n, pane] : cases) EXPECT_EQ(PanelSlotToPaneId(n), pane) << n;
}

// ---- dialogs, solo mode, scale and rotation ----

constexpr int32_t kPlainA = 128600;
constexpr int32_t kPlainB = 124900;
// The id does not make a pane a dialog; the flags given to Open do. The solo test opens kDialogA
// without the flag.
constexpr int32_t kDialogA = 124800;
constexpr int32_t kDialogB = 124820;

// The pane class is registered with a plain function that takes no arguments, so the id has to be
// part of the function itself: one instance per id.
template <int32_t Id>
CTN5Pane* MakePane() {
  return new ui_test::LoggingPane(Id);
}

// A target that keeps the messages it is given.
class Delegate : public vCCmdTarget {
 public:
  // The parameter carries a pointer, so the float is copied while the message is being handled;
  // -1.0f stands for a null pointer. Other messages are answered but not kept, which lets a test
  // compare the whole list.
  ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t) override {
    if (message == ui_msg::kGlobalPanelScale || message == ui_msg::kGlobalPanelRotation) {
      const float* value = PointerFromParam<const float>(low, high);
      got.emplace_back(message, value != nullptr ? *value : -1.0f);
    }
    return kResultSuccess;
  }
  std::vector<std::pair<uint32_t, float>> got;
};

class PanelBehaviourTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::HeadlessDialogs::Reset();
    plat::ManualClock::Reset();
    SetAppUIManager(&ui_);
    // Panes open and close without animation, but the dimming still fades, so opacities are read
    // only after Settle.
    ui_.SetPaneAnimation(0);
    ui_.SetShortcutManager(new CTN3ShortcutManager());
    ASSERT_EQ(ui_.CreateManagers(), kResultSuccess);
    ui_.SetDelegate(&delegate_);
    panels_ = ui_.GetPanelStateManager();
    stand_ins_[0].emplace(kPlainA, &MakePane<kPlainA>);
    stand_ins_[1].emplace(kPlainB, &MakePane<kPlainB>);
    stand_ins_[2].emplace(kDialogA, &MakePane<kDialogA>);
    stand_ins_[3].emplace(kDialogB, &MakePane<kDialogB>);
  }
  void TearDown() override {
    for (std::optional<ui_test::ScopedPaneClass>& stand_in : stand_ins_) stand_in.reset();
    ui_.SetDelegate(nullptr);
    // Closed panes are flushed while the global UI manager is still set, so a pane destroyed here
    // can still reach it.
    ui_.FlushClosedPanes();
    SetAppUIManager(nullptr);
    plat::HeadlessDialogs::Reset();
  }
  CTN5Pane* Open(int32_t id, int32_t dialog = 0, int32_t modal = 0) {
    CTN5Pane* pane = ui_.CreatePane(id, nullptr, nullptr);
    if (pane == nullptr) return nullptr;
    // The flags must be set between CreatePane and Show: the pane joins the dialog stack while it
    // is being shown, so a flag set later would come too late to dim anything.
    pane->dialog = dialog;
    pane->modal = modal;
    EXPECT_EQ(pane->Show(0, 1, 0, 0, nullptr), kResultSuccess);
    return pane;
  }
  // Lets every fade under way run to its end.
  static void Settle(std::initializer_list<CTN5Pane*> panes) {
    // Moves the clock on by 40 steps of 10, 400 in all, with one heartbeat per listed pane after
    // each step. A pane left out of the list gets no heartbeat, and a dismissed one must not be
    // listed, as its root widget is used.
    for (int32_t step = 0; step < 40; ++step) {
      plat::ManualClock::Advance(10);
      for (CTN5Pane* pane : panes) {
        CWidget* root = pane->GetRootWidget();
        // The handler is looked up again on each step, so a change of handler during a fade is
        // followed.
        auto handler = reinterpret_cast<HeartbeatHandler>(root->GetHandlerFunction(kEventHeartbeat));
        handler(root->GetHandlerContext(kEventHeartbeat), root);
      }
    }
  }
  static float Opacity(CTN5Pane* pane) { return pane->GetWindow()->GetOpacity(); }

  // Members are destroyed in reverse order, so the app and the delegate, declared before ui_,
  // outlive it.
  CAppBase app_;
  Delegate delegate_;
  CTN3UIManager ui_;
  ui_test::PaneResources layouts_{kPlainA, kPlainB, kDialogA, kDialogB};
  std::optional<ui_test::ScopedPaneClass> stand_ins_[4];
  CTN3PanelStateManager* panels_ = nullptr;
};

TEST_F(PanelBehaviourTest, DialogsDimThePanesUnderThemAndTheOlderDialog) {
  CTN5Pane* plain = Open(kPlainA);
  CTN5Pane* other = Open(kPlainB);
  ASSERT_TRUE(plain != nullptr && other != nullptr);
  other->SetVisible(0, 0);  // hidden panes are left alone
  CTN5Pane* first = Open(kDialogA, 1);
  ASSERT_NE(first, nullptr);
  // Two panes stand under the dialog, but only the visible one is dimmed.
  EXPECT_EQ(panels_->GetDimmedPanes().count, 1);
  CTN5Pane* second = Open(kDialogB, 1);
  ASSERT_NE(second, nullptr);
  Settle({plain, first, second});
  EXPECT_FLOAT_EQ(Opacity(plain), 0.3f);
  EXPECT_FLOAT_EQ(Opacity(first), 0.4f);
  EXPECT_FLOAT_EQ(Opacity(second), 1.0f);
  EXPECT_EQ(panels_->GetOpenDialogCount(), 2);
  ASSERT_EQ(panels_->PushDialog(second), kResultSuccess);  // already on the stack
  EXPECT_EQ(panels_->GetOpenDialogCount(), 2);

  ASSERT_EQ(second->Dismiss(0, 1, 0), kResultSuccess);
  // The second dialog has been dismissed and gets no more heartbeats. The first is now the newest
  // and returns to full opacity, while the plain pane stays dimmed until no dialog is left.
  Settle({plain, first});
  EXPECT_FLOAT_EQ(Opacity(first), 1.0f);
  EXPECT_FLOAT_EQ(Opacity(plain), 0.3f);

  ASSERT_EQ(first->Dismiss(0, 1, 0), kResultSuccess);
  EXPECT_EQ(panels_->GetOpenDialogCount(), 0);
  EXPECT_EQ(panels_->GetDimmedPanes().count, 0);
  Settle({plain});
  EXPECT_FLOAT_EQ(Opacity(plain), 1.0f);

  // A pane that is not on the stack empties it all, and the dimmed come back.
  CTN5Pane* again = Open(kDialogA, 1);
  ASSERT_NE(again, nullptr);
  ASSERT_EQ(panels_->PopDialog(plain), kResultSuccess);
  EXPECT_EQ(panels_->GetOpenDialogCount(), 0);
  EXPECT_EQ(panels_->GetDimmedPanes().count, 0);
  ui_.FlushClosedPanes();
}

TEST_F(PanelBehaviourTest, SoloRequestsNestAndTheLastEndBringsEverythingBack) {
  CTN5Pane* a = Open(kPlainA);
  CTN5Pane* b = Open(kPlainB);
  CTN5Pane* outer = Open(kDialogA);
  ASSERT_TRUE(a != nullptr && b != nullptr && outer != nullptr);
  ASSERT_EQ(panels_->BeginSolo(outer), kResultSuccess);
  EXPECT_FALSE(a->IsShown());
  EXPECT_FALSE(b->IsShown());
  EXPECT_TRUE(outer->IsShown());
  EXPECT_EQ(ui_.GetPanelsHidden(), 1);

  CTN5Pane* inner = Open(kDialogB, 0, 1);
  ASSERT_NE(inner, nullptr);
  // Counted after the modal pane is already open, so the rise by one below belongs to BeginSolo
  // alone.
  const int32_t modal_before = app_.GetModalCount();
  ASSERT_EQ(panels_->BeginSolo(inner), kResultSuccess);
  EXPECT_FALSE(outer->IsShown()) << "the older solo pane hides";
  EXPECT_EQ(app_.GetModalCount(), modal_before + 1);

  ASSERT_EQ(panels_->EndSolo(outer, 1), kResultSuccess);  // not the newest: nothing
  EXPECT_EQ(panels_->GetSoloPane(), inner);
  EXPECT_FALSE(outer->IsShown());

  ASSERT_EQ(panels_->EndSolo(inner, 1), kResultSuccess);
  EXPECT_TRUE(outer->IsShown());
  EXPECT_FALSE(a->IsShown()) << "still hidden for the outer request";
  EXPECT_EQ(app_.GetModalCount(), modal_before);
  EXPECT_EQ(ui_.GetPanelsHidden(), 1);

  // The clear-canvas mode keeps the panels hidden after the last solo ends.
  panels_->SetClearCanvas(1);
  ASSERT_EQ(panels_->EndSolo(outer, 1), kResultSuccess);
  EXPECT_EQ(panels_->GetSoloDepth(), 0);
  // The panes hidden for the request come back even in clear-canvas mode; only the hidden mark of
  // the panels stays set.
  EXPECT_TRUE(a->IsShown());
  EXPECT_TRUE(b->IsShown());
  EXPECT_EQ(ui_.GetPanelsHidden(), 1);

  panels_->SetClearCanvas(0);
  // SetClearCanvas only stores its flag, so one more solo request has to begin and end before the
  // panels return. A refresh of 0 still brings them back.
  ASSERT_EQ(panels_->BeginSolo(a), kResultSuccess);
  ASSERT_EQ(panels_->EndSolo(a, 0), kResultSuccess);
  EXPECT_EQ(ui_.GetPanelsHidden(), 0);
}

TEST_F(PanelBehaviourTest, ASoloPaneThatGoesAwayGivesTheHiddenPanesBack) {
  CTN5Pane* a = Open(kPlainA);
  CTN5Pane* solo = Open(kDialogA);
  ASSERT_TRUE(a != nullptr && solo != nullptr);
  ASSERT_EQ(panels_->BeginSolo(solo), kResultSuccess);
  ASSERT_FALSE(a->IsShown());
  // EndSolo is not called here: losing its pane has to end the request. The pointer must not be
  // used after the flush below.
  ASSERT_EQ(solo->Dismiss(0, 1, 0), kResultSuccess);
  ui_.FlushClosedPanes();
  EXPECT_EQ(panels_->GetSoloDepth(), 0);
  EXPECT_TRUE(a->IsShown());
  EXPECT_EQ(ui_.GetPanelsHidden(), 0);
}

TEST_F(PanelBehaviourTest, GlobalScaleAndRotationSetEveryState) {
  CTN3PanelState* one = panels_->FindPanelState(0xFF003E92u, 1);
  CTN3PanelState* two = panels_->FindPanelState(0xFF003E93u, 1);
  ASSERT_TRUE(one != nullptr && two != nullptr);
  ASSERT_EQ(panels_->SetGlobalPanelScale(1.25f), kResultSuccess);
  ASSERT_EQ(panels_->SetGlobalPanelRotation(-0.5f), kResultSuccess);
  // 1.25 and -0.5 are exact as floats and are stored without arithmetic, so they are compared
  // exactly, unlike the opacities that a fade arrives at.
  for (const CTN3PanelState* state : {one, two}) {
    EXPECT_EQ(state->scale, 1.25f);
    EXPECT_EQ(state->appliedScale, 1.25f);
    EXPECT_EQ(state->rotation, -0.5f);
  }
  // Without a main window there is nothing to lay out again for the scale;
  // the rotation is announced all the same.
  EXPECT_EQ(delegate_.got, (std::vector<std::pair<uint32_t, float>>{{ui_msg::kGlobalPanelRotation, -0.5f}}));
}

}  // namespace
