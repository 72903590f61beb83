#pragma once
// Shared by the fuzz targets whose readers have writers: a value read, written
// and read again must come back the same; a broken round trip stops the run
// like a crash, naming what differed.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/core/mem_file.h"
#include "framework/core/result_codes.h"

namespace fuzz {

[[noreturn]] inline void RoundTripBroken(const char* reader, const char* what) {
  std::fprintf(stderr, "%s round trip: the second read differs in %s\n", reader, what);
  std::abort();
}

// The same bits: a float read from a file may be a NaN, equal to nothing.
template <typename T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Two memory streams holding the same bytes.
inline bool SameBytes(vCMemFile& a, vCMemFile& b) {
  return a.GetLength() == b.GetLength() &&
         std::memcmp(a.OwnedBlockData(), b.OwnedBlockData(), static_cast<size_t>(a.GetLength())) == 0;
}

// The record of the first value written into memory and read into the second
// (a fresh one), both steps bound to succeed.
template <typename Record>
void WriteAndReadAgain(Record& first, Record& second, const char* reader) {
  vCMemFile written;
  if (first.Write(&written) != kResultSuccess) RoundTripBroken(reader, "its writing");
  written.Rewind();
  if (second.Read(&written) != kResultSuccess) RoundTripBroken(reader, "its result");
}

}  // namespace fuzz
