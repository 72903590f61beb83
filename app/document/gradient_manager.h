#pragma once
// CGradientManager: the program's gradients, owned by the backbone. This is its
// least form: it has no gradient list and answers no message. The gradient
// model, its files and resources come with the colour and gradient subsystem.
//
// Main thread only.
#include <cstdint>

#include "framework/core/cmd_target.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class CImage;
class vCStream;

// One gradient. Its model and its file come with the colour and gradient
// subsystem; until then a gradient has only its name, and no gradient file
// can be read, written or drawn.
class CTNGradient : public vCBaseObject {
 public:
  CTNGradient() = default;
  virtual ~CTNGradient() = default;
  // Reads a gradient file from the stream: 10 until gradients are kept.
  virtual ResultCode ReadFile(vCStream* stream) {
    (void)stream;
    return kResultNotImplemented;
  }
  // Writes a gradient file from the stream's start: 10 until gradients are kept.
  virtual ResultCode WriteFile(vCStream* stream) const {
    (void)stream;
    return kResultNotImplemented;
  }
  // The colour ramp into the image, over the width (the other gradient, when
  // given, mixed in); 10 until gradients are kept.
  virtual ResultCode RenderRamp(CImage* image, int32_t width, const CTNGradient* other, int32_t flag) const {
    (void)image;
    (void)width;
    (void)other;
    (void)flag;
    return kResultNotImplemented;
  }
  void SetName(const vCString& name) { name_ = name; }
  const vCString& GetName() const { return name_; }

 private:
  vCString name_;
};

// Frees what the gradient holds and the gradient.
inline void DestroyGradient(CTNGradient* gradient) { delete gradient; }

// The gradient file's header text (chunk 100 of a gradient file).
inline constexpr char16_t kGradientFileHeader[] = u"Tintora Gradient File";
inline constexpr uint32_t kGradientFileHeaderTag = 100;
// The stream's chunks, from its position, hold the gradient file's header
// (its text trimmed, in any letter case); the stream is rewound.
bool IsGradientFile(vCStream* stream);

class CGradientManager : public vCCmdTarget {
 public:
  CGradientManager() = default;
  ~CGradientManager() override = default;
  CGradientManager(const CGradientManager&) = delete;
  CGradientManager& operator=(const CGradientManager&) = delete;

  // The gradient list and the gradient resources.
  ResultCode Initialise() { return kResultSuccess; }
};
