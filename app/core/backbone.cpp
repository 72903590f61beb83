/*
 * Starts, runs and takes down the object that owns the tools, renderer, documents and stylus
 * states. Initialise fills these members in a fixed order, because the renderer's first redraw
 * already travels through HandleMessage to the members that exist by then. A message passes
 * HandleOwnCase first, which either ends it or leaves a pending result, and then goes down the
 * members that ForwardingMember hands out by index. Tick drives script playback, the stored wheel
 * value and the current tool. The destructor first cuts the program-wide and canvas pointers to
 * what it owns, then destroys it.
 */
#include "app/core/backbone.h"

#include <algorithm>

#include "app/canvas/canvas.h"
#include "app/canvas/renderer.h"
#include "app/canvas/soft_falloff_table.h"
#include "app/core/kdw_app.h"
#include "app/document/document.h"
#include "app/layers/project_info.h"
#include "app/tools/base/tool_base.h"
#include "app/tools/painting/text/text_tool.h"
#include "app/tools/selection/selection_mask.h"
#include "framework/core/timer.h"
#include "framework/imaging/image.h"
#include "platform/clock.h"

namespace {

constexpr uint32_t kStartingPrimaryColour = 0xFFC6FF00u;
constexpr uint32_t kWheelInterval = 20;  // milliseconds

// The factory indexes Initialise makes, in its order; the eraser goes to the
// front canvas between the first five and the rest.
constexpr int32_t kFirstTools[] = {0, 1, 2, 4, 5};
// The order is that of the tool list, so 13 is listed before 8. Indexes 3, 6 and 7 are in neither
// table.
constexpr int32_t kLaterTools[] = {13, 8, 10, 11, 12, 9, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26};
constexpr int32_t kEraserToolId = 4906;

// The document-list messages that still reach the document manager while the
// application quits.
bool IsDocumentListMessage(uint32_t message) {
  switch (message) {
    case kMessageDocumentCount:
    case kMessageActivateBySerial:
    case kMessageFrontDocument:
    case kMessageDocumentAtIndex:
    case kMessageCloseFrontDocument:
    case kMessageAnyDocumentModified:
      return true;
    default:
      return false;
  }
}

// Without an application object the answer is 0, so messages are then handled as in a normal run.
int32_t ApplicationQuitting() {
  CAppBase* app = GetApp();
  return app != nullptr ? app->IsQuitting() : 0;
}

}  // namespace

CKDWBackbone::CStylusState::~CStylusState() {
  if (picture != nullptr) picture->destroy(1);
}

// The document manager is declared after these two members, so documentServices_ receives the
// address of an object not yet constructed. Its constructor may keep the pointer but not use the
// manager yet.
CKDWBackbone::CKDWBackbone() : viewHost_(this), documentServices_(&documentManager_) {
  SetColourFromARGB(colourState_.primary, kStartingPrimaryColour);
  BuildSoftFalloffTable();
  // The canvases' selection messages and view drawing run the selection code.
  InstallSelectionOperations();
  SetPaintingFileHost(this);
}

CKDWBackbone::~CKDWBackbone() {
  // A script paused in the middle of a stroke ends it on its tool while the
  // tools and the renderer are still there.
  for (int32_t i = 0; i < documentManager_.GetDocumentCount(); ++i) {
    CDocument* document = documentManager_.GetDocument(i);
    if (document != nullptr && document->scriptManager != nullptr) (void)document->scriptManager->EndPlayback();
  }
  // The registration is cleared only while it still points at this object's list, which dies with
  // the backbone; one made by another owner stays.
  if (GetTextToolFontList() == &fontList_) SetTextToolFontList(nullptr);
  if (GetPaintingFileHost() == this) SetPaintingFileHost(nullptr);
  if (renderer_ != nullptr) {
    if (GetProgramRenderer() == renderer_) SetProgramRenderer(nullptr);
    renderer_->destroy(1);
    renderer_ = nullptr;
  }
  // The canvases hold no tool beyond this point.
  for (int32_t i = 0; i < documentManager_.GetDocumentCount(); ++i) {
    if (CDocument* document = documentManager_.GetDocument(i)) {
      if (document->canvas != nullptr) {
        // The documents live in an embedded member that outlasts this body, so their canvases
        // would otherwise keep pointers to tools deleted just below.
        document->canvas->currentTool = nullptr;
        document->canvas->SetInvertedPenTool(nullptr);
      }
    }
  }
  // This points at one of the listed tools and owns nothing, so it is cleared, not destroyed.
  currentTool_ = nullptr;
  for (int32_t i = 0; i < tools_.count; ++i)
    if (tools_.data[i] != nullptr) tools_.data[i]->destroy(1);
  tools_.Free();
  if (filterPluginManager_ != nullptr) {
    filterPluginManager_->destroy(1);
    filterPluginManager_ = nullptr;
  }
  if (stickerManager_ != nullptr) {
    stickerManager_->destroy(1);
    stickerManager_ = nullptr;
  }
  for (int32_t i = 0; i < stylusStates_.count; ++i) delete stylusStates_.data[i];
  stylusStates_.Free();
  recentFiles_.Free();
  delete wheelMark_;
  wheelMark_ = nullptr;
  // The embedded members go in the reverse of their order, the document
  // manager (with the documents) last.
}

void CKDWBackbone::SetFilterPluginManager(vCCmdTarget* manager) {
  // The backbone owns the manager. Setting the same pointer again must not destroy it, while
  // setting null destroys the present one and leaves the chain's slot empty.
  if (filterPluginManager_ != nullptr && filterPluginManager_ != manager) filterPluginManager_->destroy(1);
  filterPluginManager_ = manager;
}

// ---- start ----

ResultCode CKDWBackbone::Initialise() {
  (void)gradientManager_.OpenCollection();
  (void)documentManager_.Reset();

  // The documents are reset before this call because the renderer's redraw message passes through
  // the document manager.
  const ResultCode selected = SelectStandardRenderer();
  if (selected != kResultSuccess) {
    if (CAppBase* app = GetApp()) app->ShowErrorMessage(selected, vCString(u"Failed to select the standard renderer."));
    // The caller gets this one code whatever the cause; the specific code goes only into the
    // message shown to the user.
    return kResultCreateFailed;
  }

  stickerManager_ = new CStickerManager(&documentManager_);
  if (stickerManager_ == nullptr) return kResultOutOfMemory;

  fontList_.Refresh();
  SetTextToolFontList(&fontList_);

  // A tool that cannot be made is missing from the list; the others still are.
  for (const int32_t index : kFirstTools) {
    if (CToolBase* tool = ToolFactory(index)) {
      // The list owns a tool only once Add succeeds, so a refused tool is destroyed here.
      if (tools_.Add(tool) != kResultSuccess) tool->destroy(1);
    }
  }
  // The eraser is made also without a first painting: the paintings opened
  // later find it for the pen's other end.
  CDocument* front = FrontDocument();
  CToolBase* eraser = CreateToolById(kEraserToolId);
  if (eraser != nullptr && front != nullptr && front->canvas != nullptr) front->canvas->SetInvertedPenTool(eraser);
  for (const int32_t index : kLaterTools) {
    if (CToolBase* tool = ToolFactory(index)) {
      if (tools_.Add(tool) != kResultSuccess) tool->destroy(1);
    }
  }
  // The program's sockets need no start-up of their own here.
  return kResultSuccess;
}

ResultCode CKDWBackbone::SelectStandardRenderer() {
  if (renderer_ != nullptr) {
    // The old renderer is withdrawn from the program before it is destroyed, so the program-wide
    // pointer never refers to a deleted object.
    if (GetProgramRenderer() == renderer_) SetProgramRenderer(nullptr);
    renderer_->destroy(1);
    renderer_ = nullptr;
  }
  auto* renderer = new CTN3Renderer();
  if (renderer == nullptr) return kResultOutOfMemory;
  renderer_ = renderer;
  renderer->SetHost(this);
  ResultCode code = renderer->SetUpLights();
  if (code == kResultSuccess) {
    SetProgramRenderer(renderer);
    // The redraw goes out with set 0, so it stops at the members and does not reach the UI
    // manager. A member's non-zero answer counts as failure and undoes the installation below.
    code = HandleMessage(backbone_msg::kCanvasRedraw, this, 0, 0, 0);
  }
  if (code != kResultSuccess) {
    if (GetProgramRenderer() == renderer) SetProgramRenderer(nullptr);
    renderer->destroy(1);
    renderer_ = nullptr;
  }
  return code;
}

// ---- messages ----

vCCmdTarget* CKDWBackbone::ForwardingMember(int32_t index) {
  // The index is the priority, since the first non-zero answer ends a message. A further member
  // needs its own case here and a higher kForwardingMembers, or the loop never asks for it.
  switch (index) {
    case 0:
      return &transformOverlay_;
    case 1:
      return &documentManager_;
    case 2:
      return renderer_;
    case 3:
      return stickerManager_;
    case 4:
      return currentTool_;
    case 5:
      return filterPluginManager_;
    case 6:
      return &gradientManager_;
    case 7:
      return &textureFillManager_;
    default:
      return nullptr;
  }
}

ResultCode CKDWBackbone::HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                       int32_t set) {
  ResultCode pending = kResultSuccess;
  if (HandleOwnCase(message, sender, low, high, set, &pending) != 0) return pending;
  // The settings written as the program ends (a session's end among them)
  // still take the members' records: the members stay until the backbone goes.
  if (ApplicationQuitting() != 0 && message != kMessageWriteSettings) return pending;
  for (int32_t i = 0; i < kForwardingMembers; ++i) {
    vCCmdTarget* member = ForwardingMember(i);
    if (member == nullptr) continue;
    const ResultCode answer = member->HandleMessage(message, sender, low, high, set);
    if (answer != kResultSuccess) return answer;
  }
  // A query that nobody answered ends here with the pending result.
  if (set == 0) return pending;
  const ResultCode answer = SendToUIManagerFlagged(message, sender, low, high);
  return answer != kResultSuccess ? answer : pending;
}

int32_t CKDWBackbone::HandleOwnCase(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set,
                                    ResultCode* result) {
  using namespace backbone_msg;
  const int64_t param = JoinParam(low, high);
  void* record = PointerFromParam<void>(low, high);
  // In a normal run the chain delivers these messages to the document manager. While quitting,
  // HandleMessage returns before the chain, so the manager is called directly and its result code
  // is dropped.
  if (IsDocumentListMessage(message)) {
    if (ApplicationQuitting() != 0) (void)documentManager_.HandleMessage(message, sender, low, high, set);
    return 0;
  }
  // A negative answer means the message belongs to another group; 0 and 1 are final and skip the
  // switch below.
  int32_t own = HandleDocumentCase(message, sender, low, high, set, result);
  if (own >= 0) return own;
  own = HandleSettingsCase(message, sender, low, high, set, result);
  if (own >= 0) return own;
  switch (message) {
    case kStylusStates:
      if (set == 0 && record != nullptr) *static_cast<vCArray<CStylusState*>**>(record) = &stylusStates_;
      return 0;
    case kRemoveStylusStates:
      if (set == 1) RemoveStylusStates(param);
      return 0;
    case kStoreStylusState:
      if (set == 1) {
        const ResultCode stored = StoreToolInStylusState(param);
        if (stored != kResultSuccess) {
          *result = stored;
          return 1;
        }
      }
      return 0;
    case kClearStylusTools:
      if (set == 1) ClearStylusStateTools(param);
      return 0;
    case kFindStylusState:
      if (set == 0) {
        if (record == nullptr) return 1;
        auto* query = static_cast<StylusStateQuery*>(record);
        // When no state matches, the query's state field is left as the sender set it, so it
        // should start as null.
        if (CStylusState* state = FindStylusState(JoinParam(query->keyLow, query->keyHigh), 0)) query->state = state;
      }
      return 0;
    case kCurrentStylus:
      if (set == 0 && record != nullptr) {
        auto* words = static_cast<int32_t*>(record);
        words[0] = ParamLow(stylusKey_);
        words[1] = ParamHigh(stylusKey_);
      }
      return 0;
    case kStylusTracking:
      // A setting carries the switch itself, a query the address of its answer.
      if (set == 0) {
        if (record != nullptr) *static_cast<int32_t*>(record) = stylusTracking_;
      } else {
        stylusTracking_ = low;
        // Switching tracking off also forgets the current stylus, so kCurrentStylus then reports 0
        // in both words.
        if (stylusTracking_ == 0) stylusKey_ = 0;
      }
      return 0;
    default:
      return 0;
  }
}

// ---- the tick and the wheel ----

ResultCode CKDWBackbone::Tick() {
  if (transferUpdatePending_ != 0) (void)transferManager_.Update();
  CDocument* front = FrontDocument();
  if (front != nullptr && front->scriptManager != nullptr) {
    // A playback failure ends the tick here, before the wheel value and the current tool get their
    // turn.
    const ResultCode played = front->scriptManager->PlaybackTick();
    if (played != kResultSuccess) return played;
  }
  (void)ApplyWheelValue(airbrushWheel_);
  if (currentTool_ != nullptr) (void)currentTool_->OnTick();
  return kResultSuccess;
}

ResultCode CKDWBackbone::ApplyWheelValue(float value) {
  // The value is stored even when it is too early to apply it. If 0.5 arrives 8 ms after the last
  // application, this call returns without applying it, and Tick passes the stored 0.5 in again
  // until more than 20 ms have gone by.
  airbrushWheel_ = value;
  if (wheelMark_ == nullptr) {
    wheelMark_ = new CTimer();
    if (wheelMark_ == nullptr) return kResultSuccess;
  }
  // Unsigned subtraction stays right when the millisecond count wraps: from 0xFFFFFFF0 to 0x10
  // gives 32.
  const uint32_t elapsed = plat::MillisecondClock() - wheelMark_->GetStartMilliseconds();
  // Both wheel fields start at -1000, so ticks before the first real wheel value apply nothing.
  if (elapsed <= kWheelInterval || value == lastAppliedWheel_) return kResultSuccess;
  lastAppliedWheel_ = value;
  if (currentTool_ != nullptr) {
    (void)currentTool_->ApplyWheelModulation(value);
    if (CDocument* front = FrontDocument()) (void)front->symmetry.ApplyWheelModulation(value);
  }
  // The interval restarts only when a new value is taken, not on the early returns above.
  wheelMark_->Reset();
  return kResultSuccess;
}
