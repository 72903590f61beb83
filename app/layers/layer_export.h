#pragma once
// "Export Layer To Channels": one paint-bearing layer as four pictures, its
// colours and three 8-bit channels of its relief, shine and reflect values,
// either of the paint alone or laid over the paper (paper colour, shine,
// reflect and the layer's grain relief).
//
// The requester makes the four images and owns them whatever the result;
// the canvas hands the request (message 0xFF00101A) to
// CLayerManager::ExportLayerToImages, which sizes each image to the layer.
//
// Relief is stretched so that the lowest value of the layer becomes 0 and the
// highest 255; a layer of one relief value exports all 0.
#include <cstdint>

class CImage;
class CImage8;

struct LayerExportRequest {
  int32_t layerIndex = 0;  // clamped into the list
  CImage* colourImage = nullptr;
  CImage8* reliefImage = nullptr;
  CImage8* shineImage = nullptr;
  CImage8* reflectImage = nullptr;
  // Non-zero: the paint over the paper; 0: the paint alone, the colour image
  // transparent where there is no paint and the channels left as they were
  // where the layer has no cells.
  int32_t paper = 0;
};
