// A whole PSD file opened into a canvas, layer by layer into paint cells or
// from its merged image. The backbone sets the painting up at the file's size
// only up to 256 pixels a side, so that inputs spend their time in the
// records and channels rather than in allocating the canvas.
#include "app/canvas/canvas.h"
#include "app/document/psd_import.h"
#include "fuzz/fuzz_support.h"

namespace {

class SmallPaintings : public vCCmdTarget {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t) override {
    if (message != kMessagePsdSetUpPainting || canvas == nullptr) return kResultSuccess;
    CProjectInfo* project = PointerFromParam<CProjectInfo>(low, high);
    if (project->width > 256 || project->height > 256) return kResultCreateFailed;
    return canvas->SetUp(*project);
  }
  CCanvas* canvas = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InputStream input(data, size);
  SmallPaintings backbone;
  CCanvas canvas;
  backbone.canvas = &canvas;
  SetGlobalBackbone(&backbone);
  CProjectInfo project;
  ImportPsdIntoCanvas(input.stream(), &canvas, &project);
  SetGlobalBackbone(nullptr);
  fuzz::ForgetReports();
  return 0;
}
