#pragma once
// The little-endian 32-bit fields of undo headers, elements and the warp
// record's fields, for the undo manager's own files.
#include <bit>
#include <cstdint>

#include "app/tools/warp/warp_tool.h"

inline void UndoStore32(uint8_t* out, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  out[0] = static_cast<uint8_t>(v);
  out[1] = static_cast<uint8_t>(v >> 8);
  out[2] = static_cast<uint8_t>(v >> 16);
  out[3] = static_cast<uint8_t>(v >> 24);
}

inline int32_t UndoLoad32(const uint8_t* in) {
  return static_cast<int32_t>(static_cast<uint32_t>(in[0]) | (static_cast<uint32_t>(in[1]) << 8) |
                              (static_cast<uint32_t>(in[2]) << 16) | (static_cast<uint32_t>(in[3]) << 24));
}

// A warp record's fields in a type-25 record: layer index, kind, move,
// swirl, expand, hardness, brush size, map width and height, and the 32-bit
// place of the vector map, which is kept as 0.
inline constexpr int32_t kUndoWarpRecordBytes = 40;

inline void WriteWarpFields(const WarpVectorRecord& warp, uint8_t* out) {
  UndoStore32(out, warp.layerIndex);
  UndoStore32(out + 4, warp.kind);
  UndoStore32(out + 8, std::bit_cast<int32_t>(warp.move));
  UndoStore32(out + 12, std::bit_cast<int32_t>(warp.swirl));
  UndoStore32(out + 16, std::bit_cast<int32_t>(warp.expand));
  UndoStore32(out + 20, std::bit_cast<int32_t>(warp.hardness));
  UndoStore32(out + 24, std::bit_cast<int32_t>(warp.brushSize));
  UndoStore32(out + 28, warp.mapWidth);
  UndoStore32(out + 32, warp.mapHeight);
  UndoStore32(out + 36, 0);
}

inline void ReadWarpFields(const uint8_t* in, WarpVectorRecord* warp) {
  warp->layerIndex = UndoLoad32(in);
  warp->kind = UndoLoad32(in + 4);
  warp->move = std::bit_cast<float>(UndoLoad32(in + 8));
  warp->swirl = std::bit_cast<float>(UndoLoad32(in + 12));
  warp->expand = std::bit_cast<float>(UndoLoad32(in + 16));
  warp->hardness = std::bit_cast<float>(UndoLoad32(in + 20));
  warp->brushSize = std::bit_cast<float>(UndoLoad32(in + 24));
  warp->mapWidth = UndoLoad32(in + 28);
  warp->mapHeight = UndoLoad32(in + 32);
}
