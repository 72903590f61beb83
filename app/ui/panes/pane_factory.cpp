// The pane factory, the open panes and the closed list: panes are made by id,
// opened (with the solo and toggle rules) and closed, and closed panes and
// other UI objects are deleted only at flush points, so that a pane may close
// itself from inside its own handlers.
#include "app/ui/panes/pane_factory.h"

#include "app/document/script_manager.h"

#include "app/ui/panes/add_to_category_dialog.h"
#include "app/ui/panes/bitmap_brush_designer_pane.h"
#include "app/ui/panes/canvas_controls.h"
#include "app/ui/panes/canvas_preset_pane.h"
#include "app/ui/panes/custom_colour_dialog.h"
#include "app/ui/panes/custom_picker_pane.h"
#include "app/ui/panes/documents_pane.h"
#include "app/ui/panes/floating_colour_picker.h"
#include "app/ui/panes/floating_precise_colour_pane.h"
#include "app/ui/panes/font_picker.h"
#include "app/ui/panes/gradient_collection_pane.h"
#include "app/ui/panes/gradient_pane.h"
#include "app/ui/panes/grain_pane.h"
#include "app/ui/panes/guide_set_manager_pane.h"
#include "app/ui/panes/installed_packages.h"
#include "app/ui/panes/package_creator.h"
#include "app/ui/panes/package_installer.h"
#include "app/ui/panes/guides_pane.h"
#include "app/ui/panes/layer_effects_pane.h"
#include "app/ui/panes/layer_pane.h"
#include "app/ui/panes/new_file_dialog.h"
#include "app/ui/panes/pattern_pane.h"
#include "app/ui/panes/pane.h"
#include "app/ui/panes/perspective_panel.h"
#include "app/ui/panes/playback_controls.h"
#include "app/ui/panes/precise_colour_pane.h"
#include "app/ui/panes/preset_pane.h"
#include "app/ui/panes/progress_panes.h"
#include "app/ui/panes/references_pane.h"
#include "app/ui/panes/resize_pane.h"
#include "app/ui/panes/sample_collection_pane.h"
#include "app/ui/panes/save_prompt.h"
#include "app/ui/panes/script_input_pane.h"
#include "app/ui/panes/script_player.h"
#include "app/ui/panes/brush_bitmap_pane.h"
#include "app/ui/panes/script_record_controls.h"
#include "app/ui/panes/script_recorder.h"
#include "app/ui/panes/script_saver.h"
#include "app/ui/panes/sticker_creator_dialog.h"
#include "app/ui/panes/sticker_pane.h"
#include "app/ui/panes/string_prompt.h"
#include "app/ui/panes/shadow_edit_pane.h"
#include "app/ui/panes/spray_variant_panel.h"
#include "app/ui/panes/stencil_pane.h"
#include "app/ui/panes/swatch_pane.h"
#include "app/ui/panes/tool_settings_pane.h"
#include "app/ui/panes/tool_picker.h"
#include "app/ui/panes/tracing_pane.h"
#include "app/ui/panes/transform_pane.h"
#include "app/ui/panes/warp_panel.h"
#include "app/ui/panes/yes_no_dialog.h"
#include "app/ui/pods/pod_colour_picker.h"
#include "app/ui/pods/pod_tool_picker.h"
#include "app/ui/toolbox/toolbox_panel.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_messages.h"
#include "framework/ui/app_base.h"

// RowOf halves this table, so the ids must stay in ascending order without duplicates. A count in
// kFactoryPaneCount larger than the list would leave zeros at the end and break that order. An
// id's position is also its index into FactoryTable::constructors. The rows are looked up afresh
// at each use, so a new id may be inserted in its sorted place. An id missing here cannot be
// registered or made.
const int32_t kFactoryPaneIds[kFactoryPaneCount] = {
    1000,    // CTN5SavePrompt
    2000,    // CTN3NewFile
    101000,  // CStringPrompt
    102000,  // CTN2ResizePane
    104000,  // CTN2CustomColour
    106000,  // CTN2Busy
    106500,  // CTN2Progress
    109200,  // CTN3PodToolPicker
    112181,  // CTN3PreciseColourPane
    113001,  // CTN3LayerPane
    118601,  // CTN3TracingPane
    119001,  // CTN3SwatchPane
    122000,  // CTN3SprayVariantPanel
    122120,  // CBlurDlg
    122121,  // CContrastDlg
    122122,  // CSimpleNoiseDialog
    122124,  // CUnMatteDlg
    122200,  // CTN3FloatingColourPicker
    122300,  // CTN3PodColourPicker
    124000,  // CTN3FrisketPane
    124100,  // CTN3StickerPane
    124200,  // CTN3RefsPane
    124300,  // CTN3CustomPickerPane
    124400,  // CTN3CanvasPane
    124500,  // CTN3GrainPane
    124700,  // CTN3KeyboardShortcutsPane
    124800,  // CTN3YesNoDialog
    124820,  // CTN3AssignShortcutDialog
    124850,  // CTN3ShadowEditPane
    124900,  // CTN3PreferencesPane
    127500,  // CTN3About
    128000,  // CTN3CanvasMoverPane
    128100,  // CTN3News
    128200,  // CTN3AddPresetDialog
    128300,  // CTN3CustomPresetIconCreator
    128500,  // CTN3DropDialog
    128600,  // CTN3StickerCreatorDialog
    128800,  // CTN3PSBrushImportPane
    129000,  // CTN3PackageInstaller
    129100,  // CTN3PackageCreator
    129300,  // CTN3InstalledPackages
    129500,  // CMLStringPrompt
    129700,  // CTN3ScriptRecordControls
    129750,  // CTN3ScriptRecorder
    129800,  // CTN3ScriptPlayer
    129850,  // CTN3PlaybackControls
    129900,  // CTN3ScriptSaver
    140250,  // CTN3FloatingPreciseColourPane
    140300,  // CTN3ScriptInputPane
    150200,  // CTN3ToolSettingsPane
    150250,  // CTN4GradientPane
    150550,  // CTN4ToolboxPanel
    150800,  // CTN4PointInputPane
    150850,  // CTN4CanvasControls
    150900,  // CTN4AddToCategoryDialog
    150950,  // CTN4PatternPane
    151000,  // CTN4PSGradientImportPane
    151010,  // CTN4GradientCollectionPane
    151100,  // CTN4StylusPropertyPane
    151150,  // CTN4StylusControlPane
    151200,  // CTN4LayerCanvasControls
    151250,  // CTN4SymmetryPuck
    151350,  // CTN4SampleCollectionPane
    151600,  // CTN4FontPicker
    155100,  // CTN5GuidesPane
    155200,  // CTN5PerspectiveToolPanel
    155300,  // CTN5GuideSetManagerPane
    155500,  // CTN5BitmapBrushDesignerPane
    155600,  // CTN5DocumentsPane
    155700,  // CTN5ToolPicker
    155750,  // CTN5BrushBitmapPane
    155800,  // CTN5PresetPane
    155900,  // CTN5LayerEffectsPane
    156000,  // CTN5WarpToolPanel
    156100,  // CTN5TransformPane
};

namespace {

// OpenPane shows this text when Show or Dismiss answers anything but success.
constexpr uint32_t kPaneNotShownText = 0xB2D05ED8u;
// Set-up value that CloseOrPromptToSave hands to the save prompt in place of closing the document
// itself.
constexpr int32_t kCloseDocumentAction = 6;

// Each instance is a plain function whose address fits a slot of the constructors table. P needs a
// constructor without arguments and must derive from CTN5Pane. The pane comes back without its
// widgets: CreatePane calls Create later and can still change configuration fields in between.
template <typename P>
CTN5Pane* Make() {
  return new P();
}

// The script the UI manager loaded goes to the player it makes.
void HandScriptToPlayer(CTN5Pane* pane, vCCmdTarget* script) {
  // The script is handed in for good, because CreatePane has already cleared its own pointer to
  // it. Both casts must succeed for the player to take it. If the pane is of another class, or the
  // script is not a CScriptManager, the script is destroyed here so that it does not leak. A null
  // script does nothing, since a cast of null gives null.
  auto* player = dynamic_cast<CTN3ScriptPlayer*>(pane);
  auto* manager = dynamic_cast<CScriptManager*>(script);
  if (player != nullptr && manager != nullptr) {
    player->TakeScript(manager);
  } else if (script != nullptr) {
    script->destroy(1);
  }
}

// The classes registered so far, by row of the table. The panes built in this
// library are there from the start.
struct FactoryTable {
  // A null row means that no class is registered for the id, as for CBlurDlg until
  // RegisterPaneClass fills its row. CreatePane then answers null.
  PaneConstructor constructors[kFactoryPaneCount] = {};
  // The table's constructor sets this to HandScriptToPlayer, and RegisterScriptPlayerHandover can
  // replace it. While it is null, CreatePane leaves a waiting script where it is.
  ScriptPlayerHandover handover = nullptr;
  FactoryTable();
};

// Binary search over kFactoryPaneIds. For example, 2000 answers row 1, while 2500 falls between
// row 1 (2000) and row 2 (101000), so low passes high and the answer is -1. Callers must test for
// -1 before they index with the result, unless the id is known to be in the table.
int32_t RowOf(int32_t pane_id) {
  int32_t low = 0;
  int32_t high = kFactoryPaneCount - 1;
  while (low <= high) {
    const int32_t mid = (low + high) / 2;
    if (kFactoryPaneIds[mid] == pane_id) return mid;
    if (kFactoryPaneIds[mid] < pane_id) {
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  return -1;
}

// Runs once, on the first call of Table(). The rows are used as indexes without a test, so every
// id named here must have an entry in kFactoryPaneIds. A new built-in pane therefore needs both
// its id in that table and a line here. The order of the lines does not matter, because each finds
// its own row.
FactoryTable::FactoryTable() {
  constructors[RowOf(kSavePromptPaneId)] = &Make<CTN5SavePrompt>;
  constructors[RowOf(kBusyPaneId)] = &Make<CTN2Busy>;
  constructors[RowOf(kProgressPaneId)] = &Make<CTN2Progress>;
  constructors[RowOf(kStringPromptPaneId)] = &Make<CStringPrompt>;
  constructors[RowOf(kScriptInputPaneId)] = &Make<CTN3ScriptInputPane>;
  constructors[RowOf(kToolPickerPaneId)] = &Make<CTN3PodToolPicker>;
  constructors[RowOf(kColourPickerPaneId)] = &Make<CTN3PodColourPicker>;
  constructors[RowOf(toolbox_panel::kPaneId)] = &Make<CTN4ToolboxPanel>;
  constructors[RowOf(kYesNoDialogPaneId)] = &Make<CTN3YesNoDialog>;
  constructors[RowOf(layer_pane::kPaneId)] = &Make<CTN3LayerPane>;
  constructors[RowOf(CTN3ToolSettingsPane::kPaneId)] = &Make<CTN3ToolSettingsPane>;
  constructors[RowOf(CTN4FontPicker::kPaneId)] = &Make<CTN4FontPicker>;
  constructors[RowOf(CTN3PreciseColourPane::kPaneId)] = &Make<CTN3PreciseColourPane>;
  constructors[RowOf(kFloatingColourPickerPaneId)] = &Make<CTN3FloatingColourPicker>;
  constructors[RowOf(tracing_pane::kPaneId)] = &Make<CTN3TracingPane>;
  constructors[RowOf(references_pane::kPaneId)] = &Make<CTN3RefsPane>;
  constructors[RowOf(CTN5TransformPane::kPaneId)] = &Make<CTN5TransformPane>;
  constructors[RowOf(CTN5DocumentsPane::kPaneId)] = &Make<CTN5DocumentsPane>;
  constructors[RowOf(CTN5GuidesPane::kPaneId)] = &Make<CTN5GuidesPane>;
  constructors[RowOf(CTN5LayerEffectsPane::kPaneId)] = &Make<CTN5LayerEffectsPane>;
  constructors[RowOf(kNewFilePaneId)] = &Make<CTN3NewFile>;
  constructors[RowOf(resize_pane::kPaneId)] = &Make<CTN2ResizePane>;
  constructors[RowOf(canvas_controls::kPaneId)] = &Make<CTN4CanvasControls>;
  constructors[RowOf(add_to_category::kPaneId)] = &Make<CTN4AddToCategoryDialog>;
  constructors[RowOf(gradient_pane::kPaneId)] = &Make<CTN4GradientPane>;
  constructors[RowOf(swatch_pane::kPaneId)] = &Make<CTN3SwatchPane>;
  constructors[RowOf(sticker_pane::kPaneId)] = &Make<CTN3StickerPane>;
  constructors[RowOf(brush_bitmap_pane::kPaneId)] = &Make<CTN5BrushBitmapPane>;
  constructors[RowOf(sample_collection_pane::kPaneId)] = &Make<CTN4SampleCollectionPane>;
  constructors[RowOf(canvas_preset_pane::kPaneId)] = &Make<CTN3CanvasPane>;
  constructors[RowOf(grain_pane::kPaneId)] = &Make<CTN3GrainPane>;
  constructors[RowOf(pattern_pane::kPaneId)] = &Make<CTN4PatternPane>;
  constructors[RowOf(preset_pane::kPaneId)] = &Make<CTN5PresetPane>;
  constructors[RowOf(custom_picker_pane::kPaneId)] = &Make<CTN3CustomPickerPane>;
  constructors[RowOf(gradient_collection_pane::kPaneId)] = &Make<CTN4GradientCollectionPane>;
  constructors[RowOf(bitmap_brush_designer::kPaneId)] = &Make<CTN5BitmapBrushDesignerPane>;
  constructors[RowOf(stencil_pane::kPaneId)] = &Make<CTN3FrisketPane>;
  constructors[RowOf(tool_picker::kPaneId)] = &Make<CTN5ToolPicker>;
  constructors[RowOf(warp_panel::kPaneId)] = &Make<CTN5WarpToolPanel>;
  constructors[RowOf(guide_sets::kPaneId)] = &Make<CTN5GuideSetManagerPane>;
  constructors[RowOf(package_creator::kPaneId)] = &Make<CTN3PackageCreator>;
  constructors[RowOf(package_installer::kPaneId)] = &Make<CTN3PackageInstaller>;
  constructors[RowOf(installed_packages::kPaneId)] = &Make<CTN3InstalledPackages>;
  constructors[RowOf(perspective_panel::kPaneId)] = &Make<CTN5PerspectiveToolPanel>;
  constructors[RowOf(floating_precise::kPaneId)] = &Make<CTN3FloatingPreciseColourPane>;
  constructors[RowOf(custom_colour::kPaneId)] = &Make<CTN2CustomColour>;
  constructors[RowOf(script_player::kPaneId)] = &Make<CTN3ScriptPlayer>;
  constructors[RowOf(playback_controls::kPaneId)] = &Make<CTN3PlaybackControls>;
  constructors[RowOf(shadow_edit::kPaneId)] = &Make<CTN3ShadowEditPane>;
  constructors[RowOf(sticker_creator::kPaneId)] = &Make<CTN3StickerCreatorDialog>;
  constructors[RowOf(spray_variant::kPaneId)] = &Make<CTN3SprayVariantPanel>;
  constructors[RowOf(record_controls::kPaneId)] = &Make<CTN3ScriptRecordControls>;
  constructors[RowOf(script_recorder::kPaneId)] = &Make<CTN3ScriptRecorder>;
  constructors[RowOf(script_saver::kPaneId)] = &Make<CTN3ScriptSaver>;
  handover = &HandScriptToPlayer;
}

// The local static is built on first use. A registration that runs while another file's globals
// are being initialised thus meets a table already holding the built-in classes, and the
// constructor cannot overwrite it afterwards.
FactoryTable& Table() {
  static FactoryTable table;
  return table;
}

// Compares addresses and does not look into the item, so it also works for an object that is being
// destroyed. In a list of base pointers the match relies on the base part starting at the object's
// own address.
template <typename T>
void RemoveAll(vCArray<T*>& list, const void* item) {
  // Going backwards, a removal shifts just the entries already checked, so duplicates standing
  // side by side are all found.
  for (int32_t i = list.count - 1; i >= 0; --i) {
    if (list.data[i] == item) list.RemoveAt(i);
  }
}

}  // namespace

// Tells whether the id has a row, not whether a class is registered for it. GetPaneClass can still
// answer null for such an id.
bool IsFactoryPaneId(int32_t pane_id) { return RowOf(pane_id) >= 0; }

// Replaces whatever constructor the row held, a built-in one included, and a null constructor
// makes the id unavailable again. The change counts for panes made later; one already open stays
// as it is.
ResultCode RegisterPaneClass(int32_t pane_id, PaneConstructor constructor) {
  const int32_t row = RowOf(pane_id);
  if (row < 0) return kResultBadParameter;
  Table().constructors[row] = constructor;
  return kResultSuccess;
}

// Null stands both for an unknown id and for a known id without a class.
PaneConstructor GetPaneClass(int32_t pane_id) {
  const int32_t row = RowOf(pane_id);
  return row >= 0 ? Table().constructors[row] : nullptr;
}

void RegisterScriptPlayerHandover(ScriptPlayerHandover handover) { Table().handover = handover; }
ScriptPlayerHandover GetScriptPlayerHandover() { return Table().handover; }

// ---- finding and making panes ----

CTN5Pane* CTN3UIManager::GetPane(int32_t pane_id, vCCmdTarget* target, int32_t create, CWidget* parent) {
  // Searches the open panes alone. A pane moved to the closed list is no longer found, so its id
  // can be opened anew while the old object still waits for deletion. The target and parent matter
  // just when a pane is made: one already open comes back with those it has.
  for (int32_t i = 0; i < panes_.count; ++i) {
    CTN5Pane* pane = panes_.data[i];
    if (pane != nullptr && pane->GetPaneId() == pane_id) return pane;
  }
  return create != 0 ? CreatePane(pane_id, target, parent) : nullptr;
}

CTN5Pane* CTN3UIManager::CreatePane(int32_t pane_id, vCCmdTarget* target, CWidget* parent) {
  // Keeps one open pane per id, also for callers that come here directly. The defaulted create
  // argument of GetPane must be 0, or the two functions would call each other without end.
  if (CTN5Pane* open = GetPane(pane_id)) return open;
  const PaneConstructor make = GetPaneClass(pane_id);
  if (make == nullptr) return nullptr;
  CTN5Pane* pane = make();
  if (pane == nullptr) return nullptr;
  // These fields must be set after the constructor, which fills in its own values, and before
  // Create, which builds the content from resource paneId.
  if (pane_id == kStickerPaneId) {
    pane->paneId = kStickerPaneId;
    pane->panelStateId = kStickerPanelStateKey;
    pane->hasOptionsButton = 1;
  } else if (pane_id == kScriptPlayerPaneId && pending_script_ != nullptr) {
    if (const ScriptPlayerHandover handover = GetScriptPlayerHandover()) {
      // The member is cleared before the call because the script changes hands here. Otherwise
      // SetScriptForPlayer could destroy it later, or the next player could be given it again.
      vCCmdTarget* script = pending_script_;
      pending_script_ = nullptr;
      handover(pane, script);
    }
  }
  // Create gets zeros as set-up words; the real ones reach the pane through Show in OpenPane. The
  // pane enters panes_ once Create has succeeded, and if either step fails it is deleted at once,
  // without passing through the closed list.
  if (pane->Create(target, parent, 0, 0) != kResultSuccess || panes_.Add(pane) != kResultSuccess) {
    pane->destroy(1);
    return nullptr;
  }
  return pane;
}

void CTN3UIManager::SetScriptForPlayer(vCCmdTarget* script) {
  // Without this test, setting the same script again would destroy it and then keep a pointer to
  // the deleted object.
  if (pending_script_ == script) return;
  // The manager owns the waiting script until a player takes it, so a replaced one is destroyed
  // here. Passing null just drops it.
  if (pending_script_ != nullptr) pending_script_->destroy(1);
  pending_script_ = script;
}

// ---- opening ----

ResultCode CloseSoloPane(CTN3UIManager* manager) {
  if (manager == nullptr) return kResultSuccess;
  manager->DismissPopupPane();
  CTN3PanelStateManager* panels = manager->GetPanelStateManager();
  CTN5Pane* solo = panels != nullptr ? panels->GetSoloPane() : nullptr;
  // Without a solo pane nothing is flushed, and panes closed earlier keep waiting.
  if (solo == nullptr) return kResultSuccess;
  (void)solo->Dismiss(0, 1, 0);
  // A solo pane that did not end its solo mode as it went must not stay the
  // solo pane: the next opening would dismiss it again.
  panels->EndSolo(solo, 0);
  // The flush has to come last: it may delete the solo pane, which EndSolo still receives as an
  // argument. Dismiss is asked not to animate, so no fade has to run out first.
  return manager->FlushClosedPanes();
}

// Failures are reported to the user as texts, and every path answers success, so a caller cannot
// learn from the result whether the pane opened.
ResultCode CTN3UIManager::OpenPane(int32_t pane_id, int32_t setup_value, int32_t setup_record, vCCmdTarget* target,
                                   int32_t toggle, CWidget* parent) {
  // The floating colour picker leaves an open solo pane standing. Any other pane closes it first,
  // unless keep_solo_ was set beforehand.
  if (pane_id != kFloatingColourPickerPaneId && keep_solo_ == 0) CloseSoloPane(this);
  // keep_solo_ holds for a single opening. It is cleared even when the pane opened is the colour
  // picker, which did not need it.
  keep_solo_ = 0;
  // Looked up after CloseSoloPane, because the flush in there may delete the very pane that an
  // earlier lookup would have returned.
  CTN5Pane* pane = GetPane(pane_id, target, 1, parent);
  if (pane == nullptr) {
    ShowErrorText(kResultCreateFailed, ui_text::kPaneNotMade);
    return kResultSuccess;
  }
  // Show can pump messages, so a second request may arrive while the first is still under way. It
  // is dropped, even with toggle set.
  if (pane->showing != 0) return kResultSuccess;
  const bool shown = pane->IsShowingForOpen();
  ResultCode result = kResultSuccess;
  if (shown && toggle == 0) return kResultSuccess;
  if (shown) {
    // When toggling a shown pane away, the two set-up words become its result. A set-up value of
    // 1000 with record 0 thus dismisses it with 1000, the OK result.
    result = pane->Dismiss(1, 1, JoinParam(setup_value, setup_record));
  } else {
    // Without a target the manager itself receives the pane's messages. A show cancelled by Setup
    // answers 0, so it brings up no error text below.
    result = pane->Show(1, 1, setup_value, setup_record, target != nullptr ? target : this);
  }
  if (result != kResultSuccess) ShowErrorText(kResultCreateFailed, kPaneNotShownText);
  return kResultSuccess;
}

// With toggle 0, a second call while the pane shows leaves it open.
ResultCode CTN3UIManager::OpenNewFilePane() { return OpenPane(kNewFilePaneId, 0, 0, nullptr, 0, nullptr); }

ResultCode CTN3UIManager::CloseOrPromptToSave() {
  // The backbone writes its answer through the address of this local, sent as two 32-bit halves.
  // The message must therefore be handled before the send returns. If nothing is written, the 0
  // stands and the painting counts as unmodified.
  int32_t modified = 0;
  const int64_t answer = ParamFromPointer(&modified);
  const ResultCode asked = SendToBackbone(ui_msg::kPaintingModified, this, ParamLow(answer), ParamHigh(answer));
  if (!IsSuccess(asked)) return asked;
  // The document stays open on this path; closing it is left to the prompt, which learns of it
  // from the set-up value.
  if (modified != 0) return OpenPane(kSavePromptPaneId, kCloseDocumentAction, 0, nullptr, 0, nullptr);
  SendToBackboneFlagged(ui_msg::kCloseFrontDocument, this, 0, 0);
  return kResultSuccess;
}

// ---- closing and the closed list ----

ResultCode CTN3UIManager::ClosePane(CTN5Pane* pane) {
  // Moves the pane from the open list to the closed list and deletes nothing, so a pane may call
  // this from its own handlers. FlushClosedPanes deletes it later. A pane that is not in the open
  // list is not queued, but its hide areas and its hidden entry are still dropped.
  bool found = false;
  for (int32_t i = panes_.count - 1; i >= 0; --i) {
    if (panes_.data[i] == pane) {
      panes_.RemoveAt(i);
      found = true;
    }
  }
  if (found && pane != nullptr) {
    bool queued = false;
    // DeferDelete may have queued the same pane already, and a second entry would delete it twice
    // at the flush.
    for (int32_t i = 0; i < closed_panes_.count; ++i) queued = queued || closed_panes_.data[i] == pane;
    if (!queued) closed_panes_.Add(pane);
  }
  // The manager owns the hide areas, so each one is deleted as it leaves the list. An area left
  // behind would keep pointing at a pane that is soon deleted.
  for (int32_t i = hide_areas_.count - 1; i >= 0; --i) {
    CTN3PanelHideData* area = hide_areas_.data[i];
    if (area != nullptr && area->pane == pane) {
      hide_areas_.RemoveAt(i);
      delete area;
    }
  }
  RemoveAll(hidden_panes_, pane);
  return kResultSuccess;
}

// Queues any UI object, not just panes. It does not take a pane out of panes_; ClosePane does
// that.
ResultCode CTN3UIManager::DeferDelete(CTN3UIBaseObject* object) {
  if (object == nullptr) return kResultSuccess;
  // Queued twice it would be deleted twice.
  for (int32_t i = 0; i < closed_panes_.count; ++i) {
    if (closed_panes_.data[i] == object) return kResultSuccess;
  }
  // When the list cannot grow, the object has not been queued and its hide areas are untouched, so
  // it stays the caller's to delete.
  const ResultCode added = closed_panes_.Add(object);
  if (added != kResultSuccess) return added;
  for (int32_t i = hide_areas_.count - 1; i >= 0; --i) {
    CTN3PanelHideData* area = hide_areas_.data[i];
    // The object need not be a pane, so the two are compared as bare addresses.
    if (area != nullptr && static_cast<const void*>(area->pane) == static_cast<const void*>(object)) {
      hide_areas_.RemoveAt(i);
      delete area;
    }
  }
  RemoveAll(hidden_panes_, object);
  return kResultSuccess;
}

ResultCode CTN3UIManager::FlushClosedPanes() {
  if (closed_panes_.count == 0) return kResultSuccess;
  // Inside a nested pump a handler up the stack (a button held, a slider
  // dragged) may still be using the widgets of a pane closed under it; the
  // list waits for a flush at the top level.
  if (const CAppBase* app = GetApp(); app != nullptr && app->NestedPumpDepth() > 0) return kResultSuccess;
  // Take the list first: a destructor that queues or flushes meets an empty
  // list, and what it queues waits for the next flush.
  vCArray<CTN3UIBaseObject*> closed(static_cast<vCArray<CTN3UIBaseObject*>&&>(closed_panes_));
  // The loop runs over the local list, so entries that destructors add to or remove from
  // closed_panes_ do not disturb it. For the same reason an object in this list must not be
  // deleted by another's destructor, as its entry here would remain.
  for (int32_t i = 0; i < closed.count; ++i) {
    if (closed.data[i] != nullptr) closed.data[i]->destroy(1);
  }
  closed.Free();
  return kResultSuccess;
}

// Drops every pointer to the pane from the manager's lists without deleting the pane itself.
// Unlike ClosePane it queues nothing and also clears the closed list, which suits a pane whose
// deletion is already under way.
void CTN3UIManager::ForgetPane(CTN5Pane* pane) {
  RemoveAll(panes_, pane);
  RemoveAll(closed_panes_, pane);
  RemoveAll(hidden_panes_, pane);
  // These entries are records that name the pane they belong to, so RemoveAll, which compares list
  // pointers, cannot be used on them.
  for (int32_t i = hidden_widgets_.count - 1; i >= 0; --i) {
    if (hidden_widgets_.data[i].pane == pane) hidden_widgets_.RemoveAt(i);
  }
  for (int32_t i = hide_areas_.count - 1; i >= 0; --i) {
    CTN3PanelHideData* area = hide_areas_.data[i];
    if (area != nullptr && area->pane == pane) {
      hide_areas_.RemoveAt(i);
      delete area;
    }
  }
  // The panel-state manager keeps pane pointers of its own, such as the solo pane, and has to let
  // go of them as well.
  if (panel_state_manager_ != nullptr) panel_state_manager_->ForgetPane(pane);
}

// On success the manager owns the area and deletes it when its pane is closed, queued for deletion
// or forgotten. On failure it remains the caller's.
ResultCode CTN3UIManager::AddHideArea(CTN3PanelHideData* area) {
  if (area == nullptr) return kResultBadParameter;
  return hide_areas_.Add(area);
}

// Holds the pointer without owning the pane. The same pane may be added more than once, since
// RemoveAll later takes out every entry.
ResultCode CTN3UIManager::AddHiddenPane(CTN5Pane* pane) {
  if (pane == nullptr) return kResultBadParameter;
  return hidden_panes_.Add(pane);
}
