#pragma once
// Shared pieces of the navigators' bulk cell copies: the field kinds of the
// sequential field writer and the fixed-point stepping of scaled copies.
#include <cstdint>

// The field of a cell that CPaintCellNav::WriteCellField writes.
enum CellFieldKind : int32_t {
  kCellFieldColour = 0,  // the whole 32-bit colour word
  kCellFieldHeight = 1,  // the low 16 bits into the 16-bit value
  kCellFieldFlag = 2,    // bit 0 into the flag, the gloss kept
  kCellFieldGloss = 3,   // bits 1-7 into the gloss, the flag kept
  kCellFieldMetal = 4,   // the low 8 bits into byte 7
};

// One axis of a scaled copy from `source` cells to `destination` cells:
// 16.16 step, whether it shrinks by 2 or more (box average), and where the
// bilinear positions start.
struct ResampleAxis {
  uint32_t step = 0;
  int32_t start = 0;
  int32_t count = 0;  // source cells

  ResampleAxis(int32_t source, int32_t destination)
      : step(static_cast<uint32_t>((static_cast<uint64_t>(source) << 16) / static_cast<uint64_t>(destination))),
        start(step < 0x8000 ? -0x8000 : static_cast<int32_t>(step) - 0x10000),
        count(source) {}

  bool Shrinks() const { return step >= 0x20000; }
  // The block of destination index j: [first, end).
  int32_t BlockFirst(int32_t j) const { return static_cast<int32_t>((static_cast<int64_t>(j) * step) >> 16); }
  int32_t BlockEnd(int32_t j) const {
    const int32_t first = BlockFirst(j);
    const int32_t end = static_cast<int32_t>((static_cast<int64_t>(j + 1) * step) >> 16);
    return end > first + 1 ? end : first + 1;
  }
  // The bilinear position of destination index j and its two neighbours,
  // clamped: before the first source cell both read index 0, at or past the
  // last both read the last.
  int64_t Position(int32_t j) const { return start + static_cast<int64_t>(j) * step; }
  void Neighbours(int32_t j, int32_t* i0, int32_t* i1) const {
    const int64_t position = Position(j);
    const int64_t whole = position >> 16;
    if (position < 0) {
      *i0 = *i1 = 0;
    } else if (whole >= count - 1) {
      *i0 = *i1 = count - 1;
    } else {
      *i0 = static_cast<int32_t>(whole);
      *i1 = *i0 + 1;
    }
  }
  uint32_t Fraction(int32_t j) const { return static_cast<uint32_t>((Position(j) >> 8) & 0xFF); }
};

// The smooth weight 0..255 of a 16-bit fraction: a smoothstep curve.
inline uint32_t SmoothWeight(uint32_t fraction) {
  const uint32_t f = fraction & 0xFFFF;
  return (((f * f) >> 16) * (0x18000u - f) * 2u) >> 24;
}
