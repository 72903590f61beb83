// What the UI manager does with the answers of its prompts: the command that
// asked is named in the prompt's parameter block, and the answer finishes it.
// Also the category commands, the flips that last while a key is held, the
// help file and the two maps between picker commands and picker kinds.
#include <algorithm>
#include <bit>

#include "app/cells/paint_cell_nav.h"
#include "app/document/script_manager.h"
#include "app/layers/layer_manager.h"
#include "app/layers/project_info.h"
#include "app/ui/backbone_requests.h"
#include "app/ui/brush_bitmap_manager.h"
#include "app/ui/canvas_preset_manager.h"
#include "app/ui/custom_picker_manager.h"
#include "app/ui/panes/pane.h"
#include "app/ui/shortcut_manager.h"
#include "app/ui/swatch_manager.h"
#include "app/ui/gradient_services.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_messages.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/error_report.h"
#include "framework/core/folder_ref.h"
#include "framework/core/relative_path.h"
#include "framework/core/shell_open.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/message_hub.h"
#include "platform/input_state.h"

namespace {

namespace answer_cmd {
inline constexpr CommandId kSetLayerOpacity = 0xB2DFA065u;
inline constexpr CommandId kSetLayerName = 0xB2DFA066u;
inline constexpr CommandId kTemporaryHFlip = 0xB2DFA0A0u;
inline constexpr CommandId kShowResizePanel = 0xB2DFA0B3u;
inline constexpr CommandId kShowNews = 0xB2DFA0D2u;
// CommandFromPickerKind adds a kind of 1 to 6 to this id, so the six ids up to 0xB2DFA0DD must
// stay in the order of the kinds.
inline constexpr CommandId kFirstPicker = 0xB2DFA0D7u;
inline constexpr CommandId kSetSymmetryAngle = 0xB2DFA168u;
inline constexpr CommandId kSetSymmetryAxes = 0xB2DFA169u;
inline constexpr CommandId kSetSymmetryCenter = 0xB2DFA16Au;
inline constexpr CommandId kAddGuidesAtPoint = 0xB2DFA189u;
// This id and kSavePerspective are the ends of a range: both answer handlers test for anything
// between them, so 0xB2DFA191 is taken as a save command too.
inline constexpr CommandId kSaveGuides = 0xB2DFA190u;
inline constexpr CommandId kSavePerspective = 0xB2DFA192u;
inline constexpr CommandId kSetSpecificLayerOpacity = 0xB2DFA1ADu;
inline constexpr CommandId kShowStringPrompt = 0xB2DFA1C6u;
inline constexpr CommandId kShowYesNoDialog = 0xB2DFA1CAu;
// The prompt answers send their converted number on under this id and the next; kSetSymmetryAngle
// and kSetSymmetryAxes name the prompts that asked.
inline constexpr CommandId kSetSymmetryAngleNow = 0xB2DFA1FAu;
inline constexpr CommandId kSetSymmetryAxesNow = 0xB2DFA1FBu;
}  // namespace answer_cmd

namespace answer_msg {
inline constexpr uint32_t kFrontPainting = 0xFF000005u;
inline constexpr uint32_t kCurrentLayer = 0xFF001004u;
inline constexpr uint32_t kLayerOpacity = 0xFF00100Eu;
inline constexpr uint32_t kLayerName = 0xFF00101Eu;
// One id serves both directions: TemporaryFlip reads the state with Ask and writes it with Tell.
inline constexpr uint32_t kFlipX = 0xFF001070u;
inline constexpr uint32_t kFlipY = 0xFF001071u;
inline constexpr uint32_t kCanvasResize = 0xFF001081u;
inline constexpr uint32_t kResolution = 0xFF001082u;
inline constexpr uint32_t kUnit = 0xFF001083u;
inline constexpr uint32_t kViewChange = 0xFF0010A0u;
inline constexpr uint32_t kViewChangeUI = 0xFF001146u;
inline constexpr uint32_t kContentAnswer = 0xFF00114Bu;
inline constexpr uint32_t kRestartPainting = 0xFF00116Du;
inline constexpr uint32_t kSymmetryCentre = 0xFF001182u;
inline constexpr uint32_t kGuidesAtPoint = 0xFF0011E5u;
}  // namespace answer_msg

// The questions the yes/no answers are matched on.
constexpr int32_t kRestartQuestion = static_cast<int32_t>(0xB2D05FE7u);
// Doubles as the dialog's title string: AskOpenContentQuestion sets it as the title and
// HandleYesNoAnswer recognises the answer by it, so the two uses must keep one value.
constexpr int32_t kContentQuestion = static_cast<int32_t>(0xB2D05FE1u);
constexpr int32_t kNewsQuestion = static_cast<int32_t>(0xB2D06106u);
// Must equal the title id that LoadScript gives its version question, or the answer to that
// question matches nothing here.
constexpr int32_t kScriptVersionQuestion = 129800;

constexpr uint32_t kContentQuestionText = 0xB2D05FE2u;
constexpr int32_t kContentConvertButton = static_cast<int32_t>(0xB2D05FE3u);
constexpr int32_t kContentKeepButton = static_cast<int32_t>(0xB2D05E10u);
constexpr int32_t kContentCancelButton = static_cast<int32_t>(0xB2D05E0Eu);
constexpr uint32_t kLayerChangeFailedText = 0xB2D05EF9u;
constexpr uint32_t kCategoryFailedText = 0xB2D05EE8u;
constexpr int32_t kCategoryTitleText = static_cast<int32_t>(0xB2D05F78u);
constexpr uint32_t kHelpFileText = 0xB2D05E02u;
constexpr uint32_t kHelpFailedText = 0xB2D05F08u;
// The folder of the installed resources, where the help file is looked for
// when the language folder has none.
constexpr uint32_t kResourceFolderText = 230u;

constexpr int32_t kResizePaneId = 150700;
// Both sides of a typed size are clamped to these limits before a resize is sent: 20 by 40000
// becomes 50 by 32000.
constexpr int32_t kMinPaintingSide = 50;
constexpr int32_t kMaxPaintingSide = 32000;

// The category commands and the managers whose collections they add to.
enum class CategoryOwner { kCanvasPresets, kPaperGrains, kCustomPickers, kSwatches, kStencils, kStickers,
                           kToolPresets, kBrushBitmaps, kPatterns, kGradients };
struct CategoryRow {
  CommandId id;
  CategoryOwner owner;
};
// A row makes its id a category command, but the name reaches a collection only if the switch in
// AddCategory has a case for the owner; stencils and stickers fall to its default.
constexpr CategoryRow kCategoryRows[] = {
    {0xB2DFA09Du, CategoryOwner::kCanvasPresets}, {0xB2DFA09Eu, CategoryOwner::kPaperGrains},
    {0xB2DFA0E1u, CategoryOwner::kCustomPickers}, {0xB2DFA0F3u, CategoryOwner::kSwatches},
    {0xB2DFA11Au, CategoryOwner::kStencils},      {0xB2DFA11Cu, CategoryOwner::kStickers},
    {0xB2DFA120u, CategoryOwner::kToolPresets},   {0xB2DFA121u, CategoryOwner::kBrushBitmaps},
    {0xB2DFA178u, CategoryOwner::kPatterns},      {0xB2DFA17Au, CategoryOwner::kGradients},
};

// The result points into the constant table, so it stays valid and is not to be freed; null means
// the id is no category command.
const CategoryRow* CategoryRowOf(CommandId id) {
  for (const CategoryRow& row : kCategoryRows) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

// The number a block holds under the key.
bool BlockValue(const vCArray<CTN4DialogCustomData>* block, int32_t key, int64_t* value) {
  const CTN4DialogCustomData* entry = FindCommandParameter(block, key);
  // A missing key leaves *value untouched, so a caller's starting value stands.
  if (entry == nullptr) return false;
  *value = entry->value;
  return true;
}

// Null when the sender is null or not a pane, which the answer handlers take as nothing to do. The
// block belongs to the pane and must not be used after the pane is gone.
const vCArray<CTN4DialogCustomData>* BlockOf(vCCmdTarget* sender) {
  CTN5Pane* prompt = dynamic_cast<CTN5Pane*>(sender);
  return prompt != nullptr ? &prompt->customData : nullptr;
}

// The virtual key whose key press gives the shortcut's key code; 0 for none.
uint32_t VirtualKeyOfKeyCode(int32_t key_code) {
  // Tested first, because a virtual key that has no key code could otherwise match a shortcut
  // without a key.
  if (key_code == 0) return 0;
  for (uint32_t key = 1; key < 256; ++key) {
    // The lowest matching virtual key wins if several give the same key code.
    if (KeyCodeFromVirtualKey(key) == key_code) return key;
  }
  return 0;
}

}  // namespace

bool IsCategoryCommand(CommandId id) { return CategoryRowOf(id) != nullptr; }

// The kind is the offset itself, so this undoes CommandFromPickerKind only when given the distance
// from kFirstPicker, not a whole command id. The range is not checked.
int32_t PickerKindFromCommand(int32_t offset) { return offset; }

// Kind 3 gives 0xB2DFA0DA. A kind outside 1 to 6 gives the first picker's command rather than an
// id that belongs to some other command.
CommandId CommandFromPickerKind(int32_t kind) {
  if (kind < 1 || kind > 6) return answer_cmd::kFirstPicker;
  return answer_cmd::kFirstPicker + static_cast<CommandId>(kind);
}

// ---- the answers as they arrive ----

ResultCode CTN3UIManager::CompleteStringPrompt(vCCmdTarget* sender, const vCString& text) {
  return HandleTextAnswer(sender, BlockOf(sender), text);
}

// The sender serves only to find the parameter block; the point itself comes in x and y.
ResultCode CTN3UIManager::CompletePointInput(vCCmdTarget* sender, int32_t x, int32_t y) {
  return HandlePointAnswer(BlockOf(sender), x, y);
}

// A sender that is not a pane is ignored, since the question is known only from the pane's title
// id.
ResultCode CTN3UIManager::CompleteYesNoDialog(vCCmdTarget* sender, int64_t answer) {
  CTN5Pane* prompt = dynamic_cast<CTN5Pane*>(sender);
  if (prompt == nullptr) return kResultSuccess;
  return HandleYesNoAnswer(prompt, static_cast<int32_t>(answer));
}

// ---- text ----

ResultCode CTN3UIManager::HandleTextAnswer(vCCmdTarget* sender, const vCArray<CTN4DialogCustomData>* block,
                                           const vCString& text) {
  (void)sender;
  // The block's purpose entry names the command that opened the prompt, and that command decides
  // how the text is read. Without a block or a purpose the text is dropped with success.
  int64_t asking = 0;
  if (block == nullptr || !BlockValue(block, kCustomDataPurpose, &asking)) return kResultSuccess;
  // AddCategory stores the id as a signed 32-bit number, so 0xB2DFA09D can arrive here as a
  // negative value; the cast brings back the unsigned id.
  const CommandId command = static_cast<CommandId>(asking);
  // The layer named in the block wins, so the answer reaches the layer it was asked for even if
  // another has become current. Without one the current layer is asked for, and 0 stands if no
  // answer comes.
  const auto layer_of_block = [&]() {
    int64_t layer = 0;
    if (BlockValue(block, kCustomDataSubject, &layer)) return static_cast<int32_t>(layer);
    int32_t current = 0;
    (void)ui_backbone::Ask(this, answer_msg::kCurrentLayer, &current);
    return current;
  };

  switch (command) {
    case answer_cmd::kSetLayerOpacity: {
      LayerPropertyParam record;
      record.index = layer_of_block();
      // Text is a whole percentage: 45 gives 0.45, 150 gives 1.0 and -5 gives 0.
      const float opacity = std::clamp(static_cast<float>(text.ToInt()) / 100.0f, 0.0f, 1.0f);
      record.SetFloat(opacity);
      const ResultCode sent = ui_backbone::Tell(this, answer_msg::kLayerOpacity, &record);
      if (sent != kResultSuccess) {
        // A refused change returns here, before the refresh and the recording, so a change that
        // did not happen is never recorded.
        ReportErrorText(sent, kLayerChangeFailedText);
        return kResultHandled;
      }
      if (CBackdrop* backdrop = dynamic_cast<CBackdrop*>(delegate_)) (void)backdrop->Refresh();
      // Recorded under the command that names its layer, with the index used above and the clamped
      // opacity, so the record does not depend on which layer is current later.
      RecordLayerProp(answer_cmd::kSetSpecificLayerOpacity, static_cast<uint32_t>(record.index), opacity);
      return kResultHandled;
    }
    case answer_cmd::kSetLayerName: {
      vCString name(text);
      LayerPropertyParam record;
      record.index = layer_of_block();
      // The record points at the local copy of the text, which lives only to the end of this case.
      record.object = &name;
      const ResultCode sent = ui_backbone::Tell(this, answer_msg::kLayerName, &record);
      if (sent != kResultSuccess) ReportErrorText(sent, kLayerChangeFailedText);
      return kResultHandled;
    }
    case answer_cmd::kSetSymmetryAngle: {
      // Degrees become a fraction of a full turn: 90 gives 0.25, 360 gives 1.0, and 400 is first
      // clamped to 360.
      float turns = static_cast<float>(std::clamp(text.ToInt(), 0, 360)) / 360.0f;
      // The command gets the address of a local split into two halves, so it must read the value
      // before ExecuteCommand returns.
      const int64_t address = ParamFromPointer(&turns);
      (void)ExecuteCommand(answer_cmd::kSetSymmetryAngleNow, ParamLow(address), ParamHigh(address), this, 0);
      return kResultHandled;
    }
    case answer_cmd::kSetSymmetryAxes: {
      // The count is kept within 2 to 12: 1 becomes 2 and 40 becomes 12.
      int32_t axes = std::clamp(text.ToInt(), 2, 12);
      const int64_t address = ParamFromPointer(&axes);
      (void)ExecuteCommand(answer_cmd::kSetSymmetryAxesNow, ParamLow(address), ParamHigh(address), this, 0);
      return kResultHandled;
    }
    default:
      break;
  }
  // An empty text is passed on as well: AddCategory answers an empty name by opening the prompt
  // again. It also reports its own failures, so its result is not needed.
  if (IsCategoryCommand(command)) {
    (void)AddCategory(command, text);
    return kResultHandled;
  }
  // Both flags are 0 for a name fresh from the prompt; HandleYesNoAnswer calls the same method
  // with one of them set. Unlike the cases above, this path ends in kResultSuccess, not
  // kResultHandled.
  if (command >= answer_cmd::kSaveGuides && command <= answer_cmd::kSavePerspective) {
    (void)PromptSaveSet(command, text, 0, 0);
  }
  return kResultSuccess;
}

// ---- points and sizes ----

ResultCode CTN3UIManager::HandlePointAnswer(const vCArray<CTN4DialogCustomData>* block, int32_t x, int32_t y) {
  // As with text, the block's purpose entry selects the command. The same two numbers are then a
  // point in the painting or a width and height.
  int64_t asking = 0;
  if (block == nullptr || !BlockValue(block, kCustomDataPurpose, &asking)) return kResultSuccess;
  const CommandId command = static_cast<CommandId>(asking);
  CProjectInfo* front = nullptr;
  // Fills front as well as returning it, so front may be read only after this has been called and
  // found not null. A failed request resets it to null.
  const auto front_painting = [&]() {
    if (ui_backbone::Ask(this, answer_msg::kFrontPainting, &front) != kResultSuccess) front = nullptr;
    return front;
  };

  if (command == answer_cmd::kAddGuidesAtPoint) {
    int32_t point[2] = {x, y};
    (void)ui_backbone::Tell(this, answer_msg::kGuidesAtPoint, point);
  } else if (command == answer_cmd::kSetSymmetryCenter) {
    // The call must come first in the condition, since it sets front. The size test keeps the
    // divisions below from dividing by zero.
    if (front_painting() == nullptr || front->width <= 0 || front->height <= 0) return kResultSuccess;
    // The centre is sent as a fraction of the painting: x 500 in a width of 2000 gives 0.25, and a
    // point outside lands on the nearest edge.
    float centre[2] = {
        std::clamp(static_cast<float>(x) / static_cast<float>(front->width), 0.0f, 1.0f),
        std::clamp(static_cast<float>(y) / static_cast<float>(front->height), 0.0f, 1.0f),
    };
    (void)ui_backbone::Tell(this, answer_msg::kSymmetryCentre, centre);
  } else if (command == answer_cmd::kShowResizePanel) {
    // -1 in either value means that no resize pane supplied one; the tests below rely on it.
    float resolution = -1.0f;
    int32_t unit = -1;
    if (const auto* values = dynamic_cast<const CResizePaneValues*>(GetPane(kResizePaneId))) {
      resolution = values->GetResizeResolution();
      unit = values->GetResizeUnit();
    }
    if (front_painting() == nullptr) return kResultSuccess;
    // With the size unchanged no resize is sent, just the resolution or unit that the pane
    // supplied and that differs from the painting's.
    if (x == front->width && y == front->height) {
      if (resolution != -1.0f && resolution != front->resolution) {
        (void)ui_backbone::Tell(this, answer_msg::kResolution, &resolution);
      }
      if (unit != -1 && unit != front->unit) (void)ui_backbone::Tell(this, answer_msg::kUnit, &unit);
      return kResultSuccess;
    }
    // The painting is scaled to the new size; the resolution and unit ride
    // in the record's two words the cells leave alone.
    CanvasResizeRecord request;
    request.newWidth = std::clamp(x, kMinPaintingSide, kMaxPaintingSide);
    request.newHeight = std::clamp(y, kMinPaintingSide, kMaxPaintingSide);
    // The float's bits are stored in the integer word, not its rounded value: -1.0 travels as
    // 0xBF800000. The reader must cast the bits back, and -1 still means no value.
    request.reserved[0] = std::bit_cast<int32_t>(resolution);
    request.reserved[1] = unit;
    request.stretch = 1;
    request.offsetX = 0;
    request.offsetY = 0;
    request.smoothing = 1;
    (void)ui_backbone::Tell(this, answer_msg::kCanvasResize, &request);
    if (CWidget* backdrop = dynamic_cast<CWidget*>(delegate_)) {
      backdrop->InvalidateRect(Rect{0, 0, backdrop->GetWidth(), backdrop->GetHeight()}, 1);
    }
  }
  return kResultSuccess;
}

// ---- yes or no ----

ResultCode CTN3UIManager::HandleYesNoAnswer(CTN5Pane* prompt, int32_t button) {
  if (prompt == nullptr) return kResultSuccess;
  // The title's string id identifies the question, so a dialog whose answer matters must be opened
  // with one of the ids tested here.
  const int32_t question = prompt->titleStringId;
  if (question == kRestartQuestion) {
    // Anything but button 1 counts as no, and the painting side is told in either case.
    SendToBackboneFlagged(answer_msg::kRestartPainting, this, button == 1 ? 1 : 0, 0);
    return kResultSuccess;
  }
  if (question == kContentQuestion) {
    // Buttons are renumbered for the receiver: 1 stays 1, 0 becomes 2, and any other value becomes
    // 0, the answer that chose neither.
    const int32_t answer = button == 1 ? 1 : button == 0 ? 2 : 0;
    SendToBackboneFlagged(answer_msg::kContentAnswer, this, answer, 0);
    return kResultHandled;
  }
  if (question == kNewsQuestion) {
    if (button != 1) return kResultSuccess;
    (void)ExecuteCommand(answer_cmd::kShowNews, 0, 0, this, 0);
    return kResultHandled;
  }
  // Dialogs about saving a set carry the command itself as their title id, so the id is read back
  // as a command.
  const CommandId command = static_cast<CommandId>(question);
  if (command >= answer_cmd::kSaveGuides && command <= answer_cmd::kSavePerspective) {
    // Any other button drops the question without calling PromptSaveSet.
    if (button != 1 && button != 0) return kResultSuccess;
    const CTN4DialogCustomData* name = prompt->FindCustomData(kCustomDataText);
    // A yes/no dialog has no typed text, so the name travels in its custom data, empty if the
    // entry is missing. Button 1 then sets the first flag and button 0 the second.
    const vCString text = name != nullptr ? name->text : vCString();
    (void)PromptSaveSet(command, text, button == 1 ? 1 : 0, button == 1 ? 0 : 1);
    return kResultSuccess;
  }
  if (question == kScriptVersionQuestion) {
    // Yes loads the same script again without asking; any other answer
    // gives the script up.
    if (button == 1) return LoadScript(nullptr, this, 1);
    if (CScriptManager* script = GetFrontScriptManager()) script->Stop();
  }
  return kResultSuccess;
}

// Puts the question without returning the answer, which HandleYesNoAnswer passes to the backbone
// as kContentAnswer. The result is success even if the dialog could not be shown.
ResultCode CTN3UIManager::AskOpenContentQuestion(uint32_t message) {
  (void)message;
  CTN3YesNoDialogSetup setup;
  setup.title_string_id = kContentQuestion;
  // The string marks its line breaks with @, which are turned into carriage returns before it is
  // shown.
  setup.message_text = LoadAppString(kContentQuestionText);
  (void)setup.message_text.Replace(vCString(u"@"), vCString(u"\r"));
  setup.first_button_label = kContentConvertButton;
  setup.second_button_label = kContentKeepButton;
  setup.third_button_label = kContentCancelButton;
  const int64_t address = ParamFromPointer(&setup);
  (void)ExecuteCommand(answer_cmd::kShowYesNoDialog, ParamLow(address), ParamHigh(address), this, 0);
  return kResultSuccess;
}

// ---- categories ----

ResultCode CTN3UIManager::AddCategory(CommandId id, const vCString& name) {
  // Runs in two passes for a command without a name: the first opens the prompt with the command
  // as its purpose, and HandleTextAnswer then calls again with the typed name.
  const CategoryRow* row = CategoryRowOf(id);
  if (row == nullptr) return kResultSuccess;
  if (name.IsEmpty()) {
    CTN3StringPromptSetup setup;
    setup.title_string_id = kCategoryTitleText;
    (void)AddDialogData(setup.custom_data, CTN4DialogCustomData(kCustomDataPurpose, static_cast<int32_t>(id), -1));
    const int64_t address = ParamFromPointer(&setup);
    (void)ExecuteCommand(answer_cmd::kShowStringPrompt, ParamLow(address), ParamHigh(address), this, 1);
    return kResultSuccess;
  }
  CTN3ResourceCollection* collection = nullptr;
  switch (row->owner) {
    case CategoryOwner::kPatterns:
      collection = pattern_manager_ != nullptr ? pattern_manager_->GetCollection() : nullptr;
      break;
    case CategoryOwner::kCustomPickers:
      collection = custom_picker_manager_ != nullptr ? custom_picker_manager_->GetCollection() : nullptr;
      break;
    case CategoryOwner::kToolPresets:
      collection = preset_manager_ != nullptr ? preset_manager_->GetToolPresetCollection(-1, 1) : nullptr;
      break;
    case CategoryOwner::kGradients:
      collection = GetGradientCollection();
      break;
    case CategoryOwner::kSwatches:
      collection = swatch_manager_ != nullptr ? swatch_manager_->GetCollection() : nullptr;
      break;
    case CategoryOwner::kCanvasPresets:
      collection = canvas_preset_manager_ != nullptr ? canvas_preset_manager_->GetPresetCollection() : nullptr;
      break;
    case CategoryOwner::kPaperGrains:
      collection = canvas_preset_manager_ != nullptr ? canvas_preset_manager_->GetGrainCollection() : nullptr;
      break;
    case CategoryOwner::kBrushBitmaps:
      collection = brush_bitmap_manager_ != nullptr ? brush_bitmap_manager_->GetCollection() : nullptr;
      break;
    default:
      // Those managers keep no collection yet.
      break;
  }
  // Null covers both a manager that does not exist and an owner without a case above; the name is
  // then dropped without a message.
  if (collection == nullptr) return kResultSuccess;
  // The collection keeps the name to one folder.
  const ResultCode added = collection->GetOrAddCategory(name, 1);
  if (added != kResultSuccess) ReportErrorText(added, kCategoryFailedText);
  return kResultSuccess;
}

// ---- the flips held by a key ----

ResultCode CTN3UIManager::TemporaryFlip(CommandId id) {
  // The loop below pumps messages, so a repeat of the held key can bring the command here again. A
  // nested call would take the flipped view for the original state and restore the wrong one.
  if (flip_guard_ != 0) return kResultSuccess;
  const CShortcutKeyData* shortcut = shortcut_manager_ != nullptr ? shortcut_manager_->FindShortcutForCommand(id) : nullptr;
  // The shortcut's key is what ends the flip, so a command without a shortcut does nothing.
  if (shortcut == nullptr) return kResultSuccess;
  // If no virtual key matches, this is 0 and the loop is skipped: the view flips and is restored
  // at once.
  const uint32_t key = VirtualKeyOfKeyCode(shortcut->key);
  CAppBase* app = GetApp();
  flip_guard_ = 1;
  SendToUIManagerFlagged(answer_msg::kViewChangeUI, this, 0, 0);
  const uint32_t flip = id == answer_cmd::kTemporaryHFlip ? answer_msg::kFlipX : answer_msg::kFlipY;
  int32_t previous = 0;
  (void)ui_backbone::Ask(this, flip, &previous);
  // The old state is kept apart and written back at the end, rather than flipped a second time, so
  // a change made meanwhile cannot leave the view reversed.
  int32_t flipped = previous == 0 ? 1 : 0;
  (void)ui_backbone::Tell(this, flip, &flipped);
  SendToBackboneFlagged(answer_msg::kViewChange, this, 0, 0);
  // The view stays flipped for as long as the key is held.
  while (app != nullptr && key != 0 && plat::IsAsyncKeyDown(key)) {
    // Pumping lets the program go on drawing and notice the key's release. A failure leaves the
    // loop rather than the method, so the flip is still undone.
    if (app->PumpMessage() != kResultSuccess) break;
  }
  // Key messages queued during the hold are thrown away before the last pump, and the guard is
  // cleared only after it, so leftover repeats cannot start another flip.
  if (app != nullptr) app->DiscardKeyMessages();
  (void)ui_backbone::Tell(this, flip, &previous);
  SendToBackboneFlagged(answer_msg::kViewChange, this, 1, 0);
  if (app != nullptr) (void)app->PumpMessage();
  flip_guard_ = 0;
  return kResultSuccess;
}

// ---- help ----

ResultCode CTN3UIManager::ShowHelpFile() {
  const vCString name = LoadAppString(kHelpFileText);
  if (name.IsEmpty()) {
    ShowErrorText(kResultResourceNotFound, kHelpFailedText);
    return kResultSuccess;
  }
  vCFolderRef language;
  vCFRef file;
  // Folder and name are joined without a separator, so the language folder's path has to end in
  // one.
  if (GetLanguageFolder(&language) == kResultSuccess) file.SetPath(language.GetPath() + name);
  // Also reached when there is no language folder, as the file then has no path yet.
  if (!file.Exists()) {
    const vCString resources = LoadStringById(kResourceFolderText);
    if (!resources.IsEmpty()) {
      vCString relative = resources;
      // The string separates its folders with colons: A:B becomes A\B, and the file is looked for
      // in that folder below the application's.
      relative.ReplaceChar(u':', u'\\');
      file.SetPath(GetAppFolderText(0) + relative + vCString(u"\\") + name);
    }
  }
  // The second place is not checked for the file; if it is missing there too, the failed opening
  // is what the user is told about.
  const ResultCode opened = ShellOpenRef(file, vCString());
  if (opened != kResultSuccess) ShowErrorText(opened, kHelpFailedText);
  return kResultSuccess;
}
