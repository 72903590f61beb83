/*
 * Drives CKDWBackbone through messages and direct calls, and checks the result code, the
 * backbone's own state and the log of a recorder that stands in for the global UI manager. A test
 * registers its backbone as the global one where the code under test looks it up, and the fixture
 * clears both globals afterwards. A pointer or 64-bit key travels in a message as two 32-bit
 * halves made by ParamLow and ParamHigh. Time comes from a manual clock that moves only when a
 * test advances it. The stylus tests add one backbone and one pencil tool to the common fixture
 * and follow what is stored and restored as styluses change.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/canvas/renderer.h"
#include "app/core/backbone.h"
#include "app/core/tool_factory.h"
#include "app/document/document.h"
#include "app/document/document_test_support.h"
#include "app/tools/base/dab_test_support.h"
#include "app/tools/base/tool_test_support.h"
#include "framework/core/file_types.h"
#include "framework/core/job_group.h"
#include "framework/core/mem_file.h"
#include "framework/core/tagged_chunks.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/app_win.h"
#include "platform/clock.h"

namespace {

using Recorder = document_test::Receiver;
using Seen = document_test::Received;

class BackboneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock is shared by the whole process, so time advanced in one test would otherwise carry
    // over into the next.
    plat::ManualClock::Reset();
    SetGlobalUIManager(&ui);
  }
  // A backbone local to the test body is already destroyed when this runs, so the global pointer
  // must be cleared here before anything can use it again.
  void TearDown() override {
    SetGlobalUIManager(nullptr);
    SetGlobalBackbone(nullptr);
  }
  Recorder ui;
};

// The forwarding chain's members replaced by recorders, in chain order.
class ChainBackbone : public CKDWBackbone {
 public:
  // All recorders write their index into the one shared vector, which is what lets a test compare
  // the sequence across members and not just who was called.
  ChainBackbone() {
    for (int32_t i = 0; i < kForwardingMembers; ++i) {
      members[i].order = &order;
      members[i].index = i;
    }
  }
  // The presence flag is looked up at the time of the call, so a test can take a member out of the
  // chain after the backbone is built.
  vCCmdTarget* ForwardingMember(int32_t index) override { return present[index] ? &members[index] : nullptr; }
  Recorder members[kForwardingMembers];
  // Eight values are spelled out. If kForwardingMembers grew, the added entries would start as
  // false and those members would be silently absent; if it shrank, this would no longer compile.
  bool present[kForwardingMembers] = {true, true, true, true, true, true, true, true};
  std::vector<int32_t> order;
};

TEST_F(BackboneTest, EveryMessagePassesTheMembersInTheirOrderAndCommandsGoOnToTheUIManager) {
  ChainBackbone backbone;
  SetGlobalBackbone(&backbone);
  // The third and fourth arguments are the low and high half of the parameter, so 5 and 0 reach
  // the UI manager as the single value 5. The last argument marks a command (1) or a query (0).
  EXPECT_EQ(kResultSuccess, backbone.HandleMessage(0xFF00ABCD, nullptr, 5, 0, 1));
  EXPECT_EQ(backbone.order, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
  ASSERT_EQ(ui.Of(0xFF00ABCD).size(), 1u);
  EXPECT_EQ(ui.Of(0xFF00ABCD)[0].param, 5);
  EXPECT_EQ(ui.Of(0xFF00ABCD)[0].set, 1);

  // A query nobody answers gets 0 and stops short of the UI manager.
  backbone.order.clear();
  EXPECT_EQ(kResultSuccess, backbone.HandleMessage(0xFF00ABCE, nullptr, 0, 0, 0));
  EXPECT_EQ(backbone.order.size(), 8u);
  EXPECT_TRUE(ui.Of(0xFF00ABCE).empty());

  // The first member that answers ends the message; missing members are passed over.
  backbone.order.clear();
  backbone.present[1] = false;
  // Any member after the third index must stay unasked once this one returns something other than
  // kResultSuccess. With member 1 absent as well, the order comes out as 0, 2, 3.
  backbone.members[3].answer = [](uint32_t, vCCmdTarget*, int64_t, int32_t) { return kResultHandled; };
  EXPECT_EQ(kResultHandled, backbone.HandleMessage(0xFF00ABCF, nullptr, 0, 0, 1));
  EXPECT_EQ(backbone.order, (std::vector<int32_t>{0, 2, 3}));
  EXPECT_TRUE(ui.Of(0xFF00ABCF).empty());
  // The UI manager's answer is the backbone's.
  backbone.members[3].answer = nullptr;
  // With member 3 silent again the message runs through the chain and reaches the UI manager,
  // whose error code must come back unchanged.
  ui.answer = [](uint32_t, vCCmdTarget*, int64_t, int32_t) { return kResultFileReadWriteError; };
  EXPECT_EQ(kResultFileReadWriteError, backbone.HandleMessage(0xFF00ABD0, nullptr, 0, 0, 1));
  ui.answer = nullptr;
}

TEST_F(BackboneTest, WhileTheApplicationQuitsNoMessageIsPassedOn) {
  ChainBackbone backbone;
  SetGlobalBackbone(&backbone);
  CApp app;
  app.Quit();
  // A message dropped during quitting still reports kResultSuccess, so the sender can't tell from
  // the result; the empty logs are what show that it went nowhere.
  EXPECT_EQ(kResultSuccess, backbone.HandleMessage(0xFF00ABCD, nullptr, 0, 0, 1));
  EXPECT_TRUE(backbone.order.empty());
  EXPECT_TRUE(ui.log.empty());
  // Except the settings being written at the end: the members' records go too.
  EXPECT_EQ(kResultSuccess, backbone.HandleMessage(0xFF001111, nullptr, 0, 0, 1));
  EXPECT_EQ(backbone.order, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
  ui.log.clear();
  // The backbone's own cases still answer.
  int32_t tracking = -1;
  const int64_t param = ParamFromPointer(&tracking);
  // As a query this message writes the tracking flag through the pointer in the parameter.
  // Starting from -1 makes the written 1 distinguishable from an untouched variable.
  EXPECT_EQ(kResultSuccess, backbone.HandleMessage(0xFF0011B0, nullptr, ParamLow(param), ParamHigh(param), 0));
  EXPECT_EQ(tracking, 1);
}

// The ids of the tools the factory makes, in index order.
std::vector<int32_t> FactoryToolIds() {
  std::vector<int32_t> ids;
  for (int32_t index = 0; index < kToolFactorySize; ++index) {
    // Indices without a tool give null and are skipped. Since a tool's id is kFirstToolId plus its
    // index, the resulting list is in ascending order, which callers comparing it with a sorted
    // list rely on.
    if (CToolBase* tool = NewToolOfFactoryIndex(index)) {
      ids.push_back(tool->GetToolId());
      // The tool was made just to read its id and belongs to nobody else, so it is destroyed at
      // once.
      tool->destroy(1);
    }
  }
  return ids;
}

TEST_F(BackboneTest, InitialiseMakesTheFirstDocumentTheRendererAndEveryToolThatExists) {
  CKDWBackbone backbone;
  SetGlobalBackbone(&backbone);
  // The colours are read before Initialise, so they have to be set by the construction of the
  // backbone alone.
  EXPECT_FLOAT_EQ(backbone.GetColourState().primary.red, 198.0f / 255.0f);
  EXPECT_FLOAT_EQ(backbone.GetColourState().primary.green, 1.0f);
  EXPECT_FLOAT_EQ(backbone.GetColourState().secondary.alpha, 1.0f);
  ASSERT_EQ(kResultSuccess, backbone.Initialise());
  ASSERT_EQ(backbone.GetDocumentManager().GetDocumentCount(), 1);
  EXPECT_NE(backbone.GetDocumentManager().GetActiveCanvas(), nullptr);
  ASSERT_NE(backbone.GetRenderer(), nullptr);
  EXPECT_EQ(GetProgramRenderer(), backbone.GetRenderer());
  EXPECT_GT(backbone.GetRenderer()->GetLightCount(), 0);
  EXPECT_NE(backbone.GetStickerManager(), nullptr);
  EXPECT_EQ(backbone.GetCurrentTool(), nullptr);
  std::vector<int32_t> ids;
  for (int32_t i = 0; i < backbone.GetTools().count; ++i) ids.push_back(backbone.GetTools().data[i]->GetToolId());
  std::sort(ids.begin(), ids.end());  // the backbone makes them in an order of its own
  EXPECT_EQ(ids, FactoryToolIds());
  // Two empty lists would also be equal; this lower limit keeps the comparison above from passing
  // with hardly any tools made.
  EXPECT_GE(ids.size(), 4u);
  for (int32_t i = 0; i < backbone.GetTools().count; ++i) EXPECT_EQ(backbone.GetTools().data[i]->changed, 1);
  // The pen's other end erases.
  CToolBase* inverted = backbone.GetDocumentManager().GetActiveCanvas()->invertedPenTool;
  ASSERT_NE(inverted, nullptr);
  EXPECT_EQ(inverted->GetToolId(), 4906);
}

// A stroke's pending paint (the airbrush's spray until its end) is shown in
// the colour and metal the tools lay, not the renderer's hostless black.
TEST_F(BackboneTest, TheRendererShowsPendingPaintInTheCurrentColour) {
  CKDWBackbone backbone;
  SetGlobalBackbone(&backbone);
  ASSERT_EQ(kResultSuccess, backbone.Initialise());
  ASSERT_NE(backbone.GetRenderer(), nullptr);
  // The host is fetched before the colour changes below, so it has to look up the backbone's
  // current values at each call and not keep those it had at initialisation.
  CRendererHost* host = backbone.GetRenderer()->GetHost();
  ASSERT_NE(host, nullptr);
  SetColourRGB(backbone.GetColourState().primary, 1.0f, 0.2f, 0.0f);
  backbone.GetColourState().metallic = 0.25f;
  EXPECT_EQ(host->GetCurrentColour(), ColourRecordToARGB(backbone.GetColourState().primary));
  // The mask drops alpha and leaves the three colour bytes: 1.0 gives FF, 0.2 x 255 = 51 gives 33,
  // and 0.0 gives 00.
  EXPECT_EQ(host->GetCurrentColour() & 0x00FFFFFFu, 0x00FF3300u);
  EXPECT_FLOAT_EQ(host->GetCurrentMetal(), 0.25f);
}

// The colour picker's metallic ring tells the backbone its value, and every
// tool that lays paint lays that metal in the cells it covers: fully covered
// cells carry it whole (the value x 255 or, through the stroke's coverage,
// x 254), the tools of soft coverage move toward it. At 0, before, no
// stroke lays any.
TEST_F(BackboneTest, TheMetallicValueIsTheMetalEveryPaintingToolLays) {
  CKDWBackbone backbone;
  SetGlobalBackbone(&backbone);
  ASSERT_EQ(kResultSuccess, backbone.Initialise());
  struct Tool {
    const char* name;
    int32_t id;
    bool soft;
  };
  const Tool tools[] = {
      {"oil brush", 4900, false},   {"pencil", 4901, false},      {"crayon", 4902, false},
      {"pen", 4904, false},         {"paint tube", 4908, false},  {"glitter gun", 4913, false},
      {"airbrush", 4914, true},     {"paint roller", 4915, false}, {"watercolour", 4916, true},
      {"ink pen", 4917, false},     {"gloop pen", 4918, true},    {"fill tool", 4921, false},
      {"bitmap brush", 4925, true},
  };
  // Inline, so that the strokes need no pool threads.
  struct Inline {
    // The previous setting is kept and put back by the destructor, which also runs when a failed
    // ASSERT leaves the test early. Without that, later tests would run with threading switched
    // off.
    Inline() : was(MultithreadingEnabled) { MultithreadingEnabled = 0; }
    ~Inline() { MultithreadingEnabled = was; }
    int32_t was;
  } inline_strokes;
  // Zero goes first and the same tools are then used again at 0.92, so the second round also shows
  // that a tool takes up a changed value.
  for (const float metallic : {0.0f, 0.92f}) {
    float value = metallic;
    const int64_t param = ParamFromPointer(&value);
    // The parameter carries the address of the float, not its value, so the variable has to stay
    // alive during the call.
    ASSERT_EQ(kResultSuccess, backbone.SendToBackboneFlagged(backbone_msg::kMetallic, nullptr, ParamLow(param),
                                                             ParamHigh(param)));
    for (const Tool& t : tools) {
      SCOPED_TRACE(testing::Message() << t.name << " at " << metallic);
      // With 0 as second argument FindTool doesn't make a missing tool, so a null here means that
      // Initialise left it out.
      CToolBase* tool = backbone.FindTool(t.id, 0);
      ASSERT_NE(tool, nullptr);
      // A new surface for each stroke keeps metal laid by the previous tool out of the count.
      dab_test::Surface surface(200, 120);
      tool->size = 0.3f;
      ASSERT_EQ(kResultSuccess, dab_test::DrawStroke(*tool, surface, dab_test::Line(20, 60, 170, 60, 4)).result);
      int32_t painted = 0;
      // The maximum is compared, not an average, because cells at the edge of a stroke are only
      // partly covered and may carry less metal.
      int32_t most = 0;
      for (int32_t y = 0; y < 120; ++y) {
        for (int32_t x = 0; x < 200; ++x) {
          const CPaintCell cell = surface.CellAt(x, y);
          // Cells with zero alpha hold no paint and say nothing about the metal that a tool lays.
          if ((cell.colour >> 24) == 0) continue;
          ++painted;
          most = std::max<int32_t>(most, cell.metal);
        }
      }
      // Requires a real stroke: with few or no painted cells, the check for zero metal would pass
      // without proving anything.
      ASSERT_GT(painted, 500);
      if (metallic == 0.0f) {
        EXPECT_EQ(most, 0);
      } else if (t.soft) {
        // Soft tools need not reach the full value, so about half of the 0 to 255 range is enough,
        // but they may not go past 0.92 x 255 = 234.6, rounded to 235.
        EXPECT_GE(most, 128);
        EXPECT_LE(most, 235);
      } else {
        EXPECT_GE(most, 234);  // 0.92 x 254, rounded
        EXPECT_LE(most, 235);  // 0.92 x 255
      }
    }
  }
}

TEST_F(BackboneTest, WithoutAFirstDocumentTheToolsAreStillMade) {
  // Without a UI manager Initialise still succeeds but opens no document. This undoes what SetUp
  // installed.
  SetGlobalUIManager(nullptr);
  CKDWBackbone backbone;
  SetGlobalBackbone(&backbone);
  ASSERT_EQ(kResultSuccess, backbone.Initialise());
  EXPECT_EQ(backbone.GetDocumentManager().GetDocumentCount(), 0);
  EXPECT_EQ(static_cast<size_t>(backbone.GetTools().count), FactoryToolIds().size());
  CProjectInfo settings;
  const int64_t param = ParamFromPointer(&settings);
  // Applying settings needs a front document to receive them; with none open the answer is
  // kResultInvalidObject.
  EXPECT_EQ(kResultInvalidObject, backbone.HandleMessage(0xFF000002, nullptr, ParamLow(param), ParamHigh(param), 1));
}

TEST_F(BackboneTest, AppliedSettingsAreClampedAndDescribeTheFrontPainting) {
  CKDWBackbone backbone;
  SetGlobalBackbone(&backbone);
  ASSERT_EQ(kResultSuccess, backbone.Initialise());
  CDocument* front = backbone.GetDocumentManager().GetFrontDocument();
  // Set beforehand so that the check for 0 further down proves that applying the settings clears
  // the mark.
  front->projectInfo.modified = 1;
  // The width lies above the limit of 32000 and the height within its range, so one call shows
  // both a clamped value and one that passes unchanged. The resolution below is likewise over its
  // limit of 6000.
  CProjectInfo settings(40000, 120, vCString(u"Sketch"), vCString(), nullptr);
  settings.resolution = 8000.0f;
  settings.unit = 2;
  const int64_t param = ParamFromPointer(&settings);
  // The canvas cannot show itself without a main window: its answer ends the message.
  (void)backbone.HandleMessage(0xFF000002, nullptr, ParamLow(param), ParamHigh(param), 1);
  EXPECT_EQ(settings.width, 32000);  // the sender's record is changed in place
  EXPECT_FLOAT_EQ(settings.resolution, 6000.0f);
  EXPECT_EQ(front->projectInfo.width, 32000);
  EXPECT_EQ(front->projectInfo.height, 120);
  EXPECT_TRUE(front->projectInfo.name == u"Sketch");
  EXPECT_FLOAT_EQ(front->projectInfo.resolution, 6000.0f);
  EXPECT_EQ(front->projectInfo.unit, 2);
  EXPECT_EQ(front->projectInfo.modified, 0);
  // The undo manager has to refer to the document's own canvas and hold the clamped width, not the
  // 40000 that was sent.
  EXPECT_EQ(front->undoManager.GetCanvas(), front->canvas);
  EXPECT_EQ(front->undoManager.GetOpenWidth(), 32000);
  EXPECT_EQ(ui.Of(0xFF00109C).size(), 1u);
  ASSERT_EQ(ui.Of(0xFF00120A).size(), 1u);
  // The second announcement names the document as its sender, so a listener can tell which
  // painting changed.
  EXPECT_EQ(ui.Of(0xFF00120A)[0].sender, front);
}

TEST_F(BackboneTest, TheWheelValueIsAppliedAtMostEvery20MillisecondsAndOnlyWhenItChanged) {
  CKDWBackbone backbone;
  SetGlobalBackbone(&backbone);
  tool_test::TestTool tool;
  tool.Touch();
  backbone.SetCurrentTool(&tool);
  // The wheel row lowers alpha by half and raises beta fully.
  auto applied = [&] { return tool.sets.size(); };

  // Before the tablet reports a wheel, ticks apply nothing.
  plat::ManualClock::Advance(50);
  EXPECT_EQ(kResultSuccess, backbone.Tick());
  EXPECT_EQ(kResultSuccess, backbone.Tick());
  EXPECT_EQ(applied(), 0u);

  EXPECT_EQ(kResultSuccess, backbone.ApplyWheelValue(0.5f));
  EXPECT_FLOAT_EQ(backbone.GetAirbrushWheel(), 0.5f);
  // This count is just a baseline. The test doesn't say whether the first call already reached the
  // tool, only that the tool has been set by the time the 20 ms are over.
  const size_t first = applied();
  plat::ManualClock::Advance(21);
  backbone.ApplyWheelValue(0.5f);
  const size_t second = applied();
  EXPECT_GT(second, first);
  EXPECT_FLOAT_EQ(tool.alpha, 0.75f);  // 1 - 0.5 x 0.5
  EXPECT_EQ(tool.beta, 1);

  // A second value within 20 ms is kept for a later tick.
  plat::ManualClock::Advance(5);
  backbone.ApplyWheelValue(1.0f);
  EXPECT_EQ(applied(), second);
  // The getter returns the newest value at once, even while the tool still has the older one.
  EXPECT_FLOAT_EQ(backbone.GetAirbrushWheel(), 1.0f);
  plat::ManualClock::Advance(15);
  backbone.Tick();
  EXPECT_EQ(applied(), second);  // exactly 20 ms: not yet
  // The wait must be longer than 20 ms, not equal to it: 5 + 15 = 20 applies nothing, and the 21st
  // millisecond lets the kept value through.
  plat::ManualClock::Advance(1);
  backbone.Tick();
  EXPECT_GT(applied(), second);
  // The kept value is now in effect: 1 - 0.5 x 1.0 = 0.5.
  EXPECT_FLOAT_EQ(tool.alpha, 0.5f);

  // The same value again is not applied again.
  const size_t third = applied();
  plat::ManualClock::Advance(100);
  backbone.Tick();
  EXPECT_EQ(applied(), third);
  // The tool is declared after the backbone and so is destroyed first; the backbone must let go of
  // it before that.
  backbone.SetCurrentTool(nullptr);
}

TEST_F(BackboneTest, TheFactoryMakesTheToolOfEachIndexAndNothingForTheOthers) {
  for (int32_t index = 0; index < kToolFactorySize; ++index) {
    CToolBase* tool = NewToolOfFactoryIndex(index);
    if (tool == nullptr) continue;
    EXPECT_EQ(tool->GetToolId(), kFirstToolId + index) << index;
    tool->destroy(1);
  }
  EXPECT_EQ(NewToolOfFactoryIndex(3), nullptr);
  EXPECT_EQ(NewToolOfFactoryIndex(7), nullptr);
  EXPECT_EQ(NewToolOfFactoryIndex(-1), nullptr);
  EXPECT_EQ(NewToolOfFactoryIndex(27), nullptr);

  CKDWBackbone backbone;
  // If ids start at 4900, these match the indices tried above: 4903 and 4907 are the gaps at 3 and
  // 7, 4899 and 4927 the neighbours just outside the range. A refused id must leave the tool list
  // empty.
  for (const int32_t id : {4899, 4927, 4903, 4907}) EXPECT_EQ(backbone.CreateToolById(id), nullptr) << id;
  EXPECT_EQ(backbone.GetTools().count, 0);
  EXPECT_EQ(backbone.FindTool(4911, 0), nullptr);
  // The second argument 1 makes the tool when it is missing and adds it to the list. Asking again
  // returns the same object, so the count stays at 1.
  CToolBase* rotate = backbone.FindTool(4911, 1);
  ASSERT_NE(rotate, nullptr);
  EXPECT_EQ(rotate->GetToolId(), 4911);
  EXPECT_EQ(rotate->changed, 1);  // touched
  EXPECT_EQ(backbone.FindTool(4911, 1), rotate);
  EXPECT_EQ(backbone.GetTools().count, 1);
}

// ---- stylus states ----

constexpr int64_t kPen = (int64_t{77} << 32) | 0x802;
// The two keys differ in both halves, so a lost, swapped or cut-off half in any message shows up
// as a wrong key.
constexpr int64_t kEraser = (int64_t{78} << 32) | 0x902;

// Initialise is not called here, so the backbone holds no tools beyond the pencil and those a test
// asks for. The pencil is current from the start and is what a departing stylus stores.
class StylusTest : public BackboneTest {
 protected:
  void SetUp() override {
    BackboneTest::SetUp();
    SetGlobalBackbone(&backbone);
    pencil.Touch();
    // The pencil is one of the backbone's tools, as every tool a stylus keeps is.
    ASSERT_EQ(kResultSuccess, backbone.AddTool(&pencil));
    backbone.SetCurrentTool(&pencil);
  }
  // The backbone is a member and outlives this call, so the current tool is released first and the
  // globals are cleared while the object still exists.
  void TearDown() override {
    backbone.SetCurrentTool(nullptr);
    BackboneTest::TearDown();
  }
  // States stand in the order in which their styluses first reported, so after pen and eraser the
  // pen is 0 and the eraser 1. The index isn't checked, so tests assert the count where it is in
  // doubt.
  CKDWBackbone::CStylusState* State(int32_t index) { return backbone.GetStylusStates().data[index]; }

  CKDWBackbone backbone;
  // Allocated on the heap and not deleted by the fixture, because AddTool in SetUp hands it over
  // to the backbone.
  tool_test::TestTool& pencil = *new tool_test::TestTool();  // tool id 4901, the backbone's
};

TEST_F(StylusTest, EachStylusKeepsTheToolStateItLeftWithAndGetsItBackWithThatTool) {
  // The first report of a stylus makes its state.
  ASSERT_EQ(kResultSuccess, backbone.StylusChanged(kPen));
  ASSERT_EQ(backbone.GetStylusStates().count, 1);
  // A tool id of 0 means that nothing has been stored yet; a state is filled when its stylus gives
  // way to another, not when it arrives.
  EXPECT_EQ(State(0)->toolId, 0);
  EXPECT_EQ(backbone.GetCurrentStylusKey(), kPen);
  ASSERT_EQ(ui.Of(0xFF0011AC).size(), 1u);
  EXPECT_EQ(ui.Of(0xFF0011AC)[0].param, kPen);

  // The pen leaves: it keeps the pencil, its settings and the colours.
  pencil.alpha = 0.9f;
  backbone.GetColourState().metallic = 0.25f;
  ASSERT_EQ(kResultSuccess, backbone.StylusChanged(kEraser));
  EXPECT_EQ(State(0)->toolId, 4901);
  EXPECT_FLOAT_EQ(State(0)->colours.metallic, 0.25f);
  EXPECT_GT(State(0)->toolSettings.GetLength(), 0);
  ASSERT_EQ(ui.Of(0xFF0011AD).size(), 1u);
  EXPECT_EQ(ui.Of(0xFF0011AD)[0].param, kPen);
  EXPECT_EQ(backbone.GetStylusStates().count, 2);

  // Back with the pencil current: the pen's settings and colours return.
  pencil.alpha = 0.1f;
  backbone.GetColourState().metallic = 0.75f;
  ui.log.clear();
  ASSERT_EQ(kResultSuccess, backbone.StylusChanged(kPen));
  EXPECT_FLOAT_EQ(pencil.alpha, 0.9f);
  EXPECT_EQ(ui.Of(0xFF000039).size(), 1u);
  EXPECT_EQ(ui.Of(0xFF000039)[0].param, 4901);
  EXPECT_EQ(ui.Of(0xFF00110D).size(), 1u);
  // The colours come back and are announced, the changed metal value too.
  EXPECT_FLOAT_EQ(backbone.GetColourState().metallic, 0.25f);
  ASSERT_EQ(ui.Of(0xFF001186).size(), 1u);
  // The message points at the backbone's live colour state, not at the copy kept for the stylus.
  EXPECT_EQ(ui.Of(0xFF001186)[0].param, ParamFromPointer(&backbone.GetColourState()));
  EXPECT_EQ(ui.Of(0xFF00107F).size(), 1u);
  // This message comes last, after tool settings and colours are in place, so a listener that
  // reacts to it sees the restored state.
  EXPECT_EQ(ui.log.back().message, 0xFF0011ADu);
  EXPECT_EQ(ui.log.back().param, kPen);

  // Another tool current: nothing is restored, the stylus still becomes current.
  CKDWBackbone::CStylusState* eraser = State(1);
  // The eraser stored the pencil, 4901, when the pen came back. Writing another id makes it differ
  // from the current tool, and settings are restored only when the two match.
  eraser->toolId = 4905;
  ui.log.clear();
  ASSERT_EQ(kResultSuccess, backbone.StylusChanged(kEraser));
  EXPECT_TRUE(ui.Of(0xFF001186).empty());
  EXPECT_EQ(backbone.GetCurrentStylusKey(), kEraser);
}

TEST_F(StylusTest, TheMoveToolAndALockedStateLeaveTheStoredStateAsItWas) {
  ASSERT_EQ(kResultSuccess, backbone.StylusChanged(kPen));
  ASSERT_EQ(kResultSuccess, backbone.StylusChanged(kEraser));  // the pen keeps the pencil
  CToolBase* move = backbone.FindTool(4910, 1);
  backbone.SetCurrentTool(move);
  ASSERT_EQ(kResultSuccess, backbone.StylusChanged(kPen));
  ui.log.clear();
  // The pen now leaves with the move tool current. Its state must go on naming the pencil,
  // although the change itself is still announced.
  ASSERT_EQ(kResultSuccess, backbone.StylusChanged(kEraser));
  EXPECT_EQ(State(0)->toolId, 4901);
  ASSERT_EQ(ui.Of(0xFF0011AD).size(), 2u);  // the pen's, then the eraser's
  EXPECT_EQ(ui.Of(0xFF0011AD)[0].param, kPen);

  backbone.SetCurrentTool(&pencil);
  State(1)->locked = 1;
  ASSERT_EQ(kResultSuccess, backbone.StylusChanged(kPen));
  // The id is still 0 because neither departure stored anything: the eraser first left with the
  // move tool current, and this time its state was locked.
  EXPECT_EQ(State(1)->toolId, 0);

  // Tracking off: reports change nothing.
  backbone.HandleMessage(0xFF0011B0, nullptr, 0, 0, 1);
  // Switching tracking off also forgets the current stylus, and later reports don't set it again.
  EXPECT_EQ(backbone.GetCurrentStylusKey(), 0);
  ASSERT_EQ(kResultSuccess, backbone.StylusChanged(kEraser));
  EXPECT_EQ(backbone.GetCurrentStylusKey(), 0);
}

TEST_F(StylusTest, StatesAreFoundClearedAndRemovedByKey) {
  ASSERT_EQ(kResultSuccess, backbone.StylusChanged(kPen));
  ASSERT_EQ(kResultSuccess, backbone.StylusChanged(kEraser));
  // Stores the current tool for a given key directly, without that stylus having to leave first.
  ASSERT_EQ(kResultSuccess, backbone.StoreToolInStylusState(kEraser));
  EXPECT_EQ(State(1)->toolId, 4901);

  // The query takes the key in two halves and has a null state that the backbone fills in, so the
  // answer comes back in the sender's own record.
  CKDWBackbone::StylusStateQuery query{ParamLow(kEraser), ParamHigh(kEraser), nullptr};
  const int64_t q = ParamFromPointer(&query);
  EXPECT_EQ(kResultSuccess, backbone.HandleMessage(0xFF0011AB, nullptr, ParamLow(q), ParamHigh(q), 0));
  EXPECT_EQ(query.state, State(1));
  const vCArray<CKDWBackbone::CStylusState*>* array = nullptr;
  const int64_t a = ParamFromPointer(&array);
  backbone.HandleMessage(0xFF0011A6, nullptr, ParamLow(a), ParamHigh(a), 0);
  // What comes back is the address of the backbone's own array, not a copy, so later additions and
  // removals show through it.
  EXPECT_EQ(array, &backbone.GetStylusStates());
  int32_t key[2] = {0, 0};
  const int64_t k = ParamFromPointer(key);
  backbone.HandleMessage(0xFF0011AE, nullptr, ParamLow(k), ParamHigh(k), 0);
  // The key is written as two 32-bit values with the low half first.
  EXPECT_EQ(JoinParam(key[0], key[1]), kEraser);

  // Here the parameter is the key itself and not a pointer. Clearing empties the state but keeps
  // its place in the array, and the pen's state is untouched.
  backbone.HandleMessage(0xFF0011AA, nullptr, ParamLow(kEraser), ParamHigh(kEraser), 1);
  EXPECT_EQ(State(1)->toolId, 0);
  EXPECT_EQ(State(1)->toolSettings.GetLength(), 0);
  EXPECT_EQ(State(0)->toolId, 4901);

  backbone.HandleMessage(0xFF0011A8, nullptr, ParamLow(kEraser), ParamHigh(kEraser), 1);
  ASSERT_EQ(backbone.GetStylusStates().count, 1);
  EXPECT_EQ(backbone.GetCurrentStylusKey(), 0);  // it was the current stylus
  // Key 0 belongs to neither stylus here, yet the pen's state goes too: zero stands for all
  // states.
  backbone.RemoveStylusStates(0);
  EXPECT_EQ(backbone.GetStylusStates().count, 0);
}

// A small picture of distinct pixels.
CImage* Picture() {
  auto* image = new CImage(3, 2);
  CImNav nav(image);
  // For x = 2 and y = 1 the pixel is 0xFF000000 + 160 + 0x4000 = 0xFF0040A0. Column and row change
  // different bytes, so swapped or shifted pixels are noticed.
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 3; ++x) nav.GetRow(y)[x] = 0xFF000000u | static_cast<uint32_t>(x * 80 + y * 0x4000);
  return image;
}

TEST_F(StylusTest, TheStatesGoIntoOneChunkAndComeBackWhole) {
  // Without a current tool, the change from pen to eraser stores no settings, so the pen's
  // settings hold just the four bytes written below.
  backbone.SetCurrentTool(nullptr);
  vCMemFile empty;
  ASSERT_EQ(kResultSuccess, backbone.WriteStylusStates(&empty));
  EXPECT_EQ(empty.GetLength(), 0);  // no states: not even an empty chunk

  ASSERT_EQ(kResultSuccess, backbone.StylusChanged(kPen));
  ASSERT_EQ(kResultSuccess, backbone.StylusChanged(kEraser));
  CKDWBackbone::CStylusState* pen = State(0);
  pen->enabled = 0;
  pen->locked = 1;
  pen->toolId = 4916;
  pen->name = u"Grip pen";
  pen->presetName = u"Soft round";
  pen->toolSettings.WriteInt32(0x01020304);
  SetColourHLS(pen->colours.primary, 0.25f, 0.5f, 0.75f);
  pen->colours.metallic = 0.3f;
  pen->picture = Picture();
  // The program's codecs, as the application lists them at start.
  ASSERT_EQ(kResultSuccess, BuildCodecTypeLists());

  vCMemFile written;
  ASSERT_EQ(kResultSuccess, backbone.WriteStylusStates(&written));
  ASSERT_EQ(kResultSuccess, written.Rewind());
  uint32_t tag = 0;
  uint64_t size = 0;
  written.ReadUInt32(tag);
  written.ReadUInt64(size);
  EXPECT_EQ(tag, kTagStylusStates);
  // The size counts the content alone; the 12 bytes taken off are the 4-byte tag and the 8-byte
  // size field.
  EXPECT_EQ(static_cast<int64_t>(size), written.GetLength() - 12);

  CKDWBackbone other;
  ui.log.clear();
  // The tag and size were consumed above, so reading starts at the first state's chunk.
  // ReadStylusStates expects the content of the outer chunk, not its header.
  ASSERT_EQ(kResultSuccess, other.ReadStylusStates(&written, 1));
  ASSERT_EQ(other.GetStylusStates().count, 2);
  const CKDWBackbone::CStylusState* read = other.GetStylusStates().data[0];
  EXPECT_EQ(read->key, kPen);
  EXPECT_EQ(read->enabled, 0);
  EXPECT_EQ(read->locked, 1);
  EXPECT_EQ(read->toolId, 4916);
  EXPECT_TRUE(read->name == u"Grip pen");
  EXPECT_TRUE(read->presetName == u"Soft round");
  ASSERT_EQ(other.GetStylusStates().data[0]->toolSettings.GetLength(), 4);
  // The value 0x01020304 is stored with its lowest byte first.
  EXPECT_EQ(read->toolSettings.OwnedBlockData()[0], 0x04);
  EXPECT_NEAR(read->colours.primary.hue, 0.25f, 1e-6f);
  EXPECT_NEAR(read->colours.primary.saturation, 0.75f, 1e-6f);
  EXPECT_FLOAT_EQ(read->colours.metallic, 0.3f);
  ASSERT_NE(read->picture, nullptr);
  CImNav original(pen->picture);
  CImNav back(read->picture);
  ASSERT_EQ(back.GetWidth(), 3);
  // The last pixel of the last row must match exactly, which needs a lossless picture format and
  // the right row order.
  EXPECT_EQ(back.GetRow(1)[2], original.GetRow(1)[2]);
  EXPECT_EQ(other.GetStylusStates().data[1]->key, kEraser);
  // One message covers the whole list, although two states were read.
  EXPECT_EQ(ui.Of(0xFF0011AF).size(), 1u);
  // The codec lists are shared by the program, so they are emptied again for the tests that
  // follow.
  ClearCodecTypeLists();
}

// One stylus's chunk list: its key and what the case adds.
std::vector<uint8_t> Bytes(vCMemFile& file) {
  const uint8_t* data = file.OwnedBlockData();
  return std::vector<uint8_t>(data, data + file.GetLength());
}

// The record is built in a file of its own because its chunk header needs the finished length. A
// null function adds nothing and leaves a valid record with just a key.
void PutRecord(vCMemFile& list, int64_t key, const std::function<void(vCMemFile&)>& more) {
  vCMemFile record;
  WriteChunkInt64(&record, 1, key);
  if (more) more(record);
  const std::vector<uint8_t> bytes = Bytes(record);
  WriteChunkBytes(&list, kTagStylusState, bytes.data(), static_cast<int32_t>(bytes.size()));
}

TEST_F(StylusTest, ADamagedStateIsLeftOutAndTheOnesAfterItStillRead) {
  const uint8_t notAPicture[] = {'n', 'o', 't', ' ', 'p', 'n', 'g'};
  // Damage is added after a valid key, inside a record whose own length is right. The reader can
  // therefore step over the bad record to the next one, while the result still reports what went
  // wrong.
  const struct {
    const char* what;
    std::function<void(vCMemFile&)> damage;
    ResultCode result;
  } cases[] = {
      {"a header cut short", [](vCMemFile& r) { r.WriteInt32(4); }, kResultHandled},
      {"settings longer than the state",
       [](vCMemFile& r) {
         // A header that promises 2^40 bytes with none following; the length has to be checked
         // against the record before it is used.
         r.WriteUInt32(4);
         r.WriteUInt64(uint64_t{1} << 40);
       },
       kResultFileReadWriteError},
      {"a picture that is none",
       [&](vCMemFile& r) { WriteChunkBytes(&r, 9, notAPicture, static_cast<int32_t>(sizeof(notAPicture))); },
       kResultCreateFailed},
  };
  for (const auto& c : cases) {
    vCMemFile list;
    PutRecord(list, kPen, [](vCMemFile& r) { WriteChunkInt32(&r, 77, 5); });  // an unknown tag is passed over
    PutRecord(list, 1234, c.damage);
    PutRecord(list, kEraser, nullptr);
    ASSERT_EQ(kResultSuccess, list.Rewind());
    EXPECT_EQ(backbone.ReadStylusStates(&list, 0), c.result) << c.what;
    // The same backbone reads all the cases, and the count is 2 after each, so a reading replaces
    // the earlier states and doesn't add to them.
    ASSERT_EQ(backbone.GetStylusStates().count, 2) << c.what;
    EXPECT_EQ(State(0)->key, kPen) << c.what;
    EXPECT_EQ(State(1)->key, kEraser) << c.what;
  }

  // A state's chunk that claims more than there is ends the reading.
  vCMemFile list;
  PutRecord(list, kPen, nullptr);
  // This time the false length is in the list itself, so there is no known place where a next
  // record could begin. Reading stops with an error, but the pen's state read before it is kept.
  list.WriteUInt32(kTagStylusState);
  list.WriteUInt64(uint64_t{1} << 50);
  list.WriteInt32(0);
  ASSERT_EQ(kResultSuccess, list.Rewind());
  EXPECT_EQ(backbone.ReadStylusStates(&list, 0), kResultFileReadWriteError);
  ASSERT_EQ(backbone.GetStylusStates().count, 1);
  EXPECT_EQ(State(0)->key, kPen);
}

}  // namespace
