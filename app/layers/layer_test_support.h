#pragma once
// Test support for the layer model: a canvas of a given size, a backbone that
// answers the front-document questions and the layer messages the way the
// application's does, and the application strings of the automatic names.
// Only tests include this.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "app/layers/layer_manager.h"
#include "app/layers/layer_services.h"
#include "framework/core/cmd_target.h"
#include "framework/core/mem_file.h"
#include "framework/core/stream.h"
#include "framework/core/string_table.h"
#include "framework/core/string_table_test_support.h"
#include "framework/imaging/image.h"

namespace layer_test {

class FakeCanvas : public CLayerManagerCanvas {
 public:
  FakeCanvas(int32_t w, int32_t h) : width(w), height(h) {}
  ~FakeCanvas() {
    if (scratch != nullptr) scratch->destroy(1);
  }
  FakeCanvas(const FakeCanvas&) = delete;
  FakeCanvas& operator=(const FakeCanvas&) = delete;
  float GetGlobalAngle() override { return globalAngle; }
  void SetGlobalAngle(float turns) override { globalAngle = turns; }
  int32_t AreEffectsSuspended() override { return effectsSuspended; }
  // With a fixed side the scratch image never grows past it.
  CImage* EnsureEffectScratchImage(int32_t w, int32_t h) override {
    if (fixedScratchSide > 0) {
      if (scratch == nullptr) scratch = new CImage(fixedScratchSide, fixedScratchSide);
      return scratch;
    }
    return GrowEffectScratchImage(&scratch, w, h, width, height) == kResultSuccess ? scratch : nullptr;
  }
  void AddDirtySpan(int32_t, int32_t, int32_t) override { ++dirtySpans; }
  void AddDirtyRows(int32_t r0, int32_t r1) override { dirtyRows.push_back({r0, r1}); }
  void AddDirtyColumns(int32_t c0, int32_t c1) override { dirtyColumns.push_back({c0, c1}); }
  // Each render asked for: its rectangle and whether the window is to show it at once.
  ResultCode RenderRect(const Rect& rect, int32_t flag) override {
    renders.push_back({rect, flag});
    return kResultSuccess;
  }
  // What the canvas is asked to keep for undo, one line a call: a layer
  // snapshot's type and the current index, each sticker element's record
  // type, index and first placement byte, a replaced added layer.
  ResultCode BeginLayerSnapshot(int32_t type) override {
    undoLog.push_back("snapshot " + std::to_string(type) + " of " +
                      std::to_string(manager != nullptr ? manager->GetCurrentIndex() : -1));
    return kResultSuccess;
  }
  ResultCode CommitLayerSnapshot() override {
    undoLog.push_back("commit");
    return kResultSuccess;
  }
  void RecordStickerElement(int32_t type, CLayerBase*, int32_t kind, const void* placement) override {
    undoLog.push_back("sticker " + std::to_string(type) + " " + std::to_string(kind) + " " +
                      std::to_string(*static_cast<const uint8_t*>(placement)));
  }
  ResultCode RecordLayerAddedUndo(int32_t index, int32_t type) override {
    undoLog.push_back("layer added " + std::to_string(index) + " " + std::to_string(type));
    return kResultSuccess;
  }
  void RefreshView() override { ++refreshes; }
  int32_t GetCanvasWidth() override { return width; }
  int32_t GetCanvasHeight() override { return height; }
  int32_t GetCanvasFlag() override { return flag; }
  void SetCanvasFlag(int32_t value) override { flag = value; }
  CImage16* GetActiveSelectionMask() override { return mask; }
  CLayerManager* GetLayerManager() override { return manager; }

  int32_t width;
  int32_t height;
  int32_t flag = 0;
  CImage16* mask = nullptr;
  CLayerManager* manager = nullptr;
  float globalAngle = 0.375f;
  int32_t effectsSuspended = 0;
  int32_t fixedScratchSide = 0;
  CImage* scratch = nullptr;
  int32_t dirtySpans = 0;
  struct Render {
    Rect rect;
    int32_t flag;
  };
  std::vector<Render> renders;
  std::vector<Point> dirtyRows;     // (first, last) of each call
  std::vector<Point> dirtyColumns;  // (first, last) of each call
  int32_t refreshes = 0;
  std::vector<std::string> undoLog;
};

// Answers as the application's backbone does for the layer model: the front
// canvas, the document paper, the live grain images, and the set-current
// message handed on to the canvas's layer manager.
class FakeBackbone : public vCCmdTarget, public CFrontDocumentLayerServices {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override {
    messages.push_back(message);
    switch (message) {
      case kMessageSetCurrentLayer:
        if (canvas != nullptr && canvas->manager != nullptr) {
          canvas->manager->SetCurrentLayer(*PointerFromParam<int32_t>(low, high));
        }
        return kResultSuccess;
      case kMessagePaperSettings:
        if (set == 0) {
          auto* record = reinterpret_cast<PaperSettings*>(sender);
          record->colour = paper.colour;
          record->opacity = paper.opacity;
          record->scale = paper.scale;
          record->depth = paper.depth;
          record->shine = paper.shine;
          record->reflect = paper.reflect;
          record->grainImage = paper.grainImage;
        }
        return kResultSuccess;
      case kMessageIsLiveGrainImage:
        // Only the address is compared.
        *PointerFromParam<int32_t>(low, high) =
            liveImages.count(reinterpret_cast<intptr_t>(sender)) != 0 ? 1 : 0;
        return kResultSuccess;
      default: return kResultSuccess;
    }
  }
  CLayerManagerCanvas* GetActiveCanvas() override { return canvas; }
  CLayerUndoRecorder* GetFrontUndoManager() override { return undo; }
  int32_t FillPerspectivePlane(CLayer*, CImNav16*, PerspectiveBlock* block) override {
    if (!perspective) return 0;
    *block = perspectiveBlock;
    return 1;
  }
  void ReleaseTransformOverlayFor(CLayer*) override {}
  ResultCode RecordLayerEffectsScript(CLayerEffectManager* effects, int32_t layerIndex,
                                      int32_t globalAngleChanged) override {
    scriptedEffects.push_back({effects, layerIndex, globalAngleChanged});
    return kResultSuccess;
  }
  struct ScriptedEffects {
    CLayerEffectManager* effects;
    int32_t layerIndex;
    int32_t globalAngleChanged;
  };
  std::vector<ScriptedEffects> scriptedEffects;

  FakeCanvas* canvas = nullptr;
  CLayerUndoRecorder* undo = nullptr;
  PaperSettings paper;
  std::set<intptr_t> liveImages;
  bool perspective = false;
  PerspectiveBlock perspectiveBlock;
  std::vector<uint32_t> messages;
};

// Receives what the layer model tells the UI manager.
class RecordingUIManager : public vCCmdTarget {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t, int32_t) override {
    messages.emplace_back(message, low);
    return kResultSuccess;
  }
  std::vector<std::pair<uint32_t, int32_t>> messages;
};

// The global string table with the base words of new layers and groups and
// the copy word; the previous table comes back when it goes.
class LayerStrings {
 public:
  LayerStrings() {
    previous_ = GetGlobalStringTable();
    EXPECT_EQ(kResultSuccess, core_test::LoadTestStrings(table_, {{kStringNewLayerName, u"Layer"},
                                                                  {kStringNewGroupName, u"Group"},
                                                                  {kStringCopyWord, u"Copy"}}));
    SetGlobalStringTable(&table_);
  }
  ~LayerStrings() { SetGlobalStringTable(previous_); }
  LayerStrings(const LayerStrings&) = delete;
  LayerStrings& operator=(const LayerStrings&) = delete;

 private:
  vCStringTable table_;
  vCStringTable* previous_ = nullptr;
};

// The bytes of a memory stream.
inline std::vector<uint8_t> Bytes(vCMemFile& file) {
  const CMemBlock* block = file.GetBlock();
  if (block == nullptr || block->data == nullptr) return {};
  return std::vector<uint8_t>(block->data, block->data + file.GetLength());
}

inline std::string Text(const vCString& text) {
  std::string out;
  for (int32_t i = 0; i < text.GetLength(); ++i) out.push_back(static_cast<char>(text[i]));
  return out;
}

// Hand-built chunk lists, little-endian.
struct ChunkBytes {
  std::vector<uint8_t> bytes;
  ChunkBytes& U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  ChunkBytes& U64(uint64_t v) {
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  ChunkBytes& F32(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return U32(v);
  }
  ChunkBytes& Raw(const std::vector<uint8_t>& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return *this;
  }
  ChunkBytes& Chunk(uint32_t tag, const std::vector<uint8_t>& payload) {
    U32(tag).U64(payload.size());
    return Raw(payload);
  }
  ChunkBytes& Int32Chunk(uint32_t tag, int32_t value) {
    return Chunk(tag, ChunkBytes().U32(static_cast<uint32_t>(value)).bytes);
  }
  ChunkBytes& FloatChunk(uint32_t tag, float value) { return Chunk(tag, ChunkBytes().F32(value).bytes); }
};

// A memory stream holding the bytes, positioned at its start.
inline void Load(vCMemFile& file, const std::vector<uint8_t>& bytes) {
  if (!bytes.empty()) file.WriteRaw(bytes.data(), static_cast<int32_t>(bytes.size()));
  file.Rewind();
}

}  // namespace layer_test
