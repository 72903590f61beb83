#pragma once
// The five layer effects of a paint layer: drop shadow, inner shadow, outer
// glow, inner glow and bevel. Each keeps its computed levels in its own tile
// map over the layer; the maps follow the layer's paint (recomputed over the
// changed rectangle after every painted segment and every setting change)
// and are read cell by cell when the layer is composited. The settings
// travel as one chunk record (in the layer record, the clipboard, undo and
// the edit and swap streams); the maps are never stored.
//
// Main thread only: settings, messages and computation; the renderer's work
// items read the maps only while the main thread waits for them.
#include <cstdint>

#include "app/cells/tile_map.h"
#include "app/layers/layer_blend_modes.h"
#include "app/layers/layer_effect_entries.h"
#include "framework/core/cmd_target.h"
#include "framework/core/geometry.h"
#include "framework/core/mem_file.h"
#include "framework/core/result_codes.h"
#include "framework/core/tagged_chunks.h"
#include "framework/core/wide_string.h"
#include "framework/imaging/gaussian_pyramid.h"
#include "framework/imaging/pixel.h"
#include "platform/locks.h"

class vCStream;
class CImage;
class CImage8;
class CImNav;
class CImNav16;
class CLayer;
class CLayerManagerCanvas;

using BevelStyle = int32_t;
enum : BevelStyle { kBevelInner = 0, kBevelOuter = 1, kBevelEmboss = 2, kBevelPillow = 3 };
using BevelTechnique = int32_t;
enum : BevelTechnique { kBevelFromBlur = 0, kBevelFromDistance = 1 };

// The value of an effect message: which layer, and the value set or got.
struct LayerEffectMessageParam {
  int32_t layerIndex = 0;
  int32_t reserved = 0;
  union {
    int32_t i;
    uint32_t u;
    float f;
  } value{0};
  CImage8* texture = nullptr;  // the texture message's image (set: taken over)
};

// Messages of the layer-effects pane.
enum : uint32_t {
  kMessageEffectBeginEdit = 0xFF001213,
  kMessageEffectEndEdit = 0xFF001214,
  kMessageEffectStoreForSwap = 0xFF001215,
  kMessageEffectSwap = 0xFF001216,
  kMessageEffectEnabled = 0xFF001217,     // + entry
  kMessageEffectOpacity = 0xFF00121C,     // + entry
  kMessageEffectSize = 0xFF001221,        // + entry
  kMessageEffectDistance = 0xFF001226,    // + entry
  kMessageEffectAngle = 0xFF00122B,       // + entry
  kMessageEffectColour = 0xFF001230,      // + entry
  kMessageEffectBlendMode = 0xFF001235,   // + entry
  kMessageEffectGlobalUse = 0xFF00123A,   // + entry
  kMessageBevelStyle = 0xFF00123F,
  kMessageBevelTechnique = 0xFF001240,
  kMessageBevelDepth = 0xFF001241,
  kMessageBevelExtra = 0xFF001242,
  kMessageHighlightColour = 0xFF001243,
  kMessageHighlightMode = 0xFF001244,
  kMessageTextureImage = 0xFF001245,
  kMessageTextureScale = 0xFF001246,
  kMessageTextureDepth = 0xFF001248,
  kMessageGlobalAngle = 0xFF001249,
  kMessageLayerRectChanged = 0xFF00100C,  // to the backbone: redraw the layer's rectangle
};

// Tags of the effect record.
enum : uint32_t {
  kTagLayerEffects = 0xFF004A00,
  kTagEffectEntry = 0xFF004A01,  // + entry
  kTagEffectEnabled = 0xFF004A11,
  kTagEffectOpacity = 0xFF004A12,
  kTagEffectSize = 0xFF004A13,
  kTagEffectDistance = 0xFF004A14,
  kTagEffectAngle = 0xFF004A15,
  kTagEffectColour = 0xFF004A16,
  kTagEffectBlendMode = 0xFF004A17,
  kTagEffectGlobalUse = 0xFF004A50,
  kTagBevelStyle = 0xFF004A41,
  kTagBevelTechnique = 0xFF004A42,
  kTagBevelDepth = 0xFF004A43,
  kTagBevelExtra = 0xFF004A44,
  kTagHighlightColour = 0xFF004A45,
  kTagHighlightMode = 0xFF004A46,
  kTagBevelTexture = 0xFF004A47,
  kTagTextureScale = 0xFF004A48,
  kTagTextureOffset = 0xFF004A49,
  kTagTextureDepth = 0xFF004A4A,
  kTagGlobalAngle = 0xFF004AF0,
};

// {-1, -1, -1, -1}: the whole content of the layer.
inline constexpr Rect kEffectWholeLayer{-1, -1, -1, -1};

class CLayerEffectManager : public vCCmdTarget, public vCPersistencyUtils {
 public:
  CLayerEffectManager();
  ~CLayerEffectManager() override;
  CLayerEffectManager(const CLayerEffectManager&) = delete;
  CLayerEffectManager& operator=(const CLayerEffectManager&) = delete;

  void SetOwner(CLayerManagerCanvas* canvas, CLayer* layer) {
    canvas_ = canvas;
    layer_ = layer;
  }
  CLayerManagerCanvas* GetCanvas() const { return canvas_; }
  CLayer* GetLayer() const { return layer_; }

  // ---- settings ----
  const LayerEffectEntries& GetEntries() const { return effects_; }
  const LayerEffectEntry& GetEntry(int32_t index) const { return effects_.entries[index]; }
  int32_t IsEntryActive(int32_t index) const;
  int32_t HasActiveEffects() const;

  ResultCode SetEnabled(int32_t index, int32_t value);
  ResultCode SetOpacity(int32_t index, float value);
  ResultCode SetSize(int32_t index, int32_t value);
  // Entries 0 and 1 only, else 6.
  ResultCode SetDistance(int32_t index, int32_t value);
  // Entries 0, 1 and 4 only, else 6. An entry that uses the global angle
  // sets the canvas's global angle instead.
  ResultCode SetAngle(int32_t index, float value);
  ResultCode SetColour(int32_t index, CPixel value);
  ResultCode SetBlendMode(int32_t index, LayerBlendModeId value);
  ResultCode SetUseGlobalAngle(int32_t index, int32_t value);
  ResultCode SetBevelStyle(BevelStyle value);
  ResultCode SetBevelTechnique(BevelTechnique value);
  ResultCode SetBevelDepth(float value);
  ResultCode SetBevelExtra(int32_t value);
  ResultCode SetHighlightColour(CPixel value);
  ResultCode SetHighlightMode(LayerBlendModeId value);
  // Takes the image over (null removes the texture) and builds its pyramid.
  ResultCode SetTexture(CImage8* image);
  ResultCode SetTextureScale(float value);
  ResultCode SetTextureDepth(float value);
  void SetTextureOffset(int32_t x, int32_t y) {
    textureOffsetX = x;
    textureOffsetY = y;
  }

  // ---- extents ----
  // The entry's shadow offset: the angle (or the global one) and distance.
  Point GetEffectOffset(int32_t index, float globalAngle) const;
  Rect GetEntryBounds(int32_t index);
  Rect GetEffectBounds();

  // ---- recomputation ----
  ResultCode RecomputeEntry(int32_t index, const Rect& oldRect);
  ResultCode UpdateEffectRegion(const Rect& oldRect);
  // The layer's UpdateEffects: every active entry over the rectangle (the
  // sentinel: the whole content), which grows to what was computed.
  ResultCode UpdateEffects(Rect* rect, int32_t toolId);
  ResultCode RecomputeGlobalAngleEffects(Rect* result, const Rect& oldRect);
  void ClearEffectMaps();
  // Deletes the maps, keeping the settings (the layer pages out).
  void DropEffectMaps();
  // Switches every entry off while the layer is merged, and back on.
  void SuspendEffects();
  ResultCode ResumeEffects();

  // One entry over the rectangle, which becomes what was written.
  ResultCode ComputeEffect(int32_t index, Rect* rect, int32_t toolId);

  // ---- edits ----
  ResultCode BeginEdit();
  ResultCode EndEdit(int32_t commit);
  ResultCode StoreForSwap();
  ResultCode SwapWithStored();

  // ---- records ----
  ResultCode WriteEffects(vCStream* stream);
  // Resets to the defaults, then reads the record; a size of -1 reads the
  // record's header from the stream first.
  ResultCode ReadEffects(vCStream* stream, int64_t size);
  ResultCode ReadChunk(vCStream* stream, int32_t tag, int64_t payload_size) override;
  void ResetToDefaults();

  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;

  // ---- the layer's own calls ----
  ResultCode WriteRecords(vCStream* stream) { return WriteEffects(stream); }
  ResultCode ReadRecord(vCStream* stream, int64_t size) { return ReadEffects(stream, size); }
  ResultCode Update(const Rect& rect, CLayerManagerCanvas* canvas);

  // ---- fields ----
  BevelStyle bevelStyle = kBevelInner;
  BevelTechnique bevelTechnique = kBevelFromBlur;
  float bevelDepth = 0.5f;
  int32_t bevelExtra = 0;
  CImage8* texture = nullptr;
  float textureScale = 0.5f;
  int32_t textureOffsetX = 0;
  int32_t textureOffsetY = 0;
  float textureDepth = 0.5f;
  int32_t changed[kEffectKindCount] = {};

 private:
  // The common tail of the setters: recomputes an enabled entry over the
  // old extent and refreshes the view.
  ResultCode AfterSetting(int32_t index, const Rect& oldRect, int32_t recompute);
  Rect OldExtent(int32_t index, int32_t extentSetting);
  void DeleteTexture();
  float GlobalAngle() const;
  ResultCode SetGlobalAngleThroughManager(float angle);
  ResultCode WriteEntry(vCStream* stream, int32_t index);

  // Computation steps.
  ResultCode ReadLayerAlpha(const Rect& source, const Rect& area, void* pixels, int32_t stride, int32_t wide);
  ResultCode WriteShadowOrGlowMap(int32_t index, const uint16_t* blurred, int32_t stride, const Rect& area,
                                  Rect* block);
  ResultCode WriteBevelMap(const void* heights, int32_t stride, int32_t wide, const Rect& area, Rect* block);
  // The cells the writer of the entry sets for a block: the block moved by
  // the shadow's offset and grown by the effect's reach, within the layer.
  Rect WriterTarget(int32_t index, const Rect& block);
  Point WriterOffset(int32_t index);
  // The part of a block's work area whose blurred levels its writer reads.
  Rect BlurredLevelsRead(int32_t index, const Rect& block, const Rect& area);
  // Stores a value into the entry's map; a tile is made only for non-zero.
  void StoreValue(CLayerEffectMap* map, int32_t x, int32_t y, uint16_t value, int32_t* minX, int32_t* maxX);

  plat::SrwLock lock_;
  CLayerManagerCanvas* canvas_ = nullptr;
  CLayer* layer_ = nullptr;
  LayerEffectEntries effects_;
  int32_t savedEnabled_[kEffectKindCount] = {};
  CGaussianPyramid pyramid_;
  vCMemFile editStream_;
  float savedGlobalAngle_ = 0.0f;
  vCMemFile swapStream_;
  int32_t readingEntry_ = 0;
};

// The effect scratch image of a canvas grown for a work area: each side the
// larger of the asked side and the canvas's side, at most 2,000, never
// smaller than it was. 5 when it cannot be made.
ResultCode GrowEffectScratchImage(CImage** image, int32_t width, int32_t height, int32_t canvasWidth,
                                  int32_t canvasHeight);

// Labels of the effects pane.
vCString GetLayerEffectTypeLabel(LayerEffectKind kind);
vCString GetBevelStyleLabel(BevelStyle style);
BevelStyle BevelStyleFromLabel(uint32_t stringId);
