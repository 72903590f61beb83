// The resource files the build made from resources/, read as the program
// reads them, and the command-line tools run on them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/file_types.h"
#include "framework/core/mem_file.h"
#include "framework/core/resource_file.h"
#include "framework/core/resource_pool.h"
#include "framework/core/string_table.h"
#include "framework/core/text_list.h"
#include "framework/imaging/gradient.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_list.h"
#include "framework/imaging/image_resources.h"
#include "framework/ui/backdrop_background.h"
#include "framework/ui/backdrop_description.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/widget.h"
#include "platform/testing/temp_folder.h"
#include "tools/resource_compiler/resource_tool_test_support.h"

namespace {

const std::string kDir = TINTORA_RESOURCES_DIR;

class ResourceSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(BuildCodecTypeLists(), kResultSuccess);
    rc_test::Fill(main_, rc_test::ReadFile(kDir + "/system.vrf"));
    rc_test::Fill(images_, rc_test::ReadFile(kDir + "/images_x1.vimf"));
    ASSERT_EQ(main_index_.Read(&main_), kResultSuccess);
    ASSERT_EQ(image_index_.Read(&images_), kResultSuccess);
    main_.Rewind();
    images_.Rewind();
    AppResourceFiles files;
    files.main_file = &main_;
    files.main_index = &main_index_;
    files.image_file = &images_;
    files.image_index = &image_index_;
    SetAppResourceFiles(files);
    SetAppResourcePools(&pools_);  // the shared images of image lists
  }
  void TearDown() override {
    SetAppResourceFiles(AppResourceFiles{});
    SetAppResourcePools(nullptr);
    pools_.Clear();
    ClearCodecTypeLists();
  }

  vCMemFile main_, images_;
  ResourceFileIndex main_index_, image_index_;
  CResourcePoolSet pools_;
};

TEST_F(ResourceSetTest, TheTestBackdropAndWhatItNamesAreThere) {
  EXPECT_EQ(main_index_.GetVersion(), 3);
  for (const char16_t* name : {u"TestBackdrop", u"TestArrowCursor", u"TestCrossCursor", u"TestPanel",
                               u"TestButton", u"TestRing"}) {
    EXPECT_GE(main_index_.FindByName(vCString(name)), 0) << "missing widget";
  }
  // Images named by the main file come from the image file.
  for (const char16_t* name : {u"backdrop_tile", u"cursor_arrow", u"cursor_cross", u"panel", u"ring"}) {
    CImage* image = NewImageFromResourceName(vCString(name), nullptr, nullptr);
    ASSERT_NE(image, nullptr);
    EXPECT_GT(image->GetWidth(), 0);
    image->destroy(1);
  }
  vCImageList* states = vCImageList::NewByName(vCString(u"TestButtonStates"), nullptr, nullptr);
  ASSERT_NE(states, nullptr);
  EXPECT_EQ(states->GetCount(), 2);
  states->destroy(1);
  CGradient* ramp = CGradient::NewByName(vCString(u"TestBackdropRamp"), nullptr, nullptr);
  ASSERT_NE(ramp, nullptr);
  ramp->destroy(1);
}

TEST_F(ResourceSetTest, TheTestPanelBuildsItsTreeOfImageWidgets) {
  CImWidget* panel = CImWidget::NewByName(vCString(u"TestPanel"), nullptr, nullptr);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->GetWidth(), 64);
  ASSERT_EQ(panel->GetChildCount(), 2);
  CImWidget* button = static_cast<CImWidget*>(panel->FindByName(vCString(u"TestButton")));
  ASSERT_NE(button, nullptr);
  ASSERT_NE(button->GetImageList(), nullptr);
  EXPECT_EQ(button->GetImageList()->GetCount(), 2);
  EXPECT_EQ(button->GetWidth(), 24);
  CImWidget* ring = static_cast<CImWidget*>(panel->FindByName(vCString(u"TestRing")));
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(ring->IsImageCompressed(), 1);
  EXPECT_EQ(ring->HitTestGesture({16, 16}), 1);
  delete panel;
}

// Keeps what a backdrop's description sets, in place of the window's backdrop.
class KeptBackdrop : public CWidget, public CBackdropDescriptionTarget {
 public:
  ~KeptBackdrop() override {
    for (CWidget* cursor : cursors) delete cursor;
  }
  CBackdropBackground& GetBackground() override { return background; }
  void SetStandardFrame(int32_t) override {}
  ResultCode AddCursor(CWidget* cursor, Point) override {
    cursors.push_back(cursor);
    return kResultSuccess;
  }
  ResultCode SetCursorByName(const vCString& name) override {
    for (CWidget* cursor : cursors) {
      if (cursor->GetName() == name) return kResultSuccess;
    }
    return kResultBadParameter;
  }
  CBackdropBackground background;
  std::vector<CWidget*> cursors;
};

TEST_F(ResourceSetTest, TheTestBackdropsDescriptionLoadsAndPaints) {
  KeptBackdrop backdrop;
  ASSERT_EQ(LocateResourceByName(backdrop, WidgetTypeTag::kBackdrop, vCString(u"TestBackdrop"),
                                 ChooseResourceSource(nullptr, nullptr)),
            kResultSuccess);
  ASSERT_EQ(LoadBackdropDataBlock(backdrop, backdrop, main_), kResultSuccess);
  EXPECT_EQ(backdrop.cursors.size(), 2u);
  ASSERT_EQ(backdrop.GetChildCount(), 1);
  EXPECT_TRUE(backdrop.GetChild(0)->GetName() == u"TestPanel");
  ASSERT_NE(backdrop.background.GetImage(), nullptr);
  ASSERT_NE(backdrop.background.GetGradient(), nullptr);
  CImage window(640, 480);
  ASSERT_EQ(backdrop.background.Draw({0, 0, 640, 480}, 640, 480, &window), kResultSuccess);
  // The tile repeats every 16 pixels where the ramp has not yet set in.
  const auto at = [&](int32_t x, int32_t y) {
    return reinterpret_cast<const CPixel*>(window.GetPixels() + y * window.GetRowBytes())[x];
  };
  EXPECT_EQ(at(0, 0) >> 24, 0xFFu);
  EXPECT_NE(at(0, 0), at(639, 479));
}

TEST_F(ResourceSetTest, TheStringFileNamesTheBlendModes) {
  vCMemFile stream;
  rc_test::Fill(stream, rc_test::ReadFile(kDir + "/system.vsf"));
  vCStringTable* table = vCStringTable::Create(&stream, 1);
  ASSERT_NE(table, nullptr);
  vCString out;
  EXPECT_TRUE(table->GetString(out, 0xB2D05EA9u, 0) == u"Normal");
  EXPECT_TRUE(table->GetString(out, 0xB2D05EC4u, 0) == u"Pass Through");
  EXPECT_TRUE(table->GetString(out, 0xB2D05EC7u, 0) == u"Add");
  table->destroy(1);
}

// The menus the UI manager shows from its own string table (the menu bar's,
// the pods', the pickers' title menu and the toolbox panel's): every entry
// has its text there, where one found only among the application's strings
// would show as a string-table error.
TEST_F(ResourceSetTest, TheMenusOfTheUIManagerFindEveryTextInItsTable) {
  vCMemFile stream;
  rc_test::Fill(stream, rc_test::ReadFile(kDir + "/Languages/EN/ui.vsf"));
  vCStringTable* table = vCStringTable::Create(&stream, 1);
  ASSERT_NE(table, nullptr);
  const int32_t menus[] = {100013, 100000, 100001, 100006, 100003, 100004, 100005, 100008,
                           100009, 100011, 100022, 100029, 100030, 10056,  100033, 100036,
                           100042, 100050, 100100, 100103, 200016, 150564, 119051, 150557};
  for (const int32_t id : menus) {
    CTextList* list = LoadTextList(id, &main_, &main_index_, table);
    ASSERT_NE(list, nullptr) << id;
    EXPECT_GT(list->GetCount(), 0) << id;
    for (int32_t i = 0; i < list->GetCount(); ++i) {
      vCString text;
      list->GetTextCopy(text, i);
      EXPECT_FALSE(text.GetLength() >= 2 && text[0] == u'%' && text[1] == u'%')
          << "list " << id << " entry " << i << " (" << std::hex << list->GetValue(i) << ")";
    }
  }
  table->destroy(1);
}

// Sub-menus whose list ids the item rules tick by: a pod hidden from its own
// menu has no menu of its own left to show it again, so the View menu's
// "Pods" lists the pickers and every pod; the layer pod's "Locks" lists every
// lock of the layer; the View menu's "Layout", "Symmetry" and "Grid" tick
// the layout, the symmetry and the grid in use; the File menu's "Open Recent" is the list the
// program fills with the recent paintings, and the layer menus' "Blend Mode"
// the one it fills with the blend modes.
TEST_F(ResourceSetTest, TheSubMenusOfferWhatTheirTicksShow) {
  vCMemFile stream;
  rc_test::Fill(stream, rc_test::ReadFile(kDir + "/Languages/EN/ui.vsf"));
  vCStringTable* table = vCStringTable::Create(&stream, 1);
  ASSERT_NE(table, nullptr);
  const struct {
    int32_t parent;
    const char16_t* entry;
    const char16_t* name;
    int32_t id;
    std::vector<uint32_t> commands;
  } cases[] = {
      {100003, u"Pods>PodsMenu", u"PodsMenu", 100042,
       {0xB2DFA0CFu, 0xB2DFA0D0u, 0xB2DFA151u, 0xB2DFA152u, 0xB2DFA153u, 0xB2DFA154u, 0xB2DFA155u, 0xB2DFA156u,
        0xB2DFA157u, 0xB2DFA158u}},
      {100030, u"Locks>LayerLocksMenu", u"LayerLocksMenu", 10056, {0xB2DFA06Au, 0xB2DFA06Bu, 0xB2DFA06Cu, 0xB2DFA06Du}},
      {100000, u"Open Recent>RecentFilesMenu", u"RecentFilesMenu", 100011, {0xB2DFA04Au}},
      // One entry, which the program replaces by the layer's blend modes.
      {100030, u"Blend Mode>LayerBlendModesMenu", u"LayerBlendModesMenu", 100014, {0xB2DFA219u}},
      {100006, u"Blend Mode>LayerBlendModesMenu", u"LayerBlendModesMenu", 100014, {0xB2DFA219u}},
      {100003, u"Layout>InterfaceModesMenu", u"InterfaceModesMenu", 100103, {0xB2DFA0D3u, 0xB2DFA0D4u}},
      {100003, u"Symmetry>SymmetryMenu", u"SymmetryMenu", 100050,
       {0xB2DFA165u, 0xB2DFA166u, 0xB2DFA167u, 0xB2DFA16Du, 0xB2DFA16Eu}},
      {100003, u"Grid>GridMenu", u"GridMenu", 100100, {0xB2DFA180u, 0xB2DFA181u}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    CTextList* parent = LoadTextList(c.parent, &main_, &main_index_, table);
    ASSERT_NE(parent, nullptr);
    bool opens = false;
    for (int32_t i = 0; i < parent->GetCount(); ++i) {
      vCString text;
      parent->GetTextCopy(text, i);
      opens = opens || text == vCString(c.entry);
    }
    EXPECT_TRUE(opens);
    // The sub-menu is found by the name after ">"; its id is the one the
    // item rules know it by.
    std::unique_ptr<CTextList> sub(CTextList::NewByName(vCString(c.name), &main_, &main_index_, table));
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->GetResourceId(), c.id);
    std::vector<uint32_t> values;
    for (int32_t i = 0; i < sub->GetCount(); ++i) values.push_back(static_cast<uint32_t>(sub->GetValue(i)));
    // The blend modes are filled in only over a list of one entry.
    if (c.id == 100014) {
      EXPECT_EQ(sub->GetCount(), 1);
    }
    for (const uint32_t command : c.commands) {
      EXPECT_NE(std::find(values.begin(), values.end(), command), values.end()) << std::hex << command;
    }
  }
  table->destroy(1);
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ResourceTools, DumpAndCompileGiveTheBuiltFilesBack) {
  const std::filesystem::path folder = tintora_test::MakeTempFolder("rdump");
  ASSERT_FALSE(folder.empty());
  for (const char* file : {"system.vrf", "images_x1.vimf"}) {
    SCOPED_TRACE(file);
    const std::string source = (folder / "dumped.vrc").string();
    const std::string again = (folder / "again.bin").string();
    ASSERT_EQ(std::system((std::string(TINTORA_RDUMP) + " resources " + kDir + "/" + file + " " + folder.string() +
                           " > " + source)
                              .c_str()),
              0);
    ASSERT_EQ(std::system((std::string(TINTORA_RC) + " resources " + source + " " + again).c_str()), 0);
    EXPECT_EQ(rc_test::ReadFile(again), rc_test::ReadFile(kDir + "/" + file));
  }
  const std::string strings = (folder / "strings.vss").string();
  const std::string again = (folder / "again.vsf").string();
  ASSERT_EQ(std::system((std::string(TINTORA_RDUMP) + " strings " + kDir + "/system.vsf > " + strings).c_str()), 0);
  ASSERT_EQ(std::system((std::string(TINTORA_RC) + " strings " + strings + " " + again).c_str()), 0);
  EXPECT_EQ(rc_test::ReadFile(again), rc_test::ReadFile(kDir + "/system.vsf"));
  const std::string settings = (folder / "settings.src").string();
  const std::string settings_again = (folder / "again.prs").string();
  ASSERT_EQ(std::system((std::string(TINTORA_RDUMP) + " settings " + kDir + "/default.prs > " + settings).c_str()), 0);
  ASSERT_EQ(std::system((std::string(TINTORA_RC) + " settings " + settings + " " + settings_again).c_str()), 0);
  EXPECT_EQ(rc_test::ReadFile(settings_again), rc_test::ReadFile(kDir + "/default.prs"));
  std::filesystem::remove_all(folder);
}

TEST(ResourceTools, AFailedCompileSaysWhereAndWritesNothing) {
  const std::filesystem::path folder = tintora_test::MakeTempFolder("rc");
  ASSERT_FALSE(folder.empty());
  tintora_test::MakeFileBelow(folder, "bad.vrc", "text 1 \"a\" \"b\"\nwidget wdgt 2 \"W\"\n  oops 1\nend\n");
  const std::string output = (folder / "bad.vrf").string();
  const std::string messages = (folder / "messages.txt").string();
  const int status = std::system((std::string(TINTORA_RC) + " resources " + (folder / "bad.vrc").string() + " " +
                                  output + " 2> " + messages)
                                     .c_str());
  EXPECT_NE(status, 0);
  EXPECT_EQ(ReadText(messages), (folder / "bad.vrc").string() + ":3: unknown chunk 'oops' in a widget of class wdgt\n");
  EXPECT_FALSE(std::filesystem::exists(output));
  std::filesystem::remove_all(folder);
}

}  // namespace
