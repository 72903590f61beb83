// The readers of picture formats are not part of the program yet: until they
// are, nothing recognises any data.
#include "framework/imaging/image_format_dispatch.h"

ResultCode ReadImage(vCStream*, CImageBase*, ImageResolution*) { return kResultBadParameter; }
