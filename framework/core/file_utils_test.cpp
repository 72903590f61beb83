/*
 * Runs the helpers on real files in a temporary tree and checks both the code answered and what is
 * on the disk afterwards. One fixture makes the tree the program folder, for the helpers that take
 * relative texts with a selector. The other works with full paths and resets the headless dialogs
 * around each test, so that answers can be queued and the dialogs asked for counted. Many tests
 * build on their own earlier steps, so the order of the lines within a test matters.
 */
#include "framework/core/file_utils.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "framework/core/file_stream.h"
#include "framework/core/file_types.h"
#include "framework/core/folder_ref.h"
#include "framework/core/mem_file.h"
#include "framework/core/relative_path.h"
#include "platform/dialogs.h"
#include "platform/native_path.h"
#include "platform/program_folder.h"
#include "platform/testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// A program folder of its own, holding Resources/Strings.vsf.
class FileUtilsTest : public tintora_test::TempFolderTest {
 protected:
  FileUtilsTest() : TempFolderTest("utils") {}
  void SetUp() override {
    TempFolderTest::SetUp();
    Make("Resources/Strings.vsf", "strings");
    // Relative texts are resolved against this folder, so it is set once the tree stands. The
    // setting is not part of the fixture object, which is why TearDown clears it with a null.
    plat::SetProgramFolderForTesting(Path("").c_str());
  }
  void TearDown() override {
    plat::SetProgramFolderForTesting(nullptr);
    TempFolderTest::TearDown();
  }
};

TEST_F(FileUtilsTest, RelativeFilesOpenInsideTheProgramFolder) {
  vCFile file;
  EXPECT_EQ(OpenRelativeFile(file, vCString(u"Resources:Strings.vsf"), kFileAccessRead, 0), kResultSuccess);
  // The 7 bytes of "strings" show that the right file was opened, not merely some file.
  EXPECT_EQ(file.GetLength(), 7);
  // The names of the program's own files were written for a file system that ignores case.
  EXPECT_EQ(OpenRelativeFile(file, vCString(u"resources:strings.VSF"), kFileAccessReadWrite, 1), kResultSuccess);
  EXPECT_EQ(file.GetLength(), 7);

  EXPECT_EQ(OpenRelativeFile(file, vCString(u"Resources:Missing.vsf"), kFileAccessRead, 0), kResultFileOpenError);
  // The same object held an open file one step earlier; a failed opening must not leave that one
  // open.
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(OpenRelativeFile(file, vCString(), kFileAccessRead, 0), kResultBadParameter);
  // The name is good, so the bad parameter comes from the access mode, which OpenRelativeFile
  // hands on as it is.
  EXPECT_EQ(OpenRelativeFile(file, vCString(u"Resources:Strings.vsf"), 7, 0), kResultBadParameter);

  const vCFRelative strings(u"Resources:Strings.vsf", 0);
  EXPECT_EQ(OpenRelativeRef(file, strings, kFileAccessRead), kResultSuccess);
  EXPECT_EQ(OpenRelativeRef(file, vCFRelative(), kFileAccessRead), kResultBadParameter);

  // A new file can be written there.
  EXPECT_EQ(OpenRelativeFile(file, vCString(u"Resources:New.txt"), kFileAccessWrite, 0), kResultSuccess);
  // Opening for writing is enough to create the file; nothing has been written to it.
  EXPECT_TRUE(fs::exists(root_ / "Resources" / "New.txt"));
}

TEST_F(FileUtilsTest, AppFileExistsWhenTheFileOpensForReading) {
  EXPECT_TRUE(AppFileExists(vCString(u"Resources:Strings.vsf"), 0));
  EXPECT_TRUE(AppFileExists(vCString(u"RESOURCES:Strings.vsf"), 0));
  EXPECT_FALSE(AppFileExists(vCString(u"Resources:Missing.vsf"), 0));
  EXPECT_FALSE(AppFileExists(vCString(u"Resources"), 0));  // a folder is not a file
  // AppFileExists does not test for an empty text itself; the opening has to fail on it.
  EXPECT_FALSE(AppFileExists(vCString(), 0));
  // Asking creates nothing.
  EXPECT_FALSE(fs::exists(root_ / "Resources" / "Missing.vsf"));
}

// ---- files and folders on a temporary tree ----

class FileSystemTest : public tintora_test::TempFolderTest {
 protected:
  FileSystemTest() : TempFolderTest("fs") {}
  void SetUp() override {
    TempFolderTest::SetUp();
    // Queued answers and the record of dialogs are shared by the whole process. Without the reset
    // an answer left by another test could be taken here, and the counts would not start at 0.
    plat::HeadlessDialogs::Reset();
  }
  void TearDown() override {
    plat::HeadlessDialogs::Reset();
    TempFolderTest::TearDown();
  }

  // The program's form of a path below the tree ('\' between folders).
  vCString Path(const std::string& relative) const { return vCString(TempFolderTest::Path(relative).c_str()); }
  // The added separator matters: CopyFileToFolder joins the folder's text and the file name with
  // nothing between them.
  vCFolderRef Folder(const std::string& relative) const { return vCFolderRef(Path(relative + "/")); }
  // Every file and folder below the folder, relative and sorted ("a/", "a/x").
  std::vector<std::string> Tree(const std::string& relative) const {
    std::vector<std::string> out;
    const fs::path base = root_ / relative;
    // The iterator does not follow links to folders by default, so a link back to a parent cannot
    // make the walk endless.
    for (auto it = fs::recursive_directory_iterator(base); it != fs::recursive_directory_iterator(); ++it) {
      const std::string name = fs::relative(it->path(), base).string();
      // is_directory looks through a link, hence the second test: a linked folder is listed
      // without the closing slash, as "up" and not "up/".
      out.push_back(it->is_directory() && !it->is_symlink() ? name + "/" : name);
    }
    // The iterator promises no order, and the tests compare whole lists.
    std::sort(out.begin(), out.end());
    return out;
  }
};

// Returns a string of its own, so it may be given a temporary vCString.
std::u16string Text(const vCString& text) { return text.c_str(); }

TEST_F(FileSystemTest, CopyingFilesReportsWhatStoodInTheWay) {
  Make("a.txt", "alpha");
  Make("b.txt", "bravo");
  fs::create_directories(root_ / "into");
  // The same pair is copied twice: refused with the flag set, and b.txt still holds "bravo"; then
  // with the flag at 0, which overwrites it.
  EXPECT_EQ(CopyFileRef(vCFRef(Path("a.txt")), vCFRef(Path("b.txt")), 1), kResultTargetExists);
  EXPECT_EQ(Content("b.txt"), "bravo");
  EXPECT_EQ(CopyFileRef(vCFRef(Path("a.txt")), vCFRef(Path("b.txt")), 0), kResultSuccess);
  EXPECT_EQ(Content("b.txt"), "alpha");
  EXPECT_EQ(CopyFileText(Path("missing.txt"), Path("c.txt"), 0), kResultFileNotFound);
  // A missing folder on the target's side is a general failure; the not-found code is kept for the
  // source.
  EXPECT_EQ(CopyFileText(Path("a.txt"), Path("nowhere/c.txt"), 0), kResultFileReadWriteError);

  EXPECT_EQ(CopyFileToFolder(vCFRef(Path("a.txt")), Folder("into"), 1), kResultSuccess);
  EXPECT_EQ(Content("into/a.txt"), "alpha");
  // A name without an extension must arrive without a dot added to it.
  Make("noext", "plain");
  EXPECT_EQ(CopyFileToFolder(vCFRef(Path("noext")), Folder("into"), 1), kResultSuccess);
  EXPECT_EQ(Content("into/noext"), "plain");
  // The first copy into the folder left a.txt there, so the flag has to reach the text variant for
  // this one to be refused.
  EXPECT_EQ(CopyFileToFolder(vCFRef(Path("a.txt")), Folder("into"), 1), kResultTargetExists);
}

TEST_F(FileSystemTest, MovingAndDeletingFiles) {
  Make("a.txt", "alpha");
  Make("b.txt", "bravo");
  EXPECT_EQ(MoveFileRef(vCFRef(Path("a.txt")), vCFRef(Path("b.txt"))), kResultTargetExists);
  EXPECT_EQ(Content("b.txt"), "bravo");
  // Works only because the refused move above left the source in place.
  EXPECT_EQ(MoveFileText(Path("a.txt"), Path("c.txt")), kResultSuccess);
  EXPECT_EQ(Content("c.txt"), "alpha");
  EXPECT_EQ(MoveFileText(Path("a.txt"), Path("d.txt")), kResultFileNotFound);

  EXPECT_EQ(DeleteFileRef(vCFRef(Path("c.txt"))), kResultSuccess);
  EXPECT_FALSE(fs::exists(root_ / "c.txt"));
  // Deleting has no code for a missing file, unlike moving the missing a.txt above.
  EXPECT_EQ(DeleteFileText(Path("c.txt")), kResultFileReadWriteError);
  fs::create_directories(root_ / "folder");
  EXPECT_EQ(DeleteFileText(Path("folder")), kResultFileReadWriteError);
  EXPECT_EQ(DeleteFileText(vCString()), kResultFileReadWriteError);
}

TEST_F(FileSystemTest, AFileWrittenWholeReplacesTheOldOneOrLeavesItAsItWas) {
  vCMemFile content;
  content.WriteRaw("new settings", 12);
  EXPECT_EQ(WriteFileReplacing(vCFRef(Path("a.prs")), content), kResultSuccess);
  EXPECT_EQ(Content("a.prs"), "new settings");
  // Over an old file, past a stranger's file of the first sibling name.
  Make("a_Tmp.prs", "not ours");
  // Emptied first, so that the 5 bytes of "newer" are the whole content and no rest of the 12
  // bytes before follows them.
  content.Reset();
  content.WriteRaw("newer", 5);
  EXPECT_EQ(WriteFileReplacing(vCFRef(Path("a.prs")), content), kResultSuccess);
  EXPECT_EQ(Content("a.prs"), "newer");
  EXPECT_EQ(Content("a_Tmp.prs"), "not ours");
  // The sibling used was a_Tmp_Tmp.prs, since a_Tmp.prs was taken; it is missing here because it
  // became a.prs.
  EXPECT_EQ(Tree(""), (std::vector<std::string>{"a.prs", "a_Tmp.prs"}));
  // A target that cannot be replaced (a folder) stays, and nothing is left behind.
  fs::create_directories(root_ / "b.prs");
  // The sibling b_Tmp.prs can be written, and only the last step fails, because a folder holds the
  // name. The tree below shows that the sibling was removed again.
  EXPECT_NE(WriteFileReplacing(vCFRef(Path("b.prs")), content), kResultSuccess);
  EXPECT_TRUE(fs::is_directory(root_ / "b.prs"));
  EXPECT_EQ(Tree(""), (std::vector<std::string>{"a.prs", "a_Tmp.prs", "b.prs/"}));
  // Here the first step fails already: the sibling would lie in the same missing folder.
  EXPECT_NE(WriteFileReplacing(vCFRef(Path("nowhere/c.prs")), content), kResultSuccess);
  EXPECT_EQ(FreeSiblingName(vCFRef(Path("a.prs")), u"_Tmp").GetPath(), Path("a_Tmp_Tmp.prs"));
  // A path with no room for the sibling's suffix (259 characters at most):
  // no sibling name, and the old file is neither written over nor removed.
  const std::string longest = std::string(257 - Path("").GetLength() - 4, 'l') + ".prs";
  // The suffix adds 4 characters, which makes 261, two more than a path may have. The length is
  // asserted because the tests below mean nothing if the path comes out shorter.
  ASSERT_EQ(Path(longest).GetLength(), 257);
  Make(longest, "old settings");
  EXPECT_FALSE(FreeSiblingName(vCFRef(Path(longest)), u"_Tmp").HasPath());
  EXPECT_EQ(WriteFileReplacing(vCFRef(Path(longest)), content), kResultPathError);
  EXPECT_EQ(Content(longest), "old settings");
  // Keeping the old file: so too over that name, but a new file of such a
  // name, which replaces nothing, is written in place.
  EXPECT_EQ(WriteFileKeepingOld(vCFRef(Path(longest)), content), kResultPathError);
  EXPECT_EQ(Content(longest), "old settings");
  // Another first letter gives a name of the same length that no file has yet.
  const std::string fresh = std::string(longest).replace(0, 1, "m");
  EXPECT_EQ(WriteFileKeepingOld(vCFRef(Path(fresh)), content), kResultSuccess);
  EXPECT_EQ(Content(fresh), "newer");
  // With room for the sibling, the old file is replaced just as WriteFileReplacing does it.
  EXPECT_EQ(WriteFileKeepingOld(vCFRef(Path("a.prs")), content), kResultSuccess);
  // The five are a.prs, a_Tmp.prs, the folder b.prs and the two long names, so no sibling was left
  // by any of the writes.
  EXPECT_EQ(Tree("").size(), 5u);
}

TEST_F(FileSystemTest, EmptyFoldersAndRemovingThem) {
  fs::create_directories(root_ / "empty");
  // Its only file is a hidden one, which must count both for the test of emptiness and against the
  // removal.
  Make("full/.hidden", "x");
  EXPECT_TRUE(IsFolderEmpty(Folder("empty")));
  EXPECT_FALSE(IsFolderEmpty(Folder("full")));
  EXPECT_TRUE(IsFolderEmpty(Folder("missing")));  // cannot be listed

  EXPECT_EQ(RemoveFolder(Folder("full")), kResultFileReadWriteError);
  EXPECT_TRUE(fs::exists(root_ / "full" / ".hidden"));
  EXPECT_EQ(RemoveFolder(Folder("empty")), kResultSuccess);
  EXPECT_FALSE(fs::exists(root_ / "empty"));
  // A folder already gone gets the same code as one that is not empty.
  EXPECT_EQ(RemoveFolder(Folder("empty")), kResultFileReadWriteError);
}

// Names of a listing's objects, relative to the tree, sorted.
template <typename T>
std::set<std::u16string> Names(vCArray<T*>& list, const vCString& prefix) {
  std::set<std::u16string> out;
  for (int32_t i = 0; i < list.count; ++i) {
    const vCString text = list.data[i]->GetPath();
    // Keeps what follows the prefix, so the folder's text in front of each name is assumed to have
    // exactly the prefix's length.
    out.insert(Text(text.Right(text.GetLength() - prefix.GetLength())));
    // The caller owns the listed objects, so they are deleted here; freeing the array lets the
    // test use the same list for the next listing.
    delete list.data[i];
  }
  list.Free();
  return out;
}

TEST_F(FileSystemTest, EnumerateFolderFillsTheListsItIsGiven) {
  Make("list/a.png", "x");
  Make("list/.hidden", "x");
  // Plain text under a shortcut's name does not resolve, so the entry must appear in neither list.
  Make("list/Shortcut.lnk", "not followed here");
  // One level further down, so it must not be listed: the listing does not go into sub-folders.
  Make("list/sub/inner.png", "x");
  fs::create_directories(root_ / "list" / "empty");
  const vCString prefix = Path("list/");

  vCArray<vCFRef*> files;
  vCArray<vCFolderRef*> folders;
  EXPECT_EQ(EnumerateFolder(Folder("list"), &files, &folders), kResultSuccess);
  EXPECT_EQ(Names(files, prefix), (std::set<std::u16string>{u"a.png", u".hidden"}));
  EXPECT_EQ(Names(folders, prefix), (std::set<std::u16string>{u"sub\\", u"empty\\"}));

  EXPECT_EQ(EnumerateFolder(Folder("list"), &files, nullptr), kResultSuccess);
  EXPECT_EQ(Names(files, prefix).size(), 2u);
  EXPECT_EQ(EnumerateFolder(Folder("list"), nullptr, &folders), kResultSuccess);
  EXPECT_EQ(Names(folders, prefix).size(), 2u);

  // A folder text without its closing separator still lists its own entries.
  EXPECT_EQ(EnumerateFolder(vCFRef(Path("list/sub")), &files, nullptr), kResultSuccess);
  // Without the separator that EnumerateFolder adds, the path would end in "list/subinner.png",
  // and cutting off the prefix would leave "nner.png".
  EXPECT_EQ(Names(files, Path("list/sub/")), (std::set<std::u16string>{u"inner.png"}));

  EXPECT_EQ(EnumerateFolder(Folder("missing"), &files, &folders), kResultFileReadWriteError);
  // Both lists were emptied by Names before, so a folder that cannot be listed has added nothing.
  EXPECT_EQ(files.count + folders.count, 0);
}

// A stream that remembers the size of every write.
class RecordingStream : public vCMemFile {
 public:
  // CopyStreamContents writes through the vCStream reference, so this override sees each of its
  // writes, one entry for each piece.
  ResultCode WriteRaw(const void* data, int32_t count) override {
    writes.push_back(count);
    return vCMemFile::WriteRaw(data, count);
  }
  std::vector<int32_t> writes;
};

TEST_F(FileSystemTest, CopyStreamContentsWritesWholePiecesFromTheStart) {
  std::string content(600000, '\0');
  // i * 7 alone repeats every 256 bytes, and 262,144 is a multiple of 256, so swapped pieces would
  // look alike. The second term prevents that: byte 0 is 0, byte 262,144 is 1044 cut to a char,
  // which is 20.
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 + i / 251);
  Make("big.bin", content);
  vCFile source;
  vCFRef big(Path("big.bin"));
  ASSERT_EQ(source.Open(&big, kFileAccessRead), kResultSuccess);
  ASSERT_EQ(source.Seek(1000), kResultSuccess);  // copied from the start all the same

  RecordingStream copy;
  EXPECT_EQ(CopyStreamContents(source, copy), kResultSuccess);
  // Two full pieces make 524,288 bytes, and 75,712 remain of the 600,000.
  EXPECT_EQ(copy.writes, (std::vector<int32_t>{262144, 262144, 75712}));
  ASSERT_EQ(copy.GetLength(), 600000);
  std::string copied(600000, '\0');
  ASSERT_EQ(copy.Rewind(), kResultSuccess);
  ASSERT_EQ(copy.ReadRaw(copied.data(), 600000), kResultSuccess);
  // Compared inside EXPECT_TRUE so that a failure does not print both strings of 600,000 bytes.
  EXPECT_TRUE(copied == content);

  Make("empty.bin", "");
  vCFRef empty(Path("empty.bin"));
  ASSERT_EQ(source.Open(&empty, kFileAccessRead), kResultSuccess);
  RecordingStream nothing;
  EXPECT_EQ(CopyStreamContents(source, nothing), kResultSuccess);
  // Not even a write of 0 bytes is made for an empty file.
  EXPECT_TRUE(nothing.writes.empty());
}

TEST_F(FileSystemTest, CopyFolderCopiesFilesAndWithRecursionTheTree) {
  Make("src/a.txt", "alpha");
  Make("src/sub/b.txt", "bravo");
  Make("src/sub/deeper/c.txt", "charlie");
  fs::create_directories(root_ / "flat");
  fs::create_directories(root_ / "deep");
  // The old file has 26 bytes and the new one 5, so the check for exactly "alpha" fails if the old
  // end is left behind.
  Make("deep/a.txt", "old content that is longer");

  EXPECT_EQ(CopyFolder(Folder("src"), Folder("flat"), 0), kResultSuccess);
  // Without recursion the sub-folder is not copied, nor made as an empty one.
  EXPECT_EQ(Tree("flat"), (std::vector<std::string>{"a.txt"}));

  EXPECT_EQ(CopyFolder(Folder("src"), Folder("deep"), 1), kResultSuccess);
  // Only deep itself was made beforehand; both levels below it were created by the copy.
  EXPECT_EQ(Tree("deep"), (std::vector<std::string>{"a.txt", "sub/", "sub/b.txt", "sub/deeper/", "sub/deeper/c.txt"}));
  EXPECT_EQ(Content("deep/a.txt"), "alpha");
  EXPECT_EQ(Content("deep/sub/deeper/c.txt"), "charlie");
}

TEST_F(FileSystemTest, CopyFolderOfNothing) {
  fs::create_directories(root_ / "empty");
  EXPECT_EQ(CopyFolder(Folder("empty"), Folder("target"), 1), kResultSuccess);
  // The destination itself is never created. With no files to write its absence goes unnoticed,
  // and the copy succeeds.
  EXPECT_FALSE(fs::exists(root_ / "target"));
  EXPECT_EQ(CopyFolder(Folder("missing"), Folder("target"), 1), kResultSuccess);
  EXPECT_FALSE(fs::exists(root_ / "target"));
  EXPECT_EQ(CopyFolder(vCFolderRef(), Folder("target"), 1), kResultGenericFailure);
  // Files but no destination: the first file cannot be written.
  Make("src/a.txt", "alpha");
  // The code comes from opening a.txt for writing in a folder that does not exist.
  EXPECT_EQ(CopyFolder(Folder("src"), Folder("target"), 1), kResultFileOpenError);
}

TEST_F(FileSystemTest, CopyFolderAlwaysEnds) {
  Make("src/a.txt", "alpha");
  Make("src/sub/b.txt", "bravo");
  Make("outside/o.txt", "outside");
  // A link back up to the source's own parent, and one elsewhere: neither is entered.
  fs::create_directory_symlink(root_, root_ / "src" / "up");
  fs::create_directory_symlink(root_ / "outside", root_ / "src" / "away");
  fs::create_directories(root_ / "copy");
  EXPECT_EQ(CopyFolder(Folder("src"), Folder("copy"), 1), kResultSuccess);
  // Neither "up" nor "away" appears, not even as an empty folder, since the link is tested before
  // the target folder is made.
  EXPECT_EQ(Tree("copy"), (std::vector<std::string>{"a.txt", "sub/", "sub/b.txt"}));

  // A destination that is the source or lies inside it, however it is spelt, is refused.
  fs::create_directory_symlink(root_ / "src", root_ / "alias");
  // Taken while src/sub/new does not exist, which is why each round removes that folder before
  // comparing.
  const std::vector<std::string> before = Tree("src");
  // The spellings differ on purpose: the same folder, another case of the letters, a folder deeper
  // down and a way in through a link. Comparing the texts alone would miss some of them.
  for (const char* inside : {"src", "SRC/sub", "src/sub/new", "alias/sub"}) {
    fs::create_directories(root_ / "src" / "sub" / "new");
    EXPECT_EQ(CopyFolder(Folder("src"), Folder(inside), 1), kResultFileReadWriteError) << inside;
    // Removes only an empty folder, so anything copied into it would show up here as an error.
    fs::remove(root_ / "src" / "sub" / "new");
    EXPECT_EQ(Tree("src"), before) << inside;
  }
}

TEST_F(FileSystemTest, OpeningAPathAsksForANameOnlyWhenItHasNone) {
  Make("doc.txt", "content");
  vCFile file;
  vCFRef named(Path("doc.txt"));
  EXPECT_EQ(OpenFileRef(file, named, nullptr, kFileAccessRead), kResultSuccess);
  EXPECT_EQ(file.GetLength(), 7);
  // No dialog was asked for, because the path already had a text.
  EXPECT_TRUE(plat::HeadlessDialogs::FileDialogs().empty());

  // Nothing queued: the dialog is cancelled and nothing is opened.
  file.Close();
  vCFRef unnamed;
  // kResultHandled is the code for a cancel and is passed on unchanged.
  EXPECT_EQ(OpenFileRef(file, unnamed, nullptr, kFileAccessRead), kResultHandled);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(RunFileDialogIfNeeded(file, unnamed, nullptr, kFileAccessWrite), kResultHandled);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(BrowseForFileRef(unnamed, nullptr), kResultHandled);
  // One dialog for each of the three calls. The second asked too, which shows that the cancelled
  // first one left the path without a text.
  EXPECT_EQ(plat::HeadlessDialogs::FileDialogs().size(), 3u);

  plat::FileDialogAnswer chosen;
  chosen.outcome = plat::FileDialogOutcome::kChosen;
  chosen.path = Path("doc.txt").c_str();
  plat::HeadlessDialogs::QueueFileDialogAnswer(chosen);
  EXPECT_EQ(OpenFileRef(file, unnamed, nullptr, kFileAccessRead), kResultSuccess);
  // The chosen name was written back into the caller's path.
  EXPECT_EQ(Text(unnamed.GetPath()), Text(Path("doc.txt")));
  EXPECT_EQ(plat::HeadlessDialogs::FileDialogs().back().kind, plat::FileDialogKind::kOpen);

  // The save dialog names a new file, which is then written.
  vCFTypeList list;
  ASSERT_EQ(list.AddTypes(kFileTypeText, kFileTypeLastIndex), kResultSuccess);
  // The selected type supplies the extension: the answer "new" below becomes "new.txt".
  list.SetSelectedType(kFileTypeText);
  chosen.path = Path("new").c_str();
  plat::HeadlessDialogs::QueueFileDialogAnswer(chosen);
  vCFRef target;
  EXPECT_EQ(RunFileDialogIfNeeded(file, target, &list, kFileAccessWrite), kResultSuccess);
  EXPECT_EQ(Text(target.GetPath()), Text(Path("new.txt")));
  EXPECT_EQ(file.WriteRaw("x", 1), kResultSuccess);
  // Closed before the content is read back from the disk.
  file.Close();
  EXPECT_EQ(Content("new.txt"), "x");

  // An empty choice is no name.
  chosen.path.clear();
  // The outcome is still kChosen, only with an empty path, so the answer is a bad parameter and
  // not the cancel code.
  plat::HeadlessDialogs::QueueFileDialogAnswer(chosen);
  vCFRef empty;
  EXPECT_EQ(RunOpenDialogForPath(empty, nullptr), kResultBadParameter);
  // Queued again for the second dialog, which would be cancelled if no answer were waiting.
  plat::HeadlessDialogs::QueueFileDialogAnswer(chosen);
  EXPECT_EQ(BrowseForFileRef(empty, nullptr), kResultBadParameter);
}

}  // namespace
