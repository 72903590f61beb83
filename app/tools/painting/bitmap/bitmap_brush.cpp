// The bitmap brush's data: its parameters and properties, its masks and
// their pyramids, and its settings block of tagged chunks.
#include "app/tools/painting/bitmap/bitmap_brush.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/tools/base/tool_properties.h"
#include "framework/core/file_stream.h"
#include "framework/core/mem_file.h"
#include "framework/core/path.h"
#include "framework/core/stream.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/imaging/image_scaling.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/raster.h"

namespace {

// The designer's button in the property list.
constexpr int32_t kToolPropertyButton = 3;

// The answers of a program without a UI manager.
class NoBitmapBrushServices final : public CBitmapBrushServices {};
NoBitmapBrushServices gDefaultServices;
// Never null: it starts at the default object and SetBitmapBrushServices puts that object back for
// a null argument, so LoadMaskImage calls through it without a check.
CBitmapBrushServices* gServices = &gDefaultServices;

// Copies a 400 by 400 picture over a mask of any size: the mask is made
// 400 by 400 first, which for a mask of that size keeps its memory.
ResultCode TakeMask(CImage8* mask, CImage8* built) {
  // The source must already be kBitmapMaskSide on both sides, since only the destination's size is
  // checked here. The copy goes through GetRow for each row and so assumes nothing about how rows
  // are spaced in either image.
  if (mask->GetWidth() != kBitmapMaskSide || mask->GetHeight() != kBitmapMaskSide || mask->HasPixels() == 0) {
    const ResultCode code = mask->Resize(kBitmapMaskSide, kBitmapMaskSide);
    if (code != kResultSuccess) return code;
  }
  CImNav8 from(built);
  CImNav8 to(mask);
  if (from.IsValid() == 0 || to.IsValid() == 0) return kResultOutOfMemory;
  for (int32_t y = 0; y < kBitmapMaskSide; ++y) std::memcpy(to.GetRow(y), from.GetRow(y), kBitmapMaskSide);
  return kResultSuccess;
}

}  // namespace

CBitmapBrushServices* GetBitmapBrushServices() { return gServices; }
void SetBitmapBrushServices(CBitmapBrushServices* services) {
  gServices = services != nullptr ? services : &gDefaultServices;
}

// ResetBrushSettings also draws the default shape mask, so a new brush has something to stamp with
// before any settings are read.
CBitmapBrush::CBitmapBrush() {
  toolId = kToolBitmapBrush;
  ResetBrushSettings();
}

CBitmapBrush::~CBitmapBrush() {
  colourImage.FreePixels();
  stampJobs.Free();
  stampHistory.Free();
  shapePyramid.Clear();
  texturePyramid.Clear();
}

// The brush's own fields go first and the base's after them, so a field that both set ends with
// the base's value.
void CBitmapBrush::ResetDefaults() {
  ResetBrushSettings();
  CToolBase::ResetDefaults();
}

// Besides the user's settings this clears what a stroke carries along (last stamp size, smoothed
// angle, direction and rotation state). It does not call RebuildBrush.
void CBitmapBrush::ResetBrushSettings() {
  fixedAngle = 0.0f;
  blendOpacity = 1.0f;
  opacity = 1.0f;
  blendMode = 0;
  modeWord = 0;
  smoothing = 0.0f;
  taper = 0.0f;
  taperPeak = 0.5f;
  sizeTaper = 1.0f;
  flowTaper = 0.0f;
  // Stored inverted: 1 here means no colour image, and GetProperty then reports 0.
  colourImageOff = 1;
  // Also stored inverted: the property is 1 minus this field, so the default reads as 1.
  pickUpStored = 0.0f;
  colourImageAlpha = 1.0f;
  secondJitter = 0.0f;
  colourJitter = 0.0f;
  colourTint = 0.0f;
  sizeIndependence = 0.0f;
  reservedA = 1.0f;
  flowIndependence = 0.0f;
  reservedB = 1.0f;
  fade = 1.0f;
  paper = 0.0f;
  spacing = 0.22f;
  flow = 0.25f;
  scatter = 0.0f;
  directionFollowing = 0.0f;
  randomAngle = 0;
  angleJitter = 0.0f;
  textureLag = 0.0f;
  textureScale = 0.5f;
  textureFollowing = 0.0f;
  textureRotation = 0.0f;
  lastStampSize = 0.0f;
  smoothedAngle = 0.0f;
  directionState = Vec2{};
  rotationState = Vec2{};
  colourImageDirty = 1;
  // The 0 drops the texture mask as well, so a reset brush has the round dot and no texture.
  MakeDefaultShapeMask(0);
}

// The last argument of each AssignModulationRow call is the length of its array and must change
// with it. The first failure stops the rest and is returned.
ResultCode CBitmapBrush::InitModulationRows() {
  const ModulationEntry wheel[] = {{kPropertyToolSize, 0.0f}, {kPropertyBitmapFlow, 0.0f}, {kPropertyBrushAngle, 0.0f}};
  const ModulationEntry rotation[] = {{kPropertyBrushAngle, 1.0f}};
  const ModulationEntry azimuth[] = {{kPropertyBrushAngle, 1.0f}};
  ResultCode code = AssignModulationRow(kModulationWheel, wheel, 3);
  if (code == kResultSuccess) code = AssignModulationRow(kModulationRotation, rotation, 1);
  if (code == kResultSuccess) code = AssignModulationRow(kModulationAzimuth, azimuth, 1);
  return code;
}

// ---- masks ----

void CBitmapBrush::MakeDefaultShapeMask(int32_t keepTexture) {
  // A caller that has just read a texture passes nonzero to keep it, as ReadToolSettings does when
  // only the shape is missing.
  if (keepTexture == 0) ClearTextureMask();
  if (shapeMask.Resize(kBitmapMaskSide, kBitmapMaskSide) != kResultSuccess) {
    // Without a mask the old pyramid would still describe the previous shape, so it goes too.
    shapePyramid.Clear();
    return;
  }
  CImNav8 nav(&shapeMask);
  if (nav.IsValid() != 0) {
    // The side is even, so the centre lies between pixels at 199.5 and the dot is symmetric. The
    // distance is scaled to reach 3.5 standard deviations at the middle of an edge: the value
    // there is 255 x exp(-6.125), about 0.56, which rounds to 1, while the four centre pixels
    // round to 255 and the corners to 0.
    const double a = (kBitmapMaskSide - 1) / 2.0;
    for (int32_t y = 0; y < kBitmapMaskSide; ++y) {
      uint8_t* row = nav.GetRow(y);
      for (int32_t x = 0; x < kBitmapMaskSide; ++x) {
        const double d = std::hypot(x - a, y - a);
        const double k = 3.5 * d / a;
        row[x] = static_cast<uint8_t>(RoundToEven(255.0 * std::exp(-0.5 * k * k)));
      }
    }
  }
  (void)shapePyramid.Build(&shapeMask);
}

// An image of size 0 stands for "no texture": WriteToolSettings then writes no texture chunk. Mask
// and pyramid are emptied together so that neither outlives the other.
void CBitmapBrush::ClearTextureMask() {
  (void)textureMask.Resize(0, 0);
  texturePyramid.Clear();
}

// A shape of 1 picks the shape mask and 0 the texture, as in LoadMaskImage and ReadMaskChunk.
// Inverting twice gives the first mask back. A mask without pixels, such as a cleared texture,
// answers kResultOutOfMemory and nothing changes.
ResultCode CBitmapBrush::InvertMask(int32_t shape) {
  CImage8& mask = Mask(shape);
  CImNav8 nav(&mask);
  if (mask.HasPixels() == 0 || mask.GetWidth() <= 0 || mask.GetHeight() <= 0 || nav.IsValid() == 0)
    return kResultOutOfMemory;
  for (int32_t y = 0; y < nav.GetHeight(); ++y) {
    uint8_t* row = nav.GetRow(y);
    for (int32_t x = 0; x < nav.GetWidth(); ++x) row[x] = static_cast<uint8_t>(255 - row[x]);
  }
  // The pyramid is made from the mask's pixels, so each change to them has to end with a new
  // Build.
  return Pyramid(shape).Build(&mask);
}

ResultCode CBitmapBrush::LoadMaskImage(int32_t shape, const vCFPath* path) {
  // Declared outside the branch because path may point at it until the file is opened.
  vCFRef chosen;
  if (path == nullptr) {
    const ResultCode resolved = GetBitmapBrushServices()->ResolveFileLocation(kFileLocationBrushMask, 1, &chosen);
    // kResultHandled counts as success with the mask untouched; SetProperty then goes on to
    // rebuild the brush as after a real load.
    if (resolved == kResultHandled) return kResultSuccess;
    if (resolved != kResultSuccess) return resolved;
    path = &chosen;
  }
  vCFile file;
  ResultCode code = file.Open(path, kFileAccessRead);
  if (code != kResultSuccess) return code;
  if (IsSupportedImage(&file) == 0) return kResultInvalidFile;
  CImage8 picture;
  code = LoadImageFromStream(&file, &picture, nullptr);
  // Only a lack of memory keeps its own code; other decoding failures are reported as an invalid
  // file.
  if (code != kResultSuccess) return code == kResultOutOfMemory ? code : kResultInvalidFile;
  // The lower bound also keeps the shorter side m, a divisor below, away from zero.
  if (picture.GetWidth() < 4 || picture.GetHeight() < 4) return kResultInvalidFile;
  if (picture.HasPixels() == 0) return kResultOutOfMemory;

  // The picture is fitted into a mask of its own first, so that a failure
  // on the way leaves the brush's mask as it was.
  CImage8 built(kBitmapMaskSide, kBitmapMaskSide);
  if (built.HasPixels() == 0) return kResultOutOfMemory;
  Rect rect = picture.GetBounds();
  const Rect whole = built.GetBounds();
  if (rect.right < kBitmapMaskSide && rect.bottom < kBitmapMaskSide) {
    // A small picture is first enlarged so that its shorter side fills the mask.
    const int32_t m = std::min(rect.right, rect.bottom);
    // Only the rectangle grows here, to carry the proportions into FitRectInRect; no pixels are
    // scaled yet. Multiplying before dividing keeps the ratio: a 100 by 70 picture gives 400 x 100
    // / 70 = 571 by 400, where dividing first would give 400 by 400.
    rect.right = kBitmapMaskSide * rect.right / m;
    rect.bottom = kBitmapMaskSide * rect.bottom / m;
  }
  Rect fitted;
  FitRectInRect(&fitted, rect, whole);
  CImNav8 source(&picture);
  CImNav8 all(&built);
  if (source.IsValid() == 0 || all.IsValid() == 0) return kResultOutOfMemory;
  // When the fitted picture leaves a margin, the whole mask is first filled with the average of
  // the picture's four corners, so the margin continues its background. Corners of 255, 255, 255
  // and 250 sum to 1015 and give 253. The fill must come before the scaled copy, which then covers
  // the fitted part.
  if (fitted.left > 0 || fitted.top > 0 || fitted.right < whole.right || fitted.bottom < whole.bottom) {
    const int32_t w = picture.GetWidth() - 1;
    const int32_t h = picture.GetHeight() - 1;
    const uint32_t corners = uint32_t{source.GetRow(0)[0]} + source.GetRow(0)[w] + source.GetRow(h)[0] +
                             source.GetRow(h)[w];
    all.Fill(static_cast<uint8_t>(corners >> 2));
  }
  CImNav8 into(&built, &fitted);
  code = ScaledCopy(&into, &source, 1);
  if (code != kResultSuccess) return code;
  // The first step that touches the brush's own mask; the pyramid has to follow it.
  code = TakeMask(&Mask(shape), &built);
  if (code != kResultSuccess) return code;
  return Pyramid(shape).Build(&Mask(shape));
}

// ---- properties ----

ResultCode CBitmapBrush::ListProperties(ToolPropertyList* list) {
  // The entries are added in table order, and a failure leaves the earlier ones in the list.
  // Settings absent from the table, such as spacing and flow, can still be reached by id through
  // SetProperty and GetProperty.
  struct Entry {
    uint32_t id;
    int32_t kind;
  };
  static constexpr Entry kEntries[] = {
      {kPropertyBlendOpacity, kToolPropertySlider},          {kPropertyBitmapFade, kToolPropertySlider},
      {kPropertySeparator, kToolPropertySeparator},          {kPropertyBitmapPaper, kToolPropertySlider},
      {kPropertySeparator, kToolPropertySeparator},          {kPropertyBitmapSizeIndependence, kToolPropertySlider},
      {kPropertySeparator, kToolPropertySeparator},          {kPropertyBitmapSmoothing, kToolPropertySlider},
      {kPropertySeparator, kToolPropertySeparator},          {kPropertyBitmapDesigner, kToolPropertyButton},
      {kPropertyToolSize, kToolPropertySize},
  };
  for (const Entry& entry : kEntries) {
    const ResultCode code = AddToolProperty(list, entry.id, entry.kind);
    if (code != kResultSuccess) return code;
  }
  return kResultSuccess;
}

// Cases that break end in RebuildBrush. The tool size returns what SetSize answers, and an unknown
// id succeeds without a rebuild. Values are stored as given, with no clamping here.
ResultCode CBitmapBrush::SetProperty(uint32_t id, float value) {
  switch (id) {
    case kPropertyToolSize:
      return SetSize(value);
    case kPropertyBlendOpacity:
      // Both fields take the value: opacity is the one reported and saved, and ReadToolSettings
      // copies it back into blendOpacity.
      opacity = value;
      blendOpacity = value;
      break;
    case kPropertyBlendMode:
      (void)SetBlendModeFromList(value);
      break;
    case kPropertyBitmapModeWord: {
      const int32_t word = RoundToEven(value);
      // The UI is told only of a real change, compared after rounding, so 2.2 over a stored 2
      // sends nothing. The rebuild runs either way.
      if (word != modeWord) {
        modeWord = word;
        SendToUIManagerFlagged(kMessageToolPropertiesChanged, this, static_cast<int32_t>(kPropertyBitmapModeWord), -1);
      }
      break;
    }
    case kPropertyBitmapSmoothing: smoothing = value; break;
    case kPropertyBitmapTaper: taper = value; break;
    case kPropertyBitmapTaperPeak: taperPeak = value; break;
    case kPropertyBitmapSizeTaper: sizeTaper = value; break;
    case kPropertyBitmapFlowTaper: flowTaper = value; break;
    // Any nonzero value switches the image on, so 0.3 reads back as 1.
    case kPropertyBitmapColourImage: colourImageOff = value == 0.0f ? 1 : 0; break;
    // Kept as the complement: 0.25 is stored as 0.75, and the settings block saves that stored
    // form.
    case kPropertyBitmapPickUp: pickUpStored = 1.0f - value; break;
    case kPropertyBitmapColourAlpha: colourImageAlpha = value; break;
    case kPropertyBitmapSecondJitter: secondJitter = value; break;
    case kPropertyBitmapColourJitter: colourJitter = value; break;
    case kPropertyBitmapTint: colourTint = value; break;
    case kPropertyBitmapSizeIndependence: sizeIndependence = value; break;
    case kPropertyBitmapFlowIndependence: flowIndependence = value; break;
    case kPropertyBitmapFade: fade = value; break;
    case kPropertyBitmapPaper: paper = value; break;
    case kPropertyBitmapSpacing: spacing = value; break;
    case kPropertyBitmapFlow: flow = value; break;
    case kPropertyBitmapScatter: scatter = value; break;
    case kPropertyBitmapDirectionFollowing: directionFollowing = value; break;
    case kPropertyBitmapRandomAngle: randomAngle = value != 0.0f ? 1 : 0; break;
    case kPropertyBitmapAngleJitter: angleJitter = value; break;
    case kPropertyBitmapTextureLag: textureLag = value; break;
    case kPropertyBitmapTextureScale: textureScale = value; break;
    case kPropertyBitmapTextureFollowing: textureFollowing = value; break;
    case kPropertyBitmapTextureRotation: textureRotation = value; break;
    case kPropertyBitmapLoadShape:
    case kPropertyBitmapLoadTexture: {
      // A failed load returns before the rebuild.
      const ResultCode code = LoadMaskImage(id == kPropertyBitmapLoadShape ? 1 : 0, nullptr);
      if (code != kResultSuccess) return code;
      break;
    }
    default:
      return kResultSuccess;
  }
  return RebuildBrush();
}

// The inverse of SetProperty, including the two settings stored inverted. Ids that only trigger an
// action, such as loading a mask, read as 0 like unknown ones.
float CBitmapBrush::GetProperty(uint32_t id) {
  switch (id) {
    case kPropertyToolSize: return GetSize();
    case kPropertyBlendOpacity: return opacity;
    case kPropertyBlendMode: return GetBlendModeListIndex();
    case kPropertyBitmapModeWord: return static_cast<float>(modeWord);
    case kPropertyBitmapSmoothing: return smoothing;
    case kPropertyBitmapTaper: return taper;
    case kPropertyBitmapTaperPeak: return taperPeak;
    case kPropertyBitmapSizeTaper: return sizeTaper;
    case kPropertyBitmapFlowTaper: return flowTaper;
    case kPropertyBitmapColourImage: return colourImageOff == 0 ? 1.0f : 0.0f;
    case kPropertyBitmapPickUp: return 1.0f - pickUpStored;
    case kPropertyBitmapColourAlpha: return colourImageAlpha;
    case kPropertyBitmapSecondJitter: return secondJitter;
    case kPropertyBitmapColourJitter: return colourJitter;
    case kPropertyBitmapTint: return colourTint;
    case kPropertyBitmapSizeIndependence: return sizeIndependence;
    case kPropertyBitmapFlowIndependence: return flowIndependence;
    case kPropertyBitmapFade: return fade;
    case kPropertyBitmapPaper: return paper;
    case kPropertyBitmapSpacing: return spacing;
    case kPropertyBitmapFlow: return flow;
    case kPropertyBitmapScatter: return scatter;
    case kPropertyBitmapDirectionFollowing: return directionFollowing;
    case kPropertyBitmapRandomAngle: return randomAngle != 0 ? 1.0f : 0.0f;
    case kPropertyBitmapAngleJitter: return angleJitter;
    case kPropertyBitmapTextureLag: return textureLag;
    case kPropertyBitmapTextureScale: return textureScale;
    case kPropertyBitmapTextureFollowing: return textureFollowing;
    case kPropertyBitmapTextureRotation: return textureRotation;
    default: return 0.0f;
  }
}

// ---- the settings block ----

ResultCode CBitmapBrush::WriteToolSettings(vCStream* stream) {
  // The order of the fields is the format: the chunk has no names or ids, so ReadChunk must read
  // the same sequence. A new field belongs at the end, where the reader's length check lets
  // records without it still load. fixedAngle is not saved.
  int64_t start = 0;
  ResultCode code = BeginChunk(stream, kBitmapChunkParameters, &start);
  if (code != kResultSuccess) return code;
  code = stream->WriteUInt32(static_cast<uint32_t>(blendMode));
  const float group1[] = {smoothing, taper, taperPeak, sizeTaper, flowTaper, pickUpStored, colourImageAlpha};
  // The code is tested before each write, so the first failure skips everything after it and is
  // the one returned.
  for (const float v : group1)
    if (code == kResultSuccess) code = stream->WriteFloat(v);
  if (code == kResultSuccess) code = stream->WriteInt32(colourImageOff != 0 ? 1 : 0);
  const float group2[] = {opacity, sizeIndependence, reservedA, flowIndependence, reservedB, fade,
                          paper,   spacing,          flow,      scatter,          directionFollowing};
  for (const float v : group2)
    if (code == kResultSuccess) code = stream->WriteFloat(v);
  if (code == kResultSuccess) code = stream->WriteInt32(randomAngle != 0 ? 1 : 0);
  const float group3[] = {angleJitter, textureLag, textureScale, textureFollowing, textureRotation,
                          secondJitter, colourJitter, colourTint};
  for (const float v : group3)
    if (code == kResultSuccess) code = stream->WriteFloat(v);
  if (code == kResultSuccess) code = EndChunk(stream, start);
  // PNG is lossless, so the 8-bit mask values are not degraded by the encoding. A mask without
  // pixels writes no chunk; on reading, a missing texture stays empty and a missing shape becomes
  // the default dot.
  const vCString png(u"PNG");
  if (code == kResultSuccess && shapeMask.HasPixels() != 0 && shapeMask.GetWidth() > 0 && shapeMask.GetHeight() > 0)
    code = WriteChunkImage(stream, kBitmapChunkShapeMask, &shapeMask, png);
  if (code == kResultSuccess && textureMask.HasPixels() != 0 && textureMask.GetWidth() > 0 &&
      textureMask.GetHeight() > 0)
    code = WriteChunkImage(stream, kBitmapChunkTextureMask, &textureMask, png);
  return code;
}

ResultCode CBitmapBrush::ReadToolSettings(vCStream* stream, int64_t length) {
  (void)shapeMask.Resize(0, 0);
  // Both masks and pyramids are emptied before reading, so a record without a texture does not
  // keep the previous brush's one. The parameters are not reset: a field the record lacks keeps
  // its current value.
  shapePyramid.Clear();
  ClearTextureMask();
  // The result is held back until the brush has a shape again, so even a failed read leaves one to
  // stamp with.
  const ResultCode code = ReadChunks(stream, length);
  // A brush cannot stamp without a shape: a record that brings none (or a
  // broken one) gets the default dot rather than an empty brush.
  if (shapeMask.HasPixels() == 0 || shapeMask.GetWidth() <= 0 || shapeMask.GetHeight() <= 0) MakeDefaultShapeMask(1);
  // blendOpacity has no field of its own in the block and is taken from the opacity just read.
  blendOpacity = opacity;
  colourImageDirty = 1;
  // A failed read is reported here without a rebuild.
  if (code != kResultSuccess) return code;
  return RebuildBrush();
}

// Tags it does not know are left unread and count as success, so a record with additional chunks
// still loads.
ResultCode CBitmapBrush::ReadChunk(vCStream* stream, int32_t tag, int64_t payloadSize) {
  switch (static_cast<uint32_t>(tag)) {
    case kBitmapChunkParameters: {
      // Fields are read only while the chunk still holds them, so a short
      // record never reads into the chunk after it.
      const int64_t start = stream->GetPosition();
      // Each field takes 4 bytes. With a payload of 10, the mode at 0 and smoothing at 4 are read,
      // but taper at 8 would need 12 bytes, so it and all later fields keep their values.
      const auto fits = [&] { return stream->GetPosition() - start + 4 <= payloadSize; };
      ResultCode code = kResultSuccess;
      const auto real = [&](float* into) {
        if (code == kResultSuccess && fits()) code = stream->ReadFloat(*into);
      };
      // Used for directionFollowing and textureRotation, the two settings held to -1..1; the other
      // reals are taken as stored.
      const auto clamped = [&](float* into) {
        if (code == kResultSuccess && fits()) code = stream->ReadFloatClamped(*into, -1.0f, 1.0f);
      };
      const auto flag = [&](int32_t* into) {
        if (code == kResultSuccess && fits()) {
          // Read into a local first, so a failed read leaves the setting alone and any nonzero
          // word becomes 1.
          int32_t word = 0;
          code = stream->ReadInt32(word);
          if (code == kResultSuccess) *into = word != 0 ? 1 : 0;
        }
      };
      if (fits()) {
        uint32_t mode = 0;
        code = stream->ReadUInt32(mode);
        // Modes above 27 fall back to 0, so a stored 28 becomes 0.
        if (code == kResultSuccess) blendMode = mode <= 27 ? static_cast<int32_t>(mode) : 0;
      }
      // These lists repeat the order of the groups in WriteToolSettings and must change together
      // with them.
      for (float* f : {&smoothing, &taper, &taperPeak, &sizeTaper, &flowTaper, &pickUpStored, &colourImageAlpha})
        real(f);
      flag(&colourImageOff);
      for (float* f : {&opacity, &sizeIndependence, &reservedA, &flowIndependence, &reservedB, &fade, &paper,
                       &spacing, &flow, &scatter})
        real(f);
      clamped(&directionFollowing);
      flag(&randomAngle);
      for (float* f : {&angleJitter, &textureLag, &textureScale, &textureFollowing}) real(f);
      clamped(&textureRotation);
      for (float* f : {&secondJitter, &colourJitter, &colourTint}) real(f);
      return code;
    }
    case kBitmapChunkShapeMask:
      return ReadMaskChunk(stream, payloadSize, 1);
    case kBitmapChunkTextureMask:
      return ReadMaskChunk(stream, payloadSize, 0);
    default:
      return kResultSuccess;
  }
}

// Unlike LoadMaskImage, this sets no minimum size of 4 and fills no margin from the corners. The
// mask is written only once the picture has been decoded and brought to mask size.
ResultCode CBitmapBrush::ReadMaskChunk(vCStream* stream, int64_t payloadSize, int32_t shape) {
  if (payloadSize <= 0 || payloadSize > INT32_MAX) return kResultInvalidFile;
  vCMemFile bytes;
  // The payload is copied out so that the decoder sees this chunk alone and cannot run on into the
  // next one. A copy shorter than the payload is a read error.
  ResultCode code = bytes.CopyFrom(*stream, stream->GetPosition(), payloadSize);
  if (code != kResultSuccess) return code;
  if (bytes.GetLength() != payloadSize) return kResultFileReadWriteError;
  // The decoder has to start at the first byte of the copy.
  bytes.Rewind();
  CImage8 picture;
  code = LoadImageFromStream(&bytes, &picture, nullptr);
  if (code != kResultSuccess) return code;
  if (picture.HasPixels() == 0 || picture.GetWidth() <= 0 || picture.GetHeight() <= 0) return kResultInvalidFile;
  CImage8 built(kBitmapMaskSide, kBitmapMaskSide);
  if (built.HasPixels() == 0) return kResultOutOfMemory;
  code = CopyImageInto(&built, &picture, 0);
  if (code == kResultSuccess) code = TakeMask(&Mask(shape), &built);
  if (code != kResultSuccess) return code;
  return Pyramid(shape).Build(&Mask(shape));
}
