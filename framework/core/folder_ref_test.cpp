/*
 * Tests the folder operations in two layers. The plain tests check texts alone and touch no files,
 * so they can use drive letters freely. The fixture tests work in a temporary tree with a program
 * folder set inside it and folder dialogs answered from a queue. The special-folder fixture adds a
 * home folder of its own and puts the environment back afterwards. Expected texts are written out
 * in full, because the closing separator is often the very thing under test.
 */
#include "framework/core/folder_ref.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "framework/core/app_services_test_support.h"
#include "platform/dialogs.h"
#include "platform/native_path.h"
#include "platform/program_folder.h"
#include "platform/testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

using tintora_test::ProgramPath;

// As a std::u16string the text is compared by content with the char16_t literals in the
// expectations.
std::u16string Text(const vCString& text) { return text.c_str(); }

// For failure messages: the ASCII of the text.
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

TEST(FolderRefTextTest, FolderTextsEndWithASeparator) {
  struct Case {
    const char16_t* given;
    const char16_t* stored;
  };
  // A closing '/' counts as a separator and is kept, so "C:\A/" gains nothing, while the empty
  // text becomes "\".
  const Case cases[] = {{u"C:\\A", u"C:\\A\\"}, {u"C:\\A/", u"C:\\A/"}, {u"C:\\A\\", u"C:\\A\\"}, {u"", u"\\"}};
  for (const Case& item : cases) {
    vCFolderRef folder;
    EXPECT_EQ(folder.SetPath(item.given), kResultSuccess);
    EXPECT_EQ(Text(folder.GetPath()), item.stored) << Narrow(item.given);
    // SetPathText belongs to the base class; the same result as from SetPath shows that it ends in
    // the folder's own ReplacePath.
    vCFolderRef through_base;
    through_base.SetPathText(item.given);
    EXPECT_EQ(Text(through_base.GetPath()), item.stored);
  }
  // The constructors keep a text as given.
  EXPECT_EQ(Text(vCFolderRef(vCString(u"C:\\A")).GetPath()), u"C:\\A");
  EXPECT_EQ(vCFolderRef().GetKind(), kPathKindFolder);
}

// The same sub path is given to a file and to a folder reference: only the folder's text ends with
// a separator. The missing separator between "C:\R" and the sub path is added for either kind.
TEST(FolderRefTextTest, AppendSubPathTurnsColonsIntoSeparators) {
  vCFRef file(vCString(u"C:\\R\\"));
  EXPECT_EQ(file.AppendSubPath(u":Presets:Papers:"), kResultSuccess);
  EXPECT_EQ(Text(file.GetPath()), u"C:\\R\\Presets\\Papers");

  vCFolderRef folder(vCString(u"C:\\R"));
  EXPECT_EQ(folder.AppendSubPath(u":Presets:Papers:"), kResultSuccess);
  EXPECT_EQ(Text(folder.GetPath()), u"C:\\R\\Presets\\Papers\\");

  vCFolderRef roaming(vCString(u"C:\\Users\\Ann\\AppData\\Roaming"));
  roaming.AppendSubPath(u"Vantrel Design");
  EXPECT_EQ(Text(roaming.GetPath()), u"C:\\Users\\Ann\\AppData\\Roaming\\Vantrel Design\\");

  // With no text of its own the folder part becomes "\", so "A" ends as "\A\".
  vCFolderRef empty;
  empty.AppendSubPath(u"A");
  EXPECT_EQ(Text(empty.GetPath()), u"\\A\\");
  // An empty sub path returns before ReplacePath, which is why even the missing closing separator
  // is not added.
  vCFolderRef unchanged(vCString(u"C:\\R"));
  EXPECT_EQ(unchanged.AppendSubPath(vCString()), kResultSuccess);
  EXPECT_EQ(Text(unchanged.GetPath()), u"C:\\R");
}

TEST(FolderRefTextTest, LastComponentParentAndContainment) {
  struct Case {
    const char16_t* text;
    const char16_t* last;
    const char16_t* parent;  // null: none (answer 2)
  };
  // The short names sit on the length limit of GetParentFolder: "C:\A\B" has 6 characters and its
  // parent would have 5, not below 6 - 1, so there is none; "C:\A\pic.png" has 12 and gets its
  // parent. "C:/A/B/" has a parent but no last component, since GetLastComponent looks for '\'
  // alone.
  const Case cases[] = {
      {u"C:\\A\\B\\", u"B", u"C:\\A\\"},  {u"C:\\A\\", u"A", u"C:\\"},   {u"C:\\", u"", nullptr},
      {u"C:\\A\\pic.png", u"pic.png", u"C:\\A\\"},                       {u"C:\\A\\B", u"B", nullptr},
      {u"B", u"", nullptr},               {u"\\B", u"", nullptr},        {u"", u"", nullptr},
      {u"\\home\\ann\\", u"ann", u"\\home\\"},                           {u"\\home\\", u"", u"\\"},
      {u"\\", u"", nullptr},              {u"C:/A/B/", u"", u"C:/A/"},
  };
  for (const Case& item : cases) {
    const vCFRef path{vCString(item.text)};
    EXPECT_EQ(Text(path.GetLastComponent()), item.last) << Narrow(item.text);
    // The marker text shows whether the target was written; the constructor stores it without a
    // separator, so it can be compared as it stands.
    vCFolderRef parent(vCString(u"untouched"));
    const ResultCode result = path.GetParentFolder(parent);
    // NewParentFolderRef hands over ownership, and the pointer is null in just the cases where
    // GetParentFolder finds no parent.
    std::unique_ptr<vCFolderRef> made(path.NewParentFolderRef());
    if (item.parent == nullptr) {
      EXPECT_EQ(result, kResultHandled) << Narrow(item.text);
      EXPECT_EQ(Text(parent.GetPath()), u"untouched");
      EXPECT_EQ(made, nullptr);
    } else {
      EXPECT_EQ(result, kResultSuccess) << Narrow(item.text);
      EXPECT_EQ(Text(parent.GetPath()), item.parent);
      ASSERT_NE(made, nullptr);
      EXPECT_EQ(Text(made->GetPath()), item.parent);
    }
  }

  // The letter case differs on purpose, as containment ignores it.
  const vCFRef picture(vCString(u"c:\\a\\b\\x.png"));
  EXPECT_TRUE(picture.IsInFolder(vCFolderRef(vCString(u"C:\\A\\"))));
  EXPECT_TRUE(vCFolderRef(vCString(u"C:\\A\\")).IsInFolder(vCFolderRef(vCString(u"c:\\a\\"))));
  // The outer text is longer than the inner one, so a folder does not lie in its own subfolder.
  EXPECT_FALSE(vCFolderRef(vCString(u"C:\\")).IsInFolder(vCFolderRef(vCString(u"C:\\A\\"))));
  EXPECT_FALSE(picture.IsInFolder(vCFolderRef(vCString(u"C:\\B\\"))));
  // An empty folder text is the beginning of any text and so contains the picture.
  EXPECT_TRUE(picture.IsInFolder(vCFolderRef()));
  EXPECT_TRUE(vCFolderRef().IsInFolder(vCFolderRef()));
}

TEST(FolderRefTextTest, ChildReferences) {
  const vCFolderRef folder(vCString(u"C:\\Work\\"));
  std::unique_ptr<vCFolderRef> sub(folder.NewSubFolderRef(u"Brushes"));
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(Text(sub->GetPath()), u"C:\\Work\\Brushes\\");
  // A folder without text gives null, so there is no object to delete here.
  EXPECT_EQ(vCFolderRef().NewSubFolderRef(u"Brushes"), nullptr);

  std::unique_ptr<vCFRef> file(folder.NewFileRef(u"Presets:Oil.prs"));
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(Text(file->GetPath()), u"C:\\Work\\Presets\\Oil.prs");
  EXPECT_EQ(Text(file->GetFileName()), u"Oil.prs");

  // The target is a file reference, so the joined text stays without a closing separator.
  vCFRef child;
  folder.MakeChildRef(u"a.png", child);
  EXPECT_EQ(Text(child.GetPath()), u"C:\\Work\\a.png");
}

// A temporary tree and a program folder inside it.
class FolderRefTest : public tintora_test::TempFolderTest {
 protected:
  FolderRefTest() : TempFolderTest("folderref") {}
  void SetUp() override {
    // The base class goes first, since the lines after it build on root_.
    TempFolderTest::SetUp();
    fs::create_directories(root_ / "app");
    plat::SetProgramFolderForTesting(Path("app\\").c_str());
    plat::HeadlessDialogs::Reset();
  }
  void TearDown() override {
    // The program folder and the queued dialog answers live outside the fixture object, so they
    // are cleared here or the next test would start with them.
    plat::SetProgramFolderForTesting(nullptr);
    plat::HeadlessDialogs::Reset();
    TempFolderTest::TearDown();
  }
};

TEST_F(FolderRefTest, CreateMakesEveryMissingParent) {
  // Three levels are missing: Create on Z climbs through Y and X to the existing root, then makes
  // them from the top down.
  vCFolderRef deep(vCString(Path("X\\Y\\Z\\").c_str()));
  EXPECT_FALSE(deep.Exists());
  EXPECT_EQ(deep.Create(), kResultSuccess);
  EXPECT_TRUE(fs::is_directory(root_ / "X" / "Y" / "Z"));
  EXPECT_TRUE(deep.Exists());
  EXPECT_EQ(deep.Create(), kResultSuccess);  // exists: at once

  // Without its closing separator a missing folder has no parent.
  vCFolderRef open_ended(vCString(Path("W").c_str()));
  // The name has one letter, so the parent text is just one character shorter, which
  // GetParentFolder does not accept; Create then answers before making anything.
  EXPECT_EQ(open_ended.Create(), kResultHandled);
  EXPECT_FALSE(fs::exists(root_ / "W"));

  // A file in the way: the folder below it cannot be made.
  std::ofstream(root_ / "file") << "x";
  vCFolderRef blocked(vCString(Path("file\\sub\\").c_str()));
  // Create first tries "file\", which fails because a file has that name. That result is dropped,
  // and the failure shows when "sub" itself cannot be made.
  EXPECT_EQ(blocked.Create(), kResultCreateFailed);
  vCFolderRef root_folder(vCString(u"\\"));
  // The root has no parent, yet the answer is success, because Create asks whether the folder
  // exists before it looks for a parent.
  EXPECT_EQ(root_folder.Create(), kResultSuccess);
}

TEST_F(FolderRefTest, AccessibilityIsAskedOfTheFileSystem) {
  fs::create_directories(root_ / "Here");
  std::ofstream(root_ / "file") << "x";
  const fs::path before = fs::current_path();
  // The folder was made as "Here"; asking for "here" checks that the lookup accepts another letter
  // case.
  EXPECT_TRUE(IsFolderAccessible(vCFolderRef(vCString(Path("here\\").c_str()))));
  EXPECT_FALSE(IsFolderAccessible(vCFolderRef(vCString(Path("missing\\").c_str()))));
  EXPECT_FALSE(IsFolderAccessible(vCFRef(vCString(Path("file").c_str()))));
  // An empty text is refused before the file system is asked.
  EXPECT_FALSE(IsFolderAccessible(vCFolderRef()));
  EXPECT_EQ(fs::current_path(), before);
}

TEST_F(FolderRefTest, AppFolders) {
  vCFolderRef folder;
  // The relative text has no closing separator; it gets one before the join with the program
  // folder.
  EXPECT_EQ(folder.SetInAppFolder(u"Resources:Languages", 0), kResultSuccess);
  EXPECT_EQ(Text(folder.GetPath()), Path("app\\Resources\\Languages\\"));
  // No doubled separator after the program folder.
  EXPECT_EQ(folder.SetInAppFolder(u"\\Resources", 1), kResultSuccess);
  EXPECT_EQ(Text(folder.GetPath()), Path("app\\Resources\\"));

  EXPECT_FALSE(IsAppFolderAccessible(u"Presets:Oil", 0));
  EXPECT_EQ(CreateAppFolder(u"Presets:Oil", 0), kResultSuccess);
  EXPECT_TRUE(fs::is_directory(root_ / "app" / "Presets" / "Oil"));
  EXPECT_TRUE(IsAppFolderAccessible(u"Presets:Oil", 0));
  // The last ':' turns into the closing '\'. Selector 1 leads to the same program folder in this
  // fixture, so the folder made through selector 0 is found.
  EXPECT_TRUE(IsAppFolderAccessible(u"presets:oil:", 1));
  // The second call finds the folder accessible and succeeds without making anything.
  EXPECT_EQ(CreateAppFolder(u"Presets:Oil", 0), kResultSuccess);
}

TEST_F(FolderRefTest, BrowseForFolderStoresTheChoiceOrKeepsTheText) {
  vCFolderRef folder(vCString(u"\\old\\"));
  EXPECT_EQ(BrowseForFolder(folder), kResultHandled);  // nothing queued: cancelled
  EXPECT_EQ(Text(folder.GetPath()), u"\\old\\");

  // The outcome reports a choice without a file system path, so the old text has to survive it.
  plat::HeadlessDialogs::QueueFolderDialogAnswer({plat::FolderDialogOutcome::kNoFileSystemPath, u""});
  EXPECT_EQ(BrowseForFolder(folder), kResultCreateFailed);
  EXPECT_EQ(Text(folder.GetPath()), u"\\old\\");

  plat::HeadlessDialogs::QueueFolderDialogAnswer({plat::FolderDialogOutcome::kChosen, u"\\new"});
  {
    // The fake services exist for this one call only, so the main window is the owner in the third
    // request but not in the first.
    tintora_test::FakeAppServices app;
    app.main_window = reinterpret_cast<plat::WindowHandle>(0x1234);
    EXPECT_EQ(BrowseForFolder(folder), kResultSuccess);
  }
  // The dialog answered "\new"; the closing separator comes from SetPathText.
  EXPECT_EQ(Text(folder.GetPath()), u"\\new\\");

  const std::vector<plat::FolderDialogRequest> asked = plat::HeadlessDialogs::FolderDialogs();
  // The cancelled and the failed dialog are recorded too, so the requests can be checked by their
  // order.
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0].title, u"Select a directory...");
  EXPECT_EQ(asked[0].initialFolder, u"\\old\\");
  EXPECT_EQ(asked[0].owner, nullptr);
  EXPECT_EQ(asked[2].owner, reinterpret_cast<plat::WindowHandle>(0x1234));

  vCFolderRef empty;
  BrowseForFolder(empty);
  // Without a text in the object the request keeps an empty initial folder.
  EXPECT_EQ(plat::HeadlessDialogs::FolderDialogs().back().initialFolder, u"");
}

// Points the home folder into the temporary tree, so the special folders found and made by the
// test stay inside it.
class SpecialFolderTest : public FolderRefTest {
 protected:
  void SetUp() override {
    FolderRefTest::SetUp();
    // The variables are saved before the first change below; saving later would record the test's
    // own values.
    Save("HOME");
    Save("XDG_CONFIG_HOME");
    Save("XDG_DATA_HOME");
    Save("XDG_DESKTOP_DIR");
    Save("XDG_DOCUMENTS_DIR");
    Save("XDG_PICTURES_DIR");
    fs::create_directories(root_ / "home");
    setenv("HOME", (root_ / "home").string().c_str(), 1);
    // With these variables gone the folders fall back to their places below HOME, which the
    // expected texts rely on.
    for (const char* name :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DESKTOP_DIR", "XDG_DOCUMENTS_DIR", "XDG_PICTURES_DIR"})
      unsetenv(name);
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      // A variable that was not set is removed again rather than left empty, as the two can mean
      // different things to a reader.
      if (value.has_value) {
        setenv(name.c_str(), value.text.c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    FolderRefTest::TearDown();
  }

 private:
  struct Saved {
    bool has_value = false;
    std::string text;
  };
  void Save(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    // The value is copied into a string at once, because a later setenv may invalidate the pointer
    // from getenv.
    saved_.push_back({name, {value != nullptr, value != nullptr ? value : ""}});
  }
  std::vector<std::pair<std::string, Saved>> saved_;
};

TEST_F(SpecialFolderTest, SpecialFoldersAreFolderTexts) {
  vCFolderRef folder;
  // One object serves for several folders in turn, as each call replaces the whole text.
  EXPECT_EQ(GetDesktopFolder(folder), kResultSuccess);
  EXPECT_EQ(Text(folder.GetPath()), Path("home\\Desktop\\"));
  EXPECT_EQ(GetPersonalFolderPath(folder), kResultSuccess);
  EXPECT_EQ(Text(folder.GetPath()), Path("home\\Documents\\"));
  EXPECT_EQ(GetPicturesFolder(folder), kResultSuccess);
  EXPECT_EQ(Text(folder.GetPath()), Path("home\\Pictures\\"));
  EXPECT_TRUE(fs::is_directory(root_ / "home" / "Pictures"));

  // The per-user data folder as the file locations build it.
  EXPECT_EQ(GetAppDataFolder(folder), kResultSuccess);
  // Each append leaves a closing separator, so the next one joins without doubling it.
  EXPECT_EQ(folder.AppendSubPath(u"Vantrel Design"), kResultSuccess);
  EXPECT_EQ(folder.AppendSubPath(u"Tintora"), kResultSuccess);
  EXPECT_EQ(Text(folder.GetPath()), Path("home\\.local\\share\\Vantrel Design\\Tintora\\"));
  // So far only the text was built; the folders appear on disk with Create, which also makes the
  // missing one in between.
  EXPECT_FALSE(IsFolderAccessible(folder));
  EXPECT_EQ(folder.Create(), kResultSuccess);
  EXPECT_TRUE(fs::is_directory(root_ / "home" / ".local" / "share" / "Vantrel Design" / "Tintora"));

  // A file path takes the text as the system gives it, without a separator.
  vCFRef file;
  EXPECT_EQ(GetAppDataFolder(file), kResultSuccess);
  EXPECT_EQ(Text(file.GetPath()), Path("home\\.local\\share"));

  // A folder the system cannot give: 24, and the object stays as it was.
  std::ofstream(root_ / "blocked") << "x";
  // A file stands where the parent folder would have to be, so the pictures folder can be neither
  // found nor made.
  setenv("XDG_PICTURES_DIR", (root_ / "blocked" / "Pictures").string().c_str(), 1);
  vCFolderRef kept(vCString(u"\\kept\\"));
  EXPECT_EQ(GetPicturesFolder(kept), kResultCreateFailed);
  EXPECT_EQ(Text(kept.GetPath()), u"\\kept\\");
}

}  // namespace
