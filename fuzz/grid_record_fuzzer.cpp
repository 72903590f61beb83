// The grid settings record of a painting file, read into a grid of its own.
// A record read writes and reads back to the same settings.
#include "app/canvas/canvas_grid.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/round_trip.h"

namespace {

void MustWriteAndReadBack(const CCanvasGridManager& grid) {
  vCMemFile written;
  if (grid.Write(&written) != kResultSuccess) fuzz::RoundTripBroken("Grid", "its writing");
  written.Rewind();
  CCanvasGridManager again;
  if (again.ReadChunks(&written, 0) != kResultSuccess) fuzz::RoundTripBroken("Grid", "its result");
  if (again.id != grid.id || !(again.name == grid.name)) fuzz::RoundTripBroken("Grid", "its id or name");
  if (again.visible != grid.visible || again.colour != grid.colour || again.spacing != grid.spacing ||
      again.snap != grid.snap || again.centred != grid.centred || again.type != grid.type)
    fuzz::RoundTripBroken("Grid", "a switch, its colour or spacing");
  if (again.divisionsX != grid.divisionsX || again.divisionsY != grid.divisionsY)
    fuzz::RoundTripBroken("Grid", "its divisions");
  if (!fuzz::SameBits(again.opacity, grid.opacity) || !fuzz::SameBits(again.floatA, grid.floatA) ||
      !fuzz::SameBits(again.floatB, grid.floatB))
    fuzz::RoundTripBroken("Grid", "its opacity or cell sizes");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InputStream input(data, size);
  CCanvasGridManager grid;
  if (grid.ReadChunks(&input.stream(), 0) == kResultSuccess) {
    // A grid read is attached before it is used or written again, which
    // settles divisions the record left unset.
    grid.SetCanvas(nullptr);
    MustWriteAndReadBack(grid);
  }
  fuzz::ForgetReports();
  return 0;
}
