// The installed packages pane over records the installer wrote and records
// made by hand: the list (a nameless record under its file's name), the
// details of the package chosen, and removal: files deleted by hand, a
// folder that keeps other files, a file that cannot be deleted keeping the
// record, and paths outside the kinds' folders, or a kind's folder itself,
// left alone whatever the record says.
#include "app/ui/panes/installed_packages.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/ui/package_chunks.h"
#include "app/ui/package_removal.h"
#include "app/ui/panes/package_pane_test_support.h"
#include "app/ui/resource_packages.h"
#include "framework/core/file_stream.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/widget.h"

namespace installed_packages_test {
namespace {

using package_pane_test::ReadAll;
using package_pane_test::WriteAll;
using package_test::RawPackage;
namespace ip = installed_packages;

class InstalledPackagesTest : public package_pane_test::PackagePaneTest {
 protected:
  void Install(const RawPackage& raw, const std::string& relative) {
    CTN3PackageFile package;
    ASSERT_EQ(package.ReadPackageFile(Put(raw, relative)), kResultSuccess);
    ASSERT_EQ(package.InstallPackage(nullptr, CTN3PackageFile::kInstallFresh), kResultSuccess);
  }
  static RawPackage Named(const std::u16string& name, uint8_t id, std::vector<package_test::RawFile> files) {
    RawPackage raw;
    raw.name = name;
    raw.id = id;
    raw.groups = {Shapes(std::move(files))};
    return raw;
  }
  // A record written by hand: its name and its entries.
  void WriteRecord(const std::string& file, const std::vector<vCString>& entries) {
    std::filesystem::create_directories(Resources() / "Extras");
    const vCFRef ref(Path("data/Vantrel Design/T/Resources/Extras/" + file));
    vCFile out;
    ASSERT_EQ(out.Open(&ref, kFileAccessWrite), kResultSuccess);
    ASSERT_EQ(package_chunks::WriteText(&out, package_file::kTagName, vCString(u"By hand"), 0), kResultSuccess);
    for (const vCString& entry : entries)
      ASSERT_EQ(package_chunks::WriteText(&out, package_file::kTagEntry, entry, 0), kResultSuccess);
  }
  CTN3InstalledPackages* Open() {
    EXPECT_EQ(ui_.OpenPane(ip::kPaneId, 0, 0, nullptr, 0, nullptr), kResultSuccess);
    return dynamic_cast<CTN3InstalledPackages*>(ui_.GetPane(ip::kPaneId));
  }
  vCString Entry(const std::string& relative) const {
    return vCString(u"planned|") + Path("data/Vantrel Design/T/Resources/" + relative);
  }
};

TEST_F(InstalledPackagesTest, WithNothingInstalledTheListIsEmptyAndRemoveIsOff) {
  CTN3InstalledPackages* pane = Open();
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->GetRowCount(), 0);
  EXPECT_EQ(pane->FindControl(ip::kRemoveButton)->IsActive(), 0);
  EXPECT_EQ(pane->contentWidget->FindById(ip::kRightBlock)->IsVisible(), 0);
}

TEST_F(InstalledPackagesTest, ThePackagesAreListedWithTheDetailsOfTheOneChosen) {
  Install(Named(u"Shapes Pack", 1, {{u"a.png", "a"}, {u"b.png", "b"}}), "in/shapes.tpk");
  Install(Named(u"", 2, {{u"c.png", "c"}}), "in/nameless.tpk");
  CTN3InstalledPackages* pane = Open();
  ASSERT_NE(pane, nullptr);
  ASSERT_EQ(pane->GetRowCount(), 2);
  std::vector<std::u16string> names;
  for (int32_t i = 0; i < 2; ++i) {
    vCString name;
    dynamic_cast<CTxWidget*>(pane->GetRowAt(i)->FindById(ip::kRowText))->GetText(name);
    names.push_back(name.c_str());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Shapes Pack", u"nameless"})) << "a nameless record by its file";
  EXPECT_EQ(pane->GetSelectedRow(), pane->GetRowAt(0));
  CWidget* shapes = pane->GetRowAt(0)->GetName().Right(6) == vCString(u"shapes") ? pane->GetRowAt(0) : pane->GetRowAt(1);

  ASSERT_EQ(pane->ShowDetails(shapes, 0), kResultSuccess);
  EXPECT_EQ(pane->GetSelectedRow(), shapes);
  ASSERT_EQ(pane->GetDetailLines().count, 3);
  EXPECT_EQ(pane->GetDetailLines().data[0], vCString(u"Group: Stencils - Shapes"));
  EXPECT_EQ(pane->GetDetailLines().data[2], vCString(u"Installed b.png"));
}

TEST_F(InstalledPackagesTest, RemovalTakesTheFilesTheEmptiedFoldersAndTheRecord) {
  Install(Named(u"Shapes Pack", 1, {{u"a.png", "a"}, {u"b.png", "b"}}), "in/shapes.tpk");
  Install(Named(u"Other", 2, {{u"c.png", "c"}}), "in/other.tpk");
  const auto shapes = Resources() / "Stencils/Shapes";
  // One file already deleted by hand; the folder holds a file of the user's.
  std::filesystem::remove(shapes / "a.png");
  CTN3InstalledPackages* pane = Open();
  ASSERT_NE(pane, nullptr);
  CWidget* row = pane->GetRowAt(0)->GetName().Right(6) == vCString(u"shapes") ? pane->GetRowAt(0) : pane->GetRowAt(1);
  ASSERT_EQ(pane->ShowDetails(row, 0), kResultSuccess);
  ASSERT_EQ(pane->RemoveSelected(1), kResultSuccess);
  EXPECT_TRUE(ui_test::BoxTexts().empty()) << "a file deleted by hand is no failure";
  EXPECT_FALSE(std::filesystem::exists(shapes / "b.png"));
  EXPECT_EQ(ReadAll(shapes / "c.png"), "c") << "the other package's file, so the folder stays";
  EXPECT_FALSE(std::filesystem::exists(Resources() / "Extras/shapes"));
  ASSERT_EQ(pane->GetRowCount(), 1);
  EXPECT_EQ(pane->GetSelectedRow(), pane->GetRowAt(0)) << "the top package is chosen after a removal";

  // The last one empties the group's folder, which goes; the kind's stays.
  ASSERT_EQ(pane->RemoveSelected(1), kResultSuccess);
  EXPECT_FALSE(std::filesystem::exists(shapes));
  EXPECT_TRUE(std::filesystem::exists(Resources() / "Stencils"));
  EXPECT_EQ(pane->GetRowCount(), 0);
  EXPECT_EQ(pane->FindControl(ip::kRemoveButton)->IsActive(), 0);
}

TEST_F(InstalledPackagesTest, AFileThatCannotBeDeletedKeepsTheRecordAndOnlyTheKindsFoldersAreTouched) {
  WriteAll(Resources() / "Stencils/Shapes/a.png", "a");
  // In the way of a file: a folder of the same name with something inside.
  WriteAll(Resources() / "Stencils/Shapes/held.png/inside", "x");
  WriteAll(root_ / "outside/keep.txt", "mine");
  WriteAll(Resources() / "loose.txt", "resources' own");
  WriteRecord("hand", {vCString(u">Stencils - Shapes"), Entry("Stencils/Shapes/a.png"), Entry("Stencils/Shapes/held.png"),
                       vCString(u"planned|") + Path("outside/keep.txt"), Entry("loose.txt"),
                       vCString(u"planned|") + Path("data/Vantrel Design/T/Resources/Stencils/../../../../outside/keep.txt")});
  CTN3InstalledPackages* pane = Open();
  ASSERT_NE(pane, nullptr);
  ASSERT_EQ(pane->GetRowCount(), 1);
  ASSERT_EQ(pane->RemoveSelected(1), kResultSuccess);
  ASSERT_EQ(ui_test::BoxTexts().size(), 1u) << "one report";
  EXPECT_NE(ui_test::BoxTexts()[0].find(u"Not removed."), std::u16string::npos);
  EXPECT_TRUE(std::filesystem::exists(Resources() / "Extras/hand")) << "the record stays";
  EXPECT_FALSE(std::filesystem::exists(Resources() / "Stencils/Shapes/a.png")) << "the other files are gone";
  EXPECT_EQ(ReadAll(root_ / "outside/keep.txt"), "mine");
  EXPECT_EQ(ReadAll(Resources() / "loose.txt"), "resources' own");
  EXPECT_EQ(pane->GetRowCount(), 1);

  // With the obstacle gone the removal ends, and the emptied group folder
  // goes while the kind's own folder stays even when emptied.
  std::filesystem::remove_all(Resources() / "Stencils/Shapes/held.png");
  WriteRecord("hand", {Entry("Stencils/Shapes/held.png"), Entry("Stencils/gone.png")});
  ASSERT_EQ(pane->BuildList(), kResultSuccess);
  ASSERT_EQ(pane->ShowDetails(pane->GetRowAt(0), 0), kResultSuccess);
  ASSERT_EQ(pane->RemoveSelected(1), kResultSuccess);
  EXPECT_FALSE(std::filesystem::exists(Resources() / "Extras/hand"));
  EXPECT_FALSE(std::filesystem::exists(Resources() / "Stencils/Shapes"));
  EXPECT_TRUE(std::filesystem::exists(Resources() / "Stencils"));
}

}  // namespace
}  // namespace installed_packages_test
