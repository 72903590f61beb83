#include "framework/core/mem_block.h"

template class CMemBlockT<uint8_t>;

vCOSMemBlock::vCOSMemBlock(void* memory, int32_t byte_count) {
  data = static_cast<uint8_t*>(memory);
  size = memory != nullptr && byte_count > 0 ? byte_count : 0;
}

// Forgets the memory before the base would release it: it is not ours.
vCOSMemBlock::~vCOSMemBlock() {
  data = nullptr;
  size = 0;
}

bool vCOSMemBlock::SetSize(int32_t, int32_t) { return false; }
