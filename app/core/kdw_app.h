#pragma once
// CKDWApp: the program's one application object. It fills in the framework's
// run: the core resources and the language (core_resources.cpp), the start-up
// proper with the splash and the main window (main_window.cpp), the step after
// start-up, the per-tick work, closing and quitting, the restart painting, the
// error display and the message filter. It owns the UI manager (reached
// through the link the program sets), the backbone and, until the main window
// takes it, the main backdrop. Main thread only.
#include <cstdint>
#include <functional>

#include "app/core/ui_manager_link.h"
#include "framework/core/array.h"
#include "framework/core/folder_ref.h"
#include "framework/core/geometry.h"
#include "framework/core/path.h"
#include "framework/core/result_codes.h"
#include "framework/core/text_list.h"
#include "framework/core/wide_string.h"
#include "framework/ui/app_win.h"

class CKDWBackbone;
class CKDWBackdrop;
class CWidget;
class CWindowBase;

namespace kdw {

// Messages the application sends.
inline constexpr uint32_t kCreateFirstDocument = 0xFF000002u;
inline constexpr uint32_t kSavePainting = 0xFF000003u;
inline constexpr uint32_t kHasUnsavedChanges = 0xFF00000Eu;
inline constexpr uint32_t kPenMessageSeen = 0xFF000017u;
inline constexpr uint32_t kSelectTool = 0xFF000039u;
inline constexpr uint32_t kMenuClosed = 0xFF001054u;
inline constexpr uint32_t kSettingsSnapshotRead = 0xFF00105Au;
inline constexpr uint32_t kRealTimeStylusInUse = 0xFF00107Du;
inline constexpr uint32_t kWintabInUse = 0xFF00107Eu;
inline constexpr uint32_t kAutoUpdateCheckOn = 0xFF00109Du;
inline constexpr uint32_t kRestartPaintingExists = 0xFF00116Cu;
inline constexpr uint32_t kRestorePainting = 0xFF00116Du;
inline constexpr uint32_t kSetWorkingFolder = 0xFF0011A4u;
inline constexpr uint32_t kSetGenerationCount = 0xFF0011BEu;
inline constexpr uint32_t kOpenDocumentCount = 0xFF001205u;
inline constexpr uint32_t kBringDocumentToFront = 0xFF001209u;
inline constexpr uint32_t kFrontDocument = 0xFF00120Bu;
inline constexpr uint32_t kDocumentAtIndex = 0xFF00120Cu;
inline constexpr uint32_t kDiscardFrontDocument = 0xFF00120Eu;
inline constexpr uint32_t kAnyUnsavedChanges = 0xFF001211u;

// Commands.
inline constexpr uint32_t kCommandCanvasResetAll = 0xB2DFA09Bu;
inline constexpr uint32_t kCommandAutoDetectLanguage = 0xB2DFA135u;
inline constexpr uint32_t kCommandShowSavePrompt = 0xB2DFA1C5u;
inline constexpr uint32_t kCommandShowYesNoDialog = 0xB2DFA1CAu;
inline constexpr uint32_t kCommandPromptForAutoUpdate = 0xB2DFA1D0u;
inline constexpr uint32_t kCommandMenuSeparator = 0xB2DFA219u;

// Persisted records.
inline constexpr uint32_t kRecordAdvancedPreference = 0xFF003F98u;
inline constexpr uint32_t kRecordMultithreading = 0xFF004200u;
inline constexpr uint32_t kRecordWindowSize = 0xFF003F86u;
inline constexpr uint32_t kRecordWindowMaximised = 0xFF003021u;
inline constexpr uint32_t kRecordWindowPosition = 0xFF003F87u;
inline constexpr uint32_t kRecordWorkingFolder = 0xFF004201u;
inline constexpr uint32_t kRecordGenerationCount = 0xFF004202u;

// Application strings.
inline constexpr uint32_t kFirstResultText = 1010000u;
inline constexpr uint32_t kProductNameText = 100;
inline constexpr uint32_t kWindowTitleText = 200;
inline constexpr uint32_t kLanguageChoiceFileText = 201;
inline constexpr uint32_t kBaseFontFileText = 202;
inline constexpr uint32_t kLanguageStringFileText = 203;
inline constexpr uint32_t kSnapshotSuffixText = 206;
inline constexpr uint32_t kSplashSubtitleText = 150172;
inline constexpr uint32_t kAutoLanguageNoticeText = 0xB2D05E01u;
inline constexpr uint32_t kWebLinkText = 0xB2D05E03u;
inline constexpr uint32_t kSupportSiteText = 0xB2D05E04u;
inline constexpr uint32_t kDownloadUpdateText = 0xB2D05E0Au;
inline constexpr uint32_t kMainWindowStatusText = 0xB2D05ED0u;
inline constexpr uint32_t kUnknownLanguageText = 0xB2D05ED1u;
inline constexpr uint32_t kLanguageNotStoredText = 0xB2D05ED2u;
inline constexpr uint32_t kSavePromptFailedText = 0xB2D05EF4u;
inline constexpr uint32_t kSettingsNotWrittenText = 0xB2D05EF6u;
inline constexpr uint32_t kAutomaticLanguageValue = 0xB2D05F0Bu;
inline constexpr uint32_t kPlaceholderText = 0xB2D05FC9u;
inline constexpr uint32_t kRestartTitleText = 0xB2D05FE7u;
inline constexpr uint32_t kRestartQuestionText = 0xB2D05FE8u;
inline constexpr uint32_t kRestartAnswerMessage = 0xB2D05FE9u;
inline constexpr uint32_t kFirstPaintingNameText = 0xB2D06019u;
inline constexpr uint32_t kPlaceholderValueText = 0xB2D0619Du;

// Resources.
inline constexpr int32_t kSplashLayout = 128700;
inline constexpr int32_t kSplashTitleLine = 128702;
inline constexpr int32_t kSplashStatusLine = 128703;

inline constexpr uint32_t kCreatorCode = 0x544E5452u;  // 'TNTR'
inline constexpr uint32_t kMenuCommandMessage = 0x126;
inline constexpr uint32_t kPenMessage = 0x8064;
inline constexpr uint32_t kEndSessionCloseApp = 1;

// The whitespace the command line is trimmed of.
inline constexpr const char16_t* kCommandLineBlanks = u"\t \n\r";

}  // namespace kdw

// The text is a missing string-table entry (it begins with "%%").
bool IsMissingString(const vCString& text);

// The application string of an id (part 0).
vCString AppString(uint32_t id);

// The language-folder code of a language index (0 to 15); empty otherwise.
vCString LanguageCodeForIndex(int32_t index);

// The command line's first clean-up at start-up: whitespace, then '"' at both
// ends, then whitespace again.
vCString CleanCommandLine(const vCString& command_line);

// Splits a cleaned command line at every '"' into its paths, trimmed, empty
// entries dropped, in their order.
void SplitCommandLine(const vCString& command_line, vCArray<vCString>& out);

// Whole days between two times in seconds, rounded to nearest, ties to even.
int64_t RoundedDaysBetween(uint32_t earlier, uint32_t later);

// The main window's placement as start-up computes it.
struct MainWindowPlacement {
  Rect rect;                 // left, top, right, bottom
  int32_t position_usable = 0;
  int32_t maximised = 0;
  uint32_t option_word = 0;  // 0x20 or 0x26, plus 1 when maximised
  int32_t restore_width = 0;
  int32_t restore_height = 0;
};

// The monitors the placement is fitted to: the work area that holds a point,
// (0, 0, 0, 0) when no monitor does.
struct MonitorLayout {
  virtual ~MonitorLayout() = default;
  virtual Rect WorkAreaAt(Point point) const = 0;
  virtual Rect PrimaryWorkArea() const = 0;
  // The height of a caption button.
  virtual int32_t CaptionButtonHeight() const = 0;
};

// The size, position and option word of the main window from the saved size
// (width, height), position (when read) and maximised flag.
MainWindowPlacement ComputeMainWindowPlacement(const MonitorLayout& monitors, int32_t width, int32_t height,
                                               int32_t left, int32_t top, int32_t position_read, int32_t maximised);

class CKDWApp : public CApp {
 public:
  CKDWApp();
  ~CKDWApp() override;

  void SetUIManagerLink(CKDWUIManagerLink* link) { ui_link_ = link; }
  CKDWUIManagerLink* GetUIManagerLink() const { return ui_link_; }
  vCCmdTarget* GetUIManager() const { return ui_manager_; }
  CKDWBackbone* GetBackbone() const { return backbone_; }
  CKDWBackdrop* GetBackdrop() const { return backdrop_; }
  // The monitors the main window is fitted to; by default the desktop's, as
  // the window layer reports them.
  void SetMonitorLayout(const MonitorLayout* monitors) { monitors_ = monitors; }

  // ---- the framework's run ----
  ResultCode Initialise() override;  // LoadCoreResources
  ResultCode StartUp(vCString command_line) override;
  ResultCode CreateTabletManager() override;  // AfterStartUp
  ResultCode OnAppTick() override;            // RunBackboneTick
  ResultCode OnCloseRequest() override;       // QueryClose
  ResultCode RequestQuit() override;
  // The message loop has ended: the interface ends before the main window
  // and the panes' widgets in it go.
  void Shutdown() override;
  ResultCode WriteRestartState(int32_t flag) override;  // WriteRestartFile
  ResultCode PreTranslateMessage(const plat::Message& message) override;  // FilterMessage
  ResultCode ShowErrorMessage(ResultCode code, vCString detail) override;
  ResultCode OpenFiles(vCArray<vCString> paths) override;
  // The run ends with the code of a failed start-up.
  ResultCode OnRunEnd() override;
  void OnMenuClosed() override;
  void DiscardMouseMessages() override;
  void OnPenIdentityChanged(int32_t id_a, int32_t id_b) override;  // SelectStylus
  void OnPenWheelChanged(float value) override;                      // SetAirbrushWheel
  // The cursor type of the program's own cursors: the cursor manager sets the
  // cursor of its current choice.
  void SetCustomSystemCursor() override;  // ApplyCursor

  // ---- core resources and languages ----
  ResultCode LoadCoreResources();
  ResultCode ChooseLanguage();
  ResultCode GetLanguagesRootFolder(vCFolderRef* folder) const;
  ResultCode GetLanguageFolder(vCFolderRef* folder) const;
  ResultCode WriteLanguageChoice();
  ResultCode SwitchLanguage(uint32_t value);
  ResultCode BuildLanguageMenu(CTextList* list);
  // The recent files (answers their number) and the filter plug-ins (answers
  // the number of categories; 0 without a filter plug-in manager), as the
  // menu manager builds those menus (menu_lists.cpp).
  int32_t BuildRecentFilesMenu(CTextList* list);
  int32_t BuildFilterMenu(CTextList* list);
  // The text of an id in the UI manager's string table; the missing-entry
  // text without a UI manager.
  vCString UIString(uint32_t id) const;
  ResultCode LoadProviderOverrides();
  void ApplyStringOverride(uint32_t id, const vCString& pattern, const vCString& value);
  const vCString& GetLanguageName() const { return language_name_; }
  const vCArray<vCFolderRef*>& GetLanguageFolders() const { return language_folders_; }
  const vCString& GetLanguageStringFilePath() const { return system_string_file_name_; }
  const vCString& GetStartupFailureText() const { return startup_failure_text_; }

  // ---- start-up pieces ----
  ResultCode ShowSplash();
  ResultCode ShowStringIdMessage(int32_t id);
  ResultCode CloseSplash();
  const vCString& GetSplashTitle() const { return splash_title_; }
  const vCString& GetSplashStatus() const { return splash_status_; }
  CWindowBase* GetSplashWindow() const { return splash_window_; }
  ResultCode CreateMainWindow(CKDWBackdrop* backdrop);
  const MainWindowPlacement& GetMainWindowPlacement() const { return placement_; }
  ResultCode ApplyStartupSettings();
  ResultCode AfterStartUp();
  ResultCode SaveSettingsAndQuit();

  // ---- other services ----

  ResultCode SaveSettingsSnapshot();
  ResultCode RestoreSettingsSnapshot();
  // A temporary file name of which no file exists: prefix, '_', six letters,
  // ".tmp" in the temporary folder. 16 when none can be had.
  ResultCode MakeTempFileName(vCFRef* out, const vCString& prefix);
  float GetAdvancedPreference() const { return advanced_preference_; }
  uint32_t GetLayerClipboardFormat() const { return layer_clipboard_format_; }
  int32_t GetSystemDialogCount() const { return system_dialog_count_; }
  void RaiseSystemDialogCount() { ++system_dialog_count_; }
  void LowerSystemDialogCount() {
    if (system_dialog_count_ > 0) --system_dialog_count_;
  }
  int32_t HasMultipleDocuments() const { return multiple_documents_; }

 protected:
  ResultCode StartUpSteps(const vCString& command_line);
  // Opens the documents named on the command line as dropped files.
  ResultCode OpenCommandLineDocuments(const vCString& command_line);
  // "-rm": the restart painting, opened once as an unsaved painting.
  ResultCode RestoreRestartPainting();
  // Runs the opening with the backdrop held; when it opened a document, the
  // blank painting of the start goes.
  void OpenInPlaceOfStartupPainting(const std::function<void()>& open);
  // The first painting behind the front one with unsaved changes, brought
  // to the front: 1 when there was one.
  int32_t BringChangedPaintingToFront();
  // The framework's quit.
  void QuitNow() { CApp::Quit(); }
  // 1 while the canvas holds a press: its stroke runs on the stack, over
  // the main window and the interface, pumping messages as it goes.
  virtual int32_t IsCanvasPressHeld();
  // A press held on the canvas, or a nested pump under way (some handler up
  // the stack holds the interface's widgets).
  bool IsInterfaceHeld();
  vCString GetSnapshotFileName() const;

  CKDWUIManagerLink* ui_link_ = nullptr;
  const MonitorLayout* monitors_ = nullptr;
  CKDWBackbone* backbone_ = nullptr;
  uint32_t layer_clipboard_format_ = 0;
  vCCmdTarget* ui_manager_ = nullptr;
  vCString language_name_;
  vCArray<vCFolderRef*> language_folders_;
  CWindowBase* splash_window_ = nullptr;
  CWidget* splash_status_widget_ = nullptr;
  int32_t system_dialog_count_ = 0;
  float advanced_preference_ = 0.85f;
  vCString startup_failure_text_;
  int32_t multiple_documents_ = 1;
  vCArray<vCString> command_line_documents_;

  // Until the main window takes it.
  CKDWBackdrop* backdrop_ = nullptr;
  vCString splash_title_;
  vCString splash_status_;
  MainWindowPlacement placement_;
  ResultCode startup_result_ = kResultSuccess;
  uint32_t temp_name_counter_ = 0;
  int32_t temp_name_seeded_ = 0;
  // A close or quit asked for during a press, taken up once it has ended.
  enum class LeaveAfterPress : int32_t { kNone = 0, kClose = 1, kQuit = 2 };
  LeaveAfterPress leave_after_press_ = LeaveAfterPress::kNone;
};

// The application object, or null.
CKDWApp* GetKDWApp();
// The UI manager into *ui and the link to it; null (and *ui null) while
// either is missing.
CKDWUIManagerLink* GetUIManagerLink(vCCmdTarget** ui);
