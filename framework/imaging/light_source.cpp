/*
 * Keeps a light's settings and the integer values derived from them in step, and moves both
 * through tagged records. Setters store a setting and at once recompute what depends on it, so the
 * getters never calculate. Construction, copying and reading go through the same setters or
 * helpers, which is what keeps settings and derived values consistent. The background light lives
 * in one file-level object outside the lights, yet it is written with every light and replaced by
 * a record that holds it.
 */
#include "framework/imaging/light_source.h"

#include <cfloat>
#include <cmath>

#include "framework/core/stream.h"

namespace {

// These values are part of the stored format. If one changes, ReadChunk no longer recognises that
// setting in existing records and passes over it without an error.
constexpr int32_t kTagDirection = 0x64726374;   // drct
constexpr int32_t kTagColour = 0x636F6C72;      // colr
constexpr int32_t kTagDiffuse = 0x64667374;     // dfst
constexpr int32_t kTagSpecular = 0x70687374;    // phst
constexpr int32_t kTagSize = 0x7068737A;        // phsz
constexpr int32_t kTagWeight = 0x70687774;      // phwt
constexpr int32_t kTagMetallic = 0x6D65746C;    // metl
constexpr int32_t kTagActive = 0x61637476;      // actv
constexpr int32_t kTagBackColour = 0x616D636C;  // amcl
constexpr int32_t kTagBackStrength = 0x616D7374;  // amst

inline int32_t Round(float v) { return static_cast<int32_t>(std::lrint(v)); }

struct BackgroundLight {
  uint32_t colour = 0xFFFFFFFFu;
  float strength = 0.2f;
  int32_t channels[3] = {0, 0, 0};

  void Update() {
    // (alpha + 1) x strength first, in single precision.
    const float factor = static_cast<float>((colour >> 24) + 1) * strength;
    for (int i = 0; i < 3; ++i) {
      // The shifts 16, 8 and 0 pick red, green and blue. Opaque white at 0.2 gives 255 x (256 x
      // 0.2) = 13056; unlike a light's own channels, the result is not shifted back by 8 bits.
      channels[i] = Round(static_cast<float>((colour >> (16 - 8 * i)) & 0xFFu) * factor);
    }
  }
};

BackgroundLight MakeBackgroundLight() {
  BackgroundLight light;
  light.Update();
  return light;
}

// Built through Update, so the channels already match the default colour and strength before a
// setter is called.
BackgroundLight g_background = MakeBackgroundLight();

}  // namespace

void SetBackgroundLightColour(uint32_t argb) {
  g_background.colour = argb;
  g_background.Update();
}

void SetBackgroundLightStrength(float strength) {
  g_background.strength = strength;
  g_background.Update();
}

uint32_t GetBackgroundLightColour() { return g_background.colour; }
float GetBackgroundLightStrength() { return g_background.strength; }
// Points at the live array: a later change of colour or strength, or a record read, shows through
// a pointer obtained earlier.
const int32_t* GetBackgroundLightChannels() { return g_background.channels; }

CLight::CLight() {
  // The member initialisers cover the settings but leave the derived values at 0; these calls fill
  // them in. Diffuse strength needs no call of its own, because SetDirection already scales by it.
  SetDirection(-50.0f, 50.0f, 40.0f);
  SetColour(colour_);
  SetSpecularStrength(specular_);
  SetSizeComplement(size_complement_);
}

CLight::~CLight() = default;

void CLight::SetDirection(float x, float y, float z) {
  // In double precision, so that tiny and huge vectors neither underflow nor
  // overflow on the way. A vector of length 1 as far as floats can tell is kept
  // as it is: divided again its last bits would move, and a stored light would
  // not read back as it was written.
  const double length = std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y + static_cast<double>(z) * z);
  if (length > 0.0 && std::fabs(length - 1.0) > 4.0 * FLT_EPSILON) {
    x = static_cast<float>(x / length);
    y = static_cast<float>(y / length);
    z = static_cast<float>(z / length);
  }
  direction_[0] = x;
  direction_[1] = y;
  direction_[2] = z;
  // Adding the view vector (0, 0, 1) only touches z. A zero direction gives (0, 0, 1), stored as
  // 65536 in z, while (0, 0, -1) gives length 0, and the check below then avoids dividing by it.
  float h[3] = {x, y, z + 1.0f};
  const float half_length = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
  for (int i = 0; i < 3; ++i) {
    if (half_length > 0.0f) h[i] /= half_length;
    half_[i] = Round(h[i] * 65536.0f);
  }
  UpdateScaledDirection();
}

void CLight::GetDirection(float& x, float& y, float& z) const {
  x = direction_[0];
  y = direction_[1];
  z = direction_[2];
}

void CLight::UpdateScaledDirection() {
  // Depends on both direction and diffuse strength, so a change to either must end here. A
  // component of 1.0 at strength 0.5 gives 32768.
  for (int i = 0; i < 3; ++i) scaled_[i] = Round(direction_[i] * 65536.0f * diffuse_);
}

void CLight::SetColour(uint32_t argb) {
  colour_ = argb;
  // Adding 1 makes opaque alpha weigh exactly 256, so the shift by 8 returns the channel
  // unchanged. Alpha 0x80 with channel 255 gives 129 x 255 = 32895, and 32895 >> 8 = 128.
  const uint32_t weight = (argb >> 24) + 1;
  for (int i = 0; i < 3; ++i) channels_[i] = static_cast<int32_t>((weight * ((argb >> (16 - 8 * i)) & 0xFFu)) >> 8);
}

void CLight::SetDiffuseStrength(float strength) {
  diffuse_ = strength;
  UpdateScaledDirection();
}

void CLight::SetSpecularStrength(float strength) {
  specular_ = strength;
  specular_fixed_ = Round(strength * 65536.0f);
}

void CLight::SetSpecularSize(float size) { SetSizeComplement(1.0f - size); }

void CLight::SetSizeComplement(float complement) {
  size_complement_ = complement;
  // Size 0.6 leaves a complement of 0.4: 0.16 x 256 + 1 = 41.96, rounded to 42. The added 1 keeps
  // the exponent from falling below 1.
  exponent_ = Round(complement * complement * 256.0f + 1.0f);
}

void CLight::CopyFrom(const CLight& other) {
  if (&other == this) return;
  // The diffuse strength goes first, so that the direction is scaled by it.
  diffuse_ = other.diffuse_;
  SetDirection(other.direction_[0], other.direction_[1], other.direction_[2]);
  SetColour(other.colour_);
  SetSpecularStrength(other.specular_);
  SetSizeComplement(other.size_complement_);
  specular_weight_ = other.specular_weight_;
  metallic_ = other.metallic_;
  further_flag_ = other.further_flag_;
  active_ = other.active_;
}

// Stops at the first failure and returns its code, leaving the record unclosed. EndChunk needs the
// start position that BeginChunk stored. The further flag has no sub-record, so a later Read
// leaves that setting as it was.
ResultCode CLight::Write(vCStream* stream) {
  if (stream == nullptr) return kResultBadParameter;
  int64_t start = 0;
  ResultCode code;
  if ((code = BeginChunk(stream, kRecordTag, &start)) != kResultSuccess) return code;
  if ((code = WriteChunkFloat3(stream, kTagDirection, direction_[0], direction_[1], direction_[2])) != kResultSuccess) {
    return code;
  }
  if ((code = WriteChunkUInt32(stream, kTagColour, colour_)) != kResultSuccess) return code;
  if ((code = WriteChunkFloat(stream, kTagDiffuse, diffuse_)) != kResultSuccess) return code;
  if ((code = WriteChunkFloat(stream, kTagSpecular, specular_)) != kResultSuccess) return code;
  // The record holds the size, not the complement kept in memory; SetSpecularSize turns it back
  // when reading.
  if ((code = WriteChunkFloat(stream, kTagSize, 1.0f - size_complement_)) != kResultSuccess) return code;
  if ((code = WriteChunkFloat(stream, kTagWeight, specular_weight_)) != kResultSuccess) return code;
  if ((code = WriteChunkInt32(stream, kTagMetallic, metallic_)) != kResultSuccess) return code;
  if ((code = WriteChunkInt32(stream, kTagActive, active_)) != kResultSuccess) return code;
  if ((code = WriteChunkUInt32(stream, kTagBackColour, g_background.colour)) != kResultSuccess) return code;
  if ((code = WriteChunkFloat(stream, kTagBackStrength, g_background.strength)) != kResultSuccess) return code;
  return EndChunk(stream, start);
}

ResultCode CLight::Read(vCStream* stream) {
  int64_t size = 0;
  ResultCode code = ReadRecordHeader(stream, static_cast<uint32_t>(kRecordTag), &size);
  // A matching record with no content counts as success and changes no setting.
  if (code != kResultSuccess || size == 0) return code;
  // Cleared for every record, since an error left from an earlier Read would make ReadChunk ignore
  // all the new sub-records.
  read_error_ = kResultSuccess;
  code = ReadChunks(stream, size);
  return read_error_ != kResultSuccess ? read_error_ : code;
}

ResultCode CLight::ReadChunk(vCStream* stream, int32_t tag, int64_t payload_size) {
  // After the first failure the rest of the record is passed over.
  if (read_error_ != kResultSuccess) return read_error_;
  // Shares read_error_, so a failed check or stream read is returned at the end of this call and
  // blocks later sub-records. The && order below matters: the length is checked before the stream
  // is touched, and the setting changes only after a good read.
  ChunkFieldCheck check(&read_error_, payload_size);
  float f = 0.0f;
  int32_t i = 0;
  uint32_t u = 0;
  switch (tag) {
    case kTagActive:
      if (check.Need(4) && check.Keep(stream->ReadInt32(i))) active_ = i;
      break;
    case kTagMetallic:
      if (check.Need(4) && check.Keep(stream->ReadInt32(i))) metallic_ = i;
      break;
    case kTagBackColour:
      if (check.Need(4) && check.Keep(stream->ReadUInt32(u))) SetBackgroundLightColour(u);
      break;
    case kTagBackStrength:
      if (check.Need(4) && check.Keep(stream->ReadFloat(f))) SetBackgroundLightStrength(f);
      break;
    case kTagColour:
      if (check.Need(4) && check.Keep(stream->ReadUInt32(u))) SetColour(u);
      break;
    case kTagDiffuse:
      // Diffuse strength and direction may arrive in either order, because both setters rescale
      // the direction. In written order the direction comes first and is scaled again here.
      if (check.Need(4) && check.Keep(stream->ReadFloat(f))) SetDiffuseStrength(f);
      break;
    case kTagDirection: {
      float v[3] = {0.0f, 0.0f, 0.0f};
      if (check.Need(12) && check.Keep(stream->ReadFloat3(v))) SetDirection(v[0], v[1], v[2]);
      break;
    }
    case kTagSpecular:
      if (check.Need(4) && check.Keep(stream->ReadFloat(f))) SetSpecularStrength(f);
      break;
    case kTagSize:
      if (check.Need(4) && check.Keep(stream->ReadFloat(f))) SetSpecularSize(f);
      break;
    case kTagWeight:
      if (check.Need(4) && check.Keep(stream->ReadFloat(f))) specular_weight_ = f;
      break;
    default:
      break;
  }
  return read_error_;
}
