// The command events: the lines each writer puts into a recording, byte for
// byte, and what each event line makes the script manager send when it is
// played back, over a backbone that logs the records it is handed.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/document/document.h"
#include "app/document/document_test_support.h"
#include "app/document/paint_symmetry.h"
#include "app/document/script_manager.h"
#include "app/document/script_event_test_support.h"
#include "app/document/script_test_support.h"
#include "app/layers/layer_manager.h"
#include "app/layers/project_info.h"
#include "app/tools/base/tool_base.h"
#include "app/tools/base/tool_properties.h"
#include "framework/core/mem_file.h"
#include "framework/imaging/image_depths.h"
#include "framework/core/path.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/testing/scoped_environment.h"
#include "platform/testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using script_test::Text;

// The name bound to this id in strings_ holds a comma, "Size, big", so a recorded value such as "{
// 0x0B2D05E4A (Size, big), 0.5 }" has one comma inside the brackets and one that separates the
// number. Playing it back proves that the reader splits at the second.
constexpr uint32_t kEventsSizeProperty = 0xB2D05E4Au;

// A tool with nothing of its own to paint: its id and its settings record.
class EventsTool : public CToolBase {
 public:
  explicit EventsTool(int32_t id) { toolId = id; }
  ResultCode RebuildBrush() override { return kResultSuccess; }
  float GetMinSize() override { return 1.0f; }
  float GetMaxSize() override { return 100.0f; }
  float GetDabSpacing(float) override { return 1.0f; }
  void PaintDab(CPaintCell*, int32_t, const Vec2*, float, int32_t) override {}
};

// SetUp installs the answering half of the backbone and Keep the recording half. A test plays or
// writes an event, then compares kept, keptName or keptPaper with what it expects. Tests steer the
// answers by changing painting_, paper_, current_ and currentCanvas before the event runs.
class ScriptEventsTest : public script_test::CommandEventFixture {
 protected:
  ScriptEventsTest() : CommandEventFixture("events") {}
  void SetUp() override {
    CommandEventFixture::SetUp();
    painting_.width = 1000;
    painting_.height = 800;
    // A record travels as an address in the 64-bit param, so it is turned back into a pointer
    // here. The lambda captures the fixture and reads its members at the time of the call, so a
    // test may change them after SetUp.
    backbone.answer = [this](uint32_t message, vCCmdTarget* sender, int64_t param, int32_t set) {
      void* record = reinterpret_cast<void*>(static_cast<intptr_t>(param));
      // The copy is taken before any answer is written, so for a query the kept bytes are those
      // the caller put in, not those filled in below.
      Keep(message, record, sender);
      // A message with the set flag is a change, not a question. Leaving here means that a change
      // played by a test does not alter paper_ or the other answers, so the next event starts from
      // the same state.
      if (set != 0) return kResultSuccess;
      if (message == script_msg::kFrontProjectInfo && record != nullptr)
        *static_cast<CProjectInfo**>(record) = &painting_;
      if (message == script_msg::kCurrentTool && record != nullptr) *static_cast<CToolBase**>(record) = current_;
      if (message == script_msg::kCurrentCanvas && record != nullptr) *static_cast<CCanvas**>(record) = currentCanvas;
      if (message == 0xFF001110u && record != nullptr) {
        // The request starts with the tool id, and the pointer found goes two int32 further on, at
        // byte 8. It is copied bytewise because the record is viewed as int32 here. Id 4914 yields
        // the pencil; an id other than the two, such as 4910, yields null.
        auto* request = static_cast<int32_t*>(record);
        CToolBase* found = request[0] == 4906 ? &eraser_ : request[0] == 4914 ? &pencil_ : nullptr;
        std::memcpy(request + 2, &found, sizeof found);
      }
      // Paper settings go through the sender argument, not through param, so the sender is no
      // command target here but the address of a PaperSettings to fill.
      if (message == kMessagePaperSettings && sender != nullptr) *reinterpret_cast<PaperSettings*>(sender) = paper_;
      return kResultSuccess;
    };
  }

  // The bytes of the records the backbone is handed, by message, at the
  // moment they arrive.
  void Keep(uint32_t message, const void* record, vCCmdTarget* sender) {
    // Stays empty when the record is null or the message is not listed below; the message itself
    // is still kept, so a test can see that it was sent.
    std::vector<uint8_t> bytes;
    auto take = [&](const void* from, size_t n) {
      if (from == nullptr) return;
      bytes.assign(static_cast<const uint8_t*>(from), static_cast<const uint8_t*>(from) + n);
    };
    // The length copied depends on the message, since the backbone gets a bare address without a
    // size. A new message whose contents a test compares needs its own case here, otherwise its
    // bytes stay empty.
    switch (message) {
      case 0xFF001189u: take(record, 12); break;
      case 0xFF000012u: take(record, 4); break;
      case 0xFF000029u:
      case 0xFF00107Fu: take(record, 4); break;
      case 0xFF001076u: take(record, sizeof(ScriptToolProperty)); break;
      case 0xFF001081u: take(record, sizeof(PaintingResizeRecord)); break;
      case 0xFF0011A5u: take(record, sizeof(ToolModulationQuery)); break;
      case 0xFF00101Eu:
        if (record != nullptr) {
          // The name is reached through a pointer in the record, so it is read out as text now,
          // while the sender still holds the string. Of the record itself the first eight bytes
          // are kept, which begin with the layer index.
          const auto* layer = static_cast<const LayerPropertyParam*>(record);
          keptName = Text(*static_cast<const vCString*>(layer->object));
          take(record, 8);
        }
        break;
      case 0xFF001006u:
        // Both the question and the change pass here and the later one overwrites the earlier.
        // After a paper event that asks and then sets, keptPaper therefore holds the values that
        // were set.
        if (sender != nullptr) keptPaper = *reinterpret_cast<const PaperSettings*>(sender);
        break;
      default: break;
    }
    kept.push_back({message, bytes});
  }
  // Gives the raw bytes of a value for comparison with a kept record. The type must be trivially
  // copyable, and any padding in it takes part in the comparison.
  template <typename T>
  static std::vector<uint8_t> Bytes(const T& value) {
    std::vector<uint8_t> out(sizeof value);
    std::memcpy(out.data(), &value, sizeof value);
    return out;
  }
  struct Kept {
    uint32_t message;
    std::vector<uint8_t> bytes;
  };
  std::vector<Kept> kept;
  std::u16string keptName;
  PaperSettings keptPaper;

  // The names a writer puts in brackets behind an id come from this table: 4910 is written as
  // "4910 (Oil Brush)".
  script_test::ScriptStrings strings_{{{4906, u"Eraser"},
                                       {4914, u"Pencil"},
                                       {4910, u"Oil Brush"},
                                       {kEventsSizeProperty, u"Size, big"}}};
  CProjectInfo painting_;
  PaperSettings paper_;
  EventsTool eraser_{4906};
  EventsTool pencil_{4914};
  CToolBase* current_ = &pencil_;
};

// ---- writing ----

TEST_F(ScriptEventsTest, EachWriterWritesItsLineByteForByte) {
  // The waits come from the manual clock and the text from the records filled below, so the whole
  // line can be compared, not just its fields.
  CScriptManager manager;
  ASSERT_EQ(manager.StartRecording(0), kResultSuccess);
  TransformRecord normal;
  normal.scaleX = 2.0f;
  normal.scaleY = 0.5f;
  normal.rotation = 0.25f;
  normal.offsetX = 10.0f;
  normal.offsetY = -3.5f;
  normal.mirrorHorizontal = 1;
  // The copy keeps the scale and the rotation of the first transform on purpose: the line expected
  // for mode 1 has Src and Quad in place of Scale and Rot, which shows that the mode picks the
  // fields and not whether they are filled.
  TransformRecord bilinear = normal;
  bilinear.mode = 1;
  bilinear.sourceRect = RRect{0.0f, 0.0f, 100.0f, 50.0f};
  const Vec2 corners[4] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
  for (int32_t i = 0; i < 4; ++i) bilinear.corners[i] = corners[i];
  PaperSettings paper;
  paper.colour = 0xFFFFFFFAu;
  // Opacity is a byte in the settings and a fraction in the line: 128 / 255 is 0.50196, written
  // with six digits as 0.501961.
  paper.opacity = 128;
  paper.scale = 0.5f;
  paper.depth = -0.75f;
  paper.shine = 0.3f;
  paper.reflect = 0.0f;
  PaintingResizeRecord resize;
  resize.newWidth = 1200;
  resize.newHeight = 800;
  const float dpi = 150.0f;
  // The resolution is stored as the bits of a float in an integer slot, so it has to be copied,
  // not assigned; an assignment would convert 150.0 to the integer 150. The next slot holds the
  // number written as Units.
  std::memcpy(&resize.reserved[0], &dpi, 4);
  resize.reserved[1] = 2;
  resize.offsetX = 100;
  resize.smoothing = 1;

  // An empty line marks a writer that must refuse and add nothing to the recording.
  struct Row {
    uint32_t waited;
    std::function<ResultCode()> write;
    std::u16string line;
  };
  // The writers capture by reference, so the manager and the records above must outlive this
  // table. The layer name row covers the escapes: a tab becomes \t, and a quote or a percent sign
  // gets a backslash before it.
  const std::vector<Row> rows = {
      {0, [&] { return manager.WriteCommandEvent(u"CID_SetSpecificToolSize", u"real", u"0.5"); },
       u"Wait: 0.000s\tEvType: Command\tCommandID: CID_SetSpecificToolSize\tParamType: real\tValue: { 0.5 }"},
      {1250, [&] { return manager.WriteBareCommandEvent(u"Clean Brush"); },
       u"Wait: 1.250s\tEvType: Command\tCommandID: Clean Brush"},
      {65000, [&] { return manager.WriteLayerXForm(2, normal); },
       u"Wait: 1:5.000s\tEvType: Command\tCommandID: LayerXForm\tMode: 0 (Normal)\tIdx: 2\tScale: (2, 0.5)\tRot: "
       u"0.25\tOff: (10, -3.5)\tMirH: YES\tMirV: NO\tRas: NO"},
      {7, [&] { return manager.WriteLayerXForm(-1, bilinear); },
       u"Wait: 0.007s\tEvType: Command\tCommandID: LayerXForm\tMode: 1 (Bilinear)\tIdx: -1\tSrc: (0, 0, 100, 50)"
       u"\tQuad: { (1, 2), (3, 4), (5, 6), (7, 8) }\tOff: (10, -3.5)\tMirH: YES\tMirV: NO\tRas: NO"},
      {0, [&] { return manager.WriteLayerName(1, u"a\tb \"c\" 50%"); },
       u"Wait: 0.000s\tEvType: Command\tCommandID: LayerName\tIdx: 1\tName: \"a\\tb \\\"c\\\" 50\\%\""},
      {0, [&] { return manager.WritePaperChange(-1, paper, 0); },
       u"Wait: 0.000s\tEvType: Command\tCommandID: PaperChange\tIdx: -1\tColour: 0x0FFFFFFFA\tOpac: 0.501961"
       u"\tScale: 0.5\tDepth: -0.75\tShine: 0.3\tReflect: 0"},
      {0, [&] { return manager.WritePaperChange(3, paper, 1); },
       u"Wait: 0.000s\tEvType: Command\tCommandID: PaperChange\tIdx: 3\tColour: 0x0FFFFFFFA\tOpac: 0.501961"
       u"\tScale: 0.5\tDepth: -0.75\tShine: 0.3\tReflect: 0\tNoGrain: YES"},
      {0, [&] { return manager.WritePaintingResize(resize); },
       u"Wait: 0.000s\tEvType: Command\tCommandID: PaintingResize\tWidth: 1200\tHeight: 800\tDPI: 150\tUnits: 2"
       u"\tStretch: NO\tStretchType: 1\tOff: (100, 0)"},
      {0, [&] { return manager.WritePaintingRotate90(0); },
       u"Wait: 0.000s\tEvType: Command\tCommandID: PaintingRotate90\tClockwise: NO"},
      {0, [&] { return manager.WritePaintingRotate180(); },
       u"Wait: 0.000s\tEvType: Command\tCommandID: PaintingRotate180"},
      {0, [&] { return manager.WriteToolSettingEffectEvent(2, 4910, kEventsSizeProperty, 0.75f); },
       u"Wait: 0.000s\tEvType: Command\tCommandID: ToolSettingEffect\tInput: 2 (Barrel Twist)\tToolID: 4910 (Oil "
       u"Brush)\tToolProp: 0x0B2D05E4A (Size, big)\tEffect: 0.75"},
      {0, [&] { return manager.WriteSetToolProperty(0.5f, kEventsSizeProperty); },
       u"Wait: 0.000s\tEvType: Command\tCommandID: SetToolProperty\tParamType: ToolProp\tValue: { 0x0B2D05E4A "
       u"(Size, big), 0.5 }"},
      {0, [&] { return manager.WriteCanvasXForm(nullptr); }, u""},
  };
  std::vector<std::u16string> expected;
  for (const Row& row : rows) {
    // The wait written is the time since the previous event, not since the start: after 1250 ms
    // and another 65000 ms the third line says 1:5.000s, one minute and five seconds without a
    // leading zero. Rows with 0 must say 0.000s.
    plat::ManualClock::Advance(row.waited);
    const ResultCode written = row.write();
    if (row.line.empty()) {
      EXPECT_EQ(written, kResultCancelled) << "no canvas, no view to write";
      continue;
    }
    EXPECT_EQ(written, kResultSuccess);
    expected.push_back(row.line);
  }
  // Comparing the whole list also catches a line too many, such as one left by the writer that was
  // refused.
  EXPECT_EQ(script_test::RecordedEventLines(manager), expected);
  EXPECT_EQ(manager.ResetSession(), kResultSuccess);
}

// Passing null makes the writer ask for the current canvas, which the fixture answers with
// currentCanvas. Of the view rectangle only its first two numbers reach the line, as Off: (-20,
// 35); the 600 and 400 are not recorded.
TEST_F(ScriptEventsTest, TheCanvasViewIsWrittenWithItsPlacementCorner) {
  CCanvas canvas;
  canvas.zoom = 1.5f;
  canvas.rotation = 0.125f;
  canvas.viewRect = Rect{-20, 35, 600, 400};
  currentCanvas = &canvas;
  CScriptManager manager;
  ASSERT_EQ(manager.StartRecording(0), kResultSuccess);
  EXPECT_EQ(manager.WriteCanvasXForm(nullptr), kResultSuccess);
  EXPECT_EQ(script_test::RecordedEventLines(manager), std::vector<std::u16string>{u"Wait: 0.000s\tEvType: Command\tCommandID: "
                                                               u"CanvasXForm\tScale: 1.5\tRot: 0.125\tOff: (-20, 35)"});
  EXPECT_EQ(manager.ResetSession(), kResultSuccess);
}

// A line is four tabs and one character for each byte, at most 200 bytes. So 200 bytes make one
// line of 204 characters, 201 bytes add a second of 4 + 1 = 5, and an empty stream makes no line
// at all.
TEST_F(ScriptEventsTest, BinaryDataLinesHoldTwoHundredBytesAndTheStreamKeepsItsPlace) {
  for (const int32_t size : {0, 200, 201}) {
    SCOPED_TRACE(size);
    CScriptManager manager;
    ASSERT_EQ(manager.StartRecording(0), kResultSuccess);
    vCMemFile data;
    // The first byte is 0xFF to cover the top of the range; the second is 1. They must come out as
    // U+25FF and U+2501, that is 0x2500 plus the byte.
    for (int32_t i = 0; i < size; ++i) data.WriteUInt8(static_cast<uint8_t>(i == 0 ? 0xFF : i));
    (void)data.Seek(size / 2);
    ASSERT_EQ(manager.WriteStreamBinaryLines(&data), kResultSuccess);
    // The stream stood in the middle, at 100 for 201 bytes, yet the line lengths checked below
    // account for the bytes from the start. The writer has to rewind for its own reading and then
    // put the position back for the caller.
    EXPECT_EQ(data.GetPosition(), size / 2);
    const std::vector<std::u16string> lines = script_test::RecordedEventLines(manager);
    std::vector<size_t> lengths;
    for (const std::u16string& line : lines) lengths.push_back(line.size());
    const std::vector<size_t> expected = size == 0 ? std::vector<size_t>{}
                                         : size == 200 ? std::vector<size_t>{204}
                                                       : std::vector<size_t>{204, 5};
    EXPECT_EQ(lengths, expected);
    if (!lines.empty()) {
      EXPECT_EQ(lines[0].substr(0, 5), std::u16string(u"\t\t\t\t\u25FF"));
      EXPECT_EQ(lines[0][5], u'\u2501');
    }
    EXPECT_EQ(manager.ResetSession(), kResultSuccess);
  }
}

// The first property change in a recording is preceded by the presets of the eraser and of the
// current tool, three lines each: heading, data, closing. The second change adds just its own
// line. With the pencil that makes 3 + 3 + 2 = 8 lines, with the eraser as current tool 3 + 2 = 5,
// as it is not written twice.
TEST_F(ScriptEventsTest, AToolsSettingsAreWrittenOnceTheEraserFirst) {
  struct Case {
    const char* what;
    CToolBase* tool;
    uint32_t flags;
    std::vector<std::u16string> starts;
  };
  const std::u16string prop = u"Wait: 0.000s\tEvType: Command\tCommandID: SetToolProperty";
  const std::u16string eraser = u"Wait: 0.000s\tEvType: Command\tCommandID: ToolPreset\tToolID: 4906 (Eraser)\tTool Data: {";
  const std::u16string pencil = u"Wait: 0.000s\tEvType: Command\tCommandID: ToolPreset\tToolID: 4914 (Pencil)\tTool Data: {";
  const std::u16string closing = u"    }    // End of tool preset binary data.";
  for (const Case& c : {Case{"pencil", &pencil_, 0, {eraser, u"\t\t\t\t", closing, pencil, u"\t\t\t\t", closing, prop, prop}},
                        Case{"eraser", &eraser_, 0, {eraser, u"\t\t\t\t", closing, prop, prop}},
                        Case{"no capture", &pencil_, 1, {prop, prop}}}) {
    SCOPED_TRACE(c.what);
    current_ = c.tool;
    CScriptManager manager;
    ASSERT_EQ(manager.StartRecording(0), kResultSuccess);
    // Flag value 1 suppresses the presets. It has to be in place before the first property change
    // is sent, because that is when they are written.
    manager.header.featureFlags = c.flags;
    ScriptToolProperty property{kEventsSizeProperty, 0.25f};
    document_test::Send(manager, script_msg::kSetToolProperty, &property, 1);
    document_test::Send(manager, script_msg::kSetToolProperty, &property, 1);
    const std::vector<std::u16string> lines = script_test::RecordedEventLines(manager);
    ASSERT_EQ(lines.size(), c.starts.size());
    // Starts are compared, not whole lines, because the data of a preset depends on the tool's
    // settings record, which this test does not spell out.
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].substr(0, c.starts[i].size()), c.starts[i]) << i;
    EXPECT_EQ(manager.ResetSession(), kResultSuccess);
  }
}

// With a stroke block open the same writer uses the short form: a leading tab and "ToolProp" in
// place of the EvType, CommandID and ParamType fields. The block must still be open afterwards, or
// the stroke's remaining lines would fall outside it. The 20 ms that pass do not show in the line,
// whose wait is 0.000s.
TEST_F(ScriptEventsTest, APropertyChangeInsideAStrokeStaysInItsBlock) {
  CScriptManager manager;
  ASSERT_EQ(manager.StartRecording(0), kResultSuccess);
  manager.MarkStrokeBlockOpen();
  plat::ManualClock::Advance(20);
  ASSERT_EQ(manager.WriteSetToolProperty(0.5f, kEventsSizeProperty), kResultSuccess);
  EXPECT_EQ(manager.IsStrokeBlockOpen(), 1);
  EXPECT_EQ(script_test::RecordedEventLines(manager),
            std::vector<std::u16string>{u"\tWait: 0.000s\tToolProp\t{ 0x0B2D05E4A (Size, big), 0.5 }"});
  manager.MarkStrokeBlockClosed();
  EXPECT_EQ(manager.ResetSession(), kResultSuccess);
}

TEST_F(ScriptEventsTest, TheManagersMessagesBecomeEventsOnlyAsRecorded) {
  CScriptManager manager;
  // Opaque red in floats becomes the pixel 0x0FFFF0000 in the line: a leading 0, then FF for
  // alpha, FF for red and zeros for green and blue.
  ColourState pair;
  SetColourRGB(pair.primary, 1.0f, 0.0f, 0.0f);
  pair.primary.alpha = 1.0f;
  float metallic = 0.5f;
  int32_t clean = 1;
  // Not recording: the colour and the metal are kept, from others only.
  document_test::Send(manager, 0xFF001186u, &pair, 1);
  document_test::Send(manager, script_msg::kMetallicValue, &metallic, 1);
  EXPECT_EQ(manager.colour.red, 1.0f);
  EXPECT_EQ(manager.metallic, 0.5f);
  // What was sent before this point updated the manager's fields but must leave no event behind.
  // Of the five messages that follow, the metallic value with flag 0 is not written, so four lines
  // are expected, in the order sent.
  ASSERT_EQ(manager.StartRecording(0), kResultSuccess);
  document_test::Send(manager, 0xFF001186u, &pair, 0);  // the colour even unflagged
  document_test::Send(manager, script_msg::kMetallicValue, &metallic, 0);
  document_test::Send(manager, script_msg::kMetallicValue, &metallic, 1);
  document_test::Send(manager, 0xFF000012u, &clean, 1);
  document_test::Send(manager, 0xFF000029u, &metallic, 1);
  const std::u16string prefix = u"Wait: 0.000s\tEvType: Command\tCommandID: ";
  EXPECT_EQ(script_test::RecordedEventLines(manager),
            (std::vector<std::u16string>{prefix + u"SetForeColour\tParamType: Pixel\tValue: { 0x0FFFF0000 }",
                                         prefix + u"SetMetallicValue\tParamType: real\tValue: { 0.5 }",
                                         prefix + u"AutoCleanTool\tParamType: flag\tValue: { true }",
                                         prefix + u"SetToolWeight\tParamType: real\tValue: { 0.5 }"}));
  EXPECT_EQ(manager.ResetSession(), kResultSuccess);
}

// ---- playing ----

// What the services of the user interface answer: a command table of a few
// rows, and the commands run.
class EventsServices final : public CScriptManagerServices {
 public:
  // The object registers itself for as long as it lives, so a test declares it before playing
  // events. It cannot be copied: the destructor of a copy would unregister the services while the
  // first object was still in use.
  EventsServices() { SetScriptManagerServices(this); }
  ~EventsServices() { SetScriptManagerServices(nullptr); }
  EventsServices(const EventsServices&) = delete;
  EventsServices& operator=(const EventsServices&) = delete;
  // The lookup is exact, and 0xFFFFFFFF means that the name is unknown. Events such as
  // SetForeColour or SetToolWeight are not in this table, yet their lines play, so the manager
  // recognises them without it.
  uint32_t FindCommandByName(const vCString& name) override {
    const std::u16string text = Text(name);
    if (text == u"Clean Brush") return 0xB2DFA125u;
    if (text == u"CID_SetSpecificToolSize") return 0xB2DFA1BBu;
    if (text == u"CID_ZoomToRect") return 0xB2DFA1C0u;
    if (text == u"CID_SetSpecificLayerOpacity") return 0xB2DFA1ADu;
    if (text == u"CID_MoveSpecificLayer") return 0xB2DFA1B4u;
    return 0xFFFFFFFFu;
  }
  // A preset may name its tool by a command id in place of a tool id. The line with ToolID
  // 3001000067 is this case: the number is 0xB2DFA083, which gives tool 4910. For other ids -1
  // says that there is no tool.
  int32_t ToolOfCommand(uint32_t id) override { return id == 0xB2DFA083u ? 4910 : -1; }
  ResultCode RunRecordedCommand(uint32_t id, const vCString& type, int32_t low, int32_t high) override {
    const int32_t parameterised = type.IsEmpty() ? 0 : 1;
    std::vector<uint8_t> bytes;
    // The two halves form one 64-bit parameter, which is either a plain integer or the address of
    // a value, depending on the command.
    const int64_t param = JoinParam(low, high);
    // For these commands the parameter is an address, and the value behind it is copied during the
    // call, since nothing here keeps it alive afterwards.
    if (id == 0xB2DFA1BBu && param != 0) bytes.assign(reinterpret_cast<uint8_t*>(param), reinterpret_cast<uint8_t*>(param) + 4);
    if (id == 0xB2DFA1B4u) bytes.assign(reinterpret_cast<uint8_t*>(param), reinterpret_cast<uint8_t*>(param) + 12);
    // The parameter is kept as a number for the unknown command alone. For the others it may be an
    // address, which differs from run to run and could not be compared.
    ran.push_back({id, parameterised, id == 0xFFFFFFFFu ? param : 0, bytes});
    return kResultSuccess;
  }
  void RefreshMainWindow() override { ++refreshed; }
  struct Ran {
    uint32_t id;
    int32_t parameterised;
    int64_t value;
    std::vector<uint8_t> bytes;
  };
  std::vector<Ran> ran;
  int32_t refreshed = 0;
};

// Every row plays one line on a fresh manager and checks the first flagged message that reaches
// the backbone. The last part covers the turning direction.
TEST_F(ScriptEventsTest, EventLinesSendWhatTheyRecorded) {
  EventsServices services;
  auto floats = [](std::vector<float> values) {
    std::vector<uint8_t> out(4 * values.size());
    std::memcpy(out.data(), values.data(), out.size());
    return out;
  };
  // A resize that extends the painting follows the playback scale: at 2.0 the recorded 1200 by 800
  // with offset 100 is sent as 2400 by 1600 with offset 200. A resize that stretches is sent with
  // its numbers as recorded, whatever the scale.
  PaintingResizeRecord extended;
  extended.newWidth = 2400;
  extended.newHeight = 1600;
  const float dpi = 72.0f;
  std::memcpy(&extended.reserved[0], &dpi, 4);
  extended.offsetX = 200;
  PaintingResizeRecord stretched;
  stretched.newWidth = 500;
  stretched.newHeight = 400;
  std::memcpy(&stretched.reserved[0], &dpi, 4);
  stretched.stretch = 1;
  stretched.offsetX = 3;
  ToolModulationQuery effect;
  effect.toolId = 4910;
  effect.row = 2;
  effect.propertyId = kEventsSizeProperty;
  effect.amount = 0.75f;
  struct Row {
    std::u16string line;
    PlaybackScale scale;
    // Zero stands for a line that is accepted with success but sends nothing, such as a tool
    // effect without its property or a preset for an id that has no tool.
    uint32_t message;  // 0: none sent
    std::vector<uint8_t> bytes;
  };
  // Names of commands and types match whatever their case. A colour may have eight or nine hex
  // digits, and its alpha is not sent, just three floats. The tool weight is held to 0..1, so 1.7
  // is sent as 1 and -0.5 as 0.
  const std::vector<Row> rows = {
      {u"CommandID: SetForeColour\tParamType: pixel\tValue: { 0x00FF0000 }", {}, 0xFF001189u, floats({1, 0, 0})},
      {u"CommandID: setforecolour\tParamType: Pixel\tValue: { 0x0FF00FF00 }", {}, 0xFF001189u, floats({0, 1, 0})},
      {u"CommandID: SetToolWeight\tParamType: real\tValue: { 1.7 }", {}, 0xFF000029u, floats({1})},
      {u"CommandID: SetToolWeight\tParamType: real\tValue: { -0.5 }", {}, 0xFF000029u, floats({0})},
      {u"CommandID: SetMetallicValue\tParamType: real\tValue: { 0.25 }", {}, 0xFF00107Fu, floats({0.25f})},
      {u"CommandID: AutoCleanTool\tParamType: flag\tValue: { true }", {}, 0xFF000012u, Bytes(int32_t{1})},
      {u"CommandID: SetToolProperty\tParamType: ToolProp\tValue: { 0x0B2D05E4A (Size, big), 0.5 }", {},
       0xFF001076u, Bytes(ScriptToolProperty{kEventsSizeProperty, 0.5f})},
      {u"CommandID: PaintingResize\tWidth: 1200\tHeight: 800\tDPI: 72\tUnits: 0\tStretch: NO\tStretchType: 0"
       u"\tOff: (100, 0)",
       {2.0f, 2.0f}, 0xFF001081u, Bytes(extended)},
      {u"CommandID: PaintingResize\tWidth: 500\tHeight: 400\tDPI: 72\tUnits: 0\tStretch: YES\tStretchType: 0"
       u"\tOff: (3, 0)",
       {2.0f, 2.0f}, 0xFF001081u, Bytes(stretched)},
      {u"CommandID: PaintingRotate90", {}, 0xFF001197u, {}},
      {u"CommandID: PaintingRotate180", {}, 0xFF001198u, {}},
      {u"CommandID: ToolSettingEffect\tInput: 2 (Barrel Twist)\tToolID: 4910 (Oil Brush)\tToolProp: 0x0B2D05E4A "
       u"(Size, big)\tEffect: 0.75",
       {}, 0xFF0011A5u, Bytes(effect)},
      {u"CommandID: ToolSettingEffect\tInput: 2 (Barrel Twist)\tToolID: 4910 (Oil Brush)\tEffect: 0.75", {}, 0, {}},
      {u"CommandID: ToolPreset\tToolID: 4910 (Oil Brush)", {}, 0xFF000039u, {}},
      {u"CommandID: ToolPreset\tToolID: 3001000067 (Oil Brush)", {}, 0xFF000039u, {}},
      {u"CommandID: ToolPreset\tToolID: 4294967295 (CID_Something)\tTool Data: {", {}, 0, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.line.begin(), row.line.end()));
    // The scale is global, so it is set anew for each row; otherwise the 2.0 of the resize rows
    // would carry over into the rows behind them.
    CurrentPlaybackScale = row.scale;
    CScriptManager manager;
    kept.clear();
    backbone.log.clear();
    EXPECT_EQ(PlayEvent(manager, row.line), kResultSuccess);
    const std::vector<uint32_t> sent = FlaggedToBackbone();
    if (row.message == 0) {
      EXPECT_TRUE(sent.empty());
      continue;
    }
    ASSERT_FALSE(sent.empty());
    // The message has to come first, but others may follow it, so the length of the list is not
    // checked.
    EXPECT_EQ(sent.front(), row.message);
    for (const Kept& k : kept) {
      // An empty byte list in a row means that only the message counts, as for the rotations,
      // which carry no record.
      if (k.message == row.message && !row.bytes.empty()) {
        EXPECT_EQ(k.bytes, row.bytes);
      }
    }
  }
  // Parameter 0 turns clockwise; "NO" (or no, false, 0) the other way.
  for (const char16_t* word : {u"NO", u"no", u"false", u"0"}) {
    CScriptManager manager;
    backbone.log.clear();
    EXPECT_EQ(PlayEvent(manager, std::u16string(u"CommandID: PaintingRotate90\tClockwise: ") + word), kResultSuccess);
    ASSERT_EQ(backbone.Of(0xFF001197u).size(), 1u);
    // The parameter runs against the word in the line: 1 goes with "NO". The writer takes the
    // opposite sense, where WritePaintingRotate90(0) writes "Clockwise: NO".
    EXPECT_EQ(backbone.Of(0xFF001197u)[0].param, 1);
  }
}

TEST_F(ScriptEventsTest, AResizeOfAPaintingOfAnotherSizeIsScaledToTheNearestEven) {
  // A size factor of 1.5: 333 is 499.5 and becomes 500, 3 is 4.5 and 4.
  CurrentPlaybackScale = PlaybackScale{1.5f, 1.5f};
  CScriptManager manager;
  EXPECT_EQ(PlayEvent(manager, u"CommandID: PaintingResize\tWidth: 333\tHeight: 400\tDPI: 72\tUnits: 0\tStretch: NO"
                          u"\tStretchType: 0\tOff: (3, 5)"),
            kResultSuccess);
  ASSERT_EQ(backbone.Of(0xFF001081u).size(), 1u);
  // The record is put together again from the kept bytes, because the one that was sent need not
  // exist any more once PlayEvent has returned.
  PaintingResizeRecord sent;
  for (const Kept& k : kept)
    if (k.message == 0xFF001081u) std::memcpy(&sent, k.bytes.data(), sizeof sent);
  EXPECT_EQ(sent.newWidth, 500);
  EXPECT_EQ(sent.newHeight, 600);
  EXPECT_EQ(sent.offsetX, 4);
  // A half goes to the even neighbour, up or down: 5 * 1.5 is 7.5 and becomes 8, while 4.5 above
  // became 4. Plain rounding up would give 5 there.
  EXPECT_EQ(sent.offsetY, 8);
  // No painting may be that large: nothing is asked.
  backbone.log.clear();
  // The event still returns success, so the missing message is the one sign that the size was
  // refused.
  EXPECT_EQ(PlayEvent(manager, u"CommandID: PaintingResize\tWidth: 900000\tHeight: 400\tStretch: YES"), kResultSuccess);
  EXPECT_TRUE(backbone.Of(0xFF001081u).empty());
}

// Events on a layer or on the paper are checked through the copies made by Keep: the name through
// keptName, the index from the first four bytes, the paper through keptPaper.
TEST_F(ScriptEventsTest, LayerNameAndPaperAreReplayedFromTheirFields) {
  CScriptManager manager;
  // (The language undoes a quoted name's escapes; without it a name is a
  // word.)
  EXPECT_EQ(PlayEvent(manager, u"CommandID: LayerName\tIdx: 2\tName: \"Sky\""), kResultSuccess);
  ASSERT_EQ(backbone.Of(0xFF00101Eu).size(), 1u);
  EXPECT_EQ(keptName, u"Sky");
  int32_t index = 0;
  for (const Kept& k : kept)
    if (k.message == 0xFF00101Eu) std::memcpy(&index, k.bytes.data(), 4);
  EXPECT_EQ(index, 2);

  CImage8 grain(4, 4);
  // The line cannot carry this pointer. If it turns up in the settings sent, the event has asked
  // for the present paper first and changed only the fields it names.
  paper_.grainImage = &grain;
  struct Case {
    std::u16string fields;
    int32_t opacity;
    float depth;
    bool grainKept;
  };
  // Opacity goes back from a fraction to a byte: 0.5 * 255 is 127.5 and becomes 128, and 1.2 is
  // held to 255. Depth -2 is held to -1. A line without a depth is expected to give 0.5, and
  // NoGrain drops the grain pointer.
  for (const Case& c : {Case{u"\tOpac: 0.5\tDepth: -2", 128, -1.0f, true}, Case{u"\tOpac: 1.2\tDepth: 0.25", 255, 0.25f, true},
                        Case{u"\tOpac: 0\tNoGrain: YES", 0, 0.5f, false}}) {
    SCOPED_TRACE(std::string(c.fields.begin(), c.fields.end()));
    backbone.log.clear();
    EXPECT_EQ(PlayEvent(manager, u"CommandID: PaperChange\tIdx: -1\tColour: 0x0FF102030" + c.fields), kResultSuccess);
    // The question is the first of the two messages and the change the second, which is why index
    // 1 must carry the set flag.
    ASSERT_EQ(backbone.Of(0xFF001006u).size(), 2u) << "asked, then set";
    EXPECT_EQ(backbone.Of(0xFF001006u)[1].set, 1);
    EXPECT_EQ(keptPaper.colour, 0xFF102030u);
    EXPECT_EQ(keptPaper.opacity, c.opacity);
    EXPECT_EQ(keptPaper.depth, c.depth);
    EXPECT_EQ(keptPaper.grainImage == &grain, c.grainKept);
  }
  // The image is local to this test while paper_ belongs to the fixture and outlives it, so the
  // pointer is taken back before the image goes.
  paper_.grainImage = nullptr;
  // A grain block asked for while the grain is dropped is no event.
  EXPECT_EQ(PlayEvent(manager, u"CommandID: PaperChange\tIdx: 0\tNoGrain: YES\tGrain Image: {"), kResultBadParameter);
}

// The result tells what kind of fault a line has. A missing label or brace, or a type that the
// command does not take, is a read error. An empty command name or a Rect with three numbers is a
// bad parameter. A tool property without its value is reported as handled.
TEST_F(ScriptEventsTest, TheLinesFramingIsChecked) {
  EventsServices services;
  struct Row {
    std::u16string line;
    ResultCode result;
  };
  for (const Row& row : std::vector<Row>{
           {u"ParamType: int32\tValue: { 1 }", kResultFileReadWriteError},
           {u"CommandID: Clean Brush\tParamType: int32\t{ 1 }", kResultFileReadWriteError},
           {u"CommandID: Clean Brush\tParamType: int32\tValue: 1 }", kResultFileReadWriteError},
           {u"CommandID: Clean Brush\tParamType: int32\tValue: { 1", kResultFileReadWriteError},
           {u"CommandID: ParamType: int32\tValue: { 1 }", kResultBadParameter},
           {u"CommandID: SetToolWeight\tParamType: int32\tValue: { 1 }", kResultFileReadWriteError},
           {u"CommandID: CID_ZoomToRect\tParamType: Rect\tValue: { (1, 2, 3) }", kResultBadParameter},
           {u"CommandID: SetToolProperty\tParamType: ToolProp\tValue: { 0x0B2D05E4A }", kResultHandled},
       }) {
    SCOPED_TRACE(std::string(row.line.begin(), row.line.end()));
    // A fresh manager for each row keeps a line that fails halfway from influencing the next one.
    CScriptManager manager;
    EXPECT_EQ(PlayEvent(manager, row.line), row.result);
  }
}

// One manager plays all the lines, and services.ran collects the commands in order. Six lines are
// played before the first check, but five runs are expected, since the unknown command without a
// value is skipped.
TEST_F(ScriptEventsTest, CommandsOfTheTableRunWithTheirRecordedValues) {
  EventsServices services;
  CScriptManager manager;
  // Plain commands run without their value, whatever it is; a name with
  // blanks behind it is the name.
  EXPECT_EQ(PlayEvent(manager, u"CommandID: Clean Brush  \t"), kResultSuccess);
  EXPECT_EQ(PlayEvent(manager, u"CommandID: Clean Brush\tParamType: Rect\tValue: { (1, 2) }"), kResultSuccess);
  // The value text loses the character before "}": 0.25 written against it
  // is 0.2.
  EXPECT_EQ(PlayEvent(manager, u"CommandID: CID_SetSpecificToolSize\tParamType: real\tValue: { 0.25}"), kResultSuccess);
  EXPECT_EQ(PlayEvent(manager, u"CommandID: CID_MoveSpecificLayer\tParamType: LayerTwoOp\tValue: { 3, 1 }"), kResultSuccess);
  // A name the table does not hold reaches the handler as -1 with an
  // integer, and is skipped without one.
  EXPECT_EQ(PlayEvent(manager, u"CommandID: No Such Command\tParamType: int32\tValue: { 7 }"), kResultSuccess);
  EXPECT_EQ(PlayEvent(manager, u"CommandID: No Such Command"), kResultSuccess);
  ASSERT_EQ(services.ran.size(), 5u);
  EXPECT_EQ(services.ran[0].id, 0xB2DFA125u);
  EXPECT_EQ(services.ran[0].parameterised, 0);
  EXPECT_EQ(services.ran[1].id, 0xB2DFA125u);
  EXPECT_EQ(services.ran[2].id, 0xB2DFA1BBu);
  EXPECT_EQ(services.ran[2].bytes, Bytes(0.2f));
  // The parameter "{ 3, 1 }" is rebuilt here by hand: layer index 3 and the integer 1. Only 12
  // bytes are compared, because that is how many RunRecordedCommand copies for this command.
  LayerPropertyParam move;
  move.index = 3;
  move.SetInteger(1);
  const std::vector<uint8_t> moved = Bytes(move);
  EXPECT_EQ(services.ran[3].bytes, std::vector<uint8_t>(moved.begin(), moved.begin() + 12));
  EXPECT_EQ(services.ran[4].id, 0xFFFFFFFFu);
  EXPECT_EQ(services.ran[4].value, 7);
  EXPECT_EQ(services.refreshed, 1) << "only the integer command refreshes";
  // The layer opacity goes to the backbone itself, held to 0..1.
  backbone.log.clear();
  EXPECT_EQ(PlayEvent(manager, u"CommandID: CID_SetSpecificLayerOpacity\tParamType: LayerProp\tValue: { 2, 1.5 }"),
            kResultSuccess);
  ASSERT_EQ(backbone.Of(0xFF00100Eu).size(), 1u);
  // The opacity command also refreshes the main window, which raises the count from 1 to 2
  // although it works through the backbone.
  EXPECT_EQ(services.refreshed, 2);
}

// Each row ends with an open brace, so after the line the manager must be inside a block. Its kind
// decides how the following lines are read, and its name what they are for.
TEST_F(ScriptEventsTest, ABlockOfAnEventReadPastIsDropped) {
  // A BinaryData parameter opens a block named by the command, an event's
  // picture one of its own name; a preset for no tool opens one dropped.
  struct Row {
    std::u16string line;
    int32_t kind;
    std::u16string name;
  };
  for (const Row& row : std::vector<Row>{
           {u"CommandID: Layer Import Image\tParamType: binarydata\tValue: {", kBlockBinaryData, u"Layer Import Image"},
           {u"CommandID: ToolPreset\tToolID: 4294967295 (x)\tTool Data: {", kBlockPointsArray, kSkippedEventData},
           {u"CommandID: LoadTraceImage\tTracing Image: {", kBlockBinaryData, u"Tracing Image"},
           {u"CommandID: ToolPreset\tToolID: 4910 (Oil Brush)\tTool Data: {", kBlockBinaryData, u"Tool Data"},
       }) {
    SCOPED_TRACE(std::string(row.line.begin(), row.line.end()));
    CScriptManager manager;
    const ResultCode read = PlayEvent(manager, row.line);
    // Both results count as read here; the test is about the block that was opened, not about what
    // the event itself did.
    EXPECT_TRUE(read == kResultSuccess || read == kResultHandled);
    EXPECT_EQ(manager.block.kind, row.kind);
    EXPECT_EQ(Text(manager.dataName), row.name);
    if (row.kind == kBlockPointsArray) {
      // The dropped block is a points array under the name kSkippedEventData. The line mixes data
      // characters with a pair of numbers and must still be reported as handled, and the end of
      // the block must clear the name so that later data is not taken for skipped data.
      manager.line.text = vCString(u"\u2500\u2501\u2502 (1, 2)");
      EXPECT_EQ(manager.ReadPointsArrayLine(), kResultHandled);
      EXPECT_EQ(manager.EndPointsArray(), kResultSuccess);
      EXPECT_TRUE(manager.dataName.IsEmpty());
    }
  }
}

// A script someone else wrote writes and reads only its own folders unless
// the user allows each file.
class EventsScriptsFolder final : public CScriptManagerServices {
 public:
  EventsScriptsFolder() { SetScriptManagerServices(this); }
  ~EventsScriptsFolder() { SetScriptManagerServices(nullptr); }
  EventsScriptsFolder(const EventsScriptsFolder&) = delete;
  EventsScriptsFolder& operator=(const EventsScriptsFolder&) = delete;
  // Gives a fixed folder, so the paths in the test below lie inside or outside it whatever machine
  // the test runs on.
  ResultCode GetScriptsFolder(vCString* out) override {
    *out = vCString(u"\\home\\ann\\Scripts");
    return kResultSuccess;
  }
};

// No question is asked for files in the folder of the script, \tmp\mail, and below it, or in the
// scripts folder. Two rows look as if they were inside but must ask: "Scripts2" merely begins with
// the same letters, and the path with ".." leaves \tmp\mail and ends at \home\ann\.bashrc, so a
// comparison of leading text is not enough.
TEST_F(ScriptEventsTest, APlayedScriptUsesOtherFilesOnlyWhenTheUserAllowsEach) {
  EventsScriptsFolder services;
  plat::HeadlessDialogs::Reset();
  CScriptManager manager;
  manager.scriptPath = new vCFRef(vCString(u"\\tmp\\mail\\walk.tsc"));
  struct Row {
    std::u16string path;
    int32_t answer;  // 0: not asked
    int32_t may;
  };
  for (const Row& row : std::vector<Row>{
           {u"\\tmp\\mail\\layer.png", 0, 1},
           {u"\\tmp\\mail\\out\\layer.png", 0, 1},
           {u"\\home\\ann\\Scripts\\a.png", 0, 1},
           {u"\\home\\ann\\Scripts2\\a.png", plat::kMessageBoxAnswerNo, 0},
           {u"\\tmp\\mail\\..\\..\\home\\ann\\.bashrc", plat::kMessageBoxAnswerNo, 0},
           {u"\\home\\ann\\Pictures\\a.png", plat::kMessageBoxAnswerYes, 1},
       }) {
    SCOPED_TRACE(std::string(row.path.begin(), row.path.end()));
    // Clearing the dialogs for each row makes the number of boxes below that of this row alone:
    // one where an answer was queued, none otherwise.
    plat::HeadlessDialogs::Reset();
    if (row.answer != 0) plat::HeadlessDialogs::QueueMessageBoxAnswer(row.answer);
    EXPECT_EQ(manager.MayScriptUseFile(vCString(row.path.c_str()), 1), row.may);
    const auto boxes = plat::HeadlessDialogs::MessageBoxes();
    ASSERT_EQ(boxes.size(), row.answer != 0 ? 1u : 0u);
    if (!boxes.empty()) {
      EXPECT_NE(boxes[0].text.find(row.path), std::u16string::npos) << "the question names the whole path";
      EXPECT_EQ(boxes[0].buttons, plat::MessageBoxButtons::kYesNo);
    }
  }
  plat::HeadlessDialogs::Reset();
}

// The event finds its painting through the current canvas. While the fixture answers with null it
// succeeds without effect; once the document's canvas is current, type, segments and active state
// arrive in that document's symmetry.
TEST_F(ScriptEventsTest, ASymmetryChangeGoesToTheSymmetryOfThePaintingPlayedOn) {
  CDocument document;
  ASSERT_EQ(kResultSuccess, document.CreateCanvas());
  ASSERT_EQ(kResultSuccess, document.canvas->SetUp(CProjectInfo(200, 100, vCString(), vCString(), nullptr)));
  CScriptManager* manager = document.scriptManager;
  ASSERT_NE(manager, nullptr);
  // Without a painting the event changes nothing.
  EXPECT_EQ(PlayEvent(*manager, u"CommandID: SymmetryChange\tType: 3 (Rotate)\tActive: YES\tSeg: 6"), kResultSuccess);
  EXPECT_EQ(document.symmetry.IsActive(), 0);
  currentCanvas = document.canvas;
  EXPECT_EQ(PlayEvent(*manager, u"CommandID: SymmetryChange\tType: 3 (Rotate)\tActive: YES\tSeg: 6"), kResultSuccess);
  EXPECT_EQ(document.symmetry.type, kSymmetryRotate);
  EXPECT_EQ(document.symmetry.segments, 6);
  EXPECT_EQ(document.symmetry.IsActive(), 1);
  // The document and its canvas end with this test body, before the fixture does, so the fixture
  // must not keep pointing at them.
  currentCanvas = nullptr;
}

// A layer transform needs a painting and a whole quadrilateral (its paint
// moving is the running program's test, app/script).
TEST_F(ScriptEventsTest, ALayerTransformNeedsAPaintingAndFourCorners) {
  // The same line is played twice, without and with a current canvas, so the canvas alone accounts
  // for the change from cancelled to success. The last line has a canvas but only three corners in
  // its Quad and is refused as a bad parameter.
  CScriptManager manager;
  const std::u16string move = u"CommandID: LayerXForm\tMode: 0 (Normal)\tIdx: 0\tScale: (1, 1)\tRot: 0\tOff: (10, 0)";
  EXPECT_EQ(PlayEvent(manager, move), kResultCancelled) << "no painting";
  CCanvas canvas;
  ASSERT_EQ(canvas.SetUp(CProjectInfo(64, 32, vCString(), vCString(), nullptr)), kResultSuccess);
  currentCanvas = &canvas;
  EXPECT_EQ(PlayEvent(manager, move), kResultSuccess);
  EXPECT_EQ(PlayEvent(manager, u"CommandID: LayerXForm\tMode: 2\tIdx: 0\tSrc: (0, 0, 64, 32)\tQuad: { (0, 0), (64, 0), "
                          u"(64, 32) }"),
            kResultBadParameter);
  currentCanvas = nullptr;
}

}  // namespace
