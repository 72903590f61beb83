#pragma once
// A tool's own block of its settings record, read field group by field
// group: a group is read only while the stream is still inside the block,
// so an older, shorter block leaves the later fields as they are. Each read
// answers the stream's code and changes its field only when it succeeds.
#include <cstdint>

#include "framework/core/result_codes.h"
#include "framework/core/stream.h"

class SettingsBlockReader {
 public:
  SettingsBlockReader(vCStream* stream, int64_t length)
      : stream_(stream), start_(stream->GetPosition()), length_(length) {}

  // Whether the stream is still inside the block.
  bool More() const { return stream_->GetPosition() - start_ < length_; }

  ResultCode Float(float* into) {
    float value = 0.0f;
    const ResultCode code = stream_->ReadFloat(value);
    if (code == kResultSuccess) *into = value;
    return code;
  }
  // A float brought into 0..1 (a stored NaN reads as 0).
  ResultCode Fraction(float* into) {
    float value = 0.0f;
    const ResultCode code = stream_->ReadFloat(value);
    if (code == kResultSuccess) *into = !(value >= 0.0f) ? 0.0f : (value > 1.0f ? 1.0f : value);
    return code;
  }
  // A 4-byte switch made 0 or 1.
  ResultCode Switch(int32_t* into) {
    int32_t value = 0;
    const ResultCode code = stream_->ReadInt32(value);
    if (code == kResultSuccess) *into = value != 0 ? 1 : 0;
    return code;
  }
  ResultCode Word(int32_t* into) {
    int32_t value = 0;
    const ResultCode code = stream_->ReadInt32(value);
    if (code == kResultSuccess) *into = value;
    return code;
  }

 private:
  vCStream* stream_;
  int64_t start_;
  int64_t length_;
};
