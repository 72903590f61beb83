#pragma once
// CTN3ScriptRecorder (pane 129750): the dialog "Record Script" opens. It says
// what a recording is and offers one choice: whether the script plays only
// at the painting's size (feature flags 0xFFFF) or at any size (0x1034).
// Its Record button starts the front painting's recording with the record
// controls on screen.
//
// Main thread only.
#include <cstdint>

#include "app/ui/panes/pane.h"

namespace script_recorder {
inline constexpr int32_t kPaneId = 129750;
inline constexpr int32_t kText = 129751;
inline constexpr int32_t kOnlyThisSize = 129752;
inline constexpr uint32_t kRecordLabel = 0xB2D06064u;
inline constexpr uint32_t kCancelLabel = 0xB2D05E0Eu;
inline constexpr uint32_t kAnySizeFlags = 0x1034u;
inline constexpr uint32_t kThisSizeFlags = 0xFFFFu;
}  // namespace script_recorder

// The dialog's text with every "@" a line break.
vCString RecorderText(const vCString& text);

class CTN3ScriptRecorder : public CTN5Pane {
 public:
  CTN3ScriptRecorder();
  ~CTN3ScriptRecorder() override;

  ResultCode Build(int32_t setup_value, int32_t setup_record) override;
  ResultCode OnEndRequest(int64_t result) override;

  // The feature flags the choice gives.
  uint32_t ChosenFeatureFlags() const;
};
