// The size preset files the user keeps and exchanges: read, written out and
// read again, which must give the same preset.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/ui/size_preset.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/file_stream.h"
#include "framework/core/path.h"
#include "framework/core/string_table.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/round_trip.h"

namespace {

// Both scratch files live in this folder and are overwritten by each run. The input goes to disk
// first because LoadFromFile takes a file reference, not a stream. A preset that loads is then
// saved to the second file, loaded from there and compared.
char folder[] = "/tmp/size_preset_fuzz_XXXXXX";
vCFRef* input = nullptr;
vCFRef* written = nullptr;

void RemoveScratch() {
  // The files go first, since a folder can be removed only when it is empty.
  for (const char* name : {"/input.tsz", "/written.tsz"}) (void)std::remove((std::string(folder) + name).c_str());
  (void)std::remove(folder);
}

// Reads folder, so it may be called only after mkdtemp has filled in the name. The name passed in
// brings its own leading backslash.
vCFRef* ScratchFile(const char16_t* name) {
  std::u16string path;
  for (const char* c = folder; *c != 0; ++c) path.push_back(*c == '/' ? u'\\' : static_cast<char16_t>(*c));
  return new vCFRef(vCString((path + name).c_str()));
}

// Comparing bits lets a NaN match itself, which == would refuse, and tells 0.0 from -0.0, which ==
// would not.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  SetGlobalStringTable(ui_test::NewStringTable({{size_preset::kHeaderStringId, u"Tintora Size Preset "}}));
  if (mkdtemp(folder) == nullptr) std::abort();
  std::atexit(RemoveScratch);
  input = ScratchFile(u"\\input.tsz");
  written = ScratchFile(u"\\written.tsz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* out = std::fopen((std::string(folder) + "/input.tsz").c_str(), "wb");
  if (out == nullptr) return 0;
  // An input of no bytes still leaves an empty file, because opening with "wb" has already cut off
  // the previous run's content.
  if (size > 0) (void)std::fwrite(data, 1, size, out);
  (void)std::fclose(out);
  {
    vCFile stream;
    if (stream.Open(input, kFileAccessRead) == kResultSuccess) (void)IsSizePresetFile(&stream);
  }
  CTN3SizePreset first;
  // A refused input is an ordinary outcome and ends the run. Once a preset has loaded, a failure
  // to save or reload it counts as broken.
  if (first.LoadFromFile(*input) != kResultSuccess) return 0;
  if (first.SaveToFile(*written) != kResultSuccess) fuzz::RoundTripBroken("size preset", "its writing");
  CTN3SizePreset second;
  if (second.LoadFromFile(*written) != kResultSuccess) fuzz::RoundTripBroken("size preset", "its reading");
  if (!SameBits(first.width, second.width) || !SameBits(first.height, second.height) ||
      !SameBits(first.resolution, second.resolution) || first.unit != second.unit || first.page != second.page) {
    fuzz::RoundTripBroken("size preset", "a value");
  }
  return 0;
}
