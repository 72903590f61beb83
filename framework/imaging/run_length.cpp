#include "framework/imaging/run_length.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "framework/imaging/channel_lerp.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

// Runs of the 32-bit coding have no practical limit; byte runs hold at most 126.
constexpr int32_t kWordRunLimit = INT32_MAX;
constexpr int32_t kByteRunLimit = 126;

// Two pixels are equal for run purposes when both are transparent, whatever
// their colours, or when the first is not and the words are identical.
struct PixelEqual {
  bool operator()(CPixel a, CPixel b) const { return PixelAlpha(a) == 0 ? PixelAlpha(b) == 0 : a == b; }
};
struct ByteEqual {
  bool operator()(uint8_t a, uint8_t b) const { return a == b; }
};

// One channel of a row of 32-bit pixels, read as bytes.
struct ChannelRow {
  const CPixel* pixels;
  int shift;
  uint8_t operator[](int32_t i) const { return static_cast<uint8_t>(pixels[i] >> shift); }
};

inline int ChannelShift(int32_t alpha) { return alpha != 0 ? 24 : 8; }

// Walks one row by the coding rules, calling emit(literal, start, count) for
// every run; stops early (false) when emit answers false.
template <int32_t Limit, typename Row, typename Equal, typename Emit>
inline bool WalkRow(const Row& row, int32_t width, Equal equal, Emit emit) {
  const int32_t last = width - 1;
  int32_t c = 0;
  while (c < width) {
    int32_t k = 1;
    if (c != last) {
      const auto first = row[c];
      while (c + k < width && k < Limit && equal(first, row[c + k])) ++k;
    }
    if (k >= 2) {
      if (!emit(false, c, k)) return false;
      c += k;
    } else {
      // A literal ends at, and includes, the first pixel that equals its
      // successor, or at the row's last pixel.
      int32_t n = 1;
      while (c + n - 1 != last && n < Limit && !equal(row[c + n - 1], row[c + n])) ++n;
      if (!emit(true, c, n)) return false;
      c += n;
    }
  }
  return true;
}

inline int32_t Saturate(int64_t v) { return v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v); }

// Elements of the coding, spare included, or the plain size when the coding
// would not save more than 10 elements. Stops walking as soon as the coding
// is known to save too little.
template <int32_t Limit, typename RowOf, typename Equal>
int64_t EstimateCoding(int32_t width, int32_t height, int64_t table, RowOf rowOf, Equal equal) {
  const int64_t raw = static_cast<int64_t>(width) * height;
  if (width <= 8 || height <= 8) return raw;
  const int64_t stop = raw - 10;
  int64_t b = table;
  if (b >= stop) return raw;
  for (int32_t y = 0; y < height; ++y) {
    const bool saves = WalkRow<Limit>(rowOf(y), width, equal, [&](bool literal, int32_t, int32_t n) {
      b += literal ? int64_t{n} + 1 : 2;
      return b < stop;
    });
    if (!saves) return raw;
  }
  // The block is sized by an int32 count.
  return b + 1 > INT32_MAX ? raw : b + 1;
}

// The coding is kept only when it saves at least a fifth of the plain size.
inline int64_t CodingLimit(int64_t raw) {
  return static_cast<int64_t>(std::nearbyint(static_cast<float>(raw) * 0.8f));
}

// Writes the row table and the runs into out[0 .. size); 6 when a run would
// not fit. The spare element after the last run is cleared.
template <int32_t Limit, uint32_t LiteralBit, typename E, typename RowOf, typename Equal, typename TableWrite>
ResultCode CodeRows(E* out, int64_t size, int32_t width, int32_t height, int64_t table, RowOf rowOf, Equal equal,
                    TableWrite writeTable) {
  if (table > size) return kResultBadParameter;
  int64_t o = table;
  for (int32_t y = 0; y < height; ++y) {
    writeTable(out, y, o);
    const auto row = rowOf(y);
    const bool fits = WalkRow<Limit>(row, width, equal, [&](bool literal, int32_t c, int32_t n) {
      const int64_t needed = literal ? int64_t{n} + 1 : 2;
      if (size - o < needed) return false;
      if (literal) {
        out[o++] = static_cast<E>(static_cast<uint32_t>(n) | LiteralBit);
        for (int32_t i = 0; i < n; ++i) out[o++] = static_cast<E>(row[c + i]);
      } else {
        out[o++] = static_cast<E>(n);
        out[o++] = static_cast<E>(row[c]);
      }
      return true;
    });
    if (!fits) return kResultBadParameter;
  }
  if (o < size) out[o] = 0;
  return kResultSuccess;
}

// Keeps a plain copy of the rows when the coding would not save a fifth of
// the plain size, else sizes the block for exactly the coding and has it
// written.
template <typename Form, typename CopyRow, typename Code>
ResultCode PlainOrCoded(Form* form, int32_t width, int32_t height, int64_t estimate, CopyRow copyRow, Code code) {
  const int64_t raw = static_cast<int64_t>(width) * height;
  if (estimate >= CodingLimit(raw)) {
    if (raw > INT32_MAX || !form->SetSize(static_cast<int32_t>(raw), 1)) return kResultOutOfMemory;
    for (int32_t y = 0; y < height && width > 0; ++y) copyRow(form->data + static_cast<int64_t>(y) * width, y);
    return kResultSuccess;
  }
  if (!form->SetSize(static_cast<int32_t>(estimate), 0)) return kResultOutOfMemory;
  return code();
}

// Finds pixel x in the runs of one row starting at p. Counts come from the
// low bits of each header, the literal flag from the top bit.
template <uint32_t LiteralBit, typename E>
inline void SeekInRow(E* p, int32_t width, int32_t x, E** cursor, int32_t* literal, int32_t* remaining) {
  int64_t passed = 0;
  while (passed < width) {
    const uint32_t header = *p;
    const bool isLiteral = (header & LiteralBit) != 0;
    const int64_t n = header & (LiteralBit - 1);
    if (x < passed + n) {
      *remaining = static_cast<int32_t>(passed + n - x);
      *literal = isLiteral ? 1 : 0;
      *cursor = isLiteral ? p + (x - passed) + 1 : p + 1;
      return;
    }
    passed += n;
    p += isLiteral ? n + 1 : 2;
  }
  *cursor = p;
  *literal = 0;
  *remaining = 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// CRLE

CRLE::CRLE() = default;

CRLE::~CRLE() = default;

int32_t CRLE::EstimateSize(const CImNav& nav) const {
  return Saturate(EstimateCoding<kWordRunLimit>(
      nav.GetWidth(), nav.GetHeight(), nav.GetHeight(), [&nav](int32_t y) { return nav.GetRow(y); },
      PixelEqual{}));
}

int32_t CRLE::EstimateImageSize(CImage* image) const {
  CImNav nav(image);
  if (nav.IsValid() == 0) {
    return image == nullptr ? 0 : Saturate(static_cast<int64_t>(image->GetWidth()) * image->GetHeight());
  }
  return EstimateSize(nav);
}

ResultCode CRLE::Encode(const CImNav& nav) {
  if (nav.IsValid() == 0) return kResultBadParameter;
  const int32_t width = nav.GetWidth();
  const int32_t height = nav.GetHeight();
  StartForm(width, height);
  const int64_t estimate = EstimateCoding<kWordRunLimit>(
      width, height, height, [&nav](int32_t y) { return nav.GetRow(y); }, PixelEqual{});
  return PlainOrCoded(
      this, width, height, estimate,
      [&nav, width](CPixel* out, int32_t y) { std::memcpy(out, nav.GetRow(y), static_cast<size_t>(width) * 4); },
      [this, &nav] { return EncodeRows(nav); });
}

ResultCode CRLE::EncodeImage(CImage* image) {
  CImNav nav(image);
  if (nav.IsValid() == 0) return kResultOutOfMemory;
  return Encode(nav);
}

ResultCode CRLE::EncodeRows(const CImNav& nav) {
  if (nav.IsValid() == 0) return kResultBadParameter;
  width_ = nav.GetWidth();
  height_ = nav.GetHeight();
  coded_ = 0;
  const ResultCode result = CodeRows<kWordRunLimit, 0x80000000u>(
      data, size, width_, height_, height_, [&nav](int32_t y) { return nav.GetRow(y); }, PixelEqual{},
      [](CPixel* out, int32_t y, int64_t index) { out[y] = static_cast<CPixel>(index); });
  if (result == kResultSuccess) coded_ = 1;
  return result;
}

void CRLE::SeekPixel(int32_t x, int32_t y) {
  if (coded_ == 0) {
    cursor_ = data + static_cast<int64_t>(y) * width_ + x;
    return;
  }
  SeekInRow<0x80000000u>(data + data[y], width_, x, &cursor_, &literal_, &remaining_);
}

// ---------------------------------------------------------------------------
// CRLE8

namespace {

void WriteByteTable(uint8_t* out, int32_t y, int64_t offset) {
  const uint32_t value = static_cast<uint32_t>(offset);
  std::memcpy(out + static_cast<int64_t>(y) * 4, &value, 4);
}

}  // namespace

CRLE8::CRLE8() = default;

CRLE8::~CRLE8() = default;

int32_t CRLE8::EstimateSize(const CImNav8& nav) const {
  return Saturate(EstimateCoding<kByteRunLimit>(
      nav.GetWidth(), nav.GetHeight(), int64_t{4} * nav.GetHeight(), [&nav](int32_t y) { return nav.GetRow(y); },
      ByteEqual{}));
}

int32_t CRLE8::EstimateImageSize(CImage8* image) const {
  CImNav8 nav(image);
  if (nav.IsValid() == 0) {
    return image == nullptr ? 0 : Saturate(static_cast<int64_t>(image->GetWidth()) * image->GetHeight());
  }
  return EstimateSize(nav);
}

int32_t CRLE8::EstimateChannelSize(const CImNav& nav, int32_t alpha) const {
  const int shift = ChannelShift(alpha);
  return Saturate(EstimateCoding<kByteRunLimit>(
      nav.GetWidth(), nav.GetHeight(), int64_t{4} * nav.GetHeight(),
      [&nav, shift](int32_t y) { return ChannelRow{nav.GetRow(y), shift}; }, ByteEqual{}));
}

ResultCode CRLE8::Encode8(const CImNav8& nav) {
  if (nav.IsValid() == 0) return kResultBadParameter;
  const int32_t width = nav.GetWidth();
  const int32_t height = nav.GetHeight();
  StartForm(width, height);
  const int64_t estimate = EstimateCoding<kByteRunLimit>(
      width, height, int64_t{4} * height, [&nav](int32_t y) { return nav.GetRow(y); }, ByteEqual{});
  return PlainOrCoded(
      this, width, height, estimate,
      [&nav, width](uint8_t* out, int32_t y) { std::memcpy(out, nav.GetRow(y), static_cast<size_t>(width)); },
      [this, &nav] { return EncodeRows8(nav); });
}

ResultCode CRLE8::EncodeChannel(const CImNav& nav, int32_t alpha) {
  if (nav.IsValid() == 0) return kResultBadParameter;
  const int32_t width = nav.GetWidth();
  const int32_t height = nav.GetHeight();
  const int shift = ChannelShift(alpha);
  StartForm(width, height);
  const int64_t estimate = EstimateCoding<kByteRunLimit>(
      width, height, int64_t{4} * height, [&nav, shift](int32_t y) { return ChannelRow{nav.GetRow(y), shift}; },
      ByteEqual{});
  return PlainOrCoded(
      this, width, height, estimate,
      [&nav, width, shift](uint8_t* out, int32_t y) {
        const CPixel* row = nav.GetRow(y);
        for (int32_t x = 0; x < width; ++x) out[x] = static_cast<uint8_t>(row[x] >> shift);
      },
      [this, &nav, alpha] { return EncodeChannelRows(nav, alpha); });
}

ResultCode CRLE8::EncodeImage8(CImage8* image) {
  CImNav8 nav(image);
  if (nav.IsValid() == 0) return kResultOutOfMemory;
  return Encode8(nav);
}

ResultCode CRLE8::EncodeImage(CImage* image, int32_t alpha) {
  CImNav nav(image);
  if (nav.IsValid() == 0) return kResultOutOfMemory;
  return EncodeChannel(nav, alpha);
}

ResultCode CRLE8::EncodeRows8(const CImNav8& nav) {
  if (nav.IsValid() == 0) return kResultBadParameter;
  width_ = nav.GetWidth();
  height_ = nav.GetHeight();
  coded_ = 0;
  const ResultCode result = CodeRows<kByteRunLimit, 0x80u>(
      data, size, width_, height_, int64_t{4} * height_, [&nav](int32_t y) { return nav.GetRow(y); }, ByteEqual{},
      WriteByteTable);
  if (result == kResultSuccess) coded_ = 1;
  return result;
}

ResultCode CRLE8::EncodeChannelRows(const CImNav& nav, int32_t alpha) {
  if (nav.IsValid() == 0) return kResultBadParameter;
  const int shift = ChannelShift(alpha);
  width_ = nav.GetWidth();
  height_ = nav.GetHeight();
  coded_ = 0;
  const ResultCode result = CodeRows<kByteRunLimit, 0x80u>(
      data, size, width_, height_, int64_t{4} * height_,
      [&nav, shift](int32_t y) { return ChannelRow{nav.GetRow(y), shift}; }, ByteEqual{}, WriteByteTable);
  if (result == kResultSuccess) coded_ = 1;
  return result;
}

ResultCode CRLE8::SetRaw(int32_t width, int32_t height) {
  coded_ = 0;
  cursor_ = nullptr;
  literal_ = remaining_ = 0;
  const int64_t raw = static_cast<int64_t>(width) * height;
  if (width < 0 || height < 0 || raw > INT32_MAX || !SetSize(static_cast<int32_t>(raw), 1)) {
    return kResultOutOfMemory;
  }
  width_ = width;
  height_ = height;
  return kResultSuccess;
}

void CRLE8::SeekPixel(int32_t x, int32_t y) {
  if (coded_ == 0) {
    cursor_ = data + static_cast<int64_t>(y) * width_ + x;
    return;
  }
  uint32_t offset;
  std::memcpy(&offset, data + static_cast<int64_t>(y) * 4, 4);
  SeekInRow<0x80u>(data + offset, width_, x, &cursor_, &literal_, &remaining_);
}

// ---------------------------------------------------------------------------
// CRLEWrapper

CRLEWrapper::CRLEWrapper(const CRLE& source) {
  // Read-only sharing: nothing here writes through the block.
  size = source.size;
  data = source.data;
  width_ = source.GetWidth();
  height_ = source.GetHeight();
  coded_ = source.IsCoded();
}

CRLEWrapper::~CRLEWrapper() {
  data = nullptr;
  size = 0;
}

// ---------------------------------------------------------------------------
// Row samplers

CPixel* CRLERowSampler::Sample(CPixel* out, int32_t x, int32_t fx, int32_t fy) {
  MoveTo(x);
  *out = BilerpChannels(pair_[0][0], pair_[0][1], pair_[1][0], pair_[1][1], fx, fy);
  return out;
}

uint8_t CRLE8RowSampler::Sample(int32_t x, int32_t fx, int32_t fy) {
  MoveTo(x);
  return static_cast<uint8_t>(Bilerp8(pair_[0][0], pair_[0][1], pair_[1][0], pair_[1][1], fx, fy));
}
