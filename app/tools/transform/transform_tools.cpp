/*
 * Keeps the settings of tools that leave the canvas alone: a switch and a mode in each tool, and
 * two program-wide values shared by them all. Changes come in through SetProperty, a stored record
 * or a message. A mode set by property or record goes out to the backbone through AnnounceMode,
 * while the end of a transform sends a settings notice to the UI manager instead. The stroke
 * methods just report success, and the first and last of them also empty the caller's rectangle.
 */
#include "app/tools/transform/transform_tools.h"

#include <cmath>

#include "app/tools/base/tool_services.h"
#include "framework/core/stream.h"

int32_t TransformTargetSetting = -2;
int32_t TransformOverlaySwitch = 0;

namespace {

// Truncated toward zero; values beyond the int32 range keep to its ends.
int32_t TruncateToInt(float value) {
  if (std::isnan(value)) return 0;
  // INT32_MAX has no exact float and rounds up to 2147483648, so both ends are tested before the
  // cast, which would be undefined for a value out of range.
  if (value >= 2147483647.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace

CTransToolBase::CTransToolBase() { paintsOnCanvas = 0; }

// Puts the mode back to 0 without announcing it, and resets the values shared with the other
// transform tools too.
void CTransToolBase::ResetDefaults() {
  TransformTargetSetting = -2;
  optionSwitch = 0;
  notifyWord = 1;
  transformMode = 0;
  TransformOverlaySwitch = 0;
  CToolBase::ResetDefaults();
}

void CTransToolBase::AnnounceMode() { SendToBackboneFlagged(kMessageTransformModeChanged, this, transformMode, 0); }

ResultCode CTransToolBase::OnMessage(uint32_t message, vCCmdTarget* /*sender*/, int32_t low, int32_t high,
                                     int32_t set) {
  if (message == kMessageTransformEnded) {
    // A transform that ended while a document passed on a layer request goes
    // on as a transform of the layer with the overlay shown.
    const int32_t saved = notifyWord;
    // The flag is readable in notifyWord just while the notice below is sent; the saved value
    // returns afterwards.
    notifyWord = low;
    if (low != 0 && LayerRequestMark != 0) {
      transformMode = 2;
      TransformOverlaySwitch = 1;
    }
    SendToUIManagerFlagged(kMessageToolSettingsApplied, this, 0, 0);
    notifyWord = saved;
  } else if (message == kMessageOverlaySwitchExchange && (low != 0 || high != 0)) {
    // The caller's int32 is reached through an address split into two halves: a non-zero set
    // copies the switch out, zero copies the word in.
    auto* word = PointerFromParam<int32_t>(low, high);
    if (set != 0)
      *word = TransformOverlaySwitch;
    else
      TransformOverlaySwitch = *word;
  }
  return kResultSuccess;
}

ResultCode CTransToolBase::WriteToolSettings(vCStream* stream) {
  ResultCode code = stream->WriteInt32(optionSwitch);
  if (code == kResultSuccess) code = stream->WriteInt32(transformMode);
  return code;
}

ResultCode CTransToolBase::ReadToolSettings(vCStream* stream, int64_t length) {
  const int64_t start = stream->GetPosition();
  int32_t word = 0;
  ResultCode code = stream->ReadInt32(word);
  if (code != kResultSuccess) return code;
  optionSwitch = word != 0 ? 1 : 0;
  // A block of 4 bytes ends after the switch, and the mode then stays as it was.
  if (stream->GetPosition() - start < length) {
    int32_t mode = 0;
    code = stream->ReadInt32(mode);
    if (code != kResultSuccess) return code;
    if (mode < 3) {
      transformMode = mode;
      AnnounceMode();
    }
  }
  // The switch is an option of the moment, never taken over from a record.
  optionSwitch = 0;
  RebuildBrush();
  return kResultSuccess;
}

ResultCode CTransToolBase::ListProperties(ToolPropertyList* list) {
  return AddToolProperty(list, kPropertyOptionSwitch, kToolPropertyToggle);
}

ResultCode CTransToolBase::SetProperty(uint32_t id, float value) {
  switch (id) {
    case kPropertyTransformMode: {
      // Compared after truncation: 1.7 sets mode 1, and a following 1.2 is no change and announces
      // nothing.
      const int32_t mode = TruncateToInt(value);
      if (mode != transformMode) {
        transformMode = mode;
        AnnounceMode();
      }
      break;
    }
    case kPropertyOptionSwitch:
      optionSwitch = value != 0.0f ? 1 : 0;
      break;
    case kPropertyTransformOverlay:
      TransformOverlaySwitch = value != 0.0f ? 1 : 0;
      // The message carries transformMode, not the switch, which receivers read from the global.
      AnnounceMode();
      break;
    default:
      break;
  }
  return kResultSuccess;
}

float CTransToolBase::GetProperty(uint32_t id) {
  switch (id) {
    case kPropertyTransformMode:
      return static_cast<float>(transformMode);
    case kPropertyOptionSwitch:
      return optionSwitch != 0 ? 1.0f : 0.0f;
    case kPropertyTransformOverlay:
      return TransformOverlaySwitch != 0 ? 1.0f : 0.0f;
    default:
      return 0.0f;
  }
}

ResultCode CTransToolBase::StrokeBegin(CanvasOpRecord* /*target*/, Rect* rect) {
  if (rect != nullptr) *rect = Rect{};
  return kResultSuccess;
}

ResultCode CTransToolBase::StrokeContinue(CanvasOpRecord* /*target*/, Rect* /*rect*/) { return kResultSuccess; }

ResultCode CTransToolBase::StrokeEnd(CanvasOpRecord* /*target*/, Rect* rect) {
  if (rect != nullptr) *rect = Rect{};
  return kResultSuccess;
}
