#pragma once
// The renderer turns composited paint into what the user sees: every pixel of
// a canvas's display image is lit as a relief whose height comes from the
// thickness of the paint and the grain of the paper, with a glossy highlight,
// a reflection of an environment image on metallic paint and a soft glow
// around the brightest sparkles. One renderer serves the whole program.
//
// This header holds the renderer object, its lights, the lighting of one pixel,
// the surface normal, the glow passes and the region rendering that feeds them
// (region_rendering.cpp): background, paper relief, layers and groups, the
// live preview of a stroke's transit paint, banded over the job group.
//
// Threads: the light list and the environment map change only on the main
// thread before rendering; ShadePixel is called from several bands at once and
// writes only the glow pixel it is given.
#include <cstdint>

#include "app/canvas/dynamic_renderer.h"
#include "app/cells/paint_cell.h"
#include "app/layers/layer_render_services.h"
#include "framework/core/array.h"
#include "framework/core/cmd_target.h"
#include "framework/core/geometry.h"
#include "framework/core/mem_block.h"
#include "framework/core/result_codes.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel.h"
#include "framework/imaging/pixel_navigator.h"

class CCanvas;

struct LightRecord {
  CPixel colour = 0x80FFFFFF;  // its alpha byte is the light's diffuse strength
  LightVector halfway;         // normalise(direction + viewer (0, 0, 1))
  LightVector direction;
  int32_t shininessLevel = 32;
  int32_t specularLevel = 128;  // specular strength x 4; 0 switches the highlight off
  float shininess = 32.0f;
  float specularStrength = 32.0f;
};
static_assert(sizeof(LightRecord) == 44);

// A light of the given direction (normalised here), shininess, specular level
// and colour, with its halfway vector and strength derived.
LightRecord MakeLightRecord(float dx, float dy, float dz, int32_t shininess, int32_t specularLevel, CPixel colour);
// The defaults: direction normalise(-50, 50, 50), shininess 32, specular
// level 128, colour 0x80FFFFFF.
LightRecord DefaultLightRecord();

// What the row pipeline keeps beside each composited pixel: gloss 0..255 in
// bits 16-23, reflectivity 0..255 in bits 0-7.
using ShineWord = uint32_t;

// Which layers RenderRegion draws: -1 every layer with the background and the
// transparency checkerboard; -2 every layer and the background; n from 0 to
// the layer count - 1 layer n alone (copied, not blended), or with the up-to
// pointer layers 0 to n of which only n's colour shows; the layer count or
// more every layer without background and paper relief.
using LayerSelection = int32_t;
inline constexpr LayerSelection kSelectionWithCheckerboard = -1;
inline constexpr LayerSelection kSelectionAllLayers = -2;

// Region rendering gives each band at least this many pixels.
inline constexpr int64_t kMinBandPixels = 4096;

// The application objects the renderer reads: the current paint colour and
// its metal setting for the live preview of transit paint. Without a host the
// preview paints opaque black without metal.
class CRendererHost {
 public:
  virtual CPixel GetCurrentColour() = 0;
  // 0..1.
  virtual float GetCurrentMetal() = 0;

 protected:
  ~CRendererHost() = default;
};

// The row state of one band: rings of three paint-height and three
// paper-height rows, two shine rows (with the relief a row's stays until the
// row is lit, a row later), three scratch rows of CompositeCellRow, the saved
// opacity factors of pass-through groups. The height rows and the shine rows
// run kBandRowPad columns past the canvas width.
inline constexpr int32_t kBandRowPad = 16;
// What a band's rows left in the glow image: whether one of them sparkled;
// glow rows unwrittenTop to unwrittenBottom - 1, left as they were, which the
// pass clears when some band sparkled; the first and last glow rows that hold
// a sparkle.
struct GlowMarks {
  int32_t sparkled = 0;
  int32_t unwrittenTop = 0;
  int32_t unwrittenBottom = 0;
  int32_t sparkFirst = 0;
  int32_t sparkLast = -1;
};

struct BandScratch {
  int32_t bandIndex = 0;
  CMemBlockT<int32_t> paintHeights;  // 3 rows of the canvas width + kBandRowPad
  CMemBlockT<int32_t> paperHeights;  // 3 rows of the canvas width + kBandRowPad
  // Set while every paper height is 0: without a paper grain the rows stay so.
  int32_t paperHeightsClear = 0;
  CMemBlockT<ShineWord> shine;       // 2 rows
  CMemBlockT<uint32_t> compositeRows;  // 3 rows, for the clone source's composite
  CMemBlockT<float> groupFactors;    // one per layer of the list
  CMemBlockT<CPaintCell> cloneRows;  // 1 row of clone-source cells, by target column
  CMemBlockT<CPaintCell> cloneSource;  // 1 row, by source column
  // 1 row of a bent canvas's bend across, (x - width / 2) x kx, the same on every row.
  CMemBlockT<double> columnBend;
  int32_t ringIndex = 0;
  // The glow image's area the pass clears to opaque black: the band clears
  // its rows of it as it reaches them, and sets sparkled when one of them
  // holds anything else afterwards.
  Rect glowArea{0, 0, 0, 0};
  // The glow row the band's lighting writes into, opaque black but for the
  // sparkles of the row pair being lit; a pair's row goes into the glow
  // image only from the band's first sparkle on.
  CMemBlockT<CPixel> glowRow;
  GlowMarks glow;

  ResultCode Ensure(int32_t width, int32_t layers);
};

// What the layer model asks of the program's renderer it answers through
// CLayerRenderServices (app/layers/layer_render_services.h), filled in by
// SetProgramRenderer.
class CTN3Renderer : public vCCmdTarget, public CLayerRenderServices {
 public:
  // No lights, no environment map.
  CTN3Renderer();
  ~CTN3Renderer() override;
  CTN3Renderer(const CTN3Renderer&) = delete;
  CTN3Renderer& operator=(const CTN3Renderer&) = delete;

  // The two standard lights, and the environment map from image resource 10
  // of the application's pool when there is one (its absence is no failure).
  // 5 when a light cannot be added.
  ResultCode SetUpLights();
  ResultCode AddLight(const LightRecord& record);
  int32_t GetLightCount() const { return lights_.count; }
  const LightRecord& GetLight(int32_t index) const { return lights_.data[index]; }

  // Installs an environment map; with owned the renderer deletes it.
  void SetEnvironmentMap(CImage8* map, int32_t owned);
  CImage8* GetEnvironmentMap() const override { return environment_; }

  void SetHost(CRendererHost* host) { host_ = host; }
  CRendererHost* GetHost() const { return host_; }

  // While non-zero RenderRegion does nothing and answers 0.
  int32_t suspend = 0;

  // The live preview of a pending layer transform.
  CDynamicRenderer dynamicRenderer;

  // ---- the layer model's view of the renderer ----
  CPendingLayerTransform* GetPendingTransform() override { return &dynamicRenderer; }
  // The dynamic renderer's Render into the display of a CCanvas.
  ResultCode RenderTransformPreview(CLayerManagerCanvas* canvas, const CRegion& region, int32_t layerIndex,
                                    int32_t layerCentred, int32_t lastLayer) override;
  // RenderRegion of the whole display of a CCanvas with the layer alone.
  ResultCode RenderLayerIntoDisplay(CLayerManagerCanvas* canvas, int32_t layerIndex) override;

  // The lit colour of one pixel. reflectivityPlusOne is 1..256; glow may be
  // null (no sparkle is written then).
  CPixel ShadePixel(const LightVector& normal, CPixel colour, const CImNav8* environment, uint32_t gloss,
                    uint32_t reflectivityPlusOne, CPixel* glow) const;
  // The variant for sticker images: a transparent colour is lit as black,
  // sums in 16-bit fixed point, strong highlights lift toward white and raise
  // the alpha.
  CPixel ShadeStickerPixel(const LightVector& normal, CPixel colour, const CImNav8* environment, uint32_t gloss,
                           uint32_t reflectivityPlusOne, CPixel* glow) const override;
  // BlurGlowImage of the area onto itself with the threshold.
  int32_t BlurGlow(CImNav* area) override { return BlurGlowImage(area, area, 1); }

  // normalise(dx, dy, -112680); exactly (0, 0, -1) for a flat surface.
  static LightVector ReliefNormal(double dx, double dy) { return ReliefNormalOf(dx, dy); }

  // A [1 2 1] / 4 blur, rows then columns, of the source area into the
  // destination area of the same size (the same area may be both). With the
  // threshold a pixel whose two neighbours along the pass both have
  // R + G + B < 192 becomes opaque black; when the first pass keeps none the
  // answer is 0 and the destination holds that pass only. Else 1.
  static int32_t BlurGlowImage(CImNav* destination, CImNav* source, int32_t threshold);
  // Adds the canvas's blurred glow to rows first..last of the display, over
  // each row's dirty span or (whole) the whole row. 5 when the blurred glow
  // image cannot be navigated.
  static ResultCode AddGlowRows(CCanvas* canvas, CImNav* display, int32_t firstRow, int32_t lastRow, int32_t whole);

  // ---- region rendering ----

  // Composites, lights and writes into the display image the canvas's dirty
  // rows and spans (or, whole, every pixel), in bands over the job group.
  // opaquePaper non-null paints the paper at full opacity with background and
  // paper relief; sample, with relief lighting off, receives each row's first
  // span pixel and its reflectivity; upTo non-null widens a single-layer
  // selection to layers 0 to n.
  ResultCode RenderRegion(CImage* display, CCanvas* canvas, int32_t whole, const void* opaquePaper,
                          LayerSelection selection, CPaintCell* sample, const void* upTo);
  // One band of rows.
  ResultCode RenderRows(BandScratch* scratch, CCanvas* canvas, CImNav* display, int32_t firstRow, int32_t lastRow,
                        int32_t whole, const void* opaquePaper, LayerSelection selection, CPaintCell* sample,
                        const void* upTo);
  // The layers of one row composited without lighting into paint cells
  // first..last of out (index x). leaveOut -1 keeps every layer. The three
  // rows, each of at least last + 1 values, are the caller's.
  ResultCode CompositeCellRow(int32_t row, CCanvas* canvas, CPaintCell* out, int32_t first, int32_t last,
                              int32_t background, int32_t leaveOut, CPixel* colourRow, int32_t* heightRow,
                              ShineWord* shineRow);

  // The cell the display shows at a canvas position: with relief the lit
  // display pixel, without it the unlit composite (or, current layer only,
  // the current layer's stored cell). The display image is left as it was.
  CPaintCell SampleDisplayedCell(CImage* display, CCanvas* canvas, float x, float y, int32_t currentLayerOnly,
                                 int32_t relief);
  // The alpha-weighted mean over a size x size square.
  CPaintCell SampleDisplayedArea(CImage* display, CCanvas* canvas, float x, float y, int32_t currentLayerOnly,
                                 int32_t relief, int32_t size);

  int32_t GetBandScratchCount() const { return scratch_.count; }

  // CompositeCellRow with the group row buffers of a band.
  ResultCode CompositeCellRowInBand(int32_t row, CCanvas* canvas, CPaintCell* out, int32_t first, int32_t last,
                                    int32_t background, int32_t leaveOut, CPixel* colourRow, int32_t* heightRow,
                                    ShineWord* shineRow, int32_t band);

 private:
  // Grows (or, for one band, shrinks) the band scratch records to count.
  ResultCode SetBandScratchCount(int32_t count);

  vCArray<LightRecord> lights_;
  int32_t ownsEnvironment_ = 1;
  uint32_t colourWord_ = 0;
  CImage8* environment_ = nullptr;
  vCArray<BandScratch*> scratch_;
  CRendererHost* host_ = nullptr;
};

// The renderer the program made at start-up, or null before (and when its
// set-up failed). The application core installs it; installing it also
// registers it as the layer model's renderer (SetLayerRenderServices).
CTN3Renderer* GetProgramRenderer();
void SetProgramRenderer(CTN3Renderer* renderer);

// An overflowing channel spills half its excess into each of the other two;
// the cap is the channel's full value.
void SpillOverflow(int64_t* red, int64_t* green, int64_t* blue, int64_t cap);
