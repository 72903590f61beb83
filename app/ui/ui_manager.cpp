/*
 * Runs the interface from one object that owns the managers, panes and texts, keeps the register
 * of UI objects and passes messages to them. Initialise reads stored values and settings, loads
 * the resources and makes the managers; CreateStartupPanes comes later, when the main window
 * exists, and Shutdown takes down widgets before the destructor frees the objects. A message goes
 * to the delegate, the stencils and this class's own cases, and what those do not finish goes to
 * the register. Walks over the register share a depth counter, so that objects can leave it while
 * a walk runs.
 */
#include "app/ui/ui_manager.h"

#include <cmath>
#include <initializer_list>
#include <type_traits>

#include "app/core/backbone.h"
#include "app/core/kdw_app.h"
#include "app/document/script_manager.h"
#include "app/ui/controls/control.h"
#include "app/ui/panes/pane.h"
#include "app/ui/resource_packages.h"
#include "app/ui/panes/pane_factory.h"
#include "app/ui/panes/progress_panes.h"
#include "app/ui/panes/tool_tip.h"
#include "app/ui/sound_manager.h"
#include "app/ui/spotlight_editor.h"
#include "app/ui/ui_messages.h"
#include "framework/core/error_report.h"
#include "framework/core/file_messages.h"
#include "framework/core/mem_file.h"
#include "framework/core/relative_path.h"
#include "framework/core/text_list.h"
#include "framework/ui/app_base.h"
#include "framework/ui/widget.h"

namespace {

constexpr uint32_t kUIStringFileNameText = 207;
constexpr uint32_t kUIResourceFileNameText = 208;
constexpr uint32_t kUIStringFileFailureText = 0xB2D05ED3u;
constexpr uint32_t kUIResourceFileFailureText = 0xB2D05EE3u;
constexpr uint32_t kStartupPaneFailureText = 0xB2D05ED9u;

constexpr uint32_t kToolboxRecord = 0xFF003EA5u;
constexpr uint32_t kStylusStatesFlagRecord = 0xFF004503u;
constexpr uint32_t kLayoutModeRecord = 0xFF003F95u;
constexpr uint32_t kLightingModeRecord = 0xFF003F96u;

constexpr CommandId kCanvasResetAll = 0xB2DFA09Bu;
constexpr CommandId kFirstToolCommand = 0xB2DFA072u;

// A text that starts with two percent signs stands for a string that was not found: "%%207" counts
// as missing, while "%" and the empty text do not.
bool IsMissingText(const vCString& text) {
  return text.GetLength() >= 2 && text[0] == u'%' && text[1] == u'%';
}

}  // namespace

// Turns the marker of a missing string into an empty text, so that callers need only test for
// emptiness and the marker does not reach the screen.
vCString LoadAppString(uint32_t id, int32_t part) {
  vCString text;
  GetResourceString(text, id, part);
  if (IsMissingText(text)) text = vCString();
  return text;
}

namespace {

// Rounds a float of a pen sample to the nearest pixel, keeping wild values in range.
int32_t NearestPixel(float value) {
  // Both tests are negated so that NaN, which fails every comparison, leaves at the first one with
  // INT32_MIN. The limit 2147483520 is the largest float below 2^31, so what reaches the rounding
  // fits an int32_t. Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
  if (!(value > -2147483520.0f)) return INT32_MIN;
  if (!(value < 2147483520.0f)) return INT32_MAX;
  return static_cast<int32_t>(std::lround(value));
}

// Deletes an owned member after clearing it, so that destructors running later
// find it gone.
template <typename T>
void DeleteMember(T*& member) {
  T* object = member;
  member = nullptr;
  if (object != nullptr) object->destroy(1);
}

}  // namespace

ResultCode GetLanguageFolder(vCFolderRef* folder) {
  const CKDWApp* app = GetKDWApp();
  return app != nullptr ? app->GetLanguageFolder(folder) : kResultBadParameter;
}

CTN3UIManager::CTN3UIManager() {}

// This object stays the application's UI manager until the last step, so the UI objects destroyed
// here still unregister from it. The register must therefore be freed after the managers and
// panes, and the pointer withdrawn after that. Each member is null before its object is destroyed,
// which lets UnregisterUIObject see that the menu manager has gone.
CTN3UIManager::~CTN3UIManager() {
  if (string_table_ != nullptr) {
    vCStringTable* table = string_table_;
    string_table_ = nullptr;
    table->destroy(1);
  }
  if (ui_index_ != nullptr) {
    ResourceFileIndex* index = ui_index_;
    ui_index_ = nullptr;
    delete index;
  }
  DeleteMember(reference_manager_);
  DeleteMember(preset_manager_);
  DeleteMember(persistency_manager_);
  DeleteMember(menu_manager_);
  DeleteMember(cursor_manager_);
  DeleteMember(frisket_manager_);
  DeleteMember(custom_picker_manager_);
  DeleteMember(canvas_preset_manager_);
  DeleteMember(file_location_manager_);
  DeleteMember(swatch_manager_);
  DeleteMember(panel_state_manager_);
  DeleteMember(shortcut_manager_);
  DeleteMember(sticker_import_dialog_);
  DeleteMember(drop_manager_);
  DeleteMember(pod_manager_);
  DeleteMember(spotlight_editor_);
  DeleteMember(recording_object_);
  DeleteMember(pattern_manager_);
  DeleteMember(stencil_library_);
  DeleteMember(brush_bitmap_manager_);
  DeleteMember(pending_script_);
  DeleteMember(sound_);
  DeleteMember(tool_tip_);
  DeleteMember(script_reader_);
  DeleteMember(dropped_package_);
  DeleteMember(package_report_);
  DeleteMember(workbench_);
  DeleteMember(toolbox_);
  // A pane's destructor may look at the lists: take each entry out first.
  while (closed_panes_.count > 0) {
    CTN3UIBaseObject* pane = closed_panes_.data[closed_panes_.count - 1];
    closed_panes_.RemoveAt(closed_panes_.count - 1);
    if (pane != nullptr) pane->destroy(1);
  }
  while (panes_.count > 0) {
    CTN5Pane* pane = panes_.data[panes_.count - 1];
    panes_.RemoveAt(panes_.count - 1);
    if (pane != nullptr) pane->destroy(1);
  }
  ClearHideRecords();
  settings_strings_.Free();
  last_used_folder_.Clear();
  register_.Free();
  ui_file_.Close();
  // Sends and registrations after this point find no UI manager.
  if (GetAppUIManager() == this) SetAppUIManager(nullptr);
}

// ---- start-up ----

bool CTN3UIManager::ReadPersisted(uint32_t record_id, void* value, int32_t size) const {
  // Answers true only when the persistency manager exists and the record was read. Callers put
  // their default into the value first, so most of them can ignore the answer.
  return persistency_manager_ != nullptr && persistency_manager_->ReadRecord(record_id, value, size) == kResultSuccess;
}

// Takes ownership of the new manager and destroys the old one; null just removes it. The
// comparison comes first because handing in the current object again would otherwise destroy it
// and keep a dangling pointer. The four setters below keep the same rule.
void CTN3UIManager::SetPersistencyManager(CTN3PersistencyManager* manager) {
  if (manager == persistency_manager_) return;
  DeleteMember(persistency_manager_);
  persistency_manager_ = manager;
}

void CTN3UIManager::SetPodManager(CTN3PodManager* manager) {
  if (manager == pod_manager_) return;
  DeleteMember(pod_manager_);
  pod_manager_ = manager;
}

void CTN3UIManager::SetWorkbench(CTN4Workbench* workbench) {
  if (workbench == workbench_) return;
  DeleteMember(workbench_);
  workbench_ = workbench;
}

void CTN3UIManager::SetToolbox(CTN4Toolbox* toolbox) {
  if (toolbox == toolbox_) return;
  DeleteMember(toolbox_);
  toolbox_ = toolbox;
}

void CTN3UIManager::SetShortcutManager(CTN3ShortcutManager* manager) {
  if (manager == shortcut_manager_) return;
  DeleteMember(shortcut_manager_);
  shortcut_manager_ = manager;
}

// The member is set before the sounds load, so the object can be found during loading. If loading
// fails it is destroyed again and the member is null, which lets a later Initialise try afresh.
ResultCode CTN3UIManager::CreateSound() {
  CKDWSound* sound = new CKDWSound();
  if (sound == nullptr) return kResultCreateFailed;
  sound_ = sound;
  const ResultCode loaded = sound->LoadSounds();
  if (loaded != kResultSuccess) {
    DeleteMember(sound_);
    return loaded;
  }
  return kResultSuccess;
}

// The order matters: the persistency manager comes first because the toolbox value, the stylus
// flag and the two modes are read through it, and the managers are made before the layout mode is
// set because that switches the pods and the workbench. The first failing step that counts ends
// the call, and members made until then stay for a later call or the destructor.
ResultCode CTN3UIManager::Initialise() {
  // The splash's status line belongs to the application object, which shows
  // the start-up text around this step once it exists.
  if (persistency_manager_ == nullptr) {
    persistency_manager_ = new CTN3PersistencyManager();
    if (persistency_manager_ == nullptr) return kResultCreateFailed;
  }
  if (persistency_manager_->Initialise() != kResultSuccess) return kResultCreateFailed;

  if (toolbox_ == nullptr) {
    toolbox_ = new CTN4Toolbox();
    if (toolbox_ == nullptr) return kResultCreateFailed;
  }
  // The default is stored before the read, so a missing record leaves the toolbox with a defined
  // value.
  toolbox_->persisted_value = CTN4Toolbox::kDefaultPersistedValue;
  ReadPersisted(kToolboxRecord, &toolbox_->persisted_value, sizeof(int32_t));

  // A settings file that cannot be read whole leaves what it held before the
  // damage applied and the rest at its defaults.
  (void)ReadSettings(vCString());
  (void)ReadStylusStates();

  int32_t stylus_flag = 1;
  // The backbone hears of the flag only when a record was read; without one nothing is sent, not
  // even the default 1. The last argument extends the sign, so that -1 travels as the halves -1
  // and -1 and joins to a 64-bit -1, not to 4294967295.
  if (ReadPersisted(kStylusStatesFlagRecord, &stylus_flag, sizeof(stylus_flag))) {
    SendToBackboneFlagged(ui_msg::kStylusStatesFlag, this, stylus_flag, stylus_flag < 0 ? -1 : 0);
  }

  if (sound_ == nullptr) {
    const ResultCode sound = CreateSound();
    if (sound != kResultSuccess) return sound;
  }

  const ResultCode resources = LoadUIResources();
  if (resources != kResultSuccess) return resources;
  if (CreateManagers() != kResultSuccess) return kResultCreateFailed;

  // Any stored value other than kLayoutTray ends up as kLayoutPods in SetLayoutMode, so a damaged
  // record still gives a usable layout.
  uint32_t layout = kLayoutPods;
  ReadPersisted(kLayoutModeRecord, &layout, sizeof(layout));
  SetLayoutMode(layout, 0);
  int32_t lighting = 0;
  ReadPersisted(kLightingModeRecord, &lighting, sizeof(lighting));
  SetUILightingMode(lighting);
  return kResultSuccess;
}

void CTN3UIManager::ReportResourceFailure(uint32_t text_id) {
  vCString text;
  GetResourceString(text, text_id, 0);
  ReportError(kResultCreateFailed, text);
}

// Loads the string table from the language folder, then opens the resource file and reads its
// index. Both file names are themselves strings of the application, looked up by id. Each error
// return is preceded by a report, so the caller need not tell the user again.
ResultCode CTN3UIManager::LoadUIResources() {
  vCString string_file;
  GetResourceString(string_file, kUIStringFileNameText, 0);
  if (IsMissingText(string_file)) {
    ReportResourceFailure(kUIStringFileFailureText);
    return kResultBadParameter;
  }
  vCFolderRef language;
  if (GetLanguageFolder(&language) != kResultSuccess) {
    ReportResourceFailure(kUIStringFileFailureText);
    return kResultCreateFailed;
  }
  vCFRef* path = language.NewFileRef(string_file);
  if (path == nullptr) {
    ReportResourceFailure(kUIStringFileFailureText);
    return kResultCreateFailed;
  }
  vCFile strings;
  // The reference is needed only for the existence test and the opening, and it is deleted before
  // the result is tested, so that both outcomes release it.
  const bool opened = path->Exists() && strings.Open(path, kFileAccessRead) == kResultSuccess;
  delete path;
  if (!opened) {
    ReportResourceFailure(kUIStringFileFailureText);
    return kResultFileReadWriteError;
  }
  vCStringTable* table = vCStringTable::Create(&strings, 0);
  strings.Close();
  if (table == nullptr) {
    ReportResourceFailure(kUIStringFileFailureText);
    return kResultCreateFailed;
  }
  // The manager owns the table from here on. A failure in the resource half below does not take it
  // back, so texts can be loaded by id even then.
  SetStringTable(table);

  vCString resource_file;
  GetResourceString(resource_file, kUIResourceFileNameText, 0);
  if (IsMissingText(resource_file)) {
    ReportResourceFailure(kUIResourceFileFailureText);
    return kResultBadParameter;
  }
  vCString relative(u"Resources:");
  relative.Append(resource_file);
  const vCFRelative resources(relative, 0);
  // The file stays open after this function, because the text lists are read from it later by way
  // of the index; the destructor closes it.
  if (ui_file_.OpenPath(&resources, kFileAccessRead) != kResultSuccess) {
    ReportResourceFailure(kUIResourceFileFailureText);
    return kResultFileReadWriteError;
  }
  // An index from an earlier call is dropped first, as it described the file opened before. The
  // member is cleared at once, so it does not dangle while the new index is read.
  delete ui_index_;
  ui_index_ = nullptr;
  ResourceFileIndex* index = new ResourceFileIndex();
  if (index != nullptr && index->Read(&ui_file_) != kResultSuccess) {
    delete index;
    index = nullptr;
  }
  // When the index could not be read this stores null and the call still succeeds; the text list
  // loaders then pass a null index on.
  ui_index_ = index;
  return kResultSuccess;
}

ResultCode CTN3UIManager::CreateManagers() {
  // Each step makes its member when it is missing and initialises it; a member
  // whose initialisation fails is deleted again.
  auto make = [](auto*& member) -> bool {
    // A member that exists already is accepted as it is, so a second call, or a manager handed in
    // through a setter, is not replaced. The type to build is taken from the member's own pointer
    // type.
    if (member != nullptr) return true;
    using T = std::remove_reference_t<decltype(*member)>;
    member = new T();
    return member != nullptr;
  };
  // The initialisation is written as an argument, so it has already run when this is entered. The
  // || in front of the calls keeps it from running on a member that was not made.
  auto check = [](auto*& member, ResultCode initialised) -> bool {
    if (initialised == kResultSuccess) return true;
    DeleteMember(member);
    return false;
  };

  if (!make(pod_manager_)) return kResultCreateFailed;
  if (!make(workbench_)) return kResultCreateFailed;
  // Managers with an initialisation sit inside such a null test, so that one already in place is
  // not initialised a second time.
  if (shortcut_manager_ == nullptr) {
    if (!make(shortcut_manager_) || !check(shortcut_manager_, shortcut_manager_->LoadShortcuts()))
      return kResultCreateFailed;
  }
  if (!make(menu_manager_)) return kResultCreateFailed;
  if (cursor_manager_ == nullptr) {
    if (!make(cursor_manager_)) return kResultCreateFailed;
    // The backbone writes its answer through the address sent in two halves; the canvas stays null
    // when nobody answers. The cursor manager is given the canvas before it loads its cursors.
    CCanvas* canvas = nullptr;
    const int64_t answer = ParamFromPointer(&canvas);
    SendToBackbone(ui_msg::kCanvasQuery, this, ParamLow(answer), ParamHigh(answer));
    cursor_manager_->SetCanvas(canvas);
    if (!check(cursor_manager_, cursor_manager_->LoadCursors())) return kResultCreateFailed;
  }
  if (frisket_manager_ == nullptr) {
    // The cast gives null when there is no delegate or when it is not a widget, and the frisket
    // manager is then initialised with null.
    if (!make(frisket_manager_) || !check(frisket_manager_, frisket_manager_->Initialise(dynamic_cast<CWidget*>(delegate_))))
      return kResultCreateFailed;
  }
  if (panel_state_manager_ == nullptr) {
    if (!make(panel_state_manager_) || !check(panel_state_manager_, panel_state_manager_->Initialise()))
      return kResultCreateFailed;
  }
  if (!make(drop_manager_)) return kResultCreateFailed;
  if (file_location_manager_ == nullptr) {
    if (!make(file_location_manager_) ||
        !check(file_location_manager_, file_location_manager_->Initialise()))
      return kResultCreateFailed;
  }
  if (!make(reference_manager_)) return kResultCreateFailed;
  // From here on a failed initialisation is tolerated for presets, pickers, canvas presets,
  // stencils, patterns and brush bitmaps, because they depend on folders the user may lack. The
  // swatch manager is the exception: its failure deletes it and stops start-up.
  if (preset_manager_ == nullptr) {
    if (!make(preset_manager_)) return kResultCreateFailed;
    preset_manager_->Initialise();  // a preset folder that cannot be read is no reason to stop
  }
  if (custom_picker_manager_ == nullptr) {
    if (!make(custom_picker_manager_)) return kResultCreateFailed;
    // Without its folders the manager stays, with no pickers to offer.
    (void)custom_picker_manager_->Initialise();
  }
  if (canvas_preset_manager_ == nullptr) {
    if (!make(canvas_preset_manager_)) return kResultCreateFailed;
    // Without its folders the manager stays, with no presets to offer.
    (void)canvas_preset_manager_->Initialise();
  }
  if (swatch_manager_ == nullptr) {
    if (!make(swatch_manager_) || !check(swatch_manager_, swatch_manager_->Initialise())) return kResultCreateFailed;
  }
  if (stencil_library_ == nullptr) {
    if (!make(stencil_library_)) return kResultCreateFailed;
    // Without its folders the library stays, its menu without categories.
    (void)stencil_library_->Initialise();
  }
  if (pattern_manager_ == nullptr) {
    if (!make(pattern_manager_)) return kResultCreateFailed;
    // Without its folders the manager stays, with no patterns to offer.
    (void)pattern_manager_->Initialise();
  }
  if (brush_bitmap_manager_ == nullptr) {
    if (!make(brush_bitmap_manager_)) return kResultCreateFailed;
    // Without its folders the manager stays, with no brush bitmaps to offer.
    (void)brush_bitmap_manager_->Initialise();
  }
  return kResultSuccess;
}

// Needs the main window, and Initialise must have run. The current tool is announced before any
// pane is restored, and a failure there or in the restoring ends the call; pods and progress panes
// that cannot be made do not.
ResultCode CTN3UIManager::CreateStartupPanes() {
  const int64_t tool = static_cast<int64_t>(current_tool_id_);
  const ResultCode announced = SendToBackboneFlagged(ui_msg::kCurrentToolChanged, this, ParamLow(tool), ParamHigh(tool));
  if (!IsSuccess(announced)) return announced;
  // The workbench that the settings chose could not show before the main
  // window existed.
  if (layout_mode_ == kLayoutTray && workbench_ != nullptr && workbench_->IsTopBarShown() == 0)
    (void)workbench_->SetActive(1);
  if (RestoreOpenPanes() != kResultSuccess) return kResultCreateFailed;
  // A main window without the pod container (or a pod that cannot be made)
  // leaves the pods out; the program works on without them.
  if (layout_mode_ == kLayoutPods && pod_manager_ != nullptr) (void)pod_manager_->ShowPods(1);
  // The sticker collection prepares itself once the sticker manager exists.
  vCCmdTarget* sticker_manager = nullptr;
  const int64_t answer = ParamFromPointer(&sticker_manager);
  SendToBackbone(ui_msg::kStickerManagerQuery, this, ParamLow(answer), ParamHigh(answer));
  // Made hidden, so that progress reports find them.
  for (int32_t pane_id : {kProgressPaneId, kBusyPaneId}) {
    if (CreatePane(pane_id, nullptr, nullptr) == nullptr) ReportResourceFailure(kStartupPaneFailureText);
  }
  return kResultSuccess;
}

// ---- shutdown ----

void CTN3UIManager::CloseModalWidgets() {
  // The modal widget stack lives with the framework's widgets and the main
  // backdrop ends its top widget; until both exist there is nothing to end.
}

// Takes down what is on the screen but leaves the pane objects in their lists for the destructor.
// Once it has finished, a further call returns at the flag and does nothing.
ResultCode CTN3UIManager::Shutdown() {
  if (shut_down_ != 0) return kResultSuccess;
  CloseModalWidgets();
  // A script being recorded or played belongs to the front document, which the
  // backbone stops with the documents.
  // A spotlight being placed is dropped with its overlay.
  if (spotlight_editor_ != nullptr) DeleteMember(spotlight_editor_);
  DeleteMember(tool_tip_);
  // Sent while the panes still have their widgets, so that receivers can read the state of the
  // interface before it goes.
  SendToUIManagerFlagged(ui_msg::kInterfaceClosing, nullptr, 0, 0);
  if (reference_manager_ != nullptr) reference_manager_->DeleteAllReferences();
  for (int32_t i = 0; i < panes_.count; ++i) {
    if (panes_.data[i] != nullptr) panes_.data[i]->DestroyWidgets();
  }
  // A pane closed under a held press keeps its widgets until the flush; they
  // go now, with the windows they lie in.
  for (int32_t i = 0; i < closed_panes_.count; ++i) {
    // The list holds objects by their common base, which has no DestroyWidgets, so each entry is
    // tried as a pane and as a spotlight editor. An entry that is neither, or null, is passed
    // over.
    if (auto* pane = dynamic_cast<CTN5Pane*>(closed_panes_.data[i]); pane != nullptr) pane->DestroyWidgets();
    if (auto* editor = dynamic_cast<CTN3SpotlightAnnotationEditor*>(closed_panes_.data[i])) editor->DestroyWidgets();
  }
  shut_down_ = 1;
  return kResultSuccess;
}

// ---- register ----

ResultCode CTN3UIManager::RegisterUIObject(CTN3UIBaseObject* object) {
  if (object == nullptr) return kResultBadParameter;
  for (int32_t i = 0; i < register_.count; ++i) {
    if (register_.data[i] == object) return kResultSuccess;
  }
  register_.Add(object);
  return kResultSuccess;
}

ResultCode CTN3UIManager::UnregisterUIObject(CTN3UIBaseObject* object) {
  if (object == nullptr) return kResultBadParameter;
  // A menu it opened must not hand it its choice later.
  if (menu_manager_ != nullptr && object != menu_manager_) menu_manager_->ForgetTarget(object);
  for (int32_t i = register_.count - 1; i >= 0; --i) {
    if (register_.data[i] != object) continue;
    // While a walk runs the entry is set to null instead of removed, since removal would shift the
    // entries that the walk has still to visit. Outside a walk it is removed at once.
    if (broadcast_depth_ > 0) {
      register_.data[i] = nullptr;
    } else {
      register_.RemoveAt(i);
    }
  }
  return kResultSuccess;
}

// Goes from the newest entry to the oldest and stops at the first object that answers
// kResultHandled. Objects registered during the walk land above the index and do not hear this
// message. With A, B, C in the register, if C removes B the list reads A, null, C; at index 1 the
// outermost walk drops the null and goes on to A at index 0.
void CTN3UIManager::Broadcast(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) {
  ++broadcast_depth_;
  for (int32_t i = register_.count - 1; i >= 0; --i) {
    // Entries leave the register only here, at the outermost walk's own
    // index, so no walk sees the entries below it move.
    CTN3UIBaseObject* object = register_.data[i];
    if (object == nullptr) {
      // A nested walk skips the null and leaves it, because the walks outside it hold indexes into
      // the same array. A null above the index stays until a later outermost broadcast.
      if (broadcast_depth_ == 1) register_.RemoveAt(i);
      continue;
    }
    if (object->HandleMessage(message, sender, low, high, set) == kResultHandled) break;
  }
  --broadcast_depth_;
}

// Goes from the oldest entry to the newest and ignores the answers, so no object can stop the
// message. The count is taken beforehand, so objects registered meanwhile are left out. It raises
// the depth but removes no nulls; a later Broadcast does that.
void CTN3UIManager::NotifyInOrder(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) {
  ++broadcast_depth_;
  const int32_t count = register_.count;
  for (int32_t i = 0; i < count && i < register_.count; ++i) {
    if (CTN3UIBaseObject* object = register_.data[i]) object->HandleMessage(message, sender, low, high, set);
  }
  --broadcast_depth_;
}

// ---- messages ----

CommandId CTN3UIManager::ToolIdToCommand(int64_t tool_id) {
  // Ids count on from kFirstToolId, and the 27 positions 0 to 26 are valid. The id kFirstToolId +
  // 5 gives index 5, while kFirstToolId + 27 or any smaller id than the first gives -1. The range
  // test runs in 64 bits, before the value is narrowed.
  const int64_t index = tool_id - static_cast<int64_t>(kFirstToolId);
  return ToolIndexToCommand(index >= 0 && index <= 26 ? static_cast<int32_t>(index) : -1);
}

void CTN3UIManager::AnnounceCurrentTool(int32_t low, int32_t high) {
  int64_t tool = JoinParam(low, high);
  // Zero means that the message did not carry the tool, so the backbone is asked. The answer
  // starts at -1, which stays when nobody fills it in.
  if (tool == 0) {
    int32_t asked = -1;
    const int64_t answer = ParamFromPointer(&asked);
    SendToBackbone(ui_msg::kGetCurrentToolId, this, ParamLow(answer), ParamHigh(answer));
    tool = asked;
  }
  // The pair names the group by its first command and then the command chosen in it. It lives on
  // the stack, so a receiver must read it during the call.
  const uint32_t choice[2] = {kFirstToolCommand, ToolIdToCommand(tool)};
  const int64_t record = ParamFromPointer(choice);
  NotifyInOrder(ui_msg::kToolGroupChoice, this, ParamLow(record), ParamHigh(record), 1);
}

// The delegate and the stencils hear the message even when one of this class's own cases finishes
// it, and the delegate's answer is dropped. A finished case returns its own result and the
// register is not told; otherwise the broadcast follows and its answers do not reach the sender.
ResultCode CTN3UIManager::HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                        int32_t set) {
  if (message == ui_msg::kCurrentToolChanged) AnnounceCurrentTool(low, high);
  if (delegate_ != nullptr) delegate_->HandleMessage(message, sender, low, high, set);
  // The stencils hear every message first; the two that make a stencil
  // answer with what the making answered.
  ResultCode stencils = kResultSuccess;
  if (frisket_manager_ != nullptr) stencils = frisket_manager_->HandleMessage(message, sender, low, high, set);
  ResultCode result = kResultSuccess;
  if (HandleOwnCase(message, sender, low, high, set, &result) != 0) return result;
  Broadcast(message, sender, low, high, set);
  return message == stencil_msg::kFromLayer || message == stencil_msg::kFromStream ? stencils : kResultSuccess;
}

// Returns 1 when the message is finished here and its result holds, 0 when the register must still
// hear it. Many cases act and return 0 on purpose; changing that to 1 would hide the message from
// the registered objects.
int32_t CTN3UIManager::HandleOwnCase(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set,
                                     ResultCode* result) {
  const int64_t param = JoinParam(low, high);
  // Serves messages that both set and ask for a value: with set equal to 1 the record is copied
  // into the member, otherwise the member is copied into the record. A null record does nothing.
  auto stored_value = [&](int32_t& value) {
    int32_t* record = PointerFromParam<int32_t>(low, high);
    if (record == nullptr) return;
    if (set == 1) {
      value = *record;
    } else {
      *record = value;
    }
  };
  if (CTN3ReferenceManager::IsMakingMessage(message)) {
    // The making's answer is the message's.
    *result = reference_manager_ != nullptr ? reference_manager_->HandleMessage(message, sender, low, high, set)
                                            : kResultSuccess;
    return 1;
  }
  switch (message) {
    case ui_msg::kApplySettings:
    case ui_msg::kNewPaintingSettings:
      ExecuteCommand(kCanvasResetAll, 0, 0, nullptr, 0);
      return 0;
    case ui_msg::kPenMoved:
      // The sample begins with two floats, x and y, which are rounded to whole pixels before the
      // panels under that point are hidden.
      if (const float* point = PointerFromParam<const float>(low, high)) {
        HideUnderPoint(NearestPixel(point[0]), NearestPixel(point[1]));
      }
      return 0;
    case ui_msg::kStrokeFinished:
      ShowHiddenPanels();
      return 0;
    case ui_msg::kSavePromptSaved:
    case ui_msg::kSavePromptNotSaved:
    case ui_msg::kSavePromptCancelled:
      *result = ContinueAfterSavePrompt(message, param);
      return 1;
    case ui_msg::kPlaySound:
      *result = sound_ != nullptr ? sound_->HandleMessage(message, sender, low, high, set) : kResultSuccess;
      return 1;
    case ui_msg::kStringAnswer: {
      const vCString* answer = PointerFromParam<const vCString>(low, high);
      if (answer == nullptr) return 0;
      // The copy keeps the text independent of the sender's string while the prompt is completed.
      // If no prompt takes the answer, the message goes on to the register.
      const vCString text(*answer);
      return CompleteStringPrompt(sender, text) == kResultHandled ? 1 : 0;
    }
    case ui_msg::kPointAnswer: {
      const int32_t* point = PointerFromParam<const int32_t>(low, high);
      if (point == nullptr) return 0;
      return CompletePointInput(sender, point[0], point[1]) == kResultHandled ? 1 : 0;
    }
    case ui_msg::kRealTimeStylusInUse:
      stored_value(tablet_flags_[0]);
      return 0;
    case ui_msg::kWintabInUse:
      stored_value(tablet_flags_[1]);
      return 0;
    case ui_msg::kStickerImport:
      // The dialog object is made at the first import and kept for later ones; the destructor
      // frees it.
      if (sticker_import_dialog_ == nullptr) {
        sticker_import_dialog_ = new CStickerImportDlg();
        if (sticker_import_dialog_ == nullptr) {
          *result = kResultOutOfMemory;
          return 1;
        }
      }
      *result = sticker_import_dialog_->HandleMessage(message, sender, low, high, set);
      return 1;
    case ui_msg::kStickerSheetChanged:
      // A sheet that is not floating is left alone, so a change does not open a window the user
      // did not ask for. A floating one is closed and shown again to pick up the change.
      if (param != 0 && FindFloatingStickerSheet(param) != nullptr) {
        CloseFloatingStickerSheet(param);
        ShowFloatingStickerSheet(param);
      }
      return 0;
    case ui_msg::kAdjustmentPane0:
    case ui_msg::kAdjustmentPane1:
    case ui_msg::kAdjustmentPane2:
    case ui_msg::kAdjustmentPane3:
    case ui_msg::kAdjustmentPane4: {
      // A pane is opened only for a request to set, with a sender and a non-zero parameter; a
      // plain query passes on to the register without making one.
      if (set != 1 || sender == nullptr || param == 0) return 0;
      const int32_t pane_id = message == ui_msg::kAdjustmentPane0   ? 122121
                              : message == ui_msg::kAdjustmentPane1 ? 122120
                              : message == ui_msg::kAdjustmentPane2 ? 122122
                              : message == ui_msg::kAdjustmentPane3 ? 122123
                                                                    : 122124;
      GetPane(pane_id, nullptr, 1, nullptr);  // made when it is not open
      return 0;
    }
    case ui_msg::kAdjustmentPaneByKind: {
      // A played "LayerAdjustment" line goes to the dialog of its kind.
      const auto* replay = PointerFromParam<const AdjustmentReplayRecord>(low, high);
      if (set != 1 || replay == nullptr) return 0;
      const int32_t kind = replay->adjustmentId;
      // Kinds without a dialog give -1 and open nothing: kind 2 opens pane 122120, while kind 1
      // falls through to -1.
      const int32_t pane_id = kind == 0 ? 122121 : kind == 2 ? 122120 : kind == 3 ? 122122 : kind == 4 ? 122123
                              : kind == 8                   ? 122124
                                                            : -1;
      if (pane_id > 0) GetPane(pane_id, nullptr, 1, nullptr);
      return 0;
    }
    case ui_msg::kSwatchDisplayMode:
      stored_value(swatch_display_mode_);
      return 0;
    case ui_msg::kToBackboneFromUI:
      if (sender == this) SendToBackboneFlagged(ui_msg::kForwardedToBackbone, this, low, high);
      return 0;
    case ui_msg::kToolSettingChanging: {
      // Works only for a set that comes without a sender. The tool changed must be the current
      // one, compared by address; then the current item of its preset collection is cleared, as
      // the tool no longer matches that preset.
      if (sender != nullptr || set != 1) return 0;
      void* tool = nullptr;
      const int64_t answer = ParamFromPointer(&tool);
      SendToBackbone(ui_msg::kGetCurrentTool, this, ParamLow(answer), ParamHigh(answer));
      if (param == 0 || param != ParamFromPointer(tool)) return 0;
      int32_t tool_id = -1;
      const int64_t id_answer = ParamFromPointer(&tool_id);
      SendToBackbone(ui_msg::kGetCurrentToolId, this, ParamLow(id_answer), ParamHigh(id_answer));
      if (preset_manager_ == nullptr) return 0;
      if (CTN3ResourceCollection* presets = preset_manager_->GetToolPresetCollection(static_cast<int32_t>(ToolIdToCommand(tool_id)), 1)) {
        presets->ClearCurrentItem(1);
      }
      return 0;
    }
    // With set other than 1 the stored tint is handed out. Setting forces the top byte to FF, so
    // 0x00336699 is kept as 0xFF336699, and the broadcast carries the address of the stored value,
    // so that receivers see the forced one. Returning 1 keeps HandleMessage from broadcasting a
    // second time.
    case ui_msg::kInterfaceTint: {
      uint32_t* colour = PointerFromParam<uint32_t>(low, high);
      if (set != 1) {
        if (colour != nullptr) *colour = interface_tint_;
        return 1;
      }
      if (colour == nullptr) return 0;
      interface_tint_ = *colour | 0xFF000000u;
      const int64_t stored = ParamFromPointer(&interface_tint_);
      Broadcast(message, sender, ParamLow(stored), ParamHigh(stored), set);
      return 1;
    }
    case ui_msg::kKeptValue1:
      stored_value(kept_value_1_);
      return 0;
    case ui_msg::kKeptValue2:
      stored_value(kept_value_2_);
      return 0;
    case ui_msg::kYesNoAnswer:
      return CompleteYesNoDialog(sender, param) == kResultHandled ? 1 : 0;
    case ui_msg::kAskYesNo:
      *result = AskOpenContentQuestion(message);
      return 1;
    case ui_msg::kSettingsBeingWritten:
      // While the settings file is written the UI objects append their
      // records once, whichever road the request took.
      if (settings_stream_ == nullptr || PointerFromParam<vCStream>(low, high) != settings_stream_) return 0;
      // The flag is set before the objects are told, so a repeat of the message from inside that
      // walk does not write their records twice. The walk goes in order of registration, which
      // fixes the order of the records.
      if (owners_written_ == 0) {
        owners_written_ = 1;
        NotifyInOrder(message, sender, low, high, 1);
      }
      return 1;
    case ui_msg::kHidePanesDrag: {
      const int32_t* record = PointerFromParam<const int32_t>(low, high);
      if (record == nullptr) return 0;
      // The record holds x, y and a phase: 1 hides the panels under the point, 2 shows them again,
      // and other phases change nothing here.
      if (record[2] == 1) {
        HideUnderPoint(record[0], record[1]);
      } else if (record[2] == 2) {
        ShowHiddenPanels();
      }
      return 0;
    }
    default:
      return 0;
  }
}

// ---- texts ----

void CTN3UIManager::SetStringTable(vCStringTable* table) {
  // The manager owns its table, so a new one destroys the old. Handing in the same table returns
  // first, as it would otherwise be destroyed while still in use.
  if (string_table_ == table) return;
  if (string_table_ != nullptr) string_table_->destroy(1);
  string_table_ = table;
}

CTextList* CTN3UIManager::LoadUITextList(int32_t id) {
  // Passes null for the file unless it is open, so a call before the resources are loaded does not
  // read from a closed file.
  return LoadTextList(id, ui_file_.IsOpen() ? &ui_file_ : nullptr, ui_index_, string_table_);
}

CTextList* CTN3UIManager::LoadUITextListByName(const vCString& name) {
  return LoadTextListByName(name, ui_file_.IsOpen() ? &ui_file_ : nullptr, ui_index_, string_table_);
}

vCString CTN3UIManager::LoadStringById(uint32_t id) const {
  vCString result;
  // Gives an empty text both without a string table and for an id the table does not hold, so the
  // two cases look the same to the caller.
  if (string_table_ == nullptr) return result;
  string_table_->GetString(result, id, 0);
  if (IsMissingText(result)) result = vCString();
  return result;
}

// ---- interface state ----

ResultCode CTN3UIManager::SetLayoutMode(uint32_t mode, int32_t refresh) {
  // Every mode but kLayoutTray counts as pods. A repeat of the current mode does nothing, and
  // while the panels are hidden a change is dropped, not kept for later.
  const uint32_t chosen = mode == kLayoutTray ? kLayoutTray : kLayoutPods;
  if (chosen == layout_mode_ || panels_hidden_ != 0) return kResultSuccess;
  layout_mode_ = chosen;
  // The pods show only once start-up has given them their container.
  if (pod_manager_ != nullptr && pod_manager_->GetContainer() != nullptr) (void)pod_manager_->ShowPods(chosen == kLayoutPods ? 1 : 0);
  if (workbench_ != nullptr) {
    // The workbench is switched only when its top bar does not already match the mode, so that an
    // active workbench is not activated again.
    if (chosen == kLayoutTray && workbench_->IsTopBarShown() == 0) (void)workbench_->SetActive(1);
    if (chosen == kLayoutPods && workbench_->IsTopBarShown() != 0) (void)workbench_->SetActive(0);
  }
  if (refresh != 0) {
    if (auto* backdrop = dynamic_cast<CWidget*>(delegate_)) (void)backdrop->Refresh();
  }
  return kResultSuccess;
}

void CTN3UIManager::SetUILightingMode(int32_t mode) {
  if (mode == ui_lighting_mode_) return;
  // Stored before the message goes out, so receivers that ask for the mode get the new one. The
  // unchanged case returned above, so a repeat sends nothing.
  ui_lighting_mode_ = mode;
  SendToUIManagerFlagged(ui_msg::kUILightingMode, this, mode, mode < 0 ? -1 : 0);
}

// ---- services of panes and prompts, until they exist ----

CDocument* CTN3UIManager::FrontDocument() const {
  // Gives null when the application or its backbone does not exist, so callers must test the
  // answer before use.
  const CKDWApp* app = GetKDWApp();
  CKDWBackbone* backbone = app != nullptr ? app->GetBackbone() : nullptr;
  return backbone != nullptr ? backbone->GetDocumentManager().GetFrontDocument() : nullptr;
}

void CTN3UIManager::ShowErrorText(ResultCode code, uint32_t text_id) {
  vCString text;
  GetResourceString(text, text_id, 0);
  // With an application object the message is shown through it; without one, as early in start-up,
  // the error goes to the general report, so it is not lost.
  if (CAppBase* app = GetApp()) {
    app->ShowErrorMessage(code, text);
    return;
  }
  ReportError(code, text);
}

void CTN3UIManager::ShowFileErrorText(ResultCode code, uint32_t text_id, const char16_t* english,
                                      const vCString& path) {
  const vCString text = FileMessageText(text_id, english, path);
  if (CAppBase* app = GetApp()) {
    app->ShowErrorMessage(code, text);
    return;
  }
  ReportError(code, text);
}

void CTN3UIManager::ReportErrorText(ResultCode code, uint32_t text_id) {
  vCString text;
  GetResourceString(text, text_id, 0);
  ReportError(code, text);
}

// The tip is made at the first use and then reused. An empty or missing text shows nothing, and a
// tip that cannot be made still answers success, so a command does not fail for want of its tip.
ResultCode CTN3UIManager::ShowToolTip(const vCString& text) {
  if (text.IsEmpty() || IsMissingText(text)) return kResultSuccess;
  if (tool_tip_ == nullptr) {
    auto* tip = new CTN3ToolTip();
    if (tip == nullptr) return kResultSuccess;
    if (tip->Create(this, nullptr, 0, 0) != kResultSuccess) {
      delete tip;
      return kResultSuccess;
    }
    // Stored only after Create has succeeded, so the member does not hold a tip that was half
    // made.
    tool_tip_ = tip;
  }
  // A tip already on the screen gets the new text in place; a hidden one is shown with the address
  // of the caller's text as its parameter.
  if (tool_tip_->IsShown()) return tool_tip_->ShowText(text, 1);
  const int64_t record = ParamFromPointer(&text);
  return tool_tip_->Show(0, 1, ParamLow(record), ParamHigh(record), nullptr);
}

ResultCode CTN3UIManager::ShowCommandToolTip(CommandId command) {
  // The interface's own string table is asked first and the application's strings second. If both
  // lack the command, the text is empty and ShowToolTip shows nothing.
  vCString text = LoadStringById(command);
  if (text.IsEmpty()) text = LoadAppString(command);
  return ShowToolTip(text);
}

ResultCode CTN3UIManager::HideToolTip(int32_t) {
  if (tool_tip_ != nullptr && tool_tip_->IsShown()) {
    (void)tool_tip_->Dismiss(0, 1, 0);
    // Runs one application tick after the tip is dismissed, before the caller goes on.
    if (CAppBase* app = GetApp()) (void)app->TickOnce();
    return kResultSuccess;
  }
  // With no tip pane on the screen, a control may still be noted as the one whose tip is shown;
  // that note is dropped here.
  if (CTN2Control::GetShownToolTipControl() != nullptr) CTN2Control::ForgetToolTipControls();
  return kResultSuccess;
}
void CTN3UIManager::DismissPopupPane() {
  // Without a panel state manager, or without a popup that is shown, this does nothing, so callers
  // need not test first.
  CTN5Pane* popup = panel_state_manager_ != nullptr ? panel_state_manager_->GetPopupPane() : nullptr;
  if (popup != nullptr && popup->IsShown()) (void)popup->Dismiss(0, 1, 0);
}
