#include "framework/core/resource_file.h"

#include <cstring>
#include <new>

#include "framework/core/file_stream.h"
#include "framework/core/mem_file.h"
#include "framework/core/memory_hooks.h"
#include "framework/core/stream.h"
#include "framework/core/text_lines.h"

namespace {

AppResourceFiles g_files;

// A stream answers reads only while it has storage: a disk file while it is
// open, a memory stream while it has a block.
bool IsStreamOpen(vCStream& stream) {
  if (auto* file = dynamic_cast<vCFile*>(&stream)) return file->IsOpen();
  if (auto* memory = dynamic_cast<vCMemFile*>(&stream)) return memory->HasData();
  return true;
}

void DeleteEntry(ResourceIndexEntry* entry) {
  if (entry == nullptr) return;
  entry->~ResourceIndexEntry();
  MemFree(entry);
}

// What the walk compares an entry of the wanted type against.
struct WantedEntry {
  int32_t id = 0;
  const vCString* name = nullptr;  // null: by id
};

ResultCode WalkToResource(vCResourceObject& object, uint32_t type, const WantedEntry& wanted, vCStream* stream) {
  if (stream == nullptr) stream = g_files.main_file;
  if (stream == nullptr || !IsStreamOpen(*stream)) return kResultInvalidFile;
  const int64_t start = stream->GetPosition();
  const int64_t length = stream->GetLength();
  bool wrapped = false;
  ResultCode code = kResultSuccess;
  for (;;) {
    // After the wrap the walk ends where it started. A start inside an entry
    // (a load that stopped short of the end of its data) is never met again:
    // the entries after it were only seen out of step before the wrap, so the
    // walk goes on to the end of the file.
    if (stream->IsAtEnd() != 0) {
      if (wrapped) return kResultResourceNotFound;
      if ((code = stream->Rewind()) != kResultSuccess) return code;
      wrapped = true;
    }
    if (wrapped && stream->GetPosition() == start) return kResultResourceNotFound;
    uint32_t tag = 0;
    if ((code = stream->ReadUInt32(tag)) != kResultSuccess) return code;
    // A tag with nothing after it is no entry: the file ends there.
    if (stream->IsAtEnd() != 0) continue;
    uint32_t body_length = 0;
    if ((code = stream->ReadUInt32(body_length)) != kResultSuccess) return code;
    const int64_t body = stream->GetPosition();
    if (tag == type) {
      int32_t id = 0;
      if ((code = stream->ReadInt32(id)) != kResultSuccess) return code;
      if (wanted.name == nullptr) {
        if (id == wanted.id) {
          vCString name;
          if ((code = ReadResourceString(*stream, name, true)) != kResultSuccess) return code;
          object.SetResourceId(id);
          object.SetName(name);
          return kResultSuccess;
        }
      } else {
        vCString name;
        if ((code = ReadResourceString(*stream, name, true)) != kResultSuccess) return code;
        if (name == *wanted.name) {
          object.SetResourceId(id);
          object.SetName(*wanted.name);
          return kResultSuccess;
        }
      }
    }
    // A body that claims to run past the end of the file ends the file: a
    // memory stream would grow to meet a seek beyond its end.
    int64_t next = body + body_length;
    if (next > length) next = length;
    if ((code = stream->Seek(next)) != kResultSuccess) return code;
  }
}

// Moves the stream to the offset the index gave, unless it stands there.
ResultCode MoveToOffset(vCStream& stream, int64_t offset) {
  if (offset < 0 || stream.GetPosition() == offset) return kResultSuccess;
  return stream.Seek(offset);
}

ResourceSource ChooseSource(vCStream* stream, ResourceFileIndex* index, vCStream* file, ResourceFileIndex* file_index) {
  if (stream == nullptr || stream == g_files.main_file) {
    ResourceSource source;
    source.stream = file;
    if (file_index != nullptr && file_index->GetCount() > 0) source.index = file_index;
    return source;
  }
  return {stream, index};
}

}  // namespace

ResultCode ReadResourceString(vCStream& stream, vCString& out, bool drop_last) {
  vCArray<char16_t> units;
  for (;;) {
    uint16_t unit = 0;
    const ResultCode code = stream.ReadUInt16(unit);
    if (code != kResultSuccess) return code;
    if (unit == 0) break;
    if (units.Add(static_cast<char16_t>(unit)) != kResultSuccess) return kResultOutOfMemory;
  }
  int32_t count = units.count;
  if (drop_last && count > 0) --count;
  if (count == 0) {
    out.Free();
    return kResultSuccess;
  }
  return AssignUnitsFromBytes(out, reinterpret_cast<const uint8_t*>(units.data), count);
}

// ---- index ----

ResourceFileIndex::~ResourceFileIndex() { Clear(); }

void ResourceFileIndex::Clear() {
  for (int32_t i = 0; i < entries_.count; ++i) DeleteEntry(entries_.data[i]);
  entries_.Free();
  version_ = kDefaultVersion;
}

ResultCode ResourceFileIndex::Read(vCStream* stream) {
  if (stream == nullptr || !IsStreamOpen(*stream)) return stream == nullptr ? kResultBadParameter : kResultInvalidFile;
  Clear();
  ResultCode code = stream->Rewind();
  if (code != kResultSuccess) return code;
  const int64_t length = stream->GetLength();
  if (length - 8 <= 0) return kResultSuccess;
  if (length > INT32_MAX - vCMemFile::kGrowthMargin) return kResultOutOfMemory;

  // One read of the whole file; the entries are then parsed from memory.
  vCMemFile memory;
  if ((code = memory.Extend(length)) != kResultSuccess) return code;
  uint8_t* bytes = memory.GetBlock()->data;
  std::memset(bytes, 0, static_cast<size_t>(length));
  if ((code = stream->ReadRaw(bytes, static_cast<int32_t>(length))) != kResultSuccess) return code;

  while (memory.GetPosition() < length - 8) {
    const int64_t position = memory.GetPosition();
    uint32_t tag = 0, body_length = 0;
    if ((code = memory.ReadUInt32(tag)) != kResultSuccess) return code;
    if ((code = memory.ReadUInt32(body_length)) != kResultSuccess) return code;
    if (tag == kResourceVersionTag) {
      int32_t version = 0;
      if ((code = memory.ReadInt32(version)) != kResultSuccess) return code;
      version_ = version;
      continue;
    }
    void* block = MemAlloc(sizeof(ResourceIndexEntry));
    if (block == nullptr) return kResultOutOfMemory;
    auto* entry = new (block) ResourceIndexEntry;
    entry->offset = position;
    if ((code = memory.ReadInt32(entry->id)) != kResultSuccess ||
        (code = ReadResourceString(memory, entry->name, true)) != kResultSuccess) {
      DeleteEntry(entry);
      return code;
    }
    // A body claimed beyond the end ends the file (the entry itself stays).
    int64_t next = position + 8 + body_length;
    if (next > length) next = length;
    if ((code = memory.Seek(next)) != kResultSuccess || (code = entries_.Add(entry)) != kResultSuccess) {
      DeleteEntry(entry);
      return code;
    }
  }
  return kResultSuccess;
}

int64_t ResourceFileIndex::FindById(int32_t id) const {
  for (int32_t i = 0; i < entries_.count; ++i) {
    if (entries_.data[i]->id == id) return entries_.data[i]->offset;
  }
  return -1;
}

int64_t ResourceFileIndex::FindByName(const vCString& name) const {
  for (int32_t i = 0; i < entries_.count; ++i) {
    if (entries_.data[i]->name == name) return entries_.data[i]->offset;
  }
  return -1;
}

// ---- the application's files ----

void SetAppResourceFiles(const AppResourceFiles& files) { g_files = files; }

const AppResourceFiles& GetAppResourceFiles() { return g_files; }

ResourceSource ChooseResourceSource(vCStream* stream, ResourceFileIndex* index) {
  return ChooseSource(stream, index, g_files.main_file, g_files.main_index);
}

ResourceSource ChooseImageSource(vCStream* stream, ResourceFileIndex* index) {
  return ChooseSource(stream, index, g_files.image_file, g_files.image_index);
}

// ---- seeking ----

ResultCode SeekResourceById(vCResourceObject& object, uint32_t type, int32_t id, vCStream* stream) {
  WantedEntry wanted;
  wanted.id = id;
  return WalkToResource(object, type, wanted, stream);
}

ResultCode SeekResourceByName(vCResourceObject& object, uint32_t type, const vCString& name, vCStream* stream) {
  WantedEntry wanted;
  wanted.name = &name;
  return WalkToResource(object, type, wanted, stream);
}

ResultCode LocateResourceById(vCResourceObject& object, uint32_t type, int32_t id, const ResourceSource& source) {
  if (source.stream != nullptr && source.index != nullptr && IsStreamOpen(*source.stream)) {
    const ResultCode code = MoveToOffset(*source.stream, source.index->FindById(id));
    if (code != kResultSuccess) return code;
  }
  return SeekResourceById(object, type, id, source.stream);
}

ResultCode LocateResourceByName(vCResourceObject& object, uint32_t type, const vCString& name,
                                const ResourceSource& source) {
  if (source.stream != nullptr && source.index != nullptr && IsStreamOpen(*source.stream)) {
    const ResultCode code = MoveToOffset(*source.stream, source.index->FindByName(name));
    if (code != kResultSuccess) return code;
  }
  return SeekResourceByName(object, type, name, source.stream);
}
