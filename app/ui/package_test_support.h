#pragma once
// Resource packages put together chunk by chunk, with any names and values,
// for the tests of the reader and the installer: packages the program's own
// writer would never make (names that climb out of folders, tools that no
// longer exist, damaged chunks).
#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/mem_file.h"
#include "framework/core/tagged_chunks.h"
#include "framework/core/wide_string.h"

namespace package_test {

struct RawFile {
  std::u16string stored_path;
  std::string bytes;
};

struct RawGroup {
  int32_t kind = 3;
  std::u16string name = u"Shapes";
  int32_t tool = -1;
  std::vector<RawFile> files;
};

struct RawPackage {
  uint8_t id = 1;  // every identifier byte; 0 leaves the identifier out
  int32_t version = 2;
  std::u16string header = u"TINTORA 4 RESOURCE PACKAGE FILE";
  std::u16string name = u"Package";
  std::u16string author;
  std::u16string description;
  std::vector<RawGroup> groups;
};

inline void PutText(vCMemFile& out, uint32_t tag, const std::u16string& text) {
  (void)WriteChunkString(&out, tag, vCString(text.c_str()));
}

inline void PutGroup(vCMemFile& out, const RawGroup& group) {
  int64_t start = 0;
  (void)BeginChunk(&out, 6, &start);
  (void)WriteChunkInt32(&out, 0, group.kind);
  PutText(out, 1, group.name);
  (void)WriteChunkInt32(&out, 2, group.tool);
  for (const RawFile& file : group.files) {
    int64_t record = 0;
    (void)BeginChunk(&out, 3, &record);
    PutText(out, 0, file.stored_path);
    (void)WriteChunkBytes(&out, 1, file.bytes.data(), static_cast<int32_t>(file.bytes.size()));
    (void)EndChunk(&out, record);
  }
  (void)EndChunk(&out, start);
}

inline std::string Bytes(const RawPackage& package) {
  vCMemFile out;
  PutText(out, 0, package.header);
  if (package.id != 0) {
    uint8_t id[16];
    for (uint8_t& b : id) b = package.id;
    (void)WriteChunkBytes(&out, 7, id, 16);
  }
  (void)WriteChunkInt32(&out, 1, package.version);
  PutText(out, 2, package.name);
  PutText(out, 3, package.author);
  PutText(out, 4, package.description);
  for (const RawGroup& group : package.groups) PutGroup(out, group);
  return std::string(reinterpret_cast<const char*>(out.OwnedBlockData()), static_cast<size_t>(out.GetLength()));
}

}  // namespace package_test
