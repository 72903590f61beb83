// The effect manager's settings, their extents, recomputation on change, the
// pane's edits with revert and swap, and its messages.
#include "app/layers/layer_effect_manager.h"

#include <algorithm>
#include <cmath>

#include "app/layers/layer_manager.h"
#include "app/layers/layer_services.h"
#include "app/layers/paint_layer.h"
#include "framework/core/stream.h"
#include "framework/core/string_table.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"

namespace {

// The record type that EndEdit passes to BeginRecord when an edit is committed.
constexpr int32_t kUndoRecordEffects = 38;
// The longest side GrowEffectScratchImage asks for, in pixels; a wider or taller work area does
// not get a larger image.
constexpr int32_t kScratchCap = 2000;
// The first of a run of string ids: the effect kind is added to it, so the bevel (4) reads
// 0xB2D0618C.
constexpr uint32_t kStringEffectLabels = 0xB2D06188;
constexpr uint32_t kStringBevelStyleLabels = 0xB2D0618F;

bool Empty(const Rect& r) { return r.IsEmpty(); }

// The smallest rectangle around both, where an empty one adds nothing. Without the two tests,
// joining {-1, -1, -1, -1} with {10, 10, 20, 20} would give {-1, -1, 20, 20} instead of the second
// rectangle.
Rect Join(const Rect& a, const Rect& b) {
  if (Empty(a)) return b;
  if (Empty(b)) return a;
  return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

// Does not test for empty input: {0, 0, 0, 0} grown by 18 becomes a 36 x 36 area, so callers test
// before growing.
Rect Grow(const Rect& r, int32_t by) { return Rect{r.left - by, r.top - by, r.right + by, r.bottom + by}; }

// Whether the effect can mark cells beyond the layer's paint. The inner shadow, the inner glow and
// the inner bevel stay within the content bounds.
bool ExtendsOutside(int32_t index, BevelStyle style) {
  return index == kEffectDropShadow || index == kEffectOuterGlow || (index == kEffectBevel && style != kBevelInner);
}

// The message carries the address of a local copy, split into two 32-bit halves. The address is
// good only until this call returns, so a receiver must not keep it.
ResultCode SendRectChanged(vCCmdTarget* from, CLayer* layer, const Rect& rect) {
  Rect copy = rect;
  const int64_t param = ParamFromPointer(&copy);
  return from->SendToBackboneFlagged(kMessageLayerRectChanged, layer, ParamLow(param), ParamHigh(param));
}

vCString AppString(uint32_t id) {
  vCString text;
  GetResourceString(text, id, 0);
  return text;
}

}  // namespace

// The member initialisers are the same for every entry; the defaults that differ by kind come from
// ResetToDefaults.
CLayerEffectManager::CLayerEffectManager() { ResetToDefaults(); }

CLayerEffectManager::~CLayerEffectManager() {
  for (LayerEffectEntry& entry : effects_.entries) {
    if (entry.map != nullptr) entry.map->destroy(1);
    entry.map = nullptr;
  }
  DeleteTexture();
}

// The pyramid is built from the texture, so the two go together. The pointer is cleared to let
// this run again, as it does when ResetToDefaults is followed by the destructor.
void CLayerEffectManager::DeleteTexture() {
  pyramid_.Clear();
  if (texture != nullptr) texture->destroy(1);
  texture = nullptr;
}

// Also drops the computed maps, so a caller that resets or reads settings over a live layer has to
// compute again; EndEdit and SwapWithStored do so through UpdateEffectRegion.
void CLayerEffectManager::ResetToDefaults() {
  for (int32_t i = 0; i < kEffectKindCount; ++i) {
    LayerEffectEntry& entry = effects_.entries[i];
    // This must come before the assignment below, which sets the map pointer to null and would
    // lose the map.
    if (entry.map != nullptr) entry.map->destroy(1);
    entry = LayerEffectEntry{};
    const bool glow = i == kEffectOuterGlow || i == kEffectInnerGlow;
    entry.size = i == kEffectBevel ? 20 : 5;
    // Only the two shadows are displaced; the glows and the bevel start with distance 0.
    entry.distance = i <= kEffectInnerShadow ? 5 : 0;
    entry.colour = glow ? 0xFFFFFFEBu : 0xFF000000u;
    entry.blendMode = glow ? 8 : 7;
    entry.useGlobalAngle = i == kEffectDropShadow || i == kEffectOuterGlow ? 0 : 1;
  }
  effects_.highlightColour = 0xFFFFFFFFu;
  effects_.highlightMode = 8;
  bevelStyle = kBevelInner;
  bevelTechnique = kBevelFromBlur;
  bevelDepth = 0.5f;
  bevelExtra = 0;
  textureScale = 0.5f;
  textureOffsetX = 0;
  textureOffsetY = 0;
  textureDepth = 0.5f;
  DeleteTexture();
}

// An index out of range counts as inactive. The leading :: in the body picks the free function of
// the same name, which this member hides.
int32_t CLayerEffectManager::IsEntryActive(int32_t index) const {
  if (index < 0 || index >= kEffectKindCount) return 0;
  return ::IsEntryActive(effects_.entries[index]) ? 1 : 0;
}

int32_t CLayerEffectManager::HasActiveEffects() const {
  for (int32_t i = 0; i < kEffectKindCount; ++i) {
    if (IsEntryActive(i) != 0) return 1;
  }
  return 0;
}

// Without a canvas the angle falls back to 0.375, the same value a fresh entry has.
float CLayerEffectManager::GlobalAngle() const { return canvas_ != nullptr ? canvas_->GetGlobalAngle() : 0.375f; }

// ---- extents ----

Point CLayerEffectManager::GetEffectOffset(int32_t index, float globalAngle) const {
  // Angles are in turns, with 0 pointing up and growing clockwise. At 0.375 (135 degrees) and
  // distance 5 both parts are 3.54, which rounds to an offset of (4, 4), right and down.
  if (index < 0 || index >= kEffectKindCount) return Point{0, 0};
  const LayerEffectEntry& entry = effects_.entries[index];
  const double a = (entry.useGlobalAngle != 0 ? globalAngle : entry.angle) * 6.283185307179586;
  const double d = entry.distance;
  return Point{static_cast<int32_t>(std::lround(std::sin(a) * d)), static_cast<int32_t>(std::lround(-std::cos(a) * d))};
}

// The area the entry can touch under the current settings. Setters therefore have to ask for it
// before they change a value, or the old extent is lost.
Rect CLayerEffectManager::GetEntryBounds(int32_t index) {
  if (canvas_ == nullptr || layer_ == nullptr || index < 0 || index >= kEffectKindCount) return Rect{-1, -1, -1, -1};
  Rect bounds;
  layer_->GetContentBounds(&bounds, nullptr);
  const LayerEffectEntry& entry = effects_.entries[index];
  if (entry.enabled != 0 && ExtendsOutside(index, bevelStyle) && !Empty(bounds)) {
    // The reach is 3.5 times the size, rounded half away from zero: size 5 gives 18 cells on each
    // side and size 20 gives 70.
    bounds = Grow(bounds, static_cast<int32_t>(std::lround(entry.size * 3.5)));
    if (index == kEffectDropShadow) {
      // The shadow moves as a whole, so the grown rectangle is shifted, not widened. Content {10,
      // 10, 110, 60} at size 5 grows to {-8, -8, 128, 78}, and an offset of (4, 4) makes it {-4,
      // -4, 132, 82}.
      const Point o = GetEffectOffset(index, GlobalAngle());
      bounds = Rect{bounds.left + o.x, bounds.top + o.y, bounds.right + o.x, bounds.bottom + o.y};
    }
  }
  return bounds;
}

Rect CLayerEffectManager::GetEffectBounds() {
  if (canvas_ == nullptr || layer_ == nullptr) return Rect{-1, -1, -1, -1};
  // Starts from the content itself, so the result covers the paint even when no entry is enabled.
  Rect bounds;
  layer_->GetContentBounds(&bounds, nullptr);
  for (int32_t i = 0; i < kEffectKindCount; ++i) {
    if (effects_.entries[i].enabled != 0) bounds = Join(bounds, GetEntryBounds(i));
  }
  return bounds;
}

// ---- recomputation ----

ResultCode CLayerEffectManager::RecomputeEntry(int32_t index, const Rect& oldRect) {
  // The index is not checked here; the setters that lead here through AfterSetting have done it.
  if (canvas_ == nullptr || layer_ == nullptr) return kResultSuccess;
  Rect rect;
  layer_->GetContentBounds(&rect, nullptr);
  // The old extent is joined in so that cells the effect covered before the change, and may not
  // cover now, are computed and redrawn too.
  rect = Join(rect, oldRect);
  ResultCode code = kResultSuccess;
  // For an entry that was just switched off nothing is computed, but the message below still goes
  // out so its old area is redrawn without it.
  if (effects_.entries[index].enabled != 0 && !Empty(rect)) {
    Rect computed = rect;
    code = ComputeEffect(index, &computed, 0);
    rect = Join(rect, computed);
  }
  SendRectChanged(this, layer_, rect);
  return code;
}

// Computes every enabled entry over the whole content, then announces one rectangle that includes
// the old extent. It is used after all settings were replaced at once, when the previous maps are
// gone.
ResultCode CLayerEffectManager::UpdateEffectRegion(const Rect& oldRect) {
  if (canvas_ == nullptr || layer_ == nullptr) return kResultSuccess;
  Rect content;
  layer_->GetContentBounds(&content, nullptr);
  Rect all = oldRect;
  ResultCode result = kResultSuccess;
  for (int32_t i = 0; i < kEffectKindCount; ++i) {
    if (effects_.entries[i].enabled == 0) continue;
    // An empty content rectangle is replaced by the sentinel explicitly, so ComputeEffect gets a
    // defined request whatever empty value GetContentBounds gave.
    Rect rect = Empty(content) ? kEffectWholeLayer : content;
    const ResultCode code = ComputeEffect(i, &rect, 0);
    // A failing entry does not stop the others; the first error is kept and returned after the
    // redraw message.
    if (code != kResultSuccess && result == kResultSuccess) result = code;
    all = Join(all, rect);
  }
  if (!Empty(all)) SendRectChanged(this, layer_, all);
  return result;
}

ResultCode CLayerEffectManager::UpdateEffects(Rect* rect, int32_t toolId) {
  if (canvas_ == nullptr || layer_ == nullptr || rect == nullptr) return kResultBadParameter;
  // While the canvas has effects suspended, this succeeds without computing and leaves the
  // caller's rectangle as it was.
  if (canvas_->AreEffectsSuspended() != 0) return kResultSuccess;
  Rect area = *rect;
  // The sentinel has no width or height, so it must be recognised before the empty test below,
  // which would otherwise end the call.
  if (area == kEffectWholeLayer) {
    layer_->GetContentBounds(&area, nullptr);
    // Without paint the maps are emptied through the sentinel.
    if (Empty(area)) area = kEffectWholeLayer;
  } else if (Empty(area)) {
    return kResultSuccess;
  }
  // The sentinel is a request and not an area, so the total starts empty in that case and only
  // collects what was computed.
  Rect total = area == kEffectWholeLayer ? Rect{-1, -1, -1, -1} : area;
  for (int32_t i = 0; i < kEffectKindCount; ++i) {
    const LayerEffectEntry& entry = effects_.entries[i];
    // An entry with no opacity is skipped although enabled, so its map falls behind the paint.
    // SetOpacity recomputes over the full content, which brings the map up to date when the
    // opacity is raised.
    if (entry.enabled == 0 || !(entry.opacity > 0.0f)) continue;
    Rect computed = area;
    // The first error ends the loop, and the caller's rectangle then keeps its old value.
    const ResultCode code = ComputeEffect(i, &computed, toolId);
    if (code != kResultSuccess) return code;
    total = Join(total, computed);
  }
  *rect = total;
  return kResultSuccess;
}

ResultCode CLayerEffectManager::Update(const Rect& rect, CLayerManagerCanvas*) {
  // UpdateEffects grows the rectangle it is given; the copy keeps the caller's constant one
  // unchanged, and the grown area is not reported.
  Rect area = rect;
  // A layer without a canvas has nothing to compute yet.
  if (canvas_ == nullptr || layer_ == nullptr) return kResultSuccess;
  return UpdateEffects(&area, 0);
}

// Recomputes just the entries whose levels depend on the global angle and reports their joined
// area in result. It neither sends messages nor redraws; HandleLayerEffectMessage does that for
// all layers together.
ResultCode CLayerEffectManager::RecomputeGlobalAngleEffects(Rect* result, const Rect& oldRect) {
  Rect total{-1, -1, -1, -1};
  if (canvas_ == nullptr || layer_ == nullptr) {
    if (result != nullptr) *result = total;
    return kResultSuccess;
  }
  Rect content;
  layer_->GetContentBounds(&content, nullptr);
  const Rect area = Join(content, oldRect);
  for (int32_t i = 0; i < kEffectKindCount; ++i) {
    const LayerEffectEntry& entry = effects_.entries[i];
    if (IsEntryActive(i) == 0 || entry.useGlobalAngle == 0) continue;
    // At distance 0 a shadow's offset is (0, 0) at every angle, so a turn changes nothing. The
    // bevel is let through because it has no distance setting of its own, and its default is 0.
    if (!(entry.distance > 0 || i == kEffectBevel)) continue;
    if (i != kEffectDropShadow && i != kEffectInnerShadow && i != kEffectBevel) continue;
    Rect computed = area;
    // An empty rectangle equal to {-1, -1, -1, -1} would be read by ComputeEffect as the whole
    // layer, so it is not passed on.
    if (Empty(computed)) continue;
    const ResultCode code = ComputeEffect(i, &computed, 0);
    if (code != kResultSuccess) return code;
    total = Join(total, computed);
  }
  if (result != nullptr) *result = total;
  return kResultSuccess;
}

// Empties the maps but keeps the map objects, unlike DropEffectMaps, which leaves null pointers
// and so makes every entry inactive.
void CLayerEffectManager::ClearEffectMaps() {
  for (LayerEffectEntry& entry : effects_.entries) {
    if (entry.map != nullptr) entry.map->Clear();
  }
}

void CLayerEffectManager::DropEffectMaps() {
  for (LayerEffectEntry& entry : effects_.entries) {
    if (entry.map != nullptr) entry.map->destroy(1);
    entry.map = nullptr;
  }
}

// Must be paired with ResumeEffects. There is one saved switch per entry, so a second call in
// between would overwrite the saved switches with zeros.
void CLayerEffectManager::SuspendEffects() {
  for (int32_t i = 0; i < kEffectKindCount; ++i) {
    savedEnabled_[i] = effects_.entries[i].enabled;
    effects_.entries[i].enabled = 0;
  }
}

ResultCode CLayerEffectManager::ResumeEffects() {
  int32_t any = 0;
  // All switches are restored before anything is computed, so the entries are back on even where
  // there is no canvas or layer to compute for.
  for (int32_t i = 0; i < kEffectKindCount; ++i) {
    if (savedEnabled_[i] == 0) continue;
    effects_.entries[i].enabled = 1;
    any = 1;
  }
  if (any == 0) return kResultSuccess;
  if (canvas_ == nullptr || layer_ == nullptr) return any;
  Rect rect;
  layer_->GetContentBounds(&rect, nullptr);
  for (int32_t i = 0; i < kEffectKindCount; ++i) {
    if (savedEnabled_[i] == 0) continue;
    savedEnabled_[i] = 0;
    // The maps were not followed while their entries were off, so each restored entry is computed
    // over the whole content and not over a changed part.
    Rect computed = Empty(rect) ? kEffectWholeLayer : rect;
    const ResultCode code = ComputeEffect(i, &computed, 0);
    if (code != kResultSuccess) return code;
    rect = Join(rect, computed);
  }
  SendRectChanged(this, layer_, rect);
  return kResultSuccess;
}

// ---- setters ----

Rect CLayerEffectManager::OldExtent(int32_t index, int32_t extentSetting) {
  // Settings that cannot move or resize the effect pass 0 and get an empty rectangle, which adds
  // nothing when RecomputeEntry joins it.
  return extentSetting != 0 ? GetEntryBounds(index) : Rect{-1, -1, -1, -1};
}

// The changed flag is set even when the entry is off and nothing is computed. BeginEdit and
// EndEdit clear the flags.
ResultCode CLayerEffectManager::AfterSetting(int32_t index, const Rect& oldRect, int32_t recompute) {
  changed[index] = 1;
  ResultCode code = kResultSuccess;
  if (recompute != 0) code = RecomputeEntry(index, oldRect);
  if (canvas_ != nullptr) canvas_->RefreshView();
  return code;
}

namespace {
bool ValidEntry(int32_t index) { return index >= 0 && index < kEffectKindCount; }
}  // namespace

// The whole body of a simple setter, which expects index (already checked) and value in the
// function around it. An unchanged value only refreshes the view. The order matters: the old
// extent is taken before the field is written. Pass extent as 1 for a setting that can change
// where the effect falls, such as size, distance or angle.
#define EFFECT_SETTER_BODY(field, extent)                                   \
  LayerEffectEntry& entry = effects_.entries[index];                       \
  if (entry.field == value) {                                              \
    if (canvas_ != nullptr) canvas_->RefreshView();                        \
    return kResultSuccess;                                                 \
  }                                                                        \
  const Rect old = OldExtent(index, extent);                               \
  entry.field = value;                                                     \
  return AfterSetting(index, old, entry.enabled)

ResultCode CLayerEffectManager::SetEnabled(int32_t index, int32_t value) {
  if (!ValidEntry(index)) return kResultBadParameter;
  value = value != 0 ? 1 : 0;
  LayerEffectEntry& entry = effects_.entries[index];
  if (entry.enabled == value) {
    if (canvas_ != nullptr) canvas_->RefreshView();
    return kResultSuccess;
  }
  // Switching off announces the old extent; switching on computes.
  const Rect old = value == 0 ? GetEntryBounds(index) : Rect{-1, -1, -1, -1};
  // The last argument below is 1 and not the enabled switch, so switching off also reaches
  // RecomputeEntry and its redraw message.
  entry.enabled = value;
  return AfterSetting(index, old, 1);
}

ResultCode CLayerEffectManager::SetOpacity(int32_t index, float value) {
  if (!ValidEntry(index)) return kResultBadParameter;
  EFFECT_SETTER_BODY(opacity, 0);
}

ResultCode CLayerEffectManager::SetSize(int32_t index, int32_t value) {
  if (!ValidEntry(index)) return kResultBadParameter;
  EFFECT_SETTER_BODY(size, 1);
}

ResultCode CLayerEffectManager::SetDistance(int32_t index, int32_t value) {
  if (index != kEffectDropShadow && index != kEffectInnerShadow) return kResultBadParameter;
  EFFECT_SETTER_BODY(distance, 1);
}

ResultCode CLayerEffectManager::SetAngle(int32_t index, float value) {
  if (index != kEffectDropShadow && index != kEffectInnerShadow && index != kEffectBevel) return kResultBadParameter;
  // The entry's own angle stays untouched here, so it is still there when the entry stops using
  // the global one. The entry is marked as changed although the value goes to the canvas.
  if (effects_.entries[index].useGlobalAngle != 0) {
    changed[index] = 1;
    return SetGlobalAngleThroughManager(value);
  }
  EFFECT_SETTER_BODY(angle, 1);
}

ResultCode CLayerEffectManager::SetColour(int32_t index, CPixel value) {
  if (!ValidEntry(index)) return kResultBadParameter;
  EFFECT_SETTER_BODY(colour, 0);
}

ResultCode CLayerEffectManager::SetBlendMode(int32_t index, LayerBlendModeId value) {
  if (!ValidEntry(index)) return kResultBadParameter;
  EFFECT_SETTER_BODY(blendMode, 0);
}

ResultCode CLayerEffectManager::SetUseGlobalAngle(int32_t index, int32_t value) {
  if (index != kEffectDropShadow && index != kEffectInnerShadow && index != kEffectBevel) return kResultBadParameter;
  EFFECT_SETTER_BODY(useGlobalAngle, 1);
}

#undef EFFECT_SETTER_BODY

// The bevel's counterpart of the macro above, for values kept in the manager or beside the
// entries. The field may be a path such as effects_.highlightColour, and changes are recorded and
// recomputed under the bevel entry.
#define BEVEL_SETTER_BODY(field, extent)                                    \
  if (field == value) {                                                    \
    if (canvas_ != nullptr) canvas_->RefreshView();                        \
    return kResultSuccess;                                                 \
  }                                                                        \
  const Rect old = OldExtent(kEffectBevel, extent);                        \
  field = value;                                                           \
  return AfterSetting(kEffectBevel, old, effects_.entries[kEffectBevel].enabled)

ResultCode CLayerEffectManager::SetBevelStyle(BevelStyle value) { BEVEL_SETTER_BODY(bevelStyle, 1); }
ResultCode CLayerEffectManager::SetBevelTechnique(BevelTechnique value) { BEVEL_SETTER_BODY(bevelTechnique, 1); }
ResultCode CLayerEffectManager::SetBevelDepth(float value) { BEVEL_SETTER_BODY(bevelDepth, 1); }
ResultCode CLayerEffectManager::SetBevelExtra(int32_t value) { BEVEL_SETTER_BODY(bevelExtra, 0); }
ResultCode CLayerEffectManager::SetHighlightColour(CPixel value) { BEVEL_SETTER_BODY(effects_.highlightColour, 0); }
ResultCode CLayerEffectManager::SetHighlightMode(LayerBlendModeId value) { BEVEL_SETTER_BODY(effects_.highlightMode, 0); }
ResultCode CLayerEffectManager::SetTextureScale(float value) { BEVEL_SETTER_BODY(textureScale, 0); }
ResultCode CLayerEffectManager::SetTextureDepth(float value) { BEVEL_SETTER_BODY(textureDepth, 0); }

#undef BEVEL_SETTER_BODY

ResultCode CLayerEffectManager::SetTexture(CImage8* image) {
  // Setting the image already held must stop here, because DeleteTexture below would destroy the
  // very image passed in.
  if (image == texture) {
    if (canvas_ != nullptr) canvas_->RefreshView();
    return kResultSuccess;
  }
  DeleteTexture();
  texture = image;
  if (texture != nullptr) {
    const ResultCode built = pyramid_.Build(texture);
    if (built != kResultSuccess) return built;
  }
  // No old extent is needed: GetEntryBounds does not depend on the texture, so the content and the
  // computed area are enough.
  return AfterSetting(kEffectBevel, Rect{-1, -1, -1, -1}, effects_.entries[kEffectBevel].enabled);
}

// Goes through the layer manager because the angle is shared: entries on other layers that use it
// have to be recomputed as well. Without a manager only the canvas's value is set.
ResultCode CLayerEffectManager::SetGlobalAngleThroughManager(float angle) {
  if (canvas_ == nullptr) return kResultSuccess;
  CLayerManager* manager = canvas_->GetLayerManager();
  if (manager == nullptr) {
    canvas_->SetGlobalAngle(angle);
    return kResultSuccess;
  }
  LayerEffectMessageParam param;
  param.value.f = angle;
  const int64_t p = ParamFromPointer(&param);
  return manager->HandleLayerEffectMessage(kMessageGlobalAngle, ParamLow(p), ParamHigh(p), 1);
}

// ---- edits ----

ResultCode CLayerEffectManager::BeginEdit() {
  // Clears the change flags and writes the present settings to editStream_. That copy serves both
  // ways out of EndEdit: it is read back on revert and becomes the undo record on commit.
  for (int32_t& flag : changed) flag = 0;
  editStream_.Reset();
  const ResultCode code = WriteEffects(&editStream_);
  // The global angle belongs to the canvas, so it is remembered separately to be restored or
  // compared in EndEdit.
  savedGlobalAngle_ = GlobalAngle();
  return code;
}

ResultCode CLayerEffectManager::EndEdit(int32_t commit) {
  ResultCode code = kResultSuccess;
  if (commit == 0) {
    // Taken before the angle and the settings go back, so the area of the effect being abandoned
    // is redrawn too.
    const Rect old = GetEffectBounds();
    editStream_.Rewind();
    // The angle goes back before the settings are read and recomputed, so that UpdateEffectRegion
    // works with the angle from before the edit.
    if (GlobalAngle() != savedGlobalAngle_) SetGlobalAngleThroughManager(savedGlobalAngle_);
    code = ReadEffects(&editStream_, -1);
    const ResultCode updated = UpdateEffectRegion(old);
    if (code == kResultSuccess) code = updated;
  } else {
    CLayerManager* manager = canvas_ != nullptr ? canvas_->GetLayerManager() : nullptr;
    const int32_t index = manager != nullptr ? manager->IndexOfLayer(layer_) : -1;
    CLayerUndoRecorder* undo = GetFrontUndoRecorder();
    vCStream* record = undo != nullptr ? undo->BeginRecord(kUndoRecordEffects, index, 0) : nullptr;
    if (record != nullptr) {
      const CMemBlock* block = editStream_.GetBlock();
      const int64_t length = editStream_.GetLength();
      if (block != nullptr && block->data != nullptr && length > 0) {
        // The undo record gets the bytes written by BeginEdit, which are the settings before the
        // edit and not the ones being committed.
        code = record->WriteRaw(block->data, static_cast<int32_t>(length));
      }
      // A record that was begun is committed even when nothing was written or the write failed;
      // the earlier error takes precedence in the result.
      const ResultCode committed = undo->CommitRecord();
      if (code == kResultSuccess) code = committed;
    }
    if (CFrontDocumentLayerServices* services = GetFrontDocumentLayerServices()) {
      const int32_t angleChanged = GlobalAngle() != savedGlobalAngle_ ? 1 : 0;
      const ResultCode recorded = services->RecordLayerEffectsScript(this, index, angleChanged);
      if (code == kResultSuccess) code = recorded;
    }
  }
  // Done last, since both ways above still need the edit stream. The swap stream is emptied too,
  // so a stored alternative does not outlive the edit.
  for (int32_t& flag : changed) flag = 0;
  editStream_.Reset();
  swapStream_.Reset();
  return code;
}

ResultCode CLayerEffectManager::StoreForSwap() {
  swapStream_.Reset();
  return WriteEffects(&swapStream_);
}

ResultCode CLayerEffectManager::SwapWithStored() {
  // SwapWithStored needs an earlier StoreForSwap in the same edit. The extent is measured first
  // because reading the stored settings replaces everything it is derived from.
  const Rect old = GetEffectBounds();
  vCMemFile current;
  // The current settings go to a separate stream, as swapStream_ still holds the ones about to be
  // read. If this write fails, nothing has been changed yet.
  ResultCode code = WriteEffects(&current);
  if (code != kResultSuccess) return code;
  swapStream_.Rewind();
  code = ReadEffects(&swapStream_, -1);
  const ResultCode updated = UpdateEffectRegion(old);
  // The settings just left become the stored ones, so a second swap returns.
  swapStream_.Reset();
  const CMemBlock* block = current.GetBlock();
  if (block != nullptr && block->data != nullptr && current.GetLength() > 0) {
    swapStream_.WriteRaw(block->data, static_cast<int32_t>(current.GetLength()));
  }
  return code != kResultSuccess ? code : updated;
}

// ---- messages ----

ResultCode CLayerEffectManager::HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t set) {
  // The two halves carry the address of the caller's parameter block, which also receives the
  // answer when set is 0. The edit messages need a block as well: with null, nothing runs and the
  // result is success.
  auto* param = PointerFromParam<LayerEffectMessageParam>(low, high);
  if (param == nullptr) return kResultSuccess;
  // The value is read both as an integer and as a float before the message is known; each branch
  // uses the one that fits its setting.
  const int32_t v = param->value.i;
  const float f = param->value.f;
  // Each per-entry message takes five consecutive ids, one for each entry. 0xFF001223 is
  // kMessageEffectSize + 2, the outer glow's size. The bases lie five apart, so a new entry kind
  // would make the ranges overlap.
  auto inRange = [&](uint32_t first) { return message >= first && message < first + kEffectKindCount; };
  if (message == kMessageEffectBeginEdit) return BeginEdit();
  if (message == kMessageEffectEndEdit) return EndEdit(v);
  if (message == kMessageEffectStoreForSwap) return StoreForSwap();
  if (message == kMessageEffectSwap) return SwapWithStored();
  if (inRange(kMessageEffectEnabled)) {
    const int32_t i = static_cast<int32_t>(message - kMessageEffectEnabled);
    if (set == 0) {
      param->value.i = effects_.entries[i].enabled;
      return kResultSuccess;
    }
    return SetEnabled(i, v != 0 ? 1 : 0);
  }
  if (inRange(kMessageEffectOpacity)) {
    const int32_t i = static_cast<int32_t>(message - kMessageEffectOpacity);
    if (set == 0) {
      param->value.f = effects_.entries[i].opacity;
      return kResultSuccess;
    }
    return SetOpacity(i, f);
  }
  if (inRange(kMessageEffectSize)) {
    const int32_t i = static_cast<int32_t>(message - kMessageEffectSize);
    if (set == 0) {
      param->value.i = effects_.entries[i].size;
      return kResultSuccess;
    }
    return SetSize(i, v);
  }
  if (inRange(kMessageEffectDistance)) {
    const int32_t i = static_cast<int32_t>(message - kMessageEffectDistance);
    if (set == 0) {
      param->value.i = effects_.entries[i].distance;
      return kResultSuccess;
    }
    return SetDistance(i, v);
  }
  if (inRange(kMessageEffectAngle)) {
    const int32_t i = static_cast<int32_t>(message - kMessageEffectAngle);
    if (set == 0) {
      param->value.f = effects_.entries[i].angle;
      return kResultSuccess;
    }
    return SetAngle(i, f);
  }
  if (inRange(kMessageEffectColour)) {
    const int32_t i = static_cast<int32_t>(message - kMessageEffectColour);
    if (set == 0) {
      param->value.u = effects_.entries[i].colour;
      return kResultSuccess;
    }
    // The alpha byte is forced to 255 before the comparison in the setter, so colours that differ
    // only in alpha count as the same.
    return SetColour(i, param->value.u | 0xFF000000u);
  }
  if (inRange(kMessageEffectBlendMode)) {
    const int32_t i = static_cast<int32_t>(message - kMessageEffectBlendMode);
    if (set == 0) {
      param->value.i = effects_.entries[i].blendMode;
      return kResultSuccess;
    }
    return SetBlendMode(i, v);
  }
  if (inRange(kMessageEffectGlobalUse)) {
    const int32_t i = static_cast<int32_t>(message - kMessageEffectGlobalUse);
    if (set == 0) {
      param->value.i = effects_.entries[i].useGlobalAngle;
      return kResultSuccess;
    }
    return SetUseGlobalAngle(i, v);
  }
  switch (message) {
    case kMessageBevelStyle:
      // The comma expression stores the value for the caller and then returns kResultSuccess; the
      // getters below work the same way.
      if (set == 0) return param->value.i = bevelStyle, kResultSuccess;
      return SetBevelStyle(v);
    case kMessageBevelTechnique:
      if (set == 0) return param->value.i = bevelTechnique, kResultSuccess;
      return SetBevelTechnique(v);
    case kMessageBevelDepth:
      if (set == 0) return param->value.f = bevelDepth, kResultSuccess;
      return SetBevelDepth(f);
    case kMessageBevelExtra:
      if (set == 0) return param->value.i = bevelExtra, kResultSuccess;
      return SetBevelExtra(v);
    case kMessageHighlightColour:
      if (set == 0) return param->value.u = effects_.highlightColour, kResultSuccess;
      return SetHighlightColour(param->value.u | 0xFF000000u);
    case kMessageHighlightMode:
      if (set == 0) return param->value.i = effects_.highlightMode, kResultSuccess;
      return SetHighlightMode(v);
    case kMessageTextureImage:
      // The caller gets the manager's own pointer and must not delete it. Setting goes the other
      // way: the manager takes the image over.
      if (set == 0) return param->texture = texture, kResultSuccess;
      return SetTexture(param->texture);
    case kMessageTextureScale:
      if (set == 0) return param->value.f = textureScale, kResultSuccess;
      return SetTextureScale(f);
    case kMessageTextureDepth:
      if (set == 0) return param->value.f = textureDepth, kResultSuccess;
      return SetTextureDepth(f);
    default: return kResultSuccess;
  }
}

const LayerEffectEntries* GetEffectEntries(const CLayerEffectManager* manager) {
  // The result points into the manager, so it lasts only as long as the manager does, and its map
  // pointers change when maps are dropped or settings are reset.
  return manager != nullptr ? &manager->GetEntries() : nullptr;
}

// ---- the scratch image and labels ----

ResultCode GrowEffectScratchImage(CImage** image, int32_t width, int32_t height, int32_t canvasWidth,
                                  int32_t canvasHeight) {
  if (image == nullptr) return kResultBadParameter;
  // The cap applies last, so a request of 2,500 is met by 2,000 and a caller cannot assume the
  // image covers its whole area.
  int32_t w = std::min(std::max(width, canvasWidth), kScratchCap);
  int32_t h = std::min(std::max(height, canvasHeight), kScratchCap);
  if (*image != nullptr && (*image)->HasPixels() != 0) {
    if ((*image)->GetWidth() >= w && (*image)->GetHeight() >= h) return kResultSuccess;
    // Each side keeps the larger value, so that work areas of alternating shapes do not resize it
    // every time: a 1200 x 500 image asked for 1000 x 800 becomes 1200 x 800.
    w = std::max(w, (*image)->GetWidth());
    h = std::max(h, (*image)->GetHeight());
    if ((*image)->Resize(w, h) == kResultSuccess && (*image)->HasPixels() != 0) return kResultSuccess;
    (*image)->destroy(1);
    *image = nullptr;
    return kResultOutOfMemory;
  }
  // An image object without pixels cannot be reused, so it is replaced by a new one.
  if (*image != nullptr) (*image)->destroy(1);
  *image = new CImage(w, h);
  if (*image == nullptr) return kResultOutOfMemory;
  if ((*image)->HasPixels() == 0) {
    (*image)->destroy(1);
    *image = nullptr;
    return kResultOutOfMemory;
  }
  return kResultSuccess;
}

vCString GetLayerEffectTypeLabel(LayerEffectKind kind) {
  if (kind < 0 || kind >= kEffectKindCount) return vCString();
  return AppString(kStringEffectLabels + static_cast<uint32_t>(kind));
}

vCString GetBevelStyleLabel(BevelStyle style) {
  if (style < 0 || style > kBevelPillow) return vCString();
  return AppString(kStringBevelStyleLabels + static_cast<uint32_t>(style));
}

BevelStyle BevelStyleFromLabel(uint32_t stringId) {
  // Only the ids of styles 1 to 3 are matched; the inner bevel's own id and any unknown id both
  // end at kBevelInner.
  if (stringId >= kStringBevelStyleLabels + 1 && stringId <= kStringBevelStyleLabels + 3) {
    return static_cast<BevelStyle>(stringId - kStringBevelStyleLabels);
  }
  return kBevelInner;
}

// ---- the layer manager's side ----

ResultCode CLayerManager::HandleLayerEffectMessage(uint32_t message, int32_t low, int32_t high, int32_t set) {
  auto* param = PointerFromParam<LayerEffectMessageParam>(low, high);
  if (param == nullptr) return kResultBadParameter;
  // All messages but the global angle concern one layer and are passed to its effects. An index
  // that does not lead to a paint layer is ignored with success.
  if (message != kMessageGlobalAngle) {
    CLayer* layer = AsPaintLayer(GetLayer(param->layerIndex));
    if (layer == nullptr) return kResultSuccess;
    return layer->effects.HandleMessage(message, this, low, high, set);
  }
  if (canvas_ == nullptr) return kResultSuccess;
  if (set == 0) {
    param->value.f = canvas_->GetGlobalAngle();
    return kResultSuccess;
  }
  const float angle = param->value.f;
  if (angle == canvas_->GetGlobalAngle()) return kResultSuccess;
  CMemBlockT<Rect> old;
  // One rectangle per layer, with room for at least one so that an empty layer list does not ask
  // for a block of size 0.
  if (!old.SetSize(layers_.count > 0 ? layers_.count : 1, 1)) return kResultOutOfMemory;
  for (int32_t i = 0; i < layers_.count; ++i) {
    old.data[i] = Rect{-1, -1, -1, -1};
    CLayer* layer = AsPaintLayer(layers_.data[i]);
    if (layer == nullptr) continue;
    for (int32_t k = 0; k < kEffectKindCount; ++k) {
      if (layer->effects.IsEntryActive(k) == 0 || layer->effects.GetEntry(k).useGlobalAngle == 0) continue;
      // The extents of all layers are collected before the angle changes, because GetEntryBounds
      // reads the canvas's current angle and could no longer give the old shadow positions.
      old.data[i] = Join(old.data[i], layer->effects.GetEntryBounds(k));
    }
  }
  canvas_->SetGlobalAngle(angle);
  Rect total{-1, -1, -1, -1};
  for (int32_t i = 0; i < layers_.count; ++i) {
    CLayer* layer = AsPaintLayer(layers_.data[i]);
    if (layer == nullptr) continue;
    Rect changed{-1, -1, -1, -1};
    const ResultCode code = layer->effects.RecomputeGlobalAngleEffects(&changed, old.data[i]);
    if (code != kResultSuccess) return code;
    // A layer with no entry that follows the angle reports an empty area and gets no preview or
    // cell message.
    if (Empty(changed)) continue;
    total = Join(total, changed);
    layer->AddPreviewDirty(changed);
    SendToBackboneFlagged(kMessageLayerCellsChanged, this, i, 0);
  }
  if (Empty(total)) return kResultSuccess;
  // Shadows can reach beyond the canvas, so the area is clipped before its rows and spans are
  // marked.
  total = ClipRectToRect(total, Rect{0, 0, canvas_->GetCanvasWidth(), canvas_->GetCanvasHeight()});
  if (Empty(total)) return kResultSuccess;
  // Rectangles exclude their right and bottom edges while the dirty rows and spans are given by
  // their last cell, hence the - 1. An area from 10 to 20 marks rows 10 to 19.
  canvas_->AddDirtyRows(total.top, total.bottom - 1);
  for (int32_t y = total.top; y < total.bottom; ++y) canvas_->AddDirtySpan(y, total.left, total.right - 1);
  return canvas_->RenderRect(total, 1);
}
