/*
 * Sets up the 8-, 16-, 24- and 64-bit images: each constructor fixes the depth in bits_per_pixel_,
 * and the sized ones then allocate through the base. The 8-bit image also owns a compressed form,
 * which goes whenever its pixels are freed. Loads from the resources are turned down here for the
 * three deeper images.
 */
#include "framework/imaging/image_depths.h"

#include "framework/core/error_report.h"

CImage8::CImage8() : CImageBase(0) { bits_per_pixel_ = 8; }

CImage8::CImage8(int32_t width, int32_t height) : CImage8() { Allocate(width, height); }

CImage8::~CImage8() { DeleteCompressedForm(); }

// Both forms go together, so no run-length copy outlives the pixels it stands for.
void CImage8::FreePixels() {
  DeleteCompressedForm();
  CImageBase::FreePixels();
}

CImage16::CImage16(int32_t dib) : CImageBase(dib) { bits_per_pixel_ = 16; }

CImage16::CImage16(int32_t width, int32_t height, int32_t dib) : CImage16(dib) { Allocate(width, height); }

CImage16::~CImage16() = default;

ResultCode CImage16::GetFromRes(const vCString&, vCStream*, ResourceFileIndex*) {
  // The report is the only sign that nothing was loaded, since the returned code is success.
  ReportError(kResultNotImplemented, vCString(u"CImage16::GetFromRes"));
  return kResultSuccess;
}

ResultCode CImage16::GetFromRes(int32_t, vCStream*, ResourceFileIndex*) {
  ReportError(kResultNotImplemented, vCString(u"CImage16::GetFromRes"));
  return kResultSuccess;
}

CImage24::CImage24(int32_t dib) : CImageBase(dib) { bits_per_pixel_ = 24; }

CImage24::~CImage24() = default;

int32_t CImage24::GetRowBytes() const {
  // Adding 3 and clearing the two low bits rounds up to a multiple of 4: width 5 gives 15 + 3 =
  // 18, then 16. The 64-bit product cannot overflow for a large width.
  return static_cast<int32_t>((static_cast<int64_t>(width_) * 3 + 3) & ~int64_t{3});
}

ResultCode CImage24::GetFromRes(const vCString&, vCStream*, ResourceFileIndex*) {
  ReportError(kResultNotImplemented, vCString(u"CImage24::GetFromRes"));
  return kResultSuccess;
}

ResultCode CImage24::GetFromRes(int32_t, vCStream*, ResourceFileIndex*) {
  ReportError(kResultNotImplemented, vCString(u"CImage24::GetFromRes"));
  return kResultSuccess;
}

CImage64::CImage64(int32_t width, int32_t height) : CImageBase(0) {
  bits_per_pixel_ = 64;
  Allocate(width, height);
}

CImage64::~CImage64() = default;

ResultCode CImage64::GetFromRes(const vCString&, vCStream*, ResourceFileIndex*) { return kResultNotImplemented; }

ResultCode CImage64::GetFromRes(int32_t, vCStream*, ResourceFileIndex*) { return kResultNotImplemented; }
