/*
 * Gives the pane tests a private folder tree and a known set of strings, so that what a pane
 * writes or shows can be compared exactly. SetUp points the home and data variables into a
 * temporary folder before the UI managers are created, and TearDown closes the panes before it
 * removes that folder. The file helpers work on raw bytes, and packages are written to disk first
 * and then handed to a pane by path.
 */
#pragma once
// The package creator's, the installer's and the installed packages' tests: the program's layouts,
// a home and data folder of the test's own (the user's resources below it),
// the strings the panes show, and packages written from raw groups.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/ui/controls/control_test_support.h"
#include "app/ui/package_test_support.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/path.h"
#include "platform/dialogs.h"
#include "platform/testing/scoped_environment.h"
#include "platform/testing/temp_folder.h"

namespace package_pane_test {

// Binary mode keeps CR LF as it is. A missing file reads as an empty string, so comparing with
// non-empty text also checks that the file exists.
inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Missing parent folders are made and old content is replaced. The stream is a temporary that
// closes at the end of its statement, so the bytes are written out before the function returns.
inline void WriteAll(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The UTF-16LE bytes of text lines, each ending CR LF.
inline std::string Lines(const std::vector<std::u16string>& lines) {
  std::string out;
  for (const std::u16string& line : lines) {
    for (char16_t c : line + u"\r\n") {
      // Low byte first: the line "A" becomes 41 00 0D 00 0A 00. No byte-order mark is put in
      // front.
      out.push_back(static_cast<char>(c & 0xFF));
      out.push_back(static_cast<char>(c >> 8));
    }
  }
  return out;
}

class PackagePaneTest : public control_test::ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    root_ = tintora_test::MakeTempFolder("packages");
    // Stops before the environment is changed when no folder could be made; TearDown then finds
    // root_ empty and removes nothing.
    ASSERT_FALSE(root_.empty());
    environment_.Set("HOME", (root_ / "home").string().c_str());
    environment_.Set("XDG_DATA_HOME", (root_ / "data").string().c_str());
    environment_.Set("XDG_DOCUMENTS_DIR", (root_ / "home/Documents").string().c_str());
    // Comes after the variables are set, so that folders looked up by the managers lie in the
    // test's tree.
    ASSERT_EQ(ui_.CreateManagers(), kResultSuccess);
    // Without animation a pane is shown and dismissed within the call, and a test needs no
    // heartbeats to see the result.
    ui_.SetPaneAnimation(0);
    // Drops dialog answers and state left by an earlier test.
    plat::HeadlessDialogs::Reset();
  }
  void TearDown() override {
    // Runs from the end because closing a pane may shorten the list.
    for (int32_t i = ui_.GetPaneList().count - 1; i >= 0; --i) ui_.ClosePane(ui_.GetPaneList().data[i]);
    ui_.FlushClosedPanes();
    plat::HeadlessDialogs::Reset();
    ResourceControlTest::TearDown();
    if (!root_.empty()) std::filesystem::remove_all(root_);
  }
  // The last two folders follow strings 150167 and 150175 of the table below; a change there must
  // be made here too.
  std::filesystem::path Resources() const { return root_ / "data/Vantrel Design/T/Resources"; }
  vCString Path(const std::string& relative) const { return vCString(tintora_test::PathBelow(root_, relative).c_str()); }
  vCFRef Put(const package_test::RawPackage& raw, const std::string& relative) {
    WriteAll(root_ / relative, package_test::Bytes(raw));
    return vCFRef(Path(relative));
  }
  // Queues one answer for the next file dialog. The target's folder is created here, but not the
  // file itself.
  void Choose(const std::string& relative) {
    std::filesystem::create_directories((root_ / relative).parent_path());
    plat::FileDialogAnswer answer;
    answer.outcome = plat::FileDialogOutcome::kChosen;
    answer.path = tintora_test::PathBelow(root_, relative);
    plat::HeadlessDialogs::QueueFileDialogAnswer(answer);
  }
  // Sets only the files; the group's other fields keep the defaults of RawGroup, which the tests
  // see as the group Stencils - Shapes.
  static package_test::RawGroup Shapes(std::vector<package_test::RawFile> files) {
    package_test::RawGroup group;
    group.files = std::move(files);
    return group;
  }

  std::filesystem::path root_;
  tintora_test::ScopedEnvironment environment_;
  // The bars separate the parts of a text that a pane joins with its values: "Chosen: | of | file|
  // files" with 3 and 3 gives "Chosen: 3 of 3 files". The tests compare with the joined texts, so
  // a changed part changes their expected values.
  ui_test::AppStrings strings_{{{150167, u"T"},
                                {150175, u"Resources:Default Resources|Resources"},
                                {231, u"Resources:Stencils|Stencils"},
                                {233, u"Resources:Stickers|Stickers"},
                                {288, u"Resources:Extras|Extras"},
                                {109020, u"Stencils"},
                                {234, u"Resources:Tool Presets|Tool Presets"},
                                {279, u"Tintora Sticker Sheet"},
                                {0xB2D06019u, u"Untitled"},
                                {0xB2D05EEBu, u"Already in the group:"},
                                {0xB2D05EF1u, u"Not for this group:"},
                                {0xB2D0604Cu, u"Name taken."},
                                {0xB2D06052u, u"Nothing to write."},
                                {0xB2D06055u, u"Written to@|@done"},
                                {0xB2D0605Bu, u"Gone:|and more|Save the list?"},
                                {0xB2D0603Cu, u"by |nobody"},
                                {0xB2D0603Du, u"Chosen: | of | file| files"},
                                {0xB2D0603Eu, u"Installing "},
                                {0xB2D0603Fu, u"Nothing left."},
                                {0xB2D06040u, u"Finished."},
                                {0xB2D06043u, u"Group: "},
                                {0xB2D06044u, u"Installed | (renamed)"},
                                {0xB2D06470u, u"Unreadable:"},
                                {0xB2D0605Eu, u"Not removed."},
                                {0xB2D06124u, u"Too new:"},
                                {0xB2D06039u, u"Installed before.@Again?"}}};
};

}  // namespace package_pane_test
