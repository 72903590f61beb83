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

}  // namespace rtf_test
