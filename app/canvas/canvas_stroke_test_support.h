/*
 * Runs a whole pen stroke in one thread against simulated time. The fixture registers the test
 * doubles as the program's globals, and Press hands the canvas a button press. Every pump then
 * moves the clock on, and cursor position and button state are computed from that clock, so a loop
 * that keeps pumping sees the pen travel and finally lift. The tool, undo, services and receivers
 * share one log by pointer, which shows how calls on different objects interleave. Samples and
 * values are kept beside it in separate vectors.
 */
#pragma once
// For the tests of the canvas's pen loops: an application whose pump step
// moves the headless manual clock on, a tablet host that plays a timeline of
// cursor positions and button states on that clock, a tool, document services
// and message receivers that log what happens, in one ordered log.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_helpers.h"
#include "app/canvas/canvas_stroke_loop.h"
#include "app/canvas/canvas_updater_test_support.h"
#include "framework/ui/app_base.h"
#include "framework/ui/tablet_manager.h"
#include "platform/clock.h"
#include "platform/input_state.h"
#include "platform/pen_input.h"

namespace canvas_stroke_test {

using Log = std::vector<std::string>;

// Upper case, without prefix or leading zeros, so message 0xFF00000F is logged as FF00000F. Eight
// digits and the terminator fit the buffer.
inline std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", v);
  return text;
}

// The pump step: pumpMs of the manual clock (10 unless a test sets it), then
// the test's hook.
class StrokeTestApp : public CAppBase {
 public:
  // The manager is borrowed. The destructor clears the inherited pointer before the base part is
  // destroyed, so that part is never left holding an object the fixture owns.
  explicit StrokeTestApp(TabletManager* tablet) { tablet_manager_ = tablet; }
  ~StrokeTestApp() override { tablet_manager_ = nullptr; }
  // The order matters to hooks: when one runs, pumps already counts this step and the clock
  // already shows the new time.
  ResultCode YieldToMessages(int32_t) override {
    ++pumps;
    plat::ManualClock::Advance(pumpMs);
    if (hook) hook();
    return kResultSuccess;
  }
  int32_t pumps = 0;
  uint32_t pumpMs = 10;
  std::function<void()> hook;
};

// The cursor follows a function of the time; the button is down until
// releaseAt.
class TimelineHost : public TabletHost {
 public:
  bool HasMainWindow() override { return true; }
  // Computed afresh at each query, so two queries with no pump between them give the same point.
  Point SystemCursorPosition() override { return cursor(plat::MillisecondClock()); }
  // Screen and root coordinates coincide here, so a test's cursor function can be written directly
  // in root coordinates.
  Point ScreenToRoot(Point p) override { return p; }
  Point RootToScreen(Point p) override { return p; }
  // The release time itself counts as up. With releaseAt 1050 and 10 ms pumps from 1000, the
  // button reads down at 1000 to 1040 and up at 1050, after five pumps. The initial releaseAt of 0
  // means never pressed.
  int32_t IsPrimaryButtonDown() override { return plat::MillisecondClock() < releaseAt ? 1 : 0; }
  StylusAdapter* MainStylusAdapter() override { return nullptr; }
  void RemoveOneLeftButtonDown() override {}

  std::function<Point(uint32_t)> cursor = [](uint32_t) { return Point{10, 10}; };
  uint32_t releaseAt = 0;
};

// Holds a copy of the sample, so later changes to the caller's sample don't alter what was
// recorded. The flag is the caller's for moves and 0 for the other kinds.
struct ToolCall {
  std::string what;
  StrokeSample sample;
  int32_t flag = 0;
};

class LoggingTool : public CCanvasTool {
 public:
  LoggingTool(Log* log, int32_t id) : log_(log), id_(id) {}
  int32_t GetToolId() override { return id_; }
  int32_t GetModeWord() override { return mode; }
  int32_t TakesHue() override { return hue; }
  float GetProperty(uint32_t id) override { return id == kPropertySampleCurrentLayerOnly ? currentLayerOnly : 0.0f; }
  void SetModeWord(int32_t word) override { mode = word; }
  // The record copy is shallow: lastRecord keeps the pointers, not what they point to. The call is
  // logged before downResult is returned, so a refused pen down still appears.
  ResultCode PenDown(CCanvas*, CanvasOpRecord* record, StrokeSample* sample) override {
    log_->push_back("down");
    calls.push_back({"down", *sample, 0});
    lastRecord = *record;
    return downResult;
  }
  // The hook runs before the count goes up, so inside it moves is the number of earlier moves.
  // failAtMove counts from 1: a value of 3 fails the third move alone, which is still logged, and
  // the default -1 never matches.
  ResultCode PenMove(CCanvas*, CanvasOpRecord*, StrokeSample* sample, int32_t flag) override {
    log_->push_back("move");
    calls.push_back({"move", *sample, flag});
    if (onMove) onMove();
    ++moves;
    return moves == failAtMove ? kResultOutOfMemory : kResultSuccess;
  }
  ResultCode PenUp(CCanvas*, CanvasOpRecord*, StrokeSample* sample) override {
    log_->push_back("end");
    calls.push_back({"end", *sample, 0});
    return kResultSuccess;
  }
  // Hover samples go into calls but not into the shared log, so a test comparing log order won't
  // find them there.
  ResultCode ProcessSample(CCanvas*, StrokeSample* sample) override {
    calls.push_back({"hover", *sample, 0});
    return kResultSuccess;
  }
  // The reverse of hover samples: logged, but not added to calls. Setting hoverHookResult to 2
  // plays a tool that consumes the move.
  ResultCode OwnPointerMove(CCanvas*, Point) override {
    log_->push_back("hover hook");
    return hoverHookResult;
  }
  std::vector<ToolCall> calls;
  float currentLayerOnly = 0.0f;  // the sampler's switch
  CanvasOpRecord lastRecord;
  ResultCode downResult = kResultSuccess;
  ResultCode hoverHookResult = kResultSuccess;
  int32_t failAtMove = -1;
  int32_t moves = 0;
  int32_t mode = 0;
  int32_t hue = 1;
  std::function<void()> onMove;

 private:
  Log* log_;
  int32_t id_;
};

// The open state follows layer snapshots only: beginning one sets it and committing clears it,
// while BeginRecord and CommitRecord leave it alone.
class LoggingUndo : public CCanvasUndoSnapshots {
 public:
  explicit LoggingUndo(Log* log) : log_(log) {}
  int32_t IsRecordFileOpen() override { return 1; }
  int32_t IsRecordOpen() override { return open; }
  ResultCode BeginLayerSnapshot(int32_t type, int32_t index, int32_t) override {
    log_->push_back("snapshot " + std::to_string(type) + " " + std::to_string(index));
    open = 1;
    return kResultSuccess;
  }
  // Leaves no log entry, so a test can't tell from the log whether blocks were saved.
  ResultCode SnapshotRegion(CCanvas*, const Rect&) override { return kResultSuccess; }
  ResultCode CommitLayerSnapshot() override {
    log_->push_back("commit");
    open = 0;
    return kResultSuccess;
  }
  ResultCode RestoreBlocks(void*) override { return kResultSuccess; }
  ResultCode RecordSticker(int32_t kind, const void*) override {
    log_->push_back("sticker " + std::to_string(kind));
    return kResultSuccess;
  }
  ResultCode WriteInt32(int32_t value) override {
    log_->push_back("int " + std::to_string(value));
    return kResultSuccess;
  }
  ResultCode BeginRecord(int32_t type, int32_t a, int32_t b) override {
    log_->push_back("record " + std::to_string(type) + " " + std::to_string(a) + " " + std::to_string(b));
    return kResultSuccess;
  }
  ResultCode CommitRecord() override {
    log_->push_back("record commit");
    return kResultSuccess;
  }
  void LockSnapshots() override {}
  void UnlockSnapshots() override {}
  int32_t open = 0;

 private:
  Log* log_;
};

class LoggingServices : public CCanvasDocumentServices {
 public:
  explicit LoggingServices(Log* log) : undo(log), log_(log) {}
  // The front document and the canvas's own document share one undo manager, so the log doesn't
  // show which of the two was asked.
  CCanvasUndoSnapshots* GetFrontUndo() override { return &undo; }
  CCanvasUndoSnapshots* GetDocumentUndo(CCanvas*) override { return &undo; }
  int32_t GetScriptState(CCanvas*) override { return scriptState; }
  void RebuildCopies(CCanvas*, int32_t flag) override { log_->push_back("copies " + std::to_string(flag)); }
  // Rounds each coordinate to the nearest multiple of 10, halves away from zero: 14 becomes 10, 15
  // becomes 20 and -15 becomes -20.
  void SnapPoint(CCanvas*, Vec2* point) override {
    if (snapToGrid != 0) {
      point->x = static_cast<float>(std::lround(point->x / 10.0f) * 10);
      point->y = static_cast<float>(std::lround(point->y / 10.0f) * 10);
    }
  }
  CCanvasTool* GetCanvasTool(CToolBase* token) override { return ToolOf(token); }
  ResultCode PressTextLayer(CCanvas*, CLayerBase* layer, Point) override {
    log_->push_back(layer != nullptr ? "text press" : "text press under the pen");
    return kResultSuccess;
  }
  // The tests hand the canvas their tools' addresses as the application's
  // tool tokens.
  static CToolBase* TokenOf(CCanvasTool* tool) { return reinterpret_cast<CToolBase*>(tool); }
  // Valid only for tokens made by TokenOf. The token is just a CCanvasTool address under another
  // type and must not be dereferenced as a CToolBase; casting back restores the same pointer, and
  // null stays null.
  static CCanvasTool* ToolOf(CToolBase* token) { return reinterpret_cast<CCanvasTool*>(token); }
  LoggingUndo undo;
  int32_t scriptState = 0;
  int32_t snapToGrid = 0;

 private:
  Log* log_;
};

// Logs what it receives as "<who> <id>" and keeps the samples of 0xFF00000F.
class LoggingReceiver : public vCCmdTarget {
 public:
  LoggingReceiver(Log* log, const char* who) : log_(log), who_(who) {}
  // The two parameter halves join into a pointer to the sender's data, which is copied out at once
  // because it need not outlive the call. Where set is tested, 0 is a question answered by writing
  // through that pointer. Refusals are looked up last, so a refused message has still been logged,
  // stored and answered.
  ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t set) override {
    std::string entry = who_ + " " + Hex(message);
    if (message == kMessageStrokeEnd) entry += " " + std::to_string(low) + " " + std::to_string(high);
    log_->push_back(entry);
    if (message == kMessageStrokeSample) samples.push_back(*reinterpret_cast<StrokeSample*>(JoinParam(low, high)));
    if (message == kMessageToolSize && set == 0) *reinterpret_cast<float*>(JoinParam(low, high)) = toolSize;
    if (message == kMessageToolProperty) {
      const ToolPropertyPair* pair = reinterpret_cast<ToolPropertyPair*>(JoinParam(low, high));
      // Values are kept whatever property the pair names, so sizes may hold more than one
      // property.
      sizes.push_back(pair->value);
    }
    if (message == kMessageToolCollection && set == 0) {
      ToolLookup* lookup = reinterpret_cast<ToolLookup*>(JoinParam(low, high));
      auto found = tools.find(lookup->id);
      // An id the test hasn't put in tools answers null.
      lookup->tool = found != tools.end() ? found->second : nullptr;
    }
    if (message == kMessageSampledHsv) {
      float* values = reinterpret_cast<float*>(JoinParam(low, high));
      if (set == 0)
        std::copy(currentHsv.begin(), currentHsv.end(), values);
      else
        hsvSent.push_back({values[0], values[1], values[2]});
    }
    if (message == kMessageSampledColour) {
      const float* rgb = reinterpret_cast<const float*>(JoinParam(low, high));
      colours.push_back({rgb[0], rgb[1], rgb[2]});
    }
    auto refusal = refuse.find(message);
    return refusal != refuse.end() ? refusal->second : kResultSuccess;
  }
  std::vector<StrokeSample> samples;
  std::vector<float> sizes;
  std::vector<std::array<float, 3>> colours;
  std::vector<std::array<float, 3>> hsvSent;
  std::array<float, 3> currentHsv{0.1f, 0.5f, 0.9f};
  std::map<int32_t, CCanvasTool*> tools;
  float toolSize = 0.5f;
  std::map<uint32_t, ResultCode> refuse;

 private:
  Log* log_;
  std::string who_;
};

// A 400 x 64 canvas at (0, 0) of its view, zoom 1, with every service above
// registered and the manual clock at 1000.
struct StrokeFixture : ::testing::Test {
  // Declared first because the doubles below take its address: it is built before them and
  // destroyed after them.
  Log log;
  updater_test::ViewFixture view{400, 64};
  TimelineHost host;
  TabletManager tablet;
  StrokeTestApp app{&tablet};
  LoggingServices services{&log};
  LoggingReceiver ui{&log, "ui"};
  LoggingReceiver backbone{&log, "bb"};
  LoggingTool tool{&log, kToolOilPaint};
  CCanvas& canvas = view.canvas;

  void SetUp() override {
    plat::ManualClock::Reset();
    plat::ManualClock::Advance(1000);
    plat::ResetInputStateForTesting();
    plat::ResetPenInput();
    tablet.SetHost(&host);
    SetGlobalUIManager(&ui);
    SetGlobalBackbone(&backbone);
    SetCanvasDocumentServices(&services);
    // With the clock at 1000, a last command at 0 lies well outside the 100 ms guard, so the first
    // press isn't ignored as the tail of a click on a control.
    SetLastControlCommandTime(0);
    SetBiasCurveInput(0.5f);
    PenInverted = 0;
    canvas.viewRect = Rect{0, 0, 400, 64};
    canvas.currentTool = LoggingServices::TokenOf(&tool);
    // A new painting's first layer counts as added automatically until a
    // tool takes it over; the tests start from a layer taken over.
    canvas.GetCurrentLayer()->autoAdded = 0;
  }
  // The registered pointers aim at members of this fixture, while the globals outlive it. They
  // must be cleared here, before the members are destroyed, or the next user of a global would
  // follow a dangling pointer.
  void TearDown() override {
    SetGlobalUIManager(nullptr);
    SetGlobalBackbone(nullptr);
    SetCanvasDocumentServices(nullptr);
    plat::ResetInputStateForTesting();
    plat::ResetPenInput();
    plat::SetPenDeviceForTesting(nullptr);
    PenInverted = 0;
    WintabUsesCursorPos = savedCursorPos;
  }
  // A pen tablet of raw pressure 0..1000 that reports where its packets say
  // (not the cursor), open in the tablet manager; TearDown puts the switch
  // back. Answers whether the device is open.
  bool OpenPenDevice() {
    plat::PenDeviceCaps caps;
    caps.pressure_min = 0.0f;
    caps.pressure_max = 1000.0f;
    caps.press_threshold = 0.0f;
    caps.tip_button = 0;
    plat::SetPenDeviceForTesting(&caps);
    WintabUsesCursorPos = 0;
    return tablet.StartTabletInput() == kResultSuccess && tablet.PenDeviceOpen();
  }
  // Queues a pen packet, due at the time.
  static void QueuePacket(float x, float y, float pressure, uint32_t time) {
    plat::PenEvent packet;
    packet.x = x;
    packet.y = y;
    packet.pressure = pressure;
    packet.buttons = 1;
    packet.time = time;
    plat::QueuePenEvent(packet);
  }
  // Presses at the cursor's start; the button is held for holdMs.
  ResultCode Press(uint32_t holdMs) {
    // The hold is relative to the present time: Press(50) at 1000 releases at 1050, and Press(0)
    // has the button up from the first query.
    host.releaseAt = plat::MillisecondClock() + holdMs;
    handled = 0;
    const Point at = host.cursor(plat::MillisecondClock());
    return canvas.OnLeftButtonDown(at, &handled);
  }
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test. The prefix "record" also drops "record commit", and an empty prefix drops everything.
  // The log itself is unchanged and the order is kept.
  std::vector<std::string> Without(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& entry : log)
      if (entry.rfind(prefix, 0) != 0) out.push_back(entry);
    return out;
  }
  int32_t handled = 0;
  // Read when the fixture is constructed, before OpenPenDevice can change the global, so TearDown
  // restores the value from before the test.
  const int32_t savedCursorPos = WintabUsesCursorPos;
};

}  // namespace canvas_stroke_test
