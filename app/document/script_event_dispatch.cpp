// The playback of command events: the line cut into its command text,
// parameter type and value, then handed to what replays it. Three kinds, in
// this order: the five settings recorded as generic events by the script
// manager itself; the events with fields of their own, each read by the
// reader of its row in kScriptEventReaders; and every command of the
// command table, run again through the user interface with the recorded
// value.
#include <cstring>

#include "app/canvas/canvas.h"
#include "app/document/document.h"
#include "app/document/script_manager.h"
#include "app/layers/layer_manager.h"
#include "framework/core/colour_record.h"

namespace {

using namespace script_msg;

constexpr uint32_t kMessagePrimaryRGB = 0xFF001189u;
constexpr uint32_t kMessageAutoClean = 0xFF000012u;
constexpr uint32_t kMessageToolWeight = 0xFF000029u;
constexpr uint32_t kMessageRotate180 = 0xFF001198u;
constexpr uint32_t kMessageSpecificLayerOpacity = 0xFF00100Eu;

// The range bounds are compared as signed numbers in DispatchCommandEvent. These values have the
// top bit set, so as signed numbers they are negative but keep the same order among themselves.
constexpr uint32_t kCommandFirstRow = 0xB2DFA040u;
constexpr uint32_t kCommandNeverReplayed = 0xB2DFA1E0u;
constexpr uint32_t kCommandNamedEnd = 0xB2DFA19Bu;
constexpr uint32_t kCommandFirstStream = 0xB2DFA211u;
constexpr uint32_t kCommandSetSpecificLayerOpacity = 0xB2DFA1ADu;

// The same four characters as in IsLead: ReadCommandEvent finds the end of the type with one and
// trims with the other, so they have to agree.
const char16_t* const kLead = u"\t \n\r";

bool IsLead(char16_t c) { return c == u'\t' || c == u' ' || c == u'\n' || c == u'\r'; }

// Letter case aside, A to Z only.
char16_t Folded(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

// "setforecolour" equals "SetForeColour". Letters outside A to Z have to match exactly.
bool EqualsFolded(const vCString& text, const char16_t* word) {
  const int32_t n = static_cast<int32_t>(std::char_traits<char16_t>::length(word));
  if (text.GetLength() != n) return false;
  for (int32_t i = 0; i < n; ++i) {
    if (Folded(text[i]) != Folded(word[i])) return false;
  }
  return true;
}

// Letter case counts here, unlike in EqualsFolded. The event readers are found with this test
// because a command text holds the name followed by its fields, as in "LayerName Idx: 2".
bool Begins(const vCString& text, const char16_t* prefix) {
  const int32_t n = static_cast<int32_t>(std::char_traits<char16_t>::length(prefix));
  if (text.GetLength() < n) return false;
  for (int32_t i = 0; i < n; ++i) {
    if (text[i] != prefix[i]) return false;
  }
  return true;
}

// Index of the first occurrence of the word in the text; -1.
int32_t FindText(const vCString& text, const char16_t* word) {
  // The bound keeps the comparison inside the text; a text shorter than the word gives -1 without
  // a comparison.
  const int32_t n = static_cast<int32_t>(std::char_traits<char16_t>::length(word));
  for (int32_t at = 0; at + n <= text.GetLength(); ++at) {
    if (std::memcmp(text.c_str() + at, word, sizeof(char16_t) * static_cast<size_t>(n)) == 0) return at;
  }
  return -1;
}

void TrimLead(vCString& text) { text.TrimLeftSet(vCString(kLead)); }

// Prefixes are enough, so "int32" and "uint32" pass as well.
bool BeginsIntegerType(const vCString& type) {
  return Begins(type, u"int") || Begins(type, u"uint") || Begins(type, u"Pixel") || Begins(type, u"ToolID");
}

bool BeginsFlagType(const vCString& type) { return Begins(type, u"flag") || Begins(type, u"Flag"); }

float Clamped(float value, float low, float high) { return value < low ? low : value > high ? high : value; }

// The first "," of the text that stands outside parentheses; -1. A tool
// property's value names the property in parentheses, and that name may
// hold commas of its own.
int32_t SeparatorOutsideParentheses(const vCString& text) {
  // In "7(a,b),0.5" the comma at 3 stands at depth 1 and is passed over; the one at 6 is returned.
  // A ")" with no "(" before it is ignored, so the depth does not go below zero.
  int32_t depth = 0;
  for (int32_t i = 0; i < text.GetLength(); ++i) {
    if (text[i] == u'(') ++depth;
    if (text[i] == u')' && depth > 0) --depth;
    if (text[i] == u',' && depth == 0) return i;
  }
  return -1;
}

}  // namespace

// The event readers in the order they are tried. An event whose reader
// comes with its feature is read past until then (its data block, when it
// has one, dropped).
const ScriptEventReader kScriptEventReaders[] = {
    {u"LayerXForm", &CScriptManager::ReplayLayerXForm, 0},
    {u"LayerName", &CScriptManager::ReplayLayerName, 0},
    {u"NavierStokesVector", &CScriptManager::ReplayNavierStokesVector, 0},
    {u"WarpVector", &CScriptManager::ReplayWarpVector, 0},
    {u"PaperChange", &CScriptManager::ReplayPaperChange, 0},
    {u"CanvasXForm", &CScriptManager::ReplayCanvasXForm, 0},
    {u"ToolPreset", &CScriptManager::ReplayToolPreset, 0},
    {u"Sticker", nullptr, 0},
    {u"StickerAdded", &CScriptManager::ReplayStickerAdded, 1},
    {u"StickerParam", &CScriptManager::ReplayStickerParam, 1},
    {u"StickerXForm", &CScriptManager::ReplayStickerXForm, 1},
    {u"StickerDelete", &CScriptManager::ReplayStickerDelete, 1},
    {u"LoadTraceImage", &CScriptManager::ReplayLoadTraceImage, 0},
    {u"TracingXForm", &CScriptManager::ReplayTracingXForm, 0},
    {u"LoadReferenceImage", &CScriptManager::ReplayLoadReferenceImage, 0},
    {u"DeleteReferenceImage", &CScriptManager::ReplayDeleteReferenceImage, 0},
    {u"ShowReferenceImage", &CScriptManager::ReplayShowReferenceImage, 0},
    {u"ReferenceImageXForm", &CScriptManager::ReplayReferenceImageXForm, 0},
    {u"CloneSourceChange", &CScriptManager::ReplayCloneSourceChange, 0},
    {u"LayerAdjustment", &CScriptManager::ReplayLayerAdjustment, 0},
    {u"FrisketLoaded", &CScriptManager::ReadFrisketLoaded, 0},
    {u"ShowFrisket", &CScriptManager::ReadShowFrisket, 0},
    {u"DeleteFrisket", &CScriptManager::ReadDeleteFrisket, 0},
    {u"FrisketXForm", &CScriptManager::ReadFrisketXForm, 0},
    {u"Selection", nullptr, 0},
    {u"SelectionQuad", &CScriptManager::ReadSelectionQuad, 1},
    {u"SelectionEllipse", &CScriptManager::ReadSelectionEllipse, 1},
    {u"SelectionPolygon", &CScriptManager::ReadSelectionPolygon, 1},
    {u"SelectionMagicWand", &CScriptManager::ReadSelectionMagicWand, 1},
    {u"SelectionPan", &CScriptManager::ReadSelectionPan, 1},
    {u"TextLayerAutoAdded", &CScriptManager::ReadTextLayerAutoAdded, 0},
    {u"TextLayer", &CScriptManager::ReadTextLayer, 0},
    {u"ExportLayer", &CScriptManager::ReadExportLayer, 0},
    {u"ImportLayer", &CScriptManager::ReadImportLayer, 0},
    {u"PaintingResize", &CScriptManager::ReadPaintingResize, 0},
    {u"PaintingRotate90", &CScriptManager::ReadPaintingRotate90, 0},
    {u"PaintingRotate180", &CScriptManager::ReadPaintingRotate180, 0},
    {u"CurrentGradient", &CScriptManager::ReadCurrentGradientEvent, 0},
    {u"CurrentFillTexture", &CScriptManager::ReadCurrentFillTextureEvent, 0},
    {u"ToolSettingEffect", &CScriptManager::ReadToolSettingEffectEvent, 0},
    {u"Perspective", &CScriptManager::ReadPerspectiveEvent, 0},
    {u"CustomGuide", &CScriptManager::ReadCustomGuideEvent, 0},
    {u"LayerEffect", &CScriptManager::ReadLayerEffectLine, 0},
    {u"SymmetryChange", &CScriptManager::ReplaySymmetryChange, 0},
};
// Follows the table by itself. A new row still needs its place chosen: names match as prefixes and
// the first match wins, so TextLayerAutoAdded has to stand above TextLayer, and the members of a
// family directly behind their family's row.
const int32_t kScriptEventReaderCount = static_cast<int32_t>(sizeof kScriptEventReaders / sizeof kScriptEventReaders[0]);

// Takes apart "CommandID: name ParamType: type Value: { value }", cutting each piece off the front
// of line.text as it is read. What follows the closing brace stays in line.text for the next read.
ResultCode CScriptManager::ReadCommandEvent() {
  vCString& rest = line.text;
  if (!Begins(rest, u"CommandID:")) return kResultFileReadWriteError;
  // The 10 is the length of "CommandID:", as the later 10 and 6 are those of "ParamType:" and
  // "Value:". Key and number change together.
  rest.Delete(0, 10);
  TrimLead(rest);
  const int32_t typeAt = FindText(rest, u"ParamType:");
  // An event with fields of its own has no parameter type: the whole remaining text, fields and a
  // possible "{" included, is the command. It is copied before line.text is freed.
  if (typeAt < 0) {
    vCString command = rest;
    rest.Free();
    return DispatchCommandEvent(command, vCString(), vCString());
  }
  // The name needs at least one character and a blank behind it: in "X ParamType:" the key is
  // found at 2.
  if (typeAt < 2) return kResultBadParameter;
  vCString command = rest.Left(typeAt);
  command.TrimRightSet(vCString(kLead));
  rest.Delete(0, typeAt + 10);
  TrimLead(rest);
  vCString type;
  int32_t end = 0;
  while (end < rest.GetLength() && !IsLead(rest[end])) ++end;
  // The blank that ends the type is removed along with it. A type that runs to the line's end
  // leaves nothing, and the test for "Value:" below then fails.
  if (end < rest.GetLength()) {
    type = rest.Left(end);
    rest.Delete(0, end + 1);
    TrimLead(rest);
  } else {
    type = rest;
    rest.Free();
  }
  if (!Begins(rest, u"Value:")) return kResultFileReadWriteError;
  rest.Delete(0, 6);
  TrimLead(rest);
  if (!Begins(rest, u"{")) return kResultFileReadWriteError;
  rest.Delete(0, 1);
  TrimLead(rest);
  // The value is a data block on the lines that follow. The command becomes the block's name, by
  // which UseDataBlock later picks what to do, and whatever stands behind the "{" on this line is
  // dropped.
  if (EqualsFolded(type, u"BinaryData")) {
    const ResultCode pushed = PushScope(vCString());
    if (pushed != kResultSuccess) return pushed;
    BeginDataBlock(command);
    rest.Free();
    return kResultHandled;
  }
  // The value ends at the first "}", which has to be on the same line. For "0.5 }" the brace is at
  // 4, and Left(3) gives "0.5"; with the brace at 0 the value is empty.
  const int32_t close = FindText(rest, u"}");
  if (close < 0) return kResultFileReadWriteError;
  // The writer puts a blank before the brace; the character before it is
  // dropped whatever it is.
  vCString value = close > 0 ? rest.Left(close - 1) : vCString();
  TrimLead(value);
  rest.Delete(0, close + 1);
  TrimLead(rest);
  return DispatchCommandEvent(command, type, value);
}

// Tries the three kinds in turn, and the first that knows the command decides the result. The text
// may be a bare name or a name with its fields, so the first kind compares whole names and the
// second prefixes.
ResultCode CScriptManager::DispatchCommandEvent(const vCString& commandText, const vCString& type,
                                                const vCString& value) {
  // A name with blanks behind it is the name: a hand-written line may have
  // them.
  vCString command = commandText;
  command.TrimRightSet(vCString(kLead));

  // ---- the settings the manager records itself ----
  struct Fixed {
    const char16_t* name;
    const char16_t* type;
  };
  // The row numbers are the cases of the switch below, and the loop's bound is the number of rows:
  // rows, cases and bound change together.
  static const Fixed kFixed[] = {{u"SetForeColour", u"Pixel"},
                                 {u"AutoCleanTool", u"flag"},
                                 {u"SetMetallicValue", u"real"},
                                 {u"SetToolWeight", u"real"},
                                 {u"SetToolProperty", u"ToolProp"}};
  for (int32_t row = 0; row < 5; ++row) {
    if (!EqualsFolded(command, kFixed[row].name)) continue;
    // A known name with the wrong type is an error; it does not fall through to the command table.
    if (!EqualsFolded(type, kFixed[row].type)) return kResultFileReadWriteError;
    switch (row) {
      case 0: {
        uint32_t pixel = 0;
        if (const ResultCode read = ReadUIntField(&pixel, value, 0); read != kResultSuccess) return read;
        // Red is in bits 16 to 23, green in 8 to 15, blue in 0 to 7; the top byte is ignored.
        // 0xFF8000 gives 1.0, about 0.502 and 0.
        float rgb[3] = {static_cast<float>((pixel >> 16) & 0xFF) / 255.0f,
                        static_cast<float>((pixel >> 8) & 0xFF) / 255.0f, static_cast<float>(pixel & 0xFF) / 255.0f};
        const int64_t param = ParamFromPointer(rgb);
        (void)SendToBackboneFlagged(kMessagePrimaryRGB, this, ParamLow(param), ParamHigh(param));
        // The manager's own colour follows the one just sent, so the two stay the same during
        // playback.
        SetColourRGB(colour, rgb[0], rgb[1], rgb[2]);
        return kResultSuccess;
      }
      case 1: {
        float flag = 0.0f;
        if (const ResultCode read = ReadExpressionField(&flag, value, 0); read != kResultSuccess) return read;
        // Any value but zero switches it on, 0.5 included.
        int32_t on = flag != 0.0f ? 1 : 0;
        const int64_t param = ParamFromPointer(&on);
        (void)SendToBackboneFlagged(kMessageAutoClean, this, ParamLow(param), ParamHigh(param));
        return kResultSuccess;
      }
      // The metallic value and the tool weight differ just in the message sent. Both are held to 0
      // to 1, so a recorded 1.7 is sent as 1.0.
      case 2:
      case 3: {
        float amount = 0.0f;
        if (const ResultCode read = ReadNumberField(&amount, value, 0); read != kResultSuccess) return read;
        amount = Clamped(amount, 0.0f, 1.0f);
        const int64_t param = ParamFromPointer(&amount);
        (void)SendToBackboneFlagged(row == 2 ? kMetallicValue : kMessageToolWeight, this, ParamLow(param),
                                    ParamHigh(param));
        return kResultSuccess;
      }
      default: {
        const int32_t comma = SeparatorOutsideParentheses(value);
        // A value without a separating comma is read past and does not stop the playback.
        if (comma < 0) return kResultHandled;
        ScriptToolProperty property;
        // The id is read from the part before the comma, where the property's name in parentheses
        // may follow it.
        if (const ResultCode read = ReadUIntField(&property.id, value.Left(comma), 0); read != kResultSuccess)
          return read;
        vCString amount = value.Mid(comma + 1, value.GetLength() - comma - 1);
        TrimLead(amount);
        if (const ResultCode read = ReadNumberField(&property.value, amount, 0); read != kResultSuccess) return read;
        return ApplyRecordedToolProperty(property, 0);
      }
    }
  }

  // ---- the events with fields of their own ----
  for (int32_t row = 0; row < kScriptEventReaderCount; ++row) {
    const ScriptEventReader& reader = kScriptEventReaders[row];
    // Member rows are passed over here and reached through their family's row. "StickerAdded"
    // first matches "Sticker", whose reader is null, and is then looked up among the members
    // behind it. A text that matches the family but no member leaves the loop and goes on to the
    // command table.
    if (reader.member != 0 || !Begins(command, reader.name)) continue;
    // The reader gets the whole text with the event's name still in front and finds its fields by
    // key.
    if (reader.read != nullptr) return (this->*reader.read)(command);
    // A family: one of its members, else a command of the table.
    for (int32_t member = row + 1; member < kScriptEventReaderCount && kScriptEventReaders[member].member != 0;
         ++member) {
      // The reader is called without a null test, so a member row has to have one.
      if (Begins(command, kScriptEventReaders[member].name)) return (this->*kScriptEventReaders[member].read)(command);
    }
    break;
  }

  // ---- the commands of the command table ----
  CScriptManagerServices* services = GetScriptManagerServices();
  const uint32_t id = services->FindCommandByName(command);
  const auto signedId = static_cast<int32_t>(id);
  // Commands up to the first row and the one marked as not replayed count as done, so the script
  // plays on past them.
  if (signedId <= static_cast<int32_t>(kCommandFirstRow) || id == kCommandNeverReplayed) return kResultSuccess;
  // Commands in this range run without a parameter, whatever type and value were recorded with
  // them.
  if (signedId <= static_cast<int32_t>(kCommandNamedEnd)) return services->RunRecordedCommand(id, vCString(), 0, 0);
  // Refreshes the main window after a command that worked; a failure is passed on as it is. The
  // records sent at the very end of this method do without it.
  auto ranWithRefresh = [&](ResultCode ran) -> ResultCode {
    if (ran != kResultSuccess) return ran;
    services->RefreshMainWindow();
    return kResultSuccess;
  };
  // Stands before the test against kCommandFirstStream, so a command beyond that bound still runs
  // when its type is an integer. The number is passed by value in the low parameter, where
  // 4294967295 arrives as -1.
  if (BeginsIntegerType(type)) {
    uint32_t number = 0;
    if (const ResultCode read = ReadUIntField(&number, value, 0); read != kResultSuccess) return read;
    return ranWithRefresh(
        services->RunRecordedCommand(id, type, static_cast<int32_t>(number), 0));
  }
  // From this id on, commands with other types are left out and count as done.
  if (signedId >= static_cast<int32_t>(kCommandFirstStream)) return kResultSuccess;
  if (BeginsFlagType(type)) {
    float read = 0.0f;
    if (const ResultCode code = ReadExpressionField(&read, value, 0); code != kResultSuccess) return code;
    // The flag is passed by address, unlike the integers above, which go by value.
    int32_t flag = read != 0.0f ? 1 : 0;
    const int64_t param = ParamFromPointer(&flag);
    return ranWithRefresh(services->RunRecordedCommand(id, type, ParamLow(param), ParamHigh(param)));
  }

  // The records of the other types, each read whole before the command runs.
  float reals[4] = {};
  int32_t integers[4] = {};
  LayerPropertyParam layer;
  void* record = nullptr;
  ResultCode read = kResultSuccess;
  // From here the type must match exactly, letter case included. "real64" is read into a float
  // like "real".
  if (type == u"real" || type == u"real64") {
    read = ReadNumberField(&reals[0], value, 0);
    record = reals;
  } else if (type == u"Point2D") {
    Point point;
    read = ReadIntPairField(&point, value, 0);
    integers[0] = point.x;
    integers[1] = point.y;
    record = integers;
  } else if (type == u"RPoint2D") {
    Vec2 point;
    read = ReadRealPairField(&point, value, 0);
    reals[0] = point.x;
    reals[1] = point.y;
    record = reals;
  } else if (type == u"Point3D") {
    int32_t triple[3] = {};
    read = ReadIntTripleField(&triple, value, 0);
    std::memcpy(integers, triple, sizeof triple);
    record = integers;
  } else if (type == u"RPoint3D") {
    float triple[3] = {};
    read = ReadRealTripleField(&triple, value, 0);
    std::memcpy(reals, triple, sizeof triple);
    record = reals;
  } else if (type == u"Rect") {
    Rect rect;
    read = ReadIntRectField(&rect, value, 0);
    integers[0] = rect.left;
    integers[1] = rect.top;
    integers[2] = rect.right;
    integers[3] = rect.bottom;
    record = integers;
  } else if (type == u"RRect") {
    RRect rect;
    read = ReadRealRectField(&rect, value, 0);
    reals[0] = rect.left;
    reals[1] = rect.top;
    reals[2] = rect.right;
    reals[3] = rect.bottom;
    record = reals;
  } else if (type == u"LayerTwoOp" || type == u"LayerProp") {
    // Two expressions joined by ",": the first ends where its expression
    // ends.
    vCString text = value;
    ScriptFieldValue first;
    read = GetScriptLanguage()->EvaluateExpression(this, text, &first);
    // In "2, 0.5" the first evaluation takes the 2 and leaves ", 0.5" in text; the comma is then
    // removed by hand before the second.
    if (read != kResultSuccess) return read;
    TrimLead(text);
    if (!Begins(text, u",")) return kResultBadParameter;
    text.Delete(0, 1);
    TrimLead(text);
    ScriptFieldValue second;
    read = GetScriptLanguage()->EvaluateExpression(this, text, &second);
    if (read != kResultSuccess) return read;
    // Kind 1 holds a real, which is cut towards zero: 2.9 becomes 2. Other kinds are taken from
    // the integer field, which is why kind 3 has to be refused before either lambda is called.
    auto integer = [](const ScriptFieldValue& v) {
      return v.kind == 1 ? static_cast<int32_t>(v.real) : v.integer;
    };
    auto real = [](const ScriptFieldValue& v) { return v.kind == 1 ? v.real : static_cast<float>(v.integer); };
    if (first.kind == 3 || second.kind == 3) return kResultBadParameter;
    layer.index = integer(first);
    layer.second = 0;
    if (type == u"LayerTwoOp")
      layer.SetInteger(integer(second));
    else
      layer.SetFloat(real(second));
    record = &layer;
  } else {
    // An unknown type is not an error: the command is left out and the script goes on.
    return kResultSuccess;
  }
  // A value that could not be read ends here, so no command runs on a half-filled record.
  if (read != kResultSuccess) return read;
  const int64_t param = ParamFromPointer(record);
  // This command goes straight to the backbone. param already holds the address of layer, so the
  // clamped opacity is what the receiver sees.
  if (id == kCommandSetSpecificLayerOpacity && record == &layer) {
    layer.SetFloat(Clamped(layer.Float(), 0.0f, 1.0f));
    return ranWithRefresh(
        SendToBackboneFlagged(kMessageSpecificLayerOpacity, this, ParamLow(param), ParamHigh(param)));
  }
  return services->RunRecordedCommand(id, type, ParamLow(param), ParamHigh(param));
}

// A text that does not end in "{" has no block behind it, and then there is nothing to skip.
// ReplayToolPreset uses this for a preset without a tool: "ToolID: 4294967295 Tool Data: {" opens
// a scope whose lines are dropped.
ResultCode CScriptManager::SkipCommandEvent(const vCString& text) {
  vCString rest = text;
  rest.TrimRightSet(vCString(kLead));
  if (rest.IsEmpty() || rest[rest.GetLength() - 1] != u'{') return kResultSuccess;
  // Its block follows: read and dropped, so that its lines are not taken
  // for statements,
  // a point list's lines or a data block's: every line up to the "}".
  const ResultCode pushed = PushScope(vCString());
  if (pushed != kResultSuccess) return pushed;
  // UseDataBlock returns success at once for this name.
  dataName = kSkippedEventData;
  block.kind = kBlockPointsArray;
  return kResultSuccess;
}

ResultCode CScriptManager::ReadPaintingRotate180(const vCString& /*text*/) {
  (void)SendToBackboneFlagged(kMessageRotate180, this, 0, 0);
  return kResultSuccess;
}

// Without a canvas or document there is no symmetry to change; the event counts as done and
// playback continues.
ResultCode CScriptManager::ReplaySymmetryChange(const vCString& text) {
  CCanvas* canvas = nullptr;
  const int64_t answer = ParamFromPointer(&canvas);
  (void)SendToBackbone(kCurrentCanvas, this, ParamLow(answer), ParamHigh(answer));
  if (canvas == nullptr || canvas->document == nullptr) return kResultSuccess;
  return canvas->document->symmetry.PlayScriptLine(text);
}
