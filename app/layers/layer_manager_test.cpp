/*
 * Tests drive a layer list, ordered from the bottom up, through creation, naming, grouping,
 * selection, replacement, undo recording, paper and surface settings, and paging to disk. The main
 * fixture joins a manager to a fake canvas and installs a fake backbone and UI manager as globals,
 * so a test calls the manager and then reads the list or the messages the fakes recorded. Groups
 * are pairs of marker entries in the same flat list, with the closing marker below its members and
 * the opening marker above them; the group pass derives depth, opacity and visibility from that
 * order. Globals that a test points at its own locals are put back before those locals go out of
 * scope.
 */
#include "app/layers/layer_manager.h"
#include "app/layers/layer_transform_services.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/cells/paint_cell_test_support.h"
#include "app/cells/scratch_folder_test_support.h"
#include "app/layers/layer_test_support.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"

namespace {

// The paper pointer is stored as given, so the settings must stay alive until the call that
// receives the description returns. Null stands for a painting described without paper.
CProjectInfo Description(int32_t width, int32_t height, PaperSettings* paper) {
  CProjectInfo project;
  project.width = width;
  project.height = height;
  project.paper = paper;
  return project;
}

using cell_test::Cell;
using cell_test::Paint;
using layer_test::FakeBackbone;
using layer_test::FakeCanvas;
using layer_test::LayerStrings;
using layer_test::RecordingUIManager;
using layer_test::Text;

class LayerManagerTest : public ::testing::Test {
 protected:
  // The canvas and the manager point at each other, and the backbone leads to the same canvas. The
  // globals are set last, when the objects behind them are already joined.
  void SetUp() override {
    canvas_.manager = &manager_;
    manager_.SetCanvas(&canvas_);
    backbone_.canvas = &canvas_;
    SetGlobalBackbone(&backbone_);
    SetGlobalUIManager(&ui_);
  }
  // The globals point at members of this fixture, so they are cleared here, before those members
  // are destroyed.
  void TearDown() override {
    SetGlobalBackbone(nullptr);
    SetGlobalUIManager(nullptr);
  }

  // Builds the list from the bottom up from type codes, without the group
  // pass; then runs it once.
  void Build(const std::vector<LayerType>& types) {
    SetPaintingLoading(1);
    for (size_t i = 0; i < types.size(); ++i) {
      // The index equals the number of entries so far, so types[0] ends up at the bottom and the
      // last code on top. The fatal assertion ends Build, not the calling test.
      ASSERT_EQ(kResultSuccess, manager_.CreateLayer(static_cast<int32_t>(i), types[i]));
    }
    SetPaintingLoading(0);
    manager_.UpdateLayerGroups();
  }
  CLayerBase* At(int32_t index) { return manager_.GetLayer(index); }
  // The entry is dereferenced without a check, so the index must name an existing layer.
  std::string NameOf(int32_t index) { return Text(At(index)->name); }

  LayerStrings strings_;
  FakeCanvas canvas_{40, 30};
  // Declared after canvas_, so it is destroyed first, while the canvas it was given still exists.
  CLayerManager manager_;
  FakeBackbone backbone_;
  RecordingUIManager ui_;
};

TEST_F(LayerManagerTest, UniqueNamesFollowTheNumberingRules) {
  Build({kLayerTypePaint, kLayerTypePaint, kLayerTypePaint, kLayerTypePaint, kLayerTypePaint});
  const char16_t* names[] = {u"Layer 2", u"  layer 3 ", u"Sky Copy", u"Copy", u""};
  // The names are written straight into the layers, which bypasses the numbering and allows
  // blanks, odd case and an empty name in the list.
  for (int32_t i = 0; i < 5; ++i) At(i)->name = names[i];
  struct Case {
    const char16_t* base;
    int32_t copyForm;
    const char* expected;
  };
  // With copyForm 0 a trailing number is counted up before the first comparison: "Layer 1" tries
  // 2, then 3, and returns 4, although "Layer 1" itself is free. With copyForm 1 the copy word is
  // appended unless the base already ends in it, with or without a number; then the number is
  // counted up, as in "Sky copy 3" to "Sky copy 4".
  const Case cases[] = {
      {u"Layer 1", 0, "Layer 4"},   // 2 and 3 taken, ignoring case and blanks
      {u"Layer", 0, "Layer 1"},     // one word: numbering starts at 1
      {u"Layer 7", 0, "Layer 8"},
      {u"Group", 0, "Group 1"},
      {u"   ", 0, ""},              // blanks stay an empty name
      {u"Sky", 1, "Sky Copy 1"},    // "Sky Copy" taken
      {u"Sun", 1, "Sun Copy"},
      {u"Sky Copy", 1, "Sky Copy 1"},
      {u"Sky copy 3", 1, "Sky copy 4"},
      {u"Sky Copy x", 1, "Sky Copy x Copy"},
      {u"Copy", 1, "Copy 1"},       // the copy word alone, taken
      {u"copy", 1, "copy Copy"},    // one word compares exactly
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, Text(manager_.MakeUniqueLayerName(vCString(c.base), c.copyForm))) << Text(vCString(c.base));
  }
}

TEST_F(LayerManagerTest, NewLayersAreNamedFromTwoAndPlacedWithinTheList) {
  ASSERT_EQ(kResultSuccess, manager_.ResetForNewPainting(Description(40, 30, nullptr)));
  EXPECT_EQ("Layer 1", NameOf(0));
  // This frees the name "Layer 1", yet the next layer is still "Layer 2", because the search
  // starts one above the base number.
  At(0)->name = u"Background";
  // The fourth argument is the position. -5 is raised to 0, so the new layer goes to the bottom
  // and, as the first argument is 1, becomes current.
  ASSERT_EQ(kResultSuccess, manager_.AddLayer(1, 0, kLayerTypePaint, -5, 0));
  EXPECT_EQ("Layer 2", NameOf(0));
  EXPECT_EQ(0, manager_.GetCurrentIndex());
  At(0)->name = u" layer 2 ";
  // Position 99 is lowered to the count, 2, which is the top. The blank type yields an ordinary
  // paint layer marked autoAdded, sized like the canvas, and " layer 2 " still blocks the number
  // 2.
  ASSERT_EQ(kResultSuccess, manager_.AddLayer(0, 0, kLayerTypeNewBlank, 99, 0));
  ASSERT_EQ(3, manager_.GetLayerCount());
  EXPECT_EQ("Layer 3", NameOf(2));
  EXPECT_EQ(1, At(2)->autoAdded);
  EXPECT_EQ(kLayerTypePaint, At(2)->layerType);
  EXPECT_EQ(40, At(2)->GetWidth());
  EXPECT_EQ(30, At(2)->GetHeight());

  manager_.autoNames = 0;
  ASSERT_EQ(kResultSuccess, manager_.AddLayer(0, 0, kLayerTypePaint, 3, 0));
  EXPECT_TRUE(At(3)->name.IsEmpty());
}

TEST_F(LayerManagerTest, RefusedCreationChangesNothing) {
  Build({kLayerTypePaint});
  // The first argument asks for the new layer to become current, so the unchanged index below
  // shows that the selection is not touched before the layer exists.
  EXPECT_EQ(kResultOutOfMemory, manager_.AddLayer(1, 1, LayerType{9}, 0, 0));
  EXPECT_EQ(1, manager_.GetLayerCount());
  EXPECT_EQ(0, manager_.GetCurrentIndex());
  // A canvas size no map can take: the layer is destroyed, not inserted.
  canvas_.width = -1;
  EXPECT_EQ(kResultBadParameter, manager_.CreateLayer(0, kLayerTypePaint));
  EXPECT_EQ(1, manager_.GetLayerCount());
}

TEST_F(LayerManagerTest, NewGroupIsTwoMarkersAboveTheCurrentLayer) {
  Build({kLayerTypePaint});
  // The closing marker goes in first at 1 and the opening one above it at 2, since a group reads
  // from its end upwards to its opening.
  ASSERT_EQ(kResultSuccess, manager_.AddLayer(0, 0, kLayerTypeGroupEnd, 1, 0));
  ASSERT_EQ(kResultSuccess, manager_.AddLayer(0, 1, kLayerTypeGroupExpanded, 2, 0));
  EXPECT_EQ("</Layer group>", NameOf(1));
  EXPECT_EQ("Group 1", NameOf(2));
  EXPECT_EQ(kLayerBlendPassThrough, At(2)->blendMode);
  // The empty group: its closing marker is one level deep in it.
  EXPECT_EQ(1, At(1)->groupDepth);
  // groupIndex is the list index of the enclosing opening marker, here 2, and -1 for an entry
  // outside a group.
  EXPECT_EQ(2, At(1)->groupIndex);
  EXPECT_EQ(0, At(0)->groupDepth);
  EXPECT_EQ(-1, At(0)->groupIndex);
}

TEST_F(LayerManagerTest, NewLayerTakesTheGrainOfThePaintBelowOrThePapers) {
  Build({kLayerTypePaint, kLayerTypeGroupEnd, kLayerTypeGroupExpanded});
  CImage8 grain(5, 7);
  grain.ClearPixels();
  // The bottom layer's grain is 5 by 7 and the paper's 3 by 3, so the width alone tells which
  // source a new layer copied.
  CLayer* bottom = AsPaintLayer(At(0));
  ASSERT_EQ(kResultSuccess, bottom->SetGrainImage(&grain));
  bottom->grainDepth = 0.9f;
  bottom->grainScale = 0.1f;
  CImage8 paper(3, 3);
  paper.ClearPixels();
  ASSERT_EQ(kResultSuccess, manager_.SetDefaultPaperImage(&paper));
  manager_.paperDepth = 0.4f;

  // Directly above the closing marker: the layer below the group.
  ASSERT_EQ(kResultSuccess, manager_.AddLayer(0, 0, kLayerTypePaint, 2, 0));
  // Inserted at 2, the layer sits on the closing marker at 1 and pushes the opening one to 3. The
  // search downwards passes the marker and reaches the paint layer at 0.
  CLayer* inside = AsPaintLayer(At(2));
  ASSERT_NE(nullptr, inside->grainImage);
  EXPECT_EQ(5, inside->grainImage->GetWidth());
  EXPECT_EQ(0.9f, inside->grainDepth);
  EXPECT_EQ(0.1f, inside->grainScale);
  // At the bottom: the paper's.
  ASSERT_EQ(kResultSuccess, manager_.AddLayer(0, 0, kLayerTypePaint, 0, 0));
  // Nothing lies below position 0, so the default paper image and paperDepth are used instead of a
  // neighbour's grain.
  CLayer* lowest = AsPaintLayer(At(0));
  ASSERT_NE(nullptr, lowest->grainImage);
  EXPECT_EQ(3, lowest->grainImage->GetWidth());
  EXPECT_EQ(0.4f, lowest->grainDepth);
}

TEST_F(LayerManagerTest, GroupPassDerivesDepthOpacityVisibilityAndListing) {
  // 0 paint, 1 outer end, 2 member, 3 inner end, 4 inner member, 5 inner
  // opening (collapsed), 6 outer member, 7 outer opening.
  Build({kLayerTypePaint, kLayerTypeGroupEnd, kLayerTypePaint, kLayerTypeGroupEnd, kLayerTypePaint,
         kLayerTypeGroupCollapsed, kLayerTypePaint, kLayerTypeGroupExpanded});
  // Opacities multiply inwards: entry 4 gets 0.8 * 0.5 * 0.5 = 0.2, and the inner closing marker,
  // with 1.0 of its own, gets 0.25.
  At(7)->opacity = 0.5f;
  At(5)->opacity = 0.5f;
  At(4)->opacity = 0.8f;
  manager_.UpdateLayerGroups();
  struct Expect {
    int32_t depth;
    int32_t group;
    int32_t listed;
    float opacity;
  };
  // An opening marker has the depth of its surroundings while its closing marker counts as inside,
  // hence 1 for entry 5 and 2 for entry 3. Collapsing unlists entries 3 and 4 but leaves the
  // opening marker listed, so that the group can still be reached.
  const Expect expected[] = {{0, -1, 1, 1.0f}, {1, 7, 1, 0.5f}, {1, 7, 1, 0.5f}, {2, 5, 0, 0.25f},
                             {2, 5, 0, 0.2f},  {1, 7, 1, 0.25f}, {1, 7, 1, 0.5f}, {0, -1, 1, 0.5f}};
  for (int32_t i = 0; i < 8; ++i) {
    EXPECT_EQ(expected[i].depth, At(i)->groupDepth) << i;
    EXPECT_EQ(expected[i].group, At(i)->groupIndex) << i;
    EXPECT_EQ(expected[i].listed, At(i)->listed) << i;
    EXPECT_FLOAT_EQ(expected[i].opacity, At(i)->effectiveOpacity) << i;
    // Being collapsed affects the listing, not the drawing: entries 3 and 4 are unlisted yet still
    // visible.
    EXPECT_EQ(1, At(i)->effectiveVisible) << i;
  }

  // Hiding the outer group hides everything in it; own flags stay.
  At(7)->visible = 0;
  manager_.UpdateLayerGroups();
  // The range starts at the outer closing marker and includes the opening marker itself at 7.
  for (int32_t i = 1; i < 8; ++i) EXPECT_EQ(0, At(i)->effectiveVisible) << i;
  EXPECT_EQ(1, At(0)->effectiveVisible);
  EXPECT_EQ(1, At(4)->visible);
}

TEST_F(LayerManagerTest, UnmatchedClosingMarkerHidesWhatLiesBelow) {
  Build({kLayerTypePaint, kLayerTypeGroupEnd, kLayerTypePaint});
  // The layer above the stray marker at 1 is untouched. The one below counts as inside a group
  // that has no opening marker, and so gets opacity 0 and no visibility.
  EXPECT_EQ(1, At(2)->effectiveVisible);
  EXPECT_EQ(0, At(0)->effectiveVisible);
  EXPECT_EQ(0.0f, At(0)->effectiveOpacity);
}

TEST_F(LayerManagerTest, MarkerNeverStaysCurrent) {
  Build({kLayerTypePaint, kLayerTypeGroupEnd, kLayerTypePaint, kLayerTypeGroupExpanded});
  // A marker can be chosen, but the next group pass moves the selection to the paint layer below
  // it: from 3 to 2, and later from 1 to 0.
  manager_.SetCurrentLayer(3);
  backbone_.messages.clear();
  manager_.UpdateLayerGroups();
  EXPECT_EQ(2, manager_.GetCurrentIndex());
  manager_.SetCurrentLayer(1);
  manager_.UpdateLayerGroups();
  EXPECT_EQ(0, manager_.GetCurrentIndex());
  ASSERT_FALSE(backbone_.messages.empty());
  EXPECT_EQ(kMessageSetCurrentLayer, backbone_.messages.back());
}

TEST_F(LayerManagerTest, OnlyMarkersLeaveNothingCurrentAndSendNothing) {
  Build({kLayerTypeGroupEnd, kLayerTypeGroupExpanded});
  backbone_.messages.clear();
  // With no paint layer to fall back on the answer is null, and no selection message goes out.
  EXPECT_EQ(nullptr, manager_.EnsurePaintLayerCurrent(1));
  EXPECT_TRUE(backbone_.messages.empty());

  CLayerManager empty;
  // Index 3 does not exist in an empty list; the current index stays at -1 and no layer is
  // returned.
  empty.SetCurrentLayer(3);
  EXPECT_EQ(-1, empty.GetCurrentIndex());
  EXPECT_EQ(nullptr, empty.GetCurrentLayer());
}

TEST_F(LayerManagerTest, CountLayersAnswersTheLayerPanesQuestions) {
  // 0 paint, 1 end, 2 paint, 3 inner end, 4 paint, 5 inner opening, 6 outer opening, 7 paint.
  Build({kLayerTypePaint, kLayerTypeGroupEnd, kLayerTypePaint, kLayerTypeGroupEnd, kLayerTypePaint,
         kLayerTypeGroupExpanded, kLayerTypeGroupExpanded, kLayerTypePaint});
  struct Case {
    int32_t index;
    int32_t paintOnly;
    int32_t directOnly;
    int32_t count;
  };
  // Index -1 asks about the whole list: 8 entries, of which 0, 6 and 7 lie at the top level. For
  // an opening marker the group's own closing marker is left out but a nested one counts, so 6
  // yields entries 2, 3, 4 and 5, and 5 yields just entry 4.
  const Case cases[] = {
      {-1, 0, 0, 8}, {-1, 0, 1, 3}, {-1, 1, 1, 2}, {-1, 1, 0, 4},
      {6, 0, 0, 4},  // inner opening, its member, its end, the outer member
      {6, 0, 1, 2},  // inner opening and the outer member
      {6, 1, 0, 2},  {5, 0, 0, 1},
      {4, 0, 0, 0},  // not an opening marker
  };
  for (const Case& c : cases) {
    // The count starts at -1, so a request the manager failed to fill in could not pass for the
    // expected 0 of entry 4.
    LayerCountRequest request{c.index, c.paintOnly, c.directOnly, -1};
    manager_.CountLayers(&request);
    EXPECT_EQ(c.count, request.count) << c.index << " " << c.paintOnly << " " << c.directOnly;
  }
}

TEST_F(LayerManagerTest, EmptyEntriesAreDroppedAndReported) {
  Build({kLayerTypePaint, kLayerTypePaint, kLayerTypeGroupEnd, kLayerTypeGroupExpanded});
  // An entry emptied in the middle of a deletion.
  CLayerBase* gone = At(1);
  const_cast<vCArray<CLayerBase*>&>(manager_.GetLayers()).data[1] = nullptr;
  // The slot is nulled before the layer is destroyed, so the group pass meets an empty entry and
  // not a dangling pointer.
  gone->destroy(1);
  manager_.UpdateLayerGroups();
  ASSERT_EQ(3, manager_.GetLayerCount());
  ASSERT_FALSE(ui_.messages.empty());
  EXPECT_EQ(kMessageLayerRemoved, ui_.messages.back().first);
  // The message carries the index of the dropped entry. Closing it up moves the end marker from 2
  // to 1 and the opening marker from 3 to 2.
  EXPECT_EQ(1, ui_.messages.back().second);
  // The group values name the entries where they now are.
  EXPECT_EQ(2, At(1)->groupIndex);
}

TEST_F(LayerManagerTest, ReplaceLayerWithTypeLeavesMarkersAndSameTypes) {
  Build({kLayerTypePaint, kLayerTypeGroupEnd, kLayerTypeGroupExpanded});
  CLayerBase* paint = At(0);
  // Asking for the type a layer already has succeeds without making a new object, which the
  // unchanged pointer proves.
  EXPECT_EQ(kResultSuccess, manager_.ReplaceLayerWithType(0, kLayerTypePaint));
  EXPECT_EQ(paint, At(0));
  EXPECT_EQ(kResultSuccess, manager_.ReplaceLayerWithType(1, kLayerTypePaint));
  EXPECT_EQ(kLayerTypeGroupEnd, At(1)->layerType);
  // Index 3 is one past the last entry and is refused. An empty list is a separate case and
  // answers kResultHandled, even for index 0.
  EXPECT_EQ(kResultBadParameter, manager_.ReplaceLayerWithType(3, kLayerTypePaint));
  // A layer of a type that cannot be made: the old layer stays.
  EXPECT_EQ(kResultOutOfMemory, manager_.ReplaceLayerWithType(0, LayerType{9}));
  EXPECT_EQ(paint, At(0));
  CLayerManager empty;
  EXPECT_EQ(kResultHandled, empty.ReplaceLayerWithType(0, kLayerTypePaint));
}

TEST_F(LayerManagerTest, NewPaintingStartsWithOneBlankLayerOnTheGivenPaper) {
  Build({kLayerTypePaint, kLayerTypeGroupEnd, kLayerTypeGroupExpanded});
  CImage8 grain(9, 9);
  grain.ClearPixels();
  PaperSettings paper;
  paper.colour = 0x10203040;
  // The byte is scaled by 255: 102 / 255 = 0.4. The colour's top byte 0x10 is replaced by 0xFF, so
  // transparency comes from the opacity alone.
  paper.opacity = 102;
  paper.depth = 0.7f;
  paper.scale = 0.2f;
  paper.shine = 0.1f;
  // GetPaperName returns the part after the last backslash.
  paper.name = u"C:\\Papers\\rough.png";
  paper.grainImage = &grain;
  ASSERT_EQ(kResultSuccess, manager_.ResetForNewPainting(Description(64, 48, &paper)));
  ASSERT_EQ(1, manager_.GetLayerCount());
  CLayer* layer = AsPaintLayer(At(0));
  ASSERT_NE(nullptr, layer);
  EXPECT_EQ("Layer 1", NameOf(0));
  EXPECT_EQ(64, layer->GetWidth());
  EXPECT_EQ(1, layer->autoAdded);
  EXPECT_EQ(0.7f, layer->grainDepth);
  EXPECT_EQ(0.2f, layer->grainScale);
  EXPECT_EQ(0xFF203040u, manager_.paperColour);
  EXPECT_EQ(0.4f, manager_.paperOpacity);
  ASSERT_NE(nullptr, manager_.paperGrain);
  // The manager holds its own copy of the grain, so the caller's image may go away after the
  // reset.
  EXPECT_NE(&grain, manager_.paperGrain);
  EXPECT_EQ("rough.png", Text(paper.GetPaperName()));
  ASSERT_NE(nullptr, manager_.GetCompositeCache());
  // The cache follows the described 64 by 48 size, not the fixture canvas of 40 by 30.
  EXPECT_EQ(48, manager_.GetCompositeCache()->GetHeight());
}

TEST_F(LayerManagerTest, NewPaintingThatCannotBeMadeLeavesNoEntryBehind) {
  Build({kLayerTypePaint, kLayerTypePaint});
  // The old layers are already gone when the width of -4 is refused, so the count falls from 2 to
  // 0 and the selection becomes null.
  EXPECT_EQ(kResultBadParameter, manager_.ResetForNewPainting(Description(-4, 10, nullptr)));
  EXPECT_EQ(0, manager_.GetLayerCount());
  EXPECT_EQ(nullptr, manager_.GetCurrentLayer());
  // The list is usable again afterwards.
  ASSERT_EQ(kResultSuccess, manager_.ResetForNewPainting(Description(8, 8, nullptr)));
  EXPECT_EQ(1, manager_.GetLayerCount());
}

TEST_F(LayerManagerTest, CompositeCacheIsKeptAtTheSizeAskedFor) {
  ASSERT_EQ(kResultSuccess, manager_.EnsureCompositeCache(20, 10));
  CLayer* cache = manager_.GetCompositeCache();
  Paint(cache->cells, 3, 3, Cell(0xFF00FF00));
  ASSERT_EQ(kResultSuccess, manager_.EnsureCompositeCache(20, 10));
  // The same size keeps the cache object and clears its cells, so the earlier pointer is still
  // valid here. After a change of size the cache is fetched again.
  EXPECT_EQ(1, cache->IsEmpty());
  ASSERT_EQ(kResultSuccess, manager_.EnsureCompositeCache(21, 10));
  EXPECT_EQ(21, manager_.GetCompositeCache()->GetWidth());
  // The cache is a layer object held outside the list, so it has no index.
  EXPECT_EQ(-1, manager_.IndexOfLayer(manager_.GetCompositeCache()));
}

// A text layer as its own subsystem makes it, recording what the list asks of
// its editing.
class FakeTextLayer : public CLayer, public CTextLayerEditing {
 public:
  FakeTextLayer() { layerType = kLayerTypeText; }
  // The flag is kept in the recorded text, so that tests can tell an immediate redraw from a
  // deferred one.
  void RedrawTextFrame(int32_t refreshNow) override { calls.push_back(refreshNow != 0 ? "redraw now" : "redraw"); }
  ResultCode CollapseSelection(int32_t) override {
    calls.push_back("collapse");
    return kResultSuccess;
  }
  int32_t SetEditing(int32_t on) override {
    calls.push_back(on != 0 ? "edit" : "stop editing");
    return on;
  }
  std::vector<std::string> calls;
};

class FakeKinds : public CLayerKindFactory {
 public:
  // The new layer is handed over with its ownership: the list it is inserted into keeps it, and
  // the factory holds no pointer.
  CLayer* NewTextLayer() override { return new FakeTextLayer(); }
  // Null stands for a kind that cannot be made, which AddLayer reports as kResultOutOfMemory.
  CLayer* NewStickerLayer() override { return nullptr; }
};

TEST_F(LayerManagerTest, TextLayersLeaveEditingWhenTheSelectionMoves) {
  FakeKinds kinds;
  // The factory is a local behind a global pointer, so the pointer is reset at the end of the
  // test.
  SetLayerKindFactory(&kinds);
  Build({kLayerTypePaint});
  ASSERT_EQ(kResultSuccess, manager_.AddLayer(1, 0, kLayerTypeText, 1, 0));
  auto* text = dynamic_cast<FakeTextLayer*>(At(1));
  ASSERT_NE(nullptr, text);
  EXPECT_EQ(kLayerTypeText, text->layerType);
  EXPECT_EQ("Layer 2", NameOf(1));
  EXPECT_EQ(1, manager_.GetCurrentIndex());
  // Chosen again while current: the frame is redrawn, then editing ends.
  manager_.SetCurrentLayer(1);
  manager_.SetCurrentLayer(0);
  // Leaving the layer collapses the text selection first, then switches editing off, and redraws
  // the frame last, when editing has ended.
  const std::vector<std::string> expected = {"redraw", "collapse", "stop editing", "redraw"};
  EXPECT_EQ(expected, text->calls);
  // A new current layer above a current text layer has the frame redrawn at once.
  manager_.SetCurrentLayer(1);
  // Selecting the text layer again may record calls of its own; dropping them leaves what the
  // insertion causes.
  text->calls.clear();
  ASSERT_EQ(kResultSuccess, manager_.AddLayer(1, 0, kLayerTypePaint, 2, 0));
  EXPECT_EQ(std::vector<std::string>{"redraw now"}, text->calls);
  EXPECT_EQ(kResultOutOfMemory, manager_.AddLayer(1, 0, kLayerTypeSticker, 0, 0));
  SetLayerKindFactory(nullptr);
}

class RecordingDispatch : public vCCmdTarget, public CUICommandDispatch {
 public:
  ResultCode ExecuteCommand(uint32_t commandId, int64_t parameter, int64_t, vCCmdTarget*) override {
    // The parameter is the transform pane's set-up, naming the layer.
    const auto* setup = reinterpret_cast<const CTN5TransformPaneSetup*>(static_cast<intptr_t>(parameter));
    // The set-up arrives as a pointer packed in an integer. Its layer index is copied during the
    // call, so nothing depends on how long the set-up lives.
    if (commandId == kCommandTransformSpecificLayer && setup != nullptr) indices.push_back(setup->layer_index);
    return kResultSuccess;
  }
  std::vector<int32_t> indices;
};

TEST_F(LayerManagerTest, PressOnPaintStartsTheTransformOfThatLayer) {
  Build({kLayerTypePaint, kLayerTypePaint});
  RecordingDispatch dispatch;
  // The dispatch replaces the fixture's UI manager for this test, and ui_ is put back before the
  // local is destroyed.
  SetGlobalUIManager(&dispatch);
  CLayer* layer = AsPaintLayer(At(1));
  Paint(layer->cells, 7, 8, Cell(0xFF00FF00));
  // Two presses miss: (3, 3) lies on an empty cell and x = 40 is just past the 40 cell width.
  // (7.2, 7.9) hits because its nearest cell is the painted (7, 8); cutting off the fractions
  // would give (7, 7). The misses send no command, so one index is recorded.
  EXPECT_EQ(kResultHandled, layer->BeginTransformAt(Vec2{3.0f, 3.0f}));
  EXPECT_EQ(kResultHandled, layer->BeginTransformAt(Vec2{40.0f, 3.0f}));
  EXPECT_EQ(kResultSuccess, layer->BeginTransformAt(Vec2{7.2f, 7.9f}));
  EXPECT_EQ(std::vector<int32_t>{1}, dispatch.indices);
  SetGlobalUIManager(&ui_);
}

// The front document's undo manager as far as the list's insertions use it.
class RecordingUndo : public CLayerUndoRecorder {
 public:
  // The third value tells the two insertion calls apart: 0 for a plain layer, 1 for a spray layer.
  void RecordLayerInsert(int32_t index, int32_t type) override { inserts.push_back({index, type, 0}); }
  void RecordSprayLayerInsert(int32_t index, int32_t type) override { inserts.push_back({index, type, 1}); }
  vCStream* BeginRecord(int32_t type, int32_t first, int32_t second) override {
    began.push_back({type, first, second});
    // One memory file serves every record. It is emptied on each start and keeps its bytes after
    // the commit, so a test can read the latest record.
    record.Reset();
    return &record;
  }
  ResultCode CommitRecord() override {
    ++commits;
    return kResultSuccess;
  }
  ResultCode WriteLayerToUndoRecord(CLayerBase* layer, vCStream* stream, vCProgress*) override {
    return layer->WriteVariant(stream);
  }
  ResultCode RecordAllLayers(const vCArray<CLayerBase*>&, const TransformRecord&, vCProgress*) override {
    return kResultSuccess;
  }
  ResultCode RecordLayersData(int32_t, const vCArray<CLayerBase*>&) override { return kResultSuccess; }
  ResultCode RecordLayerWithTransform(int32_t, const TransformRecord&, vCProgress*) override { return kResultSuccess; }
  void PopRecord() override {}
  ResultCode RecordMergeDown(const LayerPairRecord&, CLayerBase*, CLayerBase*) override { return kResultSuccess; }
  ResultCode RecordFlatten(const vCArray<CLayerBase*>&) override { return kResultSuccess; }
  ResultCode RecordMergeGroup(const LayerPairRecord&, const vCArray<CLayerBase*>&) override { return kResultSuccess; }
  ResultCode RecordGroupDeletion(int32_t, int32_t, const vCArray<CLayerBase*>&) override { return kResultSuccess; }

  struct Triple {
    int32_t a, b, c;
    // The defaulted comparison lets whole vectors of triples be compared in one expectation.
    bool operator==(const Triple&) const = default;
  };
  std::vector<Triple> inserts;
  std::vector<Triple> began;
  int32_t commits = 0;
  vCMemFile record;
};

TEST_F(LayerManagerTest, InsertionsAreRecordedOnTheFrontDocumentsUndo) {
  RecordingUndo undo;
  Build({kLayerTypePaint});
  // Without a document nothing is recorded and the insertion still happens.
  ASSERT_EQ(kResultSuccess, manager_.AddLayer(0, 1, kLayerTypePaint, 1, 0));
  backbone_.undo = &undo;
  ASSERT_EQ(kResultSuccess, manager_.AddLayer(0, 1, kLayerTypeNewBlank, 2, 0));
  ASSERT_EQ(kResultSuccess, manager_.AddLayer(0, 1, kLayerTypePaint, 0, 1));
  ASSERT_EQ(kResultSuccess, manager_.AddLayer(0, 0, kLayerTypePaint, 0, 0));
  // The second argument of AddLayer asks for recording, and a last argument of 1 selects the spray
  // form. The automatic blank layer is recorded with type -1 instead of its paint type; the final
  // insertion passes 0 and leaves no entry.
  const std::vector<RecordingUndo::Triple> expected = {{2, -1, 0}, {0, 0, 1}};
  EXPECT_EQ(expected, undo.inserts);
  EXPECT_EQ(5, manager_.GetLayerCount());

  // A creation record: the index, the type (-1 for an automatic layer), the
  // marker 33 and the layer's undo form.
  ASSERT_EQ(kResultSuccess, RecordLayerCreation(4, At(4), nullptr));
  ASSERT_EQ(1u, undo.began.size());
  // Two insertions at the bottom moved the automatic layer from 2 to 4. The first 4 is the record
  // type, the second the index, and -1 again marks the automatic layer.
  EXPECT_EQ((RecordingUndo::Triple{4, 4, -1}), undo.began[0]);
  EXPECT_EQ(1, undo.commits);
  const std::vector<uint8_t> bytes = layer_test::Bytes(undo.record);
  ASSERT_GT(bytes.size(), 4u);
  EXPECT_EQ(33, bytes[0]);
  // The undo object is a local, so the backbone lets go of it before the test returns.
  backbone_.undo = nullptr;
}

// ---- paper and surface settings ----

TEST_F(LayerManagerTest, PaperSettingsTravelBothWays) {
  PaperSettings in;
  in.opacity = 128;
  in.colour = 0xFF445566;
  in.canvasFlag = 7;
  in.name = u"grain";
  // A second argument of 1 takes the settings in and 0 hands them out. The canvas flag is passed
  // on to the canvas and read back from there.
  ASSERT_EQ(kResultSuccess, manager_.PaperSettingsIO(&in, 1));
  EXPECT_EQ(128.0f / 255.0f, manager_.paperOpacity);
  EXPECT_EQ(7, canvas_.flag);
  PaperSettings out;
  // A value different from the stored one proves that 128 is written by the call: 128 / 255 is
  // kept as a float and converts back without loss.
  out.opacity = 0;
  ASSERT_EQ(kResultSuccess, manager_.PaperSettingsIO(&out, 0));
  EXPECT_EQ(128, out.opacity);
  EXPECT_EQ(0xFF445566u, out.colour);
  EXPECT_EQ(7, out.canvasFlag);
  EXPECT_EQ("grain", Text(out.name));
  EXPECT_EQ(nullptr, out.grainImage);
}

TEST_F(LayerManagerTest, SurfaceSettingsCopyTheImageAndReduceIt) {
  CImage image(100, 40);
  SurfaceSettings settings;
  settings.image = &image;
  settings.scale = 0.0f;  // factor 0.5
  // Opacity is limited to 1.0 on the way in.
  settings.opacity = 1.7f;
  ASSERT_EQ(kResultSuccess, manager_.SurfaceSettingsIO(&settings, 1, 1));
  EXPECT_EQ(1.0f, manager_.GetSurfaceSettings().opacity);
  ASSERT_NE(nullptr, manager_.GetSurfaceSettings().image);
  EXPECT_NE(&image, manager_.GetSurfaceSettings().image);
  ASSERT_NE(nullptr, manager_.GetReducedSurfaceImage());
  EXPECT_EQ(50, manager_.GetReducedSurfaceImage()->GetWidth());
  EXPECT_EQ(20, manager_.GetReducedSurfaceImage()->GetHeight());

  // Small sides are raised to 5 below 6, never past the image.
  CImage small(8, 11);
  settings.image = &small;
  ASSERT_EQ(kResultSuccess, manager_.SurfaceSettingsIO(&settings, 1, 1));
  // Halving 8 gives 4, which is raised to 5. Halving 11 gives 5.5, which rounds to 6 and is no
  // longer below the limit.
  EXPECT_EQ(5, manager_.GetReducedSurfaceImage()->GetWidth());
  EXPECT_EQ(6, manager_.GetReducedSurfaceImage()->GetHeight());

  // A factor above 0.5 keeps no reduced copy; the manager's own image given
  // back to it survives being taken again.
  SurfaceSettings own;
  ASSERT_EQ(kResultSuccess, manager_.SurfaceSettingsIO(&own, 0, 0));
  // own now carries the manager's own image pointer, so the manager must not release its old image
  // before it has taken the new one.
  own.scale = 0.5f;
  ASSERT_EQ(kResultSuccess, manager_.SurfaceSettingsIO(&own, 1, 1));
  EXPECT_EQ(nullptr, manager_.GetReducedSurfaceImage());
  ASSERT_NE(nullptr, manager_.GetSurfaceSettings().image);
  EXPECT_EQ(8, manager_.GetSurfaceSettings().image->GetWidth());
}

TEST(LayerManagerLifetimeTest, SurfaceImageOfAResourcePoolOutlivesTheManager) {
  CImage* held = nullptr;
  {
    CLayerManager manager;
    CImage image(4, 4);
    SurfaceSettings settings;
    settings.image = &image;
    ASSERT_EQ(kResultSuccess, manager.SurfaceSettingsIO(&settings, 1, 1));
    held = manager.GetSurfaceSettings().image;
    ASSERT_NE(nullptr, held);
    // A resource pool took the image over.
    held->SetResourceId(77);
  }
  // The resource id marks the image as the pool's, so the manager's destructor leaves it alone and
  // the test has to destroy it.
  EXPECT_EQ(4, held->GetWidth());
  held->destroy(1);
}

TEST_F(LayerManagerTest, PooledGrainIsThePoolsAndOnlyPooledImagesCountAsLive) {
  auto* pooled = new CImage8(4, 4);
  // The pool takes ownership of the image, so the test does not delete it.
  ASSERT_EQ(kResultSuccess, manager_.GetResourcePool().Add(pooled));
  manager_.paperGrain = pooled;
  EXPECT_EQ(1, manager_.IsLiveGrainImage(static_cast<int64_t>(reinterpret_cast<intptr_t>(pooled))));
  CImage8 other(2, 2);
  EXPECT_EQ(0, manager_.IsLiveGrainImage(static_cast<int64_t>(reinterpret_cast<intptr_t>(&other))));
  // No object lies at this address, so the check has to compare addresses without reading through
  // the one it is given.
  EXPECT_EQ(0, manager_.IsLiveGrainImage(0x10));
  // The new painting forgets the pooled grain before the pool lets it go,
  // and takes the grain of its paper.
  CImage8 grain(3, 3);
  grain.ClearPixels();
  PaperSettings paper;
  paper.grainImage = &grain;
  ASSERT_EQ(kResultSuccess, manager_.ResetForNewPainting(Description(8, 8, &paper)));
  EXPECT_EQ(0, manager_.GetResourcePool().GetCount());
  ASSERT_NE(nullptr, manager_.paperGrain);
  // Width 3 identifies the paper's grain; the released pool image was 4 wide.
  EXPECT_EQ(3, manager_.paperGrain->GetWidth());
}

// ---- paging by visibility ----

class LayerPagingTest : public cell_test::ScratchFolderTest {
 protected:
  LayerPagingTest() : ScratchFolderTest("layer_paging") {}
  void SetUp() override {
    // The base class prepares the scratch folders first, before the canvas and manager are joined.
    ScratchFolderTest::SetUp();
    canvas_.manager = &manager_;
    manager_.SetCanvas(&canvas_);
  }
  int32_t PageFiles() {
    int32_t count = 0;
    for (const char* folder : {"scratch", "system"}) {
      // Both folders are counted, so the result does not depend on which of them a page file went
      // to. They must exist, since the iterator throws on a missing folder.
      for (const auto& entry : std::filesystem::directory_iterator(root_ / folder)) count += entry.is_regular_file() ? 1 : 0;
    }
    return count;
  }

  FakeCanvas canvas_{300, 200};
  CLayerManager manager_;
};

TEST_F(LayerPagingTest, HiddenLayersArePagedOutAndComeBackWhenShown) {
  ASSERT_EQ(kResultSuccess, manager_.CreateLayer(0, kLayerTypePaint));
  ASSERT_EQ(kResultSuccess, manager_.CreateLayer(1, kLayerTypeGroupEnd));
  ASSERT_EQ(kResultSuccess, manager_.CreateLayer(2, kLayerTypePaint));
  ASSERT_EQ(kResultSuccess, manager_.CreateLayer(3, kLayerTypeGroupExpanded));
  CLayer* member = AsPaintLayer(manager_.GetLayer(2));
  CLayer* outside = AsPaintLayer(manager_.GetLayer(0));
  Paint(member->cells, 150, 150, Cell(0xFF123456, 99));
  Paint(outside->cells, 1, 1, Cell(0xFF654321));

  // Hiding the opening marker makes the member effectively invisible, and the group pass pages it
  // out. The layer outside the group stays in memory, hence a single file.
  manager_.GetLayer(3)->visible = 0;
  manager_.UpdateLayerGroups();
  EXPECT_EQ(0, member->IsResident());
  EXPECT_EQ(1, outside->IsResident());
  EXPECT_EQ(1, PageFiles());
  // The cell at (150, 150) is painted, but a hit test on a paged-out layer answers 0 and does not
  // load it back.
  EXPECT_EQ(0, member->HitTest(Vec2{150.0f, 150.0f}));
  EXPECT_EQ(0, member->IsResident());

  manager_.GetLayer(3)->visible = 1;
  manager_.UpdateLayerGroups();
  EXPECT_EQ(1, member->IsResident());
  // Loading the layer removes its page file, and the painted colour read next shows that the cells
  // survived the round trip.
  EXPECT_EQ(0, PageFiles());
  EXPECT_EQ(0xFF123456u, cell_test::Read(member->cells, 150, 150).colour);

  // Around saving: everything out, then the visible layers back.
  EXPECT_EQ(kResultSuccess, manager_.PageLayers(1));
  EXPECT_EQ(0, member->IsResident());
  EXPECT_EQ(0, outside->IsResident());
  EXPECT_EQ(kResultSuccess, manager_.PageLayers(0));
  EXPECT_EQ(1, member->IsResident());
  EXPECT_EQ(1, outside->IsResident());
}

TEST_F(LayerPagingTest, WritingAPagedOutLayerLeavesItPagedOut) {
  ASSERT_EQ(kResultSuccess, manager_.CreateLayer(0, kLayerTypePaint));
  CLayer* layer = AsPaintLayer(manager_.GetLayer(0));
  Paint(layer->cells, 10, 10, Cell(0xFF00FF00));
  vCMemFile resident;
  // The bytes written while the layer is in memory serve as the reference for those written after
  // paging out.
  ASSERT_EQ(kResultSuccess, layer->Write(&resident, 0, 0, nullptr, 0, nullptr));
  ASSERT_EQ(kResultSuccess, layer->PageOut());
  vCMemFile paged;
  ASSERT_EQ(kResultSuccess, layer->Write(&paged, 0, 0, nullptr, 0, nullptr));
  // Writing has to leave the layer's state as it found it, so saving does not fill memory with
  // hidden layers.
  EXPECT_EQ(0, layer->IsResident());
  EXPECT_EQ(layer_test::Bytes(resident), layer_test::Bytes(paged));
}

}  // namespace
