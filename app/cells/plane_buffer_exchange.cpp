// The same-size exchange between a layer's cells and a filter plug-in's plane
// buffer: the plug-in reads the area's colours as grey or colour planes of 8
// or 16 bits and hands its result back the same way. Only the colour word
// takes part, so relief, gloss and metal survive a filter (except where a
// grey-and-transparency result replaces the paint outright).
#include <algorithm>
#include <cmath>

#include "app/cells/paint_cell_map.h"
#include "app/cells/paint_cell_nav.h"
#include "app/cells/plane_buffer.h"
#include "app/cells/plane_buffer_samples.h"

namespace {

using plane_samples::CheckTarget;
using plane_samples::RowOf;
using plane_samples::Target;

// 8-bit samples into the plug-in range 0..32768 (255 gives 32768) and back;
// a plug-in's sample above the range saturates.
uint16_t Widen(uint32_t sample) { return static_cast<uint16_t>((uint64_t{sample} * 0x80808081u) >> 24); }
uint32_t Narrow(uint32_t sample) { return std::min<uint32_t>((sample * 255u) >> 15, 255u); }

bool IsGrey(const CPSFilterImageBuffer& buffer) {
  return buffer.mode == kPlaneBufferGray8 || buffer.mode == kPlaneBufferGray16;
}

// The 8-bit samples of one pixel of the buffer, in their stored order.
void ReadSamples(const Target& target, const uint8_t* at, uint32_t out[4]) {
  const CPSFilterImageBuffer& buffer = *target.buffer;
  const int32_t count = IsGrey(buffer) ? buffer.channels : target.last - target.first + 1;
  for (int32_t i = 0; i < count; ++i) {
    if (buffer.bytesPerChannel == 2) {
      uint16_t sample = 0;
      std::memcpy(&sample, at + 2 * i, 2);
      out[i] = Narrow(sample);
    } else {
      out[i] = at[i];
    }
  }
}

void WriteSamples(const Target& target, uint8_t* at, CPixel colour) {
  const CPSFilterImageBuffer& buffer = *target.buffer;
  uint32_t planes[4];
  plane_samples::Planes8(colour, planes);
  uint32_t samples[4] = {0, 0, 0, 0};
  int32_t count = 0;
  if (IsGrey(buffer)) {
    const uint32_t grey = (planes[0] + planes[1] + planes[2]) / 3;
    if (buffer.channels == 2) {
      samples[count++] = grey;
      samples[count++] = planes[3];
    } else {
      samples[count++] = target.first == kPlaneRed ? grey : planes[3];
    }
  } else {
    for (int32_t plane = target.first; plane <= target.last; ++plane)
      samples[count++] = planes[3] == 0 ? 0 : planes[plane];
  }
  for (int32_t i = 0; i < count; ++i) {
    if (buffer.bytesPerChannel == 2) {
      const uint16_t sample = Widen(samples[i]);
      std::memcpy(at + 2 * i, &sample, 2);
    } else {
      at[i] = static_cast<uint8_t>(samples[i]);
    }
  }
}

// Writes one pixel's samples into the cell under the walk.
void StoreIntoCell(const Target& target, const uint32_t samples[4], CPaintCellNav& nav) {
  const CPSFilterImageBuffer& buffer = *target.buffer;
  if (IsGrey(buffer)) {
    const uint32_t grey = samples[0] * 0x010101u;
    if (buffer.channels == 2) {
      // A grey-and-transparency result is new paint: nothing of the old cell stays.
      CPaintCell* cell = nav.NextWritable(samples[1] != 0);
      if (cell == nullptr) return;
      cell->colour = (samples[1] << 24) | grey;
      cell->SetSecondWord(0);
      return;
    }
    CPaintCell* cell = nav.NextWritable(true);
    if (cell == nullptr) return;
    if (target.first != kPlaneRed) {
      cell->colour = (cell->colour & 0x00FFFFFFu) | (samples[0] << 24);
    } else {
      cell->colour = 0xFF000000u | grey;
    }
    return;
  }
  CPaintCell* cell = nav.NextWritable(true);
  if (cell == nullptr) return;
  static constexpr int32_t kShift[4] = {16, 8, 0, 24};
  for (int32_t plane = target.first; plane <= target.last; ++plane) {
    const int32_t shift = kShift[plane];
    cell->colour = (cell->colour & ~(0xFFu << shift)) | (samples[plane - target.first] << shift);
  }
}

}  // namespace

ResultCode CPaintCellMap::ExchangePlaneBuffer(const PlaneBufferRequest& request, int32_t toCells) {
  CPSFilterImageBuffer* buffer = request.buffer;
  if (buffer == nullptr) return kResultBadParameter;
  const Rect& rect = request.rect;
  const int64_t rw = int64_t{rect.right} - rect.left;
  const int64_t rh = int64_t{rect.bottom} - rect.top;
  if (rw <= 0 || rh <= 0) return kResultSuccess;
  const Rect clipped = ClipRectToRect(rect, bounds_);
  if (clipped.IsEmpty()) return kResultSuccess;
  Rect window = buffer->rect;

  if (buffer->width != rw || buffer->height != rh) {
    // A scaled view of the area: only the plug-in's reads are possible.
    if (toCells != 0) return kResultBadParameter;
    const double sx = static_cast<double>(buffer->width) / static_cast<double>(rw);
    const double sy = static_cast<double>(buffer->height) / static_cast<double>(rh);
    window.left += static_cast<int32_t>(std::lrint((clipped.left - rect.left) * sx));
    window.top += static_cast<int32_t>(std::lrint((clipped.top - rect.top) * sy));
    window.right -= static_cast<int32_t>(std::lrint((int64_t{rect.right} - clipped.right) * sx));
    window.bottom -= static_cast<int32_t>(std::lrint((int64_t{rect.bottom} - clipped.bottom) * sy));
    if (window.IsEmpty()) return kResultSuccess;
    buffer->rect = window;
    CPaintCellNav nav(this, &clipped);
    return nav.StretchToPlaneBuffer(request);
  }

  window.left += clipped.left - rect.left;
  window.top += clipped.top - rect.top;
  window.right -= static_cast<int32_t>(int64_t{rect.right} - clipped.right);
  window.bottom -= static_cast<int32_t>(int64_t{rect.bottom} - clipped.bottom);
  if (window.IsEmpty()) return kResultSuccess;
  buffer->rect = window;
  Target target{};
  const ResultCode check = CheckTarget(*buffer, request.firstPlane, request.lastPlane, &target);
  if (check != kResultSuccess) return check;
  CPaintCellNav nav(this, &clipped);
  if (nav.IsValid() == 0) return kResultInvalidObject;
  // The window and the clipped area agree in size unless the host's window
  // was already smaller than the buffer: never step past either.
  const int32_t width = std::min(nav.GetWidth(), window.right - window.left);
  const int32_t height = std::min(nav.GetHeight(), window.bottom - window.top);
  for (int32_t y = 0; y < height; ++y) {
    nav.BeginRow(y);
    uint8_t* at = RowOf(target, y);
    for (int32_t x = 0; x < width; ++x, at += target.pixelBytes) {
      if (toCells == 0) {
        const CPaintCell* cell = nav.Next();
        WriteSamples(target, at, cell != nullptr ? cell->colour : 0u);
      } else {
        uint32_t samples[4] = {0, 0, 0, 0};
        ReadSamples(target, at, samples);
        StoreIntoCell(target, samples, nav);
      }
    }
  }
  return kResultSuccess;
}
