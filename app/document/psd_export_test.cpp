#include "app/document/psd_export.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/cells/paint_cell_nav.h"
#include "app/document/psd_document_test_support.h"
#include "app/document/psd_import.h"
#include "framework/core/mem_file.h"
#include "framework/imaging/psd_io.h"

namespace {

using psd_document_test::PsdDocumentTest;

// A memory stream whose writes fail from a position on.
class FailingStream : public vCMemFile {
 public:
  explicit FailingStream(int64_t limit) : limit_(limit) {}
  ResultCode WriteRaw(const void* data, int32_t count) override {
    if (GetPosition() + count > limit_) return kResultFileReadWriteError;
    return vCMemFile::WriteRaw(data, count);
  }

 private:
  int64_t limit_;
};

// A view of the written bytes, every number big-endian.
class Bytes {
 public:
  explicit Bytes(vCMemFile& file) : data_(file.OwnedBlockData(), file.OwnedBlockData() + file.GetLength()) {}
  uint32_t U32(size_t at) const {
    return (uint32_t{data_[at]} << 24) | (uint32_t{data_[at + 1]} << 16) | (uint32_t{data_[at + 2]} << 8) | data_[at + 3];
  }
  uint16_t U16(size_t at) const { return static_cast<uint16_t>((data_[at] << 8) | data_[at + 1]); }
  std::string Text(size_t at, size_t n) const { return std::string(data_.begin() + static_cast<long>(at), data_.begin() + static_cast<long>(at + n)); }
  // The offset of the first occurrence of the text at or after from.
  size_t Find(const std::string& text, size_t from = 0) const {
    for (size_t i = from; i + text.size() <= data_.size(); ++i)
      if (std::memcmp(data_.data() + i, text.data(), text.size()) == 0) return i;
    return std::string::npos;
  }
  size_t Size() const { return data_.size(); }
  const std::vector<uint8_t>& All() const { return data_; }

 private:
  std::vector<uint8_t> data_;
};

class PsdExportTest : public PsdDocumentTest {
 protected:
  void SetUp() override {
    PsdDocumentTest::SetUp();
    NewPainting(60, 50);
    // Unlit, the rendering of a layer is its paint.
    canvas.reliefSwitch = 0;
    Layers().paperOpacity = 0.0f;
  }
  CLayerBase* Add(LayerType type) {
    EXPECT_EQ(kResultSuccess, Layers().AddLayer(0, 0, type, Layers().GetLayerCount(), 0));
    return Layers().GetLayer(Layers().GetLayerCount() - 1);
  }
  void PaintRect(int32_t index, const Rect& rect, CPixel colour) {
    CPaintCellNav nav(Paint(index)->GetCells(), &rect);
    for (int32_t y = 0; y < nav.GetHeight(); ++y) {
      nav.BeginRow(y);
      for (int32_t x = 0; x < nav.GetWidth(); ++x) nav.NextWritable(true)->colour = colour;
    }
  }
  ResultCode Export(vCMemFile& file) { return ExportPaintingAsPsd(file, &canvas); }
  // The layer records as our reader takes them back, and the bytes.
  vCArray<vCPsdIO::CLayerRecord*> ReadRecords(const Bytes& bytes) {
    vCMemFile file;
    Fill(file, bytes.All());
    const size_t layers = 34 + bytes.U32(30);
    EXPECT_EQ(kResultSuccess, file.Seek(static_cast<int64_t>(layers + 8)));
    vCArray<vCPsdIO::CLayerRecord*> records;
    int32_t alpha = 0;
    EXPECT_EQ(kResultSuccess, vCPsdIO::ReadLayerRecords(file, records, 3, alpha));
    return records;
  }
  CProjectInfo project_;
  static void Free(vCArray<vCPsdIO::CLayerRecord*>& records) {
    for (int32_t i = 0; i < records.count; ++i) delete records.data[i];
    records.Free();
  }
};

TEST_F(PsdExportTest, TheFileHoldsTheHeaderResourcesAndOneRecordALayer) {
  backbone.resolution = 300.0f;
  Layers().GetLayer(0)->name = u"Ink";
  Layers().GetLayer(0)->blendMode = 25;
  Layers().GetLayer(0)->opacity = 0.5f;
  Layers().GetLayer(0)->visible = 0;
  Add(kLayerTypePaint)->name = vCString();
  vCMemFile file;
  ASSERT_EQ(kResultSuccess, Export(file));
  const Bytes bytes(file);
  EXPECT_EQ("8BPS", bytes.Text(0, 4));
  EXPECT_EQ(1, bytes.U16(4));
  EXPECT_EQ(4, bytes.U16(12)) << "the paper off: the merged image keeps its transparency";
  EXPECT_EQ(50u, bytes.U32(14));
  EXPECT_EQ(60u, bytes.U32(18));
  EXPECT_EQ(8, bytes.U16(22));
  EXPECT_EQ(3, bytes.U16(24));
  EXPECT_EQ(0u, bytes.U32(26));
  // Resolution 1005 first: 300 dots per inch in 16.16.
  EXPECT_EQ("8BIM", bytes.Text(34, 4));
  EXPECT_EQ(1005, bytes.U16(38));
  EXPECT_EQ(19660800u, bytes.U32(46));
  EXPECT_NE(std::string::npos, bytes.Find(std::string("8BIM\x04\x0D", 6)));  // 1037
  EXPECT_NE(std::string::npos, bytes.Find(std::string("8BIM\x04\x0C", 6)));  // 1036

  const size_t section = 34 + bytes.U32(30);
  const size_t info = section + 4;
  const uint32_t info_length = bytes.U32(info);
  EXPECT_EQ(bytes.U32(section), info_length + 4 + 4);  // the layer info and the global mask length
  EXPECT_EQ(0xFFFE, bytes.U16(info + 4));               // no paper at opacity 0; -2: the merged image's transparency
  // The first record: full bounds, four channels -1, 0, 1, 2.
  const size_t record = info + 6;
  EXPECT_EQ(0u, bytes.U32(record));
  EXPECT_EQ(50u, bytes.U32(record + 8));
  EXPECT_EQ(60u, bytes.U32(record + 12));
  EXPECT_EQ(4, bytes.U16(record + 16));
  EXPECT_EQ(0xFFFF, bytes.U16(record + 18));
  EXPECT_EQ(2, bytes.U16(record + 18 + 3 * 6));
  const size_t blend = record + 18 + 4 * 6;
  EXPECT_EQ("8BIMmul ", bytes.Text(blend, 8));
  EXPECT_EQ(128, bytes.All()[blend + 8]);   // rint(0.5 x 255)
  EXPECT_EQ(10, bytes.All()[blend + 10]);   // hidden
  // Extra data: no mask, no blending ranges, "Ink" in 4 bytes, then the blocks.
  const size_t extra = blend + 16;
  EXPECT_EQ(0u, bytes.U32(extra));
  EXPECT_EQ(0u, bytes.U32(extra + 4));
  EXPECT_EQ(std::string("\x03Ink", 4), bytes.Text(extra + 8, 4));
  EXPECT_EQ("8BIMluni", bytes.Text(extra + 12, 8));
  EXPECT_EQ(10u, bytes.U32(extra + 20));
  EXPECT_EQ(3u, bytes.U32(extra + 24));
  EXPECT_EQ(std::string("\0I\0n\0k", 6), bytes.Text(extra + 28, 6));
  EXPECT_EQ(std::string("8BIMiOpa\0\0\0\x04\xFF\0\0\0", 16), bytes.Text(extra + 34, 16));
  EXPECT_EQ(bytes.U32(blend + 12), 8u + 4u + 22u + 16u);
  // The unnamed layer is " ".
  const size_t second = extra + 50;
  EXPECT_EQ(std::string("\x01 \0\0", 4), bytes.Text(second + 18 + 24 + 16 + 8, 4));
  EXPECT_EQ("8BIMnorm", bytes.Text(second + 18 + 24, 8));
  EXPECT_EQ(8, bytes.All()[second + 18 + 24 + 10]);

  // The merged image ends the file: raw, three planes and the transparency.
  const size_t merged = section + 4 + bytes.U32(section);
  EXPECT_EQ(0, bytes.U16(merged));
  EXPECT_EQ(merged + 2 + 4u * 60 * 50, bytes.Size());
}

// The merged image is the painting as shown: over the paper it is opaque and
// has three planes; with the paper off it keeps the composite's transparency
// in a fourth, which a reader of the merged image alone takes back.
TEST_F(PsdExportTest, TheMergedImageKeepsTheCompositesTransparency) {
  PaintRect(0, Rect{10, 10, 30, 20}, 0xFF336699u);
  PaintRect(0, Rect{40, 30, 50, 40}, 0x80336699u);
  for (const float paper : {1.0f, 0.0f}) {
    SCOPED_TRACE(paper);
    Layers().paperOpacity = paper;
    vCMemFile file;
    ASSERT_EQ(kResultSuccess, Export(file));
    const Bytes bytes(file);
    const bool clear = paper == 0.0f;
    EXPECT_EQ(clear ? 4 : 3, bytes.U16(12));
    const size_t section = 34 + bytes.U32(30);
    const int16_t count = static_cast<int16_t>(bytes.U16(section + 8));
    EXPECT_EQ(clear ? -1 : 2, count) << "the paper's record under the layer when it shows";
    CImage merged;
    ASSERT_EQ(kResultSuccess, file.Seek(0));
    vCPsdIO io;
    ASSERT_EQ(kResultSuccess, io.Read(file, &merged));
    CImNav pixels(&merged);
    EXPECT_EQ(clear ? 0u : 255u, pixels.GetRow(5)[5] >> 24);
    EXPECT_EQ(255u, pixels.GetRow(15)[20] >> 24);
    EXPECT_EQ(clear ? 128u : 255u, pixels.GetRow(35)[45] >> 24);
  }
}

// Relief lighting shows the painting lit, but each layer goes into the file
// as its paint: a lit painting that goes out and comes back three times
// keeps every cell's colour, though each trip gives its paint the relief of
// an imported picture.
TEST_F(PsdExportTest, ALitPaintingKeepsEveryCellsColourThroughTheFile) {
  renderer.SetUpLights();
  canvas.reliefSwitch = 1;
  PaintRect(0, Rect{0, 0, 60, 50}, 0xFFC8280Au);
  PaintRect(0, Rect{5, 5, 25, 25}, 0xFF70A0E0u);
  Add(kLayerTypePaint);
  PaintRect(1, Rect{10, 5, 41, 26}, 0xFF1E3CDCu);
  PaintRect(1, Rect{40, 30, 50, 40}, 0x80102030u);
  Layers().UpdateLayerGroups();
  CImage original[2];
  LayerColours(0, &original[0]);
  LayerColours(1, &original[1]);
  for (int32_t trip = 1; trip <= 3; ++trip) {
    SCOPED_TRACE(trip);
    vCMemFile file;
    ASSERT_EQ(kResultSuccess, Export(file));
    NewPainting(60, 50);
    ASSERT_EQ(kResultSuccess, file.Seek(0));
    ASSERT_EQ(kResultSuccess, ImportPsdIntoCanvas(file, &canvas, &project_));
    ASSERT_EQ(2, Layers().GetLayerCount());
    // The next trip goes out of the painting as it opened, lit, without
    // its paper.
    canvas.reliefSwitch = 1;
    Layers().paperOpacity = 0.0f;
    for (int32_t i = 0; i < 2; ++i) {
      CImage now;
      LayerColours(i, &now);
      CImNav a(&now);
      CImNav b(&original[i]);
      int32_t wrong = 0;
      for (int32_t y = 0; y < 50; ++y)
        for (int32_t x = 0; x < 60; ++x) {
          const CPixel was = b.GetRow(y)[x];
          const CPixel is = a.GetRow(y)[x];
          wrong += (was >> 24) == 0 ? (is >> 24) != 0 : is != was;
        }
      EXPECT_EQ(0, wrong) << "layer " << i;
    }
  }
}

TEST_F(PsdExportTest, PascalNamesFillWholeWordsAndLongNamesAreCut) {
  struct Row {
    const char16_t* name;
    int32_t bytes;
  };
  for (const Row& row : {Row{u"abc", 4}, Row{u"abcdefg", 8}, Row{u"abcdef", 8}, Row{u"", 4}, Row{u"a", 4}}) {
    uint8_t out[256];
    const int32_t n = PsdPascalName(vCString(row.name), out);
    EXPECT_EQ(row.bytes, n) << vCString(row.name).ToNarrow();
    EXPECT_EQ(row.name[0] == 0 ? 1 : static_cast<int32_t>(vCString(row.name).GetLength()), out[0]);
    for (int32_t i = 1 + out[0]; i < n; ++i) EXPECT_EQ(0, out[i]);
  }
  vCString name;
  for (int32_t i = 0; i < 300; ++i) name.Append(vCString(u"x"));
  uint8_t out[256];
  EXPECT_EQ(256, PsdPascalName(name, out));
  EXPECT_EQ(255, out[0]);

  // The Unicode name keeps all 300.
  Layers().GetLayer(0)->name = name;
  vCMemFile file;
  ASSERT_EQ(kResultSuccess, Export(file));
  vCArray<vCPsdIO::CLayerRecord*> records = ReadRecords(Bytes(file));
  ASSERT_EQ(1, records.count);
  EXPECT_EQ(300, records.data[0]->name.GetLength());
  Free(records);
}

TEST_F(PsdExportTest, ThePaperBecomesTheBottomRecordWhenItShows) {
  Add(kLayerTypePaint);
  Layers().paperOpacity = 0.5f;
  Layers().paperColour = 0xFFE0D0C0u;
  vCMemFile file;
  ASSERT_EQ(kResultSuccess, Export(file));
  vCArray<vCPsdIO::CLayerRecord*> records = ReadRecords(Bytes(file));
  ASSERT_EQ(3, records.count);
  EXPECT_TRUE(records.data[0]->name == u"Paper");
  EXPECT_EQ(128, records.data[0]->opacity);
  EXPECT_EQ(PsdKey("norm"), records.data[0]->blendKey);
  Free(records);

  // Its pixels are the paper alone, at full strength.
  NewPainting(60, 50);
  canvas.reliefSwitch = 0;
  ASSERT_EQ(kResultSuccess, file.Seek(0));
  ASSERT_EQ(kResultSuccess, ImportPsdIntoCanvas(file, &canvas, &project_));
  CImage paper;
  LayerColours(0, &paper);
  EXPECT_EQ(0xFFE0D0C0u, CImNav(&paper).GetRow(20)[30]);
  EXPECT_EQ(3, Layers().GetLayerCount());
}

TEST_F(PsdExportTest, GroupMarkersBecomeSectionDividers) {
  Add(kLayerTypeGroupEnd);
  Add(kLayerTypePaint)->name = u"Inside";
  CLayerBase* opening = Add(kLayerTypeGroupExpanded);
  opening->name = u"Folder";
  vCMemFile file;
  ASSERT_EQ(kResultSuccess, Export(file));
  const Bytes bytes(file);
  const size_t end = bytes.Find("8BIMlsct");
  ASSERT_NE(std::string::npos, end);
  EXPECT_EQ(12u, bytes.U32(end + 8));
  EXPECT_EQ(3u, bytes.U32(end + 12));
  EXPECT_EQ("8BIMnorm", bytes.Text(end + 16, 8));
  const size_t start = bytes.Find("8BIMlsct", end + 8);
  ASSERT_NE(std::string::npos, start);
  EXPECT_EQ(1u, bytes.U32(start + 12));
  EXPECT_EQ("8BIMpass", bytes.Text(start + 16, 8));

  NewPainting(60, 50);
  ASSERT_EQ(kResultSuccess, file.Seek(0));
  ASSERT_EQ(kResultSuccess, ImportPsdIntoCanvas(file, &canvas, &project_));
  ASSERT_EQ(4, Layers().GetLayerCount());
  EXPECT_EQ(kLayerTypeGroupEnd, Layers().GetLayer(1)->layerType);
  EXPECT_EQ(kLayerTypeGroupExpanded, Layers().GetLayer(3)->layerType);
  EXPECT_EQ(kLayerBlendPassThrough, Layers().GetLayer(3)->blendMode);
  EXPECT_EQ(3, Layers().GetLayer(2)->groupIndex);
  EXPECT_TRUE(Layers().GetLayer(3)->name == u"Folder");
}

TEST_F(PsdExportTest, ChannelsArePackedOnlyWhenThatIsSmaller) {
  // Layer 0 one colour; layer 1 noise in red.
  PaintRect(0, Rect{0, 0, 60, 50}, 0xFF204060u);
  Add(kLayerTypePaint);
  uint32_t seed = 12345;
  CPaintCellNav nav(Paint(1)->GetCells());
  for (int32_t y = 0; y < 50; ++y) {
    nav.BeginRow(y);
    for (int32_t x = 0; x < 60; ++x) {
      seed = seed * 1103515245u + 12345u;
      nav.NextWritable(true)->colour = 0xFF000000u | ((seed >> 16) & 0xFF) << 16;
    }
  }
  nav.ReleaseLocks();
  vCMemFile file;
  ASSERT_EQ(kResultSuccess, Export(file));
  vCArray<vCPsdIO::CLayerRecord*> records = ReadRecords(Bytes(file));
  ASSERT_EQ(2, records.count);
  const uint32_t raw = 60 * 50 + 2;
  for (int32_t k = 0; k < 4; ++k) EXPECT_LT(records.data[0]->channels.data[k].dataLength, raw) << k;
  EXPECT_EQ(raw, records.data[1]->channels.data[1].dataLength);  // red noise
  EXPECT_LT(records.data[1]->channels.data[2].dataLength, raw);
  Free(records);
}

// Rows that pack to more than their width, in a channel packed as a whole
// because the empty rows above it pack small: each row goes whole.
TEST_F(PsdExportTest, ARowThatPacksLongerThanItsWidthIsWrittenWhole) {
  CPaintCellNav nav(Paint(0)->GetCells());
  for (int32_t y = 40; y < 50; ++y) {
    nav.BeginRow(y);
    // 10 20 20 10 20 20 ...: a literal and a run of two every three bytes.
    for (int32_t x = 0; x < 60; ++x) nav.NextWritable(true)->colour = 0xFF000000u | (x % 3 == 0 ? 10u : 20u) << 16;
  }
  nav.ReleaseLocks();
  vCMemFile file;
  ASSERT_EQ(kResultSuccess, Export(file));
  vCArray<vCPsdIO::CLayerRecord*> records = ReadRecords(Bytes(file));
  ASSERT_EQ(1, records.count);
  EXPECT_LT(records.data[0]->channels.data[1].dataLength, 60u * 50u + 2u) << "red is not packed";
  Free(records);
  CImage before;
  LayerColours(0, &before);
  NewPainting(60, 50);
  ASSERT_EQ(kResultSuccess, file.Seek(0));
  ASSERT_EQ(kResultSuccess, ImportPsdIntoCanvas(file, &canvas, &project_));
  CImage after;
  LayerColours(0, &after);
  CImNav a(&after);
  CImNav b(&before);
  int32_t wrong = 0;
  for (int32_t y = 0; y < 50; ++y)
    for (int32_t x = 0; x < 60; ++x) wrong += a.GetRow(y)[x] != b.GetRow(y)[x];
  EXPECT_EQ(0, wrong);
}

// A painting comes back from its file with the same layers, names, blend
// modes, opacities, visibility and pixels.
TEST_F(PsdExportTest, ExportedLayersImportAsTheyWere) {
  PaintRect(0, Rect{0, 0, 60, 50}, 0xFFC8280Au);
  CLayerBase* ink = Add(kLayerTypePaint);
  ink->name = u"Tinte \u00FC\u4E2D";
  ink->blendMode = 7;  // multiply, which the import knows as 25
  ink->opacity = 0.6f;
  PaintRect(1, Rect{10, 5, 41, 26}, 0xFF1E3CDCu);
  PaintRect(1, Rect{40, 30, 50, 40}, 0x80102030u);
  CLayerBase* hidden = Add(kLayerTypePaint);
  hidden->name = u"Off";
  SetLayerVisible(hidden, 0);
  Layers().UpdateLayerGroups();
  vCMemFile file;
  ASSERT_EQ(kResultSuccess, Export(file));

  CImage before[2];
  LayerColours(0, &before[0]);
  LayerColours(1, &before[1]);
  NewPainting(60, 50);
  ASSERT_EQ(kResultSuccess, file.Seek(0));
  ASSERT_EQ(kResultSuccess, ImportPsdIntoCanvas(file, &canvas, &project_));
  ASSERT_EQ(3, Layers().GetLayerCount());
  EXPECT_TRUE(Layers().GetLayer(1)->name == u"Tinte \u00FC\u4E2D");
  EXPECT_EQ(25, Layers().GetLayer(1)->blendMode);
  EXPECT_FLOAT_EQ(153.0f / 255.0f, Layers().GetLayer(1)->opacity);
  EXPECT_EQ(0, Layers().GetLayer(2)->visible);
  EXPECT_EQ(1, Layers().GetLayer(1)->visible);
  for (int32_t i = 0; i < 2; ++i) {
    CImage after;
    LayerColours(i, &after);
    CImNav a(&after);
    CImNav b(&before[i]);
    int32_t wrong = 0;
    for (int32_t y = 0; y < 50; ++y)
      for (int32_t x = 0; x < 60; ++x) wrong += a.GetRow(y)[x] != b.GetRow(y)[x] && (b.GetRow(y)[x] >> 24) != 0;
    EXPECT_EQ(0, wrong) << i;
  }
}

// A name keeps every unit through the file, a 0 among them, as other
// programs' Pascal names may hold one.
TEST_F(PsdExportTest, ANameWithANulInsideComesBackWhole) {
  static constexpr char16_t kUnits[] = {u'A', 0, u'B'};
  Layers().GetLayer(0)->name.AssignRange(kUnits, 3);
  vCMemFile file;
  ASSERT_EQ(kResultSuccess, Export(file));
  NewPainting(60, 50);
  ASSERT_EQ(kResultSuccess, file.Seek(0));
  ASSERT_EQ(kResultSuccess, ImportPsdIntoCanvas(file, &canvas, &project_));
  const vCString& name = Layers().GetLayer(0)->name;
  ASSERT_EQ(3, name.GetLength());
  EXPECT_EQ(std::u16string(kUnits, 3), std::u16string(name.GetBuffer(), 3));
}

TEST_F(PsdExportTest, EveryBlendModeIsWrittenWithItsKey) {
  for (int32_t mode = 0; mode < 28; ++mode) Add(kLayerTypePaint)->blendMode = mode;
  vCMemFile file;
  ASSERT_EQ(kResultSuccess, Export(file));
  vCArray<vCPsdIO::CLayerRecord*> records = ReadRecords(Bytes(file));
  ASSERT_EQ(29, records.count);
  for (int32_t mode = 0; mode < 28; ++mode)
    EXPECT_EQ(vCPsdIO::KeyFromLayerBlendMode(mode), records.data[mode + 1]->blendKey) << mode;
  EXPECT_EQ(PsdKey("mul "), records.data[26]->blendKey);
  EXPECT_EQ(PsdKey("norm"), records.data[1]->blendKey);
  EXPECT_EQ(PsdKey("norm"), records.data[28]->blendKey);
  Free(records);
}

TEST_F(PsdExportTest, AFailureAnywhereFailsTheExport) {
  Layers().paperOpacity = 1.0f;
  vCMemFile whole;
  ASSERT_EQ(kResultSuccess, Export(whole));
  vCArray<vCPsdIO::CLayerRecord*> records = ReadRecords(Bytes(whole));
  ASSERT_EQ(2, records.count);
  // Inside the paper's channels, inside the layer's, inside the merged image.
  const Bytes bytes(whole);
  const size_t paperData = bytes.Find("8BIMiOpa", bytes.Find("8BIMiOpa") + 8) + 16;
  size_t layerData = paperData;
  for (int32_t k = 0; k < 4; ++k) layerData += records.data[0]->channels.data[k].dataLength;
  for (const size_t limit : {paperData + 10, layerData + 5, bytes.Size() - 10}) {
    FailingStream failing(static_cast<int64_t>(limit));
    EXPECT_EQ(kResultFileReadWriteError, ExportPaintingAsPsd(failing, &canvas)) << limit;
  }
  Free(records);

  backbone.resolutionAnswer = kResultInvalidFile;
  vCMemFile refused;
  EXPECT_EQ(kResultInvalidFile, Export(refused));
  backbone.resolutionAnswer = kResultSuccess;
  SetProgramRenderer(nullptr);
  EXPECT_EQ(kResultCreateFailed, Export(refused));
}

}  // namespace
