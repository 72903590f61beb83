/*
 * Locks the pixels of an image, or of a clipped rectangle of it, and fills, shifts and samples
 * them row by row. The constructor sets valid_ only after a successful lock, and Detach, which the
 * destructor also calls, reads that flag to decide whether there is anything to unlock. The
 * samplers split a position into a cell and a fraction, gather the four neighbouring pixels and
 * pass them to a bilinear mix. Plain samplers count neighbours outside the area as 0, while the
 * wrapped ones fetch them from the opposite edge.
 */
#include "framework/imaging/pixel_navigator.h"

#include <algorithm>
#include <cmath>

#include "framework/core/array.h"
#include "framework/imaging/bilinear_mix.h"

namespace {

// The shift rounds down, not toward zero: -16384 (a quarter pixel left of the area) is in cell -1,
// and FractionOf gives 192, three quarters of the way to column 0.
inline int32_t CellOf(int32_t fixed) { return fixed >> 16; }
inline int32_t FractionOf(int32_t fixed) { return (fixed >> 8) & 255; }

// The cell of a coordinate in a pattern repeating every size cells.
inline int32_t WrapCell(int32_t fixed, int32_t size) {
  int32_t cell = CellOf(fixed) % size;
  // The remainder keeps the sign of the cell: with size 4, cell -1 gives -1 and becomes 3. Size
  // must not be 0, so callers turn empty areas away first.
  if (cell < 0) cell += size;
  return cell;
}

}  // namespace

// ---------------------------------------------------------------------------
// CImNavBase

CImNavBase::CImNavBase(CImageBase* image, const Rect* rect) {
  if (image == nullptr || image->HasPixels() == 0) return;
  Rect area = image->GetBounds();
  if (rect != nullptr) {
    // In 64 bits, so that far-off rectangles and origins cannot overflow.
    const Point origin = image->GetOrigin();
    const int64_t left = std::max<int64_t>(int64_t{rect->left} + origin.x, 0);
    const int64_t top = std::max<int64_t>(int64_t{rect->top} + origin.y, 0);
    // For an image 20 wide with origin x 5, a rectangle from -10 to 30 moves to -5 to 35 and is
    // clipped to 0 to 20.
    const int64_t right = std::min<int64_t>(int64_t{rect->right} + origin.x, image->GetWidth());
    const int64_t bottom = std::min<int64_t>(int64_t{rect->bottom} + origin.y, image->GetHeight());
    if (right < left || bottom < top) {
      area = Rect{};
    } else {
      area = Rect{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
                  static_cast<int32_t>(bottom)};
    }
  }
  rect_ = area;
  void* pixels = nullptr;
  ResultCode result;
  if (rect != nullptr) {
    // Taken from the clipped area, so the pointer that comes back serves as the address of the
    // area's own top-left pixel.
    const Point at{rect_.left, rect_.top};
    result = image->LockPixels(&pixels, &at);
  } else {
    result = image->LockPixels(&pixels, nullptr);
  }
  if (result != kResultSuccess || pixels == nullptr) {
    // The area was stored before the lock was tried, so it is cleared again; the size fields have
    // not been set yet and stay 0.
    rect_ = Rect{};
    return;
  }
  // Records which form of lock was used, so that Detach can unlock the same way. It points into
  // this very object, which a member-wise copy would get wrong.
  rect_given_ = rect != nullptr ? &rect_ : nullptr;
  row_ = pixels;
  width_ = rect_.right - rect_.left;
  height_ = rect_.bottom - rect_.top;
  // Counted in pixels, as the typed GetRow methods add it to a typed pointer; row_bytes_ is the
  // step in bytes.
  stride_ = image->GetRowStride();
  row_bytes_ = image->GetStoredRowBytes();
  bytes_per_pixel_ = image->GetBytesPerPixel();
  image_ = image;
  valid_ = 1;
}

CImNavBase::~CImNavBase() { Detach(); }

// Clears valid_ whatever the unlock answers, so a second call, or the destructor after an explicit
// call, does nothing and answers success. The width and height keep their old values, so loops
// must not run on a detached navigator.
ResultCode CImNavBase::Detach() {
  ResultCode result = kResultSuccess;
  if (valid_ != 0) {
    if (rect_given_ != nullptr) {
      const Point at{rect_given_->left, rect_given_->top};
      result = image_->UnlockPixels(&at);
    } else {
      result = image_->UnlockPixels(nullptr);
    }
  }
  image_ = nullptr;
  row_ = nullptr;
  rect_given_ = nullptr;
  valid_ = 0;
  return result;
}

// ---------------------------------------------------------------------------
// CImNav

CImNav::~CImNav() = default;

void CImNav::Fill(CPixel colour) {
  // Filled row by row because the stride may be larger than the width; pixels beyond the width are
  // left alone.
  for (int32_t y = 0; y < height_; ++y) std::fill_n(GetRow(y), width_, colour);
}

ResultCode RollNavigatorPixels(CImNav& nav, int32_t dx, int32_t dy) {
  const int32_t width = nav.GetWidth();
  const int32_t height = nav.GetHeight();
  if (nav.IsValid() == 0 || width <= 0 || height <= 0) return kResultSuccess;
  // Brings any shift into 0 to width - 1: for width 5 and dx -7, the remainder -2 plus 5 gives 3,
  // and three to the right is the same as seven to the left.
  const int32_t sx = ((dx % width) + width) % width;
  const int32_t sy = ((dy % height) + height) % height;
  if (sx == 0 && sy == 0) return kResultSuccess;
  // A copy of the whole area, so that every row lands from its old place.
  vCArray<CPixel> copy;
  const int64_t count = static_cast<int64_t>(width) * height;
  // Nothing has been written to the image yet, so a failure here leaves it unchanged.
  if (count > 0x7FFFFFFF || copy.SetCount(static_cast<int32_t>(count)) != kResultSuccess) return kResultOutOfMemory;
  for (int32_t y = 0; y < height; ++y) std::copy_n(nav.GetRow(y), width, copy.data + static_cast<intptr_t>(y) * width);
  for (int32_t y = 0; y < height; ++y) {
    const CPixel* from = copy.data + static_cast<intptr_t>(y) * width;
    CPixel* to = nav.GetRow((y + sy) % height);
    // With width 5 and sx 2, pixels 0 to 2 go to columns 2 to 4, and the next copy puts pixels 3
    // and 4 in columns 0 and 1.
    std::copy_n(from, width - sx, to + sx);
    std::copy_n(from + (width - sx), sx, to);
  }
  copy.Free();
  return kResultSuccess;
}

int32_t CImNav::HasTransparency() const {
  for (int32_t y = 0; y < height_; ++y) {
    const CPixel* row = GetRow(y);
    for (int32_t x = 0; x < width_; ++x) {
      if (PixelAlpha(row[x]) < 255) return 1;
    }
  }
  return 0;
}

void CImNav::SetAlpha(uint32_t alpha) {
  // Only the low 8 bits count, so 256 acts as 0.
  const CPixel top = (alpha & 0xFF) << 24;
  for (int32_t y = 0; y < height_; ++y) {
    CPixel* row = GetRow(y);
    for (int32_t x = 0; x < width_; ++x) row[x] = (row[x] & 0x00FFFFFF) | top;
  }
}

CPixel* CImNav::Sample(CPixel* out, int32_t x, int32_t y) const {
  const int32_t xi = CellOf(x);
  const int32_t yi = CellOf(y);
  // Cell -1 is let through because its right or lower neighbours are the area's first column or
  // row; this makes the edges fade out over one pixel.
  if (xi < -1 || xi >= width_ || yi < -1 || yi >= height_) {
    *out = 0;
    return out;
  }
  const auto at = [this](int32_t cx, int32_t cy) -> CPixel {
    return (cx >= 0 && cx < width_ && cy >= 0 && cy < height_) ? GetRow(cy)[cx] : 0;
  };
  *out = BilinearARGB(at(xi, yi), at(xi + 1, yi), at(xi, yi + 1), at(xi + 1, yi + 1),
                      static_cast<uint32_t>(FractionOf(x)), static_cast<uint32_t>(FractionOf(y)));
  return out;
}

CPixel* CImNav::SampleWrapped(CPixel* out, int32_t x, int32_t y) const {
  // Must come before WrapCell, which divides by the size.
  if (width_ <= 0 || height_ <= 0) {
    *out = 0;
    return out;
  }
  const int32_t xi = WrapCell(x, width_);
  const int32_t yi = WrapCell(y, height_);
  // In an area one pixel wide, the neighbour is the same column again.
  const int32_t xn = xi + 1 == width_ ? 0 : xi + 1;
  const int32_t yn = yi + 1 == height_ ? 0 : yi + 1;
  const CPixel* top = GetRow(yi);
  const CPixel* bottom = GetRow(yn);
  *out = BilinearARGB(top[xi], top[xn], bottom[xi], bottom[xn], static_cast<uint32_t>(FractionOf(x)),
                      static_cast<uint32_t>(FractionOf(y)));
  return out;
}

// ---------------------------------------------------------------------------
// CImNav8

CImNav8::~CImNav8() = default;

void CImNav8::Fill(uint8_t value) {
  for (int32_t y = 0; y < height_; ++y) std::fill_n(GetRow(y), width_, value);
}

uint8_t CImNav8::SampleAnywhere(int32_t x, int32_t y) const {
  const int32_t xi = CellOf(x);
  const int32_t yi = CellOf(y);
  if (xi < -1 || xi >= width_ || yi < -1 || yi >= height_) return 0;
  const auto at = [this](int32_t cx, int32_t cy) -> int32_t {
    return (cx >= 0 && cx < width_ && cy >= 0 && cy < height_) ? GetRow(cy)[cx] : 0;
  };
  return static_cast<uint8_t>(
      Bilerp8(at(xi, yi), at(xi + 1, yi), at(xi, yi + 1), at(xi + 1, yi + 1), FractionOf(x), FractionOf(y)));
}

uint8_t CImNav8::SampleWrapped(int32_t x, int32_t y) const {
  if (width_ <= 0 || height_ <= 0) return 0;
  const int32_t xi = WrapCell(x, width_);
  const int32_t yi = WrapCell(y, height_);
  const int32_t xn = xi + 1 == width_ ? 0 : xi + 1;
  const int32_t yn = yi + 1 == height_ ? 0 : yi + 1;
  const uint8_t* top = GetRow(yi);
  const uint8_t* bottom = GetRow(yn);
  return static_cast<uint8_t>(Bilerp8(top[xi], top[xn], bottom[xi], bottom[xn], FractionOf(x), FractionOf(y)));
}

// ---------------------------------------------------------------------------
// CImNav16

CImNav16::~CImNav16() = default;

void CImNav16::Fill(uint16_t value) {
  for (int32_t y = 0; y < height_; ++y) std::fill_n(GetRow(y), width_, value);
}

void CImNav16::GetNeighbours(uint16_t* topLeft, uint16_t* topRight, uint16_t* bottomLeft, uint16_t* bottomRight,
                             int32_t column, int32_t row) const {
  *topLeft = *topRight = *bottomLeft = *bottomRight = 0;
  if (column < -1 || row < -1 || column >= width_ || row >= height_) return;
  // After the test above, one comparison per side is enough: for column -1 only the right-hand
  // neighbours are read.
  const bool left = column >= 0;
  const bool right = column + 1 < width_;
  if (row >= 0) {
    const uint16_t* r = GetRow(row);
    if (left) *topLeft = r[column];
    if (right) *topRight = r[column + 1];
  }
  if (row + 1 < height_) {
    const uint16_t* r = GetRow(row + 1);
    if (left) *bottomLeft = r[column];
    if (right) *bottomRight = r[column + 1];
  }
}

namespace {

// The byte sample of four 16-bit neighbours.
uint8_t ByteSample(uint16_t tl, uint16_t tr, uint16_t bl, uint16_t br, int32_t fx, int32_t fy, int32_t high) {
  if ((tl | tr | bl | br) == 0) return 0;
  const int shift = high != 0 ? 8 : 0;
  const auto byte = [shift](uint16_t v) { return static_cast<int32_t>((v >> shift) & 0xFF); };
  return static_cast<uint8_t>(Bilerp8(byte(tl), byte(tr), byte(bl), byte(br), fx, fy));
}

}  // namespace

uint8_t CImNav16::Sample(int32_t x, int32_t y, int32_t high) const {
  uint16_t tl, tr, bl, br;
  GetNeighbours(&tl, &tr, &bl, &br, CellOf(x), CellOf(y));
  return ByteSample(tl, tr, bl, br, FractionOf(x), FractionOf(y), high);
}

uint8_t CImNav16::SampleFloat(float x, float y, int32_t high) const {
  // Floor, since a plain conversion would put -0.25 in cell 0 instead of -1.
  const float cellX = std::floor(x);
  const float cellY = std::floor(y);
  // Positions outside the sampled neighbourhood (NaN among them) read as 0;
  // testing before the conversion keeps far-off floats from overflowing it.
  if (!(cellX >= -1.0f && cellX < static_cast<float>(width_)) ||
      !(cellY >= -1.0f && cellY < static_cast<float>(height_))) {
    return 0;
  }
  const int32_t column = static_cast<int32_t>(cellX);
  const int32_t row = static_cast<int32_t>(cellY);
  // Scaling by 255 keeps the weight within a byte even when the subtraction rounds up to 1.0, as
  // it does for a tiny negative x.
  const int32_t fx = static_cast<int32_t>(std::nearbyint((x - static_cast<float>(column)) * 255.0f));
  const int32_t fy = static_cast<int32_t>(std::nearbyint((y - static_cast<float>(row)) * 255.0f));
  uint16_t tl, tr, bl, br;
  GetNeighbours(&tl, &tr, &bl, &br, column, row);
  return ByteSample(tl, tr, bl, br, fx, fy, high);
}

uint16_t CImNav16::Sample16(int32_t x, int32_t y) const {
  uint16_t tl, tr, bl, br;
  GetNeighbours(&tl, &tr, &bl, &br, CellOf(x), CellOf(y));
  if ((tl | tr | bl | br) == 0) return 0;
  return static_cast<uint16_t>(Bilerp8(tl, tr, bl, br, FractionOf(x), FractionOf(y)));
}

uint16_t CImNav16::SamplePair(int32_t x, int32_t y) const {
  uint16_t tl, tr, bl, br;
  GetNeighbours(&tl, &tr, &bl, &br, CellOf(x), CellOf(y));
  if ((tl | tr | bl | br) == 0) return 0;
  const int32_t fx = FractionOf(x);
  const int32_t fy = FractionOf(y);
  // The bytes are mixed separately so that neither carries into the other. Halfway between 0x00FF
  // and 0x0100 the low byte lands near 0x80, whereas Sample16 stays next to the two values.
  const uint32_t high = static_cast<uint32_t>(Bilerp8(tl >> 8, tr >> 8, bl >> 8, br >> 8, fx, fy));
  const uint32_t low = static_cast<uint32_t>(Bilerp8(tl & 0xFF, tr & 0xFF, bl & 0xFF, br & 0xFF, fx, fy));
  return static_cast<uint16_t>(high << 8 | low);
}

// ---------------------------------------------------------------------------
// CImNav24

CImNav24::~CImNav24() = default;
