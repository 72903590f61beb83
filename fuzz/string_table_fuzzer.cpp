// String files: loaded into tables with and without key names, looked up by
// id, part and name, and searched in place without loading.
#include "framework/core/string_table.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (int32_t keep_names = 0; keep_names <= 1; ++keep_names) {
    fuzz::InputStream input(data, size);
    vCStringTable table;
    if (keep_names != 0) {
      // Keeping names is chosen at creation.
      vCStringTable* named = vCStringTable::Create(&input.stream(), 1);
      if (named == nullptr) continue;
      vCString out;
      for (int32_t i = 0; i < named->GetCount() && i < 8; ++i) {
        named->GetStringByName(out, named->GetNameAt(i), i % 3);
        named->GetTextByName(out, named->GetNameAt(i));
      }
      // Loading again without replacing meets every id and name already there.
      named->LoadFromStream(&input.stream(), 0);
      named->destroy(1);
      continue;
    }
    table.LoadFromStream(&input.stream(), 1);
    vCString out;
    for (int32_t i = 0; i < table.GetCount() && i < 8; ++i) table.GetString(out, table.GetIdAt(i), i % 3 - 1);
  }
  {
    fuzz::InputStream input(data, size);
    vCString out;
    vCStringTable::LookUpInStream(out, &input.stream(), vCString(u"name"), 1);
  }
  fuzz::ForgetReports();
  return 0;
}
