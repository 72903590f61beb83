#include "app/document/gradient_manager.h"

#include "framework/core/stream.h"
#include "framework/core/tagged_chunks.h"

bool IsGradientFile(vCStream* stream) {
  if (stream == nullptr) return false;
  const int64_t length = stream->GetLength();
  bool found = false;
  // The sizes come from the file: each step must stay inside it.
  while (!found) {
    const int64_t start = stream->GetPosition();
    if (length - start < kChunkHeaderSize) break;
    int32_t tag = 0;
    int64_t size = 0;
    if (stream->ReadInt32(tag) != kResultSuccess || stream->ReadInt64(size) != kResultSuccess) break;
    if (size < 0 || size > length - start - kChunkHeaderSize) break;
    if (static_cast<uint32_t>(tag) == kGradientFileHeaderTag) {
      vCString text;
      if (stream->ReadString(text) == kResultSuccess) {
        text.TrimSet(vCString(u"\t \n\r"));
        vCString header(kGradientFileHeader);
        text.MakeUpper();
        header.MakeUpper();
        found = text == header;
      }
    }
    if (stream->Seek(start + kChunkHeaderSize + size) != kResultSuccess) break;
  }
  stream->Seek(0);
  return found;
}
