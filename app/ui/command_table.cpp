/*
 * Answers look-ups in two constant arrays: the command table, walked by id or by name, and a short
 * list that ties tool indexes to their select-tool commands.
 */
#include "app/ui/command_table.h"

namespace {

constexpr uint32_t kFirstToolId = 4900;
constexpr int32_t kToolCount = 27;

// By tool index; 4907 has no tool and 4903 ("Chalk") is served by the pastel.
constexpr CommandId kToolCommands[kToolCount] = {
    0xB2DFA072u, 0xB2DFA073u, 0xB2DFA078u, 0xB2DFA07Bu, 0xB2DFA079u, 0xB2DFA074u, 0xB2DFA07Cu,
    kNoCommand,  0xB2DFA07Au, 0xB2DFA087u, 0xB2DFA083u, 0xB2DFA084u, 0xB2DFA085u, 0xB2DFA077u,
    0xB2DFA075u, 0xB2DFA076u, 0xB2DFA081u, 0xB2DFA082u, 0xB2DFA080u, 0xB2DFA07Du, 0xB2DFA07Eu,
    0xB2DFA07Fu, 0xB2DFA086u, 0xB2DFA088u, 0xB2DFA1BDu, 0xB2DFA089u, 0xB2DFA08Au,
};

char16_t FoldLetter(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c; }

// The length comes from the text, the end of the name from its terminator. The zero test in the
// loop keeps a longer text from reading past the name, and the last line rejects a mere beginning:
// "File Ne" stops where the name still has a "w".
bool NamesEqual(const char16_t* name, const vCString& text) {
  const int32_t length = text.GetLength();
  const char16_t* other = text.GetBuffer();
  for (int32_t i = 0; i < length; ++i) {
    if (name[i] == 0 || FoldLetter(name[i]) != FoldLetter(other[i])) return false;
  }
  return name[length] == 0;
}

// The row with the id before the end row, or null.
const CommandRecord* FindRow(CommandId id) {
  for (const CommandRecord& row : kCommandTable) {
    // Stopping here hides the end row and relies on it being the last one.
    if (row.id >= kCommandEndRow) break;
    if (row.id == id) return &row;
  }
  return nullptr;
}

}  // namespace

CommandId FindCommandIdByName(const vCString& text) {
  // No row has an empty name, so an empty text finds nothing.
  if (text.IsEmpty()) return kNoCommand;
  for (const CommandRecord& row : kCommandTable) {
    if (row.id >= kCommandEndRow) break;
    // Where rows share a name, the first one wins.
    if (row.name[0] != 0 && NamesEqual(row.name, text)) return row.id;
  }
  return kNoCommand;
}

vCString GetCommandName(CommandId id) {
  const CommandRecord* row = FindRow(id);
  return row != nullptr ? vCString(row->name) : vCString();
}

uint32_t GetCommandImageId(CommandId id) {
  const CommandRecord* row = FindRow(id);
  return row != nullptr ? row->icon_image_id : kNoCommand;
}

CommandId ToolIndexToCommand(int32_t index) {
  if (index < 0 || index >= kToolCount) return kNoCommand;
  return kToolCommands[index];
}

uint32_t CommandToToolId(CommandId id) {
  // The list holds kNoCommand at index 7, so without this test the loop would answer 4907.
  if (id == kNoCommand) return kNoCommand;
  for (int32_t i = 0; i < kToolCount; ++i) {
    if (kToolCommands[i] == id) return kFirstToolId + static_cast<uint32_t>(i);
  }
  return kNoCommand;
}
