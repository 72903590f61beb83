// The surface settings as one tagged chunk of the painting file and the undo
// records.
#include "app/layers/layer_services.h"
#include "app/layers/surface_settings.h"
#include "framework/core/mem_file.h"
#include "framework/core/stream.h"
#include "framework/core/tagged_chunks.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"

namespace {

// A payload shorter than this is refused before any child is read, so an empty container is an
// error and not a record of defaults.
constexpr int64_t kMinContainerBytes = 20;

// An image with resource id 0 belongs to the record and is destroyed; for another id the pointer
// is just let go. The pointer is null afterwards either way, so a second call does nothing.
void DropImage(SurfaceSettings* record) {
  if (record->image != nullptr && record->image->GetResourceId() == 0) record->image->destroy(1);
  record->image = nullptr;
}

}  // namespace

// The defaults come from the struct's member initialisers, so a field added there is reset here
// too.
void InitSurfaceSettings(SurfaceSettings* record) { *record = SurfaceSettings{}; }

// The curve is not linear: a setting of 0.5 gives factor 1 and a setting of 1.0 gives factor 4.
float SurfaceScaleFactor(const SurfaceSettings& record) { return QuadraticScaleCurve(record.scale); }

ResultCode SurfaceSettings::Write(vCStream* stream, int32_t withImage) const {
  int64_t start = 0;
  // start marks where the container began; EndChunk needs it to close the chunk once the children
  // are written.
  ResultCode code = BeginChunk(stream, kTagSurfaceSettings, &start);
  if (code != kResultSuccess) return code;
  // A record written without the image does not keep the reader's old one: Read drops the held
  // image before it looks at the children.
  if (image != nullptr && withImage != 0) {
    code = WriteChunkImage(stream, kTagSurfaceImage, image, vCString(u"PNG"));
    if (code != kResultSuccess) return code;
  }
  code = WriteChunkFloat(stream, kTagSurfaceScale, scale);
  if (code == kResultSuccess) code = WriteChunkFloatPair(stream, kTagSurfaceOffset, offsetX, offsetY);
  if (code == kResultSuccess) code = WriteChunkFloat(stream, kTagSurfaceOpacity, opacity);
  if (code != kResultSuccess) return code;
  return EndChunk(stream, start);
}

ResultCode SurfaceSettings::Read(vCStream* stream, int64_t size) {
  if (stream == nullptr) return kResultBadParameter;
  // This comes before the size checks, so a refused container also leaves no image, while the
  // other fields keep their values.
  DropImage(this);
  const int64_t start = stream->GetPosition();
  const int64_t length = stream->GetLength();
  // Comparing with the bytes left, instead of adding size to start, keeps a huge size from
  // overflowing.
  if (size < kMinContainerBytes || size > length - start) return kResultFileReadWriteError;
  int64_t consumed = 0;
  while (consumed < size) {
    const int64_t child = start + consumed;
    uint32_t tag = 0;
    int64_t childSize = 0;
    ResultCode code = kResultSuccess;
    if (size - consumed < kChunkHeaderSize) {
      code = kResultFileReadWriteError;
    } else {
      // Seeking to each child from the counted position makes it unimportant how many bytes
      // ReadChunk took from the one before.
      code = stream->Seek(child);
      if (code == kResultSuccess) code = stream->ReadUInt32(tag);
      if (code == kResultSuccess) code = stream->ReadInt64(childSize);
      // A negative size would move the loop backwards. With this check each pass advances by at
      // least a header, so the loop ends.
      if (code == kResultSuccess && (childSize < 0 || childSize > size - consumed - kChunkHeaderSize)) {
        code = kResultFileReadWriteError;
      }
    }
    if (code != kResultSuccess) {
      stream->Seek(start + size);
      return code;
    }
    if (tag == kTagSurfaceSettings) {
      // A nested container: its children are read as the next chunks here.
      childSize = 0;
    } else {
      // A child that fails to read keeps its field; reading goes on.
      ReadChunk(stream, tag, childSize);
    }
    consumed += kChunkHeaderSize + childSize;
  }
  return stream->Seek(start + size);
}

ResultCode SurfaceSettings::ReadChunk(vCStream* stream, uint32_t tag, int64_t size) {
  switch (tag) {
    case kTagSurfaceImage: {
      // Dropping first means that the last image chunk decides, even when it cannot be decoded.
      DropImage(this);
      if (size <= 0 || size > INT32_MAX) return kResultSuccess;
      vCMemFile bytes;
      // Decoding from a copy of just this child keeps the decoder from reading on into the next
      // chunk.
      if (bytes.CopyFrom(*stream, stream->GetPosition(), size) != kResultSuccess || bytes.GetLength() != size) {
        return kResultSuccess;
      }
      bytes.Rewind();
      auto* decoded = new CImage();
      if (decoded == nullptr) return kResultSuccess;
      if (LoadImageFromStream(&bytes, decoded, nullptr) != kResultSuccess || decoded->HasPixels() == 0) {
        decoded->destroy(1);
        return kResultSuccess;
      }
      image = decoded;
      return kResultSuccess;
    }
    case kTagSurfaceScale: {
      if (size < 4) return kResultFileReadWriteError;
      float t = 0.0f;
      const ResultCode code = stream->ReadFloat(t);
      if (code != kResultSuccess) return code;
      // Written as a negated comparison so that NaN, which fails every comparison, also becomes
      // 0.01.
      if (!(t >= 0.01f)) t = 0.01f;
      if (t > 10.0f) t = 10.0f;
      // The load scale applies to the factor, not to the setting. A stored 0.5 is factor 1; at
      // load scale 0.25 the product 0.25 is raised to 0.5 and then turned back into a setting.
      float factor = QuadraticScaleCurve(t) * GetPaintingLoadScale();
      if (factor < 0.5f) factor = 0.5f;
      scale = InverseQuadraticScaleCurve(factor);
      return kResultSuccess;
    }
    case kTagSurfaceOffset: {
      if (size < 8) return kResultFileReadWriteError;
      float x = 0.0f;
      float y = 0.0f;
      ResultCode code = stream->ReadFloat(x);
      if (code == kResultSuccess) code = stream->ReadFloat(y);
      // Both values are read before either is stored, so a failed read leaves the old pair whole.
      if (code != kResultSuccess) return code;
      const float loadScale = GetPaintingLoadScale();
      offsetX = x * loadScale;
      offsetY = y * loadScale;
      return kResultSuccess;
    }
    case kTagSurfaceOpacity: {
      if (size < 4) return kResultFileReadWriteError;
      float value = 0.0f;
      const ResultCode code = stream->ReadFloat(value);
      if (code != kResultSuccess) return code;
      // NaN fails the first comparison and becomes 0.
      opacity = value >= 0.0f ? (value > 1.0f ? 1.0f : value) : 0.0f;
      return kResultSuccess;
    }
    default: return kResultSuccess;
  }
}
