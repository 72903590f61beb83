#pragma once
// Shared by the fuzz targets: the set-up every target needs once, and a stream
// over one input. The input is copied into a block of exactly its size, so a
// read one byte past it is caught by the address sanitizer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "framework/core/mem_block.h"
#include "framework/core/mem_file.h"
#include "platform/backend.h"
#include "platform/dialogs.h"

// Both entry points of libFuzzer. The test build compiles each target with
// them renamed to names of its own, which its one replay program calls
// (fuzz/CMakeLists.txt, replay_main.cpp).
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzz {

// The headless backend, as in the unit tests: no display is ever reached.
inline void StartHeadless() { plat::SelectBackend(plat::Backend::kHeadless); }

// Readers that report their failures leave a message-box record each time;
// forgetting them keeps memory flat over millions of inputs.
inline void ForgetReports() { plat::HeadlessDialogs::Reset(); }

// A read-only memory stream over a private copy of the input, positioned at 0.
class InputStream {
 public:
  InputStream(const uint8_t* data, size_t size)
      : size_(size > static_cast<size_t>(INT32_MAX) ? static_cast<size_t>(INT32_MAX) : size),
        bytes_(new uint8_t[size_ == 0 ? 1 : size_]),
        block_(size_ == 0 ? nullptr : bytes_.get(), static_cast<int32_t>(size_)),
        stream_(&block_) {
    if (size_ != 0) std::memcpy(bytes_.get(), data, size_);
    stream_.Seek(0);
  }
  InputStream(const InputStream&) = delete;
  InputStream& operator=(const InputStream&) = delete;

  vCMemFile& stream() { return stream_; }
  CMemBlock& block() { return block_; }

 private:
  size_t size_;
  std::unique_ptr<uint8_t[]> bytes_;
  vCOSMemBlock block_;
  vCMemFile stream_;
};

}  // namespace fuzz
