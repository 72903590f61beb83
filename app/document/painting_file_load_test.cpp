// Opening a file into the front document: the current layout, the older one
// from hand-built files, PSD files, and what a failed open leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/document/painting_file_test_support.h"
#include "app/layers/paper_settings.h"
#include "framework/core/file_stream.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/imaging/pixel_navigator.h"
#include "platform/dialogs.h"
#include "platform/testing/temp_folder.h"

namespace {

using painting_test::FileHead;
using painting_test::PaintingFileTest;
using painting_test::Put32;
using painting_test::PutChunk;
using namespace painting_tag;

// Checks LoadPainting from end to end: each test puts a file on disk or takes one from the test
// data, opens it through a request and looks at the front document. The fixture's backbone records
// the messages it is sent, so the tests can check notices and their order as well as the painting.
// A new document is made before most loads, so that a size, name or file reference found
// afterwards comes from that load and not from an earlier one.
class PaintingLoadTest : public PaintingFileTest {
 protected:
  // The request carries a name unlike that of any file used here, so a test can tell the requested
  // name from one taken out of the file or its path.
  ResultCode Load(const std::string& name) {
    CProjectInfo request;
    request.file.SetPath(vCString(folder.Path(name).c_str()));
    request.name = u"Opened";
    return LoadPainting(&request);
  }
  // One 32-bit value as bytes, used both as a chunk's whole payload and as the version word after
  // the head lines.
  std::string Word(uint32_t v) {
    std::string out;
    Put32(out, v);
    return out;
  }
  std::u16string FileOfFront() { return Description().file.GetPath().c_str(); }

  tintora_test::TempFolder folder{"ptgload"};
};

TEST_F(PaintingLoadTest, ACurrentPaintingOpensAndNamesItsFileOnlyOnceRead) {
  PaintRect(0, Rect{0, 0, 20, 20}, 0xFF445566u);
  {
    // The inner block closes the file before it is opened again for reading.
    vCFRef ref(vCString(folder.Path("a.ptg").c_str()));
    vCFile file;
    ASSERT_EQ(kResultSuccess, file.Open(&ref, kFileAccessWrite));
    ASSERT_EQ(kResultSuccess, WritePainting(Canvas(), &Description(), &file, kSaveFull));
  }
  ASSERT_EQ(kResultSuccess, documents.NewDocument());
  // A size other than that of the saved painting, so the width of 160 found after loading must
  // have come from the file.
  NewPainting(60, 60);
  backbone.seen.clear();
  ASSERT_EQ(kResultSuccess, Load("a.ptg"));
  EXPECT_EQ(Canvas()->width, 160);
  EXPECT_EQ(CellAt(0, 10, 10).colour, 0xFF445566u);
  EXPECT_TRUE(Description().name == u"Opened");
  EXPECT_EQ(FileOfFront(), folder.Path("a.ptg"));
  // The path leaves the recent files while the file is read and comes back on top.
  std::vector<uint32_t> recent;
  // Other messages arrive between these two, so the list is filtered before the order is compared.
  for (const painting_test::Seen& s : backbone.seen) {
    if (s.message == painting_msg::kMessageRemoveRecentFile || s.message == painting_msg::kMessageAddRecentFile) {
      recent.push_back(s.message);
    }
  }
  EXPECT_EQ(recent, (std::vector<uint32_t>{painting_msg::kMessageRemoveRecentFile, painting_msg::kMessageAddRecentFile}));
  EXPECT_EQ(IsLoadingPainting(), 0);
  // The renderer draws nothing while the painting is set up from the
  // description, and holds as before once it is.
  EXPECT_EQ(backbone.holdsAtSetUp, std::vector<int32_t>{1});
  EXPECT_EQ(renderer.suspend, 0);
  // The second round begins with a hold of 2, which tells putting the earlier value back from
  // merely clearing it. The set-up must still see 1, and 2 must be there again afterwards.
  renderer.suspend = 2;
  backbone.holdsAtSetUp.clear();
  ASSERT_EQ(kResultSuccess, Load("a.ptg"));
  EXPECT_EQ(backbone.holdsAtSetUp, std::vector<int32_t>{1});
  EXPECT_EQ(renderer.suspend, 2);
  renderer.suspend = 0;

  // Files that are not current paintings fail, the document naming no file.
  struct Case {
    std::string bytes;
    ResultCode expected;
  };
  // The three cases stop at different points: one has a version word but no chunks after it, one a
  // generator that is not known, and one no banner at all.
  for (const Case& c : {Case{"Vantrel Design Project file. \r\nTintora 2 \r\n" + Word(kPaintingFileVersion),
                             kResultInvalidFile},
                        Case{"Vantrel Design Project file. \r\nPainter 9\r\n" + Word(1), kResultInvalidFile},
                        Case{"just some text\r\n", kResultInvalidFile}}) {
    // A fresh document for each case, so an empty path shows that the failed load set none.
    ASSERT_EQ(kResultSuccess, documents.NewDocument());
    folder.Make("bad.ptg", c.bytes);
    EXPECT_EQ(Load("bad.ptg"), c.expected) << c.bytes;
    EXPECT_TRUE(FileOfFront().empty()) << c.bytes;
  }
  EXPECT_EQ(Load("missing.ptg"), kResultFileOpenError);
  EXPECT_TRUE(FileOfFront().empty());
}

TEST_F(PaintingLoadTest, AnOlderPaintingIsReadChunkByChunkUntilAnEmptyOne) {
  // A picture of the canvas size: half of it painted.
  CImage picture(80, 60);
  {
    CImNav nav(&picture);
    // Opaque green for x below 40 and fully clear from there on, so one cell from each half shows
    // whether the pixels landed in their own columns.
    for (int32_t y = 0; y < 60; ++y)
      for (int32_t x = 0; x < 80; ++x) nav.GetRow(y)[x] = x < 40 ? 0xFF00C000u : 0x00000000u;
  }
  vCMemFile png;
  ASSERT_EQ(kResultSuccess, SaveImageToStream(&png, &picture, vCString(u"PNG"), nullptr));
  const std::string image(reinterpret_cast<const char*>(png.GetBlock()->data), static_cast<size_t>(png.GetLength()));

  // The file is built by hand, chunk after chunk, in the order the reader must follow: the
  // description comes first because it gives the canvas the size that the picture is checked
  // against.
  std::string file = FileHead("Tintora", 0x20000);
  PutChunk(file, kTagPaintingDescription, painting_test::DescriptionPayload(u"old", 80, 60));
  // The stored alpha of 0x40 is not kept: the colour is expected back as 0xFF112233.
  PutChunk(file, kTagPrimaryColour, Word(0x40112233u));
  PutChunk(file, kTagCurrentTool, Word(2));  // no longer a tool of its own
  PutChunk(file, kTagCurrentTool, Word(3));
  PutChunk(file, kTagOldPaperColour, Word(0x00ABCDEFu));
  PutChunk(file, kTagOldColourImage, image);
  PutChunk(file, kTagUnit, std::string());   // an empty chunk ends the file
  // Stands behind the empty chunk and must not be read: the paper has to keep 0xFFABCDEF from the
  // earlier chunk and not turn black.
  PutChunk(file, kTagOldPaperColour, Word(0xFF000000u));
  folder.Make("old.ptg", file);
  ASSERT_EQ(kResultSuccess, documents.NewDocument());
  ASSERT_EQ(kResultSuccess, Load("old.ptg"));

  EXPECT_EQ(Canvas()->width, 80);
  EXPECT_EQ(Canvas()->height, 60);
  EXPECT_EQ(ColourToARGB(host.colours.primary), 0xFF112233u);
  // Stored tools 2 and 3 must arrive as 4900 and 4902, in file order.
  EXPECT_EQ(backbone.Messages(painting_msg::kMessageSelectToolById), (std::vector<uint32_t>{4900, 4902}));
  EXPECT_EQ(Layers().paperColour, 0xFFABCDEFu);
  EXPECT_EQ(CellAt(0, 10, 10).colour, 0xFF00C000u);
  EXPECT_EQ(CellAt(0, 60, 10).colour, 0u);
  EXPECT_EQ(FileOfFront(), folder.Path("old.ptg"));
  // A Lumivard file reads the same way.
  file.replace(file.find("Tintora"), 7, "Lumivard");
  folder.Make("older.ptg", file);
  ASSERT_EQ(kResultSuccess, documents.NewDocument());
  ASSERT_EQ(kResultSuccess, Load("older.ptg"));
  EXPECT_EQ(CellAt(0, 10, 10).colour, 0xFF00C000u);
}

TEST_F(PaintingLoadTest, APsdFileOpensWithoutAFileToSaveToAndLeavesTheDefaultPaper) {
  // A copy taken before the import, since the import works with changed opacity and depth and the
  // program-wide default must come out of it unchanged.
  const PaperSettings before = DefaultPaperSettings();
  CProjectInfo request;
  const std::string psd = std::string(TINTORA_TESTDATA_DIR) + "/psd/im_rgb8_layers.psd";
  request.file.SetPath(vCString(tintora_test::ProgramPath(psd).c_str()));
  request.name = u"layers";
  ASSERT_EQ(kResultSuccess, documents.NewDocument());
  ASSERT_EQ(kResultSuccess, LoadPainting(&request));
  EXPECT_EQ(Layers().GetLayerCount(), 3);
  // The painting itself has no paper showing; later paintings still get one.
  EXPECT_EQ(Layers().paperOpacity, 0.0f);
  EXPECT_TRUE(FileOfFront().empty());
  EXPECT_TRUE(Description().name == u"layers");
  EXPECT_EQ(DefaultPaperSettings().opacity, before.opacity);
  EXPECT_EQ(DefaultPaperSettings().depth, before.depth);
  // During the import the description points at settings local to the loader; the earlier null
  // must be back, or the pointer would outlive them.
  EXPECT_EQ(Description().paper, nullptr);
  EXPECT_GE(backbone.Messages(painting_msg::kMessageAddRecentFile).size(), 1u);
}

}  // namespace
