#include "framework/core/cmd_target.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <new>

#include "framework/core/memory_hooks.h"

namespace {

constexpr uint32_t kValueMessage = 0xFF00111E;

// Stands in for the UI manager or the backbone: records the last message and keeps
// one value that kValueMessage stores (set 1) or reads into a record (set 0).
class FakeReceiver : public vCCmdTarget {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                           int32_t set) override {
    ++calls;
    last_message = message;
    last_sender = sender;
    last_low = low;
    last_high = high;
    last_set = set;
    if (message == kValueMessage) {
      if (set == 1) {
        value = low;
      } else {
        *PointerFromParam<int32_t>(low, high) = value;
      }
      return kResultSuccess;
    }
    return answer;
  }

  int calls = 0;
  uint32_t last_message = 0;
  vCCmdTarget* last_sender = nullptr;
  int32_t last_low = 0;
  int32_t last_high = 0;
  int32_t last_set = -1;
  int32_t value = 0;
  ResultCode answer = 0;
};

class CmdTargetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetGlobalUIManager(nullptr);
    SetGlobalBackbone(nullptr);
  }
  void TearDown() override {
    SetGlobalUIManager(nullptr);
    SetGlobalBackbone(nullptr);
  }
};

TEST_F(CmdTargetTest, SendsWithoutReceiversAnswerZero) {
  vCCmdTarget sender;
  EXPECT_EQ(sender.SendToUIManagerFlagged(1, &sender, 2, 3), 0);
  EXPECT_EQ(sender.SendToBackboneFlagged(1, &sender, 2, 3), 0);
  EXPECT_EQ(sender.SendToUIManager(1, &sender, 2, 3), 0);
  EXPECT_EQ(sender.SendToBackbone(1, &sender, 2, 3), 0);
  EXPECT_EQ(sender.HandleMessage(1, &sender, 2, 3, 1), 0);
  EXPECT_EQ(sender.HandleAppMessage(0xF1000300, &sender, 2, 3), 0);
}

TEST_F(CmdTargetTest, EachSendReachesItsReceiverWithItsSetFlag) {
  FakeReceiver ui_manager;
  FakeReceiver backbone;
  ui_manager.answer = 17;
  backbone.answer = 31;
  SetGlobalUIManager(&ui_manager);
  SetGlobalBackbone(&backbone);

  using Send = ResultCode (vCCmdTarget::*)(uint32_t, vCCmdTarget*, int32_t, int32_t);
  struct Case {
    const char* name;
    Send send;
    bool to_ui_manager;
    int32_t set;
  };
  const Case cases[] = {
      {"SendToUIManagerFlagged", &vCCmdTarget::SendToUIManagerFlagged, true, 1},
      {"SendToBackboneFlagged", &vCCmdTarget::SendToBackboneFlagged, false, 1},
      {"SendToUIManager", &vCCmdTarget::SendToUIManager, true, 0},
      {"SendToBackbone", &vCCmdTarget::SendToBackbone, false, 0},
  };
  // The object the send is called on plays no part: the caller names the sender.
  vCCmdTarget called_on;
  vCCmdTarget sender;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeReceiver& target = c.to_ui_manager ? ui_manager : backbone;
    FakeReceiver& other = c.to_ui_manager ? backbone : ui_manager;
    const int other_calls = other.calls;
    const int64_t param = -5;  // widened with sign: the high half is all ones
    EXPECT_EQ((called_on.*c.send)(0xFF001130, &sender, ParamLow(param), ParamHigh(param)), target.answer);
    EXPECT_EQ(target.last_message, 0xFF001130u);
    EXPECT_EQ(target.last_sender, &sender);
    EXPECT_EQ(JoinParam(target.last_low, target.last_high), param);
    EXPECT_EQ(target.last_set, c.set);
    EXPECT_EQ(other.calls, other_calls);
  }
}

TEST_F(CmdTargetTest, FlaggedSendStoresAndPlainSendReadsIntoTheRecord) {
  FakeReceiver ui_manager;
  SetGlobalUIManager(&ui_manager);
  vCCmdTarget sender;

  EXPECT_EQ(sender.SendToUIManagerFlagged(kValueMessage, &sender, 42, 0), 0);
  EXPECT_EQ(ui_manager.value, 42);

  int32_t record = -1;
  const int64_t param = ParamFromPointer(&record);
  EXPECT_EQ(sender.SendToUIManager(kValueMessage, &sender, ParamLow(param), ParamHigh(param)), 0);
  EXPECT_EQ(record, 42);
}

TEST_F(CmdTargetTest, ClearedUIManagerIsNotReachedAgain) {
  auto* ui_manager = new FakeReceiver;
  ASSERT_NE(ui_manager, nullptr);
  ui_manager->answer = 9;
  SetGlobalUIManager(ui_manager);
  vCCmdTarget sender;
  EXPECT_EQ(sender.SendToUIManager(1, &sender, 0, 0), 9);

  // What the UI manager's deletion does: clear the pointer, then go.
  SetGlobalUIManager(nullptr);
  ui_manager->destroy(1);
  EXPECT_EQ(GetGlobalUIManager(), nullptr);
  EXPECT_EQ(sender.SendToUIManager(1, &sender, 0, 0), 0);
  EXPECT_EQ(sender.SendToUIManagerFlagged(1, &sender, 0, 0), 0);
}

// Counts destructor runs, so destroy can be seen to reach the most derived class.
struct Counted : vCCmdTarget {
  explicit Counted(int* destroyed) : destroyed_(destroyed) {}
  ~Counted() override { ++*destroyed_; }
  int* destroyed_;
};

// A base without the tree in front of vCCmdTarget: the object's block does not
// start at its vCCmdTarget part.
struct OtherBase {
  virtual ~OtherBase() = default;
  int64_t payload = 7;
};
struct Mixed : OtherBase, Counted {
  explicit Mixed(int* destroyed) : Counted(destroyed) {}
};

TEST_F(CmdTargetTest, DestroyRunsDestructorsAndFreesOnlyWithBitZero) {
  int destroyed = 0;

  // Created with new (the class's own operator new) and with MemAlloc + placement
  // new: both are released by destroy(1). The sanitizer build reports a block that
  // came from elsewhere than MemAlloc, or a free of a pointer inside the block.
  vCCmdTarget* by_new = new Counted(&destroyed);
  ASSERT_NE(by_new, nullptr);
  by_new->destroy(1);
  EXPECT_EQ(destroyed, 1);

  void* block = MemAlloc(sizeof(Counted));
  ASSERT_NE(block, nullptr);
  vCCmdTarget* placed = new (block) Counted(&destroyed);
  placed->destroy(1);
  EXPECT_EQ(destroyed, 2);

  vCCmdTarget* mixed = new Mixed(&destroyed);
  ASSERT_NE(mixed, nullptr);
  ASSERT_NE(static_cast<void*>(mixed), dynamic_cast<void*>(mixed));
  mixed->destroy(1);
  EXPECT_EQ(destroyed, 3);

  // Storage of the caller's own: destroy(0) leaves it alone (0xFE: other bits ignored).
  alignas(Counted) unsigned char storage[sizeof(Counted)];
  vCCmdTarget* embedded = new (storage) Counted(&destroyed);
  embedded->destroy(0xFE);
  EXPECT_EQ(destroyed, 4);

  auto* deleted = new Counted(&destroyed);
  ASSERT_NE(deleted, nullptr);
  delete deleted;
  EXPECT_EQ(destroyed, 5);
}

struct TooLarge : vCBaseObject {
  TooLarge() { ++constructed; }
  static inline int constructed = 0;
  unsigned char bytes[(uint64_t{1} << 32) + 16];
};

TEST_F(CmdTargetTest, NewAnswersNullWhenTheHooksCannotServe) {
  TooLarge* object = new TooLarge;
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(TooLarge::constructed, 0);
}

TEST_F(CmdTargetTest, NewResourceObjectIsEmpty) {
  auto* resource = new vCResourceObject;
  ASSERT_NE(resource, nullptr);
  EXPECT_EQ(resource->GetResourceId(), 0);
  EXPECT_EQ(resource->GetResourceWord(), 0u);
  EXPECT_EQ(resource->IsPooled(), 0);
  EXPECT_TRUE(resource->GetName().IsEmpty());
  EXPECT_TRUE(resource->GetSecondText().IsEmpty());
  EXPECT_FLOAT_EQ(resource->GetDefaultFactor(), 0.7f);

  // destroy(1) through the base frees both texts (the leak checker would see them).
  resource->SetName(u"brush tip");
  resource->SetSecondText(u"second");
  static_cast<vCCmdTarget*>(resource)->destroy(1);
}

}  // namespace
