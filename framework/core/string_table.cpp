#include "framework/core/string_table.h"

#include <utility>

#include "framework/core/file_stream.h"
#include "framework/core/file_utils.h"
#include "framework/core/mem_file.h"
#include "framework/core/memory_hooks.h"
#include "framework/core/stream.h"

namespace {

vCStringTable* g_global_table = nullptr;

vCString& SetErrorText(vCString& out) {
  out = kStringTableErrorText;
  return out;
}

// Part `part` of a text whose parts are separated by '|': the text after the
// part-th separator up to the next one. The error text when the text ends
// before that part begins (too few separators, an empty text, or a separator
// that is the text's last character).
vCString& SelectPart(vCString& out, const vCString& text, int32_t part) {
  const int32_t length = text.GetLength();
  const char16_t* units = text.c_str();
  int32_t position = 0;
  int32_t passed = 0;
  while (passed < part && position < length) {
    if (units[position] == u'|') ++passed;
    ++position;
  }
  if (passed < part || position >= length) return SetErrorText(out);
  int32_t end = position;
  while (end < length && units[end] != u'|') ++end;
  out = text.Mid(position, end - position);
  return out;
}

// Lines come from the readers with their line end as one trailing character.
void DropLastCharacter(vCString& line) {
  if (line.GetLength() > 0) line.Delete(line.GetLength() - 1, 1);
}

}  // namespace

vCStringTable::vCStringTable() {
  ids_.growBy = -1;
  texts_.growBy = -1;
  names_.growBy = -1;
}

vCStringTable::~vCStringTable() = default;

void vCStringTable::destroy(int32_t flags) {
  void* block = this;
  this->~vCStringTable();
  if ((flags & 1) != 0) MemFree(block);
}

vCStringTable* vCStringTable::Create(vCStream* stream, int32_t keep_names) {
  vCStringTable* table = new vCStringTable();
  if (table == nullptr) return nullptr;
  table->keep_names_ = keep_names;
  table->Clear();
  if (table->LoadFromStream(stream, 1) != kResultSuccess) {
    table->destroy(1);
    return nullptr;
  }
  return table;
}

ResultCode vCStringTable::Clear() {
  ids_.Free();
  texts_.Free();
  names_.Free();
  return kResultSuccess;
}

ResultCode vCStringTable::LoadFromStream(vCStream* stream, int32_t replace) {
  if (stream == nullptr) return kResultBadParameter;
  ResultCode code = stream->Rewind();
  if (code == kResultInvalidFile) return kResultBadParameter;  // no open file, no memory block
  if (code != kResultSuccess) return code;
  const int64_t length = stream->GetLength();
  if (length < 0) return kResultBadParameter;

  // The whole file is read into memory first, so that a disk file is read in a
  // few large pieces rather than line by line.
  vCMemFile memory;
  if (length > 0) {
    code = memory.CopyFrom(*stream, 0, length);
    if (code != kResultSuccess) return code;
    code = memory.Rewind();
    if (code != kResultSuccess) return code;
  }

  while (memory.GetLength() - memory.GetPosition() > 8) {
    uint32_t id = 0;
    uint32_t value = 0;
    vCString name;
    vCString text;
    code = memory.ReadUInt32(id);
    if (code == kResultSuccess) code = memory.ReadUInt32(value);
    if (code == kResultSuccess) code = memory.ReadLine(name);
    if (code == kResultSuccess) code = memory.ReadLine(text);
    if (code != kResultSuccess) return code;
    DropLastCharacter(name);
    DropLastCharacter(text);

    const int32_t same_id = FindId(id);
    const int32_t same_name = keep_names_ != 0 ? FindName(name) : -1;
    if (same_id >= 0 || same_name >= 0) {
      if (replace == 0) continue;
      // The record takes the place of every entry it shares its id or its name
      // with: were one of two left, the id and the name would answer with
      // different entries.
      if (same_id >= 0) RemoveEntry(same_id);
      const int32_t named = keep_names_ != 0 ? FindName(name) : -1;
      if (named >= 0) RemoveEntry(named);
    }
    code = AppendEntry(id, text, name);
    if (code != kResultSuccess) return code;
  }
  return kResultSuccess;
}

ResultCode vCStringTable::LoadFile(const vCString& relative_text, int32_t replace) {
  vCFile file;
  ResultCode code = OpenRelativeFile(file, relative_text, kFileAccessRead, 0);
  if (code != kResultSuccess) return code;
  code = LoadFromStream(&file, replace);
  file.Close();
  return code;
}

ResultCode vCStringTable::Reload(vCStream* stream) {
  Clear();
  return LoadFromStream(stream, 1);
}

vCString& vCStringTable::GetString(vCString& out, uint32_t id, int32_t part) const {
  const int32_t index = FindId(id);
  if (index < 0) return SetErrorText(out);
  return SelectPart(out, texts_.ElementAt(index), part);
}

vCString& vCStringTable::GetStringByName(vCString& out, const vCString& name, int32_t part) const {
  if (keep_names_ == 0) return SetErrorText(out);
  const int32_t index = FindName(name);
  if (index < 0) return SetErrorText(out);
  return SelectPart(out, texts_.ElementAt(index), part);
}

vCString& vCStringTable::GetTextByName(vCString& out, const vCString& name) const {
  const int32_t index = FindName(name);
  if (index < 0) return SetErrorText(out);
  out = texts_.ElementAt(index);
  return out;
}

ResultCode vCStringTable::SetString(uint32_t id, const vCString& text) {
  const int32_t index = FindId(id);
  if (index < 0) return kResultBadParameter;
  vCString copy(text);
  // A copy that could not get its buffer is empty although the text is not.
  if (copy.IsEmpty() && !text.IsEmpty()) return kResultSuccess;
  texts_.ElementAt(index) = std::move(copy);
  return kResultSuccess;
}

vCString& vCStringTable::LookUpInStream(vCString& out, vCStream* stream, const vCString& name, int32_t part) {
  SetErrorText(out);
  if (stream == nullptr || stream->Rewind() != kResultSuccess || stream->IsAtEnd() != 0) return out;
  for (;;) {
    uint32_t id = 0;
    uint32_t value = 0;
    vCString key;
    vCString text;
    if (stream->ReadUInt32(id) != kResultSuccess || stream->ReadUInt32(value) != kResultSuccess ||
        stream->ReadString(key) != kResultSuccess || stream->ReadString(text) != kResultSuccess) {
      return out;
    }
    DropLastCharacter(key);
    DropLastCharacter(text);
    if (key == name) return SelectPart(out, text, part);
    if (stream->IsAtEnd() != 0) return out;
  }
}

int32_t vCStringTable::FindId(uint32_t id) const {
  for (int32_t i = 0; i < ids_.count; ++i) {
    if (ids_.data[i] == id) return i;
  }
  return -1;
}

int32_t vCStringTable::FindName(const vCString& name) const {
  for (int32_t i = 0; i < names_.count; ++i) {
    if (names_.data[i] == name) return i;
  }
  return -1;
}

void vCStringTable::RemoveEntry(int32_t index) {
  ids_.RemoveAt(index);
  texts_.RemoveAt(index);
  if (keep_names_ != 0) names_.RemoveAt(index);
}

ResultCode vCStringTable::AppendEntry(uint32_t id, vCString& text, vCString& name) {
  const int32_t index = ids_.count;
  ResultCode code = ids_.Add(id);
  if (code != kResultSuccess) return code;
  code = texts_.SetCount(index + 1);
  if (code == kResultSuccess && keep_names_ != 0) {
    code = names_.SetCount(index + 1);
    if (code != kResultSuccess) texts_.RemoveAt(index);
  }
  if (code != kResultSuccess) {
    ids_.RemoveAt(index);
    return code;
  }
  texts_.data[index] = std::move(text);
  if (keep_names_ != 0) names_.data[index] = std::move(name);
  return kResultSuccess;
}

vCString& GetResourceString(vCString& out, uint32_t id, int32_t part) {
  if (g_global_table == nullptr) return SetErrorText(out);
  return g_global_table->GetString(out, id, part);
}

void SetGlobalStringTable(vCStringTable* table) { g_global_table = table; }

vCStringTable* GetGlobalStringTable() { return g_global_table; }

