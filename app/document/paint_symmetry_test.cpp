// The symmetry settings' record, as painting files and undo records carry
// it, and the manager of a document: its tool copies, their samples, the
// script line, the axes' hit test and their drag.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/document/document.h"
#include "app/document/document_manager.h"
#include "app/document/document_test_support.h"
#include "app/document/paint_symmetry.h"
#include "app/tools/base/tool_services.h"
#include "app/tools/base/tool_test_support.h"
#include "framework/core/mem_file.h"
#include "framework/core/tagged_chunks.h"
#include "framework/ui/backdrop.h"

namespace {

TEST(PaintSymmetryRecord, SevenChunksOf116BytesThatReadBackClampedAndWrapped) {
  CPaintSymmetryManager written;
  written.type = 2;
  written.segments = 7;
  written.rotation = 0.375f;
  written.centreX = 0.25f;
  written.axisDragging = 1;
  vCMemFile bare;
  ASSERT_EQ(kResultSuccess, written.Write(&bare, 1));
  EXPECT_EQ(bare.GetLength(), 116);
  vCMemFile chunk;
  ASSERT_EQ(kResultSuccess, written.Write(&chunk, 0));
  EXPECT_EQ(chunk.GetLength(), 128);

  CPaintSymmetryManager read;
  bare.Rewind();
  ASSERT_EQ(kResultSuccess, read.Read(&bare, bare.GetLength()));
  EXPECT_EQ(read.type, 2);
  EXPECT_EQ(read.segments, 7);
  EXPECT_FLOAT_EQ(read.rotation, 0.375f);
  EXPECT_FLOAT_EQ(read.centreX, 0.25f);
  EXPECT_EQ(read.axisDragging, 1);

  // Stored values out of range: segments within 2..100 (a file's count must
  // not build a billion tool copies), a turn and a quarter as a quarter, a
  // negative quarter as three quarters, the tiniest negative turn (which
  // comes to 1.0 once wrapped) as none.
  struct Case {
    float stored;
    float read;
    int32_t segments;
    int32_t segmentsRead;
  };
  for (const Case c : {Case{1.25f, 0.25f, 50, 50}, Case{-0.25f, 0.75f, 1000000000, 100}, Case{-1e-9f, 0.0f, 1, 2},
                       Case{2.0f, 0.0f, -5, 2}}) {
    written.rotation = c.stored;
    written.segments = c.segments;
    vCMemFile file;
    ASSERT_EQ(kResultSuccess, written.Write(&file, 1));
    file.Rewind();
    ASSERT_EQ(kResultSuccess, read.Read(&file, file.GetLength()));
    EXPECT_FLOAT_EQ(read.rotation, c.read) << c.stored;
    EXPECT_EQ(read.segments, c.segmentsRead);
  }

  // A chunk that claims more than the record holds: 16, and the stream at its end.
  vCMemFile damaged;
  ASSERT_EQ(kResultSuccess, WriteChunkInt32(&damaged, 0xFF004302, 3));
  damaged.Seek(4);
  damaged.WriteInt64(400);
  damaged.Rewind();
  EXPECT_EQ(kResultFileReadWriteError, read.Read(&damaged, damaged.GetLength()));
  EXPECT_EQ(damaged.GetPosition(), damaged.GetLength());
}

}  // namespace


namespace {

std::vector<std::string> g_calls;

// A tool that logs its stroke calls with its copy index and keeps the samples.
class StrokeTool : public tool_test::TestTool {
 public:
  ResultCode PenDown(CCanvas*, CanvasOpRecord*, StrokeSample* s) override { return Log("down", s); }
  ResultCode PenMove(CCanvas*, CanvasOpRecord*, StrokeSample* s, int32_t) override { return Log("move", s); }
  ResultCode PenUp(CCanvas*, CanvasOpRecord*, StrokeSample* s) override {
    Log("up", s);
    return penUpAnswer;
  }
  ResultCode ProcessStroke(CCanvas*, CanvasOpRecord*, StrokeSample* s) override { return Log("process", s); }
  ResultCode NewStroke(CCanvas*, CanvasOpRecord*) override { return Log("new", nullptr); }
  ResultCode Log(const char* what, StrokeSample* s) {
    g_calls.push_back(std::string(what) + std::to_string(symmetryIndex));
    if (s != nullptr) samples.push_back(*s);
    return kResultSuccess;
  }
  std::vector<StrokeSample> samples;
  ResultCode penUpAnswer = kResultSuccess;
};

// The application above: tool copies, the commands run, the pointer played
// back one position per pump step.
class FakeHost final : public CSymmetryHost {
 public:
  CToolBase* NewTool(int32_t index) override {
    ++made;
    auto* tool = new StrokeTool();
    tool->toolId = 4900 + index;
    return tool;
  }
  CToolBase* GetCurrentTool() override { return current; }
  ResultCode RunCommand(uint32_t command, int64_t param, vCCmdTarget*) override {
    if (command == kCommandSymmetryUIVisibility) shown.push_back(*PointerFromParam<int32_t>(ParamLow(param), ParamHigh(param)));
    return kResultSuccess;
  }
  Point GetScreenCursor() override { return path.empty() ? cursor : path[step < path.size() ? step : path.size() - 1]; }
  int32_t IsShiftDown() override { return shift; }
  int32_t IsPrimaryButtonDown() override { return step < path.size() ? 1 : 0; }
  ResultCode PumpStep() override {
    ++step;
    return kResultSuccess;
  }
  CToolBase* current = nullptr;
  int32_t made = 0;
  std::vector<int32_t> shown;
  Point cursor;
  std::vector<Point> path;
  size_t step = 0;
  int32_t shift = 0;
};

class FakeDocumentHost final : public CDocumentHost {
 public:
  CWidget* GetMainBackdrop() override { return backdrop; }
  CWidget* backdrop = nullptr;
};

// The script manager while it records: the lines it is handed.
class RecordingScript final : public CScriptManager {
 public:
  ScriptState GetState() const override { return kScriptRecording; }
  ResultCode WriteEventLine(const vCString& line) override {
    lines.emplace_back(line.c_str());
    return kResultSuccess;
  }
  std::vector<std::u16string> lines;
};

class SymmetryTest : public document_test::ReceiverFixture {
 protected:
  void SetUp() override {
    ReceiverFixture::SetUp();
    SetSymmetryHost(&host);
    g_calls.clear();
    ASSERT_EQ(kResultSuccess, document.CreateCanvas());
    ASSERT_EQ(kResultSuccess, document.canvas->SetUp(CProjectInfo(200, 100, vCString(), vCString(), nullptr)));
    host.current = &tool;
    tool.toolId = 4901;
  }
  void TearDown() override {
    document.symmetry.SetActive(0, 0);
    SetDocumentHost(nullptr);
    SetSymmetryHost(nullptr);
    ReceiverFixture::TearDown();
  }
  CPaintSymmetryManager& Symmetry() { return document.symmetry; }
  RecordingScript* RecordScript() {
    auto* script = new RecordingScript();
    if (document.scriptManager != nullptr) document.scriptManager->destroy(1);
    document.scriptManager = script;
    return script;
  }
  // The axes' control over a backdrop of the canvas's size.
  void AttachControl() {
    ASSERT_EQ(root.SetSize(200, 100, 0), kResultSuccess);
    control = new CWidget();
    control->SetResourceId(kSymmetryControlId);
    ASSERT_EQ(root.AddChild(control, 0), kResultSuccess);
    ASSERT_EQ(control->SetSize(200, 100, 0), kResultSuccess);
    documentHost.backdrop = &root;
    SetDocumentHost(&documentHost);
    // The view shows the canvas 1:1 over the control.
    document.canvas->viewRect = Rect{0, 0, 200, 100};
    document.canvas->zoom = 1.0f;
  }
  Point ViewPoint(float x, float y) {
    Vec2 v{x, y};
    document.canvas->CanvasToView(&v);
    return Point{static_cast<int32_t>(std::lround(v.x)), static_cast<int32_t>(std::lround(v.y))};
  }

  FakeHost host;
  FakeDocumentHost documentHost;
  StrokeTool tool;
  // The control's backdrop outlives the document, as the main window does.
  CBackdrop root;
  CWidget* control = nullptr;
  CDocument document;
};

TEST_F(SymmetryTest, EachTypePaintsItsNumberOfStrokesAndTheCopiesFollowTypeAndSegments) {
  struct Case {
    int32_t type;
    int32_t segments;
    int32_t strokes;
  };
  Symmetry().SetActive(1, 0);
  for (const Case c : {Case{0, 12, 2}, Case{1, 7, 2}, Case{2, 12, 4}, Case{4, 5, 4}, Case{3, 5, 5}, Case{4, 4, 4}}) {
    Symmetry().SetSegments(c.segments);
    // Setting the type alone remakes the copies: their number depends on it.
    Symmetry().SetType(c.type);
    EXPECT_EQ(Symmetry().GetGeometry().strokes, c.strokes) << c.type << "/" << c.segments;
    ASSERT_EQ(Symmetry().GetCopyCount(), c.strokes - 1) << c.type << "/" << c.segments;
    EXPECT_EQ(SymmetryCopyCount, c.strokes);
    for (int32_t k = 1; k < c.strokes; ++k) EXPECT_EQ(Symmetry().GetCopy(k - 1)->symmetryIndex, k);
  }
  for (const auto& [given, kept] : {std::pair{1, 2}, std::pair{250, 100}, std::pair{-3, 2}, std::pair{3, 3}}) {
    Symmetry().SetSegments(given);
    EXPECT_EQ(Symmetry().segments, kept);
  }
  Symmetry().SetActive(0, 0);
  EXPECT_EQ(Symmetry().GetCopyCount(), 0);
  EXPECT_EQ(SymmetryCopyCount, 1);
  EXPECT_EQ(host.shown.back(), 0);
}

TEST_F(SymmetryTest, CopiesAreMirroredOrTurnedAboutTheCentreWhateverTheViewRotation) {
  // Canvas 200 by 100: the centre is (100, 50); the sample is 20 right and
  // 10 below it, its pen direction 0.1 turn.
  struct Case {
    int32_t type;
    int32_t segments;
    int32_t copy;
    float x, y, direction;
  };
  const Case cases[] = {
      {0, 4, 0, 80, 60, 0.9f},    // across the vertical line
      {1, 4, 0, 120, 40, 0.4f},   // across the horizontal line
      {2, 4, 0, 80, 60, 0.9f},    // the first mirror
      {2, 4, 1, 80, 40, 0.6f},    // the point reflection
      {2, 4, 2, 120, 40, 0.4f},   // the second mirror
      {3, 4, 0, 90, 70, 0.35f},   // a quarter turn
      {3, 4, 2, 110, 30, 0.85f},  // three quarters
  };
  for (const float view : {0.0f, 0.125f}) {
    document.canvas->rotation = view;
    for (const Case& c : cases) {
      Symmetry().type = c.type;
      Symmetry().segments = c.segments;
      StrokeSample s;
      s.x = 120;
      s.y = 60;
      s.azimuth = 0.1f;
      Symmetry().TransformSample(c.copy, Symmetry().GetGeometry(), &s);
      EXPECT_NEAR(s.x, c.x, 1e-3) << c.type << "/" << c.copy << " view " << view;
      EXPECT_NEAR(s.y, c.y, 1e-3) << c.type << "/" << c.copy << " view " << view;
      EXPECT_NEAR(s.azimuth, c.direction, 1e-5) << c.type << "/" << c.copy << " view " << view;
    }
  }
}

TEST_F(SymmetryTest, AStrokeReachesEveryCopyTransformedBeforeTheToolAndEndsCopiesFirst) {
  tool.penUpAnswer = kResultInvalidFile;
  StrokeSample s;
  s.x = 120;
  s.y = 60;
  // Off: only the tool's own pen up, with its answer.
  EXPECT_EQ(Symmetry().StrokeEnd(&tool, document.canvas, nullptr, &s), kResultInvalidFile);
  EXPECT_EQ(g_calls, std::vector<std::string>{"up0"});

  Symmetry().type = kSymmetryMirrorHV;
  Symmetry().SetActive(1, 0);
  ASSERT_EQ(Symmetry().GetCopyCount(), 3);
  g_calls.clear();
  DwellCounter = 2;
  Symmetry().StrokeBegin(document.canvas, nullptr, s);
  EXPECT_EQ(DwellCounter, 0);
  Symmetry().StrokeMove(document.canvas, nullptr, s);
  // Another canvas's stroke is not this manager's.
  CCanvas other;
  Symmetry().StrokeMove(&other, nullptr, s);
  EXPECT_EQ(Symmetry().StrokeEnd(&tool, document.canvas, nullptr, &s), kResultSuccess);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"down1", "down2", "down3", "move1", "move2", "move3", "process1",
                                               "process2", "process3", "process0", "new1", "new2", "new3", "new0"}));
  const auto* pointCopy = static_cast<StrokeTool*>(Symmetry().GetCopy(1));
  ASSERT_EQ(pointCopy->samples.size(), 3u);
  EXPECT_NEAR(pointCopy->samples[0].x, 80.0f, 1e-3);
  EXPECT_NEAR(pointCopy->samples[0].y, 40.0f, 1e-3);
}

// A tool that polls the pen while it draws finds places that no stroke sample
// brings: the copies follow them too, in order, before the next sample and
// before the stroke's end, or they fall short of the stroke's last stretch.
TEST_F(SymmetryTest, TheCopiesFollowWhereTheToolFoundThePenWhileItDrew) {
  StrokeSample s;
  s.x = 120;
  s.y = 60;
  StrokeSample found = s;
  found.x = 150;
  StrokeSample last = s;
  last.x = 190;

  // Off: the places are dropped, and nothing moves.
  ASSERT_EQ(kResultSuccess, tool.polledSamples.Add(found));
  Symmetry().FollowPolledSamples(&tool, document.canvas, nullptr);
  EXPECT_EQ(tool.polledSamples.count, 0);
  EXPECT_TRUE(g_calls.empty());

  Symmetry().type = kSymmetryMirrorHV;
  Symmetry().SetActive(1, 0);
  ASSERT_EQ(Symmetry().GetCopyCount(), 3);
  g_calls.clear();
  Symmetry().StrokeBegin(document.canvas, nullptr, s);
  ASSERT_EQ(kResultSuccess, tool.polledSamples.Add(found));
  Symmetry().FollowPolledSamples(&tool, document.canvas, nullptr);
  Symmetry().StrokeMove(document.canvas, nullptr, s);
  ASSERT_EQ(kResultSuccess, tool.polledSamples.Add(last));
  EXPECT_EQ(Symmetry().StrokeEnd(&tool, document.canvas, nullptr, &s), kResultSuccess);
  EXPECT_EQ(tool.polledSamples.count, 0);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"down1", "down2", "down3", "move1", "move2", "move3", "move1", "move2",
                                               "move3", "move1", "move2", "move3", "process1", "process2", "process3",
                                               "process0", "new1", "new2", "new3", "new0"}));
  // Copy 1 mirrors left to right about the canvas's centre (x 100).
  const auto* copy = static_cast<StrokeTool*>(Symmetry().GetCopy(1));
  ASSERT_EQ(copy->samples.size(), 5u);
  EXPECT_NEAR(copy->samples[1].x, 50.0f, 1e-3);
  EXPECT_NEAR(copy->samples[2].x, 80.0f, 1e-3);
  EXPECT_NEAR(copy->samples[3].x, 10.0f, 1e-3);
}

TEST_F(SymmetryTest, TheScriptLineReadsAsRecordedAndReplaysWithinTheClamps) {
  RecordingScript* script = RecordScript();
  int32_t on = 1;
  int32_t rotate = kSymmetryRotate;
  int32_t six = 6;
  ASSERT_EQ(kResultSuccess, document_test::Send(Symmetry(), 0xFF00117Fu, &rotate, 1));
  ASSERT_EQ(kResultSuccess, document_test::Send(Symmetry(), 0xFF001180u, &six, 1));
  ASSERT_EQ(kResultSuccess, document_test::Send(Symmetry(), 0xFF00117Eu, &on, 1));
  ASSERT_FALSE(script->lines.empty());
  const std::u16string line = script->lines.back();
  const std::u16string body =
      u"\tEvType: Command\tCommandID: SymmetryChange\tType: 3 (Rotate)\tActive: YES\tShowControl: YES\tSeg: 6"
      u"\tLoc: (0.5, 0.5)\tRot: 0\tEdit: NO";
  EXPECT_EQ(line.substr(0, 6), u"Wait: ");
  EXPECT_EQ(line.substr(line.find(u'\t')), body);
  int32_t active = 0;
  ASSERT_EQ(kResultSuccess, document_test::Send(Symmetry(), 0xFF00117Eu, &active, 0));
  EXPECT_EQ(active, 1);

  // The line played into a fresh document: 6 strokes for every pen stroke.
  CDocument replay;
  ASSERT_EQ(kResultSuccess, replay.CreateCanvas());
  ASSERT_EQ(kResultSuccess, replay.canvas->SetUp(CProjectInfo(200, 100, vCString(), vCString(), nullptr)));
  ASSERT_EQ(kResultSuccess, replay.symmetry.PlayScriptLine(vCString(line.c_str())));
  EXPECT_EQ(replay.symmetry.type, kSymmetryRotate);
  EXPECT_EQ(replay.symmetry.segments, 6);
  EXPECT_EQ(replay.symmetry.IsActive(), 1);
  EXPECT_EQ(replay.symmetry.GetCopyCount(), 5);

  // A script's count is held like every other: no billion tool copies.
  struct Case {
    const char16_t* line;
    ResultCode result;
    int32_t segments;
    int32_t type;
  };
  for (const Case& c : {Case{u"\tType: 9\tActive: YES\tSeg: 1000000000", kResultSuccess, 100, 4},
                        Case{u"\tType: -2\tSeg: 1\tLoc: (2, -1)", kResultSuccess, 2, 0},
                        Case{u"\tType: 3\tSeg: many", kResultFileReadWriteError, 4, 3}}) {
    EXPECT_EQ(replay.symmetry.PlayScriptLine(vCString(c.line)), c.result) << std::u16string(c.line).size();
    EXPECT_EQ(replay.symmetry.segments, c.segments);
    EXPECT_EQ(replay.symmetry.type, c.type);
  }
  EXPECT_EQ(replay.symmetry.centreX, 0.5f);
  replay.symmetry.SetActive(0, 0);
  // No script manager: 6.
  CDocument bare;
  EXPECT_EQ(bare.symmetry.PlayScriptLine(vCString(u"\tSeg: 5")), kResultBadParameter);
}

TEST_F(SymmetryTest, TheCentreIsHitWithin11PixelsAndAnAxisBelowASquaredDistanceOf36) {
  AttachControl();
  Symmetry().type = kSymmetryMirrorH;  // one vertical axis through (100, 50)
  Symmetry().SetAxisDragging(1);
  Symmetry().SetActive(1, 0);
  ASSERT_EQ(Symmetry().GetControl(), control);
  const Point o = ViewPoint(100, 50);
  struct Case {
    int32_t dx, dy, kind;
  };
  // Squared distance 36 exactly (where the axes' float directions leave it
  // exact) is not taken.
  for (const Case c : {Case{11, 11, 35}, Case{-11, 0, 35}, Case{12, 0, 0}, Case{0, 12, 40}, Case{5, 40, 40},
                       Case{-6, 40, 0}, Case{6, -40, 0}, Case{-5, -40, 40}, Case{30, 30, 0}}) {
    host.cursor = Point{o.x + c.dx, o.y + c.dy};
    EXPECT_EQ(Symmetry().HitTest(), c.kind) << c.dx << "," << c.dy;
  }
  // Without axis dragging nothing is hit.
  Symmetry().SetAxisDragging(0);
  host.cursor = o;
  EXPECT_EQ(Symmetry().HitTest(), 0);
}

TEST_F(SymmetryTest, DraggingAnAxisWithShiftTurnsInStepsOf15DegreesAndAStillDragRecordsNothing) {
  AttachControl();
  RecordingScript* script = RecordScript();
  Symmetry().type = kSymmetryMirrorH;
  Symmetry().SetAxisDragging(1);
  Symmetry().SetActive(1, 0);
  script->lines.clear();
  const Point press = ViewPoint(100, 90);  // on the axis, 40 below the centre
  host.cursor = press;

  // A drag that ends where it began.
  host.path = {press, press};
  host.step = 0;
  CWidget* out = nullptr;
  EXPECT_EQ(CPaintSymmetryManager::PressAxes(&Symmetry(), control, &out, press), 1);
  EXPECT_EQ(out, control);
  EXPECT_TRUE(script->lines.empty());
  EXPECT_EQ(Symmetry().rotation, 0.0f);
  EXPECT_EQ(Symmetry().lineOpacity, 0.5f);

  // About 0.3 turn with Shift: 7/24.
  const float phi = -1.5707963f + 0.3f * 6.2831853f;
  const Point end = ViewPoint(100 - 40 * std::cos(phi), 50 - 40 * std::sin(phi));
  host.cursor = press;
  host.path = {press, ViewPoint(100 - 20, 80), end, end};
  host.step = 0;
  host.shift = 1;
  EXPECT_EQ(CPaintSymmetryManager::PressAxes(&Symmetry(), control, &out, press), 1);
  EXPECT_NEAR(Symmetry().rotation, 7.0f / 24.0f, 1e-6);
  ASSERT_EQ(script->lines.size(), 1u);
  EXPECT_NE(script->lines[0].find(u"\tRot: 0.291667"), std::u16string::npos);

  // The centre, with Shift, moves along one axis only.
  host.cursor = ViewPoint(100, 50);
  host.path = {host.cursor, ViewPoint(150, 55)};
  host.step = 0;
  EXPECT_EQ(CPaintSymmetryManager::PressAxes(&Symmetry(), control, &out, host.cursor), 1);
  EXPECT_NEAR(Symmetry().centreX, 0.75f, 0.01f);
  EXPECT_EQ(Symmetry().centreY, 0.5f);
}

}  // namespace
