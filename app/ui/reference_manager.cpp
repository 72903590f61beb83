// The reference manager's list of reference panes (ui_managers.h).
//
// Messages it takes ("parameter" the 64-bit word):
//   0xFF0010BC  an int32* that receives the count of every painting's references
//   0xFF0010BD  the reference to delete, or null for every one
//   0xFF0010BE  the program's end: every pane destroyed at once
//   0xFF0010BF  a ReferenceLookup: the reference at the index, when there is one
//   0xFF0010C0, 0xFF0010C6, 0xFF0010C7  a record (the stream as sender, the
//               size as parameter) of a picture, a scrap, a view
//   0xFF0010C2  a picture file's stream
//   0xFF0010C5  an image the new reference takes
//   0xFF00105F  the main window's root resized (the old width and height)
//   0xFF00120A  the document now in front (sender)
//   0xFF001210  the document closing (sender)
#include "app/canvas/canvas.h"
#include "app/document/document.h"
#include "app/document/reference_record.h"
#include "app/ui/panes/reference_pane.h"
#include "app/ui/panes/scrap_reference.h"
#include "app/ui/panes/view_reference.h"
#include "app/ui/reference_script_events.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_managers.h"
#include "framework/core/file_stream.h"
#include "framework/core/path.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/ui/palette_window.h"
#include "framework/ui/widget.h"

namespace {

// The first three are sent by this manager, not taken: kReferenceAdded and kReferencesSwitched go
// to the UI manager, kPaintingModified to the backbone.
constexpr uint32_t kReferenceAdded = 0xFF0010C3u;
constexpr uint32_t kPaintingModified = 0xFF00000Du;
constexpr uint32_t kReferencesSwitched = 0xFF0010C9u;
constexpr uint32_t kCount = 0xFF0010BCu;
constexpr uint32_t kDelete = 0xFF0010BDu;
constexpr uint32_t kShutdown = 0xFF0010BEu;
constexpr uint32_t kAtIndex = 0xFF0010BFu;
constexpr uint32_t kFromPictureRecord = 0xFF0010C0u;
constexpr uint32_t kFromStream = 0xFF0010C2u;
constexpr uint32_t kFromImage = 0xFF0010C5u;
constexpr uint32_t kFromScrapRecord = 0xFF0010C6u;
constexpr uint32_t kFromViewRecord = 0xFF0010C7u;
constexpr uint32_t kDocumentActivated = 0xFF00120Au;
constexpr uint32_t kDocumentClosing = 0xFF001210u;
// The manager asks this of the backbone, with the address of a CDocument* as the parameter
// (FrontDocument).
constexpr uint32_t kFrontDocument = 0xFF00120Bu;
// LoadReferenceImage runs this command instead of calling CreateFromStream itself.
constexpr CommandId kCreateFromStream = 0xB2DFA211u;

// Text ids that travel as result codes: the methods cast them to ResultCode, so a caller comparing
// with kResultSuccess sees a failure and can still tell which text belongs to it.
constexpr uint32_t kNotMadeText = 0xB2D05EF2u;
constexpr uint32_t kNotChosenText = 0xB2D05EF0u;
constexpr uint32_t kNotAPictureText = 0xB2D05EEEu;

}  // namespace

// Registers the manager as the one the canvas code reaches through GetCanvasReferences; the
// destructor undoes it.
CTN3ReferenceManager::CTN3ReferenceManager() { SetCanvasReferences(this); }

// The registration is cleared only while it still names this manager, so a later manager that took
// its place keeps its own. It goes before the panes do, so nothing reaches a half-emptied list
// through it.
CTN3ReferenceManager::~CTN3ReferenceManager() {
  if (GetCanvasReferences() == this) SetCanvasReferences(nullptr);
  DeleteAllReferences();
}

// True for the messages that create a reference. The set has to match the creating cases of
// HandleMessage; a new one belongs in both.
bool CTN3ReferenceManager::IsMakingMessage(uint32_t message) {
  return message == kFromPictureRecord || message == kFromStream || message == kFromImage ||
         message == kFromScrapRecord || message == kFromViewRecord;
}

// The parameter arrives as two 32-bit halves, which are joined again for pointers and sizes. Only
// deletion and the creating messages can answer something other than success; a message not listed
// here is answered with success and otherwise ignored.
ResultCode CTN3ReferenceManager::HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                               int32_t) {
  const int64_t param = JoinParam(low, high);
  switch (message) {
    case kCount:
      if (auto* count = PointerFromParam<int32_t>(low, high)) *count = references_.count;
      return kResultSuccess;
    case kDelete:
      return DeleteReferences(PointerFromParam<CTN2Reference>(low, high));
    case kShutdown:
      DeleteAllReferences();
      return kResultSuccess;
    case kAtIndex:
      if (auto* lookup = PointerFromParam<ReferenceLookup>(low, high)) {
        // An index outside the list leaves lookup->reference as the caller set it, so the caller
        // has to clear it first to recognise a miss.
        if (lookup->index >= 0 && lookup->index < references_.count)
          lookup->reference = static_cast<CPaintingReference*>(references_.data[lookup->index]);
      }
      return kResultSuccess;
    case kFromPictureRecord:
    case kFromScrapRecord:
    case kFromViewRecord: {
      // With no stream, or a size of zero or less, there is no record to read: nothing is made and
      // the answer is still success.
      if (sender == nullptr || param <= 0) return kResultSuccess;
      const int32_t kind = message == kFromPictureRecord ? reference_kind::kPicture
                           : message == kFromScrapRecord ? reference_kind::kScrap
                                                         : reference_kind::kView;
      // The sender slot carries a vCStream here because the parameter is taken by the record's
      // size. It must not be used as a command target in these cases.
      return CreateFromRecord(reinterpret_cast<vCStream*>(sender), param, kind, FrontDocument());
    }
    case kFromStream:
      return CreateFromStream(PointerFromParam<vCStream>(low, high), FrontDocument());
    case kFromImage:
      return CreateFromImage(PointerFromParam<CImage>(low, high), FrontDocument());
    case kDocumentActivated:
      // The document comes from the backbone's answer, not from the sender.
      OnDocumentActivated(FrontDocument());
      return kResultSuccess;
    case kDocumentClosing:
      OnDocumentClosed(sender);
      return kResultSuccess;
    // Here low and high are two separate numbers, the old width and height, and not the halves of
    // one pointer.
    case reference_msg::kRootResized:
      // The panes keep their places relative to the window.
      for (int32_t i = 0; i < references_.count; ++i) references_.data[i]->KeepPlacement(low, high);
      return kResultSuccess;
    default:
      return kResultSuccess;
  }
}

// Destroys the panes on the spot, with no closing step, no script event and no modified message,
// unlike DeleteReferences. The destructor runs it again after a shutdown message, so it relies on
// Free leaving the count at zero.
void CTN3ReferenceManager::DeleteAllReferences() {
  for (int32_t i = references_.count - 1; i >= 0; --i) {
    if (references_.data[i] != nullptr) references_.data[i]->destroy(1);
  }
  references_.Free();
}

// Counts one document's references, whereas the count message reports the whole list, in which the
// references of every open painting are mixed.
int32_t CTN3ReferenceManager::CountReferencesOfOwner(const CDocument* document) const {
  int32_t count = 0;
  for (int32_t i = 0; i < references_.count; ++i) count += references_.data[i]->owner == document ? 1 : 0;
  return count;
}

// Null for an index outside the list; callers probe with it and need no range check of their own.
CTN2Reference* CTN3ReferenceManager::GetReferenceAt(int32_t index) const {
  return index >= 0 && index < references_.count ? references_.data[index] : nullptr;
}

// Looks for the serial the pane has now; FindByStoredSerial compares storedSerial instead. The two
// are separate fields, so a number from one must not be looked up in the other. Null when no pane
// has it.
CTN2Reference* CTN3ReferenceManager::FindBySerial(uint32_t serial) const {
  for (int32_t i = 0; i < references_.count; ++i)
    if (references_.data[i]->serial == serial) return references_.data[i];
  return nullptr;
}

CTN2Reference* CTN3ReferenceManager::FindByStoredSerial(uint32_t serial) const {
  for (int32_t i = 0; i < references_.count; ++i)
    if (references_.data[i]->storedSerial == serial) return references_.data[i];
  return nullptr;
}

// The added message goes out only once the pane is in the list, so a receiver that looks it up
// finds it. On a failure the pane is not listed and still belongs to the caller.
ResultCode CTN3ReferenceManager::AppendReference(CTN2Reference* reference) {
  if (reference == nullptr) return kResultBadParameter;
  const ResultCode added = references_.Add(reference);
  if (added != kResultSuccess) return added;
  (void)SendToUIManagerFlagged(kReferenceAdded, reference, 0, 0);
  return kResultSuccess;
}

// The receiver writes its answer through the address of the local variable, so it has to do so
// before the send returns. If nobody answers, front stays null.
CDocument* CTN3ReferenceManager::FrontDocument() {
  CDocument* front = nullptr;
  const int64_t param = ParamFromPointer(&front);
  (void)SendToBackbone(kFrontDocument, this, ParamLow(param), ParamHigh(param));
  return front;
}

// The last step of every way to make a reference: create, show, then list. It takes the pane over,
// so after a failure the pane is already destroyed and the caller must not touch it. setup is
// handed on to Show: the picture's stream, the canvas of a view, or null when the pane already has
// its content or needs none.
ResultCode CTN3ReferenceManager::ShowMade(CTN2Reference* reference, CDocument* document, void* setup) {
  reference->owner = document;
  const int64_t param = ParamFromPointer(setup);
  ResultCode code = reference->Create(this, nullptr, 0, 0);
  if (code == kResultSuccess) code = reference->Show(0, 1, ParamLow(param), ParamHigh(param), this);
  // Show can answer success and still leave the pane unshown; that counts as a failed creation.
  if (code == kResultSuccess && !reference->IsShown()) code = kResultCreateFailed;
  // Listing comes last, so the list never holds a pane that failed to appear and the failure path
  // has nothing to take out again.
  if (code == kResultSuccess) code = AppendReference(reference);
  if (code != kResultSuccess) {
    reference->destroy(1);
    return code;
  }
  return kResultSuccess;
}

// Makes a reference from a picture stream. ShowMade passes the stream to the pane, which loads
// from it while being shown. Whatever goes wrong there, the caller gets the one text id
// kNotMadeText.
ResultCode CTN3ReferenceManager::CreateFromStream(vCStream* stream, CDocument* document) {
  if (stream == nullptr) return kResultBadParameter;
  // A picture file names its reference.
  vCString name;
  // Other kinds of stream, such as one in memory, have no path and leave the name empty.
  if (auto* file = dynamic_cast<vCFile*>(stream)) name = file->GetPathText();
  auto* reference = new CTN2Reference(name);
  if (reference == nullptr) return static_cast<ResultCode>(kNotMadeText);
  if (ShowMade(reference, document, stream) != kResultSuccess) return static_cast<ResultCode>(kNotMadeText);
  // This must follow ShowMade: the event carries the reference's list position, which it has only
  // once it is listed.
  RecordReferenceAdded(*this, reference, stream);
  (void)SendToBackboneFlagged(kPaintingModified, this, 0, 0);
  return kResultSuccess;
}

// Makes a reference around an image already in memory. With no stream to load from, the image and
// the starting area are set before ShowMade, and the recording gets a null file.
ResultCode CTN3ReferenceManager::CreateFromImage(CImage* image, CDocument* document) {
  if (image == nullptr || image->HasPixels() == 0) return kResultBadParameter;
  auto* reference = new CTN2Reference();
  if (reference == nullptr) {
    image->destroy(1);
    return static_cast<ResultCode>(kNotMadeText);
  }
  reference->SetImage(image);
  const Point area = NewReferenceArea(image->GetWidth(), image->GetHeight());
  reference->initial.areaWidth = area.x;
  reference->initial.areaHeight = area.y;
  // A position of -1 asks for the default place, as in AddView.
  reference->initial.positionX = -1.0f;
  if (ShowMade(reference, document, nullptr) != kResultSuccess) return static_cast<ResultCode>(kNotMadeText);
  RecordReferenceAdded(*this, reference, nullptr);
  (void)SendToBackboneFlagged(kPaintingModified, this, 0, 0);
  return kResultSuccess;
}

// Rebuilds a reference stored with a painting. limit is the record's size in bytes. Read errors
// are returned as they are, not as a text id, and a pane whose record cannot be read is destroyed
// here before ShowMade ever sees it.
ResultCode CTN3ReferenceManager::CreateFromRecord(vCStream* stream, int64_t limit, int32_t kind,
                                                  CDocument* document) {
  if (stream == nullptr) return kResultBadParameter;
  if (kind == reference_kind::kView) {
    // A view shows the canvas of the painting being read.
    CCanvas* canvas = document != nullptr ? document->canvas : nullptr;
    // A view has no picture of its own, so without a canvas that has a display image there is
    // nothing to show.
    if (canvas == nullptr || canvas->displayImage == nullptr) return kResultBadParameter;
    auto* view = new CSubCanvasReference();
    if (view == nullptr) return kResultCreateFailed;
    const ResultCode code = view->ReadRecord(stream, limit);
    if (code != kResultSuccess) {
      view->destroy(1);
      return code;
    }
    return ShowMade(view, document, canvas);
  }
  // scrap stays null for the picture kind, and from here on that null is what tells the two kinds
  // apart.
  auto* scrap = kind == reference_kind::kScrap ? new CScrapReference() : nullptr;
  CTN2Reference* reference = scrap != nullptr ? scrap : new CTN2Reference();
  if (reference == nullptr) return kResultCreateFailed;
  ResultCode code = reference->ReadRecord(stream, limit);
  // A record can read without error and yet hold no content; that becomes kResultInvalidFile. The
  // check changes only a success, so an error from the reading keeps its own code.
  const bool content = scrap != nullptr ? scrap->GetScrapCanvas() != nullptr : reference->GetImage() != nullptr;
  if (code == kResultSuccess && !content) code = kResultInvalidFile;
  if (code != kResultSuccess) {
    reference->destroy(1);
    return code;
  }
  // Reading a painting does not modify it.
  return ShowMade(reference, document, nullptr);
}

// Adds an empty scrap at the user's wish. Unlike a scrap read from a record, it needs no content
// and it marks the painting as modified.
ResultCode CTN3ReferenceManager::AddScrap(CDocument* document) {
  auto* scrap = new CScrapReference();
  if (scrap == nullptr) return static_cast<ResultCode>(kNotMadeText);
  if (ShowMade(scrap, document, nullptr) != kResultSuccess) return static_cast<ResultCode>(kNotMadeText);
  (void)SendToBackboneFlagged(kPaintingModified, this, 0, 0);
  return kResultSuccess;
}

// Adds a view of the document's canvas, which reaches the pane as ShowMade's setup. The same
// condition on the canvas holds as for a view read from a record.
ResultCode CTN3ReferenceManager::AddView(CDocument* document) {
  CCanvas* canvas = document != nullptr ? document->canvas : nullptr;
  if (canvas == nullptr || canvas->displayImage == nullptr) return kResultBadParameter;
  auto* view = new CSubCanvasReference();
  if (view == nullptr) return static_cast<ResultCode>(kNotMadeText);
  view->initial.positionX = -1.0f;  // the default place
  if (ShowMade(view, document, canvas) != kResultSuccess) return static_cast<ResultCode>(kNotMadeText);
  (void)SendToBackboneFlagged(kPaintingModified, this, 0, 0);
  return kResultSuccess;
}

// Passes a changed canvas area to the panes in list order. The first answer other than success
// ends the walk and is returned.
ResultCode CTN3ReferenceManager::NotifyCanvasRegion(CCanvas* canvas, const Rect& rect, int32_t flag) {
  for (int32_t i = 0; i < references_.count; ++i) {
    const ResultCode code = references_.data[i]->OnCanvasRegionChanged(canvas, rect, flag);
    if (code != kResultSuccess) return code;
  }
  return kResultSuccess;
}

// The same walk as NotifyCanvasRegion, for a canvas whose content was replaced as a whole.
ResultCode CTN3ReferenceManager::UpdateForCanvas(CCanvas* canvas) {
  for (int32_t i = 0; i < references_.count; ++i) {
    const ResultCode code = references_.data[i]->OnCanvasReplaced(canvas);
    if (code != kResultSuccess) return code;
  }
  return kResultSuccess;
}

// Null deletes the whole list, across all documents. The script gets one event either way: -1 for
// everything, written while the panes are still listed, or the single pane's old position.
ResultCode CTN3ReferenceManager::DeleteReferences(CTN2Reference* reference) {
  // Taken before the loop, which may empty the list and would make a later check false.
  const bool any = references_.count > 0;
  if (reference == nullptr && any) RecordReferenceDeleted(-1);
  // Going backwards, a removal shifts only entries already visited. With three panes the loop
  // visits 2, 1 and 0 and misses none.
  for (int32_t i = references_.count - 1; i >= 0; --i) {
    CTN2Reference* listed = references_.data[i];
    if (reference != nullptr && listed != reference) continue;
    // The pane leaves the list before it is dismissed, so nothing that runs during its closing
    // finds it here.
    references_.RemoveAt(i);
    if (reference != nullptr) RecordReferenceDeleted(i);
    // The pane hands itself to the UI manager for deletion once closed.
    (void)listed->Dismiss(0, 1, 0);
    if (reference != nullptr) break;
  }
  if (any) (void)SendToBackboneFlagged(kPaintingModified, this, 0, 0);
  return kResultSuccess;
}

// Shows or hides one reference, or with -1 all, of the front document only. The index counts
// through the whole list, so one that names another document's pane changes nothing on screen.
ResultCode CTN3ReferenceManager::ShowReference(int32_t visible, int32_t index) {
  CDocument* front = FrontDocument();
  for (int32_t i = 0; i < references_.count; ++i) {
    CTN2Reference* reference = references_.data[i];
    if ((index != -1 && i != index) || reference->owner != front) continue;
    reference->SetShown(visible, 0);
  }
  RecordReferencesShown(index, visible);
  return kResultSuccess;
}

// Panes of other documents are hidden. Those of the new front document come back only if their
// visible field is set, so a reference the user hid stays hidden when its painting returns to the
// front.
void CTN3ReferenceManager::OnDocumentActivated(CDocument* document) {
  for (int32_t i = 0; i < references_.count; ++i) {
    CTN2Reference* reference = references_.data[i];
    if (reference->owner != document) {
      (void)reference->SetVisible(0, 1);
    } else if (reference->visible != 0) {
      (void)reference->SetVisible(1, 1);
    }
  }
  (void)SendToUIManagerFlagged(kReferencesSwitched, this, 0, 0);
}

// Destroys the closing document's panes at once, with no script event and no modified message. The
// document pointer is only compared, never followed.
void CTN3ReferenceManager::OnDocumentClosed(const vCCmdTarget* document) {
  if (document == nullptr) return;
  for (int32_t i = references_.count - 1; i >= 0; --i) {
    CTN2Reference* reference = references_.data[i];
    // The owner is converted to the base class first, so that both sides are the same kind of
    // pointer when compared.
    if (static_cast<const vCCmdTarget*>(reference->owner) != document) continue;
    references_.RemoveAt(i);
    reference->destroy(1);
  }
}

// Loads a picture as a reference: from the given file or, when that is null, from one the user
// picks. The file is opened and checked here, so a file that is no picture gets its own text, and
// a command then makes the reference.
ResultCode CTN3ReferenceManager::LoadReferenceImage(vCFRef* given, vCCmdTarget*) {
  CTN3UIManager* ui = GetAppUIManager();
  if (ui == nullptr) return kResultSuccess;
  vCFRef chosen;
  if (given == nullptr) {
    CTN3FileLocationManager* locations = ui->GetFileLocationManager();
    if (locations == nullptr) return static_cast<ResultCode>(kNotChosenText);
    FileLocationRequest request;
    request.locationId = file_location::kImages;
    request.mode = file_location::kOpen;
    request.path = &chosen;
    const ResultCode picked = locations->ResolveFileLocation(request);
    // A handled answer means there is no file to go on with; that is no failure, so no text id is
    // returned.
    if (picked == kResultHandled) return kResultSuccess;
    if (picked != kResultSuccess) return static_cast<ResultCode>(kNotChosenText);
  }
  // The command below receives a pointer to this local file, so it has to finish reading before it
  // returns.
  vCFile file;
  if (file.Open(given != nullptr ? given : &chosen, kFileAccessRead) != kResultSuccess)
    return static_cast<ResultCode>(kNotMadeText);
  // The check reads from the file, which is why it is rewound before the command reads the picture
  // from its start.
  if (IsSupportedImage(&file) == 0) return static_cast<ResultCode>(kNotAPictureText);
  (void)file.Rewind();
  // The command that scripts and the file loader use makes the reference; it
  // reports its own failures.
  const int64_t param = ParamFromPointer(static_cast<vCStream*>(&file));
  (void)ui->ExecuteCommand(kCreateFromStream, ParamLow(param), ParamHigh(param), this, 0);
  return kResultSuccess;
}
