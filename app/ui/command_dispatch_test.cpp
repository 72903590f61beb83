/*
 * Checks the steps a command takes through the UI manager: the pre-command notice, the choice of
 * handler by id range, and the message box for a failed result. RoutingManager replaces the three
 * handlers with recorders and the file commands with stubs, so a test can stop at the handler or
 * let the real stream handler run down to the stubs. The fake backbone collects the messages sent,
 * and the headless dialogs collect the boxes. Both pile up, so a test that counts them per case
 * clears them before each case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ui/ui_manager.h"
#include "app/ui/ui_messages.h"
#include "app/ui/ui_test_support.h"
#include "platform/dialogs.h"

namespace {

using ui_test::FakeBackbone;

enum class Handler { kNone, kMain, kTool, kStream };

// Records which handler got the command; the stream handler stays the real one
// unless told otherwise.
class RoutingManager : public CTN3UIManager {
 public:
  ResultCode RunMainCommand(CommandId id, vCCmdTarget* sender) override {
    // The main handler is given no parameter, so zeros are recorded and param says nothing about
    // what the caller passed.
    Record(Handler::kMain, id, 0, 0, sender);
    return handler_result;
  }
  ResultCode RunToolCommand(CommandId id, int32_t low, int32_t high, vCCmdTarget* sender) override {
    Record(Handler::kTool, id, low, high, sender);
    return handler_result;
  }
  ResultCode RunStreamCommand(CommandId id, int32_t low, int32_t high) override {
    // The stream handler is given no sender, hence the null.
    Record(Handler::kStream, id, low, high, nullptr);
    // The call is recorded in either mode. With record_stream false the base class then runs its
    // switch, which ends in the overridden file commands below.
    return record_stream ? handler_result : CTN3UIManager::RunStreamCommand(id, low, high);
  }

  // The file commands the stream handler calls, by name.
  ResultCode ImportFile(vCCmdTarget* sender, vCFRef* file) override {
    // The stream handler names the manager itself as the sender, not the sender of the command.
    EXPECT_EQ(sender, this);
    return File("ImportFile", file);
  }
  ResultCode ImportImageToLayer(vCStream* stream) override { return File("ImportImageToLayer", stream); }
  ResultCode LoadTracingImage(vCStream* stream) override { return File("LoadTracingImage", stream); }
  ResultCode LoadCustomPicker(vCStream* stream) override { return File("LoadCustomPicker", stream); }
  ResultCode LoadStencil(StencilLoadRequest* request) override { return File("LoadStencil", request); }

  void Record(Handler h, CommandId id, int32_t low, int32_t high, vCCmdTarget* sender) {
    handler = h;
    routed_id = id;
    // Joining the halves lets a test compare one signed value: low -7 and high -1 give -7 again.
    param = JoinParam(low, high);
    routed_sender = sender;
  }
  // Keeps the address without reading through it, so a test may pass the address of anything. The
  // list of names grows with each call, while file_record holds only the last address.
  ResultCode File(const char* name, const void* record) {
    file_calls.push_back(name);
    file_record = record;
    return file_result;
  }

  // True by default, so that routing tests do not set off real stream commands.
  bool record_stream = true;
  ResultCode handler_result = 0;
  Handler handler = Handler::kNone;
  CommandId routed_id = 0;
  int64_t param = 0;
  vCCmdTarget* routed_sender = nullptr;
  std::vector<std::string> file_calls;
  const void* file_record = nullptr;
  ResultCode file_result = 0;
};

// The backbone is declared before the manager, so it is built first and destroyed last.
class CommandDispatchTest : public ::testing::Test {
 protected:
  // The recorded boxes are static state shared by all tests, so they are dropped on both sides of
  // each one.
  void SetUp() override { plat::HeadlessDialogs::Reset(); }
  void TearDown() override { plat::HeadlessDialogs::Reset(); }

  FakeBackbone backbone_;
  RoutingManager manager_;
};

// Ids compare as signed numbers. 0x80000000 is the lowest value and goes to the main handler,
// while 0xFFFFFFFF is -1, above kCommandInternalEnd, and goes to the stream handler together with
// 0 and 5. Each separator belongs to the range it closes.
TEST_F(CommandDispatchTest, RoutesBySignedRange) {
  struct Case {
    CommandId id;
    Handler expected;
  };
  const Case cases[] = {
      {0xB2DFA19Bu, Handler::kMain},    // the separator closing the named commands
      {0xB2DFA19Cu, Handler::kTool},    // the first internal command
      {0xB2DFA210u, Handler::kTool},    // the separator closing the internal commands
      {0xB2DFA211u, Handler::kStream},  // the first stream command
      {5u, Handler::kStream},           // non-negative ids
      {0u, Handler::kStream},
      {0x7FFFFFFFu, Handler::kStream},
      {0x80000000u, Handler::kMain},    // the lowest signed value
      {0xB2D06022u, Handler::kMain},    // a transform overlay menu item
      {0xB2DFA042u, Handler::kMain},
      {0xB2DFA218u, Handler::kStream},  // the end row
      {0xB2DFA252u, Handler::kStream},  // a private code
      {0xFFFFFFFFu, Handler::kStream},
  };
  vCCmdTarget sender;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.id);
    // Cleared so that a command reaching no handler cannot pass on the result of the case before.
    manager_.handler = Handler::kNone;
    // -7 and -1 are the low and high halves of the 64-bit value -7. The 99 fills the reserved
    // argument, which the dispatch ignores.
    EXPECT_EQ(manager_.ExecuteCommand(c.id, -7, -1, &sender, 99), kResultSuccess);
    EXPECT_EQ(manager_.handler, c.expected);
    EXPECT_EQ(manager_.routed_id, c.id);
    if (c.expected == Handler::kMain) {
      EXPECT_EQ(manager_.routed_sender, &sender);
    }
    if (c.expected == Handler::kTool) {
      EXPECT_EQ(manager_.param, -7);
      EXPECT_EQ(manager_.routed_sender, &sender);
    }
    if (c.expected == Handler::kStream) {
      EXPECT_EQ(manager_.param, -7);
    }
  }
  EXPECT_TRUE(plat::HeadlessDialogs::MessageBoxes().empty());
}

// The canvas, layers and tools reach the commands through the dispatch
// interface of whatever the program's UI manager is.
TEST_F(CommandDispatchTest, TheLayersInterfaceRoutesTheSameWay) {
  // The cast starts from a plain vCCmdTarget pointer, so it succeeds only through the run-time
  // type of the manager.
  vCCmdTarget* global = &manager_;
  auto* dispatch = dynamic_cast<CUICommandDispatch*>(global);
  ASSERT_NE(dispatch, nullptr);
  vCCmdTarget sender;
  // This overload takes the parameter as one 64-bit value and splits it before routing. The -7
  // must come back whole, which needs the sign in the high half. The second parameter is dropped.
  EXPECT_EQ(dispatch->ExecuteCommand(0xB2DFA19Cu, -7, 0, &sender), kResultSuccess);
  EXPECT_EQ(manager_.handler, Handler::kTool);
  EXPECT_EQ(manager_.param, -7);
  EXPECT_EQ(manager_.routed_sender, &sender);
  EXPECT_EQ(dispatch->ExecuteCommand(0xB2DFA042u, 0, 0, &sender), kResultSuccess);
  EXPECT_EQ(manager_.handler, Handler::kMain);
}

// Codes 1 to 31 are moved up by 1010000, so 24 becomes 1010024. From 32 on, and for negative
// codes, the bits of the result are the string id, so -1 becomes 0xFFFFFFFF.
TEST(CommandResultStringId, FrameworkCodesTakeTheApplicationTextsOthersAreTheirOwnId) {
  EXPECT_EQ(CommandResultStringId(1), 1010001u);
  EXPECT_EQ(CommandResultStringId(24), 1010024u);
  EXPECT_EQ(CommandResultStringId(31), 1010031u);
  EXPECT_EQ(CommandResultStringId(32), 32u);
  EXPECT_EQ(CommandResultStringId(static_cast<ResultCode>(0xB2D05EF2u)), 0xB2D05EF2u);
  EXPECT_EQ(CommandResultStringId(-1), 0xFFFFFFFFu);
}

// Results 0 and 2 both count as success and show nothing, although 2 lies in the range that has
// framework texts.
TEST_F(CommandDispatchTest, AFailedCommandIsReportedOnceWithItsText) {
  ui_test::AppStrings strings({{1010024, u"Could not make it."},
                               {1010001, u"It failed."},
                               {32, u"Thirty-two."},
                               {0xB2D05EF2u, u"A message of its own."}});
  struct Case {
    ResultCode result;
    const char16_t* detail;  // null: nothing shown
  };
  const Case cases[] = {
      {0, nullptr},
      {2, nullptr},
      {24, u"Could not make it."},
      {1, u"It failed."},
      {32, u"Thirty-two."},
      {static_cast<ResultCode>(0xB2D05EF2u), u"A message of its own."},
      // An id no table holds shows what the look-up gives for it.
      {33, u"%%String Table Error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    plat::HeadlessDialogs::Reset();
    manager_.handler_result = c.result;
    // This id falls in the main range, whose recorder answers handler_result. The dispatch returns
    // success even after a failure, so the box is the only trace of it.
    EXPECT_EQ(manager_.ExecuteCommand(0xB2DFA044u, 0, 0, nullptr, 0), kResultSuccess);
    const std::vector<std::u16string> boxes = ui_test::BoxTexts();
    if (c.detail == nullptr) {
      EXPECT_TRUE(boxes.empty());
      continue;
    }
    ASSERT_EQ(boxes.size(), 1u);
    // The framework's message of code 1, then the command's text.
    EXPECT_EQ(boxes[0].rfind(u"Generic Failure.", 0), 0u);
    // Only the start and the end of the box are compared; what joins the two texts is left open.
    EXPECT_TRUE(ui_test::EndsWith(boxes[0], c.detail));
  }
}

// The notice carries 1 when an open transform is to be kept and 0 when it is to be abandoned.
// Exempt commands send none. The cases take ids at the edges of the exempt runs and their
// neighbours, such as 0xB2DFA09C inside and 0xB2DFA09D outside.
TEST_F(CommandDispatchTest, PreCommandNotice) {
  struct Case {
    CommandId id;
    int32_t notice;  // -1: none sent
  };
  const Case cases[] = {
      {0xB2DFA095u, -1},  // "Canvas Zoom In"
      {0xB2DFA09Cu, -1},  // "Canvas Toggle Lighting"
      {0xB2DFA0CCu, -1},  // "Show Canvas Mover"
      {0xB2DFA1E8u, -1},
      {0xB2DFA1FDu, -1},
      {0xB2DFA1D2u, -1},
      {0xB2D06022u, -1},
      {0xB2D06029u, -1},
      {0xB2D0602Cu, -1},
      {0xB2D06032u, -1},
      {0xB2D0602Au, 1},  // between the two menus: not exempt
      {0xB2DFA094u, 1},  // the heading before the canvas commands
      {0xB2DFA09Du, 1},
      {0xB2DFA043u, 0},  // "File Open"
      {0xB2DFA042u, 0},  // "File New"
      {0xB2DFA046u, 0},  // "File Import"
      {0xB2DFA126u, 0},  // "Close Application"
      {0xB2DFA044u, 1},  // "File Save"
      {0xB2DFA211u, 1},
      {5u, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.id);
    backbone_.sent.clear();
    manager_.ExecuteCommand(c.id, 0, 0, nullptr, 0);
    const std::vector<ui_test::SentMessage> notices = backbone_.Of(ui_msg::kPreCommand);
    if (c.notice < 0) {
      EXPECT_TRUE(notices.empty());
      continue;
    }
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].param, c.notice);
    EXPECT_EQ(notices[0].set, 1);
    EXPECT_EQ(notices[0].sender, &manager_);
  }
}

// The answer has two meanings: the position in the exempt list, or whatever the backbone returned.
// The positions follow from the order of the list: two single ids, eight canvas commands at 2 to
// 9, one more at 10, the overlay menu from 11, the layer pane menu from 19 and the last id at 26.
// Reordering the list changes these answers.
TEST_F(CommandDispatchTest, PrepareCommandAnswersTheExemptIndexOrTheNoticeResult) {
  EXPECT_EQ(manager_.PrepareCommand(0xB2DFA1E8u), 0);
  EXPECT_EQ(manager_.PrepareCommand(0xB2DFA1FDu), 1);
  EXPECT_EQ(manager_.PrepareCommand(0xB2DFA095u), 2);
  EXPECT_EQ(manager_.PrepareCommand(0xB2DFA09Cu), 9);
  EXPECT_EQ(manager_.PrepareCommand(0xB2DFA0CCu), 10);
  EXPECT_EQ(manager_.PrepareCommand(0xB2D06022u), 11);
  EXPECT_EQ(manager_.PrepareCommand(0xB2D0602Cu), 19);
  EXPECT_EQ(manager_.PrepareCommand(0xB2DFA1D2u), 26);
  // None of the exempt ids above may have sent a message.
  EXPECT_TRUE(backbone_.sent.empty());
  backbone_.result = 77;
  EXPECT_EQ(manager_.PrepareCommand(0xB2DFA044u), 77);
  // The notice's answer is never the command's.
  EXPECT_EQ(manager_.ExecuteCommand(0xB2DFA044u, 0, 0, nullptr, 0), kResultSuccess);
  EXPECT_TRUE(plat::HeadlessDialogs::MessageBoxes().empty());
}

// Calls the stream handler directly, past notice and report, so its raw result is visible. The row
// is an unsigned difference from the first stream id: 0xB2DFA218 gives 7, just past the end, and 5
// wraps round to a huge row, so both succeed without a call. 0xB2DFA212 makes no file call because
// the canvas preset manager does not exist yet.
TEST_F(CommandDispatchTest, StreamCommands) {
  manager_.record_stream = false;
  // Only the address of this variable matters; it stands for a stream, a request or a file
  // reference in turn.
  int record_storage = 0;
  const void* record = &record_storage;
  const int64_t param = ParamFromPointer(record);
  struct Case {
    CommandId id;
    const char* call;  // null: none of the file commands
  };
  const Case cases[] = {
      {0xB2DFA213u, "LoadCustomPicker"}, {0xB2DFA214u, "LoadTracingImage"},
      {0xB2DFA215u, "LoadStencil"},      {0xB2DFA216u, "ImportImageToLayer"},
      {0xB2DFA217u, "ImportFile"},             {0xB2DFA212u, nullptr},
      {0xB2DFA218u, nullptr},                  {5u, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.id);
    manager_.file_calls.clear();
    manager_.file_record = nullptr;
    EXPECT_EQ(manager_.RunStreamCommand(c.id, ParamLow(param), ParamHigh(param)), kResultSuccess);
    if (c.call == nullptr) {
      EXPECT_TRUE(manager_.file_calls.empty());
      continue;
    }
    ASSERT_EQ(manager_.file_calls.size(), 1u);
    EXPECT_EQ(manager_.file_calls[0], c.call);
    // Equality of the full address shows that both halves were put together in the right order.
    EXPECT_EQ(manager_.file_record, record);
  }
  // A failing import is passed up, and so reported.
  manager_.file_result = 24;
  EXPECT_EQ(manager_.RunStreamCommand(0xB2DFA217u, ParamLow(param), ParamHigh(param)), 24);
  EXPECT_EQ(manager_.RunStreamCommand(0xB2DFA215u, ParamLow(param), ParamHigh(param)), 24);
  EXPECT_TRUE(backbone_.Of(ui_msg::kCreateReferenceFromStream).empty());

  // The reference command hands the whole parameter to the backbone and answers
  // what it answers.
  backbone_.result = 31;
  // The halves differ, so a lost or swapped one would change the value: the whole is
  // 0xFFFFFFFE12345678.
  const int64_t wide = JoinParam(0x12345678, -2);
  EXPECT_EQ(manager_.RunStreamCommand(0xB2DFA211u, ParamLow(wide), ParamHigh(wide)), 31);
  const std::vector<ui_test::SentMessage> sent = backbone_.Of(ui_msg::kCreateReferenceFromStream);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].param, wide);
  EXPECT_EQ(sent[0].set, 1);
}

// The preset manager is null until CreateManagers has run. Before that the command succeeds
// without loading anything; afterwards the call goes through to the manager, and success is
// expected again.
TEST_F(CommandDispatchTest, AGrainFromAStreamNeedsTheCanvasPresetManager) {
  manager_.record_stream = false;
  EXPECT_EQ(manager_.GetCanvasPresetManager(), nullptr);
  EXPECT_EQ(manager_.RunStreamCommand(0xB2DFA212u, 0, 0), kResultSuccess);
  ASSERT_EQ(manager_.CreateManagers(), kResultSuccess);
  ASSERT_NE(manager_.GetCanvasPresetManager(), nullptr);
  EXPECT_EQ(manager_.RunStreamCommand(0xB2DFA212u, 0, 0), kResultSuccess);
}

}  // namespace
