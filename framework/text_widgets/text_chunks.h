#pragma once
// The text chunks of a widget's data block that the caption and the captioned
// image read alike: the font and its style, sizing to the text, the text
// itself or a string by id, and the text list. Each class keeps its own
// alignment chunk and its own list-index message.
#include <cstdint>

#include "framework/core/error_report.h"
#include "framework/core/float_math.h"
#include "framework/core/stream.h"
#include "framework/core/string_table.h"
#include "framework/core/wide_string.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_data_block.h"

namespace text_chunks {

// Reports a failed setter of a chunk (23 with the chunk's message).
inline ResultCode ChunkSetter(ResultCode code, const char16_t* detail) {
  if (code != kResultSuccess) ReportError(kResultResourceReadError, vCString(detail));
  return code;
}

// True when the tag is one of these chunks, with its result in *result.
template <typename Widget, typename Holder>
bool ParseSharedTextChunk(Widget& widget, uint32_t tag, vCStream& block, Holder& holder,
                          const char16_t* list_index_message, ResultCode* result) {
  vCString text;
  int32_t on = 0;
  float number = 0.0f;
  ResultCode& code = *result;
  switch (tag) {
    case MakeTypeTag("font"):
      if ((code = ReadChunkName(block, text, u"TxWidget font.")) == kResultSuccess)
        code = ChunkSetter(widget.SetFontName(text, 0, 0), u"TxWidget font.");
      return true;
    case MakeTypeTag("fsiz"):
      // A size that cannot be read sets nothing; the block ends there.
      if ((code = block.ReadFloat(number)) == kResultSuccess)
        code = ChunkSetter(widget.SetPixelSize(RoundToInt32(number), 0, 0), u"TxWidget fsiz.");
      return true;
    case MakeTypeTag("fpsz"):
      if ((code = block.ReadFloat(number)) == kResultSuccess)
        code = ChunkSetter(widget.SetPointSize(number, 0, 0), u"TxWidget fpsz.");
      return true;
    case MakeTypeTag("fbld"):
      if ((code = ReadChunkFlag(block, on, u"TxWidget fbld.")) == kResultSuccess)
        code = ChunkSetter(widget.SetBold(on, 0, 0), u"TxWidget fbld.");
      return true;
    case MakeTypeTag("fita"):
      if ((code = ReadChunkFlag(block, on, u"TxWidget fita.")) == kResultSuccess)
        code = ChunkSetter(widget.SetItalic(on, 0, 0), u"TxWidget fita.");
      return true;
    case MakeTypeTag("fudl"):
      if ((code = ReadChunkFlag(block, on, u"TxWidget fudl.")) == kResultSuccess)
        code = ChunkSetter(widget.SetUnderline(on, 0, 0), u"TxWidget fudl.");
      return true;
    case MakeTypeTag("txsz"):
      if ((code = ReadChunkFlag(block, on, u"TxWidget txsz.")) == kResultSuccess) widget.SetSizeToText(on);
      return true;
    case MakeTypeTag("text"):
      if ((code = ReadChunkName(block, text, u"TxWidget text.")) == kResultSuccess)
        code = ChunkSetter(widget.SetText(text, 0, 0), u"TxWidget text.");
      return true;
    case MakeTypeTag("tex+"): {
      uint32_t id = 0, part = 0;
      if ((code = ReadChunkU32(block, id, u"TxWidget tex+ - ID.")) != kResultSuccess) return true;
      if ((code = ReadChunkU32(block, part, u"TxWidget tex+ - Entry.")) != kResultSuccess) return true;
      GetResourceString(text, id, static_cast<int32_t>(part));
      code = ChunkSetter(widget.SetText(text, 0, 0), u"TxWidget tex+ - Failed to set text.");
      return true;
    }
    case MakeTypeTag("txls"):
      code = ReadChunkName(block, holder.text_list_name, u"TxWidget txls.");
      return true;
    case MakeTypeTag("txlx"):
      code = ReadChunkU32(block, holder.text_list_index, list_index_message);
      return true;
    default:
      return false;
  }
}

}  // namespace text_chunks
