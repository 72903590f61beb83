#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/layers/layer_manager.h"
#include "app/layers/layer_clipboard_test_support.h"
#include "app/layers/layer_test_support.h"
#include "app/cells/paint_cell_nav.h"
#include "app/cells/paint_cell_test_support.h"
#include "app/canvas/renderer.h"
#include "framework/core/file_types.h"
#include "framework/core/mem_file.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/app_base.h"
#include "framework/ui/clipboard_bitmap.h"
#include "framework/ui/window_base.h"
#include "platform/clipboard.h"

namespace {

using cell_test::Cell;
using cell_test::CountTiles;
using cell_test::Paint;
using cell_test::Read;
using layer_test::FakeCanvas;
using layer_test::LayerStrings;
using layer_test::RecordingUIManager;
using Bytes = std::vector<uint8_t>;

uint32_t Word(const Bytes& b, size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 | static_cast<uint32_t>(b[at + 2]) << 16 |
         static_cast<uint32_t>(b[at + 3]) << 24;
}

class LayerClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::headless::ResetClipboard();
    SetMainWindow(&window_);
    ASSERT_EQ(kResultSuccess, BuildCodecTypeLists());
    canvas_.manager = &manager_;
    manager_.SetCanvas(&canvas_);
    backbone_.canvas = &canvas_;
    SetGlobalBackbone(&backbone_);
    SetGlobalUIManager(&ui_);
    SetProgramRenderer(&renderer_);
    ASSERT_EQ(kResultSuccess, manager_.CreateLayer(0, kLayerTypePaint));
    manager_.GetLayer(0)->name = vCString(u"Layer 1");
    manager_.SetCurrentLayer(0);
  }
  void TearDown() override {
    SetProgramRenderer(nullptr);
    SetGlobalBackbone(nullptr);
    SetGlobalUIManager(nullptr);
    SetMainWindow(nullptr);
    plat::headless::ResetClipboard();
    delete mask_;
  }
  CPaintCellMap& Cells(int32_t index) { return AsPaintLayer(manager_.GetLayer(index))->cells; }
  Bytes Get(plat::ClipboardFormat format) {
    Bytes out;
    EXPECT_EQ(plat::ClipboardRead::kOk, plat::GetClipboardData(format, out));
    return out;
  }
  int32_t UiCount(uint32_t message) {
    int32_t n = 0;
    for (const auto& m : ui_.messages) n += m.first == message ? 1 : 0;
    return n;
  }
  // A selection mask of the canvas's size, every value the same.
  void Select(uint16_t value) {
    delete mask_;
    mask_ = new CImage16(canvas_.width, canvas_.height);
    CImNav16 nav(mask_);
    nav.Fill(value);
    canvas_.mask = mask_;
  }

  LayerStrings strings_;
  CAppBase app_;
  CWindowBase window_;
  FakeCanvas canvas_{6, 4};
  CLayerManager manager_;
  layer_clipboard_test::ClipboardBackbone backbone_;
  RecordingUIManager ui_;
  CTN3Renderer renderer_;
  CImage16* mask_ = nullptr;
};

TEST_F(LayerClipboardTest, ACopyOffersTheBitmapTheTiffAndTheLayerRecord) {
  Paint(Cells(0), 0, 0, Cell(0xFF102030, 700, 0x40, 5));  // top-left
  Paint(Cells(0), 5, 3, Cell(0x80405060));               // bottom-right
  ASSERT_EQ(kResultSuccess, manager_.CopyLayerToClipboard(0));
  EXPECT_EQ((std::vector<int32_t>{1, 0}), backbone_.renderFlags);

  const Bytes dib = Get(plat::kClipboardDibV5);
  ASSERT_EQ(124u + 6 * 4 * 4, dib.size());
  const std::vector<std::pair<size_t, uint32_t>> header = {
      {0, 124},          {4, 6},           {8, 4},           {12, 1 | (32u << 16)}, {16, 3},
      {20, 6 * 4 * 4},   {40, 0x00FF0000}, {44, 0x0000FF00}, {48, 0x000000FF},      {52, 0xFF000000},
      {56, 0x57696E20},  {108, 4},         {24, 0},          {60, 0},               {120, 0}};
  for (const auto& [at, value] : header) EXPECT_EQ(value, Word(dib, at)) << "offset " << at;
  // Rows bottom-up: the picture's top row comes last.
  EXPECT_EQ(0xFF102030u, Word(dib, 124 + 3 * 24));
  EXPECT_EQ(0x80405060u, Word(dib, 124 + 5 * 4));

  const Bytes tiff = Get(plat::kClipboardTiff);
  ASSERT_GE(tiff.size(), 8u);
  EXPECT_TRUE((tiff[0] == 'I' && tiff[1] == 'I') || (tiff[0] == 'M' && tiff[1] == 'M'));

  // The record is the layer's own, byte for byte.
  vCMemFile written;
  ASSERT_EQ(kResultSuccess, AsPaintLayer(manager_.GetLayer(0))->Write(&written, 0, 0, nullptr, 0, nullptr));
  EXPECT_EQ(layer_test::Bytes(written), Get(LayerClipboardFormat()));
  EXPECT_NE(0u, LayerClipboardFormat());
  EXPECT_EQ(LayerClipboardFormat(), plat::RegisterClipboardFormat(u"TN25LayerClipboardFormat"));
}

TEST_F(LayerClipboardTest, AnEmptyLayerIsNotCopied) {
  ASSERT_TRUE(plat::SetClipboard({{plat::kClipboardText, {'k', 0}}}));
  EXPECT_EQ(kResultSuccess, manager_.CopyLayerToClipboard(0));
  EXPECT_EQ(1, UiCount(kMessageNothingToCopy));
  EXPECT_TRUE(backbone_.renderFlags.empty());
  EXPECT_EQ((Bytes{'k', 0}), Get(plat::kClipboardText));
  // Cells outside the selection do not count.
  Paint(Cells(0), 1, 1, Cell(0xFF000000));
  Select(0xFF00);
  EXPECT_EQ(kResultSuccess, manager_.CopyLayerToClipboard(0));
  EXPECT_EQ(2, UiCount(kMessageNothingToCopy));
}

TEST_F(LayerClipboardTest, AnUnreachableClipboardFailsTheCopy) {
  Paint(Cells(0), 1, 1, Cell(0xFF000000));
  plat::headless::SetClipboardRefusing(true);
  EXPECT_EQ(kResultCreateFailed, manager_.CopyLayerToClipboard(0));
  plat::headless::SetClipboardRefusing(false);
  // Without a main window nothing is put there and nothing fails.
  SetMainWindow(nullptr);
  EXPECT_EQ(kResultSuccess, manager_.CopyLayerToClipboard(0));
  EXPECT_FALSE(plat::IsClipboardFormatAvailable(LayerClipboardFormat()));
}

TEST_F(LayerClipboardTest, ACopiedLayerPastesBackAsANewLayerAboveTheCurrentOne) {
  Paint(Cells(0), 2, 1, Cell(0xFF112233, 900, 0x61, 7));
  ASSERT_EQ(kResultSuccess, manager_.CopyLayerToClipboard(0));
  renderer_.dynamicRenderer.record.offsetX = 9.0f;
  EXPECT_EQ(1, manager_.CanPaste());
  ASSERT_EQ(kResultSuccess, manager_.PasteFromClipboard());
  ASSERT_EQ(2, manager_.GetLayerCount());
  EXPECT_EQ(1, manager_.GetCurrentIndex());
  EXPECT_EQ(0, manager_.pendingIndex);
  EXPECT_TRUE(cell_test::Same(Cell(0xFF112233, 900, 0x61, 7), Read(Cells(1), 2, 1)));
  EXPECT_FALSE(manager_.GetLayer(1)->name == manager_.GetLayer(0)->name);
  // A layer of the canvas's size sits where it was: no translation.
  EXPECT_EQ(0.0f, renderer_.dynamicRenderer.record.offsetX);
  EXPECT_EQ(0.0f, renderer_.dynamicRenderer.record.offsetY);
  EXPECT_EQ(1, UiCount(kMessageLayersChanged));
}

// A pasted piece is a layer of its own size, which the transform session
// places; with no session to take it (the transform pane is not there to
// open one) it lands at once where it was placed, a layer of the canvas's
// size, and no preview is left holding the view.
TEST_F(LayerClipboardTest, APastedPieceLandsWhereItWasPlacedWithoutATransformSession) {
  ASSERT_EQ(kResultSuccess, manager_.CreateLayer(1, kLayerTypePaint));
  CLayer* piece = AsPaintLayer(manager_.GetLayer(1));
  ASSERT_EQ(kResultSuccess, piece->SetSize(2, 2));
  Paint(piece->cells, 0, 0, Cell(0xFF445566, 700, 0x40, 3));
  manager_.SetCurrentLayer(1);
  renderer_.dynamicRenderer.Reset();
  renderer_.dynamicRenderer.record.offsetX = 1.0f;
  ASSERT_EQ(kResultSuccess, manager_.LandPasteWithoutSession(1));
  EXPECT_EQ(6, piece->GetWidth());
  EXPECT_EQ(4, piece->GetHeight());
  // Centred on the canvas, one cell to the right.
  EXPECT_TRUE(cell_test::Same(Cell(0xFF445566, 700, 0x40, 3), Read(Cells(1), 3, 1)));
  int32_t painted = 0;
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 6; ++x) painted += (Read(Cells(1), x, y).colour >> 24) != 0 ? 1 : 0;
  EXPECT_EQ(1, painted);
  EXPECT_EQ(-2, renderer_.dynamicRenderer.layerIndex);
}

TEST_F(LayerClipboardTest, PastedOffsetsKeepHalfCellsAndComeBackOntoTheCanvas) {
  struct Case {
    Vec2 stored;
    Point layer;
    Vec2 expected;
  };
  const Point canvas{64, 48};
  const Case cases[] = {
      {{3, 4}, {64, 48}, {3, 4}},         // centred on whole cells
      {{3, 4}, {33, 21}, {3.5f, 4.5f}},   // odd sizes: the centre is half a cell off
      {{40, 0}, {64, 48}, {0, 0}},        // its centre would leave the canvas
      {{-5, -30}, {33, 20}, {0.5f, 0}},   // off in y: back to the middle, the x half kept
      {{0, 0}, {33, 21}, {0.5f, 0.5f}},
  };
  for (const Case& c : cases) {
    const Vec2 got = PastedLayerOffset(c.stored, canvas, c.layer);
    EXPECT_EQ(c.expected.x, got.x) << c.stored.x << "," << c.stored.y;
    EXPECT_EQ(c.expected.y, got.y) << c.stored.x << "," << c.stored.y;
  }
}

TEST_F(LayerClipboardTest, AShortRecordFallsBackToTheBitmap) {
  // A 3 x 2 bitmap beside a registered block one byte too short.
  CImage picture(3, 2);
  for (int32_t y = 0; y < 2; ++y) {
    auto* row = reinterpret_cast<CPixel*>(picture.GetPixels() + static_cast<size_t>(y) * picture.GetRowBytes());
    for (int32_t x = 0; x < 3; ++x) row[x] = MakePixel(0xFF, 10 * x, 10 * y, 1);
  }
  plat::ClipboardItem dib{plat::kClipboardDibV5, {}};
  ASSERT_EQ(kResultSuccess, BuildDibV5Block(&picture, dib.bytes));
  ASSERT_TRUE(plat::SetClipboard({dib, {LayerClipboardFormat(), Bytes(16, 0)}}));
  ASSERT_EQ(kResultSuccess, manager_.PasteFromClipboard());
  ASSERT_EQ(2, manager_.GetLayerCount());
  EXPECT_EQ(1, manager_.GetCurrentIndex());
  CLayer* layer = AsPaintLayer(manager_.GetLayer(1));
  EXPECT_EQ(3, layer->GetWidth());
  EXPECT_EQ(2, layer->GetHeight());
  EXPECT_EQ(MakePixel(0xFF, 20, 10, 1), Read(layer->cells, 2, 1).colour);
  EXPECT_EQ(1u, std::count(backbone_.messages.begin(), backbone_.messages.end(), kMessageAddImageLayer));
}

TEST_F(LayerClipboardTest, ARefusedPictureIsStillTaken) {
  // Under the leak checker: the call owns the image whatever it answers.
  EXPECT_EQ(kResultBadParameter, manager_.AddImageAsLayer(new CImage()));
  EXPECT_EQ(kResultBadParameter, manager_.AddImageAsLayer(nullptr));
  // A fully transparent picture leaves no layer behind.
  auto* clear = new CImage(2, 2);
  std::memset(clear->GetPixels(), 0, static_cast<size_t>(clear->GetRowBytes()) * 2);
  EXPECT_EQ(kResultHandled, manager_.AddImageAsLayer(clear));
  EXPECT_EQ(1, manager_.GetLayerCount());
  EXPECT_EQ(0, manager_.GetCurrentIndex());
  // Text on the clipboard can be pasted.
  ASSERT_TRUE(plat::SetClipboard({{plat::kClipboardText, {'t', 0}}}));
  EXPECT_EQ(1, manager_.CanPaste());
}

TEST_F(LayerClipboardTest, ARecordWithoutPaintLeavesTheListAsItWas) {
  vCMemFile empty;
  ASSERT_EQ(kResultSuccess, AsPaintLayer(manager_.GetLayer(0))->Write(&empty, 0, 0, nullptr, 0, nullptr));
  ASSERT_TRUE(plat::SetClipboard({{LayerClipboardFormat(), layer_test::Bytes(empty)}}));
  EXPECT_EQ(kResultSuccess, manager_.PasteFromClipboard());
  EXPECT_EQ(1, manager_.GetLayerCount());
  EXPECT_EQ(1, UiCount(kMessageNothingToCopy));
  // A garbled record fails its read and is taken away again.
  Bytes garbled = layer_test::Bytes(empty);
  garbled.resize(24);
  EXPECT_NE(kResultSuccess, manager_.PasteLayerRecord(garbled.data(), static_cast<int64_t>(garbled.size()), 0));
  EXPECT_EQ(1, manager_.GetLayerCount());
  EXPECT_EQ(kResultOutOfMemory, manager_.PasteLayerRecord(garbled.data(), 16, 0));
}

TEST_F(LayerClipboardTest, ClearingASelectionEmptiesOnlyTheSelectedCells) {
  for (int32_t x = 0; x < 6; ++x) Paint(Cells(0), x, 0, Cell(0xFF808080, 100, 0, 0));
  Select(0xFF00);
  {
    CImNav16 nav(mask_);
    nav.GetRow(0)[1] = 0x0000;  // fully selected
    nav.GetRow(0)[2] = 0x8000;  // half
  }
  ASSERT_EQ(kResultSuccess, manager_.ClearLayerContent(0));
  EXPECT_EQ(0xFF808080u, Read(Cells(0), 0, 0).colour);
  EXPECT_EQ(0u, Read(Cells(0), 1, 0).colour >> 24);
  const uint32_t half = Read(Cells(0), 2, 0).colour >> 24;
  EXPECT_GT(half, 0u);
  EXPECT_LT(half, 255u);
  EXPECT_EQ(0xFF808080u, Read(Cells(0), 3, 0).colour);
  EXPECT_EQ(1u, std::count(backbone_.messages.begin(), backbone_.messages.end(), kMessageLayerCellsChanged));
  // The cleared cells are marked for the renderer, rows and columns as well
  // as spans, and are rendered and shown at once: the Delete key's clear has
  // no stroke or pane after it to show them.
  ASSERT_EQ(1u, canvas_.dirtyRows.size());
  EXPECT_EQ((Point{0, 0}), canvas_.dirtyRows[0]);
  ASSERT_EQ(1u, canvas_.dirtyColumns.size());
  EXPECT_EQ((Point{1, 2}), canvas_.dirtyColumns[0]);
  ASSERT_EQ(1u, canvas_.renders.size());
  EXPECT_EQ((Rect{1, 0, 2, 0}), canvas_.renders[0].rect) << "the last column and row inclusive";
  EXPECT_EQ(1, canvas_.renders[0].flag);
  // A position-locked layer is refused with the notice.
  manager_.GetLayer(0)->preservePosition = 1;
  canvas_.mask = nullptr;
  EXPECT_EQ(kResultSuccess, manager_.ClearLayerContent(0));
  EXPECT_EQ(1, UiCount(kMessageLayerLocked));
  EXPECT_EQ(0u, std::count(backbone_.messages.begin(), backbone_.messages.end(), kMessageClearLayer));
}

TEST_F(LayerClipboardTest, TheMessagesCopyCutDeleteAndAskAboutPasting) {
  auto send = [&](uint32_t message, int32_t low, void* out = nullptr) {
    const int64_t param = out != nullptr ? ParamFromPointer(out) : low;
    return manager_.HandleMessage(message, nullptr, ParamLow(param), ParamHigh(param), 0);
  };
  int32_t can = -1;
  ASSERT_EQ(kResultSuccess, send(kMessageCanPaste, 0, &can));
  EXPECT_EQ(0, can);
  Paint(Cells(0), 1, 1, Cell(0xFF000000));
  Paint(Cells(0), 2, 2, Cell(0xFF000000));
  // Deleting needs a selection.
  ASSERT_EQ(kResultSuccess, send(kMessageDeleteSelectionContent, 0));
  EXPECT_EQ(0xFF000000u, Read(Cells(0), 1, 1).colour);
  // Cut: copied, then the selected cells go.
  Select(0x0000);
  ASSERT_EQ(kResultSuccess, send(kMessageCutLayer, 0));
  EXPECT_EQ(0, CountTiles(Cells(0)));
  ASSERT_EQ(kResultSuccess, send(kMessageCanPaste, 0, &can));
  EXPECT_EQ(1, can);
  ASSERT_EQ(kResultSuccess, send(kMessagePasteLayer, 0));
  ASSERT_EQ(2, manager_.GetLayerCount());
  EXPECT_EQ(0xFF000000u, Read(Cells(1), 2, 2).colour);
  // A pixel-locked layer is neither cut nor emptied.
  manager_.GetLayer(1)->preservePixels = 1;
  ASSERT_EQ(kResultSuccess, send(kMessageCutLayer, 1));
  ASSERT_EQ(kResultSuccess, send(kMessageDeleteSelectionContent, 1));
  EXPECT_EQ(2, UiCount(kMessageLayerLocked));
  EXPECT_EQ(0xFF000000u, Read(Cells(1), 2, 2).colour);
  // Copy still works on it.
  plat::headless::ResetClipboard();
  ASSERT_EQ(kResultSuccess, send(kMessageCopyLayer, 1));
  EXPECT_TRUE(plat::IsClipboardFormatAvailable(LayerClipboardFormat()));
}

// A text layer of its own subsystem, as far as pasting reaches it.
class PastingTextLayer : public CLayer, public CTextLayerEditing {
 public:
  PastingTextLayer() { layerType = kLayerTypeText; }
  void RedrawTextFrame(int32_t) override {}
  ResultCode CollapseSelection(int32_t) override { return kResultSuccess; }
  int32_t SetEditing(int32_t on) override {
    calls.push_back(on != 0 ? "edit" : "stop editing");
    editing = on;
    return on;
  }
  int32_t IsEditing() override { return editing; }
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override {
    if (message == kMessagePasteLayer) calls.push_back("paste");
    return CLayer::HandleMessage(message, sender, low, high, set);
  }
  std::vector<std::string> calls;
  int32_t editing = 0;
};

class PastingTextLayers : public CLayerKindFactory {
 public:
  CLayer* NewTextLayer() override { return new PastingTextLayer(); }
  CLayer* NewStickerLayer() override { return nullptr; }
};

// The tool the backbone is asked to choose.
class ToolChoosingBackbone : public layer_clipboard_test::ClipboardBackbone {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override {
    if (message == 0xFF000039) chosenTools.push_back(low);
    return ClipboardBackbone::HandleMessage(message, sender, low, high, set);
  }
  std::vector<int32_t> chosenTools;
};

TEST_F(LayerClipboardTest, PastedTextBecomesANewTextLayerUnlessOneIsBeingEdited) {
  PastingTextLayers kinds;
  SetLayerKindFactory(&kinds);
  ToolChoosingBackbone backbone;
  backbone.canvas = &canvas_;
  SetGlobalBackbone(&backbone);
  const std::u16string words = u"words";
  plat::ClipboardItem item{plat::kClipboardUnicodeText, {}};
  const auto* bytes = reinterpret_cast<const uint8_t*>(words.c_str());
  item.bytes.assign(bytes, bytes + (words.size() + 1) * sizeof(char16_t));
  ASSERT_TRUE(plat::SetClipboard({item}));
  auto paste = [&] { return manager_.HandleMessage(kMessagePasteLayer, nullptr, 0, 0, 1); };
  auto textAt = [&](int32_t i) { return dynamic_cast<PastingTextLayer*>(manager_.GetLayer(i)); };

  // Above a paint layer, made current, edited and given the text; the text
  // tool is chosen.
  ASSERT_EQ(kResultSuccess, paste());
  ASSERT_EQ(2, manager_.GetLayerCount());
  ASSERT_NE(nullptr, textAt(1));
  EXPECT_EQ(1, manager_.GetCurrentIndex());
  EXPECT_EQ((std::vector<std::string>{"edit", "paste"}), textAt(1)->calls);
  EXPECT_EQ(0, textAt(1)->autoAdded);
  EXPECT_EQ(1, std::count(ui_.messages.begin(), ui_.messages.end(), std::make_pair(static_cast<uint32_t>(kMessageLayersChanged), 1)));
  EXPECT_EQ(std::vector<int32_t>{4919}, backbone.chosenTools);
  EXPECT_EQ(0, UiCount(kMessageNothingToCopy));

  // The text layer being edited takes the next paste itself.
  textAt(1)->calls.clear();
  ASSERT_EQ(kResultSuccess, paste());
  EXPECT_EQ(2, manager_.GetLayerCount());
  EXPECT_EQ(std::vector<std::string>{"paste"}, textAt(1)->calls);

  // An automatically added layer makes way for the text layer, for undo too.
  textAt(1)->editing = 0;
  manager_.SetCurrentLayer(0);
  manager_.GetLayer(0)->autoAdded = 1;
  ASSERT_EQ(kResultSuccess, paste());
  ASSERT_EQ(2, manager_.GetLayerCount());
  ASSERT_NE(nullptr, textAt(0));
  EXPECT_EQ(0, manager_.GetCurrentIndex());
  EXPECT_EQ(std::vector<std::string>{"layer added 0 4"}, canvas_.undoLog);

  // A locked layer takes nothing.
  manager_.GetLayer(0)->lockAll = 1;
  ASSERT_EQ(kResultSuccess, paste());
  EXPECT_EQ(2, manager_.GetLayerCount());
  EXPECT_EQ(1, UiCount(kMessageLayerLocked));
  SetGlobalBackbone(&backbone_);
  SetLayerKindFactory(nullptr);
}

// Hands the clipboard's canvas messages to a canvas, as the application's
// backbone does through the front document.
class CanvasBackbone : public vCCmdTarget {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override {
    if (canvas != nullptr && (message == kMessageRenderLayerImage || message == kMessageAddImageLayer)) {
      return canvas->HandleMessage(message, sender, low, high, set);
    }
    return kResultSuccess;
  }
  CCanvas* canvas = nullptr;
};

TEST(LayerClipboardThroughTheCanvas, ACopyTakesTheCanvassPictureAndAPastedBitmapBecomesALayer) {
  plat::headless::ResetClipboard();
  LayerStrings strings;
  CAppBase app;
  CWindowBase window;
  SetMainWindow(&window);
  ASSERT_EQ(kResultSuccess, BuildCodecTypeLists());
  CTN3Renderer renderer;
  SetProgramRenderer(&renderer);
  RecordingUIManager ui;
  SetGlobalUIManager(&ui);
  CanvasBackbone backbone;
  SetGlobalBackbone(&backbone);
  {
    CCanvas canvas;
    CProjectInfo project;
    project.width = 6;
    project.height = 4;
    ASSERT_EQ(kResultSuccess, canvas.SetUp(project));
    backbone.canvas = &canvas;
    Paint(AsPaintLayer(canvas.layerManager.GetLayer(0))->cells, 1, 1, Cell(0xFF102030));

    ASSERT_EQ(kResultSuccess, canvas.layerManager.CopyLayerToClipboard(0));
    Bytes dib;
    ASSERT_EQ(plat::ClipboardRead::kOk, plat::GetClipboardData(plat::kClipboardDibV5, dib));
    ASSERT_EQ(124u + 6 * 4 * 4, dib.size());
    // Rows bottom-up: cell (1, 1) is in the third stored row.
    EXPECT_NE(0u, Word(dib, 124 + 2 * 24 + 1 * 4) >> 24);
    EXPECT_EQ(0u, Word(dib, 124 + 2 * 24 + 3 * 4) >> 24) << "no paint, no paper";
    Bytes tiff;
    EXPECT_EQ(plat::ClipboardRead::kOk, plat::GetClipboardData(plat::kClipboardTiff, tiff));

    // Another program's bitmap: the canvas makes it a layer, the layer takes
    // the image (the leak checker watches).
    CImage picture(3, 2);
    for (int32_t y = 0; y < 2; ++y) {
      auto* row = reinterpret_cast<CPixel*>(picture.GetPixels() + static_cast<size_t>(y) * picture.GetRowBytes());
      for (int32_t x = 0; x < 3; ++x) row[x] = MakePixel(0xFF, 40 * x, 30 * y, 7);
    }
    plat::ClipboardItem item{plat::kClipboardDibV5, {}};
    ASSERT_EQ(kResultSuccess, BuildDibV5Block(&picture, item.bytes));
    ASSERT_TRUE(plat::SetClipboard({item}));
    ASSERT_EQ(kResultSuccess, canvas.layerManager.PasteFromClipboard());
    ASSERT_EQ(2, canvas.layerManager.GetLayerCount());
    EXPECT_EQ(1, canvas.GetCurrentLayerIndex());
    CLayer* pasted = AsPaintLayer(canvas.layerManager.GetLayer(1));
    ASSERT_NE(nullptr, pasted);
    EXPECT_EQ(MakePixel(0xFF, 80, 30, 7), Read(pasted->cells, 2, 1).colour);
    renderer.dynamicRenderer.Reset();
  }
  SetGlobalBackbone(nullptr);
  SetGlobalUIManager(nullptr);
  SetProgramRenderer(nullptr);
  SetMainWindow(nullptr);
  plat::headless::ResetClipboard();
}

}  // namespace
