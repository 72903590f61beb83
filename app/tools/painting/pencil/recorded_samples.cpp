// Smoothing and insertion of recorded stroke samples.
#include "app/tools/painting/pencil/recorded_samples.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/tools/base/stroke_records.h"

namespace {

constexpr float kLeastStrength = 0.9f;

}  // namespace

ResultCode CopyRecordedSamples(RecordedSampleArray* into, const RecordedSampleArray& from) {
  const ResultCode code = into->SetCount(from.count);
  if (code != kResultSuccess) {
    into->Free();
    return code;
  }
  if (from.count > 0) std::memcpy(into->data, from.data, static_cast<size_t>(from.count) * sizeof(StrokeSample));
  return kResultSuccess;
}

ResultCode InsertRecordedSamples(RecordedSampleArray* samples, int32_t index, const StrokeSample* run, int32_t count) {
  if (count <= 0) return kResultSuccess;
  if (index < 0 || index > samples->count) return kResultBadParameter;
  const int32_t old = samples->count;
  if (static_cast<int64_t>(old) + count > INT32_MAX) return kResultOutOfMemory;
  const ResultCode code = samples->SetCount(old + count);
  if (code != kResultSuccess) return code;
  std::memmove(static_cast<void*>(samples->data + index + count), static_cast<const void*>(samples->data + index),
               static_cast<size_t>(old - index) * sizeof(StrokeSample));
  std::memcpy(static_cast<void*>(samples->data + index), static_cast<const void*>(run),
              static_cast<size_t>(count) * sizeof(StrokeSample));
  return kResultSuccess;
}

int32_t SmoothingStride(float strength, int32_t n, int32_t* stride, float* beta) {
  if (n < 3 || !(strength >= kLeastStrength)) return 0;
  const double lambda = std::log2(static_cast<double>(strength)) + 1.0;
  const double whole = std::floor(lambda);
  int64_t c = int64_t{1} << static_cast<int32_t>(std::min(whole, 30.0));
  float b = static_cast<float>(lambda - whole);
  if (n < c) {
    b = 1.0f;
    while (c > n) c /= 2;
  }
  *stride = static_cast<int32_t>(c);
  *beta = b;
  return 1;
}

void SmoothRecordedStroke(RecordedSampleArray* samples, float strength) {
  const int32_t n = samples->count;
  int32_t c = 0;
  float beta = 0.0f;
  if (SmoothingStride(strength, n, &c, &beta) == 0) return;
  StrokeSample* s = samples->data;
  const StrokeSample first = s[0];
  const StrokeSample last = s[n - 1];

  // Positions only, against the unsmoothed neighbours of the walk.
  const float w = beta / 4.0f;
  const float m = 1.0f - 2.0f * w;
  for (int32_t start = 0; start < c; ++start) {
    float px = first.x;
    float py = first.y;
    for (int32_t i = start; i < n; i += c) {
      const float x = s[i].x;
      const float y = s[i].y;
      const bool hasNext = i + c < n;
      const float nx = hasNext ? s[i + c].x : last.x;
      const float ny = hasNext ? s[i + c].y : last.y;
      s[i].x = m * x + w * (px + nx);
      s[i].y = m * y + w * (py + ny);
      px = x;
      py = y;
    }
  }

  // Then whole samples at each halved stride.
  for (int32_t j = c / 2; j >= 1; j /= 2) {
    const StrokeSample head = s[0];
    const StrokeSample tail = s[n - 1];
    for (int32_t start = 0; start < j; ++start) {
      StrokeSample previous = head;
      for (int32_t i = start; i < n; i += j) {
        const StrokeSample current = s[i];
        const StrokeSample& next = i + j < n ? s[i + j] : tail;
        s[i] = (previous + current * 2.0f + next) / 4.0f;
        previous = current;
      }
    }
  }
}
