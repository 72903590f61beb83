/*
 * Lays a rich text out in lines, gives the caret places of a line and draws the text. Measuring
 * and drawing walk a line the same way: AdvanceSegment picks the next stretch and moves the run
 * and paragraph indexes, CreateRunFont opens its face, and FitSegment measures it and decides
 * where the line ends. MeasureText and RenderText take line after line from MeasureLine, while
 * drawing sends each segment's coverage through a scratch image to CompositeCoverage. The indexes
 * are only searched forward, so a walk has to start with indexes at or before its first code unit,
 * and code that walks a line twice keeps copies of them.
 */
#include "framework/text_widgets/rich_text_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <emmintrin.h>

#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/text_widgets/rich_text_face.h"

namespace {

constexpr char16_t kBreakPunctuation[] = u".,:;()_-+={[}]`~!@#$%^&*|\\<>/?";

bool IsLineBreak(char16_t c) { return c == 13 || c == 10; }

// Everything up to 32 counts, so the NUL that ends the text is a break place too. FitSegment
// relies on that when all the remaining text fits and it looks at the unit just past the end.
bool IsBreakPlace(char16_t c) {
  if (c <= 32) return true;
  for (const char16_t* p = kBreakPunctuation; *p != 0; ++p) {
    if (*p == c) return true;
  }
  return false;
}

const char16_t* Buffer(const CRichText& text) { return text.text.c_str(); }

// Moves the index to the record covering start and cuts the segment's end
// before the next record, so that every segment lies under one record. The
// first code unit of a record forms a segment of its own.
template <typename Record>
void AdvanceTable(const vCArray<Record>& table, int32_t start, int32_t* index, int32_t* end) {
  // An empty table limits nothing: the index and the end stay as they came.
  if (table.count == 0) return;
  int32_t i = std::clamp(*index, 0, table.count - 1);
  // The single-unit segment comes from the index moving, not from the position itself. With
  // records at 0 and 3 and the index at 0, start 3 gives the end 3; with the index already at 1,
  // the same start runs on to the next record.
  if (i + 1 < table.count && table.data[i + 1].start <= start) {
    while (i + 1 < table.count && table.data[i + 1].start <= start) ++i;
    *end = std::min(*end, start);
  } else if (table.data[i].start > start) {
    // Text before the first record's start: up to that start.
    *end = std::min(*end, std::max(start, table.data[i].start - 1));
  } else if (i + 1 < table.count) {
    *end = std::min(*end, std::max(start, table.data[i + 1].start - 1));
  }
  *index = i;
}

// Moves the indexes forward to the records covering the position.
void SeekIndexes(const CRichText& text, int32_t position, int32_t* paragraph_index, int32_t* run_index) {
  *run_index = std::max(*run_index, 0);
  while (*run_index + 1 < text.runs.count && text.runs.data[*run_index + 1].start <= position) ++*run_index;
  *paragraph_index = std::max(*paragraph_index, 0);
  // The search goes forward only, so an index that is already past the position stays where it is.
  while (*paragraph_index + 1 < text.paragraphs.count && text.paragraphs.data[*paragraph_index + 1].start <= position) {
    ++*paragraph_index;
  }
}

// T sets the arithmetic the caller goes on with: signed for differences that may be negative, 64
// bits for products that would overflow 32.
template <typename T>
T Channel(uint32_t pixel, int shift) {
  return static_cast<T>((pixel >> shift) & 0xFFu);
}

// Moves the bytes from first_shift upwards t/256 of the way from one word to the other; the bytes
// below stay. The step is taken from the distance without its sign, so rising and falling bytes
// round alike. A t of 256 lands exactly on the goal, and a larger one would pass it. From 255 to 0
// with t 129 and rounding, the step is (255 x 129 + 127) >> 8 = 128, which leaves 127.
uint32_t MoveBytes(uint32_t from, uint32_t to, uint32_t t, int first_shift, bool round) {
  uint32_t out = from;
  for (int shift = first_shift; shift <= 24; shift += 8) {
    const int32_t d = Channel<int32_t>(from, shift);
    const int32_t s = Channel<int32_t>(to, shift);
    const uint32_t step = (static_cast<uint32_t>(std::abs(s - d)) * t + (round ? 127u : 0u)) >> 8;
    const int32_t moved = s > d ? d + static_cast<int32_t>(step) : d - static_cast<int32_t>(step);
    out = (out & ~(0xFFu << shift)) | (static_cast<uint32_t>(moved) << shift);
  }
  return out;
}

}  // namespace

vCString RichTextRunFaceName(CRichText& text, const CRichText::CCharProp& run) {
  const CRichText::CFontProp* entry = text.GetFontProp(run.font);
  return entry != nullptr ? entry->faceName : vCString(u"Calibri");
}

// The callers below go on when this fails: Open then leaves the face closed, and it measures as 0.
ResultCode CRichTextRenderer::CreateRunFont(CRichTextFace& face, const CRichText::CCharProp& run, CRichText& text) {
  return face.Open(RichTextRunFaceName(text, run), run.size, run.bold, run.italic, run.underline);
}

// Both tables and the scan for a break can only shorten the segment, and a CR or LF is its last
// unit, never in its middle. For "abcdef", CR, "gh" with a second run at 3, the segments end at 2,
// 3, 6 and 8. GetCharProp comes first because it may add the run that the table search then reads.
int32_t CRichTextRenderer::AdvanceSegment(CRichText& text, int32_t start, int32_t end, int32_t* paragraph_index,
                                          int32_t* run_index) {
  text.GetCharProp(0);  // a model without runs gets its default run
  AdvanceTable(text.paragraphs, start, paragraph_index, &end);
  AdvanceTable(text.runs, start, run_index, &end);
  const char16_t* buffer = Buffer(text);
  const int32_t length = text.text.GetLength();
  // The end may lie beyond the text, so the scan is bounded by the length as well.
  for (int32_t k = start; k <= end && k < length; ++k) {
    if (IsLineBreak(buffer[k])) return k;
  }
  return end;
}

// break_position is carried from segment to segment of a line: when this one holds no break place,
// the one found earlier still stands. The caller sets it to -1 at the start of a line.
RichTextExtent CRichTextRenderer::FitSegment(CRichTextFace& face, int32_t remaining, CRichText& text, int32_t start,
                                             int32_t* length, int32_t* break_position, int32_t* line_done) {
  const char16_t* buffer = Buffer(text);
  const int32_t text_length = text.text.GetLength();
  const char16_t* s = buffer + start;
  const int32_t n = *length;
  // A CR or LF at the end is left out of the measuring, so it adds no width.
  const bool ends_with_break = n > 0 && IsLineBreak(s[n - 1]);
  int32_t fit = 0;
  RichTextExtent size;
  face.GetExtentFit(s, ends_with_break ? n - 1 : n, remaining, &fit, &size.width, &size.height);
  // Once all before it fits, the break counts as fitting too, so it cannot push itself onto the
  // next line.
  if (ends_with_break && fit == n - 1) fit = n;
  if (n > 0 && IsLineBreak(s[0])) {
    *line_done = 1;
    *break_position = start;
    return size;
  }
  // The unit at fit may lie past the segment (the text ends in a NUL there).
  for (int32_t i = fit; i >= 0; --i) {
    // The search begins at the unit that no longer fits, so a space or comma that crosses the edge
    // stays on the line. In "a, b" with room for the "a" and half the comma, the line ends at
    // index 1.
    if (start + i <= text_length && IsBreakPlace(buffer[start + i])) {
      *break_position = start + i;
      break;
    }
  }
  // The segment overflows. If the break place lies in an earlier segment, the new length is zero
  // or negative: start 10 and break 7 give -2. MeasureLine stops on line_done then, and
  // DrawSegments on a length that is not positive.
  if (remaining <= size.width && fit < n) {
    if (*break_position < 0) {
      // No place to break at: the line ends with the last unit that fits, or
      // takes the first one when none does.
      *length = std::max(fit, 1);
      *break_position = start + *length - 1;
    } else {
      *length = *break_position - start + 1;
    }
    *line_done = 1;
    // The width is still that of the whole segment, including what was just cut off; MeasureLine
    // measures a wrapped line again for this reason.
    return size;
  }
  if (ends_with_break) {
    *line_done = 1;
    *break_position = start + n - 1;
  }
  return size;
}

// Walks the segments until one of them ends the line or the text runs out, in which case *line_end
// keeps the value it came with. The indexes are passed by value, so the caller's stay at the start
// of the line.
RichTextExtent CRichTextRenderer::MeasureLine(int32_t max_width_pixels, CRichText& text, int32_t line_start,
                                              int32_t* line_end, int32_t paragraph_index, int32_t run_index) {
  RichTextExtent line;
  const int32_t last = text.text.GetLength() - 1;
  const int32_t max_units = RichTextPixelsToUnits(max_width_pixels);
  int32_t break_position = -1;
  int32_t done = 0;
  int32_t overflowed = 0;
  int32_t p = line_start;
  // The walk below moves the indexes; the second pass over a wrapped line has to begin from the
  // same records.
  const int32_t first_paragraph = paragraph_index;
  const int32_t first_run = run_index;
  while (p <= last && p <= *line_end && done == 0) {
    const int32_t segment_end = AdvanceSegment(text, p, *line_end, &paragraph_index, &run_index);
    const CRichText::CCharProp run = *text.GetCharProp(run_index);
    CRichTextFace face;
    CreateRunFont(face, run, text);
    int32_t ascent = 0, descent = 0;
    face.GetMetrics(&ascent, &descent);
    // Height and ascent come together from the tallest run; among equals the first one counts.
    if (ascent - descent > line.height) {
      line.height = ascent - descent;
      line.ascent = ascent;
    }
    int32_t n = segment_end - p + 1;
    const RichTextExtent segment = FitSegment(face, max_units - line.width, text, p, &n, &break_position, &done);
    line.width += segment.width;
    if (done != 0) {
      *line_end = break_position;
      // Tells a line that was wrapped from one that ended at a CR or LF; only the wrapped one is
      // measured again.
      overflowed = !IsLineBreak(Buffer(text)[std::max(break_position, line_start)]);
    }
    p += n;
  }
  if (overflowed != 0) {
    // A wrapped line is as wide as what stays on it, less its last unit,
    // which is where its caret places put the line's end.
    vCArray<int32_t> carets;
    // If the array cannot be sized, the width of the first pass stands.
    if (carets.SetCount(*line_end - line_start + 1) == kResultSuccess) {
      CRichText& model = text;
      int32_t width = 0;
      int32_t pi = first_paragraph, ri = first_run;
      for (int32_t q = line_start; q <= *line_end;) {
        const int32_t e = AdvanceSegment(model, q, *line_end, &pi, &ri);
        CRichTextFace face;
        CreateRunFont(face, *model.GetCharProp(ri), model);
        const int32_t extent = face.PlaceCarets(Buffer(model) + q, e - q + 1, carets.data + (q - line_start));
        // PlaceCarets counts from the start of its segment, so the widths of the segments before
        // are added.
        for (int32_t i = q; i <= e; ++i) carets.data[i - line_start] += width;
        width += extent;
        q = e + 1;
      }
      // This is where the last unit begins. A wrapped line of a single unit therefore has the
      // width 0 before the addition below.
      line.width = carets.data[carets.count - 1];
    }
  }
  // A height of 480 units (24 pixels) adds 120 units, or 6 pixels.
  line.width += static_cast<int32_t>(std::nearbyint(line.height * 0.25));
  return line;
}

// Adds up the heights of the lines and keeps the widest. The result is one pixel wider than that
// line, except for empty text.
Point CRichTextRenderer::MeasureText(CRichText& text, int32_t max_width_pixels) {
  const int32_t length = text.text.GetLength();
  if (length == 0) return {0, 0};
  const char16_t* buffer = Buffer(text);
  int32_t widest = 0, height = 0;
  int32_t pi = 0, ri = 0;
  int32_t p = 0;
  int32_t last_end = -1;
  while (p < length) {
    SeekIndexes(text, p, &pi, &ri);
    int32_t line_end = length - 1;
    const RichTextExtent line = MeasureLine(max_width_pixels, text, p, &line_end, pi, ri);
    height += std::abs(RichTextUnitsToPixels(line.height));
    widest = std::max(widest, RichTextUnitsToPixels(line.width));
    // Taking at least p makes each round consume a code unit, so the loop ends.
    last_end = std::max(line_end, p);
    p = last_end + 1;
  }
  // After a final CR or LF there is one more, empty line. It is measured by laying out the break
  // itself again, which gives it the height of the break's run: with lines of 24 pixels, "one",
  // CR, "two" is 48 high and a further CR makes it 72.
  if (last_end == length - 1 && IsLineBreak(buffer[last_end])) {
    SeekIndexes(text, last_end, &pi, &ri);
    int32_t line_end = length - 1;
    const RichTextExtent line = MeasureLine(max_width_pixels, text, last_end, &line_end, pi, ri);
    height += std::abs(RichTextUnitsToPixels(line.height));
    widest = std::max(widest, RichTextUnitsToPixels(line.width));
  }
  return {widest + 1, height};
}

ResultCode CRichTextRenderer::ComputeCaretPositions(CRichText& text, int32_t line_start, vCArray<int32_t>& carets,
                                                    int32_t left, int32_t right, int32_t* line_height,
                                                    int32_t run_index, int32_t paragraph_index) {
  const int32_t length = text.text.GetLength();
  const char16_t* buffer = Buffer(text);
  // k is the last unit handled, counted from line_start. It is bounded by the text and by the
  // array, so the size of carets also says where the line ends.
  const int32_t k = std::min(length - line_start - 1, carets.count - 1);
  SeekIndexes(text, line_start, &paragraph_index, &run_index);
  int32_t alignment = 0;
  // The paragraph at the start of the line sets the alignment; it is read before the walk moves
  // the index on.
  if (paragraph_index < text.paragraphs.count) alignment = text.paragraphs.data[paragraph_index].alignment;
  int32_t x = 0;
  int32_t height = 0;
  for (int32_t p = line_start; p <= line_start + k;) {
    const int32_t e = AdvanceSegment(text, p, line_start + k, &paragraph_index, &run_index);
    CRichTextFace face;
    CreateRunFont(face, *text.GetCharProp(run_index), text);
    int32_t ascent = 0, descent = 0;
    face.GetMetrics(&ascent, &descent);
    height = std::max(height, ascent - descent);
    int32_t* at = carets.data + (p - line_start);
    const int32_t width = face.PlaceCarets(buffer + p, e - p + 1, at);
    for (int32_t i = 0; i <= e - p; ++i) at[i] += x;
    // A segment begins exactly where the one before ended; there is no kerning across the seam.
    at[0] = x;
    x += width;
    p = e + 1;
  }
  // Code units that share one place (clusters) spread evenly up to the next.
  for (int32_t i = 0; i < k;) {
    int32_t j = i;
    while (j + 1 <= k && carets.data[j + 1] == carets.data[i]) ++j;
    // Without a later place to spread towards, units at the end that share a place stay together.
    if (j > i && j + 1 <= k) {
      const int32_t next = carets.data[j + 1];
      const int32_t m = j - i;
      // Places 0, 0, 0, 300 become 0, 100, 200, 300: m is 2 and the gap is divided by 3.
      for (int32_t q = 1; q <= m; ++q) carets.data[i + q] = carets.data[i] + q * (next - carets.data[i]) / (m + 1);
    }
    i = j + 1;
  }
  int32_t content = 0;
  // Only a line that reaches the end of the text without a break gets a caret behind its last
  // unit. For "ab" and three carets the third is the full width; for "ab", CR it is where the CR
  // begins. Other lines are aligned by the start of their last unit, so a closing space or break
  // does not shift them.
  const bool last_line_open = k >= 0 && line_start + k == length - 1 && !IsLineBreak(buffer[length - 1]);
  if (last_line_open) {
    if (k + 1 < carets.count) carets.data[k + 1] = x;
    content = x;
  } else if (k >= 0) {
    content = carets.data[k];
  }
  const int32_t width = RichTextUnitsToPixels(content);
  *line_height = RichTextUnitsToPixels(height);
  // From left 10 to right 110, a width of 22 is centred at 10 + 39 = 49 and set right at 88. Other
  // alignment values keep left. Content wider than the space begins to the left of it in both
  // cases.
  if (alignment == 1) {
    left += (right - width - left) / 2;
  } else if (alignment == 2 || alignment == 4) {
    left = right - width;
  }
  const int32_t placed = std::min(carets.count, k + 2);
  // The places stay in logical units until here, since the alignment needs the whole width before
  // any of them can be moved.
  for (int32_t i = 0; i < placed; ++i) carets.data[i] = RichTextUnitsToPixels(carets.data[i]) + left;
  return kResultSuccess;
}

namespace {

// Owns the scratch image that the segments of one DrawSegments call share, and destroys it on
// every way out, the early error returns included.
struct SegmentDrawer {
  CImage8* scratch = nullptr;
  ~SegmentDrawer() {
    if (scratch != nullptr) scratch->destroy(1);
  }
};

}  // namespace

// The common part of DrawLine and RenderText. It neither checks the plane's size nor clears it;
// both callers do that first.
static ResultCode DrawSegments(CRichTextRenderer& renderer, CRichText& text, const RichTextTarget& target,
                               int32_t* segment_length, int32_t first, int32_t last, int32_t* paragraph_index,
                               int32_t* run_index, int32_t baseline, CImage* plane) {
  CImage* image = target.image;
  if (image == nullptr || !image->HasPixels()) return kResultSuccess;
  const char16_t* buffer = Buffer(text);
  const int32_t area_units = RichTextPixelsToUnits(target.area.Width());
  int32_t x = 0;
  int32_t break_position = -1;
  int32_t done = 0;
  SegmentDrawer drawer;
  // The given last index bounds the line. The line_done flag does not stop this loop; a length
  // that is not positive does.
  while (first <= last) {
    const int32_t end = std::min(renderer.AdvanceSegment(text, first, last, paragraph_index, run_index), last);
    const CRichText::CCharProp run = *text.GetCharProp(*run_index);
    int32_t n = end - first + 1;
    // Written as a negated comparison so that a NaN size is skipped too. The pen does not move for
    // a skipped run.
    if (!(run.size >= 1.0f)) {
      first = end + 1;
      continue;
    }
    CRichTextFace face;
    renderer.CreateRunFont(face, run, text);
    const RichTextExtent size = renderer.FitSegment(face, area_units - x, text, first, &n, &break_position, &done);
    *segment_length = n;
    if (n <= 0) break;
    // Half an em is added so that a last glyph reaching past its advance is not cut off: size 20
    // gives 200 units, 10 pixels.
    const int32_t pixel_width = RichTextUnitsToPixels(size.width + run.size * 10.0f);
    const int32_t pixel_height = RichTextUnitsToPixels(size.height);
    if (pixel_width >= 2 && pixel_width < 30000 && std::abs(pixel_height) >= 2) {
      // Room on the left for glyphs that reach before their pen.
      const int32_t pad = 2 + static_cast<int32_t>(run.size * 0.25f);
      // The scratch is as high as the image, so the baseline row is the same in both and only x
      // has to be shifted.
      const int32_t scratch_width = pixel_width + 1 + pad;
      if (drawer.scratch == nullptr) drawer.scratch = new CImage8(scratch_width, image->GetHeight());
      if (drawer.scratch == nullptr) return kResultOutOfMemory;
      if (drawer.scratch->Resize(scratch_width, image->GetHeight()) != kResultSuccess ||
          !drawer.scratch->HasPixels()) {
        return kResultOutOfMemory;
      }
      // Breaks are not drawn, but they stay in n, so the loop still steps over them.
      int32_t drawn = n;
      while (drawn > 0 && IsLineBreak(buffer[first + drawn - 1])) --drawn;
      face.DrawCoverage(buffer + first, drawn, drawer.scratch, pad, baseline);
      // Takes the pad off again, so the pen at scratch column pad lands on the segment's x. With
      // size 20 the pad is 7, and a segment at x 0 gets a rectangle from -7, which
      // CompositeCoverage clips.
      const int32_t left = target.area.left + RichTextUnitsToPixels(x) - pad;
      // The alpha of the run's colour is overridden: how opaque a pixel becomes depends on the
      // coverage alone.
      CRichTextRenderer::CompositeCoverage({left, 0, left + scratch_width, image->GetHeight()}, drawer.scratch,
                                           image, plane, run.colour | 0xFF000000u, run.custom);
    }
    // Segments too small or too wide to draw still move the pen.
    x += size.width;
    first += n;
  }
  return kResultSuccess;
}

ResultCode CRichTextRenderer::DrawLine(CRichText& text, const RichTextTarget& target, int32_t* segment_length,
                                       int32_t first, int32_t last, int32_t* paragraph_index, int32_t* run_index,
                                       int32_t baseline, CImage* plane) {
  if (target.image == nullptr) return kResultSuccess;
  if (plane != nullptr && (plane->GetWidth() != target.image->GetWidth() ||
                           plane->GetHeight() != target.image->GetHeight())) {
    plane = nullptr;
  }
  // The whole plane is cleared at each call, so afterwards it holds the custom words of this line
  // only.
  if (plane != nullptr) plane->ClearPixels();
  return DrawSegments(*this, text, target, segment_length, first, last, paragraph_index, run_index, baseline, plane);
}

// The image is not cleared: text is blended over what it already holds. The plane is cleared once,
// and the lines go through DrawSegments rather than DrawLine, which would wipe the plane for each
// of them.
ResultCode CRichTextRenderer::RenderText(CRichText& text, CImage* image, CImage* plane) {
  if (image == nullptr) return kResultSuccess;
  if (plane != nullptr && (plane->GetWidth() != image->GetWidth() || plane->GetHeight() != image->GetHeight())) {
    plane = nullptr;
  }
  if (plane != nullptr) plane->ClearPixels();
  const int32_t length = text.text.GetLength();
  const char16_t* buffer = Buffer(text);
  const int32_t width = image->GetWidth();
  int32_t top = 0;
  int32_t pi = 0, ri = 0;
  for (int32_t p = 0; p < length && top < image->GetHeight();) {
    SeekIndexes(text, p, &pi, &ri);
    int32_t line_end = length - 1;
    const RichTextExtent line = MeasureLine(width, text, p, &line_end, pi, ri);
    line_end = std::max(line_end, p);
    int32_t last = line_end;
    while (last >= p && buffer[last] < 32) --last;
    // A line of nothing but control characters draws nothing, yet still takes up its height below.
    if (last >= p) {
      int32_t n = 0;
      // DrawSegments moves these copies; pi and ri stay at the start of the line.
      int32_t dpi = pi, dri = ri;
      const ResultCode drawn = DrawSegments(*this, text, {image, {0, top, width, image->GetHeight()}}, &n, p, last,
                                            &dpi, &dri, top + RichTextUnitsToPixels(line.ascent), plane);
      // Lines drawn before the failure stay in the image.
      if (drawn != kResultSuccess) return drawn;
    }
    top += std::abs(RichTextUnitsToPixels(line.height));
    int32_t next = line_end + 1;
    // CR LF and LF CR are one break.
    if (next < length && IsLineBreak(buffer[line_end]) && IsLineBreak(buffer[next]) && buffer[next] != buffer[line_end]) {
      // Two equal breaks, such as CR CR, are not joined, so the blank line between them is kept.
      ++next;
    }
    p = next;
  }
  return kResultSuccess;
}

namespace {

// One pixel of the target under coverage v (1 to 255) of an opaque colour.
uint32_t CoveredPixel(uint32_t d, uint32_t v, uint32_t colour) {
  if (v == 255) return colour;
  // With an alpha of 0 the pixel's old colour bits are ignored; otherwise an invisible colour
  // would tint the edges of the glyph.
  if (d <= 0xFFFFFFu) return (colour & 0xFFFFFFu) | (v << 24);
  if ((d >> 24) != 0xFF) {
    // Alphas are widened to 16 bits, 255 becoming 65535. Coverage 128 over alpha 0x80 gives 32896
    // for both and a = 65535 - 16255 = 49280, so the new alpha is 0xC0.
    const uint64_t as = v * 257u;
    const uint64_t ad = (d >> 24) * 257u;
    const uint64_t a = 0xFFFFu - ((0xFFFFu - as) * (0xFFFFu - ad)) / 65536u;
    // With equal colours only the alpha changes, which keeps the truncating division below from
    // darkening the colour.
    if (((d ^ colour) & 0xFFFFFFu) == 0) return (d & 0xFFFFFFu) | (static_cast<uint32_t>(a >> 8) << 24);
    // wd is the share of the old pixel that still shows through; the sum of both shares is divided
    // by a, because the stored colours are not multiplied by their alpha.
    const uint64_t wd = ((0xFFFFu - as) * ad) >> 16;
    const uint64_t scale = a != 0 ? 16843009u / a : 0;
    uint32_t result = static_cast<uint32_t>(a >> 8) << 24;
    for (int shift = 0; shift <= 16; shift += 8) {
      const uint64_t c = ((Channel<uint64_t>(colour, shift) * as + Channel<uint64_t>(d, shift) * wd) * scale) >> 24;
      result |= static_cast<uint32_t>(std::min<uint64_t>(c, 255)) << shift;
    }
    return result;
  }
  // Stretches coverage to a t out of 256: 128 becomes 129, and white under 0xFF0000FF ends as
  // 0xFF7F7FFF.
  const uint32_t t = (v * 4227199u) >> 22;
  return (MoveBytes(d, colour, t, 0, true) & 0xFFFFFFu) | 0xFF000000u;
}

}  // namespace

// The colour must have alpha 255, since full coverage stores it as it is. Nothing is drawn when
// the rectangle misses the target or an image cannot be reached.
void CRichTextRenderer::CompositeCoverage(const Rect& rect, CImage8* scratch, CImage* target, CImage* plane,
                                          uint32_t colour, uint32_t custom) {
  if (scratch == nullptr || target == nullptr) return;
  const Rect area = ClipRectToRect(rect, target->GetBounds());
  if (area.IsEmpty()) return;
  CImNav8 coverage(scratch);
  CImNav out(target);
  if (!coverage.IsValid() || !out.IsValid()) return;
  if (plane != nullptr && (plane->GetWidth() != target->GetWidth() || plane->GetHeight() != target->GetHeight())) {
    plane = nullptr;
  }
  CImNav second(plane);
  const bool with_plane = plane != nullptr && second.IsValid();
  // Only the columns the coverage has; runs of uncovered pixels, most of a
  // line, are passed over sixteen at a time.
  const int32_t left = rect.left;
  const int32_t x_begin = std::max(area.left, left);
  const int32_t x_end = std::min(area.right, left + coverage.GetWidth());
  if (x_begin >= x_end) return;
  for (int32_t y = area.top; y < area.bottom; ++y) {
    const int32_t sy = y - rect.top;
    if (sy < 0 || sy >= coverage.GetHeight()) continue;
    // Skips the columns that clipping took away: with left at -7, x_begin is 0 and reading starts
    // at column 7.
    const uint8_t* source = coverage.GetRow(sy) + (x_begin - left);
    CPixel* row = out.GetRow(y) + x_begin;
    CPixel* plane_row = with_plane ? second.GetRow(y) + x_begin : nullptr;
    const int32_t n = x_end - x_begin;
    int32_t i = 0;
    // Four pixels at a time while each is uncovered, fully covered or over
    // a transparent pixel (all of a fresh line's picture); any other four, and
    // the last few, go pixel by pixel.
    // The colour four pixels at a time; the plane (when there is one) then
    // over the covered pixels alone, as the pixel-by-pixel form takes them.
    {
      const __m128i zero = _mm_setzero_si128();
      const __m128i full = _mm_set1_epi32(255);
      const __m128i colour4 = _mm_set1_epi32(static_cast<int32_t>(colour));
      const __m128i hue4 = _mm_set1_epi32(static_cast<int32_t>(colour & 0xFFFFFFu));
      const __m128i alpha_mask = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
      for (; i + 4 <= n; i += 4) {
        uint32_t four;
        std::memcpy(&four, source + i, sizeof four);
        // Passing over the four here does not affect the plane, which has a loop of its own.
        if (four == 0) continue;
        // Widens the four coverage bytes to one 32-bit lane each, in line with the pixels.
        const __m128i v = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int32_t>(four)), zero), zero);
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        const __m128i uncovered = _mm_cmpeq_epi32(v, zero);
        const __m128i covered = _mm_cmpeq_epi32(v, full);
        const __m128i clear = _mm_cmpeq_epi32(_mm_and_si128(d, alpha_mask), zero);
        const __m128i simple = _mm_or_si128(_mm_or_si128(uncovered, covered), clear);
        // One lane that needs real blending sends all four through CoveredPixel, which gives the
        // simple lanes the same values as the masks would.
        if (_mm_movemask_ps(_mm_castsi128_ps(simple)) != 0xF) {
          for (int32_t k = i; k < i + 4; ++k) {
            if (source[k] != 0) row[k] = CoveredPixel(row[k], source[k], colour);
          }
          continue;
        }
        // Over a clear pixel: the colour with the coverage as alpha (255 gives
        // the colour itself, as the opaque case does).
        const __m128i over_clear = _mm_or_si128(hue4, _mm_slli_epi32(v, 24));
        __m128i result = _mm_or_si128(_mm_and_si128(covered, colour4), _mm_andnot_si128(covered, over_clear));
        // Uncovered lanes take back the old pixel; without this a clear pixel with coverage 0
        // would have its colour bits replaced.
        result = _mm_or_si128(_mm_and_si128(uncovered, d), _mm_andnot_si128(uncovered, result));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), result);
      }
    }
    for (; i < n; ++i) {
      const uint32_t v = source[i];
      if (v != 0) row[i] = CoveredPixel(row[i], v, colour);
    }
    if (plane_row == nullptr) continue;
    for (i = 0; i < n; ++i) {
      if (i + 16 <= n) {
        uint64_t sixteen[2];
        std::memcpy(sixteen, source + i, sizeof sixteen);
        if ((sixteen[0] | sixteen[1]) == 0) {
          // The loop's own step makes it sixteen.
          i += 15;
          continue;
        }
      }
      const uint32_t v = source[i];
      if (v == 0) continue;
      {
        // The same stretch as for colours: 255 becomes 256, so full coverage stores the custom
        // word exactly.
        const uint32_t u = (v * 8454401u) >> 23;
        const uint32_t p = plane_row[i];
        // When the low three bytes already match, only the top byte moves, and it is rounded.
        // Otherwise all four bytes move and are cut off: from 0 towards 0x11223344 at coverage
        // 128, the lowest byte becomes (68 x 129) >> 8 = 34.
        if (((p ^ custom) & 0xFFFFFFu) == 0) {
          plane_row[i] = MoveBytes(p, custom, u, 24, true);
        } else {
          plane_row[i] = MoveBytes(p, custom, u, 0, false);
        }
      }
    }
  }
}
