/*
 * Loads single strings and text lists from resource streams, and shares loaded lists through a
 * pool. A load chooses its source, lets the locate step find the resource, then reads on from that
 * source's stream, with the version of the same source's index deciding the entry layout. A list
 * keeps its texts and values in two parallel arrays, so each change is made to both, and taken
 * back from the first when the second fails. The shared loaders ask the pool first and read only
 * when it has no match.
 */
#include "framework/core/text_list.h"

#include "framework/core/error_report.h"
#include "framework/core/stream.h"
#include "framework/core/string_table.h"
#include "framework/core/resource_pool.h"

namespace {

// A source without an index gets the default version, so ReadEntries has a layout to follow in
// either case.
int32_t VersionOf(const ResourceSource& source) {
  return source.index != nullptr ? source.index->GetVersion() : ResourceFileIndex::kDefaultVersion;
}

}  // namespace

// ---- text ----

ResultCode CText::ReadText(vCStream& stream) {
  // False keeps the string whole; list entries pass true because their strings end in one unit
  // that is not text. The caller gets the read's own code, while the report carries the general
  // resource error.
  const ResultCode code = ReadResourceString(stream, text_, false);
  if (code != kResultSuccess) ReportError(kResultResourceReadError, u"Error reading CText string.");
  return code;
}

ResultCode CText::LoadByName(const vCString& name, vCStream* stream, ResourceFileIndex* index) {
  const ResourceSource source = ChooseResourceSource(stream, index);
  const ResultCode code = LocateResourceByName(*this, kTypeTag, name, source);
  if (code != kResultSuccess) return code;
  // Reads from where the locate step left the stream, so nothing may move the stream in between.
  return ReadText(*source.stream);
}

ResultCode CText::LoadById(int32_t id, vCStream* stream, ResourceFileIndex* index) {
  const ResourceSource source = ChooseResourceSource(stream, index);
  const ResultCode code = LocateResourceById(*this, kTypeTag, id, source);
  if (code != kResultSuccess) return code;
  return ReadText(*source.stream);
}

// ---- text list ----

CTextList::~CTextList() { Clear(); }

ResultCode CTextList::ReadEntries(vCStream& stream, int32_t version, const vCStringTable* strings) {
  // Not used afterwards, but it has to be read: the count comes right behind it in the stream.
  uint32_t exclusivity = 0;
  ResultCode code = stream.ReadUInt32(exclusivity);
  if (code != kResultSuccess) {
    ReportError(kResultResourceReadError, u"Error reading exclusivity");
    return code;
  }
  int32_t count = 0;
  if ((code = stream.ReadInt32(count)) != kResultSuccess) {
    ReportError(kResultResourceReadError, u"Error reading number of entries");
    return code;
  }
  // Checked after both header reads, so a stream that is cut short still fails for these versions.
  // A count of zero or less also succeeds, with no entries added.
  if (version <= 0) return kResultSuccess;
  // The global table may be null as well; the entry loop then takes its texts from
  // GetResourceString.
  if (strings == nullptr) strings = GetGlobalStringTable();
  for (int32_t i = 0; i < count; ++i) {
    vCString text;
    // Version 1 entries store no value and keep this -1.
    int32_t value = -1;
    if (version < 3) {
      if ((code = ReadResourceString(stream, text, true)) != kResultSuccess) return code;
      if (version == 2 && (code = stream.ReadInt32(value)) != kResultSuccess) return code;
    } else {
      // The string id comes first and the part second, and the id doubles as the entry's value. An
      // entry of 7 and 2 gets part 2 of string 7 as its text and 7 as its value.
      int32_t part = 0;
      if ((code = stream.ReadInt32(value)) != kResultSuccess) return code;
      if ((code = stream.ReadInt32(part)) != kResultSuccess) return code;
      const uint32_t string_id = static_cast<uint32_t>(value);
      if (strings != nullptr) {
        strings->GetString(text, string_id, part);
      } else {
        GetResourceString(text, string_id, part);
      }
    }
    // Entries go behind those already in the list, so loading twice without Clear keeps both sets.
    if ((code = AddEntry(text, value)) != kResultSuccess) return code;
  }
  return kResultSuccess;
}

ResultCode CTextList::LoadByName(const vCString& name, vCStream* stream, ResourceFileIndex* index,
                                 const vCStringTable* strings) {
  const ResourceSource source = ChooseResourceSource(stream, index);
  const ResultCode code = LocateResourceByName(*this, kTypeTag, name, source);
  if (code != kResultSuccess) return code;
  // The version must come from the chosen source and not from the index argument, which may be
  // null when the main resource file is used.
  return ReadEntries(*source.stream, VersionOf(source), strings);
}

ResultCode CTextList::LoadById(int32_t id, vCStream* stream, ResourceFileIndex* index, const vCStringTable* strings) {
  const ResourceSource source = ChooseResourceSource(stream, index);
  const ResultCode code = LocateResourceById(*this, kTypeTag, id, source);
  if (code != kResultSuccess) return code;
  return ReadEntries(*source.stream, VersionOf(source), strings);
}

CTextList* CTextList::New(int32_t id, vCStream* stream, ResourceFileIndex* index, const vCStringTable* strings) {
  CTextList* list = new CTextList;
  if (list == nullptr) return nullptr;
  if (list->LoadById(id, stream, index, strings) != kResultSuccess) {
    // Entries read before the failure go with the list, so the caller gets a complete list, which
    // it then owns, or null.
    list->destroy(1);
    return nullptr;
  }
  return list;
}

CTextList* CTextList::NewByName(const vCString& name, vCStream* stream, ResourceFileIndex* index,
                                const vCStringTable* strings) {
  CTextList* list = new CTextList;
  if (list == nullptr) return nullptr;
  if (list->LoadByName(name, stream, index, strings) != kResultSuccess) {
    list->destroy(1);
    return nullptr;
  }
  return list;
}

ResultCode CTextList::AddEntry(const vCString& text, int32_t value) {
  ResultCode code = texts_.Add(text);
  if (code != kResultSuccess) return code;
  if ((code = values_.Add(value)) != kResultSuccess) {
    // Takes the text just added off the end again, so both arrays keep the same length and an
    // index means the same entry in each.
    texts_.RemoveAt(texts_.count - 1);
    return code;
  }
  return kResultSuccess;
}

ResultCode CTextList::InsertEntry(int32_t index, const vCString& text, int32_t value) {
  // A negative index inserts at the front. With three entries, -2 becomes 0, while 3 or more
  // appends, as does any index on an empty list.
  if (index < 0) index = 0;
  if (index >= texts_.count) return AddEntry(text, value);
  ResultCode code = texts_.InsertAt(index, text);
  if (code != kResultSuccess) return code;
  if ((code = values_.InsertAt(index, value)) != kResultSuccess) {
    // The new text sits at this index, and removing it moves the later texts back beside their
    // values.
    texts_.RemoveAt(index);
    return code;
  }
  return kResultSuccess;
}

ResultCode CTextList::RemoveEntry(int32_t index) {
  if (index < 0 || index >= texts_.count) return kResultBadParameter;
  texts_.RemoveAt(index);
  values_.RemoveAt(index);
  return kResultSuccess;
}

void CTextList::Clear() {
  // Going down keeps each index valid while the count shrinks, and no entry has to move up.
  for (int32_t i = texts_.count - 1; i >= 0; --i) RemoveEntry(i);
  texts_.Free();
  values_.Free();
}

void CTextList::GetText(vCString& out, int32_t index) {
  GetTextCopy(out, index);
  // An index outside the list leaves the earlier current index in place.
  if (index >= 0 && index < texts_.count) current_index_ = index;
}

void CTextList::GetTextCopy(vCString& out, int32_t index) const {
  if (index >= 0 && index < texts_.count) {
    out = texts_.data[index];
  } else {
    // Empties the string so that text from an earlier call can't pass for this entry's.
    out.Free();
  }
}

int32_t CTextList::GetValue(int32_t index) const {
  // A -1 does not prove that the index is outside the list, since version 1 entries hold -1 as
  // their value.
  if (index < 0 || index >= texts_.count || index >= values_.count) return -1;
  return values_.data[index];
}

int32_t CTextList::FindValue(int32_t value) const {
  // Searching from the end decides between duplicates: with the values 5, 7, 5, looking for 5
  // answers 2.
  for (int32_t i = values_.count - 1; i >= 0; --i) {
    if (values_.data[i] == value) return i;
  }
  return -1;
}

// ---- shared lists ----

namespace {

// Adds a freshly loaded list to pool 0, or deletes it.
CTextList* Share(CTextList* list, ResultCode loaded) {
  // A failed load stops the test before the add, so a partly read list never enters the pool. A
  // list that was added is shared from then on, and callers must not delete it.
  if (loaded != kResultSuccess || AddToResourcePool(kResourcePoolLists, list) != kResultSuccess) {
    list->destroy(1);
    return nullptr;
  }
  return list;
}

}  // namespace

CTextList* LoadTextList(int32_t id, vCStream* stream, ResourceFileIndex* index, const vCStringTable* strings) {
  // Only the id is compared. When a pooled list matches, the stream, index and string table are
  // not used, even if they differ from those it was loaded with.
  if (CTextList* pooled = FindPooledById<CTextList>(kResourcePoolLists, id)) return pooled;
  CTextList* list = new CTextList;
  if (list == nullptr) return nullptr;
  return Share(list, list->LoadById(id, stream, index, strings));
}

CTextList* LoadTextListByName(const vCString& name, vCStream* stream, ResourceFileIndex* index,
                              const vCStringTable* strings) {
  if (CTextList* pooled = FindPooledByName<CTextList>(kResourcePoolLists, name)) return pooled;
  CTextList* list = new CTextList;
  if (list == nullptr) return nullptr;
  // The load runs before Share is entered, since its result is an argument; Share then pools or
  // deletes the list.
  return Share(list, list->LoadByName(name, stream, index, strings));
}
