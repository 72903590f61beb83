#include "app/ui/panes/new_file_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ui/canvas_preset.h"
#include "app/ui/command_test_support.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/controls/xy_measure.h"
#include "app/ui/panes/canvas_pane_test_support.h"
#include "app/ui/panes/pane_factory.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/path.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/imaging/pixel_navigator.h"
#include "platform/dialogs.h"
#include "platform/menus.h"
#include "platform/testing/scoped_environment.h"
#include "platform/testing/temp_folder.h"

namespace {


class NewFileDialogTest : public control_test::ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    plat::HeadlessDialogs::Reset();
    environment_.Set("XDG_DATA_HOME", (folder_.root() / "data").string().c_str());
    ui_.SetDelegate(&delegate_);
    backbone_.paper.colour = 0xFF123456u;
    backbone_.paper.opacity = 100;
  }
  void TearDown() override {
    if (CTN5Pane* pane = ui_.GetPane(new_file::kPaneId)) (void)pane->Dismiss(0, 1, 0);
    ui_.FlushClosedPanes();
    (void)app_.ClearClipboard();
    ui_.SetDelegate(nullptr);
    plat::HeadlessDialogs::Reset();
    ResourceControlTest::TearDown();
  }
  CTN3NewFile* Open() {
    (void)ui_.OpenNewFilePane();
    return dynamic_cast<CTN3NewFile*>(ui_.GetPane(new_file::kPaneId));
  }
  // The measure's question to its owner, answered in the words.
  static void AskOwner(CTN3NewFile* dialog, uint32_t message, int32_t* words) {
    const int64_t param = ParamFromPointer(words);
    (void)dialog->HandleMessage(message, dialog->GetMeasure(), ParamLow(param), ParamHigh(param), 1);
  }

  canvas_pane_test::PaintingBackbone backbone_;
  ui_test::KeepingDelegate delegate_;
  tintora_test::TempFolder folder_{"new-file"};
  tintora_test::ScopedEnvironment environment_;
};

TEST_F(NewFileDialogTest, ItOpensAtThePaintingsSizeOrAtTheSizeOfAPictureOnTheClipboard) {
  backbone_.painting.resolution = 150.0f;
  CTN3NewFile* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  ASSERT_NE(dialog->GetMeasure(), nullptr);
  EXPECT_TRUE(dialog->IsShown());
  EXPECT_NE(dialog->modal, 0);
  const CTN4XYMeasureSetup& setup = dialog->GetMeasure()->GetSetup();
  EXPECT_EQ(dialog->GetMeasure()->GetPixelSize(), (Point{1000, 600}));
  EXPECT_EQ(setup.minimum_width, 50);
  EXPECT_EQ(setup.maximum_height, 32000);
  EXPECT_EQ(setup.unit, -1) << "a painting without a unit leaves the entry its own";
  EXPECT_EQ(setup.show_percentages, 0);
  EXPECT_EQ(setup.aspect_lock_on, 0);
  EXPECT_EQ(setup.size_from_owner, 1);
  EXPECT_FLOAT_EQ(dialog->GetMeasure()->GetResolution(), 150.0f);
  // The typed size keeps to the limits.
  dialog->GetMeasure()->SetAxisValue(40000.0f, 1, 1);
  EXPECT_EQ(dialog->GetMeasure()->GetPixelSize().x, 32000);
  (void)dialog->Dismiss(0, 1, kPaneResultCancel);
  ui_.FlushClosedPanes();

  CImage copied(320, 240);
  CImNav(&copied).Fill(0xFF00FF00u);
  ASSERT_EQ(app_.CopyImageToClipboard(&copied), kResultSuccess);
  dialog = Open();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetMeasure()->GetPixelSize(), (Point{320, 240}));

  backbone_.has_painting = false;
  (void)dialog->Dismiss(0, 1, kPaneResultCancel);
  ui_.FlushClosedPanes();
  EXPECT_EQ(Open(), nullptr) << "no dialog without a painting";
}

TEST_F(NewFileDialogTest, OKAsksForThePaintingOfTheSizeWithThePaperAndCancelPutsTheFlagBack) {
  backbone_.modified = 1;
  CTN3NewFile* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetSavedModified(), 1);
  dialog->GetMeasure()->SetValues(1, 0, 1200, 900);
  const int32_t unit = dialog->GetMeasure()->GetUnit();
  backbone_.modified = 0;  // as the paper's editing may leave it
  (void)dialog->Dismiss(0, 1, kPaneResultOK);
  ASSERT_EQ(backbone_.made.size(), 1u);
  EXPECT_EQ(backbone_.made[0].width, 1200);
  EXPECT_EQ(backbone_.made[0].height, 900);
  EXPECT_FLOAT_EQ(backbone_.made[0].resolution, 72.0f);
  EXPECT_EQ(backbone_.made[0].unit, unit);
  EXPECT_TRUE(backbone_.made[0].imagePath.IsEmpty());
  EXPECT_EQ(backbone_.made_papers[0].colour, 0xFF123456u) << "the open painting's paper";
  EXPECT_EQ(backbone_.made_papers[0].opacity, 255) << "a new painting's paper shows whole";
  EXPECT_EQ(backbone_.modified_writes, 0) << "OK leaves the flag to the new painting";
  ui_.FlushClosedPanes();

  backbone_.modified = 1;
  dialog = Open();
  ASSERT_NE(dialog, nullptr);
  backbone_.modified = 0;
  (void)dialog->Dismiss(0, 1, kPaneResultCancel);
  EXPECT_EQ(backbone_.made.size(), 1u) << "cancel makes no painting";
  EXPECT_EQ(backbone_.modified, 1) << "the flag as it was when the dialog opened";
}

TEST_F(NewFileDialogTest, ASourcePictureGivesItsSizeAndGoesWithThePainting) {
  ASSERT_EQ(ui_.CreateManagers(), kResultSuccess);
  // The managers' start-up tells of the interface's string file, which the
  // tests do not have.
  plat::HeadlessDialogs::Reset();
  CImage picture(77, 33);
  CImNav(&picture).Fill(0xFF804020u);
  vCFRef file(vCString(folder_.Path("start.png").c_str()));
  ASSERT_EQ(SaveImageToFile(&file, &picture, vCString(u"PNG"), nullptr), kResultSuccess);
  folder_.Make("broken.png", "no picture");

  CTN3NewFile* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  int32_t words[2] = {-7, -7};
  AskOwner(dialog, xy_measure::kOwnerHasSize, words);
  EXPECT_EQ(words[0], 0);
  AskOwner(dialog, xy_measure::kOwnerSize, words);
  EXPECT_EQ(words[0], 0);
  EXPECT_EQ(words[1], 0);
  CTN2Control* size_button = dialog->GetMeasure()->FindChildControl(xy_measure::kSourceButton);
  ASSERT_NE(size_button, nullptr);
  EXPECT_EQ(size_button->IsActive(), 0);

  const auto choose = [&](const std::string& name) {
    plat::FileDialogAnswer chosen;
    chosen.outcome = plat::FileDialogOutcome::kChosen;
    chosen.path = folder_.Path(name);
    plat::HeadlessDialogs::QueueFileDialogAnswer(chosen);
    dialog->ChooseSourceImage();
  };
  choose("broken.png");
  EXPECT_EQ(dialog->GetSourceFile(), nullptr) << "a picture that does not decode is no source";
  EXPECT_EQ(ui_test::BoxTexts().size(), 1u);
  choose("start.png");
  ASSERT_NE(dialog->GetSourceFile(), nullptr);
  EXPECT_EQ(dialog->GetSourceSize(), (Point{77, 33}));
  AskOwner(dialog, xy_measure::kOwnerHasSize, words);
  EXPECT_EQ(words[0], 1);
  AskOwner(dialog, xy_measure::kOwnerSize, words);
  EXPECT_EQ(words[0], 77);
  EXPECT_EQ(words[1], 33);
  EXPECT_NE(size_button->IsActive(), 0);

  (void)dialog->Dismiss(0, 1, kPaneResultOK);
  ASSERT_EQ(backbone_.made.size(), 1u);
  EXPECT_EQ(backbone_.made[0].imagePath, file.GetPath());
}

TEST_F(NewFileDialogTest, TheSourceMenuGreysItsClearEntryWithoutAPicture) {
  ASSERT_EQ(ui_.CreateManagers(), kResultSuccess);
  plat::HeadlessMenus::Reset();
  CTN3NewFile* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  CTN3Control* button = dialog->FindControl(new_file::kSourceButton);
  ASSERT_NE(button, nullptr);
  (void)dialog->OnButton(button, Point{});
  const std::vector<plat::TrackedMenuRecord> menus = plat::HeadlessMenus::TrackedMenus();
  ASSERT_EQ(menus.size(), 1u);
  ASSERT_EQ(menus[0].tree.items.size(), 2u);
  EXPECT_EQ(menus[0].tree.items[0].item.state & (plat::kMenuStateGrayed | plat::kMenuStateDisabled), 0u);
  EXPECT_NE(menus[0].tree.items[1].item.state & (plat::kMenuStateGrayed | plat::kMenuStateDisabled), 0u);
}

}  // namespace
