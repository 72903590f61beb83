/*
 * Records events as lines of a temporary text file and plays script files back, with one state
 * value telling which of the two is going on. A recording gets its head first and then event
 * lines; a save puts the author block in behind the head and moves the file to the chosen name. In
 * playback each tick runs a step, which reads a line and hands it to the script language until a
 * statement ends the tick or the step's budget is used up. Results steer this: success ends the
 * step, handled goes on, cancelled ends quietly.
 */
#include "app/document/script_manager.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "app/canvas/canvas.h"
#include "app/cells/undo_temp_files.h"
#include "app/document/document.h"
#include "app/document/document_manager.h"
#include "app/document/painting_file.h"
#include "app/tools/base/tool_base.h"
#include "framework/core/app_services.h"
#include "framework/core/error_report.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_utils.h"
#include "framework/core/mem_file.h"
#include "framework/core/path.h"
#include "framework/core/progress.h"
#include "framework/core/string_table.h"
#include "framework/core/text_lines.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/widget.h"
#include "framework/ui/window_base.h"
#include "platform/clock.h"

// One value for the whole program, applied on top of a manager's own transform; ResetSession of
// any manager puts it back to its default.
PlaybackScale CurrentPlaybackScale;

namespace {

using namespace script_msg;

constexpr uint32_t kStringScriptExtension = 292;
constexpr uint32_t kStringProduct = 100;
constexpr uint32_t kStringTitle = 200;
constexpr uint32_t kSaveFlagFillTexture = 0x800;
// The tool properties that are sizes, scaled with the playback.
constexpr uint32_t kSizeProperties[] = {0xB2D05E3Cu, 0xB2D05E55u, 0xB2D05E64u};
// 64 blank lines in a row pass and the 65th stops the script; a line with text sets the run back
// to 0.
constexpr int32_t kBlankLineLimit = 64;

// The answers without a language or a user interface.
class NoLanguage final : public CScriptLanguage {};
class NoServices final : public CScriptManagerServices {};
NoLanguage g_noLanguage;
// Null until one is set. The getters then answer the do-nothing objects, so their callers need no
// null check. The pointer is not owned: nothing here deletes it.
CScriptLanguage* g_language = nullptr;
NoServices g_noServices;
CScriptManagerServices* g_services = nullptr;

// A text the string tables answer for a missing id or part.
bool IsMissing(const vCString& text) { return text.GetLength() >= 2 && text[0] == u'%' && text[1] == u'%'; }

// A missing entry comes back empty instead of as its %% text, so that callers can test IsEmpty and
// the marker never gets into a recording's head.
vCString AppStringPart(uint32_t id, int32_t part) {
  vCString text;
  GetResourceString(text, id, part);
  return IsMissing(text) ? vCString() : text;
}

// Sends the address of out as the two halves of the message parameter, for the receiver to write
// through. Callers give *out a default first, as that is what they go by when nobody fills it in.
template <typename T>
ResultCode Ask(vCCmdTarget* sender, uint32_t message, T* out) {
  const int64_t param = ParamFromPointer(out);
  return sender->SendToBackbone(message, sender, ParamLow(param), ParamHigh(param));
}

// A factor held to a range; one that is infinite or not a number counts as
// the top.
float HeldFactor(float value, float low, float high) {
  // Tested first, since a NaN fails both comparisons below and would come back unchanged.
  if (!std::isfinite(value)) return high;
  return value < low ? low : value > high ? high : value;
}

bool BeginsWith(const vCString& text, const char16_t* prefix) {
  const vCString p(prefix);
  return text.GetLength() >= p.GetLength() && text.Left(p.GetLength()) == p;
}

// The unsigned difference stays right when the millisecond counter wraps: from 0xFFFFFFF0 to 0x10
// it gives 32.
uint32_t Elapsed(uint32_t since) { return plat::MillisecondClock() - since; }

}  // namespace

// ---- the services above ----

ResultCode CScriptLanguage::StepStatement(CScriptManager* manager) {
  // The line is emptied because PlaybackStep reads a new one only when no text is left; otherwise
  // it would step on the same line again and again.
  manager->line.text.Free();
  return kResultHandled;
}

CScriptLanguage* GetScriptLanguage() { return g_language != nullptr ? g_language : &g_noLanguage; }
void SetScriptLanguage(CScriptLanguage* language) { g_language = language; }

// Handled is not success, so without a user interface SaveRecording and LoadScript give up here
// and pass this code on.
ResultCode CScriptManagerServices::ChooseScriptFile(int32_t, const vCString&, vCFRef*) { return kResultHandled; }
ResultCode CScriptManagerServices::UseScriptData(CScriptManager*, const vCString&, uint8_t*, int32_t) {
  return kResultSuccess;
}

uint32_t CScriptManagerServices::FindCommandByName(const vCString&) { return 0xFFFFFFFFu; }
int32_t CScriptManagerServices::ToolOfCommand(uint32_t) { return -1; }
ResultCode CScriptManagerServices::RunRecordedCommand(uint32_t, const vCString&, int32_t, int32_t) {
  return kResultSuccess;
}
ResultCode CScriptManagerServices::GetScriptsFolder(vCString*) { return kResultBadParameter; }
ResultCode CScriptManagerServices::ExportForScript(int32_t, vCFRef*, int32_t) { return kResultHandled; }
ResultCode CScriptManagerServices::ImportForScript(int32_t, vCStream*, const vCString&) { return kResultHandled; }

CScriptManagerServices* GetScriptManagerServices() { return g_services != nullptr ? g_services : &g_noServices; }
void SetScriptManagerServices(CScriptManagerServices* services) { g_services = services; }

// ---- placing recorded points ----

Vec2 MapRecordedPoint(const ScriptPlaybackTransform& transform, Vec2 point) {
  // The range also catches a scale of zero or below, which becomes 0.01, so a recorded shape never
  // collapses to a point or turns inside out.
  const float sx = HeldFactor(transform.scale.x, 0.01f, 100.0f);
  const float sy = HeldFactor(transform.scale.y, 0.01f, 100.0f);
  if (sx == 1.0f && sy == 1.0f && transform.angle == 0.0f) {
    // Unturned and unscaled the point only moves: no trip through the
    // centre, which would round away the low bits of a recorded position.
    Vec2 out{point.x + transform.offset.x, point.y + transform.offset.y};
    // The playback scale comes last and takes the offset with it: x 100 with offset 10 at width 2
    // lands on 220, not 210.
    out.x *= HeldFactor(CurrentPlaybackScale.width, 0.01f, 100.0f);
    out.y *= HeldFactor(CurrentPlaybackScale.height, 0.01f, 100.0f);
    return out;
  }
  const float x = (point.x - transform.centre.x) * sx;
  const float y = (point.y - transform.centre.y) * sy;
  // Scaled about the centre, then turned, then moved back. With centre (100, 100), scale 2 and a
  // quarter turn, the point (110, 100) becomes (20, 0) from the centre, turns to (0, 20) and lands
  // on (100, 120) before the offset.
  const float c = std::cos(transform.angle);
  const float s = std::sin(transform.angle);
  Vec2 out{x * c - y * s + transform.centre.x + transform.offset.x, x * s + y * c + transform.centre.y + transform.offset.y};
  out.x *= HeldFactor(CurrentPlaybackScale.width, 0.01f, 100.0f);
  out.y *= HeldFactor(CurrentPlaybackScale.height, 0.01f, 100.0f);
  return out;
}

float GetPlaybackAdjustedScale(const ScriptPlaybackTransform& transform) {
  // A size has one number, so the two directions are averaged: scales 2 and 1 give 1.5, times the
  // same mean of the playback scale. The parts are taken as they are and just the product is held
  // to its range.
  const float placed = 0.5f * (transform.scale.x + transform.scale.y);
  const float played = 0.5f * (CurrentPlaybackScale.width + CurrentPlaybackScale.height);
  return HeldFactor(placed * played, 0.001f, 1000.0f);
}

bool IsScriptFile(const vCFPath* file) {
  if (file == nullptr || !file->Exists()) return false;
  const vCString extension = AppStringPart(kStringScriptExtension, 0);
  if (extension.IsEmpty()) return false;
  return SameTextIgnoringCase(file->GetExtension(), extension);
}

// ---- construction ----

CScriptManager::CScriptManager() { annotations = new CScriptAnnotationManager(); }

CScriptManager::~CScriptManager() {
  if (annotations != nullptr) annotations->StopAudio();
  // A recording not saved by now was given up (a stop saves it first): its
  // file would only be cleared as a leftover at the next start.
  const vCString temporary = recordingPath_ != nullptr ? recordingPath_->GetPath() : vCString();
  // Closes the file before its deletion below. The path object goes with it, which is why its text
  // was copied first.
  DropRecordingObjects();
  if (!temporary.IsEmpty()) DeleteRecordingFile(temporary);
  DropDataBlock();
  DropPendingData();
  (void)EndPlayback();
  if (annotations != nullptr) annotations->destroy(1);
  if (languageState != nullptr) languageState->destroy(1);
  CloseScriptFile();
  delete scriptPath;
  delete previewImage;
}

// ---- the state ----

void CScriptManager::SetState(ScriptState state) {
  // An unchanged state sends no notice. AnnounceState, called directly, sends it all the same.
  if (state == state_) return;
  AnnounceState(state);
}

void CScriptManager::AnnounceState(ScriptState state) {
  // Stored before the notices go out, so that a receiver asking for the state reads the new one.
  state_ = state;
  // The tool keeps or gives back the state of a stroke that a pause
  // interrupts.
  if (recordedCanvas != nullptr && recordedCanvas->currentTool != nullptr)
    recordedCanvas->currentTool->HandleMessage(kStateNotice, this, state, 0, 1);
  SendToUIManagerFlagged(kStateNotice, this, state, 0);
}

// ---- recording ----

ResultCode CScriptManager::StartRecording(uint32_t saveFlags) {
  // Starting from a paused recording keeps its file; from any other state the session is emptied,
  // which closes a loaded script and deletes an unsaved recording.
  if (state_ != kScriptRecording && state_ != kScriptRecordingPaused) (void)ResetSession();
  if (recordingFile_ != nullptr) {
    pausedTime_ = 0;
    // With the clock stopped the next event starts it anew and gets a wait of 0, so the time spent
    // paused is not recorded.
    clockStarted_ = 0;
    SetState(kScriptRecording);
    return kResultSuccess;
  }
  ResultCode code = CreateRecordingFile();
  if (code == kResultSuccess) code = WriteRecordingHead(saveFlags);
  if (code != kResultSuccess) return code;
  // Stop and EndRecording save only while this is set; SaveRecording clears it once the file has
  // its final place.
  recordedFlag_ = 1;
  pausedTime_ = 0;
  clockStarted_ = 0;
  SetState(kScriptRecording);
  return kResultSuccess;
}

ResultCode CScriptManager::CreateRecordingFile() {
  if (recordingFile_ != nullptr) return kResultSuccess;
  if (recordingPath_ == nullptr) {
    const vCString name = MakeRecordingFileName();
    if (name.IsEmpty()) return kResultGenericFailure;
    recordingPath_ = new vCFRef(name);
    if (recordingPath_ == nullptr) return kResultOutOfMemory;
  }
  recordingFile_ = new vCFile();
  if (recordingFile_ == nullptr) return kResultOutOfMemory;
  const ResultCode opened = recordingFile_->Open(recordingPath_, kFileAccessWrite);
  if (opened != kResultSuccess) {
    // StartRecording takes a non-null recordingFile_ for a recording under way, so a failed open
    // must not leave one behind. The path stays and is used by the next try.
    delete recordingFile_;
    recordingFile_ = nullptr;
  }
  return opened;
}

ResultCode CScriptManager::WriteRecordingHead(uint32_t saveFlags) {
  ScriptHeadValues values;
  values.version = AppStringPart(kStringTitle, 0) + vCString(u" ") + AppStringPart(kStringProduct, 0);
  values.build = AppStringPart(kStringProduct, 1);
  CProjectInfo* painting = nullptr;
  (void)Ask(this, kFrontProjectInfo, &painting);
  if (painting != nullptr) {
    values.hasPainting = 1;
    values.paintingName = painting->name;
    values.paintingWidth = painting->width;
    values.paintingHeight = painting->height;
    values.paintingDpi = painting->resolution;
  }
  if (CWindowBase* window = GetMainWindow()) {
    if (CWidget* root = window->GetBackdrop()) {
      values.edgeMapWidth = root->GetWidth();
      values.edgeMapHeight = root->GetHeight();
    }
  }
  // The head goes to the file in one write; the file starts with it, so its
  // positions are the file's.
  vCMemFile head;
  // headerEnd_ receives the offset at which InsertAuthorBlock later splits the file. Events are
  // added behind it only, so it stays right while the recording grows.
  ResultCode code = WriteScriptHead(head, values, &headerEnd_);
  if (code == kResultSuccess) code = recordingFile_->CopyFrom(head, 0, head.GetLength());
  if (code != kResultSuccess) return code;

  header.featureFlags = saveFlags;
  if (saveFlags != 0) {
    CCanvas* canvas = nullptr;
    (void)Ask(this, kCurrentCanvas, &canvas);
    // The flags ask for the painting's content to be stored, which cannot be done without a
    // canvas; the recording does not start.
    if (canvas == nullptr) return kResultCancelled;
    recordedCanvas = canvas;
    CProjectInfo* description = canvas->document != nullptr ? &canvas->document->projectInfo : painting;
    // From here on the name means the saved bytes and hides the project information above, so the
    // description has to be chosen before this line.
    vCMemFile painting;
    code = WritePainting(canvas, description, &painting, saveFlags);
    if (code != kResultSuccess) return code;
    const CMemBlock* block = painting.GetBlock();
    code = WriteStartupFeatures(*recordingFile_, block != nullptr ? block->data : nullptr, painting.GetLength());
    if (code != kResultSuccess) return code;
    if ((saveFlags & kSaveFlagFillTexture) != 0) fillTextureMark = 1;
  }
  return WriteEventsOpening(*recordingFile_);
}

void CScriptManager::SetPaused(int32_t pause) {
  if (pause != 0) {
    // Waits for a click, a pane or a sample are left alone; a pause has no meaning there.
    if (state_ != kScriptRecording && state_ != kScriptPlaying) return;
    // Counts the time since the last event before the clock is stopped. An event at 1000 ms and a
    // pause at 1500 ms add 500.
    if (clockStarted_ != 0) pausedTime_ += Elapsed(clockMilliseconds_);
    clockStarted_ = 0;
    if (state_ == kScriptRecording) {
      SendToBackboneFlagged(kRecordingLeft, this, 0, 0);
      SetState(kScriptRecordingPaused);
    } else {
      SetState(kScriptPlayingPaused);
    }
    return;
  }
  if (state_ != kScriptRecordingPaused && state_ != kScriptPlayingPaused && state_ != kScriptStopped) return;
  clockStarted_ = 0;
  // A resumed script goes on at once, not after the rest of its pause.
  wait.length = 0;
  // A stopped script goes to playing as well. Its file was closed or not yet opened, so the next
  // step opens it and starts at the first line.
  SetState(state_ == kScriptRecordingPaused ? kScriptRecording : kScriptPlaying);
}

ResultCode CScriptManager::Stop() {
  SendOwedSettingsNotice();
  switch (state_) {
    case kScriptRecording:
      // Sent only when a running recording is left; a paused one sent it when it was paused.
      SendToBackboneFlagged(kRecordingLeft, this, 0, 0);
      [[fallthrough]];
    case kScriptRecordingPaused: {
      // Paused before the save, because a cancelled or failed save returns from here: the
      // recording then waits, complete, for another Stop.
      SetState(kScriptRecordingPaused);
      if (recordedFlag_ != 0) {
        const ResultCode saved = SaveRecording(nullptr);
        if (saved != kResultSuccess) return saved;
      }
      SetState(kScriptIdle);
      return kResultSuccess;
    }
    case kScriptPlaying:
    case kScriptPlayingPaused:
    case kScriptStopped:
    case kScriptWaitingForPane:
    case kScriptWaitingForClick:
    case kScriptWaitingForSample:
      // A stroke the script was painting ends here rather than with the
      // next script's first stroke.
      if (replay_.grainKnown != 0) (void)EndPlayback();
      // The file object goes with it, so PlaybackStep opens the script afresh if it is played
      // again.
      CloseScriptFile();
      block.kind = kBlockNeutral;
      wait.length = 0;
      ResetPlaybackContext();
      // Stopped and not idle: scriptPath is kept and the script can be started again.
      SetState(kScriptStopped);
      return kResultSuccess;
    default:
      return kResultSuccess;
  }
}

ResultCode CScriptManager::EndRecording(int32_t save) {
  if (state_ != kScriptRecording && state_ != kScriptRecordingPaused) return kResultSuccess;
  // Without a save the file is not deleted here; the next ResetSession or the destructor does
  // that.
  if (save != 0 && recordingFile_ != nullptr && recordingPath_ != nullptr && recordedFlag_ != 0) {
    if (state_ == kScriptRecording) SendToBackboneFlagged(kRecordingLeft, this, 0, 0);
    SetState(kScriptRecordingPaused);
    const ResultCode saved = SaveRecording(nullptr);
    if (saved != kResultSuccess) return saved;
  }
  SetState(kScriptIdle);
  return kResultSuccess;
}

ResultCode CScriptManager::SaveRecording(const vCFRef* target) {
  // Stroke lines still held in memory belong to the recording and have to be in the file before it
  // is copied and moved.
  FlushStrokeLines();
  if (recordingFile_ == nullptr || recordingPath_ == nullptr) {
    recordedFlag_ = 0;
    return kResultSuccess;
  }
  vCFRef chosen;
  if (target != nullptr && target->HasPath()) {
    chosen.SetPathText(target->GetPath());
  } else {
    // Asked before the file is touched, so a cancelled choice leaves the recording open as it was.
    const ResultCode picked = GetScriptManagerServices()->ChooseScriptFile(1, header.scriptName, &chosen);
    if (picked != kResultSuccess) return picked;
    if (!chosen.HasPath()) return kResultBadParameter;
  }
  // On success recordingFile_ and recordingPath_ are other objects than before, naming the copy
  // with the author block; the close and the move below work on that copy.
  ResultCode code = InsertAuthorBlock(headerEnd_);
  if (code != kResultSuccess) return code;
  code = recordingFile_->Close();
  if (code == kResultSuccess) code = MoveRecordingTo(chosen);
  if (code != kResultSuccess) {
    // The recording stays where it is, open for more events and another
    // save.
    (void)ReopenRecordingFile();
    return code;
  }
  // The temporary name holds nothing now; its hold ends with it.
  DeleteRecordingFile(recordingPath_->GetPath());
  // The saved file becomes the loaded script, so a Play right after a save plays the new
  // recording.
  if (scriptPath == nullptr) {
    scriptPath = new vCFRef(chosen.GetPath());
    if (scriptPath == nullptr) {
      DropRecordingObjects();
      recordedFlag_ = 0;
      return kResultCreateFailed;
    }
  } else {
    scriptPath->SetPathText(chosen.GetPath());
  }
  // A file object still open here would go on reading the script loaded earlier.
  CloseScriptFile();
  playOption_ = 0;
  DropRecordingObjects();
  recordedFlag_ = 0;
  return kResultSuccess;
}

ResultCode CScriptManager::MoveRecordingTo(const vCFRef& target) {
  if (!target.Exists()) return MoveFileRef(*recordingPath_, target);
  // A script already there is replaced only once the recording stands
  // complete beside it: a move that fails half way (a full disk, another
  // file system) leaves the old script as it was.
  const vCFRef side = FreeSiblingName(target, u"_Tmp");
  if (!side.HasPath()) return kResultPathError;
  ResultCode code = MoveFileRef(*recordingPath_, side);
  if (code != kResultSuccess) return code;
  code = ReplaceFileText(side.GetPath(), target.GetPath());
  // Back to its old name, since SaveRecording reopens the recording at recordingPath_ after a
  // failure.
  if (code != kResultSuccess) (void)MoveFileRef(side, *recordingPath_);
  return code;
}

ResultCode CScriptManager::InsertAuthorBlock(int64_t offset) {
  // An offset of 0 means that no head was written, so there is no place for the block and nothing
  // to do.
  if (offset <= 0 || recordingFile_ == nullptr || recordingPath_ == nullptr) return kResultSuccess;
  FlushStrokeLines();
  // Has to live until WriteAuthorBlock is done: previewPng points into its memory and is no copy.
  vCMemFile preview;
  ScriptAuthorValues values;
  values.authorName = header.author;
  values.scriptName = header.scriptName;
  values.comment = header.comment;
  values.scriptType = header.scriptType;
  values.featureFlags = header.featureFlags;
  if (previewImage != nullptr) {
    if (WriteImage(&preview, previewImage, vCString(u"PNG"), nullptr) != kResultSuccess) return kResultOutOfMemory;
    const CMemBlock* block = preview.GetBlock();
    values.previewPng = block != nullptr ? block->data : nullptr;
    values.previewSize = preview.GetLength();
  }
  // Bytes cannot be pushed into the middle of a file, so a second temporary file is built: head,
  // author block, rest. With the head ending at 600 in a file of 5000 bytes, 600 are copied, then
  // the block is written, then the other 4400.
  const vCString copyName = MakeRecordingFileName();
  if (copyName.IsEmpty()) return kResultOutOfMemory;
  vCFRef* copyPath = new vCFRef(copyName);
  vCFile* copy = copyPath != nullptr ? new vCFile() : nullptr;
  // Every failure on the way ends here with the copy gone. The old file is only read until the
  // copy is complete, so no recorded event is lost.
  auto fail = [&]() {
    delete copy;
    delete copyPath;
    DeleteRecordingFile(copyName);
    // The recording goes on where it was, open for writing again.
    (void)recordingFile_->Close();
    (void)ReopenRecordingFile();
    return kResultOutOfMemory;
  };
  if (copy == nullptr || copy->Open(copyPath, kFileAccessWrite) != kResultSuccess) return fail();
  // The recording was open for writing; it is closed and opened again to be read.
  if (recordingFile_->Close() != kResultSuccess || recordingFile_->Open(recordingPath_, kFileAccessRead) != kResultSuccess)
    return fail();
  const int64_t length = recordingFile_->GetLength();
  if (offset > length || recordingFile_->Seek(0) != kResultSuccess) return fail();
  constexpr int32_t kPiece = 10000;
  uint8_t* buffer = new uint8_t[kPiece]();
  if (buffer == nullptr) return fail();
  auto copyBytes = [&](int64_t count) {
    while (count > 0) {
      // The last piece is the remainder: 25000 bytes go as 10000, 10000 and 5000.
      const int32_t piece = count < kPiece ? static_cast<int32_t>(count) : kPiece;
      if (recordingFile_->ReadRaw(buffer, piece) != kResultSuccess || copy->WriteRaw(buffer, piece) != kResultSuccess)
        return false;
      count -= piece;
    }
    return true;
  };
  // The order counts and the first failure ends it. The read position stays at offset while the
  // author block is written, so the second copy goes on exactly there.
  const bool copied = copyBytes(offset) && WriteAuthorBlock(*copy, values) == kResultSuccess &&
                      copyBytes(length - offset) && copy->Close() == kResultSuccess;
  delete[] buffer;
  if (!copied) return fail();
  (void)recordingFile_->Close();
  if (copy->Open(copyPath, kFileAccessAppend) != kResultSuccess) return fail();
  // Deleted only now that the copy is whole and open for appending; from here on the copy is the
  // recording.
  DeleteRecordingFile(recordingPath_->GetPath());
  delete recordingFile_;
  delete recordingPath_;
  recordingFile_ = copy;
  recordingPath_ = copyPath;
  return kResultSuccess;
}

void CScriptManager::SetPreviewImage(CImage* image) {
  if (image == previewImage) return;
  if (previewImage != nullptr && previewImage->IsPooled() == 0) delete previewImage;
  previewImage = image;
}

Point CScriptManager::GetRecordedPaintingSize() const { return Point{header.recordedWidth, header.recordedHeight}; }

float CScriptManager::PlaybackProgress() {
  if (scriptFile == nullptr || !scriptFile->IsOpen()) return 0.0f;
  // The remembered length counts only for the file it was taken from; ReadNextLine sets the pair
  // and CloseScriptFile clears it.
  const int64_t length = lengthOf_ == scriptFile ? scriptLength_ : scriptFile->GetLength();
  const int64_t position = scriptFile->GetPosition();
  const int64_t start = playbackStart < length ? playbackStart : 0;
  if (length - start <= 0) return 0.0f;
  // Counted from playbackStart: with a start of 200, a length of 1200 and position 700 it is 500
  // of 1000, so 0.5.
  const float done = static_cast<float>(static_cast<double>(position - start) / static_cast<double>(length - start));
  // 100% only once the last bytes are read: a script never shows done while
  // it still has a line to play.
  if (done > 0.99f && length - position >= 10) return 0.99f;
  return done;
}

float CScriptManager::PlaybackWaitRemaining() const {
  // Option 0 plays without keeping the recorded waits, so there is never time left to show.
  if (state_ != kScriptPlaying || playOption_ == 0) return 0.0f;
  const uint32_t elapsed = Elapsed(wait.start);
  if (elapsed >= wait.length) return 0.0f;
  return static_cast<float>(wait.length - elapsed) / 1000.0f;
}

ResultCode CScriptManager::ReopenRecordingFile() {
  if (recordingFile_ == nullptr || recordingPath_ == nullptr) return kResultBadParameter;
  if (recordingFile_->IsOpen()) return kResultSuccess;
  // Append, so that new events go behind those already recorded.
  return recordingFile_->Open(recordingPath_, kFileAccessAppend);
}

void CScriptManager::DropRecordingObjects() {
  // Held stroke lines are dropped unwritten; a caller that wants them flushes first, as
  // SaveRecording does. The file on disk is not deleted here either.
  delete strokeLines_;
  strokeLines_ = nullptr;
  if (recordingFile_ != nullptr) {
    (void)recordingFile_->Close();
    delete recordingFile_;
    recordingFile_ = nullptr;
  }
  delete recordingPath_;
  recordingPath_ = nullptr;
}

// ---- playback ----

ResultCode CScriptManager::LoadScript(const vCFRef* path) {
  playOption_ = 0;
  SetState(kScriptIdle);
  // A copy of the text, because path may be the manager's own scriptPath, which ResetSession
  // deletes below.
  vCFRef chosen;
  if (path != nullptr && path->HasPath()) {
    chosen.SetPathText(path->GetPath());
  } else {
    // The user chooses before the session is emptied, so after a cancel the script loaded earlier
    // is still there.
    const ResultCode picked = GetScriptManagerServices()->ChooseScriptFile(0, vCString(), &chosen);
    if (picked != kResultSuccess) return picked;
    if (!chosen.HasPath()) return kResultBadParameter;
  }
  (void)ResetSession();
  scriptPath = new vCFRef(chosen.GetPath());
  if (scriptPath == nullptr) return kResultCreateFailed;
  SetState(kScriptStopped);
  return ReadScriptHeader();
}

ResultCode CScriptManager::Play(int32_t option) {
  if (scriptPath == nullptr) return kResultSuccess;
  const ResultCode opened = OpenScriptFile();
  if (opened != kResultSuccess) return opened;
  SetState(kScriptPlaying);
  playOption_ = option;
  block.kind = kBlockNeutral;
  // Also rewinds the file, which OpenScriptFile leaves where it is when already open. A Play in
  // the middle of a script therefore starts it over.
  ResetPlaybackContext();
  return kResultSuccess;
}

ResultCode CScriptManager::OpenScriptFile() {
  if (scriptPath == nullptr) return kResultBadParameter;
  if (scriptFile == nullptr) {
    scriptFile = new vCFile();
    if (scriptFile == nullptr) return kResultCreateFailed;
  }
  // An open file keeps its position; PlaybackStep relies on that, as it calls this at every step.
  if (scriptFile->IsOpen()) return kResultSuccess;
  return scriptFile->Open(scriptPath, kFileAccessRead);
}

void CScriptManager::CloseScriptFile() {
  // Forgotten even though the object goes too: a later file object may get the same address and
  // would then be taken for the one this length belongs to.
  lengthOf_ = nullptr;
  if (scriptFile == nullptr) return;
  (void)scriptFile->Close();
  delete scriptFile;
  scriptFile = nullptr;
}

ResultCode CScriptManager::PlaybackTick() {
  if (state_ != kScriptPlaying && state_ != kScriptPlayingPaused && annotations != nullptr) annotations->StopAudio();
  if (state_ != kScriptPlaying) return kResultSuccess;
  const bool waiting = Elapsed(wait.start) < wait.length;
  ResultCode code = kResultSuccess;
  bool stepped = false;
  if (block.kind == kBlockStrokeEvent && waiting) {
    // A tool that paints while the pen rests (an airbrush) goes on painting
    // through the recorded pause.
    CToolBase* tool = nullptr;
    (void)Ask(this, kCurrentTool, &tool);
    if (tool != nullptr && tool->IsBuildUp() != 0 && tool->IsBuildUpOff() == 0) {
      code = ContinueStrokePlayback();
      stepped = true;
    }
  }
  reported_ = 0;
  if (!stepped) {
    // With option 0 the wait is ignored and every tick takes a step.
    if (playOption_ != 0 && waiting) return kResultSuccess;
    // Set before the step, so a wait read by it counts from the start of this tick and the time
    // the statements take is part of it.
    wait.start = plat::MillisecondClock();
    code = PlaybackStep();
  }
  if (code == kResultSuccess || code == kResultHandled) return kResultSuccess;
  // Only if the step did not change the state itself: after a script error Stop has already made
  // it stopped.
  if (state_ == kScriptPlaying) SetState(kScriptPlayingPaused);
  // 4: reported already. Anything else would end the program's message
  // loop if it went up: the user hears of it and the playback waits.
  if (code != kResultCancelled && reported_ == 0) ReportTickFailure(code);
  return kResultSuccess;
}

void CScriptManager::ReportTickFailure(ResultCode code) {
  ReportScriptError(vCString(u"Playback is paused: ") + ResultCodeMessage(code));
}

ResultCode CScriptManager::PlaybackStep() {
  if (state_ == kScriptStopped) return kResultSuccess;
  const ResultCode opened = OpenScriptFile();
  if (opened != kResultSuccess) return opened;
  CScriptLanguage* language = GetScriptLanguage();
  // Made at the first step and kept from then on; ResetPlaybackContext only resets it.
  if (languageState == nullptr) languageState = language->MakeState(this);
  const uint32_t start = plat::MillisecondClock();
  int32_t statements = 0;
  // The paused state is let through too, so that a direct call can step a paused script;
  // PlaybackTick calls this while playing only.
  while (state_ == kScriptPlaying || state_ == kScriptPlayingPaused) {
    // Text left over from the last statement is played before a new line is read, so one line can
    // hold several statements.
    if (line.text.IsEmpty()) {
      const ResultCode read = ReadNextLine();
      if (read != kResultSuccess) return read;
    }
    // A held stroke sample is moved to before any statement but its
    // block's end, at the time its line was played.
    // Blank and comment lines are no statements: the pen-up sample stays held
    // across them.
    const vCString lead = StripScriptLineLead(line.text);
    // The block's end is left out here because it deals with the held sample itself; moving to it
    // now would play the pen-up point as one more move.
    if (replay_.held != 0 && !lead.IsEmpty() && !IsScriptCommentLine(lead) && !BeginsWith(lead, u"</StrokeEvent>")) {
      const ResultCode moved = MoveHeldSample();
      if (moved != kResultSuccess && moved != kResultHandled && moved != kResultCancelled) {
        ReportScriptError(vCString());
        (void)Stop();
        return kResultCancelled;
      }
    }
    const ResultCode code = language->StepStatement(this);
    // Success ends this tick, as after a statement that waits. Handled and cancelled let the loop
    // go on with the next statement.
    if (code == kResultSuccess) return kResultSuccess;
    if (code != kResultHandled && code != kResultCancelled) {
      ReportScriptError(vCString());
      (void)Stop();
      // Cancelled and not the real code: the user has just seen the message, and the tick stays
      // silent for this one.
      return kResultCancelled;
    }
    // A script that never waits must still let the program breathe: the
    // rest runs from the next tick on, without a pause of its own.
    if (++statements >= kPlaybackStepBudgetStatements || Elapsed(start) >= kPlaybackStepBudgetMs) {
      wait.length = 0;
      return kResultSuccess;
    }
  }
  return kResultSuccess;
}

// ---- waits ----

void CScriptManager::BeginWaitResumeAtMouse() {
  picked.click = Vec2{-1e20f, -1e20f};
  picked.clicked = 1;
  // A second call while waiting must not overwrite keptState_, or the wait would be resumed into
  // itself.
  if (state_ == kScriptWaitingForClick) return;
  keptState_ = state_;
  SetState(kScriptWaitingForClick);
}

void CScriptManager::BeginWaitForPane() {
  if (state_ == kScriptWaitingForPane) return;
  keptState_ = state_;
  SetState(kScriptWaitingForPane);
}

void CScriptManager::BeginWaitForSample() {
  if (state_ == kScriptWaitingForSample) return;
  keptState_ = state_;
  SetState(kScriptWaitingForSample);
}

void CScriptManager::EndInputWait(int32_t resume) {
  if (state_ != kScriptWaitingForPane && state_ != kScriptWaitingForClick && state_ != kScriptWaitingForSample) return;
  // Taken out and cleared before the state changes, because a receiver of the notice may begin a
  // wait of its own and store its state there.
  const ScriptState kept = keptState_;
  keptState_ = kScriptIdle;
  if (resume != 0) {
    SetState(kept);
    return;
  }
  (void)Stop();
  // Follows the stopped notice from Stop. This value is only sent; state_ itself stays stopped.
  SendToUIManagerFlagged(kStateNotice, this, kScriptPlaybackEnded, 0);
}

void CScriptManager::TakeCanvasClick(const StrokeSample& sample, int32_t inverted) {
  if (state_ != kScriptWaitingForClick) return;
  picked.click = Vec2{sample.x, sample.y};
  picked.clicked = 1;
  picked.sample = sample;
  picked.inverted = inverted;
  picked.viewWord = 0;
  const ScriptState kept = keptState_;
  keptState_ = kScriptIdle;
  // Last, so that whoever hears of the resumed playback finds the picked point complete.
  SetState(kept);
}

void CScriptManager::TakeCanvasSample(const StrokeSample& sample, int32_t phase, int32_t inverted) {
  if (state_ != kScriptWaitingForSample) return;
  picked.sample = sample;
  picked.inverted = inverted;
  // Holds the phase of the sample; a click leaves 0 in the same field.
  picked.viewWord = phase;
  const ScriptState kept = keptState_;
  keptState_ = kScriptIdle;
  SetState(kept);
}

// ---- sessions ----

ResultCode CScriptManager::ResetSession() {
  // Copied because the next call deletes the path object. The file can be deleted only once it is
  // closed.
  const vCString temporary = recordingPath_ != nullptr ? recordingPath_->GetPath() : vCString();
  DropRecordingObjects();
  if (!temporary.IsEmpty()) DeleteRecordingFile(temporary);
  presetList.SetCount(0);
  fillTextureMark = 0;
  noteCounter = 0;
  if (state_ != kScriptIdle) SetState(kScriptIdle);
  recordedFlag_ = 0;
  pausedTime_ = 0;
  clockStarted_ = 0;
  clockSeconds_ = 0;
  clockMilliseconds_ = 0;
  clockMicroseconds_ = 0;
  headerEnd_ = 0;
  pendingToolNotice_ = 0;
  pendingToolParameter_ = -1;
  settingsNoticeOwed_ = 0;
  playOption_ = 0;
  // No stroke is open in the new session. A 0 left from the last one would make the first event
  // write a closing line for a stroke the file does not have.
  strokeBlockClosed_ = 1;
  keptState_ = kScriptIdle;
  header = ScriptHeaderInfo();
  CloseScriptFile();
  delete scriptPath;
  scriptPath = nullptr;
  ResetPlaybackContext();
  CurrentPlaybackScale = PlaybackScale();
  (void)EndPlayback();
  stroke.Reset();
  replay_ = StrokeReplay();
  DropPendingData();
  delete previewImage;
  previewImage = nullptr;

  transform = ScriptPlaybackTransform();
  colour = ColourRecord();
  colour.alpha = 1.0f;
  metallic = 0.0f;
  CProjectInfo* painting = nullptr;
  (void)Ask(this, kFrontProjectInfo, &painting);
  // The middle of the front painting, (400, 300) for 800 by 600, about which MapRecordedPoint
  // scales and turns.
  if (painting != nullptr)
    transform.centre = Vec2{0.5f * static_cast<float>(painting->width), 0.5f * static_cast<float>(painting->height)};
  float value = 0.0f;
  if (Ask(this, kMetallicValue, &value) == kResultSuccess) metallic = value;
  // Asked into a copy, so that a failed request leaves the opaque default in place even if it has
  // written part of its answer.
  ColourRecord current = colour;
  if (Ask(this, kCurrentColour, &current) == kResultSuccess) colour = current;
  return kResultSuccess;
}

// Takes playback back to the script's first line with no open block, include or wait. The
// transform, the colour and the playback scale stay, so playing the same script again keeps its
// placement; ResetSession is what clears them.
void CScriptManager::ResetPlaybackContext() {
  line = ScriptLineState();
  block = ScriptBlockState();
  include = ScriptIncludeState();
  wait = ScriptPlaybackWait();
  picked = ScriptPickedPoint();
  DropDataBlock();
  dataName.Free();
  listItemName.Free();
  if (languageState != nullptr) languageState->Reset();
  if (scriptFile != nullptr && scriptFile->IsOpen()) (void)scriptFile->Rewind();
}

ResultCode CScriptManager::ApplyRecordedToolProperty(const ScriptToolProperty& property, int32_t notifyNow) {
  // A copy, since the value may be scaled and the caller's property has to stay as recorded.
  ScriptToolProperty applied = property;
  for (uint32_t size : kSizeProperties) {
    // A size of 20 played at a mean scale of 1.5 is set as 30, in keeping with the enlarged path
    // of the stroke.
    if (applied.id == size) applied.value *= GetPlaybackAdjustedScale(transform);
  }
  const int64_t param = ParamFromPointer(&applied);
  SendToBackboneFlagged(kSetToolProperty, this, ParamLow(param), ParamHigh(param));
  if (notifyNow != 0) {
    SendToBackboneFlagged(kToolSettingsChanged, this, 0, 0);
    settingsNoticeOwed_ = 0;
  } else {
    // A run of properties needs one notice and not one each; SendOwedSettingsNotice sends it when
    // the run is over.
    settingsNoticeOwed_ = 1;
  }
  return kResultSuccess;
}

void CScriptManager::SendOwedSettingsNotice() {
  if (settingsNoticeOwed_ == 0) return;
  // Cleared before the send, so that a receiver which comes back here does not send it a second
  // time.
  settingsNoticeOwed_ = 0;
  SendToBackboneFlagged(kToolSettingsChanged, this, 0, 0);
}

// ---- reading ----

ResultCode CScriptManager::ReadNextLine() {
  if (scriptFile == nullptr || !scriptFile->IsOpen()) return kResultInvalidFile;
  // The start of the line about to be read, kept so that playback can come back to it.
  line.offset = scriptFile->GetPosition();
  // A data block of megabytes comes a line every 400 bytes: the length is
  // not asked of the system for each.
  if (line.offset == 0 || lengthOf_ != scriptFile) {
    scriptLength_ = scriptFile->GetLength();
    lengthOf_ = scriptFile;
  }
  if (line.offset == 0) {
    line.blankRun = 0;
    // The byte-order mark stands before the first line's text: positions in
    // that line count from behind it, so that going back to one of them
    // reads from the character it names.
    uint8_t mark[2] = {0, 0};
    if (scriptLength_ >= 2 && scriptFile->ReadRaw(mark, 2) == kResultSuccess &&
        ((mark[0] == 0xFF && mark[1] == 0xFE) || (mark[0] == 0xFE && mark[1] == 0xFF))) {
      line.offset = 2;
    }
    // Back to 0 and not behind the mark: the two bytes were only looked at, and the reader gets
    // the file from its first byte.
    const ResultCode rewound = scriptFile->Seek(0);
    if (rewound != kResultSuccess) return rewound;
  }
  if (line.offset < scriptLength_) {
    vCString text;
    const ResultCode read = scriptFile->ReadString(text);
    if (read != kResultSuccess) return read;
    // The reader hands the line back with one line feed for its end.
    const int32_t length = text.GetLength();
    if (length > 0 && text[length - 1] == u'\n') text.Delete(length - 1, 1);
    ++line.number;
    // Stays whole for error messages, while line.text is used up by the statements.
    line.copy = text;
    line.text = text;
    if (!text.IsEmpty()) {
      line.blankRun = 0;
      return kResultSuccess;
    }
    // A file of nothing but blank lines is no script; blank lines between
    // statements, however many in all, are.
    if (++line.blankRun <= kBlankLineLimit) return kResultSuccess;
    ReportScriptError(vCString(u"Too many blank lines. Probably a bad script file."));
    return kResultFileReadWriteError;
  }
  // At the file's end only a playing script goes through the ending below; a paused one just gets
  // no more lines.
  if (state_ != kScriptPlaying) return kResultCancelled;
  CScriptLanguage* language = GetScriptLanguage();
  // Any other block still open means that its closing line is missing. The included files are then
  // closed one after the other, and the script stops without the notice of a normal end.
  if (block.kind != kBlockNeutral && block.kind != kBlockEvents) {
    ReportOpenBlockAtEnd();
    while (include.depth > 0) {
      const int32_t depth = include.depth;
      const ResultCode ended = language->EndIncludedFile(this);
      if (ended != kResultSuccess) return ended;
      // Each round has to lower the depth; otherwise this loop would never end.
      if (include.depth >= depth) return kResultBadParameter;
    }
    (void)Stop();
    return kResultCancelled;
  }
  if (include.depth > 0) {
    const int32_t depth = include.depth;
    const ResultCode ended = language->EndIncludedFile(this);
    if (ended != kResultSuccess) return ended;
    if (include.depth >= depth || scriptFile == nullptr) return kResultBadParameter;
    const ResultCode seek = scriptFile->Seek(include.returnOffset);
    if (seek != kResultSuccess) return seek;
    line.number = include.returnLine - 1;
    // Can nest no deeper than the files are included, as each pass through here has lowered the
    // depth.
    return ReadNextLine();
  }
  (void)Stop();
  endingGuard_ = 1;
  // Sent after Stop, so a receiver finds the script already closed and may load or play another.
  SendToUIManagerFlagged(kStateNotice, this, kScriptPlaybackEnded, 0);
  endingGuard_ = 0;
  return kResultCancelled;
}

namespace {

vCString Decimal(int32_t value) { return vCString(static_cast<int>(value)); }

}  // namespace

void CScriptManager::ReportScriptError(const vCString& detail) {
  const vCString path = scriptPath != nullptr ? scriptPath->GetPath() : vCString();
  vCString text = path + vCString(u"\r\nLine: ") + Decimal(line.number) + vCString(u"  String: ") + line.copy;
  if (!detail.IsEmpty()) text += vCString(u"\r\n") + detail;
  // Tells PlaybackTick that the user has been told, so it shows no second message.
  reported_ = 1;
  (void)ShowMessageBox(text, vCString(u"ScriptError"));
  (void)EndPlayback();
}

void CScriptManager::ReportOpenBlockAtEnd() {
  (void)EndPlayback();
  const vCString path = scriptPath != nullptr ? scriptPath->GetPath() : vCString();
  const vCString text = path + vCString(u"\r\nat file end:  <") + vCString(ScriptBlockName(block.kind)) +
                        vCString(u"> block not closed.  Was opened on line: ") + Decimal(block.openedOnLine);
  reported_ = 1;
  (void)ShowMessageBox(text, vCString(u"Script Error"));
}

// ---- writing ----

void CScriptManager::WriteWaitPrefix(vCString& out) {
  const uint32_t now = plat::MillisecondClock();
  // The first event after a start or a pause sets the clock to now and so gets a wait of 0.
  if (clockStarted_ == 0) {
    clockMilliseconds_ = now;
    clockStarted_ = 1;
  }
  const uint32_t waited = now - clockMilliseconds_;
  clockSeconds_ = plat::CalendarSeconds();
  clockMilliseconds_ = now;
  const int64_t frequency = plat::PerformanceFrequency();
  // Whole seconds and the rest apart: a counter of nanoseconds since boot
  // times a million does not fit 64 bits.
  const int64_t counter = plat::PerformanceCounter();
  // At a frequency of 1000000000, a counter of 2500000123 gives 2 seconds as 2000000 and the rest
  // as 500000, together 2500000 microseconds.
  clockMicroseconds_ =
      frequency > 0 ? (counter / frequency) * 1000000 + (counter % frequency) * 1000000 / frequency : 0;
  out = vCString(u"Wait: ") + FormatElapsedTime(waited);
}

void CScriptManager::MakeEventPrefix(vCString& out) {
  WriteWaitPrefix(out);
  out += vCString(u"\tEvType: Command");
}

ResultCode CScriptManager::WriteEventLine(const vCString& text) {
  // An event must not land inside a stroke block, so an open one is closed before the line is
  // written.
  CloseStrokeBlock();
  if (pendingToolNotice_ != 0) {
    // Cleared before the send: a receiver that records an event comes back through here and would
    // otherwise send the notice again without end. Its line then stands before this one.
    pendingToolNotice_ = 0;
    SendToBackboneFlagged(kPendingToolNotice, this, pendingToolParameter_, 0);
    pendingToolParameter_ = -1;
  }
  return WriteScriptLine(text);
}

ResultCode CScriptManager::WriteScriptLine(const vCString& text) {
  // Without an open recording there is nothing to write and no error, so callers may record at any
  // time.
  if (recordingFile_ == nullptr || !recordingFile_->IsOpen()) return kResultSuccess;
  // Behind the stroke lines still held, in their order.
  if (strokeLines_ != nullptr && strokeLines_->GetLength() > 0)
    return WriteTextLine16(*strokeLines_, text, 1, LineTail::kNone);
  return recordingFile_->WriteTextLine(text, 1);
}

void CScriptManager::CloseStrokeBlock() {
  if (strokeBlockClosed_ != 0) return;
  strokeBlockClosed_ = 1;
  (void)WriteScriptLine(vCString(kStrokeBlockForcedClose));
  // The file now holds the whole stroke, so its position can be used as a mark; RecordImportLayer
  // closes the block for that reason before it takes one.
  FlushStrokeLines();
  strokeBlockStart_ = -1;
}

ResultCode CScriptManager::WriteMemFileBinaryLines(vCMemFile* data) {
  // The bytes go straight to the file, past the held stroke lines, which therefore have to be
  // written first.
  CloseStrokeBlock();
  if (data == nullptr || recordingFile_ == nullptr || !recordingFile_->IsOpen()) return kResultSuccess;
  const CMemBlock* bytes = data->GetBlock();
  if (bytes == nullptr) return kResultSuccess;
  return WriteBinaryDataLines(*recordingFile_, bytes->data, data->GetLength());
}

// ---- messages ----

// ---- the recording's temporary file ----

vCString CScriptManager::MakeRecordingFileName() {
  return MakeTempFile(kScriptRecordingTempPrefix, TempFileFolder::kSystem);
}

void CScriptManager::DeleteRecordingFile(const vCString& path) { (void)DeleteTempFile(path); }

// ---- what the statements hand the readers ----

ResultCode CScriptManager::ReadListItem(int32_t mode) {
  // Mode 1 is an item of the list, 2 the end of an item's data block and anything else the end of
  // the list. The line is emptied in each case, so that the step goes on to the next one.
  if (listItemName == u"LayerEffect List") {
    const vCString text = line.text;
    line.text.Free();
    if (mode == 1) return ReadLayerEffectEvent(text, 1);
    if (mode == 2) {
      // The texture's bytes, then its scope; the list goes on.
      const ResultCode used = ReadLayerEffectEvent(text, 2);
      // The bytes are dropped whether or not they could be used; the next item must not find them.
      DropDataBlock();
      if (used != kResultSuccess) return used;
      const ResultCode code = EndBlock();
      // Handled instead of success, so that the rest of the list is played in the same tick.
      return code != kResultSuccess ? code : kResultHandled;
    }
    const ResultCode applied = ReadLayerEffectEvent(text, 3);
    listItemName.Free();
    const ResultCode ended = EndBlock();
    // The list is closed even if applying it failed, and that failure is what the caller hears of
    // first.
    return applied != kResultSuccess ? applied : ended;
  }
  // A list of another name is passed over: its blocks are opened and closed as usual, but its
  // items have no effect.
  line.text.Free();
  if (mode == 1) return kResultHandled;
  if (mode == 2) {
    DropDataBlock();
    const ResultCode code = EndBlock();
    return code != kResultSuccess ? code : kResultHandled;
  }
  listItemName.Free();
  return EndBlock();
}

// For an error whose line is no longer the current one: the caller gives the number and the text.
// Unlike a failure found by PlaybackStep, this leaves the manager idle and not stopped, and it
// returns success since the message is all there is to do.
ResultCode CScriptManager::ReportScriptErrorAt(const vCString& message, int32_t lineNumber, const vCString& lineText) {
  const vCString path = scriptPath != nullptr ? scriptPath->GetPath() : vCString();
  vCString text = path + vCString(u"\r\nLine: ") + vCString(static_cast<int>(lineNumber)) + vCString(u"  String: ") +
                  lineText;
  if (!message.IsEmpty()) text += vCString(u"\r\n") + message;
  reported_ = 1;
  (void)ShowMessageBox(text, vCString(u"Script Error"));
  (void)EndPlayback();
  if (state_ != kScriptIdle) SetState(kScriptIdle);
  return kResultSuccess;
}
