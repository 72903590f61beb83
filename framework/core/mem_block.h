#pragma once
// Resizable blocks of raw elements from the allocation hooks: the storage of
// memory streams, pixel tables and plug-in buffers. Elements are plain memory:
// nothing is constructed or destroyed, and a resize keeps the leading bytes.
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "framework/core/cmd_target.h"
#include "framework/core/memory_hooks.h"

template <typename T>
class CMemBlockT : public vCBaseObject {
 public:
  int32_t size = 0;    // in elements
  T* data = nullptr;   // null while the size is 0

  CMemBlockT() = default;
  // The data belongs to exactly one block.
  CMemBlockT(const CMemBlockT&) = delete;
  CMemBlockT& operator=(const CMemBlockT&) = delete;

  // Runs the destructors of the whole object, which release the data; bit 0 of
  // flags set also gives the object's block back with MemFree.
  virtual void destroy(int32_t flags) {
    void* block = dynamic_cast<void*>(this);
    this->~CMemBlockT();
    if ((flags & 1) != 0) MemFree(block);
  }

  // Answers true (done) or false (failed, the old block kept). With zero_fill
  // the whole block is cleared, not only the elements that are new.
  virtual bool SetSize(int32_t n, int32_t zero_fill) {
    if (n == 0) {
      MemFree(data);
      data = nullptr;
      size = 0;
      return true;
    }
    if (n < 0) return false;
    const uint64_t bytes = static_cast<uint64_t>(n) * sizeof(T);
    if (n != size || data == nullptr) {
      if (bytes > UINT32_MAX) return false;
      void* block = data == nullptr ? MemAlloc(static_cast<uint32_t>(bytes))
                                    : MemRealloc(data, static_cast<uint32_t>(bytes));
      if (block == nullptr) return false;
      data = static_cast<T*>(block);
      size = n;
    }
    if (zero_fill) std::memset(static_cast<void*>(data), 0, static_cast<size_t>(bytes));
    return true;
  }

  virtual ~CMemBlockT() { MemFree(data); }
};

extern template class CMemBlockT<uint8_t>;

// The byte block; a class of its own so that headers can name it ahead.
class CMemBlock : public CMemBlockT<uint8_t> {};

// A byte block over memory that belongs to someone else (clipboard data, a
// caller's buffer), so that a memory stream can read it in place. It never
// resizes and never releases the memory.
class vCOSMemBlock : public CMemBlock {
 public:
  vCOSMemBlock(void* memory, int32_t byte_count);
  ~vCOSMemBlock() override;

  bool SetSize(int32_t n, int32_t zero_fill) override;
};
