/*
 * Checks the shape of the real folder, then that a test folder takes its place and that null
 * brings the real one back.
 */
#include "platform/program_folder.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"

namespace {

TEST(ProgramFolder, IsTheFolderOfTheRunningProgramInProgramForm) {
  const std::u16string folder = plat::ProgramFolder();
  ASSERT_GE(folder.size(), 2u);
  EXPECT_EQ(folder.front(), u'\\');
  EXPECT_EQ(folder.back(), u'\\');
  EXPECT_EQ(folder.find(u'/'), std::u16string::npos);
  // Needs a file of this name beside the running executable.
  EXPECT_TRUE(plat::PathExists((folder + u"platform_tests").c_str()));

  plat::SetProgramFolderForTesting(u"C:\\Apps\\Paint\\");
  EXPECT_EQ(std::u16string(plat::ProgramFolder()), u"C:\\Apps\\Paint\\");
  plat::SetProgramFolderForTesting(nullptr);
  EXPECT_EQ(std::u16string(plat::ProgramFolder()), folder);
}

}  // namespace
