#pragma once
// The unit of paint: one 8-byte cell per canvas pixel of a paint layer.
//
// Tiles, page files and plane streams hold cells as raw bytes, so the layout
// is fixed: bytes 0-3 the colour word 0xAARRGGBB (little-endian: blue, green,
// red, alpha), bytes 4-5 the paint height, byte 6 the gloss with the cell's
// flag in bit 0, byte 7 the metal amount. The last four bytes are often read
// as one second word: zero there means no height, gloss, flag or metal.
//
// A cell is empty when its alpha is 0 and its second word is 0; an empty cell
// and a cell of a missing tile both mean "no paint". A transparent cell that
// still carries height, gloss, flag or metal is not empty.
//
// Gloss is always handled as the even value gloss & 0xFE. The operations keep
// the destination's flag, except where a whole cell is copied (Assign, Blend
// at 255, the copies of CompositeOver), and Interpolate, which takes a
// weighted vote of its four cells. They never set the flag from nothing.
//
// The operations are pure integer arithmetic on their arguments and the
// program's gamma tables; their rounding is exact, because painted results,
// undo data and files depend on it. Cells carry no lock: a cell is written
// only by the thread that owns its row of its tile at the time.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "framework/imaging/pixel.h"

struct CPaintCell {
  uint32_t colour;  // 0xAARRGGBB; alpha 0 means no paint here
  uint16_t height;  // relief of the paint surface
  uint8_t gloss;    // bits 1-7 the gloss value, bit 0 the flag
  uint8_t metal;    // 0..254 for paint laid from a colour's metal setting

  // Bytes 4-7 as one word, in the cell's own byte order.
  uint32_t GetSecondWord() const {
    uint32_t word;
    std::memcpy(&word, reinterpret_cast<const unsigned char*>(this) + 4, sizeof word);
    return word;
  }
  void SetSecondWord(uint32_t word) { std::memcpy(reinterpret_cast<unsigned char*>(this) + 4, &word, sizeof word); }

  uint8_t GetGlossValue() const { return gloss & 0xFE; }
  // Keeps the flag; bit 0 of the value is dropped.
  void SetGlossValue(uint32_t value) { gloss = static_cast<uint8_t>((value & 0xFE) | (gloss & 1)); }
  uint8_t GetFlag() const { return gloss & 1; }
  // Any non-zero value sets the flag.
  void SetFlag(uint32_t on) { gloss = static_cast<uint8_t>((gloss & 0xFE) | (on != 0 ? 1 : 0)); }

  // All eight bytes.
  void Assign(const CPaintCell& other) { *this = other; }

  int32_t IsEmpty() const { return colour <= 0x00FFFFFF && GetSecondWord() == 0 ? 1 : 0; }

  // Moves this cell toward the source by the opacity 0..255: 0 changes
  // nothing, 255 (and anything above) copies the whole source.
  void Blend(CPaintCell source, uint32_t opacity);

  // The bilinear mix of four cells: c00 at (x, y), c10 at (x + 1, y), c01 at
  // (x, y + 1), c11 at (x + 1, y + 1); wx and wy are the weights 0..255
  // toward x + 1 and y + 1. The four may include this cell.
  CPaintCell& Interpolate(CPaintCell c00, CPaintCell c10, CPaintCell c01, CPaintCell c11, uint32_t wx,
                          uint32_t wy);

  // Lays paint of one colour over this cell in linear light, its alpha the
  // strength, and moves gloss and metal toward their targets. The height never
  // changes.
  void ApplyPaint(CPixel paint, uint8_t glossTarget, uint8_t metalTarget);

  // Composites a whole source cell over this one by the source's alpha,
  // without gamma.
  void CompositeOver(CPaintCell source);
};

static_assert(sizeof(CPaintCell) == 8);
static_assert(std::is_trivially_copyable_v<CPaintCell> && std::is_standard_layout_v<CPaintCell>);
static_assert(offsetof(CPaintCell, height) == 4 && offsetof(CPaintCell, gloss) == 6 &&
              offsetof(CPaintCell, metal) == 7);

// The rounded 8-bit step of the canvas model: from moved toward to by w/256,
// rounding to nearest. Products are unsigned 32-bit.
inline uint32_t CellStep(uint32_t from, uint32_t to, uint32_t w) {
  if (to >= from) return from + (((to - from) * w + 127) >> 8);
  return from - (((from - to) * w + 127) >> 8);
}

// The same without the rounding term.
inline uint32_t CellStepTruncated(uint32_t from, uint32_t to, uint32_t w) {
  if (to >= from) return from + (((to - from) * w) >> 8);
  return from - (((from - to) * w) >> 8);
}
