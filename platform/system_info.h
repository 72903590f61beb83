#pragma once
#include <cstdint>

namespace plat {

// Bytes of memory the process can still allocate (address space and physical
// memory, whichever is smaller).
uint64_t AvailableVirtualMemory();

// Number of processors the process may run on, at least 1: those of its
// affinity mask, fewer when its control group's CPU quota allows fewer.
int ProcessorCount();

// A value that differs between processes running at once and between calls:
// the process id mixed with the system's real time in nanoseconds, whichever
// backend's clock is in force (the headless one stands still in every test
// program alike).
uint64_t ProcessUniqueSeed();

}  // namespace plat
