/*
 * Follows layer transforms from the overlay session to the moved cells. A begin call works out the
 * content rectangle and opens a session; the overlay phases then drive a preview in the dynamic
 * renderer, and a finish message either writes the move into the cells or drops it. Tests
 * therefore compare two places: the display image, which follows the drag, and the cells, which
 * change only on commit. Others skip the overlay and hand a record to the manager or renderer
 * directly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/canvas/layer_transform_test_support.h"
#include "app/cells/paint_cell_test_support.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

using cell_test::Cell;
using cell_test::Paint;
using cell_test::Read;
using transform_test::TransformFixture;

constexpr CPixel kRed = 0xFFFF0000u;

class LayerTransforms : public TransformFixture {
 protected:
  // Records turn and scale about the canvas centre, which is (32, 24) at this size.
  void SetUp() override { SetUpCanvas(64, 48); }
  // Reads what the view displays, preview included, while Read looks at the stored cells.
  CPixel Shown(int32_t x, int32_t y) { return CImNav(canvas.displayImage).GetRow(y)[x]; }
  int32_t Finishes() { return backbone.Count(kMessageFinishTransform); }
};

// Where the view shows a canvas point of a layer the size of the canvas under
// the record (the mapping the region and the renderer share).
Vec2 Place(const TransformRecord& r, Vec2 p, Vec2 canvasSize) {
  // The order matters: centre, mirror, scale, turn, then offset. With only an offset of 5, x = 10
  // on a canvas 64 wide becomes 10 - 32 + 5 + 32 = 15.
  float qx = p.x - canvasSize.x / 2.0f;
  float qy = p.y - canvasSize.y / 2.0f;
  if (r.mirrorHorizontal != 0) qx = -qx;
  if (r.mirrorVertical != 0) qy = -qy;
  // Rotation is in whole turns and runs the other way here: 0.25 gives minus a quarter circle.
  const float a = r.rotation * -6.2831855f;
  const float u = qx * r.scaleX;
  const float v = qy * r.scaleY;
  return Vec2{u * std::cos(a) - v * std::sin(a) + r.offsetX + canvasSize.x / 2.0f,
              v * std::cos(a) + u * std::sin(a) + r.offsetY + canvasSize.y / 2.0f};
}

// The content centre (20, 12) must land at (27, 9), its place plus the translation, in every row.
// The record pivots on the canvas centre, so its offset has to make up the difference. In the row
// with only a horizontal mirror, -12 from the centre becomes 12, so offsetX must be -17 to reach
// 27.
TEST(TransformStateRecord, TheContentTurnsAndScalesAboutItsOwnCentre) {
  const Vec2 canvasSize{64.0f, 48.0f};
  struct Row {
    float rotation, sx, sy;
    int32_t mirrorX, mirrorY;
  };
  for (const Row row : {Row{0.5f, 1, 1, 0, 0}, Row{0.125f, 2, 0.5f, 0, 0}, Row{0, 1, 1, 1, 0}, Row{0.3f, 1.5f, 3, 1, 1}}) {
    TransformState state;
    InitTransformState(&state);
    state.content = RRect{10, 4, 30, 20};
    state.rotation = row.rotation;
    state.translation = Vec2{7, -3};
    state.mirrorX = row.mirrorX;
    state.mirrorY = row.mirrorY;
    TransformRecord record;
    InitTransformRecord(&record);
    SetRecordFromTransformState(&record, state, row.sx, row.sy, canvasSize);
    // The state and the record count turns in opposite directions.
    EXPECT_EQ(-row.rotation, record.rotation);
    const Vec2 centre = Place(record, Vec2{20, 12}, canvasSize);
    EXPECT_NEAR(27.0f, centre.x, 1e-3f) << row.rotation;
    EXPECT_NEAR(9.0f, centre.y, 1e-3f) << row.rotation;
  }
}

TEST_F(LayerTransforms, EveryLayerIsDraggedLiveThenFinishedThroughTheOverlayPhases) {
  Paint(Layer(0)->cells, 10, 10, Cell(kRed));
  // An index of -1 takes every layer, and the session hands it back to the client as its value.
  ASSERT_EQ(kResultSuccess, manager().BeginLayerTransform(-1));
  ASSERT_EQ(1, overlay.sessions);
  EXPECT_EQ(0xAF, overlay.state.flags);
  // The bounds exclude the right and bottom edges, so a single painted cell gives a rectangle of
  // size one.
  EXPECT_EQ((RRect{10, 10, 11, 11}), overlay.state.content);
  EXPECT_EQ(-1, overlay.clientValue);

  ASSERT_EQ(kResultSuccess, overlay.Phase(kTransformPhaseStart));
  EXPECT_GT(canvas.invalidations, 0);
  // The start phase builds the layer cache. The count must still be 1 after the drag, since moving
  // the content only changes the record.
  EXPECT_EQ(1, renderer.dynamicRenderer.GetCacheBuilds());
  // An unchanged drag renders nothing.
  const int32_t shown = canvas.invalidations;
  ASSERT_EQ(kResultSuccess, overlay.Phase(5));
  EXPECT_EQ(shown, canvas.invalidations);

  overlay.state.translation = Vec2{5, 3};
  ASSERT_EQ(kResultSuccess, overlay.Phase(5));
  EXPECT_GT(canvas.invalidations, shown);
  // With no turn, scale or mirror, the record's offset equals the translation.
  EXPECT_EQ(5.0f, renderer.dynamicRenderer.record.offsetX);
  EXPECT_EQ(kRed, Shown(15, 13));
  EXPECT_NE(kRed, Shown(10, 10));
  EXPECT_EQ(1, renderer.dynamicRenderer.GetCacheBuilds());
  // The paint itself has not moved yet.
  EXPECT_EQ(kRed, Read(Layer(0)->cells, 10, 10).colour);

  // The end phase sends the finish message to the backbone, which returns it to the manager, and
  // that is where the cells move.
  ASSERT_EQ(kResultSuccess, overlay.Phase(kTransformPhaseEnd));
  EXPECT_EQ(1, Finishes());
  EXPECT_EQ(kRed, Read(Layer(0)->cells, 15, 13).colour);
  EXPECT_EQ(0u, Read(Layer(0)->cells, 10, 10).colour);
  EXPECT_EQ("allLayers 1", undo.calls.back());
  // -2 means that no transform is pending, as distinct from -1 for all layers.
  EXPECT_EQ(-2, renderer.dynamicRenderer.layerIndex);
  // Once committed, a later end sends nothing.
  ASSERT_EQ(kResultSuccess, overlay.Phase(kTransformPhaseEndQuietly));
  EXPECT_EQ(1, Finishes());
}

TEST_F(LayerTransforms, AFinishedLayerTransformCommitsOnlyASnapshotItBegan) {
  // Refused, the begin is not followed by a commit: that would end the
  // snapshot that is open (a stroke's, as the stroke loop handles commands).
  Paint(Layer(0)->cells, 10, 10, Cell(kRed));
  for (const bool refuse : {false, true}) {
    // Cleared so that each pass compares only its own calls.
    canvas.snapshots.clear();
    canvas.refuseSnapshots = refuse;
    ASSERT_EQ(kResultSuccess, manager().BeginLayerTransform(0));
    ASSERT_EQ(kResultSuccess, overlay.Phase(kTransformPhaseStart));
    // Has to be set again in each pass, because beginning a session replaced the overlay's state.
    overlay.state.translation = Vec2{5, 3};
    ASSERT_EQ(kResultSuccess, overlay.Phase(5));
    ASSERT_EQ(kResultSuccess, overlay.Phase(kTransformPhaseEnd));
    EXPECT_EQ(refuse ? "begin;" : "begin;commit;", canvas.snapshots);
  }
}

TEST_F(LayerTransforms, ACancelledTransformLeavesTheLayerAsItWas) {
  Paint(Layer(0)->cells, 10, 10, Cell(kRed));
  ASSERT_EQ(kResultSuccess, manager().BeginLayerTransform(-1));
  ASSERT_EQ(kResultSuccess, overlay.Phase(kTransformPhaseStart));
  overlay.state.translation = Vec2{5, 3};
  overlay.state.rotation = 0.25f;
  ASSERT_EQ(kResultSuccess, overlay.Phase(5));
  // Emptied so that the full rectangle found later can only come from the cancel.
  Layer(0)->previewDirty = Rect{};

  // A low parameter of 0 cancels and 1 applies.
  ASSERT_EQ(kResultSuccess, manager().HandleMessage(kMessageFinishTransform, nullptr, 0, 0, 1));
  EXPECT_EQ(kRed, Read(Layer(0)->cells, 10, 10).colour);
  EXPECT_EQ(0u, Read(Layer(0)->cells, 15, 13).colour);
  EXPECT_EQ(1, overlay.rendererSessionsEnded);
  EXPECT_EQ(-2, renderer.dynamicRenderer.layerIndex);
  // The preview had drawn the layer elsewhere, so the whole canvas area is marked for redrawing.
  EXPECT_EQ((Rect{0, 0, 64, 48}), Layer(0)->previewDirty);
  EXPECT_GT(canvas.refreshes, 0);
  EXPECT_TRUE(undo.calls.empty());
}

TEST_F(LayerTransforms, CancellingDropsTheSessionsCopyAndItsUndoRecord) {
  Add(kLayerTypePaint);  // the copy the session made
  Paint(Layer(0)->cells, 2, 2, Cell(kRed));
  recorder.recording = 1;
  // Sets up by hand what a session that copied layer 0 into layer 1 would leave, without beginning
  // one.
  overlay.copyIndex = 1;
  manager().transformIndex = 0;
  manager().SetCurrentLayer(1);
  ASSERT_EQ(kResultSuccess, manager().HandleMessage(kMessageFinishTransform, nullptr, 0, 0, 1));
  EXPECT_EQ(1, manager().GetLayerCount());
  EXPECT_EQ(kRed, Read(Layer(0)->cells, 2, 2).colour);
  // The copy had its own undo record and script entry. Both must go with it, or undo would refer
  // to a layer that no longer exists.
  EXPECT_EQ((std::vector<std::string>{"pop"}), undo.calls);
  EXPECT_EQ((std::vector<std::string>{"drop"}), recorder.calls);
  // The current layer was the copy, so the selection falls back to the layer it came from and the
  // UI is told.
  EXPECT_EQ(0, manager().GetCurrentIndex());
  EXPECT_EQ(1, ui.Count(kMessageCurrentLayerChanged));
  EXPECT_EQ(-1, manager().transformIndex);
}

TEST_F(LayerTransforms, AGroupSessionIsCutToTheSelectionAndSkipsLockedMembers) {
  // paint 0, closing 1, paint 2, paint 3, opening 4
  Add(kLayerTypeGroupEnd);
  Add(kLayerTypePaint);
  Add(kLayerTypePaint);
  Add(kLayerTypeGroupExpanded);
  // Brings the group structure up to date after the layers are added, before the group is used.
  manager().UpdateLayerGroups();
  Paint(Layer(0)->cells, 1, 1, Cell(kRed));  // outside the group
  Paint(Layer(2)->cells, 20, 20, Cell(kRed));
  Paint(Layer(3)->cells, 40, 30, Cell(kRed));
  Layer(3)->lockAll = 1;
  // A group is named by the index of its opening layer, which sits above its members.
  ASSERT_EQ(kResultSuccess, manager().BeginLayerTransform(4));
  ASSERT_EQ(1, overlay.sessions);
  EXPECT_EQ(0x2F, overlay.state.flags);
  // Only the cell in layer 2 counts: layer 3 is locked and layer 0 is outside the group.
  EXPECT_EQ((RRect{20, 20, 21, 21}), overlay.state.content);

  Layer(3)->lockAll = 0;
  Paint(Layer(2)->cells, 4, 4, Cell(kRed));
  canvas.hasSelection = 1;
  CImNav16 mask(canvas.selectionMask);
  for (int32_t y = 15; y < 25; ++y) {
    for (int32_t x = 18; x < 45; ++x) mask.GetRow(y)[x] = 0xFF00;
  }
  ASSERT_EQ(kResultSuccess, manager().BeginLayerTransform(4));
  // The paint in both members spans (4, 4) to (41, 31) and the mask (18, 15) to (45, 25). The
  // session gets their overlap, so the right edge comes from the paint and the others from the
  // mask.
  EXPECT_EQ((RRect{18, 15, 41, 25}), overlay.state.content);

  // Every member locked: no session.
  Layer(2)->preservePixels = 1;
  Layer(3)->lockAll = 1;
  ASSERT_EQ(kResultSuccess, manager().BeginLayerTransform(4));
  // Still 2, so the third begin opened nothing. The pixel lock on layer 2 excludes it just as the
  // full lock excludes layer 3.
  EXPECT_EQ(2, overlay.sessions);
}

TEST_F(LayerTransforms, ALayerIsItsOwnClient) {
  ASSERT_EQ(kResultSuccess, Layer(0)->BeginTransform());
  EXPECT_EQ(0, overlay.sessions);  // empty: nothing to move

  Paint(Layer(0)->cells, 8, 6, Cell(kRed));
  // Sent to the manager, which begins the transform on the current layer.
  ASSERT_EQ(kResultSuccess, manager().HandleMessage(kMessageBeginTransform, nullptr, 0, 0, 1));
  ASSERT_EQ(1, overlay.sessions);
  EXPECT_EQ(0x2F, overlay.state.flags);
  // The callback's client is the layer itself, so the phases below go to it.
  EXPECT_EQ(Layer(0), overlay.client);
  EXPECT_EQ(0, overlay.clientValue);
  EXPECT_EQ((RRect{8, 6, 9, 7}), overlay.state.content);

  ASSERT_EQ(kResultSuccess, overlay.Phase(kTransformPhaseStart));
  const int32_t shown = canvas.invalidations;
  EXPECT_GT(shown, 0);
  ASSERT_EQ(kResultSuccess, overlay.Phase(5));
  EXPECT_EQ(shown, canvas.invalidations);
  overlay.state.translation = Vec2{-3, 4};
  ASSERT_EQ(kResultSuccess, overlay.Phase(5));
  // (8, 6) moved by (-3, 4) is shown at (5, 10), before anything is committed.
  EXPECT_EQ(kRed, Shown(5, 10));

  ASSERT_EQ(kResultSuccess, overlay.Phase(kTransformPhaseApply));
  EXPECT_EQ(1, Finishes());
  EXPECT_EQ(kRed, Read(Layer(0)->cells, 5, 10).colour);
  // The apply phase has already committed, so the end phase must not send a second finish message.
  ASSERT_EQ(kResultSuccess, overlay.Phase(kTransformPhaseEnd));
  EXPECT_EQ(1, Finishes());

  // A position lock refuses the session with the notice.
  Layer(0)->preservePosition = 1;
  ASSERT_EQ(kResultSuccess, manager().HandleMessage(kMessageBeginTransform, nullptr, 0, 0, 1));
  EXPECT_EQ(1, overlay.sessions);
  EXPECT_EQ(1, ui.Count(kMessageLayerLocked));
}

TEST_F(LayerTransforms, ApplyTransformRecordChecksItsArgumentsAndLocks) {
  Paint(Layer(0)->cells, 2, 2, Cell(kRed));
  TransformRecord record;
  InitTransformRecord(&record);
  record.offsetX = 3;
  EXPECT_EQ(kResultBadParameter, manager().ApplyTransformRecord(0, nullptr));
  // The canvas has only layer 0, so index 1 is out of range.
  EXPECT_EQ(kResultBadParameter, manager().ApplyTransformRecord(1, &record));
  Layer(0)->preservePosition = 1;
  // A lock is not an error: the call succeeds, sends the notice and leaves the paint alone.
  EXPECT_EQ(kResultSuccess, manager().ApplyTransformRecord(0, &record));
  EXPECT_EQ(1, ui.Count(kMessageLayerLocked));
  EXPECT_EQ(kRed, Read(Layer(0)->cells, 2, 2).colour);

  Layer(0)->preservePosition = 0;
  recorder.recording = 1;
  LayerPropertyParam p;
  // The message carries the record inside a property parameter. No layer is named here, and the
  // move lands on layer 0.
  p.object = &record;
  const int64_t param = ParamFromPointer(&p);
  ASSERT_EQ(kResultSuccess, manager().HandleMessage(kMessageApplyTransformRecord, nullptr, ParamLow(param), ParamHigh(param), 1));
  EXPECT_EQ(kRed, Read(Layer(0)->cells, 5, 2).colour);
  EXPECT_EQ("layerWithTransform 0", undo.calls.back());
  EXPECT_EQ("transform 0", recorder.calls.back());
  // Exactly one refresh, which also shows that the refused calls above asked for none.
  EXPECT_EQ(1, canvas.refreshes);
  EXPECT_EQ(1, backbone.Count(kMessageLayersChanged));
}

TEST_F(LayerTransforms, OnlyANonUniformScaleReachingTextOrStickersAsks) {
  Add(kLayerTypePaint);
  manager().GetLayer(1)->layerType = kLayerTypeText;  // stands in for a text layer
  CDynamicRenderer& dynamic = renderer.dynamicRenderer;
  for (const float s : {1.0f, 2.5f}) {
    // Equal scales never ask, whatever their size or the rotation.
    dynamic.record.scaleX = dynamic.record.scaleY = s;
    dynamic.record.rotation = 0.3f;
    EXPECT_EQ(0, manager().CheckTransformTargets(-1)) << s;
  }
  // scaleX is still 2.5 from the loop, so the two scales now differ.
  dynamic.record.scaleY = 1.0f;
  EXPECT_EQ(1, manager().CheckTransformTargets(-1));
  // Layer 0 is a paint layer, so a transform aimed at it alone does not reach the text.
  EXPECT_EQ(0, manager().CheckTransformTargets(0));
  manager().GetLayer(1)->preservePosition = 1;
  // A locked text layer will not be transformed, so there is nothing to ask about.
  EXPECT_EQ(0, manager().CheckTransformTargets(-1));

  // Returns the low parameter of the latest finish message, or -5, which neither answer below
  // sends, if there was none.
  auto lastFinish = [&] {
    int32_t parameter = -5;
    for (const auto& m : backbone.messages) {
      if (m.first == kMessageFinishTransform) parameter = m.second;
    }
    return parameter;
  };
  // Answering 1 marks the record to rasterise and finishes by applying; answering 0 finishes by
  // cancelling.
  ASSERT_EQ(kResultSuccess, manager().AnswerTransformQuestion(1));
  EXPECT_EQ(1, dynamic.record.rasterise);
  EXPECT_EQ(1, lastFinish());
  ASSERT_EQ(kResultSuccess, manager().AnswerTransformQuestion(0));
  EXPECT_EQ(0, lastFinish());
  // The object was a paint layer all along, so its real type is put back before the canvas is
  // destroyed.
  manager().GetLayer(1)->layerType = kLayerTypePaint;
}

TEST_F(LayerTransforms, PendingTransformOfAGroupMovesItsMembersOnly) {
  // paint 0, closing 1, paint 2, opening 3
  Add(kLayerTypeGroupEnd);
  Add(kLayerTypePaint);
  Add(kLayerTypeGroupExpanded);
  manager().UpdateLayerGroups();
  Paint(Layer(0)->cells, 3, 3, Cell(kRed));
  Paint(Layer(2)->cells, 3, 3, Cell(kRed));
  EXPECT_EQ(kResultSuccess, manager().ApplyPendingTransform());  // nothing pending
  // Setting the renderer's index makes a transform pending without an overlay session; 3 is the
  // group's opening layer.
  renderer.dynamicRenderer.layerIndex = 3;
  renderer.dynamicRenderer.record.offsetY = 2;
  ASSERT_EQ(kResultSuccess, manager().ApplyPendingTransform());
  EXPECT_EQ(kRed, Read(Layer(0)->cells, 3, 3).colour);
  // The member moves from y = 3 to y = 5, while the same cell in layer 0 stays because that layer
  // is outside the group.
  EXPECT_EQ(kRed, Read(Layer(2)->cells, 3, 5).colour);
  EXPECT_EQ(0u, Read(Layer(2)->cells, 3, 3).colour);
  EXPECT_EQ(-2, renderer.dynamicRenderer.layerIndex);
}

}  // namespace
