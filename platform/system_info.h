#pragma once
#include <cstdint>

namespace plat {

// Bytes of memory the process can still allocate (address space and physical
// memory, whichever is smaller).
uint64_t AvailableVirtualMemory();

// Number of processors the process may run on, at least 1: those of its
// affinity mask, fewer when its control group's CPU quota allows fewer.
int ProcessorCount();

}  // namespace plat
