// Run-length holding of 32-bit and 8-bit images.
//
// The run-length coder is not part of the program yet, so images are never
// held compressed: Compress keeps the pixels plain and answers 0 (as it does for
// an image that would not shrink), IsCompressed answers 0 and Decompress has
// nothing to do. The compressed-form pointers therefore stay null. When the
// coder arrives, these operations and the deletion of the compressed forms
// move to it.
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"

ResultCode CImage::Compress() { return kResultSuccess; }

int32_t CImage::IsCompressed() const { return 0; }

ResultCode CImage::Decompress() { return kResultSuccess; }

void CImage::DeleteCompressedForm() { compressed_ = nullptr; }

ResultCode CImage8::Compress() { return kResultSuccess; }

int32_t CImage8::IsCompressed() const { return 0; }

ResultCode CImage8::Decompress() { return kResultSuccess; }

void CImage8::DeleteCompressedForm() { compressed_ = nullptr; }
