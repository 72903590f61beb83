/*
 * Checks that a relative path answers with the full text while staying relative inside. The
 * fixture pins the program folder to a made-up one, so the expected texts are the same on every
 * machine; most tests build an object, send it through a setter or another path object, and
 * compare the joined result. The last test does without the fixture, because it needs the real
 * folder of the running program.
 */
#include "framework/core/relative_path.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/core/file_types.h"
#include "platform/program_folder.h"

namespace {

std::u16string Text(const vCString& s) { return std::u16string(s.c_str(), static_cast<size_t>(s.GetLength())); }

class RelativePath : public ::testing::Test {
 protected:
  void SetUp() override { plat::SetProgramFolderForTesting(u"C:\\Apps\\Paint\\"); }
  // Null ends the override. Without it the made-up folder would reach later tests, among them the
  // one that looks for the real program file.
  void TearDown() override { plat::SetProgramFolderForTesting(nullptr); }
};

TEST_F(RelativePath, FullTextIsTheProgramFolderFollowedByTheText) {
  const vCFRelative version(u"Resources:version.vsf", 0);
  EXPECT_EQ(version.GetKind(), kPathKindRelative);
  EXPECT_EQ(version.GetTypeCode(), kUnsetTypeCode);
  EXPECT_EQ(Text(version.GetPath()), u"C:\\Apps\\Paint\\Resources\\version.vsf");
  // The parts come from the joined text, so the folder includes the program folder and not just
  // "Resources\".
  EXPECT_EQ(Text(version.GetFolder()), u"C:\\Apps\\Paint\\Resources\\");
  EXPECT_EQ(Text(version.GetFileName()), u"version.vsf");
  // The support folder is the program folder.
  EXPECT_EQ(Text(vCFRelative(u"Resources:version.vsf", 1).GetPath()), u"C:\\Apps\\Paint\\Resources\\version.vsf");
  // Nothing is inserted or removed between folder and text.
  EXPECT_EQ(Text(vCFRelative(u":Resources", 0).GetPath()), u"C:\\Apps\\Paint\\\\Resources");
}

TEST_F(RelativePath, EmptyTextGivesNoPath) {
  const vCFRelative empty;
  EXPECT_FALSE(empty.HasPath());
  EXPECT_TRUE(empty.GetPath().IsEmpty());
  // An empty text given explicitly behaves like the default constructor; in neither case is the
  // program folder answered alone.
  EXPECT_FALSE(vCFRelative(u"", 0).HasPath());
  EXPECT_FALSE(empty.Exists());
}

TEST_F(RelativePath, WithoutAProgramFolderTheTextStandsAlone) {
  // An empty text is an override too, meaning that no folder is known; it is not the same as null,
  // which returns to the real one.
  plat::SetProgramFolderForTesting(u"");
  EXPECT_EQ(Text(vCFRelative(u"Resources:a.txt", 0).GetPath()), u"Resources\\a.txt");
}

TEST_F(RelativePath, StoringThroughTheObjectTurnsColonsIntoSeparators) {
  // Selector 1 is chosen so that the reset to 0 by Clear can be seen further down.
  vCFRelative path(u"Resources:a.txt", 1);
  EXPECT_EQ(path.SetPathText(u"Resources:Languages:ImmutableStrings.vsf"), kResultSuccess);
  EXPECT_EQ(Text(path.GetPath()), u"C:\\Apps\\Paint\\Resources\\Languages\\ImmutableStrings.vsf");
  path.Clear();
  EXPECT_EQ(path.GetFolderSelector(), 0);
  EXPECT_FALSE(path.HasPath());
  EXPECT_EQ(path.GetKind(), kPathKindRelative);
}

TEST_F(RelativePath, SettersKeepThePathInsideTheFolder) {
  vCFRelative path(u"Resources:Presets:brush.txt", 0);
  // The setters work on the full text and store the outcome through the object. Three in a row
  // show that the folder is taken off each time: were it kept once, the next answer would contain
  // it twice.
  EXPECT_EQ(path.SetExtension(u".vsf", 1, kUnsetTypeCode), kResultSuccess);
  EXPECT_EQ(Text(path.GetPath()), u"C:\\Apps\\Paint\\Resources\\Presets\\brush.vsf");
  EXPECT_EQ(path.SetName(u"pencil"), kResultSuccess);
  EXPECT_EQ(Text(path.GetPath()), u"C:\\Apps\\Paint\\Resources\\Presets\\pencil.vsf");
  EXPECT_EQ(path.SetFileType(kFileTypeText, 1, u"", 0), kResultSuccess);
  EXPECT_EQ(Text(path.GetPath()), u"C:\\Apps\\Paint\\Resources\\Presets\\pencil.txt");
  EXPECT_EQ(path.GetTypeCode(), FourCharCode("TEXT"));
}

TEST_F(RelativePath, OtherObjectsTakeTheFullText) {
  const vCFRelative strings(u"Resources:Languages:ImmutableStrings.vsf", 0);
  // The copy has the relative kind but is a plain file reference that stores the joined text, so
  // its GetPath adds no folder. It would not follow a later change of the program folder, while
  // the source would.
  const vCFRef copy(strings);
  EXPECT_EQ(copy.GetKind(), kPathKindRelative);
  EXPECT_EQ(Text(copy.GetPath()), u"C:\\Apps\\Paint\\Resources\\Languages\\ImmutableStrings.vsf");
  EXPECT_TRUE(strings.IsWithin(vCFRef(u"c:\\apps\\")));
  // The 14 characters of "C:\Apps\Paint\" are cut from the full text, which leaves the relative
  // text with its separators already turned into '\'.
  EXPECT_EQ(Text(strings.GetRelativePath(vCFRef(u"C:\\Apps\\Paint\\"))), u"Resources\\Languages\\ImmutableStrings.vsf");
}

TEST(RelativePathRealFolder, ResolvesAgainstTheRunningProgram) {
  const vCString folder(plat::ProgramFolder());
  // Stops here when the folder is unknown, since the checks below would then be about a bare file
  // name in the current directory.
  ASSERT_FALSE(folder.IsEmpty());
  EXPECT_EQ(Text(vCFRelative(u"fw_core_tests", 0).GetPath()), Text(folder + u"fw_core_tests"));
  // Relies on the test program having this name and lying in its own program folder; renaming the
  // build target means changing the text here.
  EXPECT_TRUE(vCFRelative(u"fw_core_tests", 0).Exists());
}

}  // namespace
