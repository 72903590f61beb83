/*
 * Checks the settings compiler against chunks built with the program's own writer functions, byte
 * for byte, so that a change of layout on either side shows up. Other cases feed in broken sources
 * and a broken file and compare the whole error message, line number included. The dump is tested
 * by compiling it again and expecting the same bytes.
 */
#include "tools/resource_compiler/settings_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/mem_file.h"
#include "framework/core/tagged_chunks.h"
#include "tools/resource_compiler/resource_tool_test_support.h"

namespace {

TEST(SettingsFiles, TheCompilerWritesTheChunksTheProgramsWriterWrites) {
  std::vector<uint8_t> bytes;
  std::string error;
  // Backslashes are escaped twice, once for C++ and once for the settings source, so four here end
  // as the single one in C:\Work.
  ASSERT_TRUE(rc::CompileSettings("# defaults\n"
                                  "int32 0xFF003F90 500\n"
                                  "int32 0xFF003F81 -1\n"
                                  "float 0xFF003F98 0.85\n"
                                  "pair 0xFF003F86 1280 1024\n"
                                  "text 0xFF004201 \"C:\\\\Work\"\n"
                                  "bytes 0xFF004501\n"
                                  "bytes 0xFF004100 01 02 ff\n",
                                  "d.prs.src", bytes, error))
      << error;
  vCMemFile expected;
  WriteChunkInt32(&expected, 0xFF003F90u, 500);
  WriteChunkInt32(&expected, 0xFF003F81u, -1);
  WriteChunkFloat(&expected, 0xFF003F98u, 0.85f);
  WriteChunkUInt32Pair(&expected, 0xFF003F86u, 1280, 1024);
  WriteChunkString(&expected, 0xFF004201u, vCString(u"C:\\Work"));
  // An empty payload still has its 12-byte header.
  WriteChunkBytes(&expected, 0xFF004501u, "", 0);
  WriteChunkBytes(&expected, 0xFF004100u, "\x01\x02\xff", 3);
  const uint8_t* data = expected.OwnedBlockData();
  EXPECT_EQ(bytes, std::vector<uint8_t>(data, data + expected.GetLength()));

  // The dump has only int32 and bytes lines, so it is the bytes that are compared and not the
  // text.
  std::string dumped;
  ASSERT_TRUE(rc::DumpSettings(bytes, dumped, error)) << error;
  std::vector<uint8_t> again;
  ASSERT_TRUE(rc::CompileSettings(dumped, "dumped", again, error)) << error;
  EXPECT_EQ(again, bytes);
}

TEST(SettingsFiles, RecordsHoldFieldsAndCountedBlocks) {
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(rc::CompileSettings("line 4 \"Oil Brush\"\n"
                                  "floats 8 0.5 1 0.25\n"
                                  "record 5\n"
                                  "  u32 4900\n"
                                  "  block\n"
                                  "    f32 0.5\n"
                                  "    i32 -1\n"
                                  "  end\n"
                                  "  block\n"
                                  "  end\n"
                                  "end\n",
                                  "p.prs.src", bytes, error))
      << error;
  vCMemFile expected;
  // A file's text line: no zero unit after CR LF.
  const std::u16string line = u"Oil Brush\r\n";
  // The length is in bytes, two for each UTF-16 unit: 11 units make 22.
  WriteChunkBytes(&expected, 4, line.data(), static_cast<int32_t>(2 * line.size()));
  WriteChunkFloat3(&expected, 8, 0.5f, 1.0f, 0.25f);
  vCMemFile record;
  record.WriteUInt32(4900);
  // The first block's byte count, for the float and the integer that follow; the 0 further down is
  // the empty block's.
  record.WriteUInt32(8);
  record.WriteFloat(0.5f);
  record.WriteInt32(-1);
  record.WriteUInt32(0);
  WriteChunkBytes(&expected, 5, record.OwnedBlockData(), static_cast<int32_t>(record.GetLength()));
  const uint8_t* data = expected.OwnedBlockData();
  EXPECT_EQ(bytes, std::vector<uint8_t>(data, data + expected.GetLength()));

  struct Case {
    const char* source;
    const char* message;
  };
  const Case cases[] = {
      {"record 5\n  u32 1\n", "s:1: no end for this record"},
      {"record 5\n  block\n  u32 1\nend\n", "s:1: no end for this record"},
      {"record 5\n  word 1\nend\n", "s:2: unknown field 'word'"},
      {"record 5 6\nend\n", "s:1: record takes only its tag"},
      {"end\n", "s:1: a record needs a form and a tag"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out;
    EXPECT_FALSE(rc::CompileSettings(c.source, "s", out, error));
    EXPECT_EQ(error, c.message);
  }
}

TEST(SettingsFiles, BrokenLinesAndFilesAreNamed) {
  struct Case {
    const char* source;
    const char* message;
  };
  const Case cases[] = {
      {"int32 0xFF003F90\n", "s:1: int32 takes 1 value(s)"},
      {"\nword 1 2\n", "s:2: unknown form 'word'"},
      {"float x 1.0\n", "s:1: bad tag 'x'"},
      {"text 5 plain\n", "s:1: text takes one quoted string"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_FALSE(rc::CompileSettings(c.source, "s", out, error));
    EXPECT_EQ(error, c.message);
  }
  std::string dumped, error;
  // The header is tag 1 and size 9, but a single payload byte follows it.
  EXPECT_FALSE(rc::DumpSettings({1, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 1}, dumped, error));
  EXPECT_EQ(error, "the chunk 0x00000001 runs past the end");
}

}  // namespace
