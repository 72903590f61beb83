#pragma once
// The samples of a stroke as the pencil's smooth line and the ink pen record
// them while the pen moves, and what the end of the stroke does with them
// before it draws the stroke again: smoothing and the insertion of samples
// between neighbours that lie too far apart.
#include <cstdint>

#include "app/canvas/canvas_stroke_services.h"
#include "framework/core/array.h"
#include "framework/core/result_codes.h"

// Growth by a quarter of the count (8 to 2048 elements); Add fails with 5
// and keeps the array as it was when memory runs out.
using RecordedSampleArray = vCArray<StrokeSample>;

// Makes *into a copy of from: 5 (into emptied) when memory runs out.
ResultCode CopyRecordedSamples(RecordedSampleArray* into, const RecordedSampleArray& from);

// Inserts count samples at index (0..the array's count): 5, the array as it
// was, when memory runs out.
ResultCode InsertRecordedSamples(RecordedSampleArray* samples, int32_t index, const StrokeSample* run, int32_t count);

// The first stride and its weight for a smoothing strength over n samples:
// lambda = log2(strength) + 1, the stride 2^floor(lambda) and beta its
// fraction; a stroke shorter than the stride halves it until it fits and
// smooths with beta 1. Answers 0 (nothing to smooth) for fewer than 3
// samples or a strength below 0.9.
int32_t SmoothingStride(float strength, int32_t n, int32_t* stride, float* beta);

// Smooths the stroke in place: the positions of every stride-th sample
// against their stride neighbours weighted by beta / 4, then whole samples by
// (previous + 2 current + next) / 4 at each halved stride down to 1. The
// stroke's first and last samples stand in for the missing neighbours at its
// ends.
void SmoothRecordedStroke(RecordedSampleArray* samples, float strength);
