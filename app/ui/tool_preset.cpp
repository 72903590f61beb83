/*
 * Reads, writes and applies tool presets, which are files made of chunks: a tag, a 64-bit size and
 * a payload. OpenToolPresetFile just attaches a file to a preset; ReadToolPreset fills in its
 * fields, and ApplyToTool does that reading on demand before it resets the tool, loads the
 * settings into it and sends the colours out. Writing runs the other way but takes the settings
 * from the live tool and the colours from the application, not from the preset's own copies. The
 * header and version chunks must come first; the rest are found by tag, and unknown ones are
 * passed over.
 */
#include "app/ui/tool_preset.h"

#include <cmath>

#include "app/core/backbone.h"
#include "app/document/script_manager.h"
#include "app/tools/base/tool_base.h"
#include "app/tools/painting/text/text_tool.h"
#include "app/ui/command_table.h"
#include "app/ui/ui_manager.h"
#include "framework/core/file_stream.h"
#include "framework/core/mem_file.h"
#include "framework/core/tagged_chunks.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"

namespace {

// The last command that may stand for a tool in a preset.
constexpr CommandId kLastSelectToolCommand = 0xB2DFA1BDu;

constexpr uint32_t kCurrentToolId = 0xFF00003Bu;
constexpr uint32_t kCurrentToolObject = 0xFF00110Cu;
constexpr uint32_t kPrimaryHLS = 0xFF00118Au;
constexpr uint32_t kSecondaryHLS = 0xFF00118Fu;
constexpr uint32_t kMetallic = 0xFF00107Fu;
constexpr uint32_t kToolSettingsApplied = 0xFF00110Du;
constexpr uint32_t kToolSettingsChanged = 0xFF001120u;
constexpr int32_t kFirstToolId = 4900;
constexpr int32_t kLastToolId = 4926;
// No header text is this long; a bigger chunk is no preset's header.
constexpr int64_t kLongestHeaderChunk = 4096;

// Names an older program wrote for tools that have other names now.
struct FormerName {
  const char16_t* written;
  const char16_t* command;
};
constexpr FormerName kFormerNames[] = {
    {u"watercolour", u"Watercolor"}, {u"fill tool", u"Fill"},          {u"sticker gun", u"Sticker Spray"},
    {u"crayon", u"Pastel"},          {u"bitmap brush", u"Custom Brush"},
};

// Tool ids count on from 4900, so 4924 has index 24. The result is -1 both for an id outside 4900
// to 4926 and for a tool without a command.
int32_t CommandOfToolId(int32_t tool_id) {
  if (tool_id < kFirstToolId || tool_id > kLastToolId) return -1;
  const CommandId command = ToolIndexToCommand(tool_id - kFirstToolId);
  return command == kNoCommand ? -1 : static_cast<int32_t>(command);
}

// Passes the address of answer and ignores the result code, so a caller must fill the answer
// beforehand with a value that means nobody replied, such as -1, null or 0.
template <typename T>
void AskBackbone(vCCmdTarget* sender, uint32_t message, T* answer) {
  const int64_t param = ParamFromPointer(answer);
  (void)sender->SendToBackbone(message, sender, ParamLow(param), ParamHigh(param));
}

template <typename T>
void TellBackbone(vCCmdTarget* sender, uint32_t message, T* value) {
  const int64_t param = ParamFromPointer(value);
  (void)sender->SendToBackboneFlagged(message, sender, ParamLow(param), ParamHigh(param));
}

// A colour read from a stranger's file is a colour: each part within 0..1.
float UnitPart(float value) {
  // Written as a negated test so that NaN, which fails each comparison, comes out as 0.
  if (!(value >= 0.0f)) return 0.0f;
  return value > 1.0f ? 1.0f : value;
}

// The header chunk at the stream's position: 0 when it reads and its text is
// the header; 6 for another tag or text; 16 when it cannot be read. With the
// stream's length known (-1 when not), a chunk that reaches past it is 16.
// The stream is left just past the chunk.
ResultCode ReadHeaderChunk(vCStream* stream, int64_t length) {
  const int64_t start = stream->GetPosition();
  uint32_t tag = 0;
  int64_t size = 0;
  if (stream->ReadUInt32(tag) != kResultSuccess || stream->ReadInt64(size) != kResultSuccess) {
    return kResultFileReadWriteError;
  }
  // The tag is judged before the size: in a file of another kind the size is just noise, and the
  // answer should be 6 and not 16.
  if (tag != tool_preset::kTagHeader) return kResultBadParameter;
  // The size is compared with what is left, not added to start, because a sum with a size near the
  // int64_t limit would overflow.
  if (size < 0 || (length >= 0 && size > length - start - kChunkHeaderSize)) return kResultFileReadWriteError;
  // Must come before the read, since units has room for 4096 bytes and one closing zero. An odd
  // size loses its last byte in the read, so 7 bytes give 3 units.
  if (size > kLongestHeaderChunk) return kResultBadParameter;
  // A text cut short by the end of the stream reads as far as it goes, the
  // rest zeros: it is no header then.
  char16_t units[kLongestHeaderChunk / 2 + 1] = {};
  if (size > 0 && stream->ReadRaw(units, static_cast<int32_t>(size & ~int64_t{1})) != kResultSuccess) {
    return kResultFileReadWriteError;
  }
  vCString text;
  text.AssignWide(units);
  text.TrimSet(vCString(u"\t \n\r"));
  if (!(text == tool_preset::kHeader)) return kResultBadParameter;
  return stream->Seek(start + kChunkHeaderSize + size) == kResultSuccess ? kResultSuccess
                                                                           : kResultFileReadWriteError;
}

// The payload's bytes into a new owned memory stream at its start; null when
// memory runs out.
vCMemFile* ReadPayload(vCStream* stream, int64_t size) {
  auto* copy = new vCMemFile();
  if (copy == nullptr) return nullptr;
  if (size > 0) {
    uint8_t* bytes = copy->BytesInPlace(0, size);
    // A failed read gives null too, so callers can't tell it from lack of memory. The cast needs a
    // size of at most 0x7FFFFFFF, which ReadToolPreset checks first.
    if (bytes == nullptr || stream->ReadRaw(bytes, static_cast<int32_t>(size)) != kResultSuccess) {
      delete copy;
      return nullptr;
    }
  }
  (void)copy->Rewind();
  return copy;
}

}  // namespace

int32_t ToolCommandFromPresetName(const vCString& name) {
  CommandId command = FindCommandIdByName(name);
  if (command == kNoCommand) {
    for (const FormerName& former : kFormerNames) {
      if (SameTextIgnoringCase(name, vCString(former.written))) command = FindCommandIdByName(vCString(former.command));
    }
  }
  return command == kNoCommand ? -1 : static_cast<int32_t>(command);
}

CTN3ToolPreset::CTN3ToolPreset() = default;

CTN3ToolPreset::~CTN3ToolPreset() {
  delete settings_;
  delete icon_;
  delete file_;
}

// Stores a copy, so the caller keeps its image. Null just clears the icon and counts as success; a
// copy without pixels fails and leaves the preset with no icon.
ResultCode CTN3ToolPreset::SetIcon(const CImage* image) {
  delete icon_;
  icon_ = nullptr;
  if (image == nullptr) return kResultSuccess;
  auto* copy = new CImage(image);
  if (copy == nullptr || copy->HasPixels() == 0) {
    delete copy;
    return kResultCreateFailed;
  }
  icon_ = copy;
  return kResultSuccess;
}

// The copy is made before the old reference goes, so a failure keeps the old one.
ResultCode CTN3ToolPreset::SetFileRef(const vCFPath* file) {
  if (file == nullptr) return kResultCreateFailed;
  auto* copy = new vCFRef(*file);
  if (copy == nullptr) return kResultCreateFailed;
  delete file_;
  file_ = copy;
  return kResultSuccess;
}

void CTN3ToolPreset::GetName(vCString& out) const { out = file_ != nullptr ? file_->ExtractName() : vCString(); }

void CTN3ToolPreset::GetFilePath(vCString& out) const { out = file_ != nullptr ? file_->GetPath() : vCString(); }

// With header_only set, the settings are skipped and loaded_ stays as it was, so ApplyToTool still
// knows to read the whole file. Fields are filled as their chunks come by, so an error halfway
// leaves the earlier ones changed.
ResultCode ReadToolPreset(CTN3ToolPreset* preset, const vCFPath* file, int32_t header_only) {
  if (preset == nullptr || file == nullptr) return kResultBadParameter;
  if (file != preset->file_ && preset->SetFileRef(file) != kResultSuccess) return kResultCreateFailed;
  vCFile stream;
  const ResultCode opened = stream.Open(preset->file_, kFileAccessRead);
  if (opened != kResultSuccess) return opened;
  const int64_t length = stream.GetLength();

  ResultCode code = ReadHeaderChunk(&stream, length);
  if (code != kResultSuccess) return code;
  {
    const int64_t start = stream.GetPosition();
    uint32_t tag = 0;
    int64_t size = 0;
    int32_t version = 0;
    if (stream.ReadUInt32(tag) != kResultSuccess || stream.ReadInt64(size) != kResultSuccess) {
      return kResultFileReadWriteError;
    }
    if (tag != tool_preset::kTagVersion) return kResultBadParameter;
    if (size < 4 || size > length - start - kChunkHeaderSize || stream.ReadInt32(version) != kResultSuccess) {
      return kResultFileReadWriteError;
    }
    if (version != tool_preset::kVersion) return kResultBadParameter;
    if (stream.Seek(start + kChunkHeaderSize + size) != kResultSuccess) return kResultFileReadWriteError;
  }
  // The value for a file that has no include-size chunk.
  preset->include_size_ = 1;

  while (stream.GetPosition() < length) {
    const int64_t start = stream.GetPosition();
    uint32_t tag = 0;
    int64_t size = 0;
    if (stream.ReadUInt32(tag) != kResultSuccess || stream.ReadInt64(size) != kResultSuccess) {
      return kResultFileReadWriteError;
    }
    const int64_t payload = start + kChunkHeaderSize;
    // A size from outside never reaches past the file nor walks back.
    if (size < 0 || size > length - payload || size > 0x7FFFFFFF) return kResultFileReadWriteError;
    switch (tag) {
      case tool_preset::kTagIcon: {
        vCMemFile* bytes = ReadPayload(&stream, size);
        if (bytes == nullptr) return kResultCreateFailed;
        CImage decoded;
        // A picture that does not decode leaves the preset without an icon.
        if (LoadImageFromStream(bytes, &decoded, nullptr) == kResultSuccess && decoded.HasPixels() != 0) {
          (void)preset->SetIcon(&decoded);
        } else {
          (void)preset->SetIcon(nullptr);
        }
        delete bytes;
        break;
      }
      case tool_preset::kTagToolName: {
        vCString name;
        code = ReadChunkStringPayload(&stream, size, name);
        if (code != kResultSuccess) return kResultFileReadWriteError;
        // An unknown name gives -1 and is no error here, so the other fields can still be read;
        // ApplyToTool then looks up no tool.
        preset->tool_ = ToolCommandFromPresetName(name);
        break;
      }
      case tool_preset::kTagSettings: {
        // Leaves the switch with the payload unread; the seek at the end of the loop passes over
        // it.
        if (header_only != 0) break;
        vCMemFile* settings = ReadPayload(&stream, size);
        if (settings == nullptr) return kResultCreateFailed;
        // The old stream goes once the new one is complete. If the tag turns up twice, the later
        // chunk wins.
        delete preset->settings_;
        preset->settings_ = settings;
        break;
      }
      case tool_preset::kTagIncludeSize:
      case tool_preset::kTagIncludeColour: {
        int32_t value = 0;
        if (size < 4 || stream.ReadInt32(value) != kResultSuccess) return kResultFileReadWriteError;
        (tag == tool_preset::kTagIncludeSize ? preset->include_size_ : preset->include_colour_) = value;
        break;
      }
      case tool_preset::kTagColour:
      case tool_preset::kTagSecondaryColour: {
        float* colour = tag == tool_preset::kTagColour ? preset->colour_ : preset->secondary_;
        if (size < 12 || stream.ReadFloat3(colour) != kResultSuccess) return kResultFileReadWriteError;
        break;
      }
      case tool_preset::kTagMetallic:
        if (size < 4 || stream.ReadFloat(preset->metallic_) != kResultSuccess) return kResultFileReadWriteError;
        break;
      default:
        break;
    }
    // Moves by the stated size, whatever the case above read, so unknown tags and overlong chunks
    // don't upset the ones after.
    if (stream.Seek(payload + size) != kResultSuccess) return kResultFileReadWriteError;
  }
  if (header_only == 0) preset->loaded_ = 1;
  return kResultSuccess;
}

// A null tool means the current one, asked from the backbone. On an error the chunks already
// written stay in the stream, which then holds no whole preset.
ResultCode WriteToolPreset(CTN3ToolPreset* preset, vCStream* stream, CToolBase* tool) {
  if (preset == nullptr || stream == nullptr) return kResultBadParameter;
  ResultCode code = WriteChunkString(stream, tool_preset::kTagHeader, vCString(tool_preset::kHeader));
  if (code == kResultSuccess) code = WriteChunkInt32(stream, tool_preset::kTagVersion, tool_preset::kVersion);
  if (code != kResultSuccess) return code;
  if (preset->icon_ != nullptr) {
    vCMemFile png;
    // An icon that does not encode is left out.
    if (SaveImageToStream(&png, preset->icon_, vCString(u"PNG"), nullptr) == kResultSuccess &&
        png.OwnedBlockData() != nullptr && png.GetLength() <= 0x7FFFFFFF) {
      code = WriteChunkBytes(stream, tool_preset::kTagIcon, png.OwnedBlockData(), static_cast<int32_t>(png.GetLength()));
      if (code != kResultSuccess) return code;
    }
  }
  int32_t tool_id = -1;
  if (tool != nullptr) {
    tool_id = tool->GetToolId();
  } else {
    AskBackbone(preset, kCurrentToolId, &tool_id);
    AskBackbone(preset, kCurrentToolObject, &tool);
    // Without the object there are no settings to write, whereas a missing id just leaves the name
    // empty.
    if (tool == nullptr) return kResultCreateFailed;
  }
  const int32_t command = CommandOfToolId(tool_id);
  const vCString name = command != -1 ? GetCommandName(static_cast<CommandId>(command)) : vCString();
  code = WriteChunkString(stream, tool_preset::kTagToolName, name);
  if (code != kResultSuccess) return code;

  // Collected in memory first, since a chunk's size stands before its bytes.
  vCMemFile settings;
  code = tool->WriteSettings(&settings);
  if (code == kResultSuccess && (settings.OwnedBlockData() == nullptr || settings.GetLength() > 0x7FFFFFFF)) {
    code = kResultOutOfMemory;
  }
  if (code == kResultSuccess) {
    code = WriteChunkBytes(stream, tool_preset::kTagSettings, settings.OwnedBlockData(),
                           static_cast<int32_t>(settings.GetLength()));
  }
  if (code == kResultSuccess) code = WriteChunkInt32(stream, tool_preset::kTagIncludeSize, preset->include_size_);
  if (code == kResultSuccess) code = WriteChunkInt32(stream, tool_preset::kTagIncludeColour, preset->include_colour_);
  if (code != kResultSuccess) return code;

  // The colours as the application holds them now.
  float colour[3] = {0.0f, 0.0f, 0.0f};
  float secondary[3] = {0.0f, 0.0f, 0.0f};
  float metallic = 0.0f;
  AskBackbone(preset, kPrimaryHLS, colour);
  AskBackbone(preset, kSecondaryHLS, secondary);
  AskBackbone(preset, kMetallic, &metallic);
  code = WriteChunkFloat3(stream, tool_preset::kTagColour, colour[0], colour[1], colour[2]);
  if (code == kResultSuccess) {
    code = WriteChunkFloat3(stream, tool_preset::kTagSecondaryColour, secondary[0], secondary[1], secondary[2]);
  }
  if (code == kResultSuccess) code = WriteChunkFloat(stream, tool_preset::kTagMetallic, metallic);
  return code;
}

// Puts the preset into its tool, whether or not that tool is the current one. If the settings fail
// to read, the tool has already been reset and nothing here puts its old settings back.
ResultCode CTN3ToolPreset::ApplyToTool() {
  // A preset with no file goes on with the settings it already holds. Whatever the read error was,
  // it is reported as kResultCreateFailed.
  if (loaded_ == 0 && file_ != nullptr && ReadToolPreset(this, file_, 0) != kResultSuccess) return kResultCreateFailed;
  if (settings_ == nullptr) return kResultBadParameter;
  const uint32_t tool_id = tool_ != -1 ? CommandToToolId(static_cast<CommandId>(tool_)) : kNoCommand;
  FindToolRequest request;
  request.id = tool_id == kNoCommand ? -1 : static_cast<int32_t>(tool_id);
  request.create = 1;
  if (request.id != -1) AskBackbone(this, backbone_msg::kFindTool, &request);
  CToolBase* tool = request.tool;
  if (tool == nullptr) return kResultCreateFailed;

  (void)settings_->Rewind();
  // Both branches reset before ReadSettings; done afterwards, the reset would wipe what the record
  // had just set.
  if (tool->GetToolId() == tool_preset::kTextToolId) {
    // The text tool's own reset would send its default style out: only the
    // font goes back, the record sets the rest.
    tool->CToolBase::ResetDefaults();
    if (auto* text = dynamic_cast<CTextTool*>(tool)) text->ResetFontName();
  } else {
    tool->ResetDefaults();
  }
  const ResultCode read = tool->ReadSettings(settings_, include_size_);
  if (read != kResultSuccess) return read;

  if (include_colour_ != 0) {
    // Clamped copies, so the fields keep what the file said: 1.5 goes out as 1 and -0.2 as 0.
    float colour[3] = {UnitPart(colour_[0]), UnitPart(colour_[1]), UnitPart(colour_[2])};
    float secondary[3] = {UnitPart(secondary_[0]), UnitPart(secondary_[1]), UnitPart(secondary_[2])};
    float metallic = UnitPart(metallic_);
    TellBackbone(this, kPrimaryHLS, colour);
    TellBackbone(this, kSecondaryHLS, secondary);
    TellBackbone(this, kMetallic, &metallic);
  }
  int32_t current = -1;
  AskBackbone(this, kCurrentToolId, &current);
  // Announced for the current tool alone; another tool changes without these two messages.
  if (current == tool->GetToolId()) {
    (void)SendToBackboneFlagged(kToolSettingsApplied, this, 0, 0);
    const int64_t param = ParamFromPointer(tool);
    (void)SendToUIManagerFlagged(kToolSettingsChanged, this, ParamLow(param), ParamHigh(param));
  }
  CTN3UIManager* ui = GetAppUIManager();
  CScriptManager* script = ui != nullptr ? ui->GetFrontScriptManager() : nullptr;
  // ReadSettings has moved through the stream, so it must go back to the start before it is
  // written to the script.
  if (script != nullptr && script->GetState() == kScriptRecording) {
    (void)settings_->Rewind();
    // The preset names its tool by the tool's select command; one past the
    // select-tool commands names none.
    const auto command = static_cast<CommandId>(tool_);
    const int32_t tool_id = command > kLastSelectToolCommand ? -1 : static_cast<int32_t>(CommandToToolId(command));
    // A failure here is returned although the tool has already changed.
    return script->WriteToolPresetEvent(tool_id, GetCommandName(command), settings_);
  }
  return kResultSuccess;
}

// Checks the header chunk alone, so a preset of another version still passes. Once the header has
// been tried, the stream is put back to its start.
bool IsToolPresetFile(vCStream* stream) {
  if (stream == nullptr || stream->Rewind() != kResultSuccess) return false;
  const bool header = ReadHeaderChunk(stream, -1) == kResultSuccess;
  (void)stream->Rewind();
  return header;
}

// Looks at the file's existence, not its contents, so a preset can come back for a file that later
// fails to read. The caller owns the result and must delete it.
CTN3ToolPreset* OpenToolPresetFile(const vCFPath* file) {
  if (file == nullptr || !FileExists(*file)) return nullptr;
  auto* preset = new CTN3ToolPreset();
  if (preset == nullptr) return nullptr;
  if (preset->SetFileRef(file) != kResultSuccess) {
    delete preset;
    return nullptr;
  }
  return preset;
}
