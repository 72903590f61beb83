#pragma once
// Reading a flat picture from a stream: the entry that the image resources
// decode through. The picture is read from the stream's position into the
// image, which keeps its class and depth and is resized to the picture's size.
// Photoshop documents go to the PSD reader, every other format to the image
// codecs.
#include "framework/core/result_codes.h"

class vCStream;
class CImageBase;
struct ImageResolution;

// 6 when nothing recognises the data (the image is then untouched; the codecs
// recognise nothing before their type lists are built); otherwise the reader's
// result. The resolution, when asked for, is filled by the codecs; the PSD
// reader leaves it as it was.
ResultCode ReadImage(vCStream* stream, CImageBase* image, ImageResolution* resolution);
