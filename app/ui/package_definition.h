#pragma once
// The package definition file: the package creator's unfinished work (the
// package's texts and icon, its groups and the paths of their files), kept
// so that a painter can stop and go on later. It refers to the resource
// files by path and holds none of their bytes.
//
// A run of tagged chunks (32-bit tag, 64-bit size, payload, little-endian),
// no header text and no trailer:
//   6 the int32 version (2), first; 0 the icon as PNG (when there is one);
//   1 name, 2 author, 3 description (UTF-16LE and CR LF, also when empty);
//   then in list order a 4 per group ("name|kind|tool", numbers in decimal)
//   and after it a 5 per file of the group (its full path).
// A tool-preset group's tool is kept as the tool's id (4900 and up), -1 for
// none; other kinds keep their tool command (-1).
//
// The file comes from anywhere: the reader follows a chunk only inside the
// bytes there are, allocates only what a chunk's bytes hold (the icon), and
// reads a text only up to its first line break. A group name may hold "|":
// kind and tool are the last two pieces of the record.
//
// Main thread only.
#include <cstdint>

#include "framework/core/array.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class CImage;
class vCStream;

namespace package_definition {
inline constexpr uint32_t kTagIcon = 0;
inline constexpr uint32_t kTagName = 1;
inline constexpr uint32_t kTagAuthor = 2;
inline constexpr uint32_t kTagDescription = 3;
inline constexpr uint32_t kTagGroup = 4;
inline constexpr uint32_t kTagFile = 5;
inline constexpr uint32_t kTagVersion = 6;
inline constexpr int32_t kVersion = 2;
// The version is looked for among this many records from the start.
inline constexpr int32_t kVersionRecords = 5;
}  // namespace package_definition

// One row of the creator's list: a group (its name, kind and tool command)
// or a file of the group before it (its full path in `text`).
struct PackageDefinitionRow {
  int32_t is_group = 0;
  vCString text;
  int32_t kind = -1;
  int32_t tool_command = -1;
};

struct PackageDefinition {
  vCString name;
  vCString author;
  vCString description;
  CImage* icon = nullptr;  // not owned; null for none
  vCArray<PackageDefinitionRow> rows;
};

// Writes the whole definition: 0, 6 for no stream, or the first failing
// write's code.
ResultCode WritePackageDefinition(vCStream* stream, const PackageDefinition& definition);

// What the reader hands on, one record at a time, in the file's order.
class PackageDefinitionReader {
 public:
  virtual ~PackageDefinitionReader() = default;
  // The icon decoded; the receiver owns it.
  virtual void OnIcon(CImage* image) = 0;
  // Tags 1, 2 and 3, trimmed of blanks, tabs and line ends.
  virtual void OnText(uint32_t tag, const vCString& text) = 0;
  // A group record; one that names no group (fewer than three pieces)
  // comes with kind -1, and the files after it have no group.
  virtual void OnGroup(const vCString& name, int32_t kind, int32_t tool_command) = 0;
  virtual void OnFile(const vCString& path) = 0;
};

// The version of the first tag 6 record among the first five, -1 when there
// is none: 0 with the stream rewound, or a tag's read failure.
ResultCode ReadPackageDefinitionVersion(vCStream* stream, int32_t* version);
// Walks every record from the stream's start: 0 at the end; 24 for a text or
// icon that cannot be read or decoded, or a tag's read failure. What was read
// before a failure has been handed on.
ResultCode ReadPackageDefinition(vCStream* stream, PackageDefinitionReader* reader);

// The tool field of a group record and the tool command read back from one.
int32_t DefinitionToolOfGroup(int32_t kind, int32_t tool_command);
int32_t GroupToolOfDefinition(int32_t kind, int32_t tool);
