#pragma once
// The PSD export's placement of a text layer's type data; what the import
// and export ask of a text layer is app/layers/psd_text_layer.h.
#include "app/layers/psd_text_layer.h"
#include "framework/core/geometry.h"

// The anchor the type data is written with: the box's offset from its centre
// by the alignment and the vertical offset, turned by the rotation, from the
// text point, plus half the layer's extent.
Vec2 PsdTextAnchor(const PsdTextGeometry& geometry, Point extent);
