// The text layer events: a text layer the text tool added by a click, and a
// text layer's text (as RTF, one character a byte), place and turn.
//
//   TextLayerAutoAdded  Idx: i
//   TextLayer           Idx: i  Loc: (x, y)  Rot: r  Text: {
//                       {\rtf1\ansi\ansicpg1252 ...
//                       ...}
//                           }    // End of text layer text.
//
// The text block ends at the "}" that closes more braces than it opened; a
// brace behind an odd number of backslashes is text, not a group (RTF
// writes a literal brace as "\{" and a literal backslash as "\\").
#include <algorithm>
#include <string>

#include "app/canvas/canvas.h"
#include "app/document/script_manager.h"
#include "app/document/script_value_text.h"
#include "app/layers/layer_manager.h"
#include "app/layers/text_layer.h"
#include "framework/core/mem_file.h"
#include "framework/text/rich_text.h"
#include "framework/text/rtf_parser.h"

namespace {

using namespace script_msg;

constexpr uint32_t kMessageAddLayerAbove = 0xFF001035u;
constexpr uint32_t kMessageLayerListChanged = 0xFF001001u;
const char16_t* const kLead = u"\t \n\r";

vCString Signed(int32_t value) { return vCString(static_cast<int>(value)); }
vCString Pair(Vec2 point) { return vCString(u"(") + FormatFloatPair(point.x, point.y) + vCString(u")"); }

// One line of the text block into the memory file as UTF-16 units with CR LF.
ResultCode WriteUnitsLine(vCMemFile& out, const char16_t* units, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const ResultCode written = out.WriteUInt16(static_cast<uint16_t>(units[i]));
    if (written != kResultSuccess) return written;
  }
  const ResultCode cr = out.WriteUInt16(u'\r');
  return cr != kResultSuccess ? cr : out.WriteUInt16(u'\n');
}

}  // namespace

// ---- writing ----

ResultCode CScriptManager::WriteTextLayerAutoAdded(int32_t layer_index) {
  vCString line;
  MakeEventPrefix(line);
  line += vCString(u"\tCommandID: TextLayerAutoAdded\tIdx: ") + Signed(layer_index);
  return WriteEventLine(line);
}

ResultCode CScriptManager::WriteTextLayer(int32_t layer_index, Vec2 location, const uint8_t* rtf, int32_t length,
                                          float rotation) {
  // The layer's own event is this one: its notice is not sent.
  pendingToolNotice_ = 0;
  pendingToolParameter_ = -1;
  vCString line;
  MakeEventPrefix(line);
  line += vCString(u"\tCommandID: TextLayer\tIdx: ") + Signed(layer_index) + vCString(u"\tLoc: ") + Pair(location) +
          vCString(u"\tRot: ") + vCString(rotation) + vCString(u"\tText: {");
  ResultCode code = WriteEventLine(line);
  if (code != kResultSuccess) return code;
  // The RTF as it stands, one character a byte, without its terminating
  // zero; its own line ends are kept, and its last line is ended when the
  // writer left it open, so that the closing line stands on its own.
  if (rtf == nullptr || length < 0) length = 0;
  while (length > 0 && rtf[length - 1] == 0) --length;
  int32_t start = 0;
  for (int32_t i = 0; i < length && code == kResultSuccess; ++i) {
    const bool lineEnd = rtf[i] == '\r' && i + 1 < length && rtf[i + 1] == '\n';
    if (!lineEnd && i + 1 < length) continue;
    const int32_t end = lineEnd ? i : length;
    std::u16string text;
    for (int32_t k = start; k < end; ++k) text.push_back(static_cast<char16_t>(rtf[k]));
    code = WriteScriptLine(vCString(text.c_str()));
    if (lineEnd) ++i;
    start = i + 1;
  }
  if (code != kResultSuccess) return code;
  return WriteEventLine(vCString(u"    }    // End of text layer text."));
}

ResultCode CScriptManager::RecordTextLayer(int32_t index, float rotation, Vec2 anchor, const uint8_t* rtf,
                                           int32_t length) {
  return WriteTextLayer(index, anchor, rtf, length, rotation);
}

void CScriptManager::ClearPendingTextLayerEvent() {
  pendingToolNotice_ = 0;
  pendingToolParameter_ = -1;
}

void CScriptManager::MarkPendingTextLayerEvent(int32_t index) { SetPendingToolNotice(index); }

// ---- playback ----

ResultCode CScriptManager::ReadTextLayerAutoAdded(const vCString& text) {
  int32_t index = 0;
  (void)FindKeyReadIntegerValue(vCString(u"Idx:"), text, &index);
  CCanvas* canvas = nullptr;
  const int64_t answer = ParamFromPointer(&canvas);
  (void)SendToBackbone(kCurrentCanvas, this, ParamLow(answer), ParamHigh(answer));
  CLayerManager* layers = canvas != nullptr ? canvas->GetLayerManager() : nullptr;
  CLayerBase* there = layers != nullptr ? layers->GetLayer(index) : nullptr;
  if (there != nullptr && there->autoAdded != 0 && there->layerType != kLayerTypeText) {
    // The painting played on has the layer the click took: it becomes the
    // text layer, with its undo record.
    (void)canvas->RecordLayerAddedUndo(index, kLayerTypeText);
    layers->DeleteLayer(index);
    const ResultCode added = layers->AddLayer(1, 0, kLayerTypeText, index, 0);
    if (added != kResultSuccess) return added;
    (void)SendToUIManagerFlagged(kMessageLayerListChanged, this, 1, 0);
    return kResultSuccess;
  }
  if (index > 0) --index;
  // The layer manager reads the index the message points to.
  const int64_t below = ParamFromPointer(&index);
  const ResultCode selected = SendToBackboneFlagged(kCurrentLayer, this, ParamLow(below), ParamHigh(below));
  if (selected != kResultSuccess) return selected;
  return SendToBackboneFlagged(kMessageAddLayerAbove, this, kLayerTypeText, 0);
}

ResultCode CScriptManager::ReadTextLayer(const vCString& text) {
  int32_t index = 0;
  Vec2 location;
  float rotation = 0.0f;
  (void)FindKeyReadIntegerValue(vCString(u"Idx:"), text, &index);
  if (FindKeyReadPoint(vCString(u"Loc:"), text, &location) != 0) location = MapRecordedPoint(transform, location);
  if (FindKeyReadNumber(vCString(u"Rot:"), text, &rotation) != 0) rotation += transform.angle;
  const int32_t at = FindFieldKey(vCString(u"Text:"), text);
  if (at < 0) return kResultSuccess;
  vCString rest = text.Mid(at, text.GetLength() - at);
  rest.TrimLeftSet(vCString(kLead));
  if (rest.IsEmpty() || rest[0] != u'{') return kResultBadParameter;

  vCMemFile rtf;
  int32_t depth = 0;
  for (int32_t ended = 0; ended == 0;) {
    const ResultCode read = ReadNextLine();
    if (read != kResultSuccess) return read;
    const char16_t* units = line.text.c_str();
    const int32_t count = line.text.GetLength();
    int32_t escaped = 0;
    int32_t close = -1;
    for (int32_t i = 0; i < count && close < 0; ++i) {
      const char16_t c = units[i];
      if (c == u'\\') {
        escaped = escaped != 0 ? 0 : 1;
        continue;
      }
      if (escaped == 0) {
        if (c == u'{') ++depth;
        if (c == u'}' && --depth == -1) close = i;
      }
      escaped = 0;
    }
    const ResultCode written = WriteUnitsLine(rtf, units, close < 0 ? count : close);
    if (written != kResultSuccess) return written;
    if (close >= 0) {
      // The rest of the closing line stays the current text: its comment.
      line.text = line.text.Mid(close + 1, count - close - 1);
      ended = 1;
    }
  }
  (void)rtf.Rewind();
  CRichText richText;
  CRTFParser parser;
  const ResultCode parsed = parser.Parse(rtf, richText, 0);
  if (parsed != kResultSuccess) return parsed;
  const float factor = GetPlaybackAdjustedScale(transform);
  if (factor != 1.0f) {
    const ResultCode scaled = richText.ScaleFontSizes(factor);
    if (scaled != kResultSuccess) return scaled;
  }
  return ApplyTextLayerForScript(index, richText, location, rotation);
}

ResultCode CScriptManager::ApplyTextLayerForScript(int32_t index, const CRichText& text, Vec2 location,
                                                   float rotation) {
  CCanvas* canvas = nullptr;
  const int64_t answer = ParamFromPointer(&canvas);
  (void)SendToBackbone(kCurrentCanvas, this, ParamLow(answer), ParamHigh(answer));
  if (canvas == nullptr) return kResultCancelled;
  CLayerManager* layers = canvas->GetLayerManager();
  const int32_t count = layers->GetLayerCount();
  if (index >= count) {
    const ResultCode added = layers->AddLayer(1, 1, kLayerTypeText, count, 0);
    if (added != kResultSuccess) return added;
    (void)SendToUIManagerFlagged(kMessageLayerListChanged, this, 1, 0);
  }
  const int32_t at = std::min(index, layers->GetLayerCount() - 1);
  if (at < 0) return kResultBadParameter;
  CLayerBase* layer = layers->GetLayer(at);
  if (layer == nullptr) return kResultBadParameter;
  if (layer->autoAdded != 0 && layer->layerType == kLayerTypeText) {
    // A layer added for a click gives way to the text that was recorded.
    layers->DeleteLayer(at);
    const ResultCode added = layers->AddLayer(1, 1, kLayerTypeText, at, 0);
    if (added != kResultSuccess) return added;
    (void)SendToUIManagerFlagged(kMessageLayerListChanged, this, 1, 0);
    layer = layers->GetCurrentLayer();
  }
  auto* textLayer = layer != nullptr && layer->layerType == kLayerTypeText ? dynamic_cast<CTextLayer*>(layer) : nullptr;
  if (textLayer == nullptr) return kResultBadParameter;
  return textLayer->ApplyTextLayerEvent(rotation, text, location);
}
