#pragma once
// CLight: one directional light of the lit shine that image widgets draw. A
// light keeps its settings together with the fixed-point values the shading
// loop needs (a Blinn-Phong shading against the view direction (0, 0, 1)), so
// that the loop does no floating-point work:
//   scaled direction   the direction times the diffuse strength, 16.16
//   half vector        the direction plus the view vector, normalised, 16.16
//   specular fixed     the specular strength times 65536
//   exponent           from the specular size s: round((1 - s)^2 x 256 + 1)
//   colour channels    each of red, green, blue as ((alpha + 1) x channel) >> 8
//
// The background light is program-wide: one colour and one strength shared by
// every light, with its three channel values round(channel x (alpha + 1) x
// strength). Reading any light record that carries them changes them for all.
//
// The record 'lght': the tag, the size of what follows, then the sub-records
// drct, colr, dfst, phst, phsz, phwt, metl, actv, amcl and amst. Lights and the
// background light are changed on the main thread only.
#include <cstdint>

#include "framework/core/cmd_target.h"
#include "framework/core/result_codes.h"
#include "framework/core/tagged_chunks.h"

class vCStream;

class CLight : public vCBaseObject, public vCPersistencyUtils {
 public:
  static constexpr uint32_t kRecordTag = 0x6C676874;  // 'lght'

  // Direction (-50, 50, 40) normalised, opaque white, diffuse 1.0, specular
  // strength 0.8, size 0.6, weight 0.5, metallic, active.
  CLight();
  virtual ~CLight();

  // Read refuses another tag with 6 and skips unknown sub-records; a
  // sub-record too short for its value, or sizes that do not fit, make the
  // record damaged (16). Settings read before a failure keep their new values.
  virtual ResultCode Read(vCStream* stream);
  virtual ResultCode Write(vCStream* stream);

  ResultCode ReadChunk(vCStream* stream, int32_t tag, int64_t payload_size) override;

  // Normalised when its length is above 0 and not 1 within float precision, else
  // kept as given (a stored direction reads back to the same bits); a half vector
  // of zero length is kept unnormalised.
  void SetDirection(float x, float y, float z);
  void GetDirection(float& x, float& y, float& z) const;
  void SetColour(uint32_t argb);
  void SetDiffuseStrength(float strength);
  void SetSpecularStrength(float strength);
  // The size maps onto the exponent through its complement: 0.6 gives 42, 1
  // gives 1, 0 gives 257.
  void SetSpecularSize(float size);
  void SetSpecularWeight(float weight) { specular_weight_ = weight; }
  void SetMetallic(int32_t metallic) { metallic_ = metallic; }
  void SetFurtherFlag(int32_t flag) { further_flag_ = flag; }
  void SetActive(int32_t active) { active_ = active; }
  // Every setting of the other light, the derived values recomputed.
  void CopyFrom(const CLight& other);

  uint32_t GetColour() const { return colour_; }
  float GetDiffuseStrength() const { return diffuse_; }
  float GetSpecularStrength() const { return specular_; }
  float GetSpecularSizeComplement() const { return size_complement_; }
  float GetSpecularWeight() const { return specular_weight_; }
  int32_t GetMetallic() const { return metallic_; }
  int32_t GetFurtherFlag() const { return further_flag_; }
  int32_t GetActive() const { return active_; }
  const int32_t* GetHalfVector() const { return half_; }
  const int32_t* GetScaledDirection() const { return scaled_; }
  int32_t GetSpecularFixed() const { return specular_fixed_; }
  int32_t GetSpecularExponent() const { return exponent_; }
  const int32_t* GetColourChannels() const { return channels_; }

 private:
  void SetSizeComplement(float complement);
  void UpdateScaledDirection();

  float direction_[3] = {0.0f, 0.0f, 0.0f};
  uint32_t colour_ = 0xFFFFFFFFu;
  float diffuse_ = 1.0f;
  float specular_ = 0.8f;
  float size_complement_ = 1.0f - 0.6f;
  float specular_weight_ = 0.5f;
  int32_t metallic_ = 1;
  int32_t further_flag_ = 0;
  int32_t active_ = 1;
  int32_t half_[3] = {0, 0, 0};
  int32_t scaled_[3] = {0, 0, 0};
  int32_t specular_fixed_ = 0;
  int32_t exponent_ = 0;
  int32_t channels_[3] = {0, 0, 0};
  // The first failure met while a record's sub-records are handed over.
  ResultCode read_error_ = kResultSuccess;
};

// The program-wide background light: opaque white at strength 0.2 (channel
// values 13056) until changed.
void SetBackgroundLightColour(uint32_t argb);
void SetBackgroundLightStrength(float strength);
uint32_t GetBackgroundLightColour();
float GetBackgroundLightStrength();
// Red, green, blue.
const int32_t* GetBackgroundLightChannels();
