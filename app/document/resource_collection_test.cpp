// The resource collections over real folders: categories merged from the
// built-in and the user's folders, items checked and sorted, the file
// operations that never touch a built-in file or overwrite one, the recent
// items, the category menus and the state kept in the settings file.
#include "app/document/resource_collection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/document/document_test_support.h"
#include "app/document/resource_collection_services.h"
#include "framework/core/mem_file.h"
#include "framework/core/resource_pool.h"
#include "framework/core/string_table.h"
#include "framework/core/tagged_chunks.h"
#include "framework/core/text_list.h"
#include "platform/testing/temp_folder.h"

namespace {

using document_test::Receiver;

// Items of these tests are files that begin with "OK".
int32_t StartsWithOk(vCStream* file, CTN3ResourceCategory*) {
  // The zeroed buffer and the result check make a file whose two bytes cannot be read answer 0, so
  // an unreadable file is refused just like one with the wrong first letters.
  char bytes[2] = {0, 0};
  return file->ReadRaw(bytes, 2) == kResultSuccess && bytes[0] == 'O' && bytes[1] == 'K' ? 1 : 0;
}

// What the UI manager would answer: the separator's text, a settings record
// and the dialogs asked for.
class FakeCollectionServices : public CResourceCollectionServices {
 public:
  // The object registers itself for as long as it lives, so a test has one at a time: the
  // destructor withdraws whatever is registered, even another instance. Tests declare it ahead of
  // their collections, which are then destroyed while the answers are still in place.
  FakeCollectionServices() { SetResourceCollectionServices(this); }
  ~FakeCollectionServices() { SetResourceCollectionServices(nullptr); }
  vCString LoadStringById(uint32_t id) override { return id == 0xB2DFA219u ? vCString(u"-") : vCString(); }
  ResultCode ReadRecord(uint32_t record_id, vCMemFile* payload) override {
    // Without stored bytes, or for another id, the answer is non-zero. ReadState takes that as
    // nothing kept and returns success with the collection unchanged.
    if (record_id != stored_id || stored.empty()) return kResultHandled;
    payload->Reset();
    (void)payload->WriteRaw(stored.data(), static_cast<int32_t>(stored.size()));
    // The interface promises a rewound stream, while the write above leaves the position at the
    // end.
    return payload->Rewind();
  }
  // The call is only recorded. The target gets no answer, so tests see what a collection does up
  // to the question and not what follows it.
  ResultCode ShowMessageDialog(int32_t title, const vCString& message, int32_t button, vCCmdTarget* target) override {
    dialogs.push_back({title, std::u16string(message.c_str()), button, target});
    return kResultSuccess;
  }
  // The message is copied because the reference passed in need not outlive the call. The target is
  // kept only to compare its address.
  struct Dialog {
    int32_t title;
    std::u16string message;
    int32_t button;
    vCCmdTarget* target;
  };
  uint32_t stored_id = 0;
  // The record's payload alone, without the 12 bytes of tag and size that WriteState puts in front
  // of it in a settings stream.
  std::string stored;
  std::vector<Dialog> dialogs;
};

// Puts test doubles behind the program's globals and folders on disk behind the collection. The
// two receivers keep the messages sent to them, so a test can tell what went to the UI manager
// from what went to the backbone.
class ResourceCollectionTest : public tintora_test::TempFolderTest {
 protected:
  ResourceCollectionTest() : TempFolderTest("collection") {}
  void SetUp() override {
    TempFolderTest::SetUp();
    SetGlobalUIManager(&ui_);
    SetGlobalBackbone(&backbone_);
    SetAppResourcePools(&pools_);
    // The @ in the second text comes out as a line break in the dialog's message, which the rename
    // test compares.
    LoadStrings({{0xB2D05F5Bu, u"Recent"}, {0xB2D060ABu, u"That name is taken.@Choose another."}});
    SetGlobalStringTable(&strings_);
  }
  // The globals point at members of this fixture, and gtest builds a new fixture for each test.
  // Withdrawing them here keeps a pointer to a destroyed member from reaching the next test.
  void TearDown() override {
    SetGlobalStringTable(nullptr);
    SetAppResourcePools(nullptr);
    SetGlobalUIManager(nullptr);
    SetGlobalBackbone(nullptr);
    TempFolderTest::TearDown();
  }
  // Builds a string table in memory. Each entry is a 32-bit id, a 32-bit zero, a name line and a
  // text line, both UTF-16 and ended by CR LF. Lengths are doubled because WriteRaw counts bytes
  // and a char16_t takes two.
  void LoadStrings(const std::vector<std::pair<uint32_t, std::u16string>>& texts) {
    vCMemFile file;
    for (const auto& [id, text] : texts) {
      file.WriteUInt32(id);
      file.WriteUInt32(0);
      const std::u16string name = u"s\r\n";
      const std::u16string line = text + u"\r\n";
      file.WriteRaw(name.data(), static_cast<int32_t>(2 * name.size()));
      file.WriteRaw(line.data(), static_cast<int32_t>(2 * line.size()));
    }
    file.Rewind();
    strings_.LoadFromStream(&file, 0);
  }
  // Opens the collection over "<root>/builtin/Presets/" and "<root>/user/Presets/".
  void Open(CTN3ResourceCollection& collection, int32_t persistency_id = -1) {
    // The check goes in before Open so that it is in place whenever files are first examined; with
    // no check no file is accepted.
    collection.SetItemCheck(StartsWithOk);
    const vCFolderRef builtin(vCString(Path("builtin/Presets/").c_str()));
    const vCFolderRef user(vCString(Path("user/Presets/").c_str()));
    // The default id of -1 turns persistence off, since ReadState and WriteState both return at
    // once for it. A failed assertion here leaves only this helper, and the calling test runs on.
    ASSERT_EQ(collection.Open(0, &owner_, &builtin, &user, 0, persistency_id), kResultSuccess);
  }
  // Keeps the category's own order, so comparing the result also checks the sorting.
  std::vector<std::u16string> Names(CTN3ResourceCategory* category) {
    std::vector<std::u16string> names;
    for (int32_t i = 0; i < category->GetItemCount(); ++i) names.emplace_back(category->GetItemAt(i)->GetFileName().c_str());
    return names;
  }
  std::vector<std::u16string> CategoryNames(CTN3ResourceCollection& collection) {
    std::vector<std::u16string> names;
    for (int32_t i = 0; i < collection.GetCategoryCount(); ++i) {
      names.emplace_back(collection.GetCategoryAt(i)->GetPathText().c_str());
    }
    // Sorted here so that the tests do not depend on the order in which a scan finds the folders.
    std::sort(names.begin(), names.end());
    return names;
  }
  vCFRef Ref(const std::string& relative) const { return vCFRef(vCString(Path(relative).c_str())); }

  Receiver ui_;
  Receiver backbone_;
  Receiver owner_;
  CResourcePoolSet pools_;
  vCStringTable strings_;
};

// Covers the merge of both roots: a folder found in either makes a category, names match without
// regard to case, and the built-in spelling is the one shown. Oils therefore stands for builtin
// Oils and user OILS together.
TEST_F(ResourceCollectionTest, CategoriesMergeByNameAndOnlyTheUsersFilesAreItems) {
  Make("builtin/Presets/Oils/shipped.prs", "OK shipped");
  Make("builtin/Presets/Washes/wet.prs", "OK wet");
  Make("user/Presets/OILS/thick.prs", "OK thick");
  Make("user/Presets/OILS/Thin.prs", "OK thin");
  // Refused for its first two bytes, not for its extension, as StartsWithOk looks at content
  // alone.
  Make("user/Presets/OILS/notes.txt", "no item");
  Make("user/Presets/Mine/own.prs", "OK own");
  Make("user/Presets/loose.prs", "OK in the user's root");
  CTN3ResourceCollection collection;
  Open(collection);
  // The built-in root and the user's root share the name "Presets".
  EXPECT_EQ(CategoryNames(collection), (std::vector<std::u16string>{u"Mine", u"Oils", u"Presets", u"Washes"}));

  CTN3ResourceCategory* oils = collection.FindCategoryByName(vCString(u"oils"));
  ASSERT_NE(oils, nullptr);
  // The order ignores case: comparing c with n puts thick before Thin, whereas by character code
  // the capital T would come first.
  EXPECT_EQ(Names(oils), (std::vector<std::u16string>{u"thick.prs", u"Thin.prs"})) << "sorted, checked, no shipped file";
  CTN3ResourceCategory* washes = collection.FindCategoryByName(vCString(u"Washes"));
  ASSERT_NE(washes, nullptr);
  EXPECT_EQ(washes->GetItemCount(), 0) << "a built-in category without the user's copy lists nothing";
  EXPECT_EQ(Names(collection.FindCategoryByName(vCString(u"Mine"))), (std::vector<std::u16string>{u"own.prs"}));
  EXPECT_EQ(Names(collection.FindCategoryByName(vCString(u"Presets"))), (std::vector<std::u16string>{u"loose.prs"}));

  // The key, not the position; keys of a scan are gone after the next one.
  const int32_t key = oils->GetKey();
  EXPECT_GE(key, 1000);
  // Despite its name the method answers the category's key, here at least 1000, and not a position
  // in the list.
  EXPECT_EQ(collection.IndexOfCategoryByName(vCString(u"OILS")), key);
  ASSERT_EQ(collection.ScanFolders(), kResultSuccess);
  EXPECT_EQ(collection.FindCategoryByKey(key), nullptr);
  EXPECT_NE(collection.FindCategoryByName(vCString(u"Oils")), nullptr);
}

TEST_F(ResourceCollectionTest, OddFolderLayoutsScanAsTheyShould) {
  // A second user copy of one category in another case is left out.
  Make("builtin/Presets/Oils/.keep", "");
  // Only the count is checked below, because which of the two spellings is kept is left open. One
  // item means that one folder was taken; two would mean that both were merged.
  Make("user/Presets/oils/a.prs", "OK a");
  Make("user/Presets/OILS/b.prs", "OK b");
  {
    CTN3ResourceCollection collection;
    Open(collection);
    EXPECT_EQ(CategoryNames(collection), (std::vector<std::u16string>{u"Oils", u"Presets"}));
    EXPECT_EQ(collection.FindCategoryByName(vCString(u"Oils"))->GetItemCount(), 1);
  }
  // A user root of another name is no category, its files never listed.
  Make("other/Elsewhere/loose.prs", "OK");
  {
    // Open is called directly because the helper fixes the user root's name to Presets. Here the
    // names Elsewhere and Presets differ, so the built-in root's category stays without a user
    // folder and lists nothing.
    CTN3ResourceCollection collection;
    collection.SetItemCheck(StartsWithOk);
    const vCFolderRef builtin(vCString(Path("builtin/Presets/").c_str()));
    const vCFolderRef user(vCString(Path("other/Elsewhere/").c_str()));
    ASSERT_EQ(collection.Open(0, &owner_, &builtin, &user, 1, -1), kResultSuccess);
    EXPECT_EQ(CategoryNames(collection), (std::vector<std::u16string>{u"Oils", u"Presets"}));
    EXPECT_EQ(collection.FindCategoryByName(vCString(u"Presets"))->GetItemCount(), 0);
  }
  // Without an item check nothing is an item; without a readable built-in
  // folder there are no categories at all.
  {
    CTN3ResourceCollection collection;
    Open(collection);
    // The check is withdrawn after Open, and the count asked for afterwards still comes out as 0,
    // although a.prs would pass StartsWithOk.
    collection.SetItemCheck(nullptr);
    EXPECT_EQ(collection.FindCategoryByName(vCString(u"Oils"))->GetItemCount(), 0);
  }
  {
    // The folder has to go first, since a file cannot take the name of an existing folder. Open
    // still succeeds; the failed scan shows only in the empty list and the cleared scanned flag.
    std::filesystem::remove_all(root_ / "builtin");
    Make("builtin/Presets", "a file where the folder should be");
    CTN3ResourceCollection collection;
    Open(collection);
    EXPECT_EQ(collection.GetCategoryCount(), 0);
    EXPECT_EQ(collection.IsScanned(), 0) << "the next query scans again";
  }
}

// Works on a category directly. Oils.prs and Oils.bak share a name once the extension is cut off,
// so a search by name has two candidates and must settle on the first.
TEST_F(ResourceCollectionTest, ItemsWithOneNameAndAddedItems) {
  Make("user/Presets/Oils/Oils.prs", "OK 1");
  Make("user/Presets/Oils/Oils.bak", "OK 2");
  Make("user/Presets/Oils/Zinc.prs", "OK 3");
  Make("user/Presets/Oils/Alpha.prs", "OK 4");
  Make("user/Presets/Oils/bad.prs", "NO");
  CTN3ResourceCollection collection;
  Open(collection);
  CTN3ResourceCategory* oils = collection.FindCategoryByName(vCString(u"Oils"));
  ASSERT_NE(oils, nullptr);
  ASSERT_EQ(oils->GetItemCount(), 4);
  EXPECT_EQ(oils->GetItemAt(0)->ExtractName(), vCString(u"Alpha"));
  EXPECT_EQ(oils->GetItemAt(1)->ExtractName(), vCString(u"Oils"));
  EXPECT_EQ(oils->GetItemAt(2)->ExtractName(), vCString(u"Oils"));
  EXPECT_EQ(oils->FindItem(vCString(u"OILS")), oils->GetItemAt(1)) << "the first of the two";
  EXPECT_EQ(oils->IndexOfItem(vCString(u"none")), -1);
  EXPECT_EQ(oils->GetItemAt(4), nullptr);
  EXPECT_EQ(oils->GetItemAt(-1), nullptr);

  // Positions are kept to the list; a refused file is deleted and answered 6.
  struct Case {
    int32_t position;
    int32_t lands_at;
  };
  // The cases build on one another, starting from four items. 5 lies past the end and is cut to 4;
  // -7 is raised to 0; -1 means append, which is 6 now that six items are listed; 2 is in range
  // and used as it is. That leaves eight items.
  const Case cases[] = {{5, 4}, {-7, 0}, {-1, 6}, {2, 2}};
  for (const Case& c : cases) {
    // The category takes over the allocated reference, so the test does not delete it. Comparing
    // addresses below tells the new item from the others that name the same file.
    vCFRef* file = new vCFRef(Ref("user/Presets/Oils/Zinc.prs"));
    ASSERT_EQ(oils->AddItem(file, c.position), kResultSuccess);
    EXPECT_EQ(oils->GetItemAt(c.lands_at), file) << "position " << c.position;
  }
  EXPECT_EQ(oils->AddItem(new vCFRef(Ref("user/Presets/Oils/bad.prs")), -1), kResultBadParameter);
  EXPECT_EQ(oils->AddItem(new vCFRef(Ref("user/Presets/Oils/gone.prs")), -1), kResultBadParameter);
  EXPECT_EQ(oils->GetItemCount(), 8);
  std::filesystem::remove(root_ / "user/Presets/Oils/Zinc.prs");
  ASSERT_EQ(oils->RemoveMissingItems(), kResultSuccess);
  // Five of the eight items name Zinc.prs, the scanned one and the four added in the loop. Alpha
  // and the two named Oils remain.
  EXPECT_EQ(oils->GetItemCount(), 3);
  // A position out of range is ignored and still answers success, unlike DeleteItem of the
  // collection, which answers a bad parameter.
  EXPECT_EQ(oils->RemoveItemAt(9), kResultSuccess);
  EXPECT_EQ(oils->GetItemCount(), 3);
}

TEST_F(ResourceCollectionTest, UniqueNamesCountFromTwoToNineHundredNinetyEight) {
  Make("user/Oils.prs", "OK");
  Make("user/Oils 2.prs", "OK");
  vCFRef file = Ref("user/Oils.prs");
  // kResultHandled is the good answer here, given for a name that had to change and for one that
  // was free already. A caller that tests for kResultSuccess would take both for failures.
  EXPECT_EQ(MakeUniqueFileName(&file), kResultHandled);
  EXPECT_EQ(file.GetFileName(), vCString(u"Oils 3.prs"));
  vCFRef free = Ref("user/Fresh.prs");
  EXPECT_EQ(MakeUniqueFileName(&free), kResultHandled);
  EXPECT_EQ(free.GetFileName(), vCString(u"Fresh.prs"));
  // Together with the plain name and number 2 from above this takes each name up to 998. The
  // search then gives up and leaves the reference as it was.
  for (int n = 3; n <= 998; ++n) Make("user/Oils " + std::to_string(n) + ".prs", "OK");
  vCFRef full = Ref("user/Oils.prs");
  EXPECT_EQ(MakeUniqueFileName(&full), kResultCreateFailed) << "no 999th";
  EXPECT_EQ(full.GetFileName(), vCString(u"Oils.prs"));
}

TEST_F(ResourceCollectionTest, NewCategoriesGoToTheUsersFolderUnderOneFolderName) {
  Make("builtin/Presets/Washes/wet.prs", "OK wet");
  Make("builtin/Presets/Washes/dry.prs", "OK dry");
  CTN3ResourceCollection collection;
  Open(collection);
  // The name has to become a single folder name: the backslash, slash and colon turn into hyphens
  // and the dot into a space, so a\b/c.d:e becomes a-b-c d-e and makes no nested folders.
  ASSERT_EQ(collection.GetOrAddCategory(vCString(u"a\\b/c.d:e"), 1), kResultSuccess);
  EXPECT_TRUE(std::filesystem::is_directory(root_ / "user/Presets/a-b-c d-e"));
  CTN3ResourceCategory* added = collection.FindCategoryByName(vCString(u"a-b-c d-e"));
  ASSERT_NE(added, nullptr);
  ASSERT_EQ(backbone_.Of(0xFF001157u).size(), 1u);
  EXPECT_EQ(backbone_.Of(0xFF001157u)[0].sender, &collection);
  EXPECT_EQ(backbone_.Of(0xFF001157u)[0].param, added->GetKey());

  // The reserved name is never made; a built-in category gets its user copy.
  EXPECT_EQ(collection.GetOrAddCategory(vCString(u"RECENT"), 0), kResultSuccess);
  EXPECT_FALSE(std::filesystem::exists(root_ / "user/Presets/RECENT"));
  EXPECT_EQ(collection.GetOrAddCategory(vCString(), 0), kResultBadParameter);
  CTN3ResourceCategory* washes = collection.FindCategoryByName(vCString(u"Washes"));
  ASSERT_EQ(collection.GetOrAddCategory(vCString(u"washes"), 0), kResultSuccess);
  EXPECT_TRUE(std::filesystem::is_directory(root_ / "user/Presets/washes"));
  // The folder on disk takes the spelling asked for, washes, while the category keeps its address
  // and its built-in name. Pointers held by a caller stay good across this call.
  EXPECT_EQ(collection.FindCategoryByName(vCString(u"Washes")), washes) << "the same category, now with a user copy";
  EXPECT_EQ(washes->GetItemCount(), 0);

  // Copying the shipped files brings only those the user's copy lacks.
  Make("user/Presets/washes/wet.prs", "OK the user's own");
  ASSERT_EQ(washes->CopyBuiltInItems(), kResultSuccess);
  // Only dry.prs is copied. The user's wet.prs was put in the folder behind the collection's back
  // and is listed all the same.
  EXPECT_EQ(Names(washes), (std::vector<std::u16string>{u"dry.prs", u"wet.prs"}));
  EXPECT_EQ(Content("user/Presets/washes/wet.prs"), "OK the user's own");
  EXPECT_EQ(Content("builtin/Presets/Washes/dry.prs"), "OK dry");

  // New items of the root category go into the user's root itself.
  CTN3ResourceCategory* root_category = collection.FindCategoryByName(vCString(u"Presets"));
  ASSERT_NE(root_category, nullptr);
  ASSERT_NE(root_category->GetFolder(1), nullptr);
  // The root's category maps to the root itself. Appending the category's name as for the others
  // would give user/Presets/Presets/.
  EXPECT_EQ(root_category->GetFolder(1)->GetPath(), vCString(Path("user/Presets/").c_str()));
  EXPECT_EQ(added->GetFolder(0), nullptr) << "only made when asked";
  ASSERT_NE(added->GetFolder(1), nullptr);
  EXPECT_EQ(added->GetFolder(1)->GetPath(), vCString(Path("user/Presets/a-b-c d-e/").c_str()));
}

TEST_F(ResourceCollectionTest, FileOperationsSpareBuiltInFilesAndNeverOverwrite) {
  FakeCollectionServices services;
  Make("builtin/Presets/Oils/shipped.prs", "OK shipped");
  Make("user/Presets/Oils/thick.prs", "OK thick");
  Make("user/Presets/Oils/thin.prs", "OK thin");
  Make("user/Presets/Other/x.prs", "OK x");
  CTN3ResourceCollection collection;
  Open(collection);
  CTN3ResourceCategory* oils = collection.FindCategoryByName(vCString(u"Oils"));
  CTN3ResourceCategory* other = collection.FindCategoryByName(vCString(u"Other"));
  ASSERT_NE(oils, nullptr);
  ASSERT_NE(other, nullptr);
  // The file operations take a category's key and an item's position. Positions shift with each
  // rename, copy or move, so the numbers below hold only in this order of steps.
  const int32_t key = oils->GetKey();

  // A rename onto a taken name tells so and changes nothing.
  EXPECT_EQ(collection.RenameItem(key, 0, vCString(u"thin")), kResultSuccess);
  ASSERT_EQ(services.dialogs.size(), 1u);
  EXPECT_EQ(services.dialogs[0].title, static_cast<int32_t>(0xB2D060AAu));
  EXPECT_EQ(services.dialogs[0].message, u"That name is taken.\nChoose another.");
  EXPECT_EQ(services.dialogs[0].target, &collection);
  EXPECT_EQ(Content("user/Presets/Oils/thick.prs"), "OK thick");
  // A name with path separators is refused outright and without a dialog: the count is still one
  // here and reaches two only with the duplicate below.
  EXPECT_EQ(collection.RenameItem(key, 0, vCString(u"..\\..\\away")), kResultBadParameter);
  // Impasto sorts before thin, so the renamed item is still at position 0 for the steps that
  // follow.
  EXPECT_EQ(collection.RenameItem(key, 0, vCString(u"Impasto")), kResultSuccess);
  EXPECT_EQ(Content("user/Presets/Oils/Impasto.prs"), "OK thick");
  EXPECT_EQ(oils->GetItemAt(0)->GetFileName(), vCString(u"Impasto.prs"));

  // A duplicate over a file is refused; a free target is copied and listed.
  vCFRef taken = Ref("user/Presets/Oils/thin.prs");
  EXPECT_EQ(collection.DuplicateItemAt(key, 0, &taken), kResultSuccess);
  EXPECT_EQ(Content("user/Presets/Oils/thin.prs"), "OK thin");
  ASSERT_EQ(services.dialogs.size(), 2u);
  EXPECT_EQ(services.dialogs[1].title, static_cast<int32_t>(0xB2D06129u));
  vCFRef copy = Ref("user/Presets/Oils/Impasto.prs");
  // Impasto.prs is taken, so the reference moves on to Impasto 2.prs before the copy.
  ASSERT_EQ(MakeUniqueFileName(&copy), kResultHandled);
  EXPECT_EQ(collection.DuplicateItem(key, vCString(u"impasto"), &copy), kResultSuccess);
  EXPECT_EQ(Content("user/Presets/Oils/Impasto 2.prs"), "OK thick");
  EXPECT_EQ(oils->GetItemCount(), 3);
  // With duplicating turned off the call still answers success, so the missing file is the only
  // sign that nothing was copied.
  collection.SetDuplicateEnabled(0);
  vCFRef third = Ref("user/Presets/Oils/third.prs");
  EXPECT_EQ(collection.DuplicateItemAt(key, 0, &third), kResultSuccess);
  EXPECT_FALSE(std::filesystem::exists(root_ / "user/Presets/Oils/third.prs"));

  // A move into another category; a delete; neither of a built-in file.
  vCFRef moved = Ref("user/Presets/Other/thin.prs");
  // Oils now lists Impasto, Impasto 2 and thin, which makes thin position 2. In Other it sorts
  // before x, so the delete below takes x.prs at position 1.
  EXPECT_EQ(collection.MoveItem(key, 2, &moved, other->GetKey()), kResultSuccess);
  EXPECT_TRUE(std::filesystem::exists(root_ / "user/Presets/Other/thin.prs"));
  EXPECT_EQ(oils->GetItemCount(), 2);
  EXPECT_EQ(other->GetItemCount(), 2);
  EXPECT_EQ(collection.DeleteItem(other->GetKey(), 1), kResultSuccess);
  EXPECT_FALSE(std::filesystem::exists(root_ / "user/Presets/Other/x.prs"));
  EXPECT_EQ(collection.DeleteItem(key, 7), kResultBadParameter);

  vCFRef shipped = Ref("builtin/Presets/Oils/shipped.prs");
  EXPECT_EQ(collection.IsBuiltInItem(&shipped), 1);
  EXPECT_EQ(collection.IsBuiltInItem(oils->GetItemAt(0)), 0);
  // A scan lists no built-in files, so one is put into the list by hand to reach the guards in
  // DeleteItem and MoveItem. Position -1 appends it, which makes it the last item.
  ASSERT_EQ(oils->AddItem(new vCFRef(shipped), -1), kResultSuccess);
  const int32_t last = oils->GetItemCount() - 1;
  EXPECT_EQ(collection.DeleteItem(key, last), kResultBadParameter);
  vCFRef elsewhere = Ref("user/Presets/Other/shipped.prs");
  // The refused delete left the item in the list, so the same position still names it. The two
  // refusals differ: a bad parameter for the delete, kResultHandled for the move.
  EXPECT_EQ(collection.MoveItem(key, last, &elsewhere, other->GetKey()), kResultHandled);
  EXPECT_EQ(Content("builtin/Presets/Oils/shipped.prs"), "OK shipped");
}

TEST_F(ResourceCollectionTest, RecentItemsKeepTheTenLatestWithoutRepeats) {
  for (int n = 0; n < 11; ++n) Make("user/Presets/Oils/p" + std::to_string(n) + ".prs", "OK");
  Make("user/Presets/Oils/bad.prs", "NO");
  CTN3ResourceCollection collection;
  Open(collection);
  for (int n = 0; n < 11; ++n) {
    const vCFRef file = Ref("user/Presets/Oils/p" + std::to_string(n) + ".prs");
    // The reference lives for one pass of the loop, yet the list still names the file afterwards,
    // so the collection keeps a copy of its own.
    ASSERT_EQ(collection.AddRecentItem(&file), kResultSuccess);
  }
  CTN3ResourceCategory* recent = collection.GetRecentItems();
  ASSERT_EQ(recent->GetItemCount(), 10);
  EXPECT_EQ(recent->GetItemAt(0)->ExtractName(), vCString(u"p10"));
  EXPECT_EQ(recent->GetItemAt(9)->ExtractName(), vCString(u"p1")) << "p0 dropped out";
  ASSERT_EQ(ui_.Of(0xFF001156u).size(), 11u);
  EXPECT_EQ(ui_.Of(0xFF001156u).back().param, 9);

  const vCFRef again = Ref("user/Presets/Oils/p5.prs");
  const vCFRef bad = Ref("user/Presets/Oils/bad.prs");
  const vCFRef gone = Ref("user/Presets/Oils/gone.prs");
  // All three calls answer success and change nothing. p5 is already listed and is not moved to
  // the front, bad.prs fails the check and gone.prs does not exist.
  for (const vCFRef* file : {&again, &bad, &gone}) ASSERT_EQ(collection.AddRecentItem(file), kResultSuccess);
  EXPECT_EQ(recent->GetItemAt(0)->ExtractName(), vCString(u"p10"));
  EXPECT_EQ(ui_.Of(0xFF001156u).size(), 11u) << "nothing changed, nothing told";
  // Recent items survive a rescan, less the files that went.
  std::filesystem::remove(root_ / "user/Presets/Oils/p10.prs");
  ASSERT_EQ(collection.ScanFolders(), kResultSuccess);
  // The ten items lose p10.prs and become nine. The pointer taken before the rescan is still the
  // recent list, unlike the keys of scanned categories, which a rescan ends.
  EXPECT_EQ(recent->GetItemCount(), 9);
}

// Each category with items becomes one entry in the menu and one list in the pool, joined by the
// list's name after the > sign. The pool is shared, so the collection must take its lists out
// again.
TEST_F(ResourceCollectionTest, CategoryMenusListEachCategorysItemsInThePool) {
  FakeCollectionServices services;
  Make("builtin/Presets/Empty/.keep", "");
  Make("user/Presets/Oils/thick.prs", "OK");
  Make("user/Presets/Oils/thin.prs", "OK");
  Make("user/Presets/Washes/wet.prs", "OK");
  CTN3ResourceCollection collection;
  Open(collection);
  CTextList menu;
  // An entry whose value is not a separator's makes BuildCategoryMenu add one: one entry, one
  // separator and two categories give four.
  ASSERT_EQ(menu.AddEntry(vCString(u"Create New Preset"), 7), kResultSuccess);
  ASSERT_EQ(collection.BuildCategoryMenu(&menu), kResultSuccess);
  ASSERT_EQ(menu.GetCount(), 4) << "a separator, Oils and Washes; the empty categories left out";
  EXPECT_EQ(menu.GetValue(1), static_cast<int32_t>(0xB2DFA219u));
  CTN3ResourceCategory* oils = collection.FindCategoryByName(vCString(u"Oils"));
  // The serial number in the name keeps the lists of two collections apart when both have a
  // category called Oils.
  const vCString list_name = vCString(u"TN3RCMG_") + vCString(collection.GetSerial()) + vCString(u"_Oils");
  // Found by value because the order of the categories is not fixed. Positions 0 and 1 hold the
  // first entry and the separator, so a category starts at 2 or later; keys start at 1000 and the
  // offset adds 100.
  const int32_t at = menu.FindValue(oils->GetKey() + 100);
  ASSERT_GE(at, 2);
  vCString entry;
  menu.GetTextCopy(entry, at);
  EXPECT_EQ(entry, vCString(u"Oils>") + list_name);
  EXPECT_GE(menu.GetValue(at), 1100);
  auto* items = dynamic_cast<CTextList*>(FindResourceByName(kResourcePoolLists, list_name));
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(items->GetResourceId(), oils->GetKey() + 100);
  ASSERT_EQ(items->GetCount(), 2);
  vCString first;
  items->GetTextCopy(first, 0);
  EXPECT_EQ(first, vCString(u"thick"));
  // Item values are the position plus 100, so the second item, at position 1, has 101.
  EXPECT_EQ(items->GetValue(1), 101);

  // The next menu takes the last one's lists out of the pool first; a menu
  // ending with a separator gets no second one.
  CTextList again;
  ASSERT_EQ(again.AddEntry(vCString(u"-"), static_cast<int32_t>(0xB2D05E19u)), kResultSuccess);
  ASSERT_EQ(collection.BuildCategoryMenu(&again), kResultSuccess);
  EXPECT_EQ(again.GetCount(), 3);
  // Two lists and not four, because building a menu begins by releasing those of the menu before.
  // The earlier menu's entries then name lists that the pool no longer holds.
  EXPECT_EQ(pools_.GetPool(kResourcePoolLists)->GetCount(), 2);
  ASSERT_EQ(collection.ReleasePoolEntries(), kResultSuccess);
  EXPECT_EQ(pools_.GetPool(kResourcePoolLists)->GetCount(), 0);

  // Without a UI manager no menu is built.
  SetResourceCollectionServices(nullptr);
  EXPECT_EQ(collection.BuildCategoryMenu(&again), kResultBadParameter);
  // Registered again so that the null list is the only reason left for the refusal below.
  SetResourceCollectionServices(&services);
  EXPECT_EQ(collection.BuildCategoryMenu(nullptr), kResultBadParameter);
}

TEST_F(ResourceCollectionTest, TheStateComesBackAtTheNextOpening) {
  FakeCollectionServices services;
  Make("user/Presets/Oils/thick.prs", "OK");
  Make("user/Presets/Oils/thin.prs", "OK");
  // As a signed number this id is negative, but only -1 means no persistence, so it is kept and
  // read like any other.
  constexpr int32_t kRecord = static_cast<int32_t>(0xFF003706u);
  vCMemFile settings;
  {
    CTN3ResourceCollection collection;
    Open(collection, kRecord);
    // Without recent items nothing is kept, the current choice neither.
    CTN3ResourceCategory* oils = collection.FindCategoryByName(vCString(u"Oils"));
    // Position 1 is thin.prs, and the call makes Oils the current category as well.
    ASSERT_EQ(collection.SetCurrentItem(oils->GetKey(), 1), kResultSuccess);
    ASSERT_EQ(collection.WriteState(&settings), kResultSuccess);
    EXPECT_EQ(settings.GetLength(), 0);
    // Added in this order so that thick ends up first among the recent items while thin stays the
    // current one. The restored state can then show whether the two were mixed up.
    for (const char* name : {"thin", "thick"}) {
      const vCFRef file = Ref(std::string("user/Presets/Oils/") + name + ".prs");
      ASSERT_EQ(collection.AddRecentItem(&file), kResultSuccess);
    }
    // A null stream writes nothing, and answers 0.
    EXPECT_EQ(collection.WriteState(nullptr), kResultSuccess);
    ASSERT_EQ(collection.WriteState(&settings), kResultSuccess);
  }
  // One chunk of the record's tag: two recent items, the category, the item.
  const std::u16string thick = Path("user/Presets/Oils/thick.prs");
  const std::u16string thin = Path("user/Presets/Oils/thin.prs");
  // Four chunks, each with a 4-byte tag and an 8-byte size, then text at two bytes a character
  // plus CR, LF and NUL. The category Oils takes 2 * (4 + 3) = 14 bytes. The path of thin counts
  // twice, as a recent item and as the current one.
  const int64_t text_chunks = 4 * 12 + 2 * (thick.size() + 3) + 2 * (thin.size() + 3) + 2 * (4 + 3) + 2 * (thin.size() + 3);
  ASSERT_EQ(settings.GetLength(), 12 + text_chunks);
  settings.Rewind();
  uint32_t tag = 0;
  int64_t size = 0;
  ASSERT_EQ(settings.ReadUInt32(tag), kResultSuccess);
  ASSERT_EQ(settings.ReadInt64(size), kResultSuccess);
  EXPECT_EQ(tag, 0xFF003706u);
  EXPECT_EQ(size, text_chunks);
  uint32_t first_tag = 0;
  ASSERT_EQ(settings.ReadUInt32(first_tag), kResultSuccess);
  EXPECT_EQ(first_tag, 100u);

  services.stored_id = 0xFF003706u;
  // Skips the outer chunk's 12-byte header, since ReadRecord hands over the payload alone.
  services.stored.assign(reinterpret_cast<const char*>(settings.OwnedBlockData()) + 12, static_cast<size_t>(size));
  {
    CTN3ResourceCollection collection;
    Open(collection, kRecord);
    vCString category;
    vCString item;
    collection.GetName(category);
    collection.GetLabel(item);
    EXPECT_EQ(category, vCString(u"Oils"));
    EXPECT_EQ(item, vCString(thin.c_str()));
    ASSERT_EQ(collection.GetRecentItems()->GetItemCount(), 2);
    // ReadState appends each recent item in the order read, so a record written most recent first
    // comes back in the same order.
    EXPECT_EQ(collection.GetRecentItems()->GetItemAt(0)->GetPath(), vCString(thick.c_str()));
  }
  // A record of only the category's chunk restores the category.
  {
    vCMemFile only;
    // The lookup ignores case, so oils finds the category Oils, but ReadState keeps the text as it
    // was stored.
    ASSERT_EQ(WriteChunkString(&only, 102, vCString(u"oils")), kResultSuccess);
    services.stored.assign(reinterpret_cast<const char*>(only.OwnedBlockData()), static_cast<size_t>(only.GetLength()));
    CTN3ResourceCollection collection;
    Open(collection, kRecord);
    vCString category;
    collection.GetName(category);
    EXPECT_EQ(category, vCString(u"oils"));
  }
}

TEST_F(ResourceCollectionTest, ADamagedStateRecordKeepsWhatCameBeforeTheDamage) {
  FakeCollectionServices services;
  Make("user/Presets/Oils/thick.prs", "OK");
  vCMemFile record;
  ASSERT_EQ(WriteChunkString(&record, 100, vCString(Path("user/Presets/Oils/thick.prs").c_str())), kResultSuccess);
  // The length of the one intact chunk. Each pass cuts the record back to it before writing
  // another damaged header, so the passes do not pile up.
  const int64_t good = record.GetLength();
  // A size near 2^64 would walk backwards for ever; one past the record's
  // end reads what is not there.
  for (const uint64_t bad_size : {~uint64_t{0} - 5, uint64_t{1} << 30, uint64_t{1} << 63}) {
    record.SetLength(good);
    ASSERT_EQ(record.WriteUInt32(102), kResultSuccess);
    ASSERT_EQ(record.WriteUInt64(bad_size), kResultSuccess);
    // These four bytes are needed to reach the size check. ReadState stops quietly when eight
    // bytes or fewer follow a tag; with them there are twelve, so the size is read and refused.
    ASSERT_EQ(record.WriteUInt32(0x0041004F), kResultSuccess);
    services.stored_id = 0xFF003706u;
    services.stored.assign(reinterpret_cast<const char*>(record.OwnedBlockData()), static_cast<size_t>(record.GetLength()));
    CTN3ResourceCollection collection;
    Open(collection, static_cast<int32_t>(0xFF003706u));
    EXPECT_EQ(collection.GetRecentItems()->GetItemCount(), 1) << "size " << bad_size;
    (void)collection.GetRecentItems()->ClearItems();
    // Called directly to see the result for the damage, after the list is cleared so that reading
    // the record again starts from no recent items.
    EXPECT_EQ(collection.ReadState(), kResultHandled) << "size " << bad_size;
  }
}

// The current item and category are kept as text, and both can be empty. Choices that match
// nothing answer success all the same, so the test reads the values back after each step.
TEST_F(ResourceCollectionTest, TheCurrentItemAndCategory) {
  Make("user/Presets/Oils/thick.prs", "OK");
  CTN3ResourceCollection collection;
  Open(collection);
  CTN3ResourceCategory* oils = collection.FindCategoryByName(vCString(u"Oils"));
  vCString text;
  ASSERT_EQ(collection.SetCurrentItem(oils->GetKey(), 0), kResultSuccess);
  collection.GetLabel(text);
  EXPECT_EQ(text, vCString(Path("user/Presets/Oils/thick.prs").c_str()));
  // With 1 only the item is cleared and the category stays; with 0, at the end of the test, both
  // go.
  ASSERT_EQ(collection.ClearCurrentItem(1), kResultSuccess);
  collection.GetLabel(text);
  EXPECT_TRUE(text.IsEmpty());
  collection.GetName(text);
  EXPECT_EQ(text, vCString(u"Oils"));
  // A position past the end leaves no current item and is not an error; the category named by the
  // key stays current.
  ASSERT_EQ(collection.SetCurrentItem(oils->GetKey(), 4), kResultSuccess);
  collection.GetLabel(text);
  EXPECT_TRUE(text.IsEmpty()) << "no such item";
  ASSERT_EQ(collection.SetCurrentCategory(vCString(u"None")), kResultSuccess);
  collection.GetName(text);
  EXPECT_EQ(text, vCString(u"Oils")) << "no such category";
  ASSERT_EQ(collection.ClearCurrentItem(0), kResultSuccess);
  collection.GetName(text);
  EXPECT_TRUE(text.IsEmpty());
}

}  // namespace
