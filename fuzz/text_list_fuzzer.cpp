// Text-list resources: every list the file's index names, read by the
// format version the index found (string ids looked up in a small table for
// version 3 on), and once without an index as the oldest version.
#include <algorithm>

#include "framework/core/resource_file.h"
#include "framework/core/string_table.h"
#include "framework/core/text_list.h"
#include "fuzz/fuzz_support.h"

namespace {

vCStringTable* strings = nullptr;

// Ids 1 to 3, the second with two parts.
const uint8_t kStringFile[] = {
    1, 0, 0, 0, 0, 0, 0, 0, 'a', 0, '\r', 0, '\n', 0, 'O', 0, 'n', 0, 'e', 0, '\r', 0, '\n', 0,
    2, 0, 0, 0, 0, 0, 0, 0, 'b', 0, '\r', 0, '\n', 0, 'T', 0, '|', 0, 'w', 0, '\r', 0, '\n', 0,
    3, 0, 0, 0, 0, 0, 0, 0, 'c', 0, '\r', 0, '\n', 0, '3', 0, '\r', 0, '\n', 0,
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  fuzz::InputStream file(kStringFile, sizeof kStringFile);
  strings = vCStringTable::Create(&file.stream(), 0);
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
    CTextList list;
    if (list.LoadById(entry.id, &stream, &index, strings) == kResultSuccess) {
      vCString text;
      for (int32_t k = 0; k < list.GetCount() && k < 4; ++k) {
        list.GetText(text, k);
        list.FindValue(list.GetValue(k));
      }
    }
    CTextList by_name;
    by_name.LoadByName(entry.name, &stream, &index, strings);
  }
  stream.Seek(0);
  CTextList oldest;
  oldest.LoadById(1, &stream, nullptr, strings);
  fuzz::ForgetReports();
  return 0;
}
