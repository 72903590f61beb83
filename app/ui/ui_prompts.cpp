// The UI manager's prompts that do not belong to a file or pane command: the
// one-button message, the name and replace prompts of the save-set commands,
// the guide set manager; the layout mode and the view rectangle the bars
// leave free; the interface shade; the memory of the painting tool behind the
// passing tools; and the stylus-state files.
#include <cstring>

#include "app/core/backbone.h"
#include "app/core/kdw_app.h"
#include "app/document/document.h"
#include "app/ui/backbone_requests.h"
#include "app/ui/panes/pane.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_messages.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/error_report.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_utils.h"
#include "framework/core/mem_file.h"
#include "framework/core/string_table.h"
#include "framework/ui/widget.h"

namespace {

// The ids lie above 0x7FFFFFFF, so they turn negative when a set-up record stores them as int32_t.
// The cast keeps the bits, and casting back gives the same id.
constexpr CommandId kShowStringPrompt = 0xB2DFA1C6u;
constexpr CommandId kShowYesNoDialog = 0xB2DFA1CAu;
constexpr CommandId kSaveGuides = 0xB2DFA190u;
constexpr CommandId kSaveGrid = 0xB2DFA191u;
constexpr CommandId kSavePerspective = 0xB2DFA192u;

constexpr uint32_t kMessageTitleText = 0xB2D06065u;
constexpr int32_t kOkButtonText = static_cast<int32_t>(0xB2D05E0Fu);
constexpr uint32_t kNewSetNameText = 0xB2D06019u;
constexpr uint32_t kReplaceTitleText = 0xB2D06173u;
constexpr int32_t kReplaceButtonText = static_cast<int32_t>(0xB2D05FDAu);
constexpr int32_t kRenameButtonText = static_cast<int32_t>(0xB2D0600Au);
constexpr int32_t kCancelButtonText = static_cast<int32_t>(0xB2D05E0Eu);
constexpr uint32_t kChoiceFailedText = 0xB2D05EEFu;
// Followed by the file's name.
constexpr uint32_t kStylusOpenFailedText = 0xB2D0644Du;
constexpr uint32_t kStylusSaveFailedText = 0xB2D05EF3u;
constexpr uint32_t kPaneNotShownText = 0xB2D05ED8u;
constexpr int32_t kGuideSetManagerPane = 155300;

constexpr uint32_t kTagStylusStatesFile = 0xFF004501u;
// The 4 bytes of the tag and the 8 bytes of the size, in the order LoadStylusStates reads them.
constexpr int64_t kChunkHeader = 12;

// What ToolToStore answers for a passing tool while no painting tool has been remembered.
constexpr int32_t kDefaultPaintTool = 4900;

// The queries of one kind of saved set.
struct SaveSetKind {
  CommandId command;
  // Answered by writing the number of saved sets through an int32_t pointer.
  uint32_t count_query;
  // Takes the index in the record's key and gives back the set and its name.
  uint32_t set_query;
  // Sent with the name filled in; this is the message that saves.
  uint32_t save_message;
};

// A save command missing from this table still gets its name prompt, but the typed name is then
// neither compared nor saved.
constexpr SaveSetKind kSaveSetKinds[] = {
    {kSaveGuides, kMessageGuideSetCount, kMessageGuideSetAt, kMessageCopyGuideSet},
    {kSaveGrid, kMessageGridSetCount, kMessageGridSetAt, kMessageCopyGridSet},
    {kSavePerspective, kMessagePerspectiveSetCount, kMessagePerspectiveSetAt, kMessageCopyPerspectiveSet},
};

const SaveSetKind* KindOf(CommandId command) {
  for (const SaveSetKind& kind : kSaveSetKinds)
    if (kind.command == command) return &kind;
  return nullptr;
}

// RememberPaintTool and ToolToStore must agree on these ids: if only one of them knew a passing
// tool, it could be remembered and then stored as the painting tool.
bool IsPassingTool(int32_t id) { return id == 4910 || id == 4924 || id == 4926; }

// Null while there is no app object. The stylus-state commands turn that into kResultBadParameter
// and report it like any other failure.
CKDWBackbone* Backbone() {
  CKDWApp* app = GetKDWApp();
  return app != nullptr ? app->GetBackbone() : nullptr;
}

}  // namespace

// ---- prompts ----

ResultCode CTN3UIManager::ShowMessagePrompt(vCString text) {
  CTN3YesNoDialogSetup setup;
  setup.message_text = text;
  setup.title_text = LoadAppString(kMessageTitleText);
  setup.first_button_label = kOkButtonText;
  setup.hide_second_button = 1;
  // The command takes its argument as two 32-bit halves of the record's address. The record lives
  // on this stack frame, so whoever receives it has to take what it needs before ExecuteCommand
  // returns.
  const int64_t address = ParamFromPointer(&setup);
  (void)ExecuteCommand(kShowYesNoDialog, ParamLow(address), ParamHigh(address), this, 0);
  return kResultSuccess;
}

// Runs one step of an exchange and keeps nothing between calls: each answer calls it again with
// the name and two flags. An empty name asks for one; a typed name is compared with the saved sets
// and either saved or questioned; save = 1 stores it after a yes; ask_again = 1 returns to the
// name prompt. The name check comes first, so an empty name is never saved, and ask_again wins
// over save.
ResultCode CTN3UIManager::PromptSaveSet(CommandId command, const vCString& name, int32_t save, int32_t ask_again) {
  const SaveSetKind* kind = KindOf(command);
  if (name.IsEmpty() || ask_again != 0) {
    CTN3StringPromptSetup setup;
    // The command id doubles as the string id of the title, so one number names both the command
    // and its text.
    setup.title_string_id = static_cast<int32_t>(command);
    // The first round proposes the text for a new set; after a rename the user's own name comes
    // back for editing.
    setup.default_text = name.IsEmpty() ? LoadAppString(kNewSetNameText) : name;
    (void)AddDialogData(setup.custom_data, CTN4DialogCustomData(kCustomDataPurpose, static_cast<int32_t>(command), -1));
    const int64_t address = ParamFromPointer(&setup);
    return ExecuteCommand(kShowStringPrompt, ParamLow(address), ParamHigh(address), this, 0);
  }
  const auto save_set = [&]() {
    // Commands outside the table end here with success and send no message.
    if (kind == nullptr) return kResultSuccess;
    AidSetQuery record;
    record.key = 0;
    record.name = name;
    (void)ui_backbone::Tell(this, kind->save_message, &record);
    return kResultSuccess;
  };
  // A confirmed replacement must skip the comparison below, which would find the same set and ask
  // the same question again.
  if (save != 0) return save_set();
  if (kind != nullptr) {
    // Starts at 0, so a count nobody fills in skips the loop and the name is saved as a new one.
    int32_t count = 0;
    (void)ui_backbone::Ask(this, kind->count_query, &count);
    for (int32_t i = 0; i < count; ++i) {
      // A new record for each index, so that an answer left from the previous set cannot be taken
      // for this one's.
      AidSetQuery query;
      query.key = i;
      (void)ui_backbone::Ask(this, kind->set_query, &query);
      // An index that yields no set is passed over. Case is ignored: "grid two" meets a saved
      // "Grid Two".
      if (query.set == nullptr || !SameTextIgnoringCase(query.name, name)) continue;
      // An existing set is replaced only when the user says so.
      CTN3YesNoDialogSetup setup;
      setup.title_string_id = static_cast<int32_t>(command);  // the question its answer is matched on
      setup.message_text = LoadStringById(command);
      setup.title_text = LoadAppString(kReplaceTitleText);
      setup.first_button_label = kReplaceButtonText;
      setup.second_button_label = kRenameButtonText;
      setup.third_button_label = kCancelButtonText;
      (void)AddDialogData(setup.custom_data, CTN4DialogCustomData(kCustomDataPurpose, static_cast<int32_t>(command), -1));
      (void)AddDialogData(setup.custom_data, CTN4DialogCustomData(name));
      const int64_t address = ParamFromPointer(&setup);
      // Nothing is saved yet. The command and the typed name travel in the custom data, from which
      // the answer makes the next call.
      return ExecuteCommand(kShowYesNoDialog, ParamLow(address), ParamHigh(address), this, 0);
    }
  }
  return save_set();
}

ResultCode CTN3UIManager::ShowGuideSetManager(int64_t parameter) {
  // A set keep_solo_ spares the open pop-up for this one call; it is cleared below in either case,
  // so the next call dismisses again.
  if (keep_solo_ == 0) {
    DismissPopupPane();
    (void)FlushClosedPanes();
  }
  keep_solo_ = 0;
  CTN5Pane* pane = GetPane(kGuideSetManagerPane, this, 1, nullptr);
  if (pane == nullptr) {
    ShowErrorText(kResultCreateFailed, ui_text::kPaneNotMade);
    return kResultSuccess;
  }
  // A pane that is already up, or on its way up, is left alone, and the parameter is not handed to
  // it again.
  if (pane->showing != 0 || pane->IsShowingForOpen()) return kResultSuccess;
  if (pane->Show(1, 1, ParamLow(parameter), ParamHigh(parameter), this) != kResultSuccess)
    ShowErrorText(kResultCreateFailed, kPaneNotShownText);
  return kResultSuccess;
}

// ---- the layout ----

CTN3PodManager* CTN3UIManager::GetPodManager() {
  if (pod_manager_ == nullptr) pod_manager_ = new CTN3PodManager();
  return pod_manager_;
}

// Made at the first request. GetViewRect and RestoreOpenPanes test workbench_ directly instead, so
// that merely asking for the layout does not create a workbench.
CTN4Workbench* CTN3UIManager::GetWorkbench() {
  if (workbench_ == nullptr) workbench_ = new CTN4Workbench();
  return workbench_;
}

Rect CTN3UIManager::GetViewRect() const {
  Rect rect;
  // With no delegate, or one that is not a widget, the cast gives null and the rectangle stays
  // empty.
  if (const CWidget* backdrop = dynamic_cast<const CWidget*>(delegate_)) {
    rect.right = backdrop->GetWidth();
    rect.bottom = backdrop->GetHeight();
  }
  // An empty view is returned before the bars are taken off; a width of 0 less a 150 wide side
  // would put the right edge at -150.
  if (rect.left == rect.right || rect.top == rect.bottom) return rect;
  // The pods stand in the canvas's corners: they have no bar to leave out.
  if (workbench_ != nullptr && workbench_->IsTopBarShown() != 0 && workbench_->IsDockedInMainWindow() != 0) {
    rect.top += workbench_->GetTopBarHeight();
    if (workbench_->IsSideShown(1) != 0) rect.left += workbench_->GetSideWidth(1);
    // The right side takes its width by existing, even while it is not shown; the left one counts
    // only when shown. An 800 x 600 view with a 30 high top bar, a shown left side of 200 and a
    // right side of 150 leaves 200, 30, 650, 600.
    if (workbench_->HasSide(2) != 0) rect.right -= workbench_->GetSideWidth(2);
  }
  return rect;
}

// ---- the painting tool behind the passing tools ----

void CTN3UIManager::RememberPaintTool(int32_t tool_id) {
  if (!IsPassingTool(tool_id)) remembered_tool_id_ = tool_id;
}

// With 4905 remembered, 4910 gives 4905, while 4916 is no passing tool and comes back unchanged.
int32_t CTN3UIManager::ToolToStore(int32_t tool_id) const {
  if (!IsPassingTool(tool_id)) return tool_id;
  return remembered_tool_id_ != -1 ? remembered_tool_id_ : kDefaultPaintTool;
}

// ---- stylus-state files ----

ResultCode CTN3UIManager::LoadStylusStates() {
  vCFRef chosen;
  FileLocationRequest request;
  request.locationId = file_location::kStylusStates;
  request.mode = file_location::kOpen;
  request.path = &chosen;
  const ResultCode resolved =
      file_location_manager_ != nullptr ? file_location_manager_->ResolveFileLocation(request) : kResultBadParameter;
  // Already dealt with by the file location manager, so the command ends without an error text.
  if (resolved == kResultHandled) return kResultSuccess;
  if (resolved != kResultSuccess) {
    ReportErrorText(resolved, kChoiceFailedText);
    return kResultSuccess;
  }
  vCFile file;
  const ResultCode opened = file.Open(&chosen, kFileAccessRead);
  if (opened != kResultSuccess) {
    ShowFileErrorText(opened, kStylusOpenFailedText, u"This file could not be opened:", chosen.GetPath());
    return kResultSuccess;
  }
  CKDWBackbone* backbone = Backbone();
  const int64_t length = file.GetLength();
  int64_t position = 0;
  // Chunks of other tags before or after the states' are passed over; a
  // chunk cut short ends the walk and keeps what was read before it.
  while (length - position >= kChunkHeader && file.Seek(position) == kResultSuccess) {
    uint32_t tag = 0;
    uint64_t size = 0;
    if (file.ReadUInt32(tag) != kResultSuccess || file.ReadUInt64(size) != kResultSuccess) break;
    const int64_t start = position + kChunkHeader;
    // The loop condition leaves at least 12 bytes, so length - start is never negative and may be
    // compared unsigned. This check also keeps the later cast of size to int64_t in range. In a
    // 100 byte file a chunk at 40 has its data at 52, and a size above 48 ends the walk.
    if (size > static_cast<uint64_t>(length - start)) break;
    if (tag == kTagStylusStatesFile) {
      // The states are read from a copy of just this chunk, so the reader cannot run on into the
      // next one.
      vCMemFile payload;
      if (payload.CopyFrom(file, start, static_cast<int64_t>(size)) != kResultSuccess) break;
      (void)payload.Rewind();
      const ResultCode read = backbone != nullptr ? backbone->ReadStylusStates(&payload, 1) : kResultBadParameter;
      if (read != kResultSuccess) {
        ShowFileErrorText(read, kStylusOpenFailedText, u"This file could not be opened:", chosen.GetPath());
        break;
      }
    }
    // The next chunk is found from the size in the header, not from where reading stopped. Even an
    // empty chunk moves on by 12 bytes, so the walk always ends.
    position = start + static_cast<int64_t>(size);
  }
  (void)file.Close();
  return kResultSuccess;
}

ResultCode CTN3UIManager::SaveStylusStates() {
  vCFRef chosen;
  FileLocationRequest request;
  request.locationId = file_location::kStylusStates;
  request.mode = file_location::kSave;
  request.path = &chosen;
  const ResultCode resolved =
      file_location_manager_ != nullptr ? file_location_manager_->ResolveFileLocation(request) : kResultBadParameter;
  if (resolved == kResultHandled) return kResultSuccess;
  if (resolved != kResultSuccess) {
    ReportErrorText(resolved, kChoiceFailedText);
    return kResultSuccess;
  }
  CKDWBackbone* backbone = Backbone();
  // The content is built in memory first: when writing the states fails, the chosen file has not
  // been touched.
  vCMemFile content;
  ResultCode code = backbone != nullptr ? backbone->WriteStylusStates(&content) : kResultBadParameter;
  if (code == kResultSuccess) code = WriteFileReplacing(chosen, content);
  if (code != kResultSuccess) ReportErrorText(code, kStylusSaveFailedText);
  return kResultSuccess;
}
