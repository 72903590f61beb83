/*
 * Stores a canvas size as a text header followed by tagged records, reads it back, and tells from
 * the header alone whether a stream holds one. Reading, writing and recognising share one header
 * text from the string tables, so without it nothing is written or accepted. The reader takes
 * records in any order and moves by their stated sizes, while the writer has a fixed order.
 */
#include "app/ui/size_preset.h"

#include "app/core/kdw_app.h"
#include "framework/core/file_stream.h"
#include "framework/core/path.h"
#include "framework/core/string_table.h"
#include "framework/core/tagged_chunks.h"

namespace {

constexpr char16_t kTrimmed[] = u"\t \n\r";

// The header text, or empty when the string tables lack it.
vCString HeaderText() {
  vCString text;
  GetResourceString(text, size_preset::kHeaderStringId, 0);
  return IsMissingString(text) ? vCString() : text;
}

// An empty header would be the start of any line, so it never matches. Whatever follows the
// header, such as the format digit, is not compared.
bool StartsWithHeader(const vCString& line, const vCString& header) {
  return !header.IsEmpty() && line.GetLength() >= header.GetLength() && line.Left(header.GetLength()) == header;
}

}  // namespace

ResultCode CTN3SizePreset::LoadFromFile(const vCFRef& file) {
  vCFile stream;
  ResultCode code = stream.Open(&file, kFileAccessRead);
  if (code != kResultSuccess) return code;
  // The name changes once the file opens, and each value as its record is read; a later failure
  // does not undo them.
  name = file.ExtractName();
  vCString line;
  code = stream.ReadString(line);
  if (code != kResultSuccess) return code;
  line.TrimSet(vCString(kTrimmed));
  if (!StartsWithHeader(line, HeaderText())) return kResultBadParameter;

  const int64_t length = stream.GetLength();
  while (stream.GetPosition() < length) {
    const int64_t start = stream.GetPosition();
    // A record too short for its header ends the file as a bad size would.
    if (length - start < kChunkHeaderSize) return kResultInvalidFile;
    int32_t tag = 0;
    int64_t size = 0;
    if ((code = stream.ReadInt32(tag)) != kResultSuccess) return code;
    if ((code = stream.ReadInt64(size)) != kResultSuccess) return code;
    // Compared by subtraction, so a huge size cannot overflow a sum. With 16 bytes left after the
    // record's header, 16 passes and 17 is refused.
    if (size <= 0 || size > length - start - kChunkHeaderSize) return kResultInvalidFile;
    switch (static_cast<uint32_t>(tag)) {
      case size_preset::kWidthTag: code = stream.ReadFloat(width); break;
      case size_preset::kHeightTag: code = stream.ReadFloat(height); break;
      case size_preset::kResolutionTag: code = stream.ReadFloat(resolution); break;
      case size_preset::kUnitTag: code = stream.ReadInt32(unit); break;
      case size_preset::kPageTag: code = stream.ReadInt32(page); break;
      default: code = kResultSuccess; break;
    }
    if (code != kResultSuccess) return code;
    // Goes to the stated end whatever was read, which skips unknown tags and longer records. As
    // size is above 0, the loop always moves forward.
    if ((code = stream.Seek(start + kChunkHeaderSize + size)) != kResultSuccess) return code;
  }
  return kResultSuccess;
}

ResultCode CTN3SizePreset::SaveToFile(const vCFRef& file) const {
  const vCString header = HeaderText();
  // Checked before opening, so a missing text leaves an existing file untouched.
  if (header.IsEmpty()) return kResultResourceNotFound;
  vCFile stream;
  ResultCode code = stream.Open(&file, kFileAccessWrite);
  if (code != kResultSuccess) return code;
  if ((code = stream.WriteTextLine(header + vCString(u"2"), 1)) != kResultSuccess) return code;
  if ((code = WriteChunkFloat(&stream, size_preset::kWidthTag, width)) != kResultSuccess) return code;
  if ((code = WriteChunkFloat(&stream, size_preset::kHeightTag, height)) != kResultSuccess) return code;
  if ((code = WriteChunkFloat(&stream, size_preset::kResolutionTag, resolution)) != kResultSuccess) return code;
  if ((code = WriteChunkInt32(&stream, size_preset::kUnitTag, unit)) != kResultSuccess) return code;
  return WriteChunkInt32(&stream, size_preset::kPageTag, page);
}

bool IsSizePresetFile(vCStream* stream) {
  if (stream == nullptr) return false;
  const vCString header = HeaderText();
  vCString line;
  const bool read = stream->ReadString(line) == kResultSuccess;
  // Rewound before the result is judged, so a failed read also leaves the stream at its start.
  stream->Seek(0);
  if (!read || header.IsEmpty()) return false;
  line.TrimSet(vCString(kTrimmed));
  return StartsWithHeader(line, header);
}
