// The sticker importer on the program's own panel layout: the grid counts
// it holds to 1..30, the sheet it cuts from a picture and saves, the sheets
// it refuses to save, and a sheet file loaded back (its grid held, a
// gridless sheet's stickers kept, its identity kept over its own file).
#include "app/ui/sticker_import_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/document/sticker_manager.h"
#include "app/layers/sticker_sheet.h"
#include "app/layers/sticker_test_support.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/file_stream.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/text_widgets/text_edit_widget.h"
#include "framework/ui/image_widget.h"
#include "platform/dialogs.h"
#include "platform/windows.h"
#include "platform/testing/temp_folder.h"

namespace {

namespace si = sticker_import;

// The importer with the file dialogs answered by the test: the next file of
// the list, or a cancel when it is empty.
class AnsweredImporter : public CStickerImportDlg {
 public:
  std::vector<std::u16string> answers;
  std::vector<int32_t> asked;  // the locations, negative for a save

 protected:
  ResultCode ChooseFile(int32_t location, int32_t save, vCFRef* file) override {
    asked.push_back(save != 0 ? -location : location);
    if (answers.empty()) return kResultHandled;
    file->Assign(vCFRef(vCString(answers.front().c_str())));
    answers.erase(answers.begin());
    return kResultSuccess;
  }
};

class StickerImporterTest : public control_test::ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    plat::SetClientRect(main_->GetWindowHandle(), {0, 0, 800, 600});
    root_->SetSize(800, 600, 0);
    plat::HeadlessDialogs::Reset();
    importer_ = new AnsweredImporter();
  }
  void TearDown() override {
    if (importer_->IsShowing()) importer_->Cancel();
    importer_->destroy(1);
    plat::HeadlessDialogs::Reset();
    ResourceControlTest::TearDown();
  }
  void ShowImporter() { ASSERT_EQ(importer_->HandleMessage(si::kShowMessage, nullptr, 0, 0, 1), kResultSuccess); }
  // A picture file, each pixel telling where it is.
  std::u16string Picture(const std::string& relative, int32_t width, int32_t height) {
    CImage* picture = sticker_test::MakeImage(width, height, [](int32_t x, int32_t y) {
      return 0xFF000000u | static_cast<CPixel>(x) << 8 | static_cast<CPixel>(y);
    });
    vCFRef file(vCString(folder_.Path(relative).c_str()));
    EXPECT_EQ(SaveImageToFile(&file, picture, vCString(u"PNG"), nullptr), kResultSuccess);
    picture->destroy(1);
    return folder_.Path(relative);
  }
  void WriteSheet(const std::string& relative, CStickerSheet* sheet) {
    folder_.Make(relative, sticker_test::SheetFileBytes(sheet));
  }
  CStickerSheet* ReadSheet(const std::string& relative) { return sticker_test::ReadSheetFile(folder_.Path(relative)); }
  std::u16string RowText(int32_t plane) {
    auto* text = dynamic_cast<CTxWidget*>(importer_->GetPanel()->FindById(si::kFirstRowText + plane));
    vCString out;
    if (text != nullptr) text->GetText(out);
    return out.c_str();
  }
  std::u16string EditText(int32_t which) {
    vCString out;
    importer_->GetGridEdit(which)->GetText(out);
    return out.c_str();
  }
  void TypeCount(int32_t which, const char16_t* text) {
    CTxEdWidget* edit = importer_->GetGridEdit(which);
    ASSERT_NE(edit, nullptr);
    (void)edit->SetText(vCString(text), 1, 0);
    (void)importer_->HandleMessage(CTxEdWidget::kMessageEnter, edit, 0, 0, 1);
  }
  // A click on the panel's widget, pressed and let go over it.
  void Click(int32_t id) {
    CWidget* widget = importer_->GetPanel()->FindById(id);
    ASSERT_NE(widget, nullptr);
    Point at{widget->GetWidth() / 2, widget->GetHeight() / 2};
    widget->LocalToRoot(&at);
    MovePointer(at);
    CWidget* out = nullptr;
    (void)root_->DispatchLeftDown(&out, at);
    out = nullptr;
    (void)root_->DispatchLeftUp(&out, at);
  }

  ui_test::AppStrings strings_{{{kStickerSheetHeaderText, sticker_test::kHeaderText},
                                {212, u".stk"},
                                {0xB2D06005u, u"<Imported Sticker Image>"}}};
  tintora_test::TempFolder folder_{"sticker-importer"};
  ui_test::FakeBackbone backbone_;
  AnsweredImporter* importer_ = nullptr;
};

TEST_F(StickerImporterTest, ShowsItsPanelOverTheWindowAndHoldsTheGridCountsToTheEditorsBounds) {
  ShowImporter();
  ASSERT_NE(importer_->GetPanel(), nullptr);
  EXPECT_TRUE(importer_->IsShowing());
  EXPECT_EQ(importer_->GetPanel()->GetParent(), root_);
  // The empty preview shows the pattern: a cross of the diagonals.
  auto* preview = dynamic_cast<CImWidget*>(importer_->GetPanel()->FindById(si::kPreview));
  ASSERT_NE(preview, nullptr);
  ASSERT_NE(preview->GetImage(), nullptr);
  EXPECT_EQ(sticker_test::PixelAt(preview->GetImage(), 150, 150) >> 24, 255u);
  EXPECT_EQ(sticker_test::PixelAt(preview->GetImage(), 150, 10) >> 24, 0u);
  EXPECT_EQ(si::EmptyPatternAlpha(40, 40, 0, 0), 255) << "on the diagonal";

  const struct {
    const char16_t* typed;
    const char16_t* shown;
  } rows[] = {{u"0", u"1"}, {u"-5", u"1"}, {u"45", u"30"}, {u"12", u"12"}, {u"x", u"1"}, {u"99999999999", u"30"}};
  for (const auto& row : rows) {
    TypeCount(0, row.typed);
    EXPECT_EQ(EditText(0), row.shown) << vCString(row.typed).ToNarrow();
    EXPECT_EQ(std::to_string(importer_->GetPlanes().GetGrid().x), vCString(row.shown).ToNarrow());
  }
  TypeCount(1, u"31");
  EXPECT_EQ(EditText(1), u"30");
  EXPECT_EQ(importer_->GetPlanes().GetGrid(), (Point{30, 30}));

  // Cancel's release over it closes the panel; the importer keeps it.
  Click(si::kCancel);
  EXPECT_FALSE(importer_->IsShowing());
  EXPECT_EQ(importer_->GetPanel()->GetParent(), nullptr);
  ShowImporter();
  EXPECT_TRUE(importer_->IsShowing());
}

// A 100 x 60 picture in 3 columns and 2 rows: six stickers of 33, 33 and 34
// by 30 at the cells' centres, written where the painter says, the panel
// closed and the library told.
TEST_F(StickerImporterTest, OkCutsThePicturesIntoASheetFile) {
  ShowImporter();
  importer_->answers = {Picture("picture.png", 100, 60)};
  ASSERT_EQ(importer_->PlaneButton(0, 0), kResultSuccess);
  EXPECT_EQ(RowText(0), u"picture.png");
  EXPECT_EQ(importer_->GetSelectedPlane(), 0);
  EXPECT_EQ(importer_->GetShownRect(), (Rect{100, 120, 200, 180}));
  TypeCount(0, u"3");
  TypeCount(1, u"2");
  // The grid over the shown picture only, the overlay 22 pixels out from
  // the preview.
  auto* overlay = dynamic_cast<CImWidget*>(importer_->GetPanel()->FindById(si::kGridOverlay));
  ASSERT_NE(overlay, nullptr);
  ASSERT_NE(overlay->GetImage(), nullptr);
  for (const int32_t x : {121, 154, 188, 222}) EXPECT_NE(sticker_test::PixelAt(overlay->GetImage(), x, 150), 0u) << x;
  EXPECT_EQ(sticker_test::PixelAt(overlay->GetImage(), 154, 100), 0u) << "above the picture";
  EXPECT_EQ(sticker_test::PixelAt(overlay->GetImage(), 155, 150), 0u);
  importer_->answers = {folder_.Path("Cut")};
  Click(si::kOK);
  EXPECT_FALSE(importer_->IsShowing());
  EXPECT_TRUE(backbone_.Got(sticker_msg::kRebuildLibrary));
  CStickerSheet* sheet = ReadSheet("Cut.stk");
  ASSERT_NE(sheet, nullptr) << "the file takes the sheet's extension";
  EXPECT_EQ(sheet->GetGrid(), (Point{3, 2}));
  ASSERT_EQ(sheet->GetStickerCount(), 6);
  const int32_t widths[] = {33, 33, 34};
  for (int32_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    CSticker* sticker = sheet->GetStickerAt(i);
    ASSERT_NE(sticker, nullptr);
    EXPECT_EQ(sticker->GetSize(), (Point{widths[i % 3], 30}));
    EXPECT_FLOAT_EQ(sticker->GetGridPosition().x, (static_cast<float>(i % 3) + 0.5f) / 3.0f);
    EXPECT_FLOAT_EQ(sticker->GetGridPosition().y, i < 3 ? 0.25f : 0.75f);
  }
  sheet->Release();

  // With the modifier the plane button clears the plane.
  ShowImporter();
  ASSERT_EQ(importer_->PlaneButton(0, 1), kResultSuccess);
  EXPECT_EQ(importer_->GetPlanes().GetPlane(0), nullptr);
  EXPECT_EQ(RowText(0), u"");
}

// 30 columns need a picture at least 60 pixels wide: OK with a 50-pixel one
// asks for no file, writes nothing and keeps the panel open with a report.
TEST_F(StickerImporterTest, NothingIsSavedWhenThePicturesAreTooSmallForTheGrid) {
  ShowImporter();
  importer_->answers = {Picture("narrow.png", 50, 50)};
  ASSERT_EQ(importer_->PlaneButton(4, 0), kResultSuccess);
  TypeCount(0, u"30");
  importer_->asked.clear();
  EXPECT_EQ(importer_->Ok(), kResultHandled);
  EXPECT_TRUE(importer_->asked.empty());
  EXPECT_TRUE(importer_->IsShowing());
  EXPECT_EQ(plat::HeadlessDialogs::MessageBoxes().size(), 1u);
}

// A loaded sheet: its grid held to 30, its planes named as imported; saved
// over its own file it keeps its identity, under another name it gets a new
// one. A gridless sheet's stickers come back at their places, not as one.
TEST_F(StickerImporterTest, ALoadedSheetKeepsItsIdentityOverItsFileAndAGridlessOneItsStickers) {
  CStickerSheet* wide = sticker_test::MakeSheet({{40, 40}, {40, 40}}, 0x44);
  wide->SetGrid(60, 10);
  wide->SetSize(2400, 400);
  wide->GetStickerAt(0)->SetGridPosition({0.01f, 0.05f});
  wide->GetStickerAt(1)->SetGridPosition({0.5f, 0.5f});
  WriteSheet("Wide.stk", wide);
  wide->Release();
  ShowImporter();
  importer_->answers = {folder_.Path("Wide.stk")};
  ASSERT_EQ(importer_->LoadSheetFile(), kResultSuccess);
  EXPECT_EQ(EditText(0), u"30");
  EXPECT_EQ(EditText(1), u"10");
  EXPECT_EQ(RowText(4), u"<Imported Sticker Image>");
  EXPECT_EQ(RowText(0), u"");
  EXPECT_EQ(importer_->GetSelectedPlane(), 4);
  importer_->answers = {folder_.Path("Wide.stk")};
  ASSERT_EQ(importer_->Ok(), kResultSuccess);
  CStickerSheet* again = ReadSheet("Wide.stk");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetGuid()[0], 0x44) << "paintings that use the sheet still find it";
  EXPECT_EQ(again->GetGrid(), (Point{30, 10}));
  again->Release();

  CStickerSheet* loose = sticker_test::MakeSheet({{40, 30}, {20, 50}}, 0x55);
  loose->SetGrid(-1, -1);
  loose->GetStickerAt(0)->SetGridPosition({0.2f, 0.3f});
  loose->GetStickerAt(1)->SetGridPosition({0.7f, 0.6f});
  WriteSheet("Loose.stk", loose);
  loose->Release();
  ShowImporter();
  importer_->answers = {folder_.Path("Loose.stk"), folder_.Path("Other.stk")};
  ASSERT_EQ(importer_->LoadSheetFile(), kResultSuccess);
  EXPECT_EQ(EditText(0), u"1");
  ASSERT_EQ(importer_->Ok(), kResultSuccess);
  CStickerSheet* other = ReadSheet("Other.stk");
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other->GetGuid()[0], 0x55) << "another file, another sheet";
  EXPECT_FALSE(other->HasGrid());
  ASSERT_EQ(other->GetStickerCount(), 2);
  EXPECT_EQ(other->GetStickerAt(1)->GetSize(), (Point{20, 50}));
  EXPECT_FLOAT_EQ(other->GetStickerAt(1)->GetGridPosition().x, 0.7f);
  other->Release();
}

}  // namespace
