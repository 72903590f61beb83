// The custom guide events: a guide added, moved or removed by the painter,
// in the guide set of that id of the front painting, played back onto the
// painting played on with its position scaled to that painting's size.
//
//   CustomGuideAdd     Idx: i  Horiz: YES|NO  Pos: p  SetID: id
//   CustomGuideMove    Idx: i  Horiz: YES|NO  Pos: p  SetID: id
//   CustomGuideDelete  Idx: i  Horiz: YES|NO  SetID: id
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_guides.h"
#include "app/document/document.h"
#include "app/document/script_manager.h"
#include "app/document/script_value_text.h"

namespace {

using namespace script_msg;

vCString Signed(int32_t value) { return vCString(static_cast<int>(value)); }

bool BeginsWith(const vCString& text, const char16_t* prefix) {
  const int32_t n = static_cast<int32_t>(std::char_traits<char16_t>::length(prefix));
  if (text.GetLength() < n) return false;
  for (int32_t i = 0; i < n; ++i) {
    if (text[i] != prefix[i]) return false;
  }
  return true;
}

// A playback factor held as recorded points are (0.01..100; not a number:
// 100).
float HeldAxisFactor(float factor) {
  if (!(factor == factor)) return 100.0f;
  return factor < 0.01f ? 0.01f : factor > 100.0f ? 100.0f : factor;
}

// The document's guide set of that id: the current one or a named set.
CGuideManager* GuideSetOf(CDocument* document, int32_t id) {
  if (static_cast<int32_t>(document->guides.id) == id) return &document->guides;
  CGuideManager* found = document->FindGuideSet(id);
  return found != nullptr && found != &document->guides && static_cast<int32_t>(found->id) == id ? found : nullptr;
}

}  // namespace

ResultCode CScriptManager::WriteGuideEvent(int32_t index, int32_t horizontal, int32_t position, int32_t kind,
                                           int32_t setId) {
  if (kind == 2) return WriteCustomGuideDeleteEvent(index, horizontal, setId);
  vCString line;
  MakeEventPrefix(line);
  line += vCString(kind == 0 ? u"\tCommandID: CustomGuideAdd\tIdx: " : u"\tCommandID: CustomGuideMove\tIdx: ") +
          Signed(index) + vCString(u"\tHoriz: ") + ScriptYesNo(horizontal) + vCString(u"\tPos: ") + Signed(position) +
          vCString(u"\tSetID: ") + ScriptUnsignedText(static_cast<uint32_t>(setId));
  return WriteEventLine(line);
}

ResultCode CScriptManager::WriteCustomGuideDeleteEvent(int32_t index, int32_t horizontal, int32_t setId) {
  vCString line;
  MakeEventPrefix(line);
  line += vCString(u"\tCommandID: CustomGuideDelete\tIdx: ") + Signed(index) + vCString(u"\tHoriz: ") +
          ScriptYesNo(horizontal) + vCString(u"\tSetID: ") + ScriptUnsignedText(static_cast<uint32_t>(setId));
  return WriteEventLine(line);
}

ResultCode CScriptManager::ReadCustomGuideEvent(const vCString& text) {
  int32_t setId = 0, index = 0, position = 0;
  float horizontal = 0.0f;
  (void)FindKeyReadInteger(vCString(u"SetID:"), text, &setId);
  (void)FindKeyReadIntegerValue(vCString(u"Idx:"), text, &index);
  (void)FindKeyReadExpression(vCString(u"Horiz:"), text, &horizontal);
  (void)FindKeyReadIntegerValue(vCString(u"Pos:"), text, &position);
  const int32_t orientation = horizontal != 0.0f ? kGuideHorizontal : kGuideVertical;
  // A horizontal guide's position is a height, a vertical one's a width.
  const float factor = HeldAxisFactor(orientation == kGuideHorizontal ? CurrentPlaybackScale.height
                                                                      : CurrentPlaybackScale.width);
  const double scaled = std::nearbyint(static_cast<double>(position) * factor);
  position = scaled > 2147483647.0 ? INT32_MAX : scaled < -2147483648.0 ? INT32_MIN : static_cast<int32_t>(scaled);

  CCanvas* canvas = nullptr;
  const int64_t answer = ParamFromPointer(&canvas);
  (void)SendToBackbone(kCurrentCanvas, this, ParamLow(answer), ParamHigh(answer));
  if (canvas == nullptr || canvas->document == nullptr) return kResultCancelled;
  CGuideManager* guides = GuideSetOf(canvas->document, setId);
  if (guides == nullptr) return kResultSuccess;
  if (BeginsWith(text, u"CustomGuideDelete")) return guides->ScriptRemoveGuide(index, orientation);
  return guides->ScriptSetGuide(index, orientation, position, BeginsWith(text, u"CustomGuideAdd") ? 0 : 1);
}
