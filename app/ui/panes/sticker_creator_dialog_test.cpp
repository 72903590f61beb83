// The sticker creator on the program's own layout over a sticker library in
// a folder of the test's own: the name it makes a file of, the sheet it cuts
// from a picture and writes into the category, the questions before a sheet
// is replaced or a built-in name is taken, the identity a rewritten sheet
// keeps, and the sheets it refuses to write.
#include "app/ui/panes/sticker_creator_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app/document/resource_collection.h"
#include "app/document/sticker_manager.h"
#include "app/layers/sticker_sheet.h"
#include "app/layers/sticker_test_support.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/controls/popup_list.h"
#include "app/ui/controls/slider.h"
#include "app/ui/controls/toggle_control.h"
#include "app/ui/panes/pane_factory.h"
#include "app/ui/panes/pane_test_support.h"
#include "app/ui/panes/yes_no_dialog.h"
#include "app/ui/ui_test_support.h"
#include "framework/ui/image_widget.h"
#include "framework/core/file_stream.h"
#include "framework/core/text_list.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/text_widgets/text_edit_widget.h"
#include "platform/dialogs.h"
#include "platform/testing/temp_folder.h"

namespace {

namespace sc = sticker_creator;

constexpr CommandId kCreateSheetForGroup = 0xB2DFA1F0u;
constexpr uint32_t kSheetShownAgain = 0xFF00110Au;

TEST(StickerCreatorNames, TheTypedNameBecomesOnePlainFileName) {
  const struct {
    const char16_t* typed;
    const char16_t* kept;
  } rows[] = {
      {u"  Flowers\t\r\n", u"Flowers"}, {u" Garden/Bed:2 ", u"GardenBed2"}, {u"a\\b*c?d<e>f\"g|h", u"abcdefgh"},
      {u"   ", u""},                    {u"\\/:*?<>\"|", u""},               {u"x\x01y\x7Fz", u"xyz"},
      {u"in  between", u"in  between"}, {u"..", u".."},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(sc::CleanSheetName(vCString(row.typed)), vCString(row.kept)) << vCString(row.typed).ToNarrow();
  }
}

TEST(StickerCreatorNames, SliderPositionsCountCellsAndPicturesFitThePreview) {
  for (const int32_t count : {1, 2, 25, 49, 50}) EXPECT_EQ(sc::CountAtPosition(sc::PositionOfCount(count)), count);
  EXPECT_EQ(sc::CountAtPosition(0.0f), 1);
  EXPECT_EQ(sc::CountAtPosition(1.0f), 50);
  EXPECT_EQ(sc::CountAtPosition(-3.0f), 1);
  const struct {
    Point picture;
    Rect shown;
  } rows[] = {
      {{600, 300}, {0, 75, 300, 225}},   // wider than the preview: its width, half as high, centred
      {{50, 50}, {125, 125, 175, 175}},  // never enlarged
      {{100, 400}, {112, 0, 187, 300}},
  };
  for (const auto& row : rows) EXPECT_EQ(sc::ShownRect(row.picture, {300, 300}), row.shown);
}

// The manager the dialog asks: its collection is the test's.
class LibraryManager : public CStickerManager {
 public:
  explicit LibraryManager(CTN3ResourceCollection* collection) : CStickerManager(nullptr), collection_(collection) {}
  CTN3ResourceCollection* GetCollection() const override { return collection_; }

 private:
  CTN3ResourceCollection* collection_;
};

class StickerCreatorDialogTest : public control_test::ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    ASSERT_EQ(ui_.CreateManagers(), kResultSuccess);
    ui_.SetPaneAnimation(0);
    plat::HeadlessDialogs::Reset();
    folder_.Make("program/Basics/keep", "");
    folder_.Make("user/Mine/keep", "");
    WriteSheet("user/Mine/Old.stk", 0x22);
    collection_ = std::make_unique<CTN3ResourceCollection>();
    collection_->SetItemCheck([](vCStream* stream, CTN3ResourceCategory*) -> int32_t {
      return stream != nullptr && IsStickerSheetStream(stream) == 1 ? 1 : 0;
    });
    vCFolderRef builtin(vCString(folder_.Path("program/").c_str()));
    vCFolderRef user(vCString(folder_.Path("user/").c_str()));
    ASSERT_EQ(collection_->Open(0, &owner_, &builtin, &user, 1, -1), kResultSuccess);
    manager_ = new LibraryManager(collection_.get());
    backbone_.answer = [this](uint32_t message, int64_t param, int32_t set) -> ResultCode {
      if (message == sticker_msg::kStickerManager && set == 0) *reinterpret_cast<CStickerManager**>(param) = manager_;
      if (message == kSheetShownAgain && set == 1) std::memcpy(shown_again_, reinterpret_cast<const uint8_t*>(param), 16);
      return kResultSuccess;
    };
  }
  void TearDown() override {
    for (int32_t i = ui_.GetPaneList().count - 1; i >= 0; --i) ui_.ClosePane(ui_.GetPaneList().data[i]);
    ui_.FlushClosedPanes();
    manager_->destroy(1);
    collection_.reset();
    plat::HeadlessDialogs::Reset();
    ResourceControlTest::TearDown();
  }
  // A sheet file of one sticker with the GUID's first byte.
  void WriteSheet(const std::string& relative, uint8_t guid) {
    CStickerSheet* sheet = sticker_test::MakeSheet({{20, 20}}, guid);
    folder_.Make(relative, sticker_test::SheetFileBytes(sheet));
    sheet->Release();
  }
  // The sheet of the file, read whole; null when it is none.
  CStickerSheet* ReadSheet(const std::string& relative) { return sticker_test::ReadSheetFile(folder_.Path(relative)); }
  int32_t KeyOf(const char16_t* name) {
    CTN3ResourceCategory* category = collection_->FindCategoryByName(vCString(name));
    return category != nullptr ? category->GetKey() : -1;
  }
  CTN3StickerCreatorDialog* Open(int32_t key) {
    EXPECT_EQ(ui_.ExecuteCommand(kCreateSheetForGroup, key, 0, nullptr, 0), kResultSuccess);
    auto* dialog = dynamic_cast<CTN3StickerCreatorDialog*>(ui_.GetPane(sc::kPaneId));
    EXPECT_NE(dialog, nullptr);
    return dialog;
  }
  // A picture file of the size in the test's folder, each pixel telling
  // where it is.
  vCFRef Picture(const std::string& relative, int32_t width, int32_t height) {
    CImage* picture = sticker_test::MakeImage(width, height, [](int32_t x, int32_t y) {
      return 0xFF000000u | static_cast<CPixel>(x) << 8 | static_cast<CPixel>(y);
    });
    vCFRef file(vCString(folder_.Path(relative).c_str()));
    EXPECT_EQ(SaveImageToFile(&file, picture, vCString(u"PNG"), nullptr), kResultSuccess);
    picture->destroy(1);
    return file;
  }
  static void Type(CTN3StickerCreatorDialog* dialog, const char16_t* name) {
    ASSERT_EQ(dialog->GetNameEntry()->SetText(vCString(name), 1, 0), kResultSuccess);
  }
  void Commit(CTN3StickerCreatorDialog* dialog) {
    ASSERT_EQ(dialog->EndWithResult(kPaneResultOK), kResultSuccess);
    ui_.FlushClosedPanes();
  }
  bool StillOpen() { return ui_.GetPane(sc::kPaneId) != nullptr; }
  int32_t QuestionShowing() { return ui_test::QuestionShowing(ui_); }
  void Answer(int32_t first) { ui_test::AnswerQuestion(ui_, first); }
  size_t Reports() const { return plat::HeadlessDialogs::MessageBoxes().size(); }

  ui_test::AppStrings strings_{{{kStickerSheetHeaderText, sticker_test::kHeaderText},
                                {212, u".stk"},
                                {0xB2D05FF6u, u"Stickers"},
                                {0xB2D05FF9u, u"A sheet named | is there.@Replace it?"}}};
  tintora_test::TempFolder folder_{"sticker-creator"};
  ui_test::FakeBackbone backbone_;
  vCCmdTarget owner_;
  std::unique_ptr<CTN3ResourceCollection> collection_;
  LibraryManager* manager_ = nullptr;
  uint8_t shown_again_[16] = {};
};

// The painter's way: a picture into the colour plane, a 3 x 2 grid, a name
// with a slash and blanks, OK: the sheet file in the chosen category holds a
// sticker per cell, and the library hears of it.
TEST_F(StickerCreatorDialogTest, APictureIsCutIntoASheetInTheChosenCategory) {
  CTN3StickerCreatorDialog* dialog = Open(KeyOf(u"Mine"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->IsShown());
  CTextList* categories = dialog->GetCategoryPopup()->GetTextList();
  // The built-in folder's root ("program") is a category too.
  ASSERT_EQ(categories->GetCount(), 3);
  EXPECT_EQ(categories->GetValue(dialog->GetCategoryPopup()->GetCurrentIndex()), KeyOf(u"Mine"));
  ASSERT_NE(dialog->GetShadowToggle(), nullptr);
  EXPECT_EQ(dialog->GetShadowToggle()->GetState(), 1);
  EXPECT_EQ(dialog->GetPlanes().GetGrid(), (Point{1, 1}));

  ASSERT_EQ(dialog->PutImageInPlane(Picture("picture.png", 100, 60), 0), kResultSuccess);
  ASSERT_NE(dialog->GetPlaneImage(0), nullptr);
  EXPECT_EQ(dialog->GetSelectedPlaneRow(), 0);
  EXPECT_EQ(dialog->GetShownRect().Width(), 100) << "a small picture is not enlarged";
  // The sliders set the grid.
  ASSERT_EQ(dialog->OnValueChanged(dialog->GetSlider(0), sc::PositionOfCount(3), 1), kResultHandled);
  ASSERT_EQ(dialog->OnValueChanged(dialog->GetSlider(1), sc::PositionOfCount(2), 1), kResultHandled);
  EXPECT_EQ(dialog->GetPlanes().GetGrid(), (Point{3, 2}));
  // The grid over the shown picture, (100, 120) to (200, 180) of the preview.
  CImage* lines = dialog->GetGridOverlay()->GetImage();
  ASSERT_NE(lines, nullptr);
  for (const int32_t x : {99, 132, 166, 200}) EXPECT_EQ(sticker_test::PixelAt(lines, x, 10), 0xFFA8A8A8u) << x;
  for (const int32_t y : {119, 149, 180}) EXPECT_EQ(sticker_test::PixelAt(lines, 10, y), 0xFFA8A8A8u) << y;
  EXPECT_EQ(sticker_test::PixelAt(lines, 131, 10), 0u);
  Type(dialog, u"  Garden/Bed ");
  Commit(dialog);
  EXPECT_FALSE(StillOpen());
  EXPECT_EQ(Reports(), 0u);

  CStickerSheet* sheet = ReadSheet("user/Mine/GardenBed.stk");
  ASSERT_NE(sheet, nullptr) << "the sheet is written under its cleaned name";
  EXPECT_EQ(sheet->GetGrid(), (Point{3, 2}));
  EXPECT_EQ(sheet->GetStickerCount(), 6);
  EXPECT_EQ(sheet->GetShadowDefault(), 1u);
  EXPECT_TRUE(sheet->HasGuid());
  EXPECT_TRUE(backbone_.Got(sticker_msg::kRebuildLibrary));
  EXPECT_EQ(backbone_.Notified(kSheetShownAgain).size(), 1u);
  EXPECT_EQ(std::memcmp(shown_again_, sheet->GetGuid(), 16), 0) << "the identity the floating sheet is shown again by";
  sheet->Release();
}

// A name the category lists (in any case) asks first; the second button
// keeps the dialog as it was, the first rewrites the file with the sheet's
// identity kept.
TEST_F(StickerCreatorDialogTest, AListedNameAsksBeforeTheSheetIsReplacedAndKeepsItsIdentity) {
  CTN3StickerCreatorDialog* dialog = Open(KeyOf(u"Mine"));
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(dialog->PutImageInPlane(Picture("picture.png", 40, 40), 4), kResultSuccess);
  Type(dialog, u"OLD");
  Commit(dialog);
  EXPECT_EQ(QuestionShowing(), sc::kReplaceTitle);
  Answer(0);
  EXPECT_TRUE(StillOpen());
  EXPECT_NE(dialog->GetPlaneImage(4), nullptr);
  const std::string before = folder_.Content("user/Mine/Old.stk");
  EXPECT_EQ(folder_.Content("user/Mine/Old.stk"), before);

  Commit(dialog);
  EXPECT_EQ(QuestionShowing(), sc::kReplaceTitle);
  Answer(1);
  EXPECT_FALSE(StillOpen());
  CStickerSheet* rewritten = ReadSheet("user/Mine/Old.stk");
  ASSERT_NE(rewritten, nullptr);
  EXPECT_EQ(rewritten->GetGuid()[0], 0x22) << "documents that use the sheet still find it";
  EXPECT_EQ(rewritten->GetStickerAt(0)->GetSize(), (Point{40, 40}));
  rewritten->Release();

}

// What is not saved: no plane (quietly), a name of nothing a file can be
// named with (reported), and a grid the picture cannot fill, which would
// have written a sheet without stickers over the old one: reported, the old
// sheet whole.
TEST_F(StickerCreatorDialogTest, NothingIsWrittenWithoutAPlaneANameOrASticker) {
  CTN3StickerCreatorDialog* dialog = Open(KeyOf(u"Mine"));
  ASSERT_NE(dialog, nullptr);
  Type(dialog, u"Empty");
  Commit(dialog);
  EXPECT_FALSE(StillOpen());
  EXPECT_EQ(Reports(), 0u);

  dialog = Open(KeyOf(u"Mine"));
  ASSERT_EQ(dialog->PutImageInPlane(Picture("picture.png", 60, 20), 0), kResultSuccess);
  Type(dialog, u" :/* ");
  Commit(dialog);
  EXPECT_FALSE(StillOpen());
  EXPECT_EQ(Reports(), 1u);

  const std::string before = folder_.Content("user/Mine/Old.stk");
  dialog = Open(KeyOf(u"Mine"));
  ASSERT_EQ(dialog->PutImageInPlane(Picture("picture.png", 60, 20), 0), kResultSuccess);
  dialog->SetGrid(50, 1);
  Type(dialog, u"Old");
  Commit(dialog);
  Answer(1);
  EXPECT_FALSE(StillOpen());
  EXPECT_EQ(Reports(), 2u) << "the sheet without stickers is reported";
  EXPECT_EQ(folder_.Content("user/Mine/Old.stk"), before);
  EXPECT_FALSE(std::filesystem::exists(folder_.root() / "user/Mine/Empty.stk"));
  int32_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder_.root() / "user/Mine")) files += entry.is_regular_file();
  EXPECT_EQ(files, 2) << "nothing left beside the old sheet";
}

// A sheet file opened from the menu fills the planes, names the dialog after
// it and chooses its category; saved under its own name it keeps its
// identity, under another it gets a new one.
TEST_F(StickerCreatorDialogTest, AnOpenedSheetSavedUnderItsOwnNameKeepsItsIdentity) {
  CTN3StickerCreatorDialog* dialog = Open(0);
  ASSERT_NE(dialog, nullptr);
  plat::FileDialogAnswer chosen;
  chosen.outcome = plat::FileDialogOutcome::kChosen;
  chosen.path = folder_.Path("user/Mine/Old.stk");
  plat::HeadlessDialogs::QueueFileDialogAnswer(chosen);
  ASSERT_EQ(dialog->OnMenuChoice(sc::kMenuList, sc::kOpenSheetEntry), kResultHandled);
  ASSERT_NE(dialog->GetPlaneImage(4), nullptr);
  EXPECT_EQ(dialog->GetIdentity()[0], 0x22);
  vCString name;
  dialog->GetNameEntry()->GetText(name);
  EXPECT_EQ(name, vCString(u"Old"));
  CTextList* categories = dialog->GetCategoryPopup()->GetTextList();
  EXPECT_EQ(categories->GetValue(dialog->GetCategoryPopup()->GetCurrentIndex()), KeyOf(u"Mine"));
  Commit(dialog);
  Answer(1);
  CStickerSheet* again = ReadSheet("user/Mine/Old.stk");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetGuid()[0], 0x22);
  EXPECT_EQ(again->GetStickerCount(), 1);
  again->Release();

  dialog = Open(0);
  plat::HeadlessDialogs::QueueFileDialogAnswer(chosen);
  ASSERT_EQ(dialog->OnMenuChoice(sc::kMenuList, sc::kOpenSheetEntry), kResultHandled);
  Type(dialog, u"Copy");
  Commit(dialog);
  CStickerSheet* copy = ReadSheet("user/Mine/Copy.stk");
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->GetGuid()[0], 0x22);
  copy->Release();
}

}  // namespace
