#pragma once
// The program-wide gamma conversions between 8-bit colour channels and 12-bit
// linear light. Pixel code that mixes in linear light receives a pointer to the
// whole record as "the gamma table": the 256 16-bit entries come first and the
// 4096 bytes follow at once, with no gap, so the layout is part of the contract.
//
// The record is constant data, in place before any static initialiser runs, so
// code of any translation unit may use it at any time and from any thread.
#include <cstddef>
#include <cstdint>

struct GammaTable {
  // An 8-bit channel to a linear value 0 to 4095: round(4095 * (i / 255)^1.7).
  uint16_t toLinear[256];
  // A linear value 0 to 4095 back to an 8-bit channel: round(255 * (j / 4095)^(1 / 1.7)).
  uint8_t toChannel[4096];
};

static_assert(offsetof(GammaTable, toChannel) == 256 * sizeof(uint16_t));
static_assert(sizeof(GammaTable) == 256 * sizeof(uint16_t) + 4096);

extern const GammaTable ProgramGammaTable;

// The two halves of the program's table under their own names.
inline constexpr const uint16_t (&Gamma8To12)[256] = ProgramGammaTable.toLinear;
inline constexpr const uint8_t (&Gamma12To8)[4096] = ProgramGammaTable.toChannel;
