// The vector map events: a committed warp written and played back whole, the
// fields held to their ranges, and maps whose bytes do not hold what their
// sizes claim refused before they reach the warp tool or the backbone.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/document/script_event_test_support.h"
#include "app/document/script_manager.h"

namespace {

using script_test::DataLines;
using script_test::kFirstEventPrefix;

// What the block ends hand on, copied.
class VectorMapManager : public CScriptManager {
 public:
  // Holds copies, because UseVectorMap deletes its record once the apply step succeeds. The member
  // order matters: ApplyWarpForScript fills this by position, with hardness before brushSize.
  struct Warp {
    int32_t layer, width, height;
    float move, swirl, expand, hardness, brushSize;
    std::vector<uint8_t> bytes;
  };
  // Stands in for the step that selects the warp tool, so the parsing and size checks of
  // UseVectorMap run as they are, with no tool needed.
  ResultCode ApplyWarpForScript(WarpVectorRecord* record) override {
    warps.push_back({record->layerIndex, record->mapWidth, record->mapHeight, record->move, record->swirl,
                     record->expand, record->hardness, record->brushSize,
                     std::vector<uint8_t>(record->vectorMap.data, record->vectorMap.data + record->vectorMap.size)});
    return warpAnswer;
  }
  ResultCode ApplyNavierStokesForScript(ScriptVectorMapRecord* record) override {
    // The record turns into a Flow through the converting constructor, which is why that one is
    // not explicit.
    flows.push_back(*record);
    return kResultSuccess;
  }
  struct Flow {
    // Keeps the byte count and not the bytes, so the flow tests can check how much arrived but not
    // what.
    Flow(const ScriptVectorMapRecord& r)  // NOLINT(google-explicit-constructor)
        : layer(r.layerIndex), mode(r.brushMode), width(r.width), height(r.height), force(r.force),
          viscosity(r.viscosity), brushSize(r.brushSize), bytes(r.bytes.count) {}
    int32_t layer, mode, width, height;
    float force, viscosity, brushSize;
    int32_t bytes;
  };
  std::vector<Warp> warps;
  std::vector<Flow> flows;
  // Set to a failure to act out a tool that refuses the map; UseVectorMap then returns this value
  // and keeps the record.
  ResultCode warpAnswer = kResultSuccess;
};

// Lowest byte first, the order Int32At reads back: 130 becomes 130, 0, 0, 0. The shift is done on
// the unsigned value, so a negative number gives its plain bit pattern.
void PutInt32(std::vector<uint8_t>& bytes, int32_t value) {
  for (int32_t i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
}

// The warp tool's stored map of that size: the tiles of the marks given,
// each present tile's vectors counting up from its index.
std::vector<uint8_t> StoredWarpMap(int32_t width, int32_t height, const std::vector<uint8_t>& marks) {
  std::vector<uint8_t> bytes;
  PutInt32(bytes, width);
  PutInt32(bytes, height);
  PutInt32(bytes, 128);
  PutInt32(bytes, 128);
  // The count comes from the marks and not from the size, so the caller must pass one mark for
  // each tile the size needs, or HoldsWarpMap refuses the map.
  PutInt32(bytes, static_cast<int32_t>(marks.size()));
  bytes.insert(bytes.end(), marks.begin(), marks.end());
  for (size_t tile = 0; tile < marks.size(); ++tile) {
    if (marks[tile] == 0) continue;
    // A present tile takes 128 * 128 * 8 = 131072 bytes. Starting at the tile's index makes the
    // same offset differ between neighbouring tiles. With two marks, one of them set, the whole
    // map is 20 + 2 + 131072 = 131094 bytes.
    for (int32_t i = 0; i < 128 * 128 * 8; ++i) bytes.push_back(static_cast<uint8_t>(tile + i));
  }
  return bytes;
}

class VectorMapEventsTest : public script_test::CommandEventFixture {
 protected:
  VectorMapEventsTest() : CommandEventFixture("vector-map-events") {}
};

TEST_F(VectorMapEventsTest, ACommittedWarpIsWrittenAndPlayedBackWhole) {
  // 130 x 10: two tiles across, the second one touched.
  const std::vector<uint8_t> map = StoredWarpMap(130, 10, {0, 255});
  // Move, swirl, expand, brush size and hardness are left at the record's defaults, which the
  // expected event line below spells out; changing a default changes that line.
  WarpVectorRecord record;
  record.layerIndex = 2;
  record.mapWidth = 130;
  record.mapHeight = 10;
  ASSERT_TRUE(record.vectorMap.SetSize(static_cast<int32_t>(map.size()), 0));
  std::memcpy(record.vectorMap.data, map.data(), map.size());

  CScriptManager recorder;
  ASSERT_EQ(recorder.StartRecording(0), kResultSuccess);
  ASSERT_EQ(recorder.WriteWarpVector(record), kResultSuccess);
  const std::vector<std::u16string> lines = script_test::RecordedEventLines(recorder);
  // The event line, the data at 200 bytes a line rounded up, and the closing line: 131094 bytes
  // need 656 data lines, so 658 in all.
  ASSERT_EQ(lines.size(), 1 + (map.size() + 199) / 200 + 1);
  EXPECT_EQ(lines.front(), std::u16string(kFirstEventPrefix) +
                               u"WarpVector\tIdx: 2\tMove: 0.5\tSwirl: 0\tExpand: 0\tBrushSize: 40\tHardness: 0.5"
                               u"\tVectorMapSize: (130, 10)\tVector Map: {");
  EXPECT_EQ(lines.back(), u"    }    // End of vector map binary data.");
  EXPECT_EQ(recorder.ResetSession(), kResultSuccess);

  // A separate manager plays the lines, so nothing but the text can carry the warp across.
  VectorMapManager player;
  const std::vector<ResultCode> results = PlayScriptLines(player, lines);
  EXPECT_EQ(results, (std::vector<ResultCode>{kResultSuccess, kResultSuccess}));
  ASSERT_EQ(player.warps.size(), 1u);
  EXPECT_EQ(player.warps[0].layer, 2);
  EXPECT_EQ(player.warps[0].width, 130);
  EXPECT_EQ(player.warps[0].height, 10);
  EXPECT_TRUE(player.warps[0].bytes == map) << "the map reaches the warp tool byte for byte";
  EXPECT_EQ(player.pending.warpMap, nullptr) << "an applied warp is not kept";
}

TEST_F(VectorMapEventsTest, PlayedFieldsAreHeldToTheirRanges) {
  VectorMapManager player;
  ASSERT_EQ(PlayEvent(player, u"CommandID: WarpVector\tIdx: -1\tMove: 2\tSwirl: -3\tExpand: 0.25\tBrushSize: 1"
                              u"\tHardness: 7\tVectorMapSize: (200000, -5)"),
            kResultSuccess);
  // This points into the player's own pending record. The next WarpVector event deletes it, so
  // every check through it has to come before that event is played.
  const WarpVectorRecord* warp = player.pending.warpMap;
  ASSERT_NE(warp, nullptr) << "without its map the record waits";
  EXPECT_EQ(warp->layerIndex, -1);
  EXPECT_FLOAT_EQ(warp->move, 1.0f);
  EXPECT_FLOAT_EQ(warp->swirl, -1.0f);
  EXPECT_FLOAT_EQ(warp->expand, 0.25f);
  EXPECT_FLOAT_EQ(warp->brushSize, 4.0f);
  EXPECT_FLOAT_EQ(warp->hardness, 1.0f);
  // 200000 is cut to the largest side a map may have and -5 is raised to 0. Neither fails the
  // event, since sizes are judged when the block ends.
  EXPECT_EQ(warp->mapWidth, 100000);
  EXPECT_EQ(warp->mapHeight, 0);
  ASSERT_EQ(PlayEvent(player, u"CommandID: WarpVector\tBrushSize: 300"), kResultSuccess);
  ASSERT_NE(player.pending.warpMap, nullptr);
  EXPECT_FLOAT_EQ(player.pending.warpMap->brushSize, 250.0f) << "a second event replaces the first";
  // The second event names no size, so 0 shows that a new record was made and the old width did
  // not linger.
  EXPECT_EQ(player.pending.warpMap->mapWidth, 0);

  // Flow events have their own pending slot and leave the waiting warp alone.
  ASSERT_EQ(PlayEvent(player, u"CommandID: NavierStokesVector\tIdx: 3\tForce: 4\tViscosity: -1\tBrushMode: 9"
                              u"\tBrushSize: 100"),
            kResultSuccess);
  const ScriptVectorMapRecord* flow = player.pending.vectorMap;
  ASSERT_NE(flow, nullptr);
  EXPECT_EQ(flow->layerIndex, 3);
  EXPECT_FLOAT_EQ(flow->force, 1.0f);
  EXPECT_FLOAT_EQ(flow->viscosity, 0.0f);
  EXPECT_EQ(flow->brushMode, 6);
  EXPECT_FLOAT_EQ(flow->brushSize, 100.0f);
  ASSERT_EQ(PlayEvent(player, u"CommandID: NavierStokesVector\tBrushMode: -2"), kResultSuccess);
  EXPECT_EQ(player.pending.vectorMap->brushMode, 0);

  // The key is present but no brace directly follows it, which is an error, unlike an absent key,
  // where the event succeeds and the record waits.
  EXPECT_EQ(PlayEvent(player, u"CommandID: WarpVector\tVector Map: ("), kResultBadParameter);
  EXPECT_EQ(PlayEvent(player, u"CommandID: NavierStokesVector\tVector Map: x {"), kResultBadParameter);
}

TEST_F(VectorMapEventsTest, AWarpMapItsBytesDoNotHoldIsRefused) {
  const std::vector<uint8_t> whole = StoredWarpMap(130, 10, {255, 0});
  std::vector<uint8_t> cut = whole;
  // One byte less than the 131094 that the head, the two marks and the one present tile call for.
  cut.resize(cut.size() - 1);
  std::vector<uint8_t> manyTiles = StoredWarpMap(130, 10, {255, 0});
  // Byte 16 is the low byte of the tile count, after four numbers of four bytes each.
  manyTiles[16] = 3;  // three tiles claimed for a map of two
  struct Case {
    const char* what;
    std::u16string size;
    std::vector<uint8_t> bytes;
    ResultCode result;
  };
  // The order of the checks decides the answer: a side of 0 is turned down with kResultOutOfMemory
  // before the bytes are looked at, and all else that does not fit gives kResultBadParameter. The
  // 19 byte case is one short of the 20 byte head.
  const Case cases[] = {
      {"the whole map", u"(130, 10)", whole, kResultSuccess},
      {"a size of nothing", u"(0, 0)", whole, kResultOutOfMemory},
      {"a side of nothing", u"(130, 0)", whole, kResultOutOfMemory},
      {"a negative side, held to 0", u"(-130, 10)", whole, kResultOutOfMemory},
      {"another size than the map's", u"(131, 10)", whole, kResultBadParameter},
      {"a tile cut short", u"(130, 10)", cut, kResultBadParameter},
      {"more tiles than the size has", u"(130, 10)", manyTiles, kResultBadParameter},
      {"less than the map's head", u"(130, 10)", std::vector<uint8_t>(whole.begin(), whole.begin() + 19),
       kResultBadParameter},
      {"no bytes", u"(130, 10)", {}, kResultBadParameter},
  };
  for (const Case& c : cases) {
    // A new player for each case, because a refused record stays pending and would otherwise be
    // carried into the next one.
    VectorMapManager player;
    ASSERT_EQ(PlayEvent(player, u"CommandID: WarpVector\tVectorMapSize: " + c.size + u"\tVector Map: {"),
              kResultSuccess)
        << c.what;
    EXPECT_EQ(PlayDataBlock(player, DataLines(c.bytes)), c.result) << c.what;
    EXPECT_EQ(player.warps.size(), c.result == kResultSuccess ? 1u : 0u) << c.what;
  }

  // A block whose event was not read, and an answer of the warp tool.
  VectorMapManager player;
  // Names the block by hand, as if it had been opened, while no record is pending. The text must
  // match the name the warp event opens its block with, and this has to run before the event below
  // creates a record.
  player.dataName = vCString(u"Warp Vector Map");
  EXPECT_EQ(PlayDataBlock(player, DataLines(whole)), kResultBadParameter);
  // The map itself is whole and passes the size checks, so the failure expected below can come
  // only from this answer.
  player.warpAnswer = kResultBadParameter;
  ASSERT_EQ(PlayEvent(player, u"CommandID: WarpVector\tVectorMapSize: (130, 10)\tVector Map: {"), kResultSuccess);
  EXPECT_EQ(PlayDataBlock(player, DataLines(whole)), kResultBadParameter);
  EXPECT_NE(player.pending.warpMap, nullptr) << "a refused warp stays pending";
}

TEST_F(VectorMapEventsTest, AFlowMapMustHoldEightBytesACell) {
  struct Case {
    const char* what;
    std::u16string size;
    size_t bytes;
    ResultCode result;
    // One number serves for width and height, since each case that succeeds is square.
    int32_t side;
  };
  // 800 bytes are 100 cells, whose square root gives the side of 10 when no size is named. 7 bytes
  // are 0 cells, so the side is 0 and the map is refused. The square is derived only if both sides
  // are 0, so (0, 5) is refused as it stands, and 11 x 10 needs 110 cells.
  const Case cases[] = {
      {"10 x 10 in 800 bytes", u"\tVectorMapSize: (10, 10)", 800, kResultSuccess, 10},
      {"no size: the square the bytes hold", u"", 800, kResultSuccess, 10},
      {"no size and less than a cell", u"", 7, kResultBadParameter, 0},
      {"one side of nothing", u"\tVectorMapSize: (0, 5)", 800, kResultBadParameter, 0},
      {"more cells than bytes", u"\tVectorMapSize: (11, 10)", 800, kResultBadParameter, 0},
      // 65536 x 65536 wraps to 0 in 32 bits.
      {"a product past 32 bits", u"\tVectorMapSize: (65536, 65536)", 8, kResultBadParameter, 0},
  };
  for (const Case& c : cases) {
    VectorMapManager player;
    ASSERT_EQ(PlayEvent(player, u"CommandID: NavierStokesVector" + c.size + u"\tVector Map: {"), kResultSuccess)
        << c.what;
    EXPECT_EQ(PlayDataBlock(player, DataLines(std::vector<uint8_t>(c.bytes, 1))), c.result) << c.what;
    // This stops the test on a mismatch, because the checks below read flows[0], which must exist.
    ASSERT_EQ(player.flows.size(), c.result == kResultSuccess ? 1u : 0u) << c.what;
    if (c.result != kResultSuccess) continue;
    EXPECT_EQ(player.flows[0].width, c.side) << c.what;
    EXPECT_EQ(player.flows[0].height, c.side) << c.what;
    EXPECT_EQ(player.flows[0].bytes, static_cast<int32_t>(c.bytes)) << c.what;
  }
}

}  // namespace
