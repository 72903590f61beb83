/*
 * Keeps a content widget's offset inside its view and the thumb in step with it. The offset is not
 * stored here: it is the top of the content's frame, and the thumb is worked out from it, except
 * in a thumb drag, where the thumb's place sets the content. Messages from the parts enter
 * HandleMessage, are split by part id, and end in ScrollBy or PlaceThumbAt, which move the content
 * and notify the target. Create has to succeed first, since it finds the widgets the rest works
 * on. Phased drags share one file-wide record and timer, while the type-ahead index meets the
 * scrolling only in ScrollToShow.
 */
#include "app/ui/controls/scroll_bar.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "app/ui/controls/borderless_button.h"
#include "framework/text_widgets/mask_widget.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/rounded_rect_widget.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_effect.h"
#include "framework/ui/widget_resource.h"
#include "platform/clock.h"

namespace {

constexpr int32_t kThumbBlendMode = 27;
constexpr int32_t kWheelDivisor = 5;

// The colours and effect opacities ApplyShade sets for one shade; the holder is the widget an
// arrow sits in.
struct ShadeLook {
  uint32_t track;
  int32_t track_effect_opacity;
  uint32_t thumb;
  uint32_t holder;
  int32_t holder_effect_opacity;
  uint32_t arrow;
};
constexpr ShadeLook kLightLook = {0xFFFFFFFFu, 220, 0xFFC8C8C8u, 0xFFFFFFFFu, 128, 0xFF000000u};
constexpr ShadeLook kDarkLook = {0xFF101010u, 40, 0xFF000000u, 0xFF000000u, 80, 0xFFFFFFFFu};

// Colours a widget of either kind. A null widget fails both casts, so ApplyShade may pass a thumb
// that was never found.
void Fill(CWidget* widget, uint32_t colour) {
  if (CRoRectWidget* rounded = dynamic_cast<CRoRectWidget*>(widget)) {
    rounded->SetFillColour(colour, 0, 0);
  } else if (CCoWidget* coloured = dynamic_cast<CCoWidget*>(widget)) {
    coloured->SetColour(colour, 0);
  }
}

// The texts compared over their first n characters without regard to case:
// below 0, 0 or above 0.
int32_t CompareCaseless(const vCString& a, const vCString& b, int32_t n) {
  // Left makes copies, so the upper-casing does not touch the caller's texts.
  vCString left = a.Left(std::min(n, a.GetLength()));
  vCString right = b.Left(std::min(n, b.GetLength()));
  left.MakeUpper();
  right.MakeUpper();
  const int32_t length = std::min(left.GetLength(), right.GetLength());
  for (int32_t i = 0; i < length; ++i) {
    if (left[i] != right[i]) return left[i] < right[i] ? -1 : 1;
  }
  // With equal beginnings the shorter text comes first. "Arial" against "ari" gives 0 for n = 3,
  // but 5 - 3 = 2 for n = 5.
  return left.GetLength() - right.GetLength();
}

// What a phased drag keeps between its phases; one drag runs at a time.
struct PhasedDrag {
  bool towards_top = false;
  bool stepped = false;
  int32_t step = 1;
  // The thumb's free way in the track, taken once when the drag begins.
  int32_t travel = 0;
  // Where the thumb was taken, in the thumb's own coordinates; last_y is in the track's.
  int32_t start_y = 0;
  int32_t last_y = 0;
};
PhasedDrag g_drag;

CTimer& SharedRepeatTimer() {
  static CTimer timer;
  return timer;
}

uint32_t ElapsedSince(const CTimer& timer) { return plat::MillisecondClock() - timer.GetStartMilliseconds(); }

void Capture(CWidget* widget) {
  if (CBackdrop* root = RootOrMainBackdrop(widget)) root->PushModal(widget);
}

void ReleaseCapture(CWidget* widget) {
  // PopModal takes off whatever is on top, so it is called only while that is this widget.
  if (TopModalWidget() != widget) return;
  if (CBackdrop* root = RootOrMainBackdrop(widget)) root->PopModal();
}

}  // namespace

CTN3ScrollBar::CTN3ScrollBar() { type_code_ = kControlScrollBar; }

CTN3ScrollBar::~CTN3ScrollBar() {
  // Both arrays hold raw pointers to objects this bar owns, so the objects are deleted before the
  // arrays are freed. The widgets are not deleted here.
  ClearIndex();
  for (int32_t i = 0; i < parts_.count; ++i) delete parts_.data[i];
  parts_.Free();
  index_.Free();
  typed_text_.Free();
}

// ---- set-up ----

CTN3Control* CTN3ScrollBar::AttachPart(CWidget* widget) {
  // The part gets this bar as its target, which is how its presses come back to HandleMessage. If
  // attaching or listing it fails, the part is deleted and the widget stays without behaviour; the
  // callers carry on regardless.
  auto* part = new CTN5BorderlessButton();
  if (part == nullptr) return nullptr;
  if (part->Attach(widget, this, 0, 0, -1) != kResultSuccess || parts_.Add(part) != kResultSuccess) {
    delete part;
    return nullptr;
  }
  return part;
}

ResultCode CTN3ScrollBar::AddArrow(int32_t holder_id, int32_t other_holder_id, int32_t resource) {
  CWidget* holder = widget_->FindById(holder_id);
  if (holder == nullptr) holder = widget_->FindById(other_holder_id);
  if (holder == nullptr) return kResultCreateFailed;
  CCoWidget* arrow = NewCoWidget(resource, nullptr, nullptr);
  // Only a missing holder is an error. A bar whose arrow cannot be made or added still works by
  // track, thumb and wheel.
  if (arrow == nullptr) return kResultSuccess;
  if (holder->AddChild(arrow, 0) != kResultSuccess) {
    arrow->destroy(1);
    return kResultSuccess;
  }
  AttachPart(arrow);
  return kResultSuccess;
}

ResultCode CTN3ScrollBar::Create(int64_t argument1, int64_t) {
  // The record is only read during this call, but the view and content it names are kept as plain
  // pointers and must outlive their use here.
  const auto* record = reinterpret_cast<const CTN3ScrollBarConstruction*>(argument1);
  if (record == nullptr) return kResultBadParameter;
  horizontal_ = record->horizontal;
  view_ = record->view;
  content_ = record->content;
  bottom_aligned_ = record->bottom_aligned;
  if (view_ == nullptr || content_ == nullptr || widget_ == nullptr) return kResultBadParameter;

  content_->SetWheelHandler(&CTN3ScrollBar::OnWheel, this);
  content_->AddEventMask(kMaskWheel, 1);
  if (content_->GetTypeTag() == WidgetTypeTag::kWidget) content_->SetHitOpacity(1);

  track_ = widget_->FindById(kTrackId);
  // The thumb is looked for beneath the track because the press and drag code compares points in
  // the track with the thumb's frame.
  thumb_ = track_ != nullptr ? track_->FindById(kThumbId) : nullptr;
  if (track_ == nullptr || thumb_ == nullptr) return kResultResourceNotFound;
  track_->SetWheelHandler(&CTN3ScrollBar::OnWheel, this);
  track_->AddEventMask(kMaskWheel, 1);
  if (CCoWidget* coloured = dynamic_cast<CCoWidget*>(thumb_)) coloured->SetBlendMode(kThumbBlendMode, 0);
  AttachPart(thumb_);

  ResultCode code = AddArrow(kDownHolderId, kDownHolderOtherId, kDownArrowResource);
  if (code != kResultSuccess) return code;
  if (horizontal_ != 0) return kResultCreateFailed;
  code = AddArrow(kUpHolderId, kUpHolderOtherId, kUpArrowResource);
  if (code != kResultSuccess) return code;

  // The track fills the height between the two arrow holders.
  CWidget* down = widget_->FindById(kDownHolderId);
  if (down == nullptr) down = widget_->FindById(kDownHolderOtherId);
  CWidget* up = widget_->FindById(kUpHolderId);
  if (up == nullptr) up = widget_->FindById(kUpHolderOtherId);
  WidgetLayoutSpec& spec = track_->GetLayoutSpec();
  spec.y_relative = 0;
  spec.y_from_bottom = 0;
  spec.y_anchors_bottom = 0;
  spec.y_centred = 0;
  spec.height_relative = 0;
  spec.height_inset = 1;
  // The height value is an inset, the space left to the arrows. With the up holder's bottom at 20
  // and a down holder 20 high, the track starts at 20 and is 40 shorter than its parent: 260 in a
  // parent of 300.
  spec.height_value = static_cast<float>(down->GetHeight() + up->GetFrame().bottom);
  spec.y_value = static_cast<float>(up->GetFrame().bottom);
  // The track needs its final height before OnLayout, which sizes the thumb from it.
  track_->Layout(0);

  AttachPart(track_);
  return OnLayout(0);
}

ResultCode CTN3ScrollBar::OnLayout(int32_t redraw) {
  // Size comes before place, since PlaceThumb works with the way the thumb's height leaves free.
  // The content is not moved here.
  SizeThumb();
  PlaceThumb(redraw);
  return kResultSuccess;
}

ResultCode CTN3ScrollBar::Relayout(int32_t redraw) {
  // This first pass corrects the offset and places the thumb without redrawing; OnLayout then
  // places it again with the caller's redraw flag.
  UpdateLayout();
  return OnLayout(redraw);
}

// ---- the offset and the thumb ----

bool CTN3ScrollBar::Fits() const { return content_->GetHeight() <= view_->GetHeight(); }

int32_t CTN3ScrollBar::ClampOffset(int32_t y) const {
  // A view of 200 and a content of 500 allow -300 to 0, so -350 becomes -300. The inner min keeps
  // the lower bound from rising above 0 for a short content, as std::clamp needs its bounds in
  // order.
  return std::clamp(y, std::min(0, view_->GetHeight() - content_->GetHeight()), 0);
}

void CTN3ScrollBar::MoveContentTo(int32_t y) {
  if (y != content_->GetFrame().top) content_->SetY(y, 0);
}

void CTN3ScrollBar::SizeThumb() {
  if (view_ == nullptr || content_ == nullptr || track_ == nullptr || thumb_ == nullptr) return;
  const int32_t view_height = view_->GetHeight();
  const int32_t content_height = content_->GetHeight();
  if (view_height < content_height) {
    // The thumb is to the track as the view is to the content: view 200, content 1000 and track
    // 300 give 60. A content of 10000 would give 6, which is raised to kSmallestThumb. The product
    // is formed in 64 bits so that tall widgets cannot overflow it.
    const int64_t height = static_cast<int64_t>(view_height) * track_->GetHeight() / content_height;
    thumb_->SetHeight(std::max<int32_t>(static_cast<int32_t>(height), kSmallestThumb), 0);
    thumb_->SetVisible(1, 0);
  } else {
    thumb_->SetVisible(0, 0);
  }
}

void CTN3ScrollBar::PlaceThumb(int32_t redraw) {
  if (view_ == nullptr || content_ == nullptr || track_ == nullptr || thumb_ == nullptr) return;
  const int32_t view_height = view_->GetHeight();
  const int32_t content_height = content_->GetHeight();
  // Also keeps the divisor below above zero.
  if (view_height >= content_height) return;
  const int64_t free = track_->GetHeight() - thumb_->GetHeight();
  const int64_t offset = -static_cast<int64_t>(content_->GetFrame().top);
  // With 240 pixels free, an offset of -400 and a range of 1000 - 200 = 800, the thumb stands at
  // 120. The min holds it in the track while the content lies beyond its range, as it may before
  // UpdateLayout has run.
  const int64_t y = std::min<int64_t>(free, free * std::llabs(offset) / (content_height - view_height));
  thumb_->SetY(static_cast<int32_t>(y), redraw);
}

void CTN3ScrollBar::UpdateLayout() {
  if (view_ == nullptr || content_ == nullptr) return;
  int32_t y;
  if (Fits()) {
    // The one case with an offset above 0: a content of 150 at the bottom of a view of 200 sits at
    // 50.
    y = bottom_aligned_ != 0 ? view_->GetHeight() - content_->GetHeight() : 0;
  } else {
    // The offset is kept where it is still valid. If a content in a view of 200 shrinks to 300
    // while at -250, it moves to -100. The target is not notified of this.
    y = ClampOffset(content_->GetFrame().top);
  }
  MoveContentTo(y);
  SizeThumb();
  PlaceThumb(0);
}

void CTN3ScrollBar::ScrollBy(bool towards_top, int32_t pixels) {
  if (view_ == nullptr || content_ == nullptr || Fits()) return;
  // Going towards the top moves the content down, so its offset grows: 30 pixels from -100 lead to
  // -70.
  const int32_t y = ClampOffset(content_->GetFrame().top + (towards_top ? pixels : -pixels));
  MoveContentTo(y);
  PlaceThumb(1);
  Notify(control_msg::kScrolled, y);
}

void CTN3ScrollBar::ScrollPage(bool towards_top) {
  if (view_ == nullptr) return;
  ScrollBy(towards_top, view_->GetHeight());
}

void CTN3ScrollBar::ScrollToShow(CWidget* item, int32_t redraw) {
  if (view_ == nullptr || content_ == nullptr || item == nullptr || item->GetParent() == nullptr) return;
  Rect rect = item->GetFrame();
  // The item may sit deep inside the content, so its frame goes from its parent to the root and
  // from there into the view.
  item->GetParent()->LocalRectToRoot(&rect);
  view_->RootRectToLocal(&rect);
  int32_t y = content_->GetFrame().top;
  // An item that sticks out at the top is aligned by its top, even if it is too tall for the view.
  // With a top of -30 the content moves down by 30; with a bottom of 250 in a view of 200 it moves
  // up by 50.
  if (rect.top < 0) {
    y -= rect.top;
  } else if (rect.bottom > view_->GetHeight()) {
    y -= rect.bottom - view_->GetHeight();
  }
  // A content that fits stays where UpdateLayout put it, which may be the bottom of the view.
  if (!Fits()) MoveContentTo(ClampOffset(y));
  PlaceThumb(0);
  if (redraw != 0) view_->InvalidateExtent(1);
}

// ---- the user's scrolling ----

int32_t CTN3ScrollBar::OnWheel(void* bar, CWidget* widget, CWidget** out, Point, int32_t, int32_t vertical) {
  // The bar is the this pointer that Create registered with the content and the track.
  if (out != nullptr) *out = widget;
  if (bar == nullptr) return 1;
  // Integer division towards zero: a small turn may move nothing.
  if (vertical < 0) {
    // A turn of -120 scrolls 24 pixels and one of -4 scrolls 0, though ScrollBy still notifies the
    // target if the content does not fit.
    static_cast<CTN3ScrollBar*>(bar)->ScrollBy(true, -vertical / kWheelDivisor);
  } else if (vertical > 0) {
    static_cast<CTN3ScrollBar*>(bar)->ScrollBy(false, vertical / kWheelDivisor);
  }
  return 1;
}

void CTN3ScrollBar::PlaceThumbAt(int32_t offset, int32_t travel) {
  // Guards the division below and keeps an unmoved thumb from notifying again.
  if (travel <= 0 || offset == thumb_->GetFrame().top) return;
  thumb_->SetY(offset, 0);
  const float share = static_cast<float>(offset) / static_cast<float>(travel);
  // The reverse of PlaceThumb: thumb at 120 of 240 is a share of 0.5, and 0.5 * (200 - 1000) puts
  // the content at -400. The callers have clamped the offset to the travel, so the result needs no
  // clamp. PlaceThumb is not called, so rounding cannot pull the thumb away from the pointer.
  const int32_t y = static_cast<int32_t>(
      std::lround(share * static_cast<float>(view_->GetHeight() - content_->GetHeight())));
  content_->SetY(y, 1);
  Notify(control_msg::kScrolled, y);
}

int32_t CTN3ScrollBar::PressPart(int32_t part, CWidget* widget, Point press) {
  // The loops below run inside the press until the button goes up. kResultHandled says that the
  // hold has already scrolled; after a press too short for that, kResultSuccess leaves the paging
  // to ClickPart.
  if (view_ == nullptr || content_ == nullptr || track_ == nullptr || thumb_ == nullptr) return kResultSuccess;
  if (part == kTrackId) {
    const bool towards_top = press.y < thumb_->GetFrame().top;
    WidgetCapture capture(widget);
    repeat_timer_.Reset();
    uint32_t delay = kFirstRepeatMilliseconds;
    bool stepped = false;
    while (PumpWhileButtonDown()) {
      const Rect& thumb = thumb_->GetFrame();
      // The point is where the button went down, not where the pointer is now. The thumb's frame
      // is read anew each round, as paging moves it.
      if (press.y >= thumb.top && press.y <= thumb.bottom) break;
      if (ElapsedSince(repeat_timer_) < delay) continue;
      ScrollPage(towards_top);
      repeat_timer_.Reset();
      stepped = true;
      // The delay never falls below 50, so the unsigned subtraction cannot wrap: at 50 it gives 0
      // and the max restores 50.
      delay = std::max(delay - 50u, kFastestRepeatMilliseconds);
    }
    return stepped ? kResultHandled : kResultSuccess;
  }
  if (part == kThumbId) {
    const int32_t travel = track_->GetHeight() - thumb_->GetHeight();
    WidgetCapture capture(widget);
    int32_t last_y = PointerInWidget(track_).y;
    while (PumpWhileButtonDown()) {
      const int32_t y = PointerInWidget(track_).y;
      if (y == last_y) continue;
      last_y = y;
      // The press point is in the thumb's coordinates, so subtracting it keeps the same spot under
      // the pointer: taken 15 down the thumb, with the pointer at 100 in the track, the thumb's
      // top goes to 85. The inner max covers a track shorter than the smallest thumb.
      PlaceThumbAt(std::clamp(y - press.y, 0, std::max(travel, 0)), travel);
    }
    return kResultHandled;
  }
  if (part == kUpArrowResource || part == kDownArrowResource) {
    WidgetCapture capture(widget);
    int32_t step = 1;
    bool ran = false;
    while (PumpWhileButtonDown()) {
      ran = true;
      ScrollBy(part == kUpArrowResource, step);
      // The step grows with each round of the pump, not with time; three rounds move 1 + 2 + 3 = 6
      // pixels.
      step = std::min(step + 1, kLargestArrowStep);
    }
    return ran ? kResultHandled : kResultSuccess;
  }
  return kResultSuccess;
}

int32_t CTN3ScrollBar::ClickPart(int32_t part, Point release) {
  if (thumb_ == nullptr) return kResultSuccess;
  if (part == kTrackId) {
    // Compared with the thumb as it is at the release; a release on the thumb or its edges scrolls
    // nothing.
    const Rect& thumb = thumb_->GetFrame();
    if (release.y < thumb.top) {
      ScrollPage(true);
    } else if (release.y > thumb.bottom) {
      ScrollPage(false);
    }
  } else if (part == kUpArrowResource || part == kDownArrowResource) {
    ScrollPage(part == kUpArrowResource);
  }
  return kResultSuccess;
}

int32_t CTN3ScrollBar::DragPhase(int32_t part, CWidget* widget, const int32_t* report) {
  if (view_ == nullptr || content_ == nullptr || track_ == nullptr || thumb_ == nullptr) return kResultSuccess;
  // The report holds x, y and the phase: 0 begins the drag, 1 continues it and any other value
  // ends it.
  const int32_t phase = report[2];
  if (part == kTrackId) {
    const int32_t y = report[1];
    if (phase == 0) {
      g_drag.towards_top = y < thumb_->GetFrame().top;
      Capture(widget);
      SharedRepeatTimer().Reset();
      g_drag.stepped = false;
    } else if (phase == 1) {
      const Rect& thumb = thumb_->GetFrame();
      const bool outside = y < thumb.top || y > thumb.bottom;
      // Means 250 ms or more. Unlike in PressPart, the wait does not shorten from page to page.
      if (outside && ElapsedSince(SharedRepeatTimer()) > kFirstRepeatMilliseconds - 1) {
        ScrollPage(g_drag.towards_top);
        SharedRepeatTimer().Reset();
        g_drag.stepped = true;
      }
    } else {
      ReleaseCapture(widget);
      // A track drag that ended before its first page is the one outcome here not reported as
      // handled, so ClickPart can page once.
      return g_drag.stepped ? kResultHandled : kResultSuccess;
    }
    return kResultHandled;
  }
  if (part == kThumbId) {
    // As a press: the start point is where the thumb was taken, in its own
    // coordinates, and the moves are followed in the track's.
    if (phase == 0) {
      g_drag.travel = track_->GetHeight() - thumb_->GetHeight();
      g_drag.start_y = report[1];
      // No real position equals this, so the first move is always applied.
      g_drag.last_y = INT32_MIN;
      Capture(widget);
    } else if (phase == 1) {
      Point point{report[0], report[1]};
      // The thumb moves during the drag and its own coordinates move with it, so the point is
      // carried over into the track, which stays still.
      widget->LocalToRoot(&point);
      track_->RootToLocal(&point);
      if (point.y != g_drag.last_y) {
        g_drag.last_y = point.y;
        PlaceThumbAt(std::clamp(point.y - g_drag.start_y, 0, std::max(g_drag.travel, 0)), g_drag.travel);
      }
    } else {
      ReleaseCapture(widget);
    }
    return kResultHandled;
  }
  if (part == kUpArrowResource || part == kDownArrowResource) {
    if (phase == 0) {
      g_drag.step = 1;
      Capture(widget);
    } else if (phase == 1) {
      ScrollBy(part == kUpArrowResource, g_drag.step);
      g_drag.step = std::min(g_drag.step + 1, kLargestArrowStep);
    } else {
      ReleaseCapture(widget);
    }
    return kResultHandled;
  }
  return kResultSuccess;
}

ResultCode CTN3ScrollBar::HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                        int32_t set) {
  CTN3Control* part = nullptr;
  // Messages are told apart by sender: one from a listed part is dealt with here, all others go to
  // the base class.
  for (int32_t i = 0; i < parts_.count; ++i) {
    if (parts_.data[i] == sender) part = parts_.data[i];
  }
  if (part != nullptr) {
    const int32_t id = part->GetControlId();
    if (message == control_msg::kPressed) {
      const Point* press = PointerFromParam<const Point>(low, high);
      return press != nullptr ? PressPart(id, part->GetWidget(), *press) : kResultSuccess;
    }
    if (message == control_msg::kClicked) {
      const Point* release = PointerFromParam<const Point>(low, high);
      return release != nullptr ? ClickPart(id, *release) : kResultSuccess;
    }
    if (message == control_msg::kPhasedDrag) {
      const int32_t* report = PointerFromParam<const int32_t>(low, high);
      return report != nullptr ? DragPhase(id, part->GetWidget(), report) : kResultSuccess;
    }
    // Any other message from a part ends here and does not reach the base class.
    return kResultSuccess;
  }
  return CTN3Control::HandleMessage(message, sender, low, high, set);
}

// ---- the type-ahead index ----

void CTN3ScrollBar::AddIndexEntry(const vCString& text, CWidget* item) {
  if (text.IsEmpty() || item == nullptr) return;
  auto* entry = new IndexEntry{text, item};
  if (entry == nullptr) return;
  int32_t at = index_.count;
  for (int32_t i = 0; i < index_.count; ++i) {
    const vCString& other = index_.data[i]->text;
    if (other.IsEmpty()) continue;
    // The longer length makes this a comparison of the whole texts. "Calibri" passes "Arial" and
    // stops at "Courier", so it goes in between; a text equal to an existing one goes in front of
    // it.
    if (CompareCaseless(other, text, std::max(other.GetLength(), text.GetLength())) >= 0) {
      at = i;
      break;
    }
  }
  if (index_.InsertAt(at, entry) != kResultSuccess) delete entry;
}

void CTN3ScrollBar::ClearIndex() {
  for (int32_t i = 0; i < index_.count; ++i) delete index_.data[i];
  index_.count = 0;
}

CWidget* CTN3ScrollBar::TypeAhead(const vCString& characters, int32_t scroll, int32_t redraw) {
  const uint32_t now = plat::MillisecondClock();
  // The flag marks the first key, since 0 is also a possible clock value. The unsigned difference
  // stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
  if (has_key_time_ == 0 || now - last_key_time_ > kTypeAheadMilliseconds) {
    typed_text_ = vCString();
    last_match_ = -1;
  }
  typed_text_ += characters;
  CWidget* found = nullptr;
  // The index is sorted and the typed text only grows within one search, so entries before the
  // last match need no second look.
  for (int32_t i = last_match_ >= 0 ? last_match_ : 0; i < index_.count; ++i) {
    const IndexEntry* entry = index_.data[i];
    // Only the shorter length counts, so an entry "Ari" still matches the typed "Arial".
    const int32_t n = std::min(typed_text_.GetLength(), entry->text.GetLength());
    const int32_t order = CompareCaseless(entry->text, typed_text_, n);
    if (order < 0) continue;
    // With "Arial", "Calibri" and "Courier", typing "c" finds "Calibri" and a following "o" moves
    // on to "Courier". A further "u" reaches "Courier" again, which returns null and does not
    // scroll.
    if (order == 0 && i != last_match_) {
      last_match_ = i;
      if (scroll != 0) ScrollToShow(entry->item, redraw);
      found = entry->item;
    }
    break;
  }
  // Set even when nothing was found, so the pause is measured from the last key and not from the
  // last match.
  last_key_time_ = now;
  has_key_time_ = 1;
  return found;
}

// ---- looks ----

ResultCode CTN3ScrollBar::SetUIColour(uint32_t colour, int32_t) {
  CWidgetEffectBase* effect = thumb_ != nullptr ? thumb_->GetEffect2(0) : nullptr;
  // Without a thumb or an effect on it there is nothing to tint, which is not an error.
  if (effect == nullptr) return kResultSuccess;
  float lightness = 0.0f, saturation = 0.0f;
  ColourLightnessSaturation(colour, &lightness, &saturation);
  // The thumb shows neither a dark nor a very light colour.
  const bool grey = lightness <= 0.2f || lightness > 0.9f || saturation < 0.2f;
  TintGradientEffect(effect, grey ? kGreyTint : colour, grey ? kGreyTintBlendMode : kColourTintBlendMode);
  return kResultSuccess;
}

ResultCode CTN3ScrollBar::ApplyShade(int32_t shade) {
  // Any value but 0 selects the dark look.
  const ShadeLook& look = shade != 0 ? kDarkLook : kLightLook;
  if (CCoWidget* track = dynamic_cast<CCoWidget*>(track_)) track->SetColour(look.track, 0);
  if (track_ != nullptr) {
    if (CWidgetEffectBase* effect = track_->GetEffect1(0)) effect->SetOpacity(look.track_effect_opacity, 0);
  }
  Fill(thumb_, look.thumb);
  for (int32_t i = 0; i < parts_.count; ++i) {
    const int32_t id = parts_.data[i]->GetControlId();
    CWidget* arrow = parts_.data[i]->GetWidget();
    if ((id != kUpArrowResource && id != kDownArrowResource) || arrow == nullptr) continue;
    // The holders are not kept as members, so each is reached as the parent of its arrow.
    if (CWidget* holder = arrow->GetParent()) {
      Fill(holder, look.holder);
      if (CWidgetEffectBase* effect = holder->GetEffect1(0)) effect->SetOpacity(look.holder_effect_opacity, 0);
    }
    // The tag is checked before the unchecked cast; an arrow whose first child is not a mask keeps
    // its colour.
    if (arrow->GetChildCount() > 0 && arrow->GetChild(0)->GetTypeTag() == WidgetTypeTag::kMaskWidget) {
      static_cast<CCoWidget*>(arrow->GetChild(0))->SetColour(look.arrow, 0);
    }
  }
  return kResultSuccess;
}
