#pragma once
// Widget data blocks: how a widget's description in a framework resource file
// is read. The entry's data is a 32-bit size and that many bytes of chunks,
// each a 32-bit tag and a payload whose form the tag fixes; there are no chunk
// lengths, so a tag a class does not know ends the block with an error.
//
// This file holds the parts that every widget class shares: the block reader,
// the holder that collects the children named while a block is read, and the
// readers of the payload forms and of the texts some chunks hold. Each class
// supplies its chunk parser. Main thread only.
#include <cstdint>

#include "framework/core/array.h"
#include "framework/core/cmd_target.h"
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class vCStream;

// The children a block names (chunk 'hier'), in file order; subclasses add
// what their own chunks collect until the block is done.
class CWidgetDataHolder : public vCBaseObject {
 public:
  CWidgetDataHolder() = default;
  virtual ~CWidgetDataHolder() = default;
  CWidgetDataHolder(const CWidgetDataHolder&) = delete;
  CWidgetDataHolder& operator=(const CWidgetDataHolder&) = delete;

  // 5 when memory runs out (the lists stay as they were).
  ResultCode AddChild(uint32_t type_tag, const vCString& name);
  int32_t GetChildCount() const { return child_types_.count; }
  uint32_t GetChildType(int32_t index) const { return child_types_.ElementAt(index); }
  const vCString& GetChildName(int32_t index) const { return child_names_.ElementAt(index); }

 private:
  vCArray<uint32_t> child_types_;
  vCArray<vCString> child_names_;
};

// The texts a block's reader reports its failures with (the widget's and the
// backdrop's differ only in wording).
struct DataBlockTexts {
  const char16_t* size;        // the block size could not be read
  const char16_t* memory;      // the block's memory could not be made
  const char16_t* data;        // the block's bytes could not be read
  const char16_t* rewind;      // the memory holds no storage
  const char16_t* chunk_type;  // a tag could not be read
  const char16_t* parse;       // a chunk failed
};
extern const DataBlockTexts kWidgetBlockTexts;
extern const DataBlockTexts kBackdropBlockTexts;

// A class's reading of one chunk: its payload from the block's memory stream.
class CDataBlockChunkParser {
 public:
  virtual ResultCode ParseChunk(uint32_t tag, vCStream& block, CWidgetDataHolder& holder) = 0;

 protected:
  ~CDataBlockChunkParser() = default;
};

// Reads the block at the stream's position into memory and hands each chunk
// to the parser, until the block ends or a chunk fails. Every failure is
// reported (code 23 and the texts' detail) and answered: the stream's read
// errors as they are (an empty block fails at its first tag), 17 when the
// memory holds no storage, and the parser's own code.
ResultCode ReadDataBlock(vCStream& stream, const DataBlockTexts& texts, CDataBlockChunkParser& parser,
                         CWidgetDataHolder& holder);

// Payload readers: a failed read is reported (23 and the detail) and its
// error answered. A flag is on exactly when the stored value is 1. Names drop
// the one trailing unit they are stored with; texts are taken whole.
ResultCode ReadChunkFloat(vCStream& block, float& out, const char16_t* detail);
ResultCode ReadChunkU32(vCStream& block, uint32_t& out, const char16_t* detail);
ResultCode ReadChunkFlag(vCStream& block, int32_t& on, const char16_t* detail);
ResultCode ReadChunkName(vCStream& block, vCString& out, const char16_t* detail);
ResultCode ReadChunkText(vCStream& block, vCString& out, const char16_t* detail);

// The payload of 'hier': a count, then per child its name and type tag,
// appended to the holder.
ResultCode ReadHierarchyChunk(vCStream& block, CWidgetDataHolder& holder);

// Reports a tag no parser of the class knows ("Unrecognised chunk in widget:
// " and its four letters, code 23) and answers 6.
ResultCode ReportUnknownChunk(uint32_t tag);

// A user-data text "index|kind|value": kind "real" stores the bits of the
// value read as a decimal number, "int" the integer; the high word is 0.
// Failures are reported: no separator ("Widget usrd.", the split's code: 1
// for an empty text, 2 without '|'), an index of 8 or more ("Widget usrd index
// too high.", 6), another kind ("Widget usrd.", 6).
ResultCode ParseUserDataText(const vCString& text, int32_t& index, int64_t& value);

// A cursor text "name|x,y" of a backdrop. The name is taken before the
// hotspot is split off; x and y are read as numbers (white space first
// skipped, the longest number at the start used, 0 without one) and cut
// toward zero, kept within 32 bits. Answers the split's code (1 for an empty
// text, 2 when '|' or ',' is missing) and sets has_name once the name is
// found. Nothing is reported.
ResultCode ParseCursorText(const vCString& text, vCString& name, Point& hotspot, bool& has_name);
