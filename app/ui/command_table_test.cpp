/*
 * Checks the command table itself and the look-ups over it. The first test fixes the layout the
 * look-ups depend on: unique ids, a known order and the end row last. The others go from names to
 * ids and back, try ids that have no row, and pair the tool indexes with their commands.
 */
#include "app/ui/command_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

std::u16string NameOf(CommandId id) {
  const vCString name = GetCommandName(id);
  return std::u16string(name.c_str(), static_cast<size_t>(name.GetLength()));
}

// Walks each row once and compares it with the one before. The set of ids seen also serves to
// prove the gaps at the end.
TEST(CommandTable, RowsRunFromTheFirstSeparatorToTheEndRowInAscendingOrderButSelection) {
  ASSERT_EQ(kCommandTable[0].id, kCommandFirstRow);
  ASSERT_EQ(kCommandTable[kCommandTableRows - 1].id, kCommandEndRow);
  std::set<CommandId> seen;
  for (int32_t i = 0; i < kCommandTableRows; ++i) {
    const CommandRecord& row = kCommandTable[i];
    SCOPED_TRACE(i);
    EXPECT_NE(row.name[0], u'\0');
    EXPECT_EQ(row.icon_image_id, 0u);
    // The insertion reports false for an id already seen, so no id may occur twice.
    EXPECT_TRUE(seen.insert(row.id).second);
    if (i == 0) continue;
    const CommandId before = kCommandTable[i - 1].id;
    // "Selection" stands among the tools it belongs with.
    if (row.id == 0xB2DFA083u) {
      // Moving one row breaks the ascending order at its new place. Here the id falls from 0x...86
      // to 0x...83, which the general comparison would reject.
      EXPECT_EQ(before, 0xB2DFA086u);
    } else if (row.id == 0xB2DFA086u) {
      EXPECT_EQ(before, 0xB2DFA082u);
    } else {
      EXPECT_GT(row.id, before);
    }
    const std::u16string name(row.name);
    if (row.id > kCommandNamedEnd && row.id < kCommandInternalEnd) {
      EXPECT_TRUE(name.rfind(u"CID_", 0) == 0 || name.rfind(u"esCID_", 0) == 0);
    }
    if (row.id > kCommandInternalEnd && row.id < kCommandEndRow) {
      // "FromStream" has ten letters. The size test comes first so that the subtraction cannot
      // wrap, and it also demands something before the suffix.
      EXPECT_TRUE(name.size() > 10 && name.compare(name.size() - 10, 10, u"FromStream") == 0);
    }
  }
  // The end row is left out, since a look-up by id does not find it.
  for (CommandId separator : {kCommandFirstRow, kCommandNamedEnd, kCommandInternalEnd}) {
    EXPECT_EQ(NameOf(separator), u"-");
  }
  // Ids of the range without a row.
  for (CommandId gap : {0xB2DFA0C7u, 0xB2DFA129u, 0xB2DFA142u, 0xB2DFA14Cu, 0xB2DFA14Fu, 0xB2DFA163u,
                        0xB2DFA183u, 0xB2DFA184u, 0xB2DFA1C9u, 0xB2DFA1D8u, 0xB2DFA1F9u}) {
    EXPECT_EQ(seen.count(gap), 0u) << std::hex << gap;
  }
  EXPECT_EQ(seen.size(), static_cast<size_t>(kCommandTableRows));
}

// A name must match in full length, with case ignored for A to Z only. Misspelt names are found as
// spelt in the table, and their corrected forms are not.
TEST(CommandTable, FindByName) {
  struct Case {
    const char16_t* text;
    CommandId expected;
  };
  const Case cases[] = {
      {u"File New", 0xB2DFA042u},
      {u"file new", 0xB2DFA042u},
      {u"FILE NEW", 0xB2DFA042u},
      {u"fILE nEW", 0xB2DFA042u},
      // Listed three times: only the first can be reached by name.
      {u"Manage Guide Set", 0xB2DFA193u},
      // Separators and headings are rows like any other; "-" finds the first.
      {u"-", kCommandFirstRow},
      {u">Layer Commands", 0xB2DFA054u},
      {u">layer commands", 0xB2DFA054u},
      {u"Selection", 0xB2DFA086u},
      {u"esCID_CanvasLoadGrainFromStream", 0xB2DFA212u},
      {u"ESCID_CANVASLOADGRAINFROMSTREAM", 0xB2DFA212u},
      {u"Auto-Detect Lanugage", 0xB2DFA135u},
      {u"CID_FileImportFromStream", 0xB2DFA217u},
      // Not trimmed, no prefixes, no partial names.
      {u"", kNoCommand},
      {u" File New", kNoCommand},
      {u"File New ", kNoCommand},
      {u"File Ne", kNoCommand},
      {u"File News", kNoCommand},
      {u"FileNew", kNoCommand},
      // Only A to Z fold: a dotted capital I is no 'i'.
      {u"F\u0130LE NEW", kNoCommand},
      {u"Auto-Detect Language", kNoCommand},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(vCString(c.text).ToNarrow()));
    EXPECT_EQ(FindCommandIdByName(vCString(c.text)), c.expected);
  }
  EXPECT_EQ(FindCommandIdByName(vCString()), kNoCommand);
}

// The loop leaves out the end row, which cannot be found by id and whose "-" leads to the first
// row.
TEST(CommandTable, EveryNameLeadsBackToItsFirstRow) {
  for (int32_t i = 0; i + 1 < kCommandTableRows; ++i) {
    const CommandRecord& row = kCommandTable[i];
    const CommandId found = FindCommandIdByName(vCString(row.name));
    CommandId first = row.id;
    for (int32_t j = 0; j < i; ++j) {
      // An earlier row with the same name takes over the expected id, so the separator 0xB2DFA19B
      // must lead to kCommandFirstRow. The comparison is exact while the look-up folds case, so
      // two names differing only in case would fail here.
      if (std::u16string(kCommandTable[j].name) == row.name) {
        first = kCommandTable[j].id;
        break;
      }
    }
    EXPECT_EQ(found, first) << i;
    EXPECT_EQ(NameOf(row.id), row.name);
  }
}

TEST(CommandTable, NamesAndImagesOfIdsWithoutARow) {
  // The end row is never found; nor are gaps and private codes.
  EXPECT_EQ(NameOf(kCommandEndRow), u"");
  EXPECT_EQ(NameOf(0xB2DFA0C7u), u"");
  EXPECT_EQ(NameOf(0xB2DFA220u), u"");
  EXPECT_EQ(NameOf(0u), u"");
  EXPECT_EQ(NameOf(0xB2DFA217u), u"CID_FileImportFromStream");
  EXPECT_EQ(GetCommandImageId(0xB2DFA072u), 0u);
  // A missing row answers kNoCommand, which stays distinct from the 0 of a row without an image.
  EXPECT_EQ(GetCommandImageId(0xB2DFA220u), kNoCommand);
  EXPECT_EQ(GetCommandImageId(kCommandEndRow), kNoCommand);
}

// Goes from index to command and back to the tool id for each tool, with index 7 as the hole.
TEST(CommandTable, ToolsAndTheirSelectCommands) {
  for (int32_t index = 0; index < 27; ++index) {
    SCOPED_TRACE(index);
    const CommandId command = ToolIndexToCommand(index);
    if (index == 7) {
      EXPECT_EQ(command, kNoCommand);
      continue;
    }
    ASSERT_NE(command, kNoCommand);
    EXPECT_EQ(CommandToToolId(command), 4900u + static_cast<uint32_t>(index));
  }
  // The round trip uses one list both ways and would not notice swapped entries; these names pin
  // some of them to their tools.
  EXPECT_EQ(NameOf(ToolIndexToCommand(2)), u"Pastel");
  EXPECT_EQ(NameOf(ToolIndexToCommand(3)), u"Chalk");
  EXPECT_EQ(NameOf(ToolIndexToCommand(22)), u"Selection");
  EXPECT_EQ(NameOf(ToolIndexToCommand(24)), u"CID_ToolSelect_Perspective");
  EXPECT_EQ(NameOf(ToolIndexToCommand(26)), u"Warp Brush");
  EXPECT_EQ(ToolIndexToCommand(-1), kNoCommand);
  EXPECT_EQ(ToolIndexToCommand(27), kNoCommand);
  // Index 22 plus 4900.
  EXPECT_EQ(CommandToToolId(0xB2DFA086u), 4922u);
  EXPECT_EQ(CommandToToolId(0xB2DFA08Bu), kNoCommand);  // "Tool Size +1%"
  EXPECT_EQ(CommandToToolId(kNoCommand), kNoCommand);
}

}  // namespace
