// The canvas preset files painters exchange, and the grain and pattern
// pictures the canvas controls load as paper: told apart from other files and
// read; a preset read is written again and read back, which must give the
// same paper, surface and pictures.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/ui/canvas_preset.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_types.h"
#include "framework/core/path.h"
#include "framework/core/string_table.h"
#include "framework/core/tagged_chunks.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/picture_limit.h"
#include "fuzz/round_trip.h"

namespace {

char folder[] = "/tmp/canvas_preset_fuzz_XXXXXX";
vCFRef* input = nullptr;
vCFRef* written = nullptr;

void RemoveScratch() {
  for (const char* name : {"/input.cpr", "/written.cpr"}) (void)std::remove((std::string(folder) + name).c_str());
  (void)std::remove(folder);
}

vCFRef* ScratchFile(const char16_t* name) {
  std::u16string path;
  for (const char* c = folder; *c != 0; ++c) path.push_back(*c == '/' ? u'\\' : static_cast<char16_t>(*c));
  return new vCFRef(vCString((path + name).c_str()));
}

// Whether the input, as a picture or as any record after a preset's header
// line, declares more pixels than a run should spend its time on.
bool HoldsHugePicture(const uint8_t* data, size_t size) {
  fuzz::InputStream input_stream(data, size);
  vCMemFile& stream = input_stream.stream();
  if (fuzz::HugePicture(stream)) return true;
  // The header line is UTF-16: its CR LF ends it.
  int64_t at = -1;
  for (size_t i = 0; i + 4 <= size; i += 2) {
    if (data[i] == '\r' && data[i + 1] == 0 && data[i + 2] == '\n' && data[i + 3] == 0) {
      at = static_cast<int64_t>(i) + 4;
      break;
    }
  }
  const int64_t length = stream.GetLength();
  while (at >= 0 && at + kChunkHeaderSize <= length) {
    uint32_t tag = 0;
    int64_t record = 0;
    if (stream.Seek(at) != kResultSuccess || stream.ReadUInt32(tag) != kResultSuccess ||
        stream.ReadInt64(record) != kResultSuccess || record <= 0 || record > length - at - kChunkHeaderSize)
      break;
    if (fuzz::HugePicture(stream)) return true;
    at += kChunkHeaderSize + record;
  }
  return false;
}

bool SamePicture(const CImageBase* a, const CImageBase* b) {
  if (a == nullptr || b == nullptr) return a == b;
  if (a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight() ||
      a->GetBytesPerPixel() != b->GetBytesPerPixel())
    return false;
  if (a->GetPixels() == nullptr || b->GetPixels() == nullptr) return true;
  const size_t row = static_cast<size_t>(a->GetWidth()) * static_cast<size_t>(a->GetBytesPerPixel());
  for (int32_t y = 0; y < a->GetHeight(); ++y) {
    if (std::memcmp(a->GetPixels() + static_cast<ptrdiff_t>(y) * a->GetRowStride(),
                    b->GetPixels() + static_cast<ptrdiff_t>(y) * b->GetRowStride(), row) != 0)
      return false;
  }
  return true;
}

// A preset read from the file with no name given, so that the name is the
// file's own record and not its path.
ResultCode ReadPreset(vCFRef* file, CTN3CanvasPreset* preset) {
  vCFile stream;
  const ResultCode code = stream.Open(file, kFileAccessRead);
  return code != kResultSuccess ? code : preset->LoadFromStream(&stream, vCString());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  if (BuildCodecTypeLists() != kResultSuccess) std::abort();
  SetGlobalStringTable(ui_test::NewStringTable({{canvas_preset::kHeaderStringId, u"Tintora Canvas Preset"}}));
  if (mkdtemp(folder) == nullptr) std::abort();
  std::atexit(RemoveScratch);
  input = ScratchFile(u"\\input.cpr");
  written = ScratchFile(u"\\written.cpr");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (HoldsHugePicture(data, size)) return 0;
  FILE* out = std::fopen((std::string(folder) + "/input.cpr").c_str(), "wb");
  if (out == nullptr) return 0;
  if (size > 0) (void)std::fwrite(data, 1, size, out);
  (void)std::fclose(out);
  {
    vCFile stream;
    if (stream.Open(input, kFileAccessRead) == kResultSuccess) {
      (void)IsCanvasPresetFile(&stream, nullptr);
      (void)IsCanvasPresetStream(&stream);
    }
  }
  // The same bytes as a grain or pattern file chosen in the canvas controls.
  {
    CTN3CanvasPreset paper;
    (void)paper.LoadGrainFromFile(*input);
    (void)paper.LoadTextureFromFile(*input);
  }

  CTN3CanvasPreset first;
  if (first.LoadFromFile(*input) != kResultSuccess) return 0;
  if (ReadPreset(input, &first) != kResultSuccess) fuzz::RoundTripBroken("canvas preset", "its reading by stream");
  if (first.SaveToFile(*written) != kResultSuccess) fuzz::RoundTripBroken("canvas preset", "its writing");
  CTN3CanvasPreset second;
  if (ReadPreset(written, &second) != kResultSuccess) fuzz::RoundTripBroken("canvas preset", "its reading");
  const PaperSettings* a = first.GetPaper();
  const PaperSettings* b = second.GetPaper();
  if (a->colour != b->colour || a->opacity != b->opacity || a->canvasFlag != b->canvasFlag ||
      !fuzz::SameBits(a->scale, b->scale) || !fuzz::SameBits(a->depth, b->depth) ||
      !fuzz::SameBits(a->shine, b->shine) || !fuzz::SameBits(a->reflect, b->reflect)) {
    fuzz::RoundTripBroken("canvas preset", "a paper value");
  }
  if (!(a->name == b->name)) fuzz::RoundTripBroken("canvas preset", "the paper's name");
  if (!fuzz::SameBits(first.GetSurface()->scale, second.GetSurface()->scale) ||
      !fuzz::SameBits(first.GetSurface()->opacity, second.GetSurface()->opacity)) {
    fuzz::RoundTripBroken("canvas preset", "a surface value");
  }
  if (!SamePicture(first.GetGrainImage(), second.GetGrainImage())) fuzz::RoundTripBroken("canvas preset", "its grain");
  if (!SamePicture(first.GetPatternImage(), second.GetPatternImage())) {
    fuzz::RoundTripBroken("canvas preset", "its pattern");
  }
  fuzz::ForgetReports();
  return 0;
}
