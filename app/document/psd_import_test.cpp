#include "app/document/psd_import.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/document/psd_document_test_support.h"
#include "framework/core/mem_file.h"
#include "framework/core/path.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/psd_io.h"
#include "framework/imaging/psd_test_support.h"
#include "platform/code_page.h"
#include "platform/native_path.h"

namespace {

using psd_document_test::PsdDocumentTest;
using psd_test::Be;

std::string Fixture(const std::string& name) { return std::string(TINTORA_TESTDATA_DIR) + "/psd/" + name; }

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A native path in the program's own form.
vCString ProgramPath(const std::string& native) {
  std::u16string text(native.size() + 1, u'\0');
  const int32_t n = plat::FromNativePath(native.c_str(), -1, text.data(), static_cast<int32_t>(text.size()));
  text.resize(static_cast<size_t>(n > 0 ? n : 0));
  return vCString(text.c_str());
}

vCString FromUtf8(const std::string& text) {
  std::u16string wide(text.size() + 1, u'\0');
  const int32_t n = plat::Utf8ToWide(text.data(), static_cast<int32_t>(text.size()), wide.data(),
                                     static_cast<int32_t>(wide.size()));
  wide.resize(static_cast<size_t>(n > 0 ? n : 0));
  return vCString(wide.c_str());
}

// One record of layers.txt, as psd-tools read it.
struct ExpectedLayer {
  std::string name;
  std::string key;
  int32_t opacity = 255;
  int32_t hidden = 0;
  int32_t section = 0;
  std::string picture;
};

struct ExpectedFile {
  std::string name;
  std::vector<ExpectedLayer> layers;
};

std::vector<ExpectedFile> ReadExpectations() {
  std::ifstream in(Fixture("layers.txt"));
  std::vector<ExpectedFile> files;
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::stringstream split(line);
    std::string field;
    while (std::getline(split, field, '\t')) fields.push_back(field);
    if (fields.size() >= 2 && fields[0] == "file") files.push_back(ExpectedFile{fields[1], {}});
    if (fields.size() == 9 && fields[0] == "layer" && !files.empty()) {
      files.back().layers.push_back(
          ExpectedLayer{fields[2], fields[3], std::stoi(fields[4]), std::stoi(fields[5]), std::stoi(fields[6]), fields[8]});
    }
  }
  return files;
}

uint32_t KeyOf(const std::string& text) {
  char code[5] = {' ', ' ', ' ', ' ', 0};
  for (size_t i = 0; i < 4 && i < text.size(); ++i) code[i] = text[i];
  return PsdKey(code);
}

class PsdImportTest : public PsdDocumentTest {
 protected:
  ResultCode Import(const std::vector<uint8_t>& bytes) {
    NewPainting(50, 50);
    vCMemFile file;
    Fill(file, bytes);
    project.width = 0;
    project.height = 0;
    return ImportPsdIntoCanvas(file, &canvas, &project);
  }
  CProjectInfo project;
};

// Every layer of the files GIMP, ImageMagick and Krita wrote arrives as
// psd-tools reads it: its kind, name, blend mode, opacity, visibility and
// every pixel. ImageMagick's own choice of compression is zlib.
TEST_F(PsdImportTest, FilesOfOtherProgramsArriveLayerByLayer) {
  const std::vector<ExpectedFile> files = ReadExpectations();
  ASSERT_EQ(7u, files.size());
  for (const ExpectedFile& expected : files) {
    SCOPED_TRACE(expected.name);
    ASSERT_EQ(kResultSuccess, Import(ReadBytes(Fixture(expected.name))));
    EXPECT_EQ(64, project.width);
    EXPECT_EQ(50, project.height);
    ASSERT_EQ(static_cast<int32_t>(expected.layers.size()), Layers().GetLayerCount());
    EXPECT_EQ(Layers().GetLayerCount() - 1, Layers().GetCurrentIndex());
    for (int32_t i = 0; i < Layers().GetLayerCount(); ++i) {
      const ExpectedLayer& e = expected.layers[static_cast<size_t>(i)];
      SCOPED_TRACE(e.name);
      CLayerBase* layer = Layers().GetLayer(i);
      EXPECT_EQ(e.section, layer->layerType);
      EXPECT_TRUE(layer->name == FromUtf8(e.name).Trimmed(vCString(u" ")));
      EXPECT_EQ(vCPsdIO::LayerBlendModeFromKey(KeyOf(e.key)), layer->blendMode);
      EXPECT_FLOAT_EQ(e.section == 3 ? 1.0f : static_cast<float>(e.opacity) / 255.0f, layer->opacity);
      EXPECT_EQ(e.hidden != 0 && e.section != 3 ? 0 : 1, layer->visible);
      if (e.picture == "-") continue;
      CImage picture;
      const vCFRef path{ProgramPath(Fixture(e.picture))};
      ASSERT_EQ(kResultSuccess, LoadImageFromFile(&path, &picture, nullptr));
      CImNav pixels(&picture);
      CImage cells;
      LayerColours(i, &cells);
      CImNav colours(&cells);
      int32_t wrong = 0;
      for (int32_t y = 0; y < 50; ++y) {
        for (int32_t x = 0; x < 64; ++x) {
          const CPixel want = pixels.GetRow(y)[x];
          const CPixel got = colours.GetRow(y)[x];
          if ((want >> 24) != (got >> 24) || ((want >> 24) != 0 && want != got)) {
            if (wrong == 0) ADD_FAILURE() << x << "," << y << " " << std::hex << want << " " << got;
            ++wrong;
          }
        }
      }
      EXPECT_EQ(0, wrong);
    }
  }
}

TEST_F(PsdImportTest, TheNamesOfTheBlendKeysOfTheFixturesAreTheModesOfTheLayers) {
  ASSERT_EQ(kResultSuccess, Import(ReadBytes(Fixture("gimp_rgb8_groups.psd"))));
  EXPECT_EQ(25, Layers().GetLayer(1)->blendMode);  // "mul "
  EXPECT_EQ(23, Layers().GetLayer(3)->blendMode);  // "scrn"
  EXPECT_EQ(10, Layers().GetLayer(4)->blendMode);  // "over"
  EXPECT_EQ(0, Layers().GetLayer(0)->blendMode);   // "norm"
  // The group holds together: its members are in it and show.
  EXPECT_EQ(5, Layers().GetLayer(3)->groupIndex);
  EXPECT_EQ(1, Layers().GetLayer(3)->effectiveVisible);
  EXPECT_EQ(0, Layers().GetLayer(4)->effectiveVisible);
}

// ---- files built by hand ----

struct HeaderFields {
  const char* signature = "8BPS";
  uint16_t version = 1;
  uint16_t channels = 3;
  int32_t height = 50;
  int32_t width = 60;
  uint16_t depth = 8;
  uint16_t mode = 3;
};

Be Header(const HeaderFields& h) {
  Be b;
  b.Key(h.signature).U16(h.version).U32(0).U16(0).U16(h.channels).U32(static_cast<uint32_t>(h.height));
  b.U32(static_cast<uint32_t>(h.width)).U16(h.depth).U16(h.mode);
  b.U32(0);  // colour mode data
  return b;
}

// A raw merged image of constant planes, of 1 or 2 bytes a sample.
Be RawMerged(int32_t w, int32_t h, const std::vector<uint8_t>& planes, int32_t bytes_per_sample = 1) {
  Be b;
  b.U16(0);
  const size_t size = static_cast<size_t>(w * h * bytes_per_sample);
  for (uint8_t v : planes) b.Raw(std::vector<uint8_t>(size, v).data(), size);
  return b;
}

// A layer record of bounds with the channels and a padded name.
Be Record(int32_t left, int32_t top, int32_t right, int32_t bottom, const std::vector<std::pair<uint16_t, uint32_t>>& channels,
          const char* name, const Be& mask = Be()) {
  Be r;
  r.U32(static_cast<uint32_t>(top)).U32(static_cast<uint32_t>(left)).U32(static_cast<uint32_t>(bottom));
  r.U32(static_cast<uint32_t>(right));
  r.U16(static_cast<uint16_t>(channels.size()));
  for (const auto& [id, length] : channels) r.U16(id).U32(length);
  r.Key("8BIM").Key("norm").U8(255).U8(0).U8(0).U8(0);
  Be extra;
  extra.Section(mask).U32(0);
  const size_t names = extra.bytes.size();
  const std::string text(name);
  extra.U8(static_cast<uint8_t>(text.size())).Raw(text.data(), text.size());
  while ((extra.bytes.size() - names) % 4 != 0) extra.U8(0);
  return r.Section(extra);
}

// A layer mask's data: its rectangle, its value outside it and its flags,
// the padding of the short form, or the user's mask of the long one.
struct MaskFields {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  uint8_t outside = 0;
  uint8_t flags = 0;
};
Be MaskData(const MaskFields& m, const MaskFields* user = nullptr) {
  Be b;
  b.U32(static_cast<uint32_t>(m.top)).U32(static_cast<uint32_t>(m.left)).U32(static_cast<uint32_t>(m.bottom));
  b.U32(static_cast<uint32_t>(m.right)).U8(m.outside).U8(m.flags);
  if (user == nullptr) return b.U16(0);
  b.U8(user->flags).U8(user->outside);
  return b.U32(static_cast<uint32_t>(user->top)).U32(static_cast<uint32_t>(user->left))
      .U32(static_cast<uint32_t>(user->bottom)).U32(static_cast<uint32_t>(user->right));
}

// Header, no resources, the layer section of the records and channel data,
// and a grey merged image.
std::vector<uint8_t> LayeredFile(int16_t count, const Be& records, const Be& channels, uint16_t depth = 8) {
  Be info;
  info.U16(static_cast<uint16_t>(count)).Append(records).Append(channels);
  Be section;
  section.Section(info).U32(0);
  Be file = Header(HeaderFields{.depth = depth});
  file.U32(0).Section(section).Append(RawMerged(60, 50, {90, 90, 90}, depth / 8));
  return file.bytes;
}

TEST_F(PsdImportTest, HeadersOutsideWhatTheProgramOpensAreRefused) {
  struct Row {
    HeaderFields header;
    ResultCode expected;
  };
  const Row rows[] = {
      {{.width = 49}, kResultBadParameter},
      {{.height = 49}, kResultBadParameter},
      {{.width = 30001}, kResultInvalidFile},
      {{.height = 30001}, kResultInvalidFile},
      {{.mode = 4}, kResultNotImplemented},  // CMYK
      {{.depth = 32}, kResultNotImplemented},
      {{.signature = "8BPX"}, kResultInvalidFile},
      {{.version = 2}, kResultInvalidFile},
      {{.channels = 25}, kResultInvalidFile},
  };
  for (const Row& row : rows) {
    Be file = Header(row.header);
    file.U32(0).U32(0).Append(RawMerged(row.header.width, row.header.height, {1, 2, 3}));
    EXPECT_EQ(row.expected, Import(file.bytes)) << row.header.width << " " << row.header.mode;
    EXPECT_EQ(0, backbone.setUps);
  }
}

TEST_F(PsdImportTest, ResourcesWithOddNamesAreSkippedAndTheResolutionReachesTheBackbone) {
  Be resources;
  // A three-letter name takes 4 bytes with its length byte; an odd payload is padded.
  resources.Key("8BIM").U16(1037).U8(3).Raw("abc", 3).U32(3).Raw("xyz", 3).U8(0);
  resources.Key("8BIM").U16(1005).U8(0).U8(0).U32(16);
  resources.U32(300u << 16).U16(1).U16(5).U32(300u << 16).U16(1).U16(5);
  Be file = Header(HeaderFields{});
  file.Section(resources).U32(0).Append(RawMerged(60, 50, {10, 20, 30}));
  ASSERT_EQ(kResultSuccess, Import(file.bytes));
  EXPECT_FLOAT_EQ(300.0f, backbone.resolution);
  EXPECT_EQ(0xFF0A141Eu, CellAt(0, 59, 49).colour);

  Be bad;
  bad.Key("MeSa").U16(1005).U8(0).U8(0).U32(0);
  Be refused = Header(HeaderFields{});
  refused.Section(bad).U32(0).Append(RawMerged(60, 50, {10, 20, 30}));
  EXPECT_EQ(kResultInvalidFile, Import(refused.bytes));
}

TEST_F(PsdImportTest, WithoutUsableLayerRecordsTheMergedImageFillsTheFirstLayer) {
  // Ten records are promised; the section holds one.
  const Be records = Record(0, 0, 60, 50, {{0, 2}, {1, 2}, {2, 2}}, "Lone");
  ASSERT_EQ(kResultSuccess, Import(LayeredFile(10, records, Be())));
  ASSERT_EQ(1, Layers().GetLayerCount());
  EXPECT_EQ(0xFF5A5A5Au, CellAt(0, 0, 0).colour);
  EXPECT_EQ(0xFF5A5A5Au, CellAt(0, 59, 49).colour);

  // Channels that would reach past the layer information: the records do not count.
  const Be reaching = Record(0, 0, 60, 50, {{0, 4000}, {1, 2}, {2, 2}}, "Far");
  Be channels;
  channels.U16(0).U16(0).U16(0);
  ASSERT_EQ(kResultSuccess, Import(LayeredFile(1, reaching, channels)));
  EXPECT_EQ(0xFF5A5A5Au, CellAt(0, 30, 30).colour);
}

TEST_F(PsdImportTest, AFlatFileOfOurWriterComesFromItsMergedImage) {
  CImage flat(64, 50);
  CImNav nav(&flat);
  for (int32_t y = 0; y < 50; ++y)
    for (int32_t x = 0; x < 64; ++x) nav.GetRow(y)[x] = 0xFF000000u | static_cast<uint32_t>(x * 3 << 16 | y * 5);
  vCMemFile written;
  vCPsdIO io;
  ASSERT_EQ(kResultSuccess, io.Write(written, &flat, PsdResolutionRecord{}));
  const std::vector<uint8_t> bytes(written.OwnedBlockData(), written.OwnedBlockData() + written.GetLength());
  ASSERT_EQ(kResultSuccess, Import(bytes));
  ASSERT_EQ(1, Layers().GetLayerCount());
  EXPECT_EQ(0xFF000000u | (63u * 3 << 16) | 49u * 5, CellAt(0, 63, 49).colour);
  EXPECT_EQ(0xFF000000u, CellAt(0, 0, 0).colour);
}

TEST_F(PsdImportTest, ADamagedChannelShiftsNoOtherLayer) {
  // Layer 0: its red channel claims 40 bytes but its PackBits rows are
  // nonsense that would run past their rows; layer 1 follows it.
  const Be records = Record(0, 0, 60, 50, {{0, 40}, {1, 2}, {2, 2}}, "Broken")
                         .Append(Record(10, 10, 14, 12, {{0, 2 + 8}, {1, 2 + 8}, {2, 2 + 8}}, "Whole"));
  Be channels;
  channels.U16(1);
  for (int32_t i = 0; i < 19; ++i) channels.U16(0x7F7F);  // row counts far past the channel
  channels.U16(0).U16(0);                                 // green, blue: raw, no rows
  for (uint8_t v : {200, 100, 50}) {
    channels.U16(0);
    for (int32_t i = 0; i < 8; ++i) channels.U8(v);
  }
  ASSERT_EQ(kResultSuccess, Import(LayeredFile(2, records, channels)));
  ASSERT_EQ(2, Layers().GetLayerCount());
  EXPECT_EQ(0xFFC86432u, CellAt(1, 10, 10).colour);
  EXPECT_EQ(0xFFC86432u, CellAt(1, 13, 11).colour);
  EXPECT_EQ(0u, CellAt(1, 14, 11).colour);
}

TEST_F(PsdImportTest, PackBitsRowsThatOverflowKeepToTheirRow) {
  // A 4-sample row whose run would make 128 bytes, then a good row.
  const Be records = Record(0, 0, 4, 2, {{0, 2 + 4 + 2 + 2}, {1, 2}, {2, 2}}, "Runs");
  Be channels;
  channels.U16(1).U16(2).U16(2);
  channels.U8(0x81).U8(0xEE);  // 128 repeats
  channels.U8(0xFD).U8(0x40);  // 4 repeats
  channels.U16(0).U16(0);
  ASSERT_EQ(kResultSuccess, Import(LayeredFile(1, records, channels)));
  EXPECT_EQ(0xFF400000u, CellAt(0, 3, 1).colour);
  EXPECT_EQ(0xFF000000u, CellAt(0, 0, 0).colour);
  EXPECT_EQ(0u, CellAt(0, 4, 0).colour);
}

TEST_F(PsdImportTest, ZlibPackedChannelsArriveWithAndWithoutPrediction) {
  // The red channel of a 4 x 2 layer at (10, 10), packed by zlib; green and
  // blue raw. With prediction (compression 3) each sample holds its
  // difference from the one before it in its row, 16-bit samples as whole
  // words: the high bytes are right only if the low bytes carry into them.
  struct Case {
    const char* what;
    uint16_t depth;
    uint16_t compression;
    std::vector<uint8_t> packed;
    uint8_t reds[2][4];
  };
  const Case cases[] = {
      {"8-bit, predicted", 8, 3,
       {0x78, 0xDA, 0xE3, 0x12, 0x91, 0xDB, 0x77, 0x62, 0xCE, 0x9C, 0xFF, 0x00, 0x0C, 0x79, 0x03, 0xFA},
       {{10, 30, 60, 250}, {200, 100, 0, 255}}},
      // Samples 1234 8000 FFFF 0100 and 00FF 0100 FE01 7F80.
      {"16-bit, predicted", 16, 3,
       {0x78, 0xDA, 0x13, 0x32, 0xC9, 0x3D, 0x53, 0xFF, 0x9F, 0x91, 0x91, 0xE1,
        0x3F, 0x03, 0xE3, 0x5F, 0xC6, 0xC6, 0x7A, 0x00, 0x32, 0x00, 0x05, 0xFE},
       {{0x12, 0x80, 0xFF, 0x01}, {0x00, 0x01, 0xFE, 0x7F}}},
      // The data stops after the first row (flushed there): the second row stays empty.
      {"8-bit, cut short", 8, 2, {0x78, 0xDA, 0xE2, 0x92, 0xB3, 0xF9, 0x05, 0x00, 0x00, 0x00, 0xFF, 0xFF},
       {{10, 30, 60, 250}, {0, 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t raw = 2 + 8 * (c.depth / 8);
    const Be records =
        Record(10, 10, 14, 12, {{0, static_cast<uint32_t>(2 + c.packed.size())}, {1, raw}, {2, raw}}, "Packed");
    Be channels;
    channels.U16(c.compression).Raw(c.packed.data(), c.packed.size());
    for (uint8_t v : {100, 50}) {
      channels.U16(0);
      for (int32_t i = 0; i < 8; ++i) {
        channels.U8(v);
        if (c.depth == 16) channels.U8(0x99);
      }
    }
    ASSERT_EQ(kResultSuccess, Import(LayeredFile(1, records, channels, c.depth)));
    ASSERT_EQ(1, Layers().GetLayerCount());
    for (int32_t y = 0; y < 2; ++y) {
      for (int32_t x = 0; x < 4; ++x) {
        EXPECT_EQ(0xFF006432u | static_cast<uint32_t>(c.reds[y][x]) << 16, CellAt(0, 10 + x, 10 + y).colour)
            << x << "," << y;
      }
    }
    EXPECT_EQ(0u, CellAt(0, 14, 10).colour);
  }
}

TEST_F(PsdImportTest, LayerBoundsPastTheFormatsLimitsAreRefused) {
  const Be records = Record(-20000, 0, 20000, 50, {{0, 2}}, "Wide");
  Be channels;
  channels.U16(1);
  EXPECT_EQ(kResultInvalidFile, Import(LayeredFile(1, records, channels)));
  // Bounds far outside the painting but within the limits cost nothing.
  const Be away = Record(100000, 100000, 100004, 100002, {{0, 10}, {0xFFFF, 10}}, "Away");
  Be data;
  for (int32_t c = 0; c < 2; ++c) {
    data.U16(0);
    for (int32_t i = 0; i < 8; ++i) data.U8(0xFF);
  }
  ASSERT_EQ(kResultSuccess, Import(LayeredFile(1, away, data)));
  EXPECT_EQ(1, Paint(0)->GetCells()->IsEmpty());
}

TEST_F(PsdImportTest, TheLayersOfA16BitPhotoshopFileComeFromTheirOwnBlock) {
  // The layer information is empty; the layers follow the global layer mask
  // in an "Lr16" block, after a block of an odd length.
  Be layer;
  layer.U16(1).Append(Record(10, 5, 12, 6, {{0xFFFF, 6}, {0, 6}, {1, 6}, {2, 6}}, "Deep"));
  for (const uint16_t value : {0xFFFF, 0xC800, 0x6400, 0x3200}) layer.U16(0).U16(value).U16(value);
  Be odd;
  odd.Raw("abc", 3);
  Be section;
  section.U32(0).U32(0).Block("Patt", odd).U8(0).Block("Lr16", layer);
  HeaderFields fields;
  fields.depth = 16;
  Be file = Header(fields);
  file.U32(0).Section(section).Append(RawMerged(120, 50, {90, 90, 90}));
  ASSERT_EQ(kResultSuccess, Import(file.bytes));
  ASSERT_EQ(1, Layers().GetLayerCount());
  EXPECT_TRUE(Layers().GetLayer(0)->name == u"Deep");
  EXPECT_EQ(0xFFC86432u, CellAt(0, 10, 5).colour);
  EXPECT_EQ(0xFFC86432u, CellAt(0, 11, 5).colour);
  EXPECT_EQ(0u, CellAt(0, 12, 5).colour >> 24);
}

// A layer's masks go over its transparency on import, as the program that
// wrote the file shows the layer: a grey mask over part of an 8 x 4 layer at
// (10, 10), its own value around it, a mask that is off, one placed by the
// layer's corner, a transparency channel after the mask, and a vector
// mask's pixels beside the user's own mask.
TEST_F(PsdImportTest, LayerMasksAreAppliedToTheLayersTransparency) {
  // The mask's 4 x 4 rows over columns 12..15, rows 10..13: 0, 85, 170, 255
  // along each row.
  Be ramp;
  ramp.U16(0);
  for (int32_t y = 0; y < 4; ++y)
    for (uint8_t v : {0, 85, 170, 255}) ramp.U8(v);
  Be half;  // a constant mask of 128 over the same place
  half.U16(0);
  for (int32_t i = 0; i < 16; ++i) half.U8(128);
  const MaskFields placed{.left = 12, .top = 10, .right = 16, .bottom = 14};
  struct Case {
    const char* what;
    Be mask;
    bool transparency;  // a transparency channel of 200 after the masks
    bool user;          // a second mask (0xFFFD) of 128
    std::vector<uint32_t> alphas;  // columns 10..17 of row 11
  };
  MaskFields outside = placed;
  outside.outside = 255;
  MaskFields off = placed;
  off.flags = 2;
  const MaskFields relative{.left = 2, .top = 0, .right = 6, .bottom = 4, .flags = 1};
  MaskFields vector = placed;
  vector.flags = 8;
  const Case cases[] = {
      {"grey mask, clear around", MaskData(placed), false, false, {0, 0, 0, 85, 170, 255, 0, 0}},
      {"grey mask, opaque around", MaskData(outside), false, false, {255, 255, 0, 85, 170, 255, 255, 255}},
      {"mask off", MaskData(off), false, false, {255, 255, 255, 255, 255, 255, 255, 255}},
      {"placed by the layer", MaskData(relative), false, false, {0, 0, 0, 85, 170, 255, 0, 0}},
      {"over the transparency", MaskData(placed), true, false, {0, 0, 0, 67, 133, 200, 0, 0}},
      {"vector and user masks", MaskData(vector, &placed), false, true, {0, 0, 0, 43, 85, 128, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::pair<uint16_t, uint32_t>> entries = {{0, 2 + 32}, {1, 2 + 32}, {2, 2 + 32}, {0xFFFE, 2 + 16}};
    if (c.user) entries.push_back({0xFFFD, 2 + 16});
    if (c.transparency) entries.push_back({0xFFFF, 2 + 32});
    const Be records = Record(10, 10, 18, 14, entries, "Masked", c.mask);
    Be channels;
    for (uint8_t v : {200, 100, 50}) {
      channels.U16(0);
      for (int32_t i = 0; i < 32; ++i) channels.U8(v);
    }
    channels.Append(ramp);
    if (c.user) channels.Append(half);
    if (c.transparency) {
      channels.U16(0);
      for (int32_t i = 0; i < 32; ++i) channels.U8(200);
    }
    ASSERT_EQ(kResultSuccess, Import(LayeredFile(1, records, channels)));
    ASSERT_EQ(1, Layers().GetLayerCount());
    std::vector<uint32_t> alphas;
    for (int32_t x = 10; x < 18; ++x) alphas.push_back(CellAt(0, x, 11).colour >> 24);
    EXPECT_EQ(c.alphas, alphas);
    // The colour stays the layer's wherever any of it shows.
    EXPECT_EQ(0xC86432u, CellAt(0, 15, 13).colour & 0xFFFFFFu);
  }
}

TEST_F(PsdImportTest, AFileThatEndsInsideAChannelFails) {
  const Be records = Record(0, 0, 60, 50, {{0, 3002}}, "Cut");
  Be channels;
  channels.U16(0).U16(0);
  std::vector<uint8_t> bytes = LayeredFile(1, records, channels);
  EXPECT_NE(kResultSuccess, Import(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 200)));
}

}  // namespace

