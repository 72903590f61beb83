#pragma once
// Test support for the layer clipboard: the canvas's side of it, answering
// the backbone messages a copy and a paste send. Only tests include this.
#include <cstdint>
#include <vector>

#include "app/cells/paint_cell_nav.h"
#include "app/layers/layer_manager.h"
#include "app/layers/layer_test_support.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"

namespace layer_clipboard_test {

// The canvas's side of the clipboard: a layer's colours as a picture, and a
// pasted picture made a new layer.
class ClipboardBackbone : public layer_test::FakeBackbone {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override {
    if (message == kMessageRenderLayerImage) {
      messages.push_back(message);
      auto* request = PointerFromParam<LayerRenderRequest>(low, high);
      renderFlags.push_back(request->renderFlag);
      CLayer* layer = AsPaintLayer(canvas->manager->GetLayer(request->layerIndex));
      auto* image = new CImage(layer->GetWidth(), layer->GetHeight());
      CImNav pixels(image);
      CPaintCellNav cells(&layer->cells);
      cells.CopyToImage(&pixels);
      request->image = image;
      return kResultSuccess;
    }
    if (message == kMessageAddImageLayer) {
      messages.push_back(message);
      return canvas->manager->AddImageAsLayer(PointerFromParam<CImage>(low, high));
    }
    return FakeBackbone::HandleMessage(message, sender, low, high, set);
  }
  std::vector<int32_t> renderFlags;
};

}  // namespace layer_clipboard_test
