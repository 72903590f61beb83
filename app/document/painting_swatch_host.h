#pragma once
// The keeper of the painting's local swatches, which the painting files write
// and read as chunk 0xFF00308F (a swatch body). The user interface registers
// one while it lives; without one the chunk is neither written nor read.
#include "framework/core/result_codes.h"

class vCStream;

class CPaintingSwatchHost {
 public:
  // Writes the whole chunk, or nothing when there are no local swatches.
  virtual ResultCode WritePaintingSwatches(vCStream* stream) = 0;
  // The chunk's payload, as a stream of its own at its start.
  virtual ResultCode ReadPaintingSwatches(vCStream* body) = 0;

 protected:
  ~CPaintingSwatchHost() = default;
};
CPaintingSwatchHost* GetPaintingSwatchHost();
void SetPaintingSwatchHost(CPaintingSwatchHost* host);
