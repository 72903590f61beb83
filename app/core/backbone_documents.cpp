// The backbone's cases for documents and their files: applying a painting's
// settings, saving, opening and making paintings, the image export and the
// print, undo and redo, the canvas's size, turn and mirror, the recent files,
// the restart painting and the generation files.
#include <algorithm>
#include <bit>

#include "app/canvas/canvas.h"
#include "app/cells/paint_cell_nav.h"
#include "app/core/backbone.h"
#include "app/core/kdw_app.h"
#include "app/core/user_folders.h"
#include "app/document/document.h"
#include "app/document/script_manager.h"
#include "app/layers/project_info.h"
#include "app/tools/base/tool_base.h"
#include "app/tools/painting/clone/clone_brush.h"
#include "framework/core/app_services.h"
#include "framework/core/error_report.h"
#include "framework/core/file_utils.h"
#include "framework/core/progress.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/window_base.h"

namespace {

// An upper bound only: ApplySettings turns a requested width of 40000 into 32000 and leaves a
// smaller one as it came.
constexpr int32_t kMaxPaintingSideApplied = 32000;
// The same two bounds hold wherever a resolution is stored here: the kResolution case,
// ApplySettings and the canvas resize. A request for 9000 is stored as 6000, and one for 0 as 10.
constexpr float kMinResolution = 10.0f;
constexpr float kMaxResolution = 6000.0f;
constexpr int32_t kMaxRecentFiles = 100;
constexpr int32_t kEraserId = 4906;
constexpr int32_t kDefaultToolId = 4900;
// Given back in the place of a ResultCode by kGenerationsQuery, so the caller must read that
// answer as a number and not as a failure.
constexpr uint32_t kGenerationsAnswer = 10;
// The set of characters cut from both ends of a path before it is stored in, or looked up among,
// the recent files.
constexpr const char16_t* kPathBlanks = u"\t \n\r";

// Null when there is no main window, so what uses the backdrop directly has to test it first.
CBackdrop* RootBackdrop() {
  CWindowBase* window = GetMainWindow();
  return window != nullptr ? window->GetBackdrop() : nullptr;
}

// Puts a pointer together again from the two 32-bit halves of a message's parameter. Nothing
// checks T: the message alone decides which type the address has.
template <typename T>
T* Record(int32_t low, int32_t high) {
  return PointerFromParam<T>(low, high);
}

// What FindTool returns for this id is cast to CCloneBrush without a check, so the id must stay
// that of the clone brush.
constexpr int32_t kCloneBrushToolId = 4923;

void ShowCanvasChangeFailure(ResultCode code) {
  if (CAppBase* app = GetApp()) (void)app->ShowErrorMessage(code, AppString(kStringCanvasChangeFailed));
}

}  // namespace

void CKDWBackbone::MarkModified() { (void)HandleMessage(backbone_msg::kPaintingModified, this, 0, 0, 1); }

// The kModifiedWord case reads its new value through a pointer, so a local zero is passed by
// address. It is read before HandleMessage returns and need not live longer.
void CKDWBackbone::MarkUnmodified() {
  int32_t word = 0;
  const int64_t param = ParamFromPointer(&word);
  (void)HandleMessage(backbone_msg::kModifiedWord, this, ParamLow(param), ParamHigh(param), 1);
}

void CKDWBackbone::ReadTextureFillChunk(vCStream* stream, int64_t size) {
  if (stream == nullptr) return;
  (void)textureFillManager_.ReadTexture(*stream, size);
  const int64_t param = ParamFromPointer(&textureFillManager_.GetTexture());
  SendToBackboneFlagged(backbone_msg::kTextureChanged, this, ParamLow(param), ParamHigh(param));
}

// The return value steers the message: 1 means *result is the final answer, 0 lets the message go
// on down the chain, and -1 says that it is none of these cases. For most cases a set of 1 writes
// or acts and a set of 0 reads into the caller's record.
int32_t CKDWBackbone::HandleDocumentCase(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                         int32_t set, ResultCode* result) {
  using namespace backbone_msg;
  // Formed before the message is known. For messages whose parameter is a plain number, such as
  // kRotateCanvas or kRestartPainting, it is no address and must not be read through.
  void* record = Record<void>(low, high);
  CDocument* front = FrontDocument();
  CCanvas* canvas = front != nullptr ? front->canvas : nullptr;
  switch (message) {
    // The closing document arrives as the sender, and the front document is not consulted, so this
    // also holds for a document that closes while another is in front.
    case kMessageDocumentClosing: {
      // The clone brush must not copy from a canvas that is going.
      auto* gone = static_cast<CDocument*>(sender);
      auto* clone = static_cast<CCloneBrush*>(FindTool(kCloneBrushToolId, 0));
      if (gone != nullptr && clone != nullptr && gone->canvas != nullptr && clone->GetSourceCanvas() == gone->canvas)
        clone->ClearSource();
      // A tool keeps the canvas of its last pen event, which the cursor's
      // outline reads at every tick: none may keep one that is going.
      for (int32_t i = 0; gone != nullptr && gone->canvas != nullptr && i < tools_.count; ++i) {
        if (tools_.data[i] != nullptr && tools_.data[i]->canvas == gone->canvas) tools_.data[i]->canvas = nullptr;
      }
      return 0;
    }
    case kApplySettings:
      if (set != 1 || record == nullptr) return 0;
      *result = ApplySettings(static_cast<CProjectInfo*>(record));
      // Without a front document, or when the history cannot be reset, the
      // answer is final.
      return *result != kResultSuccess ? 1 : 0;
    case kSave: {
      if (set != 1 || record == nullptr) return 0;
      const ResultCode saved = SaveCase(static_cast<CProjectInfo*>(record));
      // Both codes let the message go on and leave *result untouched. Any other code is stored and
      // ends the message here.
      if (saved == kResultSuccess || saved == kResultHandled) return 0;
      *result = saved;
      return 1;
    }
    case kOpen: {
      if (set != 1 || record == nullptr) return 0;
      // Tells two kinds of failure apart. A document that could not be made leaves it 0 and ends
      // the message, while a file that could not be read has it at 1, so the message goes on with
      // the failure in *result.
      int32_t loaded = 0;
      *result = OpenCase(static_cast<CProjectInfo*>(record), &loaded);
      // A painting already open, or a document that could not be made,
      // answers at once; a load's result goes on down the chain.
      return loaded != 0 ? 0 : 1;
    }
    case kFrontDescription:
      if (set != 0) {
        *result = kResultSuccess;
        return 1;
      }
      // Hands out the address of the front document's own description, not a copy: what the caller
      // writes there changes the document, and the pointer is good only while that document lives.
      if (record != nullptr) *static_cast<CProjectInfo**>(record) = front != nullptr ? &front->projectInfo : nullptr;
      return 0;
    case kExportImage: {
      if (set != 1) return 0;
      if (front == nullptr) {
        *result = kResultOutOfMemory;
        return 1;
      }
      const ResultCode exported = ExportCanvasImage(canvas, static_cast<vCFRef*>(record));
      if (exported == kResultSuccess) return 0;
      *result = exported;
      return 1;
    }
    case kUndo:
    case kRedo:
      if (set != 1) return 0;
      *result = UndoCase(message == kUndo ? 1 : 0);
      // Here kResultHandled means that the canvas was blocked or busy and nothing was undone. It
      // becomes success with a final answer, so nobody further down takes the step as done. In the
      // other cases the message goes on.
      return *result == kResultHandled ? (*result = kResultSuccess, 1) : 0;
    case kPrint: {
      // A canvas implies a front document, since it was taken from one above. That is why front is
      // used below without a test of its own.
      if (set != 1 || canvas == nullptr) return 0;
      const ResultCode printed = printManager_.PrintPainting(canvas, front->projectInfo.name, front->projectInfo.resolution);
      if (printed == kResultSuccess) return 0;
      *result = printed;
      return 1;
    }
    // The value of set is not looked at, and the message ends here even without a front document.
    case kPaintingModified:
      if (front != nullptr) front->projectInfo.modified = 1;
      *result = kResultSuccess;
      return 1;
    case kModifiedWord:
      if (front != nullptr && record != nullptr) {
        if (set != 0) {
          front->projectInfo.modified = *static_cast<int32_t*>(record);
        } else {
          *static_cast<int32_t*>(record) = front->projectInfo.modified;
        }
      }
      *result = kResultSuccess;
      return 1;
    // The front document is tested here, and in the two cases below, because CanvasGeometryCase
    // uses it without asking.
    case kCanvasResize:
      if (set != 1 || record == nullptr || front == nullptr) return 0;
      *result = CanvasGeometryCase(0, static_cast<CanvasResizeRecord*>(record), 0);
      return *result != kResultSuccess ? 1 : 0;
    case kRotateCanvas:
      // A parameter of 0 becomes direction 1, the clockwise turn, and any other value becomes
      // direction 0.
      if (set != 1 || front == nullptr) return 0;
      *result = CanvasGeometryCase(1, nullptr, JoinParam(low, high) == 0 ? 1 : 0);
      return *result != kResultSuccess ? 1 : 0;
    case kMirrorCanvas:
      if (set != 1 || front == nullptr) return 0;
      *result = CanvasGeometryCase(2, nullptr, 0);
      return *result != kResultSuccess ? 1 : 0;
    case kResolution:
      if (front == nullptr || record == nullptr) return 0;
      if (set != 0) {
        MarkModified();
        // Only the stored value is clamped. The caller's float stays as it was, so a later reader
        // of the same record still sees 9000 where the document holds 6000.
        front->projectInfo.resolution = std::clamp(*static_cast<float*>(record), kMinResolution, kMaxResolution);
      } else {
        *static_cast<float*>(record) = front->projectInfo.resolution;
      }
      return 0;
    case kUnit:
      if (front == nullptr || record == nullptr) return 0;
      if (set != 0) {
        MarkModified();
        front->projectInfo.unit = *static_cast<int32_t*>(record);
      } else {
        *static_cast<int32_t*>(record) = front->projectInfo.unit;
      }
      return 0;
    case kCanUndo:
    case kCanRedo:
      if (set == 0 && record != nullptr) {
        int32_t answer = 0;
        // Without a front document both questions are answered with 0.
        if (front != nullptr) answer = message == kCanUndo ? front->undoManager.CanUndo() : front->undoManager.CanRedo();
        *static_cast<int32_t*>(record) = answer;
      }
      return 0;
    case kPopUndoRecord:
      if (set == 1 && front != nullptr) front->undoManager.PopRecord();
      return 0;
    case kRecordStencilState:
    case kRecordStencilRemoval:
      if (set == 1 && front != nullptr) (void)front->undoManager.RecordStencils(record, message == kRecordStencilRemoval ? 1 : 0);
      return 0;
    case kRecordStencilAdded:
      if (set == 1 && front != nullptr) (void)front->undoManager.RecordStencilAdded(record);
      return 0;
    case kRecordStencilFromLayer:
      if (set == 1 && front != nullptr) (void)front->undoManager.RecordStencilFromLayer(record, sender);
      return 0;
    case kAddRecentFile:
      if (record != nullptr) AddRecentFile(*static_cast<vCString*>(record));
      return 0;
    case kRemoveRecentFile:
      if (record != nullptr) RemoveRecentFile(*static_cast<vCString*>(record));
      return 0;
    case kRecentFileCount:
      if (set == 0 && record != nullptr) *static_cast<int32_t*>(record) = recentFiles_.count;
      return 0;
    case kRecentFileEntry:
      if (record != nullptr) {
        auto* request = static_cast<RecentFileRequest*>(record);
        // An index out of range is no error: with three entries, index 7 gives an empty path and
        // the message still succeeds.
        request->path = request->index >= 0 && request->index < recentFiles_.count ? recentFiles_.data[request->index]
                                                                                   : vCString();
      }
      return 0;
    case kRecentFilesLimit:
      if (record == nullptr) return 0;
      if (set != 0) {
        // The limit is clamped on the way in, so reading it back can give another number than the
        // one written: 150 comes back as 100.
        SetRecentFilesLimit(*static_cast<int32_t*>(record));
      } else {
        *static_cast<int32_t*>(record) = recentFilesLimit_;
      }
      return 0;
    case kClearRecentFiles:
      recentFiles_.SetCount(0);
      return 0;
    case kRestartPaintingExists:
      if (set == 0 && record != nullptr) {
        vCFolderRef user;
        int32_t exists = 0;
        // A user folder that cannot be had counts as no restart painting.
        if (GetUserDataFolder(&user) == kResultSuccess) {
          exists = vCFRef(user.GetPath() + vCString(kRestartPaintingName)).Exists() ? 1 : 0;
        }
        *static_cast<int32_t*>(record) = exists;
      }
      return 0;
    case kRestartPainting: {
      if (set != 1) return 0;
      // A parameter of 0 declines the painting and any other value restores it.
      const ResultCode restarted = RestartCase(low != 0 || high != 0 ? 1 : 0);
      if (restarted == kResultSuccess) return 0;
      *result = restarted;
      return 1;
    }
    case kGenerationLimit:
      if (record == nullptr) return 0;
      if (set != 0) {
        const int32_t limit = *static_cast<int32_t*>(record);
        // A value outside the range goes to the maximum from either side, so -1 asks for the most
        // generations and not for none. Zero is in range and turns them off.
        generationLetterLimit_ = limit < 0 || limit > kMaxGenerations ? kMaxGenerations : limit;
      } else {
        *static_cast<int32_t*>(record) = generationLetterLimit_;
      }
      return 0;
    case kRotateGenerations:
      // The generations move only once the save that follows has written its
      // file: here the target is noted for that save.
      generationTarget_ = vCString();
      // The target was emptied first, so with a null record or a limit of 0 the next save keeps no
      // generations, even if an earlier request had named a file.
      if (record != nullptr && generationLetterLimit_ > 0) {
        generationTarget_ = static_cast<CProjectInfo*>(record)->file.GetPath();
      }
      *result = kResultSuccess;
      return 1;
    case kCountGenerations:
      *result = CountGenerationFiles(static_cast<CProjectInfo*>(record));
      return 1;
    case kGenerationsQuery:
      *result = static_cast<ResultCode>(kGenerationsAnswer);
      return 1;
    case kNewPainting:
      if (set != 1) return 0;
      *result = NewPaintingCase(low, high);
      return *result != kResultSuccess ? 1 : 0;
    default:
      return -1;
  }
}

// Gives the front document the size, name, file, resolution and unit of the settings and starts
// its history afresh. The limits are applied to the caller's record itself, before the front
// document is looked for, so the record can come back changed even when the call fails.
ResultCode CKDWBackbone::ApplySettings(CProjectInfo* settings) {
  using namespace backbone_msg;
  settings->width = std::min(settings->width, kMaxPaintingSideApplied);
  settings->height = std::min(settings->height, kMaxPaintingSideApplied);
  settings->resolution = std::clamp(settings->resolution, kMinResolution, kMaxResolution);
  CDocument* front = FrontDocument();
  if (front == nullptr) return kResultInvalidObject;  // no front document
  CProjectInfo& description = front->projectInfo;
  description.width = settings->width;
  description.height = settings->height;
  description.name = settings->name;
  description.file.Assign(settings->file);
  if (front->canvas != nullptr) front->canvas->reliefSwitch = 1;
  // Sent only on a real change. The kResolution and kUnit cases also mark the painting as
  // modified, which MarkUnmodified below takes back.
  if (description.resolution != settings->resolution) {
    SendToBackboneFlagged(kResolution, this, ParamLow(ParamFromPointer(&settings->resolution)),
                          ParamHigh(ParamFromPointer(&settings->resolution)));
    description.resolution = settings->resolution;
  }
  if (description.unit != settings->unit) {
    SendToBackboneFlagged(kUnit, this, ParamLow(ParamFromPointer(&settings->unit)),
                          ParamHigh(ParamFromPointer(&settings->unit)));
    description.unit = settings->unit;
  }
  for (int32_t i = 0; i < tools_.count; ++i)
    if (tools_.data[i] != nullptr) tools_.data[i]->ClearStrokeCount();
  if (auto* clone = static_cast<CCloneBrush*>(FindTool(kCloneBrushToolId, 0))) clone->ClearSource();
  // A failure here leaves early: the description already holds the new values, but none of the
  // messages below are sent and the modified flag is not cleared.
  const ResultCode reset = front->undoManager.Reset(settings->width, settings->height, front->canvas);
  if (reset != kResultSuccess) return reset;
  (void)HandleMessage(kToolChanged, this, 0, 0, 1);
  SendToUIManagerFlagged(kMessageDocumentToFront, front, 0, 0);
  SendToUIManagerFlagged(kPaintingChanged, nullptr, 0, 0);
  // Comes after the resolution and unit messages, which set the flag, and before kPaintingSaved,
  // so that a receiver that reads the flag then finds 0.
  MarkUnmodified();
  SendToUIManagerFlagged(kPaintingSaved, this, 0, 0);
  return kResultSuccess;
}

ResultCode CKDWBackbone::SaveCase(CProjectInfo* request) {
  // Generations are kept only for the target the save commands named just
  // before.
  const bool named = !generationTarget_.IsEmpty() && SameTextIgnoringCase(generationTarget_, request->file.GetPath());
  // Used up by the first save, whether it matches or not. If g.ptg was named and h.ptg is saved,
  // no generations are kept, and a later plain save of g.ptg keeps none either.
  generationTarget_ = vCString();
  const ResultCode code = SavePainting(request, named ? generationLetterLimit_ : 0);
  // A failed save leaves the painting marked as it was, and kPaintingSaved is not sent.
  if (code != kResultSuccess) return code;
  MarkUnmodified();
  SendToUIManagerFlagged(backbone_msg::kPaintingSaved, this, 0, 0);
  return kResultSuccess;
}

ResultCode CKDWBackbone::OpenCase(CProjectInfo* request, int32_t* loaded) {
  HoldBackdrop hold(RootBackdrop());
  // The file is open already: no second document is made, and *loaded stays as the caller set it,
  // which ends the message.
  if (documentManager_.FindByFile(*request) != 0) {
    if (CBackdrop* root = RootBackdrop()) (void)root->Refresh();
    return kResultHandled;
  }
  ResultCode code = documentManager_.NewDocument();
  if (code != kResultSuccess) return code;
  // Kept for the failure path below: the close message takes whichever document is in front, so it
  // is sent only while that is still this one.
  CDocument* made = FrontDocument();
  if (made->canvas != nullptr) {
    made->canvas->SetInvertedPenTool(FindTool(kEraserId, 0));
    // A new canvas has no tool, and only paintings this program saved name
    // one: a PSD file, a picture or a painting saved without a tool would
    // take no strokes. The tool in use goes first, so that one the file names
    // still takes over.
    if (currentTool_ != nullptr)
      (void)made->canvas->HandleMessage(backbone_msg::kSelectTool, this, currentTool_->GetToolId(), 0, 1);
  }
  *loaded = 1;
  // LoadPainting sets this when it could read only part of a damaged file. That still counts as
  // success, so it is told apart here and not by the code.
  int32_t recovered = 0;
  code = LoadPainting(request, &recovered);
  if (code != kResultSuccess) {
    // What a failed read built is no painting: the document goes, and with it
    // any chance of a later save overwriting the file it could not read.
    if (FrontDocument() == made) (void)documentManager_.HandleMessage(kMessageCloseFrontDocument, this, 0, 0, 1);
    return code;
  }
  // What was read of a damaged painting is saved nowhere yet.
  if (recovered != 0) {
    MarkModified();
  } else {
    MarkUnmodified();
  }
  // The hold is given up before the message goes out, so the windows that answer it are no longer
  // held back.
  hold.ReleaseBackdropHold();
  SendToUIManagerFlagged(backbone_msg::kPaintingSaved, this, 0, 0);
  return kResultSuccess;
}

ResultCode CKDWBackbone::NewPaintingCase(int32_t low, int32_t high) {
  HoldBackdrop hold(RootBackdrop());
  // Must be read before NewDocument, after which FrontDocument gives the new document. The new
  // painting then goes on with the tool of the one that was in front, or with the default tool if
  // there was none.
  CDocument* before = FrontDocument();
  CToolBase* remembered = before != nullptr && before->canvas != nullptr ? before->canvas->currentTool : nullptr;
  const ResultCode code = documentManager_.NewDocument();
  if (code != kResultSuccess) return code;
  CCanvas* canvas = FrontDocument()->canvas;
  if (canvas != nullptr) canvas->SetInvertedPenTool(FindTool(kEraserId, 0));
  (void)HandleMessage(backbone_msg::kApplySettings, this, low, high, 1);
  if (canvas != nullptr) {
    const int32_t id = remembered != nullptr ? remembered->GetToolId() : kDefaultToolId;
    (void)canvas->HandleMessage(backbone_msg::kSelectTool, this, id, 0, 1);
  }
  return kResultSuccess;
}

ResultCode CKDWBackbone::UndoCase(int32_t undo) {
  CDocument* front = FrontDocument();
  if (front == nullptr) return kResultSuccess;
  CCanvas* canvas = front->canvas;
  // Answered before the history is touched, so neither the painting nor its modified flag changes.
  // The message case turns this code into a success.
  if (canvas != nullptr && (canvas->paintBlocked != 0 || canvas->busy != 0)) return kResultHandled;
  (void)front->undoManager.ApplyRecords(undo);
  MarkModified();
  return kResultSuccess;
}

// Kind 0 resizes, 1 turns by 90 degrees and 2 mirrors; request is read only for 0 and direction
// only for 1. The order is canvas, description, history, messages, script, so a change that fails
// on the way is taken back before anyone is told of a new geometry.
ResultCode CKDWBackbone::CanvasGeometryCase(int32_t kind, const CanvasResizeRecord* request, int32_t direction) {
  using namespace backbone_msg;
  CDocument* front = FrontDocument();
  CCanvas* canvas = front->canvas;
  if (canvas == nullptr) return kResultSuccess;
  CProjectInfo& description = front->projectInfo;
  SendToUIManagerFlagged(kBeforeCanvasChange, nullptr, 0, 0);
  SendToUIManagerFlagged(kBeforeCanvasResize, this, 0, 0);
  ResultCode code = kind == 0   ? canvas->ResizeCanvas(*request, 1)
                    : kind == 1 ? canvas->RotateCanvas90(direction, 1)
                                : canvas->FlipCanvas(1);
  const int64_t descriptionParam = ParamFromPointer(&description);
  // The change's own record takes it back; a change that failed before its
  // record was written leaves the history as it was, since undoing then
  // would take back the operation before it.
  const int32_t recordType = kind == 0 ? kUndoCanvasResized : kind == 1 ? kUndoCanvasRotated : kUndoCanvasFlipped;
  // It captures by reference, so the message shows the value code has when rollBack is called: the
  // canvas's failure in the first use, and that of undoManager.Open in the second.
  auto rollBack = [&](bool withProgress) {
    ShowCanvasChangeFailure(code);
    if (front->undoManager.GetLastRecordType() == recordType) {
      if (withProgress) {
        vCProgress progress(100, vCString(), vCProgress::kModeBusy);
        (void)front->undoManager.ApplyRecords(1);
      } else {
        (void)front->undoManager.ApplyRecords(1);
      }
    }
    SendToUIManagerFlagged(kApplySettings, this, ParamLow(descriptionParam), ParamHigh(descriptionParam));
    SendToUIManagerFlagged(kViewChangeBracket, this, 1, 0);
  };
  if (code != kResultSuccess) {
    rollBack(true);
    return code;
  }
  if (kind == 0) {
    description.width = request->newWidth;
    description.height = request->newHeight;
    // The resize record carries the resolution as the bit pattern of a float in its first reserved
    // word and the unit in the second. A numeric conversion of that word would give a wholly
    // different value, so the bits are taken over as they are.
    float resolution = std::clamp(std::bit_cast<float>(request->reserved[0]), kMinResolution, kMaxResolution);
    int32_t unit = request->reserved[1];
    if (resolution != description.resolution) {
      SendToBackboneFlagged(kResolution, this, ParamLow(ParamFromPointer(&resolution)),
                            ParamHigh(ParamFromPointer(&resolution)));
      description.resolution = resolution;
    }
    if (unit != description.unit) {
      SendToBackboneFlagged(kUnit, this, ParamLow(ParamFromPointer(&unit)), ParamHigh(ParamFromPointer(&unit)));
      description.unit = unit;
    }
  } else if (kind == 1) {
    // A quarter turn makes 400 by 300 into 300 by 400, whichever way it goes.
    std::swap(description.width, description.height);
  }
  // Mirroring keeps the size, so the history needs no new dimensions. The other two take them from
  // the description, which must be up to date by now.
  if (kind != 2) {
    code = front->undoManager.Open(description.width, description.height);
    if (code != kResultSuccess) {
      rollBack(false);
      return code;
    }
  }
  SendToUIManagerFlagged(kApplySettings, this, ParamLow(descriptionParam), ParamHigh(descriptionParam));
  SendToUIManagerFlagged(kCanvasGeometryChanged, nullptr, 0, 0);
  SendToBackboneFlagged(kPaintingModified, this, 0, 0);
  // Written last, so a recorded script holds only changes that went through.
  CScriptManager* script = front->scriptManager;
  if (script != nullptr && script->GetState() == kScriptRecording) {
    // The message's parameter 0 turns clockwise.
    if (kind == 0) (void)script->WritePaintingResize(*request);
    else if (kind == 1) (void)script->WritePaintingRotate90(direction);
    else (void)script->WritePaintingRotate180();
  }
  return kResultSuccess;
}

// ---- recent files ----

void CKDWBackbone::AddRecentFile(const vCString& path) {
  vCString entry = path;
  entry.TrimSet(vCString(kPathBlanks));
  // An empty path is no file to offer again.
  if (entry.IsEmpty()) return;
  // The new entry goes in first and the older ones are compared with it afterwards, so the latest
  // spelling wins. The loop runs from the end because RemoveAt moves up only entries that were
  // already checked.
  if (recentFiles_.InsertAt(0, entry) != kResultSuccess) return;
  for (int32_t i = recentFiles_.count - 1; i >= 1; --i) {
    if (recentFiles_.data[i].IsEmpty() || SameTextIgnoringCase(recentFiles_.data[i], recentFiles_.data[0])) {
      recentFiles_.RemoveAt(i);
    }
  }
  // Cut after the duplicates are gone. With a limit of 3 and the list 3, 2, 1, adding 1 gives 1,
  // 3, 2, 1 and then 1, 3, 2, so nothing else is lost.
  if (recentFiles_.count > recentFilesLimit_) recentFiles_.SetCount(recentFilesLimit_);
}

void CKDWBackbone::RemoveRecentFile(const vCString& path) {
  vCString entry = path;
  entry.TrimSet(vCString(kPathBlanks));
  for (int32_t i = recentFiles_.count - 1; i >= 0; --i) {
    if (SameTextIgnoringCase(recentFiles_.data[i], entry)) recentFiles_.RemoveAt(i);
  }
}

void CKDWBackbone::SetRecentFilesLimit(int32_t limit) {
  recentFilesLimit_ = std::clamp(limit, 0, kMaxRecentFiles);
  if (recentFiles_.count > recentFilesLimit_) recentFiles_.SetCount(recentFilesLimit_);
}

// ---- the restart painting ----

ResultCode CKDWBackbone::RestartCase(int32_t restore) {
  vCFolderRef user;
  // Without a user folder there is nothing to restore, which counts as success. A missing restart
  // file, below, is answered as an invalid file.
  if (GetUserDataFolder(&user) != kResultSuccess) return kResultSuccess;
  const vCString restartPath = user.GetPath() + vCString(kRestartPaintingName);
  if (!vCFRef(restartPath).Exists()) return kResultInvalidFile;

  CProjectInfo restored;
  restored.file.SetPath(restartPath);
  restored.name = AppString(kStringRestoredPaintingName);
  HideCursorsRecord cursors;
  // Paired with EndHideCursors at the end; a return added between the two would leave the cursors
  // hidden.
  BeginHideCursors(&cursors);
  ResultCode opened = kResultSuccess;
  if (restore != 0) {
    const int64_t param = ParamFromPointer(&restored);
    // Sent as a message and not called as OpenCase, so it takes the same way as any other opening.
    opened = HandleMessage(backbone_msg::kOpen, this, ParamLow(param), ParamHigh(param), 1);
    if (opened == kResultSuccess) {
      // The painting came back untitled and unsaved: it is not the file in
      // the hidden per-user folder that a save would write.
      if (CDocument* front = FrontDocument()) front->projectInfo.file.Clear();
      // Needed because opening a whole painting marks it as unmodified.
      SendToBackboneFlagged(backbone_msg::kPaintingModified, nullptr, 0, 0);
    }
  }
  // Declined or used, it is not offered again; a declined painting leaves
  // every open document as it was.
  ResultCode result = opened;
  const vCString oldPath = user.GetPath() + vCString(kRestartPaintingOldName);
  if (vCFRef(oldPath).Exists()) {
    const ResultCode deleted = DeleteFileText(oldPath);
    if (deleted != kResultSuccess) {
      // The user is told here, so the caller gets a success and does not report it again.
      ReportError(deleted, AppString(kStringRestartNotRemoved) + vCString(u" :-  ") + oldPath);
      result = kResultSuccess;
    }
  }
  // Moved only when the old name is free. If the earlier copy could not be deleted, the restart
  // painting stays where it is.
  if (!vCFRef(oldPath).Exists()) (void)MoveFileText(restartPath, oldPath);
  EndHideCursors(&cursors);
  return result;
}
