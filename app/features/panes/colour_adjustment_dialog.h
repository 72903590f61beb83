#pragma once
// CContrastDlg (pane 122121, "Show Colour Adjustment Panel"): brightness,
// contrast, hue shift and saturation of the current paint layer, with grey
// paint coloured by the current colour's hue ("Colourize") and the lit
// colours taken in place of the paint's relief ("Flatten"). The dialog base
// (adjustment_dialog_base.h) previews, confines to the selection, applies
// with undo and writes the script line; this dialog adds the parameters and
// the colour arithmetic (adjustments/colour_adjustment.h).
//
// The apply message 0xFF001113 carries the record below, written byte by
// byte (little-endian): layer index (i32), adjustment id 0 (i32), contrast,
// brightness, saturation, hue shift (four f32), flatten (i32), colourize
// (i32), the hue colourize gives (f32). The hue is stored so that redo and
// replay give the pixels the application gave; a script line without it
// takes the hue the dialog holds.
//
// Main thread only.
#include <cstdint>

#include "app/features/adjustments/colour_adjustment.h"
#include "app/features/panes/adjustment_dialog_base.h"

namespace colour_adjustment {
inline constexpr int32_t kPaneId = 122121;
inline constexpr uint32_t kApplyMessage = 0xFF001113u;
inline constexpr uint32_t kShowCommand = 0xB2DFA0B7u;
inline constexpr int32_t kRecordBytes = 36;
// The parameters, also their controls' ids.
inline constexpr int32_t kBrightness = static_cast<int32_t>(0xB2D05F94u);
inline constexpr int32_t kContrast = static_cast<int32_t>(0xB2D05F95u);
inline constexpr int32_t kSaturation = static_cast<int32_t>(0xB2D05F96u);
inline constexpr int32_t kHueShift = static_cast<int32_t>(0xB2D05F97u);
inline constexpr int32_t kFlatten = static_cast<int32_t>(0xB2D05F98u);
inline constexpr int32_t kColourize = static_cast<int32_t>(0xB2D05F99u);
}  // namespace colour_adjustment

// The apply record's fields.
struct ColourAdjustmentRecord {
  int32_t layerIndex = -1;
  ColourAdjustment parameters;
  int32_t flatten = 0;
};
void WriteColourAdjustmentRecord(const ColourAdjustmentRecord& record, uint8_t* bytes);
// 6 for a record of another adjustment.
ResultCode ReadColourAdjustmentRecord(const uint8_t* bytes, ColourAdjustmentRecord* record);

// The fields of a played "LayerAdjustment" line read over the record, which
// keeps what the line does not give (the replay's defaults, and the hue the
// dialog holds): numbers for "Contrast:", "Brightness:", "Saturation:",
// "Hue Shift:" and "Colourize Hue:", flags (YES, NO or any expression) for
// "Flatten:" and "Colourize:". A field that cannot be read answers its
// failure.
ResultCode ReadColourAdjustmentLine(CScriptManager* script, const vCString& line, ColourAdjustmentRecord* record);

class CContrastDlg : public CAdjustmentDlgBase {
 public:
  CContrastDlg();
  ~CContrastDlg() override;

  // The layer index is the set-up value: the parameters start at 0 and the
  // hue is the current colour's; then the base's checks. No preview starts
  // before the first change.
  ResultCode Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) override;

  void BuildParameterControls() override;
  ResultCode OnAdjustmentMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                 int32_t set) override;
  ResultCode GetParameter(int32_t id, float* value) override;
  ResultCode SetParameter(int32_t id, float value) override;
  ResultCode SendApplyMessage() override;
  ResultCode ComputeAdjustment(CLayer* target, CLayer* source, Rect rect, int32_t preview) override;

  // A "LayerAdjustment" line of this adjustment played: its fields (missing
  // ones at their defaults) applied to the layer, with undo.
  ResultCode ReplayScriptLine(int32_t layer_index, const vCString& line);

  const ColourAdjustment& GetAdjustment() const { return adjustment_; }
  int32_t GetFlatten() const { return flatten_; }

 private:
  void WriteScriptLine();
  ColourAdjustment adjustment_;
};
