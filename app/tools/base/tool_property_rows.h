#pragma once
// A tool's property list is mostly a fixed table of ids and kinds; this lays
// one such table into the caller's list so each tool keeps only its table.
// Most of its properties are fields of the tool as well: a second table of
// ids and fields sets and answers them, so that the setting and the answer
// of a property cannot drift apart.
#include <cstdint>
#include <span>
#include <type_traits>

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

// The choice of blend modes (23 entries of the list, with its help line)
// first, as the tools that lay their paint through a blend mode list it,
// then the rows.
inline ResultCode AddBlendModeAndProperties(ToolPropertyList* list, std::span<const ToolPropertyRow> rows) {
  const ResultCode code =
      AddToolProperty(list, kPropertyBlendMode, kToolPropertyChoice, 23, kTextListBlendModes, 50145);
  return code == kResultSuccess ? AddToolProperties(list, rows) : code;
}

// A property that is one field of the tool: a value kept as it comes, or a
// switch (any value but 0 turns it on; it answers 1 or 0), or the tool's
// enabled switch, which SetEnabled sets.
template <typename Tool>
struct ToolFieldRow {
  uint32_t id;
  float Tool::*value = nullptr;
  int32_t Tool::*on = nullptr;
  bool enables = false;
};
inline constexpr bool kEnablesTool = true;

template <typename Tool>
using ToolFieldRows = std::span<const ToolFieldRow<std::type_identity_t<Tool>>>;

// Sets the pressure's second parameter, or the field of the id's row: false
// for an id of neither. The size is the tool's SetSize, whose answer the
// tool gives.
template <typename Tool>
bool SetToolField(Tool* tool, ToolFieldRows<Tool> rows, uint32_t id, float value) {
  if (id == kPropertyPressure) {
    tool->SetSecondParameter(value);
    return true;
  }
  for (const auto& row : rows) {
    if (row.id != id) continue;
    if (row.enables) {
      // A copy's answer is the value itself, not a result.
      (void)tool->SetEnabled(value != 0.0f ? 1 : 0);
    } else if (row.value != nullptr) {
      tool->*row.value = value;
    } else {
      tool->*row.on = value != 0.0f ? 1 : 0;
    }
    return true;
  }
  return false;
}

// The size, the pressure's second parameter or the field of the id's row;
// 0 for another id.
template <typename Tool>
float GetToolField(Tool* tool, ToolFieldRows<Tool> rows, uint32_t id) {
  if (id == kPropertyToolSize) return tool->GetSize();
  if (id == kPropertyPressure) return tool->GetSecondParameter();
  for (const auto& row : rows) {
    if (row.id != id) continue;
    if (row.enables) return tool->enabled != 0 ? 1.0f : 0.0f;
    if (row.value != nullptr) return tool->*row.value;
    return tool->*row.on != 0 ? 1.0f : 0.0f;
  }
  return 0.0f;
}
