// Layer transforms: the overlay session of a group or of every layer, with
// its live preview through the program's renderer (layer_render_services.h),
// and the operations that finally write a transform into the layers' paint.
#include <algorithm>
#include <cmath>

#include "app/layers/layer_manager.h"
#include "app/layers/layer_render_services.h"
#include "app/layers/layer_services.h"
#include "app/layers/layer_transform_services.h"
#include "app/layers/paint_layer.h"
#include "framework/core/progress.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/region.h"

// While this is not 0, LayerTransformCallback multiplies both scales by the session's
// uniformFactor; at 0 that factor counts as 1.
int32_t PerspectiveModeFlag = 0;

namespace {

constexpr float kTwoPi = 6.2831855f;

// The position lock decides which layers the writing methods below leave alone. PaintLocked
// decides which layers may open a session and which count towards its box.
bool PositionLocked(const CLayerBase* layer) { return layer->lockAll != 0 || layer->preservePosition != 0; }
bool PaintLocked(const CLayerBase* layer) { return layer->lockAll != 0 || layer->preservePixels != 0; }

// Null when there is no front document, so callers test the result before using it.
CXFormOverlayServices* Overlay() {
  CFrontDocumentLayerServices* services = GetFrontDocumentLayerServices();
  return services != nullptr ? services->GetTransformOverlay() : nullptr;
}

CLayerScriptRecorder* FrontRecorder() {
  CFrontDocumentLayerServices* services = GetFrontDocumentLayerServices();
  return services != nullptr ? services->GetFrontScriptRecorder() : nullptr;
}

// The bounding box of the selected cells (mask not 0), or an empty rectangle.
RRect SelectionBounds(CImage16* mask) {
  CImNav16 nav(mask);
  if (nav.IsValid() == 0) return RRect{};
  // The start values lie outside any image, so the first selected cell replaces all four. A right
  // of -1 after the loops means that no cell was selected.
  int32_t left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
  for (int32_t y = 0; y < nav.GetHeight(); ++y) {
    const uint16_t* row = nav.GetRow(y);
    for (int32_t x = 0; x < nav.GetWidth(); ++x) {
      if (row[x] == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return RRect{};
  // The right and bottom edges are exclusive: selected columns 3 to 5 give left 3 and right 6.
  return RRect{static_cast<float>(left), static_cast<float>(top), static_cast<float>(right + 1),
               static_cast<float>(bottom + 1)};
}

// What the group callback remembers between calls of one session.
struct GroupSessionMemory {
  // The translation of the last preview. The record holds offsets derived from it and not the
  // translation itself, so the next call needs this copy to tell whether anything moved.
  Vec2 translation;
  // Set once the finish message or the question has gone out, so that an end phase following an
  // apply does not send it a second time.
  bool committed = false;
};
// There is one memory for all managers, reset by the start phase; it holds the state of one
// session at a time.
GroupSessionMemory groupSession;

}  // namespace

void InitTransformState(TransformState* state) {
  if (state != nullptr) *state = TransformState{};
}

// Only the corners are zeroed; the other fields keep their values.
void DestroyTransformState(TransformState* state) {
  if (state == nullptr) return;
  for (Vec2& corner : state->corners) corner = Vec2{};
}

CTN5TransformPaneSetup::CTN5TransformPaneSetup(int32_t layer_index_in) : layer_index(layer_index_in) {
  InitTransformState(&state);
}

CTN5TransformPaneSetup::~CTN5TransformPaneSetup() { DestroyTransformState(&state); }

// Turns the overlay's state, which scales and rotates about the centre of the content, into a
// record that does so about the centre of the canvas. The offset makes up the difference, so that
// the content's centre moves by the translation alone. Mode, corners and the rasterise flag of the
// record are left as they were.
void SetRecordFromTransformState(TransformRecord* record, const TransformState& state, float sx, float sy,
                                 Vec2 canvasSize) {
  const Vec2 centre{(state.content.left + state.content.right) * 0.5f, (state.content.top + state.content.bottom) * 0.5f};
  // The way from the content's centre to the canvas centre: a canvas 1000 wide with content
  // centred at 300 gives 200.
  const Vec2 c{canvasSize.x / 2.0f - centre.x, canvasSize.y / 2.0f - centre.y};
  const float a = state.rotation * -kTwoPi;
  const float ca = std::cos(a);
  const float sa = std::sin(a);
  // The offset is worked out in the unrotated frame and turned back below. With c.x 200, no
  // rotation and sx 2, d.x is -200 + 200 + 200 = 200; the content's centre then maps to (300 -
  // 500) * 2 + 200 + 500 = 300 and stays where it was.
  Vec2 d{(-c.x) * ca - (-c.y) * sa + c.x - (1.0f - sx) * c.x, (-c.x) * sa + (-c.y) * ca + c.y - (1.0f - sy) * c.y};
  // Mirroring about the canvas centre throws the content to the other side, and this brings it
  // back. With c.x 200 and sx 1, d.x goes from 0 to -400, and the centre at 300 maps to 200 - 400
  // + 500 = 300.
  if (state.mirrorX != 0) d.x -= c.x * 2.0f * sx;
  if (state.mirrorY != 0) d.y -= c.y * 2.0f * sy;
  const float b = state.rotation * kTwoPi;
  record->offsetX = std::cos(b) * d.x - std::sin(b) * d.y + state.translation.x;
  record->offsetY = std::sin(b) * d.x + std::cos(b) * d.y + state.translation.y;
  // The record counts rotation in the opposite direction to the state, in whole turns.
  // LayerTransformCallback and AddLayerViewRegion both rely on this sign.
  record->rotation = -state.rotation;
  record->scaleX = sx;
  record->scaleY = sy;
  record->mirrorHorizontal = state.mirrorX;
  record->mirrorVertical = state.mirrorY;
}

// ---- the session of a group or of every layer ----

ResultCode CLayerManager::BeginLayerTransform(int32_t index) {
  if (GetGlobalBackbone() == nullptr) return kResultSuccess;
  CLayerManagerCanvas* front = GetFrontCanvas();
  int32_t first = 0;
  int32_t last = layers_.count - 1;
  // An index outside the list leaves the range at all layers. A single layer never gets past this
  // block: it runs its own session through BeginTransform.
  if (index >= 0 && index < layers_.count) {
    CLayerBase* layer = layers_.data[index];
    if (layer == nullptr) return kResultSuccess;
    if (PaintLocked(layer)) return SendToUIManagerFlagged(kMessageLayerLocked, this, 0, 0);
    if (!IsGroupOpening(layer->layerType)) {
      if (!IsPaintBearing(layer->layerType)) return kResultSuccess;
      if (layer->layerType == kLayerTypePaint) layer->CapturePerspectivePlane();
      return layer->BeginTransform();
    }
    // A group's members lie below its opening marker, at lower indices, down to the closing
    // marker; so the closing index is the first of the range and the opening index the last.
    const int32_t closing = FindClosingMarker(index);
    first = closing >= 0 ? closing : index;
    last = index;
  }
  if (CLayerBase* current = GetCurrentLayer(); current != nullptr && current->layerType == kLayerTypeText) {
    if (auto* text = dynamic_cast<CTextLayerEditing*>(current)) text->SetEditing(0);
  }

  TransformState state;
  InitTransformState(&state);
  // The two values differ only in bit 0x80, which is set when the session covers every layer.
  state.flags = index < 0 ? 0xAF : 0x2F;
  CPendingLayerTransform* pending = GetPendingLayerTransform();
  // The reset comes before the offsets are read for state.translation, so nothing of an earlier
  // transform is carried into the new session.
  if (pending != nullptr) pending->Reset();

  // The box becomes the union of the painted areas of all unlocked paint layers in the range. The
  // flag, and not the -1 values, tells whether a layer has contributed yet.
  RRect bounds{-1.0f, -1.0f, -1.0f, -1.0f};
  bool any = false;
  for (int32_t i = first; i <= last; ++i) {
    CLayer* paint = AsPaintLayer(GetLayer(i));
    if (paint == nullptr || PaintLocked(paint)) continue;
    Rect r{-1, -1, -1, -1};
    paint->GetContentBounds(&r, nullptr);
    // A left still at -1, or an empty rectangle, means the layer has nothing to add; taking it
    // into the union would stretch the box.
    if (r.left < 0 || r.IsEmpty()) continue;
    const RRect f{static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right),
                  static_cast<float>(r.bottom)};
    if (!any) {
      bounds = f;
      any = true;
    } else {
      bounds = RRect{std::min(bounds.left, f.left), std::min(bounds.top, f.top), std::max(bounds.right, f.right),
                     std::max(bounds.bottom, f.bottom)};
    }
  }
  if (!any) return kResultSuccess;
  CImage16* mask = front != nullptr ? front->GetActiveSelectionMask() : nullptr;
  if (mask != nullptr && (pending == nullptr || pending->layerCentred == 0)) {
    // The box is cut to the selection: paint from 10 to 200 with a selection from 50 to 300 leaves
    // 50 to 200. A mask with nothing selected gives an all-zero rectangle, so the cut comes out
    // empty and no session starts.
    const RRect selected = SelectionBounds(mask);
    bounds = RRect{std::max(bounds.left, selected.left), std::max(bounds.top, selected.top),
                   std::min(bounds.right, selected.right), std::min(bounds.bottom, selected.bottom)};
  }
  // An empty cut leaves nothing to move.
  if (bounds.left >= bounds.right || bounds.top >= bounds.bottom) return kResultSuccess;

  state.scaleX = state.scaleY = 1.0f;
  state.content = bounds;
  state.rotation = 0.0f;
  if (pending != nullptr) state.translation = Vec2{pending->record.offsetX, pending->record.offsetY};
  // The corners run clockwise from the top left.
  state.corners[0] = Vec2{bounds.left, bounds.top};
  state.corners[1] = Vec2{bounds.right, bounds.top};
  state.corners[2] = Vec2{bounds.right, bounds.bottom};
  state.corners[3] = Vec2{bounds.left, bounds.bottom};
  // Sent only after all the early returns, so a transform with nothing to move does not announce
  // an operation.
  SendToUIManagerFlagged(kMessageBeforeLayerOperation, this, 0, 0);
  ResultCode code = kResultSuccess;
  if (CXFormOverlayServices* overlay = Overlay()) code = overlay->BeginSession(state, LayerTransformCallback, this, index);
  DestroyTransformState(&state);
  return code;
}

// Called by the overlay with the manager that BeginLayerTransform handed over as client. Each
// phase except the quiet end may refresh the preview; apply and the two end phases then lead to
// the finish message or to the question.
ResultCode CLayerManager::LayerTransformCallback(void* client, int32_t index, int32_t, TransformState* state,
                                                 int32_t phase) {
  auto* self = static_cast<CLayerManager*>(client);
  if (self == nullptr || state == nullptr || GetGlobalBackbone() == nullptr) return kResultSuccess;
  CLayerManagerCanvas* canvas = self->canvas_;
  if (canvas == nullptr || canvas->GetViewArea().IsEmpty()) return kResultSuccess;
  CLayerRenderServices* renderer = GetLayerRenderServices();
  CPendingLayerTransform* pending = renderer != nullptr ? renderer->GetPendingTransform() : nullptr;
  const float w = PerspectiveModeFlag != 0 ? state->uniformFactor : 1.0f;
  const float sx = state->scaleX * w;
  const float sy = state->scaleY * w;
  if (phase == kTransformPhaseStart) groupSession = GroupSessionMemory{};

  if (phase != kTransformPhaseEndQuietly && pending != nullptr) {
    // The state is compared with the record in the record's own terms: rotation negated, scales
    // already multiplied by the factor. Any change to the conversion in
    // SetRecordFromTransformState has to be matched here, or redraws are missed or repeated.
    const bool unchanged = state->translation == groupSession.translation && state->rotation == -pending->record.rotation &&
                           sx == pending->record.scaleX && sy == pending->record.scaleY &&
                           state->mirrorX == pending->record.mirrorHorizontal &&
                           state->mirrorY == pending->record.mirrorVertical;
    // The start phase draws even when nothing differs, since no preview of this session exists
    // yet.
    if (!unchanged || phase == kTransformPhaseStart) {
      CRegion region;
      // This first call still sees the old record and so collects the area the layers are leaving.
      // Without it the previous position would stay on screen after a move.
      ResultCode code = self->AddLayerViewRegion(&region, index, renderer);
      if (code != kResultSuccess) return code;
      groupSession.translation = state->translation;
      SetRecordFromTransformState(&pending->record, *state, sx, sy,
                                  Vec2{static_cast<float>(canvas->GetCanvasWidth()),
                                       static_cast<float>(canvas->GetCanvasHeight())});
      // The record only takes effect with the index: the area after is the
      // transformed one.
      pending->layerIndex = index;
      code = self->AddLayerViewRegion(&region, index, renderer);
      if (code != kResultSuccess) return code;
      code = renderer->RenderTransformPreview(canvas, region, index, pending->layerCentred, self->layers_.count - 1);
      if (code != kResultSuccess) return code;
      // Views are invalidated only after the preview has been rendered, and only where the region
      // says something changed.
      for (int32_t i = 0; i < region.GetCount(); ++i) canvas->InvalidateViewRect(region.GetRect(i));
    }
  }

  if (phase == kTransformPhaseApply) {
    // An apply finishes at once, without the check for text and stickers that the end phases make.
    self->SendToBackboneFlagged(kMessageFinishTransform, self, 1, 0);
    groupSession.committed = true;
    return kResultSuccess;
  }
  if (phase != kTransformPhaseEnd && phase != kTransformPhaseEndQuietly) return kResultSuccess;
  if (!groupSession.committed) {
    // When the question is put, the finish message is left to AnswerTransformQuestion.
    if (self->CheckTransformTargets(index) != 0) {
      self->SendToUIManagerFlagged(kMessageTransformQuestion, self, 0, 0);
    } else {
      self->SendToBackboneFlagged(kMessageFinishTransform, self, 1, 0);
    }
    // Also set when only the question was sent, so a second end phase does not ask again.
    groupSession.committed = true;
  }
  return kResultSuccess;
}

// ---- writing a transform into the paint ----

ResultCode CLayerManager::ApplyPendingTransform() {
  CPendingLayerTransform* pending = GetPendingLayerTransform();
  // An index of -2 means that no transform is pending; -1 stands for every layer.
  if (pending == nullptr || pending->layerIndex == -2) return kResultSuccess;
  TransformRecord record;
  // The record, the centred flag and the index are copied out first because the reset that follows
  // clears them. Resetting before the paint is written also means a failed write leaves no
  // transform pending.
  CopyTransformRecord(&record, pending->record);
  const int32_t centred = pending->layerCentred;
  int32_t index = pending->layerIndex;
  pending->Reset();
  vCProgress progress(100, vCString(), vCProgress::kModeProgress);
  if (layers_.count <= 0) return kResultSuccess;
  const Point size{canvas_ != nullptr ? canvas_->GetCanvasWidth() : 0, canvas_ != nullptr ? canvas_->GetCanvasHeight() : 0};
  // Layers that hold no paint or are locked in position count as done, so one of them does not
  // stop the rest of a group.
  auto transform = [&](CLayerBase* layer) -> ResultCode {
    CLayer* paint = AsPaintLayer(layer);
    if (paint == nullptr || PositionLocked(paint)) return kResultSuccess;
    return paint->TransformContent(record, size, centred);
  };

  // The first failure ends the loop: layers already written keep their new paint, and the messages
  // at the end are not sent.
  if (index < 0) {
    for (int32_t i = 0; i < layers_.count; ++i) {
      const ResultCode code = transform(layers_.data[i]);
      if (code != kResultSuccess) return code;
    }
  } else {
    index = Clamped(index);
    CLayerBase* layer = layers_.data[index];
    if (layer == nullptr) return kResultSuccess;
    // A lock on the layer that was named is reported to the user, whereas a locked member inside a
    // group is passed over silently.
    if (PositionLocked(layer)) return SendToUIManagerFlagged(kMessageLayerLocked, this, 0, 0);
    if (layer->layerType == kLayerTypePaint || layer->layerType == kLayerTypeSticker) {
      const ResultCode code = transform(layer);
      if (code != kResultSuccess) return code;
    } else if (IsGroupOpening(layer->layerType)) {
      const int32_t closing = FindClosingMarker(index);
      // Both markers are left out: an opening at 6 and a closing at 2 transform layers 5, 4 and 3.
      // If no closing marker is found the loop runs down to layer 0.
      for (int32_t i = index - 1; i > closing && i >= 0; --i) {
        const ResultCode code = transform(layers_.data[i]);
        if (code != kResultSuccess) return code;
      }
    }
  }
  SendToBackboneFlagged(kMessageBeforeLayerChange, this, 0, 0);
  SendToBackboneFlagged(kMessageLayersChanged, this, 1, 0);
  return kResultSuccess;
}

ResultCode CLayerManager::LandPasteWithoutSession(int32_t index) {
  CFrontDocumentLayerServices* services = GetFrontDocumentLayerServices();
  CXFormOverlayServices* overlay = services != nullptr ? services->GetTransformOverlay() : nullptr;
  // While a session is active the pending transform belongs to it and must not be written from
  // here.
  if (overlay != nullptr && overlay->IsSessionActive() != 0) return kResultSuccess;
  CPendingLayerTransform* pending = GetPendingLayerTransform();
  if (pending == nullptr || index < 0 || index >= layers_.count) return kResultSuccess;
  // The index has to be set before the call, since ApplyPendingTransform does nothing while it is
  // -2. The centred flag ends up as ignoreSelection in TransformContent, so an active selection
  // does not cut the pasted paint.
  pending->layerIndex = index;
  pending->layerCentred = 1;
  const ResultCode code = ApplyPendingTransform();
  if (code == kResultSuccess) RecordPasteLanded(index);
  if (code != kResultSuccess || canvas_ == nullptr) return code;
  const ResultCode rendered = canvas_->RenderLayerRect(-1, nullptr, 0);
  if (rendered != kResultSuccess) return rendered;
  canvas_->InvalidateViewRect(canvas_->GetViewArea());
  canvas_->RefreshView();
  return kResultSuccess;
}

// Writes a record given by the caller and leaves the pending transform alone. An index below 0
// means every layer; one past the end is refused.
ResultCode CLayerManager::ApplyTransformRecord(int32_t index, const TransformRecord* record) {
  if (record == nullptr || index >= layers_.count) return kResultBadParameter;
  vCProgress progress(100, vCString(), vCProgress::kModeProgress);
  CLayerScriptRecorder* recorder = FrontRecorder();
  if (recorder != nullptr && recorder->IsRecording() != 0) recorder->RecordLayerTransform(index, *record);
  const Point size{canvas_ != nullptr ? canvas_->GetCanvasWidth() : 0, canvas_ != nullptr ? canvas_->GetCanvasHeight() : 0};
  if (index < 0) {
    // The undo step is taken before the first write, because TransformContent changes the cells in
    // place.
    RecordAllLayersUndo(layers_, *record, &progress);
    for (int32_t i = 0; i < layers_.count; ++i) {
      CLayer* paint = AsPaintLayer(layers_.data[i]);
      if (paint == nullptr || PositionLocked(paint)) continue;
      // The 0 lets an active selection limit what is transformed.
      const ResultCode code = paint->TransformContent(*record, size, 0);
      if (code != kResultSuccess) return code;
    }
  } else {
    CLayerBase* layer = layers_.data[index];
    if (layer == nullptr) return kResultBadParameter;
    CLayer* paint = AsPaintLayer(layer);
    if (paint == nullptr) return kResultBadParameter;
    if (PositionLocked(paint)) return SendToUIManagerFlagged(kMessageLayerLocked, this, 0, 0);
    RecordLayerRangeUndo(index, *record, &progress);
    const ResultCode code = paint->TransformContent(*record, size, 0);
    if (code != kResultSuccess) return code;
  }
  SendToBackboneFlagged(kMessageBeforeLayerChange, this, 0, 0);
  SendToBackboneFlagged(kMessageLayersChanged, this, 1, 0);
  if (canvas_ != nullptr) canvas_->RefreshView();
  return kResultSuccess;
}

// Tells whether the transform would scale a text or sticker layer by different amounts across and
// down. With equal scales, such as 1.5 and 1.5, the answer is 0 whatever the layers are; 1.5 and
// 1.0 make it look at them.
int32_t CLayerManager::CheckTransformTargets(int32_t index) {
  CPendingLayerTransform* pending = GetPendingLayerTransform();
  if (pending == nullptr || pending->record.scaleX == pending->record.scaleY) {
    return 0;
  }
  auto reached = [](const CLayerBase* layer) {
    return layer != nullptr && !PositionLocked(layer) &&
           (layer->layerType == kLayerTypeText || layer->layerType == kLayerTypeSticker);
  };
  int32_t first = 0;
  if (index >= 0 && index < layers_.count) {
    const CLayerBase* layer = layers_.data[index];
    // A single layer is reached alone.
    if (layer == nullptr || !IsGroupOpening(layer->layerType)) return reached(layer) ? 1 : 0;
    const int32_t closing = FindClosingMarker(index);
    first = closing >= 0 ? closing : index;
  }
  // The range the finish rasterises from, to the top of the list.
  for (int32_t i = first; i < layers_.count; ++i) {
    if (reached(layers_.data[i])) return 1;
  }
  return 0;
}

// Answer 0 finishes with 0 as the message's argument and 1 finishes with the rasterise flag set;
// any other value finishes without touching the flag.
ResultCode CLayerManager::AnswerTransformQuestion(int32_t answer) {
  if (answer == 0) {
    SendToBackboneFlagged(kMessageFinishTransform, this, 0, 0);
    return kResultSuccess;
  }
  if (answer == 1) {
    // The flag goes in before the message is sent, so that whoever reads the record on receiving
    // it finds the flag there.
    if (CPendingLayerTransform* pending = GetPendingLayerTransform()) pending->record.rasterise = 1;
  }
  SendToBackboneFlagged(kMessageFinishTransform, this, 1, 0);
  return kResultSuccess;
}
