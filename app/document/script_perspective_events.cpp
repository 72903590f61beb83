// The perspective events, written by hand into scripts (no part of the
// program records them) and played onto the perspective of the current
// canvas's document. Fields are found anywhere in the line:
//
//   PerspectiveHorizon           EndA: (x, horizon height)
//   PerspectiveVanishingPoint    VPIdx: i  Loc: (x, y)
//   PerspectiveWall              VPIdx  WallIdx  EndA  EndB  Stretch  PerpVPIdx
//   PerspectiveConstructionLine  VPIdx  WallIdx  LineIdx  Long: YES|NO  Pos: p
//   PerspectiveDeleteObject      VPIdx  WallIdx  LineIdx (below 0: the wall)  Long
//   PerspectiveResetSet
//   PerspectiveDeleteSet         SetID: id (-1 every set)
//   PerspectiveParam             Visible  Opac  Colour  Grid (a, b)  VPIdx  WallIdx
//
// VPIdx and WallIdx -1 name the current vanishing point and wall (not for
// a deletion); indexes naming nothing do nothing.
#include <cstring>

#include "app/canvas/canvas.h"
#include "app/document/document.h"
#include "app/document/script_manager.h"
#include "app/tools/perspective/perspective_guides.h"

namespace {

using namespace script_msg;

bool Begins(const vCString& text, const char16_t* word) {
  const auto n = static_cast<int32_t>(std::char_traits<char16_t>::length(word));
  return text.GetLength() >= n && std::memcmp(text.c_str(), word, sizeof(char16_t) * static_cast<size_t>(n)) == 0;
}

}  // namespace

ResultCode CScriptManager::ReadPerspectiveEvent(const vCString& text) {
  int32_t setId = -1, vanishingPoint = -1, wall = -1;
  Vec2 endA, endB;
  (void)FindKeyReadInteger(vCString(u"SetID:"), text, &setId);
  (void)FindKeyReadPoint(vCString(u"EndA:"), text, &endA);
  (void)FindKeyReadPoint(vCString(u"EndB:"), text, &endB);
  (void)FindKeyReadIntegerValue(vCString(u"VPIdx:"), text, &vanishingPoint);
  (void)FindKeyReadIntegerValue(vCString(u"WallIdx:"), text, &wall);

  CCanvas* canvas = nullptr;
  const int64_t answer = ParamFromPointer(&canvas);
  (void)SendToBackbone(kCurrentCanvas, this, ParamLow(answer), ParamHigh(answer));
  if (canvas == nullptr || canvas->document == nullptr) return kResultCancelled;
  CDocument* document = canvas->document;
  CPerspectiveManager& perspective = document->perspective;
  perspective.changed = 0;

  if (Begins(text, u"PerspectiveHorizon")) return perspective.SetHorizonHeight(endA);
  if (Begins(text, u"PerspectiveVanishingPoint")) {
    Vec2 location;
    (void)FindKeyReadPoint(vCString(u"Loc:"), text, &location);
    return perspective.SetVanishingPointX(vanishingPoint, location);
  }
  if (Begins(text, u"PerspectiveWall")) {
    int32_t perpendicular = -1;
    float stretch = -1.0f;
    (void)FindKeyReadIntegerValue(vCString(u"PerpVPIdx:"), text, &perpendicular);
    (void)FindKeyReadNumber(vCString(u"Stretch:"), text, &stretch);
    return perspective.SetWall(vanishingPoint, wall, endA, endB, stretch, perpendicular);
  }
  int32_t line = -1;
  float isLong = 0.0f;  // a short line when the field is missing
  float position = -1.0f;
  if (Begins(text, u"PerspectiveConstructionLine")) {
    (void)FindKeyReadIntegerValue(vCString(u"LineIdx:"), text, &line);
    (void)FindKeyReadExpression(vCString(u"Long:"), text, &isLong);
    (void)FindKeyReadNumber(vCString(u"Pos:"), text, &position);
    return perspective.SetConstructionLine(vanishingPoint, wall, line, isLong != 0.0f ? 1 : 0, position);
  }
  if (Begins(text, u"PerspectiveDeleteObject")) {
    (void)FindKeyReadIntegerValue(vCString(u"LineIdx:"), text, &line);
    (void)FindKeyReadExpression(vCString(u"Long:"), text, &isLong);
    return perspective.DeleteObject(vanishingPoint, wall, line, isLong != 0.0f ? 1 : 0);
  }
  if (Begins(text, u"PerspectiveResetSet")) {
    perspective.Reset(0);
    return perspective.InstallViewHooks(1);
  }
  if (Begins(text, u"PerspectiveDeleteSet")) {
    document->DeletePerspectiveSets(setId);
    return kResultSuccess;
  }
  if (Begins(text, u"PerspectiveParam")) {
    float visible = static_cast<float>(perspective.visible);
    float opacity = perspective.opacity;
    int32_t colour = static_cast<int32_t>(perspective.colour);
    Point grid{perspective.gridU, perspective.gridV};
    (void)FindKeyReadExpression(vCString(u"Visible:"), text, &visible);
    (void)FindKeyReadNumber(vCString(u"Opac:"), text, &opacity);
    (void)FindKeyReadInteger(vCString(u"Colour:"), text, &colour);
    (void)FindKeyReadIntPoint(vCString(u"Grid"), text, &grid);
    return perspective.SetParameters(opacity, static_cast<uint32_t>(colour), grid.x, grid.y, visible != 0.0f ? 1 : 0,
                                     vanishingPoint, wall);
  }
  return kResultSuccess;
}
