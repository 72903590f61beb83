/*
 * Lays a reference image over the canvas view for tracing and picks colours from it. Drawing and
 * picking share ComputeTracingPlacement, which turns canvas positions into 16.16 image positions;
 * drawing then pales the image pixel and mixes it into the view pixel. A loaded image travels
 * through the backbone as a message, and whichever manager takes it owns it, unless it came from a
 * pool. Settings change by message, by a stored definition or live in a transform overlay session,
 * and most changes redraw the view. The definition is stored as tagged chunks.
 */
#include "app/canvas/tracing_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/canvas/canvas.h"
#include "app/layers/layer_services.h"
#include "app/layers/layer_transform_services.h"
#include "framework/core/file_stream.h"
#include "framework/core/path.h"
#include "framework/core/progress.h"
#include "framework/core/stream.h"
#include "framework/core/tagged_chunks.h"
#include "framework/imaging/bilinear_mix.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

constexpr uint32_t kCommandLoadTraceImageFromStream = 0xB2DFA214u;  // "CID_LoadTraceImageFromStream"

// Sent before the fit, a value or the offset changes, or the image is painted into a layer.
// kMessageLayerChanged follows only after that painting succeeded.
constexpr uint32_t kMessageMarkModified = 0xFF00000D;
constexpr uint32_t kMessageLayerChanged = 0xFF001001;

// The numbers are stored in streams, so they must keep their meaning. A new field takes a new
// number, which Read skips where it is not known.
enum : uint32_t {
  kTagShown = 0,
  kTagAutoTrace = 1,
  kTagFitMode = 2,
  kTagStrength = 3,
  kTagReserved = 4,
  kTagScale = 5,
  kTagOffset = 6,
  kTagPath = 7,
};

// A message carries a pointer as two 32-bit halves. Nothing checks the type, so sender and handler
// must agree on T.
template <typename T>
T* ParamRecord(int32_t low, int32_t high) {
  return PointerFromParam<T>(low, high);
}

// Halves round away from zero, for negative values too: 2.5 gives 3 and -2.5 gives -3.
int64_t Round(double value) { return std::llround(value); }

// The rectangle relative to the view rectangle, in the view image's pixels
// (as the grid takes it), clipped to the image.
Rect ViewImageArea(const Rect& rect, const Rect& v, CImage* view) {
  // With the view rectangle at left 5, columns 10 to 20 become 15 to 25. The clipping lets callers
  // walk the result without further bounds checks.
  const Rect moved{rect.left + v.left, rect.top + v.top, rect.right + v.left, rect.bottom + v.top};
  return ClipRectToRect(moved, Rect{0, 0, view->GetWidth(), view->GetHeight()});
}

// The offset and scale when a placement session started, for its cancel.
struct PlacementStart {
  Point offset;
  float scale = 0.5f;
};
// One record for the whole program: each session start overwrites it, so it serves one session at
// a time.
PlacementStart placementStart;

// The bilinear sample of the placed image at 16.16 image coordinates, with
// transparent black around it (or the image repeated when tiled).
CPixel SampleAt(const CImNav& nav, int64_t ix, int64_t iy, int32_t tiled) {
  CPixel out = 0;
  if (tiled != 0) {
    const int64_t w = static_cast<int64_t>(nav.GetWidth()) << 16;
    const int64_t h = static_cast<int64_t>(nav.GetHeight()) << 16;
    // The remainder of a negative number is negative in C++, so one image size is added: -1
    // becomes w - 1, the right edge of the tile to the left.
    ix %= w;
    iy %= h;
    if (ix < 0) ix += w;
    if (iy < 0) iy += h;
    nav.SampleWrapped(&out, static_cast<int32_t>(ix), static_cast<int32_t>(iy));
    return out;
  }
  // Far outside, the fixed-point value would not fit the navigator's form.
  const int64_t limit = int64_t{1} << 30;
  // 1 << 30 is 16384 pixels in 16.16; anything further out counts as transparent.
  if (ix < -limit || ix > limit || iy < -limit || iy > limit) return 0;
  nav.Sample(&out, static_cast<int32_t>(ix), static_cast<int32_t>(iy));
  return out;
}

}  // namespace

// ---- placement and the colour formulas ----

TracingPlacement ComputeTracingPlacement(const CTracingImageDef& def, int32_t W, int32_t H, int32_t w, int32_t h) {
  // fx and fy are the 16.16 image distance of one canvas pixel, ox and oy the image position of
  // the canvas origin, so image x = canvas x x fx + ox. An image 500 wide stretched over a canvas
  // of 1000 gives fx = 32768, half an image pixel.
  TracingPlacement p;
  // Guards the divisions below. SampleCanvasColour tests fx for 0 before it uses a placement.
  if (W <= 0 || H <= 0 || w <= 0 || h <= 0) return p;
  const int64_t wf = static_cast<int64_t>(w) << 16;
  const int64_t hf = static_cast<int64_t>(h) << 16;
  switch (def.fitMode) {
    case CTracingImageDef::kFitStretch:
      // Rounding down keeps W x fx within the image width.
      p.fx = wf / W;
      p.fy = hf / H;
      break;
    case CTracingImageDef::kFitInside:
    case CTracingImageDef::kFitFill: {
      const int64_t a = wf / W;
      const int64_t b = hf / H;
      // The larger step shrinks the image until all of it fits; the smaller one lets it cover the
      // canvas. For an image of 400 x 100 on a canvas of 200 x 200, a is 2.0 and b is 0.5: inside
      // takes 2.0 and shows it 200 x 50, fill takes 0.5.
      p.fx = p.fy = def.fitMode == CTracingImageDef::kFitInside ? std::max(a, b) : std::min(a, b);
      p.ox = (wf - W * p.fx) / 2;
      // Centres the image. In that inside case oy = (100 - 400) / 2 = -150 image pixels, so the
      // first 75 canvas rows lie above it.
      p.oy = (hf - H * p.fy) / 2;
      break;
    }
    default: {
      // The clamp also keeps the division below away from zero. The stored scale is not changed.
      const float s = std::clamp(def.scale, 0.1f, 10.0f);
      // The step is the inverse of the scale: scale 2 gives 32768, so one image pixel spans two
      // canvas pixels.
      const int64_t k = Round(65536.0 / s);
      p.fx = p.fy = k;
      // The offset counts canvas pixels. It is subtracted because moving the image right makes a
      // fixed canvas point show something further left in it.
      p.ox = (wf - W * k) / 2 - k * def.offset.x;
      p.oy = (hf - H * k) / 2 - k * def.offset.y;
      p.tiled = def.fitMode == CTracingImageDef::kFitFreeTiled ? 1 : 0;
      break;
    }
  }
  return p;
}

// Pales an image pixel toward white by its alpha and returns it opaque. The product leaves about
// alpha x 121 / 256, so an opaque pixel gets the weight 120 of 256, and an almost transparent one
// gives plain white.
CPixel TracingColour(CPixel v) {
  const uint32_t p = static_cast<uint32_t>((static_cast<uint64_t>(v >> 8) * 121u) >> 24);
  if (p == 0) return 0xFFFFFFFFu;
  CPixel out = 0xFF000000u;
  for (int32_t shift = 0; shift <= 16; shift += 8) {
    const uint32_t c = (v >> shift) & 255u;
    // Works on the distance from white: opaque black gives 255 - ((255 x 120 + 127) >> 8) = 135,
    // and white stays 255.
    const uint32_t t = 255u - (((255u - c) * p + 127u) >> 8);
    out |= t << shift;
  }
  return out;
}

// Moves each colour channel of the view toward the tracing colour by the weight and keeps the
// view's alpha.
CPixel MixTracingColour(CPixel view, CPixel tracing, int32_t weight) {
  // Stretches 0..255 to 0..256, so that the shift by 8 below can reach the whole distance: 255
  // becomes 256 and 220 becomes 221.
  const uint32_t s = static_cast<uint32_t>((static_cast<uint64_t>(std::clamp(weight, 0, 255)) * 4227199u) >> 22);
  CPixel out = view & 0xFF000000u;
  for (int32_t shift = 0; shift <= 16; shift += 8) {
    const int32_t d = static_cast<int32_t>((view >> shift) & 255u);
    const int32_t t = static_cast<int32_t>((tracing >> shift) & 255u);
    // The step is taken from the absolute distance, so rounding is the same whether the channel
    // rises or falls. From 255 toward 135 at weight 220 it is (120 x 221 + 127) >> 8 = 104, giving
    // 151.
    const int32_t step = static_cast<int32_t>((static_cast<uint32_t>(std::abs(t - d)) * s + 127u) >> 8);
    const int32_t c = t >= d ? d + step : d - step;
    out |= static_cast<uint32_t>(std::clamp(c, 0, 255)) << shift;
  }
  return out;
}

// Strength 1 gives 220, not 255, so the view still shows through at full strength. Strengths from
// about 1.16 up reach the cap.
int32_t TracingMixWeight(float strength) {
  return static_cast<int32_t>(std::clamp<int64_t>(Round(static_cast<double>(strength) * 220.0), 0, 255));
}

// ---- the definition record ----

ResultCode CTracingImageDef::Write(vCStream* stream) const {
  // The first failing chunk ends the writing, and its code is returned; what was written before
  // stays in the stream.
  if (stream == nullptr) return kResultBadParameter;
  ResultCode code = WriteChunkInt32(stream, kTagShown, shown);
  if (code == kResultSuccess) code = WriteChunkInt32(stream, kTagAutoTrace, autoTrace);
  if (code == kResultSuccess) code = WriteChunkInt32(stream, kTagFitMode, fitMode);
  if (code == kResultSuccess) code = WriteChunkFloat(stream, kTagStrength, strength);
  if (code == kResultSuccess) code = WriteChunkFloat(stream, kTagReserved, reserved);
  if (code == kResultSuccess) code = WriteChunkFloat(stream, kTagScale, scale);
  if (code == kResultSuccess) {
    // The casts keep the bit pattern, so a negative offset survives: -5 is stored as 0xFFFFFFFB.
    code = WriteChunkUInt32Pair(stream, kTagOffset, static_cast<uint32_t>(offset.x), static_cast<uint32_t>(offset.y));
  }
  if (code == kResultSuccess) code = WriteChunkString(stream, kTagPath, path);
  return code;
}

// Reads chunks in whatever order they come: a 4-byte tag, an 8-byte size, then the payload. A
// field without a chunk keeps its value, and a repeated chunk overwrites the earlier one. A
// failure leaves the fields read so far changed.
ResultCode CTracingImageDef::Read(vCStream* stream) {
  if (stream == nullptr) return kResultBadParameter;
  while (stream->IsAtEnd() == 0) {
    const int64_t start = stream->GetPosition();
    const int64_t left = stream->GetLength() - start;
    // A remainder too short for a tag, or below for tag and size, ends the reading with a code
    // other than success.
    if (left < 4) return kResultHandled;
    uint32_t tag = 0;
    ResultCode code = stream->ReadUInt32(tag);
    if (code != kResultSuccess) return code;
    if (left < 12) return kResultHandled;
    int64_t size = 0;
    code = stream->ReadInt64(size);
    if (code != kResultSuccess) return code;
    // A size from outside must neither loop nor run past the stream.
    if (size < 0 || size > left - kChunkHeaderSize) return kResultFileReadWriteError;
    switch (tag) {
      case kTagShown:
        code = stream->ReadInt32(shown);
        break;
      case kTagAutoTrace:
        code = stream->ReadInt32(autoTrace);
        break;
      case kTagFitMode: {
        uint32_t mode = 0;
        code = stream->ReadUInt32(mode);
        if (code == kResultSuccess) fitMode = static_cast<int32_t>(mode);
        break;
      }
      case kTagStrength:
        code = stream->ReadFloat(strength);
        break;
      case kTagReserved:
        code = stream->ReadFloat(reserved);
        break;
      case kTagScale:
        code = stream->ReadFloat(scale);
        break;
      case kTagOffset:
        code = stream->ReadUInt32Pair(offset);
        break;
      case kTagPath: {
        vCString text;
        code = stream->ReadLine(text);
        if (code == kResultSuccess) {
          text.TrimSet(vCString(u" \t\r\n"));
          // Assigned only after a successful read, so a failing one keeps the old path.
          path = text;
        }
        break;
      }
      // The seek below passes over the payload of an unknown tag.
      default:
        break;
    }
    if (code != kResultSuccess) return code;
    // Seeks from the chunk's start by its stated size, however much the case above read. Since
    // size is not negative, each round moves on by at least the header and the loop ends.
    code = stream->Seek(start + kChunkHeaderSize + size);
    if (code != kResultSuccess) return code;
  }
  return kResultSuccess;
}

// ---- the manager ----

CTracingManager::~CTracingManager() { ReleaseImage(); }

// Destroys the image only when the manager owns it; a pooled one is just let go. The cleared
// pointer makes a second call harmless.
void CTracingManager::ReleaseImage() {
  if (image != nullptr && pooled == 0) image->destroy(1);
  image = nullptr;
  pooled = 0;
}

void CTracingManager::Redraw() {
  // Settings may change before a view exists; then there is nothing to redraw.
  if (canvas == nullptr || canvas->viewWidget == nullptr || canvas->viewUpdater == nullptr) return;
  canvas->viewUpdater->BuildEdgeFalloff();
  canvas->viewUpdater->InvalidateView(1);
}

// Computed anew on each call, so a changed definition, canvas size or image takes effect without
// any update step.
TracingPlacement CTracingManager::Placement() const {
  if (canvas == nullptr || image == nullptr) return TracingPlacement{};
  return ComputeTracingPlacement(definition, canvas->width, canvas->height, image->GetWidth(), image->GetHeight());
}

// Takes ownership of the image. Passing the one already held must not destroy it, hence the
// comparison; it counts as owned from then on.
ResultCode CTracingManager::SetImage(CImage* newImage) {
  if (newImage != image) ReleaseImage();
  image = newImage;
  pooled = 0;
  Redraw();
  return kResultSuccess;
}

// Holds an image that stays the pool's, so ReleaseImage will not destroy it. Null leaves the mark
// at 0.
ResultCode CTracingManager::SetPooledImage(CImage* newImage) {
  if (newImage != image) ReleaseImage();
  image = newImage;
  pooled = newImage != nullptr ? 1 : 0;
  Redraw();
  return kResultSuccess;
}

// Drops the image and its path but keeps the fit, strength, scale and offset.
void CTracingManager::Clear() {
  ReleaseImage();
  definition.path = vCString();
  if (canvas != nullptr && canvas->viewWidget != nullptr && canvas->viewUpdater != nullptr) {
    canvas->viewUpdater->InvalidateView(0);
  }
}

// Gives the image's own colour at a canvas position, not the paled one drawn over the view;
// strength and shown do not matter. It answers 0 without an image, outside it, or when autoTrace
// is off and force is 0.
CPixel CTracingManager::SampleCanvasColour(Vec2 at, int32_t force) {
  if (image == nullptr || (definition.autoTrace == 0 && force == 0)) return 0;
  const TracingPlacement p = Placement();
  CImNav nav(image);
  if (nav.IsValid() == 0 || p.fx == 0) return 0;
  int64_t ix = Round(static_cast<double>(p.fx) * at.x) + p.ox;
  int64_t iy = Round(static_cast<double>(p.fy) * at.y) + p.oy;
  // The shift rounds down, so half a pixel left of the image, -32768, gives cell -1 and is
  // rejected below instead of passing as column 0.
  int64_t cx = ix >> 16;
  int64_t cy = iy >> 16;
  const int32_t w = nav.GetWidth();
  const int32_t h = nav.GetHeight();
  if (p.tiled != 0) {
    // Adding w between the two remainders brings negative cells into 0..w - 1: with w = 10, cell
    // -3 becomes 7.
    cx = ((cx % w) + w) % w;
    cy = ((cy % h) + h) % h;
  }
  // The last row and column serve only as neighbours.
  if (cx < 0 || cx > w - 2 || cy < 0 || cy > h - 2) return 0;
  const CPixel* top = nav.GetRow(static_cast<int32_t>(cy));
  const CPixel* bottom = nav.GetRow(static_cast<int32_t>(cy) + 1);
  // The upper 8 bits of the fraction are the blend weights: ix = 0x28000 is column 2 with weight
  // 128 toward column 3.
  return BilinearARGB(top[cx], top[cx + 1], bottom[cx], bottom[cx + 1], static_cast<uint32_t>((ix >> 8) & 255),
                      static_cast<uint32_t>((iy >> 8) & 255));
}

CPixel CTracingManager::SampleColour(Point viewPoint, int32_t force) {
  if (image == nullptr || (definition.autoTrace == 0 && force == 0) || canvas == nullptr) return 0;
  Vec2 at{static_cast<float>(viewPoint.x), static_cast<float>(viewPoint.y)};
  // ViewToCanvas works in place and takes account of the view's state, so the pick follows what
  // the user sees under the pointer.
  canvas->ViewToCanvas(&at);
  return SampleCanvasColour(at, force);
}

ResultCode CTracingManager::PostSampledCanvasColour(Vec2 canvasPoint) {
  const CPixel colour = SampleCanvasColour(canvasPoint, 0);
  // Transparent means there is nothing to pick here, which is no failure; no message goes out.
  if ((colour >> 24) == 0) return kResultSuccess;
  // Red, green and blue as 0..1. The array lives only until this method returns, so a receiver
  // must take the values during the send.
  float rgb[3] = {static_cast<float>((colour >> 16) & 255u) / 255.0f, static_cast<float>((colour >> 8) & 255u) / 255.0f,
                  static_cast<float>(colour & 255u) / 255.0f};
  const int64_t param = ParamFromPointer(rgb);
  (void)SendToBackboneFlagged(kMessageTracingPickedColour, this, ParamLow(param), ParamHigh(param));
  return kResultSuccess;
}

ResultCode CTracingManager::PostSampledColour(Point viewPoint) {
  if (canvas == nullptr) return kResultSuccess;
  Vec2 at{static_cast<float>(viewPoint.x), static_cast<float>(viewPoint.y)};
  canvas->ViewToCanvas(&at);
  return PostSampledCanvasColour(at);
}

// ---- drawing over the view ----

template <typename Walk>
ResultCode CTracingManager::DrawOver(const Rect& rect, CImage* view, Walk walk) {
  // Having nothing to draw counts as success, so callers need not check for an image first.
  if (canvas == nullptr || canvas->viewWidget == nullptr || image == nullptr || definition.shown == 0 ||
      view == nullptr) {
    return kResultSuccess;
  }
  const Rect area = ViewImageArea(rect, canvas->viewRect, view);
  if (area.IsEmpty()) return kResultSuccess;
  CImNav target(view, &area);
  CImNav source(image);
  if (target.IsValid() == 0 || source.IsValid() == 0) return kResultOutOfMemory;
  const TracingPlacement p = Placement();
  const int32_t weight = TracingMixWeight(definition.strength);
  // The whole chain for one pixel: over a white view, opaque black at strength 1 is paled to 135
  // and mixed to 151. Transparent image parts, and the surroundings of an untiled image, pale to
  // white and so lighten the view.
  const auto mix = [&](CPixel* pixel, int64_t ix, int64_t iy) {
    *pixel = MixTracingColour(*pixel, TracingColour(SampleAt(source, ix, iy, p.tiled)), weight);
  };
  // The walk only decides which image position each view pixel gets; this division lets the plain
  // and the rotated view share everything else.
  walk(area, target, p, mix);
  return kResultSuccess;
}

// Without rotation, columns and rows are independent: one start position is computed exactly and
// the rest follow by adding a fixed step.
ResultCode CTracingManager::DrawIntoView(const Rect& rect, CImage* view) {
  return DrawOver(rect, view, [this](const Rect& area, CImNav& target, const TracingPlacement& p, auto mix) {
    const Rect& v = canvas->viewRect;
    // A zoom of 0 or less is taken as 1, which keeps the divisions valid.
    const double z = canvas->zoom > 0.0f ? canvas->zoom : 1.0;
    // Image units per view pixel; the canvas's mirroring walks backwards.
    const int64_t stepX = Round(static_cast<double>(p.fx) / z) * (canvas->flipX != 0 ? -1 : 1);
    const int64_t stepY = Round(static_cast<double>(p.fy) / z) * (canvas->flipY != 0 ? -1 : 1);
    // Mirrored, a view pixel shows the cell the display mirrors it onto.
    const auto canvasAt = [](int32_t viewPixel, double zoom, int32_t flip, int32_t extent) {
      // Mirrored at zoom 1 on an extent of 100, view pixel 0 gives 99 and pixel 99 gives 0.
      return flip != 0 ? extent - (viewPixel + 1) / zoom : viewPixel / zoom;
    };
    // Taken from the clipped area and not from rect, so a part cut off at the left or top does not
    // shift the image.
    const int32_t rx0 = area.left - v.left;
    const int32_t ry0 = area.top - v.top;
    const int64_t startX = Round(static_cast<double>(p.fx) * canvasAt(rx0, z, canvas->flipX, canvas->width)) + p.ox;
    int64_t iy = Round(static_cast<double>(p.fy) * canvasAt(ry0, z, canvas->flipY, canvas->height)) + p.oy;
    // Each step is rounded to 1/65536 of an image pixel, so even 4000 additions drift by at most
    // about 0.03 pixels.
    for (int32_t y = 0; y < target.GetHeight(); ++y, iy += stepY) {
      CPixel* row = target.GetRow(y);
      int64_t ix = startX;
      for (int32_t x = 0; x < target.GetWidth(); ++x, ix += stepX) {
        mix(&row[x], ix, iy);
      }
    }
  });
}

// With rotation both canvas coordinates change along a row. Three converted points give the origin
// and the two step vectors, which holds because the view mapping is linear; the walk then needs
// additions only.
ResultCode CTracingManager::DrawIntoRotatedView(const Rect& rect, CImage* view) {
  return DrawOver(rect, view, [this](const Rect& area, CImNav& target, const TracingPlacement& p, auto mix) {
    // The canvas point of a view pixel in 16.16, with the steps one pixel to
    // the right and one row down give it.
    const auto canvasPoint = [&](double x, double y) {
      Vec2 at{static_cast<float>(x), static_cast<float>(y)};
      canvas->ViewToCanvas(&at);
      return at;
    };
    const Vec2 origin = canvasPoint(area.left, area.top);
    const Vec2 right = canvasPoint(area.left + 1, area.top);
    const Vec2 down = canvasPoint(area.left, area.top + 1);
    // Canvas coordinates go to 16.16 so that the walk adds integers.
    const auto fixed = [](double value) { return Round(value * 65536.0); };
    const int64_t colX = fixed(right.x - origin.x);
    const int64_t colY = fixed(right.y - origin.y);
    const int64_t rowX = fixed(down.x - origin.x);
    const int64_t rowY = fixed(down.y - origin.y);
    const int64_t W = static_cast<int64_t>(canvas->width) << 16;
    const int64_t H = static_cast<int64_t>(canvas->height) << 16;
    int64_t lineX = fixed(origin.x);
    int64_t lineY = fixed(origin.y);
    for (int32_t y = 0; y < target.GetHeight(); ++y, lineX += rowX, lineY += rowY) {
      CPixel* row = target.GetRow(y);
      int64_t cx = lineX;
      int64_t cy = lineY;
      for (int32_t x = 0; x < target.GetWidth(); ++x, cx += colX, cy += colY) {
        // View pixels beside the rotated canvas stay as they are. The steps sit in the loop
        // header, so skipping a pixel does not lose the position.
        if (cx < 0 || cy < 0 || cx >= W || cy >= H) continue;
        // Canvas 16.16 to image 16.16: the factors are 16.16 too.
        const int64_t ix = ((cx * p.fx) >> 16) + p.ox;
        // The product of two 16.16 values has 32 fraction bits, and the shift drops 16: canvas 3.0
        // (196608) times 0.5 (32768) gives 98304, which is 1.5.
        const int64_t iy = ((cy * p.fy) >> 16) + p.oy;
        mix(&row[x], ix, iy);
      }
    }
  });
}

// ---- loading ----

ResultCode CTracingManager::LoadImageFromStream(vCStream* stream) {
  vCProgress progress(100, vCString(), vCProgress::kModeBusy);
  if (stream == nullptr) return kResultBadParameter;
  auto* loaded = new CImage();
  if (loaded == nullptr) return kResultOutOfMemory;
  (void)progress.Report(0.3f);
  const ResultCode read = ReadImage(stream, loaded, nullptr);
  // A reader may succeed and still leave no pixels, which counts as a failed read. Nobody else has
  // the image yet, so it is destroyed here.
  if (read != kResultSuccess || loaded->HasPixels() == 0) {
    loaded->destroy(1);
    return kResultFileReadWriteError;
  }
  (void)progress.Report(0.9f);
  // From here on the image belongs to whoever takes it, and must not be used again in this method.
  return HandOverTracingImage(this, loaded, this);
}

// Offers the image to the backbone, then asks who holds it, and destroys it when neither the
// answer nor the keeper is this image. The caller gives up the image in every case.
ResultCode HandOverTracingImage(vCCmdTarget* sender, CImage* image, const CTracingManager* keeper) {
  if (image == nullptr) return kResultBadParameter;
  ResultCode code = kResultSuccess;
  // Stays null when nobody answers the query, which counts as not taken.
  CImage* held = nullptr;
  if (sender != nullptr) {
    const int64_t param = ParamFromPointer(image);
    code = sender->SendToBackboneFlagged(kMessageTracingSetImage, sender, ParamLow(param), ParamHigh(param));
    // Whichever tracing manager the backbone handed the image to now holds it.
    const int64_t query = ParamFromPointer(&held);
    (void)sender->SendToBackbone(kMessageTracingImageQuery, sender, ParamLow(query), ParamHigh(query));
  }
  // The keeper is asked directly as well, since the query may be answered by another manager or by
  // none.
  if (held != image && (keeper == nullptr || keeper->image != image)) image->destroy(1);
  return code;
}

// Takes over a stored definition and loads the image its path names. File and format are checked
// before anything changes, and a failed load puts the old definition back.
ResultCode CTracingManager::LoadDefinition(const CTracingImageDef& def) {
  const vCFRef file(def.path);
  if (!file.Exists()) return kResultFileNotFound;
  vCFile stream;
  if (stream.Open(&file, kFileAccessRead) != kResultSuccess) return kResultFileOpenError;
  if (IsSupportedImage(&stream) == 0) {
    stream.Close();
    return kResultBadParameter;
  }
  // The new definition goes in before the load, so that an image arriving during it is already
  // drawn with the new fit, scale and offset.
  const CTracingImageDef before = definition;
  definition.Assign(def);
  // The command's own handler, not the dispatch, which answers 0 whatever
  // happened: it loads, shows and records the image as a user's load does.
  ResultCode code = kResultNotImplemented;
  if (auto* dispatch = dynamic_cast<CUICommandDispatch*>(GetGlobalUIManager())) {
    // Cast to the base class first: the receiver reads the number back as a vCStream pointer,
    // which need not equal the address of the derived object.
    const int64_t param = ParamFromPointer(static_cast<vCStream*>(&stream));
    code = dispatch->RunStreamCommand(kCommandLoadTraceImageFromStream, ParamLow(param), ParamHigh(param));
  }
  // kResultNotImplemented stands both for a missing dispatch and for a command that did not run;
  // in either case the image is loaded directly.
  const bool ranCommand = code != kResultNotImplemented;
  if (!ranCommand) code = LoadImageFromStream(&stream);
  stream.Close();
  if (code != kResultSuccess) {
    definition = before;
    return code;
  }
  // As the tracing-image command does: a loaded image shows.
  return ranCommand ? kResultSuccess : SendToBackboneFlagged(kMessageTracingShow, this, 1, 0);
}

// ---- placement with the transform overlay ----

ResultCode CTracingManager::PlaceWithTransformPane() {
  // The other fit modes compute their own scale and position, so dragging would have no effect.
  if (definition.fitMode != CTracingImageDef::kFitFree && definition.fitMode != CTracingImageDef::kFitFreeTiled) {
    return kResultSuccess;
  }
  // An image the user cannot see is not offered for placing.
  if (image == nullptr || definition.strength == 0.0f || definition.shown == 0 || canvas == nullptr) {
    return kResultSuccess;
  }
  CFrontDocumentLayerServices* services = GetFrontDocumentLayerServices();
  if (services == nullptr) return kResultSuccess;
  // While a script plays, no interactive session is opened.
  if (CLayerScriptRecorder* recorder = services->GetFrontScriptRecorder(); recorder && recorder->IsPlaying() != 0) {
    return kResultSuccess;
  }
  CXFormOverlayServices* overlay = services->GetTransformOverlay();
  if (overlay == nullptr) return kResultSuccess;
  TransformState state;
  InitTransformState(&state);
  state.flags = 0x85;
  const int32_t w = image->GetWidth();
  const int32_t h = image->GetHeight();
  // The content box is centred on the origin, so that the translation below is the image's centre.
  // An odd width of 5 gives -2 to 3.
  const float left = static_cast<float>(-w / 2);
  const float top = static_cast<float>(-h / 2);
  state.content = RRect{left, top, left + static_cast<float>(w), top + static_cast<float>(h)};
  state.scaleX = state.scaleY = definition.scale;
  state.rotation = 0.0f;
  // The offset counts from the canvas centre, the overlay from its corner: on a canvas 800 wide,
  // offset 30 becomes 430. OnTransform undoes this.
  state.translation =
      Vec2{static_cast<float>(definition.offset.x + static_cast<int32_t>(Round(canvas->width / 2.0))),
           static_cast<float>(definition.offset.y + static_cast<int32_t>(Round(canvas->height / 2.0)))};
  // The overlay gets the bare this pointer for its callbacks, so the manager has to outlive the
  // session.
  const ResultCode code = overlay->BeginSession(
      state,
      [](void* client, int32_t value, int32_t, TransformState* s, int32_t phase) {
        return CTracingManager::OnTransform(client, value, s, phase);
      },
      this, -1);
  DestroyTransformState(&state);
  return code;
}

// The overlay's callback during a session: it turns the overlay's state back into offset and scale
// and redraws when they changed. What else happens depends on the phase.
ResultCode CTracingManager::OnTransform(void* client, int32_t, TransformState* state, int32_t phase) {
  auto* self = static_cast<CTracingManager*>(client);
  if (self == nullptr || state == nullptr || self->canvas == nullptr) return kResultSuccess;
  CTracingImageDef& def = self->definition;
  const Point offset{static_cast<int32_t>(Round(state->translation.x - self->canvas->width / 2.0f)),
                     static_cast<int32_t>(Round(state->translation.y - self->canvas->height / 2.0f))};
  const bool differs = offset.x != def.offset.x || offset.y != def.offset.y || state->scaleX != def.scale;
  // Must come before the update below, which may already overwrite the values in this same call.
  if (phase == kTransformPhaseStart) placementStart = PlacementStart{def.offset, def.scale};
  // A quiet end leaves the definition as the last earlier call left it. Without a difference the
  // redraw is saved.
  if (differs && phase != kTransformPhaseEndQuietly) {
    def.offset = offset;
    def.scale = state->scaleX;
    self->Redraw();
  }
  // Only the final placement goes into the script, not each movement on the way.
  if (phase == kTransformPhaseEnd) {
    CFrontDocumentLayerServices* services = GetFrontDocumentLayerServices();
    CLayerScriptRecorder* recorder = services != nullptr ? services->GetFrontScriptRecorder() : nullptr;
    if (recorder != nullptr && recorder->IsRecording() != 0) {
      return recorder->RecordTracingTransform(def.scale, def.offset);
    }
  }
  // This phase takes the session back: the values from its start replace even those the update
  // above has just written.
  if (phase == kTransformPhaseApply) {
    def.offset = placementStart.offset;
    def.scale = placementStart.scale;
    self->Redraw();
  }
  return kResultSuccess;
}

// ---- messages ----

ResultCode CTracingManager::HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t set) {
  // Answers the tracing messages in three steps: those with their own meaning for low and high,
  // then the whole definition, then single values behind one null check. A non-zero set writes a
  // value, zero reads it into the caller's variable. Unknown messages count as success.
  CTracingImageDef& def = definition;
  const auto redrawWithImage = [&] {
    if (image != nullptr) Redraw();
  };
  // For values that show only while the image does; a hidden image needs no redraw.
  const auto redrawShown = [&] {
    if (image != nullptr && def.shown != 0) Redraw();
  };
  switch (message) {
    case kMessageTracingLoadStream:
      return LoadImageFromStream(ParamRecord<vCStream>(low, high));
    case kMessageTracingSetImage:
      return SetImage(ParamRecord<CImage>(low, high));
    case kMessageTracingNoImage:
      return SetImage(nullptr);
    case kMessageTracingPlace:
      return PlaceWithTransformPane();
    case kMessageTracingShow:
      if (set == 0) {
        if (int32_t* out = ParamRecord<int32_t>(low, high)) *out = def.shown;
        return kResultSuccess;
      }
      // The toggle goes round through the backbone so that every listener
      // sees the explicit new value.
      if (low == 2) return SendToBackboneFlagged(kMessageTracingShow, this, def.shown != 0 ? 0 : 1, 0);
      // Any other non-zero value counts as 1, and setting the present state again does not redraw.
      if ((low != 0 ? 1 : 0) != def.shown) {
        def.shown = low != 0 ? 1 : 0;
        redrawWithImage();
      }
      return kResultSuccess;
    case kMessageTracingImageQuery:
      if (set == 0) {
        // HandOverTracingImage relies on this answer to learn whether its image was taken. The
        // pointer is lent; ownership stays here.
        if (CImage** out = ParamRecord<CImage*>(low, high)) *out = image;
      }
      return kResultSuccess;
    case kMessageTracingToPaint: {
      if (set == 0 || image == nullptr || canvas == nullptr) return kResultSuccess;
      (void)SendToBackboneFlagged(kMessageMarkModified, this, 0, 0);
      // The scale is clamped to the range ComputeTracingPlacement uses, so that the painted image
      // gets the size seen in the view.
      const ResultCode code = canvas->layerManager.DrawImageIntoCurrentLayer(
          std::clamp(def.scale, 0.1f, 10.0f), image, static_cast<ImagePlacementMode>(def.fitMode), def.offset);
      if (code == kResultSuccess) (void)SendToBackboneFlagged(kMessageLayerChanged, this, 0, 0);
      return code;
    }
    default:
      break;
  }
  void* record = ParamRecord<void>(low, high);
  switch (message) {
    case kMessageTracingDefinition: {
      auto* other = static_cast<CTracingImageDef*>(record);
      // Stands before the general null check because setting a null definition is an error, while
      // reading into null is ignored.
      if (set != 0) return other != nullptr ? LoadDefinition(*other) : kResultBadParameter;
      if (other != nullptr) other->Assign(def);
      return kResultSuccess;
    }
    default:
      break;
  }
  // The cases below read or write through the record without checking it again.
  if (record == nullptr) return kResultSuccess;
  switch (message) {
    case kMessageTracingAuto:
      if (set != 0) {
        // No redraw: this switch only governs picking colours, not what is drawn.
        def.autoTrace = *static_cast<int32_t*>(record);
      } else {
        *static_cast<int32_t*>(record) = def.autoTrace;
      }
      return kResultSuccess;
    case kMessageTracingFit:
      if (set != 0) {
        (void)SendToBackboneFlagged(kMessageMarkModified, this, 0, 0);
        def.fitMode = *static_cast<int32_t*>(record);
        redrawWithImage();
      } else {
        *static_cast<int32_t*>(record) = def.fitMode;
      }
      return kResultSuccess;
    case kMessageTracingStrengthValue:
    case kMessageTracingScaleValue:
    case kMessageTracingReservedValue: {
      // The three float settings share one path. They are stored as given; ComputeTracingPlacement
      // limits the scale and TracingMixWeight the strength when they are used.
      float* value = message == kMessageTracingStrengthValue ? &def.strength
                     : message == kMessageTracingScaleValue  ? &def.scale
                                                             : &def.reserved;
      if (set != 0) {
        (void)SendToBackboneFlagged(kMessageMarkModified, this, 0, 0);
        *value = *static_cast<float*>(record);
        redrawShown();
      } else {
        *static_cast<float*>(record) = *value;
      }
      return kResultSuccess;
    }
    case kMessageTracingOffsetValue: {
      // Two 32-bit integers, x before y; the caller's record must hold both.
      auto* pair = static_cast<int32_t*>(record);
      if (set != 0) {
        (void)SendToBackboneFlagged(kMessageMarkModified, this, 0, 0);
        def.offset = Point{pair[0], pair[1]};
        redrawShown();
      } else {
        pair[0] = def.offset.x;
        pair[1] = def.offset.y;
      }
      return kResultSuccess;
    }
    case kMessageTracingPathText:
      if (set != 0) {
        // Only the text changes; loading the image of a path is the work of
        // kMessageTracingDefinition.
        def.path = *static_cast<vCString*>(record);
      } else {
        *static_cast<vCString*>(record) = def.path;
      }
      return kResultSuccess;
    default:
      return kResultSuccess;
  }
}
