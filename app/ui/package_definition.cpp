/*
 * Writes a package definition to a stream and hands it back as callbacks, one record at a time. A
 * file record names no group, so the order of the rows alone ties files to the group before them,
 * and writer and reader both keep it. Both read functions walk the same way: NextChunk moves the
 * offset past a record before its payload is looked at, so a record can be passed over unread. A
 * group's tool is converted on the way out and converted back on the way in.
 */
#include "app/ui/package_definition.h"

#include <string>

#include "app/ui/command_table.h"
#include "app/ui/package_chunks.h"
#include "app/ui/resource_packages.h"
#include "framework/core/stream.h"
#include "framework/core/tagged_chunks.h"
#include "framework/imaging/image.h"

namespace {

using namespace package_definition;
using package_chunks::Chunk;
using package_chunks::ChunkStep;

// Ids 4900 to 4926 map to tool indexes 0 to 26 by subtracting the first id.
constexpr int32_t kFirstToolId = 4900;
constexpr int32_t kLastToolId = 4926;
// Commands above this one select no tool.
constexpr uint32_t kLastToolCommand = 0xB2DFA1BDu;

// Widening char by char is exact here, since std::to_string gives only digits and a minus sign.
vCString Decimal(int32_t value) {
  const std::string digits = std::to_string(value);
  std::u16string text(digits.begin(), digits.end());
  return vCString(text.c_str());
}

vCString GroupRecordText(const PackageDefinitionRow& row) {
  vCString text = row.text;
  text.Append(vCString(u"|"));
  text.Append(Decimal(row.kind));
  text.Append(vCString(u"|"));
  text.Append(Decimal(DefinitionToolOfGroup(row.kind, row.tool_command)));
  return text;
}

// Name, kind and tool of a group record: the last two pieces are the
// numbers, so a name holding "|" reads back whole. False with fewer than
// three pieces.
bool SplitGroupRecord(const vCString& text, vCString* name, int32_t* kind, int32_t* tool) {
  vCArray<vCString> pieces;
  if (text.SplitByChar(pieces, u'|') < 3) return false;
  const int32_t count = pieces.count;
  vCString joined = pieces.data[0];
  // "Ink|Fine|3|-1" splits into four pieces: the loop runs for i = 1 only and restores the name
  // "Ink|Fine", leaving 3 as the kind and -1 as the tool.
  for (int32_t i = 1; i < count - 2; ++i) {
    joined.Append(vCString(u"|"));
    joined.Append(pieces.data[i]);
  }
  *name = joined;
  *kind = pieces.data[count - 2].ToInt();
  *tool = pieces.data[count - 1].ToInt();
  return true;
}

}  // namespace

int32_t DefinitionToolOfGroup(int32_t kind, int32_t tool_command) {
  if (kind != kPackageToolPresets) return tool_command;
  // The comparison has to be unsigned: commands of this range are negative as int32_t, while -1
  // and -2 become the largest values and so end here as no tool.
  if (static_cast<uint32_t>(tool_command) > kLastToolCommand) return -1;
  const uint32_t id = CommandToToolId(static_cast<CommandId>(tool_command));
  return id == kNoCommand ? -1 : static_cast<int32_t>(id);
}

int32_t GroupToolOfDefinition(int32_t kind, int32_t tool) {
  if (kind != kPackageToolPresets) return tool;
  if (tool < kFirstToolId || tool > kLastToolId) return -1;
  // Id 4905, for example, asks for the command of index 5.
  const CommandId command = ToolIndexToCommand(tool - kFirstToolId);
  return command == kNoCommand ? -1 : static_cast<int32_t>(command);
}

ResultCode WritePackageDefinition(vCStream* stream, const PackageDefinition& definition) {
  if (stream == nullptr) return kResultBadParameter;
  // The version goes first because ReadPackageDefinitionVersion gives up after a few records.
  ResultCode code = WriteChunkInt32(stream, kTagVersion, kVersion);
  if (code == kResultSuccess) code = package_chunks::WriteIcon(stream, definition.icon, kTagIcon);
  if (code == kResultSuccess) code = package_chunks::WriteText(stream, kTagName, definition.name, 0);
  if (code == kResultSuccess) code = package_chunks::WriteText(stream, kTagAuthor, definition.author, 0);
  if (code == kResultSuccess) code = package_chunks::WriteText(stream, kTagDescription, definition.description, 0);
  for (int32_t i = 0; i < definition.rows.count && code == kResultSuccess; ++i) {
    const PackageDefinitionRow& row = definition.rows.data[i];
    code = row.is_group != 0 ? package_chunks::WriteText(stream, kTagGroup, GroupRecordText(row), 0)
                             : package_chunks::WriteText(stream, kTagFile, row.text, 0);
  }
  return code;
}

ResultCode ReadPackageDefinitionVersion(vCStream* stream, int32_t* version) {
  *version = -1;
  if (stream == nullptr) return kResultBadParameter;
  const int64_t end = stream->GetLength();
  int64_t at = 0;
  for (int32_t i = 0; i < kVersionRecords; ++i) {
    Chunk chunk;
    ResultCode error = kResultSuccess;
    const ChunkStep step = package_chunks::NextChunk(stream, at, end, chunk, error);
    if (step == ChunkStep::kError) return error;
    if (step == ChunkStep::kEnd) break;
    // Other records, and a version record too short for an int32, are passed over but still use up
    // one of the five tries.
    if (chunk.tag != kTagVersion || chunk.size < 4) continue;
    int32_t value = -1;
    // The first record that qualifies settles the answer: if its value cannot be read, the version
    // stays -1 and the call still succeeds.
    if (stream->Seek(chunk.payload) == kResultSuccess && stream->ReadInt32(value) == kResultSuccess) *version = value;
    break;
  }
  (void)stream->Rewind();
  return kResultSuccess;
}

ResultCode ReadPackageDefinition(vCStream* stream, PackageDefinitionReader* reader) {
  if (stream == nullptr || reader == nullptr) return kResultBadParameter;
  const int64_t end = stream->GetLength();
  int64_t at = 0;
  for (;;) {
    Chunk chunk;
    ResultCode error = kResultSuccess;
    const ChunkStep step = package_chunks::NextChunk(stream, at, end, chunk, error);
    if (step == ChunkStep::kError) return error;
    if (step == ChunkStep::kEnd) return kResultSuccess;
    switch (chunk.tag) {
      case kTagIcon: {
        CImage* icon = nullptr;
        if (package_chunks::ReadIcon(stream, chunk, &icon) != kResultSuccess) return kResultCreateFailed;
        // From here the reader owns the icon; nothing in this function deletes it.
        reader->OnIcon(icon);
        break;
      }
      case kTagName:
      case kTagAuthor:
      case kTagDescription:
      case kTagGroup:
      case kTagFile: {
        vCString text;
        const ResultCode read = package_chunks::ReadText(stream, chunk, text);
        if (read != kResultSuccess) return read;
        if (chunk.tag == kTagFile) {
          reader->OnFile(text);
        } else if (chunk.tag == kTagGroup) {
          vCString name;
          int32_t kind = -1;
          int32_t tool = -1;
          if (SplitGroupRecord(text, &name, &kind, &tool)) {
            reader->OnGroup(name, kind, GroupToolOfDefinition(kind, tool));
          } else {
            // The malformed record is still reported, so that the files after it are not taken for
            // the previous group's.
            reader->OnGroup(vCString(), -1, -1);
          }
        } else {
          reader->OnText(chunk.tag, text);
        }
        break;
      }
      // Unknown tags are skipped, and so is the version, which this walk does not check.
      default:
        break;
    }
  }
}
