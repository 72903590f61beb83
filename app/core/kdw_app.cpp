/*
 * Carries the application object from the splash screen through start-up, ticks, closing and
 * quitting, and shows its error messages. Documents and tools are reached by messages to the
 * backbone, the interface through ui_link_ together with ui_manager_, and either may still be
 * missing when a method runs. Start-up depends on its order: UI manager, backdrop, backbone,
 * settings, main window, panes, and only then the paintings to open. A close or quit that arrives
 * while the interface is in use is noted in leave_after_press_ and taken up by a later tick.
 */
#include "app/core/kdw_app.h"

#include <cmath>

#include "app/canvas/canvas_stroke_loop.h"
#include "app/core/backbone.h"
#include "app/core/default_resources.h"
#include "app/core/main_backdrop.h"
#include "app/core/user_folders.h"
#include "app/document/document.h"
#include "app/document/document_manager.h"
#include "app/cells/paint_mixing.h"
#include "app/cells/undo_temp_files.h"
#include "app/layers/project_info.h"
#include "framework/core/app_services.h"
#include "framework/core/error_report.h"
#include "framework/core/job_group.h"
#include "framework/core/resource_file.h"
#include "framework/core/string_table.h"
#include "framework/ui/tablet_manager.h"
#include "framework/ui/widget_resource.h"
#include "framework/ui/window_base.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/folders.h"
#include "platform/windows.h"

namespace {

// Set by the constructor and cleared by the destructor, so GetKDWApp answers null outside the
// object's lifetime.
CKDWApp* g_kdw_app = nullptr;

// Timer ids 0 to 31 are the ones stopped on the main window before an error box opens.
constexpr int32_t kStoppedTimerCount = 32;
const char16_t* const kRestartFileName = u"TNRestart.ptg";
// There are exactly 32 characters, so any five bits of the counter pick one and no index can pass
// the end. I, O, 0 and 1 are absent.
const char16_t* const kTempAlphabet = u"ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

// The paint-mixing model's colours and hue records are made when the program
// starts, before any stroke or setting can switch the pigment form on. Its
// tables need no construction of their own, so the order among the files'
// start-up does not matter.
[[maybe_unused]] const bool g_paint_mixing_ready = (InitPaintMixing(), true);

}  // namespace

// The length is tested first, so a text of one character is never indexed at 1: "%" is no missing
// entry, "%%x" is.
bool IsMissingString(const vCString& text) { return text.GetLength() >= 2 && text[0] == u'%' && text[1] == u'%'; }

// A missing entry is not reported here; a caller to whom it matters tests the text with
// IsMissingString, as ShowErrorMessage does.
vCString AppString(uint32_t id) {
  vCString out;
  GetResourceString(out, id, 0);
  return out;
}

vCString LanguageCodeForIndex(int32_t index) {
  // Indices 4 and 10 share the code ES, so a code cannot be turned back into one index. The bound
  // 15 below must follow the size of this table.
  static const char16_t* const kCodes[16] = {u"EN", u"FR", u"DE", u"IT", u"ES", u"NL", u"RU", u"SCN",
                                             u"CN", u"JA", u"ES", u"TR", u"PT", u"PB", u"ESLA", u"KO"};
  if (index < 0 || index > 15) return vCString();
  return vCString(kCodes[index]);
}

// The second trim takes blanks that stood inside the quotes: "  -rm " in quotes becomes -rm.
// Quotes in the middle stay, so two quoted paths keep the marks between them at which
// SplitCommandLine divides.
vCString CleanCommandLine(const vCString& command_line) {
  vCString out = command_line;
  out.TrimSet(vCString(kdw::kCommandLineBlanks));
  out.TrimChar(u'"');
  out.TrimSet(vCString(kdw::kCommandLineBlanks));
  return out;
}

void SplitCommandLine(const vCString& command_line, vCArray<vCString>& out) {
  // Entries already in the array lie below this index and are neither trimmed nor dropped.
  const int32_t first = out.count;
  command_line.SplitByChar(out, u'"');
  // Going backwards, a removal shifts only entries that have been dealt with; going forwards, the
  // one after each removed entry would be skipped.
  for (int32_t i = out.count - 1; i >= first; --i) {
    out.data[i].TrimSet(vCString(kdw::kCommandLineBlanks));
    if (out.data[i].IsEmpty()) out.RemoveAt(i);
  }
}

int64_t RoundedDaysBetween(uint32_t earlier, uint32_t later) {
  // Both times are widened to signed 64 bits before subtracting, so a later time that is really
  // the smaller gives a negative count instead of wrapping. For example, 561600 seconds are 6.5
  // days and round to 6, while 7.5 days round to 8.
  const double days = static_cast<double>(static_cast<int64_t>(later) - static_cast<int64_t>(earlier)) / 60.0 / 60.0 / 24.0;
  return static_cast<int64_t>(std::nearbyint(days));
}

CKDWApp* GetKDWApp() { return g_kdw_app; }

// The argument must not be null, as it is written on every path. Both answers are set or both are
// null, so a caller need test only one of them.
CKDWUIManagerLink* GetUIManagerLink(vCCmdTarget** ui) {
  CKDWApp* app = GetKDWApp();
  *ui = app != nullptr ? app->GetUIManager() : nullptr;
  if (app == nullptr || *ui == nullptr || app->GetUIManagerLink() == nullptr) {
    *ui = nullptr;
    return nullptr;
  }
  return app->GetUIManagerLink();
}

CKDWApp::CKDWApp() {
  SetAppSignature(kdw::kCreatorCode);
  resource_folder_name_ = u"Resources";
  // Registered during construction, so code that runs within StartUp already finds the
  // application.
  g_kdw_app = this;
}

// Each owned object is taken out of its member before it is destroyed, so code reached from its
// destruction finds null here rather than a dying object. The UI manager goes first, while the
// backbone and any remaining backdrop still exist.
CKDWApp::~CKDWApp() {
  if (ui_manager_ != nullptr) {
    vCCmdTarget* ui = ui_manager_;
    ui_manager_ = nullptr;
    if (ui_link_ != nullptr) ui_link_->DestroyUIManager(ui);
  }
  // Only this application's own backbone is withdrawn, and before it is destroyed, so the global
  // pointer never names a destroyed one.
  if (GetGlobalBackbone() == backbone_) SetGlobalBackbone(nullptr);
  if (backbone_ != nullptr) {
    CKDWBackbone* backbone = backbone_;
    backbone_ = nullptr;
    backbone->destroy(1);
  }
  while (language_folders_.count > 0) {
    delete language_folders_.data[language_folders_.count - 1];
    language_folders_.RemoveAt(language_folders_.count - 1);
  }
  if (splash_window_ != nullptr) {
    CWindowBase* splash = splash_window_;
    splash_window_ = nullptr;
    splash->Destroy();
  }
  // Still set only if start-up ended before the main window took the backdrop; afterwards the
  // member is null and the window's backdrop is not destroyed twice.
  if (backdrop_ != nullptr) {
    CKDWBackdrop* backdrop = backdrop_;
    backdrop_ = nullptr;
    backdrop->destroy(1);
  }
  command_line_documents_.Free();
  if (g_kdw_app == this) g_kdw_app = nullptr;
}

// ---- start-up ----

ResultCode CKDWApp::StartUp(vCString command_line) {
  // Kept as well as returned, because OnRunEnd answers with it when the run is over.
  startup_result_ = StartUpSteps(command_line);
  return startup_result_;
}

ResultCode CKDWApp::OnRunEnd() {
  // The framework's own ending runs in either case; a failed start-up only takes precedence in the
  // code returned.
  const ResultCode ended = CApp::OnRunEnd();
  return startup_result_ != kResultSuccess ? startup_result_ : ended;
}

// A failure leaves the UI manager and the backbone in their members for the destructor. The
// backdrop is different: until the window has taken it, each failure after its making destroys it
// here.
ResultCode CKDWApp::StartUpSteps(const vCString& command_line) {
  if (ShowSplash() != kResultSuccess) return kResultCreateFailed;
  // A failed installation is tried again at the next start; it stops nothing.
  (void)InstallDefaultResources(*this);

  if (ui_link_ == nullptr) return kResultCreateFailed;
  ui_manager_ = ui_link_->CreateUIManager();
  if (ui_manager_ == nullptr) return kResultCreateFailed;

  vCString line = CleanCommandLine(command_line);
  // The restart painting comes back once, untitled and unsaved, rather than
  // as the file in the per-user folder that a save would then overwrite.
  bool restore_painting = false;
  if (line == u"-rm") {
    vCFolderRef user;
    if (GetUserDataFolder(&user) == kResultSuccess) {
      restore_painting = true;
      // The switch is emptied out of the line, or it would be opened further down as the name of a
      // document.
      line = vCString();
    }
  }

  backdrop_ = new CKDWBackdrop();
  if (backdrop_ == nullptr) {
    ShowErrorMessage(kResultCreateFailed, vCString(u"Error creating the Backdrop."));
    return kResultCreateFailed;
  }
  ResultCode r = CreateFromResourceName(*backdrop_, vCString(u"Tintora"), &GetSystemResourceFile(),
                                        &GetSystemResourceIndex());
  if (r != kResultSuccess) {
    ShowErrorMessage(r, vCString(u"Error getting Tintora Backdrop from resources."));
    CKDWBackdrop* backdrop = backdrop_;
    backdrop_ = nullptr;
    backdrop->destroy(1);
    return r;
  }

  backbone_ = new CKDWBackbone();
  if (backbone_ == nullptr) {
    CKDWBackdrop* backdrop = backdrop_;
    backdrop_ = nullptr;
    backdrop->destroy(1);
    return kResultCreateFailed;
  }
  // The backbone is made globally reachable before it and the interface are initialised, so that
  // either can find it while doing so.
  SetGlobalBackbone(backbone_);
  ui_link_->SetDelegate(ui_manager_, backdrop_);
  (void)backbone_->Initialise();

  if (ui_link_->Initialise(ui_manager_) != kResultSuccess) {
    CKDWBackdrop* backdrop = backdrop_;
    backdrop_ = nullptr;
    // The UI manager has held the backdrop as its delegate since SetDelegate above; that link is
    // cut before the backdrop is destroyed, or a dangling pointer would remain. The failure of
    // CreateMainWindow needs the same step.
    ui_link_->SetDelegate(ui_manager_, nullptr);
    backdrop->destroy(1);
    return kResultCreateFailed;
  }
  // With the settings read the scratch folder is known. Runs that were killed
  // or crashed left their undo and page files behind there; the files of
  // copies still running are held and stay.
  (void)RemoveStaleTempFiles();

  // The local pointer serves the call and the failure path, while the member keeps answering
  // GetBackdrop until the window has been made.
  CKDWBackdrop* backdrop = backdrop_;
  r = CreateMainWindow(backdrop);
  if (r != kResultSuccess) {
    // On failure the backdrop is still the application's.
    backdrop_ = nullptr;
    if (ui_manager_ != nullptr) ui_link_->SetDelegate(ui_manager_, nullptr);
    backdrop->destroy(1);
    return r;
  }
  backdrop_ = nullptr;  // the window owns it now

  if (ui_link_->CreateStartupPanes(ui_manager_) != kResultSuccess) return kResultCreateFailed;

  layer_clipboard_format_ = plat::RegisterClipboardFormat(u"TN25LayerClipboardFormat");

  r = CloseSplash();
  if (r != kResultSuccess) return r;
  // Ticks are turned on only now, with the window and panes made and the splash closed.
  SetTicksOn();
  // Before the start-up settings, so that the painting is not offered again.
  if (restore_painting) (void)RestoreRestartPainting();
  r = ApplyStartupSettings();
  if (r != kResultSuccess) return r;

  // Opened after the start-up settings, so the painting in front at this point is the one the
  // documents are to replace. After "-rm" the line is empty and nothing happens here.
  if (!line.IsEmpty()) (void)OpenCommandLineDocuments(line);

  if (CWindowBase* window = GetMainWindow()) {
    // The backdrop is refreshed before the window is shown, so that it appears with whatever the
    // steps above have opened.
    if (CBackdrop* root = window->GetBackdrop()) (void)root->Refresh();
    (void)window->Show(1);
  }
  return kResultSuccess;
}

ResultCode CKDWApp::OpenCommandLineDocuments(const vCString& command_line) {
  SplitCommandLine(command_line, command_line_documents_);
  // A line of nothing but quotes and blanks yields no paths, and the start-up painting stays.
  if (command_line_documents_.count == 0) return kResultSuccess;
  OpenInPlaceOfStartupPainting([this] {
    if (ui_link_ != nullptr && ui_manager_ != nullptr) {
      (void)ui_link_->HandleDroppedFiles(ui_manager_, command_line_documents_, 1);
    }
    command_line_documents_.SetCount(0);
  });
  return kResultSuccess;
}

ResultCode CKDWApp::RestoreRestartPainting() {
  OpenInPlaceOfStartupPainting([this] { SendToBackboneFlagged(kdw::kRestorePainting, this, 1, 0); });
  return kResultSuccess;
}

// Say the start-up painting has serial 1 and the opening adds two documents: the count is 3,
// painting 1 is brought to the front and discarded, and the two stay. If nothing was opened the
// count is still 1 and the painting remains.
void CKDWApp::OpenInPlaceOfStartupPainting(const std::function<void()>& open) {
  CKDWBackdrop* held = nullptr;
  // With no window, or a backdrop of another type, this stays null and the opening simply runs
  // without the hold.
  if (CWindowBase* window = GetMainWindow()) held = dynamic_cast<CKDWBackdrop*>(window->GetBackdrop());
  if (held != nullptr) held->SetHold(1);
  // The front document is the start-up painting; its serial names it below.
  CDocument* front_document = nullptr;
  // A message carries two halves of an address, and the receiver writes its answer through it. The
  // local therefore starts with the value that is to count when no answer comes.
  const int64_t front_param = ParamFromPointer(&front_document);
  SendToBackbone(kdw::kFrontDocument, this, ParamLow(front_param), ParamHigh(front_param));
  const uint64_t front = front_document != nullptr ? front_document->serial : 0;

  open();

  int32_t count = 0;
  const int64_t count_param = ParamFromPointer(&count);
  SendToBackbone(kdw::kOpenDocumentCount, this, ParamLow(count_param), ParamHigh(count_param));
  if (count > 1) {
    const int64_t id = static_cast<int64_t>(front);
    // The discard always hits the front document, so it is sent only when the start-up painting
    // was really brought there; otherwise a document just opened would be lost.
    if (SendToBackboneFlagged(kdw::kBringDocumentToFront, this, ParamLow(id), ParamHigh(id)) == 0) {
      SendToBackboneFlagged(kdw::kDiscardFrontDocument, this, 0, 0);
    }
  }
  if (held != nullptr) held->SetHold(0);
}

// Every way out answers success, so nothing found or refused here can end the start-up. A waiting
// restart painting returns early, which keeps its question and the update prompt from appearing at
// the same start.
ResultCode CKDWApp::ApplyStartupSettings() {
  if (ui_link_ != nullptr && ui_manager_ != nullptr) {
    (void)ui_link_->ReadRecord(ui_manager_, kdw::kRecordAdvancedPreference, &advanced_preference_,
                               sizeof(advanced_preference_));
    // Read into a local first, so a failed read leaves the global setting as it was.
    int32_t multithreading = MultithreadingEnabled;
    if (ui_link_->ReadRecord(ui_manager_, kdw::kRecordMultithreading, &multithreading, sizeof(multithreading)) ==
        kResultSuccess) {
      MultithreadingEnabled = multithreading;
    }
  }
  int32_t restart = 0;
  const int64_t restart_param = ParamFromPointer(&restart);
  SendToBackbone(kdw::kRestartPaintingExists, this, ParamLow(restart_param), ParamHigh(restart_param));
  if (restart != 0) {
    // The answer reaches the UI manager, which has the backbone open the
    // painting again (or leave it).
    if (ui_link_ != nullptr && ui_manager_ != nullptr) {
      vCString text = AppString(kdw::kRestartQuestionText);
      (void)text.Replace(vCString(u"@"), vCString(u"\n"));
      (void)ui_link_->AskYesNo(ui_manager_, static_cast<int32_t>(kdw::kRestartTitleText), text,
                               static_cast<int32_t>(kdw::kRestartAnswerMessage));
    }
    return kResultSuccess;
  }
  int32_t update_check = 0;
  const int64_t update_param = ParamFromPointer(&update_check);
  SendToBackbone(kdw::kAutoUpdateCheckOn, this, ParamLow(update_param), ParamHigh(update_param));
  if (update_check == 0 || ui_link_ == nullptr || ui_manager_ == nullptr) return kResultSuccess;
  // Without an update service there is nothing to offer the user yet.
  if (backbone_ != nullptr && backbone_->GetTransferManager().CanCheckForUpdates() == 0) return kResultSuccess;
  const uint32_t now = static_cast<uint32_t>(plat::CalendarSeconds());
  const uint32_t last = ui_link_->GetLastUpdateCheck(ui_manager_);
  // A last check of 0 counts as none made, and one that lies in the future, as after the clock was
  // set back, does not hold the prompt off. Otherwise the rounded days decide: 6.5 days round to 6
  // and wait, anything longer rounds to 7 or more and prompts.
  if (last != 0 && static_cast<int64_t>(now) - static_cast<int64_t>(last) > 0 && RoundedDaysBetween(last, now) < 7) {
    return kResultSuccess;
  }
  (void)ui_link_->RunCommand(ui_manager_, kdw::kCommandPromptForAutoUpdate, 0, this);
  // Stamped whatever the command answered, so the next prompt is again about a week away.
  ui_link_->SetLastUpdateCheck(ui_manager_, now);
  return kResultSuccess;
}

ResultCode CKDWApp::CreateTabletManager() { return AfterStartUp(); }

ResultCode CKDWApp::AfterStartUp() {
  // The framework's step comes first because the flags below are read from the tablet manager it
  // makes. Without one, both notices are still sent, with 0.
  const ResultCode r = CAppBase::CreateTabletManager();
  // The stylus interface here is the main window's contact adapter, the
  // tablet interface the pen device's packets.
  const int32_t real_time_stylus = tablet_manager_ != nullptr && tablet_manager_->Stylus() != nullptr ? 1 : 0;
  const int32_t wintab = tablet_manager_ != nullptr && tablet_manager_->PenDeviceOpen() ? 1 : 0;
  // The flags go by address, as every other sender of these notices passes
  // them and as their receivers read them.
  const int64_t stylus_param = ParamFromPointer(&real_time_stylus);
  const int64_t wintab_param = ParamFromPointer(&wintab);
  SendToBackboneFlagged(kdw::kRealTimeStylusInUse, this, ParamLow(stylus_param), ParamHigh(stylus_param));
  SendToBackboneFlagged(kdw::kWintabInUse, this, ParamLow(wintab_param), ParamHigh(wintab_param));
  return r;
}

int32_t CKDWApp::IsCanvasPressHeld() { return IsCanvasPressInProgress(); }

// OnCloseRequest waits for both conditions, while RequestQuit itself waits only for the canvas
// press; a quit that was put off is taken up once neither holds.
bool CKDWApp::IsInterfaceHeld() { return IsCanvasPressHeld() != 0 || NestedPumpDepth() > 0; }

ResultCode CKDWApp::OnAppTick() {
  if (leave_after_press_ != LeaveAfterPress::kNone && !IsInterfaceHeld()) {
    const LeaveAfterPress leave = leave_after_press_;
    // Cleared before acting, since RequestQuit may note a new wish of its own, which clearing
    // afterwards would wipe out.
    leave_after_press_ = LeaveAfterPress::kNone;
    if (leave == LeaveAfterPress::kQuit) {
      (void)RequestQuit();
    } else if (CWindowBase* main_window = GetMainWindow(); main_window != nullptr) {
      // The window's own close runs again, now with nothing under it.
      (void)plat::PostMessage(main_window->GetWindowHandle(), plat::kCloseMessage, 0, 0);
    }
  }
  return backbone_ != nullptr ? backbone_->Tick() : kResultSuccess;
}

// ---- closing and quitting ----

ResultCode CKDWApp::OnCloseRequest() {
  // Closing now would take the window and the interface from under the
  // stroke that holds the press, or the control whose drag loop runs below
  // (a press on the colour disc); the close waits until they have ended.
  if (IsInterfaceHeld()) {
    // A quit already noted is not weakened to a close, whereas RequestQuit does replace a noted
    // close. Success is answered while the window is to stay, kResultHandled when the close may go
    // on.
    if (leave_after_press_ == LeaveAfterPress::kNone) leave_after_press_ = LeaveAfterPress::kClose;
    return kResultSuccess;
  }
  if (ui_link_ != nullptr && ui_manager_ != nullptr) (void)ui_link_->WriteSettings(ui_manager_, 1);
  int32_t unsaved = 0;
  const int64_t param = ParamFromPointer(&unsaved);
  const ResultCode asked = SendToBackbone(kdw::kAnyUnsavedChanges, this, ParamLow(param), ParamHigh(param));
  const bool can_prompt = ui_link_ != nullptr && ui_manager_ != nullptr;
  // Without changes, without an answer to the question or without an interface to prompt with,
  // there is nothing to wait for, and the interface is shut down before the window goes.
  if (!IsSuccess(asked) || unsaved == 0 || !can_prompt) {
    if (can_prompt) (void)ui_link_->Shutdown(ui_manager_);
    return kResultHandled;
  }
  (void)Restore();
  // Once the prompt is up the window stays. If it cannot be shown, the user is told and the close
  // goes on, rather than leaving a window that cannot be closed.
  if (IsSuccess(ui_link_->ShowSavePrompt(ui_manager_, this))) return kResultSuccess;
  ShowErrorMessage(kResultBadParameter, AppString(kdw::kSavePromptFailedText));
  (void)ui_link_->Shutdown(ui_manager_);
  return kResultHandled;
}

void CKDWApp::Shutdown() {
  // A close or a session end has ended the interface already; a main window
  // destroyed from outside has not, and its widgets would go with panes
  // still holding them.
  if (ui_link_ != nullptr && ui_manager_ != nullptr) (void)ui_link_->Shutdown(ui_manager_);
  CApp::Shutdown();
}

ResultCode CKDWApp::RequestQuit() {
  if (IsCanvasPressHeld() != 0) {
    leave_after_press_ = LeaveAfterPress::kQuit;
    return kResultSuccess;
  }
  if (ui_link_ != nullptr && ui_manager_ != nullptr) {
    // Unlike OnCloseRequest, a failed writing of the settings is shown to the user here; the quit
    // goes on all the same.
    const ResultCode written = ui_link_->WriteSettings(ui_manager_, 1);
    if (written != kResultSuccess) ShowErrorMessage(written, AppString(kdw::kSettingsNotWrittenText));
  }
  int32_t unsaved = 0;
  const int64_t param = ParamFromPointer(&unsaved);
  const ResultCode asked = SendToBackbone(kdw::kAnyUnsavedChanges, this, ParamLow(param), ParamHigh(param));
  if (!IsSuccess(asked) || unsaved == 0 || ui_link_ == nullptr || ui_manager_ == nullptr) {
    QuitNow();
    return kResultSuccess;
  }
  (void)Restore();
  if (!IsSuccess(ui_link_->ShowSavePrompt(ui_manager_, this))) {
    ShowErrorMessage(kResultBadParameter, AppString(kdw::kSavePromptFailedText));
    QuitNow();
  }
  return kResultSuccess;
}

ResultCode CKDWApp::SaveSettingsAndQuit() {
  // Written here at once, because RequestQuit puts its own writing off while a press is held on
  // the canvas.
  if (ui_link_ != nullptr && ui_manager_ != nullptr) (void)ui_link_->WriteSettings(ui_manager_, 1);
  return RequestQuit();
}

int32_t CKDWApp::BringChangedPaintingToFront() {
  int32_t count = 0;
  const int64_t count_param = ParamFromPointer(&count);
  SendToBackbone(kdw::kOpenDocumentCount, this, ParamLow(count_param), ParamHigh(count_param));
  // Index 0 is the front painting, about which the caller has already asked. With three paintings
  // open and only the last changed, index 1 is passed over and index 2 is brought forward.
  for (int32_t i = 1; i < count; ++i) {
    // A fresh request each round keeps the document found for one index from being taken for the
    // answer to the next.
    DocumentRequest request;
    request.key = i;
    const int64_t request_param = ParamFromPointer(&request);
    SendToBackbone(kdw::kDocumentAtIndex, this, ParamLow(request_param), ParamHigh(request_param));
    if (request.document == nullptr || request.document->projectInfo.modified == 0) continue;
    const int64_t id = static_cast<int64_t>(request.document->serial);
    return SendToBackboneFlagged(kdw::kBringDocumentToFront, this, ParamLow(id), ParamHigh(id)) == kResultSuccess ? 1
                                                                                                                : 0;
  }
  return 0;
}

ResultCode CKDWApp::WriteRestartState(int32_t flag) {
  // The tablet manager ends before the painting is saved, and its member is cleared first so that
  // nothing reaches it while it is being destroyed.
  if (tablet_manager_ != nullptr) {
    TabletManager* tablet = tablet_manager_;
    tablet_manager_ = nullptr;
    tablet->destroy(1);
  }
  int32_t unsaved = 0;
  const int64_t param = ParamFromPointer(&unsaved);
  SendToBackbone(kdw::kHasUnsavedChanges, this, ParamLow(param), ParamHigh(param));
  // One painting can be kept: the front one when it holds changes, else the
  // first one behind it that does, brought to the front, rather than none.
  if (unsaved == 0) unsaved = BringChangedPaintingToFront();
  // Only this bit of the flag counts. When it is set, the front painting is saved even if no
  // changes were found.
  if ((static_cast<uint32_t>(flag) & kdw::kEndSessionCloseApp) != 0) unsaved = 1;
  vCFolderRef user;
  if (unsaved != 0 && GetUserDataFolder(&user) == kResultSuccess) {
    CProjectInfo info;
    // The name is fixed, so there is one restart painting at a time. The path is set before the
    // name, which is extracted from it.
    info.file.SetPath(user.GetPath() + vCString(kRestartFileName));
    info.name = info.file.ExtractName();
    const int64_t info_param = ParamFromPointer(&info);
    SendToBackboneFlagged(kdw::kSavePainting, this, ParamLow(info_param), ParamHigh(info_param));
  }
  // The program quits whether or not a painting was saved.
  QuitNow();
  return kResultSuccess;
}

// ---- error display ----

ResultCode CKDWApp::ShowErrorMessage(ResultCode code, vCString detail) {
  // The caption's id is the first result text plus the code: code 16 looks up 1010016. A code
  // without such a text shows no box, and the detail is dropped with it.
  const vCString caption = AppString(kdw::kFirstResultText + static_cast<uint32_t>(code));
  if (IsMissingString(caption)) return kResultSuccess;
  SaveCursorStateAndShow();
  // Remembered so that an error during start-up, when ticks are still off, does not turn them on
  // too early.
  const int32_t ticks_were_on = AreTicksOn();
  SetTicksOff();
  if (const plat::WindowHandle window = GetMainWindowHandle()) {
    for (int32_t id = 0; id < kStoppedTimerCount; ++id) plat::KillTimer(window, static_cast<uint32_t>(id));
  }
  ShowMessageBox(detail, caption);
  if (ticks_were_on != 0) SetTicksOn();
  RestoreCursorState();
  return kResultSuccess;
}

// ---- messages ----

ResultCode CKDWApp::PreTranslateMessage(const plat::Message& message) {
  CWindowBase* window = GetMainWindow();
  if (window == nullptr) return kResultSuccess;
  if (message.message == kdw::kMenuCommandMessage) {
    if (ui_link_ != nullptr && ui_manager_ != nullptr) {
      ui_link_->HandleMenuCommand(ui_manager_, static_cast<int64_t>(message.wparam), message.lparam);
    }
    // A handled menu command also answers success; the only other code to leave this method is a
    // failure from the backbone on a pen message.
    return kResultSuccess;
  }
  // The pen message is passed on only with wparam 1, once the window has its backdrop and while no
  // modal widget is open.
  if (message.message == kdw::kPenMessage && message.wparam == 1 && window->GetBackdrop() != nullptr &&
      TopModalWidget() == nullptr) {
    const ResultCode r = SendToBackboneFlagged(kdw::kPenMessageSeen, this, 0, 0);
    if (!IsSuccess(r)) return r;
  }
  return kResultSuccess;
}

ResultCode CKDWApp::OpenFiles(vCArray<vCString> paths) {
  // Files opened this way go straight to the UI manager with 0 where the command line passes 1,
  // and no painting already open is discarded for them.
  if (ui_link_ != nullptr && ui_manager_ != nullptr) (void)ui_link_->HandleDroppedFiles(ui_manager_, paths, 0);
  paths.Free();
  return kResultSuccess;
}

void CKDWApp::OnMenuClosed() { SendToBackboneFlagged(kdw::kMenuClosed, this, 0, 0); }

void CKDWApp::DiscardMouseMessages() {
  CApp::DiscardMouseMessages();
  // The backbone's current wheel value is applied once more after the messages have been dropped.
  if (backbone_ != nullptr) (void)backbone_->ApplyWheelValue(backbone_->GetAirbrushWheel());
}

void CKDWApp::OnPenIdentityChanged(int32_t id_a, int32_t id_b) {
  // The stylus key: the cursor type in the low word, the physical id in the high.
  if (backbone_ != nullptr) (void)backbone_->StylusChanged(JoinParam(id_a, id_b));
}

void CKDWApp::OnPenWheelChanged(float value) {
  if (backbone_ != nullptr) (void)backbone_->ApplyWheelValue(value);
}

void CKDWApp::SetCustomSystemCursor() {
  if (ui_link_ != nullptr && ui_manager_ != nullptr) {
    ui_link_->ApplyCursor(ui_manager_);
  } else {
    // Until the UI manager exists, the framework's own cursor has to serve.
    CApp::SetCustomSystemCursor();
  }
}

// ---- settings snapshot ----

vCString CKDWApp::GetSnapshotFileName() const {
  // Pads the number to three digits: "000" and 99 give "00099", whose last three characters are
  // "099".
  vCString number = vCString(u"000") + vCString(99);
  return vCString(u"Tintora") + number.Right(3) + AppString(kdw::kSnapshotSuffixText);
}

ResultCode CKDWApp::SaveSettingsSnapshot() {
  // The settings writer comes with the settings file; until then the snapshot
  // is the settings written without the user flag.
  if (ui_link_ == nullptr || ui_manager_ == nullptr) return kResultSuccess;
  return ui_link_->WriteSettings(ui_manager_, 0);
}

ResultCode CKDWApp::RestoreSettingsSnapshot() {
  if (ui_link_ == nullptr || ui_manager_ == nullptr) return kResultSuccess;
  const int64_t tool = static_cast<int64_t>(ui_link_->GetCurrentToolId(ui_manager_));
  // The tool is selected first, and the notice that the snapshot was read goes out only if that
  // succeeded.
  ResultCode r = SendToBackboneFlagged(kdw::kSelectTool, this, ParamLow(tool), ParamHigh(tool));
  if (r != kResultSuccess) return r;
  return SendToBackboneFlagged(kdw::kSettingsSnapshotRead, this, 0, 0);
}

// ---- temporary names ----

ResultCode CKDWApp::MakeTempFileName(vCFRef* out, const vCString& prefix) {
  if (out == nullptr) return kResultBadParameter;
  // The clock seeds the counter on the first call only; afterwards it just counts on, so
  // successive calls try different names.
  if (temp_name_seeded_ == 0) {
    temp_name_counter_ = plat::MillisecondClock() * 97u;
    temp_name_seeded_ = 1;
  }
  std::u16string folder;
  if (!plat::GetSpecialFolder(plat::SpecialFolder::kTemporary, folder)) return kResultFileReadWriteError;
  if (folder.empty() || folder.back() != u'\\') folder.push_back(u'\\');
  for (int32_t attempt = 0; attempt < 100; ++attempt) {
    std::u16string name = folder;
    name += prefix.c_str();
    name.push_back(u'_');
    // Each character takes five bits, the lowest first: a counter of 33 has 1 in its two lowest
    // groups and gives "BBAAAA". Six characters use 30 bits, so the top two bits of the counter do
    // not show in the name.
    for (int32_t k = 0; k < 6; ++k) name.push_back(kTempAlphabet[(temp_name_counter_ >> (5 * k)) & 31u]);
    // Advanced before the test for existence, so the next attempt and the next call both move on.
    // The file is not created here, and until the caller does so only this step keeps the name
    // from being handed out again.
    ++temp_name_counter_;
    name += u".tmp";
    vCFRef candidate{vCString(name.c_str())};
    if (!candidate.Exists()) {
      out->SetPath(vCString(name.c_str()));
      return kResultSuccess;
    }
  }
  // Every name tried exists: no name rather than one that would overwrite.
  return kResultFileReadWriteError;
}
