/*
 * Keeps the open documents in one list whose entry 0 is the front one, and reorders that list to
 * switch, cycle and close paintings. Messages enter at HandleMessage, which answers those about
 * the list and hands most of the rest to the front document. Pen, draw and heartbeat events of the
 * canvas area enter at the static forwarding handlers, which look up the front canvas at the time
 * of the event, so a reorder needs no new handlers. After a reorder the order of work is the same:
 * change the list, bind the new front canvas, announce it, then redraw the window. The list owns
 * its documents, and taking an entry out does not delete it.
 */
#include "app/document/document_manager.h"

#include <cmath>

#include "app/canvas/canvas.h"
#include "app/document/document.h"
#include "framework/core/string_table.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/tablet_manager.h"
#include "framework/ui/widget.h"
#include "framework/ui/window_base.h"

namespace {

// The default painting name.
constexpr uint32_t kDefaultPaintingNameText = 0xB2D06019u;

// HandleMessage treats these three specially while passing them on: the two tool messages go to
// every document, and the first has a follow-up once the front document has handled it.
constexpr uint32_t kMessageSettingsApplied = 0xFF000002u;
constexpr uint32_t kMessageToolSelected = 0xFF000039u;
constexpr uint32_t kMessageNoTool = 0xFF00003Au;

// Stands in until a host is registered, so that GetDocumentHost never answers null and callers
// need no check.
struct AbsentDocumentHost final : CDocumentHost {};
AbsentDocumentHost absentHost;
CDocumentHost* registeredHost = nullptr;

// A pointer event to one of the canvas's view handlers: its error, else
// whether it took the event.
int32_t ForwardPoint(CCanvas* canvas, ResultCode (CCanvas::*handler)(Point, int32_t*), Point point) {
  // One integer carries both outcomes: a handler that succeeds and sets handled to 1 gives 1,
  // while one that fails gives its error code whatever it left in handled.
  if (canvas == nullptr) return 0;
  int32_t handled = 0;
  const ResultCode code = (canvas->*handler)(point, &handled);
  return code != kResultSuccess ? code : handled;
}

// The context is the manager that InstallForwardingHandlers registered. Pointer events are
// dropped, by a null answer, while the canvas area hangs under no root backdrop.
CCanvas* FrontCanvasOf(void* context) {
  auto* manager = static_cast<CDocumentManager*>(context);
  CWidget* area = manager->GetCanvasArea();
  if (area == nullptr || area->GetRootBackdrop() == nullptr) return nullptr;
  return manager->GetActiveCanvas();
}

}  // namespace

CWidget* CDocumentHost::GetMainBackdrop() {
  CWindowBase* window = GetMainWindow();
  return window != nullptr ? window->GetBackdrop() : nullptr;
}

CDocumentHost* GetDocumentHost() { return registeredHost != nullptr ? registeredHost : &absentHost; }

// Only the pointer is kept, so the host must outlive its registration. Passing null goes back to
// the default host.
void SetDocumentHost(CDocumentHost* host) { registeredHost = host; }

CDocumentManager::~CDocumentManager() {
  for (int32_t i = 0; i < documents_.count; ++i) {
    CDocument* document = documents_.data[i];
    if (document == nullptr) continue;
    // The symmetry manager is a member of the document and goes with it, so this has to come
    // before destroy.
    document->symmetry.ForgetControl();
    document->destroy(1);
  }
  documents_.Free();
}

void CDocumentManager::DeleteAll() {
  for (int32_t i = 0; i < documents_.count; ++i)
    if (documents_.data[i] != nullptr) documents_.data[i]->destroy(1);
  documents_.Free();
}

// The UI manager is checked before anything is touched, so that failure leaves the old documents
// open. Past that point they are gone whatever happens next. If the canvas cannot be made, the new
// document stays listed, unlike in NewDocument.
ResultCode CDocumentManager::Reset() {
  if (GetGlobalUIManager() == nullptr) return kResultBadParameter;
  CWidget* backdrop = GetDocumentHost()->GetMainBackdrop();
  canvasArea_ = backdrop != nullptr ? backdrop->FindById(kCanvasAreaId) : nullptr;
  if (documents_.count > 0) {
    DeleteAll();
    // Sent without a canvas, as the old ones have just been deleted and the new one does not exist
    // yet.
    SendToBackboneFlagged(kMessageFrontCanvasChanged, this, 0, 0);
  }
  auto* document = new CDocument();
  if (document == nullptr) return kResultOutOfMemory;
  if (documents_.Add(document) != kResultSuccess) {
    document->destroy(1);
    if (CAppBase* app = GetApp()) app->ShowErrorMessage(kResultCreateFailed, vCString(u"Failed to create the Document object."));
    return kResultCreateFailed;
  }
  return document->CreateCanvas();
}

ResultCode CDocumentManager::NewDocument() {
  auto* document = new CDocument();
  if (document == nullptr) return kResultOutOfMemory;
  // The document goes to the front before its canvas is made, so whoever asks for the front
  // document during CreateCanvas gets this one.
  const ResultCode inserted = documents_.InsertAt(0, document);
  if (inserted != kResultSuccess) {
    document->destroy(1);
    return inserted;
  }
  if (document->CreateCanvas() != kResultSuccess) {
    // Out of the list first, then deleted, so that the list at no time holds a deleted document.
    // Any canvas failure is answered with the same code.
    documents_.RemoveAt(0);
    document->destroy(1);
    return kResultOutOfMemory;
  }
  return kResultSuccess;
}

void CDocumentManager::ShowFrontCanvas() {
  GetCanvasViewHost()->InvalidateRoot(0);
  if (CCanvas* canvas = GetActiveCanvas()) canvas->BindViewCallbacks(canvas->viewWidget);
}

ResultCode CDocumentManager::ActivateDocument(int64_t key, int32_t bySerial) {
  // An unknown serial becomes -1 and fails the range check below. The check is made on the 64-bit
  // value, before the index is narrowed.
  const int64_t index = bySerial != 0 ? FindBySerial(static_cast<uint64_t>(key)) : key;
  if (index < 0 || index >= documents_.count) return kResultBadParameter;
  if (index == 0 || documents_.count < 2) return kResultSuccess;
  CDocument* document = documents_.data[index];
  // The other documents keep their order: with A B C D and index 2, the removal leaves A B D and
  // the insertion gives C A B D.
  documents_.RemoveAt(static_cast<int32_t>(index));
  const ResultCode inserted = documents_.InsertAt(0, document);
  if (inserted != kResultSuccess) {
    // The list keeps every document, in its old order.
    documents_.InsertAt(static_cast<int32_t>(index), document);
    return inserted;
  }
  ShowFrontCanvas();
  SendToBackboneFlagged(kMessageDocumentToFront, document, static_cast<int32_t>(index), 0);
  GetCanvasViewHost()->InvalidateRoot(0);
  GetCanvasViewHost()->RefreshRoot();
  return kResultSuccess;
}

int32_t CDocumentManager::FindBySerial(uint64_t serial) const {
  for (int32_t i = 0; i < documents_.count; ++i)
    if (documents_.data[i] != nullptr && documents_.data[i]->serial == serial) return i;
  return -1;
}

// The first document with the same file wins. The answer tells only that one was found; the result
// of bringing it to the front is not passed on.
int32_t CDocumentManager::FindByFile(const CProjectInfo& description) {
  // A painting never saved names no file, so no request matches it.
  if (!description.file.HasPath()) return 0;
  for (int32_t i = 0; i < documents_.count; ++i) {
    if (documents_.data[i] != nullptr && documents_.data[i]->projectInfo.file.IsSameFile(description.file)) {
      (void)ActivateDocument(i, 0);
      return 1;
    }
  }
  return 0;
}

// Names are compared without regard to case. With "sky" and "Sky-4" open, the proposal "Sky" gives
// "Sky-5"; with only "sky" open it gives "Sky-2"; with neither, it is returned as it stands. Gaps
// in the numbering are not filled.
vCString CDocumentManager::MakeUniqueName(const vCString& proposed) const {
  vCString base = proposed;
  if (base.IsEmpty()) {
    GetResourceString(base, kDefaultPaintingNameText, 0);
    // A missing string is no name.
    if (base.GetLength() >= 2 && base[0] == u'%' && base[1] == u'%') base = vCString();
  }
  const vCString prefix = base + vCString(u"-");
  const vCString upperBase = UpperCased(base);
  const vCString upperPrefix = UpperCased(prefix);
  int64_t highest = 0;
  for (int32_t i = 0; i < documents_.count; ++i) {
    if (documents_.data[i] == nullptr) continue;
    const vCString& name = documents_.data[i]->projectInfo.name;
    const vCString upperName = UpperCased(name);
    if (upperName == upperBase) {
      // The bare name counts as number 1, so the next one is 2.
      if (highest < 1) highest = 1;
    } else if (name.GetLength() > prefix.GetLength() && upperName.Left(prefix.GetLength()) == upperPrefix) {
      // The length test above guarantees at least one character here. A rest that is no whole
      // number, as in "Sky-blue", does not count.
      const vCString rest = name.Right(name.GetLength() - prefix.GetLength());
      if (rest.IsInteger()) {
        const int64_t number = rest.ToInt64();
        if (number > highest) highest = number;
      }
    }
  }
  if (highest == 0) return base;
  // The largest number there is cannot be passed: the name repeats it
  // rather than wrapping round to a negative one.
  const int64_t next = highest < INT64_MAX ? highest + 1 : highest;
  char16_t digits[32];
  FormatWide(digits, 32, u"%I64d", next);
  return prefix + vCString(digits);
}

CCanvas* CDocumentManager::GetActiveCanvas() const {
  CDocument* front = GetFrontDocument();
  return front != nullptr ? front->canvas : nullptr;
}

// ---- messages ----

ResultCode CDocumentManager::PenButton() {
  // Runs only with two or more documents, and its answer ends the message: the front document does
  // not get it from HandleMessage, even when the pen is elsewhere.
  CWidget* root = canvasArea_ != nullptr ? canvasArea_->GetRootBackdrop() : nullptr;
  if (root == nullptr) return kResultSuccess;
  CAppBase* app = GetApp();
  TabletManager* tablet = app != nullptr ? app->GetTabletManager() : nullptr;
  if (tablet == nullptr) return kResultSuccess;
  PenState pen;
  const int32_t source = tablet->GetPenState(pen);
  // The pen position is fractional and is rounded to the nearest pixel: 10.6, 20.4 becomes 11, 20.
  Point at{static_cast<int32_t>(std::lround(pen.x)), static_cast<int32_t>(std::lround(pen.y))};
  // The mouse and a pen out of range report screen pixels.
  if (source == 1) root->ScreenToLocal(&at);
  // Another widget lying over the canvas area is found instead of it, and the press is then left
  // alone.
  if (root->ChildAtPoint(at) != canvasArea_) return kResultSuccess;
  Point local = at;
  canvasArea_->RootToLocal(&local);
  CWidget* out = nullptr;
  const int32_t handled = ForwardLeftDown(this, canvasArea_, &out, local);
  // A press the canvas did not take still counts as handled once it has landed on the canvas area.
  return handled != 0 ? handled : kResultHandled;
}

// Needs at least two documents, which HandleMessage checks, because entry 0 is read again after
// the removal. The closed document is deleted last, since both notices and its script manager
// still need it.
void CDocumentManager::CloseFrontDocument() {
  CDocument* closed = documents_.data[0];
  if (closed->canvas != nullptr && closed->canvas->viewWidget != nullptr) closed->canvas->viewWidget->InvalidateFrame(0);
  documents_.RemoveAt(0);
  CDocument* front = documents_.data[0];
  if (CCanvas* canvas = front->canvas) {
    if (canvas->viewUpdater != nullptr) canvas->viewUpdater->InvalidateView(0);
    canvas->BindViewCallbacks(canvas->viewWidget);
  }
  // The new front is bound and announced before the closing notice, so whoever hears of the
  // closing already finds the new document in front.
  SendToBackboneFlagged(kMessageDocumentToFront, front, 1, 0);
  SendToBackboneFlagged(kMessageDocumentClosing, closed, 0, 0);
  // The list no longer leads to the closed document: its own script manager
  // hears of it here, so that a recording it makes is saved, not dropped.
  if (closed->scriptManager != nullptr) (void)closed->scriptManager->HandleMessage(kMessageDocumentClosing, closed, 0, 0, 1);
  closed->destroy(1);
  // The painting area is a see-through container that the canvas draws on:
  // invalidating its frame takes in only the widgets over it, and the new
  // front canvas invalidates only its own cover, so the closed painting
  // would stay on the screen around a smaller one. The whole window is
  // drawn again, as when the list cycles.
  GetCanvasViewHost()->InvalidateRoot(0);
  GetCanvasViewHost()->RefreshRoot();
}

ResultCode CDocumentManager::CycleDocuments(int64_t param) {
  ResultCode code = kResultSuccess;
  if (param == 0) {
    CDocument* front = documents_.data[0];
    documents_.RemoveAt(0);
    code = documents_.Add(front);
    // A failed move puts the document back where it was, so the order is unchanged and nothing is
    // announced.
    if (code != kResultSuccess) documents_.InsertAt(0, front);
  } else {
    const int32_t last = documents_.count - 1;
    CDocument* back = documents_.data[last];
    documents_.RemoveAt(last);
    code = documents_.InsertAt(0, back);
    if (code != kResultSuccess) documents_.Add(back);
  }
  if (code != kResultSuccess) return code;
  ShowFrontCanvas();
  // The place where the former front document now stands: with four documents, 3 after it went to
  // the back and 1 after the last one came forward.
  const int32_t place = param != 0 ? 1 : documents_.count - 1;
  SendToBackboneFlagged(kMessageDocumentToFront, documents_.data[0], place, 0);
  GetCanvasViewHost()->InvalidateRoot(0);
  GetCanvasViewHost()->RefreshRoot();
  return kResultSuccess;
}

ResultCode CDocumentManager::HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                           int32_t set) {
  // Without a front document every message succeeds and output parameters stay untouched, so
  // callers should set them beforehand.
  if (documents_.count == 0 || documents_.data[0] == nullptr) return kResultSuccess;
  // The two halves make one 64-bit value, read either as a number or as a pointer, depending on
  // the message.
  const int64_t param = JoinParam(low, high);
  void* record = PointerFromParam<void>(low, high);
  // A case that returns ends the message here; one that breaks lets it go on to the front document
  // as well.
  switch (message) {
    case kMessagePenButton:
      if (documents_.count >= 2 && canvasArea_ != nullptr && canvasArea_->GetRootBackdrop() != nullptr) {
        return PenButton();
      }
      break;
    case kMessageDocumentCount:
      if (set == 0 && record != nullptr) *static_cast<int32_t*>(record) = documents_.count;
      break;
    case kMessageDocumentNames:
      if (set == 0 && record != nullptr) {
        auto* names = static_cast<vCArray<vCString>*>(record);
        if (names->SetCount(documents_.count) == kResultSuccess) {
          for (int32_t i = 0; i < documents_.count; ++i) names->data[i] = documents_.data[i]->projectInfo.name;
        }
      }
      break;
    case kMessageDocumentSerials:
      if (set == 0 && record != nullptr) {
        auto* serials = static_cast<vCArray<int64_t>*>(record);
        if (serials->SetCount(documents_.count) == kResultSuccess) {
          for (int32_t i = 0; i < documents_.count; ++i)
            serials->data[i] = static_cast<int64_t>(documents_.data[i]->serial);
        }
      }
      break;
    case kMessageActivateByIndex:
      return ActivateDocument(param, 0);
    case kMessageActivateBySerial:
      return ActivateDocument(param, 1);
    case kMessageFrontDocument:
      if (record == nullptr) return kResultBadParameter;
      *static_cast<CDocument**>(record) = documents_.data[0];
      return kResultSuccess;
    case kMessageDocumentAtIndex: {
      if (record == nullptr) return kResultBadParameter;
      auto* request = static_cast<DocumentRequest*>(record);
      // The unsigned comparison rejects negative keys too: -1 turns into the largest 64-bit
      // number, which is beyond any count.
      request->document = static_cast<uint64_t>(request->key) < static_cast<uint64_t>(documents_.count)
                              ? documents_.data[request->key]
                              : nullptr;
      return kResultSuccess;
    }
    case kMessageDocumentBySerial: {
      if (record == nullptr) return kResultBadParameter;
      auto* request = static_cast<DocumentRequest*>(record);
      // An unknown serial gives index -1, for which GetDocument answers null; the message itself
      // still succeeds.
      request->document = GetDocument(FindBySerial(static_cast<uint64_t>(request->key)));
      return kResultSuccess;
    }
    case kMessageCloseFrontDocument:
      if (documents_.count >= 2) CloseFrontDocument();
      break;
    case kMessageCycleDocuments:
      if (documents_.count >= 2) {
        const ResultCode code = CycleDocuments(param);
        if (code != kResultSuccess) return code;
      }
      break;
    case kMessageAnyDocumentModified:
      if (record != nullptr) {
        auto* modified = static_cast<int32_t*>(record);
        *modified = 0;
        for (int32_t i = 0; i < documents_.count; ++i) {
          if (documents_.data[i]->projectInfo.modified != 0) {
            *modified = 1;
            return kResultSuccess;
          }
        }
      }
      break;
    default:
      break;
  }

  // The tool notices reach the documents behind the front one too.
  if (documents_.count >= 2 && (message == kMessageToolSelected || message == kMessageNoTool)) {
    // Starts at 1 because the front document gets the message below, like any other. The first
    // failure stops the round, and the front document is then not reached.
    for (int32_t i = 1; i < documents_.count; ++i) {
      const ResultCode code = documents_.data[i]->HandleMessage(message, sender, low, high, set);
      if (code != kResultSuccess) return code;
    }
  }
  // Entry 0 is read afresh, so after a close or a cycle the message goes to the new front
  // document.
  const ResultCode code = documents_.data[0]->HandleMessage(message, sender, low, high, set);
  if (code != kResultSuccess) return code;
  if (message == kMessageSettingsApplied) {
    if (documents_.count >= 2) InstallForwardingHandlers();
    SendToBackboneFlagged(kMessageDocumentToFront, documents_.data[0], 1, 0);
  }
  return kResultSuccess;
}

// ---- the forwarding handlers ----

void CDocumentManager::InstallForwardingHandlers() {
  if (canvasArea_ == nullptr) return;
  // The manager is the context of each handler, so it must live as long as the area can call them.
  canvasArea_->SetLeftDownHandler(&ForwardLeftDown, this);
  canvasArea_->SetMouseMoveHandler(&ForwardMouseMove, this);
  canvasArea_->SetRightDownHandler(&ForwardRightDown, this);
  canvasArea_->SetDrawHandler(&ForwardDraw, this);
  canvasArea_->SetHeartbeatHandler(&ForwardHeartbeat, this);
}

int32_t CDocumentManager::ForwardLeftDown(void* context, CWidget*, CWidget**, Point point) {
  return ForwardPoint(FrontCanvasOf(context), &CCanvas::OnLeftButtonDown, point);
}

int32_t CDocumentManager::ForwardMouseMove(void* context, CWidget*, CWidget**, Point point) {
  return ForwardPoint(FrontCanvasOf(context), &CCanvas::OnPointerMove, point);
}

int32_t CDocumentManager::ForwardRightDown(void* context, CWidget*, CWidget**, Point) {
  CCanvas* canvas = FrontCanvasOf(context);
  if (canvas == nullptr) return 0;
  return canvas->OnRightButtonDown();
}

// Draws through the front canvas's view updater; without one nothing is drawn and the call still
// succeeds.
ResultCode CDocumentManager::ForwardDraw(void* context, CWidget*, const Rect& rect, CImage* image, int32_t) {
  CCanvas* canvas = static_cast<CDocumentManager*>(context)->GetActiveCanvas();
  if (canvas == nullptr || canvas->viewUpdater == nullptr) return kResultSuccess;
  return canvas->viewUpdater->Draw(rect, image);
}

int32_t CDocumentManager::ForwardHeartbeat(void* context, CWidget*) {
  CCanvas* canvas = static_cast<CDocumentManager*>(context)->GetActiveCanvas();
  if (canvas == nullptr) return 0;
  return canvas->OnHeartbeat();
}
