/*
 * Keeps a canvas's ruler guides in two sorted lists, one for vertical and one for horizontal
 * guides, and gives each guide a small picture of its position as a label. Placing, moving and
 * deleting go through AddGuide, MoveGuide and RemoveGuide, which keep the order, the drawn
 * geometry and the invalidated areas in step; snapping and hit testing search the same lists by
 * rounded canvas position. Write and Read turn a set into tagged chunks, and RecordUndo uses Write
 * for its copy, so it has to run before a change. HandleMessage lets other parts of the program
 * read or set the properties and start the larger operations.
 */
#include "app/canvas/canvas_guides.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_grid.h"
#include "app/canvas/canvas_selection.h"
#include "app/cells/paint_cell_nav.h"
#include "app/layers/paint_layer.h"
#include "framework/core/stream.h"
#include "framework/imaging/blur.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/text_widgets/text_renderer.h"

int32_t GuideSetIdCounter = 0;

namespace {

// A painting's record holds a chunk of 16 bytes per guide, and each guide
// brings a label with it: past this many guides of one orientation a stored
// set is read no further, so that a made-up file can neither fill the memory
// with labels nor keep the reader busy for minutes.
constexpr int32_t kMaxStoredGuides = 65536;

constexpr int32_t kLabelHeight = 13;
// The digits are drawn 3 pixels in from the left, so a margin of 6 leaves 3 on either side: text
// 20 pixels wide gets a label of 26.
constexpr int32_t kLabelMargin = 6;
constexpr float kLabelTextSize = 8.5f;
constexpr float kHaloRadius = 2.0f;

// The halo's work image, one for the program and sized to each label in
// turn; it goes at exit.
struct HaloImage {
  CImage16* image = nullptr;
  ~HaloImage() {
    if (image != nullptr) image->destroy(1);
  }
};
HaloImage haloImage;

// The list holds pointers to guides, so the key is the address of such a pointer too. The sign
// tells where the element lies as seen from the key: -1 for an element below it, 1 for one above.
int32_t CompareGuidePositions(const void* key, CGuideManager::CGuide* const* element, uintptr_t /*context*/) {
  const int32_t wanted = (*static_cast<CGuideManager::CGuide* const*>(key))->position;
  const int32_t position = (*element)->position;
  if (position < wanted) return -1;
  if (position > wanted) return 1;
  return 0;
}

// Sorted inserts and searches depend on the key function, so this runs before a list is first
// used. Duplicates are allowed because two guides may share a position.
void PrepareList(CGuideManager::GuideList& list) {
  list.SetKeyFunction(&CompareGuidePositions, 0);
  list.allowDuplicates = 1;
}

// The last guide whose position is not above the key, -1 for none.
int32_t NearestBelow(const CGuideManager::GuideList& list, int32_t key) {
  CGuideManager::CGuide probe;
  // The position is written straight into the probe; SetPosition would draw a label for every
  // search.
  probe.position = key;
  const CGuideManager::CGuide* probeAddress = &probe;
  return list.FindNearestBelow(&probeAddress);
}

// A rounded coordinate as a list key; values beyond the positions a guide
// can hold keep to the ends of the range.
int32_t KeyOf(float value) {
  // Halves go to the even neighbour in the default rounding mode: 2.5 becomes 2 and 3.5 becomes 4.
  const double rounded = std::nearbyint(static_cast<double>(value));
  if (std::isnan(rounded)) return 0;
  // Clamping comes before the cast, since converting a double outside the range of int32_t is
  // undefined. Infinities end up at the limits as well.
  return static_cast<int32_t>(std::clamp(rounded, -2.0e9, 2.0e9));
}

// The guide of a list strictly within the tolerance of the key: below the
// first guide only the first, past the last only the last, between two the
// lower when it is strictly nearer, else the upper. -1 for none.
int32_t GuideWithin(const CGuideManager::GuideList& list, int32_t key, double tolerance) {
  if (list.count == 0) return -1;
  const int32_t below = NearestBelow(list, key);
  const auto at = [&](int32_t i) { return static_cast<double>(list.data[i]->position); };
  // The position is a double here, so the difference from a far away key cannot overflow.
  if (below < 0) return at(0) - key < tolerance ? 0 : -1;
  if (below == list.count - 1) return key - at(below) < tolerance ? below : -1;
  const double dl = key - at(below);
  const double du = at(below + 1) - key;
  // When the lower guide is within the tolerance but not strictly nearer, the upper one is at
  // least as close and therefore within it too. With guides at 10 and 20 and a tolerance of 6, key
  // 14 gives the guide at 10, and key 15, a tie, the one at 20.
  if (dl < tolerance) return dl < du ? below : below + 1;
  if (du < tolerance) return below + 1;
  return -1;
}

// The tolerance in canvas pixels for a distance on the screen; none without
// a zoom to divide by.
bool CanvasTolerance(const CCanvas* canvas, float viewPixels, double* out) {
  // Written as a negated comparison so that a NaN zoom is turned away along with zero and negative
  // ones. A distance of 8 screen pixels is 4 canvas pixels at zoom 2 and 16 at zoom 0.5.
  if (canvas == nullptr || !(canvas->zoom > 0.0f)) return false;
  *out = static_cast<double>(viewPixels) / static_cast<double>(canvas->zoom);
  return true;
}

// The label's pixel composited over white of the halo's alpha (8-bit
// channels, source over).
uint32_t OverHalo(uint32_t pixel, uint32_t halo) {
  const uint32_t la = pixel >> 24;
  // A fully clear label pixel shows the halo alone. Returning here also keeps alpha255 at 255 or
  // more below, so the division by it is never by zero.
  if (la == 0) return (halo << 24) | 0x00FFFFFFu;
  if (la == 255) return pixel;
  const uint32_t below = halo * (255u - la);  // white's share, times 255
  const uint32_t alpha255 = la * 255u + below;
  uint32_t out = ((alpha255 + 127u) / 255u) << 24;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t c = (pixel >> shift) & 0xFFu;
    // Dividing by the combined alpha gives a straight, not premultiplied, colour. Black of alpha
    // 128 over a halo of 255: below is 32385, alpha255 is 65025, each channel comes to 127 and the
    // result is 0xFF7F7F7F.
    const uint32_t value = (c * la * 255u + 255u * below + alpha255 / 2u) / alpha255;
    out |= std::min(value, 255u) << shift;
  }
  return out;
}

// A text chunk: the line up to its NUL, never longer than the payload, its
// line end and blanks dropped.
ResultCode ReadNameChunk(vCStream* stream, int64_t payloadSize, vCString* name) {
  vCString text;
  const ResultCode code = stream->ReadString(text);
  if (code != kResultSuccess) return code;
  // A character takes two bytes, hence half the payload. The cast cannot lose anything, because
  // this branch runs only when half the payload is smaller than a string length. On a failed read
  // the caller's name stays as it was.
  if (text.GetLength() > payloadSize / 2) text = text.Left(static_cast<int32_t>(payloadSize / 2));
  text.TrimSet(vCString(u"\t \n\r"));
  *name = text;
  return kResultSuccess;
}

// std::clamp would hand a NaN straight back, since every comparison with it is false, so NaN is
// made 0 first.
float ClampOpacity(float value) { return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f); }

}  // namespace

// ---- one guide ----

CGuideManager::CGuide::CGuide(int32_t position) {
  // A guide made with kNoGuidePosition gets no label. A constructor has no result to return, so
  // callers look at the label to learn whether it could be drawn.
  if (position != kNoGuidePosition) (void)SetPosition(position);
}

CGuideManager::CGuide::~CGuide() {
  if (label != nullptr) label->destroy(1);
}

// Changes the guide alone and knows nothing of the list that holds it. A caller either takes the
// guide out and inserts it again, or changes all guides of a list in a way that keeps their order.
// The new position stays even when the label cannot be made.
ResultCode CGuideManager::CGuide::SetPosition(int32_t value) {
  if (value == position) return kResultSuccess;
  position = value;
  return BuildLabel();
}

// Draws the digits, then lays them over a white glow made from their own blurred alpha. Without a
// label image it fails and leaves label null; from the halo onwards each failure still counts as
// success.
ResultCode CGuideManager::CGuide::BuildLabel() {
  // The longest number, -2147483648, takes 11 characters and a NUL, so 16 are enough.
  char16_t digits[16] = {};
  FormatWide(digits, 16, u"%d", position);
  const vCString text(digits);
  CTextRenderer renderer;
  renderer.point_size = kLabelTextSize;
  renderer.x_offset = 3.0f;
  renderer.y_offset = 1.0f;
  const int32_t width = renderer.MeasureWidth(text) + kLabelMargin;
  if (label == nullptr) {
    label = new CImage(width, kLabelHeight);
  } else {
    (void)label->Resize(width, kLabelHeight);  // cleared at either size
  }
  if (label == nullptr || label->HasPixels() == 0) {
    if (label != nullptr) label->destroy(1);
    label = nullptr;
    return kResultCreateFailed;
  }
  (void)renderer.DrawText(text, label);

  // The halo is the digits' alpha blurred: made in a 16-bit image of the
  // label's own size, so that no label is wider than its halo.
  if (haloImage.image == nullptr) haloImage.image = new CImage16(width, kLabelHeight);
  if (haloImage.image == nullptr) return kResultSuccess;
  // The work image is shared by all labels and may still have the size of the last one. Its old
  // contents do not matter, as the loop below writes every pixel before the blur.
  if (haloImage.image->Resize(width, kLabelHeight) != kResultSuccess || haloImage.image->HasPixels() == 0)
    return kResultSuccess;  // digits without a halo still read
  CImNav pixels(label);
  CImNav16 halo(haloImage.image);
  if (pixels.IsValid() == 0 || halo.IsValid() == 0) return kResultSuccess;
  for (int32_t y = 0; y < kLabelHeight; ++y) {
    const CPixel* from = pixels.GetRow(y);
    uint16_t* to = halo.GetRow(y);
    // Multiplying by 257 spreads 8 bits exactly over 16: 0 stays 0 and 255 becomes 65535.
    for (int32_t x = 0; x < width; ++x) to[x] = static_cast<uint16_t>((from[x] >> 24) * 257u);
  }
  (void)BlurNav16(&halo, kHaloRadius);
  for (int32_t y = 0; y < kLabelHeight; ++y) {
    CPixel* row = pixels.GetRow(y);
    const uint16_t* blurred = halo.GetRow(y);
    for (int32_t x = 0; x < width; ++x) {
      const double v = blurred[x] / 65535.0;
      // Lifts the faint parts of the blur while keeping both ends: 0 stays 0, 1 stays 1, and 0.1
      // becomes 0.1 / (1 - 0.9 * 0.8888889), about 0.5. The glow thus stays strong close to the
      // digits and drops off only at its rim.
      const double shaped = std::clamp(v / (1.0 - (1.0 - v) * 0.8888889), 0.0, 1.0);
      const uint32_t a = static_cast<uint32_t>(std::lround(255.0 * shaped));
      if (a > 0) row[x] = OverHalo(row[x], a);
    }
  }
  return kResultSuccess;
}

// ---- the set ----

CGuideManager::CGuideManager() : id(GuideSetIdCounter) {
  // Adding as unsigned lets the counter wrap, where a signed overflow would be undefined.
  GuideSetIdCounter = static_cast<int32_t>(static_cast<uint32_t>(GuideSetIdCounter) + 1u);
  PrepareList(vertical);
  PrepareList(horizontal);
}

CGuideManager::~CGuideManager() {
  DeleteGuides(vertical);
  DeleteGuides(horizontal);
}

// The list stores bare pointers that this set owns, so the guides are deleted one by one before
// the list's storage goes.
void CGuideManager::DeleteGuides(GuideList& list) {
  for (int32_t i = 0; i < list.count; ++i) delete list.data[i];
  list.Free();
}

// An index outside the list gives kNoGuidePosition, so callers can ask without checking the count
// first.
int32_t CGuideManager::PositionAt(int32_t orientation, int32_t index) const {
  const GuideList& list = ListOf(orientation);
  return index >= 0 && index < list.count ? list.data[index]->position : kNoGuidePosition;
}

// Takes over the look, the name and the positions, but this set keeps its own id and canvas. The
// guides are made anew with labels of their own, so the two sets share none.
ResultCode CGuideManager::CopyFrom(const CGuideManager& other) {
  // Copying a set onto itself would empty it in Clear before its guides were read.
  if (&other == this) return kResultSuccess;
  name = other.name;
  visible = other.visible;
  opacity = other.opacity;
  colour = other.colour;
  snap = other.snap;
  Clear(0);
  for (int32_t i = 0; i < other.vertical.count; ++i) (void)AddGuide(kGuideVertical, other.vertical.data[i]->position, 0);
  for (int32_t i = 0; i < other.horizontal.count; ++i)
    (void)AddGuide(kGuideHorizontal, other.horizontal.data[i]->position, 0);
  return kResultSuccess;
}

// With reset the name, visibility and snapping go back to their starting values, while opacity and
// colour stay. Nothing is invalidated here, so a caller that wants the old guides wiped from the
// view calls InvalidateAll first.
void CGuideManager::Clear(int32_t reset) {
  DeleteGuides(vertical);
  DeleteGuides(horizontal);
  if (reset != 0) {
    visible = 1;
    snap = 0;
    name = vCString();
  }
}

// Returns the index at which the sorted list placed the guide, or -1. The set owns the guide only
// once it is inserted; until then each failure has to delete it. A guide without a label is
// refused.
int32_t CGuideManager::AddGuide(int32_t orientation, int32_t position, int32_t refresh) {
  auto* guide = new CGuide(position);
  if (guide == nullptr) return -1;
  if (guide->label == nullptr || guide->label->HasPixels() == 0) {
    delete guide;
    return -1;
  }
  const int32_t index = ListOf(orientation).InsertSorted(guide);
  if (index < 0) {
    delete guide;
    return -1;
  }
  // Geometry is worked out before invalidating, and both need the guide to be in the list already,
  // since they find it by index.
  UpdateGuideGeometry(orientation, index);
  InvalidateGuide(orientation, index, refresh);
  return index;
}

// Returns the guide's new index, which can differ from the old: with guides at 10, 20 and 30,
// moving index 0 to 25 returns 1. Callers must go on with the returned value. On -1 after a failed
// insertion the guide is gone.
int32_t CGuideManager::MoveGuide(int32_t index, int32_t orientation, int32_t position, int32_t refresh) {
  GuideList& list = ListOf(orientation);
  if (index < 0 || index >= list.count) return -1;
  CGuide* guide = list.data[index];
  if (guide->position == position) {
    if (refresh != 0 && canvas != nullptr) canvas->RefreshView();
    return index;
  }
  // The old place is marked while the guide still has its old geometry, without a refresh; the
  // refresh the caller asked for comes with the new place.
  InvalidateGuide(orientation, index, 0);
  list.RemoveAt(index);
  (void)guide->SetPosition(position);  // a guide without a new label still moves
  const int32_t placed = list.InsertSorted(guide);
  if (placed < 0) {
    delete guide;
    return -1;
  }
  UpdateGuideGeometry(orientation, placed);
  InvalidateGuide(orientation, placed, refresh);
  return placed;
}

// Indices above the removed one drop by one. The area is marked while the guide still exists, and
// no refresh is asked for, so callers do that themselves.
void CGuideManager::RemoveGuide(int32_t orientation, int32_t index) {
  GuideList& list = ListOf(orientation);
  if (index < 0 || index >= list.count) return;
  InvalidateGuide(orientation, index, 0);
  delete list.data[index];
  list.RemoveAt(index);
}

ResultCode CGuideManager::AddGuidesAroundRect(int32_t sourceId, const Rect& rect) {
  // Edges that carry a guide already get no second one.
  struct AllowDuplicatesAgain {
    CGuideManager* guides;
    // Runs on each way out, the early return after a failed event included, so that later guides
    // may share a position again.
    ~AllowDuplicatesAgain() {
      guides->vertical.allowDuplicates = 1;
      guides->horizontal.allowDuplicates = 1;
    }
  } again{this};
  ResultCode code = kResultSuccess;
  // An empty rectangle adds no guides, but the canvas is still told of a change and refreshed
  // below.
  if (rect.right - rect.left > 0 && rect.bottom - rect.top > 0) {
    vertical.allowDuplicates = 0;
    horizontal.allowDuplicates = 0;
    CCanvasDocumentServices* services = GetCanvasDocumentServices();
    const bool recording = services != nullptr && services->GetScriptState(canvas) == 1;
    const auto addPair = [&](int32_t orientation, int32_t first, int32_t second) -> ResultCode {
      const int32_t a = AddGuide(orientation, first, 0);
      const int32_t b = AddGuide(orientation, second, 0);
      if (!recording) return kResultSuccess;
      const int32_t horizontalFlag = orientation == kGuideHorizontal ? 1 : 0;
      ResultCode written = kResultSuccess;
      // A negative index means the guide was not added, for instance because that edge had one
      // already, and then no event is recorded.
      if (a >= 0) written = services->WriteGuideEvent(canvas, a, horizontalFlag, first, 0, id);
      if (written == kResultSuccess && b >= 0)
        written = services->WriteGuideEvent(canvas, b, horizontalFlag, second, 0, id);
      return written;
    };
    if (sourceId == kGuidePodHorizontal || sourceId == kGuidePodBoth)
      code = addPair(kGuideHorizontal, rect.top, rect.bottom);
    if (code == kResultSuccess && (sourceId == kGuidePodVertical || sourceId == kGuidePodBoth))
      code = addPair(kGuideVertical, rect.left, rect.right);
    if (code != kResultSuccess) return code;
  }
  if (canvas != nullptr) {
    (void)canvas->SendToBackboneFlagged(0xFF00000D, nullptr, 0, 0);  // the painting changed
    canvas->RefreshView();
  }
  return kResultSuccess;
}

// ---- snapping and hit testing ----

Vec2 CGuideManager::SnapPoint(Vec2 point, int32_t* snappedX, int32_t* snappedY) const {
  *snappedX = 0;
  *snappedY = 0;
  double tolerance = 0.0;
  // Both flags are already cleared, so each early return hands back the point unchanged with
  // nothing reported as snapped.
  if (snap == 0 || visible == 0 || HasGuides() == 0) return point;
  if (!CanvasTolerance(canvas, static_cast<float>(SnapDistance), &tolerance)) return point;
  Vec2 out = point;
  // The axes are tested separately, so a point can snap in one and keep its exact fraction in the
  // other. With a tolerance of 3 and a vertical guide at 100, x 101.4 has key 101 and snaps to
  // 100.
  const int32_t x = GuideWithin(vertical, KeyOf(point.x), tolerance);
  if (x >= 0) {
    out.x = static_cast<float>(vertical.data[x]->position);
    *snappedX = 1;
  }
  const int32_t y = GuideWithin(horizontal, KeyOf(point.y), tolerance);
  if (y >= 0) {
    out.y = static_cast<float>(horizontal.data[y]->position);
    *snappedY = 1;
  }
  return out;
}

// Works whether or not snapping is on, but hidden guides cannot be hit. Where two guides cross,
// the vertical one is tested first and wins even if the horizontal one is nearer. The orientation
// is written only on a hit.
int32_t CGuideManager::HitTest(Vec2 viewPoint, float tolerance, int32_t* orientation) const {
  if (visible == 0 || HasGuides() == 0) return -1;
  double t = 0.0;
  if (!CanvasTolerance(canvas, tolerance, &t)) return -1;
  Vec2 p = viewPoint;
  canvas->ViewToCanvas(&p);
  const int32_t x = GuideWithin(vertical, KeyOf(p.x), t);
  if (x >= 0) {
    if (orientation != nullptr) *orientation = kGuideVertical;
    return x;
  }
  const int32_t y = GuideWithin(horizontal, KeyOf(p.y), t);
  if (y >= 0) {
    if (orientation != nullptr) *orientation = kGuideHorizontal;
    return y;
  }
  return -1;
}

void CGuideManager::GetNearbyGuideLines(Vec2 viewPoint, GuideSnapLine* above, GuideSnapLine* below,
                                        GuideSnapLine* left, GuideSnapLine* right) const {
  double t = 0.0;
  if (!CanvasTolerance(canvas, static_cast<float>(SnapDistance), &t)) return;
  Vec2 p = viewPoint;
  canvas->ViewToCanvas(&p);
  const float w = static_cast<float>(canvas->width);
  const float h = static_cast<float>(canvas->height);
  const auto fill = [&](const GuideList& list, int32_t orientation, int32_t key, int32_t index, GuideSnapLine* out) {
    // An output without a guide in reach is left untouched, so the caller has to set it to a known
    // state beforehand.
    if (out == nullptr || index < 0 || index >= list.count) return;
    const int32_t position = list.data[index]->position;
    const double distance = std::fabs(static_cast<double>(key) - position);
    if (!(distance < t)) return;
    const float at = static_cast<float>(position);
    // The line reaches eight canvas sizes beyond either edge: with a height of 1000 it runs from
    // -8000 to 9000. The ends are then converted to view coordinates.
    Vec2 a = orientation == kGuideVertical ? Vec2{at, -8.0f * h} : Vec2{-8.0f * w, at};
    Vec2 b = orientation == kGuideVertical ? Vec2{at, 9.0f * h} : Vec2{9.0f * w, at};
    canvas->CanvasToViewLine(&a, &b);
    out->index = index;
    out->orientation = orientation;
    out->x0 = a.x;
    out->y0 = a.y;
    out->x1 = b.x;
    out->y1 = b.y;
    // Back from canvas pixels to screen pixels, the unit of the tolerance before it was divided by
    // the zoom.
    out->distance = static_cast<float>(distance * canvas->zoom);
  };
  const int32_t x = KeyOf(p.x);
  // A guide exactly at the key counts as below. With none below, the index is -1, which fill
  // rejects, and the next index, 0, is the first guide.
  const int32_t xBelow = NearestBelow(vertical, x);
  fill(vertical, kGuideVertical, x, xBelow, left);
  fill(vertical, kGuideVertical, x, xBelow + 1, right);
  const int32_t y = KeyOf(p.y);
  const int32_t yBelow = NearestBelow(horizontal, y);
  fill(horizontal, kGuideHorizontal, y, yBelow, above);
  fill(horizontal, kGuideHorizontal, y, yBelow + 1, below);
}

// ---- resizing and replayed events ----

ResultCode CGuideManager::OnCanvasResized(const CanvasResizeRecord& resize, Point oldSize) {
  // The lists keep their order: every guide of one moves alike.
  const auto each = [&](int32_t orientation, auto&& change) {
    GuideList& list = ListOf(orientation);
    // Runs from the end because RemoveGuide shifts the later guides down; those still to be
    // visited keep their indices.
    for (int32_t i = list.count - 1; i >= 0; --i) {
      CGuide* guide = list.data[i];
      int64_t moved = 0;
      if (!change(guide->position, &moved)) {
        RemoveGuide(orientation, i);
        continue;
      }
      (void)guide->SetPosition(static_cast<int32_t>(moved));
    }
  };
  if (resize.stretch != 0) {
    const auto scaleBy = [](int32_t newSize, int32_t oldSide) {
      return [=](int32_t position, int64_t* out) {
        // A side that had no size gives nothing to scale from.
        if (oldSide <= 0) {
          *out = position;
          return true;
        }
        // A guide at 100 on a side growing from 200 to 300 goes to 150. When a side shrinks,
        // neighbours can round to the same position, which the lists allow.
        const double scaled = std::nearbyint(static_cast<double>(position) * (static_cast<float>(newSize) /
                                                                              static_cast<float>(oldSide)));
        *out = static_cast<int64_t>(std::clamp(scaled, -2.0e9, 2.0e9));
        return true;
      };
    };
    each(kGuideVertical, scaleBy(resize.newWidth, oldSize.x));
    each(kGuideHorizontal, scaleBy(resize.newHeight, oldSize.y));
  } else {
    // The same bounds as every other way of placing a guide: the canvas's
    // edges included.
    const auto shiftBy = [](int32_t offset, int32_t limit) {
      return [=](int32_t position, int64_t* out) {
        *out = static_cast<int64_t>(position) + offset;
        // The sum is made in 64 bits and cannot overflow. With an offset of -20 a guide at 10
        // would land on -10 and is removed, while one landing exactly on the new width or height
        // stays.
        return *out >= 0 && *out <= limit;
      };
    };
    each(kGuideVertical, shiftBy(resize.offsetX, resize.newWidth));
    each(kGuideHorizontal, shiftBy(resize.offsetY, resize.newHeight));
  }
  UpdateAllGeometry();
  return kResultSuccess;
}

// Replays a recorded event. A move to a place off the canvas removes the guide, as dragging it out
// would leave nothing to show, and a move with an index not in the list adds a guide at the
// position instead. The undo copy is taken before any of this.
ResultCode CGuideManager::ScriptSetGuide(int32_t index, int32_t orientation, int32_t position, int32_t move) {
  (void)RecordUndo();
  if (canvas == nullptr) return kResultSuccess;
  const int32_t limit = orientation == kGuideHorizontal ? canvas->height : canvas->width;
  const bool onCanvas = position >= 0 && position <= limit;
  const GuideList& list = ListOf(orientation);
  if (move != 0 && index >= 0 && index < list.count) {
    if (onCanvas) {
      (void)MoveGuide(index, orientation, position, 1);
    } else {
      RemoveGuide(orientation, index);
      canvas->RefreshView();
    }
  } else if (onCanvas) {
    (void)AddGuide(orientation, position, 1);
  }
  return kResultSuccess;
}

ResultCode CGuideManager::ScriptRemoveGuide(int32_t index, int32_t orientation) {
  const GuideList& list = ListOf(orientation);
  // Checked before the undo copy, so an event that removes nothing leaves no undo step.
  if (index < 0 || index >= list.count) return kResultSuccess;
  (void)RecordUndo();
  RemoveGuide(orientation, index);
  if (canvas != nullptr) canvas->RefreshView();
  return kResultSuccess;
}

// ---- the record ----

ResultCode CGuideManager::Write(vCStream* stream) const {
  int64_t start = 0;
  ResultCode code = BeginChunk(stream, kTagGuideSet, &start);
  if (code != kResultSuccess) return code;
  code = WriteChunkUInt32(stream, kTagGuideSetId, static_cast<uint32_t>(id));
  if (code == kResultSuccess && !name.IsEmpty()) code = WriteChunkString(stream, kTagGuideName, name);
  if (code == kResultSuccess) code = WriteChunkInt32(stream, kTagGuideVisible, visible != 0 ? 1 : 0);
  if (code == kResultSuccess) code = WriteChunkFloat(stream, kTagGuideOpacity, opacity);
  if (code == kResultSuccess) code = WriteChunkUInt32(stream, kTagGuideColour, colour);
  if (code == kResultSuccess) code = WriteChunkInt32(stream, kTagGuideSnap, snap != 0 ? 1 : 0);
  for (int32_t i = 0; code == kResultSuccess && i < horizontal.count; ++i)
    code = WriteChunkInt32(stream, kTagGuideHorizontal, horizontal.data[i]->position);
  for (int32_t i = 0; code == kResultSuccess && i < vertical.count; ++i)
    code = WriteChunkInt32(stream, kTagGuideVertical, vertical.data[i]->position);
  if (code != kResultSuccess) return code;
  return EndChunk(stream, start);
}

ResultCode CGuideManager::Read(vCStream* stream) {
  // The guides that go and those that come are marked for the caller's
  // refresh (an undo's, a cancelled drag's).
  InvalidateAll(0);
  Clear(0);
  const ResultCode code = ReadChunks(stream, 0);
  UpdateAllGeometry();
  InvalidateAll(0);
  return code;
}

ResultCode CGuideManager::ReadChunk(vCStream* stream, int32_t tag, int64_t payloadSize) {
  ResultCode error = kResultSuccess;
  // Need and Keep report through error, which is why a failed field simply returns it.
  ChunkFieldCheck field(&error, payloadSize);
  switch (static_cast<uint32_t>(tag)) {
    case kTagGuideSetId: {
      uint32_t value = 0;
      if (!field.Need(4) || !field.Keep(stream->ReadUInt32(value))) return error;
      id = static_cast<int32_t>(value);
      // Sets made later never repeat a stored id; past the largest id the
      // counter wraps round rather than overflowing.
      if (GuideSetIdCounter <= id) GuideSetIdCounter = static_cast<int32_t>(value + 1u);
      return kResultSuccess;
    }
    case kTagGuideName:
      return ReadNameChunk(stream, payloadSize, &name);
    case kTagGuideVisible:
    case kTagGuideSnap: {
      int32_t value = 0;
      if (!field.Need(4) || !field.Keep(stream->ReadInt32(value))) return error;
      (static_cast<uint32_t>(tag) == kTagGuideVisible ? visible : snap) = value != 0 ? 1 : 0;
      return kResultSuccess;
    }
    case kTagGuideOpacity: {
      float value = 0.0f;
      if (!field.Need(4) || !field.Keep(stream->ReadFloat(value))) return error;
      opacity = ClampOpacity(value);
      return kResultSuccess;
    }
    case kTagGuideColour: {
      uint32_t value = 0;
      if (!field.Need(4) || !field.Keep(stream->ReadUInt32(value))) return error;
      // The colour is held opaque, since transparency has its own field: 0x00336699 becomes
      // 0xFF336699.
      colour = value | 0xFF000000u;
      return kResultSuccess;
    }
    case kTagGuideHorizontal:
    case kTagGuideVertical: {
      GuideList& list = static_cast<uint32_t>(tag) == kTagGuideHorizontal ? horizontal : vertical;
      uint32_t value = 0;
      // A guide that cannot be read, labelled or placed is dropped; the rest
      // of the set still reads.
      if (list.count >= kMaxStoredGuides || payloadSize < 4 || stream->ReadUInt32(value) != kResultSuccess)
        return kResultSuccess;
      auto* guide = new CGuide();
      if (guide == nullptr) return kResultSuccess;
      (void)guide->SetPosition(static_cast<int32_t>(value));
      // The label is tested instead of SetPosition's result, because a value equal to the position
      // a new guide starts with returns success without drawing one. The list takes the guide over
      // only when AddKey succeeds.
      if (guide->label == nullptr || list.AddKey(guide) != kResultSuccess) delete guide;
      return kResultSuccess;
    }
    default:
      return kResultSuccess;
  }
}

// Writes the set as it stands into memory and files it under the set's id, so it must be called
// before the change it is meant to undo. Without a canvas or an undo store it still returns
// success and records nothing.
ResultCode CGuideManager::RecordUndo() {
  vCMemFile earlier;
  const ResultCode code = Write(&earlier);
  if (code != kResultSuccess) return code;
  CCanvasDocumentServices* services = GetCanvasDocumentServices();
  CCanvasUndoSnapshots* undo = services != nullptr && canvas != nullptr ? services->GetDocumentUndo(canvas) : nullptr;
  if (undo != nullptr) (void)undo->RecordGuideSet(id, earlier);
  return kResultSuccess;
}

// ---- messages ----

ResultCode CGuideManager::HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) {
  // Most messages pass an address split over low and high. The selection message uses low as a
  // plain number instead, the choice of edges to place.
  void* param = PointerFromParam<void>(low, high);
  // Copies the field out when set is 0 and in otherwise. It returns true only when the field was
  // written, so the clean-up of the value and the redraw are skipped for a mere query.
  const auto exchange = [&](auto* field) {
    using T = std::remove_reference_t<decltype(*field)>;
    if (param == nullptr) return false;
    if (set == 0) {
      *static_cast<T*>(param) = *field;
      return false;
    }
    *field = *static_cast<T*>(param);
    return true;
  };
  switch (message) {
    case kMessageEscapePressed:
      if (dragging != 0) CancelDrag();
      break;
    case kMessageGuidesViewChanged:
      if (canvas == nullptr || sender != canvas) break;
      InvalidateAll(0);
      UpdateAllGeometry();
      // Cleared once acted upon, so guides parked as shown come back a single time and later view
      // changes leave the visibility alone.
      if (ParkedGuidesShown != 0) {
        visible = 1;
        InvalidateAll(1);
        ParkedGuidesShown = 0;
      }
      break;
    case kMessageGuidesShown:
      if (exchange(&visible)) {
        visible = visible != 0 ? 1 : 0;
        InvalidateAll(1);
      }
      break;
    case kMessageGuidesOpacity:
      if (exchange(&opacity)) {
        opacity = ClampOpacity(opacity);
        InvalidateAll(1);
      }
      break;
    case kMessageGuidesColour:
      if (exchange(&colour)) {
        colour |= 0xFF000000u;
        InvalidateAll(1);
      }
      break;
    case kMessageGuidesSnap:
      if (exchange(&snap)) snap = snap != 0 ? 1 : 0;
      break;
    case kMessageGuidesAroundSelection: {
      if (canvas == nullptr) break;
      Rect rect{0, 0, 0, 0};
      if (canvas->hasSelection != 0) {
        // The selection takes precedence over the layer's painted area. With neither, the
        // rectangle stays empty and no guides are added.
        rect = GetSelectionMaskBounds(canvas, 127);
      } else if (CLayerBase* layer = canvas->GetCurrentLayer(); CLayerBase::IsPaintLayer(layer) != 0) {
        AsPaintLayer(layer)->cells.GetPaintedBounds(&rect);
      }
      (void)RecordUndo();
      (void)AddGuidesAroundRect(low, rect);
      break;
    }
    case kMessageClearGuides:
      snapshot.Reset();
      // Clearing an empty set leaves no undo step. The copy has to be taken before Clear, which
      // also resets the name, visibility and snapping.
      if (HasGuides() != 0) (void)RecordUndo();
      // Where the guides were is drawn again without them.
      InvalidateAll(0);
      Clear(1);
      (void)GetCanvasViewHost()->RefreshRoot();
      break;
    case kMessageGuideInsets: {
      if (param == nullptr) break;
      auto* pair = static_cast<int32_t*>(param);
      if (set == 0) {
        pair[0] = insets.x;
        pair[1] = insets.y;
        break;
      }
      // The insets affect where guides are drawn, so the old places are marked before the change
      // and the new ones after the geometry is brought up to date.
      InvalidateAll(0);
      insets = Point{pair[0], pair[1]};
      UpdateAllGeometry();
      InvalidateAll(1);
      break;
    }
    case kMessageDocumentCurrent:
      if (canvas == nullptr || sender == nullptr || sender != canvas->documentTarget) break;
      UpdateAllGeometry();
      InvalidateAll(1);
      break;
    default:
      break;
  }
  return kResultSuccess;
}
