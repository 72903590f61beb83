#pragma once
// The layer blend modes: how a layer's pixels combine with what lies below.
//
// Every mode has an operation, a pure function of the pixel underneath (the
// destination) and the pixel laid on it (the source), both straight-alpha
// 0xAARRGGBB, and a compositing function that applies the operation and then
// lays the result over the destination with the thread's base compositing
// function. The ids are the layer model's own numbering (stored in layer
// records and painting files); they are not the imaging blend modes.
#include <cstdint>

#include "framework/imaging/pixel.h"
#include "framework/imaging/gamma_tables.h"

// A layer's blend mode, 0..27 (stored as a 32-bit integer).
using LayerBlendModeId = int32_t;
inline constexpr LayerBlendModeId kLayerBlendModeCount = 28;
inline constexpr LayerBlendModeId kLayerBlendNormal = 0;
inline constexpr LayerBlendModeId kLayerBlendDissolve = 9;
// Group opening markers are created with this mode: the group's buffered
// pixels pass through with the caller's default function.
inline constexpr LayerBlendModeId kLayerBlendPassThrough = 26;

// Chooses the default compositing function of a caller: 0 copies the source,
// 1 lays it over the destination as if the destination were opaque, 2 is
// straight-alpha source-over; 1 and 2 mix colour in linear light.
using BlendVariant = int32_t;

// A compositing function: (destination, source, gamma tables) -> result.
using LayerBlendFunction = CPixel (*)(CPixel dest, CPixel src, const GammaTable* tables);
// A blend operation: (destination, source) -> blended pixel.
using LayerBlendOperation = CPixel (*)(CPixel dest, CPixel src);

// The compositing function of a mode for a caller's variant. Ids sharing an
// operation share the function; 0, 26 and unknown ids give the variant's default.
LayerBlendFunction GetBlendFunction(LayerBlendModeId mode, BlendVariant variant);
// The operation of a mode; 0, 26 and unknown ids give a plain copy of the source.
LayerBlendOperation GetBlendOperation(LayerBlendModeId mode);
// The default function of a variant: CopySource, LerpOpaqueLinear, or the
// linear-light source-over (which, unlike the effect compositor's over, sends
// equal colours through the tables as well). Unknown variants copy.
LayerBlendFunction GetDefaultBlendFunction(BlendVariant variant);

// Variant 0: the source itself.
CPixel CopySource(CPixel dest, CPixel src, const GammaTable* tables);
// Variant 1: the destination's colour moved toward the source's in linear
// light by the source alpha; the result is opaque.
CPixel LerpOpaqueLinear(CPixel dest, CPixel src, const GammaTable* tables);

// The base compositing function that mode functions apply after their
// operation and that dissolve tests for CopySource. Callers set it before
// they composite; it starts as variant 2's function.
//
// Each thread keeps its own: compositing runs in bands on worker threads, and
// a group step on one worker must not switch the function under a row merge
// on another. Set it on the thread that composites.
extern thread_local constinit LayerBlendFunction BaseCompositeFunction;

// The position value that dissolve hashes; callers set it right before every
// pixel of a dissolve layer. Per thread for the same reason: bands of a
// dissolve layer run at once, each with its own positions.
extern thread_local constinit uint32_t MixSeed;

// String ids of the modes' names, indexed by mode id (26 and 27 are out of
// sequence). Layer messages exchange a mode as its name's string id.
inline constexpr uint32_t kLayerBlendModeNameIds[kLayerBlendModeCount] = {
    0xB2D05EA9, 0xB2D05EAA, 0xB2D05EAB, 0xB2D05EAC, 0xB2D05EAD, 0xB2D05EAE, 0xB2D05EAF,
    0xB2D05EB0, 0xB2D05EB1, 0xB2D05EB2, 0xB2D05EB3, 0xB2D05EB4, 0xB2D05EB5, 0xB2D05EB6,
    0xB2D05EB7, 0xB2D05EB8, 0xB2D05EB9, 0xB2D05EBA, 0xB2D05EBB, 0xB2D05EBC, 0xB2D05EBD,
    0xB2D05EBE, 0xB2D05EBF, 0xB2D05EC0, 0xB2D05EC1, 0xB2D05EC2, 0xB2D05EC4, 0xB2D05EC3};
// The mode whose name has this string id; 0 (normal) when none has.
LayerBlendModeId LayerBlendModeForNameId(uint32_t stringId);

// Bump blend: how a layer's 16-bit paint heights combine with those below:
// (existing height, layer height, weight 0..255) -> height.
using BumpBlendFunction = int32_t (*)(int32_t existing, int32_t layer, uint32_t weight);
inline constexpr uint32_t kBumpBlendModeNameIds[3] = {0xB2D05EC5, 0xB2D05EC6, 0xB2D05EC7};

// Bump mode 0: the higher of the two (signed).
int32_t BumpMax(int32_t existing, int32_t layer, uint32_t weight);
// Bump mode 1: the existing height moved toward the layer's by the weight.
int32_t BumpWeighted(int32_t existing, int32_t layer, uint32_t weight);
// Bump mode 2: the sum.
int32_t BumpAdd(int32_t existing, int32_t layer, uint32_t weight);
// Stores the bump function of a layer's bump blend mode into the merge
// state's slot: BumpWeighted for 1, BumpAdd for 2, BumpMax for anything else.
void SelectBumpBlend(BumpBlendFunction* mergeStateSlot, int32_t bumpBlendMode);
