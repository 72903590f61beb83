// The selection tool's events: a quadrilateral, an ellipse, a polygon and a
// magic-wand pick, each with the way it combined with the selection before
// it, and a move of the selection. Written by the tool while the canvas's
// document records; played back onto the painting played on through the
// tool's own operations for recorded selections.
//
//   SelectionQuad       Mode: m (name)  PtA: (x, y) .. PtD: (x, y)
//   SelectionEllipse    Mode: m (name)  Loc: (x, y)  LongRad: r  ShortRad: r  Rot: a
//   SelectionPolygon    Mode: m (name)  PointCount: n  Points: {
//                       \t(x, y),\t(x, y), ...      ten a line
//                           }    // End of Polygon selection point list.
//   SelectionMagicWand  Mode: m (name)  Loc: (x, y)
//   SelectionPan        Off: (x, y)
#include "app/canvas/canvas.h"
#include "app/canvas/canvas_view_services.h"
#include "app/document/script_manager.h"
#include "app/document/script_value_text.h"
#include "app/tools/selection/selection_mask.h"
#include "app/tools/selection/selection_tool.h"
#include "framework/core/string_table.h"

namespace {

using namespace script_msg;

constexpr uint32_t kMessageFindTool = 0xFF001110u;
// The first selection mode's name; the others follow it.
constexpr uint32_t kSelectionModeNames = 0xB2D05E76u;
constexpr int32_t kPointsALine = 10;

const char16_t* const kLead = u"\t \n\r";

// The backbone's tool-by-id request.
struct ToolByIdRequest {
  // Filled in by the sender; the receiver answers through the tool field, which stays null if
  // there is no answer.
  int32_t id = -1;
  int32_t create = 0;
  CToolBase* tool = nullptr;
};

// The cast selects the string constructor that takes a plain int.
vCString Signed(int32_t value) { return vCString(static_cast<int>(value)); }
vCString Real(float value) { return vCString(value); }
// The parentheses are added here; the polygon reader looks for "(" to find each item.
vCString Pair(Vec2 point) { return vCString(u"(") + FormatFloatPair(point.x, point.y) + vCString(u")"); }

// "m (name)"; the name empty when the string tables hold none.
vCString ModeText(int32_t mode) {
  vCString name;
  // The mode is added to the first name's id, so mode 2 asks for 0xB2D05E78.
  GetResourceString(name, kSelectionModeNames + static_cast<uint32_t>(mode), 0);
  // A text that starts with "%%" is taken as no name and emptied. Playback reads the mode as an
  // integer, so the event still works without the name.
  if (name.GetLength() >= 2 && name[0] == u'%' && name[1] == u'%') name.Free();
  return Signed(mode) + vCString(u" (") + name + vCString(u")");
}

}  // namespace

// ---- writing ----

ResultCode CScriptManager::WriteSelectionQuad(const Vec2* fourPoints, int32_t mode) {
  vCString line;
  MakeEventPrefix(line);
  line += vCString(u"\tCommandID: SelectionQuad\tMode: ") + ModeText(mode);
  const char16_t* const keys[4] = {u"\tPtA: ", u"\tPtB: ", u"\tPtC: ", u"\tPtD: "};
  // Reads four points from the array, so the caller must pass at least that many.
  for (int32_t i = 0; i < 4; ++i) line += vCString(keys[i]) + Pair(fourPoints[i]);
  return WriteEventLine(line);
}

// The rotation is the second parameter but the last field of the line; playback finds the fields
// by key, so their order in the line does not matter to it.
ResultCode CScriptManager::WriteSelectionEllipse(Vec2 centre, float rotation, float longRadius, float shortRadius,
                                                 int32_t mode) {
  vCString line;
  MakeEventPrefix(line);
  line += vCString(u"\tCommandID: SelectionEllipse\tMode: ") + ModeText(mode) + vCString(u"\tLoc: ") + Pair(centre) +
          vCString(u"\tLongRad: ") + Real(longRadius) + vCString(u"\tShortRad: ") + Real(shortRadius) +
          vCString(u"\tRot: ") + Real(rotation);
  return WriteEventLine(line);
}

ResultCode CScriptManager::WriteSelectionPolygon(const Vec2* points, int32_t count, int32_t mode) {
  // Null points or a negative count are recorded as an empty list: the event line with PointCount
  // 0 and the closing line, with no items between.
  if (points == nullptr || count < 0) count = 0;
  vCString line;
  MakeEventPrefix(line);
  line += vCString(u"\tCommandID: SelectionPolygon\tMode: ") + ModeText(mode) + vCString(u"\tPointCount: ") +
          Signed(count) + vCString(u"\tPoints: {");
  // The opening line goes out first, and its result guards the loop: after a failed write no
  // further line is attempted.
  ResultCode code = WriteEventLine(line);
  vCString items(u"\t");
  for (int32_t i = 0; i < count && code == kResultSuccess; ++i) {
    items += vCString(u"\t") + Pair(points[i]);
    if (i + 1 < count) items += vCString(u",");
    // Writes a line after each tenth point and after the last one. 23 points give lines of 10, 10
    // and 3, and 20 points give two lines with no empty third.
    if ((i + 1) % kPointsALine == 0 || i + 1 == count) {
      code = WriteEventLine(items);
      items = vCString(u"\t");
    }
  }
  if (code != kResultSuccess) return code;
  // ReadPointsArrayLine trims the leading blanks and stops at the "}", so the brace must be the
  // first other character of this line.
  return WriteEventLine(vCString(u"    }    // End of Polygon selection point list."));
}

ResultCode CScriptManager::WriteSelectionMagicWand(Vec2 seed, int32_t mode) {
  vCString line;
  MakeEventPrefix(line);
  line += vCString(u"\tCommandID: SelectionMagicWand\tMode: ") + ModeText(mode) + vCString(u"\tLoc: ") + Pair(seed);
  return WriteEventLine(line);
}

ResultCode CScriptManager::WriteSelectionPan(Vec2 offset) {
  vCString line;
  MakeEventPrefix(line);
  // The offset is written as given; the scaling to the painting played on happens in
  // ReadSelectionPan.
  line += vCString(u"\tCommandID: SelectionPan\tOff: ") + Pair(offset);
  return WriteEventLine(line);
}

// ---- playback ----

namespace {

// Asks the backbone for the selection tool and returns null when none is supplied. The callers
// treat that as success, so the event has no effect but does not stop the playback.
CToolBase* SelectionTool(CScriptManager* manager) {
  ToolByIdRequest request;
  request.id = kToolSelection;
  // The request lives on the stack and its address is passed, so the answer has to be in place
  // when the call returns.
  const int64_t param = ParamFromPointer(&request);
  (void)manager->SendToBackbone(kMessageFindTool, manager, ParamLow(param), ParamHigh(param));
  return request.tool;
}

}  // namespace

// Reads the mode and four corners, brings the corners into the coordinates of the painting played
// on, and passes them to the tool. A missing mode counts as 0.
ResultCode CScriptManager::ReadSelectionQuad(const vCString& text) {
  int32_t mode = 0;
  Vec2 corners[4];
  (void)FindKeyReadIntegerValue(vCString(u"Mode:"), text, &mode);
  const char16_t* const keys[4] = {u"PtA:", u"PtB:", u"PtC:", u"PtD:"};
  for (int32_t i = 0; i < 4; ++i) {
    (void)FindKeyReadPoint(vCString(keys[i]), text, &corners[i]);
    // A corner not recorded stands at the mapped origin, as the others do.
    corners[i] = MapRecordedPoint(transform, corners[i]);
  }
  CToolBase* tool = SelectionTool(this);
  return tool == nullptr ? kResultSuccess : SelectQuadForScript(tool, corners, mode);
}

ResultCode CScriptManager::ReadSelectionEllipse(const vCString& text) {
  int32_t mode = 0;
  Vec2 centre;
  float longRadius = 0.0f, shortRadius = 0.0f, rotation = 0.0f;
  // Radii are lengths, so they are only scaled; the centre is a place and takes the full mapping.
  // With a factor of 2 a long radius of 30 becomes 60.
  const float factor = GetPlaybackAdjustedScale(transform);
  (void)FindKeyReadIntegerValue(vCString(u"Mode:"), text, &mode);
  // Mapped only when the field was found; unlike a missing corner of the quad, a missing centre
  // keeps its default value.
  if (FindKeyReadPoint(vCString(u"Loc:"), text, &centre) != 0) centre = MapRecordedPoint(transform, centre);
  if (FindKeyReadNumber(vCString(u"LongRad:"), text, &longRadius) != 0) longRadius *= factor;
  if (FindKeyReadNumber(vCString(u"ShortRad:"), text, &shortRadius) != 0) shortRadius *= factor;
  // The angle of the playback transform is added, so the ellipse turns together with the painting.
  if (FindKeyReadNumber(vCString(u"Rot:"), text, &rotation) != 0) rotation += transform.angle;
  CToolBase* tool = SelectionTool(this);
  return tool == nullptr ? kResultSuccess
                         : SelectEllipseForScript(tool, centre, rotation, mode, longRadius, shortRadius);
}

// Only prepares the selection: the corners stand on the following lines, which ReadPointsArrayLine
// collects, and EndPointsArray makes the selection from the mode and count kept in pending.
ResultCode CScriptManager::ReadSelectionPolygon(const vCString& text) {
  (void)FindKeyReadIntegerValue(vCString(u"Mode:"), text, &pending.selectionMode);
  (void)FindKeyReadIntegerValue(vCString(u"PointCount:"), text, &pending.pointCount);
  const int32_t at = FindFieldKey(vCString(u"Points:"), text);
  // Without a "Points:" field no block is opened, and the event passes as success with nothing
  // selected.
  if (at < 0) return kResultSuccess;
  vCString rest = text.Mid(at, text.GetLength() - at);
  rest.TrimLeftSet(vCString(kLead));
  if (rest.IsEmpty() || rest[0] != u'{') return kResultBadParameter;
  // Drops points left from an earlier list, which would otherwise spoil the comparison with
  // PointCount.
  pending.points.SetCount(0);
  // EndPointsArray compares this name to choose the polygon branch, so the two strings must stay
  // the same.
  dataName = vCString(u"Selection Polygon");
  (void)PushScope(vCString());
  // Marks the open block as a point list, so the next lines are taken as items and not as events.
  block.kind = kBlockPointsArray;
  return kResultSuccess;
}

ResultCode CScriptManager::ReadSelectionMagicWand(const vCString& text) {
  int32_t mode = 0;
  Vec2 seed;
  (void)FindKeyReadIntegerValue(vCString(u"Mode:"), text, &mode);
  // The picked place is mapped like a corner; a seed that is not recorded keeps its default value.
  if (FindKeyReadPoint(vCString(u"Loc:"), text, &seed) != 0) seed = MapRecordedPoint(transform, seed);
  CToolBase* tool = SelectionTool(this);
  return tool == nullptr ? kResultSuccess : SelectMagicWandForScript(tool, seed, mode);
}

ResultCode CScriptManager::ReadSelectionPan(const vCString& text) {
  Vec2 offset;
  if (FindKeyReadPoint(vCString(u"Off:"), text, &offset) != 0) {
    // An offset is a distance, so it is scaled without the shift that a place would get: (10, -5)
    // at a factor of 2 becomes (20, -10).
    const float factor = GetPlaybackAdjustedScale(transform);
    offset.x *= factor;
    offset.y *= factor;
  }
  CCanvas* canvas = nullptr;
  const int64_t answer = ParamFromPointer(&canvas);
  (void)SendToBackbone(kCurrentCanvas, this, ParamLow(answer), ParamHigh(answer));
  // A missing canvas cancels the event, while the events above succeed when there is no tool.
  if (canvas == nullptr) return kResultCancelled;
  (void)MoveSelectionForScript(canvas, offset);
  return kResultSuccess;
}

// ---- the selection tool's operations ----

ResultCode CScriptManager::SelectQuadForScript(CToolBase* tool, const Vec2 (&corners)[4], int32_t mode) {
  // The cast gives null for a null tool and for one of another class; both count as success with
  // nothing done. The other tool operations below follow the same rule.
  auto* selection = dynamic_cast<CSelectionTool*>(tool);
  return selection == nullptr ? kResultSuccess : selection->ReplayQuad(corners, mode);
}

// Takes the mode before the radii, while ReplayEllipse takes it last. Both are numbers that
// convert into each other, so the compiler would accept a mix-up.
ResultCode CScriptManager::SelectEllipseForScript(CToolBase* tool, Vec2 centre, float rotation, int32_t mode,
                                                  float longRadius, float shortRadius) {
  auto* selection = dynamic_cast<CSelectionTool*>(tool);
  return selection == nullptr ? kResultSuccess
                              : selection->ReplayEllipse(centre, rotation, longRadius, shortRadius, mode);
}

ResultCode CScriptManager::SelectPolygonForScript(CToolBase* tool, const vCArray<Vec2>& points, int32_t mode) {
  auto* selection = dynamic_cast<CSelectionTool*>(tool);
  // Hands over the array's own storage and its count, so the points must stay unchanged during the
  // call.
  return selection == nullptr ? kResultSuccess : selection->ReplayPolygon(points.data, points.count, mode);
}

ResultCode CScriptManager::SelectMagicWandForScript(CToolBase* tool, Vec2 seed, int32_t mode) {
  auto* selection = dynamic_cast<CSelectionTool*>(tool);
  return selection == nullptr ? kResultSuccess : selection->ReplayMagicWand(seed, mode);
}

ResultCode CScriptManager::MoveSelectionForScript(CCanvas* canvas, Vec2 offset) {
  // Needs no tool: the move works on the canvas's selection mask and the backdrop held by the view
  // host.
  return PanSelectionMask(canvas, GetCanvasViewHost()->GetSelectionBackdrop(), 0, 1, offset.x, offset.y);
}
