// The chunk-list walker every record file goes through: a framed list from
// the start, and the same bytes as a list of the input's length. Chunks whose
// tag has its low bit set are walked as nested lists, a few levels deep, and
// every handler reads a little of its payload, as record handlers do.
#include <algorithm>

#include "framework/core/tagged_chunks.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  return 0;
}

namespace {

class Walker : public vCPersistencyUtils {
 public:
  explicit Walker(int32_t depth) : depth_(depth) {}

  ResultCode ReadChunk(vCStream* stream, int32_t tag, int64_t payload_size) override {
    if ((tag & 1) != 0 && depth_ < 4) {
      Walker inner(depth_ + 1);
      return inner.ReadChunks(stream, (tag & 2) != 0 ? 0 : payload_size);
    }
    uint8_t head[16];
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(payload_size, sizeof head));
    return n > 0 ? stream->ReadRaw(head, n) : kResultSuccess;
  }

 private:
  int32_t depth_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    fuzz::InputStream input(data, size);
    Walker(0).ReadChunks(&input.stream(), 0);
  }
  {
    fuzz::InputStream input(data, size);
    Walker(0).ReadChunks(&input.stream(), static_cast<int64_t>(size));
  }
  {
    fuzz::InputStream input(data, size);
    int64_t payload = 0;
    if (size >= 4) {
      uint32_t tag;
      std::memcpy(&tag, data, 4);
      ReadRecordHeader(&input.stream(), tag, &payload);
    }
  }
  return 0;
}
