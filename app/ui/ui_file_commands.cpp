// Opening files as documents: the files dropped on the main window or named
// on the command line go to the painting open (file_commands.cpp) or become
// new paintings of the pictures they hold.
#include <cstring>

#include "app/core/backbone.h"
#include "app/core/kdw_app.h"
#include "app/document/document_manager.h"
#include "app/document/painting_file.h"
#include "app/document/script_manager.h"
#include "app/layers/layer_manager.h"
#include "app/layers/project_info.h"
#include "app/ui/resource_packages.h"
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

// A picture with a shorter side gets a painting of this many pixels on that side; the picture
// itself is not scaled here.
constexpr int32_t kMinimumSide = 50;
constexpr float kDefaultResolution = 72.0f;

constexpr uint32_t kStringNoOpenWhileScripting = 0xB2DFA043u;
constexpr CommandId kLoadSpecificFile = 0xB2DFA1C4u;
constexpr CommandId kShowDropDialog = 0xB2DFA1D1u;

enum class DroppedKind { kUnreadable, kPainting, kPackage, kScript, kImage, kOther };

// What the file holds, by its first bytes; a file named as a painting or PSD
// file that holds something else is still a painting to open, so that the
// user hears why it does not open. Scripts are known by their extension.
DroppedKind ClassifyFile(const vCString& path) {
  // The tests go from content to name, and the first that matches decides. A file that is missing
  // or does not open is kUnreadable, which the drop handling skips without a message.
  vCFRef ref(path);
  if (!ref.Exists()) return DroppedKind::kUnreadable;
  vCFile file;
  if (file.Open(&ref, kFileAccessRead) != kResultSuccess) return DroppedKind::kUnreadable;
  uint8_t head[4] = {0, 0, 0, 0};
  // A failed read of the four bytes counts as not PSD, because the comparison runs only after a
  // successful read. The content tests that follow start from a rewound file.
  const bool psd = file.ReadRaw(head, 4) == kResultSuccess && std::memcmp(head, "8BPS", 4) == 0;
  (void)file.Rewind();
  if (psd || IsPaintingFile(file) != 0) return DroppedKind::kPainting;
  (void)file.Rewind();
  if (CheckPackageHeader(&file) == kResultSuccess) return DroppedKind::kPackage;
  if (IsScriptFile(&ref)) return DroppedKind::kScript;
  // Reached when the content is no painting, PSD file, package or script. A text file renamed with
  // a painting's extension gives kPainting here and goes to the load command, not to the image
  // test.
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

// Makes a painting and puts the image into it with three sends to the backbone: new painting,
// place image, layers changed. Each send depends on the success of the one before, and the first
// failing code is returned, without the final progress report and refresh.
ResultCode CTN3UIManager::CreatePaintingFromImage(CImage* image, const vCString& name, vCProgress* progress,
                                                  float resolution) {
  if (image == nullptr || image->HasPixels() == 0) return kResultBadParameter;
  if (progress != nullptr) (void)progress->Report(0.2f);
  // Each side is raised to the minimum by itself: an image of 30 by 200 gives a painting of 50 by
  // 200, and one of 64 by 64 keeps its size.
  const int32_t width = image->GetWidth() < kMinimumSide ? kMinimumSide : image->GetWidth();
  const int32_t height = image->GetHeight() < kMinimumSide ? kMinimumSide : image->GetHeight();
  CProjectInfo info(width, height, name, vCString(), nullptr);
  info.resolution = resolution;
  vCAppServices* app = GetAppServices();
  if (app == nullptr || app->AreTicksOn() == 0) SendToUIManagerFlagged(painting_msg::kMessageEarlyOpen, this, 0, 0);
  // The pointer travels as two 32-bit halves that the receiver joins again. It points to a local,
  // so it is valid only until this function returns.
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

ResultCode CTN3UIManager::HandleDroppedFiles(vCArray<vCFRef*>& files, int32_t startup) {
  vCAppServices* app = GetAppServices();
  // While the application's ticks are off the files are ignored, and the answer is still success.
  if (app == nullptr || app->AreTicksOn() == 0) return kResultSuccess;
  // The command line is read before any pane can be up; a drop waits its turn
  // behind an open dialog.
  const CAppBase* base = GetApp();
  if (startup == 0 && base != nullptr && base->GetModalCount() > 0) return kResultSuccess;

  // A lone painting, package or script is handled at once and its own result is returned. Among
  // several files, packages and scripts enter neither list below and are passed over.
  if (files.count == 1 && files.data[0] != nullptr) {
    vCFRef* file = files.data[0];
    switch (ClassifyFile(file->GetPath())) {
      case DroppedKind::kPainting: {
        // Opening a painting would take the script's canvas away mid-way.
        CScriptManager* script = GetFrontScriptManager();
        const ScriptState state = script != nullptr ? script->GetState() : kScriptIdle;
        if (state == kScriptRecording || state == kScriptPlaying) {
          vCString text;
          GetResourceString(text, kStringNoOpenWhileScripting, 0);
          return ShowMessagePrompt(text);
        }
        const int64_t param = ParamFromPointer(file);
        return ExecuteCommand(kLoadSpecificFile, ParamLow(param), ParamHigh(param), this, 0);
      }
      case DroppedKind::kPackage: {
        const vCString path = file->GetPath();
        return InstallPackageFile(&path);
      }
      case DroppedKind::kScript:
        return LoadScript(file, this, 0);
      // A lone image leaves the switch here and is sorted again below, so that it takes the same
      // road as an image among several files.
      default:
        break;
    }
  }

  vCArray<vCFRef*> paintings;
  vCArray<vCFRef*> images;
  for (int32_t i = 0; i < files.count; ++i) {
    vCFRef* file = files.data[i];
    if (file == nullptr) continue;
    const DroppedKind kind = ClassifyFile(file->GetPath());
    // A list that cannot grow leaves that file out, as an unreadable one is.
    if (kind == DroppedKind::kPainting) (void)paintings.Add(file);
    if (kind == DroppedKind::kImage) (void)images.Add(file);
  }
  // Paintings are opened before images are imported. The result of one load is not looked at, so a
  // painting that fails does not keep the next from opening.
  for (int32_t i = 0; i < paintings.count; ++i) {
    const int64_t param = ParamFromPointer(paintings.data[i]);
    (void)ExecuteCommand(kLoadSpecificFile, ParamLow(param), ParamHigh(param), this, 0);
  }
  if (images.count > 0) {
    if (startup != 0) {
      for (int32_t i = 0; i < images.count; ++i) (void)ImportFile(this, images.data[i]);
    } else {
      // The command gets the address of the local list, not a copy; the address holds until the
      // list is freed below.
      const int64_t param = ParamFromPointer(&images);
      (void)ExecuteCommand(kShowDropDialog, ParamLow(param), ParamHigh(param), this, 0);
    }
  }
  paintings.Free();
  images.Free();
  return kResultSuccess;
}

// Tries the images in list order. A failed import does not stop the ones after it, and only a null
// list gives an error; an empty list succeeds.
ResultCode CTN3UIManager::ImportDroppedImages(const vCArray<vCFRef*>* images) {
  if (images == nullptr) return kResultBadParameter;
  for (int32_t i = 0; i < images->count; ++i) (void)ImportFile(this, images->data[i]);
  return kResultSuccess;
}
