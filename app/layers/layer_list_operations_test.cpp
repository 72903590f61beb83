/*
 * Drives a real CLayerManager through moves, copies, merges, deletions, clears and rasterising,
 * and checks the resulting list, pixels and undo calls. The fixture links manager, fake canvas,
 * fake undo recorder and UI recorder through the global backbone and UI manager. Build makes a
 * list bottom up and names each entry by its starting index, so that Order shows at a glance where
 * everything went. FakeUndo turns the calls that matter into text lines, which the tests compare
 * in order. The last test also calls FlattenRange directly, on a target outside the list.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/cells/paint_cell_test_support.h"
#include "app/layers/layer_manager.h"
#include "app/layers/layer_test_support.h"
#include "app/layers/layer_transform_services.h"
#include "app/layers/placed_sticker.h"
#include "framework/imaging/image.h"

namespace {

using cell_test::Cell;
using cell_test::Paint;
using cell_test::Read;
using layer_test::FakeBackbone;
using layer_test::FakeCanvas;
using layer_test::LayerStrings;
using layer_test::RecordingUIManager;
using layer_test::Text;

// The front document's undo manager: every call, as one line.
class FakeUndo : public CLayerUndoRecorder {
 public:
  void RecordLayerInsert(int32_t index, int32_t type) override { Log("insert", index, type); }
  void RecordSprayLayerInsert(int32_t index, int32_t type) override { Log("spray", index, type); }
  // The same memory file serves all records and is emptied at each begin, so PayloadWords shows
  // only the content of the latest one.
  vCStream* BeginRecord(int32_t type, int32_t first, int32_t second) override {
    Log("begin", type, first, second);
    payload.Reset();
    return &payload;
  }
  ResultCode CommitRecord() override {
    Log("commit");
    return kResultSuccess;
  }
  // This and the other calls that only return success leave no line in the log, so a test can't
  // tell from it whether they were made.
  ResultCode WriteLayerToUndoRecord(CLayerBase*, vCStream*, vCProgress*) override { return kResultSuccess; }
  ResultCode RecordAllLayers(const vCArray<CLayerBase*>&, const TransformRecord&, vCProgress*) override {
    return kResultSuccess;
  }
  ResultCode RecordLayersData(int32_t index, const vCArray<CLayerBase*>&) override {
    Log("layersData", index);
    return kResultSuccess;
  }
  ResultCode RecordLayerWithTransform(int32_t, const TransformRecord&, vCProgress*) override { return kResultSuccess; }
  void PopRecord() override { Log("pop"); }
  // Reporting success matters: only then does the manager count the operation as recorded and take
  // the record back after a failed merge, which the log shows as "pop".
  ResultCode RecordMergeDown(const LayerPairRecord& pair, CLayerBase*, CLayerBase*) override {
    Log("mergeDown", pair.first, pair.second);
    return kResultSuccess;
  }
  ResultCode RecordFlatten(const vCArray<CLayerBase*>& layers) override {
    Log("flatten", layers.count);
    return kResultSuccess;
  }
  ResultCode RecordMergeGroup(const LayerPairRecord& pair, const vCArray<CLayerBase*>&) override {
    Log("mergeGroup", pair.first, pair.second);
    return kResultSuccess;
  }
  ResultCode RecordGroupDeletion(int32_t opening, int32_t closing, const vCArray<CLayerBase*>&) override {
    Log("groupDeletion", opening, closing);
    return kResultSuccess;
  }

  // Reads the payload as 32-bit words, lowest byte first, and drops an incomplete word at the end.
  // The highest byte is shifted as unsigned, so that negative values come through without
  // overflowing a signed shift.
  std::vector<int32_t> PayloadWords() {
    std::vector<int32_t> words;
    const std::vector<uint8_t> bytes = layer_test::Bytes(payload);
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
      words.push_back(static_cast<int32_t>(bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 |
                                           static_cast<uint32_t>(bytes[i + 3]) << 24));
    }
    return words;
  }

  std::vector<std::string> calls;
  vCMemFile payload;

 private:
  // Joins the name and the numbers with single spaces: "begin" with 5, 1 and 0 becomes "begin 5 1
  // 0".
  template <typename... Args>
  void Log(const char* what, Args... args) {
    std::string line = what;
    ((line += " " + std::to_string(args)), ...);
    calls.push_back(line);
  }
};

class LayerListTest : public ::testing::Test {
 protected:
  // The links must stand before a test builds its list: manager and canvas know each other, and
  // the manager's code reaches the undo recorder and UI manager only through the globals.
  void SetUp() override {
    canvas_.manager = &manager_;
    manager_.SetCanvas(&canvas_);
    backbone_.canvas = &canvas_;
    backbone_.undo = &undo_;
    SetGlobalBackbone(&backbone_);
    SetGlobalUIManager(&ui_);
  }
  // Clears the globals before the fixture's members are destroyed, so that nothing can reach them
  // through a dead pointer.
  void TearDown() override {
    SetGlobalBackbone(nullptr);
    SetGlobalUIManager(nullptr);
  }

  // Builds the list bottom up from type codes, naming every entry by its
  // first index, then runs the group pass once.
  void Build(const std::vector<LayerType>& types) {
    // Building has to leave the undo log empty, since several tests compare the calls straight
    // after it without clearing them.
    SetPaintingLoading(1);
    for (size_t i = 0; i < types.size(); ++i) {
      // Creating at index i always adds on top, so the types read from the bottom of the list
      // upwards and a closing marker stands before its opening marker.
      ASSERT_EQ(kResultSuccess, manager_.CreateLayer(static_cast<int32_t>(i), types[i]));
      manager_.GetLayer(static_cast<int32_t>(i))->name = vCString(static_cast<int32_t>(i));
    }
    SetPaintingLoading(0);
    manager_.UpdateLayerGroups();
  }
  // Deletes from the top until nothing is left. An opening marker takes its group along, so the
  // count is read again each time. DeleteLayer ignores locks and records nothing, so locked layers
  // from an earlier case don't get in the way.
  void Rebuild(const std::vector<LayerType>& types) {
    while (manager_.GetLayerCount() > 0) manager_.DeleteLayer(manager_.GetLayerCount() - 1);
    Build(types);
  }
  CLayerBase* At(int32_t index) { return manager_.GetLayer(index); }
  // Gives null for a group marker, so it is meant for indices known to hold a layer with cells.
  CLayer* PaintAt(int32_t index) { return AsPaintLayer(At(index)); }
  // The names bottom up: the original index of every entry.
  std::string Order() {
    std::string out;
    for (int32_t i = 0; i < manager_.GetLayerCount(); ++i) out += (i ? " " : "") + Text(At(i)->name);
    return out;
  }
  // Counts since the fixture began or since ui_.messages was last cleared, not since the last
  // call.
  int32_t UiCount(uint32_t message) {
    int32_t n = 0;
    for (const auto& m : ui_.messages) n += m.first == message ? 1 : 0;
    return n;
  }

  LayerStrings strings_;
  // Declared before the manager and so destroyed after it: the canvas outlives the manager, which
  // holds a pointer to it.
  FakeCanvas canvas_{8, 6};
  CLayerManager manager_;
  FakeBackbone backbone_;
  RecordingUIManager ui_;
  FakeUndo undo_;
};

// Short names that keep the type lists readable as pictures of the list, bottom entry first.
constexpr LayerType P = kLayerTypePaint;
constexpr LayerType O = kLayerTypeGroupExpanded;
constexpr LayerType E = kLayerTypeGroupEnd;
constexpr LayerBlendModeId kMultiply = 7;

// ---- moving ----

TEST_F(LayerListTest, MovesPlaceLayersAndGroups) {
  struct Case {
    std::vector<LayerType> types;
    int32_t from, to;
    std::string order;
    // The record's middle word: the entries a group takes along below its
    // opening marker, which its undo needs to find the marker again.
    int32_t span;
  };
  const Case cases[] = {
      // A layer moved up: those it passes move down by one.
      {{P, P, P, P, P}, 1, 3, "0 2 3 1 4", 0},
      {{P, P, P, P, P}, 3, 0, "3 0 1 2 4", 0},
      // A group (closing 1, opening 4) to the top of seven entries.
      {{P, E, P, P, O, P, P}, 4, 6, "0 5 6 1 2 3 4", 3},
      // A group (closing 2, opening 4) down to 2: it lies at 0..2.
      {{P, P, E, P, O}, 4, 2, "2 3 4 0 1", 2},
      // Down to a target inside its own span: it cannot go lower than 0.
      {{P, P, E, P, O}, 4, 0, "2 3 4 0 1", 2},
      // An opening marker without its closing marker travels alone.
      {{P, P, P, O}, 3, 0, "3 0 1 2", 0},
  };
  for (const Case& c : cases) {
    Rebuild(c.types);
    // The current index is expected to stay 1 through every move, even when another layer then
    // lies there.
    manager_.SetCurrentLayer(1);
    LayerPairRecord pair{c.from, 0, c.to};
    undo_.calls.clear();
    manager_.MoveLayer(&pair, 1);
    EXPECT_EQ(c.order, Order()) << c.from << " to " << c.to;
    EXPECT_EQ(1, manager_.GetCurrentIndex());
    ASSERT_EQ(2u, undo_.calls.size());
    EXPECT_EQ("begin 5 " + std::to_string(c.from) + " " + std::to_string(c.types[c.from]), undo_.calls[0]);
    // The pair goes in with 0 in the middle, so a span in the payload can only come from the
    // manager's own search for the closing marker.
    EXPECT_EQ((std::vector<int32_t>{c.from, c.span, c.to}), undo_.PayloadWords());
  }
}

TEST_F(LayerListTest, MovedGroupKeepsItsMembersInside) {
  // The group at 1 to 4 ends at 3 to 6. Its closing marker and members must name the new opening
  // index 6, while the layer now at 2, once above the group, belongs to none.
  Build({P, E, P, P, O, P, P});
  LayerPairRecord pair{4, 0, 6};
  manager_.MoveLayer(&pair, 0);
  EXPECT_TRUE(undo_.calls.empty());
  EXPECT_EQ(6, At(3)->groupIndex);
  EXPECT_EQ(6, At(4)->groupIndex);
  EXPECT_EQ(-1, At(2)->groupIndex);
}

// ---- duplicating ----

TEST_F(LayerListTest, DuplicatingTheTopLayerAppendsACurrentCopy) {
  Build({P, P});
  Paint(PaintAt(1)->cells, 2, 3, Cell(0xFF112233, 400));
  PaintAt(1)->name = u"Sky";
  // The target 2 equals the count, the one position past the top that a copy may take.
  LayerPairRecord pair{1, 0, 2};
  manager_.DuplicateLayer(&pair, 1);
  ASSERT_EQ(3, manager_.GetLayerCount());
  EXPECT_EQ("Sky Copy", Text(At(2)->name));
  EXPECT_EQ(2, manager_.GetCurrentIndex());
  EXPECT_TRUE(cell_test::Same(Cell(0xFF112233, 400), Read(PaintAt(2)->cells, 2, 3)));
  // Type 7 for a duplicate, the source index 1 and the paint type 0. The payload repeats the
  // source and adds the copy's place.
  EXPECT_EQ("begin 7 1 0", undo_.calls[0]);
  EXPECT_EQ((std::vector<int32_t>{1, 0, 2}), undo_.PayloadWords());
}

TEST_F(LayerListTest, DuplicatedGroupLandsDirectlyAboveOrBelowIt) {
  struct Case {
    int32_t to;
    // Where the copied opening marker ends up, which the manager writes back into the pair. It
    // differs from the requested target, as the copy may not land inside its source.
    int32_t pairTo;
  };
  // Closing marker at 1, opening marker at 3.
  for (const Case c : {Case{4, 6}, Case{0, 2}}) {
    Rebuild({P, E, P, O, P});
    manager_.SetCurrentLayer(4);
    undo_.calls.clear();
    LayerPairRecord pair{3, 0, c.to};
    manager_.DuplicateLayer(&pair, 1);
    EXPECT_EQ(c.pairTo, pair.second);
    EXPECT_EQ("begin 7 3 1", undo_.calls[0]);
    EXPECT_EQ((std::vector<int32_t>{3, 0, c.pairTo}), undo_.PayloadWords());
    ASSERT_EQ(8, manager_.GetLayerCount());
    // The copy: opening marker, member, closing marker, directly stacked.
    const int32_t opening = c.pairTo;
    EXPECT_TRUE(IsGroupOpening(At(opening)->layerType));
    // Only the opening marker's name gains "Copy"; the closing marker, checked further down, keeps
    // its "1".
    EXPECT_EQ("3 Copy", Text(At(opening)->name));
    EXPECT_EQ(kLayerTypePaint, At(opening - 1)->layerType);
    // The copied member must name the copied opening marker and not the original, or deleting one
    // group would look for the other's entries.
    EXPECT_EQ(opening, At(opening - 1)->groupIndex);
    EXPECT_EQ(kLayerTypeGroupEnd, At(opening - 2)->layerType);
    EXPECT_EQ("1", Text(At(opening - 2)->name));
    EXPECT_EQ(opening, At(opening - 2)->groupIndex);
  }
}

TEST_F(LayerListTest, GroupWithoutItsClosingMarkerIsCopiedAsTheMarkerAlone) {
  Build({P, P, O});
  // With no closing marker one entry is copied, so the requested place and the final one are both
  // 3.
  LayerPairRecord pair{2, 0, 3};
  manager_.DuplicateLayer(&pair, 0);
  ASSERT_EQ(4, manager_.GetLayerCount());
  EXPECT_TRUE(IsGroupOpening(At(3)->layerType));
  EXPECT_EQ(3, pair.second);
}

// ---- merging ----

TEST_F(LayerListTest, MergeDownCompositesAndRecordsOnce) {
  Build({P, P, P});
  Paint(PaintAt(0)->cells, 1, 1, Cell(0xFF0000FF));
  Paint(PaintAt(1)->cells, 1, 1, Cell(0xFFFF0000));
  PaintAt(1)->opacity = 0.5f;
  manager_.SetCurrentLayer(2);
  LayerPairRecord pair{1, 0, 0};
  manager_.MergeDown(&pair, 1);
  ASSERT_EQ(2, manager_.GetLayerCount());
  // The merged layer becomes current although 2 was current before and now lies past the top.
  EXPECT_EQ(0, manager_.GetCurrentIndex());
  EXPECT_EQ(std::vector<std::string>{"mergeDown 1 0"}, undo_.calls);
  // Half red over blue, mixed in linear light: both channels well above the
  // plain average, the result opaque.
  const uint32_t c = Read(PaintAt(0)->cells, 1, 1).colour;
  EXPECT_EQ(0xFFu, c >> 24);
  EXPECT_NEAR(170, static_cast<int>((c >> 16) & 0xFF), 3);
  EXPECT_NEAR(170, static_cast<int>(c & 0xFF), 3);
  EXPECT_EQ("0", Text(At(0)->name));
  // The upper layer's half opacity has gone into the pixels. The result keeps the lower layer's
  // full opacity, so it isn't applied again.
  EXPECT_EQ(1.0f, PaintAt(0)->opacity);
}

TEST_F(LayerListTest, MergeDownThatCannotMergeLeavesNoRecord) {
  // The upper entry is a group marker: nothing to merge, nothing recorded.
  Build({P, E, P, O});
  LayerPairRecord pair{1, 0, 0};
  manager_.MergeDown(&pair, 1);
  EXPECT_EQ(4, manager_.GetLayerCount());
  EXPECT_TRUE(undo_.calls.empty());

  // Flattening refuses a top layer whose group chain is broken: the record
  // written first is taken back and the list stays.
  Rebuild({P, P});
  Paint(PaintAt(0)->cells, 0, 0, Cell(0xFF0000FF));
  // Breaks the chain by hand: a layer must not name a group marker below itself. It works because
  // MergeDown runs the group pass only after flattening, so nothing repairs the index first.
  At(1)->groupIndex = 0;
  undo_.calls.clear();
  pair = LayerPairRecord{1, 0, 0};
  CLayerBase* upper = At(1);
  manager_.MergeDown(&pair, 1);
  EXPECT_EQ(2, manager_.GetLayerCount());
  // The same object, not just an equal one: a refused merge must neither destroy nor replace the
  // upper layer.
  EXPECT_EQ(upper, At(1));
  EXPECT_EQ((std::vector<std::string>{"mergeDown 1 0", "pop"}), undo_.calls);
  EXPECT_EQ(0xFF0000FFu, Read(PaintAt(0)->cells, 0, 0).colour);
}

TEST_F(LayerListTest, MergeDownOntoALockedLayerIsRefused) {
  Build({P, P});
  // The pair is given lower index first, which also checks that the lock is looked up on the layer
  // that is really below. preservePixels alone is enough to refuse.
  PaintAt(0)->preservePixels = 1;
  LayerPairRecord pair{0, 0, 1};
  manager_.MergeDown(&pair, 1);
  EXPECT_EQ(2, manager_.GetLayerCount());
  EXPECT_EQ(1, UiCount(kMessageLayerLocked));
  EXPECT_TRUE(undo_.calls.empty());
}

TEST_F(LayerListTest, FlattenAllLeavesOnePaintLayer) {
  // The green cell lies inside the group, so it reaches the result only if the markers are handled
  // along with their members. Its height of 900 must survive as well as its colour.
  Build({P, E, P, O, P});
  Paint(PaintAt(2)->cells, 3, 3, Cell(0xFF00FF00, 900));
  manager_.SetCurrentLayer(4);
  manager_.FlattenAll(1);
  ASSERT_EQ(1, manager_.GetLayerCount());
  EXPECT_EQ(0, manager_.GetCurrentIndex());
  EXPECT_EQ(kLayerTypePaint, At(0)->layerType);
  EXPECT_EQ(std::vector<std::string>{"flatten 5"}, undo_.calls);
  const CPaintCell cell = Read(PaintAt(0)->cells, 3, 3);
  EXPECT_EQ(0xFF00FF00u, cell.colour);
  EXPECT_EQ(900, cell.height);
}

TEST_F(LayerListTest, HiddenLayerAddsNothingToAFlatten) {
  Build({P, P});
  Paint(PaintAt(1)->cells, 2, 2, Cell(0xFFFF0000, 500, 200, 9));
  // The hidden layer's cell has colour and other values set. None may come through, so the result
  // is compared with a blank cell as a whole.
  At(1)->visible = 0;
  manager_.FlattenAll(0);
  ASSERT_EQ(1, manager_.GetLayerCount());
  EXPECT_TRUE(cell_test::Same(Cell(0), Read(PaintAt(0)->cells, 2, 2)));
}

TEST_F(LayerListTest, MergingAGroupKeepsItsLowestPaintLayerWithTheGroupsLook) {
  Build({P, E, P, P, O, P});
  // The paint is on the upper member, while the lower, empty one is the layer that survives.
  // Finding white there proves that the content was merged down and not just kept.
  Paint(PaintAt(3)->cells, 0, 0, Cell(0xFFFFFFFF));
  At(4)->opacity = 0.25f;
  At(4)->bumpBlendMode = 2;
  CLayerBase* lowest = At(2);
  manager_.MergeGroup(4, 1);
  ASSERT_EQ(3, manager_.GetLayerCount());
  EXPECT_EQ(lowest, At(1));
  // The survivor starts at 2 and drops to 1 when the closing marker below it is removed.
  EXPECT_EQ(1, manager_.GetCurrentIndex());
  // The group's 0.25 moves to the layer while the cell stays fully opaque white: applied to the
  // pixels too, it would fade the group twice.
  EXPECT_EQ(0.25f, At(1)->opacity);
  EXPECT_EQ(2, At(1)->bumpBlendMode);
  EXPECT_EQ("4", Text(At(1)->name));
  EXPECT_EQ(0xFFFFFFFFu, Read(PaintAt(1)->cells, 0, 0).colour);
  EXPECT_EQ(std::vector<std::string>{"mergeGroup 4 1"}, undo_.calls);
}

TEST_F(LayerListTest, MergingAnEmptyGroupLeavesAPaintLayerInItsPlace) {
  Build({P, E, O, P});
  manager_.MergeGroup(2, 0);
  // Two markers go and one layer comes, so four entries become three, with the new one where the
  // closing marker was.
  ASSERT_EQ(3, manager_.GetLayerCount());
  EXPECT_EQ(kLayerTypePaint, At(1)->layerType);
  EXPECT_EQ(1, manager_.GetCurrentIndex());
}

// ---- deleting ----

TEST_F(LayerListTest, DeletingAGroupRecordsWhatGoes) {
  Build({P, E, P, O, P});
  manager_.SetCurrentLayer(2);
  EXPECT_EQ(kResultSuccess, manager_.DeleteLayerCommand(3));
  EXPECT_EQ("0 4", Order());
  EXPECT_EQ(std::vector<std::string>{"groupDeletion 3 1"}, undo_.calls);
  // The current layer was inside the group. Its index falls from 2 by one for itself and one for
  // the closing marker, which leaves the paint layer at the bottom.
  EXPECT_EQ(0, manager_.GetCurrentIndex());
}

TEST_F(LayerListTest, DeletingAGroupWithoutItsClosingMarkerTakesOnlyTheMarker) {
  Build({P, P, O});
  ASSERT_EQ(1, manager_.CanDeleteLayer(2));
  EXPECT_EQ(kResultSuccess, manager_.DeleteLayerCommand(2));
  EXPECT_EQ("0 1", Order());
  // Opening and closing are recorded as the same index, so the record covers the marker alone.
  EXPECT_EQ(std::vector<std::string>{"groupDeletion 2 2"}, undo_.calls);
}

TEST_F(LayerListTest, WhatMayBeDeleted) {
  Build({P, E, P, O});
  EXPECT_EQ(1, manager_.CanDeleteLayer(0));
  EXPECT_EQ(0, manager_.CanDeleteLayer(1));  // a closing marker
  EXPECT_EQ(1, manager_.CanDeleteLayer(3));  // paint stays below the group
  EXPECT_EQ(0, manager_.CanDeleteLayer(9));
  At(0)->lockAll = 1;
  EXPECT_EQ(0, manager_.CanDeleteLayer(0));
  // A locked layer is turned away by CanDeleteLayer already, so the command reports a bad
  // parameter.
  EXPECT_EQ(kResultBadParameter, manager_.DeleteLayerCommand(0));
  // The last paint layer cannot go; nor a group that holds it.
  Rebuild({E, P, O});
  // The only paint layer lies in the group: deleting it directly or through its group would leave
  // nothing to paint on.
  EXPECT_EQ(0, manager_.CanDeleteLayer(1));
  EXPECT_EQ(0, manager_.CanDeleteLayer(2));
}

TEST_F(LayerListTest, DeletingAPaintLayerRecordsItsCreation) {
  Build({P, P, P});
  manager_.SetCurrentLayer(2);
  EXPECT_EQ(kResultSuccess, manager_.DeleteLayerCommand(1));
  EXPECT_EQ("0 2", Order());
  ASSERT_FALSE(undo_.calls.empty());
  // Deleting a layer is logged as type 4, through the call that records a creation, with index 1
  // and the paint type 0.
  EXPECT_EQ("begin 4 1 0", undo_.calls[0]);
  EXPECT_EQ(1, manager_.GetCurrentIndex());
}

// ---- clearing and rasterising ----

TEST_F(LayerListTest, ClearingEmptiesAPaintLayer) {
  Build({P, E, O});
  Paint(PaintAt(0)->cells, 4, 4, Cell(0xFF123456));
  EXPECT_EQ(kResultSuccess, manager_.ClearLayer(0));
  EXPECT_EQ(1, PaintAt(0)->IsEmpty());
  // The record is committed empty; the pixels for undo go to the canvas's snapshot, which this log
  // doesn't show.
  EXPECT_EQ((std::vector<std::string>{"begin 10 0 0", "commit"}), undo_.calls);
  EXPECT_EQ(1, At(0)->autoAdded);
  // Nothing to clear, a marker, a locked layer.
  undo_.calls.clear();
  EXPECT_EQ(kResultSuccess, manager_.ClearLayer(0));
  EXPECT_EQ(kResultBadParameter, manager_.ClearLayer(1));
  // The layer needs paint again before the lock is tested, since an empty one returns success
  // before its lock is looked at.
  Paint(PaintAt(0)->cells, 4, 4, Cell(0xFF123456));
  At(0)->lockAll = 1;
  manager_.ClearLayer(0);
  EXPECT_EQ(0, PaintAt(0)->IsEmpty());
  EXPECT_TRUE(undo_.calls.empty());
  EXPECT_EQ(1, UiCount(kMessageLayerLocked));
}

// Stickers whose placements start with 10, 11, 12...
class StickerLayer : public CLayer, public CStickerLayerOperations {
 public:
  StickerLayer() {
    layerType = kLayerTypeSticker;
    // The first byte marks each placement, so the canvas log can show which sticker was recorded
    // and in what order.
    for (int32_t i = 0; i < 2; ++i) placements[i][0] = static_cast<uint8_t>(10 + i);
  }
  int32_t GetStickerCount() override { return 2; }
  ResultCode BeginStickerTransform(int32_t) override { return kResultSuccess; }
  ResultCode RenderStickersAgain(vCProgress*) override { return kResultSuccess; }
  const void* GetStickerPlacement(int32_t sticker) override {
    return sticker >= 0 && sticker < 2 ? placements[sticker] : nullptr;
  }
  uint8_t placements[2][kStickerPlacementBytes] = {};
};

class StickerFactory : public CLayerKindFactory {
 public:
  // Text layers aren't made in these tests: with this factory set, creating one would yield null.
  CLayer* NewTextLayer() override { return nullptr; }
  CLayer* NewStickerLayer() override { return new StickerLayer(); }
};

TEST_F(LayerListTest, ClearingAStickerLayerKeepsItsStickersForUndo) {
  StickerFactory factory;
  SetLayerKindFactory(&factory);
  Build({P, kLayerTypeSticker});
  manager_.SetCurrentLayer(0);
  EXPECT_EQ(kResultSuccess, manager_.ClearLayer(1));
  // The layer cleared is at 1 while 0 is current, so "of 1" shows that the manager made it current
  // for the snapshot. The placements follow in list order, 10 before 11.
  EXPECT_EQ((std::vector<std::string>{"snapshot 30 of 1", "sticker 30 0 10", "sticker 30 0 11", "commit"}),
            canvas_.undoLog);
  EXPECT_EQ(P, At(1)->layerType) << "a plain paint layer in its place";
  EXPECT_EQ(1, At(1)->autoAdded);
  EXPECT_EQ(0, manager_.GetCurrentIndex());
  // The factory is a local variable, so the global pointer to it must be reset before the test
  // returns.
  SetLayerKindFactory(nullptr);
}

TEST_F(LayerListTest, AMergeDownUnderALockedStickerLayerLeavesBothLayers) {
  // The lower sticker layer would be rasterised first; the locked one above
  // refuses, and the record that alone kept the stickers below would go.
  StickerFactory factory;
  SetLayerKindFactory(&factory);
  // Runs once with lockAll and once with preservePixels, as either has to stop the merge before
  // the sticker layer below is converted.
  for (const int32_t preserve : {0, 1}) {
    Rebuild({P, kLayerTypeSticker, kLayerTypeSticker});
    undo_.calls.clear();
    ui_.messages.clear();
    CLayerBase* lower = At(1);
    (preserve != 0 ? PaintAt(2)->preservePixels : At(2)->lockAll) = 1;
    LayerPairRecord pair{2, 0, 1};
    manager_.MergeDown(&pair, 1);
    ASSERT_EQ(3, manager_.GetLayerCount()) << preserve;
    // Comparing the pointer shows that the lower layer was not even rasterised, which would have
    // put a new object in its place.
    EXPECT_EQ(lower, At(1)) << preserve;
    EXPECT_EQ(kLayerTypeSticker, At(1)->layerType) << preserve;
    EXPECT_TRUE(undo_.calls.empty()) << preserve;
    EXPECT_EQ(1, UiCount(kMessageLayerLocked)) << preserve;
  }
  // A locked paint layer above is merged as before.
  Rebuild({P, kLayerTypeSticker, P});
  undo_.calls.clear();
  At(2)->lockAll = 1;
  LayerPairRecord pair{2, 0, 1};
  manager_.MergeDown(&pair, 1);
  EXPECT_EQ(2, manager_.GetLayerCount());
  EXPECT_EQ(P, At(1)->layerType);
  // No "pop" follows, so the merge went through and its record, which keeps the stickers, stays.
  EXPECT_EQ(std::vector<std::string>{"mergeDown 2 1"}, undo_.calls);
  SetLayerKindFactory(nullptr);
}

TEST_F(LayerListTest, AnEmptyPastedPictureLeavesTheGroupsAsTheyWere) {
  // Pasted under a group and taken away again: the entries above it still
  // name their group's markers, so that the group is deleted whole.
  Build({P, E, P, O});
  manager_.SetCurrentLayer(0);
  auto* clear = new CImage(4, 4);
  // Clears whole rows by their real byte length, which may include padding, so that every pixel is
  // fully transparent.
  std::memset(clear->GetPixels(), 0, static_cast<size_t>(clear->GetRowBytes()) * 4);
  // The picture holds nothing visible, so no layer may remain. Its place above entry 0 would have
  // lifted the group by one, which is why the indices are checked afterwards.
  EXPECT_EQ(kResultHandled, manager_.AddImageAsLayer(clear));
  ASSERT_EQ("0 1 2 3", Order());
  EXPECT_EQ(3, At(1)->groupIndex);
  EXPECT_EQ(3, At(2)->groupIndex);
  // Had the closing marker still named index 4, the search for it from 3 would fail and only the
  // opening marker would be deleted.
  ASSERT_EQ(kResultSuccess, manager_.DeleteLayerCommand(3));
  EXPECT_EQ("0", Order());
  EXPECT_EQ(1, At(0)->effectiveVisible);
}

TEST_F(LayerListTest, RasterisingPlainLayersChangesNothing) {
  Build({P, E, O});
  CLayerBase* paint = At(0);
  EXPECT_EQ(kResultSuccess, manager_.RasteriseFrom(2));
  EXPECT_EQ(paint, At(0));
  // The message is sent once even though no layer had to be converted.
  EXPECT_EQ(1, UiCount(0xFF001031));
}

}  // namespace

namespace {

TEST_F(LayerListTest, MergedLayerKeepsTheShadowOfTheLayerAbove) {
  Build({P, P});
  // A white block of two by two cells, columns 2 and 3, rows 1 and 2. The layer below is empty, so
  // anything outside the block comes from the shadow.
  for (int32_t y = 1; y < 3; ++y) {
    for (int32_t x = 2; x < 4; ++x) Paint(PaintAt(1)->cells, x, y, Cell(0xFFFFFFFF));
  }
  CLayerEffectManager& effects = PaintAt(1)->effects;
  effects.SetSize(kEffectDropShadow, 2);
  effects.SetDistance(kEffectDropShadow, 1);
  effects.SetOpacity(kEffectDropShadow, 1.0f);
  ASSERT_EQ(kResultSuccess, effects.SetEnabled(kEffectDropShadow, 1));
  ASSERT_EQ(1, effects.HasActiveEffects());
  LayerPairRecord pair{1, 0, 0};
  manager_.MergeDown(&pair, 0);
  ASSERT_EQ(1, manager_.GetLayerCount());
  // Beside the paint, down and right, the shadow became paint of its own.
  const CPaintCell shadow = Read(PaintAt(0)->cells, 4, 3);
  EXPECT_GT(shadow.colour >> 24, 0u);
  EXPECT_LT(shadow.colour & 0xFF, 0x80u);
  EXPECT_EQ(0xFFFFFFFFu, Read(PaintAt(0)->cells, 2, 1).colour);
}

TEST_F(LayerListTest, FlattenedRangeTakesItsModeAndName) {
  struct Case {
    std::vector<LayerType> types;
    // One blend mode per entry, bottom up like the types. The plain ranges show that the lowest
    // layer decides, and the group ranges that the opening marker does.
    std::vector<LayerBlendModeId> modes;
    int32_t a, b;
    LayerBlendModeId mode;
    std::string name;
  };
  const Case cases[] = {
      {{P, P}, {kMultiply, kMultiply}, 0, 1, kMultiply, "0"},
      {{P, P}, {kLayerBlendNormal, kMultiply}, 0, 1, kLayerBlendNormal, "0"},
      // A whole group: its own mode and name.
      {{P, E, P, O}, {0, 0, 0, kMultiply}, 1, 3, kMultiply, "3"},
      {{P, E, P, O}, {0, 0, 0, kLayerBlendPassThrough}, 1, 3, kLayerBlendNormal, "3"},
  };
  for (const Case& c : cases) {
    Rebuild(c.types);
    for (size_t i = 0; i < c.modes.size(); ++i) At(static_cast<int32_t>(i))->blendMode = c.modes[i];
    CLayer target;
    ASSERT_EQ(kResultSuccess, target.SetSize(8, 6));
    // A name and a size of its own, so a name taken from the range is clearly told from one left
    // unchanged.
    target.name = u"target";
    ASSERT_EQ(kResultSuccess, target.FlattenRange(manager_.GetLayers(), c.a, c.b, nullptr));
    EXPECT_EQ(c.mode, target.blendMode) << c.a << ".." << c.b;
    EXPECT_EQ(c.name, Text(target.name)) << c.a << ".." << c.b;
  }
  // A single layer changes nothing; a top layer whose group chain points
  // below it is refused.
  Rebuild({P, P, P});
  CLayer target;
  ASSERT_EQ(kResultSuccess, target.SetSize(8, 6));
  target.blendMode = 5;
  // A range of one entry succeeds but does nothing: mode 5 would otherwise be replaced by that of
  // the layer.
  EXPECT_EQ(kResultSuccess, target.FlattenRange(manager_.GetLayers(), 1, 1, nullptr));
  EXPECT_EQ(5, target.blendMode);
  // Layer 2 now names index 1, which lies below it, as the opening of its group. The refusal has
  // to come before the target is altered, hence the second check of mode 5.
  At(2)->groupIndex = 1;
  EXPECT_EQ(kResultGenericFailure, target.FlattenRange(manager_.GetLayers(), 0, 2, nullptr));
  EXPECT_EQ(5, target.blendMode);
}

}  // namespace
