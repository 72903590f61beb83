#pragma once
// CGradientManager: the program's gradients, owned by the backbone. This is its
// least form: it has no gradient list and answers no message. The gradient
// model, its files and resources come with the colour and gradient subsystem.
//
// Main thread only.
#include "framework/core/cmd_target.h"
#include "framework/core/result_codes.h"

class vCStream;

// One gradient. Its model and its file come with the colour and gradient
// subsystem; until then no gradient file can be read.
class CTNGradient : public vCBaseObject {
 public:
  CTNGradient() = default;
  virtual ~CTNGradient() = default;
  // Reads a gradient file from the stream: 10 until gradients are kept.
  virtual ResultCode ReadFile(vCStream* stream) {
    (void)stream;
    return kResultNotImplemented;
  }
};

// Frees what the gradient holds and the gradient.
inline void DestroyGradient(CTNGradient* gradient) { delete gradient; }

class CGradientManager : public vCCmdTarget {
 public:
  CGradientManager() = default;
  ~CGradientManager() override = default;
  CGradientManager(const CGradientManager&) = delete;
  CGradientManager& operator=(const CGradientManager&) = delete;

  // The gradient list and the gradient resources.
  ResultCode Initialise() { return kResultSuccess; }
};
