#include "app/ui/ui_setup_records.h"

#include <gtest/gtest.h>

namespace {

TEST(UISetupRecords, ScriptInputDataCopiesTheTextAndTheListButNotTheItems) {
  int first = 1, second = 2;
  vCArray<void*> items;
  items.Add(&first);
  items.Add(&second);
  vCString text(u"Pick one");
  auto* data = new CTN3ScriptInputPaneData(text, items);
  ASSERT_NE(data, nullptr);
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
  const CTN4PSGradientImportSetup without(nullptr, 3);
  EXPECT_FALSE(without.file.HasPath());
  EXPECT_EQ(without.value, 3);
}

}  // namespace
