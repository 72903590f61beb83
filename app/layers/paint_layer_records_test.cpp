#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "app/cells/paint_cell_test_support.h"
#include "app/layers/layer_test_support.h"
#include "app/layers/paint_layer.h"
#include "framework/core/file_types.h"
#include "framework/core/mem_file.h"
#include "framework/core/tagged_chunks.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/image_format_dispatch.h"

namespace {

using cell_test::Cell;
using cell_test::Paint;
using cell_test::Read;
using cell_test::Same;
using layer_test::Bytes;
using layer_test::ChunkBytes;
using layer_test::FakeBackbone;
using layer_test::FakeCanvas;
using layer_test::Load;

// The chunks of a record, in order: (tag, offset of the payload, size).
struct ChunkAt {
  uint32_t tag;
  size_t payload;
  uint64_t size;
};

std::vector<ChunkAt> ChunksIn(const std::vector<uint8_t>& bytes, size_t from, size_t to) {
  std::vector<ChunkAt> chunks;
  while (from + 12 <= to) {
    ChunkAt chunk{};
    std::memcpy(&chunk.tag, bytes.data() + from, 4);
    std::memcpy(&chunk.size, bytes.data() + from + 4, 8);
    chunk.payload = from + 12;
    chunks.push_back(chunk);
    from = chunk.payload + chunk.size;
  }
  return chunks;
}

// The chunks inside the layer record (the planes included, which follow the
// count chunk), then the siblings after it.
std::vector<uint32_t> TagsOf(const std::vector<uint8_t>& bytes) {
  std::vector<uint32_t> tags;
  const std::vector<ChunkAt> top = ChunksIn(bytes, 0, bytes.size());
  for (const ChunkAt& chunk : top) {
    tags.push_back(chunk.tag);
    if (chunk.tag == kTagPaintLayerRecord || chunk.tag == kTagPaintProperties) {
      for (const ChunkAt& inner : ChunksIn(bytes, chunk.payload, chunk.payload + chunk.size)) tags.push_back(inner.tag);
    }
  }
  return tags;
}

const ChunkAt* Find(const std::vector<uint8_t>& bytes, uint32_t tag, std::vector<ChunkAt>* keep) {
  *keep = ChunksIn(bytes, 0, bytes.size());
  const ChunkAt record = keep->front();
  *keep = ChunksIn(bytes, record.payload, record.payload + record.size);
  for (const ChunkAt& chunk : *keep) {
    if (chunk.tag == tag) return &chunk;
  }
  return nullptr;
}

std::vector<uint8_t> Png(int32_t width, int32_t height, uint8_t seed) {
  CImage8 image(width, height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) image.GetPixels()[y * image.GetRowBytes() + x] = static_cast<uint8_t>(seed + x * 7 + y * 3);
  }
  vCMemFile file;
  EXPECT_EQ(kResultSuccess, WriteImage(&file, &image, vCString(u"PNG"), nullptr));
  return Bytes(file);
}

std::vector<uint8_t> WriteLayer(CLayer& layer, CImage16* mask = nullptr) {
  vCMemFile file;
  EXPECT_EQ(kResultSuccess, layer.Write(&file, 0, 0, mask, 0, nullptr));
  return Bytes(file);
}

ResultCode ReadLayer(CLayer& layer, const std::vector<uint8_t>& bytes) {
  vCMemFile file;
  Load(file, bytes);
  return layer.ReadProperties(&file, file.GetLength(), nullptr);
}

class PaintLayerRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(kResultSuccess, BuildCodecTypeLists());
    backbone_.canvas = &canvas_;
    SetGlobalBackbone(&backbone_);
  }
  void TearDown() override {
    SetGlobalBackbone(nullptr);
    SetPaintingReadPosition(PaintingReadPosition{});
  }

  // A layer painted in patches over three tiles, with its own grain.
  void PaintSample(CLayer& layer) {
    ASSERT_EQ(kResultSuccess, layer.SetSize(300, 200));
    std::mt19937 random(7);
    for (int32_t y = 10; y < 150; ++y) {
      for (int32_t x = 20; x < 280; x += 1 + static_cast<int32_t>(random() % 3)) {
        Paint(layer.cells, x, y, Cell(0xFF000000u | (random() & 0xFFFFFF), static_cast<uint16_t>(random()),
                                      static_cast<uint8_t>(random()), static_cast<uint8_t>(random() % 255)));
      }
    }
    CImage8 grain(16, 12);
    grain.ClearPixels();
    grain.GetPixels()[5] = 200;
    ASSERT_EQ(kResultSuccess, layer.SetGrainImage(&grain));
    layer.name = u"Painted";
    layer.opacity = 0.75f;
    layer.blendMode = 3;
    layer.grainDepth = -0.7f;
    layer.grainScale = 0.3f;
    layer.grainOffset = Vec2{3.0f, 4.0f};
  }

  FakeCanvas canvas_{100, 80};
  FakeBackbone backbone_;
};

TEST_F(PaintLayerRecordTest, RecordRoundTripsByteForByte) {
  CLayer source;
  PaintSample(source);
  const std::vector<uint8_t> written = WriteLayer(source);

  CLayer copy;
  ASSERT_EQ(kResultSuccess, ReadLayer(copy, written));
  EXPECT_EQ(300, copy.GetWidth());
  EXPECT_EQ(200, copy.GetHeight());
  for (int32_t y = 0; y < 200; y += 3) {
    for (int32_t x = 0; x < 300; ++x) ASSERT_TRUE(Same(Read(source.cells, x, y), Read(copy.cells, x, y))) << x << "," << y;
  }
  EXPECT_EQ(u"Painted", copy.name);
  EXPECT_EQ(0.75f, copy.opacity);
  EXPECT_EQ(3, copy.blendMode);
  EXPECT_EQ(-0.7f, copy.grainDepth);
  EXPECT_FLOAT_EQ(0.3f, copy.grainScale);
  EXPECT_EQ((Vec2{3.0f, 4.0f}), copy.grainOffset);
  ASSERT_NE(nullptr, copy.grainImage);
  EXPECT_EQ(16, copy.grainImage->GetWidth());
  EXPECT_EQ(200, copy.grainImage->GetPixels()[5]);
  EXPECT_EQ((Vec2{0.0f, 0.0f}), copy.storedOffset);

  EXPECT_EQ(written, WriteLayer(copy));
}

TEST_F(PaintLayerRecordTest, RecordHoldsItsChunksInOrder) {
  CLayer layer;
  PaintSample(layer);
  const std::vector<uint8_t> written = WriteLayer(layer);
  const std::vector<uint32_t> expected = {
      kTagPaintLayerRecord, kTagPaintPropertyRecord, kTagDocumentGrain, kTagPlaneCount, kTagPlane, kTagPlane,
      kTagPlane, kTagPlane, kTagPlane, kTagLayerOffset, kTagNegativeDepth, kTagLayerEffects, kTagPaintProperties,
      kTagLayerName,
      kTagBlendMode, kTagBumpBlendMode, kTagVisible, kTagOpacity, kTagLayerType, kTagPreserveTransparency,
      kTagExtraFlag, kTagPreservePixels, kTagPreservePosition, kTagLockAll};
  EXPECT_EQ(expected, TagsOf(written));

  // The depth is written as its magnitude; the flag carries the sign.
  std::vector<ChunkAt> chunks;
  const ChunkAt* properties = Find(written, kTagPaintPropertyRecord, &chunks);
  ASSERT_NE(nullptr, properties);
  ASSERT_EQ(56u, properties->size);
  float depth = 0.0f;
  float ownDepth = 0.0f;
  std::memcpy(&depth, written.data() + properties->payload + 8, 4);
  std::memcpy(&ownDepth, written.data() + properties->payload + 40, 4);
  EXPECT_EQ(0.7f, depth);
  EXPECT_EQ(0.7f, ownDepth);
}

TEST_F(PaintLayerRecordTest, DocumentPaperGoesIntoTheBottomLayersRecord) {
  CImage8 paperGrain(8, 8);
  paperGrain.ClearPixels();
  backbone_.paper.colour = 0xFF112233;
  backbone_.paper.opacity = 51;
  backbone_.paper.shine = 0.4f;
  backbone_.paper.grainImage = &paperGrain;
  CLayer layer;
  PaintSample(layer);
  vCMemFile file;
  ASSERT_EQ(kResultSuccess, layer.Write(&file, 0, 1, nullptr, 0, nullptr));
  const std::vector<uint8_t> written = Bytes(file);
  std::vector<ChunkAt> chunks;
  const ChunkAt* properties = Find(written, kTagPaintPropertyRecord, &chunks);
  ASSERT_NE(nullptr, properties);
  uint32_t colour = 0;
  float paperOpacity = 0.0f;
  int32_t flag = 0;
  std::memcpy(&colour, written.data() + properties->payload, 4);
  std::memcpy(&paperOpacity, written.data() + properties->payload + 28, 4);
  std::memcpy(&flag, written.data() + properties->payload + 36, 4);
  EXPECT_EQ(0xFF112233u, colour);
  EXPECT_EQ(0.2f, paperOpacity);
  EXPECT_EQ(1, flag);
  // The document's grain, then the layer's own under its own tag.
  EXPECT_NE(nullptr, Find(written, kTagDocumentGrain, &chunks));
  EXPECT_NE(nullptr, Find(written, kTagLayerGrain, &chunks));

  CLayer copy;
  ASSERT_EQ(kResultSuccess, ReadLayer(copy, written));
  EXPECT_EQ(0xFF112233u, copy.storedPaper.colour);
  EXPECT_EQ(0.4f, copy.storedPaper.shine);
  EXPECT_EQ(0.2f, copy.storedPaper.opacity);
}

TEST_F(PaintLayerRecordTest, EmptyLayerWritesNoPlanesButItsOffset) {
  CLayer layer;
  ASSERT_EQ(kResultSuccess, layer.SetSize(50, 40));
  const std::vector<uint8_t> written = WriteLayer(layer);
  std::vector<ChunkAt> chunks;
  EXPECT_EQ(nullptr, Find(written, kTagPlaneCount, &chunks));
  const ChunkAt* offset = Find(written, kTagLayerOffset, &chunks);
  ASSERT_NE(nullptr, offset);
  float pair[2] = {1.0f, 1.0f};
  std::memcpy(pair, written.data() + offset->payload, 8);
  EXPECT_EQ(0.0f, pair[0]);
  EXPECT_EQ(0.0f, pair[1]);
}

TEST_F(PaintLayerRecordTest, MaskLimitsTheWrittenCellsToTheSelection) {
  CLayer layer;
  PaintSample(layer);
  CImage16 mask(300, 200);
  ASSERT_NE(0, mask.HasPixels());
  auto fillMask = [&](uint16_t value) {
    for (int32_t y = 0; y < 200; ++y) {
      auto* row = reinterpret_cast<uint16_t*>(mask.GetPixels() + y * mask.GetRowBytes());
      for (int32_t x = 0; x < 300; ++x) row[x] = value;
    }
  };
  // Nothing selected: the whole layer.
  fillMask(0xFF12);
  EXPECT_EQ(WriteLayer(layer), WriteLayer(layer, &mask));

  // A selected box from (40, 20) to (100, 60).
  for (int32_t y = 20; y < 60; ++y) {
    auto* row = reinterpret_cast<uint16_t*>(mask.GetPixels() + y * mask.GetRowBytes());
    for (int32_t x = 40; x < 100; ++x) row[x] = 0x0000;
  }
  const std::vector<uint8_t> written = WriteLayer(layer, &mask);
  std::vector<ChunkAt> chunks;
  const ChunkAt* offset = Find(written, kTagLayerOffset, &chunks);
  ASSERT_NE(nullptr, offset);
  float pair[2] = {};
  std::memcpy(pair, written.data() + offset->payload, 8);
  EXPECT_EQ(70.0f - 150.0f, pair[0]);
  EXPECT_EQ(40.0f - 100.0f, pair[1]);
  CLayer copy;
  ASSERT_EQ(kResultSuccess, ReadLayer(copy, written));
  EXPECT_EQ(60, copy.GetWidth());
  EXPECT_EQ(40, copy.GetHeight());
  EXPECT_TRUE(Same(Read(layer.cells, 45, 25), Read(copy.cells, 5, 5)));
  EXPECT_EQ((Vec2{-80.0f, -60.0f}), copy.storedOffset);
}

// A record of the older kind: a property chunk of its first ten values only.
std::vector<uint8_t> OldPropertyChunk() {
  ChunkBytes values;
  values.U32(0).F32(0).F32(0.2f).F32(0).F32(0.9f).F32(0).F32(0.5f).F32(0).U32(1).U32(0);
  return values.bytes;
}

TEST_F(PaintLayerRecordTest, OlderPropertyRecordKeepsTheGrainAndCentresIt) {
  const std::vector<uint8_t> record =
      ChunkBytes()
          .Chunk(kTagPaintLayerRecord,
                 ChunkBytes().Chunk(kTagPaintPropertyRecord, OldPropertyChunk()).Chunk(kTagLayerGrain, Png(64, 64, 1)).bytes)
          .bytes;
  CLayer layer;
  layer.grainDepth = 0.25f;
  layer.grainScale = 0.6f;
  ASSERT_EQ(kResultSuccess, ReadLayer(layer, record));
  EXPECT_EQ(0.25f, layer.grainDepth);
  EXPECT_EQ(0.6f, layer.grainScale);
  EXPECT_EQ(0.5f, layer.opacity);
  ASSERT_NE(nullptr, layer.grainImage);
  // Centred on the 100 x 80 canvas: round(-18) mod 64, round(-8) mod 64.
  EXPECT_EQ((Vec2{46.0f, 56.0f}), layer.grainOffset);

  // Fewer than the ten values is a damaged record.
  std::vector<uint8_t> cut = OldPropertyChunk();
  cut.resize(36);
  CLayer damaged;
  EXPECT_EQ(kResultFileReadWriteError,
            ReadLayer(damaged, ChunkBytes().Chunk(kTagPaintPropertyRecord, cut).bytes));
}

TEST_F(PaintLayerRecordTest, BottomLayerOfCurrentFilesSkipsTheDocumentGrain) {
  const std::vector<uint8_t> documentGrain = Png(8, 8, 2);
  const std::vector<uint8_t> ownGrain = Png(4, 4, 3);
  struct Case {
    PaintingReadPosition position;
    bool withOwn;
    int32_t expectedWidth;  // 0: no grain
  };
  const Case cases[] = {
      {{0, 0x30000}, true, 4},   // current file, bottom layer: its own grain only
      {{0, 0x30000}, false, 0},  // the document's grain is not the layer's
      {{0, 0x20000}, false, 8},  // an older file: the chunk is the layer's grain
      {{1, 0x30000}, false, 8},  // not the bottom layer
      {{-1, 0}, false, 8},       // clipboard and undo records
  };
  for (const Case& c : cases) {
    ChunkBytes inner;
    inner.Chunk(kTagPaintPropertyRecord, OldPropertyChunk()).Chunk(kTagDocumentGrain, documentGrain);
    if (c.withOwn) inner.Chunk(kTagLayerGrain, ownGrain);
    SetPaintingReadPosition(c.position);
    CLayer layer;
    ASSERT_EQ(kResultSuccess, ReadLayer(layer, ChunkBytes().Chunk(kTagPaintLayerRecord, inner.bytes).bytes));
    if (c.expectedWidth == 0) {
      EXPECT_EQ(nullptr, layer.grainImage) << c.position.layerIndex << " " << c.position.fileVersion;
    } else {
      ASSERT_NE(nullptr, layer.grainImage);
      EXPECT_EQ(c.expectedWidth, layer.grainImage->GetWidth()) << c.position.layerIndex << " " << c.position.fileVersion;
    }
  }
}

TEST_F(PaintLayerRecordTest, UndecodableGrainIsLeftOut) {
  CLayer layer;
  const std::vector<uint8_t> record =
      ChunkBytes().Chunk(kTagLayerGrain, {1, 2, 3, 4, 5, 6, 7, 8}).Int32Chunk(kTagVisible, 0).bytes;
  ASSERT_EQ(kResultSuccess, ReadLayer(layer, record));
  EXPECT_EQ(nullptr, layer.grainImage);
  EXPECT_EQ(0, layer.visible);
}

TEST_F(PaintLayerRecordTest, UndoFormNamesTheGrainOnlyForTheBackboneToCompare) {
  std::vector<uint8_t> variant;
  {
    CLayer source;
    CImage8 grain(6, 6);
    grain.ClearPixels();
    ASSERT_EQ(kResultSuccess, source.SetGrainImage(&grain));
    vCMemFile file;
    ASSERT_EQ(kResultSuccess, source.WriteVariant(&file));
    variant = Bytes(file);
  }
  // The source and its grain are gone: the address in the record points at
  // freed memory and must not be looked behind.
  CLayer stale;
  ASSERT_EQ(kResultSuccess, ReadLayer(stale, variant));
  EXPECT_EQ(nullptr, stale.grainImage);

  // An address the backbone knows as a live grain image is taken as a copy.
  CImage8 live(5, 3);
  live.ClearPixels();
  const std::vector<uint8_t> record =
      ChunkBytes().Chunk(kTagGrainAddress, ChunkBytes().U64(reinterpret_cast<uintptr_t>(&live)).bytes).bytes;
  backbone_.liveImages.insert(reinterpret_cast<intptr_t>(&live));
  CLayer taken;
  ASSERT_EQ(kResultSuccess, ReadLayer(taken, record));
  ASSERT_NE(nullptr, taken.grainImage);
  EXPECT_NE(&live, taken.grainImage);
  EXPECT_EQ(5, taken.grainImage->GetWidth());
}

TEST_F(PaintLayerRecordTest, UndoFormHasNoCellsAndRoundTrips) {
  CLayer source;
  PaintSample(source);
  vCMemFile file;
  ASSERT_EQ(kResultSuccess, source.WriteVariant(&file));
  const std::vector<uint8_t> variant = Bytes(file);
  const std::vector<ChunkAt> top = ChunksIn(variant, 0, variant.size());
  ASSERT_EQ(3u, top.size());
  EXPECT_EQ(kTagPaintPropertyRecord, top[0].tag);
  EXPECT_EQ(kTagGrainAddress, top[1].tag);
  EXPECT_EQ(kTagPaintProperties, top[2].tag);
  CLayer copy;
  ASSERT_EQ(kResultSuccess, ReadLayer(copy, variant));
  EXPECT_EQ(-0.7f, copy.grainDepth);
  EXPECT_EQ(u"Painted", copy.name);
  EXPECT_EQ(0, copy.GetWidth());
}

TEST_F(PaintLayerRecordTest, RasterCopyOfATextLayerIsAPlainPaintRecord) {
  CLayer plain;
  vCMemFile none;
  ASSERT_EQ(kResultSuccess, plain.WriteRasterCopy(&none, 0, 0, nullptr));
  EXPECT_EQ(0, none.GetLength());

  CLayer text;
  PaintSample(text);
  text.layerType = kLayerTypeText;
  vCMemFile file;
  ASSERT_EQ(kResultSuccess, text.WriteRasterCopy(&file, 0, 0, nullptr));
  const std::vector<uint8_t> written = Bytes(file);
  const std::vector<ChunkAt> top = ChunksIn(written, 0, written.size());
  ASSERT_EQ(3u, top.size());
  EXPECT_EQ(kTagRasterCopyMarker, top[0].tag);
  EXPECT_EQ(kTagPaintLayerRecord, top[1].tag);
  EXPECT_EQ(kTagExtraProperties, top[2].tag);
  CLayer copy;
  const std::vector<uint8_t> record(written.begin() + static_cast<long>(top[1].payload - 12), written.end());
  ASSERT_EQ(kResultSuccess, ReadLayer(copy, record));
  EXPECT_TRUE(Same(Read(text.cells, 100, 100), Read(copy.cells, 100, 100)));
  EXPECT_EQ(kLayerTypePaint, copy.layerType);
}

TEST_F(PaintLayerRecordTest, PerspectiveBlockIsWrittenWhenTheDocumentHasAPlane) {
  backbone_.perspective = true;
  backbone_.perspectiveBlock.corners[2] = Vec2{7.5f, 9.0f};
  backbone_.perspectiveBlock.rect[3] = 12;
  CLayer layer;
  PaintSample(layer);
  const std::vector<uint8_t> written = WriteLayer(layer);
  CLayer copy;
  ASSERT_EQ(kResultSuccess, ReadLayer(copy, written));
  ASSERT_EQ(1, copy.storedBlockPresent);
  EXPECT_EQ((Vec2{7.5f, 9.0f}), copy.storedBlock.corners[2]);
  EXPECT_EQ(12, copy.storedBlock.rect[3]);
}

TEST_F(PaintLayerRecordTest, TruncatedOrCorruptRecordIsRefused) {
  CLayer source;
  PaintSample(source);
  const std::vector<uint8_t> written = WriteLayer(source);
  std::vector<ChunkAt> chunks;
  const ChunkAt* count = Find(written, kTagPlaneCount, &chunks);
  ASSERT_NE(nullptr, count);
  // Cut inside the first plane, inside the last plane, inside the property record.
  for (const size_t cut : {count->payload + 40, written.size() - 700, static_cast<size_t>(30)}) {
    std::vector<uint8_t> truncated(written.begin(), written.begin() + static_cast<long>(cut));
    CLayer copy;
    EXPECT_NE(kResultSuccess, ReadLayer(copy, truncated)) << cut;
  }
  // A plane chunk under another tag, and a plane count beyond five.
  std::vector<uint8_t> retagged = written;
  const uint32_t wrong = 0xFF00308B;
  std::memcpy(retagged.data() + count->payload + 4, &wrong, 4);
  CLayer copy;
  EXPECT_EQ(kResultFileReadWriteError, ReadLayer(copy, retagged));
  std::vector<uint8_t> counted = written;
  const int32_t six = 6;
  std::memcpy(counted.data() + count->payload, &six, 4);
  CLayer other;
  EXPECT_EQ(kResultFileReadWriteError, ReadLayer(other, counted));
}

TEST_F(PaintLayerRecordTest, DamagedRecordsNeverReadOutsideTheirBytes) {
  // A small layer with every kind of chunk, cut at every length and with
  // bytes flipped: each read ends with an answer, never outside the stream.
  CLayer source;
  ASSERT_EQ(kResultSuccess, source.SetSize(20, 12));
  for (int32_t x = 0; x < 20; ++x) Paint(source.cells, x, x % 12, Cell(0xFF000000u | static_cast<uint32_t>(x * 999), 5));
  CImage8 grain(3, 3);
  grain.ClearPixels();
  ASSERT_EQ(kResultSuccess, source.SetGrainImage(&grain));
  source.grainDepth = -0.5f;
  const std::vector<uint8_t> written = WriteLayer(source);
  for (size_t cut = 0; cut < written.size(); ++cut) {
    CLayer copy;
    ReadLayer(copy, std::vector<uint8_t>(written.begin(), written.begin() + static_cast<long>(cut)));
  }
  std::mt19937 random(11);
  for (int32_t round = 0; round < 400; ++round) {
    std::vector<uint8_t> damaged = written;
    for (int32_t flips = 0; flips < 3; ++flips) damaged[random() % damaged.size()] ^= static_cast<uint8_t>(1 + random() % 255);
    CLayer copy;
    ReadLayer(copy, damaged);
  }
}

}  // namespace
