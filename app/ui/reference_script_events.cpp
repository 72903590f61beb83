/*
 * Connects the reference panes with script recording in both directions. The Record functions look
 * up the front painting's recording on each call and do nothing when there is none, so callers
 * need not check first. The service methods answer playback by going through the reference
 * manager's list. Both sides name a pane by its position in that list, so a position holds only
 * until the list next changes.
 */
#include "app/ui/reference_script_events.h"

#include <cmath>

#include "app/document/script_manager.h"
#include "app/ui/panes/reference_pane.h"
#include "app/ui/script_manager_services.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_managers.h"
#include "framework/ui/widget.h"

namespace {

// The front painting's recording, null when it does not record: only the
// front painting's references show, so every change the user makes to one
// is that painting's.
CScriptManager* Recording() {
  // There may be no UI manager, hence the check here and in References().
  CTN3UIManager* ui = GetAppUIManager();
  return ui != nullptr ? ui->GetRecordingScriptManager() : nullptr;
}

CTN3ReferenceManager* References() {
  CTN3UIManager* ui = GetAppUIManager();
  return ui != nullptr ? ui->GetReferenceManager() : nullptr;
}

// The position of a reference in the manager's list, or -1 when it is not listed.
int32_t IndexOf(const CTN3ReferenceManager& manager, const CTN2Reference* reference) {
  for (int32_t i = 0; i < manager.CountReferences(); ++i)
    if (manager.GetReferenceAt(i) == reference) return i;
  return -1;
}

}  // namespace

// ---- what the recording is told ----

void RecordReferenceAdded(const CTN3ReferenceManager& manager, CTN2Reference* reference, vCStream* file) {
  // Nothing is looked up unless a recording runs. The reference has to be listed already, or the
  // event would carry -1.
  CScriptManager* script = Recording();
  if (script == nullptr) return;
  (void)script->WriteLoadReferenceImage(IndexOf(manager, reference), reference->GetImage(), file);
}

void RecordReferenceDeleted(int32_t index) {
  if (CScriptManager* script = Recording()) (void)script->WriteDeleteReferenceImage(index);
}

void RecordReferencesShown(int32_t index, int32_t visible) {
  if (CScriptManager* script = Recording())
    (void)script->WriteShowReferenceImage(index, visible);
}

// Writes a pane's whole placement, not just what changed, so each event stands on its own.
void RecordReferencePlacement(CTN2Reference* reference) {
  CTN3ReferenceManager* manager = References();
  CScriptManager* script = Recording();
  if (manager == nullptr || script == nullptr) return;
  const int32_t index = IndexOf(*manager, reference);
  // A pane is listed only after it has been shown, so placement changes during its creation end
  // here and write nothing.
  if (index < 0) return;
  const ReferencePlacement placement = reference->CurrentPlacement();
  // The event carries the card's size, the picture area plus a margin on both sides, because
  // TransformReferenceForScript hands the size it gets to ResizeCard.
  const Point card{placement.areaWidth + 2 * reference_pane::kMargin,
                   placement.areaHeight + 2 * reference_pane::kMargin};
  (void)script->WriteReferenceImageXForm(index, Vec2{placement.positionX, placement.positionY}, card,
                                         placement.zoom, placement.rotation,
                                         Vec2{placement.offsetX, placement.offsetY});
}

// ---- what playback asks ----

void* CTN3ScriptManagerServices::ReferenceAtForScript(int32_t index) {
  CTN3ReferenceManager* manager = References();
  return manager != nullptr ? manager->GetReferenceAt(index) : nullptr;
}

// Only addresses are compared, so a pane that is gone gives -1 without being touched.
int32_t CTN3ScriptManagerServices::IndexOfReferenceForScript(const void* reference) {
  CTN3ReferenceManager* manager = References();
  if (manager == nullptr) return -1;
  for (int32_t i = 0; i < manager->CountReferences(); ++i)
    if (static_cast<const void*>(manager->GetReferenceAt(i)) == reference) return i;
  return -1;
}

int32_t CTN3ScriptManagerServices::IndexOfReferenceImageForScript(const void* image) {
  CTN3ReferenceManager* manager = References();
  // A null image is refused first, since it would otherwise match a pane that has no picture.
  if (manager == nullptr || image == nullptr) return -1;
  for (int32_t i = 0; i < manager->CountReferences(); ++i)
    if (static_cast<const void*>(manager->GetReferenceAt(i)->GetImage()) == image) return i;
  return -1;
}

// The pointer must be one that ReferenceAtForScript handed out; it is cast back without a check.
CImage* CTN3ScriptManagerServices::ReferenceImageForScript(void* reference) {
  return reference != nullptr ? static_cast<CTN2Reference*>(reference)->GetImage() : nullptr;
}

// Mind the order: ShowReference takes visible first and the index second.
ResultCode CTN3ScriptManagerServices::ShowReferenceForScript(int32_t index, int32_t visible) {
  CTN3ReferenceManager* manager = References();
  return manager != nullptr ? manager->ShowReference(visible, index) : kResultHandled;
}

// Applies a recorded placement, replacing values a pane could not show with defaults before
// drawing. The position is not part of it.
ResultCode CTN3ScriptManagerServices::TransformReferenceForScript(void* pane, Vec2 size, float zoom, float rotation,
                                                                  Vec2 offset) {
  if (pane == nullptr) return kResultHandled;
  auto* reference = static_cast<CTN2Reference*>(pane);
  // Zero, negative, too large and NaN zooms all become 1, as NaN fails both comparisons.
  reference->zoom = zoom > 0.0f && zoom <= reference_limits::kLargestZoom ? zoom : 1.0f;
  reference->rotation = std::isfinite(rotation) ? rotation : 0.0f;
  reference->initial.rotation = reference->rotation;
  // Each axis is checked alone, so one bad value does not discard the other. Of the size below, a
  // NaN or a side of a million or more fails the test, which keeps the casts to int32 in range.
  reference->viewOffset = Vec2{std::isfinite(offset.x) ? offset.x : 0.0f, std::isfinite(offset.y) ? offset.y : 0.0f};
  // A size of nothing keeps the card the pane has.
  if (size.x >= 1.0f && size.y >= 1.0f && size.x < 1e6f && size.y < 1e6f)
    return reference->ResizeCard(Point{static_cast<int32_t>(size.x), static_cast<int32_t>(size.y)}, 1);
  CWidget* card = reference->GetCard();
  if (card == nullptr) return reference->RenderView(1);
  // Resizing the card to the size it already has applies the new zoom, rotation and offset.
  return reference->ResizeCard(Point{card->GetWidth(), card->GetHeight()}, 1);
}
