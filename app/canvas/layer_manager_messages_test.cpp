/*
 * Drives the layer manager through its message interface and checks the answer, the layer state
 * and the side effects. Most messages serve both directions: with set 1 the record's value goes
 * into the manager, with set 0 the record is filled from it. The fixture starts with one paint
 * layer, and its recording objects keep what reached the undo log, the backbone, the UI and the
 * script recorder. Many tests therefore count calls exactly, and an extra announcement fails them
 * as surely as a missing one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/canvas/layer_transform_test_support.h"
#include "app/cells/paint_cell_test_support.h"

namespace {

using cell_test::Cell;
using cell_test::Paint;
using transform_test::TransformFixture;

// Goes to the backbone ahead of a change; the lock and list tests look for it there.
constexpr uint32_t kBeforeChange = 0xFF00000D;
// Goes to the UI when a lock refuses a change. The result code stays kResultSuccess, so this
// notice is how a refusal shows.
constexpr uint32_t kLocked = 0xFF0010D8;

class LayerMessages : public TransformFixture {
 protected:
  void SetUp() override { SetUpCanvas(16, 12); }

  // Passes the record by its address, split over low and high; the handler reads or fills the
  // caller's object in place. Messages whose parameters are plain numbers go through SendPlain
  // instead, as a number sent here would be taken for an address.
  ResultCode Send(uint32_t message, void* record, int32_t set, vCCmdTarget* sender = nullptr) {
    const int64_t p = ParamFromPointer(record);
    return manager().HandleMessage(message, sender, ParamLow(p), ParamHigh(p), set);
  }
  ResultCode SendPlain(uint32_t message, int32_t low, int32_t high, int32_t set = 1) {
    return manager().HandleMessage(message, nullptr, low, high, set);
  }
  LayerPropertyParam Float(int32_t index, float value) {
    LayerPropertyParam p;
    p.index = index;
    p.SetFloat(value);
    return p;
  }
  // The record starts at -7, a value no test expects, so a handler that leaves it untouched is
  // noticed. EXPECT is used because gtest's ASSERT macros need a function returning void.
  float GetFloat(uint32_t message, int32_t index) {
    LayerPropertyParam p = Float(index, -7.0f);
    EXPECT_EQ(kResultSuccess, Send(message, &p, 0));
    return p.Float();
  }
  // Matches a whole recorded entry at any position, so it proves neither order nor count; tests
  // that care compare undo.calls itself.
  bool Has(const std::string& call) {
    return std::find(undo.calls.begin(), undo.calls.end(), call) != undo.calls.end();
  }
};

TEST_F(LayerMessages, LockFlagsTravelAsFloatsAndReadBackAsZeroOrOne) {
  struct Row {
    uint32_t message;
    int32_t CLayerBase::*flag;
  };
  for (const Row row : {Row{kMessagePreserveTransparency, &CLayerBase::preserveTransparency},
                        Row{kMessagePreservePixels, &CLayerBase::preservePixels},
                        Row{kMessagePreservePosition, &CLayerBase::preservePosition},
                        Row{kMessageLockAll, &CLayerBase::lockAll}}) {
    // Each pass counts from zero, and it must also switch its flag off at the end, or the any-lock
    // check of the next pass would see two locks.
    undo.calls.clear();
    backbone.messages.clear();
    // 0.5 would become 0 if it were cut to an integer; it has to switch the lock on and read back
    // as exactly 1.
    LayerPropertyParam half = Float(0, 0.5f);
    ASSERT_EQ(kResultSuccess, Send(row.message, &half, 1));
    EXPECT_EQ(1, manager().GetLayer(0)->*row.flag) << std::hex << row.message;
    EXPECT_EQ(1.0f, GetFloat(row.message, 0));
    EXPECT_EQ(1.0f, GetFloat(kMessageAnyLock, 0));
    EXPECT_TRUE(Has("layersData 0"));
    // Only the one set is counted: the two reads before this announce nothing, and the switch-off
    // comes later.
    EXPECT_EQ(1, backbone.Count(kBeforeChange));
    LayerPropertyParam off = Float(0, 0.0f);
    // Accepted although the layer is locked at this moment, since otherwise a lock could not be
    // taken off again.
    ASSERT_EQ(kResultSuccess, Send(row.message, &off, 1));
    EXPECT_EQ(0.0f, GetFloat(row.message, 0));
    EXPECT_EQ(0.0f, GetFloat(kMessageAnyLock, 0));
  }
}

TEST_F(LayerMessages, BlendModesTravelAsTheirNamesStringIds) {
  LayerPropertyParam p;
  p.index = 0;
  // The record carries the string id found at place 7 of the name table, while the layer stores
  // the place itself, 7.
  p.value = kLayerBlendModeNameIds[7];
  ASSERT_EQ(kResultSuccess, Send(kMessageBlendMode, &p, 1));
  EXPECT_EQ(7, manager().GetLayer(0)->blendMode);
  EXPECT_EQ(1, canvas.redraws);
  LayerPropertyParam read;
  ASSERT_EQ(kResultSuccess, Send(kMessageBlendMode, &read, 0));
  EXPECT_EQ(kLayerBlendModeNameIds[7], read.value);

  // A value that is no mode's string id gives the normal mode.
  p.value = 12345;
  // The layer is in mode 7 here, so 0 shows a real fall back to normal rather than an ignored
  // request.
  ASSERT_EQ(kResultSuccess, Send(kMessageBlendMode, &p, 1));
  EXPECT_EQ(0, manager().GetLayer(0)->blendMode);

  // Bump modes have their own table of ids, looked up separately from the blend modes.
  p.value = kBumpBlendModeNameIds[2];
  ASSERT_EQ(kResultSuccess, Send(kMessageBumpBlendMode, &p, 1));
  EXPECT_EQ(2, manager().GetLayer(0)->bumpBlendMode);
}

TEST_F(LayerMessages, ALockedLayerRefusesPaintChangesWithTheNotice) {
  manager().GetLayer(0)->preservePixels = 1;
  LayerPropertyParam p = Float(0, 0.25f);
  // Both refused sends still return success; the unchanged values, the two notices and the empty
  // undo log show that nothing was done.
  ASSERT_EQ(kResultSuccess, Send(kMessageLayerOpacity, &p, 1));
  p.value = kLayerBlendModeNameIds[3];
  ASSERT_EQ(kResultSuccess, Send(kMessageBlendMode, &p, 1));
  EXPECT_EQ(1.0f, manager().GetLayer(0)->opacity);
  EXPECT_EQ(0, manager().GetLayer(0)->blendMode);
  EXPECT_EQ(2, ui.Count(kLocked));
  EXPECT_TRUE(undo.calls.empty());

  manager().GetLayer(0)->preservePixels = 0;
  // The record last carried a blend mode id, so the float has to be set again.
  p.SetFloat(0.25f);
  ASSERT_EQ(kResultSuccess, Send(kMessageLayerOpacity, &p, 1));
  EXPECT_EQ(0.25f, manager().GetLayer(0)->opacity);
  // The effective opacity follows in the same message, and with no group around the layer it
  // equals the layer's own.
  EXPECT_EQ(0.25f, manager().GetLayer(0)->effectiveOpacity);
  // One in all: the two refused requests announced no change.
  EXPECT_EQ(1, backbone.Count(kMessageLayersChanged));
}

TEST_F(LayerMessages, ShowOnlyThisLayerAlternatesAndLeavesGroupMarkersWhileHiding) {
  // Bottom up: paint 0, closing marker 1, paint 2, opening marker 3, paint 4.
  Add(kLayerTypeGroupEnd);
  Add(kLayerTypePaint);
  Add(kLayerTypeGroupExpanded);
  Add(kLayerTypePaint);
  manager().UpdateLayerGroups();
  manager().GetLayer(3)->visible = 0;  // a hidden marker shows again only when all are shown

  // A value of -1 asks to show only this layer. The undo entry then carries -1 instead of a layer
  // index, as several layers change at once.
  LayerPropertyParam solo = Float(4, -1.0f);
  ASSERT_EQ(kResultSuccess, Send(kMessageLayerVisibility, &solo, 1));
  EXPECT_TRUE(Has("visibility -1"));
  EXPECT_EQ(0, manager().GetLayer(0)->visible);
  EXPECT_EQ(0, manager().GetLayer(2)->visible);
  // The closing marker keeps its visibility while the paint layers 0 and 2 are hidden.
  EXPECT_EQ(1, manager().GetLayer(1)->visible);
  EXPECT_EQ(0, manager().GetLayer(3)->visible);
  EXPECT_EQ(1, manager().GetLayer(4)->visible);

  // The same request a second time shows everything, including marker 3, which was hidden before
  // the first.
  ASSERT_EQ(kResultSuccess, Send(kMessageLayerVisibility, &solo, 1));
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(1, manager().GetLayer(i)->visible) << i;

  LayerPropertyParam hide = Float(2, 0.0f);
  ASSERT_EQ(kResultSuccess, Send(kMessageLayerVisibility, &hide, 1));
  EXPECT_TRUE(Has("visibility 2"));
  EXPECT_EQ(0.0f, GetFloat(kMessageLayerVisibility, 2));
  EXPECT_EQ(0.0f, GetFloat(kMessageEffectiveVisibility, 2));
  EXPECT_EQ(1.0f, GetFloat(kMessageEffectiveVisibility, 4));
}

TEST_F(LayerMessages, AddLayerRequests) {
  // One request and its outcome, each starting from a single paint layer. With added 0 the last
  // two fields are not looked at.
  struct Row {
    int32_t low, high;
    int32_t added;
    LayerType topType;
    int32_t autoAdded;
  };
  // Low 3 and 7, and low 0 with high 1, add nothing yet return success. Low -1 with high -1 adds a
  // paint layer flagged as automatic, 0 with 0 a plain one, and 2 a group, which counts as two
  // layers.
  for (const Row row : {Row{3, 0, 0, kLayerTypePaint, 0}, Row{7, 0, 0, kLayerTypePaint, 0},
                        Row{0, 1, 0, kLayerTypePaint, 0}, Row{-1, -1, 1, kLayerTypePaint, 1},
                        Row{0, 0, 1, kLayerTypePaint, 0}, Row{2, 0, 2, kLayerTypeGroupCollapsed, 0}}) {
    while (manager().GetLayerCount() > 1) manager().DeleteLayer(manager().GetLayerCount() - 1);
    // With layer 0 current the new layers land above it, so the last index is the one to inspect.
    manager().SetCurrentLayer(0);
    ASSERT_EQ(kResultSuccess, SendPlain(kMessageAddLayer, row.low, row.high)) << row.low;
    ASSERT_EQ(1 + row.added, manager().GetLayerCount()) << row.low << "," << row.high;
    if (row.added == 0) continue;
    const CLayerBase* top = manager().GetLayer(manager().GetLayerCount() - 1);
    EXPECT_EQ(row.topType, top->layerType);
    EXPECT_EQ(row.autoAdded, top->autoAdded);
    EXPECT_EQ(manager().GetLayerCount() - 1, manager().GetCurrentIndex());
    // A group's closing marker lies below its opening one: 1 is the closing marker, 2 the
    // collapsed opening marker.
    if (row.added == 2) {
      EXPECT_EQ(kLayerTypeGroupEnd, manager().GetLayer(1)->layerType);
    }
  }
}

TEST_F(LayerMessages, GroupTypeRevealAndCount) {
  // paint 0, closing 1, closing 2, paint 3, opening 4 (inner), opening 5 (outer)
  Add(kLayerTypeGroupEnd);
  Add(kLayerTypeGroupEnd);
  Add(kLayerTypePaint);
  Add(kLayerTypeGroupCollapsed);
  Add(kLayerTypeGroupCollapsed);
  manager().UpdateLayerGroups();
  // The reveal below depends on this link: layer 3 belongs to the inner group, whose opening
  // marker is 4.
  ASSERT_EQ(4, manager().GetLayer(3)->groupIndex);

  // Revealing a layer opens every group around it, the inner one at 4 and the outer one at 5;
  // opening only the inner would leave layer 3 folded away.
  ASSERT_EQ(kResultSuccess, SendPlain(kMessageRevealLayer, 3, 0));
  EXPECT_EQ(kLayerTypeGroupExpanded, manager().GetLayer(4)->layerType);
  EXPECT_EQ(kLayerTypeGroupExpanded, manager().GetLayer(5)->layerType);

  LayerPropertyParam type;
  type.index = 5;
  // For this message 0 stands for collapsed and 1 for expanded; these are not LayerType values.
  type.SetInteger(0);
  ASSERT_EQ(kResultSuccess, Send(kMessageGroupType, &type, 1));
  EXPECT_EQ(kLayerTypeGroupCollapsed, manager().GetLayer(5)->layerType);
  type.SetInteger(1);
  ASSERT_EQ(kResultSuccess, Send(kMessageGroupType, &type, 1));
  // Overwritten by the read, so the 1 below comes from the manager and not from the earlier set.
  type.SetInteger(-9);
  ASSERT_EQ(kResultSuccess, Send(kMessageGroupType, &type, 0));
  EXPECT_EQ(1, type.Integer());
  // Not an opening marker: nothing is changed or read.
  type.index = 3;
  type.SetInteger(2);
  ASSERT_EQ(kResultSuccess, Send(kMessageGroupType, &type, 1));
  EXPECT_EQ(kLayerTypePaint, manager().GetLayer(3)->layerType);

  int32_t count = 0;
  ASSERT_EQ(kResultSuccess, Send(kMessageLayerCount, &count, 0));
  EXPECT_EQ(6, count);
  LayerNameTypeParam nameType;
  nameType.index = 1;
  ASSERT_EQ(kResultSuccess, Send(kMessageLayerNameAndType, &nameType, 0));
  EXPECT_EQ(kLayerTypeGroupEnd, nameType.type);
  EXPECT_TRUE(nameType.name == vCString(kGroupEndName));
}

TEST_F(LayerMessages, LayersByUniqueIdAndIndex) {
  Add(kLayerTypePaint);
  const int32_t id = manager().GetLayer(1)->uniqueId;
  LayerPropertyParam p;
  // The id goes in through second; the layer comes back in object, or its index in the integer
  // value.
  p.second = id;
  ASSERT_EQ(kResultSuccess, Send(kMessageLayerById, &p, 0));
  EXPECT_EQ(manager().GetLayer(1), p.object);
  ASSERT_EQ(kResultSuccess, Send(kMessageIndexOfLayerById, &p, 0));
  EXPECT_EQ(1, p.Integer());
  // An id that no layer has gives index -1 and a null layer, while the messages still return
  // success.
  p.second = id + 1000;
  ASSERT_EQ(kResultSuccess, Send(kMessageIndexOfLayerById, &p, 0));
  EXPECT_EQ(-1, p.Integer());
  EXPECT_EQ(nullptr, manager().FindLayerById(id + 1000));

  // Id 0 takes the index, and an index past the end answers nothing.
  p.second = 0;
  p.index = 0;
  ASSERT_EQ(kResultSuccess, Send(kMessageLayerById, &p, 0));
  EXPECT_EQ(manager().GetLayer(0), p.object);
  p.index = 2;
  ASSERT_EQ(kResultSuccess, Send(kMessageLayerById, &p, 0));
  EXPECT_EQ(nullptr, p.object);
  // The index is still 2, past the two layers, and 0 answers for no layer.
  ASSERT_EQ(kResultSuccess, Send(kMessageLayerUniqueId, &p, 0));
  EXPECT_EQ(0, p.second);
  p.index = 1;
  ASSERT_EQ(kResultSuccess, Send(kMessageLayerUniqueId, &p, 0));
  EXPECT_EQ(id, p.second);
}

TEST_F(LayerMessages, CurrentIndexIsClampedAndAnnounced) {
  Add(kLayerTypePaint);
  int32_t index = 9;
  // Index 9 is clamped to the top layer, 1, and the notice carries the clamped index.
  ASSERT_EQ(kResultSuccess, Send(kMessageCurrentLayerIndex, &index, 1));
  EXPECT_EQ(1, manager().GetCurrentIndex());
  ASSERT_EQ(1, ui.Count(kMessageCurrentLayerChanged));
  EXPECT_EQ(1, ui.messages.back().second);
  index = 1;
  ASSERT_EQ(kResultSuccess, Send(kMessageCurrentLayerIndex, &index, 1));
  EXPECT_EQ(1, ui.Count(kMessageCurrentLayerChanged));  // no change, no notice
  index = -3;
  ASSERT_EQ(kResultSuccess, Send(kMessageCurrentLayerIndex, &index, 0));
  EXPECT_EQ(1, index);
}

TEST_F(LayerMessages, SurfaceValuesAreStoredAsGivenWithUndo) {
  // 1.5 is kept as it is when it comes by message, whereas SurfaceSettingsIO below limits the same
  // value to 1.
  float opacity = 1.5f;
  ASSERT_EQ(kResultSuccess, Send(kMessageSurfaceOpacity, &opacity, 1));
  EXPECT_EQ(1.5f, manager().GetSurfaceSettings().opacity);
  SurfaceSettings record = manager().GetSurfaceSettings();
  ASSERT_EQ(kResultSuccess, manager().SurfaceSettingsIO(&record, 1, 0));
  EXPECT_EQ(1.0f, manager().GetSurfaceSettings().opacity);

  Vec2 offset{3.5f, -2.0f};
  ASSERT_EQ(kResultSuccess, Send(kMessageSurfaceOffset, &offset, 1));
  Vec2 read;
  ASSERT_EQ(kResultSuccess, Send(kMessageSurfaceOffset, &read, 0));
  EXPECT_EQ(offset, read);
  float scale = 0.2f;
  ASSERT_EQ(kResultSuccess, Send(kMessageSurfaceScale, &scale, 1));
  EXPECT_EQ(0.2f, manager().GetSurfaceSettings().scale);
  // Opacity, offset and scale each left one entry; the SurfaceSettingsIO call left none.
  EXPECT_EQ((std::vector<std::string>{"surface 0", "surface 0", "surface 0"}), undo.calls);

  CImage picture(4, 4);
  CImage* given = &picture;
  // The record is the address of the image pointer, not of the image. The manager ends up with an
  // image other than the caller's, so the local picture can go out of scope.
  ASSERT_EQ(kResultSuccess, Send(kMessageSurfaceImage, &given, 1));
  ASSERT_NE(nullptr, manager().GetSurfaceSettings().image);
  EXPECT_NE(&picture, manager().GetSurfaceSettings().image);
  EXPECT_EQ("surface 1", undo.calls.back());
  // Four messages, four announcements: opacity, offset, scale and image.
  EXPECT_EQ(4, backbone.Count(kMessageLayersChanged));

  uint32_t colour = 0x00123456;
  ASSERT_EQ(kResultSuccess, Send(kMessageCanvasColour, &colour, 1));
  // The colour came with alpha 0 and is stored opaque.
  EXPECT_EQ(0xFF123456u, manager().canvasColour);
}

TEST_F(LayerMessages, NamesAreRecordedForUndoAndScripts) {
  recorder.recording = 1;
  vCString name(u"Sky");
  LayerPropertyParam p;
  p.object = &name;
  ASSERT_EQ(kResultSuccess, Send(kMessageLayerName, &p, 1));
  EXPECT_TRUE(manager().GetLayer(0)->name == vCString(u"Sky"));
  EXPECT_EQ((std::vector<std::string>{"name 0"}), recorder.calls);
  EXPECT_TRUE(Has("layersData 0"));
  vCString out;
  p.object = &out;
  ASSERT_EQ(kResultSuccess, Send(kMessageLayerName, &p, 0));
  EXPECT_TRUE(out == vCString(u"Sky"));
}

TEST_F(LayerMessages, MissingRecordsAndUnknownIds) {
  EXPECT_EQ(kResultBadParameter, Send(kMessagePaperSettings, nullptr, 1));
  EXPECT_EQ(kResultBadParameter, Send(kMessageApplyTransformRecord, nullptr, 1));
  EXPECT_EQ(kResultBadParameter, Send(kMessageMoveLayer, nullptr, 1));
  // An unknown message also answers success, so the result code does not tell a caller whether
  // anything handled it.
  EXPECT_EQ(kResultSuccess, Send(0xFF00FFFF, nullptr, 1));
  EXPECT_EQ(kResultSuccess, Send(kMessageLayerOpacity, nullptr, 0));
}

TEST_F(LayerMessages, PaperOfOneLayerIsRecordedAndHandedToTheLayer) {
  recorder.recording = 1;
  PaperSettings paper;
  paper.scale = 0.8f;
  paper.depth = 0.1f;
  const int64_t zero = 0;
  // Here the settings travel in the sender argument, cast to a type they are not, because low and
  // high are taken by the layer index. The handler has to cast them back before use.
  ASSERT_EQ(kResultSuccess, manager().HandleMessage(kMessagePaperSettings, reinterpret_cast<vCCmdTarget*>(&paper),
                                                    ParamLow(zero), ParamHigh(zero), 1));
  EXPECT_EQ(0.8f, Layer(0)->grainScale);
  EXPECT_TRUE(Has("layersData 0"));
  EXPECT_EQ((std::vector<std::string>{"paper 0 0"}), recorder.calls);

  // The whole painting's paper.
  ASSERT_EQ(kResultSuccess,
            manager().HandleMessage(kMessagePaperSettings, reinterpret_cast<vCCmdTarget*>(&paper), -1, -1, 1));
  EXPECT_EQ(0.8f, manager().paperScale);
  EXPECT_EQ("paper -1 0", recorder.calls.back());
}

TEST_F(LayerMessages, ThumbnailSizeResizesEveryPreviewAndKeepsTheAutoAddedFlag) {
  Add(kLayerTypePaint);
  Layer(1)->autoAdded = 1;
  Point size{6, 5};
  ASSERT_EQ(kResultSuccess, Send(kMessageThumbnailSize, &size, 1));
  for (int32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(6, Layer(i)->preview.GetWidth());
    EXPECT_EQ(5, Layer(i)->preview.GetHeight());
  }
  EXPECT_EQ(1, Layer(1)->autoAdded);
  Point read;
  ASSERT_EQ(kResultSuccess, Send(kMessageThumbnailSize, &read, 0));
  EXPECT_EQ(size, read);
  // The size is set through a free function and not through the manager, so it is put back to keep
  // it from reaching later tests.
  SetLayerThumbnailSize(Point{});

  CImage* image = nullptr;
  // Answers the address of the layer's own preview, not a copy, so the pointer is good only as
  // long as the layer.
  ASSERT_EQ(kResultSuccess, manager().HandleMessage(kMessageThumbnailImage, reinterpret_cast<vCCmdTarget*>(&image), 1, 0, 0));
  EXPECT_EQ(&Layer(1)->preview, image);
}

// A widget that offers a 4 x 3 image to draw into and counts how often it is asked to repaint.
class ThumbnailWidget : public CPreviewWidget {
 public:
  CImage* GetOwnImage() override { return &image; }
  void InvalidateArea(const Rect&, int32_t) override { ++invalidations; }
  CImage image{4, 3};
  int32_t invalidations = 0;
};

TEST_F(LayerMessages, TheCurrentLayersThumbnailShowsTheSelectionOverTheComposite) {
  Point size{4, 3};
  ASSERT_EQ(kResultSuccess, Send(kMessageThumbnailSize, &size, 1));
  SetLayerThumbnailSize(Point{});
  Layer(0)->autoAdded = 1;
  ThumbnailWidget widget;
  PreviewDrawRequest request;
  request.widget = &widget;
  // -1 stands for the current layer.
  request.layerIndex = -1;
  request.repaintWhenClean = 1;
  ASSERT_EQ(kResultSuccess, Send(kMessageDrawThumbnail, &request, 1));
  EXPECT_EQ(nullptr, request.mask16);
  EXPECT_EQ(1, widget.invalidations);
  EXPECT_EQ(1, Layer(0)->autoAdded);

  canvas.hasSelection = 1;
  // The request is used again, so the index is put back whatever the first send left in it.
  request.layerIndex = -1;
  ASSERT_EQ(kResultSuccess, Send(kMessageDrawThumbnail, &request, 1));
  EXPECT_EQ(canvas.selectionMask, request.mask16);
  EXPECT_EQ(manager().GetCompositeCache(), request.other);
  EXPECT_EQ(2, widget.invalidations);
}

TEST_F(LayerMessages, ListOperationsAnnounceFirst) {
  Add(kLayerTypePaint);
  // The paint marks which layer is which after the move, since the other one is empty.
  Paint(Layer(1)->cells, 1, 1, Cell(0xFF00FF00u));
  LayerPairRecord pair{1, 0, 0};
  ASSERT_EQ(kResultSuccess, Send(kMessageMoveLayer, &pair, 1));
  EXPECT_FALSE(Layer(0)->IsEmpty());
  EXPECT_EQ(kBeforeChange, backbone.messages.front().first);
  EXPECT_EQ(kMessageLayersChanged, backbone.messages.back().first);
  EXPECT_EQ(1, backbone.messages.back().second);

  ASSERT_EQ(kResultSuccess, SendPlain(kMessageDeleteLayer, 1, 0));
  EXPECT_EQ(1, manager().GetLayerCount());
  // The last paint layer stays.
  ASSERT_EQ(kResultSuccess, SendPlain(kMessageDeleteLayer, 0, 0));
  EXPECT_EQ(1, manager().GetLayerCount());
}

}  // namespace
