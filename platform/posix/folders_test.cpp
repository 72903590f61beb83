/*
 * Runs the folder functions against real folders below a temporary root and compares the answers
 * with what std::filesystem shows. The special folder tests first point HOME at a fake home and
 * clear the XDG variables, so the settings of whoever runs them cannot leak in. Expected paths
 * pass through ProgramPath, because the functions answer in program form, with backslashes. The
 * listing test follows the order the interface needs: open, read until false, close.
 */
#include "platform/folders.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/native_path.h"
#include "platform/testing/scoped_environment.h"
#include "platform/testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using plat::SpecialFolder;

using tintora_test::ProgramPath;
using tintora_test::ScopedEnvironment;

// Each test gets root_ and Path() from the base class; the helpers here add the fake home and a
// short way to ask for a special folder.
class FoldersTest : public tintora_test::TempFolderTest {
 protected:
  FoldersTest() : TempFolderTest("folders") {}

  std::string Home() const { return (root_ / "home").string(); }

  // A fake home without any XDG settings of the user running the tests.
  void UseFakeHome(ScopedEnvironment& environment) const {
    fs::create_directories(root_ / "home");
    environment.Set("HOME", Home().c_str());
    // These are the variables GetSpecialFolder reads besides HOME; one left set would win over the
    // fallback under test.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DESKTOP_DIR", "XDG_DOCUMENTS_DIR",
                             "XDG_PICTURES_DIR", "TMPDIR"})
      environment.Set(name, nullptr);
  }

  static std::u16string Special(SpecialFolder folder) {
    std::u16string out = u"untouched";
    if (!plat::GetSpecialFolder(folder, out)) return u"<none>";
    return out;
  }

};

TEST_F(FoldersTest, SpecialFoldersFallBackToTheHomeFolder) {
  ScopedEnvironment environment;
  UseFakeHome(environment);
  EXPECT_EQ(Special(SpecialFolder::kDesktop), ProgramPath(Home() + "/Desktop"));
  EXPECT_EQ(Special(SpecialFolder::kDocuments), ProgramPath(Home() + "/Documents"));
  EXPECT_EQ(Special(SpecialFolder::kAppData), ProgramPath(Home() + "/.local/share"));
  // With TMPDIR cleared the answer is /tmp, written in program form.
  EXPECT_EQ(Special(SpecialFolder::kTemporary), u"\\tmp");
  // The folders paintings and pictures are saved into are made when missing
  // (a first save must find them); the desktop is not.
  EXPECT_FALSE(fs::exists(root_ / "home" / "Desktop"));
  // Nothing in the test made this folder; asking for kDocuments above did.
  EXPECT_TRUE(fs::is_directory(root_ / "home" / "Documents"));
  EXPECT_EQ(Special(SpecialFolder::kPictures), ProgramPath(Home() + "/Pictures"));
  EXPECT_TRUE(fs::is_directory(root_ / "home" / "Pictures"));
}

// Covers the order of the sources: a variable wins over user-dirs.dirs, which wins over the
// fallback name, and a relative path is passed over at each step.
TEST_F(FoldersTest, SpecialFoldersFollowTheXdgSettings) {
  ScopedEnvironment environment;
  UseFakeHome(environment);
  fs::create_directories(root_ / "config");
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // the first lookup reads it.
  std::ofstream(root_ / "config" / "user-dirs.dirs")
      << "# written by xdg-user-dirs-update\n"
         "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
         "XDG_DOCUMENTS_DIR=\"" << (root_ / "docs").string() << "\"\n"
         "XDG_PICTURES_DIR=\"relative/ignored\"\n";
  environment.Set("XDG_CONFIG_HOME", (root_ / "config").string().c_str());
  environment.Set("XDG_DATA_HOME", (root_ / "data/").string().c_str());
  environment.Set("TMPDIR", (root_ / "tmp").string().c_str());

  EXPECT_EQ(Special(SpecialFolder::kDesktop), ProgramPath(Home() + "/Schreibtisch"));
  EXPECT_EQ(Special(SpecialFolder::kDocuments), ProgramPath((root_ / "docs").string()));
  // The entry in the file is relative and so ignored, which leaves the fallback name under home.
  EXPECT_EQ(Special(SpecialFolder::kPictures), ProgramPath(Home() + "/Pictures"));
  // The closing separator is dropped.
  EXPECT_EQ(Special(SpecialFolder::kAppData), ProgramPath((root_ / "data").string()));
  // This folder was never made: the temporary folder is reported without a look at whether it
  // exists.
  EXPECT_EQ(Special(SpecialFolder::kTemporary), ProgramPath((root_ / "tmp").string()));

  // A variable of its own holds over the file; a relative one is ignored.
  environment.Set("XDG_DESKTOP_DIR", (root_ / "desk").string().c_str());
  environment.Set("XDG_DATA_HOME", "relative");
  EXPECT_EQ(Special(SpecialFolder::kDesktop), ProgramPath((root_ / "desk").string()));
  EXPECT_EQ(Special(SpecialFolder::kAppData), ProgramPath(Home() + "/.local/share"));
}

// A plain file already holds each name, so the folder cannot be made and the lookup has to fail
// instead of handing out a path that nothing can be saved into.
TEST_F(FoldersTest, ADocumentsOrPicturesFolderThatCannotBeMadeIsAFailure) {
  ScopedEnvironment environment;
  UseFakeHome(environment);
  std::ofstream(root_ / "home" / "Pictures") << "a file in the way";
  std::ofstream(root_ / "home" / "Documents") << "a file in the way";
  EXPECT_EQ(Special(SpecialFolder::kPictures), u"<none>");
  EXPECT_EQ(Special(SpecialFolder::kDocuments), u"<none>");
}

TEST_F(FoldersTest, FolderTestsAskTheFileSystemAndLeaveTheCurrentFolder) {
  fs::create_directories(root_ / "Sub" / "Deeper");
  std::ofstream(root_ / "file.txt") << "x";
  const fs::path before = fs::current_path();
  EXPECT_TRUE(plat::IsFolderAccessible(Path("Sub").c_str()));
  // Another letter case and a closing separator still reach Sub/Deeper.
  EXPECT_TRUE(plat::IsFolderAccessible(Path("sub\\deeper\\").c_str()));
  EXPECT_FALSE(plat::IsFolderAccessible(Path("file.txt").c_str()));
  EXPECT_FALSE(plat::IsFolderAccessible(Path("missing").c_str()));
  EXPECT_FALSE(plat::IsFolderAccessible(u""));
  EXPECT_FALSE(plat::IsFolderAccessible(nullptr));
  // Holds the check to asking only: trying a folder by entering it would show here.
  EXPECT_EQ(fs::current_path(), before);
}

// The steps build on each other: "made" must exist for the child, and the child must go before
// "made" can be removed.
TEST_F(FoldersTest, MakeAndRemoveOneFolder) {
  EXPECT_TRUE(plat::MakeFolder(Path("made\\").c_str()));
  EXPECT_TRUE(fs::is_directory(root_ / "made"));
  EXPECT_FALSE(plat::MakeFolder(Path("made").c_str()));            // exists
  EXPECT_FALSE(plat::MakeFolder(Path("missing\\child").c_str()));  // no parent
  // The parent is found in another letter case.
  EXPECT_TRUE(plat::MakeFolder(Path("MADE\\Child").c_str()));
  EXPECT_TRUE(fs::is_directory(root_ / "made" / "Child"));

  // Still holds Child, and a folder with something in it is refused, not emptied.
  EXPECT_FALSE(plat::RemoveFolder(Path("made").c_str()));  // not empty
  EXPECT_TRUE(plat::RemoveFolder(Path("made\\child\\").c_str()));
  EXPECT_TRUE(plat::RemoveFolder(Path("made").c_str()));
  EXPECT_FALSE(fs::exists(root_ / "made"));
}

TEST_F(FoldersTest, ListingTellsFoldersFilesAndLinks) {
  fs::create_directories(root_ / "list" / "sub");
  fs::create_directories(root_ / "elsewhere");
  std::ofstream(root_ / "list" / ".hidden") << "x";
  std::ofstream(root_ / "list" / "file.txt") << "x";
  fs::create_directory_symlink(root_ / "elsewhere", root_ / "list" / "folder-link");
  fs::create_symlink(root_ / "list" / "file.txt", root_ / "list" / "file-link");
  // The target does not exist, so this entry must come out as a link but not as a folder.
  fs::create_symlink(root_ / "gone", root_ / "list" / "dangling");

  plat::FolderListing* listing = plat::OpenFolderListing(Path("LIST\\").c_str());
  ASSERT_NE(listing, nullptr);
  // Keyed by name, because the system hands out entries in no set order.
  std::map<std::u16string, std::pair<bool, bool>> seen;  // folder, link
  plat::FolderEntry entry;
  while (plat::NextFolderEntry(listing, entry)) seen[entry.name] = {entry.isFolder, entry.isLink};
  plat::CloseFolderListing(listing);

  // The entries "." and ".." are part of the listing, and hidden files are too, so callers that do
  // not want them have to skip them.
  const std::map<std::u16string, std::pair<bool, bool>> expected = {
      {u".", {true, false}},           {u"..", {true, false}},         {u"sub", {true, false}},
      {u".hidden", {false, false}},    {u"file.txt", {false, false}},  {u"folder-link", {true, true}},
      {u"file-link", {false, true}},   {u"dangling", {false, true}},
  };
  EXPECT_EQ(seen, expected);

  // The closing separator must not make the link pass for the folder it points to.
  EXPECT_TRUE(plat::IsSymbolicLink(Path("list\\folder-link\\").c_str()));
  EXPECT_FALSE(plat::IsSymbolicLink(Path("list\\sub\\").c_str()));
  EXPECT_EQ(plat::OpenFolderListing(Path("missing").c_str()), nullptr);
  EXPECT_EQ(plat::OpenFolderListing(Path("list\\file.txt").c_str()), nullptr);
  // Closing a null listing does nothing, so a failed open needs no special case.
  plat::CloseFolderListing(nullptr);
}

TEST_F(FoldersTest, InsideAFolderAsTheFileSystemSeesIt) {
  fs::create_directories(root_ / "src" / "sub");
  // Shares its first letters with "src" but lies beside it; a comparison of text prefixes would
  // take it for inside.
  fs::create_directories(root_ / "srcother");
  fs::create_directory_symlink(root_ / "src", root_ / "alias");
  // The closing separator on the outer folder must not change the answer.
  const std::u16string source = Path("src\\");
  struct Case {
    std::string inner;
    bool inside;
  };
  // The inner paths need not exist: src\new\deeper is judged by its nearest existing folder, src,
  // and alias\x by the target of the link. ".." is the parent of root_, so it holds src and is not
  // inside it.
  const std::vector<Case> cases = {
      {"src", true},                 {"src\\sub", true},      {"SRC\\SUB\\", true},
      {"src\\new\\deeper", true},    {"alias\\x", true},      {"src\\..\\src\\y", true},
      {"srcother", false},           {"..", false},             {"elsewhere\\new", false},
  };
  for (const Case& item : cases) {
    const std::u16string inner = Path(item.inner);
    EXPECT_EQ(plat::IsSameOrInsideFolder(inner.c_str(), source.c_str()), item.inside) << item.inner;
  }
  EXPECT_FALSE(plat::IsSameOrInsideFolder(u"", source.c_str()));
  // An outer folder that is missing contains nothing.
  EXPECT_FALSE(plat::IsSameOrInsideFolder(source.c_str(), Path("missing").c_str()));
}

TEST_F(FoldersTest, TheSystemFolderIsNoneUnlessATestSetsOne) {
  std::u16string folder = u"untouched";
  EXPECT_FALSE(plat::GetSystemFolder(folder));
  // A failed call leaves the caller's string alone.
  EXPECT_EQ(folder, u"untouched");
  plat::SetSystemFolderForTesting(u"\\sys");
  EXPECT_TRUE(plat::GetSystemFolder(folder));
  EXPECT_EQ(folder, u"\\sys");
  // The setting is shared by the whole process, so it is taken back here, or later tests would
  // still see \sys.
  plat::SetSystemFolderForTesting(nullptr);
  EXPECT_FALSE(plat::GetSystemFolder(folder));
}

}  // namespace
