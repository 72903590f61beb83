#pragma once
// For the tests of the built program that read back a painting it saved:
// its layers read into a canvas of the test's, the painting a session's end
// keeps, and the paint they hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/cells/paint_cell_nav.h"
#include "app/document/document.h"
#include "app/document/painting_file.h"
#include "app/layers/paint_layer.h"
#include "app/layers/placed_sticker.h"
#include "app/layers/project_info.h"
#include "app/layers/sticker_layer.h"
#include "framework/core/file_stream.h"
#include "framework/core/path.h"
#include "platform/testing/temp_folder.h"

namespace program_test {

// The records of the open painting file, from its start, read into the
// canvas (already set up at the painting's size). The description record,
// which only a document's canvas applies, is passed over.
inline void ReadSavedLayers(vCFile& file, CCanvas* canvas) {
  if (file.Seek(0) != kResultSuccess) {
    ADD_FAILURE() << "the painting file seeks";
    return;
  }
  vCString line;
  int32_t version = 0;
  EXPECT_EQ(file.ReadLine8(line), kResultSuccess);
  EXPECT_EQ(file.ReadLine8(line), kResultSuccess);
  EXPECT_EQ(file.ReadInt32(version), kResultSuccess);
  CProjectInfo ignored;
  while (file.IsAtEnd() == 0) {
    const int64_t start = file.GetPosition();
    uint32_t tag = 0;
    int64_t size = 0;
    if (file.ReadUInt32(tag) != kResultSuccess || file.ReadInt64(size) != kResultSuccess) break;
    if (tag != painting_tag::kTagPaintingDescription) {
      EXPECT_EQ(ReadPaintingRecords(&file, tag, size, &ignored, canvas, nullptr), kResultSuccess) << tag;
    }
    if (file.Seek(start + 12 + size) != kResultSuccess) break;
  }
}

// The painting the program keeps at a session's end in the data home below
// root, read whole into the document, whose canvas is made here. The image
// codecs must be built (BuildCodecTypeLists) for the pictures it keeps.
inline void ReadKeptPainting(const std::filesystem::path& root, CDocument* document) {
  const std::filesystem::path kept = root / "data" / "Vantrel Design" / "Tintora" / "TNRestart.ptg";
  ASSERT_TRUE(std::filesystem::exists(kept)) << kept;
  ASSERT_EQ(document->CreateCanvas(), kResultSuccess);
  CProjectInfo description;
  vCFRef ref(vCString(tintora_test::ProgramPath(kept.string()).c_str()));
  vCFile file;
  ASSERT_EQ(file.Open(&ref, kFileAccessRead), kResultSuccess);
  ASSERT_EQ(ReadPaintingStream(&file, vCString(), file.GetLength(), &description, document->canvas), kResultSuccess);
}

// The summed alpha of the first layer's cells above and below the row; false
// when the canvas has no paint layer first.
struct PaintAboveAndBelow {
  int64_t above = 0;
  int64_t below = 0;
};
inline bool SumPaintAboveAndBelow(CCanvas& canvas, int32_t split_row, PaintAboveAndBelow* paint) {
  CLayer* layer = AsPaintLayer(canvas.layerManager.GetLayer(0));
  if (layer == nullptr) return false;
  CPaintCellNav nav(layer->GetCells());
  for (int32_t y = 0; y < nav.GetHeight(); ++y) {
    nav.BeginRow(y, 0);
    for (int32_t x = 0; x < nav.GetWidth(); ++x) {
      const CPaintCell* cell = nav.Next();
      if (cell == nullptr) continue;
      (y < split_row ? paint->above : paint->below) += static_cast<int64_t>(cell->colour >> 24);
    }
  }
  return true;
}

// A layer of a painting file the program saved: its name, opacity and
// blend mode, and every cell of a layer that holds cells (paint, text and
// sticker layers), row by row: colour, then relief, gloss and metal as one
// word.
struct SavedLayer {
  std::u16string name;
  float opacity = 0.0f;
  int32_t blendMode = 0;
  bool paint = false;  // a paint layer's kind
  int32_t width = 0;   // of its cells
  int32_t height = 0;
  std::vector<uint32_t> colour;
  std::vector<uint32_t> surface;
  // A sticker layer's placed stickers (the cells of a layer read without
  // the sticker library hold none of them): where each lies, and the rest of
  // its placement as bytes.
  struct Sticker {
    float x = 0.0f;
    float y = 0.0f;
    std::vector<uint8_t> placement;
  };
  std::vector<Sticker> stickers;
};
// Width and height -1 when the file cannot be read.
struct SavedPainting {
  int32_t width = -1;
  int32_t height = -1;
  std::vector<SavedLayer> layers;  // bottom first
};
inline SavedPainting ReadSavedPainting(const std::filesystem::path& path) {
  SavedPainting painting;
  vCFRef ref(vCString(tintora_test::ProgramPath(path.string()).c_str()));
  vCFile file;
  if (file.Open(&ref, kFileAccessRead) != kResultSuccess) return painting;
  CProjectInfo description;
  if (ReadPaintingStream(&file, vCString(u"saved"), file.GetLength(), &description, nullptr) != kResultSuccess)
    return painting;
  CCanvas canvas;
  CProjectInfo project(description.width, description.height, vCString(u"Read"), vCString(), nullptr);
  if (canvas.SetUp(project) != kResultSuccess) return painting;
  ReadSavedLayers(file, &canvas);
  painting.width = description.width;
  painting.height = description.height;
  for (int32_t i = 0; i < canvas.layerManager.GetLayerCount(); ++i) {
    CLayerBase* base = canvas.layerManager.GetLayer(i);
    SavedLayer layer;
    layer.name = base->name.c_str();
    layer.opacity = base->opacity;
    layer.blendMode = static_cast<int32_t>(base->blendMode);
    layer.paint = AsPaintLayer(base) != nullptr;
    if (auto* cells = dynamic_cast<CLayer*>(base)) {
      CPaintCellNav nav(cells->GetCells());
      layer.width = nav.GetWidth();
      layer.height = nav.GetHeight();
      for (int32_t y = 0; y < nav.GetHeight(); ++y) {
        nav.BeginRow(y, 0);
        for (int32_t x = 0; x < nav.GetWidth(); ++x) {
          const CPaintCell* cell = nav.Next();
          layer.colour.push_back(cell != nullptr ? cell->colour : 0u);
          layer.surface.push_back(cell != nullptr ? cell->GetSecondWord() : 0u);
        }
      }
    }
    if (auto* stickers = dynamic_cast<CStickerLayer*>(base)) {
      for (int32_t k = 0; k < stickers->GetPlacedCount(); ++k) {
        const StickerPlacement& placed = stickers->GetPlacedSticker(k)->placement;
        SavedLayer::Sticker sticker{placed.positionX, placed.positionY, std::vector<uint8_t>(kStickerPlacementBytes)};
        EncodeStickerPlacement(placed, nullptr, sticker.placement.data());
        // The position's eight bytes after the GUID left out.
        std::fill_n(sticker.placement.begin() + kStickerGuidBytes, 8, uint8_t{0});
        layer.stickers.push_back(std::move(sticker));
      }
    }
    painting.layers.push_back(std::move(layer));
  }
  return painting;
}

// Every cell of the first layer of a painting file the program saved, row
// by row: colour, then relief, gloss and metal as one word. Width and
// height -1 when the file cannot be read or holds no paint layer first.
struct SavedCells {
  int32_t width = -1;
  int32_t height = -1;
  std::vector<uint32_t> colour;
  std::vector<uint32_t> surface;
};
inline SavedCells ReadSavedCells(const std::filesystem::path& path) {
  SavedCells cells;
  SavedPainting painting = ReadSavedPainting(path);
  if (painting.layers.empty() || !painting.layers[0].paint) return cells;
  cells.width = painting.layers[0].width;
  cells.height = painting.layers[0].height;
  cells.colour = std::move(painting.layers[0].colour);
  cells.surface = std::move(painting.layers[0].surface);
  return cells;
}

}  // namespace program_test
