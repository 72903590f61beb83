#pragma once
// String tables: every user-visible text (menu labels, pane captions, messages,
// tool names, the texts of result codes) is looked up by a 32-bit string id in
// a table loaded from string files (".vsf") in the "Resources" folder.
//
// A text may hold several parts separated by '|'; callers ask for one part by
// its index. A look-up never fails: a missing id, name or part gives the error
// text "%%String Table Error", which callers that care compare against.
//
// String file: no header; records follow one another from offset 0, numbers
// little-endian:
//   id      4 bytes, unsigned
//   value   4 bytes, ignored
//   name    UTF-16 line (the entry's key name), ended by CR LF (LF, CR, LF CR too)
//   text    UTF-16 line, parts separated by '|'
// Records are read while more than 8 bytes remain; a shorter remainder is
// ignored. Every line must end with a line break: a line that runs to the end
// of the data loses its last character instead.
//
// Entries keep their load order and are searched linearly; ids are unique in a
// table. Tables that keep names also hold each entry's key name and can be
// searched by it. Tables are used on the main thread and carry no lock.
#include <cstdint>

#include "framework/core/array.h"
#include "framework/core/cmd_target.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class vCStream;

// The result of every failed look-up.
inline constexpr const char16_t* kStringTableErrorText = u"%%String Table Error";

class vCStringTable final : public vCBaseObject {
 public:
  vCStringTable();
  ~vCStringTable();
  vCStringTable(const vCStringTable&) = delete;
  vCStringTable& operator=(const vCStringTable&) = delete;

  // Runs the destructor; bit 0 of flags set also gives the block back (tables
  // made by Create).
  virtual void destroy(int32_t flags);

  // A new table (keeping names when keep_names is set) loaded from the stream,
  // or null when it cannot be allocated or the load fails.
  static vCStringTable* Create(vCStream* stream, int32_t keep_names);

  // Empties the table, which stays usable; answers 0.
  ResultCode Clear();
  // Adds the records of a string file read from the stream's start. A record
  // whose id (or, keeping names, whose name) is already in the table is skipped
  // when replace is 0; with replace set it takes the place of the old entry (of
  // both, when its id is one entry's and its name another's) at the end of the
  // table. 6 for a null stream or one without storage, the stream's code
  // when a read fails, 5 when memory runs out; the records taken before a
  // failure stay.
  ResultCode LoadFromStream(vCStream* stream, int32_t replace);
  // Opens a resource file by its text relative to the program folder (such as
  // "Resources:version.vsf") for reading, loads it and closes it again. The
  // open's failure is answered as it is.
  ResultCode LoadFile(const vCString& relative_text, int32_t replace);
  // Clear, then LoadFromStream with replacing.
  ResultCode Reload(vCStream* stream);

  // The part of the text of the id (first match), or the error text.
  vCString& GetString(vCString& out, uint32_t id, int32_t part) const;
  // The part of the text of the entry with that name; the error text also when
  // the table keeps no names. Names compare exactly.
  vCString& GetStringByName(vCString& out, const vCString& name, int32_t part) const;
  // The whole text of the entry with that name, or the error text.
  vCString& GetTextByName(vCString& out, const vCString& name) const;
  // Gives an entry a copy of the text; 6 when the id is not in the table. When
  // the copy cannot be allocated the old text stays (and the answer is still 0).
  ResultCode SetString(uint32_t id, const vCString& text);

  // Looks a name up in a string file without loading it, reading the records
  // from the start with the stream's ReadString (on a disk stream the paired
  // line reader); the error text when the name is not there or a read fails.
  static vCString& LookUpInStream(vCString& out, vCStream* stream, const vCString& name, int32_t part);

  int32_t GetKeepNames() const { return keep_names_; }
  int32_t GetCount() const { return ids_.count; }
  // Entries by position, 0 .. GetCount() - 1, in load order.
  uint32_t GetIdAt(int32_t index) const { return ids_.ElementAt(index); }
  const vCString& GetTextAt(int32_t index) const { return texts_.ElementAt(index); }
  // Only for tables that keep names.
  const vCString& GetNameAt(int32_t index) const { return names_.ElementAt(index); }

 private:
  int32_t FindId(uint32_t id) const;
  int32_t FindName(const vCString& name) const;
  void RemoveEntry(int32_t index);
  // Moves the record's strings in; 5 (the table unchanged) when memory runs out.
  ResultCode AppendEntry(uint32_t id, vCString& text, vCString& name);

  vCArray<uint32_t> ids_;
  vCArray<vCString> texts_;
  vCArray<vCString> names_;  // filled only when keep_names_ is set
  int32_t keep_names_ = 0;
};

// The part of the text of the id in the application's global table: the usual
// way every subsystem gets a text. The error text while no table is set.
vCString& GetResourceString(vCString& out, uint32_t id, int32_t part);
// The application object sets its global table here when it is made and null
// when it goes.
void SetGlobalStringTable(vCStringTable* table);
vCStringTable* GetGlobalStringTable();

