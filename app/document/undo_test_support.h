#pragma once
// For the undo tests: a front document with a real canvas and layers, the
// document services that route the canvas's and the layer model's undo
// slots to its undo manager, a backbone that names a scratch folder of the
// test's own, and helpers that paint cells, run layer messages and take the
// whole painting's state for comparison. Only tests include this.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/cells/paint_cell_nav.h"
#include "app/cells/undo_temp_files.h"
#include "app/document/document.h"
#include "app/document/document_manager.h"
#include "app/document/document_services.h"
#include "app/document/document_test_support.h"
#include "app/document/undo_manager.h"
#include "app/layers/layer_manager.h"
#include "app/layers/paint_layer.h"
#include "framework/core/folder_ref.h"
#include "platform/testing/temp_folder.h"

namespace undo_test {

// Names the scratch folder and answers the layers' question whether a grain
// image is alive; logs everything else.
class Backbone : public document_test::Receiver {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override {
    if (message == kMessageGetTempFolder && set == 0) {
      if (!folder.empty()) PointerFromParam<vCFolderRef>(low, high)->SetPathText(vCString(folder.c_str()));
      return kResultSuccess;
    }
    if (message == kMessageGetTempFolder && set != 0) {
      folder.clear();
      return kResultSuccess;
    }
    if (message == kMessageIsLiveGrainImage && canvas != nullptr) {
      return canvas->layerManager.HandleMessage(message, sender, low, high, set);
    }
    return Receiver::HandleMessage(message, sender, low, high, set);
  }
  std::u16string folder;
  CCanvas* canvas = nullptr;
};

// One painted cell value.
inline CPaintCell Cell(uint32_t colour, uint16_t height = 0, uint8_t gloss = 0, uint8_t metal = 0) {
  CPaintCell cell{};
  cell.colour = colour;
  cell.height = height;
  cell.gloss = gloss;
  cell.metal = metal;
  return cell;
}

// Writes the cell into every cell of the rectangle (clipped to the layer).
inline void PaintRect(CLayer* layer, Rect rect, CPaintCell cell) {
  layer->PageIn();
  CPaintCellMap& map = layer->cells;
  const Rect bounds = map.GetBounds();
  rect = ClipRectToRect(rect, bounds);
  for (int32_t y = rect.top; y < rect.bottom; ++y) {
    for (int32_t x = rect.left; x < rect.right; ++x) {
      CPaintCellMap::CPaintCellTile* tile = map.GetTileLocked(TileIndexOf(x, y, map.GetTileColumns()), 0);
      tile->GetCells()[(y & kTileMask) * kTileSize + (x & kTileMask)] = cell;
    }
  }
}

inline CPaintCell CellAt(CLayer* layer, int32_t x, int32_t y) {
  CPaintCellMap& map = layer->cells;
  CPaintCellMap::CPaintCellTile* tile = map.GetTile(TileIndexOf(x, y, map.GetTileColumns()), 1);
  if (tile == nullptr) return CPaintCell{};
  return tile->GetCells()[(y & kTileMask) * kTileSize + (x & kTileMask)];
}

// What a layer shows: its kind, its display properties and every cell. The
// untouched mark is left out: layer records do not keep it, and the tests of
// the records that do check it apart.
struct LayerState {
  int32_t type = 0;
  std::u16string name;
  float opacity = 0.0f;
  int32_t visible = 0;
  int32_t blendMode = 0;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint64_t> cells;
  bool operator==(const LayerState&) const = default;
};

struct PaintingState {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<LayerState> layers;
  bool operator==(const PaintingState&) const = default;
};

// Where two states differ first, for failure messages.
inline std::string Difference(const PaintingState& a, const PaintingState& b) {
  if (a.width != b.width || a.height != b.height) return "size";
  if (a.layers.size() != b.layers.size()) return "layer count " + std::to_string(a.layers.size()) + " " +
                                                 std::to_string(b.layers.size());
  for (size_t i = 0; i < a.layers.size(); ++i) {
    const LayerState& x = a.layers[i];
    const LayerState& y = b.layers[i];
    const std::string at = "layer " + std::to_string(i) + ": ";
    if (x.type != y.type) return at + "type " + std::to_string(x.type) + " " + std::to_string(y.type);
    if (x.name != y.name) return at + "name";
    if (x.opacity != y.opacity) return at + "opacity";
    if (x.visible != y.visible) return at + "visible";
    if (x.blendMode != y.blendMode) return at + "blend mode";
    if (x.width != y.width || x.height != y.height) return at + "size";
    if (x.cells.size() != y.cells.size()) return at + "cell count";
    for (size_t c = 0; c < x.cells.size(); ++c) {
      if (x.cells[c] != y.cells[c]) {
        return at + "cell " + std::to_string(c % static_cast<size_t>(x.width)) + "," +
               std::to_string(c / static_cast<size_t>(x.width));
      }
    }
  }
  return "none";
}

inline PaintingState StateOf(CCanvas& canvas) {
  PaintingState state;
  state.width = canvas.width;
  state.height = canvas.height;
  CLayerManager& manager = canvas.layerManager;
  for (int32_t i = 0; i < manager.GetLayerCount(); ++i) {
    CLayerBase* layer = manager.GetLayer(i);
    LayerState s;
    s.type = layer->layerType;
    s.name = layer->name.c_str();
    s.opacity = layer->opacity;
    s.visible = layer->visible;
    s.blendMode = layer->blendMode;
    s.width = layer->GetWidth();
    s.height = layer->GetHeight();
    if (CLayer* paint = AsPaintLayer(layer)) {
      paint->PageIn();
      const Rect bounds = paint->cells.GetBounds();
      s.cells.reserve(static_cast<size_t>(bounds.right) * bounds.bottom);
      for (int32_t y = 0; y < bounds.bottom; ++y) {
        for (int32_t x = 0; x < bounds.right; ++x) {
          const CPaintCell c = CellAt(paint, x, y);
          uint64_t word = 0;
          std::memcpy(&word, &c, sizeof word);
          s.cells.push_back(word);
        }
      }
    }
    state.layers.push_back(std::move(s));
  }
  return state;
}

// A front document of the size with its undo manager open, the document
// services registered and the scratch folder under a folder of the test's.
class UndoFixture : public ::testing::Test {
 protected:
  explicit UndoFixture(int32_t width = 100, int32_t height = 70) : width_(width), height_(height) {}

  void SetUp() override {
    ASSERT_FALSE(folder_.root().empty());
    std::filesystem::create_directory(folder_.root() / "scratch");
    backbone.folder = tintora_test::ProgramPath((folder_.root() / "scratch").string());
    SetGlobalUIManager(&ui);
    SetGlobalBackbone(&backbone);
    ResetUndoTempNamingForTesting();
    ASSERT_EQ(kResultSuccess, documents.NewDocument());
    document = documents.GetFrontDocument();
    canvas = document->canvas;
    backbone.canvas = canvas;
    ASSERT_EQ(kResultSuccess, canvas->SetUp(CProjectInfo(width_, height_, vCString(), vCString(), nullptr)));
    document->projectInfo.width = width_;
    document->projectInfo.height = height_;
    // The first layer as painted on: strokes in the tests go straight to it.
    layers().GetLayer(0)->autoAdded = 0;
    ASSERT_EQ(kResultSuccess, undo().Reset(width_, height_, canvas));
    ui.log.clear();
    backbone.log.clear();
  }
  void TearDown() override {
    SetGlobalUIManager(nullptr);
    SetGlobalBackbone(nullptr);
    ResetUndoTempNamingForTesting();
  }

  CKDWUndoManager& undo() { return document->undoManager; }
  CLayerManager& layers() { return canvas->layerManager; }
  CLayer* Paint(int32_t index) { return AsPaintLayer(layers().GetLayer(index)); }
  std::filesystem::path Scratch() const { return folder_.root() / "scratch"; }
  // The files of the scratch folder.
  int32_t FileCount() const {
    int32_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Scratch())) n += entry.is_regular_file() ? 1 : 0;
    return n;
  }

  // A stroke on the current layer: the rectangle's blocks are staged, then
  // painted, then committed.
  void Stroke(Rect rect, CPaintCell cell) {
    ASSERT_EQ(kResultSuccess, canvas->BeginLayerSnapshot(0));
    canvas->SnapshotRegion(rect);
    PaintRect(AsPaintLayer(canvas->GetCurrentLayer()), rect, cell);
    canvas->CommitLayerSnapshot();
  }
  // A layer message with an index in the low word.
  ResultCode Message(uint32_t message, int32_t low, int32_t high = 0) {
    return layers().HandleMessage(message, nullptr, low, high, 1);
  }
  template <typename T>
  ResultCode Message(uint32_t message, T* record, int32_t set = 1) {
    const int64_t param = ParamFromPointer(record);
    return layers().HandleMessage(message, nullptr, ParamLow(param), ParamHigh(param), set);
  }
  void Undo() { undo().ApplyRecords(1); }
  void Redo() { undo().ApplyRecords(0); }
  int32_t UndoAll() {
    int32_t steps = 0;
    while (undo().CanUndo() != 0 && steps < 10000) {
      Undo();
      ++steps;
    }
    return steps;
  }
  int32_t RedoAll() {
    int32_t steps = 0;
    while (undo().CanRedo() != 0 && steps < 10000) {
      Redo();
      ++steps;
    }
    return steps;
  }

  tintora_test::TempFolder folder_{"undo"};
  document_test::Receiver ui;
  Backbone backbone;
  CDocumentManager documents;
  CDocumentServices services{&documents};
  CDocument* document = nullptr;
  CCanvas* canvas = nullptr;
  int32_t width_;
  int32_t height_;
};

}  // namespace undo_test
