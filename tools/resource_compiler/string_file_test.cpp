#include "tools/resource_compiler/string_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/mem_file.h"
#include "framework/core/string_table.h"
#include "tools/resource_compiler/resource_tool_test_support.h"

namespace {

std::vector<uint8_t> CompileOk(const std::string& source) {
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_TRUE(rc::CompileStrings(source, "s.vss", out, error)) << error;
  return out;
}

TEST(StringFiles, TheStringTableReadsWhatTheCompilerWrites) {
  const std::vector<uint8_t> bytes = CompileOk(
      "# blend modes\n"
      "0xB2D05EA9 BlendNormal \"Normal\"\n"
      "7 \"Two words\" \"first|second|caf\xC3\xA9\" value 9\n"
      "8 Empty \"\"\n");
  vCMemFile stream;
  rc_test::Fill(stream, bytes);
  vCStringTable* table = vCStringTable::Create(&stream, 1);
  ASSERT_NE(table, nullptr);
  vCString out;
  EXPECT_TRUE(table->GetString(out, 0xB2D05EA9u, 0) == u"Normal");
  EXPECT_TRUE(table->GetString(out, 7, 2) == u"caf\u00E9");
  EXPECT_TRUE(table->GetStringByName(out, vCString(u"Two words"), 1) == u"second");
  EXPECT_TRUE(table->GetTextByName(out, vCString(u"Empty")) == u"");
  EXPECT_EQ(table->GetCount(), 3);
  table->destroy(1);

  std::string dumped, error;
  ASSERT_TRUE(rc::DumpStrings(bytes, dumped, error)) << error;
  EXPECT_EQ(dumped,
            "0xB2D05EA9 BlendNormal \"Normal\"\n"
            "0x00000007 \"Two words\" \"first|second|caf\xC3\xA9\" value 9\n"
            "0x00000008 Empty \"\"\n");
  EXPECT_EQ(CompileOk(dumped), bytes);
}

TEST(StringFiles, RefusedSourcesNameTheLine) {
  struct Case {
    const char* source;
    const char* message;
  };
  const Case cases[] = {
      {"1 A \"a\"\n1 B \"b\"\n", "s.vss:2: the id 0x00000001 is given on line 1 already"},
      {"1 A \"a\"\n\n2 A \"b\"\n", "s.vss:3: the name 'A' is given on line 1 already"},
      {"1 A \"line\\nbreak\"\n", "s.vss:1: a string file's lines hold no line breaks"},
      {"1 A b\n", "s.vss:1: expected: <id> <name> \"<text>\" [value <number>]"},
      {"x A \"b\"\n", "s.vss:1: the id must be a 32-bit integer, not 'x'"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_FALSE(rc::CompileStrings(c.source, "s.vss", out, error));
    EXPECT_EQ(error, c.message);
  }
  std::string dumped, error;
  const std::vector<uint8_t> cut = {1, 0, 0, 0, 0, 0, 0, 0, 'A', 0, 'B', 0};
  EXPECT_FALSE(rc::DumpStrings(cut, dumped, error));
  EXPECT_EQ(error, "the record at offset 0 has a line without its line break");
}

}  // namespace
