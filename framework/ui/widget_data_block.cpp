/*
 * Loads a size-prefixed block from a stream into memory and walks it tag by tag, leaving the
 * payloads to the caller's parser. That parser calls back into the payload readers here, which
 * advance the same memory stream, so its position alone tells where the next tag starts. Children
 * named on the way collect in the holder. A failed payload read is reported twice, first with its
 * own detail and then with the block's parse text, while the original result code travels back
 * unchanged.
 */
#include "framework/ui/widget_data_block.h"

#include <cmath>
#include <cstring>

#include "framework/core/error_report.h"
#include "framework/core/mem_file.h"
#include "framework/core/resource_file.h"
#include "framework/core/stream.h"
#include "platform/c_locale.h"

const DataBlockTexts kWidgetBlockTexts = {
    u"Error reading widget data block size.", u"Error setting widget memfile size",
    u"Error reading widget data block.",      u"Error rewinding widget data block.",
    u"Error reading widget data chunk type.", u"Error parsing widget data chunk type.",
};

const DataBlockTexts kBackdropBlockTexts = {
    u"Error reading backdrop data block size.", u"Error setting backdrop memfile size",
    u"Error reading backdrop data block.",      u"Error rewinding backdrop data block.",
    u"Error reading backdrop data chunk type.", u"Error parsing backdrop data chunk type.",
};

namespace {

ResultCode Reported(ResultCode code, const char16_t* detail) {
  ReportError(kResultResourceReadError, vCString(detail));
  return code;
}

// A number at the start of the text as C reads it, in the C locale; 0 when
// there is none.
double LeadingNumber(const vCString& text) {
  const char* narrow = text.ToNarrow();
  return plat::ParseDoubleCLocale(narrow != nullptr ? narrow : "", nullptr);
}

// Casting a double outside the int32_t range is undefined, so NaN and both ends are settled before
// the cast. NaN needs its own test because it fails both comparisons. 3.9 gives 3, -1.5 gives -1
// and 1e40 gives INT32_MAX.
int32_t TruncateToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace

ResultCode CWidgetDataHolder::AddChild(uint32_t type_tag, const vCString& name) {
  ResultCode code = child_types_.Add(type_tag);
  if (code != kResultSuccess) return code;
  // The two lists are read with one index, so the type goes again when its name cannot be added;
  // otherwise later names would pair with the wrong types.
  if ((code = child_names_.Add(name)) != kResultSuccess) child_types_.RemoveAt(child_types_.count - 1);
  return code;
}

ResultCode ReadDataBlock(vCStream& stream, const DataBlockTexts& texts, CDataBlockChunkParser& parser,
                         CWidgetDataHolder& holder) {
  uint32_t size = 0;
  ResultCode code = stream.ReadUInt32(size);
  if (code != kResultSuccess) return Reported(code, texts.size);
  vCMemFile block;
  // A size beyond what the file still holds is damage; the read would come
  // back short.
  if (static_cast<int64_t>(size) > stream.GetLength() - stream.GetPosition()) {
    return Reported(kResultFileReadWriteError, texts.data);
  }
  // The size has been held against the remaining bytes by now, so a damaged size cannot ask for
  // more memory than the stream has data left.
  if ((code = block.Extend(size)) != kResultSuccess) return Reported(code, texts.memory);
  if (size > 0 && (code = stream.ReadRaw(block.GetBlock()->data, static_cast<int32_t>(size))) != kResultSuccess) {
    return Reported(code, texts.data);
  }
  if (!block.HasData()) return Reported(kResultInvalidFile, texts.rewind);
  block.Rewind();
  uint32_t tag = 0;
  if ((code = block.ReadUInt32(tag)) != kResultSuccess) return Reported(code, texts.chunk_type);
  // The tag is read ahead of the loop and again at its end. The position check between a payload
  // and the next tag lets a block that ends right after a payload succeed instead of failing on a
  // tag read.
  while (block.GetPosition() < block.GetLength()) {
    if ((code = parser.ParseChunk(tag, block, holder)) != kResultSuccess) return Reported(code, texts.parse);
    if (block.GetPosition() >= block.GetLength()) break;
    if ((code = block.ReadUInt32(tag)) != kResultSuccess) return Reported(code, texts.chunk_type);
  }
  return kResultSuccess;
}

ResultCode ReadChunkFloat(vCStream& block, float& out, const char16_t* detail) {
  const ResultCode code = block.ReadFloat(out);
  return code == kResultSuccess ? code : Reported(code, detail);
}

ResultCode ReadChunkU32(vCStream& block, uint32_t& out, const char16_t* detail) {
  const ResultCode code = block.ReadUInt32(out);
  return code == kResultSuccess ? code : Reported(code, detail);
}

ResultCode ReadChunkFlag(vCStream& block, int32_t& on, const char16_t* detail) {
  uint32_t value = 0;
  const ResultCode code = ReadChunkU32(block, value, detail);
  // After a failed read the caller's value stays.
  if (code == kResultSuccess) on = value == 1 ? 1 : 0;
  return code;
}

ResultCode ReadChunkName(vCStream& block, vCString& out, const char16_t* detail) {
  const ResultCode code = ReadResourceString(block, out, true);
  return code == kResultSuccess ? code : Reported(code, detail);
}

ResultCode ReadChunkText(vCStream& block, vCString& out, const char16_t* detail) {
  const ResultCode code = ReadResourceString(block, out, false);
  return code == kResultSuccess ? code : Reported(code, detail);
}

ResultCode ReadHierarchyChunk(vCStream& block, CWidgetDataHolder& holder) {
  uint32_t count = 0;
  ResultCode code = ReadChunkU32(block, count, u"Widget hierarchy entries.");
  // The count is taken as stored: one larger than the data runs into a failed read at the block's
  // end. Children added before a failure stay in the holder. A failed AddChild ends the loop
  // through its condition and is not reported here.
  for (uint32_t i = 0; code == kResultSuccess && i < count; ++i) {
    vCString name;
    uint32_t type = 0;
    if ((code = ReadChunkName(block, name, u"Widget hierarchy names.")) != kResultSuccess) break;
    if ((code = ReadChunkU32(block, type, u"Widget hierarchy type.")) != kResultSuccess) break;
    code = holder.AddChild(type, name);
  }
  return code;
}

ResultCode ReportUnknownChunk(uint32_t tag) {
  vCString detail(u"Unrecognised chunk in widget: ");
  // The highest byte comes first: 0x61626364 reads abcd.
  char16_t letters[5] = {static_cast<char16_t>((tag >> 24) & 0xFF), static_cast<char16_t>((tag >> 16) & 0xFF),
                         static_cast<char16_t>((tag >> 8) & 0xFF), static_cast<char16_t>(tag & 0xFF), 0};
  detail.Append(vCString(letters));
  ReportError(kResultResourceReadError, detail);
  return kResultBadParameter;
}

ResultCode ParseUserDataText(const vCString& text, int32_t& index, int64_t& value) {
  const vCString separator(u"|");
  vCString index_text, rest, kind, value_text;
  int32_t split = text.Split(index_text, rest, separator);
  if (split == 0) split = rest.Split(kind, value_text, separator);
  if (split != 0) {
    ReportError(kResultResourceReadError, vCString(u"Widget usrd."));
    return split;
  }
  const int32_t slot = index_text.ToInt();
  // Indexes are unsigned to the slots: a negative one is as far out as a large one.
  if (static_cast<uint32_t>(slot) >= 8) {
    ReportError(kResultResourceReadError, vCString(u"Widget usrd index too high."));
    return kResultBadParameter;
  }
  if (kind == u"real") {
    const float real = static_cast<float>(LeadingNumber(value_text));
    uint32_t bits = 0;
    std::memcpy(&bits, &real, sizeof bits);
    // Widening from the unsigned bits keeps the high word 0 even for negative numbers: -150 gives
    // 0xC3160000.
    value = static_cast<int64_t>(bits);
  } else if (kind == u"int") {
    // The step through uint32_t stops sign extension: -5 is stored as 0xFFFFFFFB, not as a
    // negative 64-bit value.
    value = static_cast<int64_t>(static_cast<uint32_t>(value_text.ToInt()));
  } else {
    ReportError(kResultResourceReadError, vCString(u"Widget usrd."));
    return kResultBadParameter;
  }
  // Both outputs are written only on the paths that succeed, so a failed call leaves the caller's
  // index and value alone.
  index = slot;
  return kResultSuccess;
}

ResultCode ParseCursorText(const vCString& text, vCString& name, Point& hotspot, bool& has_name) {
  has_name = false;
  vCString rest, x_text, y_text;
  int32_t split = text.Split(name, rest, vCString(u"|"));
  if (split != 0) return split;
  has_name = true;
  // From here a failure returns with the name already filled in and has_name true, while the
  // hotspot keeps the caller's values.
  if ((split = rest.Split(x_text, y_text, vCString(u","))) != 0) return split;
  hotspot.x = TruncateToInt(LeadingNumber(x_text));
  hotspot.y = TruncateToInt(LeadingNumber(y_text));
  return kResultSuccess;
}
