// The layer records of a painting file. The first byte chooses the reader:
// even, the layer manager's chunks (paper, grain, surface settings); odd, one
// paint layer's record with its planes, grain and effects.
#include "app/layers/layer_manager.h"
#include "app/layers/layer_services.h"
#include "app/layers/paint_layer.h"
#include "framework/core/file_types.h"
#include "fuzz/fuzz_support.h"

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
  if ((data[0] & 1) == 0) {
    CLayerManager manager;
    canvas.manager = &manager;
    manager.SetCanvas(&canvas);
    manager.ReadChunks(&input.stream());
  } else {
    CLayer layer;
    layer.ReadProperties(&input.stream(), input.stream().GetLength(), nullptr);
  }
  fuzz::ForgetReports();
  return 0;
}
