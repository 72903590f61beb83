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
// applied to the current tool at most every 20 ms.
//
// Main thread only.
#include <cstdint>

#include "app/core/painting_area.h"
#include "app/core/print_manager.h"
#include "app/core/texture_fill.h"
#include "app/core/transfer_manager.h"
#include "app/core/transform_overlay.h"
#include "app/document/document_manager.h"
#include "app/document/document_services.h"
#include "app/document/gradient_manager.h"
#include "app/document/sticker_sheets.h"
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
class vCStream;

// The paint colours: held by the backbone and by every stylus state.
struct ColourState {
  ColourRecord primary;
  ColourRecord secondary;
  float metallic = 0.0f;
};

// Messages the backbone answers or sends.
namespace backbone_msg {
inline constexpr uint32_t kApplySettings = 0xFF000002u;        // a CProjectInfo
inline constexpr uint32_t kPaintingModified = 0xFF00000Du;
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

// The settings-file chunks of the stylus states.
inline constexpr uint32_t kTagStylusStates = 0xFF004501u;
inline constexpr uint32_t kTagStylusState = 0xFF004502u;

// The strings of the stylus kinds.
inline constexpr uint32_t kStylusPenText = 0xB2D0610Eu;
inline constexpr uint32_t kStylusEraserText = 0xB2D0610Fu;
inline constexpr uint32_t kStylusAirbrushText = 0xB2D06110u;
inline constexpr uint32_t kStylusOtherText = 0xB2D06111u;

class CKDWBackbone : public vCCmdTarget {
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

  // ---- what the members and the tests read ----
  CDocumentManager& GetDocumentManager() { return documentManager_; }
  ColourState& GetColourState() { return colourState_; }
  CTN3Renderer* GetRenderer() const { return renderer_; }
  CStickerManager* GetStickerManager() const { return stickerManager_; }
  const CRichTextFontList& GetFontList() const { return fontList_; }
  CKDWPrintManager& GetPrintManager() { return printManager_; }
  CTextureFillManager& GetTextureFillManager() { return textureFillManager_; }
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
  ResultCode ApplySettings(CProjectInfo* settings);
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
  // The wheel value last applied and when: one backbone serves the program,
  // so these are the program's.
  float lastAppliedWheel_ = -1000.0f;
  CTimer* wheelMark_ = nullptr;
};
