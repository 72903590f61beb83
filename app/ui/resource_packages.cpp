#include "app/ui/resource_packages.h"

#include "framework/core/stream.h"
#include "framework/core/tagged_chunks.h"
#include "framework/core/wide_string.h"

namespace {

constexpr int32_t kChunksLookedAt = 8;

}  // namespace

ResultCode CheckPackageHeader(vCStream* stream) {
  if (stream == nullptr) return kResultBadParameter;
  if (stream->Rewind() != kResultSuccess) return kResultInvalidFile;
  const int64_t length = stream->GetLength();
  for (int32_t chunk = 0; chunk < kChunksLookedAt; ++chunk) {
    const int64_t at = stream->GetPosition();
    if (length - at < 4) break;
    uint32_t tag = 0;
    if (stream->ReadUInt32(tag) != kResultSuccess) return kResultInvalidFile;
    if (length - at - 4 <= 8) break;
    int64_t size = 0;
    if (stream->ReadInt64(size) != kResultSuccess) break;
    const int64_t payload = stream->GetPosition();
    if (size < 0 || size > length - payload) break;
    if (tag == 0) {
      vCString text;
      if (stream->ReadLine(text) != kResultSuccess) return kResultInvalidFile;
      text.TrimSet(vCString(u" \t\r\n"));
      if (SameTextIgnoringCase(text, vCString(u"TINTORA 3 RESOURCE PACKAGE FILE")) ||
          SameTextIgnoringCase(text, vCString(u"TINTORA 4 RESOURCE PACKAGE FILE"))) {
        (void)stream->Rewind();
        return kResultSuccess;
      }
    }
    if (stream->Seek(payload + size) != kResultSuccess) break;
  }
  (void)stream->Rewind();
  return kResultInvalidFile;
}
