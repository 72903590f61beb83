#pragma once
// CGradientManager: the program's gradients, owned by the backbone. This is its
// least form: it has no gradient list and answers no message. The gradient
// model, its files and resources come with the colour and gradient subsystem.
//
// Main thread only.
#include "framework/core/cmd_target.h"
#include "framework/core/result_codes.h"

class CGradientManager : public vCCmdTarget {
 public:
  CGradientManager() = default;
  ~CGradientManager() override = default;
  CGradientManager(const CGradientManager&) = delete;
  CGradientManager& operator=(const CGradientManager&) = delete;

  // The gradient list and the gradient resources.
  ResultCode Initialise() { return kResultSuccess; }
};
