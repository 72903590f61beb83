/*
 * Holds a document's canvas, its script manager and the aids drawn over the canvas, and routes
 * messages, snapping, resizing and storage between them. Guides, grid and perspective exist as one
 * current aid, a member of the document, and as a list of named sets that the document owns;
 * applying a named set copies it into the current aid. HandleMessage answers the aid messages
 * itself and passes the others along a chain that starts at the canvas. CreateCanvas comes first,
 * since it hands the canvas to the current aids. Stored aids depend on order: the first chunk of a
 * kind fills the current aid and later ones become named sets.
 */
#include "app/document/document.h"

#include <algorithm>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/cells/paint_cell_nav.h"
#include "app/tools/base/tool_services.h"
#include "framework/core/stream.h"
#include "framework/ui/app_base.h"

// Counts from 1 and is raised after each use, so the first document gets serial 1 and 0 is not
// handed out.
uint64_t NextDocumentSerial = 1;

namespace {

// Bounds the loop of ReadAidChunks, whatever the stream holds.
constexpr int32_t kMaxAidChunks = 10000000;

// The set with this id, or the current aid for -1 and for an id that no entry has. Callers use the
// result without a null check, so current must not be null. If two entries share an id, the first
// wins.
template <typename T>
T* FindSet(vCArray<T*>& sets, T* current, int32_t id) {
  if (id == -1) return current;
  for (int32_t i = 0; i < sets.count; ++i) {
    T* set = sets.data[i];
    if (set != nullptr && static_cast<int32_t>(set->id) == id) return set;
  }
  return current;
}

// Looks up by position in the list instead of by id, with the same fallback: a negative index, one
// past the end or an empty slot gives the current aid.
template <typename T>
T* SetAt(vCArray<T*>& sets, T* current, int32_t index) {
  if (index < 0 || index >= sets.count || sets.data[index] == nullptr) return current;
  return sets.data[index];
}

// Deletes the named sets with this id, or all of them for -1. Here -1 does not mean the current
// aid as it does in FindSet; that aid is a member of the document, not a list entry, and stays.
template <typename T>
void DeleteSets(vCArray<T*>& sets, int32_t id) {
  if (id == -1) {
    for (int32_t i = 0; i < sets.count; ++i) delete sets.data[i];
    sets.Free();
    return;
  }
  // Runs from the end because RemoveAt moves later entries down. After entry 2 of 5 goes, the old
  // entry 3 sits at 2 and has already been looked at. The loop goes on after a match, so
  // duplicates of the id go too.
  for (int32_t i = sets.count - 1; i >= 0; --i) {
    T* set = sets.data[i];
    if (set != nullptr && static_cast<int32_t>(set->id) == id) {
      delete set;
      sets.RemoveAt(i);
    }
  }
}

// Writes the sets in list order, passing over empty slots. The first failure ends the loop, with
// the earlier sets already in the stream.
template <typename T>
ResultCode WriteSets(const vCArray<T*>& sets, vCStream* stream) {
  for (int32_t i = 0; i < sets.count; ++i) {
    if (sets.data[i] == nullptr) continue;
    const ResultCode code = sets.data[i]->Write(stream);
    if (code != kResultSuccess) return code;
  }
  return kResultSuccess;
}

// Both switches of an aid on.
template <typename T>
bool TakesPart(const T& aid) {
  return aid.snap != 0 && aid.visible != 0;
}

float Length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// The grid and the guides snap a point each on their own.
struct AxisSnaps {
  // A coordinate of grid or guides counts only when its own flag below is set, as one axis can
  // snap without the other.
  Vec2 grid;
  int32_t gridX = 0;
  int32_t gridY = 0;
  Vec2 guides;
  int32_t guidesX = 0;
  int32_t guidesY = 0;
};

}  // namespace

CDocument::CDocument() : serial(NextDocumentSerial++) {}

// The named sets and the script manager go before the canvas, because the sets hold a plain
// pointer to it.
CDocument::~CDocument() {
  DeleteSets(guideSets, -1);
  DeleteSets(gridSets, -1);
  DeleteSets(perspectiveSets, -1);
  if (scriptManager != nullptr) {
    scriptManager->destroy(1);
    scriptManager = nullptr;
  }
  if (canvas != nullptr) {
    canvas->destroy(1);
    canvas = nullptr;
  }
}

// Replaces the script manager and the canvas, so pointers to the old ones are dead after this
// call. The aids get the new canvas before it is attached to the document.
ResultCode CDocument::CreateCanvas() {
  if (scriptManager != nullptr) scriptManager->destroy(1);
  scriptManager = new CScriptManager();
  if (scriptManager == nullptr) return kResultCreateFailed;
  if (canvas != nullptr) {
    canvas->destroy(1);
    canvas = nullptr;
    // Announces that there is no canvas, after the pointer is cleared, so a receiver that asks the
    // document finds none instead of the destroyed one.
    SendToBackboneFlagged(kMessageFrontCanvasChanged, this, 0, 0);
  }
  canvas = new CCanvas();
  if (canvas == nullptr) {
    if (CAppBase* app = GetApp()) app->ShowErrorMessage(kResultCreateFailed, vCString(u"Failed to create the canvas object."));
    return kResultCreateFailed;
  }
  canvas->documentTarget = this;
  canvas->stickerSheets = &stickerSheets;
  guides.SetCanvas(canvas);
  grid.SetCanvas(canvas);
  perspective.SetCanvas(canvas);
  symmetry.SetCanvas(canvas);
  // A new canvas starts a new round of reading: the next stored chunk of each kind fills the
  // current aid again.
  guidesRead = 0;
  gridRead = 0;
  perspectiveRead = 0;
  // When attaching fails, the new canvas stays in place but is not announced as the front canvas.
  const ResultCode attached = canvas->AttachToDocument(this);
  if (attached != kResultSuccess) return attached;
  // A message carries two 32-bit halves, so the pointer is split here and joined again by the
  // receiver.
  const int64_t param = ParamFromPointer(canvas);
  SendToBackboneFlagged(kMessageFrontCanvasChanged, this, ParamLow(param), ParamHigh(param));
  return kResultSuccess;
}

// Takes ownership of the manager and destroys the one before it. Passing the manager already held
// is allowed and must not destroy it, hence the comparison.
void CDocument::SetScriptManager(CScriptManager* manager) {
  if (scriptManager != nullptr && scriptManager != manager) scriptManager->destroy(1);
  scriptManager = manager;
}

// ---- messages ----

ResultCode CDocument::HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) {
  // The two halves form either one 64-bit number or the address of a record; the message decides
  // which reading holds.
  const int64_t param = JoinParam(low, high);
  void* record = PointerFromParam<void>(low, high);
  // Guides lie on the canvas, its edges included.
  auto guideInRange = [&](int64_t position, int32_t orientation) {
    // A horizontal guide has a constant y and is checked against the height, a vertical one
    // against the width. On a canvas 800 wide, x = 800 is accepted and 801 is not. Without a
    // canvas nothing is in range.
    if (canvas == nullptr) return false;
    return position >= 0 && position <= (orientation == kGuideHorizontal ? canvas->height : canvas->width);
  };
  switch (message) {
    // The mode is held to 0 to 3, so a request for 7 sets up 3.
    case kMessagePerspectiveMode:
      (void)perspective.SetupDefault(std::clamp(low, 0, 3));
      // The set-up asked for is the one to show: a first showing would
      // otherwise put the square of walls in place of a set-up without walls.
      perspective.needsDefault = 0;
      perspective.SetVisible(1);
      SendToUIManagerFlagged(kMessagePerspectiveShown, this, 1, 0);
      return kResultSuccess;
    case kMessageAddHorizontalGuide:
    case kMessageAddVerticalGuide: {
      const int32_t orientation = message == kMessageAddHorizontalGuide ? kGuideHorizontal : kGuideVertical;
      // The range is checked on the 64-bit value, before it is narrowed to 32 bits below. A
      // position outside the canvas is dropped and still reported as success.
      if (set != 1 || !guideInRange(param, orientation)) return kResultSuccess;
      (void)guides.RecordUndo();
      (void)AddUserGuide(orientation, static_cast<int32_t>(param), 1);
      return kResultSuccess;
    }
    case kMessageAddGuidePair: {
      const int32_t* point = static_cast<const int32_t*>(record);
      if (set != 1 || point == nullptr) return kResultSuccess;
      // Both coordinates are checked before anything is added, because the undo record must hold
      // the guides as they were before the pair. One coordinate may be out of range while the
      // other still gives its guide.
      const bool addsX = guideInRange(point[0], kGuideVertical);
      const bool addsY = guideInRange(point[1], kGuideHorizontal);
      // One step of the history for the pair.
      if (addsX || addsY) (void)guides.RecordUndo();
      // Only the last guide added asks for a repaint: with both in range the vertical one passes 0
      // and the horizontal one 1, and a vertical one alone passes 1.
      if (addsX) (void)AddUserGuide(kGuideVertical, point[0], addsY ? 0 : 1);
      if (addsY) (void)AddUserGuide(kGuideHorizontal, point[1], 1);
      return kResultSuccess;
    }
    case kMessageGridSetCount:
    case kMessageGuideSetCount:
    case kMessagePerspectiveSetCount:
      // In these messages set 0 asks and set 1 acts. The count covers the named sets only, without
      // the current aid.
      if (set == 0 && record != nullptr) {
        *static_cast<int32_t*>(record) = message == kMessageGridSetCount    ? gridSets.count
                                         : message == kMessageGuideSetCount ? guideSets.count
                                                                            : perspectiveSets.count;
      }
      return kResultSuccess;
    case kMessageFindGridSet:
    case kMessageGridSetAt:
      if (set == 0 && record != nullptr) {
        // The key is an id for the find message and a list index for the other. An unmatched key
        // is answered with the current grid and its name, so the set in the answer is not null.
        auto* query = static_cast<AidSetQuery*>(record);
        CCanvasGridManager* found =
            message == kMessageFindGridSet ? FindGridSet(query->key) : SetAt(gridSets, &grid, query->key);
        query->set = found;
        query->name = found->name;
      }
      return kResultSuccess;
    case kMessageFindGuideSet:
    case kMessageGuideSetAt:
      if (set == 0 && record != nullptr) {
        auto* query = static_cast<AidSetQuery*>(record);
        CGuideManager* found =
            message == kMessageFindGuideSet ? FindGuideSet(query->key) : SetAt(guideSets, &guides, query->key);
        query->set = found;
        query->name = found->name;
      }
      return kResultSuccess;
    case kMessageFindPerspectiveSet:
    case kMessagePerspectiveSetAt:
      if (set == 0 && record != nullptr) {
        auto* query = static_cast<AidSetQuery*>(record);
        CPerspectiveManager* found = message == kMessageFindPerspectiveSet
                                         ? FindPerspectiveSet(query->key)
                                         : SetAt(perspectiveSets, &perspective, query->key);
        query->set = found;
        query->name = found->name;
      }
      return kResultSuccess;
    case kMessageApplyGridSet:
      if (set == 1) ApplyGridSet(low);
      return kResultSuccess;
    case kMessageApplyGuideSet:
      if (set == 1) ApplyGuideSet(low);
      return kResultSuccess;
    case kMessageApplyPerspectiveSet:
      if (set == 1) {
        CPerspectiveManager* found = FindPerspectiveSet(low);
        // An unknown id or -1 finds the current perspective itself, and then there is nothing to
        // copy.
        if (found != &perspective) {
          perspective.CopyFrom(*found);
          perspective.InstallViewHooks(1);
        }
      }
      return kResultSuccess;
    case kMessageDeleteGridSets:
      // A low of -1 deletes every named grid set.
      if (set == 1) DeleteGridSets(low);
      return kResultSuccess;
    case kMessageDeleteGuideSets:
      if (set == 1) DeleteGuideSets(low);
      return kResultSuccess;
    case kMessageDeletePerspectiveSets:
      if (set == 1) DeletePerspectiveSets(low);
      return kResultSuccess;
    case kMessageNewGridSet:
    case kMessageNewGuideSet:
    case kMessageNewPerspectiveSet:
    case kMessageCopyGridSet:
    case kMessageCopyGuideSet:
    case kMessageCopyPerspectiveSet:
      if (record == nullptr) return kResultSuccess;
      return MakeSet(message, static_cast<AidSetQuery*>(record));
    case kMessageGridSetName:
    case kMessageGuideSetName:
    case kMessagePerspectiveSetName: {
      if (record == nullptr) return kResultSuccess;
      // An unknown id or -1 reads or renames the current aid. Set 1 stores the record's name;
      // other values fill the record.
      auto* named = static_cast<AidSetName*>(record);
      vCString* name = message == kMessageGridSetName    ? &FindGridSet(named->id)->name
                       : message == kMessageGuideSetName ? &FindGuideSet(named->id)->name
                                                         : &FindPerspectiveSet(named->id)->name;
      if (set == 1) {
        *name = named->name;
      } else {
        named->name = *name;
      }
      return kResultSuccess;
    }
    case kMessageLayerRequest:
      // The mark is 1 while the relay is being sent and drops back to 0 as soon as the send
      // returns.
      LayerRequestMark = 1;
      SendToBackboneFlagged(kMessageLayerRequestRelay, nullptr, 0, 0);
      LayerRequestMark = 0;
      return kResultSuccess;
    default:
      break;
  }

  // The remaining messages go down the chain until one receiver returns something other than
  // success; that code is the result and later receivers do not see the message.
  ResultCode result = kResultSuccess;
  if (canvas != nullptr) result = canvas->HandleMessage(message, sender, low, high, set);
  // The grid takes the joined pointer rather than the two halves, and is passed over when that
  // pointer is null.
  if (result == kResultSuccess && param != 0) result = grid.HandleMessage(message, record, 0, set);
  if (result == kResultSuccess) result = guides.HandleMessage(message, sender, low, high, set);
  if (result == kResultSuccess) result = perspective.HandleMessage(message, sender, low, high, set);
  if (result == kResultSuccess) result = symmetry.HandleMessage(message, sender, low, high, set);
  if (result == kResultSuccess && scriptManager != nullptr)
    result = scriptManager->HandleMessage(message, sender, low, high, set);
  return result;
}

// Makes a named set, empty or copied from the current aid, and reports it through the query. Key
// and set are cleared first, so after a failure the caller finds -1 and null. The current aid
// stays as it is.
ResultCode CDocument::MakeSet(uint32_t message, AidSetQuery* query) {
  query->key = -1;
  query->set = nullptr;
  // This relies on the message numbers: the three copy messages must lie above the three new ones
  // and in the same order. Taking off the distance between the two grid messages then turns a copy
  // message into the new message of its kind.
  const bool copies = message >= kMessageCopyGridSet;
  const uint32_t kind = copies ? message - (kMessageCopyGridSet - kMessageNewGridSet) : message;
  // The list owns the set once Add succeeds; until then a failure has to delete it here. The name
  // is written after any copying, so the query's name replaces the copied one, and the set reports
  // its own id.
  auto finish = [&](auto* made, auto& list) {
    if (list.Add(made) != kResultSuccess) {
      delete made;
      return kResultOutOfMemory;
    }
    made->name = query->name;
    query->set = made;
    query->key = static_cast<int32_t>(made->id);
    return kResultSuccess;
  };
  if (kind == kMessageNewGridSet) {
    auto* made = new CCanvasGridManager();
    if (made == nullptr) return kResultCreateFailed;
    made->SetCanvas(canvas);
    if (copies) {
      const ResultCode code = made->CopyFrom(grid);
      if (code != kResultSuccess) {
        delete made;
        return code;
      }
    }
    return finish(made, gridSets);
  }
  if (kind == kMessageNewGuideSet) {
    auto* made = new CGuideManager();
    if (made == nullptr) return kResultCreateFailed;
    made->SetCanvas(canvas);
    if (copies) {
      const ResultCode code = made->CopyFrom(guides);
      if (code != kResultSuccess) {
        delete made;
        return code;
      }
    }
    return finish(made, guideSets);
  }
  auto* made = new CPerspectiveManager();
  if (made == nullptr) return kResultCreateFailed;
  made->SetCanvas(canvas);
  if (copies) {
    const ResultCode code = made->CopyFrom(perspective);
    if (code != kResultSuccess) {
      made->destroy(1);
      return code;
    }
  }
  return finish(made, perspectiveSets);
}

// ---- named sets ----

CCanvasGridManager* CDocument::FindGridSet(int32_t id) { return FindSet(gridSets, &grid, id); }
CGuideManager* CDocument::FindGuideSet(int32_t id) { return FindSet(guideSets, &guides, id); }
CPerspectiveManager* CDocument::FindPerspectiveSet(int32_t id) { return FindSet(perspectiveSets, &perspective, id); }

void CDocument::ApplyGridSet(int32_t id) {
  CCanvasGridManager* found = FindGridSet(id);
  // An id without a set finds the current grid itself; returning here avoids copying it onto
  // itself and a needless repaint.
  if (found == &grid) return;
  grid.CopyFrom(*found);
  if (canvas != nullptr) GetCanvasViewHost()->InvalidateRoot(1);
}

void CDocument::ApplyGuideSet(int32_t id) {
  CGuideManager* found = FindGuideSet(id);
  if (found == &guides) return;
  guides.CopyFrom(*found);
  if (canvas != nullptr) GetCanvasViewHost()->InvalidateRoot(1);
}

void CDocument::DeleteGridSets(int32_t id) { DeleteSets(gridSets, id); }
void CDocument::DeleteGuideSets(int32_t id) { DeleteSets(guideSets, id); }
void CDocument::DeletePerspectiveSets(int32_t id) { DeleteSets(perspectiveSets, id); }

// ---- snapping ----

int32_t CDocument::AnyAidSnaps() const {
  return TakesPart(guides) || TakesPart(grid) || TakesPart(perspective) ? 1 : 0;
}

void CDocument::SnapPoint(Vec2* point) {
  if (AnyAidSnaps() == 0) return;
  int32_t count = 0;
  *point = SnapPointToGuides(*point, &count);
}

// Perspective lines come first: if one is found, grid and guides are not asked. Otherwise each
// axis is settled on its own. The count is the number of perspective lines used or, for grid and
// guides, of axes moved, from 0 to 2.
Vec2 CDocument::SnapPointToGuides(Vec2 point, int32_t* count) {
  *count = 0;
  if (AnyAidSnaps() == 0) return point;
  int32_t lines = 0;
  Vec2 onPerspective;
  perspective.SnapPoint(&onPerspective, point, &lines);
  if (lines > 0) {
    *count = lines;
    return onPerspective;
  }
  AxisSnaps s;
  grid.SnapPoint(&s.grid, point, &s.gridX, &s.gridY);
  s.guides = guides.SnapPoint(point, &s.guidesX, &s.guidesY);
  // The nearer of the two, the guide's on a tie.
  auto pick = [](float unsnapped, int32_t byGrid, float grid, int32_t byGuides, float guide, int32_t* snapped) {
    *snapped = byGrid != 0 || byGuides != 0 ? 1 : 0;
    // With x at 10, a grid line at 12 and a guide at 9, the distances are 2 and 1 and x becomes 9.
    // With the guide at 8 both are 2 and the guide still wins.
    if (byGrid != 0 && byGuides != 0) return std::fabs(guide - unsnapped) <= std::fabs(grid - unsnapped) ? guide : grid;
    if (byGuides != 0) return guide;
    if (byGrid != 0) return grid;
    return unsnapped;
  };
  int32_t snappedX = 0;
  int32_t snappedY = 0;
  const Vec2 out{pick(point.x, s.gridX, s.grid.x, s.guidesX, s.guides.x, &snappedX),
                 pick(point.y, s.gridY, s.grid.y, s.guidesY, s.guides.y, &snappedY)};
  *count = snappedX + snappedY;
  return out;
}

// Finds one offset that moves a whole group of points so that one of them, or the centre of their
// bounds, snaps. Mode tells the kind: 0 for none, 1 for an offset made up axis by axis or from a
// single perspective line, 2 for a perspective point. The points themselves are not changed.
Vec2 CDocument::SnapPoints(const vCArray<Vec2>& points, int32_t* mode) {
  *mode = 0;
  if (AnyAidSnaps() == 0) return Vec2{0.0f, 0.0f};
  // The bounds start inside out, so the first point sets all four sides.
  Vec2 low{1e23f, 1e23f};
  Vec2 high{-1e23f, -1e23f};
  for (int32_t i = 0; i < points.count; ++i) {
    low.x = std::min(low.x, points.data[i].x);
    low.y = std::min(low.y, points.data[i].y);
    high.x = std::max(high.x, points.data[i].x);
    high.y = std::max(high.y, points.data[i].y);
  }
  const Vec2 centre = points.count > 0 ? Vec2{(low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f} : Vec2{0.0f, 0.0f};

  // Best holds the smallest offset so far on each axis. The huge start value means nothing found
  // yet and must stay larger than real offsets, as the comparisons below rely on it.
  Vec2 best{1e11f, 1e11f};
  int32_t foundX = 0;
  int32_t foundY = 0;
  int32_t perspectiveFound = 0;
  float bestPerspective = 1e23f;
  Vec2 perspectiveOffset{0.0f, 0.0f};
  // One round more than there are points: the last one tries the centre. With an empty list that
  // is the only round, and it tries the origin.
  for (int32_t i = 0; i <= points.count; ++i) {
    const Vec2 p = i < points.count ? points.data[i] : centre;
    // The perspective remembers its last candidate. Clearing it before and after the call keeps
    // one point from influencing the next, and leaves nothing behind for later snapping.
    ResetSnapState();
    int32_t lines = 0;
    Vec2 snapped;
    perspective.SnapPoint(&snapped, p, &lines);
    ResetSnapState();
    const Vec2 d{snapped.x - p.x, snapped.y - p.y};
    if (lines == 1 && perspectiveFound == 0) {
      // A single line moves both axes together, so its full length is compared and it replaces
      // both offsets. Once some point has snapped to two lines, single lines no longer count.
      if (Length(best) > Length(d)) {
        foundX = 1;
        foundY = 1;
        best = d;
      }
    } else if (lines == 2) {
      // A snap to two lines discards the axis offsets gathered so far, even if it is not the
      // nearest of its kind. Grid and guides, from this point on, can fill them again.
      best = Vec2{1e11f, 1e11f};
      foundX = 0;
      foundY = 0;
      // Squared lengths are enough to find the nearest, as they keep the same order.
      const float squared = d.x * d.x + d.y * d.y;
      if (squared < bestPerspective) {
        perspectiveFound = 1;
        perspectiveOffset = d;
        bestPerspective = squared;
      }
    }
    AxisSnaps s;
    grid.SnapPoint(&s.grid, p, &s.gridX, &s.gridY);
    s.guides = guides.SnapPoint(p, &s.guidesX, &s.guidesY);
    // Only a strictly smaller offset replaces the one held, and the sign is kept for the move. If
    // the grid gives -1.5 and a guide then gives 1.5, the grid's stays, as it is tried first.
    auto keep = [](int32_t snappedAxis, float offset, float* bestAxis, int32_t* found) {
      if (snappedAxis != 0 && std::fabs(*bestAxis) > std::fabs(offset)) {
        *bestAxis = offset;
        *found = 1;
      }
    };
    keep(s.gridX, s.grid.x - p.x, &best.x, &foundX);
    keep(s.gridY, s.grid.y - p.y, &best.y, &foundY);
    keep(s.guidesX, s.guides.x - p.x, &best.x, &foundX);
    keep(s.guidesY, s.guides.y - p.y, &best.y, &foundY);
  }
  const float perspectiveLength = Length(perspectiveOffset);
  // The perspective point wins only if its whole length is no longer than the offset on either
  // axis. An offset of (3, 4) has length 5: against a grid offset of 4 in x it loses and the
  // result is 4 in x alone. An axis with nothing found still holds the huge value and cannot beat
  // it.
  if (perspectiveFound != 0 && perspectiveLength <= std::fabs(best.x) && perspectiveLength <= std::fabs(best.y)) {
    *mode = 2;
    return perspectiveOffset;
  }
  if (foundX != 0 || foundY != 0) {
    *mode = 1;
    // An axis without a snap must give 0 here, since its best value is still the huge start value.
    return Vec2{foundX != 0 ? best.x : 0.0f, foundY != 0 ? best.y : 0.0f};
  }
  return Vec2{0.0f, 0.0f};
}

CPerspectiveManager* CDocument::ResetSnapState() {
  perspective.ResetSnapState();
  return &perspective;
}

// Adds a guide on the user's behalf: besides the list it updates a running script recording and
// announces that the painting changed. It keeps no undo record, so the caller makes one first, as
// HandleMessage does.
int32_t CDocument::AddUserGuide(int32_t orientation, int32_t position, int32_t refresh) {
  const int32_t index = guides.AddGuide(orientation, position, refresh);
  // A negative index means the guide was not added, so nothing is recorded or announced.
  if (index < 0) return index;
  if (scriptManager != nullptr && scriptManager->GetState() == kScriptRecording)
    (void)scriptManager->WriteGuideEvent(index, orientation == kGuideHorizontal ? 1 : 0, position, 0, guides.id);
  SendToBackboneFlagged(kMessagePaintingModified, nullptr, 0, 0);
  return index;
}

// Guides need at least one line to count as visible, while the grid and the perspective count by
// switch and opacity alone.
int32_t CDocument::AnyAidVisible() {
  if (guides.visible != 0 && guides.opacity > 0.0f && guides.HasGuides() != 0) return 1;
  if (grid.visible != 0 && grid.opacity > 0.0f) return 1;
  if (perspective.visible != 0 && perspective.opacity > 0.0f) return 1;
  return 0;
}

// ---- persistence of the aids ----

ResultCode CDocument::WriteAids(vCStream* stream) {
  // The current aids must be written before the named sets, since reading gives the first chunk of
  // each kind to the current aid. The first failure skips everything after it.
  ResultCode code = grid.Write(stream);
  if (code == kResultSuccess) code = guides.Write(stream);
  if (code == kResultSuccess) code = perspective.Write(stream);
  if (code == kResultSuccess) code = WriteSets(gridSets, stream);
  if (code == kResultSuccess) code = WriteSets(guideSets, stream);
  if (code == kResultSuccess) code = WriteSets(perspectiveSets, stream);
  return code;
}

// Expects the stream at the start of the chunk, its tag included, because the aids read their own
// header. A tag of another kind is reported as success with nothing read.
ResultCode CDocument::ReadAidChunk(vCStream* stream, uint32_t tag) {
  switch (tag) {
    case kTagGridRecord: {
      if (gridRead == 0) {
        // Set before reading, so even a chunk that fails to read uses up the turn of the current
        // aid.
        gridRead = 1;
        grid.SetCanvas(canvas);
        return grid.ReadChunks(stream, 0);
      }
      auto* made = new CCanvasGridManager();
      if (made == nullptr) return kResultCreateFailed;
      made->SetCanvas(canvas);
      ResultCode code = made->ReadChunks(stream, 0);
      // The list takes ownership only when Add succeeds; after a failed read or a failed Add the
      // set is still held here and is deleted.
      if (code == kResultSuccess && gridSets.Add(made) != kResultSuccess) code = kResultOutOfMemory;
      if (code != kResultSuccess) delete made;
      return code;
    }
    case kTagGuideSet: {
      if (guidesRead == 0) {
        guidesRead = 1;
        guides.SetCanvas(canvas);
        return guides.Read(stream);
      }
      auto* made = new CGuideManager();
      if (made == nullptr) return kResultCreateFailed;
      made->SetCanvas(canvas);
      ResultCode code = made->Read(stream);
      if (code == kResultSuccess && guideSets.Add(made) != kResultSuccess) code = kResultOutOfMemory;
      if (code != kResultSuccess) delete made;
      return code;
    }
    case kTagPerspectiveSet: {
      if (perspectiveRead == 0) {
        perspectiveRead = 1;
        perspective.SetCanvas(canvas);
        return perspective.Read(stream);
      }
      auto* made = new CPerspectiveManager();
      if (made == nullptr) return kResultCreateFailed;
      made->SetCanvas(canvas);
      ResultCode code = made->Read(stream);
      if (code == kResultSuccess && perspectiveSets.Add(made) != kResultSuccess) code = kResultOutOfMemory;
      if (code != kResultSuccess) made->destroy(1);
      return code;
    }
    default:
      return kResultSuccess;
  }
}

// Reads consecutive aid chunks from the next size bytes. Whatever stops the loop, the result is
// success and the aids read before that are kept.
ResultCode CDocument::ReadAidChunks(vCStream* stream, int64_t size) {
  guidesRead = 0;
  gridRead = 0;
  perspectiveRead = 0;
  if (stream == nullptr) return kResultSuccess;
  const int64_t end = stream->GetPosition() + size;
  for (int32_t n = 0; n < kMaxAidChunks; ++n) {
    const int64_t at = stream->GetPosition();
    // A header must fit before the end. This also keeps the room computed below from going
    // negative, which would turn into a huge number in the unsigned cast.
    if (at + kChunkHeaderSize > end) break;
    uint32_t tag = 0;
    uint64_t payload = 0;
    if (stream->ReadUInt32(tag) != kResultSuccess || stream->ReadUInt64(payload) != kResultSuccess) break;
    // A chunk that reaches past the range belongs to whatever follows it.
    if (payload > static_cast<uint64_t>(end - at - kChunkHeaderSize)) break;
    // The header was read only to learn the tag and the length; the aid's reader wants to start at
    // the tag again.
    if (stream->Seek(at) != kResultSuccess) break;
    if (tag != kTagGridRecord && tag != kTagGuideSet && tag != kTagPerspectiveSet) break;
    if (ReadAidChunk(stream, tag) != kResultSuccess) break;
    // The next chunk starts where this one ends, whatever its reader left.
    if (stream->Seek(at + kChunkHeaderSize + static_cast<int64_t>(payload)) != kResultSuccess) break;
  }
  return kResultSuccess;
}

// The named sets hold positions on the same canvas as the current guides, so they are moved along;
// otherwise applying one after a resize would bring back positions of the old size.
void CDocument::ResizeGuides(const CanvasResizeRecord& request, Point oldSize) {
  guides.OnCanvasResized(request, oldSize);
  for (int32_t i = 0; i < guideSets.count; ++i)
    if (guideSets.data[i] != nullptr) guideSets.data[i]->OnCanvasResized(request, oldSize);
}

// The named perspectives are remapped together with the current one, from the same old size.
void CDocument::ResizePerspective(const CanvasResizeRecord& request, Point oldSize) {
  perspective.RemapForResize(request, oldSize);
  for (int32_t i = 0; i < perspectiveSets.count; ++i)
    if (perspectiveSets.data[i] != nullptr) perspectiveSets.data[i]->RemapForResize(request, oldSize);
}
