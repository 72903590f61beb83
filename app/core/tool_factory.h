#pragma once
// The tool factory's table: a factory index (0..26) gives a new tool whose
// id is 4900 + the index. The backbone's ToolFactory, CreateToolById and
// FindTool (backbone.h) make their tools through it.
//
// Registering a tool. In tool_factory.cpp every index has a block of its own,
// headed by a comment with the index, the class and the tool id. A tool joins
// the factory with two lines in its block, nowhere else:
//
//     #include "app/tools/painting/pencil/pencil_new.h"
//     TINTORA_TOOL_SLOT(1, CPencilNew)
//
// The blocks stand apart from each other, so tools that land at the same time
// change lines that are never next to each other and merge without conflict.
// The class must be default-constructible (the constructor sets its tool id)
// and derive from CToolBase. An index whose block has no TINTORA_TOOL_SLOT
// line gives no tool: the factory answers null, as it always does for 3 and
// 7 and when memory runs out.
#include <cstdint>

class CToolBase;

inline constexpr int32_t kToolFactorySize = 27;
inline constexpr int32_t kFirstToolId = 4900;

// A new tool of the index, not yet touched; null as above and for an index
// outside 0..26.
CToolBase* NewToolOfFactoryIndex(int32_t index);
