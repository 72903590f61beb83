/*
 * Checks undo and redo by comparing snapshots of the whole painting, or the serialised bytes of
 * one manager, from before and after a change. The fixture's helpers build a small painted stack
 * and send layer messages, and ExpectOneStep walks one operation back and forth. Most tests empty
 * the history with Reset once their set-up is done, so that CanUndo, CanRedo and the step counts
 * speak of the tested change alone. Where a tool or filter would do the work, the test writes the
 * record itself, paints the result, and lets backbone.answer receive the messages that a redo
 * sends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/document/undo_test_support.h"
#include "app/layers/layer_effect_manager.h"
#include "app/layers/surface_settings.h"
#include "app/tools/warp/warp_tool.h"

namespace {

using undo_test::Cell;
using undo_test::CellAt;
using undo_test::PaintingState;
using undo_test::PaintRect;
using undo_test::StateOf;

// The helpers return the message's result code, so a test can assert on it or ignore it.
// ExpectOneStep makes no assumption about an empty history: it compares only with the state it
// found on entry.
class UndoApplyTest : public undo_test::UndoFixture {
 protected:
  // Two paint layers with paint on each, the upper one current.
  void TwoLayers() {
    PaintRect(Paint(0), Rect{0, 0, 50, 40}, Cell(0xFF102030u, 3));
    // A failed ASSERT leaves only this helper, not the test that called it; the macro also needs
    // the function to return void.
    ASSERT_EQ(kResultSuccess, Message(kMessageAddLayer, 0, 0));
    PaintRect(Paint(1), Rect{30, 20, 90, 60}, Cell(0xC0405060u, 5, 2));
    // Drops the step for the added layer, so that the history is empty when the test's own work
    // begins.
    undo().Reset(width_, height_, canvas);
  }
  LayerPairRecord Pair(int32_t first, int32_t second) {
    LayerPairRecord pair;
    pair.first = first;
    pair.second = second;
    return pair;
  }
  // For visibility the value is 0 to hide, 1 to show and -1 to show this layer alone; for opacity
  // it is a fraction such as 0.25.
  ResultCode SetProperty(uint32_t message, int32_t index, float value) {
    LayerPropertyParam param;
    param.index = index;
    param.SetFloat(value);
    return Message(message, &param);
  }
  ResultCode Rename(int32_t index, const char16_t* name) {
    vCString text(name);
    LayerPropertyParam param;
    param.index = index;
    // The parameter only points at the local string, so the name has to be taken over before
    // Message returns.
    param.object = &text;
    return Message(kMessageLayerName, &param);
  }
  // Runs the operation and checks that one undo step takes it back and one
  // redo step repeats it, twice over.
  void ExpectOneStep(const char* label, const std::function<void()>& operation) {
    const PaintingState before = StateOf(*canvas);
    operation();
    const PaintingState after = StateOf(*canvas);
    // Without this check an operation that did nothing would pass every comparison below, since
    // before and after would be equal.
    EXPECT_FALSE(before == after) << label << ": the operation changed nothing";
    // The second round undoes what a redo has put back, which shows that applying a record leaves
    // it fit to be applied again.
    for (int32_t round = 0; round < 2; ++round) {
      // Exactly one call: an operation that wrote two separate steps would stop at a state in
      // between and differ from the first snapshot.
      Undo();
      EXPECT_EQ(undo_test::Difference(StateOf(*canvas), before), "none") << label << ": undo " << round;
      Redo();
      EXPECT_EQ(undo_test::Difference(StateOf(*canvas), after), "none") << label << ": redo " << round;
    }
    EXPECT_EQ(undo().CanRedo(), 0) << label;
  }
};

TEST_F(UndoApplyTest, EveryRecordFamilyIsUndoneAndRedone) {
  TwoLayers();
  // The entries run in this order on one painting, with no Reset between them, so each starts from
  // what the redo of the entry before left. Moving or removing one can change the layer indices
  // the later ones use.
  const struct {
    const char* label;
    std::function<void()> operation;
  } families[] = {
      {"stroke", [&] { Stroke(Rect{10, 10, 70, 50}, Cell(0xFF00FF00u, 7)); }},
      {"opacity", [&] { SetProperty(kMessageLayerOpacity, 1, 0.25f); }},
      {"name", [&] { Rename(0, u"Bottom"); }},
      {"visibility", [&] {
         SetProperty(kMessageLayerVisibility, 0, 0.0f);
         // A visibility change is first held as a capture. Flushing it here makes the record part
         // of this operation instead of leaving it to the next one.
         undo().FlushPendingCapture();
       }},
      {"new layer", [&] { Message(kMessageAddLayer, 0, 0); }},
      {"new untouched layer", [&] { Message(kMessageAddLayer, -1, -1); }},
      {"delete layer", [&] { Message(kMessageDeleteLayer, 1); }},
      {"move layer", [&] {
         LayerPairRecord pair = Pair(0, 2);
         Message(kMessageMoveLayer, &pair);
       }},
      {"duplicate layer", [&] {
         LayerPairRecord pair = Pair(0, 1);
         Message(kMessageDuplicateLayer, &pair);
       }},
      {"merge down", [&] {
         LayerPairRecord pair = Pair(1, 0);
         Message(kMessageMergeDown, &pair);
       }},
      {"new group", [&] { Message(kMessageAddLayer, kLayerTypeGroupExpanded, 0); }},
      {"delete group", [&] {
         // Relies on the entry before: its last redo has to leave the new group's opening marker
         // as the current layer.
         const int32_t opening = layers().GetCurrentIndex();
         ASSERT_TRUE(IsGroupOpening(layers().GetLayer(opening)->layerType));
         Message(kMessageDeleteLayer, opening);
       }},
      {"stroke on the bottom layer", [&] {
         layers().SetCurrentLayer(0);
         Stroke(Rect{0, 0, 30, 30}, Cell(0xFF224466u));
       }},
      {"clear layer", [&] { Message(kMessageClearLayer, 0); }},
      {"flatten", [&] { Message(kMessageFlattenAll, 0); }},
      {"quarter turn", [&] {
         canvas->RotateCanvas90(0, 1);
         // The undo store is given the new canvas size after a turn or a resize. The mirror below
         // needs no such call, because it keeps width and height.
         undo().Open(canvas->width, canvas->height);
       }},
      {"mirror", [&] { canvas->FlipCanvas(1); }},
      {"resize", [&] {
         CanvasResizeRecord request;
         // The stroke after this one covers x 100 to 120 and y 30 to 50, the bottom right corner
         // of the new 120 by 50 canvas, so it depends on the undo store knowing the new size.
         request.newWidth = 120;
         request.newHeight = 50;
         request.offsetX = 10;
         request.offsetY = -5;
         canvas->ResizeCanvas(request, 1);
         undo().Open(canvas->width, canvas->height);
       }},
      {"stroke after the resize", [&] { Stroke(Rect{100, 30, 120, 50}, Cell(0xFFFF0000u)); }},
  };
  for (const auto& family : families) {
    ExpectOneStep(family.label, family.operation);
    // The next family starts from two layers with paint when it can.
    if (layers().GetLayerCount() < 2) {
      // This layer's step stays in the history below the next entry's step. It is not checked
      // itself, and the next entry's single undo does not reach it.
      Message(kMessageAddLayer, 0, 0);
      PaintRect(Paint(layers().GetCurrentIndex()), Rect{5, 5, 25, 25}, Cell(0xFF777777u));
    }
  }
}

TEST_F(UndoApplyTest, AGroupMergeIsUndoneAndRedone) {
  TwoLayers();
  layers().SetCurrentLayer(0);
  ASSERT_EQ(kResultSuccess, Message(kMessageAddLayer, kLayerTypeGroupExpanded, 0));
  // With layer 0 current, the closing marker goes to index 1 and the opening marker to index 2,
  // below the old upper layer, now at 3.
  const int32_t opening = layers().GetCurrentIndex();
  // A paint layer inside the group.
  layers().SetCurrentLayer(opening - 1);
  ASSERT_EQ(kResultSuccess, layers().AddLayer(1, 0, kLayerTypePaint, opening, 0));
  PaintRect(Paint(opening), Rect{0, 0, 30, 30}, Cell(0xFF3333AAu));
  // The paint layer took the opening marker's place at index 2 and pushed the marker up to 3,
  // hence the added one.
  ExpectOneStep("merge group", [&] { Message(kMessageMergeGroup, opening + 1); });
}

TEST_F(UndoApplyTest, AGluedLayerCreationGoesWithTheStrokeAfterIt) {
  TwoLayers();
  const PaintingState before = StateOf(*canvas);
  ASSERT_EQ(kResultSuccess, layers().HandleMessage(kMessageAddSprayLayer, nullptr, 0, 0, 1));
  Stroke(Rect{0, 0, 40, 40}, Cell(0xFF0000FFu));
  const PaintingState after = StateOf(*canvas);
  Undo();
  EXPECT_EQ(undo_test::Difference(StateOf(*canvas), before), "none");
  // The single undo took back the stroke and the layer's creation together; a creation with a step
  // of its own would still be waiting here.
  EXPECT_EQ(undo().CanUndo(), 0);
  Redo();
  EXPECT_EQ(undo_test::Difference(StateOf(*canvas), after), "none");
  EXPECT_EQ(undo().CanRedo(), 0);
}

TEST_F(UndoApplyTest, AFreshLayerTakenByAStrokeIsMarkedUntouchedAgainWithTheStroke) {
  ASSERT_EQ(kResultSuccess, Message(kMessageAddLayer, -1, -1));
  // The layer's creation leaves the history, so the layer itself belongs to the state that undo
  // has to return to.
  undo().Reset(width_, height_, canvas);
  const int32_t index = layers().GetCurrentIndex();
  ASSERT_EQ(layers().GetLayer(index)->autoAdded, 1);
  const PaintingState before = StateOf(*canvas);
  // What the stroke loop does before painting on it.
  canvas->RecordLayerAddedUndo(index, kLayerTypePaint);
  // The mark is cleared after the record is written and before the stroke, the same order as in
  // the random test below.
  layers().GetLayer(index)->autoAdded = 0;
  Stroke(Rect{10, 10, 30, 30}, Cell(0xFFFFFF00u));
  const PaintingState after = StateOf(*canvas);
  Undo();
  EXPECT_EQ(undo_test::Difference(StateOf(*canvas), before), "none");
  // The layer was there before the stroke, so undo must keep it and give back only its mark. The
  // record is glued to the stroke, so no second undo is left.
  EXPECT_EQ(layers().GetLayer(index)->autoAdded, 1);
  EXPECT_EQ(undo().CanUndo(), 0);
  Redo();
  EXPECT_EQ(undo_test::Difference(StateOf(*canvas), after), "none");
}

TEST_F(UndoApplyTest, ClearingALayerIsOneStepWithItsGluedRecord) {
  TwoLayers();
  ExpectOneStep("clear", [&] { Message(kMessageClearLayer, 1); });
  // ExpectOneStep ends with a redo, so this looks at the redone state: a cleared layer counts as
  // untouched again.
  EXPECT_EQ(layers().GetLayer(1)->autoAdded, 1);
}

TEST_F(UndoApplyTest, UndoingTheOnlyLayersCreationKeepsItAndRedoOnlySelectsIt) {
  ASSERT_EQ(layers().GetLayerCount(), 1);
  // Written directly for the layer that already exists, which sets up a creation whose undo would
  // leave the painting with no layer at all.
  ASSERT_EQ(kResultSuccess, undo().RecordLayerCreated(0, kLayerTypePaint));
  const PaintingState before = StateOf(*canvas);
  Undo();
  EXPECT_EQ(layers().GetLayerCount(), 1);
  // The flag stands for a creation that was undone without removing the layer. Redo has to clear
  // it and must not add a second layer.
  EXPECT_EQ(undo().IsKeptLayerSet(), 1);
  Redo();
  EXPECT_EQ(undo().IsKeptLayerSet(), 0);
  EXPECT_EQ(undo_test::Difference(StateOf(*canvas), before), "none");
  EXPECT_EQ(layers().GetCurrentIndex(), 0);
}

TEST_F(UndoApplyTest, TogglingOneLayersVisibilityTwiceLeavesNoRecord) {
  TwoLayers();
  SetProperty(kMessageLayerVisibility, 0, 0.0f);
  EXPECT_EQ(undo().CanUndo(), 1);  // the capture waits
  SetProperty(kMessageLayerVisibility, 0, 1.0f);
  // The second toggle brings the layer back to its captured state, so the capture is dropped
  // instead of being written as a change that does nothing.
  EXPECT_EQ(undo().CanUndo(), 0);
  // Two different layers: the first one's capture becomes a record when the
  // second is captured.
  const PaintingState before = StateOf(*canvas);
  SetProperty(kMessageLayerVisibility, 0, 0.0f);
  SetProperty(kMessageLayerVisibility, 1, 0.0f);
  // Only the first change has been written by now. The second still waits as a capture, yet it
  // counts as a step, so two undos are needed below.
  EXPECT_EQ(undo().GetChainFileCount(), 1);
  Undo();
  Undo();
  EXPECT_EQ(undo_test::Difference(StateOf(*canvas), before), "none");
  EXPECT_EQ(undo().CanUndo(), 0);
}

TEST_F(UndoApplyTest, AHiddenLayerMovedUpByANewGroupIsShownAgainByUndo) {
  // The group goes in above the current layer, its closing marker first: a
  // capture of a layer below, at the closing marker's place or at the
  // opening's must still name that layer when it is written.
  for (const int32_t hidden : {0, 1, 2}) {
    // From the second round on, this and the loop below strip the stack left by the round before,
    // from the top down to layer 0, so that TwoLayers again finds its new layer at index 1.
    undo().Reset(width_, height_, canvas);
    while (layers().GetLayerCount() > 1) layers().DeleteLayer(layers().GetLayerCount() - 1);
    TwoLayers();
    ASSERT_EQ(kResultSuccess, Message(kMessageAddLayer, 0, 0));
    undo().Reset(width_, height_, canvas);
    layers().SetCurrentLayer(0);
    const PaintingState before = StateOf(*canvas);
    // Not flushed on purpose of the test: the capture is still waiting when the group arrives.
    // With hidden at 1, the layer moves from index 1 to 3, but the record must say 1, because undo
    // removes the group first.
    ASSERT_EQ(kResultSuccess, SetProperty(kMessageLayerVisibility, hidden, 0.0f));
    ASSERT_EQ(kResultSuccess, Message(kMessageAddLayer, kLayerTypeGroupExpanded, 0));
    const PaintingState after = StateOf(*canvas);
    // Two steps, the group and the visibility change, even though the second was only a capture
    // when the group was added.
    EXPECT_EQ(UndoAll(), 2) << hidden;
    EXPECT_EQ(undo_test::Difference(StateOf(*canvas), before), "none") << hidden;
    EXPECT_EQ(RedoAll(), 2) << hidden;
    EXPECT_EQ(undo_test::Difference(StateOf(*canvas), after), "none") << hidden;
  }
}

TEST_F(UndoApplyTest, ShowingOnlyOneLayerIsUndoneForEveryLayer) {
  TwoLayers();
  Message(kMessageAddLayer, kLayerTypeGroupExpanded, 0);
  Rename(0, u"a name of some length");
  undo().Reset(width_, height_, canvas);
  ExpectOneStep("show only", [&] {
    // One message changes the visibility of several layers, group markers among them, and a single
    // undo has to restore each one.
    SetProperty(kMessageLayerVisibility, 1, -1.0f);
    undo().FlushPendingCapture();
  });
}

TEST_F(UndoApplyTest, AnEffectEditIsSwappedWithTheSettingsBeforeIt) {
  TwoLayers();
  CLayer* layer = Paint(1);
  auto settings = [&] {
    vCMemFile out;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this lambda returns
    // the bytes.
    EXPECT_EQ(kResultSuccess, layer->effects.WriteEffects(&out));
    const CMemBlock* block = out.GetBlock();
    return std::vector<uint8_t>(block->data, block->data + out.GetLength());
  };
  const std::vector<uint8_t> before = settings();
  // BeginEdit and EndEdit enclose both messages, so enabling the effect and setting its opacity
  // become one step, and one undo goes back past both.
  layer->effects.BeginEdit();
  LayerEffectMessageParam param;
  param.value.i = 1;
  // The handler takes its parameter in two halves, so the pointer is split into a low and a high
  // part.
  ASSERT_EQ(kResultSuccess, layer->effects.HandleMessage(kMessageEffectEnabled, nullptr,
                                                         ParamLow(ParamFromPointer(&param)),
                                                         ParamHigh(ParamFromPointer(&param)), 1));
  param.value.f = 0.3f;
  layer->effects.HandleMessage(kMessageEffectOpacity, nullptr, ParamLow(ParamFromPointer(&param)),
                               ParamHigh(ParamFromPointer(&param)), 1);
  layer->effects.EndEdit(1);
  const std::vector<uint8_t> after = settings();
  ASSERT_NE(before, after);
  Undo();
  EXPECT_EQ(settings(), before);
  Redo();
  EXPECT_EQ(settings(), after);
  // Undoing a second time shows that the redo put the earlier settings back into the record when
  // it took the later ones out.
  Undo();
  EXPECT_EQ(settings(), before);
}

// The warp tool's record: undo brings the pre-warp layer back, redo hands
// the tool its record again, rebuilt, to warp without recording.
TEST_F(UndoApplyTest, AWarpIsUndoneFromItsLayerAndRedoneByTheWarpTool) {
  TwoLayers();
  const PaintingState before = StateOf(*canvas);
  WarpVectorRecord warp;
  warp.layerIndex = 1;
  warp.swirl = 0.25f;
  warp.mapWidth = 100;
  warp.mapHeight = 70;
  ASSERT_TRUE(warp.vectorMap.SetSize(5, 0));
  // The bytes need no meaning as a map; they only have to come back from the record unchanged, in
  // size and content.
  std::memcpy(warp.vectorMap.data, "\x01\x02\x03\x04\x05", 5);
  // The record must be written before the paint below, because it has to hold the layer as it was
  // before the warp.
  ASSERT_EQ(kResultSuccess, services.RecordWarp(canvas, Paint(1), warp));
  PaintRect(Paint(1), Rect{0, 0, 100, 70}, Cell(0xFF0000FFu));  // the warp's result
  Undo();
  EXPECT_EQ(undo_test::Difference(StateOf(*canvas), before), "none");

  std::vector<std::pair<uint32_t, int64_t>> sent;
  bool sameRecord = false;
  backbone.answer = [&](uint32_t message, vCCmdTarget*, int64_t param, int32_t set) -> ResultCode {
    if (set != 0) sent.emplace_back(message, param);
    if (message == 0xFF001118u && set != 0) {
      const auto* got = PointerFromParam<WarpVectorRecord>(ParamLow(param), ParamHigh(param));
      // Compared inside the call, so the test does not depend on the rebuilt record outliving the
      // message. The test never sets noUndo itself; the redo must hand it over as 1 so that the
      // tool does not record again.
      sameRecord = got->layerIndex == 1 && got->kind == warp.kind && got->swirl == 0.25f && got->move == warp.move &&
                   got->mapWidth == 100 && got->mapHeight == 70 && got->noUndo == 1 && got->vectorMap.size == 5 &&
                   std::memcmp(got->vectorMap.data, warp.vectorMap.data, 5) == 0;
    }
    return kResultSuccess;
  };
  Redo();
  // The answer refers to locals of this test, so it is removed before they go out of scope.
  backbone.answer = nullptr;
  EXPECT_TRUE(sameRecord);
  // Both messages land in the same list, so comparing the two positions gives the order in which
  // they were sent. The answer does no warping, which is why the painting is not compared after
  // the redo.
  const auto selected = std::find(sent.begin(), sent.end(), std::make_pair(0xFF000039u, int64_t{4926}));
  const auto handed = std::find_if(sent.begin(), sent.end(), [](const auto& s) { return s.first == 0xFF001118u; });
  EXPECT_TRUE(selected != sent.end() && handed != sent.end() && selected < handed) << "the warp tool first";
  EXPECT_EQ(undo().GetChainFileCount(), 1);
  EXPECT_EQ(undo().CanRedo(), 0) << "the redo wrote nothing";
}

TEST_F(UndoApplyTest, ASymmetryChangeIsSwappedWithTheStateBeforeIt) {
  CPaintSymmetryManager& symmetry = document->symmetry;
  auto state = [&] {
    vCMemFile out;
    EXPECT_EQ(kResultSuccess, symmetry.Write(&out, 1));
    const CMemBlock* block = out.GetBlock();
    return std::vector<uint8_t>(block->data, block->data + out.GetLength());
  };
  vCMemFile earlier;
  ASSERT_EQ(kResultSuccess, symmetry.Write(&earlier, 1));
  const std::vector<uint8_t> before = state();
  // The record is given only the earlier state. The later one is set afterwards, so undo has to
  // save the state it replaces, or redo would have nothing to bring back.
  ASSERT_EQ(kResultSuccess, undo().RecordSymmetryChange(earlier));
  symmetry.type = 2;
  symmetry.segments = 7;
  symmetry.centreX = 0.25f;
  const std::vector<uint8_t> after = state();
  Undo();
  EXPECT_EQ(state(), before);
  EXPECT_EQ(symmetry.segments, 4);
  Redo();
  EXPECT_EQ(state(), after);
  Undo();
  EXPECT_EQ(state(), before);
}

// The symmetry messages record the state before each change.
TEST_F(UndoApplyTest, EachSymmetryMessageIsOneStep) {
  CPaintSymmetryManager& symmetry = document->symmetry;
  int32_t segments = 7;
  const int64_t param = ParamFromPointer(&segments);
  ASSERT_EQ(kResultSuccess, symmetry.HandleMessage(0xFF001180u, nullptr, ParamLow(param), ParamHigh(param), 1));
  float centre[2] = {0.25f, 0.75f};
  const int64_t at = ParamFromPointer(centre);
  ASSERT_EQ(kResultSuccess, symmetry.HandleMessage(0xFF001182u, nullptr, ParamLow(at), ParamHigh(at), 1));
  ASSERT_EQ(symmetry.segments, 7);
  // The steps come back newest first: the centre returns to 0.5 while the segment count stays at 7
  // until the second undo.
  Undo();
  EXPECT_EQ(symmetry.centreX, 0.5f);
  EXPECT_EQ(symmetry.segments, 7);
  Undo();
  EXPECT_EQ(symmetry.segments, 4);
  EXPECT_EQ(undo().CanUndo(), 0);
  Redo();
  Redo();
  EXPECT_EQ(symmetry.segments, 7);
  EXPECT_EQ(symmetry.centreX, 0.25f);
  EXPECT_EQ(undo().CanRedo(), 0);
}

TEST_F(UndoApplyTest, ASurfaceChangeIsSwappedThroughItsSideFile) {
  SurfaceSettings settings = layers().GetSurfaceSettings();
  settings.scale = 0.9f;
  settings.offsetX = 12.0f;
  // The changes above were made to a copy, so this still reads the scale in force before the
  // message.
  const float before = layers().GetSurfaceSettings().scale;
  ASSERT_EQ(kResultSuccess, Message(kMessageSurfaceSettings, &settings));
  EXPECT_EQ(layers().GetSurfaceSettings().scale, 0.9f);
  Undo();
  EXPECT_EQ(layers().GetSurfaceSettings().scale, before);
  Redo();
  EXPECT_EQ(layers().GetSurfaceSettings().scale, 0.9f);
  // The offset was changed along with the scale, so this shows that redo restores more than the
  // one value checked above.
  EXPECT_EQ(layers().GetSurfaceSettings().offsetX, 12.0f);
}

TEST_F(UndoApplyTest, NothingIsRecordedWhileRecordsAreApplied) {
  TwoLayers();
  Stroke(Rect{0, 0, 20, 20}, Cell(0xFF000000u));
  const int64_t end = undo().GetRecordPosition();
  // A filter record whose redo runs the filter again by message: the
  // backbone's answer writes a record as the filter would.
  backbone.answer = [&](uint32_t message, vCCmdTarget*, int64_t, int32_t) -> ResultCode {
    if (message == 0xFF00A001) {
      // Reached while Redo is applying the filter record: BeginRecord must refuse with null, and
      // the commit after it must cope with there being no open record.
      EXPECT_EQ(undo().BeginRecord(kUndoLayerMoved, 0, 0), nullptr);
      undo().CommitRecord();
    }
    return kResultSuccess;
  };
  const uint8_t parameters[3] = {1, 2, 3};
  // Pixel (0, 0) lies inside the stroke's 20 by 20 square but outside the upper layer's first
  // rectangle, so the colour compared is the stroke's.
  const uint32_t unfiltered = CellAt(Paint(1), 0, 0).colour;
  ASSERT_EQ(kResultSuccess, undo().RecordLayerFilter(1, 0xFF00A001, parameters, 3));
  PaintRect(Paint(1), Rect{0, 0, 100, 70}, Cell(0xFF999999u));
  Undo();
  EXPECT_EQ(CellAt(Paint(1), 0, 0).colour, unfiltered);
  Redo();
  // The answer paints nothing, so the redo is judged by its message having been sent exactly once,
  // not by the pixels.
  EXPECT_EQ(backbone.Of(0xFF00A001).size(), 1u);
  // The end was noted before the filter record was written, so after the redo the position has to
  // lie beyond it again.
  EXPECT_GT(undo().GetRecordPosition(), end);
  EXPECT_EQ(undo().CanRedo(), 0);
}

// Random strokes and layer operations: undoing all gives the first painting
// bit for bit, redoing all the last.
TEST_F(UndoApplyTest, UndoAllAndRedoAllOfRandomWorkGiveTheFirstAndTheLastPainting) {
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
    // Each seed goes on from the painting the last one left, which may have been turned, so the
    // size comes from the canvas and not from the fixture.
    undo().Reset(canvas->width, canvas->height, canvas);
    std::mt19937 random(seed);
    // Gives 0 to n - 1, so n must be above zero; the layer count always is, as the stack keeps at
    // least one layer.
    auto pick = [&](int32_t n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
    const PaintingState first = StateOf(*canvas);
    for (int32_t step = 0; step < 40; ++step) {
      const int32_t count = layers().GetLayerCount();
      const int32_t current = layers().GetCurrentIndex();
      const int32_t a = pick(count);
      // May equal the layer count, one past the top layer, so that moves and copies are also tried
      // with that position.
      const int32_t b = pick(count + 1);
      const int32_t op = pick(16);
      // Closing markers go with their groups only, as the layer pane offers.
      if (layers().GetLayer(a)->layerType == kLayerTypeGroupEnd && op >= 4 && op <= 6) continue;
      switch (op) {
        case 0:
        case 1:
        case 2:
        case 3: {
          CLayerBase* layer = layers().GetLayer(current);
          if (layer->layerType != kLayerTypePaint) break;
          if (layer->autoAdded != 0) {
            // As the stroke loop does before painting on a fresh layer.
            canvas->RecordLayerAddedUndo(current, kLayerTypePaint);
            layer->autoAdded = 0;
          }
          // On a canvas 100 wide this gives -10 to 109, so strokes also cross the edges or miss
          // the canvas altogether.
          const int32_t x = pick(canvas->width + 20) - 10;
          const int32_t y = pick(canvas->height + 20) - 10;
          Stroke(Rect{x, y, x + 1 + pick(50), y + 1 + pick(40)},
                 Cell(random() | 0x01000000u, static_cast<uint16_t>(random()), static_cast<uint8_t>(random())));
          break;
        }
        case 4:
          if (count > 1) Message(kMessageDeleteLayer, a);
          break;
        case 5: {
          LayerPairRecord pair = Pair(a, b);
          Message(kMessageMoveLayer, &pair);
          break;
        }
        case 6: {
          LayerPairRecord pair = Pair(a, b);
          Message(kMessageDuplicateLayer, &pair);
          break;
        }
        case 7: Message(kMessageAddLayer, b % 2 != 0 ? -1 : 0, b % 2 != 0 ? -1 : 0); break;
        case 8:
          if (current > 0) {
            LayerPairRecord pair = Pair(current, current - 1);
            Message(kMessageMergeDown, &pair);
          }
          break;
        case 9: SetProperty(kMessageLayerOpacity, a, static_cast<float>(pick(101)) / 100.0f); break;
        // With b at 0 the layer is hidden, at 1 shown, at 2 shown alone, at 3 shown and at 4
        // hidden.
        case 10: SetProperty(kMessageLayerVisibility, a, b % 3 == 2 ? -1.0f : static_cast<float>(b % 2)); break;
        case 11: Rename(a, b % 2 != 0 ? u"one" : u"another"); break;
        case 12:
          if (b % 2 != 0) {
            Message(kMessageClearLayer, a);
          } else {
            layers().SetCurrentLayer(a);
          }
          break;
        case 13: Message(kMessageAddLayer, kLayerTypeGroupExpanded, 0); break;
        case 14:
          // Flattening runs on one in four of these draws, which leaves the stack room to grow
          // between times.
          if (pick(4) == 0) Message(kMessageFlattenAll, 0);
          break;
        case 15:
          if (b % 2 != 0) {
            canvas->RotateCanvas90(pick(2), 1);
            undo().Open(canvas->width, canvas->height);
          } else {
            canvas->FlipCanvas(1);
          }
          break;
      }
    }
    const PaintingState last = StateOf(*canvas);
    // The last step may have left a visibility capture that was never flushed; undoing everything
    // has to include it.
    UndoAll();
    EXPECT_EQ(undo_test::Difference(StateOf(*canvas), first), "none") << "seed " << seed;
    RedoAll();
    EXPECT_EQ(undo_test::Difference(StateOf(*canvas), last), "none") << "seed " << seed;
  }
}

}  // namespace

