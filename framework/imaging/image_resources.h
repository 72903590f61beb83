#pragma once
// Images of the framework resource files, and the images shared through the
// application's image pool (pool 1).
//
// An image resource ('imag', for 32-bit and 8-bit images alike) holds a 32-bit
// byte count and that many bytes of an image file in any format the image
// reader knows. A load that names no stream, or names the application's main
// resource file, reads from the application's image file (the one chosen for
// the user-interface scale) with that file's index instead; any other stream is
// read as given, with the caller's index.
//
// The GetFromRes operations of CImage and CImage8 do the loading. A resource
// that is not found (22) or a stream that is not open (17) is answered quietly;
// a failed size read or failed data are reported (23) and answered.
//
// A shared image belongs to pool 1 from the moment it is added: callers never
// delete it. The pool holds images of both depths under the same kind of ids
// and names; a shared look-up takes only an image of the depth it hands out.
// Main thread only.
#include <cstdint>

#include "framework/core/wide_string.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"

class vCStream;
class ResourceFileIndex;

// A new image loaded by name or id, not pooled; null when memory runs out or
// the load fails (the image is then deleted).
CImage* NewImageFromResourceName(const vCString& name, vCStream* stream, ResourceFileIndex* index);
CImage* NewImageFromResource(int32_t id, vCStream* stream, ResourceFileIndex* index);
// The same for 8-bit images, which start with 10 x 10 pixels before the load
// sizes them.
CImage8* NewImage8FromResourceName(const vCString& name, vCStream* stream, ResourceFileIndex* index);
CImage8* NewImage8FromResource(int32_t id, vCStream* stream, ResourceFileIndex* index);

// The shared image of that id: the 32-bit (or 8-bit) image with the id in
// pool 1 when there is one; else a new image loaded by id and added to pool 1.
// Null when the load or the add fails (the new image is then deleted).
CImage* LoadImageResource(int32_t id, vCStream* stream, ResourceFileIndex* index);
CImage8* LoadImage8Resource(int32_t id, vCStream* stream, ResourceFileIndex* index);
