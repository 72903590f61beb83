#include "framework/imaging/triangle_fill.h"

#include <algorithm>
#include <cmath>

#include "framework/core/geometry.h"

namespace {

// Far beyond any mask, and small enough that every product of two coordinate
// differences below fits 64 bits.
constexpr double kCoordinateLimit = 1073741824.0;  // 2^30

int64_t RoundCoordinate(float v) {
  const double clamped = std::clamp(static_cast<double>(v), -kCoordinateLimit, kCoordinateLimit);
  return RoundToEven(clamped);
}

// Running values are 8.16 fixed point of the 8-bit value (16-bit value x 256).
// Rounding in the edge and gradient terms can carry a value a little past 0 or
// past the top; it is held to the range instead of wrapping round.
inline uint32_t ByteOf(int64_t running) {
  if (running <= 0) return 0;
  if (running >= 0xFFFFFF) return 0xFF;
  return static_cast<uint32_t>(running >> 16);
}

struct Span {
  int64_t left;
  int64_t right;  // exclusive
  int64_t value;  // at the left end
};

void WriteSpan(const CImNav8& nav, int32_t row, Span span, int64_t gradient, bool maximum) {
  int64_t value = span.value;
  int64_t left = span.left;
  if (left < 0) {
    value += gradient * (0 - left);
    left = 0;
  }
  const int64_t right = std::min<int64_t>(span.right, nav.GetWidth());
  uint8_t* pixels = nav.GetRow(row);
  for (int64_t x = left; x < right; ++x, value += gradient) {
    const uint32_t byte = ByteOf(value);
    uint8_t& m = pixels[x];
    if (maximum) {
      if (byte != 0 && m < byte) m = static_cast<uint8_t>(byte);
    } else if (byte != 0) {
      const uint32_t weight = (byte * 4227199u) >> 22;
      m = static_cast<uint8_t>(m + ((weight * (255u - m) + 127u) >> 8));
    }
  }
}

// The span between the long edge and the short edge, starting with the value
// of whichever lies left.
Span MakeSpan(int64_t xLong, int64_t vLong, int64_t xShort, int64_t vShort) {
  if (xLong <= xShort) return {xLong, xShort, vLong};
  return {xShort, xLong, vShort};
}

}  // namespace

CColourTriangle::~CColourTriangle() = default;

ResultCode CColourTriangle::Fill(CImNav8* nav, const void* mode) const {
  if (nav == nullptr || !nav->IsValid()) return kResultSuccess;
  const int64_t width = nav->GetWidth();
  const int64_t height = nav->GetHeight();
  for (const Corner& c : corners) {
    if (std::isnan(c.x) || std::isnan(c.y)) return kResultSuccess;
  }

  // Top, middle and bottom by y; ties keep the earlier corner first.
  const Corner* c0 = &corners[0];
  const Corner* c1 = &corners[1];
  const Corner* c2 = &corners[2];
  if (c0->y > c1->y) std::swap(c0, c1);
  const Corner* top;
  const Corner* middle;
  const Corner* bottom;
  if (c2->y < c0->y) {
    top = c2;
    middle = c0;
    bottom = c1;
  } else {
    top = c0;
    middle = c2->y < c1->y ? c2 : c1;
    bottom = c2->y < c1->y ? c1 : c2;
  }

  const int64_t g = RoundCoordinate(top->y);
  const int64_t l = RoundCoordinate(middle->y);
  const int64_t h = RoundCoordinate(bottom->y);
  const int64_t xt = RoundCoordinate(top->x);
  const int64_t xm = RoundCoordinate(middle->x);
  const int64_t xb = RoundCoordinate(bottom->x);

  if (g >= height || h < 0 || g == h) return kResultSuccess;
  if (xt < 0 && xm < 0 && xb < 0) return kResultSuccess;
  if (xt >= width && xm >= width && xb >= width) return kResultSuccess;

  const int64_t vt = static_cast<int64_t>(PixelAlpha(top->colour)) * 257;
  const int64_t vm = static_cast<int64_t>(PixelAlpha(middle->colour)) * 257;
  const int64_t vb = static_cast<int64_t>(PixelAlpha(bottom->colour)) * 257;
  const int64_t n = h - g;
  const int64_t d = 0x10000 / n;

  // The horizontal gradient of the value, taken across the widest row.
  int64_t gradient;
  if (l == g) {
    if (xm == xt) return kResultSuccess;
    gradient = ((vm - vt) * 256) / (xm - xt);
  } else if (h == l) {
    if (xb == xm) return kResultSuccess;
    gradient = ((vb - vm) * 256) / (xb - xm);
  } else {
    const int64_t longX = (xb - xt) * (l - g) / n + xt;
    const int64_t longV = vt + (l - g) * (vb - vt) / n;
    if (longX == xm) return kResultSuccess;
    gradient = ((longV - vm) * 256) / (longX - xm);
  }

  const bool maximum = mode != nullptr;
  const auto longEdge = [&](int64_t k, int64_t* x, int64_t* v) {
    *x = xt + ((k * d * (xb - xt)) >> 16);
    *v = vt * 256 + ((k * (vb - vt) * d) >> 8);
  };

  // Upper half: from the top corner to the middle row.
  const int64_t upperStart = std::max<int64_t>(0, g);
  if (l > upperStart) {
    const int64_t e = 0x10000 / (l - g);
    const int64_t end = std::min(l, height);
    for (int64_t i = upperStart; i < end; ++i) {
      const int64_t k = i - g;
      int64_t xLong, vLong;
      longEdge(k, &xLong, &vLong);
      const int64_t xShort = xt + ((k * e * (xm - xt)) >> 16);
      const int64_t vShort = vt * 256 + ((k * e * (vm - vt)) >> 8);
      WriteSpan(*nav, static_cast<int32_t>(i), MakeSpan(xLong, vLong, xShort, vShort), gradient, maximum);
    }
  }

  // Lower half: from the middle row to the bottom corner.
  if (l < height && h != l) {
    const int64_t e = 0x10000 / (h - l);
    const int64_t end = std::min(h, height);
    for (int64_t j = std::max<int64_t>(0, l); j < end; ++j) {
      int64_t xLong, vLong;
      longEdge(j - g, &xLong, &vLong);
      const int64_t k = j - l;
      const int64_t xShort = xm + ((k * e * (xb - xm)) >> 16);
      const int64_t vShort = vm * 256 + ((k * e * (vb - vm)) >> 8);
      WriteSpan(*nav, static_cast<int32_t>(j), MakeSpan(xLong, vLong, xShort, vShort), gradient, maximum);
    }
  }
  return kResultSuccess;
}
