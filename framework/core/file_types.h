#pragma once
// File types. A 32-bit file-type id names a file type everywhere:
//   - below 0x10000 the framework's built-in types (FileTypeId below);
//   - 0x10000 + n, 0x20000 + n and 0x30000 + n the n-th entry of the readable,
//     writable and read-write image formats that the platform's image codecs
//     offer in this run (ReadableImageTypes, WritableImageTypes,
//     ReadWriteImageTypes). These lists are empty until BuildCodecTypeLists has
//     filled them, and codec ids depend on the order the platform lists its codecs.
//
// A vCFTypeList is the set of types one open or save offers: the file dialogs turn
// it into their filter text and the chosen filter back into a type.
//
// Everything here runs on the main thread; the codec lists are written only at
// start-up and shut-down and read without locks.
#include <cstdint>
#include <type_traits>

#include "framework/core/array.h"
#include "framework/core/cmd_target.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

// The built-in file types. Groups (8, 11, 14, 18, 22) stand for their members when
// added to a list; 10, 13, 17, 21 and 24 close the groups and, like 26 and 27,
// name no kind of file.
enum FileTypeId : int32_t {
  kFileTypeNone = 0,
  kFileTypeAllFiles = 1,
  kFileTypeAllReadableImages = 3,   // readable images, painting files, PSD
  kFileTypeAllWritableImages = 4,   // writable images, PSD
  kFileTypeAllReadWriteImages = 5,  // read-write images, PSD
  kFileTypeAllEditableImages = 6,   // read-write images, painting files, PSD
  kFileTypeImageGroup = 8,
  kFileTypePsd = 9,
  kFileTypeImageGroupEnd = 10,
  kFileTypeReadOnlyImageGroup = 11,
  kFileTypePainting = 12,
  kFileTypeReadOnlyImageGroupEnd = 13,
  kFileTypeTextGroup = 14,
  kFileTypeText = 15,
  kFileTypeHeader = 16,
  kFileTypeTextGroupEnd = 17,
  kFileTypeResourceGroup = 18,
  kFileTypeResourceFile = 19,
  kFileTypeResourceScript = 20,
  kFileTypeResourceGroupEnd = 21,
  kFileTypeAudioGroup = 22,
  kFileTypeWav = 23,
  kFileTypeAudioGroupEnd = 24,
  kFileTypeUnknown = 25,
  kFileTypeLastIndex = 26,  // also ends the ids of vCFTypeList::AddTypes
  kFileTypeCount = 27,
};

// The first ids of the three codec lists.
inline constexpr int32_t kReadableImageTypeBase = 0x10000;
inline constexpr int32_t kWritableImageTypeBase = 0x20000;
inline constexpr int32_t kReadWriteImageTypeBase = 0x30000;

// The columns of the built-in table for ids 0..27 (27 included); other ids give
// the empty text or 0.
const char16_t* FileTypeDescription(int32_t file_type_id);
const char16_t* FileTypeDefaultExtension(int32_t file_type_id);  // with its dot
uint32_t FileTypeCode(int32_t file_type_id);

// The class id (a GUID, 16 bytes) of a platform decoder or encoder; all zero when
// there is none.
struct CodecClassId {
  uint8_t bytes[16] = {};
  bool operator==(const CodecClassId& other) const;
};

// The description of one file type: the custom entries of a list and the codec
// lists are made of these. Copying an entry copies its strings.
struct FileTypeEntry {
  int32_t id = 0;
  vCString description;  // the filter label; a codec's: its format description + " Image"
  // A custom entry's extensions, each with its dot, separated by ','; a codec
  // entry's pattern text as the platform gives it (patterns separated by ';').
  vCString extensions;
  vCString mimeType;      // empty for built-in and custom entries
  uint32_t typeCode = 0;  // codec entries keep 0
  CodecClassId decoderClassId;
  CodecClassId encoderClassId;
};

// The three codec lists.
extern vCArray<FileTypeEntry> ReadableImageTypes;
extern vCArray<FileTypeEntry> WritableImageTypes;
extern vCArray<FileTypeEntry> ReadWriteImageTypes;

// Fills the codec lists from the platform's image decoders and encoders, in
// the platform's order: one readable entry per decoder and one writable entry
// per encoder of bitmaps ("PNG Image", ...), and a read-write entry for each
// encoder whose description a decoder shares. 0, or 5 when memory runs out
// (the entries appended so far stay). Called once at start-up.
ResultCode BuildCodecTypeLists();
// Destroys every entry of the three codec lists and frees their storage.
void ClearCodecTypeLists();

// A codec id copies its codec entry; a built-in id 1..24 fills the entry with the
// id, the table's description, default extension and code and zero class ids (the
// MIME type is left as it was). 6 for any other id and a codec index past its list.
ResultCode GetFileTypeEntry(int32_t file_type_id, FileTypeEntry& entry);

// Turns a format name or a description into the short lower-case key the name
// look-ups compare: "JPEG Image" and ".jpg" give "jpeg", "PNG Image" "png", a
// description with "photoshop" in it "psd".
void NormaliseFormatName(vCString& name);

// The first readable codec entry with this description (ignoring case; a text
// without "Image" is compared with the descriptions cut before their "Image").
// 0 with the entry copied, or 6.
ResultCode FindReadableTypeByDescription(const vCString& text, FileTypeEntry& entry);
// The first writable codec entry whose normalised description matches the
// normalised name, else the built-in ids 8 and 9 ("PSD"). 0 with the entry, or 6.
ResultCode FindWritableTypeByName(const vCString& name, FileTypeEntry& entry);
// The id of the first readable (writable) codec entry with this extension (dot
// optional, any case), else of the built-in type whose default extension it is,
// else 0.
int32_t FindReadableTypeByExtension(const vCString& extension);
int32_t FindWritableTypeByExtension(const vCString& extension);

// The extensions of the image formats that keep an alpha channel.
extern const char16_t* const AlphaFormatExtensions[4];

// The file types one open or save offers. Its rows, numbered from 0 by the file
// dialogs and by every row operation here: the custom entries in order, then the
// type ids in order, then the All Files row when includeAllFiles is set.
class vCFTypeList : public vCBaseObject {
 public:
  vCFTypeList() = default;
  vCFTypeList(const vCFTypeList&) = delete;
  vCFTypeList& operator=(const vCFTypeList&) = delete;
  virtual ~vCFTypeList() = default;

  // A group adds its members (8: 9; 11: 12; 14: 15, 16; 18: 19, 20; 22: 23); a
  // codec list base adds every id of that list and then more (0x10000: the
  // readable list, group 8, group 11; 0x20000 and 0x30000: their list, group 8)
  // and answers 0, or 5 when memory runs out. Any other id adds nothing: 6.
  ResultCode AddType(int32_t file_type_id);
  // AddType for each id before the closing 26; an id that is no group is appended
  // itself. AddTypes(6, 26) appends the combined row 6; AddTypes(8, 26) appends 9.
  // 0, or 5 when memory runs out (the ids before stay added).
  template <typename... Ids>
  ResultCode AddTypes(Ids... ids) {
    static_assert(((std::is_integral_v<Ids> || std::is_enum_v<Ids>)&&...), "file-type ids are integers");
    // The closing 26 is added here as well, so a call that leaves it off still ends.
    const int32_t list[] = {static_cast<int32_t>(ids)..., kFileTypeLastIndex};
    return AddTypeList(list);
  }

  ResultCode SetSelectedType(int32_t file_type_id) {
    selectedType = file_type_id;
    return kResultSuccess;
  }

  // The type of a row: 0 for a negative row, 1 for the All Files row and past it.
  int32_t GetTypeAt(int32_t row) const;
  // The row of a type: 0 and -1 give the All Files row number (also when the flag
  // is clear); else the first custom entry, else the first type id with that id;
  // else 1 gives the All Files row number; else -1.
  int32_t FindRowOfType(int32_t file_type_id) const;
  // A custom row copies its entry; a type-id row is filled as GetFileTypeEntry
  // fills it, built-in ids 1..25 accepted. 2 for anything else (other ids, codec
  // indexes past their list, negative rows, the All Files row and past it).
  ResultCode GetEntryAt(int32_t row, FileTypeEntry& entry) const;
  // The row's extensions (empty when it has none). With first_only: only the first
  // one, lower-cased, without anything up to and including its '.' ("psd", "jpg").
  vCString& GetExtensionAt(vCString& out, int32_t row, int32_t first_only) const;
  // The code of GetEntryAt's entry; without one, the table's code of the row's
  // type when that lies in 1..25; else 0.
  uint32_t GetTypeCodeAt(int32_t row) const;
  // The extensions of GetFileTypeEntry's entry, else the default extension of a
  // built-in id 1..25, else those of the first custom entry with the id, else empty.
  vCString& GetExtensionsOfType(vCString& out, int32_t file_type_id) const;
  // NormaliseFormatName of the description of the codec entry, the table row
  // (1..24) or the first custom entry (25..0xFFFF) of the id; else empty.
  vCString& GetFormatNameOfType(vCString& out, int32_t file_type_id) const;
  // One of the type's extensions equals the given one (any case, dot optional,
  // blanks around it ignored).
  bool TypeHasExtension(int32_t file_type_id, const vCString& extension) const;
  // The type has one of AlphaFormatExtensions.
  bool IsAlphaFormat(int32_t file_type_id) const;
  // Selects the first type id, else custom entry, whose format name matches the
  // normalised name; when none does the selection stays. Always 0.
  ResultCode SelectTypeByName(const vCString& name);

  // Writes the filter text of the open and save dialogs into a buffer of
  // `capacity` characters: for each row its label and its ';'-separated patterns,
  // each ended by a 0, and one more 0 after the last row. Rows that do not fit are
  // left off from the end, so the numbering of the rows written stays right.
  // Nothing is written for a null buffer or a capacity below 1.
  void BuildFilterString(char16_t* buffer, int32_t capacity) const;

  vCArray<int32_t> typeIds;
  // Entries for file kinds of the caller's own, appended directly.
  vCArray<FileTypeEntry> customEntries;
  // Before a dialog the initial filter's type; after it, the type the user chose.
  int32_t selectedType = 0;
  // When set the filter text ends with the All Files row.
  int32_t includeAllFiles = 1;

 private:
  // Ids up to the first 26, which the list must hold.
  ResultCode AddTypeList(const int32_t* ids);
  int32_t AllFilesRow() const { return customEntries.count + typeIds.count; }
};
