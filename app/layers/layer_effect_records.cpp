// The effect settings as one chunk record: written whole, read back clamped.
#include <algorithm>
#include <cmath>

#include "app/layers/layer_effect_manager.h"
#include "app/layers/layer_services.h"
#include "framework/core/mem_file.h"
#include "framework/core/stream.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/image_format_dispatch.h"

namespace {

// The lower bound is fixed at 0, so with a maximum of 500 a stored -3 gives 0 and 620 gives 500.
int32_t ClampInt(int32_t value, int32_t maximum) { return value < 0 ? 0 : (value > maximum ? maximum : value); }

// Below the minimum gives the minimum, at or above the maximum the maximum;
// a value that is not a number gives the minimum.
float ClampFloat(float value, float minimum, float maximum) {
  // The comparison is negated on purpose: every comparison with a NaN is false, so a plain value
  // <= minimum would let a NaN through both tests and return it.
  if (!(value > minimum)) return minimum;
  if (value >= maximum) return maximum;
  return value;
}

}  // namespace

// Writes one effect as a chunk whose tag is kTagEffectEntry plus the index; ReadChunk subtracts
// the same base to find the entry again, so the index order is part of the format. The caller must
// pass a non-null stream and an index below kEffectKindCount. The first failing write ends the
// work and its code is returned.
ResultCode CLayerEffectManager::WriteEntry(vCStream* stream, int32_t index) {
  const LayerEffectEntry& entry = effects_.entries[index];
  int64_t start = 0;
  ResultCode code = BeginChunk(stream, kTagEffectEntry + static_cast<uint32_t>(index), &start);
  // Keeps the first failure. The argument has already been evaluated when this runs, so the test
  // of code in front of each later call is what stops further writing, not this lambda.
  auto step = [&](ResultCode next) {
    if (code == kResultSuccess) code = next;
  };
  if (code != kResultSuccess) return code;
  step(WriteChunkInt32(stream, kTagEffectEnabled, entry.enabled));
  if (code == kResultSuccess) step(WriteChunkFloat(stream, kTagEffectOpacity, entry.opacity));
  if (code == kResultSuccess) step(WriteChunkInt32(stream, kTagEffectSize, entry.size));
  if (code == kResultSuccess) step(WriteChunkUInt32(stream, kTagEffectColour, entry.colour));
  if (code == kResultSuccess) step(WriteChunkInt32(stream, kTagEffectBlendMode, entry.blendMode));
  // Distance is written just for the shadow kinds, and the reader stores it under the same
  // condition; change both together.
  if (index <= kEffectInnerShadow && code == kResultSuccess) {
    step(WriteChunkInt32(stream, kTagEffectDistance, entry.distance));
  }
  // The bevel has an angle but no distance, hence the wider condition here. ReadChunk repeats it
  // for the angle.
  if ((index <= kEffectInnerShadow || index == kEffectBevel) && code == kResultSuccess) {
    step(WriteChunkFloat(stream, kTagEffectAngle, entry.angle));
    if (code == kResultSuccess) step(WriteChunkInt32(stream, kTagEffectGlobalUse, entry.useGlobalAngle));
  }
  // The style, depth and texture settings belong to the manager and the highlight to effects_, not
  // to an entry. They travel inside the bevel's chunk so that they are written once.
  if (index == kEffectBevel && code == kResultSuccess) {
    step(WriteChunkInt32(stream, kTagBevelStyle, bevelStyle));
    if (code == kResultSuccess) step(WriteChunkInt32(stream, kTagBevelTechnique, bevelTechnique));
    if (code == kResultSuccess) step(WriteChunkFloat(stream, kTagBevelDepth, bevelDepth));
    if (code == kResultSuccess) step(WriteChunkInt32(stream, kTagBevelExtra, bevelExtra));
    if (code == kResultSuccess) step(WriteChunkUInt32(stream, kTagHighlightColour, effects_.highlightColour));
    if (code == kResultSuccess) step(WriteChunkInt32(stream, kTagHighlightMode, effects_.highlightMode));
    // Without a texture the chunk is left out altogether; the reader treats an empty texture chunk
    // as an error.
    if (code == kResultSuccess && texture != nullptr) {
      step(WriteChunkImage(stream, kTagBevelTexture, texture, vCString(u"PNG")));
    }
    if (code == kResultSuccess) step(WriteChunkFloat(stream, kTagTextureScale, textureScale));
    if (code == kResultSuccess) {
      // Signed offsets are stored as their bit pattern: -3 is written as 0xFFFFFFFD, and the
      // reader's cast back to int32_t gives -3 again.
      step(WriteChunkUInt32Pair(stream, kTagTextureOffset, static_cast<uint32_t>(textureOffsetX),
                                static_cast<uint32_t>(textureOffsetY)));
    }
    if (code == kResultSuccess) step(WriteChunkFloat(stream, kTagTextureDepth, textureDepth));
  }
  // A failed entry returns before EndChunk, so its chunk stays unfinished and the output must not
  // be used as a record.
  if (code != kResultSuccess) return code;
  return EndChunk(stream, start);
}

// Nests one chunk per effect kind, in index order, inside a kTagLayerEffects chunk and puts the
// global angle after them. An error from any entry ends the loop and is returned before the outer
// chunk is closed.
ResultCode CLayerEffectManager::WriteEffects(vCStream* stream) {
  if (stream == nullptr) return kResultBadParameter;
  int64_t start = 0;
  ResultCode code = BeginChunk(stream, kTagLayerEffects, &start);
  for (int32_t k = 0; k < kEffectKindCount && code == kResultSuccess; ++k) code = WriteEntry(stream, k);
  if (code == kResultSuccess) code = WriteChunkFloat(stream, kTagGlobalAngle, GlobalAngle());
  if (code != kResultSuccess) return code;
  return EndChunk(stream, start);
}

// Reads the payload of an effects chunk of the given size, a negative size counting as 0. On
// failure, the settings stored up to that point stay in place.
ResultCode CLayerEffectManager::ReadEffects(vCStream* stream, int64_t size) {
  if (stream == nullptr) return kResultBadParameter;
  // Setting chunks that come before any entry chunk are applied to entry 0.
  readingEntry_ = 0;
  // The reset must come before reading: a record may lack some chunks, and those settings then
  // keep their defaults instead of values from earlier use.
  ResetToDefaults();
  return ReadChunks(stream, size < 0 ? 0 : size);
}

// Handles two levels of chunk. An entry tag selects the entry in readingEntry_ and reads the
// chunks nested in it; those come back here as setting tags and use that selection. A setting is
// stored only after its read succeeded, so a failed read leaves the former value.
ResultCode CLayerEffectManager::ReadChunk(vCStream* stream, int32_t signedTag, int64_t payloadSize) {
  const auto tag = static_cast<uint32_t>(signedTag);
  if (tag >= kTagEffectEntry && tag < kTagEffectEntry + static_cast<uint32_t>(kEffectKindCount)) {
    const int32_t previous = readingEntry_;
    readingEntry_ = static_cast<int32_t>(tag - kTagEffectEntry);
    // An entry chunk without payload is accepted and leaves that effect as the reset made it.
    const ResultCode code = payloadSize > 0 ? ReadChunks(stream, payloadSize) : kResultSuccess;
    (void)previous;
    return code;
  }
  // Indexing needs no check here, as readingEntry_ is either the 0 set by ReadEffects or a value
  // that passed the range test above.
  LayerEffectEntry& entry = effects_.entries[readingEntry_];
  const int32_t k = readingEntry_;
  int32_t i = 0;
  uint32_t u = 0;
  float f = 0.0f;
  ResultCode code = kResultSuccess;
  switch (tag) {
    case kTagEffectEnabled:
      code = stream->ReadInt32(i);
      // Any non-zero number becomes 1, so the flag holds just 0 or 1 afterwards.
      if (code == kResultSuccess) entry.enabled = i != 0 ? 1 : 0;
      return code;
    case kTagEffectOpacity:
      code = stream->ReadFloat(f);
      if (code == kResultSuccess) entry.opacity = ClampFloat(f, 0.0f, 1.0f);
      return code;
    case kTagEffectSize:
      code = stream->ReadInt32(i);
      if (code == kResultSuccess) entry.size = ClampInt(i, 500);
      return code;
    case kTagEffectDistance:
      code = stream->ReadInt32(i);
      // Only the shadows have a distance.
      if (code == kResultSuccess && k <= kEffectInnerShadow) entry.distance = ClampInt(i, 500);
      return code;
    case kTagEffectAngle:
      code = stream->ReadFloat(f);
      // The float is taken from the stream even for an effect without an angle; only the store is
      // skipped.
      if (code == kResultSuccess && (k <= kEffectInnerShadow || k == kEffectBevel)) entry.angle = ClampFloat(f, 0.0f, 1.0f);
      return code;
    case kTagEffectColour:
      code = stream->ReadUInt32(u);
      // The alpha byte is forced to opaque: 0x00336699 becomes 0xFF336699. Transparency is held by
      // the entry's opacity.
      if (code == kResultSuccess) entry.colour = u | 0xFF000000u;
      return code;
    case kTagEffectBlendMode:
      code = stream->ReadInt32(i);
      // The maximum is one less than the count, so a mode number beyond the list becomes the last
      // mode.
      if (code == kResultSuccess) entry.blendMode = ClampInt(i, kLayerBlendModeCount - 1);
      return code;
    case kTagEffectGlobalUse:
      code = stream->ReadInt32(i);
      if (code == kResultSuccess) entry.useGlobalAngle = i != 0 ? 1 : 0;
      return code;
    case kTagBevelStyle:
      code = stream->ReadInt32(i);
      if (code == kResultSuccess) bevelStyle = ClampInt(i, kBevelPillow);
      return code;
    case kTagBevelTechnique:
      code = stream->ReadInt32(i);
      if (code == kResultSuccess) bevelTechnique = ClampInt(i, kBevelFromDistance);
      return code;
    case kTagBevelDepth:
      code = stream->ReadFloat(f);
      if (code == kResultSuccess) bevelDepth = ClampFloat(f, -1.0f, 1.0f);
      return code;
    case kTagBevelExtra:
      code = stream->ReadInt32(i);
      if (code == kResultSuccess) bevelExtra = ClampInt(i, 250);
      return code;
    case kTagHighlightColour:
      code = stream->ReadUInt32(u);
      if (code == kResultSuccess) effects_.highlightColour = u | 0xFF000000u;
      return code;
    case kTagHighlightMode:
      code = stream->ReadInt32(i);
      if (code == kResultSuccess) effects_.highlightMode = ClampInt(i, kLayerBlendModeCount - 1);
      return code;
    case kTagBevelTexture: {
      // The old texture goes first, so each failure below leaves the manager without a texture
      // rather than with the former one.
      DeleteTexture();
      // The decoder sees the chunk's bytes only, never what follows them.
      if (payloadSize <= 0 || payloadSize > INT32_MAX) return kResultFileReadWriteError;
      vCMemFile bytes;
      code = bytes.CopyFrom(*stream, stream->GetPosition(), payloadSize);
      if (code != kResultSuccess) return code;
      // A copy shorter than the chunk announced is refused before decoding.
      if (bytes.GetLength() != payloadSize) return kResultFileReadWriteError;
      bytes.Rewind();
      auto* image = new CImage8();
      if (image == nullptr) return kResultCreateFailed;
      code = LoadImageFromStream(&bytes, image, nullptr);
      // The image is owned here until it is handed to texture, so this exit must destroy it. A
      // decode that succeeds without producing pixels returns its success code and sets no
      // texture.
      if (code != kResultSuccess || image->HasPixels() == 0) {
        image->destroy(1);
        return code;
      }
      texture = image;
      return kResultSuccess;
    }
    case kTagTextureScale:
      code = stream->ReadFloat(f);
      // The lower limit of 0.01 keeps the scale above zero, also for a stored 0 or NaN.
      if (code == kResultSuccess) textureScale = ClampFloat(f, 0.01f, 100.0f);
      return code;
    case kTagTextureOffset: {
      uint32_t y = 0;
      code = stream->ReadUInt32(u);
      // Both halves are read before either is stored, so a failure on the second leaves the old
      // pair intact.
      if (code == kResultSuccess) code = stream->ReadUInt32(y);
      if (code == kResultSuccess) {
        textureOffsetX = static_cast<int32_t>(u);
        textureOffsetY = static_cast<int32_t>(y);
      }
      return code;
    }
    case kTagTextureDepth:
      code = stream->ReadFloat(f);
      if (code == kResultSuccess) textureDepth = ClampFloat(f, -1.0f, 1.0f);
      return code;
    case kTagGlobalAngle:
      code = stream->ReadFloat(f);
      // The global angle is held by the canvas, not by this manager; with no canvas attached the
      // value is read and dropped.
      if (code == kResultSuccess && canvas_ != nullptr) canvas_->SetGlobalAngle(ClampFloat(f, 0.0f, 1.0f));
      return code;
    // An unknown tag counts as success, so a record with chunks this code does not know is not
    // rejected.
    default: return kResultSuccess;
  }
}
