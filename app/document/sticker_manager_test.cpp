/*
 * Runs the sticker manager against real sheet files in a temporary folder, with fakes in place of
 * the program folder, the user interface and the message receivers. A test writes its sheet files
 * first, since the library is scanned when the first message or EnsureLibrary builds it. It then
 * sends messages or calls the manager, and checks the returned codes, the document's sheet list,
 * the placed stickers and what the fakes recorded. The fixture for placing builds on the one for
 * the library: it lists one sheet, puts stickers of it on the front painting and plays the user's
 * menu and dialog choices.
 */
#include "app/document/sticker_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/document/painting_file_test_support.h"
#include "app/document/resource_collection.h"
#include "app/layers/placed_sticker.h"
#include "app/layers/sticker_layer.h"
#include "app/layers/sticker_test_support.h"
#include "framework/core/app_services_test_support.h"
#include "framework/core/file_stream.h"
#include "framework/core/text_list.h"
#include "platform/testing/temp_folder.h"

namespace sticker_manager_test {

using namespace sticker_test;

// Moves the program folder into the test's own tree. SetUp creates that folder empty, so the
// sheets a test finds are those it wrote under the user's folder.
class ProgramIn : public tintora_test::FakeAppServices {
 public:
  explicit ProgramIn(const std::u16string& folder) : folder_(folder.c_str()) {}
  vCString GetProgramFolder() const override { return folder_; }

 private:
  vCString folder_;
};

// What the user interface answers the manager: the per-user folder below the
// test's folder, a file the user "picks", the sheet panes shown.
class FakeServices : public CStickerManagerServices {
 public:
  // Registers itself for as long as it lives. The destructor sets the global pointer to null
  // without looking at who is registered, so two of these must not overlap.
  explicit FakeServices(const std::u16string& user) : user_(user.c_str()) { SetStickerManagerServices(this); }
  ~FakeServices() { SetStickerManagerServices(nullptr); }
  // Names the same "user/" folder below which WriteSheet puts its files; that is how a written
  // file turns up in the library.
  ResultCode GetUserDataFolder(vCFolderRef* folder) override {
    (void)folder->SetPath(user_);
    return kResultSuccess;
  }
  ResultCode ChooseStickerSheetFile(vCFRef* file) override {
    // No picked file plays the user cancelling the dialog, which the manager expects as code 2.
    if (picked.empty()) return kResultHandled;
    (void)file->SetPath(vCString(picked.c_str()));
    return kResultSuccess;
  }
  ResultCode ShowLibraryMenu(CTextList*, vCCmdTarget*) override { return kResultSuccess; }
  ResultCode ExecuteCommand(uint32_t command) override {
    commands.push_back(command);
    return kResultSuccess;
  }
  // The first GUID byte is enough to tell the sheets apart, because the tests give each sheet its
  // own number there.
  void ShowFloatingStickerSheet(const StickerSheetSummary& summary) override { shown.push_back(summary.guid[0]); }
  // Copies the values out, so nothing depends on the list after the call. Both vectors start over
  // each time and describe the latest menu, while the other records here keep growing. The casts
  // let the tests compare with unsigned entry ids.
  ResultCode ShowStickerMenu(CTextList* list, const vCArray<int32_t>& disabled, vCCmdTarget*) override {
    menu.clear();
    off.clear();
    for (int32_t i = 0; i < list->GetCount(); ++i) menu.push_back(static_cast<uint32_t>(list->GetValue(i)));
    for (int32_t i = 0; i < disabled.count; ++i) off.push_back(static_cast<uint32_t>(disabled.data[i]));
    return kResultSuccess;
  }
  ResultCode ShowStickerOpacityPrompt(int32_t percent, int32_t, int32_t, CStickerManager*) override {
    prompted.push_back(percent);
    return kResultSuccess;
  }
  ResultCode ShowStickerColourDialog(const ColourRecord& colour, vCCmdTarget*) override {
    coloured.push_back(colour);
    return kResultSuccess;
  }
  ResultCode ShowStickerShadowEditor(const ShadowSettings& settings, vCCmdTarget*) override {
    shadows.push_back(settings);
    return kResultSuccess;
  }
  ResultCode ExecuteCommandWith(uint32_t command, int64_t parameter) override {
    // Commands with and without a parameter share one list, but parameters grows here alone. The
    // two lists match index for index only while ExecuteCommand has not been called, so a test
    // compares their last entries.
    commands.push_back(command);
    parameters.push_back(parameter);
    return kResultSuccess;
  }

  // Stays set until a test changes it, so importing twice picks the same file twice.
  std::u16string picked;
  std::vector<uint32_t> commands;
  std::vector<uint8_t> shown;
  std::vector<uint32_t> menu;
  std::vector<uint32_t> off;
  std::vector<int32_t> prompted;
  std::vector<ShadowSettings> shadows;
  std::vector<int64_t> parameters;
  std::vector<ColourRecord> coloured;

 private:
  vCString user_;
};

class StickerManagerTest : public painting_test::PaintingFileTest {
 protected:
  void SetUp() override {
    PaintingFileTest::SetUp();
    root_ = tintora_test::MakeTempFolder("stickers");
    ASSERT_FALSE(root_.empty());
    std::filesystem::create_directories(root_ / "program");
    program_ = std::make_unique<ProgramIn>(tintora_test::PathBelow(root_, "program/"));
    services_ = std::make_unique<FakeServices>(tintora_test::PathBelow(root_, "user/"));
    // Made last, when the program folder and the services are already in place. The library is
    // still unbuilt at this point, which leaves a test time to write its files.
    manager_ = new CStickerManager(&documents);
  }
  // The manager goes first, while the services, the folder and the base fixture's documents it
  // points to still exist.
  void TearDown() override {
    // Documents go before the manager in the program too; the order must not matter.
    manager_->destroy(1);
    services_.reset();
    program_.reset();
    std::filesystem::remove_all(root_);
    PaintingFileTest::TearDown();
  }

  // A sheet file in the user's category folder, of one 8 x 8 sticker.
  std::string WriteSheet(const std::string& category, const std::string& name, uint8_t guid, CPixel colour) {
    CStickerSheet* sheet = MakeSheet({{8, 8}}, guid, colour);
    // The preview is written with the sheet, so the library can show a picture from the summary
    // alone, before any sticker is read.
    sheet->SetPreview(SolidImage(4, 4, colour));
    vCMemFile file;
    EXPECT_EQ(sheet->Write(&file, 1), kResultSuccess);
    // Gives back the test's own use once the bytes are in the stream. The library later makes its
    // own object from the file.
    sheet->Release();
    // "Animals" and "Cats" give user/Resources/Stickers/Animals/Cats.stk. The folder part has to
    // agree with the kStickerFolderText entry of strings_, or the collection looks elsewhere.
    const std::string relative = "user/Resources/Stickers/" + category + "/" + name + ".stk";
    const std::vector<uint8_t> bytes = StreamBytes(file);
    // Built from a pair of iterators, so zero bytes inside the sheet do not cut the content short.
    tintora_test::MakeFileBelow(root_, relative, std::string(bytes.begin(), bytes.end()));
    return relative;
  }
  vCFRef FileOf(const std::string& relative) { return vCFRef(vCString(tintora_test::PathBelow(root_, relative).c_str())); }
  int32_t Sent(document_test::Receiver& to, uint32_t message) { return static_cast<int32_t>(to.Of(message).size()); }
  // Counts since the log was last cleared. A test interested in one step empties backbone.seen
  // just before it.
  int32_t SentToBackbone(uint32_t message) {
    return static_cast<int32_t>(backbone.Messages(message).size());
  }

  // As a member this is set up before SetUp makes the manager and outlives TearDown, so the texts
  // are there for the manager's whole life.
  StickerStrings strings_{{{kStickerFolderText, u"Resources:Stickers|Stickers"},
                           {kStickerResourceFoldersText, u"Resources:Default Resources|Resources"},
                           {kStickerStringsMissingText, u"The sticker folders are not named."}}};
  std::filesystem::path root_;
  std::unique_ptr<ProgramIn> program_;
  std::unique_ptr<FakeServices> services_;
  // A plain pointer, because the object is ended through destroy(1) in TearDown and not by a smart
  // pointer.
  CStickerManager* manager_ = nullptr;
};

TEST_F(StickerManagerTest, TheLibraryListsTheSheetFilesOfTheCategoriesAndAnswersForThem) {
  WriteSheet("Animals", "Cats", 1, 0xFFFF0000u);
  WriteSheet("Animals", "Dogs", 2, 0xFF00FF00u);
  WriteSheet("Plants", "Ferns", 1, 0xFF0000FFu);  // the GUID of "Cats" again
  // The item check lets a file pass that is not longer than the sheet header, so the junk must be
  // long enough for its start to be compared and refused.
  tintora_test::MakeFileBelow(root_, "user/Resources/Stickers/Plants/notes.stk", std::string(200, 'x'));

  StickerSheetQuery count;
  // The first message the manager gets, so it also builds the library. The count is three: Cats,
  // Dogs and Ferns, without the junk file.
  ASSERT_EQ(document_test::Send(*manager_, sticker_msg::kLibraryCount, &count, 0), kResultSuccess);
  ASSERT_EQ(count.sheetIndex, 3);
  ASSERT_NE(manager_->GetCollection(), nullptr);
  // A second sheet of a GUID is listed, told of, and found after the first.
  EXPECT_EQ(Sent(ui, sticker_msg::kDuplicateGuid), 1);
  CStickerSheet* cats = manager_->GetLibrarySheet(0);
  EXPECT_EQ(cats->GetDisplayName(), vCString(u"Cats"));
  EXPECT_EQ(cats->GetCategoryName(), vCString(u"Animals"));
  EXPECT_EQ(manager_->GetLibrarySheet(2)->GetDisplayName(), vCString(u"Ferns"));
  EXPECT_EQ(manager_->FindSheet(cats->GetGuid()), cats);
  // The path differs from the written Animals/Dogs.stk in case alone, and still has to match.
  EXPECT_EQ(manager_->FindSheetByFile(FileOf("user/Resources/Stickers/ANIMALS/dogs.stk")), manager_->GetLibrarySheet(1));
  EXPECT_EQ(manager_->IndexOfSheet(manager_->GetLibrarySheet(1)), 1);
  // Listed from their summaries: size and preview, stickers on first use.
  EXPECT_EQ(cats->IsLoaded(), 0);
  // This is the size of the sheet, not of its 8 x 8 sticker, and it is known although nothing but
  // the summary has been read.
  EXPECT_EQ(cats->GetSize(), (Point{200, 100}));
  ASSERT_NE(cats->GetPreview(), nullptr);

  StickerSheetQuery info;
  // The GUID stays zero, and that makes the manager go by the index.
  info.sheetIndex = 1;
  ASSERT_EQ(document_test::Send(*manager_, sticker_msg::kSheetInfo, &info, 0), kResultSuccess);
  EXPECT_EQ(info.displayName, vCString(u"Dogs"));
  EXPECT_EQ(info.categoryName, vCString(u"Animals"));
  EXPECT_EQ(info.guid[0], 2);
  StickerSheetQuery byGuid;
  // The whole GUID has to match: the test's number first, then the 1, 2, 3 that follow it in the
  // sheets made here. Being non-zero, it takes precedence over the index.
  byGuid.guid[0] = 2;
  byGuid.guid[1] = 1;
  byGuid.guid[2] = 2;
  byGuid.guid[3] = 3;
  ASSERT_EQ(document_test::Send(*manager_, sticker_msg::kGetSheet, &byGuid, 0), kResultSuccess);
  ASSERT_EQ(byGuid.sheet, manager_->GetLibrarySheet(1));
  // Asking for the sheet itself counts as a first use, so its stickers are read now.
  EXPECT_EQ(byGuid.sheet->IsLoaded(), 1);
  EXPECT_NE(byGuid.sheet->GetStickerAt(0), nullptr);

  // A sheet the user picks from the menu shows in its pane and is used last.
  CTN3ResourceCollection* collection = manager_->GetCollection();
  const int32_t animals = collection->FindCategoryByName(vCString(u"Animals"))->GetKey();
  // The sub-menu's id is the category's key plus 100. Value 101 brings up Dogs, the second sheet
  // of the category, whose first GUID byte is 2.
  ASSERT_EQ(manager_->OnMenuCommand(animals + 100, 101, -1, -1), kResultHandled);
  EXPECT_EQ(services_->shown, std::vector<uint8_t>{2});
  EXPECT_EQ(collection->GetRecentItems()->GetItemCount(), 1);
  // The fixed entries run their commands.
  ASSERT_EQ(manager_->OnMenuCommand(kStickerLibraryMenuList, 0xB2DFA11C, -1, -1), kResultHandled);
  EXPECT_EQ(services_->commands, std::vector<uint32_t>{0xB2DFA11Cu});
}

TEST_F(StickerManagerTest, ARebuildPutsTheNewSheetInThePlaceOfTheOneInUseWhichLivesOnWithItsUsers) {
  WriteSheet("Animals", "Cats", 1, 0xFFFF0000u);
  manager_->EnsureLibrary();
  CStickerSheet* old = manager_->GetLibrarySheet(0);
  ASSERT_NE(old, nullptr);
  // Puts the sheet into the front document's list, which adds a second use to the library's.
  ASSERT_EQ(document_test::Send(*manager_, sticker_msg::kUseSheet, old, 1), kResultSuccess);
  ASSERT_EQ(Front()->GetStickerSheetAt(0), old);
  // A placed sticker and an open dialog (say) hold it too.
  PlacedSticker placed;
  placed.placement.sheet.Reset(old);
  // One use each for the library, the document's list and the placed sticker.
  EXPECT_EQ(old->GetUseCount(), 3);

  backbone.seen.clear();
  ASSERT_EQ(document_test::SendValue(*manager_, sticker_msg::kRebuildLibrary, 0, 1), kResultSuccess);
  CStickerSheet* fresh = manager_->GetLibrarySheet(0);
  ASSERT_NE(fresh, old);
  EXPECT_TRUE(fresh->SameGuid(old->GetGuid()));
  EXPECT_EQ(Front()->GetStickerSheetAt(0), fresh);
  // A sheet that is merely listed stays unread, but this one took the place of a sheet in use and
  // so must have its stickers ready.
  EXPECT_EQ(fresh->IsLoaded(), 1);
  EXPECT_EQ(SentToBackbone(sticker_msg::kReplaceSheet), 1);
  EXPECT_EQ(SentToBackbone(sticker_msg::kRenderStickers), 1);
  // Only the placed sticker holds the old sheet now; it goes with it.
  EXPECT_EQ(old->GetUseCount(), 1);
  // This gives up the last use of the old sheet, so the pointer old must not be followed from here
  // on.
  placed.placement.sheet.Reset(fresh);

  // Removing a library file's sheet leaves the painting's use of it alone.
  const vCFRef file = fresh->GetFile();
  ASSERT_EQ(manager_->RemoveSheetByFile(&file), kResultSuccess);
  EXPECT_EQ(manager_->GetLibraryCount(), 0);
  EXPECT_EQ(Front()->GetStickerSheetAt(0), fresh);
  // The library's use is gone; the document's list and the placed sticker keep one each.
  EXPECT_EQ(fresh->GetUseCount(), 2);
}

TEST_F(StickerManagerTest, PaintingsSaveTheirSheetsAndReadThemBackPreferringTheLibrarysAndOtherPaintings) {
  WriteSheet("Animals", "Cats", 1, 0xFFFF0000u);
  manager_->EnsureLibrary();
  CStickerSheet* library = manager_->GetLibrarySheet(0);
  auto* own = new CStickerSheet();
  ASSERT_EQ(own->SetFromImage(SolidImage(12, 6, 0xFF405060u)), kResultSuccess);
  ASSERT_EQ(Front()->AddStickerSheet(library), kResultSuccess);
  ASSERT_EQ(Front()->AddStickerSheet(own), kResultSuccess);

  const std::vector<uint8_t> bytes = Written(kSaveFull);
  const std::vector<painting_test::Chunk> chunks = painting_test::Chunks(bytes, painting_test::HeadLength(true));
  // Both sheets belong in a single chunk, as two records inside it, and not in a chunk apiece.
  int32_t sheetChunks = 0;
  for (const auto& chunk : chunks) sheetChunks += chunk.tag == painting_tag::kTagStickerSheets ? 1 : 0;
  EXPECT_EQ(sheetChunks, 1);

  // Into a second painting: the library's sheet is the library's object, the
  // painting's own sheet is read as a sheet of its GUID.
  ASSERT_EQ(documents.NewDocument(), kResultSuccess);
  CDocument* second = Front();
  vCMemFile file;
  LoadStream(file, bytes);
  CProjectInfo description;
  ASSERT_EQ(ReadPaintingStream(&file, vCString(u"Study"), file.GetLength(), &description, second->canvas),
            kResultSuccess);
  ASSERT_EQ(second->stickerSheets.GetCount(), 2);
  EXPECT_EQ(second->GetStickerSheetAt(0), library);
  CStickerSheet* read = second->GetStickerSheetAt(1);
  // The first painting still holds own, yet reading makes a new object: a record is matched
  // against the document being read and the library, not against other open paintings.
  EXPECT_NE(read, own);
  EXPECT_TRUE(read->SameGuid(own->GetGuid()));
  EXPECT_EQ(read->GetMaxStickerSize(), (Point{12, 6}));

  // A placed sticker of the first painting's own sheet, read into a third,
  // finds that sheet, and the third painting then saves it too.
  ASSERT_EQ(documents.NewDocument(), kResultSuccess);
  CDocument* third = Front();
  // The first painting's own and the second's read share this GUID. The search goes through the
  // documents in order and meets the second painting's sheet first. The sheet found is then added
  // to the list passed in.
  EXPECT_EQ(manager_->FindSheetForPainting(own->GetGuid(), &third->stickerSheets), read);
  EXPECT_EQ(third->HoldsStickerSheet(read), 1);

  // Setting a painting up releases its own sheets, not the others'.
  ASSERT_EQ(document_test::Send(*manager_, sticker_msg::kNewProject, &third->projectInfo, 1), kResultSuccess);
  EXPECT_EQ(third->stickerSheets.GetCount(), 0);
  EXPECT_EQ(second->stickerSheets.GetCount(), 2);
  // Gives back the use that came with creating the sheet; the first painting's list has its own.
  own->Release();
}

TEST_F(StickerManagerTest, AnImportedSheetFileJoinsItsCategoryAndFailuresAreShown) {
  WriteSheet("Animals", "Cats", 1, 0xFFFF0000u);
  manager_->EnsureLibrary();
  const int32_t animals = manager_->GetCollection()->FindCategoryByName(vCString(u"Animals"))->GetKey();
  // No category has this key, so the call fails before the user is asked for a file.
  EXPECT_EQ(manager_->ImportSheetFile(animals + 999), kResultCreateFailed);
  // Cancelled: nothing.
  EXPECT_EQ(manager_->ImportSheetFile(animals), kResultSuccess);
  EXPECT_EQ(manager_->GetLibraryCount(), 1);

  CStickerSheet* sheet = MakeSheet({{5, 5}}, 7);
  vCMemFile bytes;
  ASSERT_EQ(sheet->Write(&bytes, 1), kResultSuccess);
  sheet->Release();
  const std::vector<uint8_t> content = StreamBytes(bytes);
  tintora_test::MakeFileBelow(root_, "elsewhere/Birds.stk", std::string(content.begin(), content.end()));
  services_->picked = tintora_test::PathBelow(root_, "elsewhere/Birds.stk");
  // Empties the record of message boxes, so the count at the end covers the three imports below.
  plat::HeadlessDialogs::Reset();
  ASSERT_EQ(manager_->ImportSheetFile(animals), kResultSuccess);
  EXPECT_TRUE(std::filesystem::exists(root_ / "user/Resources/Stickers/Animals/Birds.stk"));
  ASSERT_EQ(manager_->GetLibraryCount(), 2);
  // Cats was there first, so the imported sheet follows at index 1.
  EXPECT_EQ(manager_->GetLibrarySheet(1)->GetGuid()[0], 7);
  EXPECT_EQ(Sent(ui, sticker_msg::kCategoryAdded), 1);
  // Again: the category holds it already; a file that is no sheet.
  ASSERT_EQ(manager_->ImportSheetFile(animals), kResultSuccess);
  tintora_test::MakeFileBelow(root_, "elsewhere/Notes.stk", std::string(100, 'n'));
  services_->picked = tintora_test::PathBelow(root_, "elsewhere/Notes.stk");
  ASSERT_EQ(manager_->ImportSheetFile(animals), kResultSuccess);
  // Both refused imports return success, so the boxes are what tells them apart from a good one:
  // one for the file the category already holds, one for the file that is no sheet. The import
  // that worked showed none.
  EXPECT_EQ(plat::HeadlessDialogs::MessageBoxes().size(), 2u);
  EXPECT_EQ(manager_->GetLibraryCount(), 2);
}

TEST_F(StickerManagerTest, WithoutTheFolderNamesThereIsNoCollectionAndTheUserIsTold) {
  vCStringTable* table = GetGlobalStringTable();
  // The manager takes this text as no folder name at all, so it opens no collection.
  ASSERT_EQ(table->SetString(kStickerFolderText, vCString(u"%%String Table Error")), kResultSuccess);
  plat::HeadlessDialogs::Reset();
  manager_->EnsureLibrary();
  EXPECT_EQ(manager_->GetCollection(), nullptr);
  EXPECT_EQ(manager_->GetLibraryCount(), 0);
  EXPECT_EQ(plat::HeadlessDialogs::MessageBoxes().size(), 1u);
  // The library counts as built although it is empty. Otherwise each later message would try again
  // and show the box again.
  EXPECT_EQ(manager_->IsLibraryBuilt(), 1);
}

// Places stickers of a sheet of the library on the front painting.
class StickerPlacingTest : public StickerManagerTest {
 protected:
  void SetUp() override {
    StickerManagerTest::SetUp();
    // Must come before EnsureLibrary, which scans the folders. As the one sheet listed it has
    // index 0, which Place relies on.
    WriteSheet("Shapes", "Dots", 7, 0xFFFF0000u);
    manager_->EnsureLibrary();
    ASSERT_EQ(1, manager_->GetLibraryCount());
  }
  ResultCode Place(float x, float y, int32_t shadow = 0) {
    // Starts from a fresh query, so neither a GUID nor a spot left by an earlier placing carries
    // over. The query is a member because the manager writes the chosen spot back into it.
    query_ = StickerSheetQuery{};
    query_.sheetIndex = 0;
    query_.stickerIndex = 0;
    query_.x = x;
    query_.y = y;
    query_.shadow = shadow;
    return document_test::Send(*manager_, sticker_msg::kPlaceSticker, &query_, 0);
  }
  // Null while the current layer is of another kind.
  CStickerLayer* Stickers() { return dynamic_cast<CStickerLayer*>(Layers().GetCurrentLayer()); }
  // Opens the menu and so makes this sticker the one that a following Choose acts on. The message
  // carries the record in its word form, hence the conversion. The new index equals the old one,
  // which asks for no restacking.
  void Menu(int32_t sticker) {
    StickerEditRecord record;
    record.layerIndex = Layers().GetCurrentIndex();
    record.stickerIndex = sticker;
    record.newIndex = sticker;
    StickerPlacementRecord words;
    record.ToWords(&words);
    ASSERT_EQ(kResultSuccess, document_test::Send(*manager_, sticker_msg::kStickerMenu, &words, 0));
  }
  ResultCode Choose(uint32_t entry) {
    // Passes -1 for layer and sticker, as the pop-up does not know them; the manager uses those it
    // noted when the menu was opened. Call Menu first.
    return manager_->OnMenuCommand(kPlacedStickerMenu, static_cast<int32_t>(entry), -1, -1);
  }
  StickerSheetQuery query_;
};

TEST_F(StickerPlacingTest, PlacingOnAPaintLayerAddsAStickerLayerAndARandomSpotIsKept) {
  ASSERT_EQ(kLayerTypePaint, Layers().GetCurrentLayer()->layerType);
  // The -10000 in x alone asks for a random spot, so the y given here is not used.
  ASSERT_EQ(kResultSuccess, Place(-10000.0f, 0.0f, 1));
  CStickerLayer* layer = Stickers();
  ASSERT_NE(nullptr, layer);
  ASSERT_EQ(1, layer->GetPlacedCount());
  const StickerPlacement& p = layer->GetPlacedSticker(0)->placement;
  // The spot chosen goes back into the query, for a script to replay.
  EXPECT_EQ(query_.x, p.positionX);
  EXPECT_EQ(query_.y, p.positionY);
  // With these factors x must lie from 112 to 152.
  EXPECT_GE(p.positionX, 0.7f * 160.0f);
  EXPECT_LE(p.positionX, 0.95f * 160.0f);
  // The shadow flag gives black at alpha 0x80, about half opaque.
  EXPECT_EQ(0x80000000u, p.shadowColour);
  EXPECT_FLOAT_EQ(8.0f, p.baseSize);
  // Placing also enters the sheet in the painting's list, without which the painting would be
  // saved without it.
  EXPECT_EQ(1, Front()->stickerSheets.Holds(p.sheet.Get()));
  // A second one lands on the same layer, at the place asked for.
  ASSERT_EQ(kResultSuccess, Place(40.0f, 30.0f));
  EXPECT_EQ(layer, Stickers());
  ASSERT_EQ(2, layer->GetPlacedCount());
  EXPECT_EQ(0u, layer->GetPlacedSticker(1)->placement.shadowColour);
  // The library has a single sheet, so index 5 finds none.
  query_.sheetIndex = 5;
  EXPECT_EQ(kResultBadParameter, document_test::Send(*manager_, sticker_msg::kPlaceSticker, &query_, 0));
}

TEST_F(StickerPlacingTest, TheMenuOfAPlacedStickerOffersWhatItsPlaceAllows) {
  ASSERT_EQ(kResultSuccess, Place(40.0f, 30.0f));
  Menu(0);
  // The only sticker: no stacking entries; deleting it deletes the layer.
  EXPECT_EQ(7u, services_->menu.size());
  EXPECT_TRUE(services_->off.empty());
  EXPECT_EQ(kResultHandled, Choose(0xB2D0602Au));
  ASSERT_FALSE(services_->commands.empty());
  // With one sticker left the choice becomes a command to delete the layer, and the layer's index
  // goes along as its parameter.
  EXPECT_EQ(0xB2DFA1A2u, services_->commands.back());
  EXPECT_EQ(Layers().GetCurrentIndex(), services_->parameters.back());

  ASSERT_EQ(kResultSuccess, Place(60.0f, 30.0f));
  Menu(0);
  // A second sticker brings six more entries, 7 + 6 = 13, for changing the stacking order.
  EXPECT_EQ(13u, services_->menu.size());
  // Sticker 0 lies at the bottom, so the two entries that move it down are disabled. For sticker
  // 1, at the top, it is the other two.
  EXPECT_EQ((std::vector<uint32_t>{0xB2D06030u, 0xB2D06032u}), services_->off);
  Menu(1);
  EXPECT_EQ((std::vector<uint32_t>{0xB2D0602Fu, 0xB2D06031u}), services_->off);
  // Bring the top one to the back: the layer clamps the new place.
  EXPECT_EQ(kResultHandled, Choose(0xB2D06030u));
  // The sticker at x = 60 was at index 1 and is now at 0, which moves the one at x = 40 up to 1.
  // Deleting index 1 below therefore leaves the sticker at 60.
  EXPECT_FLOAT_EQ(60.0f, Stickers()->GetPlacedSticker(0)->placement.positionX);
  // Deleting one of two takes the sticker alone.
  Menu(1);
  EXPECT_EQ(kResultHandled, Choose(0xB2D0602Au));
  ASSERT_EQ(1, Stickers()->GetPlacedCount());
  EXPECT_FLOAT_EQ(60.0f, Stickers()->GetPlacedSticker(0)->placement.positionX);
}

TEST_F(StickerPlacingTest, TheOpacityPromptKeepsItsAnswerToAPercent) {
  ASSERT_EQ(kResultSuccess, Place(40.0f, 30.0f));
  Menu(0);
  EXPECT_EQ(kResultHandled, Choose(0xB2D0602Eu));
  // A new sticker is fully opaque, and its opacity of 1.0 is shown as 100 percent.
  EXPECT_EQ((std::vector<int32_t>{100}), services_->prompted);
  struct Case {
    const char16_t* typed;
    float opacity;
  };
  // The prompt is not reopened between the answers: the manager remembers which sticker it was
  // opened on. 150 is cut to 100 and gives 1.0, -5 is raised to 0, and 40 gives 0.4.
  for (const Case c : {Case{u"150", 1.0f}, Case{u"-5", 0.0f}, Case{u"40", 0.4f}}) {
    ASSERT_EQ(kResultSuccess, manager_->AnswerOpacityPrompt(vCString(c.typed)));
    EXPECT_FLOAT_EQ(c.opacity, Stickers()->GetPlacedSticker(0)->placement.opacity);
  }
}

TEST_F(StickerPlacingTest, TheShadowEditorStartsFromTheStickersShadowAndItsAnswerIsKeptToItsRanges) {
  ASSERT_EQ(kResultSuccess, Place(40.0f, 30.0f, 1));
  Menu(0);
  EXPECT_EQ(kResultHandled, Choose(0xB2D0602Du));
  ASSERT_EQ(1u, services_->shadows.size());
  // Refers into the recorded list, so the editor must not be opened again while this is in use; a
  // growing vector may move its entries.
  const ShadowSettings& shown = services_->shadows[0];
  EXPECT_EQ(1, shown.on);
  // The stored colour 0x80000000 is split for the editor: an opaque colour, and the alpha 0x80 as
  // the opacity 128 / 255.
  EXPECT_EQ(0xFF000000u, shown.colour);
  EXPECT_NEAR(shown.opacity, 128.0f / 255.0f, 1e-6f);
  EXPECT_FLOAT_EQ(4.0f, shown.radius);
  EXPECT_EQ(2, shown.offsetX);

  ShadowSettings edited;
  edited.colour = 0xFF102030u;
  edited.opacity = 0.25f;
  edited.radius = 80.0f;
  edited.offsetX = 50;
  edited.offsetY = -50;
  ASSERT_EQ(kResultSuccess, document_test::Send(*manager_, sticker_msg::kShadowAnswer, &edited, 1));
  const StickerPlacement& p = Stickers()->GetPlacedSticker(0)->placement;
  // The opacity goes back into the alpha byte: 0.25 * 255 = 63.75, rounded to 64 or 0x40, before
  // the colour's 102030.
  EXPECT_EQ(0x40102030u, p.shadowColour);
  // The radius of 80 is cut to 50, and the offsets of 50 and -50 to 20 and -20.
  EXPECT_FLOAT_EQ(50.0f, p.shadowRadius);
  EXPECT_EQ(20, p.shadowOffsetX);
  EXPECT_EQ(-20, p.shadowOffsetY);
  // Switched off, the sticker casts none.
  edited.on = 0;
  ASSERT_EQ(kResultSuccess, document_test::Send(*manager_, sticker_msg::kShadowAnswer, &edited, 1));
  EXPECT_EQ(0u, Stickers()->GetPlacedSticker(0)->placement.shadowColour);
}

TEST_F(StickerPlacingTest, ThePanesGetTheSheetsPicturesOnTheirBackground) {
  CImage cell(20, 20);
  StickerSheetQuery query;
  query.sheetIndex = 0;
  query.stickerIndex = 0;
  query.rendered = 1;
  query.target = &cell;
  query.background = 0xFFFFFFFFu;
  ASSERT_EQ(kResultSuccess, document_test::Send(*manager_, sticker_msg::kDrawSheet, &query, 0));
  // The query named the sheet by index; the answer fills in its GUID.
  EXPECT_EQ(7, query.guid[0]);
  CImNav nav(&cell);
  EXPECT_EQ(0xFFFF0000u, nav.GetRow(10)[10]);
  // Laid on the white background: nothing is left transparent.
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 20; ++x) EXPECT_EQ(0xFFu, nav.GetRow(y)[x] >> 24) << x << "," << y;
  // A sheet the library lacks clears the picture.
  query = StickerSheetQuery{};
  query.guid[0] = 99;
  query.target = &cell;
  // A sheet that is not found is no failure here. The picture is cleared to transparent, so a pane
  // does not go on showing the sheet it drew before.
  ASSERT_EQ(kResultSuccess, document_test::Send(*manager_, sticker_msg::kDrawSheet, &query, 0));
  EXPECT_EQ(0u, nav.GetRow(10)[10]);
}

TEST_F(StickerPlacingTest, TheColourDialogStartsFromTheShiftsAndItsAnswerSetsThem) {
  ASSERT_EQ(kResultSuccess, Place(40.0f, 30.0f));
  Menu(0);
  EXPECT_EQ(kResultHandled, Choose(0xB2D0602Cu));
  ASSERT_EQ(1u, services_->coloured.size());
  // No shifts: hue 0, saturation and value 0.5.
  const ColourRecord shown = services_->coloured[0];
  EXPECT_FLOAT_EQ(0.0f, shown.hue);
  EXPECT_FLOAT_EQ(0.5f, shown.red);
  EXPECT_FLOAT_EQ(0.25f, shown.green);
  EXPECT_FLOAT_EQ(0.25f, shown.blue);
  ColourRecord answer = shown;
  // Confirming the colour unchanged must change nothing: 0.5 - 0.5 = 0 for both shifts.
  ASSERT_EQ(kResultSuccess, document_test::Send(*manager_, sticker_msg::kColourAnswer, &answer, 1));
  // The reference is read again after the second answer, so the test counts on the sticker being
  // changed in place.
  const StickerPlacement& p = Stickers()->GetPlacedSticker(0)->placement;
  EXPECT_FLOAT_EQ(0.0f, p.hueShift);
  EXPECT_FLOAT_EQ(0.0f, p.lightnessShift);
  EXPECT_FLOAT_EQ(0.0f, p.saturationShift);
  // A fully saturated, bright green: hue a third, both shifts a half.
  SetColourRGB(answer, 0.0f, 1.0f, 0.0f);
  ASSERT_EQ(kResultSuccess, document_test::Send(*manager_, sticker_msg::kColourAnswer, &answer, 1));
  EXPECT_NEAR(1.0f / 3.0f, p.hueShift, 1e-5);
  EXPECT_FLOAT_EQ(0.5f, p.lightnessShift);
  EXPECT_FLOAT_EQ(0.5f, p.saturationShift);
}

}  // namespace sticker_manager_test
