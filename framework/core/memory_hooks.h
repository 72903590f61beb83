#pragma once
// Every allocation of the program goes through one table of four hooks, so that
// the whole program can be measured or redirected at one place.
#include <cstdint>

struct MemoryHooks {
  void* (*Allocate)(uint32_t size);                    // null when memory runs out
  void (*Free)(void* block);
  void* (*Reallocate)(void* block, uint32_t new_size);  // null keeps the old block valid
  uint64_t (*AvailableMemory)();                        // bytes the process can still allocate
};

// The program-wide table; it holds the defaults for the whole run.
extern const MemoryHooks g_memoryHooks;

void* MemAlloc(uint32_t size);
void MemFree(void* block);  // a null block does nothing
void* MemRealloc(void* block, uint32_t new_size);
uint64_t MemAvailable();
