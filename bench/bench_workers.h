#pragma once
// The worker settings of a tool benchmark's run, shared so that every
// benchmark's "0 workers" means the same inline painting.
#include <cstdint>

#include "framework/core/job_group.h"
#include "platform/work_pool.h"

namespace bench_workers {

// 0 workers: inline.
inline void UseWorkers(int32_t workers) {
  MultithreadingEnabled = workers > 0 ? 1 : 0;
  WorkerCount = workers > 0 ? workers : 1;
  plat::SetWorkPoolThreadCount(workers > 0 ? workers : 1);
}

// Back to what the program runs with once a benchmark is done: threads on and
// the pool at its own size, so the next benchmark starts from the same place.
inline void RestoreWorkers() {
  UseWorkers(1);
  MultithreadingEnabled = 1;
  plat::SetWorkPoolThreadCount(0);
}

}  // namespace bench_workers
