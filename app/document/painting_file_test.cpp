// The painting file's bytes: the head, the chunks each set of save flags
// writes and their order, what reading them back restores, and what the
// reader does with chunks it does not expect.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/canvas/canvas_grid.h"
#include "app/cells/paint_mixing.h"
#include "app/canvas/canvas_guides.h"
#include "app/document/painting_file_test_support.h"
#include "app/document/script_manager.h"
#include "app/layers/sticker_layer.h"
#include "framework/core/file_stream.h"
#include "framework/imaging/image_format_dispatch.h"
#include "platform/dialogs.h"
#include "platform/testing/temp_folder.h"

namespace {

using painting_test::Chunk;
using painting_test::Chunks;
using painting_test::HeadLength;
using painting_test::PaintingFileTest;
using painting_test::Tags;
using namespace painting_tag;

constexpr uint32_t kGrid = 0xFF004680;
constexpr uint32_t kGuides = 0xFF004900;
constexpr uint32_t kPerspective = 0xFF004800;
constexpr uint32_t kLayerRecord = 0xFF003086;
constexpr uint32_t kLayerProperties = 0xFF003302;
constexpr uint32_t kLayerManagerRecord = 0xFF003E00;

class PaintingFormatTest : public PaintingFileTest {
 protected:
  void SetUp() override {
    PaintingFileTest::SetUp();
    tool.Touch();
    ASSERT_EQ(kResultSuccess, host.tools.Add(&tool));
    host.current = &tool;
  }
  // Reads the bytes into a fresh painting of the front document.
  ResultCode ReadBack(const std::vector<uint8_t>& bytes) {
    vCMemFile file;
    file.WriteRaw(bytes.data(), static_cast<int32_t>(bytes.size()));
    file.Rewind();
    return ReadPaintingStream(&file, vCString(u"back"), file.GetLength(), &Description(), Canvas());
  }
  // Hand-built bytes read from a file (a memory stream ends its 8-bit lines
  // with a NUL, a file does not).
  ResultCode ReadFileBytes(const std::string& bytes) {
    folder.Make("hand.ptg", bytes);
    vCFRef ref(vCString(folder.Path("hand.ptg").c_str()));
    vCFile file;
    EXPECT_EQ(kResultSuccess, file.Open(&ref, kFileAccessRead));
    return ReadPaintingStream(&file, vCString(u"hand"), file.GetLength(), &Description(), Canvas());
  }
  // A list of chunks after the current head, read into the front painting.
  ResultCode ReadChunkList(const std::string& chunks) {
    return ReadFileBytes(painting_test::FileHead("Tintora 2", kPaintingFileVersion) + chunks);
  }
  size_t Reports() const { return plat::HeadlessDialogs::MessageBoxes().size(); }

  tool_test::TestTool tool;
  tintora_test::TempFolder folder{"ptgformat"};
};

TEST_F(PaintingFormatTest, AFileBeginsWithTheBannerTheGeneratorAndTheVersion) {
  vCFRef ref(vCString(folder.Path("head.ptg").c_str()));
  {
    vCFile file;
    ASSERT_EQ(kResultSuccess, file.Open(&ref, kFileAccessWrite));
    ASSERT_EQ(kResultSuccess, WritePainting(Canvas(), &Description(), &file, kSaveScrap));
  }
  const std::string bytes = folder.Content("head.ptg");
  const std::string head = std::string("Vantrel Design Project file. \r\nTintora 2\r\n") + std::string("\x00\x00\x03\x00", 4);
  ASSERT_GE(bytes.size(), head.size() + 12);
  EXPECT_EQ(bytes.substr(0, head.size()), head);
  // The description: the name in UTF-16 ended by a NUL, the width and height.
  const std::vector<uint8_t> file(bytes.begin(), bytes.end());
  const std::vector<Chunk> chunks = Chunks(file, head.size());
  ASSERT_FALSE(chunks.empty());
  EXPECT_EQ(chunks[0].tag, kTagPaintingDescription);
  const std::string expected = painting_test::DescriptionPayload(u"Study", 160, 120);
  EXPECT_EQ(bytes.substr(chunks[0].at, static_cast<size_t>(chunks[0].size)), expected);
  // The chunks fill the file to its end.
  EXPECT_EQ(chunks.back().at + static_cast<size_t>(chunks.back().size), bytes.size());
}

TEST_F(PaintingFormatTest, TheSaveFlagsChooseTheChunksAndTheirOrder) {
  PaintRect(0, Rect{10, 10, 40, 30}, 0xFF2040C0u);
  ASSERT_EQ(kResultSuccess, CanvasAddLayer(Canvas(), 1, kLayerTypePaint, 1));
  Front()->guides.AddGuide(0, 40, 0);

  // A scrap canvas's painting: description, layer manager, the layers and
  // the current layer, and no previews.
  const std::vector<uint8_t> scrap = Written(kSaveScrap);
  EXPECT_EQ(Tags(Chunks(scrap, HeadLength(true))),
            (std::vector<uint32_t>{kTagPaintingDescription, kLayerManagerRecord, kLayerRecord, kLayerProperties,
                                   kLayerRecord, kLayerProperties, kTagCurrentLayer}));

  // The full save: every group in its place.
  Canvas()->hasSelection = 1;
  const std::vector<uint8_t> full = Written(kSaveFull);
  Canvas()->hasSelection = 0;
  const std::vector<uint32_t> expected = {
      kTagPaintingDescription, kTagThumbnail, kTagPreview, kTagToolSettings, kTagPrimaryColour, kTagMetallic,
      kTagPigmentMixing, kTagPrimaryHLS, kTagSecondaryHLS, kTagCurrentTool, kTagViewZoom, kTagViewRotation,
      kTagViewOrigin, kLayerManagerRecord, kTagResolution, kTagUnit, kTagSymmetry, kGrid, kGuides, kPerspective,
      kLayerRecord, kLayerProperties, kLayerRecord, kLayerProperties, kTagCurrentLayer, kTagTracingShown,
      kTagTracingAutoTrace, kTagTracingFitMode, kTagTracingStrength, kTagTracingScale, kTagTracingReserved,
      kTagTracingOffset, kTagTracingPath, kTagSelectionMask, kTagLighting};
  EXPECT_EQ(Tags(Chunks(full, HeadLength(true))), expected);

  // Without the low 16 bits all set the description needs its own flag.
  EXPECT_EQ(Tags(Chunks(Written(kSaveLayers), HeadLength(true))),
            (std::vector<uint32_t>{kLayerRecord, kLayerProperties, kLayerRecord, kLayerProperties, kTagCurrentLayer}));
  EXPECT_EQ(Tags(Chunks(Written(kSaveColours | kSaveDescription), HeadLength(true))),
            (std::vector<uint32_t>{kTagPaintingDescription, kTagPrimaryColour, kTagMetallic, kTagPigmentMixing,
                                   kTagPrimaryHLS, kTagSecondaryHLS}));

  // The thumbnail fits 200 x 200; a painting larger than that is scaled by
  // its larger side, and a short side that would round to nothing keeps a
  // pixel.
  for (const auto& [painting, fitted] : {std::pair<Point, Point>{{500, 250}, {200, 100}}, {{2000, 4}, {200, 1}}}) {
    SCOPED_TRACE(painting.x);
    NewPainting(painting.x, painting.y);
    const std::vector<uint8_t> large = Written(kSaveFull);
    const std::vector<Chunk> chunks = Chunks(large, HeadLength(true));
    ASSERT_EQ(chunks[1].tag, kTagThumbnail);
    vCMemFile png;
    png.WriteRaw(large.data() + chunks[1].at, static_cast<int32_t>(chunks[1].size));
    png.Rewind();
    CImage thumbnail;
    ASSERT_EQ(kResultSuccess, LoadImageFromStream(&png, &thumbnail, nullptr));
    EXPECT_EQ(thumbnail.GetWidth(), fitted.x);
    EXPECT_EQ(thumbnail.GetHeight(), fitted.y);
  }
}

// What a toolbox writes into a painting and gets back from it.
class KeptToolbox : public CPaintingToolboxHost {
 public:
  ResultCode WritePaintingToolbox(vCStream* stream) override {
    return WriteChunkBytes(stream, kTagToolbox, "shelf", 5);
  }
  ResultCode ReadPaintingToolbox(vCStream* content) override {
    read.assign(static_cast<size_t>(content->GetLength() - content->GetPosition()), '\0');
    if (!read.empty()) content->ReadRaw(read.data(), static_cast<int32_t>(read.size()));
    return kResultSuccess;
  }
  std::string read = "nothing";
};

TEST_F(PaintingFormatTest, TheToolboxTravelsWithThePaintingAfterTheLighting) {
  KeptToolbox toolbox;
  SetPaintingToolboxHost(&toolbox);
  const std::vector<uint8_t> saved = Written(kSaveFull);
  const std::vector<uint32_t> tags = Tags(Chunks(saved, HeadLength(true)));
  ASSERT_GE(tags.size(), 2u);
  EXPECT_EQ(tags[tags.size() - 2], kTagLighting);
  EXPECT_EQ(tags.back(), static_cast<uint32_t>(kTagToolbox));
  EXPECT_EQ(Tags(Chunks(Written(kSaveLayers), HeadLength(true))).back(), kTagCurrentLayer) << "only with its flag";
  EXPECT_EQ(kResultSuccess, ReadBack(saved));
  EXPECT_EQ(toolbox.read, "shelf");
  SetPaintingToolboxHost(nullptr);
  // Without a toolbox the chunk is passed over.
  EXPECT_EQ(kResultSuccess, ReadBack(saved));
}

TEST_F(PaintingFormatTest, APaintingReadBackHasItsLayersPixelsColoursTracingAndAids) {
  PaintRect(0, Rect{5, 5, 60, 40}, 0xFF804020u);
  ASSERT_EQ(kResultSuccess, CanvasAddLayer(Canvas(), 1, kLayerTypePaint, 1));
  PaintRect(1, Rect{100, 70, 150, 110}, 0x80FF0000u);
  Paint(1)->opacity = 0.5f;
  Paint(1)->name = u"Glaze";
  CanvasSetCurrentLayer(Canvas(), 0);
  SetColourFromARGB(host.colours.primary, 0xFF336699u);
  SetColourHLS(host.colours.secondary, 0.25f, 0.5f, 0.75f);
  host.colours.metallic = 0.125f;
  Description().resolution = 300.0f;
  Description().unit = 2;
  tool.alpha = 0.75f;
  CTracingImageDef& tracing = Canvas()->tracingManager.definition;
  tracing.shown = 1;
  tracing.fitMode = 3;
  tracing.strength = 0.6f;
  tracing.scale = 0.25f;
  tracing.offset = Point{12, -7};
  tracing.path = u"C:\\Pictures\\model.png";
  Front()->guides.AddGuide(0, 33, 0);
  Front()->guides.AddGuide(1, 44, 0);
  Front()->symmetry.segments = 6;
  Front()->symmetry.centreX = 0.25f;
  Canvas()->reliefSwitch = 0;
  const std::vector<uint8_t> saved = Written(kSaveFull);
  const std::vector<uint8_t> plain = Written(kSaveFull | kSaveDescription);

  // Everything changed, then read back.
  NewPainting(80, 60);
  host.colours = ColourState{};
  Description().resolution = 72.0f;
  Description().unit = 0;
  tool.alpha = 0.1f;
  tracing = CTracingImageDef{};
  Front()->guides.Clear(1);
  Front()->symmetry.segments = 4;
  ASSERT_EQ(kResultSuccess, ReadBack(saved));
  EXPECT_EQ(Reports(), 0u);

  EXPECT_EQ(Canvas()->width, 160);
  EXPECT_EQ(Canvas()->height, 120);
  EXPECT_TRUE(Description().name == u"back");
  ASSERT_EQ(Layers().GetLayerCount(), 2);
  EXPECT_EQ(Layers().GetCurrentIndex(), 0);
  EXPECT_EQ(CellAt(0, 5, 5).colour, 0xFF804020u);
  EXPECT_EQ(CellAt(0, 59, 39).height, 1234);
  EXPECT_EQ(CellAt(0, 60, 40).colour, 0u);
  EXPECT_EQ(CellAt(1, 120, 90).colour, 0x80FF0000u);
  EXPECT_EQ(CellAt(1, 120, 90).gloss, 0x42);
  EXPECT_EQ(CellAt(1, 10, 10).colour, 0u);
  EXPECT_FLOAT_EQ(Paint(1)->opacity, 0.5f);
  EXPECT_TRUE(Paint(1)->name == u"Glaze");
  EXPECT_EQ(ColourToARGB(host.colours.primary), 0xFF336699u);
  EXPECT_FLOAT_EQ(host.colours.secondary.hue, 0.25f);
  EXPECT_FLOAT_EQ(host.colours.secondary.saturation, 0.75f);
  EXPECT_FLOAT_EQ(host.colours.metallic, 0.125f);
  EXPECT_FLOAT_EQ(Description().resolution, 300.0f);
  EXPECT_EQ(Description().unit, 2);
  EXPECT_FLOAT_EQ(tool.alpha, 0.75f);
  EXPECT_EQ(backbone.Messages(painting_msg::kMessageSelectToolById), (std::vector<uint32_t>{4901}));
  EXPECT_EQ(tracing.shown, 1);
  EXPECT_EQ(tracing.fitMode, 3);
  EXPECT_FLOAT_EQ(tracing.strength, 0.6f);
  EXPECT_FLOAT_EQ(tracing.scale, 0.25f);
  EXPECT_EQ(tracing.offset, (Point{12, -7}));
  EXPECT_TRUE(tracing.path == u"C:\\Pictures\\model.png");
  EXPECT_EQ(Front()->guides.vertical.count + Front()->guides.horizontal.count, 2);
  EXPECT_EQ(Front()->symmetry.segments, 6);
  EXPECT_FLOAT_EQ(Front()->symmetry.centreX, 0.25f);
  EXPECT_EQ(Canvas()->reliefSwitch, 0);

  // The same bytes again: the reader keeps what it reads.
  Description().name = u"Study";
  EXPECT_EQ(Written(kSaveFull | kSaveDescription), plain);
}

// The tracing image read from a file goes to the front canvas's tracing
// manager; with none to take it, it is not kept (nor lost unfreed).
TEST_F(PaintingFormatTest, TheTracingImageGoesToTheFrontCanvasAndIsFreedWhenNoneTakesIt) {
  auto* picture = new CImage(6, 4);
  CImNav(picture).Fill(0xFF204060u);
  Canvas()->tracingManager.SetImage(picture);
  const std::vector<uint8_t> saved = Written(kSaveFull);
  Canvas()->tracingManager.SetImage(nullptr);

  ASSERT_EQ(kResultSuccess, ReadBack(saved));
  ASSERT_NE(Canvas()->tracingManager.GetImage(), nullptr);
  EXPECT_EQ(Canvas()->tracingManager.GetImage()->GetWidth(), 6);

  Canvas()->tracingManager.SetImage(nullptr);
  backbone.documents = nullptr;
  EXPECT_EQ(kResultSuccess, ReadBack(saved));
  backbone.documents = &documents;
  EXPECT_EQ(Canvas()->tracingManager.GetImage(), nullptr);
}

TEST_F(PaintingFormatTest, TheDescriptionTakesSidesFrom50To32000AndUnknownChunksAreSkipped) {
  struct Case {
    int32_t width;
    int32_t height;
    bool accepted;
  };
  for (const Case c : {Case{49, 60, false}, Case{50, 60, true}, Case{32001, 60, false}, Case{32000, 50, true},
                       Case{60, 49, false}}) {
    NewPainting(70, 70);
    plat::HeadlessDialogs::Reset();
    std::string chunks;
    painting_test::PutChunk(chunks, kTagPaintingDescription, painting_test::DescriptionPayload(u"x", c.width, c.height));
    // An unknown chunk of any content is passed by its size.
    painting_test::PutChunk(chunks, 0xFF00ABCD, std::string(37, '\xFF'));
    std::string unit;
    painting_test::Put32(unit, 3);
    painting_test::PutChunk(chunks, kTagUnit, unit);
    ASSERT_EQ(kResultSuccess, ReadChunkList(chunks)) << c.width;
    EXPECT_EQ(Canvas()->width, c.accepted ? c.width : 70) << c.width;
    EXPECT_EQ(Canvas()->height, c.accepted ? c.height : 70) << c.width;
    // A refused description is reported, and the reading goes on.
    EXPECT_EQ(Reports(), c.accepted ? 0u : 1u) << c.width;
    EXPECT_EQ(Description().unit, 3) << c.width;
  }
}

TEST_F(PaintingFormatTest, AFailedLayerIsReportedAndItsPropertiesDoNotLandOnTheLayerBelow) {
  PaintRect(0, Rect{0, 0, 20, 20}, 0xFF0000FFu);
  Paint(0)->name = u"Bottom";
  ASSERT_EQ(kResultSuccess, CanvasAddLayer(Canvas(), 1, kLayerTypePaint, 1));
  Paint(1)->name = u"Middle";
  ASSERT_EQ(kResultSuccess, CanvasAddLayer(Canvas(), 1, kLayerTypePaint, 2));
  PaintRect(2, Rect{30, 30, 50, 50}, 0xFF00FF00u);
  Paint(2)->name = u"Top";
  std::vector<uint8_t> bytes = Written(kSaveScrap);
  // The middle layer's record is damaged: its first inner chunk claims more
  // than the record holds.
  std::vector<Chunk> chunks = Chunks(bytes, HeadLength(true));
  ASSERT_EQ(chunks[4].tag, kLayerRecord);
  const int64_t huge = int64_t{1} << 40;
  std::memcpy(bytes.data() + chunks[4].at + 4, &huge, 8);

  NewPainting(160, 120);
  ASSERT_EQ(kResultSuccess, ReadBack(bytes));
  EXPECT_EQ(Reports(), 1u);
  ASSERT_EQ(Layers().GetLayerCount(), 2);
  EXPECT_TRUE(Paint(0)->name == u"Bottom");
  EXPECT_TRUE(Paint(1)->name == u"Top");
  EXPECT_EQ(CellAt(0, 5, 5).colour, 0xFF0000FFu);
  EXPECT_EQ(CellAt(1, 40, 40).colour, 0xFF00FF00u);
}

// The record is reported and not taken; with no record after it, the layer
// it was read into stays at the canvas's size with what it read, so that it
// shows and the painting saved again reads back without a report.
TEST_F(PaintingFormatTest, ALastLayerRecordNarrowerThanTheCanvasLeavesALayerOfTheCanvasSize) {
  const int32_t width = Canvas()->width;
  const int32_t height = Canvas()->height;
  ASSERT_EQ(kResultSuccess, CanvasAddLayer(Canvas(), 1, kLayerTypePaint, 1));
  ASSERT_EQ(kResultSuccess, Paint(1)->SetSize(15, height));
  PaintRect(1, Rect{0, 0, 10, 10}, 0xFF00FF00u);
  const std::vector<uint8_t> narrow = Written(kSaveScrap);

  NewPainting(width, height);
  ASSERT_EQ(kResultSuccess, ReadBack(narrow));
  EXPECT_EQ(Reports(), 1u);
  ASSERT_EQ(Layers().GetLayerCount(), 2);
  ASSERT_NE(Paint(1), nullptr);
  EXPECT_EQ(Paint(1)->GetWidth(), width);
  EXPECT_EQ(Paint(1)->GetHeight(), height);
  EXPECT_EQ(CellAt(1, 5, 5).colour, 0xFF00FF00u);

  Paint(1)->name = u"Kept";
  const std::vector<uint8_t> again = Written(kSaveScrap);
  NewPainting(width, height);
  ASSERT_EQ(kResultSuccess, ReadBack(again));
  EXPECT_EQ(Reports(), 1u);
  ASSERT_EQ(Layers().GetLayerCount(), 2);
  EXPECT_TRUE(Paint(1)->name == u"Kept");
  EXPECT_EQ(CellAt(1, 5, 5).colour, 0xFF00FF00u);
}

// The property record is walked like the layer record, so cell planes found
// there are read too. Narrower than the canvas, they leave the layer at the
// canvas's size with what they held: left narrow, the layer would show only
// in part, and the painting saved from it would read back at another size.
TEST_F(PaintingFormatTest, NarrowPlanesInsideTheLayerPropertiesLeaveALayerOfTheCanvasSize) {
  const int32_t width = Canvas()->width;
  const int32_t height = Canvas()->height;
  ASSERT_EQ(kResultSuccess, Paint(0)->SetSize(15, height));
  PaintRect(0, Rect{0, 0, 10, 10}, 0xFF00FF00u);
  const std::vector<uint8_t> narrow = Written(kSaveLayers);
  std::vector<Chunk> chunks = Chunks(narrow, HeadLength(true));
  ASSERT_EQ(chunks[0].tag, kLayerRecord);
  std::vector<uint8_t> planes;
  for (const Chunk& field : Chunks(narrow, chunks[0].at)) {
    if (field.at >= chunks[0].at + static_cast<size_t>(chunks[0].size)) break;
    if (field.tag != kTagPlaneCount && field.tag != kTagPlane) continue;
    planes.insert(planes.end(), narrow.begin() + static_cast<std::ptrdiff_t>(field.at - 12),
                  narrow.begin() + static_cast<std::ptrdiff_t>(field.at + static_cast<size_t>(field.size)));
  }
  ASSERT_FALSE(planes.empty());

  NewPainting(width, height);
  std::vector<uint8_t> bytes = Written(kSaveLayers);
  chunks = Chunks(bytes, HeadLength(true));
  ASSERT_EQ(chunks[1].tag, kLayerProperties);
  const int64_t grown = chunks[1].size + static_cast<int64_t>(planes.size());
  std::memcpy(bytes.data() + chunks[1].at - 8, &grown, 8);
  bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(chunks[1].at + static_cast<size_t>(chunks[1].size)),
               planes.begin(), planes.end());

  NewPainting(width, height);
  ASSERT_EQ(kResultSuccess, ReadBack(bytes));
  ASSERT_EQ(Layers().GetLayerCount(), 1);
  EXPECT_EQ(Paint(0)->GetWidth(), width);
  EXPECT_EQ(Paint(0)->GetHeight(), height);
  EXPECT_EQ(CellAt(0, 5, 5).colour, 0xFF00FF00u);
  const std::vector<uint8_t> saved = Written(kSaveLayers);
  NewPainting(width, height);
  ASSERT_EQ(kResultSuccess, ReadBack(saved));
  EXPECT_EQ(Written(kSaveLayers), saved);
}

TEST_F(PaintingFormatTest, AStickerLayerWhoseStickerListIsDamagedIsToldOnceAndKeepsNoSticker) {
  NewPainting(160, 120);
  plat::HeadlessDialogs::Reset();
  // The list's first record is a sticker's own record, not a sticker.
  std::string list;
  painting_test::PutChunk(list, 0xFF003C83u, std::string(16, '\0'));
  std::string record;
  painting_test::PutChunk(record, 0xFF003C81u, list);
  std::string chunks;
  painting_test::PutChunk(chunks, kTagStickerLayerRecord, record);
  ASSERT_EQ(kResultSuccess, ReadChunkList(chunks));
  EXPECT_EQ(Reports(), 1u);
  ASSERT_EQ(Layers().GetLayerCount(), 1);
  auto* stickers = dynamic_cast<CStickerLayer*>(Layers().GetLayer(0));
  ASSERT_NE(stickers, nullptr);
  EXPECT_EQ(stickers->GetPlacedCount(), 0);
}

TEST_F(PaintingFormatTest, APaintLayerWhosePropertiesNameAGroupMarkerStaysAPaintLayer) {
  // Written again as a marker, its properties would come back as a layer of
  // their own and the paint layer with none of them.
  PaintRect(0, Rect{0, 0, 10, 10}, 0xFF112233u);
  Paint(0)->name = vCString(u"Wash");
  const std::vector<uint8_t> written = Written(kSaveLayers);
  for (const int32_t marker : {kLayerTypeGroupExpanded, kLayerTypeGroupCollapsed, kLayerTypeGroupEnd}) {
    std::vector<uint8_t> bytes = written;
    const std::vector<Chunk> chunks = Chunks(bytes, HeadLength(true));
    ASSERT_GE(chunks.size(), 2u);
    ASSERT_EQ(chunks[1].tag, kLayerProperties);
    bool patched = false;
    for (const Chunk& field : Chunks(bytes, chunks[1].at)) {
      if (field.at >= chunks[1].at + static_cast<size_t>(chunks[1].size)) break;
      if (field.tag != kTagLayerType) continue;
      std::memcpy(bytes.data() + field.at, &marker, 4);
      patched = true;
      break;
    }
    ASSERT_TRUE(patched);
    NewPainting(160, 120);
    ASSERT_EQ(kResultSuccess, ReadBack(bytes)) << marker;
    ASSERT_EQ(Layers().GetLayerCount(), 1) << marker;
    EXPECT_EQ(Layers().GetLayer(0)->layerType, kLayerTypePaint) << marker;
    EXPECT_TRUE(Paint(0)->name == u"Wash") << marker;
    EXPECT_EQ(Written(kSaveLayers), written) << marker;
  }
}

// A painting cut short (a copy or a save that did not finish) is told once,
// however the cut falls, so that it is not taken for whole and saved over its
// file; what came before the cut is kept.
TEST_F(PaintingFormatTest, APaintingCutShortIsToldOnce) {
  constexpr uint32_t kUnknownTag = 0x12345678u;
  std::string unknown;
  painting_test::PutChunk(unknown, kUnknownTag, std::string(40, 'x'));
  std::string long_claim;
  painting_test::PutChunk(long_claim, kUnknownTag, std::string(400, 'x'));
  struct Case {
    const char* what;
    std::string chunks;
    size_t reports;
  };
  const Case cases[] = {
      {"whole", unknown, 0},
      {"cut inside a chunk it can skip", unknown.substr(0, unknown.size() - 10), 1},
      {"a chunk claiming more than the file", long_claim.substr(0, 60), 1},
  };
  for (const Case& c : cases) {
    plat::HeadlessDialogs::Reset();
    EXPECT_EQ(ReadChunkList(c.chunks), kResultSuccess) << c.what;
    EXPECT_EQ(Reports(), c.reports) << c.what;
  }

  // Cut inside a layer's record, which then fails too: one report, and the
  // layer before it is there.
  PaintRect(0, Rect{0, 0, 20, 20}, 0xFF0000FFu);
  ASSERT_EQ(kResultSuccess, CanvasAddLayer(Canvas(), 1, kLayerTypePaint, 1));
  PaintRect(1, Rect{30, 30, 50, 50}, 0xFF00FF00u);
  std::vector<uint8_t> bytes = Written(kSaveLayers);
  const std::vector<Chunk> chunks = Chunks(bytes, HeadLength(true));
  // The last chunk of some size: the upper layer's paint.
  size_t cut = 0;
  for (const Chunk& chunk : chunks)
    if (chunk.size > 100) cut = chunk.at + 12 + static_cast<size_t>(chunk.size / 2);
  ASSERT_GT(cut, chunks[0].at);
  bytes.resize(cut);
  NewPainting(160, 120);
  plat::HeadlessDialogs::Reset();
  ASSERT_EQ(kResultSuccess, ReadBack(bytes));
  EXPECT_EQ(Reports(), 1u);
  ASSERT_GE(Layers().GetLayerCount(), 1);
  EXPECT_EQ(CellAt(0, 5, 5).colour, 0xFF0000FFu);
}

TEST_F(PaintingFormatTest, TheHeadMustBeExact) {
  struct Case {
    std::string head;
    ResultCode expected;
  };
  std::string version;
  painting_test::Put32(version, kPaintingFileVersion);
  for (const Case& c : {Case{"Vantrel Design Project file.\r\nTintora 2\r\n" + version, kResultInvalidFile},
                        Case{"Vantrel Design Project file. \r\nTintora 2 \r\n" + version, kResultInvalidFile},
                        Case{"Vantrel Design Project file. \r\ntintora 2\r\n" + version, kResultInvalidFile},
                        Case{"Vantrel Design Project file. \r\nTintora 2\r\n" + version, kResultSuccess},
                        Case{"Vantrel Design Project file. \r\nTintora 2\r\n", kResultFileReadWriteError},
                        Case{"", kResultGenericFailure}}) {
    EXPECT_EQ(ReadFileBytes(c.head), c.expected) << c.head;
  }
}

TEST_F(PaintingFormatTest, APaintingReadIntoACanvasWithoutADescriptionKeepsTheCanvasSize) {
  PaintRect(0, Rect{0, 0, 10, 10}, 0xFF112233u);
  const std::vector<uint8_t> layers = Written(kSaveLayers);
  CProjectInfo description;
  vCMemFile file;
  file.WriteRaw(layers.data(), static_cast<int32_t>(layers.size()));
  file.Rewind();
  backbone.seen.clear();
  ASSERT_EQ(kResultSuccess, LoadPaintingIntoCanvas(&file, &description, 1.0f, file.GetLength(), Canvas()));
  EXPECT_EQ(description.width, 160);
  EXPECT_EQ(description.height, 120);
  EXPECT_EQ(CellAt(0, 3, 3).colour, 0xFF112233u);
  // The layers changed: the document's canvas is redrawn through the backbone.
  EXPECT_EQ(backbone.Messages(0xFF001001), (std::vector<uint32_t>{1}));
}

}  // namespace

namespace {

// The chunks of a painting's bytes after its head: whether one has the tag.
bool HoldsChunk(const std::vector<uint8_t>& bytes, uint32_t tag) {
  for (size_t i = 0; i + 4 <= bytes.size(); ++i) {
    const uint32_t word = static_cast<uint32_t>(bytes[i]) | (static_cast<uint32_t>(bytes[i + 1]) << 8) |
                          (static_cast<uint32_t>(bytes[i + 2]) << 16) | (static_cast<uint32_t>(bytes[i + 3]) << 24);
    if (word == tag) return true;
  }
  return false;
}

TEST_F(PaintingFormatTest, APaintingSavedWhileRecordingGoesOnRecordingWhenOpenedAgain) {
  CScriptManager* script = Front()->scriptManager;
  ASSERT_NE(script, nullptr);
  EXPECT_FALSE(HoldsChunk(Written(kSaveFull), kTagRecordingChunk)) << "not recording: no recording kept";
  ASSERT_EQ(script->StartRecording(0x1034u), kResultSuccess);
  script->SetPaused(1);
  const std::vector<uint8_t> saved = Written(kSaveFull);
  EXPECT_TRUE(HoldsChunk(saved, kTagRecordingChunk));
  EXPECT_FALSE(HoldsChunk(Written(kSaveScrap), kTagRecordingChunk)) << "only a full save keeps it";
  const int64_t headerEnd = script->GetHeaderEnd();
  ASSERT_GT(headerEnd, 0);
  // The recording file as the save found it.
  vCFile recorded;
  ASSERT_EQ(recorded.Open(script->GetRecordingPath(), kFileAccessRead), kResultSuccess);
  std::vector<uint8_t> text(static_cast<size_t>(recorded.GetLength()));
  ASSERT_EQ(recorded.ReadRaw(text.data(), static_cast<int32_t>(text.size())), kResultSuccess);
  (void)recorded.Close();
  (void)script->EndRecording(0);
  const vCString left = script->GetRecordingPath() != nullptr ? script->GetRecordingPath()->GetPath() : vCString();

  ASSERT_EQ(ReadBack(saved), kResultSuccess);
  EXPECT_EQ(Reports(), 0u);
  ASSERT_EQ(script->ResumeFromPainting(), kResultSuccess);
  EXPECT_EQ(script->GetState(), kScriptRecordingPaused) << "paused as it was saved";
  EXPECT_EQ(script->GetHeaderEnd(), headerEnd);
  EXPECT_EQ(script->header.featureFlags, 0x1034u);
  ASSERT_NE(script->GetRecordingPath(), nullptr);
  vCFile again;
  ASSERT_EQ(again.Open(script->GetRecordingPath(), kFileAccessRead), kResultSuccess);
  std::vector<uint8_t> back(static_cast<size_t>(again.GetLength()));
  ASSERT_EQ(again.ReadRaw(back.data(), static_cast<int32_t>(back.size())), kResultSuccess);
  (void)again.Close();
  EXPECT_EQ(back, text);
  EXPECT_FALSE(vCFRef(left).Exists()) << "the recording ended without a save is gone";
  (void)script->EndRecording(0);
}

}  // namespace
