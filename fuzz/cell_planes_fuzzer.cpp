// Cell planes of a paint layer: the first byte chooses the plane kind, then
// planes of that kind are read one after another into one map, as a layer's
// planes accumulate.
#include "app/cells/cell_resampling.h"
#include "app/cells/paint_cell_map.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int32_t kind = data[0] % 5;
  fuzz::InputStream input(data + 1, size - 1);
  CPaintCellMap map;
  for (int32_t i = 0; i < 4; ++i)
    if (map.ReadPlane(&input.stream(), kind) != kResultSuccess) break;
  fuzz::ForgetReports();
  return 0;
}
