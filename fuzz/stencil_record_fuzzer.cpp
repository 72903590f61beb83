// The stencil record (of painting files and undo steps), read into a stencil
// of its own. A record read writes and reads back to the same stencil.
#include <cstring>

#include "app/tools/stencils/stencil_widget.h"
#include "framework/core/file_types.h"
#include "framework/core/tagged_chunks.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/picture_limit.h"
#include "fuzz/round_trip.h"

namespace {

// Whether a bitmap chunk of the record at the stream's position declares a
// picture larger than a run should decode. The position is put back.
bool HoldsHugeBitmap(vCStream& stream) {
  // The walk below seeks freely, so the starting position is kept for the caller, who reads the
  // record from there afterwards.
  const int64_t start = stream.GetPosition();
  const int64_t length = stream.GetLength();
  bool huge = false;
  int64_t at = start;
  int64_t end = length;
  while (!huge && at + kChunkHeaderSize <= end) {
    uint32_t tag = 0;
    int64_t size = 0;
    // The size is checked against the bytes left by subtraction, so a huge value cannot overflow a
    // sum: with 100 bytes left after the header, 101 ends the walk. Stopping here leaves huge
    // false, and the malformed record still goes to ReadRecord.
    if (stream.Seek(at) != kResultSuccess || stream.ReadUInt32(tag) != kResultSuccess ||
        stream.ReadInt64(size) != kResultSuccess || size < 0 || size > end - at - kChunkHeaderSize)
      break;
    if (tag == stencil_tag::kRecord) {
      // Steps into the record instead of over it: only its header is skipped, and end shrinks to
      // the record's own end, so chunks that follow it are not looked at.
      end = at + kChunkHeaderSize + size;
      at += kChunkHeaderSize;
      continue;
    }
    // The stream stands just past the chunk header here, at the start of the bitmap's data.
    if (tag == stencil_tag::kBitmap) huge = fuzz::HugePicture(stream);
    // Even a chunk of size 0 moves at forward by its header, so the loop always ends.
    at += kChunkHeaderSize + size;
  }
  stream.Seek(start);
  return huge;
}

bool SameBitmap(const CFrisketWidget& a, const CFrisketWidget& b) {
  // A bitmap on one side only is a difference, while none on either side counts as the same.
  if ((a.GetBitmap() == nullptr) != (b.GetBitmap() == nullptr)) return false;
  if (a.GetBitmap() == nullptr) return true;
  CImNav8 p(a.GetBitmap());
  CImNav8 q(b.GetBitmap());
  if (p.GetWidth() != q.GetWidth() || p.GetHeight() != q.GetHeight()) return false;
  // Rows are compared one at a time over the width alone, one byte to a pixel, so bytes between
  // rows play no part.
  for (int32_t y = 0; y < p.GetHeight(); ++y)
    if (std::memcmp(p.GetRow(y), q.GetRow(y), static_cast<size_t>(p.GetWidth())) != 0) return false;
  return true;
}

void MustWriteAndReadBack(CFrisketWidget& stencil) {
  vCMemFile written;
  if (stencil.WriteRecord(&written, 1) != kResultSuccess) fuzz::RoundTripBroken("Stencil", "its writing");
  // Writing leaves the position at the end, and the second read has to start from the beginning.
  written.Rewind();
  CFrisketWidget again;
  if (again.ReadRecord(&written, written.GetLength()) != kResultSuccess) fuzz::RoundTripBroken("Stencil", "its result");
  if (!fuzz::SameBits(again.Scale, stencil.Scale) || !fuzz::SameBits(again.Rot, stencil.Rot) ||
      !fuzz::SameBits(again.Aspect, stencil.Aspect) || !fuzz::SameBits(again.Len, stencil.Len))
    fuzz::RoundTripBroken("Stencil", "its scale, turn, aspect or length");
  if (!fuzz::SameBits(again.Loc, stencil.Loc) || !fuzz::SameBits(again.Pin, stencil.Pin))
    fuzz::RoundTripBroken("Stencil", "its place or pin");
  if (again.MirH != stencil.MirH || again.MirV != stencil.MirV || again.Invert != stencil.Invert ||
      again.kind != stencil.kind || again.Mode != stencil.Mode || again.UnitA != stencil.UnitA ||
      again.UnitB != stencil.UnitB)
    fuzz::RoundTripBroken("Stencil", "a flip, its kind, mode or units");
  // The id written from Idx arrives in the reader's storedId, so those two are compared rather
  // than Idx with Idx.
  if (!(again.name == stencil.name) || again.storedId != stencil.Idx) fuzz::RoundTripBroken("Stencil", "its name or id");
  if (!SameBitmap(again, stencil)) fuzz::RoundTripBroken("Stencil", "its bitmap");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  (void)BuildCodecTypeLists();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InputStream input(data, size);
  // Has to come before ReadRecord, which would otherwise spend the run decoding the picture.
  if (HoldsHugeBitmap(input.stream())) return 0;
  CFrisketWidget stencil;
  if (stencil.ReadRecord(&input.stream(), input.stream().GetLength()) == kResultSuccess) MustWriteAndReadBack(stencil);
  fuzz::ForgetReports();
  return 0;
}
