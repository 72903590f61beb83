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

namespace {

constexpr int32_t kUndoStickersAddedType = 29;
constexpr int32_t kUndoStickersErasedType = 30;
constexpr int32_t kUndoStickersChangedType = 31;

Rect UnionOf(const Rect& a, const Rect& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

bool Overlaps(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool IsZeroGuid(const uint8_t* guid) {
  for (int32_t i = 0; i < kStickerGuidBytes; ++i)
    if (guid[i] != 0) return false;
  return true;
}

}  // namespace

// ---- undo elements ----

void CStickerLayer::EncodeForUndo(int32_t index, uint8_t* out) const {
  const PlacedSticker* sticker = GetPlacedSticker(index);
  if (sticker == nullptr) {
    std::memset(out, 0, kStickerPlacementBytes);
    return;
  }
  EncodeStickerPlacement(sticker->placement, sticker->sheetGuid, out);
}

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
  placement->sheet.Reset(sheet);
}

const void* CStickerLayer::GetStickerPlacement(int32_t sticker) {
  if (GetPlacedSticker(sticker) == nullptr) return nullptr;
  EncodeForUndo(sticker, undoScratch_);
  return undoScratch_;
}

void CStickerLayer::RecordElement(int32_t type, int32_t index) {
  CLayerManagerCanvas* canvas = GetCanvas();
  if (canvas == nullptr || GetPlacedSticker(index) == nullptr) return;
  uint8_t bytes[kStickerPlacementBytes];
  EncodeForUndo(index, bytes);
  canvas->RecordStickerElement(type, this, index, bytes);
}

ResultCode CStickerLayer::RemoveStickerAt(int32_t index, Rect* covered) {
  PlacedSticker* sticker = GetPlacedSticker(index);
  if (sticker == nullptr) return kResultBadParameter;
  if (covered != nullptr) *covered = sticker->bounds;
  return EraseStickerCells(index, 1);
}

ResultCode CStickerLayer::InsertStickerAt(int32_t index, const uint8_t* bytes, Rect* covered) {
  if (covered != nullptr) *covered = Rect{};
  if (bytes == nullptr || index < 0 || index > stickers_.count) return kResultBadParameter;
  PlacedSticker element;
  DecodeFromUndo(bytes, &element.placement, element.sheetGuid);
  // A sticker whose sheet is not found comes back too, keeping its GUID, so
  // that the later steps find their stickers where they left them.
  ResultCode code = InsertPlacedSticker(index, element);
  if (code != kResultSuccess) return code;
  PlacedSticker* inserted = stickers_.data[index];
  code = RenderElement(inserted);
  if (code != kResultSuccess) return code;
  if (covered != nullptr) *covered = inserted->bounds;
  return kResultSuccess;
}

ResultCode CStickerLayer::ExchangeStickerPlacement(int32_t index, uint8_t* bytes, Rect* covered) {
  if (covered != nullptr) *covered = Rect{};
  PlacedSticker* sticker = GetPlacedSticker(index);
  if (sticker == nullptr || bytes == nullptr) return kResultBadParameter;
  uint8_t before[kStickerPlacementBytes];
  EncodeForUndo(index, before);
  const Rect old = sticker->bounds;
  ResultCode code = EraseStickerCells(index, 0);
  if (code != kResultSuccess) return code;
  DecodeFromUndo(bytes, &sticker->placement, sticker->sheetGuid);
  code = RenderElement(sticker);
  std::memcpy(bytes, before, kStickerPlacementBytes);
  if (covered != nullptr) *covered = UnionOf(old, sticker->bounds);
  return code;
}

ResultCode CStickerLayer::StickerListMove(int32_t from, int32_t to) {
  if (GetPlacedSticker(from) == nullptr || GetPlacedSticker(to) == nullptr) return kResultBadParameter;
  MovePlacedSticker(from, to);
  return kResultSuccess;
}

// ---- adding and removing ----

ResultCode CStickerLayer::AddSticker(const StickerPlacement& placement, Rect* changed) {
  if (IsPaintLocked()) return SendLockedNotice();
  return InsertStickerAt(placement, stickers_.count, changed, 1);
}

ResultCode CStickerLayer::InsertStickerAt(const StickerPlacement& placement, int32_t index, Rect* changed,
                                          int32_t recordUndo) {
  if (changed != nullptr) *changed = Rect{};
  if (IsPaintLocked()) return SendLockedNotice();
  if (index < 0 || index > stickers_.count || !placement.sheet || placement.stickerIndex < 0) return kResultSuccess;
  CSticker* sticker = placement.sheet->GetStickerAt(placement.stickerIndex);
  if (sticker == nullptr) return kResultSuccess;
  ResultCode code = sticker->PreparePyramids();
  if (code != kResultSuccess) return code;
  PlacedSticker element;
  code = InsertPlacedSticker(index, element);
  if (code != kResultSuccess) return code;
  PlacedSticker* inserted = stickers_.data[index];
  inserted->placement = placement;
  code = RenderElement(inserted);
  if (code != kResultSuccess) return code;
  code = DrawStickerIntoCells(index, Rect{0, 0, GetWidth(), GetHeight()}, changed);
  if (code != kResultSuccess) return code;
  if (recordUndo != 0) RecordElement(kUndoStickersAddedType, index);
  return kResultSuccess;
}

ResultCode CStickerLayer::RemoveSticker(int32_t index, Rect* covered, int32_t recordUndo) {
  if (covered != nullptr) *covered = Rect{};
  if (IsPaintLocked()) return SendLockedNotice();
  PlacedSticker* sticker = GetPlacedSticker(index);
  if (sticker == nullptr) return kResultSuccess;
  if (recordUndo != 0) RecordElement(kUndoStickersErasedType, index);
  if (covered != nullptr) *covered = sticker->bounds;
  if (CFrontDocumentLayerServices* services = GetFrontDocumentLayerServices()) services->ReleaseTransformOverlayFor(this);
  return EraseStickerCells(index, 1);
}

ResultCode CStickerLayer::ReplacePlacement(const StickerPlacement& placement, int32_t index, CRegion* region) {
  if (IsPaintLocked()) return SendLockedNotice();
  PlacedSticker* sticker = GetPlacedSticker(index);
  if (sticker == nullptr) return kResultSuccess;
  if (region != nullptr && !sticker->bounds.IsEmpty()) (void)region->AddRect(sticker->bounds);
  const ResultCode code = EraseStickerCells(index, 0);
  if (code != kResultSuccess) return code;
  sticker->placement = placement;
  (void)RenderElement(sticker);
  if (region != nullptr && !sticker->bounds.IsEmpty()) (void)region->AddRect(sticker->bounds);
  return kResultSuccess;
}

// ---- under the pen ----

int32_t CStickerLayer::IndexOfStickerAt(Vec2 point) const {
  if (!std::isfinite(point.x) || !std::isfinite(point.y) || std::fabs(point.x) > 1e9f || std::fabs(point.y) > 1e9f) {
    return -1;
  }
  const Point at{static_cast<int32_t>(std::lrint(point.x)), static_cast<int32_t>(std::lrint(point.y))};
  for (int32_t i = stickers_.count - 1; i >= 0; --i) {
    if (stickers_.data[i]->HitTest(at) == 1) return i;
  }
  return -1;
}

ResultCode CStickerLayer::HitTest(Vec2 point) { return IndexOfStickerAt(point) >= 0 ? kResultSuccess : kResultHandled; }

ResultCode CStickerLayer::BeginTransformAt(Vec2 point) {
  if (IsPositionLocked()) {
    SendLockedNotice();
    return kResultHandled;
  }
  const int32_t index = IndexOfStickerAt(point);
  if (index < 0) return kResultHandled;
  return OpenTransformPane(index);
}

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
  const Rect box{static_cast<int32_t>(std::lrint(point.x - r)) - 1, static_cast<int32_t>(std::lrint(point.y - r)) - 1,
                 static_cast<int32_t>(std::lrint(point.x + r)) + 1, static_cast<int32_t>(std::lrint(point.y + r)) + 1};
  int32_t budget = static_cast<int32_t>(std::lrint(std::clamp(static_cast<double>(strength), 0.0, 1.0) * 50.0));
  const Point at{static_cast<int32_t>(std::lrint(point.x)), static_cast<int32_t>(std::lrint(point.y))};
  CRegion region;
  bool first = true;
  for (int32_t i = stickers_.count - 1; i >= 0; --i) {
    PlacedSticker* sticker = stickers_.data[i];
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

ResultCode CStickerLayer::EraseAt(Vec2 position, float pressure, float radius, Rect* changed) {
  return EraseStickersAt(position, radius, pressure, changed);
}

// ---- the edit record ----

ResultCode CStickerLayer::ApplyStickerEdit(StickerEditRecord* record, int32_t apply) {
  if (record == nullptr) return kResultSuccess;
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
    record->newIndex = record->stickerIndex;
    record->bounds = sticker->bounds;
    DocumentSheetList* list = SheetList();
    record->sheet = -1;
    for (int32_t i = 0; list != nullptr && i < list->GetCount(); ++i) {
      if (list->GetAt(i) == p.sheet.Get()) record->sheet = i;
    }
    record->sheetStickerIndex = p.stickerIndex;
    return kResultSuccess;
  }
  if (IsPaintLocked()) return SendLockedNotice();
  int32_t index = record->stickerIndex;
  const int32_t to = std::clamp(record->newIndex, 0, stickers_.count - 1);
  CLayerManagerCanvas* canvas = GetCanvas();
  uint8_t before[kStickerPlacementBytes];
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
  sticker = stickers_.data[index];
  CRegion region;
  if (!sticker->bounds.IsEmpty()) (void)region.AddRect(sticker->bounds);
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
      if (record.layerIndex != IndexInCanvas()) return kResultSuccess;
      const ResultCode code = ApplyStickerEdit(&record, set != 0 ? 1 : 0);
      if (set == 0) record.ToWords(words);
      return code;
    }
    case kMessageStickerDelete: {
      auto* words = PointerFromParam<StickerPlacementRecord>(low, high);
      if (words == nullptr || set == 0) return kResultSuccess;
      const StickerEditRecord record = StickerEditRecord::FromWords(*words);
      if (record.layerIndex != IndexInCanvas() || GetPlacedSticker(record.stickerIndex) == nullptr) {
        return kResultSuccess;
      }
      if (IsPaintLocked()) return SendLockedNotice();
      CRegion region;
      (void)region.AddRect(stickers_.data[record.stickerIndex]->bounds);
      RecordElement(kUndoStickersErasedType, record.stickerIndex);
      const ResultCode code = EraseStickerCells(record.stickerIndex, 1);
      if (code != kResultSuccess) return code;
      vCProgress progress(100, vCString(), vCProgress::kModeSilent);
      return RedrawRegion(region, &progress);
    }
    case kMessageStickerSheetSwap: {
      auto* swap = PointerFromParam<StickerSheetReplacement>(low, high);
      if (swap == nullptr || set == 0 || swap->from == nullptr) return kResultSuccess;
      for (int32_t i = stickers_.count - 1; i >= 0; --i) {
        PlacedSticker* sticker = stickers_.data[i];
        if (sticker->placement.sheet.Get() != swap->from) continue;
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

// ---- the transform pane and drags ----

ResultCode CStickerLayer::OpenTransformPane(int32_t index) {
  if (IsPositionLocked()) return SendLockedNotice();
  if (GetPlacedSticker(index) == nullptr) return kResultBadParameter;
  return kResultSuccess;
}

ResultCode CStickerLayer::DragWithTool(int32_t) { return kResultSuccess; }
