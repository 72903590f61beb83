#pragma once
// CKDWBackbone: the application's hub for documents, tools and the
// application-wide managers. The application makes one during start-up,
// publishes it as the program-wide backbone (the receiver of every command
// target's SendToBackbone), initialises it, runs its Tick once a tick after
// start-up and deletes it at exit after the UI manager.
//
// Every message that reaches HandleMessage is first looked up among the ids
// the backbone answers itself; then, unless the application is quitting, it
// passes down a fixed chain of members (the transform overlay, the documents,
// the renderer, the sticker manager, the current tool, the filter plug-in
// manager, the gradients, the texture fill), the first non-zero answer ending
// it; a command or notice (set 1) that none answers goes on to the UI
// manager.
//
// It also keeps the tools (made by the tool factory, tool_factory.h), the
// per-stylus tool states (stylus_states.cpp) and the airbrush wheel value,
// applied to the current tool at most every 20 ms. Its own messages are
// those of the documents and files (backbone_documents.cpp: settings, save,
// open, new, export, print, undo, canvas size, recent files, the restart
// painting and generations) and of the tools, colours and settings
// (backbone_settings.cpp); it is the painting file's host.
//
// Main thread only.
#include <cstdint>

#include "app/canvas/renderer.h"
#include "app/core/painting_area.h"
#include "app/core/menu_lists.h"
#include "app/core/print_manager.h"
#include "app/core/texture_fill.h"
#include "app/core/transfer_manager.h"
#include "app/core/transform_overlay.h"
#include "app/document/document_manager.h"
#include "app/document/document_services.h"
#include "app/document/gradient_manager.h"
#include "app/document/painting_file.h"
#include "app/document/sticker_manager.h"
#include "framework/core/array.h"
#include "framework/core/cmd_target.h"
#include "framework/core/colour_record.h"
#include "framework/core/folder_ref.h"
#include "framework/core/mem_file.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"
#include "framework/text/font_list.h"

class CImage;
class CProjectInfo;
class CTimer;
class CTN3Renderer;
class CToolBase;
struct CanvasResizeRecord;
class vCStream;

// Messages the backbone answers or sends.
namespace backbone_msg {
inline constexpr uint32_t kBackdropBuilt = 0xFF000001u;
inline constexpr uint32_t kApplySettings = 0xFF000002u;        // a CProjectInfo
inline constexpr uint32_t kSave = 0xFF000003u;                 // a CProjectInfo naming the target
inline constexpr uint32_t kOpen = 0xFF000004u;                 // a CProjectInfo naming the file
inline constexpr uint32_t kFrontDescription = 0xFF000005u;     // 0: into a CProjectInfo*
inline constexpr uint32_t kExportImage = 0xFF000006u;          // a vCFRef or none
inline constexpr uint32_t kUndo = 0xFF000007u;
inline constexpr uint32_t kRedo = 0xFF000008u;
inline constexpr uint32_t kPrint = 0xFF000009u;
inline constexpr uint32_t kPaintingModified = 0xFF00000Du;
inline constexpr uint32_t kModifiedWord = 0xFF00000Eu;         // an int32
inline constexpr uint32_t kStrokeEnded = 0xFF000011u;
inline constexpr uint32_t kToolEnabled = 0xFF000012u;          // an int32
inline constexpr uint32_t kPressureBias = 0xFF000028u;         // a float
inline constexpr uint32_t kToolSecondParameter = 0xFF000029u;  // a float
inline constexpr uint32_t kTracingImageSet = 0xFF00002Du;
inline constexpr uint32_t kTracingFitModeSet = 0xFF000032u;
inline constexpr uint32_t kNoTool = 0xFF00003Au;
inline constexpr uint32_t kCurrentToolId = 0xFF00003Bu;        // 0: into an int32
inline constexpr uint32_t kCanvasResize = 0xFF001081u;         // a CanvasResizeRecord
inline constexpr uint32_t kCanUndo = 0xFF001084u;
inline constexpr uint32_t kCanRedo = 0xFF001085u;
inline constexpr uint32_t kPopUndoRecord = 0xFF001089u;
inline constexpr uint32_t kRecordStencilState = 0xFF00108Au;
inline constexpr uint32_t kRecordStencilRemoval = 0xFF00108Bu;
inline constexpr uint32_t kRecordStencilAdded = 0xFF00108Cu;
inline constexpr uint32_t kRecordStencilFromLayer = 0xFF00108Du;
inline constexpr uint32_t kToolList = 0xFF001074u;             // 0: into a vCArray<CToolBase*>*
inline constexpr uint32_t kResetToolProperties = 0xFF001079u;
inline constexpr uint32_t kIsWetTool = 0xFF00107Bu;
inline constexpr uint32_t kTabletPositionMode = 0xFF00107Cu;   // an int32
inline constexpr uint32_t kMetallic = 0xFF00107Fu;             // a float
inline constexpr uint32_t kTransferUpdate = 0xFF001096u;
inline constexpr uint32_t kTransferCommand = 0xFF001097u;
inline constexpr uint32_t kAutoUpdate = 0xFF00109Du;           // an int32
inline constexpr uint32_t kViewChangeBracket = 0xFF0010A0u;    // to the UI manager
inline constexpr uint32_t kCanvasGeometryChanged = 0xFF0010B0u;  // to the UI manager
inline constexpr uint32_t kBeforeCanvasChange = 0xFF0010B3u;   // to the UI manager
inline constexpr uint32_t kAddRecentFile = 0xFF0010CBu;        // a vCString
inline constexpr uint32_t kRemoveRecentFile = 0xFF0010CCu;     // a vCString
inline constexpr uint32_t kRecentFileCount = 0xFF0010CDu;      // 0: into an int32
inline constexpr uint32_t kRecentFileEntry = 0xFF0010CEu;      // a RecentFileRequest (menu_lists.h)
inline constexpr uint32_t kRecentFilesLimit = 0xFF0010CFu;     // an int32
inline constexpr uint32_t kClearRecentFiles = 0xFF0010D0u;
inline constexpr uint32_t kCurrentToolObject = 0xFF00110Cu;    // 0: into a CToolBase*
inline constexpr uint32_t kToolPropertyWord = 0xFF00110Fu;     // 0: into an int32
inline constexpr uint32_t kFindTool = 0xFF001110u;             // 0: a FindToolRequest
inline constexpr uint32_t kBeforeCanvasResize = 0xFF001146u;   // to the UI manager
inline constexpr uint32_t kTransformOverlay = 0xFF001152u;     // 0: into a CXFormOverlayManager*
inline constexpr uint32_t kUpdateQuery = 0xFF001168u;
inline constexpr uint32_t kCancelTransfer = 0xFF001169u;
inline constexpr uint32_t kRestartPaintingExists = 0xFF00116Cu;  // 0: into an int32
inline constexpr uint32_t kRestartPainting = 0xFF00116Du;      // 1 restore, 0 do not
inline constexpr uint32_t kColourAnnouncement = 0xFF001186u;   // a ColourState
inline constexpr uint32_t kPrimaryColour = 0xFF001188u;        // a ColourRecord
inline constexpr uint32_t kPrimaryRGB = 0xFF001189u;           // three floats
inline constexpr uint32_t kPrimaryHLS = 0xFF00118Au;
inline constexpr uint32_t kPrimaryAlpha = 0xFF00118Bu;         // a float
inline constexpr uint32_t kPrimaryARGB = 0xFF00118Cu;          // 0: into an int32
inline constexpr uint32_t kSecondaryColour = 0xFF00118Du;
inline constexpr uint32_t kSecondaryRGB = 0xFF00118Eu;
inline constexpr uint32_t kSecondaryHLS = 0xFF00118Fu;
inline constexpr uint32_t kSecondaryAlpha = 0xFF001190u;
inline constexpr uint32_t kSecondaryARGB = 0xFF001191u;
inline constexpr uint32_t kTextureChanged = 0xFF001195u;
inline constexpr uint32_t kRotateCanvas = 0xFF001197u;         // 0 one way, else the other
inline constexpr uint32_t kMirrorCanvas = 0xFF001198u;
inline constexpr uint32_t kMoveToolMode = 0xFF0011A1u;
inline constexpr uint32_t kWorkingFolder = 0xFF0011A4u;        // a vCBasePath
inline constexpr uint32_t kGenerationLimit = 0xFF0011BEu;      // an int32
inline constexpr uint32_t kRotateGenerations = 0xFF0011BFu;    // a CProjectInfo
inline constexpr uint32_t kCountGenerations = 0xFF0011C0u;     // a CProjectInfo
inline constexpr uint32_t kGenerationsQuery = 0xFF0011C1u;
inline constexpr uint32_t kSnapDistance = 0xFF0011CDu;         // an int32
inline constexpr uint32_t kNewPainting = 0xFF001204u;          // a CProjectInfo
inline constexpr uint32_t kScaleGesture = 0xFF00124Du;         // an int32
inline constexpr uint32_t kRotateGesture = 0xFF00124Eu;
inline constexpr uint32_t kMoveGesture = 0xFF00124Fu;
inline constexpr uint32_t kTransferSessionClosed = 0xFF0F0014u;
inline constexpr uint32_t kToolChanged = 0xFF000013u;          // the primary colour to the current tool
inline constexpr uint32_t kSelectTool = 0xFF000039u;           // the tool id
inline constexpr uint32_t kCanvasRedraw = 0xFF001001u;
inline constexpr uint32_t kResolution = 0xFF001082u;           // a float
inline constexpr uint32_t kUnit = 0xFF001083u;                 // an int32
inline constexpr uint32_t kPaintingSaved = 0xFF00109Cu;        // to the UI manager
inline constexpr uint32_t kToolSettingsApplied = 0xFF00110Du;
inline constexpr uint32_t kColourState = 0xFF001187u;          // a ColourState
inline constexpr uint32_t kPaintingChanged = 0xFF0011BDu;      // to the UI manager
inline constexpr uint32_t kStylusStates = 0xFF0011A6u;         // 0: the address of the array
inline constexpr uint32_t kRemoveStylusStates = 0xFF0011A8u;   // the key
inline constexpr uint32_t kStoreStylusState = 0xFF0011A9u;     // the key
inline constexpr uint32_t kClearStylusTools = 0xFF0011AAu;     // the key
inline constexpr uint32_t kFindStylusState = 0xFF0011ABu;      // 0: a StylusStateQuery
inline constexpr uint32_t kNewStylus = 0xFF0011ACu;            // to the UI manager, with the key
inline constexpr uint32_t kStylusChanged = 0xFF0011ADu;        // to the UI manager, with the key
inline constexpr uint32_t kCurrentStylus = 0xFF0011AEu;        // 0: two int32
inline constexpr uint32_t kStylusStatesImported = 0xFF0011AFu;  // to the UI manager
inline constexpr uint32_t kStylusTracking = 0xFF0011B0u;       // an int32
}  // namespace backbone_msg

// The strings the backbone's document cases show.
inline constexpr uint32_t kStringRestartNotRemoved = 0xB2D05EF5u;
inline constexpr uint32_t kStringCanvasChangeFailed = 0xB2D05EFAu;
inline constexpr uint32_t kStringRestoredPaintingName = 0xB2D06019u;

// The restart painting in the per-user folder, and its name once offered.
inline constexpr const char16_t* kRestartPaintingName = u"TNRestart.ptg";
inline constexpr const char16_t* kRestartPaintingOldName = u"TNRestart_Old.ptg";

// The parameter of kFindTool.
struct FindToolRequest {
  int32_t id = -1;
  int32_t create = 0;
  CToolBase* tool = nullptr;
};

// The settings-file chunks of the stylus states.
inline constexpr uint32_t kTagStylusStates = 0xFF004501u;
inline constexpr uint32_t kTagStylusState = 0xFF004502u;

// The strings of the stylus kinds.
inline constexpr uint32_t kStylusPenText = 0xB2D0610Eu;
inline constexpr uint32_t kStylusEraserText = 0xB2D0610Fu;
inline constexpr uint32_t kStylusAirbrushText = 0xB2D06110u;
inline constexpr uint32_t kStylusOtherText = 0xB2D06111u;

class CKDWBackbone : public vCCmdTarget, public CPaintingFileHost, public CRendererHost {
 public:
  // The tool, settings, colours and texts that belong to one physical stylus.
  class CStylusState : public vCBaseObject {
   public:
    CStylusState() = default;
    virtual ~CStylusState();
    CStylusState(const CStylusState&) = delete;
    CStylusState& operator=(const CStylusState&) = delete;

    // The record's chunk list at the stream's position.
    ResultCode Write(vCStream* stream);
    // A chunk list from the stream's position to its end: 2 for a header cut
    // short, 16 for a chunk longer than what is left, 24 for a picture that
    // cannot be decoded (the picture is then dropped).
    ResultCode Read(vCStream* stream);

    int64_t key = 0;  // low word the cursor type (masked with 0xFF3), high word the physical id
    int32_t enabled = 1;
    int32_t toolId = 0;  // 0 for none
    vCMemFile toolSettings;
    ColourState colours;
    int32_t locked = 0;  // leaving the stylus does not overwrite the state
    vCString name;
    vCString presetName;
    CImage* picture = nullptr;  // owned
  };

  // The parameter of kFindStylusState.
  struct StylusStateQuery {
    int32_t keyLow = 0;
    int32_t keyHigh = 0;
    CStylusState* state = nullptr;
  };

  CKDWBackbone();
  ~CKDWBackbone() override;
  CKDWBackbone(const CKDWBackbone&) = delete;
  CKDWBackbone& operator=(const CKDWBackbone&) = delete;

  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  // The gradients, the first document, the renderer, the sticker manager,
  // the fonts and the tools, in that order. 24 when the renderer cannot be
  // set up (shown to the user), 5 without memory for the sticker manager.
  virtual ResultCode Initialise();
  // Once a tick after start-up.
  ResultCode Tick();

  // A fresh renderer, installed as the program's: 5 when it cannot be made,
  // else the set-up's or the members' answer to the new renderer (the
  // renderer then goes again).
  ResultCode SelectStandardRenderer();
  // Stores the wheel value; applies it to the current tool when it changed
  // and more than 20 ms passed since the last one applied. Answers 0.
  ResultCode ApplyWheelValue(float value);
  float GetAirbrushWheel() const { return airbrushWheel_; }

  // ---- tools (tool_factory.cpp) ----
  // A new tool of the factory index (0..26), touched; null for an index
  // without a tool or without memory.
  CToolBase* ToolFactory(int32_t index);
  // The factory's tool of a tool id, appended to the tool list; null for ids
  // outside 4900..4926 and when the factory has none.
  CToolBase* CreateToolById(int32_t id);
  // The first listed tool of the id, else with create a new one.
  CToolBase* FindTool(int32_t id, int32_t create);
  // Appends a made tool to the list, which owns it from then on: 5 (the tool
  // destroyed) when the list cannot grow.
  ResultCode AddTool(CToolBase* tool);
  CToolBase* GetCurrentTool() const { return currentTool_; }
  void SetCurrentTool(CToolBase* tool) { currentTool_ = tool; }
  const vCArray<CToolBase*>& GetTools() const { return tools_; }

  // ---- stylus states (stylus_states.cpp) ----
  // The tablet reports another stylus (0: none): the leaving stylus keeps
  // the current tool's state, the arriving one gets its own back. 5 when a
  // new stylus's state cannot be kept.
  ResultCode StylusChanged(int64_t key);
  ResultCode StoreToolInStylusState(int64_t key);
  // Every state of the key (all for 0).
  void RemoveStylusStates(int64_t key);
  void ClearStylusStateTools(int64_t key);
  // The chunk of every state, after the current stylus's state was saved;
  // nothing without states. The first failure is answered.
  ResultCode WriteStylusStates(vCStream* stream);
  // Replaces the states by those of a chunk list; a damaged state is left
  // out and the ones after it still read. The first failure is answered.
  ResultCode ReadStylusStates(vCStream* stream, int32_t announce);
  static vCString GetStylusTypeText(int32_t cursorType);
  const vCArray<CStylusState*>& GetStylusStates() const { return stylusStates_; }
  int64_t GetCurrentStylusKey() const { return stylusKey_; }

  // ---- the painting file's host ----
  CDocumentManager* GetPaintingDocuments() override { return &documentManager_; }
  const vCArray<CToolBase*>* GetPaintingTools() override { return &tools_; }
  CToolBase* GetPaintingCurrentTool() override { return currentTool_; }
  ColourState* GetPaintingColours() override { return &colourState_; }
  void ReadTextureFillChunk(vCStream* stream, int64_t size) override;
  CGradientManager* GetPaintingGradients() override { return &gradientManager_; }

  // ---- the renderer's host: the stroke's pending paint is shown in the
  // colour and metal its commit will lay ----
  CPixel GetCurrentColour() override { return ColourRecordToARGB(colourState_.primary); }
  float GetCurrentMetal() override { return colourState_.metallic; }

  // ---- documents (backbone_documents.cpp) ----
  const vCArray<vCString>& GetRecentFiles() const { return recentFiles_; }
  int32_t GetGenerationLimit() const { return generationLetterLimit_; }
  // ---- settings (backbone_settings.cpp) ----
  float GetPressureBias() const;
  const vCFolderRef& GetWorkingFolder() const { return workingFolder_; }
  CTNUTransferManager& GetTransferManager() { return transferManager_; }
  int32_t IsTransferUpdatePending() const { return transferUpdatePending_; }

  // ---- what the members and the tests read ----
  CDocumentManager& GetDocumentManager() { return documentManager_; }
  ColourState& GetColourState() { return colourState_; }
  CTN3Renderer* GetRenderer() const { return renderer_; }
  CStickerManager* GetStickerManager() const { return stickerManager_; }
  const CRichTextFontList& GetFontList() const { return fontList_; }
  CKDWPrintManager& GetPrintManager() { return printManager_; }
  CTextureFillManager& GetTextureFillManager() { return textureFillManager_; }
  CGradientManager& GetGradientManager() { return gradientManager_; }
  CXFormOverlayManager& GetTransformOverlay() { return transformOverlay_; }
  // Whether touch may zoom, rotate and pan the view.
  void GetGestureSwitches(int32_t* scale, int32_t* rotate, int32_t* move) const {
    *scale = scaleGesture_;
    *rotate = rotateGesture_;
    *move = moveGesture_;
  }
  // The filter plug-in manager; none until it is made.
  virtual vCCmdTarget* GetFilterPluginManager() { return filterPluginManager_; }
  void SetFilterPluginManager(vCCmdTarget* manager);

 protected:
  // The members of the forwarding chain in their order (0..7); null where
  // there is none.
  static constexpr int32_t kForwardingMembers = 8;
  virtual vCCmdTarget* ForwardingMember(int32_t index);

 private:
  // The backbone's own cases: 1 when the case ends the message at once with
  // *result, 0 when it goes down the chain with *result pending.
  int32_t HandleOwnCase(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set,
                        ResultCode* result);
  // The document and file cases and the tool, colour and settings cases:
  // each answers -1 for a message that is not its own, else as HandleOwnCase.
  int32_t HandleDocumentCase(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set,
                             ResultCode* result);
  int32_t HandleSettingsCase(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set,
                             ResultCode* result);
  int32_t HandleColourCase(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set,
                           ResultCode* result);
  ResultCode ApplySettings(CProjectInfo* settings);
  ResultCode SaveCase(CProjectInfo* request);
  // *loaded 1 once a new document was made and read into.
  ResultCode OpenCase(CProjectInfo* request, int32_t* loaded);
  ResultCode NewPaintingCase(int32_t low, int32_t high);
  ResultCode UndoCase(int32_t undo);
  // The canvas's size changes; kind 0 resize, 1 rotate, 2 mirror.
  ResultCode CanvasGeometryCase(int32_t kind, const CanvasResizeRecord* request, int32_t direction);
  ResultCode RestartCase(int32_t restore);
  void AddRecentFile(const vCString& path);
  void RemoveRecentFile(const vCString& path);
  void SetRecentFilesLimit(int32_t limit);
  ResultCode SelectTool(int32_t id);
  ResultCode StartUpdateQuery();
  void MarkModified();
  void MarkUnmodified();
  CDocument* FrontDocument() { return documentManager_.GetFrontDocument(); }
  CStylusState* FindStylusState(int64_t key, int32_t fromEnd);
  // The current tool's id, colours, settings and preset into the state.
  ResultCode SaveToolInto(CStylusState* state);

  // Registered while the backbone lives; made first, gone last.
  CKDWViewHost viewHost_;
  CDocumentServices documentServices_;

  ColourState colourState_;
  CDocumentManager documentManager_;
  CTN3Renderer* renderer_ = nullptr;
  CStickerManager* stickerManager_ = nullptr;
  CToolBase* currentTool_ = nullptr;  // one of tools_
  vCArray<CToolBase*> tools_;
  CKDWPrintManager printManager_;
  CRichTextFontList fontList_;
  CTNUTransferManager transferManager_;
  int32_t autoUpdate_ = 1;
  int32_t scaleGesture_ = 1;
  int32_t rotateGesture_ = 1;
  int32_t moveGesture_ = 1;
  vCArray<vCString> recentFiles_;  // most recent first
  int32_t recentFilesLimit_ = 20;
  vCCmdTarget* filterPluginManager_ = nullptr;
  CXFormOverlayManager transformOverlay_;
  int32_t transferUpdatePending_ = 0;
  CGradientManager gradientManager_;
  CTextureFillManager textureFillManager_;
  vCFolderRef workingFolder_;
  vCArray<CStylusState*> stylusStates_;
  float airbrushWheel_ = -1000.0f;
  int64_t stylusKey_ = 0;
  int32_t stylusTracking_ = 1;
  int32_t generationLetterLimit_ = 0;
  // The target a save is to keep generations of, set by kRotateGenerations.
  vCString generationTarget_;
  // The wheel value last applied and when: one backbone serves the program,
  // so these are the program's.
  float lastAppliedWheel_ = -1000.0f;
  CTimer* wheelMark_ = nullptr;
};
