// The swatch files painters exchange, and a painting's swatch body: told apart
// from other files and read; what was read is written and read again, which
// must give the same swatches and, written once more, the same bytes.
#include <cstdlib>
#include <vector>

#include "app/ui/swatch_manager.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/mem_file.h"
#include "framework/core/string_table.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/round_trip.h"

namespace {

CTN3SwatchManager* swatches = nullptr;

std::vector<uint8_t> BytesOf(vCMemFile& stream) {
  const uint8_t* data = stream.OwnedBlockData();
  return data != nullptr ? std::vector<uint8_t>(data, data + stream.GetLength()) : std::vector<uint8_t>();
}

void CheckRoundTrip(int32_t set) {
  // An empty set writes no body, and a file without one does not read.
  if (swatches->CountSwatches(set) == 0) return;
  vCMemFile first;
  if (swatches->WriteSwatchFile(set, &first, nullptr) != kResultSuccess) fuzz::RoundTripBroken("swatch file", "its writing");
  const int32_t count = swatches->CountSwatches(set);
  if (swatches->ReadSwatchFile(set, &first, 1, nullptr) != kResultSuccess) {
    fuzz::RoundTripBroken("swatch file", "its reading");
  }
  if (swatches->CountSwatches(set) != count) fuzz::RoundTripBroken("swatch file", "its count");
  vCMemFile second;
  if (swatches->WriteSwatchFile(set, &second, nullptr) != kResultSuccess) fuzz::RoundTripBroken("swatch file", "its writing");
  if (BytesOf(first) != BytesOf(second)) fuzz::RoundTripBroken("swatch file", "its bytes");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  SetGlobalStringTable(ui_test::NewStringTable({{swatch_file::kHeaderStringId, u"Tintora Colour Samples"},
                                                {swatch_file::kNamesMarkerStringId, u"Swatch Names Version "}}));
  swatches = new CTN3SwatchManager();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InputStream input(data, size);
  vCMemFile& stream = input.stream();
  (void)CTN3SwatchManager::IsSwatchFile(&stream);
  (void)swatches->ClearSet(CTN3SwatchManager::kGlobalSet, 0);
  if (swatches->ReadSwatchFile(CTN3SwatchManager::kGlobalSet, &stream, 1, nullptr) == kResultSuccess) {
    CheckRoundTrip(CTN3SwatchManager::kGlobalSet);
  }
  // The same bytes as a painting's swatch chunk.
  (void)stream.Rewind();
  if (swatches->ReadPaintingSwatches(&stream) == kResultSuccess) CheckRoundTrip(CTN3SwatchManager::kLocalSet);
  return 0;
}
