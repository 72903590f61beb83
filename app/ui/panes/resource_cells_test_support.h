#pragma once
// For the picker panes' tests only: the chosen look a cell shows, read from
// the effects its layout gave it.
#include <cstdint>
#include <utility>

#include "framework/ui/shadow_effects.h"
#include "framework/ui/widget.h"

namespace resource_cells_test {

// The strengths of the cell's glow and of its shadow; -1 for one the cell
// has not got.
inline std::pair<int32_t, int32_t> ChosenLook(CWidget* cell) {
  if (cell == nullptr) return {-1, -1};
  CWidgetEffectBase* glow = cell->FindEffect(CWidgetEffectGlow::kTypeTag);
  CWidgetEffectBase* shadow = cell->FindEffect(CWidgetEffectShadow::kTypeTag);
  return {glow != nullptr ? static_cast<int32_t>(glow->GetOpacity()) : -1,
          shadow != nullptr ? static_cast<int32_t>(shadow->GetOpacity()) : -1};
}

inline constexpr std::pair<int32_t, int32_t> kChosen{220, 100};
inline constexpr std::pair<int32_t, int32_t> kNotChosen{0, 0};

}  // namespace resource_cells_test
