#pragma once
// What the toolbox panel's files share: making its widgets from their
// resource entries, colouring them, and the pointer during its drags. Only
// the panel includes this.
#include <cstdint>

#include "app/ui/controls/control.h"
#include "framework/core/geometry.h"
#include "framework/core/wide_string.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_resource.h"

namespace toolbox_panel_widgets {

inline constexpr uint32_t kDark = 0xFF303030u;
inline constexpr uint32_t kWhite = 0xFFFFFFFFu;
inline constexpr uint32_t kBlack = 0xFF000000u;

inline int32_t KindOf(const CWidget* widget) { return static_cast<int32_t>(widget->GetUserData(1)); }

inline void SetColourOf(CWidget* widget, uint32_t colour) {
  if (auto* coloured = dynamic_cast<CCoWidget*>(widget)) coloured->SetColour(colour, 0);
}

inline void SetTextOf(CWidget* widget, const vCString& text) {
  if (auto* caption = dynamic_cast<CTxWidget*>(widget)) caption->SetText(text, 1, 0);
}

// Cells, sections and the drag's pictures are made by their entries' names,
// which carry their classes.
inline CWidget* MakeWidget(const char16_t* name) { return CreateWidgetByName(vCString(name), nullptr); }

inline bool PointerInside(CWidget* widget) {
  const Point p = PointerInWidget(widget);
  return p.x >= 0 && p.y >= 0 && p.x < widget->GetWidth() && p.y < widget->GetHeight();
}

// A drag keeps its picture centred on the pointer and its marker at the slot
// (in the root's coordinates); true when either moved.
inline bool PlaceDragWidgets(CWidget* root, CWidget* picture, CWidget* marker, Point marker_at) {
  bool moved = false;
  if (picture != nullptr) {
    const Point pointer = PointerInWidget(root);
    const Point at{pointer.x - picture->GetWidth() / 2, pointer.y - picture->GetHeight() / 2};
    moved = at.x != picture->GetFrame().left || at.y != picture->GetFrame().top;
    picture->SetPosition(at.x, at.y, 0);
  }
  if (marker != nullptr) {
    moved = moved || marker_at.x != marker->GetFrame().left || marker_at.y != marker->GetFrame().top;
    marker->SetPosition(marker_at.x, marker_at.y, 0);
  }
  return moved;
}

}  // namespace toolbox_panel_widgets
