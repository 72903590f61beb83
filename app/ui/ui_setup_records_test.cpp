/*
 * Exercises the small records that describe prompts, dialogs, menus and sliders, checking what
 * they copy, how their data arrays grow and which defaults they start with. The ownership checks
 * change or free the source after handing it over, then read the record back. The array checks
 * append through the Add functions, search by key and finish with the matching Free function. Each
 * test builds its own records, so none depends on another having run.
 */
#include "app/ui/ui_setup_records.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(UISetupRecords, ScriptInputDataCopiesTheTextAndTheListButNotTheItems) {
  int first = 1, second = 2;
  vCArray<void*> items;
  items.Add(&first);
  items.Add(&second);
  vCString text(u"Pick one");
  auto* data = new CTN3ScriptInputPaneData(text, items);
  ASSERT_NE(data, nullptr);
  // Changing the text and freeing the list before the checks means they pass only if the record
  // holds its own copies. The item pointers are shared, and as they point at locals, deleting the
  // record must not delete them.
  text = u"changed";
  items.Free();
  EXPECT_EQ(data->text, vCString(u"Pick one"));
  ASSERT_EQ(data->items.count, 2);
  EXPECT_EQ(data->items.data[0], &first);
  EXPECT_EQ(data->items.data[1], &second);
  delete data;
  EXPECT_EQ(first + second, 3);  // the items themselves stay
}

TEST(UISetupRecords, GradientImportSetupTakesThePathTextWhenThereIsOne) {
  const vCFRef source(vCString(u"C:\\Brushes\\warm.grd"));
  const CTN4PSGradientImportSetup with(&source, 7);
  EXPECT_EQ(with.file.GetPath(), vCString(u"C:\\Brushes\\warm.grd"));
  EXPECT_EQ(with.value, 7);
  // A null source leaves the file without a path, yet the value is still stored.
  const CTN4PSGradientImportSetup without(nullptr, 3);
  EXPECT_FALSE(without.file.HasPath());
  EXPECT_EQ(without.value, 3);
}

TEST(UISetupRecords, CustomDataGrowsByOneThenEightAndCopiesItsTexts) {
  CTN4DialogCustomDataArray data;
  std::vector<int32_t> capacities;
  vCString text(u"first");
  // Seventeen appends exactly fill the capacities 1, 9 and 17, so both later growth steps are
  // seen.
  for (int32_t i = 0; i < 17; ++i) {
    CTN4DialogCustomData entry(text);
    entry.value = i;
    ASSERT_EQ(AddDialogData(data, entry), kResultSuccess);
    capacities.push_back(data.capacity);
    text = u"changed";
  }
  EXPECT_EQ(capacities[0], 1);   // the first append: room for exactly one
  EXPECT_EQ(capacities[1], 9);   // then eight more
  EXPECT_EQ(capacities[8], 9);
  EXPECT_EQ(capacities[9], 17);  // the tenth grows again
  EXPECT_EQ(data.count, 17);
  EXPECT_EQ(data.data[0].text, vCString(u"first"));  // the caller's later change does not reach it
  EXPECT_EQ(data.data[0].key, kCustomDataText);
  EXPECT_EQ(data.data[16].value, 16);
  FreeDialogDataArray(data);
  EXPECT_EQ(data.count, 0);
  EXPECT_EQ(data.capacity, 0);

  CTN3MenuCustomDataArray menu;
  ASSERT_EQ(AddMenuCustomData(menu, CTN3MenuCustomData(kCustomDataSubject, 4)), kResultSuccess);
  EXPECT_EQ(menu.capacity, 1);
  EXPECT_EQ(menu.data[0].value, 4);
  FreeMenuDataArray(menu);
  EXPECT_EQ(menu.capacity, 0);
}

TEST(UISetupRecords, APromptsPurposeIsTheSignExtendedCommandAndFoundByItsKey) {
  CTN3StringPromptSetup setup;
  AddDialogData(setup.custom_data, CTN4DialogCustomData(kCustomDataSubject, 3, 0));
  // The command's top bit is set, so it is negative as an int32_t and widens to
  // 0xFFFFFFFFB2DFA065. A comparison with the plain unsigned constant would fail. Subject entries
  // on both sides make the search skip a different key and show which duplicate wins.
  AddDialogData(setup.custom_data,
                CTN4DialogCustomData(kCustomDataPurpose, static_cast<int32_t>(0xB2DFA065u), -1));
  AddDialogData(setup.custom_data, CTN4DialogCustomData(kCustomDataSubject, 9, 0));
  const CTN4DialogCustomData* purpose = FindCommandParameter(&setup.custom_data, kCustomDataPurpose);
  ASSERT_NE(purpose, nullptr);
  EXPECT_EQ(purpose->value, static_cast<int64_t>(static_cast<int32_t>(0xB2DFA065u)));
  EXPECT_EQ(static_cast<uint64_t>(purpose->value) >> 32, 0xFFFFFFFFu);
  EXPECT_EQ(FindCommandParameter(&setup.custom_data, kCustomDataSubject)->value, 3);  // the first one
  EXPECT_EQ(FindCommandParameter(&setup.custom_data, kCustomDataText), nullptr);
  EXPECT_EQ(FindCommandParameter(nullptr, kCustomDataPurpose), nullptr);
}

TEST(UISetupRecords, DefaultsOfThePromptDialogMenuAndSliderDescriptions) {
  const CTN3StringPromptSetup prompt;
  EXPECT_EQ(prompt.title_string_id, -1);
  EXPECT_TRUE(prompt.title_text.IsEmpty());
  EXPECT_EQ(prompt.entry_mode, -1);
  EXPECT_EQ(prompt.maximum_length, -1);
  // The extra parentheses keep the preprocessor from splitting the braced point at its comma into
  // two macro arguments.
  EXPECT_EQ(prompt.position, (Point{-1, -1}));
  EXPECT_EQ(prompt.check, nullptr);
  const CTN3StringPromptSetup asked(7, {10, 20}, vCString(u"50"), 0, vCString(u"Title"), 12);
  EXPECT_EQ(asked.default_text, vCString(u"50"));
  EXPECT_EQ(asked.title_text, vCString(u"Title"));
  EXPECT_EQ(asked.maximum_length, 12);
  EXPECT_EQ(asked.live_update, 0);

  const CTN3YesNoDialogSetup yes_no;
  EXPECT_EQ(yes_no.third_button_label, -1);
  EXPECT_EQ(yes_no.hide_second_button, 0);
  EXPECT_EQ(yes_no.target, nullptr);

  const CTN3MenuInfo menu;
  EXPECT_EQ(menu.anchor_widget, nullptr);
  EXPECT_EQ(menu.anchor_point, 6);
  EXPECT_EQ(menu.position.x, -1);
  EXPECT_EQ(menu.menu_resource_id, -1);

  struct Range {
    float minimum, maximum, low, high;
  };
  // A reversed range (1 to 0) and an empty one (0.5 to 0.5) both fall back to 0 to 1, while -2 to
  // 8 is kept as given.
  for (const Range& r : {Range{0.0f, 1.0f, 0.0f, 1.0f}, Range{1.0f, 0.0f, 0.0f, 1.0f}, Range{0.5f, 0.5f, 0.0f, 1.0f},
                         Range{-2.0f, 8.0f, -2.0f, 8.0f}}) {
    CTN4SliderCreator slider(-1, 1, 1, r.minimum, r.maximum);
    // No case expects -9, so a GetRange that left its outputs unwritten would fail here.
    float low = -9.0f, high = -9.0f;
    slider.GetRange(&low, &high);
    EXPECT_EQ(low, r.low) << r.minimum << " to " << r.maximum;
    EXPECT_EQ(high, r.high) << r.minimum << " to " << r.maximum;
    EXPECT_EQ(slider.live, 1);
    EXPECT_EQ(slider.centred, 0);
  }
  const GuideSetNameRecord rename(vCString(u"Thirds"));
  EXPECT_EQ(rename.set_index, 0);
  EXPECT_EQ(rename.name, vCString(u"Thirds"));
}

}  // namespace
