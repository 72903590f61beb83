#pragma once
// CRichTextRenderer: measures, breaks and draws a CRichText line by line on
// the text-face service (rich_text_face.h). Lengths are in its logical units
// (1/20 pixel) until they become pixels.
//
// A segment is a stretch of one line under one run and one paragraph record;
// each is measured and drawn with one face. A line breaks after the last break
// place that fits (a code unit up to 32, or one of ".,:;()_-+={[}]`~!@#$%^&*|\<>/?"),
// or, without one, after the first code unit that does not fit, so every line
// takes at least one code unit. CR and LF both end lines.
//
// Glyphs are drawn as coverage into a scratch and blended in the run's colour
// into the target (CompositeCoverage); the run's custom word goes the same way
// into an optional second plane of the target's size.
//
// Main thread only; nothing is cached between calls beyond the shared glyph cache.
#include <cstdint>

#include "framework/core/array.h"
#include "framework/core/cmd_target.h"
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"
#include "framework/text/rich_text.h"

class CImage;
class CImage8;
class CRichTextFace;

// Where a line is drawn: the image (drawing is clipped to it) and the area
// whose left edge is the line's x and whose width the segments are fitted to.
struct RichTextTarget {
  CImage* image = nullptr;
  Rect area;
};

// Width, height and ascent in logical units.
struct RichTextExtent {
  int32_t width = 0;
  int32_t height = 0;
  int32_t ascent = 0;
};

// The face a run names: the font entry's face name ("Calibri" for a font index
// past the table).
vCString RichTextRunFaceName(CRichText& text, const CRichText::CCharProp& run);

class CRichTextRenderer : public vCBaseObject {
 public:
  CRichTextRenderer() = default;
  virtual ~CRichTextRenderer() = default;
  CRichTextRenderer(const CRichTextRenderer&) = delete;
  CRichTextRenderer& operator=(const CRichTextRenderer&) = delete;

  // Draws the whole text into the image, lines breaking at its width.
  virtual ResultCode RenderText(CRichText& text, CImage* image, CImage* plane);
  // Draws the code units first..last of one line with the pen starting at the
  // target area's left on the baseline row. segment_length ends as the last
  // segment's length; the indexes move on with the segments.
  virtual ResultCode DrawLine(CRichText& text, const RichTextTarget& target, int32_t* segment_length, int32_t first,
                              int32_t last, int32_t* paragraph_index, int32_t* run_index, int32_t baseline,
                              CImage* plane);

  // Opens the face of a run.
  ResultCode CreateRunFont(CRichTextFace& face, const CRichText::CCharProp& run, CRichText& text);
  // The last index of the segment that begins at start (at most end); moves
  // the indexes to the records covering start.
  int32_t AdvanceSegment(CRichText& text, int32_t start, int32_t end, int32_t* paragraph_index, int32_t* run_index);
  // Fits the segment at start of *length code units into the remaining width.
  RichTextExtent FitSegment(CRichTextFace& face, int32_t remaining, CRichText& text, int32_t start,
                            int32_t* length, int32_t* break_position, int32_t* line_done);
  // One line from line_start; *line_end (given as the last index allowed)
  // becomes its last code unit. The width has a quarter of the height added
  // for overhangs; a wrapped line's width leaves out its last code unit, as
  // its caret places do.
  RichTextExtent MeasureLine(int32_t max_width_pixels, CRichText& text, int32_t line_start, int32_t* line_end,
                             int32_t paragraph_index, int32_t run_index);
  // The size in pixels of the whole text laid out in the width; (0, 0) when empty.
  Point MeasureText(CRichText& text, int32_t max_width_pixels);
  // Pixel x of every caret place of the line (carets sized by the caller to
  // its code units + 1), aligned between left and right; the line's pixel
  // height into *line_height.
  ResultCode ComputeCaretPositions(CRichText& text, int32_t line_start, vCArray<int32_t>& carets, int32_t left,
                                   int32_t right, int32_t* line_height, int32_t run_index, int32_t paragraph_index);
  // Blends the coverage (an 8-bit scratch whose pixel (0, 0) lies at the
  // rectangle's top left) in the colour into the target, and the custom word
  // into the plane.
  static void CompositeCoverage(const Rect& rect, CImage8* scratch, CImage* target, CImage* plane, uint32_t colour,
                                uint32_t custom);
};
