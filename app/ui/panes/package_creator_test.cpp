// The package creator on the program's layouts: the add-group menus' kinds,
// the groups (one per kind, tool and name, letter case aside), which files a
// group takes (a path once, a preset of another tool in that tool's group),
// the package it writes, and the definition file saved and opened again
// with its missing files reported and kept.
#include "app/ui/panes/package_creator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/layers/sticker_sheet.h"
#include "app/tools/painting/oil/oil_brush.h"
#include "app/tools/painting/sticker/sticker_gun.h"
#include "app/tools/transform/transform_tools.h"
#include "app/ui/drop_manager.h"
#include "app/ui/package_definition.h"
#include "app/ui/panes/package_pane_test_support.h"
#include "app/ui/panes/string_prompt.h"
#include "app/ui/panes/yes_no_dialog.h"
#include "app/ui/resource_packages.h"
#include "app/ui/tool_preset.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/file_stream.h"
#include "framework/core/mem_file.h"
#include "framework/core/text_list.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/widget.h"
#include "platform/dialogs.h"

namespace package_creator_test {
namespace {

namespace pc = package_creator;

// The select command by which a group names its tool. The definition file stores the tool's id,
// 4900, for the same brush, so the two numbers must not be swapped in the checks below.
constexpr int32_t kOilBrush = static_cast<int32_t>(0xB2DFA072u);
// The id under which Dialog() and CloseDialog() look up the question pane in the UI manager.
constexpr int32_t kYesNoPane = 124800;

using package_pane_test::ReadAll;

class PackageCreatorTest : public package_pane_test::PackagePaneTest {
 protected:
  // The checks here are EXPECT because ASSERT needs a function that returns void. A failed open,
  // or a pane of another class, comes back as null, so the tests assert on the result before they
  // use it.
  CTN3PackageCreator* Open() {
    EXPECT_EQ(ui_.OpenPane(pc::kPaneId, 0, 0, nullptr, 0, nullptr), kResultSuccess);
    return dynamic_cast<CTN3PackageCreator*>(ui_.GetPane(pc::kPaneId));
  }
  // A preset file of the tool.
  vCString MakePreset(const std::string& relative, CToolBase* tool) {
    // The writer needs the folder to be there. A folder that already exists is no error, so
    // several presets can go into the same one.
    std::filesystem::create_directories((root_ / relative).parent_path());
    const vCFRef ref(Path(relative));
    vCFile file;
    EXPECT_EQ(file.Open(&ref, kFileAccessWrite), kResultSuccess);
    CTN3ToolPreset preset;
    // The tool passed here decides whose preset the file is. That is what AddFile later compares
    // with the group's tool.
    EXPECT_EQ(WriteToolPreset(&preset, &file, tool), kResultSuccess);
    return Path(relative);
  }
  // Groups and files stand in one flat list, a group's files right after it. A group row's name is
  // the group's name and a file row's name is its whole path, so one comparison checks order and
  // content together.
  static std::vector<std::u16string> RowNames(const CTN3PackageCreator* pane) {
    std::vector<std::u16string> names;
    for (int32_t i = 0; i < pane->GetRowCount(); ++i) names.push_back(pane->GetRowAt(i)->GetName().c_str());
    return names;
  }
  // The question or message showing, its title id and text.
  std::pair<int32_t, std::u16string> Dialog() {
    CTN5Pane* dialog = ui_.GetPane(kYesNoPane);
    // A pane that is gone and one that is hidden give the same answer, -1 and an empty text, so a
    // caller can compare the title without a null check.
    if (dialog == nullptr || !dialog->IsShown()) return {-1, u""};
    vCString text;
    if (auto* message = dynamic_cast<CTxWidget*>(dialog->contentWidget->FindById(CTN3YesNoDialog::kMessageTextId)))
      message->GetText(text);
    return {dialog->titleStringId, text.c_str()};
  }
  void CloseDialog() {
    // Closing is skipped when no dialog is there, but the flush still runs, so closed panes do not
    // linger into the next check.
    if (CTN5Pane* dialog = ui_.GetPane(kYesNoPane)) ui_.ClosePane(dialog);
    ui_.FlushClosedPanes();
  }

  // Two tools of different kinds, so that a preset can be made that does not belong to the group
  // it is added to.
  COilPaintNew oil_;
  CMoveTool move_;
};

TEST_F(PackageCreatorTest, AddGroupMenuValuesStandForTheirKinds) {
  // The keys are unsigned because values such as 0xB2D0605F do not fit a signed 32-bit number in a
  // braced list. The cast in the loop turns them into the signed form the function takes. The last
  // four rows check that a tool id, zero and other values fall to kind 2, the tool presets.
  const std::vector<std::pair<uint32_t, int32_t>> table = {
      {0xB2D0605Fu, 0}, {109021u, 1},  {109020u, 3},  {109036u, 4},  {0xB2D06060u, 5},  {124300u, 6},  {124500u, 7},
      {0xB2D06061u, 8}, {0xB2D06062u, 9}, {0xB2D060B4u, 10}, {0xB2D060B5u, 11}, {155750u, 12}, {4900u, 2}, {0u, 2},
      {0xB2D06480u, 2},
  };
  for (const auto& [value, kind] : table) EXPECT_EQ(GroupKindOfMenuValue(static_cast<int32_t>(value)), kind) << value;
}

TEST_F(PackageCreatorTest, GroupsAreOnePerKindToolAndNameAndSerialsAreNeverGivenAgain) {
  CTN3PackageCreator* pane = Open();
  ASSERT_NE(pane, nullptr);
  // Adding the first group switches the button on, even though the group holds no file yet.
  // Whether there is something to write is checked later, when the button is pressed.
  EXPECT_EQ(pane->FindControl(kPaneOkButtonId)->IsActive(), 0) << "nothing to create yet";
  EXPECT_EQ(pane->AddGroup(kPackageStencils, vCString(), 0, -1), nullptr) << "a group needs a name: its prompt opens";
  EXPECT_EQ(pane->GetRowCount(), 0);

  // The last argument is the tool's select command, and -1 is passed for kinds that have no tool.
  CWidget* shapes = pane->AddGroup(kPackageStencils, vCString(u"Shapes"), 0, -1);
  ASSERT_NE(shapes, nullptr);
  EXPECT_EQ(pane->FindControl(kPaneOkButtonId)->IsActive(), 1);
  // A repeat is no error: the existing row comes back. The pointers are compared, so a second
  // widget with the same name would fail here.
  EXPECT_EQ(pane->AddGroup(kPackageStencils, vCString(u"SHAPES"), 0, -1), shapes);
  CWidget* oils = pane->AddGroup(kPackageToolPresets, vCString(u"Shapes"), 0, kOilBrush);
  ASSERT_NE(oils, nullptr);
  EXPECT_NE(oils, shapes) << "another kind and tool is another group";
  EXPECT_EQ(pane->GetRowCount(), 2);

  // Renaming to its own name, or to it in other letter case, is refused;
  // an empty name applied is the untitled one.
  plat::HeadlessDialogs::Reset();
  // A refused name still returns success. The refusal shows in the unchanged name and in the
  // message box, which is why both are checked and the boxes are reset just before.
  EXPECT_EQ(pane->RenameGroup(shapes, vCString(u"shapes"), 1, 0), kResultSuccess);
  EXPECT_EQ(shapes->GetName(), vCString(u"Shapes"));
  ASSERT_EQ(ui_test::BoxTexts().size(), 1u);
  EXPECT_NE(ui_test::BoxTexts()[0].find(u"Name taken."), std::u16string::npos);
  EXPECT_EQ(pane->RenameGroup(shapes, vCString(), 1, 0), kResultSuccess);
  EXPECT_EQ(shapes->GetName(), vCString(u"Untitled"));

  // A removed group's serial is not given again.
  const int64_t removed = shapes->GetUserData(pc::kSerialValue);
  // Removal goes by the group's serial, not by its row index, so the value has to be read while
  // the row still exists.
  ASSERT_EQ(pane->RemoveGroup(static_cast<int32_t>(removed)), kResultSuccess);
  CWidget* again = pane->AddGroup(kPackageStencils, vCString(u"Shapes"), 0, -1);
  ASSERT_NE(again, nullptr);
  // Compared with the group added second, not with the removed one. If the serials had been 1 and
  // 2, handing the freed 1 out again would fail, while a fresh 3 passes.
  EXPECT_GT(again->GetUserData(pc::kSerialValue), oils->GetUserData(pc::kSerialValue));
}

TEST_F(PackageCreatorTest, AGroupTakesAFileOnceAndAPresetOfAnotherToolGoesToThatToolsGroup) {
  CTN3PackageCreator* pane = Open();
  ASSERT_NE(pane, nullptr);
  // Three files for three outcomes: a preset of the group's own tool, a preset of another tool,
  // and a text that is no preset at all.
  const vCString wet = MakePreset("src/Wet.prs", &oil_);
  const vCString nudge = MakePreset("src/Nudge.prs", &move_);
  tintora_test::MakeFileBelow(root_, "src/notes.txt", "no preset");
  CWidget* oils = pane->AddGroup(kPackageToolPresets, vCString(u"Mine"), 0, kOilBrush);
  ASSERT_NE(oils, nullptr);

  // The last argument decides how a refusal is told. With 0 a repeat returns kResultHandled for
  // the caller to deal with; with 1, as a few lines below, it shows a box and returns success.
  EXPECT_EQ(pane->AddFile(oils, wet, 0), kResultSuccess);
  const vCString shouted = UpperCased(wet);
  EXPECT_EQ(pane->AddFile(oils, shouted, 0), kResultHandled) << "the same path in other letter case";
  plat::HeadlessDialogs::Reset();
  EXPECT_EQ(pane->AddFile(oils, wet, 1), kResultSuccess);
  ASSERT_EQ(ui_test::BoxTexts().size(), 1u);
  EXPECT_NE(ui_test::BoxTexts()[0].find(u"Already in the group:"), std::u16string::npos);
  EXPECT_EQ(pane->AddFile(oils, Path("src/notes.txt"), 0), kResultHandled);

  // The move tool's preset makes a group of the same name for its tool.
  EXPECT_EQ(pane->AddFile(oils, nudge, 0), kResultSuccess);
  ASSERT_EQ(pane->GetRowCount(), 4);
  // The second group takes the name of the group the file was meant for, and differs from it by
  // its tool. Its rows come after those of the first group.
  EXPECT_EQ(RowNames(pane), (std::vector<std::u16string>{u"Mine", wet.c_str(), u"Mine", nudge.c_str()}));
  CWidget* moves = pane->GetRowAt(2);
  EXPECT_NE(moves->GetUserData(pc::kToolValue), kOilBrush);
  // A file row carries the serial of its group, which is how a row finds its group again when rows
  // are inserted or removed above it.
  EXPECT_EQ(pane->GetRowAt(3)->GetUserData(pc::kSerialValue), moves->GetUserData(pc::kSerialValue));
  // The same path may stand in another group; a language group takes none.
  CWidget* stencils = pane->AddGroup(kPackageStencils, vCString(u"S"), 0, -1);
  CWidget* languages = pane->AddGroup(kPackageLanguageFiles, vCString(u"L"), 0, -1);
  // The path already stands in the preset group, but that is not what refuses it here: the stencil
  // group looks for a picture and the file is a preset.
  EXPECT_EQ(pane->AddFile(stencils, wet, 0), kResultHandled) << "not a picture";
  EXPECT_EQ(pane->AddFile(languages, Path("src/notes.txt"), 0), kResultHandled);
  // An empty path is the answer for a kind that has no file to ask for, so the list of dialogs
  // must stay empty too.
  EXPECT_EQ(pane->AskFileForKind(kPackageLanguageFiles), vCString());
  EXPECT_TRUE(plat::HeadlessDialogs::FileDialogs().empty()) << "the language group opens no dialog";

  // A file added to a collapsed group opens it; a group's removal takes its files.
  ASSERT_EQ(pane->SetGroupsExpanded(-1, 0, 0), kResultSuccess);
  // Row 1 is the first file of the first group. Collapsing hides file rows but keeps them in the
  // list, so the indexes do not shift.
  EXPECT_EQ(pane->GetRowAt(1)->IsVisible(), 0);
  const vCString dry = MakePreset("src/Dry.prs", &oil_);
  // The new row lands at index 2, between the first group's earlier file and the second group, and
  // not at the end of the whole list.
  EXPECT_EQ(pane->AddFile(oils, dry, 0), kResultSuccess);
  EXPECT_EQ(oils->GetUserData(pc::kCollapsedValue), 0);
  EXPECT_EQ(RowNames(pane)[2], std::u16string(dry.c_str())) << "a file goes in at the end of its group";
  ASSERT_EQ(pane->RemoveGroup(static_cast<int32_t>(oils->GetUserData(pc::kSerialValue))), kResultSuccess);
  // The other group called Mine stays with its file, because the removal matched the serial and
  // not the name.
  EXPECT_EQ(RowNames(pane), (std::vector<std::u16string>{u"Mine", nudge.c_str(), u"S", u"L"}));
}

TEST_F(PackageCreatorTest, TheCreateButtonWritesTheGroupsThatHoldFiles) {
  CTN3PackageCreator* pane = Open();
  ASSERT_NE(pane, nullptr);
  const vCString wet = MakePreset("src/Wet.prs", &oil_);
  CWidget* oils = pane->AddGroup(kPackageToolPresets, vCString(u"Mine"), 0, kOilBrush);
  // This group stays empty to the end, so the package read back must hold one group although the
  // pane shows two.
  ASSERT_NE(pane->AddGroup(kPackageStencils, vCString(u"Empty"), 0, -1), nullptr);
  ASSERT_EQ(pane->SetPackageName(vCString(u"Oils"), 1, 0), kResultSuccess);

  // Only empty groups: nothing is written.
  Choose("out/empty.tpk");
  // The call reports success although no package was made. The missing file and the message box
  // tell the difference.
  ASSERT_EQ(pane->EndWithResult(kPaneResultOK), kResultSuccess);
  EXPECT_FALSE(std::filesystem::exists(root_ / "out/empty.tpk"));
  ASSERT_EQ(ui_test::BoxTexts().size(), 1u);
  EXPECT_NE(ui_test::BoxTexts()[0].find(u"Nothing to write."), std::u16string::npos);

  ASSERT_EQ(pane->AddFile(oils, wet, 0), kResultSuccess);
  Choose("out/oils.tpk");
  ASSERT_EQ(pane->EndWithResult(kPaneResultOK), kResultSuccess);
  EXPECT_TRUE(pane->IsShown()) << "the pane stays after a write";
  const auto [title, text] = Dialog();
  EXPECT_EQ(title, pc::kWrittenMessage);
  // The path stands between the two parts of the message, so a swapped or lost part shows up as
  // well as a wrong path.
  EXPECT_EQ(text, u"Written to\n" + tintora_test::PathBelow(root_, "out/oils.tpk") + u"\ndone");
  CloseDialog();
  // The package is read back through the package reader and not compared byte by byte, so the test
  // holds the content and leaves the layout of the file free.
  CTN3PackageFile package;
  ASSERT_EQ(package.ReadPackageFile(vCFRef(Path("out/oils.tpk"))), kResultSuccess);
  EXPECT_EQ(package.GetName(), vCString(u"Oils"));
  ASSERT_EQ(package.GetGroupCount(), 1) << "the empty group is left out";
  EXPECT_EQ(package.GetGroup(0)->GetToolCommand(), kOilBrush);
  ASSERT_EQ(package.GetGroup(0)->GetFileCount(), 1);
  // The package keeps the bare file name. The folder the preset came from does not travel with it.
  EXPECT_EQ(package.GetGroup(0)->GetFileData(0)->GetFileName(), vCString(u"Wet.prs"));
}

TEST_F(PackageCreatorTest, TheDefinitionComesBackWithEqualGroupsMergedAndItsMissingFilesKept) {
  CTN3PackageCreator* pane = Open();
  ASSERT_NE(pane, nullptr);
  const vCString wet = MakePreset("src/Wet.prs", &oil_);
  CWidget* oils = pane->AddGroup(kPackageToolPresets, vCString(u"Mine"), 0, kOilBrush);
  ASSERT_EQ(pane->AddFile(oils, wet, 0), kResultSuccess);
  ASSERT_EQ(pane->SetPackageDescription(vCString(u"Two lines\nof text"), 1, 0), kResultSuccess);

  // Saved twice: the second save asks for no file.
  Choose("work/oils.tpp");
  // The first save asks for a path and the pane keeps it. The count of dialogs after the second
  // save, still one, proves that.
  ASSERT_EQ(pane->SaveDefinition(0), kResultSuccess);
  EXPECT_EQ(pane->IsModified(), 0);
  // Changing the name gives the second save something new to write after the first one cleared the
  // modified state.
  ASSERT_EQ(pane->SetPackageName(vCString(u"Oils"), 1, 0), kResultSuccess);
  ASSERT_EQ(pane->SaveDefinition(0), kResultSuccess);
  EXPECT_EQ(plat::HeadlessDialogs::FileDialogs().size(), 1u);
  vCFile saved;
  const vCFRef saved_ref(Path("work/oils.tpp"));
  ASSERT_EQ(saved.Open(&saved_ref, kFileAccessRead), kResultSuccess);
  int32_t version = 0;
  ASSERT_EQ(ReadPackageDefinitionVersion(&saved, &version), kResultSuccess);
  EXPECT_EQ(version, 2);
  (void)saved.Close();
  std::string record;
  // The definition is 16-bit text with the low byte first, so an ASCII letter is followed by a
  // zero byte: M becomes 4D 00. The record reads as name, kind and tool id.
  for (char c : std::string("Mine|2|4900\r\n")) record += std::string{c, '\0'};
  EXPECT_NE(ReadAll(root_ / "work/oils.tpp").find(record), std::string::npos)
      << "the group record keeps the oil brush's tool id";

  // A definition made elsewhere: two groups equal but for letter case, a
  // tool without a select command, and eight files that are gone.
  PackageDefinition made;
  // The blanks around the name are there to be lost: the pane shows the name without them.
  made.name = vCString(u"  Brought  ");
  made.description = vCString(u"first\nsecond");
  const auto group = [&made](const char16_t* name, int32_t kind, int32_t tool) {
    PackageDefinitionRow row;
    row.is_group = 1;
    row.text = vCString(name);
    row.kind = kind;
    row.tool_command = tool;
    (void)made.rows.Add(row);
  };
  const auto file = [&made](const vCString& path) {
    PackageDefinitionRow row;
    row.text = path;
    (void)made.rows.Add(row);
  };
  group(u"Mine", kPackageToolPresets, kOilBrush);
  file(wet);
  // Eight files are one more than the report shows by name, so both the cut and the full list
  // behind it get tested.
  for (int32_t i = 0; i < 8; ++i) file(Path("gone/" + std::to_string(i) + ".prs"));
  group(u"MINE", kPackageToolPresets, kOilBrush);
  // This preset must exist on disk, or it would join the missing files and the merge of the two
  // groups could not be seen.
  const vCString dry = MakePreset("src/Dry.prs", &oil_);
  file(dry);
  {
    vCMemFile bytes;
    ASSERT_EQ(WritePackageDefinition(&bytes, made), kResultSuccess);
    std::string raw(reinterpret_cast<const char*>(bytes.OwnedBlockData()), static_cast<size_t>(bytes.GetLength()));
    // Binary mode keeps the stream from changing line ends inside the 16-bit text, which would
    // shift the bytes after them.
    std::ofstream(root_ / "work/made.tpp", std::ios::binary) << raw;
  }
  Choose("work/made.tpp");
  ASSERT_EQ(pane->OpenDefinition(), kResultSuccess);
  EXPECT_EQ(pane->GetPackageName(), vCString(u"Brought"));
  EXPECT_EQ(pane->GetPackageDescription(), vCString(u"first")) << "a text reads back to its first line";
  // The second group's file has moved under the first group, whose spelling wins. The eight
  // missing files get no rows.
  EXPECT_EQ(RowNames(pane), (std::vector<std::u16string>{u"Mine", wet.c_str(), dry.c_str()}));
  EXPECT_EQ(pane->IsModified(), 0);
  // The pane keeps the missing paths apart from its rows, so that they can still be saved after
  // the dialog is closed.
  ASSERT_EQ(pane->GetMissingFiles().count, 8);
  const auto [title, text] = Dialog();
  EXPECT_EQ(title, pc::kMissingFilesReport);
  std::u16string shown = u"Gone:";
  for (int32_t i = 0; i < 7; ++i) shown += u"\n" + tintora_test::PathBelow(root_, "gone/" + std::to_string(i) + ".prs");
  EXPECT_EQ(text, shown + u"\n\nand more\n\nSave the list?");
  CloseDialog();

  // The list saved holds all eight, a line each, after the heading.
  Choose("work/gone.txt");
  // The pane tells from the sender's title id which question was answered, so a bare pane with
  // that id is enough to answer for the dialog.
  CTN5Pane report;
  report.titleStringId = pc::kMissingFilesReport;
  (void)pane->HandleMessage(CTN3YesNoDialog::kAnswerMessage, &report, 0, 0, 1);
  std::vector<std::u16string> lines = {u"Gone:"};
  for (int32_t i = 0; i < 8; ++i) lines.push_back(tintora_test::PathBelow(root_, "gone/" + std::to_string(i) + ".prs"));
  // The saved list is compared whole, so it must name the eighth file, which the dialog replaced
  // by a closing phrase.
  EXPECT_EQ(ReadAll(root_ / "work/gone.txt"), package_pane_test::Lines(lines));
}

TEST_F(PackageCreatorTest, ANewerDefinitionIsRefusedBeforeAnythingIsCleared) {
  CTN3PackageCreator* pane = Open();
  ASSERT_NE(pane, nullptr);
  ASSERT_EQ(pane->SetPackageName(vCString(u"Kept"), 1, 0), kResultSuccess);
  ASSERT_NE(pane->AddGroup(kPackageStencils, vCString(u"Shapes"), 0, -1), nullptr);
  {
    vCMemFile bytes;
    // Version 3 is one above the 2 that a save writes. The file holds nothing after it, so the
    // refusal can rest on the version alone.
    ASSERT_EQ(WriteChunkInt32(&bytes, package_definition::kTagVersion, 3), kResultSuccess);
    std::filesystem::create_directories(root_ / "work");
    std::ofstream(root_ / "work/new.tpp", std::ios::binary)
        << std::string(reinterpret_cast<const char*>(bytes.OwnedBlockData()), static_cast<size_t>(bytes.GetLength()));
  }
  Choose("work/new.tpp");
  // A refusal returns success as well. The name and the one group set before must still be there,
  // which shows that the version is read before the old content goes.
  ASSERT_EQ(pane->OpenDefinition(), kResultSuccess);
  EXPECT_EQ(pane->GetPackageName(), vCString(u"Kept"));
  EXPECT_EQ(pane->GetRowCount(), 1);
  ASSERT_EQ(ui_test::BoxTexts().size(), 1u);
  EXPECT_NE(ui_test::BoxTexts()[0].find(u"Too new:"), std::u16string::npos);
}

TEST_F(PackageCreatorTest, ClosingWithUnsavedChangesAsksFirst) {
  CTN3PackageCreator* pane = Open();
  ASSERT_NE(pane, nullptr);
  // A single edit is enough to count as a change, and a pane without changes would not bring up
  // the question.
  ASSERT_EQ(pane->SetPackageName(vCString(u"Oils"), 1, 0), kResultSuccess);
  // The request succeeds in the sense that it was dealt with: the pane stays open and the question
  // is up.
  ASSERT_EQ(pane->EndWithResult(kPaneResultCancel), kResultSuccess);
  EXPECT_TRUE(pane->IsShown());
  EXPECT_EQ(Dialog().first, pc::kSaveChangesQuestion);
  CloseDialog();
  // The answers are sent from a pane that carries just the question's title id, after the real
  // dialog has been closed.
  CTN5Pane question;
  question.titleStringId = pc::kSaveChangesQuestion;
  (void)pane->HandleMessage(CTN3YesNoDialog::kAnswerMessage, &question, 2, 0, 1);
  EXPECT_TRUE(pane->IsShown()) << "the third button stays";
  (void)pane->HandleMessage(CTN3YesNoDialog::kAnswerMessage, &question, 0, 0, 1);
  EXPECT_FALSE(pane->IsShown()) << "the second closes without saving";
}


TEST_F(PackageCreatorTest, TheToolListNamesEveryToolBetweenItsSeparators) {
  CTN3PackageCreator* pane = Open();
  ASSERT_NE(pane, nullptr);
  CTextList* tools = pane->BuildToolMenu();
  ASSERT_NE(tools, nullptr);
  ASSERT_EQ(tools->GetCount(), 22);
  for (int32_t i = 0; i < tools->GetCount(); ++i) {
    // Separators share this value and have no label, so they are left out of the check for empty
    // texts.
    if (tools->GetValue(i) == static_cast<int32_t>(0xB2DFA219u)) continue;
    vCString text;
    tools->GetTextCopy(text, i);
    EXPECT_FALSE(text.IsEmpty()) << i << ": an empty label would be a separator";
  }
  EXPECT_EQ(tools->GetValue(0), 4900) << "the oil brush's tool id";
  EXPECT_EQ(tools->GetValue(5), static_cast<int32_t>(0xB2DFA219u));
  // The count is taken a second time because a menu filled again would show 44 entries.
  EXPECT_EQ(pane->BuildToolMenu()->GetCount(), 22) << "filled once";
}

TEST_F(PackageCreatorTest, ASprayPresetBringsTheLibrarySheetItSpraysOnce) {
  // The library's sheet of the preset's GUID, as the sticker manager answers.
  const std::filesystem::path shapes =
      std::filesystem::path(TINTORA_RESOURCES_DIR) / "Default Resources/Stickers/Basics/Shapes.stk";
  std::filesystem::create_directories(root_ / "lib");
  std::filesystem::copy_file(shapes, root_ / "lib/Shapes.stk");
  // The test holds this reference until the end, since the answer below hands the sheet out by
  // plain pointer.
  CStickerSheet* sheet = new CStickerSheet();
  sheet->SetFile(vCFRef(Path("lib/Shapes.stk")));
  ui_test::FakeBackbone backbone;
  uint8_t guid[kStickerGuidBytes];
  for (uint8_t& b : guid) b = 7;
  // The message carries the address of a query record in its number, and the sheet is returned by
  // writing into that record. Other messages, and other GUIDs, get success with the record
  // untouched. Captured by reference, sheet and guid must outlive the calls.
  backbone.answer = [&](uint32_t message, int64_t param, int32_t) {
    auto* query = reinterpret_cast<StickerSheetQuery*>(static_cast<intptr_t>(param));
    if (message == sticker_gun_msg::kGetSheet && query != nullptr &&
        std::memcmp(query->guid, guid, kStickerGuidBytes) == 0) {
      query->sheet = sheet;
    }
    return kResultSuccess;
  };
  CStickerGun gun;
  // The GUID goes into the gun before the presets are written, so both presets name the same
  // sheet.
  std::memcpy(gun.sheetGuid, guid, kStickerGuidBytes);
  const vCString hearts = MakePreset("src/Hearts.prs", &gun);
  const vCString stars = MakePreset("src/Stars.prs", &gun);

  CTN3PackageCreator* pane = Open();
  ASSERT_NE(pane, nullptr);
  // The group is made for the tool these presets belong to. With another tool they would go to a
  // group of their own and the order checked below would change.
  CWidget* sprays = pane->AddGroup(kPackageToolPresets, vCString(u"Sprays"), 0, static_cast<int32_t>(0xB2DFA07Eu));
  ASSERT_NE(sprays, nullptr);
  EXPECT_EQ(pane->AddFile(sprays, hearts, 0), kResultSuccess);
  // The second preset names a sheet that is already in the list. It is placed before the sticker
  // group which the first preset brought in.
  EXPECT_EQ(pane->AddFile(sprays, stars, 0), kResultSuccess);
  EXPECT_EQ(RowNames(pane), (std::vector<std::u16string>{u"Sprays", hearts.c_str(), stars.c_str(), u"Sprays",
                                                        Path("lib/Shapes.stk").c_str()}))
      << "the sheet once, in a sticker group of the presets' group's name";
  EXPECT_EQ(pane->GetRowAt(3)->GetUserData(package_creator::kKindValue), kPackageStickerSheets);
  sheet->Release();
}


TEST_F(PackageCreatorTest, DroppedFilesGoToTheRowsGroupAndAPictureOnTheIconBecomesTheIcon) {
  CTN3PackageCreator* pane = Open();
  ASSERT_NE(pane, nullptr);
  CWidget* shapes = pane->AddGroup(kPackageStencils, vCString(u"Shapes"), 0, -1);
  ASSERT_NE(shapes, nullptr);
  for (const char* name : {"src/a.png", "src/b.png"}) {
    std::filesystem::create_directories(root_ / "src");
    CImage picture(8, 8);
    const vCFRef ref(Path(name));
    vCFile file;
    ASSERT_EQ(file.Open(&ref, kFileAccessWrite), kResultSuccess);
    ASSERT_EQ(SaveImageToStream(&file, &picture, vCString(u"PNG"), nullptr), kResultSuccess);
  }
  tintora_test::MakeFileBelow(root_, "src/notes.txt", "no picture");
  // The array handed to the drop holds plain pointers, so these owners must live until the last
  // drop is done.
  std::vector<std::unique_ptr<vCFRef>> refs;
  vCArray<vCFRef*> files;
  // The text stands between the two pictures to show that a refused file does not stop the ones
  // after it.
  for (const char* name : {"src/a.png", "src/notes.txt", "src/b.png"}) {
    refs.push_back(std::make_unique<vCFRef>(Path(name)));
    ASSERT_EQ(files.Add(refs.back().get()), kResultSuccess);
  }
  const auto drop_on = [&](CWidget* target) {
    // The reset makes the box counts below belong to one drop, not to the sum of the drops so far.
    plat::HeadlessDialogs::Reset();
    CTN3DropManagerEvent drop;
    drop.files = &files;
    drop.target = target;
    // The event's address travels as two 32-bit halves. The event is a local, so it is valid for
    // the length of this call, and the pane answers by setting its handled field.
    const int64_t address = ParamFromPointer(&drop);
    (void)pane->HandleMessage(kMessageFilesDropped, nullptr, ParamLow(address), ParamHigh(address), 1);
    return drop.handled;
  };

  // On the group's caption: the pictures join, the text is refused, and the
  // refusal is told once.
  EXPECT_EQ(drop_on(shapes->FindById(pc::kGroupCaption)), 1);
  EXPECT_EQ(RowNames(pane), (std::vector<std::u16string>{u"Shapes", Path("src/a.png").c_str(), Path("src/b.png").c_str()}));
  EXPECT_EQ(ui_test::BoxTexts().size(), 1u);
  // On a file row's remove button: its group, where all three are refused.
  EXPECT_EQ(drop_on(pane->GetRowAt(1)->FindById(pc::kRemoveButton)), 1);
  EXPECT_EQ(pane->GetRowCount(), 3);
  EXPECT_EQ(ui_test::BoxTexts().size(), 1u);
  // Elsewhere in the pane: taken, and nothing happens.
  EXPECT_EQ(drop_on(pane->contentWidget->FindById(pc::kFooter)), 1);
  EXPECT_EQ(pane->GetRowCount(), 3);
  EXPECT_TRUE(ui_test::BoxTexts().empty());

  // On the icon box: the first file, a picture, becomes the icon.
  CWidget* icon = pane->contentWidget->FindById(pc::kIconBox);
  ASSERT_NE(icon, nullptr);
  // User value 0 of the box tells whether an icon has been set: 0 before the drop and 1 after it.
  EXPECT_EQ(icon->GetUserData(0), 0);
  EXPECT_EQ(drop_on(icon), 1);
  EXPECT_EQ(icon->GetUserData(0), 1);
  EXPECT_EQ(icon->GetOpacity(), 255u);
  files.Free();
}

}  // namespace
}  // namespace package_creator_test
