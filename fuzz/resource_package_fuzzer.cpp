// The resource packages painters hand each other: told apart from other
// files, read, and installed into a home folder of the run's own, fresh,
// again after a reinstall question and replacing the first installation.
// Whatever names and sizes a package holds, every file written must lie
// inside the user's resources or documents folder of that home; one written
// anywhere else stops the run like a crash.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "app/ui/resource_packages.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_types.h"
#include "framework/core/path.h"
#include "framework/core/tagged_chunks.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/picture_limit.h"
#include "platform/native_path.h"

namespace {

std::filesystem::path root;
vCFRef* input = nullptr;

void RemoveScratch() {
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
}

vCFRef* ScratchFile(const std::string& relative) {
  const std::string native = (root / relative).string();
  std::u16string path(native.size() + 1, u'\0');
  const int32_t length = plat::FromNativePath(native.c_str(), -1, path.data(), static_cast<int32_t>(path.size()));
  if (length <= 0) std::abort();
  path.resize(std::char_traits<char16_t>::length(path.c_str()));
  return new vCFRef(vCString(path.c_str()));
}

// Every file below the root lies in the package's folder, the user's
// resources or the documents folder.
void CheckNothingOutside() {
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(root, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (it->is_directory() && !it->is_symlink()) continue;
    const std::string relative = std::filesystem::relative(it->path(), root).generic_string();
    if (relative.rfind("in/", 0) == 0 || relative.rfind("data/Vantrel Design/T/Resources/", 0) == 0 ||
        relative.rfind("home/Documents/", 0) == 0) {
      continue;
    }
    std::fprintf(stderr, "resource package: a file was written outside the user's folders: %s\n", relative.c_str());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  if (BuildCodecTypeLists() != kResultSuccess) std::abort();
  std::string pattern = (std::filesystem::temp_directory_path() / "resource_package_fuzz_XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  root = pattern;
  std::atexit(RemoveScratch);
  (void)setenv("HOME", (root / "home").c_str(), 1);
  (void)setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  (void)setenv("XDG_DOCUMENTS_DIR", (root / "home/Documents").c_str(), 1);
  SetGlobalStringTable(ui_test::NewStringTable({{150167, u"T"},
                                                {150175, u"Resources:Default Resources|Resources"},
                                                {220, u"Resources:Colour Pickers|Colour Pickers"},
                                                {221, u"Resources:Canvas Presets|Canvas Presets"},
                                                {223, u"Resources:Paper Grains|Paper Grains"},
                                                {226, u"%|Size Presets"},
                                                {227, u"Resources:Colour Samples|Colour Samples"},
                                                {231, u"Resources:Stencils|Stencils"},
                                                {233, u"Resources:Stickers|Stickers"},
                                                {234, u"Resources:Tool Presets|Tool Presets"},
                                                {288, u"Resources:Extras|Extras"},
                                                {150156, u"Resources:Gradients|Gradients"},
                                                {150165, u"Resources:Patterns|Patterns"},
                                                {150174, u"Resources:Brush Bitmaps|Brush Bitmaps"},
                                                {109020, u"Stencils"}}));
  std::filesystem::create_directories(root / "in");
  input = ScratchFile("in/input.tpk");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    // An icon declaring more pixels than a run should spend its time on is
    // passed over.
    fuzz::InputStream input_stream(data, size);
    vCMemFile& stream = input_stream.stream();
    (void)CheckPackageHeader(&stream);
    const int64_t length = stream.GetLength();
    int64_t at = 0;
    while (at + kChunkHeaderSize <= length) {
      uint32_t tag = 0;
      int64_t chunk = 0;
      if (stream.Seek(at) != kResultSuccess || stream.ReadUInt32(tag) != kResultSuccess ||
          stream.ReadInt64(chunk) != kResultSuccess || chunk < 0 || chunk > length - at - kChunkHeaderSize) {
        break;
      }
      if (tag == package_file::kTagIcon && fuzz::HugePicture(stream)) return 0;
      at += kChunkHeaderSize + chunk;
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(root / "data", ignored);
  std::filesystem::remove_all(root / "home", ignored);
  {
    std::ofstream out(root / "in/input.tpk", std::ios::binary | std::ios::trunc);
    if (size > 0) out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  CTN3PackageFile package;
  if (package.ReadPackageFile(*input) == kResultSuccess) {
    // Fresh, then the same package again (which finds its record and asks,
    // with nobody to answer), then the confirmed reinstallation.
    (void)package.InstallPackage(nullptr, CTN3PackageFile::kInstallFresh);
    CheckNothingOutside();
    (void)package.InstallPackage(nullptr, CTN3PackageFile::kInstallFresh);
    (void)package.InstallPackage(nullptr, CTN3PackageFile::kInstallReplacing);
    CheckNothingOutside();
  }
  fuzz::ForgetReports();
  return 0;
}
