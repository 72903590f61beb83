// What a tool hands the layer's stroke buffer: its blend mode, chosen by name
// from the blend-mode text list, and at pen down the mode's colour mixer, the
// opacity and the six blend words with which the transit commit lays the
// stroke's coverage.
#include <algorithm>
#include <array>
#include <bit>
#include <utility>

#include "app/cells/paint_cell_map.h"
#include "app/cells/paint_cell_nav.h"
#include "app/layers/layer_blend_modes.h"
#include "app/layers/paint_layer.h"
#include "app/tools/base/tool_base.h"
#include "framework/core/string_table.h"
#include "framework/core/text_list.h"
#include "framework/imaging/gamma_mix.h"

namespace {

vCString BlendModeName(int32_t mode) {
  vCString name;
  GetResourceString(name, kLayerBlendModeNameIds[mode], 0);
  return name;
}

bool SameText(const vCString& a, const vCString& b) { return (a.IsEmpty() && b.IsEmpty()) || a == b; }

CTextList* BlendModeList() { return LoadTextList(kTextListBlendModes, nullptr, nullptr, nullptr); }

// A mode's compositing function in the form of the commit's colour mixer.
template <LayerBlendModeId kMode>
CPixel* ModeMixer(CPixel* out, CPixel cell, CPixel paint, const GammaTable* tables) {
  *out = GetBlendFunction(kMode, 2)(cell, paint, tables);
  return out;
}

template <std::size_t... I>
constexpr std::array<CellColourMixer, sizeof...(I)> MixerTable(std::index_sequence<I...>) {
  return {&ModeMixer<static_cast<LayerBlendModeId>(I)>...};
}

constexpr std::array<CellColourMixer, kLayerBlendModeCount> kModeMixers =
    MixerTable(std::make_index_sequence<kLayerBlendModeCount>{});

}  // namespace

ResultCode CToolBase::SetBlendModeFromList(float value) {
  CTextList* list = BlendModeList();
  if (!(value > -1e9f && value < 1e9f)) return kResultSuccess;
  const int32_t index = RoundToEven(static_cast<double>(value));
  if (list == nullptr || index < 0 || index >= list->GetCount()) return kResultSuccess;
  vCString entry;
  list->GetTextCopy(entry, index);
  for (int32_t m = 0; m < kLayerBlendModeCount; ++m) {
    if (SameText(entry, BlendModeName(m))) {
      blendMode = m;
      break;
    }
  }
  return kResultSuccess;
}

float CToolBase::GetBlendModeListIndex() {
  CTextList* list = BlendModeList();
  if (list == nullptr) return 0.0f;
  const vCString name = BlendModeName(std::clamp(blendMode, 0, kLayerBlendModeCount - 1));
  for (int32_t i = 0; i < list->GetCount(); ++i) {
    vCString entry;
    list->GetTextCopy(entry, i);
    if (SameText(entry, name)) return static_cast<float>(i);
  }
  return 0.0f;
}

void CToolBase::HandBlendToStrokeBuffer(CanvasOpRecord* target) {
  CPaintCellMap* map = target != nullptr && target->cells != nullptr ? target->cells->GetMap() : nullptr;
  if (map == nullptr) return;
  BaseCompositeFunction = GetDefaultBlendFunction(2);
  // The normal mode (and the group marker's) lays the paint over the cells
  // in linear light. Over opaque paint that is the opaque mix; over cells
  // with alpha of their own it keeps their transparency: the opaque mix
  // would take a transparent cell's colour (black) as paint, so a soft edge
  // over an empty layer came out as an opaque ring darkening to black. A
  // layer whose transparency is preserved keeps its alpha and takes only the
  // colour, which the opaque mix moves toward the paint by the coverage alone.
  const bool plain = blendMode <= kLayerBlendNormal || blendMode == kLayerBlendPassThrough ||
                     blendMode >= kLayerBlendModeCount;
  const bool keep = target->layer != nullptr && target->layer->preserveTransparency != 0;
  const CellColourMixer normal = keep ? &GammaMixPixel : &GammaOverPixel;
  map->SetColourMixer(plain ? normal : kModeMixers[static_cast<std::size_t>(blendMode)]);
  map->SetTransitStrength(blendOpacity);
  map->SetTransitCurveOn(blendParameters[0] != 0 ? 1 : 0);
  TransitCurve curve;
  curve.threshold = std::bit_cast<float>(blendParameters[1]);
  curve.riseFraction = std::bit_cast<float>(blendParameters[2]);
  curve.plateauFraction = std::bit_cast<float>(blendParameters[3]);
  curve.fallFraction = std::bit_cast<float>(blendParameters[4]);
  curve.floorLevel = std::bit_cast<float>(blendParameters[5]);
  map->SetTransitCurve(curve);
}
