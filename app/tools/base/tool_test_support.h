#pragma once
// For the tests of the tool framework: a small tool with properties, default
// modulation rows and an own settings block, a receiver that logs what the
// tools send to the UI manager and the backbone, and a fixture that installs
// both receivers and a scriptable document service.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/tools/base/tool_base.h"
#include "app/tools/base/tool_services.h"
#include "framework/core/colour_record.h"
#include "framework/core/stream.h"

namespace tool_test {

inline constexpr uint32_t kPropertyAlpha = 0xB2D05E37;
inline constexpr uint32_t kPropertyBeta = 0xB2D05E5F;
inline constexpr int32_t kTestToolId = 4901;

// Rows by default: pressure drives the size fully and alpha by half; the
// wheel lowers alpha and raises beta.
class TestTool : public CToolBase {
 public:
  TestTool() { toolId = kTestToolId; }
  ResultCode RebuildBrush() override {
    ++rebuilds;
    return kResultSuccess;
  }
  float GetMinSize() override { return minSize; }
  float GetMaxSize() override { return maxSize; }
  float GetDabSpacing(float) override { return 1.0f; }
  void PaintDab(CPaintCell*, int32_t, const Vec2*, float, int32_t) override {}
  ResultCode InitModulationRows() override {
    const ModulationEntry pressure[] = {{kPropertyToolSize, 1.0f}, {kPropertyAlpha, 0.5f}};
    const ModulationEntry wheel[] = {{kPropertyAlpha, -0.5f}, {kPropertyBeta, 1.0f}};
    ResultCode code = AssignModulationRow(kModulationPressure, pressure, 2);
    if (code == kResultSuccess) code = AssignModulationRow(kModulationWheel, wheel, 2);
    return code;
  }
  ResultCode ListProperties(ToolPropertyList* list) override {
    ResultCode code = AddToolProperty(list, kPropertyAlpha, kToolPropertySlider);
    if (code == kResultSuccess) code = AddToolProperty(list, kPropertyBeta, kToolPropertyToggle);
    if (code == kResultSuccess) code = AddToolProperty(list, kPropertyToolSize, kToolPropertySize);
    return code;
  }
  ResultCode SetProperty(uint32_t id, float value) override {
    sets.push_back({id, value});
    if (id == kPropertyAlpha) alpha = value;
    if (id == kPropertyBeta) beta = value != 0.0f ? 1 : 0;
    if (id == kPropertyToolSize) return SetSize(value);
    return kResultSuccess;
  }
  float GetProperty(uint32_t id) override {
    if (id == kPropertyAlpha) return alpha;
    if (id == kPropertyBeta) return static_cast<float>(beta);
    if (id == kPropertyToolSize) return GetSize();
    return 0.0f;
  }
  ResultCode OnMessage(uint32_t message, vCCmdTarget*, int32_t, int32_t, int32_t) override {
    onMessages.push_back(message);
    return onMessageAnswer;
  }
  // Alpha, then beta when the block still holds it.
  ResultCode WriteToolSettings(vCStream* stream) override {
    ResultCode code = stream->WriteFloat(alpha);
    if (code == kResultSuccess) code = stream->WriteInt32(beta);
    return code;
  }
  ResultCode ReadToolSettings(vCStream* stream, int64_t length) override {
    const int64_t start = stream->GetPosition();
    ResultCode code = stream->ReadFloat(alpha);
    if (code == kResultSuccess && stream->GetPosition() - start < length) code = stream->ReadInt32(beta);
    return code;
  }

  float minSize = 2.0f;
  float maxSize = 200.0f;
  float alpha = 0.25f;
  int32_t beta = 0;
  int32_t rebuilds = 0;
  ResultCode onMessageAnswer = kResultSuccess;
  std::vector<ToolPropertyPair> sets;
  std::vector<uint32_t> onMessages;
};

// One message as a receiver saw it, with the record it pointed to copied.
struct Sent {
  uint32_t message = 0;
  int32_t low = 0;
  int32_t high = 0;
  int32_t set = 0;
  ToolPropertyPair pair;  // for the property messages
  int32_t word = 0;       // for messages that point to an int32
};

class Receiver : public vCCmdTarget {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t set) override {
    Sent sent{message, low, high, set, {}, 0};
    void* record = PointerFromParam<void>(low, high);
    if (message == kMessageToolProperty && record != nullptr) sent.pair = *static_cast<ToolPropertyPair*>(record);
    if (message == kMessageToolEnabled && record != nullptr) sent.word = *static_cast<int32_t*>(record);
    if (message == kMessageSymmetryType && set == 0) *static_cast<int32_t*>(record) = symmetryType;
    if (message == kMessageCurrentColourRecord && set == 0) *static_cast<ColourRecord*>(record) = colour;
    if (message == kMessageSampledMetal && set == 0) *static_cast<float*>(record) = paintParameter;
    log.push_back(sent);
    return answer;
  }
  // The messages of one id.
  std::vector<Sent> Of(uint32_t message) const {
    std::vector<Sent> out;
    for (const Sent& s : log)
      if (s.message == message) out.push_back(s);
    return out;
  }
  std::vector<Sent> log;
  int32_t symmetryType = 4;
  ColourRecord colour;
  float paintParameter = 0.0f;
  ResultCode answer = kResultSuccess;
};

class ScriptServices : public CToolDocumentServices {
 public:
  int32_t GetScriptState(CCanvas*) override { return state; }
  float GetPlaybackAdjustedScale(CCanvas*) override { return scale; }
  ResultCode WriteModulationEvent(CCanvas*, int32_t row, int32_t toolId, uint32_t propertyId, float amount) override {
    events.push_back({row, toolId, propertyId, amount});
    return kResultSuccess;
  }
  struct Event {
    int32_t row;
    int32_t toolId;
    uint32_t propertyId;
    float amount;
  };
  // The stroke block as the recorder is handed it: 'S' start, 'P' a point,
  // 'E' the end.
  struct Recorded {
    char what;
    StrokePoint point;
    CToolBase* tool;
  };
  ResultCode RecordStrokeStart(CCanvas*, const StrokeStartRecord& record) override {
    recorded.push_back({'S', StrokePoint(record.sample), record.tool});
    starts.push_back({record.lookAhead.count, record.lastPoint, record.randomFirst, record.randomSecond});
    return kResultSuccess;
  }
  ResultCode RecordStrokeSample(CCanvas*, const StrokePoint& point, CToolBase* tool) override {
    recorded.push_back({'P', point, tool});
    return kResultSuccess;
  }
  ResultCode RecordStrokeEnd(CCanvas*, const StrokePoint& point, CToolBase* tool) override {
    recorded.push_back({'E', point, tool});
    return kResultSuccess;
  }
  // What a start record held besides its sample.
  struct Start {
    int32_t lookAhead;
    StrokePoint lastPoint;
    uint32_t randomFirst;
    uint32_t randomSecond;
  };
  std::string Kinds() const {
    std::string out;
    for (const Recorded& r : recorded) out.push_back(r.what);
    return out;
  }
  int32_t HasPaintTarget(CCanvas*) override { return snapsToGrid; }
  void SetChangeMark(CCanvas*) override { ++changeMarks; }
  ResultCode SnapPointToStencilEdge(CCanvas*, const StrokeSample& sample, vCArray<Vec2>* points,
                                    int32_t index) override {
    stencilIndexes.push_back(index);
    if (stencil.empty()) return points->Add(Vec2{sample.x, sample.y});
    for (const Vec2& p : stencil)
      if (points->Add(p) != kResultSuccess) return kResultOutOfMemory;
    return stencilAnswer;
  }
  void BeginEdgeSnap(CCanvas*, StrokeSample*, int32_t) override { ++guidesBegun; }
  void UpdateCursor(CCanvas*, const StrokeSample& sample, int32_t flag) override {
    cursors.push_back({sample, flag});
  }
  struct Cursor {
    StrokeSample sample;
    int32_t flag;
  };

  int32_t state = 0;
  float scale = 1.0f;
  std::vector<Event> events;
  std::vector<Recorded> recorded;
  std::vector<Start> starts;
  int32_t snapsToGrid = 0;
  int32_t changeMarks = 0;
  std::vector<Vec2> stencil;  // the points a stencil leads to; none: straight to the sample
  ResultCode stencilAnswer = kResultSuccess;
  std::vector<int32_t> stencilIndexes;
  int32_t guidesBegun = 0;
  std::vector<Cursor> cursors;
};

// The ids the tool lists, in order.
inline std::vector<uint32_t> ListedPropertyIds(CToolBase& tool) {
  ToolPropertyList list;
  EXPECT_EQ(kResultSuccess, tool.ListProperties(&list));
  std::vector<uint32_t> ids;
  for (int32_t i = 0; i < list.count; ++i) ids.push_back(list.data[i]->id);
  FreeToolProperties(&list);
  return ids;
}

struct ToolFixture : ::testing::Test {
  Receiver ui;
  Receiver backbone;
  ScriptServices script;

  void SetUp() override {
    SetGlobalUIManager(&ui);
    SetGlobalBackbone(&backbone);
    SetToolDocumentServices(&script);
    SymmetryCopyCount = 1;
    LayerRequestMark = 0;
    StrokeStateStash = ToolStrokeStash{};
  }
  void TearDown() override {
    SetGlobalUIManager(nullptr);
    SetGlobalBackbone(nullptr);
    SetToolDocumentServices(nullptr);
    SymmetryCopyCount = 1;
    LayerRequestMark = 0;
  }
  // Sends a message with a record to the tool.
  template <typename T>
  ResultCode Send(CToolBase& tool, uint32_t message, T* record, int32_t set) {
    const int64_t param = ParamFromPointer(record);
    return tool.HandleMessage(message, nullptr, ParamLow(param), ParamHigh(param), set);
  }
};

}  // namespace tool_test
