// The text layer's editing widget: the framework's rich-text widget with its
// coordinates passed through the layer's placement, clicks and the caret,
// content edits that keep the text Escape returns to, cut, copy and paste,
// and the selection drawn over the canvas view.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "app/layers/layer_manager.h"
#include "app/layers/text_layer.h"
#include "framework/core/timer.h"
#include "framework/ui/time_track.h"
#include "framework/imaging/image.h"
#include "framework/ui/app_base.h"
#include "platform/clock.h"

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;

// As the press being handled found it.
bool ShiftHeld() {
  // With no application the answer is "not held", so a press then places the anchor afresh instead
  // of extending a selection.
  CAppBase* app = GetApp();
  return app != nullptr && app->IsShiftDownForInput() != 0;
}

// Moves b toward a by the 8-bit weight, rounding the step's size.
inline int32_t MixChannel(int32_t b, int32_t a, uint32_t w) {
  // The size of the step is rounded, not its signed value, so moving up and moving down by one
  // weight are mirror images: from 0 toward 255 at weight 128 the step is (32640 + 127) / 256 =
  // 127, giving 127, and from 255 toward 0 it gives 128. Weight 0 returns b unchanged. Weights
  // stop at 255, so a wide gap is not quite closed.
  const int32_t step = (std::abs(a - b) * static_cast<int32_t>(w) + 127) / 256;
  return a >= b ? b + step : b - step;
}

// Each of the four bytes is mixed on its own, the top one included. Bytes that are equal in both
// pixels come out unchanged at any weight, so two equal pixels mix to exactly that pixel.
inline uint32_t MixPixel(uint32_t b, uint32_t a, uint32_t w) {
  uint32_t out = 0;
  for (int32_t shift = 0; shift < 32; shift += 8) {
    const int32_t cb = static_cast<int32_t>((b >> shift) & 255u), ca = static_cast<int32_t>((a >> shift) & 255u);
    out |= static_cast<uint32_t>(MixChannel(cb, ca, w)) << shift;
  }
  return out;
}

}  // namespace

// ---- the widget ----

CTextLayer::CTextLayerRichTextWidget::CTextLayerRichTextWidget() {
  SetAutoSize(1);
  SetSecondPlane(1, 0);
  SetShadowEnabled(0, 0);
  SetMargins(0.0f, 0.0f, 0.0f, 0.0f, 0);
  // The layer shows the caret itself: DrawSelectionOverlay inverts the caret rectangle on the
  // view, so the widget must not draw one as well.
  SetCaretDrawing(0);
}

CTextLayer::CTextLayerRichTextWidget::~CTextLayerRichTextWidget() = default;

void CTextLayer::CTextLayerRichTextWidget::ClearTypingStyle() { typing_pending_ = 0; }

// Blink value 0 is the only visible phase; any other whole number hides the caret. A selection
// hides it too, which leaves the overlay one thing to draw at a time.
int32_t CTextLayer::CTextLayerRichTextWidget::IsCaretShown() const {
  return editing != 0 && HasSelection() == 0 && blink_value_ == 0 ? 1 : 0;
}

// The gate in front of each content edit. False means the layer is locked and the notice has gone
// out, so the caller must leave the text alone. keepText copies the text into savedText, and so
// has to happen before the edit. A widget with no owner has no lock to test and may always edit.
bool CTextLayer::CTextLayerRichTextWidget::BeginContentEdit(int32_t keepText, int32_t lockTest) {
  if (owner == nullptr) return true;
  if (lockTest != 0 && owner->IsPaintLocked()) {
    owner->SendLockedNotice();
    return false;
  }
  if (keepText != 0) savedText = text_;
  owner->ReleaseImportedType();
  return true;
}

// The text is kept only when there is a selection to lose. A locked layer reports success, because
// BeginContentEdit has already sent the notice.
ResultCode CTextLayer::CTextLayerRichTextWidget::DeleteSelection(int32_t all_when_empty, int32_t refresh) {
  if (!BeginContentEdit(HasSelection(), 1)) return kResultSuccess;
  return CRichTextWidget::DeleteSelection(all_when_empty, refresh);
}

// Leaves savedText as it is, unlike Paste, so a caller that needs the earlier text kept has to
// store it before inserting.
ResultCode CTextLayer::CTextLayerRichTextWidget::InsertText(const char16_t* string, int32_t refresh) {
  if (!BeginContentEdit(0, 1)) return kResultSuccess;
  return CRichTextWidget::InsertText(string, refresh);
}

ResultCode CTextLayer::CTextLayerRichTextWidget::Paste() {
  if (!BeginContentEdit(1, 1)) return kResultSuccess;
  return CRichTextWidget::Paste();
}

int32_t CTextLayer::CTextLayerRichTextWidget::CanPaste() {
  return editing != 0 && CRichTextWidget::CanPaste() != 0 ? 1 : 0;
}

// Plain typing does not replace savedText; only a character typed over a selection does. The text
// kept is therefore the one from before the last replaced selection, not from before the last key.
ResultCode CTextLayer::CTextLayerRichTextWidget::InsertChar(char16_t unit) {
  if (!BeginContentEdit(HasSelection(), 1)) return kResultSuccess;
  return CRichTextWidget::InsertChar(unit);
}

ResultCode CTextLayer::CTextLayerRichTextWidget::DeleteChar(int32_t backspace) {
  if (!BeginContentEdit(HasSelection(), 1)) return kResultSuccess;
  return CRichTextWidget::DeleteChar(backspace);
}

ResultCode CTextLayer::CTextLayerRichTextWidget::MoveCaret(int32_t key) {
  // With the lock test off this cannot refuse, so the caret still moves in a locked layer and no
  // notice is sent.
  BeginContentEdit(0, 0);
  return CRichTextWidget::MoveCaret(key);
}

ResultCode CTextLayer::CTextLayerRichTextWidget::Layout() {
  if (owner != nullptr) {
    CFrontDocumentLayerServices* services = GetFrontDocumentLayerServices();
    CLayerScriptRecorder* recorder = services != nullptr ? services->GetFrontScriptRecorder() : nullptr;
    CLayerManagerCanvas* canvas = owner->GetCanvas();
    if (recorder != nullptr && canvas != nullptr && recorder->IsRecording() != 0 && canvas->GetLayerManager() != nullptr) {
      CLayerManager* manager = canvas->GetLayerManager();
      // The lower bound of 0 keeps the clamp's range valid when the manager has no layers; an
      // index of -1 is recorded as 0.
      const int32_t last = std::max(manager->GetLayerCount() - 1, 0);
      recorder->MarkPendingTextLayerEvent(std::clamp(manager->GetCurrentIndex(), 0, last));
    }
  }
  return CRichTextWidget::Layout();
}

// A nonzero restart begins the blink again with the caret visible; zero parks the value at 50,
// which IsCaretShown treats as hidden. The caret's area is invalidated either way, unless
// suppressRedraw holds it back, as it does during the clipboard edits.
void CTextLayer::CTextLayerRichTextWidget::RestartCaretBlink(int32_t restart, int32_t) {
  if (restart != 0) {
    if (blink_track_ != nullptr) blink_track_->GetTimer().Reset();
    blinkPhase = 0;
    blink_value_ = 0;
  } else {
    blinkPhase = 50;
    blink_value_ = 50;
  }
  if (owner != nullptr && suppressRedraw == 0) {
    Rect caret = GetCaretRect();
    ++caret.right;
    ++caret.bottom;
    owner->InvalidateTextRects(caret, Rect{});
  }
}

int32_t CTextLayer::CTextLayerRichTextWidget::OnHeartbeat() {
  if (editing == 0) return 0;
  // Only one heartbeat in sixteen looks at the blink, starting with the first. The counter stands
  // still while the widget is not being edited, since the test above returns earlier.
  if ((tickCounter++ % 16) != 0 || blink_track_ == nullptr) return 0;
  // A track that has stopped counts as being at its end value. The value is cut to a whole number,
  // and the caret is redrawn only when that number changes.
  const float value = blink_track_->IsRunning() ? blink_track_->GetValue() : blink_track_->GetTo();
  const int32_t whole = static_cast<int32_t>(value);
  if (whole == blinkPhase) return 0;
  blinkPhase = whole;
  blink_value_ = whole;
  if (owner != nullptr) {
    Rect caret = GetCaretRect();
    ++caret.right;
    ++caret.bottom;
    owner->InvalidateTextRects(caret, Rect{});
  }
  return 0;
}

// The count is of repeated clicks: 1 takes the word, 2 the line, 3 the whole text. The anchor goes
// to the start and the caret to the end, except for a blank, where they are the other way round.
// Other counts leave both ends alone.
void CTextLayer::CTextLayerRichTextWidget::SelectForClickCount(int32_t count) {
  if (lines_.count == 0) return;
  const int32_t last = lines_.count - 1;
  switch (count) {
    case 1: {
      const char16_t* buffer = text_.text.c_str();
      const int32_t start = lines_.data[caret_line_].start;
      const int32_t own = CaretLineLength(caret_line_);
      // Blanks and control characters end a word; a blank alone is a word.
      int32_t before = std::min(caret_column_, own - 1);
      while (before >= 0 && buffer[start + before] > 32) --before;
      // In "ab cd" a caret at column 4 walks back to the blank at 2 and on to the end, so the
      // anchor is 3 and the caret 5. At column 2 the character is the blank itself: the anchor
      // becomes 3 and the caret stays at 2, which selects just the blank. Capping the backward
      // walk at own - 1 keeps a caret at the line's end from reading past the line.
      int32_t after = caret_column_;
      while (after < own && buffer[start + after] > 32) ++after;
      anchor_line_ = caret_line_;
      anchor_column_ = before + 1;
      caret_column_ = after;
      break;
    }
    case 2:
      anchor_line_ = caret_line_;
      anchor_column_ = 0;
      caret_column_ = CaretLineLength(caret_line_);
      break;
    case 3:
      anchor_line_ = 0;
      anchor_column_ = 0;
      caret_line_ = last;
      caret_column_ = CaretLineLength(last);
      break;
    default: break;
  }
  UpdateCaretPositions();
}

// The point is in the text box's own coordinates. The caret's line is set and its positions
// updated before the x is turned into a column, because the column depends on the line. The widget
// hands itself back through out.
int32_t CTextLayer::CTextLayerRichTextWidget::OnLeftDown(CWidget** out, Point point) {
  if (owner == nullptr) return 0;
  if (out != nullptr) *out = this;
  if (lines_.count > 0) owner->ReleaseImportedType();
  const int32_t line = lines_.count > 0 ? std::clamp(LineAtY(point.y), 0, lines_.count - 1) : 0;
  caret_line_ = line;
  UpdateCaretPositions();
  const int32_t column = ColumnAtX(point.x);
  const uint32_t now = plat::MillisecondClock();
  // has_clicked_ keeps the first press from being measured against a time that was never recorded.
  const bool within = has_clicked_ != 0 && now - lastClickMs < double_click_time_;
  if (!within || line != last_click_line_) {
    click_count_ = 0;
  } else if (column == last_click_column_) {
    // Quick presses at one place run 0, 1, 2, 3 and then 0 again: place the caret, word, line,
    // everything, place the caret. A quick press on the same line but at another column keeps the
    // count it finds.
    click_count_ = click_count_ + 1 > 3 ? 0 : click_count_ + 1;
  }
  has_clicked_ = 1;
  lastClickMs = now;
  RestartCaretBlink(0, 0);
  SetCaretColumnFromX(point.x);
  last_click_column_ = column;
  last_click_line_ = line;
  const RichTextCaretPlace oldAnchor{anchor_column_, anchor_line_};
  if (click_count_ == 0) {
    // With Shift held the anchor stays where it was, so the press stretches the selection from
    // there to the new caret.
    if (!ShiftHeld()) {
      anchor_column_ = caret_column_;
      anchor_line_ = caret_line_;
    }
    UpdateCaretPositions();
    if (oldAnchor.column != anchor_column_ || oldAnchor.line != anchor_line_ || HasSelection()) {
      owner->InvalidateTextRects(Rect{0, 0, GetWidth(), GetHeight()}, Rect{});
    }
    CAppBase* app = GetApp();
    Vec2 last{static_cast<float>(point.x), static_cast<float>(point.y)};
    CLayerManagerCanvas* canvas = owner->GetCanvas();
    // The drag is followed here, inside the press, until the button comes up. YieldToMessages
    // keeps the application's messages moving meanwhile, and its failure ends the drag. The anchor
    // stays put while the caret follows the pointer.
    while (app != nullptr && app->IsPrimaryButtonDown() != 0) {
      Vec2 view;
      if (canvas != nullptr && canvas->GetCursorViewPoint(&view) != 0) {
        const Point now_point = owner->ViewToTextPoint(view);
        const Vec2 moved{static_cast<float>(now_point.x), static_cast<float>(now_point.y)};
        if (moved.x != last.x || moved.y != last.y) {
          last = moved;
          const int32_t previous = caret_line_;
          caret_line_ = lines_.count > 0 ? std::clamp(LineAtY(now_point.y), 0, lines_.count - 1) : 0;
          UpdateCaretPositions();
          SetCaretColumnFromX(now_point.x);
          UpdateCaretPositions();
          const int32_t a = std::min(previous, caret_line_), b = std::max(previous, caret_line_);
          const RichTextLine* top = GetLine(a);
          const RichTextLine* bottom = GetLine(b);
          if (top != nullptr && bottom != nullptr) {
            owner->InvalidateTextRects(Rect{0, top->top, GetWidth(), bottom->top + bottom->height}, Rect{});
          }
          RestartCaretBlink(1, 1);
        }
      }
      if (app->YieldToMessages(1) != kResultSuccess) break;
    }
  } else {
    SelectForClickCount(click_count_);
    owner->InvalidateTextRects(Rect{0, 0, GetWidth(), GetHeight()}, Rect{});
  }
  RestartCaretBlink(1, 1);
  return 1;
}

// Sets the alignment and moves the anchor along the text's own baseline direction to match. A
// locked layer gets the notice, an unchanged alignment does nothing, and a failed change leaves
// the anchor where it was.
ResultCode CTextLayer::CTextLayerRichTextWidget::SetAlignmentKeepingAnchor(int32_t alignment, int32_t redraw) {
  if (owner != nullptr && owner->IsPaintLocked()) return owner->SendLockedNotice();
  int32_t current = 0;
  GetAlignmentAll(&current);
  if (alignment == current) return kResultSuccess;
  const ResultCode set = SetAlignmentAll(alignment, 0);
  if (set != kResultSuccess) return set;
  auto column = [](int32_t a) { return a == 1 ? 1 : (a == 2 || a == 4) ? 2 : 0; };
  const float w = static_cast<float>(GetWidth());
  // The shift of the alignment point, by old (rows) and new (columns) kind.
  const float shifts[3][3] = {{0.0f, -w / 2.0f, -w}, {w / 2.0f, 0.0f, -w / 2.0f}, {w, w / 2.0f, 0.0f}};
  // Unrotated and 100 wide, going from alignment 0 to 1 moves the anchor by -50 in x, and going
  // back moves it by +50, so a round trip at the same width restores it. Rotation is counted in
  // turns: at 0.25 the same -50 becomes +50 in y.
  const float s = shifts[column(current)][column(alignment)];
  const float phi = -kTwoPi * rotation;
  anchor = Vec2{anchor.x + std::cos(phi) * s, anchor.y + std::sin(phi) * s};
  (void)redraw;
  return kResultSuccess;
}

// ---- cut, copy and paste through the layer ----

namespace {

// What the three clipboard edits share: the caret off, the redraw held, the
// style published and the text laid out again.
template <typename Edit>
ResultCode ClipboardEdit(CTextLayer& layer, Edit edit) {
  if (layer.widget.editing == 0) return kResultSuccess;
  // Size and bounds have to be read before the edit, since Reflow needs the placement the text had
  // before it changed.
  const Point size = layer.BoxSize();
  const RRect bounds = layer.GetCanvasBounds();
  layer.widget.suppressRedraw = 1;
  layer.widget.RestartCaretBlink(0, 1);
  const ResultCode code = edit();
  layer.widget.RestartCaretBlink(1, 0);
  layer.PublishStyle();
  layer.widget.suppressRedraw = 0;
  // The layout runs even when the edit failed, and only after the redraw hold is lifted. The
  // edit's own error wins over one from the layout.
  const ResultCode flowed = layer.Reflow(size, bounds, 1);
  return code != kResultSuccess ? code : flowed;
}

}  // namespace

ResultCode CTextLayer::CopySelection() {
  return ClipboardEdit(*this, [&] { return widget.Copy(); });
}

ResultCode CTextLayer::CutSelection() {
  return ClipboardEdit(*this, [&]() -> ResultCode {
    // On a locked layer a cut still copies the selection, then sends the notice and leaves the
    // text and savedText untouched.
    if (IsPaintLocked()) {
      widget.Copy();
      return SendLockedNotice();
    }
    widget.savedText = widget.GetRichText();
    return widget.Cut();
  });
}

ResultCode CTextLayer::PasteText() {
  // The lock is tested before ClipboardEdit, so the notice goes out even when the text is not
  // being edited. The widget's Paste keeps the earlier text itself, so nothing is stored here.
  if (IsPaintLocked()) return SendLockedNotice();
  return ClipboardEdit(*this, [&] { return widget.Paste(); });
}

// ---- the selection on the view ----

ResultCode CTextLayer::DrawSelectionOverlay(const Rect& area, CImage* view) {
  // Inverts the view's pixels under the selection, or under the caret when nothing is selected.
  // Inverting twice restores a pixel, so the area must hold a freshly drawn view, not one that
  // already carries the overlay.
  if (widget.editing == 0 || view == nullptr || view->GetPixels() == nullptr) return kResultSuccess;
  const bool selection = widget.HasSelectionNow() != 0;
  if (!selection && widget.IsCaretShown() == 0) return kResultSuccess;
  CLayerManagerCanvas* canvas = GetCanvas();
  if (canvas == nullptr) return kResultSuccess;
  const Rect clip = ClipRectToRect(area, Rect{0, 0, view->GetWidth(), view->GetHeight()});
  if (clip.IsEmpty()) return kResultSuccess;
  const Point size = BoxSize();
  // Starts inside out so that the first corner sets all four sides. The rotated box's upright
  // bounds are enough to skip an area the text cannot reach.
  RRect box{1e30f, 1e30f, -1e30f, -1e30f};
  for (const Vec2 corner : {Vec2{0, 0}, Vec2{static_cast<float>(size.x), 0},
                            Vec2{static_cast<float>(size.x), static_cast<float>(size.y)},
                            Vec2{0, static_cast<float>(size.y)}}) {
    const Vec2 p = TextLocalToView(corner);
    box.left = std::min(box.left, p.x);
    box.top = std::min(box.top, p.y);
    box.right = std::max(box.right, p.x);
    box.bottom = std::max(box.bottom, p.y);
  }
  if (box.right < static_cast<float>(clip.left) || box.left > static_cast<float>(clip.right) ||
      box.bottom < static_cast<float>(clip.top) || box.top > static_cast<float>(clip.bottom)) {
    return kResultSuccess;
  }

  // The selected span of each line in box x.
  const int32_t lineCount = widget.GetLineCount();
  std::vector<int32_t> spanFrom, spanTo;
  // A line left at 0 to 0 has nothing selected, because the span's end is exclusive.
  spanFrom.assign(static_cast<size_t>(std::max(lineCount, 1)), 0);
  spanTo.assign(static_cast<size_t>(std::max(lineCount, 1)), 0);
  const RichTextCaretPlace caret = widget.GetCaretLineColumn();
  const RichTextCaretPlace anchorEnd = widget.GetAnchorLineColumn();
  auto xOf = [&](const vCArray<int32_t>& positions, int32_t column) {
    if (positions.count == 0) return 0;
    return positions.data[std::clamp(column, 0, positions.count - 1)];
  };
  if (selection) {
    RichTextCaretPlace a = caret, b = anchorEnd;
    int32_t ax = xOf(widget.GetCaretLinePositions(), caret.column);
    int32_t bx = xOf(widget.GetAnchorLinePositions(), anchorEnd.column);
    // A selection made backward has its caret before its anchor. The x values are looked up first,
    // each from its own line's positions, and then swapped along with their places.
    if (b.line < a.line || (b.line == a.line && b.column < a.column)) {
      std::swap(a, b);
      std::swap(ax, bx);
    }
    for (int32_t i = std::max(a.line, 0); i <= std::min(b.line, lineCount - 1); ++i) {
      spanFrom[static_cast<size_t>(i)] = i == a.line ? ax : 0;
      spanTo[static_cast<size_t>(i)] = i == b.line ? bx : size.x;
    }
  } else if (caret.line >= 0 && caret.line < lineCount) {
    const Rect r = widget.GetCaretRect();
    // The caret is handled as a narrow span on its line, so it rotates and softens just as a
    // selection does.
    spanFrom[static_cast<size_t>(caret.line)] = r.left;
    spanTo[static_cast<size_t>(caret.line)] = r.right;
  }
  auto selected = [&](int32_t bx, int32_t by) {
    if (lineCount <= 0 || by < 0) return false;
    const int32_t line = widget.LineAtY(by);
    if (line < 0 || line >= lineCount) return false;
    const RichTextLine* record = widget.GetLine(line);
    // The line's own top and height are checked as well, so a point outside its band is never
    // taken as selected.
    if (record == nullptr || by < record->top || by >= record->top + record->height) return false;
    return bx >= spanFrom[static_cast<size_t>(line)] && bx < spanTo[static_cast<size_t>(line)];
  };

  // The box point of each pixel, in 16.16 steps.
  const float zoom = canvas->GetViewZoom() > 0.0f ? canvas->GetViewZoom() : 1.0f;
  const double angle = (static_cast<double>(widget.rotation) - static_cast<double>(canvas->GetViewRotation())) * kTwoPi;
  const Vec2 origin = CanvasToTextLocal([&] {
    Vec2 p{static_cast<float>(clip.left), static_cast<float>(clip.top)};
    canvas->ViewToCanvasPoint(&p);
    return p;
  }());
  // One view pixel to the right moves (cos, sin) / zoom in the box, and one down moves (-sin, cos)
  // / zoom. At zoom 2 without rotation the step is 32768, half a box unit.
  const int32_t stepXx = static_cast<int32_t>(std::lround(std::cos(angle) / zoom * 65536.0));
  const int32_t stepXy = static_cast<int32_t>(std::lround(std::sin(angle) / zoom * 65536.0));
  const int32_t startX = static_cast<int32_t>(std::lround(static_cast<double>(origin.x) * 65536.0));
  const int32_t startY = static_cast<int32_t>(std::lround(static_cast<double>(origin.y) * 65536.0));
  const int32_t canvasWidth = canvas->GetCanvasWidth(), canvasHeight = canvas->GetCanvasHeight();
  uint8_t* pixels = view->GetPixels();
  const int32_t stride = view->GetRowBytes();
  for (int32_t y = clip.top; y < clip.bottom; ++y) {
    const int32_t row = y - clip.top;
    int32_t bx = startX - stepXy * row;
    int32_t by = startY + stepXx * row;
    uint8_t* line = pixels + static_cast<intptr_t>(y) * stride;
    // The steps sit in the loop header so that pixels skipped by continue still advance the box
    // point.
    for (int32_t x = clip.left; x < clip.right; ++x, bx += stepXx, by += stepXy) {
      Vec2 onCanvas{static_cast<float>(x), static_cast<float>(y)};
      canvas->ViewToCanvasPoint(&onCanvas);
      if (onCanvas.x < 0.0f || onCanvas.y < 0.0f || onCanvas.x >= static_cast<float>(canvasWidth) ||
          onCanvas.y >= static_cast<float>(canvasHeight)) {
        continue;
      }
      // The shift rounds down for negative values too, so -0.5 falls in cell -1 and the left and
      // top edges blend like the others.
      const int32_t ix = bx >> 16, iy = by >> 16;
      const bool s00 = selected(ix, iy), s10 = selected(ix + 1, iy), s01 = selected(ix, iy + 1),
                 s11 = selected(ix + 1, iy + 1);
      if (!s00 && !s10 && !s01 && !s11) continue;
      uint32_t pixel;
      std::memcpy(&pixel, line + static_cast<intptr_t>(x) * 4, 4);
      // The mask leaves the pixel's top byte as it was.
      const uint32_t inverted = pixel ^ 0x00FFFFFFu;
      const uint32_t fx = static_cast<uint32_t>(bx >> 8) & 255u, fy = static_cast<uint32_t>(by >> 8) & 255u;
      // The four neighbouring box points are weighted by the fractions of the position, which
      // smooths slanted or zoomed edges. A black pixel halfway across a left edge, with fx 128 and
      // fy 0, becomes 127 in its colour bytes; with all four points selected the pixel is inverted
      // exactly.
      const uint32_t top = MixPixel(s00 ? inverted : pixel, s10 ? inverted : pixel, fx);
      const uint32_t bottom = MixPixel(s01 ? inverted : pixel, s11 ? inverted : pixel, fx);
      const uint32_t mixed = MixPixel(top, bottom, fy);
      std::memcpy(line + static_cast<intptr_t>(x) * 4, &mixed, 4);
    }
  }
  return kResultSuccess;
}
