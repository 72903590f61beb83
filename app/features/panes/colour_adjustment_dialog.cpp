/*
 * Holds one set of colour parameters and carries it from the controls to the layer. Control
 * changes go through SetParameter, which restarts the preview, and ComputeAdjustment makes the
 * cells from the held values. Applying packs the values into a byte record, which SendApplyMessage
 * gives first to the undo history and then to the backbone. The layer is changed when
 * OnAdjustmentMessage receives that record. Script replay joins the same path at SendApplyMessage
 * and redo joins it at the message, so the record decides the result, whatever the dialog held
 * before.
 */
#include "app/features/panes/colour_adjustment_dialog.h"

#include <cstring>

#include "app/canvas/canvas.h"
#include "app/document/document.h"
#include "app/layers/paint_layer.h"
#include "app/ui/controls/slider.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/colour_record.h"

namespace {

using namespace colour_adjustment;

// Shifting rather than copying memory keeps the byte order the same on any machine: 0x00000102 is
// stored as 02 01 00 00.
void PutWord(uint8_t* at, uint32_t word) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(word >> (8 * i));
}
uint32_t GetWord(const uint8_t* at) {
  uint32_t word = 0;
  // The cast comes before the shift because a byte would otherwise widen to a signed int, and a
  // top byte of 0x80 or more would run into its sign bit.
  for (int i = 0; i < 4; ++i) word |= static_cast<uint32_t>(at[i]) << (8 * i);
  return word;
}
// Stores the float's bit pattern, not a rounded number, so that GetFloat gives back the identical
// value. 1.0 is 0x3F800000 and becomes 00 00 80 3F.
void PutFloat(uint8_t* at, float value) {
  uint32_t word = 0;
  std::memcpy(&word, &value, sizeof word);
  PutWord(at, word);
}
float GetFloat(const uint8_t* at) {
  const uint32_t word = GetWord(at);
  float value = 0.0f;
  std::memcpy(&value, &word, sizeof value);
  return value;
}

// A slider's position 0..1 and the parameter -1..1 it stands for.
float ParameterOf(float position) { return 2.0f * position - 1.0f; }
// Inverse of ParameterOf: the neutral parameter 0 sits at position 0.5, and 0.5 sits at 0.75.
// Neither function clamps.
float PositionOf(float parameter) { return (parameter + 1.0f) * 0.5f; }

// %g keeps six significant digits, so 1/3 is written as 0.333333; the byte record keeps the full
// float.
vCString Number(float value) {
  char16_t text[32] = {};
  FormatWide(text, 32, u"%g", static_cast<double>(value));
  return vCString(text);
}

vCString YesNo(int32_t flag) { return vCString(flag != 0 ? u"YES" : u"NO"); }

}  // namespace

// The caller must supply at least kRecordBytes: the last field starts at 32 and ends at 36. The
// offsets must stay in step with ReadColourAdjustmentRecord.
void WriteColourAdjustmentRecord(const ColourAdjustmentRecord& record, uint8_t* bytes) {
  const ColourAdjustment& p = record.parameters;
  PutWord(bytes, static_cast<uint32_t>(record.layerIndex));
  PutWord(bytes + 4, static_cast<uint32_t>(kAdjustmentColour));
  PutFloat(bytes + 8, p.contrast);
  PutFloat(bytes + 12, p.brightness);
  PutFloat(bytes + 16, p.saturation);
  PutFloat(bytes + 20, p.hueShift);
  PutWord(bytes + 24, static_cast<uint32_t>(record.flatten));
  PutWord(bytes + 28, static_cast<uint32_t>(p.colourize));
  PutFloat(bytes + 32, p.hue);
}

ResultCode ReadColourAdjustmentRecord(const uint8_t* bytes, ColourAdjustmentRecord* record) {
  if (bytes == nullptr || record == nullptr) return kResultBadParameter;
  // The id is tested before anything is stored, so a refused record leaves the caller's fields as
  // they were.
  if (static_cast<int32_t>(GetWord(bytes + 4)) != kAdjustmentColour) return kResultBadParameter;
  record->layerIndex = static_cast<int32_t>(GetWord(bytes));
  ColourAdjustment& p = record->parameters;
  p.contrast = GetFloat(bytes + 8);
  p.brightness = GetFloat(bytes + 12);
  p.saturation = GetFloat(bytes + 16);
  p.hueShift = GetFloat(bytes + 20);
  // Any nonzero word counts as on and is reduced to 1, so the flags held afterwards are 0 or 1.
  record->flatten = GetWord(bytes + 24) != 0 ? 1 : 0;
  p.colourize = GetWord(bytes + 28) != 0 ? 1 : 0;
  p.hue = GetFloat(bytes + 32);
  return kResultSuccess;
}

// Fields are stored as they are read, so a failure part way leaves the earlier ones changed.
// ReplayScriptLine therefore reads into a local record.
ResultCode ReadColourAdjustmentLine(CScriptManager* script, const vCString& line, ColourAdjustmentRecord* record) {
  if (script == nullptr || record == nullptr) return kResultBadParameter;
  ColourAdjustment& p = record->parameters;
  struct Field {
    const char16_t* key;
    float* number;
    int32_t* flag;
  };
  // Each row sets exactly one of the two pointers, and that choice picks the parser below. The
  // colon belongs to the key: without it, "Colourize" would also match the start of "Colourize
  // Hue:".
  const Field fields[] = {
      {u"Contrast:", &p.contrast, nullptr},     {u"Brightness:", &p.brightness, nullptr},
      {u"Saturation:", &p.saturation, nullptr}, {u"Hue Shift:", &p.hueShift, nullptr},
      {u"Flatten:", nullptr, &record->flatten}, {u"Colourize:", nullptr, &p.colourize},
      {u"Colourize Hue:", &p.hue, nullptr},
  };
  for (const Field& field : fields) {
    const int32_t at = CAdjustmentDlgBase::FindScriptKey(line, field.key);
    // An absent key is no error; the value the caller put in the record stands.
    if (at < 0) continue;
    float value = 0.0f;
    const ResultCode code = field.number != nullptr ? script->ReadNumberField(&value, line, at)
                                                    : script->ReadExpressionField(&value, line, at);
    if (code != kResultSuccess) return code;
    if (field.number != nullptr) {
      *field.number = value;
    } else {
      *field.flag = value != 0.0f ? 1 : 0;
    }
  }
  return kResultSuccess;
}

CContrastDlg::CContrastDlg() : CAdjustmentDlgBase(kPaneId) {}

CContrastDlg::~CContrastDlg() = default;

ResultCode CContrastDlg::Setup(int32_t, int32_t, int32_t setup_value, int32_t) {
  // The hue outlives the reset, so there is one to fall back on when no current colour is
  // supplied.
  const float hue = adjustment_.hue;
  adjustment_ = ColourAdjustment();
  adjustment_.hue = hue;
  flatten_ = 0;
  ColourRecord colour;
  const int64_t asked = ParamFromPointer(&colour);
  colour.alpha = 1.0f;
  // A negative hue marks "no answer". If the backbone leaves it alone, the test below fails and
  // the earlier hue stays.
  colour.hue = -1.0f;
  (void)SendToBackbone(adjustment::kCurrentColour, this, ParamLow(asked), ParamHigh(asked));
  if (colour.hue >= 0.0f) adjustment_.hue = colour.hue;
  return CheckLayerAndPrepare(setup_value, 0);
}

void CContrastDlg::BuildParameterControls() {
  if (GetAppUIManager() == nullptr) return;
  // The creator's range runs from -100 to 100, but the value passed with each slider is the 0 to 1
  // position from GetParameter, so an untouched slider starts at 0.5.
  CTN4SliderCreator creator(-1, 0, 1, -100.0f, 100.0f);
  creator.centred = 1;
  const int32_t sliders[] = {kBrightness, kContrast, kHueShift, kSaturation};
  for (int32_t id : sliders) {
    float value = 0.0f;
    (void)GetParameter(id, &value);
    (void)AddSliderControl(id, creator, value);
  }
  (void)AddToggleControl(kFlatten, flatten_);
  (void)AddToggleControl(kColourize, adjustment_.colourize);
  // Tab goes round the four sliders.
  CTN4Slider* ring[4] = {};
  for (int32_t i = 0; i < 4; ++i) ring[i] = dynamic_cast<CTN4Slider*>(FindParameterControl(sliders[i]));
  // Adding 3 modulo 4 steps back one place without going negative: slider 0 gets 1 as next and 3
  // as previous. A slider that was not found is skipped.
  for (int32_t i = 0; i < 4; ++i) {
    if (ring[i] == nullptr) continue;
    ring[i]->SetNextSlider(ring[(i + 1) % 4]);
    ring[i]->SetPreviousSlider(ring[(i + 3) % 4]);
  }
}

ResultCode CContrastDlg::GetParameter(int32_t id, float* value) {
  if (value == nullptr) return kResultBadParameter;
  switch (id) {
    case kBrightness: *value = PositionOf(adjustment_.brightness); return kResultSuccess;
    case kContrast: *value = PositionOf(adjustment_.contrast); return kResultSuccess;
    case kHueShift: *value = PositionOf(adjustment_.hueShift); return kResultSuccess;
    case kSaturation: *value = PositionOf(adjustment_.saturation); return kResultSuccess;
    case kFlatten: *value = flatten_ != 0 ? 1.0f : 0.0f; return kResultSuccess;
    case kColourize: *value = adjustment_.colourize != 0 ? 1.0f : 0.0f; return kResultSuccess;
    // For an id that is not a parameter, the caller's value is left untouched.
    default: return kResultHandled;
  }
}

// Takes slider positions, not parameters: 0.75 stores 0.5. A toggle is on only at exactly 1. An
// unknown id changes nothing, yet the preview still restarts.
ResultCode CContrastDlg::SetParameter(int32_t id, float value) {
  switch (id) {
    case kBrightness: adjustment_.brightness = ParameterOf(value); break;
    case kContrast: adjustment_.contrast = ParameterOf(value); break;
    case kHueShift: adjustment_.hueShift = ParameterOf(value); break;
    case kSaturation: adjustment_.saturation = ParameterOf(value); break;
    case kFlatten: flatten_ = value == 1.0f ? 1 : 0; break;
    case kColourize: adjustment_.colourize = value == 1.0f ? 1 : 0; break;
    default: break;
  }
  return RestartPreview();
}

ResultCode CContrastDlg::ComputeAdjustment(CLayer* target, CLayer* source, Rect rect, int32_t) {
  if (target == nullptr || source == nullptr) return kResultBadParameter;
  // Without flatten the result is worked out from the source's cells. With it the colours come
  // from the rendered image instead, which must exist by then; the source is checked for null but
  // not read.
  if (flatten_ == 0) return AdjustCellRect(&target->cells, &source->cells, rect, adjustment_);
  if (rendered_layer_ == nullptr) return kResultBadParameter;
  return AdjustCellRectFromImage(&target->cells, rendered_layer_, rect, adjustment_);
}

ResultCode CContrastDlg::SendApplyMessage() {
  ColourAdjustmentRecord record;
  record.layerIndex = layer_index_;
  record.parameters = adjustment_;
  record.flatten = flatten_;
  uint8_t bytes[kRecordBytes] = {};
  WriteColourAdjustmentRecord(record, bytes);
  // Undo is recorded before the message goes out, and a failure stops here, so the layer is not
  // changed without an undo step. History and message get the same bytes, which lets a redo repeat
  // the same values.
  const ResultCode recorded = RecordAdjustmentUndo(layer_index_, kApplyMessage, bytes, kRecordBytes);
  if (recorded != kResultSuccess) return recorded;
  // The message carries the address of a local array, so a receiver must read the record during
  // the call and not keep the pointer.
  const int64_t param = ParamFromPointer(bytes);
  return SendToBackboneFlagged(kApplyMessage, this, ParamLow(param), ParamHigh(param));
}

void CContrastDlg::WriteScriptLine() {
  CScriptManager* script = RecordingScript();
  if (script == nullptr) return;
  // The keys must match the table in ReadColourAdjustmentLine exactly, or a replay would pass over
  // the field and use its default. A contrast of 0.5 adds a tab and "Contrast: 0.5".
  vCString line = ScriptLineStart(script, kAdjustmentColour);
  line += vCString(u"\tContrast: ") + Number(adjustment_.contrast);
  line += vCString(u"\tBrightness: ") + Number(adjustment_.brightness);
  line += vCString(u"\tSaturation: ") + Number(adjustment_.saturation);
  line += vCString(u"\tHue Shift: ") + Number(adjustment_.hueShift);
  line += vCString(u"\tFlatten: ") + YesNo(flatten_);
  line += vCString(u"\tColourize: ") + YesNo(adjustment_.colourize);
  line += vCString(u"\tColourize Hue: ") + Number(adjustment_.hue);
  (void)script->WriteEventLine(line);
}

ResultCode CContrastDlg::ReplayScriptLine(int32_t layer_index, const vCString& line) {
  CCanvas* canvas = FrontCanvas();
  CScriptManager* script = canvas != nullptr && canvas->document != nullptr ? canvas->document->scriptManager : nullptr;
  // With no front canvas, document or script manager there is nothing to play, and this counts as
  // success.
  if (script == nullptr) return kResultSuccess;
  layer_index_ = layer_index;
  ResultCode code = PrepareAffectedArea();
  if (code != kResultSuccess) return code;
  const float hue = adjustment_.hue;
  // Values left from earlier use must not leak into fields the line omits, so all but the hue
  // return to their defaults before they seed the record.
  adjustment_ = ColourAdjustment();
  adjustment_.hue = hue;
  flatten_ = 0;
  ColourAdjustmentRecord record;
  record.layerIndex = layer_index;
  record.parameters = adjustment_;
  code = ReadColourAdjustmentLine(script, line, &record);
  if (code != kResultSuccess) return code;
  adjustment_ = record.parameters;
  flatten_ = record.flatten;
  // Sending the message instead of changing the layer here gives a replayed line its undo step.
  return SendApplyMessage();
}

ResultCode CContrastDlg::OnAdjustmentMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                             int32_t set) {
  const int64_t param = JoinParam(low, high);
  switch (message) {
    case kApplyMessage: {
      if (set == 0 || param == 0) return kResultSuccess;
      ColourAdjustmentRecord record;
      // A record with another adjustment's id fails to read and is answered with plain success,
      // not handled, before any held value changes.
      if (ReadColourAdjustmentRecord(PointerFromParam<const uint8_t>(low, high), &record) != kResultSuccess) {
        return kResultSuccess;
      }
      layer_index_ = record.layerIndex;
      adjustment_ = record.parameters;
      flatten_ = record.flatten;
      const ResultCode applied = ApplyToLayer();
      // A redo is the undo history's own step: the script already holds the
      // application, and the redo command besides.
      CCanvas* canvas = FrontCanvas();
      const bool redo = canvas != nullptr && canvas->document != nullptr &&
                        sender == static_cast<vCCmdTarget*>(&canvas->document->undoManager);
      // A line is written only after the layer really changed; a failed application is still
      // answered as handled.
      if (applied == kResultSuccess && !redo) WriteScriptLine();
      return kResultHandled;
    }
    case adjustment::kReplayMessage: {
      const auto* replay = PointerFromParam<const AdjustmentReplayRecord>(low, high);
      if (set == 0 || replay == nullptr || replay->line == nullptr || replay->adjustmentId != kAdjustmentColour) {
        return kResultSuccess;
      }
      // A line without its layer does nothing.
      if (replay->layerIndex < 0) return kResultHandled;
      (void)ReplayScriptLine(replay->layerIndex, *replay->line);
      return kResultHandled;
    }
    case adjustment::kYesNoAnswer: {
      auto* question = dynamic_cast<CTN5Pane*>(sender);
      // Other yes/no questions may send this same message, so the pane's title id tells whether
      // the answer belongs here.
      if (question == nullptr || question->titleStringId != adjustment::kRasteriseQuestion) return kResultSuccess;
      // Only 1 means yes. Any other answer is used up without touching the layer.
      if (param != 1) return kResultHandled;
      // The layer is rasterised first and the show command follows, so the panel is asked for
      // again once the conversion has been requested.
      SendToBackboneFlagged(adjustment::kRasteriseLayer, this, layer_index_, 0);
      if (CTN3UIManager* ui = GetAppUIManager()) (void)ui->ExecuteCommand(kShowCommand, 0, 0, nullptr, 0);
      return kResultHandled;
    }
    case adjustment::kColourChanged: {
      const auto* colour = PointerFromParam<const ColourRecord>(low, high);
      // A hidden dialog ignores colour changes, since Setup asks for the current colour anyway.
      if (colour == nullptr || !IsShown()) return kResultSuccess;
      adjustment_.hue = colour->hue;
      (void)RestartPreview();
      return kResultSuccess;
    }
    default:
      return kResultSuccess;
  }
}
