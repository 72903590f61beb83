// Cell planes of a paint layer: the first byte chooses the plane kind, then
// planes of that kind are read one after another into one map, as a layer's
// planes accumulate. A map read writes that plane, which reads into a fresh
// map that writes the same bytes again.
//
// Colour planes read over one another are the exception: a later plane leaves
// transparent colours, RGB and all, in tiles that an earlier one made, where
// a fresh read of the same values makes no tile before the first visible one
// and keeps no RGB there. The format does not keep a transparent cell's RGB
// anyway (a repeat run of them keeps the first), so such a map must read back
// with every visible colour the same.
//
// A few hundred bytes of run-length rows can size a map of a hundred million
// cells, nearly all empty: its read is quick, but its round trip (two writes
// of every row and a read) takes tens of seconds under the sanitizers, which
// left the fuzzer at a few dozen inputs a second and tripped its timeout. A
// map of more cells than kMaxFuzzPixels is read but not written back: the
// smaller ones reach every branch of the writer.
#include "app/cells/cell_resampling.h"
#include "app/cells/paint_cell_map.h"
#include "app/cells/paint_cell_nav.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/picture_limit.h"
#include "fuzz/round_trip.h"

namespace {

// Width, height, kind and the run-length flag.
constexpr int64_t kPlaneHeaderBytes = 16;

// The plane in the form its estimate chooses, as the layer writer stores it.
void WriteAsStored(CPaintCellMap& map, int32_t kind, vCMemFile* out) {
  int32_t runLength = 0;
  const uint64_t estimate = map.EstimatePlaneSize(nullptr, kind, &runLength);
  if (map.WritePlane(out, nullptr, kind, runLength == 0 ? 1 : 0) != kResultSuccess)
    fuzz::RoundTripBroken("Cell plane", "its writing");
  if (static_cast<uint64_t>(out->GetLength()) != estimate) fuzz::RoundTripBroken("Cell plane", "its estimate");
}

void ReadBack(vCMemFile& written, int32_t kind, CPaintCellMap* into) {
  written.Rewind();
  if (into->ReadPlane(&written, kind) != kResultSuccess) fuzz::RoundTripBroken("Cell plane", "its result");
}

uint32_t ShownColour(const CPaintCell* cells, int32_t i) {
  if (cells == nullptr) return 0;
  return cells[i].colour < 0x01000000u ? 0 : cells[i].colour;
}

// Two maps of one size whose colours look the same: equal where either is
// visible, transparent together elsewhere.
bool SameVisibleColours(CPaintCellMap& a, CPaintCellMap& b) {
  CPaintCellNav walkA(&a);
  CPaintCellNav walkB(&b);
  const int32_t width = walkA.GetWidth();
  for (int32_t row = 0; row < walkA.GetHeight(); ++row) {
    walkA.BeginRow(row);
    walkB.BeginRow(row);
    for (int32_t x = 0; x < width;) {
      const int32_t count = walkA.RunLength(width - x);
      walkB.RunLength(width - x);
      const CPaintCell* cellsA = walkA.NextRun(count);
      const CPaintCell* cellsB = walkB.NextRun(count);
      for (int32_t i = 0; i < count; ++i) {
        if (ShownColour(cellsA, i) != ShownColour(cellsB, i)) return false;
      }
      x += count;
    }
  }
  return true;
}

void MustWriteAndReadBack(CPaintCellMap& map, int32_t kind, bool overOneAnother) {
  vCMemFile first;
  WriteAsStored(map, kind, &first);
  CPaintCellMap again;
  ReadBack(first, kind, &again);
  if (overOneAnother && kind == kCellFieldColour) {
    if (!SameVisibleColours(map, again)) fuzz::RoundTripBroken("Cell plane", "its visible colours");
    return;
  }
  vCMemFile second;
  WriteAsStored(again, kind, &second);
  if (!fuzz::SameBytes(first, second)) fuzz::RoundTripBroken("Cell plane", "its values");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int32_t kind = data[0] % 5;
  fuzz::InputStream input(data + 1, size - 1);
  CPaintCellMap map;
  int32_t read = 0;
  // A plane that fails once its rows have begun leaves the cells it set, so
  // it counts among the planes over one another.
  int32_t begun = 0;
  for (int32_t i = 0; i < 4; ++i) {
    const int64_t at = input.stream().GetPosition();
    const ResultCode code = map.ReadPlane(&input.stream(), kind);
    if (code == kResultSuccess || input.stream().GetPosition() - at > kPlaneHeaderBytes) ++begun;
    if (code != kResultSuccess) break;
    ++read;
  }
  const int64_t cells = int64_t{map.GetTileColumns()} * map.GetTileRows() * kTileArea;
  if (read > 0 && cells <= fuzz::kMaxFuzzPixels) MustWriteAndReadBack(map, kind, begun > 1);
  fuzz::ForgetReports();
  return 0;
}
