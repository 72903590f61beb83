#pragma once
// For the PSD import and export tests: a canvas with the program's renderer,
// a backbone that sets the painting up from the description and keeps its
// resolution, and a UI manager that records what it is told.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/canvas/renderer.h"
#include "app/cells/paint_cell_nav.h"
#include "app/layers/paint_layer.h"
#include "framework/core/cmd_target.h"
#include "framework/core/mem_file.h"
#include "framework/imaging/image_codec.h"
#include "framework/imaging/pixel_navigator.h"

namespace psd_document_test {

class PaintingBackbone : public vCCmdTarget {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t set) override {
    messages.push_back(message);
    if (message == 0xFF000002 && canvas != nullptr) {
      ++setUps;
      return canvas->SetUp(*PointerFromParam<CProjectInfo>(low, high));
    }
    if (message == 0xFF001082) {
      float* value = PointerFromParam<float>(low, high);
      if (set != 0) {
        resolution = *value;
      } else {
        *value = resolution;
      }
      return resolutionAnswer;
    }
    return kResultSuccess;
  }
  CCanvas* canvas = nullptr;
  float resolution = 72.0f;
  ResultCode resolutionAnswer = kResultSuccess;
  int32_t setUps = 0;
  std::vector<uint32_t> messages;
};

class RecordingUIManager : public vCCmdTarget {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t, int32_t, int32_t) override {
    messages.push_back(message);
    return kResultSuccess;
  }
  std::vector<uint32_t> messages;
};

class PsdDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(kResultSuccess, BuildCodecTypeLists());
    backbone.canvas = &canvas;
    SetGlobalBackbone(&backbone);
    SetGlobalUIManager(&ui);
    SetProgramRenderer(&renderer);
  }
  void TearDown() override {
    SetProgramRenderer(nullptr);
    SetGlobalBackbone(nullptr);
    SetGlobalUIManager(nullptr);
    ClearCodecTypeLists();
  }
  // A new painting of the size with its one blank layer.
  void NewPainting(int32_t w, int32_t h) {
    CProjectInfo project;
    project.width = w;
    project.height = h;
    ASSERT_EQ(kResultSuccess, canvas.SetUp(project));
  }
  CLayerManager& Layers() { return canvas.layerManager; }
  CLayer* Paint(int32_t index) { return AsPaintLayer(Layers().GetLayer(index)); }
  // The cell of a layer, empty in a missing tile; a paged-out layer comes
  // in for the look and goes out again.
  CPaintCell CellAt(int32_t index, int32_t x, int32_t y) {
    CPaintCellNav nav(Paint(index)->GetCells());
    nav.BeginRow(y, x);
    const CPaintCell* cell = nav.Next();
    return cell != nullptr ? *cell : CPaintCell{0, 0, 0, 0};
  }
  // Every cell's colour of a layer, 0 in missing tiles.
  void LayerColours(int32_t index, CImage* out) {
    CPaintCellMap* map = Paint(index)->GetCells();
    ASSERT_EQ(kResultSuccess, out->Resize(map->GetBounds().right, map->GetBounds().bottom));
    CPaintCellNav nav(map);
    CImNav pixels(out);
    ASSERT_EQ(kResultSuccess, nav.CopyToImage(&pixels));
  }
  static void Fill(vCMemFile& file, const std::vector<uint8_t>& bytes) {
    if (!bytes.empty()) file.WriteRaw(bytes.data(), static_cast<int32_t>(bytes.size()));
    file.Seek(0);
  }

  CCanvas canvas;
  CTN3Renderer renderer;
  PaintingBackbone backbone;
  RecordingUIManager ui;
};

}  // namespace psd_document_test
