#pragma once
// The walk over a chunk list that fills a memory stream, shared by the
// settings records whose payloads are chunk lists of their own.
#include <cstdint>

#include "framework/core/result_codes.h"
#include "framework/core/stream.h"
#include "framework/core/tagged_chunks.h"

// From the stream's start, while a header and at least one payload byte fit,
// each chunk goes to visit(tag, payload start, payload size, inside) with the
// stream at its payload; inside tells whether the payload lies wholly within
// the stream, and a chunk whose payload does not ends the walk after its
// visit. A visitor's non-zero answer ends the walk with that answer. The walk
// ends with 0 at the end of the stream (a tag read answering 2) and at a
// negative size; any other header that cannot be read answers 16.
template <typename Visit>
ResultCode WalkChunkList(vCStream* stream, Visit visit) {
  const int64_t length = stream->GetLength();
  int64_t at = 0;
  while (length - at > kChunkHeaderSize) {
    if (stream->Seek(at) != kResultSuccess) return kResultFileReadWriteError;
    uint32_t tag = 0;
    const ResultCode read = stream->ReadUInt32(tag);
    if (read == kResultHandled) return kResultSuccess;
    if (read != kResultSuccess) return kResultFileReadWriteError;
    int64_t size = 0;
    if (stream->ReadInt64(size) != kResultSuccess) return kResultFileReadWriteError;
    if (size < 0) return kResultSuccess;
    const int64_t payload = at + kChunkHeaderSize;
    const bool inside = size <= length - payload;
    const ResultCode visited = visit(tag, payload, size, inside);
    if (visited != kResultSuccess) return visited;
    if (!inside) return kResultSuccess;
    at = payload + size;
  }
  return kResultSuccess;
}
