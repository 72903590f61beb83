// A painting file read into the front document of a document list: the head
// and every chunk of the current layout, or the chunks of the older one. The
// stand-in backbone sets the painting up at the file's size only up to 256
// pixels a side, so that inputs spend their time in the chunks rather than in
// allocating the canvas. Whatever a current painting read holds, whole or
// reported damaged, is written again (as a save writes what opened) and read
// into a second document: that read must find the painting whole, and its
// write must agree with the first.
#include <vector>

#include "app/canvas/canvas.h"
#include "app/document/document.h"
#include "app/document/document_manager.h"
#include "app/document/painting_file.h"
#include "app/document/painting_file_state.h"
#include "app/document/painting_host_test_support.h"
#include "app/ui/swatch_manager.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/round_trip.h"

namespace {

// The keeper of the local swatches, which the painting's swatch chunk fills.
CTN3SwatchManager* swatches = nullptr;

std::vector<uint8_t> Written(CDocument* document) {
  vCMemFile out;
  if (WritePainting(document->canvas, &document->projectInfo, &out, kSaveFull | kSaveDescription) != kResultSuccess) {
    fuzz::RoundTripBroken("painting_file", "its writing");
  }
  const uint8_t* data = out.GetBlock()->data;
  return std::vector<uint8_t>(data, data + out.GetLength());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  swatches = new CTN3SwatchManager();
  SetPaintingSwatchHost(swatches);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InputStream input(data, size);
  vCCmdTarget ui;
  CDocumentManager documents;
  painting_test::StandInBackbone backbone;
  backbone.documents = &documents;
  backbone.maxSide = 256;
  backbone.keepLog = false;
  painting_test::TestHost host;
  host.documents = &documents;
  SetGlobalUIManager(&ui);
  SetGlobalBackbone(&backbone);
  SetPaintingFileHost(&host);
  (void)swatches->ClearSet(CTN3SwatchManager::kLocalSet, 0);
  if (documents.Reset() == kResultSuccess) {
    CDocument* front = documents.GetFrontDocument();
    vCMemFile& stream = input.stream();
    PaintingDamage damage;
    const ResultCode read = ReadPaintingStream(&stream, vCString(u"fuzz"), stream.GetLength(), &front->projectInfo,
                                               front->canvas, &damage);
    if (read == kResultSuccess && front->canvas->width > 0 && front->canvas->height > 0) {
      // A painting read without its description keeps the canvas it had.
      if (front->projectInfo.width == 0 || front->projectInfo.height == 0) {
        front->projectInfo.width = front->canvas->width;
        front->projectInfo.height = front->canvas->height;
      }
      const std::vector<uint8_t> first = Written(front);
      if (documents.NewDocument() == kResultSuccess) {
        CDocument* second = documents.GetFrontDocument();
        vCMemFile again;
        again.WriteRaw(first.data(), static_cast<int32_t>(first.size()));
        again.Rewind();
        PaintingDamage secondDamage;
        if (ReadPaintingStream(&again, vCString(u"fuzz"), again.GetLength(), &second->projectInfo, second->canvas,
                               &secondDamage) != kResultSuccess) {
          fuzz::RoundTripBroken("painting_file", "its result");
        }
        if (!secondDamage.IsWhole()) fuzz::RoundTripBroken("painting_file", "a painting written whole read as damaged");
        if (Written(second) != first) fuzz::RoundTripBroken("painting_file", "the painting written again");
      }
    } else if (read == kResultInvalidFile) {
      // An older generator's chunks, after the head's two lines and version.
      stream.Rewind();
      vCString line;
      if (stream.ReadLine8(line) == kResultSuccess && stream.ReadLine8(line) == kResultSuccess) {
        int32_t version = 0;
        if (stream.ReadInt32(version) == kResultSuccess) {
          ReadState().fileVersion = version;
          (void)ReadOldPaintingChunks(&stream, stream.GetLength(), nullptr);
        }
      }
    }
  }
  SetPaintingFileHost(nullptr);
  SetGlobalBackbone(nullptr);
  SetGlobalUIManager(nullptr);
  fuzz::ForgetReports();
  return 0;
}
