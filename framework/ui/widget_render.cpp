// Drawing a widget tree into its window's picture: back-to-front rendering,
// the occlusion-aware compositing that draws each dirty pixel once for the
// front-most opaque widget, invalidation up the parent chain, the effect lists
// and the moving of pixels by blits.
#include <algorithm>
#include <cmath>

#include "framework/imaging/image.h"
#include "framework/imaging/raster.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_effect.h"

namespace {

Rect Intersect(const Rect& a, const Rect& b) {
  Rect r = ClipRectToRect(a, b);
  if (r.IsEmpty()) return {};
  return r;
}

Rect Offset(const Rect& r, Point by) { return {r.left + by.x, r.top + by.y, r.right + by.x, r.bottom + by.y}; }

Rect Union(const Rect& a, const Rect& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// The + 1 keeps full opacity exact: 255 at opacity 255 is 255 * 256 >> 8 = 255, while opacity 254
// gives 254. Only two full values yield 255, and RenderOpaque depends on that.
int32_t ScaleAlpha(int32_t alpha, uint32_t opacity) {
  return static_cast<int32_t>((static_cast<uint32_t>(alpha) * (opacity + 1)) >> 8);
}

// Moves the image's drawing origin for the life of the object.
class OriginShift {
 public:
  OriginShift(CImage* image, Point by) : image_(image), saved_(image->GetOrigin()) {
    image->SetOrigin({saved_.x + by.x, saved_.y + by.y});
  }
  // Restoring here covers the early error returns of the drawing methods as well.
  ~OriginShift() { image_->SetOrigin(saved_); }
  OriginShift(const OriginShift&) = delete;
  OriginShift& operator=(const OriginShift&) = delete;

 private:
  CImage* image_;
  Point saved_;
};

}  // namespace

// ---- drawing ----

ResultCode CWidget::Draw(const Rect&, CImage*, int32_t) { return kResultSuccess; }
// The defaults report success because Render and PrePass stop at the first failure and would
// otherwise skip the effects and children of a widget that draws nothing.
ResultCode CWidget::PreDraw(const Rect&, CImage*, int32_t) { return kResultSuccess; }
ResultCode CWidget::RenderAlphaMask(CImageBase*) { return kResultSuccess; }

ResultCode CWidget::DrawViaHandler(const Rect& rect, CImage* image, int32_t alpha) {
  if (DrawHandler handler = HandlerOf<DrawHandler>(kEventDraw)) {
    return handler(handlers_[kEventDraw].context, this, rect, image, alpha);
  }
  return Draw(rect, image, alpha);
}

// Takes the clip in the parent's coordinates and draws back to front: effect list 0, the content,
// list 1, the children from the last index to the first, then list 2 on top. The first failure
// ends the walk.
ResultCode CWidget::Render(const Rect& parent_clip, CImage* image, int32_t alpha) {
  if (!visible_ || image == nullptr) return kResultSuccess;
  // Cut to extent_ and not to the frame, since effects may reach outside the frame; only content
  // and children are held inside it below.
  Rect clip = Intersect(parent_clip, extent_);
  if (clip.IsEmpty()) return kResultSuccess;
  const Point position = GetPosition();
  OriginShift shift(image, position);
  // From here on coordinates are the widget's own: at position (10, 20) a clip starting at (15,
  // 25) now starts at (5, 5), and the shifted origin puts it back on the same pixels.
  clip = Offset(clip, {-position.x, -position.y});
  const int32_t a = ScaleAlpha(alpha, opacity_);

  ResultCode result = RenderEffects0(clip, image, a);
  if (result != kResultSuccess) return result;
  const Rect content = Intersect(clip, {0, 0, GetWidth(), GetHeight()});
  if (!content.IsEmpty()) {
    result = DrawViaHandler(content, image, a);
    if (result != kResultSuccess) return result;
  }
  result = RenderEffects1(clip, image, a);
  if (result != kResultSuccess) return result;
  if (!content.IsEmpty()) {
    // Without propagation the children start again from full alpha, however faint this widget is.
    const int32_t child_alpha = propagate_opacity_ ? a : 255;
    for (int32_t i = children_.count - 1; i >= 0; --i) {
      result = children_.data[i]->Render(content, image, child_alpha);
      if (result != kResultSuccess) return result;
    }
  }
  return RenderEffects2(clip, image, a);
}

// Finishes an area whose background is already painted: the children from start down to index 0,
// then effect list 2. A negative start leaves only the effects; a start past the end means all
// children.
ResultCode CWidget::RenderChildrenFrom(const Rect& clip, CImage* image, int32_t alpha, int32_t start) {
  if (start >= children_.count) start = children_.count - 1;
  for (int32_t i = start; i >= 0; --i) {
    const ResultCode result = children_.data[i]->Render(clip, image, alpha);
    if (result != kResultSuccess) return result;
  }
  return RenderEffects2(clip, image, alpha);
}

// Walks the tree in the same order and with the same clips and alphas as Render, but calls PreDraw
// and the effects' RenderHook in place of the drawing.
ResultCode CWidget::PrePass(const Rect& parent_clip, CImage* image, int32_t alpha) {
  if (!visible_ || image == nullptr) return kResultSuccess;
  Rect clip = Intersect(parent_clip, extent_);
  if (clip.IsEmpty()) return kResultSuccess;
  const Point position = GetPosition();
  OriginShift shift(image, position);
  clip = Offset(clip, {-position.x, -position.y});
  const int32_t a = ScaleAlpha(alpha, opacity_);

  ResultCode result = PreRenderEffectList(0, clip, image, a);
  if (result != kResultSuccess) return result;
  const Rect content = Intersect(clip, {0, 0, GetWidth(), GetHeight()});
  if (!content.IsEmpty()) {
    result = PreDraw(content, image, a);
    if (result != kResultSuccess) return result;
  }
  result = PreRenderEffectList(1, clip, image, a);
  if (result != kResultSuccess) return result;
  if (!content.IsEmpty()) {
    const int32_t child_alpha = propagate_opacity_ ? a : 255;
    for (int32_t i = children_.count - 1; i >= 0; --i) {
      result = children_.data[i]->PrePass(content, image, child_alpha);
      if (result != kResultSuccess) return result;
    }
  }
  return PreRenderEffectList(2, clip, image, a);
}

// A widget counts as covering only where it really is opaque: drawn at full
// alpha (its own opacity and what it inherits both 255), and only inside its
// frame, and its children only inside it, as Render draws them.
ResultCode CWidget::RenderOpaque(const Rect& parent_clip, CImage* image, int32_t alpha, Rect* covered) {
  *covered = {};
  // The result is in this widget's own coordinates; empty means nothing was painted. A set
  // compositing_ flag means this widget is further up the call stack, composing what lies around
  // its opaque parts, and answering empty here stops endless recursion.
  if (!visible_ || compositing_ || image == nullptr) return kResultSuccess;
  Rect clip = Intersect(parent_clip, extent_);
  if (clip.IsEmpty()) return kResultSuccess;
  const Point position = GetPosition();
  OriginShift shift(image, position);
  clip = Offset(clip, {-position.x, -position.y});
  const Rect own_frame{0, 0, GetWidth(), GetHeight()};
  const int32_t own_alpha = ScaleAlpha(alpha, opacity_);
  const int32_t a = propagate_opacity_ ? own_alpha : 255;

  const Rect inside = Intersect(clip, own_frame);
  if (inside.IsEmpty()) return kResultSuccess;
  // Front to back: the first child that covers anything wins. Only that area is finished, by the
  // siblings in front of it and effect list 2; the rest of the clip is left to Composite.
  for (int32_t i = 0; i < children_.count; ++i) {
    CWidget* child = children_.data[i];
    const Rect c = Intersect(child->frame_, inside);
    if (c.IsEmpty()) continue;
    Rect child_covered;
    const ResultCode result = child->RenderOpaque(c, image, a, &child_covered);
    if (result != kResultSuccess) return result;
    if (!child_covered.IsEmpty()) {
      *covered = Offset(child_covered, child->GetPosition());
      return RenderChildrenFrom(*covered, image, a, i - 1);
    }
  }
  // Tested after the children because with propagate_opacity_ off they are drawn from alpha 255
  // even inside a faint widget, so they can cover where it cannot.
  if (own_alpha != 255) return kResultSuccess;

  if (opaque_) {
    ResultCode result = DrawViaHandler(inside, image, 255);
    if (result == kResultSuccess) result = RenderEffects1(inside, image, a);
    if (result == kResultSuccess) result = RenderChildrenFrom(inside, image, a, children_.count - 1);
    if (result != kResultSuccess) return result;
    *covered = inside;
    return kResultSuccess;
  }

  if (opaque_region_.IsEmpty()) return kResultSuccess;
  // Partly opaque: the opaque parts are painted here and the remainder is composed from the root.
  // opaque_ is 0 at this point, so clearing it later restores it. Failures end the loops through
  // their conditions instead of returning, so that both flags are lowered again.
  compositing_ = 1;
  opaque_ = 1;
  ResultCode result = kResultSuccess;
  CRegion opaque_parts;
  for (int32_t i = 0; i < opaque_region_.GetCount() && result == kResultSuccess; ++i) {
    const Rect d = Intersect(opaque_region_.GetRect(i), inside);
    if (d.IsEmpty()) continue;
    result = opaque_parts.AppendRect(d);
    if (result == kResultSuccess) result = DrawViaHandler(d, image, 255);
    if (result == kResultSuccess) result = RenderEffects1(d, image, a);
    if (result == kResultSuccess) result = RenderChildrenFrom(d, image, a, children_.count - 1);
  }
  opaque_ = 0;
  if (result == kResultSuccess) {
    // What the opaque parts leave of the clip is composed from the root down,
    // with this widget skipped by the opaque search (its compositing flag).
    CRegion rest;
    // Starts from clip rather than inside, so that effects outside the frame are composed too;
    // that is why the whole clip is reported as covered.
    result = rest.AddRect(clip);
    if (result == kResultSuccess) result = rest.SubtractRegion(opaque_parts);
    CWidget* root = this;
    Point to_root_parent = position;
    while (root->parent_ != nullptr) {
      root = root->parent_;
      to_root_parent.x += root->frame_.left;
      to_root_parent.y += root->frame_.top;
    }
    // The origin that maps the root's parent coordinates to the image.
    const Point origin = image->GetOrigin();
    for (int32_t i = 0; i < rest.GetCount() && result == kResultSuccess; ++i) {
      // Composite shifts the origin again from the root down, so this widget's full offset is
      // taken off first; otherwise it would count twice.
      image->SetOrigin({origin.x - to_root_parent.x, origin.y - to_root_parent.y});
      result = Composite(Offset(rest.GetRect(i), to_root_parent), root, image);
      image->SetOrigin(origin);
    }
  }
  compositing_ = 0;
  if (result != kResultSuccess) return result;
  *covered = clip;
  return kResultSuccess;
}

// The clip is in the coordinates of the root's parent. Finishes one covered area per call and
// recurses into what is left: a clip of 100 by 100 with the upper 40 rows covered goes on with the
// 60 rows below. When nothing opaque is found, the whole clip is blended back to front by Render.
ResultCode CWidget::Composite(const Rect& clip, CWidget* root, CImage* image) {
  if (root == nullptr || image == nullptr || clip.IsEmpty()) return kResultSuccess;
  Rect covered;
  const ResultCode result = root->RenderOpaque(clip, image, 255, &covered);
  if (result != kResultSuccess) return result;
  // What the opaque pass covered lies inside the clip; the split then always shrinks.
  covered = Intersect(Offset(covered, root->GetPosition()), clip);
  if (!covered.IsEmpty()) {
    Rect pieces[4];
    const int32_t count = SubtractRect(clip, covered, pieces);
    for (int32_t i = 0; i < count; ++i) {
      const ResultCode piece = Composite(pieces[i], root, image);
      if (piece != kResultSuccess) return piece;
    }
    return kResultSuccess;
  }
  return root->Render(clip, image, 255);
}

// ---- effect lists ----

ResultCode CWidget::RenderEffectList(int32_t list, const Rect& clip, CImage* image, int32_t alpha) {
  if (list < 0 || list >= kEffectLists) return kResultBadParameter;
  for (CWidgetEffectBase* effect : effects_[list]) {
    if (effect == nullptr) continue;
    const Rect r = Intersect(effect->GetRect(), clip);
    if (r.IsEmpty()) continue;
    // Alpha 255 keeps the effect's own opacity; at alpha 127 an opacity of 255 becomes 128 * 255
    // >> 8 = 127.
    const int32_t opacity = static_cast<int32_t>((static_cast<uint32_t>(alpha) + 1) *
                                                 static_cast<uint32_t>(effect->GetOpacity()) >> 8);
    if (effect->GetExcluded().IsEmpty()) {
      const ResultCode result = effect->Render(r, image, opacity);
      if (result != kResultSuccess) return result;
      continue;
    }
    // Excluded areas are cut out first, so one effect may be rendered several times, once for each
    // remaining rectangle.
    CRegion parts;
    ResultCode result = parts.AddRect(r);
    if (result == kResultSuccess) result = parts.SubtractRegion(effect->GetExcluded());
    for (int32_t i = 0; i < parts.GetCount() && result == kResultSuccess; ++i) {
      result = effect->Render(parts.GetRect(i), image, opacity);
    }
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}

// Picks effects and opacity as RenderEffectList does, but the hook gets the whole clipped
// rectangle, excluded areas included.
ResultCode CWidget::PreRenderEffectList(int32_t list, const Rect& clip, CImage* image, int32_t alpha) {
  if (list < 0 || list >= kEffectLists) return kResultBadParameter;
  for (CWidgetEffectBase* effect : effects_[list]) {
    if (effect == nullptr) continue;
    const Rect r = Intersect(effect->GetRect(), clip);
    if (r.IsEmpty()) continue;
    const int32_t opacity = static_cast<int32_t>((static_cast<uint32_t>(alpha) + 1) *
                                                 static_cast<uint32_t>(effect->GetOpacity()) >> 8);
    const ResultCode result = effect->RenderHook(r, image, opacity);
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}

ResultCode CWidget::RenderEffects0(const Rect& clip, CImage* image, int32_t alpha) {
  return RenderEffectList(0, clip, image, alpha);
}
ResultCode CWidget::RenderEffects1(const Rect& clip, CImage* image, int32_t alpha) {
  return RenderEffectList(1, clip, image, alpha);
}
ResultCode CWidget::RenderEffects2(const Rect& clip, CImage* image, int32_t alpha) {
  return RenderEffectList(2, clip, image, alpha);
}

// Hands out the slot's address so that callers can both read and replace it. nullptr marks a list
// or index out of range, which SetEffect reports and DeleteEffect ignores.
CWidgetEffectBase** CWidget::EffectSlot(int32_t list, int32_t index) {
  if (list < 0 || list >= kEffectLists || index < 0 || index >= kEffectsPerList) return nullptr;
  return &effects_[list][index];
}

int32_t CWidget::HasAnyEffect() const {
  for (const auto& list : effects_) {
    for (const CWidgetEffectBase* effect : list) {
      if (effect != nullptr) return 1;
    }
  }
  return 0;
}

// The slot owns its effect: a different one already there is deleted, while setting the same
// pointer again keeps it. nullptr empties the slot. If the shape update fails, the new effect
// stays in the slot.
ResultCode CWidget::SetEffect(int32_t list, CWidgetEffectBase* effect, int32_t index, int32_t refresh) {
  CWidgetEffectBase** slot = EffectSlot(list, index);
  if (slot == nullptr) return kResultBadParameter;
  if (*slot != nullptr && *slot != effect) {
    // Must come before the delete, while extent_ still includes the old effect's reach; the new
    // extent may be smaller.
    InvalidateExtent(0);
    delete *slot;
  }
  *slot = effect;
  if (effect != nullptr) {
    effect->SetList(list);
    effect->SetWidget(this);
    const ResultCode changed = EffectChanged(effect, 0);
    if (changed != kResultSuccess) return changed;
  }
  // Needed for nullptr, where EffectChanged did not run and the extent has to shrink back.
  ComputeExtent();
  InvalidateExtent(refresh);
  return kResultSuccess;
}

ResultCode CWidget::SetEffect0(CWidgetEffectBase* effect, int32_t index, int32_t refresh) {
  return SetEffect(0, effect, index, refresh);
}
ResultCode CWidget::SetEffect1(CWidgetEffectBase* effect, int32_t index, int32_t refresh) {
  return SetEffect(1, effect, index, refresh);
}
ResultCode CWidget::SetEffect2(CWidgetEffectBase* effect, int32_t index, int32_t refresh) {
  return SetEffect(2, effect, index, refresh);
}

// Invalidates on both sides of the update, first the extent the effect had and then the one it has
// now, so a shrinking effect leaves no stale pixels. After a failed update extent_ keeps its old
// value.
ResultCode CWidget::EffectChanged(CWidgetEffectBase* effect, int32_t refresh) {
  if (effect == nullptr) return kResultBadParameter;
  InvalidateExtent(0);
  const ResultCode updated = effect->UpdateShape();
  if (updated != kResultSuccess) return updated;
  ComputeExtent();
  InvalidateExtent(refresh);
  return kResultSuccess;
}

// Index 0 of each list is updated before index 1 of any. A failure does not stop the loop; the
// first one is returned at the end.
ResultCode CWidget::UpdateEffects() {
  ResultCode first = kResultSuccess;
  for (int32_t index = 0; index < kEffectsPerList; ++index) {
    for (int32_t list = 0; list < kEffectLists; ++list) {
      if (effects_[list][index] == nullptr) continue;
      const ResultCode result = EffectChanged(effects_[list][index], 0);
      if (first == kResultSuccess) first = result;
    }
  }
  return first;
}

// extent_ is in the parent's coordinates but effect rectangles are in the widget's own, hence the
// offset. At position (10, 10) with frame {10, 10, 110, 60}, an effect at {4, 4, 108, 58} moves to
// {14, 14, 118, 68} and the extent becomes {10, 10, 118, 68}.
void CWidget::ComputeExtent() {
  Rect reach;
  for (int32_t list = 0; list < kEffectLists; ++list) {
    for (const CWidgetEffectBase* effect : effects_[list]) {
      if (effect != nullptr) reach = Union(reach, effect->GetRect());
    }
  }
  extent_ = reach.IsEmpty() ? frame_ : Union(frame_, Offset(reach, GetPosition()));
}

// Tells the effects of a subtree about a change in rect, given in the parent's coordinates. Lists
// 0 and 1 go before the children and list 2 after them, as in drawing. A failing effect does not
// keep the others from being told; the first failure is returned.
ResultCode CWidget::NotifyAreaChanged(CWidget* widget, const Rect& rect) {
  if (parent_ == nullptr || !visible_) return kResultSuccess;
  ResultCode first = kResultSuccess;
  auto keep = [&first](ResultCode result) {
    if (first == kResultSuccess) first = result;
  };
  for (int32_t index = 0; index < kEffectsPerList; ++index) {
    for (int32_t list = 0; list < 2; ++list) {
      if (effects_[list][index] != nullptr) keep(effects_[list][index]->ShadeStencils(widget, rect));
    }
  }
  Rect local = rect;
  RectFromParent(&local);
  for (int32_t i = 0; i < children_.count; ++i) keep(children_.data[i]->NotifyAreaChanged(widget, local));
  for (CWidgetEffectBase* effect : effects_[2]) {
    if (effect != nullptr) keep(effect->ShadeStencils(widget, rect));
  }
  return first;
}

// Only frees and empties the slot; extent_ and the picture stay as they are. SetEffect with
// nullptr also invalidates and recomputes the extent.
void CWidget::DeleteEffect(int32_t list, int32_t index) {
  CWidgetEffectBase** slot = EffectSlot(list, index);
  if (slot == nullptr || *slot == nullptr) return;
  delete *slot;
  *slot = nullptr;
}

void CWidget::DeleteEffect0(int32_t index) { DeleteEffect(0, index); }
void CWidget::DeleteEffect1(int32_t index) { DeleteEffect(1, index); }
void CWidget::DeleteEffect2(int32_t index) { DeleteEffect(2, index); }

void CWidget::DeleteAllEffects() {
  for (int32_t list = 0; list < kEffectLists; ++list) {
    for (int32_t index = 0; index < kEffectsPerList; ++index) DeleteEffect(list, index);
  }
}

CWidgetEffectBase* CWidget::GetEffect0(int32_t index) const {
  return index >= 0 && index < kEffectsPerList ? effects_[0][index] : nullptr;
}
CWidgetEffectBase* CWidget::GetEffect1(int32_t index) const {
  return index >= 0 && index < kEffectsPerList ? effects_[1][index] : nullptr;
}
CWidgetEffectBase* CWidget::GetEffect2(int32_t index) const {
  return index >= 0 && index < kEffectsPerList ? effects_[2][index] : nullptr;
}

// Own lists are searched before the parent's, so a match on the nearest widget wins; nullptr when
// even the root has none.
CWidgetEffectBase* CWidget::FindEffect(uint32_t type) {
  for (const auto& list : effects_) {
    for (CWidgetEffectBase* effect : list) {
      if (effect != nullptr && effect->GetTypeTag() == type) return effect;
    }
  }
  return parent_ != nullptr ? parent_->FindEffect(type) : nullptr;
}

// ---- opaque areas ----

void CWidget::AddOpaqueRect(const Rect& rect) {
  // The first opaque rectangle starts transparent_region_ as the whole extent in own coordinates,
  // and rectangles are then cut out of it. With an extent of {0, 0, 100, 50}, adding {0, 0, 100,
  // 20} leaves {0, 20, 100, 50} transparent.
  if (opaque_region_.IsEmpty()) {
    transparent_region_.Clear();
    Rect own_extent = extent_;
    RectFromParent(&own_extent);
    transparent_region_.AddRect(own_extent);
  }
  opaque_region_.AddRect(rect);
  transparent_region_.ExcludeRect(rect);
}

void CWidget::RemoveOpaqueRect(const Rect& rect) {
  opaque_region_.ExcludeRect(rect);
  transparent_region_.AddRect(rect);
  // With no opaque part left both regions are empty, the state from which AddOpaqueRect starts
  // afresh.
  if (opaque_region_.IsEmpty()) transparent_region_.Clear();
}

void CWidget::ClearOpaqueRects() {
  opaque_region_.Clear();
  transparent_region_.Clear();
}

// Adds to parts, so callers pass in an empty region; areas already in it would be cut as well.
// Without opaque parts the whole rect comes back.
ResultCode CWidget::TransparentPartsOf(const Rect& rect, CRegion* parts) const {
  ResultCode result = parts->AddRect(rect);
  if (result == kResultSuccess && !opaque_region_.IsEmpty()) result = parts->SubtractRegion(opaque_region_);
  return result;
}

// ---- invalidation ----

void CWidget::InvalidateRect(const Rect& rect, int32_t refresh) {
  if (parent_ == nullptr) return;
  if (visible_ && parent_->visible_) {
    // Own to parent coordinates, cut to the extent and then to the parent's area, and so on up the
    // chain. In a parent 100 wide, {95, 0, 105, 10} is passed on as {95, 0, 100, 10}.
    Rect r = Intersect(Offset(rect, GetPosition()), extent_);
    if (!r.IsEmpty()) r = Intersect(r, {0, 0, parent_->GetWidth(), parent_->GetHeight()});
    if (!r.IsEmpty()) {
      parent_->InvalidateRect(r, refresh);
      return;
    }
  }
  // Reached when nothing visible is left to invalidate; a requested refresh still goes through,
  // for areas marked earlier.
  if (refresh) parent_->Refresh();
}

// Takes the parent's coordinates and does not clip to extent_, because ScrollArea uses it for
// areas the widget has moved away from.
void CWidget::InvalidateParentRect(const Rect& rect, int32_t refresh) {
  if (parent_ == nullptr) {
    const Point position = GetPosition();
    InvalidateRect(Offset(rect, {-position.x, -position.y}), refresh);
    return;
  }
  const Rect r = Intersect(rect, {0, 0, parent_->GetWidth(), parent_->GetHeight()});
  if (!r.IsEmpty()) {
    parent_->InvalidateRect(r, refresh);
  } else if (refresh) {
    parent_->Refresh();
  }
}

void CWidget::InvalidateFrameRect(const Rect& rect, int32_t refresh) {
  if (parent_ == nullptr) return;
  const Rect r = Intersect(Offset(rect, GetPosition()), frame_);
  if (r.IsEmpty()) {
    if (refresh) parent_->Refresh();
    return;
  }
  if (IsContainer()) {
    const Point position = GetPosition();
    InvalidateContainerArea(Offset(r, {-position.x, -position.y}), refresh);
  } else {
    parent_->InvalidateRect(r, refresh);
  }
}

void CWidget::InvalidateExtent(int32_t refresh) {
  if (IsContainer()) {
    InvalidateOwnExtent(refresh);
    return;
  }
  Rect own_extent = extent_;
  RectFromParent(&own_extent);
  InvalidateRect(own_extent, refresh);
}

void CWidget::InvalidateFrame(int32_t refresh) {
  if (IsContainer()) {
    InvalidateOwnExtent(refresh);
    return;
  }
  InvalidateRect({0, 0, GetWidth(), GetHeight()}, refresh);
}

// An opaque container is dirty over its whole extent; otherwise InvalidateContainerArea narrows
// the area down to what is really painted.
void CWidget::InvalidateOwnExtent(int32_t refresh) {
  Rect own_extent = extent_;
  RectFromParent(&own_extent);
  if (opaque_) {
    InvalidateRect(own_extent, refresh);
  } else {
    InvalidateContainerArea(own_extent, refresh);
  }
}

// Dirties as little as it can. Gaps between the children of a see-through container show what lies
// behind, so they are not sent: children at 0 to 10 and 50 to 60 leave 10 to 50 untouched. Opaque
// content or an effect rules this out, and rect goes up whole.
void CWidget::InvalidateContainerArea(const Rect& rect, int32_t refresh) {
  if (opaque_ || HasAnyEffect()) {
    InvalidateRect(rect, 0);
    if (refresh) Refresh();
    return;
  }
  if (!opaque_region_.IsEmpty()) {
    // opaque_ is known to be 0 after the first test, so the reset after the loop restores it.
    opaque_ = 1;
    for (int32_t i = 0; i < opaque_region_.GetCount(); ++i) {
      const Rect o = Intersect(opaque_region_.GetRect(i), rect);
      if (!o.IsEmpty()) InvalidateRect(o, 0);
    }
    opaque_ = 0;
  }
  CRegion parts;
  TransparentPartsOf(rect, &parts);
  for (int32_t p = 0; p < parts.GetCount(); ++p) {
    const Rect h = parts.GetRect(p);
    for (int32_t i = 0; i < children_.count; ++i) {
      CWidget* child = children_.data[i];
      if (!child->visible_) continue;
      const Rect c = Intersect(child->extent_, h);
      if (c.IsEmpty()) continue;
      if (child->IsContainer()) {
        Rect local = c;
        child->RectFromParent(&local);
        // Nested containers are narrowed the same way in their own coordinates; refresh is 0 so
        // that the single Refresh at the end serves the whole area.
        child->InvalidateContainerArea(local, 0);
      } else {
        InvalidateRect(c, 0);
      }
    }
  }
  if (refresh) Refresh();
}

// The refresh rides on the last rectangle, so it comes after the others are marked; with no
// rectangles there is none.
void CWidget::InvalidateRing(float centre_x, float centre_y, float radius, float line_width, int32_t refresh) {
  Rect pieces[4];
  const int32_t count = RingCoverRects(centre_x, centre_y, radius, line_width, pieces);
  for (int32_t i = 0; i < count; ++i) InvalidateFrameRect(pieces[i], i == count - 1 ? refresh : 0);
}

ResultCode CWidget::Refresh() { return parent_ != nullptr ? parent_->Refresh() : kResultSuccess; }

// ---- moving pixels ----

ResultCode CWidget::MoveArea(const Rect& old_frame, const Rect& new_frame) {
  if (parent_ == nullptr) return kResultSuccess;
  CRegion region;
  const ResultCode added = region.AddRect(old_frame);
  if (added != kResultSuccess) return added;
  return ScrollArea(region, {new_frame.left - old_frame.left, new_frame.top - old_frame.top});
}

// Moves the picture of region, given in the parent's coordinates, by offset. Pixels that are
// uncovered before and after are copied; the rest of the old and new areas is invalidated, without
// a refresh.
ResultCode CWidget::ScrollArea(const CRegion& region, Point offset) {
  // Only what the parent shows on the window may move: its area, cut by every
  // ancestor's area, since pixels outside an ancestor belong to other widgets.
  Rect parent_area = parent_ != nullptr ? Rect{0, 0, parent_->GetWidth(), parent_->GetHeight()} : Rect{};
  Point to_parent{0, 0};
  // Brings the ancestors' areas into the parent's coordinates: with the parent at (20, 0) in a
  // grandparent 100 wide, that area runs from -20 to 80.
  for (const CWidget* a = parent_; a != nullptr && a->parent_ != nullptr; a = a->parent_) {
    to_parent.x -= a->frame_.left;
    to_parent.y -= a->frame_.top;
    parent_area = Intersect(parent_area, Offset({0, 0, a->parent_->GetWidth(), a->parent_->GetHeight()}, to_parent));
  }
  CRegion moved;
  ResultCode result = moved.AddRegion(region);
  if (result != kResultSuccess) return result;
  if (moved.IntersectRect(parent_area)) {
    // Clipped at the source and again at the destination, so both ends of a copy lie in the shown
    // area.
    moved.Offset(offset);
    moved.IntersectRect(parent_area);
  }
  CRegion covering;
  result = CollectCoveringAreas(&covering, {0, 0});
  if (result != kResultSuccess) return result;
  // Keep only what is uncovered both where it comes from and where it goes.
  result = moved.SubtractRegion(covering);
  if (result != kResultSuccess) return result;
  // The first cut was made at the destination. Back at the source it is cut again, because pixels
  // under a covering widget are not this widget's. BlitRegion then gets source positions.
  moved.Offset({-offset.x, -offset.y});
  result = moved.SubtractRegion(covering);
  if (result != kResultSuccess) return result;
  result = BlitRegion(moved, offset);
  if (result != kResultSuccess) return result;

  CRegion exposed;
  // To repaint: old area plus new area, minus what the copy filled. Moving 0 to 100 right by 10 in
  // a parent 100 wide fills 10 to 100, which leaves 0 to 10; the part from 100 to 110 is dropped
  // by InvalidateParentRect.
  result = exposed.AddRegion(region);
  if (result != kResultSuccess) return result;
  CRegion shifted;
  result = shifted.AddRegion(region);
  if (result != kResultSuccess) return result;
  shifted.Offset(offset);
  result = exposed.AddRegion(shifted);
  if (result != kResultSuccess) return result;
  moved.Offset(offset);
  result = exposed.SubtractRegion(moved);
  if (result != kResultSuccess) return result;
  for (int32_t i = 0; i < exposed.GetCount(); ++i) InvalidateParentRect(exposed.GetRect(i), 0);
  return kResultSuccess;
}

// region holds source rectangles in the parent's coordinates. Without a root backdrop nothing is
// copied, and that counts as success.
ResultCode CWidget::BlitRegion(const CRegion& region, Point offset) {
  CWidget* root = GetRootBackdrop();
  if (root == nullptr) return kResultSuccess;
  CBackdrop* backdrop = static_cast<CBackdrop*>(root);
  vCArray<Rect> left;
  ResultCode result = region.CopyRectsTo(left);
  if (result != kResultSuccess) return result;
  while (left.count > 0) {
    // A rectangle whose destination meets no other rectangle still to be
    // copied can go now without overwriting a source.
    int32_t pick = 0;
    // With 0 to 10 and 10 to 20 moved right by 10, the first would land on the second, so the
    // second goes first. If none is free, pick stays 0; a rectangle is still removed in each pass,
    // so the loop ends.
    for (int32_t i = 0; i < left.count; ++i) {
      const Rect to = Offset(left.data[i], offset);
      bool meets = false;
      for (int32_t j = 0; j < left.count && !meets; ++j) {
        if (j != i && !Intersect(to, left.data[j]).IsEmpty()) meets = true;
      }
      if (!meets) {
        pick = i;
        break;
      }
    }
    Rect rect = left.data[pick];
    left.RemoveAt(pick);
    if (parent_ != nullptr) parent_->LocalRectToRoot(&rect);
    result = backdrop->AddScrollRect(rect, offset);
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}

// Collects what lies in front of this widget: siblings with a lower index at its own level, then
// those of its ancestors. offset converts to the coordinates the first caller started in.
ResultCode CWidget::CollectCoveringAreas(CRegion* region, Point offset) {
  if (parent_ == nullptr) return kResultSuccess;
  for (int32_t i = 0; i < parent_->children_.count; ++i) {
    CWidget* sibling = parent_->children_.data[i];
    if (sibling == this) break;
    if (!sibling->visible_) continue;
    ResultCode result = kResultSuccess;
    // A container may be see-through itself, so only its children's extents count as covering.
    if (sibling->IsContainer()) {
      const Point by{sibling->frame_.left + offset.x, sibling->frame_.top + offset.y};
      for (int32_t k = 0; k < sibling->children_.count && result == kResultSuccess; ++k) {
        const CWidget* inner = sibling->children_.data[k];
        if (inner->visible_) result = region->AddRect(Offset(inner->extent_, by));
      }
    } else {
      result = region->AddRect(Offset(sibling->extent_, offset));
    }
    if (result != kResultSuccess) return result;
  }
  // One level up, coordinates differ by the parent's position: with the parent at (20, 0), a cover
  // at 30 to 50 there becomes 10 to 30.
  return parent_->CollectCoveringAreas(region, {offset.x - parent_->frame_.left, offset.y - parent_->frame_.top});
}
