#pragma once
// Whether a layer's paint is in memory, and bringing it in or sending it out
// to its page file. Every layer of the layer list answers these; a paint layer
// pages its cell map (and brings its effects up to date when it comes back),
// other layers keep nothing out of memory. LayerCellsGuard holds a layer
// resident through this interface for the length of an operation.
#include <cstdint>

#include "framework/core/result_codes.h"

class CLayerResidency {
 public:
  // 1 while the paint is in memory, 0 while it is out in its page file.
  virtual int32_t IsResident() = 0;
  // Both answer 0 when the paint is already where it is asked to be.
  virtual ResultCode PageIn() = 0;
  virtual ResultCode PageOut() = 0;

 protected:
  // Layers are destroyed through their own class tree, never through this.
  ~CLayerResidency() = default;
};
