// The tool preset manager's collections and its menu: a collection per tool
// over the program's and the user's preset folders, the menu's entries in
// the cases a painter meets, a preset chosen from it, and the presets that
// ship with the program.
#include "app/ui/preset_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/core/backbone.h"
#include "app/tools/base/tool_properties.h"
#include "app/tools/painting/oil/oil_brush.h"
#include "app/tools/transform/transform_tools.h"
#include "app/ui/command_table.h"
#include "app/ui/command_test_support.h"
#include "app/ui/picture_collection_test_support.h"
#include "app/ui/tool_preset.h"
#include "app/ui/panes/string_prompt.h"
#include "app/ui/persistency_manager.h"
#include "app/ui/toolbox/toolbox.h"
#include "app/ui/toolbox/toolbox_items.h"
#include "framework/core/mem_file.h"
#include "framework/core/resource_pool.h"
#include "framework/core/tagged_chunks.h"
#include "framework/core/text_list.h"
#include "platform/dialogs.h"
#include "platform/testing/scoped_environment.h"
#include "platform/testing/temp_folder.h"

namespace preset_manager_test {
namespace {

constexpr uint32_t kCurrentToolId = 0xFF00003Bu;
constexpr int32_t kOilBrush = static_cast<int32_t>(0xB2DFA072u);

// Keeps the list's order and its separator rows, so one comparison with an expected vector checks
// content, order and row count together.
std::vector<int32_t> Values(const CTextList& list) {
  std::vector<int32_t> values;
  for (int32_t i = 0; i < list.GetCount(); ++i) values.push_back(list.GetValue(i));
  return values;
}

// Binary mode keeps line ends untouched. A file that cannot be opened reads as an empty string, so
// a comparison with this result means something only for a file known to exist.
std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Command ids such as 0xB2DFA175 do not fit a positive int32_t and sit in the array as negative
// numbers. The cast back to unsigned restores the same 32 bits, so callers can pass the constants
// as declared.
bool Holds(const vCArray<int32_t>& values, uint32_t value) {
  for (int32_t i = 0; i < values.count; ++i) {
    if (static_cast<uint32_t>(values.data[i]) == value) return true;
  }
  return false;
}

class PresetManagerTest : public ui_test::CommandTest {
 protected:
  // The base class goes first because backbone_ and manager_ are its members. HOME and
  // XDG_DATA_HOME are redirected before the manager is asked for a folder, so user presets land
  // below the temporary root and not in the home folder of whoever runs the test.
  void SetUp() override {
    CommandTest::SetUp();
    root_ = tintora_test::MakeTempFolder("presets");
    ASSERT_FALSE(root_.empty());
    environment_.Set("HOME", (root_ / "home").string().c_str());
    environment_.Set("XDG_DATA_HOME", (root_ / "data").string().c_str());
    std::filesystem::create_directories(root_ / "program");
    program_ = std::make_unique<ui_test::ProgramAt>(tintora_test::PathBelow(root_, "program/"));
    // Folder texts hold two parts split by "|". For string 234, part 0 "Resources:Tool Presets"
    // leads to program/Resources/Tool Presets, the colon standing for a folder level. Part 1 "Tool
    // Presets" goes below "Resources", which is part 1 of string 150175. The paths expected in the
    // tests depend on these texts.
    strings_ = std::make_unique<ui_test::AppStrings>(std::vector<std::pair<uint32_t, std::u16string>>{
        {150167, u"TintoraTest"},
        {150175, u"Resources:Default Resources|Resources"},
        {234, u"Resources:Tool Presets|Tool Presets"},
        {206, u".prs"},
        {0xB2D06473u, u"My Presets"},
        {0xB2D05F14u, u"No Presets"},
        {0xB2D05EECu, u"Not applied."},
    });
    // Questions arrive with set 0 and a pointer packed into param, through which the answer is
    // written. Messages with another set value are accepted and change nothing. The current tool
    // is answered as the tool's own id, not as its select-tool command.
    backbone_.answer = [this](uint32_t message, int64_t param, int32_t set) {
      if (set != 0) return kResultSuccess;
      if (message == kCurrentToolId) *reinterpret_cast<int32_t*>(param) = current_->GetToolId();
      if (message == backbone_msg::kFindTool) {
        auto* request = reinterpret_cast<FindToolRequest*>(param);
        // A tool other than these two, the pencil for example, is answered with null. The casts
        // are needed because pointers to two different tool classes have no common type in a
        // conditional expression.
        request->tool = request->id == oil_.GetToolId() ? static_cast<CToolBase*>(&oil_)
                        : request->id == move_.GetToolId() ? static_cast<CToolBase*>(&move_)
                                                            : nullptr;
      }
      return kResultSuccess;
    };
    presets_ = manager_.GetPresetManager();
    ASSERT_NE(presets_, nullptr);
    // The pools are a member of the fixture and are installed by address, so TearDown must
    // withdraw them before the fixture is destroyed. The menu test looks up its sub-menu lists
    // there.
    SetAppResourcePools(&pools_);
  }
  // Undoes SetUp in roughly reverse order. The folder goes last, after the base class has shut
  // down whatever might still use files in it.
  void TearDown() override {
    SetAppResourcePools(nullptr);
    strings_.reset();
    program_.reset();
    CommandTest::TearDown();
    // GoogleTest runs TearDown even when an assertion stopped SetUp, so the root may still be
    // empty here.
    if (!root_.empty()) std::filesystem::remove_all(root_);
  }
  // Takes the tool's id, which the manager turns into a command: 4900 becomes kOilBrush and 4901
  // the pencil's 0xB2DFA073. Only the manager is told; current_ stays as it is. A failed ASSERT
  // leaves this helper but not the calling test.
  void ToolBecomes(int32_t tool_id) {
    ASSERT_EQ(presets_->HandleMessage(0xFF000039u, &manager_, tool_id, 0, 1), kResultSuccess);
  }
  // Relative to root_ and ending in a slash, so a test can append "Oils/Wet.prs" directly. The
  // folder after the slash is the category's name.
  std::string UserFolder() const { return "data/Vantrel Design/TintoraTest/Resources/Tool Presets/Oil Brush/"; }
  // A preset file of the oil brush as the program writes it.
  void MakePreset(const std::string& relative, float loading) {
    // The shared oil brush serves as the source of the settings and keeps the given loading
    // afterwards. A test that wants to see a preset applied must therefore call ResetDefaults
    // again before applying it.
    oil_.ResetDefaults();
    oil_.loading = loading;
    CTN3ToolPreset preset;
    vCFile file;
    const std::u16string path = tintora_test::PathBelow(root_, relative);
    std::filesystem::create_directories((root_ / relative).parent_path());
    const vCFRef ref(vCString(path.c_str()));
    ASSERT_EQ(file.Open(&ref, kFileAccessWrite), kResultSuccess);
    ASSERT_EQ(WriteToolPreset(&preset, &file, &oil_), kResultSuccess);
  }

  std::filesystem::path root_;
  tintora_test::ScopedEnvironment environment_;
  std::unique_ptr<ui_test::ProgramAt> program_;
  std::unique_ptr<ui_test::AppStrings> strings_;
  // Borrowed from manager_, which hands it out in SetUp; the fixture never deletes it.
  CTN3PresetManager* presets_ = nullptr;
  CResourcePoolSet pools_;
  COilPaintNew oil_;
  CMoveTool move_;
  // What the backbone answers as the current tool. No test reassigns it, so it remains the oil
  // brush even after ToolBecomes(4901).
  CToolBase* current_ = &oil_;
};

TEST_F(PresetManagerTest, EachToolHasACollectionOverItsOwnFolders) {
  // Naming the command explicitly does not get round the wait: the same request succeeds once the
  // first tool change has been heard.
  EXPECT_EQ(presets_->GetToolPresetCollection(kOilBrush, 1), nullptr) << "the current tool is not known yet";
  ToolBecomes(4900);
  CTN3ResourceCollection* oils = presets_->GetToolPresetCollection(-1, 1);
  ASSERT_NE(oils, nullptr);
  EXPECT_EQ(oils->GetId(), kOilBrush);
  // With create 0 a collection that already exists is still returned, and it is the same object
  // that -1 gave, so both ways of naming the tool meet in one collection.
  EXPECT_EQ(presets_->GetToolPresetCollection(kOilBrush, 0), oils);
  EXPECT_EQ(oils->GetBuiltInFolder()->GetPath(),
            vCString(tintora_test::PathBelow(root_, "program/Resources/Tool Presets/Oil Brush/").c_str()));
  EXPECT_EQ(oils->GetUserFolder()->GetPath(), vCString(tintora_test::PathBelow(root_, UserFolder()).c_str()));
  // Nothing in the test made these two folders; asking for the collection did. SetUp creates only
  // the "program" folder itself.
  EXPECT_TRUE(std::filesystem::is_directory(root_ / "program/Resources/Tool Presets/Oil Brush"));
  EXPECT_TRUE(std::filesystem::is_directory(root_ / UserFolder()));
  EXPECT_EQ(oils->GetPersistencyId(), -1);

  // The move tool keeps no presets; a tool the table does not know has none.
  EXPECT_EQ(presets_->GetToolPresetCollection(static_cast<int32_t>(ToolIndexToCommand(10)), 1), nullptr);
  EXPECT_EQ(presets_->GetToolPresetCollection(7, 1), nullptr);
}

TEST_F(PresetManagerTest, TheMenuOffersTheFixedEntriesAndEveryCategorysPresets) {
  ToolBecomes(4900);
  const int32_t separator = static_cast<int32_t>(preset_menu::kSeparator);
  const std::vector<int32_t> fixed = {static_cast<int32_t>(preset_menu::kCreateNewPreset), separator,
                                      static_cast<int32_t>(preset_menu::kTogglePresetsPanel),
                                      static_cast<int32_t>(preset_menu::kAddPresetToToolbox), separator,
                                      static_cast<int32_t>(preset_menu::kResetCurrentTool)};
  // No presets yet: the fixed entries and the separator after them.
  CTextList list;
  vCArray<int32_t> disabled;
  // Seven rows are expected: the six fixed entries, two of them separators, and the separator that
  // would precede the categories.
  ASSERT_EQ(presets_->BuildPresetMenu(kOilBrush, &list, &disabled, nullptr), kResultSuccess);
  std::vector<int32_t> expected = fixed;
  expected.push_back(separator);
  EXPECT_EQ(Values(list), expected);
  EXPECT_EQ(list.GetResourceId(), preset_menu::kListId);
  EXPECT_TRUE(Holds(disabled, preset_menu::kAddPresetToToolbox)) << "no current preset";
  EXPECT_FALSE(Holds(disabled, preset_menu::kNoPresets));

  // Without "Reset Current Tool" the list would not change: a placeholder.
  vCArray<int32_t> leave_out;
  ASSERT_EQ(leave_out.Add(static_cast<int32_t>(preset_menu::kResetCurrentTool)), kResultSuccess);
  // A fresh array for each build, so an id left by an earlier call cannot satisfy the check. The
  // list, by contrast, is reused, which also shows that a build replaces the old rows instead of
  // appending to them.
  vCArray<int32_t> disabled_too;
  ASSERT_EQ(presets_->BuildPresetMenu(kOilBrush, &list, &disabled_too, &leave_out), kResultSuccess);
  // Five fixed entries remain, and the separator before the omitted entry stays. The closing
  // separator and the placeholder follow, which makes seven rows with two separators side by side.
  expected = {fixed[0], fixed[1],  fixed[2], fixed[3], separator,
              separator, static_cast<int32_t>(preset_menu::kNoPresets)};
  EXPECT_EQ(Values(list), expected);
  EXPECT_TRUE(Holds(disabled_too, preset_menu::kNoPresets));

  // With presets: a sub-menu per category; a current preset enables the
  // toolbox entry.
  MakePreset(UserFolder() + "Oils/Thick.prs", 0.9f);
  MakePreset(UserFolder() + "Oils/Thin.prs", 0.2f);
  tintora_test::MakeFileBelow(root_, UserFolder() + "Oils/notes.txt", "no preset");
  CTN3ResourceCollection* collection = presets_->GetToolPresetCollection(kOilBrush, 0);
  // The collection was made by the earlier menu builds, before these files existed, so the folders
  // have to be read again. The text file is not taken as a preset, which is why the sub-menu below
  // counts two items.
  ASSERT_EQ(collection->ScanFolders(), kResultSuccess);
  CTN3ResourceCategory* oils = collection->FindCategoryByName(vCString(u"Oils"));
  ASSERT_NE(oils, nullptr);
  ASSERT_EQ(collection->SetCurrentItem(oils->GetKey(), 0), kResultSuccess);
  vCArray<int32_t> disabled_none;
  ASSERT_EQ(presets_->BuildPresetMenu(kOilBrush, &list, &disabled_none, nullptr), kResultSuccess);
  // Six fixed entries, one separator and one row for the only category, at index 7. Key plus 100
  // is both that row's value and the id under which the sub-menu's list is found in the pool.
  ASSERT_EQ(list.GetCount(), 8);
  EXPECT_EQ(list.GetValue(7), oils->GetKey() + 100);
  vCString entry;
  list.GetTextCopy(entry, 7);
  EXPECT_EQ(entry, vCString(u"Oils>TN3RCMG_") + vCString(collection->GetSerial()) + vCString(u"_Oils"));
  EXPECT_EQ(disabled_none.count, 0);
  auto* items = dynamic_cast<CTextList*>(FindResourceById(kResourcePoolLists, oils->GetKey() + 100));
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(items->GetCount(), 2);
  (void)collection->ReleasePoolEntries();
}

TEST_F(PresetManagerTest, APresetChosenFromTheMenuBecomesCurrentAndSetsTheTool) {
  ToolBecomes(4900);
  MakePreset(UserFolder() + "Oils/Dry.prs", 0.1f);
  MakePreset(UserFolder() + "Oils/Wet.prs", 0.95f);
  // MakePreset left loading at 0.95, the very value tested for below. Without this reset the check
  // would pass even if the choice had applied nothing.
  oil_.ResetDefaults();
  CTN3ResourceCollection* collection = presets_->GetToolPresetCollection(kOilBrush, 1);
  ASSERT_NE(collection, nullptr);
  CTN3ResourceCategory* oils = collection->FindCategoryByName(vCString(u"Oils"));
  ASSERT_NE(oils, nullptr);
  // The menu manager hands the choice on with the sub-menu's list id.
  const int32_t list_id = oils->GetKey() + 100;
  // The sender parameter carries the list id as a number and must not be followed as a pointer.
  // The value is the item's index plus 100: Dry is item 0 and answers to 100, Wet is item 1 and
  // answers to 101.
  EXPECT_EQ(presets_->HandleMessage(0xFF001135u, reinterpret_cast<vCCmdTarget*>(static_cast<intptr_t>(list_id)), 101,
                                    0, 1),
            kResultHandled);
  EXPECT_FLOAT_EQ(oil_.loading, 0.95f);
  vCString current;
  collection->GetLabel(current);
  EXPECT_EQ(current, vCString(tintora_test::PathBelow(root_, UserFolder() + "Oils/Wet.prs").c_str()));
  EXPECT_TRUE(ui_test::BoxTexts().empty());

  // Another menu's choice is not the manager's; a preset gone from its
  // folder is told, with its file.
  EXPECT_EQ(presets_->HandleMessage(0xFF001135u, reinterpret_cast<vCCmdTarget*>(static_cast<intptr_t>(100033)), 5, 0,
                                    1),
            kResultSuccess);
  // The file vanishes without a new scan, so the collection still lists Dry as item 0. The choice
  // then counts as handled although the preset cannot be applied, and the box is the only sign of
  // failure.
  std::filesystem::remove(root_ / (UserFolder() + "Oils/Dry.prs"));
  EXPECT_EQ(presets_->OnMenuChoice(list_id, 100), kResultHandled);
  const auto boxes = ui_test::BoxTexts();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find(u"Not applied."), std::u16string::npos);
  EXPECT_NE(boxes[0].find(u"Dry.prs"), std::u16string::npos);
}

TEST_F(PresetManagerTest, AToolboxPresetFindsItsPresetByCategoryAndNameAndAppliesIt) {
  ToolBecomes(4900);
  MakePreset(UserFolder() + "Oils/Wet.prs", 0.95f);
  oil_.ResetDefaults();
  CTN4ToolboxPreset item;
  item.tool_command = kOilBrush;
  // Both names differ in case from the folder "Oils" and the file "Wet.prs", and the item name has
  // no extension. The lookup has to bridge both differences.
  item.collection_name = vCString(u"OILS");
  item.item_name = vCString(u"wet");
  ASSERT_EQ(item.Use(), kResultSuccess);
  EXPECT_FLOAT_EQ(oil_.loading, 0.95f);
  vCString current;
  presets_->GetToolPresetCollection(kOilBrush, 0)->GetLabel(current);
  EXPECT_EQ(current, vCString(tintora_test::PathBelow(root_, UserFolder() + "Oils/Wet.prs").c_str()));
  EXPECT_TRUE(ui_test::BoxTexts().empty());

  // A preset no longer in its category is told of.
  item.item_name = vCString(u"Dry");
  // Use returns success for a missing preset as well, so the number of boxes is what tells the two
  // outcomes apart.
  ASSERT_EQ(item.Use(), kResultSuccess);
  EXPECT_EQ(ui_test::BoxTexts().size(), 1u);
}

TEST_F(PresetManagerTest, TheShippedOilBrushPresetsReadAsTheOilBrushWritesThem) {
  const std::filesystem::path shipped =
      std::filesystem::path(TINTORA_RESOURCES_DIR) / "Default Resources/Tool Presets/Oil Brush";
  int32_t count = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(shipped)) {
    if (!entry.is_regular_file()) continue;
    ++count;
    const std::string name = entry.path().filename().string();
    const vCFRef file(vCString(tintora_test::ProgramPath(entry.path().string()).c_str()));
    CTN3ToolPreset preset;
    ASSERT_EQ(ReadToolPreset(&preset, &file, 0), kResultSuccess) << name;
    EXPECT_EQ(preset.GetTool(), kOilBrush) << name;
    EXPECT_EQ(preset.GetIncludeColour(), 0) << name;
    ASSERT_NE(preset.GetSettings(), nullptr);
    // The brush is reset for each file, so a value that one preset leaves unset cannot be carried
    // over from the previous one and hide a difference in the bytes written.
    oil_.ResetDefaults();
    ASSERT_EQ(oil_.ReadSettings(preset.GetSettings(), 1), kResultSuccess) << name;
    EXPECT_EQ(preset.GetSettings()->IsAtEnd(), 1) << name << ": the whole record read";
    // What the oil brush writes of these settings begins with the shipped
    // record (its modulation rows follow).
    vCMemFile written;
    ASSERT_EQ(oil_.WriteSettings(&written), kResultSuccess);
    const int64_t length = preset.GetSettings()->GetLength();
    // Must hold before the memcmp, which reads length bytes from both blocks and would run past
    // the end of a shorter one.
    ASSERT_GE(written.GetLength(), length) << name;
    EXPECT_EQ(std::memcmp(written.OwnedBlockData(), preset.GetSettings()->OwnedBlockData(), static_cast<size_t>(length)),
              0)
        << name;
  }
  // Keeps the test from passing on an empty folder, where the loop body would never run.
  EXPECT_GE(count, 3);
}

TEST_F(PresetManagerTest, AddedPresetsTakeTheNextFreeNameAndNeverWriteOverOne) {
  ToolBecomes(4900);
  oil_.loading = 0.7f;
  CTN4CreatePresetData record;
  record.category = u"Mine";
  record.name = u"Thick";
  vCFRef written;
  // The category "Mine" does not exist yet and is made by this call. The record names no tool, so
  // the preset is written for the current one, as reading it back confirms.
  ASSERT_EQ(presets_->AddPreset(&record, &written), kResultSuccess);
  EXPECT_TRUE(ui_test::BoxTexts().empty());
  EXPECT_EQ(record.name, vCString(u"Thick.prs"));
  EXPECT_EQ(written.GetPath(), vCString(tintora_test::PathBelow(root_, UserFolder() + "Mine/Thick.prs").c_str()));
  CTN3ToolPreset preset;
  ASSERT_EQ(ReadToolPreset(&preset, &written, 0), kResultSuccess);
  EXPECT_EQ(preset.GetTool(), kOilBrush);

  // The same name again: the file of that name stays as it was, and a file
  // of the next name that is no preset does not stand in the way.
  tintora_test::MakeFileBelow(root_, UserFolder() + "Mine/Thick_2.txt", "not a preset");
  const std::string first = ReadBytes(root_ / (UserFolder() + "Mine/Thick.prs"));
  // AddPreset writes the final file name back into the record, which now reads "Thick.prs". The
  // plain name has to be set again before the record is reused.
  record.name = u"Thick";
  ASSERT_EQ(presets_->AddPreset(&record, &written), kResultSuccess);
  EXPECT_EQ(record.name, vCString(u"Thick_2.prs"));
  EXPECT_EQ(ReadBytes(root_ / (UserFolder() + "Mine/Thick.prs")), first) << "left as it was";
  // Thick.prs and Thick_2.prs count as items; Thick_2.txt lies in the same folder but is not one.
  EXPECT_EQ(presets_->GetToolPresetCollection(kOilBrush, 0)->FindCategoryByName(vCString(u"Mine"))->GetItemCount(), 2);

  // A name that would reach out of the category is refused.
  record.name = u"..\\..\\Escaped";
  ASSERT_EQ(presets_->AddPreset(&record, &written), kResultSuccess);
  EXPECT_EQ(ui_test::BoxTexts().size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(root_ / "data/Vantrel Design/TintoraTest/Resources/Escaped.prs"));
}

TEST_F(PresetManagerTest, AnImportedPresetMustBeOfTheCurrentToolAndANewName) {
  strings_ = std::make_unique<ui_test::AppStrings>(std::vector<std::pair<uint32_t, std::u16string>>{
      {150167, u"TintoraTest"},
      {150175, u"Resources:Default Resources|Resources"},
      {234, u"Resources:Tool Presets|Tool Presets"},
      {0xB2D05EE0u, u"That preset is one of the "},
      {0xB2D05EEBu, u"Already there."},
  });
  MakePreset("elsewhere/Wet.prs", 0.9f);
  // Queues the answer the headless file dialog will give, so it has to be called before the
  // ImportPreset that opens the dialog.
  auto choose = [this](const std::string& relative) {
    plat::FileDialogAnswer answer;
    answer.outcome = plat::FileDialogOutcome::kChosen;
    answer.path = tintora_test::PathBelow(root_, relative);
    plat::HeadlessDialogs::QueueFileDialogAnswer(answer);
  };
  // The pencil is current: the oil brush's preset is refused by name.
  ToolBecomes(4901);
  CTN3ResourceCollection* pencils = presets_->GetToolPresetCollection(-1, 1);
  ASSERT_NE(pencils, nullptr);
  ASSERT_EQ(pencils->GetOrAddCategory(vCString(u"Mine"), 0), kResultSuccess);
  const int32_t pencil_key = pencils->FindCategoryByName(vCString(u"Mine"))->GetKey();
  choose("elsewhere/Wet.prs");
  EXPECT_EQ(presets_->ImportPreset(pencil_key), kResultSuccess);
  std::vector<std::u16string> boxes = ui_test::BoxTexts();
  ASSERT_EQ(boxes.size(), 1u);
  // The message is put together from string 0xB2D05EE0, which ends in a space, the name of the
  // tool the preset belongs to, and a full stop.
  EXPECT_NE(boxes[0].find(u"That preset is one of the Oil Brush."), std::u16string::npos);

  // For the oil brush it is copied; again, or under a name the category
  // holds in another extension, it is refused with 16.
  plat::HeadlessDialogs::Reset();
  ToolBecomes(4900);
  CTN3ResourceCollection* oils = presets_->GetToolPresetCollection(-1, 1);
  ASSERT_EQ(oils->GetOrAddCategory(vCString(u"Mine"), 0), kResultSuccess);
  CTN3ResourceCategory* mine = oils->FindCategoryByName(vCString(u"Mine"));
  choose("elsewhere/Wet.prs");
  EXPECT_EQ(presets_->ImportPreset(mine->GetKey()), kResultSuccess);
  EXPECT_TRUE(ui_test::BoxTexts().empty());
  // No scan was asked for, so the import itself has entered the copied file into the category.
  EXPECT_EQ(mine->GetItemCount(), 1);
  // The same kind of preset under another extension. Names are compared without it, so Wet.preset
  // clashes with the Wet.prs already imported.
  MakePreset("other/Wet.preset", 0.9f);
  for (const char* again : {"elsewhere/Wet.prs", "other/Wet.preset"}) {
    plat::HeadlessDialogs::Reset();
    choose(again);
    EXPECT_EQ(presets_->ImportPreset(mine->GetKey()), kResultSuccess);
    boxes = ui_test::BoxTexts();
    ASSERT_EQ(boxes.size(), 1u) << again;
    EXPECT_NE(boxes[0].find(u"Already there."), std::u16string::npos) << again;
  }
  EXPECT_EQ(mine->GetItemCount(), 1);
}

TEST_F(PresetManagerTest, AModulationMenuChoiceSwitchesTheEntrysAmount) {
  ToolBecomes(4900);
  std::vector<ToolModulationQuery> changes;
  // Replaces the fixture's answers: the current tool is given as a pointer, and modulation
  // messages are copied into a list, as the query belongs to the sender. The changes are only
  // recorded and not carried out on the brush, so each choice starts from the row as assigned
  // below.
  backbone_.answer = [this, &changes](uint32_t message, int64_t param, int32_t set) {
    if (message == 0xFF00110Cu && set == 0) *reinterpret_cast<CToolBase**>(param) = &oil_;
    if (message == kMessageToolModulation) changes.push_back(*reinterpret_cast<ToolModulationQuery*>(param));
    return kResultSuccess;
  };
  // One entry with an amount and one without, to cover both directions: 0.5 is switched to 0, and
  // 0 is switched to 1.
  const ModulationEntry entries[] = {{0x11, 0.5f}, {0x22, 0.0f}};
  ASSERT_EQ(oil_.AssignModulationRow(2, entries, 2), kResultSuccess);
  // Row 3 (value's upper half), entries 1 and 2 (the lower half), and an
  // entry past the row's end, which takes its last.
  for (int64_t value : {(3 << 16) | 1, (3 << 16) | 2, (3 << 16) | 9}) {
    // The list 0xB2D05EA4 lies two after the first modulation list, 0xB2D05EA2, and the value's
    // upper half, 3, counts rows from one. Both point to row index 2, the row assigned above. The
    // lower half counts entries from one as well, so 1 means 0x11 and 2 means 0x22.
    EXPECT_EQ(presets_->OnMenuChoice(static_cast<int32_t>(0xB2D05EA4u), value), kResultHandled);
  }
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes[0].row, 2);
  EXPECT_EQ(changes[0].propertyId, 0x11u);
  EXPECT_FLOAT_EQ(changes[0].amount, 0.0f);
  EXPECT_EQ(changes[1].propertyId, 0x22u);
  EXPECT_FLOAT_EQ(changes[1].amount, 1.0f);
  EXPECT_EQ(changes[2].propertyId, 0x22u);
  EXPECT_EQ(changes[0].toolId, oil_.GetToolId());
}

// A settings store holding the record the manager wrote.
class KeptSettings : public CTN3PersistencyManager {
 public:
  // Answers only for the presets' record, and with kResultHandled when there is none. The payload
  // is rewound after the copy because the caller reads from the current position.
  ResultCode ReadRecord(uint32_t record_id, vCMemFile* payload) const override {
    if (record_id != preset_menu::kSettingsRecord || bytes.empty()) return kResultHandled;
    (void)payload->WriteRaw(bytes.data(), static_cast<int32_t>(bytes.size()));
    (void)payload->Rewind();
    return kResultSuccess;
  }
  // The record's payload without its tag and size. Tests change it directly to present another
  // record to the next reader.
  std::string bytes;
};

TEST_F(PresetManagerTest, TheSettingsRecordKeepsEachToolsCurrentCategoryAndPreset) {
  ToolBecomes(4900);
  MakePreset(UserFolder() + "Oils/Wet.prs", 0.9f);
  CTN3ResourceCollection* oils = presets_->GetToolPresetCollection(kOilBrush, 1);
  CTN3ResourceCategory* category = oils->FindCategoryByName(vCString(u"Oils"));
  ASSERT_EQ(oils->SetCurrentItem(category->GetKey(), 0), kResultSuccess);
  // The pencil's collection, without a current category or preset.
  ASSERT_NE(presets_->GetToolPresetCollection(static_cast<int32_t>(0xB2DFA073u), 1), nullptr);

  vCMemFile settings;
  // A pointer does not fit one 32-bit parameter, so it travels as a low and a high half that the
  // handler joins again.
  ASSERT_EQ(presets_->HandleMessage(0xFF001111u, &manager_, ParamLow(ParamFromPointer(&settings)),
                                    ParamHigh(ParamFromPointer(&settings)), 1),
            kResultSuccess);
  settings.Rewind();
  uint32_t tag = 0;
  int64_t size = 0;
  ASSERT_EQ(settings.ReadUInt32(tag), kResultSuccess);
  ASSERT_EQ(settings.ReadInt64(size), kResultSuccess);
  EXPECT_EQ(tag, preset_menu::kSettingsRecord);
  // The record starts with a 4-byte tag and an 8-byte size, hence the offset of 12. The payload is
  // built the same way from text chunks, which is why tag and size are read a second time below.
  const std::string payload(reinterpret_cast<const char*>(settings.OwnedBlockData()) + 12, static_cast<size_t>(size));
  vCMemFile entries;
  ASSERT_EQ(entries.WriteRaw(payload.data(), static_cast<int32_t>(payload.size())), kResultSuccess);
  entries.Rewind();
  ASSERT_EQ(entries.ReadUInt32(tag), kResultSuccess);
  ASSERT_EQ(entries.ReadInt64(size), kResultSuccess);
  vCString text;
  ASSERT_EQ(ReadChunkStringPayload(&entries, size, text), kResultSuccess);
  const vCString path(tintora_test::PathBelow(root_, UserFolder() + "Oils/Wet.prs").c_str());
  // The command is written as a signed number: 0xB2DFA072 is 3001000050, and less 4294967296 that
  // gives -1293967246.
  EXPECT_EQ(text, vCString(u"-1293967246|Oils|") + path) << "one entry, the oil brush's, its id negative";
  EXPECT_EQ(entries.GetPosition(), entries.GetLength()) << "and only the one";

  // A new start restores it when the oil brush's collection is made.
  auto* kept = new KeptSettings();
  kept->bytes = payload;
  manager_.SetPersistencyManager(kept);
  CTN3PresetManager restarted;
  // The order matters: the record is read first and its entries are held back, then the tool
  // change lets collections be made, and making the oil brush's collection applies its entry.
  ASSERT_EQ(restarted.ReadPresetSettings(), kResultSuccess);
  ASSERT_EQ(restarted.HandleMessage(0xFF000039u, &manager_, 4900, 0, 1), kResultSuccess);
  vCString current;
  restarted.GetToolPresetCollection(kOilBrush, 1)->GetLabel(current);
  EXPECT_EQ(current, path);
  PresetCategoryQuery query;
  query.tool_command = kOilBrush;
  ASSERT_EQ(restarted.HandleMessage(0xFF001123u, &manager_, ParamLow(ParamFromPointer(&query)),
                                    ParamHigh(ParamFromPointer(&query)), 0),
            kResultSuccess);
  EXPECT_EQ(query.category, vCString(u"Oils"));

  // A damaged record is told of.
  kept->bytes = std::string("\0\0\0\0", 4) + std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 8) + "x";
  CTN3PresetManager damaged;
  EXPECT_EQ(damaged.ReadPresetSettings(), kResultHandled);
}

TEST_F(PresetManagerTest, TheCurrentPresetGoesIntoTheToolbox) {
  ToolBecomes(4900);
  auto* toolbox = new CTN4Toolbox();
  manager_.SetToolbox(toolbox);
  // Without a current preset nothing happens.
  EXPECT_EQ(presets_->AddCurrentPresetToToolbox(), kResultSuccess);
  EXPECT_EQ(toolbox->CountObjects(), 0);
  MakePreset(UserFolder() + "Oils/Wet.prs", 0.9f);
  CTN3ResourceCollection* oils = presets_->GetToolPresetCollection(kOilBrush, 1);
  ASSERT_EQ(oils->SetCurrentItem(oils->FindCategoryByName(vCString(u"Oils"))->GetKey(), 0), kResultSuccess);
  EXPECT_EQ(presets_->AddCurrentPresetToToolbox(), kResultSuccess);
  ASSERT_EQ(toolbox->CountObjects(), 1);
  vCArray<CTN4ToolboxObject*> items;
  toolbox->CollectObjects(&items);
  auto* item = dynamic_cast<CTN4ToolboxPreset*>(items.data[0]);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->tool_command, kOilBrush);
  // The toolbox item stores the category's name and the preset's name without extension, not a
  // path. These are the same two names by which a toolbox item finds its preset again when used.
  EXPECT_EQ(item->collection_name, vCString(u"Oils"));
  EXPECT_EQ(item->item_name, vCString(u"Wet"));
  items.Free();
}

TEST_F(PresetManagerTest, CreateNewPresetAsksForANameAndAddsThePresetToTheCurrentCategory) {
  ToolBecomes(4900);
  oil_.loading = 0.4f;
  // The prompt itself needs the program's layouts, which this test has not.
  EXPECT_EQ(presets_->AskNewPresetName(), kResultSuccess);
  plat::HeadlessDialogs::Reset();
  // Takes the prompt's place by sending its confirmation message. The answer is a local whose
  // address is sent, which works because the message is handled before the call returns.
  const auto answer = [this](const char16_t* text) {
    StringPromptAnswer typed;
    typed.text = text;
    const int64_t param = ParamFromPointer(&typed);
    ASSERT_EQ(presets_->HandleMessage(0xFF001063u, &manager_, ParamLow(param), ParamHigh(param), 1), kResultSuccess);
  };
  // Without a current category the first one of the string files is made.
  answer(u"  Soft ");
  EXPECT_TRUE(std::filesystem::exists(root_ / (UserFolder() + "My Presets/Soft.prs")));
  vCString current;
  CTN3ResourceCollection* oils = presets_->GetToolPresetCollection(kOilBrush, 0);
  oils->GetLabel(current);
  EXPECT_EQ(current, vCString(tintora_test::PathBelow(root_, UserFolder() + "My Presets/Soft.prs").c_str()));
  // With one, there; an empty answer adds nothing.
  MakePreset(UserFolder() + "Oils/Wet.prs", 0.9f);
  // The Oils folder was written after the collection was made, so it must be scanned in before it
  // can become the current category.
  ASSERT_EQ(oils->ScanFolders(), kResultSuccess);
  ASSERT_EQ(oils->SetCurrentCategory(vCString(u"Oils")), kResultSuccess);
  answer(u"Dry");
  answer(u"   ");
  EXPECT_TRUE(std::filesystem::exists(root_ / (UserFolder() + "Oils/Dry.prs")));
  // Wet, written by the helper, and Dry, from the prompt. The answer of blanks alone shrinks to
  // nothing and leaves no third item.
  EXPECT_EQ(oils->FindCategoryByName(vCString(u"Oils"))->GetItemCount(), 2);
}

}  // namespace
}  // namespace preset_manager_test
