// The tool factory's table and the backbone's tool look-ups. tool_factory.h
// says how a tool registers here: two lines in its own block below.
#include "app/core/tool_factory.h"

#include <array>
#include <utility>

#include "app/core/backbone.h"
#include "app/tools/base/tool_base.h"

namespace tool_slots {

// An index without a registered tool.
template <int32_t Index>
CToolBase* Make() {
  // The general template serves an index that has no specialisation, such as 3 and 7, so the table
  // can take an address for the whole range without gaps.
  return nullptr;
}

}  // namespace tool_slots

// Specialises Make for one index. It opens the namespace itself, so it must stand at file scope,
// and the class must be complete there. The slots have to come before MakerTable, since a
// specialisation must be declared before its first use. Using one index twice is a redefinition
// and does not compile.
#define TINTORA_TOOL_SLOT(index, ToolClass)              \
  namespace tool_slots {                                  \
  template <>                                             \
  CToolBase* Make<index>() {                              \
    return new ToolClass();                               \
  }                                                       \
  }

// ---- 0: COilPaintNew (4900) ----
#include "app/tools/painting/oil/oil_brush.h"
TINTORA_TOOL_SLOT(0, COilPaintNew)

// ---- 1: CPencilNew (4901) ----
#include "app/tools/painting/pencil/pencil_new.h"
TINTORA_TOOL_SLOT(1, CPencilNew)

// ---- 2: CCrayonNew (4902) ----
#include "app/tools/painting/crayon/crayon_new.h"
TINTORA_TOOL_SLOT(2, CCrayonNew)

// ---- 3: no tool (4903) ----

// ---- 4: CPenNew (4904) ----
#include "app/tools/painting/pen/pen_new.h"
TINTORA_TOOL_SLOT(4, CPenNew)

// ---- 5: CPaletteKnifeNew (4905) ----
#include "app/tools/painting/knife/palette_knife.h"
TINTORA_TOOL_SLOT(5, CPaletteKnifeNew)

// ---- 6: CEraserNew (4906) ----
#include "app/tools/painting/eraser/eraser.h"
TINTORA_TOOL_SLOT(6, CEraserNew)

// ---- 7: no tool (4907) ----

// ---- 8: CTubeNew (4908) ----
#include "app/tools/painting/tube/paint_tube.h"
TINTORA_TOOL_SLOT(8, CTubeNew)

// ---- 9: CSampleTool (4909) ----
#include "app/tools/painting/sampler/sample_tool.h"
TINTORA_TOOL_SLOT(9, CSampleTool)

// ---- 10: CMoveTool (4910) ----
#include "app/tools/transform/transform_tools.h"
TINTORA_TOOL_SLOT(10, CMoveTool)

// ---- 11: CRotateTool (4911) ----
TINTORA_TOOL_SLOT(11, CRotateTool)

// ---- 12: CZoomTool (4912) ----
TINTORA_TOOL_SLOT(12, CZoomTool)

// ---- 13: CGlitterGun (4913) ----
#include "app/tools/painting/glitter/glitter_gun.h"
TINTORA_TOOL_SLOT(13, CGlitterGun)

// ---- 14: CAirBrushNew (4914) ----
#include "app/tools/painting/airbrush/airbrush.h"
TINTORA_TOOL_SLOT(14, CAirBrushNew)

// ---- 15: CPaintRoller (4915) ----
#include "app/tools/painting/roller/paint_roller.h"
TINTORA_TOOL_SLOT(15, CPaintRoller)

// ---- 16: CWaterColour (4916) ----
#include "app/tools/painting/watercolour/watercolour.h"
TINTORA_TOOL_SLOT(16, CWaterColour)

// ---- 17: CInkPen (4917) ----
#include "app/tools/painting/ink/ink_pen.h"
TINTORA_TOOL_SLOT(17, CInkPen)

// ---- 18: CGloopPen (4918) ----
#include "app/tools/painting/gloop/gloop_pen.h"
TINTORA_TOOL_SLOT(18, CGloopPen)

// ---- 19: CTextTool (4919) ----
#include "app/tools/painting/text/text_tool.h"
TINTORA_TOOL_SLOT(19, CTextTool)

// ---- 20: CStickerGun (4920) ----
#include "app/tools/painting/sticker/sticker_gun.h"
TINTORA_TOOL_SLOT(20, CStickerGun)

// ---- 21: CFillTool (4921) ----
#include "app/tools/painting/fill/fill_tool.h"
TINTORA_TOOL_SLOT(21, CFillTool)

// ---- 22: CSelectionTool (4922) ----
#include "app/tools/selection/selection_tool.h"
TINTORA_TOOL_SLOT(22, CSelectionTool)

// ---- 23: CCloneBrush (4923) ----
#include "app/tools/painting/clone/clone_brush.h"
TINTORA_TOOL_SLOT(23, CCloneBrush)

// ---- 24: CPerspectiveTool (4924) ----
#include "app/tools/perspective/perspective_tool.h"
TINTORA_TOOL_SLOT(24, CPerspectiveTool)

// ---- 25: CBitmapBrush (4925) ----
#include "app/tools/painting/bitmap/bitmap_brush.h"
TINTORA_TOOL_SLOT(25, CBitmapBrush)

// ---- 26: CWarpTool (4926) ----
#include "app/tools/warp/warp_tool.h"
TINTORA_TOOL_SLOT(26, CWarpTool)

// ---- end of the blocks ----

namespace {

using ToolMaker = CToolBase* (*)();

// Expands 0 to N-1 into one entry per index, so an entry's position in the array is its tool
// index.
template <std::size_t... I>
constexpr std::array<ToolMaker, sizeof...(I)> MakerTable(std::index_sequence<I...>) {
  return {&tool_slots::Make<static_cast<int32_t>(I)>...};
}

// Worked out at compile time, so the table is ready before any static object's constructor runs.
constexpr std::array<ToolMaker, kToolFactorySize> kToolMakers =
    MakerTable(std::make_index_sequence<kToolFactorySize>{});

}  // namespace

CToolBase* NewToolOfFactoryIndex(int32_t index) {
  // 26 is the last index let through; 27 and negative values would read outside the table.
  if (index < 0 || index >= kToolFactorySize) return nullptr;
  return kToolMakers[static_cast<std::size_t>(index)]();
}

// ---- the backbone's look-ups ----

CToolBase* CKDWBackbone::ToolFactory(int32_t index) {
  CToolBase* tool = NewToolOfFactoryIndex(index);
  // Done here and not in NewToolOfFactoryIndex, which hands out untouched tools. The answer is
  // dropped, so the tool is returned whatever Touch reports.
  if (tool != nullptr) (void)tool->Touch();
  return tool;
}

// Turns an id into an index, 4921 giving 21 and so the fill tool, and puts the new tool in the
// backbone's list, where FindTool meets it from then on.
CToolBase* CKDWBackbone::CreateToolById(int32_t id) {
  // Checked before the subtraction, so a very low id can't overflow it. Ids 4900 to 4926 pass.
  if (id < kFirstToolId || id >= kFirstToolId + kToolFactorySize) return nullptr;
  CToolBase* tool = ToolFactory(id - kFirstToolId);
  if (tool == nullptr) return nullptr;
  // A tool that the list did not take has no other holder, so it is destroyed here.
  if (tools_.Add(tool) != kResultSuccess) {
    tool->destroy(1);
    return nullptr;
  }
  return tool;
}

// Answers the tool already listed under the id before it makes one, so repeated calls share one
// tool. With create 0 it is a plain look-up that changes nothing.
CToolBase* CKDWBackbone::FindTool(int32_t id, int32_t create) {
  for (int32_t i = 0; i < tools_.count; ++i) {
    CToolBase* tool = tools_.data[i];
    if (tool != nullptr && tool->GetToolId() == id) return tool;
  }
  return create != 0 ? CreateToolById(id) : nullptr;
}
