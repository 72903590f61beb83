/*
 * Drives a measure built from its real layout and checks its sizes, percentages, presets, tab
 * order, summaries, page slides and inactive look. The fixture stands in for what surrounds the
 * measure: a table of texts, a backbone that answers with a painting or tracing image, and a
 * target that records the sizes it is told and can offer one of its own. Tests call Make with a
 * set-up, act through clicks, keys, menu commands or direct calls, then read fields and texts
 * back. The slide tests act from a hook that runs inside the message pump, and preset files go to
 * a temporary folder.
 */
#include "app/ui/controls/xy_measure.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "app/layers/project_info.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/controls/tab_control.h"
#include "app/ui/size_preset.h"
#include "app/ui/ui_setup_records.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/file_stream.h"
#include "framework/core/path.h"
#include "framework/core/tagged_chunks.h"
#include "framework/core/text_list.h"
#include "framework/imaging/image.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/text_widgets/text_edit_widget.h"
#include "platform/dialogs.h"
#include "platform/testing/scoped_environment.h"
#include "platform/testing/temp_folder.h"

namespace {

using namespace xy_measure;
using control_test::ResourceControlTest;

// A bar divides a text into parts counted from 0, so part 2 of "Inches|inches|in" is "in". Spaces
// beside a bar belong to the parts: "Size: | x " gives "Size: 640 x 480 px." once the numbers are
// put in.
const std::vector<std::pair<uint32_t, std::u16string>> kTexts = {
    {0xB2D05F0Cu, u"Inches|inches|in"},
    {0xB2D05F0Du, u"Centimetres|centimetres|cm"},
    {0xB2D05F0Eu, u"Millimetres|millimetres|mm"},
    {0xB2D05F0Fu, u"Pixels|pixels|px"},
    {0xB2D05F40u, u"Keep proportions"},
    {0xB2D05F46u, u"Size in "},
    {0xB2D05F47u, u"Size: | x "},
    {0xB2D05F48u, u"Print size: | x | at"},
    {0xB2D05F49u, u"Print Size"},
    {0xB2D05F4Au, u"pixels per inch|ppi"},
    {0xB2D05F54u, u"Window Size"},
    {0xB2D05F55u, u"640 x 480"},
    {0xB2D05F56u, u"800 x 600"},
    {0xB2D05F57u, u"1024 x 768"},
    {0xB2D05F58u, u"Save Size Preset..."},
    {0xB2D05E19u, u"-"},
    {0xB2D060E2u, u"X"},
    {0xB2D060E3u, u"Y"},
    {0xB2D060E4u, u" to "},
    {0xB2D060E5u, u"Position: | , "},
    {0xB2D060E6u, u"Position: | , |"},
    {150167, u"Tintora"},
    {150175, u"Resources:Default Resources|Resources"},
    {214, u".tsz"},
    {226, u"%|Size Presets"},
    {267, u"Tintora Size Preset "},
};

// Answers the measure's backbone queries: the front painting and the
// tracing image, either of which may be missing.
class FakeBackbone : public vCCmdTarget {
 public:
  // The query carries the address of the caller's pointer in low and high, and the answer is
  // written through it. A missing painting or image is answered with null; messages with set on
  // are accepted and ignored.
  ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t set) override {
    if (set != 0) return kResultSuccess;
    if (message == kFrontProjectInfo) *PointerFromParam<CProjectInfo*>(low, high) = painting;
    if (message == kTracingImage) *PointerFromParam<CImage*>(low, high) = tracing;
    return kResultSuccess;
  }
  CProjectInfo* painting = nullptr;
  CImage* tracing = nullptr;
};

class XYMeasureTest : public ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    strings_ = new ui_test::AppStrings(kTexts);
    SetGlobalBackbone(&backbone_);
    // Points the user's data folder into the temporary one, so presets are read and written there
    // and not in the home of whoever runs the tests.
    environment_.Set("XDG_DATA_HOME", (folder_.root() / "data").string().c_str());
    // The size lives on the measure's stack only while it is told.
    target_.on_message = [this](uint32_t message) { Answer(message); };
  }
  // Runs while the sender is still inside its call, so the numbers behind the parameter are copied
  // at once. The owner's messages go the other way: the answer is written into the sender's
  // variable, one number for whether there is a size and two for the size.
  virtual void Answer(uint32_t message) {
    int32_t* pair = PointerFromParam<int32_t>(ParamLow(target_.notes.back().param), ParamHigh(target_.notes.back().param));
    if (message == kSizeChanged) told_ = {pair[0], pair[1]};
    if (message == kOwnerHasSize) *pair = owner_size_.x != -1 ? 1 : 0;
    if (message == kOwnerSize) {
      pair[0] = owner_size_.x;
      pair[1] = owner_size_.y;
    }
  }
  void TearDown() override {
    // The measure goes first, while its widgets, the backbone and the strings are still there.
    delete measure_;
    measure_ = nullptr;
    SetGlobalBackbone(nullptr);
    ResourceControlTest::TearDown();
    delete strings_;
  }

  // A full-mode set-up of the size, limits 50..32000, at 72 pixels per inch.
  static CTN4XYMeasureSetup Full(int32_t width, int32_t height) {
    CTN4XYMeasureSetup setup;
    setup.width = width;
    setup.height = height;
    setup.minimum_width = setup.minimum_height = 50;
    setup.maximum_width = setup.maximum_height = 32000;
    setup.resolution = 72.0f;
    setup.resolution_editable = 1;
    return setup;
  }
  // The minimum limits and the starting size keep their defaults, which show up as 0 in the range
  // texts and the position.
  static CTN4XYMeasureSetup Simple(int32_t maximum_x, int32_t maximum_y) {
    CTN4XYMeasureSetup setup;
    setup.full_mode = 0;
    setup.maximum_width = maximum_x;
    setup.maximum_height = maximum_y;
    setup.resolution = 72.0f;
    return setup;
  }
  // Can be called several times in a test. The old measure is deleted before the layout it was
  // attached to, and then both are made anew.
  CTN4XYMeasure* Make(const CTN4XYMeasureSetup& setup) {
    delete measure_;
    if (layout_ != nullptr) root_->DeleteChild(layout_, 0);
    layout_ = AddLayout(u"XYMeasure", {0, 0});
    measure_ = new CTN4XYMeasure();
    EXPECT_EQ(measure_->Attach(layout_, &target_, ParamFromPointer(&setup), 0, -1), kResultSuccess);
    return measure_;
  }
  std::u16string Field(int32_t id) const {
    vCString text;
    measure_->FieldEntry(id)->GetText(text);
    return std::u16string(text.c_str());
  }
  std::u16string Text(int32_t id) const {
    vCString text;
    dynamic_cast<CTxWidget*>(layout_->FindById(id))->GetText(text);
    return std::u16string(text.c_str());
  }
  // The last size the target was told.
  Point Told() const { return told_; }
  std::u16string PresetFolderPath(const std::string& name) const {
    return folder_.Path("data/Vantrel Design/Tintora/Resources/Size Presets/" + name);
  }
  void WritePreset(const std::string& name, float width, float height, float resolution, int32_t unit, int32_t page) {
    // Puts an empty file at the path first, which the save then fills.
    folder_.Make("data/Vantrel Design/Tintora/Resources/Size Presets/" + name, "");
    CTN3SizePreset preset;
    preset.width = width;
    preset.height = height;
    preset.resolution = resolution;
    preset.unit = unit;
    preset.page = page;
    vCFRef file;
    file.SetPathText(vCString(PresetFolderPath(name).c_str()));
    ASSERT_EQ(preset.SaveToFile(file), kResultSuccess);
  }

  ui_test::AppStrings* strings_ = nullptr;
  FakeBackbone backbone_;
  tintora_test::TempFolder folder_{"xy-measure"};
  tintora_test::ScopedEnvironment environment_;
  CWidget* layout_ = nullptr;
  CTN4XYMeasure* measure_ = nullptr;
  Point told_{-1, -1};
  Point owner_size_{-1, -1};  // what the owner offers; -1: nothing
};

TEST(XYMeasureUnits, ConversionsRoundHalvesToEvenAndStayInRange) {
  // Halves go to the even neighbour: 2.5 falls to 2 while 3.5 rises to 4.
  EXPECT_EQ(RoundToInt32(2.5f), 2);
  EXPECT_EQ(RoundToInt32(3.5f), 4);
  EXPECT_EQ(RoundToInt32(-2.5f), -2);
  // Values beyond the integer range stop at its ends, and a value that is no number gives 0.
  EXPECT_EQ(RoundToInt32(1e20f), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(RoundToInt32(-1e20f), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(RoundToInt32(std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_EQ(RoundToInt32(std::numeric_limits<float>::infinity()), std::numeric_limits<int32_t>::max());

  // 2.54 centimetres are one inch, which is 300 pixels at 300 per inch. Pixels ignore the
  // resolution and only round, so 12.5 gives 12; the unknown unit 7 gives 0 in both directions.
  EXPECT_EQ(UnitToPixels(kCentimetres, 2.54f, 300.0f), 300);
  EXPECT_EQ(UnitToPixels(kMillimetres, 25.4f, 300.0f), 300);
  EXPECT_EQ(UnitToPixels(kInches, 1.5f, 200.0f), 300);
  EXPECT_EQ(UnitToPixels(kPixels, 12.5f, 300.0f), 12);
  EXPECT_EQ(UnitToPixels(7, 12.0f, 300.0f), 0);
  EXPECT_FLOAT_EQ(PixelsToUnit(7, 300, 72.0f), 0.0f);
}

TEST_F(XYMeasureTest, ShowsPixelsInEachUnitAndRemembersTheChosenUnit) {
  Make(Full(300, 300));
  EXPECT_EQ(Field(kPixelWidthField), u"300");
  EXPECT_EQ(Field(kPixelWidthPercentField), u"100");
  EXPECT_EQ(Field(kUnitResolutionField), u"72");
  EXPECT_EQ(Field(kUnitWidthField), u"4.17");  // inches until a unit is chosen
  EXPECT_EQ(Text(kFirstUnitName), u"in");
  const struct {
    int32_t item;
    int32_t unit;
    const char16_t* shown;
    const char16_t* short_name;
  } cases[] = {{kMillimetresItem, kMillimetres, u"105.83", u"mm"},
               {kCentimetresItem, kCentimetres, u"10.58", u"cm"},
               {kInchesItem, kInches, u"4.17", u"in"}};
  // 300 pixels at 72 per inch are 4.1667 inches, shown as 4.17; times 25.4 that is 105.83
  // millimetres, or 10.58 centimetres.
  for (const auto& c : cases) {
    EXPECT_EQ(measure_->OnMenuCommand(kUnitsMenu, c.item), kResultHandled);
    EXPECT_EQ(measure_->GetUnit(), c.unit);
    EXPECT_EQ(ui_.GetRememberedUnit(), c.unit);
    EXPECT_EQ(Field(kUnitWidthField), c.shown);
    EXPECT_EQ(Text(kSecondUnitName), c.short_name);
  }
  // The same unit again is still remembered.
  ui_.SetRememberedUnit(0);
  // The remembered unit was set to another value just before, so only a fresh write can bring
  // inches back.
  measure_->OnMenuCommand(kUnitsMenu, kInchesItem);
  EXPECT_EQ(ui_.GetRememberedUnit(), kInches);
  EXPECT_EQ(measure_->GetPixelSize(), (Point{300, 300}));
}

TEST_F(XYMeasureTest, TakesTheFrontPaintingsResolutionWhenTheSetUpHasNone) {
  CProjectInfo painting;
  painting.resolution = 300.0f;
  backbone_.painting = &painting;
  CTN4XYMeasureSetup setup = Full(300, 300);
  // -1 leaves the resolution open, so the painting's 300 is used: 300 pixels make one inch, or
  // 2.54 centimetres.
  setup.resolution = -1.0f;
  setup.unit = kCentimetres;
  Make(setup);
  EXPECT_FLOAT_EQ(measure_->GetResolution(), 300.0f);
  EXPECT_EQ(Field(kUnitWidthField), u"2.54");
  // The target hears of the size as soon as the measure is created, before any edit.
  EXPECT_EQ(Told(), (Point{300, 300}));
}

TEST_F(XYMeasureTest, TypedSizesKeepTheLimitsAndTheReferenceRatio) {
  const struct {
    int32_t reference_width, reference_height, lock, width_axis;
    float typed;
    Point expected;
  } cases[] = {
      {1000, 500, 1, 1, 400.0f, {400, 200}},
      {1000, 500, 1, 0, 100.0f, {200, 100}},
      {1000, 500, 0, 1, 400.0f, {400, 500}},
      {1000, 500, 0, 1, 10.0f, {50, 500}},
      {1000, 500, 0, 1, 40000.0f, {32000, 500}},
      // The ratio first, then the other axis's limits.
      {100, 1000, 1, 1, 10.0f, {50, 500}},
      {100, 1000, 1, 1, 5000.0f, {5000, 32000}},
      {1000, 500, 1, 1, 1e20f, {32000, 16000}},
  };
  // With the lock on, 400 across from 1000 x 500 gives 200 down, and 100 down gives 200 across. A
  // width of 10 is first raised to 50, and at 100 x 1000 the height follows to 500. A width of
  // 5000 would need a height of 50000, which stops at 32000 while the width stays.
  for (const auto& c : cases) {
    CTN4XYMeasureSetup setup = Full(c.reference_width, c.reference_height);
    setup.aspect_lock_on = c.lock;
    Make(setup);
    measure_->SetAxisValue(c.typed, c.width_axis, 1);
    EXPECT_EQ(measure_->GetPixelSize(), c.expected) << c.typed;
    EXPECT_EQ(Told(), c.expected);
  }
}

TEST_F(XYMeasureTest, PercentEditsFollowTheirModesRules) {
  CTN4XYMeasureSetup setup = Full(1000, 500);
  setup.maximum_width = setup.maximum_height = 2000;
  Make(setup);
  // Half a percent is raised to 1, the least in full mode. 1 percent of 1000 x 500 is 10 x 5, so a
  // percentage may go below the minimum of 50 that typed sizes keep.
  measure_->SetAxisPercent(0.5f, 1);
  EXPECT_EQ(measure_->GetWidthPercent(), 1);
  EXPECT_EQ(measure_->GetHeightPercent(), 1);  // the lock carries it
  EXPECT_EQ(measure_->GetPixelSize(), (Point{10, 5}));
  // 500 % would be 5000 pixels: the largest percent that fits.
  measure_->SetAxisPercent(500.0f, 1);
  // The limit of 2000 over the reference of 1000 gives 200 percent.
  EXPECT_EQ(measure_->GetWidthPercent(), 200);
  EXPECT_EQ(measure_->GetPixelSize(), (Point{2000, 1000}));
  // Setting the percentage that already holds must not tell the target again, so the count has to
  // stay the same.
  const int32_t told = target_.Count(kSizeChanged);
  measure_->SetAxisPercent(200.0f, 1);
  EXPECT_EQ(target_.Count(kSizeChanged), told);

  // In simple mode a percentage is a place within the range: 150 stops at 100 and gives 800, -5
  // stops at 0, and 50 gives half of 600.
  Make(Simple(800, 600));
  measure_->SetAxisPercent(150.0f, 1);
  EXPECT_EQ(measure_->GetPixelSize().x, 800);
  measure_->SetAxisPercent(-5.0f, 0);
  EXPECT_EQ(measure_->GetPixelSize(), (Point{800, 0}));
  measure_->SetAxisPercent(50.0f, 0);
  EXPECT_EQ(measure_->GetPixelSize(), (Point{800, 300}));
  EXPECT_EQ(measure_->GetWidthPercent(), 100);  // the lock plays no part

  // A range from 0 to 0 has just one place, so 50 percent of it is still 0.
  CTN4XYMeasureSetup flat = Simple(0, 600);
  Make(flat);
  measure_->SetAxisPercent(50.0f, 1);
  EXPECT_EQ(measure_->GetPixelSize().x, 0);
}

TEST_F(XYMeasureTest, AReferenceOfZeroOrEqualLimitsShowsAHundredPercent) {
  // With a reference of 0 there is nothing to divide by, and the percentage reads 100.
  Make(Full(0, 0));
  EXPECT_EQ(Field(kPixelWidthPercentField), u"100");
  measure_->SetAxisValue(400.0f, 1, 1);  // the lock has no ratio to keep
  // The width is taken as typed. The height cannot follow a ratio, so it only comes up from 0 to
  // the minimum of 50.
  EXPECT_EQ(measure_->GetPixelSize(), (Point{400, 50}));
  EXPECT_EQ(measure_->GetWidthPercent(), 100);
  measure_->ApplyBuiltInPreset(k800Preset);
  // Without a ratio to keep, the preset's own 800 x 600 goes through unchanged, and
  // LockPresetAspect likewise leaves its pair alone.
  EXPECT_EQ(measure_->GetPixelSize(), (Point{800, 600}));
  float pair[2] = {600.0f, 900.0f};
  measure_->LockPresetAspect(pair, 0);
  EXPECT_FLOAT_EQ(pair[0], 600.0f);

  Make(Simple(0, 0));
  EXPECT_EQ(measure_->GetWidthPercent(), 100);
  EXPECT_EQ(measure_->GetHeightPercent(), 100);
}

TEST_F(XYMeasureTest, ResolutionIsClampedAndKeepsWhatThePageShows) {
  Make(Full(720, 720));
  const struct {
    int32_t typed;
    // The resolution is held between 10 and 6000, and the fields of both pages show the value
    // after that limit.
    const char16_t* shown;
  } clamps[] = {{5, u"10"}, {7000, u"6000"}, {300, u"300"}};
  for (const auto& c : clamps) {
    measure_->SetResolution(c.typed);
    EXPECT_EQ(Field(kUnitResolutionField), c.shown);
    EXPECT_EQ(Field(kPixelResolutionField), c.shown);
  }
  // The pixel page keeps the pixels.
  measure_->SetResolution(72);
  EXPECT_EQ(measure_->GetPixelSize(), (Point{720, 720}));
  // 720 pixels at 72 per inch are 10 inches.
  EXPECT_EQ(Field(kUnitWidthField), u"10.00");
  // The unit page keeps the physical size.
  ASSERT_EQ(measure_->ShowPage(kUnitPage, 1, 0), kResultSuccess);
  // The same 10 inches at 144 per inch take 1440 pixels, and a typed 2.5 inches gives 360.
  measure_->SetResolution(144);
  EXPECT_EQ(measure_->GetPixelSize(), (Point{1440, 1440}));
  EXPECT_EQ(Field(kUnitWidthField), u"10.00");
  measure_->CommitField(kUnitWidthField, vCString(u"2.5"));
  EXPECT_EQ(measure_->GetPixelSize().x, 360);
}

TEST_F(XYMeasureTest, BuiltInAndUserPresetsTakeTheReferenceRatio) {
  CTN4XYMeasureSetup setup = Full(1000, 500);
  Make(setup);
  // Moves the resolution away from 72 so that the preset can be seen to put it back.
  measure_->SetResolution(300);
  measure_->ApplyBuiltInPreset(k800Preset);
  // The preset is 800 x 600, but the reference is 2 to 1: the width stays and the height becomes
  // 400.
  EXPECT_EQ(measure_->GetPixelSize(), (Point{800, 400}));
  EXPECT_FLOAT_EQ(measure_->GetResolution(), 72.0f);

  // Five presets in all: two ordinary ones, one with no width, one with the unknown unit 9 and one
  // with the unknown page 7. The text file beside them has to stay out of the menu.
  WritePreset("tall.tsz", 600.0f, 900.0f, 72.0f, kPixels, 1);
  WritePreset("wide.tsz", 2.0f, 1.0f, 100.0f, kInches, 0);
  WritePreset("unset.tsz", -1.0f, 300.0f, 72.0f, kPixels, 1);
  WritePreset("strange.tsz", 300.0f, 300.0f, 72.0f, 9, 1);
  WritePreset("odd_page.tsz", 100.0f, 50.0f, 72.0f, kPixels, 7);
  folder_.Make("data/Vantrel Design/Tintora/Resources/Size Presets/notes.txt", "not a preset");
  ASSERT_EQ(measure_->BuildPresetMenu(), kResultSuccess);
  CTextList* menu = measure_->GetPresetMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(measure_->GetFolderPresets().count, 5);
  // The head, the manage command at index 2, then the presets by index.
  EXPECT_EQ(menu->GetValue(0), kWindowSizePreset);
  EXPECT_EQ(menu->GetValue(2), kManagePresetsItem);
  // Seven entries at the head, the heading of the user's presets, then the five presets
  // themselves.
  ASSERT_EQ(menu->GetCount(), 7 + 1 + 5);
  EXPECT_EQ(menu->GetValue(7), kMyPresetsItem);
  int32_t tall = -1;
  int32_t wide = -1;
  int32_t unset = -1;
  int32_t strange = -1;
  int32_t odd_page = -1;
  // Presets are found by name, so the test does not depend on the order in which the folder lists
  // its files.
  for (int32_t i = 8; i < menu->GetCount(); ++i) {
    vCString name;
    menu->GetTextCopy(name, i);
    if (name == u"tall") tall = menu->GetValue(i);
    if (name == u"wide") wide = menu->GetValue(i);
    if (name == u"unset") unset = menu->GetValue(i);
    if (name == u"strange") strange = menu->GetValue(i);
    if (name == u"odd_page") odd_page = menu->GetValue(i);
  }
  ASSERT_TRUE(tall >= 0 && wide >= 0 && unset >= 0 && strange >= 0);

  EXPECT_EQ(measure_->OnMenuCommand(kFolderPresetMenu, tall), kResultHandled);
  // For the upright preset of 600 x 900 the height stays, and the 2 to 1 reference makes the width
  // 1800.
  EXPECT_EQ(measure_->GetPixelSize(), (Point{1800, 900}));
  measure_->OnMenuCommand(kFolderPresetMenu, wide);
  // 2 x 1 inches at 100 per inch are 200 x 100 pixels, already in the reference's ratio. The
  // preset's page and unit are taken over too.
  EXPECT_EQ(measure_->GetPixelSize(), (Point{200, 100}));
  EXPECT_EQ(measure_->GetPage(), kUnitPage);
  EXPECT_EQ(measure_->GetUnit(), kInches);
  // The unset preset, the one with the strange unit and an index past the end each leave the size
  // from the step before.
  measure_->OnMenuCommand(kFolderPresetMenu, unset);
  measure_->OnMenuCommand(kFolderPresetMenu, strange);
  measure_->OnMenuCommand(kFolderPresetMenu, 99);
  EXPECT_EQ(measure_->GetPixelSize(), (Point{200, 100}));
  // A page word of neither page shows the unit page.
  measure_->ShowPage(kPixelPage, 1, 0);
  measure_->OnMenuCommand(kFolderPresetMenu, odd_page);
  EXPECT_EQ(measure_->GetPixelSize(), (Point{100, 50}));
  EXPECT_EQ(measure_->GetPage(), kUnitPage);

  // Built again, the menu holds each preset once.
  ASSERT_EQ(measure_->BuildPresetMenu(), kResultSuccess);
  EXPECT_EQ(measure_->GetPresetMenu()->GetCount(), 13);
}

// A preset file is anyone's: numbers that are no finite numbers would pass
// every bound, so such a preset is passed over like an unset one.
TEST_F(XYMeasureTest, APresetWithoutFiniteNumbersChangesNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    const char* name;
    float width, height, resolution;
  } cases[] = {{"nan_resolution.tsz", 8.0f, 4.0f, nan},
               {"nan_width.tsz", nan, 4.0f, 300.0f},
               {"endless_height.tsz", 8.0f, inf, 300.0f},
               {"endless_resolution.tsz", 8.0f, 4.0f, -inf}};
  for (const auto& c : cases) {
    CTN4XYMeasureSetup unlocked = Full(600, 300);
    // With the lock off, the ratio has no part in the result, and a change of size could come only
    // from the preset.
    unlocked.aspect_lock_on = 0;
    Make(unlocked);
    // Unit page and inches differ from what the measure shows, so size, resolution and page would
    // each give away a preset that was applied.
    WritePreset(c.name, c.width, c.height, c.resolution, kInches, kUnitPage);
    ASSERT_EQ(measure_->BuildPresetMenu(), kResultSuccess);
    ASSERT_EQ(measure_->GetFolderPresets().count, 1) << c.name;
    measure_->OnMenuCommand(kFolderPresetMenu, 0);
    EXPECT_EQ(measure_->GetPixelSize(), (Point{600, 300})) << c.name;
    EXPECT_FLOAT_EQ(measure_->GetResolution(), 72.0f) << c.name;
    EXPECT_EQ(measure_->GetPage(), kPixelPage) << c.name;
    vCFRef file;
    file.SetPathText(vCString(PresetFolderPath(c.name).c_str()));
    // The same file is tried again without the menu, where the refusal comes back as a result
    // code.
    EXPECT_EQ(measure_->ApplyPresetFile(file), kResultCreateFailed) << c.name;
    EXPECT_EQ(measure_->GetPixelSize(), (Point{600, 300})) << c.name;
    // Removed so that the next round finds one preset again, at index 0.
    std::filesystem::remove(folder_.root() / "data/Vantrel Design/Tintora/Resources/Size Presets" / c.name);
  }
}

TEST_F(XYMeasureTest, SavedPresetHoldsWhatThePageShowsAndReadsBack) {
  Make(Full(600, 300));
  measure_->OnMenuCommand(kUnitsMenu, kCentimetresItem);
  vCFRef file;
  ASSERT_EQ(CTN4XYMeasure::MakeSizePresetPath(vCString(u"Card"), &file), kResultSuccess);
  EXPECT_EQ(std::u16string(file.GetPath().c_str()), PresetFolderPath("Card.tsz"));
  // An empty name is refused, where "Card" above was given the preset's extension and folder.
  EXPECT_EQ(CTN4XYMeasure::MakeSizePresetPath(vCString(), &file), kResultBadParameter);

  ASSERT_EQ(measure_->ShowPage(kUnitPage, 1, 0), kResultSuccess);
  ASSERT_EQ(measure_->SavePreset(&file), kResultSuccess);
  CTN3SizePreset read;
  ASSERT_EQ(read.LoadFromFile(file), kResultSuccess);
  // 600 pixels at 72 per inch are 8.333 inches, or 21.17 centimetres. The preset holds the value
  // rounded to two places, as the field shows it.
  EXPECT_FLOAT_EQ(read.width, 21.17f);
  EXPECT_FLOAT_EQ(read.height, 10.58f);
  EXPECT_EQ(read.unit, kCentimetres);
  EXPECT_EQ(read.page, kUnitPage);
  EXPECT_EQ(std::u16string(read.name.c_str()), u"Card");

  // Applied to another measure it gives the same pixels back.
  CTN4XYMeasureSetup unlocked = Full(100, 100);
  // The other measure's reference is square; with the lock on it would reshape the preset.
  unlocked.aspect_lock_on = 0;
  Make(unlocked);
  EXPECT_EQ(measure_->ApplyPresetFile(file), kResultSuccess);
  // Rounding to two places does no harm here: 21.17 centimetres come to 600.09 pixels and 10.58 to
  // 299.9, which round to 600 and 300.
  EXPECT_EQ(measure_->GetPixelSize(), (Point{600, 300}));
  vCFRef missing;
  missing.SetPathText(vCString(PresetFolderPath("none.tsz").c_str()));
  EXPECT_EQ(measure_->ApplyPresetFile(missing), kResultCreateFailed);
}

// The name prompt and the category dialog have closed by the time the
// preset is written: a file that cannot be written is said so.
TEST_F(XYMeasureTest, APresetThatCannotBeWrittenIsReported) {
  Make(Full(600, 300));
  plat::HeadlessDialogs::Reset();
  vCFRef file;
  // The folder in this path is never made, so opening the file for writing fails.
  file.SetPathText(vCString(folder_.Path("no such folder/Card.tsz").c_str()));
  CTN4AddToCategorySetup dialog(nullptr, vCString(u"Save Size Preset..."), vCString(u".tsz"), kSavePresetItem);
  const int64_t address = ParamFromPointer(&file);
  // Sends the answer of the category dialog straight to the measure, with the path in the
  // parameter, so no dialog has to be opened.
  measure_->HandleMessage(kCategoryAnswer, &dialog, ParamLow(address), ParamHigh(address), 1);
  EXPECT_FALSE(file.Exists());
  EXPECT_EQ(plat::HeadlessDialogs::MessageBoxes().size(), 1u);

  // The dialog record is cleared so that the second half can show a save that works raises no
  // message.
  plat::HeadlessDialogs::Reset();
  vCFRef card;
  ASSERT_EQ(CTN4XYMeasure::MakeSizePresetPath(vCString(u"Card"), &card), kResultSuccess);
  EXPECT_EQ(measure_->SavePreset(&card), kResultSuccess);
  EXPECT_TRUE(card.Exists());
  EXPECT_TRUE(plat::HeadlessDialogs::MessageBoxes().empty());
}

TEST_F(XYMeasureTest, PresetFilesSkipUnknownRecordsAndRefuseOthersHeaders) {
  const std::u16string path = folder_.Path("odd.tsz");
  vCFRef file;
  file.SetPathText(vCString(path.c_str()));
  // Writes a header line and, if asked, a record with an unknown tag between two known ones. The
  // height can be read only if the reader steps over the stranger by its length.
  const auto write = [&](const char16_t* header, bool records) {
    vCFile stream;
    ASSERT_EQ(stream.Open(&file, kFileAccessWrite), kResultSuccess);
    ASSERT_EQ(stream.WriteTextLine(vCString(header), 1), kResultSuccess);
    if (!records) return;
    WriteChunkFloat(&stream, size_preset::kWidthTag, 320.0f);
    WriteChunkInt32(&stream, 0x12345678, 7);
    WriteChunkFloat(&stream, size_preset::kHeightTag, 200.0f);
  };
  // The number at the end of the header is not held against the file, so 9 loads as well as 2.
  write(u"Tintora Size Preset 9", true);
  CTN3SizePreset preset;
  ASSERT_EQ(preset.LoadFromFile(file), kResultSuccess);
  EXPECT_FLOAT_EQ(preset.width, 320.0f);
  EXPECT_FLOAT_EQ(preset.height, 200.0f);
  // No unit was written, so the field keeps its default of -1.
  EXPECT_EQ(preset.unit, -1);

  write(u"Tintora Size Preset 2", false);
  CTN3SizePreset bare;
  ASSERT_EQ(bare.LoadFromFile(file), kResultSuccess);
  // With a header alone the load succeeds, the numbers keep their defaults and the name comes from
  // the file's own name.
  EXPECT_FLOAT_EQ(bare.width, -1.0f);
  EXPECT_EQ(bare.page, 1);
  EXPECT_EQ(std::u16string(bare.name.c_str()), u"odd");

  // The fixtures of the fuzz seeds, written by another program.
  const auto fixture = [](const char* name) {
    vCFRef made;
    made.SetPathText(vCString(tintora_test::ProgramPath(std::string(TINTORA_TESTDATA_DIR) + "/size_presets/" + name).c_str()));
    return made;
  };
  CTN3SizePreset a4;
  ASSERT_EQ(a4.LoadFromFile(fixture("a4_in_cm.tsz")), kResultSuccess);
  EXPECT_FLOAT_EQ(a4.height, 29.7f);
  EXPECT_FLOAT_EQ(a4.resolution, 300.0f);
  EXPECT_EQ(a4.unit, kCentimetres);
  EXPECT_EQ(a4.page, kUnitPage);
  CTN3SizePreset too_long;
  EXPECT_EQ(too_long.LoadFromFile(fixture("record_too_long.tsz")), kResultInvalidFile);

  write(u"Some Other File", true);
  CTN3SizePreset foreign;
  // The records are the same as before; the header alone decides that the file is refused.
  EXPECT_EQ(foreign.LoadFromFile(file), kResultBadParameter);
  vCFile stream;
  ASSERT_EQ(stream.Open(&file, kFileAccessRead), kResultSuccess);
  EXPECT_FALSE(IsSizePresetFile(&stream));
}

TEST_F(XYMeasureTest, TabOrderFollowsTheShownFields) {
  // {from, forward, backward} for each of percentages shown (P) and the
  // resolution editable in full mode (R).
  struct Row {
    int32_t from, forward, backward;
  };
  const struct {
    int32_t p, r;
    std::vector<Row> rows;
  } tables[] = {
      {1, 1, {{150750, 150751, 150759}, {150751, 150752, 150750}, {150753, 150759, 150752}, {150759, 150750, 150753},
              {150754, 150755, 150758}, {150755, 150756, 150754}, {150756, 150757, 150755}, {150758, 150754, 150757}}},
      {0, 0, {{150750, 150751, 150751}, {150751, 150750, 150750}, {150759, 150750, 150751},
              {150754, 150755, 150756}, {150755, 150756, 150756}, {150756, 150755, 150755}, {150758, 150755, 150757}}},
      {1, 0, {{150750, 150751, 150753}, {150753, 150750, 150752}, {150755, 150756, 150758}, {150756, 150757, 150755}}},
  };
  // With P and R off, the rows for the percent and resolution fields still lead back into the
  // ring, so a focus left on such a field is not stuck.
  for (const auto& table : tables) {
    CTN4XYMeasureSetup setup = Full(640, 480);
    setup.show_percentages = table.p;
    setup.resolution_editable = table.r;
    Make(setup);
    for (const Row& row : table.rows) {
      EXPECT_EQ(measure_->NextField(row.from, 1), measure_->FieldEntry(row.forward)) << row.from << " P" << table.p;
      EXPECT_EQ(measure_->NextField(row.from, 0), measure_->FieldEntry(row.backward)) << row.from << " P" << table.p;
    }
  }
}

TEST_F(XYMeasureTest, TypingIntoAFieldCommitsWhenTheFocusLeaves) {
  Make(Full(1000, 500));
  CTxEdWidget* width = measure_->FieldEntry(kPixelWidthField);
  Point at{5, 5};
  // PressAt takes screen coordinates, so the point near the field's corner is converted first.
  width->LocalToScreen(&at);
  PressAt(at);
  EXPECT_EQ(root_->GetFocusWidget(), width);
  vCString selected;
  width->GetSelectedText(selected, 0);
  EXPECT_EQ(std::u16string(selected.c_str()), u"1000");  // the first click selects it all
  // A second passes so that the next press counts as a click of its own and not as part of a
  // double click.
  plat::ManualClock::Advance(1000);
  PressAt(at);
  width->GetSelectedText(selected, 0);
  EXPECT_TRUE(selected.IsEmpty());  // the second places the caret

  // Selects the old number so that the typing replaces it.
  width->SelectAll(0);
  Type(u"400");
  // Taken keys answer 0 with the entry named: a pane's window reports any
  // other answer as a failure.
  EXPECT_EQ(Key(9), 0);  // Tab commits and moves on
  // The size has changed without any other call: Tab moved the focus and that committed 400, with
  // the height following at 2 to 1.
  EXPECT_EQ(measure_->GetPixelSize(), (Point{400, 200}));
  EXPECT_EQ(root_->GetFocusWidget(), measure_->FieldEntry(kPixelHeightField));
  measure_->FieldEntry(kPixelHeightField)->SelectAll(0);
  Type(u"100");
  EXPECT_EQ(Key(13), 0);
  // The lock works from the height as well: 100 down gives 200 across.
  EXPECT_EQ(measure_->GetPixelSize(), (Point{200, 100}));
  EXPECT_NE(root_->GetFocusWidget(), measure_->FieldEntry(kPixelHeightField));
}

TEST_F(XYMeasureTest, SummariesFitTheirRoom) {
  Make(Full(640, 480));
  CTxWidget* pixels = dynamic_cast<CTxWidget*>(layout_->FindById(kPixelSummary));
  CTxWidget* print = dynamic_cast<CTxWidget*>(layout_->FindById(kPrintSummary));
  EXPECT_EQ(Text(kPixelSummary), u"Size: 640 x 480 px.");
  EXPECT_EQ(Text(kPrintSummary), u"Print size: 8.89in x 6.67in at");
  const auto widen = [&](int32_t width) {
    layout_->FindById(kUnitSummaryArea)->SetWidth(width, 0);
    layout_->FindById(kPixelSummaryArea)->SetWidth(width, 0);
    // The size stays the same; the call is there to have the summaries written again for the new
    // width.
    measure_->SetValues(1, 0, 640, 480);
  };
  // With room both keep their sizes (the print size its resource's).
  widen(600);
  EXPECT_FLOAT_EQ(pixels->GetPointSize(), 14.0f);
  EXPECT_EQ(pixels->GetFrame().top, 13);
  // The layout gives this text in pixels, so its point size reads 0 while its pixel size is 13.
  EXPECT_FLOAT_EQ(print->GetPointSize(), 0.0f);
  EXPECT_EQ(print->GetPixelSize(), 13);
  EXPECT_EQ(print->GetFrame().top, 13);
  EXPECT_EQ(Text(kResolutionText), u"pixels per inch");
  // The resolution field and its text follow the print size.
  CWidget* field = layout_->FindById(kPixelResolutionField);
  EXPECT_EQ(field->GetFrame().left, print->GetFrame().right + 5);
  EXPECT_EQ(layout_->FindById(kResolutionText)->GetFrame().left, field->GetFrame().right + 5);

  // Narrow summaries shrink, each no further than its floor.
  widen(60);
  // The pixel summary goes down to 8 points, where it has no special place and stays at 13. The
  // print summary stops at 9 and moves to 16.
  EXPECT_FLOAT_EQ(pixels->GetPointSize(), 8.0f);
  EXPECT_EQ(pixels->GetFrame().top, 13);
  EXPECT_FLOAT_EQ(print->GetPointSize(), 9.0f);
  EXPECT_EQ(print->GetFrame().top, 16);
  EXPECT_EQ(Text(kResolutionText), u"ppi");
  widen(600);
  // Back in a wide area, the print summary returns to the size and place recorded before it was
  // first shrunk.
  EXPECT_EQ(print->GetPixelSize(), 13);
  EXPECT_EQ(print->GetFrame().top, 13);
}

TEST_F(XYMeasureTest, FixedResolutionShowsInThePrintSummary) {
  CTN4XYMeasureSetup setup = Full(144, 72);
  setup.resolution_editable = 0;
  Make(setup);
  // 144 pixels at 72 per inch are 2.00 inches. The number follows "at" directly because the text
  // in kTexts ends without a space.
  EXPECT_EQ(Text(kPrintSummary), u"Print size: 2.00in x 1.00in at72 pixels per inch");
  EXPECT_EQ(layout_->FindById(kPixelResolutionField)->IsVisible(), 0);
  EXPECT_EQ(layout_->FindById(kUnitResolutionField)->IsActive(), 0);
}

TEST_F(XYMeasureTest, SimpleModeShowsAxesAndRanges) {
  Make(Simple(800, 600));
  EXPECT_EQ(layout_->FindById(kPresetRow)->IsVisible(), 0);
  EXPECT_EQ(layout_->FindById(kViewSizeButton)->IsVisible(), 0);
  EXPECT_EQ(layout_->FindById(kSourceButton)->IsVisible(), 0);
  // The lock has no control at all here; its widget is not merely hidden.
  EXPECT_EQ(measure_->FindChildControl(kLockToggle), nullptr);
  auto* tabs = dynamic_cast<CTN4TabControl*>(measure_->FindChildControl(kTabs));
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->GetTextListId(), kSimpleTabList);
  EXPECT_EQ(Text(kFirstAxisLabel), u"X");
  EXPECT_EQ(Text(kSecondAxisLabel), u"Y");
  EXPECT_EQ(Text(kFirstRange), u"0 to 800");
  EXPECT_EQ(Text(kSecondRange), u"0 to 600");
  EXPECT_EQ(layout_->FindById(kFirstRange)->IsVisible(), 1);
  // The same two numbers pass through the simple text "Position: | , ", whose spaces give the gap
  // before the comma.
  EXPECT_EQ(Text(kPixelSummary), u"Position: 0 , 0 px.");
}

TEST_F(XYMeasureTest, PagesSwitchedTwiceQuicklyEndOnTheLastChoice) {
  Make(Full(640, 480));
  CWidget* pixel_page = layout_->FindById(kPixelPageId);
  CWidget* unit_page = layout_->FindById(kUnitPageId);
  bool switched_back = false;
  // The hook runs inside the slide's message pump. The flag has to be set before ShowPage is
  // called, because that call starts a slide of its own whose pump runs the hook again.
  app_.hook = [&] {
    if (switched_back) return;
    switched_back = true;
    measure_->ShowPage(kPixelPage, 0, 0);
  };
  measure_->ShowPage(kUnitPage, 0, 0);
  app_.hook = nullptr;
  // The inner slide finishes first and places both pages; the outer one then sees the newer serial
  // and leaves them where they are.
  EXPECT_EQ(measure_->GetPage(), kPixelPage);
  EXPECT_EQ(pixel_page->GetFrame().left, 0);
  EXPECT_EQ(unit_page->GetFrame().left, -unit_page->GetWidth());
  auto* tabs = dynamic_cast<CTN4TabControl*>(measure_->FindChildControl(kTabs));
  EXPECT_EQ(tabs->GetSelectedIndex(), 0);

  // A tab click slides the unit page in from the right.
  float one = 1.0f;
  measure_->HandleMessage(control_msg::kValueChanged, tabs, ParamLow(ParamFromPointer(&one)),
                          ParamHigh(ParamFromPointer(&one)), 1);
  EXPECT_EQ(measure_->GetPage(), kUnitPage);
  EXPECT_EQ(unit_page->GetFrame().left, 0);
  EXPECT_EQ(pixel_page->GetFrame().left, -pixel_page->GetWidth());
  EXPECT_EQ(layout_->FindById(kUnitSummaryArea)->GetFrame().top, 0);
}

// The pane may close while the pages slide (a click on Cancel, Escape): the
// measure, its tab row and its pages go inside the slide's message pump.
TEST_F(XYMeasureTest, AMeasureClosedWhileItsPagesSlideTouchesNothingOfItAfterwards) {
  Make(Full(640, 480));
  auto* tabs = dynamic_cast<CTN4TabControl*>(measure_->FindChildControl(kTabs));
  ASSERT_NE(tabs, nullptr);
  CWidget* unit_tab = tabs->FindTab(1)->GetWidget();
  Point at{unit_tab->GetWidth() / 2, unit_tab->GetHeight() / 2};
  unit_tab->LocalToRoot(&at);
  int32_t pumps = 0;
  int32_t closed_at = -1;
  app_.hook = [&] {
    ++pumps;
    // Waits until the page has changed, which ShowPage does just before the slide, so the measure
    // is deleted in the middle of its own loop.
    if (closed_at == -1 && measure_ != nullptr && measure_->GetPage() == kUnitPage) {
      closed_at = pumps;
      delete measure_;
      // Cleared so that TearDown does not delete the measure a second time.
      measure_ = nullptr;
      root_->DeleteChild(layout_, 0);
      layout_ = nullptr;
    }
  };
  PressAt(at, 2);
  app_.hook = nullptr;
  ASSERT_NE(closed_at, -1) << "the click started the slide";
  // One more pump after the deletion would raise the count above closed_at, so equal numbers show
  // that the loop ended at once.
  EXPECT_EQ(pumps, closed_at) << "the slide ended with the measure";
}

TEST_F(XYMeasureTest, AnInactiveMeasureHasOneOverlay) {
  Make(Full(640, 480));
  const auto overlays = [&] {
    int32_t n = 0;
    // Each comparison adds 1 or 0, which counts the children that bear the overlay's name.
    for (int32_t i = 0; i < layout_->GetChildCount(); ++i) n += layout_->GetChild(i)->GetName() == kOverlayName;
    return n;
  };
  measure_->SetActive(0, 1, 0);
  // Called twice on purpose: the second call has to find the first overlay and use it again.
  measure_->SetActive(0, 1, 0);
  EXPECT_EQ(overlays(), 1);
  EXPECT_EQ(measure_->IsActive(), 0);
  CWidget* overlay = layout_->FindByName(vCString(kOverlayName));
  EXPECT_EQ(overlay->GetOpacity(), 160u);
  EXPECT_EQ(overlay->GetWidth(), layout_->GetWidth());
  measure_->SetActive(1, 1, 0);
  EXPECT_EQ(overlays(), 0);
  EXPECT_EQ(measure_->IsActive(), 1);
}

TEST_F(XYMeasureTest, SizeSourcesAskTheOwnerOrTheTracingImage) {
  CTN4XYMeasureSetup setup = Full(640, 480);
  setup.size_from_owner = 1;
  Make(setup);
  EXPECT_EQ(measure_->FindChildControl(kSourceButton)->IsActive(), 0);  // the owner had nothing
  // Pressed directly although the button is inactive: the measure asks first whether the owner has
  // a size, and on a no it never asks for the size.
  measure_->OnButton(kSourceButton);
  EXPECT_EQ(target_.Count(kOwnerSize), 0);
  owner_size_ = {1234, 40};
  measure_->OnButton(kSourceButton);
  EXPECT_EQ(measure_->GetPixelSize(), (Point{1234, 40}));  // neither limits nor the lock

  Make(Full(640, 480));
  EXPECT_EQ(measure_->FindChildControl(kSourceButton)->IsActive(), 0);
  CImage tracing;
  ASSERT_EQ(tracing.Resize(300, 200), kResultSuccess);
  backbone_.tracing = &tracing;
  // The image came after the measure was built, so only this message can turn the button on.
  measure_->HandleMessage(kTracingImageArrived, nullptr, 0, 0, 1);
  EXPECT_EQ(measure_->FindChildControl(kSourceButton)->IsActive(), 1);
  measure_->OnButton(kSourceButton);
  EXPECT_EQ(measure_->GetPixelSize(), (Point{300, 200}));
  // The image lives on this test's stack, so the backbone must let go of its address before the
  // test ends.
  backbone_.tracing = nullptr;
}

}  // namespace
