// The layer records of a painting file. The first byte chooses the reader by
// its remainder by 3: 0, the layer manager's chunks (paper, grain, surface
// settings); 1, one paint layer's record with its planes, grain and effects;
// 2, one text layer's record (its RTF, anchor and rotation beside the paint
// layer's chunks) on a canvas, the text laid out and drawn into its cells.
#include "app/layers/layer_manager.h"
#include "app/layers/layer_services.h"
#include "app/layers/paint_layer.h"
#include "app/layers/text_layer.h"
#include "framework/core/file_types.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/round_trip.h"

namespace {

// A canvas of a fixed size that keeps nothing: the readers only ask it for
// its size and its layer manager.
class FuzzCanvas : public CLayerManagerCanvas {
 public:
  int32_t GetCanvasWidth() override { return 256; }
  int32_t GetCanvasHeight() override { return 192; }
  int32_t GetCanvasFlag() override { return flag_; }
  void SetCanvasFlag(int32_t flag) override { flag_ = flag; }
  CImage16* GetActiveSelectionMask() override { return nullptr; }
  CLayerManager* GetLayerManager() override { return manager; }
  CLayerManager* manager = nullptr;

 private:
  int32_t flag_ = 0;
};

void MustWriteAndReadBack(CLayerManager& manager, FuzzCanvas& canvas) {
  vCMemFile first;
  if (manager.WriteChunks(&first, 0) != kResultSuccess) fuzz::RoundTripBroken("Layer manager", "its writing");
  first.Rewind();
  CLayerManager again;
  canvas.manager = &again;
  again.SetCanvas(&canvas);
  if (again.ReadChunks(&first) != kResultSuccess) fuzz::RoundTripBroken("Layer manager", "its result");
  vCMemFile second;
  if (again.WriteChunks(&second, 0) != kResultSuccess) fuzz::RoundTripBroken("Layer manager", "its second writing");
  if (!fuzz::SameBytes(first, second)) fuzz::RoundTripBroken("Layer manager", "its chunks");
  canvas.manager = &manager;
}

void MustWriteAndReadBack(CLayer& layer) {
  vCMemFile first;
  if (layer.Write(&first, 0, 0, nullptr, 0, nullptr) != kResultSuccess) fuzz::RoundTripBroken("Layer", "its writing");
  first.Rewind();
  CLayer again;
  if (again.ReadProperties(&first, first.GetLength(), nullptr) != kResultSuccess)
    fuzz::RoundTripBroken("Layer", "its result");
  vCMemFile second;
  if (again.Write(&second, 0, 0, nullptr, 0, nullptr) != kResultSuccess)
    fuzz::RoundTripBroken("Layer", "its second writing");
  if (!fuzz::SameBytes(first, second)) fuzz::RoundTripBroken("Layer", "its record");
}

// The text, anchor and rotation written again read back the same.
void MustWriteAndReadBack(CTextLayer& layer, FuzzCanvas& canvas) {
  vCMemFile first;
  if (layer.Write(&first, 0, 0, nullptr, 0, nullptr) != kResultSuccess) fuzz::RoundTripBroken("Text layer", "its writing");
  first.Rewind();
  CTextLayer again;
  again.SetCanvas(&canvas);
  if (again.SetSize(layer.GetWidth(), layer.GetHeight()) != kResultSuccess) return;
  if (again.ReadProperties(&first, first.GetLength(), nullptr) != kResultSuccess)
    fuzz::RoundTripBroken("Text layer", "its result");
  vCMemFile a, b;
  if (layer.WriteRtf(a) != kResultSuccess || again.WriteRtf(b) != kResultSuccess) return;
  if (!fuzz::SameBytes(a, b)) fuzz::RoundTripBroken("Text layer", "its text");
  if (!fuzz::SameBits(layer.widget.anchor.x, again.widget.anchor.x) ||
      !fuzz::SameBits(layer.widget.anchor.y, again.widget.anchor.y) ||
      !fuzz::SameBits(layer.widget.rotation, again.widget.rotation)) {
    fuzz::RoundTripBroken("Text layer", "its placement");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  BuildCodecTypeLists();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzz::InputStream input(data + 1, size - 1);
  FuzzCanvas canvas;
  if (data[0] % 3 == 2) {
    CLayerManager manager;
    canvas.manager = &manager;
    manager.SetCanvas(&canvas);
    CTextLayer layer;
    layer.SetCanvas(&canvas);
    if (layer.SetSize(canvas.GetCanvasWidth(), canvas.GetCanvasHeight()) == kResultSuccess &&
        layer.ReadProperties(&input.stream(), input.stream().GetLength(), nullptr) == kResultSuccess) {
      MustWriteAndReadBack(layer, canvas);
    }
  } else if (data[0] % 3 == 0) {
    CLayerManager manager;
    canvas.manager = &manager;
    manager.SetCanvas(&canvas);
    if (manager.ReadChunks(&input.stream()) == kResultSuccess) MustWriteAndReadBack(manager, canvas);
  } else {
    CLayer layer;
    if (layer.ReadProperties(&input.stream(), input.stream().GetLength(), nullptr) == kResultSuccess)
      MustWriteAndReadBack(layer);
  }
  fuzz::ForgetReports();
  return 0;
}
