/*
 * Checks the conversion between program-form and native paths, and the lookup that finds existing
 * entries in any letter case. The conversion tests need no files; the others build real ones in a
 * temporary folder and need a file system that tells letter cases apart. The lookup rewrites its
 * argument in place, so these tests pass the data of a std::string and compare that string
 * afterwards.
 */
#include "platform/native_path.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files.h"
#include "platform/testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The first call, without a buffer, returns the size with its terminator; the second has to fill
// exactly that many bytes. The path must be one that converts, so that there is a terminator to
// drop at the end.
std::string Native(const std::u16string& path) {
  const int32_t needed = plat::ToNativePath(path.c_str(), -1, nullptr, 0);
  std::string out(static_cast<size_t>(needed), '\0');
  EXPECT_EQ(plat::ToNativePath(path.c_str(), -1, out.data(), needed), needed);
  out.resize(out.size() - 1);
  return out;
}

std::u16string Program(const std::string& path) {
  const int32_t needed = plat::FromNativePath(path.c_str(), -1, nullptr, 0);
  std::u16string out(static_cast<size_t>(needed), u'\0');
  EXPECT_EQ(plat::FromNativePath(path.c_str(), -1, out.data(), needed), needed);
  out.resize(out.size() - 1);
  return out;
}

std::u16string ProgramForm(const fs::path& path) { return Program(path.string()); }

using tintora_test::TempFolder;

TEST(NativePath, SeparatorsAndEncodingChangeAtTheSystemEdge) {
  EXPECT_EQ(Native(u"\\home\\\u00e9l\u00e8ve\\Pict\u00fcre 1.png"), "/home/\xc3\xa9l\xc3\xa8ve/Pict\xc3\xbcre 1.png");
  EXPECT_EQ(Program("/home/\xc3\xa9l\xc3\xa8ve/a.b/"), u"\\home\\\u00e9l\u00e8ve\\a.b\\");
  EXPECT_EQ(Native(u"Resources\\Languages\\x.vsf"), "Resources/Languages/x.vsf");
  // A counted conversion without terminator.
  char out[8];
  EXPECT_EQ(plat::ToNativePath(u"a\\b", 3, out, sizeof(out)), 3);
  EXPECT_EQ(std::string(out, 3), "a/b");
  EXPECT_EQ(plat::ToNativePath(nullptr, -1, out, sizeof(out)), 0);
  EXPECT_EQ(plat::ToNativePath(u"abcdef", -1, out, 3), 0);  // too small
  // A surrogate without its partner has no name of its own on the system.
  EXPECT_EQ(Native(u"\U0001F3A8.png"), "\xf0\x9f\x8e\xa8.png");
  constexpr char16_t kHigh = 0xD800;
  constexpr char16_t kLow = 0xDC00;
  // In turn: a high one at the end, a low one without a high before it, a high one followed by
  // another high one, and a pair in the wrong order. In the third the last two units form a valid
  // pair, yet the first still makes the whole path fail.
  for (const std::u16string& lone : {std::u16string{u'a', kHigh}, std::u16string{u'a', kLow, u'b'},
                                     std::u16string{kHigh, kHigh, kLow}, std::u16string{kLow, kHigh}}) {
    EXPECT_EQ(plat::ToNativePath(lone.c_str(), -1, out, sizeof(out)), 0);
    EXPECT_EQ(plat::ToNativePath(lone.c_str(), static_cast<int32_t>(lone.size()), out, sizeof(out)), 0);
  }
  // Counted: a pair cut by the count is a lone surrogate too.
  EXPECT_EQ(plat::ToNativePath(u"\U0001F3A8", 1, out, sizeof(out)), 0);
}

TEST(NativePath, ExistingPathsResolveWithoutRegardToCase) {
  TempFolder temp("paths");
  temp.Make("Resources/Languages/Strings.vsf", "x");
  fs::create_directory(temp.root() / "Empty");

  std::string exact = (temp.root() / "Resources/Languages/Strings.vsf").string();
  EXPECT_TRUE(plat::ResolveExistingNativePath(exact.data()));

  // Every component below the temporary folder differs in case, and one separator is doubled. The
  // doubled slash stays, because the path is changed in place and keeps its length.
  std::string folded = temp.root().string() + "/resources/LANGUAGES//strings.VSF";
  EXPECT_TRUE(plat::ResolveExistingNativePath(folded.data()));
  EXPECT_EQ(folded, temp.root().string() + "/Resources/Languages//Strings.vsf");

  std::string folder = temp.root().string() + "/empty/";
  EXPECT_TRUE(plat::ResolveExistingNativePath(folder.data()));
  EXPECT_EQ(folder, temp.root().string() + "/Empty/");

  // Nothing found: the text is left as it was.
  std::string missing = temp.root().string() + "/resources/Missing.vsf";
  const std::string before = missing;
  EXPECT_FALSE(plat::ResolveExistingNativePath(missing.data()));
  EXPECT_EQ(missing, before);
  // The component before "x" is a file, which cannot be opened as a folder, so there is nothing to
  // search.
  std::string under_file = temp.root().string() + "/Resources/Languages/Strings.vsf/x";
  EXPECT_FALSE(plat::ResolveExistingNativePath(under_file.data()));
  std::string empty;
  EXPECT_FALSE(plat::ResolveExistingNativePath(empty.data()));
}

TEST(NativePath, AmongSeveralCaseMatchesTheFirstByByteOrderIsTaken) {
  TempFolder temp("paths");
  temp.Make("readme", "x");
  temp.Make("README", "x");
  // Both files match without regard to case. 'R' (0x52) sorts before 'r' (0x72), so README is
  // taken, whatever order the folder lists them in.
  std::string path = temp.root().string() + "/ReadMe";
  ASSERT_TRUE(plat::ResolveExistingNativePath(path.data()));
  EXPECT_EQ(path, temp.root().string() + "/README");
}

TEST(Files, PathExistsForFilesAndFoldersInAnyCase) {
  TempFolder temp("paths");
  temp.Make("Folder/Pic.PNG", "x");
  EXPECT_TRUE(plat::PathExists(ProgramForm(temp.root() / "Folder/Pic.PNG").c_str()));
  EXPECT_TRUE(plat::PathExists(ProgramForm(temp.root() / "folder/pic.png").c_str()));
  EXPECT_TRUE(plat::PathExists((ProgramForm(temp.root() / "Folder") + u"\\").c_str()));
  EXPECT_FALSE(plat::PathExists(ProgramForm(temp.root() / "Folder/Other.png").c_str()));
  EXPECT_FALSE(plat::PathExists(u""));
  EXPECT_FALSE(plat::PathExists(nullptr));
  // 5000 characters exceed the 4096 bytes of PATH_MAX on Linux, and such a path simply counts as
  // not existing.
  EXPECT_FALSE(plat::PathExists(std::u16string(5000, u'a').c_str()));
}

}  // namespace
