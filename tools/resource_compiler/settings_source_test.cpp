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
  WriteChunkBytes(&expected, 0xFF004501u, "", 0);
  WriteChunkBytes(&expected, 0xFF004100u, "\x01\x02\xff", 3);
  const uint8_t* data = expected.OwnedBlockData();
  EXPECT_EQ(bytes, std::vector<uint8_t>(data, data + expected.GetLength()));

  std::string dumped;
  ASSERT_TRUE(rc::DumpSettings(bytes, dumped, error)) << error;
  std::vector<uint8_t> again;
  ASSERT_TRUE(rc::CompileSettings(dumped, "dumped", again, error)) << error;
  EXPECT_EQ(again, bytes);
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
  EXPECT_FALSE(rc::DumpSettings({1, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 1}, dumped, error));
  EXPECT_EQ(error, "the chunk 0x00000001 runs past the end");
}

}  // namespace
