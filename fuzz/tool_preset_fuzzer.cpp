// The tool preset files painters exchange: told apart from other files, read
// whole, and, when read, written again for the oil brush from the settings
// record they hold and read back, which must give the same preset.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/tools/painting/oil/oil_brush.h"
#include "app/ui/tool_preset.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_types.h"
#include "framework/core/mem_file.h"
#include "framework/core/path.h"
#include "framework/imaging/image.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/round_trip.h"

namespace {

// A writable array, because mkdtemp replaces the six X characters in place. Everything that builds
// a path from it must run after that call in LLVMFuzzerInitialize.
char folder[] = "/tmp/tool_preset_fuzz_XXXXXX";
vCFRef* input = nullptr;
vCFRef* written = nullptr;

// The files go before the folder, since a directory can be removed only when it is empty. Failures
// are ignored: written.prs does not exist when no input was ever read as a preset.
void RemoveScratch() {
  for (const char* name : {"/input.prs", "/written.prs"}) (void)std::remove((std::string(folder) + name).c_str());
  (void)std::remove(folder);
}

// Gives the scratch file's name in the backslash form, while fopen and remove use the slash form
// of the same path. A folder /tmp/x with the name \input.prs becomes \tmp\x\input.prs. Widening
// byte by byte is enough because the folder name is plain ASCII.
vCFRef* ScratchFile(const char16_t* name) {
  std::u16string path;
  for (const char* c = folder; *c != 0; ++c) path.push_back(*c == '/' ? u'\\' : static_cast<char16_t>(*c));
  return new vCFRef(vCString((path + name).c_str()));
}

// An oil brush that writes the settings record it is given.
class EchoingBrush : public COilPaintNew {
 public:
  ResultCode WriteSettings(vCStream* stream) override {
    // A preset with no record, or an empty one, writes nothing and still succeeds, so it takes the
    // same round trip as the others.
    return record != nullptr && record->GetLength() > 0
               ? stream->WriteRaw(record->OwnedBlockData(), static_cast<int32_t>(record->GetLength()))
               : kResultSuccess;
  }
  // Borrowed from the preset being written, which must outlive the brush's use of it.
  vCMemFile* record = nullptr;
};

// A missing record and an empty one count as equal, both having length 0. That length also skips
// memcmp, so neither pointer is followed when null.
bool SameRecord(vCMemFile* a, vCMemFile* b) {
  const int64_t length_a = a != nullptr ? a->GetLength() : 0;
  const int64_t length_b = b != nullptr ? b->GetLength() : 0;
  return length_a == length_b &&
         (length_a == 0 || std::memcmp(a->OwnedBlockData(), b->OwnedBlockData(), static_cast<size_t>(length_a)) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  if (BuildCodecTypeLists() != kResultSuccess) std::abort();
  // Must come before the ScratchFile calls, which copy the folder's final name.
  if (mkdtemp(folder) == nullptr) std::abort();
  std::atexit(RemoveScratch);
  input = ScratchFile(u"\\input.prs");
  written = ScratchFile(u"\\written.prs");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Mode "wb" truncates, so a short input leaves no tail of a longer one before it.
  FILE* out = std::fopen((std::string(folder) + "/input.prs").c_str(), "wb");
  if (out == nullptr) return 0;
  if (size > 0) (void)std::fwrite(data, 1, size, out);
  (void)std::fclose(out);
  {
    vCFile stream;
    if (stream.Open(input, kFileAccessRead) == kResultSuccess) (void)IsToolPresetFile(&stream);
  }
  CTN3ToolPreset header;
  (void)ReadToolPreset(&header, input, 1);
  CTN3ToolPreset first;
  // Input that does not read as a preset ends here; only an accepted one has to survive the round
  // trip, so every failure after its writing starts is reported as a break.
  if (ReadToolPreset(&first, input, 0) != kResultSuccess) return 0;
  // A stranger's settings record on the tool it claims to be for.
  if (first.GetSettings() != nullptr) {
    COilPaintNew brush;
    (void)first.GetSettings()->Rewind();
    (void)brush.ReadSettings(first.GetSettings(), first.GetIncludeSize());
  }

  EchoingBrush echo;
  // The brush above may have moved the record's position. That does not matter here, as the echo
  // takes the whole block by its length.
  echo.record = first.GetSettings();
  {
    // The inner scope ends the writer's life before the same path is read back.
    vCFile file;
    if (file.Open(written, kFileAccessWrite) != kResultSuccess) return 0;
    if (WriteToolPreset(&first, &file, &echo) != kResultSuccess) fuzz::RoundTripBroken("tool preset", "its writing");
  }
  CTN3ToolPreset second;
  if (ReadToolPreset(&second, written, 0) != kResultSuccess) fuzz::RoundTripBroken("tool preset", "its reading");
  if (second.GetIncludeSize() != first.GetIncludeSize() || second.GetIncludeColour() != first.GetIncludeColour()) {
    fuzz::RoundTripBroken("tool preset", "a flag");
  }
  if (!SameRecord(first.GetSettings(), second.GetSettings())) fuzz::RoundTripBroken("tool preset", "its settings");
  const CImage* a = first.GetIcon();
  const CImage* b = second.GetIcon();
  // The first test settles the case of one icon missing, so b is known to be present once a is.
  // Only the dimensions are compared, not the pixels.
  if ((a == nullptr) != (b == nullptr) ||
      (a != nullptr && (a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight()))) {
    fuzz::RoundTripBroken("tool preset", "its icon");
  }
  fuzz::ForgetReports();
  return 0;
}
