#pragma once
// How banded pixel passes split their lines over the job group. A pass that
// can run in bands asks BandingAvailable first and runs on the calling thread
// when it answers false; otherwise it makes BandJobCount() records and queues
// consecutive bands of BandLines(...) lines each (the last one shorter), so at
// most BandJobCount() - 1 bands are ever queued.
#include <algorithm>
#include <cstdint>

#include "framework/core/job_group.h"

// Most bands one pass is split into.
inline constexpr int32_t kMaxBandJobs = 16;

// Multithreading is switched on and there is more than one worker to share with.
inline bool BandingAvailable() { return MultithreadingEnabled != 0 && WorkerCount > 1; }

// Fewest cells a stroke's dab or segment is handed to the workers for: below
// it, queueing the bands and waking the workers costs more than the shared
// rows save, and the piece is painted on the calling thread.
inline constexpr int64_t kLeastBandedCells = 4096;

// BandingAvailable, and a piece of `cells` cells is large enough to split.
inline bool BandsPayFor(int64_t cells) { return BandingAvailable() && cells >= kLeastBandedCells; }

// min(2 x WorkerCount + 1, 16): a few more bands than workers, so a worker that
// finishes early takes another band instead of idling. At least 1.
inline int32_t BandJobCount() {
  const int64_t workers = std::max<int64_t>(WorkerCount, 0);
  return static_cast<int32_t>(std::min<int64_t>(2 * workers + 1, kMaxBandJobs));
}

// Lines in each band of a pass over `lines` lines split for `jobs` jobs:
// lines / (jobs - 1) + 1, never fewer than `minimum`. One job takes all lines.
inline int32_t BandLines(int32_t lines, int32_t jobs, int32_t minimum) {
  if (jobs < 2) return std::max(lines, minimum);
  return std::max(lines / (jobs - 1) + 1, minimum);
}
