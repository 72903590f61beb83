// The point-list blocks of recorded events: a polygon selection's corners
// and a gradient's stops follow their event as lines of items, read here
// until the block's "}" hands the whole list on.
//
//   Selection Polygon   (x, y), (x, y), ...          ten a line
//   Gradient            (Type: 1 (Fore) RGB: (r, g, b) Pos: p Mid: m)
//                       (Alpha: a Pos: p Mid: m)     one stop a line
#include "app/document/script_manager.h"
#include "app/tools/gradient/gradient.h"

namespace {

using namespace script_msg;

constexpr uint32_t kMessageCurrentGradient = 0xFF001193u;
constexpr uint32_t kMessageFindTool = 0xFF001110u;

const char16_t* const kLead = u"\t \n\r";

// A NaN is the one value unequal to itself and becomes 0, since it would pass both range tests.
// Otherwise -0.2 gives 0 and 1.5 gives 1.
float Unit(float value) { return !(value == value) ? 0.0f : value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value; }

bool Begins(const vCString& text, const char16_t* prefix) {
  const int32_t n = static_cast<int32_t>(std::char_traits<char16_t>::length(prefix));
  if (text.GetLength() < n) return false;
  for (int32_t i = 0; i < n; ++i) {
    if (text[i] != prefix[i]) return false;
  }
  return true;
}

// Gives the index of the first match at or after the start, or -1. Callers add the length of the
// word themselves to get behind it.
int32_t Find(const vCString& text, const char16_t* word, int32_t from = 0) {
  const int32_t n = static_cast<int32_t>(std::char_traits<char16_t>::length(word));
  for (int32_t at = from; at + n <= text.GetLength(); ++at) {
    int32_t i = 0;
    while (i < n && text[at + i] == word[i]) ++i;
    if (i == n) return at;
  }
  return -1;
}

// The backbone's tool-by-id request.
struct ToolByIdRequest {
  // The id goes out with the request and the tool comes back in it; a tool still null means that
  // nobody supplied one.
  int32_t id = -1;
  int32_t create = 0;
  CToolBase* tool = nullptr;
};

}  // namespace

// Eats the line from the front, one item a pass, and adds each item to the pending list. It
// returns when the line is used up or a "}" stands first; that brace stays in the text. Any other
// start than "(" is refused.
ResultCode CScriptManager::ReadPointsArrayLine() {
  vCString& rest = line.text;
  const vCString lead(kLead);
  // The lines of a skipped event are dropped unread, so their contents cannot fail the playback
  // and nothing reaches the pending list.
  if (dataName == kSkippedEventData) {
    rest.Free();
    return kResultHandled;
  }
  for (;;) {
    rest.TrimLeftSet(lead);
    if (rest.IsEmpty()) return kResultHandled;
    if (rest[0] != u'(') return rest[0] == u'}' ? kResultHandled : kResultBadParameter;
    if (dataName != u"Gradient") {
      Vec2 point;
      if (const ResultCode code = ReadRealPairField(&point, rest, 0); code != kResultSuccess) return code;
      const int32_t close = Find(rest, u")");
      if (close < 0) return kResultBadParameter;
      // Cuts the item with its parenthesis; the comma after it is optional. From "(1, 2),\t(3, 4)"
      // the first pass leaves "\t(3, 4)" and the second leaves nothing, which ends the loop.
      rest.Delete(0, close + 1);
      rest.TrimLeftSet(lead);
      if (Begins(rest, u",")) rest.Delete(0, 1);
      if (pending.points.Add(point) != kResultSuccess) return kResultOutOfMemory;
      continue;
    }
    CTNGradient* gradient = pending.gradient;
    if (gradient == nullptr) return kResultBadParameter;
    rest.Delete(0, 1);
    rest.TrimLeftSet(lead);
    const bool colourStop = Begins(rest, u"Type:");
    if (!colourStop && !Begins(rest, u"Alpha:")) return kResultBadParameter;
    // The counts announced by the event are the upper limit, tested before anything is inserted.
    // Too few stops show only when the block ends.
    if (colourStop && gradient->GetColourStopCount() >= pending.colourStopCount) return kResultBadParameter;
    if (!colourStop && gradient->GetOpacityStopCount() >= pending.opacityStopCount) return kResultBadParameter;
    CTNGradientPoint colour;
    CTNAlphaPoint alpha;
    if (colourStop) {
      uint32_t kind = 0;
      // 5 is the length of "Type:", so reading starts right behind the key; the 4 and 6 below skip
      // "RGB:", "Alpha:" and "Pos:" in the same way.
      if (const ResultCode code = ReadUIntField(&kind, rest, 5); code != kResultSuccess) return code;
      if (kind > 2) return kResultBadParameter;
      colour.kind = static_cast<int32_t>(kind);
      const int32_t rgb = Find(rest, u"RGB:");
      if (rgb < 0) return kResultBadParameter;
      float triple[3] = {};
      if (const ResultCode code = ReadRealTripleField(&triple, rest, rgb + 4); code != kResultSuccess) return code;
      colour.red = Unit(triple[0]);
      colour.green = Unit(triple[1]);
      colour.blue = Unit(triple[2]);
    } else {
      float opacity = 1.0f;
      if (const ResultCode code = ReadNumberField(&opacity, rest, 6); code != kResultSuccess) return code;
      alpha.opacity = Unit(opacity);
    }
    const int32_t position = Find(rest, u"Pos:");
    if (position < 0) return kResultBadParameter;
    float location = 0.0f;
    if (const ResultCode code = ReadNumberField(&location, rest, position + 4); code != kResultSuccess) return code;
    const int32_t middle = Find(rest, u"Mid:");
    if (middle < 0) return kResultBadParameter;
    // Everything up to and including "Mid:" goes, so the type, colour or opacity and position must
    // have been read by now.
    rest.Delete(0, middle + 4);
    rest.TrimLeftSet(lead);
    float midpoint = 0.5f;
    if (Begins(rest, u"(")) {
      // A midpoint in parentheses is one expression, read where it stands.
      ScriptFieldValue value;
      // The evaluation has to take the expression off the front of the text: from "(0.25 + 0.25))"
      // only the last ")" may remain, and that one closes the stop.
      if (const ResultCode code = GetScriptLanguage()->EvaluateExpression(this, rest, &value); code != kResultSuccess)
        return code;
      // Kind 1 carries a real and kind 2 an integer; a result of another kind is no midpoint.
      if (value.kind == 1) midpoint = value.real;
      else if (value.kind == 2) midpoint = static_cast<float>(value.integer);
      else return kResultBadParameter;
      rest.TrimLeftSet(lead);
      if (!Begins(rest, u")")) return kResultBadParameter;
      rest.Delete(0, 1);
    } else {
      if (const ResultCode code = ReadNumberField(&midpoint, rest, 0); code != kResultSuccess) return code;
      const int32_t close = Find(rest, u")");
      if (close < 0) return kResultBadParameter;
      rest.Delete(0, close + 1);
    }
    rest.TrimLeftSet(lead);
    if (Begins(rest, u",")) rest.Delete(0, 1);
    ResultCode added;
    if (colourStop) {
      // Position and midpoint are held to 0..1 only here, after the whole stop has been read, so a
      // malformed stop never reaches the gradient.
      colour.location = Unit(location);
      colour.midpoint = Unit(midpoint);
      added = gradient->InsertColourStop(colour);
    } else {
      alpha.location = Unit(location);
      alpha.midpoint = Unit(midpoint);
      added = gradient->InsertOpacityStop(alpha);
    }
    if (added != kResultSuccess) return added;
  }
}

// Finishes the list that ReadPointsArrayLine collected: checks it against the announced counts,
// hands it on, clears the pending state and closes the block. A polygon without points selects
// nothing and just closes its block.
ResultCode CScriptManager::EndPointsArray() {
  line.text.Free();
  ResultCode code = kResultSuccess;
  if (dataName == u"Gradient") {
    CTNGradient* gradient = pending.gradient;
    if (gradient == nullptr || gradient->GetColourStopCount() != pending.colourStopCount ||
        gradient->GetOpacityStopCount() != pending.opacityStopCount)
      return kResultBadParameter;
    // The message carries the address of this local pointer. The gradient is deleted right after
    // the call, so a receiver that wants to keep the stops needs its own copy.
    const int64_t param = ParamFromPointer(&gradient);
    (void)SendToBackboneFlagged(kMessageCurrentGradient, this, ParamLow(param), ParamHigh(param));
    delete pending.gradient;
    pending.gradient = nullptr;
  } else if (dataName == u"Selection Polygon" && pending.points.count > 0) {
    // Compared before the closing corner is added, since PointCount covers the recorded corners
    // only.
    if (pending.points.count != pending.pointCount) return kResultBadParameter;
    // Copied out of the array, because adding a point may move its storage.
    const Vec2 first = pending.points.data[0];
    const Vec2 last = pending.points.data[pending.points.count - 1];
    // An open outline is closed by repeating its first corner: four different corners become five,
    // while a list that already ends where it began stays as it is.
    if ((first.x != last.x || first.y != last.y) && pending.points.Add(first) != kResultSuccess)
      return kResultOutOfMemory;
    // Mapped after closing, so the added corner goes through the same transform as the others, and
    // exactly once.
    for (int32_t i = 0; i < pending.points.count; ++i)
      pending.points.data[i] = MapRecordedPoint(transform, pending.points.data[i]);
    ToolByIdRequest request;
    request.id = kToolSelection;
    const int64_t param = ParamFromPointer(&request);
    (void)SendToBackbone(kMessageFindTool, this, ParamLow(param), ParamHigh(param));
    // Without a tool the polygon is passed over and the playback goes on.
    if (request.tool != nullptr) code = SelectPolygonForScript(request.tool, pending.points, pending.selectionMode);
    if (code != kResultSuccess) return code;
  }
  // Emptied so that the next list does not start with these points.
  pending.points.SetCount(0);
  pending.pointCount = 0;
  dataName.Free();
  return EndBlock();
}
