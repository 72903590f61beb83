/*
 * Tests loading a backdrop's description end to end: each test builds a resource file in memory,
 * installs it as the application's resource files, seeks the backdrop's entry and loads its data
 * block. TestBackdrop is passed as both the widget and the description target, so one object ends
 * up with everything the load set. One test checks a description with many chunks, the other runs
 * a table of failing ones and compares the result code and the exact list of reports.
 */
#include "framework/ui/backdrop_description.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/file_types.h"
#include "framework/core/mem_file.h"
#include "framework/core/resource_file.h"
#include "framework/core/resource_pool.h"
#include "framework/core/resource_test_support.h"
#include "framework/imaging/gradient.h"
#include "framework/imaging/image.h"
#include "framework/ui/backdrop_background.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_resource_test_support.h"
#include "platform/dialogs.h"

namespace {

using test_resources::ResourceFileBuilder;
using test_resources::U32;
using tintora_test::Chunks;
using tintora_test::ReportDetails;

// A stand-in backdrop that keeps what the description sets.
class TestBackdrop : public CWidget, public CBackdropDescriptionTarget {
 public:
  ~TestBackdrop() override {
    // Cursors accepted by AddCursor belong to this object, so they are freed here.
    for (CWidget* cursor : cursors) delete cursor;
  }
  CBackdropBackground& GetBackground() override { return background; }
  void SetStandardFrame(int32_t flag) override { standard_frame = flag; }
  ResultCode AddCursor(CWidget* cursor, Point hotspot) override {
    // Refusing comes before anything is stored, so the widget stays the caller's and the
    // destructor does not delete it as well.
    if (refuse_cursors) return kResultOutOfMemory;
    cursors.push_back(cursor);
    hotspots.push_back(hotspot);
    return kResultSuccess;
  }
  ResultCode SetCursorByName(const vCString& name) override {
    // Only cursors already added can be found, so a description's cursors must be stored before
    // its default cursor is chosen.
    for (CWidget* cursor : cursors) {
      if (cursor->GetName() == name) return kResultSuccess;
    }
    return kResultBadParameter;
  }

  CBackdropBackground background;
  int32_t standard_frame = 0;
  bool refuse_cursors = false;
  std::vector<CWidget*> cursors;
  std::vector<Point> hotspots;
};

class BackdropDescriptionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::HeadlessDialogs::Reset();
    ASSERT_EQ(BuildCodecTypeLists(), kResultSuccess);
    SetAppResourcePools(&pools_);
  }
  void TearDown() override {
    // The installed files point at this fixture's stream and index, so they are taken out before
    // those members go.
    SetAppResourceFiles({});
    SetAppResourcePools(nullptr);
    pools_.Clear();
    ClearCodecTypeLists();
    plat::HeadlessDialogs::Reset();
  }
  // The file as the main resource file (cursors and ramps come from there).
  ResultCode Load(ResourceFileBuilder& file, TestBackdrop& backdrop, const Chunks& chunks) {
    // The root entry is added after the caller's own, and the index is read only once the whole
    // file is in the stream.
    file.Entry(WidgetTypeTag::kBackdrop, 1, u"Root", chunks.Block());
    file.WriteTo(stream_);
    index_.Read(&stream_);
    AppResourceFiles files;
    files.main_file = &stream_;
    files.main_index = &index_;
    files.image_file = &stream_;
    files.image_index = &index_;
    SetAppResourceFiles(files);
    // Leaves the stream at the root's data block, where LoadBackdropDataBlock starts reading.
    if (SeekResourceByName(backdrop, WidgetTypeTag::kBackdrop, vCString(u"Root"), &stream_) != kResultSuccess) {
      return kResultResourceNotFound;
    }
    return LoadBackdropDataBlock(backdrop, backdrop, stream_);
  }
  // Entries the chunks refer to by name: an image, a ramp, a cursor widget and a child widget. The
  // image entry is the PNG's byte count followed by its bytes.
  static void AddCommon(ResourceFileBuilder& file) {
    const std::string png = tintora_test::ReadFixture("ring.png");
    file.Entry(CImageBase::kResourceType, 50, u"tile", U32(static_cast<uint32_t>(png.size())) + png);
    file.Entry(CGradient::kTypeTag, 51, u"ramp", U32(1) + U32(0x80FF0000u) + U32(0x3F000000u));
    file.Entry(WidgetTypeTag::kWidget, 52, u"arrow", Chunks().Int("vsbl", 1).Block());
    file.Entry(WidgetTypeTag::kWidget, 53, u"child", Chunks().Int("vsbl", 1).Block());
  }

  CResourcePoolSet pools_;
  vCMemFile stream_;
  ResourceFileIndex index_;
};

TEST_F(BackdropDescriptionTest, AWholeDescription) {
  ResourceFileBuilder file;
  AddCommon(file);
  TestBackdrop backdrop;
  ASSERT_EQ(Load(file, backdrop,
                 Chunks()
                     .Int("colr", 0xFF223344u)
                     .Text("imag", u"tile")
                     .Text("grad", u"ramp")
                     .Int("grop", 77)
                     .Text("curs", u"arrow|3,4")
                     .Text("dcur", u"arrow")
                     .Int("fscr", 1)
                     .Int("whsb", 2)
                     .Int("opac", 200)  // a common widget chunk
                     .Children({{"wdgt", u"child"}})),
            kResultSuccess);
  // An empty list shows that the load reported nothing on its way to success.
  EXPECT_TRUE(ReportDetails().empty());
  EXPECT_EQ(backdrop.background.colour, 0xFF223344u);
  ASSERT_NE(backdrop.background.GetImage(), nullptr);
  EXPECT_EQ(backdrop.background.GetImage()->GetWidth(), 32);
  ASSERT_NE(backdrop.background.GetGradient(), nullptr);
  EXPECT_EQ(backdrop.background.GetGradient()->GetPointCount(), 3);
  EXPECT_EQ(backdrop.background.gradient_opacity, 77u);
  ASSERT_EQ(backdrop.cursors.size(), 1u);
  EXPECT_TRUE(backdrop.cursors[0]->GetName() == u"arrow");
  // The text after the bar is the hotspot: arrow|3,4 gives the name arrow and the point (3, 4).
  EXPECT_EQ(backdrop.hotspots[0], (Point{3, 4}));
  EXPECT_EQ(backdrop.standard_frame, 1);
  EXPECT_FLOAT_EQ(backdrop.GetLayoutSpec().width_value, 10000.0f);
  EXPECT_EQ(backdrop.GetOpacity(), 200u);
  EXPECT_EQ(backdrop.GetChildCount(), 1);
}

TEST_F(BackdropDescriptionTest, Failures) {
  struct Case {
    const char* what;
    Chunks chunks;
    bool refuse_cursors;
    ResultCode code;
    std::vector<std::u16string> reports;
  };
  // The reports are compared in order, innermost first: a missing child is named by the widget
  // code before the backdrop reports its hierarchy. The last case puts an accepted chunk first, so
  // only imls is reported.
  const Case cases[] = {
      {"empty", Chunks(), false, kResultFileReadWriteError, {u"Error reading backdrop data chunk type."}},
      {"cursor text", Chunks().Text("curs", u"arrow"), false, 2,
       {u"Backdrop curs.", u"Error parsing backdrop data chunk type."}},
      {"child", Chunks().Children({{"wdgt", u"nobody"}}), false, kResultResourceReadError,
       {u"Widget Constructor widget create failed.", u"nobody", u"Error constructing backdrop hierarchy."}},
      {"image", Chunks().Text("imag", u"nothing"), false, kResultResourceReadError, {u"Backdrop image load failed!"}},
      {"ramp", Chunks().Text("grad", u"nothing"), false, kResultResourceReadError,
       {u"Backdrop gradient load failed!"}},
      {"cursor widget", Chunks().Text("curs", u"nothing|1,1"), false, kResultResourceReadError,
       {u"Backdrop cursor create failed!"}},
      {"cursor store", Chunks().Text("curs", u"arrow|1,1"), true, kResultResourceReadError,
       {u"Backdrop cursor store failed!"}},
      {"default cursor", Chunks().Text("dcur", u"hand"), false, kResultResourceReadError,
       {u"Backdrop default cursor init failed!"}},
      {"unknown", Chunks().Int("fscr", 2).Int("imls", 1), false, kResultBadParameter,
       {u"Unrecognised chunk in widget: imls", u"Error parsing backdrop data chunk type."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plat::HeadlessDialogs::Reset();
    ResourceFileBuilder file;
    AddCommon(file);
    // A new backdrop for each case, so no cursor is carried over from the case before.
    TestBackdrop backdrop;
    backdrop.refuse_cursors = c.refuse_cursors;
    EXPECT_EQ(Load(file, backdrop, c.chunks), c.code);
    EXPECT_EQ(ReportDetails(), c.reports);
  }
}

}  // namespace
