/*
 * Finds the settings file and hands out single records from it. The file is a run of chunks, each
 * a header with a 4-byte tag and an 8-byte size, then the payload. Initialise keeps a reference to
 * the file, the first read copies the file into memory, and later reads search that copy until
 * ForgetLoadedFile drops it. Each known tag has one form, and asking for it through a read method
 * of another form gives kResultHandled, the same answer as for an absent record.
 */
#include "app/ui/persistency_manager.h"

#include <cstring>
#include <string>

#include "app/core/user_folders.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_utils.h"
#include "framework/core/relative_path.h"
#include "framework/core/string_table.h"
#include "framework/core/tagged_chunks.h"

namespace {

constexpr uint32_t kSettingsNameText = 100;
constexpr const char16_t* kDefaultSettingsFile = u"Resources:default.prs";
constexpr const char16_t* kLineBlanks = u"\t \r\n";

using Form = CTN3PersistencyManager::RecordForm;

// Both ends belong to the range, so a single tag is written with first and last equal.
struct FormRange {
  uint32_t first;
  uint32_t last;
  Form form;
};

// The ranges do not overlap, so their order does not matter even though FormOfTag takes the first
// match. A tag outside them cannot be read: a new record needs an entry here. The patterns' state,
// 0xFF003706, lies between 0xFF003701 and 0xFF003708 and is therefore nested.
constexpr FormRange kForms[] = {
    {0xFF003021u, 0xFF003022u, Form::kInt32}, {0xFF003202u, 0xFF003202u, Form::kInt32},
    {0xFF003EA0u, 0xFF003EA0u, Form::kInt32}, {0xFF003EA6u, 0xFF003EA8u, Form::kInt32},
    {0xFF003F83u, 0xFF003F84u, Form::kInt32}, {0xFF003F8Au, 0xFF003F8Bu, Form::kInt32},
    {0xFF003F8Eu, 0xFF003F8Eu, Form::kInt32}, {0xFF003F93u, 0xFF003F94u, Form::kInt32},
    {0xFF003F9Au, 0xFF003F9Au, Form::kInt32}, {0xFF003F9Cu, 0xFF003F9Cu, Form::kInt32},
    {0xFF004200u, 0xFF004200u, Form::kInt32}, {0xFF004503u, 0xFF004503u, Form::kInt32},

    {0xFF0030A1u, 0xFF0030A1u, Form::kUInt32}, {0xFF003E9Fu, 0xFF003E9Fu, Form::kUInt32},
    {0xFF003EA5u, 0xFF003EA5u, Form::kUInt32}, {0xFF003F82u, 0xFF003F82u, Form::kUInt32},
    {0xFF003F85u, 0xFF003F85u, Form::kUInt32}, {0xFF003F95u, 0xFF003F96u, Form::kUInt32},
    {0xFF003F99u, 0xFF003F99u, Form::kUInt32}, {0xFF004202u, 0xFF004202u, Form::kUInt32},

    {0xFF003280u, 0xFF003280u, Form::kInt64},
    {0xFF003281u, 0xFF003281u, Form::kText},  {0xFF004201u, 0xFF004201u, Form::kText},
    {0xFF003F86u, 0xFF003F87u, Form::kUInt32Pair},
    {0xFF003F8Cu, 0xFF003F8Du, Form::kFloat}, {0xFF003F98u, 0xFF003F98u, Form::kFloat},

    {0xFF003701u, 0xFF003708u, Form::kNested}, {0xFF003E82u, 0xFF003E82u, Form::kNested},
    {0xFF003E84u, 0xFF003E9Eu, Form::kNested}, {0xFF003EA1u, 0xFF003EA4u, Form::kNested},
    {0xFF003EA9u, 0xFF003EAFu, Form::kNested}, {0xFF003F88u, 0xFF003F89u, Form::kNested},
    {0xFF003F8Fu, 0xFF003F8Fu, Form::kNested}, {0xFF003F97u, 0xFF003F97u, Form::kNested},
    {0xFF003F9Bu, 0xFF003F9Bu, Form::kNested}, {0xFF004100u, 0xFF004100u, Form::kNested},
    {0xFF004501u, 0xFF004501u, Form::kNested},
};

// Zero marks a form without a fixed size, such as text or nested, and so keeps it out of the
// fixed-size ReadRecord.
int32_t FormSize(Form form) {
  switch (form) {
    case Form::kInt32:
    case Form::kUInt32:
    case Form::kFloat:
      return 4;
    case Form::kInt64:
    case Form::kUInt32Pair:
      return 8;
    default:
      return 0;
  }
}

// The settings file's name in the folder: the name string may not lead out
// of it.
vCString SettingsFileName() {
  vCString part;
  GetResourceString(part, kSettingsNameText, 0);
  // A text that begins with two percent signs is left out, so only the fixed start and ending make
  // the name.
  if (part.GetLength() >= 2 && part[0] == u'%' && part[1] == u'%') part = vCString();
  // A text such as a/b:c goes into the name as a_b_c.
  part.ReplaceChar(u'\\', u'_');
  part.ReplaceChar(u'/', u'_');
  part.ReplaceChar(u':', u'_');
  return vCString(u"Tintora") + part + vCString(u".prs");
}

bool MakeSettingsRef(vCFRef* ref) {
  vCFolderRef folder;
  if (GetUserDataFolder(&folder) != kResultSuccess) return false;
  (void)ref->SetPathText(folder.GetPath() + SettingsFileName());
  return ref->HasPath();
}

}  // namespace

// Callers have to tell three outcomes apart: success with out filled, success with out untouched
// when there is no per-user folder, and kResultHandled when there is no file to read and none was
// made from the default. A writer gets the path whether or not the file exists yet.
ResultCode GetSettingsFileRef(vCFRef* out, int32_t for_writing, int32_t copy_default) {
  if (out == nullptr) return kResultBadParameter;
  vCFRef settings;
  if (!MakeSettingsRef(&settings)) return kResultSuccess;  // no per-user folder: no file at all
  if (for_writing != 0 || settings.Exists()) {
    out->Assign(settings);
    return kResultSuccess;
  }
  if (copy_default == 0) return kResultHandled;
  const vCFRelative default_file(vCString(kDefaultSettingsFile), 0);
  if (!default_file.Exists()) return kResultHandled;
  vCFRef target;
  if (!MakeSettingsRef(&target)) return kResultHandled;
  (void)CopyFileRef(default_file, target, 1);
  // Whether the file is there now decides, not the result of the copy.
  if (!target.Exists()) return kResultHandled;
  out->Assign(target);
  return kResultSuccess;
}

CTN3PersistencyManager::RecordForm CTN3PersistencyManager::FormOfTag(uint32_t tag) {
  for (const FormRange& range : kForms) {
    if (tag >= range.first && tag <= range.last) return range.form;
  }
  return Form::kNone;
}

CTN3PersistencyManager::~CTN3PersistencyManager() {
  delete file_;
  file_ = nullptr;
}

ResultCode CTN3PersistencyManager::Initialise() {
  vCFRef found;
  const ResultCode resolved = GetSettingsFileRef(&found, 0, 1);
  // No settings file yet, nor a default to make one from: every owner keeps
  // its defaults, and the file is written at the end of the run.
  if (resolved == kResultHandled) return kResultSuccess;
  if (resolved != kResultSuccess) return resolved;
  // This is the case without a per-user folder, which comes back as success and so passes the
  // checks above.
  if (!found.HasPath()) return kResultSuccess;
  auto* kept = new vCFRef(found);
  if (kept == nullptr) return kResultCreateFailed;
  delete file_;
  file_ = kept;
  // The contents in memory may come from the earlier file, so the next read has to open this one.
  ForgetLoadedFile();
  return kResultSuccess;
}

ResultCode CTN3PersistencyManager::DeleteSettingsFile() {
  // While this is 0, Load refuses, so a later Initialise alone does not bring the records back.
  enabled_ = 0;
  if (file_ != nullptr) {
    (void)DeleteFileRef(*file_);
    delete file_;
    file_ = nullptr;
  }
  ForgetLoadedFile();
  return kResultSuccess;
}

void CTN3PersistencyManager::ForgetLoadedFile() const {
  contents_.Reset();
  loaded_ = 0;
}

// loaded_ is set only after a complete copy, so a file that could not be opened or copied is tried
// again at the next read. An empty file counts as loaded but still gives false.
bool CTN3PersistencyManager::Load() const {
  if (enabled_ == 0 || file_ == nullptr) return false;
  if (loaded_ == 0) {
    vCFile file;
    if (file.Open(file_, kFileAccessRead) != kResultSuccess) return false;
    contents_.Reset();
    const ResultCode copied = CopyStreamContents(file, contents_);
    file.Close();
    if (copied != kResultSuccess) {
      contents_.Reset();
      return false;
    }
    loaded_ = 1;
  }
  return contents_.GetLength() > 0 && contents_.OwnedBlockData() != nullptr;
}

// Walks the chunks from the front, and the first one with the tag wins. start is an offset into
// contents_, good only until the contents are dropped; both results are written on success alone.
ResultCode CTN3PersistencyManager::FindPayload(uint32_t tag, int64_t* start, int64_t* size) const {
  if (!Load()) return kResultHandled;
  const uint8_t* bytes = contents_.OwnedBlockData();
  const int64_t length = contents_.GetLength();
  int64_t position = 0;
  while (length - position >= kChunkHeaderSize) {
    uint32_t chunk_tag = 0;
    int64_t chunk_size = 0;
    // Chunks follow each other without padding, so a header can start at any address and its
    // fields are copied out byte by byte.
    std::memcpy(&chunk_tag, bytes + position, 4);
    std::memcpy(&chunk_size, bytes + position + 4, 8);
    const int64_t payload = position + kChunkHeaderSize;
    if (chunk_tag == tag) {
      // The size is compared with what is left, because adding a huge size to payload could
      // overflow. With 100 bytes left, 100 is accepted and 101 is an error.
      if (chunk_size < 0 || chunk_size > length - payload) return kResultBadParameter;
      *start = payload;
      *size = chunk_size;
      return kResultSuccess;
    }
    // A bad size in a chunk that is not wanted just ends the search, since the next header cannot
    // be found. A chunk that ends exactly with the file stops here too, with the answer the loop's
    // end would give.
    if (chunk_size < 0 || chunk_size >= length - payload) return kResultHandled;
    position = payload + chunk_size;
  }
  return kResultHandled;
}

ResultCode CTN3PersistencyManager::ReadRecord(uint32_t record_id, void* destination, int32_t size) const {
  const Form form = FormOfTag(record_id);
  const int32_t form_size = FormSize(form);
  // The caller's size has to match exactly, 4 for a float or 8 for a pair. The payload may be
  // longer than that, in which case its extra bytes are ignored, but not shorter.
  if (form_size == 0 || size != form_size) return kResultHandled;
  int64_t start = 0;
  int64_t payload = 0;
  const ResultCode found = FindPayload(record_id, &start, &payload);
  if (found != kResultSuccess) return found;
  if (destination == nullptr) return kResultBadParameter;
  if (payload < form_size) return kResultFileReadWriteError;
  std::memcpy(destination, contents_.OwnedBlockData() + start, static_cast<size_t>(form_size));
  return kResultSuccess;
}

ResultCode CTN3PersistencyManager::ReadTextRecord(uint32_t record_id, vCString& out) const {
  if (FormOfTag(record_id) != Form::kText) return kResultHandled;
  int64_t start = 0;
  int64_t payload = 0;
  const ResultCode found = FindPayload(record_id, &start, &payload);
  if (found != kResultSuccess) return found;
  const uint8_t* bytes = contents_.OwnedBlockData() + start;
  std::u16string units;
  // Puts each unit together from two bytes, low byte first, until a zero unit or the end. An odd
  // last byte is left out: 5 bytes give at most two units.
  for (int64_t i = 0; i + 1 < payload; i += 2) {
    const char16_t unit = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    if (unit == 0) break;
    units.push_back(unit);
  }
  out = vCString(units.c_str()).Trimmed(vCString(kLineBlanks));
  return kResultSuccess;
}

ResultCode CTN3PersistencyManager::ReadRecord(uint32_t record_id, vCMemFile* payload) const {
  if (FormOfTag(record_id) != Form::kNested) return kResultHandled;
  int64_t start = 0;
  int64_t size = 0;
  const ResultCode found = FindPayload(record_id, &start, &size);
  if (found != kResultSuccess) return found;
  if (payload == nullptr) return kResultBadParameter;
  // WriteRaw is given a 32-bit count, so a larger size must not reach the cast below.
  if (size > INT32_MAX) return kResultOutOfMemory;
  // Filled on the side first, so that a failed write leaves the caller's payload untouched.
  vCMemFile copy;
  if (!copy.HasData()) return kResultOutOfMemory;
  if (size > 0 && copy.WriteRaw(contents_.OwnedBlockData() + start, static_cast<int32_t>(size)) != kResultSuccess) {
    return kResultOutOfMemory;
  }
  if (payload->CopyMemFile(copy) != kResultSuccess) return kResultOutOfMemory;
  (void)payload->Rewind();
  return kResultSuccess;
}
