// Image resources of the framework resource files and the image lists that
// name them: every entry the index knows loaded as a 32-bit and an 8-bit
// image, and as lists of both depths.
#include <algorithm>

#include "framework/core/file_types.h"
#include "framework/core/resource_file.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/image_list.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/picture_limit.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  BuildCodecTypeLists();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InputStream input(data, size);
  vCMemFile& stream = input.stream();
  ResourceFileIndex index;
  index.Read(&stream);
  if (fuzz::IndexHoldsHugePicture(stream, index)) return 0;
  const int32_t entries = std::min(index.GetCount(), 6);
  for (int32_t i = 0; i < entries; ++i) {
    const ResourceIndexEntry& entry = index.GetEntry(i);
    CImage image;
    image.GetFromRes(entry.id, &stream, &index);
    CImage8 grey;
    grey.GetFromRes(entry.name, &stream, &index);
    vCImageList list(1);
    list.LoadById(entry.id, &stream, &index);
    vCImageList8 list8(1);
    list8.LoadByName(entry.name, &stream, &index);
  }
  fuzz::ForgetReports();
  return 0;
}
