#pragma once
// CTN3UIManager: the hub of the drawn user interface. The application makes
// exactly one, gives it the main backdrop as its delegate, initialises it and
// deletes it at exit. It owns the UI-side managers, the sound effects, the pane
// lists, its own string table and UI resource file, keeps the register of every
// UI object (managers and panes), passes each message it receives on to its
// delegate and to the registered objects, and runs every command.
//
// A message reaches, in this order: the delegate; the UI manager's own case;
// the registered objects from the most recently registered to the first, until
// one answers 2. Broadcasts may nest (a handler sends another message), and
// objects may register or unregister from inside a handler: an object removed
// while any broadcast runs only has its entry emptied, and empty entries are
// dropped by the outermost walk alone, so no walk ever sees its entries move.
// Main thread only.
#include <cstdint>

#include "app/layers/layer_services.h"
#include "app/ui/collection_services.h"
#include "app/ui/stencil_ui_services.h"
#include "app/ui/sticker_services.h"
#include "app/ui/command_table.h"
#include "app/ui/drop_manager.h"
#include "app/ui/script_loading.h"
#include "app/ui/ui_base_object.h"
#include "app/ui/ui_managers.h"
#include "framework/core/array.h"
#include "framework/core/cmd_target.h"
#include "framework/core/file_stream.h"
#include "framework/core/folder_ref.h"
#include "framework/core/geometry.h"
#include "framework/core/path.h"
#include "framework/core/resource_file.h"
#include "framework/core/result_codes.h"
#include "framework/core/string_table.h"
#include "framework/core/wide_string.h"

class CDocument;
class CKDWSound;
class CImage;
class CScriptManager;
class CTN3BubbleAnnotationData;
class CTN3SpotlightData;
class CTextList;
class CTN4DialogCustomData;
class CTN5Pane;
class CTN3PackageFile;
class CTN3ToolTip;
class vCProgress;

// What loading a stencil, ruler or guide is given and gives back.
struct StencilLoadRequest {
  vCStream* stream = nullptr;  // the open file; null while it is to be chosen
  int32_t kind = 0;            // 0 stencil, 1 ruler, 2 guide
  int32_t x = -2;              // the canvas point; -2, -2 for none
  int32_t y = -2;
  vCCmdTarget* stencil = nullptr;  // out
  vCString name;
};

// Four-character codes of the layout modes.
inline constexpr uint32_t kLayoutPods = 0x706F6473u;  // 'pods'
inline constexpr uint32_t kLayoutTray = 0x74726179u;  // 'tray'

// The message string id of a failed command's result: the application's text
// 1010000 + code for the framework's codes 1 to 31, else the result itself.
uint32_t CommandResultStringId(ResultCode result);

// Part of the application's string (the global table); empty when the
// string is missing (its text begins with "%%").
vCString LoadAppString(uint32_t id, int32_t part = 0);

// The folder of the chosen language, which the application's resource loading
// chose; 6 without an application object.
ResultCode GetLanguageFolder(vCFolderRef* folder);

// The number of symmetry axes after "Add Symmetry Axis" (add 1) or "Remove
// Symmetry Axis" (add 0): rotations step by one, mirrors by two, never below
// two nor above twelve; other types keep the number.
int32_t NextSymmetryAxes(int32_t type, int32_t axes, int32_t add);

// The colour picker kind of "Use HLS Picker" (offset 0) to "Use Tint / Tone
// Picker" (offset 6), and back: a kind outside 1 to 6 gives "Use HLS Picker".
int32_t PickerKindFromCommand(int32_t offset);
// The "Add ... Category" commands.
bool IsCategoryCommand(CommandId id);
CommandId CommandFromPickerKind(int32_t kind);

class CTN3UIManager : public vCCmdTarget, public CUICommandDispatch {
 public:
  static constexpr uint32_t kFirstToolId = 4900;
  static constexpr int32_t kMaxModalEnds = 100;

  CTN3UIManager();
  ~CTN3UIManager() override;
  CTN3UIManager(const CTN3UIManager&) = delete;
  CTN3UIManager& operator=(const CTN3UIManager&) = delete;

  // ---- start-up and shutdown ----
  // Persisted values, toolbox, settings, sounds, UI resources, managers and the
  // layout; the first failure ends it with its result.
  ResultCode Initialise();
  virtual ResultCode LoadUIResources();
  // Makes every manager still missing, in a fixed order, initialising each right
  // after it is made; 24 when one cannot be made or its initialisation fails.
  ResultCode CreateManagers();
  ResultCode CreateStartupPanes();
  // Takes the interface down once (later calls answer 0 at once); always 0.
  ResultCode Shutdown();

  // ---- the register of UI objects ----
  // 6 for none; an object already registered stays once. 0.
  ResultCode RegisterUIObject(CTN3UIBaseObject* object);
  // 6 for none; 0 also when the object is not registered.
  ResultCode UnregisterUIObject(CTN3UIBaseObject* object);
  const vCArray<CTN3UIBaseObject*>& GetRegister() const { return register_; }
  int32_t GetBroadcastDepth() const { return broadcast_depth_; }

  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                           int32_t set) override;

  // ---- commands ----
  // Sends the pre-command notice, routes the id by its signed value to one of
  // the three handlers and reports a result other than 0 and 2 once. Always 0.
  ResultCode ExecuteCommand(CommandId id, int32_t low, int32_t high, vCCmdTarget* sender, int32_t reserved);
  // The same for the canvas, layers and tools below, which know this
  // manager only as their command dispatch: the parameter travels as the
  // command's two words.
  ResultCode ExecuteCommand(uint32_t commandId, int64_t parameter, int64_t parameter2, vCCmdTarget* target) override;
  // The index (0 to 26) of an id exempt from the notice; else the notice's send
  // result.
  int32_t PrepareCommand(CommandId id);
  // The three handlers. The main and tool handlers run the named and internal
  // commands; the stream handler runs the seven commands that import from a
  // stream record and does nothing (0) for any other id.
  virtual ResultCode RunMainCommand(CommandId id, vCCmdTarget* sender);
  virtual ResultCode RunToolCommand(CommandId id, int32_t low, int32_t high, vCCmdTarget* sender);
  ResultCode RunStreamCommand(CommandId id, int32_t low, int32_t high) override;

  // ---- opening files ----
  // Files from the drop manager: dropped on a window, or (startup 1) named on
  // the command line. One painting, package or script alone opens, installs
  // or plays; otherwise every painting opens and the pictures are imported
  // (startup) or offered to the drop dialog; missing files and files of no
  // known kind are passed over without a word. Nothing before start-up has
  // finished, nor for a drop while a modal pane is open. 0 (also when a
  // painting failed to open: the open reports it).
  ResultCode HandleDroppedFiles(vCArray<vCFRef*>& files, int32_t startup);
  // "CID_ShowDropDialog" with the dropped pictures: the drop dialog lets the
  // user choose what becomes of them; where the program has none, each
  // becomes a new painting, as the command line's do.
  ResultCode ImportDroppedImages(const vCArray<vCFRef*>* images);
  // A new painting of the picture's size (at least 50 x 50) holding it.
  ResultCode CreatePaintingFromImage(CImage* image, const vCString& name, vCProgress* progress, float resolution);

  // ---- file and resource commands (file_commands.cpp; an open stream or a
  // file, or none to ask the user) ----
  // A picture as a new painting, a Photoshop file as a document.
  virtual ResultCode ImportFile(vCCmdTarget* sender, vCFRef* file);
  // A picture as a new layer over the current one.
  virtual ResultCode ImportImageToLayer(vCStream* stream);
  // The picture of the stream as a new layer above the current one, named
  // as given (empty: as the picture's own); a picture that cannot be read is
  // reported and nothing is added.
  ResultCode AddImageLayerFromStream(vCStream* stream, const vCString& name);
  virtual ResultCode LoadTracingImage(vCStream* stream);
  virtual ResultCode LoadCustomPicker(vCStream* stream);
  // A stencil, ruler or guide; 6 without a request.
  virtual ResultCode LoadStencil(StencilLoadRequest* request);
  // The Photoshop brush import pane for a brush file the user chooses.
  virtual ResultCode ImportBrushFile();
  // A gradient file the user chooses into the collection: the program's own
  // read at once, a Photoshop one through its import pane (given the value).
  virtual ResultCode ImportPhotoshopGradients(vCCmdTarget* collection, int32_t value);
  // What the save prompt interrupted, after its answer (0xFF000021 saved,
  // 0xFF000022 not saved, 0xFF000023 cancelled).
  virtual ResultCode ContinueAfterSavePrompt(uint32_t message, int64_t action);

  // ---- texts ----
  // The UI string table's text of the id (part 0); empty without a table or
  // when the text is missing (begins with "%%").
  vCString LoadStringById(uint32_t id) const;
  // Takes a table made by Create (the UI resources load it).
  void SetStringTable(vCStringTable* table);
  vCStringTable* GetStringTable() const { return string_table_; }
  // The shared text list of the id (or name) from the UI resource file, the
  // application's pool first; null when there is none.
  CTextList* LoadUITextList(int32_t id);
  CTextList* LoadUITextListByName(const vCString& name);

  // ---- interface state ----
  // 'pods' or 'tray' (any other value is 'pods'); nothing when unchanged or
  // while the panels are hidden. With refresh the backdrop redraws.
  ResultCode SetLayoutMode(uint32_t mode, int32_t refresh);
  uint32_t GetLayoutMode() const { return layout_mode_; }
  // Set while solo mode or the clear-canvas mode hides the panels.
  int32_t GetPanelsHidden() const { return panels_hidden_; }
  void SetPanelsHidden(int32_t hidden) { panels_hidden_ = hidden != 0 ? 1 : 0; }
  // The pod manager and the workbench, made on first use; null when memory
  // runs out. The setters take one in place of the one made on first use.
  CTN3PodManager* GetPodManager();
  CTN4Workbench* GetWorkbench();
  void SetPodManager(CTN3PodManager* manager);
  void SetWorkbench(CTN4Workbench* workbench);
  // The main backdrop's area less the workbench's bars when they show in the
  // main window, else less the pod bar when it shows; all 0 without a backdrop.
  Rect GetViewRect() const;
  // The painting tool that the move, perspective and warp tools stand for:
  // those three are never remembered, and stored as the last other tool
  // remembered (the oil brush when none was). Any other tool is stored as it is.
  void RememberPaintTool(int32_t tool_id);
  int32_t ToolToStore(int32_t tool_id) const;

  // ---- prompts (ui_prompts.cpp) ----
  // A one-button message through the yes/no dialog; 0.
  ResultCode ShowMessagePrompt(vCString text);
  // "Save Guides", "Save Grid" and "Save Perspective": without a name, or when
  // asked again, the name prompt (which answers this command); with the save
  // flag the set is saved under the name; else a saved set of the same name
  // (letter case aside) brings up the replace prompt and any other name is
  // saved. Another command saves nothing. 0 or the prompt's result.
  ResultCode PromptSaveSet(CommandId command, const vCString& name, int32_t save, int32_t ask_again);
  // The guide set manager pane; failures are reported; 0.
  ResultCode ShowGuideSetManager(int64_t parameter);
  // A stylus-state file the user picks, read into or written from the
  // backbone's states; failures are reported; 0.
  ResultCode LoadStylusStates();
  ResultCode SaveStylusStates();
  // Stores the lighting mode and announces a change with kUILightingMode.
  void SetUILightingMode(int32_t mode);
  int32_t GetUILightingMode() const { return ui_lighting_mode_; }
  int32_t GetSoundSwitch() const { return sound_switch_; }
  void SetSoundSwitch(int32_t on) { sound_switch_ = on != 0 ? 1 : 0; }
  uint32_t GetInterfaceTint() const { return interface_tint_; }
  int32_t GetTabletFlag(int32_t which) const { return tablet_flags_[which != 0 ? 1 : 0]; }
  int32_t GetSwatchDisplayMode() const { return swatch_display_mode_; }
  uint32_t GetCurrentToolId() const { return current_tool_id_; }
  int32_t IsShutDown() const { return shut_down_; }

  // ---- the delegate and the members ----
  void SetDelegate(vCCmdTarget* backdrop) { delegate_ = backdrop; }
  vCCmdTarget* GetDelegate() const { return delegate_; }
  CKDWSound* GetSound() const { return sound_; }
  CTN3PersistencyManager* GetPersistencyManager() const { return persistency_manager_; }
  // Takes the manager in place of the one Initialise would make.
  void SetPersistencyManager(CTN3PersistencyManager* manager);
  CTN3FileLocationManager* GetFileLocationManager() const { return file_location_manager_; }
  CTN4Toolbox* GetToolbox() const { return toolbox_; }
  CTN3CanvasPresetManager* GetCanvasPresetManager() const { return canvas_preset_manager_; }
  CTN3PresetManager* GetPresetManager() const { return preset_manager_; }
  CTN4PatternManager* GetPatternManager() const { return pattern_manager_; }
  CTN5BrushBitmapManager* GetBrushBitmapManager() const { return brush_bitmap_manager_; }
  CTN3StencilLibrary* GetStencilLibrary() const { return stencil_library_; }
  CTN3ReferenceManager* GetReferenceManager() const { return reference_manager_; }
  CTN2CursorManager* GetCursorManager() const { return cursor_manager_; }
  CTN3DropManager* GetDropManager() const { return drop_manager_; }
  CTN3CustomPickerManager* GetCustomPickerManager() const { return custom_picker_manager_; }
  const vCArray<CTN5Pane*>& GetPaneList() const { return panes_; }

  CTN3PanelStateManager* GetPanelStateManager() const { return panel_state_manager_; }
  CTN3MenuManager* GetMenuManager() const { return menu_manager_; }
  CTN3ShortcutManager* GetShortcutManager() const { return shortcut_manager_; }
  // Takes the manager in place of the one CreateManagers would make and load.
  void SetShortcutManager(CTN3ShortcutManager* manager);
  // Takes the toolbox (deleting the one before); Initialise makes its own.
  void SetToolbox(CTN4Toolbox* toolbox);
  CTN3SwatchManager* GetSwatchManager() const { return swatch_manager_; }
  CTN3FrisketManager* GetFrisketManager() const { return frisket_manager_; }
  int32_t GetLargeLayerDisplay() const { return large_layer_display_; }
  int32_t GetColourPickerMode() const { return colour_picker_mode_; }
  // Panes show and go with a fade or transition while this is on.
  int32_t GetPaneAnimation() const { return pane_animation_; }
  void SetPaneAnimation(int32_t on) { pane_animation_ = on != 0 ? 1 : 0; }
  // A script loaded for the player, owned until the player pane takes it.
  void SetScriptForPlayer(vCCmdTarget* script);
  vCCmdTarget* GetScriptForPlayer() const { return pending_script_; }

  // ---- the pane factory and the pane lists (pane_factory.cpp) ----
  // The open pane with the id; when none is open and create is set, the
  // factory's (CreatePane); else null.
  CTN5Pane* GetPane(int32_t pane_id, vCCmdTarget* target = nullptr, int32_t create = 0, CWidget* parent = nullptr);
  // The pane factory: the open pane with the id, or a new one built for the
  // target under the parent and added to the open panes; null for an id the
  // factory does not make or a pane that cannot be made.
  virtual CTN5Pane* CreatePane(int32_t pane_id, vCCmdTarget* target, CWidget* parent);
  // Finds or makes the pane and shows it with the set-up words; with toggle a
  // showing pane is dismissed instead. Any open panel-solo pane is dismissed
  // first, except for the floating colour picker or when the keep-solo flag
  // is set; every opening clears that flag. Always 0: a pane that cannot be
  // made, shown or dismissed is reported to the user.
  ResultCode OpenPane(int32_t pane_id, int32_t setup_value, int32_t setup_record, vCCmdTarget* target,
                      int32_t toggle, CWidget* parent);
  // The new-painting pane 2000, for the UI manager; 0.
  ResultCode OpenNewFilePane();
  // "File Close": the save prompt (pending action 6) for a painting with
  // unsaved changes, else the front painting closes. 0, or the failure of the
  // changes query.
  ResultCode CloseOrPromptToSave();
  // Spares the panel-solo pane at the next opening.
  void SetKeepSolo() { keep_solo_ = 1; }
  int32_t GetKeepSolo() const { return keep_solo_; }
  // The pane leaves the open panes (queued once for deletion when it was
  // among them) and its hide areas and hidden-pane entries go. 0.
  ResultCode ClosePane(CTN5Pane* pane);
  // Queues any UI object for deletion at the next flush; an object already
  // queued stays queued once. 0, or 5 when the list cannot grow.
  ResultCode DeferDelete(CTN3UIBaseObject* object);
  // Deletes every queued object, in the order queued; inside a nested pump
  // (NestedPumpDepth above 0) it leaves them queued for a later flush. 0.
  ResultCode FlushClosedPanes();
  const vCArray<CTN3UIBaseObject*>& GetClosedList() const { return closed_panes_; }
  const vCArray<CTN3PanelHideData*>& GetHideAreas() const { return hide_areas_; }
  const vCArray<CTN5Pane*>& GetHiddenPanes() const { return hidden_panes_; }
  // A pane being deleted leaves every list that names it.
  void ForgetPane(CTN5Pane* pane);
  // Queues a hide area (owned from here on) and hides a pane under the pen.
  ResultCode AddHideArea(CTN3PanelHideData* area);
  ResultCode AddHiddenPane(CTN5Pane* pane);

  // ---- services of the panes and prompts ----
  // The panels that were open when the program last ran, at start: docked
  // into the workbench when it is in use, else opened.
  ResultCode RestoreOpenPanes();
  // Each of the rest does nothing and answers 0 while panes, prompts and
  // sticker sheets do not exist.
  // ---- panels under the pen (ui_stroke_hiding.cpp) ----
  // A panel's area (owned from here on) clipped to the view; kept for the
  // stroke unless nothing of it is left. 6 for none.
  ResultCode QueuePanelHide(CTN3PanelHideData* record);
  // One of the workbench's bars for the stroke; 6 for no widget.
  ResultCode AddStrokeWidget(CWidget* widget, const Rect& rect);
  // The pods, panels and bars at the point (edges included) hide.
  void HideUnderPoint(int32_t x, int32_t y);
  // The stroke ended: everything hidden during it shows again, and the
  // stroke's records go.
  void ShowHiddenPanels();
  void ClearHideRecords();
  // The floating sticker sheets (floating_sticker_sheets.cpp), each pane
  // 119200 of the open panes named by its sheet's GUID: the parameter is the
  // address of the 16 GUID bytes (a StickerSheetSummary begins with them).
  vCCmdTarget* FindFloatingStickerSheet(int64_t sheet);
  // The single tool tip (panes/tool_tip.h), made on first use. A text
  // beginning with "%%" (a missing string) or an empty one shows nothing;
  // while the tip shows, a new text replaces its own at once. A command's tip
  // is the command's text of the interface's strings, else the application's
  // string of that id (tips of the panes name those). Hiding closes a tip
  // that shows and lets the interface take one tick; without one it forgets
  // the control whose tip counts as shown, as the tip does when it closes.
  virtual ResultCode ShowToolTip(const vCString& text);
  virtual ResultCode ShowCommandToolTip(CommandId command);
  virtual ResultCode HideToolTip(int32_t flag);
  CTN3ToolTip* GetToolTip() const { return tool_tip_; }
  // Milliseconds the pointer rests on a control before its tip shows.
  int32_t GetToolTipDelay() const { return tool_tip_delay_; }
  // Dismisses the pane popped up from a menu bar when it is shown.
  virtual void DismissPopupPane();
  // Dismissed without fade; the pane then goes with the closed panes.
  void CloseFloatingStickerSheet(int64_t sheet);
  // The pane of the sheet brought back, or made for the sheet the sticker
  // manager finds (reported when it finds none or cannot load it).
  void ShowFloatingStickerSheet(int64_t sheet);

  // ---- prompt answers, categories, flips and help (ui_prompt_answers.cpp) ----
  // The answers of the string, point and yes/no prompts. The answering
  // prompt is a pane whose custom data is the parameter block its set-up
  // carried; a yes/no prompt keeps its set-up's title string id as the id of
  // its question. 2 when the answer goes no further.
  ResultCode CompleteStringPrompt(vCCmdTarget* sender, const vCString& text);
  ResultCode CompletePointInput(vCCmdTarget* sender, int32_t x, int32_t y);
  ResultCode CompleteYesNoDialog(vCCmdTarget* sender, int64_t answer);
  // Finishes the command the block names under its asking-command key;
  // nothing without a block or that key.
  ResultCode HandleTextAnswer(vCCmdTarget* sender, const vCArray<CTN4DialogCustomData>* block,
                              const vCString& text);
  ResultCode HandlePointAnswer(const vCArray<CTN4DialogCustomData>* block, int32_t x, int32_t y);
  // Button 1, 0 or 2: the prompt's first, second and third.
  ResultCode HandleYesNoAnswer(CTN5Pane* prompt, int32_t button);
  // Whether to open a painting's content: asked through the yes/no prompt,
  // answered to the layers with 0xFF00114B.
  ResultCode AskOpenContentQuestion(uint32_t message);
  // A category command: without a name the name prompt, with one the
  // category ('/', '\' and '.' each turned into '-') found or made in the
  // command's collection. Failures are reported; 0.
  ResultCode AddCategory(CommandId id, const vCString& name);
  // The view flipped while the command's key is held, then put back as it
  // was. 0.
  ResultCode TemporaryFlip(CommandId id);
  // The help file with the system's opener; a failure is shown. 0.
  ResultCode ShowHelpFile();

  // ---- the file commands (file_commands.cpp) ----
  // Saves the front painting, asking for a file for save-as or a painting
  // without one (a given file is taken as it is). 2 when the user cancelled,
  // 6 without a front painting; failures are shown and answer 0.
  virtual ResultCode SaveDocument(int32_t save_as, vCFRef* file);
  // Opens a painting: the given file, else the pending one, else one the
  // user chooses. Failures are shown; a painting that failed to open is
  // discarded. 0 or 2.
  virtual ResultCode OpenDocument(vCFRef* file);
  // The flattened painting to a file the user chooses.
  virtual ResultCode ExportImage();
  // One layer (channels 1: its four channel images) to a file the user chooses.
  virtual ResultCode ExportLayer(int32_t layer_index, vCFRef* file, int32_t channels);
  // A resource package (the path, or one the user chooses) goes to the
  // package installer pane once its header has been checked, and while the
  // program has no such pane it is read and installed at once: failures are
  // reported naming the file, and so is the end of the installation. 0, or
  // what the installer answered.
  virtual ResultCode InstallPackageFile(const vCString* path);
  // The collections of the installed kinds rescan their folders, and the
  // panes that show them refresh.
  struct CollectionRescan {
    int32_t kind = 0;
    int64_t value = 0;  // the tool's select command for presets (kind 2)
  };
  virtual void RescanCollections(const vCArray<CollectionRescan>& entries);
  // Loads a script (the file, the pending one, or one the user chooses) for
  // playback on the front painting, asking first when it is newer than the
  // program unless told to skip the question. 1 without a front painting, 0
  // while a script records or plays, 24 when no reader can be made.
  virtual ResultCode LoadScript(vCFRef* file, vCCmdTarget* sender, int32_t skip_question);
  // A new reader for each script loaded.
  virtual CTN3ScriptReader* MakeScriptReader();
  CTN3ScriptReader* GetScriptReader() const { return script_reader_; }
  // The stencil manager makes a ruler at the request's point (-1, -1 without
  // one), kept in the request; 6 without a stencil manager.
  ResultCode CreateRulerAtPoint(StencilLoadRequest* request);

  // ---- script recording (script_recording.cpp) ----
  // The script manager of the first document, or null.
  virtual CScriptManager* GetFrontScriptManager();
  // The same while it records, else null.
  CScriptManager* GetRecordingScriptManager();
  // A plain command by its name; the view commands that are never recorded
  // leave nothing.
  void RecordCommand(CommandId id);
  void RecordCommandUInt32(CommandId id, uint32_t value);
  void RecordCommandInt32(CommandId id, int32_t value);
  void RecordCommandReal(CommandId id, float value);
  void RecordCommandPixel(CommandId id, uint32_t colour);
  void RecordCommandFlag(CommandId id, int32_t flag);
  void RecordLayerTwoOp(CommandId id, uint32_t a, uint32_t b);
  void RecordLayerProp(CommandId id, uint32_t index, float value);

  // ---- services of script playback and the script panes ----
  // Runs a command of a script's embedded data block by its name (letter
  // case aside) with the block's data: only the commands that read their
  // data from a stream run; any other name answers 0 at once.
  ResultCode RunStreamCommandByName(const vCString& name, vCStream* data);
  // The script input pane with the prompt and the items to choose from; a
  // pane that cannot be shown is reported and the paused script goes on as
  // it was. 0.
  ResultCode ShowScriptInputPane(const vCString& text, const vCArray<void*>& items);
  // Tells the UI objects of a script event (0xFF00117C). 0.
  virtual ResultCode NotifyScriptEvent(int64_t value);
  // A note of the playing script in a bubble pane of its own over the
  // canvas; a waiting note holds the front painting's script in its wait for
  // a pane until the bubble closes. 6 without a record or a front painting's
  // script, 24 without memory; a bubble that cannot be made is reported (0).
  virtual ResultCode ShowBubbleAnnotation(const CTN3BubbleAnnotationData* note);
  // The spotlight of a script annotation on the canvas: a ring of the colour
  // around the circle of that size at the canvas point, held until it is
  // faded out; the fade takes half a second. Both 0.
  virtual ResultCode StartCanvasHighlight(Vec2 point, float size, uint32_t colour);
  virtual ResultCode EndCanvasHighlight();
  // The spotlight editor of a recording, started from the request (one
  // editor at a time: a second request starts the one there again); one
  // that cannot be made or started is reported and goes. 0.
  ResultCode ShowSpotlightEditor(const CTN3SpotlightData* request);
  CTN3UIBaseObject* GetSpotlightEditor() const { return spotlight_editor_; }
  // A closed editor is let go: destroyed at the next flush of closed panes.
  void ReleaseSpotlightEditor(CTN3UIBaseObject* editor);
  // The object the record controls leave with the UI manager while they
  // record, owned from here on; Release destroys it. 0.
  void SetRecordingObject(vCCmdTarget* object);
  vCCmdTarget* GetRecordingObject() const { return recording_object_; }
  ResultCode ReleaseRecordingObject();

  // ---- the settings file (settings_file.cpp) ----
  // Writes every settings record to the file (full: the whole set written at
  // close and quit, once until the mark is cleared; 0: a snapshot). The file
  // is written whole beside its place and then takes it, so a failed write
  // leaves the previous file. 6 without a file (an empty reference included:
  // no per-user folder), 0 when the store is off, else the first failure.
  virtual ResultCode WriteSettings(vCFRef* file, int32_t full);
  // Reads the settings file (empty name) or the named file of the per-user
  // folder and applies the UI manager's records: 0; 2 without a file; 16 for
  // a record that does not fit (those before it stay applied).
  virtual ResultCode ReadSettings(const vCString& name);
  // The per-stylus tool states of the settings file go to the backbone.
  ResultCode ReadStylusStates();
  int32_t GetSettingsWritten() const { return settings_written_; }
  void ClearSettingsWritten() { settings_written_ = 0; }
  // The tool a painting tool stands in for while a passing tool (move, zoom,
  // colour sampler) is current; -1 for none.
  void SetRememberedToolId(int32_t tool_id) { remembered_tool_id_ = tool_id; }
  int32_t GetRememberedToolId() const { return remembered_tool_id_; }
  // The unit the size entries last chose; kept with the settings.
  void SetRememberedUnit(int32_t unit) { remembered_unit_ = unit; }
  int32_t GetRememberedUnit() const { return remembered_unit_; }
  // The main window's size to restore it to.
  void SetRestoreSize(int32_t width, int32_t height) {
    main_window_width_ = width;
    main_window_height_ = height;
  }
  void GetRestoreSize(int32_t* width, int32_t* height) const {
    *width = main_window_width_;
    *height = main_window_height_;
  }
  uint32_t GetLastUpdateCheck() const { return last_update_check_; }
  void SetLastUpdateCheck(uint32_t seconds) { last_update_check_ = seconds; }
  int32_t GetPreciseColourMode() const { return precise_colour_mode_; }
  void SetPreciseColourMode(int32_t mode) { precise_colour_mode_ = mode; }

  // ---- errors shown to the user ----
  // The application's error message with the text of the string id; the
  // framework's report where there is no application object.
  void ShowErrorText(ResultCode code, uint32_t text_id);
  // The same for a file that could not be opened or read: what happened (the
  // string id's text, else the English one), then the file's name.
  static void ShowFileErrorText(ResultCode code, uint32_t text_id, const char16_t* english, const vCString& path);
  // The framework's report with the text of the string id.
  void ReportErrorText(ResultCode code, uint32_t text_id);

 protected:
  // Calls every registered object with the message, last registered first,
  // until one answers 2.
  void Broadcast(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set);
  // Calls every registered object with the message, first registered first.
  void NotifyInOrder(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set);

 private:
  // The backbone's front document, or null.
  CDocument* FrontDocument() const;
  // The view, panel and application commands (view_commands.cpp) and the
  // colour, resource and drawing-aid ones (aid_commands.cpp): 1 with the
  // command's result set when the id is one of theirs, else 0.
  int32_t RunViewCommand(CommandId id, vCCmdTarget* sender, ResultCode* result);
  int32_t RunAidCommand(CommandId id, vCCmdTarget* sender, ResultCode* result);
  // Opens the address a UI string holds; a failure shows the other string.
  ResultCode OpenWebPage(uint32_t address_id, uint32_t failure_id);
  // OpenDocument, which also tells what the backbone answered the open (2
  // when nothing was asked of it).
  ResultCode OpenDocumentAnswering(vCFRef* file, ResultCode* opened);
  // The file an open or import works on: the one given, else the pending
  // one (then forgotten), else the user's choice at the location. 0 with the
  // file, 2 when the user cancelled, else the failure; reported is set when
  // the failure has already been shown.
  ResultCode TakeFileToOpen(const vCFRef* file, int32_t location, vCFRef* chosen, bool* reported);
  // One record of the settings file the UI manager applies itself: 0, or
  // the failure that ends the reading.
  ResultCode ApplySettingsRecord(uint32_t record_tag, const uint8_t* payload, int64_t size);
  // The message table's own cases. Answers 1 when the message ends there, with
  // its result in *result.
  int32_t HandleOwnCase(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set,
                        ResultCode* result);
  void AnnounceCurrentTool(int32_t low, int32_t high);
  // The tool id's select-tool command, kNoCommand outside the tools.
  static CommandId ToolIdToCommand(int64_t tool_id);
  void CloseModalWidgets();
  void ReportResourceFailure(uint32_t text_id);
  ResultCode CreateSound();
  // Copies a persisted record into value when it is present; answers whether it was.
  bool ReadPersisted(uint32_t record_id, void* value, int32_t size) const;

  vCCmdTarget* delegate_ = nullptr;
  vCStringTable* string_table_ = nullptr;
  // What the resource collections, the sticker manager and the stencils'
  // handling ask of the UI manager, answered while it lives.
  CTN3CollectionServices collection_services_{this};
  CTN3StickerServices sticker_services_{this};
  CTN3StencilUIServices stencil_services_{this};
  vCFile ui_file_;
  ResourceFileIndex* ui_index_ = nullptr;

  vCArray<CTN3UIBaseObject*> register_;
  // How many broadcasts are walking the register, nested ones included.
  int32_t broadcast_depth_ = 0;
  int32_t shut_down_ = 0;

  CTN3ReferenceManager* reference_manager_ = nullptr;
  CTN3PersistencyManager* persistency_manager_ = nullptr;
  CTN3MenuManager* menu_manager_ = nullptr;
  CTN2CursorManager* cursor_manager_ = nullptr;
  CTN3FileLocationManager* file_location_manager_ = nullptr;
  CTN3PanelStateManager* panel_state_manager_ = nullptr;
  CTN3ShortcutManager* shortcut_manager_ = nullptr;
  CTN3DropManager* drop_manager_ = nullptr;
  CTN3PodManager* pod_manager_ = nullptr;
  CKDWSound* sound_ = nullptr;
  CTN3PresetManager* preset_manager_ = nullptr;
  CTN3FrisketManager* frisket_manager_ = nullptr;
  CTN3CustomPickerManager* custom_picker_manager_ = nullptr;
  CTN3CanvasPresetManager* canvas_preset_manager_ = nullptr;
  CTN3SwatchManager* swatch_manager_ = nullptr;
  CTN4PatternManager* pattern_manager_ = nullptr;
  CTN3StencilLibrary* stencil_library_ = nullptr;
  CTN5BrushBitmapManager* brush_bitmap_manager_ = nullptr;
  CTN4Workbench* workbench_ = nullptr;
  CTN4Toolbox* toolbox_ = nullptr;

  CTN3UIBaseObject* spotlight_editor_ = nullptr;
  vCCmdTarget* recording_object_ = nullptr;
  vCCmdTarget* pending_script_ = nullptr;
  CTN3ToolTip* tool_tip_ = nullptr;
  CTN3ScriptReader* script_reader_ = nullptr;
  CStickerImportDlg* sticker_import_dialog_ = nullptr;
  // The package dropped or opened last, kept while its reinstall question
  // waits for an answer, and what tells the user how it went.
  CTN3PackageFile* dropped_package_ = nullptr;
  vCCmdTarget* package_report_ = nullptr;

  vCArray<CTN5Pane*> panes_;
  vCArray<CTN3UIBaseObject*> closed_panes_;
  // The file an open, import or script load takes without asking; emptied
  // once taken.
  vCFRef last_used_folder_;
  vCArray<vCString> settings_strings_;

  uint32_t current_tool_id_ = kFirstToolId;
  int32_t main_window_width_ = 1280;
  int32_t main_window_height_ = 1024;
  int32_t tablet_flags_[2] = {0, 0};
  uint32_t interface_tint_ = 0xFFD3FF4Cu;
  int32_t kept_value_1_ = 0;
  int32_t kept_value_2_ = 1;
  int32_t swatch_display_mode_ = 0;
  int32_t large_layer_display_ = 0;
  int32_t sound_switch_ = 1;
  int32_t tool_tip_delay_ = 500;

  vCArray<CTN3PanelHideData*> hide_areas_;
  vCArray<CTN5Pane*> hidden_panes_;
  vCArray<HiddenPanelWidget> hidden_widgets_;
  vCArray<StrokeWidgetRecord> stroke_widgets_;
  vCArray<CWidget*> hidden_stroke_widgets_;

  // The values the settings file keeps for the interface, and for program-wide
  // switches whose owners keep none of their own yet.
  int32_t settings_written_ = 0;
  int32_t remembered_tool_id_ = -1;
  int32_t remembered_unit_ = 0;
  int32_t colour_picker_kind_ = 0;
  int32_t precise_colour_mode_ = 2;
  int32_t window_state_word_ = 0;
  uint32_t last_update_check_ = 0;
  int32_t kept_value_h_ = 0;
  int32_t kept_value_l_ = 0;
  int32_t touch_input_switch_ = 1;
  int32_t press_and_hold_switch_ = 0;
  // While the owners write their records: the stream, and whether the UI
  // objects have written theirs.
  vCStream* settings_stream_ = nullptr;
  int32_t owners_written_ = 0;

  uint32_t layout_mode_ = 0;
  int32_t panels_hidden_ = 0;
  int32_t ui_lighting_mode_ = 0;
  int32_t keep_solo_ = 0;
  int32_t colour_picker_mode_ = 0;
  int32_t pane_animation_ = 1;
  // Set while a temporary flip waits for its key.
  int32_t flip_guard_ = 0;
};
