// The selection tool's events: the lines a recording holds, byte for byte,
// and what the played lines hand the selection tool on a painting of
// another size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/document/document_test_support.h"
#include "app/document/script_manager.h"
#include "app/document/script_event_test_support.h"
#include "app/document/script_test_support.h"
#include "app/tools/base/tool_base.h"
#include "framework/core/path.h"
#include "platform/clock.h"
#include "platform/testing/scoped_environment.h"
#include "platform/testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Widening one char at a time is enough because std::to_string gives only ASCII digits and a minus
// sign, so 25 becomes u"25".
std::u16string Digits(int32_t n) {
  const std::string text = std::to_string(n);
  return std::u16string(text.begin(), text.end());
}

// The smallest tool that can be instantiated: the overrides return fixed values and PaintDab does
// nothing, since no test here paints. The number set in the constructor has to match the one the
// fixture's backbone handler compares with, or the readers would get no tool.
class SelectionEventsTool : public CToolBase {
 public:
  SelectionEventsTool() { toolId = 4922; }
  ResultCode RebuildBrush() override { return kResultSuccess; }
  float GetMinSize() override { return 1.0f; }
  float GetMaxSize() override { return 100.0f; }
  float GetDabSpacing(float) override { return 1.0f; }
  void PaintDab(CPaintCell*, int32_t, const Vec2*, float, int32_t) override {}
};

// What the readers handed the selection tool.
struct Handed {
  std::string what;
  // What the points mean depends on the tag: four corners, a centre, a wand's seed, a pan's
  // offset, or a polygon's points in order.
  std::vector<Vec2> points;
  std::vector<float> values;  // rotation, first and second radius
  // Starts at a value that no line played here carries. The five overrides each overwrite it, the
  // pan with a plain 0 because it has no mode.
  int32_t mode = -99;
};

// Replaces the last step of each reader, so the parsing and the mapping run as usual and the
// arguments end up in a list instead of at a tool. Entries stay in playing order, which lets a
// test address them by index.
class HandingManager : public CScriptManager {
 public:
  ResultCode SelectQuadForScript(CToolBase*, const Vec2 (&corners)[4], int32_t mode) override {
    handed.push_back({"quad", {corners[0], corners[1], corners[2], corners[3]}, {}, mode});
    return answer;
  }
  // The mode comes before the two radii in this signature, while the stored values run rotation,
  // long radius, short radius. Keep that order, as the tests read them by index.
  ResultCode SelectEllipseForScript(CToolBase*, Vec2 centre, float rotation, int32_t mode, float longRadius,
                                    float shortRadius) override {
    handed.push_back({"ellipse", {centre}, {rotation, longRadius, shortRadius}, mode});
    return answer;
  }
  ResultCode SelectPolygonForScript(CToolBase*, const vCArray<Vec2>& points, int32_t mode) override {
    // The points are copied out, so the entry stays valid whatever the reader does with its list
    // after the call.
    handed.push_back({"polygon", std::vector<Vec2>(points.data, points.data + points.count), {}, mode});
    return answer;
  }
  ResultCode SelectMagicWandForScript(CToolBase*, Vec2 seed, int32_t mode) override {
    handed.push_back({"wand", {seed}, {}, mode});
    return answer;
  }
  // Answers with a failure although the pan line is expected to play with success. That pins the
  // rule that the pan's own result does not reach the playback.
  ResultCode MoveSelectionForScript(CCanvas*, Vec2 offset) override {
    handed.push_back({"pan", {offset}, {}, 0});
    return kResultBadParameter;  // not reported
  }
  std::vector<Handed> handed;
  // Returned by the quad, ellipse, polygon and wand overrides. A test sets it to a failure to see
  // whether that code comes back out of the played line.
  ResultCode answer = kResultSuccess;
};

// Answers the two questions the readers put to the program: which canvas is current and which tool
// has a given number. Both answers are looked up when the message arrives, so a test can set the
// tool or the canvas to null between two played lines.
class SelectionEventsTest : public script_test::CommandEventFixture {
 protected:
  SelectionEventsTest() : CommandEventFixture("selection-events") {}
  void SetUp() override {
    CommandEventFixture::SetUp();
    currentCanvas = &canvasObject_;
    backbone.answer = [this](uint32_t message, vCCmdTarget*, int64_t param, int32_t set) {
      void* record = reinterpret_cast<void*>(static_cast<intptr_t>(param));
      // The parameter is a pointer carried as an integer. Flagged sends and null parameters are
      // answered with success before anything is written through it.
      if (set != 0 || record == nullptr) return kResultSuccess;
      if (message == script_msg::kCurrentCanvas) *static_cast<CCanvas**>(record) = currentCanvas;
      if (message == 0xFF001110u) {
        // The record is read as 32-bit integers: the first holds the tool number asked for, and
        // the tool pointer is written from the third on.
        auto* request = static_cast<int32_t*>(record);
        CToolBase* found = request[0] == 4922 ? tool_ : nullptr;
        // Copied as bytes because a pointer can be wider than one int32_t slot and the record is
        // typed as integers. A number other than the known one stores null.
        std::memcpy(request + 2, &found, sizeof found);
      }
      return kResultSuccess;
    };
  }
  // A point list's lines up to its "}" line, then its end.
  static ResultCode PlayList(CScriptManager& manager, const std::vector<std::u16string>& lines) {
    // Stops at the first line that is not answered with kResultHandled and returns that code, so
    // the list is then not ended.
    for (const std::u16string& item : lines) {
      manager.line.text = vCString(item.c_str());
      const ResultCode read = manager.ReadPointsArrayLine();
      if (read != kResultHandled) return read;
    }
    return manager.EndPointsArray();
  }
  // Point i is (i, 2i + 0.5), for example (3, 6.5). The values differ from point to point and
  // between x and y, so a lost, repeated or swapped coordinate shows up.
  static std::vector<Vec2> Points(int32_t n) {
    std::vector<Vec2> points;
    for (int32_t i = 0; i < n; ++i) points.push_back(Vec2{static_cast<float>(i), static_cast<float>(2 * i) + 0.5f});
    return points;
  }

  // Only two selection modes get a name. Other modes are written with empty brackets, as the
  // wand's mode 3 is below.
  script_test::ScriptStrings strings_{{{0xB2D05E76u, u"Replace"}, {0xB2D05E77u, u"Add"}}};
  SelectionEventsTool selection_;
  // Kept apart from the tool object so that a test can take the tool away by setting the pointer
  // to null.
  CToolBase* tool_ = &selection_;
  CCanvas canvasObject_;
};

TEST_F(SelectionEventsTest, EachSelectionIsWrittenAsItsLine) {
  CScriptManager manager;
  ASSERT_EQ(manager.StartRecording(0), kResultSuccess);
  // Mixes whole, fractional and negative coordinates: 3.5 keeps its fraction, 4 is written without
  // a decimal point and -7 keeps its sign.
  const Vec2 quad[4] = {{1, 2}, {3.5f, 4}, {5, 6}, {-7, 8}};
  ASSERT_EQ(manager.WriteSelectionQuad(quad, 1), kResultSuccess);
  // The arguments and the written fields differ in order. The call passes rotation, radii, then
  // mode; the line starts with Mode and ends with Rot.
  ASSERT_EQ(manager.WriteSelectionEllipse(Vec2{10, 20}, 0.25f, 100, 50, 0), kResultSuccess);
  ASSERT_EQ(manager.WriteSelectionMagicWand(Vec2{7, 9}, 3), kResultSuccess);
  ASSERT_EQ(manager.WriteSelectionPan(Vec2{10, -5}), kResultSuccess);
  // Shared by the four expected lines, so a wait other than zero on one of them would fail the
  // comparison.
  const std::u16string prefix = u"Wait: 0.000s\tEvType: Command\tCommandID: ";
  EXPECT_EQ(script_test::RecordedEventLines(manager),
            (std::vector<std::u16string>{
                prefix + u"SelectionQuad\tMode: 1 (Add)\tPtA: (1, 2)\tPtB: (3.5, 4)\tPtC: (5, 6)\tPtD: (-7, 8)",
                prefix + u"SelectionEllipse\tMode: 0 (Replace)\tLoc: (10, 20)\tLongRad: 100\tShortRad: 50\tRot: 0.25",
                prefix + u"SelectionMagicWand\tMode: 3 ()\tLoc: (7, 9)",
                prefix + u"SelectionPan\tOff: (10, -5)",
            }));
  EXPECT_EQ(manager.ResetSession(), kResultSuccess);
}

TEST_F(SelectionEventsTest, APolygonsPointsAreWrittenTenALine) {
  struct Case {
    int32_t count;
    std::vector<size_t> pointsPerLine;
  };
  // The counts sit around the limit of ten: 25 leaves a part-filled third line, 10 fills one line
  // without starting an empty second, 11 spills a single point, and 0 puts the end line straight
  // after the heading.
  for (const Case& c : {Case{25, {10, 10, 5}}, Case{10, {10}}, Case{11, {10, 1}}, Case{0, {}}}) {
    SCOPED_TRACE(c.count);
    CScriptManager manager;
    ASSERT_EQ(manager.StartRecording(0), kResultSuccess);
    const std::vector<Vec2> points = Points(c.count);
    ASSERT_EQ(manager.WriteSelectionPolygon(points.data(), c.count, 0), kResultSuccess);
    const std::vector<std::u16string> lines = script_test::RecordedEventLines(manager);
    // The two extra lines are the heading and the end, so 25 points give five lines and none give
    // two. It asserts because the loop below indexes by this size.
    ASSERT_EQ(lines.size(), c.pointsPerLine.size() + 2);
    EXPECT_EQ(lines.front(), u"Wait: 0.000s\tEvType: Command\tCommandID: SelectionPolygon\tMode: 0 (Replace)"
                             u"\tPointCount: " + Digits(c.count) + u"\tPoints: {");
    EXPECT_EQ(lines.back(), u"    }    // End of Polygon selection point list.");
    for (size_t i = 0; i < c.pointsPerLine.size(); ++i) {
      const std::u16string& line = lines[i + 1];
      // Each point opens one bracket, so counting brackets counts the points on the line.
      EXPECT_EQ(static_cast<size_t>(std::count(line.begin(), line.end(), u'(')), c.pointsPerLine[i]) << i;
      EXPECT_EQ(line.substr(0, 2), u"\t\t");
      // A comma closes a line only when another line of points follows. For 25 points the first
      // two lines end with one and the third does not.
      EXPECT_EQ(line.back() == u',', i + 1 < c.pointsPerLine.size()) << "only the last line ends without a comma";
    }
    // Point number 10 is the eleventh: x is 10 and y is 2 x 10 + 0.5 = 20.5. It stands alone on
    // the second line of points, index 2 after the heading.
    if (c.count == 11) {
      EXPECT_EQ(lines[2], u"\t\t(10, 20.5)");
    }
    EXPECT_EQ(manager.ResetSession(), kResultSuccess);
  }
}

TEST_F(SelectionEventsTest, PlayedSelectionsAreMappedOntoThePaintingPlayedOn) {
  // Recorded on 1000 x 1000, played into 2000 x 1000: f = 1.5.
  CScriptManager recorder;
  ASSERT_EQ(recorder.StartRecording(0), kResultSuccess);
  const Vec2 quad[4] = {{100, 10}, {200, 10}, {200, 60}, {100, 60}};
  ASSERT_EQ(recorder.WriteSelectionQuad(quad, 1), kResultSuccess);
  ASSERT_EQ(recorder.WriteSelectionEllipse(Vec2{50, 40}, 0.5f, 100, 50, 2), kResultSuccess);
  ASSERT_EQ(recorder.WriteSelectionMagicWand(Vec2{300, 7}, 4), kResultSuccess);
  ASSERT_EQ(recorder.WriteSelectionPan(Vec2{10, -5}), kResultSuccess);
  const std::vector<Vec2> polygon = Points(25);
  ASSERT_EQ(recorder.WriteSelectionPolygon(polygon.data(), 25, 1), kResultSuccess);
  const std::vector<std::u16string> lines = script_test::RecordedEventLines(recorder);
  // Four one-line events, then the polygon's heading, three lines of points (10, 10 and 5) and its
  // end line.
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(recorder.ResetSession(), kResultSuccess);

  // Positions are scaled by axis, x by 2 and y by 1, while sizes and offsets take the single
  // factor 1.5. Unequal scales make the two rules give different numbers.
  CurrentPlaybackScale.width = 2.0f;
  CurrentPlaybackScale.height = 1.0f;
  HandingManager player;
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(PlayEvent(player, lines[i]), kResultSuccess) << i;
  // The heading only opens the block; the points follow on lines of their own.
  ASSERT_EQ(PlayEvent(player, lines[4]), kResultSuccess);
  EXPECT_EQ(player.block.kind, kBlockPointsArray);
  // Indexes 5 to 7 are the points. The end line is left out because PlayList ends the list itself.
  EXPECT_EQ(PlayList(player, {lines.begin() + 5, lines.end() - 1}), kResultSuccess);

  ASSERT_EQ(player.handed.size(), 5u);
  const Handed& q = player.handed[0];
  EXPECT_EQ(q.what, "quad");
  EXPECT_EQ(q.mode, 1);
  ASSERT_EQ(q.points.size(), 4u);
  EXPECT_FLOAT_EQ(q.points[0].x, 200.0f);
  EXPECT_FLOAT_EQ(q.points[2].x, 400.0f);
  EXPECT_FLOAT_EQ(q.points[2].y, 60.0f);
  const Handed& e = player.handed[1];
  EXPECT_EQ(e.what, "ellipse");
  EXPECT_EQ(e.mode, 2);
  EXPECT_FLOAT_EQ(e.points[0].x, 100.0f);
  EXPECT_FLOAT_EQ(e.points[0].y, 40.0f);
  EXPECT_FLOAT_EQ(e.values[0], 0.5f);
  // Radii are sizes, so 100 becomes 150 and 50 becomes 75 and the ellipse keeps its proportions.
  // The centre is a position and goes from (50, 40) to (100, 40).
  EXPECT_FLOAT_EQ(e.values[1], 150.0f);
  EXPECT_FLOAT_EQ(e.values[2], 75.0f);
  const Handed& w = player.handed[2];
  EXPECT_EQ(w.what, "wand");
  EXPECT_EQ(w.mode, 4);
  EXPECT_FLOAT_EQ(w.points[0].x, 600.0f);
  EXPECT_FLOAT_EQ(w.points[0].y, 7.0f);
  const Handed& pan = player.handed[3];
  EXPECT_EQ(pan.what, "pan");
  // An offset takes the factor 1.5 on both axes: (10, -5) becomes (15, -7.5). Mapped like a
  // position it would have been (20, -5).
  EXPECT_FLOAT_EQ(pan.points[0].x, 15.0f);
  EXPECT_FLOAT_EQ(pan.points[0].y, -7.5f);
  const Handed& p = player.handed[4];
  EXPECT_EQ(p.what, "polygon");
  EXPECT_EQ(p.mode, 1);
  ASSERT_EQ(p.points.size(), 26u) << "closed by its first point once more";
  // The last recorded point, (24, 48.5), with x doubled and y kept. The closing point comes after
  // it, at index 25.
  EXPECT_FLOAT_EQ(p.points[24].x, 48.0f);
  EXPECT_FLOAT_EQ(p.points[24].y, 48.5f);
  EXPECT_FLOAT_EQ(p.points[25].x, p.points[0].x);
  EXPECT_TRUE(player.dataName.IsEmpty());
}

TEST_F(SelectionEventsTest, MissingFieldsKeepTheirDefaults) {
  ScriptPlaybackTransform turned;
  turned.angle = 0.75f;
  CurrentPlaybackScale.width = 2.0f;
  HandingManager player;
  EXPECT_EQ(PlayEvent(player, u"CommandID: SelectionQuad\tMode: 1\tPtA: (1, 1)\tPtB: (2, 1)\tPtD: (1, 2)"), kResultSuccess);
  // Set only after the quad has played, so the turn affects the two ellipses and not the corners
  // checked below.
  player.transform = turned;
  EXPECT_EQ(PlayEvent(player, u"CommandID: SelectionEllipse\tLoc: (0, 0)\tLongRad: 4\tShortRad: 2"), kResultSuccess);
  EXPECT_EQ(PlayEvent(player, u"CommandID: SelectionEllipse\tRot: 0.25"), kResultSuccess);
  ASSERT_EQ(player.handed.size(), 3u);
  EXPECT_FLOAT_EQ(player.handed[0].points[2].x, 0.0f) << "the third corner at the mapped origin";
  EXPECT_FLOAT_EQ(player.handed[0].points[2].y, 0.0f);
  EXPECT_FLOAT_EQ(player.handed[0].points[1].x, 4.0f);
  EXPECT_FLOAT_EQ(player.handed[1].values[0], 0.0f) << "no Rot: no turn, not the placement's";
  EXPECT_EQ(player.handed[1].mode, 0);
  // A recorded turn is added to the placement's: 0.25 + 0.75 = 1. The ellipse before it had no Rot
  // field and stays at 0.
  EXPECT_FLOAT_EQ(player.handed[2].values[0], 1.0f);
  EXPECT_FLOAT_EQ(player.handed[2].values[1], 0.0f);
}

TEST_F(SelectionEventsTest, ABadPolygonBlockOrNoToolOrCanvasSelectsNothing) {
  {
    HandingManager player;
    // A Points field that does not open with a brace is refused, while the next line, with no such
    // field at all, plays as a success and opens no block.
    EXPECT_EQ(PlayEvent(player, u"CommandID: SelectionPolygon\tMode: 0\tPointCount: 8\tPoints: x"), kResultBadParameter);
    EXPECT_EQ(PlayEvent(player, u"CommandID: SelectionPolygon\tMode: 0\tPointCount: 8"), kResultSuccess);
    EXPECT_NE(player.block.kind, kBlockPointsArray);
    ASSERT_EQ(PlayEvent(player, u"CommandID: SelectionPolygon\tMode: 0\tPointCount: 8\tPoints: {"), kResultSuccess);
    EXPECT_EQ(PlayList(player, {u"\t\t(0, 0),\t(1, 0),\t(2, 1),\t(2, 2),\t(1, 3),\t(0, 2),\t(0, 1)"}),
              kResultBadParameter)
        << "seven points where eight were announced";
  }
  {
    HandingManager player;
    ASSERT_EQ(PlayEvent(player, u"CommandID: SelectionPolygon\tMode: 1\tPointCount: 4\tPoints: {"), kResultSuccess);
    // The last point repeats the first, so no closing point is added and the four stay four. The
    // open polygon of 25 points grew to 26.
    EXPECT_EQ(PlayList(player, {u"\t\t(0, 0),\t(4, 0),", u"\t\t(4, 4),\t(0, 0)"}), kResultSuccess);
    ASSERT_EQ(player.handed.size(), 1u);
    EXPECT_EQ(player.handed[0].points.size(), 4u) << "already closed";
  }
  {
    HandingManager player;
    player.answer = kResultOutOfMemory;
    EXPECT_EQ(PlayEvent(player, u"CommandID: SelectionMagicWand\tLoc: (1, 1)"), kResultOutOfMemory);
    // The override would still answer with kResultOutOfMemory, so the two successes below show
    // that it is not reached without a tool.
    tool_ = nullptr;
    EXPECT_EQ(PlayEvent(player, u"CommandID: SelectionMagicWand\tLoc: (1, 1)"), kResultSuccess);
    EXPECT_EQ(PlayEvent(player, u"CommandID: SelectionQuad"), kResultSuccess);
    currentCanvas = nullptr;
    // A pan acts on the canvas, not on a tool, and without one the line is answered as cancelled.
    EXPECT_EQ(PlayEvent(player, u"CommandID: SelectionPan\tOff: (1, 1)"), kResultCancelled);
    // The one entry is the first wand, which was handed over before its failure came back.
    EXPECT_EQ(player.handed.size(), 1u);
  }
}

}  // namespace
