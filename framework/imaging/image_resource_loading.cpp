// Loading 32-bit and 8-bit images from the application's resource files.
//
// The resource files, their record walk and the image decoders are not part of
// the program yet. Until they are, every load behaves as it does when the
// application has no image file open: the resource seek answers 17 (no open
// file), unreported, and the image is left as it was.
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"

ResultCode CImage::GetFromRes(const vCString&, vCStream*, ResourceFileIndex*) { return kResultInvalidFile; }

ResultCode CImage::GetFromRes(int32_t, vCStream*, ResourceFileIndex*) { return kResultInvalidFile; }

ResultCode CImage8::GetFromRes(const vCString&, vCStream*, ResourceFileIndex*) { return kResultInvalidFile; }

ResultCode CImage8::GetFromRes(int32_t, vCStream*, ResourceFileIndex*) { return kResultInvalidFile; }
