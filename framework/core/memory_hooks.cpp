#include "framework/core/memory_hooks.h"

#include <cstdlib>

#include "platform/system_info.h"

namespace {

// Requests of 0 or 1 bytes are served as 1 byte, so a success never answers null.
void* DefaultAllocate(uint32_t size) { return std::malloc(size < 2 ? 1 : size); }
void DefaultFree(void* block) { std::free(block); }
void* DefaultReallocate(void* block, uint32_t new_size) {
  return std::realloc(block, new_size < 2 ? 1 : new_size);
}
uint64_t DefaultAvailableMemory() { return plat::AvailableVirtualMemory(); }

}  // namespace

const MemoryHooks g_memoryHooks = {DefaultAllocate, DefaultFree, DefaultReallocate,
                                   DefaultAvailableMemory};

void* MemAlloc(uint32_t size) { return g_memoryHooks.Allocate(size); }

void MemFree(void* block) {
  if (block != nullptr) g_memoryHooks.Free(block);
}

void* MemRealloc(void* block, uint32_t new_size) { return g_memoryHooks.Reallocate(block, new_size); }

uint64_t MemAvailable() { return g_memoryHooks.AvailableMemory(); }
