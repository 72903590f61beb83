// The choosers of the tool settings: the gradient strip, the sticker-sheet
// list and the pattern picker.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/document/gradient_manager.h"
#include "app/document/sticker_manager.h"
#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/controls/gradient_control.h"
#include "app/ui/controls/pattern_picker.h"
#include "app/ui/controls/push_button.h"
#include "app/ui/controls/sticker_sheet_list.h"
#include "app/ui/panes/pane.h"
#include "app/ui/ui_managers.h"
#include "app/ui/ui_setup_records.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/file_stream.h"
#include "framework/core/mem_file.h"
#include "framework/core/path.h"
#include "framework/core/tagged_chunks.h"
#include "framework/core/text_list.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/image_widget.h"
#include "platform/dialogs.h"
#include "platform/testing/temp_folder.h"

namespace {

using control_test::RecordingUIManager;
using control_test::ResourceControlTest;

// Also records the commands past the main handler's range and the imports.
class ChooserUIManager : public RecordingUIManager {
 public:
  ResultCode RunToolCommand(CommandId id, int32_t low, int32_t high, vCCmdTarget* sender) override {
    // The base class is not called, so a command is noted but opens no pane.
    tool_commands.push_back({id, sender});
    if (id == 0xB2DFA1D5u) {
      // For this command the two halves carry a pointer to the caller's setup. The key is copied
      // out at once, because the setup need not outlive the call.
      const auto* setup = PointerFromParam<const CTN4AddToCategorySetup>(low, high);
      category_key = setup != nullptr ? setup->key : 0;
    }
    return kResultSuccess;
  }
  ResultCode ImportPhotoshopGradients(vCCmdTarget* collection, int32_t value) override {
    // The id field holds the import's value here, not a command.
    imports.push_back({value, collection});
    return kResultSuccess;
  }
  struct Sent {
    int64_t id;
    vCCmdTarget* target;
  };
  std::vector<Sent> tool_commands;
  std::vector<Sent> imports;
  int32_t category_key = 0;
};

// A sticker manager over a plain vector filled by the test. It does not own the sheets; whoever
// adds them releases them.
class FakeStickers : public CStickerManager {
 public:
  FakeStickers() : CStickerManager(nullptr) {}
  CTN3ResourceCollection* GetCollection() const override { return collection; }
  // Does nothing, so the sheets the test put in stay the whole library.
  void EnsureLibrary() override {}
  CStickerSheet* GetLibrarySheet(int32_t index) const override {
    return index >= 0 && index < static_cast<int32_t>(sheets.size()) ? sheets[index] : nullptr;
  }
  CStickerSheet* FindSheetByFile(const vCBasePath& file) const override {
    for (CStickerSheet* sheet : sheets) {
      // The whole path is compared with the sheet's name. That works because FakeCollection uses
      // the bare name as its path.
      if (file.GetPath() == sheet->GetName()) return sheet;
    }
    return nullptr;
  }
  int32_t IndexOfSheet(const CStickerSheet* sheet) const override {
    for (size_t i = 0; i < sheets.size(); ++i) {
      // With listed off a sheet can still be found by its file but has no index, which is the last
      // failure the list control has to report.
      if (sheets[i] == sheet && listed) return static_cast<int32_t>(i);
    }
    return -1;
  }
  CTN3ResourceCollection* collection = nullptr;
  std::vector<CStickerSheet*> sheets;
  bool listed = true;
};

// A collection whose category 3 holds the files of the sheets by name.
class FakeCollection : public CTN3ResourceCollection {
 public:
  ResultCode BuildCategoryMenu(CTextList* list) override {
    ++menus_built;
    // Entry 103 belongs to key 3: the tests choose from menu 103 and GetItem below answers for key
    // 3 alone.
    return list != nullptr ? list->AddEntry(vCString(u"Animals"), 103) : kResultBadParameter;
  }
  // The result points to the one member file, which the next successful call overwrites, so it has
  // to be used before then.
  vCFRef* GetItem(int32_t key, int32_t index) override {
    if (key != 3 || index < 0 || index >= static_cast<int32_t>(files.size())) return nullptr;
    file.SetPathText(vCString(files[index].c_str()));
    return &file;
  }
  std::vector<std::u16string> files;
  vCFRef file;
  int32_t menus_built = 0;
};

// Stands in for the global backbone. A message with set 0 is a question, answered by writing
// through the pointer in the parameter; with set non-zero it is a change, and a new current
// gradient is recorded.
class FakeBackbone : public vCCmdTarget {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t set) override {
    if (message == gradient_control::kCurrentGradient && set != 0) {
      ++gradients_set;
      // The parameter is the address of a gradient pointer, which must not be null here. The stop
      // count and name are copied during the call because a gradient loaded from a file may be
      // gone afterwards; last_set is good for comparing addresses.
      last_set = *PointerFromParam<CTNGradient*>(low, high);
      last_stops = last_set->GetColourStopCount();
      last_name = std::u16string(last_set->GetName().c_str());
    }
    if (set != 0) return kResultSuccess;
    if (message == gradient_control::kCurrentGradient) *PointerFromParam<CTNGradient*>(low, high) = current;
    if (message == sticker_list::kStickerManager) *PointerFromParam<CStickerManager*>(low, high) = stickers;
    if (message == sticker_list::kCurrentSheet) *PointerFromParam<CStickerSheet*>(low, high) = current_sheet;
    return kResultSuccess;
  }
  // The tests set current, stickers and current_sheet as the answers to give; null means that
  // there is none.
  CTNGradient* current = nullptr;
  CTNGradient* last_set = nullptr;
  int32_t last_stops = 0;
  std::u16string last_name;
  int32_t gradients_set = 0;
  CStickerManager* stickers = nullptr;
  CStickerSheet* current_sheet = nullptr;
};

class ChooserTest : public ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    // Published after the base fixture's set-up, so that chooser_ui_ is the UI manager in force
    // when the controls are attached.
    SetAppUIManager(&chooser_ui_);
    SetGlobalBackbone(&backbone_);
    plat::HeadlessDialogs::Reset();
  }
  void TearDown() override {
    // The controls go first, while the backbone is still published and the base fixture has not
    // yet taken its own parts down.
    for (CTN2Control* control : controls_) delete control;
    SetGlobalBackbone(nullptr);
    ResourceControlTest::TearDown();
  }
  // Builds the layout and attaches a new control to it; controls_ owns the control until TearDown.
  // A failed attach is noted with EXPECT, since ASSERT cannot be used in a function that returns a
  // value.
  template <typename C>
  C* Attach(const char16_t* layout, int64_t argument = 0) {
    CWidget* widget = AddLayout(layout, {10, 10});
    C* control = new C();
    controls_.push_back(control);
    EXPECT_EQ(control->Attach(widget, &target_, argument, 0, -1), kResultSuccess);
    return control;
  }
  static int32_t MenuSender(int32_t id) { return id; }
  // Sends a menu choice the way a menu does: the menu's id travels in the sender argument, which
  // is therefore no object, and the item is split into a low half and its sign. Menu 103 with item
  // 101 goes out as sender 103, low 101, high 0.
  ResultCode Choose(CTN2Control* control, int32_t menu, int32_t item) {
    return control->HandleMessage(control_msg::kMenuChoice, reinterpret_cast<vCCmdTarget*>(static_cast<intptr_t>(menu)),
                                  item, item < 0 ? -1 : 0, 1);
  }
  // The texts of the message boxes shown since SetUp reset the dialogs, oldest first.
  std::vector<std::u16string> Boxes() const {
    std::vector<std::u16string> out;
    for (const auto& box : plat::HeadlessDialogs::MessageBoxes()) out.push_back(box.text);
    return out;
  }

  ChooserUIManager chooser_ui_;
  FakeBackbone backbone_;
  std::vector<CTN2Control*> controls_;
};

// ---- the gradient strip ----

TEST(GradientFileCheck, FindsTheHeaderChunkAnywhereInTheList) {
  // Writes the chunks in order and rewinds, so the check starts at the first one. The caller
  // deletes the stream.
  const auto file = [](std::vector<std::pair<uint32_t, std::u16string>> chunks) {
    auto* stream = new vCMemFile();
    for (const auto& [tag, text] : chunks) WriteChunkString(stream, tag, vCString(text.c_str()));
    stream->Rewind();
    return stream;
  };
  // The header text is matched without regard to case or surrounding blanks and may follow other
  // chunks, but it counts only under tag 100: the same text under 101 is refused.
  const struct {
    std::vector<std::pair<uint32_t, std::u16string>> chunks;
    bool gradient;
  } cases[] = {
      {{{100, u"Tintora Gradient File"}}, true},
      {{{7, u"preview"}, {100, u"  tintora gradient file\t"}}, true},
      {{{100, u"Tintora Brush File"}}, false},
      {{{101, u"Tintora Gradient File"}}, false},
      {{}, false},
  };
  for (const auto& c : cases) {
    vCMemFile* stream = file(c.chunks);
    EXPECT_EQ(IsGradientFile(stream), c.gradient);
    // The check has to leave the stream at its start, whatever it found, so that the caller can go
    // on to read the file from there.
    EXPECT_EQ(stream->GetPosition(), 0);
    delete stream;
  }
  // A size that reaches past the end ends the walk.
  vCMemFile broken;
  broken.WriteInt32(100);
  // The chunk has the right tag but claims 1048576 bytes, and none follow.
  broken.WriteInt64(1 << 20);
  broken.Rewind();
  EXPECT_FALSE(IsGradientFile(&broken));
  EXPECT_FALSE(IsGradientFile(nullptr));
}

TEST_F(ChooserTest, GradientStripAndMenuRunTheirCommands) {
  auto* control = Attach<CTN4GradientControl>(u"GradientControl");
  EXPECT_EQ(control->GetTypeCode(), kControlGradient);
  ASSERT_NE(control->GetStripButton(), nullptr);
  ASSERT_NE(control->GetMenuButton(), nullptr);
  // The strip opens the editor with no gradient current.
  control->HandleMessage(control_msg::kClicked, control->GetStripButton(), 0, 0, 1);
  ASSERT_EQ(chooser_ui_.tool_commands.size(), 1u);
  EXPECT_EQ(chooser_ui_.tool_commands[0].id, gradient_control::kShowGradientEditor);
  EXPECT_EQ(chooser_ui_.tool_commands[0].target, nullptr);

  Choose(control, gradient_control::kMenu, gradient_control::kCollectionItem);
  Choose(control, gradient_control::kMenu, gradient_control::kSaveItem);
  Choose(control, gradient_control::kMenu, gradient_control::kImportItem);
  Choose(control, gradient_control::kMenu, 12345);
  Choose(control, 999, gradient_control::kEditorItem);
  // One command comes from the strip, one from the collection item and one from the save item. The
  // import takes its own call, and the unknown item 12345 and the unknown menu 999 add nothing.
  ASSERT_EQ(chooser_ui_.tool_commands.size(), 3u);
  EXPECT_EQ(chooser_ui_.tool_commands[1].id, gradient_control::kShowGradientCollection);
  EXPECT_EQ(chooser_ui_.tool_commands[1].target, control);
  EXPECT_EQ(chooser_ui_.tool_commands[2].id, 0xB2DFA1D5u);
  // The save item's id goes along as the setup's key, by which the control later knows the
  // dialog's answer as its own.
  EXPECT_EQ(chooser_ui_.category_key, gradient_control::kSaveItem);
  ASSERT_EQ(chooser_ui_.imports.size(), 1u);
  EXPECT_EQ(chooser_ui_.imports[0].id, 1);
  EXPECT_EQ(chooser_ui_.imports[0].target, control);
  EXPECT_EQ(control->ShowGradient(nullptr, 100), kResultBadParameter);
}

TEST_F(ChooserTest, DroppedGradientsBecomeCurrentButAnEmptyListChangesNothing) {
  auto* control = Attach<CTN4GradientControl>(u"GradientControl");
  vCArray<CTNGradient*> gradients;
  control->HandleMessage(gradient_control::kGradientsArrived, nullptr, ParamLow(ParamFromPointer(&gradients)),
                         ParamHigh(ParamFromPointer(&gradients)), 1);
  // A list whose one entry is null must count as empty too, so neither of the first two messages
  // sets a gradient.
  CTNGradient* none = nullptr;
  gradients.Add(none);
  control->HandleMessage(gradient_control::kGradientsArrived, nullptr, ParamLow(ParamFromPointer(&gradients)),
                         ParamHigh(ParamFromPointer(&gradients)), 1);
  EXPECT_EQ(backbone_.gradients_set, 0);
  CTNGradient dropped;
  gradients.data[0] = &dropped;
  control->HandleMessage(gradient_control::kGradientsArrived, nullptr, ParamLow(ParamFromPointer(&gradients)),
                         ParamHigh(ParamFromPointer(&gradients)), 1);
  EXPECT_EQ(backbone_.gradients_set, 1);
  // The dropped gradient itself is handed on, not a copy, as the equal address shows.
  EXPECT_EQ(backbone_.last_set, &dropped);
  // Frees the array's own storage; the gradient it points to is a local of this test.
  gradients.Free();
}

TEST_F(ChooserTest, AFileThatIsNoGradientIsReportedAndLeavesTheGradient) {
  auto* control = Attach<CTN4GradientControl>(u"GradientControl");
  tintora_test::TempFolder folder("gradients");
  folder.Make("notes.tgr", "just some text");
  vCFRef file;
  file.SetPathText(vCString(folder.Path("notes.tgr").c_str()));
  CTN5Pane collection;
  // The control tells by the sender's pane id whether a chosen file is meant for it.
  collection.paneId = gradient_control::kCollectionPane;
  const int64_t param = ParamFromPointer(&file);
  control->HandleMessage(gradient_control::kFileChosen, &collection, ParamLow(param), ParamHigh(param), 1);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find(u"The file being accessed is invalid."), std::u16string::npos);
  // The quote directly before the name shows that the file is named without its folder.
  EXPECT_TRUE(Boxes()[0].ends_with(u"\"notes.tgr\"")) << "naming the file";
  EXPECT_EQ(backbone_.gradients_set, 0);

  // Only the collection pane's choice counts.
  CTN5Pane other;
  other.paneId = 151011;
  control->HandleMessage(gradient_control::kFileChosen, &other, ParamLow(param), ParamHigh(param), 1);
  EXPECT_EQ(Boxes().size(), 1u);
  // A file that cannot be opened.
  vCFRef missing;
  missing.SetPathText(vCString(folder.Path("none.tgr").c_str()));
  // Loaded directly, without a pane's message: a missing file is reported in the same way as an
  // unreadable one and also leaves the current gradient alone.
  control->LoadGradientFile(missing);
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_TRUE(Boxes()[1].ends_with(u"\"none.tgr\""));
  EXPECT_EQ(backbone_.gradients_set, 0);
}

TEST_F(ChooserTest, SavingNeedsTheDialogsKeyAndACurrentGradient) {
  auto* control = Attach<CTN4GradientControl>(u"GradientControl");
  tintora_test::TempFolder folder("gradients");
  // The filler is much longer than a written gradient, so bytes left over from it would show in
  // the size at the end.
  folder.Make("Greens/old.tgr", std::string(4096, 'x'));
  vCFRef file;
  file.SetPathText(vCString(folder.Path("Greens/old.tgr").c_str()));
  const int64_t param = ParamFromPointer(&file);
  // Key 77 is not the save item's, so this answer belongs to some other dialog and must not touch
  // the file.
  CTN4AddToCategorySetup other(nullptr, vCString(), vCString(), 77);
  control->HandleMessage(0xFF00106Au, &other, ParamLow(param), ParamHigh(param), 1);
  CTN4AddToCategorySetup dialog(nullptr, vCString(), vCString(), gradient_control::kSaveItem);
  control->HandleMessage(0xFF00106Au, &dialog, ParamLow(param), ParamHigh(param), 1);  // no gradient current
  // Neither answer wrote anything, and neither put up a message.
  EXPECT_EQ(folder.Content("Greens/old.tgr").size(), 4096u);
  EXPECT_TRUE(Boxes().empty());

  CTNGradient current;
  backbone_.current = &current;
  control->HandleMessage(0xFF00106Au, &dialog, ParamLow(param), ParamHigh(param), 1);
  // Saving also renames the current gradient after the file, extension included.
  EXPECT_EQ(std::u16string(current.GetName().c_str()), u"old.tgr");
  // The file is opened anew: nothing of the former content stays.
  EXPECT_LT(folder.Content("Greens/old.tgr").size(), 4096u);
  // The gradient is a local, while the backbone stays published until TearDown; it must not keep a
  // pointer to it.
  backbone_.current = nullptr;
}

// The strip shows the ramp over its background's alpha; a gradient file
// picked in the collection pane becomes the current gradient.
TEST_F(ChooserTest, TheStripShowsTheGradientAndAPickedFileBecomesCurrent) {
  auto* control = Attach<CTN4GradientControl>(u"GradientControl");
  CTNGradient ramp;
  ramp.SetName(vCString(u"Red to blue"));
  // The stop at 0 gets red 1 and blue 0, the stop at 1 red 0 and blue 1, so the ends of the strip
  // must show pure red and pure blue.
  for (const float at : {0.0f, 1.0f}) {
    CTNGradientPoint stop;
    stop.location = at;
    stop.kind = kStopOwnColour;
    SetStopColour(stop, 1.0f - at, 0.0f, at);
    ramp.AddColourStop(stop);
  }
  auto* strip = dynamic_cast<CImWidget*>(control->GetWidget()->FindById(gradient_control::kStrip));
  ASSERT_NE(strip, nullptr);
  CImage* picture = strip->GetImage();
  ASSERT_NE(picture, nullptr);
  ASSERT_EQ(kResultSuccess, control->ShowGradient(&ramp, 0));
  // The picture may be held compressed, and the pixels are read directly from its rows below.
  if (picture->IsCompressed() != 0) picture->Decompress();
  {
    CImNav nav(picture);
    ASSERT_TRUE(nav.IsValid());
    const int32_t last = nav.GetWidth() - 1;
    // The mask drops the alpha byte, which comes from the strip's background and not from the
    // ramp.
    EXPECT_EQ(nav.GetRow(3)[0] & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(nav.GetRow(3)[last] & 0xFFFFFFu, 0x0000FFu);
  }

  tintora_test::TempFolder folder("gradients");
  vCMemFile bytes;
  // The gradient's own writer makes the file, so picking it below tests writing and reading
  // together.
  ASSERT_EQ(kResultSuccess, ramp.WriteFile(&bytes));
  folder.Make("Blues/ramp.tgr", std::string(reinterpret_cast<const char*>(bytes.OwnedBlockData()),
                                            static_cast<size_t>(bytes.GetLength())));
  vCFRef file;
  file.SetPathText(vCString(folder.Path("Blues/ramp.tgr").c_str()));
  CTN5Pane collection;
  collection.paneId = gradient_control::kCollectionPane;
  const int64_t param = ParamFromPointer(&file);
  control->HandleMessage(gradient_control::kFileChosen, &collection, ParamLow(param), ParamHigh(param), 1);
  EXPECT_TRUE(Boxes().empty());
  ASSERT_EQ(backbone_.gradients_set, 1);
  // The name comes from the file's content: it is not ramp.tgr, the name of the file.
  EXPECT_EQ(backbone_.last_name, u"Red to blue");
  EXPECT_EQ(backbone_.last_stops, 2);
}

// ---- the sticker-sheet list ----

class StickerListTest : public ChooserTest {
 protected:
  // The strings, the sheets, the collection and the backbone's answers are all in place before the
  // control is attached, so whatever it asks for on attaching finds an answer.
  void SetUp() override {
    ChooserTest::SetUp();
    strings_ = new ui_test::AppStrings({{sticker_list::kCaptionText, u"Sheet"}});
    for (const char16_t* name : {u"Cats", u"Dogs", u"Birds", u"Fish"}) {
      CStickerSheet* sheet = new CStickerSheet();
      sheet->SetName(vCString(name));
      stickers_.sheets.push_back(sheet);
    }
    // Fish alone has a display name, which tells whether a caption uses it; the others are shown
    // by their plain names.
    stickers_.sheets[3]->SetDisplayName(vCString(u"Tropical Fish"));
    stickers_.collection = &collection_;
    // Item 0 leads to sheet 1 and item 1 to sheet 3, so an item index mistaken for a sheet index
    // shows up. Item 2 names no sheet at all.
    collection_.files = {u"Dogs", u"Fish", u"Unknown"};
    backbone_.stickers = &stickers_;
    list_ = Attach<CTN3StickerSheetListControl>(u"StickerSheetList");
  }
  void TearDown() override {
    // The base deletes the control first; the sheets and the strings it may refer to follow.
    ChooserTest::TearDown();
    for (CStickerSheet* sheet : stickers_.sheets) sheet->Release();
    delete strings_;
  }
  std::u16string Caption() const {
    vCString text;
    dynamic_cast<CTxWidget*>(list_->GetWidget()->FindById(sticker_list::kCaption))->GetText(text);
    return std::u16string(text.c_str());
  }
  void SetValue(float value) {
    // The value travels as the address of this parameter, so the control has to read it during the
    // call.
    list_->HandleMessage(control_msg::kSetValue, nullptr, ParamLow(ParamFromPointer(&value)),
                         ParamHigh(ParamFromPointer(&value)), 1);
  }

  ui_test::AppStrings* strings_ = nullptr;
  FakeStickers stickers_;
  FakeCollection collection_;
  CTN3StickerSheetListControl* list_ = nullptr;
};

TEST_F(StickerListTest, ValuesShowTheirSheets) {
  EXPECT_EQ(list_->GetTypeCode(), kControlStickerSheetList);
  EXPECT_EQ(list_->GetWidget()->FindById(kLabelChildId)->IsVisible(), 0);
  // 2.6 rounds to index 3, the fourth sheet. 9 lies past the four sheets, and -1 finds no current
  // sheet, so both leave the name empty after the label.
  const struct {
    float value;
    const char16_t* shown;
  } cases[] = {{2.6f, u"Sheet: Tropical Fish"}, {0.0f, u"Sheet: Cats"}, {9.0f, u"Sheet: "}, {-1.0f, u"Sheet: "}};
  for (const auto& c : cases) {
    SetValue(c.value);
    EXPECT_EQ(Caption(), c.shown) << c.value;
  }
  // With a current sheet in the backbone, the value -1 shows that sheet.
  backbone_.current_sheet = stickers_.sheets[1];
  SetValue(-1.0f);
  EXPECT_EQ(Caption(), u"Sheet: Dogs");
  // Values set from outside are not reported back, or the owner would be told of its own change.
  EXPECT_EQ(target_.Count(control_msg::kValueChanged), 0);
}

TEST_F(StickerListTest, AChosenSheetShowsAndGoesToTheOwner) {
  // Item 101 of menu 103 is entry 1 of key 3, the file Fish, which is sheet 3. The owner is
  // therefore told 3, not the item's own index.
  EXPECT_EQ(Choose(list_, 103, 101), kResultSuccess);
  EXPECT_EQ(Caption(), u"Sheet: Tropical Fish");
  EXPECT_EQ(target_.Values(control_msg::kValueChanged), std::vector<float>{3.0f});
  // No entry, no loaded sheet, a sheet the manager does not list: reported.
  Choose(list_, 103, 102);
  Choose(list_, 104, 100);
  stickers_.listed = false;
  Choose(list_, 103, 100);
  EXPECT_EQ(Boxes().size(), 3u);
  EXPECT_EQ(target_.Count(control_msg::kValueChanged), 1);
  EXPECT_EQ(Caption(), u"Sheet: Tropical Fish");
  // The menu list's own items do nothing.
  Choose(list_, sticker_list::kMenu, 5);
  EXPECT_EQ(Boxes().size(), 3u);
}

TEST_F(StickerListTest, APressReleasedOverTheListOpensTheMenu) {
  plat::HeadlessMenus::Reset();
  plat::ResetMessageQueue();
  // Opening a menu needs the UI manager's own managers, which the other list tests do without.
  ASSERT_EQ(chooser_ui_.CreateManagers(), kResultSuccess);
  CWidget* widget = list_->GetWidget();
  const Point inside{widget->GetFrame().left + 5, widget->GetFrame().top + 5};
  PressAt(inside, 2, {300, 290});  // released outside
  EXPECT_EQ(collection_.menus_built, 0);
  // A target that takes the press keeps the menu shut even though the release is over the list.
  target_.answer_to = control_msg::kPressed;
  PressAt(inside);
  EXPECT_EQ(collection_.menus_built, 0);
  target_.answer_to = 0;
  PressAt(inside);
  // The category menu is built when it opens, so the two presses that came to nothing have not
  // built it.
  EXPECT_EQ(collection_.menus_built, 1);
  EXPECT_EQ(TrackedMenus().size(), 1u);
}

// ---- the pattern picker ----

TEST_F(ChooserTest, PatternPictureWidthFollowsItsShape) {
  // A square picture is as wide as it is high but at least 50: height 40 gives 50, height 60 gives
  // 60. The width 0 in the last row is not used, since that picture's width follows from its
  // widget.
  const struct {
    int32_t square, height, width;
  } cases[] = {{1, 40, 50}, {1, 60, 60}, {0, 40, 0}};
  for (const auto& c : cases) {
    CWidget* widget = AddLayout(u"PatternPicker", {10, 10});
    // Set before Attach, which works out the width from it.
    widget->FindById(pattern_picker::kPicture)->SetHeight(c.height, 0);
    CTN4PatternPickerData data;
    data.square_picture = c.square;
    auto* picker = new CTN4PatternPicker();
    controls_.push_back(picker);
    ASSERT_EQ(picker->Attach(widget, &target_, ParamFromPointer(&data), 0, -1), kResultSuccess);
    CWidget* picture = widget->FindById(pattern_picker::kPicture);
    CWidget* caption = widget->FindById(pattern_picker::kCaption);
    if (c.square != 0) {
      EXPECT_EQ(picture->GetWidth(), c.width);
      EXPECT_EQ(caption->GetFrame().left, picture->GetFrame().right + 11);
      EXPECT_EQ(caption->IsVisible(), 1);
    } else {
      // A picture that is not square takes the widget's width less the frame's and 22 more, which
      // leaves no room for the caption, so that is hidden.
      EXPECT_EQ(picture->GetWidth(), widget->GetWidth() - widget->FindById(pattern_picker::kFrame)->GetWidth() - 22);
      EXPECT_EQ(caption->IsVisible(), 0);
    }
    EXPECT_EQ(widget->FindById(pattern_picker::kBeside)->GetFrame().left, picture->GetWidth());
  }
  CWidget* bare = AddLayout(u"PatternPickerCaption", {10, 10});
  CTN4PatternPicker without_picture;
  // The picture is required: a layout without one makes the attach fail.
  EXPECT_EQ(without_picture.Attach(bare, &target_, 0, 0, -1), kResultCreateFailed);
}

TEST_F(ChooserTest, PatternClicksOpenTheMenuOrTellTheOwner) {
  ui_test::AppStrings strings({{pattern_picker::kDefaultCaptionText, u"None"}});
  plat::HeadlessMenus::Reset();
  plat::ResetMessageQueue();
  ASSERT_EQ(chooser_ui_.CreateManagers(), kResultSuccess);
  CTN4PatternPickerData data;
  // With its menu off, the picker passes a click to the owner, with its control id as the
  // parameter.
  data.menu_on = 0;
  auto* quiet = Attach<CTN4PatternPicker>(u"PatternPicker", ParamFromPointer(&data));
  quiet->HandleMessage(control_msg::kClicked, quiet->GetClickButton(), 0, 0, 1);
  ASSERT_EQ(target_.Count(pattern_picker::kClickedWithoutMenu), 1);
  EXPECT_EQ(target_.notes.back().param, quiet->GetControlId());
  EXPECT_TRUE(TrackedMenus().empty());
  vCString caption;
  dynamic_cast<CTxWidget*>(quiet->GetWidget()->FindById(pattern_picker::kCaption))->GetText(caption);
  // No default caption was given in the data, so the application's string is shown.
  EXPECT_EQ(std::u16string(caption.c_str()), u"None");

  data.menu_on = 1;
  data.second_menu = 1;
  data.default_caption = vCString(u"Plain paper");
  auto* picker = Attach<CTN4PatternPicker>(u"PatternPicker", ParamFromPointer(&data));
  // A right press opens the menu as well, not just a click.
  picker->HandleMessage(control_msg::kRightPressed, picker->GetClickButton(), 0, 0, 1);
  EXPECT_EQ(TrackedMenus().size(), 1u);
  // An empty caption falls back on the default given in the data, which goes before the
  // application's string.
  picker->SetCaption(vCString(), 0);
  dynamic_cast<CTxWidget*>(picker->GetWidget()->FindById(pattern_picker::kCaption))->GetText(caption);
  EXPECT_EQ(std::u16string(caption.c_str()), u"Plain paper");

  target_.notes.clear();
  // Both menus lead to the same notices. Item 42 and menu 999 are unknown and tell the owner
  // nothing.
  Choose(picker, pattern_picker::kSecondMenu, pattern_picker::kFirstItem);
  Choose(picker, pattern_picker::kMenu, pattern_picker::kThirdItem);
  Choose(picker, pattern_picker::kMenu, 42);
  Choose(picker, 999, pattern_picker::kSecondItem);
  EXPECT_EQ(target_.Messages(), (std::vector<uint32_t>{pattern_picker::kFirstChosen, pattern_picker::kThirdChosen}));

  // Inactive, it keeps its look.
  const uint32_t opacity = picker->GetWidget()->GetOpacity();
  picker->SetActive(0, 1, 0);
  EXPECT_EQ(picker->IsActive(), 0);
  EXPECT_EQ(picker->GetWidget()->GetOpacity(), opacity);
}

TEST_F(ChooserTest, PatternPictureTakesACopyOfTheImage) {
  auto* picker = Attach<CTN4PatternPicker>(u"PatternPicker");
  EXPECT_EQ(picker->SetImage(nullptr, 0), kResultBadParameter);
  // This image is destroyed when the test body ends, before TearDown deletes the picker, so the
  // widget must show a copy of its own.
  CImage image(8, 6);
  ASSERT_EQ(picker->SetImage(&image, 0), kResultSuccess);
  CImage* shown = dynamic_cast<CImWidget*>(picker->GetWidget()->FindById(pattern_picker::kPicture))->GetImage();
  ASSERT_NE(shown, nullptr);
  EXPECT_NE(shown, &image);
}

}  // namespace
