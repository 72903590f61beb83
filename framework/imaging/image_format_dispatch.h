#pragma once
// Reading a flat picture from a stream: the one entry that the image resources
// (and the readers of embedded previews) decode through. The picture is read
// from the stream's position into the image, which keeps its class and depth
// and is resized to the picture's size.
#include "framework/core/result_codes.h"

class vCStream;
class CImageBase;
struct ImageResolution;

// 6 when nothing recognises the data (the image is then untouched); otherwise
// the reader's result. The resolution, when asked for, is filled by readers
// that know one.
ResultCode ReadImage(vCStream* stream, CImageBase* image, ImageResolution* resolution);
