/*
 * Pins the behaviour of CLayerBase from outside: its property record, CopyFrom and the group steps
 * of a merge. The record tests write a layer and read it back into another, or build chunks by
 * hand to feed the reader odd values and sizes. The merge tests run the closing marker's step
 * first and the opening marker's second, passing one destination pointer and one opacity factor
 * through both, because the first step may change them and the second puts them back. The work
 * rows belong to the opening marker, although the closing step is the first to need them.
 */
#include "app/layers/layer_base.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/layers/layer_test_support.h"
#include "framework/core/mem_file.h"
#include "framework/core/tagged_chunks.h"

namespace {

using layer_test::Bytes;
using layer_test::ChunkBytes;
using layer_test::Load;

// The marker lives on the heap and is ended with destroy(1). An opening marker starts out
// pass-through, so a test of a buffered group has to set another blend mode.
CLayerBase* NewMarker(LayerType type, int32_t width = 4) {
  auto* marker = new CLayerBase();
  marker->layerType = type;
  marker->width = width;
  if (IsGroupOpening(type)) marker->blendMode = kLayerBlendPassThrough;
  return marker;
}

// Reads a property record the way the layer readers are called: the whole
// stream is the record's payload.
ResultCode ReadBack(CLayerBase& layer, vCMemFile& file) {
  // Writing leaves the position behind the record, so the read has to start over from 0.
  file.Rewind();
  return layer.ReadProperties(&file, file.GetLength(), nullptr);
}

// Each value set here differs from the default of a fresh layer, so a field lost in writing or
// reading shows up in the copy.
TEST(LayerBaseTest, PropertyRecordRoundTripsEveryField) {
  CLayerBase source;
  source.layerType = kLayerTypeGroupCollapsed;
  source.name = u"Sky and sea";
  source.opacity = 0.25f;
  source.visible = 0;
  source.blendMode = 12;
  source.bumpBlendMode = 2;
  source.preserveTransparency = 1;
  source.extraFlag = 1;
  source.preservePixels = 1;
  source.preservePosition = 1;
  source.lockAll = 1;
  vCMemFile file;
  ASSERT_EQ(kResultSuccess, source.WriteProperties(&file, 0, 0));

  CLayerBase copy;
  // The copy has to be a marker already for the record's type to be taken, and one of another kind
  // for the check to prove it.
  copy.layerType = kLayerTypeGroupExpanded;
  ASSERT_EQ(kResultSuccess, ReadBack(copy, file));
  EXPECT_EQ(u"Sky and sea", copy.name);
  EXPECT_EQ(kLayerTypeGroupCollapsed, copy.layerType);
  EXPECT_EQ(0.25f, copy.opacity);
  EXPECT_EQ(0, copy.visible);
  EXPECT_EQ(12, copy.blendMode);
  EXPECT_EQ(2, copy.bumpBlendMode);
  EXPECT_EQ(1, copy.preserveTransparency);
  EXPECT_EQ(1, copy.extraFlag);
  EXPECT_EQ(1, copy.preservePixels);
  EXPECT_EQ(1, copy.preservePosition);
  EXPECT_EQ(1, copy.lockAll);

  // Written again, the copy gives the same bytes.
  vCMemFile again;
  ASSERT_EQ(kResultSuccess, copy.WriteProperties(&again, 0, 0));
  EXPECT_EQ(Bytes(file), Bytes(again));
}

TEST(LayerBaseTest, OuterTagFollowsTheTypeAndLockFlagsCanBeLeftOut) {
  struct Case {
    LayerType type;
    uint32_t tag;
  };
  for (const Case c : {Case{kLayerTypePaint, 0xFF003302}, Case{kLayerTypeGroupEnd, 0xFF003301},
                       Case{kLayerTypeText, 0xFF003481}, Case{kLayerTypeSticker, 0xFF003481},
                       Case{-1, 0xFF003302}}) {
    CLayerBase layer;
    layer.layerType = c.type;
    vCMemFile file;
    ASSERT_EQ(kResultSuccess, layer.WriteProperties(&file, 0, 0));
    const std::vector<uint8_t> all = Bytes(file);
    uint32_t tag = 0;
    std::memcpy(&tag, all.data(), 4);
    EXPECT_EQ(c.tag, tag) << c.type;
    // A chunk is a 4-byte tag, an 8-byte size and its value, so a flag takes 16 bytes and the lean
    // record is 80 bytes shorter.
    vCMemFile lean;
    ASSERT_EQ(kResultSuccess, layer.WriteProperties(&lean, 0, 1));
    // Five 4-byte chunks fewer.
    EXPECT_EQ(all.size() - 5 * 16, Bytes(lean).size());
  }
}

TEST(LayerBaseTest, LongNamesAreCutAndThePaddedFormKeepsOneSize) {
  CLayerBase layer;
  layer.layerType = kLayerTypePaint;
  layer.name = vCString(std::string(300, 'n').c_str());
  vCMemFile file;
  // The cut changes the layer as well as the record: 300 characters go in, and the layer's own
  // name has 250 afterwards.
  ASSERT_EQ(kResultSuccess, layer.WriteProperties(&file, 0, 0));
  EXPECT_EQ(250, layer.name.GetLength());
  CLayerBase copy;
  ASSERT_EQ(kResultSuccess, ReadBack(copy, file));
  EXPECT_EQ(vCString(std::string(250, 'n').c_str()), copy.name);

  // The undo form gives every name the same room.
  std::vector<size_t> sizes;
  for (const std::string& name : {std::string(), std::string("a"), std::string(250, 'z')}) {
    layer.name = vCString(name.c_str());
    vCMemFile padded;
    ASSERT_EQ(kResultSuccess, layer.WriteVariant(&padded));
    sizes.push_back(Bytes(padded).size());
  }
  for (size_t size : sizes) EXPECT_EQ(sizes[0], size);
}

TEST(LayerBaseTest, OutOfRangeValuesAreClampedNeverRefused) {
  struct Case {
    uint32_t tag;
    int32_t value;
    int32_t blend;
    int32_t bump;
  };
  for (const Case c : {Case{0xFF003201, 40, 27, 0}, Case{0xFF003201, -3, 0, 0}, Case{0xFF003304, 5, 0, 2},
                       Case{0xFF003304, -1, 0, 0}}) {
    vCMemFile file;
    Load(file, ChunkBytes().Chunk(0xFF003302, ChunkBytes().Int32Chunk(c.tag, c.value).bytes).bytes);
    CLayerBase layer;
    // Starting from 5 shows more than the clamp: the two bump cases carry no blend mode chunk, yet
    // 0 is expected, so reading such a record resets the blend mode instead of keeping the old
    // one.
    layer.blendMode = 5;
    ASSERT_EQ(kResultSuccess, ReadBack(layer, file));
    EXPECT_EQ(c.blend, layer.blendMode) << c.value;
    EXPECT_EQ(c.bump, layer.bumpBlendMode) << c.value;
  }
  for (const float opacity : {1.5f, -0.5f}) {
    vCMemFile file;
    Load(file, ChunkBytes().FloatChunk(0xFF003308, opacity).bytes);
    CLayerBase layer;
    ASSERT_EQ(kResultSuccess, ReadBack(layer, file));
    EXPECT_EQ(opacity > 1.0f ? 1.0f : 0.0f, layer.opacity);
  }
  // A marker takes the marker types from its record; a layer made for paint
  // keeps its type whatever the record says.
  for (const int32_t made : {kLayerTypeGroupExpanded, kLayerTypePaint, kLayerTypeSticker}) {
    for (const int32_t type : {0, 4, 5, 3, 2}) {
      vCMemFile file;
      Load(file, ChunkBytes().Int32Chunk(0xFF003303, type).bytes);
      CLayerBase layer;
      layer.layerType = made;
      ASSERT_EQ(kResultSuccess, ReadBack(layer, file));
      // An opening marker that reads 3 becomes a closing marker, and one that reads 4 stays 1; a
      // paint layer that reads 3 stays 0.
      const bool taken = IsGroupMarker(made) && IsGroupMarker(type);
      EXPECT_EQ(taken ? type : made, layer.layerType) << made << " reading " << type;
    }
  }
}

TEST(LayerBaseTest, NameLineEndsAreStripped) {
  vCMemFile file;
  WriteChunkString(&file, 0xFF003300, vCString(u"Trees\t\r\n"));
  CLayerBase layer;
  ASSERT_EQ(kResultSuccess, ReadBack(layer, file));
  EXPECT_EQ(u"Trees", layer.name);

  // A name without its line end stays inside its chunk.
  const std::vector<uint8_t> unended =
      ChunkBytes().Chunk(0xFF003300, {'A', 0, 'b', 0}).Int32Chunk(0xFF003307, 0).bytes;
  vCMemFile second;
  // The name is four bytes with nothing to end it. A reader looking for a line end would run on
  // into the next chunk; visible coming out as 0 shows that this chunk was still found at its
  // proper place.
  Load(second, unended);
  CLayerBase other;
  ASSERT_EQ(kResultSuccess, ReadBack(other, second));
  EXPECT_EQ(u"Ab", other.name);
  EXPECT_EQ(0, other.visible);
}

TEST(LayerBaseTest, ChunksThatDoNotFitAreRefused) {
  // A size past the end of the stream, a negative size, and a header cut short.
  const std::vector<std::vector<uint8_t>> records = {
      ChunkBytes().U32(0xFF003307).U64(100).U32(1).bytes,
      ChunkBytes().U32(0xFF003307).U64(static_cast<uint64_t>(-4)).U32(1).bytes,
      ChunkBytes().Int32Chunk(0xFF003307, 1).U32(0xFF003308).bytes,
  };
  // Two failures are told apart: a size that cannot be right makes the file invalid, while bytes
  // that run out in the middle of a header are a read error.
  const ResultCode expected[] = {kResultInvalidFile, kResultInvalidFile, kResultFileReadWriteError};
  for (size_t i = 0; i < records.size(); ++i) {
    vCMemFile file;
    Load(file, records[i]);
    CLayerBase layer;
    EXPECT_EQ(expected[i], ReadBack(layer, file)) << i;
  }
  // A value chunk too short for its value.
  vCMemFile shortValue;
  Load(shortValue, ChunkBytes().Chunk(0xFF003307, {1, 0}).bytes);
  CLayerBase layer;
  EXPECT_EQ(kResultFileReadWriteError, ReadBack(layer, shortValue));
}

TEST(LayerBaseTest, CopyFromTakesDisplayPropertiesOfTheSameTypeOnly) {
  CLayerBase source;
  source.layerType = kLayerTypeGroupExpanded;
  source.width = 30;
  source.height = 20;
  source.opacity = 0.5f;
  source.lockAll = 1;
  source.name = u"Source";
  CLayerBase target;
  target.layerType = kLayerTypeGroupExpanded;
  ASSERT_EQ(kResultSuccess, target.CopyFrom(&source));
  EXPECT_EQ(30, target.GetWidth());
  EXPECT_EQ(0.5f, target.opacity);
  EXPECT_EQ(1, target.lockAll);
  EXPECT_TRUE(target.name.IsEmpty());
  EXPECT_NE(source.uniqueId, target.uniqueId);

  CLayerBase other;
  other.layerType = kLayerTypeGroupEnd;
  // A marker of another kind is refused before its opacity is copied, so the target still has the
  // default 1.0.
  EXPECT_EQ(kResultBadParameter, other.CopyFrom(&source));
  EXPECT_EQ(1.0f, other.opacity);
}

// ---- group steps of a merge ----

// A list of a group: closing marker at 0, opening marker at 1.
struct GroupList {
  // closing->groupIndex is the list index of the opening marker, which owns the work rows the
  // closing step needs. It has to match the order of the two Add calls.
  explicit GroupList(int32_t mode, float groupOpacity, int32_t groupVisible = 1) {
    closing = NewMarker(kLayerTypeGroupEnd);
    opening = NewMarker(kLayerTypeGroupExpanded);
    opening->blendMode = mode;
    opening->opacity = groupOpacity;
    opening->visible = groupVisible;
    closing->groupIndex = 1;
    layers.Add(closing);
    layers.Add(opening);
  }
  ~GroupList() {
    closing->destroy(1);
    opening->destroy(1);
  }
  vCArray<CLayerBase*> layers;
  CLayerBase* closing;
  CLayerBase* opening;
};

TEST(LayerBaseTest, PassThroughGroupScalesTheFactorAndRestoresIt) {
  GroupList group(kLayerBlendPassThrough, 0.5f);
  CPixel row[4] = {};
  CPixel* destination = row;
  float factor = 1.0f;
  // The closing step multiplies the factor by the group's opacity, 1.0 * 0.5, and leaves the
  // destination alone: members paint straight into the row below.
  ASSERT_EQ(kResultSuccess, group.closing->CompositeGroupRow(group.layers, 0, 4, 0, &destination, &factor));
  EXPECT_EQ(row, destination);
  // A member of opacity 0.5 inside is composited with 0.25.
  EXPECT_EQ(0.5f, factor);
  EXPECT_EQ(0.25f, 0.5f * factor);
  // The opening step puts back the factor from before the group, so entries above the group are
  // not dimmed by it.
  ASSERT_EQ(kResultSuccess, group.opening->CompositeGroupRow(group.layers, 1, 4, 0, &destination, &factor));
  EXPECT_EQ(1.0f, factor);
}

TEST(LayerBaseTest, BufferedGroupBlendsItsClearedBufferOnce) {
  GroupList group(1, 1.0f);
  CPixel row[4] = {0xFF102030, 0xFF102030, 0xFF102030, 0xFF102030};
  CPixel* destination = row;
  float factor = 1.0f;
  ASSERT_EQ(kResultSuccess, group.closing->CompositeGroupRow(group.layers, 0, 4, 0, &destination, &factor));
  ASSERT_NE(row, destination);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(0u, destination[i]);
  // A member paints two pixels of the buffer.
  destination[1] = 0xFF808080;
  destination[2] = 0xFF404040;
  // The whole buffer is blended into the saved row in one go. Pixels 0 and 3 were left
  // transparent, and a transparent source returns the destination, so they keep their colour.
  ASSERT_EQ(kResultSuccess, group.opening->CompositeGroupRow(group.layers, 1, 4, 0, &destination, &factor));
  EXPECT_EQ(row, destination);
  const LayerBlendFunction blend = GetBlendFunction(1, 2);
  EXPECT_EQ(0xFF102030u, row[0]);
  EXPECT_EQ(blend(0xFF102030, 0xFF808080, &ProgramGammaTable), row[1]);
  EXPECT_EQ(blend(0xFF102030, 0xFF404040, &ProgramGammaTable), row[2]);
  EXPECT_EQ(0xFF102030u, row[3]);
}

TEST(LayerBaseTest, HiddenBufferedGroupLeavesTheRowUnchanged) {
  GroupList group(1, 1.0f, 0);
  CPixel row[2] = {0xFF000000, 0xFF000000};
  CPixel* destination = row;
  float factor = 1.0f;
  // A hidden group still runs both steps, so the destination is handed back as usual; what the
  // members painted is dropped at the end.
  ASSERT_EQ(kResultSuccess, group.closing->CompositeGroupRow(group.layers, 0, 2, 0, &destination, &factor));
  destination[0] = 0xFFFFFFFF;
  ASSERT_EQ(kResultSuccess, group.opening->CompositeGroupRow(group.layers, 1, 2, 0, &destination, &factor));
  EXPECT_EQ(row, destination);
  EXPECT_EQ(0xFF000000u, row[0]);
}

TEST(LayerBaseTest, PixelStepUsesItsOwnSlotAndTheCallersFunction) {
  GroupList group(1, 1.0f);
  CPixel under = 0xFF000000;
  CPixel* pixel = &under;
  float factor = 1.0f;
  ASSERT_EQ(kResultSuccess, group.closing->CompositeGroupPixel(3, group.layers, 0, &pixel, &factor, nullptr));
  ASSERT_NE(&under, pixel);
  EXPECT_EQ(group.opening->GetRowBuffer(3), pixel);
  *pixel = 0x80FFFFFF;
  LayerBlendFunction function = CopySource;
  // The group's own mode 1 would give opaque black here, the smaller of 0x00 and 0xFF in each
  // channel. Getting 0x80FFFFFF, alpha included, shows that CopySource was used.
  ASSERT_EQ(kResultSuccess, group.opening->CompositeGroupPixel(3, group.layers, 1, &pixel, &factor, &function));
  EXPECT_EQ(&under, pixel);
  EXPECT_EQ(0x80FFFFFFu, under);
}

TEST(LayerBaseTest, WorkRowsAreNeverSharedBetweenSlots) {
  CLayerBase* marker = NewMarker(kLayerTypeGroupExpanded, 16);
  CPixel* first = marker->GetRowBuffer(0);
  // The highest slot asked for is 2, hence the count of 3 below.
  CPixel* third = marker->GetRowBuffer(2);
  ASSERT_NE(nullptr, first);
  ASSERT_NE(nullptr, third);
  EXPECT_NE(first, third);
  EXPECT_NE(first, marker->GetRowBuffer(1));
  EXPECT_EQ(3, marker->GetRowBufferCount());
  // A slot outside the array is not another slot's row.
  EXPECT_EQ(nullptr, marker->GetRowBuffer(-1));
  // A refused slot gives the same result as a failed allocation, so a caller has one case to
  // handle: do not composite the band.
  EXPECT_EQ(kResultOutOfMemory, marker->SetSavedRow(first, -1));
  marker->FreeGroupRowBuffers();
  EXPECT_EQ(0, marker->GetRowBufferCount());
  marker->destroy(1);
}

TEST(LayerBaseTest, BandWithoutAWorkRowFailsInsteadOfSharingOne) {
  // Rows of 2^30 pixels cannot be had.
  GroupList group(1, 1.0f);
  group.opening->width = 1 << 30;
  EXPECT_EQ(kResultOutOfMemory, group.opening->EnsureGroupRowBuffers(0));
  EXPECT_EQ(nullptr, group.opening->GetRowBuffer(0));
  CPixel row[4] = {};
  CPixel* destination = row;
  float factor = 1.0f;
  // On failure the pointer and its row must stay as they were, or the caller would go on with an
  // address that is not its row.
  EXPECT_EQ(kResultOutOfMemory, group.closing->CompositeGroupRow(group.layers, 0, 4, 0, &destination, &factor));
  EXPECT_EQ(row, destination);
  CPixel* pixel = row;
  EXPECT_EQ(kResultOutOfMemory, group.closing->CompositeGroupPixel(1, group.layers, 0, &pixel, &factor, nullptr));
  EXPECT_EQ(row, pixel);
}

TEST(LayerBaseTest, OpeningMarkerWithoutItsClosingStepIsRefused) {
  GroupList group(1, 1.0f);
  CPixel row[2] = {};
  CPixel* destination = row;
  float factor = 1.0f;
  // Without the closing step there is no saved row to blend into or return to, so the opening step
  // fails and leaves the destination pointer as it was.
  EXPECT_EQ(kResultInvalidObject, group.opening->CompositeGroupRow(group.layers, 1, 2, 0, &destination, &factor));
  EXPECT_EQ(row, destination);
  // Rows wider than the group's work row are refused, not overrun.
  EXPECT_EQ(kResultBadParameter, group.closing->CompositeGroupRow(group.layers, 0, 5, 0, &destination, &factor));
}

}  // namespace
