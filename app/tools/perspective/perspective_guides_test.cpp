/*
 * Exercises a perspective-guide set through its public methods, fields and messages on a canvas at
 * zoom 1. The fixture gives each test a new set bound to the canvas and installs a listener as the
 * global backbone, so that selection announcements can be counted. Tests start from a default
 * set-up or a hand-built record, change it by direct field writes, replayed calls or messages,
 * then compare fields, mapped view points or whole records. Records travel through a memory
 * stream, which has to be rewound between writing and reading.
 */
#include "app/tools/perspective/perspective_guides.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/cells/paint_cell_nav.h"
#include "framework/core/mem_file.h"
#include "framework/core/tagged_chunks.h"

namespace {

// The selections the set announces to the backbone.
class SelectionListener final : public vCCmdTarget {
 public:
  // The two parameters are the halves of one pointer to a pair of int32, vanishing point first and
  // wall second. The pair is copied here, so the list stays valid after the sender's own storage
  // has gone.
  ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t) override {
    if (message == kMessagePerspectiveSelection) {
      const int32_t* pair = PointerFromParam<int32_t>(low, high);
      announced.push_back({pair[0], pair[1]});
    }
    return kResultSuccess;
  }
  std::vector<std::pair<int32_t, int32_t>> announced;
};

// A set on a canvas of the size shown at zoom 1, so that the view is the
// canvas.
class PerspectiveSetTest : public ::testing::Test {
 protected:
  // The canvas has its size and zoom before the set sees it, because the default set-ups and the
  // wall mappings are computed from them.
  void SetUp() override {
    Size(1000, 500);
    set.SetCanvas(&canvas);
    SetGlobalBackbone(&listener);
  }
  // The listener belongs to the fixture and is destroyed after this, so the global pointer must
  // not keep naming it.
  void TearDown() override { SetGlobalBackbone(nullptr); }
  // Writes only the canvas fields; the set is not told. Walls keep the mappings of the old size
  // until SetupDefault or RebuildWallMappings runs again, which is why the tests call SetupDefault
  // after each change of size.
  void Size(int32_t w, int32_t h) {
    canvas.width = w;
    canvas.height = h;
    canvas.zoom = 1.0f;
  }
  // The whole record, for comparing two sets.
  static std::vector<uint8_t> Bytes(const CPerspectiveManager& from) {
    vCMemFile stream;
    // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_EQ(from.Write(&stream), kResultSuccess);
    const uint8_t* data = stream.OwnedBlockData();
    return std::vector<uint8_t>(data, data + stream.GetLength());
  }
  // Looks at every byte offset, so a tag is found whatever its alignment. Payload bytes could
  // happen to form the same word, so a false answer proves the tag absent while a true one does
  // not prove a chunk.
  static bool HasTag(const std::vector<uint8_t>& bytes, uint32_t tag) {
    for (size_t i = 0; i + 4 <= bytes.size(); ++i) {
      uint32_t word = 0;
      std::memcpy(&word, &bytes[i], 4);
      if (word == tag) return true;
    }
    return false;
  }

  // Members are destroyed in reverse order: the set goes first, while the canvas it points to
  // still exists.
  SelectionListener listener;
  CCanvas canvas;
  CPerspectiveManager set;
};

// The two vanishing points lie half the longer side left and right of the
// centre; the square's side is the shorter side.
TEST_F(PerspectiveSetTest, DefaultSetUpsFollowTheCanvasShape) {
  // On 1000 x 500 half the longer side is 500 pixels, which is 0.5 of the width, so the points
  // fall on the left and right canvas edges.
  ASSERT_EQ(set.SetupDefault(1), kResultSuccess);
  ASSERT_EQ(set.points.count, 2);
  EXPECT_FLOAT_EQ(set.points.data[0]->location.x, -0.5f);
  EXPECT_FLOAT_EQ(set.points.data[1]->location.x, 0.5f);
  EXPECT_FLOAT_EQ(set.points.data[1]->location.y, 1.0f / 6.0f);
  ASSERT_EQ(set.WallCount(), 2);
  EXPECT_EQ(set.points.data[1]->walls.data[0]->endA, (Vec2{0.0f, 0.5f}));

  // The same 500 pixels are now a whole canvas width, so the points lie at -1 and 1, outside the
  // canvas.
  Size(500, 1000);
  ASSERT_EQ(set.SetupDefault(3), kResultSuccess);
  ASSERT_EQ(set.points.count, 2);
  EXPECT_FLOAT_EQ(set.points.data[0]->location.x, -1.0f);
  EXPECT_FLOAT_EQ(set.points.data[1]->location.x, 1.0f);
  EXPECT_EQ(set.WallCount(), 0);

  Size(1000, 500);
  // The square's side is 500 pixels: half the width, hence x from -0.25 to 0.25, and the full
  // height.
  ASSERT_EQ(set.SetupDefault(0), kResultSuccess);
  ASSERT_EQ(set.points.count, 1);
  ASSERT_EQ(set.points.data[0]->walls.count, 4);
  const CPerspectiveManager::CPerspWall& left = *set.points.data[0]->walls.data[0];
  EXPECT_EQ(left.endA, (Vec2{-0.25f, 0.5f}));
  EXPECT_EQ(left.endB, (Vec2{-0.25f, -0.5f}));
  EXPECT_EQ(set.points.data[0]->walls.data[2]->endA, (Vec2{0.25f, 0.5f}));
  // Each side of the square is as long as the shorter canvas side, the length for which the
  // default stretch is 0.5562.
  for (int32_t i = 0; i < 4; ++i) EXPECT_NEAR(set.points.data[0]->walls.data[i]->stretch, 0.5562f, 1e-4f) << i;
  // The mapping puts (0, 0) on EndA and (0, 1) on EndB, in the view.
  const Vec2 a = left.Forward(0.0f, 0.0f);
  const Vec2 b = left.Forward(0.0f, 1.0f);
  // View y runs downwards: x is (-0.25 + 0.5) x 1000 = 250, y is (0.5 - 0.5) x 500 = 0 for EndA
  // and (0.5 + 0.5) x 500 = 500 for EndB.
  EXPECT_NEAR(a.x, 250.0f, 1e-3f);
  EXPECT_NEAR(a.y, 0.0f, 1e-3f);
  EXPECT_NEAR(b.y, 500.0f, 1e-3f);

  Size(500, 1000);
  ASSERT_EQ(set.SetupDefault(0), kResultSuccess);
  // In portrait the square fills the width, and its 500 pixels are half the height, so its top is
  // at y = 0.25.
  EXPECT_EQ(set.points.data[0]->walls.data[0]->endA, (Vec2{-0.5f, 0.25f}));

  // A selection and a moved horizon are planted so that the refused kind below can be seen to have
  // cleared them: the set is emptied before the kind is rejected.
  set.selectedPoint = 0;
  set.selectedWall = 1;
  set.horizonA.y = 0.4f;
  EXPECT_EQ(set.SetupDefault(4), kResultNotImplemented);
  EXPECT_EQ(set.points.count, 0);
  EXPECT_EQ(set.selectedPoint, -1);
  EXPECT_FLOAT_EQ(set.horizonA.y, 1.0f / 6.0f);
}

// Reads a record into a second set and writes that set again. Comparing the bytes covers every
// stored value at once, including those that are not checked singly.
TEST_F(PerspectiveSetTest, ASetReadsBackWhatItWroteAndLeavesAnEmptyNameOut) {
  ASSERT_EQ(set.SetupDefault(1), kResultSuccess);
  CPerspectiveManager::CPerspWall& wall = *set.points.data[1]->walls.data[0];
  // The wall belongs to vanishing point 1, so 0 names another existing point and survives the
  // check made on reading.
  wall.perpendicular = 0;
  wall.cut = 0.5f;
  ASSERT_EQ(wall.longLines.Add(0.25f), kResultSuccess);
  ASSERT_EQ(wall.depthLines.Add(3.0f), kResultSuccess);
  set.selectedPoint = 1;
  set.selectedWall = 0;
  set.mode = 4;
  set.gridU = 7;
  set.visible = 1;
  const std::vector<uint8_t> unnamed = Bytes(set);
  EXPECT_FALSE(HasTag(unnamed, kTagPerspectiveName));

  set.name = u"Street";
  const std::vector<uint8_t> written = Bytes(set);
  vCMemFile stream;
  ASSERT_EQ(stream.WriteRaw(written.data(), static_cast<int32_t>(written.size())), kResultSuccess);
  // Writing leaves the position at the end of the stream; without this the read would find
  // nothing.
  ASSERT_EQ(stream.Rewind(), kResultSuccess);
  CPerspectiveManager read;
  read.SetCanvas(&canvas);
  ASSERT_EQ(read.Read(&stream), kResultSuccess);
  EXPECT_EQ(Bytes(read), written);
  EXPECT_EQ(read.selectedPoint, 1);
  EXPECT_EQ(read.selectedWall, 0);
  EXPECT_EQ(read.needsDefault, 0);
  EXPECT_TRUE(read.name == u"Street");

  CPerspectiveManager unnamedRead;
  vCMemFile again;
  ASSERT_EQ(again.WriteRaw(unnamed.data(), static_cast<int32_t>(unnamed.size())), kResultSuccess);
  ASSERT_EQ(again.Rewind(), kResultSuccess);
  // A name set beforehand tells a name left alone from one that was replaced by an empty one.
  unnamedRead.name = u"Before";
  ASSERT_EQ(unnamedRead.Read(&again), kResultSuccess);
  EXPECT_TRUE(unnamedRead.name == u"Before") << "a record without a name leaves the name as it was";
}

// Stored values out of range come back clamped or replaced; an index that
// names no vanishing point of the record names none.
TEST_F(PerspectiveSetTest, ReadingClampsEveryStoredValue) {
  // The record is built chunk by chunk, because the set's own methods would clamp several of these
  // values before writing them.
  vCMemFile stream;
  int64_t set0 = 0;
  int64_t point0 = 0;
  int64_t wall0 = 0;
  ASSERT_EQ(BeginChunk(&stream, kTagPerspectiveSet, &set0), kResultSuccess);
  ASSERT_EQ(WriteChunkInt32(&stream, kTagPerspectiveVisible, 5), kResultSuccess);
  ASSERT_EQ(WriteChunkFloat(&stream, kTagPerspectiveOpacity, 1.7f), kResultSuccess);
  ASSERT_EQ(WriteChunkUInt32(&stream, kTagPerspectiveColour, 0x00345678u), kResultSuccess);
  // The pair is written unsigned, so -3 goes in as its 32-bit pattern. Reading takes it as signed
  // again and raises it to 0, where an unsigned reading would have ended at 20.
  ASSERT_EQ(WriteChunkUInt32Pair(&stream, kTagPerspectiveGrid, static_cast<uint32_t>(-3), 25u), kResultSuccess);
  ASSERT_EQ(WriteChunkInt32(&stream, kTagPerspectiveMode, 9), kResultSuccess);
  // The selection comes before the vanishing points in this record, so whether it names a wall can
  // only be decided once the whole record has been read.
  ASSERT_EQ(WriteChunkInt32(&stream, kTagPerspectiveSelectedPoint, 0), kResultSuccess);
  ASSERT_EQ(WriteChunkInt32(&stream, kTagPerspectiveSelectedWall, 5), kResultSuccess);
  ASSERT_EQ(WriteChunkFloat4(&stream, kTagPerspectiveHorizon, -400.0f, 0.2f, 400.0f, NAN), kResultSuccess);
  ASSERT_EQ(BeginChunk(&stream, kTagVanishingPoint, &point0), kResultSuccess);
  ASSERT_EQ(WriteChunkFloatPair(&stream, kTagVanishingPointLocation, 140.0f, 0.1f), kResultSuccess);
  ASSERT_EQ(BeginChunk(&stream, kTagPerspectiveWall, &wall0), kResultSuccess);
  ASSERT_EQ(WriteChunkFloat4(&stream, kTagWallEdge, -0.2f, 0.4f, -0.2f, -0.4f), kResultSuccess);
  ASSERT_EQ(WriteChunkInt32(&stream, kTagWallPerpendicular, 3), kResultSuccess);
  ASSERT_EQ(WriteChunkFloat(&stream, kTagWallStretch, 2.0f), kResultSuccess);
  ASSERT_EQ(WriteChunkFloat(&stream, kTagWallCut, 3.5f), kResultSuccess);
  ASSERT_EQ(WriteChunkFloat(&stream, kTagWallLongLine, -1.0f), kResultSuccess);
  ASSERT_EQ(WriteChunkFloat(&stream, kTagWallDepthLine, 250.0f), kResultSuccess);
  // Chunks nest, so they are closed from the innermost outwards, each with the value its own
  // BeginChunk stored.
  ASSERT_EQ(EndChunk(&stream, wall0), kResultSuccess);
  ASSERT_EQ(EndChunk(&stream, point0), kResultSuccess);
  ASSERT_EQ(EndChunk(&stream, set0), kResultSuccess);
  ASSERT_EQ(stream.Rewind(), kResultSuccess);

  ASSERT_EQ(set.Read(&stream), kResultSuccess);
  EXPECT_EQ(set.visible, 1);
  EXPECT_FLOAT_EQ(set.opacity, 1.0f);
  // The stored alpha of 0 is replaced by 0xFF; the colour is kept opaque and opacity is a value of
  // its own.
  EXPECT_EQ(set.colour, 0xFF345678u);
  EXPECT_EQ(set.gridU, 0);
  EXPECT_EQ(set.gridV, 20);
  EXPECT_EQ(set.mode, 5);
  // Vanishing point 0 exists, yet the pair is dropped as a whole because its wall does not.
  EXPECT_EQ(set.selectedPoint, -1) << "wall 5 of a vanishing point with one wall";
  EXPECT_EQ(set.selectedWall, -1);
  EXPECT_FLOAT_EQ(set.horizonA.x, -100.0f);
  EXPECT_FLOAT_EQ(set.horizonB.x, 100.0f);
  // Clamping by comparisons alone can let a NaN through, so it needs a check of its own. Only its
  // removal is required here, not a particular replacement.
  EXPECT_FALSE(std::isnan(set.horizonB.y));
  ASSERT_EQ(set.points.count, 1);
  EXPECT_FLOAT_EQ(set.points.data[0]->location.x, 100.0f);
  ASSERT_EQ(set.points.data[0]->walls.count, 1);
  const CPerspectiveManager::CPerspWall& wall = *set.points.data[0]->walls.data[0];
  EXPECT_EQ(wall.perpendicular, -1) << "vanishing point 3 of a record with one";
  EXPECT_FLOAT_EQ(wall.stretch, 1.0f);
  // A cut of 1 counts as no cut, since IsCut asks for a value strictly below 1; the 3.5 therefore
  // reads back as an uncut wall.
  EXPECT_FLOAT_EQ(wall.cut, 1.0f);
  EXPECT_FLOAT_EQ(wall.longLines.data[0], 0.0f);
  EXPECT_FLOAT_EQ(wall.depthLines.data[0], 200.0f);

  // A record cut short fails at once and keeps no selection.
  vCMemFile whole;
  ASSERT_EQ(set.Write(&whole), kResultSuccess);
  vCMemFile cut;
  // Leaving off the last four bytes makes the record claim more than the stream holds, so the read
  // runs out inside the innermost chunks.
  ASSERT_EQ(cut.WriteRaw(whole.OwnedBlockData(), static_cast<int32_t>(whole.GetLength() - 4)), kResultSuccess);
  ASSERT_EQ(cut.Rewind(), kResultSuccess);
  CPerspectiveManager partial;
  EXPECT_EQ(partial.Read(&cut), kResultFileReadWriteError);
  EXPECT_EQ(partial.selectedPoint, -1);
}

// A wall's far edge converges on its perpendicular vanishing point only when
// that names another vanishing point of the set; the count itself names none.
TEST_F(PerspectiveSetTest, APerpendicularIndexAtTheCountIsNone) {
  ASSERT_EQ(set.SetupDefault(3), kResultSuccess);
  CPerspectiveManager::CPerspWall* plain = set.points.data[0]->AddWall();
  CPerspectiveManager::CPerspWall* past = set.points.data[0]->AddWall();
  CPerspectiveManager::CPerspWall* turned = set.points.data[0]->AddWall();
  // All three walls get the same edge, so a difference in their far corners can come only from the
  // perpendicular index.
  for (auto* wall : {plain, past, turned}) {
    wall->endA = Vec2{0.0f, 0.4f};
    wall->endB = Vec2{0.0f, -0.4f};
  }
  // With two vanishing points the valid indices are 0 and 1; the count, 2, is the first one past
  // them.
  past->perpendicular = set.points.count;
  turned->perpendicular = 1;
  // The edges and indices were written straight into the fields, which leaves the mappings stale;
  // Forward would otherwise answer from the old ones.
  set.RebuildWallMappings();
  const Vec2 plainFar = plain->Forward(1.0f, 1.0f);
  const Vec2 pastFar = past->Forward(1.0f, 1.0f);
  EXPECT_NEAR(pastFar.x, plainFar.x, 1e-3f);
  EXPECT_NEAR(pastFar.y, plainFar.y, 1e-3f);
  // The two-point wall's far corner lies on the line from A' to the other
  // vanishing point.
  const Vec2 other = canvas.NormalizedToView(set.points.data[1]->location);
  const Vec2 nearCorner = turned->Forward(1.0f, 0.0f);
  const Vec2 farCorner = turned->Forward(1.0f, 1.0f);
  // The cross product of two directions from the near corner is zero when the three points lie on
  // one line. The tolerance works out at 50 square view pixels.
  const float cross = (farCorner.x - nearCorner.x) * (other.y - nearCorner.y) -
                      (farCorner.y - nearCorner.y) * (other.x - nearCorner.x);
  EXPECT_NEAR(cross / 1000.0f, 0.0f, 0.05f);
  // Guards the check above against passing for the wrong reason: the second vanishing point must
  // really have moved the far corner.
  EXPECT_GT(std::fabs(farCorner.x - plainFar.x), 1.0f);
}

// Covers the walls turned by a moved vanishing point, a wall that cannot be turned, the way back,
// and a move of the whole horizon.
TEST_F(PerspectiveSetTest, MovingAVanishingPointReAimsTheWallsThatConvergeOnIt) {
  ASSERT_EQ(set.SetupDefault(3), kResultSuccess);
  CPerspectiveManager::CPerspWall* wall = set.points.data[0]->AddWall();
  wall->endA = Vec2{0.0f, 0.0f};
  wall->endB = Vec2{0.25f, 1.0f / 12.0f};  // a third of the way to vanishing point 1
  wall->perpendicular = 1;
  CPerspectiveManager::CPerspWall* degenerate = set.points.data[0]->AddWall();
  // EndA coincides with the vanishing point, so the way between them has no length and EndB has no
  // share of it.
  degenerate->endA = set.points.data[1]->location;  // an edge end on the vanishing point
  degenerate->endB = Vec2{0.1f, 0.1f};
  degenerate->perpendicular = 1;

  // Vanishing point 1 goes from (0.5, 0.1667) to (0.5, 0.4667). EndB at (0.25, 0.0833) is half of
  // the way from EndA, so it has to arrive at (0.25, 0.2333).
  set.MoveVanishingPoint(1, Vec2{0.0f, 0.3f});
  const Vec2 moved = set.points.data[1]->location;
  EXPECT_FLOAT_EQ(moved.y, 1.0f / 6.0f + 0.3f);
  // EndB keeps its share of the way from EndA to the vanishing point.
  EXPECT_NEAR(wall->endB.x, moved.x + (0.0f - moved.x) * 0.5f, 1e-5f);
  EXPECT_NEAR(wall->endB.y, moved.y + (0.0f - moved.y) * 0.5f, 1e-5f);
  EXPECT_EQ(degenerate->endB, (Vec2{0.1f, 0.1f})) << "no direction to keep: left as it was";
  // The opposite move must bring EndB back, which shows that the share of the way is kept and no
  // drift builds up.
  set.MoveVanishingPoint(1, Vec2{0.0f, -0.3f});
  EXPECT_NEAR(wall->endB.x, 0.25f, 1e-5f);
  EXPECT_NEAR(wall->endB.y, 1.0f / 12.0f, 1e-5f);
  set.MoveVanishingPoint(5, Vec2{1.0f, 1.0f});  // no such vanishing point

  // The horizon carries every vanishing point with it, within -3..3.
  ASSERT_EQ(set.SetHorizonHeight(Vec2{0.0f, 5.0f}), kResultSuccess);
  EXPECT_FLOAT_EQ(set.horizonA.y, 3.0f);
  EXPECT_FLOAT_EQ(set.horizonB.y, 3.0f);
  // Both points stood at the horizon's height of 1/6. They move by the clamped distance, 3 - 1/6,
  // and not by the one asked for.
  EXPECT_NEAR(set.points.data[0]->location.y, 3.0f, 1e-5f);
  EXPECT_NEAR(set.points.data[1]->location.y, 3.0f, 1e-5f);
}

TEST_F(PerspectiveSetTest, ReplayedWallsLinesAndDeletionsChangeOnlyWhatTheyName) {
  ASSERT_EQ(set.SetupDefault(0), kResultSuccess);
  // The list holds pointers to walls, so this reference stays good when SetWall adds another wall
  // further down.
  CPerspectiveManager::CPerspWall& left = *set.points.data[0]->walls.data[0];
  const Vec2 endA = left.endA;
  const float stretch = left.stretch;
  // An edge of no length changes nothing of an existing wall.
  ASSERT_EQ(set.SetWall(0, 0, Vec2{0.1f, 0.1f}, Vec2{0.1f, 0.1f}, -1.0f, 2), kResultSuccess);
  EXPECT_EQ(left.endA, endA);
  EXPECT_FLOAT_EQ(left.stretch, stretch);
  // A longer edge keeps the stretch's proportion to its default.
  ASSERT_EQ(set.SetWall(0, 0, Vec2{-0.4f, 0.5f}, Vec2{-0.4f, -0.5f}, -1.0f, -1), kResultSuccess);
  EXPECT_NEAR(left.stretch, stretch, 1e-5f) << "an edge of the same length";
  // A wall the vanishing point lacks is added; -1 names the selected point.
  set.selectedPoint = 0;
  // Index 9 does not leave a gap: the new wall takes the next free place, 4.
  ASSERT_EQ(set.SetWall(-1, 9, Vec2{0.0f, 0.5f}, Vec2{0.0f, 0.0f}, 2.0f, 0), kResultSuccess);
  ASSERT_EQ(set.points.data[0]->walls.count, 5);
  EXPECT_FLOAT_EQ(set.points.data[0]->walls.data[4]->stretch, 1.0f);
  EXPECT_EQ(set.points.data[0]->walls.data[4]->perpendicular, -1) << "its own vanishing point is none";
  // An unknown vanishing point, unlike an unknown wall, is not created; the call succeeds and
  // changes nothing.
  ASSERT_EQ(set.SetWall(3, 0, Vec2{0.0f, 0.5f}, Vec2{0.0f, 0.0f}, -1.0f, -1), kResultSuccess);
  EXPECT_EQ(set.WallCount(), 5);

  set.selectedWall = 1;
  // The first two -1 stand for the selected vanishing point and wall, the third for a line that
  // does not exist yet, so a long line is added.
  ASSERT_EQ(set.SetConstructionLine(-1, -1, -1, 1, 1.5f), kResultSuccess);
  ASSERT_EQ(set.SetConstructionLine(0, 1, 7, 0, 90.0f), kResultSuccess);
  ASSERT_EQ(set.SetConstructionLine(0, 1, 0, 1, 0.25f), kResultSuccess);
  const CPerspectiveManager::CPerspWall& bottom = *set.points.data[0]->walls.data[1];
  ASSERT_EQ(bottom.longLines.count, 1);
  EXPECT_FLOAT_EQ(bottom.longLines.data[0], 0.25f);
  ASSERT_EQ(bottom.depthLines.count, 1);
  // The replayed call limits a depth to 80, while a depth read from a record may reach 200.
  EXPECT_FLOAT_EQ(bottom.depthLines.data[0], 80.0f);

  ASSERT_EQ(set.DeleteObject(0, 1, 4, 0), kResultSuccess);
  EXPECT_EQ(bottom.depthLines.count, 1) << "no line 4";
  ASSERT_EQ(set.DeleteObject(0, 1, 0, 0), kResultSuccess);
  EXPECT_EQ(bottom.depthLines.count, 0);
  // Earlier announcements are dropped so that the count below belongs to this deletion alone.
  listener.announced.clear();
  // Line -1 deletes the wall itself. It is the selected one, so the selection is cleared and
  // announced once. The reference to the bottom wall must not be used from here on.
  ASSERT_EQ(set.DeleteObject(0, 1, -1, 0), kResultSuccess);
  EXPECT_EQ(set.points.data[0]->walls.count, 4);
  EXPECT_EQ(set.selectedPoint, -1);
  EXPECT_EQ(set.selectedWall, -1);
  ASSERT_EQ(listener.announced.size(), 1u);
  EXPECT_EQ(listener.announced[0], (std::pair<int32_t, int32_t>{-1, -1}));

  ASSERT_EQ(set.SetParameters(3.0f, 0x00FF0000u, 30, -1, 1, 0, 2), kResultSuccess);
  EXPECT_FLOAT_EQ(set.opacity, 1.0f);
  EXPECT_EQ(set.colour, 0xFFFF0000u);
  EXPECT_EQ(set.gridU, 20);
  EXPECT_EQ(set.gridV, 0);
  EXPECT_EQ(set.selectedPoint, 0);
  EXPECT_EQ(set.selectedWall, 2);
  EXPECT_EQ(set.visible, 1);
}

// The target starts with more vanishing points than the source, so a copy that only overwrote or
// appended would leave a count other than 3.
TEST_F(PerspectiveSetTest, CopyingKeepsExactlyTheOtherSetsVanishingPointsAsCopies) {
  CPerspectiveManager five;
  for (int32_t i = 0; i < 5; ++i) ASSERT_EQ(five.points.Add(new CPerspectiveManager::CVanishingPoint()), kResultSuccess);
  CPerspectiveManager three;
  three.SetCanvas(&canvas);
  ASSERT_EQ(three.SetupDefault(1), kResultSuccess);
  // This third point has no walls, so the expected wall count stays at the two of the box corner.
  ASSERT_EQ(three.points.Add(new CPerspectiveManager::CVanishingPoint()), kResultSuccess);
  three.points.data[0]->location.x = -0.7f;
  three.name = u"Corner";
  three.snap = 1;
  five.mode = 3;
  const int32_t ownId = five.id;
  ASSERT_EQ(five.CopyFrom(three), kResultSuccess);
  EXPECT_EQ(five.points.count, 3);
  EXPECT_EQ(five.WallCount(), 2);
  EXPECT_FLOAT_EQ(five.points.data[0]->location.x, -0.7f);
  EXPECT_EQ(five.id, ownId);
  EXPECT_EQ(five.mode, 3) << "the mode is the set's own";
  EXPECT_TRUE(five.name == u"Corner");
  EXPECT_EQ(five.snap, 1);
  // Changes the copy and looks at the source: a shared wall would show 0.3 there as well.
  five.points.data[0]->walls.data[0]->endA.x = 0.3f;
  EXPECT_FLOAT_EQ(three.points.data[0]->walls.data[0]->endA.x, 0.0f) << "a copy, not a share";
}

TEST_F(PerspectiveSetTest, MessagesCountSetAndAskAndTheFirstShowingBuildsTheSquare) {
  // Sends a message as the backbone would, with the value's address split into two 32-bit halves.
  // For the look and the selection, flag 1 sets from the value and 0 writes the answer into it.
  const auto send = [&](uint32_t message, void* value, int32_t flag, vCCmdTarget* from = nullptr) {
    const int64_t param = ParamFromPointer(value);
    return set.HandleMessage(message, from, ParamLow(param), ParamHigh(param), flag);
  };
  int32_t shown = 1;
  send(kMessagePerspectiveVisible, &shown, 1);
  EXPECT_EQ(set.visible, 1);
  EXPECT_EQ(set.WallCount(), 4) << "the first showing of a set without walls";
  int32_t count = 0;
  send(kMessagePerspectivePointCount, &count, 0);
  EXPECT_EQ(count, 1);
  send(kMessagePerspectiveWallCount, &count, 0);
  EXPECT_EQ(count, 4);
  int32_t grid[2] = {-4, 99};
  send(kMessagePerspectiveGridDivisions, grid, 1);
  EXPECT_EQ(set.gridU, 0);
  EXPECT_EQ(set.gridV, 20);
  float opacity = 2.5f;
  send(kMessagePerspectiveOpacity, &opacity, 1);
  // Overwritten before asking, so that the 1 found afterwards can only be the set's answer.
  opacity = 0.0f;
  send(kMessagePerspectiveOpacity, &opacity, 0);
  EXPECT_FLOAT_EQ(opacity, 1.0f) << "asked for, clamped";
  int32_t selection[2] = {0, 2};
  send(kMessagePerspectiveSelection, selection, 1, &listener);
  EXPECT_EQ(set.selectedWall, 2);
  int32_t asked[2] = {-5, -5};
  send(kMessagePerspectiveSelection, asked, 0);
  EXPECT_EQ(asked[1], 2);

  vCMemFile stream;
  send(kMessagePerspectiveWrite, &stream, 0);
  // Flag 1 asks for the full reset, which also hides the set; the read below must therefore
  // restore the visibility as well as the walls.
  send(kMessagePerspectiveReset, nullptr, 1);
  EXPECT_EQ(set.points.count, 0);
  EXPECT_EQ(set.visible, 0);
  ASSERT_EQ(stream.Rewind(), kResultSuccess);
  send(kMessagePerspectiveRead, &stream, 1);
  EXPECT_EQ(set.WallCount(), 4);
  EXPECT_EQ(set.visible, 1);

  // A document that becomes current builds its set's default once.
  CPerspectiveManager fresh;
  fresh.SetCanvas(&canvas);
  vCCmdTarget document;
  // The set finds its document through the canvas and compares it with the sender, so the message
  // counts only when the two are the same object.
  canvas.documentTarget = &document;
  EXPECT_EQ(fresh.HandleMessage(kMessagePerspectiveDocumentCurrent, &listener, 0, 0, 1), kResultSuccess);
  EXPECT_EQ(fresh.points.count, 0) << "another document";
  EXPECT_EQ(fresh.HandleMessage(kMessagePerspectiveDocumentCurrent, &document, 0, 0, 1), kResultSuccess);
  EXPECT_EQ(fresh.WallCount(), 4);
  // The cleared flag is what keeps a later message from building the default over the user's set.
  EXPECT_EQ(fresh.needsDefault, 0);
}

}  // namespace
