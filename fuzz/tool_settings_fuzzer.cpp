// Tool settings records as presets, painting files and the settings file hold
// them, one after the other. Each is read into the move tool (its own block),
// the bitmap brush (its block of chunks with mask pictures), the sticker
// spray (its block of chunks with weight blocks and a one-off sheet) and into
// a tool with default modulation rows, each under the record's own id so
// that every record reaches the body.
#include "app/tools/painting/bitmap/bitmap_brush.h"
#include "app/tools/painting/sticker/sticker_gun.h"
#include "app/tools/transform/transform_tools.h"
#include "framework/core/stream.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_tools.h"

namespace {

void ReadAll(CToolBase& tool, vCStream& stream) {
  // Each successful read moves on, so the loop ends with the input.
  while (stream.IsAtEnd() == 0) {
    const int64_t start = stream.GetPosition();
    uint32_t id = 0;
    if (stream.ReadUInt32(id) != kResultSuccess || stream.Seek(start) != kResultSuccess) return;
    tool.toolId = static_cast<int32_t>(id);
    if (tool.ReadSettings(&stream, 1) != kResultSuccess || stream.GetPosition() <= start) return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    fuzz::InputStream input(data, size);
    CMoveTool move;
    ReadAll(move, input.stream());
  }
  {
    fuzz::InputStream input(data, size);
    CBitmapBrush brush;
    ReadAll(brush, input.stream());
  }
  {
    fuzz::InputStream input(data, size);
    CStickerGun spray;
    ReadAll(spray, input.stream());
  }
  fuzz::InputStream input(data, size);
  fuzz::RowsTool rows;
  ReadAll(rows, input.stream());
  return 0;
}
