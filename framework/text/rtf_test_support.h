#pragma once
// Test support for the RTF reader and writer: bytes in, model out and back.
// Only tests include this.
#include <string>

#include "framework/core/mem_file.h"
#include "framework/core/mem_file_test_support.h"
#include "framework/text/rich_text.h"
#include "framework/text/rtf_parser.h"

namespace rtf_test {

// Reads the bytes as 8-bit RTF into the model.
inline ResultCode ReadBytes(const std::string& bytes, CRichText& model, int64_t byte_limit = 0,
                            int32_t insert_position = -1) {
  vCMemFile stream;
  if (!bytes.empty()) stream.WriteRaw(bytes.data(), static_cast<int32_t>(bytes.size()));
  stream.Rewind();
  stream.SetTextMode(1);
  CRTFParser parser;
  return parser.Read(stream, model, byte_limit, insert_position);
}

// What the writer makes of the range, every byte.
inline std::string WriteBytes(const CRichText& model, int32_t first = 0, int32_t last = 0xFFFFFF,
                              bool wide = false) {
  vCMemFile stream;
  CRTFParser parser;
  parser.SetWideOutput(wide ? 1 : 0);
  if (parser.Write(stream, model, first, last) != kResultSuccess) return "<failed>";
  const auto bytes = stream_test::Bytes(stream);
  return std::string(bytes.begin(), bytes.end());
}

inline std::u16string TextOf(const CRichText& model) { return std::u16string(model.text.c_str()); }

// What differs between two models as a reader shows them: the text, the look
// of the text at every position and after the last (what typing there gets),
// the paragraph look at every position, and the font table. Empty when they
// are the same; the records themselves may be cut differently.
inline std::string RichTextDifference(const CRichText& a, const CRichText& b) {
  if (TextOf(a) != TextOf(b)) return "text";
  auto run_at = [](const CRichText& m, int32_t p) {
    CRichText::CCharProp look;
    for (int32_t i = 0; i < m.runs.count && m.runs.data[i].start <= p; ++i) look = m.runs.data[i];
    return look;
  };
  auto paragraph_at = [](const CRichText& m, int32_t p) {
    CRichText::CParaProp look;
    for (int32_t i = 0; i < m.paragraphs.count && m.paragraphs.data[i].start <= p; ++i) look = m.paragraphs.data[i];
    return look;
  };
  const int32_t length = a.text.GetLength();
  for (int32_t p = 0; p <= length; ++p) {
    if (!run_at(a, p).IsSameStyle(run_at(b, p))) return "character look at " + std::to_string(p);
    if (p < length && !paragraph_at(a, p).IsSameStyle(paragraph_at(b, p)))
      return "paragraph look at " + std::to_string(p);
  }
  // An empty font table stands for the default font entry, which the first
  // look-up adds.
  auto font_at = [](const CRichText& m, int32_t i) {
    if (m.fonts.count > 0) return m.fonts.data[i];
    CRichText::CFontProp entry;
    entry.faceName = m.defaultFontName;
    return entry;
  };
  const int32_t fonts = a.fonts.count > 0 ? a.fonts.count : 1;
  if ((b.fonts.count > 0 ? b.fonts.count : 1) != fonts) return "font count";
  for (int32_t i = 0; i < fonts; ++i) {
    if (!font_at(a, i).IsSameFont(font_at(b, i))) return "font " + std::to_string(i);
  }
  return "";
}

// The model a read gave, written and read again: what differs (empty when
// nothing does, and for an empty text, which the writer leaves unwritten).
inline std::string RoundTripDifference(const CRichText& read) {
  if (read.text.GetLength() == 0) return "";
  CRichText again;
  const ResultCode result = ReadBytes(WriteBytes(read), again);
  if (result != kResultSuccess) return "the writer's output reads with " + std::to_string(result);
  return RichTextDifference(read, again);
}

}  // namespace rtf_test
