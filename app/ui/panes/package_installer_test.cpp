// The package installer over packages written for the test: its rows, the
// count of the files chosen, groups and files left out, nothing left to
// install, a newer package shown but not installable, both buttons refused
// while the installation waits for its question, and the log saved.
#include "app/ui/panes/package_installer.h"

#include <gtest/gtest.h>

#include "app/ui/panes/package_pane_test_support.h"
#include "app/ui/panes/yes_no_dialog.h"
#include "app/ui/resource_packages.h"
#include "framework/ui/widget.h"

namespace package_installer_test {
namespace {

using package_pane_test::ReadAll;
using package_test::RawPackage;
namespace pi = package_installer;

// Looked up both for the message that nothing is left to install and for the question before a
// second installation; titleStringId tells the two apart.
constexpr int32_t kYesNoPane = 124800;

// Opens installers over packages written below the test's own folder, through the UI manager as
// the program does.
class PackageInstallerTest : public package_pane_test::PackagePaneTest {
 protected:
  // The pane receives the address of the local file reference, split into two words, so it must
  // have taken what it needs before OpenPane returns. The result is null when no installer is
  // registered under the id; the UI manager keeps the pane.
  CTN3PackageInstaller* Open(const RawPackage& raw) {
    const vCFRef file = Put(raw, "in/pack.tpk");
    const int64_t address = ParamFromPointer(&file);
    EXPECT_EQ(ui_.OpenPane(pi::kPaneId, ParamLow(address), ParamHigh(address), nullptr, 0, nullptr), kResultSuccess);
    return dynamic_cast<CTN3PackageInstaller*>(ui_.GetPane(pi::kPaneId));
  }
  // One group of three files. The first has a full path as its name, and the tests expect it to be
  // installed as a.png, without the folders.
  static RawPackage ThreeShapes() {
    RawPackage raw;
    raw.name = u"Shapes Pack";
    raw.groups = {Shapes({{u"C:\\art\\a.png", "a"}, {u"b.png", "b"}, {u"c.png", "c"}})};
    return raw;
  }
};

TEST_F(PackageInstallerTest, FilesLeftOutAreCountedAndAFileBringsItsGroupBack) {
  CTN3PackageInstaller* pane = Open(ThreeShapes());
  ASSERT_NE(pane, nullptr);
  // One group row and its three file rows; row 0 is the group and row 1 its file 0.
  ASSERT_EQ(pane->GetRowCount(), 4);
  EXPECT_EQ(pane->GetRowAt(1)->GetUserData(pi::kFileValue), 0);
  EXPECT_EQ(pane->GetStatusText(), vCString(u"Chosen: 3 of 3 files"));
  // File -1 switches the group together with its files, so the count drops from 3 to 0.
  EXPECT_EQ(pane->ToggleIncluded(0, -1), kResultSuccess);
  EXPECT_EQ(pane->GetStatusText(), vCString(u"Chosen: 0 of 3 files"));
  EXPECT_EQ(pane->GetRowAt(0)->GetUserData(pi::kIncludedValue), 0);
  // Only file 1 comes back: the group's own mark returns with it, while files 0 and 2 stay out,
  // which gives 1 of 3.
  EXPECT_EQ(pane->ToggleIncluded(0, 1), kResultSuccess);
  EXPECT_EQ(pane->GetRowAt(0)->GetUserData(pi::kIncludedValue), 1) << "an included file includes its group";
  EXPECT_EQ(pane->GetStatusText(), vCString(u"Chosen: 1 of 3 files"));
  // The package's only group is 0, so 1 lies outside it.
  EXPECT_EQ(pane->ToggleIncluded(1, -1), kResultBadParameter);

  // Collapsing hides the files; the group's own row stays.
  ASSERT_EQ(pane->SetGroupsExpanded(-1, 0), kResultSuccess);
  // Row 2 is b.png, the one file still included. Being hidden does not leave it out: it is
  // installed below.
  EXPECT_EQ(pane->GetRowAt(2)->IsVisible(), 0);
  EXPECT_EQ(pane->GetRowAt(0)->IsVisible(), 1);

  // The first button reaches Install through OnEndRequest. The pane stays open afterwards, so its
  // state and log can still be read.
  ASSERT_EQ(pane->EndWithResult(kPaneResultOK), kResultSuccess);
  EXPECT_EQ(pane->GetState(), pi::kFinished);
  const auto stencils = Resources() / "Stencils/Shapes";
  EXPECT_FALSE(std::filesystem::exists(stencils / "a.png"));
  EXPECT_EQ(ReadAll(stencils / "b.png"), "b");
  EXPECT_FALSE(std::filesystem::exists(stencils / "c.png"));
  // The group's line, one line for the single installed file and the closing line; index 1 is
  // therefore b.png.
  EXPECT_EQ(pane->GetLogLines().count, 3);
  EXPECT_EQ(pane->GetLogLines().data[1], vCString(u"Installed b.png"));
}

TEST_F(PackageInstallerTest, WithEveryFileLeftOutNothingIsInstalled) {
  CTN3PackageInstaller* pane = Open(ThreeShapes());
  ASSERT_NE(pane, nullptr);
  ASSERT_EQ(pane->ToggleIncluded(0, -1), kResultSuccess);
  // The answer is success although nothing was installed, so the state and the message pane have
  // to show the refusal.
  ASSERT_EQ(pane->EndWithResult(kPaneResultOK), kResultSuccess);
  EXPECT_EQ(pane->GetState(), pi::kChoosing);
  CTN5Pane* message = ui_.GetPane(kYesNoPane);
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->titleStringId, pi::kNothingMessage);
  // Not even an empty folder may be left behind by the refused installation.
  EXPECT_FALSE(std::filesystem::exists(Resources() / "Stencils/Shapes"));
  EXPECT_FALSE(std::filesystem::exists(Resources() / "Extras/pack"));
}

TEST_F(PackageInstallerTest, ANewerPackageShowsItsDetailsButCannotBeInstalled) {
  RawPackage raw = ThreeShapes();
  // This version alone makes the package too new; its groups are the same as in the other tests.
  raw.version = 3;
  CTN3PackageInstaller* pane = Open(raw);
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->GetRowCount(), 0);
  EXPECT_EQ(pane->FindControl(kPaneOkButtonId)->IsActive(), 0);
  ASSERT_EQ(ui_test::BoxTexts().size(), 1u);
  EXPECT_NE(ui_test::BoxTexts()[0].find(u"Too new:"), std::u16string::npos);
}

TEST_F(PackageInstallerTest, ButtonsAreRefusedWhileInstallingAndTheLogIsSavedAfterwards) {
  {
    // The block keeps this pointer from being used after the flush below has removed the closed
    // pane.
    CTN3PackageInstaller* first = Open(ThreeShapes());
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->EndWithResult(kPaneResultOK), kResultSuccess);
    ASSERT_EQ(first->EndWithResult(kPaneResultOK), kResultSuccess) << "finished: the first button closes";
    ui_.FlushClosedPanes();
  }
  // Installed before: the installation waits for the question's answer.
  CTN3PackageInstaller* pane = Open(ThreeShapes());
  ASSERT_NE(pane, nullptr);
  ASSERT_EQ(pane->EndWithResult(kPaneResultOK), kResultSuccess);
  // The same package is installed already, so Install stops at the question and the state stays at
  // installing.
  ASSERT_EQ(pane->GetState(), pi::kInstalling);
  for (int64_t button : {kPaneResultOK, kPaneResultCancel}) {
    // EndWithResult answers success for a refused button too; only IsShown tells that the pane was
    // kept.
    ASSERT_EQ(pane->EndWithResult(button), kResultSuccess);
    EXPECT_TRUE(pane->IsShown()) << button;
  }
  // The real question is put away first, because its answer is handed to the package directly
  // below.
  if (CTN5Pane* question = ui_.GetPane(kYesNoPane)) ui_.ClosePane(question);
  ui_.FlushClosedPanes();
  // A plain pane stands for the question: its title id names which question is answered, and the
  // low word 1 lets the installation go on.
  CTN5Pane question;
  question.titleStringId = package_file::kReinstallQuestion;
  ASSERT_EQ(const_cast<CTN3PackageFile*>(pane->GetPackage())->HandleMessage(package_file::kYesNoAnswer, &question, 1, 0, 1),
            kResultSuccess);
  ASSERT_EQ(pane->GetState(), pi::kFinished);

  // The answer must be queued before the button is pressed, since the save dialog takes it during
  // that call.
  Choose("out/log.txt");
  ASSERT_EQ(pane->EndWithResult(kPaneResultCancel), kResultSuccess);
  EXPECT_TRUE(pane->IsShown()) << "finished: the second button saves the log";
  EXPECT_EQ(ReadAll(root_ / "out/log.txt"),
            package_pane_test::Lines({u"Group: Stencils - Shapes", u"Installed a.png", u"Installed b.png",
                                      u"Installed c.png", u"Finished."}));
}

TEST_F(PackageInstallerTest, APackageThatCannotBeReadClosesTheInstaller) {
  package_pane_test::WriteAll(root_ / "in/bad.tpk", "not a package");
  // Kept in a named variable so that the address passed to OpenPane stays valid during the call.
  const vCFRef file(Path("in/bad.tpk"));
  const int64_t address = ParamFromPointer(&file);
  (void)ui_.OpenPane(pi::kPaneId, ParamLow(address), ParamHigh(address), nullptr, 0, nullptr);
  CTN5Pane* pane = ui_.GetPane(pi::kPaneId);
  // The pane may be gone or merely hidden at this point; either counts as closed.
  EXPECT_TRUE(pane == nullptr || !pane->IsShown());
  ASSERT_EQ(ui_test::BoxTexts().size(), 1u);
  EXPECT_NE(ui_test::BoxTexts()[0].find(u"Unreadable:"), std::u16string::npos);
}

}  // namespace
}  // namespace package_installer_test
