// The sticker events: a sticker placed from a sheet, a placed sticker's
// parameters changed, its transform done on the pane or overlay, and its
// deletion. Written by the sticker manager and the sticker layers while the
// front document records (through the layers' recorder); played back onto
// the painting played on through the sticker manager and the sticker layers.
//
//   StickerAdded   Sheet ID: { 32 hexadecimal digits }  Idx  Loc  Scale: (s, s)
//                  Rot  Shadow
//   StickerParam   LayerIdx  StickerIdx  Loc  Scale  Rot  VarH  VarL  VarS  VarA
//                  ShadowColour  ShadowRad  ShadowOff
//   StickerXForm   Idx  Scale: (sx, sy)  Rot  Off  MirH  MirV   (the current layer's)
//   StickerDelete  LayerIdx  StickerIdx
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/document/script_manager.h"
#include "app/document/script_value_text.h"
#include "app/layers/sticker_layer.h"
#include "app/layers/sticker_sheet.h"

namespace {

using namespace script_msg;

// Its parameters are the two halves of a pointer to a StickerSheetQuery, as PlaceStickerForScript
// splits it.
constexpr uint32_t kMessagePlaceSticker = 0xFF001100u;
constexpr uint32_t kMessagePlaySound = 0xFF000024u;
constexpr int32_t kStickerPlacedSound = 6;
// Sent with 1 as its first parameter after a played sticker has been placed; a failed placing
// returns before it.
constexpr uint32_t kMessageEndTransform = 0xFF001147u;
constexpr int32_t kSheetIdDigits = 2 * kStickerGuidBytes;
// The blanks ReadSheetId strips from both ends of the text between the braces. One left in the
// middle still fails the length or digit test.
const char16_t* const kLead = u"\t \n\r";

vCString Signed(int32_t value) { return vCString(static_cast<int>(value)); }
// The parentheses are added here and FormatFloatPair supplies the rest, so 120.5 and -4 become
// "(120.5, -4)".
vCString Pair(float x, float y) { return vCString(u"(") + FormatFloatPair(x, y) + vCString(u")"); }

// Holds a scale within 0.001 to 1000. The lower test is written negated so that NaN, which fails
// every comparison, also ends as 0.001. 0 and negative values give 0.001, 5000 gives 1000.
float HeldScale(float value) { return !(value >= 0.001f) ? 0.001f : value > 1000.0f ? 1000.0f : value; }

// The sheet's id: two upper-case hexadecimal digits a byte, in byte order.
vCString SheetIdText(const uint8_t* guid) {
  static const char16_t kDigits[] = u"0123456789ABCDEF";
  // One element more than the digits: the loop never writes it, so it stays zero and ends the
  // string for vCString.
  char16_t text[kSheetIdDigits + 1] = {};
  for (int32_t i = 0; i < kStickerGuidBytes; ++i) {
    // High half first: 0x1F becomes "1" then "F". ReadSheetId relies on the same order.
    text[2 * i] = kDigits[guid[i] >> 4];
    text[2 * i + 1] = kDigits[guid[i] & 0xF];
  }
  return vCString(text);
}

// The 16 bytes of the id between the braces after the key; false unless
// they are exactly 32 hexadecimal digits (blanks around them allowed).
bool ReadSheetId(const vCString& text, int32_t keyEnd, uint8_t (&guid)[kStickerGuidBytes]) {
  const int32_t length = text.GetLength();
  int32_t open = keyEnd;
  while (open < length && text[open] != u'{') ++open;
  if (open >= length) return false;
  int32_t close = open + 1;
  while (close < length && text[close] != u'}') ++close;
  // A cheap early test: close - open is one more than the count of characters between the braces,
  // so 31 of them still pass here and are turned down by the exact length test after trimming.
  if (close >= length || close - open < kSheetIdDigits) return false;
  // Works on a copy, so trimming and upper-casing leave the event's line as it was. The written
  // form has a blank at each end, 34 characters that trim to 32.
  vCString digits = text.Mid(open + 1, close - open - 1);
  digits.TrimLeftSet(vCString(kLead));
  digits.TrimRightSet(vCString(kLead));
  if (digits.GetLength() != kSheetIdDigits) return false;
  digits.MakeUpper();
  for (int32_t i = 0; i < kSheetIdDigits; ++i) {
    const char16_t c = digits[i];
    // Stays -1 for a character in neither range, which fails the whole id. Upper-casing beforehand
    // is what lets two ranges cover lower-case digits too.
    int32_t value = -1;
    if (c >= u'0' && c <= u'9') value = c - u'0';
    if (c >= u'A' && c <= u'F') value = c - u'A' + 10;
    if (value < 0) return false;
    // The even digit assigns the whole byte and the odd one fills its low half: "1" gives 0x10,
    // then "F" makes it 0x1F. A failure midway leaves the earlier bytes written, so the guid
    // counts only when the result is true.
    if (i % 2 == 0)
      guid[i / 2] = static_cast<uint8_t>(value << 4);
    else
      guid[i / 2] = static_cast<uint8_t>(guid[i / 2] | value);
  }
  return true;
}

}  // namespace

// ---- writing ----

ResultCode CScriptManager::WriteStickerAdded(const uint8_t* guid, int32_t sticker, Vec2 location, float scale,
                                             float rotation, int32_t shadow) {
  // Stands in for a null guid, so that the line still carries 32 digits that ReadSheetId can
  // parse.
  static const uint8_t kNoSheet[kStickerGuidBytes] = {};
  vCString line;
  MakeEventPrefix(line);
  // The single scale is written twice because playback reads this key as a pair and fails the
  // event on a lone number. Idx is the sticker's index handed in by the caller.
  line += vCString(u"\tCommandID: StickerAdded\tSheet ID: { ") + SheetIdText(guid != nullptr ? guid : kNoSheet) +
          vCString(u" }\tIdx: ") + Signed(sticker) + vCString(u"\tLoc: ") + Pair(location.x, location.y) +
          vCString(u"\tScale: ") + Pair(scale, scale) + vCString(u"\tRot: ") + vCString(rotation) +
          vCString(u"\tShadow: ") + ScriptYesNo(shadow);
  return WriteEventLine(line);
}

// Unpacks the words into named fields and writes them in a fixed order. Unlike the other events
// that carry a scale, this one writes it as a single number, and the shadow's offset as whole
// numbers, matching how ReplayStickerParam reads them.
ResultCode CScriptManager::WriteStickerParam(const StickerPlacementRecord& words) {
  const StickerEditRecord record = StickerEditRecord::FromWords(words);
  vCString line;
  MakeEventPrefix(line);
  line += vCString(u"\tCommandID: StickerParam\tLayerIdx: ") + Signed(record.layerIndex) +
          vCString(u"\tStickerIdx: ") + Signed(record.stickerIndex) + vCString(u"\tLoc: ") +
          Pair(record.positionX, record.positionY) + vCString(u"\tScale: ") + vCString(record.scale) +
          vCString(u"\tRot: ") + vCString(record.angle) + vCString(u"\tVarH: ") + vCString(record.hueShift) +
          vCString(u"\tVarL: ") + vCString(record.lightnessShift) + vCString(u"\tVarS: ") +
          vCString(record.saturationShift) + vCString(u"\tVarA: ") + vCString(record.opacity) +
          vCString(u"\tShadowColour: ") + vCString::FormatHex32(record.shadowColour) + vCString(u"\tShadowRad: ") +
          vCString(record.shadowRadius) + vCString(u"\tShadowOff: (") + Signed(record.shadowOffsetX) +
          vCString(u", ") + Signed(record.shadowOffsetY) + vCString(u")");
  return WriteEventLine(line);
}

// The line names no layer: playback applies it to whichever layer is current then, so the events
// before it must have left the right sticker layer current.
ResultCode CScriptManager::WriteStickerXForm(int32_t sticker, const TransformState& values) {
  vCString line;
  MakeEventPrefix(line);
  line += vCString(u"\tCommandID: StickerXForm\tIdx: ") + Signed(sticker) + vCString(u"\tScale: ") +
          Pair(values.scaleX, values.scaleY) + vCString(u"\tRot: ") + vCString(values.rotation) +
          vCString(u"\tOff: ") + Pair(values.translation.x, values.translation.y) + vCString(u"\tMirH: ") +
          ScriptYesNo(values.mirrorX) + vCString(u"\tMirV: ") + ScriptYesNo(values.mirrorY);
  return WriteEventLine(line);
}

ResultCode CScriptManager::WriteStickerDelete(int32_t layer, int32_t sticker) {
  vCString line;
  MakeEventPrefix(line);
  line += vCString(u"\tCommandID: StickerDelete\tLayerIdx: ") + Signed(layer) + vCString(u"\tStickerIdx: ") +
          Signed(sticker);
  return WriteEventLine(line);
}

// ---- playback ----

namespace {

// The parameter record's defaults with the layer and sticker of the line.
StickerEditRecord NamedSticker(CScriptManager& manager, const vCString& text) {
  // Both reads are optional; a line without one of the keys keeps that index's default.
  StickerEditRecord record;
  (void)manager.FindKeyReadInteger(vCString(u"LayerIdx:"), text, &record.layerIndex);
  (void)manager.FindKeyReadInteger(vCString(u"StickerIdx:"), text, &record.stickerIndex);
  return record;
}

// The inverse of StickerEditRecord::FromWords, giving the form the edit and delete messages carry.
// The words are initialised before the fields are packed into them.
StickerPlacementRecord WordsOf(const StickerEditRecord& record) {
  StickerPlacementRecord words;
  InitPlacementRecord(&words);
  record.ToWords(&words);
  return words;
}

}  // namespace

// Fails on a missing or malformed sheet id, a malformed scale or a placing that fails. The other
// keys are optional: without them the first sticker is placed at scale 1 with its shadow on.
ResultCode CScriptManager::ReplayStickerAdded(const vCString& text) {
  StickerSheetQuery query;
  query.stickerIndex = 0;
  query.scale = 1.0f;
  query.shadow = 1;
  // Gives the position behind the key, or a negative number when the line lacks it.
  const int32_t keyEnd = FindFieldKey(vCString(u"Sheet ID:"), text);
  if (keyEnd < 0 || !ReadSheetId(text, keyEnd, query.guid)) return kResultBadParameter;
  (void)FindKeyReadInteger(vCString(u"Idx:"), text, &query.stickerIndex);
  Vec2 location;
  if (FindKeyReadPoint(vCString(u"Loc:"), text, &location) != 0) {
    // Takes the recorded position to the painting played on: at a playback scale of 2, (10, 20) is
    // placed at (20, 40).
    location = MapRecordedPoint(transform, location);
    query.x = location.x;
    query.y = location.y;
  }
  // A missing key keeps scale 1, but a key whose value is no pair ends the event here, before the
  // sound and the placing. Of the pair only the first number counts: (2, 7) places at 2.
  const int32_t scaleAt = FindFieldKey(vCString(u"Scale:"), text);
  if (scaleAt >= 0) {
    Vec2 scale;
    const ResultCode read = ReadRealPairField(&scale, text, scaleAt);
    if (read != kResultSuccess) return read;
    query.scale = HeldScale(scale.x);
  }
  (void)FindKeyReadNumber(vCString(u"Rot:"), text, &query.rotation);
  // Read as an expression because the writer puts YES or NO here; any value but 0 turns the shadow
  // on.
  float shadow = 1.0f;
  if (FindKeyReadExpression(vCString(u"Shadow:"), text, &shadow) != 0) query.shadow = shadow != 0.0f ? 1 : 0;
  (void)SendToUIManagerFlagged(kMessagePlaySound, this, kStickerPlacedSound, 0);
  const ResultCode placed = PlaceStickerForScript(&query);
  if (placed != kResultSuccess) return placed;
  (void)SendToBackboneFlagged(kMessageEndTransform, this, 1, 0);
  return kResultSuccess;
}

// Reads, changes and writes back: it asks for the sticker's present values, replaces those the
// line names, then sends the whole record to be applied. A key the line lacks therefore leaves the
// sticker's own value. The event reports success whatever the two edit calls answer.
ResultCode CScriptManager::ReplayStickerParam(const vCString& text) {
  StickerEditRecord named = NamedSticker(*this, text);
  StickerPlacementRecord words = WordsOf(named);
  (void)EditStickerForScript(&words, 0);
  // The asking call fills the words in place, so they are unpacked only after it.
  StickerEditRecord record = StickerEditRecord::FromWords(words);
  Vec2 location;
  float value = 0.0f;
  // Taken as written, with no MapRecordedPoint, unlike the positions of StickerAdded and
  // StickerXForm.
  if (FindKeyReadPoint(vCString(u"Loc:"), text, &location) != 0) {
    record.positionX = location.x;
    record.positionY = location.y;
  }
  if (FindKeyReadNumber(vCString(u"Scale:"), text, &value) != 0) record.scale = HeldScale(value);
  // Drops whole turns and keeps the sign: 1.25 becomes 0.25 and -1.75 becomes -0.75.
  if (FindKeyReadNumber(vCString(u"Rot:"), text, &value) != 0) record.angle = std::fmod(value, 1.0f);
  (void)FindKeyReadNumber(vCString(u"VarH:"), text, &record.hueShift);
  (void)FindKeyReadNumber(vCString(u"VarL:"), text, &record.lightnessShift);
  (void)FindKeyReadNumber(vCString(u"VarS:"), text, &record.saturationShift);
  (void)FindKeyReadNumber(vCString(u"VarA:"), text, &record.opacity);
  // Read as an unsigned integer: a colour such as 0x80FF0010 is beyond a signed 32-bit range, and
  // a float could not hold all its bits.
  const int32_t colourAt = FindFieldKey(vCString(u"ShadowColour:"), text);
  if (colourAt >= 0) (void)ReadUIntField(&record.shadowColour, text, colourAt);
  (void)FindKeyReadNumber(vCString(u"ShadowRad:"), text, &record.shadowRadius);
  Point offset;
  if (FindKeyReadIntPoint(vCString(u"ShadowOff:"), text, &offset) != 0) {
    record.shadowOffsetX = offset.x;
    record.shadowOffsetY = offset.y;
  }
  // The sticker stays where it is in its layer's order.
  record.newIndex = record.stickerIndex;
  words = WordsOf(record);
  (void)EditStickerForScript(&words, 1);
  return kResultSuccess;
}

// Builds a complete transform from the initial values and the keys found; the sticker's present
// transform is not asked for. Once initialised, the state has to be destroyed on each way out, the
// early return for a bad scale included.
ResultCode CScriptManager::ReplayStickerXForm(const vCString& text) {
  TransformState values;
  InitTransformState(&values);
  // Without an Idx key, -1 is what goes on to the layer.
  int32_t sticker = -1;
  (void)FindKeyReadInteger(vCString(u"Idx:"), text, &sticker);
  const int32_t scaleAt = FindFieldKey(vCString(u"Scale:"), text);
  if (scaleAt >= 0) {
    Vec2 scale;
    const ResultCode read = ReadRealPairField(&scale, text, scaleAt);
    if (read != kResultSuccess) {
      DestroyTransformState(&values);
      return read;
    }
    values.scaleX = HeldScale(scale.x);
    values.scaleY = HeldScale(scale.y);
  }
  (void)FindKeyReadNumber(vCString(u"Rot:"), text, &values.rotation);
  Vec2 offset;
  // The offset is a position on the painting and so is mapped: (1, 2) becomes (2, 4) at a playback
  // scale of 2. The rotation above is passed on without being reduced to one turn.
  if (FindKeyReadPoint(vCString(u"Off:"), text, &offset) != 0) values.translation = MapRecordedPoint(transform, offset);
  float flag = 0.0f;
  if (FindKeyReadExpression(vCString(u"MirH:"), text, &flag) != 0) values.mirrorX = flag != 0.0f ? 1 : 0;
  if (FindKeyReadExpression(vCString(u"MirV:"), text, &flag) != 0) values.mirrorY = flag != 0.0f ? 1 : 0;
  // The message carries the address of this pointer for the answer to be stored in. If it is still
  // null afterwards there is no painting to work on, and the event is cancelled.
  CCanvas* canvas = nullptr;
  const int64_t answer = ParamFromPointer(&canvas);
  (void)SendToBackbone(kCurrentCanvas, this, ParamLow(answer), ParamHigh(answer));
  const ResultCode code = canvas == nullptr ? kResultCancelled : TransformStickerForScript(canvas, sticker, values);
  DestroyTransformState(&values);
  return code;
}

ResultCode CScriptManager::ReplayStickerDelete(const vCString& text) {
  // Only the two indices come from the line; the rest of the record holds defaults.
  StickerPlacementRecord words = WordsOf(NamedSticker(*this, text));
  (void)DeleteStickerForScript(&words);
  return kResultSuccess;
}

// ---- what the readers hand on ----

ResultCode CScriptManager::PlaceStickerForScript(StickerSheetQuery* query) {
  // The query is a local of ReplayStickerAdded, so the pointer is good only while this call lasts.
  // The method is virtual, which lets a subclass take the query without any message.
  const int64_t param = ParamFromPointer(query);
  return SendToBackboneFlagged(kMessagePlaceSticker, this, ParamLow(param), ParamHigh(param));
}

// One message serves both steps. With apply 0 it goes out unflagged and the record comes back
// filled; otherwise it goes out flagged, to change the sticker.
ResultCode CScriptManager::EditStickerForScript(StickerPlacementRecord* record, int32_t apply) {
  const int64_t param = ParamFromPointer(record);
  if (apply == 0) return SendToBackbone(kMessageStickerEdit, this, ParamLow(param), ParamHigh(param));
  return SendToBackboneFlagged(kMessageStickerEdit, this, ParamLow(param), ParamHigh(param));
}

ResultCode CScriptManager::DeleteStickerForScript(StickerPlacementRecord* record) {
  const int64_t param = ParamFromPointer(record);
  return SendToBackboneFlagged(kMessageStickerDelete, this, ParamLow(param), ParamHigh(param));
}

ResultCode CScriptManager::TransformStickerForScript(CCanvas* canvas, int32_t sticker, const TransformState& values) {
  CLayerBase* layer = canvas->GetCurrentLayer();
  // The layer's type is tested before the cast, and both must agree. No current layer, or one of
  // another kind, gives kResultBadParameter. The canvas itself must not be null;
  // ReplayStickerXForm checks that.
  auto* stickers = layer != nullptr && layer->layerType == kLayerTypeSticker ? dynamic_cast<CStickerLayer*>(layer)
                                                                             : nullptr;
  if (stickers == nullptr) return kResultBadParameter;
  return stickers->ApplyScriptTransform(sticker, values);
}
