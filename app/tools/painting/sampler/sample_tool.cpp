// The colour sampler's settings; the sampling itself is the canvas's.
#include "app/tools/painting/sampler/sample_tool.h"

#include <cmath>

#include "app/canvas/canvas.h"
#include "framework/core/stream.h"

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;

// Any value other than 0 switches on, so 0.5 and -1 both give 1. NaN compares unequal to 0 and
// gives 1 too.
int32_t Switch(float value) { return value != 0.0f ? 1 : 0; }

}  // namespace

CSampleTool::CSampleTool() {
  toolId = kToolSampleId;
  size = 0.0f;
}

// A size of 0 is an area of one cell. The base's reset runs after the sampler's own values are
// set.
void CSampleTool::ResetDefaults() {
  size = 0.0f;
  currentLayerOnly = 0;
  sampleWithLighting = 1;
  takeHue = 1;
  takeLightness = 1;
  takeSaturation = 1;
  takePaintParameter = 1;
  CToolBase::ResetDefaults();
}

ResultCode CSampleTool::SetSize(float value) {
  // Lower bound first, so that NaN takes it.
  size = !(value >= 0.0f) ? 0.0f : (value > 1.0f ? 1.0f : value);
  // Runs even if the clamped size equals the old one, and its code becomes the result.
  return MarkChanged();
}

float CSampleTool::GetSizeInPixels(const StrokeSample* /*sample*/) {
  // Setting the lowest bit raises an even count to the next odd one, so the square has a centre
  // cell. Size 0.5 gives 24.5, cut to 24, then 25; size 0 gives 1, and size 1 gives 49, which is
  // odd already. The sample isn't read and may be null.
  return static_cast<float>(static_cast<int32_t>(size * 49.0f) | 1);
}

float CSampleTool::GetStylusDirection(float /*unused*/) {
  if (canvas == nullptr) return 0.0f;
  // The rotation counts in whole turns: 0.25 gives 0.75 of a turn, about 4.71 radians. An
  // unrotated canvas gives a full turn, the same direction as 0.
  return (1.0f - canvas->rotation) * kTwoPi;
}

ResultCode CSampleTool::RebuildBrush() { return kResultSuccess; }
float CSampleTool::GetMinSize() { return 1.0f; }
float CSampleTool::GetMaxSize() { return 49.0f; }
float CSampleTool::GetDabSpacing(float /*sizeInPixels*/) { return 1.0f; }
void CSampleTool::PaintDab(CPaintCell* /*cell*/, int32_t /*grain*/, const Vec2* /*coordinates*/, float /*width*/,
                           int32_t /*coverage*/) {}

ResultCode CSampleTool::OnMessage(uint32_t message, vCCmdTarget* /*sender*/, int32_t /*low*/, int32_t /*high*/,
                                  int32_t /*set*/) {
  // The value sent is the size field, not the message's own parameters, so the field must already
  // hold the new size when this runs.
  if (message == kMessageToolSize) {
    // The pair lives on the stack and only its address travels, split into two halves. The
    // receiver has to read it during the call.
    ToolPropertyPair pair{kPropertySampleArea, size};
    const int64_t param = ParamFromPointer(&pair);
    SendToUIManagerFlagged(kMessageToolProperty, this, ParamLow(param), ParamHigh(param));
  }
  return kResultSuccess;
}

ResultCode CSampleTool::ListProperties(ToolPropertyList* list) {
  if (list == nullptr) return kResultSuccess;
  struct Entry {
    uint32_t id;
    int32_t kind;
  };
  const Entry separator{kPropertySeparator, kToolPropertySeparator};
  // At most nine entries are used: six controls, two separators and the paint parameter's switch.
  // Adding more than one needs a larger array.
  Entry entries[10];
  int32_t n = 0;
  entries[n++] = {kPropertySampleCurrentLayerOnly, kToolPropertyToggle};
  entries[n++] = {kPropertySampleRelief, kToolPropertyToggle};
  entries[n++] = separator;
  entries[n++] = {kPropertySampleArea, kToolPropertySlider};
  entries[n++] = separator;
  entries[n++] = {kPropertyTakeHue, kToolPropertyToggle};
  entries[n++] = {kPropertyTakeLightness, kToolPropertyToggle};
  entries[n++] = {kPropertyTakeSaturation, kToolPropertyToggle};
  // The paint parameter of a lit sample would be the lighting's, not the paint's.
  if (sampleWithLighting == 0) entries[n++] = {kPropertyTakePaintParameter, kToolPropertyToggle};
  for (int32_t i = 0; i < n; ++i) {
    // The first failure ends the loop, and the entries added before it are not taken back here.
    const ResultCode code = AddToolProperty(list, entries[i].id, entries[i].kind);
    if (code != kResultSuccess) return code;
  }
  return kResultSuccess;
}

ResultCode CSampleTool::SetProperty(uint32_t id, float value) {
  switch (id) {
    case kPropertySampleCurrentLayerOnly: currentLayerOnly = Switch(value); break;
    case kPropertySampleRelief:
      sampleWithLighting = Switch(value);
      // This switch decides whether ListProperties includes the paint parameter, so the UI manager
      // is told that the set of properties changed. The message goes out even when the value stays
      // the same.
      SendToUIManagerFlagged(kMessageToolPropertiesChanged, this, static_cast<int32_t>(kPropertySampleRelief), -1);
      break;
    case kPropertyTakeHue: takeHue = Switch(value); break;
    case kPropertyTakeLightness: takeLightness = Switch(value); break;
    case kPropertyTakeSaturation: takeSaturation = Switch(value); break;
    case kPropertyTakePaintParameter: takePaintParameter = Switch(value); break;
    case kPropertySampleArea:
    // Both ids reach the same field, and the clamping is left to SetSize.
    case kPropertyToolSize: SetSize(value); break;
    default: break;
  }
  return kResultSuccess;
}

float CSampleTool::GetProperty(uint32_t id) {
  switch (id) {
    case kPropertySampleCurrentLayerOnly: return static_cast<float>(currentLayerOnly);
    case kPropertySampleRelief: return static_cast<float>(sampleWithLighting);
    case kPropertyTakeHue: return static_cast<float>(takeHue);
    case kPropertyTakeLightness: return static_cast<float>(takeLightness);
    case kPropertyTakeSaturation: return static_cast<float>(takeSaturation);
    case kPropertyTakePaintParameter: return static_cast<float>(takePaintParameter);
    case kPropertySampleArea:
    case kPropertyToolSize: return size;
    default: return 0.0f;
  }
}

ResultCode CSampleTool::WriteToolSettings(vCStream* stream) {
  if (stream == nullptr) return kResultBadParameter;
  // This order is the stored format, 6 x 4 = 24 bytes, and ReadToolSettings depends on it. Moving
  // a switch would give old blocks a different meaning.
  const int32_t switches[6] = {currentLayerOnly, sampleWithLighting, takeHue,
                               takeLightness,    takeSaturation,     takePaintParameter};
  for (int32_t value : switches) {
    const ResultCode code = stream->WriteInt32(value);
    if (code != kResultSuccess) return code;
  }
  return kResultSuccess;
}

ResultCode CSampleTool::ReadToolSettings(vCStream* stream, int64_t length) {
  if (stream == nullptr) return kResultBadParameter;
  const int64_t start = stream->GetPosition();
  // Counts from where the block starts, since the stream may hold other data before it. With a
  // length of 8, the two reads below bring the count to 8, which is no longer inside, so the other
  // four switches keep their values.
  const auto inside = [&] { return stream->GetPosition() - start < length; };
  // An older sampler's record holds only the first two switches.
  if (inside()) {
    ResultCode code = stream->ReadBool(currentLayerOnly);
    if (code == kResultSuccess) code = stream->ReadBool(sampleWithLighting);
    // A switch read before the failure keeps its new value.
    if (code != kResultSuccess) return code;
  }
  if (inside()) {
    ResultCode code = stream->ReadBool(takeHue);
    if (code == kResultSuccess) code = stream->ReadBool(takeLightness);
    if (code == kResultSuccess) code = stream->ReadBool(takeSaturation);
    if (code == kResultSuccess) code = stream->ReadBool(takePaintParameter);
    if (code != kResultSuccess) return code;
  }
  return kResultSuccess;
}
