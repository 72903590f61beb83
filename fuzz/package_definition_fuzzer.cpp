// The package definition files a painter opens in the package creator (and
// may have been given): the version looked for, every record walked with
// its texts, groups and paths handed on; what a run keeps is written again
// and read back, which must give the same records.
#include <cstdlib>
#include <vector>

#include "app/ui/package_definition.h"
#include "framework/core/file_types.h"
#include "framework/core/mem_file.h"
#include "framework/core/tagged_chunks.h"
#include "framework/imaging/image.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/picture_limit.h"

namespace {

// Keeps the records as a definition, as the creator would gather them.
class Keeper : public PackageDefinitionReader {
 public:
  ~Keeper() override { delete icon; }
  void OnIcon(CImage* image) override {
    delete icon;
    icon = image;
  }
  void OnText(uint32_t tag, const vCString& text) override {
    if (tag == package_definition::kTagName) definition.name = text;
    if (tag == package_definition::kTagAuthor) definition.author = text;
    if (tag == package_definition::kTagDescription) definition.description = text;
  }
  void OnGroup(const vCString& name, int32_t kind, int32_t tool_command) override {
    PackageDefinitionRow row;
    row.is_group = 1;
    row.text = name;
    row.kind = kind;
    row.tool_command = tool_command;
    (void)definition.rows.Add(row);
  }
  void OnFile(const vCString& path) override {
    PackageDefinitionRow row;
    row.text = path;
    (void)definition.rows.Add(row);
  }
  PackageDefinition definition;
  CImage* icon = nullptr;
};

bool SameRows(const PackageDefinition& a, const PackageDefinition& b) {
  if (a.rows.count != b.rows.count || !(a.name == b.name) || !(a.author == b.author) ||
      !(a.description == b.description))
    return false;
  for (int32_t i = 0; i < a.rows.count; ++i) {
    const PackageDefinitionRow& x = a.rows.data[i];
    const PackageDefinitionRow& y = b.rows.data[i];
    if (x.is_group != y.is_group || !(x.text == y.text) || (x.is_group != 0 && (x.kind != y.kind ||
                                                                              x.tool_command != y.tool_command)))
      return false;
  }
  return true;
}

// Whether a record declares an icon of more pixels than a run should spend
// its time on.
bool HoldsHugeIcon(vCMemFile& stream) {
  const int64_t length = stream.GetLength();
  int64_t at = 0;
  while (at + kChunkHeaderSize <= length) {
    uint32_t tag = 0;
    int64_t chunk = 0;
    if (stream.Seek(at) != kResultSuccess || stream.ReadUInt32(tag) != kResultSuccess ||
        stream.ReadInt64(chunk) != kResultSuccess || chunk < 0 || chunk > length - at - kChunkHeaderSize) {
      break;
    }
    if (tag == package_definition::kTagIcon && fuzz::HugePicture(stream)) return true;
    at += kChunkHeaderSize + chunk;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  if (BuildCodecTypeLists() != kResultSuccess) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InputStream input_stream(data, size);
  vCMemFile& stream = input_stream.stream();
  if (HoldsHugeIcon(stream)) return 0;
  int32_t version = 0;
  if (ReadPackageDefinitionVersion(&stream, &version) != kResultSuccess) return 0;
  if (stream.GetPosition() != 0) std::abort();
  Keeper first;
  if (ReadPackageDefinition(&stream, &first) == kResultSuccess) {
    // A name holding "|" and the kinds' numbers come back whole, the texts
    // as the first line read.
    first.definition.icon = first.icon;
    vCMemFile again;
    if (WritePackageDefinition(&again, first.definition) != kResultSuccess) std::abort();
    (void)again.Rewind();
    Keeper second;
    if (ReadPackageDefinition(&again, &second) != kResultSuccess) std::abort();
    // A group the reader could not make (kind -1) has no name to give back.
    bool broken = false;
    for (int32_t i = 0; i < first.definition.rows.count; ++i)
      broken = broken || (first.definition.rows.data[i].is_group != 0 && first.definition.rows.data[i].kind == -1);
    if (!broken && !SameRows(first.definition, second.definition)) std::abort();
  }
  fuzz::ForgetReports();
  return 0;
}
