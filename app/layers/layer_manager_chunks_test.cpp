/*
 * Checks the layer manager's chunk and the surface settings record inside it by writing them to
 * memory files, reading them back and comparing fields, child order and bytes. Valid input comes
 * from WriteChunks or Write, while odd and damaged input is put together by hand with ChunkBytes,
 * so the reader is also tested on data the writer does not produce. The manager tests share a
 * fixture with a 100 by 80 canvas, whose size decides where a grain without a stored offset is
 * centred. The record tests need no manager and call SurfaceSettings directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "app/layers/layer_manager.h"
#include "app/layers/layer_test_support.h"
#include "framework/core/file_types.h"
#include "framework/core/mem_file.h"
#include "framework/core/tagged_chunks.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/image_format_dispatch.h"

namespace {

using layer_test::Bytes;
using layer_test::ChunkBytes;
using layer_test::FakeCanvas;
using layer_test::Load;
using layer_test::Text;

// Lists the tags of the direct children. A header is a 4-byte tag and an 8-byte size, so the first
// child starts at 12 and the next one 12 plus the child's size further on. Child sizes are taken
// as they stand, so pass only well-formed chunks.
std::vector<uint32_t> ChildTags(const std::vector<uint8_t>& bytes) {
  std::vector<uint32_t> tags;
  uint64_t size = 0;
  std::memcpy(&size, bytes.data() + 4, 8);
  size_t at = 12;
  while (at + 12 <= 12 + size) {
    uint32_t tag = 0;
    uint64_t child = 0;
    std::memcpy(&tag, bytes.data() + at, 4);
    std::memcpy(&child, bytes.data() + at + 4, 8);
    tags.push_back(tag);
    at += 12 + child;
  }
  return tags;
}

class LayerManagerChunksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(kResultSuccess, BuildCodecTypeLists());
    manager_.SetCanvas(&canvas_);
  }
  // The load scale is set through a free function and outlives the fixture, so it goes back to 1
  // here. Otherwise a later test would read its scale and offset multiplied by the last case's
  // factor.
  void TearDown() override { SetPaintingLoadScale(1.0f); }

  std::vector<uint8_t> Written(CLayerManager& manager) {
    vCMemFile file;
    EXPECT_EQ(kResultSuccess, manager.WriteChunks(&file, 0));
    return Bytes(file);
  }
  ResultCode ReadInto(CLayerManager& manager, const std::vector<uint8_t>& bytes) {
    vCMemFile file;
    Load(file, bytes);
    return manager.ReadChunks(&file);
  }

  FakeCanvas canvas_{100, 80};
  CLayerManager manager_;
};

// The five paper floats all differ, so two swapped tags would be noticed. The scale comes back as
// exactly 0.5 only because the load scale is 1 here.
TEST_F(LayerManagerChunksTest, PaperAndSurfaceRoundTrip) {
  CImage8 grain(64, 64);
  grain.ClearPixels();
  grain.GetPixels()[3] = 90;
  ASSERT_EQ(kResultSuccess, manager_.SetDefaultPaperImage(&grain));
  manager_.paperColour = 0xFF102030;
  manager_.paperShine = 0.6f;
  manager_.paperReflect = 0.1f;
  manager_.paperOpacity = 0.8f;
  manager_.paperDepth = 0.3f;
  manager_.paperScale = 0.5f;
  manager_.paperFlag = 3;
  manager_.grainOffset = Vec2{5.0f, 6.0f};
  manager_.paperName = u"C:\\Papers\\linen.png";
  CImage surface(12, 10);
  SurfaceSettings settings;
  settings.image = &surface;
  settings.scale = 0.75f;
  settings.offsetX = 2.0f;
  settings.opacity = 0.5f;
  ASSERT_EQ(kResultSuccess, manager_.SurfaceSettingsIO(&settings, 1, 1));
  const std::vector<uint8_t> written = Written(manager_);
  // The order is that of the calls in WriteChunks and is part of what is checked: adding or moving
  // a child there means changing this list.
  const std::vector<uint32_t> expected = {kTagPaperGrain,   kTagPaperColour, kTagPaperShine, kTagPaperReflect,
                                          kTagPaperOpacity, kTagPaperDepth,  kTagPaperScale, kTagPaperFlag,
                                          kTagSurfaceSettings, kTagGrainOffset, kTagPaperName};
  EXPECT_EQ(expected, ChildTags(written));

  FakeCanvas canvas{100, 80};
  CLayerManager copy;
  copy.SetCanvas(&canvas);
  ASSERT_EQ(kResultSuccess, ReadInto(copy, written));
  ASSERT_NE(nullptr, copy.paperGrain);
  EXPECT_EQ(90, copy.paperGrain->GetPixels()[3]);
  EXPECT_EQ(0xFF102030u, copy.paperColour);
  EXPECT_EQ(0.6f, copy.paperShine);
  EXPECT_EQ(0.1f, copy.paperReflect);
  EXPECT_EQ(0.8f, copy.paperOpacity);
  EXPECT_EQ(0.3f, copy.paperDepth);
  EXPECT_EQ(0.5f, copy.paperScale);
  EXPECT_EQ(3, copy.paperFlag);
  EXPECT_EQ((Vec2{5.0f, 6.0f}), copy.grainOffset);
  EXPECT_EQ("C:\\Papers\\linen.png", Text(copy.paperName));
  ASSERT_NE(nullptr, copy.GetSurfaceSettings().image);
  EXPECT_EQ(12, copy.GetSurfaceSettings().image->GetWidth());
  EXPECT_FLOAT_EQ(0.75f, copy.GetSurfaceSettings().scale);
  EXPECT_EQ(2.0f, copy.GetSurfaceSettings().offsetX);
  EXPECT_EQ(0.5f, copy.GetSurfaceSettings().opacity);
  // Writing the copy has to give the same bytes again, which also catches a value that the field
  // checks above do not look at.
  EXPECT_EQ(written, Written(copy));
}

TEST_F(LayerManagerChunksTest, NoGrainWritesNoGrainAndTheOffsetIsCentredOnlyWithOne) {
  const std::vector<uint8_t> written = Written(manager_);
  const std::vector<uint32_t> tags = ChildTags(written);
  EXPECT_EQ(kTagPaperColour, tags.front());
  CLayerManager copy;
  copy.SetCanvas(&canvas_);
  ASSERT_EQ(kResultSuccess, ReadInto(copy, written));
  EXPECT_EQ(nullptr, copy.paperGrain);

  // A 64 x 64 grain on the 100 x 80 canvas without a stored offset.
  CImage8 grain(64, 64);
  grain.ClearPixels();
  vCMemFile png;
  ASSERT_EQ(kResultSuccess, WriteChunkImage(&png, kTagPaperGrain, &grain, vCString(u"PNG")));
  const std::vector<uint8_t> chunk =
      ChunkBytes().Chunk(kTagLayerManager, ChunkBytes().Raw(Bytes(png)).Int32Chunk(kTagPaperFlag, 1).bytes).bytes;
  ASSERT_EQ(kResultSuccess, ReadInto(copy, chunk));
  // Across, (64 - 100) / 2 is -18 and wraps to 46; down, (64 - 80) / 2 is -8 and wraps to 56.
  EXPECT_EQ((Vec2{46.0f, 56.0f}), copy.grainOffset);
}

TEST_F(LayerManagerChunksTest, ScaleSettingFollowsTheLoadScale) {
  struct Case {
    float setting;
    float loadScale;
    float expected;
  };
  // The first case shows that the load scale acts under the curve: 0.5 at 2 gives sqrt(0.5), about
  // 0.707. The second checks that a load scale of 1 leaves the setting alone, the third that zero
  // stays zero.
  const Case cases[] = {{0.5f, 2.0f, std::sqrt(0.5f)}, {0.2f, 1.0f, 0.2f}, {0.0f, 0.5f, 0.0f}};
  for (const Case& c : cases) {
    SetPaintingLoadScale(c.loadScale);
    const std::vector<uint8_t> chunk = ChunkBytes()
                                           .Chunk(kTagLayerManager, ChunkBytes()
                                                                        .FloatChunk(kTagPaperScale, c.setting)
                                                                        .Chunk(kTagGrainOffset, ChunkBytes().F32(3).F32(4).bytes)
                                                                        .bytes)
                                           .bytes;
    CLayerManager manager;
    ASSERT_EQ(kResultSuccess, ReadInto(manager, chunk));
    EXPECT_NEAR(c.expected, manager.paperScale, 1e-6) << c.setting << " x " << c.loadScale;
    // The offset scales in a straight line, unlike the setting: 3 and 4 at load scale 2 become 6
    // and 8.
    EXPECT_EQ((Vec2{3.0f * c.loadScale, 4.0f * c.loadScale}), manager.grainOffset);
  }
}

TEST_F(LayerManagerChunksTest, PaperNameLosesItsLineEnd) {
  vCMemFile name;
  ASSERT_EQ(kResultSuccess, WriteChunkString(&name, kTagPaperName, vCString(u" rough.png\r\n")));
  // The flag follows the name, so reading 2 from it shows that the loop found the next child where
  // the name's size puts it.
  const std::vector<uint8_t> chunk =
      ChunkBytes().Chunk(kTagLayerManager, ChunkBytes().Raw(Bytes(name)).Int32Chunk(kTagPaperFlag, 2).bytes).bytes;
  ASSERT_EQ(kResultSuccess, ReadInto(manager_, chunk));
  EXPECT_EQ("rough.png", Text(manager_.paperName));
  EXPECT_EQ(2, manager_.paperFlag);
}

// The first refused chunk has a payload of 16 bytes, 12 of header and 4 of value; the second
// claims 500 with 32 behind it. The colour set here must survive both.
TEST_F(LayerManagerChunksTest, MalformedChunksAreRefused) {
  manager_.paperColour = 0xFF0000FF;
  // Shorter than 20 bytes, and claiming more than the stream holds: nothing read.
  const std::vector<std::vector<uint8_t>> refused = {
      ChunkBytes().Chunk(kTagLayerManager, ChunkBytes().Int32Chunk(kTagPaperColour, 1).bytes).bytes,
      ChunkBytes().U32(kTagLayerManager).U64(500).Int32Chunk(kTagPaperColour, 1).Int32Chunk(kTagPaperFlag, 1).bytes,
  };
  for (const std::vector<uint8_t>& bytes : refused) {
    EXPECT_EQ(kResultFileReadWriteError, ReadInto(manager_, bytes));
    EXPECT_EQ(0xFF0000FFu, manager_.paperColour);
  }
  // A child overrunning the chunk: what came before it stays, the stream
  // stands after the chunk.
  const std::vector<uint8_t> payload = ChunkBytes()
                                           .Int32Chunk(kTagPaperColour, 0x11223344)
                                           .U32(kTagPaperFlag)
                                           .U64(400)
                                           .U32(1)
                                           .U32(2)
                                           .bytes;
  // The payload is 36 bytes: 16 for the colour child, then a 12-byte header claiming 400 with 8
  // left. The stream must end at 12 + 36 = 48, just before the extra word added here.
  std::vector<uint8_t> bytes = ChunkBytes().Chunk(kTagLayerManager, payload).U32(0xABCDEF01).bytes;
  vCMemFile file;
  Load(file, bytes);
  EXPECT_EQ(kResultFileReadWriteError, manager_.ReadChunks(&file));
  EXPECT_EQ(0x11223344u, manager_.paperColour);
  EXPECT_EQ(static_cast<int64_t>(12 + payload.size()), file.GetPosition());
}

TEST_F(LayerManagerChunksTest, DamagedChunksNeverReadOutsideTheirBytes) {
  CImage8 grain(5, 5);
  grain.ClearPixels();
  ASSERT_EQ(kResultSuccess, manager_.SetDefaultPaperImage(&grain));
  CImage surface(4, 4);
  SurfaceSettings settings;
  settings.image = &surface;
  ASSERT_EQ(kResultSuccess, manager_.SurfaceSettingsIO(&settings, 1, 1));
  manager_.paperName = u"name";
  const std::vector<uint8_t> written = Written(manager_);
  // Each length from 0 to one byte short is tried. The results are not compared, since a damaged
  // chunk may still be partly readable; the test is about getting through without a crash, and
  // says more under a memory checker.
  for (size_t cut = 0; cut < written.size(); ++cut) {
    CLayerManager copy;
    ReadInto(copy, std::vector<uint8_t>(written.begin(), written.begin() + static_cast<long>(cut)));
  }
  // The constant seed makes a failing round repeatable.
  std::mt19937 random(5);
  for (int32_t round = 0; round < 300; ++round) {
    std::vector<uint8_t> damaged = written;
    // The XOR value lies in 1 to 255, never 0, so each flip really alters the byte it picks.
    for (int32_t flips = 0; flips < 3; ++flips) damaged[random() % damaged.size()] ^= static_cast<uint8_t>(1 + random() % 255);
    CLayerManager copy;
    ReadInto(copy, damaged);
  }
}

// ---- the surface settings record ----

std::vector<uint8_t> SurfaceChunk(const std::vector<uint8_t>& children) {
  return ChunkBytes().Chunk(kTagSurfaceSettings, children).bytes;
}

// Steps over the record's 12-byte header first, because Read expects the stream at the first child
// and the payload size as an argument. The manager's loop hands the record over in the same state.
ResultCode ReadSurface(SurfaceSettings& settings, const std::vector<uint8_t>& bytes) {
  vCMemFile file;
  Load(file, bytes);
  uint32_t tag = 0;
  int64_t size = 0;
  file.ReadUInt32(tag);
  file.ReadInt64(size);
  return settings.Read(&file, size);
}

TEST(SurfaceSettingsRecordTest, WrittenWithoutItsImageReadsBackWithout) {
  CImage image(3, 3);
  SurfaceSettings source;
  source.image = &image;
  source.scale = 0.25f;
  source.offsetX = -4.0f;
  source.offsetY = 9.0f;
  source.opacity = 0.6f;
  vCMemFile file;
  // The 0 leaves the image out although source has one, while the numbers are still written.
  ASSERT_EQ(kResultSuccess, source.Write(&file, 0));
  SurfaceSettings copy;
  ASSERT_EQ(kResultSuccess, ReadSurface(copy, Bytes(file)));
  EXPECT_EQ(nullptr, copy.image);
  EXPECT_FLOAT_EQ(0.25f, copy.scale);
  EXPECT_EQ(-4.0f, copy.offsetX);
  EXPECT_EQ(9.0f, copy.offsetY);
  EXPECT_EQ(0.6f, copy.opacity);
}

TEST(SurfaceSettingsRecordTest, ValuesOutOfRangeAreClamped) {
  struct Case {
    float scale;
    float opacity;
    float expectedScale;
    float expectedOpacity;
  };
  // The expected value for 20 is what 10 gives after going through the curve and back, so it
  // carries the same rounding as the value read.
  const float clampedHigh = InverseQuadraticScaleCurve(QuadraticScaleCurve(10.0f));
  const Case cases[] = {{0.0f, 1.5f, 0.01f, 1.0f}, {20.0f, -2.0f, clampedHigh, 0.0f}};
  for (const Case& c : cases) {
    SurfaceSettings settings;
    ASSERT_EQ(kResultSuccess, ReadSurface(settings, SurfaceChunk(ChunkBytes()
                                                                    .FloatChunk(kTagSurfaceScale, c.scale)
                                                                    .FloatChunk(kTagSurfaceOpacity, c.opacity)
                                                                    .bytes)));
    EXPECT_NEAR(c.expectedScale, settings.scale, 1e-5) << c.scale;
    EXPECT_EQ(c.expectedOpacity, settings.opacity) << c.opacity;
  }
}

TEST(SurfaceSettingsRecordTest, ShortOrOverrunningContainersAreRefused) {
  SurfaceSettings settings;
  settings.opacity = 0.3f;
  // Four bytes cannot hold even one child header.
  EXPECT_EQ(kResultFileReadWriteError, ReadSurface(settings, SurfaceChunk(ChunkBytes().U32(1).bytes)));
  // An undecodable image is no error and leaves none.
  EXPECT_EQ(kResultSuccess, ReadSurface(settings, SurfaceChunk(ChunkBytes()
                                                                   .Chunk(kTagSurfaceImage, {9, 9, 9, 9})
                                                                   .FloatChunk(kTagSurfaceOpacity, 0.9f)
                                                                   .bytes)));
  EXPECT_EQ(nullptr, settings.image);
  EXPECT_EQ(0.9f, settings.opacity);
  // The scale child claims 99 bytes with 4 left. The opacity before it has been read by then and
  // stays, though the call reports an error.
  const std::vector<uint8_t> overrun =
      SurfaceChunk(ChunkBytes().FloatChunk(kTagSurfaceOpacity, 0.1f).U32(kTagSurfaceScale).U64(99).U32(0).bytes);
  EXPECT_EQ(kResultFileReadWriteError, ReadSurface(settings, overrun));
  EXPECT_EQ(0.1f, settings.opacity);
}

}  // namespace
