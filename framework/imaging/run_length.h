#pragma once
// Run-length holding of images that are kept long and read seldom (widget
// pictures and masks, effect masks, stickers). The coding is an in-memory
// form only; it is never written to a file.
//
// CRLE holds 32-bit pixels, CRLE8 bytes. Each holds either a plain copy of
// the rows (coded flag 0) or the coding (coded flag 1):
//
//   32-bit coding, an array of words:
//     words 0 .. height-1   row table: the index of the first word of row y
//     runs, row after row (a run never crosses a row's end), each a header:
//       n (bit 31 clear, n >= 2), then one pixel:   a repeat run
//       n | 0x80000000 (n >= 1), then n pixels:     a literal run
//     one spare word, which the cursor reads when it steps past the last pixel.
//   8-bit coding, an array of bytes:
//     bytes 0 .. 4*height-1 row table of 32-bit byte offsets (machine order)
//     runs with a header byte: count 1 to 126 in bits 0-6, bit 7 literal
//     one spare byte.
//
// Readers do not decode: they place the cursor on a pixel and step it along
// the row (and on into the next row). One object has one cursor; readers on
// other threads each make a CRLEWrapper over the shared CRLE.
//
// In the 32-bit coding every alpha-0 pixel equals every other one, so a
// repeat run turns the colour of its transparent pixels into the first one's.
#include <cstdint>

#include "framework/core/mem_block.h"
#include "framework/core/result_codes.h"
#include "framework/imaging/pixel.h"

class CImage;
class CImage8;
class CImNav;
class CImNav8;

// Where a cursor stands: the element under it and the run it is in.
template <typename T>
struct RunCursor {
  T* at = nullptr;
  int32_t literal = 0;
  int32_t remaining = 0;
};

// The cursor and the shape shared by both forms: readers place the cursor
// with the form's own SeekPixel (the row tables differ) and step it here.
// A run header's top bit marks a literal run; the other bits count it.
template <typename T>
class RunLengthReader {
 public:
  using Cursor = RunCursor<T>;

  // The pixel under the cursor.
  T GetPixel() const { return *cursor_; }
  // Moves the cursor to the next pixel (of the row, or of the next row). A
  // header is read only where a run ends; past the image's last pixel the
  // step reads the spare element, whose value is never used.
  void StepPixel() {
    if (coded_ == 0) {
      ++cursor_;
    } else if (literal_ != 0) {
      ++cursor_;
      if (--remaining_ == 0) TakeHeader(cursor_);
    } else if (--remaining_ == 0) {
      TakeHeader(cursor_ + 1);
    }
  }
  T ReadPixel() {
    const T value = *cursor_;
    StepPixel();
    return value;
  }
  Cursor GetCursor() const { return {cursor_, literal_, remaining_}; }
  void SetCursor(const Cursor& cursor) {
    cursor_ = cursor.at;
    literal_ = cursor.literal;
    remaining_ = cursor.remaining;
  }

  int32_t GetWidth() const { return width_; }
  int32_t GetHeight() const { return height_; }
  int32_t IsCoded() const { return coded_; }

 protected:
  static constexpr int kTopBit = static_cast<int>(sizeof(T) * 8 - 1);

  // The run whose header is at the given element becomes the cursor's run;
  // the cursor moves onto its first value.
  void TakeHeader(T* header) {
    literal_ = static_cast<int32_t>(*header >> kTopBit);
    remaining_ = static_cast<int32_t>(*header & ((T{1} << kTopBit) - 1));
    cursor_ = header + 1;
  }
  // A new, plain form of the given size with no cursor.
  void StartForm(int32_t width, int32_t height) {
    width_ = width;
    height_ = height;
    coded_ = 0;
    cursor_ = nullptr;
    literal_ = remaining_ = 0;
  }

  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t coded_ = 0;
  T* cursor_ = nullptr;
  int32_t literal_ = 0;
  int32_t remaining_ = 0;
};

class CRLE : public CMemBlockT<CPixel>, public RunLengthReader<CPixel> {
 public:
  CRLE();
  ~CRLE() override;

  // Elements (words) the coding of the area would take, spare included, or
  // width x height when the coding would not save more than 10 words (always
  // so for areas 8 pixels wide or high, or less).
  int32_t EstimateSize(const CImNav& nav) const;
  int32_t EstimateImageSize(CImage* image) const;
  // A plain copy when the estimate is not below 80% of the plain size, else
  // the coding in a block of exactly the estimate. 5 when the block cannot be
  // had, 6 for an invalid navigator.
  ResultCode Encode(const CImNav& nav);
  ResultCode EncodeImage(CImage* image);
  // Writes the row table and the runs into the present block; 6 when they do
  // not fit.
  ResultCode EncodeRows(const CImNav& nav);

  // Places the cursor on pixel (x, y); y must be a row of the image. With
  // x >= width the cursor is left past the row.
  void SeekPixel(int32_t x, int32_t y);
};

class CRLE8 : public CMemBlockT<uint8_t>, public RunLengthReader<uint8_t> {
 public:
  CRLE8();
  ~CRLE8() override;

  // Bytes, as CRLE's estimate.
  int32_t EstimateSize(const CImNav8& nav) const;
  int32_t EstimateImageSize(CImage8* image) const;
  // One channel of a 32-bit area: alpha with the flag set, else the byte in
  // bits 8 to 15 (green, the value of a grey image).
  int32_t EstimateChannelSize(const CImNav& nav, int32_t alpha) const;

  ResultCode Encode8(const CImNav8& nav);
  ResultCode EncodeChannel(const CImNav& nav, int32_t alpha);
  ResultCode EncodeImage8(CImage8* image);
  ResultCode EncodeImage(CImage* image, int32_t alpha);
  ResultCode EncodeRows8(const CImNav8& nav);
  ResultCode EncodeChannelRows(const CImNav& nav, int32_t alpha);

  // A plain, zeroed buffer of width x height bytes; 5 when it cannot be had.
  ResultCode SetRaw(int32_t width, int32_t height);

  void SeekPixel(int32_t x, int32_t y);
};

// A second cursor over another CRLE's block, which it shares and never frees.
// The source must outlive the wrapper and stay unchanged while it is read.
class CRLEWrapper : public CRLE {
 public:
  explicit CRLEWrapper(const CRLE& source);
  ~CRLEWrapper() override;
};

// Bilinear reading of two rows of a run-length form (row 0 above, row 1
// below) that moves along the rows: a step of one pixel to the right reads
// one more pixel of each row; any other move seeks again. Columns and rows
// are clamped to the image, so the edges repeat.
template <typename Form, typename T>
class RunRowSampler {
 public:
  explicit RunRowSampler(Form* rle) : rle_(rle) {}

  void Seek(int32_t x, int32_t row0, int32_t row1) {
    x_ = x;
    const int32_t height = rle_->GetHeight();
    if (rle_->GetWidth() <= 0 || height <= 0) return;
    row_[0] = Clamp(row0, 0, height - 1);
    row_[1] = Clamp(row1, 0, height - 1);
    SeekRow(0, x);
    SeekRow(1, x);
  }

 protected:
  // Brings the four pixels around column x into pair_.
  void MoveTo(int32_t x) {
    // A sampler that was never placed has no cursors to move on.
    if (int64_t{x} == int64_t{x_} + 1 && cursor_[0].at != nullptr) {
      const int32_t width = rle_->GetWidth();
      for (int32_t i = 0; i < 2; ++i) {
        pair_[i][0] = pair_[i][1];
        if (x >= 0 && x < width - 1) {
          rle_->SetCursor(cursor_[i]);
          pair_[i][1] = rle_->ReadPixel();
          cursor_[i] = rle_->GetCursor();
        }
      }
      x_ = x;
    } else if (x != x_) {
      Seek(x, row_[0], row_[1]);
    }
  }

  T pair_[2][2] = {{0, 0}, {0, 0}};

 private:
  static int32_t Clamp(int32_t v, int32_t low, int32_t high) { return v < low ? low : (v > high ? high : v); }

  void SeekRow(int32_t index, int32_t x) {
    const int32_t width = rle_->GetWidth();
    rle_->SeekPixel(Clamp(x, 0, width - 1), row_[index]);
    pair_[index][0] = rle_->ReadPixel();
    pair_[index][1] = (x >= 0 && x < width - 1) ? rle_->ReadPixel() : pair_[index][0];
    cursor_[index] = rle_->GetCursor();
  }

  Form* rle_;
  typename Form::Cursor cursor_[2];
  int32_t x_ = 0;
  int32_t row_[2] = {0, 0};
};

// Channels are mixed one by one.
class CRLERowSampler : public RunRowSampler<CRLE, CPixel> {
 public:
  using RunRowSampler::RunRowSampler;
  // fx and fy are 0 to 255. Writes *out and answers out.
  CPixel* Sample(CPixel* out, int32_t x, int32_t fx, int32_t fy);
};

class CRLE8RowSampler : public RunRowSampler<CRLE8, uint8_t> {
 public:
  using RunRowSampler::RunRowSampler;
  uint8_t Sample(int32_t x, int32_t fx, int32_t fy);
};
