#pragma once
// The command table: every command of the program (menu items, shortcuts,
// buttons, scripts) with its 32-bit id and its internal name. Shortcut files,
// scripts, toolbox, preset and package files store commands by these names, so
// they are spelled exactly as the files expect, misspellings included. The text
// shown to the user comes from the UI string table under the command's id.
//
// Rows stand in ascending id order, except "Selection" (0xB2DFA086), which
// follows "Ink Pen" (0xB2DFA082). Kinds of rows:
//   "-"            separators: the first row, 0xB2DFA19B after the named
//                  commands, 0xB2DFA210 after the internal ones, the end row
//   ">..."         section headings of the shortcut editor
//   plain names    0xB2DFA042 .. 0xB2DFA19A
//   "CID_..."      internal commands that take parameters, 0xB2DFA19C .. 0xB2DFA20F
//   "...FromStream" the seven stream commands, 0xB2DFA211 .. 0xB2DFA217
// Not every id of the range has a row; ids above the end row are private codes
// of panes and menus and have none.
//
// The table is constant data; every look-up walks it from the first row and
// stops at the end row, which no look-up ever finds. Any thread may read it.
#include <cstdint>

#include "framework/core/wide_string.h"

using CommandId = uint32_t;

struct CommandRecord {
  CommandId id;
  const char16_t* name;    // never empty
  uint32_t icon_image_id;  // 0 in every row
};

inline constexpr int32_t kCommandTableRows = 460;
extern const CommandRecord kCommandTable[kCommandTableRows];

// The answer of every failed look-up.
inline constexpr uint32_t kNoCommand = 0xFFFFFFFFu;

inline constexpr CommandId kCommandFirstRow = 0xB2DFA040u;
inline constexpr CommandId kCommandNamedEnd = 0xB2DFA19Bu;     // "-" after the named commands
inline constexpr CommandId kCommandInternalEnd = 0xB2DFA210u;  // "-" after the internal commands
inline constexpr CommandId kCommandEndRow = 0xB2DFA218u;

// The id of the first row whose name equals the text, with only the letters A to
// Z folded; kNoCommand when none does (an empty text matches no row). The text
// is not trimmed.
CommandId FindCommandIdByName(const vCString& text);
// A copy of the name of the row with the id; empty when there is none.
vCString GetCommandName(CommandId id);
// The row's icon image id; kNoCommand when there is no row.
uint32_t GetCommandImageId(CommandId id);

// Tool index (tool id - 4900) to its select-tool command, kNoCommand for index 7
// (a tool the factory never builds) and for any index outside 0..26.
CommandId ToolIndexToCommand(int32_t index);
// The tool id (4900 + index) that a select-tool command selects, kNoCommand for
// any other command.
uint32_t CommandToToolId(CommandId id);
