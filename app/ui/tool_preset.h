#pragma once
// CTN3ToolPreset: one tool preset file of a tool's preset collection. Reading
// a preset file and applying it to its tool come with the resource packages;
// until then a preset is only what the program says of one that was applied
// (the sender of 0xFF001120): its tool's select command and its file, whose
// name is the preset's and whose folder's name is its category's.
#include <cstdint>

#include "framework/core/cmd_target.h"
#include "framework/core/path.h"

class CTN3ToolPreset : public vCCmdTarget {
 public:
  CTN3ToolPreset() = default;
  ~CTN3ToolPreset() override = default;

  int32_t tool_command = -1;
  vCFRef file;
};
