/*
 * Checks the layer pane in two stages. Free functions for thumbnail size, drop place, marker line,
 * opacity drag and scroll speed are tested on bare numbers; then a real pane is opened over a fake
 * layer model and driven by broadcasts and pointer presses. The fixture routes the pane's backbone
 * questions to that model, which answers from a plain list and records moves, opacities and
 * thumbnail draws for the tests to compare. The model notes moves and opacities without applying
 * them, so its list changes only where a test edits it, and such edits come before the broadcast
 * or press that should notice them.
 */
#include "app/ui/panes/layer_pane.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/layers/layer_base.h"
#include "app/layers/layer_manager.h"
#include "app/layers/layer_services.h"
#include "app/layers/layer_transform_services.h"
#include "app/layers/project_info.h"
#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/ui_test_support.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/imaging/image_depths.h"
#include "framework/text_widgets/mask_widget.h"
#include "framework/ui/palette_window.h"
#include "platform/windows.h"

namespace {

using namespace layer_pane;

// The table implies a box of 50 x 30 for small thumbnails and 100 x 50 for large ones. A picture
// is shrunk in proportion but not enlarged: 1000 x 500 becomes 50 x 25, while 40 x 20 stays as it
// is. A side that would round to nothing is held at one pixel, as with 32000 x 50, and an empty 0
// x 0 picture gives 1 x 1.
TEST(LayerPaneGeometry, ThumbnailsFitTheirBoxAndKeepAPixelASide) {
  struct Case {
    int32_t width, height, large;
    Point size;
  };
  const Case cases[] = {
      {50, 50, 0, {30, 30}},   {1000, 500, 0, {50, 25}},  {40, 20, 0, {40, 20}},  {50, 50, 1, {50, 50}},
      {1000, 500, 1, {100, 50}}, {40, 20, 1, {40, 20}},   {4000, 3000, 0, {40, 30}}, {300, 4000, 0, {2, 30}},
      {1, 1, 0, {1, 1}},       {32000, 50, 0, {50, 1}},   {50, 32000, 0, {1, 30}},  {0, 0, 0, {1, 1}},
  };
  for (const Case& c : cases) {
    const Point size = FitThumbnail(c.width, c.height, c.large);
    EXPECT_EQ(size.x, c.size.x) << c.width << " x " << c.height << " large " << c.large;
    EXPECT_EQ(size.y, c.size.y) << c.width << " x " << c.height << " large " << c.large;
  }
}

// A drop target is an insertion index counted from the bottom, before the dragged layer is taken
// out. The upper half of layer 5 gives 6 and its lower half gives 5. Group rows have three zones:
// near the top gives the place above the group, the middle gives the group's own index, and the
// bottom 4 pixels give one less.
TEST(LayerPaneGeometry, DropTargetsAndMarkerLinesOverRowsAndGroups) {
  // Six layer rows of 40 a pixel apart from y = 1: layer 5 at the top.
  std::vector<RowPlace> flat;
  // Each entry is top, height, layer index and a group flag. Layer 5 starts at 1, layer 4 at 42
  // and layer 0 at 206, so the last row ends at 246, which is what flat_height works out to.
  for (int32_t i = 5; i >= 0; --i) flat.push_back({1 + (5 - i) * 41, 40, i, 0});
  const int32_t flat_height = 1 + 6 * 41 - 1;
  // An open group 4 (26 high) over its layers 3 and 2, its closing marker 1
  // without a row, and layer 0.
  const std::vector<RowPlace> grouped = {{1, 26, 4, 1}, {28, 40, 3, 0}, {69, 40, 2, 0}, {110, 40, 0, 0}};
  // A closed group as the last row.
  const std::vector<RowPlace> closed_last = {{1, 40, 3, 0}, {42, 26, 2, 1}};
  struct Case {
    const char* what;
    const std::vector<RowPlace>* rows;
    int32_t list_height, y, dragged, target;
  };
  // A result equal to the dragged index means the layer stays put. Layer 2 over the upper half of
  // its own row, or over the upper half of layer 1 just below, gives 2 in both cases. Positions
  // outside the list clamp to its ends: y = -40 gives 6 and y = 900 gives 0.
  const Case cases[] = {
      {"upper half of the top row", &flat, flat_height, 10, 2, 6},
      {"lower half of the top row", &flat, flat_height, 30, 2, 5},
      {"upper half of layer 2's own row", &flat, flat_height, 1 + 3 * 41 + 5, 2, 2},
      {"upper half of the row below the dragged one", &flat, flat_height, 1 + 4 * 41 + 5, 2, 2},
      {"above the list", &flat, flat_height, -40, 0, 6},
      {"below the list", &flat, flat_height, 900, 5, 0},
      {"the group's top, near the list's top", &grouped, 150, 5, 0, 5},
      {"the group's middle", &grouped, 150, 15, 0, 4},
      {"the group's bottom 4 pixels", &grouped, 150, 25, 0, 3},
      {"a layer inside the group, lower half", &grouped, 150, 60, 0, 3},
      {"the last row's group at the list's end", &closed_last, 68, 80, 3, 0},
      {"the last row's group just above its end", &closed_last, 68, 66, 3, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DropIndexAt(*c.rows, c.y, c.list_height, c.dragged), c.target) << c.what;
  }
  EXPECT_EQ(DropIndexAt({}, 10, 0, 3), 0) << "no row";

  struct Line {
    const char* what;
    const std::vector<RowPlace>* rows;
    int32_t list_height, y, line;
  };
  // The marker sits at a row's top or bottom edge, or across a group's middle when the drop goes
  // into it. For the group at top 1 with height 26 these are 1, 1 + 13 = 14 and 1 + 26 = 27.
  const Line lines[] = {
      {"a layer's upper half: its top", &flat, flat_height, 10, 1},
      {"a layer's lower half: its bottom", &flat, flat_height, 30, 41},
      {"a group's top pixels: its top", &grouped, 150, 3, 1},
      {"a group's middle: its middle", &grouped, 150, 12, 14},
      {"a group's bottom pixels: its bottom", &grouped, 150, 25, 27},
  };
  for (const Line& l : lines) {
    // Starting from -1, which no expected line equals, shows that the function really wrote its
    // answer.
    int32_t line = -1;
    ASSERT_TRUE(DropMarkerLine(*l.rows, l.y, l.list_height, &line)) << l.what;
    EXPECT_EQ(line, l.line) << l.what;
  }
  int32_t line = -1;
  // The only row spans 50 to 90, so y = 10 lies above it with no neighbour to mark, and the
  // function reports that by returning false.
  EXPECT_FALSE(DropMarkerLine({{50, 40, 0, 0}}, 10, 90, &line)) << "between no rows the marker hides";
}

// A drag of 100 pixels covers the whole opacity range, so 25 pixels up adds 0.25 to 0.5. The
// result is held between 0 and 1 however far the pointer goes.
TEST(LayerPaneGeometry, OpacityDragAndAutoScrollSteps) {
  EXPECT_FLOAT_EQ(DraggedOpacity(0.5f, 100, 75), 0.75f) << "25 pixels up";
  EXPECT_FLOAT_EQ(DraggedOpacity(0.5f, 100, 300), 0.0f) << "far down clamps";
  EXPECT_FLOAT_EQ(DraggedOpacity(0.9f, 100, 50), 1.0f) << "far up clamps";
  // The listed speeds fit 4 + 2 * (step / 5) in whole numbers: step 4 gives 4, step 9 gives 6, and
  // step 90 gives 4 + 36 = 40. The pairs on both sides of 5 and 10 pin where the speed changes.
  const std::vector<std::pair<int32_t, int32_t>> steps = {{1, 4}, {4, 4}, {5, 6}, {9, 6}, {10, 8}, {14, 8}, {90, 40}};
  for (const auto& [step, pixels] : steps) EXPECT_EQ(AutoScrollStep(step), pixels) << "step " << step;
}

// A layer as the fake layer manager describes it.
struct FakeLayer {
  // The order of these fields matters, because the tests fill layers with positional braces: type,
  // depth, group, listed, name, opacity, visible, locked. A field inserted in the middle would
  // shift the values after it.
  int32_t type = kLayerTypePaint;
  int32_t depth = 0;
  int32_t group = -1;
  int32_t listed = 1;
  std::u16string name;
  float opacity = 1.0f;
  float visible = 1.0f;
  float locked = 0.0f;
};

// Answers the pane's questions from a list of layers, index 0 at the
// bottom, and counts the thumbnails it is asked to draw.
struct FakeLayers {
  std::vector<FakeLayer> layers;
  int32_t current = 0;
  CProjectInfo painting{1000, 500, vCString(u"Fake"), vCString(), nullptr};
  // Starts at -1 x -1 so that a test can tell a size the pane has set from one it never sent.
  Point thumbnail_size{-1, -1};
  int32_t draws = 0;
  int32_t transform_active = 0;
  std::vector<std::pair<int32_t, int32_t>> moves;
  std::vector<float> opacities_set;

  // Stands in for the layer side. The parameter is a pointer split into two 32-bit halves, and the
  // message decides what it points to; set is 0 for a question and nonzero for a change. Results
  // are written straight into the asker's record.
  ResultCode Answer(uint32_t message, int64_t param, int32_t set) {
    auto* property = PointerFromParam<LayerPropertyParam>(ParamLow(param), ParamHigh(param));
    // Gives nullptr for a missing record or an index outside the list, so the property cases then
    // leave the asker's record untouched. It may be called only in cases where the parameter
    // really is a LayerPropertyParam, because it reads the index through that type.
    auto layer = [&]() -> FakeLayer* {
      if (property == nullptr || property->index < 0 || property->index >= static_cast<int32_t>(layers.size())) {
        return nullptr;
      }
      return &layers[static_cast<size_t>(property->index)];
    };
    switch (message) {
      // Hands out the address of the model's own painting, so the asker must not delete it. Its
      // 1000 x 500 size is what the thumbnail expectations rest on.
      case 0xFF000005u:
        *PointerFromParam<CProjectInfo*>(ParamLow(param), ParamHigh(param)) = &painting;
        return kResultSuccess;
      case kMessageThumbnailSize: {
        auto* size = PointerFromParam<Point>(ParamLow(param), ParamHigh(param));
        if (set != 0) thumbnail_size = *size;
        else *size = thumbnail_size;
        return kResultSuccess;
      }
      case kMessageCurrentLayerIndex: {
        auto* index = PointerFromParam<int32_t>(ParamLow(param), ParamHigh(param));
        if (set != 0) current = *index;
        else *index = current;
        return kResultSuccess;
      }
      case kMessageLayerCount:
        *PointerFromParam<int32_t>(ParamLow(param), ParamHigh(param)) = static_cast<int32_t>(layers.size());
        return kResultSuccess;
      // Here the layer index arrives in callerWord and is used without a range test, so it must
      // name an existing layer.
      case kMessageHierarchyInfo: {
        auto* info = PointerFromParam<LayerHierarchyInfo>(ParamLow(param), ParamHigh(param));
        const FakeLayer& of = layers[static_cast<size_t>(info->callerWord)];
        info->layerType = of.type;
        info->groupDepth = of.depth;
        info->groupIndex = of.group;
        info->listed = of.listed;
        return kResultSuccess;
      }
      case kMessageDrawThumbnail:
        ++draws;
        return kResultSuccess;
      case kMessageLayerName:
        if (FakeLayer* of = layer(); of != nullptr && set == 0) *static_cast<vCString*>(property->object) = vCString(of->name.c_str());
        return kResultSuccess;
      case kMessageLayerOpacity:
        if (FakeLayer* of = layer()) {
          if (set != 0) {
            // A new opacity is noted but not stored in the layer. The model thus keeps answering
            // with the starting value, and one test can make several drags from the same opacity.
            opacities_set.push_back(property->Float());
          } else {
            property->SetFloat(of->opacity);
          }
        }
        return kResultSuccess;
      case kMessageLayerVisibility:
        if (FakeLayer* of = layer(); of != nullptr && set == 0) property->SetFloat(of->visible);
        return kResultSuccess;
      // The three lock questions share one flag, so setting locked on a fake layer answers yes to
      // each of them.
      case kMessageAnyLock:
      case kMessagePreservePixels:
      case kMessageLockAll:
        if (FakeLayer* of = layer(); of != nullptr && set == 0) property->SetFloat(of->locked);
        return kResultSuccess;
      case kMessageBlendMode:
        if (property != nullptr && set == 0) property->value = 0xB2D05EA9u;
        return kResultSuccess;
      case kMessageMoveLayer:
        // Records the pair (from, to) and leaves the list in its order, so row numbers mean the
        // same layers after a drag as before it.
        if (set != 0 && property != nullptr) moves.push_back({property->index, static_cast<int32_t>(property->value)});
        return kResultSuccess;
      case 0xFF001148u:
        *PointerFromParam<int32_t>(ParamLow(param), ParamHigh(param)) = transform_active;
        return kResultSuccess;
      // Unknown messages succeed without writing anything, so the pane can send more than the
      // model understands and still open.
      default:
        return kResultSuccess;
    }
  }
};

class LayerPaneTest : public control_test::ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    // These two texts replace the program's string table for the test. The first becomes the front
    // part of the tooltip that is later compared with "Opacity: 37%".
    ui_test::LoadStrings(strings_, {{0xB2D05F28u, u"Opacity: "}, {0xB2DFA24Du, u"Locks>Click"}});
    previous_strings_ = GetGlobalStringTable();
    SetGlobalStringTable(&strings_);
    ASSERT_EQ(ui_.CreateManagers(), kResultSuccess);
    // With animation off, opening and closing a pane needs no passing of time, which suits a
    // fixture whose clock is moved by hand.
    ui_.SetPaneAnimation(0);
    backbone_.answer = [this](uint32_t message, int64_t param, int32_t set) {
      return model_.Answer(message, param, set);
    };
  }
  void TearDown() override {
    // Runs from the end because closing a pane can shorten the list being walked. The panes go
    // first, while the test's strings and managers are still in place, and the old string table is
    // put back before the base class tears down.
    for (int32_t i = ui_.GetPaneList().count - 1; i >= 0; --i) ui_.ClosePane(ui_.GetPaneList().data[i]);
    ui_.FlushClosedPanes();
    SetGlobalStringTable(previous_strings_);
    ResourceControlTest::TearDown();
  }
  // Paint layers named "L0" ... from the bottom.
  void PaintLayers(int32_t count) {
    model_.layers.clear();
    for (int32_t i = 0; i < count; ++i) {
      FakeLayer layer;
      // The name uses one character counted up from '0', so it is a digit for up to ten layers.
      layer.name = u"L" + std::u16string(1, static_cast<char16_t>(u'0' + i));
      model_.layers.push_back(layer);
    }
  }
  CTN3LayerPane* Open() {
    // EXPECT is used instead of ASSERT because a fatal assertion needs a function that returns
    // void. A failure therefore carries on, and callers test the returned pane for null.
    EXPECT_EQ(ui_.OpenPane(kPaneId, 0, 0, nullptr, 0, nullptr), kResultSuccess);
    auto* pane = dynamic_cast<CTN3LayerPane*>(ui_.GetPane(kPaneId));
    if (CPaletteWindow* window = pane != nullptr ? pane->GetWindow() : nullptr) {
      // Gives the window the client size it already has, then repaints the whole backdrop, so that
      // layout and drawing have run before a test reads row places or draw counts.
      const plat::WindowRect placed = plat::ClientRect(window->GetWindowHandle());
      window->Resize(placed.right - placed.left, placed.bottom - placed.top);
      window->GetBackdrop()->InvalidateFrame(0);
      window->GetBackdrop()->Refresh();
    }
    return pane;
  }
  static Point ScreenOf(CWidget* widget, Point local) {
    widget->LocalToScreen(&local);
    return local;
  }
  // The starting point is in the widget's own coordinates, while the path holds screen points,
  // which is why callers build paths from ScreenOf.
  void Press(CTN3LayerPane* pane, CWidget* widget, Point local, const std::vector<Point>& path) {
    PressAlong(pane->GetWindow()->GetBackdrop(), widget, local, path);
  }
  // Straight from the start, a pixel a step.
  static std::vector<Point> Path(Point from, int32_t dy) {
    std::vector<Point> path;
    const int32_t step = dy < 0 ? -1 : 1;
    // The start itself is left out and the end is included: a dy of -4 gives four points, from 1
    // to 4 pixels up. A dy of 0 gives an empty path, since the loop's first value is already its
    // stop value.
    for (int32_t moved = step; moved != dy + step; moved += step) path.push_back({from.x, from.y + moved});
    return path;
  }
  // The rows of the list, top to bottom: their indices.
  static std::vector<int32_t> ShownIndices(CTN3LayerPane* pane) {
    std::vector<int32_t> out;
    for (const RowPlace& row : pane->ShownRows(nullptr)) out.push_back(row.index);
    return out;
  }
  static std::u16string TextOfChild(CWidget* row, int32_t id) {
    auto* text = dynamic_cast<CTxWidget*>(row != nullptr ? row->FindById(id) : nullptr);
    // The question mark is what comes back when the row, the child or its text widget is missing,
    // so that case cannot pass for an empty name.
    vCString out(u"?");
    if (text != nullptr) text->GetText(out);
    return out.c_str();
  }
  static CWidget* ButtonOf(CWidget* row, int32_t id) { return row != nullptr ? row->FindById(id) : nullptr; }
  // The pane as the layer side's broadcasts reach it.
  static void Tell(CTN3LayerPane* pane, uint32_t message, const void* record, int32_t set = 1) {
    const int64_t param = ParamFromPointer(record);
    pane->HandleMessage(message, nullptr, ParamLow(param), ParamHigh(param), set);
  }

  ui_test::FakeBackbone backbone_;
  FakeLayers model_;
  vCStringTable strings_;
  vCStringTable* previous_strings_ = nullptr;
};

TEST_F(LayerPaneTest, RowsStackFromTheTopLayerWithGroupsIndentedAndClosedGroupsHidingTheirRows) {
  // Bottom to top: a layer, a group's closing marker, two layers in the
  // group, the group's marker, a layer.
  PaintLayers(6);
  // The group's marker is layer 4 and its closing marker is layer 1. Layers 1 to 3 therefore name
  // 4 as their group and have depth 1.
  model_.layers[1] = {kLayerTypeGroupEnd, 1, 4, 1, u"", 1, 1, 0};
  model_.layers[2] = {kLayerTypePaint, 1, 4, 1, u"Inner", 1, 1, 0};
  model_.layers[3] = {kLayerTypePaint, 1, 4, 1, u"Leaf", 1, 1, 0};
  model_.layers[4] = {kLayerTypeGroupExpanded, 0, -1, 1, u"Trees", 1, 1, 0};
  model_.current = 5;
  CTN3LayerPane* pane = Open();
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(model_.thumbnail_size.x, 50) << "a 1000 x 500 painting's thumbnails";
  EXPECT_EQ(model_.thumbnail_size.y, 25);
  EXPECT_EQ(ShownIndices(pane), (std::vector<int32_t>{5, 4, 3, 2, 0})) << "no row for the closing marker";
  const std::vector<RowPlace> rows = pane->ShownRows(nullptr);
  EXPECT_EQ(rows.front().top, 1);
  for (size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i].top, rows[i - 1].top + rows[i - 1].height + 1);
  EXPECT_EQ(pane->GetList()->GetHeight(), rows.back().top + rows.back().height) << "no gap below the last row";
  EXPECT_EQ(TextOfChild(pane->FindRow(4), kGroupName), u"Trees");
  EXPECT_EQ(TextOfChild(pane->FindRow(3), kLayerName), u"Leaf");
  // Layers 5, 3, 2 and 0 have thumbnails. The group row draws none and the closing marker has no
  // row, so six layers give four draws.
  EXPECT_EQ(model_.draws, 4) << "a thumbnail for each layer row";

  CWidget* nested = pane->FindRow(2);
  CWidget* top = pane->FindRow(5);
  // One level of depth moves the thumbnail 10 pixels to the right and shows the strip that fills
  // the gap.
  EXPECT_EQ(nested->FindById(kThumbnail)->GetFrame().left, top->FindById(kThumbnail)->GetFrame().left + 10);
  EXPECT_TRUE(nested->FindById(kIndentStrip)->IsVisible());
  EXPECT_FALSE(top->FindById(kIndentStrip)->IsVisible());

  // Closed elsewhere: its layers keep their rows, hidden, taking no height.
  model_.layers[4].type = kLayerTypeGroupCollapsed;
  // The model must change before the broadcast, because the record is given just the group's
  // index. The pane has to ask again to learn that the two inner layers are no longer listed.
  model_.layers[2].listed = model_.layers[3].listed = 0;
  LayerPropertyParam closed;
  closed.index = 4;
  Tell(pane, kMessageGroupType, &closed);
  EXPECT_EQ(ShownIndices(pane), (std::vector<int32_t>{5, 4, 0}));
  ASSERT_NE(pane->FindRow(3), nullptr);
  // Layer 0 now comes one pixel below the group row, which proves that the hidden rows between
  // them take no space.
  EXPECT_EQ(pane->FindRow(0)->GetFrame().top, pane->FindRow(4)->GetFrame().bottom + 1);
}

TEST_F(LayerPaneTest, BroadcastsRedrawOnlyTheRowsTheyConcern) {
  PaintLayers(3);
  model_.layers[1].opacity = 0.5f;
  CTN3LayerPane* pane = Open();
  ASSERT_NE(pane, nullptr);
  ASSERT_EQ(model_.draws, 3);
  CWidget* half = ButtonOf(pane->FindRow(1), kOpacityButton);
  CWidget* whole = ButtonOf(pane->FindRow(2), kOpacityButton);
  EXPECT_EQ(half->GetUserData(kPinnedWord), 1) << "below 100 % the pie stays shown";
  EXPECT_EQ(half->GetOpacity(), 255u);
  EXPECT_EQ(whole->GetUserData(kPinnedWord), 0) << "at 100 % it fades with the others";

  LayerPropertyParam opacity;
  opacity.index = 2;
  // The model still says 100 % for layer 2, so a tooltip of 37% can come only from the value in
  // the broadcast. The fraction 0.374 also shows the percentage being rounded to a whole number.
  opacity.SetFloat(0.374f);
  Tell(pane, kMessageLayerOpacity, &opacity);
  auto* pie = dynamic_cast<CMaskWidget*>(whole->FindById(kOpacityPie));
  ASSERT_NE(pie, nullptr);
  EXPECT_EQ(whole->GetUserData(kPinnedWord), 1);
  auto* dial = dynamic_cast<CTN5BorderlessButton*>(pane->FindRow(2)->GetUserObject(0));
  ASSERT_NE(dial, nullptr);
  EXPECT_EQ(std::u16string(dial->GetToolTipText().c_str()), u"Opacity: 37%");
  opacity.SetFloat(0.0f);
  Tell(pane, kMessageLayerOpacity, &opacity);
  CImage8* mask = pie->GetImage();
  ASSERT_NE(mask, nullptr);
  int32_t lit = 0;
  for (int32_t y = 0; y < mask->GetHeight(); ++y) {
    // Rows of the mask are stepped by GetRowBytes and not by the width, because a row in memory
    // may be longer than its visible pixels.
    for (int32_t x = 0; x < mask->GetWidth(); ++x) lit += mask->GetPixels()[y * mask->GetRowBytes() + x] != 0 ? 1 : 0;
  }
  EXPECT_EQ(lit, 0) << "at 0 % the pie is empty";

  vCString renamed(u"Renamed");
  LayerPropertyParam name;
  name.index = 0;
  name.object = &renamed;
  Tell(pane, kMessageLayerName, &name);
  EXPECT_EQ(TextOfChild(pane->FindRow(0), kLayerName), u"Renamed");

  // Unlike the opacity and name records, this one is given no value, just an index. The change is
  // in the model, where the pane has to look it up.
  model_.layers[0].visible = 0.0f;
  LayerPropertyParam visibility;
  visibility.index = 0;
  Tell(pane, kMessageLayerVisibility, &visibility);
  EXPECT_EQ(ButtonOf(pane->FindRow(0), kVisibilityButton)->GetUserData(kPinnedWord), 1) << "a hidden layer's eye stays";
  EXPECT_EQ(ButtonOf(pane->FindRow(1), kVisibilityButton)->GetUserData(kPinnedWord), 0);
  EXPECT_EQ(model_.draws, 3) << "property changes draw no thumbnail";

  pane->HandleMessage(0xFF001087u, nullptr, 1, 0, 1);
  EXPECT_EQ(model_.draws, 4) << "a stroke redraws its layer's thumbnail alone";
  // The low word tells the two kinds of change apart: 0 leaves the count at 4, while 1 rebuilds
  // the list and draws its four layers, giving 4 + 4 = 8.
  pane->HandleMessage(kMessageLayersChanged, nullptr, 0, 0, 1);
  EXPECT_EQ(model_.draws, 4) << "a change of content only is not a new list";
  model_.layers.push_back(FakeLayer{});
  pane->HandleMessage(kMessageLayersChanged, nullptr, 1, 0, 1);
  EXPECT_EQ(model_.draws, 8) << "a new list rebuilds every row";
  EXPECT_EQ(ShownIndices(pane), (std::vector<int32_t>{3, 2, 1, 0}));
}

TEST_F(LayerPaneTest, TheOpacityDialMapsTheDragAndLockedLayersRefuseIt) {
  PaintLayers(2);
  model_.layers[0].opacity = 0.5f;
  CTN3LayerPane* pane = Open();
  ASSERT_NE(pane, nullptr);
  CWidget* dial = ButtonOf(pane->FindRow(0), kOpacityButton);
  const Point start = ScreenOf(dial, {8, 8});
  // The first 5 pixels pass the drag threshold and do not count, so 30 pixels up adds 25 / 100 to
  // 0.5. The one recorded value also shows that a drag sets the opacity once and not at each step.
  Press(pane, dial, {8, 8}, Path(start, -30));
  ASSERT_EQ(model_.opacities_set.size(), 1u);
  EXPECT_NEAR(model_.opacities_set.back(), 0.75f, 1e-4f) << "30 up from 50 %: the first 5 start the drag";
  Press(pane, dial, {8, 8}, Path(start, 200));
  ASSERT_EQ(model_.opacities_set.size(), 2u);
  EXPECT_FLOAT_EQ(model_.opacities_set.back(), 0.0f);
  Press(pane, dial, {8, 8}, Path(start, -4));
  EXPECT_EQ(model_.opacities_set.size(), 2u) << "4 pixels set nothing";

  // No broadcast tells the pane about the lock, so the refusal shows that it asks about locks when
  // the dial is pressed.
  model_.layers[0].locked = 1.0f;
  Press(pane, dial, {8, 8}, Path(start, -30));
  EXPECT_EQ(model_.opacities_set.size(), 2u) << "a locked layer refuses the drag";
}

TEST_F(LayerPaneTest, RowDragsMoveByTheDropRules) {
  PaintLayers(6);
  CTN3LayerPane* pane = Open();
  ASSERT_NE(pane, nullptr);
  // A list taller than its viewport could scroll during a drag, and the end points worked out
  // beforehand would then lie over other rows.
  ASSERT_GT(pane->GetViewport()->GetHeight(), pane->GetList()->GetHeight()) << "no drag scrolls the list";
  auto drag = [&](int32_t from, int32_t onto, int32_t y_in_row) {
    CWidget* row = pane->FindRow(from);
    CWidget* target = pane->FindRow(onto);
    const Point start = ScreenOf(row, {100, 20});
    const Point end = ScreenOf(target, {100, y_in_row});
    Press(pane, row, {100, 20}, Path(start, end.y - start.y));
    // Two presses of a row that move nothing, half a second apart, rename.
    plat::ManualClock::Advance(600);
  };
  struct Case {
    const char* what;
    int32_t from, onto, y_in_row;
    std::pair<int32_t, int32_t> move;
  };
  // Moving up, the dragged layer leaves a gap below its target, so the insertion index drops by
  // one: layer 2 over the top half of layer 5 gives 6, then 5. Moving down needs no correction:
  // layer 5 over the top half of layer 2 gives 3 and stays 3.
  const Case cases[] = {
      {"layer 2 onto the upper half of layer 5", 2, 5, 5, {2, 5}},
      {"layer 2 onto the lower half of layer 5", 2, 5, 35, {2, 4}},
      {"layer 5 onto the upper half of layer 2", 5, 2, 5, {5, 3}},
  };
  for (const Case& c : cases) {
    model_.moves.clear();
    drag(c.from, c.onto, c.y_in_row);
    ASSERT_EQ(model_.moves.size(), 1u) << c.what;
    EXPECT_EQ(model_.moves[0], c.move) << c.what;
    EXPECT_EQ(model_.current, c.move.second) << c.what << ": the moved layer is selected";
  }
  model_.moves.clear();
  // Both drops work out to insertion index 3, the dragged layer's own place, so no move may be
  // sent.
  drag(3, 3, 30);
  drag(3, 2, 5);
  EXPECT_TRUE(model_.moves.empty()) << "its own row, or the upper half of the row below it";

  // A press that moves 4 pixels is a click: it selects and moves nothing.
  CWidget* row = pane->FindRow(1);
  Press(pane, row, {100, 20}, Path(ScreenOf(row, {100, 20}), -4));
  EXPECT_TRUE(model_.moves.empty());
  EXPECT_EQ(model_.current, 1);
}

TEST_F(LayerPaneTest, ALayerDroppedOnAClosedGroupGoesIntoItAndGroupsKeepTheirSpan) {
  // Bottom to top: a layer, the closing marker, a hidden layer, the closed
  // group, a layer.
  PaintLayers(5);
  model_.layers[1] = {kLayerTypeGroupEnd, 1, 3, 0, u"", 1, 1, 0};
  model_.layers[2] = {kLayerTypePaint, 1, 3, 0, u"Inside", 1, 1, 0};
  model_.layers[3] = {kLayerTypeGroupCollapsed, 0, -1, 1, u"Closed", 1, 1, 0};
  CTN3LayerPane* pane = Open();
  ASSERT_NE(pane, nullptr);
  ASSERT_EQ(ShownIndices(pane), (std::vector<int32_t>{4, 3, 0}));
  CWidget* row = pane->FindRow(0);
  CWidget* group = pane->FindRow(3);
  const Point start = ScreenOf(row, {100, 20});
  // Pixel 13 is the middle of the 26-pixel group row, so the drop goes into the group. The
  // insertion index is 3, and taking layer 0 out from below makes it 2; the group's marker ends up
  // at 3 again, right above the new layer.
  Press(pane, row, {100, 20}, Path(start, ScreenOf(group, {100, 13}).y - start.y));
  ASSERT_EQ(model_.moves.size(), 1u);
  EXPECT_EQ(model_.moves[0], (std::pair<int32_t, int32_t>{0, 2})) << "just below the group's marker";

  // The group dropped on its own row moves nothing; onto the top layer's
  // upper half it goes to the top.
  model_.moves.clear();
  const Point group_start = ScreenOf(group, {100, 13});
  // Eight pixels are enough to start a real drag, yet 13 + 8 = 21 is still inside the group's own
  // row. The result is thus a refused drop and not a mere click.
  Press(pane, group, {100, 13}, Path(group_start, 8));
  EXPECT_TRUE(model_.moves.empty());
  Press(pane, group, {100, 13}, Path(group_start, ScreenOf(pane->FindRow(4), {100, 5}).y - group_start.y));
  ASSERT_EQ(model_.moves.size(), 1u);
  EXPECT_EQ(model_.moves[0], (std::pair<int32_t, int32_t>{3, 4}));

  // Without its closing marker a group cannot be dragged.
  model_.moves.clear();
  // The closing marker becomes an ordinary layer without the pane being told. The path is the one
  // that moved the group just before, so the missing marker alone accounts for the refusal.
  model_.layers[1] = FakeLayer{};
  Press(pane, group, {100, 13}, Path(group_start, ScreenOf(pane->FindRow(4), {100, 5}).y - group_start.y));
  EXPECT_TRUE(model_.moves.empty());
}

TEST_F(LayerPaneTest, ADoubleClickRenamesUnlessTooSlowOrATransformRuns) {
  PaintLayers(2);
  CTN3LayerPane* pane = Open();
  ASSERT_NE(pane, nullptr);
  // An empty path is a press and release on the spot. The pause is added to a hand-driven clock,
  // so the limit is tested exactly and without waiting, and the row is looked up again for the
  // second press.
  auto double_click = [&](uint32_t pause) {
    CWidget* row = pane->FindRow(1);
    Press(pane, row, {100, 20}, {});
    plat::ManualClock::Advance(pause);
    Press(pane, pane->FindRow(1), {100, 20}, {});
  };
  auto prompt = [&] { return ui_.GetPane(101000) != nullptr; };
  double_click(600);
  EXPECT_FALSE(prompt()) << "a second press after half a second is another click";
  model_.transform_active = 1;
  double_click(100);
  EXPECT_FALSE(prompt()) << "a transform session takes the press";
  model_.transform_active = 0;
  double_click(100);
  EXPECT_TRUE(prompt()) << "the name prompt opens";
  // The prompt has to be gone before the next part, or its presence would make the last
  // expectation pass without a rename.
  for (int32_t i = ui_.GetPaneList().count - 1; i >= 0; --i) {
    if (ui_.GetPaneList().data[i]->GetPaneId() == 101000) ui_.ClosePane(ui_.GetPaneList().data[i]);
  }
  ui_.FlushClosedPanes();
  ASSERT_FALSE(prompt());

  // A program that takes the first press late finds its release and the
  // second press waiting, and takes both in one step while the first press
  // still holds the pointer: the second press is not lost.
  plat::ManualClock::Advance(600);
  CWidget* row = pane->FindRow(1);
  Point at{100, 20};
  // Two coordinate systems are needed here: the dispatch calls take points relative to the root
  // widget, while the fake application's cursor is a screen position.
  row->LocalToRoot(&at);
  CBackdrop* backdrop = pane->GetWindow()->GetBackdrop();
  app_.cursor = ScreenOf(row, {100, 20});
  app_.button_down = true;
  bool sent = false;
  app_.hook = [&] {
    // The hook may run again while the press is being handled, so the flag lets the release and
    // second press through once only.
    if (sent) return;
    sent = true;
    CWidget* out = nullptr;
    backdrop->DispatchLeftUp(&out, at);
    backdrop->DispatchLeftDown(&out, at);
    backdrop->DispatchLeftUp(&out, at);
    app_.release_after = 1;
  };
  backdrop->UpdateHover();
  CWidget* out = nullptr;
  backdrop->DispatchLeftDown(&out, at);
  app_.button_down = false;
  // The hook refers to local variables of this test, so it is cleared before they go out of scope.
  app_.hook = nullptr;
  EXPECT_TRUE(prompt()) << "a double click taken late still renames";
}

}  // namespace
