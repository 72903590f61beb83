// The vector map events: a committed warp, written by the warp tool's
// services while the front document records and played back through the
// warp tool, and the fluid-flow map, which this program no longer records
// but still plays. Each event line fills a pending record; its map follows
// as a data block, and the record is handed on at the block's end.
//
//   WarpVector          Idx  Move  Swirl  Expand  BrushSize  Hardness
//                       VectorMapSize: (w, h)  Vector Map: {
//                       binary data lines (the warp tool's stored map)
//                           }    // End of vector map binary data.
//   NavierStokesVector  Idx  Force  Viscosity  BrushSize  BrushMode
//                       VectorMapSize  Vector Map: {  (8 bytes a cell)
#include <cmath>
#include <cstring>

#include "app/cells/tile_image.h"
#include "app/document/script_file.h"
#include "app/document/script_manager.h"
#include "app/tools/base/tool_base.h"
#include "framework/core/mem_file.h"

namespace {

using namespace script_msg;

constexpr const char16_t* kWarpMapBlock = u"Warp Vector Map";
constexpr const char16_t* kNavierStokesMapBlock = u"Navier Stokes Vector Map";
// The warp tool's stored map: width, height, the tile size twice, the tile
// count, a mark a tile, then each marked tile's 128 x 128 vectors.
constexpr int64_t kWarpMapHeadBytes = 20;
constexpr int32_t kWarpMapTileSide = 128;
constexpr int64_t kWarpMapTileBytes = int64_t{kWarpMapTileSide} * kWarpMapTileSide * 8;

// Held to the range; a value that is not a number becomes the low end.
float Held(float value, float low, float high) { return !(value >= low) ? low : value > high ? high : value; }
int32_t HeldInt(int32_t value, int32_t low, int32_t high) { return value < low ? low : value > high ? high : value; }

// The brush size a played map takes: 4..250, a value that is not a number 250.
float BrushSizeOf(float value) { return std::isnan(value) ? 250.0f : Held(value, 4.0f, 250.0f); }

int32_t Int32At(const uint8_t* bytes) {
  uint32_t value = 0;
  for (int32_t i = 3; i >= 0; --i) value = (value << 8) | bytes[i];
  return static_cast<int32_t>(value);
}

// Whether the bytes hold the warp tool's stored map of that size whole.
bool HoldsWarpMap(const uint8_t* bytes, int64_t count, int32_t width, int32_t height) {
  if (count < kWarpMapHeadBytes) return false;
  if (Int32At(bytes) != width || Int32At(bytes + 4) != height || Int32At(bytes + 8) != kWarpMapTileSide ||
      Int32At(bytes + 12) != kWarpMapTileSide)
    return false;
  const int32_t tiles = Int32At(bytes + 16);
  if (tiles != TileTableCount(width, height) || count < kWarpMapHeadBytes + tiles) return false;
  int64_t present = 0;
  for (int32_t i = 0; i < tiles; ++i) present += bytes[kWarpMapHeadBytes + i] != 0 ? 1 : 0;
  return count >= kWarpMapHeadBytes + tiles + present * kWarpMapTileBytes;
}

}  // namespace

// ---- writing ----

ResultCode CScriptManager::WriteWarpVector(const WarpVectorRecord& record) {
  vCString line;
  MakeEventPrefix(line);
  line += vCString(u"\tCommandID: WarpVector\tIdx: ") + vCString(static_cast<int>(record.layerIndex)) +
          vCString(u"\tMove: ") + vCString(record.move) + vCString(u"\tSwirl: ") + vCString(record.swirl) +
          vCString(u"\tExpand: ") + vCString(record.expand) + vCString(u"\tBrushSize: ") +
          vCString(record.brushSize) + vCString(u"\tHardness: ") + vCString(record.hardness) +
          vCString(u"\tVectorMapSize: (") + vCString(static_cast<int>(record.mapWidth)) + vCString(u", ") +
          vCString(static_cast<int>(record.mapHeight)) + vCString(u")\tVector Map: {");
  ResultCode code = WriteEventLine(line);
  if (code != kResultSuccess) return code;
  // The block is lent to the lines' stream, which only reads it.
  vCMemFile map(const_cast<CMemBlock*>(&record.vectorMap));
  code = WriteMemFileBinaryLines(&map);
  if (code != kResultSuccess) return code;
  return WriteEventLine(BinaryDataClosingLine(vCString(u"vector map")));
}

// ---- playback ----

namespace {

// The map's size from "VectorMapSize:", each side held to what a map holds.
void ReadMapSize(CScriptManager& manager, const vCString& text, int32_t* width, int32_t* height) {
  Point size;
  if (manager.FindKeyReadIntPoint(vCString(u"VectorMapSize:"), text, &size) == 0) return;
  *width = HeldInt(size.x, 0, kScriptVectorMapMaxSide);
  *height = HeldInt(size.y, 0, kScriptVectorMapMaxSide);
}

// The map's block after "Vector Map:"; without the key the record waits
// for the next event of its kind.
ResultCode OpenMapBlock(CScriptManager& manager, const vCString& text, const char16_t* name) {
  const int32_t opens = CScriptManager::FindFieldBlock(vCString(u"Vector Map:"), text);
  if (opens <= 0) return opens == 0 ? kResultSuccess : kResultBadParameter;
  return manager.OpenEventDataBlock(vCString(name));
}

}  // namespace

ResultCode CScriptManager::ReplayWarpVector(const vCString& text) {
  delete pending.warpMap;
  pending.warpMap = new WarpVectorRecord();
  WarpVectorRecord* record = pending.warpMap;
  if (record == nullptr) return kResultCreateFailed;
  float value = 0.0f;
  (void)FindKeyReadInteger(vCString(u"Idx:"), text, &record->layerIndex);
  if (FindKeyReadNumber(vCString(u"Move:"), text, &value) != 0) record->move = Held(value, 0.0f, 1.0f);
  if (FindKeyReadNumber(vCString(u"Swirl:"), text, &value) != 0) record->swirl = Held(value, -1.0f, 1.0f);
  if (FindKeyReadNumber(vCString(u"Expand:"), text, &value) != 0) record->expand = Held(value, -1.0f, 1.0f);
  if (FindKeyReadNumber(vCString(u"BrushSize:"), text, &value) != 0) record->brushSize = BrushSizeOf(value);
  if (FindKeyReadNumber(vCString(u"Hardness:"), text, &value) != 0) record->hardness = Held(value, 0.0f, 1.0f);
  ReadMapSize(*this, text, &record->mapWidth, &record->mapHeight);
  return OpenMapBlock(*this, text, kWarpMapBlock);
}

ResultCode CScriptManager::ReplayNavierStokesVector(const vCString& text) {
  delete pending.vectorMap;
  pending.vectorMap = new ScriptVectorMapRecord();
  ScriptVectorMapRecord* record = pending.vectorMap;
  if (record == nullptr) return kResultCreateFailed;
  float value = 0.0f;
  int32_t mode = 0;
  (void)FindKeyReadInteger(vCString(u"Idx:"), text, &record->layerIndex);
  if (FindKeyReadNumber(vCString(u"Force:"), text, &value) != 0) record->force = Held(value, 0.0f, 1.0f);
  if (FindKeyReadNumber(vCString(u"Viscosity:"), text, &value) != 0) record->viscosity = Held(value, 0.0f, 1.0f);
  if (FindKeyReadNumber(vCString(u"BrushSize:"), text, &value) != 0) record->brushSize = BrushSizeOf(value);
  if (FindKeyReadInteger(vCString(u"BrushMode:"), text, &mode) != 0) record->brushMode = HeldInt(mode, 0, 6);
  ReadMapSize(*this, text, &record->width, &record->height);
  return OpenMapBlock(*this, text, kNavierStokesMapBlock);
}

ResultCode CScriptManager::UseVectorMap(int32_t warp) {
  const int32_t count = dataBytes.count;
  if (warp == 0) {
    ScriptVectorMapRecord* record = pending.vectorMap;
    if (record == nullptr) return kResultBadParameter;
    if (record->bytes.SetCount(count) != kResultSuccess) return kResultOutOfMemory;
    if (count > 0) std::memcpy(record->bytes.data, dataBytes.data, static_cast<size_t>(count));
    const int64_t cells = count / 8;
    if (record->width == 0 && record->height == 0) {
      const auto side = static_cast<int32_t>(std::sqrt(static_cast<double>(cells)));
      record->width = side;
      record->height = side;
    }
    // A side of 0 or less holds no map; the product of two sides is taken in
    // 64 bits, where it cannot wrap.
    if (record->width <= 0 || record->height <= 0 ||
        cells < static_cast<int64_t>(record->width) * static_cast<int64_t>(record->height))
      return kResultBadParameter;
    const ResultCode sent = ApplyNavierStokesForScript(record);
    delete record;
    pending.vectorMap = nullptr;
    return sent;
  }
  WarpVectorRecord* record = pending.warpMap;
  if (record == nullptr) return kResultBadParameter;
  if (record->mapWidth <= 0 || record->mapHeight <= 0) return kResultOutOfMemory;
  if (!HoldsWarpMap(dataBytes.data, count, record->mapWidth, record->mapHeight)) return kResultBadParameter;
  if (!record->vectorMap.SetSize(count, 0)) return kResultOutOfMemory;
  std::memcpy(record->vectorMap.data, dataBytes.data, static_cast<size_t>(count));
  const ResultCode code = ApplyWarpForScript(record);
  // A refused map stays pending until the next event of its kind.
  if (code != kResultSuccess) return code;
  delete record;
  pending.warpMap = nullptr;
  return kResultSuccess;
}

ResultCode CScriptManager::ApplyWarpForScript(WarpVectorRecord* record) {
  auto currentTool = [this]() {
    CToolBase* tool = nullptr;
    const int64_t param = ParamFromPointer(&tool);
    (void)SendToBackbone(kCurrentTool, this, ParamLow(param), ParamHigh(param));
    return tool;
  };
  CToolBase* before = currentTool();
  (void)SendToBackboneFlagged(kSelectTool, this, kToolWarp, 0);
  (void)SendToBackboneFlagged(kPreviousTool, this, before != nullptr ? before->toolId : -1, 0);
  CToolBase* warpTool = currentTool();
  if (warpTool == nullptr || warpTool->toolId != kToolWarp) return kResultSuccess;
  const int64_t param = ParamFromPointer(record);
  return warpTool->HandleMessage(kMessageWarpApplyRecord, this, ParamLow(param), ParamHigh(param), 1);
}

ResultCode CScriptManager::ApplyNavierStokesForScript(ScriptVectorMapRecord* record) {
  const int64_t param = ParamFromPointer(record);
  return SendToBackboneFlagged(kVectorMap, this, ParamLow(param), ParamHigh(param));
}
