#pragma once
// Text and text-list resources of the framework resource files.
//
// CText ('text') is one string: its data is UTF-16 units up to a zero unit,
// taken whole.
//
// CTextList ('txlt') is the content of a pop-up list or a menu: entries of a
// text and an integer value. Its data, all integers 32-bit:
//   exclusivity     read and not kept
//   count           number of entries
//   entries         by the format version of the file's index:
//                     1 (or no index)  a string; the value is -1
//                     2                a string and a value
//                     3 and higher     a string id and a part index: the text
//                                      is that part of the string in the
//                                      string table, the value the string id
//                     0 and below      none are read
// Entry strings carry one trailing unit that is not part of the text.
//
// Shared lists live in the application's pool 0 for the whole run.
// Main thread only.
#include <cstdint>

#include "framework/core/array.h"
#include "framework/core/cmd_target.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"
#include "framework/core/resource_file.h"

class vCStream;
class vCStringTable;

class CText : public vCResourceObject {
 public:
  static constexpr uint32_t kTypeTag = ResourceTag('t', 'e', 'x', 't');

  CText() = default;
  ~CText() override = default;

  uint32_t GetTypeTag() const { return kTypeTag; }

  // Finds the 'text' resource of that name or id (a null stream, or the main
  // resource file, means the main resource file with its index) and reads its
  // string. The seek's error is answered as it is; a failed string read is
  // reported (23) and its error answered.
  virtual ResultCode LoadByName(const vCString& name, vCStream* stream, ResourceFileIndex* index);
  virtual ResultCode LoadById(int32_t id, vCStream* stream, ResourceFileIndex* index);

  const vCString& GetText() const { return text_; }
  void SetText(const vCString& text) { text_ = text; }

 private:
  ResultCode ReadText(vCStream& stream);

  vCString text_;
};

class CTextList : public vCResourceObject {
 public:
  static constexpr uint32_t kTypeTag = ResourceTag('t', 'x', 'l', 't');

  CTextList() = default;
  ~CTextList() override;
  CTextList(const CTextList&) = delete;
  CTextList& operator=(const CTextList&) = delete;

  uint32_t GetTypeTag() const { return kTypeTag; }

  // Finds the 'txlt' resource as CText does and appends its entries. The
  // string table serves version 3 and higher (null: the application's global
  // table). A failed read of the exclusivity or the count is reported (23) and
  // its error answered; a failed entry read answers its error unreported, and
  // the entries read before it stay.
  virtual ResultCode LoadByName(const vCString& name, vCStream* stream, ResourceFileIndex* index,
                                const vCStringTable* strings);
  virtual ResultCode LoadById(int32_t id, vCStream* stream, ResourceFileIndex* index, const vCStringTable* strings);

  // A new list loaded by id or name, not pooled; null when memory runs out or
  // the load fails (the list is then deleted).
  static CTextList* New(int32_t id, vCStream* stream, ResourceFileIndex* index, const vCStringTable* strings);
  static CTextList* NewByName(const vCString& name, vCStream* stream, ResourceFileIndex* index,
                              const vCStringTable* strings);

  // Append, or insert before the index (at or past the end: append). 5 when
  // memory runs out, and the list is as it was.
  ResultCode AddEntry(const vCString& text, int32_t value);
  ResultCode InsertEntry(int32_t index, const vCString& text, int32_t value);
  // 6 for an index outside the list.
  ResultCode RemoveEntry(int32_t index);
  // Removes every entry, from the last to the first.
  void Clear();

  // A copy of the entry's text, empty outside the list. GetText also makes an
  // index inside the list the current index; GetTextCopy leaves it alone.
  void GetText(vCString& out, int32_t index);
  void GetTextCopy(vCString& out, int32_t index) const;
  // -1 outside the list.
  int32_t GetValue(int32_t index) const;
  // The index of the last entry with the value, or -1.
  int32_t FindValue(int32_t value) const;

  int32_t GetCount() const { return texts_.count; }
  int32_t GetCurrentIndex() const { return current_index_; }
  void SetCurrentIndex(int32_t index) { current_index_ = index; }

 private:
  ResultCode ReadEntries(vCStream& stream, int32_t version, const vCStringTable* strings);

  int32_t current_index_ = 0;
  vCArray<vCString> texts_;
  vCArray<int32_t> values_;  // parallel to the texts
};

// The shared list of that id: the text list with the id in the application's
// pool 0 when there is one; else a new list loaded by id and added to pool 0.
// Null when the load or the add fails (the new list is then deleted).
CTextList* LoadTextList(int32_t id, vCStream* stream, ResourceFileIndex* index, const vCStringTable* strings);
// The same by name.
CTextList* LoadTextListByName(const vCString& name, vCStream* stream, ResourceFileIndex* index,
                              const vCStringTable* strings);
