// CStickerLayer: the edits of placed stickers (adding, removing, replacing,
// the eraser, the edit record of the sticker's menu, the sheet swap of a
// library rebuild), the undo elements and the layer's messages.
//
// Undo keeps a sticker's placement as bytes with the sheet's GUID
// (EncodeStickerPlacement); the sheet is found again by it at every undo
// and redo, first in the painting's own list, then in the open documents'
// and the library's, so that a rebuilt library leaves no element pointing
// at a sheet that went.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/layers/layer_manager.h"
#include "app/layers/layer_services.h"
#include "app/layers/sticker_layer.h"
#include "framework/core/progress.h"
#include "framework/imaging/image.h"
#include "framework/imaging/region.h"
#include "framework/ui/app_base.h"

namespace {

// These types go with the sticker's index and its encoded placement into the canvas's record. A
// change of list order has its own call, RecordStickerReorder, and no type here.
constexpr int32_t kUndoStickersAddedType = 29;
constexpr int32_t kUndoStickersErasedType = 30;
constexpr int32_t kUndoStickersChangedType = 31;

// An empty rectangle is left out instead of being merged, since its zeros would stretch the
// result: an empty one with {50,60,80,90} gives {50,60,80,90}, not {0,0,80,90}.
Rect UnionOf(const Rect& a, const Rect& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

// Right and bottom edges are exclusive, so rectangles that only touch do not overlap: {0,0,10,10}
// and {10,0,20,10} fail at 10 < 10.
bool Overlaps(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The front document's recorder while it records a script, else null.
CLayerScriptRecorder* RecordingScript() {
  CFrontDocumentLayerServices* services = GetFrontDocumentLayerServices();
  CLayerScriptRecorder* recorder = services != nullptr ? services->GetFrontScriptRecorder() : nullptr;
  return recorder != nullptr && recorder->IsRecording() != 0 ? recorder : nullptr;
}

// A GUID of zeros names no sheet; DecodeFromUndo then skips both searches.
bool IsZeroGuid(const uint8_t* guid) {
  for (int32_t i = 0; i < kStickerGuidBytes; ++i)
    if (guid[i] != 0) return false;
  return true;
}

}  // namespace

// ---- undo elements ----

void CStickerLayer::EncodeForUndo(int32_t index, uint8_t* out) const {
  // The buffer must hold kStickerPlacementBytes. The GUID comes from the sticker itself and not
  // from its sheet, so it is kept even while the sheet is not found.
  const PlacedSticker* sticker = GetPlacedSticker(index);
  if (sticker == nullptr) {
    std::memset(out, 0, kStickerPlacementBytes);
    return;
  }
  EncodeStickerPlacement(sticker->placement, sticker->sheetGuid, out);
}

// Fills both outputs: the GUID as it was stored, and a placement whose sheet is looked up again
// now.
void CStickerLayer::DecodeFromUndo(const uint8_t* bytes, StickerPlacement* placement, uint8_t* guid) const {
  DecodeStickerPlacement(bytes, placement, guid);
  CStickerSheet* sheet = nullptr;
  if (!IsZeroGuid(guid)) {
    DocumentSheetList* list = SheetList();
    if (list != nullptr) sheet = list->FindByGuid(guid);
    if (sheet == nullptr) {
      if (CStickerSheetFinder* finder = GetStickerSheetFinder()) sheet = finder->FindSheetForPainting(guid, list);
    }
  }
  // This runs for a failed search too, so that a placement being overwritten, as in
  // ExchangeStickerPlacement, does not hold on to its former sheet.
  placement->sheet.Reset(sheet);
}

// The result points into the layer's scratch buffer, which the next call overwrites, so a caller
// that needs the bytes longer has to copy them.
const void* CStickerLayer::GetStickerPlacement(int32_t sticker) {
  if (GetPlacedSticker(sticker) == nullptr) return nullptr;
  EncodeForUndo(sticker, undoScratch_);
  return undoScratch_;
}

// The bytes are the sticker's state at the moment of the call. Removing and changing therefore
// record before they touch the sticker, while adding records once the sticker is in the list.
void CStickerLayer::RecordElement(int32_t type, int32_t index) {
  CLayerManagerCanvas* canvas = GetCanvas();
  if (canvas == nullptr || GetPlacedSticker(index) == nullptr) return;
  uint8_t bytes[kStickerPlacementBytes];
  EncodeForUndo(index, bytes);
  canvas->RecordStickerElement(type, this, index, bytes);
}

// Unlike RemoveSticker, this neither checks the lock nor records a step.
ResultCode CStickerLayer::RemoveStickerAt(int32_t index, Rect* covered) {
  PlacedSticker* sticker = GetPlacedSticker(index);
  if (sticker == nullptr) return kResultBadParameter;
  // The bounds have to be read before the erase, because the sticker is gone from the list after
  // it.
  if (covered != nullptr) *covered = sticker->bounds;
  return EraseStickerCells(index, 1);
}

// An index equal to the count appends. The method ends after RenderElement and does not draw into
// the cells as the other overload does; covered tells the caller which area is affected.
ResultCode CStickerLayer::InsertStickerAt(int32_t index, const uint8_t* bytes, Rect* covered) {
  if (covered != nullptr) *covered = Rect{};
  if (bytes == nullptr || index < 0 || index > stickers_.count) return kResultBadParameter;
  PlacedSticker element;
  DecodeFromUndo(bytes, &element.placement, element.sheetGuid);
  // A sticker whose sheet is not found comes back too, keeping its GUID, so
  // that the later steps find their stickers where they left them.
  ResultCode code = InsertPlacedSticker(index, element);
  if (code != kResultSuccess) return code;
  // The local element was only the source for the insertion; rendering has to work on the list's
  // own entry, which later calls will read.
  PlacedSticker* inserted = stickers_.data[index];
  code = RenderElement(inserted);
  if (code != kResultSuccess) return code;
  if (covered != nullptr) *covered = inserted->bounds;
  return kResultSuccess;
}

// Swaps the placement in the bytes with the sticker's own, so one buffer serves both directions:
// after a call it holds what the next call needs to go back.
ResultCode CStickerLayer::ExchangeStickerPlacement(int32_t index, uint8_t* bytes, Rect* covered) {
  if (covered != nullptr) *covered = Rect{};
  PlacedSticker* sticker = GetPlacedSticker(index);
  if (sticker == nullptr || bytes == nullptr) return kResultBadParameter;
  // Encoded into a local buffer first, because the caller's bytes are still to be decoded and the
  // decoding overwrites the sticker.
  uint8_t before[kStickerPlacementBytes];
  EncodeForUndo(index, before);
  const Rect old = sticker->bounds;
  ResultCode code = EraseStickerCells(index, 0);
  if (code != kResultSuccess) return code;
  DecodeFromUndo(bytes, &sticker->placement, sticker->sheetGuid);
  code = RenderElement(sticker);
  // The bytes are exchanged even if rendering failed, since the sticker already has the new
  // placement by then. If the erase fails, neither side has changed and the bytes stay as they
  // were.
  std::memcpy(bytes, before, kStickerPlacementBytes);
  if (covered != nullptr) *covered = UnionOf(old, sticker->bounds);
  return code;
}

// Both indices must name existing stickers, so a target equal to the count is refused. No undo
// step is recorded.
ResultCode CStickerLayer::StickerListMove(int32_t from, int32_t to) {
  if (GetPlacedSticker(from) == nullptr || GetPlacedSticker(to) == nullptr) return kResultBadParameter;
  MovePlacedSticker(from, to);
  return kResultSuccess;
}

// ---- adding and removing ----

ResultCode CStickerLayer::AddSticker(const StickerPlacement& placement, Rect* changed) {
  if (IsPaintLocked()) return SendLockedNotice();
  // The end of the list is the top of the pile: stickers are redrawn in ascending order and
  // hit-tested from the end.
  return InsertStickerAt(placement, stickers_.count, changed, 1);
}

// A missing sheet, an unknown sticker or an index out of range counts as success with nothing
// inserted; the caller can tell by the empty changed rectangle.
ResultCode CStickerLayer::InsertStickerAt(const StickerPlacement& placement, int32_t index, Rect* changed,
                                          int32_t recordUndo) {
  if (changed != nullptr) *changed = Rect{};
  if (IsPaintLocked()) return SendLockedNotice();
  if (index < 0 || index > stickers_.count || !placement.sheet || placement.stickerIndex < 0) return kResultSuccess;
  CSticker* sticker = placement.sheet->GetStickerAt(placement.stickerIndex);
  if (sticker == nullptr) return kResultSuccess;
  // Prepared before the list is touched, so that a failure here leaves no half-made entry behind.
  ResultCode code = sticker->PreparePyramids();
  if (code != kResultSuccess) return code;
  PlacedSticker element;
  code = InsertPlacedSticker(index, element);
  if (code != kResultSuccess) return code;
  // The entry goes in blank and gets its placement in the list, where RenderElement then works on
  // it.
  PlacedSticker* inserted = stickers_.data[index];
  inserted->placement = placement;
  code = RenderElement(inserted);
  if (code != kResultSuccess) return code;
  code = DrawStickerIntoCells(index, Rect{0, 0, GetWidth(), GetHeight()}, changed);
  if (code != kResultSuccess) return code;
  // Comes last because RecordElement encodes the entry by its index and needs it placed and
  // rendered.
  if (recordUndo != 0) RecordElement(kUndoStickersAddedType, index);
  return kResultSuccess;
}

ResultCode CStickerLayer::RemoveSticker(int32_t index, Rect* covered, int32_t recordUndo) {
  if (covered != nullptr) *covered = Rect{};
  if (IsPaintLocked()) return SendLockedNotice();
  PlacedSticker* sticker = GetPlacedSticker(index);
  if (sticker == nullptr) return kResultSuccess;
  // Recorded while the sticker is still in the list; after the erase the index would name another
  // sticker or none.
  if (recordUndo != 0) RecordElement(kUndoStickersErasedType, index);
  if (covered != nullptr) *covered = sticker->bounds;
  // The overlay is let go before the list changes, because a transform session addresses its
  // sticker by index.
  if (CFrontDocumentLayerServices* services = GetFrontDocumentLayerServices()) services->ReleaseTransformOverlayFor(this);
  return EraseStickerCells(index, 1);
}

// Records no undo step and does not redraw: the region collects the old and the new bounds for the
// caller to repaint.
ResultCode CStickerLayer::ReplacePlacement(const StickerPlacement& placement, int32_t index, CRegion* region) {
  if (IsPaintLocked()) return SendLockedNotice();
  PlacedSticker* sticker = GetPlacedSticker(index);
  if (sticker == nullptr) return kResultSuccess;
  // The old bounds must be added now, since rendering the new placement replaces them.
  if (region != nullptr && !sticker->bounds.IsEmpty()) (void)region->AddRect(sticker->bounds);
  // The erase comes before the assignment, while the sticker still describes the cells it covers.
  // The 0 keeps it in the list, and the pointer is used again below.
  const ResultCode code = EraseStickerCells(index, 0);
  if (code != kResultSuccess) return code;
  sticker->placement = placement;
  (void)RenderElement(sticker);
  if (region != nullptr && !sticker->bounds.IsEmpty()) (void)region->AddRect(sticker->bounds);
  return kResultSuccess;
}

// ---- under the pen ----

int32_t CStickerLayer::IndexOfStickerAt(Vec2 point) const {
  // Rounding to int32_t is only defined for values that fit, so NaN, infinities and anything
  // beyond 1e9 count as a miss; the limit lies below the type's maximum of 2147483647.
  if (!std::isfinite(point.x) || !std::isfinite(point.y) || std::fabs(point.x) > 1e9f || std::fabs(point.y) > 1e9f) {
    return -1;
  }
  const Point at{static_cast<int32_t>(std::lrint(point.x)), static_cast<int32_t>(std::lrint(point.y))};
  // From the top down, so that of several stickers under the point the one drawn last is found.
  for (int32_t i = stickers_.count - 1; i >= 0; --i) {
    if (stickers_.data[i]->HitTest(at) == 1) return i;
  }
  return -1;
}

// A miss is reported as kResultHandled, not as an error.
ResultCode CStickerLayer::HitTest(Vec2 point) { return IndexOfStickerAt(point) >= 0 ? kResultSuccess : kResultHandled; }

// Here kResultHandled means that no transform began, either because the position is locked or
// because no sticker lies under the point.
ResultCode CStickerLayer::BeginTransformAt(Vec2 point) {
  if (IsPositionLocked()) {
    SendLockedNotice();
    return kResultHandled;
  }
  const int32_t index = IndexOfStickerAt(point);
  if (index < 0) return kResultHandled;
  // The move tool's press on a sticker drags that sticker while the button
  // is held; a press the caller makes without the button opens the pane.
  CAppBase* app = GetApp();
  if (app != nullptr && app->IsPrimaryButtonDown() != 0) {
    const ResultCode dragged = DragWithTool(kStickerMoveTool);
    // DragWithTool returns kResultHandled after a completed drag, which this method's callers
    // would read as nothing begun, so it is turned into success.
    return dragged == kResultHandled ? kResultSuccess : dragged;
  }
  return OpenTransformPane(index);
}

// Uses the reading half of ApplyStickerEdit. The record's layer index must be this layer's or -1,
// otherwise no placement values are filled in.
void CStickerLayer::FillStickerPlacement(int32_t sticker, StickerPlacementRecord* record) {
  StickerEditRecord edit = StickerEditRecord::FromWords(*record);
  edit.stickerIndex = sticker;
  if (ApplyStickerEdit(&edit, 0) == kResultSuccess) edit.ToWords(record);
}

// ---- the eraser ----

ResultCode CStickerLayer::EraseStickersAt(Vec2 point, float radius, float strength, Rect* changed) {
  if (changed != nullptr) *changed = Rect{};
  if (IsPaintLocked()) return SendLockedNotice();
  if (GetGlobalBackbone() == nullptr) return kResultSuccess;
  CLayerManagerCanvas* front = GetFrontCanvas();
  CLayerManager* manager = front != nullptr ? front->GetLayerManager() : nullptr;
  if (manager == nullptr || manager->GetCurrentLayer() != this) return kResultBadParameter;
  if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(radius)) return kResultSuccess;
  const double r = std::clamp(static_cast<double>(radius), 0.0, 1e6);
  // The box is one pixel larger on each side than the rounded circle: a point of (100,50) with
  // radius 10 gives {89,39,111,61}.
  const Rect box{static_cast<int32_t>(std::lrint(point.x - r)) - 1, static_cast<int32_t>(std::lrint(point.y - r)) - 1,
                 static_cast<int32_t>(std::lrint(point.x + r)) + 1, static_cast<int32_t>(std::lrint(point.y + r)) + 1};
  // Strength sets how many stickers may go after the first: 0.5 gives 25 more, so at most 26, and
  // 0 still removes one.
  int32_t budget = static_cast<int32_t>(std::lrint(std::clamp(static_cast<double>(strength), 0.0, 1.0) * 50.0));
  const Point at{static_cast<int32_t>(std::lrint(point.x)), static_cast<int32_t>(std::lrint(point.y))};
  CRegion region;
  bool first = true;
  // Going down keeps the indices still to be visited valid when an entry is removed, and takes the
  // topmost stickers first while the budget lasts.
  for (int32_t i = stickers_.count - 1; i >= 0; --i) {
    PlacedSticker* sticker = stickers_.data[i];
    // The bounds test is a cheap filter; the hit test at the centre point decides.
    if (!Overlaps(sticker->bounds, box) || sticker->HitTest(at) != 1) continue;
    if (!first) {
      if (budget < 1) break;
      --budget;
    }
    first = false;
    (void)region.AddRect(sticker->bounds);
    RecordElement(kUndoStickersErasedType, i);
    const ResultCode code = EraseStickerCells(i, 1);
    if (code != kResultSuccess) return code;
  }
  if (region.IsEmpty()) return kResultSuccess;
  // The erased areas may have held parts of other stickers. Those are drawn again in list order,
  // so that the upper ones end up on top, and only within each erased rectangle.
  for (int32_t r2 = 0; r2 < region.GetCount(); ++r2) {
    for (int32_t i = 0; i < stickers_.count; ++i) {
      if (!Overlaps(stickers_.data[i]->bounds, region.GetRect(r2))) continue;
      const ResultCode code = DrawStickerIntoCells(i, region.GetRect(r2), nullptr);
      if (code != kResultSuccess) return code;
    }
  }
  if (changed != nullptr) *changed = region.GetBounds();
  return kResultSuccess;
}

// The pen's pressure becomes the strength, so a harder press can take more of a pile at once.
ResultCode CStickerLayer::EraseAt(Vec2 position, float pressure, float radius, Rect* changed) {
  return EraseStickersAt(position, radius, pressure, changed);
}

// ---- the edit record ----

ResultCode CStickerLayer::ApplyStickerEdit(StickerEditRecord* record, int32_t apply) {
  if (record == nullptr) return kResultSuccess;
  // A layer index of -1 stands for whichever layer is asked.
  if (IndexInCanvas() != record->layerIndex && record->layerIndex != -1) return kResultSuccess;
  PlacedSticker* sticker = GetPlacedSticker(record->stickerIndex);
  if (sticker == nullptr) return kResultSuccess;
  if (apply == 0) {
    const StickerPlacement& p = sticker->placement;
    record->positionX = p.positionX;
    record->positionY = p.positionY;
    record->scale = p.scale;
    record->angle = p.angle;
    record->sizeFactor = p.sizeFactor;
    record->hueShift = p.hueShift;
    record->lightnessShift = p.lightnessShift;
    record->saturationShift = p.saturationShift;
    record->opacity = p.opacity;
    record->shadowColour = p.shadowColour;
    record->shadowRadius = p.shadowRadius;
    record->shadowOffsetX = p.shadowOffsetX;
    record->shadowOffsetY = p.shadowOffsetY;
    // Set to the present index, so that a record read and written back unchanged does not move the
    // sticker in the list.
    record->newIndex = record->stickerIndex;
    record->bounds = sticker->bounds;
    DocumentSheetList* list = SheetList();
    // The sheet is reported as its position in the painting's own list, and stays -1 if it is not
    // there.
    record->sheet = -1;
    for (int32_t i = 0; list != nullptr && i < list->GetCount(); ++i) {
      if (list->GetAt(i) == p.sheet.Get()) record->sheet = i;
    }
    record->sheetStickerIndex = p.stickerIndex;
    return kResultSuccess;
  }
  if (IsPaintLocked()) return SendLockedNotice();
  int32_t index = record->stickerIndex;
  // A target past the end means the top: with 4 stickers, 9 becomes 3. The upper limit cannot be
  // negative, as the sticker found above makes the count at least 1.
  const int32_t to = std::clamp(record->newIndex, 0, stickers_.count - 1);
  CLayerManagerCanvas* canvas = GetCanvas();
  uint8_t before[kStickerPlacementBytes];
  // Taken before the move and the new values, since both kinds of record below need the state undo
  // returns to.
  EncodeForUndo(index, before);
  if (to != index) {
    // The record of the move keeps the placement before the edit: its undo
    // puts both back.
    if (canvas != nullptr) canvas->RecordStickerReorder(this, index, to, before);
    MovePlacedSticker(index, to);
    index = to;
  } else if (canvas != nullptr) {
    canvas->RecordStickerElement(kUndoStickersChangedType, this, index, before);
  }
  // Fetched again by the final index, which differs from the record's if the sticker moved.
  sticker = stickers_.data[index];
  CRegion region;
  if (!sticker->bounds.IsEmpty()) (void)region.AddRect(sticker->bounds);
  // Starts from a copy because the record sets only some fields: sheet, sticker within the sheet,
  // base size and flips stay as they are.
  StickerPlacement p = sticker->placement;
  p.positionX = record->positionX;
  p.positionY = record->positionY;
  p.scale = record->scale;
  p.angle = record->angle;
  p.sizeFactor = record->sizeFactor;
  p.hueShift = record->hueShift;
  p.lightnessShift = record->lightnessShift;
  p.saturationShift = record->saturationShift;
  p.opacity = record->opacity;
  p.shadowColour = record->shadowColour;
  p.shadowRadius = record->shadowRadius;
  p.shadowOffsetX = record->shadowOffsetX;
  p.shadowOffsetY = record->shadowOffsetY;
  sticker->placement = p;
  const ResultCode rendered = RenderElement(sticker);
  if (rendered != kResultSuccess) return rendered;
  // The script event is written only after rendering succeeded, so a failed edit is not replayed.
  if (CLayerScriptRecorder* script = RecordingScript()) {
    StickerPlacementRecord words;
    record->ToWords(&words);
    const ResultCode written = script->RecordStickerParam(words);
    if (written != kResultSuccess) return written;
  }
  // The bounds are the new ones now; with the old ones added earlier, the redraw covers both the
  // place left and the place taken.
  if (!sticker->bounds.IsEmpty()) (void)region.AddRect(sticker->bounds);
  vCProgress progress(100, vCString(), vCProgress::kModeSilent);
  return RedrawRegion(region, &progress);
}

// ---- messages ----

ResultCode CStickerLayer::HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                        int32_t set) {
  switch (message) {
    case kMessageStickerEdit: {
      auto* words = PointerFromParam<StickerPlacementRecord>(low, high);
      if (words == nullptr) return kResultSuccess;
      StickerEditRecord record = StickerEditRecord::FromWords(*words);
      // Stricter than ApplyStickerEdit: the message must name this layer's own index, as -1 is not
      // treated as a wildcard here.
      if (record.layerIndex != IndexInCanvas()) return kResultSuccess;
      const ResultCode code = ApplyStickerEdit(&record, set != 0 ? 1 : 0);
      // Only a read hands values back; on a write the sender's words are left alone.
      if (set == 0) record.ToWords(words);
      return code;
    }
    case kMessageStickerDelete: {
      auto* words = PointerFromParam<StickerPlacementRecord>(low, high);
      // Deleting has no reading form, so a request without set is ignored.
      if (words == nullptr || set == 0) return kResultSuccess;
      const StickerEditRecord record = StickerEditRecord::FromWords(*words);
      if (record.layerIndex != IndexInCanvas() || GetPlacedSticker(record.stickerIndex) == nullptr) {
        return kResultSuccess;
      }
      if (IsPaintLocked()) return SendLockedNotice();
      CRegion region;
      (void)region.AddRect(stickers_.data[record.stickerIndex]->bounds);
      // The bounds and the undo element are both taken before the erase, because afterwards the
      // index no longer names this sticker.
      RecordElement(kUndoStickersErasedType, record.stickerIndex);
      const ResultCode code = EraseStickerCells(record.stickerIndex, 1);
      if (code != kResultSuccess) return code;
      if (CLayerScriptRecorder* script = RecordingScript()) {
        const ResultCode written = script->RecordStickerDelete(record.layerIndex, record.stickerIndex);
        if (written != kResultSuccess) return written;
      }
      vCProgress progress(100, vCString(), vCProgress::kModeSilent);
      return RedrawRegion(region, &progress);
    }
    case kMessageStickerSheetSwap: {
      auto* swap = PointerFromParam<StickerSheetReplacement>(low, high);
      // A null target is valid and means that the sheet goes without a successor, so its stickers
      // are removed.
      if (swap == nullptr || set == 0 || swap->from == nullptr) return kResultSuccess;
      // Backwards, because removing an entry moves the ones above it down. The swap asks for no
      // paint lock and records no undo step.
      for (int32_t i = stickers_.count - 1; i >= 0; --i) {
        PlacedSticker* sticker = stickers_.data[i];
        if (sticker->placement.sheet.Get() != swap->from) continue;
        // The sticker keeps its number in the new sheet if that number exists there: a sheet of 5
        // takes 0 to 4, and a sticker numbered 5 is removed.
        if (swap->to != nullptr && sticker->placement.stickerIndex < swap->to->GetStickerCount()) {
          sticker->placement.sheet.Reset(swap->to);
          (void)RenderElement(sticker);
        } else {
          RemovePlacedStickerAt(i);
        }
      }
      return kResultSuccess;
    }
    default:
      return CLayer::HandleMessage(message, sender, low, high, set);
  }
}

// ---- live edits ----

ResultCode CStickerLayer::RedrawAfterChange(int32_t index, const StickerPlacement& placement) {
  PlacedSticker* sticker = GetPlacedSticker(index);
  if (sticker == nullptr) return kResultBadParameter;
  CLayerManagerCanvas* canvas = GetCanvas();
  if (canvas != nullptr) canvas->ResetDirtySpans();
  // A copy, because RenderElement overwrites the bounds and the area left behind has to be redrawn
  // as well.
  const Rect old = sticker->bounds;
  ResultCode code = EraseStickerCells(index, 0);
  if (code != kResultSuccess) return code;
  sticker->placement = placement;
  code = RenderElement(sticker);
  if (code != kResultSuccess) return code;
  CRegion region;
  if (!old.IsEmpty()) (void)region.AddRect(old);
  if (!sticker->bounds.IsEmpty()) (void)region.AddRect(sticker->bounds);
  return RedrawRegion(region, nullptr);
}

// ---- drags with the move, rotate and zoom tools ----

ResultCode CStickerLayer::DragWithTool(int32_t toolId) {
  if (toolId != kStickerMoveTool && toolId != kStickerRotateTool && toolId != kStickerZoomTool) return kResultSuccess;
  if (IsPositionLocked()) return SendLockedNotice();
  CAppBase* app = GetApp();
  CLayerManagerCanvas* canvas = GetCanvas();
  if (GetGlobalBackbone() == nullptr || app == nullptr || canvas == nullptr) return kResultSuccess;
  Vec2 p0;
  if (canvas->GetCursorViewPoint(&p0) == 0) return kResultSuccess;
  canvas->ViewToCanvasPoint(&p0);
  const int32_t index = IndexOfStickerAt(p0);
  if (index < 0) return kResultSuccess;
  // Each move is worked out from this copy and the press point, not from the previous step, so
  // rounding does not add up during a long drag.
  const StickerPlacement start = stickers_.data[index]->placement;
  const Vec2 c0{start.positionX, start.positionY};
  const double phi0 = std::atan2(c0.y - p0.y, c0.x - p0.x);
  Vec2 last = p0;
  ResultCode failure = kResultSuccess;
  // A drag records no undo step and no script event: the pane and the
  // edit record are the edits that do.
  while (app->IsPrimaryButtonDown() != 0) {
    Vec2 p;
    if (canvas->GetCursorViewPoint(&p) != 0) {
      canvas->ViewToCanvasPoint(&p);
      // An unmoved pointer is skipped, which spares a full erase and redraw on each pass of the
      // loop.
      if (p.x != last.x || p.y != last.y) {
        last = p;
        // Copied from the present state, so that only the field belonging to the tool changes.
        StickerPlacement changed = stickers_.data[index]->placement;
        if (toolId == kStickerMoveTool) {
          changed.positionX = c0.x + (p.x - p0.x);
          changed.positionY = c0.y + (p.y - p0.y);
        } else if (toolId == kStickerRotateTool) {
          const double phi = std::atan2(c0.y - p.y, c0.x - p.x);
          // Angles are in turns and run against atan2. With the centre at (0,0), a press at (10,0)
          // gives pi; at (0,10) the value is -pi/2, so a start of 0.1 becomes 0.1 + 0.75 = 0.85.
          double a = start.angle - (phi - phi0) / (2.0 * 3.141592653589793);
          // Shift snaps to 24ths of a turn, which is 15 degrees: 0.85 * 24 = 20.4 rounds to 20,
          // giving about 0.833.
          if (app->IsShiftDown() != 0) a = std::rint(a * 24.0) / 24.0;
          // Whole turns are dropped, then a negative rest is lifted by one: -1.15 becomes -0.15
          // and then 0.85.
          a -= std::trunc(a);
          if (a < 0.0) a += 1.0;
          changed.angle = static_cast<float>(a);
        } else {
          // Only the horizontal way counts: 250 units to the right take a scale of 1.0 to 1.25.
          const double scale = start.scale + (p.x - p0.x) * 0.001;
          // The negated comparison also sends NaN to the lower limit. The range of 0.001 to 1000
          // is the one PaneScale uses.
          changed.scale = !(scale > 0.001) ? 0.001f : scale >= 1000.0 ? 1000.0f : static_cast<float>(scale);
        }
        failure = RedrawAfterChange(index, changed);
        if (failure != kResultSuccess) break;
      }
    }
    // Lets waiting messages through; any result but success ends the drag as a release would.
    if (app->YieldToMessages(1) != kResultSuccess) break;
  }
  // Sent once at the end, not for each step, and also after a failed step, since earlier steps may
  // have changed the cells.
  SendToBackboneFlagged(kMessageLayerCellsChanged, this, IndexInCanvas(), 0);
  return failure != kResultSuccess ? failure : kResultHandled;
}

// ---- the transform pane ----

namespace {

// One session of the pane: whether it changed the sticker yet, and the
// placement it began with.
struct StickerPaneSession {
  int32_t began = 0;
  StickerPlacement start;
};
// One object for all sticker layers, so it can follow only one pane session at a time.
StickerPaneSession g_paneSession;

// The pane's rotation runs opposite to the sticker's angle and may exceed a turn: 0.25 becomes
// 0.75, and 1.25 does too.
float TurnsOfRotation(float rotation) {
  double a = std::fmod(-static_cast<double>(rotation), 1.0);
  if (a < 0.0) a += 1.0;
  // A tiny negative value plus 1.0 can round to exactly 1.0, which is outside the range and
  // becomes 0; NaN ends up there as well.
  if (!(a >= 0.0 && a < 1.0)) a = 0.0;
  return static_cast<float>(a);
}

float PaneScale(float scale) { return !(scale > 0.001f) ? 0.001f : scale >= 1000.0f ? 1000.0f : scale; }

// The placement the pane's values make of the sticker's.
StickerPlacement FromPane(const StickerPlacement& p, const TransformState& values) {
  StickerPlacement out = p;
  out.positionX = values.translation.x;
  out.positionY = values.translation.y;
  out.angle = TurnsOfRotation(values.rotation);
  out.scale = PaneScale(values.scaleX);
  out.flipHorizontal = values.mirrorX != 0 ? 1 : 0;
  out.flipVertical = values.mirrorY != 0 ? 1 : 0;
  return out;
}

// Compares exactly, and leaves out colour, opacity and shadow, which the pane's values do not
// touch.
bool SamePlacement(const StickerPlacement& a, const StickerPlacement& b) {
  return a.positionX == b.positionX && a.positionY == b.positionY && a.angle == b.angle && a.scale == b.scale &&
         a.sizeFactor == b.sizeFactor && a.flipHorizontal == b.flipHorizontal && a.flipVertical == b.flipVertical;
}

}  // namespace

// The inverse of FromPane. The state is initialised here, and the callers release it with
// DestroyTransformState.
void CStickerLayer::FillPaneState(int32_t index, TransformState* state) const {
  InitTransformState(state);
  const PlacedSticker* sticker = GetPlacedSticker(index);
  if (sticker == nullptr) return;
  const StickerPlacement& p = sticker->placement;
  const CSticker* own = p.sheet ? p.sheet->GetStickerAt(p.stickerIndex) : nullptr;
  if (own != nullptr && p.sheet) {
    const Point largest = p.sheet->GetMaxStickerSize();
    // At least 1, so that a sheet reporting no size does not cause a division by zero.
    const double longest = std::max(1, std::max(largest.x, largest.y));
    // Sizes are relative to the sheet's longest side: a 50 by 100 sticker with a longest side of
    // 200, base size 400 and factor 1 becomes 100 by 200, so the content is {-50,-100,50,100}. The
    // scale stays separate in scaleX and scaleY.
    const double w = own->GetSize().x * p.baseSize * p.sizeFactor / longest;
    const double h = own->GetSize().y * p.baseSize * p.sizeFactor / longest;
    state->content = RRect{static_cast<float>(-w / 2), static_cast<float>(-h / 2), static_cast<float>(w / 2),
                           static_cast<float>(h / 2)};
  }
  state->scaleX = state->scaleY = p.scale;
  state->rotation = -p.angle;
  state->mirrorX = p.flipHorizontal;
  state->mirrorY = p.flipVertical;
  state->translation = Vec2{p.positionX, p.positionY};
  // The corners go round the content from the top left by way of the top right, and are set last
  // because they are copied from it.
  state->corners[0] = Vec2{state->content.left, state->content.top};
  state->corners[1] = Vec2{state->content.right, state->content.top};
  state->corners[2] = Vec2{state->content.right, state->content.bottom};
  state->corners[3] = Vec2{state->content.left, state->content.bottom};
}

ResultCode CStickerLayer::OpenTransformPane(int32_t index) {
  if (IsPositionLocked()) return SendLockedNotice();
  if (GetPlacedSticker(index) == nullptr) return kResultBadParameter;
  CLayerManagerCanvas* canvas = GetCanvas();
  auto* dispatch = dynamic_cast<CUICommandDispatch*>(GetGlobalUIManager());
  if (GetGlobalBackbone() == nullptr || canvas == nullptr || dispatch == nullptr) return kResultSuccess;
  // Stored before anything is started, since BeginStickerTransform takes its sticker from here and
  // not from its argument.
  paneIndex_ = index;
  CFrontDocumentLayerServices* services = GetFrontDocumentLayerServices();
  CXFormOverlayServices* overlay = services != nullptr ? services->GetTransformOverlay() : nullptr;
  // If this layer's session is already running, it is started afresh for the chosen sticker
  // without sending the pane command again.
  if (inPaneSession_ != 0 && overlay != nullptr && overlay->IsSessionActive() != 0) return BeginStickerTransform(0);
  CTN5TransformPaneSetup setup(IndexInCanvas());
  setup.item_index = index;
  FillPaneState(index, &setup.state);
  const ResultCode code = dispatch->ExecuteCommand(kCommandTransformSpecificLayer, ParamFromPointer(&setup), 0, this);
  // The setup lives on this stack frame and the command gets only a pointer to it, so the state is
  // released once the command returns.
  DestroyTransformState(&setup.state);
  return code;
}

ResultCode CStickerLayer::BeginStickerTransform(int32_t) {
  // The stored index may be out of date after removals; the first sticker then takes its place,
  // and an empty layer ends at the next check.
  const int32_t index = GetPlacedSticker(paneIndex_) != nullptr ? paneIndex_ : 0;
  if (GetPlacedSticker(index) == nullptr) return kResultSuccess;
  if (IsPositionLocked()) return SendLockedNotice();
  CFrontDocumentLayerServices* services = GetFrontDocumentLayerServices();
  CXFormOverlayServices* overlay = services != nullptr ? services->GetTransformOverlay() : nullptr;
  if (overlay == nullptr) return kResultSuccess;
  TransformState state;
  FillPaneState(index, &state);
  // Starting ends a session of this layer's that runs (its end clears the
  // mark), so the mark is set after.
  const ResultCode code = overlay->BeginSession(state, &CStickerLayer::PaneSessionCallback, this, index);
  DestroyTransformState(&state);
  if (code == kResultSuccess) inPaneSession_ = 1;
  return code;
}

ResultCode CStickerLayer::PaneSessionCallback(void* client, int32_t index, int32_t, TransformState* state,
                                              int32_t phase) {
  auto* self = static_cast<CStickerLayer*>(client);
  if (self == nullptr) return kResultSuccess;
  // This phase marks the end of a session. The mark is cleared before the state is checked,
  // because it must go even if no state comes along.
  if (phase == kStickerPaneNone) self->inPaneSession_ = 0;
  if (state == nullptr) return kResultSuccess;
  return self->ApplyPaneChange(index, *state, phase);
}

// Takes each step of the pane: moves to a neighbouring sticker, applies new values, and keeps at
// most one undo step for the changes of a session.
ResultCode CStickerLayer::ApplyPaneChange(int32_t index, const TransformState& values, int32_t kind) {
  PlacedSticker* sticker = GetPlacedSticker(index);
  if (sticker == nullptr) return kResultBadParameter;
  if (GetCanvas() == nullptr) return kResultSuccess;
  StickerPaneSession& session = g_paneSession;
  if (kind == kStickerPaneNext || kind == kStickerPanePrevious) {
    const int32_t count = stickers_.count;
    // Wraps at both ends: with 3 stickers, next from 2 gives 0, and previous from 0 gives (0 + 3 -
    // 1) % 3 = 2. With a single sticker nothing is opened.
    const int32_t next = kind == kStickerPaneNext ? (index + 1) % count : (index + count - 1) % count;
    if (next != index) return OpenTransformPane(next);
    return kResultSuccess;
  }
  // Only the mark is reset; the values that come with the beginning are still compared and applied
  // below.
  if (kind == kStickerPaneBegin) session.began = 0;
  if (kind == kStickerPaneNone) return kResultSuccess;
  const StickerPlacement wanted = FromPane(sticker->placement, values);
  ResultCode code = kResultSuccess;
  const bool differs = !SamePlacement(wanted, sticker->placement);
  if (differs) {
    // Recorded at the first real change only, and before the redraw, so that undo returns to the
    // start of the session in one step and an untouched pane leaves none.
    if (session.began == 0) {
      RecordElement(kUndoStickersChangedType, index);
      session.began = 1;
      session.start = sticker->placement;
    }
    code = RedrawAfterChange(index, wanted);
    if (code != kResultSuccess) return code;
  }
  if ((kind == kStickerPaneApply || kind == kStickerPaneDone) && session.began != 0 &&
      SamePlacement(sticker->placement, session.start)) {
    // Back where the session began (the pane's cancel hands back the
    // state it began with): no step is left for undo.
    session.began = 0;
    if (CLayerUndoRecorder* undo = GetFrontUndoRecorder()) undo->PopRecord();
  }
  if (kind == kStickerPaneDone) {
    SendToBackboneFlagged(kMessageLayerCellsChanged, this, IndexInCanvas(), 0);
    // The final values go into the script whether or not the sticker ended where it began.
    if (CLayerScriptRecorder* script = RecordingScript()) return script->RecordStickerXForm(index, values);
  }
  return kResultSuccess;
}

// Applies a whole transform in one call, with an undo step of its own and without the pane's
// session.
ResultCode CStickerLayer::ApplyScriptTransform(int32_t index, const TransformState& values) {
  if (IsPositionLocked()) return SendLockedNotice();
  PlacedSticker* sticker = GetPlacedSticker(index);
  if (sticker == nullptr) return kResultBadParameter;
  if (GetGlobalBackbone() == nullptr || GetCanvas() == nullptr) return kResultSuccess;
  const StickerPlacement wanted = FromPane(sticker->placement, values);
  // Checked before recording, so that a transform that changes nothing leaves no empty undo step.
  if (SamePlacement(wanted, sticker->placement)) return kResultSuccess;
  RecordElement(kUndoStickersChangedType, index);
  const ResultCode code = RedrawAfterChange(index, wanted);
  if (code != kResultSuccess) return code;
  SendToBackboneFlagged(kMessageLayerCellsChanged, this, IndexInCanvas(), 0);
  return kResultSuccess;
}
