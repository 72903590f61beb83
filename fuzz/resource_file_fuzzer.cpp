// Framework resource files: the index built from the whole file, then the
// walks that position a load, by id and by name, with and without the index,
// ending in the text resources' own reads.
#include <algorithm>

#include "framework/core/resource_file.h"
#include "framework/core/text_list.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InputStream input(data, size);
  vCMemFile& stream = input.stream();
  ResourceFileIndex index;
  index.Read(&stream);
  const int32_t entries = std::min(index.GetCount(), 8);
  for (int32_t i = 0; i < entries; ++i) {
    const ResourceIndexEntry& entry = index.GetEntry(i);
    index.FindById(entry.id);
    index.FindByName(entry.name);
    CText by_id;
    by_id.LoadById(entry.id, &stream, &index);
    CText by_name;
    by_name.LoadByName(entry.name, &stream, &index);
    // The walk alone, from wherever the last load left the stream.
    CText walked;
    SeekResourceById(walked, ResourceTag('i', 'm', 'a', 'g'), entry.id, &stream);
  }
  // Without an index every load is a walk from the start.
  stream.Seek(0);
  CText unindexed;
  unindexed.LoadById(1, &stream, nullptr);
  stream.Seek(0);
  CText named;
  named.LoadByName(vCString(u"name"), &stream, nullptr);
  stream.Seek(0);
  vCString text;
  ReadResourceString(stream, text, true);
  fuzz::ForgetReports();
  return 0;
}
