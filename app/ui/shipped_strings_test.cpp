// The English string files the build ships hold a text for each string the
// program's own code asks for by id: a missing one reaches the painter as
// "%%String Table Error" (a new layer was named "%%String Table Error 1", and
// so was every layer of an exported PSD file) or as an empty title.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "app/core/backbone.h"
#include "app/document/undo_manager.h"
#include "app/layers/layer_manager.h"
#include "app/tools/painting/fill/fill_tool.h"
#include "framework/core/mem_file.h"
#include "framework/core/string_table.h"

namespace {

// The tables the program loads at its start, in English.
void LoadShipped(vCStringTable& table, const char* name) {
  // Binary mode keeps the bytes as they are on platforms that would translate line ends.
  std::ifstream in(std::string(TINTORA_RESOURCES_DIR) + "/" + name, std::ios::binary);
  // The extra parentheses around the first iterator stop the line from being parsed as a function
  // declaration.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that cannot be opened also ends up here, as empty bytes. ASSERT leaves only this
  // helper; the calling test goes on and its lookups fail as well.
  ASSERT_FALSE(bytes.empty()) << name;
  vCMemFile file;
  file.WriteRaw(bytes.data(), static_cast<int32_t>(bytes.size()));
  // Writing leaves the position at the end, and loading has to start from the first byte.
  file.Rewind();
  ASSERT_EQ(table.LoadFromStream(&file, 0), kResultSuccess) << name;
}

TEST(ShippedStringsTest, EveryStringTheCodeAsksForHasAnEnglishText) {
  // One table takes all three files, so an id passes if any of them supplies its text.
  vCStringTable table;
  for (const char* name : {"Languages/ImmutableStrings.vsf", "Languages/EN/system.vsf", "system.vsf"}) {
    LoadShipped(table, name);
  }
  const struct {
    uint32_t id;
    // Used only in the failure message, to tell a reader where the missing text would appear.
    const char* what;
  } asked[] = {
      {kStringNewLayerName, "a new layer's name"},
      {kStringNewGroupName, "a new group's name"},
      {kStringCopyWord, "the word a duplicated layer's name takes"},
      {0xB2D05EC8, "merging a layer down"},
      {0xB2D05EC9, "flattening"},
      {0xB2D05F32, "merging a group"},
      {kStringStickerUndoTitle, "undoing sticker changes"},
      {kStringGapClosingTitle, "the fill tool's gap closing"},
      {0xB2D06188, "the drop shadow"},
      {0xB2D06188 + 4, "the bevel"},
      {0xB2D0618F, "the inner bevel"},
      {0xB2D0618F + 3, "the pillow emboss"},
      {0xB2D06065, "a message's title"},
      {0xB2D06173, "the title of the question whether to replace a named set"},
      {0xB2D0600A, "its rename button"},
      {130070, "a pane's other cancel label"},
      {130071, "a pane's other OK label"},
      {0xB2D060B0, "the symmetry angle prompt"},
      {0xB2D060B1, "the symmetry axes prompt"},
      {kStylusPenText, "a pen"},
      {kStylusEraserText, "a pen's eraser"},
      {kStylusAirbrushText, "an airbrush stylus"},
      {kStylusOtherText, "another stylus"},
      {0xB2D060A3, "a script's question that could not be shown"},
      {0xB2D060A1, "the title of a script's yes/no question"},
      {0xB2D060A2, "the title of a script's message"},
      {0xB2D0609D, "the tip of a script waiting for a click"},
      {234, "the tool presets' folders"},
      {206, "the tool presets' extension"},
      {150175, "the resources' folders"},
      {227, "the swatch collection's folders"},
      {211, "the swatch files' extension"},
      {0xB2D060CB, "the caption of a set added to the swatch collection"},
      {0xB2D05F5B, "the category name no collection makes"},
      {0xB2D060AA, "the title of a rename onto a name taken"},
      {0xB2D06129, "the title of a copy onto a name taken"},
      {0xB2D060AB, "the message of a name taken"},
      {0xB2D05F14, "the preset menu's entry without presets"},
      {0xB2D05EEC, "a preset that could not be applied"},
      {0xB2D0644D, "a file that could not be opened, before its name"},
      {0xB2D0644E, "a file that is no resource package, before its name"},
      {0xB2D0644F, "a file that is no toolbox, before its name"},
  };
  for (const auto& string : asked) {
    // A fresh string each time, so a text from the previous id cannot stand in for a missing one.
    vCString text;
    table.GetString(text, string.id, 0);
    // Both checks are needed: the error text is not empty, so a length check alone would accept a
    // missing id. EXPECT lets one run report every id that fails. Ids print in hexadecimal, also
    // those listed in decimal: 234 appears as ea and 130070 as 1fc16.
    EXPECT_FALSE(text == vCString(kStringTableErrorText)) << std::hex << string.id << " " << string.what;
    EXPECT_GT(text.GetLength(), 0) << std::hex << string.id << " " << string.what;
  }
}

TEST(ShippedStringsTest, ThePresetMenusEntriesHaveTheirTextsInTheInterfacesTable) {
  // Holds the interface file alone, so a text found in the system tables cannot satisfy these ids.
  vCStringTable table;
  LoadShipped(table, "Languages/EN/ui.vsf");
  for (const uint32_t id : {0xB2DFA11Fu, 0xB2DFA0C3u, 0xB2DFA175u, 0xB2DFA071u, 0xB2DFA219u}) {
    vCString text;
    table.GetString(text, id, 0);
    // As above, a missing id yields the error text, which has a length of its own, so it is ruled
    // out before the length is checked.
    EXPECT_FALSE(text == vCString(kStringTableErrorText)) << std::hex << id;
    EXPECT_GT(text.GetLength(), 0) << std::hex << id;
  }
}

}  // namespace
