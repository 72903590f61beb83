// The group values of the flat layer list, and paging by visibility.
#include "app/layers/layer_manager.h"

namespace {

// What the walk carries down from the enclosing groups.
struct GroupContext {
  int32_t depth = 0;
  int32_t groupIndex = -1;
  float opacity = 1.0f;
  int32_t listed = 1;
  int32_t visible = 1;
};

}  // namespace

void CLayerManager::UpdateLayerGroups() {
  // Empty entries go first, from the top, each reported with its index: the
  // walk below stores list indices, which must not shift under it.
  for (int32_t i = layers_.count - 1; i >= 0; --i) {
    if (layers_.data[i] != nullptr) continue;
    layers_.RemoveAt(i);
    SendToUIManagerFlagged(kMessageLayerRemoved, this, i, 0);
  }

  GroupContext context;
  vCArray<GroupContext> saved;
  for (int32_t i = layers_.count - 1; i >= 0; --i) {
    CLayerBase* layer = layers_.data[i];
    float opacity;
    int32_t visible;
    if (layer->layerType == kLayerTypeGroupEnd) {
      opacity = context.opacity;
      visible = context.visible;
    } else {
      opacity = layer->opacity * context.opacity;
      visible = layer->visible != 0 ? context.visible : 0;
    }
    layer->groupDepth = context.depth;
    layer->groupIndex = context.groupIndex;
    layer->listed = context.listed;
    layer->effectiveVisible = visible;
    layer->effectiveOpacity = opacity;
    if (visible != 0) {
      layer->PageIn();
    } else {
      layer->PageOut();
    }

    if (IsGroupOpening(layer->layerType)) {
      // When the context cannot be kept, the group's members are treated
      // like those of an unmatched closing marker further down.
      if (saved.SetCount(saved.count + 1) == kResultSuccess) saved.data[saved.count - 1] = context;
      GroupContext inner;
      inner.depth = context.depth + 1;
      inner.groupIndex = i;
      inner.opacity = opacity;
      inner.visible = visible;
      inner.listed = layer->layerType == kLayerTypeGroupCollapsed ? 0 : context.listed;
      context = inner;
    } else if (layer->layerType == kLayerTypeGroupEnd) {
      if (saved.count > 0) {
        context = saved.data[saved.count - 1];
        saved.SetCount(saved.count - 1);
      } else {
        // A closing marker without its group: what lies below counts as hidden.
        context = GroupContext{0, 0, 0.0f, 0, 0};
      }
      // The closing marker keeps the listing of its own group: a collapsed
      // group is listed as its opening marker alone.
    }
  }
  EnsurePaintLayerCurrent(currentIndex_);
}

void CLayerManager::CountLayers(LayerCountRequest* request) const {
  if (request == nullptr) return;
  request->count = 0;
  if (layers_.count <= 0) return;
  int32_t start;
  int32_t enclosing;
  if (request->index == -1) {
    start = layers_.count - 1;
    enclosing = -1;
  } else {
    int32_t index = request->index < 0 ? 0 : (request->index >= layers_.count ? layers_.count - 1 : request->index);
    const CLayerBase* marker = layers_.data[index];
    if (marker == nullptr || !IsGroupOpening(marker->layerType)) return;
    start = index;
    enclosing = index;
  }
  int32_t count = 0;
  for (int32_t i = start; i >= 0; --i) {
    const CLayerBase* layer = layers_.data[i];
    if (i == request->index || layer == nullptr) continue;
    if (layer->layerType == kLayerTypeGroupEnd && layer->groupIndex == enclosing) break;
    if (request->directOnly != 0 && layer->groupIndex != enclosing) continue;
    if (request->paintOnly != 0 && !IsPaintBearing(layer->layerType)) continue;
    ++count;
  }
  request->count = count;
}

ResultCode CLayerManager::PageLayers(int32_t out) {
  ResultCode result = kResultSuccess;
  for (int32_t i = 0; i < layers_.count; ++i) {
    CLayerBase* layer = layers_.data[i];
    if (layer == nullptr) continue;
    ResultCode code = kResultSuccess;
    if (out != 0) {
      code = layer->PageOut();
    } else if (layer->effectiveVisible != 0 && layer->effectiveOpacity > 0.0f) {
      code = layer->PageIn();
    }
    if (!IsSuccess(code)) result = code;
  }
  return result;
}
