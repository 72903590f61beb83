#pragma once
// The procedural noise library: 38 pattern functions that map a 2-D position
// to a 16-bit value, the program-wide random tables and seed they are built on,
// twelve blend operations, the noise primitives other code calls directly, and
// CNoise, the stored description of a noise texture, kept as the tagged record
// 'nois'.
//
// The tables are filled once, by the first CNoise made (on the main thread),
// and only read afterwards. Every pattern mixes the shared seed's first word
// into its lattice hash; the seed changes only when a CNoise selects blend
// mode 11. NoiseTurbulence keeps the octave count of the last scale it saw:
// it must not run on two threads with different scales at once.
#include <cstdint>

#include "framework/core/cmd_target.h"
#include "framework/core/random_gen.h"
#include "framework/core/result_codes.h"
#include "framework/core/tagged_chunks.h"
#include "framework/imaging/gradient.h"

class vCStream;

// A pattern: 16-bit result (0 to 65535) for a position.
using NoisePatternFunction = uint32_t (*)(float x, float y);
// A blend: updates a 16-bit accumulator with a 16-bit value and a weight of
// 0 to 65536 (1.0).
using NoiseBlendFunction = void (*)(uint16_t& accumulator, uint32_t value, uint32_t weight);

inline constexpr int32_t kNoisePatternCount = 38;
inline constexpr int32_t kNoiseTableSize = 4096;

struct NoiseGradientFloat {
  float x;
  float y;
};
struct NoiseGradientInt {
  int32_t x;
  int32_t y;
};

// Fills the two gradient tables unless they are filled already: 4,096 unit
// vectors at pseudo-random angles, as floats and as integers times 32767.
void FillNoiseTables();
const NoiseGradientFloat* GetNoiseFloatGradients();
const NoiseGradientInt* GetNoiseIntGradients();
// The shared seed words (0, 0 at start). Patterns hash with its first word.
RandomGen& NoiseSeed();

// Gradient noise on cells of 32768/204 units, 16-bit, 0x7FFF at every lattice
// point.
uint32_t NoiseGradient2D(float x, float y);
// Five octaves of NoiseGradient2D, the coarsest weighted most.
uint32_t NoiseFractal2D(float x, float y);
// The float form of NoiseGradient2D: about -1 to 1, 0 at lattice points.
float NoiseGradient2DFloat(float x, float y);
// Up to five octaves of NoiseGradient2DFloat, fewer for larger scales (one
// from 64 on); the absolute sum over 31.
float NoiseTurbulence(float x, float y, float scale);
// Cellular noise on cells of 100 units: 0xFFFF minus the squared distance to
// the nearest feature point (in 1/8192 of a cell) shifted right by shift; 0
// once that passes 0xFFFF.
uint32_t NoiseCells(float x, float y, int32_t shift);
// On cells of 200 units: the second-nearest minus the nearest squared
// distance, at most 0x1FFFFFFF.
uint32_t NoiseCellBorders(float x, float y);

// The blend operation of a mode: 0 weighted replace, 1 add (saturating),
// 2 subtract, 3 multiply, 4 difference, 5 inverted difference, 6 average,
// 7 lighten, 8 darken, 9 overlay; null for 10 and 11; any other mode replaces
// the accumulator whatever the weight.
NoiseBlendFunction GetNoiseBlendFunction(int32_t mode);
// The pattern of a type, null outside 0 to 37.
NoisePatternFunction GetNoisePatternFunction(int32_t type);

class CNoise : public vCBaseObject, public vCPersistencyUtils {
 public:
  static constexpr uint32_t kRecordTag = 0x6E6F6973;  // 'nois'

  // Scale 0.1 by 0.1, angle 0, seed 0, active, no pan, a grey black-to-white
  // ramp, blend amount 1.0, type 4, blend mode 0, changed. Fills the shared
  // tables the first time.
  CNoise();
  virtual ~CNoise();
  CNoise(const CNoise&) = delete;
  CNoise& operator=(const CNoise&) = delete;

  // The record: 'nois', the size of what follows, then the sub-records scal,
  // angl, actv, pann, blam, type, blnd, grad (the ramp's own record) and seed.
  // Read refuses another tag with 6; unknown sub-records are skipped; a
  // sub-record too short for its value, or sizes that do not fit, make the
  // record damaged (16). Values read before a failure keep their new values.
  virtual ResultCode Read(vCStream* stream);
  virtual ResultCode Write(vCStream* stream);

  ResultCode ReadChunk(vCStream* stream, int32_t tag, int64_t payload_size) override;

  // Selects the type's pattern function (none outside 0 to 37).
  void SetType(int32_t type);
  // Selects the mode's blend function. Mode 11 also advances the shared seed
  // once, draws a second type from it and keeps that type's pattern as the
  // second pattern; the current type stays.
  void SetBlendMode(int32_t mode);
  // Each keeps the other axis within 1/30 to 30 times the new value (1/30 of it
  // for values that are not positive).
  void SetScaleX(float value);
  void SetScaleY(float value);
  void SetAngle(float angle);
  void SetActive(int32_t active);
  void SetPan(float x, float y);
  void SetBlendAmount(float amount);
  void SetSeed(int64_t seed);

  float GetScaleX() const { return scale_x_; }
  float GetScaleY() const { return scale_y_; }
  float GetAngle() const { return angle_; }
  int64_t GetSeed() const { return seed_; }
  int32_t GetActive() const { return active_; }
  float GetPanX() const { return pan_x_; }
  float GetPanY() const { return pan_y_; }
  float GetBlendAmount() const { return blend_amount_; }
  int32_t GetType() const { return type_; }
  int32_t GetSecondType() const { return second_type_; }
  int32_t GetBlendMode() const { return blend_mode_; }
  int32_t IsChanged() const { return changed_; }
  void ClearChanged() { changed_ = 0; }
  NoisePatternFunction GetPatternFunction() const { return pattern_; }
  NoisePatternFunction GetSecondPatternFunction() const { return second_pattern_; }
  NoiseBlendFunction GetBlendFunction() const { return blend_; }
  CGradient& GetRamp() { return ramp_; }
  const CGradient& GetRamp() const { return ramp_; }

 private:
  float scale_x_ = 0.1f;
  float scale_y_ = 0.1f;
  float angle_ = 0.0f;
  int64_t seed_ = 0;
  int32_t active_ = 1;
  float pan_x_ = 0.0f;
  float pan_y_ = 0.0f;
  CGradient ramp_;
  float blend_amount_ = 1.0f;
  int32_t type_ = 4;
  int32_t second_type_ = 0;
  int32_t blend_mode_ = 0;
  int32_t changed_ = 1;
  NoisePatternFunction pattern_ = nullptr;
  NoiseBlendFunction blend_ = nullptr;
  NoisePatternFunction second_pattern_ = nullptr;
  // The first failure met while a record's sub-records are handed over.
  ResultCode read_error_ = kResultSuccess;
};
