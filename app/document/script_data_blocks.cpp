// The binary data blocks of a script: their lines read into the manager's
// byte buffer, and at the closing "}" the bytes used by the block's name
// (a sound, the preview, a paper grain, a vector map, the current tool's
// settings, the start-up painting, a tracing or reference image, a fill
// texture, or what the user interface takes).
#include <cmath>
#include <cstring>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_operation_services.h"
#include "app/document/document.h"
#include "app/document/painting_file.h"
#include "app/document/script_manager.h"
#include "app/layers/layer_base.h"
#include "app/tools/base/tool_base.h"
#include "app/tools/gradient/gradient.h"
#include "framework/core/file_stream.h"
#include "framework/core/mem_block.h"
#include "framework/core/mem_file.h"
#include "framework/core/path.h"
#include "framework/core/progress.h"
#include "framework/core/stream.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_codec.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/ui/sound.h"

namespace {

using namespace script_msg;

// Stands for "no size read" in UseToolData, which compares the stored size with it. A record that
// holds exactly -1000 therefore counts as one without a size.
constexpr float kSizeUnread = -1000.0f;

// The address of out travels as two 32-bit halves and the receiver writes its answer through it.
// Both callers ignore the result and test the pointer instead, so it has to be null before the
// call: a message nobody answers then reads as no tool or no canvas.
template <typename T>
ResultCode Ask(vCCmdTarget* sender, uint32_t message, T* out) {
  const int64_t param = ParamFromPointer(out);
  return sender->SendToBackbone(message, sender, ParamLow(param), ParamHigh(param));
}

// The block's bytes as a stream read in place.
class BytesStream {
 public:
  // The caller keeps ownership of the bytes and must leave them in place while the stream is in
  // use. Here they are those of dataBytes, which EndBinaryData frees after UseDataBlock has
  // returned.
  BytesStream(uint8_t* data, int32_t count) : block_(data, count), stream_(&block_) {}
  vCStream* Get() { return &stream_; }
  CMemBlock* Block() { return &block_; }

 private:
  // Must stay declared above stream_: members are built in declaration order, and stream_ is given
  // this block's address.
  vCOSMemBlock block_;
  vCMemFile stream_;
};

}  // namespace

// ---- the annotation manager's sound ----

CScriptAnnotationManager::~CScriptAnnotationManager() {
  // StopAudio stops both sounds but deletes just the streamed one with its file, so sound_ is left
  // to be deleted here.
  StopAudio();
  delete sound_;
}

// Plays a WAV held in memory. A sound streamed from a file is ended as well, since StopAudio
// covers both. When loading fails, sound_ keeps the new object until the next call or the
// destructor deletes it. A Play result of -1 is turned into a read/write error.
ResultCode CScriptAnnotationManager::PlayAudio(const uint8_t* bytes, int32_t count) {
  StopAudio();
  delete sound_;
  sound_ = new CSound();
  if (sound_ == nullptr) return kResultOutOfMemory;
  vCOSMemBlock block(const_cast<uint8_t*>(bytes), count);
  vCMemFile stream(&block);
  const ResultCode read = sound_->LoadWav(&stream);
  if (read != kResultSuccess) return read;
  return sound_->Play(0.0f) == -1 ? kResultFileReadWriteError : kResultSuccess;
}

// Until the sound has opened, the file and the sound belong to this method, and each early return
// deletes what was made so far. The members take them over after that; StopAudio has left both
// null, so nothing is overwritten.
ResultCode CScriptAnnotationManager::PlayAudioFile(const vCString& path) {
  StopAudio();
  auto* file = new vCFile();
  if (file == nullptr) return kResultCreateFailed;
  const vCFPath where(path, kPathKindFile, 0, 0);
  const ResultCode opened = file->Open(&where, kFileAccessRead);
  if (opened != kResultSuccess) {
    delete file;
    return opened;
  }
  auto* sound = new CSound();
  if (sound == nullptr) {
    delete file;
    return kResultCreateFailed;
  }
  // The samples stay in the file: the sound reads them from it as it plays.
  const ResultCode read = OpenStreamedSound(*file, *sound);
  if (read != kResultSuccess) {
    delete sound;
    delete file;
    return read;
  }
  fileSound_ = sound;
  audioFile_ = file;
  // Zero marks the streamed sound as running: StopAudio reads it to decide whether fileSound_ has
  // to be stopped before it is deleted.
  idle_ = 0;
  (void)fileSound_->Play(0.0f);
  return kResultSuccess;
}

// Can be called repeatedly: the streamed sound, its file and idle_ are reset, so a second call
// just stops sound_ again. sound_ itself survives and stays with its owner.
void CScriptAnnotationManager::StopAudio() {
  if (sound_ != nullptr) sound_->Stop();
  if (idle_ == 0) {
    if (fileSound_ != nullptr) fileSound_->Stop();
    idle_ = 1;
  }
  // The streamed sound reads from the file: both go together.
  delete fileSound_;
  fileSound_ = nullptr;
  if (audioFile_ != nullptr) {
    (void)audioFile_->Close();
    delete audioFile_;
    audioFile_ = nullptr;
  }
}

// ---- the lines ----

void CScriptManager::BeginDataBlock(const vCString& name) {
  // Bytes left by a block that failed would otherwise stand in front of the new ones, because
  // EndBinaryData frees them on success alone.
  DropDataBlock();
  dataProgress_ = new vCProgress(100, name, vCProgress::kModeBusy);
  dataName = name;
  block.kind = kBlockBinaryData;
}

void CScriptManager::BeginListItemBlock(const vCString& name, int32_t binary) {
  listItemName = name;
  if (binary == 0) {
    block.kind = kBlockListItem;
    return;
  }
  BeginDataBlock(name);
  // Set after BeginDataBlock, which writes kBlockBinaryData into the same field.
  block.kind = kBlockListItemBinary;
}

// Leaves dataName and block.kind as they are; the next BeginDataBlock sets both.
void CScriptManager::DropDataBlock() {
  delete dataProgress_;
  dataProgress_ = nullptr;
  dataBytes.Free();
}

// Appends one line's bytes to dataBytes. A byte is written as one character, kScriptDataCharBase
// plus its value, so 0x41 stands as base + 0x41. Blanks may surround the run of data characters; a
// line of blanks adds nothing and still counts as handled.
ResultCode CScriptManager::ReadBinaryDataLine() {
  if (dataProgress_ != nullptr) (void)dataProgress_->Advance(1);
  // Read in place: a start-up painting is many thousand such lines.
  const int32_t length = line.text.GetLength();
  const char16_t* units = line.text.c_str();
  const auto isLead = [](char16_t c) { return c == u'\t' || c == u' ' || c == u'\n' || c == u'\r'; };
  int32_t from = 0;
  while (from < length && isLead(units[from])) ++from;
  int32_t end = from;
  while (end < length && units[end] >= kScriptDataCharBase && units[end] <= kScriptDataCharBase + 0xFF) ++end;
  const int32_t at = end - from;
  if (at > 0) {
    // The buffer grows by doubling: a start-up painting of many megabytes
    // comes in lines of 200 bytes. The characters are at most the line's
    // bytes, so nothing is allocated that the file does not hold.
    const int64_t needed = static_cast<int64_t>(dataBytes.count) + at;
    // The sum is formed in 64 bits, so a total past the 32-bit count is noticed here instead of
    // wrapping to a negative number.
    if (needed > INT32_MAX) return kResultOutOfMemory;
    // With 3000 bytes held the step is 4096; with 10000 held it is 10000, which doubles the
    // buffer.
    dataBytes.growBy = dataBytes.count > 4096 ? dataBytes.count : 4096;
    const int32_t old = dataBytes.count;
    if (dataBytes.SetCount(static_cast<int32_t>(needed)) != kResultSuccess) return kResultOutOfMemory;
    // The data pointer is taken after SetCount, since growing may move the buffer; the old count
    // is where the new bytes begin.
    uint8_t* bytes = dataBytes.data + old;
    for (int32_t i = 0; i < at; ++i) bytes[i] = static_cast<uint8_t>(units[from + i] - kScriptDataCharBase);
  }
  int32_t rest = end;
  while (rest < length && isLead(units[rest])) ++rest;
  // After the data and its blanks there may be nothing or a "}". Another character makes the line
  // bad, although the bytes before it have already been appended.
  if (rest < length && units[rest] != u'}') {
    line.text.Free();
    return kResultBadParameter;
  }
  // The closing "}" a line may end in is the block's end, read next.
  if (rest < length)
    line.text = line.text.Mid(rest, length - rest);
  else
    line.text.Free();
  return kResultHandled;
}

// ---- the end of a block ----

ResultCode CScriptManager::EndBinaryData() {
  // Uses the collected bytes and then closes the block. On failure the error goes up at once: the
  // bytes stay until the next DropDataBlock and EndBlock is not called.
  delete dataProgress_;
  dataProgress_ = nullptr;
  const ResultCode used = UseDataBlock();
  if (used != kResultSuccess) return used;
  dataBytes.Free();
  return EndBlock();
}

// Picks the user of the bytes by the exact, case-sensitive dataName. Names not listed go to the
// script manager services, and a skipped event's block succeeds without its bytes being looked at.
ResultCode CScriptManager::UseDataBlock() {
  uint8_t* bytes = dataBytes.data;
  const int32_t count = dataBytes.count;
  if (dataName == kSkippedEventData) return kResultSuccess;
  if (dataName == u"Audio Annotation") {
    if (annotations == nullptr) return kResultFileReadWriteError;
    const ResultCode played = annotations->PlayAudio(bytes, count);
    // Whatever went wrong in the sound is reported as one code, a read/write error.
    return played == kResultSuccess ? kResultSuccess : kResultFileReadWriteError;
  }
  if (dataName == u"Preview Image") {
    auto* image = new CImage();
    if (image == nullptr) return kResultOutOfMemory;
    BytesStream data(bytes, count);
    ImageResolution resolution;
    const ResultCode decoded = LoadImageFromMemory(data.Block(), image, &resolution);
    if (decoded != kResultSuccess) {
      delete image;
      return decoded;
    }
    // The old preview goes once the new one has decoded, so bad data leaves it standing.
    delete previewImage;
    previewImage = image;
    return kResultSuccess;
  }
  if (dataName == u"Grain Image") {
    // The block is of use just after ReplayPaperChange has left its settings in pending.paper;
    // without them there is nothing to attach the grain to.
    if (pending.hasPaper == 0) return kResultBadParameter;
    CImage8 grain;
    BytesStream data(bytes, count);
    ImageResolution resolution;
    const ResultCode decoded = LoadImageFromMemory(data.Block(), &grain, &resolution);
    if (decoded != kResultSuccess) return decoded;
    // The layers copy the grain they are given.
    pending.paper.grainImage = &grain;
    // The settings travel in the sender's place. The two parameters hold the layer index widened
    // to 64 bits: layer 3 gives 3 and 0, layer -1 gives -1 and -1.
    const ResultCode applied = SendToBackboneFlagged(kMessagePaperSettings, reinterpret_cast<vCCmdTarget*>(&pending.paper),
                                                     pending.paperLayer, pending.paperLayer < 0 ? -1 : 0);
    // grain is a local image, so the pointer has to be cleared before it goes out of scope.
    pending.paper.grainImage = nullptr;
    pending.hasPaper = 0;
    return applied;
  }
  if (dataName == u"Navier Stokes Vector Map") return UseVectorMap(0);
  if (dataName == u"Warp Vector Map") return UseVectorMap(1);
  if (dataName == u"Tool Data") return UseToolData();
  if (dataName == u"Frisket Image") return UseStencilImage();
  if (dataName == u"Layer Import Image") return UseImportImage();
  if (dataName == u"Tracing Image" || dataName == u"Reference Image" || dataName == u"FillTexture Image") {
    BytesStream data(bytes, count);
    if (dataName == u"Tracing Image") return LoadTracingForScript(data.Get());
    return dataName == u"Reference Image" ? UseReferenceImage(data.Get()) : UseFillTextureImage(data.Get());
  }
  if (dataName == u"Script Startup Features") return UseStartupPainting();
  return GetScriptManagerServices()->UseScriptData(this, dataName, bytes, count);
}

ResultCode CScriptManager::UseToolData() {
  CToolBase* tool = nullptr;
  (void)Ask(this, kCurrentTool, &tool);
  if (tool == nullptr) return kResultBadParameter;
  // Defaults come first, so that what ReadSettings leaves untouched does not carry over from the
  // tool's earlier state.
  tool->ResetDefaults();
  const float noted = tool->GetSize();
  tool->size = kSizeUnread;
  // The record's head: the tool id, the base block's length, the stroke
  // count and then the size, when the base block is long enough to hold it.
  float stored = kSizeUnread;
  // The size lies at bytes 12 to 15, hence the 16. The base length counts from byte 8: a length of
  // 4 covers the stroke count alone, and 8 reaches to the end of the size.
  if (dataBytes.count >= 16) {
    uint32_t baseLength = 0;
    std::memcpy(&baseLength, dataBytes.data + 4, 4);
    if (baseLength >= 8) std::memcpy(&stored, dataBytes.data + 12, 4);
  }
  BytesStream data(dataBytes.data, dataBytes.count);
  const ResultCode read = tool->ReadSettings(data.Get(), 0);
  if (read != kResultSuccess) {
    // Without this the tool would be left with the -1000 marker as its size.
    tool->size = noted;
    return read;
  }
  // A missing, infinite or NaN size falls back to the one noted before the read. A usable one is
  // handed over together with the playback scale, as it was recorded on a painting that may differ
  // in size.
  if (stored != kSizeUnread && std::isfinite(stored))
    tool->SetSizeFromFactors(stored, GetPlaybackAdjustedScale(transform));
  else
    tool->size = noted;
  SendToBackboneFlagged(kToolSettingsApplied, this, 0, 0);
  const int64_t param = ParamFromPointer(tool);
  SendToUIManagerFlagged(kToolSettingChanging, nullptr, ParamLow(param), ParamHigh(param));
  return kResultSuccess;
}

ResultCode CScriptManager::UseStartupPainting() {
  CCanvas* canvas = nullptr;
  (void)Ask(this, kCurrentCanvas, &canvas);
  if (canvas == nullptr) return kResultCancelled;
  CProjectInfo* description = canvas->document != nullptr ? &canvas->document->projectInfo : nullptr;
  // One factor has to serve both directions, so it is the mean: 2.0 and 1.0 give 1.5. A mean of
  // zero, infinity or NaN becomes 1.
  float scale = 0.5f * (CurrentPlaybackScale.width + CurrentPlaybackScale.height);
  if (scale == 0.0f || !std::isfinite(scale)) scale = 1.0f;
  ResultCode code = kResultSuccess;
  {
    // The inner braces end the hold right after loading, before the result is tested and
    // kPaintingLoaded is sent.
    CanvasBackdropHold hold;
    BytesStream data(dataBytes.data, dataBytes.count);
    code = LoadPaintingIntoCanvas(data.Get(), description, scale, dataBytes.count, canvas);
  }
  if (code != kResultSuccess) return code;
  // A name the painting brought along is kept; an empty one or "%%%" gives way to the name in the
  // script's header, provided that is not empty.
  if (description != nullptr && (description->name.IsEmpty() || description->name == u"%%%") &&
      !header.paintingName.IsEmpty())
    description->name = header.paintingName;
  SendToUIManagerFlagged(kPaintingLoaded, this, 0, 0);
  if (scriptFile != nullptr) playbackStart = scriptFile->GetPosition();
  return kResultSuccess;
}

// Forgets what events have left waiting for their data blocks. Records held by value keep their
// contents and are voided by their flags; the objects behind pointers are deleted and nulled,
// which makes a second call harmless.
void CScriptManager::DropPendingData() {
  pending.hasPaper = 0;
  pending.hasStencil = 0;
  delete pending.effects;
  pending.effects = nullptr;
  pending.hasImport = 0;
  pending.importName.Free();
  pending.hasReference = 0;
  pending.hasFillTexture = 0;
  pending.fillTextureName.Free();
  pending.points.Free();
  pending.pointCount = 0;
  delete pending.gradient;
  pending.gradient = nullptr;
  delete pending.vectorMap;
  pending.vectorMap = nullptr;
  delete pending.warpMap;
  pending.warpMap = nullptr;
}
