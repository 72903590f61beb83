// Opening files as documents: the files dropped on the main window or named
// on the command line go to the painting open (file_commands.cpp) or become
// new paintings of the pictures they hold.
#include <cstring>

#include "app/core/backbone.h"
#include "app/core/kdw_app.h"
#include "app/document/document_manager.h"
#include "app/document/painting_file.h"
#include "app/layers/layer_manager.h"
#include "app/layers/project_info.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_messages.h"
#include "framework/core/app_services.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_types.h"
#include "framework/core/progress.h"
#include "framework/core/string_table.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_codec.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/imaging/painting_preview.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/window_base.h"

namespace {

constexpr uint32_t kStringNotAPainting = 0xB2D05EF1u;
constexpr uint32_t kStringFileNotRead = 0xB2D05EF2u;
constexpr int32_t kMinimumSide = 50;
constexpr float kDefaultResolution = 72.0f;

enum class DroppedKind { kUnreadable, kPainting, kImage, kOther };

// What the file holds, by its first bytes; a file named as a painting or PSD
// file that holds something else is still a painting to open, so that the
// user hears why it does not open.
DroppedKind ClassifyFile(const vCString& path) {
  vCFRef ref(path);
  if (!ref.Exists()) return DroppedKind::kUnreadable;
  vCFile file;
  if (file.Open(&ref, kFileAccessRead) != kResultSuccess) return DroppedKind::kUnreadable;
  uint8_t head[4] = {0, 0, 0, 0};
  const bool psd = file.ReadRaw(head, 4) == kResultSuccess && std::memcmp(head, "8BPS", 4) == 0;
  (void)file.Rewind();
  if (psd || IsPaintingFile(file) != 0) return DroppedKind::kPainting;
  const int32_t named = ref.GetWritableTypeId();
  if (named == kFileTypePainting || named == kFileTypePsd ||
      FindReadableTypeByExtension(ref.GetExtension()) == kFileTypePainting) {
    return DroppedKind::kPainting;
  }
  (void)file.Rewind();
  return IsSupportedImage(&file) != 0 ? DroppedKind::kImage : DroppedKind::kOther;
}

void RefreshRoot() {
  if (CWindowBase* window = GetMainWindow()) {
    if (CBackdrop* root = window->GetBackdrop()) (void)root->Refresh();
  }
}

}  // namespace

ResultCode CTN3UIManager::CreatePaintingFromImage(CImage* image, const vCString& name, vCProgress* progress,
                                                  float resolution) {
  if (image == nullptr || image->HasPixels() == 0) return kResultBadParameter;
  if (progress != nullptr) (void)progress->Report(0.2f);
  const int32_t width = image->GetWidth() < kMinimumSide ? kMinimumSide : image->GetWidth();
  const int32_t height = image->GetHeight() < kMinimumSide ? kMinimumSide : image->GetHeight();
  CProjectInfo info(width, height, name, vCString(), nullptr);
  info.resolution = resolution;
  vCAppServices* app = GetAppServices();
  if (app == nullptr || app->AreTicksOn() == 0) SendToUIManagerFlagged(painting_msg::kMessageEarlyOpen, this, 0, 0);
  const int64_t infoParam = ParamFromPointer(&info);
  ResultCode code = SendToBackboneFlagged(backbone_msg::kNewPainting, this, ParamLow(infoParam), ParamHigh(infoParam));
  if (code == kResultSuccess) {
    if (progress != nullptr) (void)progress->Report(0.4f);
    const int64_t imageParam = ParamFromPointer(image);
    code = SendToBackboneFlagged(kMessagePlaceImage, this, ParamLow(imageParam), ParamHigh(imageParam));
  }
  if (code == kResultSuccess) {
    if (progress != nullptr) (void)progress->Report(0.75f);
    code = SendToBackboneFlagged(kMessageLayersChanged, this, 1, 0);
  }
  if (code != kResultSuccess) return code;
  if (progress != nullptr) (void)progress->Report(1.0f);
  RefreshRoot();
  return kResultSuccess;
}

ResultCode CTN3UIManager::HandleDroppedFiles(const vCArray<vCString>& paths, int32_t startup) {
  vCAppServices* app = GetAppServices();
  if (app == nullptr || app->AreTicksOn() == 0) return kResultSuccess;
  for (int32_t i = 0; i < paths.count; ++i) {
    const vCString& path = paths.data[i];
    switch (ClassifyFile(path)) {
      case DroppedKind::kPainting: {
        vCFRef ref(path);
        (void)OpenDocument(&ref);
        break;
      }
      case DroppedKind::kImage: {
        vCString title;
        GetResourceString(title, kStringLoadingPainting, 0);
        vCProgress progress(100, title, vCProgress::kModeProgress);
        vCFRef ref(path);
        CImage image;
        ImageResolution resolution{0, 0};
        const ResultCode read = LoadImageFromFile(&ref, &image, &resolution);
        if (read != kResultSuccess || image.HasPixels() == 0) {
          ShowErrorText(kResultFileReadWriteError, kStringFileNotRead);
          break;
        }
        const float dpi = resolution.horizontal > 0 ? static_cast<float>(resolution.horizontal) : kDefaultResolution;
        const ResultCode made = CreatePaintingFromImage(&image, ref.ExtractName(), &progress, dpi);
        if (made != kResultSuccess) ShowErrorText(made, kStringFileNotRead);
        break;
      }
      case DroppedKind::kUnreadable:
        ShowErrorText(kResultFileOpenError, kStringFileNotRead);
        break;
      case DroppedKind::kOther:
        ShowErrorText(kResultInvalidFile, kStringNotAPainting);
        break;
    }
  }
  // Dropped pictures would first offer the drop dialog's choices; until it
  // exists they open as new paintings, as the command line's do.
  (void)startup;
  return kResultSuccess;
}
