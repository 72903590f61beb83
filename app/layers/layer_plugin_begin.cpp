// The start of a filter plug-in's run on a layer: the two images the filter
// works on, made from the layer's cells, with the matte the host asked for.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/cells/paint_cell_nav.h"
#include "app/layers/image_wrappers.h"
#include "app/layers/layer_manager.h"
#include "app/layers/layer_render_services.h"
#include "app/layers/layer_services.h"
#include "app/layers/paint_layer.h"
#include "framework/core/mem_block.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

// 0xAARRGGBB to the plug-in's order, bytes red, green, blue, alpha.
uint32_t SwapRedBlue(uint32_t colour) {
  // Alpha and green stay in place while the outer colour bytes trade: 0xFF112233 becomes
  // 0xFF332211, and a second call brings the first value back.
  return (colour & 0xFF00FF00u) | ((colour >> 16) & 0xFFu) | ((colour & 0xFFu) << 16);
}

// Moves a toward b by w on 256. The step comes from the absolute difference, so it rounds alike in
// both directions. From 0 to 200 with w 129: (25800 + 127) >> 8 = 101. At w 256 the result is
// exactly b.
int32_t Toward(int32_t a, int32_t b, int32_t w) {
  const int32_t step = (std::abs(b - a) * w + 127) >> 8;
  return b >= a ? a + step : a - step;
}

// Every pixel that is not opaque laid over the backdrop, then opaque.
void MatteOver(uint32_t* pixels, int64_t count, uint32_t backdrop) {
  for (int64_t i = 0; i < count; ++i) {
    const uint32_t p = pixels[i];
    const uint32_t alpha = p >> 24;
    if (alpha == 255) continue;
    // Stretches alpha 0..255 to a weight 0..256, so that the shift by 8 in Toward can reach the
    // full colour; 128 becomes 129. An alpha of 0 gives weight 0, which leaves the plain backdrop.
    const int32_t w = static_cast<int32_t>((alpha * 4227199u) >> 22);
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
      out |= static_cast<uint32_t>(Toward(static_cast<int32_t>((backdrop >> shift) & 0xFF),
                                          static_cast<int32_t>((p >> shift) & 0xFF), w))
             << shift;
    }
    pixels[i] = out;
  }
}

void FillTransparent(uint32_t* pixels, int64_t count, uint32_t with) {
  for (int64_t i = 0; i < count; ++i) {
    if ((pixels[i] >> 24) == 0) pixels[i] = with;
  }
}

void SetAlpha(uint32_t* pixel, uint32_t alpha) { *pixel = (*pixel & 0x00FFFFFFu) | (alpha << 24); }

// The second and third passes' rule: a painted pixel starts the count again,
// a pixel nearer a painted one than it knew takes the count.
void DistanceStep(uint32_t* pixel, uint32_t* c) {
  // Alpha stores the distance here, with 255 reserved for painted. Where the stored distance is no
  // greater than the count, neither pixel nor count changes.
  const uint32_t alpha = *pixel >> 24;
  if (alpha == 255) {
    *c = 0;
  } else if (alpha > *c) {
    SetAlpha(pixel, *c);
    if (*c < 254) ++*c;
  }
}

// Transparent pixels get an alpha that grows with their distance from the
// painted ones (at most 254); painted pixels become opaque.
void DistanceMatte(uint32_t* pixels, int32_t width, int32_t height) {
  // With T transparent and P painted, a row T T P T T gets the alphas 0 1 255 0 1 going right,
  // then 0 0 255 0 1 going left. The direct neighbour of paint gets 0.
  for (int32_t y = 0; y < height; ++y) {
    uint32_t* row = pixels + static_cast<int64_t>(y) * width;
    uint32_t c = 0;
    for (int32_t x = 0; x < width; ++x) {
      if ((row[x] >> 24) != 0) {
        SetAlpha(&row[x], 255);
        c = 0;
      } else {
        SetAlpha(&row[x], c);
        // Stopping at 254 keeps a far transparent pixel from being taken for a painted one by
        // DistanceStep.
        if (c < 254) ++c;
      }
    }
    // No alpha exceeds 255, so nothing is lowered until the sweep meets its first painted pixel.
    c = 255;
    for (int32_t x = width - 1; x >= 0; --x) DistanceStep(&row[x], &c);
  }
  for (int32_t x = 0; x < width; ++x) {
    uint32_t c = 255;
    for (int32_t y = 0; y < height; ++y) DistanceStep(&pixels[static_cast<int64_t>(y) * width + x], &c);
  }
}

}  // namespace

// The image wrapper stands on the block's memory, so it goes before the block. Clearing each
// pointer lets a repeated call do nothing.
void CLayerManager::DropPlugInImages() {
  if (plugInImage_ != nullptr) plugInImage_->destroy(1);
  plugInImage_ = nullptr;
  if (plugInBlock_ != nullptr) plugInBlock_->destroy(1);
  plugInBlock_ = nullptr;
  if (plugInObject_ != nullptr) plugInObject_->destroy(1);
  plugInObject_ = nullptr;
}

// Layers that are missing, locked, without size or not paint layers return success before anything
// is dropped or made.
ResultCode CLayerManager::BeginPlugInExchange(int32_t index, int32_t matteMode, int32_t copyFlag, int32_t use24Bit) {
  CLayerBase* entry = GetLayer(index);
  if (entry == nullptr || entry->layerType != kLayerTypePaint || entry->preservePixels != 0 || entry->lockAll != 0) {
    return kResultSuccess;
  }
  CLayer* layer = AsPaintLayer(entry);
  if (layer == nullptr) return kResultSuccess;
  const int32_t w = layer->GetWidth();
  const int32_t h = layer->GetHeight();
  if (w <= 0 || h <= 0) return kResultSuccess;
  const int32_t savedCurrent = currentIndex_;
  currentIndex_ = index;

  DropPlugInImages();
  // The exit for failures from here on: half-built images are dropped and the current index,
  // switched to the filter's layer above, is put back.
  auto fail = [&](ResultCode code) {
    DropPlugInImages();
    currentIndex_ = savedCurrent;
    return code;
  };
  plugInObject_ = new CImage(w, h);
  if (plugInObject_ == nullptr || plugInObject_->HasPixels() == 0) return fail(kResultOutOfMemory);
  plugInBlock_ = new CMemBlock();
  // Counted in 64 bits because SetSize takes a 32-bit size: 30000 by 30000 needs 3600000000 bytes,
  // which is over INT32_MAX and is refused.
  const int64_t bytes = static_cast<int64_t>(w) * h * 4;
  if (plugInBlock_ == nullptr || bytes > INT32_MAX || !plugInBlock_->SetSize(static_cast<int32_t>(bytes), 1)) {
    return fail(kResultOutOfMemory);
  }
  auto* working = new CImWrapper(w, h, plugInBlock_->data);
  if (working == nullptr) return fail(kResultOutOfMemory);
  plugInImage_ = working;
  auto* pixels = reinterpret_cast<uint32_t*>(plugInBlock_->data);
  const int64_t count = static_cast<int64_t>(w) * h;

  CImNav unfiltered(plugInObject_);
  if (unfiltered.IsValid() == 0) return fail(kResultOutOfMemory);
  // Both images hold the colours with red and blue exchanged; the working
  // image only with the copy flag.
  auto put = [&](int32_t x, int32_t y, uint32_t colour) {
    // Without the copy flag the working image starts at zero, so the matte below finds every pixel
    // transparent; plugInObject_ gets the colours either way.
    const uint32_t swapped = SwapRedBlue(colour);
    unfiltered.GetRow(y)[x] = swapped;
    pixels[static_cast<int64_t>(y) * w + x] = copyFlag != 0 ? swapped : 0u;
  };
  CImage* display = canvas_ != nullptr ? canvas_->GetDisplayImage() : nullptr;
  CLayerRenderServices* renderer = GetLayerRenderServices();
  // Reading the display works only when it matches the layer pixel for pixel, so a different size,
  // like a missing renderer, falls back to the bare cell colours.
  if (layer->cells.HasOnlyColour() != 0 || renderer == nullptr || display == nullptr || display->GetWidth() != w ||
      display->GetHeight() != h) {
    CPaintCellNav cells(&layer->cells);
    if (cells.IsValid() == 0) return fail(kResultOutOfMemory);
    for (int32_t y = 0; y < h; ++y) {
      cells.BeginRow(y);
      for (int32_t x = 0; x < w; ++x) {
        const CPaintCell* cell = cells.Next();
        put(x, y, cell != nullptr ? cell->colour : 0u);
      }
    }
  } else {
    // The relief belongs to what the filter sees: the layer is rendered alone.
    const float opacity = layer->opacity;
    const int32_t visible = layer->visible;
    layer->opacity = 1.0f;
    layer->visible = 1;
    layer->PageIn();
    UpdateLayerGroups();
    const ResultCode rendered = renderer->RenderLayerIntoDisplay(canvas_, index);
    // The forced opacity and visibility are undone before the result is tested, so a failed render
    // does not leave them on the layer.
    layer->opacity = opacity;
    SetLayerVisible(layer, visible);
    UpdateLayerGroups();
    if (rendered != kResultSuccess) return fail(rendered);
    CImNav shown(canvas_->GetDisplayImage());
    if (shown.IsValid() == 0) return fail(kResultOutOfMemory);
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) put(x, y, shown.GetRow(y)[x]);
    }
  }

  switch (matteMode) {
    // These backdrops have equal red and blue, so they need no exchange. A mode without a case
    // leaves the working image as it was filled.
    case 2: MatteOver(pixels, count, 0x000000u); break;
    case 3: MatteOver(pixels, count, 0x7F7F7Fu); break;
    case 4: MatteOver(pixels, count, 0xFFFFFFu); break;
    case 5: DistanceMatte(pixels, w, h); break;
    case 6: FillTransparent(pixels, count, 0xFF000000u); break;
    case 7: FillTransparent(pixels, count, 0xFF7F7F7Fu); break;
    case 8: FillTransparent(pixels, count, 0xFFFFFFFFu); break;
    case 10: FillTransparent(pixels, count, SwapRedBlue(paperColour | 0xFF000000u)); break;
    case 11: {
      uint32_t background = 0xFFFFFFFFu;
      const int64_t param = ParamFromPointer(&background);
      SendToBackbone(kMessageBackgroundColour, this, ParamLow(param), ParamHigh(param));
      FillTransparent(pixels, count, SwapRedBlue(background | 0xFF000000u));
      break;
    }
    default: break;
  }

  if (use24Bit != 0) {
    // Rows are padded to a multiple of four bytes: width 5 takes 15 bytes and a stride of 16. The
    // stride never exceeds 4 * w, so each write lands at or before the pixel just read, and
    // packing in place destroys no unread pixel.
    const int32_t stride = ((w * 3) + 3) & ~3;
    uint8_t* bytes24 = plugInBlock_->data;
    for (int64_t y = 0; y < h; ++y) {
      for (int64_t x = 0; x < w; ++x) {
        const uint32_t p = pixels[y * w + x];
        uint8_t* at = bytes24 + y * stride + x * 3;
        at[0] = static_cast<uint8_t>(p);
        at[1] = static_cast<uint8_t>(p >> 8);
        at[2] = static_cast<uint8_t>(p >> 16);
      }
    }
    auto* packed = new CIm24Wrapper(w, h, plugInBlock_->data);
    if (packed == nullptr) return fail(kResultOutOfMemory);
    plugInImage_->destroy(1);
    plugInImage_ = packed;
  }
  currentIndex_ = savedCurrent;
  return kResultSuccess;
}

// A hidden, blocked or locked layer is reported to the user interface before any image is made,
// and the report's result is returned; a missing layer or a group marker gives silent success.
ResultCode CLayerManager::BeginPlugInMessage(PlugInExchangeRecord* record) {
  if (record == nullptr) return kResultSuccess;
  const int32_t index = record->layerIndex;
  CLayerBase* layer = GetLayer(index);
  if (layer == nullptr || IsGroupMarker(layer->layerType)) return kResultSuccess;
  if (layer->effectiveVisible == 0) return SendToUIManagerFlagged(kMessageLayerNotVisible, this, 0, 0);
  if (canvas_ != nullptr && canvas_->IsPaintBlocked() != 0) {
    return SendToUIManagerFlagged(kMessagePaintingBlocked, this, 0, 0);
  }
  if (layer->lockAll != 0 || layer->preservePixels != 0) return SendToUIManagerFlagged(kMessageLayerLocked, this, 0, 0);
  const ResultCode code = BeginPlugInExchange(index, record->matteMode, record->copyFlag, record->use24Bit);
  if (code != kResultSuccess) return code;
  record->width = layer->GetWidth();
  record->height = layer->GetHeight();
  record->bitsPerPixel = 32;
  record->bitsPerChannel = 8;
  record->hasSelection = canvas_ != nullptr && canvas_->GetActiveSelectionMask() != nullptr ? 1 : 0;
  CFrontDocumentLayerServices* services = GetFrontDocumentLayerServices();
  record->foreground = services != nullptr ? services->GetForegroundColour() : 0xFF000000u;
  uint32_t background = 0xFFFFFFFFu;
  const int64_t param = ParamFromPointer(&background);
  SendToBackbone(kMessageBackgroundColour, this, ParamLow(param), ParamHigh(param));
  record->background = background;
  record->paperColour = paperColour;
  // The record only borrows these two: the manager destroys them in DropPlugInImages, so they must
  // not be used once the next exchange has started.
  record->block = plugInBlock_;
  record->image = plugInImage_;
  if (canvas_ != nullptr) canvas_->RenderLayerRect(-2, nullptr, 1);
  plugInLayerIndex = index;
  return kResultSuccess;
}
