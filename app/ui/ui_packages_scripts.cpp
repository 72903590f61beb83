// Resource packages handed to their installer, the rescans after an
// installation, and scripts loaded for playback.
#include "app/document/script_manager.h"
#include "app/ui/file_location_manager.h"
#include "app/ui/panes/pane.h"
#include "app/ui/panes/pane_factory.h"
#include "app/ui/resource_packages.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_messages.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/file_messages.h"
#include "framework/core/file_stream.h"
#include "framework/core/string_table.h"

namespace {

constexpr uint32_t kStringPackageChoiceFailed = 0xB2D05EF0u;
// The open failures, each followed by the file's name.
constexpr uint32_t kStringNotAPackage = 0xB2D0644Eu;
constexpr uint32_t kStringFileNotOpened = 0xB2D0644Du;
constexpr int32_t kPackageInstallerPaneId = 129000;
constexpr uint32_t kStringPackageUnreadable = 0xB2D06470u;
constexpr uint32_t kStringPackageNotInstalled = 0xB2D06471u;
constexpr uint32_t kStringPackageInstalled = 0xB2D06472u;

constexpr int32_t kScriptConfirmPaneId = 129800;
constexpr int32_t kPlaybackControlsPaneId = 129850;
constexpr int32_t kScriptVersionQuestion = 129800;
constexpr uint32_t kStringScriptNewer = 0xB2D0609Eu;
constexpr uint32_t kStringScriptNewerProgram = 0xB2D0609Fu;
constexpr int32_t kStringPlayAnyway = static_cast<int32_t>(0xB2D05E10u);
constexpr int32_t kStringNotNow = static_cast<int32_t>(0xB2D05E0Eu);
constexpr CommandId kShowYesNoDialog = 0xB2DFA1CAu;

// The kinds of installed resources whose collections rescan.
constexpr int32_t kRescanStickers = 1;
constexpr int32_t kRescanToolPresets = 2;
constexpr int32_t kRescanCustomPickers = 6;
constexpr uint32_t kMessageStickersRescanned = 0xFF0010FFu;
constexpr uint32_t kMessageStickerPaneRefresh = 0xFF001178u;
constexpr int32_t kPresetPaneId = 155800;
constexpr uint32_t kMessagePresetPaneRefresh = 0xFF001177u;

// Tells the user how the installation of a dropped or opened package ended.
class CPackageInstallReport : public vCCmdTarget {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t, int32_t) override {
    auto* package = dynamic_cast<CTN3PackageFile*>(sender);
    if (message != package_file::kInstallEnded || low != package_file::kEndFinished || package == nullptr) {
      return kResultSuccess;
    }
    const vCString text = FileMessageText(kStringPackageInstalled, u"The resources of this package are installed:",
                                          package->GetPackagePath().GetPath());
    if (CTN3UIManager* ui = GetAppUIManager()) (void)ui->ShowMessagePrompt(text);
    return kResultSuccess;
  }
};

}  // namespace

ResultCode CTN3UIManager::InstallPackageFile(const vCString* path) {
  vCFRef file;
  if (path == nullptr) {
    if (file_location_manager_ == nullptr) return kResultBadParameter;
    FileLocationRequest request;
    request.locationId = file_location::kPackagesToInstall;
    request.mode = file_location::kOpen;
    request.path = &file;
    const ResultCode picked = file_location_manager_->ResolveFileLocation(request);
    if (picked == kResultHandled) return kResultSuccess;
    if (picked != kResultSuccess) {
      ReportErrorText(picked, kStringPackageChoiceFailed);
      return kResultSuccess;
    }
  } else {
    file.SetPathText(*path);
  }
  if (!file.HasPath() || !file.Exists()) {
    ShowFileErrorText(kResultInvalidFile, kStringFileNotOpened, u"This file could not be opened:", file.GetPath());
    return kResultSuccess;
  }
  {
    vCFile stream;
    const ResultCode opened = stream.Open(&file, kFileAccessRead);
    if (opened != kResultSuccess) {
      ShowFileErrorText(opened, kStringFileNotOpened, u"This file could not be opened:", file.GetPath());
      return kResultSuccess;
    }
    if (CheckPackageHeader(&stream) != kResultSuccess) {
      ShowFileErrorText(kResultInvalidFile, kStringNotAPackage, u"This file is not a resource package:", file.GetPath());
      return kResultSuccess;
    }
  }
  if (GetPaneClass(kPackageInstallerPaneId) != nullptr) {
    const int64_t param = ParamFromPointer(&file);
    return OpenPane(kPackageInstallerPaneId, ParamLow(param), ParamHigh(param), this, 0, nullptr);
  }

  // Without the installer pane the whole package installs. The package stays
  // until the next one, since a reinstall question answers it later.
  if (package_report_ == nullptr) package_report_ = new CPackageInstallReport();
  if (dropped_package_ != nullptr) dropped_package_->destroy(1);
  dropped_package_ = new CTN3PackageFile();
  if (dropped_package_ == nullptr) return kResultOutOfMemory;
  dropped_package_->SetNotificationTarget(package_report_);
  const ResultCode read = dropped_package_->ReadPackageFile(file);
  if (read != kResultSuccess) {
    ShowFileErrorText(read, kStringPackageUnreadable, u"This resource package could not be read:", file.GetPath());
    return kResultSuccess;
  }
  const ResultCode installed = dropped_package_->InstallPackage(nullptr, CTN3PackageFile::kInstallFresh);
  if (installed != kResultSuccess) {
    ShowFileErrorText(installed, kStringPackageNotInstalled, u"This resource package could not be installed:",
                      file.GetPath());
  }
  return kResultSuccess;
}

CTN3ScriptReader* CTN3UIManager::MakeScriptReader() { return new CTN3ScriptReader(); }

ResultCode CTN3UIManager::LoadScript(vCFRef* file, vCCmdTarget* sender, int32_t skip_question) {
  (void)sender;
  CScriptManager* script = GetFrontScriptManager();
  if (script == nullptr) return kResultGenericFailure;
  const ScriptState state = script->GetState();
  if (state == kScriptRecording || state == kScriptPlaying) return kResultSuccess;

  // The yes answer to the version question loads the same script again; the
  // reader that asked still knows which file it was.
  vCFRef again;
  if (file == nullptr && script_reader_ != nullptr) again.SetPathText(script_reader_->GetFile().GetPath());
  if (script_reader_ != nullptr) script_reader_->destroy(1);
  script_reader_ = MakeScriptReader();
  if (script_reader_ == nullptr) return kResultCreateFailed;

  ResultCode opened = kResultSuccess;
  if (skip_question == 0) {
    if (file != nullptr) last_used_folder_.SetPathText(file->GetPath());
    vCFRef pending;
    if (last_used_folder_.HasPath()) pending.SetPathText(last_used_folder_.GetPath());
    last_used_folder_.Clear();
    opened = script_reader_->OpenFile(this, pending);
  } else {
    opened = script_reader_->OpenFile(this, file != nullptr ? *file : again);
  }
  if (opened == kResultHandled) return kResultSuccess;
  if (opened != kResultSuccess) {
    // The reader keeps the name of the file it tried; without one no file
    // was chosen, and the failure is the dialog's.
    const vCString tried = script_reader_->GetFile().GetPath();
    if (tried.IsEmpty()) return opened;
    ShowFileErrorText(opened, kStringFileNotOpened, u"This file could not be opened:", tried);
    return kResultSuccess;
  }

  if (script_reader_->NeedsConfirmation() != 0) {
    // The player's pane takes the script as the factory makes it.
    SetScriptForPlayer(script_reader_->TakeScript());
    return OpenPane(kScriptConfirmPaneId, 0, 0, this, 0, nullptr);
  }
  const ScriptAge age = CompareScriptVersions(script_reader_->GetFormatVersion(),
                                              script_reader_->GetProgramVersion(), RunningProgramVersion());
  if (age != ScriptAge::kNotNewer && skip_question == 0) {
    CTN3YesNoDialogSetup setup;
    // The answer is matched on the question's id.
    setup.title_string_id = kScriptVersionQuestion;
    GetResourceString(setup.message_text, kStringScriptNewer, 0);
    if (age == ScriptAge::kNewerProgram) {
      vCString more;
      GetResourceString(more, kStringScriptNewerProgram, 0);
      setup.message_text = setup.message_text + vCString(u" ") + more;
    }
    setup.first_button_label = kStringPlayAnyway;
    setup.second_button_label = kStringNotNow;
    const int64_t address = ParamFromPointer(&setup);
    (void)ExecuteCommand(kShowYesNoDialog, ParamLow(address), ParamHigh(address), this, 0);
    return kResultSuccess;
  }
  (void)OpenPane(kPlaybackControlsPaneId, 0, 0, this, 0, nullptr);
  return script_reader_->StartPlayback(this);
}

void CTN3UIManager::RescanCollections(const vCArray<CollectionRescan>& entries) {
  // A pane that shows a collection rereads it on its message.
  auto refresh_pane = [this](int32_t pane_id, uint32_t message, int64_t value) {
    CTN5Pane* pane = GetPane(pane_id);
    if (pane != nullptr && pane->IsShown()) (void)pane->HandleMessage(message, this, ParamLow(value), ParamHigh(value), 1);
  };
  for (int32_t i = 0; i < entries.count; ++i) {
    const CollectionRescan& entry = entries.data[i];
    switch (entry.kind) {
      case kRescanStickers: {
        // The sticker manager rereads its sheets when it is asked for after
        // an installation; until stickers exist there is none to ask.
        vCCmdTarget* stickers = nullptr;
        const int64_t answer = ParamFromPointer(&stickers);
        SendToBackbone(ui_msg::kStickerManagerQuery, this, ParamLow(answer), ParamHigh(answer));
        SendToUIManagerFlagged(kMessageStickersRescanned, this, 0, 0);
        refresh_pane(kStickerPaneId, kMessageStickerPaneRefresh, 0);
        break;
      }
      case kRescanToolPresets: {
        if (preset_manager_ == nullptr) break;
        CTN3ResourceCollection* presets =
            preset_manager_->GetToolPresetCollection(static_cast<int32_t>(entry.value), 0);
        if (presets != nullptr) (void)presets->ScanFolders();
        refresh_pane(kPresetPaneId, kMessagePresetPaneRefresh, entry.value);
        break;
      }
      case kRescanCustomPickers:
        if (custom_picker_manager_ != nullptr && custom_picker_manager_->GetCollection() != nullptr) {
          (void)custom_picker_manager_->GetCollection()->ScanFolders();
        }
        break;
      default:
        // Stencils, canvas presets, paper grains and the other resource
        // kinds keep no collection of their own yet.
        break;
    }
  }
}
