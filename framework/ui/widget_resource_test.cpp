/*
 * Builds small resource files in memory and checks the widgets, error codes and reports that come
 * out of them. A test queues entries in the builder, writes and indexes them, then creates widgets
 * by id, by name or through the factory. Queued entries pile up until the builder is replaced, so
 * loops over cases start each round with a new one. The main resource files and the recorded
 * message boxes are shared outside the fixture, which is why they are reset around the tests.
 * Reports are compared in order, the innermost failure first.
 */
#include "framework/ui/widget_resource.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/core/mem_file.h"
#include "framework/core/resource_file.h"
#include "framework/core/resource_test_support.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_resource_test_support.h"
#include "platform/dialogs.h"

namespace {

using tintora_test::Chunks;
using tintora_test::ReportDetails;
using test_resources::ResourceFileBuilder;

// Holds the builder, the stream and the index that creation calls read from; entries added after
// an Open reach the stream only with the next Open.
class WidgetResourceTest : public ::testing::Test {
 protected:
  void SetUp() override { plat::HeadlessDialogs::Reset(); }
  void TearDown() override {
    // The registered files can point at this fixture's stream and index, so they are dropped
    // before those members are destroyed.
    SetAppResourceFiles({});
    plat::HeadlessDialogs::Reset();
  }

  void Add(const char* type, int32_t id, std::u16string_view name, const Chunks& chunks) {
    file_.Entry(Chunks::TagOf(type), id, name, chunks.Block());
  }
  // Can be called again after more entries are added: the whole builder is written each time. A
  // failed index read ends only this function, not the test that called it.
  void Open() {
    file_.WriteTo(stream_);
    ASSERT_EQ(index_.Read(&stream_), kResultSuccess);
    // Creation then starts at the first entry, wherever the index read left the position.
    stream_.Rewind();
  }

  ResourceFileBuilder file_;
  vCMemFile stream_;
  ResourceFileIndex index_;
};

TEST_F(WidgetResourceTest, ChunksSetTheWidgetsFields) {
  Add("wdgt", 5, u"Panel",
      Chunks()
          .Real("xpos", 10.5f)
          .Real("ysiz", 0.25f)
          .Int("ypsr", 1)
          .Int("xpsd", 2)  // only 1 is on
          .Int("xszr", 2)
          .Int("xszr", 1)  // the inset rule stays
          .Int("yszr", 1)
          .Int("yszr", 7)  // clears both
          .Int("vsbl", 1)
          .Int("actv", 0)
          .Int("opac", 128)
          .Int("opct", 9)
          .Int("kydn", 1)
          .Int("kyup", 0)  // one bit for both: the later wins
          .Int("mswh", 1)
          .Int("lbup", 1)
          .Name("usrd", u"3|real|0.25")
          .Name("usrd", u"7|int|-2")
          .Int("ttrg", 44));
  Open();
  CWidget* widget = NewWidgetByName(vCString(u"Panel"), &stream_, &index_);
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->GetResourceId(), 5);
  EXPECT_TRUE(widget->GetName() == u"Panel");
  const WidgetLayoutSpec& layout = widget->GetLayoutSpec();
  EXPECT_FLOAT_EQ(layout.x_value, 10.5f);
  EXPECT_FLOAT_EQ(layout.height_value, 0.25f);
  EXPECT_EQ(layout.y_relative, 1);
  // The chunk carried 2, and this flag is set by 1 alone, so it stays off.
  EXPECT_EQ(layout.x_from_right, 0);
  // The value 2 sets the inset rule and the later 1 adds the relative one without clearing it, so
  // both read 1. For the height, 1 sets the relative rule and 7 then clears the pair.
  EXPECT_EQ(layout.width_inset, 1);
  EXPECT_EQ(layout.width_relative, 1);
  EXPECT_EQ(layout.height_relative, 0);
  EXPECT_EQ(layout.height_inset, 0);
  EXPECT_EQ(widget->IsVisible(), 1);
  EXPECT_EQ(widget->IsActive(), 0);
  EXPECT_EQ(widget->GetOpacity(), 128u);
  EXPECT_EQ(widget->GetHitOpacity(), 9u);
  // The mask limits the comparison to the three groups the chunks touch, so the other event bits
  // of a new widget do not matter. Keys end off because 'kyup' 0 follows 'kydn' 1.
  EXPECT_EQ(widget->GetEventMask() & (kMaskKeys | kMaskWheel | kMaskLeft), kMaskWheel | kMaskLeft);
  // User data is written as index, type and value split by bars. A real keeps its float bits: 0.25
  // is 2 to the power -2, exponent field 125, which gives 0x3E800000. The int -2 is kept as
  // 0xFFFFFFFE.
  EXPECT_EQ(widget->GetUserData(3), 0x3E800000);
  EXPECT_EQ(widget->GetUserData(7), 0xFFFFFFFE);
  EXPECT_TRUE(ReportDetails().empty());
  delete widget;
}

TEST_F(WidgetResourceTest, ChildrenAreBuiltFromTheirEntriesFrontLast) {
  // Three levels: the leaf is named by the image widget and not by the root, so building has to
  // recurse through a child's own block.
  Add("wdgt", 1, u"Root", Chunks().Children({{"cowg", u"Back"}, {"imwg", u"Front"}}));
  Add("cowg", 2, u"Back", Chunks().Int("colr", 0xFF112233));
  Add("imwg", 3, u"Front", Chunks().Children({{"wdgt", u"Leaf"}}));
  Add("wdgt", 4, u"Leaf", Chunks().Int("vsbl", 1));
  Open();
  CWidget* root = NewWidget(1, &stream_, &index_);
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->GetChildCount(), 2);
  EXPECT_TRUE(root->GetChild(0)->GetName() == u"Front");  // listed last, at the front
  EXPECT_EQ(root->GetChild(0)->GetTypeTag(), WidgetTypeTag::kImWidget);
  uint32_t colour = 0;
  // The cast relies on index 1 being the widget named first, whose entry type is 'cowg'.
  static_cast<CCoWidget*>(root->GetChild(1))->GetColour(&colour);
  EXPECT_EQ(colour, 0xFF112233u);
  // The leaf is a grandchild, so this also shows that the search goes below the direct children.
  EXPECT_NE(root->FindByName(vCString(u"Leaf")), nullptr);
  EXPECT_EQ(root->GetChild(0)->GetParent(), root);
  delete root;
}

TEST_F(WidgetResourceTest, FailuresTravelUpAndAreReported) {
  struct Case {
    const char* what;
    Chunks chunks;
    std::vector<std::u16string> reports;
  };
  // Each case lists the reports from the cause outwards. The raw bytes "dcba" come back as the tag
  // abcd because tags are stored low byte first, and the 'opac' after them is not reached. In the
  // case without an entry, "Good" does exist but as 'wdgt', and the search needs type and name to
  // match.
  const Case cases[] = {
      {"empty block", Chunks(), {u"Error reading widget data chunk type."}},
      {"unknown chunk",
       Chunks().Int("vsbl", 1).Raw("dcba").Int("opac", 3),
       {u"Unrecognised chunk in widget: abcd", u"Error parsing widget data chunk type."}},
      {"bad user data",
       Chunks().Name("usrd", u"9|real|1"),
       {u"Widget usrd index too high.", u"Error parsing widget data chunk type."}},
      {"child of a class outside the factory",
       Chunks().Children({{"wdgt", u"Good"}, {"sywg", u"Shiny"}}),
       {u"Unrecognised type in widget constructor.", u"Shiny", u"Error constructing widget hierarchy."}},
      {"child without an entry",
       Chunks().Children({{"imwg", u"Good"}}),
       {u"Widget Constructor imwidget create failed.", u"Good", u"Error constructing widget hierarchy."}},
      {"effect description", Chunks().Raw(Chunks::TagBytes("shad") + test_resources::U32(0)),
       {u"Shadow colour.", u"Widget shadow effect failed.", u"Error parsing widget data chunk type."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plat::HeadlessDialogs::Reset();
    // Without a new builder the first case's "Broken" would stay in front of the later ones and be
    // the entry found.
    file_ = ResourceFileBuilder();
    Add("cowg", 1, u"Broken", c.chunks);
    Add("wdgt", 2, u"Good", Chunks().Int("vsbl", 1));
    Open();
    // The widget belongs to the test and not to a creation helper, so it survives the failure and
    // its children can still be examined.
    CCoWidget widget;
    EXPECT_NE(CreateFromResourceName(widget, vCString(u"Broken"), &stream_, &index_), kResultSuccess);
    EXPECT_EQ(ReportDetails(), c.reports);
    // Compares the text of the label, so the wording here and in the table has to change together.
    if (std::string(c.what) == "child of a class outside the factory") {
      ASSERT_EQ(widget.GetChildCount(), 1);  // the child built before stays
      EXPECT_TRUE(widget.GetChild(0)->GetName() == u"Good");
    }
  }
}

// A user may replace the resource files: hierarchies that would never end are
// refused as damaged blocks, and the half-built widgets are freed.
TEST_F(WidgetResourceTest, EndlessHierarchiesAreRefused) {
  // WA names WB, which names WC, and so on.
  const auto name_of = [](int32_t i) { return u"W" + std::u16string(1, static_cast<char16_t>(u'A' + i)); };
  // Names run on past 'Z' through the following character codes, so each stays distinct: index 0
  // is "WA", index 25 "WZ", index 26 "W[" and index 32 "Wa".
  const auto chain = [&](int32_t length) {
    file_ = ResourceFileBuilder();
    for (int32_t i = 0; i < length; ++i) {
      Chunks chunks;
      if (i + 1 < length) {
        chunks.Children({{"wdgt", name_of(i + 1)}});
      } else {
        // The last entry needs some chunk, since an empty block is itself an error and would hide
        // the result being tested.
        chunks.Int("vsbl", 1);
      }
      Add("wdgt", i + 1, name_of(i), chunks);
    }
    Open();
  };
  struct Case {
    const char* what;
    // Run inside the loop, after the builder has been replaced; filling the file while the table
    // is built would mix the cases' entries.
    std::function<void()> make;
    const char16_t* refusal;
  };
  const Case cases[] = {
      {"a widget naming itself",
       [this] {
         Add("cowg", 1, u"WA", Chunks().Int("colr", 1).Children({{"cowg", u"WA"}}));
         Open();
       },
       u"Widget hierarchy names itself."},
      {"two widgets naming each other",
       [this] {
         Add("cowg", 1, u"WA", Chunks().Children({{"imwg", u"WB"}}));
         // The leaf comes first, so one child is already finished when the cycle back to "WA" is
         // met.
         Add("imwg", 2, u"WB", Chunks().Children({{"wdgt", u"Leaf"}, {"cowg", u"WA"}}));
         Add("wdgt", 3, u"Leaf", Chunks().Int("vsbl", 1));
         Open();
       },
       u"Widget hierarchy names itself."},
      {"a chain deeper than a layout", [&] { chain(33); }, u"Widget hierarchy too deep."},
      {"children named over and over",
       [this] {
         // Only three levels and no cycle, so the count alone can refuse it: 128 middles with 128
         // leaves each make 16384 leaves, and with the middles and the top one 16513 widgets, over
         // the limit of 16384.
         const std::vector<std::pair<const char*, std::u16string>> middles(128, {"wdgt", u"Middle"});
         const std::vector<std::pair<const char*, std::u16string>> leaves(128, {"wdgt", u"Leaf"});
         Add("wdgt", 1, u"WA", Chunks().Children(middles));
         Add("wdgt", 2, u"Middle", Chunks().Children(leaves));
         Add("wdgt", 3, u"Leaf", Chunks().Int("vsbl", 1));
         Open();
       },
       u"Widget hierarchy too large."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plat::HeadlessDialogs::Reset();
    file_ = ResourceFileBuilder();
    c.make();
    EXPECT_EQ(CreateWidgetByName(vCString(u"WA"), &stream_), nullptr);
    const std::vector<std::u16string> reports = ReportDetails();
    ASSERT_FALSE(reports.empty());
    // The refusal comes from the deepest level, and the levels above add their own reports after
    // it, so only the first is compared.
    EXPECT_EQ(reports.front(), c.refusal);
  }

  // The deepest chain allowed is built, and an entry may be named by more
  // than one parent.
  plat::HeadlessDialogs::Reset();
  chain(32);
  CWidget* top = CreateWidgetByName(vCString(u"WA"), &stream_);
  ASSERT_NE(top, nullptr);
  // Index 31 is the last of the 32 entries, so finding it shows that the chain was built to its
  // end.
  EXPECT_NE(top->FindByName(vCString(name_of(31).c_str())), nullptr);
  delete top;
  file_ = ResourceFileBuilder();
  // Naming a leaf twice is no cycle: the first one is finished before the second is begun, so the
  // entry is not being built further up.
  Add("wdgt", 1, u"Twice", Chunks().Children({{"wdgt", u"Leaf"}, {"wdgt", u"Leaf"}}));
  Add("wdgt", 2, u"Leaf", Chunks().Int("vsbl", 1));
  Open();
  CWidget twice;
  ASSERT_EQ(CreateFromResourceName(twice, vCString(u"Twice"), &stream_, &index_), kResultSuccess);
  EXPECT_EQ(twice.GetChildCount(), 2);
  EXPECT_TRUE(ReportDetails().empty());
}

TEST_F(WidgetResourceTest, TheMainFilesIndexFindsWhatTheWalkFinds) {
  // Two entries of one name: the first is the one made, by the index and by
  // the walk alike; a version entry in between is no entry of a name.
  Add("wdgt", 1, u"Plain", Chunks().Int("vsbl", 0));
  Add("imwg", 2, u"Twin", Chunks().Int("opac", 7));
  file_.Version(3);
  Add("cowg", 3, u"Twin", Chunks().Int("opac", 9));
  Open();
  SetAppResourceFiles({&stream_, &index_, nullptr, nullptr});
  // The casts give both elements one type, which a loop over a braced list needs.
  for (vCStream* stream : {static_cast<vCStream*>(nullptr), static_cast<vCStream*>(&stream_)}) {
    CWidget* twin = CreateWidgetByName(vCString(u"Twin"), stream);
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->GetTypeTag(), WidgetTypeTag::kImWidget);
    // The first twin has opacity 7 and the second 9, so the value tells which entry was used.
    EXPECT_EQ(twin->GetOpacity(), 7u);
    delete twin;
  }
  EXPECT_EQ(CreateWidgetByName(vCString(u"Nowhere"), nullptr), nullptr);
  // An index that lacks an entry (built part-way) leaves it to the walk.
  ResourceFileIndex partial;
  // This index has read nothing, while the stream still holds the entry.
  SetAppResourceFiles({&stream_, &partial, nullptr, nullptr});
  CWidget* plain = CreateWidgetByName(vCString(u"Plain"), nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->GetTypeTag(), WidgetTypeTag::kWidget);
  delete plain;
  EXPECT_TRUE(ReportDetails().empty());
}

TEST_F(WidgetResourceTest, TheFactory) {
  Add("wdgt", 1, u"Plain", Chunks().Int("vsbl", 0));
  Add("imwg", 2, u"Picture", Chunks().Int("opac", 7));
  Open();
  // By name: the entry's type picks the class.
  CWidget* picture = CreateWidgetByName(vCString(u"Picture"), &stream_);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->GetTypeTag(), WidgetTypeTag::kImWidget);
  EXPECT_EQ(picture->GetOpacity(), 7u);
  delete picture;
  EXPECT_EQ(CreateWidgetByName(vCString(u"Nowhere"), &stream_), nullptr);
  EXPECT_TRUE(ReportDetails().empty());
  // A format-version entry at the end is no widget, and no damage either.
  file_.Version(3);
  // The builder still has both widgets, so the file is the same as before with the version entry
  // added behind them.
  Open();
  EXPECT_EQ(CreateWidgetByName(vCString(u"Nowhere"), &stream_), nullptr);
  EXPECT_TRUE(ReportDetails().empty());

  // Three refusals at three stages: no name, a tag the factory does not know, and a known class
  // whose entry is not found. The report list was empty just before, so it must hold exactly these
  // three, in this order.
  EXPECT_EQ(CreateWidgetByType(vCString(), WidgetTypeTag::kWidget, nullptr, &stream_), nullptr);
  EXPECT_EQ(CreateWidgetByType(vCString(u"Plain"), WidgetTypeTag::kShinyWidget, nullptr, &stream_), nullptr);
  // An entry of that name but another type: the seek finds none.
  EXPECT_EQ(CreateWidgetByType(vCString(u"Plain"), WidgetTypeTag::kCoWidget, nullptr, &stream_), nullptr);
  EXPECT_EQ(ReportDetails(), (std::vector<std::u16string>{u"No res name in widget constructor.",
                                                          u"Unrecognised type in widget constructor.",
                                                          u"Widget Constructor cowidget create failed."}));

  CWidget parent;
  // With a parent given, the child is attached to it, so the test does not delete the child
  // itself.
  CWidget* child = CreateWidgetByType(vCString(u"Plain"), WidgetTypeTag::kWidget, &parent, &stream_);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(parent.GetChild(0), child);
}

// Classes of the libraries above join the factory, so hierarchies can name them.
class GuestWidget : public CWidget {
 public:
  // The search for an entry uses the widget's own tag. Without this override it would look for a
  // 'wdgt' entry named "Guest" and find none.
  uint32_t GetTypeTag() const override { return Chunks::TagOf("tstw"); }
};
// Keeps the constructor's contract: a finished widget, or null with the half-made one deleted.
CWidget* NewRegisteredPlain(const vCString& name, vCStream* stream) {
  GuestWidget* widget = new GuestWidget;
  if (CreateFromResourceName(*widget, name, stream, nullptr) != kResultSuccess) {
    delete widget;
    return nullptr;
  }
  return widget;
}
// Fails without a report of its own, so the text seen afterwards is the one given at registration.
CWidget* NewNothing(const vCString&, vCStream*) { return nullptr; }

TEST_F(WidgetResourceTest, RegisteredClassesJoinTheFactory) {
  const uint32_t tag = Chunks::TagOf("tstw");
  Add("tstw", 1, u"Guest", Chunks().Int("opac", 42));
  Add("wdgt", 2, u"Host", Chunks().Children({{"tstw", u"Guest"}}));
  Open();
  // Expects the tag to be unknown, so it has to come before the first registration.
  EXPECT_EQ(CreateWidgetByType(vCString(u"Guest"), tag, nullptr, &stream_), nullptr);
  ASSERT_EQ(RegisterWidgetClass(tag, NewNothing, u"Widget Constructor guest create failed."), kResultSuccess);
  EXPECT_EQ(CreateWidgetByType(vCString(u"Guest"), tag, nullptr, &stream_), nullptr);
  EXPECT_EQ(ReportDetails(), (std::vector<std::u16string>{u"Unrecognised type in widget constructor.",
                                                          u"Widget Constructor guest create failed."}));
  // Registering again replaces the constructor.
  ASSERT_EQ(RegisterWidgetClass(tag, NewRegisteredPlain, u"Widget Constructor guest create failed."), kResultSuccess);
  CWidget host;
  // Building the host reaches the guest through the child list, so the registered constructor is
  // used for children as well as for direct calls.
  ASSERT_EQ(CreateFromResourceName(host, vCString(u"Host"), &stream_, &index_), kResultSuccess);
  ASSERT_EQ(host.GetChildCount(), 1);
  EXPECT_EQ(host.GetChild(0)->GetOpacity(), 42u);
  // A null constructor is refused.
  EXPECT_EQ(RegisterWidgetClass(tag, nullptr, u""), kResultBadParameter);
}

TEST_F(WidgetResourceTest, TheMainFileIsReadWithItsIndex) {
  Add("imwg", 7, u"Seven", Chunks().Int("vsbl", 0));
  Add("wdgt", 7, u"AlsoSeven", Chunks().Int("opac", 99));
  Open();
  AppResourceFiles files;
  files.main_file = &stream_;
  files.main_index = &index_;
  SetAppResourceFiles(files);
  // The index points at the first entry with id 7, an image widget; the walk
  // goes on from there to the plain widget.
  CWidget* widget = NewWidget(7, nullptr, nullptr);
  ASSERT_NE(widget, nullptr);
  EXPECT_TRUE(widget->GetName() == u"AlsoSeven");
  EXPECT_EQ(widget->GetOpacity(), 99u);
  delete widget;
  // This entry lies before the one just read, so the search cannot depend on where the last
  // creation left the stream.
  CWidget* by_name = CreateWidgetByName(vCString(u"Seven"), nullptr);
  ASSERT_NE(by_name, nullptr);
  EXPECT_EQ(by_name->GetTypeTag(), WidgetTypeTag::kImWidget);
  delete by_name;
}

}  // namespace
