#pragma once
// Geometry and raster helpers shared by the canvas, the tools, the panes and
// the widgets: rectangle subtraction and fitting, rotation through the
// program-wide sine table, point and line geometry, a quicksort with context,
// line clipping, anti-aliased lines into images and masks, dashed lines, and
// marking a widget's area under a thick line for redraw.
//
// Rectangles are right- and bottom-exclusive. Pixel (0, 0) lies at 0, not at
// 0.5: a line from (1, 2) to (4, 2) runs through the centres of pixels 1 to 4
// of row 2.
//
// Results: the line operations answer 2 (handled) when clipping leaves nothing
// to draw and 0 otherwise. Geometry that finds no answer gives kNoIntersection.
// Everything is reentrant except what writes through the pixel hooks, which
// runs on the main thread only.
#include <cmath>
#include <cstdint>

#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel.h"
#include "framework/imaging/pixel_hooks.h"
#include "framework/imaging/pixel_navigator.h"

// The coordinate callers compare against when lines do not meet.
inline constexpr float kNoIntersection = -1e7f;

// ---- rectangles ----

// A minus B as at most four rectangles: the full-width strip above B, the
// full-width strip below B, then the pieces left and right of B in the band
// between. A rectangle that does not overlap B (touching counts as not
// overlapping) comes back whole; one inside B gives 0 pieces.
int32_t SubtractRect(const Rect& a, const Rect& b, Rect* out);

// The rectangle's size kept and centred when it fits the frame; else scaled
// down to fit, keeping its proportions, and centred across the other axis.
Rect* FitRectInRect(Rect* out, const Rect& rect, const Rect& frame);

// ---- rotation ----

struct SinCosPair {
  float sine;
  float cosine;
};

// Entry i holds the sine and cosine of i x 6.2831855 / 7999. The last entry
// lets a lookup interpolate from entry 7999 to its neighbour.
inline constexpr int32_t kSinCosEntries = 8001;
extern SinCosPair SinCosTable[kSinCosEntries];

// Fills the table. It is filled during static start-up already; filling it
// again writes the same values.
void BuildSinCosTable();

// The sine and cosine of an angle in radians from the table: the angle
// brought into [0, 2 pi), then the entries at trunc(t) and trunc(t) + 1 for
// t = angle x 7999 / (2 pi) mixed linearly. An angle that is not a number
// reads as 0.
SinCosPair SinCosAt(float angle);

// The bounding box of the rectangle turned by the angle (radians) about its
// own centre or about the centre given. The integer forms round every turned
// corner to the nearest integer.
RRect RotatedRectBoundsF(const RRect& rect, float angle);
RRect RotatedRectBoundsAboutF(const RRect& rect, float angle, Vec2 centre);
Rect RotatedRectBounds(const Rect& rect, float angle);
Rect RotatedRectBoundsAbout(const Rect& rect, float angle, Point centre);
// The corners top-left, top-right, bottom-right, bottom-left turned about the centre.
void RotateRectCorners(const Rect& rect, float angle, Vec2 centre, Vec2* out);

// ---- small helpers ----

// 0 on success, 1 when the system could not make one (the bytes are zero).
ResultCode CreateUuid(uint8_t* uuid);

// ---- points and lines (single precision) ----

// 1 when the point is inside; a point on an edge is inside for one winding of
// the vertices and outside for the other.
int32_t PointInTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c);
// (a - o) x (b - o).
float Cross2D(Vec2 a, Vec2 o, Vec2 b);
// From p to the infinite line through a and b; to a when a equals b.
float DistanceToLine(Vec2 a, Vec2 b, Vec2 p);
float DistanceToLineSquared(Vec2 a, Vec2 b, Vec2 p);
float DistanceToSegmentSquared(Vec2 start, Vec2 end, Vec2 point);
// The crossing of the infinite lines; kNoIntersection in both coordinates when parallel.
Vec2* IntersectLines(Vec2* out, Vec2 a0, Vec2 a1, Vec2 b0, Vec2 b1);
// The crossing of the segments, ends included; kNoIntersection when they do not meet.
Vec2* IntersectSegments(Vec2* out, Vec2 p1, Vec2 p2, Vec2 p3, Vec2 p4);
// The foot of the perpendicular from (x, y) onto the line through a and b.
Vec2* ProjectPointOntoLine(Vec2* out, Vec2 a, Vec2 b, float x, float y);
// Where the line through a and b crosses height y; kNoIntersection only when
// it is horizontal. Inline, as the next: the polygon rasterisers ask for
// every edge at every sub-scanline.
inline float LineXAtY(Vec2 a, Vec2 b, float y) {
  const float dy = b.y - a.y;
  if (dy == 0.0f) return kNoIntersection;
  return a.x + (y - a.y) / dy * (b.x - a.x);
}
// Where the segment crosses height y (either end's height included);
// kNoIntersection when it does not or when it is horizontal.
inline float EdgeCrossingX(Vec2 a, Vec2 b, float y) {
  if ((y < a.y && y < b.y) || (y > a.y && y > b.y)) return kNoIntersection;
  return LineXAtY(a, b, y);
}

// ---- sorting ----

// Greater than 0 when the element sorts after the pivot.
using SortCompareFn = int32_t (*)(const void* element, const void* pivot, void* context1, void* context2);

// Quicksort in place around middle pivots; not stable.
void SortElements(void* elements, int32_t count, int32_t element_size, SortCompareFn compare, void* context1,
                  void* context2);
void SortPointers(void** elements, int32_t count, SortCompareFn compare, void* context1, void* context2);

// ---- clipping and lines ----

// Clips the line to the window x from left to right - 1 and y from top to
// bottom - 1, moving the endpoints onto it. 0 when something of the line is
// inside, 2 when nothing is (or a coordinate is not a number).
ResultCode ClipLineToRect(float* x0, float* y0, float* x1, float* y1, const Rect& rect);

// An anti-aliased line one pixel wide, written through CoveragePixelHook with
// an intensity from the colour's alpha. Lines are clipped to one pixel beyond
// each edge so that their ends fade in; every write stays inside the area.
ResultCode DrawThinLine(float x0, float y0, float x1, float y1, CPixel colour, CImNav* nav);
// DrawThinLine on a rectangle of the image, the line given in image coordinates.
ResultCode DrawAntialiasedLineInRect(float x0, float y0, float x1, float y1, CPixel colour, const Rect& rect,
                                     CImageBase* image);
// The same line composited source-over, for images with transparency: both
// pixel hooks are replaced for the call and put back before it returns.
ResultCode DrawAntialiasedLineOver(float x0, float y0, float x1, float y1, CPixel colour, CImNav* nav);
// A line that shows on light and dark pictures alike: the dark colour one
// pixel to either side, the light colour over the middle, composited
// source-over within the clip (image coordinates).
ResultCode DrawTwoToneLine(CPixel light, CPixel dark, Vec2 from, Vec2 to, const Rect& clip, CImageBase* image);
// The source image turned by the angle (radians) about its own centre and
// drawn centred on the point, composited source-over within the clip.
ResultCode DrawImageRotated(CImageBase* target, const Rect& clip, CImageBase* source, Vec2 centre, float radians);
// Into an 8-bit mask at opacity 0 to 1: by union (coverage added to what is
// there) or by keeping the larger value.
ResultCode DrawMaskLineUnion(float x0, float y0, float x1, float y1, float opacity, CImNav8* nav);
ResultCode DrawMaskLineMax(float x0, float y0, float x1, float y1, float opacity, CImNav8* nav);

// A two-colour dashed line: runs of 8 pixels of each colour, anchored at the
// first endpoint so the pattern stays put however the line is clipped.
struct DashedLineRecord {
  CPixel colourA = 0;
  CPixel colourB = 0;
  float x0 = 0.0f;
  float y0 = 0.0f;
  float x1 = 0.0f;
  float y1 = 0.0f;
  const Rect* rect = nullptr;  // the part of the image to draw in
  CImage* image = nullptr;
};

// 2 when the line misses the rectangle (or there is no rectangle), else 0.
ResultCode DrawDashedLine(const DashedLineRecord& line);

// ---- marking a ring for redraw ----

// The rectangles that cover a ring of the line width: the band between its
// outer square and the square inscribed in its inner circle as four pieces,
// or its whole box (one) when the inner circle is too small to leave a hole.
// Answers how many it wrote.
int32_t RingCoverRects(float centre_x, float centre_y, float radius, float line_width, Rect out[4]);

// ---- marking a thick line for redraw ----

// Hands on, in order, the rectangles that together cover a line of the
// thickness within (0, 0, width, height), as InvalidateAlongLine passes them
// to the widget; the first one has no width.
using LineRectSink = void (*)(const Rect& rect, void* context);
void ForEachRectAlongLine(float x0, float y0, float x1, float y1, float thickness, int32_t width,
                          int32_t height, LineRectSink sink, void* context);

// The widget-line record. Widget is CWidget: the operations used are its
// GetWidth, GetHeight, InvalidateRect (rectangle, refresh flag) and Refresh.
template <typename Widget>
struct WidgetLineRecord {
  float x0 = 0.0f;
  float y0 = 0.0f;
  float x1 = 0.0f;
  float y1 = 0.0f;
  float thickness = 0.0f;
  Widget* widget = nullptr;
  int32_t refresh = 0;  // non-zero refreshes the widget at the end
};

// Invalidates (without refresh) the widget's area under the line, then
// refreshes the widget when the record asks; nothing without a widget.
template <typename Widget>
void InvalidateAlongLine(const WidgetLineRecord<Widget>& line) {
  Widget* widget = line.widget;
  if (widget == nullptr) return;
  ForEachRectAlongLine(
      line.x0, line.y0, line.x1, line.y1, line.thickness, widget->GetWidth(), widget->GetHeight(),
      [](const Rect& rect, void* context) { static_cast<Widget*>(context)->InvalidateRect(rect, 0); }, widget);
  if (line.refresh != 0) widget->Refresh();
}
