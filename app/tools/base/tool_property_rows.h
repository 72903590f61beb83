#pragma once
// A tool's property list is mostly a fixed table of ids and kinds; this lays
// one such table into the caller's list so each tool keeps only its table.
#include <cstdint>
#include <span>

#include "app/tools/base/tool_properties.h"

struct ToolPropertyRow {
  uint32_t id;
  int32_t kind;
};

// Appends a plain descriptor for each row in order; stops at the first
// failure and answers it, so a short list is never reported as complete.
inline ResultCode AddToolProperties(ToolPropertyList* list, std::span<const ToolPropertyRow> rows) {
  for (const ToolPropertyRow& row : rows) {
    const ResultCode code = AddToolProperty(list, row.id, row.kind);
    if (code != kResultSuccess) return code;
  }
  return kResultSuccess;
}
