/*
 * Runs the two menu builders against a backbone whose answers come from plain vectors, and checks
 * the text and value of the entries they leave. The fixture joins a fake link for the UI texts, an
 * application that owns the backbone, and a string table holding the list prefix. Tests change the
 * backbone's data between builds to see that lists are refilled. The shortcut filter and the file
 * name order are checked on their own, without the fixture.
 */
#include "app/core/menu_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/core/app_core_test_support.h"
#include "app/core/backbone.h"
#include "framework/core/mem_file.h"
#include "framework/core/path.h"
#include "framework/core/resource_pool.h"
#include "framework/core/text_list.h"

namespace {

// Pairs text with value in list order, so one comparison covers wording, values and order
// together.
std::vector<std::pair<std::u16string, int32_t>> Entries(CTextList& list) {
  std::vector<std::pair<std::u16string, int32_t>> out;
  for (int32_t i = 0; i < list.GetCount(); ++i) {
    vCString text;
    list.GetTextCopy(text, i);
    out.emplace_back(text.c_str(), list.GetValue(i));
  }
  return out;
}

// The backbone's answers to the menus' queries.
class MenuBackbone : public CKDWBackbone {
 public:
  struct Filter {
    std::u16string name;
    int32_t value;
    int32_t hidden;
  };
  struct Category {
    std::u16string name;
    std::vector<Filter> filters;
  };
  // Joins the two halves back into a pointer and writes into the caller's record. Indices are used
  // unchecked, which holds because the builders ask for indices below the counts given here.
  ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t) override {
    switch (message) {
      case kMessageRecentFileCount: *PointerFromParam<int32_t>(low, high) = static_cast<int32_t>(recent.size()); break;
      case kMessageRecentFile: {
        auto* request = PointerFromParam<RecentFileRequest>(low, high);
        request->path = vCString(recent[static_cast<size_t>(request->index)].c_str());
        break;
      }
      case kMessageFilterCategoryCount:
        *PointerFromParam<int32_t>(low, high) = static_cast<int32_t>(categories.size());
        break;
      case kMessageFilterCategory: {
        auto* request = PointerFromParam<FilterCategoryRequest>(low, high);
        const Category& c = categories[static_cast<size_t>(request->category)];
        request->name = vCString(c.name.c_str());
        request->count = static_cast<int32_t>(c.filters.size());
        break;
      }
      case kMessageFilterItem: {
        auto* request = PointerFromParam<FilterItemRequest>(low, high);
        const Filter& f = categories[static_cast<size_t>(request->category)].filters[static_cast<size_t>(request->item)];
        request->name = vCString(f.name.c_str());
        request->value = f.value;
        request->hidden = f.hidden;
        break;
      }
      // Sets just the third word, the one the filter menu compares; the others keep their -1.
      case kMessageLastFilter: PointerFromParam<LastFilterRequest>(low, high)->words[2] = lastFilter; break;
      default: break;
    }
    return kResultSuccess;
  }
  // The builder tests this for null and nothing more, so any object will do as the manager.
  vCCmdTarget* GetFilterPluginManager() override { return hasFilters ? this : nullptr; }

  std::vector<std::u16string> recent;
  std::vector<Category> categories;
  // Matches none of the filter values used below, so by default no filter is named as the last.
  int32_t lastFilter = -1;
  bool hasFilters = true;
};

class MenuApp : public core_test::TestApp {
 public:
  // The app owns the backbone and deletes it at its end.
  MenuBackbone* UseMenuBackbone() {
    auto* backbone = new MenuBackbone();
    backbone_ = backbone;
    // The member, which the filter menu checks, and the global backbone must be the same object.
    SetGlobalBackbone(backbone);
    return backbone;
  }
};

class MenuListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    link_.ui_strings = {{0xB2DFA219, u"-"},
                        {kCommandClearRecentFiles, u"Clear Recent File list"},
                        {kCommandRedoLastFilter, u"Redo Last Filter"}};
    app_.UseLink(link_);
    backbone_ = app_.UseMenuBackbone();
    vCMemFile strings;
    const std::string bytes = core_test::StringFile({{kStringFilterListPrefix, "Prefix", u"FilterMenu"}});
    strings.WriteRaw(bytes.data(), static_cast<int32_t>(bytes.size()));
    // Writing leaves the position behind the data; loading has to start at its first byte.
    strings.Seek(0);
    ASSERT_EQ(kResultSuccess, app_.GetStringTable().LoadFromStream(&strings, 1));
  }
  // Declared before the application, so it is destroyed after it and the application's link stays
  // valid to the end. The backbone pointer below is a plain view of what the application owns.
  core_test::FakeLink link_;
  MenuApp app_;
  MenuBackbone* backbone_ = nullptr;
};

using EntryList = std::vector<std::pair<std::u16string, int32_t>>;

TEST_F(MenuListsTest, RecentFilesKeepTheirIndicesAndEndWithTheClearCommand) {
  CTextList list;
  // With no files there is no separator either, just the clear command.
  EXPECT_EQ(0, app_.BuildRecentFilesMenu(&list));
  EXPECT_EQ((EntryList{{u"Clear Recent File list", 0xB2DFA04A}}), Entries(list));

  // The second path's file name is a blank and a tab, which trim to nothing. It gets no entry but
  // still uses up 296, so the third file has 295 + 2 = 297, and the returned count stays 3.
  backbone_->recent = {u"C:\\Paintings\\Sea.ptg", u"C:\\Paintings\\ \t", u"D:\\Other\\Tree.psd"};
  EXPECT_EQ(3, app_.BuildRecentFilesMenu(&list));
  EXPECT_EQ((EntryList{{u"Sea.ptg", 295},
                       {u"Tree.psd", 297},
                       {u"-", static_cast<int32_t>(0xB2D05E19)},
                       {u"Clear Recent File list", 0xB2DFA04A}}),
            Entries(list));
}

TEST_F(MenuListsTest, FilterCategoriesBecomeSubmenusAndTheLastFilterIsNamed) {
  // Three cases in one build: a category with a visible and a hidden filter, one without a name,
  // and one whose single filter is hidden.
  backbone_->categories = {
      {u"Blur", {{u"Soft>Wide*+", 501, 0}, {u"Secret", 502, 1}}},
      {u"", {{u"Nameless", 503, 0}}},
      {u"Hidden", {{u"Only hidden", 504, 1}}},
  };
  backbone_->lastFilter = 501;
  CTextList list;
  EXPECT_EQ(3, app_.BuildFilterMenu(&list));
  // The submenu entry holds the category name and the list name around '>'. The redo entry shows
  // the filter's name as given, while the submenu below holds it with its marks replaced.
  EXPECT_EQ((EntryList{{u"Blur>FilterMenu_Blur", 1}, {u"-", static_cast<int32_t>(0xB2DFA219)},
                       {u"Redo Last Filter:  Soft>Wide*+", static_cast<int32_t>(0xB2DFA137)}}),
            Entries(list));
  auto* submenu = dynamic_cast<CTextList*>(FindResourceByName(kResourcePoolLists, vCString(u"FilterMenu_Blur")));
  ASSERT_NE(nullptr, submenu);
  EXPECT_EQ(0xB800000, submenu->GetResourceId());
  EXPECT_EQ((EntryList{{u"Soft Wideo-", 501}}), Entries(*submenu));
  // A category whose filters are all hidden has a list but no entry.
  auto* hidden = dynamic_cast<CTextList*>(FindResourceByName(kResourcePoolLists, vCString(u"FilterMenu_Hidden")));
  ASSERT_NE(nullptr, hidden);
  EXPECT_EQ(0, hidden->GetCount());

  // Built again, the lists of the pool are refilled, not added twice.
  backbone_->categories[0].filters.push_back({u"Sharp", 505, 0});
  // With no last filter, the redo text must go back to its plain form rather than keep the name
  // from the first build.
  backbone_->lastFilter = -1;
  EXPECT_EQ(3, app_.BuildFilterMenu(&list));
  // The same object as before, so a pointer to the submenu outlasts a rebuild.
  EXPECT_EQ(submenu, FindResourceByName(kResourcePoolLists, vCString(u"FilterMenu_Blur")));
  EXPECT_EQ((EntryList{{u"Soft Wideo-", 501}, {u"Sharp", 505}}), Entries(*submenu));
  EXPECT_EQ(u"Redo Last Filter", Entries(list).back().first);
  // One list for "Blur" and one for "Hidden"; the nameless category creates none.
  EXPECT_EQ(2, GetAppResourcePools()->GetPool(kResourcePoolLists)->GetCount());
}

TEST_F(MenuListsTest, WithoutFilterPlugInsOnlyTheFixedEntriesStand) {
  backbone_->hasFilters = false;
  CTextList list;
  // Shows that the list is emptied before the early return for a missing manager.
  list.AddEntry(vCString(u"stale"), 1);
  EXPECT_EQ(0, app_.BuildFilterMenu(&list));
  EXPECT_EQ(0, list.GetCount());
}

TEST(CommandFilter, SomeCommandsTakeNoShortcut) {
  for (uint32_t id : {0xB2DFA049u, 0xB2DFA0D1u, 0xB2DFA183u, 0xB2DFA184u, 0xB2DFA21Bu, 0xB2DFA21Du, 0xB2DFA21Eu})
    EXPECT_EQ(0, CanTakeShortcut(id)) << std::hex << id;
  // 0xB2DFA21C lies between two refused ids, so treating them as a range would fail here.
  for (uint32_t id : {0xB2DFA040u, 0xB2DFA04Au, 0xB2DFA21Cu, 0xB2DFA137u}) EXPECT_EQ(1, CanTakeShortcut(id)) << std::hex << id;
}

TEST(FileRefOrder, NullFirstThenEmptyNamesThenNamesIgnoringCase) {
  // The path ends at its folder, which makes the name empty though the reference is not null.
  const vCFRef empty(vCString(u"C:\\Folder\\"));
  const vCFRef apple(vCString(u"C:\\a\\apple.png"));
  // Differs from the other apple in drive, folder, case and extension, none of which takes part in
  // the comparison.
  const vCFRef appleUpper(vCString(u"D:\\b\\APPLE.jpg"));
  const vCFRef banana(vCString(u"C:\\a\\Banana.png"));
  // '[' is 0x5B, above 'A' to 'Z' but below 'a' to 'z'. Comparing in upper case would put this
  // name last.
  const vCFRef bracket(vCString(u"C:\\a\\[x].png"));
  std::vector<const vCFRef*> refs = {&banana, nullptr, &apple, &empty, &bracket};
  std::sort(refs.begin(), refs.end(),
            [](const vCFRef* a, const vCFRef* b) { return CompareFileRefsByName(&a, &b) < 0; });
  // '[' stands before the letters, which count as lower case.
  EXPECT_EQ((std::vector<const vCFRef*>{nullptr, &empty, &bracket, &apple, &banana}), refs);
  const vCFRef* a = &apple;
  const vCFRef* b = &appleUpper;
  EXPECT_EQ(0, CompareFileRefsByName(&a, &b));
  const vCFRef* none = nullptr;
  EXPECT_EQ(0, CompareFileRefsByName(&none, &none));
  EXPECT_EQ(1, CompareFileRefsByName(&a, &none));
}

}  // namespace
