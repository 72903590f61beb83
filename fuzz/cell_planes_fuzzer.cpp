// Cell planes of a paint layer: the first byte chooses the plane kind, then
// planes of that kind are read one after another into one map, as a layer's
// planes accumulate. A map read writes that plane, which reads into a fresh
// map that writes the same bytes again.
#include "app/cells/cell_resampling.h"
#include "app/cells/paint_cell_map.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/round_trip.h"

namespace {

// The plane in the form its estimate chooses, as the layer writer stores it.
void WriteAsStored(CPaintCellMap& map, int32_t kind, vCMemFile* out) {
  int32_t runLength = 0;
  const uint64_t estimate = map.EstimatePlaneSize(nullptr, kind, &runLength);
  if (map.WritePlane(out, nullptr, kind, runLength == 0 ? 1 : 0) != kResultSuccess)
    fuzz::RoundTripBroken("Cell plane", "its writing");
  if (static_cast<uint64_t>(out->GetLength()) != estimate) fuzz::RoundTripBroken("Cell plane", "its estimate");
}

void MustWriteAndReadBack(CPaintCellMap& map, int32_t kind) {
  vCMemFile first;
  WriteAsStored(map, kind, &first);
  first.Rewind();
  CPaintCellMap again;
  if (again.ReadPlane(&first, kind) != kResultSuccess) fuzz::RoundTripBroken("Cell plane", "its result");
  vCMemFile second;
  WriteAsStored(again, kind, &second);
  if (!fuzz::SameBytes(first, second)) fuzz::RoundTripBroken("Cell plane", "its values");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int32_t kind = data[0] % 5;
  fuzz::InputStream input(data + 1, size - 1);
  CPaintCellMap map;
  int32_t read = 0;
  for (int32_t i = 0; i < 4; ++i) {
    if (map.ReadPlane(&input.stream(), kind) != kResultSuccess) break;
    ++read;
  }
  if (read > 0) MustWriteAndReadBack(map, kind);
  fuzz::ForgetReports();
  return 0;
}
