// String files: loaded into tables with and without key names, looked up by
// id, part and name, and searched in place without loading. Every entry of a
// loaded table answers to its own id, and in a table that keeps names to its
// own name: an id and a name of one record never lead to two entries.
#include <cstdio>
#include <cstdlib>

#include "framework/core/string_table.h"
#include "fuzz/fuzz_support.h"

namespace {

void MustAnswerWithItsEntries(const vCStringTable& table) {
  for (int32_t i = 0; i < table.GetCount(); ++i) {
    bool alone = true;
    for (int32_t k = 0; k < table.GetCount(); ++k) {
      if (k == i) continue;
      if (table.GetIdAt(k) == table.GetIdAt(i)) alone = false;
      if (table.GetKeepNames() != 0 && table.GetNameAt(k) == table.GetNameAt(i)) alone = false;
    }
    if (!alone) {
      std::fprintf(stderr, "String table: entry %d shares its id or its name with another\n", i);
      std::abort();
    }
  }
}

}  // namespace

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
      MustAnswerWithItsEntries(*named);
      // Loading again without replacing meets every id and name already there.
      named->LoadFromStream(&input.stream(), 0);
      MustAnswerWithItsEntries(*named);
      named->destroy(1);
      continue;
    }
    table.LoadFromStream(&input.stream(), 1);
    MustAnswerWithItsEntries(table);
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
