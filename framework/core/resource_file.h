#pragma once
// Framework resource files (".vrf", and the ".vimf" image files): the widget
// descriptions, text lists, texts, images, gradients, fonts and sounds of the
// user interface. A file is a flat run of entries from offset 0 to its end, all
// numbers little-endian:
//
//   offset 0   type tag, 32-bit ('txlt' is 0x74786C74: its letters lie in the
//              file in reverse order)
//   offset 4   body length L: the bytes from offset 8 to the end of the entry
//   offset 8   resource id, signed 32-bit
//   offset 12  name: UTF-16 units ending with a zero unit; the last unit
//              before the zero is not part of the name
//   then       the resource's data, up to the end of the body
//
// The next entry starts 8 + L bytes after this one. One entry is special: tag
// 'vers', body length 4, the body one 32-bit version of the file's formats (no
// id, no name); only the index reads it, and the text lists read their entries
// by it.
//
// Every resource class loads itself the same way: the index (built once when
// the file is opened) gives the offset of an entry with the id or name, and a
// circular walk of the entries from there finds the entry of the right type and
// leaves the stream at its data. The walk starts at the stream's position, so
// resources read in file order cost one entry each even without an index.
//
// Main thread only.
#include <cstdint>

#include "framework/core/array.h"
#include "framework/core/cmd_target.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class vCStream;

// The 32-bit tag of four letters, the first one in the most significant byte.
constexpr uint32_t ResourceTag(char a, char b, char c, char d) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(a)) << 24) |
         (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 8) | static_cast<uint32_t>(static_cast<uint8_t>(d));
}

inline constexpr uint32_t kResourceVersionTag = ResourceTag('v', 'e', 'r', 's');

// Reads a resource string at the stream's position: UTF-16 units up to and
// including a zero unit. With drop_last the last unit before the zero is
// dropped (names, text-list strings: they carry one trailing unit that is not
// part of the value; an empty stored text stays empty); texts are taken whole.
// The stream's read error when the data ends before the zero unit (out then
// holds nothing read); 5 when memory runs out.
ResultCode ReadResourceString(vCStream& stream, vCString& out, bool drop_last);

// One entry of an index: the offset is that of the entry's type tag.
struct ResourceIndexEntry {
  int32_t id = 0;
  int64_t offset = 0;
  vCString name;
};

// The index of one resource file: every entry except 'vers', in file order,
// without their type tags, and the file's format version (1 until a 'vers'
// entry is read).
class ResourceFileIndex : public vCBaseObject {
 public:
  static constexpr int32_t kDefaultVersion = 1;

  ResourceFileIndex() = default;
  ~ResourceFileIndex();
  ResourceFileIndex(const ResourceFileIndex&) = delete;
  ResourceFileIndex& operator=(const ResourceFileIndex&) = delete;

  // Rebuilds the index from the whole stream, which is read into memory from
  // its start (and left at its end). 6 for a null stream, 17 for one that is
  // not open, 5 when memory runs out. A file of 8 bytes or less gives an empty
  // index. A read that fails part-way ends the build with its error and keeps
  // the entries read so far; look-ups then fall back on the walk.
  ResultCode Read(vCStream* stream);
  // The offset of the first entry with the id, or -1.
  int64_t FindById(int32_t id) const;
  // The offset of the first entry whose name equals the text exactly (an empty
  // name equals an empty text), or -1.
  int64_t FindByName(const vCString& name) const;
  // Deletes every entry; the version goes back to 1.
  void Clear();

  int32_t GetCount() const { return entries_.count; }
  // Index clamped into the entries; an empty index is not to be asked.
  const ResourceIndexEntry& GetEntry(int32_t index) const { return *entries_.ElementAt(index); }
  int32_t GetVersion() const { return version_; }

 private:
  vCArray<ResourceIndexEntry*> entries_;
  int32_t version_ = kDefaultVersion;
};

// The application's open framework resource files: the main resource file and
// the image file chosen for the user-interface scale, each with its index. The
// application object opens them at start-up and publishes them here; until it
// does, loads that name no stream find no open file (17).
struct AppResourceFiles {
  vCStream* main_file = nullptr;
  ResourceFileIndex* main_index = nullptr;
  vCStream* image_file = nullptr;
  ResourceFileIndex* image_index = nullptr;
};

void SetAppResourceFiles(const AppResourceFiles& files);
const AppResourceFiles& GetAppResourceFiles();

// A stream to load from and the index that belongs to it (either may be null).
struct ResourceSource {
  vCStream* stream = nullptr;
  ResourceFileIndex* index = nullptr;
};

// Where a load reads: a null stream, or the main resource file itself, means
// the main resource file with its index (only when that index holds entries:
// the caller's index is then ignored); any other stream is used with the
// caller's index.
ResourceSource ChooseResourceSource(vCStream* stream, ResourceFileIndex* index);
// The same for images, which read from the image file, with its index, where
// others read from the main resource file.
ResourceSource ChooseImageSource(vCStream* stream, ResourceFileIndex* index);

// Positions the stream at the data of the first entry of the type and id met
// in a circular walk from the stream's position, wrapping to the start once,
// and gives the object the entry's id and name. A null stream means the
// application's main resource file. 17 when the stream is not open (or there is
// none), 22 when the walk comes back round without a match; a read or seek
// error of the stream is passed on as it is.
ResultCode SeekResourceById(vCResourceObject& object, uint32_t type, int32_t id, vCStream* stream);
// The same for the first entry of the type whose name equals the text exactly.
ResultCode SeekResourceByName(vCResourceObject& object, uint32_t type, const vCString& name, vCStream* stream);

// The positioning step of every resource load: with an index that knows the
// id (or name), the stream first moves to that entry unless it stands there
// already; then the walk above. The index only shortens the walk: it points at
// an entry with the id whatever its type.
ResultCode LocateResourceById(vCResourceObject& object, uint32_t type, int32_t id, const ResourceSource& source);
ResultCode LocateResourceByName(vCResourceObject& object, uint32_t type, const vCString& name,
                                const ResourceSource& source);
