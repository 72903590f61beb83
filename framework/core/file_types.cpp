/*
 * Maps file type ids to descriptions, extensions and type codes, and builds the lists of types
 * that file dialogs offer. Built-in ids index a constant table; codec ids are a base plus an index
 * into one of three shared lists, which BuildCodecTypeLists fills from the platform's decoders and
 * encoders and ClearCodecTypeLists empties. A vCFTypeList holds mostly ids and looks codec entries
 * up when asked, so the shared lists must be built before codec types are added or shown. Names
 * and extensions are brought to a common form before they are compared.
 */
#include "framework/core/file_types.h"

#include <cstring>
#include <initializer_list>
#include <string>

#include "framework/core/path.h"
#include "platform/codecs.h"

namespace {

// One row of the table. The pointers refer to string literals, so they can be handed out without
// ownership.
struct BuiltInType {
  const char16_t* description;
  const char16_t* defaultExtension;
  uint32_t typeCode;
};

// The row number is the type id, so the order has to follow the kFileType constants. Rows without
// an extension are mostly group markers and placeholders that keep the numbering in step.
constexpr BuiltInType kBuiltInTypes[] = {
    {u"", u"", FourCharCode("????")},
    {u"All Files (*.*)", u".*", FourCharCode("????")},
    {u"", u"", 0},
    {u"All Image Files.", u"", FourCharCode("JPEG")},
    {u"All Image Files.", u"", FourCharCode("JPEG")},
    {u"All Image Files.", u"", FourCharCode("JPEG")},
    {u"All Image Files.", u"", FourCharCode("JPEG")},
    {u"", u"", 0},
    {u"Image Files Flag.", u"", 0},
    {u"Photoshop PSD (*.psd)", u".psd", FourCharCode("8BPS")},
    {u"Last Image File Flag.", u"", 0},
    {u"ReadOnly Image Files", u"", 0},
    {u"Tintora Painting (*.ptg)", u".ptg", FourCharCode("TNTR")},
    {u"Last ReadOnly Image File", u"", 0},
    {u"Text Files Flag", u"", 0},
    {u"Text File (*.txt)", u".txt", FourCharCode("TEXT")},
    {u"Header File (*.h)", u".h", FourCharCode("TEXT")},
    {u"Last Text File Flag.", u"", 0},
    {u"Vellox Files Flag.", u"", 0},
    {u"Vellox Res File (*.vrf)", u".vrf", FourCharCode("VRES")},
    {u"Vellox Res Script (*.txt)", u".txt", FourCharCode("TEXT")},
    {u"Last Vellox File Flag.", u"", 0},
    {u"Audio Files Flag", u"", 0},
    {u"WAV Audio (*.wav)", u".wav", FourCharCode(".WAV")},
    {u"Last Audio File Flag.", u"", 0},
    {u"Unknown File Type.", u"", FourCharCode("????")},
    {u"Last Type Index.", u"", 0},
    {u"Num Types Index.", u"", 0},
};
// Catches a row added or lost, but not two rows in the wrong order.
static_assert(sizeof(kBuiltInTypes) / sizeof(kBuiltInTypes[0]) == kFileTypeCount + 1);

constexpr char16_t kWhitespace[] = u"\t \n\r";

// The upper bound is included, as the table has one row more than kFileTypeCount.
bool InBuiltInTable(int32_t id) { return id >= 0 && id <= kFileTypeCount; }

// Index of the first occurrence of `what` in the text, or -1.
int32_t IndexOfText(const vCString& text, const char16_t* what) {
  const int32_t what_length = static_cast<int32_t>(std::char_traits<char16_t>::length(what));
  const int32_t length = text.GetLength();
  // The bound keeps text[i + k] inside the text; a text shorter than the search word skips the
  // loop and gives -1. The comparison is case-sensitive, so callers change the case first where
  // that matters.
  for (int32_t i = 0; i + what_length <= length; ++i) {
    int32_t k = 0;
    while (k < what_length && text[i + k] == what[k]) ++k;
    if (k == what_length) return i;
  }
  return -1;
}

bool HasChar(const vCString& text, char16_t character) {
  for (int32_t i = 0; i < text.GetLength(); ++i)
    if (text[i] == character) return true;
  return false;
}

// Removes everything up to and including the first '.'; a text without one stays.
void RemoveThroughFirstDot(vCString& text) {
  for (int32_t i = 0; i < text.GetLength(); ++i) {
    if (text[i] == u'.') {
      // Goes no further than the first dot: "*.jpg" becomes "jpg", and "*.tar.gz" becomes
      // "tar.gz".
      text.Delete(0, i + 1);
      return;
    }
  }
}

// Calls visit(piece) for every piece of the text between the separator characters,
// empty pieces included ("" is one empty piece). Stops when visit answers true.
template <typename Visit>
bool ForEachPiece(const vCString& text, const char16_t* separators, Visit visit) {
  const int32_t length = text.GetLength();
  int32_t start = 0;
  // Runs one step past the last character, so the end of the text closes the last piece like a
  // separator. "a;;b" gives "a", "" and "b". The test i < length comes first, so text[i] is not
  // read at the end.
  for (int32_t i = 0; i <= length; ++i) {
    if (i < length && std::char_traits<char16_t>::find(separators, std::char_traits<char16_t>::length(separators),
                                                       text[i]) == nullptr)
      continue;
    vCString piece = text.Mid(start, i - start);
    // The piece is a local string, which lets visitors lower, trim or cut it without touching the
    // text.
    if (visit(piece)) return true;
    start = i + 1;
  }
  return false;
}

// Tests the highest base first, which relies on the bases rising from readable over writable to
// read-write. The index is not checked against the list here; CodecEntry does that. Below the
// lowest base the answer is null and index is left alone.
const vCArray<FileTypeEntry>* CodecListOf(int32_t id, int32_t& index) {
  if (id >= kReadWriteImageTypeBase) {
    index = id - kReadWriteImageTypeBase;
    return &ReadWriteImageTypes;
  }
  if (id >= kWritableImageTypeBase) {
    index = id - kWritableImageTypeBase;
    return &WritableImageTypes;
  }
  if (id >= kReadableImageTypeBase) {
    index = id - kReadableImageTypeBase;
    return &ReadableImageTypes;
  }
  return nullptr;
}

// Looks at the range alone: an id past the end of its list still counts as a codec id, and
// CodecEntry then gives null.
bool IsCodecId(int32_t id) { return id >= kReadableImageTypeBase; }

// The codec entry an id names, or null for an index past its list's count.
const FileTypeEntry* CodecEntry(int32_t id) {
  int32_t index = 0;
  const vCArray<FileTypeEntry>* list = CodecListOf(id, index);
  if (list == nullptr || index < 0 || index >= list->count) return nullptr;
  // Points into the shared list, so the pointer must not be kept across a rebuild or
  // ClearCodecTypeLists.
  return &list->ElementAt(index);
}

// Indexes the table without a check; callers must have tested the id. The class ids are set to
// their default because table rows have no codec.
void FillBuiltIn(int32_t id, FileTypeEntry& entry) {
  entry.id = id;
  entry.description = kBuiltInTypes[id].description;
  entry.extensions = kBuiltInTypes[id].defaultExtension;
  entry.typeCode = kBuiltInTypes[id].typeCode;
  entry.decoderClassId = CodecClassId();
  entry.encoderClassId = CodecClassId();
}

void CopyClassId(const plat::CodecGuid& from, CodecClassId& to) {
  // A difference in size between the platform's id and the program's stops the build here, so
  // memcpy cannot run over.
  static_assert(sizeof(from.bytes) == sizeof(to.bytes));
  std::memcpy(to.bytes, from.bytes, sizeof(to.bytes));
}

// Both sides are lowered and cut after the first dot, so ".JPG" finds an entry with
// "*.jpg;*.jpeg". The codec list goes before the built-in table, and the first match wins. 0 means
// that nothing matched.
int32_t FindTypeByExtension(const vCArray<FileTypeEntry>& list, const vCString& extension) {
  vCString wanted = extension;
  wanted.MakeLower();
  RemoveThroughFirstDot(wanted);
  for (int32_t i = 0; i < list.count; ++i) {
    const FileTypeEntry& entry = list.ElementAt(i);
    vCString patterns = entry.extensions;
    patterns.MakeLower();
    // An entry may hold several patterns, parted by ';' or ','. Trimming takes care of blanks
    // around the separators.
    const bool found = ForEachPiece(patterns, u";,", [&](vCString& piece) {
      RemoveThroughFirstDot(piece);
      piece.TrimSet(kWhitespace);
      return piece == wanted;
    });
    if (found) return entry.id;
  }
  // Stops at the end of the audio group, leaving out the closing rows. Where two rows share an
  // extension the lower id is found: ".txt" gives the plain text type, not the script.
  for (int32_t id = 0; id <= kFileTypeAudioGroupEnd; ++id) {
    vCString known = kBuiltInTypes[id].defaultExtension;
    known.MakeLower();
    RemoveThroughFirstDot(known);
    if (known == wanted) return id;
  }
  return 0;
}

// "*" before every piece between commas, joined with ';'. Empty pieces give no
// pattern; a text with none left gives "*".
vCString CommaPatterns(const vCString& text) {
  // ".jpg,.png" becomes "*.jpg;*.png".
  vCString patterns;
  ForEachPiece(text, u",", [&](vCString& piece) {
    // Answering false means "go on", so an empty piece is skipped without ending the walk.
    if (piece.IsEmpty()) return false;
    if (!patterns.IsEmpty()) patterns += u";";
    patterns += u"*";
    patterns += piece;
    return false;
  });
  if (patterns.IsEmpty()) patterns = u"*";
  return patterns;
}

// A text that already holds a ';'-separated pattern list is used as it is.
vCString PatternList(const vCString& text) { return HasChar(text, u';') ? text : CommaPatterns(text); }

}  // namespace

// In all three lists an entry's id is the base plus its index. Entries must therefore not be
// reordered or taken out one by one, or the ids held elsewhere would name other formats.
vCArray<FileTypeEntry> ReadableImageTypes;
vCArray<FileTypeEntry> WritableImageTypes;
vCArray<FileTypeEntry> ReadWriteImageTypes;

// Compared with whole pieces by TypeHasExtension, regardless of case: "TIF" matches "*.tif" but
// not "*.tiff".
const char16_t* const AlphaFormatExtensions[4] = {u"PNG", u"PSD", u"TIF", u"JP2"};

bool CodecClassId::operator==(const CodecClassId& other) const {
  return std::memcmp(bytes, other.bytes, sizeof(bytes)) == 0;
}

// An id outside the table gives empty text instead of null, so the result can go straight into a
// string.
const char16_t* FileTypeDescription(int32_t id) { return InBuiltInTable(id) ? kBuiltInTypes[id].description : u""; }

const char16_t* FileTypeDefaultExtension(int32_t id) {
  return InBuiltInTable(id) ? kBuiltInTypes[id].defaultExtension : u"";
}

uint32_t FileTypeCode(int32_t id) { return InBuiltInTable(id) ? kBuiltInTypes[id].typeCode : 0; }

// Appends to the shared lists without emptying them, so a second call needs ClearCodecTypeLists
// first or the formats appear twice. Decoders have to come before encoders, because the encoder
// loop looks for its partners among the readable types. On failure the entries added so far stay.
ResultCode BuildCodecTypeLists() {
  // Fills what decoders and encoders have in common. The class id is left to the caller, who knows
  // which of the two it belongs to.
  auto make_entry = [](const plat::ImageCodecInfo& codec, int32_t id) {
    FileTypeEntry entry;
    entry.id = id;
    entry.description = codec.formatDescription;
    entry.description += u" Image";
    entry.extensions = codec.filenameExtension;
    entry.mimeType = codec.mimeType;
    return entry;
  };
  int32_t count = 0;
  const plat::ImageCodecInfo* decoders = plat::ImageDecoders(count);
  for (int32_t i = 0; i < count; ++i) {
    if ((decoders[i].flags & plat::kCodecSupportsBitmap) == 0) continue;
    // The id comes from the list's count, not from i, since skipped codecs leave no gap: if
    // decoder 0 is passed over, decoder 1 gets the base itself. It has to be taken before Add
    // raises the count.
    FileTypeEntry entry = make_entry(decoders[i], kReadableImageTypeBase + ReadableImageTypes.count);
    CopyClassId(decoders[i].classId, entry.decoderClassId);
    const ResultCode added = ReadableImageTypes.Add(entry);
    if (added != kResultSuccess) return added;
  }
  const plat::ImageCodecInfo* encoders = plat::ImageEncoders(count);
  for (int32_t i = 0; i < count; ++i) {
    if ((encoders[i].flags & plat::kCodecSupportsBitmap) == 0) continue;
    FileTypeEntry entry = make_entry(encoders[i], kWritableImageTypeBase + WritableImageTypes.count);
    CopyClassId(encoders[i].classId, entry.encoderClassId);
    if (WritableImageTypes.Add(entry) != kResultSuccess) return kResultOutOfMemory;
    // A format that is read as well as written: the first decoder of the same
    // description (compared exactly) gives its class id.
    for (int32_t r = 0; r < ReadableImageTypes.count; ++r) {
      const FileTypeEntry& readable = ReadableImageTypes.ElementAt(r);
      if (!(readable.description == entry.description)) continue;
      // The writable list already has its entry, so this one can be turned into the read-write
      // entry, with both class ids and an id of its own.
      entry.decoderClassId = readable.decoderClassId;
      entry.id = kReadWriteImageTypeBase + ReadWriteImageTypes.count;
      if (ReadWriteImageTypes.Add(entry) != kResultSuccess) return kResultOutOfMemory;
      // One partner is enough; going on would list the format again for another decoder with the
      // same description.
      break;
    }
  }
  return kResultSuccess;
}

// Does not touch the ids held by vCFTypeList objects. Those are looked up in the shared lists
// whenever an entry is needed.
void ClearCodecTypeLists() {
  ReadableImageTypes.Free();
  WritableImageTypes.Free();
  ReadWriteImageTypes.Free();
}

ResultCode GetFileTypeEntry(int32_t id, FileTypeEntry& entry) {
  if (IsCodecId(id)) {
    const FileTypeEntry* codec = CodecEntry(id);
    // On failure the caller's entry is left as it was.
    if (codec == nullptr) return kResultBadParameter;
    entry = *codec;
    return kResultSuccess;
  }
  // Group markers inside this range are accepted like real types; ids beyond the audio group are
  // refused.
  if (id < kFileTypeAllFiles || id > kFileTypeAudioGroupEnd) return kResultBadParameter;
  FillBuiltIn(id, entry);
  return kResultSuccess;
}

// Brings descriptions, extensions and short names to one lower-case form for comparison. "JPG
// Image" becomes "jpg image", is cut to "jpg" and ends as "jpeg"; ".PNG" becomes "png".
void NormaliseFormatName(vCString& name) {
  name.MakeLower();
  if (name.GetLength() > 0 && name[0] == u'.') {
    name.Delete(0, 1);
    name.TrimLeftSet(kWhitespace);
  }
  // The name is already lowered, so "Image" is found in any case. What follows the word is dropped
  // along with it, and the blank before it is trimmed.
  const int32_t image = IndexOfText(name, u"image");
  if (image >= 0) {
    name = name.Left(image);
    name.TrimSet(kWhitespace);
  } else if (IndexOfText(name, u"photoshop") >= 0) {
    name = u"psd";
  }
  // Comes last, so that the aliases are seen without their dot or the word "image". Both sides of
  // a comparison must go through this method, or "jpg" and "jpeg" stay different.
  if (name == u"jpg") {
    name = u"jpeg";
  } else if (name == u"portable network graphics") {
    name = u"png";
  } else if (name == u"graphics interchange format") {
    name = u"gif";
  }
}

ResultCode FindReadableTypeByDescription(const vCString& text, FileTypeEntry& entry) {
  vCString wanted = text;
  wanted.MakeUpper();
  // Decides how much of a description is compared. "PNG" is matched against "PNG Image" cut to
  // "PNG", while "PNG Image" is matched against the whole. The word is looked for in the text as
  // given, before upper-casing, so its case counts.
  const bool whole = IndexOfText(text, u"Image") >= 0;
  for (int32_t i = 0; i < ReadableImageTypes.count; ++i) {
    const FileTypeEntry& candidate = ReadableImageTypes.ElementAt(i);
    vCString description = candidate.description;
    if (!whole) {
      const int32_t image = IndexOfText(description, u"Image");
      if (image >= 0) description = description.Left(image);
      // Takes off the blank that stood before "Image".
      description.TrimSet(kWhitespace);
    }
    description.MakeUpper();
    if (description == wanted) {
      entry = candidate;
      return kResultSuccess;
    }
  }
  return kResultBadParameter;
}

// Codec entries are tried first, then two built-in rows that the platform's encoders do not
// provide through the list. Names go through NormaliseFormatName on both sides, so "jpg", ".JPG"
// and "JPEG Image" are the same request.
ResultCode FindWritableTypeByName(const vCString& name, FileTypeEntry& entry) {
  vCString wanted = name;
  NormaliseFormatName(wanted);
  for (int32_t i = 0; i < WritableImageTypes.count; ++i) {
    const FileTypeEntry& candidate = WritableImageTypes.ElementAt(i);
    vCString description = candidate.description;
    NormaliseFormatName(description);
    if (description == wanted) {
      entry = candidate;
      return kResultSuccess;
    }
  }
  for (int32_t id : {kFileTypeImageGroup, kFileTypePsd}) {
    vCString description = kBuiltInTypes[id].description;
    NormaliseFormatName(description);
    if (description == wanted) return GetFileTypeEntry(id, entry);
  }
  return kResultBadParameter;
}

// The built-in table is the fallback, so the id found need not belong to a codec: ".wav" gives the
// audio type if no decoder lists it.
int32_t FindReadableTypeByExtension(const vCString& extension) {
  return FindTypeByExtension(ReadableImageTypes, extension);
}

int32_t FindWritableTypeByExtension(const vCString& extension) {
  return FindTypeByExtension(WritableImageTypes, extension);
}

// ---- vCFTypeList ----

ResultCode vCFTypeList::AddType(int32_t id) {
  // Adds the ids one by one and stops at the first failure, leaving those already added in place.
  auto append = [this](std::initializer_list<int32_t> ids) -> ResultCode {
    for (int32_t member : ids) {
      const ResultCode result = typeIds.Add(member);
      if (result != kResultSuccess) return result;
    }
    return kResultSuccess;
  };
  auto append_list = [this](const vCArray<FileTypeEntry>& list) -> ResultCode {
    for (int32_t i = 0; i < list.count; ++i) {
      const ResultCode result = typeIds.Add(list.ElementAt(i).id);
      if (result != kResultSuccess) return result;
    }
    return kResultSuccess;
  };
  ResultCode result = kResultSuccess;
  // Turns a group id into its members. For a single type the answer is kResultBadParameter with
  // nothing added, which AddTypeList relies on.
  switch (id) {
    case kFileTypeImageGroup:
      return append({kFileTypePsd});
    case kFileTypeReadOnlyImageGroup:
      return append({kFileTypePainting});
    case kFileTypeTextGroup:
      return append({kFileTypeText, kFileTypeHeader});
    case kFileTypeResourceGroup:
      return append({kFileTypeResourceFile, kFileTypeResourceScript});
    case kFileTypeAudioGroup:
      return append({kFileTypeWav});
    // This number is also the id of the first readable codec entry. Here it stands for the whole
    // list, so that one entry cannot be added alone by this method. The built-in groups follow the
    // codecs.
    case kReadableImageTypeBase:
      result = append_list(ReadableImageTypes);
      if (result == kResultSuccess) result = AddType(kFileTypeImageGroup);
      if (result == kResultSuccess) result = AddType(kFileTypeReadOnlyImageGroup);
      return result;
    case kWritableImageTypeBase:
      // Leaves out the read-only image group that the readable case adds.
      result = append_list(WritableImageTypes);
      if (result == kResultSuccess) result = AddType(kFileTypeImageGroup);
      return result;
    case kReadWriteImageTypeBase:
      result = append_list(ReadWriteImageTypes);
      if (result == kResultSuccess) result = AddType(kFileTypeImageGroup);
      return result;
    default:
      return kResultBadParameter;
  }
}

// The list must end with kFileTypeLastIndex, the mark that stops the loop; there is no count to
// fall back on.
ResultCode vCFTypeList::AddTypeList(const int32_t* ids) {
  for (; *ids != kFileTypeLastIndex; ++ids) {
    ResultCode result = AddType(*ids);
    // Not a group, so the id goes in as it is, without a check that it names a type.
    if (result == kResultBadParameter) result = typeIds.Add(*ids);
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}

// Rows run through the custom entries, then the type ids, then the all-files row. With 2 custom
// entries, row 3 is the type id at index 1. Rows past the end also answer all files, while
// negative ones answer none.
int32_t vCFTypeList::GetTypeAt(int32_t row) const {
  if (row < 0) return kFileTypeNone;
  if (row < customEntries.count) return customEntries.ElementAt(row).id;
  if (row < AllFilesRow()) return typeIds.ElementAt(row - customEntries.count);
  return kFileTypeAllFiles;
}

int32_t vCFTypeList::FindRowOfType(int32_t id) const {
  // 0 and -1 both stand for no particular type and lead to the all-files row.
  if (id == 0 || id == -1) return AllFilesRow();
  for (int32_t i = 0; i < customEntries.count; ++i)
    if (customEntries.ElementAt(i).id == id) return i;
  for (int32_t i = 0; i < typeIds.count; ++i)
    if (typeIds.ElementAt(i) == id) return customEntries.count + i;
  // Tested after the loops, so an all-files id added to the list explicitly is found at its own
  // row.
  if (id == kFileTypeAllFiles) return AllFilesRow();
  return -1;
}

ResultCode vCFTypeList::GetEntryAt(int32_t row, FileTypeEntry& entry) const {
  // The all-files row has no entry either. kResultHandled tells the caller so, and entry stays
  // unchanged.
  if (row < 0 || row >= AllFilesRow()) return kResultHandled;
  if (row < customEntries.count) {
    entry = customEntries.ElementAt(row);
    return kResultSuccess;
  }
  const int32_t id = typeIds.ElementAt(row - customEntries.count);
  if (IsCodecId(id)) {
    const FileTypeEntry* codec = CodecEntry(id);
    if (codec == nullptr) return kResultHandled;
    entry = *codec;
    return kResultSuccess;
  }
  // Reaches up to the unknown type, further than GetFileTypeEntry, which ends at the audio group.
  if (id < kFileTypeAllFiles || id > kFileTypeUnknown) return kResultHandled;
  FillBuiltIn(id, entry);
  return kResultSuccess;
}

// Returns out itself, so a call can stand inside an expression. A row without an entry gives empty
// text.
vCString& vCFTypeList::GetExtensionAt(vCString& out, int32_t row, int32_t first_only) const {
  out = u"";
  if (row < 0 || row >= AllFilesRow()) return out;
  if (row < customEntries.count) {
    out = customEntries.ElementAt(row).extensions;
  } else {
    const int32_t id = typeIds.ElementAt(row - customEntries.count);
    if (IsCodecId(id)) {
      if (const FileTypeEntry* codec = CodecEntry(id)) out = codec->extensions;
    } else {
      out = FileTypeDefaultExtension(id);
    }
  }
  if (first_only != 0) {
    // Reduces a pattern list to a bare extension: "*.JPG;*.JPEG" is cut to "*.JPG", lowered and
    // stripped to "jpg". Without first_only the list comes back as stored.
    const int32_t cut = out.FindOneOf(u";,");
    if (cut >= 0) out.Delete(cut, out.GetLength() - cut);
    out.MakeLower();
    RemoveThroughFirstDot(out);
  }
  return out;
}

uint32_t vCFTypeList::GetTypeCodeAt(int32_t row) const {
  FileTypeEntry entry;
  if (GetEntryAt(row, entry) == kResultSuccess) return entry.typeCode;
  // The all-files row gets here, since GetEntryAt refuses it; its code is then read from the
  // table.
  const int32_t id = GetTypeAt(row);
  if (id >= kFileTypeAllFiles && id <= kFileTypeUnknown) return kBuiltInTypes[id].typeCode;
  return 0;
}

vCString& vCFTypeList::GetExtensionsOfType(vCString& out, int32_t id) const {
  out = u"";
  FileTypeEntry entry;
  if (GetFileTypeEntry(id, entry) == kResultSuccess) {
    out = entry.extensions;
    return out;
  }
  // Serves the unknown type, which GetFileTypeEntry does not accept.
  if (id >= kFileTypeAllFiles && id <= kFileTypeUnknown) {
    out = kBuiltInTypes[id].defaultExtension;
    return out;
  }
  // Custom entries come last, so one whose id equals a built-in or codec id is not reached here.
  for (int32_t i = 0; i < customEntries.count; ++i) {
    if (customEntries.ElementAt(i).id == id) {
      out = customEntries.ElementAt(i).extensions;
      break;
    }
  }
  return out;
}

vCString& vCFTypeList::GetFormatNameOfType(vCString& out, int32_t id) const {
  out = u"";
  if (IsCodecId(id)) {
    if (const FileTypeEntry* codec = CodecEntry(id)) out = codec->description;
  } else if (id >= kFileTypeAllFiles && id <= kFileTypeAudioGroupEnd) {
    out = kBuiltInTypes[id].description;
  } else if (id >= kFileTypeUnknown) {
    for (int32_t i = 0; i < customEntries.count; ++i) {
      if (customEntries.ElementAt(i).id == id) {
        out = customEntries.ElementAt(i).description;
        break;
      }
    }
  }
  // The name is for comparing, not for display: it is in lower case and without "image". An id
  // that was not found gives empty text.
  NormaliseFormatName(out);
  return out;
}

bool vCFTypeList::TypeHasExtension(int32_t id, const vCString& extension) const {
  vCString wanted = extension;
  wanted.MakeUpper();
  wanted.TrimSet(kWhitespace);
  // Both sides lose what stands before the first dot, so "jpg", ".jpg" and "*.JPG" are equal. A
  // type without extensions yields one empty piece, which matches an empty request.
  RemoveThroughFirstDot(wanted);
  vCString extensions;
  GetExtensionsOfType(extensions, id);
  return ForEachPiece(extensions, u",;", [&](vCString& piece) {
    piece.MakeUpper();
    RemoveThroughFirstDot(piece);
    return piece == wanted;
  });
}

bool vCFTypeList::IsAlphaFormat(int32_t id) const {
  for (const char16_t* extension : AlphaFormatExtensions)
    if (TypeHasExtension(id, extension)) return true;
  return false;
}

// Type ids are searched before the custom entries, and the first match becomes the selection.
ResultCode vCFTypeList::SelectTypeByName(const vCString& name) {
  vCString wanted = name;
  NormaliseFormatName(wanted);
  vCString format;
  for (int32_t i = 0; i < typeIds.count; ++i) {
    const int32_t id = typeIds.ElementAt(i);
    if (GetFormatNameOfType(format, id) == wanted) {
      selectedType = id;
      return kResultSuccess;
    }
  }
  for (int32_t i = 0; i < customEntries.count; ++i) {
    vCString description = customEntries.ElementAt(i).description;
    NormaliseFormatName(description);
    if (description == wanted) {
      selectedType = customEntries.ElementAt(i).id;
      return kResultSuccess;
    }
  }
  // An unknown name also answers success and leaves selectedType as it was, so the result does not
  // tell whether a match was found.
  return kResultSuccess;
}

// Writes a dialog filter: label, 0, patterns, 0 for each row, and one more 0 at the end. The
// capacity counts characters, not bytes. A row goes in whole or not at all, and the first one that
// does not fit ends the list.
void vCFTypeList::BuildFilterString(char16_t* buffer, int32_t capacity) const {
  if (buffer == nullptr || capacity < 1) return;
  int32_t used = 0;
  // Writes one row when it fits with room left for the closing 0; false otherwise.
  auto put_row = [&](const vCString& label, const vCString& patterns) {
    const int32_t label_length = label.GetLength();
    const int32_t patterns_length = patterns.GetLength();
    // The 3 covers the two zeros of the row and the closing one. "abc" with "*.jpg" needs 3 + 5 +
    // 3 = 11; after it used is 10, leaving index 10 for the end. The 64-bit sum cannot overflow.
    if (static_cast<int64_t>(label_length) + patterns_length + 3 > capacity - used) return false;
    std::memcpy(buffer + used, label.c_str(), static_cast<size_t>(label_length) * sizeof(char16_t));
    used += label_length;
    buffer[used++] = 0;
    std::memcpy(buffer + used, patterns.c_str(), static_cast<size_t>(patterns_length) * sizeof(char16_t));
    used += patterns_length;
    buffer[used++] = 0;
    return true;
  };

  bool fits = true;
  for (int32_t i = 0; fits && i < customEntries.count; ++i) {
    const FileTypeEntry& entry = customEntries.ElementAt(i);
    fits = put_row(entry.description, CommaPatterns(entry.extensions));
  }
  for (int32_t i = 0; fits && i < typeIds.count; ++i) {
    const int32_t id = typeIds.ElementAt(i);
    vCString label;
    vCString patterns;
    // The three image group ids must be consecutive, with the writable one in the middle. Such a
    // group is one row with the extensions of its whole list.
    if (id >= kFileTypeAllReadableImages && id <= kFileTypeAllEditableImages) {
      const vCArray<FileTypeEntry>& list = id == kFileTypeAllReadableImages   ? ReadableImageTypes
                                           : id == kFileTypeAllWritableImages ? WritableImageTypes
                                                                              : ReadWriteImageTypes;
      for (int32_t k = 0; k < list.count; ++k) {
        if (k > 0) patterns += u";";
        patterns += list.ElementAt(k).extensions;
      }
      // Paintings can be read and edited but are left out of the writable group.
      if (id == kFileTypeAllReadableImages || id == kFileTypeAllEditableImages) {
        patterns += u";*";
        patterns += kBuiltInTypes[kFileTypePainting].defaultExtension;
      }
      patterns += u";*";
      patterns += kBuiltInTypes[kFileTypePsd].defaultExtension;
      patterns.MakeLower();
      // The label is made from the lowered patterns before PatternList, so the user sees the
      // extensions as they were collected.
      label = vCString(kBuiltInTypes[id].description) + u" (" + patterns + u")";
      patterns = PatternList(patterns);
    } else if (IsCodecId(id)) {
      const FileTypeEntry* codec = CodecEntry(id);
      if (codec != nullptr) {
        patterns = codec->extensions;
        label = codec->description;
      }
      patterns.MakeLower();
      label += vCString(u" (") + patterns + u")";
      patterns = PatternList(patterns);
    } else {
      label = FileTypeDescription(id);
      // The table holds ".txt", which becomes "*.txt"; a row without an extension becomes "*".
      patterns = PatternList(FileTypeDefaultExtension(id));
    }
    fits = put_row(label, patterns);
  }
  if (fits && includeAllFiles != 0) {
    // Nothing is written after this row but the closing 0, so it does not matter to the rest
    // whether it fitted.
    put_row(kBuiltInTypes[kFileTypeAllFiles].description,
            vCString(u"*") + kBuiltInTypes[kFileTypeAllFiles].defaultExtension);
  }
  // There is room for this, because put_row keeps used below capacity and the capacity is at least
  // 1.
  buffer[used++] = 0;
  // A list without rows still reads as a finished list.
  if (used == 1 && capacity > 1) buffer[used] = 0;
}
