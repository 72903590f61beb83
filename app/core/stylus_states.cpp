// The per-stylus tool states: what belongs to each physical stylus that has
// touched the tablet, switched when another stylus comes into range, and
// their chunk in the settings file (0xFF004501 holding one 0xFF004502 per
// stylus, each the stylus's own chunk list).
#include <climits>

#include "app/core/backbone.h"
#include "app/core/kdw_app.h"
#include "app/document/document.h"
#include "app/tools/base/tool_base.h"
#include "framework/core/stream.h"
#include "framework/core/tagged_chunks.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"

namespace {

// The chunks of one stylus's list.
enum : uint32_t {
  // These numbers are stored in the settings file, so a number in use must keep its meaning. New
  // ones can be added, since Read skips the tags it does not know.
  kTagKey = 1,
  kTagEnabled = 2,
  kTagToolId = 3,
  kTagToolSettings = 4,
  kTagColours = 5,
  kTagLocked = 6,
  kTagName = 7,
  kTagPresetName = 8,
  kTagPicture = 9,
  kTagMetallic = 10,
};

// The tools whose state a stylus does not keep: they paint nothing of their
// own.
bool KeepsNoState(int32_t toolId) { return toolId == 4910 || toolId == 4924 || toolId == 4926; }

const vCString kLineBlanks(u"\t \n\r");

// The bound for every size taken from a file: it is compared with this before anything is
// allocated or skipped.
int64_t Remaining(vCStream* stream) { return stream->GetLength() - stream->GetPosition(); }

// The bytes of a memory stream as a chunk.
ResultCode WriteMemoryChunk(vCStream* stream, uint32_t tag, vCMemFile& bytes) {
  const int64_t length = bytes.GetLength();
  // The chunk writer is given a 32-bit length, so a longer stream is refused here instead of being
  // cut by the cast below.
  if (length > INT32_MAX) return kResultOutOfMemory;
  const uint8_t* data = bytes.OwnedBlockData();
  // An empty memory stream may have no block at all.
  static const uint8_t kNothing = 0;
  return WriteChunkBytes(stream, tag, data != nullptr ? data : &kNothing, static_cast<int32_t>(length));
}

// count bytes of the stream into a memory stream of their own; 16 when the
// stream holds fewer.
ResultCode ReadIntoMemory(vCStream* stream, int64_t count, vCMemFile& into) {
  // The old contents go first, so they are gone even when the read fails. The size is checked
  // before Extend, so a damaged one cannot ask for a huge block.
  into.Reset();
  if (count > Remaining(stream) || count > INT32_MAX) return kResultFileReadWriteError;
  if (count == 0) return kResultSuccess;
  ResultCode code = into.Extend(count);
  if (code != kResultSuccess) return code;
  code = stream->ReadRaw(const_cast<uint8_t*>(into.OwnedBlockData()), static_cast<int32_t>(count));
  if (code != kResultSuccess) return code;
  // The caller starts reading at the first byte.
  return into.Rewind();
}

// ReadString is not told the chunk's size, so the text is cut to what the chunk can hold in UTF-16
// units: a chunk of 10 bytes gives at most 5. Where the stream stands afterwards does not matter,
// as Read seeks to the end of the chunk. On a failure the output is left as it was.
ResultCode ReadLineChunk(vCStream* stream, int64_t size, vCString* out) {
  vCString text;
  const ResultCode code = stream->ReadString(text);
  if (code != kResultSuccess) return code;
  if (text.GetLength() > size / 2) text = text.Left(static_cast<int32_t>(size / 2));
  text.TrimSet(kLineBlanks);
  *out = text;
  return kResultSuccess;
}

}  // namespace

// ---- one stylus's chunk list ----

ResultCode CKDWBackbone::CStylusState::Write(vCStream* stream) {
  // Each step runs only while the ones before it succeeded, so the first failure is the answer.
  // Read goes by the tags, so the order of the chunks is free.
  ResultCode code = WriteChunkInt64(stream, kTagKey, key);
  if (code == kResultSuccess) code = WriteChunkInt32(stream, kTagEnabled, enabled != 0 ? 1 : 0);
  if (code == kResultSuccess) code = WriteChunkUInt32(stream, kTagToolId, static_cast<uint32_t>(toolId));
  if (code == kResultSuccess) code = WriteChunkInt32(stream, kTagLocked, locked != 0 ? 1 : 0);
  if (code == kResultSuccess) code = WriteChunkString(stream, kTagName, name);
  if (code == kResultSuccess) code = WriteChunkString(stream, kTagPresetName, presetName);
  // Without stored settings the chunk is left out, and the state reads back with an empty stream.
  if (code == kResultSuccess && toolSettings.GetLength() > 0) code = WriteMemoryChunk(stream, kTagToolSettings, toolSettings);
  if (code == kResultSuccess && picture != nullptr) {
    // The picture is encoded into memory first, so a failed encoding leaves no half-written chunk
    // in the stream.
    vCMemFile encoded;
    // A picture that cannot be encoded is left out; the rest of the state is kept.
    if (SaveImageToStream(&encoded, picture, vCString(u"PNG"), nullptr) == kResultSuccess)
      code = WriteMemoryChunk(stream, kTagPicture, encoded);
  }
  // The primary colour is stored as hue, lightness and saturation, in the order in which Read
  // hands them to SetColourHLS.
  const ColourHLS hls = GetColourHLS(colours.primary);
  if (code == kResultSuccess) code = WriteChunkFloat3(stream, kTagColours, hls.hue, hls.lightness, hls.saturation);
  if (code == kResultSuccess) code = WriteChunkFloat(stream, kTagMetallic, colours.metallic);
  return code;
}

ResultCode CKDWBackbone::CStylusState::Read(vCStream* stream) {
  if (stream->IsAtEnd() != 0) return kResultSuccess;
  ResultCode result = kResultSuccess;
  // Each chunk is a 4-byte tag, an 8-byte size and the payload. A first chunk with an 8-byte key
  // has its tag at 0, its size at 4 and its payload at 12, and the next tag is at 20. Left-over
  // bytes too few for a tag or a size give kResultHandled, which ReadStylusStates treats as a
  // damaged state.
  for (;;) {
    if (Remaining(stream) < 4) return kResultHandled;
    uint32_t tag = 0;
    ResultCode code = stream->ReadUInt32(tag);
    if (code != kResultSuccess) return code;
    if (Remaining(stream) < 8) return kResultHandled;
    uint64_t stored = 0;
    code = stream->ReadUInt64(stored);
    if (code != kResultSuccess) return code;
    const int64_t start = stream->GetPosition();
    // Sizes come from the file: one that claims more than is left would
    // allocate for it or seek past the end.
    if (stored > static_cast<uint64_t>(Remaining(stream))) return kResultFileReadWriteError;
    // The comparison above was made unsigned, so a stored size too big for a signed number has
    // been refused and this one cannot be negative.
    const int64_t size = static_cast<int64_t>(stored);
    int32_t word = 0;
    switch (tag) {
      case kTagKey:
        result = stream->ReadInt64(key);
        break;
      case kTagEnabled:
        result = stream->ReadInt32(word);
        // Only exactly 1 counts as on, and any other number reads as off; Write stores nothing but
        // 1 and 0.
        if (result == kResultSuccess) enabled = word == 1 ? 1 : 0;
        break;
      case kTagToolId:
        result = stream->ReadInt32(toolId);
        break;
      case kTagToolSettings:
        result = ReadIntoMemory(stream, size, toolSettings);
        break;
      case kTagColours: {
        float hls[3] = {0.0f, 0.0f, 0.0f};
        result = stream->ReadFloat3(hls);
        if (result == kResultSuccess) SetColourHLS(colours.primary, hls[0], hls[1], hls[2]);
        break;
      }
      case kTagLocked:
        result = stream->ReadInt32(word);
        if (result == kResultSuccess) locked = word == 1 ? 1 : 0;
        break;
      case kTagName:
        result = ReadLineChunk(stream, size, &name);
        break;
      case kTagPresetName:
        result = ReadLineChunk(stream, size, &presetName);
        break;
      case kTagPicture: {
        // A list may hold a second picture chunk; the state owns its picture, so the earlier one
        // is destroyed before the pointer is reused.
        if (picture != nullptr) {
          picture->destroy(1);
          picture = nullptr;
        }
        vCMemFile encoded;
        auto* image = new CImage();
        result = image == nullptr ? kResultOutOfMemory : ReadIntoMemory(stream, size, encoded);
        if (result == kResultSuccess) result = LoadImageFromStream(&encoded, image, nullptr);
        if (result == kResultSuccess) {
          picture = image;
        } else {
          if (image != nullptr) image->destroy(1);
          // Whatever the reason, a picture that does not load becomes kResultCreateFailed. The
          // check after the switch then ends the read at once, and ReadStylusStates drops the
          // whole state.
          result = kResultCreateFailed;
        }
        break;
      }
      case kTagMetallic:
        result = stream->ReadFloatClamped(colours.metallic, 0.0f, 1.0f);
        break;
      default:
        break;
    }
    if (result == kResultCreateFailed) return result;
    // The next chunk is found from the stored size, not from how much was consumed. This is what
    // skips unknown tags and payloads longer than expected.
    code = stream->Seek(start + size);
    if (code != kResultSuccess) return code;
    if (stream->IsAtEnd() != 0) return result;
  }
}

// ---- the states in the settings ----

ResultCode CKDWBackbone::WriteStylusStates(vCStream* stream) {
  (void)StylusChanged(0);
  // The call above has first put the current tool into the state of the stylus in use, if that one
  // is enabled and not locked, so the file gets its latest settings. With no states no chunk is
  // written at all.
  if (stylusStates_.count == 0) return kResultSuccess;
  vCMemFile collected;
  for (int32_t i = 0; i < stylusStates_.count; ++i) {
    // Each state is written to a stream of its own, which gives the length for its chunk and keeps
    // the bytes of a failed state out of the collection.
    vCMemFile own;
    // A state that cannot write itself is left out; the others are kept.
    if (stylusStates_.data[i]->Write(&own) != kResultSuccess) continue;
    const ResultCode appended = WriteMemoryChunk(&collected, kTagStylusState, own);
    // Writing fewer states than there are would drop the others from the
    // settings unnoticed.
    if (appended != kResultSuccess) return appended;
  }
  return WriteMemoryChunk(stream, kTagStylusStates, collected);
}

// Replaces all states by those in the stream, which holds the contents of the outer chunk; a null
// stream just empties the list. The answer is the first failure, and the states that did read stay
// in the list even then.
ResultCode CKDWBackbone::ReadStylusStates(vCStream* stream, int32_t announce) {
  using namespace backbone_msg;
  RemoveStylusStates(0);
  ResultCode first = kResultSuccess;
  while (stream != nullptr && stream->IsAtEnd() == 0) {
    // Left-over bytes too few for a tag or a size end the list quietly and do not count as a
    // failure.
    if (Remaining(stream) < 4) break;
    uint32_t tag = 0;
    if (stream->ReadUInt32(tag) != kResultSuccess) break;
    if (Remaining(stream) < 8) break;
    uint64_t stored = 0;
    if (stream->ReadUInt64(stored) != kResultSuccess) break;
    const int64_t start = stream->GetPosition();
    // The chunks after one that claims more than is left cannot be found.
    if (stored > static_cast<uint64_t>(Remaining(stream))) {
      if (first == kResultSuccess) first = kResultFileReadWriteError;
      break;
    }
    const int64_t size = static_cast<int64_t>(stored);
    if (tag == kTagStylusState) {
      vCMemFile payload;
      ResultCode code = ReadIntoMemory(stream, size, payload);
      auto* state = code == kResultSuccess ? new CStylusState() : nullptr;
      if (code == kResultSuccess && state == nullptr) code = kResultOutOfMemory;
      // From here the list holds the state. If it cannot be added, nothing else points to it and
      // it is deleted at once.
      if (code == kResultSuccess && stylusStates_.Add(state) != kResultSuccess) {
        delete state;
        code = kResultOutOfMemory;
      }
      if (code != kResultSuccess) {
        if (first == kResultSuccess) first = code;
        break;
      }
      code = state->Read(&payload);
      // A damaged state is left out; each state has a chunk of its own, so
      // the ones after it still read.
      if (code != kResultSuccess) {
        // The state was added just before it was read, so it is the last entry.
        stylusStates_.RemoveAt(stylusStates_.count - 1);
        delete state;
        if (first == kResultSuccess) first = code;
      }
    }
    // Chunks with other tags were not read at all, and this steps over them.
    if (stream->Seek(start + size) != kResultSuccess) break;
  }
  // Sent once the list is complete, also when some state failed to read.
  if (announce != 0) {
    stylusKey_ = 0;
    SendToUIManagerFlagged(kStylusStatesImported, nullptr, 0, 0);
  }
  return first;
}

// ---- switching styluses ----

CKDWBackbone::CStylusState* CKDWBackbone::FindStylusState(int64_t key, int32_t fromEnd) {
  // Reading the settings does not check for repeated keys, so two states may share one. The
  // direction decides which is found: the first when fromEnd is 0, otherwise the last.
  if (fromEnd != 0) {
    for (int32_t i = stylusStates_.count - 1; i >= 0; --i)
      if (stylusStates_.data[i]->key == key) return stylusStates_.data[i];
    return nullptr;
  }
  for (int32_t i = 0; i < stylusStates_.count; ++i)
    if (stylusStates_.data[i]->key == key) return stylusStates_.data[i];
  return nullptr;
}

// Needs a current tool, which both callers check first.
ResultCode CKDWBackbone::SaveToolInto(CStylusState* state) {
  state->toolId = currentTool_->GetToolId();
  state->colours = colourState_;
  state->toolSettings.Reset();
  const ResultCode written = currentTool_->WriteSettings(&state->toolSettings);
  if (written != kResultSuccess) return written;
  // Cleared first, so the label of an earlier preset does not stay when the tool has none now or
  // there is no UI manager to ask.
  state->presetName = vCString();
  CKDWApp* app = GetKDWApp();
  CKDWUIManagerLink* link = app != nullptr ? app->GetUIManagerLink() : nullptr;
  if (link != nullptr && app->GetUIManager() != nullptr) {
    const vCString label = link->GetToolPresetLabel(app->GetUIManager(), state->toolId);
    if (!label.IsEmpty()) state->presetName = label;
  }
  return kResultSuccess;
}

// Runs in two halves: the stylus in use hands its tool to its state, then the arriving one is
// looked up. A stylusKey_ of 0 means that no stylus is in use, and so does a key of 0 passed in.
ResultCode CKDWBackbone::StylusChanged(int64_t key) {
  using namespace backbone_msg;
  if (stylusTracking_ == 0 || key == stylusKey_) return kResultSuccess;

  if (currentTool_ != nullptr && stylusKey_ != 0) {
    CStylusState* leaving = FindStylusState(stylusKey_, 0);
    // A locked state keeps what it holds, and a disabled one is not updated either.
    if (leaving != nullptr && leaving->enabled != 0 && leaving->locked == 0) {
      if (!KeepsNoState(currentTool_->GetToolId())) {
        const ResultCode saved = SaveToolInto(leaving);
        // stylusKey_ still names the leaving stylus here, so the next change of stylus tries the
        // save again.
        if (saved != kResultSuccess) return saved;
      }
      SendToUIManagerFlagged(kStylusChanged, this, ParamLow(stylusKey_), ParamHigh(stylusKey_));
    }
  }

  if (key == 0) {
    stylusKey_ = 0;
    SendToUIManagerFlagged(kStylusChanged, this, 0, 0);
    return kResultSuccess;
  }
  // A key seen for the first time gets a state that holds only the key. The tool in hand stays,
  // and the UI manager gets kNewStylus instead of kStylusChanged.
  CStylusState* arriving = FindStylusState(key, 0);
  if (arriving == nullptr) {
    auto* state = new CStylusState();
    if (state == nullptr) return kResultOutOfMemory;
    state->key = key;
    if (stylusStates_.Add(state) != kResultSuccess) {
      delete state;
      return kResultOutOfMemory;
    }
    stylusKey_ = key;
    SendToUIManagerFlagged(kNewStylus, this, ParamLow(key), ParamHigh(key));
    return kResultSuccess;
  }
  if (currentTool_ != nullptr && arriving->enabled != 0 && arriving->toolId >= 1 &&
      arriving->toolId == currentTool_->GetToolId() && !KeepsNoState(arriving->toolId)) {
    SendToBackboneFlagged(kSelectTool, this, arriving->toolId, 0);
    // The select may find no such tool in the list and leave none current.
    if (currentTool_ == nullptr) {
      // The change of stylus is completed even though there is no tool to apply the settings to.
      stylusKey_ = key;
      SendToUIManagerFlagged(kStylusChanged, this, ParamLow(key), ParamHigh(key));
      return kResultSuccess;
    }
    // The defaults come first, so a setting missing from the stored stream does not keep the value
    // the previous stylus left. The stream is rewound because an earlier save or read may have
    // left it at its end.
    currentTool_->ResetDefaults();
    if (arriving->toolSettings.GetLength() > 0 && arriving->toolSettings.Rewind() == kResultSuccess)
      (void)currentTool_->ReadSettings(&arriving->toolSettings, 1);
    SendToBackboneFlagged(kToolSettingsApplied, this, 0, 0);
    CDocument* front = FrontDocument();
    // A running recording has to learn of the new settings, since they did not come from the user
    // changing the tool.
    if (front != nullptr && front->scriptManager != nullptr && front->scriptManager->GetState() == kScriptRecording)
      front->scriptManager->RecordToolSettingsChange(currentTool_);
    // The message carries the address of the state's own colours, split into two 32-bit halves.
    const int64_t colours = ParamFromPointer(&arriving->colours);
    SendToBackboneFlagged(kColourState, this, ParamLow(colours), ParamHigh(colours));
  }
  // Set last: while the tool and the colours are applied, stylusKey_ still names the previous
  // stylus.
  stylusKey_ = key;
  SendToUIManagerFlagged(kStylusChanged, this, ParamLow(key), ParamHigh(key));
  return kResultSuccess;
}

// Stores on request, so unlike StylusChanged it does not look at enabled or locked. Without a tool
// or a state for the key it does nothing and answers success.
ResultCode CKDWBackbone::StoreToolInStylusState(int64_t key) {
  if (currentTool_ == nullptr) return kResultSuccess;
  CStylusState* state = FindStylusState(key, 1);
  if (state == nullptr) return kResultSuccess;
  return SaveToolInto(state);
}

void CKDWBackbone::RemoveStylusStates(int64_t key) {
  // Goes backwards because RemoveAt moves the later entries down. Key 0 removes all.
  for (int32_t i = stylusStates_.count - 1; i >= 0; --i) {
    if (key == 0 || stylusStates_.data[i]->key == key) {
      delete stylusStates_.data[i];
      stylusStates_.RemoveAt(i);
    }
  }
  // If the removed stylus stayed current, StylusChanged would return early for its key and never
  // make it a new state.
  if (key == 0 || key == stylusKey_) stylusKey_ = 0;
}

void CKDWBackbone::ClearStylusStateTools(int64_t key) {
  for (int32_t i = 0; i < stylusStates_.count; ++i) {
    CStylusState* state = stylusStates_.data[i];
    if (key != 0 && state->key != key) continue;
    // Tool 0 fails the toolId >= 1 test in StylusChanged, so the stylus brings no tool back. Its
    // name, lock, picture and colours stay. Key 0 clears the tools of all states.
    state->toolId = 0;
    state->toolSettings.Reset();
  }
}

vCString CKDWBackbone::GetStylusTypeText(int32_t cursorType) {
  uint32_t id = kStylusOtherText;
  // The mask drops the bits that do not matter for the kind: 0x812 and 0x822 both become 0x802 and
  // give the pen text.
  switch (static_cast<uint32_t>(cursorType) & 0xF06u) {
    case 0x802u:
      id = kStylusPenText;
      break;
    case 0x804u:
      id = kStylusAirbrushText;
      break;
    case 0x902u:
      id = kStylusEraserText;
      break;
    default:
      break;
  }
  return AppString(id);
}
