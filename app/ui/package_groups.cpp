// The groups of a resource package, their file records, the folders they
// install into and the names they may use.
#include <string_view>

#include "app/core/user_folders.h"
#include "app/document/resource_collection.h"
#include "app/ui/command_table.h"
#include "app/ui/package_chunks.h"
#include "app/ui/preset_manager.h"
#include "app/ui/resource_packages.h"
#include "app/ui/ui_manager.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_utils.h"
#include "framework/core/mem_block.h"
#include "framework/core/string_table.h"
#include "framework/core/tagged_chunks.h"
#include "platform/files.h"
#include "platform/folders.h"

using package_chunks::Chunk;
using package_chunks::ChunkStep;

namespace {

constexpr uint32_t kChalkCommand = 0xB2DFA07Bu;
constexpr uint32_t kHighestCommand = 0xB2DFA1BDu;
// Version 1 packages store tools as commands in this range, 9 below the present ones: 0xB2DFA069
// becomes 0xB2DFA072.
constexpr uint32_t kOldFirstTool = 0xB2DFA069u;
constexpr uint32_t kOldLastTool = 0xB2DFA07Eu;
constexpr uint32_t kOldToolShift = 9;
constexpr int32_t kFirstToolId = 4900;
constexpr int32_t kLastToolId = 4926;
constexpr uint32_t kPresetsTitle = 109023u;
// Language files go to a folder of this name in the user's resources, not
// into the program's.
const char16_t kLanguagesFolder[] = u"Languages";

// Each kind's folder string (0: none) and its caption's title.
constexpr uint32_t kKindFolderText[kPackageKindCount] = {0, 233, 234, 231, 227, 226, 220, 223, 221, 0, 150156, 150165, 150174};
// Indexed by kind, like the folder strings above, so both tables must follow the order of the kind
// values. A kind added without an entry would still compile and get text id 0.
constexpr uint32_t kKindTitleText[kPackageKindCount] = {0xB2D0605Fu, 109021u,     109023u,     109020u,     109036u,
                                                        0xB2D06060u, 124300u,     124500u,     0xB2D06061u, 0xB2D06062u,
                                                        0xB2D060B4u, 0xB2D060B5u, 155750u};

// A text that begins with "%%" counts as missing just as an empty one does, which keeps it from
// becoming a folder's name.
bool IsMissingText(const vCString& text) {
  return text.IsEmpty() || (text.GetLength() >= 2 && text[0] == u'%' && text[1] == u'%');
}

// The lookup's result is not passed on, so callers that build a path from the text test it with
// IsMissingText first. Folder names are part 1 of their string, titles part 0.
vCString TextPart(uint32_t id, int32_t part) {
  vCString text;
  GetResourceString(text, id, part);
  return text;
}

// The stored tool value of a tool-preset group, as this program names tools.
int32_t ToolOfStoredValue(int32_t stored, int32_t version) {
  // Commands are negative as int32_t, so the range test below needs the unsigned value.
  const uint32_t value = static_cast<uint32_t>(stored);
  if (version == 1) {
    // A stored 0xB2DFA072 becomes 0xB2DFA07B, the chalk, which ReadGroupIn then turns away. Values
    // outside the old range pass through unchanged.
    return value >= kOldFirstTool && value <= kOldLastTool ? static_cast<int32_t>(value + kOldToolShift) : stored;
  }
  if (version == 2) {
    // Version 2 stores ids, not commands: 4900 is index 0 and 4926 is index 26. Anything else, -1
    // included, means no tool.
    if (stored < kFirstToolId || stored > kLastToolId) return -1;
    const CommandId command = ToolIndexToCommand(stored - kFirstToolId);
    return command == kNoCommand ? -1 : static_cast<int32_t>(command);
  }
  return stored;
}

bool IsInsideFolder(const vCBasePath& inner, const vCBasePath& outer) {
  return plat::IsSameOrInsideFolder(inner.GetPath().c_str(), outer.GetPath().c_str());
}

}  // namespace

// Accepts a name only if it can stand as a single path component, so that appending it to a folder
// goes down exactly one level. "Soft inks" and "a.b" pass; "a/b", "C:x" and ".." do not.
bool IsSafePackageName(const vCString& name) {
  if (name.IsEmpty()) return false;
  if (name == u"." || name == u"..") return false;
  for (int32_t i = 0; i < name.GetLength(); ++i) {
    const char16_t c = name[i];
    if (c < 0x20 || c == 0x7F || c == u'\\' || c == u'/' || c == u':') return false;
  }
  return true;
}

// Cuts after the last backslash, slash or colon, whichever system the path was written on: in
// "C:\Ink\soft.png" the last one is at index 6, so the name starts at 7. A path that ends in a
// separator gives an empty name.
vCString PackagePathFileName(const vCString& path_text) {
  int32_t start = 0;
  for (int32_t i = 0; i < path_text.GetLength(); ++i) {
    const char16_t c = path_text[i];
    if (c == u'\\' || c == u'/' || c == u':') start = i + 1;
  }
  return path_text.Mid(start, path_text.GetLength() - start);
}

// Puts the path together from the user's data folder, the resources folder and the kind's own
// folder, and for tool presets the tool's name below that. A tool_command of -2 asks for the
// presets folder itself, while -1 means no tool and fails. Apart from documents, which use the
// personal folder directly, *folder is assigned only once everything has succeeded.
ResultCode BuildKindFolder(int32_t kind, int32_t tool_command, int32_t create, vCFolderRef* folder) {
  if (folder == nullptr || kind < 0 || kind >= kPackageKindCount) return kResultBadParameter;
  if (kind == kPackageDocuments) {
    if (GetPersonalFolderPath(*folder) != kResultSuccess) return kResultCreateFailed;
    if (create != 0 && !folder->Exists() && folder->Create() != kResultSuccess) return kResultCreateFailed;
    return kResultSuccess;
  }
  const vCString resources = TextPart(package_file::kResourceFoldersText, 1);
  if (IsMissingText(resources)) return kResultCreateFailed;
  vCFolderRef built;
  if (GetUserDataFolder(&built) != kResultSuccess) return kResultCreateFailed;
  (void)built.AppendSubPath(resources);
  if (kind == kPackageLanguageFiles) {
    (void)built.AppendSubPath(vCString(kLanguagesFolder));
  } else {
    const vCString own = TextPart(kKindFolderText[kind], 1);
    if (IsMissingText(own)) return kResultBadParameter;
    (void)built.AppendSubPath(own);
  }
  if (kind == kPackageToolPresets) {
    // The presets folder is made even when create is 0; only the tool's folder below it waits for
    // create.
    if (!built.Exists() && built.Create() != kResultSuccess) return kResultBadParameter;
    if (tool_command != -2) {
      const vCString tool = tool_command == -1 ? vCString() : GetCommandName(static_cast<CommandId>(tool_command));
      if (tool.IsEmpty()) return kResultBadParameter;
      (void)built.AppendSubPath(tool);
    }
  }
  // Reached with the full path built, so it is the tool's folder, not just the presets folder,
  // that gets made for a tool preset.
  if (create != 0 && !built.Exists() && built.Create() != kResultSuccess) return kResultCreateFailed;
  folder->Assign(built);
  return kResultSuccess;
}

// The caption is the title, " - " and the group's name. Tool presets put the tool's name before
// the title unless tool_command is -2, and a kind out of range leaves the title empty.
vCString BuildGroupCaption(int32_t kind, int32_t tool_command, const vCString& group_name) {
  vCString title;
  if (kind == kPackageToolPresets) {
    if (tool_command != -2) {
      title = GetCommandName(static_cast<CommandId>(tool_command)) + vCString(u" ");
    }
    title.Append(TextPart(kPresetsTitle, 0));
  } else if (kind >= 0 && kind < kPackageKindCount) {
    title = TextPart(kKindTitleText[kind], 0);
  }
  return title + vCString(u" - ") + group_name;
}

// Works backwards from a folder to its kind by building each kind's folder and comparing it with
// the start of the path, ignoring case. Finding nothing is still a success, with *kind at -1, so
// callers must look at the kind and not only at the code. Without a UI manager the outputs are
// left untouched.
ResultCode FindGroupKindOfPath(const vCString& folder_path, int32_t* kind, int32_t* tool_command) {
  CTN3UIManager* ui = GetAppUIManager();
  if (ui == nullptr) return kResultBadParameter;
  if (kind != nullptr) *kind = -1;
  if (tool_command != nullptr) *tool_command = -1;
  int32_t found = -1;
  // The first kind that matches wins, so the order of the kinds matters if one kind's folder lies
  // inside another's.
  for (int32_t k = 0; k < kPackageKindCount && found == -1; ++k) {
    vCFolderRef folder;
    // With -2 the presets folder is compared without a tool's name, so one pass covers the folders
    // of all tools.
    if (BuildKindFolder(k, -2, 0, &folder) != kResultSuccess) continue;
    const vCString base = folder.GetPath();
    if (base.GetLength() > 0 && folder_path.GetLength() >= base.GetLength() &&
        SameTextIgnoringCase(folder_path.Left(base.GetLength()), base)) {
      found = k;
    }
  }
  if (kind != nullptr) *kind = found;
  if (found == kPackageToolPresets && tool_command != nullptr) {
    vCFolderRef given(folder_path);
    // The tool is recognised only when the last folder of the path itself bears a command's name.
    const CommandId command = FindCommandIdByName(given.GetLastComponent());
    CTN3PresetManager* presets = ui->GetPresetManager();
    CTN3ResourceCollection* collection =
        command != kNoCommand && presets != nullptr ? presets->GetToolPresetCollection(static_cast<int32_t>(command), 0)
                                                    : nullptr;
    if (collection != nullptr) {
      const vCString name = GetCommandName(static_cast<CommandId>(collection->GetId()));
      // What is reported is the collection's own id, which need not be the command looked up, so
      // its name must also occur in the path, here with case respected.
      if (!name.IsEmpty() && std::u16string_view(folder_path.c_str()).find(name.c_str()) != std::u16string_view::npos) *tool_command = collection->GetId();
    }
  }
  return kResultSuccess;
}

// ---- file records ----

CTN3PackageFileGroupData::~CTN3PackageFileGroupData() { FreeData(); }

void CTN3PackageFileGroupData::SetSourcePath(const vCString& path_text) {
  (void)path_.SetPathText(path_text);
  // Loaded bytes belong to the old path and must not outlive it.
  FreeData();
}

void CTN3PackageFileGroupData::FreeData() {
  delete bytes_;
  // Clearing the pointer lets this run again, as it does when a loaded record gets a new path and
  // is later destroyed.
  bytes_ = nullptr;
}

// Writes the path chunk and then the bytes chunk. The source is opened and measured before
// anything is written, so a file that cannot be opened leaves the stream as it was.
ResultCode CTN3PackageFileGroupData::WriteFileRecord(vCStream* stream) {
  if (stream == nullptr) return kResultBadParameter;
  vCFile source;
  const ResultCode opened = source.Open(&path_, kFileAccessRead);
  if (opened != kResultSuccess) return opened;
  const int64_t length = source.GetLength();
  if (length < 0) return kResultCreateFailed;
  ResultCode code = package_chunks::WriteText(stream, package_file::kTagFilePath, path_.GetPath(), 1);
  // The length is known beforehand, so the chunk's header is written by hand: 4 bytes of tag and 8
  // of size, making 22 bytes in all for a 10 byte file.
  if (code == kResultSuccess) code = stream->WriteUInt32(package_file::kTagFileBytes);
  if (code == kResultSuccess) code = stream->WriteInt64(length);
  // The bytes go across in pieces: a package of large files never holds
  // one whole in memory.
  if (code == kResultSuccess) code = package_chunks::CopyBytes(&source, 0, length, stream);
  return code;
}

ResultCode CTN3PackageFileGroupData::ReadFileRecord(vCStream* stream, int32_t with_bytes) {
  if (stream == nullptr) return kResultBadParameter;
  return ReadFileRecordIn(stream, 0, stream->GetLength(), with_bytes);
}

// Reads one file record from [begin, end). The place of the bytes is reported whether or not they
// are loaded, so a caller can copy them from the stream later; *bytes_at stays -1 when the record
// has no bytes chunk.
ResultCode CTN3PackageFileGroupData::ReadFileRecordIn(vCStream* stream, int64_t begin, int64_t end,
                                                      int32_t with_bytes, int64_t* bytes_at, int64_t* bytes_size) {
  if (stream == nullptr) return kResultBadParameter;
  if (bytes_at != nullptr) *bytes_at = -1;
  if (bytes_size != nullptr) *bytes_size = 0;
  int64_t at = begin;
  for (;;) {
    Chunk chunk;
    ResultCode error = kResultSuccess;
    const ChunkStep step = package_chunks::NextChunk(stream, at, end, chunk, error);
    if (step == ChunkStep::kError) return error;
    if (step == ChunkStep::kEnd) break;
    if (chunk.tag == package_file::kTagFilePath) {
      vCString text;
      if (package_chunks::ReadText(stream, chunk, text) != kResultSuccess) return kResultCreateFailed;
      // An empty path text leaves the path already set.
      if (!text.IsEmpty()) (void)path_.SetPathText(text);
    } else if (chunk.tag == package_file::kTagFileBytes) {
      if (bytes_at != nullptr) *bytes_at = chunk.payload;
      if (bytes_size != nullptr) *bytes_size = chunk.size;
      if (with_bytes == 0) continue;
      // Freed before the new load, so a second bytes chunk replaces the first, and a load that
      // fails leaves no stale bytes behind.
      FreeData();
      // The size was checked against the record before anything is taken.
      if (chunk.size > INT32_MAX) continue;
      auto* block = new CMemBlock();
      if (block == nullptr) continue;
      if (!block->SetSize(static_cast<int32_t>(chunk.size), 0) || stream->Seek(chunk.payload) != kResultSuccess ||
          (chunk.size > 0 && stream->ReadRaw(block->data, static_cast<int32_t>(chunk.size)) != kResultSuccess)) {
        // A failed load does not fail the record: the walk goes on and bytes_ stays null, so
        // success alone does not mean that the bytes are in memory.
        delete block;
        continue;
      }
      bytes_ = block;
    }
  }
  return kResultSuccess;
}

// ---- groups ----

CTN3PackageFileGroup::~CTN3PackageFileGroup() {
  // The list holds plain pointers that the group owns, so the records are deleted before the array
  // is released.
  for (int32_t i = 0; i < files_.count; ++i) delete files_.data[i];
  files_.Free();
}

CTN3PackageFileGroupData* CTN3PackageFileGroup::GetFileData(int32_t index) const {
  return index >= 0 && index < files_.count ? files_.data[index] : nullptr;
}

// Takes only an existing file, not a folder. The record belongs to the group once Add succeeds;
// until then each failing path has to delete it.
ResultCode CTN3PackageFileGroup::AddFile(const vCString& path_text) {
  auto* data = new CTN3PackageFileGroupData(this);
  if (data == nullptr) return kResultCreateFailed;
  const vCFRef file(path_text);
  if (!file.HasPath() || !file.Exists() || IsFolderAccessible(file)) {
    delete data;
    return kResultBadParameter;
  }
  data->SetSourcePath(path_text);
  if (files_.Add(data) != kResultSuccess) {
    delete data;
    return kResultCreateFailed;
  }
  return kResultSuccess;
}

ResultCode CTN3PackageFileGroup::WriteGroup(vCStream* stream) {
  if (stream == nullptr || files_.count == 0) return kResultBadParameter;
  // The kind must be written before the tool, because ReadGroupIn needs it to tell how to read the
  // tool.
  ResultCode code = WriteChunkInt32(stream, package_file::kTagGroupKind, kind_);
  if (code == kResultSuccess) code = package_chunks::WriteText(stream, package_file::kTagGroupName, name_, 1);
  int32_t tool = tool_command_;
  if (kind_ == kPackageToolPresets) {
    const uint32_t command = static_cast<uint32_t>(tool_command_);
    // Tool presets store the tool's id instead of its command. As unsigned values -1 and -2 lie
    // above the highest command, so both are stored as -1.
    tool = command > kHighestCommand ? -1 : static_cast<int32_t>(CommandToToolId(command));
  }
  if (code == kResultSuccess) code = WriteChunkInt32(stream, package_file::kTagGroupTool, tool);
  for (int32_t i = 0; i < files_.count && code == kResultSuccess; ++i) {
    CTN3PackageFileGroupData* data = files_.data[i];
    if (data == nullptr) continue;
    int64_t start = 0;
    // The record's size is not known until it has been written, so the chunk is opened here and
    // closed by EndChunk from the same start.
    code = BeginChunk(stream, package_file::kTagGroupFile, &start);
    // One file that cannot be written ends the whole group, with what was written so far left in
    // the stream.
    if (code == kResultSuccess && data->WriteFileRecord(stream) != kResultSuccess) code = kResultCreateFailed;
    if (code == kResultSuccess) code = EndChunk(stream, start);
  }
  return code;
}

ResultCode CTN3PackageFileGroup::ReadGroup(vCStream* stream) {
  if (stream == nullptr) return kResultBadParameter;
  return ReadGroupIn(stream, 0, stream->GetLength());
}

// Fills the kind, name, tool and file list from the chunks in [begin, end), then works out the
// target folder. Files are appended, so a group that already has some keeps them.
ResultCode CTN3PackageFileGroup::ReadGroupIn(vCStream* stream, int64_t begin, int64_t end) {
  if (stream == nullptr) return kResultBadParameter;
  int64_t at = begin;
  for (;;) {
    Chunk chunk;
    ResultCode error = kResultSuccess;
    const ChunkStep step = package_chunks::NextChunk(stream, at, end, chunk, error);
    if (step == ChunkStep::kError) return error;
    if (step == ChunkStep::kEnd) break;
    if (stream->Seek(chunk.payload) != kResultSuccess) return kResultCreateFailed;
    switch (chunk.tag) {
      case package_file::kTagGroupKind:
        // A payload shorter than 4 bytes is ignored, since reading it would run into the next
        // chunk; the kind then keeps its value.
        if (chunk.size >= 4 && stream->ReadInt32(kind_) != kResultSuccess) return kResultCreateFailed;
        break;
      case package_file::kTagGroupName:
        if (package_chunks::ReadText(stream, chunk, name_) != kResultSuccess) return kResultCreateFailed;
        break;
      case package_file::kTagGroupTool:
        if (chunk.size >= 4) {
          int32_t stored = 0;
          if (stream->ReadInt32(stored) != kResultSuccess) return kResultCreateFailed;
          tool_command_ = stored;
          if (kind_ == kPackageToolPresets) {
            // Without an owner to ask, the value is read as version 2, in which tools are stored
            // as ids.
            tool_command_ = ToolOfStoredValue(stored, owner_ != nullptr ? owner_->GetVersion() : 2);
            // The chalk is no longer a tool: its presets have nowhere to go.
            if (static_cast<uint32_t>(tool_command_) == kChalkCommand) return kResultHandled;
          }
        }
        break;
      case package_file::kTagGroupFile: {
        auto* data = new CTN3PackageFileGroupData(this);
        if (data == nullptr) return kResultCreateFailed;
        // Passing 0 leaves the file's bytes in the stream: listing a package's groups costs only
        // the paths, however large the files are.
        if (data->ReadFileRecordIn(stream, chunk.payload, chunk.payload + chunk.size, 0) != kResultSuccess ||
            files_.Add(data) != kResultSuccess) {
          delete data;
          return kResultCreateFailed;
        }
        break;
      }
      default:
        break;
    }
  }
  (void)ResolveTargetFolder(0);
  // A group that gets no target folder still counts as read, since the result of that step is
  // dropped.
  return kResultSuccess;
}

ResultCode CTN3PackageFileGroup::ResolveTargetFolder(int32_t create) {
  // A group's name becomes one folder below its kind's and nothing else.
  if (!IsSafePackageName(name_) || kind_ < 0 || kind_ >= kPackageKindCount) return kResultBadParameter;
  vCFolderRef folder;
  // For tool presets this is the folder of the group's tool; for the other kinds tool_command_
  // plays no part.
  const ResultCode built = BuildKindFolder(kind_, tool_command_, create, &folder);
  if (kind_ == kPackageToolPresets && built != kResultSuccess) return kResultBadParameter;
  // Both folders are cleared together and set together below, so one is never left from an earlier
  // call beside a new other. Success can therefore mean that both are empty, and callers have to
  // check.
  target_folder_.Clear();
  kind_folder_.Clear();
  if (built != kResultSuccess) return kResultSuccess;
  vCFolderRef kind_folder;
  // This is the boundary the final folder must stay within; for tool presets it lies one level
  // above the tool's folder.
  if (BuildKindFolder(kind_, -2, 0, &kind_folder) != kResultSuccess) return kResultSuccess;
  // No level is added when the folder already bears the group's name: a group "Pencil" in a folder
  // ending in "Pencil" uses that folder itself.
  if (!SameTextIgnoringCase(folder.GetLastComponent(), name_)) {
    vCFolderRef below;
    // The name is joined on directly, which relies on GetPath ending in a separator.
    const vCString base = folder.GetPath();
    (void)below.SetPath(base + name_);
    folder.Assign(below);
  }
  // The result can be ignored because the test below asks whether the folder exists. With create
  // 0, a folder not yet made leaves both members empty.
  if (create != 0 && !folder.Exists()) (void)folder.Create();
  // A folder reached through a link that leads out of the kind's folder is
  // no place to write.
  if (folder.Exists() && IsInsideFolder(folder, kind_folder)) {
    target_folder_.Assign(folder);
    kind_folder_.Assign(kind_folder);
  }
  return kResultSuccess;
}

// True as soon as one file has no matching exclusion. A group without files, or with every file
// excluded, gives false.
bool CTN3PackageFileGroup::HasIncludedFiles(const PackageFileExclusionList& exclusions) const {
  for (int32_t i = 0; i < files_.count; ++i) {
    const CTN3PackageFileGroupData* data = files_.data[i];
    if (data == nullptr) continue;
    const vCString name = data->GetFileName();
    bool matched = false;
    for (int32_t e = 0; e < exclusions.count && !matched; ++e) {
      const PackageFileExclusion& x = exclusions.data[e];
      // All four fields must agree, so excluding "a.png" in one group leaves a file of that name
      // in another group alone. The two names ignore case.
      matched = x.kind == kind_ && x.tool_command == tool_command_ && SameTextIgnoringCase(x.group_name, name_) &&
                SameTextIgnoringCase(x.file_name, name);
    }
    if (!matched) return true;
  }
  return false;
}
